#pragma once
// The salary formula language: a formula written by the payroll clerk over item names in square
// brackets, read, checked and turned into one SQL scalar expression over the salary row's fields.
//
//   formula := [expr]        expr := and {或者 and}      and := cmp {并且 cmp}
//   cmp  := sum [("="|"<>"|"<"|">"|"<="|">=") sum]      sum := term {("+"|"-") term}
//   term := unary {("*"|"/") unary}                     unary := ["-"|"+"] prim
//   prim := number | "[" item "]" | "(" expr ")" | 开始 branch {branch} [否则 expr] 结束
//   branch := 如果 expr 则 expr
//
// Comparisons and the connectives are conditions, everything else an amount; 如果 takes a
// condition and the formula as a whole is an amount. A block without 否则 gives 0; x/0 gives 0.
// No database here: the caller says what a name means and where formulas lead (SalaryItems).
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace tarvo::engine::salary {

// The check's answers, as CheckSalaryFormula returns them.
enum FormulaCode {
    FormulaOk = 0,
    FormulaCircular = -1,   // a path leads from the formula back to its own item
    FormulaUnknownItem = -2,
    FormulaSyntax = -3,
    FormulaTypes = -4,      // a condition where an amount belongs, or the other way round
    FormulaNotAnItem = -5,  // the item is not on the list of formula items
};

// What a bracketed name stands for: the data field holding its value.
struct FormulaItem
{
    QString name;
    QString field;
};

struct FormulaResult
{
    int code = FormulaOk;
    QString message;     // for a failure: what is wrong and where
    QString sql;         // for success: the scalar expression (empty text gives "0.0")
    QStringList names;   // the item names the formula refers to, each once, in order of appearance
};

// A name (trimmed) to its item, or null for a name that is no item a formula may name.
using ItemLookup = std::function<const FormulaItem*(const QString& name)>;

// Reads the text; only syntax is judged (code 0 or FormulaSyntax) and `names` filled.
FormulaResult parseFormula(const QString& text);
// Reads, resolves, type-checks and compiles. decimals >= 0 wraps the whole in ROUND(…, decimals).
FormulaResult compileFormula(const QString& text, const ItemLookup& lookup, int decimals = -1);

// Whether, starting from `refs`, following `dependsOn` (an item name to the names its value is
// made from) reaches `item`. Names compare trimmed.
bool leadsBackTo(const QString& item, const QStringList& refs, const std::function<QStringList(const QString&)>& dependsOn);

} // namespace tarvo::engine::salary
