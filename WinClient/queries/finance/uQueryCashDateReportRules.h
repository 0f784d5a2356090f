#pragma once
// The rules of the cash and bank daily report, without widgets: the columns worked from the
// server's figures, the row number of a subject with children, the grid's size, the red-reversal
// filter's value and who may enter adjustments.
#include <QString>
#include <QStringList>

struct TCashFigures
{
    double INISumTo = 0, DEBITBEGIN = 0, LENDBEGIN = 0, DEBITEND = 0, LENDEND = 0, ReceiveSumTo = 0, PayableSumTo = 0;
};
// Columns 3 to 8: opening, receipts, receivable adjustment, payments, payable adjustment, closing
// after adjustment; worked on doubles, then rounded as amounts.
QStringList CashReportMoneyCells(const TCashFigures& F);
// The row number, with " ↓" for a subject that has children.
QString CashReportRowNumber(int Row, int NodeSum);
// The grid's rows for n result rows: at least 28.
int CashReportRowCount(int Rows);
// The red-reversal filter's value by item: "" all, "F" without reversed bills, "T" only them.
QString CashRedModeValue(int Item);
// Whether the operator may enter adjustments for the chosen company (empty: all companies).
bool MayAdjustCash(const QString& OperatorID, const QString& ChosenCompany, const QString& OwnCompany);
