// The price import's rules without a display: only the columns a sheet has change a ware's prices,
// a sheet that cannot identify wares or has no price column imports nothing, a cell that is no
// price refuses its row only, and purchase prices stay for an operator without the cost right.
#include "uPriceImportRules.h"
#include <gtest/gtest.h>

using namespace prices;

TEST(PriceImport, OnlyTheColumnsPresentChange)
{
    TSheet s;
    s.Captions = {QStringLiteral("商品编号"), QStringLiteral("零售价"), QStringLiteral("最近进价")};
    s.Rows = {{QStringLiteral("KL01"), QStringLiteral("12.5"), QStringLiteral("7")},
              {QStringLiteral("XB02"), QStringLiteral("abc"), QStringLiteral("1")},
              {QStringLiteral("MS03"), QString(), QStringLiteral("2")}};
    std::vector<PriceImportRow> rows;
    QString error;
    ASSERT_TRUE(BuildPriceImportRows(s, rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Code, QStringLiteral("KL01"));
    EXPECT_TRUE(rows[0].Refusal.isEmpty());
    EXPECT_FALSE(rows[1].Refusal.isEmpty());
    EXPECT_EQ(rows[1].SheetRow, 2);

    PriceSet current;
    for (int i = 0; i < 19; ++i)
        current[i] = 100 + i;
    PriceSet merged = MergeImportedPrices(current, rows[0], true);
    EXPECT_DOUBLE_EQ(merged[0], 12.5);
    EXPECT_DOUBLE_EQ(merged[7], 7);
    for (int i : {1, 6, 8, 11, 18})
        EXPECT_DOUBLE_EQ(merged[i], 100 + i) << i;
    merged = MergeImportedPrices(current, rows[0], false);
    EXPECT_DOUBLE_EQ(merged[0], 12.5);
    EXPECT_DOUBLE_EQ(merged[7], 107) << "the stored purchase price stays";
    EXPECT_DOUBLE_EQ(MergeImportedPrices(current, rows[2], true)[0], 0) << "an empty cell of a present column is 0";
}

TEST(PriceImport, ABadSheetImportsNothing)
{
    std::vector<PriceImportRow> rows;
    QString error;
    TSheet noWare;
    noWare.Captions = {QStringLiteral("零售价")};
    noWare.Rows = {{QStringLiteral("1")}};
    EXPECT_FALSE(BuildPriceImportRows(noWare, rows, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(rows.empty());
    TSheet noPrice;
    noPrice.Captions = {QStringLiteral("商品名称"), QStringLiteral("备注")};
    noPrice.Rows = {{QStringLiteral("可乐"), QString()}};
    EXPECT_FALSE(BuildPriceImportRows(noPrice, rows, error));
    EXPECT_TRUE(rows.empty());
}
