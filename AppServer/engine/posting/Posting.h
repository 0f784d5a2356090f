#pragma once
// The posting domain: posting a stored bill (goods, money, production and exchange, stock change,
// on-site service) and its red reversal, in the caller's transaction.
//
// Posting a stored bill: the checks, the stock movements with their cost, the posted rows, the
// ledger lines and every balance they change, in the caller's transaction. The first refusal
// returns its code; the caller rolls the transaction back, so a refused post changes nothing.
//
// Signs: posted goods rows carry the stock sign (+ in, - out) on quantities and amounts. A ledger
// line's SumTo is signed by the account's nature (+ = increase); with dir +1 on the debit roots
// (00001 assets, 00004 expenses, 00006 cost) and -1 on the others, each bill's lines give
// sum(dir x SumTo) = 0. Entered money rows (1010 paid or received, 1011 discount) are booked by
// their effect: + when goods leave (money comes in), - when goods come in.
#include "BillIds.h"
#include "LedgerBalances.h"
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvo::engine {

// The codes of a refused post.
namespace postcode {
inline constexpr int kShort = -1;          // stock would go below zero (Out1 ware, Out4 store)
inline constexpr int kZeroQuantity = -3;   // a goods row of quantity 0 (Out1 ware)
inline constexpr int kNoCost = -5;         // the stock has no cost and the row none (Out1 ware)
inline constexpr int kBooksClosed = -11;   // the books are not opened yet
inline constexpr int kBeforeStart = -12;   // the date is before the open period
inline constexpr int kOutsideYear = -13;   // the date lies in no period of the fiscal year
inline constexpr int kSerialMissing = -51; // a serial leaving is not in that store (Out1, Out2 serial)
inline constexpr int kSerialInStock = -52; // a serial coming in is in stock already
inline constexpr int kSerialCount = -53;   // a strict-serial row's serial count is not its quantity
inline constexpr int kZeroCostOut = -54;   // a confirmed zero cost, but ZeroCostOut is 0
inline constexpr int kNeverReceived = -55; // a sale return of a ware never received
inline constexpr int kOverOrder = -58;     // rows would deliver more than their order row holds (Out1 ware)
inline constexpr int kSettlementOver = -59; // a money bill's stored settlement exceeds what is open, or the bill
inline constexpr int kPosted = -104;       // posted already, or no such bill
inline constexpr int kReferQuantity = -130; // a reference quantity on a ware not at moving average
inline constexpr int kBadWare = -132;      // a ware missing or a class (Out1)
inline constexpr int kBadClient = -133;    // the client missing (Out2)
inline constexpr int kBadStaff = -134;     // the staff member missing
inline constexpr int kBadStore = -135;     // a store missing (Out4)
inline constexpr int kBadDepartment = -136; // the department missing
inline constexpr int kNotPostable = -199;  // a bill type this server does not post
} // namespace postcode

struct PostOutcome
{
    int code = 0;
    QString out1, out2, out3, out4; // ware; client or serial; account; store
};

// Posts the bill `billId` (Draft 3 or 1) as who: its rows move to the posted group under their
// ids, its serials and free texts along; Draft becomes 2. flag590 = 1 writes the purchase price
// back to the ware on purchase-in types. bookCard false leaves the member card alone (a bill
// posted again by the recalculation earned its points the first time).
PostOutcome postBill(Db& db, const BillActor& who, qint64 billId, int flag590, bool bookCard = true);

// A record a bill may name: present, not deleted, and a leaf (a class holds records, it is none).
bool isLiveLeaf(Db& db, const QString& table, const QString& id);
// The ware of a goods row: false when it is missing, deleted or a class; else its costing mode
// and whether its serials are strict.
bool goodsWare(Db& db, const QString& ware, int* costingMode, bool* strictSerial);

// For the crash tests: the process dies here, as a kill -9 would leave it (TARVO_FAULT=<point>).
void faultPoint(const char* point);

// Whether the engine posts bills of the type (the money types post through postMoneyBill).
bool isPostableType(int billType);

// The checks every post starts with: the books opened (-11), the date in the open period (-12)
// and in the fiscal year (-13); 0 when they pass.
int checkBooksAndDate(Db& db, const QString& date);
// The header's handler (-134) and department (-136), each when named; 0 when they pass.
int checkStaffAndDepartment(Db& db, const QString& person, const QString& branch);
// A goods bill's entered money rows (1010 paid or received, 1011 discount) become its ledger lines
// under their own ids, on the side billtypes::EntrySide gives the type, on cash (1010) or the
// discount account (1011) when a row names none, each with the header's client unless it names
// one. Returns their amounts in row order: what each settles of the partner's balance. The caller
// books the partner's side and moves the balances.
struct EnteredMoneyBill
{
    qint64 id = 0;
    int billType = 0;
    QString date, client, person, branch, company;
};
QList<double> bookEnteredMoney(Db& db, const EnteredMoneyBill& b);
// The last steps of every post: a number under BillNumberNewBill, the row texts to the posted
// group's memo table, the draft rows, serials, pending mark and snapshots gone.
void closePostedBill(Db& db, qint64 billId, int billType, const QString& date, const QString& number);

} // namespace tarvo::engine
