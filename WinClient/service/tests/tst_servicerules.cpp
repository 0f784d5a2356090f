// The after-sale rules without a display: the list's filters with ids kept literal, time stamps,
// the next repair number after gaps and deletes, fees rounded to the cent and summed, the repair
// hint, the status query's condition items and SQL, and the CRM editor's checks, messages and
// row values (a short name of four characters, not bytes).
#include "uServiceRecordRules.h"
#include <gtest/gtest.h>

namespace sr = servicerecords;

// FilterFieldOf turns a kind letter and a chosen ID into a column name, and ListFilter joins a
// state condition with a test on that column. The two are checked apart, so the column is handed
// to ListFilter here by hand.
TEST(ServiceRules, ListFiltersKeepIdsLiteral)
{
    EXPECT_EQ(sr::FilterFieldOf(QStringLiteral("C"), QStringLiteral("00001")), QStringLiteral("ClientID"));
    EXPECT_EQ(sr::FilterFieldOf(QStringLiteral("S"), QStringLiteral("00001")), QStringLiteral("SenderID"));
    // Kind B yields no column even with an ID. On the next line an ID of two spaces counts as
    // none, although the string is not empty.
    EXPECT_EQ(sr::FilterFieldOf(QStringLiteral("B"), QStringLiteral("00001")), QString());
    EXPECT_EQ(sr::FilterFieldOf(QStringLiteral("C"), QStringLiteral("  ")), QString());
    // The quote inside the ID is doubled, so A'1 becomes 'A''1' and stays one SQL literal instead
    // of ending it early.
    EXPECT_EQ(sr::ListFilter(QStringLiteral("C"), 2, QStringLiteral("ClientID"), QStringLiteral("A'1")),
              QStringLiteral("OverTime = '' AND ClientID = 'A''1'"));
    // With no column the state condition stands alone, without a dangling AND.
    EXPECT_EQ(sr::ListFilter(QStringLiteral("B"), 1, QString(), QString()), QStringLiteral("OverTime <> ''"));
    // The same state index 2 that gave OverTime = '' for kind C adds no state condition for S, so
    // the index has a meaning only together with its letter.
    EXPECT_EQ(sr::ListFilter(QStringLiteral("S"), 2, QStringLiteral("SenderID"), QStringLiteral("B1")), QStringLiteral("SenderID = 'B1'"));
    EXPECT_EQ(sr::ListFilter(QStringLiteral("C"), 0, QString(), QString()), QString());
    // The word is matched as a whole and without regard to case. "Truth" shares its first letters
    // with "True" and still passes through unchanged.
    EXPECT_EQ(sr::CellText(QStringLiteral("True")), QStringLiteral("是"));
    EXPECT_EQ(sr::CellText(QStringLiteral("FALSE")), QStringLiteral("否"));
    EXPECT_EQ(sr::CellText(QStringLiteral("Truth")), QStringLiteral("Truth"));
}

TEST(ServiceRules, StampsNumbersFeesAndHint)
{
    // Each part is padded to its full width (9:03:07 becomes 09:03:07), so stamps compare as text
    // in time order. A False flag gives the empty string, the same value ListFilter compares
    // OverTime with.
    EXPECT_EQ(sr::TimeStamp(true, QDate(2024, 5, 1), QTime(9, 3, 7)), QStringLiteral("2024-05-01 09:03:07"));
    EXPECT_EQ(sr::TimeStamp(false, QDate(2024, 5, 1), QTime(9, 3, 7)), QString());
    EXPECT_EQ(sr::TimeOfStamp(QStringLiteral(" 2024-05-01 09:03:07 ")), QTime(9, 3, 7));
    // "0" and blank text both mean that nothing is chosen, while leading zeros do not make an ID
    // such as 00001 empty.
    EXPECT_FALSE(sr::Chosen(QStringLiteral("0")));
    EXPECT_FALSE(sr::Chosen(QStringLiteral(" ")));
    EXPECT_TRUE(sr::Chosen(QStringLiteral("00001")));

    EXPECT_EQ(sr::NextRepairNumber({}), QStringLiteral("WX000001"));
    // The highest number counts, not the last in the list: 9 stands before 3, and the result is
    // 10.
    EXPECT_EQ(sr::NextRepairNumber({QStringLiteral("WX000009"), QStringLiteral("WX000003")}), QStringLiteral("WX000010"));
    // A gap left by a delete is not filled: one above the highest.
    EXPECT_EQ(sr::NextRepairNumber({QStringLiteral("WX000001"), QStringLiteral("WX000003")}), QStringLiteral("WX000004"));
    // Entries that are not WX followed by digits are passed over, so this list numbers like an
    // empty one.
    EXPECT_EQ(sr::NextRepairNumber({QStringLiteral("WX-abc"), QStringLiteral("手工1")}), QStringLiteral("WX000001"));
    // Six digits are a minimum width, not a limit: 999999 + 1 gives seven digits. As text
    // WX1000000 sorts before WX999999, so the highest must be found by number.
    EXPECT_EQ(sr::NextRepairNumber({QStringLiteral("WX999999")}), QStringLiteral("WX1000000"));

    EXPECT_EQ(sr::FeeText(QStringLiteral("12.5")), QStringLiteral("12.5"));
    EXPECT_EQ(sr::FeeText(QString()), QStringLiteral("0"));
    EXPECT_EQ(sr::FeeSum(QStringLiteral("12.5"), QStringLiteral("3")), QStringLiteral("15.5"));
    // Text that is no number counts as 0, which leaves 3.005 alone. The expected value comes from
    // FeeText, so the sum and the single fee must round alike, whichever way the half cent goes.
    EXPECT_EQ(sr::FeeSum(QStringLiteral("x"), QStringLiteral("3.005")), sr::FeeText(QStringLiteral("3.005")));
    EXPECT_EQ(sr::RepairHint(QStringLiteral("M-1"), 3), QStringLiteral("提示：此机已经维修过3次！"));
    EXPECT_EQ(sr::RepairHint(QStringLiteral("  "), 12), QString());
    EXPECT_EQ(sr::SerialCountSql(QStringLiteral("a'b")), QStringLiteral("SELECT Count(*) AS Number From AAAAADL WHERE SerialNo = 'a''b'"));
}

TEST(ServiceRules, StatusConditionsAndQueries)
{
    const QString d = QStringLiteral("2024-06-01");
    EXPECT_EQ(sr::ConditionText(sr::ciAll, d), QString());
    // Both dates are ISO text, so comparing strings compares days, and a term ending on the given
    // day still counts as valid.
    EXPECT_EQ(sr::ConditionText(sr::ciFreeLeft, d), QStringLiteral(" and (ServeCount-ServeDone)>0 and ServeTerm<>'' and ServeTerm>='2024-06-01'"));
    // An empty term counts as run out. The brackets are needed because AND binds tighter than OR;
    // without them the second half would ignore the count.
    EXPECT_EQ(sr::ConditionText(sr::ciTermOnly, d), QStringLiteral(" and (ServeCount-ServeDone)>0 and (ServeTerm='' or ServeTerm<'2024-06-01')"));
    EXPECT_EQ(sr::ConditionText(sr::ciCountOnly, d),
              QStringLiteral(" and (ServeCount-ServeDone)<=0 and  ServeTerm<>'' and ServeTerm>='2024-06-01'"));
    EXPECT_EQ(sr::ConditionText(sr::ciBoth, d), QStringLiteral(" and (ServeCount-ServeDone)<=0 and (ServeTerm='' or ServeTerm<'2024-06-01')"));
    // An empty ID and the root 00000 both widen to the LIKE wildcard, while a real ID stays an
    // exact pattern.
    EXPECT_EQ(sr::CompanyPattern(QString()), QStringLiteral("%"));
    EXPECT_EQ(sr::CompanyPattern(QStringLiteral("00000")), QStringLiteral("%"));
    EXPECT_EQ(sr::CompanyPattern(QStringLiteral("00002")), QStringLiteral("00002"));
    EXPECT_TRUE(sr::ComplexionSql(2, QString(), QStringLiteral("x'1"), QString(), QString()).contains(QStringLiteral("ClientID = 'x''1'")));
    // SellID is compared as a number without quotes, so the text must convert as a whole; "12 or
    // 1=1" gives 0, not its leading 12.
    EXPECT_TRUE(sr::ComplexionSql(3, QString(), QString(), QStringLiteral("12 or 1=1"), QString()).contains(QStringLiteral("L.SellID = 0 ")));
}

TEST(ServiceRules, CRMChecksMessagesAndRowValues)
{
    struct Case
    {
        const char* longName;
        const char* receive;
        const char* payable;
        const char* refusal;
    };
    // An empty refusal means the client is accepted. Names are trimmed before both name checks.
    // 0.01 beside 100 is refused, but 0.00001 is too small to count as non-zero, and empty or
    // non-numeric sums count as 0.
    const Case cases[] = {
        {"往来单位", "0", "0", "全名不能为往来单位!"},
        {"  往来单位 ", "0", "0", "全名不能为往来单位!"},
        {"   ", "0", "0", "全名不能为空！"},
        {"", "0", "0", "全名不能为空！"},
        {"甲", "-1", "0", "[应收款]和[应付款]不能为负数！"},
        {"甲", "0", "-0.5", "[应收款]和[应付款]不能为负数！"},
        {"甲", "100", "0.01", "[应收款]和[应付款]不能同时为非零值！"},
        {"甲", "100", "0", ""},
        {"甲", "100", "0.00001", ""},
        {"甲", "", "abc", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sr::CheckCRMClient(QString::fromUtf8(c.longName), QString(), QString::fromUtf8(c.receive), QString::fromUtf8(c.payable)).Text,
                  QString::fromUtf8(c.refusal))
            << c.longName << " " << c.receive << " " << c.payable;
    EXPECT_EQ(sr::ShortNameOf(QStringLiteral("北京华联商厦")), QStringLiteral("北京华联"));
    // These rare characters take two QChars each, so the expected text is six QChars long. Cutting
    // at four QChars would lose "ab".
    EXPECT_EQ(sr::ShortNameOf(QStringLiteral("𠀀𠀁ab𠀂")), QStringLiteral("𠀀𠀁ab"));
    EXPECT_EQ(sr::CRMResultText(-5), QStringLiteral("已经完成开账，不能修改应收应付！"));
    EXPECT_EQ(sr::CRMResultText(-4), QStringLiteral("数据库中已经有相同的记录！"));
    EXPECT_EQ(sr::CRMResultText(-3), QStringLiteral("父亲ID号不存在！"));
    EXPECT_EQ(sr::CRMResultText(-2), QStringLiteral("此记录还有应付款或草稿中有数据,不能再分类！"));
    EXPECT_EQ(sr::CRMResultText(-8), QStringLiteral("此记录已经过账，不能再分类！"));
    EXPECT_EQ(sr::CRMResultText(-1), QStringLiteral("数据库操作失败！"));
    // A code without a message of its own gives empty text, not a general error.
    EXPECT_EQ(sr::CRMResultText(-10), QString());
    // IDs are built from groups of five digits. The parent is the ID without its last group, and a
    // single group has the root 00000 as parent.
    EXPECT_EQ(sr::ParentOf(QStringLiteral("00003")), QStringLiteral("00000"));
    EXPECT_EQ(sr::ParentOf(QStringLiteral("0000300002")), QStringLiteral("00003"));

    sr::TCRMRow row;
    row.NewID = QStringLiteral("0000300002");
    row.ParentID = QStringLiteral("00003");
    row.CodeName = QStringLiteral("K2");
    row.AreaName = QStringLiteral("华北");
    row.ReceiveSumTo = QStringLiteral("100");
    QString t;
    // The second argument picks a column numbering and the third a column in it. The result says
    // whether that column has a value, and the value itself comes back in t.
    EXPECT_TRUE(sr::CRMRowValue(row, 1, 2, t));
    EXPECT_EQ(t, QStringLiteral("2"));
    EXPECT_TRUE(sr::CRMRowValue(row, 1, 3, t));
    EXPECT_EQ(t, row.NewID);
    EXPECT_TRUE(sr::CRMRowValue(row, 1, 4, t));
    EXPECT_EQ(t, QStringLiteral("00003"));
    EXPECT_TRUE(sr::CRMRowValue(row, 1, 5, t));
    EXPECT_EQ(t, QStringLiteral("0"));
    EXPECT_FALSE(sr::CRMRowValue(row, 1, 6, t));
    EXPECT_TRUE(sr::CRMRowValue(row, 0, 1, t));
    EXPECT_EQ(t, QStringLiteral("K2"));
    EXPECT_TRUE(sr::CRMRowValue(row, 0, 13, t));
    EXPECT_EQ(t, QStringLiteral("华北"));
    EXPECT_TRUE(sr::CRMRowValue(row, 0, 14, t));
    EXPECT_EQ(t, QStringLiteral("100"));
    // Column 3 gave NewID under numbering 1 but has no value under 0, so a column number must not
    // be carried from one numbering to the other.
    EXPECT_FALSE(sr::CRMRowValue(row, 0, 3, t));
    EXPECT_FALSE(sr::CRMRowValue(row, 0, 17, t));
}
