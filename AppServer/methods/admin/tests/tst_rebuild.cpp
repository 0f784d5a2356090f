// The system rebuild through a real server, after real postings and a month close: posted bills,
// lines, lots and marks are gone and the current figures equal the openings again (stock lots,
// account and partner balances), the books open on their start date so posting goes on; the
// options clear the openings (back to the opening phase), drafts and orders. The year end of the
// first kind carries the closing figures into the openings and opens the books after the year.
// A clerk is refused both.
#include "helper_admin.h"
#include <gtest/gtest.h>

using namespace admintest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W0', '00000', 'average', 0);
INSERT INTO AAAAAFB (CompanyID, WareID, StockID, Price, Quantity, SumTo) VALUES ('00001', 'W0', 'K1', 2, 5, 10);
UPDATE AAAAAAC SET SumTo00 = 10 WHERE SelfID = '0000100001';
INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo00) VALUES ('00001', '0000100001', 10);
INSERT INTO AAAAABW (ClientID, CompanyID, InitReceiveSumTo) VALUES ('C1', '00001', 7);
)";

class RebuildTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
        // As the opening dialog does: the openings' difference booked as capital, then the books opened.
        ASSERT_EQ(c.result(disp::SettleOpeningCapital, {kAdmin, kCompany, -9}), 0);
        ASSERT_EQ(c.result(disp::OpenBooks, {kAdmin, kCompany, 2024, QStringLiteral("2024-01-01"), 1, -9}), 0);
    }
    int post(int type, double quantity, const QString& date) { return postOne(server, c, ++nextId * 10, type, quantity, date); }
    int rebuild(RawClient& via, const QString& op, int opening, int drafts, int orders)
    {
        return via.result(disp::SystemRebuild, {op, kCompany, opening, drafts, -1, orders, -1, -9});
    }
    QString figures()
    {
        return server
            .scalar(QStringLiteral(
                "SELECT (SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2) || '|' || (SELECT COUNT(*) FROM AAAAAAN) || '|' || "
                "(SELECT COUNT(*) FROM tv_stock_move) || '|' || (SELECT COALESCE(group_concat(Quantity || '/' || SumTo), '') FROM AAAAAEY) "
                "|| '|' || (SELECT COUNT(*) FROM AAAAAAC WHERE ROUND(SumTo - SumTo00, 6) <> 0) || '|' || "
                "(SELECT COUNT(*) FROM AAAAAAA WHERE ROUND(SumTo - SumTo00, 6) <> 0) || '|' || "
                "(SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1') || '|' || "
                "(SELECT Value FROM AAAAAFH WHERE Name = 'INIOVER') || (SELECT Value FROM AAAAAFH WHERE Name = 'PERIOD')"))
            .toString();
    }
    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

TEST_F(RebuildTest, PostedBillsGoAndTheCurrentFiguresAreTheOpeningsAgain)
{
    ASSERT_EQ(post(112, 10, QStringLiteral("2024-01-10")), 0);
    ASSERT_EQ(post(115, 3, QStringLiteral("2024-01-20")), 0);
    ASSERT_EQ(c.result(disp::MonthClose, {kAdmin, kCompany, QStringLiteral("1月"), QStringLiteral("2024-01-31"),
                                          QStringLiteral("2024-02-01"), -9}),
              0);
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (900, 112, 1);"
                              "INSERT INTO AAAAABJ (BillID, BillType, Draft) VALUES (901, 111, 0)"));
    ASSERT_NE(figures(), QStringLiteral("0|0|0|5.0/10.0|0|0|7.0|11"));

    EXPECT_EQ(rebuild(c, kAdmin, -1, -1, -1), 0);
    EXPECT_EQ(figures(), QStringLiteral("0|0|0|5.0/10.0|0|0|7.0|11"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(), 1); // the draft stays
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABJ")).toInt(), 1); // the order too
    // Posting goes on from the opening stock, January open again.
    EXPECT_EQ(post(115, 5, QStringLiteral("2024-01-15")), 0);
    EXPECT_EQ(post(115, 1, QStringLiteral("2024-01-16")), -1);

    // Everything cleared: back to the opening phase with nothing to open.
    EXPECT_EQ(rebuild(c, kAdmin, 1, 1, 1), 0);
    EXPECT_EQ(figures(), QStringLiteral("0|0|0||0|0|0.0|01"));
    for (const char* table : {"AAAAABG", "AAAAABJ", "AAAAAFB", "AAAAAAR"})
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
}

TEST_F(RebuildTest, TheYearEndCarriesTheClosingFiguresIntoTheOpenings)
{
    ASSERT_EQ(post(112, 10, QStringLiteral("2024-03-10")), 0);
    ASSERT_EQ(post(115, 3, QStringLiteral("2024-06-20")), 0);
    ASSERT_EQ(post(164, 2, QStringLiteral("2024-06-20")), 0);
    auto held = [&] {
        return server.scalar(QStringLiteral("SELECT group_concat(Code || ':' || ClientID || ':' || WareID || '=' || printf('%g/%.2f', "
                                            "Quantity, SumTo)) FROM tv_partner_stock WHERE Quantity <> 0"))
            .toString();
    };
    const QString lent = held();
    ASSERT_FALSE(lent.isEmpty());
    const QString closing = figures();
    const QString lots = server.scalar(QStringLiteral("SELECT group_concat(Quantity || '/' || SumTo) FROM AAAAAEY")).toString();
    const double receivable = server.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")).toDouble();
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft) VALUES (900, 112, 1)"));
    EXPECT_EQ(c.result(disp::YearEndClose, {kAdmin, kCompany, -1, 1, -9}), 0);
    // No bill is left, the openings are the closing figures and the current ones equal them.
    EXPECT_EQ(figures(), QStringLiteral("0|0|0|%1|0|0|%2|11").arg(lots).arg(receivable, 0, 'f', 1));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(Quantity || '/' || SumTo) FROM AAAAAFB")).toString(), lots);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'StartDate'")).toString(), QStringLiteral("2024-06-21"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(), 1); // the draft stays
    EXPECT_EQ(post(115, 1, QStringLiteral("2024-06-20")), -12);
    EXPECT_EQ(post(115, 1, QStringLiteral("2024-06-21")), 0);
    EXPECT_NE(closing, QString());
    // What the partner held is its opening holding in the new year, and comes back from it.
    EXPECT_EQ(held(), lent);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_partner_move WHERE BillID = 0")).toInt(), 1);
    EXPECT_EQ(post(165, 2, QStringLiteral("2024-06-22")), 0);
    EXPECT_EQ(held(), QString());
}

TEST_F(RebuildTest, AClerkIsRefused)
{
    ASSERT_EQ(post(112, 10, QStringLiteral("2024-01-10")), 0);
    auto clerk = clerkWith(server, rightsWith({524, 527, 528, 577}));
    EXPECT_EQ(rebuild(*clerk, kClerk, 1, 1, 1), -10);
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(rightsWith({})));
    EXPECT_EQ(clerk->result(disp::YearEndClose, {QStringLiteral("00001"), kCompany, 1, 1, -9}), -10);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 2")).toInt(), 1);
}
