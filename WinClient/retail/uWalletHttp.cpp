/*
 * Sends one blocking HTTPS post to a wallet gateway and supplies the gateway addresses and nonces
 * for such requests. WalletPost reads its time limits and certificate file from the client
 * settings at each call, collects the reply in Answer and turns failures into a text. Its
 * MaybeDelivered flag separates a request that never went out from one whose outcome is unknown.
 */
#include "uWalletHttp.h"
#include "uLocalSettings.h"

#include <QRandomGenerator>
#include <curl/curl.h>

std::function<QString()> WalletNonceProc;

namespace {

const QString kConfig = QStringLiteral("ClientConfig");

// curl may call this several times for one reply, so the data is appended. Returning a count other
// than the one received would make curl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* out)
{
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

// Zero and negative values fall back to the default, since curl takes a timeout of 0 as no limit
// of ours.
long msSetting(const char* key, long def)
{
    bool ok = false;
    const long v = ReadClientIni(QLatin1String(key), QString::number(def), kConfig).toLong(&ok);
    return ok && v > 0 ? v : def;
}

} // namespace

QString AliPayGateway()
{
    return ReadClientIni(QStringLiteral("PAY_AliBaGateway"), QStringLiteral("https://openapi.alipay.com"), kConfig).trimmed();
}

QString WeiXinGateway()
{
    return ReadClientIni(QStringLiteral("PAY_WeiXinGateway"), QStringLiteral("https://api.mch.weixin.qq.com"), kConfig).trimmed();
}

QString WalletNonce()
{
    if (WalletNonceProc)
        return WalletNonceProc();
    // The letters a to z with s in the place of x, then the digits.
    static const char alphabet[] = "abcdefghijklmnopqrstuvwsyz0123456789";
    QString out;
    // 36 is the alphabet's length without its closing zero byte, which is therefore never picked.
    for (int i = 0; i < 32; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(36)]);
    return out;
}

bool WalletPost(const TWalletPost& Post, QByteArray& Answer, QString& Error, bool* MaybeDelivered)
{
    // Cleared before the early returns, so a refused address or a failed start reports nothing
    // sent.
    if (MaybeDelivered)
        *MaybeDelivered = false;
    Answer.clear();
    Error.clear();
    if (!Post.Url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        Error = QStringLiteral("支付网关地址必须是 https 地址：") + Post.Url;
        return false;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        Error = QStringLiteral("无法建立网络连接");
        return false;
    }
    const QByteArray url = Post.Url.toUtf8();
    const QByteArray ca = ReadClientIni(QStringLiteral("PAY_CAFile"), QString(), kConfig).trimmed().toLocal8Bit();
    const QByteArray type = "Content-Type: " + Post.ContentType.toUtf8();
    curl_slist* headers = curl_slist_append(nullptr, type.constData());
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    if (!ca.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // curl does not copy this body, so Post must live until the transfer ends. The explicit size
    // keeps a zero byte from cutting it short.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, Post.Body.constData());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(Post.Body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, msSetting("PAY_ConnectTimeoutMs", 10000));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, msSetting("PAY_TimeoutMs", 30000));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &Answer);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0, sent = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    // Both values must be read before the handle is cleaned up. A failed connection leaves sent at
    // 0; a timeout while waiting for the reply leaves it above 0.
    curl_easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &sent);
    if (MaybeDelivered)
        *MaybeDelivered = sent > 0;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        Error = QStringLiteral("网络通讯失败：") + QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    // Any other status is a failure, redirects included, as curl does not follow them by default.
    // Answer still holds the body received.
    if (status != 200) {
        Error = QStringLiteral("支付网关返回 HTTP %1").arg(status);
        return false;
    }
    return true;
}
