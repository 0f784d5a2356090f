/*
 * Sums per-client sales figures by area for a chosen period and shows them in a grid, with a
 * second window that lists the clients behind one area row. A load runs in two steps: the areas go
 * into BaseBasicDataSet, then the client rows are copied into Sales; drawing works from these two
 * without another server call. The client window gets its own copy of Sales. InitGrid has to run
 * before a fill, because cells are addressed by column id. Both fills write the figures, then the
 * profit shares, and mask the cost columns last.
 */
#include "uQueryAreaSaleStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include "uSelectBasic.h"
#include <QPointer>
#include <QTreeWidget>

// Sets up data type and control column by column, translating the id into a position through
// IndexOfColID, so the settings do not depend on the column order. The hidden column and the
// header height are settled before the saved layout is loaded.
void InitAreaSaleColumns(TfrmBaseQueryForm* Form, const QStringList& Captions, bool TaxText, bool CostAsPrice)
{
    TStringExGrid* g = Form->MainGrid;
    g->ClearData();
    g->InitColumns(asColumns, {}, Captions);
    auto set = [g](int col, TDataTypePro type, TControlType control) {
        TGridCol* c = g->GridCols()->Items(g->IndexOfColID(col));
        c->SetDataTypePro(type);
        c->SetControlType(control);
    };
    set(asQuantity, dpQuantity, ctDefault);
    set(asRefer, dpQuantity, ctDefault);
    set(asSumTo, dpCurrency, ctCurrency);
    set(asTax, TaxText ? dpString : dpPrice, ctDefault);
    set(asTaxSumTo, dpCurrency, ctCurrency);
    set(asCost, CostAsPrice ? dpPrice : dpCurrency, CostAsPrice ? ctDefault : ctCurrency);
    set(asProfit, dpCurrency, ctCurrency);
    set(asShare, dpString, ctDefault);
    // The department and area captions have an upper line ("销售数据|销售数量").
    if (Captions.join(QString()).contains(QLatin1Char('|'))) {
        // Room for two text lines plus 4 pixels: a font height of 16 gives 36. A header that is
        // already taller keeps its height.
        const QFontMetrics fm(g->font());
        g->SetHeaderHeight(std::max(g->HeaderHeight(), 2 * fm.height() + 4));
    }
    // The reference quantity only where the account set keeps one; as a system column no saved
    // layout brings it back.
    if (!GetSysConfig(24)) {
        const int pos = g->IndexOfColID(asRefer);
        g->GridCols()->Items(pos)->IsSystemID = true;
        g->HideColumn(pos);
    }
    if (g->LinkGrid())
        g->LinkGrid()->SetColCount(2);
    // Comes after the types and the system flag are set, so the saved layout is applied to
    // finished columns. Without a registered service the default layout stays.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(g, QString());
    g->SetRowCount(28);
}

void WriteAreaSaleFigures(TStringExGrid* Grid, int Row, const areasale::Figures& F)
{
    // The order must follow the column enum from asQuantity to asProfit, since value i goes to
    // column asQuantity + i; the profit is i = 6, column 9. The first two are rounded as
    // quantities (kind 1), the other five as amounts (kind 3). The share is left out because it
    // needs the profits of the whole list.
    const double values[] = {F.quantity, F.referQuantity, F.sumTo, F.taxAtion, F.taxSumTo, F.cost, F.profit};
    for (int i = 0; i < 7; ++i)
        Grid->SetCellByColID(asQuantity + i, Row, RoundToKindStr(i < 2 ? 1 : 3, values[i]));
}

// Works in two passes, because a share depends on the total: first the profits of the rows with a
// key are collected, then the finished shares are written back. The profits are read from the grid
// cells, so WriteAreaSaleFigures must have run before and MaskAreaSaleCosts must not.
void WriteProfitShares(TStringExGrid* Grid, int LastRow, int KeyColumn, bool InLink)
{
    QList<int> rows;
    QList<double> profits;
    for (int r = 1; r <= LastRow && r < Grid->RowCount(); ++r) {
        const QString key = InLink ? (Grid->LinkGrid() ? Grid->LinkGrid()->GetCells(KeyColumn, r) : QString()) : Grid->GetCellByColID(KeyColumn, r);
        if (key.trimmed().isEmpty())
            continue;
        // Keeps the grid row next to its profit, as skipped rows shift the index: with keys in
        // rows 1, 2 and 4, the third share belongs to row 4.
        rows << r;
        profits << StrToFloatDef0(Grid->GetCellByColID(asProfit, r));
    }
    const QStringList shares = areasale::ProfitShares(profits);
    for (int i = 0; i < rows.size(); ++i)
        Grid->SetCellByColID(asShare, rows[i], shares[i]);
}

// Has to follow WriteProfitShares, which reads the profit cells that are covered here. Users
// holding the right keep the three columns as they are.
void MaskAreaSaleCosts(TStringExGrid* Grid)
{
    if (CheckRight(529, 1, false))
        return;
    for (int c : {int(asCost), int(asProfit), int(asShare)})
        MaskGridColumn(*Grid, c, 1);
}

bool AskSalePeriod(TfrmBaseQueryForm* Form, const QString& Prompt, bool WithTime, QString& From, QString& To)
{
    // A cancelled choice keeps the period there was.
    QString from, to;
    if (!SelectDateRange(Prompt, from, to, WithTime))
        return false;
    From = Form->PrintStartDate = from;
    To = Form->PrintEndDate = to;
    return true;
}

// Uses the first record when the picker returns several, and treats an empty choice like a cancel.
// The edit and the id are changed together, so name and id stay a pair.
bool PickBasicRecord(QChar Kind, QLineEdit* Edit, QString& ID)
{
    TBaseArray chosen;
    if (!SelectBasic(Kind, QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 0, chosen) || chosen.empty())
        return false;
    ID = chosen.front().SelfID.trimmed();
    Edit->setText(chosen.front().LongName);
    return true;
}

bool LoadWaiting(const std::function<bool()>& Load)
{
    if (!DataModule1)
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Qt stacks override cursors, so the one set above needs exactly one restore. The destructor
    // does it on a normal return and also when Load throws.
    struct Restore
    {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    return Load();
}

namespace {

// Reads the record the data set stands on. The list fills Figures in its member order, so
// reordering that struct would mix up the values. Cost and profit are rounded here, per client, so
// an area's cost is summed from rounded amounts.
areasale::ClientSale saleOf(TFieldReader& f)
{
    areasale::ClientSale s;
    s.areaID = f.Text("AreaID");
    s.codeName = f.Text("CodeName");
    s.longName = f.Text("LongName");
    s.figures = {f.Real("Quantity"), f.Real("ReferQuantity"), f.Real("SumTo"), f.Real("TaxAtion"), f.Real("TaxSumTo"),
                 RoundToKind(3, f.Real("COSTSumTo")), RoundToKind(3, f.Real("PROFITSumTo"))};
    return s;
}

void prepareForm(TfrmBaseQueryForm* f, const QString& title)
{
    f->QueryOptions = 0;
    f->TreeView->setVisible(false);
    f->FormTitle = title;
    f->setWindowTitle(title);
    f->lblCaption->setText(title);
    f->setProperty("EscCloses", true);
    f->tbRefresh->ShowAs(QStringLiteral("刷新"));
    f->resize(1000, 600);
}

} // namespace

// ---------------------------------------------------------------- area form

TfrmQueryAreaSaleStat::TfrmQueryAreaSaleStat()
{
    setObjectName(QStringLiteral("frmQueryAreaSaleStat"));
    prepareForm(this, QStringLiteral("地区销售统计"));
    ShowDataSet = BaseBasicDataSet;
    tbList->ShowAs(QStringLiteral("详情"));
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    LoadCompanyList(QString());
    // Connected after the company list is filled, so the filling itself starts no reload. Opened
    // holds back changes until the window has been set up.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
}

void TfrmQueryAreaSaleStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    // The last eight captions share the upper heading line, and the bar in them is what makes
    // InitAreaSaleColumns raise the header. The tax is shown as a price and the cost as an amount
    // here.
    InitAreaSaleColumns(this,
                        {QStringLiteral("行号"), QStringLiteral("地区编号"), QStringLiteral("地区名称"), QStringLiteral("销售数据|销售数量"),
                         QStringLiteral("销售数据|参考销售数量"), QStringLiteral("销售数据|销售金额"), QStringLiteral("销售数据|税额"),
                         QStringLiteral("销售数据|价税合计"), QStringLiteral("销售数据|成本金额"), QStringLiteral("销售数据|利润"),
                         QStringLiteral("销售数据|利润比重")},
                        false, false);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetCells(0, 0, QStringLiteral("数据集记录号"));
}

bool TfrmQueryAreaSaleStat::loadAreas()
{
    QString company;
    GetCompanyID(company);
    BaseBasicDataSet->Close();
    // A filter left on the data set would hide areas from the loop in TryApplyFilter, so it is
    // removed before the new load.
    BaseBasicDataSet->SetFilter(QString());
    BaseBasicDataSet->SetFiltered(false);
    // Starts at -1, which is also read as "no records" after the call; a result the server leaves
    // untouched is therefore not taken for success.
    int result = -1;
    if (!DataModule1->TryCall(disp::OpenBasicTable, GetOperatorID(), company, QStringLiteral("Z"), QStringLiteral("%"), QString(), Var(result)))
        return false;
    if (result == -1) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("数据库未能查询到符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    BaseBasicDataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(BaseBasicDataSet);
}

bool TfrmQueryAreaSaleStat::loadSales()
{
    QString company;
    GetCompanyID(company);
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    // Emptied before the call, so a failure further down leaves no rows of an earlier period
    // behind.
    Sales.clear();
    int result = -1;
    const QString all = QStringLiteral("00000");
    try {
        DataModule1->Call(disp::QueryBillStatistics, GetOperatorID(), company, GridMode, QStringLiteral("Z"), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          ACCOUNT_STOCK_GOODS_ID, all, all, all, all, all, all, QString(), all, DateFrom, DateTo, -1, 0, Var(result));
    } catch (const std::exception& e) {
        // The failure's own words, not a number of the system's.
        ShowMsg(QStringLiteral("提示信息"), QString::fromUtf8(e.what()), QStringLiteral("myok"));
        QueryDataSet->Close();
        return false;
    }
    if (!CheckResultCode(result))
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    TFieldReader f(QueryDataSet);
    // The rows are copied out of the data set, so that redrawing and opening the client window can
    // use the list alone.
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next())
        Sales << saleOf(f);
    return true;
}

bool TfrmQueryAreaSaleStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    // The areas come first; if they fail, the sales are not requested.
    return LoadWaiting([this] { return loadAreas() && loadSales(); });
}

// Rebuilds the grid from the loaded areas and Sales: one row per area in data set order, then one
// for the clients without an area. Returns false when the areas were not loaded, leaving the grid
// untouched.
bool TfrmQueryAreaSaleStat::TryApplyFilter()
{
    if (!BaseBasicDataSet->Active())
        return false;
    TfrmBaseQueryForm::TryApplyFilter();
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    MainGrid->SetRowCount(28);
    TStringExGridCore* link = MainGrid->LinkGrid();
    int r = 1;
    // Keeps a spare row below the one being written: with 28 rows, row 26 still fits, while row 27
    // raises the count to 29.
    auto ensure = [this](int row) {
        if (MainGrid->RowCount() <= row + 1)
            MainGrid->SetRowCount(row + 2);
    };
    TFieldReader f(BaseBasicDataSet);
    for (BaseBasicDataSet->First(); !BaseBasicDataSet->Eof(); BaseBasicDataSet->Next(), ++r) {
        ensure(r);
        const QString id = f.Text("SelfID");
        if (link)
            link->SetCells(0, r, id);
        MainGrid->SetCellByColID(asNo, r, QString::number(r));
        MainGrid->SetCellByColID(asCode, r, f.Text("CodeName"));
        MainGrid->SetCellByColID(asName, r, f.Text("LongName"));
        WriteAreaSaleFigures(MainGrid, r, areasale::SumOfArea(Sales, id));
    }
    // After the loop r is one past the last area, so three areas put the remaining clients in row
    // 4; without areas they land in row 1.
    ensure(r);
    MainGrid->SetCellByColID(asNo, r, QString::number(r));
    MainGrid->SetCellByColID(asName, r, QStringLiteral("其它地区"));
    WriteAreaSaleFigures(MainGrid, r, areasale::SumOfArea(Sales, QString()));
    // The row number serves as key because each row written above has one, the last row included,
    // so the shares cover the total of areas and remaining clients.
    WriteProfitShares(MainGrid, r, asNo, false);
    MainGrid->SetRowCount(std::max(28, r + 2));
    MaskAreaSaleCosts(MainGrid);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

void TfrmQueryAreaSaleStat::setCaption()
{
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
}

// The period is stored before the load starts, so after a failed load a refresh can try again with
// the same dates.
bool TfrmQueryAreaSaleStat::Open()
{
    if (!AskSalePeriod(this, QStringLiteral("请选择排行比较时间"), true, DateFrom, DateTo))
        return false;
    if (!LoadData())
        return false;
    setCaption();
    TryApplyFilter();
    return true;
}

void TfrmQueryAreaSaleStat::Reload()
{
    if (!LoadData()) {
        // Emptied so that figures of the previous load are not mistaken for the result of this
        // one.
        MainGrid->ClearData();
        return;
    }
    setCaption();
    TryApplyFilter();
}

bool TfrmQueryAreaSaleStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Nothing to reload before a period was chosen.
        if (!DateFrom.isEmpty())
            Reload();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmQueryAreaSaleStat::tbListClick()
{
    const int row = MainGrid->Row();
    if (MainGrid->GetCellByColID(asNo, row).trimmed().isEmpty())
        return;
    // A row without quantity and amount has nothing to list. Both must be zero: quantity 0 with an
    // amount of 50 still opens the clients.
    if (StrToFloatDef0(MainGrid->GetCellByColID(asQuantity, row)) == 0 && StrToFloatDef0(MainGrid->GetCellByColID(asSumTo, row)) == 0)
        return;
    const QString code = MainGrid->GetCellByColID(asCode, row).trimmed(), name = MainGrid->GetCellByColID(asName, row).trimmed();
    // This row has no area record to look up, so it is recognised by its name and opened with kind
    // O and no id.
    if (name == QStringLiteral("其它地区")) {
        ShowQueryAreaSaleClientStat(QLatin1Char('O'), QString(), Sales);
        return;
    }
    // Finds the area by the code and name shown in the row; the first record matching both is
    // taken, and its SelfID selects the clients. The search moves the data set's current record.
    TFieldReader f(BaseBasicDataSet);
    for (BaseBasicDataSet->First(); !BaseBasicDataSet->Eof(); BaseBasicDataSet->Next())
        if (f.Text("CodeName") == code && f.Text("LongName") == name) {
            ShowQueryAreaSaleClientStat(QLatin1Char('B'), f.Text("SelfID"), Sales);
            return;
        }
}

void ShowQueryAreaSaleStat(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryAreaSaleStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The period dialog in Open can process events in which the form is closed and deleted. The
    // pointer is then null and the form is not touched again.
    QPointer<TfrmQueryAreaSaleStat> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue.trimmed();
    f->FilterField = f->FilterValue.isEmpty() ? QString() : QStringLiteral("SelfID");
    f->InitGrid();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    f->Opened = true;
    // A cancelled period or a failed first load leaves it open and empty.
    f->Open();
    if (alive) {
        ShowMdiChild(f);
        f->MainGrid->setFocus();
    }
}

// ---------------------------------------------------------------- area-client form

TfrmQueryAreaSaleClientStat::TfrmQueryAreaSaleClientStat(QChar AKind, const QString& AAreaID, const QList<areasale::ClientSale>& ASales)
    : Kind(AKind), AreaID(AAreaID), Sales(ASales)
{
    setObjectName(QStringLiteral("frmQueryAreaSaleClientStat"));
    prepareForm(this, QStringLiteral("地区单位销售统计"));
    lblFiltrate = new QLabel(QStringLiteral("过滤："), this);
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    cbxFiltrate->addItems({QStringLiteral("显示全部往来单位"), QStringLiteral("只显示销售金额<>0")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{lblFiltrate, cbxFiltrate})
            tl->addWidget(w);
    // The rows were handed over at opening and are not loaded again here, so a company choice
    // would have no effect.
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    // Connected after the items are added: adding to an empty combo box moves the index from -1 to
    // 0, which would otherwise redraw before the grid has its columns.
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this, [this] { TryApplyFilter(); });
}

void TfrmQueryAreaSaleClientStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    InitAreaSaleColumns(this,
                        {QStringLiteral("行号"), QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("销售数量"),
                         QStringLiteral("参考销售数量"), QStringLiteral("销售金额"), QStringLiteral("税额"), QStringLiteral("价税合计"),
                         QStringLiteral("成本金额"), QStringLiteral("利润"), QStringLiteral("利润比重")},
                        true, false);
}

// Asks ClientsOf for the rows of this kind and area; filter index 1 keeps those with a sales
// amount. The shares are computed from the listed rows, so they relate to the profit of this list
// and not to that of the area window.
bool TfrmQueryAreaSaleClientStat::TryApplyFilter()
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    const QList<areasale::ClientSale> rows = areasale::ClientsOf(Sales, Kind, AreaID, cbxFiltrate->currentIndex() == 1);
    MainGrid->SetRowCount(std::max(28, int(rows.size()) + 2));
    int r = 1;
    for (const areasale::ClientSale& s : rows) {
        MainGrid->SetCellByColID(asNo, r, QString::number(r));
        MainGrid->SetCellByColID(asCode, r, s.codeName);
        MainGrid->SetCellByColID(asName, r, s.longName);
        WriteAreaSaleFigures(MainGrid, r, s.figures);
        ++r;
    }
    // r - 1 is the last row written. For an empty list it is 0, and no share is written.
    WriteProfitShares(MainGrid, r - 1, asNo, false);
    MaskAreaSaleCosts(MainGrid);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

bool TfrmQueryAreaSaleClientStat::event(QEvent* e)
{
    // F5 rebuilds the list from the rows it was opened with, as a filter change does.
    if (e->type() == QueryRefreshEvent) {
        TryApplyFilter();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// The form copies the list, so the area window can reload or close while this one stays open.
void ShowQueryAreaSaleClientStat(QChar Kind, const QString& AreaID, const QList<areasale::ClientSale>& Sales)
{
    auto* f = new TfrmQueryAreaSaleClientStat(Kind, AreaID, Sales);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->InitGrid();
    f->Opened = true;
    f->TryApplyFilter();
    ShowMdiChild(f);
    f->MainGrid->setFocus();
}
