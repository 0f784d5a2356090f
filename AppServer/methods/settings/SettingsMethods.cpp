// The account set's settings by name (some kept sealed) and the work log.
#include "MerxSecret.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "args/MethodArgs.h"
#include <QDebug>
#include <QDir>

namespace tarvo {
namespace {

// The settings the server keeps sealed: secrets every client of the account set reads back, so
// a per-user key would not do. They are sealed under the server's own key file in its data
// folder; a value stored in plain text before is read as it is.
bool isSealedSetting(const QString& name)
{
    return name.compare(QLatin1String("PAY_WeiXinKeyID"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("MemberCardKey"), Qt::CaseInsensitive) == 0;
}

QString settingsKeyFile(const Session& s)
{
    return QDir(s.config().dataDir).filePath(QStringLiteral("SettingsSecret.key"));
}

// GetConfigValue (Name, var Value): an unknown name leaves the caller's default in Value. A
// sealed setting is opened for a logged-in session only; anyone else gets the default.
void getConfigValue(MethodCall& c)
{
    const QString name = c.text(0).trimmed();
    const QVariant v = c.session.db().scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {name});
    if (!v.isValid())
        return;
    if (!isSealedSetting(name)) {
        c.set(1, v);
        return;
    }
    if (!c.session.verified())
        return;
    bool ok = false;
    const QString open = unprotectSecretWithKey(v.toString(), settingsKeyFile(c.session), &ok);
    if (!ok)
        qWarning().noquote() << "GetConfigValue" << name << ":" << lastSecretError();
    c.set(1, ok ? open : QString());
}

// SetConfigValue (Name, Value, Description, var Result). A sealed setting is stored sealed; when
// it cannot be sealed nothing is stored (-1), never the plain value.
void setConfigValue(MethodCall& c)
{
    const QString name = c.text(0).trimmed();
    if (name.isEmpty()) {
        c.setResult(-1);
        return;
    }
    QVariant value = c.args.at(1);
    if (isSealedSetting(name) && !value.toString().isEmpty()) {
        bool ok = false;
        const QString sealed = protectSecretWithKey(value.toString(), settingsKeyFile(c.session), &ok);
        if (!ok) {
            qWarning().noquote() << "SetConfigValue" << name << ":" << lastSecretError();
            c.setResult(-1);
            return;
        }
        value = sealed;
    }
    c.session.db().run(QStringLiteral("INSERT INTO AAAAAFH (Name, Value, Description) VALUES (?, ?, ?) "
                                      "ON CONFLICT(Name) DO UPDATE SET Value = excluded.Value, "
                                      "Description = CASE WHEN excluded.Description = '' THEN Description ELSE excluded.Description END"),
                       {name, value, c.text(2)});
    c.setResult(0);
}

// The books' state (opened, their start, the fiscal year and period) is kept by the methods that
// open and close the books, each under its own right: through the settings call only by the
// administrator.
bool maySetConfigValue(MethodCall& c)
{
    if (c.session.operatorId() == QLatin1String("00000"))
        return true;
    const QString name = c.text(0).trimmed();
    for (const char* own : {"INIOVER", "StartDate", "FiscalYear", "PERIOD"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

namespace A = args::SaveWorkLog;
constexpr int kWorkLogModule = 568;
constexpr int kRightsModule = 574;

// SaveWorkLog (OperatorID, CompanyID, Action, ComputerName, LocalIP, LoginDate, Module, Event,
//              Detail, From, To, var Result)
void saveWorkLog(MethodCall& c)
{
    Db& db = c.session.db();
    const QString action = c.text(A::Action).trimmed().toUpper();
    // What the log records as the acting operator is the session's, once it has one.
    const QString op = c.session.verified() ? c.session.operatorId() : c.text(A::OperatorID);
    const QString co = c.session.verified() ? c.session.companyId() : c.text(A::CompanyID);
    if (action == QLatin1String("I")) {
        db.run(QStringLiteral("INSERT INTO tv_worklog (Operator, Company, ComputerName, ComputerIP, LoginDate, "
                              "ModuleName, ModuleEvent, WorkContent) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {op, co, c.text(A::ComputerName), c.text(A::LocalIP), c.text(A::LoginDate), c.text(A::Module), c.text(A::Event),
                c.text(A::Detail)});
        c.setResult(0);
    } else if (action == QLatin1String("Q")) {
        // Reading the log takes the log's view right.
        if (!c.session.verified() || !c.session.hasRight(kWorkLogModule, 1)) {
            c.setResult(disp::kNoRight);
            return;
        }
        int rows = 0;
        const QByteArray p = db.packet(
            QStringLiteral("SELECT Operator, Company, ComputerName, ComputerIP, LoginDate, DateTime, ModuleName, "
                           "ModuleEvent, WorkContent FROM tv_worklog WHERE substr(DateTime, 1, 10) BETWEEN ? AND ? "
                           "ORDER BY LogID"),
            {c.text(A::From), c.text(A::To)}, &rows);
        c.session.prepare(p);
        c.setResult(rows > 0 ? 0 : -2);
    } else if (action == QLatin1String("D")) {
        // Emptying the log takes the log's delete operation and the rights administration.
        if (!c.session.verified() || c.session.readOnly() || !c.session.hasRight(kWorkLogModule, 3)
            || !c.session.hasRight(kRightsModule, 1)) {
            c.setResult(disp::kNoRight);
            return;
        }
        db.run(QStringLiteral("DELETE FROM tv_worklog"));
        c.setResult(0);
    } else {
        c.setResult(-1);
    }
}

} // namespace

void registerConfigMethods(MethodRegistry& r);

// The settings family: values by name, the numbered configuration items, the work log.
void registerSettingsMethods(MethodRegistry& r)
{
    registerConfigMethods(r);
    r.add(disp::GetConfigValue, NeedsDatabase, getConfigValue);
    r.openToAll(disp::GetConfigValue, "the settings every form reads");
    r.add(disp::SetConfigValue, NeedsDatabase | Writes, setConfigValue);
    r.requireRight(disp::SetConfigValue, MethodRight{-1, 1, maySetConfigValue});
    r.add(disp::SaveWorkLog, NeedsDatabase | OperatorArg | Writes, saveWorkLog);
    r.openToAll(disp::SaveWorkLog, "the operator's own work log line");
}

} // namespace tarvo
