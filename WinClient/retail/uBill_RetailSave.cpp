// The till's save, hang-up and recall. A sale reaches the server call by call (the master, its
// goods rows, the receipt, the rounding-off) and stays open there, seen by nobody, until the seal
// says how many rows and what amount the till sent: only a sealed bill is kept, so a sale that
// breaks off half way (a refused row, a lost connection, a crash of either side) is never kept
// half, and one sealed is never stored twice. Nothing is printed or opened before the seal
// answers.
#include "uBill_Retail.h"
#include "ClientDataSet.h"
#include "PosDriver.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "BillTypeKinds.h"
#include "uBillCalc.h"
#include "uBillResult.h"
#include "uBillSummary.h"
#include "uLocalSettings.h"
#include "uBillRows.h"
#include "uBillSave.h"
#include "uBillSaveArgs.h"
#include "uRetailJournal.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uFieldText.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uMemberCards.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <cmath>
#include <csignal>

namespace {

const char* const kLostText = "与服务器的连接中断，本单已保留，恢复后请重新保存";
const char* const kSaveFailedText = "保存数据失败，请稍候重试！";
const char* const kCopyLostText = "销售单已过账，零售副本未保存";
const char* const kTakenElsewhereText = "该挂单已被其他收银台提取";

void stop(const QString& text)
{
    QApplication::beep();
    ShowMsg(QStringLiteral("错误"), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

void note(const QString& text) { ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok")); }

void lostNote() { note(QString::fromUtf8(kLostText)); }

QString fmt3(double v) { return RoundToKindStr(3, v); }

void tillFault(const char* Point, qint64 K) { retail::TillFault(Point, K); }

// One save call; Lost tells a connection that broke from an answer.
int tillCall(int Disp, const QVariantList& Args, bool& Lost, QVariantList* Out = nullptr, const QList<int>& Reads = {})
{
    if (retail::TillCallTap)
        retail::TillCallTap(Disp, Args);
    return CallBillSaveMethod(Disp, Args, Out, Reads, &Lost);
}

QString clientKey()
{
    QString key;
    GetClientKey(key);
    return key;
}

// The stored type of a sale bill made from a till bill: 115 for a sale, 116 for a return.
int saleTypeOf(int billType) { return billType == 117 ? 115 : billType == 118 ? 116 : 0; }

} // namespace

std::function<void(int Disp, const QVariantList& Args)> retail::TillCallTap;

void retail::TillFault(const char* Point, qint64 K)
{
    static const QByteArray want = qgetenv("MERX_FAULT");
    if (want.isEmpty())
        return;
    const QByteArray here(Point);
    if (want == here || want == here + ':' + QByteArray::number(K))
        ::raise(SIGKILL);
}

bool TfrmBillRetail::colShown(int Col) const
{
    const int i = MainGrid->IndexOfColID(Col);
    return i > 0 && MainGrid->ColWidths(i) > 0;
}

int TfrmBillRetail::lastSavedRow() const
{
    int last = 0;
    for (int r = 1; r <= dataRows(); ++r) {
        if (std::fabs(num(BillColQuantity, r)) < 0.00001 && Rows[size_t(r)].WareID.isEmpty())
            break;
        last = r;
    }
    return last;
}

void TfrmBillRetail::CopyGridToRows()
{
    const bool discount = colShown(BillColDiscount) || GetSysConfig(169);
    const bool tax = colShown(BillColTax);
    for (int r = 1; r <= dataRows(); ++r) {
        if (std::fabs(num(BillColQuantity, r)) < 0.00001 && cell(BillColCode, r).isEmpty())
            break;
        TBillDetailRecord& rec = Rows[size_t(r)];
        rec.Quantity = num(BillColQuantity, r);
        rec.ReferQuantity = num(BillColReferQuantity, r);
        rec.Price = num(BillColPrice, r);
        rec.SumTo = num(BillColSumTo, r);
        if (discount) {
            rec.Discount = num(BillColDiscount, r);
            rec.DiscountPrice = num(BillColDiscountPrice, r);
            rec.DiscountSumTo = num(BillColDiscountSumTo, r);
        } else {
            rec.Discount = 1;
            rec.DiscountPrice = rec.Price;
            rec.DiscountSumTo = rec.SumTo;
        }
        if (!tax) {
            rec.TaxRate = 0;
            rec.TaxPrice = rec.DiscountPrice;
            rec.TaxAtion = 0;
            rec.TaxSumTo = rec.DiscountSumTo;
        } else {
            rec.TaxRate = num(BillColTax, r) / 100;
            rec.TaxPrice = num(BillColTaxPrice, r);
            rec.TaxAtion = num(BillColTaxAtion, r);
            rec.TaxSumTo = num(BillColTaxSumTo, r);
        }
        if (std::fabs(rec.Price) < 0.00001)
            rec.IsGift = 1;
        if (hasCol(BillColProduceDate) && MainGrid->IndexOfColID(BillColProduceDate) > 0) {
            rec.ProduceDate = cell(BillColProduceDate, r).left(12);
            rec.OverdueDate = cell(BillColOverdueDate, r).left(12);
            rec.GermNumber = cell(BillColGermNumber, r).left(20);
            rec.InspectNO = cell(BillColInspectNO, r).left(50);
            rec.BlockNumber = cell(BillColBlockNumber, r).left(40);
        }
        rec.CostSumTo = rec.Quantity * rec.CostPrice;
    }
}

int TfrmBillRetail::CheckBill(QChar Mode)
{
    const bool full = Mode == QLatin1Char('A');
    {
        TClientDataSet accounts;
        accounts.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
        accounts.ProviderName = QStringLiteral("QueryProvider2");
        if (!HasMemberMoneyAccounts(&accounts)) {
            // A server that cannot be asked is said to be gone, not to lack the accounts.
            bool lost = false;
            tillCall(disp::PrepareRetailPost, {GetOperatorID(), GetCompanyID(), 0, BillType, 0}, lost);
            if (lost)
                lostNote();
            else
                ShowMsg(QStringLiteral("提示信息"), QStringLiteral("零售单据必须先配置\"现金和预收账款\"科目为 \"零售可用\"！"),
                        QStringLiteral("myok"));
            return 1;
        }
    }
    if (HandlerID == QLatin1String("00000")) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("管理员不能做经手人，请选择其他人！"), QStringLiteral("myok"));
        return 1;
    }
    if (CheckTenders() != 0)
        return 1;
    if (full && billtypes::IsSaleOutBill(BillType) && (GetSysConfig(72) || StoredValueCardActive)) {
        // The card is verified again (its password; with a reader, the card on it) and its holder
        // becomes the bill's client.
        QString holder;
        const bool reader = IsIcCardInUse(true);
        if (!CheckCardStoredValue(edtCardNO->text().trimmed(), 0, 0, 0, holder, StoredValueLogID)) {
            if (reader)
                ShowMsg(QStringLiteral("提示信息"), QStringLiteral("储值卡刷卡失败,请检查储值卡是否正确插入！"), QStringLiteral("myok"));
            return 1;
        }
        if (!holder.isEmpty() && holder != ClientID &&
            !AskYes(QStringLiteral("提示信息？"), QStringLiteral("储值卡持卡人和刷卡的往来单位不相同,是否改写为持卡人！"), QString(),
                    QStringLiteral("Question")))
            return 1;
        if (!holder.isEmpty()) {
            ClientID = holder;
            QString name;
            GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
            object_edit->setText(name);
            object_edit->setEnabled(false);
        }
        if (DiscountCardActive) {
            edtCardDis->setText(QString::number(VIPDiscount) + QStringLiteral("%"));
            EditDiscount->setText(RoundToKindStr(4, VIPDiscount));
        } else {
            edtCardDis->setText(QStringLiteral("100"));
        }
    }
    if (IsInvalidDateStr(edtBillDate->text().trimmed())) {
        stop(QStringLiteral("输入日期错误！"));
        return 1;
    }
    if (full && ClientID.trimmed().isEmpty()) {
        stop(QStringLiteral("必须输入往来单位!"));
        return 1;
    }
    if (full && HandlerID.trimmed().isEmpty() && (GetSysConfig(7) || SaveOption == 0)) {
        stop(QStringLiteral("必须输入经手人!"));
        return 1;
    }
    if (full && StockID.trimmed().isEmpty()) {
        stop(QStringLiteral("必须输入仓库!"));
        return 1;
    }
    if (StrToFloatDef0(money_edit->text()) < 0) {
        stop(QStringLiteral("收付款金额不允许为负数!"));
        return 1;
    }
    if (!full) {
        for (int r = 1; r <= dataRows(); ++r) {
            if (std::fabs(num(BillColQuantity, r)) < 0.00001 && cell(BillColCode, r).isEmpty())
                break;
            if (!Rows[size_t(r)].WareID.isEmpty())
                return 0;
        }
        stop(QStringLiteral("表格无有效数据!"));
        return 1;
    }
    int counted = 0;
    const QDate yesterday = QDate::currentDate().addDays(-1);
    for (int r = 1; r <= dataRows(); ++r) {
        const TBillDetailRecord& rec = Rows[size_t(r)];
        if (cell(BillColName, r).isEmpty() && cell(BillColCode, r).isEmpty() && cell(BillColQuantity, r).isEmpty())
            break;
        const QString row = QString::number(r);
        auto rowError = [&](const QString& text) {
            stop(text);
            return 1;
        };
        const QString produce = cell(BillColProduceDate, r).trimmed();
        if (!produce.isEmpty() && IsInvalidDateStr(produce))
            return rowError(QStringLiteral("第 %1 行生产日期录入错误!").arg(r));
        if (GetSysConfig(160) && colShown(BillColOverdueDate) && BillType == 117) {
            const QDate expiry = QDate::fromString(cell(BillColOverdueDate, r).trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
            if (expiry.isValid() && expiry < yesterday)
                return rowError(QStringLiteral("第 ") + row + QStringLiteral(" 行商品保质期已过期!"));
        }
        if (MainGrid->IndexOfColID(BillColDiscount) > 0 && GetSysConfig(156) && num(BillColDiscount, r) > 1)
            return rowError(QStringLiteral("第 %1 行录入错误,折扣必须小于等于1!").arg(r));
        // The rate is a number: 100.5 is as much over the limit as 100.
        if (MainGrid->IndexOfColID(BillColTax) > 0 && num(BillColTax, r) >= 100)
            return rowError(QStringLiteral("第 %1 行录入错误,税率必须小于100!").arg(r));
        if (rec.TaxRate < -0.00001 || rec.Discount < -0.00001)
            return rowError(QStringLiteral("第 %1 行录入错误!").arg(r));
        const double qty = num(BillColQuantity, r), price = num(BillColPrice, r);
        if (rec.WareID.isEmpty()) {
            if (std::fabs(qty) < 0.00001 && std::fabs(price) < 0.00001)
                continue;
            return rowError(QStringLiteral("第 %1 行录入错误!").arg(r));
        }
        if (!GetSysConfig(6) && price <= 0)
            return rowError(QStringLiteral("第 %1 行单价录入错误,系统配置为不允许零单价!").arg(r));
        if (rec.IsCardFreeWare > 0 && qty > GetMemberFreeCount(VIPCardID, rec.WareID) + 0.000001)
            return rowError(QStringLiteral("第 ") + row + QStringLiteral(" 行录入错误,该商品为会员卡计次商品并超过计次设置数量!"));
        if (BillType == 117 && GetSysConfig(63)) {
            const int limit = saleLimitOf(r);
            static const char* const endings[] = {" 行错误,该商品使用了销售限量控制, 超过了每单限量!", " 行错误,该商品使用了销售限量控制, 超过了每日限量!",
                                                  " 行错误,该商品使用了销售限量控制, 超过了实名限购数量!",
                                                  " 行错误,该商品使用了销售限量控制, 超过特价商品限量!"};
            if (limit <= -1 && limit >= -4)
                return rowError(QStringLiteral("第 ") + row + QString::fromUtf8(endings[-limit - 1]));
            if (limit < 0)
                return 1;
        }
        if (qty <= 0)
            return rowError(QStringLiteral("第 %1 行录入错误!").arg(r));
        if (BillType == 117 && rec.CostingMode == 3 && rec.WareNumber == -1)
            return rowError(QStringLiteral("第 %1 行录入错误,所选商品没有指定批次!").arg(r));
        ++counted;
    }
    if (counted == 0) {
        stop(QStringLiteral("没有有效数据!"));
        return 1;
    }
    return 0;
}

int TfrmBillRetail::saleLimitOf(int Row) const
{
    // The bill's whole quantity of the ware, in base units as the server counts the day's sales.
    const TBillDetailRecord& rec = Rows[size_t(Row)];
    double quantity = 0;
    for (int r = 1; r <= dataRows(); ++r)
        if (Rows[size_t(r)].WareID == rec.WareID)
            quantity += StoredRowFigures(MainGrid, Rows, r).Quantity;
    QVariant result = -9999;
    if (!DataModule1 || !DataModule1->TryCall(disp::CheckSaleLimit, GetOperatorID(), GetCompanyID(), 0, rec.WareID, ClientID,
                                              rec.SpecialPrice == 1 ? 1 : 0, quantity, rec.MemoField[1], Var(result)))
        return -9999;
    return result.toInt();
}

QVariantList TfrmBillRetail::retailMasterArgs(int KindCode, int LinkID, int StoredType, int State, bool HangUp, const QString& Memo) const
{
    QVariantList a = BillMasterArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = KindCode;
    a[3] = edtBillDate->text();
    a[4] = edtBillNumber->text();
    a[5] = LinkID;
    a[6] = StoredType;
    a[7] = QStringLiteral("零售业务：") + Memo;
    a[9] = ClientID;
    // A hung-up bill keeps its handler: the recalled bill is sold by whom it was entered for.
    a[10] = HandlerID;
    a[11] = StockID;
    a[12] = StockID2;
    a[13] = QStringLiteral("1");
    a[17] = GetOperatorID();
    a[18] = State;
    a[19] = QStringLiteral("F");
    a[22] = HangUp ? QString() : edtBillDate->text().trimmed();
    a[24] = BranchID;
    a[25] = VIPCardID;
    a[26] = DiscountCardActive;
    a[27] = StoredValueCardActive;
    a[28] = double(VIPDiscount);
    a[29] = 0.0;
    a[34] = StrToFloatDef0(lblRealSumTo->text());
    a[38] = 0;
    a[39] = 0;
    a[41] = 1;
    a[42] = 0;
    a[43] = 0;
    a[44] = 0;
    a[50] = ShopID;
    a[51] = NumberPrefix;
    a[52] = NetPayNumber;
    a[53] = 0;
    return a;
}

QVariantList TfrmBillRetail::retailRowArgs(int ID, int Row, int StoredType, int State, bool HangUp) const
{
    const TBillDetailRecord& rec = Rows[size_t(Row)];
    // Stored in base units at a per-base-unit price, as every bill row is.
    const TStoredRowFigures f = StoredRowFigures(MainGrid, Rows, Row);
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = ACCOUNT_STOCK_GOODS_ID;
    a[4] = ClientID;
    a[5] = HandlerID;
    a[6] = StockID;
    a[7] = StockID2;
    a[8] = rec.WareID;
    a[9] = rec.PositionID;
    a[10] = rec.PositionID2;
    a[11] = RoundToKind(1, f.Quantity);
    a[12] = RoundToKind(6, num(BillColUnitRate, Row));
    a[13] = RoundToKind(1, rec.ReferQuantity);
    a[14] = RoundToKind(4, f.Discount);
    a[15] = RoundToKind(2, f.DiscountPrice);
    a[16] = RoundToKind(3, rec.CostSumTo);
    a[17] = RoundToKind(2, rec.CostPrice);
    a[18] = rec.BlockNumber;
    a[19] = rec.WareNumber;
    a[20] = RoundToKind(2, f.Price);
    a[21] = RoundToKind(3, f.SumTo);
    a[22] = rec.ProduceDate;
    a[23] = rec.OverdueDate;
    a[24] = rec.GermNumber;
    a[25] = rec.InspectNO;
    a[26] = RoundToKind(2, f.TaxPrice);
    a[27] = RoundToKind(3, f.TaxAtion);
    a[28] = cell(BillColMemo, Row);
    a[29] = edtBillDate->text();
    a[30] = 1001;
    a[31] = 1;
    a[32] = RoundToKind(3, f.TaxSumTo);
    a[33] = RoundToKind(5, f.Tax);
    a[34] = RoundToKind(3, f.DiscountSumTo);
    a[35] = rec.SerialNumbers.left(10001);
    a[36] = State;
    a[37] = StoredType;
    a[38] = rec.CostingMode;
    a[39] = rec.UnitNo;
    a[40] = rec.UnitID;
    a[41] = RowUnitRate(rec);
    a[58] = BranchID;
    a[60] = rec.IsGift;
    a[61] = VIPCardID;
    a[62] = rec.IsCardFreeWare;
    // The cost the post asked for and the cashier confirmed as 0.
    a[64] = rec.ZeroCostConfirmed;
    // A promotion gift keeps its mark while the bill is hung up, so a recall gives it once.
    a[65] = HangUp ? rec.IsPromotionGift : 0;
    a[66] = 0;
    a[67] = 0;
    return a;
}

QVariantList TfrmBillRetail::retailMoneyArgs(int ID, int Orientation, const QString& Account, double Amount, int StoredType,
                                             int State) const
{
    QVariantList a = BillRowArgs();
    a[0] = GetOperatorID();
    a[1] = GetCompanyID();
    a[2] = ID;
    a[3] = Account;
    a[4] = ClientID;
    a[5] = HandlerID;
    a[6] = StockID;
    a[7] = Orientation == 1010 ? StockID2 : QString();
    a[21] = Amount;
    a[29] = edtBillDate->text();
    a[30] = Orientation;
    a[31] = Orientation == 1010 ? 1 : 0;
    a[34] = Amount;
    a[36] = State;
    a[37] = StoredType;
    a[41] = 1.0;
    a[58] = BranchID;
    a[66] = 0;
    a[67] = 0;
    return a;
}

QString TfrmBillRetail::billMemo() const
{
    QString memo = comment_edit->text();
    if (memo.trimmed().isEmpty() && GetSysConfig(33)) {
        QString summary;
        BuildBillSummary(AccountID, Rows.size() > 1 ? Rows[1].WareID : QString(), ClientID, HandlerID, StockID, BillType, 0, summary);
        memo = summary;
    }
    return memo;
}

int TfrmBillRetail::storeTillBill(int KindCode, int LinkID, int StoredType, int State, bool HangUp, bool Seal, int& NewID)
{
    NewID = 0;
    SealCount = 0;
    SealSum = 0;
    bool lost = false;
    // The copy pass of a posted sale keeps the journal of its sale.
    if (!(KindCode == -100 && State == -100))
        journalStep(retailjournal::kSending);
    const int id = tillCall(disp::SaveBillMaster, retailMasterArgs(KindCode, LinkID, StoredType, State, HangUp, billMemo()), lost);
    if (lost)
        return kTillLost;
    if (id <= 0) {
        journalDone();
        note(QString::fromUtf8(kSaveFailedText));
        return kTillFailed;
    }
    NewID = id;
    // From here the server holds the bill: the journal names it before the seal can keep it. The
    // sync runs while the rows go out; the seal waits for it.
    if (!(KindCode == -100 && State == -100))
        journalStep(retailjournal::kStored, id, KindCode == 0 && State == 3 ? id : 0);
    tillFault("master", 0);
    SaveHeadExtras(StoredType, id);
    int count = 0;
    double sum = 0;
    // Whatever goes wrong after the master leaves nothing: the server drops an open bill when it
    // is deleted, when its connection ends and when the seal finds it incomplete.
    const QChar undoKind = KindCode == 0 && State == 3 ? QLatin1Char('B') : QLatin1Char('R');
    auto undo = [&](int code, const QString& ware) {
        UndoFailedBillSave(undoKind, StoredType, id, code, ware);
        journalDone();
        return kTillFailed;
    };
    auto send = [&](const QVariantList& args, int* detail) {
        QVariantList out;
        const int r = tillCall(disp::SaveBillDetail, args, lost, &out, {66});
        if (detail)
            *detail = out.value(66).toInt();
        if (r >= 0) {
            ++count;
            sum += args[21].toDouble();
        }
        return r;
    };
    const int last = lastSavedRow();
    for (int r = 1; r <= last; ++r) {
        int detail = 0;
        const int res = send(retailRowArgs(id, r, StoredType, State, HangUp), &detail);
        if (lost)
            return kTillLost;
        if (res < 0)
            return undo(res, cell(BillColName, r));
        Rows[size_t(r)].BillDetailID = detail;
        const int extras = SaveRowExtras(StoredType, id, detail, r, 1, Rows);
        if (extras == -2 && (!DataModule1 || !DataModule1->ComConnect || !DataModule1->ComConnect->Connected()))
            return kTillLost;
        if (extras < 0)
            return undo(extras, cell(BillColName, r));
        tillFault("row", r);
    }
    AfterSaveRows(StoredType, id);
    QString rasure = edtRasureChiao->text().trimmed();
    double x = 0;
    if (!rasure.isEmpty()) {
        x = RoundToKind(3, StrToFloatDef0(rasure));
        edtRasureChiao->setText(fmt3(x));
    }
    const double net = StrToFloatDef0(lblRealSumTo->text());
    auto money = [&](int orientation, const QString& account, double amount) -> int {
        const int res = send(retailMoneyArgs(id, orientation, account, amount, StoredType, State), nullptr);
        if (lost)
            return kTillLost;
        return res < 0 ? int(undo(res, QString())) : 0;
    };
    // A hung-up bill stores its rounding-off before its receipt; a save the other way round.
    auto rounding = [&] { return std::fabs(x) > 0.00001 ? money(1011, ACCOUNT_PREFERENTIAL_ID, x) : 0; };
    auto receipt = [&] {
        if (MultiPayMode) {
            // Every tender of the grid is its own receipt row, marked with the stored bill type.
            for (const retail::TPayReceipt& p : PayGridReceipts()) {
                QVariantList args = retailMoneyArgs(id, 1010, p.Account, p.Amount, StoredType, State);
                args[34] = 0;
                args[36] = StoredType;
                const int res = send(args, nullptr);
                if (lost)
                    return int(kTillLost);
                if (res < 0)
                    return int(undo(res, QString()));
            }
            return 0;
        }
        return !AccountID.isEmpty() && net > 0.00001 ? money(1010, AccountID, RoundToKind(3, net - x)) : 0;
    };
    const std::function<int()> steps[] = {HangUp ? std::function<int()>(rounding) : std::function<int()>(receipt),
                                          HangUp ? std::function<int()>(receipt) : std::function<int()>(rounding)};
    for (const auto& step : steps)
        if (const int r = step(); r != 0)
            return r;
    SealCount = count;
    SealSum = sum;
    if (!Seal)
        return kTillStored;
    return sealTillBill(id, count, sum);
}

int TfrmBillRetail::sealTillBill(int ID, int Count, double Sum)
{
    bool lost = false;
    journalStep(retailjournal::kSealSent, ID);
    // The recalled bill is held for this sale: a connection made again after a lost answer takes
    // the hold over (the same connection's take changes nothing).
    if (TakenHungID > 0) {
        tillCall(disp::TakeHungUpBill, {GetOperatorID(), GetCompanyID(), TakenHungID, SaleKey, 0}, lost);
        if (lost)
            return kTillLost;
    }
    tillFault("seal-sent", 0);
    const int r = tillCall(disp::SealRetailBill, {GetOperatorID(), GetCompanyID(), ID, Count, Sum, TakenHungID, SaleKey, 0, QString(), 0},
                           lost);
    if (lost)
        return kTillLost;
    tillFault("seal-answered", r);
    if (r == 0 || r == 1) {
        TakenHungID = 0;
        // The sale's receipt is kept before the journal that names the sale goes.
        if (SaveInProgress) {
            keepReceipt(GetSysConfig(109));
            ReceiptKept = true;
        }
        retailjournal::Remove(GetLoginDBName());
        return kTillStored;
    }
    if (r == -3) {
        tillCall(disp::DeleteRetailBill, {GetOperatorID(), GetCompanyID(), ID, 0}, lost);
        TakenHungID = 0;
        journalDone();
        note(QString::fromUtf8(kTakenElsewhereText));
        return kTillFailed;
    }
    journalDone();
    note(QString::fromUtf8(kSaveFailedText));
    return kTillFailed;
}

int TfrmBillRetail::keptByJournalIds(const retailjournal::TJournal& J)
{
    bool lost = false;
    auto copyAgain = [&] {
        const int option = SaveOption;
        SaveOption = 1;
        int sale = J.SaleID;
        const bool copied = PostRetailBill(true, sale);
        SaveOption = option;
        return copied ? 1 : -1;
    };
    // The posted sale of an option 1 save: its copy may be sealed already (the seal links it).
    // -1 when the server could not be asked; 0 when it has no such bill.
    auto saleState = [&](int* backId) {
        QVariant result = -1;
        int draft = 0;
        if (!DataModule1 || !DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), J.SaleID, Var(result)))
            return -1;
        if (result.toInt() == 0 && DataModule1->TryOpen(VchDataSet)) {
            draft = FieldText(VchDataSet, "Draft").toInt();
            *backId = FieldText(VchDataSet, "BackBillID").toInt();
            VchDataSet->Close();
        }
        return draft;
    };
    int back = 0;
    const bool saleStep = J.SaleID > 0 && (J.Step == retailjournal::kStored || J.Step == retailjournal::kPostSent);
    if (!saleStep && (J.Step == retailjournal::kSealSent || J.Step == retailjournal::kStored)) {
        const int r = tillCall(disp::SealRetailBill,
                               {GetOperatorID(), GetCompanyID(), J.BillID, J.RowCount, J.AmountSum, TakenHungID, QString(), 0, QString(), 0},
                               lost);
        if (lost)
            return -1;
        if (r == 0 || r == 1)
            return 1;
        if (r == -1 && J.SaleID > 0) {
            // The copy's seal is what puts the sale's post on disk: a copy that never got sealed
            // may have lost the post with it (the server's power cut), so only a posted sale gets
            // its copy again; one the server does not hold as posted is stored again whole.
            const int sale = saleState(&back);
            if (sale == 2)
                return back > 0 ? 1 : copyAgain();
            if (sale < 0)
                return copyAgain();
        }
    } else if (saleStep && saleState(&back) == 2) {
        return back > 0 ? 1 : copyAgain();
    }
    return 0;
}

int TfrmBillRetail::findKeptSale(const retailjournal::TJournal& J)
{
    if (J.SaleKey.isEmpty())
        return keptByJournalIds(J);
    bool lost = false;
    QVariantList out;
    tillCall(disp::FindRetailSale, {GetOperatorID(), GetCompanyID(), J.SaleKey, 0, 0, 0, 0, 0}, lost, &out, {3, 4, 5, 6});
    if (lost)
        return -1;
    const int record = out.value(3).toInt(), bill = out.value(5).toInt(), billDraft = out.value(6).toInt();
    if (J.SaleID <= 0)
        return record > 0 || bill > 0 ? 1 : 0;
    // A sale posted at once: kept when the server holds it posted; its copy is stored now when
    // the first attempt never got to seal one.
    if (bill <= 0 || billDraft != 2)
        return 0;
    if (record > 0)
        return 1;
    const int option = SaveOption;
    SaveOption = 1;
    int sale = bill;
    const bool copied = PostRetailBill(true, sale);
    SaveOption = option;
    return copied ? 1 : -1;
}

int TfrmBillRetail::keptBefore()
{
    // Only a step after which the server may have kept the sale needs the question.
    // A journal without a key (an older till's) is asked by the ids it names.
    if ((!Journal.SaleKey.isEmpty() && Journal.SaleKey != SaleKey) ||
        (Journal.Step != retailjournal::kStored && Journal.Step != retailjournal::kSealSent && Journal.Step != retailjournal::kPostSent))
        return 0;
    const int kept = findKeptSale(Journal);
    if (kept > 0) {
        if (SaveInProgress) {
            keepReceipt(GetSysConfig(109));
            ReceiptKept = true;
        }
        TakenHungID = 0;
        Journal = retailjournal::TJournal{};
        retailjournal::Remove(GetLoginDBName());
    }
    return kept;
}

bool TfrmBillRetail::PostRetailBill(bool Second, int& ID)
{
    const int type = SaveOption == 0 || Second ? BillType : saleTypeOf(BillType);
    if (type == 0)
        return false;
    if (!Second) {
        ID = 0;
        if (SaveOption == 1 && (!CheckRight(BillType, 3, true) || !CheckRight(404, 1, true)))
            return false;
        if (GetSysConfig(37) && edtBillDate->text().trimmed().left(10) != GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"))) {
            if (Ask(QStringLiteral("提示"), QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？"), QStringLiteral("myokcancel"),
                    QString(), QStringLiteral("warning")) != TAnswer::Yes) {
                QString day;
                GetLoginDateText(day);
                edtBillDate->setText(day);
                return false;
            }
        }
        if (!CheckPostDateAndNumber())
            return false;
        // The cashier saves again after a lost answer: a sale the first attempt kept is kept once.
        const int kept = keptBefore();
        if (kept < 0) {
            lostNote();
            return false;
        }
        if (kept > 0)
            return true;
    }
    int result = kTillFailed;
    int id = 0;
    if (Second) {
        // The retail copy of the posted sale, sealed with its link.
        m_copyPass = true;
        result = storeTillBill(-100, ID, BillType, -100, false, true, id);
        m_copyPass = false;
    } else if (SaveOption == 0) {
        result = storeTillBill(-100, 0, type, 3, false, false, id);
    } else if (SaveOption == 2) {
        result = storeTillBill(0, 0, type, 1, false, false, id);
    } else {
        result = storeTillBill(0, 0, type, 3, false, false, id);
    }
    SavedBillID = id;
    m_passLost = result == kTillLost;
    if (result == kTillLost) {
        lostNote();
        return false;
    }
    if (result != kTillStored)
        return false;
    if (Second) {
        ID = id;
        return true;
    }
    ID = id;
    bool lost = false;
    // The server checks that the bill this pass stored is whole before it is kept or posted.
    const int prepared = tillCall(disp::PrepareRetailPost, {GetOperatorID(), GetCompanyID(), id, BillType, 0}, lost);
    if (lost) {
        lostNote();
        return false;
    }
    if (prepared != 0) {
        journalDone();
        UndoFailedBillSave(SaveOption == 1 ? QLatin1Char('B') : QLatin1Char('R'), type, id, prepared, QString());
        return false;
    }
    // The card pays for the bill this pass stored, before the bill is kept; every undo after the
    // charge gives it back.
    if (!ChargeStoredValueCard(id, Second)) {
        journalDone();
        UndoFailedBillSave(SaveOption == 1 ? QLatin1Char('B') : QLatin1Char('R'), type, id, -1, QString());
        return false;
    }
    tillFault("card-charged", 0);
    // A kept record books its card (points, sum, free uses) when it is sealed.
    if (SaveOption == 0) {
        const int notified = tillCall(disp::RetailAfterPost, {GetOperatorID(), GetCompanyID(), BillType, id, 0}, lost);
        if (lost) {
            lostNote();
            return false;
        }
        if (notified != 0) {
            journalDone();
            UndoFailedBillSave(QLatin1Char('R'), type, id, notified, QString());
            RefundStoredValueCard();
            return false;
        }
    }
    if (SaveOption == 0 || SaveOption == 2) {
        const int sealed = sealTillBill(id, SealCount, SealSum);
        if (sealed == kTillLost) {
            lostNote();
            return false;
        }
        if (sealed != kTillStored) {
            RefundStoredValueCard();
            return false;
        }
        if (SaveOption == 0)
            AfterBillPosted(id);
    } else {
        // Posted at once; the copy follows and is linked from the sale by its seal.
        QVariantList out;
        journalStep(retailjournal::kPostSent, id, id);
        tillFault("post-sent", 0);
        tillCall(disp::PostRetailSale,
                 {GetOperatorID(), GetCompanyID(), EditionCode, id, type, CheckRight(590, 1, false) ? 1 : 0, IsMobileBill, SaleKey, 0,
                  QString(), QString(), QString(), QString(), 0},
                 lost, &out, {8, 9, 10, 11, 12, 13});
        if (lost) {
            lostNote();
            return false;
        }
        // The post's answer and outputs in the places the rest of this step reads them.
        out.removeAt(7);
        tillFault("post-answered", out.value(7).toInt());
        // Posted by an earlier attempt of this sale: that bill is the sale (this one went).
        if (out.value(7).toInt() == 0 && out.value(12).toInt() > 0)
            id = out.value(12).toInt();
        if (out.value(7).toInt() != 0) {
            journalDone();
            RefundStoredValueCard();
            tillCall(disp::DeleteDraftBill, {GetOperatorID(), GetCompanyID(), clientKey(), type, id, 0}, lost);
            AfterPostFailed(id);
            // A ware without a cost: the cashier gives one (0 confirmed as such) for every row of
            // it, and the whole save runs again; the sale bill that failed is gone.
            if (out.value(7).toInt() == -5)
                return retryWithCost(out.value(8).toString(), out.value(9).toString(), out.value(10).toString(),
                                     out.value(11).toString(), ID);
            QStringList values;
            for (int i = 8; i <= 11; ++i)
                values << out.value(i).toString();
            values << QString();
            ShowPostResult(out.value(7).toInt(), values);
            ShowPostError(out.value(7).toInt(), values.value(0), values.value(1), values.value(2), values.value(3), QString());
            return false;
        }
        ChargedBillID = 0;
        ChargedValue = 0;
        int copy = id;
        if (!PostRetailBill(true, copy)) {
            // The copy's answer was lost: whether it was kept is asked at the cashier's next save,
            // which stores it when it is missing.
            if (m_passLost)
                return false;
            ShowMsg(QStringLiteral("保存错误"), QString::fromUtf8(kCopyLostText), QStringLiteral("myok"));
        }
        SavedBillID = id;
        ID = id;
        AfterBillPosted(id);
    }
    // The bill is kept: its charge is no longer to be given back.
    ChargedBillID = 0;
    ChargedValue = 0;
    if (SaveOption != 2) {
        if (StoredValueCardActive)
            RunOptionalEntryProc(QStringLiteral("ComposeMemberCardSms"), {2, VIPCardID, 1, StrToFloatDef0(lblRealSumTo->text()), StoredValueAmount(), 0});
        else if (DiscountCardActive)
            RunOptionalEntryProc(QStringLiteral("ComposeMemberCardSms"), {1, VIPCardID, 1, StrToFloatDef0(lblRealSumTo->text()), StrToFloatDef0(lblRealSumTo->text()), 0});
    }
    if (GetSysConfig(13) && BillNumberNewBill == 0 && (BillNumberEffect == 1 || BillNumberEffect == 2) && BillID == 0) {
        QVariant number;
        DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 4, BillType, QString(), QString(),
                             Var(number));
    }
    return true;
}

bool TfrmBillRetail::CheckMinPrices()
{
    QString personField;
    GetRetailPriceField(personField);
    const bool discounted = MainGrid->IndexOfColID(BillColDiscountPrice) > 0;
    for (int r = 1; r <= dataRows(); ++r) {
        if (std::fabs(num(BillColQuantity, r)) < 0.00001 && cell(BillColCode, r).isEmpty())
            break;
        const TBillDetailRecord& rec = Rows[size_t(r)];
        if (rec.WareID.isEmpty())
            continue;
        const double price = discounted ? num(BillColDiscountPrice, r) : num(BillColPrice, r);
        // The limits are per base unit; a row in a larger unit compares (and shows) them per that unit.
        const double rate = rec.UnitNo > 0 ? RowUnitRate(rec) : 1.0;
        if (!OpenQueryToDataSet(VchDataSet, QStringLiteral("select minPrice, %1 as PersonPrice from AAAAAFT where SelfID = %2")
                                                .arg(personField, services::Lit(rec.WareID)))) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("商品已经删除、移动或者分类，读取最低售价失败！"), QStringLiteral("myok"));
            return false;
        }
        const double minPrice = StrToFloatDef0(FieldText(VchDataSet, "minPrice")) * rate;
        const double personPrice = StrToFloatDef0(FieldText(VchDataSet, "PersonPrice")) * rate;
        VchDataSet->Close();
        const QString name = cell(BillColName, r);
        if (minPrice > 0 && price < minPrice - 0.000001) {
            const QString text = QStringLiteral("商品售价低于设定的最低售价，是继续执行该操作？\n行号：") + MainGrid->Cells(0, r) +
                                 QStringLiteral("\n商品全名：") + name + QStringLiteral("\n本次售价：") + RoundToKindStr(2, price) +
                                 QStringLiteral("\n最低售价：") + RoundToKindStr(2, minPrice);
            if (GetSysConfig(87)) {
                ShowMsg(QStringLiteral("系统提示"), text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
                return false;
            }
            if (Ask(QStringLiteral("系统提示"), text, QStringLiteral("myokcancel"), QString(), QStringLiteral("info")) != TAnswer::Yes)
                return false;
        }
        if (GetSysConfig(87) && !CheckRight(584, 1, false) && personPrice > 0 && price < personPrice - 0.000001) {
            ShowMsg(QStringLiteral("系统提示"),
                    QStringLiteral("商品售价低于职员资料中设定的预设售价，不能过账！\n\n商品编号：") + cell(BillColCode, r) +
                        QStringLiteral("\n商品全名：") + name + QStringLiteral("\n本次售价：") + RoundToKindStr(2, price) +
                        QStringLiteral("\n职员售价：") + RoundToKindStr(2, personPrice),
                    QStringLiteral("myok"), QString(), QStringLiteral("info"));
            return false;
        }
        if (BillType == 117 && !checkPurchasePrice(r, price))
            return false;
    }
    return true;
}

bool TfrmBillRetail::checkPurchasePrice(int Row, double Price)
{
    const TBillDetailRecord& rec = Rows[size_t(Row)];
    // The server compares per base unit and shows the purchase price only to who may see costs.
    const double rate = rec.UnitNo > 0 && !colShown(BillColUnitQuantity) ? RowUnitRate(rec) : 1.0;
    QVariant result = -9, purchase;
    if (!DataModule1 || !DataModule1->TryCall(disp::CheckPurchasePrice, GetOperatorID(), GetCompanyID(), rec.WareID, Price / rate,
                                              Var(result), Var(purchase)))
        return false;
    if (result.toInt() != 1 || (GetSysConfig(6) && std::fabs(Price) < 0.000001))
        return true;
    QApplication::beep();
    const QString head = QStringLiteral("商品编号：") + cell(BillColCode, Row) + QStringLiteral("；商品全名：") + cell(BillColName, Row) +
                         QLatin1Char('\n');
    if (GetSysConfig(16)) {
        ShowMsg(QStringLiteral("提示"), head + QStringLiteral("售价低于进价，不允许过账！"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return false;
    }
    if (!GetSysConfig(61))
        return true;
    bool number = false;
    const double value = purchase.toDouble(&number);
    const QString shown = number && purchase.typeId() != QMetaType::QString ? RoundToKindStr(2, value * rate) : QStringLiteral("...");
    return AskYes(QStringLiteral("提示"),
                  head + QStringLiteral("售价低于进价，是否继续过账?\n最近进价：") + shown + QStringLiteral("\n本次售价：") +
                      RoundToKindStr(2, Price),
                  QString(), QStringLiteral("stop"));
}

bool TfrmBillRetail::CheckCardLimit()
{
    QVariant limit = StrToFloatDef0(lblRealSumTo->text()), spent = 0.0, result = -9;
    if (!DataModule1 ||
        !DataModule1->TryCall(disp::GetCardSpendLimit, GetOperatorID(), GetCompanyID(), VIPCardID, Var(limit), Var(spent), Var(result)))
        return false;
    const int r = result.toInt();
    if (r == -2)
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("该会员卡为非法卡！如有疑问，请与会员卡管理中心联系！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
    if (r == -1)
        ShowMsg(QStringLiteral("系统提示"),
                QStringLiteral("该会员卡已经超出其最高消费限额！\n\n最高限额：") + fmt3(limit.toDouble()) + QStringLiteral("\n累计消费：") +
                    fmt3(spent.toDouble()) + QStringLiteral("\n本次消费：") + lblRealSumTo->text() + QStringLiteral("\n超额    ：") +
                    fmt3(spent.toDouble() - limit.toDouble()),
                QStringLiteral("myok"), QString(), QStringLiteral("info"));
    return r == 0;
}

bool TfrmBillRetail::retryWithCost(const QString& Ware, const QString& Client, const QString& Account, const QString& Store, int& ID)
{
    QString account = Account, ware = Ware, client = Client, handler, dept, store = Store;
    GetBasicLongNames(account, ware, client, handler, dept, store, QLatin1Char('N'));
    QString value;
    if (InputFloatBox(2, QStringLiteral("请输入成本价"), QStringLiteral("商品：") + ware, value) != 1)
        return false;
    const double cost = StrToFloatDef0(value);
    for (int r = 1; r <= lastSavedRow(); ++r) {
        TBillDetailRecord& rec = Rows[size_t(r)];
        if (rec.WareID != Ware)
            continue;
        rec.CostPrice = cost;
        rec.CostSumTo = RoundToKind(3, cost * rec.Quantity);
        rec.ZeroCostConfirmed = std::fabs(cost) < 0.0000001 ? 1 : 0;
    }
    int again = 0;
    const bool stored = PostRetailBill(false, again);
    ID = again;
    return stored;
}

int TfrmBillRetail::SaveBill()
{
    CopyGridToRows();
    if (Loaded && LineDisplay)
        LineDisplay->ShowValue(lblChange->text(), 4);
    BillAction = SaveOption == 2 ? 2 : 1;
    const QChar mode = SaveOption == 2 ? QLatin1Char('P') : QLatin1Char('A');
    auto focusBack = [&] {
        if (mode == QLatin1Char('A'))
            OpenMode = QLatin1Char('E');
        if (MultiPayMode)
            MultiPayGrid->setFocus();
        else if (LastEdit && LastEdit->isEnabled())
            LastEdit->setFocus();
    };
    if (RequireStoredValueCard() != 0)
        return -1;
    if (CheckBill(mode) != 0) {
        focusBack();
        return -1;
    }
    if (BillType == 117 && (GetSysConfig(86) || GetSysConfig(87)) && !CheckMinPrices()) {
        OpenMode = QLatin1Char('E');
        focusBack();
        return -1;
    }
    if (DiscountCardActive && !CheckCardLimit())
        return -1;
    int id = 0;
    if (!PostRetailBill(false, id)) {
        focusBack();
        journalMoney();
        return -1;
    }
    // The opener hears what happened, then the id the bill was loaded with (the callback's order).
    if (mode == QLatin1Char('A') && BillCallback)
        BillCallback(this, BillType, BillAction, BillID);
    return BillAction;
}

bool TfrmBillRetail::TrySaveBill()
{
    if (OpenMode == QLatin1Char('I'))
        return false;
    if (edtRasureChiao->hasFocus())
        money_edit->setText(fmt3(RoundToKind(3, StrToFloatDef0(lblRealSumTo->text()) - StrToFloatDef0(edtRasureChiao->text()))));
    // The change of the money received, whichever way it was entered, before the save shows it.
    RecalcChange();
    const int r = SaveBill();
    return r == 1 || r == 2;
}

void TfrmBillRetail::tbSaveClick()
{
    if (SaveInProgress)
        return;
    SaveInProgress = true;
    struct Clear
    {
        bool& b;
        ~Clear() { b = false; }
    } clear{SaveInProgress};
    if (!TrySaveBill())
        return;
    AfterSaleKept();
    ShowRetailMoneyBox(OpenBillType, lblFactSumTo->text(), money_edit->text(), lblChange->text());
    ResetDefaults = false;
    LoadBill(OpenBillType, OpenBillID, PreviousSubMode, 0);
    ResetDefaults = true;
    focusIfCan(EditName);
}

// ---- hang-up and recall ------------------------------------------------------------------------

bool TfrmBillRetail::SaveRetailDraft()
{
    if (!CheckPostDateAndNumber())
        return false;
    // Hung up again after a lost answer: a bill the first attempt hung up is there once.
    if (const int kept = keptBefore(); kept != 0) {
        if (kept < 0)
            lostNote();
        return kept > 0;
    }
    int id = 0;
    const int r = storeTillBill(-100, 0, BillType, 4, true, true, id);
    if (r == kTillLost) {
        lostNote();
        return false;
    }
    if (r != kTillStored)
        return false;
    if (GetSysConfig(13) && BillNumberNewBill == 0 && (BillNumberEffect == 1 || BillNumberEffect == 2) && BillID == 0) {
        QVariant number;
        DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), NumberPrefix, 4, BillType, QString(), QString(),
                             Var(number));
    }
    return true;
}

void TfrmBillRetail::tbHangUpClick()
{
    if (!CheckRight(582, 1, true))
        return;
    CopyGridToRows();
    if (CheckBill(QLatin1Char('A')) != 0) {
        OpenMode = QLatin1Char('E');
        focusIfCan(LastEdit);
        return;
    }
    if (!SaveRetailDraft())
        return;
    DiscountCardActive = StoredValueCardActive = false;
    VIPCardID = 0;
    VIPDiscount = 0;
    ResetDefaults = false;
    LoadBill(BillType, 0, SubMode, 0);
    ResetDefaults = true;
    focusIfCan(EditName);
}

int TfrmBillRetail::CountHangUpBills(int Type)
{
    if (!DataModule1)
        return 0;
    const QString sql = QStringLiteral("SELECT COUNT(*) AS HangUpCount FROM AAAAABK WHERE Draft = %1 AND BillType = %2 And AuditingMan = '%3' "
                                       "AND CompanyID =  '%4'")
                            .arg(4)
                            .arg(Type)
                            .arg(QString(GetOperatorID()).replace(QLatin1Char('\''), QStringLiteral("''")),
                                 QString(GetCompanyID()).replace(QLatin1Char('\''), QStringLiteral("''")));
    if (!OpenQueryToDataSet(VchDataSet, sql))
        return 0;
    const int n = FieldText(VchDataSet, "HangUpCount").toInt();
    VchDataSet->Close();
    return n;
}

bool TfrmBillRetail::DeleteHangUpBill(int ID)
{
    bool lost = false;
    const int r = tillCall(disp::DeleteRetailBill, {GetOperatorID(), GetCompanyID(), ID, 0}, lost);
    return !lost && r == 0;
}

void TfrmBillRetail::tbOpenClick()
{
    if (!CheckRight(582, 1, true))
        return;
    if (HasBillRows(MainGrid, Rows)) {
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("提单前请先处理,本单据的数据！"), QStringLiteral("myok"));
        return;
    }
    const int id = LoadRetailDraftProc ? LoadRetailDraftProc(QStringLiteral("G"), BillType) : 0;
    // The keys go to the till again once the picker is gone.
    activateWindow();
    focusIfCan(EditName);
    if (id <= 0)
        return;
    // The recalled bill is held for this till until the sale that replaces it is sealed; another
    // till recalling it meanwhile is told so.
    bool lost = false;
    const QString key = retailjournal::NewSaleKey();
    const int took = tillCall(disp::TakeHungUpBill, {GetOperatorID(), GetCompanyID(), id, key, 0}, lost);
    if (lost) {
        lostNote();
        return;
    }
    if (took != 0) {
        note(QString::fromUtf8(kTakenElsewhereText));
        return;
    }
    ResetDefaults = false;
    MainGrid->SetCol(std::max(1, MainGrid->IndexOfColID(BillColPrice)));
    const bool loaded = LoadBill(BillType, id, SubMode, 0);
    ResetDefaults = true;
    if (!loaded) {
        DeleteHangUpBill(id);
        return;
    }
    SaleKey = key;   // the sale the hold was taken for
    TakenHungID = id;
    focusIfCan(EditName);
}

void TfrmBillRetail::releaseTakenBill()
{
    if (TakenHungID > 0) {
        DeleteHangUpBill(TakenHungID);
        TakenHungID = 0;
    }
}

// ---- the sale journal ---------------------------------------------------------------------------

QJsonObject TfrmBillRetail::snapshotBill() const
{
    QJsonObject head;
    const std::pair<const char*, QString> ids[] = {{"ClientID", ClientID},   {"HandlerID", HandlerID}, {"StockID", StockID},
                                                   {"StockID2", StockID2},   {"AccountID", AccountID}, {"BranchID", BranchID},
                                                   {"ShopID", ShopID},       {"NetPayNumber", NetPayNumber}};
    for (const auto& [k, v] : ids)
        head.insert(QLatin1String(k), v);
    for (TExEdit* e : {object_edit, person_edit, stock_edit, account_edit, Branch_Edit, comment_edit, edtBillDate, edtBillNumber, money_edit,
                       edtRasureChiao})
        head.insert(e->objectName(), e->text());
    head.insert(QStringLiteral("VIPCardID"), VIPCardID);
    QJsonArray rows;
    for (int r = 1; r <= lastSavedRow(); ++r) {
        const TBillDetailRecord& rec = Rows[size_t(r)];
        QJsonArray cells;
        for (int c = 0; c < MainGrid->ColCount(); ++c)
            cells.append(MainGrid->Cells(c, r));
        QJsonArray memos;
        for (const QString& m : rec.MemoField)
            memos.append(m);
        rows.append(QJsonObject{{QStringLiteral("cells"), cells},
                                {QStringLiteral("WareID"), rec.WareID},
                                {QStringLiteral("UnitNo"), rec.UnitNo},
                                {QStringLiteral("UnitRate"), rec.UnitRate},
                                {QStringLiteral("UnitID"), rec.UnitID},
                                {QStringLiteral("CostPrice"), rec.CostPrice},
                                {QStringLiteral("CostingMode"), rec.CostingMode},
                                {QStringLiteral("WareNumber"), rec.WareNumber},
                                {QStringLiteral("PositionID"), rec.PositionID},
                                {QStringLiteral("PositionID2"), rec.PositionID2},
                                {QStringLiteral("SerialNumbers"), rec.SerialNumbers},
                                {QStringLiteral("IsGift"), rec.IsGift},
                                {QStringLiteral("IsPromotionGift"), rec.IsPromotionGift},
                                {QStringLiteral("IsCardFreeWare"), rec.IsCardFreeWare},
                                {QStringLiteral("SpecialPrice"), rec.SpecialPrice},
                                {QStringLiteral("StrictSerial"), rec.StrictSerial},
                                {QStringLiteral("ZeroCostConfirmed"), rec.ZeroCostConfirmed},
                                {QStringLiteral("ReferQuantity"), rec.ReferQuantity},
                                {QStringLiteral("BlockNumber"), rec.BlockNumber},
                                {QStringLiteral("ProduceDate"), rec.ProduceDate},
                                {QStringLiteral("OverdueDate"), rec.OverdueDate},
                                {QStringLiteral("GermNumber"), rec.GermNumber},
                                {QStringLiteral("InspectNO"), rec.InspectNO},
                                {QStringLiteral("MemoField"), memos}});
    }
    return QJsonObject{{QStringLiteral("head"), head}, {QStringLiteral("rows"), rows}, {QStringLiteral("pays"), payGridSnapshot()}};
}

void TfrmBillRetail::restoreBill(const QJsonObject& Bill)
{
    const QJsonObject head = Bill.value(QStringLiteral("head")).toObject();
    ClientID = head.value(QStringLiteral("ClientID")).toString();
    HandlerID = head.value(QStringLiteral("HandlerID")).toString();
    StockID = head.value(QStringLiteral("StockID")).toString();
    StockID2 = head.value(QStringLiteral("StockID2")).toString();
    AccountID = head.value(QStringLiteral("AccountID")).toString();
    BranchID = head.value(QStringLiteral("BranchID")).toString();
    ShopID = head.value(QStringLiteral("ShopID")).toString();
    NetPayNumber = head.value(QStringLiteral("NetPayNumber")).toString();
    VIPCardID = head.value(QStringLiteral("VIPCardID")).toInt();
    for (TExEdit* e : {object_edit, person_edit, stock_edit, account_edit, Branch_Edit, comment_edit, edtBillDate, edtBillNumber, money_edit,
                       edtRasureChiao})
        e->setText(head.value(e->objectName()).toString());
    const QJsonArray rows = Bill.value(QStringLiteral("rows")).toArray();
    if (rows.size() + 1 > MainGrid->RowCount()) {
        MainGrid->SetRowCount(int(rows.size()) + 1);
        Rows.resize(size_t(rows.size()) + 1);
    }
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + 1;
        const QJsonObject o = rows[i].toObject();
        const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
        for (int c = 0; c < std::min(int(cells.size()), MainGrid->ColCount()); ++c)
            MainGrid->SetCells(c, r, cells[c].toString());
        TBillDetailRecord& rec = Rows[size_t(r)];
        rec.WareID = o.value(QStringLiteral("WareID")).toString();
        rec.UnitNo = o.value(QStringLiteral("UnitNo")).toInt();
        rec.UnitRate = o.value(QStringLiteral("UnitRate")).toDouble(1);
        rec.UnitID = o.value(QStringLiteral("UnitID")).toString();
        rec.CostPrice = o.value(QStringLiteral("CostPrice")).toDouble();
        rec.CostingMode = o.value(QStringLiteral("CostingMode")).toInt();
        rec.WareNumber = o.value(QStringLiteral("WareNumber")).toInt(-9999);
        rec.PositionID = o.value(QStringLiteral("PositionID")).toString();
        rec.PositionID2 = o.value(QStringLiteral("PositionID2")).toString();
        rec.SerialNumbers = o.value(QStringLiteral("SerialNumbers")).toString();
        rec.IsGift = o.value(QStringLiteral("IsGift")).toInt();
        rec.IsPromotionGift = o.value(QStringLiteral("IsPromotionGift")).toInt();
        rec.IsCardFreeWare = o.value(QStringLiteral("IsCardFreeWare")).toInt();
        rec.SpecialPrice = o.value(QStringLiteral("SpecialPrice")).toInt();
        rec.StrictSerial = o.value(QStringLiteral("StrictSerial")).toInt();
        rec.ZeroCostConfirmed = o.value(QStringLiteral("ZeroCostConfirmed")).toInt();
        rec.ReferQuantity = o.value(QStringLiteral("ReferQuantity")).toDouble();
        rec.BlockNumber = o.value(QStringLiteral("BlockNumber")).toString();
        rec.ProduceDate = o.value(QStringLiteral("ProduceDate")).toString();
        rec.OverdueDate = o.value(QStringLiteral("OverdueDate")).toString();
        rec.GermNumber = o.value(QStringLiteral("GermNumber")).toString();
        rec.InspectNO = o.value(QStringLiteral("InspectNO")).toString();
        const QJsonArray memos = o.value(QStringLiteral("MemoField")).toArray();
        for (int m = 0; m < 10; ++m)
            rec.MemoField[m] = memos.at(m).toString();
        rec.Quantity = num(BillColQuantity, r);
    }
    CalcTotals(MainGrid, Rows);
    restorePayGrid(Bill.value(QStringLiteral("pays")).toArray());
}

void TfrmBillRetail::journalStep(const QString& Step, int ID, int SaleID)
{
    if (Step == retailjournal::kSending) {
        Journal = retailjournal::TJournal{};
        Journal.BillType = BillType;
        Journal.SaveOption = SaveOption;
        Journal.TakenID = TakenHungID;
        Journal.SaleKey = SaleKey;
        Journal.Bill = snapshotBill();
    }
    Journal.Step = Step;
    if (ID)
        Journal.BillID = ID;
    if (SaleID)
        Journal.SaleID = SaleID;
    Journal.RowCount = SealCount;
    Journal.AmountSum = SealSum;
    // Only the state naming the stored bill must outlive a power cut (the seal or the post that
    // may keep the sale waits for its sync); the later states only save a question on resume.
    if (Step == retailjournal::kStored) {
        retailjournal::Write(GetLoginDBName(), Journal, retailjournal::TSync::Background);
        return;
    }
    retailjournal::WaitSynced();
    retailjournal::Write(GetLoginDBName(), Journal, retailjournal::TSync::None);
}

void TfrmBillRetail::journalDone()
{
    // The copy of a posted sale that failed stays in the journal: the till stores it again.
    if (m_copyPass)
        return;
    retailjournal::Remove(GetLoginDBName());
    Journal.Step.clear();
}

bool TfrmBillRetail::ResumeJournal()
{
    retailjournal::TJournal j;
    if (!retailjournal::Read(GetLoginDBName(), j) || j.BillType != BillType || OpenMode != QLatin1Char('E'))
        return false;
    // A bill that holds money a wallet or the payment library took comes back whatever is
    // answered: it can only be saved or refunded.
    if (journalHoldsMoney(j.Bill)) {
        note(QStringLiteral("有一张已收款（移动支付）的零售单未保存完毕，已恢复，请保存或退款。"));
    } else if (!AskYes(QStringLiteral("提示信息"), QStringLiteral("有一张零售单未保存完毕，是否恢复？"))) {
        journalDone();   // the cashier gives it up
        return false;
    }
    restoreBill(j.Bill);
    if (!j.SaleKey.isEmpty())
        SaleKey = j.SaleKey;
    bool lost = false;
    // The hung-up bill it replaces is taken again; held by another till meanwhile, this bill goes
    // on as a new one.
    if (j.TakenID > 0 && tillCall(disp::TakeHungUpBill, {GetOperatorID(), GetCompanyID(), j.TakenID, SaleKey, 0}, lost) == 0)
        TakenHungID = j.TakenID;
    Journal = j;
    Journal.TakenID = TakenHungID;
    // The sale's key tells whether any attempt kept it (the copy of a posted sale is stored now
    // when it is missing); asked again at the next save when the server cannot be asked now.
    if (findKeptSale(Journal) > 0) {
        KeepResumedReceipt();
        journalDone();
        TakenHungID = 0;
        ResetDefaults = false;
        LoadBill(BillType, 0, SubMode, 0);
        ResetDefaults = true;
        note(QStringLiteral("上次的零售单已经保存。"));
        return true;
    }
    // Nothing of it was kept: it is on screen to be stored again.
    return true;
}
