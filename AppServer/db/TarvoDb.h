#pragma once
// A SQLite connection as the server uses it: WAL, a busy time-out, prepared statements with
// bound values, and the rows of a statement written straight into a data packet.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace tarvo {

struct DbError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

class Db
{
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

private:
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& binds);
    sqlite3* m_db = nullptr;
    QString m_path;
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

// Binds a value to a statement parameter (1-based).
void bindValue(sqlite3_stmt* st, int index, const QVariant& v);
// A column value as the client sees it.
QVariant columnValue(sqlite3_stmt* st, int col);

// Steps a prepared statement to its end, writing every row into a data packet. Field types come
// from the declared column types, else from the first row's values. Throws DbError on a step error.
QByteArray encodeRows(sqlite3_stmt* st, int* rowCount = nullptr);

// Quotes a text as an SQL string literal.
QString sqlQuote(const QString& s);

} // namespace tarvo
