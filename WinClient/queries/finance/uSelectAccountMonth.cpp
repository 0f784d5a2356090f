/*
 * Runs a modal choice of a fiscal year and a range of closed months. SelectAccountMonth builds the
 * dialog, calls LoadMonths once, shows it and reads the result with ChosenPeriods; changing the
 * year reloads the months. Both grids list the same rows, and Periods holds the matching period
 * numbers, so grids and list have to be cleared and filled together. A range is picked left first,
 * then right, because a later selection on the left moves the right row again.
 */
#include "uSelectAccountMonth.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Gives the year preselected in the constructor and the fallback LoadMonths uses when the combo
// box has no selection.
QString serverFiscalYear()
{
    QVariant v;
    GetServerConfig(QStringLiteral("FiscalYear"), QString(), v);
    return v.toString().trimmed();
}

} // namespace

TfrmSelectAccountMonth::TfrmSelectAccountMonth(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmSelectAccountMonth"));
    setWindowTitle(QStringLiteral("月结存信息选择"));
    SubDataSet = new TClientDataSet(this);
    SubDataSet->ProviderName = QStringLiteral("SubProvider");
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("请先选择年度："), this));
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    top->addWidget(cbxFiscalYear);
    top->addWidget(new QLabel(QStringLiteral("支持多期号，如季度报表，单月只选择左边即可。"), this));
    top->addStretch();
    root->addLayout(top);
    auto* grids = new QHBoxLayout;
    auto grid = [this](const char* name, const QString& periodCaption) {
        auto* g = new TStringExGrid(this);
        g->setObjectName(QString::fromLatin1(name));
        g->InitColumns(4, {}, {QStringLiteral("行号"), periodCaption, QStringLiteral("开始日期"), QStringLiteral("结束日期")});
        // Row 0 is the header, which leaves twelve lines; LoadMonths returns to the same size
        // before each fill.
        g->SetRowCount(13);
        return g;
    };
    MainGrid1 = grid("MainGrid1", QStringLiteral("起始期号"));
    MainGrid2 = grid("MainGrid2", QStringLiteral("结束期号"));
    grids->addWidget(MainGrid1);
    grids->addWidget(MainGrid2, 1);
    root->addLayout(grids, 1);
    auto* buttons = new QHBoxLayout;
    auto* tbYes = new QPushButton(QStringLiteral("确定"), this);
    tbYes->setObjectName(QStringLiteral("tbYes"));
    tbYes->setDefault(true);
    auto* tbExit = new QPushButton(QStringLiteral("退出"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    // Without autoDefault this button does not take over as the default when it gets the focus, so
    // 确定 keeps that role.
    tbExit->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(tbYes);
    buttons->addWidget(tbExit);
    root->addLayout(buttons);
    connect(tbYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(tbExit, &QPushButton::clicked, this, &QDialog::reject);
    MainGrid1->OnDblClick = [this] { accept(); };
    MainGrid2->OnDblClick = [this] { accept(); };
    // The right grid follows the left one.
    MainGrid1->OnSelectCell = [this](int, int ARow, bool&) { MainGrid2->SetRow(ARow); };

    QString years;
    GetFiscalYearList(years);
    // Trimming matters for the lookup below: findText matches exactly, and a stray space or
    // carriage return would make it miss.
    for (const QString& y : years.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        cbxFiscalYear->addItem(y.trimmed());
    // Adding the first item to an empty combo box selects it, so the index is set explicitly; a
    // year not in the list gives -1 and clears the selection. This runs before the signal is
    // connected, so the constructor triggers no load and the caller has to call LoadMonths itself.
    cbxFiscalYear->setCurrentIndex(cbxFiscalYear->findText(serverFiscalYear()));
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] { LoadMonths(); });
    resize(640, 420);
}

void TfrmSelectAccountMonth::LoadMonths()
{
    const QString yearText = cbxFiscalYear->currentIndex() >= 0 ? cbxFiscalYear->currentText() : serverFiscalYear();
    bool ok = false;
    const int year = yearText.trimmed().toInt(&ok);
    // Everything of the previous year is removed before the server is asked, so the early returns
    // below leave an empty list and not months of another year.
    for (TStringExGrid* g : {MainGrid1, MainGrid2}) {
        g->ClearData();
        g->SetRowCount(13);
    }
    Periods.clear();
    SubDataSet->Close();
    SubDataSet->SetFilter(QString());
    SubDataSet->Params.Clear();
    int result = -1;
    // Year text that is not a number is sent as 0. A failed call ends without a message here,
    // while a negative result is reported as no month having been closed.
    if (!DataModule1
        || !DataModule1->TryCall(disp::QueryMonthCloseList, GetOperatorID(), GetCompanyID(), ok ? year : 0, Var(result)))
        return;
    if (result < 0) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("没有做过月结存，没有可选择的月！"));
        return;
    }
    SubDataSet->RemoteServer = DataModule1->ComConnect;
    if (!DataModule1->TryOpen(SubDataSet))
        return;
    int n = 0;
    for (SubDataSet->First(); !SubDataSet->Eof(); SubDataSet->Next()) {
        ++n;
        for (TStringExGrid* g : {MainGrid1, MainGrid2}) {
            // One row more than the records because of the header: 5 records keep 13 rows, 14
            // records give 15.
            g->SetRowCount(std::max(13, n + 1));
            g->SetCellByColID(0, n, QString::number(n));
            g->SetCellByColID(1, n, FieldText(SubDataSet, "MONTHNAME"));
            g->SetCellByColID(2, n, FieldText(SubDataSet, "StartDate"));
            g->SetCellByColID(3, n, FieldText(SubDataSet, "EndDate"));
        }
        // Appended once per record, outside the grid loop, so grid row n always belongs to
        // Periods[n - 1]; skipping a record here would shift every later period.
        Periods << FieldText(SubDataSet, "PERIOD").toInt();
    }
}

void TfrmSelectAccountMonth::ChosenPeriods(int& StartPeriod, int& EndPeriod) const
{
    auto chosen = [this](TStringExGrid* g, int& period) {
        const int row = g->Row();
        // The grid has blank lines below the list and a header above it, so both the cell and the
        // range are tested. With 5 months listed, row 3 yields Periods[2], while row 9 leaves the
        // period as it was.
        if (!g->GetCellByColID(0, row).trimmed().isEmpty() && row >= 1 && row <= Periods.size())
            period = Periods[row - 1];
    };
    chosen(MainGrid1, StartPeriod);
    chosen(MainGrid2, EndPeriod);
}

bool SelectAccountMonth(QString& FiscalYear, int& StartPeriod, int& EndPeriod)
{
    TfrmSelectAccountMonth f(QApplication::activeWindow());
    f.LoadMonths();
    seam::ModalRequest req{QStringLiteral("SelectAccountMonth"), f.windowTitle(), QString(), QString(), QString(), {}};
    // The dialog lives on this function's stack and is passed as a plain pointer, so a receiver
    // must not keep it after the call returns.
    req.extra.insert(QStringLiteral("form"), QVariant::fromValue(static_cast<QObject*>(&f)));
    const bool ok = seam::askModal(req, [&] { return QVariant(f.exec() == QDialog::Accepted); }).toBool();
    // Cancelling returns before any output is written.
    if (!ok)
        return false;
    // Confirming is possible with no month listed, and the periods then keep the caller's values,
    // so callers should initialise both beforehand.
    f.ChosenPeriods(StartPeriod, EndPeriod);
    FiscalYear = f.cbxFiscalYear->currentIndex() >= 0 ? f.cbxFiscalYear->currentText().trimmed() : QString();
    return true;
}
