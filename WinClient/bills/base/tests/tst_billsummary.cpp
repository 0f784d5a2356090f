// Bill summaries and index updates: the summary of every type of the table (names in their places,
// the amount as a rounded amount, no summary for other types), the summaries and updates run on a
// real TarvoServer with quotes in names and texts, nothing sent for a bill id of 0, and which
// types may be created in which run mode.
#include "helper_session.h"
#include "TestServer.h"
#include "helper_testbill.h"
#include "uBillSummary.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include <gtest/gtest.h>

// Works in two passes: a sweep checks what the summaries of the listed types share, then a few
// types are compared with their exact text.
TEST(BillSummary, EveryTypeOfTheTable)
{
    ResetKindDecimals();
    // Type 123 is left out on purpose: it is used below as a type that has no summary.
    const QList<int> types = {105, 106, 107, 111, 112, 113, 114, 115, 121, 116, 117, 118, 119, 120, 122, 131, 144, 132,
                              145, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 146, 147, 148, 149, 150, 151,
                              152, 153, 154, 155, 156, 157, 158, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171,
                              229, 172, 228, 173, 174, 175, 176, 177, 178, 180, 182, 183, 184, 185, 186, 187, 190, 188,
                              189, 191, 192, 193, 194, 195, 220, 221, 222, 223, 224, 225, 226, 227, 231, 232, 241, 242,
                              243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 300};
    for (int t : types) {
        // Each name argument has its own marker, so a name put in the wrong place shows up in the
        // exact texts below.
        const QString s = BillSummaryText(t, QStringLiteral("A0"), QStringLiteral("W0"), QStringLiteral("C0"),
                                          QStringLiteral("S0"), QStringLiteral("K0"), 1);
        // This also catches a type that lost its summary, since an empty string cannot end with
        // S0.
        EXPECT_TRUE(s.endsWith(QStringLiteral("S0"))) << t;
        // A brace left over would mean that a placeholder was not replaced.
        EXPECT_FALSE(s.contains(u'{')) << t;
    }
    struct Row
    {
        int type;
        double amount;
        QString text;
    };
    // The amount matters only where the text shows it: 1234.5 appears without a padding zero, and
    // 2.345 is rounded to 2.35. Type 123 must give an empty string even though it gets an amount
    // and all the names.
    const Row rows[] = {
        {117, 0, QStringLiteral("零售【W0】等给【C0】:S0")},
        {171, 1234.5, QStringLiteral("【A0】收到【C0】款1234.5元:S0")},
        {136, 0, QStringLiteral("调拨【W0】等货到【K0】: S0")},
        {143, 0, QStringLiteral("调整【K0】的【W0】等商品的货位: S0")},
        {188, 2.345, QStringLiteral("调账::在【C0】的往来账上亏损2.35元:S0")},
        {185, 0, QStringLiteral("待摊::S0")},
        {300, 0, QStringLiteral("盘点【K0】仓库:S0")},
        {123, 5, QString()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(BillSummaryText(r.type, QStringLiteral("A0"), QStringLiteral("W0"), QStringLiteral("C0"),
                                  QStringLiteral("S0"), QStringLiteral("K0"), r.amount),
                  r.text)
            << r.type;
    // A name that looks like a placeholder stays itself.
    EXPECT_EQ(BillSummaryText(112, QString(), QStringLiteral("{C}"), QStringLiteral("c"), QString(), QString(), 0),
              QStringLiteral("从【c】购进【{C}】等:"));
}

// The statement builders are compared as text, without a server.
TEST(BillSummary, IndexStatementsAndRunModes)
{
    // The guard covers negative ids as well as 0, so -4 gives no statement either.
    EXPECT_TRUE(BillPrintCountSQL(0, 112, 3).isEmpty());
    EXPECT_TRUE(BillSummarySQL(-4, 112, QStringLiteral("x")).isEmpty());
    EXPECT_TRUE(BillUploadedSQL(0, 112).isEmpty());
    EXPECT_TRUE(BillNetPayClearSQL(0, 112, QString()).isEmpty());
    // One statement per table, AAAAABG before AAAAABJ. The comparison is exact, so even a changed
    // space, as in "BillType= 112", fails it.
    EXPECT_EQ(BillPrintCountSQL(7, 112, 3),
              (QStringList{QStringLiteral("UPDATE AAAAABG SET PrintCount = 3 Where BillID = 7 AND BillType= 112"),
                           QStringLiteral("UPDATE AAAAABJ SET PrintCount = 3 Where BillID = 7 AND BillType= 112")}));
    // RunMode is global, so the old value is put back at the end. The checks in between are
    // EXPECTs, which let the test run on to that line after a failure.
    const QChar old = RunMode;
    RunMode = QLatin1Char('w');
    EXPECT_FALSE(CanCreateBillType(221));
    EXPECT_FALSE(CanCreateBillType(229));
    EXPECT_TRUE(CanCreateBillType(112));
    RunMode = QLatin1Char('m');
    EXPECT_TRUE(CanCreateBillType(221));
    RunMode = old;
}

// Adds nothing to its base, but GoogleTest does not allow TEST and TEST_F in one suite, so the
// tests that need a session take a name other than BillSummary.
class BillSummaryServer : public BillSessionTest
{
};

TEST_F(BillSummaryServer, SummaryAndUpdatesOnTheServer)
{
    ResetKindDecimals();
    // The doubled quotes are SQL escapes: the stored names are O'Neil 螺丝 and 甲'公司, each with one
    // quote.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('0000100001', '00000', 'O''Neil 螺丝');"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('00001', '00000', '甲''公司')"));
    QString summary;
    // Takes ids where BillSummaryText takes names, in the same order, so the names in the result
    // must have been looked up in the rows just inserted.
    BuildBillSummary(QString(), QStringLiteral("0000100001"), QStringLiteral("00001"), QString(), QString(), 112, 0, summary);
    EXPECT_TRUE(summary.startsWith(QStringLiteral("从【甲'公司】购进【O'Neil 螺丝】等:"))) << summary.toStdString();
    // The bill must exist first, because the updates only change rows that match both its id and
    // its type.
    StoreTestBill(server, 51, 1);
    UpdateBillSummary(51, 112, summary);
    // The summary contains quotes, so equality here shows that they survived being written into
    // the UPDATE.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Summary FROM AAAAABG WHERE BillID = 51")).toString(), summary);
    UpdateBillPrintCount(51, 112, 4);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PrintCount FROM AAAAABG WHERE BillID = 51")).toInt(), 4);
    MarkBillUploadedToApp(51, 112);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT IsUpAppData FROM AAAAABG WHERE BillID = 51")).toInt(), 1);
    // A number is set first so that clearing it can be seen. In SQL, joining NULL with || gives
    // NULL, so the expected "|refund 'ok'" also shows that the number becomes an empty string and
    // not NULL.
    server.sql(QStringLiteral("UPDATE AAAAABG SET NetPayNumber = 'N1' WHERE BillID = 51"));
    ClearBillNetPayNumber(51, 112, QStringLiteral("refund 'ok'"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT NetPayNumber || '|' || Memo FROM AAAAABG WHERE BillID = 51")).toString(),
              QStringLiteral("|refund 'ok'"));
    // Another type: nothing changes.
    UpdateBillPrintCount(51, 115, 9);
    // The 4 written for type 112 is still there: the id 51 matches, but the type 115 does not.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PrintCount FROM AAAAABG WHERE BillID = 51")).toInt(), 4);
}

TEST_F(BillSummaryServer, NewBillGate)
{
    const QChar old = RunMode;
    RunMode = QLatin1Char('w');
    TfrmTestBill f;
    f.BillType = 227;
    EXPECT_FALSE(f.MayCreateNewBill());
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("此单据为上传单据只能查看不能新建！"));
    // The same form is used again with only BillType changed, so the answer must follow the
    // current type.
    f.BillType = 112;
    EXPECT_TRUE(f.MayCreateNewBill());
    RunMode = old;
}
