#pragma once
// `TfrmQuerySellBillStat` ("销售单据统计"): a client's sale bills of a period with what settled
// them; the user ticks bills and sends them as one invoicing batch, which the server issues to
// this session alone and sums per ware in `TfrmQueryWareSellBillDetail` ("商品明细汇总表").
// `TfrmQuerySellBillCondition` ("查询条件") asks for the client.
#include "uBaseQueryForm.h"
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

class TfrmQuerySellBillCondition : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmQuerySellBillCondition(QWidget* Parent = nullptr);
    QLineEdit* edtCustomer;
    QString ClientID;
    void PickClient();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The period and the client (blank: all); false when either dialog is cancelled.
bool InputSellBillCondition(QString& ClientID, QString& FromDate, QString& ToDate);

class TfrmQuerySellBillStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQuerySellBillStat();

    QString ClientID, FromDate, ToDate;
    int SettlementFilter = 0;

    void AddIndustryColumns() override;
    bool CanShow() override;
    bool LoadData() override;
    void ApplyFilter() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
    void OpenDetail() override;
    // Toggles the current row's tick; applies "全选" (1), "全清" (2), "反选" (3) to every bill row.
    void ToggleRow(int Row);
    void SelectRows(int Choice);
    // Sends the ticked bills as one batch and opens its ware summary; the batch number, or -1.
    int tbCommitClick();

    QComboBox *cbInvoiceState, *cbSelect;
    QLabel *Label_dw, *lab_dw;
};

class TfrmQueryWareSellBillDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareSellBillDetail(int Batch, const QString& FromDate, const QString& ToDate, const QString& ClientCaption);

    int Batch = 0;
    QString FromDate, ToDate;
    QLabel *Label_dw, *lab_dw;

    void AddIndustryColumns() override;
    bool LoadData() override;
    void AfterFillRow(int Row, const QString& UnitName, double UnitRate) override;
};

int ShowQuerySellBillStat(int Module, const QString& FilterValue);
int ShowQueryWareSellBillDetail(int Module, const QString& FromDate, const QString& ToDate, int Batch, const QString& ClientCaption);

namespace sellbill {
// The settlement box's filter over the open amount: 1 still open (above 0.00001), 2 settled.
QString SettlementFilterText(int Item);
// A unit price of the summary: amount / quantity rounded as a price, "0" at quantity 0.
QString UnitPrice(double Amount, double Quantity);
} // namespace sellbill
