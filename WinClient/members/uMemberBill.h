#pragma once
// The card side of a bill form: a discount card grades the bill's discount by its type's bands, a
// stored-value card pays the bill from the card through the multi-account pay grid, on the
// advance-receipt account. The bill form reaches these through BillFormServices.
#include <QString>

class TfrmBaseBillForm;

// The card's row state a bill keeps beside the form's master fields.
struct TBillCardState
{
    int CardID = 0;
    double LastSumTo = 0, PerMoney = 0, Integral = 0, BaseMoney = 0;
    bool AutoDiscount = false, DiscountCard = false, StoredValueCard = false;
    int CardDiscount = 0, ShownDiscount = 0;
    double Balance = 0, Overdraft = 0, Available = 0;
    bool Grading = false;      // a grading in progress (its own recalculations do not grade again)
    double GradedAmount = -1;  // the amount total the discount was last graded for
};
TBillCardState* BillCardState(TfrmBaseBillForm* Form);

// The advance-receipt account whose pay-grid row carries what the card pays.
extern const QString MemberCardPayAccount;

// Both tool items: Kind 0 discount card, 1 stored-value card.
void MemberCardClick(TfrmBaseBillForm* Form, int Kind);
bool ApplyMemberCard(TfrmBaseBillForm* Form, const QString& CardNo, bool StoredValue, bool Password);
void ClearMemberCard(TfrmBaseBillForm* Form);
void ApplyCardDiscount(TfrmBaseBillForm* Form);
// The totals step's call: an editable bill's discount card is graded again when the amount moved.
void RegradeMemberCard(TfrmBaseBillForm* Form);
// A saved bill's card. A posted or viewed bill shows the card it was saved with (and keeps it,
// whatever became of the card since); an editable draft takes the card again as a swipe without
// the password would, and loses it with the swipe's message when that fails.
// A click on any label of the card panel: the card's editor, or read-only, by the user's rights.
void edtCardNOClick(TfrmBaseBillForm* Form);
void LoadBillMemberCard(TfrmBaseBillForm* Form, int CardID, bool StoredValue, double CardSumTo, int Discount);
bool CheckStoredValuePay(TfrmBaseBillForm* Form);
// False (with a message) when the pay grid lacks the cash or the card row: the card pays nothing then.
bool FillStoredValuePay(TfrmBaseBillForm* Form, double Amount);
void SetMultiAccountPay(TfrmBaseBillForm* Form, bool On);
// The amount a bill pays: the tax-inclusive total when the bill has tax, else the amount total.
double BillPayable(TfrmBaseBillForm* Form);
// Stage 0 charges the card for the bill, stage 1 gives the charge back.
bool StoredValuePost(TfrmBaseBillForm* Form, int BillID, int Stage);
