/*
 * Turns a formula text into an SQL expression in three passes: tokenize cuts the text into tokens
 * with positions, Parser builds a tree of Nodes by recursive descent, and compile walks that tree
 * to write the SQL. Syntax and type errors travel as exceptions, which parse and compileFormula
 * catch and turn into a code and a message. Item names are gathered during parsing and resolved
 * together before any SQL is written, because compile relies on each lookup succeeding.
 * leadsBackTo stands apart: it searches the dependencies between item names and reads no formula
 * text.
 */
#include "SalaryFormula.h"
#include <QSet>
#include <memory>
#include <vector>

namespace tarvo::engine::salary {
namespace {

enum class Tok { Number, Item, Op, LParen, RParen, Or, And, Begin, If, Then, Else, End, Eof };

struct Token
{
    Tok kind = Tok::Eof;
    QString text;   // the number, the item name or the operator
    int pos = 0;    // 1-based character position, for the messages
};

// Thrown by fail and caught in parse, so a deeply nested parser call can give up at the first
// error without handing codes back through its callers.
struct SyntaxError
{
    QString message;
};

// The noreturn mark is what lets the error cases in Parser::prim end without a break or a return
// value.
[[noreturn]] void fail(int pos, const QString& what)
{
    throw SyntaxError{QStringLiteral("第%1个字符处：%2").arg(pos).arg(what)};
}

// Full-width digits, signs and brackets read as their ASCII forms.
QChar narrow(QChar c)
{
    const char16_t u = c.unicode();
    // The full-width block lies at a constant distance of 0xFEE0 from ASCII: U+FF11 minus 0xFEE0
    // is 0x31, the digit 1.
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFEE0));
    return c;
}

bool blank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0x3000);
}

std::vector<Token> tokenize(const QString& text)
{
    static const struct
    {
        const char16_t* word;
        Tok kind;
    } keywords[] = {{u"或者", Tok::Or}, {u"并且", Tok::And}, {u"开始", Tok::Begin}, {u"如果", Tok::If},
                    {u"否则", Tok::Else}, {u"结束", Tok::End},  {u"则", Tok::Then}};
    std::vector<Token> out;
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        const QChar raw = text.at(i);
        const QChar c = narrow(raw);
        const int pos = i + 1;
        // Tests the raw character, since the ideographic space U+3000 is outside the range narrow
        // maps.
        if (blank(raw)) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('[')) {
            int j = i + 1;
            while (j < n && narrow(text.at(j)) != QLatin1Char(']')) {
                // Stopping at a second bracket or a line break reports a forgotten closing bracket
                // at its own opening one, instead of swallowing the text up to a later item's
                // bracket.
                if (narrow(text.at(j)) == QLatin1Char('[') || text.at(j) == QLatin1Char('\n'))
                    fail(pos, QStringLiteral("“[”之后缺少“]”"));
                ++j;
            }
            if (j >= n)
                fail(pos, QStringLiteral("“[”之后缺少“]”"));
            // The name is cut from the raw text, so full-width characters inside it stay as typed;
            // only the surrounding blanks go, giving the trimmed form that ItemLookup expects.
            const QString name = text.mid(i + 1, j - i - 1).trimmed();
            if (name.isEmpty())
                fail(pos, QStringLiteral("“[]”中没有项目名称"));
            out.push_back({Tok::Item, name, pos});
            i = j + 1;
            continue;
        }
        if (c.isDigit() || c == QLatin1Char('.')) {
            // Three dots are a placeholder left in the text. They are caught before the number
            // scan, which would otherwise report them as a number with too many points.
            if (c == QLatin1Char('.') && i + 2 < n && narrow(text.at(i + 1)) == QLatin1Char('.') && narrow(text.at(i + 2)) == QLatin1Char('.'))
                fail(pos, QStringLiteral("“...”尚未替换为条件成立时的值"));
            QString num;
            int dots = 0;
            int j = i;
            while (j < n) {
                const QChar d = narrow(text.at(j));
                // Counting on past a second point keeps 1.2.3 together as one bad number for the
                // message, rather than splitting it into 1.2 and .3.
                if (d == QLatin1Char('.'))
                    ++dots;
                else if (!(d >= QLatin1Char('0') && d <= QLatin1Char('9')))
                    break;
                num += d;
                ++j;
            }
            if (dots > 1)
                fail(pos, QStringLiteral("数字“%1”中的小数点多于一个").arg(num));
            if (num == QLatin1String("."))
                fail(pos, QStringLiteral("“.”不是数字"));
            out.push_back({Tok::Number, num, pos});
            i = j;
            continue;
        }
        const QChar next = i + 1 < n ? narrow(text.at(i + 1)) : QChar();
        // Two-character operators are tried before the single ones; otherwise <= would become two
        // tokens and cmp would find = where an operand belongs.
        if (c == QLatin1Char('<') && (next == QLatin1Char('>') || next == QLatin1Char('='))) {
            out.push_back({Tok::Op, QString(c) + next, pos});
            i += 2;
            continue;
        }
        if (c == QLatin1Char('>') && next == QLatin1Char('=')) {
            out.push_back({Tok::Op, QStringLiteral(">="), pos});
            i += 2;
            continue;
        }
        if (QStringLiteral("+-*/=<>").contains(c)) {
            out.push_back({Tok::Op, QString(c), pos});
            ++i;
            continue;
        }
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            out.push_back({c == QLatin1Char('(') ? Tok::LParen : Tok::RParen, QString(c), pos});
            ++i;
            continue;
        }
        if (c == QLatin1Char(']'))
            fail(pos, QStringLiteral("多余的“]”"));
        bool matched = false;
        // A keyword is matched as a prefix at the current position, so it needs no blank before or
        // after it.
        for (const auto& k : keywords) {
            const QString w = QString::fromUtf16(k.word);
            if (text.mid(i, w.size()) == w) {
                out.push_back({k.kind, w, pos});
                i += int(w.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            fail(pos, QStringLiteral("无法识别“%1”").arg(raw));
    }
    // The closing Eof token lets the parser peek without a bounds check. Its position is one past
    // the text, so for the four characters of [A]+ the incomplete formula is reported at 5.
    out.push_back({Tok::Eof, QString(), n + 1});
    return out;
}

// The tree the parser builds: what each node is, its operands and, for a block, its branches
// (condition, value pairs, then the value otherwise when given).
struct Node
{
    enum Kind { Number, Item, Neg, Binary, Block } kind = Number;
    QString text;    // the number, the item name or the operator
    int pos = 0;
    std::vector<std::unique_ptr<Node>> kids;
    bool hasElse = false;
};
using NodePtr = std::unique_ptr<Node>;

// Each precedence level is one method that calls the next tighter one: expr, conj, cmp, sum, term,
// unary, prim. The tree is built without judging types, so a condition used as an amount passes
// here and is refused in compile.
class Parser
{
public:
    explicit Parser(std::vector<Token> t) : m_t(std::move(t)) {}

    NodePtr formula()
    {
        // Blank text is a valid formula with no tree; compileFormula turns the null into 0.0.
        if (peek().kind == Tok::Eof)
            return nullptr;
        NodePtr e = expr();
        if (peek().kind != Tok::Eof) {
            // A token that could start an operand, right after a complete expression, means a
            // missing operator, as in [A] 5.
            if (peek().kind == Tok::Begin || peek().kind == Tok::Number || peek().kind == Tok::Item || peek().kind == Tok::LParen)
                fail(peek().pos, QStringLiteral("“%1”之前缺少运算符").arg(peek().text));
            if (peek().kind == Tok::If)
                fail(peek().pos, QStringLiteral("“如果”只能写在“开始”与“结束”之间"));
            fail(peek().pos, QStringLiteral("多余的“%1”").arg(peek().text));
        }
        return e;
    }
    QStringList names;

private:
    const Token& peek() const { return m_t[m_i]; }
    // The returned reference stays valid while parsing goes on because m_t never changes after
    // construction. Eof is taken only in prim, which then throws, so m_i is never read past the
    // end.
    const Token& take() { return m_t[m_i++]; }
    bool isOp(const char* op) const { return peek().kind == Tok::Op && peek().text == QLatin1String(op); }

    NodePtr binary(const QString& op, int pos, NodePtr a, NodePtr b)
    {
        auto n = std::make_unique<Node>();
        n->kind = Node::Binary;
        n->text = op;
        n->pos = pos;
        n->kids.push_back(std::move(a));
        n->kids.push_back(std::move(b));
        return n;
    }
    NodePtr expr()
    {
        NodePtr a = conj();
        while (peek().kind == Tok::Or) {
            const Token& t = take();
            a = binary(QStringLiteral("OR"), t.pos, std::move(a), conj());
        }
        return a;
    }
    NodePtr conj()
    {
        NodePtr a = cmp();
        while (peek().kind == Tok::And) {
            const Token& t = take();
            a = binary(QStringLiteral("AND"), t.pos, std::move(a), cmp());
        }
        return a;
    }
    NodePtr cmp()
    {
        NodePtr a = sum();
        // At most one comparison is taken per level, so 1<2<3 leaves the second < over and is
        // refused by the caller.
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) {
            if (isOp(op)) {
                const Token& t = take();
                return binary(t.text, t.pos, std::move(a), sum());
            }
        }
        return a;
    }
    NodePtr sum()
    {
        NodePtr a = term();
        // Looping and wrapping the left side makes the operators left-associative: 10-4-3 becomes
        // ((10-4)-3), which is 3, not 9.
        while (isOp("+") || isOp("-")) {
            const Token& t = take();
            a = binary(t.text, t.pos, std::move(a), term());
        }
        return a;
    }
    NodePtr term()
    {
        NodePtr a = unary();
        while (isOp("*") || isOp("/")) {
            const Token& t = take();
            a = binary(t.text, t.pos, std::move(a), unary());
        }
        return a;
    }
    NodePtr unary()
    {
        // One sign is taken and it binds to the operand alone, so -2*3 is (-2)*3 and 2*-3 is
        // accepted. A doubled sign as in --2 fails in prim; -(-2) is the way to write it.
        if (isOp("-") || isOp("+")) {
            const Token& t = take();
            NodePtr p = prim();
            if (t.text == QLatin1String("+"))
                return p;
            auto n = std::make_unique<Node>();
            n->kind = Node::Neg;
            n->pos = t.pos;
            n->kids.push_back(std::move(p));
            return n;
        }
        return prim();
    }
    NodePtr prim()
    {
        const Token& t = take();
        auto n = std::make_unique<Node>();
        n->pos = t.pos;
        switch (t.kind) {
        case Tok::Number:
            n->kind = Node::Number;
            n->text = t.text;
            return n;
        case Tok::Item:
            n->kind = Node::Item;
            n->text = t.text;
            // Keeps names free of duplicates and in order of appearance, which also decides which
            // unknown item compileFormula reports first.
            if (!names.contains(t.text))
                names << t.text;
            return n;
        case Tok::LParen: {
            NodePtr e = expr();
            if (peek().kind != Tok::RParen)
                fail(peek().pos, QStringLiteral("缺少“)”"));
            take();
            return e;
        }
        case Tok::Begin:
            return block(t);
        case Tok::If:
            fail(t.pos, m_depth > 0 ? QStringLiteral("“如果”之前缺少“则”的值") : QStringLiteral("“如果”只能写在“开始”与“结束”之间"));
        case Tok::Else:
            fail(t.pos, QStringLiteral("“否则”只能写在“开始”与“结束”之间"));
        case Tok::End:
            fail(t.pos, m_depth > 0 ? QStringLiteral("“结束”之前缺少值") : QStringLiteral("多余的“结束”"));
        case Tok::Then:
            fail(t.pos, QStringLiteral("“则”之前缺少“如果”和条件"));
        case Tok::Eof:
            fail(t.pos, QStringLiteral("公式不完整"));
        default:
            fail(t.pos, QStringLiteral("此处不能写“%1”").arg(t.text));
        }
    }
    NodePtr block(const Token& begin)
    {
        // Blocks do not nest, not even inside brackets, because m_depth stays raised until the
        // closing keyword has been taken.
        if (m_depth > 0)
            fail(begin.pos, QStringLiteral("判断块之中不能再写“开始”"));
        ++m_depth;
        auto n = std::make_unique<Node>();
        n->kind = Node::Block;
        n->pos = begin.pos;
        if (peek().kind != Tok::If)
            fail(peek().pos, QStringLiteral("“开始”之后缺少“如果”"));
        // Conditions and values are stored in turn, with the default value last. Two branches with
        // a default give five kids: condition, value, condition, value, default.
        while (peek().kind == Tok::If) {
            take();
            n->kids.push_back(expr());
            if (peek().kind != Tok::Then)
                fail(peek().pos, QStringLiteral("条件之后缺少“则”"));
            take();
            n->kids.push_back(expr());
        }
        if (peek().kind == Tok::Else) {
            take();
            n->kids.push_back(expr());
            n->hasElse = true;
        }
        if (peek().kind != Tok::End)
            fail(peek().pos, peek().kind == Tok::Eof ? QStringLiteral("缺少“结束”") : QStringLiteral("“%1”之前缺少“结束”").arg(peek().text));
        take();
        --m_depth;
        return n;
    }

    std::vector<Token> m_t;
    size_t m_i = 0;
    int m_depth = 0;
};

// The type-check counterpart of SyntaxError, thrown by amount and condition and caught in
// compileFormula.
struct TypeError
{
    QString message;
};

// A piece of SQL together with its type: a condition, or an amount when the flag is false.
struct Compiled
{
    QString sql;
    bool condition = false;
};

QString numberLiteral(QString n)
{
    if (n.startsWith(QLatin1Char('.')))
        n.prepend(QLatin1Char('0'));
    if (n.endsWith(QLatin1Char('.')))
        n += QLatin1Char('0');
    if (!n.contains(QLatin1Char('.')))
        n += QLatin1String(".0");
    return n;
}

Compiled amount(const Node& n, const ItemLookup& lookup, const char* where);

Compiled condition(const Node& n, const ItemLookup& lookup, const char* where);

// Types are checked while the SQL is written: operands are fetched through amount or condition,
// which throw when the kind is wrong. Composite results carry their own brackets, so the tree's
// grouping does not depend on SQL precedence.
Compiled compile(const Node& n, const ItemLookup& lookup)
{
    switch (n.kind) {
    case Node::Number:
        return {numberLiteral(n.text), false};
    case Node::Item:
        // The lookup result is used without a null test because compileFormula has already
        // resolved every name in the tree. The lookup must therefore answer the same on this
        // second call.
        return {QStringLiteral("CAST(%1 AS REAL)").arg(lookup(n.text)->field), false};
    case Node::Neg:
        // The brackets also keep two minus signs apart: -(-5) gives (-(-5.0)), whereas an adjacent
        // -- would start an SQL comment.
        return {QStringLiteral("(-%1)").arg(amount(*n.kids[0], lookup, "负号之后").sql), false};
    case Node::Block: {
        QString sql = QStringLiteral("(CASE");
        // Leaves the default value out of the pairs: five kids with a default give 4, so the loop
        // runs at 0 and 2.
        const size_t pairs = n.hasElse ? n.kids.size() - 1 : n.kids.size();
        for (size_t i = 0; i + 1 < pairs; i += 2)
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(condition(*n.kids[i], lookup, "“如果”之后").sql,
                                                            amount(*n.kids[i + 1], lookup, "“则”之后").sql);
        // The ELSE is written even without a default, since a CASE with no matching branch would
        // otherwise yield NULL.
        sql += QStringLiteral(" ELSE %1 END)").arg(n.hasElse ? amount(*n.kids.back(), lookup, "“否则”之后").sql : QStringLiteral("0.0"));
        return {sql, false};
    }
    case Node::Binary:
        break;
    }
    const QString& op = n.text;
    if (op == QLatin1String("AND") || op == QLatin1String("OR")) {
        const char* where = op == QLatin1String("AND") ? "“并且”两边" : "“或者”两边";
        return {QStringLiteral("(%1 %2 %3)").arg(condition(*n.kids[0], lookup, where).sql, op, condition(*n.kids[1], lookup, where).sql), true};
    }
    const QString a = amount(*n.kids[0], lookup, "运算符两边").sql;
    const QString b = amount(*n.kids[1], lookup, "运算符两边").sql;
    // NULLIF turns a zero divisor into NULL, the quotient becomes NULL, and COALESCE makes that
    // 0.0. An operand that is NULL ends as 0.0 the same way.
    if (op == QLatin1String("/"))
        return {QStringLiteral("COALESCE((%1)/NULLIF((%2),0.0),0.0)").arg(a, b), false};
    if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*"))
        return {QStringLiteral("(%1 %2 %3)").arg(a, op, b), false};
    // Amounts carried as binary fractions compare equal when they agree to six places.
    if (op == QLatin1String("=") || op == QLatin1String("<>"))
        return {QStringLiteral("(ROUND(%1,6) %2 ROUND(%3,6))").arg(a, op, b), true};
    return {QStringLiteral("(%1 %2 %3)").arg(a, op, b), true};
}

// The position in the message is that of the offending node, which for an operation is its
// operator: in 1+([A]>2) the error points at character 7, the > sign.
Compiled amount(const Node& n, const ItemLookup& lookup, const char* where)
{
    Compiled c = compile(n, lookup);
    if (c.condition)
        throw TypeError{QStringLiteral("第%1个字符处：%2应为金额，这里是条件").arg(n.pos).arg(QString::fromUtf8(where))};
    return c;
}

Compiled condition(const Node& n, const ItemLookup& lookup, const char* where)
{
    Compiled c = compile(n, lookup);
    if (!c.condition)
        throw TypeError{QStringLiteral("第%1个字符处：%2应为条件，这里是金额").arg(n.pos).arg(QString::fromUtf8(where))};
    return c;
}

struct Parsed
{
    FormulaResult result;
    NodePtr tree;
};

// When an error is thrown the assignments after it are skipped, so a failed result has no tree and
// an empty names list.
Parsed parse(const QString& text)
{
    Parsed p;
    try {
        Parser parser(tokenize(text));
        p.tree = parser.formula();
        p.result.names = parser.names;
    } catch (const SyntaxError& e) {
        p.result.code = FormulaSyntax;
        p.result.message = e.message;
    }
    return p;
}

} // namespace

FormulaResult parseFormula(const QString& text)
{
    return parse(text).result;
}

FormulaResult compileFormula(const QString& text, const ItemLookup& lookup, int decimals)
{
    Parsed p = parse(text);
    FormulaResult& r = p.result;
    if (r.code != FormulaOk)
        return r;
    // Checks run in the order syntax, names, types, and the first failure is the one returned,
    // with sql still empty.
    for (const QString& name : r.names) {
        if (!lookup(name)) {
            r.code = FormulaUnknownItem;
            r.message = QStringLiteral("“[%1]”不是可以写入公式的工资项目").arg(name);
            return r;
        }
    }
    if (!p.tree) {
        r.sql = QStringLiteral("0.0");
    } else {
        try {
            r.sql = amount(*p.tree, lookup, "公式的结果").sql;
        } catch (const TypeError& e) {
            r.code = FormulaTypes;
            r.message = e.message;
            return r;
        }
    }
    // Rounding wraps the finished expression once, so intermediate values keep their precision.
    // Empty text with two decimals gives ROUND(0.0, 2).
    if (decimals >= 0)
        r.sql = QStringLiteral("ROUND(%1, %2)").arg(r.sql).arg(decimals);
    return r;
}

// Walks the dependencies depth-first with an explicit stack. For item A with refs holding B, where
// B depends on C and C on A, it visits B, then C, and returns true at A.
bool leadsBackTo(const QString& item, const QStringList& refs, const std::function<QStringList(const QString&)>& dependsOn)
{
    const QString target = item.trimmed();
    QSet<QString> seen;
    QStringList todo;
    for (const QString& r : refs)
        todo << r.trimmed();
    while (!todo.isEmpty()) {
        const QString n = todo.takeLast();
        if (n == target)
            return true;
        // Without this a loop among other items, such as B and C naming each other, would never
        // end.
        if (seen.contains(n))
            continue;
        seen.insert(n);
        for (const QString& d : dependsOn(n))
            todo << d.trimmed();
    }
    return false;
}

} // namespace tarvo::engine::salary
