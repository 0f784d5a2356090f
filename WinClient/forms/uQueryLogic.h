#pragma once
// The rules of the query-form base that need no window: the client-side filter text, the
// unit conversion of quantity cells and tree navigation ids.
#include <QString>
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

// One unit of a row: name and rate (rate 0 already reported as 1).
struct TRowUnit
{
    QString Name;
    double Rate = 1;
    bool Valid = false;   // rate not 0 and a name
};
using TRowUnits = std::array<TRowUnit, 4>;
TRowUnit MakeRowUnit(const QString& Name, const QString& RateText);
// Unit K takes part when K is 0, no unit is chosen, or K is the chosen unit.
bool UnitTakesPart(int K, int UnitIndex);
// "1箱=12盒=144支" (unit kind 1).
QString UnitRelationText(const TRowUnits& Units, int UnitIndex);
// "12箱2支" (unit kind 2).
QString SplitUnitQuantity(double Q, const TRowUnits& Units, int UnitIndex);
// Kind 2 splits, kind 1 relates, any other kind leaves the value.
QString FormatUnitText(const QString& Value, const TRowUnits& Units, int UnitIndex, int Kind);

// The node one level up: the id loses its last five characters, never going above the root.
QString TreeUpID(const QString& CurrentNodeID, const QString& RootNodeID);
