#pragma once
// The receivable and payable limit test that posting a purchase or sale bill runs, and its
// warning dialog `TfrmEditPayAndReceiveLimit` ("应收应付限制") in which the user allows or refuses
// a posting that would reach or pass the partner's limit.
#include "uBaseForm.h"
#include <QString>

class QLabel;
class QPushButton;

class TfrmEditPayAndReceiveLimit : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmEditPayAndReceiveLimit(QWidget* Parent = nullptr);
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QPushButton *BitBtn1, *BitBtn2;
    // Set by "允许过账" only; any other way of closing leaves it false.
    bool Allowed = false;
    void BitBtn1Click();
    void BitBtn2Click();
    // The five lines of the dialog for a side ('R' receivable, any other payable).
    void Fill(QChar Kind, const QString& ClientName, double Limit, double Balance, double Amount);
};

// True: the posting may go on. Kind 'R' tests the receivable side, any other the payable side;
// Amount is what this bill adds to the partner's balance of that side. Asks the server for the
// limit and the balance; reaching the limit exactly counts as passing it. A failed call lets the
// posting go on.
bool CheckReceivePayLimit(const QString& ClientID, const QString& ClientName, QChar Kind, double Amount,
                          const QString& CompanyID);
