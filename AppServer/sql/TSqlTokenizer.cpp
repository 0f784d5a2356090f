/*
 * Splits a T-SQL text into tokens for the translator, scanning left to right in one pass. Blanks
 * and comments leave no token; anything else becomes a string, name, blob, number, word, batch
 * separator, placeholder or operator, tried in an order where the more specific form comes before
 * the general one. Words are matched against a hash table of known words, built once and shared,
 * which gives a token its upper-case spelling and flags. Most token texts are views into the
 * source string, so that string must stay alive and unchanged while the tokens are in use.
 */
#include "TSqlTokenizer.h"
#include <array>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace tsql {

namespace {

// What a word token receives when it matches: tokens point straight at `upper` and copy `flags`.
// The entries live in a static map that is not changed after it is built, so those pointers stay
// valid.
struct Known
{
    QString upper;
    unsigned char flags;
};

// Every word the translator tests for, in upper case, with what it is.
const std::unordered_map<std::string_view, Known>& knownWords()
{
    static const std::unordered_map<std::string_view, Known> m = [] {
        std::unordered_map<std::string_view, Known> r;
        auto add = [&](std::initializer_list<const char*> words, unsigned char flags) {
            for (const char* w : words) {
                // operator[] creates the entry with flags zero on first sight and finds it again
                // later, so a word named in several lists collects the flags of them all: SELECT
                // ends up with Keyword, StatementWord and KnownWord. A repeat within one list
                // changes nothing. The string_view keys point at string literals, which outlive
                // the map.
                Known& k = r[std::string_view(w)];
                k.upper = QString::fromLatin1(w);
                k.flags |= flags | KnownWord;
            }
        };
        add({"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "IN", "IS", "LIKE", "BETWEEN", "EXISTS", "WHEN", "THEN",
             "ELSE", "END", "AS", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "OUTER", "CROSS", "GROUP", "BY",
             "ORDER", "HAVING", "ASC", "DESC", "DISTINCT", "ALL", "UNION", "EXCEPT", "INTERSECT", "INTO", "VALUES",
             "SET", "UPDATE", "DELETE", "INSERT", "TOP", "WITH", "ESCAPE", "COLLATE", "ANY", "SOME", "DEFAULT",
             "PRIMARY", "KEY", "REFERENCES", "UNIQUE", "CHECK", "CONSTRAINT", "FOREIGN", "TABLE", "INDEX", "VIEW",
             "CREATE", "DROP", "ALTER", "ADD", "COLUMN", "PERCENT", "TRUNCATE", "EXEC", "EXECUTE", "IF", "BEGIN",
             "DECLARE", "PRINT", "RETURN", "WHILE", "COMMIT", "ROLLBACK", "OPTION", "FOR", "OVER", "PARTITION", "CASE"},
            Keyword);
        add({"SELECT", "INSERT", "UPDATE", "DELETE", "TRUNCATE", "IF", "BEGIN", "EXEC", "EXECUTE", "SET", "DECLARE",
             "PRINT", "CREATE", "DROP", "ALTER", "COMMIT", "ROLLBACK", "RETURN", "WHILE", "ELSE", "END"},
            StatementWord);
        add({"LIMIT", "ISNULL", "NOTNULL", "RETURNING", "NOTHING", "USING", "AUTOINCREMENT", "RAISE", "OFFSET", "GLOB",
             "REGEXP", "MATCH", "REINDEX", "VACUUM", "PRAGMA", "ANALYZE", "ATTACH", "DETACH", "INDEXED"},
            SqliteOnly);
        // These words carry no flag but KnownWord; being listed still gives their tokens a `known`
        // spelling to compare with.
        add({"NULL", "GO", "TRAN", "TRANSACTION", "WORK", "TIES", "MAX", "LATERAL", "OUTPUT", "IDENTITY", "NOCOUNT",
             "IDENTITY_INSERT", "ANSI_NULLS", "ANSI_WARNINGS", "ANSI_PADDING", "QUOTED_IDENTIFIER", "XACT_ABORT",
             "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT", "DATEFORMAT", "DATEFIRST", "LOCK_TIMEOUT",
             "DEADLOCK_PRIORITY", "ANSI_NULL_DFLT_ON", "IMPLICIT_TRANSACTIONS", "LANGUAGE", "SYSOBJECTS", "SYSCOLUMNS",
             "CURRENT_TIMESTAMP", "LEN", "DATALENGTH", "SUBSTRING", "CHARINDEX", "REPLACE", "LTRIM", "RTRIM", "UPPER",
             "LOWER", "CONVERT", "CAST", "GETDATE", "SYSDATETIME", "GETUTCDATE", "DATEDIFF", "DATEADD", "DATEPART",
             "DATENAME", "YEAR", "MONTH", "DAY", "ROUND", "FLOOR", "CEILING", "ABS", "SIGN", "CHAR", "NCHAR", "ASCII",
             "UNICODE", "SPACE", "REPLICATE", "NEWID", "ISNUMERIC", "SCOPE_IDENTITY", "OBJECT_ID", "OBJECTPROPERTY",
             "COUNT", "COUNT_BIG", "SUM", "AVG", "MIN", "MAX", "COALESCE", "NULLIF", "IFNULL"},
            0);
        return r;
    }();
    return m;
}

// The known words in an open-addressed table keyed by a hash the word loop computes as it
// folds the case: a name costs one probe and, mostly, no comparison.
constexpr int kWordMax = 32;
// Masking with kSlots - 1 stands in for a modulo, which works only for a power of two. The spare
// slots matter too: a probe for an unknown word stops at an empty one, so a full table would loop
// forever.
constexpr unsigned kSlots = 1024;   // a power of two, well above twice the known words

// One FNV-1a step. The table builder and the word loop in tokenize must both start from kHashSeed
// and feed upper-case characters in order, or known words would no longer be found.
inline unsigned wordHash(unsigned h, char c) { return (h ^ static_cast<unsigned char>(c)) * 16777619u; }
constexpr unsigned kHashSeed = 2166136261u;

struct WordTable
{
    struct Slot
    {
        const Known* known = nullptr;
        unsigned hash = 0;
        unsigned char len = 0;
        char word[kWordMax] = {};
    };
    Slot table[kSlots];

    // Linear probing from the hash's low bits, wrapping at the table's end. Hash and length are
    // compared first, so memcmp runs only on a near-certain match. `up` must already be upper case
    // and need not be zero-terminated.
    const Known* find(const char* up, int len, unsigned h) const
    {
        for (unsigned k = h & (kSlots - 1);; k = (k + 1) & (kSlots - 1)) {
            const Slot& sl = table[k];
            if (!sl.known)
                return nullptr;
            if (sl.hash == h && sl.len == len && std::memcmp(sl.word, up, size_t(len)) == 0)
                return sl.known;
        }
    }
};

// Fills the table on first use; the function-local static makes that initialisation safe between
// threads. A word whose slot is taken moves on to the next free one, the same path find() follows.
// Each word must fit in kWordMax bytes, since the copy does not check it.
const WordTable& wordTable()
{
    static const WordTable* table = [] {
        auto* w = new WordTable;
        for (const auto& [word, known] : knownWords()) {
            unsigned h = kHashSeed;
            for (char c : word)
                h = wordHash(h, c);
            unsigned k = h & (kSlots - 1);
            while (w->table[k].known)
                k = (k + 1) & (kSlots - 1);
            WordTable::Slot& sl = w->table[k];
            sl.known = &known;
            sl.hash = h;
            sl.len = static_cast<unsigned char>(word.size());
            std::memcpy(sl.word, word.data(), word.size());
        }
        return w;
    }();
    return *table;
}

// A view of n characters of s, without copying. It is valid only as long as the buffer of s, and
// it is not zero-terminated at its own end.
QString raw(const QString& s, qsizetype from, qsizetype n)
{
    return QString::fromRawData(s.constData() + from, n);
}

// Just past the quote that closes a run opened at s[open] (a doubled closing quote stands for
// itself and sets *doubled); -1 when the text ends first.
qsizetype quotedEnd(const QString& s, qsizetype open, QChar close, bool* doubled = nullptr)
{
    const qsizetype n = s.size();
    for (qsizetype j = open + 1; j < n; ++j) {
        if (s[j] != close)
            continue;
        // For 'a''b' opened at 0, the quote at 2 is followed by another at 3, so both are skipped;
        // the quote at 5 stands alone and the result is 6.
        if (j + 1 < n && s[j + 1] == close) {
            if (doubled)
                *doubled = true;
            ++j;
            continue;
        }
        return j + 1;
    }
    return -1;
}

} // namespace

static inline bool asciiLetter(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// The ASCII characters a word may hold after its first, each as its upper case (0: none), so
// one look-up both ends the word and folds its case.
static constexpr auto kWordFold = [] {
    std::array<char, 128> r{};
    for (int c = 0; c < 128; ++c)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '#' || c == '@' || c == '$')
            r[size_t(c)] = (c >= 'a' && c <= 'z') ? char(c - 32) : char(c);
    return r;
}();

// Narrower than what may follow inside a word: digits and $ can continue a word but not open one,
// so a$b is a single word while 1a starts as a number.
static inline bool isWordStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return asciiLetter(u) || u == '_' || u == '#' || u == '@';
    return c.isLetter();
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
        // A semicolon is accepted after the word but not before it, so "GO;" separates batches.
        // Anything else on the line, such as a count or a trailing comment, makes GO an ordinary
        // word.
        if (c == u';')
            continue;
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Returns false at the first text it cannot read, with the reason in *error if given; `out` then
// still holds the tokens gathered so far, including the unfinished last one. On success *error is
// left untouched. `out` is emptied first in either case.
bool tokenize(const QString& s, std::vector<Token>* out, QString* error)
{
    out->clear();
    out->reserve(size_t(s.size() / 3 + 16));
    const qsizetype n = s.size();
    const char16_t* p = reinterpret_cast<const char16_t*>(s.constData());
    const WordTable& words = wordTable();
    qsizetype i = 0;
    auto fail = [&](const QString& msg) {
        if (error)
            *error = msg;
        return false;
    };
    while (i < n) {
        const QChar c(p[i]);
        if (p[i] == u' ' || c.isSpace()) {
            ++i;
            continue;
        }
        // comments
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            // Stops at the line break without consuming it; the blank test above skips it on the
            // next round.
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
        // Added only after blanks and comments are past, so these leave no token. The reference
        // stays good because nothing else is appended in the same round. pos and len cover the
        // source spelling, which can differ from text.
        Token& t = out->emplace_back();
        t.pos = int(i);
        // strings, with N prefix: the text between the quotes is already SQLite's form
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            // This test must precede the word branch, or the N would be read as a word. The prefix
            // counts in len but not in text: N'ab' at offset 5 gives from 6 and j 10, so text is
            // 'ab' with its quotes and len is 5.
            const qsizetype from = (c == u'\'') ? i : i + 1;
            const qsizetype j = quotedEnd(s, from, u'\'');
            if (j < 0)
                return fail(QStringLiteral("unterminated string starting at offset %1").arg(i));
            t.kind = Tok::String;
            t.text = raw(s, from, j - from);
            t.len = int(j - i);
            i = j;
            continue;
        }
        // bracketed and quoted names
        if (c == u'[' || c == u'"') {
            const QChar close = (c == u'[') ? u']' : u'"';
            bool doubled = false;
            const qsizetype j = quotedEnd(s, i, close, &doubled);
            if (j < 0)
                return fail(QStringLiteral("unterminated name starting at offset %1").arg(i));
            t.kind = Tok::Name;
            // A doubled closing character needs a rewritten copy: [a]]b] becomes a]b with len 6.
            // Without one, a view between the delimiters is enough.
            if (doubled)
                t.text = s.mid(i + 1, j - i - 2).replace(QString(2, close), QString(close));
            else
                t.text = raw(s, i + 1, j - i - 2);
            t.len = int(j - i);
            i = j;
            continue;
        }
        // hexadecimal literals
        if (c == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
            qsizetype j = i + 2;
            while (j < n && isHex(s[j]))
                ++j;
            QString hex = s.mid(i + 2, j - i - 2);
            // A blob literal needs whole bytes, so an odd count of digits gets a leading zero:
            // 0xABC becomes X'0ABC'. A bare 0x becomes the empty blob X''.
            if (hex.size() % 2)
                hex.prepend(u'0');
            t.kind = Tok::Blob;
            t.text = QLatin1String("X'") + hex + QLatin1Char('\'');
            t.len = int(j - i);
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
                // The exponent is taken only when a digit follows it. In 12e+ the number stays 12,
                // and e and + become tokens of their own.
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit())
                        ++k;
                    j = k;
                }
            }
            t.kind = Tok::Number;
            t.text = raw(s, i, j - i);
            t.len = int(j - i);
            i = j;
            continue;
        }
        if (isWordStart(c)) {
            // one pass finds the word's end and folds its case into the look-up key
            char up[kWordMax];
            unsigned h = kHashSeed;
            bool ascii = true;
            qsizetype j = i;
            for (; j < n; ++j) {
                const char16_t ch = p[j];
                if (ch < 128) {
                    const char u = kWordFold[ch];
                    if (!u)
                        break;
                    // Characters past the buffer are neither stored nor hashed, but the loop goes
                    // on to find the word's end. Such long words skip the look-up below, so the
                    // cut-off key is never used.
                    if (j - i < kWordMax) {
                        up[j - i] = u;
                        h = wordHash(h, u);
                    }
                } else {
                    if (!QChar(ch).isLetterOrNumber())
                        break;
                    ascii = false;
                }
            }
            t.kind = Tok::Word;
            t.text = raw(s, i, j - i);
            t.len = int(j - i);
            const qsizetype len = j - i;
            if (ascii && len < kWordMax) {
                if (const Known* known = words.find(up, int(len), h)) {
                    t.known = &known->upper;
                    t.flags = known->flags;
                }
            }
            if (t.is("GO") && aloneOnLine(s, i, j))
                t.kind = Tok::Go;
            i = j;
            continue;
        }
        // bill-table placeholders: <BILL_…>
        if (c == u'<' && i + 6 < n && QStringView(s).mid(i + 1, 5).compare(QLatin1String("BILL_"), Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 6;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_'))
                ++j;
            // Without the closing > this is no placeholder: nothing has been consumed, and the <
            // falls through to the operators. <Bill_main> gives the text BILL_MAIN and len 11.
            if (j < n && s[j] == u'>') {
                t.kind = Tok::Placeholder;
                t.text = s.mid(i + 1, j - i - 1).toUpper();
                t.len = int(j + 1 - i);
                i = j + 1;
                continue;
            }
        }
        // operators
        t.kind = Tok::Op;
        const char16_t u = c.unicode();
        // Zero stands for the end of the text and matches none of the second characters below, so
        // a final operator is one character wide.
        const char16_t nx = i + 1 < n ? s[i + 1].unicode() : 0;
        int width = 1;
        switch (u) {
        case '<': width = (nx == '>' || nx == '=') ? 2 : 1; break;
        case '>': width = nx == '=' ? 2 : 1; break;
        case '!': width = (nx == '=' || nx == '<' || nx == '>') ? 2 : 1; break;
        case '+': case '-': case '*': case '/': width = nx == '=' ? 2 : 1; break;
        case '|': width = nx == '|' ? 2 : 1; break;
        case '(': case ')': case ',': case '.': case ';': case '%': case '=': case '&': case '^': case '~': case ':': break;
        default: return fail(QStringLiteral("unexpected character '%1' at offset %2").arg(c).arg(i));
        }
        t.text = raw(s, i, width);
        i += width;
        t.len = i - t.pos;
    }
    return true;
}

} // namespace tsql
