#pragma once
// Changes of tree-shaped master data: saving a record (add or change), classifying, deleting,
// moving and merging, with the checks each one makes. One registry says which columns of the
// account set hold the ids of each kind; moving and merging rewrite exactly those.
#include "TarvoDb.h"
#include <QChar>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace tarvo::engine {

// Result codes shared by the changes.
enum MasterDataCode : int {
    kMdOk = 0,
    kMdFailed = -1,        // bad input, no such record, nothing written
    kMdStillUsed = -2,     // stock, balances or draft rows (delete: kind-specific)
    kMdNoParent = -3,      // add: the parent does not exist; delete: a system record
    kMdDuplicate = -4,     // add or change: a live record has the same code; delete: a class
    kMdBarcode = -5,       // duplicate barcode; delete: posted; accounts: a system account; merge: same serial
    kMdPostedRows = -8,    // the leaf to become a class has posted rows
    kMdNoRight = -10,      // the operator lacks the right module's operation
};

// Where the ids of a kind are held outside its own table: every table with one of these columns.
QStringList idColumnsOf(QChar kind);
// Every (table, column) of the account set holding ids of the kind, found from the registry.
QList<QPair<QString, QString>> idColumnsInUse(Db& db, QChar kind);

// How a record is used elsewhere.
struct RecordUse
{
    bool posted = false;   // posted bill rows or bills
    bool drafts = false;   // draft rows or draft bills
    bool stock = false;    // stock, balances or amounts held
    bool other = false;    // any other reference (orders, settings, other records)
};
RecordUse recordUse(Db& db, QChar kind, const QString& id);

// A save: the values of the record's own columns (columns its table lacks are ignored).
using ColumnValues = QList<QPair<QString, QVariant>>;
// mode 0 adds under `ref` (a parent id), mode 1 changes the record `ref`. Returns a code;
// `id` receives the saved record's id.
int saveRecord(Db& db, QChar kind, int mode, const QString& ref, const ColumnValues& values, QString* id);

// A CRM client's off-account receivable and payable, fixed once the account set is opened: -5
// when they differ from the stored ones (from zero for a new record, id empty), else 0.
int crmAmountsMayChange(Db& db, const QString& id, double receive, double payable);

// May the record become a class (its first child is saved later)? 0, -1 (level 5, no such
// record), -8 (it is used).
int classifyCheck(Db& db, QChar kind, const QString& id);
// Deletes a leaf record (marks it deleted). 0 or the negative codes of the list.
int deleteRecord(Db& db, QChar kind, const QString& id);
// Moves a leaf record under another class: it takes the next free id there and every column
// holding its id is rewritten. 0 (or 0 when it is there already), -1 bad/not found, -4 a class,
// -6 a head-office record, -9 the target lies at the lowest level or is the record itself,
// -2/-8 the target is a leaf that cannot become a class.
int moveRecord(Db& db, QChar kind, const QString& id, const QString& targetClass);
// Merges a leaf record into another of the same kind: every reference goes to the target, stock
// lots and balances join, the source disappears. 0, -9, -8, -7, -5 (wares), -4 (units one ware
// carries both), -2 (a company with partner balances), -1.
int mergeRecord(Db& db, QChar kind, const QString& source, const QString& target);

} // namespace tarvo::engine
