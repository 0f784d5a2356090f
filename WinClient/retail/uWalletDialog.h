#pragma once
// What the two wallet dialogs share: the order, amount and payment-code fields, the pay and
// query buttons, the status line, the limit of the bill's amount, the question before taking a
// confirmed payment's amount, and the question before closing on a payment whose outcome is open.
#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TWalletPayDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit* edtOrdNum;
    QLineEdit* edtTotalFee;
    QLineEdit* edtAuthCode;
    QPushButton* btnPay;
    QPlainTextEdit* lbl_status;
    double BillTotal = 0;
    bool PayIdle = true;
    bool Undecided = false;   // a payment may have been taken and is not confirmed either way
    double Charged = 0;       // what the wallet took, when the dialog closes with OK

    // Fills the order and amount; the caller then shows the dialog.
    void Prepare(const QString& OrderNo, double BillAmount);
    // The amount handed back: the charge after OK, the edited number otherwise.
    double HandedBack(bool Paid) const;

protected:
    TWalletPayDialog(const char* Name, const QString& Caption, const char* QueryName, QWidget* Parent);
    QPushButton* m_query;
    void setStatus(const QString& Text);
    // True (and the notice shown) when the amount field is above the bill's amount.
    bool overBill();
    // The paid amount into the field and the question whether to take it; true on Yes.
    bool takePaidAmount(double Paid);
    // True when the dialog may close although the payment is open (asked).
    bool mayCloseUndecided(const QString& Wallet);
};

void WalletErrorBox(const QString& Text);
// The number of an amount text; 0 when it is none.
double WalletAmountOf(const QString& Text);
