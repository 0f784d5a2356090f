/*
 * Keeps a table of rows, fetched packet by packet from a server or built in memory, and walks it
 * with a cursor over a filtered and sorted list of record numbers. Cells are read straight from
 * the wire packet until materialize copies them into a flat list of variants. A filter text is
 * parsed once into a tree of nodes, which is then evaluated record by record. Field objects read
 * the record under the cursor, so what they return changes as the cursor moves. Stepping forward
 * fetches further packets on demand; sorting, locating, going to the last row and materializing
 * first bring in the remaining rows.
 */
#include "ClientDataSet.h"
#include "PacketText.h"
#include "Rounding.h"
#include "uAppServer.h"
#include "uMathPublic.h"
#include <QDateTime>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Filter expressions: comparisons (= <> < > <= >=), LIKE with % and _, IS [NOT] NULL, IN (...),
// AND, OR, NOT and parentheses over field names (bare, [bracketed], Chinese, any case), quoted
// strings and numbers.
namespace filterexpr {

// One node of a parsed filter. What kids holds depends on the kind: one operand for Not and
// IsNull, two for And, Or, Cmp and Like, and for In the tested value first, followed by the list
// entries.
struct Node
{
    enum Kind { Field, Const, Not, And, Or, Cmp, Like, IsNull, In } kind = Const;
    QString op;            // for Cmp
    int field = -1;        // for Field
    QString fieldName;
    // Left invalid, it stands for the literal NULL.
    QVariant value;        // for Const
    bool negate = false;   // NOT LIKE, IS NOT NULL, NOT IN
    std::vector<std::shared_ptr<Node>> kids;
};

struct Token
{
    // The default is End, so a freshly reset token already marks the end of the text.
    enum Type { End, Ident, String, Number, Op, LParen, RParen, Comma } type = End;
    QString text;
};

// Recursive descent parser with one token of look-ahead: m_tok holds the next token not yet
// consumed, and a parse function leaves it on the first token it did not use. OR binds loosest,
// then AND, NOT and the comparisons, so `A=1 OR B=2 AND NOT C=3` is read as `A=1 OR (B=2 AND (NOT
// (C=3)))`.
class Parser
{
public:
    // The lookup turns a field name into its index, negative for an unknown one. The first token
    // is read here, so a malformed start throws from the constructor already.
    Parser(const QString& text, const std::function<int(const QString&)>& lookup) : m_s(text), m_lookup(lookup) { advance(); }

    std::shared_ptr<Node> parse()
    {
        auto n = parseOr();
        // A complete expression must use up the text: in `A = 1 2` the comparison ends after the
        // 1, and the 2 left over is an error.
        if (m_tok.type != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return n;
    }

private:
    // Being marked as not returning, it lets parseOperand end on a call to it without a return
    // value.
    [[noreturn]] void fail(const QString& why) { throw EDatabaseError(QStringLiteral("过滤表达式错误: %1").arg(why)); }

    void advance()
    {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
        // Reset before the length check, so that running off the end leaves an End token and not
        // the previous one.
        m_tok = Token();
        if (m_i >= m_s.size())
            return;
        const QChar c = m_s[m_i];
        if (c == QLatin1Char('\'')) {
            QString v;
            ++m_i;
            for (;;) {
                if (m_i >= m_s.size())
                    fail(QStringLiteral("unterminated string"));
                if (m_s[m_i] == QLatin1Char('\'')) {
                    // Inside a literal a doubled quote stands for one quote character: `'it''s'`
                    // gives it's. A single quote ends the literal.
                    if (m_i + 1 < m_s.size() && m_s[m_i + 1] == QLatin1Char('\'')) {
                        v += QLatin1Char('\'');
                        m_i += 2;
                        continue;
                    }
                    ++m_i;
                    break;
                }
                v += m_s[m_i++];
            }
            m_tok = {Token::String, v};
        } else if (c == QLatin1Char('[')) {
            // The name runs to the next closing bracket, spaces and punctuation included, so a
            // name that itself contains `]` cannot be written this way.
            const qsizetype end = m_s.indexOf(QLatin1Char(']'), m_i);
            if (end < 0)
                fail(QStringLiteral("unterminated ["));
            m_tok = {Token::Ident, m_s.mid(m_i + 1, end - m_i - 1)};
            m_i = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && m_i + 1 < m_s.size() && m_s[m_i + 1].isDigit())) {
            const qsizetype st = m_i;
            while (m_i < m_s.size() && (m_s[m_i].isDigit() || m_s[m_i] == QLatin1Char('.')))
                ++m_i;
            // Digits followed by letters form a name (such ids are field names, never numbers).
            if (m_i < m_s.size() && (m_s[m_i].isLetter() || m_s[m_i] == QLatin1Char('_'))) {
                while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_')))
                    ++m_i;
                // Taken from the start of the digits, so that `2024_a` is one name and not a
                // number followed by a name.
                m_tok = {Token::Ident, m_s.mid(st, m_i - st)};
            } else {
                m_tok = {Token::Number, m_s.mid(st, m_i - st)};
            }
        } else if (c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127) {
            const qsizetype st = m_i;
            // Beyond ASCII, any character but white space continues a name; a Chinese field name
            // with full-width punctuation therefore needs no brackets.
            while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == QLatin1Char('_') || (m_s[m_i].unicode() > 127 && !m_s[m_i].isSpace())))
                ++m_i;
            m_tok = {Token::Ident, m_s.mid(st, m_i - st)};
        } else if (c == QLatin1Char('(')) {
            m_tok = {Token::LParen, QStringLiteral("(")};
            ++m_i;
        } else if (c == QLatin1Char(')')) {
            m_tok = {Token::RParen, QStringLiteral(")")};
            ++m_i;
        } else if (c == QLatin1Char(',')) {
            m_tok = {Token::Comma, QStringLiteral(",")};
            ++m_i;
        } else {
            // The two-character operators come before their one-character beginnings: with `<`
            // tried first, `<=` would split into `<` and `=`. `!=` is stored as `<>`, so the
            // evaluation knows one spelling only.
            static const QStringList ops{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("!="),
                                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("-")};
            for (const QString& op : ops) {
                if (m_s.mid(m_i, op.size()) == op) {
                    m_tok = {Token::Op, op == QLatin1String("!=") ? QStringLiteral("<>") : op};
                    m_i += op.size();
                    return;
                }
            }
            fail(QStringLiteral("unexpected character '%1'").arg(c));
        }
    }

    // Keywords arrive as ordinary Ident tokens and are told apart here, in any case. A quoted 'OR'
    // is a String token and so does not match.
    bool keyword(const char* kw) const { return m_tok.type == Token::Ident && m_tok.text.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0; }

    std::shared_ptr<Node> parseOr()
    {
        auto left = parseAnd();
        while (keyword("OR")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Or;
            // The tree built so far becomes the left operand, so `A OR B OR C` groups as `(A OR B)
            // OR C`.
            n->kids = {left, parseAnd()};
            left = n;
        }
        return left;
    }

    std::shared_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (keyword("AND")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::And;
            n->kids = {left, parseNot()};
            left = n;
        }
        return left;
    }

    std::shared_ptr<Node> parseNot()
    {
        if (keyword("NOT")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Not;
            // Recursing allows repeated NOT. As the operand is a whole comparison, `NOT A = 1`
            // negates the comparison and not A.
            n->kids = {parseNot()};
            return n;
        }
        return parseCmp();
    }

    std::shared_ptr<Node> parseCmp()
    {
        auto left = parseOperand();
        bool negate = false;
        // A NOT met after the operand belongs to the LIKE or IN behind it; the prefix form was
        // handled by parseNot.
        if (keyword("NOT")) {
            negate = true;
            advance();
        }
        if (keyword("LIKE")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Like;
            n->negate = negate;
            n->kids = {left, parseOperand()};
            return n;
        }
        if (keyword("IN")) {
            advance();
            if (m_tok.type != Token::LParen)
                fail(QStringLiteral("( expected after IN"));
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::In;
            n->negate = negate;
            n->kids.push_back(left);
            for (;;) {
                // At least one entry is required: for `IN ()` parseOperand meets the closing
                // parenthesis and fails.
                n->kids.push_back(parseOperand());
                if (m_tok.type == Token::Comma) {
                    advance();
                    continue;
                }
                if (m_tok.type != Token::RParen)
                    fail(QStringLiteral(") expected"));
                advance();
                break;
            }
            return n;
        }
        if (negate)
            fail(QStringLiteral("LIKE or IN expected after NOT"));
        if (keyword("IS")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::IsNull;
            if (keyword("NOT")) {
                n->negate = true;
                advance();
            }
            if (!keyword("NULL"))
                fail(QStringLiteral("NULL expected"));
            advance();
            n->kids = {left};
            return n;
        }
        // The minus is left out because it is only a sign here, not arithmetic: in `A - 1` it
        // stays unread and parse() rejects it.
        if (m_tok.type == Token::Op && m_tok.text != QLatin1String("-")) {
            auto n = std::make_shared<Node>();
            n->kind = Node::Cmp;
            n->op = m_tok.text;
            advance();
            n->kids = {left, parseOperand()};
            return n;
        }
        // An operand with no operator stands on its own, as a boolean field or an expression in
        // parentheses does; its value is then judged by truth().
        return left;
    }

    std::shared_ptr<Node> parseOperand()
    {
        auto n = std::make_shared<Node>();
        switch (m_tok.type) {
        case Token::String:
            n->kind = Node::Const;
            n->value = m_tok.text;
            advance();
            return n;
        case Token::Number:
            n->kind = Node::Const;
            n->value = m_tok.text.toDouble();
            advance();
            return n;
        case Token::Op:
            if (m_tok.text == QLatin1String("-")) {
                advance();
                // The sign applies to a number literal only; a minus before a field name or a
                // parenthesis is an error.
                if (m_tok.type != Token::Number)
                    fail(QStringLiteral("number expected after -"));
                n->kind = Node::Const;
                n->value = -m_tok.text.toDouble();
                advance();
                return n;
            }
            break;
        case Token::LParen: {
            advance();
            auto inner = parseOr();
            if (m_tok.type != Token::RParen)
                fail(QStringLiteral(") expected"));
            advance();
            return inner;
        }
        case Token::Ident: {
            // The value stays invalid. A comparison with it is false for each row, so `A = NULL`
            // selects nothing and `A IS NULL` is the test to use.
            if (keyword("NULL")) {
                n->kind = Node::Const;
                advance();
                return n;
            }
            if (keyword("TRUE") || keyword("FALSE")) {
                n->kind = Node::Const;
                // Must be read before advance() replaces the token.
                n->value = keyword("TRUE");
                advance();
                return n;
            }
            n->kind = Node::Field;
            n->fieldName = m_tok.text;
            // The name is resolved to an index while parsing, so the tree fits only the field list
            // it was parsed against; setFields parses the filter again for that reason.
            n->field = m_lookup(m_tok.text);
            if (n->field < 0)
                fail(QStringLiteral("字段 '%1' 不存在").arg(m_tok.text));
            advance();
            return n;
        }
        default:
            break;
        }
        fail(m_tok.type == Token::End ? QStringLiteral("unexpected end") : QStringLiteral("unexpected '%1'").arg(m_tok.text));
    }

    QString m_s;
    qsizetype m_i = 0;
    Token m_tok;
    std::function<int(const QString&)> m_lookup;
};

// Matches the rest of the text from si against the rest of the pattern from pi; the whole text
// must fit. For "abc" and "a%c" the a is consumed, then the wildcard tries the remaining c at
// "bc", which fails, and at "c", which matches.
static bool likeMatch(const QString& s, qsizetype si, const QString& p, qsizetype pi)
{
    while (pi < p.size()) {
        const QChar pc = p[pi];
        if (pc == QLatin1Char('%') || pc == QLatin1Char('*')) {
            // A run of wildcards means the same as one, and skipping it avoids a nested search for
            // each of them.
            while (pi < p.size() && (p[pi] == QLatin1Char('%') || p[pi] == QLatin1Char('*')))
                ++pi;
            // A wildcard at the end accepts whatever is left, including nothing: "ab" matches
            // "ab%".
            if (pi == p.size())
                return true;
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeMatch(s, k, p, pi))
                    return true;
            return false;
        }
        if (si >= s.size())
            return false;
        // `_` stands for exactly one character. Letters are compared without regard to case.
        if (pc != QLatin1Char('_') && pc.toCaseFolded() != s[si].toCaseFolded())
            return false;
        ++si;
        ++pi;
    }
    // With the pattern used up, text left over means no match: "ab" does not match "abc".
    return si == s.size();
}

static QVariant eval(const Node& n, const TClientDataSet& ds, int rec);

// Logic has two values only: null counts as false. With A null, `A = 1` is false and `NOT A = 1`
// is therefore true.
static bool truth(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    return v.toBool();
}

// Computes a node for one record by evaluating its kids. Logic nodes, tests and comparisons give a
// bool; constants and fields give their raw value, which may be null.
static QVariant eval(const Node& n, const TClientDataSet& ds, int rec)
{
    switch (n.kind) {
    case Node::Const: return n.value;
    case Node::Field: return ds.cell(rec, n.field);
    case Node::Not: return !truth(eval(*n.kids[0], ds, rec));
    case Node::And: return truth(eval(*n.kids[0], ds, rec)) && truth(eval(*n.kids[1], ds, rec));
    case Node::Or: return truth(eval(*n.kids[0], ds, rec)) || truth(eval(*n.kids[1], ds, rec));
    case Node::IsNull: {
        const QVariant v = eval(*n.kids[0], ds, rec);
        const bool isNull = !v.isValid() || v.isNull();
        return n.negate ? !isNull : isNull;
    }
    case Node::Like: {
        const QVariant v = eval(*n.kids[0], ds, rec);
        // A null value fails both LIKE and NOT LIKE, since negate is applied only further down.
        if (!v.isValid() || v.isNull())
            return false;
        const bool m = likeMatch(v.toString(), 0, eval(*n.kids[1], ds, rec).toString(), 0);
        return n.negate ? !m : m;
    }
    case Node::In: {
        // Nulls are not singled out here as they are in Cmp. CompareValues finds two nulls equal,
        // so `A IN (NULL)` keeps rows with a null A, and `A NOT IN (1)` keeps them too, whereas `A
        // <> 1` drops them.
        const QVariant v = eval(*n.kids[0], ds, rec);
        bool found = false;
        for (size_t i = 1; i < n.kids.size() && !found; ++i)
            found = CompareValues(v, eval(*n.kids[i], ds, rec)) == 0;
        return n.negate ? !found : found;
    }
    case Node::Cmp: {
        const QVariant a = eval(*n.kids[0], ds, rec);
        const QVariant b = eval(*n.kids[1], ds, rec);
        // A null on either side makes the comparison false whatever the operator, `<>` included.
        if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
            return false;
        const int c = CompareValues(a, b);
        if (n.op == QLatin1String("="))
            return c == 0;
        if (n.op == QLatin1String("<>"))
            return c != 0;
        if (n.op == QLatin1String("<"))
            return c < 0;
        if (n.op == QLatin1String(">"))
            return c > 0;
        if (n.op == QLatin1String("<="))
            return c <= 0;
        // The operator left over is `>=`.
        return c >= 0;
    }
    }
    return QVariant();
}

} // namespace filterexpr

// ---------------------------------------------------------------------------------------------

static bool isNumeric(const QVariant& v)
{
    // Bool is among the numbers, so a true cell equals the literal 1.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return true;
    default: return false;
    }
}

// A text compared with a number: a filter tries every row's code against its literal, so the
// plain shapes are read the quick way (the same double), the rest the general way.
static double textAsNumber(const QVariant& v, bool& ok)
{
    const QString t = v.toString().trimmed();
    double x = 0;
    // The quick path leaves ok untouched, so the caller has to set it to true beforehand.
    if (ReadPlainNumber(t, &x))
        return x;
    return t.toDouble(&ok);
}

// Gives a negative number, zero or a positive one; only the sign carries meaning, as the text
// comparison need not return exactly 1 or -1. Null equals null and sorts before any value.
int CompareValues(const QVariant& a, const QVariant& b, bool ci)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    // One numeric side is enough for a comparison by value: the text "10" is greater than the
    // number 9. Two texts are compared as texts, where "10" comes before "9".
    if (isNumeric(a) || isNumeric(b)) {
        bool oka = true, okb = true;
        const double x = isNumeric(a) ? a.toDouble() : textAsNumber(a, oka);
        const double y = isNumeric(b) ? b.toDouble() : textAsNumber(b, okb);
        // A text that is no number drops the pair to the text comparison below: "abc" against 5 is
        // compared as "abc" with "5".
        if (oka && okb)
            return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.toString().compare(b.toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
}

// Reads the text straight from the packet without making a variant. False means the cells are no
// longer held there, or the packet gave no text, and the caller must take the cell's value
// instead.
bool TClientDataSet::cellText(int record, int col, QString& out, const QString* like) const
{
    if (m_materialized)
        return false;
    // Cells lie row after row in one flat sequence: with 5 fields, record 2 and column 3 is cell 2
    // * 5 + 3 = 13.
    return wire::cellText(m_packet, size_t(record) * m_fields.size() + size_t(col), out, like);
}

bool TClientDataSet::cellNumber(int record, int col, wire::CellNumber& out) const
{
    if (m_materialized)
        return false;
    return wire::cellNumber(m_packet, size_t(record) * m_fields.size() + size_t(col), out);
}

bool TField::StoredNumber(wire::CellNumber& out) const
{
    const int r = m_ds->currentRecord();
    return r >= 0 && m_ds->cellNumber(r, m_index, out);
}

QVariant TField::Value() const
{
    const int r = m_ds->currentRecord();
    // With no current row the value is an invalid variant, which IsNull reports as null and the
    // number getters turn into 0.
    return r < 0 ? QVariant() : m_ds->cell(r, m_index);
}

bool TField::IsNull() const
{
    const QVariant v = Value();
    return !v.isValid() || v.isNull();
}

namespace {

// The digits of a number cell that reads as a whole number (an integer, or a double that is one
// within the 15 significant digits): how many, 0 for any other value.
int wholeDigits(const QVariant& v, char16_t* to)
{
    switch (v.typeId()) {
    case QMetaType::Double: {
        const double d = v.toDouble();
        // The range is tested before the cast, as converting a double too large for qint64 is
        // undefined. 12.0 is spelled "12"; 12.5 gives 0 and is formatted elsewhere.
        return d == std::trunc(d) && std::fabs(d) < 1e15 ? SpellWhole(qint64(d), to) : 0;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
        return SpellWhole(v.toLongLong(), to);
    default:
        return 0;
    }
}

QString textOfValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    // Enough for the longest 64-bit number: -9223372036854775808 takes 20 characters.
    char16_t digits[21];
    if (const int n = wholeDigits(v, digits))
        return QString(reinterpret_cast<const QChar*>(digits), n);
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3.
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return v.toString();
}

} // namespace

// The same text as AsString, but when it equals `like` the caller's string is returned, so that
// equal cells share one buffer instead of each allocating its own.
QString TField::AsStringLike(const QString& like) const
{
    const int r = m_ds->currentRecord();
    if (r < 0)
        return like.isEmpty() ? like : QString();
    QString text;
    if (m_ds->cellText(r, m_index, text, &like))
        return text;
    const QVariant v = m_ds->cell(r, m_index);
    // A number spelled in place: the same digits as the row above's are its text, nothing made.
    char16_t digits[21];
    if (v.isNull())
        return like.isEmpty() ? like : QString();
    // The digits are compared as a view first; a string is made only if they differ.
    if (const int n = wholeDigits(v, digits))
        return QStringView(digits, n) == like ? like : QString(reinterpret_cast<const QChar*>(digits), n);
    text = textOfValue(v);
    return text == like ? like : text;
}

QString TField::AsString() const
{
    const int r = m_ds->currentRecord();
    if (r < 0)
        return QString();
    QString text;
    if (m_ds->cellText(r, m_index, text))
        return text;
    return textOfValue(m_ds->cell(r, m_index));
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const double d = s.toDouble(&ok);
        // Text is read after trimming: " 12.5 " gives 12.5 and blank text gives 0, while text that
        // is no number throws instead of passing as 0.
        if (!ok && !s.isEmpty())
            throw EDatabaseError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        return ok ? d : 0;
    }
    return v.toDouble();
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return 0;
    // Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3. The text "2.5", by contrast, is
    // no integer and throws below.
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const QString s = v.toString().trimmed();
        const qint64 n = s.toLongLong(&ok);
        if (!ok && !s.isEmpty())
            throw EDatabaseError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        return n;
    }
    return v.toLongLong();
}

// Values beyond the 32-bit range do not survive the cast; AsLargeInt keeps them.
int TField::AsInteger() const { return int(AsLargeInt()); }

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (!v.isValid() || v.isNull())
        return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        // As text only true, T (in any case) and 1 count as true, so the text "2" is false
        // although the number 2 is true.
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("1")
            || s.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
    }
    return v.toDouble() != 0;
}

QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Cutting at 19 characters drops fractions of a second and anything behind:
    // "2024-01-02T03:04:05.678" is read up to the 05.
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    // As a last resort the date alone, at midnight. If that fails too, the result is an invalid
    // QDateTime and nothing is thrown.
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

void TField::SetValue(const QVariant& v)
{
    const int r = m_ds->currentRecord();
    if (r < 0)
        throw EDatabaseError(QStringLiteral("数据集没有当前记录"));
    m_ds->setCell(r, m_index, v);
}

TParam& TParams::ParamByName(const QString& name)
{
    for (TParam& p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return p;
    // An unknown name is added with a null value, so asking for a parameter also creates it.
    // FindParam looks one up without adding.
    m_items.push_back({name, QVariant()});
    return m_items.back();
}

const TParam* TParams::FindParam(const QString& name) const
{
    for (const TParam& p : m_items)
        if (p.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TClientDataSet::TClientDataSet(QObject* parent, const QString& name) : QObject(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::Open()
{
    if (m_active)
        return;
    if (!RemoteServer)
        throw EDatabaseError(QStringLiteral("%1: 没有连接").arg(objectName()));
    if (ProviderName.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: 没有数据提供者").arg(objectName()));
    bool more = false;
    wire::PacketData first = RemoteServer->FetchPacket(ProviderName, FirstPacketRows(), false, &more);
    LoadPacket(std::move(first));
    // Set after LoadPacket, which clears the flag.
    m_more = more;
}

int TClientDataSet::FirstPacketRows() const
{
    // A sorted dataset needs every row before its first one is known.
    return PacketRecords > 0 && m_indexFieldNames.trimmed().isEmpty() ? PacketRecords : 0;
}

// Returns the number of rows received, not of rows made visible: with a filter on, a packet of 50
// rows may add none to the view.
int TClientDataSet::GetNextPacket()
{
    if (!m_active || !m_more)
        return 0;
    // A failed fetch is remembered, and later calls repeat its error without asking the server
    // again, until LoadPacket or Close clears it.
    if (!m_fetchError.isEmpty())
        throw EDatabaseError(m_fetchError);
    if (!RemoteServer)
        throw EDatabaseError(QStringLiteral("%1: 没有连接").arg(objectName()));
    bool more = false;
    wire::PacketData next;
    try {
        next = RemoteServer->FetchPacket(ProviderName, PacketRecords > 0 ? PacketRecords : 0, true, &more);
    } catch (const std::exception& e) {
        m_fetchError = QString::fromUtf8(e.what());
        throw;
    }
    // Read before the packet is moved away.
    const int rows = next.rowCount;
    appendPacket(std::move(next));
    m_more = more;
    return rows;
}

void TClientDataSet::FetchAll()
{
    if (!m_active || !m_more)
        return;
    // Restored on both ways out, so a failed fetch does not leave the dataset in fetch-everything
    // mode.
    const int keep = PacketRecords;
    PacketRecords = -1;   // the rest in one packet
    try {
        GetNextPacket();
    } catch (...) {
        PacketRecords = keep;
        throw;
    }
    PacketRecords = keep;
}

void TClientDataSet::appendPacket(wire::PacketData data)
{
    if (data.rowCount == 0)
        return;
    if (data.fields.size() != m_defs.size()) {
        m_fetchError = QStringLiteral("%1: 后续数据包的字段不符").arg(objectName());
        throw EDatabaseError(m_fetchError);
    }
    // New records are numbered on from the existing ones, so record numbers, view entries and the
    // cursor stay valid.
    const int first = m_records;
    const int rows = data.rowCount;
    if (m_materialized) {
        for (size_t i = 0; i < data.cellCount(); ++i)
            m_cells.push_back(data.cell(i));
    } else {
        wire::appendRows(m_packet, std::move(data));
    }
    m_records += rows;
    // Only the new rows are tested, and they go to the end of the view unsorted. That is enough
    // because a sorted dataset asks for its rows in one go, both in Open and in
    // SetIndexFieldNames.
    const bool useFilter = m_filtered && m_filterTree;
    for (int r = first; r < m_records; ++r)
        if (!useFilter || filterexpr::truth(filterexpr::eval(*m_filterTree, *this, r)))
            m_view.push_back(r);
}

void TClientDataSet::LoadPacket(wire::PacketData data)
{
    m_more = false;
    m_fetchError.clear();
    setFields(data.fields);
    m_cells.clear();
    m_records = data.rowCount;
    // Moved only after the fields and the row count have been read from it.
    m_packet = std::move(data);
    m_materialized = false;
    m_active = true;
    rebuildView();
}

void TClientDataSet::setFields(const QList<wire::FieldDef>& defs)
{
    m_defs = defs;
    // This destroys the old TField objects: a pointer obtained from FindField or FieldByName must
    // not be kept across a reload, CreateDataSet or ClearFieldDefs.
    m_fields.clear();
    m_nameIndexReady = false;
    for (int i = 0; i < defs.size(); ++i)
        m_fields.push_back(std::make_unique<TField>(this, i, defs[i]));
    // A filter written for other fields is parsed again against these.
    if (!m_filterText.isEmpty())
        SetFilter(m_filterText);
}

// Switches from the read-only packet to one variant per cell, in the same row-by-row order, so
// that rows can be changed or added.
void TClientDataSet::materialize()
{
    if (m_materialized)
        return;
    // The remaining rows must come in first, while the packet is still the store they are appended
    // to.
    FetchAll();
    m_cells.resize(m_packet.cellCount());
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_cells[i] = m_packet.cell(i);
    m_packet = {};
    m_materialized = true;
}

void TClientDataSet::Close()
{
    if (!m_active)
        return;
    m_active = false;
    m_more = false;
    m_fetchError.clear();
    m_cells.clear();
    m_packet = {};
    // With the packet gone, this keeps cellText and cellNumber from reading it. Field definitions
    // and field objects outlive the close.
    m_materialized = true;
    m_records = 0;
    m_view.clear();
    m_pos = 0;
    m_eof = m_bof = true;
    // Called last, so the handler finds the dataset already closed.
    if (AfterClose)
        AfterClose(this);
}

// Only records the definition; the field can be looked up once CreateDataSet has built the field
// objects.
void TClientDataSet::AddFieldDef(const QString& name, TFieldType type, int size) { m_defs.append({name, type, size}); }

void TClientDataSet::ClearFieldDefs()
{
    Close();
    m_defs.clear();
    m_fields.clear();
    m_nameIndexReady = false;
}

void TClientDataSet::CreateDataSet()
{
    const auto defs = m_defs;
    setFields(defs);
    m_cells.clear();
    m_packet = {};
    m_materialized = true;
    m_records = 0;
    m_active = true;
    rebuildView();
}

void TClientDataSet::AppendRecord(const QVariantList& values)
{
    if (!m_active)
        throw EDatabaseError(QStringLiteral("%1: 数据集未打开").arg(objectName()));
    materialize();
    // Short lists are filled up with nulls and surplus values are ignored, so each record adds
    // exactly one cell per field, which the flat cell addressing depends on.
    for (size_t c = 0; c < m_fields.size(); ++c)
        m_cells.push_back(c < size_t(values.size()) ? values[qsizetype(c)] : QVariant());
    ++m_records;
    // The new row takes part in filter and sort, so the last visible row, where the cursor goes
    // next, need not be the new one.
    rebuildView();
    Last();
}

void TClientDataSet::EmptyDataSet()
{
    m_cells.clear();
    m_packet = {};
    m_materialized = true;
    m_records = 0;
    rebuildView();
}

int TClientDataSet::fieldIndex(const QString& name) const
{
    // Forms read a row field by field, often a hundred fields of each of hundreds of rows: the
    // first match regardless of case is found by hashing, not by comparing every name.
    if (!m_nameIndexReady) {
        m_foldedIndex.clear();
        m_exactIndex.clear();
        m_foldedIndex.reserve(qsizetype(m_fields.size()));
        m_exactIndex.reserve(qsizetype(m_fields.size()));
        for (size_t i = 0; i < m_fields.size(); ++i) {
            const QString& own = m_defs[qsizetype(i)].name;
            // Of names differing only in case the first one wins: with fields Code and CODE, a
            // lookup of CODE finds the first. The later one enters neither index.
            if (m_foldedIndex.contains(own.toCaseFolded()))
                continue;
            m_foldedIndex.insert(own.toCaseFolded(), int(i));
            m_exactIndex.insert(own, int(i));
        }
        m_nameIndexReady = true;
    }
    // Trimming lets key lists such as "Code; Name" be written with spaces.
    const QString n = name.trimmed();
    if (const auto it = m_exactIndex.constFind(n); it != m_exactIndex.constEnd())
        return it.value();
    return m_foldedIndex.value(n.toCaseFolded(), -1);
}

TField* TClientDataSet::FindField(const QString& name) const
{
    const int i = fieldIndex(name);
    return i < 0 ? nullptr : m_fields[size_t(i)].get();
}

TField* TClientDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f)
        throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), name));
    return f;
}

// Translates the cursor, a position in the view, into a record number; -1 when no row is visible.
int TClientDataSet::currentRecord() const
{
    if (m_view.empty() || m_pos < 0 || m_pos >= int(m_view.size()))
        return -1;
    return m_view[size_t(m_pos)];
}

void TClientDataSet::First()
{
    m_pos = 0;
    m_bof = true;
    // On an empty view both ends are set at once, so a loop running until the end does not start.
    m_eof = m_view.empty();
}

void TClientDataSet::Next()
{
    // Past the rows fetched: the next packets, until one brings a visible row or none is left.
    while (m_pos + 1 >= int(m_view.size()) && m_more)
        GetNextPacket();
    if (m_pos + 1 < int(m_view.size())) {
        ++m_pos;
        m_bof = false;
    } else {
        // The position stays on the last row, so after a loop the fields still read that row; only
        // the flag tells that the end was passed.
        m_eof = true;
    }
}

void TClientDataSet::Prior()
{
    if (m_pos > 0) {
        --m_pos;
        m_eof = false;
    } else {
        m_bof = true;
    }
}

void TClientDataSet::Last()
{
    // Which row is last is known only when no packet is outstanding.
    FetchAll();
    m_pos = m_view.empty() ? 0 : int(m_view.size()) - 1;
    m_eof = true;
    m_bof = m_view.empty();
}

// Bookmarks are record numbers, so they survive re-sorting and filtering, but one is valid only
// while its record is in the view. After a reload the same number means another row.
bool TClientDataSet::BookmarkValid(TBookmark b) const
{
    return b >= 0 && std::find(m_view.begin(), m_view.end(), b) != m_view.end();
}

bool TClientDataSet::GotoBookmark(TBookmark b)
{
    if (b < 0)
        return false;
    // Already there: the begin and end flags are left as they are and the search is saved.
    if (currentRecord() == b)
        return true;
    const auto it = std::find(m_view.begin(), m_view.end(), b);
    if (it == m_view.end())
        return false;
    m_pos = int(it - m_view.begin());
    m_eof = m_bof = false;
    return true;
}

void TClientDataSet::SetRecNo(int n)
{
    // Counts from 1 over the visible rows fetched so far. A number outside that range leaves the
    // cursor alone.
    if (n >= 1 && n <= int(m_view.size())) {
        m_pos = n - 1;
        m_eof = m_bof = false;
    }
}

bool TClientDataSet::Locate(const QString& keyFields, const QVariant& keyValues, int options)
{
    // A match may lie in a packet not fetched yet.
    FetchAll();
    const QStringList names = keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A single value may be passed bare; several keys need a list, such as "Code;Name" with two
    // values in the same order.
    QVariantList values = keyValues.typeId() == QMetaType::QVariantList ? keyValues.toList() : QVariantList{keyValues};
    std::vector<int> cols;
    for (const QString& n : names) {
        const int i = fieldIndex(n);
        if (i < 0)
            throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), n));
        cols.push_back(i);
    }
    if (cols.size() != size_t(values.size()))
        throw EDatabaseError(QStringLiteral("Locate: key fields and values do not match"));
    const bool ci = options & loCaseInsensitive;
    // Searches from the first visible row, wherever the cursor stands. Without a match the cursor
    // does not move.
    for (size_t p = 0; p < m_view.size(); ++p) {
        bool all = true;
        for (size_t k = 0; k < cols.size() && all; ++k) {
            const QVariant v = cell(m_view[p], cols[k]);
            // The prefix test applies to each key and works on texts, so the number 12 finds 123
            // as well.
            if (options & loPartialKey)
                all = v.toString().startsWith(values[qsizetype(k)].toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            else
                all = CompareValues(v, values[qsizetype(k)], ci) == 0;
        }
        if (all) {
            m_pos = int(p);
            m_eof = m_bof = false;
            return true;
        }
    }
    return false;
}

void TClientDataSet::SetIndexFieldNames(const QString& names)
{
    // Sorting needs all rows at hand; clearing the sort does not, and brings the rows back into
    // record order.
    if (!names.trimmed().isEmpty())
        FetchAll();
    m_indexFieldNames = names;
    rebuildView();
}

void TClientDataSet::SetFilter(const QString& text)
{
    // The text is kept even if there are no fields to resolve names against yet; setFields parses
    // it once they exist.
    m_filterText = text;
    if (text.trimmed().isEmpty() || m_fields.empty()) {
        m_filterTree.reset();
    } else {
        filterexpr::Parser p(text, [this](const QString& n) { return fieldIndex(n); });
        m_filterTree = p.parse();
    }
    if (m_filtered)
        rebuildView();
}

void TClientDataSet::SetFiltered(bool on)
{
    m_filtered = on;
    rebuildView();
}

// Builds the list of visible record numbers; the rows themselves do not move. Of records 0 to 3,
// if 1 and 3 pass the filter and 3 has the smaller key, the view is {3, 1}.
void TClientDataSet::rebuildView()
{
    m_view.clear();
    m_view.reserve(size_t(m_records));
    const bool useFilter = m_filtered && m_filterTree;
    for (int r = 0; r < m_records; ++r)
        if (!useFilter || filterexpr::truth(filterexpr::eval(*m_filterTree, *this, r)))
            m_view.push_back(r);
    if (!m_indexFieldNames.trimmed().isEmpty()) {
        std::vector<int> cols;
        for (const QString& n : m_indexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const int i = fieldIndex(n);
            // Unknown sort fields are skipped silently, whereas Locate throws for an unknown key.
            if (i >= 0)
                cols.push_back(i);
        }
        // Ascending on each key in turn, nulls first. The stable sort keeps rows with equal keys
        // in record order.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (int c : cols) {
                const int d = CompareValues(cell(a, c), cell(b, c));
                if (d)
                    return d < 0;
            }
            return false;
        });
    }
    // The cursor goes back to the first row, so a caller who wants to stay on a row has to
    // remember its bookmark and return to it.
    First();
}
