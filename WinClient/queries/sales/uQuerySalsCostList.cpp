/*
 * Lists sales bills of a period with their amount, cost, discount and profit, and opens a second
 * form with the wares of one bill. QueryStep gathers the period and conditions, closes the data
 * set and calls Load, which asks the server only while that data set is closed; changing the bill
 * type therefore just filters rows already fetched. Load also writes the type and id of a bill
 * into the link grid beside the visible one, and the voucher and detail commands read them from
 * there. The detail form loads once, copies its rows into the grid and closes its data.
 */
#include "uQuerySalsCostList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uSalesReportRules.h"
#include "uSalesReportWidgets.h"
#include "uSelectDialogs.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// Column ids of the bill list. Their order must match the captions in InitGrid, and cCount, being
// last, gives the number of columns.
enum Col { cNo, cNumber, cDate, cSummary, cSum, cCost, cOff, cProfit, cClient, cStaff, cCount };
// Columns of the link grid, which carries what the commands need but the list does not show. The
// highest is 3, hence the column count of 4 in InitGrid.
enum Link { lBillType = 1, lBillID = 2, lAbolish = 3 };



void queryFailed()
{
    ShowMsg(QStringLiteral("中止"), QStringLiteral("数据查询错误。"), QStringLiteral("myok"), QString(), QStringLiteral("error"));
}

} // namespace

// Builds the form without loading. ShowQuerySalsCostList then calls InitGrid and QueryStep, and
// sets Opened once the first query is done.
TfrmQuerySalsCostList::TfrmQuerySalsCostList()
{
    setObjectName(QStringLiteral("frmQuerySalsCostList"));
    salesreport::PlainQueryForm(this, QStringLiteral("销售成本统计"));
    tbQuery->ShowAs(QStringLiteral("查询条件"));
    tbEdit->ShowAs(QStringLiteral("查看凭证"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    lab_dw = salesreport::NamedLabel(this, "lab_dw");
    lab_zy = salesreport::NamedLabel(this, "lab_zy");
    lab_ck = salesreport::NamedLabel(this, "lab_ck");
    lab_sp = salesreport::NamedLabel(this, "lab_sp");
    // Hidden until the first conditions are set.
    for (QLabel* l : {lab_dw, lab_zy, lab_ck, lab_sp})
        l->setVisible(false);
    cbBillType = new QComboBox(this);
    cbBillType->setObjectName(QStringLiteral("cbBillType"));
    // Added before the handler below is connected, so the index change caused by filling the box
    // triggers no load. The handler translates the index with CostBillTypeOf, so the items must
    // keep the order that function expects.
    cbBillType->addItems(salesreport::CostBillTypeItems());
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // The position advances with each label, so they appear in the order of the list.
        int at = 2;
        for (QLabel* l : {lab_dw, lab_zy, lab_ck, lab_sp})
            tl->insertWidget(at++, l);
        tl->addWidget(cbBillType);
    }
    connect(tbQuery, &QAction::triggered, this, [this] { QueryStep(false); });
    connect(tbEdit, &QAction::triggered, this, [this] { tbEditClick(); });
    connect(tbDetail, &QAction::triggered, this, [this] { tbDetailClick(); });
    // Leaves the data set open, so Load only filters and redraws the rows at hand. If the last
    // query left it closed, for instance because there were no bills, Load asks the server again.
    connect(cbBillType, &QComboBox::currentIndexChanged, this, [this](int i) {
        BillTypeFilter = salesreport::CostBillTypeOf(i);
        if (!Opened)
            return;
        if (!Load()) {
            queryFailed();
            MainGrid->ClearData();
            MainGrid->SetRow(1);
        }
    });
    // Filled before its handler is connected, so building the list does not request a refresh.
    LoadCompanyList(QString());
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 600);
}

// Creates the columns and their formats, then applies a saved layout, which needs the columns to
// exist.
void TfrmQuerySalsCostList::InitGrid()
{
    MainGrid->ClearData();
    MainGrid->InitColumns(cCount, {},
                          {QStringLiteral("行号"), QStringLiteral("单据编号"), QStringLiteral("日期"), QStringLiteral("摘要"),
                           QStringLiteral("销售数据|销售金额"), QStringLiteral("销售数据|销售成本"), QStringLiteral("销售数据|优惠金额"),
                           QStringLiteral("销售数据|销售毛利"), QStringLiteral("往来单位"), QStringLiteral("经手人")});
    salesreport::TwoLineHeader(MainGrid);
    salesreport::SetColumnType(MainGrid, cNo, dpOrderNo, ctDefault);
    for (int c : {int(cSum), int(cCost), int(cOff), int(cProfit)})
        salesreport::SetColumnType(MainGrid, c, dpCurrency, ctCurrency);
    if (TStringExGridCore* link = MainGrid->LinkGrid())
        link->SetColCount(4);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    MainGrid->SetRowCount(28);
}

// Turns the chosen bill type into a filter on the rows. An empty expression switches filtering off
// instead of being applied.
void TfrmQuerySalsCostList::ApplyFilter()
{
    BaseFilter = salesreport::CostBillTypeFilter(BillTypeFilter);
    ShowDataSet->SetFilter(BaseFilter);
    ShowDataSet->SetFiltered(!BaseFilter.isEmpty());
}

// Fills the grid, fetching from the server first if the data set is closed. To force fresh data,
// close QueryDataSet before calling, as QueryStep and the refresh event do. Returns false on
// failure and leaves the message to the caller; a period without bills returns true with a blank
// grid.
bool TfrmQuerySalsCostList::Load()
{
    if (!TryApplyFilter())
        return false;
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    QueryDataSet->Params.Clear();
    if (!QueryDataSet->Active()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QString company;
        GetCompanyID(company);
        // Starts at -2 because -1 is a valid answer here: a call that never sets the result must
        // not pass for an empty period.
        int result = -2;
        ++LoadCount;
        const bool called = DataModule1 && DataModule1->TryCall(disp::QuerySaleCostBills, GetOperatorID(), company, GridMode, 0, 2, DateFrom,
                                                                DateTo, ClientID, StaffID, StoreID, WareID, DeptID, Var(result));
        // -1 is an answer: no bills.
        bool ok = called && (result >= 0 || result == -1);
        // With -1 there is nothing to open, so the data set stays closed and the blank grid below
        // is shown.
        if (ok && result >= 0) {
            QueryDataSet->RemoteServer = DataModule1->ComConnect;
            ok = DataModule1->TryOpen(QueryDataSet);
            // The filter was first applied while the data set was closed, so it is set again now
            // that rows have arrived.
            TryApplyFilter();
        }
        // Restored before the failure check, so both outcomes get the normal cursor back.
        QApplication::restoreOverrideCursor();
        if (!ok) {
            // The early return has to end the update begun above, or the grid would stay locked
            // for drawing.
            MainGrid->SetRowCount(28);
            MainGrid->EndUpdate();
            return false;
        }
    }
    int r = 0;
    if (QueryDataSet->Active()) {
        TStringExGridCore* link = MainGrid->LinkGrid();
        TFieldReader f(QueryDataSet);
        // Leaves room for the header and one blank row: 40 bills give 42 rows, and 10 bills still
        // give 28.
        MainGrid->SetRowCount(std::max(28, QueryDataSet->RecordCount() + 2));
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++r;
            const double sum = salesreport::FieldValue(QueryDataSet, QStringLiteral("销售金额")), cost = salesreport::FieldValue(QueryDataSet, QStringLiteral("销售成本")), off = salesreport::FieldValue(QueryDataSet, QStringLiteral("优惠金额"));
            MainGrid->SetCellByColID(cNo, r, QString::number(r));
            MainGrid->SetCellByColID(cNumber, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("单据编号")));
            MainGrid->SetCellByColID(cDate, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("日期")));
            MainGrid->SetCellByColID(cSummary, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("摘要")));
            MainGrid->SetCellByColID(cSum, r, RoundToKindStr(3, sum));
            MainGrid->SetCellByColID(cCost, r, RoundToKindStr(3, cost));
            MainGrid->SetCellByColID(cOff, r, RoundToKindStr(3, off));
            // Profit is the amount less cost and discount: 1000 with a cost of 700 and a discount
            // of 50 gives 250. It is computed from the unrounded values and rounded once for
            // display.
            MainGrid->SetCellByColID(cProfit, r, RoundToKindStr(3, sum - cost - off));
            MainGrid->SetCellByColID(cClient, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("往来单位")));
            MainGrid->SetCellByColID(cStaff, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("经手人")));
            const bool red = f.Text("OldAbolish") == QLatin1String("T");
            // Black is set explicitly as well, so a row that was red before a reload does not keep
            // that colour for another bill.
            MainGrid->SetRowFont(r, TGridFont(MainGrid->Font(), red ? QColor(Qt::red) : QColor(Qt::black)));
            // Ties the visible row to its bill; tbEditClick and tbDetailClick look here, on the
            // same row number.
            if (link) {
                link->SetCells(lBillType, r, f.Text("BillType"));
                link->SetCells(lBillID, r, f.Text("BillID"));
                link->SetCells(lAbolish, r, f.Text("OldAbolish"));
            }
        }
    } else {
        MainGrid->SetRowCount(28);
    }
    // Without this right the cost, discount and profit are masked together. The sales amount stays
    // visible, so a readable profit and discount would reveal the cost by subtraction.
    if (!CheckRight(529, 1, false))
        for (int c : {int(cCost), int(cOff), int(cProfit)})
            MaskGridColumn(*MainGrid, c, 1);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

// Looks up the names of the chosen records and shows the four labels, which are hidden until the
// first call.
void TfrmQuerySalsCostList::ShowLabels()
{
    // Copies are passed because the lookup replaces ids with names; the members must keep the ids
    // for the next query. The department is looked up but has no label.
    QString account = QStringLiteral("00000"), ware = WareID, client = ClientID, staff = StaffID, dept = DeptID, store = StoreID;
    GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
    // A blank id and "00000" both mean no restriction. The test uses the member ids, not the
    // copies that now hold names.
    const auto named = [](const QString& id) { return !id.trimmed().isEmpty() && id.trimmed() != QLatin1String("00000"); };
    lab_dw->setText(named(ClientID) ? QStringLiteral("单位: ") + client : QStringLiteral("单位: 所有单位"));
    lab_zy->setText(named(StaffID) ? QStringLiteral("职员: ") + staff : QStringLiteral("职员: 所有职员"));
    lab_ck->setText(named(StoreID) ? QStringLiteral("仓库:") + store : QStringLiteral("仓库: 所有仓库"));
    lab_sp->setText(named(WareID) ? QStringLiteral("商品:") + ware : QStringLiteral("商品: 所有商品"));
    for (QLabel* l : {lab_dw, lab_zy, lab_ck, lab_sp})
        l->setVisible(true);
}

// Runs both dialogs, then stores the conditions and reloads. False means the user cancelled, and
// then nothing on the form has changed. A failed load still returns true; its message is shown
// only when the form is already open, not while Opening.
bool TfrmQuerySalsCostList::QueryStep(bool Opening)
{
    QString from = DateFrom, to = DateTo;
    if (!SelectDateRange(QStringLiteral("请选择查询日期范围"), from, to, false))
        return false;
    QString ware, client, staff, dept, store, sixth;
    if (!SelectFilterType(QLatin1Char('0'), QLatin1Char('B'), ware, client, staff, dept, store, sixth, 1))
        return false;   // the old period stays with the old rows
    DateFrom = from;
    DateTo = to;
    PrintStartDate = from;
    PrintEndDate = to;
    WareID = ware;
    ClientID = client;
    StaffID = staff;
    DeptID = dept;
    StoreID = store;
    {
        // Back to the first item for the new query. Signals are blocked because the handler would
        // otherwise run Load on the old rows, before they are closed below; for that reason
        // BillTypeFilter is reset by hand.
        const QSignalBlocker quiet(cbBillType);
        cbBillType->setCurrentIndex(0);
    }
    BillTypeFilter = 0;
    MainGrid->ClearData();
    // Forces Load to ask the server, since an open data set would only be filtered again.
    QueryDataSet->Close();
    const bool loaded = Load();
    ShowLabels();
    if (!loaded && !Opening)
        queryFailed();
    return true;
}

// Opens the bill of the current row.
void TfrmQuerySalsCostList::tbEditClick()
{
    TfrmBaseQueryForm::tbEditClick();
    TStringExGridCore* link = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    // A blank row has no id in the link grid, so toInt gives 0 and the command ends quietly.
    const int bill = link ? link->GetCells(lBillID, row).toInt() : 0;
    if (bill <= 0)
        return;
    if (!OpenBillProc) {
        ShowNotAvailable(QStringLiteral("查看凭证"));
        return;
    }
    // With a type chosen in the box the listed rows are of that type, so it is used directly;
    // otherwise the type comes from the row.
    const int type = BillTypeFilter > 0 ? BillTypeFilter : link->GetCells(lBillType, row).toInt();
    OpenBillProc(nullptr, type, bill, QLatin1Char('D'), QLatin1Char('I'), 0, TBillCallback());
}

// Passes the type, date and id of the current row to the detail form. Rows without a bill are
// ignored.
void TfrmQuerySalsCostList::tbDetailClick()
{
    TStringExGridCore* link = MainGrid->LinkGrid();
    const int row = MainGrid->Row();
    const int bill = link ? link->GetCells(lBillID, row).toInt() : 0;
    if (bill > 0)
        ShowQuerySalsCostListDetial(link->GetCells(lBillType, row).toInt(), MainGrid->GetCellByColID(cDate, row), bill);
}

bool TfrmQuerySalsCostList::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Closed first, so the refresh fetches new data with the same conditions instead of
        // redrawing the old rows.
        QueryDataSet->Close();
        if (!Load())
            queryFailed();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQuerySalsCostList(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQuerySalsCostList;
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQuerySalsCostList> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue;
    f->InitGrid();
    // Lets pending events run before the dialogs open, leaving out user input. The form could be
    // destroyed meanwhile, which is why the guarded pointer is tested before it is used.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!alive || !f->QueryStep(true)) {
        if (alive)
            f->close();
        return;
    }
    // Set after the first query, so that earlier changes in the boxes cause no loading.
    f->Opened = true;
    ShowMdiChild(f);
    f->MainGrid->setFocus();
}

// ---------------------------------------------------------------- the bill's wares

namespace {
// Column ids of the detail grid, in the same order as the captions in the constructor below.
enum DCol { dNo, dDate, dCode, dName, dType, dPrice, dCostPrice, dQuantity, dSum, dCost, dProfit, dClient, dStaff, dStore, dCount };
}

// Keeps the bill's type, id and date for the life of the form; Load takes no other conditions.
TfrmQuerySalsCostListDetial::TfrmQuerySalsCostListDetial(int ABillType, const QString& ADate, int ABillID)
    : BillType(ABillType), BillID(ABillID), DateText(ADate)
{
    setObjectName(QStringLiteral("frmQuerySalsCostListDetial"));
    salesreport::PlainQueryForm(this, QStringLiteral("销售成本统计明细账"));
    MainGrid->InitColumns(dCount, {},
                          {QStringLiteral("行号"), QStringLiteral("日期"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                           QStringLiteral("商品型号"), QStringLiteral("销售数据|销售单价"), QStringLiteral("销售数据|成本单价"),
                           QStringLiteral("销售数据|销售数量"), QStringLiteral("销售数据|销售金额"), QStringLiteral("销售数据|成本金额"),
                           QStringLiteral("销售数据|销售毛利"), QStringLiteral("往来单位"), QStringLiteral("经手人"), QStringLiteral("仓库")});
    salesreport::TwoLineHeader(MainGrid);
    salesreport::SetColumnType(MainGrid, dPrice, dpPrice, ctDefault);
    salesreport::SetColumnType(MainGrid, dCostPrice, dpPrice, ctDefault);
    salesreport::SetColumnType(MainGrid, dQuantity, dpQuantity, ctDefault);
    for (int c : {int(dSum), int(dCost), int(dProfit)})
        salesreport::SetColumnType(MainGrid, c, dpCurrency, ctCurrency);
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    resize(1000, 500);
}

// Fetches the wares of the bill and fills the grid. Returns false if the call or the opening
// fails, before the grid is touched.
bool TfrmQuerySalsCostListDetial::Load()
{
    QueryDataSet->SetFilter(QString());
    QueryDataSet->SetFiltered(false);
    QueryDataSet->Close();
    QString company;
    GetCompanyID(company);
    // Unlike in the bill list, -1 counts as a failure here, so it also serves as the starting
    // value.
    int result = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::QuerySaleCostBillDetail, GetOperatorID(), company, BillType, BillID, Var(result))
        || result < 0)
        return false;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    MainGrid->ClearData();
    MainGrid->SetRowCount(std::max(20, QueryDataSet->RecordCount() + 2));
    TFieldReader f(QueryDataSet);
    int r = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++r;
        const double sum = salesreport::FieldValue(QueryDataSet, QStringLiteral("销售金额")), cost = salesreport::FieldValue(QueryDataSet, QStringLiteral("成本金额"));
        MainGrid->SetCellByColID(dNo, r, QString::number(r));
        // The date comes from the caller, not from the data, so it is the same on all rows.
        MainGrid->SetCellByColID(dDate, r, DateText);
        MainGrid->SetCellByColID(dCode, r, f.Text("CodeName"));
        MainGrid->SetCellByColID(dName, r, f.Text("LongName"));
        MainGrid->SetCellByColID(dType, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("商品型号")));
        // The first argument follows the column type: 2 for prices, 1 for quantities and 3 for
        // amounts.
        MainGrid->SetCellByColID(dPrice, r, RoundToKindStr(2, salesreport::FieldValue(QueryDataSet, QStringLiteral("销售单价"))));
        MainGrid->SetCellByColID(dCostPrice, r, RoundToKindStr(2, salesreport::FieldValue(QueryDataSet, QStringLiteral("成本单价"))));
        MainGrid->SetCellByColID(dQuantity, r, RoundToKindStr(1, salesreport::FieldValue(QueryDataSet, QStringLiteral("销售数量"))));
        MainGrid->SetCellByColID(dSum, r, RoundToKindStr(3, sum));
        MainGrid->SetCellByColID(dCost, r, RoundToKindStr(3, cost));
        // No discount is taken off at this level: 1000 with a cost of 700 gives 300, where the
        // bill list would also subtract the discount.
        MainGrid->SetCellByColID(dProfit, r, RoundToKindStr(3, sum - cost));
        MainGrid->SetCellByColID(dClient, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("往来单位")));
        MainGrid->SetCellByColID(dStaff, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("经手人")));
        MainGrid->SetCellByColID(dStore, r, salesreport::FieldNamed(QueryDataSet, QStringLiteral("仓库")));
    }
    // All values are in the grid by now, so the data set is no longer needed.
    QueryDataSet->Close();
    // The same right as in the bill list. The unit cost is masked too, because multiplied by the
    // quantity it would give the cost away.
    if (!CheckRight(529, 1, false))
        for (int c : {int(dCostPrice), int(dCost), int(dProfit)})
            MaskGridColumn(*MainGrid, c, 1);
    WidenColumnsToText(MainGrid);
    return true;
}

// Loads before showing, so the window appears only with its rows in place. On failure it is closed
// unseen, which also disposes of it.
void ShowQuerySalsCostListDetial(int BillType, const QString& DateText, int BillID)
{
    auto* f = new TfrmQuerySalsCostListDetial(BillType, DateText, BillID);
    f->setAttribute(Qt::WA_DeleteOnClose);
    if (!f->Load()) {
        f->close();
        return;
    }
    f->Opened = true;
    ShowMdiChild(f);
}
