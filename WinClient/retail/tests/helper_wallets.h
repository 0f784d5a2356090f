#pragma once
// What the wallet gateways of the tests do with keys and forms: keys as PEM, an RSA-SHA1
// signature in base64 (Alipay's "RSA" sign type), and a GBK form body read into its fields.
#include "CodePage.h"
#include "uLocalSettings.h"
#include "uServerConfig.h"
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace wallettest {

inline QByteArray pemOf(EVP_PKEY* key, bool isPrivate)
{
    BIO* b = BIO_new(BIO_s_mem());
    if (isPrivate)
        PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PUBKEY(b, key);
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    QByteArray out(p, int(n));
    BIO_free(b);
    return out;
}

inline QByteArray rsaSign(EVP_PKEY* key, const QByteArray& data)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t len = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha1(), nullptr, key);
    EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    QByteArray sig(qsizetype(len), 0);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len, reinterpret_cast<const unsigned char*>(data.constData()),
                   size_t(data.size()));
    EVP_MD_CTX_free(ctx);
    return sig.toBase64();
}

// Form fields of a GBK body, percent-decoded to bytes and read as GBK.
inline QList<QPair<QString, QString>> gbkForm(const QByteArray& body)
{
    QList<QPair<QString, QString>> out;
    for (const QByteArray& part : body.split('&')) {
        const int eq = int(part.indexOf('='));
        QByteArray v = part.mid(eq + 1);
        v.replace('+', ' ');
        out.append({QString::fromLatin1(part.left(eq)), DecodeGbk(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

// Both wallets aimed at a loopback gateway (its CA trusted): the merchant ids, the key file
// rsa_private_key.pem in the program folder and the WeChat key.
inline void aimWalletsAt(const QString& Gateway, const QString& CaFile, const QString& WxKey)
{
    WriteClientIni(QStringLiteral("PAY_AliBaGateway"), Gateway, QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("PAY_WeiXinGateway"), Gateway, QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("PAY_CAFile"), CaFile, QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("PAY_TimeoutMs"), QStringLiteral("3000"), QStringLiteral("ClientConfig"));
    SetServerConfig(QStringLiteral("PAY_AliBaAppID"), QStringLiteral("2088App"), QString());
    SetServerConfig(QStringLiteral("PAY_AliBaKeyFile"), QStringLiteral("rsa_private_key.pem"), QString());
    SetServerConfig(QStringLiteral("PAY_WeiXinAppID"), QStringLiteral("wxApp"), QString());
    SetServerConfig(QStringLiteral("PAY_WeiXinMchID"), QStringLiteral("Mch01"), QString());
    SetServerConfig(QStringLiteral("PAY_WeiXinKeyID"), WxKey, QString());
}

} // namespace wallettest
