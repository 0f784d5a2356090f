/*
 * Shows the sales of a period per department from a single SQL query and writes the grid rows
 * itself. Open asks the period, loads the rows into SQLDataSet and paints them; a later refresh
 * arrives as an event and repeats the load and the painting without asking again. The sales filter
 * only repaints from the rows already fetched, while a change of company needs a new query. The
 * link grid keeps the SelfID of each row's department for opening the account book.
 */
#include "uQueryDepSaleStat.h"
#include "ClientDataSet.h"
#include "uAreaSaleStatRules.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uQueryAreaSaleStat.h"
#include "uServiceCalls.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

TfrmQueryDepSaleStat::TfrmQueryDepSaleStat()
{
    setObjectName(QStringLiteral("frmQueryDepSaleStat"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("部门销售统计");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    ShowDataSet = SQLDataSet;
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbDetail->ShowAs(QStringLiteral("明细账"));
    lblFiltrate = new QLabel(QStringLiteral("过滤选项："), this);
    cbxFiltrate = new QComboBox(this);
    cbxFiltrate->setObjectName(QStringLiteral("cbxFiltrate"));
    // ApplyFilter passes the item's position to DepartmentFilter, so the order of the three items
    // must match the cases there.
    cbxFiltrate->addItems({QStringLiteral("显示全部"), QStringLiteral("显示销售<>0"), QStringLiteral("显示销售= 0")});
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{lblFiltrate, cbxFiltrate})
            tl->addWidget(w);
    LoadCompanyList(QString());
    connect(tbDetail, &QAction::triggered, this, [this] { OpenDetail(); });
    MainGrid->OnDblClick = [this] { OpenDetail(); };
    // The filter works on the rows already fetched.
    connect(cbxFiltrate, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            TryApplyFilter();
    });
    // The company is part of the SQL text, so another company cannot be served from the rows in
    // memory.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1000, 600);
}

void TfrmQueryDepSaleStat::InitGrid()
{
    TfrmBaseQueryForm::InitGrid();
    // The captions stand in the order of the column ids used when the rows are written: number,
    // code, name and then the sales figures.
    InitAreaSaleColumns(this,
                        {QStringLiteral("行号"), QStringLiteral("部门编号"), QStringLiteral("部门名称"), QStringLiteral("销售数据|销售数量"),
                         QStringLiteral("销售数据|销售参考数量"), QStringLiteral("销售数据|销售金额"), QStringLiteral("销售数据|税额"),
                         QStringLiteral("销售数据|价税合计"), QStringLiteral("销售数据|成本"), QStringLiteral("销售数据|利润"),
                         QStringLiteral("销售数据|利润比重(%)")},
                        false, true);
}

bool TfrmQueryDepSaleStat::LoadData()
{
    TfrmBaseQueryForm::LoadData();
    return LoadWaiting([this] {
        QString company;
        GetCompanyID(company);
        SQLDataSet->Close();
        SQLDataSet->RemoteServer = DataModule1->ComConnect;
        // Only a negative return counts as failure; a return of 0 is still a successful load.
        return services::ExecSQLInto(SQLDataSet, areasale::DepartmentSql(GetOperatorID(), company, DateFrom, DateTo)) >= 0;
    });
}

void TfrmQueryDepSaleStat::ApplyFilter()
{
    // Set before the base call, so that the base applies the filter for the present choice and not
    // the previous one.
    BaseFilter = areasale::DepartmentFilter(cbxFiltrate->currentIndex());
    TfrmBaseQueryForm::ApplyFilter();
}

bool TfrmQueryDepSaleStat::TryApplyFilter()
{
    MainGrid->BeginUpdate();
    // The old rows go first, so a closed set or a failed filter leaves an empty grid and not
    // figures that contradict the caption. Both ways out must call EndUpdate to match BeginUpdate.
    MainGrid->ClearData();
    MainGrid->SetRowCount(28);
    setWindowTitle(FormTitle + QStringLiteral("【日期:") + DateFrom + QStringLiteral("至") + DateTo + QStringLiteral("】"));
    if (!SQLDataSet->Active() || !TfrmBaseQueryForm::TryApplyFilter()) {
        MainGrid->EndUpdate();
        return false;
    }
    TStringExGridCore* link = MainGrid->LinkGrid();
    TFieldReader f(SQLDataSet);
    int r = 0;
    for (SQLDataSet->First(); !SQLDataSet->Eof(); SQLDataSet->Next()) {
        ++r;
        // Row 0 is the header, and one blank row is kept below the data. With 28 rows the grid
        // first grows at r = 27, to 29.
        if (MainGrid->RowCount() <= r + 1)
            MainGrid->SetRowCount(r + 2);
        MainGrid->SetCellByColID(asNo, r, QString::number(r));
        MainGrid->SetCellByColID(asCode, r, f.Text("CodeName"));
        MainGrid->SetCellByColID(asName, r, f.Text("LongName"));
        // Cost is an amount: rounded with the amount's decimals, so profit = sales - cost as shown.
        const double sumTo = RoundToKind(3, f.Real("SumTo")), cost = RoundToKind(3, f.Real("costSumTo"));
        WriteAreaSaleFigures(MainGrid, r, {f.Real("Quantity"), f.Real("ReferQuantity"), sumTo, f.Real("TaxAtion"), f.Real("TaxSumTo"), cost,
                                           sumTo - cost});
        // Stored under the same row number as the visible cells, which is how OpenDetail finds the
        // department of the selected row.
        if (link)
            link->SetCells(0, r, f.Text("SelfID"));
    }
    MainGrid->SetRowCount(std::max(28, r + 2));
    // The shares need the profits of all rows, so they follow the loop. They are worked out from
    // the grid's cells and therefore have to come before the costs are masked.
    WriteProfitShares(MainGrid, r, 0, true);
    MaskAreaSaleCosts(MainGrid);
    MainGrid->SetRow(1);
    MainGrid->EndUpdate();
    WidenColumnsToText(MainGrid);
    return true;
}

void TfrmQueryDepSaleStat::OpenDetail()
{
    const int row = MainGrid->Row();
    // Opens nothing for a blank row or for a department whose quantity cell reads exactly 0.
    if (MainGrid->GetCellByColID(asNo, row).trimmed().isEmpty() || MainGrid->GetCellByColID(asQuantity, row).trimmed() == QLatin1String("0"))
        return;
    const QString dept = MainGrid->LinkGrid() ? MainGrid->LinkGrid()->GetCells(0, row).trimmed() : QString();
    QString company;
    GetCompanyID(company);
    // The root id 00000 fills the places that are not narrowed; the department is the only one
    // taken from the row.
    const QString all = QStringLiteral("00000");
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {ModuleID, QStringLiteral("D"), 0, all, all, all, all, all, dept, all, all, QString(), company}, QStringLiteral("明细账"));
}

// False means only that the period was cancelled. A failed load still returns true, and the form
// stays open with no rows, ready for another refresh.
bool TfrmQueryDepSaleStat::Open()
{
    if (!AskSalePeriod(this, QStringLiteral("请输入统计时间段"), false, DateFrom, DateTo))
        return false;
    cbxFiltrate->setCurrentIndex(0);
    if (LoadData())
        TryApplyFilter();
    return true;
}

bool TfrmQueryDepSaleStat::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // The event is handled here in full and not passed to the base. When the load fails, the
        // grid is cleared so that old figures do not pass for the new selection.
        if (LoadData())
            TryApplyFilter();
        else
            MainGrid->ClearData();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void TfrmQueryDepSaleStat::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

void ShowQueryDepSaleStat(int Module, const QString& FilterValue)
{
    auto* f = new TfrmQueryDepSaleStat;
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryDepSaleStat> alive(f);
    f->ModuleID = Module;
    f->FilterValue = FilterValue.trimmed();
    f->FilterField = f->FilterValue.isEmpty() ? QString() : QStringLiteral("SelfID");
    f->setProperty("EscCloses", true);
    f->InitGrid();
    // Lets the pending paint and layout events run before the period is asked, while clicks and
    // keys wait in the queue.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    f->Opened = true;
    // A cancelled period closes it.
    if (!f->Open()) {
        f->close();
        return;
    }
    // The dialog and the load may process events in which the form is closed, so it is shown only
    // if it still exists.
    if (alive) {
        ShowMdiChild(f);
        f->MainGrid->setFocus();
    }
}
