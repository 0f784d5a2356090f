#pragma once
// What the off-account forms share: their column models laid from a table, the ledger's date
// range, and the count sheet asked for from a status row.
#include <QList>
#include <QString>

class TfrmBaseQueryForm;

struct TQueryColumn
{
    int Col;
    QString Caption;
    QString Field;
    int Type;
    int UnitKind = 0;
};
// Lays the columns below the form's ColumnCount into its column model; amounts show as currency.
void SetQueryColumns(TfrmBaseQueryForm* Form, const QList<TQueryColumn>& Columns);

// Asks the range of a ledger ("请选择明细发生期间：") and keeps it as the form's printed range.
bool AskLedgerRange(TfrmBaseQueryForm* Form, QString& From, QString& To);

// The count sheet of a status row: the full or partial count asked, then the sheet, or the
// message of an empty one (the sheet's name followed by "无商品！" or "无该类商品！").
void OpenOffAccountCountSheet(const QString& RowID, const QString& RowName, const QString& TypeID, const QString& ClientID, int Kind,
                              const QString& CompanyID, const QString& SheetName);

// A class tree the server left empty (a kind without classes: OpenClassTree answers -1, its root
// alone among the rows) shows that root, so the records are found under it as beside classes.
void ShowRootOfEmptyTree(TfrmBaseQueryForm* Form, QChar Kind, const QString& CompanyID);
