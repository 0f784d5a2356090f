#pragma once
// Opening the books: while they are not open (setting INIOVER 0) opening stock lots (AAAAAFB),
// opening serials (AAAAAEX) and opening amounts (SumTo00, Init* of the partner balances) are
// entered; opening copies them into the current figures, and posting may begin. Runs in the
// caller's transaction.
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// Opens the books of `company` on `date` ("YYYY-MM-DD"): 0 done; -2 already open; -10 an opening
// lot whose quantity x price is not its amount; -11 an opening lot without a store, or a customer's
// goods in for repair and no store to put them in. The partners' opening records
// (tv_partner_stock_init) become their holdings; the repair goods also repair lots of no value in
// the store of setting BillDefStockID, else the first store.
int openBooks(Db& db, const QString& company, const QString& date);
// Back to the opening state (no current stock, no partner holdings): -3 when a bill is posted; 0 done.
int reopenOpening(Db& db);
// The same without the check, for a caller that books the posted bills again itself.
void clearCurrentStock(Db& db);

// Opening assets (and expenses, costs) against liabilities, income and equity on the leaf
// accounts: 0 when they balance, -1 when not.
int checkOpeningCapital(Db& db);
// Books what the opening amounts lack to balance as paid-in capital (0000500001) of `company`.
// 0 done (also when nothing was lacking).
int settleOpeningCapital(Db& db, const QString& company);

// The opening stock of a ware in a store (and position, when given) of a company (blank: every
// company): quantity, reference quantity and value.
struct OpeningStock
{
    double quantity = 0, referQuantity = 0, sumTo = 0;
};
OpeningStock openingStock(Db& db, const QString& company, const QString& ware, const QString& store, const QString& position);

// One opening stock row as the opening-stock forms and the batch picker enter it.
struct OpeningStockRow
{
    QString company, ware, store, position;
    double quantity = 0, referQuantity = 0, price = 0, sumTo = 0;
    QString blockNumber, produceDate, overdueDate, germNumber, inspectNo, supplier;
    QString serialText; // each serial number followed by a carriage return, its memo and a carriage return
};
enum OpeningRowCode : int {
    kOpeningNegative = -3,   // a quantity below 0, or none on a batch-costed ware
    kOpeningFailed = -2,     // no such ware or store
    kOpeningSerialTaken = -52,
    kOpeningClosed = -100,   // the books are open
    kOpeningReferQty = -130, // reference quantities are not in use
    kOpeningClassWare = -200, // a class or a deleted ware
};
// Whether the books are still being opened (setting INIOVER not 1).
bool openingEditable(Db& db);
// Stores an opening stock row: a moving-average ware's row replaces its lot at the store and
// position (quantity and amount 0 remove it); a batch-costed ware's row adds a lot. The row's
// serial numbers go with the lot (none may be in opening or current stock or consigned out). The
// stock goods account's opening amount follows the lots. The new lot's IndexID (0 when removed),
// or a code above.
qint64 saveOpeningStockRow(Db& db, const OpeningStockRow& row);
// Removes the ware's opening lots in the store (at the position when not blank) with their serials;
// the stock goods account's opening amount loses their value.
void clearOpeningLots(Db& db, const QString& company, const QString& ware, const QString& store, const QString& position);

// An opening account amount as the opening accounts form enters it: `amount` becomes the
// company's opening amount of a leaf account (0 clears it), and the account's opening and current
// sums move by the change. Subjects whose opening comes from other entries (the stock, the
// partners' balances, income and expense, the goods lent, borrowed, sent out or on commission)
// are not typed: kOpeningFailed, as for an unknown or class subject. kOpeningClosed once the
// books are open.
int saveOpeningAccountAmount(Db& db, const QString& company, const QString& account, double amount);

// The paid-in capital account.
inline constexpr const char* kPaidInCapital = "0000500001";

} // namespace tarvo::engine
