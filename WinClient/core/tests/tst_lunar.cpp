// Date texts (reading, normalising typed dates, adding days) and the lunar
// calendar 1901-2050: quoted rows, conversions, leap months, names.
#include "uDateLunar.h"

#include <QFile>
#include <gtest/gtest.h>

#include "TempHome.h"

namespace {

// DateTextSettings is global, and some tests install callbacks in it. Resetting it in a destructor
// also covers a test that ends early, so the tests that follow see default settings.
struct SettingsGuard
{
    ~SettingsGuard() { DateTextSettings = TDateTextSettings(); }
};

QString today()
{
    return QDate::currentDate().toString("yyyy-MM-dd");
}

// Days count from 1899-12-30 as day 0, which puts 2000-01-01 at 36526. With false, unreadable text
// gives 1; with true, an empty text means today.
TEST(DateText, DateStrToDays)
{
    EXPECT_EQ(DateStrToDays("1899-12-31", false), 1);
    EXPECT_EQ(DateStrToDays("1900-01-01", false), 2);
    EXPECT_EQ(DateStrToDays("2000-01-01", false), 36526);
    EXPECT_EQ(DateStrToDays("1899-12-30", false), 1); // 0 becomes 1
    EXPECT_EQ(DateStrToDays("junk", false), 1);
    EXPECT_EQ(DateStrToDays("", true), DateToDays(QDate::currentDate()));
    EXPECT_EQ(DateStrToDays("2024-3-5", false), DateToDays(QDate(2024, 3, 5)));
    EXPECT_EQ(DateStrToDays("2024-03-05 10:11:12", false), DateToDays(QDate(2024, 3, 5)));
    EXPECT_EQ(DaysToDate(36526), QDate(2000, 1, 1));
}

TEST(DateText, NormalizeWhatUsersType)
{
    SettingsGuard g;
    // A text without a day is completed from lastDay: "202402" gives 2024-02-29 or 2024-02-01. Six
    // digits are read in two ways, "202402" as year and month but "240305" as two-digit year,
    // month and day.
    struct Case { const char* text; bool lastDay; const char* want; } cases[] = {
        {"20240305", false, "2024-03-05"},
        {"202402", true, "2024-02-29"},
        {"202402", false, "2024-02-01"},
        {"240305", false, "2024-03-05"},
        {"2024-02", true, "2024-02-29"},
        {"2024-02", false, "2024-02-01"},
        {"2024-03-05", false, "2024-03-05"},
        {"2024-3-5", false, "2024-03-05"},
        {"abc", false, ""},
        {"12345", false, ""},
        {"abcdefgh", false, ""},
        {"20241345", false, ""},  // no such month: reported, not today
        {"2024-02-30", false, ""}, // no such day
        {"2024-13", false, ""},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(NormalizeDateText(c.text, c.lastDay, &ok), QLatin1String(c.want)) << c.text;
        EXPECT_EQ(ok, *c.want != 0) << c.text;
    }
}

TEST(DateText, SevenDigitsAreReportedNotToday)
{
    // ok starts as true, so the call itself has to write false.
    bool ok = true;
    EXPECT_EQ(NormalizeDateText("2024035", false, &ok), "");
    EXPECT_FALSE(ok);
    EXPECT_NE(NormalizeDateText("2024035", false), today());
}

TEST(DateText, MonthTextsUnderItem167)
{
    SettingsGuard g;
    // With item 167 on, a month text stays a month text: lastDay no longer turns "2024-02" into
    // "2024-02-29" as it does in NormalizeWhatUsersType.
    DateTextSettings.configItem = [](int item) { return item == 167; };
    EXPECT_EQ(NormalizeDateText("2024-02", true), "2024-02");
    EXPECT_TRUE(IsValidDateText("2024-02-31")); // the day-of-month check is skipped
    EXPECT_FALSE(IsValidDateText("2024-02-32"));
}

TEST(DateText, AddAndSubtractDays)
{
    SettingsGuard g;
    // Adding counts a month text from its first day: 2024-02-01 plus 1 stays in February, plus 29
    // reaches 2024-03-01 and so "2024-03".
    EXPECT_EQ(AddDaysToDateText("2024-02", 1), "2024-02");
    EXPECT_EQ(AddDaysToDateText("2024-02", 29), "2024-03");
    EXPECT_EQ(AddDaysToDateText("2024-02-28", 2), "2024-03-01");
    EXPECT_EQ(AddDaysToDateText("2024-02-28", 0), "");
    EXPECT_EQ(AddDaysToDateText("  ", 3), "");
    EXPECT_EQ(AddDaysToDateText("junk", 3), ""); // not today + 3
    EXPECT_EQ(SubDaysFromDateText("2024-03-01", 1), "2024-02-29");
    EXPECT_EQ(SubDaysFromDateText("junk", 1), "");
    // From 2024-02-29, 28 days back is 2024-02-01 and still February; 29 back is 2024-01-31.
    EXPECT_EQ(SubDaysFromDateText("2024-02", 28), "2024-02"); // month texts count from the last day
    EXPECT_EQ(SubDaysFromDateText("2024-02", 29), "2024-01");
    // With item 151 on, the login date takes the place of the text: 2024-05-31 plus 1 is
    // 2024-06-01, whatever "2000-01-01" says.
    DateTextSettings.configItem = [](int item) { return item == 151; };
    DateTextSettings.loginDate = [] { return QDate(2024, 5, 31); };
    EXPECT_EQ(AddDaysToDateText("2000-01-01", 1), "2024-06-01");
    EXPECT_EQ(GetLoginDateCode(), "20240531");
}

TEST(Lunar, QuotedRowsAndCodes)
{
    // The code is month * 100 + day, negative in a leap month: 1125 is day 25 of month 11 and -401
    // is day 1 of the leap fourth month. The text has no leap mark, so -1101 reads like an
    // ordinary eleventh month.
    struct Case { QDate date; int code; const char* text; } cases[] = {
        {QDate(2000, 1, 1), 1125, "冬月廿五"},
        {QDate(2000, 1, 7), 1201, "腊月初一"},
        {QDate(2000, 2, 5), 101, "一月初一"},
        {QDate(1901, 1, 1), 1111, "冬月十一"},   // row 0B: month 11 day 11
        {QDate(2001, 1, 1), 1207, "腊月初七"},   // row 87: month 12 day 7
        {QDate(2050, 1, 1), 1208, "腊月初八"},   // row 88: month 12 day 8
        {QDate(2001, 1, 24), 101, "一月初一"},
        {QDate(2001, 5, 23), -401, "四月初一"},  // the leap fourth month of 2001
        {QDate(2001, 6, 21), 501, "五月初一"},
        {QDate(2033, 12, 22), -1101, "冬月初一"}, // the leap eleventh month of 2033
        {QDate(2034, 1, 1), -1111, "冬月十一"},
        {QDate(2034, 1, 20), 1201, "腊月初一"},
        {QDate(2034, 2, 19), 101, "一月初一"},
        {QDate(2024, 2, 10), 101, "一月初一"},
        {QDate(2023, 3, 22), -201, "二月初一"},
        {QDate(1950, 2, 17), 101, "一月初一"},
        {QDate(2050, 12, 31), 1118, "冬月十八"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetLunarCode(c.date), c.code) << c.date.toString("yyyy-MM-dd").toStdString();
        EXPECT_EQ(GetLunarDateText(c.date), QString::fromUtf8(c.text)) << c.date.toString("yyyy-MM-dd").toStdString();
    }
    EXPECT_EQ(GetLunarCode(QDate(1900, 12, 31)), 0);
    EXPECT_EQ(GetLunarCode(QDate(2051, 1, 1)), 0);
    EXPECT_EQ(GetLunarDateText(QDate(1900, 12, 31)), "转换错误");
    EXPECT_EQ(GetLunarMonthName(QDate(2034, 1, 1)), "冬月");
    EXPECT_EQ(GetLunarDayName(QDate(2034, 1, 1)), "十一");
}

TEST(Lunar, EveryDayFollowsTheDayBefore)
{
    // Days run 1, 2, … within a month; a new month starts at 1 and has 29 or 30 days.
    int prev = GetLunarCode(QDate(1901, 1, 1));
    // 1901-01-01 has code 1111, so the walk starts inside a month at day 11, and the length found
    // for that first month is still right.
    int runLength = std::abs(prev) % 100;
    int newYears = 0;
    for (QDate d(1901, 1, 2); d <= QDate(2050, 12, 31); d = d.addDays(1)) {
        const int code = GetLunarCode(d);
        const int day = std::abs(code) % 100;
        if (day == 1) {
            // runLength holds the previous day's number, which on a first day is the length of the
            // month that just ended.
            ASSERT_TRUE(runLength == 29 || runLength == 30) << d.toString("yyyy-MM-dd").toStdString();
            // Exactly 101 is asked for, so a leap first month, -101, would not count as a new
            // year.
            if (code == 101)
                ++newYears;
        } else {
            ASSERT_EQ(day, std::abs(prev) % 100 + 1) << d.toString("yyyy-MM-dd").toStdString();
            ASSERT_EQ(std::abs(code) / 100, std::abs(prev) / 100);
        }
        runLength = day;
        prev = code;
    }
    EXPECT_EQ(newYears, 150);
}

TEST(Lunar, Years)
{
    // The lunar year changes at its own new year, here 2001-01-24, so 2001-01-20 still belongs to
    // 2000.
    EXPECT_EQ(GetLunarYear(QDate(2001, 1, 20)), "2000");
    EXPECT_EQ(GetLunarYear(QDate(2000, 12, 26)), "2000");
    EXPECT_EQ(GetLunarYear(QDate(2001, 1, 24)), "2001");
    EXPECT_EQ(GetLunarYear(QDate(2034, 1, 1)), "2033");
}

TEST(Lunar, LunarToDate)
{
    EXPECT_EQ(LunarToDate("2000", "一月", "初一"), QDate(2000, 2, 5));
    // The twelfth month runs into the next solar year, so lunar 2024 gives a date in 2025. The
    // check after this one takes 蜡 for 腊.
    EXPECT_EQ(LunarToDate("2024", "腊月", "初八"), QDate(2025, 1, 7));
    EXPECT_EQ(LunarToDate("2024", "蜡月", "初八"), QDate(2025, 1, 7));
    // 2033 has two eleventh months, and the plain name picks the ordinary one: day 11 of the leap
    // one would be 2034-01-01.
    EXPECT_EQ(LunarToDate("2033", "冬月", "十一"), QDate(2033, 12, 2));
    // Bad input is reported as no date rather than the current time.
    EXPECT_FALSE(LunarToDate("abc", "一月", "初一").isValid());
    EXPECT_FALSE(LunarToDate("2000", "十三月", "初一").isValid());
    EXPECT_FALSE(LunarToDate("2000", "一月", "三十一").isValid());
    EXPECT_FALSE(LunarToDate("2001", "二月", "三十").isValid()); // 2001-02-30 does not exist
    // 2050-12-31 is day 18 of the eleventh month, so the twelfth month begins in 2051.
    EXPECT_FALSE(LunarToDate("2050", "腊月", "三十").isValid()); // past the calendar's end
}

} // namespace
