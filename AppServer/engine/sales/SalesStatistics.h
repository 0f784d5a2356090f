#pragma once
// The sales and purchase statistics of posted bills (QueryBillStatistics): one function with a
// kind table. Each kind names its tree (wares or partners), its sources (sale or purchase lines,
// the stock log, the lots) and the figures it sums over them; the class tree sums the leaves'
// figures into their classes. Prices are worked out from the sums (amount / quantity, 0 at 0).
#include "QueryTree.h"
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <memory>

namespace tarvo::engine {

struct BillStatisticsQuery
{
    // B purchases per ware, S sales per ware, I purchases per partner, O sales per partner,
    // ALL purchase, sale and stock per ware, J and M purchases and sales per ware and period of
    // the fiscal year, Z sales per client (every client, with its area, cost and profit).
    QString kind;
    QList<int> billTypes;   // the nine types of the bill-type choice; 0 skipped; none: the kind's own
    QString node = QStringLiteral("00000");   // the tree's node: a ware (ware kinds) or partner class
    QString ware, client, staff, department, store;
    QString store2;         // A: the receiving store of a transfer
    QString from, to;       // "YYYY-MM-DD"
    QString company;
    int fareType = 0;       // > 0: wares of that business mode only
    bool list = false;      // every leaf under the node instead of one level
    bool seesCost = true;   // false: purchase prices, costs and stock values go out as 0
    QString recordOperator; // whose record rights hide wares and partners
    int fiscalYear = 0;     // J, M: the year whose periods 1 to 12 are the months
    bool withTax = false;   // J, M: amounts with tax (TaxSumTo) instead of after discount
    int quantityDecimals = 4;
    int amountDecimals = 2;
};

// A line's levy (line alias L): what the ware's levies take of it.
QString lineLevySql();

// Whether the kind is one this function knows.
bool isBillStatisticsKind(const QString& kind);

// The rows of the kind (the tree's columns, the kind's figures and its further columns); `count`
// receives the number of rows. An unknown kind is a caller's fault (check isBillStatisticsKind).
std::unique_ptr<RowStream> queryBillStatistics(Db& db, const BillStatisticsQuery& q, int* count);

} // namespace tarvo::engine
