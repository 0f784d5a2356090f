#pragma once
// The salary domain: the salary books and the formula language of their items.
//
// The salary books: the item list (AAAAADP) with its formula items (AAAAADO), and the monthly
// rows (AAAAADQ). Every change keeps the list's positions 1…n, never stores a formula that fails
// its check, and recomputes a row's totals from its base salary and item values.
#include "SalaryFormula.h"
#include "TarvoDb.h"
#include <QList>
#include <QSet>
#include <QVariantList>

namespace tarvo::engine::salary {

constexpr int kMaxUserItems = 30;
constexpr double kMaxAmount = 99999999.9999;

struct Item
{
    int label = 0;
    QString name;
    int flag = 0;        // ComputeFlag: 1 addition, 0 deduction, 2 a total formulas may name, 3 the net pay
    bool fixed = false;  // CanModify 0
    QString field;       // OtherSalary
    bool user() const { return !fixed && (flag == 0 || flag == 1); }
};

// The undeleted items in list order.
QList<Item> items(Db& db);
// The thirty value slots a monthly row is sent with: the user's additions, then the deductions,
// each in list order.
QList<Item> slotItems(const QList<Item>& all);
// The undeleted formula items: name -> formula text.
QHash<QString, QString> formulas(Db& db);
// The items in use: with a non-empty formula, named by one, or with a stored non-zero value.
QSet<QString> usedItems(Db& db, const QList<Item>& all, const QHash<QString, QString>& formulas);

// The item rows OpenSalaryItems answers: LabelID ItemName ComputeFlag CanModify UsedFlag
// HaveFormula OtherSalary.
QByteArray itemRows(Db& db);

int addItem(Db& db, const QString& name, qint64 addition, const QString& op, const QString& date);
int saveItem(Db& db, const QString& oldName, const QString& newName, qint64 addition, const QString& date, qint64 position);
int deleteItem(Db& db, const QString& name);

QByteArray formulaRows(Db& db, const QString& name);   // "0": all
int addFormula(Db& db, const QString& name, const QString& text);
int deleteFormula(Db& db, const QString& name);
FormulaResult checkFormula(Db& db, const QString& text, const QString& item);
int saveFormula(Db& db, const QString& name, const QString& text);
// The formula of the item whose field is `field`, as an SQL expression rounded to the amount
// decimals; -1 when that item has no formula.
int formulaSql(Db& db, const QString& field, QString* sql);

// A month "YYYY", "MM" from what a client sent ("3" and "03" alike); false for anything else.
bool monthOf(const QVariant& year, const QVariant& month, QString* y, QString* m);
// The rows QuerySalary answers for its mode (1 entry, 2 slips, 3 payout table, 4 summary);
// empty for a bad mode or range.
bool salaryRows(Db& db, int mode, const QString& y, const QString& m, const QString& toY, const QString& toM, QByteArray* packet);
// A new month from the one before: -1 when the month has rows; else the rows made.
int copyMonth(Db& db, const QString& y, const QString& m, const QString& now);
// One staff member's month: the thirty slot values (null: not entered).
int saveRow(Db& db, const QString& y, const QString& m, const QString& staff, const QVariantList& values, const QString& now);
int saveBaseSalary(Db& db, const QString& staff, const QVariant& value);
// Active staff per education level, with shares summing to 100.
QByteArray staffStructure(Db& db);

// The upsert of one month row: year, month, staff, base, the three totals, the save time, then the
// thirty fields Sal01…Sal30 (NULL: not entered).
const QString& upsertSql();

// Shares of `counts` in percent to two places, by largest remainder, summing to exactly 100;
// equal remainders go to the earlier entry. Empty for no counts or a zero total.
QList<double> percentShares(const QList<qint64>& counts);

} // namespace tarvo::engine::salary
