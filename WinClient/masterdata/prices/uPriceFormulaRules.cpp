/*
 * Turns the price generator's settings text into formulas and back, and prices a ware with them.
 * EvalPriceFormula works out one position, ApplyPriceFormulas runs the positions in turn for a
 * ware and hands back a full set or none, and GeneratedPriceArgs lays such a set out for the
 * storing call. The order of the positions ties the names, the formula arrays and the argument
 * places together, so a change of order has to be made in all of them.
 */
#include "uPriceFormulaRules.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uMathPublic.h"
#include <cmath>

namespace prices {

QString FormulaName(int position)
{
    static const char* const names[kFormulaCount] = {"预设售价1", "预设售价2", "预设售价3", "预设售价4", "最低售价", "自营配送价",
                                                     "加盟配送价", "会员价1",   "会员价2",   "会员价3",   "会员价4", "会员价5"};
    return position >= 1 && position <= kFormulaCount ? QString::fromUtf8(names[position - 1]) : QString();
}

TExpParms ParsePriceCreatorConfig(const QString& text)
{
    TExpParms p;
    QString rest = text;
    // Takes the next item off the front of rest. Once the text runs out it gives empty strings, so
    // a short text leaves the remaining positions with base 0. The last call takes whatever is
    // left, commas included.
    auto next = [&](bool last) {
        if (last)
            return rest;
        const int at = rest.indexOf(QLatin1Char(','));
        const QString item = at < 0 ? rest : rest.left(at);
        rest = at < 0 ? QString() : rest.mid(at + 1);
        return item;
    };
    for (int i = 0; i < kFormulaCount; ++i) {
        bool ok = false;
        const int base = next(false).trimmed().toInt(&ok);
        p.Base[i] = ok ? base : 0;
        const int op = next(false).trimmed().toInt(&ok);
        p.Operator[i] = ok ? op : 0;
        p.Value[i] = next(i == kFormulaCount - 1);
    }
    return p;
}

QString FormatPriceCreatorConfig(const TExpParms& p, int* badPosition)
{
    QStringList items;
    *badPosition = 0;
    for (int i = 0; i < kFormulaCount; ++i) {
        const bool hasValue = !p.Value[i].trimmed().isEmpty();
        // Without a value the base becomes 0, so an empty divisor is not reported as a division by
        // zero.
        const int base = hasValue ? p.Base[i] : 0;
        if (base != 0 && p.Operator[i] == 3 && StrToFloatDef0(p.Value[i]) == 0 && *badPosition == 0)
            *badPosition = i + 1;
        items << QString::number(base) << QString::number(p.Operator[i])
              << (hasValue ? RoundToKindStr(2, StrToFloatDef0(p.Value[i])) : QString());
    }
    return *badPosition ? QString() : items.join(QLatin1Char(','));
}

double EvalPriceFormula(int position, const TExpParms& p, double recent, double cost, double retail, bool seesCost)
{
    if (position < 1 || position > kFormulaCount)
        return -1;
    const int base = p.Base[position - 1];
    if (base <= 0 || base > 3)
        return -1;
    if (base != 3 && !seesCost)
        return -2; // a hidden purchase price or cost is no base for a price
    const double b = base == 1 ? recent : base == 2 ? cost : retail;
    const double v = StrToFloatDef0(p.Value[position - 1]);
    double r = 0;
    switch (p.Operator[position - 1]) {
    case 0: r = b + v; break;
    case 1: r = b - v; break;
    case 2: r = b * v; break;
    case 3:
        if (v == 0)
            return -2;
        r = b / v;
        break;
    default: r = 0;
    }
    // An accepted result is at least 0, so the codes -1 and -2 can't be mistaken for prices.
    if (!std::isfinite(r) || r < 0 || r > 99999999999999.9999)
        return -2;
    return r;
}

bool ApplyPriceFormulas(const TExpParms& p, double recent, double cost, double retail, bool seesCost, FormulaPrices& prices)
{
    // Works on a copy: an error at position 5 leaves prices as it was, although positions 1 to 4
    // were already computed. A position without a formula keeps its current price.
    FormulaPrices out = prices;
    for (int i = 1; i <= kFormulaCount; ++i) {
        const double r = EvalPriceFormula(i, p, recent, cost, retail, seesCost);
        if (r == -2)
            return false;
        if (r != -1)
            out[i - 1] = RoundToKind(2, r);
    }
    prices = out;
    return true;
}

QVariantList GeneratedPriceArgs(const QString& operatorId, const QString& company, const QString& ware, double retail,
                                const FormulaPrices& prices)
{
    namespace P = args::QueryWarePrices;
    QVariantList a(P::Count, 0);
    a[P::OperatorID] = operatorId;
    a[P::CompanyID] = company;
    a[P::Mode] = QStringLiteral("B");
    a[P::NodePattern] = ware;
    // The list starts as integer zeros, so the text places need empty strings put in.
    for (int i = P::Code; i <= P::Unit; ++i)
        a[i] = QString();
    a[P::From] = QString();
    a[P::To] = QString();
    a[P::PriceRetail] = retail;
    // Same order as FormulaPrices: prices[4] goes to MinPrice, prices[5] to ShopPrice.
    const int places[kFormulaCount] = {P::PrepPrice1, P::PrepPrice2, P::PrepPrice3, P::PrepPrice4, P::MinPrice, P::ShopPrice,
                                       P::AllotPrice, P::MemberPrice1, P::MemberPrice2, P::MemberPrice3, P::MemberPrice4,
                                       P::MemberPrice5};
    for (int i = 0; i < kFormulaCount; ++i)
        a[places[i]] = prices[i];
    a[P::Result] = -9;
    return a;
}

} // namespace prices
