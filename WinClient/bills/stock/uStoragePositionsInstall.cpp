#include "uStoragePositionsInstall.h"
#include "uBasicInfoList.h"
#include "uBasicInfoPosition.h"
#include "uBatchPosition.h"
#include "uEntryProcs.h"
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
}
