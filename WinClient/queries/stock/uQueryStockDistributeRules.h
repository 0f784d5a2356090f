#pragma once
// The rules of the ware distribution over the stores, without widgets: the rows of the class tree
// with their figures summed up the tree, which of them a level or a list shows, how a row reads,
// and the figure columns' captions and kinds.
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TStringExGridCore;

// One ware or class of the tree as the distribution keeps it, its figures summed from the wares
// below it for a class.
struct TDistRow
{
    QString Code, Name, SelfID, ParentID, Standard, Type, Area, Barcode, Retail, IntoPrice;
    int NodeSum = 0;
    std::vector<double> Figures;
};
using TDistRows = std::vector<TDistRow>;

// The rows of the tree grid FillTreeSumGrid laid out (figures from column 18 on).
std::shared_ptr<const TDistRows> DistributionRowsOf(const TStringExGridCore& TreeGrid, int FigureCount);

// The display filter's items, in the combo's order.
enum TDisplayZero { dzAll = 0, dzZeroOnly = 1, dzNonZero = 2 };
const QStringList& DisplayZeroItems();

// The rows a level shows: in tree mode the children of Node; in list mode every ware under Node
// (every ware for "00000"). The display filter tests the first figure.
std::vector<int> DistributionLevel(const TDistRows& Rows, const QString& Node, bool ListMode, int DisplayZero);

// The level above Node: the id without its last five characters, "00000" for a top class; empty
// at the top.
QString DistributionLevelUp(const QString& Node);

// The visible grid's fixed columns before the figures.
enum { dcRowNo = 0, dcCode, dcName, dcStandard, dcType, dcArea, dcBarcode, dcRetail, dcIntoPrice, dcFirstFigure };

// The caption of a figure column: the totals under their own names, a store under
// "分仓库数据|" + its name, unless the figure is the only one.
QString DistributionFigureCaption(const QString& Name, int FigureCount);
// The kind of a figure column by its caption: 1 a quantity (a store's stock too), 2 a price, 3 an
// amount, 0 text.
int DistributionFigureKind(const QString& Caption);
// Whether a user without the cost right sees "..." in the column.
bool DistributionColumnMasked(int Col, const QString& Caption);

// Where the three totals sit among the figures (-1 when absent).
struct TDistTotals
{
    int Quantity = -1, Average = -1, Amount = -1;
};
TDistTotals DistributionTotalsOf(const QStringList& FigureNames);

// A row's texts as the grid shows them (row number n, " ↓" on a class); with `Quotient` the
// average cost is the total amount over the total quantity, also on a class row.
std::vector<QString> DistributionRowTexts(const TDistRow& Row, int N, const TDistTotals& Totals, bool Quotient);
