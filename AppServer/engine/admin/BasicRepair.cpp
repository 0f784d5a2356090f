/*
 * Runs one SQL statement per table of a fixed list and sums the rows each reports as affected.
 */
#include "BasicRepair.h"

namespace tarvo::engine {

int repairClassCounts(Db& db)
{
    int changed = 0;
    for (const char* table : {"AAAAAFT", "AAAAABY", "AAAAAEO"}) {
        const QString t = QString::fromLatin1(table);
        const QString count = QStringLiteral("(SELECT COUNT(*) FROM %1 b WHERE b.ParentID = %1.SelfID)").arg(t);
        // IS NOT also matches a null NodeSum; rows already right are neither written nor counted.
        changed += int(db.run(QStringLiteral("UPDATE %1 SET NodeSum = %2 WHERE NodeSum IS NOT %2").arg(t, count)));
    }
    return changed;
}

int deleteEmptyStockRows(Db& db)
{
    int deleted = 0;
    // Null counts as zero, and a residue such as 0.0000004 rounds to zero, so neither keeps a row.
    for (const char* table : {"AAAAAFB", "AAAAAEY"})
        deleted += int(db.run(QStringLiteral("DELETE FROM %1 WHERE ROUND(COALESCE(Quantity, 0), 6) = 0 AND ROUND(COALESCE(ReferQuantity, 0), 6) = 0 "
                                             "AND ROUND(COALESCE(SumTo, 0), 6) = 0")
                                  .arg(QString::fromLatin1(table))));
    return deleted;
}

} // namespace tarvo::engine
