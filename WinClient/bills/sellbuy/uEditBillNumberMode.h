#pragma once
// `TfrmEditBillNumberMode` ("单据编号规则及样式"): the bill-number pattern of each bill type, the
// five numbering rules of the account set, this client's machine number and the running counter
// of a type. The bill-type tree chooses the type; three pages hold the pattern ("样式"), the rules
// ("统一规则") and the client's own setting ("本机设置"). `ShowBillNumberMode` opens it.
#include "uBaseQueryForm.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TfrmEditBillNumberMode : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    explicit TfrmEditBillNumberMode(QWidget* Parent = nullptr);

    QTabWidget* PageControl1;
    QWidget *tsStyle, *tsRules, *tsLocal;
    QComboBox* cb[10];           // cb1 .. cb10: the pattern's parts
    QLabel* lblSample;           // "编号演示：" and the number the pattern makes
    QLineEdit* edtNumberMax;     // "当前流水号"
    QPushButton* sbNumberMax;    // "变更流水号"
    QGroupBox* RadioGroup[5];    // the five rules
    QButtonGroup* RuleButtons[5];
    QLineEdit* edtMachineNum;
    int EditedType = 0;          // the bill type on the pattern page; 0 none
    bool Modified = false;

    // Loads the tree, the rules and the machine number; no type chosen.
    void Prepare();
    // A tree node was chosen: a bill type loads its pattern, a group clears the page.
    void NodeChosen(int BillType, const QString& Text);
    void LoadNumberStyle(const QString& NodeText);
    // The ten parts joined by carriage returns.
    QString Pattern() const;
    void RefreshSample();
    // Saves the active page; false when the server refused (the user was told).
    bool tbSaveClick();
    void sbNumberMaxClick();
    void tbClearClick();

private:
    QString prefix() const;
    void loadRules();
    void loadCounter();
};

void ShowBillNumberMode();
