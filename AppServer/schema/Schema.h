#pragma once
// Creating and upgrading the databases the server owns.
//
// A table file may take a shared column block: a line "-- @columns Name" inside its CREATE TABLE
// stands for the column declarations of columns/Name.sql, and inside a view's SELECT for the names
// of those columns.
#include <QString>
#include <QStringList>

namespace tarvo {
class Db;

namespace schema {

// Creates every missing table of an account set and adds missing columns; brings its views up to
// their files, applies its triggers, seeds a new set and writes the bill-type classes.
// Safe to run on every open: nothing present is changed or lost. Inside an open transaction it
// runs in that one.
void applyAccountSet(Db& db, bool seed);
// The same for the master registry database.
void applyMaster(Db& db);

// The tables that have seed rows.
QStringList seededTables();
// The DDL files, for tests and tools.
QStringList tableFiles();
QStringList viewFiles();
// A schema file's text with its column blocks put in, as the loader runs it.
QString expandedText(const QString& file);
// The column names of a shared block (columns/<block>.sql), in their order.
QStringList blockColumns(const QString& block);

} // namespace schema
} // namespace tarvo
