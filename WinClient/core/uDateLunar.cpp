/*
 * Reads, checks and shifts date texts, and converts Gregorian dates from 1901 to 2050 to Chinese
 * lunar ones and back. The functions that normalise or shift a text read it with parseDateText,
 * which answers with an invalid QDate for text it cannot read, and write it with dateText. The
 * hooks in DateTextSettings are asked at each use, so a changed setting acts at once. On the lunar
 * side, lunarOf walks the months of one table row and GetLunarCode packs the result into a number,
 * from which the names and the year are derived. LunarToDate goes the other way by comparing texts
 * day by day.
 */
#include "uDateLunar.h"

#include "uMathPublic.h"
#include "uSeams.h"

#include <array>

TDateTextSettings DateTextSettings;

namespace {
#include "uLunarData.inc"

// Day 0 of the day numbers: 1900-01-01 is day 2, and dates before this one are negative.
const QDate kDayZero(1899, 12, 30);

bool configItem(int item)
{
    // Calling an empty std::function throws, so an unset hook has to be caught here and reads as
    // the item being off.
    return DateTextSettings.configItem ? DateTextSettings.configItem(item) : false;
}

QDate loginDate()
{
    return DateTextSettings.loginDate ? DateTextSettings.loginDate() : seam::now().date();
}

int expandYear(int yy)
{
    // Two-digit years fall within fifty years of the current year.
    const int now = seam::now().date().year();
    // In 2024, 74 gives 2074 and stays, while 75 gives 2075 and drops to 1975. In 2060, 10 gives
    // 2010, exactly fifty years back, and rises to 2110. The result lies between 49 years before
    // and 50 years after the current year.
    int y = now / 100 * 100 + yy;
    if (y > now + 50)
        y -= 100;
    else if (y <= now - 50)
        y += 100;
    return y;
}

bool allDigits(const QString& s)
{
    // An empty part is not a number: "2024--05" is refused here, before toInt could turn the gap
    // into 0.
    if (s.isEmpty())
        return false;
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "YYYY-MM-DD" (or Y-M-D, two-digit years, an optional time after a blank).
QDate parseDateText(const QString& text)
{
    QString t = text.trimmed();
    const int blank = t.indexOf(QLatin1Char(' '));
    if (blank > 0) {
        // The time is tested for digits between its colons and then dropped; the size of the hours
        // and minutes is not looked at.
        const QString time = t.mid(blank + 1).trimmed();
        // The time part must at least look like one.
        for (const QString& p : time.split(QLatin1Char(':')))
            if (!allDigits(p))
                return QDate();
        t = t.left(blank);
    }
    const QStringList parts = t.split(QLatin1Char('-'));
    if (parts.size() != 3 || !allDigits(parts[0]) || !allDigits(parts[1]) || !allDigits(parts[2]))
        return QDate();
    if (parts[0].size() > 4 || parts[1].size() > 2 || parts[2].size() > 2)
        return QDate();
    int y = parts[0].toInt();
    // One or two digits get their century from expandYear; three or four are taken as the year
    // itself.
    if (parts[0].size() <= 2)
        y = expandYear(y);
    // QDate refuses impossible days such as 2023-02-29, so callers need no month lengths of their
    // own, just isValid().
    return QDate(y, parts[1].toInt(), parts[2].toInt());
}

QString dateText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QString lastDayText(int year, int month)
{
    return TwoDigits(DaysInMonthOf(year, month));
}
} // namespace

int DateToDays(const QDate& date)
{
    return int(kDayZero.daysTo(date));
}

QDate DaysToDate(int days)
{
    return kDayZero.addDays(days);
}

int DateStrToDays(const QString& text, bool todayOnError)
{
    const QDate d = parseDateText(text);
    int days;
    if (d.isValid())
        days = DateToDays(d);
    else
        days = todayOnError ? DateToDays(seam::now().date()) : 1;
    return days == 0 ? 1 : days;
}

bool IsValidDateText(const QString& text)
{
    // The size is tested first because positions 4 and 7 are read right after it.
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return false;
    const QString y = text.left(4), m = text.mid(5, 2), d = text.mid(8, 2);
    if (!allDigits(y) || !allDigits(m) || !allDigits(d))
        return false;
    const int month = m.toInt(), day = d.toInt();
    if (month < 1 || month > 12 || day < 1)
        return false;
    // With item 167 on, "2024-02-31" passes here and NormalizeDateText hands it back unchanged,
    // although parseDateText would refuse it.
    if (configItem(167)) // expiry texts skip the day-of-month check
        return day <= 31;
    return day <= DaysInMonthOf(y.toInt(), month);
}

// Brings the text into year-month-day form by its length and separators, then lets parseDateText
// judge the outcome. *ok is cleared first, so an early return with an empty text already reports
// failure. lastDay matters where the day is missing: "202402" becomes "2024-02-29" with it and
// "2024-02-01" without.
QString NormalizeDateText(const QString& text, bool lastDay, bool* ok)
{
    if (ok)
        *ok = false;
    const int len = int(text.size());
    if (len == 10 && IsValidDateText(text)) {
        if (ok)
            *ok = true;
        return text;
    }
    if (len <= 5)
        return QString();
    QString assembled;
    if (!text.contains(QLatin1Char('-'))) {
        if (!allDigits(text))
            return QString();
        if (len == 8)
            assembled = text.left(4) + u'-' + text.mid(4, 2) + u'-' + text.mid(6, 2);
        else if (len == 6 && text.startsWith(QLatin1String("20"))) { // 202402; 240305 is YYMMDD
            const int y = text.left(4).toInt(), m = text.mid(4, 2).toInt();
            assembled = text.left(4) + u'-' + text.mid(4, 2) + u'-' +
                        (lastDay ? lastDayText(y, m) : QStringLiteral("01"));
        } else if (len == 6)
            assembled = text.left(2) + u'-' + text.mid(2, 2) + u'-' + text.mid(4, 2);
        else
            return QString(); // seven or more than eight digits name no date
    } else if (len == 7 && text.startsWith(QLatin1Char('2'))) {
        const QDate first = parseDateText(text + QStringLiteral("-01"));
        if (!first.isValid())
            return QString();
        // Under item 167 a month is a complete answer: it keeps its seven characters and lastDay
        // has no effect.
        if (configItem(167)) {
            if (ok)
                *ok = true;
            return text;
        }
        assembled = text + u'-' + (lastDay ? lastDayText(first.year(), first.month()) : QStringLiteral("01"));
    } else {
        assembled = text;
    }
    const QDate d = parseDateText(assembled);
    if (!d.isValid() || d.year() > 9999)
        return QString();
    // Writing the parsed date afresh pads short parts, so "2024-3-5" comes out as "2024-03-05".
    const QString result = dateText(d);
    if (!IsValidDateText(result))
        return QString();
    if (ok)
        *ok = true;
    return result;
}

QString AddDaysToDateText(const QString& text, int days)
{
    // With item 151 on, the login date replaces the text passed in, even a blank one.
    QString t = configItem(151) ? dateText(loginDate()) : text;
    if (IsBlank(t) || days == 0)
        return QString();
    t = t.trimmed();
    // A month counts from its first day and the answer is cut back to a month: "2024-01" plus 30
    // days is still "2024-01", plus 31 it is "2024-02".
    if (t.size() == 7) {
        const QDate d = parseDateText(t + QStringLiteral("-01"));
        return d.isValid() ? dateText(d.addDays(days)).left(7) : QString();
    }
    const QDate d = parseDateText(t);
    return d.isValid() ? dateText(d.addDays(days)) : QString();
}

QString SubDaysFromDateText(const QString& text, int days)
{
    QString t = text.trimmed();
    if (IsBlank(t) || days == 0)
        return QString();
    if (t.size() == 7) {
        const QDate first = parseDateText(t + QStringLiteral("-01"));
        if (!first.isValid())
            return QString();
        // Going back, a month counts from its last day, the mirror of AddDaysToDateText: "2024-03"
        // less 30 days is 2024-03-01 and stays "2024-03", less 31 it is "2024-02".
        const QDate last(first.year(), first.month(), first.daysInMonth());
        return dateText(last.addDays(-days)).left(7);
    }
    const QDate d = parseDateText(t);
    return d.isValid() ? dateText(d.addDays(-days)) : QString();
}

QString GetLoginDateCode()
{
    return loginDate().toString(QStringLiteral("yyyyMMdd"));
}

// ---- lunar calendar ----------------------------------------------------------------

namespace {
constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;

struct LunarDay
{
    int month = 0; // 1 … 12
    bool leap = false;
    int day = 0;
};

// Walks the months of a Gregorian year's row from the month of 1 January.
class MonthWalk
{
public:
    // The row's first byte holds the lunar day of 1 January in its low seven bits, and its top bit
    // tells whether that day lies in month 12 or 11. The next two bytes are the month lengths, the
    // fourth the number of the leap month. The row does not say whether 1 January is in a leap
    // month, so the caller passes that in.
    MonthWalk(int year, bool janLeap)
    {
        const unsigned char* row = kLunarYears[year - kFirstYear];
        m_month = (row[0] & 0x80) ? 12 : 11;
        m_leap = janLeap;
        m_bits = (row[1] << 8) | row[2];
        m_curLeap = row[3];
        // Months before the lunar new year still belong to the previous lunar year, so their leap
        // month stands in the row before. The first row has none before it; 0 matches no month.
        m_prevLeap = year > kFirstYear ? kLunarYears[year - kFirstYear - 1][3] : 0;
    }
    int month() const { return m_month; }
    bool leap() const { return m_leap; }
    // One bit per month walked, highest first; bit 0x8000 is the month that contains 1 January.
    int length() const { return (m_bits & (0x8000 >> m_index)) ? 30 : 29; }
    // A leap month repeats the number of the month before it: with leap month 4 the walk goes 4,
    // leap 4, 5. Passing month 12 starts the new lunar year and switches from the previous row's
    // leap month to this row's.
    void next()
    {
        const int leapMonth = m_crossed ? m_curLeap : m_prevLeap;
        if (!m_leap && m_month == leapMonth) {
            m_leap = true;
        } else {
            m_leap = false;
            if (++m_month == 13) {
                m_month = 1;
                m_crossed = true;
            }
        }
        ++m_index;
    }

private:
    int m_month;
    bool m_leap;
    int m_bits;
    int m_curLeap;
    int m_prevLeap;
    int m_index = 0;
    bool m_crossed = false;
};

// dayIndex counts from 0 at 1 January. If that day is the 20th of a 30-day month, indexes 0 to 10
// stay in the month as days 20 to 30, and index 11 leaves e at 0, which is day 1 of the next
// month.
LunarDay walkTo(int year, bool janLeap, int dayIndex)
{
    const unsigned char* row = kLunarYears[year - kFirstYear];
    const int janDay = row[0] & 0x7F;
    MonthWalk w(year, janLeap);
    int e = dayIndex;
    if (e <= w.length() - janDay)
        return LunarDay{w.month(), w.leap(), janDay + e};
    e -= w.length() - janDay + 1;
    w.next();
    while (e >= w.length()) {
        e -= w.length();
        w.next();
    }
    return LunarDay{w.month(), w.leap(), e + 1};
}

// Whether 1 January of each year lies in a leap month: from the walk of the year before.
const std::array<bool, kLastYear - kFirstYear + 1>& janLeapTable()
{
    // Built once, on first use. The years must run upwards, because the walk through year y needs
    // the flag for y that the round before has stored.
    static const auto table = [] {
        std::array<bool, kLastYear - kFirstYear + 1> t{};
        for (int y = kFirstYear; y < kLastYear; ++y) {
            const LunarDay last = walkTo(y, t[y - kFirstYear], QDate(y, 12, 31).dayOfYear() - 1);
            t[y + 1 - kFirstYear] = last.leap;
        }
        return t;
    }();
    return table;
}

bool lunarOf(const QDate& date, LunarDay& out)
{
    if (!date.isValid() || date.year() < kFirstYear || date.year() > kLastYear)
        return false;
    out = walkTo(date.year(), janLeapTable()[date.year() - kFirstYear], date.dayOfYear() - 1);
    return true;
}

const char16_t* const kMonthNames[] = {u"一", u"二", u"三", u"四", u"五", u"六",
                                       u"七", u"八", u"九", u"十", u"冬", u"腊"};

QString dayName(int day)
{
    static const char16_t* const digits[] = {u"", u"一", u"二", u"三", u"四", u"五", u"六", u"七", u"八", u"九", u"十"};
    if (day < 1 || day > 30)
        return QString();
    if (day <= 10)
        return QStringLiteral("初") + QString::fromUtf16(digits[day]);
    if (day < 20)
        return QStringLiteral("十") + QString::fromUtf16(digits[day - 10]);
    // 20 and 30 are written out, since the prefix-and-digit rule around them would give "廿" with
    // no digit and "廿十".
    if (day == 20)
        return QStringLiteral("二十");
    if (day < 30)
        return QStringLiteral("廿") + QString::fromUtf16(digits[day - 20]);
    return QStringLiteral("三十");
}

QString monthName(int month)
{
    if (month < 1 || month > 12)
        return QString();
    return QString::fromUtf16(kMonthNames[month - 1]) + QStringLiteral("月");
}
} // namespace

int GetLunarCode(const QDate& date)
{
    LunarDay l;
    if (!lunarOf(date, l))
        return 0;
    // Day 23 of month 4 gives 423, and -423 when the month is the leap one.
    const int code = l.month * 100 + l.day;
    return l.leap ? -code : code;
}

QString GetLunarYear(const QDate& date)
{
    const int code = GetLunarCode(date);
    const int month = std::abs(code) / 100;
    int year = date.year();
    // In January and February, lunar months 11 and 12 still belong to the year that began the
    // spring before. For a date outside the table the code is 0, and the Gregorian year is
    // returned as it is.
    if ((month == 11 || month == 12) && date.month() <= 2)
        --year;
    return QString::number(year);
}

QString GetLunarMonthName(const QDate& date)
{
    // The sign is dropped, so a leap month has the same name as the ordinary one; code 0 gives an
    // empty name.
    return monthName(std::abs(GetLunarCode(date)) / 100);
}

QString GetLunarDayName(const QDate& date)
{
    return dayName(std::abs(GetLunarCode(date)) % 100);
}

QString GetLunarDateText(const QDate& date)
{
    const int code = GetLunarCode(date);
    if (code == 0)
        return QStringLiteral("转换错误");
    return monthName(std::abs(code) / 100) + dayName(std::abs(code) % 100);
}

QDate LunarToDate(const QString& yearText, const QString& monthName_, const QString& dayName_)
{
    QString mName = monthName_.trimmed();
    if (mName == QStringLiteral("蜡月"))
        mName = QStringLiteral("腊月");
    const QString dName = dayName_.trimmed();
    bool ok = false;
    const int year = yearText.trimmed().toInt(&ok);
    if (!ok)
        return QDate();
    // The names are compared with those monthName and dayName build, so month 11 has to be given
    // as "冬月".
    int month = 0, day = 0;
    for (int m = 1; m <= 12 && !month; ++m)
        if (monthName(m) == mName)
            month = m;
    for (int d = 1; d <= 30 && !day; ++d)
        if (dayName(d) == dName)
            day = d;
    if (!month || !day)
        return QDate();
    QDate d(year, month, day);
    if (!d.isValid() || year < kFirstYear || year > kLastYear)
        return QDate();
    const QString wanted = mName + dName;
    const QDate end(kLastYear, 12, 31);
    // A lunar date falls later than the Gregorian date with the same numbers, so the search starts
    // there and runs forward: 2024, "腊月", "初八" starts at 2024-12-08 and is met at 2025-01-07. The
    // texts carry no leap mark, and an ordinary month comes before its leap repeat.
    for (; d <= end; d = d.addDays(1))
        if (GetLunarDateText(d) == wanted)
            return d;
    return QDate();
}
