/*
 * Formats a number by a mask in which each character after the point stands for one decimal place;
 * the part before the point has no effect. FormatFloatMask has roundDecimal round the magnitude as
 * decimal text, then splits the digits, trims optional zeros and adds the sign.
 */
#include "uGridFormat.h"

#include <cmath>

namespace merx::grid {

namespace {

// Rounds |x| to `decimals` places on its 15-digit decimal text; returns the digit string
// (no point) and the number of integer digits in it.
void roundDecimal(double x, int decimals, QString& digits, int& intDigits)
{
    // Rounding the 15-digit text avoids binary error: 1.005 is stored slightly low, yet gives 1.01
    // at two places.
    const QString e = QString::number(x, 'e', 14); // d.dddddddddddddde±XX
    const int ePos = e.indexOf(u'e');
    QString mant = e.left(ePos);
    mant.remove(u'.');
    const int exp = e.mid(ePos + 1).toInt();
    int point = exp + 1; // integer digits of the mantissa
    const int keep = point + decimals;
    if (keep < 0) {
        digits.clear();
        intDigits = 0;
        return;
    }
    if (keep < mant.size()) {
        const bool up = mant.at(keep) >= u'5';
        mant.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (mant[i] == u'9') {
                    mant[i] = u'0';
                } else {
                    mant[i] = QChar(mant[i].unicode() + 1);
                    break;
                }
            }
            // The carry ran off the front: 9.99 at one place turns 99 into 100 with two integer
            // digits, giving 10.0.
            if (i < 0) {
                mant.prepend(u'1');
                ++point;
            }
        }
    } else {
        mant += QString(keep - mant.size(), u'0');
    }
    digits = mant;
    intDigits = point;
}

} // namespace

QString FormatFloatMask(const QString& Mask, double X)
{
    // Infinity and NaN give an empty text.
    if (!std::isfinite(X))
        return QString();
    const int dot = Mask.indexOf(u'.');
    const QString frac = dot < 0 ? QString() : Mask.mid(dot + 1);
    const int decimals = int(frac.size());
    const bool negative = X < 0;

    QString digits;
    int intDigits = 0;
    if (X == 0) {
        digits = QString(decimals + 1, u'0');
        intDigits = 1;
    } else {
        roundDecimal(std::fabs(X), decimals, digits, intDigits);
    }

    QString intPart;
    QString fracPart;
    // Zeros between the point and the first digit are restored: 0.05 arrives as "5" with -1
    // integer digits and becomes "05".
    if (intDigits <= 0) {
        intPart = QStringLiteral("0");
        fracPart = QString(-intDigits, u'0') + digits;
    } else {
        intPart = digits.left(intDigits);
        fracPart = digits.mid(intDigits);
    }
    fracPart = fracPart.left(decimals);
    if (fracPart.size() < decimals)
        fracPart += QString(decimals - fracPart.size(), u'0');
    while (intPart.size() > 1 && intPart.at(0) == u'0')
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");

    // '#' places drop trailing zeros; '0' places keep them.
    int keep = decimals;
    // With mask 0.0#, 1.5 gives 1.5 and 1 gives 1.0.
    while (keep > 0 && frac.at(keep - 1) == u'#' && fracPart.at(keep - 1) == u'0')
        --keep;
    fracPart.truncate(keep);

    bool allZero = true;
    for (QChar c : intPart + fracPart)
        if (c != u'0') { allZero = false; break; }

    QString out = intPart;
    if (!fracPart.isEmpty())
        out += u'.' + fracPart;
    // A negative value that rounds to zero loses its sign: -0.001 with 0.00 gives 0.00.
    if (negative && !allZero)
        out.prepend(u'-');
    return out;
}

} // namespace merx::grid
