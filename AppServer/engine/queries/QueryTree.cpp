#include "QueryTree.h"
#include "CompanyScope.h"
#include "Rounding.h"
#include "TSqlFunctions.h"
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvo::engine {

namespace {

// Ids are five characters a level; the deepest class id has 20.
constexpr int kLevelWidth = 5;
constexpr int kDeepestClass = 20;
// How much of an account set's file a query may map (address space, not memory).
constexpr qint64 kMappedBytes = qint64(1) << 32;

QString figureDefs(const QStringList& figures)
{
    QString s = QStringLiteral("SelfID TEXT PRIMARY KEY COLLATE TSQL");
    for (const QString& f : figures)
        s += QStringLiteral(", %1 REAL").arg(f);
    return s;
}

QString sumsOf(const QStringList& figures, const QString& fn)
{
    QStringList out;
    for (const QString& f : figures)
        out << (fn.isEmpty() ? f : QStringLiteral("%1(%2)").arg(fn, f));
    return out.join(QStringLiteral(", "));
}

// RoundToDecimals(d, x), quicker: far from a half, the scaled value's nearest integer is the
// rounding and is found without the decimal text; near one, the shared rule decides.
double roundedTo(double x, int d)
{
    static const double p10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (d >= 0 && d <= 8) {
        const double scaled = x * p10[d];
        if (std::fabs(scaled) < 1e9) {
            const double n = std::nearbyint(scaled);
            if (std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) > 1e-6)
                return n / p10[d];
        }
    }
    return RoundToDecimals(d, x);
}

// tv_round(x, decimals)
void roundFunction(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_double(ctx, roundedTo(sqlite3_value_double(v[0]), sqlite3_value_int(v[1])));
}

// The figure's value as it is kept: rounded to its decimals when it has any.
QString rounded(const QString& expr, int decimals)
{
    return decimals < 0 ? expr : QStringLiteral("tv_round(%1, %2)").arg(expr).arg(decimals);
}

// The names of the columns a select gives, in order.
QStringList resultColumns(Db& db, const QString& sql)
{
    QStringList names;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr) == SQLITE_OK)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            names << QString::fromUtf8(sqlite3_column_name(st, i));
    sqlite3_finalize(st);
    return names;
}

// Whether the table has rowids (it is not declared WITHOUT ROWID).
bool hasRowid(Db& db, const QString& table)
{
    const QString sql = db.scalar(QStringLiteral("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table})
                            .toString();
    return !sql.isEmpty() && !sql.contains(QStringLiteral("WITHOUT ROWID"), Qt::CaseInsensitive);
}

// Where the first `chars` characters of a UTF-8 text end, as SQL's substr counts them; -1 when
// the text has no more than that many (SQL's length() is not above `chars`).
int prefixBytes(const char* s, int n, int chars)
{
    int seen = 0;
    for (int i = 0; i < n; ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            continue;
        if (seen == chars)
            return i;
        ++seen;
    }
    return -1;
}

// A whole tree's figures worked out in memory in one pass over the leaf rows: each leaf's values
// as its row shows them and, on every class above it (the leading five, ten, fifteen and twenty
// characters of its id), their sums, rounded as the row shows them. The ids are then ordered by
// the text collation, so the tree's rows, written in that order, find theirs without a search.
// A class's sums stand in for a leaf whose id equals the class's, and of two ids the collation
// takes as one, the longer level's and then the later one by its bytes: what a table of the
// figures keyed by the collated id kept.
class TreeFigures
{
public:
    explicit TreeFigures(int figures) : m_n(figures) {}

    // Steps the leaf rows (the id, then one value per figure) to their end, rounding each value
    // to its `decimals` (-1: as it is). Throws DbError.
    void readLeaves(Db::CachedStatement& st, const QList<int>& decimals)
    {
        roundLeavesTo(decimals);
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            sqlite3_stmt* row = st.get();
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
            addLeaf(text ? text : "", text ? sqlite3_column_bytes(row, 0) : 0, row, 1);
        }
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st.get()))).toStdString());
    }

    // The decimals each leaf value is rounded to as addLeaf reads it (-1: as it is).
    void roundLeavesTo(const QList<int>& decimals)
    {
        m_leafDecimals.assign(size_t(m_n), -1);
        for (int i = 0; i < m_n; ++i)
            m_leafDecimals[size_t(i)] = decimals.value(i, -1);
    }

    // A leaf of the id with its values in the row's columns from `first` on (NULL: none), added
    // to its own figures and to the sums of every class above it.
    void addLeaf(const char* id, int bytes, sqlite3_stmt* row, int first)
    {
        const int leaf = addNode(id, bytes, 0);
        for (int i = 0; i < m_n; ++i)
            // Through the value: the column calls' checks cost more than the sums on a long pass.
            if (sqlite3_value* cell = sqlite3_column_value(row, first + i); sqlite3_value_type(cell) != SQLITE_NULL)
                setLeafValue(leaf, i, sqlite3_value_double(cell));
        addToClasses(leaf, id, bytes);
    }

    // The same with the values in memory (`has` null: every value set).
    void addLeaf(const char* id, int bytes, const double* values, const unsigned char* has)
    {
        const int leaf = addNode(id, bytes, 0);
        for (int i = 0; i < m_n; ++i)
            if (!has || has[i])
                setLeafValue(leaf, i, values[i]);
        addToClasses(leaf, id, bytes);
    }

private:
    void setLeafValue(int leaf, int i, double v)
    {
        const int d = m_leafDecimals[size_t(i)];
        m_values[size_t(leaf) * m_n + i] = d < 0 ? v : roundedTo(v, d);
        m_has[size_t(leaf) * m_n + i] = 1;
    }

    void addToClasses(int leaf, const char* id, int bytes)
    {
        for (int level = 0; level < kLevels; ++level) {
            const int cut = prefixBytes(id, bytes, (level + 1) * kLevelWidth);
            if (cut < 0)
                break;
            // Leaves come mostly in their classes' order: the class of the leaf before is this
            // one's as a rule.
            int node = m_lastClass[level];
            if (node < 0 || m_nodes[size_t(node)].bytes != cut || std::memcmp(m_ids.data() + m_nodes[size_t(node)].at, id, size_t(cut)) != 0) {
                const auto it = m_classes.try_emplace(std::string(id, size_t(cut)), -1).first;
                if (it->second < 0)
                    it->second = addNode(id, cut, level + 1);
                node = m_lastClass[level] = it->second;
            }
            for (int i = 0; i < m_n; ++i)
                if (m_has[size_t(leaf) * m_n + i]) {
                    m_values[size_t(node) * m_n + i] += m_values[size_t(leaf) * m_n + i];
                    m_has[size_t(node) * m_n + i] = 1;
                }
        }
    }

public:
    // Rounds the class sums to their figures' decimals and orders the ids. Throws DbError when
    // the leaf rows gave one leaf twice.
    void finish(const QList<int>& decimals)
    {
        for (size_t k = 0; k < m_nodes.size(); ++k)
            if (m_nodes[k].level > 0)
                for (int i = 0; i < m_n; ++i) {
                    const int d = decimals.value(i, -1);
                    if (m_has[k * m_n + i] && d >= 0)
                        m_values[k * m_n + i] = roundedTo(m_values[k * m_n + i], d);
                }
        auto before = [&](int a, int b) {
            const int c = compare(a, b);
            if (c != 0)
                return c < 0;
            const Node &x = m_nodes[size_t(a)], &y = m_nodes[size_t(b)];
            if (x.level != y.level)
                return x.level < y.level;
            const int m = std::memcmp(m_ids.data() + x.at, m_ids.data() + y.at, size_t(std::min(x.bytes, y.bytes)));
            return m != 0 ? m < 0 : x.bytes < y.bytes;
        };
        // The leaves most often come in the collation's order already; the classes are few.
        std::vector<int> leaves, classes;
        for (int k = 0; k < int(m_nodes.size()); ++k)
            (m_nodes[size_t(k)].level == 0 ? leaves : classes).push_back(k);
        if (!std::is_sorted(leaves.begin(), leaves.end(), before))
            std::sort(leaves.begin(), leaves.end(), before);
        std::sort(classes.begin(), classes.end(), before);
        std::vector<int> all(m_nodes.size());
        std::merge(leaves.begin(), leaves.end(), classes.begin(), classes.end(), all.begin(), before);
        m_order.clear();
        for (size_t k = 0; k < all.size(); ++k) {
            const bool sameAsNext = k + 1 < all.size() && compare(all[k], all[k + 1]) == 0;
            if (sameAsNext && m_nodes[size_t(all[k + 1])].level == 0)
                throw DbError("the leaf figures give one leaf twice: " + std::string(m_ids.data() + m_nodes[size_t(all[k])].at,
                                                                                     size_t(m_nodes[size_t(all[k])].bytes)));
            if (!sameAsNext)
                m_order.push_back(all[k]);
        }
        m_next = 0;
    }

    // The values of the id and whether each is set (nullptr: the id has none). Quick when asked
    // in the collation's order.
    const double* find(const char* id, int bytes, const unsigned char** has)
    {
        const size_t n = m_order.size();
        auto cmp = [&](size_t k) {
            const Node& x = m_nodes[size_t(m_order[k])];
            return tsql::compareText(m_ids.data() + x.at, x.bytes, id, bytes);
        };
        size_t lo = 0, hi = n;
        if (m_next < n) {
            const int c = cmp(m_next);
            if (c == 0)
                return hit(m_next, has);
            if (c > 0 && (m_next == 0 || cmp(m_next - 1) < 0))
                return nullptr;
            if (c > 0)
                hi = m_next;
            else
                lo = m_next + 1;
        } else if (n > 0 && cmp(n - 1) < 0) {
            return nullptr;
        }
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (cmp(mid) < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        m_next = lo;
        if (lo < n && cmp(lo) == 0)
            return hit(lo, has);
        return nullptr;
    }

private:
    struct Node
    {
        qsizetype at;   // where the id lies in m_ids
        int bytes;
        int level;      // 0 a leaf; 1-4 a class of 5-20 characters
    };

    int addNode(const char* id, int bytes, int level)
    {
        const int k = int(m_nodes.size());
        m_nodes.push_back({qsizetype(m_ids.size()), bytes, level});
        m_ids.append(id, size_t(bytes));
        m_values.resize(m_values.size() + size_t(m_n), 0.0);
        m_has.resize(m_has.size() + size_t(m_n), 0);
        return k;
    }

    int compare(int a, int b) const
    {
        const Node &x = m_nodes[size_t(a)], &y = m_nodes[size_t(b)];
        return tsql::compareText(m_ids.data() + x.at, x.bytes, m_ids.data() + y.at, y.bytes);
    }

    const double* hit(size_t k, const unsigned char** has)
    {
        m_next = k + 1;
        *has = &m_has[size_t(m_order[k]) * m_n];
        return &m_values[size_t(m_order[k]) * m_n];
    }

    int m_n;
    std::string m_ids;
    std::vector<Node> m_nodes;
    std::vector<double> m_values;
    std::vector<unsigned char> m_has;
    std::unordered_map<std::string, int> m_classes;
    static constexpr int kLevels = kDeepestClass / kLevelWidth;
    int m_lastClass[kLevels] = {-1, -1, -1, -1};   // the class of each level the last leaf was under
    std::vector<int> m_leafDecimals;
    std::vector<int> m_order;   // the nodes by their ids in the collation's order, one per id
    size_t m_next = 0;          // where the next look-up starts
};

// A value of one cell as a record gave it, kept to be written again.
struct KeptCell
{
    int type = SQLITE_INTEGER;
    qint64 integer = 0;
    double real = 0;
    std::string bytes;
};

// The value as a cell of COALESCE(value, 0).
KeptCell keptCell(sqlite3_value* v)
{
    KeptCell c;
    c.type = sqlite3_value_type(v);
    switch (c.type) {
    case SQLITE_INTEGER: c.integer = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: c.real = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = c.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        c.bytes.assign(p ? static_cast<const char*>(p) : "", size_t(sqlite3_value_bytes(v)));
        break;
    }
    default: c.type = SQLITE_INTEGER; break;
    }
    return c;
}

void writeKept(wire::PacketWriter& w, const KeptCell& c)
{
    switch (c.type) {
    case SQLITE_FLOAT: w.real(c.real); break;
    case SQLITE_TEXT: w.textUtf8(c.bytes.data(), int(c.bytes.size())); break;
    case SQLITE_BLOB: w.bytes(c.bytes.data(), int(c.bytes.size())); break;
    default: w.integer(c.integer); break;
    }
}

wire::FieldType fieldTypeOf(const KeptCell& c)
{
    switch (c.type) {
    case SQLITE_FLOAT: return wire::FieldType::Float;
    case SQLITE_TEXT: return wire::FieldType::String;
    case SQLITE_BLOB: return wire::FieldType::Blob;
    default: return wire::FieldType::Integer;
    }
}

// The whole tree's rows from one select of the records in the tree's order: the figures kept in
// memory and the rows' numbers are written into each row as it is encoded, so nothing is written
// to a table to be read back. The select gives every column of the rows, with stand-ins where
// this stream writes the cell: the parent's index id, the row number and the figures. A parent's
// index id is the class's own, remembered as the class went by (a class comes before the rows
// under it), else read by key once.
// With the figures known, the rows stream as they are asked for. Otherwise the same select also
// gives each leaf's figures (after the row's columns, then the figures' id, NULL for none): the
// rows are stepped once, their own cells encoded and their leaves summed as they go, and each row
// is then written with its figures.
class TreeRowStream : public RowStream
{
public:
    static constexpr int kParentIndexColumn = 5, kRowNumberColumn = 6, kFirstFigure = 9;

    // `parentIndex`: the SELECT of a record's index id by its SelfID (empty: no index ids, 0).
    TreeRowStream(Db& db, Db::CachedStatement rows, std::unique_ptr<TreeFigures> tree, int figures, const QString& parentIndex)
        : RowStream(std::move(rows), WritesItsRows{}), m_tree(std::move(tree)), m_n(figures)
    {
        if (!parentIndex.isEmpty())
            m_parentIndex = db.statement(parentIndex);
        start();
    }

    // One pass: `rows` gives the rows' columns, then the leaf's `figures` values and their id.
    // The tree's leaf values are rounded as it says; `decimals` round the class sums.
    TreeRowStream(Db& db, Db::CachedStatement rows, std::unique_ptr<TreeFigures> tree, int figures, const QList<int>& decimals,
                  const QString& parentIndex)
        : RowStream(WritesItsRows{}), m_tree(std::move(tree)), m_n(figures)
    {
        if (!parentIndex.isEmpty())
            m_parentIndex = db.statement(parentIndex);
        sqlite3_stmt* st = rows.get();
        const int columns = sqlite3_column_count(st) - figures - 1;
        // Each row's own cells: those before the figures, then those after.
        wire::PacketWriter own(QByteArray(), 0, 1 << 20);
        struct Spans
        {
            qsizetype at, figuresAt, end;
            qsizetype idAt;
            int idBytes;
        };
        std::vector<Spans> spans;
        std::string ids;
        QList<wire::FieldDef> fields;
        const qint64 limit = packetLimit();
        int rc = rows.step();
        const bool any = rc == SQLITE_ROW;
        fields = statementFields(st, columns, any);
        fields[kRowNumberColumn].type = wire::FieldType::Integer;
        if (any)
            fields[kParentIndexColumn].type = fieldTypeOf(parentIndexOf(st));
        while (rc == SQLITE_ROW) {
            Spans r;
            r.at = own.bytes();
            writeOwnCells(own, st, 0, kFirstFigure);
            r.figuresAt = own.bytes();
            writeOwnCells(own, st, kFirstFigure + m_n, columns);
            r.end = own.bytes();
            if (limit > 0 && r.end > limit)
                throw DbError("the result is larger than one call may prepare");
            const char* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r.idAt = qsizetype(ids.size());
            r.idBytes = sqlite3_column_bytes(st, 0);
            ids.append(id ? id : "", size_t(r.idBytes));
            spans.push_back(r);
            if (sqlite3_column_int64(st, 2) == 0 && sqlite3_column_type(st, columns + m_n) != SQLITE_NULL)
                m_tree->addLeaf(ids.data() + r.idAt, r.idBytes, st, columns);
            rc = rows.step();
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqlite3_errmsg(sqlite3_db_handle(st)));
        m_tree->finish(decimals);
        const int ownCells = columns - m_n;
        for (size_t k = 0; k < spans.size(); ++k) {
            const Spans& r = spans[k];
            const unsigned char* has = nullptr;
            const double* values = m_tree->find(ids.data() + r.idAt, r.idBytes, &has);
            if (k == 0)
                figureTypes(fields, values, has);
            wire::PacketWriter& w = rowCells();
            w.encodedCells(own.data() + r.at, r.figuresAt - r.at, kFirstFigure);
            writeFigures(w, st, values, has);
            w.encodedCells(own.data() + r.figuresAt, r.end - r.figuresAt, ownCells - kFirstFigure);
            endRow();
        }
        setFieldList(wire::PacketWriter::encodeFields(fields));
    }

    // One level in one pass over its rows: `rows` gives the rows' columns, and every row is
    // stepped and encoded here. The rows' own visible leaves under the node (`node`, UTF-8; empty:
    // the root) go to `addLeaves`, which gives the tree every leaf; each row is then written with
    // its figures. With `figuredOnly`, a row whose figures are all 0 or none is no row and takes no
    // number; the field types are those of the first row written.
    struct OneLevel
    {
        QByteArray node;
        bool figuredOnly = false;
        QList<int> decimals;   // the class sums' (TreeFigures::finish)
    };
    using OwnLeaves = std::vector<std::pair<const char*, int>>;   // the leaves' ids in the rows' order
    TreeRowStream(Db& db, Db::CachedStatement rows, std::unique_ptr<TreeFigures> tree, int figures, const OneLevel& how,
                  const std::function<void(TreeFigures&, const OwnLeaves&)>& addLeaves, const QString& parentIndex)
        : RowStream(WritesItsRows{}), m_tree(std::move(tree)), m_n(figures)
    {
        if (!parentIndex.isEmpty())
            m_parentIndex = db.statement(parentIndex);
        sqlite3_stmt* st = rows.get();
        const int columns = sqlite3_column_count(st);
        int nodeChars = 0;
        for (char ch : how.node)
            nodeChars += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
        // Each row's own cells: those before its number, those up to the figures, those after.
        wire::PacketWriter own(QByteArray(), 0, 1 << 20);
        struct Spans
        {
            qsizetype at, numberAt, figuresAt, end;
            qsizetype idAt;
            int idBytes;
            wire::FieldType parentIndex;
        };
        std::vector<Spans> spans;
        std::string ids;
        std::vector<size_t> leafRows;
        QList<wire::FieldDef> firstFields;
        const qint64 limit = packetLimit();
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            if (spans.empty())
                firstFields = statementFields(st, columns, true);
            Spans r;
            r.at = own.bytes();
            for (int c = 0; c < kRowNumberColumn; ++c)
                if (c == kParentIndexColumn)
                    writeKept(own, parentIndexOf(st));
                else
                    writeColumnCell(own, st, c);
            r.numberAt = own.bytes();
            for (int c = kRowNumberColumn + 1; c < kFirstFigure; ++c)
                writeColumnCell(own, st, c);
            r.figuresAt = own.bytes();
            for (int c = kFirstFigure + m_n; c < columns; ++c)
                writeColumnCell(own, st, c);
            r.end = own.bytes();
            if (limit > 0 && r.end > limit)
                throw DbError("the result is larger than one call may prepare");
            r.parentIndex = fieldTypeOf(parentIndexOf(st));
            const char* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            r.idAt = qsizetype(ids.size());
            r.idBytes = sqlite3_column_bytes(st, 0);
            ids.append(id ? id : "", size_t(r.idBytes));
            const bool klass = sqlite3_column_int64(st, 2) != 0;
            if (klass && m_parentIndex.get())
                m_classIndex.try_emplace(ids.substr(size_t(r.idAt)), keptCell(sqlite3_column_value(st, kParentIndexColumn - 1)));
            // As SQL's length(T.SelfID) > length(node) AND substr(T.SelfID, 1, length(node)) = node.
            const int cut = prefixBytes(ids.data() + r.idAt, r.idBytes, nodeChars);
            if (!klass && (how.node.isEmpty() || (cut == how.node.size() && std::memcmp(ids.data() + r.idAt, how.node.constData(), size_t(cut)) == 0)))
                leafRows.push_back(spans.size());
            spans.push_back(r);
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqlite3_errmsg(sqlite3_db_handle(st)));
        OwnLeaves leaves;
        leaves.reserve(leafRows.size());
        for (size_t k : leafRows)
            leaves.emplace_back(ids.data() + spans[k].idAt, spans[k].idBytes);
        addLeaves(*m_tree, leaves);
        m_tree->finish(how.decimals);

        QList<wire::FieldDef> fields;
        bool typed = false;
        for (size_t k = 0; k < spans.size(); ++k) {
            const Spans& r = spans[k];
            const char* id = ids.data() + r.idAt;
            const unsigned char* has = nullptr;
            const double* values = m_tree->find(id, r.idBytes, &has);
            if (how.figuredOnly) {
                bool any = false;
                for (int i = 0; values && i < m_n && !any; ++i)
                    any = has[i] && values[i] != 0;
                if (!any)
                    continue;
            }
            if (!typed) {
                fields = k == 0 ? firstFields : fieldsOfRow(rows, columns, k);
                fields[kRowNumberColumn].type = wire::FieldType::Integer;
                fields[kParentIndexColumn].type = r.parentIndex;
                figureTypes(fields, values, has);
                typed = true;
            }
            // A record a further join gives twice keeps its one number.
            if (m_rowNumber == 0 || m_lastId.size() != size_t(r.idBytes) || std::memcmp(m_lastId.data(), id, size_t(r.idBytes)) != 0) {
                ++m_rowNumber;
                m_lastId.assign(id, size_t(r.idBytes));
            }
            wire::PacketWriter& w = rowCells();
            w.encodedCells(own.data() + r.at, r.numberAt - r.at, kRowNumberColumn);
            w.integer(m_rowNumber);
            w.encodedCells(own.data() + r.numberAt, r.figuresAt - r.numberAt, kFirstFigure - kRowNumberColumn - 1);
            writeFigures(w, st, values, has);
            w.encodedCells(own.data() + r.figuresAt, r.end - r.figuresAt, columns - kFirstFigure - m_n);
            endRow();
        }
        if (!typed) {
            fields = statementFields(st, columns, false);
            fields[kRowNumberColumn].type = wire::FieldType::Integer;
        }
        setFieldList(wire::PacketWriter::encodeFields(fields));
    }

    // The rows numbered so far.
    int numbered() const { return m_rowNumber; }

protected:
    QByteArray fieldList(sqlite3_stmt* st, int columns, bool haveRow) override
    {
        QList<wire::FieldDef> fields = statementFields(st, columns, haveRow);
        fields[kRowNumberColumn].type = wire::FieldType::Integer;
        if (haveRow) {
            fields[kParentIndexColumn].type = fieldTypeOf(parentIndexOf(st));
            const unsigned char* has = nullptr;
            const double* values = figuresOf(st, &has);
            figureTypes(fields, values, has);
        }
        return wire::PacketWriter::encodeFields(fields);
    }

    void writeRow(wire::PacketWriter& w, sqlite3_stmt* st) override
    {
        writeOwnCells(w, st, 0, kFirstFigure);
        const unsigned char* has = nullptr;
        const double* values = figuresOf(st, &has);
        writeFigures(w, st, values, has);
        writeOwnCells(w, st, kFirstFigure + m_n, sqlite3_column_count(st));
    }

private:
    // The fields as the select's row `k` (from 0) gives them, stepped to again: the same rows,
    // read in the same transaction.
    static QList<wire::FieldDef> fieldsOfRow(Db::CachedStatement& rows, int columns, size_t k)
    {
        sqlite3_stmt* st = rows.get();
        sqlite3_reset(st);
        for (size_t i = 0; i <= k; ++i)
            if (rows.step() != SQLITE_ROW)
                throw DbError("the rows changed while they were read");
        QList<wire::FieldDef> fields = statementFields(st, columns, true);
        sqlite3_reset(st);
        return fields;
    }

    // The row's cells of the columns [from, to) but the figures: the row number and parent's
    // index id from here, the rest as the select gives them. The row's number is taken as its
    // first cell is written.
    void writeOwnCells(wire::PacketWriter& w, sqlite3_stmt* st, int from, int to)
    {
        for (int c = from; c < to; ++c) {
            if (c == 0)
                numberRow(st);
            if (c == kParentIndexColumn)
                writeKept(w, parentIndexOf(st));
            else if (c == kRowNumberColumn)
                w.integer(m_rowNumber);
            else
                writeColumnCell(w, st, c);
        }
        if (from == 0 && m_parentIndex.get() && sqlite3_column_int64(st, 2) != 0)
            m_classIndex.try_emplace(m_lastId, keptCell(sqlite3_column_value(st, kParentIndexColumn - 1)));
    }

    void numberRow(sqlite3_stmt* st)
    {
        const char* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int bytes = sqlite3_column_bytes(st, 0);
        // A record a further join gives twice keeps its one number.
        if (m_rowNumber == 0 || m_lastId.size() != size_t(bytes) || std::memcmp(m_lastId.data(), id, size_t(bytes)) != 0) {
            ++m_rowNumber;
            m_lastId.assign(id ? id : "", size_t(bytes));
        }
    }

    // A figure of a column the call's mask names (a cost) goes out as NULL, as a select's would.
    void writeFigures(wire::PacketWriter& w, sqlite3_stmt* st, const double* values, const unsigned char* has) const
    {
        for (int i = 0; i < m_n; ++i)
            if (maskedColumn(st, kFirstFigure + i))
                w.null();
            else if (values && has[i])
                w.real(values[i]);
            else
                w.integer(0);
    }

    // COALESCE(figure, 0) takes its type from the first row's value.
    void figureTypes(QList<wire::FieldDef>& fields, const double* values, const unsigned char* has) const
    {
        for (int i = 0; i < m_n; ++i)
            fields[kFirstFigure + i].type = values && has[i] ? wire::FieldType::Float : wire::FieldType::Integer;
    }

    const double* figuresOf(sqlite3_stmt* st, const unsigned char** has)
    {
        return m_tree->find(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0), has);
    }

    // COALESCE(the index id of the record the row's ParentID names, 0).
    const KeptCell& parentIndexOf(sqlite3_stmt* st)
    {
        static const KeptCell none;
        if (!m_parentIndex.get())
            return none;
        const char* parent = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string key(parent ? parent : "", size_t(sqlite3_column_bytes(st, 1)));
        const auto it = m_classIndex.find(key);
        if (it != m_classIndex.end())
            return it->second;
        sqlite3_stmt* q = m_parentIndex.get();
        sqlite3_bind_value(q, 1, sqlite3_column_value(st, 1));
        const int rc = stepStatement(q);
        KeptCell c;
        if (rc == SQLITE_ROW)
            c = keptCell(sqlite3_column_value(q, 0));
        sqlite3_reset(q);
        sqlite3_clear_bindings(q);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            throw DbError(sqlite3_errmsg(sqlite3_db_handle(q)));
        return m_classIndex.emplace(key, std::move(c)).first->second;
    }

    std::unique_ptr<TreeFigures> m_tree;
    int m_n;
    Db::CachedStatement m_parentIndex;
    std::unordered_map<std::string, KeptCell> m_classIndex;   // by the record's SelfID as it is spelt
    int m_rowNumber = 0;
    std::string m_lastId;
};

// Whether SQL of the rows' select names the numbered rows (alias O or N), which only the rows
// written to a table give.
bool namesNumberedRows(const QString& sql)
{
    static const QRegularExpression alias(QStringLiteral("(^|[^A-Za-z0-9_])[NnOo]\\."));
    return alias.match(sql).hasMatch();
}

// The select list of rows whose figures are written in from memory, with stand-ins where the
// stream writes the cell (the parent's index id, the row number, the figures), then spec.columns.
QString rowsFromMemory(const QueryTreeSpec& spec, const QSet<QString>& cols)
{
    QString select = QStringLiteral("SELECT T.SelfID, T.ParentID, T.NodeSum, length(T.SelfID) / %1 AS NodeIndex, %2 AS IndexID, "
                                    "0 AS ParentIndexID, 0 AS RecNo, T.CodeName, T.LongName")
                         .arg(kLevelWidth)
                         .arg(cols.contains(QStringLiteral("indexid")) ? QStringLiteral("T.IndexID") : QStringLiteral("0"));
    for (const QString& f : spec.figureColumns)
        select += QStringLiteral(", 0 AS %1").arg(f);
    if (!spec.columns.isEmpty())
        select += QStringLiteral(", ") + spec.columns;
    return select;
}

// The SELECT of a record's index id by its SelfID, for the rows' parents (empty: no index ids).
QString parentIndexFromMemory(const QString& table, const QSet<QString>& cols)
{
    return cols.contains(QStringLiteral("indexid")) ? QStringLiteral("SELECT P.IndexID FROM %1 P WHERE P.SelfID = ?").arg(table) : QString();
}

// One level with the leaf figures in memory. Each leaf is checked against its record as a join
// of the figures to the records checks it (a visible leaf record under the node whose id the
// collation takes as the leaf's) and counts under the record's own id; every class level is
// summed in memory, and the node's children stream from one select of their records. Nothing is
// written to a table: a table made or dropped would also expire every statement the connection
// keeps.
std::unique_ptr<RowStream> oneLevelFromMemory(Db& db, const QueryTreeSpec& spec, const QString& node, const QString& visible,
                                              const QVariantList& visibleBinds, const QSet<QString>& cols, int* count)
{
    const QString& t = spec.table;
    const LeafFigureRows& leaves = *spec.leaves;
    const size_t n = size_t(spec.figureColumns.size());
    if (size_t(leaves.figures) != n || leaves.values.size() != leaves.ids.size() * n
        || (!leaves.has.empty() && leaves.has.size() != leaves.values.size()))
        throw DbError("the leaf figures in memory do not match the tree's figures");
    // One read of the records for the rows and the leaves' look-ups: one state of them, and not a
    // transaction of its own for every look-up.
    db.exec(QStringLiteral("SAVEPOINT qt_level"));
    std::unique_ptr<TreeRowStream> stream;
    try {
        auto tree = std::make_unique<TreeFigures>(int(n));
        // A leaf's values are rounded as its row shows them, and a class is the sum of those.
        tree->roundLeavesTo(spec.figureDecimals);
        // A leaf's record is a visible leaf under the node whose id the collation takes as the
        // leaf's. The node's own leaves, among its rows in the collation's order, hold most of
        // them; any other is looked up by its id.
        auto addLeaves = [&](TreeFigures& figures, const TreeRowStream::OwnLeaves& own) {
            QString leafRecord = QStringLiteral("T.NodeSum = 0 AND %1").arg(visible);
            QVariantList leafBinds = visibleBinds;
            if (node != kRoot) {
                leafRecord += QStringLiteral(" AND length(T.SelfID) > length(?) AND substr(T.SelfID, 1, length(?)) = ?");
                leafBinds << node << node << node;
            }
            Db::CachedStatement find;
            for (size_t k = 0; k < leaves.ids.size(); ++k) {
                const std::string& id = leaves.ids[k];
                const double* values = &leaves.values[k * n];
                const unsigned char* has = leaves.has.empty() ? nullptr : &leaves.has[k * n];
                const auto at = std::lower_bound(own.begin(), own.end(), id, [](const std::pair<const char*, int>& o, const std::string& x) {
                    return tsql::compareText(o.first, o.second, x.data(), int(x.size())) < 0;
                });
                if (at != own.end() && tsql::compareText(at->first, at->second, id.data(), int(id.size())) == 0) {
                    figures.addLeaf(at->first, at->second, values, has);
                    continue;
                }
                if (!find.get())
                    find = db.statement(QStringLiteral("SELECT T.SelfID FROM %1 T WHERE T.SelfID = ? AND %2").arg(t, leafRecord),
                                        QVariantList{QString()} + leafBinds);
                sqlite3_stmt* st = find.get();
                sqlite3_reset(st);
                sqlite3_bind_text(st, 1, id.data(), int(id.size()), SQLITE_STATIC);
                const int rc = find.step();
                if (rc == SQLITE_ROW)
                    figures.addLeaf(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), sqlite3_column_bytes(st, 0), values, has);
                else if (rc != SQLITE_DONE)
                    throw DbError(sqlite3_errmsg(sqlite3_db_handle(st)));
            }
            if (find.get()) {
                sqlite3_reset(find.get());
                sqlite3_clear_bindings(find.get());
            }
        };
        QString select = rowsFromMemory(spec, cols) + QStringLiteral(" FROM %1 T").arg(t);
        if (!spec.joins.isEmpty())
            select += QLatin1Char(' ') + spec.joins;
        select += QStringLiteral(" WHERE %1 AND T.ParentID = ? ORDER BY T.SelfID").arg(visible);
        QVariantList binds = visibleBinds;
        binds << node;
        const TreeRowStream::OneLevel how{node == kRoot ? QByteArray() : node.toUtf8(), spec.figuredRowsOnly, spec.figureDecimals};
        stream = std::make_unique<TreeRowStream>(db, db.statement(select, binds), std::move(tree), int(n), how, addLeaves,
                                                 parentIndexFromMemory(t, cols));
    } catch (...) {
        // Not through exec(): the fault hook must not leave the save point open behind a failure.
        sqlite3_exec(db.handle(), "ROLLBACK TO qt_level; RELEASE qt_level", nullptr, nullptr, nullptr);
        throw;
    }
    db.exec(QStringLiteral("RELEASE qt_level"));
    if (count)
        *count = stream->numbered();
    return stream;
}

// Numbers the rows of `rows` (the keys of qt_order, in their order) into qt_order with their
// figures from `tree`; with `figuredOnly`, only the rows with a figure other than 0. Returns the
// number written. Throws DbError.
qint64 writeTreeRows(Db& db, const QString& rows, const QVariantList& binds, const QString& keyList, const QStringList& figs,
                     bool figuredOnly, TreeFigures& tree)
{
    QString marks;
    const int keys = int(keyList.count(QLatin1Char(',')) + 1), n = int(figs.size());
    for (int i = 0; i < keys + n; ++i)
        marks += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    // One save point over the rows: each insert is not a transaction of its own.
    db.exec(QStringLiteral("SAVEPOINT qt_rows"));
    qint64 written = 0;
    try {
        Db::CachedStatement read = db.statement(rows, binds);
        Db::CachedStatement ins =
            db.statement(QStringLiteral("INSERT INTO temp.qt_order (%1, %2) VALUES (%3)").arg(keyList, figs.join(QStringLiteral(", ")), marks));
        sqlite3_stmt* r = read.get();
        sqlite3_stmt* w = ins.get();
        int rc;
        while ((rc = read.step()) == SQLITE_ROW) {
            const unsigned char* has = nullptr;
            const double* values = tree.find(reinterpret_cast<const char*>(sqlite3_column_text(r, 0)), sqlite3_column_bytes(r, 0), &has);
            if (figuredOnly) {
                bool any = false;
                for (int i = 0; values && i < n && !any; ++i)
                    any = has[i] && values[i] != 0;
                if (!any)
                    continue;
            }
            for (int i = 0; i < keys; ++i)
                sqlite3_bind_value(w, i + 1, sqlite3_column_value(r, i));
            for (int i = 0; i < n; ++i)
                if (values && has[i])
                    sqlite3_bind_double(w, keys + i + 1, values[i]);
                else
                    sqlite3_bind_null(w, keys + i + 1);
            if (ins.step() != SQLITE_DONE)
                throw DbError(db.lastError().toStdString());
            sqlite3_reset(w);
            ++written;
        }
        if (rc != SQLITE_DONE)
            throw DbError(db.lastError().toStdString());
    } catch (...) {
        // Not through exec(): the fault hook must not leave the save point open behind a failure.
        sqlite3_exec(db.handle(), "ROLLBACK TO qt_rows; RELEASE qt_rows", nullptr, nullptr, nullptr);
        throw;
    }
    db.exec(QStringLiteral("RELEASE qt_rows"));
    return written;
}

} // namespace

void installRounding(Db& db)
{
    // Once per connection: registering it again would expire every statement the connection keeps.
    db.addFunction("tv_round", 2, roundFunction);
}

bool takesLeavesInMemory(Db& db, const QueryTreeSpec& spec)
{
    return spec.rows == TreeRows::Children && !spec.figureColumns.isEmpty() && spec.matches.text.isEmpty() && spec.outerColumns.isEmpty()
        && spec.outerOrder.isEmpty() && !namesNumberedRows(spec.columns) && !namesNumberedRows(spec.joins)
        && columnsOf(db, spec.table).contains(QStringLiteral("parentid"));
}

std::unique_ptr<RowStream> streamQueryTree(Db& db, const QueryTreeSpec& spec, int* count)
{
    installRounding(db);
    // A tree's figures read most of the stock's pages: mapped, they are read in place instead of
    // copied through the connection's small page cache one system call at a time.
    db.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(kMappedBytes));
    const QString t = spec.table;
    const QSet<QString> cols = columnsOf(db, t);
    const bool hasMatches = !spec.matches.text.isEmpty();
    const QString node = spec.node.trimmed().isEmpty() || spec.node == kAllList ? kRoot : spec.node.trimmed();

    // What a visible record is: not deleted, not the root, not hidden by record rights.
    QString visible = QStringLiteral("T.SelfID <> '00000'");
    QVariantList visibleBinds;
    if (cols.contains(QStringLiteral("deleted")))
        visible += QStringLiteral(" AND T.Deleted = 0");
    if (!spec.serviceWares && cols.contains(QStringLiteral("isserviceware")))
        visible += QStringLiteral(" AND T.IsServiceWare = 0");
    const SqlText rights = recordQuerySql(spec.recordOperator, t, QStringLiteral("T"));
    visible += rights.text;
    visibleBinds += rights.binds;

    if (spec.leaves) {
        if (!takesLeavesInMemory(db, spec))
            throw DbError("leaf figures in memory serve one level of a tree without matches or an outer select only");
        return oneLevelFromMemory(db, spec, node, visible, visibleBinds, cols, count);
    }

    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.qt_match; DROP TABLE IF EXISTS temp.qt_leaf; "
                           "DROP TABLE IF EXISTS temp.qt_node; DROP TABLE IF EXISTS temp.qt_order; DROP TABLE IF EXISTS temp.qt_x; "
                           "DROP TABLE IF EXISTS temp.qt_parent;"));
    if (hasMatches) {
        // The ids alone, kept in the one b-tree of their key.
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_match (SelfID TEXT PRIMARY KEY COLLATE TSQL) WITHOUT ROWID;"));
        db.run(QStringLiteral("INSERT OR IGNORE INTO temp.qt_match SELECT M.SelfID FROM (%1) M JOIN %2 T ON T.SelfID = M.SelfID "
                              "WHERE T.NodeSum = 0 AND %3")
                   .arg(spec.matches.text, t, visible),
               spec.matches.binds + visibleBinds);
        for (int len = kLevelWidth; len <= kDeepestClass; len += kLevelWidth)
            db.run(QStringLiteral("INSERT OR IGNORE INTO temp.qt_match SELECT DISTINCT substr(SelfID, 1, %1) FROM temp.qt_match "
                                  "WHERE length(SelfID) > %1")
                       .arg(len));
    }

    const QStringList& figs = spec.figureColumns;
    const bool parents = cols.contains(QStringLiteral("parentid"));
    // The whole tree in its own order, every row shown: the rows stream from one select of the
    // records with their figures written in from memory; leaf figures read by key are read in
    // the same select.
    const bool fromMemory = spec.rows == TreeRows::Subtree && !figs.isEmpty() && parents && !spec.figuredRowsOnly
                            && spec.outerColumns.isEmpty() && spec.outerOrder.isEmpty() && !namesNumberedRows(spec.columns)
                            && !namesNumberedRows(spec.joins);
    const bool onePass = fromMemory && spec.leafFiguresByKey && spec.joins.isEmpty();
    QString onePassFigures;
    std::unique_ptr<TreeFigures> treeFigures;   // the whole tree's figures, kept in memory
    QStringList values;   // a leaf's values as its row shows them, over its figures X and record T
    if (!figs.isEmpty()) {
        if (spec.rows == TreeRows::Children)
            db.exec(QStringLiteral("CREATE TEMP TABLE qt_node (%1);").arg(figureDefs(figs)));
        // Every value a row shows is rounded to its figure's decimals. A leaf's value as a class
        // sums it: a worked-out value at its decimals; one read from the leaf figures as it is,
        // its sum is rounded.
        QStringList terms;
        for (int i = 0; i < figs.size(); ++i) {
            const QString expr = spec.figureExpressions.value(i);
            const int d = spec.figureDecimals.value(i, -1);
            terms << (expr.isEmpty() ? QStringLiteral("X.") + figs.at(i) : rounded(expr, d));
            values << (expr.isEmpty() ? rounded(terms.last(), d) : terms.last());
        }
        QString from = QStringLiteral(" FROM (%1) X JOIN %2 T ON T.SelfID = X.SelfID WHERE T.NodeSum = 0 AND %3")
                           .arg(spec.leafFigures.text, t, visible);
        QVariantList fromBinds = spec.leafFigures.binds + visibleBinds;
        if (hasMatches)
            from += QStringLiteral(" AND T.SelfID IN (SELECT SelfID FROM temp.qt_match)");
        if (spec.rows != TreeRows::Subtree && node != kRoot) {
            from += QStringLiteral(" AND substr(X.SelfID, 1, length(?)) = ?");
            fromBinds << node << node;
        }
        QStringList sums;
        for (int i = 0; i < terms.size(); ++i)
            sums << rounded(QStringLiteral("SUM(%1)").arg(terms.at(i)), spec.figureDecimals.value(i, -1));
        switch (spec.rows) {
        case TreeRows::Children: {
            // One level: each child's own figures or the sums of the leaves under it, grouped by
            // the child's part of their ids.
            const int len = (node == kRoot ? 0 : int(node.size())) + kLevelWidth;
            db.run(QStringLiteral("INSERT INTO temp.qt_node (SelfID, %1) SELECT substr(X.SelfID, 1, %2), %3%4 GROUP BY substr(X.SelfID, 1, %2)")
                       .arg(sumsOf(figs, QString()))
                       .arg(len)
                       .arg(sums.join(QStringLiteral(", ")), from),
                   fromBinds);
            break;
        }
        case TreeRows::AllLeaves:
            // Every row is a leaf: its figures are worked out as the rows are numbered, below.
            break;
        case TreeRows::Subtree: {
            // Every class level in one pass over the leaves, in memory: the leaves under a class
            // share its id as their prefix.
            // A leaf goes by its record's id: a class's leaves are those its id begins, even where
            // the figures spell an id in another case or with trailing blanks.
            // A figure read as it is gets rounded here, without a call of the SQL function a leaf.
            QStringList read;
            QList<int> roundHere;
            for (int i = 0; i < figs.size(); ++i) {
                const bool asItIs = spec.figureExpressions.value(i).isEmpty();
                read << (asItIs ? terms.at(i) : values.at(i));
                roundHere << (asItIs ? spec.figureDecimals.value(i, -1) : -1);
            }
            treeFigures = std::make_unique<TreeFigures>(int(figs.size()));
            if (onePass) {
                // Read as the rows are, below.
                onePassFigures = read.join(QStringLiteral(", "));
                treeFigures->roundLeavesTo(roundHere);
                break;
            }
            Db::CachedStatement leaves = db.statement(QStringLiteral("SELECT T.SelfID, %1%2").arg(onePassFigures = read.join(QStringLiteral(", ")), from), fromBinds);
            treeFigures->readLeaves(leaves, roundHere);
            treeFigures->finish(spec.figureDecimals);
            break;
        }
        }
    }

    QString where = visible;
    QVariantList binds = visibleBinds;
    switch (spec.rows) {
    case TreeRows::Children:
        where += QStringLiteral(" AND T.ParentID = ?");
        binds << node;
        break;
    case TreeRows::AllLeaves:
        where += QStringLiteral(" AND T.NodeSum = 0");
        [[fallthrough]];
    case TreeRows::Subtree:
        if (node != kRoot) {
            where += QStringLiteral(" AND length(T.SelfID) > length(?) AND substr(T.SelfID, 1, length(?)) = ?");
            binds << node << node << node;
        }
        break;
    }
    if (hasMatches)
        where += QStringLiteral(" AND T.SelfID IN (SELECT SelfID FROM temp.qt_match)");
    if (spec.figuredRowsOnly && !figs.isEmpty() && !treeFigures) {
        QStringList any;
        for (int i = 0; i < figs.size(); ++i) {
            // A list of leaves reads its figures from the leaves' own sums (X): a figure worked
            // out from them is no column there, but its expression over X and T.
            const bool worked = spec.rows == TreeRows::AllLeaves && !spec.figureExpressions.value(i).isEmpty();
            any << (worked ? QStringLiteral("COALESCE(%1, 0) <> 0").arg(values.at(i))
                           : QStringLiteral("COALESCE(%1.%2, 0) <> 0")
                                 .arg(spec.rows == TreeRows::AllLeaves ? QStringLiteral("X") : QStringLiteral("N"), figs.at(i)));
        }
        where += QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
    }

    // The rows' ids in their order, numbered, with their figures: the rows' select then reads
    // them in that order, without sorting the wide rows, and the count is the number written.
    // A list of leaves takes each leaf's figures here, in the same pass over the records.
    // Each row also keeps its record's rowid, so the rows' select reads the record directly
    // instead of looking its id up again, and its parent's id.
    auto col = [&](const char* name, const QString& expr) {
        return cols.contains(QString::fromLatin1(name).toLower()) ? expr : QStringLiteral("0");
    };
    if (fromMemory) {
        QString select = rowsFromMemory(spec, cols);
        const QString parentIndex = parentIndexFromMemory(t, cols);
        std::unique_ptr<TreeRowStream> stream;
        if (onePass) {
            select += QStringLiteral(", %1, X.SelfID FROM %2 T LEFT JOIN (%3) X ON T.SelfID = X.SelfID AND T.NodeSum = 0 WHERE %4 "
                                     "ORDER BY T.SelfID")
                          .arg(onePassFigures, t, spec.leafFigures.text, where);
            stream = std::make_unique<TreeRowStream>(db, db.statement(select, spec.leafFigures.binds + binds), std::move(treeFigures),
                                                     int(figs.size()), spec.figureDecimals, parentIndex);
        } else {
            select += QStringLiteral(" FROM %1 T").arg(t);
            if (!spec.joins.isEmpty())
                select += QLatin1Char(' ') + spec.joins;
            select += QStringLiteral(" WHERE %1 ORDER BY T.SelfID").arg(where);
            stream = std::make_unique<TreeRowStream>(db, db.statement(select, binds), std::move(treeFigures), int(figs.size()), parentIndex);
        }
        if (count) {
            stream->stepTo(-1);
            *count = stream->numbered();
        }
        return stream;
    }

    const bool rowids = hasRowid(db, t);
    QString orderDefs = QStringLiteral("RecNo INTEGER PRIMARY KEY, SelfID TEXT NOT NULL COLLATE TSQL");
    QString keyList = QStringLiteral("SelfID"), keyValues = QStringLiteral("T.SelfID");
    if (rowids) {
        orderDefs += QStringLiteral(", TRow INTEGER");
        keyList += QStringLiteral(", TRow");
        keyValues += QStringLiteral(", T.rowid");
    }
    if (parents) {
        orderDefs += QStringLiteral(", ParentID TEXT COLLATE TSQL");
        keyList += QStringLiteral(", ParentID");
        keyValues += QStringLiteral(", T.ParentID");
    }
    for (const QString& f : figs)
        orderDefs += QStringLiteral(", %1 REAL").arg(f);
    db.exec(QStringLiteral("CREATE TEMP TABLE qt_order (%1);").arg(orderDefs));
    QString figureList, figureValues, figureFrom;
    if (!figs.isEmpty()) {
        figureList = QStringLiteral(", ") + figs.join(QStringLiteral(", "));
        if (spec.rows == TreeRows::AllLeaves) {
            // The leaf figures kept by id (one row per id: the figures are grouped by it), so each
            // record finds its own in one look-up of one b-tree.
            QStringList defs;
            for (const QString& c : resultColumns(db, spec.leafFigures.text))
                defs << (c.compare(QLatin1String("SelfID"), Qt::CaseInsensitive) == 0 ? QStringLiteral("SelfID TEXT PRIMARY KEY COLLATE TSQL")
                                                                                        : QStringLiteral("\"%1\"").arg(c));
            db.exec(QStringLiteral("CREATE TEMP TABLE qt_x (%1) WITHOUT ROWID;").arg(defs.join(QStringLiteral(", "))));
            db.run(QStringLiteral("INSERT INTO temp.qt_x SELECT * FROM (%1)").arg(spec.leafFigures.text), spec.leafFigures.binds);
            figureValues = QStringLiteral(", ") + values.join(QStringLiteral(", "));
            figureFrom = QStringLiteral(" LEFT JOIN temp.qt_x X ON X.SelfID COLLATE TSQL = T.SelfID");
        } else if (!treeFigures) {
            for (const QString& f : figs)
                figureValues += QStringLiteral(", N.") + f;
            figureFrom = QStringLiteral(" LEFT JOIN temp.qt_node N ON N.SelfID = T.SelfID");
        }
    }
    const qint64 written = treeFigures ? writeTreeRows(db, QStringLiteral("SELECT %1 FROM %2 T WHERE %3 ORDER BY T.SelfID").arg(keyValues, t, where),
                                                       binds, keyList, figs, spec.figuredRowsOnly, *treeFigures)
                                       : db.run(QStringLiteral("INSERT INTO temp.qt_order (%1%2) SELECT %3%4 FROM %5 T%6 WHERE %7 "
                                                               "ORDER BY T.SelfID")
                                                    .arg(keyList, figureList, keyValues, figureValues, t, figureFrom, where),
                                                binds);
    if (count)
        *count = int(written);
    // The parents' own ids are few: their index ids are looked up in a table of them alone.
    const bool parentIndex = parents && cols.contains(QStringLiteral("indexid"));
    if (parentIndex) {
        db.exec(QStringLiteral("CREATE TEMP TABLE qt_parent (SelfID TEXT PRIMARY KEY COLLATE TSQL, IndexID) WITHOUT ROWID;"));
        db.run(QStringLiteral("INSERT INTO temp.qt_parent SELECT P.SelfID, P.IndexID FROM %1 P WHERE P.SelfID IN (SELECT ParentID FROM "
                              "temp.qt_order)")
                   .arg(t));
    }

    // The numbered rows carry the figures; the further columns name them N.
    const QString o = figs.isEmpty() ? QStringLiteral("O") : QStringLiteral("N");
    const QString parentIndexOf = parentIndex ? QStringLiteral("(SELECT P.IndexID FROM temp.qt_parent P WHERE P.SelfID = T.ParentID)")
                                              : QStringLiteral("(SELECT %1 FROM %2 P WHERE P.SelfID = T.ParentID)")
                                                    .arg(col("IndexID", QStringLiteral("P.IndexID")), t);
    QString select = QStringLiteral("SELECT T.SelfID, T.ParentID, T.NodeSum, length(T.SelfID) / %1 AS NodeIndex, %2 AS IndexID, "
                                    "COALESCE(%3, 0) AS ParentIndexID, %4.RecNo AS RecNo, T.CodeName, T.LongName")
                         .arg(kLevelWidth)
                         .arg(col("IndexID", QStringLiteral("T.IndexID")), parentIndexOf, o);
    for (const QString& f : figs)
        select += QStringLiteral(", COALESCE(N.%1, 0) AS %1").arg(f);
    if (!spec.columns.isEmpty())
        select += QStringLiteral(", ") + spec.columns;
    select += rowids ? QStringLiteral(" FROM temp.qt_order %1 CROSS JOIN %2 T ON T.rowid = %1.TRow").arg(o, t)
                     : QStringLiteral(" FROM temp.qt_order %1 CROSS JOIN %2 T ON T.SelfID = %1.SelfID").arg(o, t);
    if (figs.isEmpty() && spec.columns.contains(QStringLiteral("N.")))
        select += QStringLiteral(" LEFT JOIN (SELECT NULL AS SelfID) N ON 0");
    if (!spec.joins.isEmpty())
        select += QLatin1Char(' ') + spec.joins;
    select += QStringLiteral(" ORDER BY %1.RecNo").arg(o);
    if (!spec.outerColumns.isEmpty() || !spec.outerOrder.isEmpty())
        select = QStringLiteral("SELECT %1 FROM (%2) R ORDER BY %3")
                     .arg(spec.outerColumns.isEmpty() ? QStringLiteral("*") : spec.outerColumns, select,
                          spec.outerOrder.isEmpty() ? QStringLiteral("R.RecNo") : spec.outerOrder);
    return std::make_unique<RowStream>(db.statement(select));
}

} // namespace tarvo::engine
