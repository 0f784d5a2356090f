/*
 * Sends the HTTP requests of one call through a single libcurl handle, so cookies set by one
 * answer go out with the next request. Both post and get pass through perform, which checks the
 * scheme, sets the options again, runs the exchange and sorts the outcome into HttpResult. The
 * helpers at the end build addresses and form bodies.
 */
#include "TbHttp.h"
#include "TbText.h"

#include <QList>
#include <QPair>
#include <curl/curl.h>
#include <mutex>

namespace tb {

namespace {

// libcurl may deliver a body in several pieces, so each is appended. Returning a number other than
// the bytes received would make libcurl abort the transfer.
size_t collect(char* data, size_t size, size_t n, void* user)
{
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * n));
    return size * n;
}

void globalInit()
{
    // libcurl's global setup belongs to the process, so it runs once however many clients are
    // created, also from several threads.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

TbHttp::TbHttp(HttpOptions options) : m_options(std::move(options))
{
    globalInit();
    m_curl = curl_easy_init();
    // An empty file name switches on the cookie engine without reading a file.
    if (m_curl)
        curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, ""); // cookies live for this client only
}

TbHttp::~TbHttp()
{
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

HttpResult TbHttp::post(const QString& url, const QByteArray& body, const QByteArray& contentType)
{
    return perform(url, &body, contentType);
}

HttpResult TbHttp::get(const QString& url)
{
    return perform(url, nullptr, QByteArray());
}

// A null body means GET; a non-null one means POST, even when it is empty. Failures are reported
// in the result's error text, and ok is set only for a 2xx answer.
HttpResult TbHttp::perform(const QString& url, const QByteArray* body, const QByteArray& contentType)
{
    HttpResult r;
    if (!m_curl) {
        r.error = QStringLiteral("HTTP client unavailable");
        return r;
    }
    const bool https = url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    const bool http = url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
    if (!https && !(http && m_options.allowPlainHttp)) {
        r.error = http ? QStringLiteral("plain HTTP not allowed: ") + url : QStringLiteral("bad address: ") + url;
        return r;
    }
    CURL* c = m_curl;
    const QByteArray u = url.toUtf8();
    const QByteArray ca = m_options.caFile.toLocal8Bit();
    curl_easy_setopt(c, CURLOPT_URL, u.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, m_options.allowPlainHttp ? "http,https" : "https");
    // A redirect is not followed, so a 302 ends below as the error "HTTP 302".
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_CAINFO, ca.isEmpty() ? nullptr : ca.constData());
    // The lower bound of 1 matters because libcurl takes 0 as "use the default" here and as "no
    // limit" for the total time. With the default options the total is 3000 + 10000 = 13000 ms.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(qMax(1, m_options.connectTimeoutMs)));
    // The whole exchange may take the connect time plus the read time.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(qMax(1, m_options.connectTimeoutMs) + qMax(1, m_options.readTimeoutMs)));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_slist* headers = nullptr;
    if (body) {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // libcurl keeps the pointer and does not copy the data, so body must stay alive until the
        // transfer ends. The explicit size lets it contain zero bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body->constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body->size()));
        const QByteArray typeHeader = QByteArray("Content-Type: ") + contentType;
        headers = curl_slist_append(headers, typeHeader.constData());
        // An empty Expect header stops libcurl from waiting for a "100 Continue" before it sends a
        // larger body.
        headers = curl_slist_append(headers, "Expect:");
    } else {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const CURLcode rc = curl_easy_perform(c);
    // The handle outlives this request, so it must let go of the list before the list is freed.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    if (rc != CURLE_OK) {
        r.error = QString::fromUtf8(curl_easy_strerror(rc));
        // A partial or error body is dropped, so a caller finds body filled only when ok is true;
        // status keeps what the server sent.
        r.body.clear();
    } else if (r.status < 200 || r.status >= 300) {
        r.error = QStringLiteral("HTTP %1").arg(r.status);
        r.body.clear();
    } else {
        r.ok = true;
    }
    return r;
}

QString joinUrl(QString base, const QString& path)
{
    // The path must bring its own slash: "a//" and "/b" give "a/b".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

QByteArray formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray out;
    for (const auto& f : fields) {
        // Each field adds at least "=", so out is empty only before the first one. Fields a=1 and
        // b=2 give "a=1&b=2", in list order.
        if (!out.isEmpty())
            out += '&';
        out += urlValue(f.first) + '=' + urlValue(f.second);
    }
    return out;
}

} // namespace tb
