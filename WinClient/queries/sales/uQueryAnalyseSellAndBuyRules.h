#pragma once
// The rules of the sales and purchase analysis window, without widgets: its 35 kinds (caption,
// family, class tree, preset, module), the 16 arguments of QuerySaleAnalysis, each kind's
// columns, the condition labels and dialog rows a kind shows, the entity lists of the
// distribution kinds, the fill of the grid from the server's rows, the masked columns and the
// write-back rules of the two condition dialogs.
#include <QChar>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace sellbuy {

enum class Family { None, Detail, Statistics, Distribution, Plan };
// What the opener's preset id fills: an id field of the window, or the base's filter field.
enum class Preset { Ware, Client, Staff, Store, Card, Self };

struct KindInfo
{
    QChar kind;                 // null for a character that is no kind
    QString title;
    Family family = Family::None;
    QChar tree;                 // the class tree's kind letter ('P', 'B', 'E', 'K'); null: none
    Preset preset = Preset::Self;
    int module = 0;             // the main menu's right module
    bool purchase = false;
};

KindInfo KindOf(QChar Kind);
// Every kind, in the order of the kinds table.
QString AllKinds();

// The column entities of a distribution kind: 'C' client (F, J), 'K' store (C, H), 'E' staff (5, 8).
QChar EntityKind(QChar Kind);
// The SQL text that lists the entities' names (for the column heads), the ids quoted as literals.
QString EntitySql(QChar Kind, const QString& OperatorID, const QString& EntityID);
// The "too many" message of a distribution kind's result 2 and of a failed distribution fill.
QString TooManyMessage(QChar Kind);
constexpr int kMaxEntities = 200;

// A column: its caption (a bar makes a two-level header) and its value kind.
enum class Value { Text, Quantity, Price, Discount, Money };
struct Column
{
    QString caption;
    Value value = Value::Text;
};
// The kind's columns, column 0 "行号" included; the distribution kinds with the names of their
// entities (none: the nine fixed columns).
QList<Column> Columns(QChar Kind, const QStringList& EntityNames = {});
// Whether the kind's grid shows its totals line.
bool FooterOn(QChar Kind);

// The condition label pairs a kind shows, in the order client, staff, store, ware.
struct Labels
{
    bool client = false, staff = false, store = false, ware = false;
    QString wareCaption = QStringLiteral("商品：");
};
Labels ConditionLabels(QChar Kind);
// The condition dialog's rows a kind shows: ware, client, staff, store, card number.
struct DialogRows
{
    bool ware = true, client = true, staff = true, store = true, card = false;
};
DialogRows ConditionRows(QChar Kind);

// ---- the write-back rules
// An id and its name as the condition dialog hands them back: kept when the name is not the
// row's all-text, the id is not empty, the name is not empty and the id is not "00000";
// otherwise both cleared.
void WriteBackCondition(const QString& AllText, const QString& DialogID, const QString& DialogName, QString& ID, QString& Name);
// The settings dialog's number edits: digits only, at most nine of them (pasted text included).
bool IsPlanNumber(const QString& Text);
// A number edit's value: the trimmed text read as a whole number, `Empty` when blank.
int PlanNumber(const QString& Text, int Empty);

// ---- the fill
// The rows as the server sent them: field names in order and one value list per row.
struct Rows
{
    QStringList fields;
    QList<QVariantList> rows;
    int index(const QString& Field) const;
    QVariant value(int Row, const QString& Field) const;
    mutable QHash<QString, int> indexOf;   // lower-case field name -> position, built on first use
};
// The grid as the fill writes it: cells[r][c] and link[r][c] for grid rows r from 1 (row 0, the
// header, stays empty); the row count the grid gets.
struct Filled
{
    QList<QStringList> cells;
    QList<QStringList> link;
    int rowCount = 28;
};
// Fills the kind's grid from the rows: row numbers (" ↓" on class rows with children), the
// groups with their 小计 and 总计 rows, signs, 零售, the entity triples with 合计, the plan rows.
// Class rows (NodeSum above 0) only when ShowClassRows. Throws std::runtime_error for rows that
// lack a field the layout reads.
Filled Fill(QChar Kind, const Rows& Rows, bool ShowClassRows, int ColumnCount);
// The same fill handed to `Sink` a grid row at a time, in order from row 1, each row's cells and
// link texts once final (the sink may take them); answers the row count the grid gets. A long
// listing then never holds all its rows twice.
using RowSink = std::function<void(int Row, QStringList& Cells, QStringList& Link)>;
int Fill(QChar Kind, const Rows& Rows, bool ShowClassRows, int ColumnCount, const RowSink& Sink);
constexpr int kLinkColumns = 4;

// The columns that a user without (529, 1) sees as "...".
QList<int> MaskedColumns(QChar Kind, int ColumnCount);
// The number columns that show a value of 0 as "0" rather than blank: the overstock kind's stock,
// reference stock and base quantity.
QList<int> ZeroShownColumns(QChar Kind);

// ---- the walk through a kind's classes
// The dimension whose class tree a kind walks: its class filter moves with the tree.
enum class TreeGroup { None, Ware, Staff, Partner, Store };
TreeGroup TreeGroupOf(QChar Kind);
// One level up from a class node: its last five characters dropped, the root below a top class.
QString ParentNodeID(const QString& NodeID);
constexpr auto kRootNode = "00000";
constexpr auto kListNode = "ALL_LIST";

// The account book of a row: its book kind and the ids it opens with (the ones not named empty).
struct AccountBook
{
    QChar book;     // null: the kind opens no book
    QString ware, client, staff, store;
};
// The row's id and the store filter of the window ("00000" stands in for all stores where the
// book needs a store).
AccountBook AccountBookOf(QChar Kind, const QString& RowID, const QString& StockFilter);
// The further analysis a row opens instead of a book: '9' for the staff of 'P', '4' for the
// partner of 'Q'; null for none.
QChar FurtherAnalysisOf(QChar Kind);

} // namespace sellbuy
