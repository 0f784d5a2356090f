#pragma once
// The sales lookups beside the statistics list: a ware's lowest prices, the discounts granted
// per client, staff member, store or department, one ware's price history and one partner's
// bills, the sales per period, day or bill with what was taken, the twelve months of a ware or
// an account subject, the watched wares' day report and the sell-through per ware. Every figure
// comes from the posted lines (engine/sales/SalesLines: a reversed bill and its red copy left out).
#include "TarvoDb.h"
#include <QString>
#include <memory>

namespace tarvo::engine {

// A ware's prices of its sale (out) or purchase (in) rows in [from, to], ascending, then by
// date: DATE, LongName (the partner), PRICE, BillID, BILLTYPE. Purchase prices are 0 for a user
// without the cost right.
struct LeastPricesQuery
{
    bool sale = true;
    QString company, ware, from, to;
    bool seesCost = true;
};
std::unique_ptr<RowStream> leastPrices(Db& db, const LeastPricesQuery& q, int* count);

// The sales of [from, to] per client ('B'), staff member ('E'), store ('K') or department ('D')
// that were granted a discount (the bills' 1011 rows): SelfID, CodeName, LongName, TaxAtion (the
// amount with tax), PreferentialSumTo, ReceiveSumTo (the difference).
struct SalePreferentialQuery
{
    QChar kind;
    QString company, client, staff, store, from, to;
};
bool isSalePreferentialKind(QChar kind);
std::unique_ptr<RowStream> salePreferential(Db& db, const SalePreferentialQuery& q);

// One ware's sale rows, then its purchase rows, each newest first: jglx ("售价", "进价"),
// Discountprice, date, number, summary, AuditingName1 (the staff member), SumTo; and its stock
// (the lots of the company). False for a ware that is not there.
struct PriceHistoryQuery
{
    QString company, ware;
    bool seesCost = true;
};
bool warePriceHistory(Db& db, const PriceHistoryQuery& q, std::unique_ptr<RowStream>* rows, double* stock);

// One partner's posted bills newest first: date, number, BillName, summary, AuditingName1, SumTo,
// BillType, BillID; and its balance: flag 0 with what it owes net, or 1 with what is owed to it
// when that is larger. False for a partner that is not there.
struct ClientHistoryQuery
{
    QString company, client;
    bool seesCost = true;
};
bool clientBillHistory(Db& db, const ClientHistoryQuery& q, std::unique_ptr<RowStream>* rows, int* payable, double* balance);

// The sales per period of a fiscal year ('Y': Month1), per day of one of its periods ('M':
// Date1) or per sale bill of a day ('D': Number, CodeName, LongName, XJHKSumTo, YHHKSumTo,
// InvoiceSumTo), each with HKSumTo (the money taken on sale bills and the receipts), XSSumTo (the
// sales income) and CBSumTo (their cost; 0 without the cost right).
struct GoodsSaleStatQuery
{
    QChar kind;
    QString company, day;
    int fiscalYear = 0, month = 0;
    QString client, staff, department, store;
    bool seesCost = true;
};
std::unique_ptr<RowStream> goodsSaleStat(Db& db, const GoodsSaleStatQuery& q, int* count);

// One row of twelve months of a fiscal year: Quantity01..Quantity12 and SumTo01..SumTo12 of a
// ware's (or every ware's) purchases ('B') or sales ('S'); for an account subject ('A') its
// lines' amounts in Quantity01..12 (and SumTo01..12).
struct MonthCompareQuery
{
    QChar kind;
    QString company, account, ware, client, staff, store;
    int fiscalYear = 0;
};
std::unique_ptr<RowStream> monthCompare(Db& db, const MonthCompareQuery& q);

// The day report's watch list (tv_ware_watch) per operator and company, and its figures of
// [from, to]: the totals of every ware (one row BUYQUANTITY, BUYSumTo, SellQUANTITY, SellSumTo)
// and the watched wares' rows (SelfID, CodeName, LongName, Standard, WareType, IsSell and the
// same four figures).
struct WareWatchKey
{
    QString op, company;
};
void watchWare(Db& db, const WareWatchKey& k, const QString& ware, int isSell);
void unwatchWare(Db& db, const WareWatchKey& k, const QString& ware, int isSell);
bool watchesAny(Db& db, const WareWatchKey& k);
std::unique_ptr<RowStream> dailyTotals(Db& db, const QString& company, const QString& from, const QString& to);
std::unique_ptr<RowStream> watchedWares(Db& db, const WareWatchKey& k, const QString& from, const QString& to);

// Each ware's sales in a store over [from, to] beside a base: the period's purchases ('B'), the
// stock now ('N'), the stock before the period plus its purchases ('E') or what came into the
// store in it ('O'). Rows: SelfID, CodeName, LongName, Standard, WareType, ProducingArea,
// OUTSTOCKQUANTITY (what went out, negative), OUTSTOCKREFERQUANTITY, BASESELLQUANTITY,
// BASESELLREFERQUANTITY, INSTOCKQUANTITY, INSTOCKREFERQUANTITY, NOWSTOCKQUANTITY (the stock
// before the period for 'E', now otherwise), NOWSTOCKREFERQUANTITY, OTHERSTOCKQUANTITY,
// OTHERSTOCKREFERQUANTITY; wares with every figure 0 are left out. A discount limit d > 0 leaves
// out sale lines discounted by more than d (0.3: more than 30 % off).
struct SellThroughQuery
{
    QString company, store, from, to;
    QChar base;
    double discount = 0;
    int quantityDecimals = 4;
};
bool isSellThroughBase(QChar base);
std::unique_ptr<RowStream> sellThrough(Db& db, const SellThroughQuery& q, int* count);

} // namespace tarvo::engine
