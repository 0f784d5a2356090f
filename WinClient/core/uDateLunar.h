#pragma once
// "YYYY-MM-DD" date texts (reading, normalising what users type, adding days)
// and the Chinese lunar calendar for 1901-2050.
#include <QDate>
#include <QString>
#include <functional>

// Day numbers count whole days since 1899-12-30.
int DateToDays(const QDate& date);
QDate DaysToDate(int days);

// Settings that change how date texts are handled; filled by the session
// (configuration items 151 and 167, the login date). Defaults: off, today.
struct TDateTextSettings
{
    std::function<bool(int item)> configItem;
    std::function<QDate()> loginDate;
};
extern TDateTextSettings DateTextSettings;

// The day number of a "YYYY-MM-DD" text; unreadable text gives today's day
// number when todayOnError, else 1; 0 becomes 1.
int DateStrToDays(const QString& text, bool todayOnError);
// Valid "YYYY-MM-DD" text (the day-of-month check skipped under item 167).
bool IsValidDateText(const QString& text);
// What users type -> "YYYY-MM-DD" (or "YYYY-MM" under item 167). Text that
// gives no date yields "" and *ok false; ok is true only for a date result.
QString NormalizeDateText(const QString& text, bool lastDay, bool* ok = nullptr);
QString AddDaysToDateText(const QString& text, int days);
QString SubDaysFromDateText(const QString& text, int days);
QString GetLoginDateCode();

// ---- lunar calendar ------------------------------------------------------------
// month * 100 + day, negative in a leap month; 0 outside 1901-2050.
int GetLunarCode(const QDate& date);
QString GetLunarYear(const QDate& date);
QString GetLunarMonthName(const QDate& date);
QString GetLunarDayName(const QDate& date);
// Month name + day name ("一月初一"); "转换错误" outside 1901-2050.
QString GetLunarDateText(const QDate& date);
// The Gregorian date of a lunar date given as texts ("2024", "腊月", "初八");
// an invalid QDate when the texts name no date in the calendar.
QDate LunarToDate(const QString& yearText, const QString& monthName, const QString& dayName);
