#include "uMathPublic.h"

#include "uShowMsg.h"

#include <QBuffer>
#include <QDebug>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

QString QtyFormat = "0.0000", PriceFormat = "0.0000", SumFormat = "0.00", DiscountFormat = "0.00",
        TaxFormat = "0.00";
int QtyDecimals = 4, PriceDecimals = 4, SumDecimals = 2, DiscountDecimals = 2, TaxDecimals = 2;
bool FixQtyDecimal = false, FixPriceDecimal = false, FixSumDecimal = false;

namespace {

const double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                         1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const uint64_t kPow10U[] = {1ull,
                            10ull,
                            100ull,
                            1000ull,
                            10000ull,
                            100000ull,
                            1000000ull,
                            10000000ull,
                            100000000ull,
                            1000000000ull,
                            10000000000ull,
                            100000000000ull,
                            1000000000000ull,
                            10000000000000ull,
                            100000000000000ull,
                            1000000000000000ull,
                            10000000000000000ull};
// A finite value as m * 10^exp with m holding its 15 significant digits.
struct Dec15
{
    bool neg = false;
    uint64_t m = 0;
    int exp = 0;
};

// Exact: the C library writes the correctly rounded 15-digit text.
Dec15 decExact(double x)
{
    Dec15 d;
    d.neg = std::signbit(x);
    if (x == 0)
        return d;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));
    uint64_t m = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            m = m * 10 + uint64_t(*p - '0');
    d.m = m;
    d.exp = (*p == 'e' ? std::atoi(p + 1) : 0) - 14;
    return d;
}

// The exact product a*b as p + e (Dekker's two-product; no FMA needed).
inline void twoProduct(double a, double b, double& p, double& e)
{
    p = a * b;
    constexpr double split = 134217729.0; // 2^27 + 1
    double t = split * a;
    const double ah = t - (t - a), al = a - ah;
    t = split * b;
    const double bh = t - (t - b), bl = b - bh;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// Quick form of decExact for the usual magnitudes; falls back near a tie.
inline Dec15 dec15(double x)
{
    const double ax = std::fabs(x);
    if (!(ax >= 1e-7 && ax < 1e15))
        return decExact(x);
    // Decimal exponent from the binary one (log10(2) ~ 78913 / 2^18), then corrected.
    uint64_t bits;
    std::memcpy(&bits, &ax, sizeof bits);
    const int e2 = int((bits >> 52) & 0x7FF) - 1023;
    int p = 14 - ((e2 * 78913) >> 18);
    if (p < 0 || p > 22)
        return decExact(x);
    double s, err;
    twoProduct(ax, kPow10[p], s, err);
    if (s >= 1e15) {
        if (--p < 0)
            return decExact(x);
        twoProduct(ax, kPow10[p], s, err);
    } else if (s < 1e14) {
        if (++p > 22)
            return decExact(x);
        twoProduct(ax, kPow10[p], s, err);
    }
    uint64_t f = uint64_t(s);
    double frac = (s - double(f)) + err;
    if (frac < 0) {
        --f;
        frac += 1.0;
    } else if (frac >= 1.0) {
        ++f;
        frac -= 1.0;
    }
    if (std::fabs(frac - 0.5) < 1e-6)
        return decExact(x);
    Dec15 d;
    d.neg = x < 0;
    d.m = f + (frac > 0.5 ? 1 : 0);
    d.exp = -p;
    return d;
}

// Round half away from zero to the given decimals.
inline void roundDec(Dec15& d, int decimals)
{
    const int k = -d.exp - decimals; // digits to drop
    if (k <= 0 || d.m == 0)
        return;
    if (k > 16) {
        d.m = 0;
        d.exp = -decimals;
        return;
    }
    const uint64_t pw = kPow10U[k];
    uint64_t q = d.m / pw;
    const uint64_t r = d.m % pw;
    if (r * 2 >= pw)
        ++q;
    d.m = q;
    d.exp = -decimals;
}

double decToDouble(const Dec15& d)
{
    if (d.m == 0)
        return 0.0;
    double v;
    if (d.m < (1ull << 53) && d.exp >= 0 && d.exp <= 22)
        v = double(d.m) * kPow10[d.exp];
    else if (d.m < (1ull << 53) && d.exp < 0 && d.exp >= -22)
        v = double(d.m) / kPow10[-d.exp];
    else {
        char buf[48];
        std::snprintf(buf, sizeof buf, "%llue%d", (unsigned long long)d.m, d.exp);
        v = std::strtod(buf, nullptr);
    }
    return d.neg ? -v : v;
}

// Digits of a decimal (no leading zeros, at least "0") and the count of
// digits before the decimal point (may be <= 0 or > the string's length).
struct DigitText
{
    std::string digits;
    int point = 0;
    bool neg = false;
    bool zero() const { return digits.empty(); }
};

DigitText toDigits(const Dec15& d)
{
    DigitText t;
    t.neg = d.neg;
    if (d.m == 0)
        return t;
    t.digits = std::to_string(d.m);
    t.point = int(t.digits.size()) + d.exp;
    while (!t.digits.empty() && t.digits.back() == '0')
        t.digits.pop_back();
    return t;
}

double roundWithDecimals(int decimals, double x)
{
    if (!std::isfinite(x))
        return std::isnan(x) ? 0.0 : x;
    Dec15 d = dec15(x);
    roundDec(d, decimals);
    return decToDouble(d);
}

// The shortest text of a rounded value: no trailing zeros, no exponent.
QString plainText(const Dec15& d)
{
    const DigitText t = toDigits(d);
    if (t.zero())
        return QStringLiteral("0");
    std::string s;
    if (t.neg)
        s += '-';
    if (t.point <= 0) {
        s += "0.";
        s.append(size_t(-t.point), '0');
        s += t.digits;
    } else if (t.point >= int(t.digits.size())) {
        s += t.digits;
        s.append(size_t(t.point - int(t.digits.size())), '0');
    } else {
        s += t.digits.substr(0, size_t(t.point));
        s += '.';
        s += t.digits.substr(size_t(t.point));
    }
    return QString::fromLatin1(s.data(), int(s.size()));
}

} // namespace

// ---- value kinds ------------------------------------------------------------

QString MakeDecimalFormat(int decimals)
{
    decimals = qBound(0, decimals, 8);
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

void SetKindDecimals(int kind, int decimals)
{
    decimals = qBound(0, decimals, 8);
    const QString fmt = MakeDecimalFormat(decimals);
    switch (kind) {
    case vkQty:
    case vkQty2: QtyDecimals = decimals; QtyFormat = fmt; break;
    case vkPrice: PriceDecimals = decimals; PriceFormat = fmt; break;
    case vkSum: SumDecimals = decimals; SumFormat = fmt; break;
    case vkDiscount: DiscountDecimals = decimals; DiscountFormat = fmt; break;
    case vkTax: TaxDecimals = decimals; TaxFormat = fmt; break;
    default: break;
    }
}

void ResetKindDecimals()
{
    SetKindDecimals(vkQty, 4);
    SetKindDecimals(vkPrice, 4);
    SetKindDecimals(vkSum, 2);
    SetKindDecimals(vkDiscount, 2);
    SetKindDecimals(vkTax, 2);
    FixQtyDecimal = FixPriceDecimal = FixSumDecimal = false;
}

int KindDecimals(int kind)
{
    switch (kind) {
    case vkQty:
    case vkQty2: return QtyDecimals;
    case vkPrice: return PriceDecimals;
    case vkSum: return SumDecimals;
    case vkDiscount: return DiscountDecimals;
    case vkTax: return TaxDecimals;
    default: return 4;
    }
}

QString KindFormat(int kind)
{
    switch (kind) {
    case vkQty:
    case vkQty2: return QtyFormat;
    case vkPrice: return PriceFormat;
    case vkSum: return SumFormat;
    case vkDiscount: return DiscountFormat;
    case vkTax: return TaxFormat;
    default: return QStringLiteral("0.0000");
    }
}

double RoundToKind(int kind, double x)
{
    return roundWithDecimals(KindDecimals(kind), x);
}

QString RoundToKindStr(int kind, double x)
{
    if (!std::isfinite(x))
        return std::isnan(x) ? QStringLiteral("0") : FloatToStr(x);
    Dec15 d = dec15(x);
    roundDec(d, KindDecimals(kind));
    return plainText(d);
}

double TruncToKind(int kind, double value)
{
    // The value carries four decimals (a currency); deeper counts cut nothing.
    const int d = qBound(0, KindDecimals(kind), 4);
    const qint64 units = qint64(std::llround(value * 10000.0));
    const qint64 step = qint64(kPow10U[4 - d]);
    return double(step * (units / step)) / 10000.0;
}

double RoundToDigits(int digits, double x)
{
    return roundWithDecimals(qBound(0, digits, 15), x);
}

qint64 TruncFloat(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double v = decToDouble(dec15(x));
    if (std::fabs(v) >= 9.2e18)
        return 0;
    return qint64(std::trunc(v));
}

int FloatIntPart(double x)
{
    const QString text = FloatToStr(x);
    const int dot = text.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int v = (dot < 0 ? text : text.left(dot)).toInt(&ok);
    return ok ? v : 0;
}

// ---- FormatFloat / FloatToStr -----------------------------------------------

QString FloatToStr(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Dec15 d = dec15(value);
    const DigitText t = toDigits(d);
    if (t.zero())
        return QStringLiteral("0");
    // Integer part longer than the precision or a value below 1E-5: scientific.
    if (t.point > 15 || t.point < -4) {
        std::string s;
        if (t.neg)
            s += '-';
        s += t.digits[0];
        if (t.digits.size() > 1) {
            s += '.';
            s += t.digits.substr(1);
        }
        s += 'E';
        s += std::to_string(t.point - 1);
        return QString::fromLatin1(s.data(), int(s.size()));
    }
    return plainText(d);
}

namespace {

struct SectionScan
{
    int digitCount = 0;    // placeholders '0' and '#'
    int decimalIndex = -1; // placeholders before the decimal point
    int firstZero = 32767; // index of the first '0'
    int lastZero = -1;     // index of the last '0'
    bool thousands = false;
    bool scientific = false;
    QChar expSign;
    int expDigits = 0;
};

SectionScan scanSection(const QString& s)
{
    SectionScan sc;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'0' || c == u'#') {
            if (c == u'0') {
                sc.firstZero = std::min(sc.firstZero, sc.digitCount);
                sc.lastZero = sc.digitCount;
            }
            ++sc.digitCount;
        } else if (c == u'.') {
            if (sc.decimalIndex < 0)
                sc.decimalIndex = sc.digitCount;
        } else if (c == u',') {
            sc.thousands = true;
        } else if ((c == u'e' || c == u'E') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-') &&
                   !sc.scientific) {
            sc.scientific = true;
            sc.expSign = s[i + 1];
            int j = i + 2;
            while (j < s.size() && s[j] == u'0') {
                ++sc.expDigits;
                ++j;
            }
            i = j - 1;
        } else if (c == u'"' || c == u'\'') {
            const int end = s.indexOf(c, i + 1);
            i = end < 0 ? s.size() : end;
        }
    }
    if (sc.decimalIndex < 0)
        sc.decimalIndex = sc.digitCount;
    return sc;
}

QStringList splitSections(const QString& format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

Dec15 roundedFor(double value, const SectionScan& sc)
{
    Dec15 d = dec15(value);
    if (!sc.scientific)
        roundDec(d, sc.digitCount - sc.decimalIndex);
    return d;
}

QString applySection(const QString& s, const SectionScan& sc, const Dec15& d, bool minus)
{
    QString out;
    if (minus)
        out += u'-';
    DigitText t = toDigits(d);
    int exponent = 0;
    if (sc.scientific && !t.zero()) {
        // Significant digits limited to the placeholders; the integer part takes decimalIndex digits.
        Dec15 r = d;
        const int intDigits = std::max(1, sc.decimalIndex);
        const int keep = std::max(1, sc.digitCount);
        const int len = int(std::to_string(r.m).size());
        const int drop = len - keep;
        if (drop > 0) {
            roundDec(r, -(r.exp + drop));
        }
        t = toDigits(r);
        exponent = t.point - intDigits;
        t.point = intDigits;
    }
    const int fracShown = [&] {
        const int maxDec = sc.digitCount - sc.decimalIndex;
        const int minDec = sc.lastZero >= sc.decimalIndex ? sc.lastZero - sc.decimalIndex + 1 : 0;
        const int sig = std::max(0, int(t.digits.size()) - t.point);
        return std::clamp(sig, minDec, maxDec);
    }();
    const int intLen = std::max(0, t.point); // digits of the integer part
    const int minInt = sc.firstZero < sc.decimalIndex ? sc.decimalIndex - sc.firstZero : 0;
    const int intShown = std::max(intLen, minInt);
    auto digitAt = [&](int pos) -> QChar { // pos: 0 = first digit after the point, -1 = units, …
        const int idx = t.point + pos;
        if (idx < 0 || idx >= int(t.digits.size()))
            return u'0';
        return QChar(t.digits[size_t(idx)]);
    };
    int placeholder = 0;
    int emittedInt = 0;
    bool pointDone = false;
    auto emitInt = [&](int count) {
        for (int k = 0; k < count; ++k) {
            const int remaining = intShown - emittedInt; // digits still to write, this one included
            out += digitAt(-remaining);
            ++emittedInt;
            if (sc.thousands && remaining - 1 > 0 && (remaining - 1) % 3 == 0)
                out += u',';
        }
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'0' || c == u'#') {
            if (placeholder < sc.decimalIndex) {
                const int slot = sc.decimalIndex - placeholder; // slots left including this one
                if (placeholder == 0 && intShown > slot)
                    emitInt(intShown - slot); // surplus integer digits go at the first placeholder
                if (intShown >= slot)
                    emitInt(1);
            } else {
                if (emittedInt < intShown)
                    emitInt(intShown - emittedInt); // a mask without integer placeholders
                const int fpos = placeholder - sc.decimalIndex; // 0-based fraction position
                if (fpos < fracShown) {
                    if (!pointDone) {
                        out += u'.';
                        pointDone = true;
                    }
                    out += digitAt(fpos);
                }
            }
            ++placeholder;
        } else if (c == u'.') {
            if (placeholder >= sc.decimalIndex && emittedInt < intShown)
                emitInt(intShown - emittedInt);
        } else if (c == u',') {
            // only switches grouping on
        } else if ((c == u'e' || c == u'E') && sc.scientific && i + 1 < s.size() &&
                   (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            out += c;
            if (exponent < 0)
                out += u'-';
            else if (s[i + 1] == u'+')
                out += u'+';
            QString e = QString::number(std::abs(exponent));
            if (e.size() < sc.expDigits)
                e = QString(sc.expDigits - e.size(), u'0') + e;
            out += e;
            int j = i + 2;
            while (j < s.size() && s[j] == u'0')
                ++j;
            i = j - 1;
        } else if (c == u'"' || c == u'\'') {
            const int end = s.indexOf(c, i + 1);
            out += s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString FormatFloat(const QString& format, double value)
{
    if (!std::isfinite(value) || format.isEmpty() || std::fabs(value) >= 1e18)
        return FloatToStr(value);
    const QStringList sections = splitSections(format);
    const SectionScan first = scanSection(sections[0]);
    Dec15 d = roundedFor(value, first);
    int index = 0;
    if (d.m == 0)
        index = 2;
    else if (d.neg)
        index = 1;
    if (index >= sections.size() || sections[index].isEmpty())
        index = 0;
    const SectionScan sc = index == 0 ? first : scanSection(sections[index]);
    if (index != 0)
        d = roundedFor(value, sc);
    if (sc.digitCount == 0 && !sc.scientific) // a section of literals only
        return applySection(sections[index], sc, d, false);
    const bool minus = index == 0 && d.neg && d.m != 0;
    return applySection(sections[index], sc, d, minus);
}

// ---- FormatDateTime -----------------------------------------------------------

namespace {
const char16_t* const kShortDay[] = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};
const char16_t* const kLongDay[] = {u"星期日", u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六"};
const char16_t* const kMonth[] = {u"一月", u"二月", u"三月", u"四月",   u"五月",   u"六月",
                                  u"七月", u"八月", u"九月", u"十月", u"十一月", u"十二月"};

QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

void appendFormat(QString& out, const QString& f, const QDateTime& dt, int depth);

bool startsWithCI(const QString& f, int i, const char* word)
{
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
                QString t = pm ? w.mid(3, 2) : w.left(2);
                out += t;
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
        i += n;
    }
}
} // namespace

QString FormatDateTime(const QString& format, const QDateTime& dt)
{
    QString out;
    if (format.isEmpty())
        appendFormat(out, QStringLiteral("c"), dt, 0);
    else
        appendFormat(out, format, dt, 0);
    return out;
}

QString FormatDateTime(const QString& format, const QDate& d)
{
    return FormatDateTime(format, QDateTime(d, QTime(0, 0)));
}

// ---- parsing ------------------------------------------------------------------

int StrToIntDef0(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

double StrToFloatDef0(const QString& text)
{
    if (IsBlank(text))
        return 0.0;
    int i = 0;
    const int n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    std::string run;
    if (i < n && text[i] == u'-') {
        run += '-';
        ++i;
    }
    const size_t start = run.size();
    bool dot = false;
    bool digit = false;
    while (i < n) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            run += char(c.unicode());
            digit = true;
        } else if (c == u'.' && !dot) {
            run += '.';
            dot = true;
        } else if ((c == u'e' || c == u'E') && i + 1 < n &&
                   (text[i + 1] == u'+' || text[i + 1] == u'-' || (text[i + 1] >= u'0' && text[i + 1] <= u'9'))) {
            run += 'e';
            run += char(text[i + 1].unicode());
            ++i;
        } else {
            break;
        }
        ++i;
    }
    if (!digit || run.size() == start || run[start] == 'e')
        return 0.0;
    // The run must be a whole number text: digits, an optional point, an optional exponent.
    size_t p = start;
    int mant = 0;
    while (p < run.size() && std::isdigit((unsigned char)run[p])) {
        ++p;
        ++mant;
    }
    if (p < run.size() && run[p] == '.') {
        ++p;
        while (p < run.size() && std::isdigit((unsigned char)run[p])) {
            ++p;
            ++mant;
        }
    }
    if (mant == 0)
        return 0.0;
    if (p < run.size() && run[p] == 'e') {
        ++p;
        if (p < run.size() && (run[p] == '+' || run[p] == '-'))
            ++p;
        int ed = 0;
        while (p < run.size() && std::isdigit((unsigned char)run[p])) {
            ++p;
            ++ed;
        }
        if (ed == 0)
            return 0.0;
    }
    if (p != run.size())
        return 0.0;
    const double v = std::strtod(run.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

double VarToFloatDef0(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return StrToFloatDef0(FloatToStr(v.toDouble())); // through its 15-digit text
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        return StrToFloatDef0(v.toString());
    }
}

double CalcExpression(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    QList<double> values;
    QList<QChar> ops;
    int from = 0;
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'+' || c == u'-' || c == u'*' || c == u'/') {
            values << StrToFloatDef0(text.mid(from, i - from));
            ops << c;
            from = i + 1;
        }
    }
    values << StrToFloatDef0(text.mid(from));
    for (int i = 0; i < ops.size(); ++i) {
        if (ops[i] == u'*' || ops[i] == u'/') {
            if (ops[i] == u'*')
                values[i + 1] = values[i] * values[i + 1];
            else if (values[i + 1] == 0) {
                if (ok)
                    *ok = false;
                return 0.0;
            } else
                values[i + 1] = values[i] / values[i + 1];
            values[i] = 0;
            ops[i] = i > 0 ? ops[i - 1] : QChar(u'+');
        }
    }
    for (int i = 0; i < ops.size(); ++i)
        values[i + 1] = ops[i] == u'-' ? values[i] - values[i + 1] : values[i] + values[i + 1];
    return values.last();
}

int IntMax(int a, int b)
{
    return a > b ? a : b;
}

double FloatMin(double a, double b)
{
    return a < b ? a : b;
}

double NonZeroMin(double a, double b)
{
    if (b == 0 || (a != 0 && a < b))
        return a;
    return b;
}

// ---- texts ----------------------------------------------------------------------

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

QString RemoveSpaces(const QString& text)
{
    QString r = text;
    r.remove(u' ');
    return r;
}

QString TwoDigits(int n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

namespace {
QStringList nonBlankPieces(const QString& text, const QString& delimiter)
{
    QStringList out;
    if (IsBlank(text) || delimiter.isEmpty())
        return out;
    const QStringList pieces = QString(text + delimiter.left(1)).split(delimiter.at(0));
    for (const QString& p : pieces)
        if (!IsBlank(p))
            out << p;
    return out;
}
} // namespace

int CountListItems(const QString& text, const QString& delimiter)
{
    return int(nonBlankPieces(text, delimiter).size());
}

QString GetListItem(const QString& text, int index, const QString& delimiter)
{
    const QStringList items = nonBlankPieces(text, delimiter);
    if (index < 1 || index > items.size())
        return QString();
    return items[index - 1];
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextToBool(const QString& text)
{
    return text == QLatin1String("True");
}

void VariantToStream(const QVariant& v, QBuffer& stream)
{
    if (stream.isOpen())
        stream.close();
    stream.setData(v.toByteArray());
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}

QVariant StreamToVariant(QBuffer& stream)
{
    const QVariant v(stream.data());
    stream.seek(0);
    return v;
}

void GetCostingModeName(int mode, QString& text)
{
    switch (mode) {
    case 0: text = QStringLiteral("加权平均法"); break;
    case 1: text = QStringLiteral("先进先出法"); break;
    case 2: text = QStringLiteral("后进先出法"); break;
    case 3: text = QStringLiteral("手工指定法"); break;
    default: break;
    }
}

QString QuotedSqlText(const QString& text)
{
    QString r = text;
    r.replace(u'\'', QLatin1String("''"));
    return r;
}

// ---- calendar arithmetic ----------------------------------------------------------

bool IsLeapYearOf(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOf(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYearOf(year) ? 29 : days[month - 1];
}

QString DaysInMonthStr(const QString& yearText, const QString& monthText)
{
    return TwoDigits(DaysInMonthOf(StrToIntDef0(yearText), StrToIntDef0(monthText)));
}

int GetDayOfYear(const QDate& date)
{
    return date.dayOfYear();
}

// ---- range guards -------------------------------------------------------------------

bool IsInputTooLarge(double a, double b)
{
    constexpr double limit = 99999999.9999;
    if (!(std::fabs(a) <= limit) || !(std::fabs(b) <= limit)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("输入的数据太大, 超出系统允许范围!"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
        return true;
    }
    return false;
}

bool IsResultTooLarge(double x)
{
    constexpr double limit = 9999999999.9999;
    if (!(std::fabs(x) <= limit)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("运算结果太大, 超出系统允许范围!"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
        return true;
    }
    return false;
}
