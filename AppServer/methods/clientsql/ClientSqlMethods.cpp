// The client's own SQL texts: any text through the T-SQL layer, and every column of a table text.
#include "BillStore.h"
#include "MethodRegistry.h"
#include "Packet.h"
#include "TSqlLayer.h"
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

bool startsWithSelect(const QString& text)
{
    return text.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// Runs a client text and leaves its rows (or an empty packet) for the next fetch. A single query
// is stepped only as its rows are fetched, so they go out while the rest are still read; a
// failure after the first row is the fetch's fault, never a short list.
int runText(MethodCall& c, const QString& text)
{
    tsql::Outcome out;
    {
        Session::ClientTextScope clientText(c.session);
        tsql::Context ctx = contextOf(c.session);
        ctx.stream = true;
        ctx.statements = c.session.clientStatements();
        // A text that may write waits its turn among the account set's writers once translated,
        // before it runs; a query never does. A single statement runs in its turn (the thread
        // ahead may run it for this one); a batch holds the gate until the call ends.
        if (!c.session.readOnly() && !startsWithSelect(text)) {
            ctx.beforeRun = [&c] { return c.session.waitForWriteGate(); };
            ctx.inWriteTurn = [&c](const std::function<void()>& run) {
                c.session.runInWriteTurn(run);
                return true;
            };
        }
        out = tsql::run(c.session.db().handle(), text, ctx);
    }
    if (out.code == -2 && c.session.mayLogFailure())
        qWarning().noquote() << "SQL failed:" << out.error << "in:" << text.left(300);
    if (out.stream)
        c.session.prepareStream(std::move(out.stream));
    else
        c.session.prepare(out.hasRows ? out.packet : wire::emptyPacket());
    return out.code;
}

// ExecSQL (SQLText, var Result)
void execSQL(MethodCall& c)
{
    // A read after a failed replacing save means the form has moved on: the undo it did not ask
    // for is no longer wanted, so the kept copy of the replaced bill goes.
    if (c.session.verified() && !c.session.readOnly() && startsWithSelect(c.text(0)))
        engine::dropSnapshots(c.session.db(), c.session.key());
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

} // namespace

void registerReportSqlMethods(MethodRegistry& r);

void registerClientSqlMethods(MethodRegistry& r)
{
    registerReportSqlMethods(r);
    // A text that writes is atomic by itself (the T-SQL layer runs a batch in a savepoint), and
    // most texts only read: no transaction of the registry around them.
    r.add(disp::ExecSQL, NeedsDatabase | PreLoginRead, execSQL);
    r.openToAll(disp::ExecSQL, "client SQL: the authorizer decides each table and column by the operator's rights");
    r.add(disp::OpenBasicQuery, NeedsDatabase | OperatorArg, openBasicQuery);
    r.openToAll(disp::OpenBasicQuery, "client SQL of the master-data lists: the authorizer decides each table and column");
    for (int d : {int(disp::ExecSQL), int(disp::OpenBasicQuery)})
        r.runsClientSql(d);
}

} // namespace tarvo
