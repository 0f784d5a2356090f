// The till's tenders: the multi-account pay grid (cash, the stored-value card, bank cards and the
// wallets' accounts), the split of a stored-value payment, the change, the receipt rows the save
// stores from the grid, the payment prompt after a save, and the mobile payments (Alipay, WeChat
// Pay, the payment library) that write their amounts into the grid. Money a wallet or the library
// takes always lands in a row that the save stores: a payment is refused before any charge when
// the operator's retail accounts lack its receiving account, and any wallet amount locks the bill
// as the library's pay id does.
#include "uBill_Retail.h"
#include "uReadablePalette.h"
#include "ClientDataSet.h"
#include "PosDriver.h"
#include "uAsk.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uFieldText.h"
#include "uMathPublic.h"
#include "uMemberCards.h"
#include "uRetailTenderRules.h"
#include "uServiceCalls.h"
#include "uRetailJournal.h"
#include "uSeams.h"
#include "uSysIdentity.h"
#include <QJsonObject>
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QGridLayout>
#include <cmath>
#include <csignal>

namespace {

QString money(double V) { return RoundToKindStr(3, V); }

void note(const QString& Title, const QString& Text) { ShowMsg(Title, Text, QStringLiteral("myok")); }

// The crash points of the kill tests after money was taken (MERX_FAULT=<point>).
void paidFault(const char* Point)
{
    static const QByteArray want = qgetenv("MERX_FAULT");
    if (!want.isEmpty() && want == QByteArray(Point))
        ::raise(SIGKILL);
}

} // namespace

// ---- the grid -------------------------------------------------------------------------------------

void TfrmBillRetail::wireTenders()
{
    MultiPayGrid->SetCreateLinkGrid(true);
    MultiPayGrid->SetFixedRows(1);
    MultiPayGrid->SetOptions(MultiPayGrid->Options() | goEditing);
    MultiPayGrid->OnSetEditText = [this](int, int Row, const QString&) { MultiPayGridSetEditText(Row); };
    MultiPayGrid->OnSelectCell = [this](int Col, int Row, bool&) { MultiPayGridSelectCell(Col, Row); };
    MultiPayGrid->OnDblClick = [this] { MultiPayGridDblClick(); };
    MultiPayGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Key = 0;
            MultiPayGridKeyDown();
        }
    };
}

QString TfrmBillRetail::payRowAccount(int Row) const
{
    TStringExGridCore* link = MultiPayGrid->LinkGrid();
    return link ? link->Cells(0, Row).trimmed() : QString();
}

void TfrmBillRetail::setPayRowAccount(int Row, const QString& Account)
{
    if (TStringExGridCore* link = MultiPayGrid->LinkGrid()) {
        if (link->RowCount() < MultiPayGrid->RowCount())
            link->SetRowCount(MultiPayGrid->RowCount());
        link->SetCells(0, Row, Account);
        link->SetCells(1, Row, QString());
    }
}

void TfrmBillRetail::LoadPayAccounts()
{
    MultiPayGrid->SetColCount(2);
    MultiPayGrid->SetCells(0, 0, QStringLiteral("账户名称"));
    MultiPayGrid->SetCells(1, 0, QStringLiteral("支付金额"));
    MultiPayGrid->SetColWidths(0, 68);
    MultiPayGrid->SetColWidths(1, 55);
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    // The operator's own leaf accounts enabled for retail; the operator id is bound as a literal.
    const int r = services::ExecSQLInto(&ds, QStringLiteral("Select SelfID, CodeName, LongName FROM AAAACEW(%1) WHERE ForRetail <> 0 "
                                                            "And NodeSum = 0 and Deleted = 0 Order By SelfID")
                                                 .arg(services::Lit(GetOperatorID())));
    if (r < 0)
        return;
    QList<QPair<QString, QString>> accounts;
    for (ds.First(); !ds.Eof(); ds.Next())
        accounts.append({FieldText(&ds, "SelfID").trimmed(), FieldText(&ds, "LongName")});
    if (!accounts.isEmpty()) {
        MultiPayGrid->ClearData();
        MultiPayGrid->SetRowCount(int(accounts.size()) + 1);
        for (int i = 0; i < accounts.size(); ++i) {
            const int row = i + 1;
            const bool card = accounts[i].first == ACCOUNT_PREPARE_RECEIVE_ID;
            MultiPayGrid->SetCells(0, row, card ? QStringLiteral("储值卡") : accounts[i].second);
            MultiPayGrid->SetCells(1, row, QString());
            setPayRowAccount(row, accounts[i].first);
        }
        MultiPayGrid->update();
    }
    CashRow = FindPayRow(ACCOUNT_CASH_MONEY_ID);
    StoredValueRow = FindPayRow(ACCOUNT_PREPARE_RECEIVE_ID);
}

int TfrmBillRetail::FindPayRow(const QString& Account) const
{
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
        if (!Account.isEmpty() && payRowAccount(r) == Account)
            return r;
    return -1;
}

double TfrmBillRetail::SumPayRowsExcept(int Row) const
{
    double sum = 0;
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
        if (r != Row)
            sum += StrToFloatDef0(MultiPayGrid->Cells(1, r).trimmed());
    return RoundToKind(3, sum);
}

void TfrmBillRetail::SetMultiPayMode(bool On)
{
    if (MultiPayMode == On)
        return;
    MultiPayMode = On;
    money_edit->setVisible(!On);
    Label7->setVisible(!On);
    MultiPayGrid->setVisible(On);
    if (On) {
        LoadPayAccounts();
    } else {
        MultiPayGrid->ClearData();
        CashRow = StoredValueRow = -1;
    }
}

void TfrmBillRetail::sbMultiPayClickClick()
{
    if (OpenMode != QLatin1Char('E'))
        return;
    // Amounts a wallet or the library took stay in the grid.
    if (MultiPayMode && RowsLocked())
        return;
    SetMultiPayMode(!MultiPayMode);
    if (!MultiPayMode)
        return;
    if (CashRow < 0)
        note(QStringLiteral("提示信息"), QStringLiteral("现金科目已分类或者未设置成零售可用，请检查科目表中的现金项！"));
    else if (StoredValueRow < 0)
        note(QStringLiteral("提示信息"), QStringLiteral("预收账款科目已分类或者未设置成零售可用，请检查科目表中的预收账款！"));
    else
        AllocateStoredValue(edtCardNO->text());
}

void TfrmBillRetail::AllocateStoredValue(const QString& CardNo)
{
    bool takeBalance = false;
    if (BillType == 117 && StoredValueCardActive && OpenMode == QLatin1Char('E') && GetSysConfig(113))
        takeBalance = Ask(QStringLiteral("提示"), QStringLiteral("系统配置为储值卡不足时自动取余额，剩余部份自动分配现金，点确定自动分配！"),
                          QStringLiteral("myokcancel")) == TAnswer::Yes;
    const retail::TStoredValueSplit s = retail::SplitStoredValue(BillType, StoredValueCardActive, !CardNo.trimmed().isEmpty(),
                                                                 OpenMode == QLatin1Char('E'), takeBalance, lblFactSumTo->text(),
                                                                 CardAvailable);
    if (s.Change) {
        if (StoredValueRow > 0)
            MultiPayGrid->SetCells(1, StoredValueRow, s.Stored);
        if (CashRow > 0)
            MultiPayGrid->SetCells(1, CashRow, s.Cash);
    }
    if (!Loaded)
        return;
    if (MultiPayGrid->isVisible() && MultiPayGrid->isEnabled() && CashRow > 0) {
        MultiPayGrid->FocusCell(1, CashRow, true);
        MultiPayGrid->setFocus();
    } else {
        focusIfCan(EditName);
    }
}

void TfrmBillRetail::RecalcChange()
{
    const double received = StrToFloatDef0(money_edit->text());
    if (std::fabs(received) < 0.000001)
        return;
    const double change = received + StrToFloatDef0(edtRasureChiao->text()) - StrToFloatDef0(lblRealSumTo->text());
    lblChange->setText(money(change));
    lblFactSumTo->setText(money(received - StrToFloatDef0(lblChange->text())));
    if (Loaded && LineDisplay)
        LineDisplay->ShowValue(money_edit->text(), 3);
}

void TfrmBillRetail::MultiPayGridKeyDown()
{
    money_edit->setText(money(SumPayRowsExcept(-1)));
    RecalcChange();
    if (MultiPayGrid->Row() < MultiPayGrid->RowCount() - 1) {
        MultiPayGrid->FocusCell(1, MultiPayGrid->Row() + 1, true);
        return;
    }
    if (tbSave->isEnabled())
        tbSaveClick();
}

void TfrmBillRetail::MultiPayGridSetEditText(int Row)
{
    if (Row == CashRow || CashRow < 0)
        return;
    double others = 0;
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
        if (payRowAccount(r) != ACCOUNT_CASH_MONEY_ID)
            others += StrToFloatDef0(MultiPayGrid->Cells(1, r).trimmed());
    MultiPayGrid->SetCells(1, CashRow, money(StrToFloatDef0(lblFactSumTo->text()) - others));
}

void TfrmBillRetail::MultiPayGridSelectCell(int Col, int Row)
{
    const QString account = payRowAccount(Row);
    // Wallet and library amounts come only from their payments; the card's row only with a card.
    const bool fixed = Col == 1 && ((Row == StoredValueRow && !StoredValueCardActive) || account == retail::kPayLibraryAccountID ||
                                    account == retail::kAlipayAccountID || account == retail::kWeChatPayAccountID);
    TGridOptions o = MultiPayGrid->Options();
    MultiPayGrid->SetOptions(fixed || OpenMode != QLatin1Char('E') ? (o & ~goEditing) : (o | goEditing));
}

void TfrmBillRetail::MultiPayGridDblClick()
{
    const int row = MultiPayGrid->Row();
    const QString account = payRowAccount(row);
    if (account == retail::kAlipayAccountID)
        RunCommand(retail::TTillCmd::AliPay);
    else if (account == retail::kWeChatPayAccountID)
        RunCommand(retail::TTillCmd::WeiXinPay);
    else if (row > 0 && row == StoredValueRow)
        RunCommand(retail::TTillCmd::StoredValueCard);
}

bool TfrmBillRetail::tenderEvent(QObject* Watched, QEvent* Event)
{
    if (Watched != MultiPayGrid)
        return false;
    if (Event->type() == QEvent::FocusIn)
        tbDiscountCard->setEnabled(false);
    else if (Event->type() == QEvent::FocusOut)
        tbDiscountCard->setEnabled(true);
    else if (Event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(Event);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            MultiPayGridKeyDown();
            return true;
        }
    }
    return false;
}

bool TfrmBillRetail::CheckStoredValuePayment()
{
    const double amount = StoredValueRow > 0 ? StrToFloatDef0(MultiPayGrid->Cells(1, StoredValueRow).trimmed()) : 0;
    TClientDataSet ds;
    ds.RemoteServer = DataModule1 ? DataModule1->ComConnect : nullptr;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    if (!VerifyMemberCardPassword(&ds, edtCardNO->text())) {
        note(QStringLiteral("提示信息"), QStringLiteral("储值卡刷卡失败,请输入正确的密码！"));
        return false;
    }
    if (BillType == 117 && RoundToKind(3, amount) > RoundToKind(3, CardBalance + CardOverdrawLimit) + 0.000001) {
        note(QStringLiteral("提示信息"), QStringLiteral("超过储值卡的余额和透支额度！"));
        if (StoredValueRow > 0)
            MultiPayGrid->SetCells(1, StoredValueRow, QStringLiteral("0"));
        StoredValueCardActive = false;
    }
    return true;
}

QList<retail::TPayReceipt> TfrmBillRetail::PayGridReceipts() const
{
    QList<retail::TPayGridRow> rows;
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
        rows.append({payRowAccount(r), MultiPayGrid->Cells(1, r)});
    return retail::PayReceipts(rows, CashRow - 1, StrToFloatDef0(lblChange->text()));
}

double TfrmBillRetail::StoredValueAmount() const
{
    if (!MultiPayMode || StoredValueRow <= 0)
        return 0;
    return RoundToKind(3, StrToFloatDef0(MultiPayGrid->Cells(1, StoredValueRow).trimmed()));
}

// ---- wallets and the payment library --------------------------------------------------------------

bool TfrmBillRetail::WalletPaid() const
{
    if (!MultiPayMode)
        return false;
    for (const char* a : {retail::kAlipayAccountID, retail::kWeChatPayAccountID, retail::kPayLibraryAccountID}) {
        const int r = FindPayRow(QString::fromLatin1(a));
        if (r > 0 && retail::HoldsMoney(MultiPayGrid->Cells(1, r)))
            return true;
    }
    return false;
}

double TfrmBillRetail::DueAmount() const
{
    return RoundToKind(3, StrToFloatDef0(lblRealSumTo->text()) - StrToFloatDef0(edtRasureChiao->text()));
}

int TfrmBillRetail::payAccountRow(const QString& Account, const QString& Wallet)
{
    // Looked up among the operator's retail accounts in either mode: a payment whose receiving
    // account is missing would be taken and recorded nowhere.
    if (!MultiPayMode) {
        const bool had = MultiPayMode;
        MultiPayMode = true;   // read the accounts without switching the panel
        LoadPayAccounts();
        const int r = FindPayRow(Account);
        MultiPayMode = had;
        MultiPayGrid->ClearData();
        CashRow = StoredValueRow = -1;
        if (r > 0)
            return r;
    } else if (const int r = FindPayRow(Account); r > 0) {
        return r;
    }
    QString name;
    GetLongName(QStringLiteral("AAAAAAC"), Account, name);
    note(QStringLiteral("提示信息"), QStringLiteral("收款账户“%1”(%2)不是本操作员可用的零售账户，不能收取%3！")
                                     .arg(name.trimmed().isEmpty() ? Account : name.trimmed(), Account, Wallet));
    return -1;
}

void TfrmBillRetail::writePayRow(int Row, double Amount)
{
    if (Row > 0)
        MultiPayGrid->SetCells(1, Row, money(Amount));
}

void TfrmBillRetail::tbALiBaPayClick()
{
    if (OpenMode == QLatin1Char('I') || !ShowAliPay)
        return;
    if (payAccountRow(QString::fromLatin1(retail::kAlipayAccountID), QStringLiteral("支付宝支付")) < 0)
        return;
    double amount = DueAmount();
    if (!ShowAliPay(edtBillNumber->text(), amount))
        return;
    SetMultiPayMode(true);
    writePayRow(FindPayRow(QString::fromLatin1(retail::kAlipayAccountID)), amount);
    journalMoney();
    paidFault("wallet-paid");
}

void TfrmBillRetail::tbWeiXinPayClick()
{
    if (OpenMode == QLatin1Char('I') || !ShowWeiXinPay)
        return;
    if (payAccountRow(QString::fromLatin1(retail::kWeChatPayAccountID), QStringLiteral("微信支付")) < 0)
        return;
    double paid = 0;
    if (!ShowWeiXinPay(edtBillNumber->text(), paid, DueAmount()))
        return;
    SetMultiPayMode(true);
    writePayRow(FindPayRow(QString::fromLatin1(retail::kWeChatPayAccountID)), paid);
    journalMoney();
    paidFault("wallet-paid");
}

void TfrmBillRetail::tbZvqPayClick()
{
    if (OpenMode == QLatin1Char('I') || !CodeBarPayProc)
        return;
    // One charge per bill: a second would replace the pay id the refund needs.
    if (!NetPayNumber.trimmed().isEmpty() && RowsLocked())
        return;
    const QString account = QString::fromLatin1(retail::kPayLibraryAccountID);
    if (payAccountRow(account, QStringLiteral("联盟支付")) < 0)
        return;
    const double amount = retail::LibraryChargeAmount(DueAmount(), MultiPayMode, SumPayRowsExcept(FindPayRow(account)));
    QString payId;
    if (!CodeBarPayProc(edtBillNumber->text(), payId, amount))
        return;
    NetPayNumber = payId;
    SetMultiPayMode(true);
    writePayRow(FindPayRow(account), amount);
    comment_edit->setText(QStringLiteral("支付单号：") + NetPayNumber);
    journalMoney();
    paidFault("library-paid");
}

void TfrmBillRetail::tbZvqRefundClick()
{
    if (OpenMode == QLatin1Char('I') || NetPayNumber.trimmed().isEmpty())
        return;
    const int row = FindPayRow(QString::fromLatin1(retail::kPayLibraryAccountID));
    const double paid = row > 0 ? StrToFloatDef0(MultiPayGrid->Cells(1, row).trimmed()) : 0;
    if (paid <= 0.000001) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("已支付金额为0，请检查后重试!"), QStringLiteral("myok"));
        return;
    }
    if (!CancelPayProc || !CancelPayProc(NetPayNumber, paid))
        return;
    comment_edit->setText(comment_edit->text() + QStringLiteral(" 已退款"));
    NetPayNumber.clear();
    // The refunded money is handed back in cash; without a cash row the amount leaves the grid
    // and the bill asks for its payment again.
    if (CashRow > 0)
        MultiPayGrid->SetCells(1, CashRow, money(StrToFloatDef0(MultiPayGrid->Cells(1, CashRow).trimmed()) + paid));
    MultiPayGrid->SetCells(1, row, QString());
    ClearNetPayNumber(BillID, BillType, comment_edit->text());
    // Refunded: the journal holds no money of this bill any more.
    retailjournal::TJournal on;
    if (!WalletPaid() && retailjournal::Read(GetLoginDBName(), on) && on.Step == retailjournal::kSending)
        retailjournal::Remove(GetLoginDBName());
}

void TfrmBillRetail::ClearNetPayNumber(int ID, int Type, const QString& Memo)
{
    if (ID <= 0)
        return;
    services::ExecSQLOnly(retail::ClearNetPayNumberSql(ID, Type, Memo));
}

// ---- the payment prompt ---------------------------------------------------------------------------

TfrmBillRetailMoneyBox::TfrmBillRetailMoneyBox(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmBillRetailMoneyBox"));
    setWindowTitle(QStringLiteral("零售收款提示"));
    UsePlatformTextColours(this);
    setModal(true);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->installEventFilter(this);
    auto* grid = new QGridLayout(Panel1);
    QFont big = font();
    big.setPointSize(22);
    big.setBold(true);
    auto label = [&](const QString& Text, const char* Name) {
        auto* l = new QLabel(Text, Panel1);
        l->setObjectName(QLatin1String(Name));
        l->setFont(big);
        return l;
    };
    lblRealGatherCaption = label(QStringLiteral("实　收："), "lblRealGatherCaption");
    lblGatherCaption = label(QStringLiteral("收　款："), "lblGatherCaption");
    lblRealGather = label(QString(), "lblRealGather");
    lblGather = label(QString(), "lblGather");
    lblChange = label(QString(), "lblChange");
    lblChange->setStyleSheet(QStringLiteral("color: #C00000"));
    grid->addWidget(lblRealGatherCaption, 0, 0);
    grid->addWidget(lblRealGather, 0, 1);
    grid->addWidget(lblGatherCaption, 1, 0);
    grid->addWidget(lblGather, 1, 1);
    grid->addWidget(label(QStringLiteral("找　零："), "lblChangeCaption"), 2, 0);
    grid->addWidget(lblChange, 2, 1);
    auto* root = new QVBoxLayout(this);
    root->addWidget(Panel1);
    resize(420, 220);
}

void TfrmBillRetailMoneyBox::keyPressEvent(QKeyEvent*) { accept(); }

bool TfrmBillRetailMoneyBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Panel1 && Event->type() == QEvent::MouseButtonRelease) {
        accept();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

std::function<void(TfrmBillRetailMoneyBox*)> retail::MoneyBoxShownHook;

void ShowRetailMoneyBox(int BillType, const QString& NetReceipt, const QString& Received, const QString& Change)
{
    TfrmBillRetailMoneyBox box(QApplication::activeWindow());
    box.lblRealGather->setText(NetReceipt);
    box.lblGather->setText(Received);
    box.lblChange->setText(Change);
    if (BillType == 118) {
        box.lblRealGatherCaption->setText(QStringLiteral("实　付："));
        box.lblGatherCaption->setText(QStringLiteral("付　款："));
    }
    if (retail::MoneyBoxShownHook) {
        retail::MoneyBoxShownHook(&box);
        return;
    }
    // A scripted session opens no real window.
    if (!seam::modalScripted())
        box.exec();
}

bool TfrmBillRetail::runTenderCommand(retail::TTillCmd Cmd)
{
    using retail::TTillCmd;
    switch (Cmd) {
    case TTillCmd::MultiPay: sbMultiPayClickClick(); return true;
    case TTillCmd::AliPay: tbALiBaPayClick(); return true;
    case TTillCmd::WeiXinPay: tbWeiXinPayClick(); return true;
    case TTillCmd::LibraryPay:
        if (BillType == 118)
            tbZvqRefundClick();
        else
            tbZvqPayClick();
        return true;
    case TTillCmd::MemberCard: tbDiscountCardClick(tbDiscountCard); return true;
    case TTillCmd::StoredValueCard: tbDiscountCardClick(tbStoredCard); return true;
    case TTillCmd::MemberPoints: tbVipIntegralDisposeClick(); return true;
    case TTillCmd::MemberCardPassword: tbiAlterMemberPasswordClick(); return true;
    default: return false;
    }
}

int TfrmBillRetail::CheckTenders()
{
    if (!MultiPayMode) {
        if (StrToFloatDef0(money_edit->text()) + 0.00001 < StrToFloatDef0(lblFactSumTo->text())) {
            note(QStringLiteral("提示信息"), QStringLiteral("收款金额不足!"));
            return 1;
        }
        return 0;
    }
    if (!StoredValueCardActive && StoredValueRow > 0 && StrToFloatDef0(MultiPayGrid->Cells(1, StoredValueRow).trimmed()) > 0) {
        note(QStringLiteral("提示信息"), QStringLiteral("没有刷储值卡,储值卡项目不能有金额！"));
        return 1;
    }
    double others = 0, all = 0;
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r) {
        const double v = StrToFloatDef0(MultiPayGrid->Cells(1, r).trimmed());
        all += v;
        if (payRowAccount(r) != ACCOUNT_CASH_MONEY_ID)
            others += v;
    }
    const double fact = StrToFloatDef0(lblFactSumTo->text());
    if (RoundToKind(3, others) > RoundToKind(3, fact) + 0.000001) {
        note(QStringLiteral("提示信息"), QStringLiteral("现金之外的账户总额不能大于应收总额!"));
        return 1;
    }
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
        if (StrToFloatDef0(MultiPayGrid->Cells(1, r).trimmed()) < 0) {
            note(QStringLiteral("提示信息"), QStringLiteral("输入金额不能为负数!"));
            return 1;
        }
    money_edit->setText(money(all));
    if (RoundToKind(3, fact) > RoundToKind(3, all) + 0.000001) {
        note(QStringLiteral("提示信息"), QStringLiteral("收款不足,请收款!"));
        return 1;
    }
    return 0;
}

// ---- the journal of taken money -------------------------------------------------------------------

QJsonArray TfrmBillRetail::payGridSnapshot() const
{
    QJsonArray pays;
    if (!MultiPayMode)
        return pays;
    for (int r = 1; r < MultiPayGrid->RowCount(); ++r)
        pays.append(QJsonObject{{QStringLiteral("account"), payRowAccount(r)},
                                {QStringLiteral("name"), MultiPayGrid->Cells(0, r)},
                                {QStringLiteral("amount"), MultiPayGrid->Cells(1, r)}});
    return pays;
}

void TfrmBillRetail::restorePayGrid(const QJsonArray& Pays)
{
    if (Pays.isEmpty())
        return;
    SetMultiPayMode(true);
    MultiPayGrid->ClearData();
    MultiPayGrid->SetRowCount(int(Pays.size()) + 1);
    for (int i = 0; i < Pays.size(); ++i) {
        const QJsonObject o = Pays[i].toObject();
        MultiPayGrid->SetCells(0, i + 1, o.value(QStringLiteral("name")).toString());
        MultiPayGrid->SetCells(1, i + 1, o.value(QStringLiteral("amount")).toString());
        setPayRowAccount(i + 1, o.value(QStringLiteral("account")).toString());
    }
    CashRow = FindPayRow(ACCOUNT_CASH_MONEY_ID);
    StoredValueRow = FindPayRow(ACCOUNT_PREPARE_RECEIVE_ID);
}

bool TfrmBillRetail::journalHoldsMoney(const QJsonObject& Bill)
{
    if (!Bill.value(QStringLiteral("head")).toObject().value(QStringLiteral("NetPayNumber")).toString().trimmed().isEmpty())
        return true;
    for (const QJsonValue& v : Bill.value(QStringLiteral("pays")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString a = o.value(QStringLiteral("account")).toString();
        if ((a == QLatin1String(retail::kAlipayAccountID) || a == QLatin1String(retail::kWeChatPayAccountID) ||
             a == QLatin1String(retail::kPayLibraryAccountID)) &&
            retail::HoldsMoney(o.value(QStringLiteral("amount")).toString()))
            return true;
    }
    return false;
}

void TfrmBillRetail::journalMoney()
{
    if (OpenMode != QLatin1Char('E') || (NetPayNumber.trimmed().isEmpty() && !WalletPaid()))
        return;
    retailjournal::TJournal on;
    // A save that got further owns the journal: its step says what the server may have kept.
    if (retailjournal::Read(GetLoginDBName(), on) && on.Step != retailjournal::kSending)
        return;
    retailjournal::TJournal j;
    j.Step = retailjournal::kSending;
    j.BillType = BillType;
    j.SaveOption = SaveOption;
    j.TakenID = TakenHungID;
    j.Bill = snapshotBill();
    retailjournal::WaitSynced();
    retailjournal::Write(GetLoginDBName(), j, retailjournal::TSync::Now);
}
