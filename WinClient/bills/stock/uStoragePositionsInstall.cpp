#include "uStoragePositionsInstall.h"
#include "uBasicInfoList.h"
#include "uBasicInfoPosition.h"
#include "uBatchPosition.h"
#include "uEntryProcs.h"
#include "uShelfLayout.h"
#include <QVariant>

void InstallStoragePositions()
{
    SetBasicEditor(QLatin1Char('O'), EditBasicPosition);
    ShowBatchPositionProc = ShowBatchPosition;
    // The wares at a cell (CapacityX, CapacityY, StoreID, CompanyID).
    SetEntryProc(QStringLiteral("ShowPositionWareDetail"), [](const QVariantList& a) {
        ShowPositionWareDetail(a.value(0).toInt(), a.value(1).toInt(), a.value(2).toString(), a.value(3).toString());
        return QVariant();
    });
    // The shelf setup and the graphical stock view (RightModule): the menus check the view right
    // of their module first.
    SetEntryProc(QStringLiteral("ShowStockCapacitySetup"), [](const QVariantList& a) {
        ShowStockCapacitySetup(a.value(0, 307).toInt());
        return QVariant();
    });
    SetEntryProc(QStringLiteral("ShowGraphPositionCapacity"), [](const QVariantList& a) {
        ShowGraphPositionCapacity(a.value(0, 482).toInt());
        return QVariant();
    });
}
