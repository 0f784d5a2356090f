#include "Rounding.h"
#include <vector>

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
    // A whole number below 15 digits is its own rounding at any count of decimals (+ 0.0: a
    // negative zero comes back as the decimal path gives it, 0).
    if (decimals >= 0 && std::fabs(x) < 1e15 && x == std::trunc(x))
        return x + 0.0;
    Dec15 d = dec15(x);
    roundDec(d, decimals);
    return decToDouble(d);
}

// The shortest text of a rounded value: no trailing zeros, no exponent. Written straight into
// the text: a grid fills hundreds of cells with it per bill.
QString plainText(const Dec15& d)
{
    if (d.m == 0)
        return QStringLiteral("0");
    char rev[20];   // the digits, lowest first
    int n = 0;
    for (uint64_t m = d.m; m; m /= 10)
        rev[n++] = char('0' + m % 10);
    const int point = n + d.exp;   // digits before the decimal point
    int low = 0;
    while (rev[low] == '0')
        ++low;
    const int len = n - low;   // the digits kept, trailing zeros dropped
    const int size = (d.neg ? 1 : 0) + (point <= 0 ? 2 - point + len : point >= len ? point : len + 1);
    QString s(size, Qt::Uninitialized);
    QChar* o = s.data();
    auto digits = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            *o++ = QLatin1Char(rev[n - 1 - i]);
    };
    auto zeros = [&](int k) {
        for (int i = 0; i < k; ++i)
            *o++ = QLatin1Char('0');
    };
    if (d.neg)
        *o++ = QLatin1Char('-');
    if (point <= 0) {
        *o++ = QLatin1Char('0');
        *o++ = QLatin1Char('.');
        zeros(-point);
        digits(0, len);
    } else if (point >= len) {
        digits(0, len);
        zeros(point - len);
    } else {
        digits(0, point);
        *o++ = QLatin1Char('.');
        digits(point, len);
    }
    return s;
}

} // namespace

// ---- decimals and kinds -------------------------------------------------------

int TKindDecimals::Of(int kind) const
{
    switch (kind) {
    case vkQty:
    case vkQty2: return Qty;
    case vkPrice: return Price;
    case vkSum: return Sum;
    case vkDiscount: return Discount;
    case vkTax: return Tax;
    default: return 4;
    }
}

QString MakeDecimalFormat(int decimals)
{
    decimals = qBound(0, decimals, 8);
    return decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, QLatin1Char('0'));
}

double RoundToDecimals(int decimals, double x)
{
    return roundWithDecimals(decimals, x);
}

QString RoundToDecimalsStr(int decimals, double x)
{
    // A whole number (most quantities and many prices and amounts in a grid) is its own digits
    // at any count of decimals; the decimal rounding below costs a grid cell as much again.
    if (decimals >= 0 && std::fabs(x) < 1e15 && x == std::trunc(x))
        return WholeText(qint64(x));
    if (!std::isfinite(x))
        return std::isnan(x) ? QStringLiteral("0") : FloatToStr(x);
    Dec15 d = dec15(x);
    roundDec(d, decimals);
    return plainText(d);
}

double RoundToKind(const TKindDecimals& decimals, int kind, double x)
{
    return roundWithDecimals(decimals.Of(kind), x);
}

QString RoundToKindStr(const TKindDecimals& decimals, int kind, double x)
{
    return RoundToDecimalsStr(decimals.Of(kind), x);
}

double TruncToKind(const TKindDecimals& decimals, int kind, double value)
{
    // The value carries four decimals (a currency); deeper counts cut nothing.
    const int d = qBound(0, decimals.Of(kind), 4);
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

int SpellWhole(qint64 n, char16_t* to)
{
    char16_t digits[20];
    quint64 m = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    int k = 0;
    do {
        digits[k++] = char16_t(u'0' + m % 10);
        m /= 10;
    } while (m);
    int out = 0;
    if (n < 0)
        to[out++] = u'-';
    while (k)
        to[out++] = digits[--k];
    return out;
}

QString WholeText(qint64 n)
{
    // Most quantities, prices and amounts of a list are small whole numbers, a few hundred texts
    // over thousands of cells: each of those is made once and shared, not made again per cell (a
    // shared text is copied before anyone changes it).
    constexpr qint64 kShared = 1024;
    if (n > -kShared && n < kShared) {
        static const std::vector<QString> shared = [] {
            std::vector<QString> texts;
            texts.reserve(size_t(2 * kShared - 1));
            char16_t digits[21];
            for (qint64 k = 1 - kShared; k < kShared; ++k)
                texts.emplace_back(reinterpret_cast<const QChar*>(digits), SpellWhole(k, digits));
            return texts;
        }();
        return shared[size_t(n + kShared - 1)];
    }
    char16_t digits[21];
    return QString(reinterpret_cast<const QChar*>(digits), SpellWhole(n, digits));
}

bool IsWholeText(const QString& text, qint64 n)
{
    char16_t digits[21];
    return QStringView(digits, SpellWhole(n, digits)) == text;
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

bool ReadPlainNumber(QStringView text, double* value)
{
    if (text.isEmpty() || text.size() >= 32)
        return false;
    // Digits before and after one point, 15 in all at most: the digits as a whole number are
    // exact in a double, and so is the power of ten, so their quotient is the correctly rounded
    // value, the very double the general conversion gives, without its cost. Every other shape
    // goes the general way below.
    {
        const char16_t* c = reinterpret_cast<const char16_t*>(text.data());
        const char16_t* const end = c + text.size();
        const bool negative = *c == u'-';
        if (negative)
            ++c;
        quint64 digits = 0;
        int before = 0, after = 0;
        while (c != end && *c >= u'0' && *c <= u'9' && before < 16) {
            digits = digits * 10 + quint64(*c++ - u'0');
            ++before;
        }
        if (c != end && *c == u'.' && before > 0) {
            ++c;
            while (c != end && *c >= u'0' && *c <= u'9' && before + after < 16) {
                digits = digits * 10 + quint64(*c++ - u'0');
                ++after;
            }
            if (after == 0)
                c = nullptr;   // "1.": left to the general way
        }
        if (c == end && before > 0 && before + after <= 15) {
            static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            const double v = double(digits) / kTens[after];
            *value = negative ? -v : v;
            return true;
        }
    }
    char buf[32];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'.' || (c == u'-' && i == 0)))
            return false;
        buf[i] = char(c);
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(buf, buf + text.size(), v);
    if (ec != std::errc() || end != buf + text.size())
        return false;
    *value = v;
    return true;
}
