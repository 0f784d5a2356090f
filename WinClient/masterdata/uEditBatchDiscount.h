#pragma once
// `TfrmEditBatchDiscount` ("批量编辑折扣"): member, purchase and sale discounts, points and
// commission written into every ware of a class at once, in one save group; an entry left at
// "-1" or "不变动" leaves its field as it is. The statements it sends are built in namespace
// batchdiscount, tested without a window.
#include "uBaseEditForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace batchdiscount {
// The entries' texts: five member discounts, purchase and sale discount, the points item
// (0 不变动, 1 不积分, 2 积分), points, the commission item (0 不变动, 1 不提成, 2 定额, 3 定率) and
// the commission figure.
struct TEntries
{
    QString Vip[5];
    QString Buy = QStringLiteral("-1"), Sale = QStringLiteral("-1");
    int Integral = 0;
    QString IntegralValue = QStringLiteral("-1");
    int PercentType = 0;
    QString Bounty = QStringLiteral("-1");
    TEntries()
    {
        for (QString& v : Vip)
            v = QStringLiteral("-1");
    }
};
// One UPDATE per changed field, over the class and its whole subtree ("00000": every ware).
QStringList Statements(const QString& ClassID, const TEntries& E);
} // namespace batchdiscount

class TfrmEditBatchDiscount : public TfrmBaseEditForm
{
    Q_OBJECT
public:
    explicit TfrmEditBatchDiscount(QWidget* Parent = nullptr);
    batchdiscount::TEntries Entries() const;
    // Sends the statements in one save group; true when all were stored.
    bool Apply();

    QString ClassID;
    QLineEdit* edtVipMemberDis[5];
    QLineEdit *edtBuyDiscount, *edtSaleDiscount, *edtWareIntegralValue, *edtSaleBounty;
    QComboBox *cbxIsWareIntegral, *cbPercentAgeType;
    QPushButton *Ok_Button, *Cancel_Button;
};

void EditBatchDiscount(const QString& ClassID);
