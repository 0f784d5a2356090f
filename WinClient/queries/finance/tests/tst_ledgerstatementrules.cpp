// The rules of the account-subject statements and of the cash and bank daily report, without a
// display: the profit statement's 【利润】 row (also over a range without income or expenditure),
// the balance sheet's two sides with their own counters and the totals below the longer side,
// the opening balance sheet's single column, the indentation, the period label and the period
// 13 stand-in; the cash report's figures worked from the server's (a table), its row number with
// the arrow, its size and who may enter adjustments; the department matrix: amounts by department
// id (two departments of one name apart), everything else in 其它部门, parents summing their
// subtrees, unlisted subjects apart, the profit row; the finance package's mappings: the subject
// grid's size and indentation, which rows take or lose a mapping, the quoted statements, the
// direction text and the dialog's refusals in order.
#include "uQueryAccountSubjectRules.h"
#include "uDeptMatrixRules.h"
#include "uQueryCashDateReportRules.h"
#include "uFinancePortRules.h"
#include <gtest/gtest.h>

namespace {

// The roots are filled by position: assets, liabilities, equity, income, expenditure, then the
// profit subject. The balance sheet sorts its sides by the first three, and the profit row is
// worked from the fourth and fifth and carries the sixth as its id, so a swapped pair changes the
// figures without a compile error.
const TSubjectRoots kRoots{QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00005"),
                           QStringLiteral("00003"), QStringLiteral("00004"), QStringLiteral("0000500002")};

// Opening, now and toEnd are three doubles in a row, so the order matters at each call. Ids and
// codes are plain ASCII, while names need fromUtf8 for the Chinese text.
TSubjectRow subject(const char* id, const char* code, const char* name, int level, double opening, double now, double toEnd)
{
    return {QLatin1String(id), QLatin1String(code), QString::fromUtf8(name), level, opening, now, toEnd};
}

} // namespace

TEST(AccountSubjectRules, TheProfitStatementEndsWithItsProfitRow)
{
    // Profit comes from the two root rows alone: 200 - 170 = 30 and 250 - 190 = 60. Adding the
    // child row 301 as well would count its 200 twice. The row 00006 is neither root and stays out
    // of the result.
    const QList<TSubjectRow> rows{subject("00003", "3", "收入", 1, 0, 200, 250), subject("0000300001", "301", "销售收入", 2, 0, 200, 250),
                                  subject("00004", "4", "费用", 1, 0, 170, 190), subject("00006", "6", "成本", 1, 0, 0, 0)};
    const TSubjectGrid g = FillAccountSubjectGrid(QLatin1Char('S'), rows, kRoots);
    ASSERT_EQ(g.Rows.size(), 5);
    // The cells are row number, code, name, now and toEnd; this kind leaves the opening figure
    // out. Level 2 puts two blanks before the name.
    EXPECT_EQ(g.Rows[1], (QStringList{"2", "301", "  销售收入", "200", "250"}));
    EXPECT_EQ(g.Rows[4], (QStringList{"5", "", "【利润】", "30", "60"}));
    EXPECT_EQ(g.IDs[4], QStringLiteral("0000500002"));
    // Five rows still give a grid of 28, so a short statement keeps a minimum size.
    EXPECT_EQ(g.RowCount, 28);
    // Nothing booked: the profit row shows 0 for both figures.
    const TSubjectGrid empty = FillAccountSubjectGrid(QLatin1Char('S'), {subject("00006", "6", "成本", 1, 0, 0, 0)}, kRoots);
    EXPECT_EQ(empty.Rows.last(), (QStringList{"2", "", "【利润】", "0", "0"}));
}

TEST(AccountSubjectRules, TheBalanceSheetFillsTwoSidesAndTotalsBelowTheLongerOne)
{
    // Each side shows opening and opening plus toEnd, so assets end at 100 + 60 = 160; the now
    // figure of 5 enters no cell. The totals add only the root rows: 40 + 60 = 100 and 50 + 110 =
    // 160 on the right, which is why both sides agree.
    const QList<TSubjectRow> rows{subject("00001", "1", "资产", 1, 100, 5, 60),      subject("0000100003", "103", "现金", 2, 100, 5, 60),
                                  subject("00002", "2", "负债", 1, 40, 0, 10),       subject("0000200001", "201", "应付账款", 2, 40, 0, 10),
                                  subject("00005", "5", "所有者权益", 1, 60, 5, 50), subject("0000500002", "502", "本年利润", 2, 0, 5, 50)};
    const TSubjectGrid g = FillAccountSubjectGrid(QLatin1Char('T'), rows, kRoots);
    ASSERT_EQ(g.Rows.size(), 5) << "four right-hand rows, then the totals";
    EXPECT_EQ(g.Rows[0], (QStringList{"1", "资产", "100", "160", "负债", "40", "50"}));
    EXPECT_EQ(g.Rows[1], (QStringList{"2", "  现金", "100", "160", "  应付账款", "40", "50"}));
    // The left side has run out after two rows, so its cells are empty strings rather than zeros,
    // while the row number goes on with the longer side.
    EXPECT_EQ(g.Rows[3], (QStringList{"4", "", "", "", "  本年利润", "0", "50"}));
    EXPECT_EQ(g.Rows[4], (QStringList{"", "资产总计：", "100", "160", "负债及权益总计：", "100", "160"}));
    EXPECT_EQ(AccountSubjectColumns(QLatin1Char('T')).size(), 7);
    EXPECT_EQ(AccountSubjectColumns(QLatin1Char('T'))[5], QStringLiteral("　年初余额;"));
}

TEST(AccountSubjectRules, KindsLayoutsAndLabels)
{
    // The opening balance sheet shows 75 and drops both 9s, which are there to reveal a wrong
    // column.
    const TSubjectGrid b = FillAccountSubjectGrid(QLatin1Char('B'), {subject("0000100003", "103", "现金", 2, 75, 9, 9)}, kRoots);
    EXPECT_EQ(b.Rows[0], (QStringList{"1", "103", "  现金", "75"}));
    EXPECT_EQ(AccountSubjectColumns(QLatin1Char('B')).size(), 4);
    QList<TSubjectRow> many;
    for (int i = 0; i < 30; ++i)
        many << subject("0000100003", "103", "现金", 1, 0, 0, 0);
    // Past the minimum the grid grows with the data: 30 rows give 30 + 2 = 32.
    EXPECT_EQ(FillAccountSubjectGrid(QLatin1Char('C'), many, kRoots).RowCount, 32);
    // Two blanks for each level beyond the first, so level 3 gives four.
    EXPECT_EQ(IndentedSubjectName(QStringLiteral("运杂费"), 3), QStringLiteral("    运杂费"));

    // Which buttons each statement kind offers, with its caption. B offers none of the four and T
    // only the choice of month; distribution belongs to O and S alone.
    const struct
    {
        char kind;
        bool compare, detail, month, distribution;
        const char* caption;
    } kinds[] = {
        {'A', true, true, true, false, "资产负债表（树型表）"}, {'B', false, false, false, false, "期初资产负债表（树型表）"},
        {'C', true, true, true, false, "现金及银行统计"},       {'E', true, true, true, false, "费用支出统计"},
        {'G', true, true, true, false, "固定资产"},             {'O', true, true, true, true, "其它收入统计"},
        {'S', true, true, true, true, "经营情况表（利润表）"},   {'T', false, false, true, false, "资产负债表（平衡表）"},
    };
    for (const auto& k : kinds) {
        const TSubjectButtons b = AccountSubjectButtons(QLatin1Char(k.kind));
        EXPECT_EQ(b.Compare, k.compare) << k.kind;
        EXPECT_EQ(b.Detail, k.detail) << k.kind;
        EXPECT_EQ(b.SelectMonth, k.month) << k.kind;
        EXPECT_EQ(b.Distribution, k.distribution) << k.kind;
        EXPECT_EQ(AccountSubjectCaption(QLatin1Char(k.kind)), QString::fromUtf8(k.caption)) << k.kind;
    }
    // A range that starts and ends in the same month shrinks to the single month.
    EXPECT_EQ(AccountSubjectPeriodLabel(3, 3), QStringLiteral("3月"));
    EXPECT_EQ(AccountSubjectPeriodLabel(1, 3), QStringLiteral("1-3月"));
    EXPECT_EQ(AccountSubjectRangeCaption(QStringLiteral("费用支出统计"), QStringLiteral("期初"), QStringLiteral("2024-03-31")),
              QStringLiteral("费用支出统计【期初】至【2024-03-31】"));
    // Period 13 is replaced by the second argument, here 4; an ordinary period such as 2 is kept
    // and the second argument ignored.
    EXPECT_EQ(ChosenAccountPeriod(13, 4), 4);
    EXPECT_EQ(ChosenAccountPeriod(2, 4), 2);
}

TEST(CashDateReportRules, FiguresRowNumbersSizeAndWhoMayAdjust)
{
    // With the inputs called a to g in order, the cells are a+b-c, d-b, f, e-c, g and the closing
    // balance. In the first row that is 100+30-10 = 120, 50-30 = 20, 5, 25-10 = 15 and 2, closing
    // at 120+20+5-15-2 = 128. The second row lets the opening go negative, and the third shows
    // 0.005 rounding up to 0.01.
    const struct
    {
        TCashFigures f;
        QStringList cells;
    } figures[] = {
        {{100, 30, 10, 50, 25, 5, 2}, {"120", "20", "5", "15", "2", "128"}},
        {{0, 0, 100, 150, 100, 0, 0}, {"-100", "150", "0", "0", "0", "50"}},
        {{0, 0, 0, 0, 0, 0.005, 0}, {"0", "0", "0.01", "0", "0", "0.01"}},
    };
    for (const auto& k : figures)
        EXPECT_EQ(CashReportMoneyCells(k.f), k.cells) << k.cells.join(QLatin1Char(' ')).toStdString();
    // The arrow appears when the second argument is above zero, here 3, and is left off for 0.
    EXPECT_EQ(CashReportRowNumber(2, 3), QStringLiteral("2 ↓"));
    EXPECT_EQ(CashReportRowNumber(2, 0), QStringLiteral("2"));
    // The same sizing as the statements: at least 28, otherwise two more than the rows.
    EXPECT_EQ(CashReportRowCount(3), 28);
    EXPECT_EQ(CashReportRowCount(30), 32);
    // The choice's index is turned into the value for the query; index 0 gives an empty string
    // instead of a letter.
    EXPECT_EQ(CashRedModeValue(0), QString());
    EXPECT_EQ(CashRedModeValue(1), QStringLiteral("F"));
    EXPECT_EQ(CashRedModeValue(2), QStringLiteral("T"));

    // Operator 00000 may adjust whatever is chosen, even with nothing chosen. The other operator
    // may do so only when the chosen id equals the own one, so an empty choice is refused.
    const struct
    {
        const char *op, *chosen, *own;
        bool may;
    } who[] = {
        {"00000", "", "00001", true},       {"00000", "00002", "00001", true}, {"00003", "00001", "00001", true},
        {"00003", "", "00001", false},      {"00003", "00002", "00001", false},
    };
    for (const auto& k : who)
        EXPECT_EQ(MayAdjustCash(QLatin1String(k.op), QLatin1String(k.chosen), QLatin1String(k.own)), k.may) << k.op << "/" << k.chosen;
}

TEST(DeptMatrixRules, AmountsGoToTheirDepartmentByIdAndEveryOtherToOtherDepartmentsAndParentsSumTheirSubtrees)
{
    // The hierarchy lies in the ids, five characters a level: both longer ids begin with
    // 0000400003, so their amounts add up into that row.
    const QList<TMatrixEntity> subjects{{"0000400003", "经营费用"}, {"000040000300005", "运杂费"}, {"000040000300006", "优惠"}};
    // Two departments of one name keep a column each.
    const QList<TMatrixEntity> departments{{"00001", "一部"}, {"00003", "一部"}};
    // Amounts for the unlisted department 00002 and for an empty department id both land in the
    // last column. For 运杂费 that is 10 + 20 = 30 beside 30 for 00001, total 60; the parent adds 优惠
    // with 15 and reaches 75.
    const QList<TMatrixAmount> amounts{{"000040000300005", "00001", 30}, {"000040000300005", "00002", 10}, // a deleted department
                                       {"000040000300005", "", 20},      {"000040000300006", "", 10},
                                       {"000040000300006", "00003", 5},  {"0000499999", "00001", 7}};     // an unlisted subject
    TDeptMatrixSpec spec;
    spec.UnlistedRow = true;
    const TDeptMatrix m = BuildDeptMatrix(subjects, departments, amounts, spec);
    ASSERT_EQ(m.Rows.size(), 4);
    // The list is taken by value, so m keeps its padding for the width and indentation checks
    // further down.
    auto trimmed = [](QStringList l) {
        for (QString& s : l)
            s = s.trimmed();
        return l;
    };
    EXPECT_EQ(trimmed(m.Rows[0]), (QStringList{"1", "经营费用", "75.00", "30.00", "5.00", "40.00"}));
    EXPECT_EQ(trimmed(m.Rows[1]), (QStringList{"2", "运杂费", "60.00", "30.00", "", "30.00"}));
    EXPECT_EQ(trimmed(m.Rows[2]), (QStringList{"3", "优惠", "15.00", "", "5.00", "10.00"}));
    // The 7 stands in a row of its own without number or name; the parent's total stays 75, not
    // 82.
    EXPECT_EQ(trimmed(m.Rows[3]), (QStringList{"", "", "7.00", "7.00", "", ""})) << "unlisted, in no sum";
    EXPECT_EQ(m.Rows[0][1], QStringLiteral("   经营费用")) << "three blanks a level beyond the first";
    EXPECT_EQ(m.Rows[1][1], QStringLiteral("      运杂费"));
    EXPECT_EQ(m.Rows[0][2], QStringLiteral("     75.00")) << "ten characters wide";
    // No amounts: every total 0 with two decimals, the department cells empty.
    const TDeptMatrix empty = BuildDeptMatrix(subjects, departments, {}, spec);
    // A total is written even when it is zero, padded to the same ten characters, whereas a
    // department cell without an amount stays blank.
    EXPECT_EQ(empty.Rows[0][2], QStringLiteral("      0.00"));
    EXPECT_TRUE(empty.Rows[0][3].isEmpty());
}

TEST(DeptMatrixRules, TheProfitRowIsIncomeLessExpenditurePerColumn)
{
    // The profit row subtracts column by column: total 200 - 170 = 30, department 00001 0 - 30 =
    // -30, other departments 200 - 140 = 60. The last two add up to the total again.
    const QList<TMatrixEntity> subjects{{"00003", "收入"}, {"0000300001", "销售收入"}, {"00004", "费用"}, {"0000400001", "销售成本"}};
    const QList<TMatrixEntity> departments{{"00001", "一部"}};
    const QList<TMatrixAmount> amounts{{"0000300001", "", 200}, {"0000400001", "00001", 30}, {"0000400001", "", 140}};
    TDeptMatrixSpec spec;
    spec.Decimals = 4;
    spec.ProfitRow = true;
    spec.IncomeID = QStringLiteral("00003");
    spec.OutlayID = QStringLiteral("00004");
    spec.ProfitID = QStringLiteral("0000500002");
    TDeptMatrix m = BuildDeptMatrix(subjects, departments, amounts, spec);
    ASSERT_EQ(m.Rows.size(), 5);
    EXPECT_EQ(m.Rows[4][1], QStringLiteral("【利润】"));
    EXPECT_EQ(m.Rows[4][2].trimmed(), QStringLiteral("30.0000"));
    EXPECT_EQ(m.Rows[4][3].trimmed(), QStringLiteral("-30.0000"));
    EXPECT_EQ(m.Rows[4][4].trimmed(), QStringLiteral("60.0000"));
    EXPECT_EQ(m.IDs[4], QStringLiteral("0000500002"));
    // One subject as income and expenditure: 0 everywhere.
    spec.IncomeID = spec.OutlayID = QStringLiteral("00003");
    m = BuildDeptMatrix(subjects, departments, amounts, spec);
    // The profit row writes its zeros out in every amount column instead of leaving them blank.
    // mid(2) skips the row number and the name.
    EXPECT_EQ(m.Rows[4].mid(2), (QStringList{"    0.0000", "    0.0000", "    0.0000"}));
    // The percent sign is the SQL LIKE wildcard: no company matches everything, 00000 matches each
    // id beginning with it, and 00002 stays an exact id.
    EXPECT_EQ(DeptMatrixCompanyPattern(QString()), QStringLiteral("%"));
    EXPECT_EQ(DeptMatrixCompanyPattern(QStringLiteral("00000")), QStringLiteral("00000%"));
    EXPECT_EQ(DeptMatrixCompanyPattern(QStringLiteral("00002")), QStringLiteral("00002"));
}

TEST(FinancePortRules, TheSubjectGridAndWhichRowsTakeAMapping)
{
    // At least 30 rows, otherwise two more than the subjects: 28 just reaches the minimum and 40
    // gives 42.
    EXPECT_EQ(FinancePortGridRows(0), 30);
    EXPECT_EQ(FinancePortGridRows(28), 30);
    EXPECT_EQ(FinancePortGridRows(40), 42);
    EXPECT_EQ(FinancePortSubjectText(QStringLiteral("现金"), 1), QStringLiteral("现金"));
    // This grid indents five blanks a level beyond the first, unlike the two of the statements and
    // the three of the matrix.
    EXPECT_EQ(FinancePortSubjectText(QStringLiteral("现金"), 3), QString(10, QLatin1Char(' ')) + QStringLiteral("现金"));
    EXPECT_EQ(FinancePortSubjectText(QStringLiteral("现金"), 5), QString(20, QLatin1Char(' ')) + QStringLiteral("现金"));

    // (SelfID, NodeSum): a leaf is written, a group or a row without a count refused; clearing a
    // row below the last subject does nothing.
    struct Case
    {
        const char* self;
        const char* nodeSum;
        TMappingAction set, clear;
    } cases[] = {{"0000100001", "0", TMappingAction::Write, TMappingAction::Write},
                 {"00001", "3", TMappingAction::Refuse, TMappingAction::Refuse},
                 {"", "", TMappingAction::Refuse, TMappingAction::Nothing},
                 {"00002", "", TMappingAction::Refuse, TMappingAction::Refuse}};
    // Setting looks at the node count alone, and an empty count is not taken as zero. Clearing
    // also looks at the id, which is how a row with neither becomes Nothing instead of Refuse.
    for (const Case& c : cases) {
        EXPECT_EQ(FinancePortSetAction(QLatin1String(c.nodeSum)), c.set) << c.self;
        EXPECT_EQ(FinancePortClearAction(QLatin1String(c.self), QLatin1String(c.nodeSum)), c.clear) << c.self;
    }
    // The ids go as literals, a quote doubled.
    EXPECT_EQ(FinancePortMappingSQL(QStringLiteral("00001"), QStringLiteral("a'b")),
              QStringLiteral("UPDATE AAAAAAC SET CWAccountID = 'a''b' WHERE SelfID = '00001'"));
    // Removing a mapping writes an empty string, not NULL.
    EXPECT_EQ(FinancePortMappingSQL(QStringLiteral("00001"), QString()), QStringLiteral("UPDATE AAAAAAC SET CWAccountID = '' WHERE SelfID = '00001'"));
    // Order is a reserved word in SQL, so the column name needs its brackets.
    EXPECT_EQ(FinancePortSwitchSQL(false), QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE ([Order] = 90)"));
}

TEST(FinancePortRules, TheBillMappingDirectionAndTheDialogsRefusalsInOrder)
{
    // Only "0" gives a plus; the other values here, the empty one included, give a minus.
    for (const auto& [value, text] : {std::pair{"0", "+"}, {"1", "-"}, {"2", "-"}, {"", "-"}})
        EXPECT_EQ(AccountLinkDirectionText(QLatin1String(value)), QLatin1String(text)) << value;
    // The checks stop at the first gap, and field gives the index of the input at fault. A single
    // blank counts as empty in the third case; a complete entry yields an empty text and -1.
    struct Case
    {
        const char *type, *account, *theirs;
        const char* refusal;
        int field;
    } cases[] = {{"", "", "", "单据类型不能为空!", 0},
                 {"11", "", "", "业务科目不能为空!", 1},
                 {"11", "00001", " ", "财务科目不能为空", 2},
                 {"11", "00001", "00002", "", -1}};
    for (const Case& c : cases) {
        // 99 is no expected result, so the comparison fails if the function leaves field unset,
        // also when nothing is refused.
        int field = 99;
        EXPECT_EQ(AccountLinkSaveRefusal(QLatin1String(c.type), QLatin1String(c.account), QLatin1String(c.theirs), field),
                  QString::fromUtf8(c.refusal));
        EXPECT_EQ(field, c.field);
    }
}
