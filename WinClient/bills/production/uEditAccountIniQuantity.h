#pragma once
// `TfrmEditAccountIniQuantity` ("输  入"): the opening amount of one account subject, as the opening
// accounts form takes it. `InputOpeningAmount` shows it modally.
#include "uBaseForm.h"

class QGroupBox;
class QPushButton;
class TExEdit;

class TfrmEditAccountIniQuantity : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditAccountIniQuantity(QChar Mode);
    QGroupBox* GroupBox1;
    TExEdit* SumTo_Edit;
    QPushButton *Ok_Button, *Cancel_Button;
    // Shows the amount with the amount's decimals.
    void Load(double Amount);
    // The confirmation: the amount is shown rounded; one outside the system's range is refused
    // (told), the focus goes to 确定 and the box stays open.
    bool CheckInput();
    // The amount as confirmed, rounded to the amount's decimals.
    double Amount() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// The opening amount box (mode 'B'): true when confirmed; then Amount receives the typed amount.
bool InputOpeningAmount(QChar Mode, double& Amount);
