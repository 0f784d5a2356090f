#pragma once
// The stock domain: stock movements and their cost (the one writer of lots), the stock figures of a
// ware, goods held with or for partners and off the books, the serial-number lists.
//
// Stock movements and their cost. `move` is the one writer of the current lots (AAAAAEY) and of
// the movement log (tv_stock_move); `planIssue` prices an issue the way `move` books it, without
// writing, so a look-up before a post sees the cost the post will book.
//
// Costing runs per company, ware and store by the ware's costing mode:
//   0 moving average: the store's lots form one pool; an issue costs q x value / quantity (the
//     whole value when it empties the pool) and the pool's value is spread back over its lots by
//     largest remainder, so each lot's Price is the average;
//   1 FIFO, 2 LIFO: lots of the store and position by (BuyInputDate, WareOrder); a lot taken whole
//     gives its exact value;
//   3 named batch: the lot named by its ware number or its batch texts; missing or short -1.
// A lot that reaches quantity 0 keeps no value: what is left is the residue, booked by the
// caller as a stock / cost-of-sales line pair, and logged as a movement of quantity 0.
#include "LedgerBalances.h"
#include "TarvoDb.h"
#include <QList>
#include <QString>

namespace tarvo::engine {

// part / whole of an amount, to the cent: the amount's cents are shared before rounding, so a
// half cent goes up whatever binary noise the amount carries (36.13 for 1 of 2 is 18.07).
double shareOfAmount(double amount, double part, double whole);
double shareOfCents(qint64 amountCents, double part, double whole);

// Where a movement happens and which lot it names.
struct LotKey
{
    QString company, ware, store, position;
    int stockType = 0; // 0 own goods, 1 repair goods
    qint64 wareNumber = 0; // the lot's WareOrder; 0 or -9999: none named
    QString supplier, blockNumber, produceDate, overdueDate, germNumber, inspectNo;
};

struct Movement
{
    LotKey lot;
    int costingMode = 0;
    double quantity = 0;      // + into stock, - out of stock
    double referQuantity = 0; // signed as quantity
    double sumTo = 0;         // receipts: the value brought in (issues are costed)
    double costPrice = 0;     // the cost per base unit entered on the row, used when stock has none
    bool zeroCostConfirmed = false;
    bool allowNegative = false; // mode 0 only: item 83 lets stock go below zero
    bool zeroCostOut = true;    // setting ZeroCostOut: a confirmed zero cost may be booked
    // What the log records.
    qint64 billId = 0, detailId = 0;
    int billType = 0;
    QString date;
};

// One lot an issue draws on.
struct LotTake
{
    qint64 indexId = 0; // 0: a new lot (negative stock with no lot to carry it)
    double quantity = 0;      // taken, positive
    double referQuantity = 0; // taken, positive
    double sumTo = 0;         // value taken, positive
};

struct IssuePlan
{
    int code = 0;          // 0; -1 short (or the named lot missing); -5 no cost; -54 zero cost not allowed
    double stock = 0;      // quantity on hand before the issue (what the shortage is measured on); modes
                           // 1-2 read no further than the issue needs, so unless short, at least n
    double cost = 0;       // the cost the issue books, positive
    bool fromStock = true; // false: the cost came from the row (COSTPRICE) or was confirmed zero
    QList<LotTake> takes;
};

// What an issue of the movement (quantity < 0) would draw and cost. Reads only.
IssuePlan planIssue(Db& db, const Movement& m);

struct MoveOutcome
{
    int code = 0;        // 0, or the refusal of planIssue
    double sumTo = 0;    // the value moved, signed like the quantity (issues: -cost)
    double residue = 0;  // value left on lots emptied by the movement, taken out of stock
    qint64 indexId = 0;  // the lot a receipt went to, or the first lot an issue drew on
    double stock = 0;    // quantity on hand before the movement (an issue: as IssuePlan::stock)
};

// Books one movement: updates or opens lots, spreads a mode-0 pool, logs the movement (and any
// residue) in tv_stock_move. A refusal writes nothing. Runs in the caller's transaction.
MoveOutcome move(Db& db, const Movement& m);

// Books a movement at one named lot with the value it carries, as a reversal replays a logged
// movement backwards: m.quantity, m.referQuantity and m.sumTo go to the lot `indexId` as they
// stand. A lot gone since is opened again under its id (with m's lot texts, m.date as its input
// date). Goods leaving refuse -1 when the lot lacks them (at moving average: when the store's pool
// lacks them, unless m.allowNegative), writing nothing. Logs the movement; a mode-0 pool is spread
// again and an emptied lot's residue logged and returned, as `move` does.
MoveOutcome moveAtLot(Db& db, const Movement& m, qint64 indexId);

// The moving-average pools a post moves, each spread over its lots once when the post is done
// rather than after every row: between its rows a post reads only a pool's running totals
// (tv_cost_pool), which a spread leaves as they are. A movement that leaves its pool at quantity 0
// is spread at once, so its residue is booked with its row as before. Inactive until defer();
// finish() spreads what waits and ends the deferring; a scope left by an exception spreads
// nothing (its transaction is rolled back). One scope per connection at a time.
class PoolSpreads
{
public:
    explicit PoolSpreads(Db& db);
    ~PoolSpreads();
    PoolSpreads(const PoolSpreads&) = delete;
    PoolSpreads& operator=(const PoolSpreads&) = delete;
    void defer();
    void finish();
    // The active scope of the connection, if its moves defer their spread.
    static PoolSpreads* deferringOn(Db& db);
    void add(const Movement& m);
    bool waiting() const { return !m_pools.isEmpty(); }

private:
    Db& m_db;
    bool m_deferring = false;
    PoolSpreads* m_outer = nullptr;
    QList<Movement> m_pools;
};

// What an issue of `quantity` (negative: goods leaving) of the lot would cost, as GetWareStock
// answers it. `check` is the production-date place of the call: "9999999999" asks whether stock
// would go below zero (-1, value = stock on hand), "9999999998" whether the cost per unit lies
// outside 0.8-1.2 x the ware's last purchase price (-2, value = that cost); otherwise the value
// is the cost per base unit and the code the costing's refusal (-1, -5, -54) or 0. A quantity of
// 0 or more asks for the cost per unit on hand.
struct StockCost
{
    int code = 0;
    double value = 0;
};
StockCost wareStockCost(Db& db, const LotKey& lot, double quantity, int costingMode, const QString& check);

// Configuration item 83: stock may go below zero (the client asks first).
bool negativeStockAllowed(Db& db);
// Setting ZeroCostOut (default on): a confirmed zero cost may be booked.
bool zeroCostOutAllowed(Db& db);

} // namespace tarvo::engine
