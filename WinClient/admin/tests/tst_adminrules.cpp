// The administration dialogs' rules without a display: the backup name checks and the listing,
// the restore name cut to 50 bytes, which backups the clean-up deletes (".DB" files by age from
// the server's date), when a scheduled backup is due, the month-close start, the answers' texts
// and what the SQL console may send without asking.
#include "uAdminRules.h"
#include <gtest/gtest.h>

namespace {
QString u(const char* s)
{
    return QString::fromUtf8(s);
}
} // namespace

TEST(AdminRules, BackupNamesAndListing)
{
    // The listed name has a space behind it and the candidate below one in front, yet they must
    // count as the same name. The second entry stands for an empty row of the grid.
    const QStringList listed{u("a20260101.DB "), u("")};
    // The long name has fewer than 50 characters but takes more than 50 bytes at two for each
    // character, so the limit is one of bytes. A digit is refused only in first place: "1abc.DB"
    // fails and "abc1.DB" passes.
    struct Case
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"  ", "备份文件名不能为空，长度不能超过50！"},
        {"账套名称很长很长很长很长很长很长很长很长很长很长很长很长", "备份文件名不能为空，长度不能超过50！"},
        {"1abc.DB", "备份文件名称不能使用以数字开头的字符串，请重新输入！"},
        {" a20260101.DB", "录入的备份文件名称重复，请重新输入！"},
        {"abc1.DB", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckBackupFileName(u(c.name), listed), u(c.message)) << c.name;

    // Each line is a name and a date with a bar between them. A line without a bar is kept, with
    // an empty name and its whole text as the date, and the line end after the last entry adds no
    // third one.
    const TBackupListing l = ParseBackupListing(QVariant(QByteArray("a.DB|2026-01-02 10:00:00\r\nno bar here\r\n")));
    ASSERT_EQ(l.Files.size(), 2);
    EXPECT_EQ(l.Files[0].Name, u("a.DB"));
    EXPECT_EQ(l.Files[1].Name, QString());
    EXPECT_EQ(l.Files[1].Date, u("no bar here"));
    // A number in place of the text is an error code: -201 sets Mismatch. No value at all gives an
    // empty list.
    EXPECT_TRUE(ParseBackupListing(QVariant(-201)).Mismatch);
    EXPECT_TRUE(ParseBackupListing(QVariant()).Files.isEmpty());
    // Short lists are filled up to 7 rows; nine files get 10.
    EXPECT_EQ(BackupGridRows(3), 7);
    EXPECT_EQ(BackupGridRows(9), 10);
    // A double-byte character never splits at the cut.
    EXPECT_EQ(FirstBytes(u("ab") + QString(30, QChar(0x6C49)), 50), u("ab") + QString(24, QChar(0x6C49)));
    EXPECT_EQ(FirstBytes(u("a") + QString(30, QChar(0x6C49)), 50), u("a") + QString(24, QChar(0x6C49)));
}

TEST(AdminRules, OldBackupsGoByTheServersDateAndOnlyDbFiles)
{
    // Only the extension counts, in either case. DEL_x_20260101 is as old as the others but has
    // none, and "yesterday" cannot be read as a date, so both files stay.
    const QList<TBackupFile> files{{u("old.DB"), u("2026-01-01 09:00:00")},
                                   {u("old.db"), u("2026-01-01 09:00:00")},
                                   {u("DEL_x_20260101"), u("2026-01-01 09:00:00")},
                                   {u("young.DB"), u("2026-01-25 09:00:00")},
                                   {u("bad.DB"), u("yesterday")}};
    const QDateTime today(QDate(2026, 1, 31), QTime(9, 0));
    // From 1 January 9:00 to 31 January 9:00 is exactly 30 days, so the limit itself already
    // deletes. Likewise young.DB, dated the 25th, goes at 6 days but not at 30.
    EXPECT_EQ(OldBackupsToDelete(files, today, 30), (QStringList{u("old.DB"), u("old.db")}));
    EXPECT_EQ(OldBackupsToDelete(files, today, 6), (QStringList{u("old.DB"), u("old.db"), u("young.DB")}));
    // An interval of 0 switches the clean-up off; it does not mean that everything is old.
    EXPECT_TRUE(OldBackupsToDelete(files, today, 0).isEmpty());
}

TEST(AdminRules, ScheduledBackupIsDueByDaysAndTime)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(17, 59));
    // The seventh day is due and the sixth is not: 3 March against 4 March, seen from the 10th. A
    // set time must be reached as well, so 18:00 fails at 17:59 and passes a minute later. A last
    // date in the future is reset without a backup, an empty one is due at once, and an interval
    // of 0 or less never runs.
    struct Case
    {
        int interval;
        const char* time;
        const char* last;
        QDateTime at;
        bool reached, due, reset;
    } cases[] = {
        {7, "", "2026-03-04", now, true, false, false},
        {7, "", "2026-03-03", now, true, true, false},
        {7, "18:00", "2026-03-03", now, false, false, false},
        {7, "18:00", "2026-03-03", now.addSecs(60), true, true, false},
        {7, "", "2026-04-01", now, true, false, true},
        {7, "", "", now, true, true, false},
        {0, "", "", now, false, false, false},
        {-1, "", "", now, false, false, false},
    };
    for (const Case& c : cases) {
        const TScheduleDecision d = ScheduledBackupDecision(c.interval, u(c.time), u(c.last), c.at);
        EXPECT_EQ(d.TimeReached, c.reached) << c.interval << c.time << c.last;
        EXPECT_EQ(d.Due, c.due) << c.interval << c.time << c.last;
        EXPECT_EQ(d.ResetLast, c.reset) << c.interval << c.time << c.last;
    }
    EXPECT_EQ(AutoBackupFileName(u("总账"), QDateTime(QDate(2026, 3, 10), QTime(8, 5))), u("总账202603100805.DB"));
    // The day alone, without time or extension, so two safety backups of one day get the same
    // name.
    EXPECT_EQ(SafetyBackupFileName(u("总账"), QDate(2026, 3, 10)), u("总账20260310"));
}

TEST(AdminRules, AnswersAndTheirTexts)
{
    // For period 1 the date given is itself the start. For later periods it is the end of the last
    // close, and the start is the day after: 28 February gives 1 March.
    EXPECT_EQ(MonthCloseStartDate(1, u("2026-01-01")), u("2026-01-01"));
    EXPECT_EQ(MonthCloseStartDate(3, u("2026-02-28")), u("2026-03-01"));
    EXPECT_EQ(MonthCloseReason(-21), u("一年只能结存12次！"));
    // An unknown code gives an empty reason, not an invented one.
    EXPECT_EQ(MonthCloseReason(-99), QString());
    EXPECT_EQ(RestoreResultMessage(-1, u("D:\\b\\x.DB")), u("备份文件名(D:\\b\\x.DB)不存在！"));
    // What to do here: the users log out, or the copy becomes a new set; no tools of another database.
    EXPECT_TRUE(RestoreResultMessage(3101, QString()).contains(u("\r请让全部用户都退出该账套")));
    EXPECT_TRUE(RestoreResultMessage(3101, QString()).contains(u("恢复为一个新的账套名称")));
    EXPECT_FALSE(RestoreResultMessage(3101, QString()).contains(u("企业管理器")));
    EXPECT_EQ(SafetyBackupMessage(TSafetyCaller::Upgrade, 0).Text, u("数据库备份成功！"));
    // The same result is announced or not depending on the caller: an upgrade reports a successful
    // backup, a year end carries on silently.
    EXPECT_TRUE(SafetyBackupMessage(TSafetyCaller::YearEnd, 0).Text.isEmpty());
    EXPECT_EQ(SafetyBackupMessage(TSafetyCaller::Recalculation, -201).Icon, u("stop"));
    // An unknown code is shown as an unsigned 16-bit number: 65536 - 9 = 65527.
    EXPECT_EQ(SafetyBackupMessage(TSafetyCaller::YearEnd, -9).Text, u("备份账套时发生未知错误，错误号：65527, 请与开发商联系解决！"));
    // For -100 the text is built from the package name with ".ZIP" added; for -104 the message
    // passed in is shown as it is.
    EXPECT_EQ(UpgradeFailureText(-100, u("UpgradeTabMV"), QString()), u("升级的SQL文件UpgradeTabMV.ZIP不存在！"));
    EXPECT_EQ(UpgradeFailureText(-104, u("x"), u("bad package")), u("bad package"));
    EXPECT_EQ(WorkLogGridRows(5), 28);
    EXPECT_EQ(WorkLogGridRows(40), 42);
}

TEST(AdminRules, ConsoleSendsReadingTextsWithoutAsking)
{
    // Whether rows come back is judged apart from whether the text only reads: this update counts
    // as the first but would still need a confirmation.
    EXPECT_TRUE(ConsoleReturnsRows(u("update t set a=1 where b in (select b from u)")));
    EXPECT_FALSE(ConsoleReturnsRows(u("SELECT\n1")));
    // Leading blanks and both kinds of comment are skipped and case is ignored before the first
    // word is judged; WITH counts as reading too.
    for (const char* t : {"select * from t", "  -- note\n/* x */ WITH a AS (SELECT 1) SELECT * FROM a", "Select 1"})
        EXPECT_TRUE(ConsoleTextReadsOnly(u(t))) << t;
    // A "select" inside a comment does not make an insert a reading text, and an empty text is not
    // taken for one either.
    for (const char* t : {"update t set a = 1", "DELETE FROM t", "/* select */ insert into t values (1)", "", "drop table t"})
        EXPECT_FALSE(ConsoleTextReadsOnly(u(t))) << t;
}
