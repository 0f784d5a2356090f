#pragma once
// Red reversal of a posted bill: a copy under a new id (Abolish 'T', RedOfBillID the original,
// the original's date) whose goods rows and ledger lines are the original's negated, whose stock
// movements replay the original's backwards at their own lots and values, and whose serials go
// back where they came from; the original is marked reversed (OldAbolish 'T', RedBillID the copy).
// Reversing a copy undoes it: its effects are booked back against the original, the copy goes,
// and the original stands unreversed again. Runs in the caller's transaction; a refusal returns
// its code and the caller rolls back.
#include "BillIds.h"
#include "TarvoDb.h"
#include <QString>
#include <functional>

namespace tarvo::engine {

namespace redcode {
inline constexpr int kMissing = -1;          // no such posted bill (or not a number)
inline constexpr int kShort = -1;            // a lot lacks the goods to take back (Out1 the ware's name)
inline constexpr int kPeriodClosed = -14;    // the bill's date lies in a closed period
inline constexpr int kSerialMissing = -51;   // a serial to take back is not in that store (Out1)
inline constexpr int kSerialInStock = -52;   // a serial to put back is in stock already (Out1)
inline constexpr int kNotReversible = -101;  // orders, off-book and tool bills, retail, car repair, settled, card-made, drafts
inline constexpr int kWareGone = -110;       // a ware of the bill is deleted or became a class (Out1)
inline constexpr int kReversed = -116;       // reversed already
} // namespace redcode

struct ReverseOutcome
{
    int code = 0;
    qint64 copyId = 0; // the reversal copy; undoing a copy: the original
    QString out1;      // the ware's name for -1, -51, -52, -110; for -101 the number of the money bill that settled it
};

// Reverses the bill (or undoes the reversal copy) `billId` as who.
ReverseOutcome redReverseBill(Db& db, const BillActor& who, qint64 billId);

// Books the reversal copy `copyId` again from its original as posted now: the copy's goods rows
// take the original's costs negated, and its stock movements, serials and ledger lines are the
// original's backwards, exactly as reversing it did. For the recalculation, which has posted the
// original again and dropped what the copy had booked; the copy's own movements and lines must
// be gone. The copy's master and rows otherwise stay as they are.
ReverseOutcome replayReversal(Db& db, qint64 copyId);

// What a reversed member-card bill gives back on the card (points, stored value, free uses).
// Called once per reversal, inside its transaction, with the original and the copy; a negative
// answer refuses the reversal with that code. Unset (no member cards in this server): nothing.
using CardReversal = std::function<int(Db&, qint64 originalId, qint64 copyId)>;
void setCardReversal(CardReversal hook);
// Its mirror when a reversal is undone (the original and the copy, before the copy goes): the
// card takes again what the reversal gave back. A negative answer refuses the undo.
void setCardReversalUndo(CardReversal hook);

// Whether a posted bill is one of the opening consignment bills that opening the books makes (one
// per partner and kind, 151 and 155): it is neither reversed nor deleted.
bool isOpeningConsignBill(Db& db, qint64 billId);

} // namespace tarvo::engine
