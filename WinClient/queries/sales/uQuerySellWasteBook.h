#pragma once
// `TfrmQuerySellWasteBook`: the sales journal "销售流水报表" (kind 1) and the purchase journal
// "进货流水报表" (kind 2), one row per posted bill row over a period, with the bill's partner,
// the ware, the row's figures, cost and profit (sales), batch details, memos and the measurement
// columns; a reversed bill's rows in red. `TfrmQueryAccountWasteBook`: the receipt ('S') and
// payment ('F') journals, one row per money row with its account.
#include "uBaseQueryForm.h"

class QCheckBox;
class QComboBox;
class QLabel;

class TfrmQuerySellWasteBook : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySellWasteBook(int Kind);

    int JournalKind = 0;
    QString FromDate, ToDate, ClientID, StaffID, StockID, DepartmentID;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void AfterFillGrid() override;
    void OpenDetail() override;
    void tbQueryClick();
    void cbxShowMemoFieldClick();

    QComboBox *CB_BillType, *cbRed, *CmbFareType;
    QCheckBox* cbxShowMemoField;
    QLabel *Label_dw, *lab_dw, *Label_ck, *lab_ck;

protected:
    void closeEvent(QCloseEvent* e) override;
};

class TfrmQueryAccountWasteBook : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQueryAccountWasteBook(QChar Kind);

    QChar Kind;
    QString FromDate, ToDate, ClientID, StaffID, StockID, DepartmentID;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void OpenDetail() override;
    void tbQueryClick();

    QComboBox* cbRed;
};

void ShowQuerySellWasteBook(int Module, int Kind, const QString& FilterValue);
void ShowQueryAccountWasteBook(int Module, QChar Kind, const QString& FilterValue);
// The row marks of both journals: red and "是" for a reversed bill, black and "不是" otherwise.
void MarkJournalRow(TfrmBaseQueryForm* Form, int Row);
// Opens the bill of the current row (view only) when its bill id and type are known.
void OpenJournalBill(TfrmBaseQueryForm* Form);
