#pragma once
// Creating and upgrading the databases the server owns.
#include <QString>
#include <QStringList>

namespace tarvo {
class Db;

namespace schema {

// Creates every missing table of an account set and adds missing columns; seeds a new set.
// Safe to run on every open: nothing present is changed or lost.
void applyAccountSet(Db& db, bool seed);
// The same for the master registry database.
void applyMaster(Db& db);

// The tables that have seed rows.
QStringList seededTables();
// The DDL files, for tests and tools.
QStringList tableFiles();

} // namespace schema
} // namespace tarvo
