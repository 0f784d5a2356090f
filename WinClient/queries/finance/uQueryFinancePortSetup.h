#pragma once
// `TfrmQueryFinancePortSetup` ("设置会计科目对应关系"): each of our account subjects with the
// finance package's subject it is tied to, and the switch of the finance interface
// (configuration item 90, written when the form closes); `TfrmQueryAccountLinkOpposite`
// ("单据财务科目设置"): the bill types' subjects tied to the package's subjects with a direction,
// kept through QueryAccountLinks / SaveAccountLink, with its dialog `TfrmEditAccountLinkOpposite`
// ("科目对应设置").
#include "uBaseForm.h"
#include "uBaseQueryForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// Lists our subjects with their package names through ExecSQL; false (after the message "没有安装
// Ledrovan…") when the package's tables are missing.
bool ProbeFinancePackage(TClientDataSet* Into);

class TfrmQueryFinancePortSetup : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryFinancePortSetup();
    QString ModeLetter;
    QCheckBox* cbxStartCW;

    void InitGrid() override;
    void ReadSwitch();
    // Fills the grid from the subjects; false when the probe failed or the server refused.
    bool LoadRows();
    void SetMapping();    // double-click, Enter, Space, 设置
    void ClearMapping();  // 删除

protected:
    void closeEvent(QCloseEvent* e) override;
};

void ShowQueryFinancePortSetup(const QString& ModeLetter);

class TfrmQueryAccountLinkOpposite;

class TfrmEditAccountLinkOpposite : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditAccountLinkOpposite(QWidget* Parent = nullptr);
    QChar Mode = QLatin1Char('A');
    int GridRow = 0;
    int RowIndexID = 0; // the grid row's record: a filtered list numbers its rows apart from the dataset
    TClientDataSet* ResultDataSet = nullptr;
    QString BillTypeID, AccountID, CWAccountID;
    int IndexID = 0;
    bool Saved = false;
    QLineEdit *BillTypeEdit, *AccountEdit, *CWAccountEdit;
    QComboBox* DirectionCmb;
    QPushButton *Ok_Button, *Cancel_Button;

    void Prepare();
    // Opens the picker of the edit with the tag (0 bill type, 1 our subject, 2 package subject).
    void PickFor(int Tag);
    // Checks and calls SaveAccountLink; true when stored (the dialog then closes with true).
    bool Save();
};

// The dialog in mode 'A' or 'M' for the list's grid row (its record's IndexID); true when a
// mapping was stored.
bool EditAccountLinkOpposite(QChar Mode, int GridRow, int RowIndexID, TClientDataSet* Rows);

class TfrmQueryAccountLinkOpposite : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryAccountLinkOpposite();
    int BillTypeFilter = 0;
    int NodeLevel = 0;

    void InitGrid() override;
    bool LoadData() override;
    void ApplyFilter() override;
    void GetCellText(int Col, int Row, const QString& UnitName, double UnitRate, const QString& Value, bool& Handled) override;
    void AfterFillGrid() override;
    // 修改 and 删除 only on a data row (the current one for -1).
    void UpdateButtons(int Row = -1);
    void TreeChosen();
    void AddClick();
    void EditClick();
    void DeleteClick();
};

int ShowAccountLinkOpposite(int Module);
