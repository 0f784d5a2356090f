#pragma once
// The sales reports of posted bills: the sales ranking by one dimension (with the settlement of
// joint-sale and entrusted suppliers), a supplier's wares sold, the consignment settlement per
// ware and its bills, the sale bills with their cost and discount, and the business figures of a
// fiscal year per period, a period per day or a day per sale bill. Every id and date reaches the
// SQL as a bound value; the callers check them first.
#include "QueryTree.h"
#include "TarvoDb.h"
#include <QString>
#include <memory>

namespace tarvo::engine {

// The commission on a staff member's sales: a rate (per cent) of the sales at the chosen price
// and of the profit they leave over their cost.
struct Commission
{
    double onSales = 0, onProfit = 0;
};
Commission commissionOf(double sales, double cost, double ratePercent);

// The price a commission is worked out at (the ranking's basis index 0..6): 0 the price sold at,
// else the ware's preset or retail price of that index. The SQL of a line's sales at that price
// (line alias L, ware alias W).
QString commissionSalesSql(int basis);

struct RankingQuery
{
    // P wares, B clients, E staff, K stores, C member cards, G suppliers, T joint-sale and S
    // entrusted suppliers' settlement.
    QString kind;
    QString company;
    QString ware, partner, staff, department, store; // filters; the kind's own is the node
    QString from, to;
    int tax = 0;       // 0 every sale, 1 those with tax, 2 those without
    bool list = false; // every leaf under the node instead of one level
    int basis = 0;     // E: the commission's price (commissionSalesSql)
    bool seesCost = true;
    QString recordOperator;
    int quantityDecimals = 4, amountDecimals = 2;
};
bool isRankingKind(const QString& kind);
std::unique_ptr<RowStream> salesRanking(Db& db, const RankingQuery& q, int* count);

// The wares of one supplier sold in the period, in the ware tree with their classes.
struct SupplierWareQuery
{
    QString company, supplier, from, to;
    bool seesCost = true;
    QString recordOperator;
    int quantityDecimals = 4, amountDecimals = 2;
};
std::unique_ptr<RowStream> supplierWareSales(Db& db, const SupplierWareQuery& q, int* count);

// Consignment settlement: code kConsignedOut (shipped 151, returned 153, settled 152) or
// kConsignedIn (received 155, returned 157, settled 156).
struct ConsignQuery
{
    QString company, from, to, client, person, code;
    int mode = 1;
    QString ware;      // the detail: a ware or a class
    bool seesCost = true;
    QString recordOperator;
    int quantityDecimals = 4, amountDecimals = 2;
};
std::unique_ptr<RowStream> consignSettleStat(Db& db, const ConsignQuery& q, int* count);
std::unique_ptr<RowStream> consignSettleDetail(Db& db, const ConsignQuery& q, int* count);

// The sale-side bills of a period with amount, cost and discount, reversed ones and their copies
// among them; and one bill's goods rows.
struct SaleCostQuery
{
    QString company, from, to, client, staff, store, ware, department;
    bool seesCost = true;
};
std::unique_ptr<RowStream> saleCostBills(Db& db, const SaleCostQuery& q, int* count);
std::unique_ptr<RowStream> saleCostBillDetail(Db& db, qint64 billId, bool seesCost, int* count);
// Whether the type is one the sales cost statistics list.
bool isSaleCostType(int billType);

// The business figures: Y per period of the fiscal year, M per day of one period, D per sale
// bill of one day.
struct BusinessQuery
{
    QString kind, company, client, staff, store;
    int fiscalYear = 0, month = 1;
    QString day;
};
std::unique_ptr<RowStream> businessReport(Db& db, const BusinessQuery& q, int* count);

} // namespace tarvo::engine
