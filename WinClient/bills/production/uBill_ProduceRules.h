#pragma once
// The rules of the production and exchange bill form (119 purchase exchange, 120 sale exchange,
// 135 assembly) that need no widgets: which grid's goods leave stock, the raw-material cost
// allocation and the automatic total over the two grids' row cells, and the exchange difference.
#include "Rounding.h"
#include <QList>
#include <QString>

namespace produce {

// One grid row as its cells read: whether it holds a ware, and its 数量, 单价 and 金额 texts.
struct GridRow
{
    bool hasWare = false;
    QString quantity, price, amount;
};

// Whether the goods of the grid (1 the first, 2 the second) leave stock on a bill of the type:
// the first grid of 119 and 135, the second of 120.
bool GridLeavesStock(int billType, int grid);
// The row orientation a grid's rows are stored under: 1001 the first, 1002 the second.
int GridOrientation(int grid);

// 原料分配: the materials' amounts (first grid) spread over the products (second grid) at one
// common unit price, the rounding remainder on the last product row, so the products' amounts
// add up to the materials' exactly. Rows without a ware are left alone; products of quantity 0
// keep their cells.
void AllocateMaterialCost(const QList<GridRow>& materials, QList<GridRow>& products, const TKindDecimals& decimals);

// 自动合计: the first product row with a ware and a quantity takes the materials' whole amount;
// false when there is no such row (nothing changes).
bool AutoTotal(const QList<GridRow>& materials, QList<GridRow>& products, const TKindDecimals& decimals);

// The exchange difference the header stores (master position 41): what comes in less what goes
// out, InTotal - OutTotal, i.e. the second grid's amounts less the first's.
double ExchangeDifference(double firstGridTotal, double secondGridTotal, const TKindDecimals& decimals);

// Where the cursor goes after a ware, store or position was picked into a row: the cell of the
// row that needs input next. Column positions as the grid orders them; -1 a column not shown.
struct TEntryColumns
{
    int current = 0;
    int positOut = -1, positIn = -1;   // the out- and in-position columns
    bool positOutEditable = false;
    bool rowHasPosition = false;       // the row's position is chosen already
    int gridInputMode = 1;             // 2, 3: colours or sizes as columns
    int colorSize = -1;                // the colour/size column
    int afterAuxQuantity = -1;         // the column after the auxiliary quantity, when shown
    int quantity = -1;
    int produceDate = -1, blockNumber = -1;
};
// The position of the column to go to.
int NextEntryColumn(const TEntryColumns& c);

} // namespace produce
