#pragma once
// `TfrmQuerySalsYearMonthDayAnalyse` ("销售年月日分析"): the business figures of a fiscal year per
// period (Y), of a month per day (M) or of a day per sale bill (D), with the margin, the share of
// profit and the averages per bill; any column drawn as a chart. `TfrmFilterWorkReportClause`
// ("销售年月日表条件") chooses the partner, staff member, store and the month or day;
// `TfrmFilterWorkReportCol` ("列选取") the column; `TfrmQueryWorkReportChart` draws it.
#include "uBaseQueryForm.h"
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QChartView;

class TfrmFilterWorkReportClause : public QDialog
{
    Q_OBJECT
public:
    TfrmFilterWorkReportClause(QChar Kind, QWidget* Parent = nullptr);
    QChar Kind;
    QLineEdit *LcbPickEdit1, *LcbPickEdit2, *LcbPickEdit3;
    QLabel* Label4;
    QComboBox* cbxMonth;
    QDateEdit* DateTimePicker1;
    QPushButton *btnOK, *btnCancel;
    QString ClientID, StaffID, StockID, DateText;
    // 确定: a month must be 1 to 12, else it says so and stays.
    void btnOKClick();
};

bool SelectWorkReportClause(QChar Kind, QString& DateText, QString& ClientID, QString& StaffID, QString& StockID, QString& ClientName,
                            QString& StaffName, QString& StockName);

class TfrmQuerySalsYearMonthDayAnalyse : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySalsYearMonthDayAnalyse(QChar Kind);

    QChar Kind;
    QString DateText, ClientID, StaffID, StockID;
    QLabel *lblDate, *edt_Date, *lblFiscalYear;
    QComboBox* cbxFiscalYear;
    QLabel *edt_dw, *edt_zy, *edt_ck;
    double TotalProfit = 0;

    void InitGrid() override;
    bool LoadData() override;
    bool TryApplyFilter() override;
    bool QueryStep();
    void tbGraphClick();
    int FiscalYear() const;
    int Month() const;
    void TreeDown() override {}
    void TreeUp() override {}

protected:
    bool event(QEvent* e) override;
};

void ShowQuerySalsYearMonthDayAnalyse(int Module, QChar Kind, const QString& FilterValue);

// The column choice: the header text and column of the grid's columns 2 to the last.
bool SelectWorkReportColumn(TStringExGrid* Grid, QString& Caption, int& Column);
// The chart of a column; false (nothing shown) when a cell is not a plain number.
bool ShowWorkReportChart(QChar Kind, TStringExGrid* Grid, const QString& Caption, int Column);
class TfrmQueryWorkReportChart;
// The chart window of a column, not shown; nullptr when a cell is not a plain number.
TfrmQueryWorkReportChart* BuildWorkReportChart(QChar Kind, TStringExGrid* Grid, const QString& Caption, int Column, QWidget* Parent);

class TfrmQueryWorkReportChart : public QDialog
{
    Q_OBJECT
public:
    TfrmQueryWorkReportChart(QWidget* Parent = nullptr);
    QChartView* Chart;
    QLabel *Label1, *Label2;
    QPushButton *tbPrint, *tbExit;
    int Points = 0;
};
