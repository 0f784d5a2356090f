#include "LoopHttp.h"
#include "TempHome.h"

#include <QFile>
#include <QMutex>
#include <QThread>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <map>
#include <chrono>
#include <thread>

namespace testkit {

QList<QPair<QString, QString>> splitForm(const QByteArray& body)
{
    QList<QPair<QString, QString>> out;
    // Splitting an empty body would yield one empty part, and so a pair of empty strings.
    if (body.isEmpty())
        return out;
    for (const QByteArray& part : body.split('&')) {
        // Only the first = separates: a=b=c gives a and b=c. A part without one becomes a key with
        // an empty value.
        const int eq = int(part.indexOf('='));
        QByteArray k = eq < 0 ? part : part.left(eq), v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        // Plus signs turn into spaces before percent-decoding. The other way round, %2B would
        // become a plus and then wrongly a space.
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(QByteArray::fromPercentEncoding(k)), QString::fromUtf8(QByteArray::fromPercentEncoding(v))});
    }
    return out;
}

// ---- test CA ---------------------------------------------------------------------------

namespace {

void addExt(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ex = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    X509_add_ext(cert, ex, -1);
    // X509_add_ext stores a copy, so this one is still ours to free.
    X509_EXTENSION_free(ex);
}

// With a null issuer and issuerKey the certificate is self-signed: it names itself as issuer and
// is signed with its own key. The caller owns the result and frees it.
X509* makeCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long serial, bool ca)
{
    X509* c = X509_new();
    // The field counts from zero, so 2 means version 3, which extensions require.
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
    // Valid from an hour ago until a day from now, in seconds; the early start tolerates small
    // clock differences.
    X509_gmtime_adj(X509_getm_notBefore(c), -3600);
    X509_gmtime_adj(X509_getm_notAfter(c), 86400);
    X509_set_pubkey(c, key);
    X509_NAME* name = X509_get_subject_name(c);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name);
    if (ca) {
        addExt(c, c, NID_basic_constraints, "critical,CA:TRUE");
        addExt(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExt(c, issuer, NID_basic_constraints, "CA:FALSE");
        // Clients connect by address, so the name check needs an IP entry rather than a DNS name.
        addExt(c, issuer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    // Must stay last: the signature covers the fields and extensions set above.
    X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256());
    return c;
}

// Pass null for the part to leave out. The key is written without a passphrase, so the server can
// load it unattended.
void writePem(const QString& path, X509* cert, EVP_PKEY* key)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (cert)
        PEM_write_X509(f, cert);
    if (key)
        PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(f);
}

} // namespace

struct LoopServer::Impl {
    testkit::TempHome certDir;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;
    bool https = false;
    // Guards requests, scripts, served and handlers.
    mutable QMutex mutex;
    QList<Request> requests;
    std::map<QString, QStringList> scripts;
    // Scripted answers given per path since the last script() call for it.
    std::map<QString, int> served;
    std::map<QString, LoopServer::Handler> handlers;

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        QString answer;
        {
            QMutexLocker<QMutex> lock(&mutex);
            QStringList params;
            // Rebuilt from decoded parameters, so order and escaping may differ from the raw
            // query.
            for (const auto& [k, v] : req.params)
                params << QString::fromStdString(k) + '=' + QString::fromStdString(v);
            r.query = params.join('&');
            r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
            for (const auto& [k, v] : req.headers)
                r.headers << qMakePair(QString::fromStdString(k), QString::fromStdString(v));
            r.body = QByteArray::fromStdString(req.body);
            if (r.contentType.startsWith(QLatin1String("application/x-www-form-urlencoded")))
                r.form = splitForm(r.body);
            requests << r;
            const auto h = handlers.find(r.path);
            if (h != handlers.end()) {
                // Copied, then run with the mutex released: the handler may call script() or
                // requests() without deadlock, and a slow one does not hold up other requests.
                LoopServer::Handler fn = h->second;
                lock.unlock();
                int status = 200;
                QByteArray body;
                fn(r, status, body);
                res.status = status;
                res.set_content(body.toStdString(), "text/plain;charset=utf-8");
                return;
            }
            const auto it = scripts.find(r.path);
            if (it != scripts.end() && !it->second.isEmpty()) {
                // The last answer repeats: with two answers, the third request has n = 2 and gets
                // index 1.
                const int n = served[r.path]++;
                answer = it->second.at(qMin(n, int(it->second.size()) - 1));
            }
        }
        int status = 200;
        // Prefixes are read in this order, outside the lock: "@SLEEP:200@@STATUS:503@busy" waits
        // 200 ms, then sends 503 with the body busy. With the status first, the sleep prefix would
        // stay in the body.
        if (answer.startsWith(QLatin1String("@SLEEP:"))) {
            const int end = int(answer.indexOf('@', 1));
            QThread::msleep(ulong(answer.mid(7, end - 7).toInt()));
            answer = answer.mid(end + 1);
        }
        if (answer.startsWith(QLatin1String("@STATUS:"))) {
            const int end = int(answer.indexOf('@', 1));
            status = answer.mid(8, end - 8).toInt();
            answer = answer.mid(end + 1);
        }
        res.status = status;
        res.set_content(answer.toStdString(), "application/json;charset=utf-8");
    }
};

LoopServer::LoopServer(bool https) : d(std::make_unique<Impl>())
{
    d->https = https;
    if (https) {
        EVP_PKEY* caKey = EVP_RSA_gen(2048);
        EVP_PKEY* srvKey = EVP_RSA_gen(2048);
        X509* ca = makeCert(caKey, "Tillbridge Test CA", nullptr, nullptr, 1, true);
        X509* srv = makeCert(srvKey, "127.0.0.1", ca, caKey, 2, false);
        writePem(d->certDir.file("ca.pem"), ca, nullptr);
        writePem(d->certDir.file("server.pem"), srv, nullptr);
        writePem(d->certDir.file("server.key"), nullptr, srvKey);
        X509_free(ca);
        X509_free(srv);
        EVP_PKEY_free(caKey);
        EVP_PKEY_free(srvKey);
        d->server = std::make_unique<httplib::SSLServer>(QFile::encodeName(d->certDir.file("server.pem")).constData(),
                                                         QFile::encodeName(d->certDir.file("server.key")).constData());
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    auto h = [this](const httplib::Request& req, httplib::Response& res) { d->handle(req, res); };
    d->server->Get(".*", h);
    d->server->Post(".*", h);
    // Binding before the thread starts means the port is known when the constructor returns.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
    // stop() does nothing until the accept loop runs: a test that ends at once would otherwise
    // wait forever for the thread in the destructor.
    for (int i = 0; i < 5000 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopServer::~LoopServer()
{
    // The thread uses Impl, so it has to be stopped and joined before the members go.
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString LoopServer::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->https ? QStringLiteral("https") : QStringLiteral("http")).arg(d->port);
}

// Written only for an https server; otherwise the path names no file.
QString LoopServer::caFile() const { return d->certDir.file("ca.pem"); }

void LoopServer::script(const QString& path, const QStringList& answers)
{
    QMutexLocker lock(&d->mutex);
    d->scripts[path] = answers;
    // A new script starts again from its first answer.
    d->served[path] = 0;
}

void LoopServer::handle(const QString& path, Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->handlers[path] = std::move(handler);
}

// Makes a CA that has signed no server certificate, so a client trusting only this one should
// reject LoopServer. The folder must exist; a ca.pem already in it is overwritten.
QString makeStrayCa(const QString& folder)
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* ca = makeCert(key, "Stray Test CA", nullptr, nullptr, 7, true);
    const QString path = folder + QStringLiteral("/ca.pem");
    writePem(path, ca, nullptr);
    X509_free(ca);
    EVP_PKEY_free(key);
    return path;
}

QList<Request> LoopServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    // Returns a copy taken under the lock, so later requests do not change it.
    return d->requests;
}

QList<Request> LoopServer::requests(const QString& path) const
{
    QList<Request> out;
    // Takes no lock itself: requests() does, and the mutex is not recursive.
    for (const Request& r : requests())
        if (r.path == path)
            out << r;
    return out;
}

} // namespace testkit
