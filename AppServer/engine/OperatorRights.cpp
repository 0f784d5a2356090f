/*
 * Answers whether an operator holds a right by reading one character of his rights string; kRoot
 * passes without a query.
 */
#include "OperatorRights.h"
#include "CompanyScope.h"
#include "TarvoDb.h"

namespace tarvo::engine {

bool operatorHasRight(Db& db, const QString& operatorId, int module, int operation)
{
    if (operatorId == kRoot)
        return true;
    const QString limit = db.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = ?"), {operatorId}).toString();
    // Counted from 1: module 2, operation 3 is character 17, and a shorter string means no right.
    const int pos = module * 7 + operation;
    return module > 0 && operation > 0 && limit.size() >= pos && limit.at(pos - 1) == QLatin1Char('1');
}

} // namespace tarvo::engine
