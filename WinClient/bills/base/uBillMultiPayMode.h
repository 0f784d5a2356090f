#pragma once
// `TfrmBillMultiPayMode` ("多账户支付方式"): the leaf accounts a bill may pay or collect through,
// each with the amount that goes through it; written back into the bill's pay grid (one row per
// account: id, amount text, name; link column 1 the id). Also run without a window to put a pay
// grid into this canonical form.
#include "uBaseEditForm.h"
#include <QList>
#include <QPair>
#include <QString>

class QPushButton;
class TClientDataSet;
class TStringExGrid;

class TfrmBillMultiPayMode : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    TfrmBillMultiPayMode(int AccountKind, bool Editable);
    int AccountKind = 0;
    bool Editable = true;
    TStringExGrid* MainGrid;
    QPushButton *btnOk, *btnCancel;
    TClientDataSet* DataSet;
    int AccountCount = 0;

    // Lists the kind's accounts with the amounts the pay grid holds for them.
    void Load(TStringExGrid* PayGrid);
    // Rewrites the pay grid from the list; Dialog: the row count follows the amounts typed.
    void WriteBack(TStringExGrid* PayGrid, bool Dialog) const;
};

// The SQL condition on SelfID admitting the kind's account subtrees (0 cash or bank, 1 advance
// receipts, 2 advance payments, 3 cash, bank or advance receipts, 4 cash, bank or advance payments).
void BuildPayAccountFilter(int AccountKind, QString& Condition);
// The kind a bill type pays through.
int PayAccountKindOf(int BillType);
// Shows the dialog (or, ShowDialog false, acts as if 确定 were pressed); true when the pay grid was
// rewritten.
bool ShowMultiPayMode(int AccountKind, bool Editable, bool ShowDialog, TStringExGrid* PayGrid);

// ---- a bill's payment through several accounts ----------------------------------------------
// What the pay grid holds after the dialog: several accounts (Split), one (Single: its id, name
// and amount text), or none; Total is the sum of the amounts.
struct TPaySplit
{
    bool Split = false, Single = false;
    double Total = 0;
    QString AccountID, AccountName, Amount;
};
// Puts a bill's one account and amount in the pay grid as its only row, where a split begins.
void StartPaySplit(TStringExGrid* PayGrid, const QString& AccountID, const QString& Amount, const QString& AccountName);
// The dialog over the pay grid for the accounts of the kind; false when cancelled (nothing
// changed). Split tells what the grid holds now.
bool EditPaySplit(int AccountKind, bool Editable, TStringExGrid* PayGrid, TPaySplit& Split);
// The accounts the pay grid pays through, each with its amount: rows without an account or with
// an amount of 0 are left out.
QList<QPair<QString, double>> PaySplitShares(const TStringExGrid* PayGrid);
