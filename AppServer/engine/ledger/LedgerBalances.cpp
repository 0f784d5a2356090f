/*
 * Posts one amount onto the stored running totals by reading a row, adding in C++ so the shared
 * rounding applies, and writing the result back. applyLineBalance drives this for a ledger line,
 * going from the company's account to the account tree and then, for four partner accounts, to the
 * partner's columns. Rows kept per company are created on first use, while account and partner
 * rows are only updated. The read and the write are separate statements, so they belong in one
 * transaction.
 */
#include "LedgerBalances.h"
#include "Rounding.h"
#include <cmath>

namespace tarvo::engine {

namespace {

constexpr double kEps = 1e-9;

// The partner balance column that lines on an account move: receivable, payable and the two
// advances; none for any other account.
QString partnerColumn(const QString& account)
{
    if (account == QLatin1String("0000100005"))
        return QStringLiteral("ReceiveSumTo");
    if (account == QLatin1String("0000200001"))
        return QStringLiteral("PayableSumTo");
    if (account == QLatin1String("0000200007"))
        return QStringLiteral("PreReceiveSumTo");
    if (account == QLatin1String("0000100011"))
        return QStringLiteral("PrePayableSumTo");
    return {};
}

} // namespace

double roundAmount(double v) { return RoundToDecimals(2, v); }

bool addToBalance(Db& db, const QString& table, const QStringList& columns, const QString& where, const QVariantList& key,
                  const QList<double>& amounts)
{
    QStringList reads;
    for (const QString& c : columns)
        reads << QStringLiteral("COALESCE(%1, 0)").arg(c);
    const auto have = db.rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(reads.join(QStringLiteral(", ")), table, where), key);
    if (have.isEmpty())
        return false;
    QStringList sets;
    QVariantList binds;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        sets << columns[i] + QStringLiteral(" = ?");
        // A missing entry in amounts counts as 0, so that column is just rounded again.
        binds << roundAmount(have[0].value(int(i)).toDouble() + amounts.value(i));
    }
    // The new values are bound before the key because SET precedes WHERE.
    db.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QStringLiteral(", ")), where), binds + key);
    return true;
}

bool addToBalance(Db& db, const QString& table, const QStringList& columns, const QString& where, const QVariantList& key, double v)
{
    return addToBalance(db, table, columns, where, key, QList<double>(columns.size(), v));
}

void applyLineBalance(Db& db, const QString& company, int month, const QString& account, const QString& client, double v)
{
    // Rounding comes before the zero test, so 0.004 becomes 0 and creates no row.
    v = roundAmount(v);
    if (std::fabs(v) < kEps)
        return;
    // Month 3 gives "SumTo03", and the name becomes SQL text, so it must be an existing column.
    const QString monthCol = QStringLiteral("SumTo%1").arg(month, 2, 10, QLatin1Char('0'));
    const QString companyAccount = QStringLiteral("CompanyID = ? AND AccountID = ?");
    if (!addToBalance(db, QStringLiteral("AAAAAAA"), {QStringLiteral("SumTo"), monthCol}, companyAccount, {company, account}, v))
        db.run(QStringLiteral("INSERT INTO AAAAAAA (CompanyID, AccountID, SumTo, %1) VALUES (?, ?, ?, ?)").arg(monthCol),
               {company, account, v, v});
    addToBalance(db, QStringLiteral("AAAAAAC"), {QStringLiteral("SumTo")}, QStringLiteral("SelfID = ?"), {account}, v);
    const QString col = partnerColumn(account);
    if (!col.isEmpty() && !client.isEmpty()) {
        if (!addToBalance(db, QStringLiteral("AAAAABW"), {col}, QStringLiteral("ClientID = ? AND CompanyID = ?"), {client, company}, v))
            db.run(QStringLiteral("INSERT INTO AAAAABW (ClientID, CompanyID, %1) VALUES (?, ?, ?)").arg(col), {client, company, v});
        addToBalance(db, QStringLiteral("AAAAABY"), {col}, QStringLiteral("SelfID = ?"), {client}, v);
    }
}

} // namespace tarvo::engine
