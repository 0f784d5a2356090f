#include "CompanyScope.h"

namespace tarvo::engine {

QString companyCondition(const QString& column, const QString& company, QVariantList& binds)
{
    if (company.trimmed().isEmpty() || company.trimmed() == kRoot)
        return {};
    binds << QString(company.trimmed() + QLatin1Char('%'));
    return QStringLiteral(" AND %1 LIKE ?").arg(column);
}

} // namespace tarvo::engine
