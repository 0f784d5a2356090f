/*
 * Two staff windows share these lines: salary lists, as slips, payout table or summary by Kind,
 * and an analysis of staff by education with a grid and a pie chart. For kinds 1 and 2 the salary
 * window merges staff and salary rows into PoolGrid, an off-screen grid, and ShowLevel copies one
 * level of it to the screen, so moving between levels needs no new query. Levels remembers the
 * current node and list mode. Kind 3 bypasses pool and levels and writes its rows straight to
 * MainGrid. BuildColumns must run before the rows are loaded, as both paths are bounded by Cols.
 */
#include "uQuerySalaryPrint.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uQueryPersonalSalaryInput.h"
#include "uQueryStockShared.h"
#include "uSalaryShared.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QLayout>
#include <QTreeWidget>

using namespace salaryrules;

namespace {

// The class from which the staff tree is loaded.
const QString kRoot = QStringLiteral("00000");

QString kindCaption(int Kind)
{
    switch (Kind) {
    case 2:
        return QStringLiteral("工资发放表");
    case 3:
        return QStringLiteral("工资汇总表");
    default:
        return QStringLiteral("打印工资条");
    }
}

} // namespace

TfrmQuerySalaryPrint::TfrmQuerySalaryPrint()
{
    setObjectName(QStringLiteral("frmQuerySalaryPrint"));
    FormTitle = QStringLiteral("工资条打印");
    QueryOptions = 0;
    BasicDataSet = new TClientDataSet(this, QStringLiteral("BasicDataSet"));
    tbList->ShowAs(QStringLiteral("列表"));
    tbTree->ShowAs(QStringLiteral("树型"));
    // Drops the connections already made from this button to the form, so that a click runs only
    // tbListClick.
    disconnect(tbList, nullptr, this, nullptr);
    connect(tbList, &QAction::triggered, this, [this] { tbListClick(); });
    lblShowType = new QLabel(QStringLiteral("显示类型"), this);
    lblShowType->setObjectName(QStringLiteral("lblShowType"));
    cbxShowType = new QComboBox(this);
    cbxShowType->setObjectName(QStringLiteral("cbxShowType"));
    cbxShowType->addItems({QStringLiteral("显示所有员工"), QStringLiteral("显示在职员工"), QStringLiteral("显示离职员工")});
    cbxShowType->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        // Inserting at count - 1 keeps the last layout item last. With 4 items the label goes to
        // index 3 and the combo, with 5 items by then, to index 4, directly after the label.
        tl->insertWidget(tl->count() - 1, lblShowType);
        tl->insertWidget(tl->count() - 1, cbxShowType);
    }
    // Changing the filter refills the whole pool, since the staff status is applied while the pool
    // is built.
    connect(cbxShowType, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            LoadData(Kind);
    });
    connect(TreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) {
        // A click on a node leaves list mode and shows that node's level; nodes without an ID are
        // ignored.
        if (!n || Kind == 3)
            return;
        const QString id = NodeRec(n).SelfID.trimmed();
        if (id.isEmpty())
            return;
        Levels.Select(id);
        ShowLevel(id, false);
    });
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    MainGrid->OnDblClick = [this] { enterRow(MainGrid->Row()); };
    MainGrid->OnKeyDown = [this](int& Key, Qt::KeyboardModifiers) {
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            enterRow(MainGrid->Row());
            Key = 0;
        }
    };
    MainGrid->OnMouseDown = [this](Qt::MouseButton Button, Qt::KeyboardModifiers, int, int Y) {
        // A right click goes up one level, except on the header row, whose height is the limit for
        // Y.
        if (Button == Qt::RightButton && Y > MainGrid->RowHeights(0))
            LevelUp();
    };
    // ShowLevel dereferences the pool without a test, so an empty one exists from the start.
    PoolGrid = std::make_unique<TStringExGridCore>();
    resize(1100, 620);
}

TfrmQuerySalaryPrint::~TfrmQuerySalaryPrint() = default;

// Derives the columns from the salary items and the kind. Whether the items could be read is
// passed on, so PrintColumns can decide what to build without them. The four link columns take
// what SetStaffLink stores for each row.
void TfrmQuerySalaryPrint::BuildColumns(int K)
{
    TSalaryItems items;
    const bool read = ReadSalaryItems(items);
    Cols = PrintColumns(items, read, K);
    SetSalaryColumns(MainGrid, Cols);
    MainGrid->SetCreateLinkGrid(true);
    if (MainGrid->LinkGrid())
        MainGrid->LinkGrid()->SetColCount(4);
}

// Loads the rows for kind K. The summary is written directly; the other kinds refill the pool and
// redraw the level that was showing, so a change of filter keeps the user's place.
bool TfrmQuerySalaryPrint::LoadData(int K)
{
    MainGrid->ClearData();
    if (!LoadStaffTree(BasicDataSet))
        return false;
    if (K == 3) {
        BasicDataSet->Close();
        if (!OpenSalaryRows(QueryDataSet, Year, Month, ToYear, ToMonth, 4))
            return false;
        int r = 0;
        MainGrid->BeginUpdate();
        // The extra row is the header: 25 records give 26 rows, while 5 records still give 18.
        MainGrid->SetRowCount(std::max(18, QueryDataSet->RecordCount() + 1));
        for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
            ++r;
            MainGrid->SetCells(0, r, QString::number(r));
            // Column 0 is the row number, so column c shows field c - 1. The loop stops at
            // whichever ends first, the columns or the fields.
            for (int c = 1; c < int(Cols.size()) && c - 1 < QueryDataSet->FieldCount(); ++c) {
                const QString v = QueryDataSet->Fields(c - 1)->DisplayText();
                // Column 1 is copied as text; from column 2 on values are rounded, and an empty
                // one stays empty instead of turning into 0.
                MainGrid->SetCells(c, r, c >= 2 && !v.isEmpty() ? RoundToKindStr(3, StrToFloatDef0(v)) : v);
            }
        }
        MainGrid->EndUpdate();
        QueryDataSet->Close();
        return true;
    }
    // The row set number is one above the kind: 2 for kind 1 and 3 for kind 2, while the summary
    // asks for 4.
    const bool rows = OpenSalaryRows(QueryDataSet, Year, Month, ToYear, ToMonth, K + 1);
    auto fresh = std::make_unique<TStringExGridCore>();
    // Without salary rows the pool is filled from the staff data alone. The new pool replaces the
    // old one only once it is filled.
    FillSalaryPool(BasicDataSet, rows ? QueryDataSet : nullptr, fresh.get(), cbxShowType->currentIndex());
    PoolGrid = std::move(fresh);
    BasicDataSet->Close();
    QueryDataSet->Close();
    // Must follow the exchange at once, because the link cells of the rows on screen refer to row
    // numbers in the previous pool.
    ShowLevel(Levels.Node, Levels.ListMode);
    return true;
}

// Redraws MainGrid with the pool rows that LevelRows picks for the node, or for list mode, and
// then records both in Levels. It reads only the pool, so it works after the data sets have been
// closed.
void TfrmQuerySalaryPrint::ShowLevel(const QString& NodeID, bool ListMode)
{
    MainGrid->BeginUpdate();
    MainGrid->ClearData();
    if (TStringExGridCore* l = MainGrid->LinkGrid())
        l->ClearData();
    // Kind 1's values begin with field 8 of its rows, kind 2's with field 10.
    const int first = kPoolFirstSum + (Kind == 2 ? 10 : 8);
    int n = 0;
    for (int p : LevelRows(*PoolGrid, NodeID, ListMode)) {
        ++n;
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        // A count above 0 marks a class row, which gets the arrow for a level below; a person's
        // row has none.
        const int nodeSum = StrToIntDef0(PoolGrid->GetCells(5, p));
        MainGrid->SetCells(0, n, QString::number(n) + (nodeSum > 0 ? QStringLiteral(" ↓") : QString()));
        MainGrid->SetCells(1, n, PoolGrid->GetCells(9, p));
        MainGrid->SetCells(2, n, PoolGrid->GetCells(1, p));
        MainGrid->SetCells(3, n, PoolGrid->GetCells(2, p));
        // A class row shows its members' base salaries summed (field 1 of the rows).
        const QString base = nodeSum > 0 ? PoolGrid->GetCells(kPoolFirstSum + 1, p) : PoolGrid->GetCells(7, p);
        MainGrid->SetCells(4, n, base.trimmed().isEmpty() ? QString() : RoundToKindStr(3, StrToFloatDef0(base)));
        for (int c = 5; c < int(Cols.size()); ++c) {
            // Column 5 is the first value column. For kind 2, column 7 reads pool column
            // kPoolFirstSum + 10 + 2; for kind 1, column 5 reads kPoolFirstSum + 8.
            const QString v = PoolGrid->GetCells(first + c - 5, p);
            MainGrid->SetCells(c, n, v.trimmed().isEmpty() ? QString() : RoundToKindStr(3, StrToFloatDef0(v)));
        }
        // The pool row p is kept with the visible row, since the two numbers differ once a level
        // shows only part of the pool.
        SetStaffLink(MainGrid, n, PoolGrid->GetCells(3, p), p, nodeSum);
    }
    MainGrid->SetRowCount(std::max(28, n + 1));
    MainGrid->EndUpdate();
    Levels.Node = NodeID;
    Levels.ListMode = ListMode;
    // In list mode the button stays enabled even without rows, otherwise an empty list could not
    // be switched back.
    tbList->setEnabled(n > 0 || ListMode);
}

void TfrmQuerySalaryPrint::enterRow(int Row)
{
    // The summary has no levels.
    if (Kind != 3)
        StaffLevelDown(this, Levels, Row, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

// Reached by a right click in the grid and by Escape; the helper gets ShowLevel as a callback to
// draw the level it arrives at.
void TfrmQuerySalaryPrint::LevelUp()
{
    if (Kind != 3)
        StaffLevelUp(this, Levels, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQuerySalaryPrint::tbListClick()
{
    if (Kind != 3)
        StaffListToggle(this, Levels, [this](const QString& n, bool l) { ShowLevel(n, l); });
}

void TfrmQuerySalaryPrint::keyPressEvent(QKeyEvent* e)
{
    // Escape is used up by going up a level; in the summary it passes to the base form.
    if (e->key() == Qt::Key_Escape && Kind != 3) {
        LevelUp();
        return;
    }
    TfrmBaseQueryForm::keyPressEvent(e);
}

// Asks for the months before creating the form, so a cancelled dialog creates nothing. The return
// value is true in that case too.
bool ShowQuerySalaryPrint(int RightID, int Kind)
{
    QString year, month, toYear, toMonth;
    if (SelectSalaryMonth(year, month, toYear, Kind, toMonth) != 1)
        return true;
    auto* f = new TfrmQuerySalaryPrint;
    ShowOpenedQueryForm(f, [=] {
        f->ModuleID = RightID;
        // Kind has to be set before the load, because ShowLevel reads the member to find the first
        // value column.
        f->Kind = Kind;
        f->Year = year;
        f->Month = month;
        // Kind 1 covers a single month: choosing May 2024 makes the range May 2024 to May 2024,
        // whatever the dialog left in the end values.
        f->ToYear = Kind == 1 ? year : toYear;
        f->ToMonth = Kind == 1 ? month : toMonth;
        f->cbxShowType->setCurrentIndex(0);
        f->FormTitle = kindCaption(Kind);
        f->setWindowTitle(f->FormTitle);
        f->lblCaption->setText(f->FormTitle);
        if (Kind == 3) {
            // The summary has no tree and no staff filter, so their controls are hidden and the
            // class tree is not loaded.
            for (QAction* a : {static_cast<QAction*>(f->tbList), static_cast<QAction*>(f->tbTree)})
                a->setVisible(false);
            f->TreeView->setVisible(false);
            f->lblShowType->setVisible(false);
            f->cbxShowType->setVisible(false);
        } else {
            f->LoadClassTree(kRoot, QLatin1Char('E'), QString());
        }
        f->BuildColumns(Kind);
        f->LoadData(Kind);
        f->Opened = true;
        return true;
    });
    return true;
}

// ---------------------------------------------------------------- staff structure

TfrmQueryPersonalFrameAnalysis::TfrmQueryPersonalFrameAnalysis()
{
    setObjectName(QStringLiteral("frmQueryPersonalFrameAnalysis"));
    FormTitle = QStringLiteral("人员结构分析");
    QueryOptions = 0;
    tbGraph->ShowAs(QStringLiteral("图形"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    TreeView->setVisible(false);
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    Series1 = new QPieSeries;
    Series1->setObjectName(QStringLiteral("Series1"));
    auto* chart = new QChart;
    // The chart takes ownership of the series, and the view created below takes ownership of the
    // chart, so neither is deleted here.
    chart->addSeries(Series1);
    chart->setTitle(QStringLiteral("人员结构分析"));
    chart->setTitleBrush(QBrush(Qt::blue));
    chart->legend()->hide();
    Series1->setPieSize(0.6);
    DBChartAnalysis = new QChartView(chart, this);
    DBChartAnalysis->setObjectName(QStringLiteral("DBChartAnalysis"));
    DBChartAnalysis->setRenderHint(QPainter::Antialiasing);
    // Beside the grid in its box; one of the two shows at a time.
    MainGrid->parentWidget()->layout()->addWidget(DBChartAnalysis);
    DBChartAnalysis->setVisible(false);
    MainGrid->InitColumns(4, {}, {QStringLiteral("序号"), QStringLiteral("学历名称"), QStringLiteral("人数"), QStringLiteral("所占比例")});
    MainGrid->SetCells(0, 0, QStringLiteral("序号"));
    MainGrid->SetColWidths(1, 160);
    MainGrid->SetOptions(MainGrid->Options() | goRowSelect);
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    resize(900, 560);
}

// Fetches the head counts and fills grid and pie in the same pass, which keeps them in agreement.
// A failed call or open returns before either is touched.
void TfrmQueryPersonalFrameAnalysis::LoadStructure()
{
    int r = -1;
    if (!DataModule1 || !DataModule1->TryCall(disp::QueryStaffStructure, GetOperatorID(), ::GetCompanyID(), Var(r)) || r < 0)
        return;
    QueryDataSet->Close();
    QueryDataSet->ProviderName = QStringLiteral("QueryProvider");
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return;
    MainGrid->ClearData();
    MainGrid->SetRowCount(std::max(18, QueryDataSet->RecordCount() + 1));
    // Slices are appended below, so without this a reload would show each group twice.
    Series1->clear();
    int n = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++n;
        const QString learning = QueryDataSet->FieldByName(QStringLiteral("Learning"))->AsString();
        const int count = QueryDataSet->FieldByName(QStringLiteral("PersonCount"))->AsInteger();
        const double scale = QueryDataSet->FieldByName(QStringLiteral("PersonScale"))->AsFloat();
        MainGrid->SetCells(0, n, QString::number(n));
        MainGrid->SetCells(1, n, learning);
        MainGrid->SetCells(2, n, QString::number(count));
        MainGrid->SetCells(3, n, RoundToKindStr(3, scale));
        // The slice is sized by the head count, while the percentage in its label is the server's
        // PersonScale. The two-argument arg() replaces both places in one pass, so a percent sign
        // in the name does no harm.
        QPieSlice* s = Series1->append(learning, count);
        s->setLabel(QStringLiteral("%1 %2%").arg(learning, RoundToKindStr(3, scale)));
        s->setLabelVisible(true);
    }
    QueryDataSet->Close();
}

void TfrmQueryPersonalFrameAnalysis::tbGraphClick()
{
    // isHidden tells the grid's own state even while the window is not on screen, which isVisible
    // would not. The button then names the view that the next click brings.
    const bool toChart = !MainGrid->isHidden();
    MainGrid->setVisible(!toChart);
    DBChartAnalysis->setVisible(toChart);
    tbGraph->setText(toChart ? QStringLiteral("表格") : QStringLiteral("图形"));
}

void TfrmQueryPersonalFrameAnalysis::RefreshMessageHandler()
{
    // Cleared ahead of the query, so a refresh that fails leaves an empty grid instead of old
    // figures.
    MainGrid->ClearData();
    LoadStructure();
}

bool TfrmQueryPersonalFrameAnalysis::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        RefreshMessageHandler();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

bool ShowQueryPersonalFrameAnalysis(int RightID, const QString& Caption)
{
    auto* f = new TfrmQueryPersonalFrameAnalysis;
    ShowOpenedQueryForm(f, [=] {
        f->ModuleID = RightID;
        f->FilterValue = Caption;
        f->Opened = true;
        if (QueryGridServices.LoadColLayout)
            QueryGridServices.LoadColLayout(f->MainGrid, QString());
        // Lets pending paint events run, so the window can appear before the server call blocks
        // the thread.
        QCoreApplication::processEvents();
        f->LoadStructure();
        return true;
    });
    return true;
}
