#pragma once
// `TfrmQueryRetailAfterMergeInvoice` ("零售业务数据结存"): the retail bills of a date range with
// the error the server found for each; opens any of them in the till (view only), shows the
// statistics before closing and runs the closing (MergeRetailBills) with the posting options,
// then numbers the new bills. Mode 'Q' is the read-only list "零售单据查询".
#include "uBaseQueryForm.h"

class QCheckBox;

class TfrmQueryRetailAfterMergeInvoice : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryRetailAfterMergeInvoice(QChar Mode, const QString& FirstDate, const QString& LastDate);

    QChar Mode;
    QString DateFrom, DateTo;
    // The posting options last chosen.
    int DateMode = 0, StockMode = 0, TransMode = 0, OperatorMode = 0, SaveMode = 0;
    QString SetDate;

    void AddIndustryColumns() override;
    bool LoadData() override;
    void GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value, bool& Handled) override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void AfterFillGrid() override;
    void OpenDetail() override;
    bool CanDrillDown() override { return true; }

    void tbOpenClick();
    void tbStatClick();   // 预结存
    void tbCommitClick(); // 零售结存
    // Gives the bills the closing posted their numbers; how many stay without one.
    int NumberMergedBills();

    QCheckBox* cbxWithPosted; // 包括已过账的单据

private:
    void openRow(int Row);
    void navigate(int Choice);
    bool anySealed = false;
};

// Asks the date range (the business date in both) and opens the list of the mode ('J' the
// closing, 'Q' the query).
void ShowRetailClosing(QChar Mode);
