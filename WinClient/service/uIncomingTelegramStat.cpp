/*
 * Shows incoming call counts for a period in two grids, one row per client in the main grid and
 * one row per day beside it. The chosen dates are kept as text in PeriodStart and PeriodEnd, which
 * must be set before a load because LoadData sends them to the server. Each load first calls the
 * server for one kind of statistic and then opens the dataset that receives it. LastLoadOk carries
 * the outcome out of ShowQuery, which returns none that the opener uses.
 */
#include "uIncomingTelegramStat.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uCallerLookup.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uInputDialogs.h"
#include "uResultCode.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QGuiApplication>
#include <QSplitter>
#include <QTreeWidget>

namespace {
const QString kDate = QStringLiteral("yyyy-MM-dd");
// Keeps the first ten characters, so "2024-03-05 08:30" gives 5 March 2024; text that does not fit
// the pattern gives an invalid date.
QDate dateOf(const QString& Text) { return QDate::fromString(Text.left(10), kDate); }
} // namespace

TfrmIncomingTelegramStat::TfrmIncomingTelegramStat()
{
    FormTitle = QStringLiteral("来电查询");
    QueryOptions = 0;
    // The column enum starts at 1, so cColumns is 4: column 0 plus the three data columns.
    ColumnCount = cColumns;
    ColCaptions[cClientType] = QStringLiteral("客户类型");
    ColFieldNames[cClientType] = QStringLiteral("ClientType");
    ColCaptions[cClientName] = QStringLiteral("公司名称");
    ColFieldNames[cClientName] = QStringLiteral("ClientName");
    ColCaptions[cCount] = QStringLiteral("次数");
    ColFieldNames[cCount] = QStringLiteral("IncomingCount");
    for (int i : {cClientType, cClientName, cCount})
        ColDataTypes[size_t(i)] = dpString;
    TreeView->setVisible(false);
    DateStatGrid = new TStringExGrid(SplitterTree);
    DateStatGrid->setObjectName(QStringLiteral("DateStatGrid"));
    DateStatGrid->InitColumns(3, {QStringLiteral("RowNo"), QStringLiteral("DateTimes"), QStringLiteral("IncomingCount")},
                              {QStringLiteral("行号"), QStringLiteral("日期"), QStringLiteral("次数")});
    DateStatGrid->SetRowCount(28);
    SplitterTree->addWidget(DateStatGrid);
    SplitterTree->setSizes({0, 560, 340});
    m_days = new TClientDataSet(this, QStringLiteral("DateStatDataSet"));
    m_days->ProviderName = QStringLiteral("QueryProvider");
    tbQuery->setVisible(true);
    connect(tbQuery, &QAction::triggered, this, [this] { QueryClick(); });
    resize(900, 600);
}

// Kind goes into the call but not into the open, so one dataset must be called for and opened
// before the next call is made.
bool TfrmIncomingTelegramStat::load(TClientDataSet* DataSet, const QString& Kind)
{
    QVariant result = -1;
    if (!DataModule1->TryCall(disp::QueryIncomingCallStat, GetOperatorID(), ChosenCompany(*this), Kind, PeriodStart, PeriodEnd, Var(result))
        || !CheckResultCode(result.toInt()))
        return false;
    // Reached after a successful call, so a failed call leaves the rows of the previous load in
    // place.
    DataSet->Close();
    DataSet->RemoteServer = DataModule1->ComConnect;
    return DataModule1->TryOpen(DataSet);
}

// Per client into the main dataset, per day into the second; both or nothing.
bool TfrmIncomingTelegramStat::LoadData()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // When the client load fails the day load is not tried. When the day load fails the main
    // dataset already holds new rows, so callers must go by the result.
    LastLoadOk = load(QueryDataSet, QStringLiteral("C")) && load(m_days, QStringLiteral("D"));
    QGuiApplication::restoreOverrideCursor();
    return LastLoadOk;
}

void TfrmIncomingTelegramStat::AfterFillGrid()
{
    const int rows = m_days->Active() ? m_days->RecordCount() : 0;
    // Room for the heading row, the days and at least one blank row: 40 days give 42 rows, 3 days
    // stay at 28.
    DateStatGrid->SetRowCount(qMax(28, rows + 2));
    for (int r = 1; r < DateStatGrid->RowCount(); ++r)
        for (int c = 0; c < DateStatGrid->ColCount(); ++c)
            DateStatGrid->SetCells(c, r, QString());
    // The old cells are cleared before this test, so a closed dataset leaves an empty grid.
    if (!m_days->Active())
        return;
    int row = 1;
    for (m_days->First(); !m_days->Eof(); m_days->Next(), ++row) {
        DateStatGrid->SetCells(0, row, QString::number(row));
        DateStatGrid->SetCells(1, row, m_days->FieldByName(QStringLiteral("DateTimes"))->AsString());
        DateStatGrid->SetCells(2, row, m_days->FieldByName(QStringLiteral("IncomingCount"))->AsString());
    }
}

void TfrmIncomingTelegramStat::SetPeriod(const QDate& Start, const QDate& End)
{
    // The caption shows the period as chosen; the load runs to the day after its end.
    FormTitle = QStringLiteral("来电查询") + QStringLiteral("【日期:") + Start.toString(kDate) + QStringLiteral("至") + End.toString(kDate)
        + QStringLiteral("】");
    PeriodStart = Start.toString(kDate);
    // With 31 March as the end this becomes 1 April, while the caption still says 31 March.
    PeriodEnd = End.addDays(1).toString(kDate);
}

bool TfrmIncomingTelegramStat::LoadPeriod(const QDate& Start, const QDate& End)
{
    // The period comes first because LoadData reads it; after a failed load the fill is skipped.
    SetPeriod(Start, End);
    ResetGrid();
    return LoadData() && FillGrid();
}

void TfrmIncomingTelegramStat::QueryClick()
{
    QString start = seam::now().date().toString(kDate), end = seam::now().date().addDays(1).toString(kDate);
    if (SelectDateRange(QStringLiteral("请选择统计时间"), start, end, false))
        LoadPeriod(dateOf(start), dateOf(end));
}

TfrmIncomingTelegramStat* ShowIncomingTelegramStat(int RightModule)
{
    QString start = seam::now().date().toString(kDate);
    QString end = seam::now().date().addDays(1).toString(kDate);
    if (!SelectDateRange(QStringLiteral("请选择统计时间"), start, end, false))
        return nullptr;
    auto* f = new TfrmIncomingTelegramStat;
    // The period must be set before ShowQuery, which does the load.
    f->SetPeriod(dateOf(start), dateOf(end));
    // Loaded before it shows; a failed load keeps it shut.
    f->QueryOptions = qoLoadOnShow;
    f->ShowQuery(RightModule, QString(), QString(), QString());
    if (!f->LastLoadOk) {
        delete f;
        return nullptr;
    }
    // Set after the check, so that the form still exists when LastLoadOk is read and is deleted
    // once on failure. From here it frees itself on closing, and the returned pointer is good
    // until then.
    f->setAttribute(Qt::WA_DeleteOnClose);
    return f;
}
