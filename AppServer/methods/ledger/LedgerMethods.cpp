// The methods of the ledger: a client's receivables and balances (the engine's PartnerBalances),
// the opening books, and the settlement of receipts and payments against open bills.
#include "AccountBooks.h"
#include "BusinessStats.h"
#include "LedgerStatements.h"
#include "MethodRegistry.h"
#include "OpeningBooks.h"
#include "OperatorRights.h"
#include "OpeningConsign.h"
#include "MasterData.h"
#include "PartnerBalances.h"
#include "PartnerFigures.h"
#include "PartnerLimits.h"
#include "Settlement.h"
#include "Packet.h"
#include "args/MethodArgs.h"
#include <QDate>
#include <QRegularExpression>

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

// The books do not open while the company's openings do not balance (CheckOpeningCapital).
constexpr int kOpeningsUnbalanced = -12;
constexpr int kOpeningRight = 533;
constexpr int kAccountBookRight = 496;   // the detailed account books

// OpenBooks (OperatorID, CompanyID, FiscalYear, Date, Open, var Result): 1 opens the books on the
// date in the fiscal year (kept as setting FiscalYear), 0 goes back to the opening state.
void openBooks(MethodCall& c)
{
    Db& db = c.session.db();
    if (c.integer(4) == 1) {
        if (engine::openingEditable(db) && engine::checkOpeningCapital(db, c.text(1).trimmed()) != 0)
            return c.setResult(kOpeningsUnbalanced);
        const int code = engine::openBooks(db, c.text(1).trimmed(), c.text(3), int(c.integer(2)));
        if (code == 0 && c.integer(2) > 0)
            engine::setFiscalYear(db, int(c.integer(2)));
        c.setResult(code);
    } else
        c.setResult(engine::reopenOpening(db));
}

// CheckOpeningCapital (OperatorID, CompanyID, var Result): negative when the opening amounts do not
// balance.
void checkOpeningCapital(MethodCall& c) { c.setResult(engine::checkOpeningCapital(c.session.db(), c.text(1).trimmed())); }

// SettleOpeningCapital (OperatorID, CompanyID, var Result): books the company's imbalance as
// paid-in capital while the books are not open (-100 once they are).
void settleOpeningCapital(MethodCall& c) { c.setResult(engine::settleOpeningCapital(c.session.db(), c.text(1).trimmed())); }

// SaveOpeningEntrustRow (args::SaveOpeningEntrustRow): one ware's opening consignment row of a
// partner; 0 or the codes of engine::saveOpeningConsignRow; -10 another company's row for an
// operator of one company.
void saveOpeningEntrustRow(MethodCall& c)
{
    namespace S = args::SaveOpeningEntrustRow;
    engine::OpeningConsignRow row;
    row.company = c.text(S::CompanyID).trimmed();
    // An operator of one company enters that company's openings only.
    if (!mayWriteCompany(c, row.company))
        return c.setResult(-10);
    row.ware = c.text(S::WareID).trimmed();
    row.client = c.text(S::ClientID).trimmed();
    if (!engine::isRecordId(row.ware))
        return c.setResult(engine::kOpeningFailed);
    if (!engine::isRecordId(row.client))
        return c.setResult(engine::kOpeningNoPartner);
    row.kind = int(c.integer(S::Kind));
    row.quantity = c.real(S::Quantity);
    row.referQuantity = c.real(S::ReferQuantity);
    row.sumTo = c.real(S::SumTo);
    row.taxSumTo = c.real(S::TaxSumTo);
    row.tax = c.real(S::Tax);
    row.costSumTo = c.real(S::CostSumTo);
    row.serialText = c.text(S::SerialText);
    c.setResult(engine::saveOpeningConsignRow(c.session.db(), row));
}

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

// An end date is a day "YYYY-MM-DD", with or without a time after it; empty means now.
bool isEndDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}([ T].*)?$"));
    return re.match(t).hasMatch() && QDate::fromString(t.left(10), Qt::ISODate).isValid();
}

// GetClientAccountBalance (OperatorID, CompanyID, Kind, AccountID, WareID, ClientID, PersonID,
// StoreID, PositionID, EndDate, var V1, var V2, var V3): the balances of a kind at the end of the
// day (empty: now), each the current figure less what moved after. "Client": V1 = V3 the net
// receivable, V2 the net advance received, whatever the account; "Account", "Person": V3 (the
// subtree's balance; the staff member's net receivable); "Ware", "BorrowLend", "Maintain":
// quantity, reference quantity and value; "Send", "WeiTuo", "ShouTuo": the value in all three.
// Answers 0, or -1 for an unknown kind or a date that is none.
void getClientAccountBalance(MethodCall& c)
{
    namespace B = args::GetClientAccountBalance;
    const QString kind = c.text(B::Kind).trimmed();
    const QString end = c.text(B::EndDate).trimmed();
    if (!isEndDate(end)) {
        c.ret = -1;
        return;
    }
    if (kind.compare(QLatin1String("Client"), Qt::CaseInsensitive) == 0) {
        const engine::PartnerBalanceAt b = engine::partnerBalanceAt(c.session.db(), c.text(B::CompanyID), c.text(B::ClientID).trimmed(), end);
        c.set(B::V1, b.receivable);
        c.set(B::V2, b.advance);
        c.set(B::V3, b.receivable);
        c.ret = 0;
        return;
    }
    engine::BalanceFilter f{c.text(B::CompanyID).trimmed(), kind, c.text(B::AccountID).trimmed(), c.text(B::WareID).trimmed(),
                            c.text(B::ClientID).trimmed(), c.text(B::PersonID).trimmed(), c.text(B::StoreID).trimmed(),
                            c.text(B::PositionID).trimmed(), end.left(10)};
    engine::Balances b;
    if (!engine::balanceAt(c.session.db(), f, &b)) {
        c.ret = -1;
        return;
    }
    c.set(B::V1, b.v1);
    c.set(B::V2, b.v2);
    c.set(B::V3, b.v3);
    c.ret = 0;
}

bool isKind(const MethodCall& c, const char* kind)
{
    return c.text(args::GetClientAccountBalance::Kind).trimmed().compare(QLatin1String(kind), Qt::CaseInsensitive) == 0;
}

// A partner's balance ("Client") is read by the bill forms that settle with him: the login is
// enough. Every other kind is the running balance of a detailed account book (module 496).
bool mayGetAccountBalance(MethodCall& c) { return isKind(c, "Client") || c.session.hasRight(kAccountBookRight, 1); }

// The balances that are costs: a ware's value in stock, lent or on commission (its quantities
// are not), and the stock goods and cost-of-sales accounts.
bool accountBalanceIsCost(const MethodCall& c)
{
    if (isKind(c, "Client") || isKind(c, "Person"))
        return false;
    if (isKind(c, "Account")) {
        const QString account = c.text(args::GetClientAccountBalance::AccountID).trimmed();
        return account.startsWith(QLatin1String("0000100001")) || account.startsWith(QLatin1String("0000400001"));
    }
    return true;
}

// SaveCollateGroupNo (OperatorID, CompanyID, BillDetailID, GroupNo, Memo, TableName, var Result):
// the statement's group and memo of a posted bill row; -1 (nothing written) when the row is not
// one of the table named, or the table is none the statement lists.
void saveCollateGroupNo(MethodCall& c)
{
    namespace S = args::SaveCollateGroupNo;
    c.setResult(engine::saveCollateGroupNo(c.session.db(), c.integer(S::BillDetailID), c.integer(S::GroupNo), c.text(S::Memo),
                                           c.text(S::TableName)));
}

// SaveCollateRow (OperatorID, CompanyID, BillType, BillID, BillDetailID, InvoiceSumTo, Memo, Mark,
// var Result): the statement's invoiced amount, memo and mark of a posted bill row; -1 (nothing
// written) when the row is not that bill's, or the amount is above the line's.
void saveCollateRow(MethodCall& c)
{
    namespace S = args::SaveCollateRow;
    c.setResult(engine::saveCollateRow(c.session.db(), int(c.integer(S::BillType)), c.integer(S::BillID), c.integer(S::BillDetailID),
                                       c.real(S::InvoiceSumTo), c.text(S::Memo), int(c.integer(S::Mark))));
}

// GetMonthWage (OperatorID, CompanyID, Year, Month, var Total): the month's wage total.
void getMonthWage(MethodCall& c)
{
    namespace W = args::GetMonthWage;
    c.set(W::Total, engine::monthWage(c.session.db(), c.text(W::Year), c.text(W::Month)));
    c.ret = 0;
}

// Answers one of the two settlement lists with the filter read from the argument positions given.
// A type that settles nothing, with no money bill named, is the partner queries' layout
// (BillType 0), not served here: -1 with no rows.
template<class Rows>
void answerOpenItems(MethodCall& c, int company, int client, int from, int to, int type, int prepay, qint64 bill, Rows rows)
{
    const int moneyType = int(c.integer(type));
    if (engine::settleSideOf(moneyType) == 0 && bill == 0) {
        c.session.prepare(wire::emptyPacket());
        c.setResult(-1);
        return;
    }
    const engine::OpenItemFilter f{c.text(company), c.text(client), c.text(from), c.text(to), moneyType, c.integer(prepay) != 0};
    int count = 0;
    c.session.prepare(rows(c.session.db(), f, &count));
    c.setResult(0);
}

// QueryUnsettledBills (OperatorID, CompanyID, ClientID, '', DateFrom, DateTo, BillType, Prepay,
// LoadKind, var Result): a money type's open items of the party. BillType 0 is the settlement
// list by bill (OperatorID, CompanyID, ClientID, StaffID, DateFrom, DateTo, 0, 0, 0): the
// purchase and sale bills of the partner's and staff member's subtrees with what settled them.
void queryUnsettledBills(MethodCall& c)
{
    namespace Q = args::QueryUnsettledBills;
    if (c.integer(Q::BillType) == 0) {
        const engine::SettlementFilter f{c.text(Q::CompanyID), c.text(Q::ClientID), c.text(Q::Unused), c.text(Q::DateFrom),
                                         c.text(Q::DateTo)};
        int rows = 0;
        c.session.prepare(engine::settlementBills(c.session.db(), f, &rows));
        return c.setResult(0);
    }
    answerOpenItems(c, Q::CompanyID, Q::ClientID, Q::DateFrom, Q::DateTo, Q::BillType, Q::Prepay, 0,
                    [](Db& db, const engine::OpenItemFilter& f, int* n) { return engine::queryUnsettledBills(db, f, n); });
}

// QueryMoneyLinkWares (OperatorID, CompanyID, "%", BillType, ClientID, BillID, Prepay, DateFrom,
// DateTo, 0, var Result): BillID 0 the party's open goods lines for the money type, else the lines
// money bill BillID settled.
void queryMoneyLinkWares(MethodCall& c)
{
    namespace Q = args::QueryMoneyLinkWares;
    const qint64 bill = c.integer(Q::BillID);
    // Bill type 0 with no money bill: the settlement by ware of the purchase ("Buy"), sale ("Sell")
    // or every ("%") bill of the range, Unused the display mode (0 settled, 1 open, 2 all).
    if (c.integer(Q::BillType) == 0 && bill == 0) {
        QByteArray packet;
        const int code = engine::wareSettlementRows(c.session.db(),
                                                    engine::StatRange{c.text(Q::CompanyID), c.text(Q::DateFrom), c.text(Q::DateTo)},
                                                    c.text(Q::WareFilter), int(c.integer(Q::Unused)),
                                                    seesCosts(c), &packet);
        c.session.prepare(code < 0 ? wire::emptyPacket() : packet);
        return c.setResult(code);
    }
    answerOpenItems(c, Q::CompanyID, Q::ClientID, Q::DateFrom, Q::DateTo, Q::BillType, Q::Prepay, bill,
                    [bill](Db& db, const engine::OpenItemFilter& f, int* n) { return engine::queryMoneyLinkWares(db, f, bill, n); });
}

// OpenBillSettlement (OperatorID, CompanyID, BillID, LoadKind, var Result): the by-bill
// settlement stored with a money bill.
void openBillSettlement(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::openBillSettlement(c.session.db(), c.integer(2), &rows));
    c.setResult(0);
}

// SaveBillSettlement (OperatorID, CompanyID, ClientID, SettledID, BillID, Amount, SaveKind, var
// Result): 0, or -1, -3, -4 with nothing stored.
void saveBillSettlement(MethodCall& c)
{
    namespace S = args::SaveBillSettlement;
    c.setResult(engine::saveBillSettlement(c.session.db(), c.text(S::ClientID), c.integer(S::SettledID), c.integer(S::BillID),
                                           c.real(S::Amount), int(c.integer(S::SaveKind))));
}

// SaveWareSettlement (OperatorID, CompanyID, ClientID, SettledID, SettledDetailID, SettledType,
// WareID, BillID, Quantity, Amount, SaveKind, var Result): as SaveBillSettlement, by goods line.
void saveWareSettlement(MethodCall& c)
{
    namespace S = args::SaveWareSettlement;
    engine::WareSettleRow r;
    r.client = c.text(S::ClientID);
    r.settledId = c.integer(S::SettledID);
    r.detailId = c.integer(S::SettledDetailID);
    r.settledType = int(c.integer(S::SettledType));
    r.ware = c.text(S::WareID);
    r.billId = c.integer(S::BillID);
    r.quantity = c.real(S::Quantity);
    r.amount = c.real(S::Amount);
    r.saveKind = int(c.integer(S::SaveKind));
    c.setResult(engine::saveWareSettlement(c.session.db(), r));
}

// QueryBillReceipts (OperatorID, CompanyID, BillID, var Result): what settled a bill of the
// settlement list, its own paid-now amount first.
void queryBillReceipts(MethodCall& c)
{
    int rows = 0;
    c.session.prepare(engine::billReceipts(c.session.db(), c.integer(2), &rows));
    c.setResult(0);
}

// QueryBillCollections (OperatorID, CompanyID, '', BillID, var Result): the same with the bill's
// own data on every row; 0, or -1 when the id is no posted bill of the list.
void queryBillCollections(MethodCall& c)
{
    QByteArray packet;
    int rows = 0;
    c.text(2);
    const int code = engine::billCollections(c.session.db(), c.integer(3), &packet, &rows);
    c.session.prepare(packet);
    c.setResult(code);
}

// SavePartnerLimits (OperatorID, CompanyID, ClientID, ReceiveLimit, PayableLimit, var Result):
// 0, or -1 with nothing written (engine::savePartnerLimits; another company's partner for an
// operator of one company).
void savePartnerLimits(MethodCall& c)
{
    const QString company = c.text(1);
    if (!mayWriteCompany(c, company))
        return c.setResult(engine::figurecode::kBad);
    c.setResult(engine::savePartnerLimits(c.session.db(), company, c.text(2), c.real(3), c.real(4)));
}

// AgeingSettings (OperatorID, CompanyID, Title, Day, Key, var Result): the company's ageing
// brackets read ('S'), deleted ('D', answering 1) or appended ('A').
void ageingSettings(MethodCall& c)
{
    QByteArray packet;
    const int code = engine::ageingSettings(c.session.db(), c.text(1), c.text(2), c.integer(3), c.text(4), &packet);
    c.session.prepare(packet.isEmpty() ? wire::emptyPacket() : packet);
    c.setResult(code);
}

// The settlement calls act for a money bill's type. Reading a party's open items or a bill's
// settlement needs the right to open that type; storing a settlement needs the right of the save
// it belongs to: posting (3) for a posted bill or one stored for posting, a draft's (4) for a
// draft. An unknown bill passes to the method, which refuses it.
bool mayOpenMoneyType(MethodCall& c, int type) { return engine::settleSideOf(type) == 0 || c.session.hasRight(type, 1); }

// The settlement list by bill (type 0) is the settlement query's (module 539) to read.
bool mayQueryUnsettledBills(MethodCall& c)
{
    const int type = int(c.integer(args::QueryUnsettledBills::BillType));
    return type == 0 ? c.session.hasRight(539, 1) : mayOpenMoneyType(c, type);
}

bool mayQueryMoneyLinkWares(MethodCall& c)
{
    namespace Q = args::QueryMoneyLinkWares;
    int type = int(c.integer(Q::BillType));
    // The settlement by ware is the settlement query's (module 539) to read.
    if (type == 0 && c.integer(Q::BillID) == 0)
        return c.session.hasRight(539, 1);
    if (engine::settleSideOf(type) == 0 && c.integer(Q::BillID) != 0)
        type = c.session.db().scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {c.integer(Q::BillID)}).toInt();
    return mayOpenMoneyType(c, type);
}

bool mayOpenBillSettlement(MethodCall& c)
{
    return mayOpenMoneyType(c, c.session.db().scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ?"), {c.integer(2)}).toInt());
}

bool maySaveSettlementOf(MethodCall& c, qint64 billId)
{
    const auto r = c.session.db().rows(QStringLiteral("SELECT BillType, Draft FROM AAAAABG WHERE BillID = ?"), {billId});
    if (r.isEmpty() || engine::settleSideOf(r[0].value(0).toInt()) == 0)
        return true;
    return c.session.hasRight(r[0].value(0).toInt(), r[0].value(1).toInt() == 1 ? 4 : 3);
}

bool maySaveBillSettlement(MethodCall& c) { return maySaveSettlementOf(c, c.integer(args::SaveBillSettlement::BillID)); }

bool maySaveWareSettlement(MethodCall& c) { return maySaveSettlementOf(c, c.integer(args::SaveWareSettlement::BillID)); }

} // namespace

void registerLedgerStatementMethods(MethodRegistry& r);

void registerLedgerMethods(MethodRegistry& r)
{
    registerLedgerStatementMethods(r);
    r.add(disp::GetClientReceivables, NeedsDatabase | OperatorArg, getClientReceivables);
    r.companyArgument(disp::GetClientReceivables, 1, CompanyUse::Read);
    r.openToAll(disp::GetClientReceivables, "a partner's receivable for the bill being entered");
    // Opening and reopening the books, and booking the openings' difference as capital, belong to
    // the menu's 期初建账开账 (module 533); each works on the company it names.
    r.add(disp::OpenBooks, NeedsDatabase | OperatorArg | Writes, openBooks);
    r.requireRight(disp::OpenBooks, kOpeningRight, 1);
    r.companyArgument(disp::OpenBooks, 1, CompanyUse::Write);
    r.add(disp::CheckOpeningCapital, NeedsDatabase | OperatorArg, checkOpeningCapital);
    r.requireRight(disp::CheckOpeningCapital, kOpeningRight, 1);
    r.companyArgument(disp::CheckOpeningCapital, 1, CompanyUse::Read);
    r.add(disp::SettleOpeningCapital, NeedsDatabase | OperatorArg | Writes, settleOpeningCapital);
    r.requireRight(disp::SettleOpeningCapital, kOpeningRight, 1);
    r.companyArgument(disp::SettleOpeningCapital, 1, CompanyUse::Write);
    r.add(disp::GetReceivePayLimit, NeedsDatabase | OperatorArg, getReceivePayLimit);
    r.companyArgument(disp::GetReceivePayLimit, 1, CompanyUse::Read);
    r.openToAll(disp::GetReceivePayLimit, "a partner's credit limit for the bill being entered");
    r.add(disp::SaveOpeningEntrustRow, NeedsDatabase | OperatorArg | Writes, saveOpeningEntrustRow);
    r.requireRight(disp::SaveOpeningEntrustRow, 407, 2);
    r.add(disp::GetClientAccountBalance, NeedsDatabase | OperatorArg, getClientAccountBalance);
    r.requireRight(disp::GetClientAccountBalance, MethodRight{kAccountBookRight, 1, mayGetAccountBalance});
    r.companyArgument(disp::GetClientAccountBalance, args::GetClientAccountBalance::CompanyID, CompanyUse::Read);
    {
        namespace B = args::GetClientAccountBalance;
        // V1 and V2 of a ware's kinds are quantities; the value (and an account's balance) is V3.
        r.costValues(disp::GetClientAccountBalance, {B::V3}, accountBalanceIsCost);
    }
    r.add(disp::GetMonthWage, NeedsDatabase | OperatorArg, getMonthWage);
    r.openToAll(disp::GetMonthWage, "the month's wage total the salary forms show");
    r.add(disp::SaveCollateGroupNo, NeedsDatabase | OperatorArg | Writes, saveCollateGroupNo);
    r.add(disp::SaveCollateRow, NeedsDatabase | OperatorArg | Writes, saveCollateRow);
    // The statement's marks and groups are the statement's (module 437) to write.
    r.requireRight(disp::SaveCollateGroupNo, 437, 1);
    r.requireRight(disp::SaveCollateRow, 437, 1);
    r.add(disp::QueryUnsettledBills, NeedsDatabase | OperatorArg, queryUnsettledBills);
    r.companyArgument(disp::QueryUnsettledBills, 1, CompanyUse::Read);
    r.add(disp::QueryMoneyLinkWares, NeedsDatabase | OperatorArg, queryMoneyLinkWares);
    r.companyArgument(disp::QueryMoneyLinkWares, 1, CompanyUse::Read);
    r.add(disp::OpenBillSettlement, NeedsDatabase | OperatorArg, openBillSettlement);
    r.add(disp::SaveBillSettlement, NeedsDatabase | OperatorArg | Writes, saveBillSettlement);
    r.add(disp::SaveWareSettlement, NeedsDatabase | OperatorArg | Writes, saveWareSettlement);
    r.requireRight(disp::QueryUnsettledBills, MethodRight{-1, 1, mayQueryUnsettledBills});
    r.add(disp::QueryBillReceipts, NeedsDatabase | OperatorArg, queryBillReceipts);
    r.requireRight(disp::QueryBillReceipts, 539, 1);
    // A bill's collection history opens from the bill itself: the login is enough.
    r.add(disp::QueryBillCollections, NeedsDatabase | OperatorArg, queryBillCollections);
    r.openToAll(disp::QueryBillCollections, "a bill's collection history opens from the bill itself");
    r.add(disp::SavePartnerLimits, NeedsDatabase | OperatorArg | Writes, savePartnerLimits);
    r.requireRight(disp::SavePartnerLimits, 437, 1);
    r.add(disp::AgeingSettings, NeedsDatabase | OperatorArg | Writes, ageingSettings);
    r.requireRight(disp::AgeingSettings, 447, 1);
    r.requireRight(disp::QueryMoneyLinkWares, MethodRight{-1, 1, mayQueryMoneyLinkWares});
    r.requireRight(disp::OpenBillSettlement, MethodRight{-1, 1, mayOpenBillSettlement});
    r.requireRight(disp::SaveBillSettlement, MethodRight{-1, 1, maySaveBillSettlement});
    r.requireRight(disp::SaveWareSettlement, MethodRight{-1, 1, maySaveWareSettlement});
}

} // namespace tarvo
