/*
 * Lists the movements of product serial numbers in a query grid, narrowed by a modal condition
 * dialog. ShowWareSerialNoQuery creates the window and Open asks for the conditions and does the
 * first load; a cancel or a failed load there closes the window again. Later loads go through
 * LoadData too, which sends Condition, the operator and the chosen company to the server, opens
 * QueryDataSet and lets TryApplyFilter copy its rows. The data set is closed after that copy, so
 * opening a bill relies on the id and type kept in the linked grid.
 */
#include "uQueryWareOrderNumber.h"
#include "ClientDataSet.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uQuerySerialNo.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace serialno;

// ---- the condition dialog ----------------------------------------------------------------------

TfrmFilterQueryCondition::TfrmFilterQueryCondition(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmFilterQueryCondition"));
    setWindowTitle(QStringLiteral("查询条件"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Edt_Sno = new QLineEdit(this);
    Edt_Sno->setObjectName(QStringLiteral("Edt_Sno"));
    Edt_Sno->installEventFilter(this);
    // Builds one picker edit. A pick sets the shown name and the id together; the id sits in the
    // member of Values that idOf names for this edit.
    auto edit = [this](const char* name) {
        auto* e = new TPickEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->OnPick = [this, e] { Pick(e); };
        e->installEventFilter(this);
        // Emptied, the edit no longer names a record.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (e->text().trimmed().isEmpty())
                idOf(e)->clear();
        });
        return e;
    };
    PEdt_DW = edit("PEdt_DW");
    PEdt_CK = edit("PEdt_CK");
    PEdt_ZY = edit("PEdt_ZY");
    const QList<std::pair<QString, QWidget*>> rows{{QStringLiteral("产品序列号"), Edt_Sno},
                                                   {QStringLiteral("往来单位名称"), PEdt_DW},
                                                   {QStringLiteral("仓库名称"), PEdt_CK},
                                                   {QStringLiteral("职员名称"), PEdt_ZY}};
    int r = 0;
    for (const auto& [caption, w] : rows) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(w, r++, 1);
    }
    root->addLayout(grid);
    auto* kinds = new QHBoxLayout;
    RBAll = new QRadioButton(QStringLiteral("全部"), this);
    RBAll->setObjectName(QStringLiteral("RBAll"));
    RBbuy = new QRadioButton(QStringLiteral("入库流水"), this);
    RBbuy->setObjectName(QStringLiteral("RBbuy"));
    RBSale = new QRadioButton(QStringLiteral("出库流水"), this);
    RBSale->setObjectName(QStringLiteral("RBSale"));
    RBAll->setChecked(true);
    for (QRadioButton* b : {RBAll, RBbuy, RBSale})
        kinds->addWidget(b);
    root->addLayout(kinds);
    AddDialogButtons(root, {QStringLiteral("确定"), QStringLiteral("B_OK")}, {QStringLiteral("取消"), QStringLiteral("B_Cancel")}, B_OK, B_Cancel);
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(340, 220);
}

// Ties each picker edit to its id in Values, so that picking and emptying change the same member
// that Current copies. The last case takes every other edit as the staff one, so a further picker
// needs its own case.
QString* TfrmFilterQueryCondition::idOf(TPickEdit* e)
{
    return e == PEdt_DW ? &Values.ClientID : e == PEdt_CK ? &Values.StockID : &Values.StaffID;
}

void TfrmFilterQueryCondition::Pick(TPickEdit* e)
{
    if (!SelectBasicProc) {
        ShowNotAvailable(QStringLiteral("基本信息选择"));
        return;
    }
    TPickRequest r;
    // The kinds follow the order of idOf: B for the client, K for the store, E for the staff
    // member. Both chains must agree, or a picked id ends up in the wrong condition.
    r.Kind = e == PEdt_DW ? QLatin1Char('B') : e == PEdt_CK ? QLatin1Char('K') : QLatin1Char('E');
    r.Mode = QLatin1Char('2');
    r.RootID = QStringLiteral("00000");
    r.Filter = e->text();
    QList<TPickedRecord> picked;
    // Without a picked record the id and the text both stay as they were.
    if (!SelectBasicProc(r, picked) || picked.isEmpty())
        return;
    *idOf(e) = picked.front().SelfID.trimmed();
    e->setText(picked.front().LongName);
}

bool TfrmFilterQueryCondition::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (k->modifiers() & Qt::ControlModifier)
                accept();
            else
                focusNextChild();
            // The key stops here and does not reach the dialog, where Qt would press the default
            // button on Enter.
            return true;
        }
    }
    return TfrmBaseForm::eventFilter(o, e);
}

TWareSerialCondition TfrmFilterQueryCondition::Current() const
{
    // A copy is changed below, so asking for the current condition leaves the picked ids in Values
    // alone.
    TWareSerialCondition c = Values;
    c.SerialNo = Edt_Sno->text();
    // An emptied edit names no record, whatever was picked before.
    if (PEdt_DW->text().trimmed().isEmpty())
        c.ClientID.clear();
    if (PEdt_CK->text().trimmed().isEmpty())
        c.StockID.clear();
    if (PEdt_ZY->text().trimmed().isEmpty())
        c.StaffID.clear();
    // 1 asks for the inbound movements, 2 for the outbound ones, 0 for both.
    c.FlowKind = RBbuy->isChecked() ? 1 : RBSale->isChecked() ? 2 : 0;
    return c;
}

bool ShowSerialQueryCondition(QString& SerialNo, QString& ClientID, QString& StockID, QString& StaffID, int& FlowKind)
{
    // The dialog's outcome travels as a map, so the key names written in the function below must
    // match those read afterwards. An empty map reads as not confirmed, with empty texts and flow
    // kind 0.
    const QVariant v = seam::askModal({QStringLiteral("SerialQueryCondition"), QStringLiteral("查询条件"), QString(), QString(), QString(), {}},
                                      [] {
                                          TfrmFilterQueryCondition f(QApplication::activeWindow());
                                          const bool ok = f.exec() == QDialog::Accepted;
                                          const TWareSerialCondition c = f.Current();
                                          return QVariant(QVariantMap{{QStringLiteral("Confirmed"), ok},
                                                                      {QStringLiteral("SerialNo"), c.SerialNo},
                                                                      {QStringLiteral("ClientID"), c.ClientID},
                                                                      {QStringLiteral("StockID"), c.StockID},
                                                                      {QStringLiteral("StaffID"), c.StaffID},
                                                                      {QStringLiteral("FlowKind"), c.FlowKind}});
                                      });
    // The dialog starts empty: what it held, also after a cancel, is the condition now.
    const QVariantMap m = v.toMap();
    SerialNo = m.value(QStringLiteral("SerialNo")).toString();
    ClientID = m.value(QStringLiteral("ClientID")).toString();
    StockID = m.value(QStringLiteral("StockID")).toString();
    StaffID = m.value(QStringLiteral("StaffID")).toString();
    FlowKind = m.value(QStringLiteral("FlowKind")).toInt();
    return m.value(QStringLiteral("Confirmed")).toBool();
}

// ---- the query ---------------------------------------------------------------------------------

TfrmQueryWareOrderNumber::TfrmQueryWareOrderNumber()
{
    setObjectName(QStringLiteral("frmQueryWareOrderNumber"));
    FormTitle = QStringLiteral("商品序列号查询");
    QueryOptions = qoLoadOnShow;
    TreeView->setVisible(false);
    tbEdit->ShowAs(QStringLiteral("查看单据"));
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    ShowDataSet = QueryDataSet;
    // The operator's own company is chosen at first: a branch's clerk lists his own serials,
    // not the head office's that head the list.
    LoadCompanyList(::GetCompanyID());
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    // Connected after LoadCompanyList, so filling the box triggers nothing. Until Open has
    // finished its first load a change posts no refresh either.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 600);
}

void TfrmQueryWareOrderNumber::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    MainGrid->ClearData();
    const QStringList captions = WareSerialColumns();
    MainGrid->InitColumns(int(captions.size()), {}, captions);
    MainGrid->SetCells(0, 0, captions[0]);
    // Four columns, because lnBillType, the highest column id stored there, is 3.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
    // Wide enough for a whole serial, a bill type's name and a date.
    MainGrid->SetColWidths(MainGrid->IndexOfColID(3), 170);
    MainGrid->SetColWidths(MainGrid->IndexOfColID(7), 90);
    MainGrid->SetColWidths(MainGrid->IndexOfColID(9), 84);
    MainGrid->SetRowCount(GridRowsFor(0));
}

bool TfrmQueryWareOrderNumber::LoadData()
{
    if (!TfrmBaseQueryForm::LoadData())
        return false;
    // Stays 0 after a failed load; TryApplyFilter sets the real count once the rows are in the
    // grid.
    LoadedRows = 0;
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QString company;
    // The form's own GetCompanyID gives the company chosen in this window; the global one used in
    // the constructor gives the operator's.
    GetCompanyID(company);
    // The condition below depends on its order: the call first, then the connection is handed to
    // the data set inside the comma expression, and only then is the set opened. A failure of
    // either step shows the same message.
    int result = 0;
    // The result is not examined: an empty answer is an empty grid.
    if (!CallQuerySerialNumbers(WareFlowQueryArgs(Condition, GetOperatorID(), company), result) ||
        (QueryDataSet->RemoteServer = DataModule1->ComConnect, !DataModule1->TryOpen(QueryDataSet))) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("数据库打开失败！"), QStringLiteral("myok"));
        return false;
    }
    TryApplyFilter();
    return true;
}

bool TfrmQueryWareOrderNumber::TryApplyFilter()
{
    // A closed set has no rows to copy, which is the state after each fill, so the grid is not
    // rebuilt from it.
    if (!QueryDataSet->Active())
        return TfrmBaseQueryForm::TryApplyFilter();
    // The base class runs before the count, so whatever it does to the data set holds for both
    // passes below.
    TfrmBaseQueryForm::TryApplyFilter();
    // A missing or null field reads as an empty text, which toInt and toLongLong turn into 0.
    auto text = [this](const char* f) {
        TField* x = QueryDataSet->FindField(QString::fromLatin1(f));
        return x && !x->IsNull() ? x->AsString().trimmed() : QString();
    };
    int n = 0;
    // A first pass counts the rows, so the grid gets its size once, before any cell is written.
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        ++n;
    MainGrid->BeginUpdate();
    MainGrid->SetRowCount(GridRowsFor(n));
    int row = 0;
    TStringExGridCore* link = MainGrid->LinkGrid();
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // The position in this list is the column id, so it must keep the order of
        // WareSerialColumns. SerialNo, for example, is the fourth entry and goes to column id 3,
        // which InitGrid makes 170 wide.
        const QStringList cells{QString::number(row), text("CodeName"),     text("PLongName"), text("SerialNo"),
                                text("BLongName"),    text("KLongName"),    text("ELongName"), text("BillTypeName"),
                                MovementText(text("Tag").toInt()), text("BillDate"), text("BillNumber"), text("Memo")};
        for (int c = 0; c < cells.size(); ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        if (link) {
            // A bill id of 0, null or missing means a movement without a bill; both bill cells are
            // then left empty instead of holding a zero.
            const bool bill = text("BillID").toLongLong() != 0;
            link->SetCellByColID(lnID, row, text("ID"));
            link->SetCellByColID(lnBillID, row, bill ? text("BillID") : QString());
            link->SetCellByColID(lnBillType, row, bill ? text("BillType") : QString());
        }
    }
    LoadedRows = row;
    MainGrid->EndUpdate();
    QueryDataSet->Close();
    return true;
}

// Writes straight into Condition, so a cancelled dialog replaces it as well, and the next refresh
// works with what the dialog held.
bool TfrmQueryWareOrderNumber::askCondition()
{
    return ShowSerialQueryCondition(Condition.SerialNo, Condition.ClientID, Condition.StockID, Condition.StaffID, Condition.FlowKind);
}

bool TfrmQueryWareOrderNumber::Open(int Module, const QString& WareID)
{
    ModuleID = Module;
    FilterField = QStringLiteral("WareID");
    FilterValue = WareID.trimmed();
    // The columns must exist before LoadData, which writes its cells by column id.
    InitGrid();
    if (!askCondition())
        return false;
    if (!LoadData())
        return false;
    Opened = true;
    return true;
}

void TfrmQueryWareOrderNumber::tbQueryClick()
{
    if (askCondition())
        LoadData();
}

void TfrmQueryWareOrderNumber::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    // TreeDown calls this handler without the button, so the button's visibility is checked here
    // as well.
    if (tbEdit->isVisible())
        ViewLinkedBill(MainGrid, lnBillID, lnBillType);
}

bool TfrmQueryWareOrderNumber::event(QEvent* e)
{
    // A posted refresh arrives here, so the reload runs from the event loop and not inside the
    // signal of the company box.
    if (e->type() == QueryRefreshEvent) {
        LoadData();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowWareSerialNoQuery(int Module, int Mode, const QString& WareID)
{
    Q_UNUSED(Mode);
    auto* f = new TfrmQueryWareOrderNumber;
    f->setAttribute(Qt::WA_DeleteOnClose);
    ShowMdiChild(f);
    // Open shows a modal dialog with its own event loop, in which this window can be closed and,
    // by WA_DeleteOnClose, deleted. The pointer is then null and close is not called.
    QPointer<TfrmQueryWareOrderNumber> alive(f);
    if (!f->Open(Module, WareID) && alive)
        f->close();
}
