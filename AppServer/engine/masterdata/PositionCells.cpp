/*
 * Decides whether a position may take a grid cell, by number checks first, then the store's grid
 * size, then a search for another live holder; it only reads and reserves nothing.
 */
#include "PositionCells.h"
#include "MasterDataChange.h"

namespace tarvo::engine {

int checkPositionCell(Db& db, const QString& store, qint64 x, qint64 y, const QString& self)
{
    if (x == 0 && y == 0)
        return 0;
    if (x < 1 || y < 1)
        return kMdDuplicate;
    const QList<QVariantList> size = db.rows(QStringLiteral("SELECT PositionWidth, PositionHeight FROM AAAAAEO WHERE SelfID = ? AND Deleted = 0"),
                                             {store.trimmed()});
    // A grid 4 wide and 3 high takes x from 1 to 4 and y from 1 to 3; a NULL size reads as 0.
    if (size.isEmpty() || x > size.at(0).value(0).toLongLong() || y > size.at(0).value(1).toLongLong())
        return kMdDuplicate;
    const QVariant taken = db.scalar(QStringLiteral("SELECT 1 FROM AAAAADI WHERE StockID = ? AND CapacityX = ? AND CapacityY = ? "
                                                    "AND Deleted = 0 AND SelfID <> ? LIMIT 1"),
                                     {store.trimmed(), x, y, self});
    return taken.isValid() ? kMdDuplicate : 0;
}

} // namespace tarvo::engine
