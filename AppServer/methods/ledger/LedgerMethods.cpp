// The methods of the ledger: for now a client's receivables (the engine's PartnerBalances).
#include "MethodRegistry.h"
#include "OpeningBooks.h"
#include "PartnerBalances.h"
#include "PartnerLimits.h"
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

// OpenBooks (OperatorID, CompanyID, FiscalYear, Date, Open, var Result): 1 opens the books on the
// date, 0 goes back to the opening state.
void openBooks(MethodCall& c)
{
    Db& db = c.session.db();
    if (c.integer(4) == 1)
        c.setResult(engine::openBooks(db, c.text(1).trimmed(), c.text(3)));
    else
        c.setResult(engine::reopenOpening(db));
}

// CheckOpeningCapital (OperatorID, CompanyID, var Result): negative when the opening amounts do not
// balance.
void checkOpeningCapital(MethodCall& c) { c.setResult(engine::checkOpeningCapital(c.session.db())); }

// SettleOpeningCapital (OperatorID, CompanyID, var Result): books the imbalance as paid-in capital.
void settleOpeningCapital(MethodCall& c) { c.setResult(engine::settleOpeningCapital(c.session.db(), c.text(1).trimmed())); }

// GetReceivePayLimit (OperatorID, CompanyID, ClientID, var Limit, var Balance, var Advance, Kind,
// var Result): the partner's limit of the side and its net balance there as two amounts.
void getReceivePayLimit(MethodCall& c)
{
    namespace L = args::GetReceivePayLimit;
    const engine::PartnerLimit p = engine::partnerLimit(c.session.db(), c.text(L::CompanyID), c.text(L::ClientID), c.text(L::Kind));
    c.set(L::Limit, p.limit);
    c.set(L::Balance, p.balance);
    c.set(L::Advance, p.advance);
    c.setResult(0);
}

// GetClientAccountBalance (OperatorID, CompanyID, Kind, AccountID, WareID, ClientID, PersonID,
// StoreID, PositionID, EndDate, var V1, var V2, var V3): the balances of a kind at the end date.
// "Client": V1 = V3 the net receivable, V2 the net advance received, whatever the account; the
// call answers 0. The other kinds come with the account books and answer -1.
void getClientAccountBalance(MethodCall& c)
{
    namespace B = args::GetClientAccountBalance;
    if (c.text(B::Kind).trimmed().compare(QLatin1String("Client"), Qt::CaseInsensitive) != 0) {
        c.ret = -1;
        return;
    }
    const engine::PartnerBalanceAt b =
        engine::partnerBalanceAt(c.session.db(), c.text(B::CompanyID), c.text(B::ClientID).trimmed(), c.text(B::EndDate));
    c.set(B::V1, b.receivable);
    c.set(B::V2, b.advance);
    c.set(B::V3, b.receivable);
    c.ret = 0;
}

// GetMonthWage (OperatorID, CompanyID, Year, Month, var Total): the month's wage total.
void getMonthWage(MethodCall& c)
{
    namespace W = args::GetMonthWage;
    c.set(W::Total, engine::monthWage(c.session.db(), c.text(W::Year), c.text(W::Month)));
    c.ret = 0;
}

} // namespace

void registerLedgerMethods(MethodRegistry& r)
{
    r.add(disp::GetClientReceivables, NeedsDatabase | OperatorArg, getClientReceivables);
    r.add(disp::OpenBooks, NeedsDatabase | OperatorArg | Writes, openBooks);
    r.add(disp::CheckOpeningCapital, NeedsDatabase | OperatorArg, checkOpeningCapital);
    r.add(disp::SettleOpeningCapital, NeedsDatabase | OperatorArg | Writes, settleOpeningCapital);
    r.add(disp::GetReceivePayLimit, NeedsDatabase | OperatorArg, getReceivePayLimit);
    r.add(disp::GetClientAccountBalance, NeedsDatabase | OperatorArg, getClientAccountBalance);
    r.add(disp::GetMonthWage, NeedsDatabase | OperatorArg, getMonthWage);
}

} // namespace tarvo
