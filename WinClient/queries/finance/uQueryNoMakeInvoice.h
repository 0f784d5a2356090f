#pragma once
// `TfrmQueryNoMakeInvoice` ("未开票单据"): the statement partner's lines not fully invoiced in a
// range, each with its change of the receivable, what is not yet invoiced and what is, and a
// one-line summary of what the line was. Read only; opened from the statement.
#include "uBaseQueryForm.h"

class QLabel;

class TfrmQueryNoMakeInvoice : public TfrmBaseQueryForm
{
    Q_OBJECT
public:
    TfrmQueryNoMakeInvoice();

    enum { cNo = 0, cPartner, cDate, cNumber, cSummary, cIncrease, cDecrease, cNotInvoiced, cInvoiced, cColumns };
    enum { lBillID = 0, lBillType, lTable, lUnused, lDetailID, lOldAbolish, lColumns };

    QString ClientID, CompanyID, Mode = QStringLiteral("3"), DateFrom, DateTo;
    QLabel *Label1, *lblEName, *Label2, *lblPreSumTo;
    TClientDataSet* SubDataSet;

    int LoadUninvoicedBills(const QString& ClientID);
    void tbEditClick();
};

void ShowQueryNoMakeInvoice(const QString& ClientID, const QString& CompanyID);

class TStringExGrid;
// Enter in the statement's grids: the next column, from the last column to column 1 of the next
// row (the last row stays).
void MoveToNextCell(TStringExGrid* Grid);
