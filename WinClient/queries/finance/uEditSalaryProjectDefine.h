#pragma once
// `TfrmEditSalaryProjectDefine` ("工资项目定义"): the salary items (page "工资项目") and the
// formula items with their formulas (page "计算公式"), composed from buttons and checked and
// stored by the server. `TfrmEditSalaryProject` ("工资项目编辑") adds or edits an item,
// `TfrmEditFormulaAdd` ("增加公式项目") puts an item on the formula list.
#include "uSalaryRules.h"
#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TStringExGrid;

class TfrmEditSalaryProjectDefine : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditSalaryProjectDefine(QWidget* Parent = nullptr);

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    TStringExGrid *ProjietGrid, *FormulaGrid, *SalaryGrid;
    QGroupBox* GroupBox2;
    QPlainTextEdit* memDefine;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnUp, *btnDown, *btnClose;
    QPushButton *BitBtn1, *btnDeleteRow, *btnCheck, *btnSave, *btnClear;
    QPushButton *btnBegin, *btnIf, *btnElse, *btnEnd;
    salaryrules::TBlockState Block;
    int CurrentItemRow = 1;
    int FormulaRow = 1;

    void InitGrids();
    void LoadItems();          // page "工资项目" shown
    void LoadFormulaItems();
    void LoadReferenceList();  // page "计算公式" shown
    void MoveItem(int Offset);
    void DeleteGridRow(TStringExGrid* Grid, int Row);
    bool CheckFormula();
    void InsertText(const QString& Text);
    void SelectFormulaRow(int Row);
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnAddFormulaClick();
    void btnDeleteRowClick();
    void btnCheckClick();
    void btnSaveClick();
    void btnClearClick();
    void SetBlock(bool Open);

private:
    void setMemoEditable(bool On);
};

int ShowSalaryProjectDefine();
// Mode 1 add, 2 edit the current item of ItemGrid.
bool ShowSalaryProjectEdit(TfrmEditSalaryProjectDefine* Owner, int Mode);
bool ShowFormulaAdd(TfrmEditSalaryProjectDefine* Owner);
