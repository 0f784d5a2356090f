/*
 * Gives a SQLite connection the behaviour of SQL Server's T-SQL: installScalarFunctions registers
 * a text collation, scalar functions and the sum and average aggregates, and SQLite then calls
 * them while a statement runs. Each callback reads its sqlite3_value arguments through shared
 * helpers (text, numeric, stampOf), works on native numbers, QString or a broken-down Stamp, and
 * sets a result or an SQL Server style error. Dates travel as text: parsed into a Stamp,
 * calculated as milliseconds, and written back by stampText or styledText. The aggregates keep an
 * ExactSum per group between sumStep and sumFinal. The only other shared state is a per-thread
 * Context pointer, which a ContextScope must set around statements that ask for the operator or
 * company.
 */
#include "TSqlFunctions.h"
#include <QDate>
#include <QDateTime>
#include <QUuid>
#include <QVarLengthArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sqlite3.h>

namespace tsql {

namespace {

// Borrowed, not owned: the Context must outlive the ContextScope that puts it here. Being
// thread-local, it is seen only by statements that run on the thread which opened the scope; with
// no scope open it is null and fnOperator and fnCompany answer with empty text.
thread_local const Context* g_ctx = nullptr;

// ---------- values ----------

QString text(sqlite3_value* v)
{
    // A NULL value has no bytes and comes back as an empty string, so a caller that must tell NULL
    // from '' has to test the value's type first. Numbers come back in SQLite's own text form.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
}

// A null QString ends up as empty text, not as SQL NULL, because QByteArray hands out a valid
// pointer even when it is empty. Callers that want NULL use sqlite3_result_null. SQLITE_TRANSIENT
// makes SQLite copy the bytes, which is needed since u dies on return.
void resultText(sqlite3_context* c, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Makes the running statement fail with this message. It doesn't leave the caller, so each use is
// followed by a return, or is the last thing done; otherwise a later result would be set on top of
// the error.
void error(sqlite3_context* c, const QString& msg)
{
    const QByteArray u = msg.toUtf8();
    sqlite3_result_error(c, u.constData(), int(u.size()));
}

// Looks only at the first argc values. Functions with an optional last argument pass the smaller
// count and test that argument themselves, so that a NULL there means "not given" instead of a
// NULL result.
bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// A value as a number the way SQL Server converts it: text must hold a number.
// Returns SQLITE_INTEGER or SQLITE_FLOAT, or 0 when it is not a number.
int numeric(sqlite3_value* v, sqlite3_int64* i, double* d)
{
    // Only the output that belongs to the returned type is written; the other keeps the caller's
    // value. NULL, blobs and blank text all end in the final return 0. SQLite's numeric affinity
    // is tried first and handles plain number text such as '12' or '1e3'.
    int t = sqlite3_value_numeric_type(v);
    if (t == SQLITE_INTEGER) {
        *i = sqlite3_value_int64(v);
        return SQLITE_INTEGER;
    }
    if (t == SQLITE_FLOAT) {
        *d = sqlite3_value_double(v);
        return SQLITE_FLOAT;
    }
    if (t == SQLITE_TEXT) {
        // numeric affinity does not take surrounding blanks; SQL Server does
        const QString s = text(v).trimmed();
        bool ok = false;
        // Whole numbers are tried before doubles so that long digit strings stay exact: above 2^53
        // a double can't hold every integer.
        const qlonglong n = s.toLongLong(&ok);
        if (ok) {
            *i = n;
            return SQLITE_INTEGER;
        }
        const double x = s.toDouble(&ok);
        if (ok) {
            *d = x;
            return SQLITE_FLOAT;
        }
    }
    return 0;
}

QString conversionError(sqlite3_value* v, const char* type)
{
    const char* from = sqlite3_value_type(v) == SQLITE_TEXT ? "varchar " : "";
    // All three placeholders are filled in one arg call, so a value that itself contains something
    // like %3 is shown as it is and not expanded again.
    return QStringLiteral("Conversion failed when converting the %1value '%2' to data type %3.").arg(QLatin1String(from), text(v), QLatin1String(type));
}

// ---------- dates ----------

struct Stamp
{
    // The defaults are midnight on 1900-01-01. A text with only a time therefore lands on that
    // day, and one with only a date at midnight.
    int y = 1900, mo = 1, d = 1, h = 0, mi = 0, s = 0, ms = 0;
    qint64 jd() const { return QDate(y, mo, d).toJulianDay(); }
    // Milliseconds counted from Julian day 0, one linear scale on which stamps can be subtracted
    // and shifted. fromMsecs is the inverse. The LL constants force 64-bit arithmetic, as a
    // present-day date is far beyond the int range.
    qint64 msecs() const { return jd() * 86400000LL + ((h * 60LL + mi) * 60 + s) * 1000 + ms; }
};

// Returns -1 as soon as a character is no digit, which callers catch with a range test. No length
// is checked here: the caller must know that n characters exist, and n may be at most 9 for the
// value to fit an int.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// Accepts HH:mm, HH:mm:ss and HH:mm:ss followed by a fraction, all with two-digit fields. Fields
// that the text lacks are left as they were, so st must hold its defaults on entry. After a false
// return st may be partly filled and must not be used.
bool parseTime(const char* p, int n, Stamp* st)
{
    if (n < 5 || p[2] != ':')
        return false;
    st->h = digits(p, 2);
    st->mi = digits(p + 3, 2);
    if (st->h < 0 || st->mi < 0 || st->h > 23 || st->mi > 59)
        return false;
    if (n == 5)
        return true;
    if (n < 8 || p[5] != ':')
        return false;
    st->s = digits(p + 6, 2);
    if (st->s < 0 || st->s > 59)
        return false;
    if (n == 8)
        return true;
    if (p[8] != '.' || n < 10)
        return false;
    // The fraction is cut to milliseconds, not rounded: '.1239' gives 123. Digits after the third
    // are still checked, so '.123x' is refused.
    int ms = 0, k = 0;
    for (int i = 9; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        if (k < 3) {
            ms = ms * 10 + (p[i] - '0');
            ++k;
        }
    }
    // A short fraction is scaled up: '.5' leaves ms at 5 with k at 1, and two passes turn it into
    // 500.
    while (k++ < 3)
        ms *= 10;
    st->ms = ms;
    return true;
}

// Reads a stamp from text that needn't end in a zero byte. Blanks at both ends are dropped first.
// Empty text, including the null pointer with length 0 that a NULL value yields, matches no form
// and gives false.
bool parseStamp(const char* p, int n, Stamp* st)
{
    while (n > 0 && p[n - 1] == ' ')
        --n;
    while (n > 0 && *p == ' ') {
        ++p;
        --n;
    }
    *st = Stamp();
    int rest = 0;
    // Three forms are told apart by their separators: yyyy-MM-dd (also with '/' or '.', the same
    // one twice), yyyyMMdd, and a time alone. Length is tested before a position is read, which
    // keeps p[4] and p[7] inside the text. rest remembers where the date ended.
    if (n >= 10 && (p[4] == '-' || p[4] == '/' || p[4] == '.') && p[7] == p[4]) {
        st->y = digits(p, 4);
        st->mo = digits(p + 5, 2);
        st->d = digits(p + 8, 2);
        rest = 10;
    } else if (n >= 8 && digits(p, 8) >= 0 && (n == 8 || p[8] == ' ' || p[8] == 'T')) {
        st->y = digits(p, 4);
        st->mo = digits(p + 4, 2);
        st->d = digits(p + 6, 2);
        rest = 8;
    } else if (n >= 5 && p[2] == ':') {
        return parseTime(p, n, st);
    } else {
        return false;
    }
    // digits reports a non-digit as -1, so these lower bounds also reject text such as
    // '20x4-01-05'. QDate::isValid adds the length of the month: 30 February is refused, not moved
    // into March.
    if (st->y < 0 || st->mo < 1 || st->mo > 12 || st->d < 1 || !QDate::isValid(st->y, st->mo, st->d))
        return false;
    if (n == rest)
        return true;
    if (p[rest] != ' ' && p[rest] != 'T')
        return false;
    // Skips the one separator, blank or 'T'. For '2024-01-05 10:30' rest is 10, and parseTime gets
    // the five characters '10:30'.
    return parseTime(p + rest + 1, n - rest - 1, st);
}

// A date value: text as stored, or a number of days since 1900-01-01 (SQL Server's datetime number).
bool stampOf(sqlite3_value* v, Stamp* st)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        const double days = sqlite3_value_double(v);
        // The test is written as "not less than" so that NaN, for which each comparison is false,
        // is rejected too. It also refuses an integer such as 20240105, which would be a valid
        // date only as text.
        if (!(std::fabs(days) < 3.0e6))   // beyond year 9999 (and NaN)
            return false;
        // floor, not truncation, so that the time of day is counted forward from midnight for
        // dates before 1900 too. -0.25 gives whole = -1 and a remainder of 0.75, that is
        // 1899-12-31 18:00.
        const qint64 whole = qint64(std::floor(days));
        const QDate d = QDate(1900, 1, 1).addDays(whole);
        *st = Stamp();
        st->y = d.year();
        st->mo = d.month();
        st->d = d.day();
        qint64 ms = qint64(std::llround((days - double(whole)) * 86400000.0));
        st->h = int(ms / 3600000);
        st->mi = int(ms / 60000 % 60);
        st->s = int(ms / 1000 % 60);
        st->ms = int(ms % 1000);
        return true;
    }
    return parseStamp(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v), st);
}

// Splits a count made by Stamp::msecs, or by arithmetic on one, back into calendar fields.
Stamp fromMsecs(qint64 total)
{
    Stamp st;
    qint64 jd = total / 86400000LL;
    qint64 rem = total % 86400000LL;
    // C++ division rounds toward zero, which would leave a negative time of day. Borrowing one day
    // repairs it: -1 becomes day -1 with 86399999 ms, the last millisecond of that day.
    if (rem < 0) {
        rem += 86400000LL;
        --jd;
    }
    const QDate d = QDate::fromJulianDay(jd);
    st.y = d.year();
    st.mo = d.month();
    st.d = d.day();
    st.h = int(rem / 3600000);
    st.mi = int(rem / 60000 % 60);
    st.s = int(rem / 1000 % 60);
    st.ms = int(rem % 1000);
    return st;
}

// Date texts are ASCII: they are written into a small buffer, without allocations.
struct DateText
{
    // Not zero-terminated: len alone says how much is valid. The longest form written here,
    // yyyy-MM-dd HH:mm:ss.zzz, takes 23 characters. Nothing checks for the end, so a new, longer
    // format has to be measured against this size.
    char buf[40];
    int len = 0;
    // Writes v with at least width digits. The digits come out lowest first into tmp, zeros are
    // added behind them, and the copy runs backwards: num(5, 2) collects '5' then '0' and writes
    // '05'. A number wider than width is written in full.
    void num(int v, int width)
    {
        char tmp[12];
        int n = 0;
        unsigned u = unsigned(v < 0 ? -v : v);
        do {
            tmp[n++] = char('0' + u % 10);
            u /= 10;
        } while (u);
        while (n < width)
            tmp[n++] = '0';
        if (v < 0)
            buf[len++] = '-';
        while (n)
            buf[len++] = tmp[--n];
    }
    void ch(char c) { buf[len++] = c; }
    QString toString() const { return QString::fromLatin1(buf, len); }
};

void ymd(DateText& d, const Stamp& st, char sep)
{
    d.num(st.y, 4);
    d.ch(sep);
    d.num(st.mo, 2);
    d.ch(sep);
    d.num(st.d, 2);
}

void hms(DateText& d, const Stamp& st)
{
    d.num(st.h, 2);
    d.ch(':');
    d.num(st.mi, 2);
    d.ch(':');
    d.num(st.s, 2);
}

// The stored form: yyyy-MM-dd HH:mm:ss, with .zzz when there are milliseconds.
DateText stampText(const Stamp& st, bool dateOnly = false)
{
    DateText d;
    ymd(d, st, '-');
    if (dateOnly)
        return d;
    d.ch(' ');
    hms(d, st);
    // Leaving out a zero fraction gives whole seconds a single spelling, so that stored texts of
    // equal stamps are equal byte for byte.
    if (st.ms) {
        d.ch('.');
        d.num(st.ms, 3);
    }
    return d;
}

QString formatStamp(const Stamp& st, bool dateOnly = false)
{
    return stampText(st, dateOnly).toString();
}

// CONVERT's styles for dates.
DateText styledText(const Stamp& st, int style)
{
    DateText d;
    // For 2024-03-07 09:05:02.030 style 112 gives 20240307, 12 gives 240307, 101 gives 03/07/2024,
    // 103 gives 07/03/2024, 126 gives 2024-03-07T09:05:02.030 and 114 gives 09:05:02:030. Styles
    // 21 and 121 always write the milliseconds, while 126 writes them only when they aren't zero.
    switch (style) {
    case 23: ymd(d, st, '-'); break;
    case 20:
    case 120: ymd(d, st, '-'); d.ch(' '); hms(d, st); break;
    case 21:
    case 121: ymd(d, st, '-'); d.ch(' '); hms(d, st); d.ch('.'); d.num(st.ms, 3); break;
    case 126:
        ymd(d, st, '-');
        d.ch('T');
        hms(d, st);
        if (st.ms) {
            d.ch('.');
            d.num(st.ms, 3);
        }
        break;
    case 112: d.num(st.y, 4); d.num(st.mo, 2); d.num(st.d, 2); break;
    case 12: d.num(st.y % 100, 2); d.num(st.mo, 2); d.num(st.d, 2); break;
    case 102: ymd(d, st, '.'); break;
    case 111: ymd(d, st, '/'); break;
    case 101: d.num(st.mo, 2); d.ch('/'); d.num(st.d, 2); d.ch('/'); d.num(st.y, 4); break;
    case 103: d.num(st.d, 2); d.ch('/'); d.num(st.mo, 2); d.ch('/'); d.num(st.y, 4); break;
    case 104: d.num(st.d, 2); d.ch('.'); d.num(st.mo, 2); d.ch('.'); d.num(st.y, 4); break;
    case 105: d.num(st.d, 2); d.ch('-'); d.num(st.mo, 2); d.ch('-'); d.num(st.y, 4); break;
    case 110: d.num(st.mo, 2); d.ch('-'); d.num(st.d, 2); d.ch('-'); d.num(st.y, 4); break;
    case 8:
    case 108: hms(d, st); break;
    case 14:
    case 114: hms(d, st); d.ch(':'); d.num(st.ms, 3); break;
    // A style not listed is no error: the date comes out in its stored form.
    default: return stampText(st);
    }
    return d;
}

QString styled(const Stamp& st, int style)
{
    return styledText(st, style).toString();
}

// maxLen cuts the text to the length of a varchar(n) target, with 0 for no limit: style 120 cut to
// 10 characters leaves just the date. The cut can be made in bytes because the text is ASCII.
// SQLite takes a copy, as d belongs to the caller.
void resultDate(sqlite3_context* c, const DateText& d, int maxLen = 0)
{
    sqlite3_result_text(c, d.buf, maxLen > 0 ? std::min(d.len, maxLen) : d.len, SQLITE_TRANSIENT);
}

// Bad stands for a name partOf doesn't know. Each switch over a part has to turn it into an error
// of its own.
enum class Part { Year, Quarter, Month, DayOfYear, Day, Week, Weekday, Hour, Minute, Second, Millisecond, Bad };

// Letter case is ignored. A NULL argument reads as an empty name and so yields Bad.
Part partOf(sqlite3_value* v)
{
    const QByteArray p = QByteArray(reinterpret_cast<const char*>(sqlite3_value_text(v))).toLower();
    if (p == "year" || p == "yy" || p == "yyyy") return Part::Year;
    if (p == "quarter" || p == "qq" || p == "q") return Part::Quarter;
    if (p == "month" || p == "mm" || p == "m") return Part::Month;
    // The one-letter names are easily mixed up: 'y' is the day of the year and not the year, 'm'
    // is the month while 'n' is the minute, and 'w' is the weekday while the week needs 'wk' or
    // 'ww'.
    if (p == "dayofyear" || p == "dy" || p == "y") return Part::DayOfYear;
    if (p == "day" || p == "dd" || p == "d") return Part::Day;
    if (p == "week" || p == "wk" || p == "ww") return Part::Week;
    if (p == "weekday" || p == "dw" || p == "w") return Part::Weekday;
    if (p == "hour" || p == "hh") return Part::Hour;
    if (p == "minute" || p == "mi" || p == "n") return Part::Minute;
    if (p == "second" || p == "ss" || p == "s") return Part::Second;
    if (p == "millisecond" || p == "ms") return Part::Millisecond;
    return Part::Bad;
}

const char* kBadDate = "Conversion failed when converting date and/or time from character string.";

// ---------- functions ----------

void fnAdd(sqlite3_context* c, int, sqlite3_value** v)
{
    // The types are read before numeric() is called, because SQLite's numeric conversion may
    // change the type that a text value reports afterwards.
    const int ta = sqlite3_value_type(v[0]), tb = sqlite3_value_type(v[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    const bool sa = ta == SQLITE_TEXT || ta == SQLITE_BLOB, sb = tb == SQLITE_TEXT || tb == SQLITE_BLOB;
    // Only two texts are joined. If one side is a number the other is read as a number as well, so
    // '5' + '3' is '53' but '5' + 3 is 8. The join works on UTF-8 bytes and needs no decoding.
    if (sa && sb) {
        const int na = sqlite3_value_bytes(v[0]), nb = sqlite3_value_bytes(v[1]);
        QByteArray out;
        out.reserve(na + nb);
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(v[0])), na);
        out.append(reinterpret_cast<const char*>(sqlite3_value_text(v[1])), nb);
        sqlite3_result_text(c, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    sqlite3_int64 ia = 0, ib = 0;
    double da = 0, db = 0;
    // At least one side is numeric from here on, since two texts have already returned. The other
    // may still be text that holds no number, such as a date.
    const int na = numeric(v[0], &ia, &da), nb = numeric(v[1], &ib, &db);
    // a date plus a number of days, as SQL Server adds to a datetime
    if ((!na && nb) || (na && !nb)) {
        Stamp st;
        if (stampOf(v[na ? 1 : 0], &st)) {
            // Days may have a fraction: '2024-01-05' + 1.5 adds 129600000 ms and gives '2024-01-06
            // 12:00:00'. Text that is neither a number nor a date falls through to the conversion
            // error below.
            const double days = na ? (na == SQLITE_INTEGER ? double(ia) : da) : (nb == SQLITE_INTEGER ? double(ib) : db);
            resultDate(c, stampText(fromMsecs(st.msecs() + qint64(std::llround(days * 86400000.0)))));
            return;
        }
    }
    if (!na) {
        error(c, conversionError(v[0], "int"));
        return;
    }
    if (!nb) {
        error(c, conversionError(v[1], "int"));
        return;
    }
    if (na == SQLITE_INTEGER && nb == SQLITE_INTEGER) {
        sqlite3_int64 r;
        // The builtin reports overflow instead of wrapping. The sum isn't continued as a double,
        // which would silently lose the low digits.
        if (!__builtin_add_overflow(ia, ib, &r)) {
            sqlite3_result_int64(c, r);
            return;
        }
        error(c, QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        return;
    }
    sqlite3_result_double(c, (na == SQLITE_INTEGER ? double(ia) : da) + (nb == SQLITE_INTEGER ? double(ib) : db));
}

// mod: the remainder; whole: two whole numbers divide as whole numbers (int / int), otherwise the
// quotient keeps its fraction (a decimal or money quotient whose values are stored whole).
void divMod(sqlite3_context* c, sqlite3_value** v, bool mod, bool whole = true)
{
    if (anyNull(2, v)) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_int64 ia = 0, ib = 0;
    double da = 0, db = 0;
    const int na = numeric(v[0], &ia, &da), nb = numeric(v[1], &ib, &db);
    if (!na || !nb) {
        error(c, conversionError(v[!na ? 0 : 1], "numeric"));
        return;
    }
    // The divisor is compared as a double so that one test covers integer and fractional zero. It
    // has to come before the integer branch, where dividing by zero would end the process.
    const double fb = nb == SQLITE_INTEGER ? double(ib) : db;
    if (fb == 0.0) {
        error(c, QStringLiteral("Divide by zero error encountered."));
        return;
    }
    // A remainder of two integers is an integer even when whole is false. Integer division cuts
    // toward zero and the remainder takes the dividend's sign: -7 / 2 is -3 and -7 % 2 is -1.
    if (na == SQLITE_INTEGER && nb == SQLITE_INTEGER && (whole || mod)) {
        // The one integer division that can overflow: the negated minimum has no 64-bit
        // representation. The remainder is refused as well, because the processor may trap on it.
        if (ib == -1 && ia == std::numeric_limits<sqlite3_int64>::min()) {
            error(c, QStringLiteral("Arithmetic overflow error."));
            return;
        }
        sqlite3_result_int64(c, mod ? ia % ib : ia / ib);
        return;
    }
    const double fa = na == SQLITE_INTEGER ? double(ia) : da;
    sqlite3_result_double(c, mod ? std::fmod(fa, fb) : fa / fb);
}

void fnDiv(sqlite3_context* c, int, sqlite3_value** v) { divMod(c, v, false); }
void fnMod(sqlite3_context* c, int, sqlite3_value** v) { divMod(c, v, true); }
void fnFracDiv(sqlite3_context* c, int, sqlite3_value** v) { divMod(c, v, false, false); }

// Lengths count UTF-16 units. A length beyond the end returns the whole text, which is what
// QString::left and right do on their own; only a negative one is an error.
void leftRight(sqlite3_context* c, sqlite3_value** v, bool right)
{
    if (anyNull(2, v)) {
        sqlite3_result_null(c);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(v[1]);
    if (n < 0) {
        error(c, QStringLiteral("Invalid length parameter passed to the %1 function.").arg(right ? QLatin1String("right") : QLatin1String("left")));
        return;
    }
    const QString s = text(v[0]);
    resultText(c, right ? s.right(qsizetype(n)) : s.left(qsizetype(n)));
}

void fnLeft(sqlite3_context* c, int, sqlite3_value** v) { leftRight(c, v, false); }
void fnRight(sqlite3_context* c, int, sqlite3_value** v) { leftRight(c, v, true); }

void fnSubstring(sqlite3_context* c, int, sqlite3_value** v)
{
    if (anyNull(3, v)) {
        sqlite3_result_null(c);
        return;
    }
    const sqlite3_int64 start = sqlite3_value_int64(v[1]), len = sqlite3_value_int64(v[2]);
    if (len < 0) {
        error(c, QStringLiteral("Invalid length parameter passed to the substring function."));
        return;
    }
    const QString s = text(v[0]);
    // b and e are 1-based, with e just past the last character taken. A start before the text uses
    // up part of the length: for 'abcdef', start -1 and length 4, e is 3 and b is raised to 1,
    // which leaves 'ab'. A start past the end gives e <= b and so an empty text, not NULL.
    const sqlite3_int64 b = std::max<sqlite3_int64>(start, 1), e = std::min<sqlite3_int64>(start + len, s.size() + 1);
    resultText(c, e <= b ? QString() : s.mid(qsizetype(b - 1), qsizetype(e - b)));
}

// A needle of ASCII digits and signs has no other letter case: its UTF-8 bytes are found as they
// are, and only a hit is counted back into UTF-16 positions. Searching a table's phone numbers
// this way costs a byte scan per row instead of two text conversions. False: not such a needle.
bool charIndexBytes(sqlite3_context* c, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) != SQLITE_TEXT || sqlite3_value_type(v[1]) != SQLITE_TEXT)
        return false;
    const auto* f = sqlite3_value_text(v[0]);
    const int fn = sqlite3_value_bytes(v[0]);
    // A constant needle is classified once per statement (SQLite keeps the mark while the
    // argument stays the same).
    static char plain, mixed;
    const void* mark = sqlite3_get_auxdata(c, 0);
    if (!mark) {
        bool ok = fn > 0;
        // Setting bit 0x20 maps upper-case ASCII letters onto lower case, so one range test finds
        // both. Bytes from 0x80 up are refused, since non-ASCII letters may have case too. An
        // empty needle is not plain either and is left to fnCharIndex, which answers 0.
        for (int i = 0; ok && i < fn; ++i)
            ok = f[i] < 0x80 && !((f[i] | 0x20) >= 'a' && (f[i] | 0x20) <= 'z');
        mark = ok ? &plain : &mixed;
        // Only the addresses of plain and mixed matter. They are static, so there is nothing to
        // free and no destructor is passed. If SQLite drops the mark, the needle is simply
        // classified again on the next row.
        sqlite3_set_auxdata(c, 0, const_cast<void*>(mark), nullptr);
    }
    if (mark != &plain)
        return false;
    const auto* s = sqlite3_value_text(v[1]);
    const int sn = sqlite3_value_bytes(v[1]);
    const void* hit = memmem(s, size_t(sn), f, size_t(fn));
    if (!hit) {
        sqlite3_result_int(c, 0);
        return true;
    }
    sqlite3_int64 pos = 1;
    // Counts the characters before the hit. Continuation bytes are skipped, and a lead byte from
    // 0xF0 up counts as 2 because its character takes a surrogate pair in UTF-16. For 'é12' and
    // needle '12' the hit is at byte 2, only the first byte of 'é' counts, and the position is 2,
    // as QString::indexOf would give.
    for (const unsigned char* p = s; p != hit; ++p)
        if ((*p & 0xC0) != 0x80)
            pos += *p >= 0xF0 ? 2 : 1;
    sqlite3_result_int64(c, pos);
    return true;
}

void fnCharIndex(sqlite3_context* c, int argc, sqlite3_value** v)
{
    if (anyNull(2, v)) {
        sqlite3_result_null(c);
        return;
    }
    // The byte search always begins at the first character, so it is used only without a start
    // position. A false return means that it has set no result and the general search must run.
    if ((argc < 3 || sqlite3_value_type(v[2]) == SQLITE_NULL) && charIndexBytes(c, v))
        return;
    const QString f = text(v[0]), s = text(v[1]);
    sqlite3_int64 from = argc > 2 && sqlite3_value_type(v[2]) != SQLITE_NULL ? sqlite3_value_int64(v[2]) : 1;
    if (from < 1)
        from = 1;
    if (f.isEmpty() || from > s.size()) {
        sqlite3_result_int(c, 0);
        return;
    }
    // indexOf counts from 0 and gives -1 for no match, so adding 1 yields both the 1-based
    // position and 0 for "not found". The result is counted from the start of the text, also when
    // the search began later.
    sqlite3_result_int64(c, s.indexOf(f, qsizetype(from - 1), Qt::CaseInsensitive) + 1);
}

void fnReplace(sqlite3_context* c, int, sqlite3_value** v)
{
    if (anyNull(3, v)) {
        sqlite3_result_null(c);
        return;
    }
    QString s = text(v[0]);
    const QString a = text(v[1]);
    // An empty search text leaves the value alone. QString::replace would otherwise insert the
    // replacement around each character.
    if (!a.isEmpty())
        s.replace(a, text(v[2]), Qt::CaseInsensitive);
    resultText(c, s);
}

QString numberText(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT) {
        const double d = sqlite3_value_double(v);
        // Fifteen significant digits hide the residue of binary arithmetic: 0.1 + 0.2 prints as
        // 0.3 and not as 0.30000000000000004.
        QString s = QString::number(d, 'g', 15);
        return s;
    }
    return text(v);
}

// Rounds half away from zero to `digits` places (negative: tens, hundreds …).
double roundTo(double x, int digits, bool truncate)
{
    const double f = std::pow(10.0, digits);
    double v = x * f;
    // The nudge of 1e-13 of the value, away from zero, lifts halves that binary storage has pushed
    // just below .5. 1.005 * 100 is 100.49999999999999; nudged it rounds to 101, giving 1.01 where
    // plain rounding would give 1.0. Truncation takes no nudge.
    if (truncate)
        v = std::trunc(v);
    else
        v = std::round(v + (v >= 0 ? 1 : -1) * std::fabs(v) * 1e-13);
    return v / f;
}

struct ConvertSpec
{
    // The name alone, without brackets, cut to 23 characters so that a zero byte always follows.
    // fnConvert compares it with lower-case names and there is no folding here, so the type text
    // has to arrive in lower case.
    char type[24] = {0};
    // -1 means that the type text gave no such number, which differs from 0: 'varchar' has n1 = -1
    // and gets a default length, while 'varchar(max)' has n1 = 0 and is not cut.
    int n1 = -1, n2 = -1;   // length or precision, scale; 0 for max
    bool text = false;
};

// 'decimal(10,2)' gives type 'decimal', n1 = 10 and n2 = 2. Anything after the closing bracket is
// ignored.
ConvertSpec parseSpec(const char* spec)
{
    ConvertSpec sp;
    size_t k = 0;
    while (spec[k] && spec[k] != '(' && k + 1 < sizeof sp.type) {
        sp.type[k] = spec[k];
        ++k;
    }
    const char* par = std::strchr(spec, '(');
    if (par) {
        sp.n1 = std::strncmp(par + 1, "max", 3) == 0 ? 0 : std::atoi(par + 1);
        if (const char* comma = std::strchr(par, ','))
            sp.n2 = std::atoi(comma + 1);
    }
    const QByteArray t(sp.type);
    sp.text = t.contains("char") || t == "text" || t == "ntext" || t == "sysname";
    return sp;
}

void fnConvert(sqlite3_context* c, int argc, sqlite3_value** v)
{
    if (sqlite3_value_type(v[1]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    // the type text is the same on every row: parsed once per statement
    const ConvertSpec* cached = static_cast<const ConvertSpec*>(sqlite3_get_auxdata(c, 0));
    // Copied by value, because SQLite may discard the cached object at any time, even within
    // sqlite3_set_auxdata. A reference into it could dangle for the rest of the call.
    const ConvertSpec sp = cached ? *cached : parseSpec(reinterpret_cast<const char*>(sqlite3_value_text(v[0])));
    if (!cached)
        sqlite3_set_auxdata(c, 0, new ConvertSpec(sp), [](void* p) { delete static_cast<ConvertSpec*>(p); });
    // Shares the bytes of sp.type without copying, so it must not outlive sp. The array ends in a
    // zero byte, so type.constData() can also be passed on as a C string.
    const QByteArray type = QByteArray::fromRawData(sp.type, qsizetype(std::strlen(sp.type)));
    const int n1 = sp.n1, n2 = sp.n2;
    const int style = argc > 2 && sqlite3_value_type(v[2]) != SQLITE_NULL ? sqlite3_value_int(v[2]) : -1;
    sqlite3_value* x = v[1];
    const int xt = sqlite3_value_type(x);

    if (sp.text) {
        // Without a length the text is cut at 30 characters, except for text and ntext, which are
        // not cut. From here on len = 0 means no limit.
        int len = n1 < 0 ? (type == "text" || type == "ntext" ? 0 : 30) : n1;
        if (type == "sysname")
            len = 128;
        const bool pad = (type == "char" || type == "nchar") && len > 0;
        Stamp st;
        // The quick way for a styled date: straight from the ASCII buffer to SQLite. Fixed-width
        // char and nchar are left out because they need padding and take the QString way below.
        // Text that isn't a date also goes there and stays as it was, style or not.
        if (style >= 0 && xt == SQLITE_TEXT && !pad && stampOf(x, &st)) {
            // a date written in a style: ASCII, so characters and bytes agree
            resultDate(c, styledText(st, style), len);
            return;
        }
        QString s;
        if (xt == SQLITE_INTEGER || xt == SQLITE_FLOAT)
            s = numberText(x);
        else if (style >= 0 && xt == SQLITE_TEXT && stampOf(x, &st))
            s = styled(st, style);
        else
            s = text(x);
        if (len > 0 && s.size() > len)
            s.truncate(len);
        if (pad && s.size() < len)
            s = s.leftJustified(len, QLatin1Char(' '));
        resultText(c, s);
        return;
    }
    if (type == "int" || type == "bigint" || type == "smallint" || type == "tinyint" || type == "bit") {
        sqlite3_int64 r = 0;
        if (xt == SQLITE_INTEGER) {
            r = sqlite3_value_int64(x);
        } else if (xt == SQLITE_FLOAT) {
            // A fraction is cut off toward zero, not rounded: 2.9 gives 2 and -2.9 gives -2.
            r = sqlite3_int64(std::trunc(sqlite3_value_double(x)));
        } else {
            const QString s = text(x).trimmed();
            bool ok = true;
            // The length tells the two words apart: 'true' has four characters, 'false' has five.
            if (type == "bit" && (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0))
                r = s.size() == 4 ? 1 : 0;
            else if (!s.isEmpty())
                r = s.toLongLong(&ok);
            // Blank text is not an error, it leaves r at 0. Text with a fraction such as '12.5' is
            // one, because toLongLong takes whole numbers only.
            if (!ok) {
                error(c, conversionError(x, type.constData()));
                return;
            }
        }
        // Any non-zero number becomes 1 for bit, so it needs no range test. bigint has none
        // either, since r already is a 64-bit value.
        if (type == "bit")
            r = r != 0;
        else if ((type == "int" && (r > 2147483647LL || r < -2147483648LL)) || (type == "smallint" && (r > 32767 || r < -32768)) ||
                 (type == "tinyint" && (r > 255 || r < 0))) {
            error(c, QStringLiteral("Arithmetic overflow error converting expression to data type %1.").arg(QLatin1String(type)));
            return;
        }
        sqlite3_result_int64(c, r);
        return;
    }
    if (type == "numeric" || type == "decimal" || type == "float" || type == "real" || type == "money" || type == "smallmoney") {
        double d = 0;
        if (xt == SQLITE_INTEGER || xt == SQLITE_FLOAT) {
            d = sqlite3_value_double(x);
        } else {
            const QString s = text(x).trimmed();
            bool ok = true;
            if (!s.isEmpty() || type == "numeric" || type == "decimal")
                d = s.toDouble(&ok);
            if (!ok) {
                error(c, QStringLiteral("Error converting data type varchar to %1.").arg(QLatin1String(type)));
                return;
            }
        }
        if (type == "numeric" || type == "decimal") {
            const int scale = n2 < 0 ? 0 : n2;
            d = roundTo(d, scale, false);
            // With scale 0 the value is stored as an integer, which lets later divisions and sums
            // treat it as whole. The bound lies just under 2^63, about 9.22e18, and keeps the cast
            // defined; larger values stay double.
            if (scale == 0 && std::fabs(d) < 9.2e18) {
                sqlite3_result_int64(c, sqlite3_int64(d));
                return;
            }
        } else if (type == "money" || type == "smallmoney") {
            d = roundTo(d, 4, false);
        }
        sqlite3_result_double(c, d);
        return;
    }
    if (type.startsWith("date") || type == "smalldatetime" || type == "time") {
        Stamp st;
        if (!stampOf(x, &st)) {
            error(c, QString::fromLatin1(kBadDate));
            return;
        }
        if (type == "date") {
            resultText(c, formatStamp(st, true));
        } else if (type == "time") {
            resultText(c, styled(st, 108));
        } else {
            // smalldatetime keeps whole minutes: seconds and milliseconds are cleared, not
            // rounded, so 10:30:59 becomes 10:30:00.
            if (type == "smalldatetime") {
                st.s = 0;
                st.ms = 0;
            }
            resultText(c, formatStamp(st));
        }
        return;
    }
    if (type.contains("binary")) {
        if (xt == SQLITE_BLOB)
            sqlite3_result_value(c, x);
        else
            sqlite3_result_blob(c, sqlite3_value_text(x), sqlite3_value_bytes(x), SQLITE_TRANSIENT);
        return;
    }
    if (type == "uniqueidentifier") {
        resultText(c, text(x));
        return;
    }
    error(c, QStringLiteral("unknown data type %1").arg(QLatin1String(sp.type)));
}

void fnGetDate(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

void fnGetUtcDate(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Division that rounds down for negative numbers too, where C++ rounds toward zero: floorDiv(-1,
// 7) is -1, not 0. Counting boundaries with it stays even across zero.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

void fnDateDiff(sqlite3_context* c, int, sqlite3_value** v)
{
    if (anyNull(3, v)) {
        sqlite3_result_null(c);
        return;
    }
    Stamp a, b;
    if (!stampOf(v[1], &a) || !stampOf(v[2], &b)) {
        error(c, QString::fromLatin1(kBadDate));
        return;
    }
    qint64 r = 0;
    // Counts the boundaries crossed and not the full units elapsed: from 2023-12-31 to 2024-01-01
    // is one year, one quarter, one month and one day. The result is negative when the second date
    // is the earlier one.
    switch (partOf(v[0])) {
    case Part::Year: r = b.y - a.y; break;
    case Part::Quarter: r = (b.y * 4 + (b.mo - 1) / 3) - (a.y * 4 + (a.mo - 1) / 3); break;
    case Part::Month: r = (b.y * 12 + b.mo) - (a.y * 12 + a.mo); break;
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: r = b.jd() - a.jd(); break;
    // Julian day 0 was a Monday, so jd + 1 is divisible by 7 on Sundays and the quotient grows
    // there. Saturday 2024-01-06 to Sunday 2024-01-07 gives 351474 - 351473 = 1, while Sunday to
    // the following Saturday gives 0.
    case Part::Week: r = floorDiv(b.jd() + 1, 7) - floorDiv(a.jd() + 1, 7); break;
    case Part::Hour: r = floorDiv(b.msecs(), 3600000) - floorDiv(a.msecs(), 3600000); break;
    case Part::Minute: r = floorDiv(b.msecs(), 60000) - floorDiv(a.msecs(), 60000); break;
    case Part::Second: r = floorDiv(b.msecs(), 1000) - floorDiv(a.msecs(), 1000); break;
    case Part::Millisecond: r = b.msecs() - a.msecs(); break;
    case Part::Bad: error(c, QStringLiteral("unknown date part")); return;
    }
    sqlite3_result_int64(c, r);
}

// The date argument v[at] of a function taking argc values: false when the result is already
// set (NULL for a NULL argument, an error for a text that is no date).
bool dateArg(sqlite3_context* c, int argc, sqlite3_value** v, int at, Stamp* st)
{
    // All argc values are tested, so a NULL amount or part also ends in NULL, even when the date
    // itself could not be read.
    if (anyNull(argc, v)) {
        sqlite3_result_null(c);
        return false;
    }
    if (!stampOf(v[at], st)) {
        error(c, QString::fromLatin1(kBadDate));
        return false;
    }
    return true;
}

void fnDateAdd(sqlite3_context* c, int, sqlite3_value** v)
{
    Stamp st;
    if (!dateArg(c, 3, v, 2, &st))
        return;
    // A fractional amount is cut toward zero before use: adding 1.9 days adds one.
    const double amount = std::trunc(sqlite3_value_double(v[1]));
    // beyond ten thousand years either way no date is left
    if (!(std::fabs(amount) < 4e12)) {
        error(c, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
        return;
    }
    const qint64 n = qint64(amount);
    const Part p = partOf(v[0]);
    // These parts have no fixed length in milliseconds, so they go through the calendar. addMonths
    // keeps to the end of a shorter month: 2024-01-31 plus one month is 2024-02-29. The time of
    // day isn't touched.
    if (p == Part::Year || p == Part::Quarter || p == Part::Month) {
        const qint64 months = p == Part::Year ? n * 12 : p == Part::Quarter ? n * 3 : n;
        // The bound keeps the count inside the int that addMonths takes, and lies well beyond the
        // 120000 months of ten thousand years. An amount past it yields a null QDate, which the
        // next test reports as overflow.
        const QDate d = std::llabs(months) < 200000 ? QDate(st.y, st.mo, st.d).addMonths(int(months)) : QDate();
        if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
            error(c, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
            return;
        }
        st.y = d.year();
        st.mo = d.month();
        st.d = d.day();
        resultDate(c, stampText(st));
        return;
    }
    // Milliseconds in one unit of the part. Day, day of year and weekday all move by whole days.
    qint64 step = 0;
    switch (p) {
    case Part::DayOfYear:
    case Part::Day:
    case Part::Weekday: step = 86400000LL; break;
    case Part::Week: step = 7 * 86400000LL; break;
    case Part::Hour: step = 3600000LL; break;
    case Part::Minute: step = 60000LL; break;
    case Part::Second: step = 1000LL; break;
    case Part::Millisecond: step = 1; break;
    default: error(c, QStringLiteral("unknown date part")); return;
    }
    const qint64 total = st.msecs() + n * step;
    const Stamp out = fromMsecs(total);
    if (std::fabs(double(n) * double(step)) > 3.2e17 || out.y < 1 || out.y > 9999) {
        error(c, QStringLiteral("Adding a value to a 'datetime' column caused an overflow."));
        return;
    }
    resultDate(c, stampText(out));
}

void fnDatePart(sqlite3_context* c, int, sqlite3_value** v)
{
    Stamp st;
    if (!dateArg(c, 2, v, 1, &st))
        return;
    const QDate d(st.y, st.mo, st.d);
    qint64 r = 0;
    switch (partOf(v[0])) {
    case Part::Year: r = st.y; break;
    case Part::Quarter: r = (st.mo - 1) / 3 + 1; break;
    case Part::Month: r = st.mo; break;
    case Part::DayOfYear: r = d.dayOfYear(); break;
    case Part::Day: r = st.d; break;
    // QDate counts Monday as 1 to Sunday as 7. The remainder turns Sunday into 0 and the addition
    // shifts it to 1, so Monday is 2 and Saturday is 7.
    case Part::Weekday: r = d.dayOfWeek() % 7 + 1; break;   // Sunday = 1
    case Part::Week: {
        const QDate jan1(st.y, 1, 1);
        const int offset = jan1.dayOfWeek() % 7;   // days from the Sunday on or before 1 January
        // Week 1 starts on 1 January whatever its weekday, and a new week begins each Sunday. In
        // 2024 1 January is a Monday, so offset is 1: 6 January gives (5 + 1) / 7 + 1 = 1 and
        // Sunday the 7th gives (6 + 1) / 7 + 1 = 2.
        r = (d.dayOfYear() - 1 + offset) / 7 + 1;
        break;
    }
    case Part::Hour: r = st.h; break;
    case Part::Minute: r = st.mi; break;
    case Part::Second: r = st.s; break;
    case Part::Millisecond: r = st.ms; break;
    case Part::Bad: error(c, QStringLiteral("unknown date part")); return;
    }
    sqlite3_result_int64(c, r);
}

void fnRound(sqlite3_context* c, int argc, sqlite3_value** v)
{
    if (anyNull(2, v)) {
        sqlite3_result_null(c);
        return;
    }
    const int digits = sqlite3_value_int(v[1]);
    // A third argument that is missing, NULL or 0 rounds; any other number truncates.
    const bool trunc = argc > 2 && sqlite3_value_type(v[2]) != SQLITE_NULL && sqlite3_value_int(v[2]) != 0;
    sqlite3_int64 i = 0;
    double d = 0;
    const int t = numeric(v[0], &i, &d);
    if (!t) {
        error(c, conversionError(v[0], "float"));
        return;
    }
    if (t == SQLITE_INTEGER) {
        // An integer has no decimals to round away, so it is returned as it is instead of through
        // a double, which couldn't hold the largest values exactly.
        if (digits >= 0) {
            sqlite3_result_int64(c, i);
            return;
        }
        sqlite3_result_int64(c, sqlite3_int64(roundTo(double(i), digits, trunc)));
        return;
    }
    sqlite3_result_double(c, roundTo(d, digits, trunc));
}

// A number function that leaves whole numbers as they are and maps fractions by f; a text that
// is no number is the conversion error to `type`.
template<typename F>
void wholeOrMapped(sqlite3_context* c, sqlite3_value* x, const char* type, F f)
{
    if (sqlite3_value_type(x) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_int64 i = 0;
    double d = 0;
    const int t = numeric(x, &i, &d);
    if (!t)
        error(c, conversionError(x, type));
    else if (t == SQLITE_INTEGER)
        sqlite3_result_int64(c, i);
    else
        sqlite3_result_double(c, f(d));
}

// Both functions leave integers and number text that is whole unchanged, so ceil matters only for
// values with a fraction.
void floorCeil(sqlite3_context* c, sqlite3_value** v, bool ceil)
{
    wholeOrMapped(c, v[0], "float", [ceil](double d) { return ceil ? std::ceil(d) : std::floor(d); });
}

void fnFloor(sqlite3_context* c, int, sqlite3_value** v) { floorCeil(c, v, false); }
void fnCeiling(sqlite3_context* c, int, sqlite3_value** v) { floorCeil(c, v, true); }

void fnSpace(sqlite3_context* c, int, sqlite3_value** v)
{
    if (anyNull(1, v)) {
        sqlite3_result_null(c);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(v[0]);
    // A negative count gives NULL and not an error, as in fnReplicate.
    if (n < 0) {
        sqlite3_result_null(c);
        return;
    }
    // The length is capped at 8000 blanks without an error, so a very large count can't ask for
    // unbounded memory.
    const QByteArray s(int(std::min<sqlite3_int64>(n, 8000)), ' ');
    sqlite3_result_text(c, s.constData(), int(s.size()), SQLITE_TRANSIENT);
}

void fnReplicate(sqlite3_context* c, int, sqlite3_value** v)
{
    if (anyNull(2, v)) {
        sqlite3_result_null(c);
        return;
    }
    const sqlite3_int64 n = sqlite3_value_int64(v[1]);
    if (n < 0) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray s(reinterpret_cast<const char*>(sqlite3_value_text(v[0])), sqlite3_value_bytes(v[0]));
    // n is tested first and on its own, which keeps the product that follows from overflowing. The
    // second limit counts UTF-8 bytes: 8000 characters at up to four bytes each.
    if (n > 32000 || s.size() * n > 8000 * 4) {
        error(c, QStringLiteral("REPLICATE result too long"));
        return;
    }
    const QByteArray r = s.repeated(qsizetype(n));
    sqlite3_result_text(c, r.constData(), int(r.size()), SQLITE_TRANSIENT);
}

void fnNewId(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

// Answers with the rule that arithmetic uses, so text reported as 1 is also accepted by tsql_add
// and the others. NULL gives 0 and not NULL, and blank text gives 0.
void fnIsNumeric(sqlite3_context* c, int, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_int(c, 0);
        return;
    }
    sqlite3_int64 i;
    double d;
    sqlite3_result_int(c, numeric(v[0], &i, &d) ? 1 : 0);
}

// ---------- schema questions ----------

// "[dbo].[T]", "dbo.T", "tempdb..#t" → the bare name; *temp when it names a temporary table.
QString bareName(QString s, bool* temp)
{
    s = s.trimmed();
    QStringList parts;
    QString cur;
    bool inBr = false;
    for (QChar ch : s) {
        // Brackets are dropped, but a dot between them belongs to the name: '[dbo].[a.b]' splits
        // into 'dbo' and 'a.b'. Two dots in a row only add an empty part, which is harmless since
        // just the last part is used.
        if (ch == u'[') {
            inBr = true;
            continue;
        }
        if (ch == u']') {
            inBr = false;
            continue;
        }
        if (ch == u'.' && !inBr) {
            parts << cur;
            cur.clear();
            continue;
        }
        cur += ch;
    }
    parts << cur;
    const QString name = parts.last();
    *temp = name.startsWith(QLatin1Char('#'));
    return name;
}

// Runs a query with one text parameter and returns the first column of its first row. found is
// false when the query can't be prepared, gives no row or gives NULL, and so tells a missing
// answer from a real 0.
sqlite3_int64 queryInt(sqlite3* db, const char* sql, const QString& bind, bool* found)
{
    sqlite3_stmt* st = nullptr;
    *found = false;
    sqlite3_int64 r = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        return 0;
    const QByteArray b = bind.toUtf8();
    sqlite3_bind_text(st, 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) {
        *found = sqlite3_column_type(st, 0) != SQLITE_NULL;
        r = sqlite3_column_int64(st, 0);
    }
    // Finalized on the way out whether or not there was a row. An unfinished statement would keep
    // its read on the schema open.
    sqlite3_finalize(st);
    return r;
}

// Ids are rowids of the schema tables, and main and temp count theirs separately. Temporary
// objects are moved up by this offset to keep the two apart: rowid 5 in temp is reported as
// 1000000005. fnObjectProperty relies on the same value to undo it.
constexpr sqlite3_int64 kTempIds = 1000000000LL;

// Gives NULL for a name that doesn't exist, which makes "is NULL" usable as an existence test.
// Letter case is ignored by the NOCASE comparison. When a second argument is given it has no
// influence.
void fnObjectId(sqlite3_context* c, int, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    bool temp = false, found = false;
    const QString name = bareName(text(v[0]), &temp);
    sqlite3* db = sqlite3_context_db_handle(c);
    sqlite3_int64 id = queryInt(db,
                                temp ? "SELECT rowid FROM temp.sqlite_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE"
                                     : "SELECT rowid FROM main.sqlite_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE",
                                name, &found);
    if (!found) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int64(c, temp ? id + kTempIds : id);
}

// Takes an id that fnObjectId produced and answers with 1 or 0, or NULL for an unknown id or
// property.
void fnObjectProperty(sqlite3_context* c, int, sqlite3_value** v)
{
    if (anyNull(2, v)) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_int64 id = sqlite3_value_int64(v[0]);
    const bool temp = id >= kTempIds;
    if (temp)
        id -= kTempIds;
    sqlite3* db = sqlite3_context_db_handle(c);
    sqlite3_stmt* st = nullptr;
    const char* sql = temp ? "SELECT type, name FROM temp.sqlite_schema WHERE rowid = ?1" : "SELECT type, name FROM main.sqlite_schema WHERE rowid = ?1";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_bind_int64(st, 1, id);
    QString type, name;
    if (sqlite3_step(st) == SQLITE_ROW) {
        // Both texts are copied here, because the column pointers are no longer valid after
        // sqlite3_finalize.
        type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    // No row was found, so the id names nothing in that schema.
    if (type.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    const QString prop = text(v[1]).toLower();
    if (prop == QLatin1String("istable") || prop == QLatin1String("isusertable")) {
        sqlite3_result_int(c, type == QLatin1String("table"));
    } else if (prop == QLatin1String("isview")) {
        sqlite3_result_int(c, type == QLatin1String("view"));
    } else if (prop == QLatin1String("tablehasidentity")) {
        bool found = false;
        // A table counts as having an identity when its primary key is exactly one column declared
        // INTEGER, the case in which SQLite makes the column an alias of the rowid and fills it by
        // itself. The inner count rules out keys of several columns.
        const sqlite3_int64 n = queryInt(db,
                                         temp ? "SELECT count(*) FROM pragma_table_info(?1, 'temp') WHERE pk = 1 AND upper(type) = 'INTEGER' "
                                                "AND (SELECT count(*) FROM pragma_table_info(?1, 'temp') WHERE pk > 0) = 1"
                                              : "SELECT count(*) FROM pragma_table_info(?1, 'main') WHERE pk = 1 AND upper(type) = 'INTEGER' "
                                                "AND (SELECT count(*) FROM pragma_table_info(?1, 'main') WHERE pk > 0) = 1",
                                         name, &found);
        sqlite3_result_int(c, n > 0);
    } else {
        sqlite3_result_null(c);
    }
}

// SQL Server's type codes for a declared column type.
void fnXType(sqlite3_context* c, int, sqlite3_value** v)
{
    const QString d = text(v[0]).toLower();
    // Also the answer for empty or unknown type names. The tests look only at how the text begins,
    // so 'numeric(10,2)' matches 'numeric' and 'integer' matches 'int'.
    int x = 167;
    if (d.startsWith(QLatin1String("nvarchar"))) x = 231;
    else if (d.startsWith(QLatin1String("varchar"))) x = 167;
    else if (d.startsWith(QLatin1String("nchar"))) x = 239;
    else if (d.startsWith(QLatin1String("char"))) x = 175;
    else if (d.startsWith(QLatin1String("ntext"))) x = 99;
    else if (d.startsWith(QLatin1String("text"))) x = 35;
    else if (d.startsWith(QLatin1String("bigint"))) x = 127;
    else if (d.startsWith(QLatin1String("smallint"))) x = 52;
    else if (d.startsWith(QLatin1String("tinyint"))) x = 48;
    else if (d.startsWith(QLatin1String("int"))) x = 56;
    else if (d.startsWith(QLatin1String("bit")) || d.startsWith(QLatin1String("bool"))) x = 104;
    else if (d.startsWith(QLatin1String("numeric"))) x = 108;
    else if (d.startsWith(QLatin1String("decimal"))) x = 106;
    else if (d.startsWith(QLatin1String("money"))) x = 60;
    else if (d.startsWith(QLatin1String("float")) || d.startsWith(QLatin1String("real")) || d.startsWith(QLatin1String("double"))) x = 62;
    else if (d.startsWith(QLatin1String("smalldatetime"))) x = 58;
    else if (d.startsWith(QLatin1String("date"))) x = 61;
    else if (d.startsWith(QLatin1String("image")) || d.startsWith(QLatin1String("blob"))) x = 34;
    else if (d.startsWith(QLatin1String("varbinary"))) x = 165;
    else if (d.startsWith(QLatin1String("binary"))) x = 173;
    sqlite3_result_int(c, x);
}

void fnColLength(sqlite3_context* c, int, sqlite3_value** v)
{
    const QString d = text(v[0]).toLower();
    const qsizetype a = d.indexOf(QLatin1Char('(')), b = d.indexOf(QLatin1Char(')'));
    // The number between the brackets, up to a comma: 'nvarchar(50)' gives 50. Without brackets,
    // or with a word between them, it is 0, and a character type then counts as length 1.
    // Character types starting with 'n' take two bytes each, so 'nvarchar(50)' has length 100.
    int size = a >= 0 && b > a ? d.mid(a + 1, b - a - 1).section(QLatin1Char(','), 0, 0).trimmed().toInt() : 0;
    int len;
    if (d.contains(QLatin1String("char")))
        len = (size ? size : 1) * (d.startsWith(QLatin1Char('n')) ? 2 : 1);
    else if (d.startsWith(QLatin1String("bigint")) || d.startsWith(QLatin1String("float")) || d.startsWith(QLatin1String("real")) ||
             d.startsWith(QLatin1String("money")) || d.startsWith(QLatin1String("date")) || d.startsWith(QLatin1String("double")))
        len = 8;
    else if (d.startsWith(QLatin1String("smallint")))
        len = 2;
    else if (d.startsWith(QLatin1String("tinyint")) || d.startsWith(QLatin1String("bit")))
        len = 1;
    else if (d.startsWith(QLatin1String("int")))
        len = 4;
    else if (d.startsWith(QLatin1String("numeric")) || d.startsWith(QLatin1String("decimal")))
        len = 9;
    else if (d.contains(QLatin1String("binary")))
        len = size;
    else
        len = 16;
    sqlite3_result_int(c, len);
}

void fnOperator(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, g_ctx ? g_ctx->operatorId : QString());
}

void fnCompany(sqlite3_context* c, int, sqlite3_value**)
{
    resultText(c, g_ctx ? g_ctx->companyId : QString());
}

// SQLite passes lengths, and the texts need not end in a zero byte. Both are handed on unchanged.
int collate(void*, int na, const void* a, int nb, const void* b)
{
    return compareText(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// Folds ASCII letters only. Bytes of other characters pass as they are, so text outside ASCII
// compares by its exact UTF-8 bytes.
inline unsigned char fold(unsigned char ch)
{
    return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
}

// Checks shape and not validity: digits and dashes of the date, then one of the lengths the stored
// forms have (10 for a date, 16 with minutes, 19 with seconds, 21 to 23 with a fraction). What
// stands in the time part is left to compareText.
bool isDateLike(const char* s, int n)
{
    if (n < 10 || s[4] != '-' || s[7] != '-')
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (s[i] < '0' || s[i] > '9')
            return false;
    return n == 10 || n == 16 || n == 19 || (n >= 21 && n <= 23 && s[19] == '.');
}

// ---------- typed arithmetic ----------

const char* kIntOverflow = "Arithmetic overflow error converting expression to data type int.";

inline bool fitsInt(sqlite3_int64 v)
{
    return v >= -2147483648LL && v <= 2147483647LL;
}

// tsql_iop(op, a, b): + - * of two ints; a result beyond int is SQL Server's overflow error.
// An operand already beyond int came from a wider column and widens the result with it.
void fnIntOp(sqlite3_context* c, int, sqlite3_value** v)
{
    // Returning without a result leaves the SQLite default, which is NULL.
    if (anyNull(3, v))
        return;
    const char op = *reinterpret_cast<const char*>(sqlite3_value_text(v[0]));
    sqlite3_int64 ia = 0, ib = 0;
    double da = 0, db = 0;
    const int na = numeric(v[1], &ia, &da), nb = numeric(v[2], &ib, &db);
    if (!na || !nb) {
        error(c, conversionError(v[!na ? 1 : 2], "int"));
        return;
    }
    if (na == SQLITE_INTEGER && nb == SQLITE_INTEGER) {
        sqlite3_int64 r = 0;
        const bool over = op == '+' ? __builtin_add_overflow(ia, ib, &r) : op == '-' ? __builtin_sub_overflow(ia, ib, &r) : __builtin_mul_overflow(ia, ib, &r);
        // Two int operands with a result outside int are an error, so 2147483647 + 1 fails. If one
        // operand is already outside int the result may be as well, and only passing 64 bits,
        // reported by over, is refused.
        if (over || (fitsInt(ia) && fitsInt(ib) && !fitsInt(r))) {
            error(c, QString::fromLatin1(kIntOverflow));
            return;
        }
        sqlite3_result_int64(c, r);
        return;
    }
    const double fa = na == SQLITE_INTEGER ? double(ia) : da, fb = nb == SQLITE_INTEGER ? double(ib) : db;
    // Any operator other than '+' and '-' is taken as multiplication, here as above.
    sqlite3_result_double(c, op == '+' ? fa + fb : op == '-' ? fa - fb : fa * fb);
}

// x at `scale` decimals: first at the 15 digits a double holds (dropping the residue of binary
// arithmetic), then rounded to the scale.
double atScale(double x, int scale)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", x);
    const double y = std::strtod(buf, nullptr);
    // Numbers this large have no decimals left in a double, and the early return also bounds the
    // digits the next snprintf can produce: up to 20 before the point and 30 after it fit into
    // buf.
    if (std::fabs(y) >= 1e20)
        return y;
    std::snprintf(buf, sizeof buf, "%.*f", qBound(0, scale, 30), y);
    return std::strtod(buf, nullptr);
}

// tsql_dec(x, scale): a decimal result at its scale, without binary residue beyond it.
void fnDec(sqlite3_context* c, int, sqlite3_value** v)
{
    const int scale = sqlite3_value_int(v[1]);
    wholeOrMapped(c, v[0], "numeric", [scale](double d) { return atScale(d, scale); });
}

// tsql_dectext(x, scale[, commas]): a decimal or money as text with its scale's digits.
void fnDecText(sqlite3_context* c, int argc, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL)
        return;
    sqlite3_int64 i = 0;
    double d = 0;
    const int t = numeric(v[0], &i, &d);
    if (!t) {
        error(c, conversionError(v[0], "numeric"));
        return;
    }
    const int scale = qBound(0, sqlite3_value_int(v[1]), 38);
    // Zeros are added as text, so an integer is never turned into a double and keeps all its
    // digits: 1234 at scale 2 is '1234.00'.
    QString s = t == SQLITE_INTEGER ? QString::number(i) + (scale ? QLatin1Char('.') + QString(scale, QLatin1Char('0')) : QString())
                                    : QString::number(atScale(d, scale), 'f', scale);
    if (argc > 2 && sqlite3_value_int(v[2])) {
        const qsizetype dot = s.indexOf(QLatin1Char('.'));
        const qsizetype start = s.startsWith(QLatin1Char('-')) ? 1 : 0;
        // Works from the point to the left, so positions still to be visited don't shift. In
        // '1234.00' the point is at 4 and one comma goes in at 1, giving '1,234.00'. Comparing
        // with start prevents a comma directly after the minus sign: '-123.00' stays as it is.
        for (qsizetype k = (dot < 0 ? s.size() : dot) - 3; k > start; k -= 3)
            s.insert(k, QLatin1Char(','));
    }
    resultText(c, s);
}

// Exact sums: each value is taken at its decimal digits (a float at the 15 that it holds) and
// added as a scaled integer, so amounts add up without binary residue.
// SQLite's aggregate context is only 8-byte aligned, less than this struct needs: it is copied
// in and out (see SumContext), never used in place.
struct ExactSum
{
    __int128 m;          // the sum times 10^scale
    // Decimals that m carries at present: m = 175 with scale 2 stands for 1.75. It only grows
    // during a sum, and stays 0 while only integers are added.
    int scale;
    // any is set by the first value that isn't NULL. fraction means that some value arrived as a
    // double, even one like 2.0. inexact is final: once set, m and scale are meaningless and only
    // f counts.
    bool any, fraction, inexact;
    long double f;       // the same sum in floating point, used when the digits do not fit
    sqlite3_int64 count;
};

bool decimalOf(double x, __int128* m, int* scale)
{
    // amounts have few decimals: the first k for which x is the double nearest to n / 10^k
    static const double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    // 12.34 fails for k = 0 and 1, and at k = 2 gives n = 1234 with 1234 / 100 == 12.34, so m =
    // 1234 and scale = 2. Dividing back and comparing proves that no digit was lost. Below 9e15 a
    // double still holds each integer exactly.
    for (int k = 0; k < 10; ++k) {
        const double scaled = x * p10[k];
        if (std::fabs(scaled) >= 9e15)
            break;
        const double n = std::nearbyint(scaled);
        if (n / p10[k] == x) {
            *m = __int128(static_cast<long long>(n));
            *scale = k;
            return true;
        }
    }
    // Numbers with more decimals go through 16 significant digits of text. Infinity and NaN print
    // without an 'e' and are refused just below.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15e", x);   // d.ddddddddddddddde±x
    char* e = std::strchr(buf, 'e');
    if (!e)
        return false;
    const int exp = std::atoi(e + 1);
    __int128 digits = 0;
    int n = 0;
    for (char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            ++n;
        }
    // For 1.5e-12 there are 16 digits and exp is -12, so sc starts at 27; dropping 14 trailing
    // zeros leaves digits = 15 and sc = 13. Short values keep a small scale that way, which leaves
    // room in the 128 bits of the sum.
    int sc = n - 1 - exp;   // value = digits * 10^-sc
    while (sc > 0 && digits % 10 == 0) {
        digits /= 10;
        --sc;
    }
    // Outside this range the digits would need too much of the 128 bits. The caller then goes over
    // to the floating sum.
    if (sc > 24 || sc < -20)
        return false;
    while (sc < 0) {
        digits *= 10;
        ++sc;
    }
    *m = buf[0] == '-' ? -digits : digits;
    *scale = sc;
    return true;
}

// 10^0 .. 10^38, the powers a scaled sum is rescaled by (built once: the step is hot).
struct Pow10Table
{
    __int128 p[39];
    constexpr Pow10Table() : p()
    {
        p[0] = 1;
        for (int k = 1; k < 39; ++k)
            p[k] = p[k - 1] * 10;
    }
};
// Built at compile time. 10^38 is the largest power of ten that a signed 128-bit integer holds.
constexpr Pow10Table kPow10;

__int128 pow10i(int n)
{
    // The index is clamped, so an exponent outside 0 to 38 silently gives the nearest power.
    // Callers must keep within the range; the scales that decimalOf lets through reach at most 24.
    return kPow10.p[qBound(0, n, 38)];
}

// The running sum held in the aggregate context, read into an aligned copy and written back.
class SumContext
{
public:
    // On the first call for a group SQLite hands out zeroed memory, and all zeros is a valid empty
    // ExactSum. A null pointer means that there is no memory, or with bytes = 0 that no step has
    // stored anything; test the object before using it.
    SumContext(sqlite3_context* c, int bytes) : m_raw(sqlite3_aggregate_context(c, bytes))
    {
        if (m_raw)
            std::memcpy(&m_sum, m_raw, sizeof m_sum);
    }
    // The copy goes back when the object leaves its scope, so each early return in sumStep keeps
    // what was changed up to there.
    ~SumContext()
    {
        if (m_raw && m_dirty)
            std::memcpy(m_raw, &m_sum, sizeof m_sum);
    }
    SumContext(const SumContext&) = delete;
    SumContext& operator=(const SumContext&) = delete;
    explicit operator bool() const { return m_raw != nullptr; }
    // Any access through the arrow marks the sum as changed, even a plain read. Code that only
    // looks uses value() instead.
    ExactSum* operator->()
    {
        m_dirty = true;
        return &m_sum;
    }
    const ExactSum& value() const { return m_sum; }

private:
    void* m_raw;
    ExactSum m_sum{};
    bool m_dirty = false;
};

void sumStep(sqlite3_context* c, int, sqlite3_value** v)
{
    const int type = sqlite3_value_type(v[0]);
    // NULLs are skipped before a context is asked for, so they count neither in the sum nor in the
    // number of values that an average divides by.
    if (type == SQLITE_NULL)
        return;
    SumContext a(c, sizeof(ExactSum));
    if (!a)
        return;
    sqlite3_int64 i = 0;
    double d = 0;
    const int t = numeric(v[0], &i, &d);
    if (!t) {
        error(c, QStringLiteral("Operand data type varchar is invalid for this operator."));
        return;
    }
    a->any = true;
    ++a->count;
    // The floating sum is kept from the first value on, not only once it is needed. When the exact
    // sum is given up midway, f already holds everything added before.
    a->f += t == SQLITE_INTEGER ? (long double)i : (long double)d;
    if (a->inexact)
        return;
    __int128 m = i;
    int sc = 0;
    if (t == SQLITE_FLOAT) {
        a->fraction = true;
        if (!decimalOf(d, &m, &sc)) {
            a->inexact = true;
            return;
        }
    }
    // Rescaling or adding past 128 bits leaves the exact path for the floating sum.
    bool over = false;
    // Both numbers are brought to the larger scale before they are added. After 1.5 (m = 15, scale
    // 1) comes 0.25 (25, scale 2): the sum is raised to 150, and 150 + 25 = 175 at scale 2 is
    // 1.75.
    if (sc > a->scale) {
        over = __builtin_mul_overflow(a->m, pow10i(sc - a->scale), &a->m);
        a->scale = sc;
    } else if (sc < a->scale) {
        over = __builtin_mul_overflow(m, pow10i(a->scale - sc), &m);
    }
    // Well below the 128-bit maximum of about 1.7e38, so the total itself can't come close to
    // wrapping. Larger sums continue in floating point.
    constexpr __int128 limit = kPow10.p[36];
    if (over || __builtin_add_overflow(a->m, m, &a->m) || a->m > limit || a->m < -limit)
        a->inexact = true;
}

// Writes the integer as decimal text with an exponent and lets strtod round once: 0.1 + 0.2 is m =
// 3 at scale 1, the text '3e-1' and exactly the double 0.3. Dividing m by a power of ten in
// floating point could round twice.
double exactValue(const ExactSum& a)
{
    if (a.inexact)
        return double(a.f);
    __int128 m = a.m < 0 ? -a.m : a.m;
    char digits[64];
    int n = 0;
    do {
        digits[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m > 0);
    QByteArray s;
    if (a.m < 0)
        s += '-';
    for (int k = n - 1; k >= 0; --k)
        s += digits[k];
    s += "e-" + QByteArray::number(a.scale);
    return std::strtod(s.constData(), nullptr);
}

// The sum as an integer when every value was one; false when it does not fit.
bool integerValue(const ExactSum& a, sqlite3_int64* out)
{
    // Without fraction each value was an integer and scale is still 0, so m is the sum itself and
    // needs only a range test.
    if (a.inexact || a.fraction || a.m > __int128(std::numeric_limits<sqlite3_int64>::max()) ||
        a.m < __int128(std::numeric_limits<sqlite3_int64>::min()))
        return false;
    *out = sqlite3_int64(a.m);
    return true;
}

// The kinds differ only in how the result is formed; the step is the same for all. IntSum adds the
// int range test to Sum, FracAvg keeps the fraction for whole values too, and Avg and IntAvg take
// the same path.
enum class SumKind { Sum, IntSum, Avg, IntAvg, FracAvg };

// The kind is a template argument because SQLite takes a plain function pointer for the final
// call, and each kind becomes a function of its own.
template<SumKind K>
void sumFinal(sqlite3_context* c)
{
    // Asking for 0 bytes returns the existing context without creating one. If no row reached
    // sumStep the pointer is null, so an empty group, or one of NULLs only, gives NULL and not 0.
    const SumContext held(c, 0);
    const ExactSum* a = held ? &held.value() : nullptr;
    if (!a || !a->any) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_int64 whole = 0;
    const bool isInt = integerValue(*a, &whole);
    if constexpr (K == SumKind::Sum || K == SumKind::IntSum) {
        if (isInt) {
            if (K == SumKind::IntSum && !fitsInt(whole)) {
                error(c, QString::fromLatin1(kIntOverflow));
                return;
            }
            sqlite3_result_int64(c, whole);
            return;
        }
        // Only integers were added and their sum is beyond 64 bits. An error is raised instead of
        // returning a rounded double.
        if (!a->fraction && !isInt) {
            error(c, QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
            return;
        }
        sqlite3_result_double(c, exactValue(*a));
    } else {
        // AVG of whole numbers is a whole number (truncated), unless the column holds amounts
        if (K != SumKind::FracAvg && isInt) {
            // The division is between integers: values 1, 2 and 4 give 7 / 3 = 2. count can't be 0
            // here, since any and count are set together.
            sqlite3_result_int64(c, whole / a->count);
            return;
        }
        // Reached by averages with fractions, by FracAvg, and by whole numbers whose sum doesn't
        // fit 64 bits.
        sqlite3_result_double(c, exactValue(*a) / double(a->count));
    }
}

// ---------- LIKE ----------

// SQL Server's LIKE under the case-insensitive collation: % and _, character classes ([0-9],
// [a-c], [^x], [%], [_]), an optional escape character; trailing blanks of the value do not
// count, those of the pattern do.
struct LikeItem
{
    enum Kind : unsigned char { Any, One, Char, Class };
    Kind kind;
    bool negated = false;
    char32_t c = 0;
    // An index span, from inclusive and to exclusive, instead of a pointer, because ranges may
    // move in memory while the pattern is still being parsed.
    int from = 0, to = 0;   // Class: its ranges in LikePattern::ranges
};

struct LikePattern
{
    QVarLengthArray<LikeItem, 32> items;
    QVarLengthArray<std::pair<char32_t, char32_t>, 16> ranges;
};

// ASCII letters only, like fold above. Pattern, value and escape character all pass through here,
// so likeOne can compare code points directly and '[a-c]' is stored as A to C.
inline char32_t foldChar(char32_t ch)
{
    return (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
}

void decodeUtf8(const unsigned char* p, int n, QVarLengthArray<char32_t, 128>* out)
{
    out->clear();
    for (int i = 0; i < n;) {
        const unsigned char b = p[i];
        char32_t ch;
        int len;
        if (b < 0x80) { ch = b; len = 1; }
        else if ((b & 0xE0) == 0xC0) { ch = b & 0x1F; len = 2; }
        else if ((b & 0xF0) == 0xE0) { ch = b & 0x0F; len = 3; }
        else { ch = b & 0x07; len = 4; }
        // The lead byte alone decides the length, and the test against n stops a sequence that is
        // cut off at the end from reading past the text. Working in code points lets '_' stand for
        // one whole character, also outside the 16-bit range.
        for (int k = 1; k < len && i + k < n; ++k)
            ch = (ch << 6) | (p[i + k] & 0x3F);
        out->append(foldChar(ch));
        i += len;
    }
}

void parseLike(const QVarLengthArray<char32_t, 128>& pat, char32_t escape, bool hasEscape, LikePattern* out)
{
    const qsizetype n = pat.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t ch = pat[i];
        LikeItem it{LikeItem::Char};
        // The character after the escape is taken literally, so with '!' the pattern '50!%' ends
        // in a real percent sign. An escape at the very end has nothing to protect and is treated
        // like any other character.
        if (hasEscape && ch == escape && i + 1 < n) {
            it.c = pat[++i];
        } else if (ch == '%') {
            // Several '%' in a row mean the same as one; merging them spares likeMatch useless
            // restarts.
            if (!out->items.isEmpty() && out->items.back().kind == LikeItem::Any)
                continue;
            it.kind = LikeItem::Any;
        } else if (ch == '_') {
            it.kind = LikeItem::One;
        } else if (ch == '[') {
            qsizetype j = i + 1;
            it.kind = LikeItem::Class;
            if (j < n && pat[j] == '^') {
                it.negated = true;
                ++j;
            }
            it.from = int(out->ranges.size());
            bool closed = false;
            for (bool first = true; j < n; ++j, first = false) {
                // A ']' directly after '[' or '[^' belongs to the class and doesn't close it,
                // which is what first is for: '[]x]' matches ']' or 'x'.
                if (pat[j] == ']' && !first) {
                    closed = true;
                    break;
                }
                char32_t lo = pat[j], hi = pat[j];
                // Three characters with '-' in the middle form a range, and j moves over two of
                // them. A '-' right before the closing bracket is an ordinary member: '[a-]'
                // matches 'a' or '-'.
                if (j + 2 < n && pat[j + 1] == '-' && pat[j + 2] != ']') {
                    hi = pat[j + 2];
                    j += 2;
                }
                out->ranges.append({lo, hi});
            }
            if (!closed) {   // an open bracket matches itself
                // The ranges gathered on the way are dropped and i stays at the bracket, so the
                // characters after it are read again as ordinary pattern.
                out->ranges.resize(it.from);
                it = LikeItem{LikeItem::Char};
                it.c = ch;
            } else {
                it.to = int(out->ranges.size());
                i = j;
            }
        } else {
            it.c = ch;
        }
        out->items.append(it);
    }
}

bool likeOne(const LikePattern& p, const LikeItem& it, char32_t ch)
{
    switch (it.kind) {
    case LikeItem::One: return true;
    case LikeItem::Char: return it.c == ch;
    case LikeItem::Class: {
        bool in = false;
        for (int r = it.from; r < it.to && !in; ++r)
            in = ch >= p.ranges[r].first && ch <= p.ranges[r].second;
        return in != it.negated;
    }
    case LikeItem::Any: return false;
    }
    return false;
}

// Only the latest '%' has to be remembered. On a mismatch it takes one more character and matching
// restarts behind it, with no recursion. For '%ab' and 'aab' the first 'a' matches, 'b' fails on
// the second 'a', the '%' then swallows one character, and 'ab' matches the rest.
bool likeMatch(const LikePattern& p, const char32_t* v, qsizetype n)
{
    const qsizetype m = p.items.size();
    qsizetype pi = 0, vi = 0, starP = -1, starV = 0;
    while (vi < n) {
        if (pi < m && p.items[pi].kind == LikeItem::Any) {
            starP = pi++;
            starV = vi;
        } else if (pi < m && likeOne(p, p.items[pi], v[vi])) {
            ++pi;
            ++vi;
        } else if (starP >= 0) {
            pi = starP + 1;
            vi = ++starV;
        } else {
            return false;
        }
    }
    // The value is used up, so what is left of the pattern may only be a '%', which also matches
    // nothing.
    while (pi < m && p.items[pi].kind == LikeItem::Any)
        ++pi;
    return pi == m;
}

// like(pattern, value[, escape]): SQLite calls it for "value LIKE pattern [ESCAPE e]". padded:
// the value's trailing blanks may be dropped to match (LIKE over char and varchar); a Unicode
// value (nchar, nvarchar) keeps them significant, as SQL Server's Unicode LIKE does.
void likeWith(sqlite3_context* c, int argc, sqlite3_value** v, bool padded)
{
    if (anyNull(argc, v))
        return;
    QVarLengthArray<char32_t, 128> pat, val, esc;
    decodeUtf8(sqlite3_value_text(v[0]), sqlite3_value_bytes(v[0]), &pat);
    decodeUtf8(sqlite3_value_text(v[1]), sqlite3_value_bytes(v[1]), &val);
    bool hasEscape = false;
    if (argc == 3) {
        decodeUtf8(sqlite3_value_text(v[2]), sqlite3_value_bytes(v[2]), &esc);
        // Exactly one character is required, counted in code points and not bytes, so an escape
        // outside ASCII is accepted.
        if (esc.size() != 1) {
            error(c, QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.").arg(text(v[2])));
            return;
        }
        hasEscape = true;
    }
    LikePattern p;
    parseLike(pat, hasEscape ? esc[0] : 0, hasEscape, &p);
    bool yes = likeMatch(p, val.constData(), val.size());
    // The value is tried with its blanks first, because the pattern may ask for them: 'abc '
    // matches both 'abc ' and 'abc'. The second try runs only if blanks were actually removed. The
    // pattern is never shortened, so the value 'abc' doesn't match the pattern 'abc '.
    if (!yes && padded) {
        qsizetype n = val.size();
        while (n > 0 && val[n - 1] == ' ')
            --n;
        yes = n != val.size() && likeMatch(p, val.constData(), n);
    }
    sqlite3_result_int(c, yes ? 1 : 0);
}

void fnLike(sqlite3_context* c, int argc, sqlite3_value** v) { likeWith(c, argc, v, true); }
// match(pattern, value): the translator writes "value MATCH pattern" for a Unicode value's LIKE.
void fnUnicodeLike(sqlite3_context* c, int argc, sqlite3_value** v) { likeWith(c, argc, v, false); }

// tsql_fail(message): the statement fails with the message (a run-time error SQL Server raises).
void fnFail(sqlite3_context* c, int, sqlite3_value** v)
{
    error(c, text(v[0]));
}

} // namespace

// Returns -1, 0 or 1 with trailing blanks ignored and ASCII letters folded. It is the order of the
// collation, so indexes built with it depend on this result: after a change here existing ones
// could be out of order and would have to be rebuilt.
int compareText(const char* a, int na, const char* b, int nb)
{
    while (na > 0 && a[na - 1] == ' ')
        --na;
    while (nb > 0 && b[nb - 1] == ' ')
        --nb;
    const int n = na < nb ? na : nb;
    // Equal bytes fold alike: the common run (every key an index descent passes shares much of
    // it) is skipped eight bytes at a time, and only the rest folded.
    int i = 0;
    for (std::uint64_t x, y; i + 8 <= n; i += 8) {
        // memcpy reads eight bytes from any address; a cast pointer would need alignment. When the
        // blocks differ i stays at their start, and the byte loop finds the exact place.
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            break;
    }
    for (; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // Compared as unsigned bytes, so that UTF-8 bytes from 0x80 up sort after ASCII whether or
        // not char is signed. Letters are folded to upper case, which puts them before '_'.
        const unsigned char x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (na == nb)
        return 0;
    // '2024-01-05' equals '2024-01-05 00:00:00' (and '… 00:00:00.000'), as SQL Server's datetime does
    const char* shortS = na < nb ? a : b;
    // At this point one text is the beginning of the other, apart from letter case, and n is the
    // length of the shorter one.
    const char* longS = na < nb ? b : a;
    const int nl = na < nb ? nb : na;
    if (isDateLike(shortS, n) && isDateLike(longS, nl)) {
        // A bare date needs a blank or 'T' after it, and the check goes on behind that. A longer
        // form continues directly, so '2024-01-05 10:30' equals '2024-01-05 10:30:00' because the
        // tail ':00' has only zeros and separators. Any other digit makes the longer text the
        // greater one.
        bool zero = (n != 10) || longS[10] == ' ' || longS[10] == 'T';
        for (int i = (n == 10 ? 11 : n); zero && i < nl; ++i)
            zero = longS[i] == '0' || longS[i] == ':' || longS[i] == '.';
        if (zero)
            return 0;
    }
    return na < nb ? -1 : 1;
}

// The previous pointer is saved before it is replaced, so scopes can be nested and each restores
// the one outside it. They must end in reverse order and on the thread that opened them, as scoped
// local objects do.
ContextScope::ContextScope(const Context* ctx) : m_prev(g_ctx) { g_ctx = ctx; }
ContextScope::~ContextScope() { g_ctx = m_prev; }

// Registrations belong to one connection, so this has to run for each connection opened, before a
// statement that uses these names is prepared.
void installScalarFunctions(sqlite3* db)
{
    sqlite3_create_collation(db, kCollation, SQLITE_UTF8, nullptr, collate);
    struct F
    {
        const char* name;
        int argc;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
        // Lets SQLite treat calls with equal arguments as equal and compute constant ones once. It
        // must stay false where the answer depends on something besides the arguments: the clock,
        // a new id, the schema, or the thread's Context. It is also false for tsql_fail, so a call
        // with a fixed message isn't taken for a constant.
        bool det;
    };
    // A name with an optional argument has one entry per argument count, since SQLite looks
    // functions up by both. Registering 'like' replaces the built-in function on this connection,
    // so the LIKE operator itself runs likeWith; 'match' supplies the MATCH operator in the same
    // way.
    static const F fns[] = {
        {"tsql_add", 2, fnAdd, true},
        {"tsql_div", 2, fnDiv, true},
        {"tsql_fdiv", 2, fnFracDiv, true},
        {"tsql_mod", 2, fnMod, true},
        {"tsql_left", 2, fnLeft, true},
        {"tsql_right", 2, fnRight, true},
        {"tsql_substring", 3, fnSubstring, true},
        {"tsql_charindex", 2, fnCharIndex, true},
        {"tsql_charindex", 3, fnCharIndex, true},
        {"tsql_replace", 3, fnReplace, true},
        {"tsql_convert", 2, fnConvert, true},
        {"tsql_convert", 3, fnConvert, true},
        {"tsql_getdate", 0, fnGetDate, false},
        {"tsql_getutcdate", 0, fnGetUtcDate, false},
        {"tsql_datediff", 3, fnDateDiff, true},
        {"tsql_dateadd", 3, fnDateAdd, true},
        {"tsql_datepart", 2, fnDatePart, true},
        {"tsql_round", 2, fnRound, true},
        {"tsql_round", 3, fnRound, true},
        {"tsql_floor", 1, fnFloor, true},
        {"tsql_ceiling", 1, fnCeiling, true},
        {"tsql_space", 1, fnSpace, true},
        {"tsql_replicate", 2, fnReplicate, true},
        {"tsql_newid", 0, fnNewId, false},
        {"tsql_isnumeric", 1, fnIsNumeric, true},
        {"tsql_object_id", 1, fnObjectId, false},
        {"tsql_object_id", 2, fnObjectId, false},
        {"tsql_objectproperty", 2, fnObjectProperty, false},
        {"tsql_xtype", 1, fnXType, true},
        {"tsql_collength", 1, fnColLength, true},
        {"tsql_operator", 0, fnOperator, false},
        {"tsql_company", 0, fnCompany, false},
        {"like", 2, fnLike, true},
        {"like", 3, fnLike, true},
        {"match", 2, fnUnicodeLike, true},
        {"tsql_fail", 1, fnFail, false},
        {"tsql_iop", 3, fnIntOp, true},
        {"tsql_dec", 2, fnDec, true},
        {"tsql_dectext", 2, fnDecText, true},
        {"tsql_dectext", 3, fnDecText, true},
    };
    for (const F& f : fns)
        sqlite3_create_function_v2(db, f.name, f.argc, SQLITE_UTF8 | (f.det ? SQLITE_DETERMINISTIC : 0), nullptr, f.fn, nullptr, nullptr, nullptr);
    struct A
    {
        const char* name;
        void (*final)(sqlite3_context*);
    };
    static const A aggs[] = {
        {"tsql_sum", sumFinal<SumKind::Sum>},   {"tsql_isum", sumFinal<SumKind::IntSum>}, {"tsql_avg", sumFinal<SumKind::Avg>},
        {"tsql_iavg", sumFinal<SumKind::IntAvg>}, {"tsql_favg", sumFinal<SumKind::FracAvg>},
    };
    // All aggregates share sumStep and differ only in the final function. They aren't registered
    // as window functions, which would need two more callbacks.
    for (const A& a : aggs)
        sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, sumStep, a.final, nullptr);
}

} // namespace tsql
