/*
 * Lists the months of one fiscal year with their dates and the bill and detail counts the server
 * reports for them. The constructor fills the year box, and a change of year or company calls
 * PostRefresh(); event() answers QueryRefreshEvent by running Load(). Load() first makes the
 * server call for the chosen operator, company and year and then opens QueryDataSet to read the
 * rows, so the call has to come before the open. ShowQueryMonthAccountBookInfo() creates the form
 * and does the first load.
 */
#include "uQueryMonthAccountBookInfo.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uQueryStockShared.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTreeWidget>

namespace {

QString serverFiscalYear()
{
    QVariant v;
    GetServerConfig(QStringLiteral("FiscalYear"), QString(), v);
    return v.toString().trimmed();
}

} // namespace

TfrmQueryMonthAccountBookInfo::TfrmQueryMonthAccountBookInfo()
{
    setObjectName(QStringLiteral("frmQueryMonthAccountBookInfo"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("本年每月账本信息");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbRefresh->setVisible(true);
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout()))
        for (QWidget* w : QList<QWidget*>{new QLabel(QStringLiteral("年　度："), this), cbxFiscalYear})
            tl->insertWidget(tl->count() - 1, w);
    LoadCompanyList(QString());
    QString years;
    GetFiscalYearList(years);
    for (const QString& y : years.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        cbxFiscalYear->addItem(y.trimmed());
    // When the configured year is not in the list, findText gives -1 and the box is left without a
    // choice; Load() then takes the year from the server setting instead.
    cbxFiscalYear->setCurrentIndex(cbxFiscalYear->findText(serverFiscalYear()));
    // Connected only after the year box is filled and set, so building that list does not trigger
    // a refresh.
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] { PostRefresh(); });
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] { PostRefresh(); });
    resize(760, 520);
}

bool TfrmQueryMonthAccountBookInfo::Load()
{
    // Grid, headers and 28 blank rows are set up before anything can fail, so an early return
    // leaves an empty table and not the rows of the previous year.
    MainGrid->ClearData();
    MainGrid->InitColumns(6, {},
                          {QStringLiteral("行号"), QStringLiteral("账龄"), QStringLiteral("起始日期"), QStringLiteral("结束日期"),
                           QStringLiteral("本月单据数"), QStringLiteral("本月明细账数")});
    MainGrid->SetRowCount(28);
    if (!DataModule1)
        return false;
    const QString yearText = cbxFiscalYear->currentIndex() >= 0 ? cbxFiscalYear->currentText() : serverFiscalYear();
    bool ok = false;
    const int year = yearText.trimmed().toInt(&ok);
    QString company;
    GetCompanyID(company);
    QueryDataSet->Close();
    QueryDataSet->Params.Clear();
    int rows = -1;
    try {
        // A year text that is not a number is sent as 0.
        rows = DataModule1->Call(disp::QueryMonthBookInfo, GetOperatorID(), company, ok ? year : 0).toInt();
    } catch (...) {
        return false;
    }
    // A negative answer leaves the headers alone.
    if (rows < 0)
        return true;
    QueryDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(QueryDataSet))
        return false;
    int n = 0;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        ++n;
        // Keeps a blank row below the last filled one: with 28 rows, entry 27 raises the count to
        // 29.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        MainGrid->SetCellByColID(0, n, QString::number(n));
        MainGrid->SetCellByColID(1, n, FieldText(QueryDataSet, "MONTHNAME"));
        MainGrid->SetCellByColID(2, n, FieldText(QueryDataSet, "StartDate"));
        MainGrid->SetCellByColID(3, n, FieldText(QueryDataSet, "EndDate"));
        // Passing the text through toInt shows an empty count as 0 and not as a blank cell.
        MainGrid->SetCellByColID(4, n, QString::number(FieldText(QueryDataSet, "MasterCount").toInt()));
        MainGrid->SetCellByColID(5, n, QString::number(FieldText(QueryDataSet, "DetailCount").toInt()));
    }
    QueryDataSet->Close();
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
    return true;
}

bool TfrmQueryMonthAccountBookInfo::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Load();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQueryMonthAccountBookInfo()
{
    auto* f = new TfrmQueryMonthAccountBookInfo;
    ShowOpenedQueryForm(f, [f] {
        f->Load();
        f->Opened = true;
        return true;
    });
}
