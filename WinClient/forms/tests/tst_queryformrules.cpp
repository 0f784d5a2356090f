// The query-form base's rules without a window: typed cell formatting, row numbers with their
// drill-down mark, the start in tree or list mode and the list toggle's look, the settings key
// and tree path, and what the grid menu, column set-up and print allow.
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryLogic.h"
#include <gtest/gtest.h>

namespace {

TEST(QueryFormRules, CellsByDataTypeOrCurrencyControl)
{
    // The expected texts below are computed with the same decimals, so they start from the
    // defaults.
    ResetKindDecimals();
    struct Case
    {
        // The control type matters when the data type gives no format: a string column with a
        // currency control is formatted as an amount.
        int dataType, controlType;
        const char* value;
        bool formatted;
        QString text;
    };
    // Expected texts come from the rounding helpers themselves, so this checks which rule is
    // picked, with kinds 1 to 3 for quantity, price and amount, and not the rounding.
    const Case cases[] = {
        {dpInteger, ctDefault, "12.7", true, QString::number(StrToIntDef0(QStringLiteral("12.7")))},
        {dpQuantity, ctDefault, "1730", true, RoundToKindStr(1, 1730)},
        {dpPrice, ctDefault, "3.256", true, RoundToKindStr(2, 3.256)},
        {dpCurrency, ctDefault, "16.28", true, RoundToKindStr(3, 16.28)},
        {dpString, ctCurrency, "250", true, RoundToKindStr(3, 250)},
        {dpString, ctDefault, "文具", false, QString()},
    };
    for (const Case& c : cases) {
        QString text;
        EXPECT_EQ(FormatQueryCell(c.dataType, c.controlType, QString::fromUtf8(c.value), text), c.formatted) << c.value;
        // For a plain string the function returns false and leaves the output empty, so the caller
        // has to show the raw value.
        EXPECT_EQ(text, c.text) << c.value;
    }
}

TEST(QueryFormRules, RowNumbersModesAndKeys)
{
    EXPECT_EQ(RowNoText(3, false), QStringLiteral("3"));
    EXPECT_EQ(RowNoText(12, true), QStringLiteral("12 ↓"));
    // The mark is recognised from the cell text alone, so both functions must agree on the arrow.
    EXPECT_TRUE(IsDrillDownRowNo(RowNoText(12, true)));
    EXPECT_FALSE(IsDrillDownRowNo(RowNoText(12, false)));

    EXPECT_TRUE(StartsInTreeMode(QString(), QStringLiteral("00001")));
    // A field with a blank value counts as no filter, so the form still starts in tree mode.
    EXPECT_TRUE(StartsInTreeMode(QStringLiteral("ParentID"), QStringLiteral(" ")));
    EXPECT_FALSE(StartsInTreeMode(QStringLiteral("ParentID"), QStringLiteral("00001")));
    // True stands for tree mode, and the caption names the mode a click would switch to.
    EXPECT_EQ(ListButtonLook(true).Caption, QStringLiteral("列表"));
    EXPECT_EQ(ListButtonLook(true).ImageIndex, 73);
    EXPECT_EQ(ListButtonLook(false).Caption, QStringLiteral("标准"));
    EXPECT_EQ(ListButtonLook(false).ImageIndex, 48);

    EXPECT_EQ(CaptionKey(QStringLiteral("商品库存查询【样例】")), QStringLiteral("商品库存查询"));
    EXPECT_EQ(CaptionKey(QStringLiteral("商品库存查询")), QStringLiteral("商品库存查询"));
    EXPECT_EQ(TreePathText({QStringLiteral("全部商品"), QStringLiteral("文具类")}), QStringLiteral("路径：\\全部商品\\文具类"));
    EXPECT_EQ(TreePathText({}), QStringLiteral("路径："));
}

TEST(QueryFormRules, GridMenuColumnSetUpAndPrint)
{
    // 6 is the right to export and 7 the right to custom columns; 0 means that no right is asked
    // for.
    const std::pair<const char*, int> items[] = {{"HMenuItem3", 6}, {"HMenuItem4", 6}, {"HMenuItem5", 6},
                                                 {"HMenuItem10", 7}, {"HMenuItem1", 0}, {"", 0}};
    for (const auto& [name, operation] : items)
        EXPECT_EQ(GridMenuRightOperation(QString::fromLatin1(name)), operation) << name;
    EXPECT_FALSE(ColumnSetupAllowed(QStringLiteral("商品分布")));
    EXPECT_TRUE(ColumnSetupAllowed(QStringLiteral("商品库存查询")));
    // The limit is inclusive: 50 columns still print.
    EXPECT_TRUE(PrintableColumnCount(50));
    EXPECT_FALSE(PrintableColumnCount(51));
    // Empty ids are skipped, so the list gets no empty pair of quotes.
    EXPECT_EQ(QuotedIdList({QStringLiteral("0001"), QString(), QStringLiteral("0002")}), QStringLiteral("'0001','0002'"));
    EXPECT_EQ(QuotedIdList({}), QString());
}

} // namespace
