/*
 * Lists the recent purchase or sale prices of wares per trading partner and draws one chosen row
 * as a line chart. ShowWarePriceFluctuation asks for the conditions, stores them as prefix
 * patterns and starts the query; LoadData then has the server prepare the rows and opens them, and
 * FillGrid copies them into the grid and closes the dataset. The chart works from the grid's
 * cells, not from the dataset, so it needs a filled row. Grid and chart share one place in the
 * window, and the caption of tbGraph records which of them is showing.
 */
#include "uQueryWarePricepopple.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridRights.h"
#include "uInputDialogs.h"
#include "uMathPublic.h"
#include "uPriceDialogs.h"
#include "uPriceServerCalls.h"
#include "uShowMsg.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uToolbarItems.h"
#include <QTreeWidget>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

// Only 'B' selects the purchase wording; any other kind gets the sale wording. QueryOptions stays
// 0 here because the conditions are not known yet; ShowWarePriceFluctuation sets it once they are.
TfrmQueryWarePricepopple::TfrmQueryWarePricepopple(QChar AKind) : Kind(AKind)
{
    setObjectName(QStringLiteral("frmQueryWarePricepopple"));
    const bool buy = Kind == QLatin1Char('B');
    FormTitle = buy ? QStringLiteral("商品进价波动表") : QStringLiteral("商品售价波动表");
    QueryOptions = 0;
    ColumnCount = cColumns;
    const QString upper = buy ? QStringLiteral("进货价格|") : QStringLiteral("售货价格|");
    const QString word = buy ? QStringLiteral("进价") : QStringLiteral("售价");
    const QStringList caps{QStringLiteral("行号"),     QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品规格"),
                           QStringLiteral("商品型号"), QStringLiteral("单位编号"), buy ? QStringLiteral("进货单位") : QStringLiteral("购货单位"),
                           QStringLiteral("单位电话")};
    for (int i = 1; i < cP1; ++i)
        ColCaptions[size_t(i)] = caps[i];
    // Price n sits in column cP1 + n - 1: column 8 is captioned with 1 and column 14 (cP7) with 7.
    // DrawChart relies on this order.
    for (int i = 0; i < 7; ++i)
        ColCaptions[size_t(cP1 + i)] = upper + QStringLiteral("最近") + word + QString::number(i + 1);
    ColCaptions[cMin] = upper + QStringLiteral("最低") + word;
    ColCaptions[cMax] = upper + QStringLiteral("最高") + word;
    ColCaptions[cAvg] = upper + QStringLiteral("平均") + word;
    for (int i = cP1; i <= cAvg; ++i)
        ColDataTypes[size_t(i)] = dpPrice;
    // FillGrid keeps the ware id in link column 1 and the partner id in link column 2, hence three
    // columns counting from 0.
    LinkColumnCount = 3;
    TreeView->setVisible(false);
    tbFiltrate->setVisible(false);
    tbQuery->setText(QStringLiteral("查询条件"));
    tbQuery->setVisible(true);
    tbGraph->setText(QStringLiteral("图形"));
    tbGraph->setVisible(true);
    tbRefresh->setVisible(true);
    connect(tbQuery, &QAction::triggered, this, [this] { tbQueryClick(); });
    connect(tbGraph, &QAction::triggered, this, [this] { tbGraphClick(); });
    // Until a first load has succeeded, a change of company asks for no refresh, which also covers
    // changes made while the list is being filled below.
    connect(cbxCompany, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            PostRefresh();
    });
    Series = new QLineSeries;
    Series->setColor(Qt::red);
    Series->setPointsVisible(true);
    Series->setPointLabelsVisible(true);
    Series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    auto* chart = new QChart;
    // The chart takes ownership of the series, so Series is a borrowed pointer that lives as long
    // as the chart does.
    chart->addSeries(Series);
    chart->legend()->hide();
    Main_Chart = new QChartView(chart, this);
    Main_Chart->setObjectName(QStringLiteral("Main_Chart"));
    Main_Chart->setRenderHint(QPainter::Antialiasing);
    Main_Chart->setVisible(false);
    // The chart goes into the grid's own layout so that it fills the space the grid leaves when
    // hidden. Without a box layout there, it goes just before the last item of the form's layout.
    if (auto* box = qobject_cast<QBoxLayout*>(MainGrid->parentWidget()->layout()))
        box->addWidget(Main_Chart, 1);
    else if (auto* root = qobject_cast<QBoxLayout*>(layout()))
        root->insertWidget(root->count() - 1, Main_Chart, 1);
    resize(1000, 600);
    FormCreate();
    LoadCompanyList(::GetCompanyID());
}

// Turns an id into a prefix pattern: " 00001 " becomes "00001%", and a blank id becomes "%", which
// leaves that condition open.
QString TfrmQueryWarePricepopple::PatternOf(const QString& ID)
{
    return ID.trimmed().isEmpty() ? QStringLiteral("%") : ID.trimmed() + QLatin1Char('%');
}

bool TfrmQueryWarePricepopple::LoadData()
{
    QString company;
    GetCompanyID(company);
    // Starting at -1 makes a call that never sets the result count as failed. The tests run in
    // order, so the prepared rows are opened only after a call that succeeded with 0 or more.
    int result = -1;
    if (!DataModule1 ||
        !DataModule1->TryCall(disp::QueryWarePriceFluctuation, GetOperatorID(), company, QString(Kind), WarePattern, ClientPattern, Var(result)) ||
        result < 0 || !OpenPreparedPriceRows(QueryDataSet)) {
        ShowMsg(QStringLiteral("提示信息"), QStringLiteral("没有找到符合条件的记录！"), QStringLiteral("myok"));
        return false;
    }
    m_loaded = true;
    return true;
}

bool TfrmQueryWarePricepopple::FillGrid()
{
    TryApplyFilter();
    MainGrid->ClearData();
    auto text = [this](const char* name) {
        TField* f = QueryDataSet->FindField(QString::fromLatin1(name));
        return (!f || f->IsNull()) ? QString() : f->AsString().trimmed();
    };
    // The position in this table is the column id, so it must change together with the enum in the
    // header; entry 0 is unused because column 0 holds the row number.
    static const char* const fields[cColumns] = {"",   "PCode", "WareInfoName", "Standard", "WareType", "BCode", "ClientName", "Telephone", "P1",
                                                 "P2", "P3",    "P4",           "P5",       "P6",       "P7",    "PMin",       "PMax",      "PAvg"};
    int n = 1;
    for (QueryDataSet->First(); !QueryDataSet->Eof(); QueryDataSet->Next(), ++n) {
        // Grows the grid before row n is written and keeps one row to spare.
        if (MainGrid->RowCount() <= n + 1)
            MainGrid->SetRowCount(n + 2);
        MainGrid->SetCellByColID(0, n, QString::number(n));
        for (int c = 1; c < cColumns; ++c)
            MainGrid->SetCellByColID(c, n, text(fields[c]));
        if (TStringExGridCore* link = MainGrid->LinkGrid()) {
            link->SetCellByColID(1, n, text("WareID"));
            link->SetCellByColID(2, n, text("ClientID"));
        }
    }
    QueryDataSet->Close();
    // After the loop n is the record count plus 1, for the header row: 40 records give 41 rows,
    // while 3 records still give the minimum of 28.
    MainGrid->SetRowCount(std::max(28, n));
    // Masking comes after the fill because it works on the finished columns; it covers the seven
    // prices and also the minimum, maximum and average.
    if (!CheckRight(529, 1, false))
        for (int c = cP1; c <= cAvg; ++c)
            MaskGridColumn(*MainGrid, c, 1);
    return true;
}

void TfrmQueryWarePricepopple::tbQueryClick()
{
    QString ware, client;
    // Cancelling keeps the previous patterns and rows. A failed load also leaves the old rows
    // standing, since only FillGrid clears the grid.
    if (!SelectPriceFluctuationCondition(Kind, ware, client))
        return;
    WarePattern = PatternOf(ware);
    ClientPattern = PatternOf(client);
    if (LoadData())
        FillGrid();
}

bool TfrmQueryWarePricepopple::ChartShown() const
{
    return !Main_Chart->isHidden();
}

void TfrmQueryWarePricepopple::tbGraphClick()
{
    const int row = MainGrid->Row();
    if (IsGridRowEmpty(MainGrid, row)) {
        tbGraph->setEnabled(false);
        return;
    }
    // The caption names the view a click leads to, so "图形" means the grid is showing now. Changing
    // the caption text therefore changes this test too.
    if (tbGraph->text().contains(QStringLiteral("图形"))) {
        // The masked prices are no prices: an operator who may not see them gets no chart.
        if (!CheckRight(529, 1, false)) {
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("您没有查看成本的权限，不能显示价格图形！"), QStringLiteral("myok"));
            return;
        }
        MainGrid->setVisible(false);
        Main_Chart->setVisible(true);
        DrawChart(row);
        // The conditions stay locked while the chart shows, so the row it was drawn from is not
        // replaced through a new query.
        tbQuery->setEnabled(false);
        tbGraph->setText(QStringLiteral("表格"));
    } else {
        Main_Chart->setVisible(false);
        MainGrid->setVisible(true);
        tbQuery->setEnabled(true);
        tbGraph->setText(QStringLiteral("图形"));
    }
}

void TfrmQueryWarePricepopple::DrawChart(int Row)
{
    QChart* chart = Main_Chart->chart();
    Series->clear();
    // The axes are built anew for each row; leaving the old ones attached would keep the previous
    // row's scale beside the new one.
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    chart->setTitle(QStringLiteral("【") + MainGrid->GetCellByColID(cName, Row) + QStringLiteral("】-") + QStringLiteral("【") +
                    MainGrid->GetCellByColID(cType, Row) + QStringLiteral("】"));
    const QString word = Kind == QLatin1Char('B') ? QStringLiteral("最近进价") : QStringLiteral("最近售价");
    auto* x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    double low = 0, high = 0;
    // Runs from oldest to newest, left to right: i = 0 reads column 14 and is labelled 7, i = 6
    // reads column 8 and is labelled 1.
    for (int i = 0; i < 7; ++i) {
        const double v = StrToFloatDef0(MainGrid->GetCellByColID(cP7 - i, Row));
        Series->append(i, v);
        x->append(word + QString::number(7 - i), i);
        low = i == 0 ? v : std::min(low, v);
        high = i == 0 ? v : std::max(high, v);
    }
    // The oldest price, drawn first, stands out in red; the others take the series colour.
    QHash<QXYSeries::PointConfiguration, QVariant> first;
    first.insert(QXYSeries::PointConfiguration::Color, QVariant::fromValue(QColor(Qt::red)));
    first.insert(QXYSeries::PointConfiguration::Size, 8.0);
    Series->setPointConfiguration(0, first);
    x->setRange(0, 6);
    auto* y = new QValueAxis;
    // Leaves a tenth of the spread free above and below, but at least 1, so equal prices still get
    // a range: 10 to 30 gives 8 to 32, and a constant 5 gives 4 to 6. The lower end stops at 0.
    const double pad = std::max(1.0, (high - low) * 0.1);
    y->setRange(std::max(0.0, low - pad), high + pad);
    y->setLabelFormat(QStringLiteral("%.4g"));
    // Both axes must belong to the chart before the series can be attached to them.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    Series->attachAxis(x);
    Series->attachAxis(y);
}

// Returns null when the condition dialog is cancelled. Otherwise the window deletes itself on
// closing, so the caller must not keep the pointer beyond that.
TfrmQueryWarePricepopple* ShowWarePriceFluctuation(int Module, QChar Kind, const QString& WareID)
{
    auto* f = new TfrmQueryWarePricepopple(Kind);
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->Module = Module;
    f->FilterField = QStringLiteral("WareID");
    f->FilterValue = WareID;
    QString ware, client;
    if (!SelectPriceFluctuationCondition(Kind, ware, client)) {
        // The window was never shown or closed, so WA_DeleteOnClose does not apply and it is
        // deleted by hand.
        delete f;
        return nullptr;
    }
    f->WarePattern = TfrmQueryWarePricepopple::PatternOf(ware);
    f->ClientPattern = TfrmQueryWarePricepopple::PatternOf(client);
    ShowMdiChild(f);
    f->QueryOptions = qoLoadOnShow;
    f->ShowQuery(Module, WareID, WareID.trimmed().isEmpty() ? QString() : QStringLiteral("WareID"), QStringLiteral("00000"));
    return f;
}
