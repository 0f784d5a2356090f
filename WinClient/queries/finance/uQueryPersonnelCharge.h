#pragma once
// The expense statistics: `TfrmQueryPersonnelCharge` ("职员费用查询") per staff member or class over
// a period ("EMP", "职员费用统计") or per expense subject for chosen staff members ("FEE",
// "职员费用明细"), walked level by level; `TfrmQueryYearChargeStat` ("年度费用统计") the expenses
// of a fiscal year by subject and month, its rows kept in a `TDisp_Info`.
#include "uBaseQueryForm.h"
#include "uBusinessStatsRules.h"
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TfrmQueryPersonnelCharge : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryPersonnelCharge();
    QString Mode = QStringLiteral("EMP");
    QString View = QStringLiteral("TREE");
    QString Filter1, Filter2, SubjectFilter, BookSubject;
    int Level = 1;
    std::array<QString, 7> Nodes;
    QString Node = QStringLiteral("00000");
    QCheckBox* cbxType;
    QLineEdit* Account_edit;
    int Rows = 0;

    bool Load();
    void Down();
    void Up();
    bool PickStaff();
    void PickSubject();
    void tbDetailClick();
    void InitColumns();

protected:
    bool event(QEvent* e) override;
};

class TfrmQueryYearChargeStat : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryYearChargeStat();
    QComboBox* cbxFiscalYear;
    std::unique_ptr<bizrules::TDisp_Info> Disp;

    bool LoadData() override;
    bool FillGrid() override;
    void Reload();

protected:
    bool event(QEvent* e) override;
};

void ShowQueryPersonnelCharge(int Module, const QString& FilterValue);
void ShowQueryPersonnelChargeByType(int Module, const QString& Unused);
void ShowQueryYearChargeStat(int Module, const QString& FilterValue);
