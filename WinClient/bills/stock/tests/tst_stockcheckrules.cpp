// The count sheet's rules without a display: a row's figures, the filters, the count-date
// adjustment (a saved count kept), serial texts and the serials a draft takes, the row limit of a
// draft and how shortfalls and surpluses split into drafts.
#include "uStockCheckRules.h"
#include <gtest/gtest.h>

TEST(StockCheckRules, RowFiguresAndFilters)
{
    // The count of 7 stands 3 below the book of 10, and 3 at a price of 8 gives -24. For the
    // second difference the book is first lowered by 2: 7 - 8 = -1.
    const TCheckFigures f = CalcCheckFigures(10, 2, 8, 7, 1);
    EXPECT_EQ(f.diff, QStringLiteral("-3"));
    EXPECT_EQ(f.diffRefer, QStringLiteral("-1"));
    EXPECT_EQ(f.diffSum, QStringLiteral("-24"));
    // Item 0 lets both rows and figures through, item 1 wants a book quantity or a difference,
    // item 2 the opposite: a book of 0, or a count equal to the book. So {2, 5, 5} fails the stock
    // filter and passes the difference filter.
    struct Case
    {
        int item;
        double book, counted;
        bool stock, difference;
    } cases[] = {{0, 0, 0, true, true}, {1, 0, 0, false, false}, {1, 5, 4, true, true}, {2, 0, 0, true, true}, {2, 5, 5, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(KeepByStock(c.item, c.book), c.stock) << c.item << " " << c.book;
        EXPECT_EQ(KeepByDifference(c.item, c.book, c.counted), c.difference) << c.item << " " << c.book << " " << c.counted;
    }
    // 30 / 4 = 7.5; a quantity of 0 gives the price 0 instead of a division by zero.
    EXPECT_EQ(CheckUnitPrice(QStringLiteral("4"), QStringLiteral("30")), QStringLiteral("7.5"));
    EXPECT_EQ(CheckUnitPrice(QStringLiteral("0"), QStringLiteral("30")), QStringLiteral("0"));
}

TEST(StockCheckRules, CountDateAdjustmentKeepsASavedCount)
{
    TCheckRow r;
    r[wcBook] = QStringLiteral("25");
    r[wcBookSum] = QStringLiteral("200");
    r[wcCounted] = QStringLiteral("18");
    TCheckRow fresh = r;
    // The 5 comes off the book (25 - 5 = 20) and the 40 off its sum (200 - 40 = 160), so the price
    // is 160 / 20 = 8. The last argument tells whether the count came from a saved row.
    AdjustToCountDate(fresh, 5, 0, 40, false);
    EXPECT_EQ(fresh[wcBook], QStringLiteral("20"));
    EXPECT_EQ(fresh[wcCounted], QStringLiteral("20")) << "a fresh row begins at the book of the count date";
    EXPECT_EQ(fresh[wcPrice], QStringLiteral("8"));
    AdjustToCountDate(r, 5, 0, 40, true);
    EXPECT_EQ(r[wcCounted], QStringLiteral("18")) << "a count taken over from the saved rows stays";
}

TEST(StockCheckRules, SerialTextsAndTheSerialsOfADraft)
{
    // A serial takes three fields, each closed by \r: number, note, state. State 0 is present, 1
    // missing, 2 surplus. Type 133 picks the missing ones, 134 the surplus, and the chosen text
    // drops the state field.
    const QString text = QStringLiteral("A1\rm\r0\rA2\r\r1\rA3\r\r1\rA4\r\r2\rA5\r\r0\r");
    EXPECT_EQ(ParseCountSerials(text).size(), 5u);
    EXPECT_EQ(CountSerialText(ParseCountSerials(text)), text);
    EXPECT_EQ(CountPresentSerials(text), 3) << "two missing; a surplus counts as present";
    QString chosen;
    EXPECT_EQ(SelectDraftSerials(text, 133, chosen), 2);
    EXPECT_EQ(chosen, QStringLiteral("A2\r\rA3\r\r"));
    EXPECT_EQ(SelectDraftSerials(text, 134, chosen), 1);
    EXPECT_EQ(chosen, QStringLiteral("A4\r\r"));
    EXPECT_EQ(SelectDraftSerials(QString(), 133, chosen), 0);
}

TEST(StockCheckRules, DraftsTakeTheirRowsInOrderUpToTheLimit)
{
    // A setting that is empty or no number falls back to 50, and 3 is raised to 6.
    struct Limit
    {
        const char* setting;
        int limit;
    } limits[] = {{"50", 50}, {"3", 6}, {"", 50}, {"abc", 50}, {"80", 80}};
    for (const Limit& l : limits)
        EXPECT_EQ(DraftRowLimit(QString::fromLatin1(l.setting)), l.limit) << l.setting;

    std::vector<TCheckRow> rows(125);
    std::vector<std::pair<double, double>> diffs(125);
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i][wcWare] = QStringLiteral("W%1").arg(i);
        // Rows 0 to 119 are short by 1, 120 and 121 agree, 122 to 124 are over by 2. Row 124 goes
        // by its serials, so it lands in both kinds: 120 + 1 loss lines, 3 overflow lines.
        diffs[i] = {i < 120 ? -1.0 : i < 122 ? 0.0 : 2.0, 0};
    }
    // A serial ware: two missing and one surplus, whatever its difference column says.
    rows[124][wcStrict] = QStringLiteral("1");
    rows[124][wcSerials] = QStringLiteral("S1\r\r1\rS2\r\r1\rS3\r\r2\rS4\r\r0\r");
    const auto loss = DraftLines(rows, diffs, 133);
    ASSERT_EQ(loss.size(), 121u);
    EXPECT_EQ(loss.back().qty, 2);
    EXPECT_EQ(loss.back().serials, QStringLiteral("S1\r\rS2\r\r"));
    const auto overflow = DraftLines(rows, diffs, 134);
    ASSERT_EQ(overflow.size(), 3u);
    EXPECT_EQ(overflow[0].qty, 2);
    EXPECT_EQ(overflow[2].qty, 1);

    // A draft takes one line fewer than the limit: 120 lines at 50 give 49 + 49 + 22. No lines
    // give no draft at all, not an empty one.
    struct Split
    {
        int lines, limit;
        std::vector<size_t> sizes;
    } splits[] = {{120, 50, {49, 49, 22}}, {12, 6, {5, 5, 2}}, {49, 50, {49}}, {0, 50, {}}};
    for (const Split& s : splits) {
        const auto drafts = SplitIntoDrafts(std::vector<TDraftLine>(size_t(s.lines)), s.limit);
        std::vector<size_t> sizes;
        for (const auto& d : drafts)
            sizes.push_back(d.size());
        EXPECT_EQ(sizes, s.sizes) << s.lines << "/" << s.limit;
    }
    // The two cost figures pass through unchanged for a first argument of 3 and become 0 for 0.
    EXPECT_EQ(DraftBatchCost(3, 40, 8), std::make_pair(40.0, 8.0));
    EXPECT_EQ(DraftBatchCost(0, 40, 8), std::make_pair(0.0, 0.0));
}
