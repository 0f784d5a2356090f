/*
 * Turns two server result sets, one narrowed by the search texts and one holding the stock
 * figures, into a single set of rows that the windows only filter and lay out. Open runs the
 * search and the first load; LoadData builds Columns, Totals and Rows. Moves along the tree go
 * through ShowLevel, which picks row indexes, to FillRows, which writes them to the grid. The link
 * grid carries each row's id, so clicks and buttons read the grid rather than Rows. Positions,
 * CurrentNode and the tree's selection describe one place and have to move together.
 */
#include "uQueryStockWareDistribute.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBasicInfoSearch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uServiceCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

namespace {
// Stands for the top class, and in the ledger and list calls for every store or every ware.
const QString kRoot = QStringLiteral("00000");
// Looked for in column 0 to tell a class row from a ware row, so it must match the text the row
// builder puts there.
const QString kClassMark = QStringLiteral(" ↓");
constexpr int kMaxPositions = 6;
// Counts the header row; the rows left over stay blank and have no id.
constexpr int kMinRows = 28;
} // namespace

// ---- what the distribution and its list share ---------------------------------------------------

TfrmDistributeBase::TfrmDistributeBase()
{
    cbDisplayZero = new QComboBox(this);
    cbDisplayZero->setObjectName(QStringLiteral("cbDisplayZero"));
    cbDisplayZero->addItems(DisplayZeroItems());
    // Set before the derived constructors connect their handlers, so it triggers no fill.
    cbDisplayZero->setCurrentIndex(dzAll);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        tl->addWidget(cbDisplayZero);
    QueryOptions = qoLoadOnShow;
    MainGrid->OnClick = [this] { UpdateButtons(); };
    resize(1100, 640);
}

// Reads the id from the link grid, not from Rows. A blank filler row gives an empty string, which
// callers take as nothing selected.
QString TfrmDistributeBase::CurrentID() const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(1, MainGrid->Row()).trimmed() : QString();
}

// Captions and Kinds run in parallel and are indexed by column id. Column 0, the row number, gets
// only its caption, so the loop starts at 1.
void TfrmDistributeBase::SetupColumns()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    MainGrid->InitColumns(int(Columns.Captions.size()), {}, Columns.Captions);
    MainGrid->SetCells(0, 0, Columns.Captions.value(0));
    const QFontMetrics fm(MainGrid->font());
    bool twoLines = false;
    for (int i = 1; i < int(Columns.Captions.size()); ++i) {
        TGridCol* c = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(i));
        const int kind = Columns.Kinds[size_t(i)];
        c->SetDataTypePro(kind == 1 ? dpQuantity : kind == 2 ? dpPrice : dpString);
        if (kind == 3)
            c->SetControlType(ctCurrency);
        twoLines = twoLines || Columns.Captions[i].contains(QLatin1Char('|'));
    }
    // A caption with a bar needs two text lines: a font height of 16 asks for 2 * 16 + 4 = 36. A
    // header that is already higher keeps its height.
    if (twoLines)
        MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 4));
    // Column 1 holds the row's id, which CurrentID reads back.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(2);
    MainGrid->AutoFitColWidths();
    MainGrid->EndUpdate();
}

// Show holds indexes into Rows, in display order. Columns must already be laid out by
// SetupColumns, as the types are set again from Kinds here.
void TfrmDistributeBase::FillRows(const std::vector<int>& Show, bool Quotient)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // A mask of the last fill made its columns plain text: the figures get their types back.
    for (int i = 1; i < int(Columns.Captions.size()); ++i) {
        const int kind = Columns.Kinds[size_t(i)];
        TGridCol* c = MainGrid->GridCols()->Items(MainGrid->IndexOfColID(i));
        c->SetDataTypePro(kind == 1 ? dpQuantity : kind == 2 ? dpPrice : dpString);
        c->SetControlType(kind == 3 ? ctCurrency : ctDefault);
    }
    // One row is added for the header: 3 rows to show give max(4, 28) = 28, and 40 give 41.
    MainGrid->SetRowCount(std::max(int(Show.size()) + 1, kMinRows));
    int n = 0;
    for (int i : Show) {
        const TDistRow& r = (*Rows)[size_t(i)];
        ++n;
        const std::vector<QString> texts = DistributionRowTexts(r, n, Totals, Quotient);
        for (int c = 0; c < int(texts.size()); ++c)
            MainGrid->SetCellByColID(c, n, texts[size_t(c)]);
        if (MainGrid->LinkGrid())
            MainGrid->LinkGrid()->SetCellByColID(1, n, r.SelfID);
    }
    // Without right 529 the protected columns are masked. This comes after the filling, since
    // texts written later would replace the mask.
    if (!CheckRight(529, 1, false))
        for (int c = 0; c < int(Columns.Captions.size()); ++c)
            if (DistributionColumnMasked(c, Columns.Captions[c]))
                MaskGridColumn(*MainGrid, c, 1);
    MainGrid->EndUpdate();
    // The buttons depend on the current row, so the row is set first. A caller that wants another
    // row must set it after this method.
    MainGrid->SetRow(1);
    UpdateButtons();
}

void TfrmDistributeBase::UpdateButtons()
{
    const bool any = !CurrentID().isEmpty();
    tbDetail->setEnabled(any);
    tbList->setEnabled(any);
}

void TfrmDistributeBase::OpenLedger(const QString& StoreID)
{
    // Without a ware or class id there is nothing to open, so blank rows are ignored.
    const QString ware = CurrentID();
    if (ware.isEmpty())
        return;
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("P"), 0, ACCOUNT_STOCK_GOODS_ID, ware, QString(), QString(), StoreID, kRoot, kRoot,
                  services::ServerConfig(QStringLiteral("PERIOD")).toString(), QString(), CompanyID},
                 QStringLiteral("明细账"));
}

void TfrmDistributeBase::tbDetailClick()
{
    // Checked before the store dialog, so the user is not asked for a store in vain.
    if (CurrentID().isEmpty())
        return;
    TPickedRecord store;
    if (!PickOneRecord(QLatin1Char('K'), 16, QString(), store))
        return;
    // A picked record with a blank id means every store.
    OpenLedger(store.SelfID.trimmed().isEmpty() ? kRoot : store.SelfID.trimmed());
}

// ---- the distribution -------------------------------------------------------------------------

TfrmQueryStockWareDistribute::TfrmQueryStockWareDistribute(QChar AMode) : Mode(AMode.toUpper())
{
    setObjectName(QStringLiteral("frmQueryStockWareDistribute"));
    FormTitle = QStringLiteral("商品库存分布表");
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbMemo->ShowAs(QStringLiteral("备忘录"));
    tbSerialNo->ShowAs(QStringLiteral("序列号"));
    tbQuery->ShowAs(QStringLiteral("搜索"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    BasicDataSet->ProviderName = QStringLiteral("BasicProvider");
    ShowDataSet = BasicDataSet;
    // Filled before cbxCompany is connected below, so filling the list starts no refresh.
    LoadCompanyList(QString());

    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    connect(tbList, &QAction::triggered, this, [this] { tbListClick2(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbSerialNo, &QAction::triggered, this, [this] { ShowWareSerialNumbers(CurrentID(), CompanyID); });
    connect(tbMemo, &QAction::triggered, this, [this] { ShowWareMemo(CurrentID()); });
    // A changed zero filter changes which rows are shown, so remembered row numbers no longer fit;
    // the view starts again at the top.
    connect(cbDisplayZero, &QComboBox::currentIndexChanged, this, [this] {
        Positions.clear();
        ShowLevel(kRoot);
    });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    // A right click below the header goes up one level; row 0 is the header and is left alone.
    MainGrid->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        if (b == Qt::RightButton && MainGrid->MouseCoord(x, y).Y > 0)
            TreeUp();
    };
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) {
        // Skips selections made by selectTreeNode, those made while the tree is loading before
        // Opened is set, and the single-ware view.
        if (m_walking || !n || !Opened || ListMode)
            return;
        // Ids grow by five characters a level. "0000100002" gives 10 / 5 = 2 remembered levels,
        // "00001" gives 1, and the root gives 5 / 5 - 1 = 0.
        const QString node = NodeRec(n).SelfID.trimmed();
        if (node.isEmpty())
            return;
        // The depth follows the chosen class; the rows above it are not remembered.
        Positions.assign(size_t(std::min(kMaxPositions, int(node.size()) / 5 - (node == kRoot ? 1 : 0))), {-1, -1});
        ShowLevel(node);
    });
}

TfrmQueryStockWareDistribute::~TfrmQueryStockWareDistribute() = default;

// A ware id switches to list mode and skips the search dialog. False means the search was
// cancelled or the load failed, and the caller then closes the form.
bool TfrmQueryStockWareDistribute::Open(int Module, const QString& WareID)
{
    ModuleID = Module;
    WareFilter = WareID.trimmed();
    FilterValue = WareFilter;
    FilterField = WareFilter.isEmpty() ? QString() : QStringLiteral("SelfID");
    ListMode = !WareFilter.isEmpty();
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    if (!ListMode && !ShowBasicInfoSearch(QLatin1Char('P'), SearchTexts, false))
        return false;
    LoadClassTree(kRoot, QLatin1Char('P'), QString());
    // Set only after the class tree is loaded, so the tree's own selection change does not try to
    // show a level without rows.
    Opened = true;
    if (!LoadData())
        return false;
    FillGrid();
    return true;
}

bool TfrmQueryStockWareDistribute::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Puts the cursor back on every way out of the method, the early returns included.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    GetCompanyID(CompanyID);
    const auto& t = SearchTexts;
    BasicDataSet->Close();
    // Starts at -1, so a call that never sets it counts as failed.
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryClassStat, GetOperatorID(), CompanyID, kRoot, QStringLiteral("AAAAAFT"), 0, t[0], t[1], t[2],
                              t[3], t[4], t[5], t[6], t[7], WareFilter, Var(result))
        || result != 0) {
        ShowMsg(QStringLiteral("错误"), QStringLiteral("系统提取数据失败，可能是服务器连接上的问题！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    BasicDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(BasicDataSet))
        return false;
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    // With setting 176 on, the figures are asked for under the root id instead of the operator's
    // own.
    const QString queryId = GetSysConfig(176) ? kRoot : GetOperatorID();
    int figures = 0;
    if (!DataModule1->TryCall(disp::QueryStockDistribution, queryId, CompanyID, QStringLiteral("AAAACGL('") + queryId + QStringLiteral("')"),
                              QString(), Var(figures)))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    // The first two fields are not figures, so two or fewer means there is no store column to
    // show.
    if (QueryDataSet->FieldCount() <= 2) {
        QueryDataSet->Close();
        BasicDataSet->Close();
        ShowMsg(QStringLiteral("提示"), QStringLiteral("当前没有设置仓库！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return false;
    }
    // The steps that can return early are all above, so a failed reload leaves the old Columns,
    // Totals and Rows matching each other.
    FigureNames.clear();
    for (int i = 2; i < QueryDataSet->FieldCount(); ++i)
        FigureNames << QueryDataSet->Fields(i)->FieldName();
    Columns.Captions = {QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                        QStringLiteral("型号"), QStringLiteral("产地"),     QStringLiteral("条码"),     QStringLiteral("零售价"),
                        QStringLiteral("最近进价")};
    // The fixed columns are all plain text. dcFirstFigure must equal the number of captions listed
    // above, or Kinds and Captions fall out of step.
    Columns.Kinds.assign(size_t(dcFirstFigure), 0);
    for (const QString& name : FigureNames) {
        Columns.Captions << DistributionFigureCaption(name, int(FigureNames.size()));
        Columns.Kinds.push_back(DistributionFigureKind(Columns.Captions.last()));
    }
    Totals = DistributionTotalsOf(FigureNames);
    SetupColumns();
    Positions.clear();
    TreeGrid = std::make_unique<TStringExGridCore>();
    // Joins both data sets into one tree with the class sums. They must stay open until this is
    // done; afterwards Rows holds what the grid needs and they are closed.
    FillTreeSumGrid(QLatin1Char('P'), BasicDataSet, QueryDataSet, TreeGrid.get(), int(FigureNames.size()), FigureNames, 0, true);
    Rows = DistributionRowsOf(*TreeGrid, int(FigureNames.size()));
    BasicDataSet->Close();
    QueryDataSet->Close();
    return true;
}

bool TfrmQueryStockWareDistribute::FillGrid()
{
    Positions.clear();
    ShowLevel(kRoot);
    return true;
}

// Changes the grid and CurrentNode only. Callers look after Positions and the tree selection, and
// set the row afterwards because FillRows resets it to 1.
void TfrmQueryStockWareDistribute::ShowLevel(const QString& Node)
{
    const QString node = Node.trimmed().isEmpty() ? kRoot : Node.trimmed();
    FillRows(DistributionLevel(*Rows, node, ListMode, cbDisplayZero->currentIndex()), true);
    CurrentNode = node;
}

void TfrmQueryStockWareDistribute::selectTreeNode(const QString& Node)
{
    // Without this flag the selection handler would overwrite Positions with unknown rows and fill
    // the level a second time.
    m_walking = true;
    if (QTreeWidgetItem* n = FindTreeNode(Node, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    m_walking = false;
}

// Opens a class one level deeper; on a ware row it asks for a store and opens the ledger instead.
void TfrmQueryStockWareDistribute::TreeDown()
{
    const int row = MainGrid->Row();
    const QString id = CurrentID();
    if (id.isEmpty())
        return;
    if (!MainGrid->GetCellByColID(0, row).contains(kClassMark)) {
        tbDetailClick();
        return;
    }
    // Below six levels the way back is not remembered: going up shows row 1.
    Positions.push_back(Positions.size() < size_t(kMaxPositions) ? std::pair{row, MainGrid->TopRow()} : std::pair{-1, -1});
    // Comes after the push above, because filling the grid moves the current row that has to be
    // remembered.
    ShowLevel(id);
    MainGrid->SetRow(1);
    selectTreeNode(id);
}

// Undoes one TreeDown: a class opened from row 7 with top row 3 left {7, 3}, so row 7 is selected
// again and row 3 scrolled to the top.
void TfrmQueryStockWareDistribute::TreeUp()
{
    if (ListMode)
        return;
    // An empty result means the top is already shown.
    const QString up = DistributionLevelUp(CurrentNode);
    if (up.isEmpty())
        return;
    ShowLevel(up);
    std::pair<int, int> at{-1, -1};
    if (!Positions.empty()) {
        at = Positions.back();
        Positions.pop_back();
    }
    // Fails for {-1, -1} and for a blank filler row, and then row 1 is selected.
    if (at.first >= 1 && at.first < MainGrid->RowCount() && !MainGrid->GetCellByColID(0, at.first).trimmed().isEmpty()) {
        MainGrid->SetRow(at.first);
        if (at.second >= 1 && at.second < MainGrid->RowCount())
            MainGrid->SetTopRow(at.second);
    } else {
        MainGrid->SetRow(1);
    }
    // FillRows judged the buttons by row 1; the current row may have moved since.
    UpdateButtons();
    selectTreeNode(up);
}

void TfrmQueryStockWareDistribute::tbListClick2()
{
    const int row = MainGrid->Row();
    const QString id = CurrentID();
    if (id.isEmpty())
        return;
    // 1 lists every ware, 2 the current class; other answers do nothing.
    const int chosen = SelectListOption(5, MainGrid->GetCellByColID(dcName, row).trimmed());
    if (chosen == 1) {
        ShowQueryStockWareDistributeList(ModuleID, Mode, *this, kRoot, CompanyID);
    } else if (chosen == 2) {
        if (MainGrid->GetCellByColID(0, row).contains(kClassMark))
            ShowQueryStockWareDistributeList(ModuleID, Mode, *this, id, CompanyID);
        else
            ShowMsg(QStringLiteral("错误"), QStringLiteral("对不起，只能对商品分类进行列表显示！"), QStringLiteral("myok"));
    }
}

void TfrmQueryStockWareDistribute::tbQueryClick()
{
    // Edits a copy, so cancelling leaves the last search in force for later refreshes.
    std::array<QString, 8> texts = SearchTexts;
    if (!ShowBasicInfoSearch(QLatin1Char('P'), texts, false))
        return;
    SearchTexts = texts;
    PostRefresh();
}

// ---- the list window --------------------------------------------------------------------------

TfrmQueryStockWareDistributeList::TfrmQueryStockWareDistributeList()
{
    setObjectName(QStringLiteral("frmQueryStockWareDistributeList"));
    FormTitle = QStringLiteral("商品库存分布列表");
    setProperty("EscCloses", true);
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbExit->ShowAs(QStringLiteral("退出"));
    tbList->setVisible(false);
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    TreeView->setVisible(false);
    // Opens the ledger for all stores at once, where the distribution asks for one.
    connect(tbDetail, &QAction::triggered, this, [this] { OpenLedger(kRoot); });
    connect(cbDisplayZero, &QComboBox::currentIndexChanged, this, [this] { ShowRows(); });
}

// Always asks for the flat list below Node and leaves out the average-cost quotient.
void TfrmQueryStockWareDistributeList::ShowRows()
{
    FillRows(DistributionLevel(*Rows, Node, true, cbDisplayZero->currentIndex()), false);
    // FillRows ends in UpdateButtons, which enables this button whenever a row has an id.
    tbList->setEnabled(false);
}

void TfrmQueryStockWareDistributeList::TreeDown()
{
    OpenLedger(kRoot);
}

// There is no level above a list, so going up closes the window.
void TfrmQueryStockWareDistributeList::TreeUp()
{
    close();
}

// ---- openers ----------------------------------------------------------------------------------

void ShowQueryStockWareDistribute(int Module, QChar Mode, const QString& WareID)
{
    auto* f = new TfrmQueryStockWareDistribute(Mode.isNull() ? QLatin1Char('P') : Mode);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Open can show dialogs that run their own event loop, in which the form may be deleted; the
    // pointer then turns null and f must not be touched.
    QPointer<TfrmQueryStockWareDistribute> alive(f);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool opened = f->Open(Module, WareID);
    QApplication::restoreOverrideCursor();
    if (!alive)
        return;
    if (!opened) {
        // The form deletes itself on close, so this also frees a form that was never shown.
        f->close();
        return;
    }
    ShowMdiChild(f);
    f->MainGrid->setFocus();
}

TfrmQueryStockWareDistributeList* ShowQueryStockWareDistributeList(int Module, QChar, const TfrmDistributeBase& From,
                                                                   const QString& Node, const QString& CompanyID)
{
    auto* f = new TfrmQueryStockWareDistributeList;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->ModuleID = Module;
    // There is no Open step here, so the opener sets the state itself.
    f->Opened = true;
    f->CompanyID = CompanyID;
    f->Node = Node;
    f->Rows = From.Rows;   // shared, never changed: a new load of the distribution makes new rows
    f->Columns = From.Columns;
    f->Totals = From.Totals;
    // Needs the copied Columns, and must run before ShowRows fills the cells.
    f->SetupColumns();
    // Taking over the zero filter would otherwise run ShowRows through the signal, before the
    // explicit call below.
    const QSignalBlocker quiet(f->cbDisplayZero);
    f->cbDisplayZero->setCurrentIndex(From.cbDisplayZero->currentIndex());
    f->setWindowTitle(f->FormTitle);
    f->lblCaption->setText(f->FormTitle);
    f->ShowRows();
    ShowMdiChild(f);
    return f;
}
