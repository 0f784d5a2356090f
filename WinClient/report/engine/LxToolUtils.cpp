/*
 * Supplies small text helpers and writes amounts of money in Chinese capital characters. One form
 * adds place units and is built from the last digit to the first, so that runs of zeros can shrink
 * to one 零. The other simply spells the digits of the amount in fen. Both reject amounts too large
 * for them with ELxExprError.
 */
#include "LxToolUtils.h"
#include "LxParser.h"
#include <QHostInfo>
#include <cmath>

QString LxStrRight(const QString& s, int count)
{
    // QString::right returns the whole string for a negative count, so that case is answered
    // first.
    return count <= 0 ? QString() : s.right(count);
}

QString LxSpace(int count)
{
    return count <= 0 ? QString() : QString(count, ' ');
}

QString LxComputerName()
{
    return QHostInfo::localHostName().left(15);
}

static const char* const kDigits[10] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
// Indexed by place from the left of an 18-character number, counting from 1: 13 is 元, 14 the
// decimal point, 15 to 18 the four decimals.
static const char* const kUnits[19] = {"", "万", "仟", "佰", "拾", "亿", "仟", "佰", "拾", "万",
                                       "仟", "佰", "拾", "元", "", "角", "分", "厘", "毫"};

QString CapitalMoneyText(double amount)
{
    if (!std::isfinite(amount))
        throw ELxExprError(QStringLiteral("金额不是有效的数值"));
    const QString s = QString::number(amount, 'f', 4);
    // Eighteen characters are 13 integer digits, the point and 4 decimals; a minus sign uses up
    // one of the digits.
    if (s.size() > 18)
        throw ELxExprError(QStringLiteral("金额%1超出大写金额的范围").arg(s));
    QString out;
    bool nonZeroRight = false;
    for (int k = 1; k <= s.size(); ++k) {
        const QChar c = s[s.size() - k];
        const int pos = 19 - k;
        const QString unit = QString::fromUtf8(kUnits[pos]);
        QString piece;
        if (c == '0') {
            // Only the first zero left of a nonzero digit writes 零. For 1005.0000 the decimals add
            // nothing, 5 gives 伍元, the next zero 零, the second nothing, and 1 gives 壹仟.
            if (nonZeroRight) {
                piece = QStringLiteral("零");
                nonZeroRight = false;
            }
            // These units are written even for a zero digit: 100000 reads 壹拾万元整.
            if (unit == QStringLiteral("元") || unit == QStringLiteral("万") || unit == QStringLiteral("亿"))
                piece = unit + piece;
        } else if (c == '.') {
        } else if (c == '-') {
            piece = QStringLiteral("负");
        } else {
            piece = QString::fromUtf8(kDigits[c.digitValue()]) + unit;
            nonZeroRight = true;
        }
        out = piece + out;
    }
    if (s.endsWith(QStringLiteral("000")))
        out += QStringLiteral("整");
    // An amount below one yuan has no yuan digit: "元零伍角整" reads as "伍角整", and zero as "零元整".
    if (std::fabs(amount) < 1) {
        const QString sign = out.startsWith(QStringLiteral("负")) ? QStringLiteral("负") : QString();
        QString rest = out.mid(sign.size());
        if (rest.startsWith(QStringLiteral("元")))
            rest.remove(0, 1);
        if (rest.startsWith(QStringLiteral("零")))
            rest.remove(0, 1);
        // An amount that rounds to zero loses its sign too: -0.00001 gives 零元整.
        out = rest == QStringLiteral("整") ? QStringLiteral("零元整") : sign + rest;
    }
    return out;
}

QString CapitalMoneyDigits(double amount, const QString& separator)
{
    // Written as a negated test so that NaN also returns an empty text.
    if (!(amount > 0))
        return QString();
    if (amount >= 1e13)
        throw ELxExprError(QStringLiteral("金额超出大写金额的范围"));
    // Adding 0.5 rounds to the nearest fen: 12.34 becomes 1234, spelled 壹贰叁肆 with the separator
    // after each digit.
    const qint64 fen = qint64(amount * 100 + 0.5);
    QString out;
    for (QChar c : QString::number(fen))
        out += QString::fromUtf8(kDigits[c.digitValue()]) + separator;
    return out;
}
