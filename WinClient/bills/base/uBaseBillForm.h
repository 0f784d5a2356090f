#pragma once
// `TfrmBaseBillForm`: the base window of the bill forms. It owns the shared layout (toolbar,
// header, detail grid, pay grid, audit and picture panels, bottom buttons), the row block, the
// bill's number and load state, the edit-permission flags, the export and print commands, and
// the overridable steps through which each bill form plugs in its own logic. The rules it
// applies are in uBaseBillRules.
#include "uBaseForm.h"
#include "uBillCalc.h"
#include "uBillDispatch.h"
#include "uBillGrid.h"
#include "uBaseRecord.h"
#include <QByteArray>
#include <QChar>
#include <QString>
#include <functional>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class TClientDataSet;
class TStringExGrid;
struct TBaseRecord;

// What a bill form hands to printing: TPrintIDInfo of the print types.
#include "uPrintTypes.h"

// Services of other subsystems that the base calls. Each empty one is a service not built yet:
// a command of the user that needs it says the function is not available; a step the base takes
// on its own (preparing the linked menus, the default header, refreshing offline data) is skipped.
struct TBillFormServices
{
    // The print menu: runs one print action (0 print, 1 preview, 2 design, 3 default template).
    std::function<void(class TfrmBaseBillForm* Form, const TPrintIDInfo& Info, int Action)> PrintBill;
    std::function<void(class TfrmBaseBillForm* Form)> PrepareLinkedMenus;   // linked query menus
    std::function<void(class TfrmBaseBillForm* Form)> LoadDefaultHead;      // per-type default header
    std::function<void(class TfrmBaseBillForm* Form)> ClearMemberCard;      // member card on the bill
    std::function<void(class TfrmBaseBillForm* Form, int Kind)> UseMemberCard;   // 0 discount, 1 stored value
    std::function<bool()> IsIcCardInUse;
    // After every recalculation of the totals: a discount card's band follows the amount.
    std::function<void(class TfrmBaseBillForm* Form)> RegradeMemberCard;
    // A saved bill's card (master VipCardID and its flags) when the bill is loaded.
    std::function<void(class TfrmBaseBillForm* Form, int CardID, bool StoredValue, double CardSumTo, int Discount)> LoadBillMemberCard;
    // The member block a bill with a card prints ("会员信息"), owned by the form; null: none.
    std::function<TClientDataSet*(class TfrmBaseBillForm* Form)> MemberPrintData;
    // A stored-value card paying the bill: stage 0 charges the card before the post (false: the
    // post stops), stage 1 gives the charge back after a failed post.
    std::function<bool(class TfrmBaseBillForm* Form, int BillID, int Stage)> StoredValuePost;
    std::function<void(bool Open)> SharedCardReader;
    std::function<bool()> ReopenElectronicScale;                           // false: failed
    std::function<void()> RefreshOfflineBasicData;
    // 短信: the SMS window for the bill (its header fields, its grid and its client).
    std::function<void(class TfrmBaseBillForm* Form)> SendSms;
    // The devices and viewers of other subsystems: the scale's settings and reading (weight and
    // total value; false: failed), the cash drawer, the document camera (a JPEG or bitmap file's
    // bytes; false: nothing taken), a picture viewer and a ware's picture.
    std::function<void()> ShowScaleSetup;
    std::function<bool(double& Weight, double& Total)> ReadScale;
    std::function<bool()> OpenCashBox;
    std::function<bool(QByteArray& Picture)> CaptureScanPicture;
    std::function<void(const QByteArray& Picture, bool ReadOnly)> ShowPicture;
    std::function<void(const QString& WareID)> ShowWarePicture;
};
extern TBillFormServices BillFormServices;
// The account subject whose pay-grid row is a bill's online-payment row (set by the retail front;
// empty: no such row).
extern QString NetPayAccountID;
// The bill journal as a picker (right module, mode, bill type; 0 all types): the chosen bill's
// type and id; false when cancelled. Empty until the journal is built: opening says so.
extern std::function<bool(int RightModule, QChar Mode, int BillType, int& ChosenType, int& ChosenID)> SelectPostedBillProc;
// The bill detail comparison (mode, this bill's sub-mode, the other bill's id and type, this
// bill's id and type). Empty until built: the command says so.
extern std::function<void(QChar Mode, QChar SubMode, int OtherID, int OtherType, int ID, int Type)> ShowBillWareContrastProc;

class TfrmBaseBillForm : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmBaseBillForm(QWidget* Parent = nullptr);
    ~TfrmBaseBillForm() override;

    // ---- form state
    int BillType = 0;
    int BillID = 0;
    int SavedBillID = 0;
    // A form whose draft is stored again under its own id (the server keeps the master's print
    // count then) notes here the count it loaded with that bill: a save under BillID that still
    // shows it writes no print count.
    int PrintCountHeldID = 0;
    int PrintCountHeld = 0;
    QChar EditMode = QLatin1Char('E');
    QChar OpenMode = QLatin1Char('E');
    QChar SubMode = QLatin1Char('B');
    int GridKind = 1;
    TBillRows Rows;
    int RowCapacity = 0;
    int CurRow = 1, CurCol = 1;
    QString OldCellText;
    // The cell whose in-place editor is open and its text when the editor opened. The grid writes
    // every keystroke into the cell at once, so the cell itself cannot tell what changed: an edit
    // is calculated when its editor closes, against this text, so a changed figure always
    // recalculates and an unchanged one never does.
    struct TOpenEdit
    {
        bool open = false;
        int row = 0, col = 0;
        QString text;
    } OpenEdit;
    // Closes an open editor and calculates its edit (before a save or a command that reads rows).
    void CommitGridEdit();
    // Tab in the grid: the next column that takes input, after the row's last one the next row.
    void MoveToNextEntryCell();
    bool CalcSuspended = false;
    bool PricesHidden = false;
    bool CanEditHead = true, CanEditGrid = true, CanEditBatch = true, CanEditPrice = true, CanEditPosition = true;
    QString ClientID, PersonID, StockID, StockID2, BranchID, FreightID, AccountID;
    QString ShopID;
    QString NetPayNumber;
    QString BillNumberFormat;
    int BillNumberEffect = 0, BillNumberNewBill = 0;
    QString BillNumberPrefix;
    QString AttachFolder;
    double SumToTotal = 0, DiscountSumToTotal = 0, TaxSumToTotal = 0;
    int CashPayRow = -1, NetPayRow = -1;
    bool WriteBackConsent = false;
    bool LockCardOnBalanceError = false;
    // The member card on the bill (the master's card fields): its id and number, discount card,
    // stored-value card, the discount in percent and the amount the card pays.
    int VipCardID = 0;
    QString VipCardNo;
    bool VipDiscFlag = false, VipSaveFlag = false;
    int VipDiscount = 0;
    double VipCardSumTo = 0;
    int AuditMark = 0;
    int SaveChoice = 0;
    TBillCallback Callback;
    bool Loaded = false;
    bool IsMobileBill = false;
    // Layout hooks handed to InitBillGrid; none by default.
    TBillGridHook OnSetupColumns;
    TBillGridHook OnColumnsReady;
    // The creation found no memory for the row block; the window closes.
    bool NoRowBlock = false;

    // ---- overridable steps, in table order
    virtual void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next);
    // Header edits with a picker (the forms that route their header edits through
    // HeadEditPickEvent give these): the edit's picker kind (null: none), its picker with a filter,
    // and what leaving the edit checks.
    virtual QChar PickerKindOf(QLineEdit* Edit) const { return {}; }
    virtual bool PickHeadEdit(QLineEdit* Edit, const QString& Filter) { return false; }
    virtual void HeadEditExit(QLineEdit* Edit) {}
    // Whether Enter on the edit only moves on, and whether Enter with the typed text opens its
    // picker (by default when the text changed since the edit took the focus, or is blank).
    virtual bool HeadEnterMovesOn(QLineEdit* Edit, QChar Kind) const { return PickerKindOf(Edit).isNull(); }
    virtual bool HeadEnterPicks(QLineEdit* Edit, const QString& Typed)
    {
        return Typed.isEmpty() || Typed != EditTextAtEntry.trimmed();
    }
    // Leaving, double-clicking and Up/Down/Enter on a header edit: true when the event is taken.
    bool HeadEditPickEvent(QLineEdit* Edit, QEvent* e);
    // The text a header edit held when it took the focus.
    QString EditTextAtEntry;
    virtual void CalcTotals(TStringExGrid* Grid, TBillRows& BillRows);
    virtual void SetupLabelMenus();
    virtual int CheckBill(QChar Mode);
    virtual bool CheckBillReady();
    virtual void LoadBill(int Type, int ID, QChar Sub);
    virtual void AfterLoadBill(int Type);
    virtual void SetEditState(bool ReadOnly);
    virtual void ShowBill(int Type, int ID, QChar Mode, QChar Sub);
    virtual void LoadHeadExtras(int ID);
    virtual void LoadRowExtras(TClientDataSet* DataSet, int Row);
    // The same through the load loop's reader of that data set, so that a long bill looks its
    // extra fields up once per load instead of once per row.
    void LoadRowExtras(TClientDataSet* DataSet, int Row, TFieldReader& Fields);
    virtual int LoadGridExtras(TStringExGrid* Grid);
    virtual void SaveHeadExtras(int ID);
    virtual int SaveRowExtras(int ID, int DetailID, TBillRows& BillRows, int Row);
    virtual int AfterSaveRows(int ID);
    virtual void AfterBillPosted(int ID);
    virtual int AfterPostFailed(int ID);
    virtual void ShowPostResult(int Code, const QString& Detail1, const QString& Detail2, const QString& Detail3,
                                const QString& Detail4, const QString& Detail5);
    // The picking step of the source-bill import: the chosen bills' numbers, header ids and names,
    // memo, summary and remark, their ids and the last one's type; the ticked rows in Result.
    virtual bool PickSourceRows(QString& BillNumbers, QString& ClientID, QString& ClientName, QString& FreightID,
                                QString& FreightName, QString& PersonID, QString& PersonName, QString& StockID,
                                QString& StockName, QString& BranchID, QString& BranchName, QString& Memo, QString& Summary,
                                QString& Remark, const QString& Code, TStringExGrid* Result, const QString& CompanyID,
                                QString& BillIDs, int& SourceBillType);
    virtual void AfterImportRows(TClientDataSet* DataSet);
    virtual void ImportRowExtras(TStringExGrid* Grid, TBillRows& BillRows, int Row, const QString& WareID,
                                 TClientDataSet* Source, TStringExGrid* SourceGrid);
    virtual void CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID);
    virtual void SetRowWare(const TBaseRecord& Ware, int Row);

    // ---- methods
    // The row calculation's view of this form (state, session, services, totals).
    TBillCalcEnv BillCalcEnv(TStringExGrid* Grid, TBillRows& BillRows);
    // ---- the audit panel (multi-level audit, item 40)
    // Fills the panel from the bill type's levels and the bill's marks; 0 for a new bill, audit
    // off or no level above 1 audited, else 999 for a draft and 1 for any other bill.
    int LoadAuditLevels();
    // Posting is allowed by the audit: every level above 1 holds a name.
    bool IsAuditComplete();
    // A draft may be stored: no level above 1 holds a name.
    bool IsUnaudited();
    // Button k (1 .. 5): audits level k, or un-audits it when it holds a name.
    void btnInput1Click(int Level);
    // The new-bill command's gate: bills that arrive by upload are only viewed here (the user is told).
    bool MayCreateNewBill();
    // Picks the stock batch of the current row on a stock-out bill of a ware costed by batch.
    void PickRowStockBatch();
    int FindCashPayRow() const;
    int FindNetPayRow() const;
    void GenerateGspRecords() {}
    // What every form's ShowBill does: lays out the grid for the type, remembers the open mode
    // and acts on it (load, view, print, generate, post by timer), then sets up the label menus.
    void ShowBillByMode(int Type, int ID, QChar Mode, QChar Sub);
    // The print gate; false cancels the print (the user was told why).
    bool PrintPopupMenuBeforePrint(TPrintIDInfo& Info);
    // The purchase and sale forms share the IC card reader.
    virtual bool UsesSharedCardReader() const { return false; }

    // ---- opening, browsing and the posting checks
    // Opens a bill of this type chosen in the journal, read-only; Copy makes it a new bill.
    void tbOpenClick(bool Copy);
    // Steps by Tag: 0 next posted bill, 1 previous, 2 next draft, 3 previous draft. Past the
    // newest bill "next" starts an empty one when the user may enter this type.
    void tbLastClick(int Tag);
    void tbBillContrastClick();
    // Before a post: a bill dated more than 6 days after the last posting (item 32) asks to go on;
    // a number a posted bill already has asks for a new one. False stops the post. Orders pass.
    bool CheckPostDate();
    // The bill the server finds for this type from ReferenceID (direction 0 next, 1 previous,
    // 2 this id; state 1 drafts, 2 posted), only own bills without right 558; 0 none.
    int FindBill(int Direction, int ReferenceID, int State);
    // The sub-mode a found bill of Type opens in.
    static QChar FoundSubMode(int Type, bool Draft);

    // ---- commands
    void bbSaveClick();
    void bbExitClick();
    void tbFindClick();
    void tbFiltrateClick();
    void tbSetupClick();
    void mSaveToExcelClick();
    void mSaveToDocClick();
    void mSaveToHTMLClick();
    void tbPrintClick();
    void tbHelpClick();
    void nMenuDeleteRowClick();
    void nMenuWareInfoClick();
    void ActionCostPriceExecute();
    void tbVoucherClick();
    void tbDefaultBillClick();
    void tbMemberCardClick(int Kind);
    void Timer1Timer();

    // ---- the source-bill import (uBillSourceImport.cpp)
    // The imported source bills' ids (comma-separated), kept after each import.
    QString SourceBillIDs;
    // The bill pays through several accounts (the pay grid); taking an order's account line ends it.
    bool MultiPayMode = false;
    // Rows the last import could not place for want of free rows.
    int ImportDropped = 0;
    // The picker path of the sender's source kind; nothing in view mode.
    void tbInputBuyInClick(TTBItem* Sender);
    // The order path: every open row of one order chosen in the order picker.
    void tbInputBuyConsultClick(TTBItem* Sender);
    // The ware's master data into the row; false (told) when it cannot be read.
    bool LoadSourceWare(const QString& WareID, int Row);
    // 查看原始订单: opens the bill the current row came from.
    void nMenuSourceBillClick();
    // A header edit by its component name, the case not counting; null when the form has none.
    virtual QLineEdit* HeadEdit(const QString& Name) const;

    // ---- row tools: scanned, imported and serial-numbered rows, the stock check
    // Adds the ware to the row that already holds it (item 147, same unit and batch) or puts it in
    // the first free row, then recalculates the row. False when no row was free, or a scanned
    // serial number is already in the row (Silent: no message).
    bool AddWareRow(TStringExGrid* Grid, TBillRows& BillRows, const TBaseArray& Ware, double Quantity, bool NewRow,
                    bool Free, bool MemberGift, int RemainCount, const QString& SerialText, bool Silent);
    void tbInputBarCodeClick();
    void nExcelToInputClick();
    void tbCheckQtyClick();
    // The serial numbers of a ware row in the entry dialog; true when the user changed them.
    bool EditRowSerials(int Row);

    // ---- further commands: rows, stock figures, units, row fields, attachments, pictures,
    // the default header and the devices
    int ClientApplyPriceMode = -1;   // the client's price mode (-1 unknown)
    QByteArray BillPictureBytes[5];  // the pictures' files as loaded, kept byte for byte
    // Inserts an empty row at Position, moving the rows below down; refused (false, the user is
    // told) when the last row holds a ware, so that no row is pushed out of the bill.
    bool InsertBillRow(TBillRows& BillRows, TStringExGrid* Grid, int Position);
    void nMenuInsertRowClick();
    void tbQuantityColClick();
    void nMoreUnitQtyInputClick();
    // The current row's unit from the unit list, its price from the price list.
    void nSelectWareUnitClick();
    void nSelectPresetPriceClick();
    // A row's store (Kind 'K') or out position ('O') picked into its record and cell, the cell
    // memory taking the name: Mode '0' lists them (the stores with the row's ware beside them),
    // '2' finds the typed Filter. Positions are those of the row's store (the header's when the
    // row names none) with the ware's stock in each. A row moved to another store loses its
    // position, which belonged to the old one. False when nothing was picked; a typed name that
    // found nothing is put back to the row's place.
    bool PickRowPlace(TStringExGrid* Grid, TBillRows& BillRows, int Row, QChar Kind, QChar Mode, const QString& Filter,
                      quint16 Options);
    void nBillMemoFieldClick();
    void tbAnnexFileClick();
    void nMenuWarePictureClick();
    // Pictures: tab 0 .. 4. A file that is no JPEG or bitmap is refused with the message.
    bool LoadBillPictureFile(int Tab, const QString& FileName);
    bool SetBillPicture(int Tab, const QByteArray& Bytes);
    void nBillImageItem1Click();
    void nBillImageItem2Click();
    void imgBillImageClick(int Tab);
    void ShowBillPicturePanel(bool Show);
    bool BillPicturesShown() const;
    void LoadBillPictures(int ID);
    int SaveBillPictures(int ID);
    void LoadDefaultHead();
    // Tag 1 gross, 2 tare, 3 net weight into the current row.
    void tbElectronicScaleClick(int Tag);
    void tbCashBoxClick();
    // The grid took the focus: it becomes the remembered input control, with its current column,
    // row and cell text.
    void MainGridEnter();
    QWidget* InputControl = nullptr;
    // A form dataset closed: its parameters, filter, filter flag and sort order go, so that the
    // next query on it starts clean.
    static void SQLDataSetAfterClose(TClientDataSet* DataSet);
    // The base activation, then the bottom buttons laid out for the window's width.
    void FormActivate() override;
    QMenu* pmBillImage = nullptr;
    QAction *nBillImageItem1 = nullptr, *nBillImageItem2 = nullptr, *tbBillPicture = nullptr;

    // ---- components
    TTBToolbar* TBToolbar1;
    TTBSubmenuItem *tbOpenBill, *tbMemberCard, *tbWebPay, *tbInputBill, *tbOtherButton, *tbExport, *tbPrint;
    TTBItem *tbOpen, *tbCopyBill, *tbLast, *tbNext, *tbLastDraft, *tbNextDraft, *tbAdd, *tbEdit, *tbDel, *tbClear,
        *tbAutoAssign, *tbRecast, *tbBalance, *tbProgress, *tbAccount, *tbBillGain, *tbDiscountCard, *tbSaveValueCard,
        *tbVoucher, *tbInputBarCode, *tbCashBox, *tbZvqPay, *tbZvqRefund, *tbALiBaPay, *tbWeiXinPay, *tbDraft, *tbSave,
        *tbAnnexFile, *tbFind, *tbSetup, *tbFiltrate, *tbDefaultBill, *tbMultiNumber, *tbSetElectronicScale,
        *tbElectronicScale1, *tbElectronicScale2, *tbElectronicScale3, *tbCheckQty, *tbQuantityCol, *tbUniteSameRow,
        *tbBillContrast, *tbSmall, *tbMemo, *tbHelp, *tbBarCode, *tbExit;
    // Source-bill items of tbInputBill.
    TTBItem *tbInputBuyConsult, *tbInputBuyForeplan, *tbInputBuyOrder, *tbInputSalQuotation, *tbInputSalOrder, *tbInputShopAsk,
        *tbInputAllotForeplan, *tbInputBuyIn, *tbInputSalOut, *tbInputAllotIn, *tbInputAllotOut, *tbInputStockEntrust,
        *tbInputRestockEntrust, *tbInputBorrowIn, *tbInputLendOut, *tbInputMaintainIn, *tbInputMaintainOut;

    QFrame *pnlTop, *pnlTopBottom, *pnlFrame, *shpAuditingPic, *pnlPlusInfo, *pnlCardInfo;
    QLabel *lblCaption, *lblAuditingPic, *lblBillDate, *lblBillNumber, *lblOperatorName, *lblSaveTimes, *lblReceive,
        *lblPreReceive, *lblPrintCount, *lblLinkBillTotal, *lblVoucher, *lblVoucherNo;
    QLineEdit *edtBillDate, *edtBillDateTime, *edtBillNumber, *edtOperatorName, *edtSaveTimes, *edtReceive,
        *edtPreReceive, *edtPrintCount, *edtLinkBillTotal;
    QLabel *lblCardNo, *lblCardBalance, *lblCardDiscount, *lblCardMode, *lblCardPoints, *lblCardTimes;
    QFrame *pnlClient, *pnlClientBottom, *pnlCheckBottom, *pnlBillPicture, *pnlBottom;
    // The audit panel's five levels: label, auditor name and button of level k at k - 1. Most
    // bills have no audit levels: the rows are made when first needed (EnsureAuditPanel).
    QWidget* AuditRows[5] = {};
    QLabel* LabelInput[5] = {};
    QLineEdit* edtCheckInput[5] = {};
    QPushButton* btnInput[5] = {};
    void EnsureAuditPanel();
    TStringExGrid* MainGrid;
    // The pay grid ("MultiPayGrid": a bill paid through several accounts), made when first used.
    TStringExGrid* PayGrid();
    // The pay grid when it has been made; null before.
    TStringExGrid* MadePayGrid() const { return m_payGrid; }
    // The bill's pictures: five tabs and the tab caption's edit, made when first needed
    // (EnsurePicturePanel: the panel shown, a picture loaded).
    QTabWidget* pcBillPicture = nullptr;
    QLabel *imgBillImage1 = nullptr, *imgBillImage2 = nullptr, *imgBillImage3 = nullptr, *imgBillImage4 = nullptr,
           *imgBillImage5 = nullptr;
    QLineEdit* edtPageName = nullptr;
    void EnsurePicturePanel();
    TXpBitBtn *bbExit, *bbSave, *bbVoucher;
    TClientDataSet *VchDataSet, *QueryDataSet, *SQLDataSet, *ExcelQuery;
    QTimer* Timer1;
    QMenu *PrintPopupMenu = nullptr, *PopupGridExport, *GridPopupMenu;
    TPrintPopupMenu* pmBarCode = nullptr;   // barcode labels of the bill's wares
    QAction *mSaveToExcel, *mSaveToDoc, *mSaveToHTML, *nExcelToInput;
    QAction *nMenuInsertRow, *nMenuDeleteRow, *nMenuWareInfo, *nMoreUnitQtyInput, *nBillMemoField, *nMenuWarePicture,
        *nMenuSourceBill;
    QAction *ActionPrint, *ActionCostPrice;
    QMenu *PopupMenu_MenuWare, *PopupMenu_MenuClient, *PopupMenu_MenuStock, *PopupMenu_MenuPerson,
        *PopupMenu_MenuBranch;
    QAction *pm_Bill_57, *pm_Bill_67, *pm_Bill_89, *pm_Bill_90;
    // The header labels' menus that SetupLabelMenus gave them (by label object name).
    QHash<QString, QMenu*> LabelMenus;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // The widgets, one builder per panel (uBaseBillFormDesign.cpp), called in this order.
    void buildDesign();
    void buildMenus();
    void buildToolbar(QVBoxLayout* root);
    void buildHeader(QVBoxLayout* root);
    void buildClient(QVBoxLayout* root);
    void buildBottom(QVBoxLayout* root);
    // Levels of the bill type (mode 1 of the audit call); -1 when the call failed.
    int auditLevelCount(int ID, QStringList* Names = nullptr);
    bool auditNamesBlank(bool WantBlank);
    TStringExGrid* m_payGrid = nullptr;
    void wireCommands();
    // Creation steps after the widgets exist.
    void formCreate();
    void formDestroy();
    bool allocateRowBlock();
    void writeLog(const QString& Action, const QString& Text);
    void deleteTemporaryAttachFolder();
    void wireToolCommands();
    bool eventFilter(QObject* o, QEvent* e) override;
public:
    // Says the function is not available (a service not built yet).
    void notAvailable(const QString& Caption);

private:
    // Calculates the edit of the editor that just closed (OpenEdit) and forgets it.
    void calcOpenEdit();
    int findPayRow(const QString& AccountID) const;
    // A source's account line (Orientation 1010) becomes the bill's account and amount.
    void takeAccountLine(TClientDataSet* DataSet);
    bool m_destroyed = false;
};
