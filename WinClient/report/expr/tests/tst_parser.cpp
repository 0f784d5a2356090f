// The expression language: precedence, literals, the operators' results, the functions the
// parser handles itself, and bad expressions ending in an expression error.
#include "LxParser.h"
#include <gtest/gtest.h>

namespace {
// Runs one expression through a fresh parser and gives the result as text. Only X has a value, 5,
// and the match is case-sensitive, so the "x*2" row also needs the parser to hand names over in
// upper case.
QString calc(const QString& e)
{
    TLxParser p;
    p.OnGetValue = [](const QString& name, QVariant& v) {
        if (name == QLatin1String("X"))
            v = 5.0;
    };
    return lxvar::ToText(p.Calc(e));
}
} // namespace

TEST(Parser, TableOfResults)
{
    // Parentheses matter around comparisons: "(3>2) OR (2>1)" adds up to 2, while "3>2 OR 2>1"
    // gives 0. IF takes its second argument for 2>1, which yields 1, but its third for 0.5 and for
    // TRUE. ROUND sends ties to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
    const std::pair<const char*, const char*> cases[] = {
        {"1+2*3", "7"}, {"(1+2)*3", "9"}, {"10-4-3", "3"}, {"-3*2", "-6"}, {"2*(-3)", "-6"}, {"2=-3", "0"},
        {"3>2", "1"}, {"NOT 0", "1"}, {"(3>2) AND (1>2)", "0"}, {"(3>2) OR (2>1)", "2"}, {"3>2 AND 1>2", "0"},
        {"3>2 OR 2>1", "0"}, {"5/0", "0"}, {"7 MOD 3", "1"}, {"INT 2.9999999999999", "3"}, {"INT(2.7)", "2"},
        {"INT(-2.7)", "-2"}, {"INT 3.7 + 1", "4"}, {"FRAC(3.25)", "0.25"}, {"ROUND(2.5)", "2"}, {"ROUND(3.5)", "4"},
        {"'it''s'", "it's"}, {"''''''", "''"}, {"1,5", "1.5"}, {"COPY('abcdef', 2, 3)", "bcd"},
        {"IF(2>1, 'a', 'b')", "a"}, {"IF(0.5, 'a', 'b')", "b"}, {"IF(TRUE, 'a', 'b')", "b"}, {"", "0"},
        {"x*2", "10"}, {"1+\r\n2", "3"}, {"'a'+'b'", "ab"}, {"1+2;garbage", "3"}, {"STR 12 + 'x'", "12x"},
    };
    for (const auto& [e, r] : cases)
        EXPECT_EQ(calc(QString::fromUtf8(e)), QString::fromUtf8(r)) << e;
}

TEST(Parser, NamesAndCallsReachTheCallbacks)
{
    TLxParser p;
    QStringList names;
    QStringList calls;
    p.OnGetValue = [&](const QString& n, QVariant& v) { names << n; v = 1.0; };
    p.OnFunction = [&](const QString& n, const QString& a1, const QString& a2, const QString&, QVariant& v) {
        calls << n + '|' + a1 + '|' + a2;
        v = 2.0;
    };
    // The sum is 1 + 1 + 2. A bare name arrives in upper case, a bracketed one as written without
    // its brackets, and the second argument keeps its leading blank.
    EXPECT_EQ(lxvar::ToText(p.Calc(QStringLiteral("abc.def + [data.price(unit)] + sum(明细, 明细.金额)"))), "4");
    EXPECT_EQ(names, QStringList({"ABC.DEF", "data.price(unit)"}));
    EXPECT_EQ(calls, QStringList({"SUM|明细| 明细.金额"}));
    names.clear();
    p.Calc(QStringLiteral("COPY ('abc',1,1)"));   // a blank before "(": a name, then an operand
    EXPECT_EQ(names, QStringList({"COPY"}));
}

TEST(Parser, BadExpressionsAreErrors)
{
    // "2*-3" fails although "2*(-3)" is accepted above. The nested sum has ten operands waiting
    // before its first addition, more than StackSize allows.
    for (const char* e : {"2*-3", "1+-2", "2*NOT 1", "*", "1+", "f(1,2", "f(1,2,3,4)",
                          "1+(2+(3+(4+(5+(6+(7+(8+(9+1))))))))", "COPY('a', 'x', 1)", "'abc'-1"}) {
        TLxParser p;
        EXPECT_THROW(p.Calc(QString::fromUtf8(e)), ELxExprError) << e;
    }
}
