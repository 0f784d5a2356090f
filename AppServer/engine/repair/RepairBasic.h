#pragma once
// The repair domain: the car-repair rules. This file holds its master data: cars, repair items,
// packages, faults, additional items, account types, maintenance standards and plans, dispatch
// ratios, return-visit rules, agency insurance, a card's free items and the work orders as the
// picker lists them, each a kind named by one character.
//
// Reading a kind: one FROM per kind whose aliases the client's condition fragments use (A the
// kind's table, C a car's owner, c a work order's or plan's car, m an owner, r a repair item),
// a condition that is the client's own SQL (one AND clause, read-only, run under the client-text
// authorizer by the caller), and pages of "BasicRowCount" rows in IndexID order. Everything the
// server adds to the text (the boundary, the page size, the search words) is bound.
//
// Saves answer the record's id (>= 0) or: -4 a code (cars: a plate or file number) another
// record of the kind holds; -3 a car owner that is no live client; -1 a record that is none, a
// payer letter outside C/I/W/P, a plus code outside OP/MA/OC/Q, a blank code or name.
#include <QChar>
#include <QString>
#include <QVariantList>
#include <functional>

namespace tarvo {
class Db;
}

namespace tarvo::engine {

constexpr int kRepairUnknownKind = -109;
constexpr int kRepairBadCondition = -2;
constexpr int kRepairBadCall = -1;

// The table of a kind's records, empty for a kind without one (work orders, their rows, free
// items) or a kind that is none.
QString repairKindTable(QChar kind);
// Whether the kind is one 10000 answers.
bool isRepairKind(QChar kind);

// Whether a condition may be added to a kind's query: blank, or one clause beginning with AND
// that neither ends the statement, nor closes more parentheses than it opens, nor names a
// statement that writes or a password column.
bool repairConditionAcceptable(const QString& condition);

// Runs one SQLite text with bound values and leaves its rows for the next fetch; answers the
// number of rows. Throws (DbError) when the text fails.
using RepairRowRunner = std::function<int(const QString& sql, const QVariantList& binds)>;

// The rows of a kind: mode 0 the page before the boundary, 1 the page from it (0: the first
// page), 2 the page after it, 3 the one row whose IndexID is the boundary, 4 every row. Past
// either end a page is the first or the last full page, never an empty one while rows match.
// pageSize < 1 reads as 100. 0, or kRepairUnknownKind, kRepairBadCall (a mode outside 0-4),
// kRepairBadCondition (a condition refused or not translated).
int openRepairBasic(QChar kind, qint64 boundary, qint64 mode, const QString& condition, int pageSize, const RepairRowRunner& run);
// The rows of a kind whose code, name and memo contain the words given (a blank word any).
int searchRepairBasic(QChar kind, const QString& code, const QString& name, const QString& memo, const RepairRowRunner& run);
// The page size an account set keeps ("BasicRowCount"; < 1 or not a number: 100).
int repairPageSize(Db& db);

// Deletes an unreferenced record with its children: 0, or -5 a record still used, -2 a standard
// plans came from or a carried-out plan, -3 a system row, -1 none (or a kind not deleted here).
int deleteRepairBasic(Db& db, QChar kind, qint64 id);

struct AccountTypeValues
{
    qint64 id = 0;
    QString code, name, letter, formula, memo;
    qint64 special = 0;
};
int saveAccountType(Db& db, const AccountTypeValues& v);

struct TroubleValues
{
    qint64 id = 0;
    QString code, name, class1, class2, memo;
};
int saveTroubleCode(Db& db, const TroubleValues& v);

struct PlusItemValues
{
    qint64 id = 0;
    QString code, name, accountId, plusCode, wareType, unit, memo;
    double costPrice = 0, addRate = 0, price = 0;
    qint64 printItem = 0, printTime = 0, printPrice = 0;
};
int savePlusItem(Db& db, const PlusItemValues& v);

// The vehicle columns of a car save in the order of the call (file number, plate, VIN …
// CarcaseCode, 47 values: positions 5 to 51 of the call), the owner and the picture (an invalid
// or empty value clears it). A blank file number gets the next integer above the largest.
struct CarValues
{
    qint64 id = 0;
    QVariantList vehicle;
    QString clientId;
    QVariant picture;
};
// The vehicle columns a car save writes, in the order of CarValues::vehicle.
const QStringList& carVehicleColumns();
int saveCar(Db& db, const CarValues& v);

} // namespace tarvo::engine
