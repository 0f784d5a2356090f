#include "uBill_AccountVoucher.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uBasicInfoMemo.h"
#include "uBillMessageBox.h"
#include "uBillRows.h"
#include "uBillSave.h"
#include "uBillSaveArgs.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include "uSelectBasic.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uSysPublic_Print.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

using namespace voucher;

namespace {

// Configuration item 41 on and an operator other than the administrator: the handler is the
// operator and the summary comes first.
bool handlerIsOperator() { return GetSysConfig(41) && GetOperatorID() != QLatin1String("00000"); }

// The picker options every voucher picker adds to the bill form's.
constexpr quint16 kPickerOptions = 1;

QString loginDateText()
{
    QString t;
    GetLoginDateText(t);
    return t;
}

// Hands the events of the objects it watches to a function.
class TEventHook : public QObject
{
public:
    TEventHook(QObject* Parent, std::function<bool(QObject*, QEvent*)> Fn) : QObject(Parent), m_fn(std::move(Fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override { return m_fn(o, e); }

private:
    std::function<bool(QObject*, QEvent*)> m_fn;
};

void putValues(QVariantList& Args, const QList<moneybill::TSaveValue>& Values)
{
    for (const moneybill::TSaveValue& v : Values)
        Args[v.Position - 1] = v.Value;
}

} // namespace

TfrmBillAccountVoucher::TfrmBillAccountVoucher(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillAccountVoucher"));
    m_filter = new TEventHook(this, [this](QObject* o, QEvent* e) { return filterEvent(o, e); });
    pnlHead = new QFrame(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    auto* grid = new QGridLayout(pnlHead);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    auto pair = [&](QLabel*& l, const char* ln, const QString& caption, QLineEdit*& e, const char* en, int row, int col, int span) {
        l = new QLabel(caption, pnlHead);
        l->setObjectName(QString::fromLatin1(ln));
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(en));
        l->setFixedHeight(22);
        e->setFixedHeight(22);
        l->setBuddy(e);
        grid->addWidget(l, row, col);
        grid->addWidget(e, row, col + 1, 1, span);
        e->installEventFilter(m_filter);
    };
    pair(Panel4, "Panel4", QStringLiteral("经手人"), person_edit, "person_edit", 0, 0, 1);
    pair(Panel5, "Panel5", QStringLiteral("摘要"), base_edit, "base_edit", 0, 2, 1);
    pair(Panel6, "Panel6", QStringLiteral("附加说明"), comment_edit, "comment_edit", 1, 0, 3);
    sbShowMemo = new QToolButton(pnlHead);
    sbShowMemo->setObjectName(QStringLiteral("sbShowMemo"));
    sbShowMemo->setText(QStringLiteral("备注"));
    sbShowMemo->setFixedHeight(22);
    grid->addWidget(sbShowMemo, 1, 4);
    pair(lbl_MemoOne, "lbl_MemoOne", QStringLiteral("备　注"), edt_MemoOne, "edt_MemoOne", 2, 0, 4);
    lbl_MemoOne->hide();
    edt_MemoOne->hide();
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    for (QWidget* w : {static_cast<QWidget*>(edtBillDate), static_cast<QWidget*>(edtBillNumber)})
        w->installEventFilter(m_filter);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout()))
        top->addWidget(pnlHead);
    Panel4->installEventFilter(m_filter);
    Panel4->setCursor(Qt::PointingHandCursor);
    // The handler and summary edits pick with their button; the handler's id is the picker's.
    for (QLineEdit* e : {person_edit, base_edit}) {
        QAction* pick = e->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
        pick->setObjectName(e->objectName() + QStringLiteral("Button"));
        connect(pick, &QAction::triggered, this, [this, e] {
            if (EditMode != QLatin1Char('I'))
                PickHead(e, e->text().trimmed());
        });
    }
    connect(sbShowMemo, &QToolButton::clicked, this, [this] { sbShowMemoClick(true); });
    connect(tbSave, &QAction::triggered, this, [this] { tbDraftClick(1); });
    connect(tbDraft, &QAction::triggered, this, [this] { tbDraftClick(2); });
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    // No footer totals and no goods tools on a voucher.
    for (TTBItem* i : {tbInputBarCode, tbCheckQty, tbQuantityCol, tbUniteSameRow, tbElectronicScale1, tbElectronicScale2,
                       tbElectronicScale3, tbSetElectronicScale, tbCashBox, tbAutoAssign})
        if (i)
            i->setVisible(false);
    tbInputBill->setVisible(false);
    tbMemberCard->setVisible(false);
    setupGrid();
    setupPrint();
}

void TfrmBillAccountVoucher::setupPrint()
{
    auto* pm = dynamic_cast<TPrintPopupMenu*>(PrintPopupMenu);
    if (!pm)
        return;
    // The voucher prints with its shop's record; with item 46 (post) or 48 (draft) on, an unsaved
    // voucher is saved first and the print goes ahead only when that save did.
    auto shop = std::make_shared<std::unique_ptr<TClientDataSet>>();
    pm->OnBeforePrint = [this, gate = pm->OnBeforePrint, shop](TPrintPopupMenu* Menu) {
        m_printSaved = false;
        if (gate && !gate(Menu))
            return false;
        Menu->PrintDataSets.clear();
        *shop = GetClientInfoDataSet(ShopID);
        if (*shop)
            Menu->PrintDataSets.append(TPrintDataSet{shop->get(), QStringLiteral("门店信息")});
        if (EditMode == QLatin1Char('I') || !(GetSysConfig(46) || GetSysConfig(48)))
            return true;
        m_keepAfterSave = true;
        const bool saved = SaveVoucher(GetSysConfig(46) ? 0 : 1);
        m_keepAfterSave = false;
        m_printSaved = saved;
        return saved;
    };
    pm->OnAfterPrint = [this, after = pm->OnAfterPrint](TPrintPopupMenu* Menu, bool Finished) {
        if (after)
            after(Menu, Finished);
        if (m_printSaved && Finished) {
            LoadBill(BillType, 0, SubMode);
            SetEditState(false);
            FocusFirstHeadEdit();
        }
        m_printSaved = false;
    };
}

// ---- the grid ---------------------------------------------------------------------------------------

void TfrmBillAccountVoucher::setupGrid()
{
    MainGrid->BeginUpdate();
    MainGrid->SetColCount(ColCount);
    MainGrid->InitColumns(ColCount,
                          {QStringLiteral("ColNo"), QStringLiteral("ColSummary"), QStringLiteral("ColGeneral"), QStringLiteral("ColDetail"),
                           QStringLiteral("ColDebit"), QStringLiteral("ColCredit")},
                          {QStringLiteral("行号"), QStringLiteral("摘要"), QStringLiteral("总账科目"), QStringLiteral("明细科目"),
                           QStringLiteral("借方金额;"), QStringLiteral("贷方金额;")},
                          {}, {}, {}, {1, 0, 0, 0, 0, 0});
    auto type = [this](int id, TDataTypePro t, TControlType c) {
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(id));
        if (t != dpString)
            col->SetDataTypePro(t);
        if (c != ctDefault)
            col->SetControlType(c);
    };
    // The voucher's own widths stand until the user saves a layout.
    MainGrid->AutoColWidth = false;
    const int widths[ColCount] = {40, 160, 120, 160, 110, 110};
    for (int id = 0; id < ColCount; ++id)
        MainGrid->SetColWidths(MainGrid->IndexOfColID(id), widths[id]);
    type(ColNo, dpOrderNo, ctDefault);
    type(ColGeneral, dpString, ctButton);
    type(ColDebit, dpCurrency, ctDefault);
    type(ColCredit, dpCurrency, ctDefault);
    MainGrid->EndUpdate();
    MainGrid->OnButtonClick = [this](QObject*) { MainGridDblClick(); };
    MainGrid->OnDblClick = [this] { MainGridDblClick(); };
    MainGrid->OnSelectCell = [this](int ACol, int ARow, bool& CanSelect) {
        CanSelect = true;
        if (ACol >= 0 && ACol < MainGrid->GridCols()->Count())
            MainGridSelectCell(MainGrid->GridCols()->Items(ACol)->ColIndex, ARow);
    };
    // Tab keeps the base's move to the next cell that takes input.
    MainGrid->OnKeyDown = [this, tab = MainGrid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if (Key == Qt::Key_Tab && tab) {
            tab(Key, Shift);
        } else if (Key == Qt::Key_Insert) {
            nMenuInsertRow->trigger();
            Key = 0;
        } else if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && MainGridEnterKey()) {
            Key = 0;
        }
    };
    MainGrid->installEventFilter(m_filter);
}

bool TfrmBillAccountVoucher::GeneralHidden() const
{
    const int pos = MainGrid->IndexOfColID(ColGeneral);
    return pos < 0 || MainGrid->GridCols()->Items(pos)->Width <= 0;
}

TVoucherRow TfrmBillAccountVoucher::RowAt(int Row) const
{
    TVoucherRow r;
    for (int c = ColSummary; c < ColCount; ++c)
        r.cell(c) = MainGrid->GetCellByColID(c, Row);
    if (Row > 0 && Row < int(Rows.size())) {
        r.AccountID = Rows[size_t(Row)].AccountID;
        r.ClientID = Rows[size_t(Row)].ClientID;
    }
    return r;
}

void TfrmBillAccountVoucher::PutRow(int Row, const TVoucherRow& R)
{
    for (int c = ColSummary; c < ColCount; ++c)
        if (MainGrid->GetCellByColID(c, Row) != R.cell(c))
            MainGrid->SetCellByColID(c, Row, R.cell(c));
    if (Row > 0 && Row < int(Rows.size())) {
        Rows[size_t(Row)].AccountID = R.AccountID;
        Rows[size_t(Row)].ClientID = R.ClientID;
    }
}

QList<TVoucherRow> TfrmBillAccountVoucher::DataRows() const
{
    QList<TVoucherRow> out;
    const int n = std::min(MainGrid->RowCount(), int(Rows.size()));
    for (int r = 1; r < n; ++r)
        out << RowAt(r);
    return out;
}

bool TfrmBillAccountVoucher::TakeAccount(int Row, const TBaseRecord& Account, const QString& Refusal, bool ViaDetail)
{
    if (!IsVoucherAccount(Account.SelfID)) {
        ShowMsg(QStringLiteral("错误"), Refusal, QStringLiteral("myok"), QString(), QStringLiteral("j"));
        return false;
    }
    TVoucherRow r = RowAt(Row);
    r.AccountID = Account.SelfID;
    const bool linked = IsClientLinkedAccount(Account.SelfID);
    if (ViaDetail) {
        r.cell(ColDetail) = Account.LongName;
        r.cell(ColGeneral) = linked ? Account.LongName : GetAccountClassName(Account.SelfID);
    } else {
        const auto cells = DisplayCells(Account.SelfID, Account.LongName, QString());
        r.cell(ColGeneral) = cells.first;
        r.cell(ColDetail) = cells.second;
    }
    if (!linked || r.ClientID.isEmpty() || !ViaDetail)
        r.ClientID.clear();
    PutRow(Row, r);
    if (linked)
        PickClient(Row);
    CellText = MainGrid->GetCellByColID(CellCol, Row);
    return true;
}

void TfrmBillAccountVoucher::TakeClient(int Row, const TBaseRecord& Client)
{
    TVoucherRow r = RowAt(Row);
    r.ClientID = Client.SelfID;
    r.cell(ColDetail) = Client.LongName;
    PutRow(Row, r);
    CellText = MainGrid->GetCellByColID(CellCol, Row);
}

bool TfrmBillAccountVoucher::PickAccount(int Row, const QString& Filter, const QString& Refusal, bool ViaDetail)
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('A'), QLatin1Char('1'), Filter, QStringLiteral("00000"), QString(), 181, kPickerOptions, chosen)
        || chosen.empty())
        return false;
    return TakeAccount(Row, chosen.front(), Refusal, ViaDetail);
}

bool TfrmBillAccountVoucher::PickClient(int Row, const QString& Filter)
{
    TBaseArray chosen;
    if (!SelectBasic(QLatin1Char('B'), QLatin1Char('1'), Filter, QStringLiteral("00000"), QString(), 181, kPickerOptions, chosen)
        || chosen.empty())
        return false;
    TakeClient(Row, chosen.front());
    return true;
}

void TfrmBillAccountVoucher::MainGridDblClick()
{
    if (EditMode == QLatin1Char('I'))
        return;
    const int row = MainGrid->Row(), col = MainGrid->GetCurColID();
    if (row < 1 || row >= int(Rows.size()))
        return;
    CellCol = col;
    CellRow = row;
    if (col == ColGeneral) {
        PickAccount(row, QString(), QStringLiteral("所选的科目不能在此使用!"));
    } else if (col == ColDetail) {
        if (GeneralHidden())
            PickAccount(row, QString(), QStringLiteral("所选的科目不能在此使用!"), true);
        else if (IsClientLinkedAccount(Rows[size_t(row)].AccountID))
            PickClient(row);
    }
}

bool TfrmBillAccountVoucher::MainGridEnterKey()
{
    if (EditMode == QLatin1Char('I'))
        return false;
    MainGrid->HideEditor();
    const int row = MainGrid->Row(), col = MainGrid->GetCurColID();
    if ((col != ColGeneral && col != ColDetail) || row < 1 || row >= int(Rows.size()))
        return false;
    const QString text = MainGrid->GetCellByColID(col, row);
    if (EnterOpensPicker(text, CellText)) {
        MainGridDblClick();
        return true;
    }
    if (col == ColGeneral)
        PickAccount(row, text.trimmed(), QStringLiteral("所选的科目不能在凭证中使用!"));
    else if (!GeneralHidden() && IsClientLinkedAccount(Rows[size_t(row)].AccountID))
        PickClient(row, text.trimmed());
    else if (GeneralHidden())
        PickAccount(row, text.trimmed(), QStringLiteral("所选的科目不能在此使用!"), true);
    return true;
}

void TfrmBillAccountVoucher::MainGridSelectCell(int Col, int Row)
{
    // The cell chosen again (a click on it, a focus on it) is not left.
    if (Col == CellCol && Row == CellRow)
        return;
    if (CellRow >= 1 && CellRow < int(Rows.size()) && CellRow < MainGrid->RowCount() && EditMode != QLatin1Char('I')) {
        TVoucherRow r = RowAt(CellRow);
        LeaveCell(r, CellCol, CellRow, Col, Row, CellText, GeneralHidden());
        PutRow(CellRow, r);
    }
    CellCol = Col;
    CellRow = Row;
    CellText = MainGrid->GetCellByColID(Col, Row);
}

void TfrmBillAccountVoucher::MainGridExit()
{
    if (CellRow < 1 || CellRow >= int(Rows.size()) || CellRow >= MainGrid->RowCount() || EditMode == QLatin1Char('I'))
        return;
    TVoucherRow r = RowAt(CellRow);
    LeaveGrid(r, CellCol, CellText, GeneralHidden());
    PutRow(CellRow, r);
}

// ---- showing and loading ---------------------------------------------------------------------------------

void TfrmBillAccountVoucher::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    BillType = Type;
    SetCaption(QStringLiteral("会 计 凭 证"));
    lblCaption->setText(Caption());
    SubMode = Sub;
    OpenMode = Mode;
    if (Mode == QLatin1Char('I')) {
        EditMode = QLatin1Char('I');
        LoadBill(Type, ID, Sub);
        SetEditState(true);
    } else if (Mode == QLatin1Char('D')) {
        EditMode = QLatin1Char('E');
        LoadBill(Type, ID, Sub);
        EditMode = QLatin1Char('I');
        SetEditState(true);
    } else if (Mode == QLatin1Char('T')) {
        EditMode = QLatin1Char('E');
        LoadBill(Type, ID, Sub);
        SetEditState(false);
        EditMode = QLatin1Char('T');
    } else {
        EditMode = Mode;
        LoadBill(Type, ID, Sub);
        SetEditState(false);
    }
    if (Mode == QLatin1Char('T'))
        Timer1->start(0);
    MainGrid->LoadColLayout();
    // With the general column hidden the detail column carries the account and its button.
    if (GeneralHidden())
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(ColDetail))->SetControlType(ctButton);
    SetupLabelMenus();
    (handlerIsOperator() ? static_cast<QWidget*>(comment_edit) : person_edit)->setFocus();
    if (!LoadSucceeded)
        QTimer::singleShot(0, this, [this] { close(); });
}

void TfrmBillAccountVoucher::LoadBill(int Type, int ID, QChar Sub)
{
    // 1.
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    LoadSucceeded = false;
    LoadedID = ID;
    SaveChoice = 0;
    Reversed = false;
    // 2.
    const bool posted = Sub == QLatin1Char('D');
    for (QAction* a : {static_cast<QAction*>(tbDraft), static_cast<QAction*>(tbSave)})
        a->setEnabled(!posted);
    bbSave->setEnabled(!posted);
    shpAuditingPic->setVisible(posted);
    lblAuditingPic->setText(QStringLiteral("已过账"));
    if (QLabel* l = findChild<QLabel*>(QStringLiteral("edit_Print_Auditing")))
        l->setText(posted ? QStringLiteral("已过账") : QStringLiteral("未过账"));
    lblVoucher->hide();
    lblVoucherNo->hide();
    // 3. Without the right to enter vouchers nothing is saved on leaving.
    if (!CheckRight(Type, 1, true))
        SaveChoice = 3;
    // 4.
    ClearBillRows(Rows, MainGrid);
    MainGrid->ClearData();
    SetRedDisplay(false);
    person_edit->setEnabled(true);
    if (ID != 0) {
        // 5.
        if (handlerIsOperator())
            person_edit->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        int result = -1;
        const bool found = DataModule1 && DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result))
                           && result >= 0 && DataModule1->TryOpen(VchDataSet) && !VchDataSet->IsEmpty();
        if (!found) {
            VchDataSet->Close();
            QApplication::restoreOverrideCursor();
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据不存在,可能已经被其他用户删除！"), QStringLiteral("myok"));
            return;
        }
        if (GetSysConfig(4)) {
            QString name;
            GetLongName(QStringLiteral("AAAAADG"), FieldText(VchDataSet, "AuditingMan"), name);
            QString caption = Caption();
            if (caption.contains(QStringLiteral("【")))
                caption = caption.left(caption.indexOf(QStringLiteral("【")));
            SetCaption(caption + QStringLiteral("【操作员:") + name + QStringLiteral("】"));
        }
        edtBillNumber->setText(FieldText(VchDataSet, "NUMBER"));
        comment_edit->setText(FieldText(VchDataSet, "Memo"));
        edt_MemoOne->setText(FieldText(VchDataSet, "MemoOne"));
        ShowMemoTag = edt_MemoOne->text().trimmed().isEmpty() ? 1 : 2;
        sbShowMemoClick(false);
        if (GetSysConfig(98))
            edtBillDateTime->setText(FieldText(VchDataSet, "DateTimes"));
        else
            edtBillDate->setText(FieldText(VchDataSet, "DATE").left(10));
        base_edit->setText(FieldText(VchDataSet, "SUMMARY"));
        PersonID = FieldText(VchDataSet, "PersonID");
        person_edit->setText(FieldText(VchDataSet, "ETYPE"));
        ShopID = FieldText(VchDataSet, "ShopID");
        auto flag = [this](const char* f) { return FieldText(VchDataSet, f).trimmed() == QLatin1String("1"); };
        CanEditHead = flag("CanEditHead");
        CanEditGrid = flag("CanEditGrid");
        CanEditBatch = flag("CanEditQty");
        CanEditPrice = flag("CanEditPrice");
        CanEditPosition = flag("CanEditPosition");
        edtPrintCount->setText(FieldText(VchDataSet, "PrintCount"));
        NetPayNumber = FieldText(VchDataSet, "NetPayNumber");
        if (GetSysConfig(90)) {
            const int no = GetBillVoucherNo(ID);
            lblVoucherNo->setText(QString::number(no));
            lblVoucher->setVisible(no != 0);
            lblVoucherNo->setVisible(no != 0);
        }
        LoadHeadExtras(ID);
        Reversed = FieldText(VchDataSet, "Abolish").trimmed() == QLatin1String("T");
        if (Reversed)
            SetRedDisplay(true);
        VchDataSet->Close();
        // Rows: every account line in id order. A red copy's lines are stored negated, so each
        // shows on its side by its own sign.
        QString tag;
        GetBillTableTag(posted ? QLatin1Char('D') : QLatin1Char('B'), 181, tag);
        result = -1;
        if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
            && DataModule1->TryOpen(VchDataSet)) {
            int row = 1;
            for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
                if (FieldText(VchDataSet, "Orientation").toInt() != 1001)
                    continue;
                // Every line is shown: the grid and the row block grow past their first size.
                if (row >= MainGrid->RowCount())
                    MainGrid->SetRowCount(row + 1);
                if (row >= int(Rows.size()))
                    Rows.resize(size_t(row + 1));
                TVoucherRow r;
                r.AccountID = FieldText(VchDataSet, "AccountID").trimmed();
                r.ClientID = FieldText(VchDataSet, "ClientID").trimmed();
                r.cell(ColSummary) = FieldText(VchDataSet, "Memo");
                const auto cells = DisplayCells(r.AccountID, FieldText(VchDataSet, "ALongName"), FieldText(VchDataSet, "BLongName"));
                r.cell(ColGeneral) = cells.first;
                r.cell(ColDetail) = cells.second;
                const TShownAmount a = ShownAmount(StrToFloatDef0(FieldText(VchDataSet, "SumTo")), r.AccountID);
                r.cell(a.Debit ? ColDebit : ColCredit) = a.Text;
                MainGrid->SetCellByColID(ColNo, row, QString::number(row));
                PutRow(row, r);
                Rows[size_t(row)].BillDetailID = FieldText(VchDataSet, "BillDetailID").toInt();
                ++row;
            }
        }
        VchDataSet->Close();
        LoadGridExtras(MainGrid);
        QApplication::restoreOverrideCursor();
    } else {
        // 6.
        PersonID.clear();
        GetShopID(ShopID);
        for (QLineEdit* e : {person_edit, base_edit, comment_edit, edt_MemoOne})
            e->clear();
        if (handlerIsOperator()) {
            person_edit->setEnabled(false);
            PersonID = GetOperatorID();
            QString name;
            GetLongName(QStringLiteral("AAAAADG"), PersonID, name);
            person_edit->setText(name);
        }
    }
    AuditMark = LoadAuditLevels();
    // 7.
    MainGrid->SetRow(1);
    MainGrid->SetColByID(ColSummary);
    CellCol = ColSummary;
    CellRow = 1;
    CellText = MainGrid->GetCellByColID(ColSummary, 1);
    RefocusControl = edtBillDate;
    LoadSucceeded = true;
}

void TfrmBillAccountVoucher::SetEditState(bool ReadOnly)
{
    if (AuditMark != 0 && !GetSysConfig(62)) {
        tbDraft->setEnabled(false);
        ReadOnly = true;
    }
    TfrmBaseBillForm::SetEditState(ReadOnly);
    EditMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    for (QLineEdit* e : {edtBillDate, edtBillNumber, person_edit, base_edit, comment_edit, edt_MemoOne}) {
        e->setReadOnly(ReadOnly);
        for (QAction* a : e->actions())
            a->setEnabled(!ReadOnly);
    }
    MainGrid->SetReadOnly(ReadOnly);
}

void TfrmBillAccountVoucher::SetRedDisplay(bool Red)
{
    const QColor c = Red ? QColor(Qt::red) : QColor(Qt::black);
    QPalette p = MainGrid->palette();
    p.setColor(QPalette::Text, c);
    p.setColor(QPalette::WindowText, c);
    MainGrid->setPalette(p);
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        TGridFont f = MainGrid->GetRowFont(r) ? *MainGrid->GetRowFont(r) : TGridFont(MainGrid->font());
        f.Color = c;
        MainGrid->SetRowFont(r, f);
    }
    for (QLineEdit* e : findChildren<QLineEdit*>()) {
        QPalette ep = e->palette();
        ep.setColor(QPalette::Text, c);
        e->setPalette(ep);
    }
    MainGrid->viewport()->update();
}

void TfrmBillAccountVoucher::FocusFirstHeadEdit()
{
    if (!pnlTop->isEnabled())
        return;
    (GetSysConfig(41) && GetOperatorID() != QLatin1String("00000") ? base_edit : person_edit)->setFocus();
}

QLineEdit* TfrmBillAccountVoucher::HeadEdit(const QString& Name) const
{
    for (QLineEdit* e : {person_edit, base_edit, comment_edit, edt_MemoOne})
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return TfrmBaseBillForm::HeadEdit(Name);
}

// ---- the header ------------------------------------------------------------------------------------------

void TfrmBillAccountVoucher::GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next)
{
    TfrmBaseBillForm::GetFocusChain(Control, Previous, PickerKind, Next);
    PickerKind = QChar();
    if (Control == edtBillDate) {
        Previous = edtBillDate;
        Next = edtBillNumber;
    } else if (Control == edtBillNumber) {
        Previous = edtBillDate;
        Next = handlerIsOperator() ? static_cast<QWidget*>(comment_edit) : person_edit;
    } else if (Control == person_edit) {
        Previous = edtBillNumber;
        Next = base_edit;
        PickerKind = QLatin1Char('E');
    } else if (Control == base_edit) {
        Previous = person_edit;
        Next = comment_edit;
        PickerKind = QLatin1Char('U');
    } else if (Control == comment_edit) {
        Previous = base_edit;
        Next = edt_MemoOne->isVisible() ? static_cast<QWidget*>(edt_MemoOne) : MainGrid;
    } else if (Control == edt_MemoOne) {
        Previous = comment_edit;
        Next = MainGrid;
    }
}

bool TfrmBillAccountVoucher::PickHead(QLineEdit* Edit, const QString& Filter)
{
    QWidget *previous = nullptr, *next = nullptr;
    QChar kind;
    GetFocusChain(Edit, previous, kind, next);
    if (kind.isNull())
        return false;
    TBaseArray chosen;
    if (!SelectBasic(kind, Filter.isEmpty() ? QLatin1Char('1') : QLatin1Char(' '), Filter, QStringLiteral("00000"), QString(), 181,
                     kPickerOptions, chosen)
        || chosen.empty())
        return false;
    if (Edit == person_edit)
        PersonID = chosen.front().SelfID;
    Edit->setText(chosen.front().LongName);
    HeadEnterText = Edit->text();
    if (next)
        next->setFocus();
    return true;
}

bool TfrmBillAccountVoucher::filterEvent(QObject* o, QEvent* e)
{
    if (o == Panel4 && e->type() == QEvent::MouseButtonRelease) {
        if (EditBasicInfoWithRight)
            EditBasicInfoWithRight(QLatin1Char('E'), PersonID, 0);
        return true;
    }
    if (o == MainGrid && e->type() == QEvent::FocusOut && !MainGrid->isAncestorOf(QApplication::focusWidget()))
        MainGridExit();
    auto* edit = qobject_cast<QLineEdit*>(o);
    if (edit && (edit == edtBillDate || edit == edtBillNumber || pnlHead->isAncestorOf(edit))) {
        if (e->type() == QEvent::FocusIn) {
            RefocusControl = edit;
            HeadEnterText = edit->text();
        } else if (e->type() == QEvent::FocusOut) {
            if (edit == edtBillDate && EditMode != QLatin1Char('I')) {
                const QString t = edit->text().trimmed();
                const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
                edit->setText(t.isEmpty() || !d.isValid() || IsInvalidDateStr(t) ? loginDateText().left(10) : d.toString(Qt::ISODate));
            } else if (edit == person_edit && EditMode != QLatin1Char('I')) {
                if (edit->text().trimmed().isEmpty() || PersonID.isEmpty()) {
                    edit->clear();
                    PersonID.clear();
                } else {
                    edit->setText(HeadEnterText);
                }
            }
        } else if (e->type() == QEvent::MouseButtonDblClick && (edit == person_edit || edit == base_edit)) {
            if (EditMode != QLatin1Char('I'))
                PickHead(edit, edit->text().trimmed());
            return true;
        } else if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            QWidget *previous = nullptr, *next = nullptr;
            QChar kind;
            GetFocusChain(edit, previous, kind, next);
            if (key == Qt::Key_Up && previous) {
                previous->setFocus();
                return true;
            }
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            if (edit == person_edit && enter) {
                if (EditMode != QLatin1Char('I'))
                    PickHead(edit, edit->text().trimmed().isEmpty() || edit->text() == HeadEnterText ? QString() : edit->text().trimmed());
                return true;
            }
            if ((key == Qt::Key_Down || enter) && next) {
                next->setFocus();
                return true;
            }
        }
    }
    return false;
}

void TfrmBillAccountVoucher::sbShowMemoClick(bool Toggle)
{
    if (Toggle)
        ShowMemoTag = ShowMemoTag == 1 ? 2 : 1;
    lbl_MemoOne->setVisible(ShowMemoTag == 2);
    edt_MemoOne->setVisible(ShowMemoTag == 2);
}

void TfrmBillAccountVoucher::tbMemoClick()
{
    TMemoReturn chosen;
    if (SelectMemo(QString(), QString(), QString(), chosen) && base_edit->text().isEmpty())
        base_edit->setText(chosen.Content);
}

// ---- checks and saving ---------------------------------------------------------------------------------

int TfrmBillAccountVoucher::CheckBill(QChar Mode)
{
    auto refuse = [](const QString& Text) {
        QApplication::beep();
        ShowMsg(QStringLiteral("错误"), Text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return 1;
    };
    if (TfrmBaseBillForm::CheckBill(Mode) != 0)
        return 1;
    QList<TVoucherRow> rows = DataRows();
    const QString date = edtBillDate->text().trimmed();
    const bool dateValid = QDate::fromString(date.left(10), QStringLiteral("yyyy-MM-dd")).isValid() && !IsInvalidDateStr(date);
    if (const auto refusal = CheckVoucher(rows, Mode, dateValid, PersonID, {GetSysConfig(7)})) {
        if (refusal->Row > 0) {
            MainGrid->SetRow(refusal->Row);
            RefocusControl = MainGrid;
        }
        return refuse(refusal->Message);
    }
    // The post check drops the clients of rows whose accounts take none.
    for (int i = 0; i < rows.size(); ++i)
        if (Rows[size_t(i + 1)].ClientID != rows[i].ClientID)
            Rows[size_t(i + 1)].ClientID = rows[i].ClientID;
    // A draft needs the rights to keep vouchers as drafts.
    if (Mode != QLatin1Char('A') && !(CheckRight(181, 4, true) && CheckRight(401, 1, true)))
        return 1;
    return 0;
}

void TfrmBillAccountVoucher::CalcRowAmounts()
{
    const int n = std::min(MainGrid->RowCount(), int(Rows.size()));
    for (int r = 1; r < n; ++r) {
        TBillDetailRecord& rec = Rows[size_t(r)];
        if (rec.AccountID.isEmpty())
            continue;
        rec.SumTo = SignedAmount(StrToFloatDef0(MainGrid->GetCellByColID(ColDebit, r)),
                                 StrToFloatDef0(MainGrid->GetCellByColID(ColCredit, r)), rec.AccountID);
    }
}

bool TfrmBillAccountVoucher::IsBalanced() { return voucher::IsBalanced(DataRows()); }

TVoucherHead TfrmBillAccountVoucher::head() const
{
    return {edtBillDate->text().trimmed(), edtBillNumber->text().trimmed(), base_edit->text(), comment_edit->text(), edt_MemoOne->text(),
            PersonID, ShopID, BillNumberPrefix, NetPayNumber};
}

TBillSaveSteps TfrmBillAccountVoucher::SaveSteps()
{
    TBillSaveSteps s;
    s.CheckBeforePost = [this] {
        if (!CheckRight(181, 3, true) || !CheckRight(404, 1, true))
            return false;
        if (GetSysConfig(37)) {
            const QDate entered = QDate::fromString(edtBillDate->text().trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
            if (entered != GetLoginDate().date()) {
                if (ShowMsg(QStringLiteral("提示"), QStringLiteral("本张单据的日期与登录日期不同，是否还要继续过账？"),
                            QStringLiteral("myokcancel"), QString(), QStringLiteral("warning"))
                    != QLatin1String("myok")) {
                    edtBillDate->setText(loginDateText().left(10));
                    return false;
                }
            }
        }
        if (!CheckPostDate())
            return false;
        if (!IsBalanced()) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("借方代方金额不等，请检查后重新录入！"), QStringLiteral("myok"));
            return false;
        }
        return true;
    };
    s.StoreMaster = [this](bool Draft, int& NewID) {
        QVariantList a = BillMasterArgs();
        a[0] = GetOperatorID();
        a[1] = GetCompanyID();
        putValues(a, MasterSaveValues(head(), Draft ? QLatin1Char('P') : QLatin1Char('A'), LoadedID, GetOperatorID()));
        a[53] = -9;
        NewID = CallBillSaveMethod(disp::SaveBillMaster, a);
        return NewID;
    };
    // The lines go out one behind the other; each answer gives its line's id.
    s.RowArgs = [this](int ID, int Row, QVariantList& Args) {
        Args = BillRowArgs();
        Args[0] = GetOperatorID();
        Args[1] = GetCompanyID();
        Args[2] = ID;
        putValues(Args, RowSaveValues(head(), RowAt(Row), SaveChoice == 1 ? QLatin1Char('A') : QLatin1Char('P')));
        Args[66] = 0;
        Args[67] = -9;
        return true;
    };
    s.RowStored = [this](int Row, int DetailID) { Rows[size_t(Row)].BillDetailID = DetailID; };
    s.PostStored = [this](int ID, QString(&Details)[5]) {
        QVariant out[4];
        int result = -9999;
        if (!DataModule1 || !DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, ID, 181,
                                                  CheckRight(590, 1, false) ? 1 : 0, 0, Var(result), Var(out[0]), Var(out[1]),
                                                  Var(out[2]), Var(out[3])))
            result = -2;
        for (int i = 0; i < 4; ++i)
            Details[i] = out[i].toString();
        // The draft this voucher came from goes with the post, in the same group, unless the draft
        // list that opened it decides (its callback).
        if (result == 0 && LoadedID > 0 && SubMode == QLatin1Char('B') && !Callback) {
            QString key;
            GetClientKey(key);
            QVariant gone;
            if (!DataModule1->TryCall(disp::DeleteDraftBill, GetOperatorID(), GetCompanyID(), key, 181, LoadedID, Var(gone))
                || gone.toInt() != 0)
                result = -2;
        }
        return result;
    };
    s.ClearOldDraft = [](int OldID) {
        int result = -1;
        if (DataModule1)
            DataModule1->TryCall(disp::DeleteBillRows, GetOperatorID(), GetCompanyID(), QStringLiteral("AAAAAAR"), OldID, Var(result));
        return result;
    };
    s.PrepareNext = [this] {
        // The day's number moves on as the numbering settings ask; the number itself is not used.
        const bool advance = GetSysConfig(13) && BillNumberNewBill == 0
                             && (BillNumberEffect == 1 && SaveChoice == 1 ? true : BillNumberEffect == 2 && LoadedID == 0);
        if (advance && DataModule1) {
            QVariant number;
            DataModule1->TryCall(disp::GetNewBillNumber, GetOperatorID(), GetCompanyID(), BillNumberPrefix, 4, 181, QString(), QString(),
                                 Var(number));
        }
    };
    return s;
}

int TfrmBillAccountVoucher::AfterSaveRows(int ID)
{
    // A draft under multi-level audit starts with the maker at level 1.
    if (SaveChoice == 2 && GetSysConfig(40) && DataModule1) {
        QVariant out[6] = {1, GetOperatorID(), QString(), QString(), QString(), QString()};
        int result = -1;
        DataModule1->TryCall(disp::BillAuditInfo, GetOperatorID(), GetCompanyID(), 4, 181, ID, Var(out[0]), Var(out[1]), Var(out[2]),
                             Var(out[3]), Var(out[4]), Var(out[5]), Var(result));
    }
    return TfrmBaseBillForm::AfterSaveRows(ID);
}

bool TfrmBillAccountVoucher::SaveVoucher(int Kind)
{
    if (SubMode == QLatin1Char('D') || SubMode == QLatin1Char('G') || SubMode == QLatin1Char('P') || EditMode == QLatin1Char('P'))
        return true;
    CommitGridEdit();
    CalcRowAmounts();
    if (OpenMode == QLatin1Char('I'))
        return true;
    if (Kind < 0 || Kind > 2)
        return false;
    // The opener hears of the voucher it opened, by the id it gave.
    const TBillCallback opener = Callback;
    if (opener)
        Callback = [opener, this](QObject* Form, int Type, int Choice, int) { opener(Form, Type, Choice, LoadedID); };
    const int done = SaveBillByContract(this, Kind, SaveSteps());
    Callback = opener;
    if (done == 0 && RefocusControl && RefocusControl->isEnabled() && RefocusControl->isVisible())
        RefocusControl->setFocus();
    // A saved voucher leaves the window to a new empty one (a closing window just closes).
    if ((done == 1 || done == 2) && !m_keepAfterSave) {
        LoadBill(BillType, 0, SubMode);
        SetEditState(false);
    }
    return done != 0;
}

void TfrmBillAccountVoucher::tbDraftClick(int Tag)
{
    if (SaveVoucher(Tag == 1 ? 0 : 1))
        FocusFirstHeadEdit();
}

void TfrmBillAccountVoucher::closeEvent(QCloseEvent* e)
{
    m_keepAfterSave = true;
    struct Reset
    {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_keepAfterSave};
    if (!m_leaveDecided && EditMode == QLatin1Char('T')) {
        if (!SaveVoucher(0)) {
            e->ignore();
            return;
        }
        m_leaveDecided = true;
    } else if (!m_leaveDecided && SaveChoice != 3 && !BillHasNothingToSave(this) && HasBillRows(MainGrid, Rows) && IsUnaudited()) {
        if (!SaveOnLeave([this](int Kind) { return SaveVoucher(Kind); })) {
            e->ignore();
            return;
        }
        m_leaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

TfrmBillAccountVoucher* OpenAccountVoucher(int BillType, int BillID, QChar SubMode, QChar Mode, const TBillCallback& Callback)
{
    auto* f = new TfrmBillAccountVoucher(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    f->ShowBill(BillType, BillID, Mode, SubMode);
    ShowMdiChild(f);
    return f;
}
