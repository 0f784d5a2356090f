#pragma once
// The retail configuration dialog "零售单配置": the retail options, the defaults of a new retail
// bill, rounding-off, the save option, the ware search mode, weighing barcodes, the receipt
// printer, customer display and drawer, and the permission passwords. Rules in uRetailConfigRules.
#include "uRetailConfigRules.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class TPickEdit;
class TRadioGroup;

class TfrmEditRetailConfigDlg : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditRetailConfigDlg(QWidget* Parent = nullptr);

    QTabWidget* PageCtrl;
    QListWidget* clbCFG;
    TPickEdit *edtClient, *edtStock, *EditA, *edtBranch;
    TRadioGroup *rgSaveoption, *rgpRasureMode, *rgpSearchMode, *rdgPrinterType;
    QComboBox *cbxRasureDec, *cbxBarType, *cbxPosPrinterPort, *cbxLedType, *cbxLedPort, *cbxLineParity, *cbxCashBoxPort;
    QLabel *lblRasureDec, *Label5, *lblDefaultPassword;
    QLineEdit *edtRasureHint, *edtBarEle, *edtBarLength, *edtWeightLength, *edtTotalLength, *edtDecimals, *edtCheck;
    QLineEdit *edtSumFullZero, *edtPrintDeal, *edtLedBaud, *edtPrice, *edtDiscount;
    QCheckBox* chkNoLed;
    QPushButton *OKBtn, *CancelBtn, *bbPosSetup;

    QString DefaultClientID, DefaultStockID, DefaultAccountID, DefaultBranchID;
    int LastSaveOption = 0;
    bool Loaded = false;        // every store was read
    bool AdvancedRequested = false;

    void LoadSettings();
    // The dialog's values; Into keeps what the controls do not show.
    void ReadControls(TRetailConfig& Into) const;
    bool SaveSettings();
    void CheckBarFieldsOnExit(QLineEdit* Field);
    void OKBtnClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TRetailConfig m_config;
    void pick(TPickEdit* Edit);
    void showNoLed();
};

// Runs the dialog; true when it closed with OK and everything was saved.
bool ShowRetailConfig();
// The peripheral settings dialog of the device layer.
bool ShowPosParamSet();
