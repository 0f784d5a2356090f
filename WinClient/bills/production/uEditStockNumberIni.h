#pragma once
// `TfrmEditStockNumberIni` ("录入期初库存"): one ware's opening consignment figures with a partner:
// quantity, reference quantity, the amount with tax (the price follows), the tax rate and, for
// goods consigned out, the cost; with the serial numbers. `EditOpeningEntrustRow` shows it modally.
#include "uBaseForm.h"
#include "uOpeningAccountsRules.h"

class QLabel;
class QPushButton;
class TExEdit;

class TfrmEditStockNumberIni : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditStockNumberIni(int Kind, bool StrictSerial);
    int Kind;
    bool StrictSerial;
    QString SerialList;
    QLabel *lblQuantity, *lblReferQuantity, *lblTaxPrice, *lblTaxSumTo, *lblTax, *lblCostPrice, *lblCostSumTo;
    TExEdit *edtQuantity, *edtReferQuantity, *edtTaxPrice, *edtTaxSumTo, *edtTax, *edtCostPrice, *edtCostSumTo;
    QPushButton *Ok_Button, *Cancel_Button;

    void Load(double Qty, double RefQty, double TaxSumTo, double CostSumTo, double TaxRate);
    // Leaving an edit whose value changed since it was entered: the figures that follow it.
    void EditLeft(TExEdit* Edit);
    // Typing into an edit and leaving it, as the keyboard does.
    void Type(TExEdit* Edit, const QString& Text);
    // The serial-number entry: the quantity becomes their count.
    void EditSerials();
    // The confirmation's checks; false (told) keeps the box open.
    bool CheckInput();
    openingaccounts::TEntrustBox Figures() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void show(const openingaccounts::TEntrustBox& b);
    QString m_entered; // the value of the edit being typed in, as it was entered
};

// The box for one ware of a partner (Kind 1 consigned out, 5 consigned in): true when confirmed;
// then the figures, the serial list and the cost (kind 5: the amount without tax) are handed back.
bool EditOpeningEntrustRow(const QString& WareID, const QString& ClientID, double& Qty, void*& SizeColor, QString& SerialList,
                           int Kind, bool StrictSerial, double& CostSumTo, double& TaxSumTo, double& TaxRate, double& RefQty);
