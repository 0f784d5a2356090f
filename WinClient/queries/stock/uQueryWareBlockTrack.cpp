/*
 * Lists the bills that moved one product within a date range, optionally narrowed by batch
 * numbers, and shows the product's stock in one store beside them. Open prepares the grid, asks
 * for the dates and then the product, and calls LoadData; a later query or refresh runs LoadData
 * again. LoadData has the server run the query and opens QueryDataSet, and TryApplyFilter copies
 * its rows into MainGrid, with the bill and store keys in the link grid at the same row numbers.
 * StockIn then reuses the same QueryDataSet, so the bill rows must be copied and the dataset
 * closed before any stock figure is read.
 */
#include "uQueryWareBlockTrack.h"
#include "BillTypeQueries.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QTreeWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QString kNoRows = QStringLiteral("没有找到符合条件的单据！");
const QColor kInfoBk(0xFF, 0xFF, 0xE1);

void tell(const QString& text)
{
    ShowMsg(QStringLiteral("提示"), text, QStringLiteral("myok"), QString(), QStringLiteral("info"));
}
} // namespace

// ---- the filter dialog --------------------------------------------------------------------------

TfrmEditWareBatTrack::TfrmEditWareBatTrack(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmEditWareBatTrack"));
    setWindowTitle(QStringLiteral("商品批号跟踪"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtWare = new QLineEdit(this);
    edtWare->setObjectName(QStringLiteral("edtWare"));
    // Typing is blocked because the query uses WareID, not this text; PickWare sets both together,
    // so the shown name matches the key.
    edtWare->setReadOnly(true);
    auto* pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("btnWare"));
    auto* wareRow = new QHBoxLayout;
    wareRow->addWidget(edtWare, 1);
    wareRow->addWidget(pick);
    form->addRow(QStringLiteral("商    品"), wareRow);
    dtpProduceDate = new QDateEdit(seam::now().date(), this);
    dtpProduceDate->setObjectName(QStringLiteral("dtpProduceDate"));
    dtpProduceDate->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    form->addRow(QStringLiteral("生产日期"), dtpProduceDate);
    edtBlockNumber = new QLineEdit(this);
    edtBlockNumber->setObjectName(QStringLiteral("edtBlockNumber"));
    form->addRow(QStringLiteral("批    号"), edtBlockNumber);
    lblGermNumber = new QLabel(BatchIWord, this);
    edtGermNumber = new QLineEdit(this);
    edtGermNumber->setObjectName(QStringLiteral("edtGermNumber"));
    form->addRow(lblGermNumber, edtGermNumber);
    lblInspectNO = new QLabel(BatchIIWord, this);
    edtInspectNO = new QLineEdit(this);
    edtInspectNO->setObjectName(QStringLiteral("edtInspectNO"));
    form->addRow(lblInspectNO, edtInspectNO);
    root->addLayout(form);
    auto* buttons = new QHBoxLayout;
    bbOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    bbOK->setObjectName(QStringLiteral("bbOK"));
    bbCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    bbCancel->setObjectName(QStringLiteral("bbCancel"));
    buttons->addStretch();
    buttons->addWidget(bbOK);
    buttons->addWidget(bbCancel);
    root->addLayout(buttons);
    connect(pick, &QPushButton::clicked, this, [this] { PickWare(); });
    connect(bbOK, &QPushButton::clicked, this, [this] { bbOKClick(); });
    connect(bbCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves to the next control (on the ware edit after opening the picker).
    for (QWidget* w : {static_cast<QWidget*>(edtWare), static_cast<QWidget*>(dtpProduceDate), static_cast<QWidget*>(edtBlockNumber),
                       static_cast<QWidget*>(edtGermNumber), static_cast<QWidget*>(edtInspectNO)})
        w->installEventFilter(this);
}

// Returning true swallows Enter. Otherwise the key would go on to the dialog, which presses its
// default button instead of moving to the next field.
bool TfrmEditWareBatTrack::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (o == edtWare)
                PickWare();
            focusNextChild();
            return true;
        }
    } else if (e->type() == QEvent::MouseButtonDblClick && o == edtWare) {
        PickWare();
        return true;
    }
    return TfrmBaseForm::eventFilter(o, e);
}

// A cancelled pick returns before anything is assigned, so the product chosen earlier stays with
// its name.
void TfrmEditWareBatTrack::PickWare()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('P'), 0, QString(), r))
        return;
    WareID = r.SelfID.trimmed();
    edtWare->setText(r.LongName);
}

// Only the product is required. The batch fields may stay empty, and without a product the dialog
// stays open with its entries kept.
void TfrmEditWareBatTrack::bbOKClick()
{
    if (WareID.isEmpty()) {
        tell(QStringLiteral("请选择一个商品！"));
        return;
    }
    accept();
}

TWareBatTrack TfrmEditWareBatTrack::Values() const
{
    // The braces fill TWareBatTrack by position, so this order must follow the order in which its
    // fields are declared. The date edit has no empty state, so the production date is always
    // filled in.
    return {WareID,
            edtWare->text(),
            dtpProduceDate->date().toString(QStringLiteral("yyyy-MM-dd")),
            edtBlockNumber->text().trimmed(),
            edtGermNumber->text().trimmed(),
            edtInspectNO->text().trimmed()};
}

// The dialog's answer travels as a map, so the keys written in the lambda must match the ones read
// below. Values is written only on success; on false the caller's copy is untouched.
bool EditWareBatTrack(TWareBatTrack& Values)
{
    seam::ModalRequest req{QStringLiteral("EditWareBatTrack"), QStringLiteral("商品批号跟踪"), QString(), QString(), QString(), {}};
    const QVariant v = seam::askModal(req, [] {
        TfrmEditWareBatTrack f(QApplication::activeWindow());
        // A cancelled dialog gives an invalid QVariant, which toMap turns into an empty map; the
        // missing "ware" entry then makes the function return false.
        if (f.exec() != QDialog::Accepted)
            return QVariant();
        const TWareBatTrack t = f.Values();
        return QVariant(QVariantMap{{QStringLiteral("ware"), t.WareID},
                                    {QStringLiteral("name"), t.WareName},
                                    {QStringLiteral("produce"), t.ProduceDate},
                                    {QStringLiteral("block"), t.BlockNumber},
                                    {QStringLiteral("germ"), t.GermNumber},
                                    {QStringLiteral("inspect"), t.InspectNO}});
    });
    const QVariantMap m = v.toMap();
    if (m.value(QStringLiteral("ware")).toString().trimmed().isEmpty())
        return false;
    Values = {m.value(QStringLiteral("ware")).toString().trimmed(),  m.value(QStringLiteral("name")).toString(),
              m.value(QStringLiteral("produce")).toString(),         m.value(QStringLiteral("block")).toString().trimmed(),
              m.value(QStringLiteral("germ")).toString().trimmed(), m.value(QStringLiteral("inspect")).toString().trimmed()};
    return true;
}

// ---- the tracking list --------------------------------------------------------------------------

TfrmQueryWareBlockTrack::TfrmQueryWareBlockTrack()
{
    setObjectName(QStringLiteral("frmQueryWareBlockTrack"));
    FormTitle = QStringLiteral("库存商品批次跟踪(销售、进货单据)");
    QueryOptions = qoLoadOnShow;
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbOpen->ShowAs(QStringLiteral("查看"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    TreeView->setVisible(false);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    lblWare = label("lblWare");
    lblBlock = label("lblBlock");
    lblStore = label("lblStore");
    lblStock = label("lblStock");
    // The labels go in before the layout's last item, and count() is read anew for each one, which
    // keeps their order. With three items present they land at positions 2, 3, 4 and 5, and the
    // old last item ends at 6.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QLabel* l : {lblWare, lblBlock, lblStore, lblStock})
            tl->insertWidget(tl->count() - 1, l);
    ShowDataSet = QueryDataSet;
    // The company list is filled before the combo box is connected below, so filling it cannot ask
    // for a refresh.
    LoadCompanyList(QString());
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    connect(tbOpen, &QAction::triggered, this, [this] { tbOpenClick(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        // A change of company reloads only after Open has a confirmed filter and the form is on
        // screen; before that there is nothing to query.
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1100, 600);
}

void TfrmQueryWareBlockTrack::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    MainGrid->ClearData();
    // The captions stand in column ID order, the same order as the cells array in TryApplyFilter.
    // A column added, removed or moved must be changed in both places and in the column IDs.
    const QStringList captions{QStringLiteral("编号"), QStringLiteral("日期"), QStringLiteral("单据编号"), QStringLiteral("摘要"),
                               QStringLiteral("经手人"), QStringLiteral("往来单位"), QStringLiteral("数量"), QStringLiteral("金额"),
                               QStringLiteral("生产企业"), QStringLiteral("生产日期"), QStringLiteral("批号"), ExpiryDateWord, BatchIWord,
                               BatchIIWord, QStringLiteral("仓库"), QStringLiteral("规格"), QStringLiteral("型号"), QStringLiteral("基本单位"),
                               QStringLiteral("单位联系人")};
    MainGrid->InitColumns(cColumns, {}, captions);
    MainGrid->SetCells(0, 0, captions[0]);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cQuantity))->SetDataTypePro(dpQuantity);
    MainGrid->GridCols()->Items(MainGrid->IndexOfColID(cAmount))->SetControlType(ctCurrency);
    // The link grid keeps three keys for each row: bill ID, bill type and store ID. tbOpenClick
    // and the row colouring read them from there.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    lblStore->setText(QStringLiteral("仓库："));
    lblStock->setText(QStringLiteral("库存数量："));
    // The column layout is loaded last, once the columns it applies to exist.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Returns true only when at least one bill reached the grid. A missing data module, a failed call,
// a failed open and an empty result all give false, and the callers answer each with the same
// "nothing found" message.
bool TfrmQueryWareBlockTrack::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    lblBlock->setText(QStringLiteral("批号："));
    // StockIn uses this dataset too, so it is closed and its parameters dropped before it serves
    // the bill list again.
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    int result = 0;
    // The result is not examined: a refusal leaves no rows.
    if (!DataModule1->TryCall(disp::QueryWareBatchTrack, GetOperatorID(), company, Filter.WareID, QString(), Filter.BlockNumber,
                              Filter.GermNumber, Filter.InspectNO, DateFrom, DateTo, Var(result)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    if (!QueryDataSet->IsEmpty()) {
        QueryDataSet->First();
        // The label shows the batch of the first row returned, not the one typed in the filter,
        // which may be empty.
        lblBlock->setText(QStringLiteral("批号：") + QueryDataSet->FieldByName(QStringLiteral("BlockNumber"))->AsString().trimmed());
    }
    return TryApplyFilter();
}

bool TfrmQueryWareBlockTrack::TryApplyFilter()
{
    // The dataset is closed once its rows are in the grid. A later call finds it inactive, keeps
    // the grid as it is and only reports whether row 1 has a date.
    if (!QueryDataSet->Active())
        return MainGrid->GetCellByColID(cDate, 1).trimmed().size() > 0;
    TfrmBaseQueryForm::TryApplyFilter();
    auto text = [this](const char* field) {
        TField* f = QueryDataSet->FindField(QString::fromLatin1(field));
        return f && !f->IsNull() ? f->AsString().trimmed() : QString();
    };
    auto number = [this](const char* field) {
        TField* f = QueryDataSet->FindField(QString::fromLatin1(field));
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    MainGrid->BeginUpdate();
    int row = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++row;
        // Row 0 holds the captions, so the grid needs row + 1 rows for the data plus one blank row
        // at the end. The first bill thus needs a row count of 3.
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
        // Receipts and issues read alike: quantities and amounts without their sign.
        const QString qty = RoundToKindStr(1, std::fabs(number("Quantity")));
        // The array index is the column ID. Writing by ID puts each value in its own column
        // wherever that column stands.
        const QString cells[cColumns] = {QString::number(row), text("Date"), text("Number"),
                                         text("DetailSummary") + QStringLiteral("  ") + qty + QLatin1Char(' ') + text("Unit1"),
                                         text("eLongName"), text("bLongName"), qty, RoundToKindStr(3, std::fabs(number("SumTo"))),
                                         text("Manufacture"), text("ProduceDate"), text("BlockNumber"), text("OverdueDate"),
                                         text("GermNumber"), text("InspectNO"), text("kLongName"), text("Standard"), text("WareType"),
                                         text("UnitName"), text("Linkman")};
        for (int c = 0; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, row, cells[c]);
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCellByColID(lBillID, row, text("BillID"));
            l->SetCellByColID(lBillType, row, text("BillType"));
            l->SetCellByColID(lStockID, row, text("StockID"));
        }
    }
    // At least 28 rows are kept so that a short list still fills the grid: 5 bills give 28 rows,
    // 40 bills give 42.
    MainGrid->SetRowCount(std::max(28, row + 2));
    // This must come before showStore, because StockIn loads the stock rows into the same dataset.
    // From here on everything is read back from the grids.
    QueryDataSet->Close();
    if (row > 0) {
        // Each load that finds bills goes back to the store of the first one, replacing a store
        // the user picked with tbStockClick.
        StoreID = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(lStockID, 1).trimmed() : QString();
        showStore(StoreID, MainGrid->GetCellByColID(cStore, 1).trimmed());
    }
    // Each row's background by its bill type; purchase amounts are none of a clerk's business.
    const bool costs = CheckRight(529, 1, false);
    for (int r = 1; r <= row; ++r) {
        const int group = billtypes::BatchTrackGroup(MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(lBillType, r).toInt() : 0);
        // A colour of -1 stands for the pale yellow kInfoBk and 0 leaves the row's background
        // alone; other values are colour numbers to convert.
        const int color = billtypes::BatchTrackColor(group);
        if (color == -1)
            MainGrid->SetRowColor(r, kInfoBk);
        else if (color != 0)
            MainGrid->SetRowColor(r, TColorToQColor(unsigned(color)));
        // The amount was already written above, so it is blanked here for users without the right,
        // before EndUpdate ends the batch of changes.
        if (!costs && billtypes::BatchTrackHidesAmount(group))
            MainGrid->SetCellByColID(cAmount, r, QString());
    }
    MainGrid->EndUpdate();
    return row > 0;
}

// Returns the product's quantity in one store. The call passes the product but no batch numbers. 0
// means either no matching row or a failed call, and the label does not tell them apart.
double TfrmQueryWareBlockTrack::StockIn(const QString& Store)
{
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!DataModule1)
        return 0;
    QString company;
    GetCompanyID(company);
    int result = 0;
    if (!DataModule1->TryCall(disp::QueryWareBatchStock, GetOperatorID(), company, GridMode, Filter.WareID, Var(result)))
        return 0;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return 0;
    // All stores is the row without a store.
    const QString wanted = Store.trimmed() == QLatin1String("00000") ? QString() : Store.trimmed();
    double q = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        if (QueryDataSet->FieldByName(QStringLiteral("StockID"))->AsString().trimmed() == wanted)
            q = QueryDataSet->FieldByName(QStringLiteral("Quantity"))->AsFloat();
    QueryDataSet->Close();
    return q;
}

void TfrmQueryWareBlockTrack::showStore(const QString& Store, const QString& Name)
{
    lblStore->setText(QStringLiteral("仓库：") + Name);
    lblStock->setText(QStringLiteral("库存数量：") + RoundToKindStr(1, StockIn(Store)));
}

bool TfrmQueryWareBlockTrack::askFilter()
{
    // The dates are edited in copies and the members are set only after both dialogs are
    // confirmed. Cancelling the second one therefore keeps the old dates together with the old
    // filter.
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("商品批号跟踪"), from, to, false))
        return false;
    TWareBatTrack f;
    if (!EditWareBatTrack(f))
        return false;
    // Ten characters keep just the day: "2024-05-01 00:00:00" becomes "2024-05-01". The print
    // dates are set alongside so that they match the queried range.
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    Filter = f;
    lblWare->setText(QStringLiteral("商品名称：") + f.WareName);
    return true;
}

// The grid must be set up before LoadData, which writes into its columns. A cancelled filter
// returns false silently, while an empty result returns false after a message.
bool TfrmQueryWareBlockTrack::Open(int Module, const QString& AFilterValue)
{
    ModuleID = Module;
    FilterField = QStringLiteral("WareID");
    FilterValue = AFilterValue;
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    InitGrid();
    if (!askFilter())
        return false;
    Opened = true;
    if (LoadData())
        return true;
    tell(kNoRows);
    return false;
}

void TfrmQueryWareBlockTrack::loadWithMessage()
{
    if (!LoadData())
        tell(kNoRows);
}

void TfrmQueryWareBlockTrack::RefreshMessage()
{
    loadWithMessage();
}

bool TfrmQueryWareBlockTrack::event(QEvent* e)
{
    // The refresh event is handled completely here and is not passed on to the base form.
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmQueryWareBlockTrack::tbQueryClick()
{
    // Cancelling leaves the present list and filter as they were.
    if (askFilter())
        loadWithMessage();
}

// Picking a store changes only the store and stock labels; the list of bills is neither reloaded
// nor filtered by it.
void TfrmQueryWareBlockTrack::tbStockClick()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('K'), 0, QString(), r))
        return;
    StoreID = r.SelfID.trimmed();
    showStore(StoreID, r.LongName);
}

void TfrmQueryWareBlockTrack::tbOpenClick()
{
    const int row = MainGrid->Row();
    TStringExGridCore* l = MainGrid->LinkGrid();
    // A blank row, or a missing link grid, gives 0 here and ends in the message below. Past that
    // check l cannot be null.
    const int bill = l ? l->GetCellByColID(lBillID, row).trimmed().toInt() : 0;
    if (bill == 0) {
        tell(QStringLiteral("请选择一张单据！"));
        return;
    }
    // OpenBillProc is a hook that may be unset, so it is tested before the call.
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看"));
        return;
    }
    OpenBillProc(nullptr, l->GetCellByColID(lBillType, row).toInt(), bill, QLatin1Char(' '), QLatin1Char('I'), 0, TBillCallback());
}

void ShowQueryWareBlockTrack(int Module, const QString& FilterValue)
{
    // The form is handed over together with its Open step as a callback; this function keeps no
    // pointer to it and does not delete it.
    auto* f = new TfrmQueryWareBlockTrack;
    ShowOpenedQueryForm(f, [f, Module, FilterValue] { return f->Open(Module, FilterValue); });
}
