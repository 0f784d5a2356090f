/*
 * Puts a member card on a bill form, as a discount card or as a stored-value means of payment, and
 * takes it off again. A swipe goes through MemberCardClick to ApplyMemberCard, which clears the
 * old card, reads the new one, and then either fills the pay grid or grades the discount by the
 * bill's amount. The card's state hangs on the form in one hidden child object, while the form's
 * Vip fields carry what posting needs. StoredValuePost charges the card or pays it back, and
 * LoadBillMemberCard restores the card of a saved bill.
 */
#include "uMemberBill.h"
#include "uFieldText.h"
#include "ClientDataSet.h"
#include "uBaseBillForm.h"
#include "uBillRows.h"
#include "uToolbarItems.h"
#include "uDataModule.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uMemberCards.h"
#include "uMemberDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "Dispatch.h"
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <cmath>

// Marks the card's row in the pay grid, and picks out the card's receipts when LoadBillMemberCard
// works out what a till draft still owes.
const QString MemberCardPayAccount = QStringLiteral("0000200007");

namespace {

const QString kCashAccount = QStringLiteral("0000100003");

// The bill's card state; it also takes the clicks on the card panel's labels.
class CardStateHolder : public QObject
{
public:
    // The form is the QObject parent, so it owns the holder and deletes it with itself; the form
    // pointer kept here therefore stays valid for the holder's life.
    explicit CardStateHolder(TfrmBaseBillForm* Form) : QObject(Form), form(Form)
    {
        for (QLabel* l : {Form->lblCardNo, Form->lblCardBalance, Form->lblCardDiscount, Form->lblCardMode, Form->lblCardPoints,
                          Form->lblCardTimes}) {
            l->installEventFilter(this);
            l->setCursor(Qt::PointingHandCursor);
        }
    }
    TBillCardState state;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // A left-button release opens the card and is consumed here. Other events go on to the
        // default handling, so the labels still paint and get their hover events.
        if (Event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
            edtCardNOClick(form);
            return true;
        }
        return QObject::eventFilter(Watched, Event);
    }

private:
    TfrmBaseBillForm* form;
};

// A header edit by its component name, without regard to case; the client edit goes by either name.
QLineEdit* headEdit(TfrmBaseBillForm* f, const QString& name)
{
    // The loop runs over the edits first and the names second, so the first edit on the form that
    // matches either name wins. A form may have neither; callers must expect null.
    QStringList names{name};
    if (name.compare(QLatin1String("object_edit"), Qt::CaseInsensitive) == 0)
        names << QStringLiteral("Client_Edit");
    for (QLineEdit* e : f->findChildren<QLineEdit*>())
        for (const QString& n : names)
            if (e->objectName().compare(n, Qt::CaseInsensitive) == 0)
                return e;
    return nullptr;
}

void setHeadEnabled(TfrmBaseBillForm* f, const QString& name, bool on)
{
    if (QLineEdit* e = headEdit(f, name)) {
        // The focus moves to the next widget in the chain before the edit is disabled, so the
        // keyboard is not left on an edit that no longer takes input.
        if (!on && e->hasFocus())
            e->nextInFocusChain()->setFocus();
        e->setEnabled(on);
    }
}

// A form without the edit is passed over silently, which lets the same card code serve forms with
// different headers.
void setHeadText(TfrmBaseBillForm* f, const QString& name, const QString& text)
{
    if (QLineEdit* e = headEdit(f, name))
        e->setText(text);
}

// Rounds first and then prints two decimals, so 70 becomes "70.00". The pay grid and the money
// edit both take their text from here.
QString amountText(double v) { return QString::number(RoundToKind(3, v), 'f', 2); }

// Row 0 holds the captions, so the search starts at 1. Column 1 must equal the account exactly; -1
// means the grid has no such row.
int payRow(TfrmBaseBillForm* f, const QString& account)
{
    for (int r = 1; r < f->PayGrid()->RowCount(); ++r)
        if (f->PayGrid()->Cells(1, r) == account)
            return r;
    return -1;
}

// A field the query did not return reads as 0, so a missing flag counts as off and a missing
// amount as nothing.
double fieldNumber(TClientDataSet* ds, const char* name)
{
    const TField* fd = ds->FindField(QLatin1String(name));
    return fd ? fd->AsFloat() : 0;
}

} // namespace

// Creates the holder on the first call and finds it again by its name afterwards. The class
// declares no Q_OBJECT, so the name is what tells it from other children and must stay unique on
// the form. The returned pointer stays good as long as the form lives: ClearMemberCard overwrites
// the state in place and does not replace the holder.
TBillCardState* BillCardState(TfrmBaseBillForm* Form)
{
    auto* h = Form->findChild<CardStateHolder*>(QStringLiteral("MemberCardState"), Qt::FindDirectChildrenOnly);
    if (!h) {
        h = new CardStateHolder(Form);
        h->setObjectName(QStringLiteral("MemberCardState"));
    }
    return &h->state;
}

// Recalculates the totals as a side effect, so the answer follows the rows as they are now. With a
// tax total of 113 and a plain total of 100 it gives 113; with a tax total of 0 it gives 100.
double BillPayable(TfrmBaseBillForm* Form)
{
    Form->CalcTotals(Form->MainGrid, Form->Rows);
    return Form->TaxSumToTotal > 0 ? Form->TaxSumToTotal : Form->SumToTotal;
}

// Brings the form back to having no card. ApplyMemberCard and LoadBillMemberCard start with it,
// and callers run it again when ApplyMemberCard fails, since that method can stop with the card
// half filled in.
void ClearMemberCard(TfrmBaseBillForm* Form)
{
    *BillCardState(Form) = TBillCardState();
    Form->VipCardID = 0;
    Form->VipCardNo.clear();
    Form->VipDiscFlag = Form->VipSaveFlag = false;
    Form->VipDiscount = 0;
    Form->VipCardSumTo = 0;
    for (QLabel* l : {Form->lblCardNo, Form->lblCardMode, Form->lblCardDiscount, Form->lblCardPoints, Form->lblCardTimes})
        l->clear();
    Form->lblCardBalance->setText(QStringLiteral("0"));
    // Also wipes the amounts in the pay grid, so nothing of the old card's payment is left in it.
    SetMultiAccountPay(Form, false);
    Form->pnlCardInfo->hide();
    setHeadEnabled(Form, QStringLiteral("object_edit"), true);
}

// Switches the bill between one payment account and the pay grid. Switching on must come before
// FillStoredValuePay, which needs the cash and card rows to exist.
void SetMultiAccountPay(TfrmBaseBillForm* Form, bool On)
{
    TStringExGrid* g = Form->PayGrid();
    if (On) {
        // The pay grid: name, account, amount; the cash and card rows when it holds no accounts yet.
        bool accounts = false;
        // One filled account cell is enough to keep the grid as it is. Such a grid may lack the
        // cash or card row; the row numbers below then become -1 and FillStoredValuePay refuses.
        for (int r = 1; r < g->RowCount() && !accounts; ++r)
            accounts = !g->Cells(1, r).trimmed().isEmpty();
        if (!accounts) {
            g->SetColCount(3);
            g->SetRowCount(3);
            g->SetCells(0, 0, QStringLiteral("账户"));
            g->SetCells(2, 0, QStringLiteral("金额"));
            g->SetCells(0, 1, QStringLiteral("现金"));
            g->SetCells(1, 1, kCashAccount);
            g->SetCells(0, 2, QStringLiteral("储值卡"));
            g->SetCells(1, 2, MemberCardPayAccount);
        }
        g->show();
        setHeadEnabled(Form, QStringLiteral("Account_edit"), false);
        // This value marks a bill paid through the pay grid; the switch-off branch looks for
        // exactly this text.
        Form->AccountID = QStringLiteral("00001Multi");
        setHeadText(Form, QStringLiteral("Account_edit"), QStringLiteral("现金银行多账户"));
        setHeadEnabled(Form, QStringLiteral("Money_edit"), false);
        Form->CashPayRow = payRow(Form, kCashAccount);
        Form->NetPayRow = payRow(Form, MemberCardPayAccount);
        return;
    }
    // The account and money are wiped only if the pay grid had set them. ClearMemberCard comes
    // through here for ordinary bills too, and those keep the account and amount already entered.
    if (Form->AccountID == QLatin1String("00001Multi")) {
        Form->AccountID.clear();
        setHeadText(Form, QStringLiteral("Account_edit"), QString());
        setHeadText(Form, QStringLiteral("Money_edit"), QString());
    }
    for (int r = 1; r < g->RowCount(); ++r)
        g->SetCells(2, r, QString());
    g->hide();
    setHeadEnabled(Form, QStringLiteral("Account_edit"), true);
    setHeadEnabled(Form, QStringLiteral("Money_edit"), true);
}

// Puts the card's payment in the grid and in VipCardSumTo, the sum StoredValuePost charges later.
// The payment is capped at what the bill costs: an Amount of 80 on a bill of 100 gives a card row
// of 80.00, and an Amount of 120 gives 100.00. The cash row is set to 0, not to the remainder.
bool FillStoredValuePay(TfrmBaseBillForm* Form, double Amount)
{
    const int cash = payRow(Form, kCashAccount), card = payRow(Form, MemberCardPayAccount);
    if (cash < 0 || card < 0) {
        // Without both rows the card would pay nothing while the bill says it was paid by card.
        ShowMsg(QStringLiteral("提示"), QStringLiteral("付款账户中没有现金或储值卡账户，不能使用储值卡付款！"), QStringLiteral("myok"));
        return false;
    }
    const double pay = RoundToKind(3, std::min(Amount, BillPayable(Form)));
    TStringExGrid* g = Form->PayGrid();
    g->SetCells(2, card, amountText(pay));
    g->SetCells(2, cash, QStringLiteral("0"));
    double sum = 0;
    // Adds up all the account rows, because a grid that already had its accounts may hold amounts
    // besides cash and card. An empty or non-numeric cell counts as 0.
    for (int r = 1; r < g->RowCount(); ++r)
        sum += g->Cells(2, r).trimmed().toDouble();
    setHeadText(Form, QStringLiteral("Money_edit"), amountText(sum));
    Form->VipCardSumTo = pay;
    return true;
}

// Needs VipCardNo, VipCardSumTo and the state's balance, so it runs after FillStoredValuePay. The
// password is checked first; a refusal at either step returns false and leaves the clearing to the
// caller.
bool CheckStoredValuePay(TfrmBaseBillForm* Form)
{
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    if (!VerifyMemberCardPassword(&ds, Form->VipCardNo)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("储值卡刷卡失败,请输入正确的密码！"), QStringLiteral("myok"));
        return false;
    }
    const TBillCardState* s = BillCardState(Form);
    // Bill types 113 and 116 skip the limit. The 0.005 absorbs floating-point noise below a cent:
    // with a balance of 70 and no overdraft, 70.00 passes and 70.01 is refused.
    if (Form->BillType != 113 && Form->BillType != 116 && s->Balance + s->Overdraft + 0.005 < Form->VipCardSumTo) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("超过储值卡的余额和透支额度！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// Looks up the discount band of the card's type for the bill's amount and applies its rate to the
// rows. If no band fits or the query fails, the card's discount and the rows stay as they were.
void ApplyCardDiscount(TfrmBaseBillForm* Form)
{
    TBillCardState* s = BillCardState(Form);
    if (s->CardID <= 0 || !s->AutoDiscount || s->Grading)
        return;
    // While this is set, both this method and RegradeMemberCard return at once, so recalculating
    // the totals here cannot start a second grading.
    s->Grading = true;
    // Resets the flag on each way out, including the early return when no band is found; a flag
    // left set would stop all later grading on this form.
    struct Done
    {
        TBillCardState* s;
        ~Done() { s->Grading = false; }
    } done{s};
    Form->CalcTotals(Form->MainGrid, Form->Rows);
    const double x = RoundToKind(4, Form->SumToTotal);
    // Stored before the query, so an amount that fits no band is remembered too and
    // RegradeMemberCard does not ask the server again for it.
    s->GradedAmount = x;
    // With item 150 the band goes by what the card spent before plus this bill.
    const QString amount = GetSysConfig(150) ? QStringLiteral("(C.NowSumTo + %1)").arg(x) : QString::number(x);
    TClientDataSet ds;
    ds.RemoteServer = DataModule1->ComConnect;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // Both ends of a band are inclusive: an amount of 500 fits a band from 500 to 999 as well as
    // one from 100 to 500. If several bands fit, the first row returned counts.
    if (!OpenQueryToDataSet(&ds, QStringLiteral("SELECT Y.DiscountRate, C.CardID, C.CardNo AS CardNO, C.CardState, C.HolderName, "
                                                "C.HolderTel, C.HolderBirth, C.HolderAdd FROM AAAAACY Y INNER JOIN AAAAACW C ON "
                                                "C.MemberTypeID = Y.MemberTypeID WHERE C.CardID = %1 AND Y.DiscountBegin <= %2 AND "
                                                "Y.DiscountEnd >= %2")
                                         .arg(s->CardID)
                                         .arg(amount))
        || ds.IsEmpty())
        return;
    // The rate is a percentage, shown as it is and handed to the rows as a factor: 95 is shown as
    // 95% and applied as 0.95.
    const int rate = ds.Fields(0)->AsInteger();
    s->CardDiscount = s->ShownDiscount = rate;
    Form->VipDiscount = rate;
    Form->lblCardDiscount->setText(QString::number(rate) + QLatin1Char('%'));
    const QLineEdit* def = headEdit(Form, QStringLiteral("edt_DefDiscount"));
    ApplyDiscountToRows(Form->MainGrid, Form->Rows, def ? def->text().trimmed().toDouble() : 0, rate / 100.0);
    // The rows' discounted and tax amounts changed: the totals follow them.
    Form->CalcTotals(Form->MainGrid, Form->Rows);
}

// Grades again when the bill's amount has changed. It reads SumToTotal without recalculating, so
// the totals must be up to date before the call.
void RegradeMemberCard(TfrmBaseBillForm* Form)
{
    TBillCardState* s = BillCardState(Form);
    // The amount total is before discount, so a grade never moves it; an unchanged amount keeps
    // the grade and any discount typed into a row since.
    if (s->CardID <= 0 || !s->DiscountCard || !s->AutoDiscount || s->Grading || Form->EditMode != QLatin1Char('E')
        || Form->SubMode == QLatin1Char('D'))
        return;
    // Both sides went through the same rounding, so the tiny tolerance only covers floating-point
    // noise.
    if (std::fabs(RoundToKind(4, Form->SumToTotal) - s->GradedAmount) < 1e-9)
        return;
    ApplyCardDiscount(Form);
}

// Reads the card and fits the bill to it; StoredValue asks for payment by the card, Password for
// the password check. On false the form may already hold the card's number, client or pay rows, so
// the caller must run ClearMemberCard.
bool ApplyMemberCard(TfrmBaseBillForm* Form, const QString& CardNo, bool StoredValue, bool Password)
{
    ClearMemberCard(Form);
    // This is the form's shared dataset. It has to stay on the card's row until the end, since the
    // balance and overdraft are read from it further down.
    TClientDataSet* ds = Form->SQLDataSet;
    if (!OpenMemberCardRow(ds, CardNo)) {
        ShowMsg(QStringLiteral("系统提示"), QStringLiteral("无此会员卡,请核实！"), QStringLiteral("myok"));
        return false;
    }
    TBillCardState* s = BillCardState(Form);
    Form->lblCardNo->setText(CardNo.trimmed());
    Form->VipCardNo = CardNo.trimmed();
    s->CardID = int(fieldNumber(ds, "CardID"));
    s->LastSumTo = fieldNumber(ds, "IntegralLastSumTo");
    s->PerMoney = fieldNumber(ds, "SetPerMoney");
    s->Integral = fieldNumber(ds, "SetIntegral");
    s->BaseMoney = fieldNumber(ds, "SetBaseMoney");
    s->AutoDiscount = int(fieldNumber(ds, "AutoDiscount")) == 1;
    const bool saveCard = int(fieldNumber(ds, "isSaveCard")) == 1;
    s->CardDiscount = int(fieldNumber(ds, "Discount"));
    Form->lblCardPoints->setText(FieldText(ds, "IntegralSumValue"));
    Form->lblCardTimes->setText(FieldText(ds, "LastCount"));
    Form->VipCardID = s->CardID;
    // The client comes from the card, so its edit is locked until ClearMemberCard opens it again.
    setHeadEnabled(Form, QStringLiteral("object_edit"), false);
    Form->ClientID = FieldText(ds, "ClientID");
    QString clientName;
    {
        // A dataset of its own, because running this query on ds would lose the card's row.
        TClientDataSet names;
        names.RemoteServer = DataModule1->ComConnect;
        names.ProviderName = QStringLiteral("QueryProvider2");
        if (!Form->ClientID.isEmpty()
            && OpenQueryToDataSet(&names, QStringLiteral("SELECT LongName FROM AAAAABY WHERE SelfID = ") + services::Lit(Form->ClientID))
            && !names.IsEmpty())
            clientName = names.Fields(0)->AsString();
    }
    setHeadText(Form, QStringLiteral("object_edit"), clientName);
    const bool viewed = Form->EditMode != QLatin1Char('E');
    // Paying needs both a card type that stores value and a caller that asks for it. Otherwise the
    // card goes the discount way, even if it has a balance.
    if (saveCard && StoredValue) {
        s->StoredValueCard = true;
        double balance = 0, overdraft = 0;
        if (IsIcCardInUse(false)) {
            if (!ReadIcCardBalance(balance, overdraft))
                return false;
            Form->lblCardBalance->setText(amountText(balance));
            // Chip and database are compared in whole cents: 70.00 against 69.50 is 7000 against
            // 6950, and the card is locked if the form asks for that. Without the setting the
            // chip's balance is used as read.
            if (Form->LockCardOnBalanceError && std::llround(balance * 100) != std::llround(fieldNumber(ds, "BalanceMoney") * 100)) {
                ShowMsg(QStringLiteral("系统提示"), QStringLiteral("此会员的储值卡金额和数据库中不符,将被锁卡！"), QStringLiteral("myok"));
                SetMemberCardLost(CardNo);
                return false;
            }
        } else {
            // The row is read again so that the balance is the current one when no chip can supply
            // it.
            if (!OpenMemberCardRow(ds, CardNo))
                return false;
            balance = fieldNumber(ds, "BalanceMoney");
            overdraft = fieldNumber(ds, "LimitOverdrawMoney");
            Form->lblCardBalance->setText(FieldText(ds, "BalanceMoney"));
        }
        s->Balance = balance;
        s->Overdraft = overdraft;
        // Comes from the database even when Balance and Overdraft were read from the chip. It
        // decides whether to ask for a smaller amount, while CheckStoredValuePay goes by the other
        // two.
        s->Available = fieldNumber(ds, "BalanceMoney") + fieldNumber(ds, "LimitOverdrawMoney");
        double amount = BillPayable(Form);
        // When the card cannot cover the bill, the operator chooses how much it pays, starting
        // from all it has: with 70 available on a bill of 100 the box offers 70.00. Closing the
        // box any other way than with 1 gives up the card.
        if (amount > s->Available + 0.005) {
            QString entered = amountText(s->Available);
            if (InputFloatBox(2, QStringLiteral("提示"),
                              QStringLiteral("储值卡余额不足，当前余额:") + amountText(s->Available) + QStringLiteral("元，请输入刷卡金额。"),
                              entered)
                != 1)
                return false;
            amount = entered.trimmed().toDouble();
        }
        SetMultiAccountPay(Form, true);
        if (!FillStoredValuePay(Form, amount))
            return false;
        // StoredValuePost charges nothing without this flag, so it is set only once the payment is
        // in the grid. A refused password below leaves it on until the caller clears the card.
        Form->VipSaveFlag = true;
        if (Password && !CheckStoredValuePay(Form))
            return false;
        // The payment was worked out from the present rows, so the goods are locked from here on;
        // a later change would no longer match what the card pays.
        Form->MainGrid->setEnabled(false);
        Form->CanEditGrid = false;
    } else {
        s->DiscountCard = true;
        Form->VipDiscFlag = true;
        Form->lblCardBalance->setText(QStringLiteral("0"));
        Form->lblCardDiscount->setText(QString::number(s->CardDiscount));
        if (!viewed) {
            double amount = 0;
            // Grid row r belongs to Rows[r], and row 0 is the heading. Both sizes bound the loop,
            // and rows without goods are left out of the sum.
            for (int r = 1; r < int(Form->Rows.size()) && r < Form->MainGrid->RowCount(); ++r)
                if (!Form->Rows[size_t(r)].WareID.isEmpty())
                    amount += Form->MainGrid->GetCellByColID(BillColSumTo, r).trimmed().toDouble();
            // The start value is not 0, so a call that leaves the result untouched counts as
            // refused. The discount goes in as the card's own and is taken back as the server sets
            // it.
            int result = -2;
            QVariant discount = s->CardDiscount;
            const bool ok = DataModule1->TryCall(disp::GetMemberCard, services::OperatorID(), services::CompanyID(), amount, s->CardID,
                                                 Var(discount), Var(result));
            if (!ok || result != 0) {
                ShowMemberCardCheckError(ok ? result : -9, discount.toDouble());
                return false;
            }
            s->CardDiscount = discount.toInt();
            // Runs after the server's discount is stored, so a fitting band replaces it; without
            // one the server's discount stands.
            if (s->AutoDiscount)
                ApplyCardDiscount(Form);
        }
    }
    s->ShownDiscount = s->CardDiscount;
    Form->VipDiscount = s->CardDiscount;
    Form->pnlCardInfo->show();
    // A discount of 0 means none was set and is shown as 100%, the full price.
    const int shown = s->CardDiscount == 0 ? 100 : s->CardDiscount;
    Form->lblCardDiscount->setText(QString::number(shown) + QLatin1Char('%'));
    Form->lblCardMode->setText(s->DiscountCard && saveCard ? QStringLiteral("折扣卡&储值卡")
                               : s->StoredValueCard        ? QStringLiteral("储值卡")
                                                           : QStringLiteral("折扣卡"));
    return true;
}

// Kind 1 uses the card to pay; Kind 0 asks for a discount card. With an IC reader in use the
// number comes from the reader for both kinds, and the check for goods already entered applies
// only to a typed discount card.
void MemberCardClick(TfrmBaseBillForm* Form, int Kind)
{
    if (!Form->tbMemberCard->isEnabled() || !IsMemberCardUsable(true))
        return;
    QString number;
    if (IsIcCardInUse(false)) {
        if (!ReadCardNoFromReader(number))
            return;
    } else if (Kind == 0) {
        if (HasBillRows(Form->MainGrid, Form->Rows)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("录入商品数据后，不能再刷打折卡，请先刷会员卡！"), QStringLiteral("myok"));
            return;
        }
        if (!InputMemberCardNo(4, 0, QStringLiteral("会员卡号录入"), QStringLiteral("请输入会员卡号："), number))
            return;
    } else {
        number = Form->lblCardNo->text();
        if (!InputMemberCardNo(4, 1, QStringLiteral("储值卡号录入"), QStringLiteral("使用储值卡后，不能再编辑商品数据，请输入储值卡号："), number))
            return;
    }
    // A failed swipe also removes the card that was on the bill before, since ApplyMemberCard
    // starts by clearing it.
    if (!ApplyMemberCard(Form, number, Kind == 1, true))
        ClearMemberCard(Form);
}

// Stage 0 takes the payment from the card, any other stage returns it: with VipCardSumTo at 30 it
// books -30 as kind 3, then +30 as kind 4. A bill without a stored-value payment returns true, so
// posting goes on.
bool StoredValuePost(TfrmBaseBillForm* Form, int BillID, int Stage)
{
    if (!Form->VipSaveFlag || Form->VipCardSumTo <= 0)
        return true;
    QString holder;
    int log = 0;
    if (Stage == 0)
        return ApplyCardStoredValue(Form->VipCardNo, 3, -Form->VipCardSumTo, BillID, holder, log, false);
    // The post failed: what the card paid for this bill goes back to it (books and chip).
    return ApplyCardStoredValue(Form->VipCardNo, 4, Form->VipCardSumTo, BillID, holder, log, false);
}

// Restores the card of a loaded bill. A draft open for editing has the card applied afresh against
// its present balance and discount; other bills only show the saved values.
void LoadBillMemberCard(TfrmBaseBillForm* Form, int CardID, bool StoredValue, double CardSumTo, int Discount)
{
    ClearMemberCard(Form);
    if (CardID <= 0 || !DataModule1)
        return;
    TClientDataSet* ds = Form->SQLDataSet;
    services::ResetDataSet(ds);
    int result = -1;
    // The steps depend on their order: the server must find the card with result 0 before the
    // dataset is opened. The start value of -1 makes an unanswered call count as not found.
    const bool found = DataModule1->TryCall(disp::OpenMemberCard, services::OperatorID(), services::CompanyID(),
                                            QString::number(CardID), true, Var(result))
        && result == 0 && DataModule1->TryOpen(ds) && !ds->IsEmpty();
    const QString number = found ? FieldText(ds, "CardNO").trimmed() : QString();
    const bool posted = Form->SubMode == QLatin1Char('D');
    if (!posted && Form->EditMode == QLatin1Char('E')) {
        // A draft being edited: the card as a swipe takes it, without asking the password again.
        if (number.isEmpty()) {
            ShowMsg(QStringLiteral("系统提示"), QStringLiteral("无此会员卡,请核实！"), QStringLiteral("myok"));
            return;
        }
        if (!ApplyMemberCard(Form, number, StoredValue, false)) {
            ClearMemberCard(Form);
            return;
        }
        // A till's draft was paid by the card when the till stored it: the post charges only what
        // the card has not paid of the bill's stored-value receipt yet.
        if (StoredValue && Form->BillID > 0 && Form->VipSaveFlag) {
            TClientDataSet q;
            q.RemoteServer = DataModule1->ComConnect;
            q.ProviderName = QStringLiteral("QueryProvider2");
            // The log holds payments as negative sums, so adding it to the receipts leaves what is
            // still due: receipts of 100 with -60 logged leave 40, and with -100 logged leave 0,
            // for which StoredValuePost charges nothing. A bill that is not a retail one returns
            // no row and keeps the amount from ApplyMemberCard.
            if (services::ExecSQLInto(&q, QStringLiteral("SELECT (SELECT COALESCE(SUM(ABS(SumTo)), 0) FROM AAAAAAR WHERE BillID = M.BillID "
                                                         "AND Orientation = 1010 AND AccountID = %2) + (SELECT COALESCE(SUM(SumTo), 0) FROM "
                                                         "AAAAACR WHERE BillID = M.BillID AND CardID = %3) AS Due FROM AAAAABG M WHERE "
                                                         "M.BillID = %1 AND M.IsRetailBill = 1")
                                              .arg(Form->BillID)
                                              .arg(services::Lit(MemberCardPayAccount))
                                              .arg(Form->VipCardID)) >= 0 &&
                !q.IsEmpty())
                Form->VipCardSumTo = std::max(0.0, RoundToKind(3, q.Fields(0)->AsFloat()));
        }
        return;
    }
    // Posted or viewed: what the bill was saved with, shown as it stands; nothing is checked or
    // charged, and the bill keeps its card even when the card is gone since.
    TBillCardState* s = BillCardState(Form);
    s->CardID = CardID;
    s->StoredValueCard = StoredValue;
    s->DiscountCard = !StoredValue;
    s->CardDiscount = s->ShownDiscount = Discount;
    Form->VipCardID = CardID;
    Form->VipCardNo = number;
    // What the card paid stays shown; the flag that charges it stays off, so a copy of this bill
    // charges nothing without a new swipe.
    Form->VipSaveFlag = false;
    Form->VipDiscFlag = !StoredValue;
    Form->VipDiscount = Discount;
    Form->VipCardSumTo = CardSumTo;
    // A card that could not be found has no number, so its ID stands in and the bill still shows
    // which card it used.
    Form->lblCardNo->setText(number.isEmpty() ? QString::number(CardID) : number);
    if (found) {
        Form->lblCardPoints->setText(FieldText(ds, "IntegralSumValue"));
        Form->lblCardTimes->setText(FieldText(ds, "LastCount"));
        Form->lblCardBalance->setText(StoredValue ? amountText(fieldNumber(ds, "BalanceMoney")) : QStringLiteral("0"));
    }
    const int shown = Discount == 0 ? 100 : Discount;
    Form->lblCardDiscount->setText(QString::number(shown) + QLatin1Char('%'));
    // The dataset is read only if the card was found; otherwise it may not be open.
    const bool saveCard = found && int(fieldNumber(ds, "isSaveCard")) == 1;
    Form->lblCardMode->setText(StoredValue ? QStringLiteral("储值卡")
                               : saveCard  ? QStringLiteral("折扣卡&储值卡")
                                           : QStringLiteral("折扣卡"));
    setHeadEnabled(Form, QStringLiteral("object_edit"), false);
    Form->pnlCardInfo->show();
}

// Opens the card whose number stands on the panel, reached by a click on one of the card labels.
// An empty number gives the same message as an unknown card.
void edtCardNOClick(TfrmBaseBillForm* Form)
{
    const QString number = Form->lblCardNo->text().trimmed();
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    if (number.isEmpty() || !CheckMemberCardActive(&ds, number)) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有此会员卡或无查看权限,请核实！"), QStringLiteral("myok"));
        return;
    }
    // Level 2 is tested first, so a user who holds both levels gets the card in mode M; level 1
    // alone gives mode R.
    if (CheckRight(323, 2, false))
        ShowVIPCardEdit(number, 1, QLatin1Char('M'), nullptr);
    else if (CheckRight(323, 1, false))
        ShowVIPCardEdit(number, 1, QLatin1Char('R'), nullptr);
    else
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("你没有查看会员卡资料的权限,请与管理员联系！"), QStringLiteral("myok"));
}
