#pragma once
// SQL Server's data types as the translator gives them to expressions: declared column types,
// literals, the result of arithmetic and of functions, and the precedence that decides which
// side of a comparison or an arithmetic is converted.
#include <QHash>
#include <QString>
#include <memory>

struct sqlite3;

namespace tsql {

struct SqlType
{
    // In rising precedence for the numbers, text and dates (SQL Server converts towards the higher).
    enum Kind : unsigned char {
        Unknown, Null, Binary, Char, VarChar, NChar, NVarChar, Bit, TinyInt, SmallInt, Int, BigInt, Money, Decimal,
        Float, DateTime
    };
    Kind kind = Unknown;
    short p = 0;   // decimal: precision; text: length (-1 for max)
    short s = 0;   // decimal: scale

    static SqlType of(Kind k, int p = 0, int s = 0) { return SqlType{k, short(p), short(s)}; }
    bool known() const { return kind != Unknown && kind != Null; }
    bool text() const { return kind >= Char && kind <= NVarChar; }
    bool integer() const { return kind >= Bit && kind <= BigInt; }
    bool exact() const { return integer() || kind == Decimal || kind == Money; }
    bool number() const { return kind >= Bit && kind <= Float; }
    // The type as SQL Server names it ("decimal(15,2)", "money", "varchar(10)"); empty when unknown.
    QString name() const;
    // Precision and scale of an exact number (int is decimal(10,0), money decimal(19,4)).
    int precision() const;
    int scale() const;
    bool operator==(const SqlType& o) const { return kind == o.kind && p == o.p && s == o.s; }
};

// The type a declared column type stands for: SQLite's own names (INTEGER, REAL, TEXT) and SQL
// Server's (int, money, decimal(18,2), nvarchar(40), datetime …).
SqlType typeOfDeclared(const QString& decl);
// The type of a number literal: 12 int, 12.50 decimal(4,2), 1e3 float.
SqlType typeOfNumber(const QString& literal);
// Of two types, the one SQL Server converts to.
SqlType higher(const SqlType& a, const SqlType& b);
// The result of a + - * / % b by SQL Server's rules (precision and scale for decimal, money
// stays money, int with int is int); Unknown when either side is unknown.
SqlType arithmetic(const SqlType& a, const SqlType& b, QChar op);

// The declared types of a database's columns, by column name, for names that mean one type in
// every table that has them.
struct Catalog
{
    QHash<QString, SqlType> columns;   // by upper-case name, and by the name as declared
    quint64 stamp = 0;                 // identifies the schema the types were read from
    SqlType column(const QString& name) const
    {
        auto it = columns.constFind(name);   // most texts spell a column as it was declared
        return it != columns.constEnd() ? it.value() : columns.value(name.toUpper());
    }
};

// The catalogue of a connection, read once and again after the layer ran a DDL statement on it
// or the schema's version moved (another connection created, altered or dropped something).
std::shared_ptr<const Catalog> catalogOf(sqlite3* db);
// The catalogue as last read, unchecked: reading the schema's version costs a read transaction of
// its own, so a reader checks inside its statement's transaction instead (catalogCurrent).
// *checked is true when no check is needed (a memory database, or just read).
std::shared_ptr<const Catalog> cachedCatalog(sqlite3* db, bool* checked);
// Whether the catalogue cachedCatalog gave is still the schema's. Inside a read transaction
// (`reading`: a statement of this connection is running) it is cheap while the file's data
// version has not moved, and costs no locking otherwise; outside one it reads the schema's
// version. False: the catalogue is forgotten, translate again.
bool catalogCurrent(sqlite3* db, bool reading);
void forgetCatalog(sqlite3* db);
// Ties the catalogue's life to the connection's (called when the layer's functions are installed).
void attachCatalog(sqlite3* db);

} // namespace tsql
