/*
 * Turns a format text into a date and time text in one left-to-right scan: each run of the same
 * letter, in either case, is a token, and quoted text is copied through. Shorthand tokens call the
 * same scanner again with a fixed format and a higher depth. Bill numbers build on this: the dates
 * are written first, then the bracketed mask in the result is replaced by the next number.
 */
#include "DateFormat.h"
#include "Rounding.h"
#include <cstring>

namespace {
// Indexed by dayOfWeek() % 7: Qt counts Monday as 1 and Sunday as 7, so Sunday lands on 0.
const char16_t* const kShortDay[] = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};
const char16_t* const kLongDay[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
const char16_t* const kMonth[] = {u"一月", u"二月", u"三月", u"四月",   u"五月",   u"六月",
                                  u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

QString pad(int v, int width)
{
    // Pads but never cuts: 12 at width 1 stays "12".
    return QString::number(v).rightJustified(width, u'0');
}

void appendFormat(QString& out, const QString& f, const QDateTime& dt, int depth);

bool startsWithCI(const QString& f, int i, const char* word)
{
    // Near the end of f, mid() returns a shorter text, which simply fails to match.
    return f.mid(i, int(std::strlen(word))).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

void appendFormat(QString& out, const QString& f, const QDateTime& dt, int depth)
{
    if (depth > 2)
        return;
    const QDate date = dt.date();
    const QTime time = dt.time();
    // 12-hour clock when a half-day marker appears anywhere.
    const bool twelve = f.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                        f.contains(QLatin1String("a/p"), Qt::CaseInsensitive) ||
                        f.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    QChar last;
    int i = 0;
    while (i < f.size()) {
        const QChar c = f[i];
        QChar tok = c.toUpper();
        int n = 1;
        while (i + n < f.size() && f[i + n].toUpper() == tok && tok.isLetter())
            ++n;
        if (tok.isLetter()) {
            // An M whose previous letter token was H means minutes. Separators leave last alone,
            // so "hh:mm" works, and since last then becomes N, a later "mm" is the month again.
            if (tok == u'M' && last == u'H')
                tok = u'N';
            if (tok != u'A')
                last = tok;
        }
        switch (tok.unicode()) {
        case 'Y':
            out += n <= 2 ? pad(date.year() % 100, 2) : pad(date.year(), 4);
            break;
        case 'M':
            // An invalid date has month 0, which would index before the table, so names need the
            // validity check.
            if (n <= 2)
                out += pad(date.month(), n);
            else if (date.isValid())
                out += QString::fromUtf16(kMonth[date.month() - 1]);
            break;
        case 'D':
            if (n <= 2)
                out += pad(date.day(), n);
            else if (n == 3 && date.isValid())
                out += QString::fromUtf16(kShortDay[date.dayOfWeek() % 7]);
            else if (n == 4 && date.isValid())
                out += QString::fromUtf16(kLongDay[date.dayOfWeek() % 7]);
            else
                appendFormat(out, QStringLiteral("yyyy-mm-dd"), dt, depth + 1);
            break;
        case 'H': {
            int h = time.hour();
            if (twelve) {
                // Hour 0 becomes 12 and 13 becomes 1.
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += pad(h, n >= 2 ? 2 : 1);
            break;
        }
        case 'N':
            out += pad(time.minute(), n >= 2 ? 2 : 1);
            break;
        case 'S':
            out += pad(time.second(), n >= 2 ? 2 : 1);
            break;
        case 'Z':
            out += pad(time.msec(), n >= 3 ? 3 : 1);
            break;
        case 'T':
            appendFormat(out, n >= 2 ? QStringLiteral("hh:nn:ss") : QStringLiteral("hh:nn"), dt, depth + 1);
            break;
        case 'C':
            appendFormat(out, QStringLiteral("yyyy-mm-dd"), dt, depth + 1);
            if (time != QTime(0, 0)) {
                out += u' ';
                appendFormat(out, QStringLiteral("hh:nn:ss"), dt, depth + 1);
            }
            break;
        case 'A':
            if (startsWithCI(f, i, "am/pm")) {
                const QString w = f.mid(i, 5);
                const bool pm = time.hour() >= 12;
                // The text comes from the format itself, keeping its case: "AM/PM" gives "PM" at
                // 15:00.
                QString t = pm ? w.mid(3, 2) : w.left(2);
                out += t;
                // Skips the whole marker, so its M is not read as a month.
                n = 5;
            } else if (startsWithCI(f, i, "a/p")) {
                const QString w = f.mid(i, 3);
                out += time.hour() >= 12 ? w[2] : w[0];
                n = 3;
            } else if (startsWithCI(f, i, "ampm")) {
                out += time.hour() >= 12 ? QStringLiteral("下午") : QStringLiteral("上午");
                n = 4;
            } else {
                out += f.mid(i, n);
            }
            break;
        case '"':
        case '\'': {
            // Only the same kind of quote closes the literal; without one, the rest of the format
            // is literal.
            const int end = f.indexOf(c, i + 1);
            out += f.mid(i + 1, (end < 0 ? f.size() : end) - i - 1);
            n = (end < 0 ? f.size() : end + 1) - i;
            break;
        }
        case '/':
            out += u'-';
            n = 1;
            break;
        default:
            out += c;
            n = 1;
            break;
        }
        // n is the count of format characters consumed, at least 1 in every branch, so the loop
        // ends.
        i += n;
    }
}
} // namespace

QString FormatDateTimeText(const QString& format, const QDateTime& dt)
{
    QString out;
    if (format.isEmpty())
        appendFormat(out, QStringLiteral("c"), dt, 0);
    else
        appendFormat(out, format, dt, 0);
    return out;
}

void FormatBillNo(int counter, const QString& pattern, QString& text, const QDateTime& billDate)
{
    QString p = pattern;
    p.remove(QLatin1Char('\r'));
    const QDateTime at(billDate.date(), QTime::currentTime());
    // The mask passes through the date scanner too; brackets, 0 and # come out unchanged. With
    // counter 41 on 5 March 2024, "yymmdd-[000]" becomes "240305-[000]" here and "240305-042" at
    // the end.
    text = FormatDateTimeText(p, at);
    const qsizetype open = text.indexOf(QLatin1Char('['));
    const qsizetype close = open >= 0 ? text.indexOf(QLatin1Char(']'), open + 1) : -1;
    // Without a complete bracket pair the text keeps only its date parts and the counter is
    // unused.
    if (open < 0 || close < 0)
        return;
    const QString mask = text.mid(open + 1, close - open - 1);
    // Adding 1 as a double avoids int overflow at the largest counter.
    text.replace(open, close - open + 1, FormatFloat(mask, double(counter) + 1));
}
