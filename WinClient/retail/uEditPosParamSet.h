#pragma once
// The peripheral settings dialog "外设参数设置": the customer display, the receipt printer on
// its port and the cash drawer's connection, written to the device sections.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmEditPosParamSet : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditPosParamSet(QWidget* Parent = nullptr);
    QComboBox *cmbLedType, *cmbLedPort, *cmbLineParity, *cmbPrinterType, *cmbPrinterPort, *cmbPrintParity, *cmbCashBoxType, *cmbCashBoxPort;
    QLineEdit *edtLedBaud, *edtPrinterBaud;
    QLabel *lblLedBaud, *lblLedParity, *lblPrinterBaud, *lblPrinterParity;
    QCheckBox *chbNoLed, *chbNoPrinter;
    QPushButton *btOk, *btCancel;

    void FormShow();
    void PortRule();
    void NoDeviceClick();
    bool btOkClick();
};
