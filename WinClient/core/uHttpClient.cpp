/*
 * Performs one blocking HTTP exchange per call on a fresh libcurl handle and encodes form values
 * for request bodies. The answer's body is gathered by curlWrite while the transfer runs; status,
 * failure text and delivery flag are filled in afterwards.
 */
#include "uHttpClient.h"
#include <curl/curl.h>

namespace {

size_t curlWrite(char* p, size_t s, size_t n, void* ud)
{
    // libcurl takes any other count than the bytes it offered as a write error and ends the
    // transfer.
    static_cast<QByteArray*>(ud)->append(p, qsizetype(s * n));
    return s * n;
}

} // namespace

bool HttpRequest(const THttpRequest& Request, THttpAnswer& Answer)
{
    // A reused answer would otherwise keep its old body, and curlWrite would append to it.
    Answer = THttpAnswer();
    CURL* c = curl_easy_init();
    if (!c) {
        Answer.Reason = QStringLiteral("HTTP client unavailable");
        return false;
    }
    const QByteArray url = Request.Url.toUtf8();
    const QByteArray ca = Request.CaFile.toLocal8Bit();
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : Request.Headers)
        headers = curl_slist_append(headers, QByteArray(name + ": " + value).constData());
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Time-outs work without signals, which would disturb a program with several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, curlWrite);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &Answer.Body);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(Request.ConnectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(Request.TimeoutMs));
    if (!Request.CaFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (Request.Post) {
        // libcurl keeps this pointer without copying, so Request.Body must stay unchanged until
        // the transfer ends. The size is given so that a zero byte does not cut the body short.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, Request.Body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(Request.Body.size()));
    }
    if (headers)
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(c);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &Answer.Status);
    long connected = 0;
    // Despite its name, connected receives the number of request bytes sent; above 0, the peer may
    // have seen the request, on success as well.
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &connected);
    curl_easy_cleanup(c);
    curl_slist_free_all(headers);
    Answer.MaybeDelivered = connected > 0;
    if (rc != CURLE_OK) {
        Answer.Reason = error[0] ? QString::fromUtf8(error) : QString::fromUtf8(curl_easy_strerror(rc));
        return false;
    }
    // Redirects are not followed, so a 302 ends here as "HTTP 302", with its body kept.
    if (Answer.Status < 200 || Answer.Status > 299) {
        Answer.Reason = QStringLiteral("HTTP %1").arg(Answer.Status);
        return false;
    }
    return true;
}

QByteArray FormEncode(const QByteArray& Bytes)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(Bytes.size() * 3);
    for (const char ch : Bytes) {
        // Unsigned, because a negative char would give a negative index into hex; byte 0xE4
        // becomes "%E4".
        const unsigned char b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'))
            out += char(b);
        else if (b == ' ')
            out += '+';
        else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}
