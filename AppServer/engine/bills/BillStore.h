#pragma once
// The bills domain: the bill store (saving, opening and deleting bills as the forms send them), the
// journal and the draft list with what they do to bills, audit marks, attachments, the row dialogs'
// look-ups, the checks a bill's rows meet and the production templates.
//
// The bill store: where bills live before and beside posting. A bill's master goes to the bill
// index (AAAAABG: drafts, bills stored for posting) or to the order table (AAAAABJ: orders and
// templates); its rows to the entered-row table of its group, their serial numbers and free
// texts beside them. Bill ids come from one sequence over every master table and row ids from
// one sequence over every row table, so an id names one bill (or row) wherever it lives.
//
// A replacing save and a row deletion keep what they take away in the session's snapshot of the
// bill; deleting that bill again in the same session (the undo of a save whose rows failed)
// restores the snapshot instead of destroying the bill that was there before.
#include "BillIds.h"
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvo::engine {

// Stores a bill's master from the values of the save call (index = position - 1). Returns the
// bill id (a new one, or the replaced bill's own), or: -1 a type without a form; -104 the bill
// to replace is posted or missing.
// Whether goods were delivered against one of the order's rows: such an order is neither replaced
// nor given other rows (-104), and deleting it needs right 574.
bool orderDelivered(Db& db, qint64 orderId);
qint64 saveBillMaster(Db& db, const BillActor& who, const QVariantList& values);

// Stores one row from the values of the save call; *detailId gets its id. A row of an order this
// session is saving again, whose position 67 carries the id the row had, keeps that id. Its serial text
// (position 36, one per line) becomes serial rows of LineNumber = the row's id. Returns 0, or:
// -1 the bill is missing or posted; -132 the ware is missing or a class.
int saveBillDetail(Db& db, const BillActor& who, const QVariantList& values, qint64* detailId);

// Stores the rows of a draft the server itself made in this transaction, each from the values of
// a row save call, in one id block and one prepared statement: the columns saveBillDetail writes,
// without its per-row look-ups (the caller stored the master and read every ware from the set).
// Serial texts are not taken.
void insertOwnDraftRows(Db& db, const BillActor& who, qint64 billId, const QList<QVariantList>& rows);

// Removes the rows of a draft ("AAAAAAR") or an order ("AAAAAAX") with their serials and free
// texts, keeping them in the session's snapshot. -100 another table; -104 posted; 0 done.
int deleteBillRows(Db& db, const BillActor& who, const QString& table, qint64 billId);

// Deletes a draft or stored-for-posting bill with everything kept with it; when the session's
// snapshot holds the bill, restores it instead. A posted bill goes only as a pair with its
// reversal (either of the two named): both, with all they wrote; no snapshot is ever put back
// over a posted bill. -101 an opening consignment bill; -2 a bill has a voucher (cwFlag 1); -1
// missing, posted and not reversed, or an id of 0 or below (what a failed save returned); 0 done,
// and 0 again for the other half of a pair deleted before (a list that marked both sends both).
int deleteDraftBill(Db& db, const BillActor& who, qint64 billId);
// The same for an order, template or count bill; -104 for an order a draft takes goods from.
int deleteOrderBill(Db& db, const BillActor& who, qint64 billId);

// What a re-saved order must hold when its save is kept: every row a draft takes goods from
// (a draft row's OrderDetailID) is still a row of the order. 0, or -104 naming a row it lost.
int orderRowsStillNamed(Db& db, qint64 orderId);
// Whether the id names an order or template (AAAAABJ).
bool isOrderBill(Db& db, qint64 billId);

// The free texts of one row (ten, blank past the list's end), beside the table that holds the row
// (a posted bill's in its group's): -1 when the row is no row of that bill; 0 stored.
int saveRowMemos(Db& db, qint64 billId, qint64 detailId, const QStringList& memos);
// The colour and size of a stored row of a bill not yet posted (either may be empty): -1 when the
// row is no row of that bill or the bill is posted, -2 when a colour or size names no record.
int saveRowColorSize(Db& db, qint64 billId, qint64 detailId, const QString& colorId, const QString& sizeId);

// One bill's master as the forms load it, as a data packet; *rows 0 when there is no such bill.
// An id below 0 names an order.
QByteArray openBillMaster(Db& db, const BillActor& who, qint64 billId, int* rows);
// One bill's rows from the tables of a group tag ("<BILL_DRAFT>" …), in row-id order with the
// names the forms read. *rows -1 for an unknown tag.
QByteArray openBillDetail(Db& db, const BillActor& who, const QString& tag, qint64 billId, int* rows);
// The till's master of a retail bill (AAAAABK) with its client, handler, store and member-card
// names; no row for an id that is no retail bill.
QByteArray openRetailBillMaster(Db& db, const BillActor& who, qint64 billId, int* rows);
// The SELECTs those two run, with their binds (what a benchmark steps directly); the rows'
// SELECT is empty for an unknown tag. The rows' SELECT needs installUnitQuantityText on db.
QString billMasterSelect(Db& db, qint64 billId, QVariantList& binds);
QString billDetailSelect(Db& db, const QString& tag, qint64 billId, QVariantList& binds);

// The session's snapshots are dropped: it read again, or saved another bill. A re-saved bill
// waiting to post (Draft 3) keeps its own until it is posted or put back.
void dropSnapshots(Db& db, const QString& session);

// Bills stored for posting (Draft 3) die with their session: at its end, and when a server starts
// (instance: the running server's key, which prefixes its sessions' keys) for every one no
// session of this server stored. A draft re-saved for posting is not lost with them: its
// snapshot puts it back as the user saved it. Snapshots of sessions that are gone go too.
void endSession(Db& db, const QString& session);
void dropOrphans(Db& db, const QString& instance);

// The folder name a bill's attachments are kept under ends with "_<type>_<id>".
QString attachmentSuffix(int billType, qint64 billId);

} // namespace tarvo::engine
