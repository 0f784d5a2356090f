#pragma once
// Finding stored bills: stepping through the bills of a type, and the business journal and the
// draft list (one row per bill, with the names the lists show). Bills stored for posting (Draft 3)
// belong to the session posting them and are never listed.
#include "TarvoDb.h"
#include <QString>
#include <memory>

namespace tarvo::engine {

// FindBill: the next (direction 0) or previous (1) bill of a type from a reference id (99999999:
// from the newest), or that id itself (2). State 1 drafts, 2 posted bills; an operator filter
// other than "00000" keeps that operator's bills. 0 when there is none.
qint64 findBill(Db& db, const QString& company, int billType, int direction, qint64 reference, const QString& operatorFilter,
                int state);

struct JournalFilter
{
    QString company, department, account, startDate, endDate, client, person, store, ware;
    QString summary, explanation, memoOne, rowMemo, invoiceType, number;
    QString orderBy;          // only "BillID" (with any blanks) is honoured
    int billType = 0;         // 0: all
    int kind = 2;             // 2 posted bills and orders, 1 drafts
    QString red;              // "All", "red" (reversed bills and their copies), "nored" (neither)
    QString operatorFilter;   // "00000": every operator's bills
    QString actingOperator;   // decides CanEditDel of drafts
    int audited = -1;         // drafts only: 1 every audit level of the type marked, 0 some not; -1 either
};

// What the acting operator may see, decided on the server: without right 558 (posted bills and
// orders) or 571 (drafts) only the own bills, whatever operator filter was sent; without right
// 591 no query over every department (a list without a department condition passes false for
// `departments`). False when the query is refused.
bool applyJournalRights(Db& db, JournalFilter& f, bool departments = true);

// The journal's SELECT for a filter, with its bind values in order.
QString journalSql(const JournalFilter& f, QVariantList& binds);

// The journal rows as a data packet; *rows their count.
QByteArray queryBillJournal(Db& db, const JournalFilter& f, int* rows);
// The same rows stepped as they are fetched: a long journal shows its first rows at once.
std::unique_ptr<RowStream> streamBillJournal(Db& db, const JournalFilter& f);

} // namespace tarvo::engine
