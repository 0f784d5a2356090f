#pragma once
// The department matrices: `TfrmQueryDepartmentFareDetail` ("部门费用明细表", the expense
// subjects against the departments for a period) and `TfrmQueryDeptManageList` ("部门经营情况表",
// the income and expenditure subjects against the departments with the profit row). Both read the
// subjects, the departments and the booked amounts through client SQL and build the matrix
// themselves (uDeptMatrixRules), matching each amount to its department by id.
#include "uBaseQueryForm.h"
#include "uDeptMatrixRules.h"

class TfrmQueryDeptMatrix : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryDeptMatrix();

    QString StartDate, EndDate;
    QString CompanyFilter;   // fixed company of the opener; empty: the form's company box
    QStringList RowIDs;
    int DepartmentCount = 0;

    // Asks for the range ("日期范围选择") and builds: false when cancelled.
    bool AskRangeAndBuild();
    // Builds the matrix for the range; false (and the warning) when there are no subjects or no
    // departments.
    bool Build();
    void tbDateClick();

protected:
    bool event(QEvent* e) override;
    // The subjects' SQL condition on a column of subject ids.
    virtual QString SubjectCondition(const QString& Column) const = 0;
    virtual TDeptMatrixSpec Spec() const = 0;
    virtual QStringList Header(const QList<TMatrixEntity>& Departments) const = 0;
    QString Company() const;
};

class TfrmQueryDepartmentFareDetail : public TfrmQueryDeptMatrix
{
    Q_OBJECT
public:
    TfrmQueryDepartmentFareDetail();
    QString RootID; // the expense subjects' root

protected:
    QString SubjectCondition(const QString& Column) const override;
    TDeptMatrixSpec Spec() const override;
    QStringList Header(const QList<TMatrixEntity>& Departments) const override;
};

class TfrmQueryDeptManageList : public TfrmQueryDeptMatrix
{
    Q_OBJECT
public:
    TfrmQueryDeptManageList();
    QString IncomeID, OutlayID;

protected:
    QString SubjectCondition(const QString& Column) const override;
    TDeptMatrixSpec Spec() const override;
    QStringList Header(const QList<TMatrixEntity>& Departments) const override;
};

void ShowQueryDepartmentFareDetail(int Module, const QString& FilterValue);
void ShowQueryDeptManageList(const QString& IncomeID, const QString& OutlayID, const QString& Caption, const QString& CompanyID);
