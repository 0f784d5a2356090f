// Bill number counters called directly on a fresh account set: the counter a next number is made
// from (mode 2) and its advance (mode 4), by type or in one series over all types (rule 1), taking
// effect at once or only when advanced (rule 2), starting again each year, month or day of the
// server's date (rule 3); the look-up of a number used by a posted bill (mode 1) and of the last
// posting date (mode 3).
#include "BillNumbers.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

class BillNumbersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
    }
    void rules(int series, int effect, int increase)
    {
        db.run(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BillNumberSeries', ?), ('BillNumberEffect', ?), "
                              "('BillNumberIncrease', ?)"),
               {QString::number(series), QString::number(effect), QString::number(increase)});
        db.exec(QStringLiteral("DELETE FROM AAAACEH"));
    }
    testkit::TestServer server;
    Db db;
};

} // namespace

TEST_F(BillNumbersTest, CountersFollowTheRulesAcrossTheServerCalendar)
{
    struct Step
    {
        int mode, type;
        const char* day;
        const char* answer;
    };
    struct Case
    {
        const char* what;
        int series, effect, increase;
        QList<Step> steps;
    };
    const QList<Case> cases{
        {"per type, at once, yearly", 0, 0, 0,
         {{2, 112, "2024-03-01", "0"}, {2, 112, "2024-03-01", "1"}, {2, 115, "2024-03-01", "0"},
          {2, 112, "2024-12-31", "2"}, {2, 112, "2025-01-01", "0"}, {2, 112, "2025-01-01", "1"}}},
        {"per type, at once, monthly", 0, 0, 1,
         {{2, 112, "2024-03-01", "0"}, {2, 112, "2024-03-31", "1"}, {2, 112, "2024-04-01", "0"},
          {2, 112, "2025-04-01", "0"}}},
        {"per type, at once, daily", 0, 0, 2,
         {{2, 112, "2024-03-01", "0"}, {2, 112, "2024-03-01", "1"}, {2, 112, "2024-03-02", "0"},
          {2, 112, "2024-04-02", "0"}, {2, 112, "2024-04-02", "1"}}},
        {"one series, at once", 1, 0, 0,
         {{2, 112, "2024-03-01", "0"}, {2, 115, "2024-03-01", "1"}, {2, 171, "2024-03-01", "2"}}},
        {"at posting: only the advance moves it", 0, 1, 0,
         {{2, 112, "2024-03-01", "0"}, {2, 112, "2024-03-01", "0"}, {4, 112, "2024-03-01", "1"},
          {2, 112, "2024-03-01", "1"}, {2, 112, "2025-02-01", "0"}, {4, 112, "2025-02-01", "1"}}},
        {"at saving, monthly, one series", 1, 2, 1,
         {{4, 112, "2024-03-05", "1"}, {4, 115, "2024-03-06", "2"}, {2, 112, "2024-03-07", "2"},
          {2, 171, "2024-04-01", "0"}, {4, 171, "2024-04-01", "1"}}},
    };
    for (const Case& k : cases) {
        rules(k.series, k.effect, k.increase);
        int i = 0;
        for (const Step& s : k.steps) {
            ++i;
            EXPECT_EQ(engine::billNumberAnswer(db, QStringLiteral("M1"), s.mode, s.type, QString(),
                                               QDate::fromString(QString::fromLatin1(s.day), Qt::ISODate)),
                      QString::fromLatin1(s.answer))
                << k.what << ", step " << i;
        }
    }
    // Each prefix counts for itself.
    rules(0, 0, 0);
    const QDate day(2024, 3, 1);
    EXPECT_EQ(engine::billNumberAnswer(db, QStringLiteral("M1"), 2, 112, QString(), day), QStringLiteral("0"));
    EXPECT_EQ(engine::billNumberAnswer(db, QStringLiteral("M2"), 2, 112, QString(), day), QStringLiteral("0"));
    EXPECT_EQ(engine::billNumberAnswer(db, QStringLiteral("M1"), 2, 112, QString(), day), QStringLiteral("1"));
    // A counter changed by hand (no date of its own) goes on from its value.
    db.exec(QStringLiteral("UPDATE AAAACEH SET CountMax = 99, CountDate = '' WHERE MachineNum = 'M2'"));
    EXPECT_EQ(engine::billNumberAnswer(db, QStringLiteral("M2"), 2, 112, QString(), day), QStringLiteral("99"));
}

TEST_F(BillNumbersTest, NumbersOfPostedBillsAndTheLastPostingDate)
{
    db.exec(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Number, Date, Draft) VALUES "
                           "(1, 112, 'JH-1', '2024-03-01', 2), (2, 112, 'JH-2', '2024-03-05', 1), (3, 115, 'XS-1', '2024-03-03', 2)"));
    const QDate day(2024, 3, 9);
    struct Case
    {
        int mode, type;
        const char* text;
        const char* answer;
    };
    const Case cases[] = {
        {1, 112, "JH-1", "yes"}, {1, 112, "jh-1 ", "yes"}, {1, 112, "JH-2", "no"}, {1, 115, "JH-1", "no"},
        {1, 0, "XS-1", "yes"},   {1, 112, "", "no"},       {3, 0, "", "2024-03-03"}, {3, 112, "", "2024-03-01"},
        {3, 171, "", ""},        {9, 112, "", ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(engine::billNumberAnswer(db, QString(), k.mode, k.type, QString::fromLatin1(k.text), day), QString::fromLatin1(k.answer))
            << k.mode << " " << k.type << " " << k.text;
    // Looking up changes no counter.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAACEH")).toInt(), 0);
}
