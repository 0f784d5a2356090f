#pragma once
// What client SQL on a session's connection may do, decided statement by statement through
// SQLite's authorizer, and the other guards every session connection carries: a deadline and a
// hang-up check on every statement, a length limit, no FTS tokenizer changes, defensive mode.
#include <QSet>
#include <QString>
#include <functional>

struct sqlite3;

namespace tarvo::clientsql {

// Full for a verified operator; ReadOnly for a look-up made in the administrator's name by
// another operator; PreLogin: reading only the configuration items the login needs.
enum class Access { Full, ReadOnly, PreLogin };

// The tables of an account set that only the server's methods write: the users and their rights,
// the record rights, the work log and every table of the server's own (code "tv_…"). Read from
// the table index (schema/TABLES.md), so a new table of that kind is covered when it is listed.
const QSet<QString>& serverKeptTables();
bool isServerKept(const QString& table);

// Whether a statement before login may call this function: only what the wizard's reads need,
// nothing that turns a short text into a long one, nothing of full-text search.
bool preLoginFunction(const char* name);

// The authorizer's answer (SQLITE_OK, SQLITE_DENY or SQLITE_IGNORE) for one action. clientText:
// the statement is the client's own text (the server's methods write the kept tables).
int authorize(Access access, bool clientText, int action, const char* a1, const char* a2, const char* dbName, const char* inner);

// Client SQL that writes a table (rows, the table itself, its indexes or triggers): the table
// written, for the checks of the operator's rights; null for any other action or database.
const char* tableWritten(int action, const char* a1, const char* a2, const char* dbName);

// What a connection's statements are held to while one call runs.
struct Guard
{
    qint64 deadlineMs = -1;               // steady-clock milliseconds (wire::Socket::nowMs); -1 none
    std::function<bool()> peerGone;       // true once the client has hung up
    int ticks = 0;
};
// Installs the progress handler for guard, the length limit and the safe settings on db.
void installGuards(sqlite3* db, Guard* guard, int lengthLimit);
// Whether a column holds a secret (a password hash), which client SQL reads as NULL for every
// operator; never inside the schema's own trigger `inner`.
bool secretColumn(const char* table, const char* column, const char* inner = nullptr);
// Whether a column is a cost or purchase price, which client SQL reads as NULL for an operator
// without the right to see costs; never inside the schema's own trigger `inner`.
bool hiddenCostColumn(const char* table, const char* column, const char* inner = nullptr);
// The guards that see the rows client SQL writes (posted bills, lots), acting while *clientText
// is true. Throws std::runtime_error when they cannot be set.
void installRowGuards(sqlite3* db, const bool* clientText);
// Keeps the registry's rows of other account sets out of reach of this connection's updates.
void protectRegistryRows(sqlite3* db, const QString& ownSet);

} // namespace tarvo::clientsql
