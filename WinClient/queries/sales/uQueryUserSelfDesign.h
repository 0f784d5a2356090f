#pragma once
// `TfrmQueryUserSelfDesign` ("用户自定义报表"): a report file of the "Design" folder (its SQL in
// 31 pieces and the filters it asks for) run read-only on the server and shown with a column per
// result field; `TfrmFilterUserDesign` ("报表过滤条件") asks for the filters the file switches on.
#include "uBaseQueryForm.h"
#include "uGridCol.h"
#include <QDialog>

class QLabel;
class QLineEdit;

namespace userreport {

enum Flag { fClient = 1, fWare = 2, fStaff = 4, fStock = 8, fDepartment = 16, fBillNumber = 32 };

struct Report
{
    QString sql;        // the pieces, each followed by one blank
    int flags = 0;
    bool dates = false;
};
// Reads the report file; a missing file gives an empty statement.
Report ReadReport(const QString& IniPath);
// Whether the statement holds nothing but blanks.
bool IsEmptySql(const QString& Sql);
// The placeholders of the flags on (and of the dates) replaced in one pass over the text, each
// value quoted with its quotes doubled, so a value never ends its quote and no value is searched
// again for a placeholder. A placeholder whose filter is off stays as written; matching is exact.
struct Values
{
    QString client, staff, department, stock, ware, billNumber, from, to;
};
QString Substitute(const QString& Sql, int Flags, bool Dates, const Values& V);
// The grid type of a column by its caption: a quantity ("数量"), a price ("单价"), an amount
// ("金额", "应收", "应付"), tested in this order, the last that matches standing.
TDataTypePro ColumnType(const QString& Caption);

} // namespace userreport

class TfrmFilterUserDesign : public QDialog
{
    Q_OBJECT
public:
    TfrmFilterUserDesign(int Flags, QWidget* Parent = nullptr);
    QLineEdit *EditB, *EditP, *EditE, *EditK, *EditN, *EditD;
    QString ClientID, WareID, StaffID, StockID, DepartmentID;
    bool Confirm();
};

// The filters the flags switch on; true at once with no flag set.
bool SelectUserReportFilter(int Flags, QString& ClientID, QString& StaffID, QString& DepartmentID, QString& StockID, QString& WareID,
                            QString& BillNumber);

class TfrmQueryUserSelfDesign : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryUserSelfDesign(int Module, const QString& ReportName, const QString& IniPath);

    int Module = 0;
    QString ReportName, ReportFolder, ReportSQL;
    int FilterFlags = 0;
    bool DateFilter = false;
    QString ClientID, StaffID, DepartmentID, StockID, WareID, BillNumber, FromDate, ToDate;
    int LastResult = 0;

    void LoadReportFile();
    // The server's result code, or -99 when there is nothing to run or a dialog was cancelled.
    int RunReport();
    int ExecuteReport();
    bool FillGrid() override;
    void tbQueryClick();
    void tbRefreshClick();

    QLabel *Label_dw, *lab_dw, *Label_zy, *lab_zy, *Label_bm, *lab_bm, *Label_ck, *lab_ck, *Label_sp, *lab_sp, *Label_bn, *lab_bn;
};

void ShowQueryUserSelfDesign(int Module, const QString& ReportName, const QString& IniPath);
