#pragma once
// The retail domain: the till's store (open, sealed, hung-up records) and the retail closing that
// turns sealed records into sale bills.
//
// The till's store: a retail record (AAAAABK with its rows in AAAAAAZ) and a till's draft sale
// bill are written call by call, so until the till says it sent everything they are open: their
// Draft is 1000 + the code they will have (a copy's -100 gives 900), a tv_pending row binds them
// to the connection that writes them, and no reader sees them. The seal checks the row count and
// the amounts against what the till sent and only then gives the bill its code; a connection that
// ends, or a server that stops, before the seal takes its open bills with it. A hung-up bill that
// a till recalls is held by that till's connection (a tv_pending row too) until the seal of the
// bill that replaces it deletes it, or the connection ends and lets it go.
#include "BillIds.h"
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>
#include <QVariantList>

namespace tarvo::engine {

namespace retail {
inline constexpr int kRecordCode = -100;  // master position 3 of a retail record
inline constexpr int kOpen = 1000;        // Draft of an open bill: kOpen + the code it will have
// Seal results.
inline constexpr int kSealedBefore = 1;
inline constexpr int kNotOpen = -1;
inline constexpr int kMismatch = -2;
inline constexpr int kNotHeld = -3;
} // namespace retail

// Whether a save's values store a retail record (position 3 is the retail code).
bool isRetailRecordSave(const QVariantList& values);
// Stores the master of a retail record, open and bound to the session: its id, or -1 for a bill
// type other than a retail sale or return, or a state other than stored (3), hung up (4) or the
// copy of a posted sale (-100).
qint64 saveRetailMaster(Db& db, const BillActor& who, const QVariantList& values);
// Whether bill id names an open retail record or open till draft, and whether this session
// writes it.
bool isOpenBill(Db& db, qint64 billId);
bool isOpenHere(Db& db, const BillActor& who, qint64 billId);
// Binds a bill just stored to the session, open.
void bindOpen(Db& db, const BillActor& who, qint64 billId);
// One row of an open retail record (as saveBillDetail): 0 and *detailId, or -1 when the record is
// not open on this connection, -132 for a ware that is missing or a class.
int saveRetailRow(Db& db, const BillActor& who, const QVariantList& values, qint64* detailId);

// What a seal or a post kept for a sale: the bill and its number.
struct KeptSale
{
    qint64 billId = 0;
    QString number;
};
// The bill a sale key already keeps: a retail record (inRecords) or a bill of the index (a sale
// posted at once, a sale kept as a draft); none when the key is empty or unknown.
KeptSale keptSale(Db& db, const QString& saleKey, bool inRecords);
// FindRetailSale: what a sale key keeps for the operator: the retail record (its Draft: 3 stored,
// 4 hung up, -100 the copy of a posted sale) and the bill of the index (2 posted, 1 a draft).
struct FoundSale
{
    qint64 recordId = 0, billId = 0;
    int recordDraft = 0, billDraft = 0;
};
FoundSale findRetailSale(Db& db, const BillActor& who, const QString& saleKey);
// Binds the key to a bill of the index that has just been kept for it.
void keepSaleKey(Db& db, const QString& saleKey, qint64 billId);

// SealRetailBill: closes the open bill this connection wrote when it holds RowCount rows whose
// amounts (row position 22) add up to AmountSum; the hung-up bill TakenID (0: none) goes with it,
// and a copy of a posted sale is linked from that sale (BackBillID). The sale's key (empty: none)
// is kept with the bill; when it already keeps another bill, that bill is the answer and the open
// bill of this call goes. 0 sealed; 1 sealed before (*kept the bill); -1 no such open bill of
// this connection; -2 the rows differ (the bill is dropped); -3 TakenID is not held by this
// connection.
int sealRetailBill(Db& db, const BillActor& who, qint64 billId, int rowCount, double amountSum, qint64 takenId,
                   const QString& saleKey = QString(), KeptSale* kept = nullptr);
// TakeHungUpBill: holds the operator's hung-up bill for this connection and the sale of SaleKey;
// 0, or -1 when it is gone or held by another connection for another sale (one held for the same
// sale moves to this connection).
int takeHungUpBill(Db& db, const BillActor& who, qint64 billId, const QString& saleKey = QString());
// DeleteRetailBill: this connection's open record, or the operator's hung-up bill not held by
// another connection, with its rows, serials and texts; 0, or -1 (a sealed record among them).
int deleteRetailBill(Db& db, const BillActor& who, qint64 billId);
// RetailAfterPost: the card of this connection's open stored record (a sale or return kept as a
// record) is booked at its seal, once: points, accumulated sum, free uses. 0, or -1 for any other
// bill or a bill type that is not the record's.
int retailAfterPost(Db& db, const BillActor& who, int billType, qint64 billId);
// Whether bill id is the sale bill a till's pass on this connection stored to post at once (its
// Draft 3, still bound to the session): the seal of its retail copy follows the post.
bool isTillSaleHere(Db& db, const BillActor& who, qint64 billId);
// PrepareRetailPost: 0 when the bill is the one this connection is storing (open, or its sale
// bill waiting to post) and has a goods row; else -1.
int prepareRetailPost(Db& db, const BillActor& who, qint64 billId);
// QueryRetailBillList: draftCode 4 the operator's hung-up bills not held by another connection;
// 0 the company's sealed records (stored, merged, copies) of the handlers matching the filter.
QByteArray queryRetailBillList(Db& db, const BillActor& who, const QString& handlerFilter, int draftCode, int billType,
                               const QString& dateFrom, const QString& dateTo, int* rows);

// The open bills of the tv_pending rows chosen by where (a connection that ended, a server that
// stopped) go, with their rows; hung-up bills they held stay, let go.
void dropOpenBills(Db& db, const QString& where, const QVariantList& binds);
// Whether any open bill is bound by a pending row that where chooses (a cheap test first).
bool anyOpenBills(Db& db, const QString& where, const QVariantList& binds);

} // namespace tarvo::engine
