/*
 * Holds the client's number formats and provides the lenient parsing, rounding, list, date and
 * range helpers built around them. The decimals per value kind live in globals; currentKinds packs
 * them into a TKindDecimals for each call, so the shared rounding follows a change at once.
 * Parsing turns unreadable text into 0 instead of reporting an error, and CalcExpression,
 * VarToFloatDef0 and DaysInMonthStr build on that. The range guards differ from the other helpers
 * in that they show a message box themselves. The globals have no locking.
 */
#include "uMathPublic.h"
#include "DateFormat.h"

#include "uShowMsg.h"

#include <QBuffer>
#include <QDebug>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Each mask must agree with its decimals count below, so change them through SetKindDecimals. The
// starting values here equal those set by ResetKindDecimals.
QString QtyFormat = "0.0000", PriceFormat = "0.0000", SumFormat = "0.00", DiscountFormat = "0.00",
        TaxFormat = "0.00";
int QtyDecimals = 4, PriceDecimals = 4, SumDecimals = 2, DiscountDecimals = 2, TaxDecimals = 2;
bool FixQtyDecimal = false, FixPriceDecimal = false, FixSumDecimal = false;

namespace {

// The decimals the account set's settings gave, as the shared rounding takes them.
TKindDecimals currentKinds()
{
    // The values are matched by position, so their order must stay that of the members of
    // TKindDecimals.
    return TKindDecimals{QtyDecimals, PriceDecimals, SumDecimals, DiscountDecimals, TaxDecimals};
}

} // namespace

// ---- value kinds ------------------------------------------------------------

void SetKindDecimals(int kind, int decimals)
{
    // Counts outside 0 to 8 are clamped, not refused: -1 becomes 0 and 12 becomes 8. The mask is
    // built from the clamped count, so the two stay in step.
    decimals = qBound(0, decimals, 8);
    const QString fmt = MakeDecimalFormat(decimals);
    switch (kind) {
    case vkQty:
    case vkQty2: QtyDecimals = decimals; QtyFormat = fmt; break;
    case vkPrice: PriceDecimals = decimals; PriceFormat = fmt; break;
    case vkSum: SumDecimals = decimals; SumFormat = fmt; break;
    case vkDiscount: DiscountDecimals = decimals; DiscountFormat = fmt; break;
    case vkTax: TaxDecimals = decimals; TaxFormat = fmt; break;
    // An unknown kind changes nothing, whereas KindFormat answers it with a four-decimal mask.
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
    // SetKindDecimals does not touch these flags, so they are cleared separately.
    FixQtyDecimal = FixPriceDecimal = FixSumDecimal = false;
}

int KindDecimals(int kind)
{
    return currentKinds().Of(kind);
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
    // Passing the decimals first selects the shared overload; without that argument the function
    // would call itself.
    return RoundToKind(currentKinds(), kind, x);
}

QString RoundToKindStr(int kind, double x)
{
    return RoundToKindStr(currentKinds(), kind, x);
}

double TruncToKind(int kind, double value)
{
    return TruncToKind(currentKinds(), kind, value);
}

int FloatIntPart(double x)
{
    const QString text = FloatToStr(x);
    const int dot = text.indexOf(QLatin1Char('.'));
    bool ok = false;
    const int v = (dot < 0 ? text : text.left(dot)).toInt(&ok);
    return ok ? v : 0;
}

// ---- FormatDateTime -----------------------------------------------------------

QString FormatDateTime(const QString& format, const QDateTime& dt)
{
    return FormatDateTimeText(format, dt);
}

QString FormatDateTime(const QString& format, const QDate& d)
{
    // A date alone is formatted as midnight, so time parts in the mask show zero.
    return FormatDateTime(format, QDateTime(d, QTime(0, 0)));
}

// ---- parsing ------------------------------------------------------------------

int StrToIntDef0(const QString& text)
{
    // The whole trimmed text must be an integer: " 12 " gives 12, but "12.5", "12a" and a number
    // too large for int give 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

// Reads the number at the start of the text and ignores what follows it: "12.5kg" gives 12.5 and
// "1.2.3" gives 1.2. The characters that can belong to a number are first collected in run, then
// run is checked as a whole, and a malformed one such as "1e5e3" gives 0.
double StrToFloatDef0(const QString& text)
{
    // A plain number (most grid cells) is read in place; anything else goes the long way below.
    if (double v = 0; ReadPlainNumber(text, &v))
        return std::isfinite(v) ? v : 0.0;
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
    // Marks where the digits begin after an optional minus, so a lone "-" can be recognised as
    // having no number.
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
            // The character after the 'e' is taken along with it, since a sign is accepted at this
            // place and nowhere else after the start. An 'e' followed by neither sign nor digit
            // ends the run, so "12em" gives 12.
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
    // Counts digits on both sides of the point, so ".5" and "5." pass while a point with no digit
    // beside it does not.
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
        // An exponent needs at least one digit: "1e+" gives 0, not 1.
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
    // An exponent too large for a double makes strtod return infinity, which becomes 0 here.
    return std::isfinite(v) ? v : 0.0;
}

double VarToFloatDef0(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return 0.0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The detour through text drops binary noise: 0.1 + 0.2 arrives as 0.30000000000000004 and
        // leaves as 0.3. Integers need no such step and are converted directly.
        return StrToFloatDef0(FloatToStr(v.toDouble())); // through its 15-digit text
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble();
    default:
        // Other types are judged by their text, so a Boolean true becomes "true" and gives 0.
        return StrToFloatDef0(v.toString());
    }
}

// Splits the text into values and the operators between them, then works in two passes: products
// and quotients first, sums and differences second. Empty text gives 0 with ok true.
double CalcExpression(const QString& text, bool* ok)
{
    if (ok)
        *ok = true;
    QList<double> values;
    QList<QChar> ops;
    int from = 0;
    // Starts at the second character so that a leading minus stays part of the first number:
    // "-3+5" gives 2.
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
            // The result has moved to the right-hand value, so the left one becomes 0 and takes
            // over the operator before it. For "10-2*3" the values become 10, 0, 6 with two minus
            // signs, and the second pass gives 10 - 0 - 6 = 4. Going left to right makes chains
            // such as "2*3*4" work, as the preceding operator is already a plus or minus by then.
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
    // Zero means "no value": (0, 5) and (5, 0) both give 5, (3, 5) gives 3, and 0 comes back when
    // both are 0.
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
    // Removes the ordinary space character alone; tabs and full-width spaces stay.
    r.remove(u' ');
    return r;
}

QString TwoDigits(int n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

namespace {
// Shared by the count and the lookup, so both number the items alike. Blank pieces are skipped and
// the others are kept untrimmed: "a,, b" gives "a" and " b". Of a longer delimiter just the first
// character separates.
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
    // Positions start at 1 and count non-blank items, so item 2 of "a,,b" is "b". A position
    // outside the list gives an empty text.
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
    // The comparison is exact, so "true" and "1" count as false.
    return text == QLatin1String("True");
}

void VariantToStream(const QVariant& v, QBuffer& stream)
{
    // QBuffer does not accept new data while open, so it is closed before setData and reopened
    // afterwards.
    if (stream.isOpen())
        stream.close();
    stream.setData(v.toByteArray());
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}

QVariant StreamToVariant(QBuffer& stream)
{
    // Takes the whole buffer whatever the current position, then rewinds for the next reader.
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
    // "O'Neil" becomes "O''Neil"; the enclosing quotes are left to the caller.
    r.replace(u'\'', QLatin1String("''"));
    return r;
}

// ---- calendar arithmetic ----------------------------------------------------------

bool IsLeapYearOf(int year)
{
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonthOf(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; an invalid month has 0 days.
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYearOf(year) ? 29 : days[month - 1];
}

QString DaysInMonthStr(const QString& yearText, const QString& monthText)
{
    // "2024" and "2" give "29". An unreadable month becomes 0 and so gives "00".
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
    // Written as a negated "within limit" test so that NaN, which fails every comparison, is
    // refused too. The sign does not matter.
    if (!(std::fabs(a) <= limit) || !(std::fabs(b) <= limit)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("输入的数据太大, 超出系统允许范围!"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
        return true;
    }
    return false;
}

bool IsResultTooLarge(double x)
{
    // Computed results may be about a hundred times larger than typed input; NaN is refused in the
    // same way.
    constexpr double limit = 9999999999.9999;
    if (!(std::fabs(x) <= limit)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("运算结果太大, 超出系统允许范围!"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
        return true;
    }
    return false;
}
