/*
 * Builds the SQL conditions that narrow a statement to one company and the ids that begin with its
 * id, and picks the company a write goes to. Both builders append to binds in the order of their
 * placeholders, so the text must be added to the statement where its values fall in that order.
 */
#include "CompanyScope.h"
#include <QRegularExpression>

namespace tarvo::engine {

QString companyCondition(const QString& column, const QString& company, QVariantList& binds)
{
    if (company.trimmed().isEmpty() || company.trimmed() == kRoot)
        return {};
    binds << QString(company.trimmed() + QLatin1Char('%'));
    return QStringLiteral(" AND %1 LIKE ?").arg(column);
}

QString companyScanCondition(const QString& column, const QString& company, QVariantList& binds)
{
    const QString co = company.trimmed();
    // Letters and digits exclude LIKE's wildcards % and _, so an equal prefix here means that LIKE
    // would match as well.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]+$"));
    if (co.isEmpty() || co == kRoot || !plain.match(co).hasMatch())
        return companyCondition(column, company, binds);
    binds << co << QString(co + QLatin1Char('%'));
    return QStringLiteral(" AND (substr(%1, 1, %2) = ? OR %1 LIKE ?)").arg(column).arg(co.size());
}

QString companyOfWrite(Db& db, const QString& company)
{
    const QString co = company.trimmed();
    if (!co.isEmpty() && co != kRoot)
        return co;
    const QVariant head = db.scalar(QStringLiteral("SELECT SelfID FROM AAAAACD WHERE IsHeadQuarter = 1 ORDER BY SelfID"));
    return head.isValid() ? head.toString() : QStringLiteral("00001");
}

} // namespace tarvo::engine
