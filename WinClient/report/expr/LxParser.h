#pragma once
// The report expression language: an expression text is turned into postfix form and evaluated
// to one value. The parser knows no data: names go to OnGetValue, calls it does not handle itself
// to OnFunction (with the raw source texts of up to three arguments).
#include <QString>
#include <QDateTime>
#include <QVariant>
#include <functional>
#include <stdexcept>
#include <vector>

struct ELxExprError : std::runtime_error
{
    explicit ELxExprError(const QString& text) : std::runtime_error(text.toStdString()), Text(text) {}
    QString Text;
};

// Variant helpers shared by the evaluator, the functions and the cells.
namespace lxvar {
bool IsText(const QVariant& v);
bool IsNumber(const QVariant& v);          // integers, doubles, Booleans, dates
bool IsNull(const QVariant& v);
// The value as a number; a text that is not a number raises ELxExprError. Dates give their
// day numbers (days since 1899-12-30), Booleans -1 and 0.
double ToFloat(const QVariant& v);
// The value as text: numbers in the general form with up to 15 significant digits, dates in the
// program's formats, Null empty.
QString ToText(const QVariant& v);
QString FloatToStr(double v);
// Reads a whole text as a number (blanks around allowed); false when it is not one.
bool TryStrToFloat(const QString& s, double& out);
double DateTimeToFloat(const QDateTime& dt);
QDateTime FloatToDateTime(double d);
}

class TLxParser
{
public:
    using GetValueFn = std::function<void(const QString& name, QVariant& value)>;
    using FunctionFn = std::function<void(const QString& name, const QString& arg1, const QString& arg2,
                                          const QString& arg3, QVariant& value)>;
    GetValueFn OnGetValue;
    FunctionFn OnFunction;

    // Evaluates an expression; errors raise ELxExprError.
    QVariant Calc(const QString& expression);
    // The postfix form as text (operands followed by a blank, operators as one character or code).
    QString ToPostfix(const QString& expression);

    static constexpr int StackSize = 8;

    struct Token
    {
        enum Kind { Number, Literal, Boolean, Name, Bracketed, Element, Call, Op } kind = Op;
        QString text;        // the name, literal text, call name or element name
        QStringList args;    // raw argument texts of a call; the index of an element access
        double number = 0;
        bool flag = false;
        char op = 0;         // '+', '-', '*', '/', '<', '=', '>' or one of the codes below
    };
    enum OpCode : char { GE = 1, LE = 2, NE = 3, OR = 4, AND = 5, INT = 6, FRAC = 7, NEG = 9, POS = 10,
                         STR = 11, NOT = 12, MOD = 13, ROUND = 14 };
    std::vector<Token> Convert(const QString& expression) const;
    QVariant Evaluate(const std::vector<Token>& postfix);

    // Scanner helpers (1-based positions as the language counts them; here 0-based indexes).
    static QString ReadBracketed(const QString& s, int& i);          // s[i] == '['
    static QStringList SplitArguments(const QString& s, int& i);     // s[i] == '('
};
