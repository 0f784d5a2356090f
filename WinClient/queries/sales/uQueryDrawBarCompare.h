#pragma once
// `TfrmQueryDrawBarCompare` ("图形界面比较框"): the twelve monthly figures of a fiscal year side by
// side, a ware's (or every ware's) purchases or sales, or an account subject's movements, and the
// chosen line drawn as a bar chart.
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;

class TfrmQueryDrawBarCompare : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryDrawBarCompare(QChar Kind);
    QChar Kind;
    QString AccountID, WareID, ClientID, StaffID, DepartmentID, StoreID, CompanyID;
    QLabel* WareInfo_Label;
    QLabel* lblFiscalYear;
    QComboBox* cbxFiscalYear;
    // The figures transposed: column 0 the month, 1 and 2 the lines, rows 2 to 13.
    TStringExGrid* GridTemp;

    bool ShowNames();
    void InitGrids();
    bool Query();
    void Fill();
    void tbGraphClick();
    void MainGridSelectCell(int Row);
    int FiscalYear() const;

protected:
    bool event(QEvent* e) override;
};

// The fiscal years of the account set, the server's own chosen; and the year chosen (the server's
// when none is).
void FillFiscalYears(QComboBox* Combo);
int ChosenFiscalYear(const QComboBox* Combo);
// A grid whose captions have an upper line ("销售数据|回款") gets a header of two lines.
void FitTwoLineHeader(TStringExGrid* Grid);

// Opens the comparison (company before store, staff member and client, as every opener passes
// them); closes it again when the names or the first query fail.
TfrmQueryDrawBarCompare* ShowDrawBarCompare(QChar Kind, const QString& AccountID, const QString& WareID, const QString& CompanyID,
                                            const QString& StoreID, const QString& StaffID, const QString& ClientID);
