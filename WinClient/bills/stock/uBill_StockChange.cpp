#include "uBill_StockChange.h"
#include "uSpareBillWindow.h"
#include "uBillPrintSteps.h"
#include "BillTypeKinds.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseQueryForm.h"
#include "uBillCalc.h"
#include "uBillCellPickers.h"
#include "uBillMessageBox.h"
#include "uBillResult.h"
#include "uBillSummary.h"
#include "uBillRows.h"
#include "uBillSerials.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStockBlockRecord.h"
#include "uSysPublic_Print.h"
#include "uPrintTypes.h"
#include "uStringExGrid.h"
#include "uGridCol.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_BillTypes.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QToolButton>
#include <cmath>

using namespace stockchange;

namespace {

// Hands the head edits' events to the form.
class THeadEditFilter : public QObject
{
public:
    explicit THeadEditFilter(TfrmBillStockChange* Form) : QObject(Form), m_form(Form) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* edit = qobject_cast<QLineEdit*>(o);
        return edit && m_form->HeadEditEvent(edit, e);
    }

private:
    TfrmBillStockChange* m_form;
};

// Head measures: lines of 24 pixels with controls of 22; labels 60 wide, edits 170, three pairs a line.
constexpr int kLine = 24, kHigh = 22, kLabel = 60, kEdit = 170, kPair = 240;

bool isOperatorAdmin() { return GetOperatorID() == QLatin1String("00000"); }
// Item 41: the handler is the operator, for everyone but the administrator.
bool ownHandler() { return GetSysConfig(41) && !isOperatorAdmin(); }

} // namespace

TfrmBillStockChange::TfrmBillStockChange(QWidget* Parent) : TfrmBaseBillForm(Parent)
{
    setObjectName(QStringLiteral("frmBillStockChange"));
    SetCaption(QStringLiteral("库存调整类单据"));
    lblCaption->setText(QStringLiteral("库存调整单据"));
    layHead();
    mnOrderNo = GridPopupMenu->addAction(QStringLiteral("商品") + (SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord));
    mnOrderNo->setObjectName(QStringLiteral("mnOrderNo"));
    mnOrderNo->setShortcut(QKeySequence(Qt::Key_F5));
    addAction(mnOrderNo);
    connect(mnOrderNo, &QAction::triggered, this, [this] { mnOrderNoClick(); });
    connect(GridPopupMenu, &QMenu::aboutToShow, this, [this] {
        const int dir = billtypes::GetBillStockDirection(BillType);
        mnOrderNo->setVisible(dir != 4);
        const int r = MainGrid->Row();
        mnOrderNo->setEnabled(r > 0 && r < int(Rows.size()) && !Rows[size_t(r)].WareID.isEmpty());
    });
    QAction* pickWare = GridPopupMenu->addAction(QStringLiteral("选择商品"));
    pickWare->setObjectName(QStringLiteral("nPickWare"));
    connect(pickWare, &QAction::triggered, this, [this] { PickWares(QLatin1Char('S'), QLatin1Char('0'), 0); });
    // A cell's button: the ware, the batch, the unit, the store or position the cell holds.
    MainGrid->OnButtonClick = [this](QObject*) {
        if (EditMode == QLatin1Char('I') || MainGrid->ReadOnly())
            return;
        const int col = MainGrid->GetCurColID();
        if (col == BillColCode || col == BillColName)
            PickWares(QLatin1Char('S'), QLatin1Char('0'), 0);
        else if (col == (BillType == 195 ? BillColArea : BillColBlockNumber)
                 || col == (BillType == 195 ? BillColBrand : BillColProduceDate))
            PickRowBatch();
        else if (col == BillColUnit && BillType != 195)
            nSelectWareUnitClick();
        else if (col == BillColSerial)
            mnOrderNoClick();
        else if (col == BillColStock) {
            const int r = MainGrid->Row();
            if (PickRowPlace(MainGrid, Rows, r, QLatin1Char('K'), QLatin1Char('0'), QString(), quint16(PickerOptions | 7)))
                RefreshRowStock(r);
        }
    };
    MainGrid->OnKeyDown = [this, keys = MainGrid->OnKeyDown](int& Key, Qt::KeyboardModifiers Shift) {
        if (keys)
            keys(Key, Shift);
        if (Key == 0 || EditMode == QLatin1Char('I') || MainGrid->ReadOnly())
            return;
        if (Key == Qt::Key_Insert && (Shift & Qt::ControlModifier)) {
            Key = 0;
            PickWares(QLatin1Char('A'), QLatin1Char('0'), 0);
            return;
        }
        if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
            return;
        const int col = MainGrid->GetCurColID(), row = MainGrid->Row();
        if (col != BillColCode && col != BillColName)
            return;
        CommitGridEdit();
        const QString typed = MainGrid->GetCellByColID(col, row).trimmed();
        if (row > 0 && row < int(Rows.size()) && !typed.isEmpty() && typed != OldCellText.trimmed()) {
            Key = 0;
            PickWares(QLatin1Char('S'), col == BillColCode ? QLatin1Char('1') : QLatin1Char('2'), col);
        }
    };
    // The quantity of a strict-serial ware is the count of its serial numbers: not typed.
    MainGrid->OnSelectCell = [this, chained = MainGrid->OnSelectCell](int ACol, int ARow, bool& CanSelect) {
        if (chained)
            chained(ACol, ARow, CanSelect);
        const int pos = MainGrid->IndexOfColID(BillColQuantity);
        if (pos < 0 || !CanEditGrid || MainGrid->ReadOnly() || ARow < 1 || ARow >= int(Rows.size()))
            return;
        const TBillDetailRecord& r = Rows[size_t(ARow)];
        MainGrid->GridCols()->Items(pos)->SetReadOnly(!r.WareID.isEmpty() && r.StrictSerial == 1
                                                      && billtypes::GetBillStockDirection(BillType) != 4);
    };
    MainGrid->SetDrawFooter(true);
    connect(tbSave, &QAction::triggered, this, [this] {
        if (SubMode != QLatin1Char('D') && SaveBill(0) == 1)
            FocusFirstHeaderEdit();
    });
    connect(tbDraft, &QAction::triggered, this, [this] {
        if (SubMode != QLatin1Char('D') && SaveBill(1) == 2)
            FocusFirstHeaderEdit();
    });
    tbAccount->SetHint(QStringLiteral("科目详情"));
    connect(tbAccount, &QAction::triggered, this, [this] { tbAccountClick(); });
    connect(tbMemo, &QAction::triggered, this, [this] { tbMemoClick(); });
    for (TTBItem* i : tbInputBill->Items())
        i->setVisible(false);
    WireBillPrinting(
        this, [this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); },
        [this] {
            LoadBill(BillType, 0, QLatin1Char('B'));
            FocusFirstHeaderEdit();
        },
        &SavingForPrint);
}

void TfrmBillStockChange::layHead()
{
    pnlHead = new QWidget(pnlTop);
    pnlHead->setObjectName(QStringLiteral("pnlHead"));
    auto label = [this](QLabel*& l, const char* name, const QString& text, int x, int y) {
        l = new QLabel(text, pnlHead);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, kLabel, kHigh);
        m_headWidgets << l;
    };
    auto* filter = new THeadEditFilter(this);
    auto edit = [this, filter](QLineEdit*& e, const char* name, int x, int y, int w = kEdit) {
        e = new QLineEdit(pnlHead);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, kHigh);
        e->installEventFilter(filter);
        m_headWidgets << e;
    };
    // Line 1: counterpart (or second store), handler, department; line 2: store, summary, memo;
    // line 3: the memo line, shown on demand.
    label(Panel4, "Panel4", QStringLiteral("收货单位"), 0, 0);
    label(LabelClient, "LabelClient", QStringLiteral("配送门店"), 0, 0);
    edit(object_edit, "object_edit", kLabel + 2, 0);
    edit(begin_stock_edit, "begin_stock_edit", kLabel + 2, 0);
    label(Panel5, "Panel5", QStringLiteral("经手人"), kPair, 0);
    edit(person_edit, "person_edit", kPair + kLabel + 2, 0);
    label(Label7, "Label7", QStringLiteral("部门"), 2 * kPair, 0);
    edit(project_edit, "project_edit", 2 * kPair + kLabel + 2, 0);
    label(Panel6, "Panel6", QStringLiteral("发货仓库"), 0, kLine);
    edit(stock_edit, "stock_edit", kLabel + 2, kLine);
    label(Panel7, "Panel7", QStringLiteral("摘要"), kPair, kLine);
    edit(base_edit, "base_edit", kPair + kLabel + 2, kLine);
    label(Panel2, "Panel2", QStringLiteral("附加说明"), 2 * kPair, kLine);
    edit(comment_edit, "comment_edit", 2 * kPair + kLabel + 2, kLine);
    label(panelsubject4, "panelsubject4", QStringLiteral("对应科目"), 3 * kPair, 0);
    edit(subject_edit, "subject_edit", 3 * kPair + kLabel + 2, 0);
    sbShowMemo = new QToolButton(pnlHead);
    sbShowMemo->setObjectName(QStringLiteral("sbShowMemo"));
    sbShowMemo->setText(QStringLiteral("备注"));
    sbShowMemo->setCheckable(true);
    sbShowMemo->setGeometry(3 * kPair, kLine, kLabel, kHigh);
    label(lbl_MemoOne, "lbl_MemoOne", QStringLiteral("备　　注"), 0, 2 * kLine);
    edit(edt_MemoOne, "edt_MemoOne", kLabel + 2, 2 * kLine, 3 * kPair - kLabel - 2 + kEdit);
    for (QWidget* w : m_headWidgets)
        m_defaultPos << w->pos();
    // The date and number start the Enter chain.
    edtBillDate->installEventFilter(filter);
    edtBillNumber->installEventFilter(filter);
    panelsubject4->hide();
    subject_edit->hide();
    LabelClient->hide();
    begin_stock_edit->hide();
    lbl_MemoOne->hide();
    edt_MemoOne->hide();
    pnlHead->setMinimumSize(4 * kPair + 20, 2 * kLine);
    if (auto* top = qobject_cast<QBoxLayout*>(pnlTop->layout())) {
        top->addWidget(pnlHead);
        top->addStretch(1);
    }
    auto memoShown = [this](bool on) {
        lbl_MemoOne->setVisible(on);
        edt_MemoOne->setVisible(on);
        pnlHead->setMinimumHeight((on ? 3 : 2) * kLine);
    };
    connect(sbShowMemo, &QToolButton::toggled, this, memoShown);
    for (QLineEdit* e : {object_edit, begin_stock_edit, stock_edit, person_edit, subject_edit, project_edit, base_edit,
                         comment_edit, edt_MemoOne})
        connect(e, &QLineEdit::textEdited, this, [this] { Modified = true; });
}

QLineEdit* TfrmBillStockChange::HeadEdit(const QString& Name) const
{
    for (QLineEdit* e : {object_edit, begin_stock_edit, stock_edit, person_edit, subject_edit, project_edit, base_edit,
                         comment_edit, edt_MemoOne})
        if (e->objectName().compare(Name, Qt::CaseInsensitive) == 0)
            return e;
    return TfrmBaseBillForm::HeadEdit(Name);
}

bool TfrmBillStockChange::SecondStoreShown() const { return !Layout.SecondStoreLabel.isEmpty(); }

void TfrmBillStockChange::ApplyHeadLayout()
{
    for (int i = 0; i < m_headWidgets.size(); ++i)
        m_headWidgets[i]->move(m_defaultPos[i]);
    base_edit->resize(kEdit, kHigh);
    SetCaption(Layout.Caption);
    lblCaption->setText(Layout.Caption);
    HeadLayout = Layout.HeadLayout;
    const bool client = !Layout.ClientLabel.isEmpty();
    const bool second = SecondStoreShown();
    // 222 has both the shop (before object_edit) and the second store on the first line.
    const bool shop = Layout.ShiftTopRow;
    LabelClient->setVisible(shop);
    object_edit->setVisible(client);
    begin_stock_edit->setVisible(second);
    Panel4->setVisible(client || second);
    if (shop) {
        LabelClient->setText(Layout.ClientLabel);
        Panel4->setText(Layout.SecondStoreLabel);
    } else {
        Panel4->setText(client ? Layout.ClientLabel : Layout.SecondStoreLabel);
    }
    Panel6->setText(Layout.StoreLabel.isEmpty() ? Panel6->text() : Layout.StoreLabel);
    Panel6->setVisible(!Layout.StoreLabel.isEmpty());
    stock_edit->setVisible(!Layout.StoreLabel.isEmpty());
    Panel5->setText(Layout.HandlerLabel);
    Label7->setVisible(!Layout.DepartmentHidden);
    project_edit->setVisible(!Layout.DepartmentHidden);
    // 1. The summary takes the counterpart's left on the repricing bills.
    if (Layout.SummaryLeft) {
        Panel7->move(Panel4->x(), Panel7->y());
        base_edit->move(object_edit->x(), base_edit->y());
        base_edit->resize(Panel2->x() - base_edit->x() - 20, kHigh);
    }
    // 2. The shop's line: the second store, the handler and the department move right.
    if (shop) {
        const int c = person_edit->x() - object_edit->x() + 11;
        Panel4->move(Panel4->x() + c + 2, Panel4->y());
        for (QWidget* w : {static_cast<QWidget*>(begin_stock_edit), static_cast<QWidget*>(Panel5), static_cast<QWidget*>(person_edit)})
            w->move(w->x() + c, w->y());
        for (QWidget* w : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(project_edit)})
            w->move(w->x() + c - 5, w->y());
    }
    // 3. Without a counterpart the handler and department move one place left.
    if (HandlerMovesLeft(Layout)) {
        Label7->move(Panel5->x(), Label7->y());
        project_edit->move(person_edit->x(), project_edit->y());
        person_edit->move(object_edit->x(), person_edit->y());
        Panel5->move(Panel4->x(), Panel5->y());
    }
    pnlHead->setMinimumWidth(std::max(pnlHead->minimumWidth(), project_edit->x() + kEdit + 10));
    // 4. The type's own column captions, then the user's saved column layout.
    auto caption = [this](int ColID, const QString& Text) {
        const int pos = MainGrid->IndexOfColID(ColID);
        if (!Text.isEmpty() && pos >= 0)
            MainGrid->GridCols()->Items(pos)->SetCaption(Text);
    };
    caption(BillColPrice, Layout.PriceCaption);
    caption(BillColRetailPrice, Layout.RetailPriceCaption);
    MainGrid->LoadColLayout(QStringLiteral("1"));
    for (TTBItem* i : tbInputBill->Items())
        i->setVisible(Layout.Imports.contains(i->objectName()));
    tbInputBill->setVisible(!Layout.Imports.isEmpty());
}

void TfrmBillStockChange::ShowBill(int Type, int ID, QChar Mode, QChar Sub)
{
    BillType = Type;
    Layout = HeadLayoutOf(Type);
    FirstLoad = true;
    LoadedOK = false;
    ShowBillByMode(Type, ID, Mode, Sub);
    // Opened for editing: the parts the stored bill locks (its CanEdit* flags) are locked.
    if (LoadedOK && EditMode == QLatin1Char('E'))
        SetEditState(false);
    FocusFirstHeaderEdit();
    if (!LoadedOK)
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void TfrmBillStockChange::clearHead()
{
    ClientID.clear();
    PersonID.clear();
    StockID.clear();
    StockID2.clear();
    DepartmentID.clear();
    AccountID.clear();
    GetShopID(ShopID);
    for (QLineEdit* e : {object_edit, person_edit, begin_stock_edit, stock_edit, base_edit, comment_edit, edt_MemoOne, project_edit})
        e->clear();
    sbShowMemo->setChecked(false);
}

void TfrmBillStockChange::LoadBill(int Type, int ID, QChar Sub)
{
    // 1.
    TfrmBaseBillForm::LoadBill(Type, ID, Sub);
    AccountLines.clear();
    SaveChoice = 0;
    if (!CheckRight(Type, 1, true))
        SaveChoice = 3;
    // 2.
    const bool posted = Sub == QLatin1Char('D');
    tbDraft->setEnabled(!posted);
    tbSave->setEnabled(!posted);
    bbSave->setEnabled(!posted);
    shpAuditingPic->setVisible(posted);
    lblAuditingPic->setText(QStringLiteral("已过账"));
    tbAccount->setVisible(posted && ShowsAccountLines(Type));
    lblVoucher->hide();
    lblVoucherNo->hide();
    ClearBillRows(Rows, MainGrid);
    // 3.
    if (FirstLoad) {
        ApplyHeadLayout();
        FirstLoad = false;
    }
    // 4.
    clearHead();
    PriceMasked = !CheckRight(529, 1, false) || !CheckRight(455, 1, false);
    if (ID != 0) {
        // 5.
        if (ownHandler())
            person_edit->setEnabled(false);
        loadStored(ID, Sub);
        if (!LoadedOK)
            return;
    } else {
        // 6.
        if (ownHandler()) {
            person_edit->setEnabled(false);
            PersonID = GetOperatorID();
            QString name;
            GetLongName(QStringLiteral("AAAAADG"), PersonID, name);
            person_edit->setText(name);
            if (GetSysConfig(89)
                && services::ExecSQLInto(SQLDataSet, QStringLiteral("select d.SelfID,d.LongName from AAAAABS d,AAAAADG e where "
                                                                    "d.SelfID = e.BranchID and e.SelfID ='%1'")
                                                         .arg(QString(PersonID).replace(QLatin1Char('\''), QStringLiteral("''"))))
                       == 0
                && !SQLDataSet->IsEmpty()) {
                DepartmentID = FieldText(SQLDataSet, "SelfID");
                project_edit->setText(FieldText(SQLDataSet, "LongName"));
            }
            SQLDataSet->Close();
        } else {
            person_edit->setEnabled(true);
        }
        LoadedOK = true;
    }
    CalcTotals(MainGrid, Rows);
    // 7.
    AuditMark = LoadAuditLevels();
    // 8.
    MainGrid->SetRow(1);
    LastFocused = edtBillDate;
    Modified = false;
    AfterLoadBill(Type);
}

void TfrmBillStockChange::loadStored(int ID, QChar Sub)
{
    int result = -1;
    if (!DataModule1
        || !(DataModule1->TryCall(disp::OpenBillMaster, GetOperatorID(), GetCompanyID(), ID, Var(result)) && result >= 0
             && DataModule1->TryOpen(VchDataSet) && !VchDataSet->IsEmpty())) {
        VchDataSet->Close();
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("这张单据不存在,可能已经被其他用户删除！"), QStringLiteral("myok"));
        LoadedOK = false;
        return;
    }
    // Item 4: the caption names who made the bill.
    if (GetSysConfig(4)) {
        QString caption = Caption();
        if (const int cut = caption.indexOf(QStringLiteral("【")); cut >= 0)
            caption = caption.left(cut);
        const QString maker = FieldText(VchDataSet, "AuditingManName");
        SetCaption(caption + QStringLiteral("【操作员:") + maker + QStringLiteral("】"));
    }
    edtBillNumber->setText(FieldText(VchDataSet, "NUMBER"));
    comment_edit->setText(FieldText(VchDataSet, "Memo"));
    edt_MemoOne->setText(FieldText(VchDataSet, "MemoOne"));
    sbShowMemo->setChecked(!edt_MemoOne->text().trimmed().isEmpty());
    if (GetSysConfig(98) && !FieldText(VchDataSet, "DateTimes").isEmpty())
        edtBillDateTime->setText(FieldText(VchDataSet, "DateTimes"));
    edtBillDate->setText(FieldText(VchDataSet, "Date").left(10));
    base_edit->setText(FieldText(VchDataSet, "Summary"));
    ClientID = FieldText(VchDataSet, "ClientID");
    PersonID = FieldText(VchDataSet, "PersonID");
    StockID = FieldText(VchDataSet, "StockID");
    StockID2 = FieldText(VchDataSet, "StockID2");
    object_edit->setText(FieldText(VchDataSet, "ClientName"));
    person_edit->setText(FieldText(VchDataSet, "ETYPE"));
    stock_edit->setText(FieldText(VchDataSet, "KTYPE"));
    begin_stock_edit->setText(FieldText(VchDataSet, "KTYPE2"));
    DepartmentID = FieldText(VchDataSet, "projectid");
    AccountID = FieldText(VchDataSet, "ifcheck");
    IsMobileBill = FieldText(VchDataSet, "IsMobileBill").toInt() != 0;
    if (!FieldText(VchDataSet, "ShopID").isEmpty())
        ShopID = FieldText(VchDataSet, "ShopID");
    edtLinkBillTotal->setText(FieldText(VchDataSet, "LinkBillTotal"));
    edtPrintCount->setText(FieldText(VchDataSet, "PrintCount"));
    // A draft is stored again under its id, which keeps the count the server holds.
    PrintCountHeldID = ID;
    PrintCountHeld = edtPrintCount->text().trimmed().toInt();
    NetPayNumber = FieldText(VchDataSet, "NetPayNumber");
    // 5.5: a value other than 0 locks that part.
    auto editable = [this](const char* name) { return FieldText(VchDataSet, name).toInt() == 0; };
    CanEditHead = editable("CanEditHead");
    CanEditGrid = editable("CanEditGrid");
    CanEditBatch = editable("CanEditQty");
    CanEditPrice = editable("CanEditPrice");
    CanEditPosition = editable("CanEditPosition");
    const bool abolished = FieldText(VchDataSet, "Abolish") == QLatin1String("T");
    LoadHeadExtras(ID);
    VchDataSet->Close();
    // Item 90: the voucher made from the bill.
    if (GetSysConfig(90)) {
        const int voucher = GetBillVoucherNo(ID);
        lblVoucherNo->setText(QString::number(voucher));
        lblVoucher->setVisible(voucher != 0);
        lblVoucherNo->setVisible(voucher != 0);
    }
    if (!DepartmentID.isEmpty()) {
        QString name;
        GetBasicFullName(QLatin1Char('D'), DepartmentID, name);
        project_edit->setText(name);
    }
    if (IsStockTypeBill(BillType)) {
        QString name;
        GetBasicFullName(QLatin1Char('T'), StockID, name);
        if (!name.isEmpty())
            stock_edit->setText(name);
    }
    const QColor colour = abolished ? Qt::red : Qt::black;
    for (QLineEdit* e : pnlHead->findChildren<QLineEdit*>()) {
        QPalette p = e->palette();
        p.setColor(QPalette::Text, colour);
        e->setPalette(p);
    }
    // 10. - 11. The rows: every ware record, the grid growing as needed.
    QString tag;
    GetBillTableTag(Sub == QLatin1Char('D') ? QLatin1Char('D') : QLatin1Char('B'), BillType, tag);
    result = -1;
    if (DataModule1->TryCall(disp::OpenBillDetail, GetOperatorID(), GetCompanyID(), tag, ID, Var(result)) && result >= 0
        && DataModule1->TryOpen(VchDataSet)) {
        int row = 1;
        // Simple position mode: each ware's default position in the row's store, asked once.
        QHash<QString, QString> defaultPositions;
        TFieldReader fields(VchDataSet);
        for (VchDataSet->First(); !VchDataSet->Eof(); VchDataSet->Next()) {
            auto text = [&fields](const char* name) { return fields.Text(name); };
            auto real = [&fields](const char* name) { return fields.Real(name); };
            const QString orientation = text("Orientation");
            if (!text("AccountID").isEmpty() && text("WareId").isEmpty() && Sub == QLatin1Char('D'))
                AccountLines << QStringLiteral("%1：%2").arg(text("ALongName"), RoundToKindStr(3, real("SumTo")));
            if (!orientation.isEmpty() && orientation.toInt() != 1001)
                continue;
            if (text("WareId").isEmpty())
                continue;
            // A stored bill keeps all its rows: the block grows past the typing limit.
            if (row >= int(Rows.size()))
                Rows.resize(size_t(row) + 1);
            if (row >= RowCapacity)
                RowCapacity = row + 1;
            if (row >= MainGrid->RowCount())
                MainGrid->SetRowCount(row + 1);
            TBillDetailRecord& r = Rows[size_t(row)];
            r.WareID = text("WareId");
            r.BillDetailID = fields.Int("BillDetailID");
            const bool secondStore = (BillType == 136 || BillType == 222) && Sub == QLatin1Char('D');
            r.StockID = secondStore ? text("StockID2") : text("StockID");
            r.PositionID = PosSimpleMode ? QString() : text("PositionID");
            r.PositionID2 = text("PositionID2");
            r.UnitNo = fields.Int("UnitNo");
            r.UnitID = text("UnitID");
            r.UnitRate = real("UnitRate") > 0 ? real("UnitRate") : 1.0;
            r.WareNumber = text("WareNumber").isEmpty() ? -1 : fields.Int("WareNumber");
            r.CostingMode = fields.Int("CostingMode");
            r.StrictSerial = fields.Int("StrictSerial");
            r.StrictReferQty = fields.Int("StrictReferQty");
            r.ColorGroupID = text("ColorGroupID");
            r.SizeGroupID = text("SizeGroupID");
            ReadRowLinks(fields, r);
            r.CostPrice = real("CostPrice");
            r.ProduceDate = text("ProduceDate");
            r.BlockNumber = text("BlockNumber");
            r.OverdueDate = text("OverdueDate");
            r.GermNumber = text("GermNumber");
            r.InspectNO = text("InspectNO");
            r.PBarcode = text("PBARCODE");
            auto cell = [this, row](int col, const QString& v) { MainGrid->SetCellByColID(col, row, v); };
            cell(0, QString::number(row));
            cell(BillColCode, text("PCodeName"));
            cell(BillColName, text("PLongName"));
            cell(BillColStock, secondStore ? text("KLongName2") : text("KLongName"));
            if (PosSimpleMode) {
                const QString key = r.StockID + QChar(0) + r.WareID;
                auto it = defaultPositions.constFind(key);
                if (it == defaultPositions.constEnd()) {
                    QString id, name;
                    GetWareDefaultPosition(r.StockID, r.WareID, id, name);
                    it = defaultPositions.insert(key, name);
                }
                cell(BillColPositOut, *it);
            } else {
                cell(BillColPositOut, text("PositName"));
            }
            cell(BillColPositIn, text("PositName2"));
            cell(BillColUnit, BillType == 195 ? text("FigureCustom2") : text("uLongName"));
            cell(BillColUnitRate, RoundToKindStr(6, std::abs(real("ReferUnitRate"))));
            cell(BillColReferQuantity, RoundToKindStr(1, std::abs(real("ReferQuantity"))));
            TStoredRowFigures stored;
            stored.Quantity = real("Quantity");
            stored.Price = real("PRICE");
            stored.SumTo = real("SumTo");
            stored.Discount = real("DISCOUNT");
            stored.DiscountPrice = real("DISCOUNTPRICE");
            stored.DiscountSumTo = real("DiscountSumTo");
            stored.Tax = real("TAX");
            stored.TaxPrice = real("TAXPRICE");
            stored.TaxAtion = real("TaxAtion");
            stored.TaxSumTo = real("TaxSumTo");
            if (stored.DiscountSumTo == 0 && stored.TaxSumTo == 0) {
                stored.Discount = 1;
                stored.DiscountPrice = stored.TaxPrice = stored.Price;
                stored.DiscountSumTo = stored.TaxSumTo = stored.SumTo;
                stored.Tax = stored.TaxAtion = 0;
            }
            ShowStoredRowFigures(MainGrid, Rows, row, stored);
            r.CostSumTo = r.CostPrice * std::abs(stored.Quantity);
            cell(BillColMemo, text("Memo"));
            cell(BillColProduceDate, r.ProduceDate);
            cell(BillColBlockNumber, r.BlockNumber);
            cell(BillColBarcode, r.PBarcode);
            cell(BillColStandard, text("STANDARD"));
            cell(BillColWareType, text("WareType"));
            if (BillType == 195) {
                r.OldWareNumber = text("PromoteID").isEmpty() ? -1 : fields.Int("PromoteID");
                cell(BillColBrand, text("FigureColor"));
                cell(BillColArea, text("FigureCustom1"));
            } else {
                cell(BillColBrand, text("BrandName"));
                cell(BillColArea, text("ProducingArea"));
            }
            cell(BillColRetailPrice, RoundToKindStr(2, real("RETAILPRICE")));
            cell(BillColLifeDays, text("UsefulLifeDay"));
            cell(BillColOverdueDate, r.OverdueDate);
            cell(BillColGermNumber, r.GermNumber);
            cell(BillColInspectNO, r.InspectNO);
            cell(BillColBaseQty, RoundToKindStr(1, std::abs(real("MinQuantity"))));
            LoadRowExtras(VchDataSet, row, fields);
            ++row;
        }
    }
    VchDataSet->Close();
    // 12.
    LoadGridExtras(MainGrid);
    LoadBillSerialNos(MainGrid, Rows, ID, Sub);
    // 13.
    maskPrices();
    LoadedOK = true;
}

void TfrmBillStockChange::maskPrices()
{
    if (!PriceMasked)
        return;
    for (int col : {BillColPrice, BillColSumTo, BillColDiscountPrice, BillColDiscountSumTo, BillColTaxPrice, BillColTaxSumTo,
                    BillColTaxAtion})
        ClearGridColumn(*MainGrid, col, 1);
}

void TfrmBillStockChange::SetEditState(bool ReadOnly)
{
    // 1.
    if (AuditMark > 0 && !GetSysConfig(62)) {
        ReadOnly = true;
        tbDraft->setEnabled(false);
    }
    // 2. - 3.
    TfrmBaseBillForm::SetEditState(ReadOnly);
    EditMode = ReadOnly ? QLatin1Char('I') : QLatin1Char('E');
    // 4.
    for (QLineEdit* e : pnlHead->findChildren<QLineEdit*>())
        e->setReadOnly(ReadOnly);
    // 5.
    if (!ReadOnly && !isOperatorAdmin()) {
        edtBillDate->setReadOnly(!CheckRight(552, 1, false));
        edtBillNumber->setReadOnly(edtBillDate->isReadOnly());
    }
    // 6.
    MainGrid->SetReadOnly(ReadOnly);
}

void TfrmBillStockChange::FocusFirstHeaderEdit()
{
    if (!pnlTopBottom->isEnabled())
        return;
    if (!pnlTop->isVisible()) {
        MainGrid->setFocus();
        return;
    }
    for (QLineEdit* e : {object_edit, begin_stock_edit})
        if (e->isVisibleTo(this)) {
            e->setFocus();
            return;
        }
    if (ownHandler()) {
        if (stock_edit->isVisibleTo(this))
            stock_edit->setFocus();
        return;
    }
    if (person_edit->isVisibleTo(this))
        person_edit->setFocus();
}

void TfrmBillStockChange::GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& Kind, QWidget*& Next)
{
    TfrmBaseBillForm::GetFocusChain(Control, Previous, Kind, Next);
    const bool own = ownHandler();
    QWidget* storeOrSummary = stock_edit->isVisibleTo(this) ? static_cast<QWidget*>(stock_edit) : base_edit;
    QWidget* deptOrHandler = GetSysConfig(89) && project_edit->isVisibleTo(this) ? static_cast<QWidget*>(project_edit)
                                                                                 : person_edit;
    Kind = QLatin1Char(' ');
    if (Control == edtBillDate) {
        Previous = edtBillDate;
        Next = edtBillNumber;
    } else if (Control == edtBillNumber) {
        Previous = edtBillDate;
        if (HeadLayout == 0 || HeadLayout == 5)
            Next = object_edit;
        else if (HeadLayout == 1)
            Next = own ? storeOrSummary : static_cast<QWidget*>(person_edit);
        else
            Next = begin_stock_edit;
    } else if (Control == object_edit) {
        Previous = edtBillNumber;
        Kind = QLatin1Char('B');
        Next = HeadLayout == 5 ? static_cast<QWidget*>(begin_stock_edit) : own ? storeOrSummary : static_cast<QWidget*>(person_edit);
    } else if (Control == begin_stock_edit) {
        Previous = HeadLayout == 5 ? static_cast<QWidget*>(object_edit) : static_cast<QWidget*>(edtBillNumber);
        Kind = QLatin1Char('K');
        Next = own ? storeOrSummary : static_cast<QWidget*>(person_edit);
    } else if (Control == person_edit) {
        Previous = HeadLayout == 0 ? static_cast<QWidget*>(object_edit)
                   : HeadLayout == 1 ? static_cast<QWidget*>(edtBillNumber) : static_cast<QWidget*>(begin_stock_edit);
        Kind = QLatin1Char('E');
        Next = project_edit->isVisibleTo(this) && GetSysConfig(89) ? static_cast<QWidget*>(project_edit) : storeOrSummary;
    } else if (Control == project_edit) {
        Previous = person_edit;
        Kind = QLatin1Char('D');
        Next = storeOrSummary;
    } else if (Control == stock_edit) {
        Previous = deptOrHandler;
        Kind = IsStockTypeBill(BillType) ? QLatin1Char('T') : QLatin1Char('K');
        Next = MainGrid;
    } else if (Control == base_edit) {
        Previous = stock_edit->isVisibleTo(this) ? static_cast<QWidget*>(stock_edit) : deptOrHandler;
        Kind = QLatin1Char('U');
        Next = comment_edit;
    } else if (Control == comment_edit) {
        Previous = base_edit;
        Next = edt_MemoOne->isVisibleTo(this) ? static_cast<QWidget*>(edt_MemoOne) : static_cast<QWidget*>(MainGrid);
    } else if (Control == edt_MemoOne) {
        Previous = comment_edit;
        Next = MainGrid;
    } else if (Control == subject_edit) {
        Previous = subject_edit;
        Kind = QLatin1Char('A');
        Next = bbExit;
    }
}

QChar TfrmBillStockChange::PickerKindOf(QLineEdit* Edit) const
{
    if (Edit == object_edit)
        return QLatin1Char('B');
    if (Edit == begin_stock_edit)
        return QLatin1Char('K');
    if (Edit == stock_edit)
        return IsStockTypeBill(BillType) ? QLatin1Char('T') : QLatin1Char('K');
    if (Edit == person_edit)
        return QLatin1Char('E');
    if (Edit == project_edit)
        return QLatin1Char('D');
    if (Edit == subject_edit)
        return QLatin1Char('A');
    return QChar();
}

QString& TfrmBillStockChange::IdOf(QLineEdit* Edit)
{
    if (Edit == object_edit)
        return ClientID;
    if (Edit == begin_stock_edit)
        return StockID2;
    if (Edit == stock_edit)
        return StockID;
    if (Edit == person_edit)
        return PersonID;
    if (Edit == project_edit)
        return DepartmentID;
    return AccountID;
}

bool TfrmBillStockChange::PickHeadEdit(QLineEdit* Edit, const QString& Filter)
{
    const QChar kind = PickerKindOf(Edit);
    if (kind.isNull() || EditMode == QLatin1Char('I') || Edit->isReadOnly() || !Edit->isEnabled())
        return false;
    TBaseArray chosen;
    bool ok;
    if (kind == QLatin1Char('D')) {
        ok = SelectBasic(QLatin1Char('D'), QLatin1Char('2'), Filter, QStringLiteral("00000"), QString(), BillType,
                         quint16(PickerOptions | 5), chosen, 0);
    } else {
        quint16 options = quint16(1 | PickerOptions);
        if (GetSysConfig(171) && (BillType == 136 || BillType == 222) && Edit == stock_edit)
            options |= 16384;
        ok = Filter.trimmed().isEmpty() ? SelectBasic(kind, QLatin1Char(' '), Filter, QStringLiteral("00000"), QString(), BillType, options, chosen,
                                           GetBasicClassForBill(kind, BillType, 0))
                             : SelectTyped(kind, Filter, QStringLiteral("00000"), QString(), BillType, options, chosen,
                                           GetBasicClassForBill(kind, BillType, 0));
    }
    if (!ok || chosen.empty())
        return false;
    Picked = chosen;
    ApplyPick(Edit, chosen.front());
    return true;
}

void TfrmBillStockChange::ApplyPick(QLineEdit* Edit, const TBaseRecord& Record)
{
    Modified = true;
    IdOf(Edit) = Record.SelfID;
    if (Edit == stock_edit)
        ChangeAllRowsStock(MainGrid, Rows, BillColStock, Record.SelfID, Record.LongName);
    Edit->setText(Record.LongName);
    EditTextAtEntry = Record.LongName;
    auto quoted = [](QString v) { return v.replace(QLatin1Char('\''), QStringLiteral("''")); };
    if (Edit == person_edit && GetSysConfig(89)) {
        if (services::ExecSQLInto(SQLDataSet, QStringLiteral("select d.SelfID,d.LongName from AAAAABS d,AAAAADG e where d.SelfID = "
                                                             "e.BranchID and e.SelfID ='%1'")
                                                  .arg(quoted(PersonID)))
                == 0
            && !SQLDataSet->IsEmpty()) {
            DepartmentID = FieldText(SQLDataSet, "SelfID");
            project_edit->setText(FieldText(SQLDataSet, "LongName"));
        }
        SQLDataSet->Close();
    }
    // The shop's own store receives a distribution.
    if (Edit == object_edit && BillType == 222) {
        if (services::ExecSQLInto(SQLDataSet, QStringLiteral("select k.SelfID,k.LongName,k.NodeSum from AAAAAEO k,AAAAABY c where "
                                                             "k.SelfID = c.StockID and c.SelfID ='%1'")
                                                  .arg(quoted(ClientID)))
                == 0
            && !SQLDataSet->IsEmpty() && FieldText(SQLDataSet, "NodeSum").toInt() == 0) {
            StockID = FieldText(SQLDataSet, "SelfID");
            stock_edit->setText(FieldText(SQLDataSet, "LongName"));
            ChangeAllRowsStock(MainGrid, Rows, BillColStock, StockID, stock_edit->text());
        }
        SQLDataSet->Close();
    }
}

void TfrmBillStockChange::HeadEditExit(QLineEdit* Edit)
{
    if (Edit == edtBillDate) {
        const QString text = Edit->text().trimmed();
        if (IsInvalidDateStr(text)) {
            QString day;
            GetLoginDateText(day);
            Edit->setText(day);
        }
        return;
    }
    if (PickerKindOf(Edit).isNull())
        return;
    QString& id = IdOf(Edit);
    if (Edit->text().trimmed().isEmpty() || id.isEmpty()) {
        Edit->clear();
        id.clear();
        Modified = true;
    } else {
        Edit->setText(EditTextAtEntry);
    }
}

bool TfrmBillStockChange::HeadEditEvent(QLineEdit* edit, QEvent* e)
{
    if (e->type() == QEvent::FocusIn) {
        EditTextAtEntry = edit->text();
        LastFocused = edit;
        return false;
    }
    return HeadEditPickEvent(edit, e);
}

bool TfrmBillStockChange::HeadEnterMovesOn(QLineEdit* Edit, QChar Kind) const
{
    return PickerKindOf(Edit).isNull() || Kind == QLatin1Char(' ') || Kind == QLatin1Char('U');
}

// An edit that names no record yet opens its picker on Enter even when its text is unchanged.
bool TfrmBillStockChange::HeadEnterPicks(QLineEdit* Edit, const QString& Typed)
{
    return IdOf(Edit).isEmpty() || TfrmBaseBillForm::HeadEnterPicks(Edit, Typed);
}

// ---- rows --------------------------------------------------------------------------------------

int TfrmBillStockChange::FirstFreeRow() const
{
    for (int r = 1; r < std::min(int(Rows.size()), MainGrid->RowCount()); ++r)
        if (Rows[size_t(r)].WareID.isEmpty())
            return r;
    return 0;
}

int TfrmBillStockChange::LastWareRow() const
{
    int last = 0;
    for (int r = 1; r < std::min(int(Rows.size()), MainGrid->RowCount()); ++r)
        if (!Rows[size_t(r)].WareID.isEmpty())
            last = r;
    return last;
}

bool TfrmBillStockChange::PickWares(QChar Mode, QChar FilterKind, int FilterColID)
{
    if (!CanEditGrid || EditMode == QLatin1Char('I'))
        return false;
    const int row = std::max(1, MainGrid->Row());
    if (row >= int(Rows.size()))
        return false;
    const QString filter = FilterColID > 0 ? MainGrid->GetCellByColID(FilterColID, row).trimmed() : QString();
    const QString store = WarePickerStore(BillType, Rows[size_t(row)].StockID, StockID, StockID2, SecondStoreShown());
    TBaseArray chosen;
    const quint16 options = quint16((Mode == QLatin1Char('A') ? 2087 : 39) | PickerOptions);
    // A typed code or name is looked up the one way every bill grid looks it up.
    const bool picked = filter.isEmpty() ? SelectBasic(QLatin1Char('P'), FilterKind, filter, QString(), store, BillType, options, chosen,
                                                       WarePickerSubMode(BillType), ClientID)
                                         : SelectTyped(QLatin1Char('P'), filter, QString(), store, BillType, options, chosen,
                                                       WarePickerSubMode(BillType), ClientID);
    if (!picked || chosen.empty()) {
        // The typed text was a search, not a value of the row.
        if (FilterColID > 0 && Rows[size_t(row)].WareID.isEmpty())
            MainGrid->SetCellByColID(FilterColID, row, QString());
        return false;
    }
    if (chosen.size() == 1 && GetSysConfig(161)) {
        const int there = FindBillRowByWare(MainGrid, Rows, chosen.front().SelfID);
        if (there > 0 && there != row) {
            const QString answer = ShowMsg(QStringLiteral("提示"), QStringLiteral("录入的商品已经存在，是否转到该商品行！"),
                                           QStringLiteral("myyesnoignore"));
            if (answer == QLatin1String("myok")) {
                const int q = MainGrid->IndexOfColID(BillColQuantity);
                MainGrid->FocusCell(q >= 0 ? q : 1, there, true);
                return false;
            }
            if (answer == QLatin1String("myignore"))
                return false;
        }
    }
    if (chosen.size() == 1) {
        SetRowWare(chosen.front(), row);
        PickRowBatch();
    } else {
        PlaceWares(chosen, row);
    }
    const int q = MainGrid->IndexOfColID(BillColQuantity);
    if (q >= 0)
        MainGrid->FocusCell(q, MainGrid->Row(), true);
    return true;
}

int TfrmBillStockChange::PlaceWares(const TBaseArray& Wares, int Row)
{
    size_t next = 0;
    int placed = 0;
    const int rows = std::min(int(Rows.size()), MainGrid->RowCount());
    for (int r = std::max(1, Row); r < rows && next < Wares.size(); ++r) {
        if (!Rows[size_t(r)].WareID.isEmpty())
            continue;
        MainGrid->SetRow(r);
        SetRowWare(Wares[next++], r);
        PickRowBatch();
        ++placed;
    }
    return placed;
}

void TfrmBillStockChange::SetRowWare(const TBaseRecord& Ware, int Row)
{
    if (Row < 1 || Row >= int(Rows.size()))
        return;
    TBillDetailRecord& r = Rows[size_t(Row)];
    auto cell = [this, Row](int Col, const QString& Text) { MainGrid->SetCellByColID(Col, Row, Text); };
    ShowPickedWareCells(MainGrid, Row, Ware, false);
    if (r.StockID.isEmpty()) {
        r.StockID = StockID;
        cell(BillColStock, stock_edit->text());
    }
    // In simple position mode a row names its ware's default position and keeps no position id.
    QString posId, posName;
    if (GetWareDefaultPosition(r.StockID, Ware.SelfID, posId, posName)) {
        cell(BillColPositOut, posName);
        r.PositionID = PosSimpleMode ? QString() : posId;
    }
    r.WareID = Ware.SelfID;
    r.CostingMode = Ware.CostingMode;
    r.CostSumTo = r.CostPrice = 0;
    r.Discount = 1;
    r.DiscountPrice = r.DiscountSumTo = r.TaxPrice = r.TaxAtion = r.TaxSumTo = 0;
    r.UnitNo = Ware.UnitRowNumber;
    r.UnitID = Ware.UnitID;
    cell(BillColUnit, Ware.UnitName);
    r.UnitRate = Ware.UnitRate > 0 ? Ware.UnitRate : 1.0;
    r.PBarcode = Ware.Barcode;
    r.StrictSerial = Ware.StrictSerial;
    r.SpecialPrice = Ware.SpecialPrice;
    r.IsServiceWare = Ware.IsServiceWare;
    r.WareNumber = -1;
    r.BatchClientID.clear();
    r.ZeroCostConfirmed = 0;
    r.OrderBillType = r.OrderMasterID = r.OrderDetailID = 0;
    r.SourceBillType = r.SourceMasterID = r.SourceDetailID = 0;
    // Chosen with a quantity: quantity, price and amount each in their own decimals.
    if (Ware.ChosenWithQty == 1) {
        cell(BillColQuantity, RoundToKindStr(1, Ware.Quantity));
        cell(BillColPrice, RoundToKindStr(2, Ware.Price));
        cell(BillColSumTo, RoundToKindStr(3, Ware.SumTo));
    }
    if (GetSysConfig(51) || Ware.IsServiceWare == 1) {
        cell(BillColQuantity, QStringLiteral("1"));
        r.Quantity = 1;
    }
    if (Ware.StrictSerial == 1)
        cell(BillColQuantity, QString());
    if (BillType == 195)
        for (int c : {BillColBrand, BillColArea, BillColUnit})
            cell(c, QString());
    SetRowColorSize(MainGrid, Rows, Row, Ware.ColorID, Ware.SizeID);
    CurRow = Row;
    OldCellText = MainGrid->GetCellByColID(MainGrid->GetCurColID(), Row);
    Modified = true;
    CalcRow(MainGrid, Rows, BillColPrice);
    RefreshRowStock(Row);
    // The ware's name, specification and unit are shown whole.
    MainGrid->WidenColumnsToCells(Row, Row);
}

void TfrmBillStockChange::RefreshRowStock(int Row)
{
    if (Row < 1 || Row >= int(Rows.size()) || Rows[size_t(Row)].WareID.isEmpty() || !DataModule1)
        return;
    const TBillDetailRecord& r = Rows[size_t(Row)];
    const QString store = SecondStoreShown() ? StockID2 : (r.StockID.isEmpty() ? StockID : r.StockID);
    double stock = 0, virt = 0;
    if (GetWareStockQty(r.WareID, store, r.PositionID, r.WareNumber, RowUnitRate(r), stock, virt)) {
        MainGrid->SetCellByColID(BillColStockQty, Row, RoundToKindStr(1, stock));
        MainGrid->SetCellByColID(BillColVirtualStock, Row, RoundToKindStr(1, virt));
    }
}

void TfrmBillStockChange::PickRowBatch()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    TStockBlockRecord batch;
    const bool costIn = IsCostPricedInBill(BillType);
    const bool offBook = BillType == 140 || BillType == 231;
    if (!offBook && !((billtypes::IsStockOutBill(BillType, 1) || costIn) && r.CostingMode == 3))
        return;
    if (!SelectWareStockBlockProc) {
        notAvailable(QStringLiteral("选择批次"));
        return;
    }
    if (offBook)
        SelectWareStockBlockProc(r.WareID, StockID, r.PositionID, ClientID, 3, QLatin1Char('S'), QLatin1Char('D'), GetCompanyID(), batch);
    else
        SelectWareStockBlockProc(r.WareID, BatchStore(BillType, r.StockID, StockID, StockID2), r.PositionID, ClientID, r.CostingMode,
                                 QLatin1Char('G'), BatchKind(BillType, costIn), GetCompanyID(), batch);
    if (batch.WareOrder == -1)
        return;
    const bool useQty = GetSysConfig(164);
    ApplyStockBatch(MainGrid, Rows, row, batch, useQty && BillType != 195);
    r.CostPrice = batch.Price;
    r.BatchClientID = batch.SupplierID.left(26);
    if (BillType == 195) {
        r.OldWareNumber = batch.WareOrder;
        MainGrid->SetCellByColID(BillColBrand, row, batch.ProduceDate);
        MainGrid->SetCellByColID(BillColArea, row, batch.BlockNumber);
        MainGrid->SetCellByColID(BillColUnit, row, batch.OverdueDate);
        double stock = 0, virt = 0;
        GetWareStockQty(r.WareID, r.StockID.isEmpty() ? StockID : r.StockID, r.PositionID, batch.WareOrder, RowUnitRate(r), stock, virt);
        MainGrid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, stock));
    } else if (useQty) {
        CurRow = row;
        OldCellText = QStringLiteral("\x01");
        CalcRow(MainGrid, Rows, BillColPrice);
    }
    if (costIn && !offBook) {
        MainGrid->SetCellByColID(BillColPrice, row, RoundToKindStr(2, batch.Price));
        MainGrid->SetCellByColID(BillColSumTo, row, RoundToKindStr(3, batch.Quantity * batch.Price));
        if (!CheckRight(529, 1, false))
            maskPrices();
    }
    RefreshRowStock(row);
    Modified = true;
}

void TfrmBillStockChange::CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID)
{
    TfrmBaseBillForm::CalcRow(Grid, BillRows, ColID);
    const int row = CurRow;
    if (!IsCostPricedType(BillType) || row < 1 || row >= int(BillRows.size()) || BillRows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = BillRows[size_t(row)];
    const double q = CalcNum(Grid->GetCellByColID(BillColQuantity, row));
    if (std::abs(q) < 0.00001) {
        Grid->SetCellByColID(BillColSumTo, row, QString());
        return;
    }
    if (ColID != BillColQuantity || Grid->IndexOfColID(BillColPrice) < 0 || !DataModule1)
        return;
    if (!CheckRight(529, 1, false)) {
        maskPrices();
        return;
    }
    const QString store = BillType == 136 ? StockID2 : (r.StockID.isEmpty() ? StockID : r.StockID);
    QVariant cost = 0.0;
    int result = -1;
    if (!DataModule1->TryCall(disp::GetWareStock, GetOperatorID(), GetCompanyID(), r.WareID, store, r.PositionID, -q * RowUnitRate(r),
                              r.WareNumber, r.BlockNumber, r.ProduceDate, r.OverdueDate, r.GermNumber, r.InspectNO, r.CostingMode,
                              Var(cost), Var(result)))
        return;
    double c = cost.toDouble();
    if (r.UnitNo > 0)
        c *= RowUnitRate(r);
    Grid->SetCellByColID(BillColPrice, row, RoundToKindStr(2, c));
    Grid->SetCellByColID(BillColSumTo, row, RoundToKindStr(3, q * c));
    // The amount's followers (discounted and tax-inclusive figures) come from the new price.
    const QString old = OldCellText;
    OldCellText = QStringLiteral("\x01");
    TfrmBaseBillForm::CalcRow(Grid, BillRows, BillColPrice);
    OldCellText = old;
    if (r.CostingMode == 3) {
        r.CostPrice = c / RowUnitRate(r);
        r.CostSumTo = RoundToKind(3, q * c);
    }
}

void TfrmBillStockChange::mnOrderNoClick()
{
    const int row = MainGrid->Row();
    if (row < 1 || row >= int(Rows.size()) || Rows[size_t(row)].WareID.isEmpty())
        return;
    TBillDetailRecord& r = Rows[size_t(row)];
    const int mode = EditMode == QLatin1Char('E') ? 0 : 3;
    const int dir = billtypes::GetBillStockDirection(BillType);
    QString text = r.SerialNumbers;
    double count = 0;
    const QString store = SerialStore(BillType, r.StockID.isEmpty() ? StockID : r.StockID, StockID2);
    if (!InputSerialNos(SerialTable(BillType), BillType, BillID, text, count, r.WareID, store, ClientID, r.WareNumber,
                        (dir == 2 || dir == 3) ? 1 : 0, true, mode))
        return;
    if (mode != 0)
        return;
    r.SerialNumbers = text;
    MainGrid->SetCellByColID(BillColSerial, row, MemoToGridText(text));
    if (r.StrictSerial == 1 && dir != 4) {
        MainGrid->SetCellByColID(BillColQuantity, row, RoundToKindStr(1, count));
        CurRow = row;
        OldCellText = QStringLiteral("\x01");
        CalcRow(MainGrid, Rows, BillColQuantity);
    }
    Modified = true;
}

void TfrmBillStockChange::tbMemoClick()
{
    if (!DataModule1)
        return;
    const int free = FirstFreeRow();
    if (free == 0)
        return;
    const QVariant chosen = RunEntryProc(QStringLiteral("SelectMemo"),
                                         {ClientID, Rows[size_t(std::max(1, MainGrid->Row()))].WareID, QString()}, tbMemo->text());
    const QStringList memo = chosen.toStringList();
    if (memo.size() < 5)
        return;
    if (ClientID.isEmpty()) {
        ClientID = memo.value(0);
        object_edit->setText(memo.value(1));
    }
    MainGrid->SetCellByColID(BillColName, free, memo.value(3));
    MainGrid->SetRow(free);
    PickWares(QLatin1Char('S'), QLatin1Char('2'), BillColName);
    if (base_edit->text().trimmed().isEmpty())
        base_edit->setText(memo.value(4));
}

void TfrmBillStockChange::tbAccountClick()
{
    if (SubMode == QLatin1Char('D') && !AccountLines.isEmpty()) {
        if (CheckRight(529, 1, true))
            ShowMsg(QStringLiteral("科目"), AccountLines.join(QLatin1Char('\r')), QStringLiteral("myok"));
        return;
    }
    ShowMsg(QStringLiteral("提示"), QStringLiteral("只有先保存数据后才能查看科目详情。"), QStringLiteral("myok"), QString(),
            QStringLiteral("info"));
}

void TfrmBillStockChange::StoreGridIntoRows()
{
    const bool discountShown = MainGrid->IndexOfColID(BillColDiscount) >= 0 || GetSysConfig(169);
    const bool taxShown = MainGrid->IndexOfColID(BillColTax) >= 0;
    const int last = std::min(int(Rows.size()), MainGrid->RowCount()) - 1;
    for (int row = 1; row <= last; ++row) {
        // Masked price cells were emptied for the eye only: the record keeps the loaded figures.
        ReadGridRowFigures(MainGrid, row, Rows[size_t(row)], !PriceMasked, discountShown, taxShown, true);
    }
}

int TfrmBillStockChange::CheckBill(QChar Mode)
{
    if (const int r = TfrmBaseBillForm::CheckBill(Mode); r != 0)
        return r;
    StoreGridIntoRows();
    auto refuse = [this](const TRefusal& f) {
        if (f.Beep)
            QApplication::beep();
        ShowMsg(QStringLiteral("错误"), f.Message, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        if (QLineEdit* e = f.Focus.isEmpty() ? nullptr : HeadEdit(f.Focus))
            LastFocused = e;
        return 1;
    };
    THeadState head;
    head.Type = BillType;
    head.HeadLayout = HeadLayout;
    head.DateValid = !IsInvalidDateStr(edtBillDate->text().trimmed());
    head.ClientID = ClientID;
    head.PersonID = PersonID;
    head.DepartmentID = DepartmentID;
    head.StockID = StockID;
    head.StockID2 = StockID2;
    head.AccountFixed = !AccountID.isEmpty() && !IsOrdinaryAccount(AccountID);
    head.HandlerRequired = GetSysConfig(7);
    head.DepartmentRequired = GetSysConfig(89);
    const bool post = Mode == QLatin1Char('A');
    if (const TRefusal f = CheckHead(head, post); f.refused())
        return refuse(f);
    QList<TRowState> rows;
    const int last = std::min(int(Rows.size()), MainGrid->RowCount()) - 1;
    // Only a post checks serial numbers: the wares not marked strict on their rows are asked
    // about in one query, not one each.
    QSet<QString> strictWares;
    if (post && BillType != 139 && BillType != 140) {
        QStringList asked;
        for (int n = 1; n <= last; ++n) {
            const TBillDetailRecord& r = Rows[size_t(n)];
            if (!r.WareID.isEmpty() && r.StrictSerial != 1 && !asked.contains(services::Lit(r.WareID)))
                asked << services::Lit(r.WareID);
        }
        if (!asked.isEmpty()
            && services::ExecSQLInto(SQLDataSet, QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE StrictSerial = 1 AND SelfID IN (%1)")
                                                     .arg(asked.join(QLatin1Char(','))))
                   >= 0)
            for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next())
                strictWares.insert(FieldText(SQLDataSet, "SelfID"));
        SQLDataSet->Close();
    }
    for (int n = 1; n <= last; ++n) {
        const TBillDetailRecord& r = Rows[size_t(n)];
        TRowState s;
        s.HasWare = !r.WareID.isEmpty();
        s.Quantity = StoredRowQuantity(MainGrid, Rows, n);
        // StoreGridIntoRows has read the amount cell into the record (a masked one keeps the loaded figure).
        s.SumTo = r.SumTo;
        s.StrictReferQty = r.StrictReferQty;
        s.ReferQuantity = r.ReferQuantity;
        s.StrictSerial = s.HasWare && (r.StrictSerial == 1 || strictWares.contains(r.WareID));
        s.SerialCount = CountSerialNos(r.SerialNumbers);
        s.StockID = r.StockID;
        s.CostingMode = r.CostingMode;
        s.WareNumber = r.WareNumber;
        s.WareID = r.WareID;
        s.SpecialPrice = r.SpecialPrice == 1;
        s.Buyer = r.MemoField[1];
        rows << s;
    }
    const QString word = SerialNoWord.isEmpty() ? QStringLiteral("序列号") : SerialNoWord;
    // Item 63: a delivery to an own shop keeps to the wares' sales limits. Asked here, before the
    // save group opens; a check that cannot be made refuses.
    TSaleLimitCheck saleLimit;
    if (BillType == 222 && GetSysConfig(63))
        saleLimit = [this](const QString& Ware, bool Special, double Quantity, const QString& Buyer) {
            int result = -9999;
            if (!DataModule1 || !DataModule1->TryCall(disp::CheckSaleLimit, GetOperatorID(), GetCompanyID(), 2, Ware, ClientID,
                                                      Special ? 1 : 0, Quantity, Buyer, Var(result)))
                return -9999;
            return result;
        };
    const TRefusal f = post ? CheckRowsForPost(BillType, rows, StockID, CanEditGrid, word, saleLimit) : CheckRowsForDraft(rows);
    if (f.refused())
        return refuse(f);
    return 0;
}

// ---- saving --------------------------------------------------------------------------------------

QString TfrmBillStockChange::Summary() const
{
    QString s = base_edit->text();
    if (s.trimmed().isEmpty() && GetSysConfig(33)) {
        const int first = [this] {
            for (int r = 1; r < int(Rows.size()); ++r)
                if (!Rows[size_t(r)].WareID.isEmpty())
                    return r;
            return 0;
        }();
        BuildBillSummary(QStringLiteral("00000"), first > 0 ? Rows[size_t(first)].WareID : QString(), ClientID, PersonID, StockID,
                         BillType, 0, s);
    }
    return s;
}

TMasterValues TfrmBillStockChange::MasterValues(bool Draft) const
{
    TMasterValues v;
    v.OperatorID = GetOperatorID();
    v.CompanyID = GetCompanyID();
    // A post stores a new bill; a draft overwrites the draft it was opened as.
    v.ReplaceID = Draft && SubMode == QLatin1Char('B') ? BillID : 0;
    v.Date = edtBillDate->text().trimmed();
    v.Number = edtBillNumber->text().trimmed();
    v.Type = BillType;
    v.Summary = Summary();
    v.Comment = comment_edit->text();
    v.ClientID = ClientID;
    v.PersonID = PersonID;
    v.StockID = StockID;
    v.StockID2 = StockID2;
    v.AccountID = AccountID;
    v.Draft = Draft;
    v.DepartmentID = DepartmentID;
    v.DiscountCard = VipDiscFlag;
    v.StoredValueCard = VipSaveFlag;
    v.CardBalance = StrToFloatDef0(lblCardBalance->text());
    v.MemoOne = edt_MemoOne->text();
    v.ShopID = ShopID;
    v.NumberPrefix = BillNumberPrefix;
    v.NetPayNumber = NetPayNumber;
    return v;
}

TRowValues TfrmBillStockChange::RowValuesOf(int Row, bool Draft) const
{
    const TBillDetailRecord& r = Rows[size_t(Row)];
    auto num = [this, Row](int col) { return StrToFloatDef0(MainGrid->GetCellByColID(col, Row)); };
    auto text = [this, Row](int col) { return MainGrid->GetCellByColID(col, Row); };
    TRowValues v;
    v.OperatorID = GetOperatorID();
    v.CompanyID = GetCompanyID();
    if (!ACCOUNT_STOCK_GOODS_ID.isEmpty())
        v.StockGoodsAccount = ACCOUNT_STOCK_GOODS_ID;
    // The bills without a counterpart send each row's batch counterpart.
    v.ClientID = (BillType == 134 || BillType == 142) && !r.BatchClientID.isEmpty() ? r.BatchClientID : ClientID;
    v.PersonID = PersonID;
    v.StockID = r.StockID.isEmpty() ? StockID : r.StockID;
    v.StockID2 = StockID2;
    v.WareID = r.WareID;
    v.PositionID = r.PositionID;
    v.PositionID2 = r.PositionID2;
    // Base quantity and prices per base unit, as every reader of stored rows expects.
    TStoredRowFigures f = StoredRowFigures(MainGrid, Rows, Row);
    if (PriceMasked) {
        const double rate = RowUnitRate(r);
        f.Price = r.Price / rate;
        f.SumTo = r.SumTo;
        f.Discount = r.Discount;
        f.DiscountPrice = r.DiscountPrice / rate;
        f.DiscountSumTo = r.DiscountSumTo;
        f.Tax = r.TaxRate;
        f.TaxPrice = r.TaxPrice / rate;
        f.TaxAtion = r.TaxAtion;
        f.TaxSumTo = r.TaxSumTo;
    }
    v.Quantity = f.Quantity;
    v.ReferRate = num(BillColUnitRate);
    v.ReferQuantity = num(BillColReferQuantity);
    v.Discount = f.Discount;
    v.DiscountPrice = f.DiscountPrice;
    v.CostSumTo = r.CostSumTo;
    v.CostPrice = r.CostPrice;
    v.BlockNumber = r.BlockNumber;
    v.WareNumber = BillType == 195 ? -9999 : r.WareNumber;
    v.Price = f.Price;
    v.SumTo = f.SumTo;
    v.ProduceDate = r.ProduceDate;
    v.OverdueDate = r.OverdueDate;
    v.GermNumber = r.GermNumber;
    v.InspectNO = r.InspectNO;
    v.TaxPrice = f.TaxPrice;
    v.TaxAtion = f.TaxAtion;
    v.Memo = text(BillColMemo);
    v.Date = edtBillDate->text().trimmed();
    v.TaxSumTo = f.TaxSumTo;
    v.Tax = f.Tax;
    v.DiscountSumTo = f.DiscountSumTo;
    v.SerialNumbers = r.SerialNumbers;
    v.Draft = Draft;
    v.Type = BillType;
    v.CostingMode = r.CostingMode;
    v.UnitNo = r.UnitNo;
    v.UnitID = r.UnitID;
    v.UnitRate = RowUnitRate(r);
    v.OrderBillType = r.OrderBillType;
    v.OrderMasterID = r.OrderMasterID;
    v.OrderDetailID = r.OrderDetailID;
    v.SourceBillType = r.SourceBillType;
    v.SourceMasterID = r.SourceMasterID;
    v.SourceDetailID = r.SourceDetailID;
    v.TicketQuantity = num(BillColTicketQuantity);
    v.TicketPrice = num(BillColTicketPrice);
    v.TicketAmount = num(BillColTicketAmount);
    v.Figure1 = num(BillColFigure1);
    v.Figure2 = num(BillColFigure2);
    v.Figure3 = num(BillColFigure3);
    // A batch change carries the old batch's dates and number in the figure columns.
    if (BillType == 195) {
        v.Figure4 = text(BillColBrand);
        v.Custom1 = text(BillColArea);
        v.Custom2 = text(BillColUnit);
    } else {
        v.Figure4 = text(BillColFigure4);
        v.Custom1 = text(BillColCustom1);
        v.Custom2 = text(BillColCustom2);
    }
    v.DepartmentID = DepartmentID;
    v.RetailPrice = SendsRetailPrice(BillType) && MainGrid->IndexOfColID(BillColRetailPrice) >= 0 ? num(BillColRetailPrice) : 0;
    v.IsCardFreeWare = r.IsCardFreeWare;
    v.OldWareNumber = r.OldWareNumber;
    v.ZeroCostConfirmed = r.ZeroCostConfirmed;
    return v;
}

TBillSaveSteps TfrmBillStockChange::SaveSteps()
{
    TBillSaveSteps s = GoodsBillSaveSteps(this, {}, &SavingForPrint);
    s.StoreMaster = [this](bool Draft, int& NewID) {
        if (Draft && (!CheckRight(BillType, 4, true) || !CheckRight(401, 1, true)))
            return NewID = -1;
        NewID = CallBillSaveMethod(disp::SaveBillMaster, MasterArgs(MasterValues(Draft)));
        return NewID;
    };
    // The rows go out one behind the other without waiting for each answer; a refusal still
    // names its row's ware and undoes the whole group.
    s.RowArgs = [this](int ID, int Row, QVariantList& Args) {
        TRowValues v = RowValuesOf(Row, SaveChoice == 2);
        v.BillID = ID;
        Args = stockchange::RowArgs(v);
        return true;
    };
    s.RowStored = [this](int Row, int DetailID) { Rows[size_t(Row)].BillDetailID = DetailID; };
    return s;
}

void TfrmBillStockChange::ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3,
                                         const QString& Detail4, const QString& Detail5)
{
    // A ware without cost: the cost is asked once the save group is over.
    if (Code == -5) {
        m_costlessWare = Detail1;
        return;
    }
    TfrmBaseBillForm::ShowPostResult(Code, Detail1, Detail2, Detail3, Detail4, Detail5);
}

int TfrmBillStockChange::SaveBill(int Kind)
{
    if (BillHasNothingToSave(this))
        return 0;
    CommitGridEdit();
    // The grid reaches the row records in CheckBill, which every save runs before it reads them.
    for (;;) {
        m_costlessWare.clear();
        const int r = SaveBillByContract(this, Kind, SaveSteps());
        if (r != 0 || m_costlessWare.isEmpty())
            return r;
        // -5: the cost of the ware is asked, written to every row of it, and the post runs again.
        QString code, name;
        GetFieldBySelfID(QStringLiteral("AAAAAFT"), m_costlessWare, QStringLiteral("CodeName"), code);
        GetFieldBySelfID(QStringLiteral("AAAAAFT"), m_costlessWare, QStringLiteral("LongName"), name);
        QString value;
        if (InputFloatBox(2, QStringLiteral("请输入成本价"), QStringLiteral("编号：") + code + QStringLiteral("；商品：") + name, value) != 1)
            return 0;
        const double cost = StrToFloatDef0(value);
        for (int row = 1; row < int(Rows.size()); ++row) {
            TBillDetailRecord& rec = Rows[size_t(row)];
            if (rec.WareID != m_costlessWare)
                continue;
            rec.CostPrice = cost;
            rec.CostSumTo = RoundToKind(3, cost * StoredRowQuantity(MainGrid, Rows, row));
            rec.ZeroCostConfirmed = std::abs(cost) < 0.0000001 ? 1 : 0;
        }
        Kind = 0;
    }
}

void TfrmBillStockChange::closeEvent(QCloseEvent* e)
{
    // Asked once: the window closes the form again after the answer.
    if (!LeaveDecided && LoadedOK && !BillHasNothingToSave(this) && CanEditGrid && HasBillRows(MainGrid, Rows) && IsUnaudited()) {
        if (!SaveOnLeave([this](int Kind) { return SaveBill(Kind) == (Kind == 0 ? 1 : 2); }, EditMode != QLatin1Char('T'))) {
            e->ignore();
            return;
        }
        LeaveDecided = true;
    }
    TfrmBaseBillForm::closeEvent(e);
}

TfrmBillStockChange* OpenStockChangeBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback)
{
    if (!IsStockChangeFormType(BillType))
        return nullptr;
    // A window of the type built ahead in idle time, when there is one: it holds no bill yet.
    auto* f = qobject_cast<TfrmBillStockChange*>(sparebill::Take(TfrmBillStockChange::staticMetaObject, BillType));
    if (!f)
        f = new TfrmBillStockChange(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Callback = Callback;
    f->ShowBill(BillType, BillID, Mode, SubMode);
    ShowMdiChild(f);
    sparebill::PrepareNext(f, BillType, [] { return new TfrmBillStockChange(nullptr); });
    return f;
}
