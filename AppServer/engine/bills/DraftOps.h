#pragma once
// What the journal and the draft list do to stored and posted bills besides reversing them:
// posted bills copied back into drafts, drafts handed to another operator, a posted bill's header
// corrected, orders finished by hand, and the drafts listed by their audit state.
#include "BillJournal.h"
#include "BillStore.h"
#include "TarvoDb.h"
#include <QString>

namespace tarvo::engine {

// A posted bill as a new draft (Draft 1) of its type: positive quantities and amounts, the entered
// money rows, the serials, no number; the maker is who. The new id; -1 when the bill is missing,
// no posted bill, a reversal copy or an order.
qint64 copyBillToDraft(Db& db, const BillActor& who, qint64 billId);

// Hands a draft to the operator `target`: with `move` the draft itself gets the new maker and its
// marks of levels 2-5 are cleared; without, the target gets a copy (the same, under a new id).
// 0 done; -1 no draft, an unknown operator, or a caller who is not the draft's maker.
int submitDraftBill(Db& db, const BillActor& who, qint64 billId, const QString& target, bool move);

struct BillHeader
{
    QString person, branch, number, summary, invoiceType, invoiceNo, invoiceDate;
    double invoiceAmount = 0;
};

// Corrects the header of a posted bill: handler, department, number, summary and invoice fields;
// the handler and department go into the bill's rows and lines too. 0 stored; -1 no posted bill,
// an unknown handler or department, or an invoice date that is no date; -102 a changed number
// without the operator's right 552 (nothing stored).
int updateBillHeader(Db& db, const BillActor& who, qint64 billId, const BillHeader& h);

// SetBillOverState: (-1, 1) an order finished by hand (UserOver 1), (-1, 0) open again;
// (0, -1) a stock count back to state 0 with its tags cleared. 0 done; -1 no such order.
int setBillOverState(Db& db, qint64 billId, int a, int b);

// The drafts whose audit is complete (audited 1) or not (0), with the journal's draft fields.
QByteArray queryDraftAuditBills(Db& db, const JournalFilter& base, int audited, int* rows);

} // namespace tarvo::engine
