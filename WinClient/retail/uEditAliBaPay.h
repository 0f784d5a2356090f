#pragma once
// The Alipay barcode payment dialog: the customer's payment code charged for the caller's order
// straight at Alipay's gateway, the request signed with the merchant's key and the answer's
// signature checked with the gateway's public key; paid only on a signed success.
#include "uWalletDialog.h"

#include <QJsonObject>

class TfrmEditAliBaPay : public TWalletPayDialog
{
    Q_OBJECT
public:
    explicit TfrmEditAliBaPay(QWidget* Parent = nullptr);
    QPushButton* Button1;

    void FormShow();
    void btnPayClick();
    void Button1Click();
    void done(int Result) override;

private:
    QString m_appId, m_keyFile, m_publicKeyFile;
    // Signs, posts and checks one request; true with the verified `…_response` object. False
    // with the error shown; Delivered tells whether the gateway may have acted.
    bool request(const QString& Method, const QString& Biz, QJsonObject& Response, bool& Delivered);
};

bool ShowAliPayDialog(const QString& OrderNo, double& Amount);
