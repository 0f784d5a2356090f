#pragma once
// The ledger domain: the account lines' balances and the money rule every amount follows,
// settlement of receipts and payments, the fiscal calendar and month closes, the statements
// and account books drawn from the lines. Everything that writes a balance goes through here.
//
// The balances: money kept in cents by one rounding rule, and the one writer of every balance
// column (the company's accounts, the account tree, the partners' sides), in the caller's
// transaction.
#include "TarvoDb.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tarvo::engine {

// Amounts are kept in cents, rounded half away from zero as they read in decimals.
double roundAmount(double v);

// Adds amounts to the balance columns of one row (where: its key), one amount per column or the
// same to each, every sum rounded to the cent by the shared rule, so no balance gathers binary
// noise. Every writer of a balance adds through here. False when there is no such row.
bool addToBalance(Db& db, const QString& table, const QStringList& columns, const QString& where, const QVariantList& key,
                  const QList<double>& amounts);
bool addToBalance(Db& db, const QString& table, const QStringList& columns, const QString& where, const QVariantList& key, double v);

// A ledger line's effect on the balances: the company's account (and its month `month`), the
// account tree's leaf, and on a partner account the partner's balances.
void applyLineBalance(Db& db, const QString& company, int month, const QString& account, const QString& client, double v);

} // namespace tarvo::engine
