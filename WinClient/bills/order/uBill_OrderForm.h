#pragma once
// `TfrmBillOrderForm`: the one window of the planning bills (purchase inquiry, plan and order, sales
// quotation and order, distribution plan, shop request, stock count). An order never moves stock:
// saving stores master and rows as an order that later bills import; "存模版" stores a template.
// Both saves go through the base's save contract as one save group. `OpenOrderBill` creates it.
#include "uBaseBillForm.h"
#include "uBill_OrderFormRules.h"
#include "uBillSave.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

class TfrmBillOrderForm : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillOrderForm(QWidget* Parent = nullptr);

    // ---- header controls (Tag as the header handlers switch on it)
    QFrame* pnlHead;
    QLabel *Panel9, *Panel10, *Panel14, *Label13, *lblFreight, *Label7, *Panel15, *Panel6, *lbl_MemoOne, *lbl_DefDiscount,
        *lbl_DefTaxRate, *lblBeginStock, *lblAuditorMan;
    QLineEdit *object_edit, *begin_stock_edit, *stock_edit, *person_edit, *project_edit, *Freight_Edit, *Edit_ToDate, *base_edit,
        *comment_edit, *edt_MemoOne, *edt_DefDiscount, *edt_DefTaxRate, *edtAuditorMan;
    QComboBox* cbx_DefTaxRate;
    QToolButton* sbShowMemo;
    // ---- the bottom strip
    QFrame* pnlStrip;
    QCheckBox* cbxCheckOver;
    QLabel *Panel16, *panel17, *lblMoneyHint;
    QLineEdit *account_edit, *money_edit;
    QAction* mnOrderNo;

    // ---- form state
    bool SetupPending = false;
    bool KeepOpen = true;
    QChar ClientPickerKind = QLatin1Char('B');
    int HeaderLayout = orderbill::LayoutStandard;
    int ClientPriceMode = 0;
    int SaveKind = 0;
    int AuditState = 0;
    QString ProjectID;          // the department
    QString IfCheck;            // finished-by-hand flag as loaded
    QString AuditingMan, AuditingMan1;
    QString EnterText;          // an edit's text when it was entered
    // Rows the load found beyond the grid grow it; the count of loaded goods rows.
    int LoadedRows = 0;
    bool Modified = false;
    // A save made for a print keeps the saved order in the window until the print is over.
    bool SavingForPrint = false;

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    void SetEditState(bool ReadOnly) override;
    int CheckBill(QChar Mode) override;
    void SetRowWare(const TBaseRecord& Ware, int Row) override;
    void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next) override;
    QLineEdit* HeadEdit(const QString& Name) const override;

    // Saves the order (Kind 0), a template (1) or asks (2). Returns what the contract returns
    // (1 saved, 2 template stored, 3 left without saving, 0 nothing stored).
    int SaveBill(int Kind);
    TBillSaveSteps SaveSteps(bool Template);
    // The rows of the grid into the row records.
    void StoreGridToRows();

    // ---- rows
    // The ware picker of the grid: Kind 'A' offers the add editor; Mode as the picker takes it;
    // FilterColID the column whose text filters (below 1: none).
    void PickWaresIntoRows(QChar Kind, QChar PickMode, int FilterColID);
    // The memo button: a memo of the book brings its client (when the bill has none), its ware into
    // the first free row (looked up by name as Enter does) and its content as the summary (when empty).
    void tbMemoClick();
    // True when the user declines a ware whose stock breaks its warning limit (item 34).
    bool CheckStockWarning(const QString& WareID, const QString& WareName);
    void ChooseRowBatch();
    // After a pick: the batch of the serial or batch number the ware was found by, else the
    // batch choice; then the row's stock figures.
    void chooseRowBatchFor(const TBaseRecord& Picked);
    void showRowStock(int Row);
    // The current row's store (ColID BillColStock) or out position (BillColPositOut) picked into
    // it: Mode '0' from the list, '2' the cell's typed name looked up; then the next entry column.
    void PickRowPlaceAt(int ColID, QChar Mode);
    void GotoNextEntryColumn();
    // A column the user sees (laid out and not a system column).
    bool ColumnShown(int ColID) const;

    // ---- header
    // The picker of a header edit (double click, its button, Enter on an empty edit).
    bool PickHeadEdit(QLineEdit* Edit, QChar Mode = QLatin1Char(' '));
    void LeaveHeadEdit(QLineEdit* Edit);
    // A sales quotation's or order's client brings its salesman as the handler (when it has one).
    void TakeClientSalesman();
    // The handler's department (item 89).
    void TakeStaffDepartment();
    void Panel16DblClick();
    void sbShowMemoClick(bool Toggle);
    // Lays the header out for HeaderLayout.
    void ApplyLayout();

    // The header edits' keys, focus and double clicks (a filter of its own: the base keeps one).
    bool HeadEvent(QObject* o, QEvent* e);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    int storeMaster(bool Template, int& NewID);
    int storeRow(bool Template, int ID, int Row, int& DetailID);
    int storeMoneyRow(bool Template, int ID);
    int afterOrderStored(int ID);
    int lastWareRow() const;
    QString& idOfTag(int Tag);
    QLineEdit* editByName(const QString& Name) const;
    double moneyValue() const;
    QGridLayout* m_grid = nullptr;
    bool m_leaveDecided = false;
    QString m_clientPosition;
    QObject* m_headFilter = nullptr;
};

// Opens an order bill (type, id, mode, sub-mode, the opener's callback) in the MDI area.
TfrmBillOrderForm* OpenOrderBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback);
