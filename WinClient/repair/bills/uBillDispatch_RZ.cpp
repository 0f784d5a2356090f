#include "uBillDispatch_RZ.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uShowMsg.h"
#include "uSysIdentity.h"

TOpenBillProc OpenBill_RZ;

bool OpenBillRepair(QWidget* ClientHandle, int BillType, int BillID, QChar SubMode, QChar Mode, int Variant,
                    const TBillCallback& Callback)
{
    // 汽配生产组装单: the assembly form of the auto-parts edition, after the dispatcher's checks.
    if (BillType == 135 && Variant == 1 && OpenBill_MV_ProduceProc) {
        if (!OpenBill(ClientHandle, BillType, BillID, SubMode, Mode, Variant, Callback))
            return false;
        const QChar mode = NormalizeBillMode(Mode);
        OpenBill_MV_ProduceProc(BillType, BillID, mode, DefaultBillSubMode(mode, SubMode), Callback);
        return true;
    }
    if (!IsRepairBillType(BillType)) {
        // No auto-parts variant form is built yet: every standard type opens its standard form.
        return OpenBill(ClientHandle, BillType, BillID, SubMode, Mode, 0, Callback);
    }
    // The work orders: the shop role may use them too.
    if (Mode == QLatin1Char('E') && !CheckRight(BillType, 2, false)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("你没有录入单据的权限，请与管理员联系！"), QStringLiteral("myok"));
        return false;
    }
    if (!CheckRight(BillType, 1, true))
        return false;
    const QChar mode = NormalizeBillMode(Mode);
    if (mode != QLatin1Char('E') && !CanViewOthersBill(BillID)) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("您没有权限查看别人的单据，请与管理员联系！"), QStringLiteral("myok"));
        return false;
    }
    ShowNotAvailable(QStringLiteral("汽车维修单据"));
    return false;
}

bool OpenNewBillRepair(QWidget* ClientHandle, int BillType, int Variant)
{
    if (BillType <= 0)
        return false;
    return OpenBillRepair(ClientHandle, BillType, 0, QLatin1Char('B'), QLatin1Char('E'), Variant, {});
}

void InstallRepairBills()
{
    OpenBill_RZ = OpenBillRepair;
    OpenNewBill_RZ = OpenNewBillRepair;
}
