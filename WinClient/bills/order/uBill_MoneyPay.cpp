// Online payment on receipts and payments (移动支付): Alipay and WeChat Pay through the retail
// front's dialogs, the payment library's charge and refund through its binding. A charge becomes
// the channel's account row and is stored with the bill's next post or draft; a window holding
// money taken and not stored asks before it goes.
#include "uBill_MoneyExes.h"
#include "uBillGrid.h"
#include "uBillRows.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uSysIdentity.h"
#include "uBillSummary.h"
#include "uMathPublic.h"
#include "uMoneyPayRules.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfigServices.h"
#include "uSysPublic_Lookups.h"
#include <QLineEdit>
#include <cmath>

namespace {

enum { ColCode = 1, ColName = 2, ColAmount = 3 };

moneypay::TChannel channelOf(int Channel) { return static_cast<moneypay::TChannel>(Channel); }

} // namespace

bool TfrmBillMoneyExes::ChannelMayCharge(int Channel)
{
    if (!ChannelAccountReady(Channel))
        return false;
    if (ChargeRow(Channel) > 0)
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("表格已满，不能再增加行！"), QStringLiteral("myok"));
    return false;
}

bool TfrmBillMoneyExes::ChannelAccountReady(int Channel)
{
    const QString account = moneypay::ChannelAccount(channelOf(Channel));
    QString nodeSum, deleted;
    LookupFieldBySelfID(QStringLiteral("AAAAAAC"), account, QStringLiteral("NodeSum"), nodeSum);
    if (!nodeSum.isEmpty())
        LookupFieldBySelfID(QStringLiteral("AAAAAAC"), account, QStringLiteral("Deleted"), deleted);
    if (moneypay::ChannelAccountUsable(nodeSum, deleted))
        return true;
    ShowMsg(QStringLiteral("提示"), QStringLiteral("支付账户科目不存在，请先增加！"), QStringLiteral("myok"));
    return false;
}

int TfrmBillMoneyExes::ChargeRow(int Channel) const
{
    QStringList accounts;
    for (int r = 1; r < RowCapacity && r < MainGrid->RowCount(); ++r)
        accounts << Rows[size_t(r)].AccountID;
    return moneypay::ChargeTargetRow(accounts, moneypay::ChannelAccount(channelOf(Channel)), RowCapacity - 1);
}

bool TfrmBillMoneyExes::PutChargeRow(int Channel, double Charge)
{
    const int row = ChargeRow(Channel);
    if (row <= 0)
        return false;
    const QString account = moneypay::ChannelAccount(channelOf(Channel));
    TBaseRecord a;
    a.SelfID = account;
    GetCodeName(QStringLiteral("AAAAAAC"), account, a.CodeName);
    GetLongName(QStringLiteral("AAAAAAC"), account, a.LongName);
    SetRowWare(a, row);
    ChannelCharged[Channel] = moneypay::ChannelRowAmount(ChannelCharged[Channel], Charge);
    Rows[size_t(row)].SumTo = ChannelCharged[Channel];
    MainGrid->SetCellByColID(ColAmount, row, RoundToKindStr(3, ChannelCharged[Channel]));
    ChargeUnsaved = true;
    CalcTotals(MainGrid, Rows);
    return true;
}

bool TfrmBillMoneyExes::WalletCharge(int Channel)
{
    if (!TypeRow || !TypeRow->WebPay || SubMode == QLatin1Char('D') || EditMode == QLatin1Char('I'))
        return false;
    const bool ali = Channel == moneypay::AliPay;
    if (ali ? !ShowAliPay : !ShowWeiXinPay) {
        ShowMsg(QStringLiteral("提示"), ali ? QStringLiteral("支付宝支付功能不可用！") : QStringLiteral("微信支付功能不可用！"), QStringLiteral("myok"));
        return false;
    }
    if (!ChannelMayCharge(Channel))
        return false;
    double amount = 0;
    const bool paid = ali ? ShowAliPay(edtBillNumber->text(), amount) : ShowWeiXinPay(edtBillNumber->text(), amount, 0);
    return paid && amount > 0 && PutChargeRow(Channel, amount);
}

void TfrmBillMoneyExes::tbALiBaPayClick() { WalletCharge(moneypay::AliPay); }

void TfrmBillMoneyExes::tbWeiXinPayClick() { WalletCharge(moneypay::WeiXinPay); }

void TfrmBillMoneyExes::tbZvqPayClick()
{
    if (!TypeRow || !TypeRow->WebPay || SubMode == QLatin1Char('D') || EditMode == QLatin1Char('I'))
        return;
    // One library charge per bill: its id is the bill's payment number until stored or refunded.
    if (!NetPayNumber.trimmed().isEmpty()) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("本单已有联盟支付（支付单号：") + NetPayNumber + QStringLiteral("），请先保存单据或退款！"),
                QStringLiteral("myok"));
        return;
    }
    if (!CodeBarPayProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("联盟支付功能不可用！"), QStringLiteral("myok"));
        return;
    }
    if (!ChannelMayCharge(moneypay::CodePay))
        return;
    // The library takes what its own row asks for: charging the whole bill on top of rows that
    // book the same money elsewhere would record it twice.
    const QString account = moneypay::ChannelAccount(moneypay::CodePay);
    double amount = 0;
    for (int r = 1; r < RowCapacity && r < MainGrid->RowCount(); ++r)
        if (Rows[size_t(r)].AccountID.trimmed() == account)
            amount += StrToFloatDef0(MainGrid->GetCellByColID(ColAmount, r));
    amount = RoundToKind(3, amount);
    if (!(amount > 0)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("请先在表格中录入联盟支付账户及收款金额！"), QStringLiteral("myok"));
        return;
    }
    QString payId;
    if (!CodeBarPayProc(edtBillNumber->text(), payId, amount) || payId.trimmed().isEmpty())
        return;
    NetPayNumber = payId;
    ChannelCharged[moneypay::CodePay] = 0;
    PutChargeRow(moneypay::CodePay, amount);
    comment_edit->setText(moneypay::ChargeMemo(payId));
}

void TfrmBillMoneyExes::tbZvqRefundClick()
{
    if (!TypeRow || !TypeRow->WebPay)
        return;
    if (!moneypay::RefundAllowed(BillID, SubMode, ReversedPair)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("只有新开单据和草稿才能退款，过账单据请红冲后再退款！"), QStringLiteral("myok"));
        return;
    }
    // The charge is the library row's amount; a red copy shows it negated.
    const QString account = moneypay::ChannelAccount(moneypay::CodePay);
    double amount = 0;
    for (int r = 1; r < RowCapacity && r < MainGrid->RowCount(); ++r)
        if (Rows[size_t(r)].AccountID.trimmed() == account)
            amount += std::fabs(StrToFloatDef0(MainGrid->GetCellByColID(ColAmount, r)));
    amount = RoundToKind(3, amount);
    const QString payId = NetPayNumber.trimmed();
    if (payId.isEmpty() || !(amount > 0)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("本单没有联盟支付的收款，不能退款！"), QStringLiteral("myok"));
        return;
    }
    if (!CancelPayProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("联盟支付功能不可用！"), QStringLiteral("myok"));
        return;
    }
    if (!CancelPayProc(payId, amount))
        return;
    const bool posted = SubMode == QLatin1Char('D');
    if (!posted)
        for (int r = 1; r < RowCapacity && r < MainGrid->RowCount(); ++r)
            if (Rows[size_t(r)].AccountID.trimmed() == account)
                ClearBillRow(Rows, MainGrid, r);
    ChannelCharged[moneypay::CodePay] = 0;
    const QString memo = moneypay::RefundMemo(payId);
    comment_edit->setText(memo);
    NetPayNumber.clear();
    CalcTotals(MainGrid, Rows);
    // The stored bills forget the payment at once: both bills of a reversed pair.
    if (BillID > 0)
        ClearBillNetPayNumber(BillID, BillType, memo);
    if (ReversedPair && PairBillID > 0)
        ClearBillNetPayNumber(int(PairBillID), BillType, memo);
    ChargeUnsaved = false;
    for (double c : ChannelCharged)
        ChargeUnsaved = ChargeUnsaved || c != 0;
    // A stored draft is stored again without the refunded row; one left without rows keeps no
    // stored row either (a draft with no rows cannot be stored again).
    if (BillID > 0 && !posted) {
        ChargeUnsaved = false;
        if (HasBillRows(MainGrid, Rows)) {
            SaveBill(1);
        } else if (DataModule1) {
            int result = -1;
            if (!DataModule1->TryCall(disp::DeleteBillRows, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAAR"), BillID, Var(result))
                || result < 0)
                ShowMsg(QStringLiteral("错误"), QStringLiteral("草稿中的联盟支付行未能删除，请删除该草稿！"), QStringLiteral("myok"));
        }
    }
}

bool TfrmBillMoneyExes::ChargeMayClose()
{
    if (!ChargeUnsaved || LeaveDecided)
        return true;
    const QString answer = ShowMsg(QStringLiteral("系统提示"),
                                   QStringLiteral("本单已通过移动支付收款，尚未保存。是否保存为草稿？\r（取消：留在本单，联盟支付可先退款）"),
                                   QStringLiteral("myokcancel"), QString(), QStringLiteral("warning"));
    if (answer != QLatin1String("myok"))
        return false;
    if (SaveBill(1) != 2)
        return false;
    LeaveDecided = true;
    return true;
}
