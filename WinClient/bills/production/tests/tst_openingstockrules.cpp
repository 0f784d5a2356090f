// The opening-stock entry's rules without a window: the stock box's recalculations and checks,
// the receivable box's checks, the bill-style grid's cell states and moves, a row's validity and
// the words for the server's refusals.
#include "uMathPublic.h"
#include "uOpeningStockRules.h"
#include <gtest/gtest.h>

using namespace openingstock;

namespace {

QString q(double v) { return RoundToKindStr(1, v); }
QString p(double v) { return RoundToKindStr(2, v); }
QString a(double v) { return RoundToKindStr(3, v); }

} // namespace

TEST(OpeningStockRules, StockBoxRecalculatesOnLeavingAnEdit)
{
    struct Case
    {
        const char* what;
        bool leaveAmount;
        TStockBoxTexts in, out;
    };
    const Case cases[] = {
        {"a price gives the amount", false, {"10", "2", ""}, {q(10), p(2), a(20)}},
        {"a price wins over a typed amount", false, {"10", "2", "50"}, {q(10), p(2), a(20)}},
        {"an amount gives the price", false, {"4", "", "10"}, {q(4), p(2.5), "10"}},
        {"no quantity: the price is the amount", false, {"0", "", "50"}, {q(0), p(50), "50"}},
        {"both blank change nothing", false, {"3", "", ""}, {q(3), "", ""}},
        {"leaving the amount gives the price", true, {"4", "9", "10"}, {"4", p(2.5), a(10)}},
        {"a blank amount is filled from the price", true, {"4", "2.5", ""}, {"4", "2.5", a(10)}},
        {"an amount without quantity is the price", true, {"0", "", "50"}, {"0", p(50), a(50)}},
    };
    for (const Case& c : cases) {
        TStockBoxTexts t = c.in;
        if (c.leaveAmount)
            LeaveAmount(t);
        else
            LeaveQuantityOrPrice(t);
        const TStockBoxTexts& want = c.out;
        EXPECT_EQ(t.Quantity, want.Quantity) << c.what;
        EXPECT_EQ(t.Price, want.Price) << c.what;
        EXPECT_EQ(t.Amount, want.Amount) << c.what;
    }
    EXPECT_DOUBLE_EQ(BoxAmount({"10", "2", ""}), 20);
    EXPECT_DOUBLE_EQ(BoxAmount({"10", "2", "19.5"}), 19.5);
}

TEST(OpeningStockRules, StockBoxConfirmation)
{
    const QString ok, negativeQty = QStringLiteral("[期初数量]必须大于或等于零!"),
                      noCost = QStringLiteral("[成本单价][库存金额]必须大于或等于零!"), onlyOne = QString::fromUtf8(kRowInvalid);
    struct Case
    {
        double qty, amount;
        bool zeroCost;
        QString want;
    } const cases[] = {
        {-1, 0, false, negativeQty},  {-1, 10, true, negativeQty}, {5, 0, false, noCost}, {5, 0, true, ok},
        {5, -1, true, noCost},        {5, 10, false, ok},          {0, 0, false, ok},     {0, 50, false, onlyOne},
        {0, -50, true, onlyOne},      {0, 0.000001, false, ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckStockBox(c.qty, c.amount, c.zeroCost), c.want) << c.qty << " " << c.amount << " " << c.zeroCost;
}

TEST(OpeningStockRules, ReceivableBoxConfirmation)
{
    struct Case
    {
        double r, p, in, out;
        const char* want;
    } const cases[] = {
        {100, 0, 0, 0, ""},
        {-1, 0, 0, 0, "[应收款]和[应付款]不能为负数!"},
        {0, -1, 0, 0, "[应收款]和[应付款]不能为负数!"},
        {100, 50, 0, 0, "[应收款]和[应付款]不能同时为非零值!"},
        {0, 50, -2, 0, "[预收款]和[预付款]不能为负数!"},
        {0, 50, 20, 30, "[预收款]和[预付款]不能同时为非零值!"},
        {0, 50, 20, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckReceivableBox(c.r, c.p, c.in, c.out), QString::fromUtf8(c.want)) << c.r << " " << c.p << " " << c.in << " " << c.out;
}

TEST(OpeningStockRules, RowValidityBeforeItIsStored)
{
    struct Case
    {
        double qty, amount;
        bool valid;
    } const cases[] = {
        {5, 0, false}, {0, 0, true}, {-1, -5, false}, {5, 10, true}, {0, 10, false}, {0.000001, 0, true}, {0.00002, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RowFiguresValid(c.qty, c.amount), c.valid) << c.qty << " " << c.amount;
}

TEST(OpeningStockRules, GridCellsAndMoves)
{
    for (int col = 0; col < cColumns; ++col)
        EXPECT_EQ(CellReadOnly(col), col == cArea || col == cCosting || col == cQuantity || col == cAmount) << col;
    EXPECT_EQ(PickMode(cCode, QString()), QLatin1Char('0'));
    EXPECT_EQ(PickMode(cName, QStringLiteral("  ")), QLatin1Char('0'));
    EXPECT_EQ(PickMode(cCode, QStringLiteral("A")), QLatin1Char('1'));
    EXPECT_EQ(PickMode(cName, QStringLiteral("商品")), QLatin1Char('2'));
    struct Case
    {
        int col, row, rows;
        TNextCell want;
    } const cases[] = {
        {cQuantity, 1, 51, {cReferQty, 1, false}},
        {cAmount, 1, 51, {cCode, 2, false}},
        {cAmount, 49, 51, {cCode, 50, false}},
        {cAmount, 50, 51, {cCode, 51, true}},
    };
    for (const Case& c : cases) {
        const TNextCell n = NextCell(c.col, c.row, cAmount, c.rows);
        EXPECT_EQ(n.Col, c.want.Col) << c.col << "," << c.row;
        EXPECT_EQ(n.Row, c.want.Row) << c.col << "," << c.row;
        EXPECT_EQ(n.Grow, c.want.Grow) << c.col << "," << c.row;
    }
}

TEST(OpeningStockRules, RefusedRowsAreWorded)
{
    struct Case
    {
        int code;
        const char *title, *text, *icon;
    } const cases[] = {
        {-1, "提示信息", "库存数量不够！", ""},
        {-2, "提示信息", "failure！", ""},
        {-3, "提示信息", "数量为零！", ""},
        {-10, "错误", "没有录入期初库存的权限！", "stop"},
        {-130, "错误", "此种商品不可以使用参考数量功能！", "stop"},
        {-100, "错误", "期初建账已经完成，不能修改期初！", "stop"},
        {-52, "错误", "库存中已存在相同序列号！", "stop"},
        {-7, "错误", "系统操作数据库失败，错误代码-7", "stop"},
    };
    for (const Case& c : cases) {
        const TRowMessage m = RowSaveMessage(c.code, QStringLiteral("序列号"));
        EXPECT_EQ(m.Title, QString::fromUtf8(c.title)) << c.code;
        EXPECT_EQ(m.Text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(m.Icon, QString::fromUtf8(c.icon)) << c.code;
    }
}
