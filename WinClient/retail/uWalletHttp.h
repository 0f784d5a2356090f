#pragma once
// The wallets' HTTPS posts: libcurl, https only, the peer's certificate verified (against
// "ClientConfig" `PAY_CAFile` when set, else the system's authorities), bounded by
// `PAY_ConnectTimeoutMs` (10000) and `PAY_TimeoutMs` (30000). A failure comes back as text.
#include <QByteArray>
#include <QString>
#include <functional>

struct TWalletPost
{
    QString Url;
    QByteArray Body;
    QString ContentType;
};

// MaybeDelivered (optional) tells whether the request left this computer: after such a failure
// the gateway may have acted on it.
bool WalletPost(const TWalletPost& Post, QByteArray& Answer, QString& Error, bool* MaybeDelivered = nullptr);

// The gateways ("ClientConfig" `PAY_AliBaGateway`, `PAY_WeiXinGateway`).
QString AliPayGateway();
QString WeiXinGateway();

// A fresh nonce: 32 characters of the nonce alphabet from the system's random source.
// Tests may set the procedure.
extern std::function<QString()> WalletNonceProc;
QString WalletNonce();
