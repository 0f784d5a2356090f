#pragma once
// `TfrmQueryGatheringProc` ("收款过程" / "付款过程"): how a stored purchase or sale bill was
// settled: the bill's partner, date, number, summary and total, what was received (or paid) so
// far, and the documents that settled it, each opened from the list.
#include "uBaseForm.h"

class QLabel;
class QPushButton;
class TStringExGrid;
class TClientDataSet;

class TfrmQueryGatheringProc : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmQueryGatheringProc(QWidget* Parent = nullptr);
    ~TfrmQueryGatheringProc() override;

    enum { cNo = 0, cNumber, cDate, cTotal, cPart, cColumns };
    enum { lType = 0, lBillID = 1, lGatheringID = 2 };
    QLabel *Label1, *labVchInfo, *labGatheringProc, *labCustomer, *labPayed;
    QLabel *lblCustomer, *lblDate, *lblNumber, *lblSummary, *lblTotal, *lblPayed, *lblReturned;
    TStringExGrid* MainGrid;
    QPushButton *btnGatheringVch, *btnClose;
    TClientDataSet* dstQuery;
    int Mode = 0; // 0 collection, 1 payment

    // Sets the mode's captions, asks the server and fills; the server's result code.
    int Fill(int BillID, bool ColumnSizing);
    // Opens the current row's settling document (not a purchase or sale bill).
    void OpenGatheringBill();
};

// The dialog for a stored bill; true when closed with "关  闭".
bool ShowQueryGatheringProc(int Mode, int BillID, bool ColumnSizing);
