/*
 * Works out SQL Server types for declared columns, number literals and arithmetic results, and
 * keeps for each SQLite connection a catalogue of column types by name. Declared types are parsed
 * into the catalogue, where columns of the same name are merged by the precedence rules that
 * arithmetic also uses. Catalogues live in one locked, process-wide store, and connections with
 * the same schema stamp share one object. A caller may take a cached catalogue at once and confirm
 * it later against the file's data and schema versions; a mismatch drops the entry, and the next
 * look-up reads it again. Attaching a connection ties its entry to the connection's life.
 */
#include "TSqlTypes.h"
#include <QMutex>
#include <sqlite3.h>

namespace tsql {

// Unknown and Null give an empty string, meaning there is no type to show. A negative text length
// prints as "(max)", and binary is named without a length.
QString SqlType::name() const
{
    auto len = [this](const char* n) -> QString {
        return QLatin1String(n) + (p < 0 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(p));
    };
    switch (kind) {
    case Unknown: case Null: return QString();
    case Binary: return QStringLiteral("varbinary");
    case Char: return len("char");
    case VarChar: return len("varchar");
    case NChar: return len("nchar");
    case NVarChar: return len("nvarchar");
    case Bit: return QStringLiteral("bit");
    case TinyInt: return QStringLiteral("tinyint");
    case SmallInt: return QStringLiteral("smallint");
    case Int: return QStringLiteral("int");
    case BigInt: return QStringLiteral("bigint");
    case Money: return QStringLiteral("money");
    case Decimal: return QStringLiteral("decimal(%1,%2)").arg(p).arg(s);
    case Float: return QStringLiteral("float");
    case DateTime: return QStringLiteral("datetime");
    }
    return QString();
}

// Total decimal digits. Float, text and dates give 0, so arithmetic settles those kinds before it
// uses this number.
int SqlType::precision() const
{
    switch (kind) {
    case Bit: return 1;
    case TinyInt: return 3;
    case SmallInt: return 5;
    case Int: return 10;
    case BigInt: return 19;
    case Money: return 19;
    case Decimal: return p;
    default: return 0;
    }
}

// Money counts as 19 digits with 4 after the point, which leaves 15 before it when it meets a
// decimal.
int SqlType::scale() const
{
    return kind == Money ? 4 : kind == Decimal ? s : 0;
}

// Case and surrounding blanks don't matter: " Decimal(10, 2)" gives base "decimal", n1 = 10 and n2
// = 2. A name that matches no case below gives an unknown type.
SqlType typeOfDeclared(const QString& declared)
{
    const QString d = declared.trimmed().toLower();
    const qsizetype open = d.indexOf(QLatin1Char('('));
    const QString base = (open < 0 ? d : d.left(open)).trimmed();
    int n1 = 0, n2 = 0;
    bool max = false;
    if (open >= 0) {
        const QString args = d.mid(open + 1, d.indexOf(QLatin1Char(')')) - open - 1);
        const QStringList parts = args.split(QLatin1Char(','));
        max = parts.value(0).trimmed() == QLatin1String("max");
        // "max" converts to 0 here, hence the separate flag. A missing second argument also gives
        // 0, so decimal(10) has scale 0.
        n1 = parts.value(0).trimmed().toInt();
        n2 = parts.value(1).trimmed().toInt();
    }
    // -1 stands for unlimited. It is also the value without parentheses, so types with a default
    // length test open again below.
    const int len = max ? -1 : (open < 0 ? -1 : n1);
    if (base == QLatin1String("int") || base == QLatin1String("integer"))
        return SqlType::of(SqlType::Int);
    if (base == QLatin1String("bigint"))
        return SqlType::of(SqlType::BigInt);
    if (base == QLatin1String("smallint"))
        return SqlType::of(SqlType::SmallInt);
    if (base == QLatin1String("tinyint"))
        return SqlType::of(SqlType::TinyInt);
    if (base == QLatin1String("bit") || base == QLatin1String("boolean"))
        return SqlType::of(SqlType::Bit);
    if (base == QLatin1String("money") || base == QLatin1String("smallmoney"))
        return SqlType::of(SqlType::Money);
    // Without arguments this is decimal(18,0). Precision is held to 1..38, so decimal(50,2)
    // becomes decimal(38,2).
    if (base == QLatin1String("decimal") || base == QLatin1String("numeric"))
        return SqlType::of(SqlType::Decimal, open < 0 ? 18 : qBound(1, n1, 38), open < 0 ? 0 : qBound(0, n2, 38));
    if (base == QLatin1String("float") || base == QLatin1String("real") || base == QLatin1String("double"))
        return SqlType::of(SqlType::Float);
    if (base == QLatin1String("char"))
        return SqlType::of(SqlType::Char, open < 0 ? 1 : len);
    if (base == QLatin1String("nchar"))
        return SqlType::of(SqlType::NChar, open < 0 ? 1 : len);
    // A bare varchar gets 30, while text, which takes no length, keeps -1 and so counts as
    // varchar(max). The nvarchar and ntext pair below works the same way.
    if (base == QLatin1String("varchar") || base == QLatin1String("text"))
        return SqlType::of(SqlType::VarChar, open < 0 && base == QLatin1String("varchar") ? 30 : len);
    if (base == QLatin1String("nvarchar") || base == QLatin1String("ntext") || base == QLatin1String("sysname"))
        return SqlType::of(SqlType::NVarChar, base == QLatin1String("sysname") ? 128 : (open < 0 && base == QLatin1String("nvarchar") ? 30 : len));
    // The prefix test also takes in datetime2 and datetimeoffset.
    if (base.startsWith(QLatin1String("datetime")) || base == QLatin1String("smalldatetime") || base == QLatin1String("date"))
        return SqlType::of(SqlType::DateTime);
    if (base.contains(QLatin1String("binary")) || base == QLatin1String("blob") || base == QLatin1String("image"))
        return SqlType::of(SqlType::Binary);
    return SqlType();
}

// Expects an unsigned literal of digits, at most one point and an optional exponent; a sign would
// be counted as a digit. 12.50 has two whole digits and two decimals, giving decimal(4,2).
SqlType typeOfNumber(const QString& lit)
{
    // one pass, no allocation: literals are the commonest tokens
    int whole = 0, scale = 0;
    bool dot = false, lead = true;
    qint64 value = 0;
    for (QChar ch : lit) {
        const char16_t c = ch.unicode();
        if (c == 'e' || c == 'E')
            return SqlType::of(SqlType::Float);
        if (c == '.') {
            dot = true;
            continue;
        }
        if (dot) {
            ++scale;
        } else {
            // Leading zeros add no precision: 007 is an int, and 0.05 has no whole digits and
            // becomes decimal(2,2).
            if (lead && c == '0')
                continue;
            lead = false;
            ++whole;
            // Adding stops after 18 digits so value can't overflow. The digit count goes on, and
            // it alone keeps longer literals from passing as int below.
            if (whole <= 18)
                value = value * 10 + (c - '0');
        }
    }
    // Both tests are needed: 2147483648 has only ten digits but is too large, so it becomes
    // decimal(10,0).
    if (!dot && whole <= 10 && value <= 2147483647LL)
        return SqlType::of(SqlType::Int);
    const int p = qMax(1, whole + scale);
    if (p > 38)
        return SqlType::of(SqlType::Float);
    return SqlType::of(SqlType::Decimal, p, scale);
}

// The type that two operands or two same-named columns share. It relies on the kinds being
// declared in rising order of precedence. A Null gives way to the other side, but an unknown type
// beside a known one keeps the result unknown.
SqlType higher(const SqlType& a, const SqlType& b)
{
    if (!a.known())
        return b.kind == SqlType::Null ? a : (a.kind == SqlType::Null ? b : a);
    if (!b.known())
        return b.kind == SqlType::Null ? a : b;
    if (a.kind == b.kind) {
        if (a.kind == SqlType::Decimal) {   // room for both
            // Keeps the longer fraction and the longer whole part: decimal(5,2) with decimal(10,0)
            // gives decimal(12,2). Past 38 digits the scale stays and the whole part loses room.
            const int s = qMax(a.s, b.s), intd = qMax(a.p - a.s, b.p - b.s);
            return SqlType::of(SqlType::Decimal, qMin(38, s + intd), s);
        }
        // Only two texts of the same kind get the longer length here. Different text kinds fall
        // through and keep the winner's own length, which readCatalog then widens itself.
        if (a.text())
            return SqlType::of(a.kind, (a.p < 0 || b.p < 0) ? -1 : qMax(a.p, b.p));
        return a;
    }
    const SqlType& hi = a.kind > b.kind ? a : b;
    const SqlType& lo = a.kind > b.kind ? b : a;
    if (hi.kind == SqlType::Decimal && lo.exact()) {   // a whole number or money beside a decimal
        // An int counts as ten digits, so beside decimal(4,2) it gives decimal(12,2).
        const int s = qMax(hi.scale(), lo.scale()), intd = qMax(hi.precision() - hi.scale(), lo.precision() - lo.scale());
        return SqlType::of(SqlType::Decimal, qMin(38, s + intd), s);
    }
    return hi;
}

// Fits a result into 38 digits by giving up decimals before whole digits. Precision 48 with scale
// 20 has 28 whole digits, so the scale drops to 10. With 32 or more whole digits up to 6 decimals
// are kept: (77,20) becomes decimal(38,6).
static SqlType fitDecimal(int p, int s)
{
    if (p > 38) {
        const int intd = p - s;
        s = intd < 32 ? qMin(s, 38 - intd) : qMin(s, 6);
        p = 38;
    }
    return SqlType::of(SqlType::Decimal, p, qMax(0, s));
}

// The result type of a op b, unknown unless both sides are known numbers. Float, whole numbers and
// money follow from the higher type alone; only decimals need the operator.
SqlType arithmetic(const SqlType& a, const SqlType& b, QChar op)
{
    if (!a.known() || !b.known())
        return SqlType();
    if (!a.number() || !b.number())
        return SqlType();   // text, dates: decided elsewhere
    const SqlType hi = higher(a, b);
    if (hi.kind == SqlType::Float)
        return hi;
    // Whole numbers smaller than int are computed as int, so tinyint + tinyint is an int.
    if (hi.integer())
        return hi.kind < SqlType::Int ? SqlType::of(SqlType::Int) : hi;
    if (hi.kind == SqlType::Money)
        return hi;
    // Uses the operands' own digits, not the merged type's, because the formulas need each side
    // separately.
    const int p1 = a.precision(), s1 = a.scale(), p2 = b.precision(), s2 = b.scale();
    switch (op.unicode()) {
    case '+':
    case '-': {
        const int s = qMax(s1, s2);
        // The extra digit is for the carry: decimal(4,2) + decimal(5,1) gives decimal(7,2).
        return fitDecimal(s + qMax(p1 - s1, p2 - s2) + 1, s);
    }
    case '*': return fitDecimal(p1 + p2 + 1, s1 + s2);
    case '/': {
        // At least six decimals, more for a long divisor: decimal(4,2) / int has scale 2 + 10 + 1
        // = 13 and precision 15.
        const int s = qMax(6, s1 + p2 + 1);
        return fitDecimal(p1 - s1 + s2 + s, s);
    }
    case '%': {
        const int s = qMax(s1, s2);
        // A remainder is smaller than the divisor and no larger than the dividend, so the shorter
        // whole part is enough.
        return fitDecimal(qMin(p1 - s1, p2 - s2) + s, s);
    }
    default: return SqlType();
    }
}

// ---------- catalogues ----------

namespace {

// The lock guards both maps. Connections are keyed by address, so an entry has to go before SQLite
// can reuse that address for another connection.
struct Catalogs
{
    QMutex lock;
    struct Entry
    {
        std::shared_ptr<const Catalog> catalog;
        int version = 0;          // the main schema's version it was read at
        unsigned dataVersion = 0; // the file's data version when that version was last confirmed
        bool watched = true;      // false: a memory database, which no other connection changes
    };
    QHash<sqlite3*, Entry> byDb;
    QHash<quint64, std::shared_ptr<const Catalog>> byStamp;   // shared by connections with one schema
};

Catalogs& catalogs()
{
    static Catalogs c;
    return c;
}

// Columns are keyed by name alone, across all main and temp tables, so a name keeps a type only
// where its tables agree well enough. If the query can't be prepared, the catalogue comes back
// empty.
std::shared_ptr<const Catalog> readCatalog(sqlite3* db)
{
    auto cat = std::make_shared<Catalog>();
    // Remembers names already removed for conflicting types, so that a third table can't put them
    // back.
    QHash<QString, bool> ambiguous;
    QHash<QString, QString> declared;   // spelling -> upper-case name
    static const char* const sql =
        "SELECT p.name, p.type FROM sqlite_schema o, pragma_table_info(o.name, 'main') p WHERE o.type = 'table' "
        "UNION ALL SELECT p.name, p.type FROM sqlite_temp_schema o, pragma_table_info(o.name, 'temp') p WHERE o.type = 'table'";
    sqlite3_stmt* st = nullptr;
    quint64 h = 1469598103934665603ULL;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            for (const char* p : {n, t, "|"})
                for (const char* q = p ? p : ""; *q; ++q)
                    h = (h ^ static_cast<unsigned char>(*q)) * 1099511628211ULL;
            const QString spelled = QString::fromUtf8(n ? n : "");
            const QString name = spelled.toUpper();
            declared.insert(spelled, name);
            const SqlType ty = typeOfDeclared(QString::fromUtf8(t ? t : ""));
            auto it = cat->columns.find(name);
            if (it == cat->columns.end()) {
                if (!ambiguous.contains(name))
                    cat->columns.insert(name, ty);
            } else if (!(it.value() == ty)) {
                // the same name with two types: two texts, or two whole numbers, still agree on how
                // the name compares and converts (as the wider of them); otherwise it stays unknown
                const SqlType was = it.value();
                if ((was.text() && ty.text()) || (was.integer() && ty.integer())) {
                    SqlType wide = higher(was, ty);
                    // varchar(20) and nvarchar(10) must end with length 20, whichever kind higher
                    // picks.
                    if (wide.text())
                        wide.p = (was.p < 0 || ty.p < 0) ? -1 : qMax(was.p, ty.p);
                    it.value() = wide;
                } else {
                    cat->columns.erase(it);
                    ambiguous.insert(name, true);
                }
            }
        }
    }
    sqlite3_finalize(st);
    // Unknown types are removed only now. During the loop they had to stay, so that a known type
    // of the same name in another table counted as a conflict.
    for (auto it = cat->columns.begin(); it != cat->columns.end();)
        it = it.value().known() ? std::next(it) : cat->columns.erase(it);
    // the declared spellings too, so a look-up need not fold the case
    for (auto d = declared.cbegin(); d != declared.cend(); ++d) {
        // Conflicting and unknown names are no longer in the map, so their spellings are skipped
        // too.
        auto it = cat->columns.constFind(d.value());
        if (it != cat->columns.constEnd() && d.key() != d.value())
            cat->columns.insert(d.key(), it.value());
    }
    // Setting the lowest bit keeps the stamp from being 0, which in a Program means no catalogue.
    cat->stamp = h | 1;
    return cat;
}

// The main schema's version: another connection's CREATE, ALTER or DROP on the same file moves
// it, in this process or another. Reading it opens a read transaction (none of its own inside a
// running one), so it sees every commit before it.
int schemaVersion(sqlite3* db)
{
    static const char sql[] = "PRAGMA main.schema_version";
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v3(db, sql, int(sizeof sql - 1), 0, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Moves with every commit to the file, by this connection or any other, once this connection
// has begun a transaction after it; no file access of its own.
unsigned dataVersion(sqlite3* db)
{
    unsigned v = 0;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &v);
    return v;
}

// A memory database has no other connection to change its schema.
bool watched(sqlite3* db)
{
    // SQLite gives an empty or null file name for a memory or temporary database.
    const char* file = sqlite3_db_filename(db, "main");
    return file && *file;
}

} // namespace

// Returns the connection's catalogue, checked against the schema version and read again if that
// moved. The lock is released while the schema is read, so other connections aren't held up.
std::shared_ptr<const Catalog> catalogOf(sqlite3* db)
{
    Catalogs& c = catalogs();
    Catalogs::Entry e;
    bool known = false;
    {
        QMutexLocker l(&c.lock);
        auto it = c.byDb.find(db);
        if (it != c.byDb.end()) {
            e = *it;
            known = true;
        }
    }
    if (!known)
        e.watched = watched(db);
    // An unwatched entry is never compared again, so the connection's own schema changes show only
    // after forgetCatalog.
    if (known && !e.watched)
        return e.catalog;
    // The version is read before the columns. A change committed in between then leaves an old
    // number beside newer columns, which costs one more read; the other order could file old
    // columns under the new number.
    const int version = e.watched ? schemaVersion(db) : 0;
    if (known && version == e.version)
        return e.catalog;
    std::shared_ptr<const Catalog> cat = readCatalog(db);
    QMutexLocker l(&c.lock);
    // An equal stamp means the same schema, so the existing object is reused.
    auto shared = c.byStamp.constFind(cat->stamp);
    if (shared != c.byStamp.constEnd())
        cat = shared.value();
    else {
        // Clearing only ends the sharing: entries in byDb hold their own references, so catalogues
        // in use live on.
        if (c.byStamp.size() > 64)
            c.byStamp.clear();
        c.byStamp.insert(cat->stamp, cat);
    }
    e.catalog = cat;
    e.version = version;
    // Taken after the reads above, whose transactions brought the data version up to date.
    e.dataVersion = e.watched ? dataVersion(db) : 0;
    c.byDb.insert(db, e);
    return cat;
}

// Returns a stored catalogue without touching the file. *checked is false when the caller still
// has to confirm it with catalogCurrent, and true for a memory database or one just obtained from
// catalogOf.
std::shared_ptr<const Catalog> cachedCatalog(sqlite3* db, bool* checked)
{
    Catalogs& c = catalogs();
    {
        QMutexLocker l(&c.lock);
        auto it = c.byDb.constFind(db);
        if (it != c.byDb.constEnd()) {
            *checked = !it->watched;
            return it->catalog;
        }
    }
    *checked = true;
    return catalogOf(db);
}

// Tells whether the stored catalogue still holds. False means there is no entry or the schema
// moved, and catalogOf must be called again. Setting reading allows the cheap data version test;
// otherwise the schema version is queried.
bool catalogCurrent(sqlite3* db, bool reading)
{
    Catalogs& c = catalogs();
    int version;
    {
        QMutexLocker l(&c.lock);
        auto it = c.byDb.find(db);
        if (it == c.byDb.end())
            return false;
        if (!it->watched)
            return true;
        // The data version is brought up to date only when a transaction begins, and moves for
        // this connection's own changes only when they commit: inside an explicit transaction
        // its own uncommitted DDL would go unseen, so only a statement of its own counts.
        if (reading && sqlite3_get_autocommit(db) && dataVersion(db) == it->dataVersion)
            return true;
        version = it->version;
    }
    // something was committed since: the schema's own version tells whether it was a schema change
    const int now = schemaVersion(db);
    // Must follow schemaVersion, whose read transaction refreshes this number.
    const unsigned dv = dataVersion(db);
    QMutexLocker l(&c.lock);
    // Looked up again, since the entry may have been removed while the lock was free.
    auto it = c.byDb.find(db);
    if (it == c.byDb.end())
        return false;
    if (now != version) {
        c.byDb.erase(it);
        return false;
    }
    it->dataVersion = dv;
    return true;
}

// Drops only the connection's entry. The stamp map keeps its copy, so an unchanged schema gets the
// same object back. It takes the lock itself and must not be called while holding it, as the mutex
// isn't recursive.
void forgetCatalog(sqlite3* db)
{
    Catalogs& c = catalogs();
    QMutexLocker l(&c.lock);
    c.byDb.remove(db);
}

void attachCatalog(sqlite3* db)
{
    // A new connection may have the address of a closed one, so anything stored under it goes
    // first.
    forgetCatalog(db);
    // a function whose destructor runs when the connection closes takes the catalogue with it
    sqlite3_create_function_v2(db, "tsql_catalog", 0, SQLITE_UTF8, db, [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); },
                               nullptr, nullptr, [](void* p) { forgetCatalog(static_cast<sqlite3*>(p)); });
}

} // namespace tsql
