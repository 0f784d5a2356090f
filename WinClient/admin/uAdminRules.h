#pragma once
// The administration dialogs' rules without widgets: name checks, the backup listing, which old
// backups go, when a scheduled backup is due, the month-close dates, the messages of the server's
// answers and what the SQL console sends.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

// The longest backup file name and restore database name, in bytes of the code page.
constexpr int kMaxBackupNameBytes = 50;

// True when the text begins with a digit "0" to "9".
bool StartsWithDigit(const QString& Text);
// The longest head of Text that fits in MaxBytes bytes of the code page; a double-byte character
// that would be cut in two is left out whole.
QString FirstBytes(const QString& Text, int MaxBytes);

// One file of a server folder listing.
struct TBackupFile
{
    QString Name;
    QString Date;   // "YYYY-MM-DD hh:mm:ss"
};
// The answer of GetServerFolder: Null or empty (no files), -201, or text lines "name|date".
struct TBackupListing
{
    bool Mismatch = false;
    QList<TBackupFile> Files;
};
TBackupListing ParseBackupListing(const QVariant& Answer);
// Grid rows of the backup list: one header row, one per file, at least 7 in all.
int BackupGridRows(int Files);

// What the backup page refuses before asking the server: the message, or empty to go on.
// Focus goes back to the name in every refusal.
QString CheckBackupFileName(const QString& Name, const QStringList& Listed);
// The message of a backup answer (title, text); success only for 0.
std::pair<QString, QString> BackupResultMessage(int Result);
// The message of a restore answer (title "提示信息"); %s filled with the file path.
QString RestoreResultMessage(int Result, const QString& FilePath);
// The message of a backup file deletion (title "提示").
QString DeleteBackupMessage(int Result);

// The safety backup before a risky operation: whose, and the message of its result (empty text:
// none).
enum class TSafetyCaller { Upgrade, YearEnd, Recalculation };
struct TShownMessage
{
    QString Title, Text, Icon;
};
TShownMessage SafetyBackupMessage(TSafetyCaller Caller, int Result);
// The safety backup's file name: the account-set name and the date, no extension.
QString SafetyBackupFileName(const QString& AccountSetName, const QDate& Today);

// The backups an automatic clean-up deletes: ".DB" files whose listed date lies Limit days or
// more before Today (the server's date). A limit of 0 or less keeps all; an unreadable date
// keeps its file.
QStringList OldBackupsToDelete(const QList<TBackupFile>& Files, const QDateTime& Today, int LimitDays);
// Whether a scheduled backup is due now. Interval: "AutoBackupDay" (-1 when absent); Time:
// "AutoBackupTime" ("hh:nn" or empty); Last: "LastBakupDate" (empty: due); Today: the server's
// date. ResetLast: the stored date lies after today and is put back to today.
struct TScheduleDecision
{
    bool TimeReached = false;   // false: nothing at all happens now
    bool Due = false;
    bool ResetLast = false;
};
TScheduleDecision ScheduledBackupDecision(int Interval, const QString& Time, const QString& Last, const QDateTime& Now);
// The automatic backup's file name: the account-set name, "yyyymmddhhmm" and ".DB".
QString AutoBackupFileName(const QString& AccountSetName, const QDateTime& Now);

// The month being closed starts on the server's date while no month is closed (period 1), and
// on the day after the last close otherwise.
QString MonthCloseStartDate(int Period, const QString& LastClose);
// The reason shown for a refused month close; empty for an unknown code.
QString MonthCloseReason(int Result);

// The upgrade's message for a failing package: empty for codes that show nothing.
QString UpgradeFailureText(int Result, const QString& FileName, const QString& ServerMessage);

// The SQL console: whether a text is sent as one that returns rows ("SELECT " anywhere, any
// case), and whether it may be run without the user's confirmation (it reads only: its first
// word is SELECT or WITH). The server holds the read-only line either way.
bool ConsoleReturnsRows(const QString& Text);
bool ConsoleTextReadsOnly(const QString& Text);

// The work log grid's rows: at least 28, else the entries and two.
int WorkLogGridRows(int Entries);
