// The sales reports: the ranking, a supplier's wares, the consignment settlement and its bills,
// the sales cost bills and the business figures; thin adapters over the engine's SalesReports.
// Every call checks its ids, dates and modes and answers bad input with -1 and nothing to fetch.
#include "OperatorRights.h"
#include "PartnerStock.h"
#include "QueryShared.h"
#include "SalesReports.h"
#include <QDate>

namespace tarvo {
namespace {

template <typename Query>
void figureDecimalsInto(MethodCall& c, Query& q)
{
    const queries::FigureDecimals d = queries::figureDecimals(c.session.db());
    q.quantityDecimals = d.quantity;
    q.amountDecimals = d.amount;
}

// The texts at the positions, trimmed; false when one is not an id (or all).
bool idsAt(MethodCall& c, std::initializer_list<std::pair<int, QString*>> ids)
{
    for (const auto& [at, into] : ids) {
        *into = c.text(at).trimmed();
        if (!queries::isIdOrAll(*into))
            return false;
    }
    return true;
}

void answer(MethodCall& c, std::unique_ptr<RowStream> rows, int count, bool noneIsBad)
{
    if (noneIsBad && count == 0)
        return queries::refuse(c);
    queries::prepareRows(c, std::move(rows));
    c.setResult(count);
}

// QuerySaleRanking (OperatorID, CompanyID, GridMode, Kind, WareID, PartnerID, StaffID,
// DepartmentID, StoreID, DateFrom, DateTo, TaxFilter, ListFlag, CommissionBasis, var Result).
void querySaleRanking(MethodCall& c)
{
    engine::RankingQuery q;
    q.company = c.text(1);
    q.kind = c.text(3).trimmed().toUpper();
    q.from = queries::dayOf(c.text(9));
    q.to = queries::dayOf(c.text(10));
    q.tax = c.integer(11);
    const int list = c.integer(12);
    q.basis = c.integer(13);
    if (!engine::isRankingKind(q.kind) || q.from.isEmpty() || q.to.isEmpty() || q.tax < 0 || q.tax > 2 || (list != 0 && list != 1)
        || q.basis < 0 || q.basis > 6
        || !idsAt(c, {{4, &q.ware}, {5, &q.partner}, {6, &q.staff}, {7, &q.department}, {8, &q.store}}))
        return queries::refuse(c);
    q.list = list == 1;
    // The entrusted suppliers' payable is their goods' cost: it is not hidden there.
    q.seesCost = q.kind == QLatin1String("S") || seesCosts(c);
    q.recordOperator = actingOperator(c);
    figureDecimalsInto(c, q);
    queries::mapWholeTables(c.session.db());
    int count = 0;
    auto rows = engine::salesRanking(c.session.db(), q, &count);
    answer(c, std::move(rows), count, false);
}

// QuerySupplierWareSales (OperatorID, CompanyID, GridMode, SupplierID, DateFrom, DateTo, var Result).
void querySupplierWareSales(MethodCall& c)
{
    engine::SupplierWareQuery q;
    q.company = c.text(1);
    q.from = queries::dayOf(c.text(4));
    q.to = queries::dayOf(c.text(5));
    if (q.from.isEmpty() || q.to.isEmpty() || !idsAt(c, {{3, &q.supplier}}) || queries::meansAll(q.supplier))
        return queries::refuse(c);
    q.seesCost = seesCosts(c);
    q.recordOperator = actingOperator(c);
    figureDecimalsInto(c, q);
    queries::mapWholeTables(c.session.db());
    int count = 0;
    auto rows = engine::supplierWareSales(c.session.db(), q, &count);
    answer(c, std::move(rows), count, false);
}

// The conditions both consignment calls share from position `from` on: DateFrom, DateTo, then
// (after the ware in the detail) ClientID, PersonID, BillKindCode, Mode.
bool consignConditions(MethodCall& c, engine::ConsignQuery& q, int dateFrom, int client)
{
    q.company = c.text(1);
    q.from = queries::dayOf(c.text(dateFrom));
    q.to = queries::dayOf(c.text(dateFrom + 1));
    q.code = c.text(client + 2).trimmed();
    q.mode = c.integer(client + 3);
    if (q.from.isEmpty() || q.to.isEmpty() || (q.mode != 1 && q.mode != 2)
        || (q.code != engine::holding::kConsignedOut && q.code != engine::holding::kConsignedIn)
        || !idsAt(c, {{client, &q.client}, {client + 1, &q.person}}))
        return false;
    q.seesCost = seesCosts(c);
    q.recordOperator = actingOperator(c);
    figureDecimalsInto(c, q);
    return true;
}

// QueryConsignSettleStat (OperatorID, CompanyID, GridMode, DateFrom, DateTo, ClientID, PersonID,
// BillKindCode, Mode, 0, var Result): every ware and class in tree order; -1 without wares.
void queryConsignSettleStat(MethodCall& c)
{
    engine::ConsignQuery q;
    if (!consignConditions(c, q, 3, 5))
        return queries::refuse(c);
    queries::mapWholeTables(c.session.db());
    int count = 0;
    auto rows = engine::consignSettleStat(c.session.db(), q, &count);
    answer(c, std::move(rows), count, true);
}

// QueryConsignSettleDetail (OperatorID, CompanyID, DateFrom, DateTo, WareID, ClientID, PersonID,
// BillKindCode, Mode, 0, var Result): the bills behind a ware or class, 0 when none.
void queryConsignSettleDetail(MethodCall& c)
{
    engine::ConsignQuery q;
    if (!consignConditions(c, q, 2, 5) || !idsAt(c, {{4, &q.ware}}))
        return queries::refuse(c);
    int count = 0;
    auto rows = engine::consignSettleDetail(c.session.db(), q, &count);
    answer(c, std::move(rows), count, false);
}

// QuerySaleCostBills (OperatorID, CompanyID, GridMode, 0, 2, DateFrom, DateTo, ClientID,
// StaffID, StoreID, WareID, DepartmentID, var Result): a row per sale-side bill; -1 when none.
void querySaleCostBills(MethodCall& c)
{
    engine::SaleCostQuery q;
    q.company = c.text(1);
    q.from = queries::dayOf(c.text(5));
    q.to = queries::dayOf(c.text(6));
    if (q.from.isEmpty() || q.to.isEmpty()
        || !idsAt(c, {{7, &q.client}, {8, &q.staff}, {9, &q.store}, {10, &q.ware}, {11, &q.department}}))
        return queries::refuse(c);
    q.seesCost = seesCosts(c);
    int count = 0;
    auto rows = engine::saleCostBills(c.session.db(), q, &count);
    answer(c, std::move(rows), count, true);
}

// QuerySaleCostBillDetail (OperatorID, CompanyID, BillType, BillID, var Result): the goods rows
// of a posted bill of the statistics' types; -1 for any other bill.
void querySaleCostBillDetail(MethodCall& c)
{
    const int type = c.integer(2);
    const qint64 bill = c.text(3).trimmed().toLongLong();
    Db& db = c.session.db();
    if (!engine::isSaleCostType(type) || bill <= 0
        || db.scalar(QStringLiteral("SELECT BillType FROM AAAAABG WHERE BillID = ? AND Draft = 2"), {bill}).toInt() != type)
        return queries::refuse(c);
    int count = 0;
    auto rows = engine::saleCostBillDetail(db, bill, seesCosts(c), &count);
    answer(c, std::move(rows), count, true);
}

// QueryBusinessReport (OperatorID, CompanyID, Kind, FiscalYear, Month, DateText, ClientID,
// StaffID, StoreID, var Result): the number of rows, 0 none.
void queryBusinessReport(MethodCall& c)
{
    engine::BusinessQuery q;
    q.company = c.text(1);
    q.kind = c.text(2).trimmed().toUpper();
    q.fiscalYear = c.integer(3);
    q.month = c.integer(4);
    const QString date = c.text(5).trimmed();
    if (!idsAt(c, {{6, &q.client}, {7, &q.staff}, {8, &q.store}}))
        return queries::refuse(c);
    if (q.kind == QLatin1String("D")) {
        q.day = queries::dayOf(date);
        if (q.day.isEmpty())
            return queries::refuse(c);
    } else if (q.kind == QLatin1String("Y") || q.kind == QLatin1String("M")) {
        if (q.fiscalYear < 1900 || q.fiscalYear > 9999 || (q.kind == QLatin1String("M") && (q.month < 1 || q.month > 12)))
            return queries::refuse(c);
    } else {
        return queries::refuse(c);
    }
    queries::mapWholeTables(c.session.db());
    int count = 0;
    auto rows = engine::businessReport(c.session.db(), q, &count);
    answer(c, std::move(rows), count, false);
}

} // namespace

void registerSalesReportMethods(MethodRegistry& r)
{
    const unsigned f = NeedsDatabase | OperatorArg | FailsAsResult;
    r.add(disp::QuerySaleRanking, f, querySaleRanking);
    r.requireRight(disp::QuerySaleRanking, MethodRight{494, 1, nullptr});
    // The supplier ranking shows an entrusted supplier's goods at cost, as what is owed to him.
    r.masksItself(disp::QuerySaleRanking, {"COSTSumTo"});
    r.add(disp::QuerySupplierWareSales, f, querySupplierWareSales);
    r.requireRight(disp::QuerySupplierWareSales, MethodRight{431, 1, nullptr});
    r.add(disp::QueryConsignSettleStat, f, queryConsignSettleStat);
    r.add(disp::QueryConsignSettleDetail, f, queryConsignSettleDetail);
    // The consignments out are right 449's, those in 450's: the mode says which.
    for (int d : {int(disp::QueryConsignSettleStat), int(disp::QueryConsignSettleDetail)})
        r.requireRight(d, MethodRight{-1, 1, [](MethodCall& c) {
                           const int mode = c.integer(int(c.args.size()) - 3);
                           return engine::operatorHasRight(c.session.db(), actingOperator(c), mode == 2 ? 450 : 449, 1);
                       }});
    r.add(disp::QuerySaleCostBills, f, querySaleCostBills);
    r.requireRight(disp::QuerySaleCostBills, MethodRight{431, 1, nullptr});
    r.add(disp::QuerySaleCostBillDetail, f, querySaleCostBillDetail);
    r.requireRight(disp::QuerySaleCostBillDetail, MethodRight{431, 1, nullptr});
    r.add(disp::QueryBusinessReport, f, queryBusinessReport);
    r.requireRight(disp::QueryBusinessReport, MethodRight{469, 1, nullptr});
}

} // namespace tarvo
