#pragma once
// `TfrmBillStockChange`: the one-grid form of the thirty stock-change bill types (gifts, losses
// and overflows, off-book stock, requisitions and their returns, transfers, low-value supplies,
// consignment repricing, borrowing and lending, repair goods, batch changes, shop distribution,
// tools). The head is laid out per type (uBill_StockChangeRules), rows take their cost from the
// stock, and the bill is saved and posted through the base's save contract: a post stores a new
// bill and the draft it came from is left to the opener (or deleted in the same save group when
// no opener decides).
#include "uBaseBillForm.h"
#include "uBill_StockChangeRules.h"
#include "uBillSave.h"

class QLabel;
class QLineEdit;
class QToolButton;

class TfrmBillStockChange : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillStockChange(QWidget* Parent = nullptr);

    // ---- head controls, by their published names
    QWidget* pnlHead;
    QLabel *Panel4, *LabelClient, *Panel5, *Panel6, *Panel7, *Panel2, *Label7, *panelsubject4, *lbl_MemoOne;
    QLineEdit *object_edit, *begin_stock_edit, *stock_edit, *person_edit, *subject_edit, *project_edit, *base_edit,
        *comment_edit, *edt_MemoOne;
    QToolButton* sbShowMemo;
    QAction* mnOrderNo;   // the row's serial numbers (F5)

    // ---- state
    stockchange::THeadLayout Layout;
    int HeadLayout = 0;
    bool FirstLoad = false;
    bool LoadedOK = false;
    QString DepartmentID;
    TBaseArray Picked;
    QStringList AccountLines;
    quint16 PickerOptions = 0;
    bool LeaveDecided = false;
    // Set by every head or cell change since the bill was loaded.
    bool Modified = false;
    // The text of the head edit when it took the focus: typing over a chosen name is undone.
    QWidget* LastFocused = nullptr;
    // Masked price columns (rights 529/455): their cells are empty, the rows keep the loaded figures.
    bool PriceMasked = false;

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    void SetEditState(bool ReadOnly) override;
    void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next) override;
    int CheckBill(QChar Mode) override;
    void SetRowWare(const TBaseRecord& Ware, int Row) override;
    void CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID) override;
    QLineEdit* HeadEdit(const QString& Name) const override;
    void ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3, const QString& Detail4,
                        const QString& Detail5) override;

    // ---- head
    // Lays the head out for Layout (the four rules); run once per ShowBill.
    void ApplyHeadLayout();
    void FocusFirstHeaderEdit();
    // The picker of a head edit with Filter; false when nothing was chosen.
    bool PickHeadEdit(QLineEdit* Edit, const QString& Filter) override;
    // Puts a chosen record into a head edit (the store goes to the rows, the handler brings the
    // department, the shop brings its store).
    void ApplyPick(QLineEdit* Edit, const TBaseRecord& Record);
    // Leaving a head edit: typed text that names no chosen record goes back.
    void HeadEditExit(QLineEdit* Edit) override;
    // The head edits' focus, key and double-click handling; true when the event was taken.
    bool HeadEditEvent(QLineEdit* Edit, QEvent* e);
    bool HeadEnterMovesOn(QLineEdit* Edit, QChar Kind) const override;
    bool HeadEnterPicks(QLineEdit* Edit, const QString& Typed) override;
    QString& IdOf(QLineEdit* Edit);
    QChar PickerKindOf(QLineEdit* Edit) const override;
    bool SecondStoreShown() const;

    // ---- rows
    // Mode 'A' add, 'S' search; FilterKind '0' none, '1' code, '2' name; FilterColID the cell.
    bool PickWares(QChar Mode, QChar FilterKind, int FilterColID);
    // Puts the wares into free rows from Row down; returns how many were placed.
    int PlaceWares(const TBaseArray& Wares, int Row);
    void PickRowBatch();
    // The serial numbers of the current row (InputSerialNos with the type's table and store).
    void mnOrderNoClick();
    void RefreshRowStock(int Row);
    int FirstFreeRow() const;
    int LastWareRow() const;
    // Copies the grid's figures into the row records (masked price cells are not read).
    void StoreGridIntoRows();
    void tbAccountClick();
    // The print menu: with item 46 the bill is posted first, with item 48 kept as a draft first
    // (printing only after that save succeeded); the shop's data print as "门店信息". After the
    // print a new bill of the type is prepared.
    // A save made for a print keeps the saved bill on the form until the print is over.
    bool SavingForPrint = false;
    void tbMemoClick();

    // ---- saving
    // 0 post, 1 draft, 2 ask; answers 1 posted, 2 saved, 3 left, 0 nothing saved.
    int SaveBill(int Kind);
    TBillSaveSteps SaveSteps();
    stockchange::TRowValues RowValuesOf(int Row, bool Draft) const;
    stockchange::TMasterValues MasterValues(bool Draft) const;
    QString Summary() const;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void layHead();
    void clearHead();
    void loadStored(int ID, QChar Sub);
    void maskPrices();
    // The ware without cost a refused post named (-5), empty when none.
    QString m_costlessWare;
    bool m_postRefused = false;
    QList<QPoint> m_defaultPos;   // each head widget's place before a layout moved it
    QList<QWidget*> m_headWidgets;
};

// Opens a stock-change bill: type, id (0 new), mode, sub-mode, the opener's callback. Null for a
// type this form does not serve.
TfrmBillStockChange* OpenStockChangeBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback);
