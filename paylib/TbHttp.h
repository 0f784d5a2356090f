#pragma once
#include <QByteArray>
#include <QString>

typedef void CURL;

namespace tb {

struct HttpOptions {
    int connectTimeoutMs = 3000;
    int readTimeoutMs = 10000;
    QString caFile;         // empty: the system's trusted CAs
    bool allowPlainHttp = false;
};

struct HttpResult {
    bool ok = false;        // a 2xx answer arrived in time
    long status = 0;
    QByteArray body;
    QString error;          // why not ok (transport error, refused scheme, HTTP status)
};

// One HTTP(S) client for the requests of one call, with its own cookie store. TLS peers
// are always verified; plain http:// is refused unless the options allow it.
class TbHttp
{
public:
    explicit TbHttp(HttpOptions options);
    ~TbHttp();
    TbHttp(const TbHttp&) = delete;
    TbHttp& operator=(const TbHttp&) = delete;

    HttpResult post(const QString& url, const QByteArray& body, const QByteArray& contentType);
    HttpResult get(const QString& url);

private:
    HttpResult perform(const QString& url, const QByteArray* body, const QByteArray& contentType);
    HttpOptions m_options;
    CURL* m_curl = nullptr;
};

// A configured base address (trailing slashes dropped) followed by a path.
QString joinUrl(QString base, const QString& path);

// Form body "name=value&..." with every name and value URL-encoded (UTF-8).
QByteArray formBody(const QList<QPair<QString, QString>>& fields);

} // namespace tb
