/*
 * Shows the stock movements of wares for one store and period, either walked class by class or as
 * a flat list. Open asks for store, dates and search texts; LoadData then makes four server calls
 * and cl::BuildData merges their rows into the hidden GridData. ShowLevel draws from GridData
 * alone, so changing level, mode or filter needs no server call, while a new store, period or
 * search does. TreeDown and TreeUp keep the way back in Levels, which ShowLevel empties whenever
 * the top node is shown. The link grid carries the ware id of each drawn row, and the row actions
 * depend on it.
 */
#include "uQueryWareSelAndBuyChangeList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoSearch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include "uWareChangeListRules.h"
#include <QApplication>
#include <QTreeWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

namespace cl = changelist;

namespace {
// Id of the top node. ShowLevel puts it in place of a blank node, and pickStore reads the same
// text as the choice of all stores.
const QString kRoot = QStringLiteral("00000");
// Written behind the row number of a class row. TreeDown and tbDetailClick tell classes from wares
// by finding this mark in the label, so it must not turn up in any other row label.
const QString kClassMark = QStringLiteral(" ↓");
const QString kTitle = QStringLiteral("商品进销存变动表");

// A column that is absent or null gives an empty string, so callers need no check of their own.
QString fieldText(TClientDataSet* ds, const char* name)
{
    TField* f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}
// As fieldText, with 0 for an absent or null column.
double fieldNumber(TClientDataSet* ds, const char* name)
{
    TField* f = ds->FindField(QString::fromLatin1(name));
    return f && !f->IsNull() ? f->AsFloat() : 0;
}
} // namespace

// The filter box gets its items before its signal is connected, because filling an empty box
// already changes its index and would call ShowLevel on a grid without columns.
TfrmQueryWareSelAndBuyChangeList::TfrmQueryWareSelAndBuyChangeList()
{
    setObjectName(QStringLiteral("frmQueryWareSelAndBuyChangeList"));
    FormTitle = kTitle;
    QueryOptions = qoLoadOnShow;
    tbStock->ShowAs(QStringLiteral("仓库"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbQuery->ShowAs(QStringLiteral("查询"));
    tbDate->ShowAs(QStringLiteral("日期"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbExit->ShowAs(QStringLiteral("退出"));
    TreeView->setVisible(false);
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    ShowDataSet = BasicDataSet;
    GridData = std::make_unique<TStringExGridCore>();
    Label1 = new QLabel(QStringLiteral("条件过滤："), this);
    cbDisplayZero = new QComboBox(this);
    cbDisplayZero->setObjectName(QStringLiteral("cbDisplayZero"));
    cbDisplayZero->addItems(cl::DisplayItems());
    Label3 = new QLabel(QStringLiteral("查询仓库："), this);
    Label2 = new QLabel(QStringLiteral("全部仓库"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(Label1);
        tl->addWidget(cbDisplayZero);
        tl->addWidget(Label3);
        tl->addWidget(Label2);
    }
    LoadCompanyList(QString());
    connect(tbList, &QAction::triggered, this, [this] { tbListClick2(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbStock, &QAction::triggered, this, [this] { tbStockClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    // Goes back to the top in the current mode, since a class entered earlier may not pass the new
    // filter. Only GridData is read again.
    connect(cbDisplayZero, &QComboBox::currentIndexChanged, this, [this] { ShowLevel(ListMode, kRoot); });
    // Connected after LoadCompanyList, so filling the list cannot start a refresh. Later changes
    // count only once Open has set Opened and the form is visible.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    // A right click on a data row goes up one level; row 0 is the header and is left out.
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::RightButton && MainGrid->MouseCoord(x, y).Y > 0)
            TreeUp();
    };
    resize(1200, 680);
}

TfrmQueryWareSelAndBuyChangeList::~TfrmQueryWareSelAndBuyChangeList() = default;

// Builds the columns from the captions and kinds in the rules header. Column ids stay fixed while
// positions may differ, so each column is reached through IndexOfColID.
void TfrmQueryWareSelAndBuyChangeList::InitGrid()
{
    setUpdatesEnabled(false);
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    const QStringList& captions = cl::Captions();
    MainGrid->InitColumns(cl::cColumns, {}, captions);
    MainGrid->SetCells(0, 0, captions[0]);
    const QFontMetrics fm(MainGrid->font());
    // Leaves room for two lines of caption: with a font height of 16 the header is at least 2 * 16
    // + 4 = 36 high.
    MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 4));
    for (int c = 1; c < cl::cColumns; ++c) {
        TGridCol* col = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c));
        const int kind = cl::ColumnKind(c);
        if (kind == 1)
            col->SetDataTypePro(dpQuantity);
        else if (kind == 3)
            col->SetControlType(ctCurrency);
    }
    // Reference quantities are worked out whatever the setting; without it they stay hidden, also
    // from saved layouts and the layout dialog.
    if (!GetSysConfig(24))
        for (int c = cl::cColumns - 1; c >= 1; --c)
            if (cl::IsReferColumn(c)) {
                const int pos = MainGrid->IndexOfColID(c);
                MainGrid->GridCols()->Items(pos)->IsSystemID = true;
                MainGrid->HideColumn(pos);
            }
    // One hidden column is enough: it holds the SelfID of the ware or class drawn in the same row.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(1);
    MainGrid->EndUpdate();
    setUpdatesEnabled(true);
}

// Fills GridData only after all four calls have answered. The result of the base method is not
// used, and Levels is dropped because its rows belong to the old data.
bool TfrmQueryWareSelAndBuyChangeList::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    GridData->ClearData();
    GridData->SetRowCount(2);
    Levels.clear();
    // Without a period nothing is asked of the server and no message appears; GridData has just
    // been emptied, so the table stays blank.
    if (!DataModule1 || DateFrom.isEmpty() || DateTo.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor puts the cursor back on every way out, including the early returns through
    // failed().
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    QString company;
    GetCompanyID(company);
    const auto& t = SearchTexts;
    const QString op = GetOperatorID();
    // Any failed answer leaves the table empty rather than half filled.
    auto failed = [this] {
        BasicDataSet->Close();
        QueryDataSet->Close();
        GridData->ClearData();
        GridData->SetRowCount(2);
        ShowMsg(QStringLiteral("错误"), QStringLiteral("系统提取数据失败，可能是服务器连接上的问题！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    };
    BasicDataSet->Close();
    BasicDataSet->Params.Clear();
    // Starts as a failure, so a call that leaves the result unwritten is not taken for success;
    // only 0 lets the load go on.
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryClassStat, op, company, kRoot, QStringLiteral("AAAAAFT"), 1, t[0], t[1], t[2], t[3], t[4], t[5],
                              t[6], t[7], WareFilter, Var(result))
        || result != 0)
        return failed();
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(BasicDataSet))
        return failed();
    std::vector<cl::Ware> wares;
    wares.reserve(size_t(BasicDataSet->RecordCount()));
    for (BasicDataSet->First(); !BasicDataSet->Eof(); BasicDataSet->Next()) {
        cl::Ware w;
        w.CodeName = fieldText(BasicDataSet, "CodeName");
        w.LongName = fieldText(BasicDataSet, "LongName");
        w.Area = fieldText(BasicDataSet, "ProducingArea");
        w.Unit = fieldText(BasicDataSet, "UNITNAME");
        w.Standard = fieldText(BasicDataSet, "STANDARD");
        w.Type = fieldText(BasicDataSet, "WareTYPE");
        w.Barcode = fieldText(BasicDataSet, "BarCode");
        w.Brand = fieldText(BasicDataSet, "BrandName");
        w.Memo = fieldText(BasicDataSet, "Memo");
        w.SelfID = fieldText(BasicDataSet, "SelfID");
        w.ParentIndexID = fieldText(BasicDataSet, "ParentIndexID");
        w.ParentID = fieldText(BasicDataSet, "ParentID");
        w.NodeSum = int(fieldNumber(BasicDataSet, "NodeSum"));
        w.NodeIndex = int(fieldNumber(BasicDataSet, "NodeIndex"));
        wares.push_back(std::move(w));
    }
    BasicDataSet->Close();
    // A ware opened alone has no classes loaded: it is its own top.
    if (!WareFilter.isEmpty())
        for (cl::Ware& w : wares)
            if (w.SelfID == WareFilter)
                w.NodeIndex = 1;
    // The argument is a finished TryCall: it has run before fetch is entered, so the dataset opens
    // on the answer to that call.
    auto fetch = [this](bool called) {
        if (!called)
            return false;
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        return DataModule1->TryOpen(QueryDataSet);
    };
    // Reads the whole answer into a list and closes the dataset for the next fetch. The ware id
    // column differs between the two answers, hence the key argument.
    auto stockRows = [this](const char* key) {
        std::vector<cl::Stock> out;
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
            out.push_back({fieldText(QueryDataSet, key), fieldNumber(QueryDataSet, "Quantity"), fieldNumber(QueryDataSet, "ReferQuantity"),
                           fieldNumber(QueryDataSet, "SumTo")});
        QueryDataSet->Close();
        return out;
    };
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    if (!fetch(DataModule1->TryCall(disp::QueryWareChangeList, op, company, GridMode, DateFrom, DateTo, StoreID)))
        return failed();
    std::vector<cl::Move> moves;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        moves.push_back({fieldText(QueryDataSet, "WareID"), int(fieldNumber(QueryDataSet, "BILLTYPE")), fieldNumber(QueryDataSet, "Quantity"),
                         fieldNumber(QueryDataSet, "ReferQuantity"), fieldNumber(QueryDataSet, "SumTo")});
    QueryDataSet->Close();
    // The same call with a fixed text in place of the start date. Its rows are read as plain
    // quantities and sums per ware, without a bill type.
    if (!fetch(DataModule1->TryCall(disp::QueryWareChangeList, op, company, GridMode, QStringLiteral("9999999999"), DateTo, StoreID)))
        return failed();
    const std::vector<cl::Stock> after = stockRows("WareID");
    if (!fetch(DataModule1->TryCall(disp::QueryCurrentStock, op, company, GridMode, StoreID)))
        return failed();
    const std::vector<cl::Stock> current = stockRows("SelfID");
    cl::BuildData(*GridData, wares, moves, after, current);
    return true;
}

// Starts at the top node but keeps the current mode.
bool TfrmQueryWareSelAndBuyChangeList::FillGrid()
{
    ShowLevel(ListMode, kRoot);
    return true;
}

// Redraws the grid for one node, as its tree level or as a list. Showing the top node empties
// Levels, so TreeDown pushes its entry after this call and TreeUp puts its entries back.
void TfrmQueryWareSelAndBuyChangeList::ShowLevel(bool List, const QString& Node)
{
    const QString node = Node.trimmed().isEmpty() ? kRoot : Node.trimmed();
    if (node == kRoot)
        Levels.clear();
    ListMode = List;
    // The button names the view a click leads to, not the one on screen.
    tbList->setText(List ? QStringLiteral("树型") : QStringLiteral("列表"));
    setUpdatesEnabled(false);
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    const std::vector<int> rows = cl::ViewRows(*GridData, node, List, cbDisplayZero->currentIndex());
    // One row for the header plus the data, but at least 28: 5 wares give 28 rows, 40 wares give
    // 41.
    MainGrid->SetRowCount(std::max(28, int(rows.size()) + 1));
    int n = 0;
    for (int r : rows) {
        ++n;
        // Classes are marked in the tree only. In a list no row carries the mark, so TreeDown
        // opens the ledger for each of them.
        const bool isClass = !List && GridData->GetCells(cl::kNodeSum, r).toInt() >= 1;
        MainGrid->SetCellByColID(0, n, QString::number(n) + (isClass ? kClassMark : QString()));
        for (int c = 1; c < cl::cColumns; ++c) {
            const QString v = cl::ViewCell(*GridData, r, c);
            if (!v.isEmpty())
                MainGrid->SetCellByColID(c, n, v);
        }
        // Must use the same row number n as the visible grid; TreeDown, tbListClick2 and
        // tbDetailClick look the id up by row.
        if (MainGrid->LinkGrid())
            MainGrid->LinkGrid()->SetCellByColID(0, n, GridData->GetCells(cl::kSelfID, r));
    }
    // Without this right every third column is masked, counted from cOpen + 2: offsets 2, 5, 8 and
    // so on. It runs after the fill, as each redraw writes the cells anew.
    if (!CheckRight(529, 1, false))
        for (int c = cl::cOpen + 2; c < cl::cColumns; c += 3)
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->EndUpdate();
    setUpdatesEnabled(true);
    CurrentNode = node;
    MainGrid->SetRow(1);
}

// Enters a class row; a row without the class mark goes to the ledger instead.
void TfrmQueryWareSelAndBuyChangeList::TreeDown()
{
    const int row = MainGrid->Row();
    const QString label = MainGrid->GetCellByColID(0, row);
    if (!label.contains(kClassMark)) {
        tbDetailClick();
        return;
    }
    const QString id = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(0, row).trimmed() : QString();
    if (id.isEmpty())
        return;
    // Taken before ShowLevel, which overwrites CurrentNode and moves the selection to row 1.
    const Level from{CurrentNode, row, MainGrid->TopRow()};
    ShowLevel(false, id);
    Levels.push_back(from);
}

// Returns to the level the current one was entered from and selects the old row again. Does
// nothing in a list or at the top.
void TfrmQueryWareSelAndBuyChangeList::TreeUp()
{
    if (ListMode || Levels.empty())
        return;
    const Level back = Levels.back();
    Levels.pop_back();
    // ShowLevel clears Levels when the level returned to is the top, so the remaining entries are
    // held in a copy and restored.
    const std::vector<Level> keep = Levels;
    ShowLevel(false, back.Node);
    Levels = keep;
    // A remembered row beyond the redrawn grid is skipped, and row 1 from ShowLevel stays
    // selected.
    if (back.Row >= 1 && back.Row < MainGrid->RowCount())
        MainGrid->SetRow(back.Row);
    if (back.TopRow >= 1 && back.TopRow < MainGrid->RowCount())
        MainGrid->SetTopRow(back.TopRow);
}

// From a list it goes straight back to the top of the tree. From the tree it asks first: choice 1
// lists everything, choice 2 only what lies under the selected row.
void TfrmQueryWareSelAndBuyChangeList::tbListClick2()
{
    if (ListMode) {
        QueryDataSet->SetFilter(QString());
        ShowLevel(false, kRoot);
        return;
    }
    const int row = MainGrid->Row();
    const int chosen = SelectListOptionText(2, QStringLiteral("请选择列表方式"), QStringLiteral("全部列表"),
                                            QStringLiteral("部分列表(") + MainGrid->GetCellByColID(2, row).trimmed() + QLatin1Char(')'),
                                            QString());
    if (chosen <= 0)
        return;
    QString node = kRoot;
    if (chosen == 2) {
        node = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(0, row).trimmed() : QString();
        if (node.isEmpty()) {
            ShowMsg(QStringLiteral("错误"), QStringLiteral("没有选择商品，不能查看部分列表！"), QStringLiteral("myok"), QString(),
                    QStringLiteral("stop"));
            return;
        }
    }
    ShowLevel(true, node);
}

// Opens the ledger of the selected ware with the current store and company. Rows without a number
// and class rows are ignored.
void TfrmQueryWareSelAndBuyChangeList::tbDetailClick()
{
    const int row = MainGrid->Row();
    const QString label = MainGrid->GetCellByColID(0, row).trimmed();
    if (label.isEmpty() || label.contains(kClassMark.trimmed()))
        return;
    QString company;
    GetCompanyID(company);
    const QString ware = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(0, row).trimmed() : QString();
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("P"), 0, ACCOUNT_STOCK_GOODS_ID, ware, QString(), QString(), StoreID, QString(), QString(),
                  QString(), QString(), company},
                 QStringLiteral("明细账"));
}

// Store id, name and label change together and only after a valid choice, so cancelling keeps the
// former store. Nothing is loaded here; that is left to the callers.
bool TfrmQueryWareSelAndBuyChangeList::pickStore()
{
    TPickedRecord r;
    if (!PickOneRecord(QLatin1Char('K'), 25, QString(), r) || r.SelfID.trimmed().isEmpty())
        return false;
    StoreID = r.SelfID.trimmed();
    StoreName = StoreID == kRoot ? QStringLiteral("全部仓库") : r.LongName;
    Label2->setText(StoreName);
    return true;
}

void TfrmQueryWareSelAndBuyChangeList::setCaption()
{
    setWindowTitle(kTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
    lblCaption->setText(windowTitle());
}

// The result of LoadData is not needed: after a failure GridData is empty and ShowLevel draws an
// empty table.
void TfrmQueryWareSelAndBuyChangeList::reloadAndShow()
{
    LoadData();
    // The list survives a reload only when the form was opened for one ware; otherwise the view
    // returns to the tree.
    ShowLevel(ListMode && !WareFilter.isEmpty(), kRoot);
    setCaption();
}

// Columns must exist before a saved layout is applied to them. Cancelling the store or the search
// makes the caller close the form, while cancelling the dates leaves it open.
bool TfrmQueryWareSelAndBuyChangeList::Open(int Module, const QString& WareID)
{
    ModuleID = Module;
    WareFilter = WareID.trimmed();
    FilterValue = WareFilter;
    FilterField = QStringLiteral("SelfID");
    setWindowTitle(kTitle);
    lblCaption->setText(kTitle);
    InitGrid();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    if (!pickStore())
        return false;
    Opened = true;
    QString from, to;
    if (!SelectDateRange(QStringLiteral("确定时间段"), from, to, false))
        return true;   // open and empty until the date button gives a period
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), SearchTexts, false))
        return false;
    // One ware has no classes above it loaded: its row shows in the list.
    ListMode = !WareFilter.isEmpty();
    reloadAndShow();
    return true;
}

// Works on copies, so cancelling keeps the old period. The first 10 characters of each answer are
// kept, as in Open.
void TfrmQueryWareSelAndBuyChangeList::tbDateClick()
{
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("确定时间段"), from, to, false))
        return;
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    reloadAndShow();
}

void TfrmQueryWareSelAndBuyChangeList::tbStockClick()
{
    // Without a period the new store is only remembered; the date button does the first load.
    if (pickStore() && !DateFrom.isEmpty())
        reloadAndShow();
}

void TfrmQueryWareSelAndBuyChangeList::tbQueryClick()
{
    // The dialog edits a copy, so cancelling does not disturb the search texts of the loaded data.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), texts, false))
        return;
    SearchTexts = texts;
    PostRefresh();
}

// The form deletes itself when closed, so the pointer is tested before close() is called on a form
// that may already be gone when Open returns.
void ShowQueryWareSelAndBuyChangeList(int Module, const QString& WareID)
{
    auto* f = new TfrmQueryWareSelAndBuyChangeList;
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryWareSelAndBuyChangeList> alive(f);
    ShowMdiChild(f);
    const bool opened = f->Open(Module, WareID);
    if (alive && !opened)
        f->close();
}
