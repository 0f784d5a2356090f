#include "uQueriesStockInstall.h"
#include "uBillCalc.h"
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
    // The bill forms pick a batch by kind and mode ("GS": a current batch to take out); a bill row
    // has a batch only when its ware is costed by batch.
    SelectWareStockBlockProc = [](const QString& WareID, const QString& StoreID, const QString& PositionID, const QString& CompanyID,
                                  const QString& Modes, TStockBatch& Batch) {
        const QChar kind = Modes.size() > 0 ? Modes.at(0) : QLatin1Char('G');
        const QChar mode = Modes.size() > 1 ? Modes.at(1) : QLatin1Char('S');
        TStockBlockRecord block;
        SelectWareStockBlock(WareID, StoreID, PositionID, QString(), 3, mode, kind, CompanyID, block);
        if (block.WareOrder == -1)
            return false;
        Batch.WareNumber = block.WareOrder;
        Batch.BlockNumber = block.BlockNumber;
        Batch.ProduceDate = block.ProduceDate;
        Batch.OverdueDate = block.OverdueDate;
        Batch.GermNumber = block.GermNumber;
        Batch.InspectNO = block.InspectNO;
        Batch.CostPrice = block.Price;
        Batch.Quantity = block.Quantity;
        return true;
    };
}
