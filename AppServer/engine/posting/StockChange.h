#pragma once
// Posting the stock-change bills (form SC): other goods in and out, transfers between stores,
// positions and batches, borrowing and lending, repair goods, off-book stock and consignment
// repricing. Called by postBill once the books, the date and the header's references are checked;
// it checks the rows, moves the stock (only through move and moveAtLot), the partner holdings, the
// off-book rows and the serials, writes the posted rows and the generated lines with their
// balances. The first refusal returns its code; the caller rolls back.
//
// Serials take one route per type, for posting and, backwards, for reversal: locations are the
// stores (AAAAAEW), goods consigned out (AAAACDV) and the partner places of AAAACDT (9999999999
// lent, 9999999997 at a manufacturer); beside a serial in a store, AAAACDT marks it as borrowed
// (9999999998) or a customer's repair goods (9999999996).
#include "TarvoDb.h"
#include <QString>
#include <functional>

namespace tarvo::engine {

struct StockChangeBill
{
    qint64 id = 0;
    int billType = 0;
    QString date, client, person, store, store2, branch, company;
    QString account14; // master position 14: the counter account of other goods in and out
};

struct StockChangeOutcome
{
    int code = 0;
    QString out1, out2, out3, out4;
    double total = 0; // the bill's SumTo
};

// Whether the type is a stock-change form's.
bool isStockChangeType(int billType);
// Whether postStockChange books the type: the stock-change types, and consignment out and back,
// consigned-in receipt and return, which move goods and a partner holding as lending does.
bool postedAsStockChange(int billType);
// Whether the type's serials take a route of their own (reversed by reverseStockChangeSerials):
// the above, and the settlements of consigned, borrowed and lent goods.
bool hasSerialRoute(int billType);

// The account other goods in and out books against: the header's (master position 14) when it
// names an account of the tree, else the type's setting StockChangeAccount<type> (seeded with a leaf), else the type's
// key account; for types without a header account the key's. Empty for a type with none.
QString stockChangeCounter(Db& db, int billType, const QString& headerAccount);

// -58: the rows of a bill linked to a posted lent, borrowed, consigned or repair row take more,
// together, than is still open on it.
inline constexpr int kOverSource = -58;
bool exceedsOpenSourceRow(Db& db, qint64 billId, qint64 sourceDetail);

// The serials one row of a bill takes along its type's route, logged under the bill.
struct RowSerials
{
    qint64 billId = 0, detailId = 0;
    int billType = 0;
    QString ware, company, client, person, storeFrom, storeTo, date;
    bool strict = false;
    double quantity = 0;
    qint64 lotIn = 0; // the lot goods reached
};
// 0, or -51, -52, -53 with the serial (when one is at fault) in *serial.
int routeRowSerials(Db& db, const RowSerials& r, QString* serial);

StockChangeOutcome postStockChange(Db& db, const StockChangeBill& bill);

// The serials a stock-change bill routed, sent back the opposite way under `target`: from the
// posted bill `source` (backwards), or from its reversal copy (the copy's own route backwards,
// which is the original's forwards). targetDetail maps the source's row ids to the target's.
// A refusal returns -51 or -52 with the ware in *ware.
int reverseStockChangeSerials(Db& db, qint64 source, qint64 target, const QString& targetDate,
                              const std::function<qint64(qint64)>& targetDetail, QString* ware);

} // namespace tarvo::engine
