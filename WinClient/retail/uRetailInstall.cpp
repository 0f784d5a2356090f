#include "uRetailInstall.h"
#include "PosDriver.h"
#include "uDataModule.h"
#include "uEditAliBaPay.h"
#include "uEditWeiXinPay.h"
#include "uEntryProcs.h"
#include "uSetupElectronicScale.h"
#include "uSysConfigServices.h"

void InstallRetail()
{
    ShowAliPay = ShowAliPayDialog;
    ShowWeiXinPay = ShowWeiXinPayDialog;
    ParseScaleFrameProc = ParseScaleFrame;
    SetEntryProc(QStringLiteral("ShowScaleSetup"), [](const QVariantList&) {
        ShowScaleSetup();
        return QVariant(true);
    });
}
