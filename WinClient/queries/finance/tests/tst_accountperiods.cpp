// The client's fiscal calendar on a real TarvoServer with a fresh account set and the business
// date in March 2024: the first lookup creates the twelve calendar months on the server (February
// ending on the 29th, the next year starting on 2025-01-01); a server holding periods 1 to 5 and 7
// only gets the others as calendar months; periods 0 and 13 are refused; a full cache answers
// without the server until it is dropped (as login, a period write and a month close drop it);
// a period without dates stands for the opening period.
#include "ClientLogin.h"
#include "TestServer.h"
#include "uAccountPeriodCache.h"
#include "uDataModule.h"
#include "uLoginGlobals.h"
#include "uSelectAccountPeriod.h"
#include <gtest/gtest.h>

namespace {

class AccountPeriods : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2024') ON CONFLICT (Name) DO UPDATE SET "
                                  "Value = excluded.Value"));
        ASSERT_TRUE(testkit::connectClient(server));
        LoginDate = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        UseServerDate = false;
        ClearAccountPeriodCache();
    }
    void TearDown() override
    {
        ClearAccountPeriodCache();
        testkit::disconnectClient();
    }
    QString serverPeriods()
    {
        return server.scalar(QStringLiteral("SELECT group_concat(Period || '=' || StartDate || '~' || EndDate, ' ') FROM (SELECT * FROM "
                                            "AAAAADF WHERE Closed = 0 ORDER BY Period)"))
            .toString();
    }
    testkit::TestServer server;
};

QString lookup(int period)
{
    int p = period;
    QString start, end;
    if (!GetAccountPeriodDates(p, start, end))
        return QStringLiteral("false[%1|%2]").arg(start, end);
    return QStringLiteral("%1:%2~%3").arg(p).arg(start, end);
}

} // namespace

TEST_F(AccountPeriods, AFreshSetGetsTheTwelveCalendarMonthsAtTheFirstLookup)
{
    EXPECT_EQ(lookup(2), QStringLiteral("2:2024-02-01~2024-02-29"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF WHERE Closed = 0 AND FiscalYear = '2024'")).toInt(), 12);
    EXPECT_EQ(PeriodStartDates[13], QStringLiteral("2025-01-01"));
    EXPECT_EQ(PeriodEndDates[12], QStringLiteral("2024-12-31"));
    EXPECT_EQ(lookup(12), QStringLiteral("12:2024-12-01~2024-12-31"));
    for (int outside : {0, 13, -1})
        EXPECT_EQ(lookup(outside), QStringLiteral("false[|]")) << outside;

    // A full cache answers without asking: the server's change is not seen ...
    server.sql(QStringLiteral("UPDATE AAAAADF SET EndDate = '2024-03-30' WHERE Period = 3"));
    EXPECT_EQ(lookup(3), QStringLiteral("3:2024-03-01~2024-03-31"));
    // ... until the cache is dropped (at login, after a period write, a month close or its undo).
    ClearAccountPeriodCache();
    EXPECT_EQ(lookup(3), QStringLiteral("3:2024-03-01~2024-03-30"));
}

TEST_F(AccountPeriods, MissingAndDatelessPeriodsBecomeCalendarMonthsAndTheOpeningPeriodStandsIn)
{
    auto add = [&](int m, const char* start, const char* end) {
        server.sql(QStringLiteral("INSERT INTO AAAAADF (FiscalYear, Period, StartDate, EndDate, Closed) VALUES ('2024', %1, '%2', '%3', 0)")
                       .arg(m)
                       .arg(QLatin1String(start), QLatin1String(end)));
    };
    add(1, "2024-01-01", "2024-01-31");
    add(2, "2024-02-01", "2024-02-29");
    add(3, "2024-03-01", "2024-03-31");
    add(4, "2024-04-01", "2024-04-30");
    add(5, "2024-05-01", "2024-05-31");
    add(7, "2024-07-01", "2024-07-31");
    // A period the server has answers from the incomplete cache; a missing one makes the others.
    EXPECT_EQ(lookup(4), QStringLiteral("4:2024-04-01~2024-04-30"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADF")).toInt(), 6);
    EXPECT_EQ(lookup(6), QStringLiteral("6:2024-06-01~2024-06-30"));
    EXPECT_EQ(serverPeriods(),
              QStringLiteral("1=2024-01-01~2024-01-31 2=2024-02-01~2024-02-29 3=2024-03-01~2024-03-31 4=2024-04-01~2024-04-30 "
                             "5=2024-05-01~2024-05-31 6=2024-06-01~2024-06-30 7=2024-07-01~2024-07-31 8=2024-08-01~2024-08-31 "
                             "9=2024-09-01~2024-09-30 10=2024-10-01~2024-10-31 11=2024-11-01~2024-11-30 12=2024-12-01~2024-12-31"));
    EXPECT_EQ(PeriodStartDates[13], QStringLiteral("2025-01-01"));

    // A period the cache holds without dates stands for the opening period.
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('period', '3') ON CONFLICT (Name) DO UPDATE SET Value = excluded.Value"));
    PeriodEndDates[9].clear();
    EXPECT_EQ(lookup(9), QStringLiteral("3:2024-03-01~2024-03-31"));
}
