#pragma once
// `TfrmQueryMoneyLinkWare` ("按商品结算查询"): the goods rows of purchase and sale bills with their
// settled and open quantities and amounts and the cost and profit of each part; and
// `TfrmQueryReplaceReceive` ("代收货款查询表") with its condition dialog `TfrmFilterReplaceReceive`:
// what carriers collect on delivery for clients, what was collected and what is open.
#include "uBaseQueryForm.h"
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TPickEdit;

class TfrmQueryMoneyLinkWare : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryMoneyLinkWare();
    enum { cNo = 0, cNumber, cDate, cJSNumber, cJSDate, cClient, cPerson, cWareCode, cWareName, cQty, cPrice, cSum, cNotQty, cNotSum,
           cJieQty, cJieSum, cCost1, cGain1, cCost2, cGain2, cColumns };
    QString StartDate, EndDate;
    QComboBox *cbxTabMode, *cbShowMode;
    QLabel *edtStartDate, *edtEndDate;
    bool ShowCost = true;
    int Rows = 0;

    bool AskDates();
    bool LoadData() override;
    bool FillGrid() override;
    void Reload();
    void tbOpenClick();

protected:
    bool event(QEvent* e) override;
};

class TfrmFilterReplaceReceive : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterReplaceReceive(QWidget* Parent = nullptr);
    QDateEdit *StartDate, *EndDate;
    TPickEdit *EditClientName, *EditFreightName;
    QPushButton *btnOK, *btnCancel;
    QString ClientID, FreightID;
    void PickClient();
    void PickFreight();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

struct TReplaceReceiveCondition
{
    QString StartDate, EndDate, ClientID, FreightID;
};
// The condition dialog from the given dates (either empty: today − 7 days to today); false when
// cancelled. A script answers {"ok", "start", "end", "client", "freight"}.
bool SelectReplaceReceiveCondition(TReplaceReceiveCondition& Condition);

class TfrmQueryReplaceReceive : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryReplaceReceive();
    enum { cNo = 0, cClientCode, cClientName, cFreightCode, cFreightName, cFreightDate, cBillNumber, cReplace, cCarriage, cSum, cGathering,
           cNotGathering, cColumns };
    TReplaceReceiveCondition Condition;
    QComboBox* cbxShowMode;
    int Rows = 0;

    bool LoadData() override;
    bool FillGrid() override;
    void Reload();
    void tbQueryClick();
    void OpenBillOfRow();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryMoneyLinkWare(int Module, const QString& FilterValue);
void ShowQueryReplaceReceive(int Module, const QString& FilterValue);
