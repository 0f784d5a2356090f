/*
 * Keeps quantity, price and amount consistent while the user types, checks the figures on
 * confirmation and words the refusals. The Leave functions rewrite the box's texts in place, where
 * blank means not given and differs from a typed 0; the Check functions take numbers and return an
 * empty text for acceptance. No state is kept between calls.
 */
#include "uOpeningStockRules.h"
#include "uMathPublic.h"
#include <cmath>

namespace openingstock {

namespace {

constexpr double kTolerance = 0.00001;

bool blank(const QString& s)
{
    return s.trimmed().isEmpty();
}

// A blank text stays blank; rounding it would turn it into a figure, and the Leave functions would
// then treat it as given.
QString rounded(int Kind, const QString& s)
{
    return blank(s) ? s : RoundToKindStr(Kind, StrToFloatDef0(s));
}

QString priceOf(const TStockBoxTexts& t)
{
    const double q = StrToFloatDef0(t.Quantity), a = StrToFloatDef0(t.Amount);
    return RoundToKindStr(2, q != 0 ? a / q : a);
}

} // namespace

// A price wins over an amount: quantity 4, price 3 and amount 20 give the amount 12. With the
// price blank, amount 20 gives the price 5.
void LeaveQuantityOrPrice(TStockBoxTexts& t)
{
    t.Quantity = rounded(1, t.Quantity);
    t.Price = rounded(2, t.Price);
    if (!blank(t.Price))
        t.Amount = RoundToKindStr(3, StrToFloatDef0(t.Price) * StrToFloatDef0(t.Quantity));
    else if (!blank(t.Amount))
        t.Price = priceOf(t);
}

// Here the amount wins: quantity 4, price 3 and amount 20 give the price 5 and keep the 20.
void LeaveAmount(TStockBoxTexts& t)
{
    t.Amount = rounded(3, t.Amount);
    if (!blank(t.Amount))
        t.Price = priceOf(t);
    else if (!blank(t.Price))
        t.Amount = RoundToKindStr(3, StrToFloatDef0(t.Price) * StrToFloatDef0(t.Quantity));
}

double BoxAmount(const TStockBoxTexts& t)
{
    if (blank(t.Amount))
        return RoundToKind(3, StrToFloatDef0(t.Price) * StrToFloatDef0(t.Quantity));
    return RoundToKind(3, StrToFloatDef0(t.Amount));
}

QString CheckStockBox(double Quantity, double Amount, bool ZeroCostAllowed)
{
    if (Quantity < 0)
        return QStringLiteral("[期初数量]必须大于或等于零!");
    if (Quantity > 0) {
        // A zero amount passes only where ZeroCostAllowed is set; a negative one fails even then.
        if ((ZeroCostAllowed || Amount != 0) && Amount >= 0)
            return {};
        return QStringLiteral("[成本单价][库存金额]必须大于或等于零!");
    }
    if (std::fabs(Amount) >= kTolerance)
        return QString::fromUtf8(kRowInvalid);
    return {};
}

QString CheckReceivableBox(double Receivable, double Payable, double AdvanceIn, double AdvanceOut, bool BothSidesNetted)
{
    if (Receivable < 0 || Payable < 0)
        return QStringLiteral("[应收款]和[应付款]不能为负数!");
    if (!BothSidesNetted && Receivable > kTolerance && Payable > kTolerance)
        return QStringLiteral("[应收款]和[应付款]不能同时为非零值!");
    if (AdvanceIn < 0 || AdvanceOut < 0)
        return QStringLiteral("[预收款]和[预付款]不能为负数!");
    if (!BothSidesNetted && AdvanceIn > kTolerance && AdvanceOut > kTolerance)
        return QStringLiteral("[预收款]和[预付款]不能同时为非零值!");
    return {};
}

QString CheckPriceTracking(double BuyPrice, double SalePrice, double BuyDiscount, double SaleDiscount)
{
    // Written as a negated range test, so a value that is not a number is refused too.
    for (double d : {BuyDiscount, SaleDiscount})
        if (!(d > 0 && d < 10))
            return QString::fromUtf8(kDiscountOutOfRange);
    if (BuyPrice < 0 || SalePrice < 0)
        return QStringLiteral("[期初数量]和[成本单价]不能为负数!");
    return {};
}

bool CellReadOnly(int Col)
{
    return Col == cArea || Col == cCosting || Col == cQuantity || Col == cAmount;
}

QChar PickMode(int Col, const QString& Text)
{
    if (Text.trimmed().isEmpty())
        return QLatin1Char('0');
    return Col == cCode ? QLatin1Char('1') : QLatin1Char('2');
}

// 5 with 20 and 0 with 0 pass; 5 with 0 fails, and so does a figure below zero by more than the
// tolerance, as it fits neither case.
bool RowFiguresValid(double Quantity, double Amount)
{
    return (Quantity > kTolerance && Amount > kTolerance) || (std::fabs(Quantity) < kTolerance && std::fabs(Amount) < kTolerance);
}

TNextCell NextCell(int Col, int Row, int LastCol, int RowCount)
{
    if (Col < LastCol)
        return {Col + 1, Row, false};
    // With LastCol 7 and RowCount 4, Enter in column 7 of row 3 leads to column 1 of row 4; the
    // rows run from 0 to 3, so Grow is true.
    return {cCode, Row + 1, Row + 1 >= RowCount};
}

TRowMessage RowSaveMessage(int Code, const QString& SerialWord)
{
    const QString info = QStringLiteral("提示信息"), error = QStringLiteral("错误"), stop = QStringLiteral("stop");
    switch (Code) {
    case -1: return {info, QStringLiteral("库存数量不够！"), QString()};
    case -2: return {info, QStringLiteral("failure！"), QString()};
    case -3: return {info, QStringLiteral("数量为零！"), QString()};
    case -10: return {error, QStringLiteral("没有录入期初库存的权限！"), stop};
    case -130: return {error, QStringLiteral("此种商品不可以使用参考数量功能！"), stop};
    case -100: return {error, QStringLiteral("期初建账已经完成，不能修改期初！"), stop};
    case -52: return {error, QStringLiteral("库存中已存在相同") + SerialWord + QStringLiteral("！"), stop};
    default: return {error, QStringLiteral("系统操作数据库失败，错误代码") + QString::number(Code), stop};
    }
}

} // namespace openingstock
