#pragma once
// A small account-set database in memory for the T-SQL layer tests, with Master attached. Its
// tables declare SQLite's types as the schema files do, and one (Pay) SQL Server's own.
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace tsqltest {

class Fixture
{
public:
    Fixture();
    sqlite3* db() const { return m_db.handle(); }
    tarvo::Db& raw() { return m_db; }
    // Runs a text through the layer.
    tsql::Outcome run(const QString& text, const tsql::Context& ctx = {});
    // The rows of an outcome as "a|b;c|d" (NULL for null, reals with up to 10 significant digits).
    static QString rows(const tsql::Outcome& o);
    static QStringList columns(const tsql::Outcome& o);
    // The rows as SQL Server's client shows them by their column types (decimal scale kept).
    static QString typedRows(const tsql::Outcome& o);
    // Runs and returns rows, or "ERROR: …" on failure.
    QString query(const QString& text, const tsql::Context& ctx = {});

private:
    tarvo::Db m_db;
};

// A text SQL Server refuses at run time, with a part of the message it gives.
struct ErrorCase
{
    const char* group;
    const char* sql;
    const char* error;
};

// Runs the text on a fresh fixture: it fails with the message, the connection goes on, and
// nothing of the failed text is left in the tables.
void expectFailsLeavingNothing(const ErrorCase& c);
std::string errorCaseName(const ::testing::TestParamInfo<ErrorCase>& info);

} // namespace tsqltest

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
