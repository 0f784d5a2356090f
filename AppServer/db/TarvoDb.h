#pragma once
// A SQLite connection as the server uses it: WAL, a busy time-out, prepared statements with
// bound values, and the rows of a statement written straight into a data packet.
#include "Packet.h"
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <list>
#include <memory>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;

namespace tarvo {

struct DbError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Db
{
    struct CacheEntry
    {
        QString sql;
        sqlite3_stmt* st = nullptr;
        bool lent = false;
    };
    using CacheList = std::list<CacheEntry>;

public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when allowed) a database file; throws DbError.
    void open(const QString& path, bool create = true);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3* handle() const { return m_db; }
    QString path() const { return m_path; }

    // Runs statements without results (DDL, several separated by ';'). Throws DbError.
    void exec(const QString& sql);
    // One statement with bound values ('?' placeholders); returns the rows changed. Throws DbError.
    qint64 run(const QString& sql, const QVariantList& binds = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& binds = {});
    // All rows, each a list of column values.
    QList<QVariantList> rows(const QString& sql, const QVariantList& binds = {});
    // A query's rows as a data packet; *rowCount gets the count.
    QByteArray packet(const QString& sql, const QVariantList& binds = {}, int* rowCount = nullptr);

    QString lastError() const;

    // A statement lent from the connection's cache: prepared once per SQL text, reset and its
    // bindings cleared when the lease ends. While one lease holds a statement, a second request
    // for the same text (a nested use inside a row loop) gets a fresh statement of its own,
    // finalized when that lease ends. A statement whose step failed is finalized too, so one the
    // schema left behind is prepared anew next time.
    class CachedStatement
    {
    public:
        CachedStatement() = default;
        CachedStatement(CachedStatement&& o) noexcept;
        CachedStatement& operator=(CachedStatement&& o) noexcept;
        CachedStatement(const CachedStatement&) = delete;
        CachedStatement& operator=(const CachedStatement&) = delete;
        ~CachedStatement();
        sqlite3_stmt* get() const { return m_st; }
        // Steps it (through the fault hook); a result other than a row or the end marks the
        // statement as not to be kept.
        int step();
        // Not to be kept when the lease ends (its step failed elsewhere).
        void markFailed() { m_failed = true; }

    private:
        friend class Db;
        void release();
        Db* m_owner = nullptr;
        sqlite3_stmt* m_st = nullptr;
        // A cached statement's entry, given back without a look-up; valid while the cache is of
        // the generation it was lent in (closing the connection empties the cache).
        CacheList::iterator m_entry;
        quint64 m_generation = 0;
        bool m_cached = false;
        bool m_failed = false;
    };

    // Prepares (or takes from the cache) one statement and binds the values. Throws DbError.
    CachedStatement statement(const QString& sql, const QVariantList& binds = {});
    // Finalizes every cached statement that is not lent out.
    void clearStatementCache();
    // A text derived from the schema (a statement naming the tables this set has), made by
    // `build` and kept on this connection until the schema version changes: reading the schema's
    // table list costs far more than the row save that needs it.
    QString fromSchema(const QString& key, const std::function<QString(Db&)>& build);
    // Registers a deterministic SQL function (UTF-8, `args` arguments) on this connection the
    // first time it is asked for. Registering a function again expires every prepared statement
    // of the connection, so a caller asking on every call would have each kept statement parsed
    // anew at its next step.
    void addFunction(const char* name, int args, void (*fn)(sqlite3_context*, int, sqlite3_value**));
    // How many statements the cache holds (lent out or not).
    int cachedStatements() const { return int(m_cache.size()); }
    // The most statements the cache keeps; the least recently used idle one goes first.
    static constexpr int kStatementCacheSize = 128;

private:
    void giveBack(CacheList::iterator entry, quint64 generation, sqlite3_stmt* st, bool keep);
    void trimCache();
    void dropEntry(CacheList::iterator entry);
    sqlite3* m_db = nullptr;
    QString m_path;
    CacheList m_cache;   // most recently used first
    QHash<QString, CacheList::iterator> m_cacheIndex;
    // The entries by where their text lies: a caller passing the very text an entry holds (a
    // literal, or a statement text it keeps) finds it without hashing the whole text.
    QHash<const QChar*, CacheList::iterator> m_cacheByText;
    quint64 m_cacheGeneration = 1;
    struct SchemaText
    {
        qint64 version = -1;
        QString text;
    };
    QHash<QString, SchemaText> m_fromSchema;
    QSet<QByteArray> m_functions;   // name/argument count of those addFunction registered
};

// A transaction that rolls back unless committed.
class Transaction
{
public:
    explicit Transaction(Db& db, bool immediate = true);
    ~Transaction();
    void commit();

private:
    Db& m_db;
    bool m_open = true;
};

// One read transaction over the statements of a call that only reads. A statement run outside a
// transaction takes the database's read lock and gives it back on its own, in system calls each
// time; a look-up of several statements then pays that for each. Does nothing inside a
// transaction already open. Only for calls that write nothing and leave no statement stepping
// behind them (a stream of rows outlives the call).
class ReadTransaction
{
public:
    explicit ReadTransaction(Db& db);
    ~ReadTransaction();
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    Db& m_db;
    bool m_own = false;
};

// Takes back the statements it lent (a cache of prepared statements): it resets them for their
// next use, or finalizes them.
class StatementLender
{
public:
    virtual void giveBack(sqlite3_stmt* st) = 0;

protected:
    ~StatementLender() = default;
};

// A prepared statement that is finalized however the scope is left, or, lent by a cache, given
// back to it.
struct StatementFinalizer
{
    std::shared_ptr<StatementLender> lender;
    void operator()(sqlite3_stmt* st) const;
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Binds a value to a statement parameter (1-based).
void bindValue(sqlite3_stmt* st, int index, const QVariant& v);
// A column value as the client sees it.
QVariant columnValue(sqlite3_stmt* st, int col);

// Steps a prepared statement to its end, writing every row into a data packet. Field types come
// from the declared column types, else from the first row's values. Throws DbError on a step error.
// `stepped` is the result of a first step the caller already took (0: none taken yet).
QByteArray encodeRows(sqlite3_stmt* st, int* rowCount = nullptr, int stepped = 0);
// The largest packet encodeRows builds on this thread (0 = no limit): past it the statement
// stops with a DbError instead of filling the memory. A connection's thread sets it per call.
void setPacketLimit(qint64 bytes);
// That limit, for a packet built cell by cell outside encodeRows (0 = no limit).
qint64 packetLimit();

// Result columns a call sends as NULL (the cost figures an operator may not see): a test on a
// column's name. While a ColumnMaskScope holds one on a thread, every cell that encodeRows,
// writeColumnCell or a RowStream writes of a column it names goes out as NULL; a RowStream keeps
// the mask of the call that made it for the rows it steps later.
struct ColumnMask
{
    virtual ~ColumnMask() = default;
    virtual bool masks(const char* columnName) const = 0;
};

class ColumnMaskScope
{
public:
    explicit ColumnMaskScope(std::shared_ptr<const ColumnMask> mask);
    ~ColumnMaskScope();
    ColumnMaskScope(const ColumnMaskScope&) = delete;
    ColumnMaskScope& operator=(const ColumnMaskScope&) = delete;

private:
    std::shared_ptr<const ColumnMask> m_previous;
};

// The mask in force on this thread (null: none).
const std::shared_ptr<const ColumnMask>& columnMask();
// Whether column `column` of the statement goes out as NULL under this thread's mask.
bool maskedColumn(sqlite3_stmt* st, int column);

// A column's value of the statement's current row as a packet cell, as encodeRows writes it.
void writeColumnCell(wire::PacketWriter& w, sqlite3_stmt* st, int column);
// The fields encodeRows gives a statement's first `columns` columns: declared types, else the
// current row's values (`haveRow` false: no row, text).
QList<wire::FieldDef> statementFields(sqlite3_stmt* st, int columns, bool haveRow);

// A statement's rows encoded a piece at a time: the first rows of a long result go out while the
// rest is stepped when asked for. Every row stepped stays encoded, so the rows can be handed out
// again from the start. The packet limit of encodeRows applies to all rows together.
class RowStream
{
public:
    // Steps the first row. Throws DbError.
    explicit RowStream(Db::CachedStatement st);
    // A statement of its own whose first step the caller took (`stepped`: its result).
    RowStream(Statement st, int stepped);
    virtual ~RowStream() = default;
    RowStream(const RowStream&) = delete;
    RowStream& operator=(const RowStream&) = delete;
    // Whether the statement has been stepped to its end (its lease is then given back).
    bool done() const { return !stmt(); }
    // Rows encoded so far, and whether the statement gave any row at all.
    int rows() const { return int(m_rowEnds.size()); }
    bool hasRows() const;
    // Steps until at least `upTo` rows are encoded or the statement ends (upTo < 0: to the end).
    // Throws DbError; the statement is then dropped and the stream stays failed. A stream whose
    // statement needs something of its caller while it steps (who runs it) overrides it.
    virtual void stepTo(int upTo);
    // A data packet of the encoded rows [from, to).
    QByteArray packet(int from, int to) const;

protected:
    // For a stream that writes some cells of its rows itself: the statement is stepped once here,
    // and the derived constructor calls start() once its writeRow and fieldList can run.
    struct WritesItsRows {};
    RowStream(Db::CachedStatement st, WritesItsRows);
    // For a stream that writes every row itself with no statement behind it: it is done from
    // the start, and the derived constructor sets the field list and writes the rows.
    explicit RowStream(WritesItsRows);
    void start();
    void setFieldList(QByteArray fields) { m_head = std::move(fields); }
    // The writer of the next row's cells, and the end of that row.
    wire::PacketWriter& rowCells() { return m_cells; }
    void endRow();
    // Writes the current row's cells, one per field: by default each column as it is.
    virtual void writeRow(wire::PacketWriter& w, sqlite3_stmt* st);
    // The packets' encoded field list, read on the first row when there is one (`haveRow`): by
    // default the statement's columns as encodeRows gives them.
    virtual QByteArray fieldList(sqlite3_stmt* st, int columns, bool haveRow);

private:
    sqlite3_stmt* stmt() const { return m_st.get() ? m_st.get() : m_own.get(); }
    void finish();
    // Where row r's cells lie: its block's bytes and the span in them.
    const char* rowBlock(int r, int* blockEndRow) const;
    qsizetype rowStart(int r) const;
    Db::CachedStatement m_st;
    Statement m_own;
    int m_columns = 0;
    int m_rc = 0;
    QByteArray m_head;
    // The rows' cells in blocks of whole rows: a long result never moves what is encoded.
    std::vector<QByteArray> m_blocks;   // full blocks
    std::vector<int> m_blockEnds;       // rows in the blocks up to each one
    wire::PacketWriter m_cells;         // the block being filled
    std::vector<quint32> m_rowEnds;     // where each row's cells end in its block
    qint64 m_total = 0;                 // bytes of every block
    std::shared_ptr<const ColumnMask> m_mask = columnMask();   // the making call's
};

// Quotes a text as an SQL string literal.
QString sqlQuote(const QString& s);

// Whether a statement naming the column of the table prepares. Unlike a pragma it works on a
// read-only session, and it sees a column another connection added since (the schema is re-read).
bool hasColumn(Db& db, const QString& table, const QString& column);
// The lower-case column names of a table (read from a prepared statement, for the same reasons).
QSet<QString> columnsOf(Db& db, const QString& table);
// The same read afresh, without the per-thread memory columnsOf keeps by schema version.
QSet<QString> readColumnsOf(Db& db, const QString& table);

// sqlite3_step with the fault hook below: every statement the server runs, its own and the
// client's SQL through the T-SQL layer, steps here. Throws DbError when the hook fires (the
// statement is left unstepped; its owner finalizes it).
int stepStatement(sqlite3_stmt* st);

// For crash and rollback tests: a switch that makes a database step fail with DbError. Armed with
// n, the nth step from then on fails (n = 1: the next one), once; the count runs over every
// thread of the process, so a test arms it just before the one call it watches while nothing
// else in the process uses a database. A step is one sqlite3_step of a statement or one
// Db::exec. Unarmed it costs one relaxed atomic load per step.
namespace faulthook {
void arm(int n);
void disarm();
// Whether the armed fault has fired since arm().
bool fired();
} // namespace faulthook

} // namespace tarvo
