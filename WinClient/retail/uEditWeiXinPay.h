#pragma once
// The WeChat Pay micropay dialog: the customer's payment code charged for the caller's order
// (merchant API version 2, XML bodies, MD5 signatures), the order state polled while the
// customer confirms, and the order queried by hand. Paid only on an answer signed with the key.
#include "uWalletDialog.h"

#include <QList>
#include <QMap>
#include <QPair>

class QTimer;

using TWxFields = QList<QPair<QString, QString>>;

// Sorted by name, empty values left out, "&key=" and the key; MD5, upper-case hex.
QString WeiXinSign(const TWxFields& Fields, const QString& Key);
// "<xml> " + one element per field in order + "</xml>"; attach, sign and body in CDATA; every
// value escaped so that it stays one element's text.
QByteArray WeiXinXml(const TWxFields& Fields);
// The children of the root element of a UTF-8 answer; false with the parser's text when it is
// not well-formed XML (a document type declaration is refused).
bool ParseWeiXinXml(const QByteArray& Answer, QMap<QString, QString>& Values, QString& Error);
// True when the answer carries a `sign` that matches its other fields under the key.
bool WeiXinAnswerSigned(const QMap<QString, QString>& Values, const QString& Key);
// Whole fen of the amount text, the fraction of a fen cut ("12.345" -> 1234, "0.29" -> 29).
qint64 WeiXinTotalFee(const QString& AmountText);

struct TOrderQuery
{
    QString Code, Text, TransactionID;
    double PaidAmount = 0;
    bool Accepted = false;
};
// The order-query answer (signature included: an unsigned success is not accepted).
TOrderQuery ParseOrderQueryAnswer(const QByteArray& Answer, const QString& Key);

class TfrmEditWeiXinPay : public TWalletPayDialog
{
    Q_OBJECT
public:
    explicit TfrmEditWeiXinPay(QWidget* Parent = nullptr);
    QPushButton* bbQueryBill;
    QTimer* TmrGet;
    bool Paid = false;
    int PollCount = 0;
    double PaidAmount = 0;

    void FormShow();
    void btnPayClick();
    void bbQueryBillClick();
    void TmrGetTimer();
    void HandleMicropayAnswer(const QByteArray& Answer);
    bool QueryWeiXinOrder(QByteArray& Answer, QString& Error);
    void done(int Result) override;

private:
    QString m_appId, m_mchId, m_key;
    // Queries the order; false (the transport failure shown) when no answer came.
    bool askOrder(TOrderQuery& Q);
    void paidAndClose(double Amount);
};

bool ShowWeiXinPayDialog(const QString& OrderNo, double& Amount, double BillAmount);
