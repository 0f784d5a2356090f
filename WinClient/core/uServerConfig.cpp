/*
 * Reads and writes the account set's named settings through server calls, and its registry row
 * through SQL text built here. GetSessionServerConfig puts a memory cache in front of the named
 * settings and drops it whenever SessionCacheEpoch has moved. The registry functions pass the
 * column name through plainColumn before it enters a statement, and both pick the row by the login
 * database name.
 */
#include "uServerConfig.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSessionEpoch.h"
#include <QHash>

namespace {

// A plain column name, optionally in brackets; the bare name for FieldByName.
bool plainColumn(const QString& field, QString& bare)
{
    bare = field.trimmed();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']')))
        bare = bare.mid(1, bare.size() - 2);
    // The name goes into the SQL text unquoted, so nothing but letters, digits and underscores may
    // pass, with no leading digit and at most 128 characters.
    if (bare.isEmpty() || bare.size() > 128 || bare.at(0).isDigit())
        return false;
    for (QChar c : bare)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

QString registryWhere()
{
    return QStringLiteral(" where [DBName]= '") + QuotedSqlText(GetLoginDBName()) + QStringLiteral("'");
}

} // namespace

void GetServerConfig(const QString& Name, const QString& Default, QVariant& Value)
{
    if (!DataModule1)
        return;
    // The call writes into a copy, so a failure leaves the caller's Value untouched.
    QVariant v = Default;
    if (DataModule1->TryCall(disp::GetConfigValue, Name, Var(v)))
        Value = v;
}

void GetSessionServerConfig(const QString& Name, const QString& Default, QVariant& Value)
{
    // What the server answered, by the name and default asked with (an unknown name answers the
    // default, so the pair is the key).
    static QHash<QString, QVariant> kept;
    static quint64 keptEpoch = 0;
    // Checked before the lookup, so an answer from an earlier session is never returned.
    if (keptEpoch != SessionCacheEpoch()) {
        kept.clear();
        keptEpoch = SessionCacheEpoch();
    }
    // The zero character keeps pairs apart that would otherwise join to the same text, such as
    // "ab" + "c" and "a" + "bc".
    const QString key = Name + QChar(0) + Default;
    if (const auto it = kept.constFind(key); it != kept.constEnd()) {
        Value = *it;
        return;
    }
    if (!DataModule1)
        return;
    QVariant v = Default;
    if (!DataModule1->TryCall(disp::GetConfigValue, Name, Var(v)))
        return;
    // A call that reconnected has begun another session: what it answered is still right, but
    // the cache it would join is gone.
    if (keptEpoch == SessionCacheEpoch())
        kept.insert(key, v);
    Value = v;
}

int SetServerConfig(const QString& Name, const QVariant& Value, const QString& Description)
{
    if (!DataModule1)
        return -1;
    int result = -1;
    if (!DataModule1->TryCall(disp::SetConfigValue, Name, Value, Description, Var(result)))
        return -1;
    return result;
}

QString MasterRegistryTable()
{
    return QStringLiteral("Master.dbo.") + MakerCode + QStringLiteral("DataBase") + EditionCode;
}

void GetMasterDBValue(const QString& Field, const QVariant& Default, QVariant& Value)
{
    // Set before any check, so a refused column or a failed call also yields Default;
    // GetServerConfig instead keeps the caller's value.
    Value = Default;
    QString column;
    if (!DataModule1 || !plainColumn(Field, column))
        return;
    TDataModule1* dm = DataModule1;
    TClientDataSet* ds = dm->QueryDataSet2;
    // QueryDataSet2 belongs to the data module and not to this function, so it is closed and its
    // parameters cleared before use, and it is closed again at the end.
    ds->Close();
    ds->Params.Clear();
    int result = -1;
    const bool called = dm->TryCall(disp::ExecSQL, QStringLiteral("Select ") + Field.trimmed() + QStringLiteral(" From ") + MasterRegistryTable() + registryWhere(), Var(result));
    // A filter left on the dataset could hide the one row wanted here.
    ds->SetFilter(QString());
    if (called && result >= 0 && dm->TryOpen(ds) && !ds->Eof()) {
        try {
            // The lookup uses the bare name, while the SELECT keeps brackets if Field had them.
            const TField* f = ds->FieldByName(column);
            if (!f->IsNull())
                Value = f->Value();
        } catch (const EDatabaseError&) {
        }
    }
    ds->Close();
}

bool SetMasterDBValue(const QString& Field, const QVariant& Value, int Kind)
{
    QString column;
    if (!DataModule1 || !plainColumn(Field, column))
        return false;
    QString valueText;
    if (Kind == 1) {
        valueText = QStringLiteral("'") + QuotedSqlText(Value.toString()) + QStringLiteral("'");
    } else if (Kind == 3) {
        // Value is converted and printed again, so only a whole number reaches the statement
        // unquoted; text that does not convert fails without a server call.
        bool ok = false;
        const qint64 n = Value.toLongLong(&ok);
        if (!ok)
            return false;
        valueText = QString::number(n);
    } else {
        return false;
    }
    int result = -1;
    const QString sql = QStringLiteral("UPDATE ") + MasterRegistryTable() + QStringLiteral(" SET ") + Field.trimmed() + QStringLiteral("=") + valueText + registryWhere();
    return DataModule1->TryCall(disp::ExecSQL, sql, Var(result)) && result >= 0;
}

bool IsBeforeOpening()
{
    QVariant v;
    GetServerConfig(QStringLiteral("INIOVER"), QString(), v);
    // A missing setting or a failed call leaves text that is no number, and the account set then
    // counts as opened.
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok && n == 0;
}
