// The methods of the ledger: for now a client's receivables (the engine's PartnerBalances).
#include "MethodRegistry.h"
#include "PartnerBalances.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

namespace A = args::GetClientReceivables;

// GetClientReceivables ("00000", CompanyID, BillType, BillID, ClientID, var BillReceivable,
// var BillBalance, var Before, var Total, var Expected, var LastBill, var LastPaid,
// var LastReturned, var Result): the client's net receivable before this bill and with it, and
// the previous sale of the client with what was received and returned since.
void getClientReceivables(MethodCall& c)
{
    const QString client = c.text(A::ClientID).trimmed();
    const qint64 billId = c.integer(A::BillID);
    const double billReceivable = c.real(A::BillReceivable);
    if (client.isEmpty()) {
        c.setResult(-1);
        return;
    }
    const engine::ClientReceivables r =
        engine::clientReceivables(c.session.db(), c.text(A::CompanyID), billId, client, billReceivable);
    c.set(A::Before, r.before);
    c.set(A::Total, r.total);
    c.set(A::Expected, r.total);
    c.set(A::LastBill, r.lastBill);
    c.set(A::LastPaid, r.lastPaid);
    c.set(A::LastReturned, r.lastReturned);
    c.setResult(0);
}

} // namespace

void registerLedgerMethods(MethodRegistry& r)
{
    r.add(disp::GetClientReceivables, NeedsDatabase | OperatorArg, getClientReceivables);
}

} // namespace tarvo
