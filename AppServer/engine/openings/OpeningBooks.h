#pragma once
// The openings domain: opening the books and going back, with the opening stock, serials and
// amounts, the opening consignment, the opening off-book stock and the tool store.
//
// Opening the books: while they are not open (setting INIOVER 0) opening stock lots (AAAAAFB),
// opening serials (AAAAAEX) and opening amounts (SumTo00, Init* of the partner balances) are
// entered; opening copies them into the current figures, and posting may begin. Runs in the
// caller's transaction.
#include "TarvoDb.h"
#include <QList>
#include <QPair>
#include <QString>

namespace tarvo::engine {

// Opens the books of `company` on `date` ("YYYY-MM-DD"): 0 done; -2 already open; -10 an opening
// lot whose quantity x price is not its amount; -11 an opening lot without a store, or a customer's
// goods in for repair and no store to put them in. The partners' opening records
// (tv_partner_stock_init) become their holdings; the repair goods also repair lots of no value in
// the store of setting BillDefStockID, else the first store.
// The fiscal year's open periods become the months from the date unless they hold it (`fiscalYear`
// 0: the one set, else the date's).
int openBooks(Db& db, const QString& company, const QString& date, int fiscalYear = 0);
// Back to the opening state (no current stock, no partner holdings, no opening consignment bills):
// -3 when a bill is posted; 0 done.
int reopenOpening(Db& db);
// The same without the check, for a caller that books the posted bills again itself.
void clearCurrentStock(Db& db);

// Opening assets (and expenses, costs) against liabilities, income and equity on the leaf
// accounts of `company` (blank or "00000": the head office): 0 when they balance, -1 when not.
int checkOpeningCapital(Db& db, const QString& company);
// Books what the company's opening amounts lack to balance as paid-in capital (0000500001) of
// `company`. 0 done (also when nothing was lacking); kOpeningClosed once the books are open.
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
    kOpeningLocked = -4,     // a subject whose opening is not typed
    kOpeningSerialTaken = -52,
    kOpeningClosed = -100,   // the books are open
    kOpeningReferQty = -130, // reference quantities are not in use
    kOpeningNoPartner = -133, // a missing or deleted partner
    kOpeningClassWare = -200, // a class or a deleted ware (or a class partner)
};
// The serial numbers of an opening row's text (each number followed by a carriage return, its
// memo and a carriage return): pairs of number and memo; false when a number repeats.
bool parseOpeningSerials(const QString& text, QList<QPair<QString, QString>>* serials);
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
// company's opening amount of a leaf of the assets, liabilities or equity (0 clears it), and the
// account's opening and current sums move by the change. kOpeningFailed for an unknown subject;
// kOpeningLocked for a class, an income or expense subject, or one whose opening other entries
// make (openingAccountLocked); kOpeningClosed once the books are open.
int saveOpeningAccountAmount(Db& db, const QString& company, const QString& account, double amount);
// A partner's opening on one of the four partner subjects (receivable 0000100005, payable
// 0000200001, advance received 0000200007, advance paid 0000100011): the matching Init* of the
// client's balance row in the company, as the client record stores it; the subjects follow.
// kOpeningNoPartner a missing or deleted client, kOpeningClassWare a class, kOpeningFailed
// another subject, kOpeningClosed once the books are open.
int saveOpeningPartnerAmount(Db& db, const QString& company, const QString& client, const QString& account, double amount);

// A client's opening balances in a company (receivable, payable, advance received, advance
// paid): kept in the company's balance row as its opening twins, the current sums moved by the
// same change and the client's totals summed again over its companies. -5 when they change after
// the books were opened. `company` blank or "00000": the head office.
struct OpeningBalances
{
    double receive = 0, payable = 0, preReceive = 0, prePayable = 0;
};
int setOpeningBalances(Db& db, const QString& clientId, const QString& company, const OpeningBalances& amounts);
// An account's opening balance in the company (blank or "00000": the head office): its current sum
// moves by the same change. A subject whose opening other entries make (openingAccountLocked) is
// left to them. -2 when it changes after the books were opened.
int setOpeningAmount(Db& db, const QString& company, const QString& accountId, double amount);

// Subjects whose opening other opening entries make: the stock goods, the partner subjects and
// both advances, the goods lent, borrowed, sent out and on commission, the gain margin, and every
// income and expense subject. Nobody types them.
bool openingAccountLocked(const QString& account);
// Moves the company's opening amount of an account (and its current one, and both in the account
// tree) by `change`, to the cent.
void moveCompanyOpening(Db& db, const QString& company, const QString& account, double change);
// The same, to make the company's opening amount `amount`.
void setCompanyOpening(Db& db, const QString& company, const QString& account, double amount);
// The partner and consignment subjects of the company follow their openings: receivable, payable
// and both advances the sums of the partners' Init* amounts, the goods on commission out and in
// the cost of the opening consignment rows.
void followPartnerOpenings(Db& db, const QString& company);

inline constexpr const char* kConsignedOutAccount = "0000100008";
inline constexpr const char* kConsignedInAccount = "0000200003";

// The paid-in capital account.
inline constexpr const char* kPaidInCapital = "0000500001";

} // namespace tarvo::engine
