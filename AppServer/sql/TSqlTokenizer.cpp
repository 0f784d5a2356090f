#include "TSqlTokenizer.h"

namespace tsql {

static bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#' || c == u'@';
}

static bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$';
}

static bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// GO separates batches only when it stands alone on its line.
static bool aloneOnLine(const QString& s, qsizetype b, qsizetype e)
{
    for (qsizetype i = b - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (c == u'\n' || c == u'\r')
            break;
        if (!c.isSpace())
            return false;
    }
    for (qsizetype i = e; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\n' || c == u'\r')
            break;
        if (c == u';')
            continue;
        if (!c.isSpace())
            return false;
    }
    return true;
}

bool tokenize(const QString& s, std::vector<Token>* out, QString* error)
{
    out->clear();
    out->reserve(size_t(s.size() / 4 + 8));
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto fail = [&](const QString& msg) {
        if (error)
            *error = msg;
        return false;
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // comments
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n' && s[i] != u'\r')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int depth = 1;   // T-SQL block comments nest
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                return fail(QStringLiteral("unterminated comment"));
            continue;
        }
        Token t;
        t.pos = int(i);
        // strings, with N prefix
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            qsizetype j = (c == u'\'') ? i + 1 : i + 2;
            QString lit;
            lit.reserve(32);
            lit += u'\'';
            bool closed = false;
            while (j < n) {
                if (s[j] == u'\'') {
                    if (j + 1 < n && s[j + 1] == u'\'') {
                        lit += QLatin1String("''");
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                lit += s[j];
                ++j;
            }
            if (!closed)
                return fail(QStringLiteral("unterminated string starting at offset %1").arg(i));
            lit += u'\'';
            t.kind = Tok::String;
            t.text = lit;
            out->push_back(std::move(t));
            i = j;
            continue;
        }
        // bracketed and quoted names
        if (c == u'[' || c == u'"') {
            const QChar close = (c == u'[') ? u']' : u'"';
            qsizetype j = i + 1;
            QString name;
            bool closed = false;
            while (j < n) {
                if (s[j] == close) {
                    if (j + 1 < n && s[j + 1] == close) {
                        name += close;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                name += s[j];
                ++j;
            }
            if (!closed)
                return fail(QStringLiteral("unterminated name starting at offset %1").arg(i));
            t.kind = Tok::Name;
            t.text = name;
            out->push_back(std::move(t));
            i = j;
            continue;
        }
        // hexadecimal literals
        if (c == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
            qsizetype j = i + 2;
            while (j < n && isHex(s[j]))
                ++j;
            QString hex = s.mid(i + 2, j - i - 2);
            if (hex.size() % 2)
                hex.prepend(u'0');
            t.kind = Tok::Blob;
            t.text = QLatin1String("X'") + hex + QLatin1Char('\'');
            out->push_back(std::move(t));
            i = j;
            continue;
        }
        // numbers
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text = s.mid(i, j - i);
            out->push_back(std::move(t));
            i = j;
            continue;
        }
        if (isWordStart(c)) {
            qsizetype j = i + 1;
            while (j < n && isWordChar(s[j]))
                ++j;
            t.text = s.mid(i, j - i);
            t.upper = t.text.toUpper();
            t.kind = (t.upper == QLatin1String("GO") && aloneOnLine(s, i, j)) ? Tok::Go : Tok::Word;
            out->push_back(std::move(t));
            i = j;
            continue;
        }
        // bill-table placeholders: <BILL_…>
        if (c == u'<' && i + 6 < n && s.mid(i + 1, 5).compare(QLatin1String("BILL_"), Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 6;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            if (j < n && s[j] == u'>') {
                t.kind = Tok::Placeholder;
                t.text = s.mid(i + 1, j - i - 1).toUpper();
                out->push_back(std::move(t));
                i = j + 1;
                continue;
            }
        }
        // operators
        t.kind = Tok::Op;
        static const char* const two[] = {"<>", "!=", "<=", ">=", "!<", "!>", "+=", "-=", "*=", "/=", "||", nullptr};
        bool done = false;
        if (i + 1 < n) {
            for (int k = 0; two[k]; ++k) {
                if (s[i] == QLatin1Char(two[k][0]) && s[i + 1] == QLatin1Char(two[k][1])) {
                    t.text = QLatin1String(two[k]);
                    i += 2;
                    done = true;
                    break;
                }
            }
        }
        if (!done) {
            if (QStringLiteral("(),.;+-*/%=<>!&|^~:").contains(c)) {
                t.text = QString(c);
                ++i;
            } else {
                return fail(QStringLiteral("unexpected character '%1' at offset %2").arg(c).arg(i));
            }
        }
        out->push_back(std::move(t));
    }
    return true;
}

} // namespace tsql
