#pragma once
// The subject-by-department matrix of the department queries, built without widgets: one row per
// subject in id order (names indented three blanks a level), one column per department, a column
// for what no listed department carries ("其它部门": no department, a deleted one, one the filter
// leaves out), the row total, every parent the sum of its subtree; optionally a row for amounts of
// subjects that are not listed and a profit row (income less expenditure).
#include <QList>
#include <QString>
#include <QStringList>

struct TMatrixEntity
{
    QString SelfID, LongName;
};
struct TMatrixAmount
{
    QString AccountID, BranchID;
    double SumTo = 0;
};
struct TDeptMatrixSpec
{
    int Decimals = 2;          // "%10.<Decimals>f"
    bool UnlistedRow = false;  // a row below the subjects for amounts of unlisted subjects
    bool ProfitRow = false;    // a 【利润】 row: the income subject's row less the expenditure's
    QString IncomeID, OutlayID, ProfitID;
};
// Cells of each row: 0 number, 1 name, 2 total, 3.. the departments, then "其它部门". IDs hold each
// row's subject (the profit row: ProfitID; the unlisted row: empty).
struct TDeptMatrix
{
    QList<QStringList> Rows;
    QStringList IDs;
};
TDeptMatrix BuildDeptMatrix(const QList<TMatrixEntity>& Subjects, const QList<TMatrixEntity>& Departments,
                            const QList<TMatrixAmount>& Amounts, const TDeptMatrixSpec& Spec);
// The company pattern of the statements: the company, or "%" appended for blank and "00000".
QString DeptMatrixCompanyPattern(const QString& CompanyID);
