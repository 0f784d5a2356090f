#pragma once
// The sales domain: the sale and purchase lines of posted bills and every report over them
// (statistics, analysis, journals, look-ups, breakdowns, rankings).
//
// The sale and purchase lines of posted bills, the one source of the sales statistics: a goods
// row of a posted bill that no red reversal touched (a reversed bill and its red copy are both
// left out), signed so that sales and purchases count positive and their returns negative (an
// exchange nets its two grids). A line carries its bill's partner, staff and date, its amount
// after discount (DiscountSumTo), tax, amount with tax and cost.
#include "MasterData.h"
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <optional>

namespace tarvo::engine {

enum class LineSide {
    Sale,     // rows of the sale-side table (AAAAABB): out of stock counts +
    Purchase, // rows of the purchase-side table (AAAAAAP): into stock counts +
};

// Which lines: every id blank, "%" or "00000" is all of that dimension; a class id takes its
// subtree. Dates are "YYYY-MM-DD" texts, both days included; blank: no bound.
struct SalesLineScope
{
    LineSide side = LineSide::Sale;
    QList<int> billTypes;       // the types counted; none: every type of the side
    QString from, to;
    QString company;            // a company covers the companies under it
    QString client, staff, department, store, ware;
    int fareType = 0;           // > 0: only wares of that business mode
    int fiscalYear = 0;         // > 0: only bills booked in that fiscal year
    bool cardsOnly = false;     // only bills sold on a member card
    QString cardNo;             // blank: any card; else the card of that number
    // The lines of a few bills (one period of a year): found through their bills instead of a
    // pass over every line.
    bool throughBills = false;
    // The journals list a reversed bill and its red copy too (both marked OldAbolish 'T').
    bool withReversed = false;
};

// The columns every line has (alias L in the SELECT it returns):
//   BillID BillType Date ClientID PersonID WareID StockID IsGift FiscalYear Period
//   Quantity ReferQuantity SumTo TaxAtion TaxSumTo CostSumTo
// figures signed by the side (CostSumTo the cost of what went out, so a sale's cost is positive),
// and for a listing of the lines themselves:
//   BillDetailID Number BranchID VipCardID IsRetailBill Price Discount DiscountPrice TaxPrice
//   RowSumTo (the amount before discount, signed) Memo RawDate (the date as stored, perhaps with
//   a time: a day's bound is compared as "day~", without cutting every line's date)
SqlText salesLinesSql(const SalesLineScope& scope);

// The same sale lines read as two statements, for a pass over a period's lines in which a join
// to the bills per line would cost more than the rest: `bills` the bills whose lines count
// (BillID IsRetailBill), `lines` the lines before their bill is asked (BillID BillType WareID
// StockID Quantity ReferQuantity TaxSumTo, signed as above) through the lines' day index. A line
// counts when its bill is among `bills`; both must be read in one transaction. None for the
// purchase side, a ware or department filter or a read through the bills.
struct SalesLineParts
{
    SqlText lines;
    SqlText bills;
};
std::optional<SalesLineParts> salesLineParts(const SalesLineScope& scope);

// Whether an id filter means every record (blank, "%" or "00000"), and the condition that keeps
// `column` to the subtree of a class id otherwise (its binds appended), for the lists that read
// the lines' bills with their own filters.
bool meansEveryRecord(const QString& id);
QString subtreeCondition(const QString& column, const QString& id, QVariantList& binds);

// Gift rows (IsGift, given away at price 0) are goods out like any other: posting takes their
// cost out of stock into the cost of sales, so every report counts a gift's quantity as sold and
// its cost as cost of sales, as the ledger does, and the replenishment demand counts it as sold.
// This is the one rule: a figure over the lines takes every line. Two things alone set gifts
// apart: a price worked from lines (a gift has none) keeps to `pricedLine`, and a list that shows
// gifts in columns of their own splits its figures with `soldPart` / `giftPart`.
QString pricedLine();                      // the condition on L: a line that carries a price
QString soldPart(const QString& expr);     // expr of the lines sold at a price, 0 for a gift
QString giftPart(const QString& expr);     // expr of a gift line, 0 for the others

// The bill types a side counts when the caller names none.
QList<int> defaultSaleTypes();
QList<int> defaultPurchaseTypes();

} // namespace tarvo::engine
