// Member and stored-value cards at the till: F4 takes a discount card, F5 a stored-value card
// (read from the reader or typed), the card is checked (found, valid on the bill's day, the chip
// against the books, the password and the amount it may pay), applied (discount, the member type's
// amount band, free items, the pay grid) and forgotten again. The save charges a stored-value card
// through the members library, bound to the bill the pass stored, and gives the charge back on
// every undo after it.
#include "uBill_Retail.h"
#include "ClientDataSet.h"
#include "uAsk.h"
#include "uBillRows.h"
#include "uDataModule.h"
#include "Dispatch.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uFieldText.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uMemberCards.h"
#include "uRetailConfigRules.h"
#include "uRetailTenderRules.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <cmath>

namespace {

// Rounding kind 4 is used here for discount percentages and kind 3 for money amounts; mixing them
// changes how many digits the cashier sees.
QString discountText(double V) { return RoundToKindStr(4, V); }

void box(const QString& Text) { ShowMsg(QStringLiteral("系统提示"), Text, QStringLiteral("myok")); }

} // namespace

// Expects pnlCardInfo to exist with a box layout already on it, because the finished grid is only
// attached when that layout is found. The nine value labels are created here, so ClearMemberCard
// and UseMemberCard must not run before this has.
void TfrmBillRetail::buildCardPanel()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    int n = 0;
    auto value = [&](QLabel*& Label, const char* Name, const QString& Caption) {
        Label = new QLabel(pnlCardInfo);
        Label->setObjectName(QLatin1String(Name));
        Label->installEventFilter(this);
        Label->setCursor(Qt::PointingHandCursor);
        // A long holder name or type is cut, not laid out wider than the panel.
        Label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        Label->setMinimumWidth(40);
        // Two caption and value pairs share a grid row: n / 2 gives the row and (n % 2) * 2 the
        // caption's column, with the value one column to the right. The sixth pair (n = 5) lands
        // in row 2, caption in column 2 and value in column 3.
        grid->addWidget(new QLabel(Caption, pnlCardInfo), n / 2, (n % 2) * 2);
        grid->addWidget(Label, n / 2, (n % 2) * 2 + 1);
        ++n;
    };
    value(edtCardOdd, "edtCardOdd", QStringLiteral("余额"));
    value(edtCardDis, "edtCardDis", QStringLiteral("折扣"));
    value(edtCardType, "edtCardType", QStringLiteral("模式"));
    value(edtCardIntegral, "edtCardIntegral", QStringLiteral("积分"));
    value(edtHolderName, "edtHolderName", QStringLiteral("姓名"));
    value(edtHolderTel, "edtHolderTel", QStringLiteral("电话"));
    value(edtMemberTypeName, "edtMemberTypeName", QStringLiteral("类型"));
    value(edtValidDATE, "edtValidDATE", QStringLiteral("到期"));
    value(edtLastCount, "edtLastCount", QStringLiteral("余次"));
    // The two value columns share the panel's width alike.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    if (auto* outer = qobject_cast<QBoxLayout*>(pnlCardInfo->layout())) {
        auto* wrap = new QWidget(pnlCardInfo);
        wrap->setLayout(grid);
        outer->addWidget(wrap, 1);
    }
    // Read once while the panel is built, so a changed server setting counts from the next till
    // opened. Only the exact text "1" turns the locking on; a missing setting falls back to "0".
    LockCardOnBalanceError = services::ServerConfig(QStringLiteral("MemberBalanceErrLockCard"), QStringLiteral("0")).toString() ==
                             QLatin1String("1");
}

bool TfrmBillRetail::cardEvent(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::MouseButtonRelease || !Watched->parent() || Watched->parent() != pnlCardInfo ||
        !qobject_cast<QLabel*>(Watched) || Watched->objectName().isEmpty())
        return false;
    ShowCardDetails();
    return true;
}

void TfrmBillRetail::ShowCardDetails()
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    const QString number = edtCardNO->text().trimmed();
    if (!CheckMemberCardActive(&ds, number)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有此会员卡或无查看权限,请核实！"), QStringLiteral("myok"));
        return;
    }
    // The stronger level of right 323 is asked first, so an operator holding both opens the card
    // in mode "M"; level 1 alone opens it in mode "R".
    if (CheckRight(323, 2, false))
        RunEntryProc(QStringLiteral("ShowVIPCardEdit"), {number, 1, QStringLiteral("M")}, QStringLiteral("会员卡资料"));
    else if (CheckRight(323, 1, false))
        RunEntryProc(QStringLiteral("ShowVIPCardEdit"), {number, 1, QStringLiteral("R")}, QStringLiteral("会员卡资料"));
    else
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("你没有查看会员卡资料的权限,请与管理员联系！"), QStringLiteral("myok"));
}

// One handler serves both card buttons; Sender tells which kind is wanted, and a null or disabled
// action does nothing. The number comes from the reader when one is in use, else from the card
// already on the bill (stored value only) or from typing. Cancelling at that stage leaves the
// current card as it was, because nothing is cleared until UseMemberCard runs.
void TfrmBillRetail::tbDiscountCardClick(QAction* Sender)
{
    if (!Sender || !Sender->isEnabled() || !IsMemberCardUsable(true))
        return;
    const bool storedValue = Sender == tbStoredCard;
    QString number;
    if (IsIcCardInUse(true)) {
        if (!ReadCardNoFromReader(number))
            return;
    } else if (!storedValue) {
        // A typed discount card has to come before the first ware. A stored-value card skips this
        // check, since it is a means of payment and is also asked for at saving, when the rows are
        // already there.
        if (HasBillRows(MainGrid, Rows)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("录入商品数据后，不能再刷打折卡，请先刷会员卡！"), QStringLiteral("myok"));
            return;
        }
        if (!InputMemberCardNo(4, 0, QStringLiteral("会员卡号录入"), QStringLiteral("请输入会员卡号："), number))
            return;
    } else if (!edtCardNO->text().trimmed().isEmpty()) {
        // The number is copied into a local string before UseMemberCard runs, which begins by
        // clearing edtCardNO.
        number = edtCardNO->text().trimmed();
    } else if (!InputMemberCardNo(4, 1, QStringLiteral("储值卡号录入"), QStringLiteral("请输入储值卡号："), number)) {
        return;
    }
    number = number.trimmed();
    if (number.isEmpty())
        return;
    // UseMemberCard can refuse after it has already filled in the card's number, client and flags,
    // so a refusal has to be followed by a clear.
    if (!UseMemberCard(number, storedValue, true))
        ClearMemberCard();
    // After a refusal on a bill in mode 'E', VIPCardID is back to 0 and no free items are added.
    if (VIPCardID > 0 && !storedValue)
        AddMemberFreeItems();
}

// Looks the card up, checks its expiry, fills the till's card state and then applies it as a means
// of payment or as a discount. WantStoredValue alone does not make it a payment: the card record
// must also be marked as a stored-value card. False may leave the state half filled, so the caller
// must clear it. With CheckBalance false a stored-value card is taken without testing whether it
// can pay.
bool TfrmBillRetail::UseMemberCard(const QString& CardNo, bool WantStoredValue, bool CheckBalance)
{
    ClearMemberCard();
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    if (!OpenMemberCardRow(&ds, CardNo) || ds.IsEmpty()) {
        box(QStringLiteral("无此会员卡,请核实！"));
        return false;
    }
    // The card's last valid day (the card record calls it its end date).
    QString valid = FieldText(&ds, "ValidDate").trimmed();
    if (valid.isEmpty())
        valid = FieldText(&ds, "EndDate").trimmed();
    // The expiry is measured against the date of the bill, not today's date. Mode 'I' skips this
    // test and the server's check of a discount card further down.
    if (OpenMode != QLatin1Char('I') && retail::MemberCardExpired(valid, edtBillDate->text())) {
        box(QStringLiteral("会员已经过期,请核实！过期时间:") + valid.left(10) + QStringLiteral("..."));
        return false;
    }
    // Reads the row ds holds at the moment of the call, so after ds is opened again below the same
    // lambda returns the fresh figures.
    auto number = [&](const char* Field) { return StrToFloatDef0(FieldText(&ds, Field)); };
    edtCardNO->setText(CardNo);
    ClientID = FieldText(&ds, "ClientID").trimmed();
    VIPCardID = int(number("CardID"));
    CardPointsTotal = ds.FindField(QStringLiteral("IntegralSumTo")) ? number("IntegralSumTo") : number("IntegralLastSumTo");
    CardAutoDiscount = int(number("AutoDiscount")) == 1;
    const bool isStored = int(number("isSaveCard")) == 1;
    DiscountCardActive = !isStored;
    StoredValueCardActive = isStored;
    // The discount is kept as a whole percentage, 95 meaning 95% of the price. A record with 0
    // counts as having no discount and is raised to 100 below.
    VIPDiscount = int(std::lround(number("Discount")));
    edtHolderName->setText(FieldText(&ds, "HolderName"));
    edtHolderTel->setText(FieldText(&ds, "HolderTel"));
    edtMemberTypeName->setText(FieldText(&ds, "MemberTypeName"));
    edtValidDATE->setText(valid.left(10));
    edtCardIntegral->setText(FieldText(&ds, "IntegralSumValue"));
    edtLastCount->setText(FieldText(&ds, "LastCount"));
    QString holder;
    GetLongName(QStringLiteral("AAAAABY"), ClientID, holder);
    object_edit->setText(holder);
    object_edit->setEnabled(false);
    const double books = number("BalanceMoney"), overdraft = number("LimitOverdrawMoney");
    if (StoredValueCardActive && WantStoredValue) {
        // A change the server made to the card while it was away reaches the chip first.
        if (IsIcCardInUse(false)) {
            // The order matters: reading the chip before the owed change is written would show a
            // difference from the books, and with the lock setting on that difference locks the
            // card.
            if (!WriteOwedChipValue(CardNo) || !ReadIcCardBalance(CardBalance, CardOverdrawLimit))
                return false;
            edtCardOdd->setText(RoundToKindStr(3, CardBalance));
            // Both balances are rounded to the money kind before they are compared, so only a real
            // difference counts. With books of 100 and a chip holding 80 the card is reported lost
            // and refused; with the setting off the till goes on with the chip's 80.
            if (LockCardOnBalanceError && std::fabs(RoundToKind(3, books) - RoundToKind(3, CardBalance)) > 0.001) {
                box(QStringLiteral("此会员的储值卡金额和数据库中不符,将被锁卡！"));
                SetMemberCardLost(CardNo);
                return false;
            }
        } else {
            // Without a chip the database is the only source of the balance, so the row is read
            // again just before the amount is used.
            if (!OpenMemberCardRow(&ds, CardNo) || ds.IsEmpty())
                return false;
            edtCardOdd->setText(FieldText(&ds, "BalanceMoney"));
            CardBalance = number("BalanceMoney");
            CardOverdrawLimit = number("LimitOverdrawMoney");
        }
        // What the card may spend in all: a balance of 50 with an overdraft limit of 20 gives 70.
        CardAvailable = books + overdraft;
        if (VIPDiscount == 0)
            VIPDiscount = 100;
        edtCardDis->setText(QStringLiteral("100%"));
        EditDiscount->setText(discountText(VIPDiscount));
        SetMultiPayMode(true);
        LoadPayAccounts();
        AllocateStoredValue(CardNo);
        if (CheckBalance && !CheckStoredValuePayment())
            return false;
    } else {
        // Also reached by a stored-value card taken through the discount button. It then serves as
        // a discount card only, and with StoredValueCardActive off ChargeStoredValueCard takes no
        // money from it.
        DiscountCardActive = true;
        StoredValueCardActive = false;
        if (VIPDiscount == 0)
            VIPDiscount = 100;
        edtCardDis->setText(discountText(VIPDiscount) + QStringLiteral("%"));
        EditDiscount->setText(discountText(VIPDiscount));
        if (OpenMode != QLatin1Char('I')) {
            double amount = 0;
            for (int r = 1; r < int(Rows.size()); ++r)
                if (!Rows[size_t(r)].WareID.isEmpty())
                    amount += num(BillColSumTo, r);
            // The result starts at -9, so a call that returns without setting it counts as a
            // refusal. The discount that comes back is used only for the error message;
            // VIPDiscount keeps the card's own value.
            QVariant discount = double(VIPDiscount), result = -9;
            if (!DataModule1 || !DataModule1->TryCall(disp::GetMemberCard, GetOperatorID(), GetCompanyID(), RoundToKind(3, amount),
                                                      VIPCardID, Var(discount), Var(result)))
                return false;
            if (result.toInt() != 0) {
                ShowMemberCardCheckError(result.toInt(), discount.toDouble());
                return false;
            }
        }
        if (CardAutoDiscount)
            ApplyMemberTypeDiscount();
    }
    // Has to follow ApplyMemberTypeDiscount, which may have replaced VIPDiscount. A discount card
    // refused before this point leaves MemberDiscount at the 100 set by the opening clear, and
    // that is what the caller's clear puts back into the entry line.
    MemberDiscount = VIPDiscount;
    pnlCardInfo->show();
    if (VIPDiscount == 0)
        VIPDiscount = 100;
    edtCardDis->setText(discountText(VIPDiscount) + QStringLiteral("%"));
    EditDiscount->setText(discountText(VIPDiscount));
    edtCardType->setText(DiscountCardActive ? QStringLiteral("折扣卡") : QStringLiteral("储值卡"));
    return true;
}

// Works only in mode 'E'; in other modes it returns at once and the card state stays. Grid rows
// and the pay grid are not touched here.
void TfrmBillRetail::ClearMemberCard()
{
    if (OpenMode != QLatin1Char('E'))
        return;
    if (DiscountCardActive)
        EditDiscount->setText(discountText(MemberDiscount == 0 ? 100 : MemberDiscount));
    EditName->clear();
    EditQuantity->setText(QStringLiteral("1"));
    edtCardNO->clear();
    for (QLabel* l : {edtCardOdd, edtCardIntegral, edtLastCount})
        l->setText(QStringLiteral("0"));
    object_edit->clear();
    CardAutoDiscount = DiscountCardActive = StoredValueCardActive = false;
    // RefundStoredValueCard needs this id to undo a return's credit, and the number in edtCardNO
    // for either direction, so the card must not be cleared between a charge and its possible
    // refund.
    StoredValueLogID = 0;
    CardBalance = CardOverdrawLimit = CardPointsTotal = CardAvailable = 0;
    VIPCardID = 0;
    VIPDiscount = MemberDiscount = 100;
    pnlCardInfo->hide();
    // The card had replaced the bill's client, so the till's configured default client and account
    // are put back. The client has no fallback and may end up empty; the account falls back to a
    // fixed id.
    const QString section = RetailAccountSection();
    ClientID = ReadClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QString(), section);
    QString name;
    GetLongName(QStringLiteral("AAAAABY"), ClientID, name);
    object_edit->setText(name);
    AccountID = ReadClientIni(QStringLiteral("RETAIL_Accountinfo_ID"), QStringLiteral("0000100003"), section);
    QString account;
    GetLongName(QStringLiteral("AAAAAAC"), AccountID, account);
    account_edit->setText(account);
}

// Finds the member type's discount band that holds the bill's amount and applies its rate to the
// entry line and to the rows already entered. Without a matching band, or when the query fails,
// the card's own discount stays in force.
void TfrmBillRetail::ApplyMemberTypeDiscount()
{
    if (VIPCardID <= 0 || !CardAutoDiscount)
        return;
    // Grid rows and Rows share the same index and start at 1; rows without a ware are left out of
    // the sum.
    double amount = 0;
    for (int r = 1; r < int(Rows.size()); ++r)
        if (!Rows[size_t(r)].WareID.isEmpty())
            amount += num(BillColSumTo, r);
    const QString value = RoundToKindStr(3, amount);
    const QString prefix = GetSysConfig(150) ? QStringLiteral(" T.NowSumTo + ") : QString();
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // With a bill of 250 the band must satisfy DiscountBegin <= 250 <= DiscountEnd; with item 150
    // on, the card's NowSumTo is added to the 250 on both sides. The prefix is empty or ends in "+
    // ", so the text stays valid SQL either way. Only the first row returned is used.
    const int r = services::ExecSQLInto(&ds, QStringLiteral(" select D.*,T.CardID,T.CardNO,T.CardState,T.HolderName,T.HolderTel,T.HolderBirth, "
                                                            "T.HolderAdd from  AAAAACY D , AAAAACW T where D.MemberTypeID=T.MemberTypeID  "
                                                            "And T.CardID = %1 And D.DiscountBegin<=%2%3 And D.DiscountEnd>=  %2%3")
                                                 .arg(VIPCardID)
                                                 .arg(prefix, value));
    if (r < 0 || ds.IsEmpty())
        return;
    VIPDiscount = int(std::lround(StrToFloatDef0(FieldText(&ds, "DiscountRate"))));
    edtCardDis->setText(discountText(VIPDiscount) + QStringLiteral("%"));
    EditDiscount->setText(discountText(VIPDiscount));
    MemberDiscount = VIPDiscount;
    // The row tool takes a factor, not a percentage: a rate of 90 is passed as 0.9.
    ApplyDiscountToRows(MainGrid, Rows, 1, VIPDiscount / 100.0);
}

void TfrmBillRetail::AddMemberFreeItems()
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // AAAACFF gives the free count per card type, and a count in AAAACFG for this very card
    // overrides it. If the type grants 2 and the card's entry says 0, the ware is dropped; if the
    // card has no entry, the 2 stands.
    const int r = services::ExecSQLInto(
        &ds, QStringLiteral(" SELECT DISTINCT A.WareID, (CASE WHEN D.FreeCount IS NULL THEN A.FreeCount ELSE D.FreeCount END) As FreeCount "
                            "FROM AAAAACW C INNER JOIN  AAAACFF A ON C.CardID =%1 AND C.MemberTypeID = A.CardTypeID LEFT JOIN "
                            " AAAACFG D ON C.CardID = D.VipCardID AND A.WareID=D.WareID "
                            " WHERE ((CASE WHEN D.FreeCount IS NULL THEN A.FreeCount ELSE D.FreeCount END) > 0) ")
                 .arg(VIPCardID));
    if (r < 0)
        return;
    QList<QPair<QString, int>> free;
    for (ds.First(); !ds.Eof(); ds.Next())
        free.append({FieldText(&ds, "WareID").trimmed(), int(StrToFloatDef0(FieldText(&ds, "FreeCount")))});
    for (const auto& [ware, count] : free) {
        TBaseArray found;
        // A free ware that cannot be found is skipped without a message, and the remaining ones
        // are still added.
        if (!FindWareRecords(ware, QString(), StockID, 5, found) || found.empty())
            continue;
        // The free count is meant in the ware's basic unit, so any other unit the lookup chose is
        // removed and the rate set to 1 before the row is made.
        found[0].UnitID.clear();
        found[0].UnitName.clear();
        found[0].UnitRate = 1;
        found[0].UnitRowNumber = 0;
        AddWareRow(found, count, 1, true);
    }
}

void TfrmBillRetail::tbVipIntegralDisposeClick()
{
    if (!CheckRight(325, 1, true))
        return;
    RunEntryProc(QStringLiteral("ShowIntegralDispose"), {1, QString()}, QStringLiteral("会员积分处理"));
}

void TfrmBillRetail::tbiAlterMemberPasswordClick()
{
    RunEntryProc(QStringLiteral("ShowAlterMemberCardPassword"), {}, QStringLiteral("修改会员卡密码"));
}

// ---- the charge of the save ---------------------------------------------------------------------

bool TfrmBillRetail::ChargeStoredValueCard(int ID, bool Second)
{
    // Cleared before the charge is tried, so a refused charge leaves nothing for
    // RefundStoredValueCard to undo.
    StoredValueLogID = 0;
    ChargedValue = 0;
    ChargedBillID = 0;
    if (Second || !StoredValueCardActive)
        return true;
    const double amount = StoredValueAmount();
    // Less than half a cent counts as nothing to charge, which also covers a bill whose
    // stored-value row is empty.
    if (amount < 0.005)
        return true;
    QString holder;
    int log = 0;
    // A sale spends from the card; a return credits the card for this return bill.
    const int kind = BillType == 118 ? 8 : 3;
    // The sign is the direction seen from the card: a sale paid with 30 sends -30, a return of 30
    // sends +30. RefundStoredValueCard later reads the direction from this sign.
    const double signedAmount = BillType == 118 ? amount : -amount;
    if (!ApplyCardStoredValue(edtCardNO->text().trimmed(), kind, signedAmount, ID, holder, log, false, SaleKey))
        return false;
    // The charge is remembered only after it succeeded; these three values together are what an
    // undo needs.
    StoredValueLogID = log;
    ChargedValue = signedAmount;
    ChargedBillID = ID;
    return true;
}

// A sale's -30 is undone by +30 of kind 4 tied to the bill id; a return's +30 is undone by -30 of
// kind 5 tied to the log id of the credit.
bool TfrmBillRetail::RefundStoredValueCard()
{
    if (ChargedBillID <= 0 || std::fabs(ChargedValue) < 0.005)
        return true;
    QString holder;
    int log = 0;
    // The undo of the bill's own charge: a spending comes back as a refund, a credit goes back
    // under a correction of its entry.
    const bool ok = ChargedValue < 0 ? ApplyCardStoredValue(edtCardNO->text().trimmed(), 4, -ChargedValue, ChargedBillID, holder, log, false)
                                     : ApplyCardStoredValue(edtCardNO->text().trimmed(), 5, -ChargedValue, StoredValueLogID, holder, log, false);
    // Forgotten whether or not the undo was accepted, so a second call finds nothing to do and
    // cannot give the money back twice.
    ChargedValue = 0;
    ChargedBillID = 0;
    StoredValueLogID = 0;
    // Refused: the server gave it back itself when the bill went; the chip is brought to the books.
    if (!ok)
        WriteOwedChipValue(edtCardNO->text().trimmed());
    return ok;
}

// A stored-value card already in use passes here without another look at its balance.
int TfrmBillRetail::RequireStoredValueCard()
{
    if (!GetSysConfig(72) || StoredValueCardActive)
        return 0;
    tbDiscountCardClick(tbStoredCard);
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // The click handler returns no result, so success is judged by whether the number now in
    // edtCardNO can be opened as a card.
    if (!OpenMemberCardRow(&ds, edtCardNO->text().trimmed()) || ds.IsEmpty())
        return -1;
    // The small addition absorbs floating-point noise, so a card that exactly covers the bill
    // passes: 50 plus an overdraft of 20 pays 70 but not 70.50.
    if (RoundToKind(3, CardBalance + CardOverdrawLimit) + 0.000001 < RoundToKind(3, StrToFloatDef0(lblFactSumTo->text()))) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("超过储值卡的余额和透支额度！"), QStringLiteral("myok"));
        edtCardNO->clear();
        edtCardOdd->clear();
        edtCardIntegral->clear();
        DiscountCardActive = StoredValueCardActive = false;
        // Switched off before sbMultiPayClickClick is called, so that handler starts with the
        // multi-account mode off.
        MultiPayMode = false;
        CardBalance = CardOverdrawLimit = 0;
        sbMultiPayClickClick();
        return -1;
    }
    return 0;
}
