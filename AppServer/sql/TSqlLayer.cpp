#include "TSqlLayer.h"
#include "TSqlFunctions.h"
#include "TSqlTranslator.h"
#include "TSqlTypes.h"
#include "TarvoDb.h"
#include <QHash>
#include <QReadWriteLock>
#include <list>
#include <mutex>
#include <sqlite3.h>

namespace tsql {

namespace {

struct Procedures
{
    QReadWriteLock lock;
    QHash<QString, Procedure> map;
};

Procedures& procedures()
{
    static Procedures p;
    return p;
}

struct BatchError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The catalogue a text was typed with turned out older than the schema: type it again.
struct StaleCatalog
{
};

// A query's rows stepped after the call that ran it: its table functions and tsql_operator()
// still see the caller who ran the text.
class ScopedRowStream : public tarvo::RowStream
{
public:
    ScopedRowStream(tarvo::Statement st, int stepped, const Context& ctx) : RowStream(std::move(st), stepped), m_ctx(ctx)
    {
        m_ctx.stream = false;
    }
    void stepTo(int upTo) override
    {
        ContextScope scope(&m_ctx);
        RowStream::stepTo(upTo);
    }

private:
    Context m_ctx;
};

class Runner
{
public:
    Runner(sqlite3* db, const Context& ctx, const Program& prog, Outcome* out, bool checkCatalog)
        : m_db(db), m_ctx(ctx), m_prog(prog), m_out(out), m_checkCatalog(checkCatalog)
    {
    }

    void steps(const std::vector<Step>& list)
    {
        for (const Step& s : list)
            step(s);
    }

private:
    sqlite3* m_db;
    const Context& m_ctx;
    const Program& m_prog;
    Outcome* m_out;
    bool m_checkCatalog;   // a single statement typed with an unchecked catalogue

    [[noreturn]] void dbFail()
    {
        QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        // a text longer than its column (the length check CREATE TABLE gives text columns)
        if (msg.startsWith(QLatin1String("CHECK constraint failed: tsql_len")))
            msg = QStringLiteral("String or binary data would be truncated.");
        // a table function whose table this database lacks: say which
        if (msg.startsWith(QLatin1String("no such table: "))) {
            const QString table = msg.mid(15);
            for (const QString& fn : m_prog.tableFunctions) {
                TableFunctionDef def;
                if (lookupTableFunction(fn, &def) && def.tables.contains(table, Qt::CaseInsensitive)) {
                    msg = QStringLiteral("table function %1 needs table %2, which this database does not have").arg(fn, table);
                    break;
                }
            }
        }
        throw BatchError(msg.toStdString());
    }

    tarvo::Statement prepare(const Step& s)
    {
        if (m_ctx.statements) {
            int rc = SQLITE_OK;
            tarvo::Statement st = m_ctx.statements->take(m_db, s.utf8, &rc);
            if (!st)
                dbFail();
            return st;
        }
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, s.utf8.constData(), int(s.utf8.size()), &st, nullptr) != SQLITE_OK || !st) {
            sqlite3_finalize(st);
            dbFail();
        }
        return tarvo::Statement(st);
    }

    void step(const Step& s)
    {
        switch (s.kind) {
        case Step::Noop: return;
        case Step::Block: steps(s.body); return;
        case Step::Sql: sql(s); return;
        case Step::If: {
            tarvo::Statement st = prepare(s);
            const int rc = tarvo::stepStatement(st.get());
            const bool yes = rc == SQLITE_ROW && sqlite3_column_int(st.get(), 0) != 0;
            st.reset();
            if (rc != SQLITE_ROW && rc != SQLITE_DONE)
                dbFail();
            steps(yes ? s.body : s.elseBody);
            return;
        }
        case Step::Exec: exec(s); return;
        case Step::Reseed: reseed(s.name); return;
        }
    }

    // Forgets a table's identity counter (in whichever schema keeps one for it), so its next
    // row takes the seed again.
    void reseed(const QString& table)
    {
        QString name = table, schema;
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0 && !name.startsWith(QLatin1Char('"'))) {
            schema = name.left(dot);
            name = name.mid(dot + 1);
        }
        if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        const QStringList schemas = schema.isEmpty() ? QStringList{QStringLiteral("main"), QStringLiteral("temp")} : QStringList{schema};
        for (const QString& sc : schemas) {
            const QString quoted = QLatin1Char('"') + QString(sc).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
            const QByteArray has = (QLatin1String("SELECT 1 FROM ") + quoted + QLatin1String(".sqlite_schema WHERE name = 'sqlite_sequence'")).toUtf8();
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(m_db, has.constData(), int(has.size()), &st, nullptr) != SQLITE_OK) {
                sqlite3_finalize(st);
                continue;   // no such schema
            }
            const bool present = tarvo::stepStatement(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            if (!present)
                continue;
            const QByteArray del = (QLatin1String("DELETE FROM ") + quoted + QLatin1String(".sqlite_sequence WHERE name = ?1 COLLATE NOCASE")).toUtf8();
            if (sqlite3_prepare_v2(m_db, del.constData(), int(del.size()), &st, nullptr) != SQLITE_OK) {
                sqlite3_finalize(st);
                dbFail();
            }
            const QByteArray n = name.toUtf8();
            sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
            const int rc = tarvo::stepStatement(st);
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE)
                dbFail();
        }
    }

    void sql(const Step& s)
    {
        tarvo::Statement st = prepare(s);
        if (m_ctx.readOnly && !sqlite3_stmt_readonly(st.get()))
            throw BatchError("this session may only read");
        // A text of one statement waits for its turn to write once it is prepared, and only when
        // SQLite finds that it writes: the wait's turn holds only the statement's run.
        if (m_ctx.inWriteTurn && m_prog.single() && !sqlite3_stmt_readonly(st.get())) {
            // The statement's run, perhaps on the thread ahead in the queue: it reports as
            // this text's context, wherever it runs.
            if (!m_ctx.inWriteTurn([&] {
                    ContextScope scope(&m_ctx);
                    runPrepared(s, st);
                }))
                throw BatchError("interrupted");
            return;
        }
        if (m_ctx.beforeRun && m_prog.single() && !sqlite3_stmt_readonly(st.get()) && !m_ctx.beforeRun())
            throw BatchError("interrupted");
        runPrepared(s, st);
    }

    void runPrepared(const Step& s, tarvo::Statement& st)
    {
        // A reader checks the catalogue inside its own read transaction, after its first step; a
        // writer before it changes anything.
        const bool reader = m_checkCatalog && sqlite3_column_count(st.get()) > 0 && sqlite3_stmt_readonly(st.get());
        if (m_checkCatalog && !reader && !catalogCurrent(m_db, false))
            throw StaleCatalog();
        if (sqlite3_column_count(st.get()) > 0) {
            try {
                int stepped = 0;
                if (reader) {
                    stepped = tarvo::stepStatement(st.get());
                    if ((stepped == SQLITE_ROW || stepped == SQLITE_DONE) && !catalogCurrent(m_db, true))
                        throw StaleCatalog();
                }
                if (m_ctx.stream && m_prog.single() && sqlite3_stmt_readonly(st.get())) {
                    if (stepped == 0)
                        stepped = tarvo::stepStatement(st.get());
                    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
                        st.reset();
                        dbFail();
                    }
                    m_out->stream = std::make_shared<ScopedRowStream>(std::move(st), stepped, m_ctx);
                    m_out->hasRows = true;
                    m_out->types = s.types;
                    return;
                }
                int rows = 0;
                m_out->packet = tarvo::encodeRows(st.get(), &rows, stepped);
                m_out->rowCount = rows;
                m_out->hasRows = true;
                m_out->types = s.types;
            } catch (const tarvo::DbError&) {
                st.reset();
                dbFail();
            }
            return;
        }
        int rc;
        while ((rc = tarvo::stepStatement(st.get())) == SQLITE_ROW) {
        }
        st.reset();
        if (rc != SQLITE_DONE)
            dbFail();
        m_out->changes += sqlite3_changes64(m_db);
    }

    void exec(const Step& s)
    {
        Procedure proc;
        {
            Procedures& p = procedures();
            QReadLocker l(&p.lock);
            proc = p.map.value(s.name.toUpper());
        }
        if (!proc)
            throw BatchError(QStringLiteral("unknown procedure %1").arg(s.name).toStdString());
        QVariantList args;
        if (!s.sql.isEmpty()) {
            tarvo::Statement st = prepare(s);
            const int rc = tarvo::stepStatement(st.get());
            if (rc == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st.get()); ++c)
                    args << tarvo::columnValue(st.get(), c);
            st.reset();
            if (rc != SQLITE_ROW)
                dbFail();
        }
        if (m_ctx.readOnly)
            throw BatchError("this session may only read");
        Outcome r = proc(m_db, args, m_ctx);
        if (r.code == -2)
            throw BatchError((r.error.isEmpty() ? QStringLiteral("procedure %1 failed").arg(s.name) : r.error).toStdString());
        m_out->changes += r.changes;
        if (r.hasRows) {
            m_out->hasRows = true;
            m_out->packet = r.packet;
            m_out->rowCount = r.rowCount;
            m_out->types = r.types;
        }
    }
};

bool execSimple(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

} // namespace

struct StatementCache::Core : tarvo::StatementLender
{
    struct Entry
    {
        QByteArray sql;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        bool lent = false;
    };
    using List = std::list<Entry>;

    std::mutex m;
    int capacity = kDefaultCapacity;
    List entries;   // most recently used first
    QHash<QByteArray, List::iterator> bySql;
    // The statements lent out or idle; one lent out when the cache was cleared is not here, and
    // is finalized when given back.
    QHash<sqlite3_stmt*, List::iterator> byStatement;
    quint64 hits = 0, prepares = 0;

    void drop(List::iterator it)
    {
        bySql.remove(it->sql);
        byStatement.remove(it->st);
        entries.erase(it);
    }

    // The idle statements beyond the capacity, the least recently used first.
    void trim()
    {
        for (auto it = entries.end(); int(entries.size()) > capacity && it != entries.begin();) {
            const auto e = std::prev(it);
            if (e->lent) {
                it = e;
                continue;
            }
            sqlite3_finalize(e->st);
            drop(e);
        }
    }

    void clear()
    {
        for (Entry& e : entries)
            if (!e.lent)
                sqlite3_finalize(e.st);
        entries.clear();
        bySql.clear();
        byStatement.clear();
    }

    void giveBack(sqlite3_stmt* st) override
    {
        // Reset outside the lock: it may end a read transaction.
        const int rc = sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        std::lock_guard<std::mutex> l(m);
        auto it = byStatement.constFind(st);
        if (it == byStatement.constEnd()) {
            sqlite3_finalize(st);
            return;
        }
        // A statement whose run failed (an error, an interrupt) is prepared anew next time.
        if (rc != SQLITE_OK) {
            List::iterator e = it.value();
            drop(e);
            sqlite3_finalize(st);
            return;
        }
        it.value()->lent = false;
        trim();
    }
};

StatementCache::StatementCache(int capacity) : m_core(std::make_shared<Core>())
{
    m_core->capacity = qMax(1, capacity);
}

StatementCache::~StatementCache() { clear(); }

void StatementCache::clear()
{
    std::lock_guard<std::mutex> l(m_core->m);
    m_core->clear();
}

int StatementCache::size() const
{
    std::lock_guard<std::mutex> l(m_core->m);
    return int(m_core->entries.size());
}

quint64 StatementCache::hits() const
{
    std::lock_guard<std::mutex> l(m_core->m);
    return m_core->hits;
}

quint64 StatementCache::prepares() const
{
    std::lock_guard<std::mutex> l(m_core->m);
    return m_core->prepares;
}

tarvo::Statement StatementCache::take(sqlite3* db, const QByteArray& sql, int* rc)
{
    Core& c = *m_core;
    {
        std::lock_guard<std::mutex> l(c.m);
        auto it = c.bySql.constFind(sql);
        if (it != c.bySql.constEnd()) {
            Core::List::iterator e = it.value();
            if (e->db != db && !e->lent) {
                sqlite3_finalize(e->st);
                c.drop(e);
            } else if (!e->lent) {
                e->lent = true;
                ++c.hits;
                c.entries.splice(c.entries.begin(), c.entries, e);
                return tarvo::Statement(e->st, tarvo::StatementFinalizer{m_core});
            }
        }
    }
    sqlite3_stmt* st = nullptr;
    *rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (*rc != SQLITE_OK || !st) {
        sqlite3_finalize(st);
        if (*rc == SQLITE_OK)
            *rc = SQLITE_ERROR;
        return {};
    }
    std::lock_guard<std::mutex> l(c.m);
    ++c.prepares;
    // The same text lent out already (a nested use): this statement is the caller's alone.
    if (c.bySql.contains(sql))
        return tarvo::Statement(st);
    c.entries.push_front(Core::Entry{sql, db, st, true});
    c.bySql.insert(sql, c.entries.begin());
    c.byStatement.insert(st, c.entries.begin());
    c.trim();
    return tarvo::Statement(st, tarvo::StatementFinalizer{m_core});
}

void installFunctions(sqlite3* db)
{
    installScalarFunctions(db);
    attachCatalog(db);
    // SQLite 3.40's automatic indexes compare a user collation wrongly (a join finds no row for
    // LongName = 'abc' when the row holds 'abc '); tables carry real indexes instead.
    execSimple(db, "PRAGMA automatic_index = OFF");
}

void registerProcedure(const QString& name, Procedure proc)
{
    Procedures& p = procedures();
    QWriteLocker l(&p.lock);
    p.map.insert(name.toUpper(), std::move(proc));
}

bool hasProcedure(const QString& name)
{
    Procedures& p = procedures();
    QReadLocker l(&p.lock);
    return p.map.contains(name.toUpper());
}

QString displayText(const QVariant& v, const QString& type)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray)
        return QStringLiteral("0x") + QString::fromLatin1(v.toByteArray().toHex().toUpper());
    const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
    int scale = -1;
    if (type == QLatin1String("money"))
        scale = 4;
    else if (type.startsWith(QLatin1String("decimal(")))
        scale = type.section(QLatin1Char(','), 1).chopped(1).toInt();
    if (number && scale >= 0)
        return QString::number(v.toDouble(), 'f', scale);
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

QString translate(const QString& text, QString* error)
{
    auto prog = translateProgram(text, error);
    if (!prog)
        return QString();
    return renderProgram(*prog);
}

namespace {
Outcome runProgram(sqlite3* db, const Program& program, const Context& ctx, bool checkCatalog);
}

Outcome run(sqlite3* db, const QString& text, const Context& ctx)
{
    Outcome out;
    QString err;
    bool checked = false;
    std::shared_ptr<const Catalog> catalog = cachedCatalog(db, &checked);
    auto prog = translateProgram(text, &err, catalog.get());
    // A batch (or a text that did not translate) is checked before it starts; one statement
    // checks as it runs (Runner::sql).
    if (!checked && (!prog || !prog->single()) && !catalogCurrent(db, false)) {
        catalog = catalogOf(db);
        prog = translateProgram(text, &err, catalog.get());
    }
    if (!prog || !prog->single())
        checked = true;
    if (!prog) {
        out.code = -2;
        out.error = err;
        return out;
    }
    if (!checked && prog->single()) {
        try {
            return runProgram(db, *prog, ctx, true);
        } catch (const StaleCatalog&) {
            catalog = catalogOf(db);
            prog = translateProgram(text, &err, catalog.get());
            if (!prog) {
                out.code = -2;
                out.error = err;
                return out;
            }
        }
    }
    return runProgram(db, *prog, ctx, false);
}

namespace {

Outcome runProgram(sqlite3* db, const Program& program, const Context& ctx, bool checkCatalog)
{
    Outcome out;
    if (ctx.beforeRun && !program.single() && !ctx.beforeRun()) {
        out.code = -2;
        out.error = QStringLiteral("interrupted");
        return out;
    }
    const Program* prog = &program;
    ContextScope scope(&ctx);
    // One statement is atomic by itself; a batch runs inside a savepoint.
    const bool guard = !prog->single();
    // A savepoint outside any transaction is the transaction: a failed batch then rolls it back
    // whole, so not even an empty commit touches the file.
    const bool outermost = sqlite3_get_autocommit(db) != 0;
    if (guard && !execSimple(db, "SAVEPOINT tsql_batch")) {
        out.code = -2;
        out.error = QString::fromUtf8(sqlite3_errmsg(db));
        return out;
    }
    struct Forget   // a DDL statement changes the columns' types: read them again next time
    {
        sqlite3* db;
        bool ddl;
        ~Forget()
        {
            if (ddl)
                forgetCatalog(db);
        }
    } forget{db, prog->ddl};
    try {
        Runner r(db, ctx, *prog, &out, checkCatalog);
        r.steps(prog->steps);
        if (guard && !execSimple(db, "RELEASE tsql_batch"))
            throw BatchError(sqlite3_errmsg(db));
    } catch (const StaleCatalog&) {
        throw;   // nothing ran: a single statement, stopped before it changed anything
    } catch (const std::exception& e) {
        if (guard && outermost) {
            execSimple(db, "ROLLBACK");
        } else if (guard) {
            execSimple(db, "ROLLBACK TO tsql_batch");
            execSimple(db, "RELEASE tsql_batch");
        }
        Outcome failed;
        failed.code = -2;
        failed.error = QString::fromUtf8(e.what());
        return failed;
    }
    const bool none = out.stream ? !out.stream->hasRows() : out.rowCount == 0;
    out.code = out.hasRows && none ? -1 : 0;
    return out;
}

} // namespace

} // namespace tsql
