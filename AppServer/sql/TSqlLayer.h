#pragma once
// The T-SQL layer: runs the client's SQL-Server-dialect texts on an account set's SQLite database.
#include "TarvoDb.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>

struct sqlite3;
namespace tarvo { class RowStream; }

namespace tsql {

class StatementCache;

// Who runs the text; table functions such as AAAAAMT('00001') and the session's
// operator-scoped views resolve against it.
struct Context
{
    QString operatorId;
    QString companyId;
    bool readOnly = false;   // a read-only session may only run queries
    // A text of one query hands its statement back as a stream (Outcome::stream) after its first
    // row instead of encoding every row: the caller steps it as the rows are fetched.
    bool stream = false;
    // When set, called before a text that may write runs (a writer waits its turn here): a batch
    // once translated, before any of it runs; a single statement once prepared, and only when
    // it writes. Neither translation nor preparation counts in the turn. False stops the text
    // as a statement past its deadline is stopped.
    std::function<bool()> beforeRun;
    // When set, a single statement that writes is run (from its catalogue check to its last
    // step) inside this hook's call, in place of beforeRun's wait: the hook runs it in the
    // writer's turn, possibly on another thread (see the session's runInWriteTurn). False stops
    // the statement as beforeRun's does; whatever the run throws comes out of the hook.
    std::function<bool(const std::function<void()>&)> inWriteTurn;
    // When set, the text's statements are taken from this cache and given back to it (reset)
    // after the run, instead of being prepared and finalized each time (see StatementCache).
    StatementCache* statements = nullptr;
};

// The prepared statements of one connection's client texts, kept from call to call, so that a
// text sent again is neither parsed nor planned again (SQLite prepares a kept statement anew by
// itself once the schema changed). A statement is keyed by its SQLite text, so a translation that
// changed with the schema (a temporary table made again with other columns) finds a statement of
// its own. Preparing asks the connection's authorizer, whose answers (what the operator may read
// and write) are built into the statement: a cache serves one session's connection, and its owner
// clears it whenever anything the authorizer decides by changes. What is checked as a statement
// runs (read-only sessions, the write turn, the row guards, the table functions' operator and
// company) is checked on every run. A statement whose run failed is not kept. At most `capacity`
// statements are kept; the one used longest ago goes first.
class StatementCache
{
public:
    static constexpr int kDefaultCapacity = 64;
    explicit StatementCache(int capacity = kDefaultCapacity);
    // Finalizes the statements kept; one still lent out (a stream of rows) is finalized when its
    // lease ends.
    ~StatementCache();
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    // Forgets every statement (as the destructor does). Before the connection closes, and when
    // the authorizer's grounds change.
    void clear();
    // Statements kept, lent out or not.
    int size() const;
    // How often a statement was found kept, and how often one was prepared (for tests and benches).
    quint64 hits() const;
    quint64 prepares() const;
    // A statement for `sql` on db: the kept one, reset, or (none kept, or it is lent out) a new
    // one. Null with SQLite's code in *rc when preparing fails.
    tarvo::Statement take(sqlite3* db, const QByteArray& sql, int* rc);

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

// What one text (one statement or a batch) produced.
struct Outcome
{
    // >= 0 success; for a query 0 with rows to fetch. -1: a query found no row. -2: the text failed.
    int code = 0;
    QString error;           // why it failed, for the log and the tool
    bool hasRows = false;    // the last statement was a query
    int rowCount = 0;
    QByteArray packet;       // the query's rows as an encoded data packet (see tarvo::encodeRows)
    // With Context::stream, a single query's rows still to be stepped (packet stays empty). It
    // steps as the context's operator and company, and holds its read transaction until done.
    std::shared_ptr<tarvo::RowStream> stream;
    qint64 changes = 0;      // rows written
    QStringList types;       // SQL Server's type of each column of the rows ("decimal(4,2)", "money"), empty where unknown
};

// A value as SQL Server's query client shows it, by the column's type from Outcome::types: a
// decimal with its scale's digits, money with four, a float with up to 15 significant digits,
// NULL as NULL, bytes as 0x….
QString displayText(const QVariant& value, const QString& type);

// Registers the collation, scalar functions and table functions on a new connection, and turns
// SQLite's automatic indexes off on it (they mis-compare the collation). Call it on every
// connection before its first statement, including connections that never run client SQL
// but touch tables whose text columns declare COLLATE TSQL.
void installFunctions(sqlite3* db);

// Runs a text. A batch is atomic: a failure leaves nothing of it behind.
Outcome run(sqlite3* db, const QString& text, const Context& ctx);

// The SQLite text a T-SQL text translates to (for the tool and for tests); empty with *error set on failure.
QString translate(const QString& text, QString* error = nullptr);

// The collation that text columns declare ("Name varchar(40) COLLATE TSQL"): compares without
// regard to case and ignores trailing blanks; a date-only text equals the same day at 00:00:00.
inline constexpr const char* kCollation = "TSQL";

// A table function NAME(arg, …) used in a FROM clause becomes the sub-select `sql`, in which
// $1, $2 … stand for the (translated) arguments; the SQL functions tsql_operator() and
// tsql_company() give the running session's identity. `tables` are the tables the sub-select
// needs, named in the error when a database lacks them. Registering replaces an earlier entry.
// The layer itself defines none: the server's method families register theirs at start.
void registerTableFunction(const QString& name, const QString& sql, const QStringList& tables);

// A procedure that EXEC name … or a bare "name args" batch calls. It runs inside the batch's
// savepoint; a code of -2 fails (and undoes) the batch. Rows it returns become the batch's rows.
using Procedure = std::function<Outcome(sqlite3* db, const QVariantList& args, const Context& ctx)>;
void registerProcedure(const QString& name, Procedure proc);
// Whether a procedure of that name (any case) is registered.
bool hasProcedure(const QString& name);

} // namespace tsql
