#pragma once
// The rules of the query-form base that need no window: the client-side filter text, the
// unit conversion of quantity cells, the typed formatting of cells, row numbers with their
// drill-down mark, tree navigation, the list toggle, and what the toolbar's grid actions allow.
#include "MultiUnit.h"
#include <QString>
#include <QStringList>
#include <array>

// Option bits of a query form.
enum TQueryOption : int {
    qoLoadOnShow = 1,      // ShowQuery loads and fills before showing the form
    qoCloseOnFail = 2,     // ShowQuery closes the form when that first load fails
    qoReloadOnMove = 4,    // tree moves and the list toggle load again
    qoModal = 8,           // ShowQuery shows the form modally
    qoTree = 0x10,         // tree behaviour
    qoUnits = 0x20,        // unit conversion
    qoSubtree = 0x40,      // list mode keeps to the current node's subtree
};

struct TQueryFilterInput
{
    QString BaseFilter;
    int Options = qoLoadOnShow;
    bool TreeMode = true;
    QString ParentField = QStringLiteral("ParentID");
    QString NodeSumField = QStringLiteral("NodeSum");
    QString CurrentNodeID = QStringLiteral("00000");
    QString FilterField, FilterValue;
};
// The filter text the query base gives its dataset (empty: no filtering).
QString BuildQueryFilter(const TQueryFilterInput& in);

// A row's units: name and rate (rate 0 already reported as 1); the shared multi-unit texts with
// the client's quantity decimals.
using units::TRowUnit;
using units::TRowUnits;
using units::UnitTakesPart;
TRowUnit MakeRowUnit(const QString& Name, const QString& RateText);
// "1箱=12盒=144支" (unit kind 1).
QString UnitRelationText(const TRowUnits& Units, int UnitIndex);
// "12箱2支" (unit kind 2).
QString SplitUnitQuantity(double Q, const TRowUnits& Units, int UnitIndex);
// Kind 2 splits, kind 1 relates, any other kind leaves the value.
QString FormatUnitText(const QString& Value, const TRowUnits& Units, int UnitIndex, int Kind);

// The node one level up: the id loses its last five characters, never going above the root.
QString TreeUpID(const QString& CurrentNodeID, const QString& RootNodeID);

// A form opened on an explicit filter starts as a list; otherwise in tree mode.
bool StartsInTreeMode(const QString& FilterField, const QString& FilterValue);
// The list toggle's look: in tree mode it offers the list, in list mode the standard view.
struct TListButtonLook
{
    QString Caption;
    int ImageIndex = 0;
};
TListButtonLook ListButtonLook(bool TreeMode);

// The row number a grid shows; a row that can be drilled into carries " ↓".
QString RowNoText(int Row, bool DrillDown);
bool IsDrillDownRowNo(const QString& RowNo);

// A cell by its column's data type (dpInteger, dpQuantity, dpPrice, dpCurrency) or a currency
// control; false when neither applies and the cell takes the unit formatting.
bool FormatQueryCell(int DataType, int ControlType, const QString& Value, QString& Text);

// The form's key for its saved settings and help: the caption before "【".
QString CaptionKey(const QString& Title);
// "路径：\全部商品\文具类" for the names from the top node down.
QString TreePathText(const QStringList& Names);

// The right operation a grid menu item needs (6 export, 7 column set-up); 0 for none.
int GridMenuRightOperation(const QString& ItemName);
// A report whose columns come from master data ("分布") has no column set-up.
bool ColumnSetupAllowed(const QString& Title);
// The printer takes at most 50 columns.
bool PrintableColumnCount(int Columns);
// The ware ids of the grid as a quoted list for the print: 'a','b' (empty ids left out).
QString QuotedIdList(const QStringList& Ids);
