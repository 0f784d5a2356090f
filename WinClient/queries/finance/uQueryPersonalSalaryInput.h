#pragma once
// `TfrmQueryPersonalSalaryInput` ("工资数据录入"): one month's salary values of every active
// staff member, walked through the staff tree, computed row by row (formula items through the
// server's SQL, in the order their names lead) and saved whole in one save group or not at all.
// `SelectSalaryMonth` is the month dialog `TfrmFilterMonthGet` ("选择月份") the slips share;
// `ShowEditSalarySetup` the row editor `TfrmEditSalarySetup` ("编辑工资").
#include "uBaseQueryForm.h"
#include "uSalaryRules.h"
#include <memory>

class TClientDataSet;
class TStringExGridCore;
class TTBItem;

// The month dialog: its modal result (1 确定, 2 取消, 0 after an exception). Mode 1 asks one
// month, 2 and 3 a range.
int SelectSalaryMonth(QString& Year, QString& Month, QString& ToYear, int Mode, QString& ToMonth);
// Whether the month may open: it has rows, or the month before has none, or the user declined to
// copy it, or the copy worked.
bool PrepareSalaryMonth(const QString& Year, const QString& Month);

class TfrmQueryPersonalSalaryInput : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryPersonalSalaryInput();
    ~TfrmQueryPersonalSalaryInput() override;

    QString Year, Month, ToYear, ToMonth;
    salaryrules::TSalaryColumns Cols;
    salaryrules::TSlots Slots;
    salaryrules::TStaffLevels Levels;
    std::unique_ptr<TStringExGridCore> PoolGrid;
    TClientDataSet* BasicDataSet;
    TTBItem* tbCalc;
    bool Changed = false;
    bool ItemsRead = false;
    bool RowsLoaded = false;   // the month's rows were read: only then may they be saved
    int FieldCount = 0;

    void ApplyAccessMode();
    void BuildColumns();
    bool LoadData() override;
    void ShowLevel(const QString& NodeID, bool ListMode);
    void LevelUp();
    // Computes one entry row with the expressions given (read once per calculation).
    void CalcSalaryRow(int Row, const salaryrules::TExpressions& Expr, const std::vector<int>& Order);
    void CalcSalaryRow(int Row);
    salaryrules::TExpressions ReadExpressions();
    bool SaveRows();
    void tbCalcClick();
    void tbClearClick();
    void tbSaveClick(bool Pressed);
    void tbListClick();
    // Stores the cell being edited into the pool as if the selection moved one row down.
    void StoreEditedCell();
    // Stores one cell into its pool row.
    void StoreCell(int Col, int Row);
    bool IsStaffRow(int Row) const;
    int PoolRowOf(int Row) const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void enterRow(int Row);
    void selectCell(int Col, int Row);
    int m_lastCol = 1, m_lastRow = 1;
};

bool ShowQueryPersonalSalaryInput(int RightID);
// The row editor on the entry grid's current row; its modal result.
int ShowEditSalarySetup(TfrmQueryPersonalSalaryInput* Form);
