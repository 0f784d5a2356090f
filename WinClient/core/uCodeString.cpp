/*
 * Works on typed codes as plain text, with no state shared between calls. IncTrailingNumber builds
 * the next code from the digits that CountTrailingDigits finds. CheckIDCardNo tests an identity
 * number rule by rule and ends with the character from GetIDCardCheckDigit; length and digits come
 * first, because the later steps read fixed positions as numbers.
 */
#include "uCodeString.h"

#include "uMathPublic.h"

QString GetCommonPrefix(const QString& a, const QString& b)
{
    int n = 0;
    const int len = int(std::min(a.size(), b.size()));
    while (n < len && a[n] == b[n])
        ++n;
    return a.left(n);
}

QString RightChars(const QString& text, int count)
{
    if (count <= 0)
        return QString();
    return text.right(count);
}

int CountTrailingDigits(const QString& text)
{
    int n = 0;
    // The limit of 8 keeps the number at 99999999 or less, which fits an int; digits further left
    // stay part of the prefix.
    for (int i = int(text.size()) - 1; i >= 0 && n < 8; --i, ++n)
        if (text[i] < u'0' || text[i] > u'9')
            break;
    return n;
}

void IncTrailingNumber(const QString& text, QString& result)
{
    const int n = CountTrailingDigits(text);
    if (n == 0)
        return;
    const qint64 v = qint64(StrToIntDef0(text.right(n))) + 1;
    // Eight leading zeros cover the widest count, so right(n) has n characters to take: "A099"
    // gives "A100", while "A999" wraps to "A000".
    const QString digits = QStringLiteral("00000000") + QString::number(v);
    result = text.left(text.size() - n) + digits.right(n);
}

namespace {
bool allDigits(const QString& s)
{
    for (const QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
} // namespace

QChar GetIDCardCheckDigit(const QString& id)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char checks[] = "10X98765432";
    if (id.size() < 17 || !allDigits(id.left(17)))
        return QChar();
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += (id[i].unicode() - '0') * weights[i];
    // The remainder, 0 to 10, picks one of the 11 characters: 0 gives '1' and 2 gives 'X'.
    return QChar(QLatin1Char(checks[sum % 11]));
}

QString CheckIDCardNo(const QString& id)
{
    const int len = int(id.size());
    if (len != 15 && len != 18)
        return QStringLiteral("身份证号不是15位或18位(%1, 实际位数:%2)").arg(id).arg(len);
    // Every position read as a number must hold a digit (the last of 18 may be X).
    if (!allDigits(id.left(len == 18 ? 17 : 15)))
        return QStringLiteral("身份证号码无效:除第18位校验位外只能是数字(%1)").arg(id);
    int century = 19;
    QString yy, mm, dd;
    if (len == 18) {
        const QString cc = id.mid(6, 2);
        century = cc.toInt();
        if (century < 18 || century > 20)
            return QStringLiteral("身份证号码无效:18位证号的年份前两位必须在18-20之间(%1)").arg(cc);
        yy = id.mid(8, 2);
        mm = id.mid(10, 2);
        dd = id.mid(12, 2);
    } else {
        yy = id.mid(6, 2);
        mm = id.mid(8, 2);
        dd = id.mid(10, 2);
    }
    const int month = mm.toInt();
    if (month < 1 || month > 12)
        return QStringLiteral("身份证号码无效:月份必须在01-12之间(%1)").arg(mm);
    const int day = dd.toInt();
    if (day < 1 || day > DaysInMonthOf(century * 100 + yy.toInt(), month))
        return QStringLiteral("身份证号码无效:日期无效,不能为零或超出当月最大值(%1)").arg(dd);
    // The comparison is exact, so a lower-case 'x' in the last place is rejected. Numbers of 15
    // digits have no check character and skip this.
    if (len == 18 && id[17] != GetIDCardCheckDigit(id))
        return QStringLiteral("身份证号码无效:校验位(第18位)错:(%1)").arg(id);
    return QString();
}
