#pragma once
// `TfrmQueryFareCourse`: the business journal ("经营历程查询"). One row per posted bill or order of a
// period that matches the conditions, asked of the server with the journal's red and operator
// filters; a client-side filter by the bill-type tree and the order choice; red rows for reversed
// bills. From it the user views and edits bills and runs the commands on the marked rows: red
// reversal, deletion of reversed pairs and orders, copy into drafts, finishing orders, batch
// summary, finance transfer, printing, comparison and statistics.
#include "uBillListForm.h"
#include "uJournalRules.h"
#include <functional>

class QComboBox;
class QCheckBox;
class QTimer;

// Link columns of the journal rows.
enum TJournalLink {
    jlBillID = 1, jlBillType, jlPersonID, jlBranchID, jlReversed, jlAbolish, jlABillID, jlShopID, jlClass, jlIsRetail,
    jlBackBillID, jlCount = 15
};

// The reversal of a stored-value card bill, or its undoing, changes the card's books on the
// server; this runs that server call (Change) and writes the card's chip once to match the books.
// Set by the member-card subsystem; empty, the call runs and the chip is reported unchanged.
extern std::function<bool(const QString& CardNo, const std::function<bool()>& Change)> ChangeCardThroughServerProc;
// The golden-tax export of a sale bill; set by the tax export. Empty: not available.
extern std::function<void(int BillID)> ExportSpaceTaxBillsProc;

class TfrmQueryFareCourse : public TfrmBillListForm
{
    Q_OBJECT
public:
    TfrmQueryFareCourse();

    TFilterRecord Filter;
    bool ConditionsGiven = false;
    QString RedFilter = QStringLiteral("All");
    QString OperatorFilter;
    int TreeBillType = 0, TreeLevel = 0;
    bool SelectMode = false;
    int ChosenBillID = 0, ChosenBillType = 0;
    QChar Kind = QLatin1Char('O');
    bool AutoRefreshing = false;
    // The result of the last server query: 0 rows, -2 none, else failure.
    int LastQueryResult = 0;

    // Runs the server query with the current conditions; the result code (0 rows).
    int QueryServer();
    bool LoadData() override;
    void ApplyFilter() override;
    bool FillGrid() override;
    void RefreshMessage();

    bool IsOrderRow(int Row) const;
    void UpdateButtons();

    // Commands.
    void tbQueryClick();
    void tbOpenClick();
    void tbEditClick();
    void tbRedClick();
    void tbUnRedClick();
    void tbDelClick();
    void tbCopyClick();
    void tbCommitClick();
    void tbAddClick();
    void tbBacthPrintClick();
    void tbRetailClick();
    void tbBalanceClick();
    void tbAnalyseClick();
    void tbTaxExportClick();
    void mSelectedToFinanceClick();
    void mBatchToFinanceClick();
    void GridDblClick();
    void TreeChosen();

    QComboBox* cbRed;
    QComboBox* cbxFiltrate;
    TTBItem *tbBacthPrint, *tbRetail, *tbBacthGSP;
    QMenu* PopupAccount;
    QAction *mSelectedToFinance, *mBatchToFinance;

protected:
    bool event(QEvent* e) override;

private:
    void fillRow(int Row);
    int runExecSQL(const QString& Sql);
    bool orderExecuted(int BillID);
    // Runs RedReverseBill on one bill (through the card's chip for a stored-value card bill);
    // true when the bill is such a card bill.
    bool reverseOnServer(int ID, const QString& Company, QVariant& Value1, QVariant& Result);
    void workLog(const QString& Module, const QString& Action, const QString& Text);
};

// The bill-type condition of a node of a bill-type tree (its type and level), as the journal and
// the draft list filter their rows.
QString BillTypeTreeFilter(const TfrmBaseQueryForm& Form, int NodeBillType, int Level);
// The bill type and level of the tree's current node; false when none with data is selected.
bool CurrentBillTypeNode(const TfrmBaseQueryForm& Form, int& BillType, int& Level);

// Opens the journal as a window among the MDI children.
TfrmQueryFareCourse* ShowBillJournal(int Module, QChar Kind, const TFilterRecord& Filter, const QString& FilterValue, bool DatesGiven);
// Shows the journal modally to pick one posted bill; true with its type and id.
bool SelectPostedBill(int Module, QChar Kind, const TFilterRecord& Filter, int& BillType, int& BillID, bool DatesGiven);
