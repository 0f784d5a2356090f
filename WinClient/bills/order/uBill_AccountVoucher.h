#pragma once
// `TfrmBillAccountVoucher`: the accounting voucher (bill type 181, "会 计 凭 证"). Each grid row
// books one account, with a client on the partner accounts, a line summary and an amount on the
// debit or the credit side; the header holds the handler, the summary, a remark and a memo line.
// Posted and kept as drafts through the base's save contract, one save group each; the rules it
// applies are in uBill_AccountVoucherRules.
#include "uBaseBillForm.h"
#include "uBill_AccountVoucherRules.h"
#include "uBillSave.h"

class QLabel;
class QLineEdit;
class QToolButton;
struct TBaseRecord;

class TfrmBillAccountVoucher : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillAccountVoucher(QWidget* Parent = nullptr);

    // ---- header
    QFrame* pnlHead;
    QLabel *Panel4, *Panel5, *Panel6, *lbl_MemoOne;
    QLineEdit *person_edit, *base_edit, *comment_edit, *edt_MemoOne;
    QToolButton* sbShowMemo;
    int ShowMemoTag = 1; // 2: the memo line shown

    // ---- state
    bool LoadSucceeded = false;
    int LoadedID = 0;            // the bill id the voucher was loaded with
    bool Reversed = false;       // a red copy, shown red
    QWidget* RefocusControl = nullptr;
    QString HeadEnterText;       // a header edit's text when it was entered
    int CellCol = 1, CellRow = 1; // the grid cell last entered and its text then
    QString CellText;

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    void SetEditState(bool ReadOnly) override;
    void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next) override;
    int CheckBill(QChar Mode) override;
    void CalcTotals(TStringExGrid*, TBillRows&) override {}
    // A voucher line is no goods row: the goods arithmetic (which empties the figures of a row
    // without a ware) never runs on its cells when an edit ends.
    void CalcRow(TStringExGrid*, TBillRows&, int) override {}
    int AfterSaveRows(int ID) override;
    QLineEdit* HeadEdit(const QString& Name) const override;

    // ---- saving: Kind 0 post, 1 draft, 2 ask; true when nothing more needs saving.
    bool SaveVoucher(int Kind);
    void CalcRowAmounts();
    bool IsBalanced();
    TBillSaveSteps SaveSteps();
    // A toolbar save; a success starts a new empty voucher in the same window.
    void tbDraftClick(int Tag);

    // ---- rows
    voucher::TVoucherRow RowAt(int Row) const;
    void PutRow(int Row, const voucher::TVoucherRow& R);
    QList<voucher::TVoucherRow> DataRows() const;
    bool GeneralHidden() const;
    // The chosen account into row Row (refused with Refusal when a voucher may not book it);
    // ViaDetail: the detail column carries the account (the general column hidden).
    bool TakeAccount(int Row, const TBaseRecord& Account, const QString& Refusal, bool ViaDetail = false);
    void TakeClient(int Row, const TBaseRecord& Client);
    // The pickers of the account and client columns; Filter the typed text.
    bool PickAccount(int Row, const QString& Filter, const QString& Refusal, bool ViaDetail = false);
    bool PickClient(int Row, const QString& Filter = QString());
    // The double click, the cell's button and Enter on an unchanged account cell.
    void MainGridDblClick();
    bool MainGridEnterKey();
    // The user moves from the remembered cell to (Col, Row) (column ids), or out of the grid.
    void MainGridSelectCell(int Col, int Row);
    void MainGridExit();
    // The header's pickers: the handler ('E') and the summary ('U').
    bool PickHead(QLineEdit* Edit, const QString& Filter);
    void sbShowMemoClick(bool Toggle);
    void tbMemoClick();
    void SetRedDisplay(bool Red);
    void FocusFirstHeadEdit();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The header edits' keys, focus and double clicks, the handler label's click and the grid
    // losing the focus, through a filter of their own.
    bool filterEvent(QObject* o, QEvent* e);
    QObject* m_filter;
    void setupGrid();
    voucher::TVoucherHead head() const;
    void setupPrint();
    bool m_leaveDecided = false;
    bool m_keepAfterSave = false; // a save for a print or a close keeps the voucher in the window
    bool m_printSaved = false;
};

// Creates the voucher window for the bill and shows it in the main window.
TfrmBillAccountVoucher* OpenAccountVoucher(int BillType, int BillID, QChar SubMode, QChar Mode, const TBillCallback& Callback);
