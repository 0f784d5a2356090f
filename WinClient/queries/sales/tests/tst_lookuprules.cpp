// The sales lookups' rules without a display: the chart bars read from a grid's cells (a bad
// income draws nothing), the twelve monthly values, the comparison's kinds (the monthly lists'
// 'J' and 'M' as purchases and sales), the lowest-price rows, the year/month/day texts, margins,
// shares and average, the sell-through settings, ratio and thresholds, the day report's layout
// and the single ware lookup's separator row.
#include "uSalesChartRules.h"
#include "uSalesLookupRules.h"
#include <QMap>
#include <gtest/gtest.h>

using namespace saleslookup;

namespace {

// A grid as a map of (column, row) to text.
struct Cells
{
    // A key that was never set reads as an empty string, so a test fills just the cells it needs
    // and the rest of the grid is blank. The lookup uses value(), since operator[] would insert
    // the key and could not be called from a const operator.
    QMap<std::pair<int, int>, QString> m;
    QString operator()(int c, int r) const { return m.value({c, r}); }
};

// Handed to the day report as its formatting callback: kind 1 gives no decimals, other kinds two,
// so 230 becomes "230.00".
QString round(int Kind, double Value)
{
    return QString::number(Value, 'f', Kind == 1 ? 0 : 2);
}

} // namespace

TEST(LookupRules, TheSalesChartReadsEveryIncomeOrNothing)
{
    // Column 1 holds the labels "1" to "4" and column 3 the incomes. Rows 2 and 4 are blank, which
    // is why the good cases expect bars labelled 1 and 3 and no zero bars; "1,047.50" must be read
    // with its comma as 1047.5.
    Cells g;
    const QStringList income{QStringLiteral("80.00"), QString(), QStringLiteral("1,047.50"), QString()};
    for (int r = 1; r <= income.size(); ++r) {
        g.m[{1, r}] = QString::number(r);
        g.m[{3, r}] = income[r - 1];
    }
    struct Case
    {
        QChar kind, measure;
        QString bad;
        bool ok;
        QList<double> values;
        QString title, category;
    };
    for (const Case& k : {Case{QLatin1Char('Y'), QLatin1Char('S'), QString(), true, {80, 1047.5}, QStringLiteral("销售收入 年报 统计"), QStringLiteral("横坐标: 月(会计期间)")},
                          Case{QLatin1Char('D'), QLatin1Char('S'), QString(), true, {80, 1047.5}, QStringLiteral("销售收入 日报 统计"), QStringLiteral("横坐标: 单据编号")},
                          Case{QLatin1Char('M'), QLatin1Char('Z'), QString(), true, {80, 1047.5}, QString(), QStringLiteral("横坐标: 日期")},
                          Case{QLatin1Char('M'), QLatin1Char('S'), QStringLiteral("abc"), false, {}, {}, {}}}) {
        // Each case works on its own copy, so the bad cell written for one case cannot reach
        // another.
        Cells cells = g;
        // Row 2 is blank in the other cases. With "abc" there the whole chart is refused, although
        // rows 1 and 3 are still readable.
        if (!k.bad.isEmpty())
            cells.m[{3, 2}] = k.bad;
        saleschart::YmdChart c;
        // The 5 counts the heading row 0 together with the four data rows.
        EXPECT_EQ(saleschart::YmdChartOf(k.kind, k.measure, cells, 5, c), k.ok);
        if (!k.ok)
            continue;
        QList<double> v;
        QStringList labels;
        for (const saleschart::Bar& b : c.bars)
            v << b.value, labels << b.label;
        EXPECT_EQ(v, k.values);
        EXPECT_EQ(labels, (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        EXPECT_EQ(c.title, k.title);
        EXPECT_EQ(c.categoryNote, k.category);
    }
}

TEST(LookupRules, TheTwelveMonthsAndTheComparisonsKinds)
{
    Cells g;
    // Row 2 is the first month. Text that is no number counts as 0 here and the year is still
    // drawn, unlike the chart above, which refuses it.
    g.m[{2, 2}] = QStringLiteral("5");
    g.m[{2, 3}] = QStringLiteral("x");
    g.m[{2, 4}] = QStringLiteral("7.5");
    // A grid of six rows: the months past row 5 are 0.
    const QList<double> v = saleschart::YearValues(g, 2, 6);
    EXPECT_EQ(v, (QList<double>{5, 0, 7.5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(saleschart::YearLabels().value(11), QStringLiteral("12 月"));
    struct Case
    {
        char in, out;
        const char* title;
        const char* chart;
    };
    for (const Case& k : {Case{'A', 'A', "图形比较-会计科目", "会计科目比较"}, Case{'B', 'B', "图形比较-进货图形", "月进货比较"},
                          Case{'J', 'B', "图形比较-进货图形", "月进货比较"}, Case{'S', 'S', "图形比较-销售图形", "月销售比较"},
                          Case{'M', 'S', "图形比较-销售图形", "月销售比较"}, Case{'X', 0, "", ""}}) {
        const saleschart::CompareKind c = saleschart::CompareKindOf(QLatin1Char(k.in));
        // An unknown kind such as 'X' yields a null character and empty titles; 0 in the table
        // stands for that null.
        EXPECT_EQ(c.kind, k.out ? QChar(QLatin1Char(k.out)) : QChar()) << k.in;
        EXPECT_EQ(c.title, QString::fromUtf8(k.title)) << k.in;
        EXPECT_EQ(c.chartTitle, QString::fromUtf8(k.chart)) << k.in;
    }
    EXPECT_TRUE(saleschart::CompareKindOf(QLatin1Char('A')).line2.isEmpty()) << "one line for a subject";
    // The id "00000" selects the text for all, whatever name is passed with it.
    EXPECT_EQ(saleschart::NameOrAll(QStringLiteral("00000"), QStringLiteral("x"), QStringLiteral("全部商品")), QStringLiteral("全部商品"));
    EXPECT_EQ(saleschart::NameOrAll(QStringLiteral("0000100001"), QStringLiteral("可乐"), QStringLiteral("全部商品")), QStringLiteral("可乐"));
}

TEST(LookupRules, TheLowestPricesShowFiveSuccessiveDifferentPrices)
{
    struct Case
    {
        QList<double> prices;
        QList<int> rows;
    };
    // In the first list the 0 is passed over, 5 is taken at index 1, its repeat skipped, then 4,
    // 6, 3 and 2 make five rows, so the final 1 is left out. A price is compared with the one
    // before it, not with all earlier ones: 3, 4, 3 keeps three rows.
    for (const Case& k : {Case{{0, 5, 5, 4, 6, 3, 2, 1}, {1, 3, 4, 5, 6}}, Case{{}, {}}, Case{{8, 8, 8}, {0}}, Case{{3, 4, 3}, {0, 1, 2}}})
        EXPECT_EQ(LeastPriceRows(k.prices), k.rows);
}

TEST(LookupRules, YearMonthAndDayTextsMarginsSharesAndAverage)
{
    struct Text
    {
        char kind;
        const char* date;
        const char* period;
    };
    for (const Text& k : {Text{'Y', "2025", "2025年"}, Text{'M', "2025", "2025年7月"}, Text{'D', "2025-07-10", "2025年7月10日"}}) {
        // For 'M' the date text is the bare year, and the month appears in the period text alone.
        EXPECT_EQ(GoodsSaleDateText(QLatin1Char(k.kind), 2025, 7, 10), QString::fromLatin1(k.date));
        EXPECT_EQ(GoodsSalePeriodText(QLatin1Char(k.kind), 2025, 7, 10), QString::fromUtf8(k.period));
    }
    // The first number is divided by the second: 38 / 80 is 47.5000%, with four decimals, while a
    // share has two. A zero divisor gives an empty text for both, but the average over 0 days is
    // 0.
    EXPECT_EQ(MarginText(38, 80), QStringLiteral("47.5000%"));
    EXPECT_EQ(MarginText(19, 47), QStringLiteral("40.4255%"));
    EXPECT_TRUE(MarginText(5, 0).isEmpty());
    EXPECT_EQ(ShareText(38, 57), QStringLiteral("66.67%"));
    EXPECT_TRUE(ShareText(38, 0).isEmpty());
    EXPECT_NEAR(AverageIncome(127, 7), 18.142857, 1e-6);
    EXPECT_DOUBLE_EQ(AverageIncome(127, 0), 0);
    // Both end days count and the time of day is ignored: the 10th, 11th and 12th.
    EXPECT_EQ(DaysBetween(QStringLiteral("2025-07-10"), QStringLiteral("2025-07-12 10:00:00")).size(), 3);
    EXPECT_TRUE(DaysBetween(QString(), QString()).isEmpty()) << "a month without bills: no day, not today";
    struct Month
    {
        const char* text;
        bool ok;
    };
    for (const Month& k : {Month{"1", true}, Month{"12", true}, Month{"13", false}, Month{"0", false}, Month{"", false}, Month{"七", false}}) {
        int m = 0;
        EXPECT_EQ(ValidMonth(QString::fromUtf8(k.text), m), k.ok) << k.text;
    }
}

TEST(LookupRules, SellThroughSettingsRatioAndThresholds)
{
    // Blank settings fall back to base 'E', percent 1 and discount 0. Below, "Bxx" counts by its
    // first letter, and the unreadable discount becomes 0 without disturbing the other two.
    const SellThroughSettings none = ReadSettings(QString(), QString(), QString());
    EXPECT_EQ(none.base, QLatin1Char('E'));
    EXPECT_DOUBLE_EQ(none.percent, 1);
    EXPECT_DOUBLE_EQ(none.discount, 0);
    const SellThroughSettings set = ReadSettings(QStringLiteral("Bxx"), QStringLiteral("0.3"), QStringLiteral("abc"));
    EXPECT_EQ(set.base, QLatin1Char('B'));
    EXPECT_DOUBLE_EQ(set.percent, 0.3);
    EXPECT_DOUBLE_EQ(set.discount, 0);
    EXPECT_EQ(SettingKeys(QLatin1Char('F')).percent, QStringLiteral("FULLSALEPERCENT"));
    EXPECT_EQ(SettingKeys(QLatin1Char('U')).discount, QStringLiteral("UNSALEDISCOUNTPERCENT"));
    struct Case
    {
        char kind;
        double sold, base, percent;
        bool listed;
    };
    // 'U' lists a ware whose ratio is at or below the percent, 'F' one at or above it, so 30 / 100
    // against 0.3 is still listed for 'U'. With a base of 0 nothing is divided: 5 sold passes a
    // threshold of 5 and fails 5.1.
    for (const Case& k : {Case{'U', 30, 100, 0.3, true}, Case{'U', 31, 100, 0.3, false}, Case{'F', 5, 0, 5, true}, Case{'F', 5, 0, 5.1, false},
                          Case{'F', 31, 100, 0.3, true}, Case{'U', 0, 0, 1, true}})
        EXPECT_EQ(ListsWare(QLatin1Char(k.kind), SellRatio(k.sold, k.base), k.percent), k.listed) << k.kind << " " << k.sold << "/" << k.base;
    // The fraction becomes a whole percent held within 0 to 100, and the rest is cut off, not
    // rounded: 0.299 gives 29. The pairs must share one type, double and int, or the list does not
    // compile.
    for (const auto& [t, v] : {std::pair{0.3, 30}, std::pair{1.5, 100}, std::pair{-0.1, 0}, std::pair{0.299, 29}})
        EXPECT_EQ(SpinValue(t), v) << t;
    EXPECT_EQ(BaseColumns(QLatin1Char('B')).size(), 2);
    EXPECT_EQ(BaseColumns(QLatin1Char('E')).value(2).caption, QStringLiteral("上期库存"));
    EXPECT_EQ(BaseColumns(QLatin1Char('O')).value(0).field, QStringLiteral("OTHERSTOCKQUANTITY"));
}

TEST(LookupRules, TheDayReportAndThePriceHistoryLayouts)
{
    const DayTotals t{25, 230, 8, 127};
    const QList<DayReportWare> wares{{QStringLiteral("w1"), QStringLiteral("W1"), QStringLiteral("可乐"), {}, {}, 1, 10, 80, 5, 77},
                                     {QStringLiteral("w3"), QStringLiteral("W3"), QStringLiteral("薯片"), {}, {}, 0, 5, 100, 1, 30}};
    const QList<DayReportRow> rows = DayReport(t, wares, &round);
    QStringList got;
    for (const DayReportRow& r : rows)
        got << r.item + QLatin1Char('/') + r.name + QLatin1Char('/') + r.amount + QLatin1Char('/') + r.isSell;
    // The ware's flag decides its half: W3 with 0 appears under purchases with 100, W1 with 1
    // under sales with 77. The subtotals add the wares listed, so 100 stands beside the overall
    // 230.
    EXPECT_EQ(got, (QStringList{QStringLiteral("进货/所有商品/230.00/"), QStringLiteral("/薯片/100.00/0"), QStringLiteral("进货小计//100.00/"),
                                QStringLiteral("销售/所有商品/127.00/"), QStringLiteral("/可乐/77.00/1"), QStringLiteral("销售小计//77.00/")}));
    EXPECT_EQ(rows[1].recNo, QStringLiteral("2")) << "the ware's record in the result";
    const QList<DayReportRow> first = DayReportTotalsOnly(t, &round);
    // Stops the test here if rows are missing, because the lines below index up to 5.
    ASSERT_EQ(first.size(), 6);
    EXPECT_EQ(first[3].item, QStringLiteral("销售"));
    EXPECT_EQ(first[5].item, QStringLiteral("销售"));
    EXPECT_TRUE(first[5].amount.isEmpty());

    // Purchase rows before any sale row need no separator.
    struct Case
    {
        QList<bool> sale;
        QList<bool> separators;
    };
    // The separator is an extra row where sales turn into purchases: two sales and two purchases
    // give five rows, the third being the separator. Purchases followed by a sale get none.
    for (const Case& k : {Case{{true, true, false, false}, {false, false, true, false, false}}, Case{{false, true}, {false, false}},
                          Case{{}, {}}}) {
        QList<PriceRow> records;
        for (bool s : k.sale)
            records << PriceRow{s, {}, {}, {}, {}, {}, {}};
        QList<bool> seps;
        for (const auto& [sep, row] : PriceRows(records))
            seps << sep;
        EXPECT_EQ(seps, k.separators);
    }
    EXPECT_EQ(BalanceText(0, QStringLiteral("10.00")), QStringLiteral("应收款:10.00"));
    EXPECT_EQ(BalanceText(1, QStringLiteral("230.00")), QStringLiteral("应付款:230.00"));
}
