#pragma once
// `TfrmBillSellBuy`: the purchase and sale bill form (purchases, sales, their returns, the
// distribution bills). One grid of goods rows, a header with the partner, the store, the clerk,
// the memo and the amount paid or received now; saved and posted through the base's save
// contract. `OpenSellBuyBill` creates it for a bill and shows it in the MDI client.
#include "uBaseBillForm.h"
#include "uBillSave.h"

class QLineEdit;
class QLabel;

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

    // ---- steps
    void ShowBill(int Type, int ID, QChar Mode, QChar Sub) override;
    void LoadBill(int Type, int ID, QChar Sub) override;
    int CheckBill(QChar Mode) override;
    void SetRowWare(const TBaseRecord& Ware, int Row) override;

    // The header pickers: opens the picker of the edit's kind (partner, store, clerk, account)
    // with the edit's text as the filter and takes the chosen record's name and id. False when
    // nothing was chosen.
    bool PickHeader(QLineEdit* Edit);
    // The ware picker for row Row (the code or name cell): the chosen ware goes into the row.
    bool PickRowWare(int Row);

    // Before a post: a bill dated more than 6 days after the last posting (item 32) asks to go on;
    // a number a posted bill already has asks for a new one. False stops the post.
    bool CheckPostDate();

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

private:
    QChar kindOf(QLineEdit* Edit) const;
    QString& idOf(QLineEdit* Edit);
    int storeMaster(bool Draft, int& NewID);
    int storeRow(int ID, int Row, int& DetailID);
    int storeMoneyRow(int ID, int Orientation, double Amount, const QString& Account);
    int postStored(int ID, QString (&Details)[5]);
    double moneyValue(QLineEdit* Edit) const;
    int lastRow() const;
};

// Opens a purchase or sale bill: type, id (0 a new bill), sub-mode ('B' drafts, 'D' posted),
// mode ('E', 'I', 'D', 'G', 'P', 'T'), caption (empty: the type's), the opener's callback and a
// partner to preset on a new bill. Returns the form shown, or null for a type this form does not serve.
TfrmBillSellBuy* OpenSellBuyBill(int BillType, int BillID, QChar SubMode, QChar Mode, const QString& Caption,
                                 const TBillCallback& Callback, const QString& PresetClientID = QString());
