// The user-defined reports' SQL: a text a report file brings runs read-only, as the client's own
// text, so a report dropped in a folder can read the books and never change them.
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "Packet.h"
#include "TSqlLayer.h"

namespace tarvo {
namespace {

// The report entries' rights modules start here (1100 + the entry's place in the menu).
constexpr int kFirstReportModule = 1100;
constexpr int kRefused = -3;

bool mayRunReport(MethodCall& c)
{
    const qint64 module = c.integer(2);
    return module >= kFirstReportModule && module <= std::numeric_limits<int>::max()
        && engine::operatorHasRight(c.session.db(), actingOperator(c), int(module), 1);
}

// ExecReportSQL (OperatorID, CompanyID, Module, SQLText, var Result): the text's rows for the
// next fetch (0, or -1 when the query found none); -3 when any statement of it would write, change
// the schema, set a PRAGMA or attach a file: nothing of the text runs to a change and nothing is
// fetched; -2 for a text that fails. Cost and purchase-price columns read as NULL for an operator
// without the cost right, as for all the client's own SQL.
void execReportSQL(MethodCall& c)
{
    tsql::Context ctx;
    ctx.operatorId = c.session.operatorId();
    ctx.companyId = c.session.companyId();
    ctx.readOnly = true;
    tsql::Outcome out;
    {
        Session::AccessScope access(c.session, Session::Access::ReadOnly);
        Session::ClientTextScope clientText(c.session);
        out = tsql::run(c.session.db().handle(), c.text(3), ctx);
    }
    if (out.code == -2) {
        // The read-only check stops a writing statement before it runs, the authorizer what would
        // change the schema or a file, and a read-only text calls no procedure (a PRAGMA or ATTACH
        // reads as a call of one): each is a refusal of the report, not a failure.
        const bool refused = out.error.contains(QLatin1String("may only read")) || out.error.contains(QLatin1String("not authorized"))
                          || out.error.startsWith(QLatin1String("unknown procedure"));
        c.session.prepare(wire::emptyPacket());
        c.setResult(refused ? kRefused : -2);
        return;
    }
    c.session.prepare(out.hasRows ? out.packet : wire::emptyPacket());
    c.setResult(out.code);
}

} // namespace

void registerReportSqlMethods(MethodRegistry& r)
{
    r.add(disp::ExecReportSQL, NeedsDatabase | OperatorArg | FailsAsResult, execReportSQL);
    r.requireRight(disp::ExecReportSQL, MethodRight{-1, 1, mayRunReport});
    r.runsClientSql(disp::ExecReportSQL);
}

} // namespace tarvo
