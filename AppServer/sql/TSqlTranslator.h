#pragma once
// Turns a T-SQL batch into a small program: SQLite statements, IF branches and procedure calls.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace tsql {

struct Step
{
    enum Kind { Sql, If, Block, Exec, Noop, Reseed };
    Kind kind = Noop;
    QString sql;                 // Sql: the statement; If: a SELECT giving 1 or 0; Exec: a SELECT of the arguments
    QByteArray utf8;             // sql as UTF-8, ready for sqlite3_prepare
    QString name;                // Exec: the procedure; Reseed: the table whose identity starts again
    std::vector<Step> body;      // If: the THEN part; Block: its statements
    std::vector<Step> elseBody;  // If: the ELSE part
    QStringList types;           // a statement's SELECT: SQL Server's type of each column ("decimal(4,2)"), empty where unknown
};

struct Program
{
    std::vector<Step> steps;
    QStringList tableFunctions;  // table functions the text uses (for a clear error when their tables are missing)
    quint64 catalogStamp = 0;    // the column types it was translated with (0: none)
    bool ddl = false;            // it creates, alters or drops something
    bool single() const { return steps.size() == 1 && steps[0].kind == Step::Sql; }
};

struct Catalog;

// Translates, typing columns by the catalogue when one is given; on failure returns null with
// *error set. Translations are cached per text and catalogue.
std::shared_ptr<const Program> translateProgram(const QString& text, QString* error, const Catalog* catalog = nullptr);

// The program as readable text (statements end with ';'; IF and EXEC are shown as comments-like lines).
QString renderProgram(const Program& p);

// Table function registry (also used by registerTableFunction).
struct TableFunctionDef
{
    QString sql;
    QStringList tables;
};
bool lookupTableFunction(const QString& upperName, TableFunctionDef* out);

// Forgets cached translations (a registry changed).
void clearTranslationCache();

} // namespace tsql
