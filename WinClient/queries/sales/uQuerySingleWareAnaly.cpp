/*
 * Compares one ware's year with its class and with all wares in a fixed table of 13 rows by 13
 * periods. Compute drives it: load asks the server period by period for one id, singleware::Rows
 * turns the three years into cell texts, and the grid is rebuilt from them. The show function
 * settles the ware and its name before the first Compute; later runs come from the ware picker or
 * from a refresh event. WareID, CompanyID and the year combo are the state these steps share.
 */
#include "uQuerySingleWareAnaly.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uBaseRecord.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uFieldText.h"
#include "uGridCol.h"
#include "uQueryAreaSaleStat.h"
#include "uSelectBasic.h"
#include "uServiceCalls.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_Lookups.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTreeWidget>

TfrmQuerySingleWareAnaly::TfrmQuerySingleWareAnaly()
{
    setObjectName(QStringLiteral("frmQuerySingleWareAnaly"));
    QueryOptions = 0;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("单品分析");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    tbSelect->ShowAs(QStringLiteral("选择商品"));
    lab_sp = new QLabel(this);
    lab_sp->setObjectName(QStringLiteral("lab_sp"));
    lblFiscalYear = new QLabel(QStringLiteral("年度："), this);
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    QString years;
    // The years arrive as one text with a line for each; "2022\r\n2023\r\n" gives two items, as
    // the empty tail is skipped.
    GetFiscalYearList(years);
    cbxFiscalYear->addItems(years.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // The server's fiscal year; an account set without the setting shows its latest year, not none.
    const QString setting = services::ServerConfig(QStringLiteral("FiscalYear")).toString().trimmed();
    // A setting that is not in the list leaves the combo at -1, and so does an empty list. load
    // then falls back on the server's setting.
    cbxFiscalYear->setCurrentIndex(setting.isEmpty() ? cbxFiscalYear->count() - 1 : cbxFiscalYear->findText(setting));
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, lab_sp);
        for (QWidget* w : QList<QWidget*>{lblFiscalYear, cbxFiscalYear})
            tl->addWidget(w);
    }
    // The company comes from the caller through CompanyID, so the base form's company choice is
    // hidden.
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    connect(tbSelect, &QAction::triggered, this, [this] {
        if (ChooseWare() && ShowWareName())
            Compute();
    });
    // Connected after the first index is set, and guarded by Opened, so neither set-up step starts
    // a query.
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    resize(1100, 560);
}

void TfrmQuerySingleWareAnaly::InitGrid()
{
    MainGrid->ClearData();
    // Three leading captions and twelve months make the 15 columns: 0 the number, 1 the label, 2
    // the year's total, 3 to 14 the months.
    QStringList captions{QString(), QStringLiteral("分析项目"), QStringLiteral("全年合计")};
    for (const char* m : {"一月", "二月", "三月", "四月", "五月", "六月", "七月", "八月", "九月", "十月", "十一月", "十二月"})
        captions << QString::fromUtf8(m);
    MainGrid->InitColumns(15, {}, captions);
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    // Row 0 holds the captions, rows 1 to 13 the analysis; label r - 1 belongs to row r.
    MainGrid->SetRowCount(14);
    const QStringList labels = singleware::RowLabels();
    for (int r = 1; r <= 13; ++r) {
        MainGrid->SetCellByColID(0, r, QString::number(r));
        MainGrid->SetCellByColID(1, r, labels[r - 1]);
    }
    // An optional hook, called once the columns exist.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

bool TfrmQuerySingleWareAnaly::ChooseWare()
{
    TBaseArray chosen;
    // A cancelled or empty choice leaves the previous WareID untouched.
    if (!SelectBasic(QLatin1Char('P'), QLatin1Char('0'), QString(), QStringLiteral("00000"), QString(), 0, 8, chosen, 0, {}, {}, {}, CompanyID)
        || chosen.empty())
        return false;
    WareID = chosen.front().SelfID.trimmed();
    return true;
}

bool TfrmQuerySingleWareAnaly::ShowWareName()
{
    // An empty id and "00000" both stand for all wares and need no lookup.
    if (WareID.isEmpty() || WareID == QLatin1String("00000")) {
        lab_sp->setText(QStringLiteral("商品: 所有商品"));
        return true;
    }
    try {
        // The lookup takes its arguments by reference and puts the names in place of the ids,
        // hence the copies; WareID itself must stay an id.
        QString account = QStringLiteral("00000"), ware = WareID, client = account, staff = account, dept = account, store = account;
        GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
        lab_sp->setText(QStringLiteral("商品:") + ware);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Fetches periods 0 to 12 for one id into the slots of the same number. It starts from zeros, so a
// period that is refused, cannot be opened or has no record counts as zero.
singleware::Year TfrmQuerySingleWareAnaly::load(const QString& id)
{
    singleware::Year y{};
    bool ok = false;
    QString yearText = cbxFiscalYear->currentText();
    if (cbxFiscalYear->currentIndex() < 0)
        yearText = services::ServerConfig(QStringLiteral("FiscalYear")).toString();
    // Text that is not a number leaves ok false, and the call below then sends 0 as the year.
    const int year = yearText.trimmed().toInt(&ok);
    LoadWaiting([&] {
        for (int m = 0; m <= 12; ++m) {
            // One data set serves all 13 calls, so what the last period left in it is cleared
            // first.
            QueryDataSet->Close();
            QueryDataSet->SetFilter(QString());
            QueryDataSet->Params.Clear();
            int result = -1;
            // A refused period keeps its zeros; the others are worked out.
            if (!DataModule1->TryCall(disp::QuerySingleWareMonthSale, GetOperatorID(), CompanyID, GridMode, id, ok ? year : 0, m, Var(result))
                || result < 0)
                continue;
            QueryDataSet->RemoteServer = DataModule1->ComConnect;
            if (!DataModule1->TryOpen(QueryDataSet))
                continue;
            QueryDataSet->First();
            if (!QueryDataSet->Eof()) {
                TFieldReader f(QueryDataSet);
                // The order is fixed: quantity, amount, cost.
                y[size_t(m)] = {f.Real("Quantity"), f.Real("DiscountSumTo"), f.Real("CostSumTo")};
            }
            QueryDataSet->Close();
        }
        return true;
    });
    return y;
}

// Makes 39 server calls for the three years, or 26 when the class is "0", because the totals of
// all wares are then used again.
void TfrmQuerySingleWareAnaly::Compute()
{
    const singleware::Year ware = load(WareID), all = load(QStringLiteral("0"));
    const QString cls = singleware::ClassOf(WareID);
    const singleware::Year klass = cls == QLatin1String("0") ? all : load(cls);
    // Rebuilt on each run, since an earlier one may have deleted the cost rows and lengthened the
    // grid.
    InitGrid();
    const auto rows = singleware::Rows(ware, klass, all);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c)
            MainGrid->SetCellByColID(c + 2, r + 1, rows[size_t(r)][size_t(c)]);
    // Without right 529 the cost rows are removed altogether. Each deletion moves the rows below
    // it up, so the order of kCostRows matters.
    if (!CheckRight(529, 1, false))
        for (int r : singleware::kCostRows)
            MainGrid->DeleteRow(r);
    // Closes the gaps that deleted rows leave in the numbering.
    for (int r = 1; r < MainGrid->RowCount(); ++r)
        if (!MainGrid->GetCellByColID(1, r).isEmpty())
            MainGrid->SetCellByColID(0, r, QString::number(r));
    // Adds blank rows last; the widths are then fitted to the finished text.
    MainGrid->SetRowCount(28);
    WidenColumnsToText(MainGrid);
}

// A refresh is answered with Compute and not passed on to the base form's handling.
bool TfrmQuerySingleWareAnaly::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        Compute();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

void ShowQuerySingleWareAnaly(int Module, const QString& WareID, const QString& CompanyID)
{
    auto* f = new TfrmQuerySingleWareAnaly;
    f->setAttribute(Qt::WA_DeleteOnClose);
    // The picker, the name lookup and the loading all run before the window is shown, so the
    // form's survival is checked at the end.
    QPointer<TfrmQuerySingleWareAnaly> alive(f);
    f->ModuleID = Module;
    f->WareID = WareID.trimmed();
    f->CompanyID = CompanyID.trimmed();
    f->InitGrid();
    // No ware chosen, or none to name: it closes without a word.
    if ((f->WareID.isEmpty() && !f->ChooseWare()) || !f->ShowWareName()) {
        f->close();
        return;
    }
    // From here on a change of year may post a refresh.
    f->Opened = true;
    f->Compute();
    if (alive) {
        ShowMdiChild(f);
        f->MainGrid->setFocus();
    }
}
