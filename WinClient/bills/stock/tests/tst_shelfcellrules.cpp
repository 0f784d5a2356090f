// The shelf cells' rules without a display: cell sizes and places of the grid and of stores drawn
// one below the other, the names, hints and captions of the cells, their labels and the ware
// labels, the parsing back of names and hints, which stock rows become which labels (rows off
// the grid, one "..." per cell), the typed grid sizes and the names of a batch of positions.
#include "uShelfCellRules.h"
#include <gtest/gtest.h>

using namespace shelf;

TEST(ShelfCellRules, GridGeometryNamesAndHints)
{
    // The last cell of 3 rows x 4 columns.
    EXPECT_EQ(CellRect(11, 3, 4), QRect(180, 120, 60, 60));
    EXPECT_EQ(SetupCellName(11), QStringLiteral("pl11"));
    EXPECT_EQ(SetupCellHint(CellColumn(11, 4), CellRow(11, 4)), QStringLiteral("4,3"));
    EXPECT_EQ(SetupLabelName(11), QStringLiteral("lb11"));
    EXPECT_EQ(SetupLabelCaption(CellColumn(11, 4), CellRow(11, 4)), QStringLiteral("X4,Y3"));
    EXPECT_EQ(SetupLabelCaption(3, 2), QStringLiteral("X3,Y2"));
    struct Size
    {
        int rows, columns, cell;
    };
    for (const Size s : {Size{8, 8, 60}, Size{9, 8, 40}, Size{8, 9, 40}, Size{1, 1, 60}, Size{99, 99, 40}})
        EXPECT_EQ(CellSize(s.rows, s.columns), s.cell) << s.rows << "x" << s.columns;
    // 2 rows x 3 columns: six cells, hints (1,1) to (3,2), row by row.
    EXPECT_EQ(ViewCellHint(CellColumn(0, 3), CellRow(0, 3)), QStringLiteral("(1,1)"));
    EXPECT_EQ(ViewCellHint(CellColumn(2, 3), CellRow(2, 3)), QStringLiteral("(3,1)"));
    EXPECT_EQ(ViewCellHint(CellColumn(5, 3), CellRow(5, 3)), QStringLiteral("(3,2)"));
    EXPECT_EQ(CellRect(3, 2, 3, 120), QRect(0, 180, 60, 60));
    EXPECT_EQ(ViewCellName(7, QStringLiteral("00003")), QStringLiteral("pla7bc00003d"));
    EXPECT_EQ(WareLabelName(true, 7, QStringLiteral("00003"), 2), QStringLiteral("lWre1a7bc00003d2"));
    EXPECT_EQ(WareLabelName(false, 12, QStringLiteral("0000100002"), 9), QStringLiteral("lWre2a12bc0000100002d9"));
}

TEST(ShelfCellRules, NamesAndHintsParseBack)
{
    struct Case
    {
        QString name;
        std::optional<int> index;
        QString store;
    };
    const Case cases[] = {
        {ViewCellName(7, QStringLiteral("00003")), 7, QStringLiteral("00003")},
        {WareLabelName(true, 15, QStringLiteral("0000200001"), 3), 15, QStringLiteral("0000200001")},
        {WareLabelName(false, 0, QStringLiteral("00001"), 1), 0, QStringLiteral("00001")},
        {QStringLiteral("FirstPanel"), std::nullopt, QString()},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(IndexOfName(k.name), k.index) << k.name.toStdString();
        EXPECT_EQ(StoreOfName(k.name), k.store) << k.name.toStdString();
    }
    EXPECT_EQ(CellOfHint(QStringLiteral("(4,3)")), QPoint(4, 3));
    EXPECT_EQ(CellOfHint(QStringLiteral("(12,9)可乐")), QPoint(12, 9));
    EXPECT_EQ(CellOfHint(QStringLiteral("(2,1)双击查看货位商品明细")), QPoint(2, 1));
    EXPECT_EQ(CellOfHint(QStringLiteral("双击查看")), std::nullopt);
    EXPECT_EQ(CellOfHint(QStringLiteral("(a,1)")), std::nullopt);
}

TEST(ShelfCellRules, WareLabelsOfAStore)
{
    const QString more = QStringLiteral("双击查看货位商品明细");
    // A 2 x 3 store whose cells start at index 10 (a second store of a class).
    const QList<TWareRow> rows{{1, 1, QStringLiteral("可乐")}, {3, 2, QStringLiteral("雪碧")}, {3, 2, QStringLiteral("芬达")},
                               {3, 2, QStringLiteral("橙汁")}, {4, 1, QStringLiteral("列外")}, {0, 2, QStringLiteral("无位")},
                               {3, 3, QStringLiteral("行外")}, {3, 3, QStringLiteral("行外二")}};
    const QList<TWareLabel> labels = PlaceWareLabels(rows, 2, 3, 10, more);
    ASSERT_EQ(labels.size(), 3);
    EXPECT_TRUE(labels[0].First);
    EXPECT_EQ(labels[0].CellIndex, 10);
    EXPECT_EQ(labels[0].Hint, QStringLiteral("(1,1)可乐"));
    EXPECT_TRUE(labels[1].First);
    EXPECT_EQ(labels[1].CellIndex, 15);
    EXPECT_EQ(labels[1].Caption, QStringLiteral("雪碧"));
    EXPECT_FALSE(labels[2].First);
    EXPECT_EQ(labels[2].CellIndex, 15);
    EXPECT_EQ(labels[2].Caption, QStringLiteral("..."));
    EXPECT_EQ(labels[2].Hint, QStringLiteral("(3,2)") + more);
    // A skipped row does not count as the previous row: a ware after it on the same cell as the
    // row before it is a further ware of that cell.
    const QList<TWareLabel> after = PlaceWareLabels({{1, 1, QStringLiteral("甲")}, {5, 5, QStringLiteral("外")}, {1, 1, QStringLiteral("乙")}},
                                                    2, 3, 0, more);
    ASSERT_EQ(after.size(), 2);
    EXPECT_FALSE(after[1].First);
}

TEST(ShelfCellRules, ClassBlocksStartBelowEachOther)
{
    EXPECT_EQ(BlockOffsets({{2, 2}, {10, 2}, {3, 3}}), (QList<int>{0, 120, 520}));
    EXPECT_EQ(BlockOffsets({{2, 2}, {0, 4}, {3, 3}}), (QList<int>{0, 120, 120}));
}

TEST(ShelfCellRules, TypedGridSizes)
{
    struct Case
    {
        const char* text;
        std::optional<int> size;
    };
    const Case cases[] = {{"1", 1}, {"99", 99}, {" 12 ", 12}, {"08", 8}, {"12a", std::nullopt}, {"0", std::nullopt},
                          {"100", std::nullopt}, {"", std::nullopt}, {"-3", std::nullopt}, {"１２", std::nullopt},
                          {"1234567890123456789012345678901234567890123456789012345678901234567890", std::nullopt}};
    for (const Case& k : cases)
        EXPECT_EQ(ParseGridSize(QString::fromUtf8(k.text)), k.size) << k.text;
}

TEST(ShelfCellRules, BatchNamesInNameOrder)
{
    EXPECT_EQ(PadNumber(QStringLiteral(" 7 "), 3), QStringLiteral("007"));
    EXPECT_EQ(PadNumber(QStringLiteral("1234"), 3), QStringLiteral("1234"));
    EXPECT_EQ(BatchName(QLatin1Char('B'), QLatin1Char('C'), 3, 2, 7, 3), QStringLiteral("B-C-03-007"));
    EXPECT_EQ(BatchNames({}), QStringList{QStringLiteral("A-A-1-1")});
    TBatchRanges r;
    r.FloorTo = 2;
    r.FloorDigits = 2;
    r.CellFrom = 9;
    r.CellTo = 10;
    r.CellDigits = 3;
    EXPECT_EQ(BatchNames(r), (QStringList{QStringLiteral("A-A-01-009"), QStringLiteral("A-A-01-010"), QStringLiteral("A-A-02-009"),
                                          QStringLiteral("A-A-02-010")}));
    struct Empty
    {
        const char* what;
        TBatchRanges r;
    };
    TBatchRanges areas;
    areas.AreaFrom = QLatin1Char('B');
    TBatchRanges cells;
    cells.CellFrom = 5;
    cells.CellTo = 3;
    cells.FloorTo = 4;
    for (const Empty& e : {Empty{"areas B to A", areas}, Empty{"cells 5 to 3", cells}}) {
        EXPECT_EQ(BatchCount(e.r), 0) << e.what;
        EXPECT_TRUE(BatchNames(e.r).isEmpty()) << e.what;
    }
    TBatchRanges all;
    all.AreaTo = all.ShelfTo = QLatin1Char('Z');
    all.FloorTo = 999;
    all.CellTo = 9999;
    EXPECT_EQ(BatchCount(all), qint64(26) * 26 * 999 * 9999);
    EXPECT_TRUE(BatchNames(all).isEmpty());   // beyond the limit: no names built
}
