// The price generator's formulas without a display: evaluation of each base and operator with its
// errors, the stored setting's text both ways, a row stopping at an error with nothing changed, the
// bases an operator without the cost right may not use, and the storing call's places.
#include "args/MethodArgs.h"
#include "uMathPublic.h"
#include "uPriceFormulaRules.h"
#include <gtest/gtest.h>

using namespace prices;

namespace {

// Puts one formula at a position counted from 1 and leaves the other positions at their defaults.
// The arrays count from 0, so position must be 1 to 12; position 3 fills index 2.
TExpParms one(int position, int base, int op, const QString& value)
{
    TExpParms p;
    p.Base[position - 1] = base;
    p.Operator[position - 1] = op;
    p.Value[position - 1] = value;
    return p;
}

} // namespace

TEST(PriceFormulas, EvaluatesEachBaseAndOperator)
{
    // With the three prices 10, 8 and 20, base 1 reads 10, base 2 reads 8 and base 3 reads 20. So
    // {3, 2, "1.5"} is 20 * 1.5 = 30 and {2, 1, "1"} is 8 - 1 = 7.
    struct Case
    {
        int base, op;
        const char* value;
        double expect;
    } cases[] = {
        {1, 0, "2", 12},   {2, 1, "1", 7},      {3, 2, "1.5", 30}, {3, 3, "4", 5},  {1, 3, "0", -2}, {1, 1, "11", -2},
        {3, 2, "1e13", -2}, {0, 0, "5", -1},     {4, 0, "5", -1},   {1, 7, "5", 0},  {2, 2, "abc", 0},
    };
    // A result of -1 means there is no formula to evaluate, as for base 0 or 4. A result of -2
    // means the formula fails: a division by 0, 10 - 11 below 0, or 20 * 1e13 too large. The
    // unknown operator 7 and the text "abc" both end in 0.
    for (const Case& k : cases)
        EXPECT_DOUBLE_EQ(EvalPriceFormula(3, one(3, k.base, k.op, QString::fromLatin1(k.value)), 10, 8, 20, true), k.expect)
            << k.base << " " << k.op << " " << k.value;
    // Positions run from 1 to 12, so 0 and 13 on either side of the range give -1 even though
    // position 1 has a formula.
    EXPECT_EQ(EvalPriceFormula(0, one(1, 1, 0, QStringLiteral("1")), 10, 8, 20, true), -1);
    EXPECT_EQ(EvalPriceFormula(13, one(1, 1, 0, QStringLiteral("1")), 10, 8, 20, true), -1);
    // Without the cost right only the retail price is a base.
    EXPECT_EQ(EvalPriceFormula(1, one(1, 1, 0, QStringLiteral("1")), 0, 0, 20, false), -2);
    EXPECT_EQ(EvalPriceFormula(1, one(1, 2, 0, QStringLiteral("1")), 0, 0, 20, false), -2);
    EXPECT_EQ(EvalPriceFormula(1, one(1, 3, 0, QStringLiteral("1")), 0, 0, 20, false), 21);
}

TEST(PriceFormulas, SettingTextBothWays)
{
    TExpParms p = one(1, 1, 2, QStringLiteral("1.2"));
    p.Base[4] = 3;
    p.Operator[4] = 1;
    p.Value[4] = QStringLiteral("0.5");
    p.Base[7] = 2; // no value: stored without a formula
    // Starts at a value the call must overwrite, so the 0 checked below can only come from the
    // call itself.
    int bad = -1;
    const QString text = FormatPriceCreatorConfig(p, &bad);
    EXPECT_EQ(bad, 0);
    const QStringList items = text.split(QLatin1Char(','));
    // Twelve positions with three items each, in the order base, operator, value. Position n
    // starts at item (n - 1) * 3, so item 21 is the base of position 8.
    ASSERT_EQ(items.size(), 36);
    EXPECT_EQ(items[0], QStringLiteral("1"));
    EXPECT_EQ(items[2], RoundToKindStr(2, 1.2));
    EXPECT_EQ(items[21], QStringLiteral("0"));
    const TExpParms back = ParsePriceCreatorConfig(text);
    EXPECT_EQ(back.Base[0], 1);
    EXPECT_EQ(back.Operator[0], 2);
    EXPECT_EQ(back.Base[4], 3);
    EXPECT_EQ(back.Base[7], 0);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(back.Value[4]), 0.5);

    // A short or odd text still loads: the base "x" reads as 0, its neighbours keep their places,
    // and positions past the end of the text stay empty.
    const TExpParms odd = ParsePriceCreatorConfig(QStringLiteral("x,1,5,3"));
    EXPECT_EQ(odd.Base[0], 0);
    EXPECT_EQ(odd.Operator[0], 1);
    EXPECT_EQ(odd.Base[1], 3);
    EXPECT_TRUE(odd.Value[11].isEmpty());

    // Positions 6 and 9 both divide by zero, the second written as "0.00". The first one is
    // reported, counted from 1, and no text comes back.
    TExpParms div = one(6, 1, 3, QStringLiteral("0"));
    div.Base[8] = 1;
    div.Operator[8] = 3;
    div.Value[8] = QStringLiteral("0.00");
    EXPECT_TRUE(FormatPriceCreatorConfig(div, &bad).isEmpty());
    EXPECT_EQ(bad, 6);
    EXPECT_EQ(FormulaName(bad), QStringLiteral("自营配送价"));
}

TEST(PriceFormulas, ARowStopsAtAnErrorWithNothingChanged)
{
    TExpParms p = one(1, 1, 2, QStringLiteral("1.25"));
    p.Base[3] = 3;
    p.Operator[3] = 0;
    p.Value[3] = QStringLiteral("1");
    FormulaPrices prices;
    prices.fill(7);
    // Position 1 gives 8 * 1.25 = 10 and position 4 gives 12 + 1 = 13.
    ASSERT_TRUE(ApplyPriceFormulas(p, 8, 6, 12, true, prices));
    EXPECT_DOUBLE_EQ(prices[0], 10);
    EXPECT_DOUBLE_EQ(prices[1], 7) << "no formula keeps the price";
    EXPECT_DOUBLE_EQ(prices[3], 13);

    p.Base[11] = 2;
    p.Operator[11] = 3;
    p.Value[11] = QStringLiteral("0");
    FormulaPrices before = prices;
    EXPECT_FALSE(ApplyPriceFormulas(p, 8, 6, 12, true, prices));
    EXPECT_EQ(prices, before);
}

TEST(PriceFormulas, StoringCallPlacesEveryPrice)
{
    FormulaPrices prices;
    // Each price equals its position, so a value found in the argument list tells which formula it
    // came from.
    for (int i = 0; i < kFormulaCount; ++i)
        prices[i] = i + 1;
    namespace P = args::QueryWarePrices;
    const QVariantList a = GeneratedPriceArgs(QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("W1"), 50, prices);
    ASSERT_EQ(a.size(), int(P::Count));
    EXPECT_EQ(a[P::Mode].toString(), QStringLiteral("B"));
    EXPECT_EQ(a[P::NodePattern].toString(), QStringLiteral("W1"));
    EXPECT_EQ(a[P::PriceRetail].toDouble(), 50);
    EXPECT_EQ(a[P::PrepPrice4].toDouble(), 4) << "position 4 goes to the server, not only the grid";
    EXPECT_EQ(a[P::MinPrice].toDouble(), 5);
    EXPECT_EQ(a[P::MemberPrice5].toDouble(), 12);
    EXPECT_EQ(a[P::IntoPrice].toDouble(), 0);
}
