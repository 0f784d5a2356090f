/*
 * Runs SQL texts over the session's data module and opens datasets on their rows. A result below 0
 * means failure, with -2 for a call that did not go through. Rows can be requested behind a coming
 * call to save a round trip; ExecSQLInto withdraws that request when the call fails.
 */
#include "uServiceCalls.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uServerConfig.h"
#include "uSysIdentity.h"

namespace services {

QString OperatorID() { return GetOperatorID(); }
QString CompanyID() { return GetCompanyID(); }

QString Lit(const QString& text)
{
    return QLatin1Char('\'') + QuotedSqlText(text) + QLatin1Char('\'');
}

int ExecSQLOnly(const QString& sql)
{
    // ExecSQLAheadOf sends the same start value in its arguments, so the two have to be changed
    // together.
    int result = -2;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, sql, Var(result)))
        return -2;
    return result;
}

namespace {
TSocketConnection* sessionLinkOf(TClientDataSet* ds)
{
    // A dataset on another link or without a provider gives null, and its rows are then fetched in
    // the ordinary way.
    return DataModule1 && ds && ds->RemoteServer == DataModule1->ComConnect && !ds->ProviderName.isEmpty() ? ds->RemoteServer
                                                                                                          : nullptr;
}
} // namespace

TSocketConnection* FetchRowsBehind(TClientDataSet* ds, int disp)
{
    TSocketConnection* link = sessionLinkOf(ds);
    if (link)
        link->FetchBehindNextCall(disp, ds->ProviderName, ds->FirstPacketRows());
    return link;
}

void ExecSQLAheadOf(int disp, TClientDataSet* ds, const QString& sql)
{
    // The arguments as ExecSQLOnly sends them: the text and the result it reads back.
    if (TSocketConnection* link = sessionLinkOf(ds))
        link->CallAheadBehindNextCall(disp, disp::ExecSQL, QVariantList{sql, -2}, QList<int>{1}, ds->ProviderName, ds->FirstPacketRows());
}

void ResetDataSet(TClientDataSet* ds)
{
    ds->Close();
    ds->SetFilter(QString());
    ds->SetFiltered(false);
    ds->Params.Clear();
}

int ExecSQLInto(TClientDataSet* ds, const QString& sql)
{
    ResetDataSet(ds);
    // A failed query leaves the rows fetched behind it untaken.
    TSocketConnection* link = FetchRowsBehind(ds, disp::ExecSQL);
    const int result = ExecSQLOnly(sql);
    if (result < 0) {
        if (link)
            link->ForgetFetchBehind();
        return result;
    }
    // The server's result is passed on unless the opening fails, which turns it into -2.
    return DataModule1->TryOpen(ds) ? result : -2;
}

QVariant ServerConfig(const QString& name, const QVariant& def)
{
    // Starts as def, so a look-up that leaves it untouched returns def.
    QVariant value = def;
    GetServerConfig(name, def.toString(), value);
    return value;
}

QVariant SessionConfig(const QString& name, const QVariant& def)
{
    QVariant value = def;
    GetSessionServerConfig(name, def.toString(), value);
    return value;
}

} // namespace services
