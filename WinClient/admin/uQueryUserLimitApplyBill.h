#pragma once
// "权限审核查询": the right applications of a date range. Users apply and change their own;
// auditors approve, which makes the applied rights the applicant's on the server.
#include "uBaseQueryForm.h"

class TfrmQueryUserLimitApplyBill : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cApplyPerson = 1, cApplyDate, cApplyMemo, cAuditPerson, cAuditDate, cAuditMemo, cAuditState, cCount };
    enum { lIndexID, lApplyPersonID, lAuditPersonID, lSysID, lLimit };
    TfrmQueryUserLimitApplyBill();
    bool CanShow() override;
    bool LoadData() override;

    // The date range ("请选择要查询的日期段"); false when cancelled.
    bool AskDates();
    void AddApplication();
    void ChangeApplication();
    void AuditApplication();
    void DeleteApplication();
    int RowIndexID(int Row) const;
    bool RowAudited(int Row) const;

    QString DateFrom, DateTo;

private:
    bool openRow(int Mode);
};

void ShowRightApplications(int Module, const QString& FilterValue);
