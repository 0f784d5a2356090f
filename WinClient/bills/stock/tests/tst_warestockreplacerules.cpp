// The opening off-book stock's rules without a display: the grid's check before a save as a case
// table (no rows, a row without ware, without stock type, quantity 0 and rounding to 0, negative
// with the type's flag "0" and "1"), a figure cell left (−5 becomes 5, empty stays empty), the
// row a deleted name removes (the first of a name that repeats), the input box's check, the
// messages of the server's refusals and the marks of two saves.
#include "uWareStockReplaceRules.h"
#include <QList>
#include <gtest/gtest.h>

using namespace stockreplace;

namespace {

TReplaceRow row(const char* ware, const char* type, const char* quantity, const char* negative = "0", const char* name = "扳手")
{
    TReplaceRow r;
    r[tP_ID] = QString::fromUtf8(ware);
    r[tR_ID] = QString::fromUtf8(type);
    r[tQuantity] = QString::fromUtf8(quantity);
    r[tNegative] = QString::fromUtf8(negative);
    r[tWare] = QString::fromUtf8(name);
    return r;
}

} // namespace

TEST(WareStockReplaceRules, ValidateRows)
{
    struct Case
    {
        const char* what;
        TReplaceRows rows;
        bool passed;
        const char* message;
    };
    const QList<Case> cases{
        {"no rows", {}, false, ""},
        {"a row without ware is passed by", {row("", "", "0"), row("W1", "T1", "2")}, true, ""},
        {"no stock type", {row("W1", "", "2")}, false, "【库存类型】不能为空。"},
        {"quantity 0", {row("W1", "T1", "0")}, false, "商品的【期初数量】不能为零。"},
        {"quantity rounding to 0", {row("W1", "T1", "0.000001")}, false, "商品的【期初数量】不能为零。"},
        {"empty quantity", {row("W1", "T1", "")}, false, "商品的【期初数量】不能为零。"},
        {"negative, flag 0", {row("W1", "T1", "-5", "0")}, false, "本【库存类型】不允许【期初数量】为负数。"},
        {"negative, flag 1", {row("W1", "T1", "-5", "1")}, true, ""},
        {"the first failure ends it", {row("W1", "T1", "0"), row("W2", "", "1")}, false, "商品的【期初数量】不能为零。"},
    };
    for (const Case& k : cases) {
        const Check c = ValidateRows(k.rows);
        EXPECT_EQ(c.Passed, k.passed) << k.what;
        EXPECT_EQ(c.Message, QString::fromUtf8(k.message)) << k.what;
    }
}

TEST(WareStockReplaceRules, FiguresRowsAndMessages)
{
    EXPECT_EQ(LeftFigureText(QStringLiteral(" -5 ")).toDouble(), 5);
    EXPECT_EQ(LeftFigureText(QStringLiteral("2.5")).toDouble(), 2.5);
    EXPECT_TRUE(LeftFigureText(QStringLiteral("  ")).isEmpty());

    TReplaceRows rows{row("W1", "T1", "1", "0", "扳手"), row("W2", "T1", "2", "0", "锯"), row("W3", "T1", "3", "0", "扳手")};
    EXPECT_TRUE(HoldsWare(rows, QStringLiteral("W2")));
    EXPECT_FALSE(HoldsWare(rows, QString()));
    EXPECT_EQ(FindRowByWareName(rows, QStringLiteral("锯"), false), 1);
    EXPECT_EQ(FindRowByWareName(rows, QStringLiteral("钻头"), true), -1);
    EXPECT_EQ(FindRowByWareName(rows, QStringLiteral("扳手"), true), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][tP_ID], QStringLiteral("W2"));
    EXPECT_EQ(rows[1][tP_ID], QStringLiteral("W3")) << "the second of the name stays";

    EXPECT_EQ(CheckEditedQuantity(0, QStringLiteral("1")).Message, QStringLiteral("【期初数量】不能为零!"));
    EXPECT_EQ(CheckEditedQuantity(-5, QStringLiteral("0")).Message, QStringLiteral("本【库存类型】不允许【期初数量】为负数!"));
    EXPECT_TRUE(CheckEditedQuantity(-5, QStringLiteral("1")).Passed);

    EXPECT_EQ(StoreRefusal(-130, 3), QStringLiteral("第3行的商品不可以使用参考数量功能！"));
    EXPECT_EQ(StoreRefusal(-130, 0), QStringLiteral("此种商品不可以使用参考数量功能！"));
    EXPECT_EQ(StoreRefusal(-100, 2), QStringLiteral("系统期初建账已经完成，不能再修改期初了！"));
    EXPECT_EQ(StoreRefusal(-10, 1), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"));
    EXPECT_EQ(StoreRefusal(-1, 1), QStringLiteral("保存数据失败，请检查网络是否正确连接。"));

    const QString a = BatchMark(), b = BatchMark();
    EXPECT_NE(a, b);
    EXPECT_LE(a.size(), 25);
    bool ok = false;
    a.toLongLong(&ok);
    EXPECT_TRUE(ok);
}
