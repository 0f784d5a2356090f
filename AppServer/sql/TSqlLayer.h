#pragma once
// The T-SQL layer: runs the client's SQL-Server-dialect texts on an account set's SQLite database.
#include <QByteArray>
#include <QString>

struct sqlite3;

namespace tsql {

// Who runs the text; table functions such as AAAAAMT('00001') and the session's
// operator-scoped views resolve against it.
struct Context
{
    QString operatorId;
    QString companyId;
    bool readOnly = false;   // a read-only session may only run queries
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
    qint64 changes = 0;      // rows written
};

// Registers the collation, scalar functions and table functions on a new connection.
void installFunctions(sqlite3* db);

// Runs a text. A batch is atomic: a failure leaves nothing of it behind.
Outcome run(sqlite3* db, const QString& text, const Context& ctx);

// The SQLite text a T-SQL text translates to (for the tool and for tests); empty with *error set on failure.
QString translate(const QString& text, QString* error = nullptr);

} // namespace tsql
