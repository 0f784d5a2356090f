// The business statistics of the finance queries: business figures per client, staff member and
// delivery person (1116), collections and receivables per partner and staff member (1117, 1184,
// 1118, 1121), what each cashier took in (1316, 1317), expenses by staff member, subject and month
// (1178, 1179) and the cash carriers collect on delivery (1312); thin adapters over the engine's
// BusinessStats. Every refusal answers -1 and an empty set to fetch.
#include "BusinessStats.h"
#include "OperatorRights.h"
#include "QueryShared.h"
#include "args/MethodArgs.h"

namespace tarvo {
namespace {

engine::StatRange rangeOf(MethodCall& c, int company, int from, int to)
{
    return engine::StatRange{c.text(company), c.text(from), c.text(to)};
}

// Prepares the packet of a statistic that answered `code`.
void answer(MethodCall& c, int code, const QByteArray& packet)
{
    if (code < 0)
        return queries::refuse(c, code);
    c.session.prepare(packet);
    c.setResult(0);
}

// QueryUnitFareStat (OperatorID, CompanyID, "00000", StartDate, EndDate, Kind, var Result).
void queryUnitFareStat(MethodCall& c)
{
    c.text(2);
    QByteArray p;
    answer(c, engine::unitFareStat(c.session.db(), rangeOf(c, 1, 3, 4), c.text(5), seesCosts(c), &p), p);
}

// QueryReceiveStat (OperatorID, CompanyID, "00000", StartDate, EndDate, Kind, var Result).
void queryReceiveStat(MethodCall& c)
{
    c.text(2);
    QByteArray p;
    answer(c, engine::receiveStat(c.session.db(), rangeOf(c, 1, 3, 4), c.text(5), &p), p);
}

// QueryStaffCollectionDetail (OperatorID, CompanyID, StaffID, StartDate, EndDate, var Result).
void queryStaffCollectionDetail(MethodCall& c)
{
    QByteArray p;
    answer(c, engine::staffCollectionDetail(c.session.db(), rangeOf(c, 1, 3, 4), c.text(2), &p), p);
}

// QueryStaffReceivableStat (OperatorID, CompanyID, "00000", StartDate, EndDate, var Result).
void queryStaffReceivableStat(MethodCall& c)
{
    c.text(2);
    QByteArray p;
    answer(c, engine::staffReceivableStat(c.session.db(), rangeOf(c, 1, 3, 4), &p), p);
}

// QueryStaffReceivableDetail (OperatorID, CompanyID, StaffID, StartDate, EndDate, var Result):
// -1 when the staff member moved no receivable.
void queryStaffReceivableDetail(MethodCall& c)
{
    QByteArray p;
    answer(c, engine::staffReceivableDetail(c.session.db(), rangeOf(c, 1, 3, 4), c.text(2), &p), p);
}

// The cashier whose takings a call may see: any one (blank: all) with right 456, else only the
// operator's own, whatever the call asked.
QString cashierOf(MethodCall& c, const QString& asked)
{
    const QString op = actingOperator(c);
    return engine::operatorHasRight(c.session.db(), op, 456, 1) ? asked.trimmed() : op;
}

// QueryCashierReceiptStat (OperatorID, CompanyID, Mode, Settled, CashierID, DateFrom, DateTo, var Result).
void queryCashierReceiptStat(MethodCall& c)
{
    namespace A = args::QueryCashierReceiptStat;
    engine::CashierFilter f{rangeOf(c, A::CompanyID, A::DateFrom, A::DateTo), c.text(A::Mode), int(c.integer(A::Settled)),
                            cashierOf(c, c.text(A::CashierID))};
    QByteArray p;
    answer(c, engine::cashierReceiptStat(c.session.db(), f, &p), p);
}

// QueryCashierReceiptDetail (OperatorID, CompanyID, Mode, CashierID, DateFrom, DateTo, var Result).
void queryCashierReceiptDetail(MethodCall& c)
{
    engine::CashierFilter f{rangeOf(c, 1, 4, 5), c.text(2), 0, cashierOf(c, c.text(3))};
    QByteArray p;
    answer(c, engine::cashierReceiptDetail(c.session.db(), f, &p), p);
}

// QueryStaffExpense (OperatorID, CompanyID, Mode, NodeID, Filter1, Filter2, SubjectID, View, var Result).
void queryStaffExpense(MethodCall& c)
{
    namespace A = args::QueryStaffExpense;
    QByteArray p;
    answer(c,
           engine::staffExpense(c.session.db(), c.text(A::CompanyID), c.text(A::Mode), c.text(A::NodeID), c.text(A::Filter1),
                                c.text(A::Filter2), c.text(A::SubjectID), c.text(A::View), &p),
           p);
}

// QueryYearExpense (OperatorID, CompanyID, "YEAR", "00000", '', '', FiscalYear, var Result).
void queryYearExpense(MethodCall& c)
{
    namespace A = args::QueryYearExpense;
    c.text(A::NodeID);
    c.text(A::Filter1);
    c.text(A::Filter2);
    QByteArray p;
    answer(c, engine::yearExpense(c.session.db(), c.text(A::CompanyID), c.text(A::Mode), int(c.integer(A::FiscalYear)), &p), p);
}

// QueryCashOnDelivery (OperatorID, CompanyID, StartDate, EndDate, ClientID, CarrierID, var Result).
void queryCashOnDelivery(MethodCall& c)
{
    QByteArray p;
    answer(c, engine::cashOnDelivery(c.session.db(), rangeOf(c, 1, 2, 3), c.text(4), c.text(5), &p), p);
}

} // namespace

void registerBusinessStatMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QueryUnitFareStat, f, queryUnitFareStat);
    r.add(disp::QueryReceiveStat, f, queryReceiveStat);
    r.add(disp::QueryStaffCollectionDetail, f, queryStaffCollectionDetail);
    r.add(disp::QueryStaffReceivableStat, f, queryStaffReceivableStat);
    r.add(disp::QueryStaffReceivableDetail, f, queryStaffReceivableDetail);
    r.add(disp::QueryCashierReceiptStat, f, queryCashierReceiptStat);
    r.companyArgument(disp::QueryCashierReceiptStat, 1, CompanyUse::Read);
    r.add(disp::QueryCashierReceiptDetail, f, queryCashierReceiptDetail);
    r.add(disp::QueryStaffExpense, f, queryStaffExpense);
    r.companyArgument(disp::QueryStaffExpense, 1, CompanyUse::Read);
    r.add(disp::QueryYearExpense, f, queryYearExpense);
    r.companyArgument(disp::QueryYearExpense, 1, CompanyUse::Read);
    r.add(disp::QueryCashOnDelivery, f, queryCashOnDelivery);
    // The business statistics' menus (433), the staff expenses' (428), the yearly expenses' (441),
    // the cash on delivery's (563).
    for (const int d : {disp::QueryUnitFareStat, disp::QueryReceiveStat, disp::QueryStaffCollectionDetail, disp::QueryStaffReceivableStat,
                        disp::QueryStaffReceivableDetail, disp::QueryCashierReceiptStat, disp::QueryCashierReceiptDetail})
        r.requireRight(d, 433, 1);
    r.requireRight(disp::QueryStaffExpense, 428, 1);
    r.requireRight(disp::QueryYearExpense, 441, 1);
    r.requireRight(disp::QueryCashOnDelivery, 563, 1);
}

} // namespace tarvo
