// The methods every part of the client uses: SQL texts, settings, the edition and database
// checks, the work log and logout.
#include "Dispatch.h"
#include "MerxSecret.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "TSqlLayer.h"
#include <QDateTime>
#include <QDir>
#include <QDebug>

namespace tarvo {
namespace {

tsql::Context contextOf(const Session& s)
{
    tsql::Context c;
    c.operatorId = s.operatorId();
    c.companyId = s.companyId();
    c.readOnly = s.readOnly();
    return c;
}

// Runs a client text and leaves its rows (or an empty packet) for the next fetch.
int runText(MethodCall& c, const QString& text)
{
    const tsql::Outcome out = tsql::run(c.session.db().handle(), text, contextOf(c.session));
    if (out.code == -2)
        qWarning().noquote() << "SQL failed:" << out.error << "in:" << text.left(300);
    c.session.prepare(out.hasRows ? out.packet : wire::emptyPacket());
    return out.code;
}

// ExecSQL (SQLText, var Result)
void execSQL(MethodCall& c)
{
    c.setResult(runText(c, c.text(0)));
}

// OpenBasicQuery (OperatorID, CompanyID, FromText, var Result): every column of the table text.
void openBasicQuery(MethodCall& c)
{
    const QString from = c.text(2).trimmed();
    if (from.isEmpty()) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-2);
        return;
    }
    c.setResult(runText(c, QStringLiteral("SELECT * FROM ") + from));
}

// The settings the server keeps sealed: secrets every client of the account set reads back, so
// a per-user key would not do. They are sealed under the server's own key file in its data
// folder; a value stored in plain text before is read as it is.
bool isSealedSetting(const QString& name)
{
    return name.compare(QLatin1String("PAY_WeiXinKeyID"), Qt::CaseInsensitive) == 0;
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

// CheckServerEdition (EditionCode, var Code)
void checkServerEdition(MethodCall& c)
{
    const bool ok = c.text(0).compare(c.session.config().edition, Qt::CaseInsensitive) == 0;
    c.set(1, ok ? 0 : -1);
}

// CheckDatabase (DatabaseName, var Code, Text): "Master" is the server's own registry.
void checkDatabase(MethodCall& c)
{
    const QString name = c.text(0).trimmed();
    if (name.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0) {
        c.set(1, 0);
        return;
    }
    try {
        if (name != c.session.database())
            c.session.useDatabase(name);
        c.set(1, 0);
    } catch (const std::exception& e) {
        qWarning().noquote() << "CheckDatabase" << name << ":" << e.what();
        c.set(1, -1);
    }
}

// Logout (ClientKey)
void logout(MethodCall& c)
{
    c.session.setIdentity({}, {}, false);
}

// SaveWorkLog (OperatorID, CompanyID, Action, ComputerName, LocalIP, LoginDate, Module, Event,
//              Detail, From, To, var Result)
void saveWorkLog(MethodCall& c)
{
    Db& db = c.session.db();
    const QString action = c.text(2).trimmed().toUpper();
    // What the log records as the acting operator is the session's, once it has one.
    const QString op = c.session.verified() ? c.session.operatorId() : c.text(0);
    const QString co = c.session.verified() ? c.session.companyId() : c.text(1);
    if (action == QLatin1String("I")) {
        db.run(QStringLiteral("INSERT INTO tv_worklog (Operator, Company, ComputerName, ComputerIP, LoginDate, "
                              "ModuleName, ModuleEvent, WorkContent) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
               {op, co, c.text(3), c.text(4), c.text(5), c.text(6), c.text(7), c.text(8)});
        c.setResult(0);
    } else if (action == QLatin1String("Q")) {
        int rows = 0;
        const QByteArray p = db.packet(
            QStringLiteral("SELECT Operator, Company, ComputerName, ComputerIP, LoginDate, DateTime, ModuleName, "
                           "ModuleEvent, WorkContent FROM tv_worklog WHERE substr(DateTime, 1, 10) BETWEEN ? AND ? "
                           "ORDER BY LogID"),
            {c.text(9), c.text(10)}, &rows);
        c.session.prepare(p);
        c.setResult(rows > 0 ? 0 : -2);
    } else if (action == QLatin1String("D")) {
        db.run(QStringLiteral("DELETE FROM tv_worklog"));
        c.setResult(0);
    } else {
        c.setResult(-1);
    }
}

} // namespace

void registerCoreMethods(MethodRegistry& r)
{
    r.add(disp::ExecSQL, 2, NeedsDatabase | PreLoginRead, execSQL);
    r.add(disp::OpenBasicQuery, 4, NeedsDatabase | OperatorArg, openBasicQuery);
    r.add(disp::GetConfigValue, 2, NeedsDatabase, getConfigValue);
    r.add(disp::SetConfigValue, 4, NeedsDatabase, setConfigValue);
    r.add(disp::CheckServerEdition, 2, PreLogin, checkServerEdition);
    r.add(disp::CheckDatabase, 3, PreLogin, checkDatabase);
    r.add(disp::Logout, 1, PreLogin, logout);
    r.add(disp::SaveWorkLog, 12, NeedsDatabase | OperatorArg, saveWorkLog);
}

} // namespace tarvo
