#pragma once
// `TfrmQueryGoodsSaleStat` ("商品销售统计"): the account set's sales per month of a fiscal year, per
// day of an accounting month or per sale bill of a day, with the money taken, the income, the
// cost, the gross profit, its margin and each line's share of the total; the income as a chart.
// `SelectGoodsSaleCondition` asks the month or the day.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TfrmQueryGoodsSaleStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryGoodsSaleStat(QChar Kind);
    QChar Kind;
    int Year = 0, Month = 0, Day = 0, ShowZero = 1;
    QString WareID, ClientID, StaffID, DeptID, StoreID, SixthID;
    double IncomeTotal = 0;
    QLineEdit* edtDate;
    QLabel *lab_dw, *lab_zy, *lab_ck, *lab_sp;
    QLineEdit *edtClient, *edtPerson, *edtStock, *edtWare;
    QLabel* lblAvgBillTotal;
    QLineEdit* edtAvgBillTotal;
    QLabel* lblFiscalYear;
    QComboBox* cbxFiscalYear;

    void InitGrid() override;
    bool AskFilters();
    bool ShowFilterNames();
    bool Fill();
    int FiscalYear() const;
    void WriteDate();
    void tbQueryClick();
    void tbGraphClick();
    void DrillDown();

protected:
    bool event(QEvent* e) override;
};

// The condition dialog ('Y' asks nothing). KeepMonth: the month shown is the caller's, not the
// current accounting period (a drill from a year's row).
bool SelectGoodsSaleCondition(QChar& Kind, int& Year, int& Month, int& Day, int& ShowZero, bool KeepMonth = false);

TfrmQueryGoodsSaleStat* ShowQueryGoodsSaleStat(int Module, QChar Kind, const QString& FilterValue);
