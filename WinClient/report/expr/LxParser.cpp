/*
 * Evaluates report expressions given as text. Convert scans the text once and orders its tokens in
 * postfix form with the help of an operator stack; Evaluate then runs the tokens over a fixed
 * array of value slots. Names, array elements and functions not built in are answered by the
 * OnGetValue and OnFunction callbacks. Call arguments stay unparsed text until they are needed,
 * when the built-in functions run them through a copy of the parser. The lxvar helpers define how
 * values turn into numbers and text, and errors are raised as ELxExprError.
 */
#include "LxParser.h"
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace lxvar {

bool IsText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

bool IsNull(const QVariant& v)
{
    return !v.isValid() || v.isNull();
}

// Booleans and dates count as numbers because ToFloat has a numeric form for them. Text does not,
// even when it spells a number.
bool IsNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::QDateTime:
    case QMetaType::QDate: case QMetaType::UChar: case QMetaType::Short: case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Day zero of the date numbers: the whole part of a value counts days from here and the fraction
// is the time of day.
static const QDateTime kEpoch(QDate(1899, 12, 30), QTime(0, 0));

// The value is rebuilt from its date and clock time, so that a time zone attached to it does not
// shift the result. Noon on 1 January 1900 gives 2.5.
double DateTimeToFloat(const QDateTime& dt)
{
    const qint64 ms = kEpoch.msecsTo(QDateTime(dt.date(), dt.time()));
    return double(ms) / 86400000.0;
}

QDateTime FloatToDateTime(double d)
{
    // Rounding to the nearest millisecond keeps binary fractions from falling just short: a third
    // of a day becomes 08:00:00.
    return kEpoch.addMSecs(qint64(std::llround(d * 86400000.0)));
}

// Blanks around the number are allowed; an empty text, a decimal comma, infinity and NaN are
// refused. The content of out is not meaningful after a failure, and for an empty text it is not
// written at all.
bool TryStrToFloat(const QString& s, double& out)
{
    const QString t = s.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    out = t.toDouble(&ok);
    return ok && std::isfinite(out);
}

// Null counts as 0 and True as -1, so TRUE + 1 is 0. Text must spell a number, otherwise an error
// is raised.
double ToFloat(const QVariant& v)
{
    if (IsNull(v))
        return 0;
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? -1 : 0;
    case QMetaType::QDateTime: return DateTimeToFloat(v.toDateTime());
    case QMetaType::QDate: return DateTimeToFloat(QDateTime(v.toDate(), QTime(0, 0)));
    default: break;
    }
    if (IsText(v)) {
        double d;
        if (!TryStrToFloat(v.toString(), d))
            throw ELxExprError(QStringLiteral("\"%1\" 不是有效的数值").arg(v.toString()));
        return d;
    }
    return v.toDouble();
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 prints as 0.3. The test for zero also
// keeps negative zero from printing as "-0".
QString FloatToStr(double v)
{
    if (v == 0)
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    return s;
}

QString ToText(const QVariant& v)
{
    if (IsNull(v))
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: return FloatToStr(v.toDouble());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // The midnight test comes first, so day zero at midnight is shown as a date; any other
        // time on day zero is shown as a time alone.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        if (dt.date() == QDate(1899, 12, 30))
            return dt.time().toString(QStringLiteral("HH:mm:ss"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    default: return v.toString();
    }
}

} // namespace lxvar

using namespace lxvar;

namespace {

// Comma and semicolon are absent on purpose of the number branch in Convert, which must receive
// "3,5" in one piece and cuts at a semicolon itself.
bool isDelimiter(QChar c)
{
    switch (c.unicode()) {
    case '\r': case ' ': case '(': case ')': case '*': case '+': case '-': case '/': case '<': case '=':
    case '>': case '[':
        return true;
    default:
        return false;
    }
}

// A lower number binds tighter. AND and OR share the level of multiplication and bind tighter than
// comparisons, so a=1 AND b=2 is read as (a=(1 AND b))=2; each comparison needs its own
// parentheses.
int priority(char op)
{
    switch (op) {
    case TLxParser::INT: case TLxParser::FRAC: case TLxParser::ROUND: case TLxParser::STR: return 0;
    case '*': case '/': case TLxParser::MOD: case TLxParser::AND: case TLxParser::OR: case TLxParser::NOT:
        return 1;
    case '+': case '-': case TLxParser::NEG: case TLxParser::POS: return 2;
    case '(': return 5;
    default: return 3;   // comparisons
    }
}

// These operators take one value in Evaluate; any other operator takes two. A new unary operator
// needs an entry here as well as in the switch there.
bool isUnary(char op)
{
    return op == TLxParser::NEG || op == TLxParser::POS || op == TLxParser::NOT || op == TLxParser::INT ||
           op == TLxParser::FRAC || op == TLxParser::ROUND || op == TLxParser::STR;
}

// On return i stands behind the closing apostrophe, and 'it''s' has become it's.
QString readLiteral(const QString& s, int& i)
{
    // s[i] is the opening apostrophe; returns the text with doubled apostrophes made single.
    QString out;
    ++i;
    while (i < s.size()) {
        if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
                out += '\'';
                i += 2;
                continue;
            }
            ++i;
            return out;
        }
        out += s[i++];
    }
    return out;   // an unterminated literal runs to the end
}

// A stretch in double quotes is taken whole, quotes included, so a quoted name may contain blanks
// and operators. The scan stops on the delimiter without consuming it, which lets Convert see a
// following parenthesis or bracket.
QString readIdentifier(const QString& s, int& i)
{
    QString out;
    while (i < s.size() && !isDelimiter(s[i])) {
        if (s[i] == '"') {
            const int end = s.indexOf('"', i + 1);
            const int stop = end < 0 ? int(s.size()) : end + 1;
            out += s.mid(i, stop - i);
            i = stop;
            continue;
        }
        if (s[i] == '\n' || s[i] == '\t')
            break;
        out += s[i++];
    }
    return out;
}

// Two texts are compared by character code with case counting, so '10' is less than '9'. Any other
// pair is compared as numbers: null counts as 0, and text that is not a number raises an error.
int compareValues(const QVariant& a, const QVariant& b)
{
    if (IsText(a) && IsText(b)) {
        const int c = QString::compare(a.toString(), b.toString());
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (IsNull(a) && IsNull(b))
        return 0;
    const double x = ToFloat(a), y = ToFloat(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

QVariant numberResult(double v)
{
    return QVariant(v);
}

double snapInt(double x)
{
    const double r = std::round(x);
    return std::fabs(x - r) < 1e-10 ? r : std::trunc(x);
}

} // namespace

// Expects s[i] to be the opening bracket and leaves i behind the matching one. Nested brackets
// stay in the result, so [a[1]] yields a[1], and brackets inside either kind of quote are not
// counted.
QString TLxParser::ReadBracketed(const QString& s, int& i)
{
    int depth = 0;
    const int start = i + 1;
    QChar quote;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            if (--depth == 0) {
                const QString inner = s.mid(start, i - start);
                ++i;
                return inner;
            }
        }
    }
    throw ELxExprError(QStringLiteral("方括号不匹配"));
}

// Expects s[i] to be the opening parenthesis and leaves i behind its partner. Only commas at depth
// 1 separate, so (a, f(b,c)) gives "a" and " f(b,c)", blanks kept. The pieces are returned as
// text, not evaluated.
QStringList TLxParser::SplitArguments(const QString& s, int& i)
{
    QStringList args;
    int depth = 0;
    bool inQuote = false;
    int argStart = i + 1;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (inQuote) {
            if (c == '\'')
                inQuote = false;
            continue;
        }
        if (c == '\'') {
            inQuote = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) {
                args << s.mid(argStart, i - argStart);
                ++i;
                // Empty parentheses would otherwise count as one blank argument.
                if (args.size() == 1 && args[0].trimmed().isEmpty())
                    args.clear();
                return args;
            }
        } else if (c == ',' && depth == 1) {
            args << s.mid(argStart, i - argStart);
            argStart = i + 1;
        }
    }
    throw ELxExprError(QString());   // parentheses that do not balance
}

// Operands go straight to the output while operators wait on a stack until one that binds no
// tighter arrives: 2+3*4 becomes 2 3 4 * +. The flag afterOperand tells a sign from a binary plus
// or minus.
std::vector<TLxParser::Token> TLxParser::Convert(const QString& s) const
{
    std::vector<Token> out;
    std::vector<char> ops;
    bool afterOperand = false;
    QString prefix;
    auto pushOperator = [&](char op) {
        if (ops.empty() || priority(op) < priority(ops.back())) {
            ops.push_back(op);
            return;
        }
        // Operators of equal priority leave the stack too, which makes 8-3-2 read as (8-3)-2. An
        // opening parenthesis has the highest number and therefore stops the loop.
        while (!ops.empty() && priority(op) >= priority(ops.back())) {
            Token t;
            t.op = ops.back();
            out.push_back(t);
            ops.pop_back();
        }
        ops.push_back(op);
    };
    auto operand = [&](Token t) {
        // The two characters read at a percent sign wait here for a plain or bracketed name, so
        // %a[Total] becomes the bracketed name %aTotal. Other operands leave the prefix pending.
        if (!prefix.isEmpty() && (t.kind == Token::Name || t.kind == Token::Bracketed)) {
            t.text = prefix + t.text;
            prefix.clear();
        }
        out.push_back(std::move(t));
        afterOperand = true;
    };
    int i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (c.unicode() <= 32) {
            ++i;
            continue;
        }
        // A semicolon ends the expression, and whatever follows it is ignored.
        if (c == ';')
            break;
        if (c == '(') {
            ops.push_back('(');
            afterOperand = false;
            ++i;
            continue;
        }
        if (c == ')') {
            // The partner is looked up before anything is popped, so a closing parenthesis without
            // one leaves the waiting operators alone.
            auto it = std::find(ops.rbegin(), ops.rend(), '(');
            if (it != ops.rend()) {
                while (ops.back() != '(') {
                    Token t;
                    t.op = ops.back();
                    out.push_back(t);
                    ops.pop_back();
                }
                ops.pop_back();
            }
            // A closed group counts as an operand, so the minus in (a)-b subtracts instead of
            // negating b.
            afterOperand = true;
            ++i;
            continue;
        }
        if (c == '\'') {
            Token t;
            t.kind = Token::Literal;
            t.text = readLiteral(s, i);
            operand(t);
            continue;
        }
        if (c == '[') {
            Token t;
            t.kind = Token::Bracketed;
            t.text = ReadBracketed(s, i);
            operand(t);
            continue;
        }
        if (c == '%' && i + 1 < s.size()) {
            prefix = s.mid(i, 2);
            i += 2;
            continue;
        }
        if (c == '+' || c == '-') {
            pushOperator(afterOperand ? char(c.unicode()) : (c == '-' ? NEG : POS));
            afterOperand = false;
            ++i;
            continue;
        }
        if (c == '*' || c == '/' || c == '=') {
            pushOperator(char(c.unicode()));
            afterOperand = false;
            ++i;
            continue;
        }
        if (c == '<' || c == '>') {
            char op = char(c.unicode());
            // Two-character comparisons are tried first; otherwise the second character would be
            // scanned as an operator of its own.
            if (i + 1 < s.size() && s[i + 1] == '=') {
                op = c == '<' ? LE : GE;
                ++i;
            } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '>') {
                op = NE;
                ++i;
            }
            ++i;
            pushOperator(op);
            afterOperand = false;
            continue;
        }
        if (c.isDigit() || c == '.' || c == ',') {
            const int start = i;
            QString num = readIdentifier(s, i);
            // The identifier scan does not stop at a semicolon, so the number is cut there and i
            // is set back onto it for the main loop to end on.
            if (const int semi = int(num.indexOf(';')); semi >= 0) {   // ";" ends the expression
                num.truncate(semi);
                i = start + semi;
            }
            // A comma serves as decimal sign, so 3,5 is 3.5. Text that starts like a number but
            // does not parse, such as 12abc, counts as 0.
            num.replace(',', '.');
            Token t;
            t.kind = Token::Number;
            bool ok = false;
            t.number = num.toDouble(&ok);
            if (!ok || !std::isfinite(t.number))
                t.number = 0;
            operand(t);
            continue;
        }
        const QString id = readIdentifier(s, i);
        if (id.isEmpty()) {   // a stray character the scanner cannot place
            ++i;
            continue;
        }
        const QString up = id.toUpper();
        // These words are operators in any case of letters. INT(2.7) is therefore the operator INT
        // followed by a group in parentheses, and it does not reach OnFunction.
        static const QHash<QString, char> words = {{QStringLiteral("OR"), OR}, {QStringLiteral("AND"), AND},
            {QStringLiteral("NOT"), NOT}, {QStringLiteral("MOD"), MOD}, {QStringLiteral("INT"), INT},
            {QStringLiteral("FRAC"), FRAC}, {QStringLiteral("ROUND"), ROUND}, {QStringLiteral("STR"), STR}};
        if (up == QLatin1String("TRUE") || up == QLatin1String("FALSE")) {
            Token t;
            t.kind = Token::Boolean;
            t.flag = up == QLatin1String("TRUE");
            operand(t);
            continue;
        }
        if (auto it = words.constFind(up); it != words.constEnd()) {
            pushOperator(it.value());
            afterOperand = false;
            continue;
        }
        Token t;
        t.text = id;
        // The parenthesis must follow directly; with a blank between, the word is read as a plain
        // name. Function names are put in upper case here because Evaluate compares them that way.
        if (i < s.size() && s[i] == '(') {
            t.kind = Token::Call;
            t.text = up;
            t.args = SplitArguments(s, i);
            if (t.args.size() > 3)
                throw ELxExprError(QStringLiteral("函数%1的参数超过三个").arg(id));
        } else if (i < s.size() && s[i] == '[') {
            // The name keeps its spelling, and the text between the brackets is stored without
            // being evaluated.
            t.kind = Token::Element;
            t.args << ReadBracketed(s, i);
        } else {
            t.kind = Token::Name;
        }
        operand(t);
    }
    while (!ops.empty()) {
        // A parenthesis left open is dropped, so (1+2 still gives 3.
        if (ops.back() != '(') {
            Token t;
            t.op = ops.back();
            out.push_back(t);
        }
        ops.pop_back();
    }
    return out;
}

// Writes the token order as text without evaluating it. Operators appear as their single character
// code with no blank after them, so 2+3*4 gives "2 3 4 *+"; apostrophes in literals are doubled
// again.
QString TLxParser::ToPostfix(const QString& expression)
{
    QString out;
    for (const Token& t : Convert(expression)) {
        switch (t.kind) {
        case Token::Number: out += FloatToStr(t.number) + ' '; break;
        case Token::Literal: out += '\'' + QString(t.text).replace('\'', QStringLiteral("''")) + QStringLiteral("' "); break;
        case Token::Boolean: out += (t.flag ? QStringLiteral("TRUE ") : QStringLiteral("FALSE ")); break;
        case Token::Name: out += t.text + ' '; break;
        case Token::Bracketed: out += '[' + t.text + QStringLiteral("] "); break;
        case Token::Element: out += t.text + '[' + t.args.value(0) + QStringLiteral("] "); break;
        case Token::Call: out += t.text + '(' + t.args.join(',') + ')'; break;
        case Token::Op: out += QChar(ushort(quint8(t.op))); break;
        }
    }
    return out;
}

QVariant TLxParser::Calc(const QString& expression)
{
    return Evaluate(Convert(expression));
}

// The lowest slot is the result. An empty expression therefore gives 0, and values left in higher
// slots because no operator joined them are ignored.
QVariant TLxParser::Evaluate(const std::vector<Token>& postfix)
{
    QVariant slot[StackSize];
    slot[0] = 0;
    int sp = 0;   // slots in use
    // Called with a null pointer, this only claims a slot. The token cases use it that way when
    // the array is full, to raise the error before slot[sp] is read out of bounds.
    auto push = [&](const QVariant* v) {
        if (sp >= StackSize)
            throw ELxExprError(QStringLiteral("表达式过于复杂(超过%1个待算的值)").arg(StackSize));
        if (v)
            slot[sp] = *v;
        ++sp;
    };
    auto pushValue = [&](const QVariant& v) { push(&v); };
    auto need = [&](int n, char) {
        if (sp < n)
            throw ELxExprError(QStringLiteral("表达式错误: 运算符缺少运算数"));
    };
    for (const Token& t : postfix) {
        switch (t.kind) {
        case Token::Number: pushValue(t.number); break;
        case Token::Literal: pushValue(t.text); break;
        case Token::Boolean: pushValue(t.flag); break;
        case Token::Name:
        case Token::Bracketed: {
            if (sp >= StackSize)
                push(nullptr);
            // The callback receives what the free slot last held, and that value is pushed if no
            // callback is set or it leaves v alone; for a lone name this is the 0 set above. Plain
            // names are passed in upper case, bracketed ones as written.
            QVariant v = slot[sp];
            if (OnGetValue)
                OnGetValue(t.kind == Token::Name ? t.text.toUpper() : t.text, v);
            pushValue(v);
            break;
        }
        case Token::Element: {
            if (sp >= StackSize)
                push(nullptr);
            // Element access is passed on as a function named GETARRAY, with the array's name and
            // the index as unevaluated text.
            QVariant v = slot[sp];
            if (OnFunction)
                OnFunction(QStringLiteral("GETARRAY"), t.text, t.args.value(0), QString(), v);
            pushValue(v);
            break;
        }
        case Token::Call: {
            if (sp >= StackSize)
                push(nullptr);
            if (t.text == QLatin1String("COPY")) {
                // The copy evaluates the arguments with slots of its own, so values already
                // waiting in this call are not disturbed.
                TLxParser inner = *this;
                const QString str = ToText(inner.Calc(t.args.value(0)));
                bool ok1 = false, ok2 = false;
                const int start = ToText(inner.Calc(t.args.value(1))).trimmed().toInt(&ok1);
                const int count = ToText(inner.Calc(t.args.value(2))).trimmed().toInt(&ok2);
                if (!ok1 || !ok2)
                    throw ELxExprError(QStringLiteral("COPY的起点或长度不是整数"));
                // Positions count from 1: COPY('abcdef', 2, 3) gives bcd. A start below 1 or a
                // length of 0 or less gives an empty text.
                pushValue(start < 1 || count <= 0 ? QString() : str.mid(start - 1, count));
            } else if (t.text == QLatin1String("IF")) {
                TLxParser inner = *this;
                double d = 0;
                if (!TryStrToFloat(ToText(inner.Calc(t.args.value(0))), d))
                    d = 0;
                // The condition must reach 1 after cutting its fraction, so 0.5 and text that is
                // not a number choose the third argument. Only the chosen branch is evaluated, and
                // a missing one gives 0 like any empty expression.
                pushValue(std::trunc(d) > 0 ? inner.Calc(t.args.value(1)) : inner.Calc(t.args.value(2)));
            } else if (t.text == QLatin1String("STRTODATE") || t.text == QLatin1String("STRTOTIME")) {
                TLxParser inner = *this;
                const QString txt = ToText(inner.Calc(t.args.value(0))).trimmed();
                QDateTime dt;
                if (t.text == QLatin1String("STRTODATE")) {
                    const QDate d = QDate::fromString(txt, QStringLiteral("yyyy-MM-dd"));
                    if (d.isValid())
                        dt = QDateTime(d, QTime(0, 0));
                } else {
                    QTime tm = QTime::fromString(txt, QStringLiteral("HH:mm:ss"));
                    if (!tm.isValid())
                        tm = QTime::fromString(txt, QStringLiteral("HH:mm"));
                    // The time is placed on day zero, so 06:00 counts as 0.25 in arithmetic and
                    // ToText shows it without a date.
                    if (tm.isValid())
                        dt = QDateTime(QDate(1899, 12, 30), tm);
                }
                if (!dt.isValid())
                    throw ELxExprError(QStringLiteral("\"%1\" 不是有效的日期或时间").arg(txt));
                pushValue(dt);
            } else {
                QVariant v = slot[sp];
                // The callback gets the arguments as source text, padded with empty strings to
                // three, and has to evaluate them itself where it needs values.
                if (OnFunction)
                    OnFunction(t.text, t.args.value(0), t.args.value(1), t.args.value(2), v);
                pushValue(v);
            }
            break;
        }
        case Token::Op: {
            const char op = t.op;
            if (isUnary(op)) {
                need(1, op);
                QVariant& x = slot[sp - 1];
                switch (op) {
                case NEG: x = -ToFloat(x); break;
                case POS: break;
                case NOT: {
                    double d = 1;
                    // Text that is not a number counts as not zero here and gives 0, where ToFloat
                    // would raise an error.
                    const bool zero = IsText(x) ? TryStrToFloat(x.toString(), d) && d == 0 : ToFloat(x) == 0;
                    x = zero ? 1 : 0;
                    break;
                }
                case INT: x = snapInt(ToFloat(x)); break;
                // Uses the same tolerance as INT: 2.75 gives 0.75 and -2.75 gives -0.75, while a
                // value within 1e-10 of a whole number gives 0.
                case FRAC: { const double v = ToFloat(x); const double r = std::round(v);
                             x = std::fabs(v - r) < 1e-10 ? 0.0 : v - std::trunc(v); break; }
                case ROUND: {
                    const double v = std::nearbyint(ToFloat(x));   // halves to even
                    // The range is checked before the cast, because converting a double that does
                    // not fit an int is undefined in C++.
                    if (v > 2147483647.0 || v < -2147483648.0)
                        throw ELxExprError(QStringLiteral("ROUND的结果超出整数范围"));
                    x = int(v);
                    break;
                }
                case STR: x = ToText(x); break;
                }
                break;
            }
            need(2, op);
            // The right operand is on top. The result replaces the left one in place, so lowering
            // sp is all that is needed to remove the other.
            const QVariant b = slot[sp - 1];
            QVariant& a = slot[sp - 2];
            --sp;
            switch (op) {
            // Two texts are joined, so '1' + '2' is '12', but '1' + 2 is 3. OR is the same sum and
            // AND the product, so 1 OR 1 gives 2.
            case '+': case OR:
                if (IsText(a) && IsText(b))
                    a = a.toString() + b.toString();
                else
                    a = numberResult(ToFloat(a) + ToFloat(b));
                break;
            case '-': a = numberResult(ToFloat(a) - ToFloat(b)); break;
            case '*': case AND: a = numberResult(ToFloat(a) * ToFloat(b)); break;
            case '/': {
                const double y = ToFloat(b);
                // Division by zero gives 0 so that a report keeps its value, whereas MOD raises an
                // error.
                a = y == 0 ? QVariant(0) : numberResult(ToFloat(a) / y);
                break;
            }
            case MOD: {
                // Both sides are rounded to whole numbers first, and the remainder takes the sign
                // of the left one: -7 MOD 3 is -1.
                const qint64 y = qint64(std::nearbyint(ToFloat(b)));
                if (y == 0)
                    throw ELxExprError(QStringLiteral("除数为零"));
                a = qint64(std::nearbyint(ToFloat(a))) % y;
                break;
            }
            // Comparisons yield the integers 1 and 0 rather than booleans, which lets IF, AND and
            // OR use them as numbers.
            case '=': a = compareValues(a, b) == 0 ? 1 : 0; break;
            case NE: a = compareValues(a, b) != 0 ? 1 : 0; break;
            case '<': a = compareValues(a, b) < 0 ? 1 : 0; break;
            case '>': a = compareValues(a, b) > 0 ? 1 : 0; break;
            case LE: a = compareValues(a, b) <= 0 ? 1 : 0; break;
            case GE: a = compareValues(a, b) >= 0 ? 1 : 0; break;
            default: throw ELxExprError(QStringLiteral("未知的运算符"));
            }
            break;
        }
        }
    }
    return slot[0];
}
