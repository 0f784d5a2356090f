/*
 * Sets the months of a fiscal year side by side for an account or a ware, as one or two lines in
 * MainGrid. A hidden GridTemp holds the same figures turned round, one row per month, and is the
 * source for both the visible lines and the chart. The kind decides title, captions and number of
 * lines. Opening runs ShowNames, InitGrids, Query and Fill in that order; a refresh repeats the
 * last three. Query leaves QueryDataSet open for Fill, which reads and closes it.
 */
#include "uQueryDrawBarCompare.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uQueryAreaSaleStat.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uMathPublic.h"
#include "uResultCode.h"
#include "uSalesChartRules.h"
#include "uSalesCharts.h"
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

TfrmQueryDrawBarCompare::TfrmQueryDrawBarCompare(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryDrawBarCompare"));
    QueryOptions = 0;
    TreeMode = false;
    TreeView->setVisible(false);
    FormTitle = QStringLiteral("图形界面比较框");
    setWindowTitle(FormTitle);
    lblCaption->setText(FormTitle);
    tbGraph->ShowAs(QStringLiteral("图形比较"));
    tbRefresh->ShowAs(QStringLiteral("刷新"));
    WareInfo_Label = new QLabel(QStringLiteral("商  品：商口"), this);
    WareInfo_Label->setObjectName(QStringLiteral("WareInfo_Label"));
    lblFiscalYear = new QLabel(QStringLiteral("年　度："), this);
    cbxFiscalYear = new QComboBox(this);
    cbxFiscalYear->setObjectName(QStringLiteral("cbxFiscalYear"));
    // Filled before the change signal is connected further down, so choosing the initial year
    // posts no refresh.
    FillFiscalYears(cbxFiscalYear);
    if (auto* tl = qobject_cast<QHBoxLayout*>(pnlTitle->layout())) {
        tl->insertWidget(2, WareInfo_Label);
        for (QWidget* w : QList<QWidget*>{lblFiscalYear, cbxFiscalYear})
            tl->addWidget(w);
    }
    // The company is given by the caller of ShowDrawBarCompare and stays fixed for the life of the
    // form.
    lblCompany->setVisible(false);
    cbxCompany->setVisible(false);
    GridTemp = new TStringExGrid(this);
    GridTemp->setObjectName(QStringLiteral("GridTemp"));
    GridTemp->setVisible(false);
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    connect(cbxFiscalYear, &QComboBox::currentIndexChanged, this, [this] {
        if (Opened)
            PostRefresh();
    });
    MainGrid->OnSelectCell = [this](int, int ARow, bool&) { MainGridSelectCell(ARow); };
    resize(1100, 520);
}

void FillFiscalYears(QComboBox* Combo)
{
    QString years;
    GetFiscalYearList(years);
    Combo->addItems(years.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    // An account set without the setting shows its latest year, not none.
    const QString setting = services::ServerConfig(QStringLiteral("FiscalYear")).toString().trimmed();
    // A configured year that is not in the list gives -1 and leaves nothing selected, as does an
    // empty list; ChosenFiscalYear covers that case.
    Combo->setCurrentIndex(setting.isEmpty() ? Combo->count() - 1 : Combo->findText(setting));
}

// Gives a usable year in three steps: the selected text, the server's setting when nothing is
// selected, and the year of the login date when the text is not a positive number. An empty
// setting converts to 0 and so ends at the login year.
int ChosenFiscalYear(const QComboBox* Combo)
{
    QString text = Combo->currentText();
    if (Combo->currentIndex() < 0)
        text = services::ServerConfig(QStringLiteral("FiscalYear")).toString();
    const int year = text.trimmed().toInt();
    return year > 0 ? year : GetLoginDate().date().year();
}

void FitTwoLineHeader(TStringExGrid* Grid)
{
    const QFontMetrics fm(Grid->font());
    // Only ever raises the height. With a font height of 16 the minimum is 36, so a header of 24
    // grows to 36 and one of 40 stays.
    Grid->SetHeaderHeight(std::max(Grid->HeaderHeight(), 2 * fm.height() + 4));
}

int TfrmQueryDrawBarCompare::FiscalYear() const
{
    return ChosenFiscalYear(cbxFiscalYear);
}

bool TfrmQueryDrawBarCompare::ShowNames()
{
    // The copies go in as ids and come back as names, which leaves the members untouched for the
    // query.
    QString account = AccountID, ware = WareID, client = ClientID, staff = StaffID, dept = DepartmentID, store = StoreID;
    try {
        GetBasicLongNames(account, ware, client, staff, dept, store, QLatin1Char('N'));
    } catch (const std::exception&) {
        return false;
    }
    const saleschart::CompareKind k = saleschart::CompareKindOf(Kind);
    // An unknown kind keeps the neutral title from the constructor and still counts as success;
    // the decision about it is left to the server in Query.
    if (k.kind.isNull())
        return true;
    FormTitle = k.title;
    lblCaption->setText(k.title);
    setWindowTitle(k.title);
    if (k.kind == QLatin1Char('A'))
        WareInfo_Label->setText(k.infoPrefix + saleschart::NameOrAll(AccountID, account, QStringLiteral("全部科目")));
    else
        WareInfo_Label->setText(k.infoPrefix + saleschart::NameOrAll(WareID, ware, QStringLiteral("全部商品")));
    return true;
}

void TfrmQueryDrawBarCompare::InitGrids()
{
    const saleschart::CompareKind k = saleschart::CompareKindOf(Kind);
    MainGrid->ClearData();
    QStringList captions{QStringLiteral("行号"), QStringLiteral("项目")};
    captions << saleschart::MonthHeaders();
    // Fourteen columns are the row number, the item and twelve months, so month m (1 to 12) stands
    // in column m + 1.
    MainGrid->InitColumns(14, {}, captions);
    MainGrid->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    MainGrid->SetRowCount(28);
    MainGrid->SetCellByColID(1, 1, k.line1);
    // Kind A compares a single line, so its second row gets no caption; Fill limits its lines in
    // the same way.
    if (k.kind != QLatin1Char('A'))
        MainGrid->SetCellByColID(1, 2, k.line2);
    GridTemp->ClearData();
    // Column 1 and column 2 here correspond to row 1 and row 2 of MainGrid, which Fill relies on
    // when it turns the figures round.
    GridTemp->InitColumns(3, {}, {QString(), k.line1, k.line2});
    // Rows 0 and 1 stay free of figures and the months take rows 2 to 13.
    GridTemp->SetRowCount(14);
    // Runs after the columns have been set up, since a layout needs columns to apply to; the hook
    // is optional and may be unset.
    if (QueryGridServices.LoadColLayout)
        QueryGridServices.LoadColLayout(MainGrid, QString());
}

bool TfrmQueryDrawBarCompare::Query()
{
    const saleschart::CompareKind k = saleschart::CompareKindOf(Kind);
    const int year = FiscalYear();
    return LoadWaiting([&] {
        QueryDataSet->Close();
        QueryDataSet->Params.Clear();
        int result = -1;
        // An unknown kind is asked as it came: the server refuses it.
        const QString kind = k.kind.isNull() ? QString(Kind) : QString(k.kind);
        // A failed call or a refused result returns with QueryDataSet closed, as it was closed
        // above, so no rows of the previous year remain open.
        if (!DataModule1->TryCall(disp::QueryMonthCompare, GetOperatorID(), CompanyID, kind, AccountID, WareID, ClientID, StaffID, StoreID, year,
                                  Var(result))
            || !CheckResultCode(result))
            return false;
        QueryDataSet->RemoteServer = DataModule1->ComConnect;
        return DataModule1->TryOpen(QueryDataSet);
    });
}

void TfrmQueryDrawBarCompare::Fill()
{
    // January goes to row 2. One record ends with row at 14, and a second would go on below it,
    // but the visible lines take only rows 2 to 13.
    int row = 2;
    // A missing or null field counts as 0, so a month without figures still gets a cell.
    auto real = [this](const QString& name) {
        TField* f = QueryDataSet->FindField(name);
        return f && !f->IsNull() ? f->AsFloat() : 0.0;
    };
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next()) {
        for (int m = 1; m <= 12; ++m, ++row) {
            // The server's fields carry a two-digit month: for m = 3 the names are Quantity03 and
            // SumTo03.
            const QString n = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
            if (GridTemp->RowCount() <= row + 1)
                GridTemp->SetRowCount(row + 2);
            GridTemp->SetCellByColID(0, row, n);
            GridTemp->SetCellByColID(1, row, RoundToKindStr(1, real(QStringLiteral("Quantity") + n)));
            GridTemp->SetCellByColID(2, row, RoundToKindStr(3, real(QStringLiteral("SumTo") + n)));
        }
    }
    QueryDataSet->Close();
    GridTemp->SetRowCount(std::max(row + 1, 14));
    // The constructor takes the kind as given, so its case is evened out here.
    const int lines = Kind.toUpper() == QLatin1Char('A') ? 1 : 2;
    for (int r = 1; r <= lines; ++r) {
        MainGrid->SetCellByColID(0, r, QString::number(r));
        for (int m = 0; m < 12; ++m)
            MainGrid->SetCellByColID(m + 2, r, GridTemp->GetCellByColID(r, m + 2));
    }
    MainGrid->SetRowCount(std::max(28, MainGrid->RowCount()));
    // Keeps the selection within the filled lines: row 0 becomes 1, and row 20 becomes 2, or 1 for
    // kind A.
    GridTemp->SetRow(std::min(std::max(1, MainGrid->Row()), lines));
    WidenColumnsToText(MainGrid);
}

void TfrmQueryDrawBarCompare::MainGridSelectCell(int Row)
{
    // MainGrid has at least 28 rows and GridTemp usually fewer, so a selection beyond its end is
    // ignored.
    if (Row >= 1 && Row < GridTemp->RowCount())
        GridTemp->SetRow(Row);
}

void TfrmQueryDrawBarCompare::tbGraphClick()
{
    const saleschart::CompareKind k = saleschart::CompareKindOf(Kind);
    // An unknown kind has no chart title or line captions, so no chart is opened.
    if (k.kind.isNull())
        return;
    ShowYearChart(GridTemp, k.chartTitle, 0);
}

bool TfrmQueryDrawBarCompare::event(QEvent* e)
{
    if (e->type() == QueryRefreshEvent) {
        // Reset before the query, so a failed refresh leaves captions with empty months instead of
        // last year's figures. The names are not looked up again because the ids do not change.
        InitGrids();
        if (Query())
            Fill();
        return true;
    }
    return TfrmBaseQueryForm::event(e);
}

// Returns null when the names or the figures could not be had, or when the form was closed
// meanwhile. The returned form deletes itself on close, so the caller must neither delete it nor
// rely on the pointer after that.
TfrmQueryDrawBarCompare* ShowDrawBarCompare(QChar Kind, const QString& AccountID, const QString& WareID, const QString& CompanyID,
                                            const QString& StoreID, const QString& StaffID, const QString& ClientID)
{
    auto* f = new TfrmQueryDrawBarCompare(Kind.toUpper());
    f->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmQueryDrawBarCompare> alive(f);
    f->AccountID = AccountID.trimmed();
    f->WareID = WareID.trimmed();
    f->ClientID = ClientID.trimmed();
    f->StaffID = StaffID.trimmed();
    f->StoreID = StoreID.trimmed();
    f->CompanyID = CompanyID.trimmed();
    if (!f->ShowNames()) {
        f->close();
        return nullptr;
    }
    f->InitGrids();
    if (!f->Query()) {
        f->close();
        return nullptr;
    }
    f->Fill();
    // Set only after the first fill, so a year change before this point posts no refresh.
    f->Opened = true;
    if (!alive)
        return nullptr;
    ShowMdiChild(f);
    f->MainGrid->setFocus();
    return f;
}
