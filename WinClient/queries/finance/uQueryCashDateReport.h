#pragma once
// `TfrmQueryCashDateReport` ("现金银行经营日报表"): the subjects under the assets root with their
// opening amount, receipts, payments, the two manual adjustments of the period and the closing
// amount after them; `TfrmEditCashDateReport2` ("请录入调整金额") enters one subject's
// adjustments. All figures come from QueryCashDayReport.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

class TfrmEditCashDateReport2 : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditCashDateReport2(QWidget* Parent = nullptr);
    QLineEdit *Ar_Edit, *Ap_Edit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The adjustment dialog with the two values; true and the new values when confirmed.
bool EditCashDateReport2(double& Receive, double& Payable);

class TfrmQueryCashDateReport : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryCashDateReport();

    int Module = 442;
    QString StartDate, EndDate;
    QComboBox* cbRedMode;
    QLabel* Time_Label;
    QString ParentID; // the subject whose children are listed

    void InitGrid() override;
    // 'R' lists the children of Subject; 'W' stores the adjustments of Subject. False on failure.
    bool Load(QChar Mode, const QString& Subject, double Receive = 0, double Payable = 0);
    void tbDateClick();
    void tbEditClick();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryCashDateReport(int Module, const QString& Unused);
