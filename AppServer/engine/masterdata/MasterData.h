#pragma once
// The master-data domain: the tree-shaped records (accounts, partners, staff, stores, wares …),
// their ids, lists and searches, their changes (save, classify, delete, move, merge), shelf cells,
// ware prices and the multi-unit text.
//
#include "OperatorRights.h"
// Rules of the tree-shaped master data (accounts, partners, staff, carriers, stores, memos,
// positions, wares): which table and right module a kind has, record ids along the tree, the
// rows a list or a search shows, class paths, and the checks and changes of classify, delete,
// move and merge. Works on a Db with plain values.
#include "TarvoDb.h"
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvo::engine {

// The kinds of the master-data editors: the list's A B C E F K M O P and the simple lists'
// 1 2 3 4 D G L R S T U Z.
bool isListKind(QChar kind);
// The table of such a kind; empty for any other letter.
QString listTableOf(QChar kind);
// The right module guarding writes of a record of the kind. Accounts: the module of the account
// list the record belongs to (bank 310, expense 311, other income 312, fixed assets 313, all 309).
int writeModuleOf(QChar kind, const QString& id = QString());
// Accounts: any of the account lists' modules will do for the record's own list or the full one.
bool mayWriteRecord(Db& db, const QString& operatorId, QChar kind, const QString& id, int operation);

// A well-formed record id: 5 to 25 characters, a multiple of five, letters and digits only.
bool isRecordId(const QString& id);
// The parent of an id: the id without its last five characters; "00000" for a top-level id.
QString parentIdOf(const QString& id);
// The next free id under a class (the class's id plus five digits), empty when the class is full.
QString nextChildId(Db& db, const QString& table, const QString& parent);

// A piece of SQL with its bound values.
struct SqlText
{
    QString text;
    QVariantList binds;
};

// An operator's record rights on a table (AAAAAAM): a record with a row of his is held to its
// flags, a record without one is unrestricted; the administrator is never restricted.
enum class RecordRight { Query, Add, Modify, Delete, Data };
// " AND … NOT IN (…)" hiding the records of `alias` whose row refuses viewing them; empty for
// the administrator or nobody.
SqlText recordQuerySql(const QString& operatorId, const QString& table, const QString& alias);
// The one filter of record rights over rows that name a record (a lot's store, a ware, a bill's
// partner or staff): " AND … NOT IN (…)" hiding the rows whose `column` names a record the
// operator may not see; empty for the administrator or nobody. A store is hidden by a row of his on
// it or on a class above it that refuses viewing it or its stock (CanQuery or CanData 0); a record
// of another table by a row on it that refuses viewing it. recordVisible answers the same for one
// record, so a query over a class keeps exactly the records that asking for each would show.
SqlText hiddenRecordsSql(const QString& operatorId, const QString& table, const QString& column);
bool recordVisible(Db& db, const QString& operatorId, const QString& table, const QString& id);
// Whether the operator's row for record `id` (the class to add under, for Add) allows the right.
bool recordAllows(Db& db, const QString& operatorId, const QString& table, const QString& id, RecordRight right);

// The rows a list shows for a class (empty or "%": the records of every class), as the list's columns
// read them. `restrictTo`: the operator whose record restrictions apply (empty: none).
// `viewer`: the operator reading (memos: another's private memos stay hidden).
SqlText basicTableRows(Db& db, QChar kind, const QString& classId, const QString& restrictTo, const QString& viewer);
// The rows matching the eight search texts (any field, code, full name, barcode, specification,
// model, supplier id, memo); blank texts put no condition, nor do the ware's own fields (barcode,
// specification, model, supplier) for another kind.
SqlText searchBasicRows(Db& db, QChar kind, const QStringList& texts, const QString& restrictTo, const QString& viewer);
// The ids of the same rows alone (SelfID), in no order: what a list narrowed to the matches
// reads, without the rows' looked-up names or their sort.
SqlText searchBasicIds(Db& db, QChar kind, const QStringList& texts, const QString& restrictTo, const QString& viewer);
// One record's full row.
SqlText basicRecordRow(Db& db, QChar kind, const QString& id, const QString& viewer);
// The names of the classes above a record joined by "\" (beginning with the root's "\");
// false when the record does not exist.
bool classPathOf(Db& db, QChar kind, const QString& id, QString* path);

} // namespace tarvo::engine
