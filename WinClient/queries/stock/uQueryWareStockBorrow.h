#pragma once
// `TfrmQueryWareStockBorrow` ("借出借进商品状况"): the goods held with or for partners under one
// lent/borrowed code (lent, borrowed, a customer's goods in for repair, goods at the factory),
// one row per partner and ware. The current list opens the partner's account book; the opening
// list ("期初") keeps the opening records before the books are opened: added through the opening
// entry window, changed through `TfrmEditModifyIniStock`, deleted.
#include "uBaseQueryForm.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The lent/borrowed codes and what each shows and books.
struct TLendBorrowCode
{
    QString Code;
    QString Title;        // the list's title
    QString EntryTitle;   // the opening entry window's title
    QChar BookKind;       // the account book's kind
    int PickerSubMode = 0;
};
// The code's entry; null for a code outside the four.
const TLendBorrowCode* FindLendBorrowCode(const QString& Code);

class TfrmQueryWareStockBorrow : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryWareStockBorrow(const QString& Code, bool Opening);

    enum { cNo = 0, cClient, cWare, cStandard, cType, cCode, cQuantity, cReferQuantity, cAmount, cColumns };
    enum { lRecNo = 0, lSelfID = 1, lClientID = 19, lWareID = 20, lColumns = 21 };

    QString Code;
    bool Opening = false;

    void AddIndustryColumns() override;
    bool LoadData() override;
    bool CanDrillDown() override;
    void OpenDetail() override;
    void AfterFillRow(int, const QString&, double) override {}

    void AddRecords();
    void ChangeRecord();
    void DeleteRecord();
    void OpenAccountBook();
    void ShowSerials();
    QString Link(int Col) const;
    QString FormCompany() const;

private:
    // Whether the operator may change the records of the form's company (the administrator any).
    bool companyGuard(bool EveryOperator);
    int currentRowNumber() const;
};

// `TfrmEditModifyIniStock` ("修改期初库存"): one opening record's partner, ware, quantity, unit
// cost and reference quantity.
class TfrmEditModifyIniStock : public QDialog
{
    Q_OBJECT
public:
    TfrmEditModifyIniStock(QWidget* Parent = nullptr);

    QString PartnerID, WareID;
    double Quantity = 0, ReferQuantity = 0, Amount = 0;
    bool StrictSerial = false;
    QString SerialList;
    // The unit cost as shown; when it and the quantity stay as shown the amount is kept.
    QString ShownCost, ShownQuantity;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QLineEdit *Edit1, *Edit2, *edtQuantity, *Edit4, *Edit5;
    QPushButton *btnOK, *btnCancel;

    void Setup(const QString& PartnerName, const QString& WareName);
    void PickPartner();
    void PickWare();
    void EnterSerials();
    void Confirm();
    // Reads and checks the figures (the message of a refusal shown); true when they may be kept.
    bool CheckInput();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

bool EditModifyIniStock(QString& PartnerID, QString& WareID, const QString& PartnerName, const QString& WareName, double& Quantity,
                        double& ReferQuantity, double& Amount, bool StrictSerial, QString& SerialList);

// Opens the list (an MDI child) of the code, current or opening; FilterValue keeps one ware's rows.
void ShowQueryWareStockBorrow(int Module, const QString& Code, bool Opening, const QString& FilterValue);
