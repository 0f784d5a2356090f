#pragma once
// `TfrmEditInitOver` ("期初建账..开账"): finishes the opening balances and opens the account set
// for business ("开账"), or takes an opened set back to the opening state ("反开账") while no bill
// is posted. `ShowInitOver` shows it modally.
#include "uBaseForm.h"

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmEditInitOver : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditInitOver(QWidget* Parent = nullptr);
    QLineEdit* edtFiscalYear;
    QDateEdit* dtpOpenDate;
    QPushButton *bbOpen, *bbUnOpen, *BitBtn2;
    QPlainTextEdit* Memo1;
    // Fills the year and date and enables the one action the account set's state allows.
    void Prepare();
    void bbOpenClick();
    void bbUnOpenClick();

private:
    // The year typed, or 0 with the message when it lies outside 1900 .. 2100.
    int checkedYear();
};

void ShowInitOver();
