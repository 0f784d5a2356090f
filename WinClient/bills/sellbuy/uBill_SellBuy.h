#pragma once
// `TfrmBillSellBuy`: the purchase and sale bill form (purchases, sales, their returns, the
// distribution bills). One grid of goods rows, a header with the partner, the store, the clerk,
// the memo and the amount paid or received now; saved and posted through the base's save
// contract. `OpenSellBuyBill` creates it for a bill and shows it in the MDI client.
#include "uBaseBillForm.h"
#include "uBillSave.h"
#include <optional>

class QLineEdit;
class QLabel;
class QToolButton;
class TfrmBillSellBuy;

// Services of the accounts subsystem the form's tool buttons call; empty until that subsystem
// sets them (the button then says the function is not available).
// The golden-tax export of the bill as the form shows it.
extern std::function<void(TfrmBillSellBuy* Form)> ExportSpaceTaxBillProc;
// How a stored bill was settled (mode 1 purchase side, 0 sale side; the bill id; column sizing).
extern std::function<void(int Mode, int BillID, bool ColumnSizing)> ShowQueryGatheringProcProc;

class TfrmBillSellBuy : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillSellBuy(QWidget* Parent = nullptr);

    // ---- header edits, found by name
    QFrame* pnlHead;
    QLabel *Client_Label, *Stock_Label, *Person_Label, *Memo_Label, *money_Label, *account_Label;
    QLineEdit *Client_Edit, *Stock_Edit, *person_edit, *Memo_Edit, *money_edit, *account_edit;
    QLineEdit* Preferential_Edit;   // the discount given on the whole bill (a 1011 row)
    // The store goods leave from on a transfer at a new price (137, 223): the header's second
    // store (StockID2); Stock_Edit is then the store they reach.
    QLabel* Stock2_Label;
    QLineEdit* begin_stock_edit;
    QLabel *Preferential_Label, *Label7, *lbl_DefTaxRate, *lblCarriage;
    QLineEdit* Edit_ToDate;     // the due date of the payment or collection ("YYYY-MM-DD")
    QLineEdit* edt_DefTaxRate;  // default tax rate of new rows, in percent
    QLineEdit* edtCarriage;     // freight advanced for the client (on the receivable side)
    QLabel* lblMemoOne;
    QLineEdit* edt_MemoOne;     // the memo line ("备注"), shown by sbShowMemo or when it holds text
    QToolButton* sbShowMemo;
    // Places the header lines: the summary line at y 95, the memo line at 119 when shown, the
    // header 129 pixels high without it.
    void LayoutHead();

    TTBItem* tbTaxExport;   // "金穗": the golden-tax export (right 548)
    TTBItem* tbMultiPay;    // "多账户": the payment split over several accounts
    void tbMultiPayClick();
    void tbTaxExportClick();
    // "收款过程": how the stored bill was settled.
    void tbProgressClick();

    // Option bits the ware picker gets besides its own (a variant form's editors, e.g. 1024).
    quint16 PickerOptions = 0;
    // The user answered the close question with leaving (or saved): a further close asks nothing.
    bool LeaveDecided = false;

    // The header edits by the names the shared routines look for ("object_edit" is the partner,
    // "stock_edit" the store, "base_edit" the summary).
    QLineEdit* HeadEdit(const QString& Name) const override;
    // The source-bill items a type offers (the import of earlier bills).
    static QList<int> SourceTagsOf(int Type);

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    int CheckBill(QChar Mode) override;
    void SetRowWare(const TBaseRecord& Ware, int Row) override;
    // The base calculation, then the row's cost follows a changed quantity or unit.
    void CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID) override;

    // ---- the cost beside the price (the types of sellbuy::CostColumnsOf): what the row's goods
    // cost where the type takes them from, shown with right 529 and masked ("...") without it.
    // The cost per row unit of row Row and its quantity; none when nothing is known. A posted
    // bill shows the cost it booked.
    std::optional<double> RowCost(int Row) const;
    // Fills row Row's cost cells.
    void RefreshRowCost(int Row);
    // Every row's, after the partner, a store or the bill changed.
    void RefreshCosts();
    // "成本单价" (F6): on a settlement or its return the average cost of what the partner holds
    // of the current row's ware (with right 529), on the other types the base's store cost.
    void ShowCostHint();

    // The price a new row of Ware starts with on this bill's side: the purchase price (item 1,
    // right 529) or the sale price by the client's price mode (item 2); 0 for none.
    double DefaultPrice(const TBaseRecord& Ware) const;
    // With item 52: the ware's unit for this bill's side (the server's first unit) into the copy
    // Ware, with that unit's prices when it is not the base unit. False when nothing was read.
    bool TakeSideUnit(TBaseRecord& Ware) const;

    // The header pickers: opens the picker of the edit's kind (partner, store, clerk, account)
    // with the edit's text as the filter and takes the chosen record's name and id. False when
    // nothing was chosen.
    bool PickHeader(QLineEdit* Edit);
    // The ware picker for row Row (the code or name cell): the chosen ware goes into the row.
    // Typed: the text to look the ware up by; null takes the row's code cell.
    bool PickRowWare(int Row, const QString& Typed = QString());
    // Enter after a code, barcode or name typed into the current row: the ware it names fills the
    // row (several open the picker filtered by the text) and the quantity cell becomes current.
    // False when nothing was typed there, so the key goes on as usual.
    bool EnterTypedWare();

    // ---- the checks before a post, in the order they run; each false stops the post with
    // nothing stored (the user was told why).
    // Sale prices: below the ware's minimum price (items 86, 87) and below its purchase price
    // (items 16, 61).
    bool CheckPrices();
    // Stock-out rows: a shortage (item 83) and an abnormal cost (item 84) ask to go on.
    bool CheckStockAndCost();
    // A bill dated other than the login date asks (item 37); No puts the login date back.
    bool CheckBillDate();
    // Multi-level audit: every level must be audited before a post.
    bool CheckAuditForPost();
    // The partner's receivable or payable limit (CheckReceivePayLimit) for the bill's side.
    bool CheckPartnerLimit();
    // The side of the limit a type tests: 'R' receivable, 'P' payable, null for neither.
    static QChar LimitSide(int Type);
    // What the bill adds to the partner's balance of its side.
    double LimitAmount() const;
    // The types that move goods from a second store (the header's StockID2) into the first.
    static bool HasSecondStore(int Type);
    // Whether money is paid or received on a bill of the type (a partner balance it settles).
    static bool TakesMoney(int Type);
    // The sale types whose prices are checked against the purchase and minimum price.
    static bool IsPriceCheckedType(int Type);

    // Posts (Kind 0), keeps a draft (1) or asks (2): the base's save routine with this form's steps.
    int SaveBill(int Kind);
    int PostBill() { return SaveBill(0); }
    int SaveDraft() { return SaveBill(1); }
    // Types this program posts; other purchase and sale types keep drafts only.
    static bool IsPostableType(int Type);
    // Whether goods come in on the type (a purchase or a sale return).
    static bool GoodsComeIn(int Type);
    // The caption of a type.
    static QString TypeCaption(int Type);
    // The steps of the save contract (public for the tests that run a step alone).
    TBillSaveSteps SaveSteps();

protected:
    // Closing a bill that holds rows and may still be saved asks what to do with it; going back
    // to editing keeps the window open.
    void closeEvent(QCloseEvent* e) override;

private:
    QChar kindOf(QLineEdit* Edit) const;
    QString& idOf(QLineEdit* Edit);
    int storeMaster(bool Draft, int& NewID);
    // The row save's values of grid row Row of bill ID.
    QVariantList rowArgs(int ID, int Row);
    int storeMoneyRow(int ID, int Orientation, double Amount, const QString& Account);
    int postStored(int ID, QString (&Details)[5]);
    // The member card refused its charge and said why: the post's own message stays away.
    bool m_cardRefused = false;
    void ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3, const QString& Detail4,
                        const QString& Detail5) override;
    double moneyValue(QLineEdit* Edit) const;
    // A row's purchase price per base unit: the ware's latest purchase price, else its cost on hand.
    double rowPurchasePrice(int Row) const;
    int lastRow() const;
};

// Opens a purchase or sale bill: type, id (0 a new bill), sub-mode ('B' drafts, 'D' posted),
// mode ('E', 'I', 'D', 'G', 'P', 'T'), caption (empty: the type's), the opener's callback and a
// partner to preset on a new bill. Returns the form shown, or null for a type this form does not serve.
TfrmBillSellBuy* OpenSellBuyBill(int BillType, int BillID, QChar SubMode, QChar Mode, const QString& Caption,
                                 const TBillCallback& Callback, const QString& PresetClientID = QString());
