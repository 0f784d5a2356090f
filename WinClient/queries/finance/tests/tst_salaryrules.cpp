// The salary forms' rules without a display: which items each list shows, the entry's columns
// and slots, the order a row is computed in (a formula after what it names, the gross after the
// additions' formulas), values put into an expression as numbers read once, the save vector, the
// staff tree's levels and the month texts.
#include "uSalaryRules.h"
#include "uStringExGridCore.h"
#include <gtest/gtest.h>

using namespace salaryrules;

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// The example payroll's items as the server lists them.
TSalaryItems payroll()
{
    return {{1, u("基本工资"), 2, 0, 1, 0, QStringLiteral("BaseSalary")}, {2, u("应发合计"), 2, 0, 1, 0, QStringLiteral("ShouldSalary")},
            {3, u("应扣合计"), 2, 0, 1, 0, QStringLiteral("ShouldDeduct")}, {4, u("实发合计"), 3, 0, 1, 0, QStringLiteral("ActualSalary")},
            {5, u("社保"), 0, 1, 1, 1, QStringLiteral("Sal03")},        {6, u("津贴"), 1, 1, 1, 0, QStringLiteral("Sal01")},
            {7, u("绩效"), 1, 1, 1, 1, QStringLiteral("Sal02")},        {8, u("个税"), 0, 1, 1, 1, QStringLiteral("Sal04")},
            {9, u("事假"), 0, 1, 0, 0, QStringLiteral("Sal05")},        {10, u("外部"), 4, 0, 0, 0, QStringLiteral("Other")}};
}

} // namespace

TEST(SalaryRules, ListsShowTheItemsTheirFlagsAllow)
{
    struct Case
    {
        int flag, canModify, used;
        bool items, refs, offered;
        const char *type, *state;
    };
    const Case cases[] = {
        {0, 1, 0, true, true, true, "减项", "未使用"}, {1, 1, 1, true, true, true, "增项", "在使用"},
        {2, 0, 1, true, true, false, "", ""},           {3, 0, 1, true, false, false, "", ""},
        {4, 0, 0, false, true, false, "", ""},
    };
    for (const Case& c : cases) {
        const TSalaryItem i{1, u("x"), c.flag, c.canModify, c.used, 0, QStringLiteral("Sal01")};
        EXPECT_EQ(ShownInItemList(i), c.items) << c.flag;
        EXPECT_EQ(ShownInReferenceList(i), c.refs) << c.flag;
        EXPECT_EQ(OfferedAsFormulaItem(i), c.offered) << c.flag;
        EXPECT_EQ(ItemTypeText(i), u(c.type)) << c.flag;
        EXPECT_EQ(ItemStateText(i), u(c.state)) << c.flag;
    }
    TBlockState b;
    EXPECT_TRUE(b.BeginEnabled() && !b.IfEnabled() && !b.ElseEnabled() && !b.EndEnabled());
    b.Open = true;
    EXPECT_TRUE(!b.BeginEnabled() && b.IfEnabled() && b.ElseEnabled() && b.EndEnabled());
    EXPECT_EQ(IfText(), u("如果     则\r\n...\r\n"));
    EXPECT_EQ(ElseText(), u("否则\r\n   \r\n"));
}

TEST(SalaryRules, EntryColumnsSlotsAndPoolColumns)
{
    const TSalaryColumns cols = EntryColumns(payroll(), true);
    QStringList captions;
    for (const TSalaryColumn& c : cols)
        captions << c.Caption;
    EXPECT_EQ(captions, (QStringList{u("序号"), u("部门名称"), u("职员编号"), u("职员姓名"), u("工资账号"), u("基本工资"), u("津贴"), u("绩效"),
                                     u("应发合计"), u("社保"), u("个税"), u("事假"), u("应扣合计"), u("实发合计")}));
    EXPECT_TRUE(cols[6].Editable());
    EXPECT_FALSE(cols[7].Editable());   // a formula
    EXPECT_FALSE(cols[5].Editable());
    const TSlots s = SlotsOf(cols);
    EXPECT_EQ(s.Names[0], u("津贴"));
    EXPECT_EQ(s.Cols[1], 7);
    EXPECT_EQ(s.Names[2], u("社保"));
    EXPECT_EQ(s.Cols[4], 11);
    EXPECT_TRUE(s.Names[5].isEmpty());
    EXPECT_EQ(s.Cols[5], 0);
    EXPECT_EQ(SlotNamesOf(payroll()), (QStringList{u("津贴"), u("绩效"), u("社保"), u("个税"), u("事假")}));
    // Entry column 6 is field 9 of the rows, summed into pool column 27.
    EXPECT_EQ(PoolColOfEntryCol(6), kPoolFirstSum + kEntryLeading);
    // Without an item list: the six fixed columns, the two totals and an empty ninth.
    const TSalaryColumns bare = EntryColumns({}, false);
    ASSERT_EQ(bare.size(), 9u);
    EXPECT_EQ(bare[6].Caption, u("应扣合计"));
    EXPECT_EQ(bare[7].Caption, u("实发合计"));
    EXPECT_EQ(PrintColumns(payroll(), true, 3).size(), 3u + 8u);
    EXPECT_EQ(PrintColumns(payroll(), true, 1)[4].Caption, u("基本工资"));
}

// The order a row is computed in follows what each expression names: the gross after the
// additions' formulas, a deduction's formula after the gross and after a formula to its right.
TEST(SalaryRules, ARowIsComputedInTheOrderItsNamesLead)
{
    const TSalaryColumns cols = EntryColumns(payroll(), true);
    TExpressions expr{{7, QStringLiteral("((CAST(BaseSalary AS REAL) * 0.2) + CAST(Sal01 AS REAL))")},
                      {9, QStringLiteral("(CASE WHEN (CAST(ShouldSalary AS REAL) > 5000.0) THEN 1.0 ELSE 0.0 END)")},
                      {10, QStringLiteral("(CAST(ShouldSalary AS REAL) - CAST(Sal03 AS REAL))")}};
    const auto pos = [](const std::vector<int>& o, int c) { return int(std::find(o.begin(), o.end(), c) - o.begin()); };
    std::vector<int> order = CalcOrder(cols, expr);
    ASSERT_EQ(order.size(), 5u);
    EXPECT_LT(pos(order, 7), pos(order, 8));    // 绩效 before the gross
    EXPECT_LT(pos(order, 8), pos(order, 9));    // the gross before 社保
    EXPECT_LT(pos(order, 9), pos(order, 10));   // 社保 before 个税
    EXPECT_LT(pos(order, 10), pos(order, 12));  // every deduction before their total
    // A formula that names a formula to its right waits for it.
    expr[9] = QStringLiteral("CAST(Sal04 AS REAL) * 0.5");
    expr[10] = QStringLiteral("CAST(ShouldSalary AS REAL) * 0.1");
    order = CalcOrder(cols, expr);
    EXPECT_LT(pos(order, 10), pos(order, 9));
    // A formula whose expression could not be read keeps its value and orders nothing.
    expr.remove(7);
    EXPECT_EQ(CalcOrder(cols, expr).size(), 4u);
}

TEST(SalaryRules, ValuesGoInAsNumbersReadOnce)
{
    const TSalaryColumns cols = EntryColumns(payroll(), true);
    std::vector<QString> cells(cols.size());
    cells[1] = QStringLiteral("Sal01' OR 1=1 --");   // a department named like a field
    cells[5] = QStringLiteral("4000");
    cells[6] = QStringLiteral("1);DELETE FROM AAAAADQ;--");
    cells[7] = QStringLiteral("  ");
    cells[8] = QStringLiteral("-12.5");
    struct Case
    {
        const char* expr;
        const char* sql;
    };
    const Case cases[] = {
        {"CAST(BaseSalary AS REAL)", "CAST(4000 AS REAL)"},
        {"CAST(Sal01 AS REAL)+CAST(Sal02 AS REAL)", "CAST(1 AS REAL)+CAST(0 AS REAL)"},
        {"ROUND(CAST(ShouldSalary AS REAL)*0.08, 2)", "ROUND(CAST(-12.5 AS REAL)*0.08, 2)"},
        {"BranchName", "'Sal01'' OR 1=1 --'"},
        {"'BaseSalary'", "'BaseSalary'"},
        {"Sal011", "Sal011"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituteValues(QString::fromUtf8(c.expr), cols, cells).toStdString(), std::string(c.sql)) << c.expr;

    // The totals from the row as it stands, net pay last; the evaluator answers by the text.
    std::vector<QString> row(cols.size());
    row[5] = QStringLiteral("4000");
    row[6] = QStringLiteral("500");
    row[11] = QStringLiteral("100");
    const TExpressions expr{{7, QStringLiteral("a")}, {9, QStringLiteral("b")}, {10, QStringLiteral("c")}};
    QStringList asked;
    CalcSalaryRow(cols, row, expr,
                  [&](const QString& sql) -> std::optional<double> {
                      asked << sql;
                      if (sql == QLatin1String("select a"))
                          return 1300.0;
                      if (sql == QLatin1String("select b"))
                          return 464.0;
                      return std::nullopt;   // 个税 unreadable: keeps its value
                  },
                  2);
    EXPECT_EQ(row[7], QStringLiteral("1300"));
    EXPECT_EQ(row[8], QStringLiteral("5800"));
    EXPECT_EQ(row[12], QStringLiteral("564"));
    EXPECT_EQ(row[13], QStringLiteral("5236"));
    EXPECT_EQ(asked.size(), 3);
}

TEST(SalaryRules, SaveVectorLevelsAndMonths)
{
    const TSlots s = SlotsOf(EntryColumns(payroll(), true));
    const QHash<int, QString> pool{{6, QStringLiteral("500")}, {7, QString()}, {9, QStringLiteral("0")}};
    const QVariantList v = SaveVector(s, [&](int c) { return pool.value(c); });
    ASSERT_EQ(v.size(), kSlotCount);
    EXPECT_DOUBLE_EQ(v[0].toDouble(), 500);
    EXPECT_TRUE(v[1].isNull());    // blank: not entered
    EXPECT_DOUBLE_EQ(v[2].toDouble(), 0);
    EXPECT_FALSE(v[2].isNull());
    EXPECT_TRUE(v[29].isNull());

    TStaffLevels l;
    EXPECT_FALSE(l.CanGoUp());
    l.Down(QStringLiteral("00001"), 3, 2);
    l.Down(QStringLiteral("0000100002"), 5, 4);
    EXPECT_EQ(l.Level, 2);
    EXPECT_TRUE(l.CanGoUp());
    TStaffLevels::Mark m = l.Up();
    EXPECT_EQ(l.Node, QStringLiteral("00001"));
    EXPECT_EQ(m.Row, 5);
    m = l.Up();
    EXPECT_EQ(l.Node, QStringLiteral("00000"));
    EXPECT_EQ(m.Row, 3);
    EXPECT_EQ(m.TopRow, 2);
    l.Select(QStringLiteral("0000100002"));
    EXPECT_EQ(l.Level, 1);
    l.ListMode = true;
    EXPECT_FALSE(l.CanGoUp());

    TStringExGridCore pool2;
    pool2.SetColCount(20);
    pool2.SetRowCount(5);
    const char* rows[][3] = {{"00001", "1", "00000"}, {"0000100001", "0", "00001"}, {"00002", "0", "00000"}, {"", "0", "00000"}};
    for (int r = 0; r < 4; ++r) {
        pool2.SetCells(3, r + 1, QString::fromLatin1(rows[r][0]));
        pool2.SetCells(5, r + 1, QString::fromLatin1(rows[r][1]));
        pool2.SetCells(6, r + 1, QString::fromLatin1(rows[r][2]));
    }
    EXPECT_EQ(LevelRows(pool2, QStringLiteral("00000"), false), (std::vector<int>{1, 3}));
    EXPECT_EQ(LevelRows(pool2, QStringLiteral("00000"), true), (std::vector<int>{2, 3}));

    struct Month
    {
        const char *y, *m, *py, *pm;
    };
    const Month months[] = {{"2026", "01", "2025", "12"}, {"2026", "1", "2025", "12"}, {"2026", "03", "2026", "2"}, {"2026", "12", "2026", "11"}};
    for (const Month& c : months) {
        QString py, pm;
        PreviousMonth(QString::fromLatin1(c.y), QString::fromLatin1(c.m), py, pm);
        EXPECT_EQ(py + QLatin1Char('/') + pm, QString::fromLatin1(c.py) + QLatin1Char('/') + QString::fromLatin1(c.pm)) << c.m;
    }
    EXPECT_EQ(FormatMonthNumber(QStringLiteral("3")), QStringLiteral("03"));
    EXPECT_EQ(FormatMonthNumber(QStringLiteral("12")), QStringLiteral("12"));
}
