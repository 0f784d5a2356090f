#pragma once
// `TfrmQuerySalsInvoiceStat`: the sale (mode 1, "销售开票统计") or purchase (mode 2, "进货开票统
// 计") bill lines of a period with their invoice and how much of each is invoiced, filtered by
// invoicing state and red reversal; a row opens its bill. `TfrmFilterInvoiceQueryTerm`
// ("开票查询条件") chooses the partner and the invoicing state.
#include "uBaseQueryForm.h"
#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFilterInvoiceQueryTerm : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterInvoiceQueryTerm(QWidget* Parent = nullptr);
    QLineEdit* edtCustomer;
    QButtonGroup* rdoInvoiceState;
    QPushButton *btnOk, *btnCancel;
    QString ClientID;

    void PickClient();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The period (the date-range dialog, "开票查询"), then the partner and the state; true only when
// both are confirmed.
bool SelectInvoiceQueryTerm(QString& ClientID, QString& DateFrom, QString& DateTo, int& State);

class TfrmQuerySalsInvoiceStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmQuerySalsInvoiceStat(int Mode);

    int Mode = 1;
    QString ClientID, DateFrom, DateTo;
    int InvoiceState = 0, RedFilter = 0;
    QLabel *lab_dw, *lblInvoiceState, *lblRed;
    QComboBox *cbInvoiceState, *cbx_hcgl;
    int LoadCount = 0;   // server calls made, for the refilters that make none

    void InitGrid() override;
    void ApplyFilter() override;
    // Fills the grid, reloading from the server first when asked.
    void Show(bool Reload);
    // The query step; false when cancelled or the partner's name could not be read.
    bool QueryStep();
    void tbEditClick();
    // Enter and a double-click open the row's bill.
    void TreeDown() override { tbEditClick(); }

protected:
    bool event(QEvent* e) override;

private:
    void setCaption();
};

void ShowQuerySalsInvoiceStat(int Module, int Mode);
