#pragma once
// Text searches over master data that the indexes answer instead of a scan of the table.
//
// A search keeps its exact condition (the server's LIKE: ASCII case folded, trailing blanks
// ignored) and adds in front of it a set of candidate rows read from indexes: the trigram index
// a table keeps of its searchable texts (tv_text_<table>, kept in step by triggers) for "contains",
// the upper-cased right-trimmed key of a column (an expression index) for "begins with", and the
// column's own index for "equals". The candidates are a superset of the rows the exact condition
// keeps, so the results are those of the LIKE alone; where no index can give candidates (a column
// outside the trigram index, a text the keys cannot order) the condition is the scan it was.
#include "MasterData.h"
#include "TarvoDb.h"
#include <QString>
#include <QStringList>

namespace tarvo::engine {

// A LIKE pattern (ESCAPE '\') finding the text anywhere, or with `prefix` at the start, with the
// user's %, _ and [ taken literally.
QString literalLike(const QString& text, bool prefix = false);

// One text matched against columns of a table: a row is kept when any `contains` column holds
// the text, any `prefix` column begins with it or any `equal` column equals it.
struct TextMatch
{
    QString text;   // trimmed, not empty
    QStringList contains, prefix, equal;
};

// "(…)" for rows of `alias` (a table `table`) that match: the index-read candidates, then the
// exact condition. Columns the table lacks match nothing.
SqlText textMatchSql(Db& db, const QString& table, const QString& alias, const TextMatch& m);

// The upper-cased, right-trimmed key of a column as its expression index holds it ("upper(rtrim(
// alias.Column, ' '))"), and the range [low, high) of keys that begin with `text`; false when the
// text has no such range (it ends in a blank or in a character the keys cannot follow).
QString keyOf(const QString& alias, const QString& column);
bool keyRange(const QString& text, QString* low, QString* high);

} // namespace tarvo::engine
