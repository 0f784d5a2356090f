#include "ClientSqlAuthorizer.h"
#include "CostFigures.h"
#include "Socket.h"
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

namespace tarvo::clientsql {
namespace {

bool same(const char* a, const char* b) { return a && b && sqlite3_stricmp(a, b) == 0; }
bool isTempDb(const char* dbName) { return same(dbName, "temp"); }
bool isMainDb(const char* dbName) { return !dbName || same(dbName, "main"); }
bool kept(const char* table) { return table && isServerKept(QString::fromUtf8(table)); }

// The schema's own triggers (schema/triggers): the only ones that may write a kept table, and
// none that client SQL may drop.
const QSet<QString>& serverTriggers()
{
    static const QSet<QString> names = [] {
        QSet<QString> out;
        static const QRegularExpression create(QStringLiteral("CREATE\\s+TRIGGER\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?\\[?([A-Za-z0-9_]+)"),
                                               QRegularExpression::CaseInsensitiveOption);
        QDirIterator it(QStringLiteral(":/schema/triggers"), QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly))
                continue;
            auto m = create.globalMatch(QString::fromUtf8(f.readAll()));
            while (m.hasNext())
                out.insert(m.next().captured(1).toLower());
        }
        return out;
    }();
    return names;
}

bool serverTrigger(const char* name) { return name && serverTriggers().contains(QString::fromUtf8(name).toLower()); }

// Client SQL changes only the columns the client's own settings write (the company link and
// synchronisation), and only in the session's own row (the row part is a trigger of this
// connection, see protectRegistryRows). The descriptive columns change through the account-set
// methods, by the administrator.
int authorizeMaster(Access access, int action, const char* a2)
{
    if (action == SQLITE_READ)
        return access == Access::PreLogin ? SQLITE_DENY : SQLITE_OK;
    if (action == SQLITE_UPDATE && access == Access::Full && a2) {
        static const char* const settable[] = {"CompanyCDB", "CompanyKey", "CompanyCID", "AutoSynchro"};
        for (const char* col : settable)
            if (same(a2, col))
                return SQLITE_OK;
    }
    return SQLITE_DENY;
}

// A verified operator's statements: everything but the server's own tables and guards.
int authorizeFull(int action, const char* a1, const char* a2, const char* dbName)
{
    switch (action) {
    case SQLITE_DELETE:
        // Emptied lots may be cleared; the row guard (installRowGuards) refuses any other lot.
        if (isMainDb(dbName) && same(a1, "AAAAAEY"))
            return SQLITE_OK;
        [[fallthrough]];
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
        return isMainDb(dbName) && kept(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_DROP_TRIGGER:
        return kept(a2) || serverTrigger(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_TEMP_TRIGGER:
        // A trigger under the name of one of the schema's would be trusted as the server's own.
        return kept(a2) || serverTrigger(a1) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_ALTER_TABLE:
        return kept(a2) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_DROP_TEMP_TRIGGER:
        // The connection's own guards.
        return a1 && qstrnicmp(a1, "tv_", 3) == 0 ? SQLITE_DENY : SQLITE_OK;
    default:
        return SQLITE_OK;
    }
}

int authorizeReadOnly(int action, const char* a2, const char* dbName)
{
    switch (action) {
    case SQLITE_READ:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        return a2 ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TEMP_INDEX:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isTempDb(dbName) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

int progress(void* p)
{
    Guard* g = static_cast<Guard*>(p);
    if (g->deadlineMs >= 0 && wire::Socket::nowMs() > g->deadlineMs)
        return 1;
    // A hang-up is asked of the socket now and then, not at every step.
    if (g->peerGone && ++g->ticks % 64 == 0 && g->peerGone())
        return 1;
    return 0;
}

} // namespace

bool preLoginFunction(const char* name)
{
    static const char* const allowed[] = {
        "count", "sum", "total", "min", "max", "avg", "abs", "ifnull", "coalesce", "nullif", "iif",
        "length", "lower", "upper", "trim", "ltrim", "rtrim", "substr", "substring", "instr", "round",
        "typeof", "tsql_add", "tsql_div", "tsql_mod", "tsql_left", "tsql_right", "tsql_substring",
        "tsql_charindex", "tsql_convert", "tsql_getdate", "tsql_datediff", "tsql_datepart", "tsql_round",
        "tsql_floor", "tsql_ceiling", "tsql_isnumeric", "tsql_operator", "tsql_company",
    };
    for (const char* f : allowed)
        if (same(name, f))
            return true;
    return false;
}

const QSet<QString>& serverKeptTables()
{
    static const QSet<QString> tables = [] {
        QSet<QString> out;
        QFile f(QStringLiteral(":/schema/TABLES.md"));
        if (f.open(QIODevice::ReadOnly)) {
            // "| Code | Meaning | Family |": the tables marked "server", the rights, members and
            // salary families' tables and the server's own.
            static const QRegularExpression row(QStringLiteral("^\\|\\s*([A-Za-z0-9_]+)\\s*\\|.*\\|\\s*([a-z]+)\\s*\\|\\s*$"));
            for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
                const auto m = row.match(line.trimmed());
                const QString family = m.captured(2);
                if (m.hasMatch() && (family == QLatin1String("server") || family == QLatin1String("rights") || family == QLatin1String("members")
                                     || family == QLatin1String("salary")
                                     || m.captured(1).startsWith(QLatin1String("tv_"))))
                    out.insert(m.captured(1).toLower());
            }
        }
        // Never fewer than these, whatever the index says.
        for (const char* t : {"aaaaacv", "aaaaaam", "tv_worklog", "aaaaaaa", "aaaaaey", "aaaaaan", "aaaaaap", "aaaaabb", "aaaaaat"})
            out.insert(QString::fromLatin1(t));
        return out;
    }();
    return tables;
}

bool isServerKept(const QString& table)
{
    return table.startsWith(QLatin1String("tv_"), Qt::CaseInsensitive) || serverKeptTables().contains(table.toLower());
}

const char* tableWritten(int action, const char* a1, const char* a2, const char* dbName)
{
    if (!isMainDb(dbName))
        return nullptr;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
        return a1;
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_DROP_TRIGGER:
        return a2;
    default:
        return nullptr;
    }
}

// The shadow tables of the server's text indexes (tv_text_<table>), which only the module writes.
bool searchIndexShadow(const char* table)
{
    if (!table || qstrnicmp(table, "tv_text_", 8) != 0)
        return false;
    const QByteArray t(table);
    for (const char* suffix : {"_data", "_idx", "_content", "_docsize", "_config"})
        if (t.endsWith(suffix))
            return true;
    return false;
}

int authorize(Access access, bool clientText, int action, const char* a1, const char* a2, const char* dbName, const char* inner)
{
    // A secret reads as NULL to client SQL, whoever's rights: in a column, a join, a condition.
    if (clientText && action == SQLITE_READ && secretColumn(a1, a2, inner))
        return SQLITE_IGNORE;
    // A trigger a client planted must not lend it the server's hand: inside any trigger but the
    // schema's own, the kept tables are not written, whoever's statement fired it.
    if (!clientText && inner && !serverTrigger(inner) && isMainDb(dbName) && kept(a1)
        && (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE))
        return SQLITE_DENY;
    // The schema's own triggers keep the server's tables in step with what a client changes (the
    // ware search index follows the ware table): what they write is the server's, not the client's.
    // The search index's own writes to its shadow tables come from inside the text-index module,
    // prepared while the client's statement runs; SQLite's defensive mode (set in guard below)
    // already refuses any statement of the client's that names a shadow table.
    if (clientText && isMainDb(dbName) && access == Access::Full
        && (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE)
        && ((inner && serverTrigger(inner)) || searchIndexShadow(a1)))
        return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        return access != Access::PreLogin || preLoginFunction(a2) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_SAVEPOINT:
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    default:
        break;
    }
    if (same(dbName, "Master"))
        return authorizeMaster(access, action, a2);
    switch (access) {
    case Access::Full:
        return clientText ? authorizeFull(action, a1, a2, dbName) : SQLITE_OK;
    case Access::ReadOnly:
        return authorizeReadOnly(action, a2, dbName);
    case Access::PreLogin:
        // The configuration items and nothing else: no schema, no pragma.
        return action == SQLITE_READ && same(a1, "AAAAAFQ") ? SQLITE_OK : SQLITE_DENY;
    }
    return SQLITE_DENY;
}

void installGuards(sqlite3* db, Guard* guard, int lengthLimit)
{
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    if (lengthLimit > 0)
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, lengthLimit);
    sqlite3_progress_handler(db, 1000, guard ? &progress : nullptr, guard);
}

bool secretColumn(const char* table, const char* column, const char* inner)
{
    if (!table || !column || (inner && serverTrigger(inner)))
        return false;
    // The operators' passwords live in the credential store, outside the account set; what an
    // account set holds of a secret is listed here.
    static const char* const secrets[][2] = {
        {"AAAAACW", "Password"},   // a member card's salted password hash
    };
    for (const auto& [t, c] : secrets)
        if (same(table, t) && same(column, c))
            return true;
    return false;
}

bool hiddenCostColumn(const char* table, const char* column, const char* inner)
{
    // The schema's own triggers read what they keep in step (a lot's value for its pool's
    // totals); what they read goes to the server's tables, never to the client.
    if (!table || !column || (inner && serverTrigger(inner)))
        return false;
    return costfigures::isCostTableColumn(table, column);
}

namespace {

void clientTextFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    const bool* flag = static_cast<const bool*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, flag && *flag ? 1 : 0);
}

} // namespace

void installRowGuards(sqlite3* db, const bool* clientText)
{
    sqlite3_create_function(db, "tv_client_text", 0, SQLITE_UTF8, const_cast<bool*>(clientText), &clientTextFunction, nullptr, nullptr);
    // A posted bill (Draft 2) takes from client SQL only its index columns (print count, summary,
    // the app's and the supervision platform's upload marks, payment number, memo, and the number
    // of a merged retail bill still without one); a bill becomes or stops being posted only through the
    // server's methods. Lots are cleared by client SQL only once empty.
    static const char* const guards =
        "DROP TRIGGER IF EXISTS temp.tv_guard_posted_update;"
        "DROP TRIGGER IF EXISTS temp.tv_guard_posted_insert;"
        "DROP TRIGGER IF EXISTS temp.tv_guard_posted_delete;"
        "DROP TRIGGER IF EXISTS temp.tv_guard_lot_delete;"
        "CREATE TEMP TRIGGER tv_guard_posted_update BEFORE UPDATE ON main.AAAAABG "
        "WHEN tv_client_text() AND (OLD.Draft = 2 OR NEW.Draft = 2) AND ("
        "NEW.rowid IS NOT OLD.rowid";
    QString sql = QString::fromLatin1(guards);
    // Every column but the index ones must stay as it was.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('AAAAABG')", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString col = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            static const QStringList free{QStringLiteral("PrintCount"), QStringLiteral("summary"), QStringLiteral("IsUpAppData"),
                                          QStringLiteral("IsUpload"), QStringLiteral("NetPayNumber"), QStringLiteral("Memo")};
            if (free.contains(col, Qt::CaseInsensitive))
                continue;
            // The retail closing numbers the bills it posted: a bill a retail record links takes
            // its number from client SQL while it has none.
            if (col.compare(QLatin1String("Number"), Qt::CaseInsensitive) == 0) {
                sql += QStringLiteral(" OR (NEW.Number IS NOT OLD.Number AND NOT (OLD.Number = '' AND EXISTS (SELECT 1 FROM main.AAAAABK K "
                                      "WHERE K.BakBillID = OLD.BillID AND K.Draft = 2)))");
                continue;
            }
            sql += QStringLiteral(" OR NEW.\"%1\" IS NOT OLD.\"%1\"").arg(col);
        }
    }
    sqlite3_finalize(st);
    sql += QStringLiteral(") BEGIN SELECT RAISE(ABORT, 'a posted bill changes only through the server'); END;"
                          "CREATE TEMP TRIGGER tv_guard_posted_insert BEFORE INSERT ON main.AAAAABG "
                          "WHEN tv_client_text() AND NEW.Draft = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'a posted bill changes only through the server'); END;"
                          "CREATE TEMP TRIGGER tv_guard_posted_delete BEFORE DELETE ON main.AAAAABG "
                          "WHEN tv_client_text() AND OLD.Draft = 2 "
                          "BEGIN SELECT RAISE(ABORT, 'a posted bill changes only through the server'); END;"
                          "CREATE TEMP TRIGGER tv_guard_lot_delete BEFORE DELETE ON main.AAAAAEY "
                          "WHEN tv_client_text() AND NOT (OLD.Quantity = 0 AND OLD.ReferQuantity = 0 AND OLD.SumTo = 0) "
                          "BEGIN SELECT RAISE(ABORT, 'only empty lots may be cleared'); END;");
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QByteArray why = err ? QByteArray(err) : QByteArray("?");
        sqlite3_free(err);
        throw std::runtime_error("cannot guard the client's writes: " + why.toStdString());
    }
}

void protectRegistryRows(sqlite3* db, const QString& ownSet)
{
    QString name = ownSet;
    name.replace(QLatin1Char('\''), QLatin1String("''"));
    const QString sql = QStringLiteral(
        "DROP TRIGGER IF EXISTS temp.tv_registry_own_row;"
        "CREATE TEMP TRIGGER tv_registry_own_row BEFORE UPDATE ON Master.TarvoDataBaseMV "
        "WHEN OLD.DBName <> '%1' COLLATE NOCASE "
        "BEGIN SELECT RAISE(ABORT, 'only the account set in use'); END;").arg(name);
    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

} // namespace tarvo::clientsql
