// Month closes through a real server: twelve closes over a year of posted purchases, each one
// refusing later posting up to its end date (-12), the thirteenth refused (-21), a close that
// would leave a posted bill after it refused (-23), the undo giving the month back; a clerk
// without the month-close right is refused and one with it is not.
#include "helper_admin.h"
#include <QDate>
#include <gtest/gtest.h>

using namespace admintest;
using testkit::RawClient;

namespace {

const char* kFixture = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-01-01');
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store one');
INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', 'clerk');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W0', '00000', 'average', 0);
)";

class PeriodCloseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QString::fromUtf8(kFixture));
        c.openSet(server.accountSet());
    }
    // Posts a purchase of ten units dated `date`: the post's result.
    int purchase(const QString& date) { return postOne(server, c, ++nextId * 10, 112, 10, date); }
    int close(RawClient& via, const QString& op, const QDate& end)
    {
        return via.result(disp::MonthClose, {op, kCompany, QStringLiteral("%1月").arg(end.month()), end.toString(Qt::ISODate),
                                             end.addDays(1).toString(Qt::ISODate), -9});
    }
    QString monthStart()
    {
        return c.call(disp::GetMonthStart, {kAdmin, kCompany, QString(), -9}).answer.args.value(2).toString();
    }
    QString period() { return server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PERIOD'")).toString(); }

    testkit::TestServer server;
    RawClient c{server.port()};
    int nextId = 0;
};

} // namespace

TEST_F(PeriodCloseTest, TwelveClosesThenTheThirteenthIsRefusedAndUndoGivesAMonthBack)
{
    EXPECT_EQ(monthStart(), QStringLiteral("2024-01-01"));
    for (int m = 1; m <= 12; ++m) {
        const QDate end = QDate(2024, m, 1).addMonths(1).addDays(-1);
        ASSERT_EQ(purchase(QStringLiteral("2024-%1-15").arg(m, 2, 10, QLatin1Char('0'))), 0) << m;
        // The month cannot end before a bill posted in it.
        EXPECT_EQ(close(c, kAdmin, QDate(2024, m, 10)), -23) << m;
        ASSERT_EQ(close(c, kAdmin, end), 0) << m;
        EXPECT_EQ(period(), QString::number(m + 1));
        EXPECT_EQ(monthStart(), end.toString(Qt::ISODate));
        // Nothing may be posted into a closed month any more, the day after is open.
        EXPECT_EQ(purchase(end.toString(Qt::ISODate)), -12) << m;
        EXPECT_EQ(purchase(QStringLiteral("2024-%1-05").arg(m, 2, 10, QLatin1Char('0'))), -12) << m;
    }
    EXPECT_EQ(close(c, kAdmin, QDate(2025, 1, 31)), -21);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF WHERE Closed = 1")).toInt(), 12);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MonthName || '/' || StartDate || '/' || EndDate FROM AAAAADF WHERE Period = 3"))
                  .toString(),
              QStringLiteral("3月/2024-03-01/2024-03-31"));

    // Undo: December opens again, one month at a time.
    EXPECT_EQ(c.result(disp::UndoMonthClose, {-9}), 1);
    EXPECT_EQ(period(), QStringLiteral("12"));
    EXPECT_EQ(monthStart(), QStringLiteral("2024-11-30"));
    EXPECT_EQ(purchase(QStringLiteral("2024-12-20")), 0);
    EXPECT_EQ(purchase(QStringLiteral("2024-11-20")), -12);
    for (int m = 11; m >= 1; --m)
        ASSERT_EQ(c.result(disp::UndoMonthClose, {-9}), 1) << m;
    EXPECT_EQ(c.result(disp::UndoMonthClose, {-9}), 0);
    EXPECT_EQ(period(), QStringLiteral("1"));
    EXPECT_EQ(monthStart(), QStringLiteral("2024-01-01"));
}

TEST_F(PeriodCloseTest, AClerkNeedsTheMonthCloseRight)
{
    auto clerk = clerkWith(server, rightsWith({}));
    const QString clerkId = kClerk;
    EXPECT_EQ(close(*clerk, clerkId, QDate(2024, 1, 31)), -10);
    EXPECT_EQ(clerk->result(disp::UndoMonthClose, {-9}), -10);
    EXPECT_EQ(period(), QStringLiteral("1"));
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(rightsWith({524})));
    EXPECT_EQ(close(*clerk, clerkId, QDate(2024, 1, 31)), 0);
    EXPECT_EQ(clerk->result(disp::UndoMonthClose, {-9}), 1);
}
