#pragma once
// The rules of the trading-partner statement and its list of bills not fully invoiced, without
// widgets: which lines show, how a line is signed as a change of the receivable, the running
// balance stepped back from the partner's balance, group balances, which cells may be edited,
// and how "全开" spreads an invoiced total over the ware lines.
#include <QList>
#include <QString>

// Bill types whose lines can be reconciled and invoiced on the statement.
bool IsCollateInvoiceable(int BillType);
// Bill types the uninvoiced list shows a not-invoiced amount for.
bool IsNoInvoiceType(int BillType);

// Whether a delivered line is shown: reversed bills only with AllBills; a line on an advance
// account only for receipts and payments (171, 172, 180).
bool CollateLineShown(const QString& AccountID, int BillType, bool Reversed, bool AllBills);

// A line's change of the receivable. A ware line (it names a ware) goes by its quantity (below 0 a
// decrease; the other way round for 156); a money line by its account: the receivable, prepaid,
// advance-received and income accounts as it comes, any other negated.
double CollateSignedAmount(bool WareLine, double Quantity, int BillType, const QString& AccountID, double TaxSumTo);

// The balance after each line, stepped back from Closing (the balance after the last line).
QList<double> CollateBalancesBack(double Closing, const QList<double>& Increase, const QList<double>& Decrease);

// The balance of group G: the increases less the decreases of its lines (G > 0).
double CollateGroupBalance(const QList<int>& Groups, const QList<double>& Increase, const QList<double>& Decrease, int G);

// Whether column Col (31 开票金额 or 33 备注) of a line may be edited: 31 only on a ware line; both
// on a line open to reconciliation (state "1"), else on one not marked.
bool CollateCellEditable(int Col, bool WareLine, const QString& State, bool Marked);

// "全开": the invoiced total spread over the ware lines from the top, each filled up to its full
// amount (invoiced + not invoiced); the new invoiced amounts, one per line given.
struct TInvoiceLine
{
    bool Ware = false;
    double Invoiced = 0, NotInvoiced = 0;
};
QList<double> SpreadInvoiceTotal(double Total, const QList<TInvoiceLine>& Lines);
// The total "全开" suggests: invoiced + not invoiced over the ware lines.
double SuggestedInvoiceTotal(const QList<TInvoiceLine>& Lines);

// The uninvoiced list's summary of a line (by bill type and orientation).
QString BuildRowSummary(int BillType, int Orientation, const QString& WareName, double Quantity, double Price, const QString& AccountName);
