#include "uQueriesStockInstall.h"
#include "uEntryProcs.h"
#include "uPickerServices.h"
#include "uQueryStockWare.h"
#include "uQueryWareInfoPositionEquip.h"
#include "uQueryWareStockBlock.h"

namespace {
QString text(const QVariantList& a, int i)
{
    return a.value(i).isNull() ? QString() : a.value(i).toString();
}
} // namespace

void InstallQueriesStock()
{
    // (module, all stores, mode 'K' or 'H', ware id, code text, name text).
    SetEntryProc(QStringLiteral("ShowQueryStockWare"), [](const QVariantList& a) {
        const QString mode = text(a, 2).trimmed();
        ShowQueryStockWare(a.value(0, 421).toInt(), a.value(1, 1).toInt() != 0, mode.isEmpty() ? QLatin1Char('K') : mode.at(0).toUpper(),
                           text(a, 3), text(a, 4), text(a, 5));
        return QVariant();
    });
    ShowWarePositionDistribution = ShowWarePositionSpread;
    ShowWareStockDistributionProc = ShowWareStockDistribution;
    FillWareStockDistributionGridProc = FillWareStockDistributionGrid;
    SelectWareStockBlockProc = SelectWareStockBlock;
}
