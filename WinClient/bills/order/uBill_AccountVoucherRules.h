#pragma once
// What the accounting voucher (bill type 181) decides without a window: an account's class caption
// and direction, which accounts a voucher may book and which must carry a client, the signed amount
// a row stores and how a stored line shows again, the checks before a post or a draft in their
// order, the balance rule, the values of the save calls, and what happens to a row's cells when
// the user leaves a cell or the grid.
#include "uBill_MoneyExesRules.h"
#include <QList>
#include <QString>
#include <optional>

namespace voucher {

// The grid's column ids.
enum Column { ColNo = 0, ColSummary = 1, ColGeneral = 2, ColDetail = 3, ColDebit = 4, ColCredit = 5, ColCount = 6 };

// "资产类", "负债类", "收入类", "支出类", "权益类", "成本类" by the first five characters, or "" for
// an account under no root.
QString GetAccountClassName(const QString& accountId);
// +1 on the debit roots (assets, expenses, cost), -1 on the credit roots (debts, income, equity),
// 0 for an account under none.
int GetAccountDirection(const QString& accountId);
// An account that must carry a client: receivables, payables and both advances.
bool IsClientLinkedAccount(const QString& accountId);
// An account a voucher may book: under a root, and none whose balance follows the goods (stock,
// lent, borrowed, consigned out and in) nor the margin. The empty id is allowed (no account).
bool IsVoucherAccount(const QString& accountId);

// The stored amount of a row: the debit, or minus the credit when there is no debit, times the
// account's direction, rounded as an amount.
double SignedAmount(double debit, double credit, const QString& accountId);
// A stored line shown again: the amount and whether it goes into the debit column. A red copy's
// lines are stored negated, so they come back on the opposite side by themselves.
struct TShownAmount
{
    QString Text; // the magnitude as an amount
    bool Debit = false;
};
TShownAmount ShownAmount(double sumTo, const QString& accountId);
// The texts of the general and detail columns: a client-linked account shows its name and the
// client's, any other its class caption and its name.
QPair<QString, QString> DisplayCells(const QString& accountId, const QString& accountName, const QString& clientName);

// One grid row as the checks, the balance and the leave rules see it: the cell texts of columns
// 1 to 5 and the row record's ids.
struct TVoucherRow
{
    QString Cells[ColCount];
    QString AccountID, ClientID;
    QString& cell(int col) { return Cells[col]; }
    const QString& cell(int col) const { return Cells[col]; }
};

// The configuration the checks read.
struct TVoucherCheckConfig
{
    bool HandlerRequired = false; // item 7
};
// A refused check: its message (title "错误").
struct TVoucherRefusal
{
    QString Message;
    int Row = 0; // the grid row it names, 0 none
};
// The checks after the base's, in their order; mode 'A' before a post, 'P' before a draft.
// Rows are the grid's data rows from row 1; a post clears the client of every row whose account
// does not take one.
std::optional<TVoucherRefusal> CheckVoucher(QList<TVoucherRow>& rows, QChar mode, bool dateValid, const QString& personId,
                                            const TVoucherCheckConfig& config);
// The debits and credits of the account rows, from the cell texts, differ by at most 0.00001.
bool IsBalanced(const QList<TVoucherRow>& rows);

// The values of the master save of a post ('A') or a draft ('P') beside the ones the caller
// fills (operator, company, the bill id returned).
struct TVoucherHead
{
    QString Date, Number, Summary, Memo, MemoOne, PersonID, ShopID, NumberPrefix, NetPayNumber;
};
QList<moneybill::TSaveValue> MasterSaveValues(const TVoucherHead& head, QChar mode, int loadedId, const QString& operatorId);
// The values of one account row's save.
QList<moneybill::TSaveValue> RowSaveValues(const TVoucherHead& head, const TVoucherRow& row, QChar mode);

// Leaving cell (col, r) for (newCol, newR): what remains of row r. Remembered is the cell's text
// when it was entered (or after the last pick).
void LeaveCell(TVoucherRow& row, int col, int r, int newCol, int newR, const QString& remembered, bool generalHidden);
// Leaving the grid from cell (col, ...).
void LeaveGrid(TVoucherRow& row, int col, const QString& remembered, bool generalHidden);
// Enter in an account cell opens the picker: the cell is blank or as it was entered.
bool EnterOpensPicker(const QString& cellText, const QString& remembered);

} // namespace voucher
