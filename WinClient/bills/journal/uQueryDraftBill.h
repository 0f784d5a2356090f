#pragma once
// `TfrmQueryDraftBill`: the draft list ("草稿单据查询"), and in its second mode the audit alarm
// ("多级审核报警"). Drafts are opened, deleted, copied into another type, handed to another
// operator, collected, compared, printed and posted in batch from here.
#include "uBillListForm.h"
#include "uDraftPostRules.h"
#include "uJournalRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QTimer;

enum TDraftLink { dlBillType = 1, dlBillID, dlShopID, dlCanEditDel, dlPersonID, dlMaker, dlCount = 7 };

class TfrmQueryDraftBill : public TfrmBillListForm
{
    Q_OBJECT
public:
    TfrmQueryDraftBill();

    int DraftListMode = 1;
    TFilterRecord Filter;
    int SelectedBillType = 0, SelectedTreeLevel = 0;
    bool DeleteDraftAfterPost = false;
    bool AuditOn = false;

    void InitGrid() override;
    void ApplyFilter() override;
    bool LoadData() override;
    bool FillGrid() override;
    void FillAuditFilter();

    void UpdateDraftButtons();

    void tbEditClick();
    void tbDelClick();
    void tbCopyClick();
    void tbCommitClick();
    void tbAnalyseClick();
    void tbBacthPrintClick();
    void tbCompareClick();
    void tbQueryClick();
    void tbJobClick();
    void AfterDraftClosed(int BillType, int BillID, int Choice);

    // Batch posting, one draft.
    bool ValidateDraftForPost(int BillID, int Row);
    // The result: 1 posted, 0 failed.
    bool PostOneDraft(int Row, int BillType);
    int CountDraftRowSerials(int BillID, qint64 RowID);
    double GetWareIntoPrice(const QString& WareID);
    int LastPosted = 0, LastFailed = 0;

    QLabel* Label3;
    QComboBox* cbLevel;
    TTBItem *tbBacthPrint;

private:
    void TreeChosen();
    TClientDataSet* m_master;
    TClientDataSet* m_rows;
};

TfrmQueryDraftBill* ShowDraftBills(int Module, int Mode, const TFilterRecord& Filter, bool ClearFilter, const QString& Text);
