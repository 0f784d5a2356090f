#pragma once
// "期初账外商品状况": the opening off-book stock of a company (what clients hold of ours or we of
// theirs outside the books when the account set starts), with adding a client's rows in the grid
// form, editing one row in the input box `TfrmEditReplaceIniStock` ("修改期初账外库存") and
// deleting one. Changes are possible only before the books are opened; an edit's removal and
// store reach the server in one save group, so a refused store loses nothing.
#include "uBaseForm.h"
#include "uBaseQueryForm.h"
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// One opening row as the input box edits it. Chosen ids are empty when not chosen again.
struct TIniStockEdit
{
    QString WareID, StockTypeID, ClientID, Negative;
    double Quantity = 0, ReferQuantity = 0;
    QString BlockNumber, ProduceDate, StockTypeName, WareName, ClientName;
};

class TfrmEditReplaceIniStock : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditReplaceIniStock(const TIniStockEdit& Row, QWidget* Parent = nullptr);

    TIniStockEdit Row;    // as loaded
    TIniStockEdit Chosen; // what OK answers
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
    QLabel* Label7;
    QToolButton *Edit1Button, *Edit2Button, *Edit3Button;
    QPushButton *btnOK, *btnCancel;

    void LoadData();
    // The client leads to the ware, the ware to the stock type, which leads to the production date.
    void PickClient();
    void PickWare();
    void PickStockType();
    void btnOKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Runs the input box modally (scripted: a QVariantMap of TIniStockEdit's fields, or nothing for
// cancel); true when confirmed.
bool EditReplaceIniStock(const TIniStockEdit& Row, TIniStockEdit& Chosen);

class TfrmQueryWareStockReplace : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    enum { cNo, cClient, cWare, cStandard, cModel, cCode, cProduceDate, cBlock, cStockType, cQuantity, cRefer, cColumns };
    enum { tB_ID = cColumns, tP_ID, tR_ID, tNegative, tColumns };
    using TStatusRow = std::array<QString, tColumns>;

    TfrmQueryWareStockReplace();

    int RightModule = 407;
    std::vector<TStatusRow> StatusRows; // the last load's rows, list row n at n - 1

    bool LoadData() override;
    bool FillGrid() override;
    void ResetGrid() override;
    QString CompanyFilter() const;
    // The company guard of add and edit: the administrator passes, others on their own company.
    bool CompanyGuard();
    // The list row of the current grid row, -1 when it shows none.
    int CurrentStatusRow() const;
    void tbAddRowsClick();
    void tbEditRowClick();
    void tbDelRowClick();
    bool SaveEditedRow(const TStatusRow& Old, const TIniStockEdit& Edited);
    bool DeleteRow(const TStatusRow& Old);
    void RefreshAfterBill();
};

// Opens the status form (the menus check right 407 first).
void ShowWareStockReplace(int RightModule);
