// Masking and clearing a column by identity for operators without the right to see it: the
// column turns plain text, the header stays unless row 0 is asked for, and the data test.
#include "uGridRights.h"
#include "uStringExGridCore.h"
#include <gtest/gtest.h>

namespace {

// Three columns with identities 10, 20, 30 (moved so identity and position differ), four rows.
std::unique_ptr<TStringExGridCore> priceGrid()
{
    auto g = std::make_unique<TStringExGridCore>();
    g->InitColumns(3, {"name", "price", "qty"}, {"名称", "单价", "数量"});
    const int ids[] = {30, 10, 20};
    for (int i = 0; i < 3; ++i)
        g->GridCols()->Items(i)->ColIndex = ids[i];
    g->GridCols()->Items(1)->SetDataTypePro(dpPrice);
    g->GridCols()->Items(1)->SetControlType(ctCurrency);
    g->SetRowCount(4);
    for (int r = 1; r < 4; ++r) {
        g->SetCellByColID(30, r, QStringLiteral("机油%1").arg(r));
        g->SetCellByColID(10, r, QString::number(12.5 * r));
    }
    return g;
}

} // namespace

TEST(GridRights, MaskAndClearFromARow)
{
    struct Case
    {
        bool mask;
        int fromRow;
        QStringList column;   // rows 0..3 of the price column afterwards
    };
    const Case cases[] = {
        {true, 1, {"单价", "...", "...", "..."}},
        {true, 2, {"单价", "12.5", "...", "..."}},
        {false, 1, {"单价", "", "", ""}},
        {true, 0, {"...", "...", "...", "..."}},
        {false, 9, {"单价", "12.5", "25", "37.5"}},
    };
    for (const Case& c : cases) {
        auto g = priceGrid();
        if (c.mask)
            MaskGridColumn(*g, 10, c.fromRow);
        else
            ClearGridColumn(*g, 10, c.fromRow);
        QStringList got;
        for (int r = 0; r < 4; ++r)
            got << g->GetCellByColID(10, r);
        EXPECT_EQ(got, c.column) << c.mask << " from " << c.fromRow;
        EXPECT_EQ(g->GridCols()->Items(1)->ControlType(), ctDefault);
        EXPECT_EQ(g->GridCols()->Items(1)->DataTypePro(), dpString);
        EXPECT_EQ(g->GetCellByColID(30, 2), QStringLiteral("机油2")) << "other columns untouched";
    }
    auto g = priceGrid();
    EXPECT_THROW(MaskGridColumn(*g, 99, 1), EListError);
}

TEST(GridRights, ColumnHasData)
{
    auto g = priceGrid();
    EXPECT_TRUE(GridColHasData(*g, 10));
    EXPECT_FALSE(GridColHasData(*g, 20)) << "the header does not count";
    g->SetCellByColID(20, 3, QStringLiteral("   "));
    EXPECT_FALSE(GridColHasData(*g, 20));
    g->SetCellByColID(20, 3, QStringLiteral(" 2 "));
    EXPECT_TRUE(GridColHasData(*g, 20));
    g->SetRowCount(1);
    EXPECT_FALSE(GridColHasData(*g, 10)) << "no data rows";
}
