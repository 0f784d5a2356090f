/*
 * Formats amounts, decimals, times, JSON strings, URL values and MD5 digests as text; each
 * function stands alone and shares no state.
 */
#include "TbText.h"
#include "JsonText.h"

#include <QCryptographicHash>
#include <QUrl>

#include <cmath>

namespace tb {

QString yuanText(qint64 fen)
{
    const bool neg = fen < 0;
    const qint64 a = neg ? -fen : fen;
    QString s = QString::number(a / 100);
    const int cents = int(a % 100);
    if (cents != 0) {
        // The tenths digit is written even when it is 0, so 105 fen gives "1.05", while a zero in
        // the last place is left out.
        s += QLatin1Char('.') + QString::number(cents / 10);
        if (cents % 10 != 0)
            s += QString::number(cents % 10);
    }
    return neg ? QLatin1Char('-') + s : s;
}

QString shortDecimal(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // Nudged so that binary fractions just below a decimal half (12.5 - 12.38765) round up.
    const double x = value * scale;
    // With 4 decimals that difference, 0.11235, scales to about 1123.5 and rounds to 1124, giving
    // "0.1124". The nudge follows the sign, so negative values round alike.
    double r = std::round(x + (x >= 0 ? 1e-7 : -1e-7)) / scale;
    if (r == 0.0)
        r = 0.0; // no "-0"
    QString s = QString::number(r, 'f', decimals);
    // Zeros are cut only behind a decimal point; with decimals 0, "100" must stay "100".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

QString stampText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString compactStamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QByteArray jsonString(const QString& value)
{
    return JsonQuoted(value);
}

QByteArray urlValue(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

QString md5Hex(const QByteArray& bytes, bool upper)
{
    const QString h = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    return upper ? h.toUpper() : h;
}

} // namespace tb
