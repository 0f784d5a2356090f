#pragma once
// The retail posting options "零售单过账选项": how the retail closing turns the period's retail
// bills into sale bills. The five choices persist in "ClientConfig" whichever way it closes.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
class TRadioGroup;

class TfrmFilterRetailCFG : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmFilterRetailCFG(QWidget* Parent = nullptr);
    TRadioGroup *rgDateMode, *rgSaveMode, *rgOperatorMode, *rgStockMode;
    QDateEdit* DatePicker;
    QComboBox* cbxTransMode;
    QPushButton *OKBtn, *CancelBtn;
    QString DateText() const; // "YYYY-MM-DD"
    void done(int Result) override;
};
