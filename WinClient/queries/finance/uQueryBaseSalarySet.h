#pragma once
// `TfrmQueryBaseSalarySet` ("基本工资录入"): the base salary of every active staff member,
// walked through the staff tree, with the staff record beside it; saved whole in one save group.
#include "uBaseQueryForm.h"
#include "uSalaryRules.h"
#include <memory>

class TClientDataSet;
class TStringExGridCore;

class TfrmQueryBaseSalarySet : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryBaseSalarySet();
    ~TfrmQueryBaseSalarySet() override;

    enum { cNo = 0, cCode, cName, cBranch, cSex, cLearning, cBirth, cWork, cTel, cMobile, cMail, cAddress, cMemo, cLeft, cBase, cColumns };
    salaryrules::TStaffLevels Levels;
    std::unique_ptr<TStringExGridCore> PoolGrid;
    TClientDataSet* BasicDataSet;
    bool Changed = false;

    void BuildColumns();
    bool LoadData() override;
    void FillStaffPool();
    void ShowLevel(const QString& NodeID, bool ListMode);
    void LevelUp();
    // Stores a base salary cell into the pool.
    void StoreCell(int Col, int Row);
    bool SaveRows(bool Pressed);
    void tbListClick();

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void enterRow(int Row);
    bool isStaffRow(int Row) const;
    int m_lastCol = 1, m_lastRow = 1;
};

int ShowQueryBaseSalarySet(int RightID);
