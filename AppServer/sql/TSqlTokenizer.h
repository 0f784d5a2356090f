#pragma once
// Splits a T-SQL text into tokens. Token texts point into the source text (which must outlive
// them) wherever the token can be written out unchanged, so tokenizing allocates almost nothing.
#include <QString>
#include <vector>

namespace tsql {

enum class Tok {
    Word,        // a plain name or keyword (also #temp and @variable names)
    Name,        // a [bracketed] or "quoted" name; text holds the name itself
    String,      // '…' or N'…'; text holds the SQLite literal ('…' with doubled quotes)
    Number,      // 12, 1.5, .5, 1e3
    Blob,        // 0x…; text holds the SQLite literal X'…'
    Op,          // punctuation and operators: ( ) , . ; + - * / % = <> != < > <= >= ! & | ^ ~
    Placeholder, // <BILL_…>; text holds the tag name (BILL_SALE)
    Go,          // a line holding only GO
};

// What the layer knows about a word, whatever its case.
enum WordFlag : unsigned char {
    KnownWord = 1,    // `upper` is the word in upper case
    Keyword = 2,      // never a name in the client's SQL
    SqliteOnly = 4,   // a SQLite keyword that T-SQL uses as a plain name: written quoted
    StatementWord = 8 // begins a statement
};

// s == a, for an ASCII literal a: the length decides most comparisons at once.
template<size_t N>
inline bool eqAscii(const QString& s, const char (&a)[N])
{
    if (s.size() != qsizetype(N - 1))
        return false;
    const QChar* d = s.constData();
    for (size_t k = 0; k + 1 < N; ++k)
        if (d[k].unicode() != char16_t(static_cast<unsigned char>(a[k])))
            return false;
    return true;
}

inline bool eqAsciiZ(const QString& s, const char* a)
{
    const qsizetype n = s.size();
    const QChar* d = s.constData();
    for (qsizetype k = 0; k < n; ++k)
        if (a[k] == 0 || d[k].unicode() != char16_t(static_cast<unsigned char>(a[k])))
            return false;
    return a[n] == 0;
}

// The upper-case form of a word the layer does not know.
inline const QString kUnknownWord;

struct Token
{
    Tok kind = Tok::Op;
    unsigned char flags = 0;
    int pos = 0;     // offset in the source text
    int len = 0;     // length in the source text
    QString text;
    // Word: the upper-case form when the word is known (KnownWord), else empty
    const QString& upper() const { return *known; }
    const QString* known = &kUnknownWord;   // the known word's form, shared by every token of that word
    template<size_t N>
    bool is(const char (&up)[N]) const { return kind == Tok::Word && (flags & KnownWord) && eqAscii(*known, up); }
    template<size_t N>
    bool op(const char (&o)[N]) const
    {
        if constexpr (N == 2)   // one character, most operators: a test short enough to inline everywhere
            return kind == Tok::Op && text.size() == 1 && text.front().unicode() == char16_t(static_cast<unsigned char>(o[0]));
        else
            return kind == Tok::Op && eqAscii(text, o);
    }
    bool keyword() const { return kind == Tok::Word && (flags & Keyword); }
};

// Tokenizes; returns false with *error set on an unterminated string, name or comment.
bool tokenize(const QString& text, std::vector<Token>* out, QString* error);

} // namespace tsql
