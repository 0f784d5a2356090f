#pragma once
// The master-data list's rules, without widgets: which table, caption, columns and toolbar items
// each kind has, what each cell shows, how many rows the grid keeps, where "going up" leads, and
// the texts of the server's answers to deletes, merges and saves. The list window and its tests
// share these.
#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace basicinfo {

// The nine kinds the list serves.
bool IsListKind(QChar Kind);
// The right module of a kind letter (0 for a letter without one).
int GetBasicKindModule(QChar Kind);
// Whether a record opened from a bill or query form is edited ('M') or only shown ('R'): edited
// outside the query-only and store run modes, with configuration item 140 on and operation 3 of
// the kind's module.
QChar EditModeWithRight(QChar RunMode, bool Item140, bool MayModify);
// The kinds of the simple master-data list (departments, areas, colours, units, branch companies …).
bool IsSimpleListKind(QChar Kind);
QString TableOfKind(QChar Kind);
// The window's caption; positions use the account set's own word for a position.
QString CaptionOfKind(QChar Kind, const QString& PosName);

// Grid columns of a kind: column 0 is the row number, then the captions below.
QStringList ColumnCaptions(QChar Kind, const QString& PosName, const QString& UsefulLifeWord);
// The status column (3) exists for every kind but account subjects.
constexpr int StatusColumn = 3;
bool HasStatusColumn(QChar Kind);

// What a cell of a kind's column shows, reading the record's fields through Field.
using TFieldReader = std::function<QVariant(const QString& FieldName)>;
QString CellText(QChar Kind, int Col, const TFieldReader& Field);
// Column 0: the row number, with " ↓" for a class.
QString RowNumberText(int Row, int NodeSum);
bool IsClassRowText(const QString& Col0);

// Rows the grid keeps after a load: at least one empty row follows the records.
int GridRowCount(int Records);

// Toolbar items a kind shows (by the item's object name), before rights.
bool KindShowsItem(QChar Kind, const QString& Item, const QString& RootID);

// The class "going up" shows, from row 1's level, id and parent; empty: stay.
QString ClassAbove(const QString& RootID, int Row1Level, const QString& Row1SelfID, const QString& Row1ParentID);
// The class a delete that emptied the list goes back to.
QString ParentClassOf(const QString& ClassID, const QString& RootID);

// The texts of the server's answers; empty when the code has none.
QString DeleteResultText(QChar Kind, int Code);
QString MergeResultText(int Code, const QString& SerialNoWord);
QString SaveResultText(int Code);

// What an editor answers for the link grid's columns of a new row: no children, its level,
// its id, its parent, not from the head office.
bool LinkRowValue(int Col, const QString& NewID, const QString& ParentID, QString& Text);

// The per-record right: the server answers 0 for refused and any other value for allowed; a
// result it left untouched (-1, as preset) means it did not decide, which is a refusal too.
bool RecordRightRefused(int Result);

// The order statement of one row.
QString OrderStatement(const QString& Table, int OrderNo, const QString& SelfID);
QString StopStatement(const QString& Table, bool Stop, const QString& SelfID);
QString HandOverStatement(const QString& OwnerID, const QString& SelfID);

// Copies of a barcode label: whole number from the answer, 1 when it is none; at most 10,000.
constexpr int MaxLabelCopies = 10000;
int LabelCopies(const QString& Answer);

} // namespace basicinfo
