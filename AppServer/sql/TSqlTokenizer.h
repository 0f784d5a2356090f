#pragma once
// Splits a T-SQL text into tokens. Strings keep their quoting so they can be written out
// unchanged; names in [brackets] or "quotes" arrive unquoted; comments are dropped.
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

struct Token
{
    Tok kind = Tok::Op;
    QString text;
    QString upper;   // Word: the upper-case form, for keyword tests
    int pos = 0;     // offset in the source text
    bool is(const char* up) const { return kind == Tok::Word && upper == QLatin1String(up); }
    bool op(const char* o) const { return kind == Tok::Op && text == QLatin1String(o); }
};

// Tokenizes; returns false with *error set on an unterminated string, name or comment.
bool tokenize(const QString& text, std::vector<Token>* out, QString* error);

} // namespace tsql
