// The opening-stock entry's rules without a window: the stock box's recalculations and checks,
// the receivable box's checks, the bill-style grid's cell states and moves, a row's validity and
// the words for the server's refusals; the sheet import's columns, price rule and words.
#include "uMathPublic.h"
#include "uOpeningStockImport.h"
#include "uOpeningStockRules.h"
#include "uSheetReader.h"
#include <gtest/gtest.h>

using namespace openingstock;

namespace {

// The expected texts go through RoundToKindStr too, kind 1 for quantities, 2 for prices and 3 for
// amounts, so the tables below don't depend on how many decimals each kind shows.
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
        // A plain literal in out is text that must stay as typed, while q(), p() or a() marks a
        // text that is written anew. Leaving quantity or price keeps a typed amount of "10" when
        // it only serves to derive the price; leaving the amount keeps the quantity text and
        // reformats the amount.
        TStockBoxTexts in, out;
    };
    // With quantity 4 and amount 10 the price becomes 10 / 4 = 2.5. Quantity 0 can't divide, so
    // the amount 50 itself becomes the price. On leaving the amount, the amount wins over a typed
    // price: the 9 gives way to 2.5.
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
        // The Leave functions change the texts in place, so each case works on a copy of its const
        // input.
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
    // A blank amount is computed as 10 * 2 = 20, but a typed 19.5 is taken as it stands, although
    // it differs from quantity times price.
    EXPECT_DOUBLE_EQ(BoxAmount({"10", "2", ""}), 20);
    EXPECT_DOUBLE_EQ(BoxAmount({"10", "2", "19.5"}), 19.5);
}

TEST(OpeningStockRules, StockBoxConfirmation)
{
    // An accepted entry returns an empty text; the default-constructed ok compares equal to it.
    const QString ok, negativeQty = QStringLiteral("[期初数量]必须大于或等于零!"),
                      noCost = QStringLiteral("[成本单价][库存金额]必须大于或等于零!"), onlyOne = QString::fromUtf8(kRowInvalid);
    // The negative quantity is reported first, even with zeroCost set. zeroCost lets quantity 5 go
    // with amount 0, but not with amount -1. At quantity 0 any real amount, 50 or -50, gets the
    // kRowInvalid text, while 0.000001 is close enough to zero to pass.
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
    // The two pairs are judged separately: a payable of 50 beside an advance received of 20
    // passes, and only two non-zero values within one pair are refused. An empty want means
    // accepted.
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
    // For a caller that nets the pairs itself both sides pass; a negative amount never does.
    const Case netted[] = {
        {100, 50, 0, 0, ""},
        {0, 50, 20, 30, ""},
        {500, 200, 40, 90, ""},
        {-1, 50, 0, 0, "[应收款]和[应付款]不能为负数!"},
        {100, 50, 20, -3, "[预收款]和[预付款]不能为负数!"},
    };
    // The last argument lifts only the refusal of two non-zero values: {100, 50, 0, 0} fails in
    // the table above and passes here.
    for (const Case& c : netted)
        EXPECT_EQ(CheckReceivableBox(c.r, c.p, c.in, c.out, true), QString::fromUtf8(c.want)) << c.r << " " << c.p << " " << c.in << " " << c.out;
}

TEST(OpeningStockRules, RowValidityBeforeItIsStored)
{
    // There is no zero-cost exception here, so quantity 5 with amount 0 is invalid, unlike in
    // CheckStockBox with its flag set. Quantity and amount must both be zero or both be positive.
    // The tolerance lies between the last two cases: 0.000001 counts as zero, 0.00002 as a real
    // quantity that lacks an amount.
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
    // The loop runs over all columns, so a column added to the grid is expected to be editable
    // unless it is named here as well.
    for (int col = 0; col < cColumns; ++col)
        EXPECT_EQ(CellReadOnly(col), col == cArea || col == cCosting || col == cQuantity || col == cAmount) << col;
    // Blank text gives '0' in either column, and spaces alone count as blank. Only with real text
    // does the column decide: '1' for the code, '2' for the name.
    EXPECT_EQ(PickMode(cCode, QString()), QLatin1Char('0'));
    EXPECT_EQ(PickMode(cName, QStringLiteral("  ")), QLatin1Char('0'));
    EXPECT_EQ(PickMode(cCode, QStringLiteral("A")), QLatin1Char('1'));
    EXPECT_EQ(PickMode(cName, QStringLiteral("商品")), QLatin1Char('2'));
    // Leaving cAmount wraps to cCode in the next row. With 51 rows, a move from row 49 lands on
    // the existing row 50, but one from row 50 lands on 51, which isn't there yet, so Grow is set.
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
    // The first three codes give a plain notice with no icon, the others an error with the stop
    // icon. A code without words of its own, here -7, falls back to a general database text that
    // carries the number.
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
        // The word passed in turns up in the -52 text; the other cases don't show it.
        const TRowMessage m = RowSaveMessage(c.code, QStringLiteral("序列号"));
        EXPECT_EQ(m.Title, QString::fromUtf8(c.title)) << c.code;
        EXPECT_EQ(m.Text, QString::fromUtf8(c.text)) << c.code;
        EXPECT_EQ(m.Icon, QString::fromUtf8(c.icon)) << c.code;
    }
}

// The import's price rule: an amount alone gives the price, a price alone the amount, a price
// given wins over an amount given; a blank amount is computed.
TEST(OpeningStockRules, ImportPriceRule)
{
    // The flags say whether a figure is supplied at all, and a 0 under a set flag stands for a
    // blank cell. With both flags set, 10 * 2 = 20 replaces the given 100, but a blank price
    // leaves the amount 32 alone and stays 0 instead of becoming 32 / 4 = 8.
    struct Case
    {
        const char* what;
        bool hasPrice, hasAmount;
        double qty, price, amount, wantPrice, wantAmount;
    } const cases[] = {
        {"amount only", false, true, 10, 0, 100, 10, 100},
        {"amount only, a price with no end", false, true, 3, 0, 100, 100.0 / 3, 100},
        {"price only", true, false, 10, 2, 0, 2, 20},
        {"both: the price wins", true, true, 10, 2, 100, 2, 20},
        {"both, the price blank", true, true, 4, 0, 32, 0, 32},
        {"both, the amount blank", true, true, 4, 5, 0, 5, 20},
        {"neither", false, false, 4, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // ApplyPriceRule writes its results back into price and amount, hence the copies.
        double price = c.price, amount = c.amount;
        openingimport::ApplyPriceRule(c.hasPrice, c.hasAmount, c.qty, price, amount);
        // The comparison allows only a few units in the last place, so 100 / 3 must come back
        // unrounded; a price cut to a fixed number of decimals would fail.
        EXPECT_DOUBLE_EQ(price, c.wantPrice) << c.what;
        EXPECT_DOUBLE_EQ(amount, c.wantAmount) << c.what;
    }
}

// The sheet's columns by caption, in any order and any of them missing; numbers that are no
// numbers count 0; serials split at "|" with empty memos; each row keeps its number in the sheet.
TEST(OpeningStockRules, ImportReadsColumnsByCaption)
{
    TSheet sheet;
    // One caption, 商品编号, contains another, 编号, which is set below as the serial term. Matching on
    // part of a caption could mix up codes and serials.
    sheet.Captions = {QStringLiteral("库存总额"), QStringLiteral("商品编号"), QStringLiteral("库存数量"), QStringLiteral("编号"),
                      QStringLiteral("批号I"), QStringLiteral("参考数量"), QStringLiteral("失效日期"), QStringLiteral("供应商")};
    sheet.Rows = {{QStringLiteral("30"), QStringLiteral(" A01 "), QStringLiteral("3"), QStringLiteral("X1|X2"), QStringLiteral("G1"),
                   QStringLiteral("1"), QStringLiteral("2025-06-30"), QStringLiteral("甲")},
                  {QStringLiteral("abc"), QStringLiteral("A02"), QStringLiteral("2"), QString(), QString(), QString(), QString(), QString()}};
    // These numbers run parallel to Rows. The jump from 2 to 5 proves that SheetRow is taken from
    // here and not counted from the row's index.
    sheet.RowNumbers = {2, 5};
    openingimport::TTerms terms;
    terms.Serial = QStringLiteral("编号");
    const auto rows = openingimport::ReadImportRows(sheet, terms);
    // This must be an ASSERT: with fewer rows the indexing below would run past the end.
    ASSERT_EQ(rows.size(), 2u);
    const TOpeningStockRow& s = rows[0].Stock;
    EXPECT_EQ(rows[0].SheetRow, 2);
    // The cell holds " A01 ", so the code is trimmed on reading.
    EXPECT_EQ(rows[0].Code, QStringLiteral("A01"));
    EXPECT_EQ(s.EntryFlag, -1);
    EXPECT_EQ(s.CostingMode, -1);
    EXPECT_DOUBLE_EQ(s.Quantity, 3);
    EXPECT_DOUBLE_EQ(s.ReferQuantity, 1);
    EXPECT_DOUBLE_EQ(s.Price, 10) << "no price column: amount / quantity";
    EXPECT_DOUBLE_EQ(s.Amount, 30);
    // Each serial is followed by \r, its empty memo and another \r, the last one included.
    EXPECT_EQ(s.SerialText, QStringLiteral("X1\r\rX2\r\r"));
    EXPECT_EQ(s.BatchI, QStringLiteral("G1"));
    EXPECT_EQ(s.OverdueDate, QStringLiteral("2025-06-30"));
    EXPECT_EQ(s.Supplier, QStringLiteral("甲"));
    EXPECT_EQ(rows[1].SheetRow, 5);
    EXPECT_DOUBLE_EQ(rows[1].Stock.Amount, 0) << "a text in a number column counts 0";
    openingimport::TImportRow named;
    named.SheetRow = 40;
    named.Code = QStringLiteral("K");
    named.Name = QStringLiteral("类K");
    // -200 has words of its own for the import, while -9 takes the general database text with its
    // code. Both are prefixed with the row number in the sheet and the item's code and name.
    EXPECT_EQ(openingimport::RefusalText(-200, named, QStringLiteral("序列号")), QStringLiteral("第40行：商品[K|类K]是父类商品,不能导入期初！"));
    EXPECT_EQ(openingimport::RefusalText(-9, named, QStringLiteral("序列号")), QStringLiteral("第40行：商品[K|类K]：系统操作数据库失败，错误代码-9"));
    openingimport::TOutcome many;
    many.Stored = 3;
    // 25 refusals exceed the twenty that are listed, giving 1 heading + 20 rows + 1 ellipsis = 22
    // lines. The heading still counts all 25.
    for (int i = 0; i < 25; ++i)
        many.Skipped << QStringLiteral("第%1行：x").arg(i + 2);
    const QStringList lines = openingimport::SummaryText(many).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("导入完成：存入3行，跳过25行。"));
    EXPECT_EQ(lines.size(), 22) << "twenty rows listed, then an ellipsis";
    EXPECT_EQ(lines.last(), QStringLiteral("……"));
}

// The price tracking box ('C'): discounts strictly between 0 and 10, prices not negative.
TEST(OpeningStockRules, PriceTrackingBoxConfirmation)
{
    // Both discount limits are excluded: 0 and 10 are refused, 0.01 and 9.99 pass, and a price of
    // 0 is allowed. Each refused case breaks a single rule, so the table doesn't fix which message
    // comes first when several are broken.
    const QString discount = QString::fromUtf8(kDiscountOutOfRange), negative = QStringLiteral("[期初数量]和[成本单价]不能为负数!");
    struct Case
    {
        double buy, sale, buyDiscount, saleDiscount;
        QString want;
    } const cases[] = {
        {8, 15, 9.5, 1, QString()},   {8, 15, 10, 1, discount}, {8, 15, 0, 1, discount},       {8, 15, 1, 10, discount},
        {8, 15, 1, -0.5, discount},   {-1, 15, 1, 1, negative}, {8, -0.01, 1, 1, negative},    {0, 0, 0.01, 9.99, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPriceTracking(c.buy, c.sale, c.buyDiscount, c.saleDiscount), c.want)
            << c.buy << " " << c.sale << " " << c.buyDiscount << " " << c.saleDiscount;
}
