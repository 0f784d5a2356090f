#pragma once
// A store's stock count around the count bills: the preparation (the server keeps a copy of the
// store's stock), the count-bill lists of management and history with the generation of loss and
// overflow drafts and the re-count, and the count summary per ware.
#include "uBaseQueryForm.h"

class QBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;


// A dialog with a store field `stock_edit` that opens the store picker (double-click, Enter),
// and a row of buttons whose first is the one Enter presses.
class TStoreDialog : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TStoreDialog(QWidget* Parent = nullptr);
    QLineEdit* stock_edit;
    QString StockID;
    void PickStore();

protected:
    QList<QPushButton*> AddButtons(QBoxLayout* Into, const QStringList& Captions);
    bool eventFilter(QObject* o, QEvent* e) override;
};

// "开始盘点准备".
class TfrmFilterStockCheckPrepare : public TStoreDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterStockCheckPrepare(QWidget* Parent = nullptr);
    QPushButton *bbYes, *bbClear, *bbCancel;
    // "A" backs the store's stock up, "D" clears it; asks first. The server's answer, or 1 when
    // nothing was sent.
    int Prepare(const QString& Mode);
};

// "盘点查询条件".
class TfrmFilterAutoCheckProfitLoss : public TStoreDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterAutoCheckProfitLoss(int Mode, QWidget* Parent = nullptr);
    QLabel *lblStart, *lblEnd;
    QDateEdit *dtpStartDate, *dtpEndDate;
    QPushButton *bbYes, *bbCancel;
    int Mode = 0;
    bool Confirmed = false;
    void Confirm();
};

struct TStockCheckRange
{
    bool Confirmed = false;
    QString StockID, StartDate, EndDate;
};
// The filter dialog; in mode 0 the from-date is day 0 ("1899-12-30").
TStockCheckRange SelectStockCheckRange(int Mode);

// "生成报损报溢单".
class TfrmCreateProfitLossOption : public TStoreDialog
{
    Q_OBJECT
public:
    explicit TfrmCreateProfitLossOption(QWidget* Parent = nullptr);
    QDateEdit* dtpCheckDate;
    QRadioButton *rbPartial, *rbFull;
    QPushButton *bbCreateBill, *bbCancel;
    bool Created = false;
    void CreateClick();
};

// Generates the drafts of the store's count (kind 0 partial, 1 full), showing the outcome; true
// when drafts were made.
bool CreateProfitLossBills(const QString& StockID, const QString& StockName, const QString& CountDate, int Kind);
bool ShowCreateProfitLossBills(const QString& StockID, const QString& CountDate);
// 1 + the largest `AdjunctCount` of the bill type (0 when the server cannot say). The server
// gives the drafts its own tags; this only goes along as a number.
int GetNextBillTag(int BillType);

// The count-bill list: mode 0 management ("自动盘盈盘亏查询"), 1 history ("盘盈盘亏历史查询").
class TfrmAutoCheckProfitLoss : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmAutoCheckProfitLoss(int Mode, QWidget* Parent = nullptr);
    int Mode = 0;
    QString StockID, StartDate, EndDate;
    QLabel *lblStock, *edtStock, *lblStartDate, *edtStartDate, *lblEndDate, *edtEndDate;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void OpenDetail() override;
    void SetRange(const TStockCheckRange& R);

    // A link-grid value of the current row (19 BillID, 20 BillType, 21 LoseBillTag, 22 SpillBillTag).
    QString LinkValue(int Col) const;
    void QueryClick();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void DraftClick();
    void ViewDraft(int BillType);
    void RecountClick();
    void RefreshOnBillResult(int Choice);

private:
    // The company the form's filter names.
    QString formCompany() const;
};

// The count summary per ware ("盘点汇总统计分析").
class TfrmCheckProfitLossStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmCheckProfitLossStat(QWidget* Parent = nullptr);
    QString StockID, StartDate, EndDate;
    QLabel *lblStock, *edtStock, *edtStartDate, *edtEndDate;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void SetRange(const TStockCheckRange& R);

private:
    QString formCompany() const;
};

void ShowStockCheckPrepare();
void ShowAutoCheckProfitLoss(int RightModule, const QString& Preset, int Mode);
void ShowCheckProfitLossStat(int RightModule, const QString& Preset);
