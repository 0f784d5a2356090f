/*
 * Shows figures from a grid as a modal bar chart and prints it. A Show function first has the
 * chart rules turn the grid into labels and values, then builds a window on the stack, fills it
 * through SetBars and runs it through seam::askModal. The base class owns the toolbar, the notes
 * and the one bar series; the two derived windows differ only in captions and visible labels.
 * Printing also asks through the seam, then paints on a printer of its own.
 */
#include "uSalesCharts.h"
#include "uSalesChartRules.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uToolbarItems.h"
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>

TfrmSalesChartBase::TfrmSalesChartBase(QWidget* Parent) : QDialog(Parent)
{
    auto* root = new QVBoxLayout(this);
    TBToolbar1 = new TTBToolbar(this, QStringLiteral("TBToolbar1"));
    tbPrint = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbPrint"), QStringLiteral("打印")));
    tbExit = TBToolbar1->AddItem(new TTBItem(this, QStringLiteral("tbExit"), QStringLiteral("退出")));
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundBrush(QColor(245, 245, 245));
    chart->setPlotAreaBackgroundBrush(Qt::white);
    chart->setPlotAreaBackgroundVisible(true);
    Series1 = new QBarSeries;
    Series1->setLabelsVisible(true);
    Series1->setLabelsFormat(QStringLiteral("@value"));
    Series1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // The chart takes ownership of the series. The series has to be in the chart before SetBars
    // can attach axes to it.
    chart->addSeries(Series1);
    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    root->addWidget(TBToolbar1);
    root->addWidget(Label1);
    root->addWidget(Chart1, 1);
    root->addWidget(Label2);
    resize(760, 480);
}

// Can be called again on the same window: the series stays, while its bar set and both axes are
// built anew. Labels and Values should have the same length, as bars are matched to categories by
// position.
void TfrmSalesChartBase::SetBars(const QStringList& Labels, const QList<double>& Values)
{
    QChart* chart = Chart1->chart();
    // Deletes the old bar set along with its bars.
    Series1->clear();
    // Without this a second call would add another pair of axes beside the first. axes() returns a
    // separate list, so removing inside the loop does not disturb the iteration.
    for (QAbstractAxis* a : chart->axes())
        chart->removeAxis(a);
    auto* set = new QBarSet(QString());
    set->setColor(Qt::red);
    set->setLabelColor(Qt::black);
    // Starting both at 0 keeps the zero line in view, even when the values all lie on one side of
    // it.
    double high = 0, low = 0;
    for (double v : Values) {
        set->append(v);
        high = std::max(high, v);
        low = std::min(low, v);
    }
    Series1->append(set);
    auto* x = new QBarCategoryAxis;
    x->append(Labels);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.4g"));
    // Leaves a tenth of headroom for the labels above the bars: values 50 and 200 give 0 to 220.
    // With no values, or only zeros, the range becomes 0 to 1, as an axis needs some extent.
    y->setRange(low, high > low ? high * 1.1 : low + 1);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // An axis must belong to the chart before the series can attach to it, hence the order of
    // these calls.
    Series1->attachAxis(x);
    Series1->attachAxis(y);
}

QList<double> TfrmSalesChartBase::BarValues() const
{
    QList<double> v;
    // Before the first SetBars there is no set, and the result is an empty list.
    if (!Series1->barSets().isEmpty())
        for (int i = 0; i < Series1->barSets().first()->count(); ++i)
            v << Series1->barSets().first()->at(i);
    return v;
}

QStringList TfrmSalesChartBase::BarLabels() const
{
    // The labels live in the category axis, not in the series, so that axis has to be found first.
    for (QAbstractAxis* a : Chart1->chart()->axes(Qt::Horizontal))
        if (auto* x = qobject_cast<QBarCategoryAxis*>(a))
            return x->categories();
    return {};
}

QString TfrmSalesChartBase::ChartTitle() const
{
    return Chart1->chart()->title();
}

void TfrmSalesChartBase::tbPrintClick()
{
    PrintChart(Chart1, windowTitle());
}

TfrmQueryYMDsale::TfrmQueryYMDsale(QWidget* Parent) : TfrmSalesChartBase(Parent)
{
    setObjectName(QStringLiteral("frmQueryYMDsale"));
    setWindowTitle(QStringLiteral("销售图形分析"));
    Chart1->chart()->setTitle(QStringLiteral("销售报表图形分析"));
}

TfrmQueryYearChart::TfrmQueryYearChart(QWidget* Parent) : TfrmSalesChartBase(Parent)
{
    setObjectName(QStringLiteral("frmQueryYearChart"));
    Label1->setVisible(false);
    Label2->setVisible(false);
    Chart1->chart()->setTitle(QStringLiteral("TChart"));
}

bool ShowYMDSaleChart(QChar Kind, QChar ChartKind, QChar Measure, TStringExGrid* Grid)
{
    if (!Grid)
        return false;
    saleschart::YmdChart c;
    // Row 0 is left out by the rule, and RowCount() - 1 is the last row's index. The check comes
    // before the window is built, so bad figures open nothing.
    if (!saleschart::YmdChartOf(Kind, Measure, [Grid](int col, int row) { return Grid->GetCellByColID(col, row); }, Grid->RowCount() - 1, c))
        return false;
    TfrmQueryYMDsale f;
    f.Kind = Kind;
    f.ChartKind = ChartKind;
    f.Measure = Measure;
    f.Label1->setText(c.valueNote);
    f.Label2->setText(c.categoryNote);
    f.Chart1->chart()->setTitle(c.title);
    QStringList labels;
    QList<double> values;
    for (const saleschart::Bar& b : c.bars)
        labels << b.label, values << b.value;
    f.SetBars(labels, values);
    // The dialog's result is ignored: true means that the chart was presented, not how it was
    // closed.
    seam::askModal({QStringLiteral("TfrmQueryYMDsale"), f.windowTitle(), c.title, QString(), QString(), {}}, [&f] { return QVariant(f.exec()); });
    return true;
}

void ShowYearChart(TStringExGrid* Grid, const QString& Title, int)
{
    if (!Grid)
        return;
    // The current row number serves as the column id: with row 4 selected, the values come from
    // column 4.
    const QList<double> values = saleschart::YearValues([Grid](int col, int row) { return Grid->GetCellByColID(col, row); }, Grid->Row(),
                                                        Grid->RowCount());
    TfrmQueryYearChart f;
    f.setWindowTitle(Title);
    f.Chart1->chart()->setTitle(Title);
    f.SetBars(saleschart::YearLabels(), values);
    seam::askModal({QStringLiteral("TfrmQueryYearChart"), Title, Title, QString(), QString(), {}}, [&f] { return QVariant(f.exec()); });
}

void PrintChart(QChartView* Chart, const QString& Title)
{
    if (!Chart)
        return;
    // The answer names the printer, or a PDF file to print into.
    const QVariant answer = seam::askModal(
        {QStringLiteral("PrintDialog"), QStringLiteral("打印"), Title, QString(), QString(),
         {{QStringLiteral("from"), 1}, {QStringLiteral("to"), 1}, {QStringLiteral("copies"), 1}}},
        [] () -> QVariant {
            // This printer is gone when the lambda returns, so the choice travels out as a map of
            // printer name, file and copies. An invalid QVariant stands for cancel.
            QPrinter printer;
            QPrintDialog dlg(&printer);
            if (dlg.exec() != QDialog::Accepted)
                return QVariant();
            return QVariantMap{{QStringLiteral("printer"), printer.printerName()},
                               {QStringLiteral("file"), printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString()},
                               {QStringLiteral("copies"), printer.copyCount()}};
        });
    if (!answer.isValid())
        return;
    const QVariantMap m = answer.toMap();
    QPrinter printer(QPrinter::HighResolution);
    const QString file = m.value(QStringLiteral("file")).toString();
    // A file name takes precedence over a printer name. With neither, the printer stays the
    // default one.
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else if (!m.value(QStringLiteral("printer")).toString().isEmpty()) {
        printer.setPrinterName(m.value(QStringLiteral("printer")).toString());
    }
    // A missing, unreadable or zero count still prints one copy.
    printer.setCopyCount(std::max(1, m.value(QStringLiteral("copies"), 1).toInt()));
    printer.setDocName(Title);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPainter p;
    // The settings above must be made before begin() starts the print job. If the job cannot
    // start, nothing is printed and no message appears.
    if (!p.begin(&printer))
        return;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    // Scales the visible part of the view to the printable area. render() keeps the proportions by
    // default, so the page may show an empty margin on one side.
    Chart->render(&p, QRectF(0, 0, page.width(), page.height()), Chart->viewport()->rect());
    p.end();
}
