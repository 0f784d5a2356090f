#pragma once
// The price generator's formulas: twelve one-step formulas on a ware's recent purchase price, cost
// or retail price, kept as the server setting "PriceCreatorConfig"; evaluating them for one row of
// the price list, and the arguments of the storing call (QueryWarePrices, mode 'B').
#include <QString>
#include <QVariantList>
#include <array>

namespace prices {

inline constexpr int kFormulaCount = 12;

// Base 0 no formula, 1 recent purchase price, 2 cost, 3 retail price; operator 0 +, 1 -, 2 x, 3 /.
struct TExpParms
{
    std::array<int, kFormulaCount> Base{};
    std::array<int, kFormulaCount> Operator{};
    std::array<QString, kFormulaCount> Value;
};

// The names of the positions in messages.
QString FormulaName(int position);

// Reads the 36 comma-separated items (missing ones empty, a non-integer base or operator 0).
TExpParms ParsePriceCreatorConfig(const QString& text);
// The text to store: values rounded to price decimals, a position without a value stored with base
// 0. Returns the lowest position (1-based) dividing by 0 in *badPosition and an empty text then.
QString FormatPriceCreatorConfig(const TExpParms& p, int* badPosition);

// The price position `position` (1-12) sets: -1 no formula, -2 an error (division by zero, a
// result below 0 or above 99999999999999.9999, or a purchase-price or cost base for an operator
// who may not see those), else the price.
double EvalPriceFormula(int position, const TExpParms& p, double recent, double cost, double retail, bool seesCost);

// One row's prices in formula order: PrepPrice1-4, MinPrice, ShopPrice, AllotPrice, MemberPrice1-5.
using FormulaPrices = std::array<double, kFormulaCount>;
// Applies the formulas to the row's current prices; false at the first error (nothing changed).
bool ApplyPriceFormulas(const TExpParms& p, double recent, double cost, double retail, bool seesCost, FormulaPrices& prices);

// The storing call's arguments for one ware: the retail price unchanged, the twelve prices in their
// places (PrepPrice4 in its own place), zeros for the places the server ignores.
QVariantList GeneratedPriceArgs(const QString& operatorId, const QString& company, const QString& ware, double retail,
                                const FormulaPrices& prices);

} // namespace prices
