#pragma once
// `TfrmBillServiceCall`: the on-site service bill (179). One visit of the company's staff to a
// client: the header (client, staff, department, materials store, summary, the four service
// texts), the money received on cash and bank accounts (the account grid), the client's sale bills
// whose free services the visit uses (the sale-bill grid) and the materials taken out of the store
// (the base's goods grid, laid out as a material requisition's). It opens, loads, checks and
// navigates by its own steps and saves through the bill base's save contract: master, texts, money
// lines and links, then the materials rows, in one save group; a post stores a new bill and leaves
// the draft it came from to the opener (or deletes it in the same group when no opener decides).
#include "uBaseBillForm.h"
#include "uBillSave.h"
#include "uServiceCallRules.h"
#include <array>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;

class TfrmBillServiceCall : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillServiceCall(QWidget* Parent = nullptr);

    // ---- header, by the published names
    QWidget* pnlHead;
    QLineEdit *tx_Client, *tx_Person, *tx_Branch, *tx_Brief, *tx_PayStandard, *stock_edit, *tx_CustomerIdea, *tx_Memo;
    QLabel *lblPayStandard;
    QCheckBox* Ck_AllBill;
    QPlainTextEdit *tx_requir, *tx_Method;
    // ---- the grids: money received ("明细数据"), the sale bills ("单据明细") and the materials
    // (the base's grid, "领料数据")
    TStringExGrid *AccountGrid, *SaleBillGrid, *MainGrid2;
    QSplitter* Splitter1;
    QAction* mnOrderNo;

    // ---- state
    servicecall::TState State;
    QString DepartmentID;
    quint16 PickerOptions = 0;
    bool LeaveDecided = false;
    // The account grid's cell being edited and its text when entered.
    int AccountCol = 0, AccountRow = 0;
    QString AccountCellText;

    // Account grid columns (ids).
    enum { ColNo = 0, ColCode = 1, ColName = 2, ColAmount = 3, ColMemo = 4, AccountCols = 5 };
    // Sale-bill grid columns.
    enum { SaleNumber = 1, SaleAllowed = 9, SaleUsed = 10, SaleLeft = 11, SaleCharged = 12, SaleTotal = 13, SaleChosen = 14,
           SaleCols = 15 };

    // ---- opening and loading
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    void SetEditState(bool ReadOnly) override;
    // Loads a stored bill; false when its master could not be read (nothing is shown then).
    bool LoadServiceCall(int ID);
    void NewServiceCall();
    // Direction -1 previous, +1 next posted service bill.
    void MoveToServiceCall(int Direction);
    void tbOpenClick();
    void tbMemoClick();
    // The sale bills of the chosen client (all of them with "所有业务单据").
    void ListClientSaleBills();
    // A client was chosen: its per-visit charge and its sale bills.
    void ClientChosen();
    // A tick on a sale-bill row ticks every row of the same sale bill.
    void SaleBillGridSetEditText(int Row, const QString& Value);

    // ---- header pickers (the base routes the edits' keys, double clicks and leaving)
    QChar PickerKindOf(QLineEdit* Edit) const override;
    bool PickHeadEdit(QLineEdit* Edit, const QString& Filter) override;
    void HeadEditExit(QLineEdit* Edit) override;
    bool HeadEnterPicks(QLineEdit* Edit, const QString& Typed) override;
    void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next) override;
    QLineEdit* HeadEdit(const QString& Name) const override;
    QString& IdOf(QLineEdit* Edit);

    // ---- the account grid
    // The account picker for the current row (Mode '0' list, '1' by code, '2' by name).
    bool PickAccount(QChar Mode, const QString& Filter);
    void SetAccountRow(const TBaseRecord& Account, int Row);
    // Leaving a cell of the account grid: codes and names come only from the picker, an amount is
    // evaluated, a row whose name was blanked goes.
    void CalcAccountCell(int Col, int Row);
    // Commits the account cell being edited.
    void CommitAccountEdit();
    QList<servicecall::TAccountLine> AccountLines() const;

    // ---- the materials grid
    void SetRowWare(const TBaseRecord& Ware, int Row) override;
    void CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID) override;
    bool PickMaterialWares(int FilterColID, QChar Mode, quint16 Options);
    // Puts chosen wares into the rows from Row down: one ware replaces the row's; several go to
    // the free rows. How many were placed.
    int PlaceMaterialWares(const TBaseArray& Wares, int Row);
    void PickMaterialBatch();
    void MoveToNextMaterialCell();
    void mnOrderNoClick();
    void RefreshMaterialStock(int Row);
    // The grid's figures into the row records (discount and tax from their columns when shown).
    void CopyMaterialGridToRows();
    // Whether a materials column is shown (neither a system column nor hidden by the layout).
    bool MaterialColumnShown(int ColID) const;
    // A materials row's figures as they are stored (base units, prices per base unit; hidden
    // discount and tax count as none).
    TStoredRowFigures MaterialRowFigures(int Row) const;

    // ---- saving
    int CheckBill(QChar Mode) override;
    QString Summary() const;
    TBillSaveSteps SaveSteps();
    // 0 post, 1 draft, 2 ask: 1 posted, 2 saved as draft, 3 left, 0 nothing saved.
    int SaveServiceCall(int Kind);
    bool AskSaveServiceCall();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void layHead();
    void layGrids();
    void clearHead();
    // One sale-bill row: its fifteen texts and, in the link grid, the sale bill's id and type.
    struct TSaleGridRow
    {
        std::array<QString, SaleCols> Cells;
        QString SellID, BillType;
    };
    // The sale-bill grid emptied and filled with these rows (at least 28 rows).
    void showSaleRows(std::vector<TSaleGridRow>& SaleRows);
    void loadMaterials(int ID, QChar Sub);
    // Stores the money lines and the sale-bill links of bill ID; false stops the save.
    int storeMoneyAndLinks(int ID, bool Post);
    bool m_draftSaveRan = false;
    QList<QWidget*> m_headWidgets;
};

// Opens the service bill: id 0 a new one, else the stored bill (a draft editable, any other
// read-only); Callback is the opener's (may be empty).
TfrmBillServiceCall* OpenServiceCallBill(int BillType, int BillID, const TBillCallback& Callback);
