/*
 * Shows one window for two ware reports: a virtual stock with an editable formula, and sales
 * discount statistics with unit prices and shares. An opening method sets the mode, lays out the
 * columns, settles the filter and then loads. Both loads go through one fetch that has the server
 * prepare the result, reads it into grid rows counted from 1 and leaves their number in m_rows.
 * The derived columns are then worked out from the cells, so they have to follow the load.
 * StoreColumnCount shifts the columns behind the stores, so the stock layout must be rebuilt
 * whenever it changes, before rows are loaded.
 */
#include "uQueryOrderStockRep.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryStockShared.h"
#include "uSelectDialogs.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QTreeWidget>
#include <cmath>

namespace {
// Smallest row count of the grid, heading row included; short results are padded with empty rows
// up to it.
constexpr int kMinRows = 28;
constexpr int kColumnWidth = 72;
const QString kVirtualCaption = QStringLiteral("虚拟库存状况");
const QString kDiscountCaption = QStringLiteral("销售折扣统计");
const QString kPeriodCaption = QStringLiteral("请输入统计时间段");

// Tied to a scope, so the cursor comes back on an early return or an exception as well.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// A field that is absent and a field that is null both give an empty text, so the cell stays
// blank.
QString fieldText(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return f && !f->IsNull() ? f->AsString().trimmed() : QString();
}

// Absent and null fields count as 0, which lets the sums and differences below go without checks
// of their own.
double fieldValue(TClientDataSet* ds, const QString& name)
{
    TField* f = ds->FindField(name);
    return f && !f->IsNull() ? f->AsFloat() : 0.0;
}

// Reads a number back from the text of a cell. Group commas are taken out before the conversion:
// "1,234.5" is converted as "1234.5".
double cellValue(const TStringExGridCore& g, int col, int row)
{
    QString t = g.GetCellByColID(col, row).trimmed();
    t.remove(QLatin1Char(','));
    return StrToFloatDef0(t);
}
} // namespace

// Used when the server has no formula stored. Its names have to be spelled as in
// VirtualStockItems, which the parser is given as the list of operands.
const QString kDefaultStockFormula = QStringLiteral(" 当前库存 + 草稿库存 + 进货订货数量 - 销售订货数量 ");

// The operands a formula may name. Their order is a contract with CalcFormulaColumn, which hands
// over the values by position: current stock, drafts, purchase orders, sale orders.
const QStringList& VirtualStockItems()
{
    static const QStringList items{QStringLiteral("当前库存"), QStringLiteral("草稿库存"), QStringLiteral("进货订货数量"),
                                   QStringLiteral("销售订货数量")};
    return items;
}

// Percentage of a total: 25 of 200 gives 12.5 before rounding. A part next to nothing or a total
// of 0 gives the fixed zero text, which also avoids the division by zero; negative parts keep
// their sign.
QString ShareText(double Part, double Total)
{
    if (std::fabs(Part) < 0.00001 || Total == 0)
        return QStringLiteral("0.00％");
    return RoundToKindStr(3, 100 * Part / Total) + QStringLiteral("％");
}

// Average price per unit: an amount of 90 for a quantity of 4 gives 22.5 before rounding. Without
// a quantity there is no price to work out, and the text is "0".
QString UnitPriceText(double Amount, double Quantity)
{
    if (std::fabs(Amount) < 0.00001 || Quantity == 0)
        return QStringLiteral("0");
    return RoundToKindStr(2, Amount / Quantity);
}

// Builds the controls of both reports at once; the layout methods later show those that belong to
// the report in hand.
TfrmQueryOrderStockRep::TfrmQueryOrderStockRep()
{
    setObjectName(QStringLiteral("frmQueryOrderStockRep"));
    QueryOptions = qoLoadOnShow;
    TreeView->setVisible(false);
    tbEdit->ShowAs(QStringLiteral("计算公式"));
    tbDistribution->ShowAs(QStringLiteral("库存分布"));
    tbQuery->ShowAs(QStringLiteral("查询"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbExit->ShowAs(QStringLiteral("退出"));
    // A data set of its own for the spread over the stores, so fetching it leaves QueryDataSet
    // alone.
    QueryDataSet2 = new TClientDataSet(this, QStringLiteral("QueryDataSet2"));
    QueryDataSet2->ProviderName = QStringLiteral("QueryProvider");
    ShowDataSet = QueryDataSet;
    // The filter labels start hidden, as their texts are known only once ShowFilterLabels has
    // looked up the names.
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setVisible(false);
        return l;
    };
    lab_dw = label("lab_dw", QStringLiteral("单位："));
    lab_zy = label("lab_zy", QStringLiteral("职员："));
    lab_ck = label("lab_ck", QStringLiteral("仓库："));
    lab_sp = label("lab_sp", QStringLiteral("商品："));
    Label1 = new QLabel(QStringLiteral("库存显示"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbxShowAll = new QComboBox(this);
    cbxShowAll->setObjectName(QStringLiteral("cbxShowAll"));
    cbxShowAll->addItems({QStringLiteral("只显虚拟商品"), QStringLiteral("显示所有商品")});
    cbxShowAll->setCurrentIndex(0);
    // Inserting at count - 1 puts each widget before the layout's last item, which stays last, and
    // keeps the widgets in the order of the list.
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : std::initializer_list<QWidget*>{lab_dw, lab_zy, lab_ck, lab_sp, Label1, cbxShowAll})
            tl->insertWidget(tl->count() - 1, w);
    // Filled before the change signal is connected below, so building the list does not ask for a
    // refresh.
    LoadCompanyList(QString());
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick2(); });
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick2(); });
    connect(tbDistribution, &QAction::triggered, this, [this] { tbDistributionClick(); });
    connect(cbxShowAll, &QComboBox::currentIndexChanged, this, [this] { cbxShowAllChange(); });
    // A change of company is answered only when the window has been opened and is visible; before
    // that the first load picks up the choice by itself.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened && isVisible())
            PostRefresh();
    });
    resize(1150, 620);
}

// The layout goes by ModuleID while the loads go by ReportMode, so the two must agree: mode 1
// needs module 444, mode 2 any other.
void TfrmQueryOrderStockRep::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    if (ModuleID == 444)
        InitStockColumns();
    else
        InitDiscountColumns();
}

// The place of a caption in the list is its column ID. IDs 0 to 4 are fixed, the k stores follow
// from 5, and the ten figures start at k + 5. With three stores these are 5 to 7 and 8 to 17, the
// last one being the formula.
void TfrmQueryOrderStockRep::InitStockColumns()
{
    setWindowTitle(kVirtualCaption);
    lblCaption->setText(kVirtualCaption);
    tbEdit->setVisible(true);
    tbQuery->setVisible(false);
    tbDistribution->setVisible(true);
    Label1->setVisible(true);
    cbxShowAll->setVisible(true);
    const int k = StoreColumnCount;
    QStringList captions{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                         QStringLiteral("型号")};
    for (int i = 0; i < k; ++i)
        captions << QStringLiteral("库存分布|") + StoreNames.value(i);
    for (const char* c : {"当前库存", "当前参考库存", "草稿库存", "草稿参考库存", "进货订货数量", "进货订货参考数量", "销售订货未供数量",
                          "销售订货未供参考数量", "可售数量", "公式数量"})
        captions << QStringLiteral("数量|") + QString::fromUtf8(c);
    // These four offsets are the reference quantities, each standing one behind its plain
    // quantity. All columns from 5 on, stores included, are quantities.
    layColumns(captions, {k + 6, k + 8, k + 10, k + 12}, [this, &captions] {
        for (int c = 5; c < int(captions.size()); ++c)
            MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpQuantity);
    });
}

// Common layout step of both reports. It clears the rows, so a load has to follow. SetTypes runs
// in here, after the columns exist and before this method returns, which is why it may hold the
// caller's captions by reference.
void TfrmQueryOrderStockRep::layColumns(const QStringList& Captions, const QList<int>& ReferColumns, const std::function<void()>& SetTypes)
{
    setUpdatesEnabled(false);
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    // The layout before may have had store columns: the grid starts again from one column.
    MainGrid->InitColumns(1, {}, {Captions[0]});
    MainGrid->InitColumns(int(Captions.size()), {}, Captions, std::vector<int>(size_t(Captions.size()), kColumnWidth));
    MainGrid->SetCells(0, 0, Captions[0]);
    const QFontMetrics fm(MainGrid->font());
    // Room for two lines of text plus a margin; a heading that is already higher keeps its height.
    MainGrid->SetHeaderHeight(std::max(MainGrid->HeaderHeight(), 2 * fm.height() + 4));
    SetTypes();
    // The reference quantities only for an account set that keeps them.
    if (!GetSysConfig(24))
        hideColumns(ReferColumns);
    MainGrid->AutoFitColWidths();
    // The link grid keeps values beside each row that are not shown: column 1 the stock quantity,
    // column 2 the ware's IndexID.
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(3);
    MainGrid->SetRowCount(kMinRows);
    MainGrid->EndUpdate();
    setUpdatesEnabled(true);
}

void TfrmQueryOrderStockRep::hideColumns(const QList<int>& ColIDs)
{
    // Hidden where they stand: the layout is rebuilt whole when the store columns come and go,
    // and a column moved to the end would leave its place to another.
    for (int c : ColIDs) {
        // IDs and positions are different things once columns have been moved, so the ID is
        // translated before the column is touched.
        const int pos = MainGrid->IndexOfColID(c);
        TGridCol* col = MainGrid->GridCols()->Items(pos);
        col->IsSystemID = true;
        // The width has to be kept before the next line overwrites it with the -1 that hides the
        // column.
        col->HiddenWidth = col->Width;
        col->Width = -1;
        MainGrid->SetColWidths(pos, -1);
    }
}

// Takes no account of StoreColumnCount: the column IDs are fixed here, and the order of the
// captions has to match the d constants used for filling.
void TfrmQueryOrderStockRep::InitDiscountColumns()
{
    setWindowTitle(kDiscountCaption);
    lblCaption->setText(kDiscountCaption);
    tbEdit->setVisible(false);
    tbQuery->setVisible(true);
    // The stores' spread is the virtual stock's: these rows have no place for it.
    tbDistribution->setVisible(false);
    Label1->setVisible(false);
    cbxShowAll->setVisible(false);
    QStringList captions{QStringLiteral("行号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("规格"),
                         QStringLiteral("型号"), QStringLiteral("产地"), QStringLiteral("单位")};
    for (const char* c : {"数量", "参考数量", "单价", "金额", "折后单价", "折后金额", "折扣额", "税额", "价税合计", "成本", "利润", "销售比重",
                          "利润比重"})
        captions << QStringLiteral("销售数据|") + QString::fromUtf8(c);
    layColumns(captions, {dReferQuantity}, [this] {
        auto col = [this](int c) { return MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c)); };
        for (int c : {dQuantity, dReferQuantity})
            col(c)->SetDataTypePro(dpQuantity);
        for (int c : {dSumTo, dDiscountSumTo, dTaxSumTo})
            col(c)->SetControlType(ctCurrency);
        for (int c : {dPrice, dDiscountPrice, dDiscount, dTax, dCost, dProfit})
            col(c)->SetDataTypePro(dpPrice);
    });
}

// Loads again with the filter as it stands. The result is true even if the server gave nothing, so
// it says nothing about rows having been loaded.
bool TfrmQueryOrderStockRep::TryApplyFilter()
{
    if (ReportMode == 1) {
        LoadVirtualStock();
        // A new choice of "库存显示" keeps the stores' columns, filled again.
        if (StoreColumnCount > 0) {
            // The load has just cleared the grid, so the store cells are empty and need a fetch of
            // their own.
            QList<QVariantList> rows;
            if (fetchDistribution(rows)) {
                fillStoreColumns(rows);
                CalcFormulaColumn();
            }
        }
    } else {
        LoadDiscountStat();
    }
    return true;
}

// Kind names the result the server is to prepare. The call comes first, and only when it succeeds
// is QueryDataSet opened to read that result. Fill gets the row number while the data set stands
// on the matching record, so it must not move or close it.
void TfrmQueryOrderStockRep::fetchRows(const QString& Kind, const std::function<void(int)>& Fill)
{
    WaitCursor wait;
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    QString company;
    GetCompanyID(company);
    // Starts as a refusal, so a result that was never filled in is not taken for success.
    int result = -1;
    const bool called = DataModule1
                        && DataModule1->TryCall(disp::QueryOrderStockReport, GetOperatorID(), company, 1, DateFrom, DateTo, Kind, ClientID,
                                                StaffID, DeptID, StoreID, cbxShowAll->currentIndex(), Var(result));
    MainGrid->BeginUpdate();
    // Cleared before the outcome is looked at: a failed load leaves an empty grid, not the rows of
    // an earlier filter.
    MainGrid->ClearData();
    m_rows = 0;
    // A refusal (result below 0) shows nothing, without a message.
    if (called && result >= 0) {
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        if (DataModule1->TryOpen(QueryDataSet)) {
            const QString only = WareID.trimmed();
            for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
                // Opened for one ware: its row alone.
                if (!only.isEmpty() && fieldText(QueryDataSet, QStringLiteral("SelfID")) != only)
                    continue;
                // Counted after the ware check, so skipped records leave no gap in the row
                // numbers.
                const int n = ++m_rows;
                // Grows in steps instead of row by row, keeping a spare row below the current one.
                // With 28 rows, row 27 raises the count to 91, and row 90 raises it again to 154.
                if (MainGrid->RowCount() <= n + 1)
                    MainGrid->SetRowCount(n + 64);
                MainGrid->SetCellByColID(0, n, QString::number(n));
                Fill(n);
            }
        }
        QueryDataSet->Close();
    }
    // Cuts off the spare rows: 40 records leave 41 rows with the heading, 10 records leave 28.
    MainGrid->SetRowCount(std::max(kMinRows, m_rows + 1));
    MainGrid->EndUpdate();
}

void TfrmQueryOrderStockRep::LoadVirtualStock()
{
    // In the order of the columns from k + 5 to k + 12; an entry moved here would land under
    // another caption.
    static const char* const figures[] = {"Quantity",       "ReferQuantity",       "DraftQuantity",  "DraftReferQuantity",
                                          "JExistQuantity", "JExistReferQuantity", "XExistQuantity", "XExistReferQuantity"};
    const int k = StoreColumnCount;
    fetchRows(QStringLiteral("AAAAAEO"), [this, k](int n) {
        MainGrid->SetCellByColID(1, n, fieldText(QueryDataSet, QStringLiteral("CodeName")));
        MainGrid->SetCellByColID(2, n, fieldText(QueryDataSet, QStringLiteral("LongName")));
        MainGrid->SetCellByColID(3, n, fieldText(QueryDataSet, QStringLiteral("Standard")));
        MainGrid->SetCellByColID(4, n, fieldText(QueryDataSet, QStringLiteral("WareType")));
        for (int i = 0; i < 8; ++i)
            MainGrid->SetCellByColID(k + 5 + i, n, fieldText(QueryDataSet, QString::fromLatin1(figures[i])));
        // Stock plus drafts plus purchase orders less sale orders still to be supplied: 10 + 2 + 5
        // - 4 gives 13. This sum is fixed, whatever formula the user has set.
        const double saleable = fieldValue(QueryDataSet, QStringLiteral("Quantity")) + fieldValue(QueryDataSet, QStringLiteral("DraftQuantity"))
                                + fieldValue(QueryDataSet, QStringLiteral("JExistQuantity"))
                                - fieldValue(QueryDataSet, QStringLiteral("XExistQuantity"));
        MainGrid->SetCellByColID(ColSaleable(), n, RoundToKindStr(1, saleable));
        // The unrounded quantity feeds the formula, and the IndexID lets fillStoreColumns find the
        // row again.
        if (TStringExGridCore* l = MainGrid->LinkGrid()) {
            l->SetCellByColID(1, n, fieldText(QueryDataSet, QStringLiteral("Quantity")));
            l->SetCellByColID(2, n, fieldText(QueryDataSet, QStringLiteral("IndexID")));
        }
    });
    CalcFormulaColumn();
}

// Works from the cells and the link grid alone, without the server, so it can run again after each
// change of the formula. An empty formula leaves the column as it is.
void TfrmQueryOrderStockRep::CalcFormulaColumn()
{
    if (Formula.trimmed().isEmpty() || !MainGrid->LinkGrid())
        return;
    // Parsed once; a formula that is none gives 0 in every row.
    TFormula f;
    const bool valid = f.Parse(Formula, VirtualStockItems());
    const TStringExGridCore& l = *MainGrid->LinkGrid();
    std::vector<double> values(4);
    MainGrid->BeginUpdate();
    for (int r = 1; r < MainGrid->RowCount(); ++r) {
        // The padding rows have no number and no linked quantity; they are passed over so that
        // they stay blank.
        if (MainGrid->GetCellByColID(0, r).trimmed().isEmpty() || l.GetCellByColID(1, r).trimmed().isEmpty())
            continue;
        // Each operand is rounded before the formula sees it. The positions follow
        // VirtualStockItems; with 10, 2, 5 and 4 the default formula gives 13.
        values[0] = RoundToKind(1, cellValue(l, 1, r));
        values[1] = RoundToKind(1, cellValue(*MainGrid, ColDraft(), r));
        values[2] = RoundToKind(1, cellValue(*MainGrid, ColPurchaseOrders(), r));
        values[3] = RoundToKind(1, cellValue(*MainGrid, ColSaleOrders(), r));
        MainGrid->SetCellByColID(ColFormula(), r, RoundToKindStr(1, valid ? f.Eval(values) : 0.0));
    }
    MainGrid->EndUpdate();
}

void TfrmQueryOrderStockRep::LoadDiscountStat()
{
    // A period that is no period loads nothing and leaves the rows as they are.
    if (IsInvalidDateStr(DateFrom) || IsInvalidDateStr(DateTo))
        return;
    // Columns copied straight from the result. Discount, profit, unit prices and shares are
    // missing here because they are worked out below.
    static const std::pair<int, const char*> texts[] = {
        {dCode, "CodeName"},  {dName, "LongName"},  {dStandard, "Standard"},         {dType, "WareType"},  {dArea, "ProducingArea"},
        {dUnit, "UnitName"},  {dQuantity, "Quantity"}, {dReferQuantity, "ReferQuantity"}, {dSumTo, "SumTo"}, {dDiscountSumTo, "DiscountSumTo"},
        {dTax, "TaxAtion"},   {dTaxSumTo, "TaxSumTo"}, {dCost, "CostSumTo"}};
    // A mask of the load before made these plain text.
    for (int c : {dCost, dProfit})
        MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpPrice);
    fetchRows(QStringLiteral("AGIO"), [this](int n) {
        for (const auto& [c, name] : texts)
            MainGrid->SetCellByColID(c, n, fieldText(QueryDataSet, QString::fromLatin1(name)));
        const double sum = fieldValue(QueryDataSet, QStringLiteral("SumTo"));
        const double discounted = fieldValue(QueryDataSet, QStringLiteral("DiscountSumTo"));
        const double cost = fieldValue(QueryDataSet, QStringLiteral("CostSumTo"));
        // A sum of 1000 discounted to 900 at a cost of 600 gives a discount of 100 and, from the
        // next line, a profit of 300.
        MainGrid->SetCellByColID(dDiscount, n, RoundToKindStr(3, sum - discounted));
        MainGrid->SetCellByColID(dProfit, n, RoundToKindStr(3, discounted - cost));
    });
    MainGrid->BeginUpdate();
    // Shares of the column totals, and the unit prices.
    double sales = 0, profit = 0;
    // The totals need a pass of their own, since no share can be written before the last row is
    // added. They cover only the rows in the grid, so a window opened for one ware measures that
    // ware against itself.
    for (int r = 1; r <= m_rows; ++r) {
        sales += cellValue(*MainGrid, dDiscountSumTo, r);
        profit += cellValue(*MainGrid, dProfit, r);
    }
    for (int r = 1; r <= m_rows; ++r) {
        MainGrid->SetCellByColID(dSaleShare, r, ShareText(cellValue(*MainGrid, dDiscountSumTo, r), sales));
        MainGrid->SetCellByColID(dProfitShare, r, ShareText(cellValue(*MainGrid, dProfit, r), profit));
        // Both unit prices divide by the same quantity: one the full amount, the other the
        // discounted amount.
        const double q = cellValue(*MainGrid, dQuantity, r);
        MainGrid->SetCellByColID(dPrice, r, UnitPriceText(cellValue(*MainGrid, dSumTo, r), q));
        MainGrid->SetCellByColID(dDiscountPrice, r, UnitPriceText(cellValue(*MainGrid, dDiscountSumTo, r), q));
    }
    // Cost and profit are none of a clerk's business; the empty rows stay empty.
    if (!CheckRight(529, 1, false))
        for (int c : {dCost, dProfit, dProfitShare}) {
            // The mask has to come last, because the totals and shares above read the profit back
            // from these cells. The column turns to text since the dots are no number; the next
            // load sets cost and profit back to prices.
            MainGrid->GridCols()->Items(MainGrid->IndexOfColID(c))->SetDataTypePro(dpString);
            for (int r = 1; r <= m_rows; ++r)
                MainGrid->SetCellByColID(c, r, QStringLiteral("..."));
        }
    MainGrid->EndUpdate();
}

// Shows the filter in words. A false result makes the opening methods stop before the first load.
bool TfrmQueryOrderStockRep::ShowFilterLabels()
{
    for (QLabel* l : {lab_dw, lab_zy, lab_ck, lab_sp})
        l->setVisible(true);
    // Copies, because the lookup puts the names in place of the IDs it is given, while the members
    // must go on holding IDs for the server calls.
    QString a, ware = WareID, client = ClientID, staff = StaffID, dept = DeptID, store = StoreID;
    try {
        GetBasicLongNames(a, ware, client, staff, dept, store, QLatin1Char('N'));
    } catch (const std::exception&) {
        return false;
    }
    // An empty ID means no restriction, so the label says "all" instead of showing an empty name.
    auto named = [](const QString& id, const QString& name, const QString& all) {
        return id.trimmed().isEmpty() ? all : name;
    };
    lab_dw->setText(QStringLiteral("单位：") + named(ClientID, client, QStringLiteral("所有单位")));
    lab_zy->setText(QStringLiteral("职员：") + named(StaffID, staff, QStringLiteral("所有职员")));
    lab_ck->setText(QStringLiteral("仓库：") + named(StoreID, store, QStringLiteral("所有仓库")));
    lab_sp->setText(QStringLiteral("商品：") + named(WareID, ware, QStringLiteral("所有商品")));
    return true;
}

// Module, mode and ware are set before InitGrid, which reads the module to choose the layout. The
// user's column layout can be applied only after that, when the columns exist.
void TfrmQueryOrderStockRep::startMode(int Module, int Mode, const QString& FilterWare)
{
    ModuleID = Module;
    ReportMode = Mode;
    WareID = FilterWare.trimmed();
    FilterValue = WareID;
    FilterField = QStringLiteral("SelfID");
    InitGrid();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

// Opened is raised here and not earlier, so the combo boxes cause no load while the window is
// still being set up.
bool TfrmQueryOrderStockRep::firstLoad()
{
    Opened = true;
    TryApplyFilter();
    return true;
}

// The formula has to be in place before the first load, because LoadVirtualStock ends by
// calculating it.
bool TfrmQueryOrderStockRep::OpenVirtualStock(int Module, const QString& FilterWare)
{
    startMode(Module, 1, FilterWare);
    QVariant v;
    GetServerConfig(QStringLiteral("Expression1"), QString(), v);
    Formula = v.toString();
    if (Formula.trimmed().isEmpty())
        Formula = kDefaultStockFormula;
    // Evaluated from left to right: if the names cannot be looked up, nothing is loaded and the
    // opening fails.
    return ShowFilterLabels() && firstLoad();
}

// Asks for the period first and the filter second; false if either dialog is cancelled or the
// names cannot be looked up.
bool TfrmQueryOrderStockRep::askPeriodAndFilter()
{
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(kPeriodCaption, from, to, false))
        return false;
    // Keeps the first ten characters, the length of a date written as yyyy-mm-dd, and drops a time
    // that may follow.
    DateFrom = from.left(10);
    DateTo = to.left(10);
    PrintStartDate = DateFrom;
    PrintEndDate = DateTo;
    setWindowTitle(kDiscountCaption + QStringLiteral("【") + DateFrom + QStringLiteral(" 至 ") + DateTo + QStringLiteral("】"));
    // The dialog works on copies, and the members take them over only once it is confirmed.
    QString ware = WareID, client = ClientID, staff = StaffID, dept = DeptID, store = StoreID, store2 = Stock2ID;
    if (!SelectFilterType(QLatin1Char('P'), QLatin1Char('B'), ware, client, staff, dept, store, store2, 1))
        return false;
    // The dialog hides the ware: the window's own ware stays.
    ClientID = client.trimmed();
    StaffID = staff.trimmed();
    DeptID = dept.trimmed();
    StoreID = store.trimmed();
    Stock2ID = store2.trimmed();
    return ShowFilterLabels();
}

// The grid is laid out before the dialogs are shown; cancelling one of them ends the opening
// without a load.
bool TfrmQueryOrderStockRep::OpenDiscountStatistics(int Module, const QString& FilterWare)
{
    startMode(Module, 2, FilterWare);
    return askPeriodAndFilter() && firstLoad();
}

void TfrmQueryOrderStockRep::tbEditClick2()
{
    if (ReportMode != 1)
        return;
    TfrmBaseQueryForm::tbEditClick();
    QString formula = Formula, confirmed;
    // The operands go to the dialog as one text parted by carriage returns. An empty confirmed
    // text counts as cancelled, so a formula cannot be cleared here.
    EditFormula(VirtualStockItems().join(QLatin1Char('\r')), formula, confirmed);
    if (confirmed.trimmed().isEmpty())
        return;
    // Put to use before it is saved: if the server does not take it, this window still calculates
    // with it, and the message speaks of the next opening only.
    Formula = confirmed;
    CalcFormulaColumn();
    if (SetServerConfig(QStringLiteral("Expression1"), Formula, QString()) != 0)
        ShowMsg(QStringLiteral("错误"), QStringLiteral("计算公式没有保存到服务器，下次打开时仍用原来的公式！"), QStringLiteral("myok"),
                QString(), QStringLiteral("stop"));
}

void TfrmQueryOrderStockRep::tbQueryClick2()
{
    if (ReportMode != 2)
        return;
    // When the user cancels, no load follows and the rows stay.
    if (askPeriodAndFilter())
        TryApplyFilter();
}

// Fetches the stock of each ware per store. Fields from the third on are stores and carry the
// store's name as field name: five fields make three stores. StoreNames is replaced only once the
// result is open and has stores, so a failure keeps the former names.
bool TfrmQueryOrderStockRep::fetchDistribution(QList<QVariantList>& Rows)
{
    Rows.clear();
    QueryDataSet2->Close();
    QueryDataSet2->Params.Clear();
    if (!DataModule1)
        return false;
    QString company;
    GetCompanyID(company);
    int result = -1;
    if (!DataModule1->TryCall(disp::QueryStockDistribution, GetOperatorID(), company, QStringLiteral("AAAAAEY"), QString(), Var(result)))
        return false;
    QueryDataSet2->RemoteServer = DataModule1->ComConnect;
    if (result < 0 || !DataModule1->TryOpen(QueryDataSet2))
        return false;
    const int fields = QueryDataSet2->FieldCount();
    if (fields <= 2) {
        QueryDataSet2->Close();
        ShowMsg(QStringLiteral("提示"), QStringLiteral("当前没有设置仓库！"), QStringLiteral("myok"), QString(), QStringLiteral("info"));
        return false;
    }
    StoreNames.clear();
    for (int i = 2; i < fields; ++i)
        StoreNames << QueryDataSet2->Fields(i)->FieldName();
    for (QueryDataSet2->First(); !QueryDataSet2->Eof(); QueryDataSet2->Next()) {
        QVariantList r;
        // All fields are kept, so a row's places match the field numbers: 0 is the ware's index, 2
        // the first store.
        for (int i = 0; i < fields; ++i)
            r << QueryDataSet2->Fields(i)->AsFloat();
        Rows << r;
    }
    QueryDataSet2->Close();
    return true;
}

// Joins the fetched rows to the grid by the IndexID kept in the link grid, so the ware rows must
// have been loaded before.
void TfrmQueryOrderStockRep::fillStoreColumns(const QList<QVariantList>& Rows)
{
    TStringExGridCore* l = MainGrid->LinkGrid();
    if (!l)
        return;
    QHash<int, int> rowOfIndex;
    for (int r = 1; r <= m_rows; ++r) {
        const int index = l->GetCellByColID(2, r).trimmed().toInt();
        // If an index occurs twice, the first row keeps it.
        if (!rowOfIndex.contains(index))
            rowOfIndex.insert(index, r);
    }
    // The names come from the latest fetch, the column count from the latest layout. The smaller
    // of the two keeps the writes from running into the figures behind the store columns.
    const int k = std::min(StoreColumnCount, int(StoreNames.size()));
    MainGrid->BeginUpdate();
    for (const QVariantList& d : Rows) {
        // The fetch is not limited to the wares shown, so a ware without a row is simply passed
        // over.
        const auto it = rowOfIndex.constFind(int(d.value(0).toDouble()));
        if (it == rowOfIndex.constEnd())
            continue;
        for (int i = 0; i < k; ++i)
            MainGrid->SetCellByColID(5 + i, *it, RoundToKindStr(1, d.value(2 + i).toDouble()));
    }
    MainGrid->EndUpdate();
}

// The fetch comes first, so a failure leaves the window as it was. Then the count is set, since
// the layout reads it; the layout clears the rows, so they are loaded anew before the store cells
// are filled.
void TfrmQueryOrderStockRep::tbDistributionClick()
{
    if (ReportMode != 1)
        return;
    QList<QVariantList> rows;
    if (!fetchDistribution(rows))
        return;
    StoreColumnCount = int(StoreNames.size());
    InitStockColumns();
    LoadVirtualStock();
    fillStoreColumns(rows);
    CalcFormulaColumn();
}

void TfrmQueryOrderStockRep::cbxShowAllChange()
{
    // Choices made before the window has opened are picked up by the first load.
    if (Opened)
        TryApplyFilter();
}

// A refresh drops the store columns and returns to the plain stock layout. The count must be 0
// before the layout is built, or the figures would be placed behind stores that have no names.
void TfrmQueryOrderStockRep::RefreshMessage()
{
    StoreColumnCount = 0;
    StoreNames.clear();
    if (ReportMode == 1) {
        InitStockColumns();
        LoadVirtualStock();
    } else {
        LoadDiscountStat();
    }
}

// Refreshes arrive as a posted event. It is used up here, so the base class does not handle it as
// well; all other events go on to it.
bool TfrmQueryOrderStockRep::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        RefreshMessage();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// RightID becomes the window's ModuleID, so it also decides the layout. The opening runs as a
// callback whose result tells whether the window could be opened.
void ShowVirtualStock(int RightID, const QString& WareID)
{
    auto* f = new TfrmQueryOrderStockRep;
    ShowOpenedQueryForm(f, [f, RightID, WareID] { return f->OpenVirtualStock(RightID, WareID); });
}

// As above for the discount report; here the callback also asks for period and filter, and gives
// false if the user cancels.
void ShowWareDiscountStatistics(int RightID, const QString& WareID)
{
    auto* f = new TfrmQueryOrderStockRep;
    ShowOpenedQueryForm(f, [f, RightID, WareID] { return f->OpenDiscountStatistics(RightID, WareID); });
}
