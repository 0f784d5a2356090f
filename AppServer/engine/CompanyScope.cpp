/*
 * Turns a company id into a prefix filter for reading or one definite company for writing: blank
 * and kRoot mean no filter when reading, and the head office, else "00001", when writing.
 */
#include "CompanyScope.h"

namespace tarvo::engine {

QString companyCondition(const QString& column, const QString& company, QVariantList& binds)
{
    if (company.trimmed().isEmpty() || company.trimmed() == kRoot)
        return {};
    binds << QString(company.trimmed() + QLatin1Char('%'));
    return QStringLiteral(" AND %1 LIKE ?").arg(column);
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
