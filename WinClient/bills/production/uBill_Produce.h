#pragma once
// `TfrmBillProduce`: the two-grid bill of assembly (135), purchase exchange (119) and sale
// exchange (120). The first grid holds what is given up (materials, goods sent back or taken
// back), the second what replaces it; which grid leaves stock depends on the type. Materials are
// costed from stock as their quantity is typed, the allocation buttons spread their value over the
// products, and an exchange settles its difference in money through one or several accounts.
//
// The base form's one grid (MainGrid, Rows) is always the grid the user works in: entering the
// other grid makes it MainGrid and swaps the row blocks, so every command of the base (rows,
// serial numbers, find, set-up, the row tools) acts on the grid that has the focus.
#include "uBaseBillForm.h"
#include "uBill_ProduceRules.h"
#include "uBillSave.h"
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;
class TClientDataSet;

class TfrmBillProduce : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillProduce(QWidget* Parent = nullptr);

    // ---- the two grids
    TStringExGrid *MainGrid1, *MainGrid2;
    QSplitter* Splitter1;
    TBillRows& Rows1() { return MainGrid == MainGrid1 ? Rows : m_otherRows; }
    TBillRows& Rows2() { return MainGrid == MainGrid2 ? Rows : m_otherRows; }
    TBillRows& RowsOf(TStringExGrid* Grid) { return Grid == MainGrid ? Rows : m_otherRows; }
    // 1 the first grid, 2 the second.
    int GridNumber(TStringExGrid* Grid) const { return Grid == MainGrid2 ? 2 : 1; }
    // Makes Grid the one the base works on (the edit under way in the other is finished first).
    void ActivateGrid(TStringExGrid* Grid);

    // ---- head and money controls, by their published names
    QWidget* pnlHead;
    QLabel *Client_Label, *Panel7, *Panel5, *Panel3, *PanelSubject, *Label7, *Panel6, *Panel4, *lbl_MemoOne, *lblChangeType,
        *lblChangeSumTo, *edtChangeSumTo, *lbl_DefDiscount, *lbl_DefTaxRate;
    QLineEdit *Client_Edit, *stock_edit, *end_stock_edit, *person_edit, *MarginAcc_edit, *project_edit, *base_edit,
        *comment_edit, *edt_MemoOne, *edt_DefDiscount, *edt_DefTaxRate;
    QComboBox* cbxChangeType;
    QToolButton* sbShowMemo;
    QWidget* pnlMoney;
    QLabel *Panel16, *panel17, *lblPreferential, *lblMarginTotal, *edtMarginTotal;
    QLineEdit *account_edit, *money_edit, *Preferential_Edit;
    QToolButton* sbMultiPay;
    QAction* mnOrderNo;
    TTBItem* tbStuffAllot;

    // ---- state
    double Total1 = 0, Total2 = 0;
    bool KeepOpen = false;
    bool SetupPending = false;
    QString DepartmentID, MarginAccountID, PayAccountID;
    QStringList AccountChanges;
    quint16 PickerOptions = 0;
    QWidget* LastInputControl = nullptr;
    bool LeaveDecided = false;
    // Set by every head or cell change since the bill was loaded.
    bool Modified = false;
    bool SavingForPrint = false;

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    void SetEditState(bool ReadOnly) override;
    void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next) override;
    int CheckBill(QChar Mode) override;
    void CalcTotals(TStringExGrid* Grid, TBillRows& BillRows) override;
    void CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID) override;
    void SetRowWare(const TBaseRecord& Ware, int Row) override;
    QLineEdit* HeadEdit(const QString& Name) const override;
    void ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3, const QString& Detail4,
                        const QString& Detail5) override;

    // ---- rows
    // Mode 'A' add, 'S' search; FilterKind '0' none, '1' code, '2' name; on the grid in use.
    bool PickWaresIntoRows(QChar Mode, QChar FilterKind, int FilterColID);
    void ChooseRowBatch();
    // After a pick: the next cell of the row that needs input.
    void GotoNextEntryColumn(TStringExGrid* Grid);
    void StoreGridToRows(TStringExGrid* Grid);
    void mnOrderNoClick();

    // ---- commands
    void tbStuffAllotClick();
    void tbAutoAssignClick();
    void tbAccountClick();
    void sbMultiPayClick();
    // The payment split over the pay grid's accounts: the account and amount edits show the
    // split and its total and take no input.
    void ShowMultiPaySplit(double Total);
    void Panel16DblClick();
    void Preferential_EditExit();
    double GetExchangeLimit();
    // The header labels open the record behind them.
    void OpenLabelRecord(QLabel* Label);
    // The grid commands that need a grid: false (told) when the last input was no grid; else the
    // grid last entered is made the one the base works on.
    bool NeedGrid(const QString& Message, const QString& Title = QStringLiteral("提示"));
    // The store a row's goods leave or enter: its own, else its grid's.
    QString RowStore(TStringExGrid* Grid, const TBillDetailRecord& Row) const;
    // The stock views: the shortage of the grid last entered; the stock columns of both grids
    // (a grid whose column is hidden says so). They hide the base's one-grid commands.
    void tbCheckQtyClick();
    void tbQuantityColClick();
    // The memo picker for the partner and the first grid's current ware.
    void tbMemoClick();
    // The colour/size picker on the grid's current row; a material is costed again.
    void PickColorSize(TStringExGrid* Grid, QChar Mode, const QString& Filter);
    // Grid input modes 2 (sizes as columns) and 3 (colours as columns): the current row's colour
    // (mode 2) or size (mode 3). A group of one gives its member without asking; else the
    // picker's first choice is the row's and, with EveryChoice, each further one goes to a copy
    // of the row made below it. True when the row took one.
    bool PickRowColourOrSize(TStringExGrid* Grid, QChar Mode, const QString& Filter, quint16 Options, bool EveryChoice);
    bool ColourOrSizeRows() const { return GridKind == 2 || GridKind == 3; }
    void mSaveToHTMLClick();

    // ---- head
    bool PickHeadEdit(QLineEdit* Edit, const QString& Filter) override;
    void ApplyPick(QLineEdit* Edit, const TBaseRecord& Record);
    void HeadEditExit(QLineEdit* Edit) override;
    bool HeadEditEvent(QLineEdit* Edit, QEvent* e);
    bool HeadEnterMovesOn(QLineEdit* Edit, QChar Kind) const override;
    QChar PickerKindOf(QLineEdit* Edit) const override;
    void FocusFirstHeaderEdit();

    // ---- saving
    // 0 post, 1 draft, 2 ask; answers 1 posted, 2 saved, 3 left, 0 nothing saved.
    int SaveBill(int Kind);
    TBillSaveSteps SaveSteps();
    // The money paid or received now and the discount: the account rows of the bill.
    QList<QPair<QString, double>> PayShares() const;

    // The events of the head and money edits and the labels that open records; true when taken.
    bool HeadEvent(QObject* o, QEvent* e);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void layHead();
    void layMoney();
    void wireGrid(TStringExGrid* Grid);
    void setupForType();
    void clearHead();
    void loadStored(int ID, QChar Sub);
    void loadMoneyRows(int ID, QChar Sub, bool Abolished);
    // The row save's values of row Row of Grid in bill ID.
    QVariantList goodsRowArgs(TStringExGrid* Grid, int ID, int Row);
    int storeAccountRow(int ID, int Orientation, const QString& Account, double Amount);
    bool exchange() const { return BillType == 119 || BillType == 120; }
    QList<produce::GridRow> gridRows(TStringExGrid* Grid);
    void putGridRows(TStringExGrid* Grid, const QList<produce::GridRow>& Rows);
    TBillRows m_otherRows;
    QObject* m_headFilter = nullptr;
    QString m_costlessWare;
    std::shared_ptr<std::unique_ptr<TClientDataSet>> m_receivable;
};

// The auto-parts edition's assembly bill: every master-data picker of the form also offers the
// edition's ware fields (picker option 1024).
class TfrmBill_MV_Produce : public TfrmBillProduce
{
    Q_OBJECT
public:
    using TfrmBillProduce::TfrmBillProduce;
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override
    {
        TfrmBillProduce::ShowBill(Type, ID, Mode, Sub);
        PickerOptions = 1024;
    }
};

// Opens a production or exchange bill: type (119, 120, 135), id (0 new), mode, sub-mode, the
// opener's callback. Null for another type.
TfrmBillProduce* OpenProduceBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback);
// The same in the auto-parts form.
TfrmBillProduce* OpenBill_MV_Produce(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback);
