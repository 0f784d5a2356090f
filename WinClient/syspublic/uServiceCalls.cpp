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
    int result = -2;
    if (!DataModule1 || !DataModule1->TryCall(disp::ExecSQL, sql, Var(result)))
        return -2;
    return result;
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
    // The rows come back right behind the query's answer, without a round trip of their own; a
    // failed query leaves them untaken.
    TSocketConnection* link = DataModule1 && ds->RemoteServer == DataModule1->ComConnect && !ds->ProviderName.isEmpty()
        ? ds->RemoteServer
        : nullptr;
    if (link)
        link->FetchBehindNextCall(disp::ExecSQL, ds->ProviderName, ds->FirstPacketRows());
    const int result = ExecSQLOnly(sql);
    if (result < 0) {
        if (link)
            link->ForgetFetchBehind();
        return result;
    }
    return DataModule1->TryOpen(ds) ? result : -2;
}

QVariant ServerConfig(const QString& name, const QVariant& def)
{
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
