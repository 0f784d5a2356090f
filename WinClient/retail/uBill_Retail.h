#pragma once
// The till: the full-screen modal window in which a cashier sells (117) or takes back (118) wares.
// It keeps its own table of steps (virtual functions a descendant may replace), its header, totals
// and pay panels and the entry line under the grid; it shares the bill framework's row records, grid
// layout and row tools. One till runs at a time per level: BillRetailForm names the innermost (a
// return opened over a sale is innermost until it closes).
#include "uBaseRecord.h"
#include "uBill_RetailRules.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uRetailJournal.h"
#include "uRetailTenderRules.h"
#include <QDialog>
#include <QJsonArray>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolBar;
class QWidget;
class TExEdit;
class TStringExGrid;
class TClientDataSet;

class TfrmBillRetail : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBillRetail(QWidget* Parent = nullptr);
    ~TfrmBillRetail() override;

    // ---- the steps, in the table's order
    virtual void SetupWareMenu();
    virtual void SetRowWare(TStringExGrid* Grid, int Row, const TBaseRecord& Ware);
    virtual int CheckBill(QChar Mode);
    // A sale's prices against the wares' lowest prices (item 86 asks, 87 refuses) and, with 87,
    // the operator's price (right 584 passes it): true passes.
    bool CheckMinPrices();
    // A discount card's spending limit (GetCardSpendLimit): true passes; a card unknown or over
    // its limit is said and refuses the save.
    bool CheckCardLimit();
    virtual bool LoadBill(int Type, int ID, QChar SubMode, int CopyFlag);
    virtual void CalcTotals(TStringExGrid* Grid, TBillRows& Rows);
    virtual void RowAddedHook(TStringExGrid* Grid, TBillRows& Rows, int Col);
    virtual void ShowBill(int Type, int ID, QChar SubMode, QChar Mode);
    virtual void SetEditState(bool ReadOnly);
    virtual void LoadHeadExtras(int ID);
    virtual void LoadRowExtras(int ID, int DetailID, int Orientation, int Row);
    virtual void LoadGridExtras(TStringExGrid* Grid, int ID);
    virtual void SaveHeadExtras(int A, int B);
    virtual int SaveRowExtras(int Type, int ID, int DetailID, int Row, int Flag, TBillRows& Rows);
    virtual void AfterSaveRows(int A, int B);
    virtual int AfterBillPosted(int ID);
    virtual void AfterPostFailed(int ID);
    virtual void ReservedStep();
    virtual void ShowPostResult(int Code, const QStringList& Values);
    virtual void PickSourceRows(const QString& Text);

    // ---- entry, pricing, rows
    void ApplyWarePricesToEntry(const TBaseRecord& Ware);
    void CalcRetailRow(int Row, bool FromDiscountPrice);
    void PickRowBatch(int Row);
    bool FindEntryWares(const QString& Text, int Mode, TBaseArray& Wares, bool ScaleLabel);
    // Enter in EditName: the typed text becomes the entry (and, with item 110 off, a row).
    void EnterWareText();
    void AddEntryToGrid();
    void NewBillOrDeleteRow(bool NewBill);
    void RowToEntry(int Row);
    bool AddWareRow(const TBaseArray& Wares, int FreeCount, double Quantity, bool FreeItem);
    void ApplyPromotionGifts();
    // A mobile payment locks every command that changes rows, quantities or prices; true (with
    // the lock message) when it does.
    bool RowsLocked();
    // Runs a command of the key map; false when the key is to go on to the focused control.
    bool RunCommand(retail::TTillCmd Cmd);
    void ReadRetailSettings();
    void ChangeStore(const QString& StoreID, const QString& StoreName);
    bool CanClose();
    // ---- the grid menu
    void SetupGridMenu();
    // 修改当前行: a returned batch row's batch data; 商品序列号: the row's serial numbers.
    bool editReturnBatchRow(int Row);
    bool editRowSerials(int Row);
    QMenu* GridPopupMenu = nullptr;
    QAction *mDeleteRow = nullptr, *mEditRowData = nullptr, *mnOrderNo = nullptr;
    // The ware menu (item 139): the ware-related queries about the current row.
    QMenu* PopupMenu_MenuWare = nullptr;
    QAction* pm_Bill_67 = nullptr;
    void runWareQuery(int Tag);

    // ---- saving, hang-up, recall
    // The grid's figures into the row records, as the save and the hang-up send them.
    void CopyGridToRows();
    // Stores the bill by SaveOption (0 a retail record, 1 a posted sale bill and its retail copy,
    // 2 a draft sale bill); Second: the copy's pass, ID in the sale's id and out the copy's.
    bool PostRetailBill(bool Second, int& ID);
    // 1 stored, 2 stored as a draft, -1 refused or failed.
    int SaveBill();
    bool TrySaveBill();
    void tbSaveClick();
    bool SaveRetailDraft();
    void tbHangUpClick();
    void tbOpenClick();
    int CountHangUpBills(int Type);
    // A bill the journal holds (a save the till did not finish) is offered back and finished: a
    // sale the server kept is not stored again, one it did not keep is on screen to be saved.
    bool ResumeJournal();
    // The bill on screen as the journal keeps it.
    QJsonObject snapshotBill() const;
    bool DeleteHangUpBill(int ID);
    // Before a bill is stored: the posting-date warning (item 32) and a number a posted bill has
    // already; false stops the save.
    bool CheckPostDateAndNumber();

    // ---- tenders and mobile payment (uBill_RetailTender.cpp)
    void LoadPayAccounts();
    int FindPayRow(const QString& Account) const;
    double SumPayRowsExcept(int Row) const;
    void SetMultiPayMode(bool On);
    void sbMultiPayClickClick();
    void AllocateStoredValue(const QString& CardNo);
    void RecalcChange();
    bool CheckStoredValuePayment();
    void MultiPayGridKeyDown();
    void MultiPayGridSetEditText(int Row);
    void MultiPayGridSelectCell(int Col, int Row);
    void MultiPayGridDblClick();
    // The receipt rows the save stores from the pay grid (the change kept out of the cash row).
    QList<retail::TPayReceipt> PayGridReceipts() const;
    // The stored-value row's amount in multi-account mode, else 0.
    double StoredValueAmount() const;
    // The net total less the rounding-off: what a payment is offered.
    double DueAmount() const;
    // The payment checks of the save: the grid's rows in multi-account mode, else the received
    // amount; 1 refused (said why), 0 passes.
    int CheckTenders();
    // A wallet or the payment library holds an amount in the grid.
    bool WalletPaid() const;
    void tbALiBaPayClick();
    void tbWeiXinPayClick();
    void tbZvqPayClick();
    void tbZvqRefundClick();
    void ClearNetPayNumber(int ID, int Type, const QString& Memo);
    // ---- member and stored-value cards (uBill_RetailCard.cpp)
    void tbDiscountCardClick(QAction* Sender);
    bool UseMemberCard(const QString& CardNo, bool WantStoredValue, bool CheckBalance);
    void ClearMemberCard();
    void ApplyMemberTypeDiscount();
    void AddMemberFreeItems();
    void ShowCardDetails();
    void tbVipIntegralDisposeClick();
    void tbiAlterMemberPasswordClick();
    // The save's charge of a stored-value card, bound to the bill the pass stored (a sale spends,
    // a return credits); the refund gives back exactly that charge. True when there is nothing to do.
    bool ChargeStoredValueCard(int ID, bool Second);
    bool RefundStoredValueCard();
    // With item 72 every sale is paid by a stored-value card: one is asked for when none is in
    // use; -1 refuses the save (no card, or one that cannot pay the bill), 0 goes on.
    int RequireStoredValueCard();
    QLabel *edtCardOdd = nullptr, *edtCardDis = nullptr, *edtCardType = nullptr, *edtCardIntegral = nullptr, *edtHolderName = nullptr,
           *edtHolderTel = nullptr, *edtMemberTypeName = nullptr, *edtValidDATE = nullptr, *edtLastCount = nullptr;
    int CashRow = -1, StoredValueRow = -1, StoredValueLogID = 0;
    bool CardAutoDiscount = false, LockCardOnBalanceError = false;
    double CardBalance = 0, CardOverdrawLimit = 0, CardAvailable = 0, CardPointsTotal = 0;
    double ChargedValue = 0;   // what the save's charge put on the card (signed), until the bill is kept
    int ChargedBillID = 0;

    // ---- printing and the drawer (uBill_RetailPrint.cpp)
    // 打印: the print right outside the save, nothing for an empty bill, the drawer with option
    // 108, then the bill printed by PrinterType.
    void tbPrintClick();
    void nPostPrintClick();      // 端口打印(F12)
    void N3Click();              // 端口打印设计
    void tbChangeAutoPrintClick();
    // The text receipt (Kind 1 to the port or file, 2 as raw jobs); false when nothing was queued.
    bool PrintPosReceipt(int Kind);
    // The report tool's datasets and print identity; false refuses the print.
    bool PrintPopupMenuBeforePrint(class TPrintPopupMenu* Menu);
    // The till's template: report/<caption before "【">.txt below the program folder.
    QString TillTemplateFile() const;
    // The filled receipt lines of the bill on screen (nothing shown; empty when the bill has no
    // rows or the template is missing).
    QStringList FillReceiptLines(int Kind);
    // After a sale or return is kept: its receipt kept for 重打小票, the drawer opened once, and
    // with item 109 the bill printed.
    void AfterSaleKept();
    // 重打小票: the kept receipt of the last sale printed again, without the drawer.
    void tbReprintClick();
    // On opening: a kept receipt that its sale's till never printed is offered.
    void OfferOwedReceipt();
    // The sale a resumed journal finished: its receipt is kept from the bill on screen.
    void KeepResumedReceipt();
    bool KickDrawer();
    void SetupPrintMenu();
    // The receipt of the bill on screen: the printer's tags, settings and detail dataset.
    void fillTillReceipt(class TPosPrinter& P, TClientDataSet& Set, int Kind);
    // Keeps the receipt of the bill on screen as the last sale's (owed: item 109 will print it).
    void keepReceipt(bool Owed);
    class TPrintPopupMenu* PrintPopupMenu = nullptr;
    QMenu* tbPrintPopup = nullptr;
    QAction *nPostPrint = nullptr, *N3 = nullptr, *tbChangeAutoPrint = nullptr, *tbReprint = nullptr;
    bool ReceiptKept = false;   // this save's receipt is kept already (at the seal)

    // ---- toolbar, 其它配置 and row commands (uBill_RetailCommands.cpp)
    void SetupTillCommands();
    bool runTillCommand(retail::TTillCmd Cmd);
    bool commandEvent(QObject* Watched, QEvent* Event);
    void tbInputBillClick();        // 调零售单
    void tbBillQtyDoubleClick();    // 整单数量倍增
    void ChangeRowUnit();           // Ctrl+F6
    void nMenuWareInfoClick();      // 查商品信息
    void tbElectronicScaleClick();  // 读取直连电子称
    void rasureChiaoEnter();
    void defDiscountEnter();
    QAction *tbLast = nullptr, *tbNext = nullptr, *tbHelp = nullptr, *tbSetup = nullptr, *tbFind = nullptr, *tbInputBill = nullptr,
            *tbBillQtyDouble = nullptr, *nMenuWareInfo = nullptr, *tbElectronicScale = nullptr, *tbSetElectronicScale = nullptr,
            *tbCreateElecBarFile = nullptr;

    // ---- components (names as the design gives them)
    TStringExGrid* MainGrid = nullptr;
    TStringExGrid* MultiPayGrid = nullptr;
    TExEdit *EditName = nullptr, *EditQuantity = nullptr, *EditPrice = nullptr, *EditDiscount = nullptr, *EditDisPrice = nullptr;
    QLabel* pnlSumTo = nullptr;
    TExEdit *person_edit = nullptr, *object_edit = nullptr, *stock_edit = nullptr, *Branch_Edit = nullptr, *comment_edit = nullptr,
            *account_edit = nullptr, *money_edit = nullptr, *edtRasureChiao = nullptr, *edt_DefDiscount = nullptr;
    TExEdit *edtBillDate = nullptr, *edtBillNumber = nullptr, *edtBillDateTime = nullptr, *edtCardNO = nullptr;
    QLabel *lblQuantity = nullptr, *lblSumTo = nullptr, *lblPreferential = nullptr, *lblRealSumTo = nullptr, *lblChange = nullptr,
           *lblFactSumTo = nullptr;
    QLabel *Label10 = nullptr, *Label3 = nullptr, *Label5 = nullptr, *Label7 = nullptr, *Label8 = nullptr, *Lable_FactSumTo = nullptr;
    QLabel *lblCaption = nullptr, *pnlPrintState = nullptr, *lblShortcut = nullptr, *lblShortPlus = nullptr;
    QWidget *pnlCardInfo = nullptr, *plOneAccount = nullptr, *Panel1 = nullptr, *pnlBottom = nullptr, *pnlShortcut = nullptr,
            *pnlRightTop = nullptr;
    QToolBar* TBToolbar1 = nullptr;
    QAction *tbNew = nullptr, *tbOpen = nullptr, *tbHangUp = nullptr, *tbMemberCard = nullptr, *tbDiscountCard = nullptr,
            *tbStoredCard = nullptr, *tbCashBox = nullptr, *tbWebPay = nullptr, *tbZvqPay = nullptr, *tbZvqRefund = nullptr,
            *tbiMultiAccount = nullptr, *tbGiveLargess = nullptr, *tbRetailSetup = nullptr, *tbSave = nullptr, *tbPrint = nullptr,
            *tbOther = nullptr, *tbExitBill = nullptr, *tbExit = nullptr, *tbShortCutView = nullptr, *tbiShotDown = nullptr,
            *sbMultiPayClick = nullptr, *tbDel = nullptr, *tbiRenewOneBill = nullptr;
    QTimer* Timer1 = nullptr;
    TClientDataSet* VchDataSet = nullptr;

    // ---- state
    int BillType = 117, BillID = 0, OpenBillType = 117, OpenBillID = 0;
    QChar OpenMode = QLatin1Char('E'), SubMode = QLatin1Char(' ');
    QString ClientID, StockID, StockID2, HandlerID, AccountID, BranchID, ShopID;
    int ClientPriceMode = -1;
    int VIPCardID = 0, VIPDiscount = 0, MemberDiscount = 0;
    bool DiscountCardActive = false, StoredValueCardActive = false;
    QString NetPayNumber;
    int IsMobileBill = 0;
    bool MultiPayMode = false;
    int SearchMode = 3, SaveOption = 0;
    bool SaveOptionRead = false;   // the last settings read succeeded; saving stays off until then
    int PrinterType = 0, PrintZeroSumTo = 2, PrintCopies = 1;
    QString PrinterPort;
    int BillNumberEffect = 0, BillNumberNewBill = 0;
    QString BillSNFormat, NumberPrefix;
    int BillAction = 0;
    TBillCallback BillCallback;
    bool Loaded = false, ResetDefaults = true, GridPrepared = false, CalcLock = false;
    double RealSumTo = 0;
    TBaseArray EntryWare, LastWare;
    QString EditTextOnEnter;
    QWidget* LastEdit = nullptr;
    TBillRows Rows;
    bool ScaleLabelEntry = false, RowSelectEnabled = true;
    double LabelQuantity = 0;
    retail::TScaleLabelConfig ScaleConfig;
    bool NoRowBlock = false;
    QString BillNumberMax;              // "RetailConfig" POS_BillNumberMax, written back on closing
    bool CardReaderOpen = false, ScaleOpen = false;
    bool AdminRefused = false;    // the administrator declined: no window
    bool AdminTill = false;       // the administrator tests the till: it saves nothing
    bool SaveInProgress = false;
    int SavedBillID = 0;
    QChar PreviousSubMode = QLatin1Char(' ');
    int TakenHungID = 0;          // the recalled hung-up bill this till holds until its sale is sealed
    QString SaleKey;              // the sale on screen: made when it starts, carried by every call that stores it
    int SealCount = 0;            // what the last pass sent: rows and the sum of their amounts
    double SealSum = 0;
    retailjournal::TJournal Journal;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    void reject() override;

private:
    void buildWidgets();
    void fitGridColumns();
    bool loadStoredBill(int ID, int CopyFlag);
    bool loadNewBill(int Type);
    TExEdit* makeEdit(const QString& Name, int Tag, const QString& Hint = QString());
    void editEntered(TExEdit* Edit);
    bool editExited(TExEdit* Edit);
    bool editReturn(TExEdit* Edit);
    void pickHeader(TExEdit* Edit, bool Typed);
    void editCurrentRow(TExEdit* Edit);
    void entryChanged();
    void focusIfCan(QWidget* W);
    void notAvailable(retail::TTillCmd Cmd);
    bool unlockPrice();
    bool unlockDiscount();
    void moveRow(int Delta);
    void applyTypeLook();
    int freeRow() const;
    int dataRows() const { return int(Rows.size()) - 1; }
    QString cell(int Col, int Row) const;
    void setCell(int Col, int Row, const QString& Text);
    double num(int Col, int Row) const;
    bool hasCol(int Col) const { return Col > 0 && Col < 99; }
    enum { kTillStored = 0, kTillFailed = -1, kTillLost = -2 };
    bool colShown(int Col) const;
    int lastSavedRow() const;
    QString billMemo() const;
    // CheckSaleLimit for the ware of the row: 0 passes, -1…-4 the limit broken, -9999 no answer.
    int saleLimitOf(int Row) const;
    // The purchase-price step of the price checks for a row sold at Price (in its unit).
    bool checkPurchasePrice(int Row, double Price);
    QVariantList retailMasterArgs(int KindCode, int LinkID, int StoredType, int State, bool HangUp, const QString& Memo) const;
    QVariantList retailRowArgs(int ID, int Row, int StoredType, int State, bool HangUp) const;
    QVariantList retailMoneyArgs(int ID, int Orientation, const QString& Account, double Amount, int StoredType, int State) const;
    // Sends the master and every row (open on the server), then seals it when Seal is set:
    // kTillStored, kTillFailed (said why, nothing kept) or kTillLost (the connection broke).
    int storeTillBill(int KindCode, int LinkID, int StoredType, int State, bool HangUp, bool Seal, int& NewID);
    int sealTillBill(int ID, int Count, double Sum);
    // Whether an earlier attempt of the journal's sale (one whose answer the till lost) was kept:
    // 1 kept (a posted sale's missing copy stored now), 0 not kept, -1 the server could not be asked.
    int findKeptSale(const retailjournal::TJournal& J);
    // The same for a journal an older till wrote without a key: by the ids it names.
    int keptByJournalIds(const retailjournal::TJournal& J);
    // The same for the sale on screen, from this till's journal (0 when it has no such attempt).
    int keptBefore();
    // After a post refused for a ware without a cost (-5): asks the cost, sets it on the ware's
    // rows and saves again; whether that save stored the bill.
    bool retryWithCost(const QString& Ware, const QString& Client, const QString& Account, const QString& Store, int& ID);
    // A recalled bill given up (新单, closing without saving) is deleted.
    void releaseTakenBill();
    void deleteCurrentRowNow();
    // Closing: the operator's hung-up bills of this type offered (OK recalls, the till stays
    // open); true when the till may close.
    bool offerHungUpBills();
    void restoreBill(const QJsonObject& Bill);
    void journalStep(const QString& Step, int ID = 0, int SaleID = 0);
    void journalDone();
    // tenders and cards
    void wireTenders();
    void buildCardPanel();
    bool tenderEvent(QObject* Watched, QEvent* Event);
    bool cardEvent(QObject* Watched, QEvent* Event);
    bool runTenderCommand(retail::TTillCmd Cmd);
    QString payRowAccount(int Row) const;
    void setPayRowAccount(int Row, const QString& Account);
    int payAccountRow(const QString& Account, const QString& Wallet);
    void writePayRow(int Row, double Amount);
    // The pay grid as the journal keeps it, and back.
    QJsonArray payGridSnapshot() const;
    void restorePayGrid(const QJsonArray& Pays);
    // Money a wallet or the payment library took is journalled (synced) the moment it is taken,
    // unless a save in flight holds the journal.
    void journalMoney();
    static bool journalHoldsMoney(const QJsonObject& Bill);
    bool m_copyPass = false;   // the copy of a posted sale is being stored
    bool m_passLost = false;   // the last pass lost the server's answer
    bool m_closing = false;
    bool m_closeDecided = false;
};

// For each item of Source in order a new item under Destination with the same caption,
// visibility, enabled state, tag, handler and shortcut; sub-menus are copied the same way.
void CopyMenuItems(QMenu* Destination, const QMenu* Source);

// The innermost open till; null while none is open.
extern TfrmBillRetail* BillRetailForm;

// Opens the till for a bill (0: a new one) in a mode and runs it modally; it is freed when it closes.
void OpenRetailBill(int BillType, int BillID, QChar Mode, QChar SubMode, const TBillCallback& Callback);

// The picker of hung-up ("G") or stored ("D") retail bills of a type: the chosen bill's id, 0
// when none was chosen. Set by InstallRetail.
extern std::function<int(const QString& Mode, int BillType)> LoadRetailDraftProc;
namespace retail {
// Sees each server call of the till's save, hang-up and recall as it goes out (what a test
// compares with the calls it expects); unset, nothing sees them.
extern std::function<void(int Disp, const QVariantList& Args)> TillCallTap;
// Sees each command a key, a toolbar item or a menu runs, as it starts; unset, nothing sees them.
extern std::function<void(TTillCmd Cmd)> TillCommandTap;
// The crash points of the kill tests: MERX_FAULT=<point> or <point>:<k> ends the program there at
// once, as a power cut would.
void TillFault(const char* Point, qint64 K);
} // namespace retail

// The payment prompt after a save: net receipt, received and change, closed by any key or a click.
class TfrmBillRetailMoneyBox : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmBillRetailMoneyBox(QWidget* Parent = nullptr);
    QWidget* Panel1 = nullptr;
    QLabel *lblRealGather = nullptr, *lblGather = nullptr, *lblChange = nullptr, *lblRealGatherCaption = nullptr,
           *lblGatherCaption = nullptr;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
void ShowRetailMoneyBox(int BillType, const QString& NetReceipt, const QString& Received, const QString& Change);
namespace retail {
// Sees the payment prompt instead of its modal run (tests); unset, the prompt is shown.
extern std::function<void(TfrmBillRetailMoneyBox*)> MoneyBoxShownHook;
} // namespace retail

// The shortcut list dialog (caption "零售快捷键一览").
void ShowRetailShortcuts();
// Switches the machine off; tests replace it. The default asks logind to power off.
extern std::function<bool()> PowerOffProc;
bool ShutDownWindows();
