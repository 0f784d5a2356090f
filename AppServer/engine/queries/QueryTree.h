#pragma once
// The queries domain: the base of the read side (class trees with their leaves' figures and sums)
// and the business statistics, order tracking and warning lists.
//
// The rows of a class tree as the queries show them: classes and leaves of one master-data table
// (wares, clients, staff, stores, positions, memos …) with the leaves' figures and, on each class,
// the sums of the figures of the leaves under it. One level: one grouped insert into a TEMP table
// of the connection by the children's ids, or, with the leaf figures in memory, the children
// streamed from one select of their records with the sums made in memory; a list of leaves: the
// leaf figures kept by id there;
// the whole tree: every class level summed in memory in one pass over the leaf rows. The rows' ids
// are numbered in their order with their figures into a TEMP table in one pass, and the rows are
// one SELECT over those numbers that a session streams. Rows come depth-first: ascending SelfID
// puts every class right before its descendants.
#include "MasterData.h"
#include "TarvoDb.h"
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

namespace tarvo::engine {

// The node that asks for every leaf under the root instead of one level.
inline const QString kAllList = QStringLiteral("ALL_LIST");

// A ware row's three further units (joined as U1, U2, U3 on the ware, alias T) and the columns
// of the unit switch over them.
inline const QString kWareUnitJoins = QStringLiteral(
    "LEFT JOIN AAAAAFX U1 ON U1.WareID = T.SelfID AND U1.UnitRowNumber = 1 "
    "LEFT JOIN AAAAAFX U2 ON U2.WareID = T.SelfID AND U2.UnitRowNumber = 2 "
    "LEFT JOIN AAAAAFX U3 ON U3.WareID = T.SelfID AND U3.UnitRowNumber = 3");
inline const QString kWareUnitColumns = QStringLiteral(
    "T.UnitName0, 1.0 AS UnitRate0, COALESCE(U1.UnitName, '') AS UnitName1, COALESCE(U1.UnitRate, 0) AS UnitRate1, "
    "COALESCE(U2.UnitName, '') AS UnitName2, COALESCE(U2.UnitRate, 0) AS UnitRate2, COALESCE(U3.UnitName, '') AS UnitName3, "
    "COALESCE(U3.UnitRate, 0) AS UnitRate3");

enum class TreeRows {
    Children,  // the rows directly under the node
    AllLeaves, // every leaf under the node
    Subtree,   // every row under the node, classes and leaves
};

// Leaf figures a caller has summed itself, handed over in memory: per leaf its id as the figures
// spell it and one value per figure.
struct LeafFigureRows
{
    int figures = 0;
    std::vector<std::string> ids;
    std::vector<double> values;       // ids.size() × figures, leaf after leaf
    std::vector<unsigned char> has;   // the same shape, 0 where a leaf has no value; empty: every value set
};

struct QueryTreeSpec
{
    QString table;               // the tree's table (AAAAAFT, AAAAAEO …)
    TreeRows rows = TreeRows::Children;
    QString node = QStringLiteral("00000");
    // When set: SELECT of the leaf ids that match; only they and their classes are rows, and only
    // they count in the sums.
    SqlText matches;
    // SELECT of the leaf figures, the id first and then one value per figureColumns entry
    // (leaves without a row count 0).
    SqlText leafFigures;
    QStringList figureColumns;
    // When set, the leaf figures in memory in place of leafFigures, for one level (see
    // takesLeavesInMemory): each value is the leaf's own as worked out (figureExpressions do not
    // apply to them), and a leaf counts under its record's own id, found by the collation.
    std::shared_ptr<const LeafFigureRows> leaves;
    // The leaf figures are a plain select of a table keyed by the leaf's id, at most one row per
    // leaf (no grouping, no join): the whole tree's rows then read them by key in their own pass.
    bool leafFiguresByKey = false;
    // Per figure, how a leaf's value is worked out from its row of leafFigures (alias X) and its
    // record (alias T); empty: the row's column of the same name.
    QStringList figureExpressions;
    // Per figure, the decimals its values and sums are rounded to (RoundToDecimals, half away from
    // zero), so a class is the exact sum of the rows under it as they show; missing or -1: none.
    QList<int> figureDecimals;
    // Further select-list items over the row (alias T) and its figures (alias N, columns may be NULL).
    QString columns;
    // Further joins of the rows' select (the row is alias T), for the columns above.
    QString joins;
    // Only the rows with a figure other than 0 (a class by its sums): what a SELECT of matches
    // would give, without a pass over every leaf.
    bool figuredRowsOnly = false;
    // When set: the select list of an outer SELECT over the rows (alias R, the columns above by
    // their names), in the same order, for a caller whose rows need their own column order.
    QString outerColumns;
    // When set: the order of the rows (over alias R, the columns by their names) in place of the
    // tree's, for a caller that ranks them.
    QString outerOrder;
    QString recordOperator;      // whose record rights hide records (empty: nobody's)
    bool serviceWares = true;    // wares table: false leaves service wares out
};

// Registers tv_round(x, decimals) (RoundToDecimals) on the connection; streamQueryTree does it
// itself, for its figure SQL and columns.
void installRounding(Db& db);

// Prepares the leaf figures and class sums (TEMP tables of the connection) and returns the row
// statement: SelfID ParentID NodeSum NodeIndex IndexID ParentIndexID RecNo CodeName LongName, the
// figures (0 when none), then spec.columns. Deleted records and the root are never rows. `count`
// receives the number of rows.
std::unique_ptr<RowStream> streamQueryTree(Db& db, const QueryTreeSpec& spec, int* count = nullptr);

// Whether streamQueryTree takes the spec's leaf figures in memory (QueryTreeSpec::leaves): one
// level with figures, no matches, no outer select, and no column or join naming the figures' or
// numbered rows' aliases (N, O). Given them otherwise, it throws DbError.
bool takesLeavesInMemory(Db& db, const QueryTreeSpec& spec);

} // namespace tarvo::engine
