#pragma once
// The members domain: member cards (checks, stored value, points, free uses, member prices), their
// read-only figures and the promotions.
//
// Member cards: the card check of a bill, cards and their types, passwords, stored value, points,
// free uses, member prices and promotions. Every change of a balance or of points writes its log
// row in the same transaction (the caller's). Bad ids, types or amounts answer a code and change
// nothing.
#include "TarvoDb.h"
#include <QDateTime>
#include <QString>

namespace tarvo::engine {

// The card check of a bill (GetMemberCard).
namespace cardcheck {
inline constexpr int kNoCard = -1;
inline constexpr int kLost = -2;        // lost or stopped
inline constexpr int kExpired = -3;     // before its begin or after its end date
inline constexpr int kOverLimit = -4;   // over the type's spending limit of the day
inline constexpr int kNoUses = -5;      // no uses left
inline constexpr int kOutsideHours = -6;
} // namespace cardcheck

// Stored-value kinds (AAAAACR.Kind).
namespace valuekind {
inline constexpr int kTopUp = 1, kWithdraw = 2, kSpend = 3, kRefund = 4, kCorrection = 5, kReversal = 6,
                        kReversalUndo = 7, // a reversal undone: the bill takes its value again
                        kReturnCredit = 8; // a return bill paid back onto the card (no cash receipt)
} // namespace valuekind

struct CardCheck
{
    int code = 0;
    int discount = 0;   // the card's discount in percent (0: none)
    double limit = 0;   // for kOverLimit: the limit
};
CardCheck checkMemberCard(Db& db, qint64 cardId, double amount, const QDateTime& now);

// The card's row with its type's fields (never the password); *rows 1, or 0 when there is none.
QByteArray memberCardRow(Db& db, const QString& key, bool byId, int* rows);

// 0 when the password is the card's (a card without a password takes the empty one), else -1.
int verifyCardPassword(Db& db, qint64 cardId, const QString& password);
// -1 unknown card or wrong old password.
int changeCardPassword(Db& db, qint64 cardId, const QString& oldPassword, const QString& newPassword);
// State 0 in use, 1 lost, 2 stopped; -1 unknown card or state.
int setCardState(Db& db, qint64 cardId, int state);
// The salted hash stored for a password (empty for an empty password).
QString cardPasswordHash(const QString& password);

struct MemberCardData
{
    QString mode; // A, M, F
    qint64 cardId = 0;
    QString cardNo, clientId, holderName, holderTel, holderBirth, holderAdd, beginDate, endDate, password, memo;
    qint64 typeId = 0, carId = 0;
    int discount = 0, state = 0;
    double overdraft = 0;
};
namespace cardsave {
inline constexpr int kBad = -1;        // bad mode, id, type, discount or overdraft
inline constexpr int kMissing = -2;    // no such card (M, F); F: not a lost stored-value card
inline constexpr int kNumberTaken = -4;
} // namespace cardsave
// The card's id, or a code.
qint64 saveMemberCard(Db& db, const MemberCardData& d);

struct MemberTypeData
{
    QString mode; // A, M, D
    qint64 typeId = 0;
    QString name, hourBegin, hourEnd, priceField, bands, freeWares;
    int discount = 0, limitCount = 0;
    bool autoDiscount = false, isSaveCard = false, keepBillPrice = false;
    double limitSumTo = 0, setPerMoney = 0, setIntegral = 0, setBaseMoney = 0;
};
// The type's id; -1 bad input (a free ware unknown, a class, twice or with a count below 1), -2
// unknown or (D) used by a card, -3 overlapping bands.
qint64 saveMemberType(Db& db, const MemberTypeData& d);

struct ValueChange
{
    int code = 0;
    double balance = 0;
    qint64 logId = 0;
};
// Adds the signed amount to the card's balance and logs it. Spending (-) beyond balance +
// overdraft answers -3; -1 an unknown card, a bad kind or amount, -2 a card not in use or not a
// stored-value card. A refund (bill id) gives back at most what that bill took; a correction
// undoes one entry (its log id in place of the bill id) exactly and once. A spending counts a use. A top-up (+) or a withdrawal (-) also posts
// a receipt 171 for the card (VipCardID), cash against the holder's advance receipts. A till's
// spending or return credit carries its sale's key: the same change for the same bill and key
// again answers the first entry (its balance and log id) and changes nothing.
ValueChange changeStoredValue(Db& db, const QString& operatorId, const QString& company, qint64 cardId, double amount,
                              int kind, qint64 billId, const QDateTime& now, const QString& saleKey = QString());

// Adds signed points; -3 below zero, -1 unknown card or bad kind. The new total in *total.
int changePoints(Db& db, const QString& operatorId, qint64 cardId, double points, int kind, const QString& memo,
                 double* total, const QDateTime& now);

// The free uses of a ware left on the card after adding delta; -1 unknown card or ware, -3 below 0.
int changeFreeUses(Db& db, qint64 cardId, const QString& ware, int delta, int* count);

// The type's spending limit of a day and what the card spent today: 0, -1 over it, -2 no such card.
int cardSpendLimit(Db& db, qint64 cardId, const QDateTime& now, double* limit, double* spent);

// The member price (mode 0) or discount in percent (mode 1) of a ware for the card.
double memberWarePrice(Db& db, qint64 cardId, const QString& ware, const QString& unit, double def, int mode);

// What posting a bill books on its card (master VipCardID): points by the type's rule, the
// accumulated sum, and the free uses of its free-ware rows. Nothing without a card.
int bookCardOnPost(Db& db, const QString& operatorId, qint64 billId, const QDateTime& now);
// The same for a till's record (AAAAABK with its rows) when it is sealed.
int bookCardOnTillRecord(Db& db, const QString& operatorId, qint64 billId, const QDateTime& now);
// What reversing it gives back: the net of the bill's stored value, points, sum and free uses, so
// a bill is credited once however often it is reversed. The stored-value entry is marked as owed
// to the chip until a till has written it.
int creditCardOnReversal(Db& db, qint64 originalId, qint64 copyId);
// A till's bill that dies after a card paid for it (an open record dropped, a retail draft
// deleted) gives back what it took net and takes back what it credited; each entry is marked as
// owed to the chip. Runs before the bill's rows go.
void giveBackBillCardValue(Db& db, qint64 billId);
// The chip of the card now has the entry (0), or the entry is no owed entry of that card (-1).
int markCardChipWritten(Db& db, qint64 cardId, qint64 logId);
// Undoing that reversal takes back exactly what it gave (stored value, points, sum, free uses),
// its entry owed to the chip as the reversal's is; -3 when the card no longer holds the stored
// value (balance + overdraft) to take.
int retakeCardOnReversalUndo(Db& db, qint64 originalId, qint64 copyId);

// The points a bill amount earns under a type's rule, with the remainder carried.
double pointsFor(double amount, double carried, double perMoney, double points, double baseMoney, double* remainder);

} // namespace tarvo::engine
