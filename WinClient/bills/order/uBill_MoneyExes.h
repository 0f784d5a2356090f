#pragma once
// `TfrmBillMoneyExes`: the one bill form of receipts, payments, expenses, other income, bank
// transfers, staff loans, fixed assets, deferred expenses, adjustments and wages. A header (party,
// handler, department, summary, memos, the paying account and amount, the discount) over a grid of
// account rows (code, name, amount, memo). Each of its 24 types is a row of the type table in
// uBill_MoneyExesRules; the checks and the values each save sends are decided there too. Posts and
// drafts go through the base's save contract, one save group each.
#include "uBaseBillForm.h"
#include "uBill_MoneyExesRules.h"
#include "uBillSave.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TfrmBillMoneyExes : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    explicit TfrmBillMoneyExes(QWidget* Parent = nullptr);

    // ---- header
    QFrame* pnlHead;
    QLabel *Panel3, *Panel4, *Label8, *lblFreight, *Panel6, *Panel5, *lbl_MemoOne, *Panel7, *panel8, *Label9;
    QLabel *lblWageYear, *lblWageMonth, *lblPersonLend, *lblArAp;
    QLineEdit *object_edit, *person_edit, *project_edit, *Freight_Edit, *base_edit, *comment_edit, *edt_MemoOne;
    QLineEdit *account_edit, *money_edit, *Preferential_Edit, *ArAPSumTo;
    QSpinBox *SpinEditYear, *SpinEditMonth;
    QToolButton* sbShowMemo;
    QCheckBox* cbxIsPrepare;
    // The settlement panel of receipts and payments: the party's balance, the mode, the
    // remainder of the allocatable total and the grid of open bills or lines it settles.
    QFrame* JiePanel;
    QGroupBox* gbBalanceMode;
    QRadioButton *rbBalanceBillMode, *rbBalanceWareMode;
    TStringExGrid* JieSuanGrid = nullptr;
    QLabel* Labelno = nullptr;

    // ---- state
    const moneybill::TMoneyBillType* TypeRow = nullptr;
    QString DepartmentID;
    double AllocatableTotal = 0;
    double WageTotal = 0;
    bool KeepOpen = false;
    bool FirstLayoutPending = true;
    bool WageBill = false;
    bool Prepay = false;
    bool RedReversed = false;
    // The header or a row changed since the load.
    bool HeadChanged = false;
    // The account lines of a posted bill ("name：amount"), shown by 科目详情.
    QStringList AccountLines;
    // The opener's callback: after a post it gets the id the form was loaded with.
    TBillCallback MoneyCallback;
    // The user answered the close question: a further close asks nothing.
    bool LeaveDecided = false;
    // A save made for a print runs: the window keeps the saved bill until the print is over.
    bool SavingForPrint = false;
    void tbMemoClick();

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    void SetEditState(bool ReadOnly) override;
    void CalcTotals(TStringExGrid* Grid, TBillRows& BillRows) override;
    void CalcRow(TStringExGrid* Grid, TBillRows& BillRows, int ColID) override;
    void SetRowWare(const TBaseRecord& Account, int Row) override;
    int CheckBill(QChar Mode) override;
    void GetFocusChain(QWidget* Control, QWidget*& Previous, QChar& PickerKind, QWidget*& Next) override;
    QLineEdit* HeadEdit(const QString& Name) const override;

    // Kind 0 post, 1 draft, 2 ask: 1 posted, 2 stored as a draft, 3 left, 0 nothing saved.
    int SaveBill(int Kind);
    TBillSaveSteps SaveSteps();
    // The bill as the checks and the save see it (the grid's rows, free ones included).
    moneybill::TMoneyBill CurrentBill() const;
    // Copies the amounts into the row records; a cash expense pays its whole total from cash.
    void PrepareRows();
    // The wage total of a month onto the payable-wage row (type 193).
    double LoadMonthWage(int Year, int Month);
    // The wage total of a month as the server has it (0 when the call fails).
    double MonthWageTotal(int Year, int Month) const;
    void MarkAbolished(bool On);
    void FocusFirstHeadEdit();

    // Header pickers: Tag-like behaviour by edit; false when nothing was chosen.
    bool PickHeader(QLineEdit* Edit, bool FromEnter);
    // The account picker for a grid row (mode '0' the button, '1' by code, '2' by name).
    bool PickRowAccount(int Row, QChar Mode, const QString& Filter);
    void tbAccountClick();
    void Panel7DblClick();
    void cbxIsPrepareClick();

    // ---- the settlement of open bills (171, 172, 180, 228, 229)
    int SettleMode = 0;             // 0 by bill, 1 by ware
    bool SettlementChanged = false; // recast and not stored yet
    // The keys of each settlement row (by row): the settled bill, its type, ware and line.
    struct TSettleLink
    {
        qint64 BillID = 0;
        int BillType = 0;
        QString WareID;
        qint64 DetailID = 0;
    };
    std::vector<TSettleLink> SettleLinks;
    // Why the last SaveSettlement failed: its result (0 none).
    int SettleFailure = 0;
    // Lays the grid out for Mode 0 (by bill) or 1 (by ware).
    virtual void SetupSettleGrid(int Mode, int Type, TStringExGrid* Grid);
    // Fills the grid from "AAAAABY" (the party's open items, after a date range) or "LOAD_BILL"
    // (the settlement stored with bill ID); true when the server returned any record.
    virtual bool LoadSettlement(const QString& Party, const QString& Source, int ID);
    // Called for every row LoadSettlement fills, on that row's record.
    virtual void LoadSettleRows(TStringExGrid* Grid, int Row, TClientDataSet* DataSet);
    // The remainder label; false when the settlement exceeds the allocatable total.
    bool CheckAllotment();
    // The party's balance, and with item 136 (and WithItems) its open items.
    void RefreshClientBalance(bool WithItems = true);
    // "M" replaces the stored settlement of bill ID by the grid's rows, "D" only deletes it. Shows
    // nothing: the caller says why after its save group ends.
    bool SaveSettlement(const QString& Mode, int ID);
    void ExplainSettlementFailure();
    void tbAutoAssignClick();
    void tbRecastClick();
    void tbBalanceClick();
    void rbBalanceBillModeClick();
    void JieSuanGridDblClick();
    bool SettlesOpenBills() const;
    int SettleAmountCol() const;
    int SettleBalanceCol() const;
    // The data rows of the settlement grid (those with a settled bill).
    int SettleRowCount() const;
    // Asks about a recast settlement not stored; false when the window must stay.
    bool SettlementMayClose();

    // ---- online payment (the types that show 移动支付)
    // What each channel (moneypay::TChannel) charged on this bill, and whether money was taken
    // since the bill was last stored.
    double ChannelCharged[3] = {0, 0, 0};
    bool ChargeUnsaved = false;
    // This bill or its partner of a reversed pair: the other bill's id (0 none).
    bool ReversedPair = false;
    qint64 PairBillID = 0;
    void tbALiBaPayClick();
    void tbWeiXinPayClick();
    void tbZvqPayClick();
    void tbZvqRefundClick();
    // Whether the channel's account can take a row; says why when not.
    bool ChannelAccountReady(int Channel);
    // The account and a row for a charge, checked before the dialog; says why when not.
    bool ChannelMayCharge(int Channel);
    // An Alipay or WeChat Pay charge through its dialog; true when money was taken.
    bool WalletCharge(int Channel);
    // Puts a charge into the channel's row; false when the grid is full.
    bool PutChargeRow(int Channel, double Charge);
    // The row a charge through the channel would land in (0: the grid is full).
    int ChargeRow(int Channel) const;
    // Asks about money taken and not stored; false when the window must stay.
    bool ChargeMayClose();

protected:
    void closeEvent(QCloseEvent* e) override;

public:
    // The header edits' and Panel7's events (entering, leaving, keys, double-clicks); true when
    // handled.
    bool headEvent(QObject* o, QEvent* e);

private:
    void layoutForType();
    // The settlement of a loaded bill: stored, or the party's open items for a draft without one.
    void loadSettlementOf(int ID, QChar Sub);
    // Reads a stored bill's master and rows; false when the server no longer has it.
    bool loadStored(int Type, int ID, QChar Sub);
    void layoutHeadLines();
    void setupGrid();
    void clearHeader();
    QString& idOf(QLineEdit* Edit);
    QChar kindOf(QLineEdit* Edit) const;
    void takeParty(const TBaseRecord& r);
    void leaveHeadEdit(QLineEdit* Edit);
    QHash<QLineEdit*, QString> m_remembered;
    // The row save values of the save under way and the place of each grid row among them.
    QList<moneybill::TMoneySaveRow> m_saveRows;
    int m_lastAccountRow = 0;
};

// Opens a money bill: type, id (0 new), sub-mode ('B' drafts and new, 'D' posted), mode and the
// opener's callback. Null for a type the form does not serve.
TfrmBillMoneyExes* OpenMoneyBill(int BillType, int BillID, QChar SubMode, QChar Mode, const TBillCallback& Callback);
