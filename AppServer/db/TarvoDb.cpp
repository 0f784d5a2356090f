#include "TarvoDb.h"
#include <algorithm>
#include <limits>
#include "Packet.h"
#include "Wire.h"
#include <QFileInfo>
#include <QHash>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>
#include <sqlite3.h>

namespace tarvo {

namespace {

// Set before SQLite's first use in the process: nobody here reads SQLite's memory statistics,
// and keeping them takes a process-wide lock around every allocation of every connection, which
// the connections of all sessions (and the checkpoint thread) then contend for.
const int g_noMemoryStatus = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
// A statement's journal (the undo of one statement inside a transaction, which every post
// writes) is kept in memory however large, never in a temporary file made and removed inside
// the post; the connections' other temporary storage may go to a file (see AccountSets::open).
const int g_memoryStatementJournal = sqlite3_config(SQLITE_CONFIG_STMTJRNL_SPILL, -1);

// SQLite's memory, through blocks each thread keeps for reuse. The SQLite this server links is
// built without its per-connection lookaside, so every register, cursor and record of every step
// comes from malloc and goes back to free (hundreds per row a post writes). Small blocks come in
// eight sizes; a freed one waits on its thread's list for the next request of its size, up to a
// bound, and the rest go back to the system. A block records its size before its first byte.
namespace sqlmem {

constexpr int kClasses = 8;                 // 16, 32, ... 2048 bytes
constexpr std::size_t kLargest = 16u << (kClasses - 1);
constexpr std::size_t kHeader = 16;         // keeps the system's 16-byte alignment
constexpr std::size_t kKeptBytes = 256 * 1024;

struct FreeBlock
{
    FreeBlock* next;
};

// Plain thread data without a destructor, so it stays usable while the thread's other objects
// are destroyed; the reaper empties it when the thread ends and sends later frees to the system.
struct ThreadBlocks
{
    FreeBlock* head[kClasses];
    std::size_t keptBytes;
    bool armed;   // the thread's reaper is made: blocks may be kept
    bool gone;    // the reaper has run: none is kept any more
};
thread_local ThreadBlocks t_blocks;

struct Reaper
{
    ~Reaper()
    {
        for (FreeBlock*& h : t_blocks.head)
            while (h) {
                FreeBlock* next = h->next;
                std::free(reinterpret_cast<char*>(h) - kHeader);
                h = next;
            }
        t_blocks.keptBytes = 0;
        t_blocks.gone = true;
    }
    int made = 0;
};
thread_local Reaper t_reaper;

// A small size's class (size: a class's size).
int classOf(std::size_t size) { return std::countr_zero(size) - 4; }

std::size_t roundUp(std::size_t n)
{
    if (n <= kLargest)
        return std::max<std::size_t>(16, std::bit_ceil(n));
    return (n + 15) & ~std::size_t(15);
}

std::size_t& sizeOf(void* p) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kHeader); }

void* allocate(int n)
{
    if (n <= 0)
        return nullptr;
    const std::size_t size = roundUp(std::size_t(n));
    if (!t_blocks.armed) [[unlikely]] {
        // The first allocation on the thread makes its reaper (a thread object with a
        // destructor, reached through a call each time, so only here).
        t_reaper.made = 1;
        t_blocks.armed = true;
    }
    if (size <= kLargest && !t_blocks.gone) {
        const int c = classOf(size);
        if (FreeBlock* b = t_blocks.head[c]) {
            t_blocks.head[c] = b->next;
            t_blocks.keptBytes -= size;
            return b;
        }
    }
    char* raw = static_cast<char*>(std::malloc(kHeader + size));
    if (!raw)
        return nullptr;
    *reinterpret_cast<std::size_t*>(raw) = size;
    return raw + kHeader;
}

void release(void* p)
{
    if (!p)
        return;
    const std::size_t size = sizeOf(p);
    if (size <= kLargest && t_blocks.armed && !t_blocks.gone && t_blocks.keptBytes + size <= kKeptBytes) {
        const int c = classOf(size);
        FreeBlock* b = static_cast<FreeBlock*>(p);
        b->next = t_blocks.head[c];
        t_blocks.head[c] = b;
        t_blocks.keptBytes += size;
        return;
    }
    std::free(static_cast<char*>(p) - kHeader);
}

void* reallocate(void* p, int n)
{
    if (!p)
        return allocate(n);
    if (n <= 0) {
        release(p);
        return nullptr;
    }
    const std::size_t have = sizeOf(p);
    if (std::size_t(n) <= have)
        return p;
    void* q = allocate(n);
    if (!q)
        return nullptr;
    std::memcpy(q, p, have);
    release(p);
    return q;
}

int sizeOfBlock(void* p) { return p ? int(sizeOf(p)) : 0; }
int roundRequest(int n) { return n <= 0 ? 0 : int(roundUp(std::size_t(n))); }
int init(void*) { return SQLITE_OK; }
void shutdown(void*) {}

int install()
{
    static const sqlite3_mem_methods methods{allocate, release, reallocate, sizeOfBlock, roundRequest, init, shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
}

} // namespace sqlmem

// Before SQLite's first use as well: a process that used SQLite earlier keeps the system's.
const int g_threadMemory = sqlmem::install();

// Steps left until the armed fault fires; 0 when unarmed.
std::atomic<int> g_faultCountdown{0};
std::atomic<bool> g_faultFired{false};

// Counts one step against an armed fault; throws when it is the one that fails.
void countStep()
{
    if (g_faultCountdown.load(std::memory_order_relaxed) == 0) [[likely]]
        return;
    int left = g_faultCountdown.load();
    while (left > 0 && !g_faultCountdown.compare_exchange_weak(left, left - 1)) {
    }
    if (left == 1) {
        g_faultFired = true;
        throw DbError("injected fault");
    }
}

} // namespace

namespace faulthook {
void arm(int n)
{
    g_faultFired = false;
    g_faultCountdown = n > 0 ? n : 0;
}
void disarm() { g_faultCountdown = 0; }
bool fired() { return g_faultFired; }
} // namespace faulthook

int stepStatement(sqlite3_stmt* st)
{
    countStep();
    return sqlite3_step(st);
}

void StatementFinalizer::operator()(sqlite3_stmt* st) const
{
    if (lender)
        lender->giveBack(st);
    else
        sqlite3_finalize(st);
}

Db::~Db() { close(); }

void Db::open(const QString& path, bool create)
{
    close();
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString err = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        throw DbError(QStringLiteral("cannot open %1: %2").arg(path, err).toStdString());
    }
    m_db = db;
    m_path = path;
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_extended_result_codes(m_db, 1);
    exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=OFF;"));
}

void Db::close()
{
    // Idle statements go now; a lent one is finalized when its lease ends (sqlite3_close_v2
    // keeps the connection until then).
    for (CacheEntry& e : m_cache)
        if (!e.lent)
            sqlite3_finalize(e.st);
    m_cache.clear();
    m_cacheIndex.clear();
    m_cacheByText.clear();
    ++m_cacheGeneration;
    m_fromSchema.clear();
    m_functions.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

QString Db::lastError() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("database not open");
}

void Db::exec(const QString& sql)
{
    if (!m_db)
        throw DbError("database not open");
    countStep();
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        QString msg = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        throw DbError(msg.toStdString());
    }
}

void bindValue(sqlite3_stmt* st, int i, const QVariant& v)
{
    if (v.isNull() && v.typeId() != QMetaType::QString) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool: sqlite3_bind_int(st, i, v.toBool() ? 1 : 0); break;
    case QMetaType::Int:
    case QMetaType::LongLong: sqlite3_bind_int64(st, i, wire::integerOf(v)); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: sqlite3_bind_int64(st, i, v.toLongLong()); break;
    case QMetaType::Double: sqlite3_bind_double(st, i, wire::realOf(v)); break;
    case QMetaType::Float: sqlite3_bind_double(st, i, v.toDouble()); break;
    case QMetaType::QString: {
        // Written once into memory the statement keeps, not copied again by SQLite; an empty
        // text (most of a row's texts) takes no memory at all.
        const QString& s = *static_cast<const QString*>(v.constData());
        if (s.isEmpty()) {
            sqlite3_bind_text(st, i, "", 0, SQLITE_STATIC);
        } else if (wire::isAscii(s)) {
            const qsizetype n = s.size();
            char* d = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(n)));
            if (!d)
                throw DbError("out of memory");
            const ushort* u = s.utf16();
            for (qsizetype k = 0; k < n; ++k)
                d[k] = char(u[k]);
            sqlite3_bind_text64(st, i, d, sqlite3_uint64(n), sqlite3_free, SQLITE_UTF8);
        } else {
            const QByteArray t = s.toUtf8();
            sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
    default: return QVariant();
    }
}

Db::CachedStatement::CachedStatement(CachedStatement&& o) noexcept
    : m_owner(o.m_owner), m_st(o.m_st), m_entry(o.m_entry), m_generation(o.m_generation), m_cached(o.m_cached),
      m_failed(o.m_failed)
{
    o.m_owner = nullptr;
    o.m_st = nullptr;
}

Db::CachedStatement& Db::CachedStatement::operator=(CachedStatement&& o) noexcept
{
    if (this != &o) {
        release();
        m_owner = o.m_owner;
        m_st = o.m_st;
        m_entry = o.m_entry;
        m_generation = o.m_generation;
        m_cached = o.m_cached;
        m_failed = o.m_failed;
        o.m_owner = nullptr;
        o.m_st = nullptr;
    }
    return *this;
}

Db::CachedStatement::~CachedStatement() { release(); }

int Db::CachedStatement::step()
{
    const int rc = stepStatement(m_st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_failed = true;
    return rc;
}

void Db::CachedStatement::release()
{
    if (!m_st)
        return;
    if (m_cached && m_owner)
        m_owner->giveBack(m_entry, m_generation, m_st, !m_failed);
    else
        sqlite3_finalize(m_st);
    m_st = nullptr;
    m_owner = nullptr;
}

void Db::giveBack(CacheList::iterator entry, quint64 generation, sqlite3_stmt* st, bool keep)
{
    if (generation != m_cacheGeneration || entry->st != st) {
        // Not (any longer) the cache's: the connection was closed or reopened meanwhile.
        sqlite3_finalize(st);
        return;
    }
    if (keep) {
        // Its bindings are cleared when the next lease binds fewer values than it takes; every
        // other lease binds them all anew.
        sqlite3_reset(st);
        entry->lent = false;
    } else {
        // A failed step (a schema it cannot follow, a constraint, the fault hook): prepared
        // anew next time rather than trusted again.
        sqlite3_finalize(st);
        dropEntry(entry);
    }
    trimCache();
}

void Db::dropEntry(CacheList::iterator entry)
{
    m_cacheIndex.remove(entry->sql);
    if (const auto t = m_cacheByText.constFind(entry->sql.constData()); t != m_cacheByText.cend() && *t == entry)
        m_cacheByText.erase(t);
    m_cache.erase(entry);
}

void Db::trimCache()
{
    // Oldest first; statements lent out stay until they come back.
    for (auto e = m_cache.end(); int(m_cache.size()) > kStatementCacheSize && e != m_cache.begin();) {
        --e;
        if (e->lent)
            continue;
        sqlite3_finalize(e->st);
        const auto gone = e++;
        dropEntry(gone);
    }
}

void Db::clearStatementCache()
{
    for (auto e = m_cache.begin(); e != m_cache.end();) {
        if (e->lent) {
            ++e;
            continue;
        }
        sqlite3_finalize(e->st);
        const auto gone = e++;
        dropEntry(gone);
    }
}

Db::CachedStatement Db::statement(const QString& sql, const QVariantList& binds)
{
    if (!m_db)
        throw DbError("database not open");
    CachedStatement out;
    out.m_owner = this;
    // The entry holding this very text (a shared buffer holds the same characters while the
    // entry keeps it), else the one of an equal text.
    CacheList::iterator found = m_cache.end();
    if (const auto t = m_cacheByText.constFind(sql.constData());
        t != m_cacheByText.cend() && (*t)->sql.size() == sql.size() && (*t)->sql.constData() == sql.constData()) {
        found = *t;
    } else if (const auto it = m_cacheIndex.constFind(sql); it != m_cacheIndex.cend()) {
        found = *it;
    }
    if (found != m_cache.end() && !found->lent) {
        m_cache.splice(m_cache.begin(), m_cache, found);
        found->lent = true;
        out.m_st = found->st;
        out.m_entry = found;
        out.m_generation = m_cacheGeneration;
        out.m_cached = true;
        // A lease that leaves some of its values unbound must not see the last one's.
        if (binds.size() < sqlite3_bind_parameter_count(out.m_st))
            sqlite3_clear_bindings(out.m_st);
    } else {
        sqlite3_stmt* st = nullptr;
        const QByteArray u = sql.toUtf8();
        // The text's first statement is the one kept; one already lent out gets a fresh
        // statement that is finalized after use.
        const bool cache = found == m_cache.end();
        if (sqlite3_prepare_v3(m_db, u.constData(), int(u.size()), cache ? SQLITE_PREPARE_PERSISTENT : 0, &st, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(st);
            throw DbError(QString(lastError() + QStringLiteral(" in: ") + sql.left(200)).toStdString());
        }
        if (!st) // only a comment or white space: nothing to keep, and nothing steps
            throw DbError(QStringLiteral("no statement in: %1").arg(sql.left(200)).toStdString());
        out.m_st = st;
        if (cache) {
            m_cache.push_front(CacheEntry{sql, st, true});
            m_cacheIndex.insert(sql, m_cache.begin());
            m_cacheByText.insert(m_cache.begin()->sql.constData(), m_cache.begin());
            out.m_entry = m_cache.begin();
            out.m_generation = m_cacheGeneration;
            out.m_cached = true;
            trimCache();
        }
    }
    for (int i = 0; i < binds.size(); ++i)
        bindValue(out.m_st, i + 1, binds[i]);
    return out;
}

QString Db::fromSchema(const QString& key, const std::function<QString(Db&)>& build)
{
    const qint64 version = scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    SchemaText& t = m_fromSchema[key];
    if (t.version != version) {
        t.text = build(*this);
        t.version = version;
    }
    return t.text;
}

void Db::addFunction(const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**))
{
    if (!m_db)
        throw DbError("database not open");
    const QByteArray key = QByteArray(name) + '/' + QByteArray::number(args);
    if (m_functions.contains(key))
        return;
    if (sqlite3_create_function(m_db, name, args, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, fn, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QStringLiteral("cannot register %1: %2").arg(QLatin1String(name), lastError()).toStdString());
    m_functions.insert(key);
}

qint64 Db::run(const QString& sql, const QVariantList& binds)
{
    CachedStatement st = statement(sql, binds);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw DbError(lastError().toStdString());
    return sqlite3_changes64(m_db);
}

QVariant Db::scalar(const QString& sql, const QVariantList& binds)
{
    CachedStatement st = statement(sql, binds);
    QVariant v;
    const int rc = st.step();
    if (rc == SQLITE_ROW)
        v = columnValue(st.get(), 0);
    else if (rc != SQLITE_DONE)
        throw DbError(lastError().toStdString());
    return v;
}

QList<QVariantList> Db::rows(const QString& sql, const QVariantList& binds)
{
    CachedStatement st = statement(sql, binds);
    QList<QVariantList> out;
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        // Read after the step: a statement re-prepared for a changed schema may have more columns.
        const int n = sqlite3_column_count(st.get());
        QVariantList row;
        row.reserve(n);
        for (int c = 0; c < n; ++c)
            row.append(columnValue(st.get(), c));
        out.append(row);
    }
    if (rc != SQLITE_DONE)
        throw DbError(lastError().toStdString());
    return out;
}

QByteArray Db::packet(const QString& sql, const QVariantList& binds, int* rowCount)
{
    CachedStatement st = statement(sql, binds);
    try {
        return encodeRows(st.get(), rowCount);
    } catch (...) {
        // Not kept after a failure (except the fault hook, which fires before any step).
        st.m_failed = true;
        throw;
    }
}

Transaction::Transaction(Db& db, bool immediate) : m_db(db)
{
    m_db.exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    // Not through exec(): the fault hook must never leave a transaction open behind a failure.
    if (m_open && m_db.handle())
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
}

namespace {
// Runs a statement kept in the connection's cache (its text is parsed once), stepped straight by
// the library: the transaction's own statements are no steps of the call's, for the fault hook
// as for anything else. False when it failed, or could not be prepared.
bool runKept(Db& db, const QString& sql)
{
    try {
        Db::CachedStatement st = db.statement(sql);
        const bool ok = sqlite3_step(st.get()) == SQLITE_DONE;
        if (!ok)
            st.markFailed();
        return ok;
    } catch (const DbError&) {
        return false;
    }
}
} // namespace

ReadTransaction::ReadTransaction(Db& db) : m_db(db)
{
    sqlite3* h = m_db.handle();
    m_own = h && sqlite3_get_autocommit(h) && runKept(m_db, QStringLiteral("BEGIN"));
}

ReadTransaction::~ReadTransaction()
{
    sqlite3* h = m_db.handle();
    if (m_own && h && !sqlite3_get_autocommit(h) && !runKept(m_db, QStringLiteral("COMMIT")))
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

static wire::FieldType typeFromDecl(const char* decl, bool* known)
{
    *known = decl != nullptr;
    if (!decl)
        return wire::FieldType::String;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return wire::FieldType::String;
    if (d.contains("BIT") || d.contains("BOOL"))
        return wire::FieldType::Boolean;
    if (d.contains("INT"))
        return wire::FieldType::Integer;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUMERIC") || d.contains("DECIMAL")
        || d.contains("MONEY"))
        return wire::FieldType::Float;
    if (d.contains("DATE") || d.contains("TIME"))
        return wire::FieldType::DateTime;
    if (d.contains("BLOB") || d.contains("IMAGE") || d.contains("BINARY"))
        return wire::FieldType::Blob;
    *known = false;
    return wire::FieldType::String;
}

static int sizeFromDecl(const char* decl)
{
    if (!decl)
        return 0;
    const QByteArray d(decl);
    const qsizetype a = d.indexOf('('), b = d.indexOf(')');
    if (a < 0 || b < a)
        return 0;
    return d.mid(a + 1, b - a - 1).split(',').value(0).trimmed().toInt();
}

static wire::FieldType typeFromValue(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return wire::FieldType::Integer;
    case SQLITE_FLOAT: return wire::FieldType::Float;
    case SQLITE_BLOB: return wire::FieldType::Blob;
    default: return wire::FieldType::String;
    }
}

namespace {
thread_local std::shared_ptr<const ColumnMask> t_mask;
// Whether a mask is in force: the one test every cell makes when none is.
thread_local bool t_masking = false;
// The last statement's masked columns, worked out once per statement and mask.
thread_local sqlite3_stmt* t_maskedStatement = nullptr;
thread_local int t_maskedCount = 0;
thread_local char t_maskedColumns[256];
} // namespace

ColumnMaskScope::ColumnMaskScope(std::shared_ptr<const ColumnMask> mask) : m_previous(std::move(t_mask))
{
    t_mask = std::move(mask);
    t_masking = t_mask != nullptr;
    t_maskedStatement = nullptr;
}

ColumnMaskScope::~ColumnMaskScope()
{
    t_mask = std::move(m_previous);
    t_masking = t_mask != nullptr;
    t_maskedStatement = nullptr;
}

const std::shared_ptr<const ColumnMask>& columnMask() { return t_mask; }

bool maskedColumn(sqlite3_stmt* st, int c)
{
    if (!t_masking)
        return false;
    if (st != t_maskedStatement || c >= t_maskedCount) {
        const int n = sqlite3_column_count(st);
        if (c >= int(sizeof t_maskedColumns))
            return t_mask->masks(sqlite3_column_name(st, c) ? sqlite3_column_name(st, c) : "");
        t_maskedCount = qMin(qMax(n, c + 1), int(sizeof t_maskedColumns));
        std::memset(t_maskedColumns, 0, size_t(t_maskedCount));
        for (int i = 0; i < n && i < t_maskedCount; ++i) {
            const char* name = sqlite3_column_name(st, i);
            t_maskedColumns[i] = name && t_mask->masks(name);
        }
        t_maskedStatement = st;
    }
    return t_maskedColumns[c] != 0;
}

void writeColumnCell(wire::PacketWriter& w, sqlite3_stmt* st, int c)
{
    if (t_masking && maskedColumn(st, c)) [[unlikely]] {
        w.null();
        return;
    }
    // The column's value is looked up once; reading it through the value calls skips the
    // statement's per-call checks, which cost as much as the encoding on a long result. The
    // connection is this thread's alone while it steps.
    sqlite3_value* v = sqlite3_column_value(st, c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: w.integer(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: w.real(sqlite3_value_double(v)); break;
    case SQLITE_TEXT: {
        const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        if (!p)   // a text value is never null but when memory ran out
            throw DbError("out of memory reading a text");
        w.textUtf8(p, sqlite3_value_bytes(v));
        break;
    }
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_value_blob(v));
        w.bytes(p ? p : "", sqlite3_value_bytes(v));
        break;
    }
    default: w.null(); break;
    }
}

// A column's field: its declared type, else the current row's value (`fromValue` set).
static wire::FieldDef columnField(sqlite3_stmt* st, int c, bool haveRow, bool* fromValue)
{
    const char* name = sqlite3_column_name(st, c);
    const char* decl = sqlite3_column_decltype(st, c);
    wire::FieldDef f;
    f.name = QString::fromUtf8(name ? name : "");
    bool known = false;
    f.type = typeFromDecl(decl, &known);
    *fromValue = !known;
    if (!known && haveRow)
        f.type = typeFromValue(st, c);
    f.size = sizeFromDecl(decl);
    return f;
}

QList<wire::FieldDef> statementFields(sqlite3_stmt* st, int columns, bool haveRow)
{
    QList<wire::FieldDef> fields;
    fields.reserve(columns);
    bool fromValue = false;
    for (int c = 0; c < columns; ++c)
        fields.append(columnField(st, c, haveRow, &fromValue));
    return fields;
}

namespace {
thread_local qint64 t_packetLimit = 0;

// The encoded field list a statement last produced on this thread. Building it turns every name
// into a QString and back and reads every declared type, which for a wide table costs more than
// a one-row answer itself; kept statements are run again and again with the same columns. An
// entry is used only when every column's name, declared type and (for columns without one) the
// type read from the first row still match, so a re-prepared statement or a new statement at a
// freed statement's address simply builds its own.
struct FieldsEntry
{
    struct Column
    {
        QByteArray name;
        QByteArray decl;
        bool hasDecl = false;
        wire::FieldType type = wire::FieldType::String;
        bool fromValue = false;   // type taken from the first row (no or unknown declared type)
    };
    std::vector<Column> columns;
    QByteArray encoded;
    qsizetype lastSize = 0;   // the last packet's size, to size the next one's buffer
};

bool sameText(const QByteArray& kept, const char* now)
{
    const qsizetype n = kept.size();
    return std::strncmp(kept.constData(), now, size_t(n)) == 0 && now[n] == '\0';
}

bool fieldsStillMatch(const FieldsEntry& e, sqlite3_stmt* st, int n, bool haveRow)
{
    if (int(e.columns.size()) != n || e.encoded.isEmpty())
        return false;
    for (int c = 0; c < n; ++c) {
        const FieldsEntry::Column& k = e.columns[size_t(c)];
        const char* name = sqlite3_column_name(st, c);
        const char* decl = sqlite3_column_decltype(st, c);
        if (!name || !sameText(k.name, name) || k.hasDecl != (decl != nullptr) || (decl && !sameText(k.decl, decl)))
            return false;
        if (k.fromValue && (haveRow ? typeFromValue(st, c) : wire::FieldType::String) != k.type)
            return false;
    }
    return true;
}

QHash<sqlite3_stmt*, FieldsEntry>& keptFields()
{
    thread_local QHash<sqlite3_stmt*, FieldsEntry> kept;
    return kept;
}

FieldsEntry& fieldsFor(sqlite3_stmt* st, int n, bool haveRow)
{
    QHash<sqlite3_stmt*, FieldsEntry>& kept = keptFields();
    auto it = kept.find(st);
    if (it != kept.end() && fieldsStillMatch(*it, st, n, haveRow))
        return *it;
    // Statements come and go with their connections: a bounded table, dropped whole when full.
    if (it == kept.end() && kept.size() >= 512)
        kept.clear();
    FieldsEntry& e = kept[st];
    e.columns.assign(size_t(n), {});
    QList<wire::FieldDef> fields;
    fields.reserve(n);
    for (int c = 0; c < n; ++c) {
        FieldsEntry::Column& k = e.columns[size_t(c)];
        fields.append(columnField(st, c, haveRow, &k.fromValue));
        const char* name = sqlite3_column_name(st, c);
        const char* decl = sqlite3_column_decltype(st, c);
        k.name = QByteArray(name ? name : "");
        k.hasDecl = decl != nullptr;
        k.decl = QByteArray(decl ? decl : "");
        k.type = fields.last().type;
    }
    e.encoded = wire::PacketWriter::encodeFields(fields);
    e.lastSize = 0;
    return e;
}

} // namespace

void setPacketLimit(qint64 bytes) { t_packetLimit = bytes; }
qint64 packetLimit() { return t_packetLimit; }

QByteArray encodeRows(sqlite3_stmt* st, int* rowCount, int stepped)
{
    int rc = stepped != 0 ? stepped : stepStatement(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw DbError(sqlite3_errmsg(sqlite3_db_handle(st)));
    // Counted after the step: a kept statement re-prepared for a changed schema may have more.
    const int n = sqlite3_column_count(st);
    qsizetype sizeHint = 4096;
    QByteArray head;
    {
        const FieldsEntry& fields = fieldsFor(st, n, rc == SQLITE_ROW);
        head = fields.encoded;
        if (fields.lastSize > 0)
            sizeHint = fields.lastSize + 16;
    }
    wire::PacketWriter w(head, n, sizeHint);
    int rows = 0;
    while (rc == SQLITE_ROW) {
        for (int c = 0; c < n; ++c)
            writeColumnCell(w, st, c);
        ++rows;
        if (t_packetLimit > 0 && w.bytes() > t_packetLimit)
            throw DbError("the result is larger than one call may prepare");
        rc = stepStatement(st);
    }
    if (rc != SQLITE_DONE)
        throw DbError(sqlite3_errmsg(sqlite3_db_handle(st)));
    if (rowCount)
        *rowCount = rows;
    // Sized for the next run of the same statement; a one-off large result is not kept reserved.
    const auto kept = keptFields().find(st);
    if (kept != keptFields().end())
        kept->lastSize = qMin<qsizetype>(w.bytes(), 16 << 20);
    return w.finish();
}

namespace {
// A block of encoded rows: about what one part of an answer carries. The writer's room has some
// slack, so the row that crosses the mark rarely moves the block.
constexpr qsizetype kRowBlock = 256 * 1024;
constexpr qsizetype kRowBlockRoom = kRowBlock + 64 * 1024;
} // namespace

RowStream::RowStream(Db::CachedStatement st) : m_st(std::move(st)), m_cells(QByteArray(), 0, kRowBlockRoom)
{
    m_rc = m_st.step();
    if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE) {
        m_st.markFailed();
        throw DbError(sqlite3_errmsg(sqlite3_db_handle(m_st.get())));
    }
    start();
}

RowStream::RowStream(Statement st, int stepped) : m_own(std::move(st)), m_cells(QByteArray(), 0, kRowBlockRoom)
{
    m_rc = stepped;
    if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE)
        throw DbError(sqlite3_errmsg(sqlite3_db_handle(m_own.get())));
    start();
}

RowStream::RowStream(Db::CachedStatement st, WritesItsRows) : m_st(std::move(st)), m_cells(QByteArray(), 0, kRowBlockRoom)
{
    m_rc = m_st.step();
    if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE) {
        m_st.markFailed();
        throw DbError(sqlite3_errmsg(sqlite3_db_handle(m_st.get())));
    }
}

void RowStream::start()
{
    m_columns = sqlite3_column_count(stmt());
    m_head = fieldList(stmt(), m_columns, m_rc == SQLITE_ROW);
    if (m_rc == SQLITE_DONE)
        finish();
}

QByteArray RowStream::fieldList(sqlite3_stmt* st, int columns, bool haveRow)
{
    return fieldsFor(st, columns, haveRow).encoded;
}

void RowStream::writeRow(wire::PacketWriter& w, sqlite3_stmt* st)
{
    for (int c = 0; c < m_columns; ++c)
        writeColumnCell(w, st, c);
}

// The statement goes back (or is finalized) as soon as its rows are all read: no read
// transaction stays open behind a stream that is done.
void RowStream::finish()
{
    m_st = {};
    m_own.reset();
}

bool RowStream::hasRows() const { return rows() > 0 || (!done() && m_rc == SQLITE_ROW); }

RowStream::RowStream(WritesItsRows) : m_rc(SQLITE_DONE), m_cells(QByteArray(), 0, kRowBlockRoom) {}

void RowStream::endRow()
{
    const qsizetype end = m_cells.bytes();
    if (t_packetLimit > 0 && m_total + end > t_packetLimit)
        throw DbError("the result is larger than one call may prepare");
    if (end > qsizetype(std::numeric_limits<quint32>::max()))
        throw DbError("a row is larger than a packet may carry");
    m_rowEnds.push_back(quint32(end));
    if (end >= kRowBlock) {
        m_total += end;
        m_blocks.push_back(m_cells.takeBytes(kRowBlockRoom));
        m_blockEnds.push_back(rows());
    }
}

void RowStream::stepTo(int upTo)
{
    if (done())
        return;
    // Rows stepped after the making call are masked as that call's were.
    std::optional<ColumnMaskScope> mask;
    if (m_mask != t_mask)
        mask.emplace(m_mask);
    try {
        sqlite3_stmt* st = stmt();
        while (m_rc == SQLITE_ROW && (upTo < 0 || rows() < upTo)) {
            writeRow(m_cells, st);
            endRow();
            m_rc = stepStatement(st);
        }
        if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE)
            throw DbError(sqlite3_errmsg(sqlite3_db_handle(st)));
    } catch (...) {
        if (m_st.get())
            m_st.markFailed();
        finish();
        m_rc = SQLITE_ERROR;
        throw;
    }
    if (m_rc == SQLITE_DONE)
        finish();
}

const char* RowStream::rowBlock(int r, int* blockEndRow) const
{
    const auto it = std::upper_bound(m_blockEnds.begin(), m_blockEnds.end(), r);
    if (it == m_blockEnds.end()) {
        *blockEndRow = rows();
        return m_cells.data();
    }
    *blockEndRow = *it;
    return m_blocks[size_t(it - m_blockEnds.begin())].constData();
}

qsizetype RowStream::rowStart(int r) const
{
    // A block's first row starts at its beginning.
    if (r == 0 || std::binary_search(m_blockEnds.begin(), m_blockEnds.end(), r))
        return 0;
    return m_rowEnds[size_t(r - 1)];
}

QByteArray RowStream::packet(int from, int to) const
{
    from = qBound(0, from, rows());
    to = qBound(from, to, rows());
    std::vector<wire::PacketWriter::Span> spans;
    for (int r = from; r < to;) {
        int blockEnd = 0;
        const char* block = rowBlock(r, &blockEnd);
        const int last = qMin(to, blockEnd);
        const qsizetype a = rowStart(r);
        spans.push_back({block + a, qsizetype(m_rowEnds[size_t(last - 1)]) - a});
        r = last;
    }
    return wire::PacketWriter::assemble(m_head, spans, to - from);
}

bool hasColumn(Db& db, const QString& table, const QString& column)
{
    const QByteArray sql = QStringLiteral("SELECT [%1] FROM [%2]").arg(column, table).toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st, nullptr);
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

namespace {

// The columns of a plain table name as last read on this thread, per connection file, with the
// schema version they were read at: preparing "SELECT *" over a wide table costs far more than
// the call that asks, and the version (re-read from the file) tells when another connection or
// this one changed the schema since.
struct ColumnsEntry
{
    qint64 version = -1;
    QSet<QString> cols;
};

bool isPlainName(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar ch : s)
        if (!(ch.isLetterOrNumber() || ch == QLatin1Char('_')) || ch.unicode() > 127)
            return false;
    return true;
}

} // namespace

QSet<QString> columnsOf(Db& db, const QString& table)
{
    if (!isPlainName(table))
        return readColumnsOf(db, table);
    thread_local QHash<QString, ColumnsEntry> known;
    const char* file = sqlite3_db_filename(db.handle(), "main");
    const QString key = QString::fromUtf8(file ? file : "") + QLatin1Char('|') + QString::number(quintptr(db.handle())) +
                        QLatin1Char('|') + table.toLower();
    const qint64 version = db.scalar(QStringLiteral("PRAGMA schema_version")).toLongLong();
    ColumnsEntry& e = known[key];
    if (e.version != version) {
        e.cols = readColumnsOf(db, table);
        e.version = version;
    }
    return e.cols;
}

QSet<QString> readColumnsOf(Db& db, const QString& table)
{
    QSet<QString> cols;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT * FROM %1").arg(table).toUtf8();
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK && st)
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cols.insert(QString::fromUtf8(sqlite3_column_name(st, i)).toLower());
    sqlite3_finalize(st);
    return cols;
}

QString sqlQuote(const QString& s)
{
    QString out = s;
    out.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

} // namespace tarvo
