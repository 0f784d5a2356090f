#pragma once
// The collection statistics: `TfrmQueryComeClientReceiveAnalyse` ("往来单位回款分析" per client,
// kind 'B'; "职员回款分析" per staff member, kind 'E') shows the money collected in a range as the
// class tree, and `TfrmQueryPersonnelPanAndReceive` ("职员应收应付") the receivable each staff
// member's bills moved; both drill from a member to its detail. The detail forms list one staff
// member's collections (`TfrmQueryPersonnelReceiveDetail`, "职员回款详情") or receivables
// (`TfrmQueryPersonnelPayDetail`, "职员应收款详情") per client.
#include "uTreeStatForm.h"

class QLabel;

class TfrmQueryComeClientReceiveAnalyse : public TfrmTreeStatForm
{
    Q_OBJECT
public:
    // Receivables: the staff receivables form; otherwise the collection analysis.
    explicit TfrmQueryComeClientReceiveAnalyse(bool Receivables = false);

    enum { cNo = 0, cCode, cName, cSum, cColumns };
    bool Receivables = false;
    int Module = 433;

    void InitGrid() override;
    bool LoadData() override;
    void FillFrom(const QString& P) override;
    bool WalkDown() override;
    void OpenRowDetail() override;
    void tbListClick();
};

class TfrmQueryPersonnelPanAndReceive : public TfrmQueryComeClientReceiveAnalyse
{
    Q_OBJECT
public:
    TfrmQueryPersonnelPanAndReceive() : TfrmQueryComeClientReceiveAnalyse(true) { setObjectName(QStringLiteral("frmQueryPersonnelPanAndReceive")); }
};

// A flat list of one staff member's clients (collections or receivables).
class TfrmQueryPersonnelReceiveDetail : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    // Pay: the receivables detail ("职员应收款详情"); otherwise the collection detail.
    explicit TfrmQueryPersonnelReceiveDetail(bool Pay = false);
    bool Pay = false;
    QString StaffID, StaffName, StartDate, EndDate, CompanyID;
    QLabel *lblStaff, *lblStaffName;
    int Rows = 0;

    // The collection detail: the name looked up (false: no such staff member, told).
    bool LookUpName();
    bool LoadDetail(bool Tell);
    void OpenBook();

protected:
    bool event(QEvent* e) override;
};
class TfrmQueryPersonnelPayDetail : public TfrmQueryPersonnelReceiveDetail
{
    Q_OBJECT
public:
    TfrmQueryPersonnelPayDetail() : TfrmQueryPersonnelReceiveDetail(true) { setObjectName(QStringLiteral("frmQueryPersonnelPayDetail")); }
    // Asks for the range and reads; false when cancelled or there is nothing (told).
    bool OpenDb();
};

void ShowQueryComeClientReceiveAnalyse(int Module, QChar Kind, const QString& FilterID);
void ShowQueryPersonnelPanAndReceive(int Module, const QString& FilterID);
void ShowQueryPersonnelReceiveDetail(const QString& StaffID, const QString& StartDate, const QString& EndDate, const QString& CompanyID);
void ShowQueryPersonnelPayDetail(const QString& StaffID, const QString& StaffName, const QString& CompanyID);
