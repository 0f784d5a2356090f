#pragma once
// `TfrmEditWareJobPrice`: one row of a batch-managed ware: quantity, price and amount kept
// consistent as each is left, production and expiry dates tied by the shelf life, three batch
// numbers, the supplier and the serial numbers. Nothing is written to the server.
#include "uBaseForm.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TPickEdit;

class TfrmEditWareJobPrice : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditWareJobPrice(QWidget* Parent = nullptr);
    void QuantityLeft();
    void PriceLeft();
    void AmountLeft();
    void ProduceDateLeft();
    void OverdueDateLeft();
    void EditSerials();
    void PickSupplier(const QString& Filter);
    void UnitGrid();
    // 确定: the checks in order; false (the user was told, the focus on the field) keeps it open.
    bool Confirm();
    bool eventFilter(QObject* Watched, QEvent* Event) override;

    QString WareID, StockID, SerialNos, ClientID;
    int UsefulLifeDays = 0;
    // The quantity: its button, a double click or Enter opens the serial numbers.
    TPickEdit* Edit1;
    QLineEdit *Edit2, *Edit3, *Edit4, *edtOverdueDate, *edtJobNumber, *edtGermNumber, *edtInspectNO;
    TPickEdit* edtClient;
    QDateEdit *DTPick4, *dtpOverdueDate;
    QLabel *lblGermNumber, *lblInspectNO;
    QPushButton *bbOK, *bbCancel, *bbUnitGrid;
};

bool InputWareJobPrice(const QString& WareID, const QString& StockID, int UsefulLifeDays, double& Quantity, double& Price,
                       double& Amount, QString& ProduceDate, QString& OverdueDate, QString& GermNumber, QString& InspectNO,
                       QString& BlockNumber, QString& SerialNos, QString& ClientID, const QString& Mode, bool StrictSerial);
