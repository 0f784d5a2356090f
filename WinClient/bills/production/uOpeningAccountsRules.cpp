/*
 * Holds the rules for opening accounts and consignment figures, free of any user interface: which
 * subjects may be typed, how one changed figure moves the others, what a box must satisfy, and the
 * texts for result codes. The functions ending in Changed alter a TEntrustBox in place, and each
 * trusts the figure just edited and derives its partner. At quantity zero they clear the figures
 * concerned instead of dividing.
 */
#include "uOpeningAccountsRules.h"
#include "uMathPublic.h"
#include <QSet>
#include <cmath>

namespace openingaccounts {

namespace {

// Amounts smaller than this count as zero, so 0.000004 left over from floating-point arithmetic
// does not pass as a figure.
constexpr double kZero = 0.00001;

} // namespace

// The set matches whole ids, the two prefixes whole branches: "0000300002" is refused by its first
// five characters.
bool SubjectTypedDirectly(const QString& SelfID)
{
    static const QSet<QString> locked{
        QStringLiteral("0000100001"), // stock goods
        QStringLiteral("0000100005"), // receivable
        QStringLiteral("0000200001"), // payable
        QStringLiteral("0000500002"), // gain margin
        QStringLiteral("0000100008"), // consigned out
        QStringLiteral("0000100009"), // sent out
        QStringLiteral("0000200003"), // consigned in
        QStringLiteral("0000200002"), // borrowed
        QStringLiteral("0000100006"), // lent
        QStringLiteral("0000200007"), // advance received
        QStringLiteral("0000100011"), // advance paid
    };
    const QString id = SelfID.trimmed();
    return !locked.contains(id) && !id.startsWith(QLatin1String("00003")) && !id.startsWith(QLatin1String("00004"));
}

// Call it only for a failed save: 0 and positive results also fall to the default and read as a
// database error.
QString AccountSaveMessage(int Result)
{
    switch (Result) {
    case -100: return QString::fromUtf8(kOpeningDone);
    case -4: return QString::fromUtf8(kNotTyped);
    case -3: return QStringLiteral("金额为零！");
    case -2: return QStringLiteral("读数据失败！");
    case -1: return QStringLiteral("金额不够！");
    default: return QStringLiteral("系统操作数据库失败，错误代码") + QString::number(Result);
    }
}

// Two spaces for each level below the first: level 3 gets four, level 1 or less gets none.
QString IndentedName(const QString& Name, int Level)
{
    return QString(2 * (Level > 1 ? Level - 1 : 0), QLatin1Char(' ')) + Name;
}

// The prices stay and both amounts follow: quantity 4 at price 2.5 gives 10.
void QuantityChanged(TEntrustBox& b)
{
    if (b.Quantity != 0) {
        b.TaxSumTo = RoundToKind(vkSum, b.Quantity * b.TaxPrice);
        b.CostSumTo = RoundToKind(vkSum, b.Quantity * b.CostPrice);
    } else {
        b.TaxPrice = b.TaxSumTo = b.CostPrice = b.CostSumTo = 0;
    }
}

void TaxPriceChanged(TEntrustBox& b)
{
    if (b.Quantity != 0)
        b.TaxSumTo = RoundToKind(vkSum, b.Quantity * b.TaxPrice);
    else
        b.TaxPrice = b.TaxSumTo = 0;
}

// The typed amount is kept and only the price is rounded, so quantity times price may miss the
// amount slightly.
void TaxSumChanged(TEntrustBox& b)
{
    if (b.Quantity != 0)
        b.TaxPrice = RoundToKind(vkPrice, b.TaxSumTo / b.Quantity);
    else
        b.TaxPrice = b.TaxSumTo = 0;
}

void CostPriceChanged(TEntrustBox& b)
{
    if (b.Quantity != 0)
        b.CostSumTo = RoundToKind(vkSum, b.Quantity * b.CostPrice);
    else
        b.CostPrice = b.CostSumTo = 0;
}

void CostSumChanged(TEntrustBox& b)
{
    if (b.Quantity != 0)
        b.CostPrice = RoundToKind(vkPrice, b.CostSumTo / b.Quantity);
    else
        b.CostPrice = b.CostSumTo = 0;
}

// Quantity and amount must be both zero or both positive: 0 and 0 pass, 5 and 0 are refused, and
// so are -1 and -10.
QString CheckEntrustBox(double Quantity, double TaxSumTo, double CostSumTo, bool CostShown)
{
    const bool bothZero = std::fabs(Quantity) < kZero && std::fabs(TaxSumTo) < kZero;
    const bool bothPositive = Quantity > kZero && TaxSumTo > kZero;
    if (!bothZero && !bothPositive)
        return QString::fromUtf8(kBothZeroOrPositive);
    if (CostShown && std::fabs(TaxSumTo) >= kZero && std::fabs(CostSumTo) < kZero)
        return QString::fromUtf8(kCostRequired);
    return QString();
}

// The rate is a percentage and must not be -100, which would make the divisor zero.
double NetOfTax(double TaxSumTo, double TaxRate)
{
    return RoundToKind(vkSum, TaxSumTo / (TaxRate / 100.0 + 1.0));
}

double HandedBackCost(int Kind, double CostTyped, double TaxSumTo, double TaxRate)
{
    return Kind == 1 ? CostTyped : NetOfTax(TaxSumTo, TaxRate);
}

// Unlike AccountSaveMessage, this returns an empty text for results of zero or more, so it can be
// called after a successful save too.
QString EntrustSaveMessage(int Result, const QString& SerialWord)
{
    if (Result >= 0)
        return QString();
    switch (Result) {
    case -130: return QStringLiteral("此种商品不可以使用参考数量功能！");
    case -3: return QStringLiteral("库存数量不能小于零！");
    case -100: return QStringLiteral("系统期初建账已经完成，不能再修改期初了！");
    case -52: return QStringLiteral("已存在相同") + SerialWord + QStringLiteral("！");
    default: return QStringLiteral("系统操作数据库失败，错误代码") + QString::number(Result);
    }
}

} // namespace openingaccounts
