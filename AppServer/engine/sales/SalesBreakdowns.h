#pragma once
// Breakdowns of the posted sales beside the statistics lists: one ware's (or class's, or every
// ware's) sales in one accounting period of a fiscal year, for the single-ware analysis.
#include "TarvoDb.h"
#include "QueryTree.h"
#include <QString>
#include <memory>

namespace tarvo::engine {

struct WareMonthSaleQuery
{
    QString company;
    QString ware;          // a ware, a class (its subtree) or "0": every ware
    int fiscalYear = 0;
    int month = 0;         // 0 the whole fiscal year, 1 to 12 its accounting periods
    bool seesCost = true;  // false: CostSumTo goes out as 0
};

// One row: Quantity, DiscountSumTo (the amount after discount) and CostSumTo of the sales
// (returns less), gifts apart; zeros when there are none.
std::unique_ptr<RowStream> wareMonthSale(Db& db, const WareMonthSaleQuery& q);

} // namespace tarvo::engine

namespace tarvo::engine {

// The sales and allot-out analysis: every ware and class of the tree (classes summed) with the
// sales of a week, a month and the fiscal year, the last purchase and sale prices, the stock and
// what one transfer type moved out of the store in the week and the month.
struct SaleAllotQuery
{
    QString company;
    QString store;            // a store or class of stores; blank or "00000": every store
    int transferType = 136;   // 136 out at cost, 137 out at the bill's price
    // Day texts compared as text, never parsed: "2025-02-31" closes February.
    QString weekFrom, weekTo, monthFrom, monthTo;
    int fiscalYear = 0;       // the year of the year's sales
    bool seesCost = true;     // false: the last purchase and sale prices go out as 0
    QString recordOperator;
    int quantityDecimals = 4, amountDecimals = 2;
};
// Rows: the tree's columns, WEEKQUANTITY WEEKSumTo MONTHQUANTITY MONTHSumTo YearQuantity YearSumTo
// Quantity WEEKOUTQUANTITY WEEKOUTSumTo MONTHOUTQUANTITY MONTHOUTSumTo, then IntoPrice PrepPrice1
// Standard WareType. `count` receives the number of rows.
std::unique_ptr<RowStream> saleAllotAnalysis(Db& db, const SaleAllotQuery& q, int* count);

// The invoicing statistics: the goods lines of the invoiced types on one side, each with its
// bill's invoice and how much of it was invoiced.
struct InvoiceStatQuery
{
    QString company, client;   // client blank or "00000": every partner (a class: its subtree)
    QString from, to;          // "YYYY-MM-DD", both days included
    bool sale = true;          // sale lines, else purchase lines
    int red = 0;               // 0 every bill, 1 no reversed bill or copy, 2 only those
    bool seesAmounts = true;   // false: the amounts go out as 0
};
// Rows in date and bill order; `count` receives the number of rows.
std::unique_ptr<RowStream> invoiceStat(Db& db, const InvoiceStatQuery& q, int* count);

// One day's purchases, sales and stock per ware of a company.
struct DayStockQuery
{
    QString company, day;      // day "YYYY-MM-DD"
    int filter = 0;            // 0 every ware, 1 not all zero, 2/3/4 purchases, sales, stock not 0
    bool seesCost = true;      // false: purchase amounts, costs, profits and stock values go out as 0
    QString recordOperator;
    int quantityDecimals = 4, amountDecimals = 2;
};
// Rows per ware in id order; `count` receives the number of rows.
std::unique_ptr<RowStream> buySaleStockDay(Db& db, const DayStockQuery& q, int* count);

} // namespace tarvo::engine
