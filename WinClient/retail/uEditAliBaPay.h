#pragma once
// The Alipay barcode payment dialog: the customer's payment code charged for the caller's order
// straight at Alipay's gateway, the request signed with the merchant's key and the answer's
// signature checked with the gateway's public key; paid only on a signed success.
#include <QDialog>
#include <QJsonObject>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TfrmEditAliBaPay : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditAliBaPay(QWidget* Parent = nullptr);
    QLineEdit* edtOrdNum;
    QLineEdit* edtTotalFee;
    QLineEdit* edtAuthCode;
    QPushButton* btnPay;
    QPushButton* Button1;
    QPlainTextEdit* lbl_status;
    double BillTotal = 0;
    bool PayIdle = true;
    bool Undecided = false;   // a payment may have been taken and is not confirmed either way
    double Charged = 0;       // what Alipay took, when the dialog closes with OK

    void FormShow();
    void btnPayClick();
    void Button1Click();
    void done(int Result) override;

private:
    QString m_appId, m_keyFile, m_publicKeyFile;
    // Signs, posts and checks one request; true with the verified `…_response` object. False
    // with the error shown; Delivered tells whether the gateway may have acted.
    bool request(const QString& Method, const QString& Biz, QJsonObject& Response, bool& Delivered);
    void setStatus(const QString& Text);
};

bool ShowAliPayDialog(const QString& OrderNo, double& Amount);
