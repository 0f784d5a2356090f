#pragma once
// The rules of the bill statistics list, without widgets: each bill type's caption, layout,
// group word and verb, its columns from 8 on, the amounts it clears without the cost right, its
// zero-quantity filters, the filter dialog it opens, its drill-down and the derived cells.
#include <QList>
#include <QString>

namespace billstat {

enum class Layout { WithTax, Retail, Plain, Adjustment, TwoSided, Orders };
enum class Value { Text, Quantity, Price, Amount };

struct Column
{
    QString caption;      // "upper|lower"
    QString field;
    Value value = Value::Text;
    bool refer = false;   // hidden unless reference quantities are on (item 24)
    int unitKind = 0;     // 2: the quantity spelled out in the ware's units
};

struct KindInfo
{
    int kind = 0;
    QString caption;      // after "单据统计表-"
    Layout layout = Layout::WithTax;
    QString group, verb;  // X and V
    bool known = false;   // listed; an unknown type gets the plain 15 columns
};

// The type's description. AssemblyName and PosName are the configurable words for the assembly
// bill and the storage positions.
KindInfo KindOf(int Kind, const QString& AssemblyName = QStringLiteral("生产组装单"), const QString& PosName = QStringLiteral("货位"));
// Columns 8 on of the type (column 0 is the number, 1 to 7 the ware's).
QList<Column> Columns(int Kind);
// The grid columns (counted from 0) blanked without the cost right.
QList<int> ClearedColumns(int Kind);
// The zero-quantity filter of the box's item (1 "数量为0", 2 "数量不为0"); empty for 0.
QString ZeroFilter(int Kind, int Item);
// The filter dialog: the client picker letter and the mode (1 general, 2 stores, 3 without a
// store, 4 positions).
struct Dialog
{
    char client = 'B';
    int mode = 1;
};
Dialog DialogOf(int Kind);
// Whether the type opens the account book, and its book letter.
bool HasDrillDown(int Kind);
char BookKind(int Kind);
// Whether the receiving side's store label is shown.
bool ShowsReceivingStore(int Kind);
// The rights module of the menus that open the type.
int ModuleOf(int Kind);

// The derived cell of a row: layout IV column 13 = 12 - 11; the tax-inclusive unit price of the
// purchase and sale types = total with tax / quantity, the total itself at quantity 0. Empty when
// the type derives nothing. Texts are the grid's cells as filled.
int DerivedColumn(int Kind);
QString DerivedCell(int Kind, const QString& Quantity, const QString& Before, const QString& After, const QString& TaxTotal);

} // namespace billstat
