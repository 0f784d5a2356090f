/*
 * Lists goods lent out, borrowed in or held for repair, one list per ten-digit code, either as
 * current stock or as opening balances. ShowQueryWareStockBorrow creates the form only for a known
 * code; the form takes its title and columns from that code's table entry, and LoadData asks the
 * server for the rows. Row actions depend on two things read from the current row: its number,
 * which must be at least 1, and the partner and ware IDs in the link grid. A change goes through
 * EditModifyIniStock, whose dialog works on copies and hands them back only when confirmed. The
 * old record is then deleted and the new one saved in a single save group, and the list reloads.
 */
#include "uQueryWareStockBorrow.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uAsk.h"
#include "uBillInitLendBorrowBill.h"
#include "uBillSave.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uSelectBasic.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uSeams.h"
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// Shown when a server call could not be made at all; refusals by the server come back as negative
// result codes and get their own texts.
const QString kNetError = QStringLiteral("连接服务器失败，请检查网络是否正确连接。");
const QString kSaveError = QStringLiteral("保存数据失败，请检查网络是否正确连接。");
// Shared by the local check before a change and by the server's code -100 on saving or deleting,
// so both refusals read the same.
const QString kOpened = QStringLiteral("系统期初建账已经完成，不能再修改期初了！");

void errorBox(const QString& Text) { ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop")); }

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to a
// scope restores the cursor on every early return of LoadData.
struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// Looks a code up after trimming it and returns nullptr when it is unknown. The table is static,
// so the returned pointer stays valid and callers must not free it.
const TLendBorrowCode* FindLendBorrowCode(const QString& Code)
{
    // Each row holds the code, the list title, the longer opening title, the book kind passed to
    // the detail account book and the sub-mode for the partner picker. For example, 9999999998
    // gives kind 'L' and sub-mode 2, while both repair codes give 'X' and 0.
    static const TLendBorrowCode codes[] = {
        {QStringLiteral("9999999999"), QStringLiteral("借出商品状况"), QStringLiteral("期初建账【借出商品】"), QLatin1Char('L'), 1},
        {QStringLiteral("9999999998"), QStringLiteral("借进商品状况"), QStringLiteral("期初建账【借进商品】"), QLatin1Char('L'), 2},
        {QStringLiteral("9999999996"), QStringLiteral("客户维修品库存"), QStringLiteral("期初建账【客户维修品】"), QLatin1Char('X'), 0},
        {QStringLiteral("9999999997"), QStringLiteral("返厂待修品库存"), QStringLiteral("期初建账【客户返厂待修品】"), QLatin1Char('X'), 0},
    };
    for (const TLendBorrowCode& c : codes)
        if (c.Code == Code.trimmed())
            return &c;
    return nullptr;
}

// The code is stored trimmed because later comparisons, such as those in OpenAccountBook, match it
// exactly.
TfrmQueryWareStockBorrow::TfrmQueryWareStockBorrow(const QString& ACode, bool AOpening) : Code(ACode.trimmed()), Opening(AOpening)
{
    setObjectName(QStringLiteral("frmQueryWareStockBorrow"));
    // All buttons start visible; AddIndustryColumns later hides either the three edit buttons or
    // the detail button, depending on Opening.
    for (TTBItem* i : {tbAdd, tbEdit, tbDel, tbSerialNo, tbDetail, tbRefresh, tbExit})
        i->setVisible(true);
    tbAdd->ShowAs(QStringLiteral("增加"));
    tbEdit->ShowAs(QStringLiteral("修改"));
    tbDel->ShowAs(QStringLiteral("删除"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbSerialNo->ShowAs(SerialNoWord);
    // The company list is filled before the combo's signal is connected, so filling it cannot
    // start a reload.
    LoadCompanyList(::GetCompanyID());
    connect(tbAdd, &QAction::triggered, this, [this] { AddRecords(); });
    connect(tbEdit, &QAction::triggered, this, [this] { ChangeRecord(); });
    connect(tbDel, &QAction::triggered, this, [this] { DeleteRecord(); });
    connect(tbDetail, &QAction::triggered, this, [this] { OpenAccountBook(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { ShowSerials(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        // A company change reloads only once the form is opened and on screen; index changes made
        // while it is being set up are ignored.
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1000, 600);
}

// Reads an ID from the link grid at the main grid's current row, so the two grids have to stay
// aligned row by row. Without a link grid the result is empty.
QString TfrmQueryWareStockBorrow::Link(int Col) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, MainGrid->Row()).trimmed() : QString();
}

// The company chosen on the form, trimmed, or the program's own company when none is chosen. The
// server calls and the company guard all use this value.
QString TfrmQueryWareStockBorrow::FormCompany() const
{
    QString company;
    GetCompanyID(company);
    return company.trimmed().isEmpty() ? ::GetCompanyID() : company.trimmed();
}

// Sets up title, buttons and columns from the code's table entry and Opening, then lets the base
// class continue with the filled arrays.
void TfrmQueryWareStockBorrow::AddIndustryColumns()
{
    const TLendBorrowCode* c = FindLendBorrowCode(Code);
    if (!c) {
        // The close is queued, not immediate, so the form is not closed underneath the code that
        // is still calling this method.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    // An opening list puts a prefix before the title: 9999999999 shows 借出商品状况 as stock and
    // 期初借出商品状况 as opening list.
    FormTitle = Opening ? QStringLiteral("期初") + c->Title : c->Title;
    lblCaption->setText(FormTitle);
    SetCaption(FormTitle);
    // In an opening list the edit buttons stay visible after the opening is finished but are
    // disabled; in a stock list they are hidden.
    const bool editable = Opening && IsBeforeOpening();
    for (TTBItem* i : {tbAdd, tbEdit, tbDel}) {
        i->setVisible(Opening);
        i->setEnabled(editable);
    }
    tbDetail->setVisible(!Opening);
    ColumnCount = cColumns;
    const struct
    {
        int col;
        const char* caption;
        int type;
    } cols[] = {
        {cClient, "单位名称", dpString}, {cWare, "商品名称", dpString},    {cStandard, "商品规格", dpString},
        {cType, "商品型号", dpString},   {cCode, "商品编号", dpString},    {cQuantity, "数量", dpQuantity},
        {cReferQuantity, "参考数量", dpQuantity}, {cAmount, "金额", dpCurrency},
    };
    // The caption doubles as the dataset field name, so rewording a caption here also changes the
    // field the column reads.
    for (const auto& k : cols) {
        ColCaptions[size_t(k.col)] = QString::fromUtf8(k.caption);
        ColFieldNames[size_t(k.col)] = QString::fromUtf8(k.caption);
        ColDataTypes[size_t(k.col)] = k.type;
    }
    ColControlTypes[cAmount] = ctCurrency;
    // Setting 24 switches the reference quantity on; when it is off the column is both hidden and
    // masked, and the change dialog hides its field as well.
    ColHidden[cReferQuantity] = !GetSysConfig(24);
    ColMasked[cReferQuantity] = !GetSysConfig(24);
    // The amount is masked for an operator without right 529.
    ColMasked[cAmount] = !CheckRight(529, 1, false);
    LinkColumnCount = lColumns;
    LinkFieldNames[lRecNo] = QStringLiteral("RecNo");
    LinkFieldNames[lSelfID] = QStringLiteral("SelfID");
    LinkFieldNames[lClientID] = QStringLiteral("B_ID");
    LinkFieldNames[lWareID] = QStringLiteral("P_ID");
    WareColumn = cCode;
    TfrmBaseQueryForm::AddIndustryColumns();
}

// Two steps: the server call prepares the list and reports a code, then the dataset is opened to
// fetch the rows. A negative code ends the method before the second step.
bool TfrmQueryWareStockBorrow::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1 || !FindLendBorrowCode(Code))
        return false;
    Hourglass wait;
    // Filter and old rows are dropped before the call, so an early return cannot leave the
    // previous company's rows in the dataset.
    QueryDataSet->SetFilter(QString());
    QueryDataSet->Close();
    int result = -9;
    if (!DataModule1->TryCall(disp::QueryLendBorrowStock, GetOperatorID(), FormCompany(), GridMode, Code,
                              Opening ? QStringLiteral("B") : QStringLiteral("E"), Var(result))) {
        errorBox(kNetError);
        return false;
    }
    if (result == -100) {
        errorBox(QStringLiteral("参数类型不正确。"));
        return false;
    }
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    // Only a stock list reports an empty result to the user. An opening list must still open
    // without rows, because the first record is added from there.
    if (result < 0 && !Opening) {
        ShowMsg(QStringLiteral("信息"), QStringLiteral("在当前库存商品中没有查询到相关记录！"), QStringLiteral("myok"), QString(),
                QStringLiteral("warning"));
        return false;
    }
    if (result < 0) // an opening list without records opens empty
        return true;
    return DataModule1->TryOpen(QueryDataSet);
}

bool TfrmQueryWareStockBorrow::CanDrillDown() { return currentRowNumber() >= 1; }

// An opening list opens the change dialog even when the edit button is disabled, which is why
// ChangeRecord checks the opening state itself before it saves.
void TfrmQueryWareStockBorrow::OpenDetail()
{
    if (Opening)
        ChangeRecord();
    else
        OpenAccountBook();
}

// Uses the text of the number column, not the grid index: a row whose number cell is blank or not
// a whole number gives 0, and callers treat anything below 1 as no record.
int TfrmQueryWareStockBorrow::currentRowNumber() const
{
    bool ok = false;
    const int n = MainGrid->GetCellByColID(cNo, MainGrid->Row()).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Refuses work on another company's data. With EveryOperator false, operator 00000 is let through;
// with true, nobody is. ChangeRecord and DeleteRecord ask the mild form first and the strict one
// just before writing, so 00000 can open the dialog for another company but not store the result.
bool TfrmQueryWareStockBorrow::companyGuard(bool EveryOperator)
{
    if ((EveryOperator || GetOperatorID().trimmed() != QLatin1String("00000")) && FormCompany() != ::GetCompanyID()) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

void TfrmQueryWareStockBorrow::OpenAccountBook()
{
    if (currentRowNumber() < 1)
        return;
    const TLendBorrowCode* c = FindLendBorrowCode(Code);
    QString account;
    // Lent and borrowed goods use fixed account IDs; the two repair codes have theirs looked up by
    // constant name on the server.
    if (Code == QLatin1String("9999999999"))
        account = ACCOUNT_LENDOUT_GOODS_ID;
    else if (Code == QLatin1String("9999999998"))
        account = ACCOUNT_BORROWIN_GOODS_ID;
    else
        GetServerConstant(Code == QLatin1String("9999999996") ? QStringLiteral("ACCOUNT_CLIENT_MAINTAIN_ID")
                                                               : QStringLiteral("ACCOUNT_BACK_MAINTAIN_ID"),
                          account);
    // The account book is reached through a function pointer, which may be unset; the user is then
    // told and nothing opens.
    if (!ShowQueryDetailAccountBookProc) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("明细账不可用。"), QStringLiteral("myok"));
        return;
    }
    ShowQueryDetailAccountBookProc(ModuleID, c->BookKind, 0, account, Link(lWareID), Link(lClientID), QString(), Code, QString(), QString(),
                                   QString(), QString(), FormCompany());
}

void TfrmQueryWareStockBorrow::AddRecords()
{
    TfrmBaseQueryForm::tbAddClick();
    if (!companyGuard(false))
        return;
    const TLendBorrowCode* c = FindLendBorrowCode(Code);
    // The partner is picked first, since an opening bill belongs to one partner; cancelling or
    // choosing nothing ends the action.
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen, c->PickerSubMode, {},
                     {}, {}, FormCompany())
        || chosen.empty())
        return;
    // The bill can outlive this list, which deletes itself on close when opened through
    // ShowQueryWareStockBorrow. The guarded pointer turns null then, and the callback does
    // nothing.
    QPointer<TfrmQueryWareStockBorrow> self(this);
    ShowBillInitLendBorrowBill(chosen.front().LongName, chosen.front().SelfID.trimmed(), Code, FormCompany(), [self](QWidget*) {
        if (self)
            self->PostRefresh();
    });
}

// Edits the current opening record in the dialog, then replaces it on the server by a delete and a
// save.
void TfrmQueryWareStockBorrow::ChangeRecord()
{
    TfrmBaseQueryForm::tbEditClick();
    if (!companyGuard(false) || currentRowNumber() < 1)
        return;
    const int row = MainGrid->Row();
    double quantity = StrToFloatDef0(MainGrid->GetCellByColID(cQuantity, row));
    double refer = StrToFloatDef0(MainGrid->GetCellByColID(cReferQuantity, row));
    // A row with zero quantity starts with amount 0, whatever its amount cell shows.
    double amount = quantity != 0 ? StrToFloatDef0(MainGrid->GetCellByColID(cAmount, row)) : 0;
    // The old IDs are kept apart because the dialog may change partner and ware in place, while
    // the delete must still find the original record.
    const QString oldPartner = Link(lClientID), oldWare = Link(lWareID);
    QString partner = oldPartner, ware = oldWare;
    const bool strict = IsStrictSerialWare(ware);
    QString serials;
    // The stored serial numbers are read up front, as the replacement record is saved with this
    // list; if the dialog leaves it alone, it goes back as it was read.
    GetSerialNoList(QStringLiteral("StockBorrow"), 0, Code, serials, 0, FormCompany(), 0, partner, ware);
    if (!EditModifyIniStock(partner, ware, MainGrid->GetCellByColID(cClient, row), MainGrid->GetCellByColID(cWare, row), quantity, refer,
                            amount, strict, serials))
        return;
    if (!companyGuard(true))
        return;
    // Checked after the dialog, since the opening may have been finished while it was open.
    if (!IsBeforeOpening()) {
        errorBox(kOpened);
        return;
    }
    // Derived from the final amount, not from the typed price, so that cost times quantity leads
    // back to the amount. It is sent with 15 significant digits: 10 / 3 goes out as
    // 3.33333333333333.
    const double unitCost = quantity != 0 ? amount / quantity : 0;
    // The old record goes and the new one is stored in one save group: a refusal keeps the old.
    int result = -2;
    // Tells a failed connection from a refusal, because both make the group's function return
    // false but need different messages.
    bool called = true;
    RunInSaveGroup([&] {
        int removed = -2;
        if (!DataModule1->TryCall(disp::DeleteLendBorrowRecord, GetOperatorID(), FormCompany(), oldPartner, oldWare, Code, Var(removed))) {
            called = false;
            return false;
        }
        if (removed < 0) {
            // A refused delete passes its code on to result, so the message chain below serves
            // both calls; the save is then not attempted.
            result = removed;
            return false;
        }
        if (!DataModule1->TryCall(disp::SaveLendBorrowRecord, GetOperatorID(), FormCompany(), partner, ware, quantity, refer,
                                  RoundToKindStr(vkSum, amount), Code, QString::number(unitCost, 'g', 15), serials, Var(result))) {
            called = false;
            return false;
        }
        return result >= 0;
    });
    if (!called) {
        errorBox(kNetError);
        return;
    }
    if (result == -130)
        errorBox(QStringLiteral("此种商品不可以使用参考数量功能！"));
    else if (result == -100)
        errorBox(kOpened);
    else if (result == -52)
        errorBox(QStringLiteral("此种商品") + SerialNoWord + QStringLiteral("重复！"));
    else if (result < 0)
        ShowMsg(QStringLiteral("错误"), kSaveError, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    else
        PostRefresh();
}

// Deletes the current opening record after a confirmation that names the partner. The record is
// identified by company, partner, ware and code together.
void TfrmQueryWareStockBorrow::DeleteRecord()
{
    TfrmBaseQueryForm::tbDelClick();
    if (!companyGuard(false) || currentRowNumber() < 1)
        return;
    const QString partnerName = MainGrid->GetCellByColID(cClient, MainGrid->Row());
    if (Ask(QStringLiteral("删除商品"), QStringLiteral("确定要删除该商品吗？(") + partnerName + QLatin1Char(')'), QStringLiteral("myokcancel"),
            QString(), QStringLiteral("warning"))
        != TAnswer::Yes)
        return;
    if (!companyGuard(true))
        return;
    int result = -2;
    if (!DataModule1->TryCall(disp::DeleteLendBorrowRecord, GetOperatorID(), FormCompany(), Link(lClientID), Link(lWareID), Code,
                              Var(result))) {
        errorBox(kNetError);
        return;
    }
    if (result == -100)
        errorBox(kOpened);
    else if (result >= 0)
        PostRefresh();
}

// Needs right 587 and a numbered row. The second argument tells the picker whether it is called
// from an opening list (1) or a stock list (0).
void TfrmQueryWareStockBorrow::ShowSerials()
{
    if (!CheckRight(587, 1, true) || currentRowNumber() < 1)
        return;
    QString list;
    SelectSerialNo(QStringLiteral("StockBorrow"), Opening ? 1 : 0, Link(lWareID), Code, Link(lClientID), 0, 0, list, FormCompany());
}

// ---- the change dialog --------------------------------------------------------------------------

TfrmEditModifyIniStock::TfrmEditModifyIniStock(QWidget* Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("frmEditModifyIniStock"));
    setWindowTitle(QStringLiteral("修改期初库存"));
    auto* grid = new QGridLayout(this);
    // Builds one label and edit pair in the given grid row and installs the dialog's event filter,
    // which provides the double-click pickers and the key navigation.
    auto field = [&](const char* name, const char* caption, int row, int tag, QLabel** label) {
        *label = new QLabel(QString::fromUtf8(caption), this);
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setProperty("Tag", tag);
        e->installEventFilter(this);
        grid->addWidget(*label, row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    Edit1 = field("Edit1", "往来单位：", 0, 1, &Label1);
    Edit2 = field("Edit2", "商品全名：", 1, 2, &Label2);
    edtQuantity = field("edtQuantity", "期初数量：", 2, 3, &Label3);
    Edit4 = field("Edit4", "成本单价：", 3, 4, &Label4);
    Edit5 = field("Edit5", "参考数量：", 4, 3, &Label5);
    Edit1->setReadOnly(true);
    Edit2->setReadOnly(true);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnOK->setDefault(true);
    btnCancel->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 5, 0, 1, 2);
    connect(btnOK, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(380, 220);
}

// Fills the fields from the public members, so those must be set before this call.
void TfrmEditModifyIniStock::Setup(const QString& PartnerName, const QString& WareName)
{
    Edit1->setText(PartnerName);
    Edit2->setText(WareName);
    edtQuantity->setText(RoundToKindStr(vkQty, Quantity));
    Edit5->setText(RoundToKindStr(vkQty, ReferQuantity));
    // The unit cost at the price decimals, so that an untouched record keeps its amount.
    Edit4->setText(Quantity != 0 ? RoundToKindStr(vkPrice, Amount / Quantity) : QStringLiteral("0"));
    // The texts as first shown are kept so that CheckInput can tell whether cost or quantity was
    // edited. They must be taken after rounding, from the fields themselves.
    ShownCost = Edit4->text();
    ShownQuantity = edtQuantity->text();
    Label5->setVisible(GetSysConfig(24));
    Edit5->setVisible(GetSysConfig(24));
    // For a strictly serial-numbered ware the quantity cannot be typed; it follows from the count
    // of serial numbers entered by double-click.
    edtQuantity->setReadOnly(StrictSerial);
}

// Once a partner is chosen the ware picker opens straight away; cancelling the partner picker
// changes nothing.
void TfrmEditModifyIniStock::PickPartner()
{
    TBaseArray chosen;
    if (SelectBasic(QLatin1Char('B'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen) && !chosen.empty()) {
        PartnerID = chosen.front().SelfID.trimmed();
        Edit1->setText(chosen.front().LongName);
        PickWare();
    }
}

void TfrmEditModifyIniStock::PickWare()
{
    TBaseArray chosen;
    if (SelectBasic(QLatin1Char('P'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 1, chosen) && !chosen.empty()) {
        WareID = chosen.front().SelfID.trimmed();
        Edit2->setText(chosen.front().LongName);
        // The new ware may differ in serial tracking, so the read-only state of the quantity is
        // set again.
        StrictSerial = IsStrictSerialWare(WareID);
        edtQuantity->setReadOnly(StrictSerial);
        edtQuantity->setFocus();
    }
}

// The count starts from the quantity shown and, when the input is confirmed, is written back as
// the new quantity.
void TfrmEditModifyIniStock::EnterSerials()
{
    double count = StrToFloatDef0(edtQuantity->text());
    if (InputSerialNos(QStringLiteral("StockBorrow"), -1, -1, SerialList, count, QString(), QString(), QString(), 0, 0, false, 0))
        edtQuantity->setText(RoundToKindStr(vkQty, count));
}

void TfrmEditModifyIniStock::Confirm()
{
    if (CheckInput())
        accept();
}

// Validates the input and moves it into the members that the caller reads. The members may already
// be overwritten when it returns false, so they count only after true.
bool TfrmEditModifyIniStock::CheckInput()
{
    const double q = StrToFloatDef0(edtQuantity->text());
    const double cost = StrToFloatDef0(Edit4->text());
    if (IsInputTooLarge(cost, q) || IsResultTooLarge(cost * q))
        return false;
    // Compared as text, since the shown cost is already rounded. With two price decimals, 3 pieces
    // for 10.00 show a cost of 3.33, and recalculating would turn the amount into 9.99; an
    // untouched record skips that.
    const bool untouched = Edit4->text() == ShownCost && edtQuantity->text() == ShownQuantity;
    Quantity = RoundToKind(vkQty, q);
    ReferQuantity = RoundToKind(vkQty, StrToFloatDef0(Edit5->text()));
    if (!untouched)
        Amount = RoundToKind(vkSum, Quantity * RoundToKind(vkPrice, cost));
    // Tested after rounding, so a quantity that rounds to zero is refused too. Testing the amount
    // also covers a cost of zero, because the product is then zero.
    if (Quantity < 0.00001 || Amount < 0.00001) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("[期初数量]或[成本单价]都不能为零或为负数!"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    return true;
}

// Sees the events of the edit fields before they do. Returning true swallows an event; everything
// not handled here goes on to QDialog.
bool TfrmEditModifyIniStock::eventFilter(QObject* Watched, QEvent* Event)
{
    auto* e = qobject_cast<QLineEdit*>(Watched);
    if (e && Event->type() == QEvent::MouseButtonDblClick) {
        if (e == Edit1)
            PickPartner();
        else if (e == Edit2)
            PickWare();
        else if (e == edtQuantity)
            EnterSerials();
        return true;
    }
    if (!e || Event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(Watched, Event);
    const int key = static_cast<QKeyEvent*>(Event)->key();
    // The order of the arrow and Enter keys, which leaves out the reference quantity, a field that
    // may be hidden.
    const QList<QWidget*> order{Edit1, Edit2, edtQuantity, Edit4};
    auto move = [&](int step) {
        // Edit5 is treated as if it were the quantity: from there Down leads to Edit4 and Up to
        // Edit2. Stepping past the ends lands on a button, so Up from Edit1 focuses Cancel and
        // Down from Edit4 focuses OK.
        QWidget* from = e == Edit5 ? static_cast<QWidget*>(edtQuantity) : e;
        const int i = int(order.indexOf(from)) + step;
        if (i < 0)
            btnCancel->setFocus();
        else if (i >= order.size())
            btnOK->setFocus();
        else
            order[i]->setFocus();
    };
    if (key == Qt::Key_Up) {
        move(-1);
        return true;
    }
    if (key == Qt::Key_Down) {
        move(1);
        return true;
    }
    // Enter is swallowed here; otherwise it would reach the dialog and press the default OK button
    // from the first field.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (e == Edit1)
            PickPartner();
        else if (e == Edit2)
            PickWare();
        else
            move(1);
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}

// Runs the dialog on copies of the arguments. On cancel or failed checks it returns false and the
// caller's variables keep their values.
bool EditModifyIniStock(QString& PartnerID, QString& WareID, const QString& PartnerName, const QString& WareName, double& Quantity,
                        double& ReferQuantity, double& Amount, bool StrictSerial, QString& SerialList)
{
    TfrmEditModifyIniStock d(QApplication::activeWindow());
    d.PartnerID = PartnerID;
    d.WareID = WareID;
    d.Quantity = Quantity;
    d.ReferQuantity = ReferQuantity;
    d.Amount = Amount;
    d.StrictSerial = StrictSerial;
    d.SerialList = SerialList;
    d.Setup(PartnerName, WareName);
    // The pointer refers to a dialog on the stack and is valid only until this function returns.
    const QVariantMap extra{{QStringLiteral("form"), QVariant::fromValue<QObject*>(&d)}};
    const QVariant answer = seam::askModal({QStringLiteral("EditModifyIniStock"), d.windowTitle(), QString(), QString(), QString(), extra},
                                           [&d] { return QVariant(d.exec() == QDialog::Accepted); });
    // A scripted answer confirms through the box's own checks, as its button does.
    if (!answer.toBool() || (seam::modalScripted() && !d.CheckInput()))
        return false;
    PartnerID = d.PartnerID;
    WareID = d.WareID;
    Quantity = d.Quantity;
    ReferQuantity = d.ReferQuantity;
    Amount = d.Amount;
    SerialList = d.SerialList;
    return true;
}

// Opens the list without handing back a pointer: the form deletes itself when closed. A non-empty
// FilterValue limits the list by the ware ID field P_ID; an unknown code opens nothing.
void ShowQueryWareStockBorrow(int Module, const QString& Code, bool Opening, const QString& FilterValue)
{
    if (!FindLendBorrowCode(Code))
        return;
    auto* f = new TfrmQueryWareStockBorrow(Code, Opening);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ShowQuery(Module, FilterValue, FilterValue.isEmpty() ? QString() : QStringLiteral("P_ID"), QStringLiteral("00000"));
}
