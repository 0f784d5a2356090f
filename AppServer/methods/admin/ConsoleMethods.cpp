// The administrator's SQL console and the maintenance texts of the factory reset: a text runs on
// the session's own connection, read-only unless the writing twin is asked for it after the user
// confirmed; the maintenance commands of the original database become their SQLite counterparts.
#include "MethodRegistry.h"
#include "Packet.h"
#include "TSqlLayer.h"
#include <QRegularExpression>

namespace tarvo {

bool isAdministrator(MethodCall& c);

namespace {

// Results of a console text.
constexpr int kRowsReady = 0;
constexpr int kNoRows = 100;
constexpr int kNotAllowed = -10;

// The maintenance commands a client sends and what they become here: the log truncation a
// checkpoint that empties the write-ahead log, the shrink a VACUUM.
int runMaintenance(MethodCall& c, const QString& text)
{
    static const QRegularExpression dump(QStringLiteral("^\\s*DUMP\\s+TRAN(SACTION)?\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression shrink(QStringLiteral("^\\s*DBCC\\s+SHRINKDATABASE\\b"), QRegularExpression::CaseInsensitiveOption);
    if (dump.match(text).hasMatch()) {
        c.session.db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        return kNoRows;
    }
    if (shrink.match(text).hasMatch()) {
        // VACUUM attaches a scratch database of its own, which the session's connection may not:
        // it runs on a connection of the call's, under the session's time limit.
        Db own;
        own.open(c.session.db().path(), false);
        tsql::installFunctions(own.handle());
        c.session.guard(own.handle());
        own.exec(QStringLiteral("VACUUM"));
        return kNoRows;
    }
    return -1;
}

// Runs a console text: the rows of a query wait on the provider for the next fetch (0); a text
// that returned none answers 100. A failing text is a fault, its message the database's.
void runConsole(MethodCall& c, const QString& text, bool returnsRows, bool allowWrite)
{
    if (!isAdministrator(c)) {
        c.setResult(kNotAllowed);
        return;
    }
    const int maintenance = runMaintenance(c, text);
    if (maintenance >= 0) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(maintenance);
        return;
    }
    tsql::Context ctx;
    ctx.operatorId = c.session.operatorId();
    ctx.companyId = c.session.companyId();
    ctx.readOnly = !allowWrite;
    tsql::Outcome out;
    {
        Session::AccessScope access(c.session, allowWrite ? Session::Access::Full : Session::Access::ReadOnly);
        Session::ClientTextScope clientText(c.session);
        out = tsql::run(c.session.db().handle(), text, ctx);
    }
    if (out.code == -2 && !out.hasRows) {
        c.session.prepare(wire::emptyPacket());
        throw MethodFault(out.error.isEmpty() ? QStringLiteral("the SQL text failed").toStdString() : out.error.toStdString());
    }
    if (out.hasRows && returnsRows) {
        c.session.prepare(out.packet);
        c.setResult(kRowsReady);
        return;
    }
    c.session.prepare(wire::emptyPacket());
    c.setResult(kNoRows);
}

// ExecMaintenanceSQL (SQLText, ReturnsRows, var Result): read-only.
void execMaintenanceSQL(MethodCall& c) { runConsole(c, c.text(0), c.boolean(1), false); }

// ExecConsoleSQL (SQLText, ReturnsRows, AllowWrite, var Result): writes only with AllowWrite.
void execConsoleSQL(MethodCall& c) { runConsole(c, c.text(0), c.boolean(1), c.boolean(2)); }

} // namespace

void registerConsoleMethods(MethodRegistry& r)
{
    r.add(disp::ExecMaintenanceSQL, NeedsDatabase, execMaintenanceSQL);
    r.openToAll(disp::ExecMaintenanceSQL, "the administrator's console: the method refuses anyone else (-10)");
    r.add(disp::ExecConsoleSQL, NeedsDatabase, execConsoleSQL);
    r.openToAll(disp::ExecConsoleSQL, "the administrator's console: the method refuses anyone else (-10)");
    for (int d : {int(disp::ExecMaintenanceSQL), int(disp::ExecConsoleSQL)})
        r.runsClientSql(d);
}

} // namespace tarvo
