#pragma once
// The settlement-by-bill query's rules, without widgets: the bill types of its list, the filter
// text of its choices, the signs by which a bill row and its receipt rows show, and the balance a
// bill steps to receipt by receipt when it is expanded.
#include <QList>
#include <QPair>
#include <QString>

// The items of the bill-type list and the type each selects (0: every type).
const QList<QPair<QString, int>>& SettlementBillTypeItems();

// S: -1 for the returns (113, 116, 225, 227), whose bill rows show negated; +1 otherwise.
int SettlementBillSign(int BillType);
// T: the sign of a receipt row's amount under bill type ParentType.
int SettlementReceiptSign(int ParentType, int ReceiptType);

// "IsFinished = 0" and/or "BillType = <type>", joined by " AND "; empty for neither.
QString SettlementFilterText(bool UnfinishedOnly, int BillType);

struct TSettlementReceipt
{
    int BillType = 0;
    double GatheringSumTo = 0; // as the server gives it (unsigned)
};
struct TSettlementStep
{
    double Amount = 0;  // column 9: T × GatheringSumTo, rounded
    double Balance = 0; // column 11: the bill's balance after this receipt, rounded
};
// The receipt rows of a bill row whose column 9 is `BillAmount` and column 12 `Discount`: the
// first takes off its amount and T × the discount, each later one its amount.
QList<TSettlementStep> StepSettlementReceipts(double BillAmount, double Discount, int ParentType,
                                              const QList<TSettlementReceipt>& Receipts);
