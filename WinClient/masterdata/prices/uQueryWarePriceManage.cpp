/*
 * Shows the wares and classes under a tree node with their sale, purchase and cost prices, and
 * lets an operator edit, generate or import those prices. A refresh has two steps: LoadPrices has
 * the server prepare rows for the node, conditions and period and opens them in QueryDataSet, then
 * FillGrid filters them into MainGrid. RowValues runs parallel to the grid rows and keeps cost and
 * purchase prices, because their cells may be masked for an operator without the cost right; the
 * link grid holds the node IDs. Navigation and toolbar handlers change shared state such as
 * CurrentNodeID, Conditions, Compare and the margin range, then request a refresh.
 */
#include "uQueryWarePriceManage.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPriceDialogs.h"
#include "uPriceGeneratorRun.h"
#include "uPriceImportRules.h"
#include "uPriceServerCalls.h"
#include "uSeams.h"
#include "uSheetReader.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

// Opens the single-ware analysis for a module, ware and company. It starts out empty, and calling
// an empty std::function throws, so tbAnalyseClick tests it first.
std::function<void(int Module, const QString& WareID, const QString& CompanyID)> ShowQuerySingleWareAnalyProc;

namespace {

using F = TfrmQueryWarePriceManage;
namespace P = args::QueryWarePrices;

// The grid columns of the 19 prices in the editor's order.
const int kPriceCols[19] = {F::cRetail, 7, 8, 9, 10, 11, 12, F::cIntoPrice, 19, 20, 21, F::cMinPrice, F::cShopPrice,
                            F::cAllotPrice, 22, 23, 24, 25, 26};
// The generator's twelve prices, in formula order.
const int kFormulaCols[prices::kFormulaCount] = {7, 8, 9, 10, F::cMinPrice, F::cShopPrice, F::cAllotPrice, 22, 23, 24, 25, 26};
// Columns hidden from an operator without the cost right.
const int kCostCols[] = {F::cIntoPrice, F::cCost, F::cWholesaleMargin, F::cIntoPriceHis, 19, 20, 21, F::cIntoDiff, F::cRetailDiff,
                         F::cRetailMargin};

// Takes a column ID as listed in kCostCols, not a visible position. WriteRowPrices relies on it to
// leave masked cells untouched.
bool isCostCol(int col)
{
    return std::find(std::begin(kCostCols), std::end(kCostCols), col) != std::end(kCostCols);
}

void info(const QString& text)
{
    ShowMsg(QStringLiteral("提示信息"), text, QStringLiteral("myok"));
}

} // namespace

TfrmQueryWarePriceManage::TfrmQueryWarePriceManage()
{
    setObjectName(QStringLiteral("frmQueryWarePriceManage"));
    FormTitle = QStringLiteral("商品物价管理");
    QueryOptions = 0;
    ColumnCount = cColumns;
    const char* const caps[cColumns] = {"行号", "商品编号", "商品名称", "商品型号", "商品产地", "商品规格", "零售价", "预设售价1",
                                        "预设售价2", "预设售价3", "预设售价4", "预设售价5", "预设售价6", "最低售价", "自营配送价",
                                        "加盟配送价", "商品成本", "最近进价", "上次进价", "最近进价1", "最近进价2", "最近进价3",
                                        "会员价1", "会员价2", "会员价3", "会员价4", "会员价5", "进价差额", "进零差额", "批发毛利率％",
                                        "零售毛利率％", "数量", "商品单位", "备注"};
    // Starts at 1, so column 0 gets no caption or type here. Columns 6 to 26 are the 21 prices
    // under the common caption prefix; 27 to 30, the differences and margins, are typed as prices
    // too but carry no prefix.
    for (int i = 1; i < cColumns; ++i) {
        const QString c = QString::fromUtf8(caps[i]);
        ColCaptions[size_t(i)] = (i >= 6 && i <= 26) ? QStringLiteral("商品价格|") + c : c;
        ColDataTypes[size_t(i)] = (i >= 6 && i <= 30) ? dpPrice : dpString;
    }
    // Must follow the loop, which has just typed this column as a string.
    ColDataTypes[cQuantity] = dpQuantity;
    LinkColumnCount = 5;
    tbFiltrate->setVisible(false);
    tbSelect->ShowAs(QStringLiteral("商品"));
    tbQuery->ShowAs(QStringLiteral("查询商品"));
    tbDate->ShowAs(QStringLiteral("日期段"));
    tbJob->ShowAs(QStringLiteral("毛利查询"));
    tbCompare->ShowAs(QStringLiteral("进价比对"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbEdit->ShowAs(QStringLiteral("修改物价"));
    tbAdd->ShowAs(QStringLiteral("生成物价"));
    tbCommit->ShowAs(QStringLiteral("导入物价"));
    tbAnalyse->ShowAs(QStringLiteral("单品分析"));
    tbDel->ShowAs(QStringLiteral("删除"));
    lblFiltrate = new QLabel(QStringLiteral("过滤条件："), this);
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    cbxFiltrate->addItems({QStringLiteral("全部商品"), QStringLiteral("进价差异商品")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->addWidget(lblFiltrate);
        tl->addWidget(cbxFiltrate);
    }
    // Connected after addItems, because filling an empty combo box changes its index from -1 to 0
    // and would otherwise request a refresh during construction.
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this, [this] { PostRefresh(); });
    // LoadCompanyList at the end of the constructor fills this box and can change its index; the
    // Opened test keeps that from starting a query before the form is in use.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    connect(tbSelect, &QAction::triggered, this, [this] { tbSelectClick(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbDate, &QAction::triggered, this, [this] { tbDateClick(); });
    connect(tbJob, &QAction::triggered, this, [this] { tbJobClick(); });
    connect(tbCompare, &QAction::triggered, this, [this] { tbCompareClick(); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbAdd, &QAction::triggered, this, [this] { tbAddClick(); });
    connect(tbCommit, &QAction::triggered, this, [this] { tbCommitClick(); });
    connect(tbAnalyse, &QAction::triggered, this, [this] { tbAnalyseClick(); });
    WireDrillGrid(MainGrid, [this] { GridEnter(); }, [this] { LevelUp(); });
    // The two buttons are enabled by row content first and ApplyButtonRights comes last, since it
    // only takes buttons away. In the reverse order a click on a filled row would re-enable
    // editing for an operator without the right.
    MainGrid->OnClick = [this] {
        const bool row = !IsGridRowEmpty(MainGrid, MainGrid->Row());
        tbEdit->setEnabled(row);
        tbAnalyse->setEnabled(row);
        ApplyButtonRights();
    };
    connect(TimerTree, &QTimer::timeout, this, [this] { TreeNodeChosen(); });
    resize(1000, 600);
    FormCreate();
    LoadCompanyList(::GetCompanyID());
}

// Hides prepared prices 4 to 6 (columns 10 to 12) and purchase prices 1 to 3 (19 to 21) unless
// system setting 50 is on. The two difference columns start hidden as well; FillGrid shows them
// while Compare is on.
void TfrmQueryWarePriceManage::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    if (!GetSysConfig(50))
        for (int c : {10, 11, 12, 19, 20, 21})
            ColHidden[size_t(c)] = true;
    ColHidden[cIntoDiff] = ColHidden[cRetailDiff] = true;
}

// Reads the link grid that runs beside the visible one: column 1 is SelfID, 2 ParentID, 3
// NodeIndex, 4 NodeSum, as FillGrid writes them. Without a link grid the result is empty, which
// callers treat as a row without a ware.
QString TfrmQueryWarePriceManage::Link(int Col, int Row) const
{
    return MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCellByColID(Col, Row).trimmed() : QString();
}

// The cost right decides both what is displayed and what is sent: masking in FillGrid, the zeroed
// purchase prices in tbEditClick, and the flag given to the generator and the import merge.
bool TfrmQueryWarePriceManage::SeesCost() const
{
    return CheckRight(529, 1, false);
}

bool TfrmQueryWarePriceManage::LoadData()
{
    return LoadPrices(CurrentNodeID);
}

// Returns true only when QueryDataSet is open on the new rows. ShowWarePriceManage calls it
// directly with the chosen node, because it needs the result to decide whether the form stays
// open.
bool TfrmQueryWarePriceManage::LoadPrices(const QString& Node)
{
    TfrmBaseQueryForm::LoadData();
    // Cleared before anything can fail. After a failed load the grid may still show rows while
    // RowValues is empty, which is why readers compare the row with its size before indexing.
    RowValues.clear();
    QueryDataSet->Close();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    const QString pattern = prices::NodePattern(Node);
    int result = -1;
    bool called;
    // Both branches have the server prepare rows for the same node, conditions and period; they
    // differ in the procedure called. The result code is checked and the rows are opened in common
    // code below.
    if (Compare) {
        called = DataModule1->TryCall(disp::QueryWarePriceCompare, GetOperatorID(), company, QStringLiteral("R"), pattern, Conditions[0],
                                      Conditions[1], Conditions[2], Conditions[3], Conditions[4], Conditions[5], 0, 0, 0, 0, PeriodFrom,
                                      PeriodTo, 0, 0, 0, 0, 0, 0, 0, 0, Var(result));
    } else {
        // The list is sized to the full parameter count with zeros, so slots not assigned below,
        // such as the prices, go out as 0 in mode R.
        QVariantList a(P::Count, 0);
        a[P::OperatorID] = GetOperatorID();
        a[P::CompanyID] = company;
        a[P::Mode] = QStringLiteral("R");
        a[P::NodePattern] = pattern;
        // Relies on six consecutive argument slots starting at P::Code, in the same order as
        // Conditions. Reordering either side would send a condition to the wrong parameter.
        for (int i = 0; i < 6; ++i)
            a[P::Code + i] = Conditions[size_t(i)];
        a[P::From] = PeriodFrom;
        a[P::To] = PeriodTo;
        result = CallQueryWarePrices(a);
        called = true;
    }
    // -1 is a failed access and -2 means no data; each has its own message. Any other negative
    // code, or rows that cannot be opened, is reported as a failed access further down.
    if (!called || result == -1) {
        info(QStringLiteral("数据库访问失败！"));
        return false;
    }
    if (result == -2) {
        info(QStringLiteral("数据库中没有数据！"));
        return false;
    }
    if (result < 0 || !OpenPreparedPriceRows(QueryDataSet)) {
        info(QStringLiteral("数据库访问失败！"));
        return false;
    }
    return true;
}

// Rebuilds the grid from QueryDataSet, so LoadPrices has to run first. Rows can drop out twice: by
// purchase difference before they are written, and by margin after their cells are filled.
bool TfrmQueryWarePriceManage::FillGrid()
{
    TryApplyFilter();
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    MainGrid->SetRowCount(2);
    RowValues.assign(1, TRowValues());
    const bool onlyDifferent = cbxFiltrate->currentIndex() == 1;
    // A field missing from the result set reads the same as a NULL one: empty text, and therefore
    // 0 through num. The two load procedures can thus return different columns without breaking
    // the fill.
    auto text = [this](const char* name) {
        TField* f = QueryDataSet->FindField(QString::fromLatin1(name));
        return (!f || f->IsNull()) ? QString() : f->AsString().trimmed();
    };
    auto num = [&](const char* name) { return StrToFloatDef0(text(name)); };
    static const char* const priceFields[] = {"PriceRetail", "PrepPrice1", "PrepPrice2", "PrepPrice3", "PrepPrice4", "PrepPrice5",
                                              "PrepPrice6",  "MINPRICE",   "ShopPrice",  "AllotPrice", "COSTPRICE",  "IntoPrice",
                                              "IntoPriceHis", "IntoPrice1", "IntoPrice2", "IntoPrice3", "MemberPrice1", "MemberPrice2",
                                              "MemberPrice3", "MemberPrice4", "MemberPrice5"};
    // n is the next free grid row, starting at 1 because row 0 is the header. It advances only
    // when a row is kept.
    int n = 1;
    for (QueryDataSet->First(); QueryDataSet->Active() && !QueryDataSet->Eof(); QueryDataSet->Next()) {
        const double into = num("IntoPrice"), his = num("IntoPriceHis");
        if (onlyDifferent && !prices::HasPurchaseDifference(into, his))
            continue;
        // Keeps one spare row below the one being written. With n = 5 and 6 rows, the count grows
        // to 7, so rows 5 and 6 both exist.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        MainGrid->SetCellByColID(cCode, n, text("CodeName"));
        MainGrid->SetCellByColID(cName, n, text("LongName"));
        MainGrid->SetCellByColID(cType, n, text("WareTYPE"));
        MainGrid->SetCellByColID(cArea, n, text("ProducingArea"));
        MainGrid->SetCellByColID(cStandard, n, text("STANDARD"));
        // priceFields follows the grid's column order, so index i lands in column cRetail + i:
        // index 0 is column 6, index 7 (MINPRICE) column 13, index 20 (MemberPrice5) column 26.
        // This is not the editor's order in kPriceCols.
        for (int i = 0; i < 21; ++i)
            MainGrid->SetCellByColID(cRetail + i, n, RoundToKindStr(2, num(priceFields[i])));
        const double retail = num("PriceRetail"), cost = num("COSTPRICE");
        MainGrid->SetCellByColID(cIntoDiff, n, prices::PriceDifferenceText(into, his));
        MainGrid->SetCellByColID(cRetailDiff, n, prices::PriceDifferenceText(retail, into));
        MainGrid->SetCellByColID(cWholesaleMargin, n, prices::MarginText(cost, num("PrepPrice1")));
        MainGrid->SetCellByColID(cRetailMargin, n, prices::MarginText(cost, retail));
        MainGrid->SetCellByColID(cQuantity, n, RoundToKindStr(1, num("Quantity")));
        MainGrid->SetCellByColID(cUnit, n, text("UnitName0"));
        MainGrid->SetCellByColID(cMemo, n, text("Memo"));
        if (TStringExGridCore* link = MainGrid->LinkGrid()) {
            link->SetCellByColID(1, n, text("SelfID"));
            link->SetCellByColID(2, n, text("ParentID"));
            link->SetCellByColID(3, n, text("NodeIndex"));
            link->SetCellByColID(4, n, text("NodeSum"));
        }
        // A node with children is a class. The flag keeps class rows out of price generation, and
        // meeting one records the current node in Levels for the drill navigation.
        const bool isClass = StrToIntDef0(text("NodeSum")) > 0;
        if (isClass)
            Levels.Record(CurrentNodeID);
        MainGrid->SetCellByColID(0, n, QString::number(n));
        // Slot 0 is a dummy, so RowValues is indexed by grid row number. The numbers are stored
        // here because masking later hides them in the cells.
        RowValues.resize(size_t(n) + 1);
        RowValues[size_t(n)] = {cost, into, his, isClass};
        // Tests the margin texts just written, so it has to run before the cost columns are
        // masked. A refused row is wiped in both grids and n stays put, so the next record reuses
        // it: if the second of three records is refused, the first and third end up in rows 1 and
        // 2.
        if (!prices::KeptByMargin(MarginKind, MarginLow, MarginHigh, StrToFloatDef0(MainGrid->GetCellByColID(cWholesaleMargin, n)),
                                  StrToFloatDef0(MainGrid->GetCellByColID(cRetailMargin, n)))) {
            MainGrid->ClearRow(n);
            if (MainGrid->LinkGrid())
                MainGrid->LinkGrid()->ClearRow(n);
            continue;
        }
        ++n;
    }
    RowValues.resize(size_t(n) + 1);
    // Pads a short result to 28 rows, so blank rows below the data are normal; loops over the grid
    // must skip rows with an empty link ID.
    MainGrid->SetRowCount(std::max(28, n + 1));
    // Masks after the loop, once the margins have been computed and filtered on. Masking earlier
    // would make the margin filter read masked text.
    if (!SeesCost())
        for (int c : kCostCols)
            MaskGridColumn(*MainGrid, c, 1);
    // The difference columns follow the Compare switch on each fill. The lookup goes by column ID
    // because show and hide need the current position; a negative position means the column is not
    // in the grid.
    for (int c : {int(cIntoDiff), int(cRetailDiff)}) {
        const int pos = MainGrid->IndexOfColID(c);
        if (pos < 0)
            continue;
        MainGrid->GridCols()->Items(pos)->IsSystemID = !Compare;
        Compare ? MainGrid->ShowColumn(pos) : MainGrid->HideColumn(pos);
    }
    MainGrid->EndUpdate();
    return true;
}

// Only disables, never enables, so it must be called after any code that enables buttons by row.
// Editing needs a run mode other than 'c', an online connection and right 3 of the form's module.
void TfrmQueryWarePriceManage::ApplyButtonRights()
{
    const bool may = RunMode != QLatin1Char('c') && OnlineMode() && CheckRight(Module, 3, false);
    if (may)
        return;
    for (TTBItem* i : {tbAdd, tbEdit, tbAnalyse, tbDel, tbJob, tbCompare, tbCommit})
        i->setEnabled(false);
}

// Compares the company chosen on this form with the operator's own and explains a refusal to the
// user. Callers just return on false, without a second message.
bool TfrmQueryWarePriceManage::CompanyAllowed()
{
    QString company;
    GetCompanyID(company);
    if (prices::IsOtherCompany(GetOperatorID(), company, ::GetCompanyID())) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"), QStringLiteral("myok"));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- navigation

void TfrmQueryWarePriceManage::GridEnter()
{
    // Entering a row opens the editor when NodeSum is 0 and goes one level down when it is
    // positive. Padding rows have no ID and are ignored.
    const int row = MainGrid->Row();
    if (Link(1, row).isEmpty())
        return;
    if (StrToIntDef0(Link(4, row)) <= 0)
        tbEditClick();
    else
        DrillInto(row);
}

void TfrmQueryWarePriceManage::DrillInto(int Row)
{
    CurrentNodeID = Link(1, Row);
    Levels.Down();
    PostRefresh();
    SelectTreeNode(CurrentNodeID);
}

void TfrmQueryWarePriceManage::LevelUp()
{
    QString node;
    if (!Levels.Up(node))
        return;
    // Reached only when Levels had a node to return to; at the top, Up fails and the view stays as
    // it is.
    CurrentNodeID = node;
    PostRefresh();
    SelectTreeNode(node);
}

void TfrmQueryWarePriceManage::SelectTreeNode(const QString& ID)
{
    // Selecting the node for the user's eye must not start the tree's own refresh.
    const bool ready = TreeReady;
    TreeReady = false;
    if (QTreeWidgetItem* n = FindTreeNode(ID, QStringLiteral("SelfID")))
        TreeView->setCurrentItem(n);
    // Restores the earlier value instead of setting true, so a call made before the form has
    // finished opening does not switch the tree on too soon.
    TreeReady = ready;
    lblStatus->setText(GetTreePath());
}

// Runs when TimerTree fires and takes its node from the tree's current item. A hidden tree, no
// selection or a node without an ID leaves the view unchanged.
void TfrmQueryWarePriceManage::TreeNodeChosen()
{
    QTreeWidgetItem* n = TreeView->currentItem();
    if (TreeView->isHidden() || !n || NodeRec(n).SelfID.isEmpty())
        return;
    CurrentNodeID = NodeRec(n).SelfID;
    int depth = 0;
    for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
        ++depth;
    // The depth counts ancestors, so a top node gives level 1 and one with two ancestors level 3.
    // Deeper nodes are held at 6, the highest level set here.
    Levels.Level = std::clamp(depth + 1, 1, 6);
    PostRefresh();
    lblStatus->setText(GetTreePath());
}

// ---------------------------------------------------------------- toolbar

void TfrmQueryWarePriceManage::tbSelectClick()
{
    QString id, name;
    QString company;
    GetCompanyID(company);
    if (!PickRecord(QLatin1Char('P'), QLatin1Char('0'), QString(), 280, id, name))
        return;
    // Picking a ware leaves comparison mode, so the refresh uses the ordinary price query and
    // hides the difference columns.
    Compare = false;
    CurrentNodeID = id;
    PostRefresh();
}

void TfrmQueryWarePriceManage::tbQueryClick()
{
    auto& c = Conditions;
    if (SelectWareCondition(QStringLiteral("商品选择条件"), c[0], c[3], c[1], c[2], c[4], c[5], c[6], c[7]))
        PostRefresh();
}

void TfrmQueryWarePriceManage::tbDateClick()
{
    // The dialog works on copies, so cancelling keeps the current period. On acceptance the print
    // dates change along with the query dates, which keeps a printout's period equal to that of
    // the data.
    QString from = PeriodFrom, to = PeriodTo;
    if (!SelectDateRange(QStringLiteral("请输入进价的统计时间段"), from, to, false))
        return;
    PeriodFrom = PrintStartDate = from;
    PeriodTo = PrintEndDate = to;
    PostRefresh();
}

void TfrmQueryWarePriceManage::tbJobClick()
{
    QChar kind;
    double low = 0, high = 0;
    if (!SelectGainRange(kind, low, high))
        return;
    // The range stays in force for later refreshes, as FillGrid applies it on each fill. It
    // narrows the rows already fetched and is not sent to the server.
    MarginKind = kind;
    MarginLow = low;
    MarginHigh = high;
    PostRefresh();
}

void TfrmQueryWarePriceManage::tbCompareClick()
{
    Compare = !Compare;
    PostRefresh();
}

// Returns the prices in the editor's order, not by column: index 0 is retail, 1 to 6 the prepared
// prices, 7 to 10 purchase prices, 11 to 13 minimum, shop and allot, 14 to 18 member prices.
// Masked cells do not yield real purchase prices, so callers must handle indexes 7 to 10.
std::array<double, 19> TfrmQueryWarePriceManage::RowPrices(int Row) const
{
    std::array<double, 19> p{};
    for (int i = 0; i < 19; ++i)
        p[size_t(i)] = StrToFloatDef0(MainGrid->GetCellByColID(kPriceCols[i], Row));
    return p;
}

// Shows saved prices without a reload. Without the cost right the purchase cells are skipped, so
// the mask stays and RowValues keeps the loaded purchase price.
void TfrmQueryWarePriceManage::WriteRowPrices(int Row, const std::array<double, 19>& Prices)
{
    const bool sees = SeesCost();
    for (int i = 0; i < 19; ++i)
        if (sees || !isCostCol(kPriceCols[i]))
            MainGrid->SetCellByColID(kPriceCols[i], Row, RoundToKindStr(2, Prices[size_t(i)]));
    // Index 7 is the latest purchase price. It must be stored before RecomputeRow, which takes
    // that price from RowValues and not from the cell.
    if (sees && Row < int(RowValues.size()))
        RowValues[size_t(Row)].IntoPrice = Prices[7];
    RecomputeRow(Row);
}

// Refreshes the two differences and two margins after a price change. Cost and purchase prices
// come from RowValues, retail and the first prepared price from the grid, so those cells must
// already be written. Without the cost right it does nothing, leaving the mask in place.
void TfrmQueryWarePriceManage::RecomputeRow(int Row)
{
    if (!SeesCost() || Row >= int(RowValues.size()))
        return;
    const TRowValues& v = RowValues[size_t(Row)];
    const double retail = StrToFloatDef0(MainGrid->GetCellByColID(cRetail, Row));
    MainGrid->SetCellByColID(cIntoDiff, Row, prices::PriceDifferenceText(v.IntoPrice, v.IntoPriceHis));
    MainGrid->SetCellByColID(cRetailDiff, Row, prices::PriceDifferenceText(retail, v.IntoPrice));
    MainGrid->SetCellByColID(cWholesaleMargin, Row, prices::MarginText(v.Cost, StrToFloatDef0(MainGrid->GetCellByColID(cPrep1, Row))));
    MainGrid->SetCellByColID(cRetailMargin, Row, prices::MarginText(v.Cost, retail));
}

// Returns true only after the server has accepted the prices; the grid is updated after that, so a
// cancelled or failed save leaves the row as it was.
bool TfrmQueryWarePriceManage::tbEditClick()
{
    if (!CompanyAllowed())
        return false;
    const int row = MainGrid->Row();
    if (IsGridRowEmpty(MainGrid, row))
        return false;
    std::array<double, 19> p = RowPrices(row);
    const bool sees = SeesCost();
    if (!sees && row < int(RowValues.size()))
        for (int i = 7; i <= 10; ++i)
            p[size_t(i)] = 0;   // hidden: the server keeps the stored purchase prices for this operator
    if (!EditSalePrices(p))
        return false;
    const QString ware = Link(1, row);
    if (ware.isEmpty())
        return false;
    QString company;
    GetCompanyID(company);
    QVariantList a(P::Count, 0);
    a[P::OperatorID] = GetOperatorID();
    a[P::CompanyID] = company;
    a[P::Mode] = QStringLiteral("W");
    // In mode W this slot carries the plain ware ID; in mode R it holds a pattern.
    a[P::NodePattern] = ware;
    for (int i = P::Code; i <= P::Unit; ++i)
        a[i] = QString();
    // Maps the editor's order to argument slots and must stay in step with kPriceCols. For
    // example, index 11 is cMinPrice there and P::MinPrice here; a shift in one table would save a
    // price under another name.
    static const int places[19] = {P::PriceRetail, P::PrepPrice1, P::PrepPrice2, P::PrepPrice3, P::PrepPrice4, P::PrepPrice5,
                                   P::PrepPrice6, P::IntoPrice, P::IntoPrice1, P::IntoPrice2, P::IntoPrice3, P::MinPrice,
                                   P::ShopPrice, P::AllotPrice, P::MemberPrice1, P::MemberPrice2, P::MemberPrice3,
                                   P::MemberPrice4, P::MemberPrice5};
    for (int i = 0; i < 19; ++i)
        a[places[i]] = p[size_t(i)];
    a[P::From] = PeriodFrom;
    a[P::To] = PeriodTo;
    const int result = CallQueryWarePrices(a);
    if (result != 0) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("商品价格保存失败，价格没有改变，请再试一次！"), QStringLiteral("myok"), QString(),
                QStringLiteral("stop"));
        return false;
    }
    WriteRowPrices(row, p);
    return true;
}

void TfrmQueryWarePriceManage::tbAddClick()
{
    if (!CompanyAllowed())
        return;
    prices::TExpParms parms;
    if (!EditPriceCreator(parms))
        return;
    TPriceBusyCursor wait;
    std::vector<prices::GeneratorRow> rows;
    // Runs parallel to rows, because skipped lines make the indexes differ. If grid row 1 is a
    // class and rows 2 and 3 are wares, rows[1] belongs to grid row 3.
    std::vector<int> gridRows;
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        const QString id = Link(1, r);
        if (id.isEmpty() || (r < int(RowValues.size()) && RowValues[size_t(r)].IsClass))
            continue;   // classes carry no prices of their own
        prices::GeneratorRow g;
        g.WareID = id;
        g.Name = MainGrid->GetCellByColID(cName, r);
        g.Code = MainGrid->GetCellByColID(cCode, r);
        g.Retail = StrToFloatDef0(MainGrid->GetCellByColID(cRetail, r));
        // Purchase price and cost come from RowValues because their cells may be masked.
        if (r < int(RowValues.size())) {
            g.Recent = RowValues[size_t(r)].IntoPrice;
            g.Cost = RowValues[size_t(r)].Cost;
        }
        for (int i = 0; i < prices::kFormulaCount; ++i)
            g.Prices[size_t(i)] = StrToFloatDef0(MainGrid->GetCellByColID(kFormulaCols[i], r));
        rows.push_back(g);
        gridRows.push_back(r);
    }
    QString company;
    GetCompanyID(company);
    prices::GeneratorServer server;
    server.BeginGroup = [] { return BeginPriceSaveGroup(); };
    server.EndGroup = [](bool commit) { return EndPriceSaveGroup(commit); };
    server.Store = [](const QVariantList& a) { return CallQueryWarePrices(a); };
    const prices::GeneratorOutcome o = prices::RunPriceGenerator(rows, parms, SeesCost(), GetOperatorID(), company, server);
    // On failure the grid keeps its old prices. FailedRow indexes rows, so gridRows turns it into
    // the line to select; a negative value means that no particular row is to blame.
    if (!o.Stored) {
        if (o.FailedRow >= 0)
            MainGrid->SetRow(gridRows[size_t(o.FailedRow)]);
        ShowMsg(QStringLiteral("错误"), o.Message, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = gridRows[i];
        // Writes back the twelve formula prices. The margins must be recomputed afterwards, since
        // the wholesale margin depends on the first of them.
        for (int k = 0; k < prices::kFormulaCount; ++k)
            MainGrid->SetCellByColID(kFormulaCols[k], r, RoundToKindStr(2, rows[i].Prices[size_t(k)]));
        RecomputeRow(r);
    }
}

// Returns one text per refused row and counts the saved ones in Stored. An unreadable workbook
// gives an empty list with Stored at 0. Rows are saved by separate calls, so a refusal does not
// undo earlier ones. A ware listed twice is read again the second time, so the later row builds on
// what the earlier one stored.
QStringList TfrmQueryWarePriceManage::ImportPrices(const QString& FileName, QString& Error, int& Stored)
{
    Stored = 0;
    TSheet sheet;
    std::vector<prices::PriceImportRow> rows;
    if (!ReadSheet(FileName, QStringLiteral("Sheet1"), sheet, Error) || !prices::BuildPriceImportRows(sheet, rows, Error))
        return {};
    const bool sees = SeesCost();
    QString company;
    GetCompanyID(company);
    QStringList refused;
    for (const prices::PriceImportRow& row : rows) {
        auto refuse = [&](const QString& why) {
            // Code and reason are filled in by a single two-argument arg call, so a percent
            // sequence inside a code or name is not taken for the next placeholder.
            refused << QStringLiteral("第%1行(%2)：%3").arg(row.SheetRow).arg(row.Code.isEmpty() ? row.Name : row.Code, why);
        };
        if (!row.Refusal.isEmpty()) {
            refuse(row.Refusal);
            continue;
        }
        QString ware;
        // Tries barcode, then code, then full name, moving on when a key is empty or finds
        // nothing. The name lookup's return value is not used; an empty ware afterwards means that
        // nothing matched.
        if (row.Barcode.isEmpty() || !FindBasicByText(QStringLiteral("AAAAAFT"), row.Barcode, QLatin1Char('1'), ware))
            if (row.Code.isEmpty() || !FindBasicByText(QStringLiteral("AAAAAFT"), row.Code, QLatin1Char('1'), ware))
                if (!row.Name.isEmpty())
                    GetSelfIDByLongName(QStringLiteral("AAAAAFT"), row.Name, ware);
        ware = ware.trimmed();
        if (ware.isEmpty()) {
            refuse(QStringLiteral("没有找到对应的商品"));
            continue;
        }
        // The ware's stored prices, so that only the sheet's columns change.
        QVariantList a(P::Count, 0);
        a[P::OperatorID] = GetOperatorID();
        a[P::CompanyID] = company;
        a[P::Mode] = QStringLiteral("R");
        // The trailing wildcard can also match IDs that merely begin with this one, so the loop
        // below accepts only the row whose SelfID equals the ware.
        a[P::NodePattern] = ware + QLatin1Char('%');
        for (int i = P::Code; i <= P::Unit; ++i)
            a[i] = QString();
        a[P::From] = a[P::To] = QString();
        TRowTexts current;
        if (CallQueryWarePrices(a) != 0 || !ReadPreparedRows(current)) {
            refuse(QStringLiteral("读取商品现有价格失败"));
            continue;
        }
        static const char* const fields[19] = {"PriceRetail", "PrepPrice1", "PrepPrice2", "PrepPrice3", "PrepPrice4", "PrepPrice5",
                                               "PrepPrice6", "IntoPrice", "IntoPrice1", "IntoPrice2", "IntoPrice3", "MINPRICE",
                                               "ShopPrice", "AllotPrice", "MemberPrice1", "MemberPrice2", "MemberPrice3",
                                               "MemberPrice4", "MemberPrice5"};
        prices::PriceSet now{};
        bool found = false;
        for (const auto& r : current)
            if (r.value(QStringLiteral("SelfID")).trimmed() == ware) {
                found = true;
                for (int i = 0; i < 19; ++i)
                    now[size_t(i)] = StrToFloatDef0(r.value(QString::fromLatin1(fields[i])));
            }
        if (!found) {
            refuse(QStringLiteral("不是可以定价的商品"));
            continue;
        }
        const prices::PriceSet next = prices::MergeImportedPrices(now, row, sees);
        // The read request is reused for saving: mode, key and the 19 prices change, while
        // operator, company and the empty conditions stay.
        a[P::Mode] = QStringLiteral("W");
        a[P::NodePattern] = ware;
        static const int places[19] = {P::PriceRetail, P::PrepPrice1, P::PrepPrice2, P::PrepPrice3, P::PrepPrice4, P::PrepPrice5,
                                       P::PrepPrice6, P::IntoPrice, P::IntoPrice1, P::IntoPrice2, P::IntoPrice3, P::MinPrice,
                                       P::ShopPrice, P::AllotPrice, P::MemberPrice1, P::MemberPrice2, P::MemberPrice3,
                                       P::MemberPrice4, P::MemberPrice5};
        for (int i = 0; i < 19; ++i)
            a[places[i]] = next[size_t(i)];
        if (CallQueryWarePrices(a) != 0) {
            refuse(QStringLiteral("服务器拒绝保存该商品的价格"));
            continue;
        }
        ++Stored;
    }
    return refused;
}

// Refreshes only when RunSheetImport reports true; the confirmation, file and result handling are
// left to that helper.
void TfrmQueryWarePriceManage::tbCommitClick()
{
    if (RunSheetImport(this, QStringLiteral("该操作会从Excel文件中导入新的价格数据到对应商品中，"), QStringLiteral("导入完成：%1个商品的价格已更新。"),
                       [this](const QString& file, QString& error, int& stored) { return ImportPrices(file, error, stored); }))
        PostRefresh();
}

void TfrmQueryWarePriceManage::tbAnalyseClick()
{
    if (!CompanyAllowed())
        return;
    const QString ware = Link(1, MainGrid->Row());
    if (ware.isEmpty() || !CheckRight(439, 1, true))
        return;
    if (!ShowQuerySingleWareAnalyProc) {
        ShowNotAvailable(QStringLiteral("单品分析"));
        return;
    }
    ShowQuerySingleWareAnalyProc(439, ware, ::GetCompanyID());
}

// Opens the form, asks for a ware or class and loads it before returning. The result is null when
// the choice is cancelled, the form is closed meanwhile or the load fails. The form deletes itself
// on close, so callers must not delete it or keep the pointer beyond that.
TfrmQueryWarePriceManage* ShowWarePriceManage(int Module, const QString& WareID)
{
    auto* f = new TfrmQueryWarePriceManage;
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Module = Module;
    f->InitGrid();
    f->ShowQuery(Module, WareID, WareID.trimmed().isEmpty() ? QString() : QStringLiteral("SelfID"), QStringLiteral("00000"));
    f->LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
    // The user can close the form while the picker is open, which deletes it. The guarded pointer
    // then turns null, and f must not be used until it has been checked.
    QPointer<TfrmQueryWarePriceManage> alive(f);
    ShowMdiChild(f);
    QString id, name;
    if (!PickRecord(QLatin1Char('P'), QLatin1Char('0'), QString(), 280, id, name)) {
        if (alive)
            f->close();
        return nullptr;
    }
    if (!alive)
        return nullptr;
    f->CurrentNodeID = id;
    {
        // The scope ends the busy cursor before the grid is filled, and on the failure path too.
        TPriceBusyCursor wait;
        if (!f->LoadPrices(id)) {
            f->close();
            return nullptr;
        }
    }
    f->FillGrid();
    const bool row = !IsGridRowEmpty(f->MainGrid, f->MainGrid->Row());
    f->tbEdit->setEnabled(row);
    f->tbAnalyse->setEnabled(row);
    f->ApplyButtonRights();
    // Set last, so that building the tree and the first load cannot start a refresh from the tree.
    f->TreeReady = true;
    return f;
}
