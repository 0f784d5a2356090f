#include "MasterSearch.h"
#include <QSet>

namespace tarvo::engine {
namespace {

// A short text (one or two characters) is looked up through the index's terms that begin with
// it; past this many terms the candidates would cost more than the scan they replace.
constexpr int kMaxShortTerms = 256;

// The trigram index of a table and its list of terms.
QString textIndexOf(const QString& table) { return QStringLiteral("tv_text_") + table; }

bool hasCasedNonAscii(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() >= 0x80 && (ch.toUpper() != ch || ch.toLower() != ch))
            return true;
    return false;
}

bool hasControl(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() < 0x20)
            return true;
    return false;
}

// The text one past every text that begins with `s` (its last character raised by one); empty
// when the last character cannot be raised within the Basic Multilingual Plane.
QString pastPrefix(const QString& s)
{
    if (s.isEmpty())
        return {};
    const char16_t last = s.back().unicode();
    if (last == 0xD7FF || last == 0xFFFF || QChar::isSurrogate(last))
        return {};
    QString out = s;
    out.back() = QChar(char16_t(last + 1));
    return out;
}

QString quotedPhrase(QString s)
{
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// The full-text query finding the text in the columns; empty when the index cannot answer it.
// Three characters or more: the text as a phrase of trigrams. One or two: any of the index's
// terms that begin with it (every text is stored with two trailing U+001F, so each place a
// short text occurs begins a trigram).
QString containsQuery(Db& db, const QString& index, const QStringList& columns, const QString& text, bool* none)
{
    *none = false;
    if (hasControl(text) || hasCasedNonAscii(text))
        return {};
    const QString cols = QStringLiteral("{") + columns.join(QLatin1Char(' ')) + QStringLiteral("} : ");
    if (text.toUcs4().size() >= 3)
        return cols + quotedPhrase(text);
    const QString low = text.toLower();
    const QString high = pastPrefix(low);
    if (high.isEmpty())
        return {};
    const QList<QVariantList> terms =
        db.rows(QStringLiteral("SELECT term FROM %1_terms WHERE term >= ? AND term < ? LIMIT %2").arg(index).arg(kMaxShortTerms + 1),
                {low, high});
    if (terms.size() > kMaxShortTerms)
        return {};
    if (terms.isEmpty()) {
        *none = true;
        return {};
    }
    QStringList any;
    for (const QVariantList& t : terms)
        any << quotedPhrase(t.value(0).toString());
    return cols + QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

} // namespace

QString literalLike(const QString& text, bool prefix)
{
    QString e = text;
    e.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    e.replace(QLatin1Char('%'), QLatin1String("\\%"));
    e.replace(QLatin1Char('_'), QLatin1String("\\_"));
    e.replace(QLatin1Char('['), QLatin1String("\\["));
    return prefix ? e + QLatin1Char('%') : QLatin1Char('%') + e + QLatin1Char('%');
}

QString keyOf(const QString& alias, const QString& column)
{
    return QStringLiteral("upper(rtrim(%1%2, ' '))").arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'), column);
}

bool keyRange(const QString& text, QString* low, QString* high)
{
    if (text.isEmpty() || text.back() == QLatin1Char(' ') || hasCasedNonAscii(text))
        return false;
    QString up = text;
    for (QChar& ch : up)
        if (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            ch = QChar(ch.unicode() - 32);
    *high = pastPrefix(up);
    *low = up;
    return !high->isEmpty();
}

SqlText textMatchSql(Db& db, const QString& table, const QString& alias, const TextMatch& m)
{
    const QSet<QString> cols = columnsOf(db, table);
    auto has = [&](const QString& c) { return cols.contains(c.toLower()); };

    // The exact condition: the server's LIKE and equality.
    SqlText exact;
    QStringList ors;
    const QString any = literalLike(m.text), start = literalLike(m.text, true);
    for (const QString& c : m.contains)
        if (has(c)) {
            ors << QStringLiteral("%1.%2 LIKE ? ESCAPE '\\'").arg(alias, c);
            exact.binds << any;
        }
    for (const QString& c : m.prefix)
        if (has(c)) {
            ors << QStringLiteral("%1.%2 LIKE ? ESCAPE '\\'").arg(alias, c);
            exact.binds << start;
        }
    for (const QString& c : m.equal)
        if (has(c)) {
            ors << QStringLiteral("%1.%2 = ?").arg(alias, c);
            exact.binds << m.text;
        }
    if (ors.isEmpty())
        return {QStringLiteral("(0)"), {}};
    exact.text = QStringLiteral("(") + ors.join(QStringLiteral(" OR ")) + QStringLiteral(")");

    // The candidates, one index read per kind of match; any match no index serves keeps the scan.
    SqlText cand;
    QStringList parts;
    QStringList contains;
    for (const QString& c : m.contains)
        if (has(c))
            contains << c;
    if (!contains.isEmpty()) {
        const QString index = textIndexOf(table);
        const QSet<QString> indexed = columnsOf(db, index);
        for (const QString& c : contains)
            if (!indexed.contains(c.toLower()))
                return exact;
        bool none = false;
        const QString q = containsQuery(db, index, contains, m.text, &none);
        if (q.isEmpty() && !none)
            return exact;
        if (!none) {
            parts << QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(index);
            cand.binds << q;
        }
    }
    for (const QString& c : m.prefix)
        if (has(c)) {
            QString low, high;
            if (!keyRange(m.text, &low, &high))
                return exact;
            parts << QStringLiteral("SELECT rowid FROM %1 WHERE %2 >= ? AND %2 < ?").arg(table, keyOf(QString(), c));
            cand.binds << low << high;
        }
    for (const QString& c : m.equal)
        if (has(c)) {
            parts << QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?").arg(table, c);
            cand.binds << m.text;
        }
    if (parts.isEmpty())   // no candidates at all: nothing can match
        return {QStringLiteral("(0)"), {}};
    SqlText s{QStringLiteral("(%1.rowid IN (%2) AND %3)").arg(alias, parts.join(QStringLiteral(" UNION ")), exact.text), cand.binds};
    s.binds += exact.binds;
    return s;
}

} // namespace tarvo::engine
