#pragma once
// The two sales chart windows, each one bar chart (Qt Charts) of figures another form's grid
// shows: `TfrmQueryYMDsale` ("销售图形分析") charts the sales income per month, day or bill of
// the year/month/day sales, `TfrmQueryYearChart` twelve monthly values of the monthly comparison.
// Both are modal and print their chart through the print dialog.
#include <QDialog>
#include <QList>

class QBarSeries;
class QChartView;
class QLabel;
class TStringExGrid;
class TTBItem;
class TTBToolbar;

class TfrmSalesChartBase : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSalesChartBase(QWidget* Parent = nullptr);
    TTBToolbar* TBToolbar1;
    TTBItem *tbPrint, *tbExit;
    QLabel *Label1, *Label2;
    QChartView* Chart1;
    QBarSeries* Series1;

    // Replaces the bars: one red set, a category per label, the values' axis from 0.
    void SetBars(const QStringList& Labels, const QList<double>& Values);
    QList<double> BarValues() const;
    QStringList BarLabels() const;
    QString ChartTitle() const;
    void tbPrintClick();
};

class TfrmQueryYMDsale : public TfrmSalesChartBase
{
    Q_OBJECT
public:
    explicit TfrmQueryYMDsale(QWidget* Parent = nullptr);
    QChar Kind, ChartKind, Measure;
};

class TfrmQueryYearChart : public TfrmSalesChartBase
{
    Q_OBJECT
public:
    explicit TfrmQueryYearChart(QWidget* Parent = nullptr);
};

// Fills the chart from the grid's rows 1 to the last and shows it modally; false, and nothing
// shown, when a sales income is no number.
bool ShowYMDSaleChart(QChar Kind, QChar ChartKind, QChar Measure, TStringExGrid* Grid);
// The twelve values of the grid's column whose id is the grid's current row, rows 2 to 13.
void ShowYearChart(TStringExGrid* Grid, const QString& Title, int Flag);
// Prints a chart through the print dialog ("PrintDialog", one page).
void PrintChart(QChartView* Chart, const QString& Title);
