#include "PayTestKit.h"

#include "MerxSecret.h"
#include "TbSettings.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <map>
#include <thread>

namespace paytest {

Script& Script::get()
{
    static Script s;
    return s;
}

void Script::reset() { *this = Script(); }

namespace {

int seamAsk(const char* kind, const char* caption, const char* prompt, char* answer, int size)
{
    Script& s = Script::get();
    s.asked.append({QString::fromUtf8(kind), QString::fromUtf8(caption), QString::fromUtf8(prompt)});
    if (s.answers.empty())
        return 0;
    const auto a = s.answers.front();
    s.answers.pop_front();
    const QByteArray b = a.second.toUtf8();
    std::strncpy(answer, b.constData(), size_t(size - 1));
    answer[size - 1] = 0;
    return a.first;
}

void seamMessage(const char* caption, const char* text)
{
    Script::get().messages << QString::fromUtf8(caption) + QLatin1Char('|') + QString::fromUtf8(text);
}

void seamSleep(int ms)
{
    Script::get().sleeps << ms;
    if (auto hook = Script::get().onSleep) {
        Script::get().onSleep = nullptr; // once
        hook();
    }
}

long long seamNow() { return Script::get().nowMs; }

int seamPrint(int route, const char* printer, const char* bytes, int len)
{
    if (!Script::get().printAccept)
        return 0;
    Script::get().printed << qMakePair(route, QByteArray(bytes, len));
    Script::get().printers << QString::fromUtf8(printer);
    return 1;
}

const TillbridgeSeam g_seam{1, seamAsk, seamMessage, seamSleep, seamNow, seamPrint};

} // namespace

} // namespace paytest

// Resolved by the payment library (linked in or loaded) and by the stand-ins.
extern "C" const TillbridgeSeam* merx_tillbridge_seam() { return &paytest::g_seam; }

extern "C" const char* kelsapi_standin_call(const char* uid, const char* key, const char* method, const char* params,
                                            const char* extra)
{
    auto& s = paytest::Script::get();
    const QString m = tb::fromGbk(method), p = tb::fromGbk(params);
    s.kelCalls << tb::fromGbk(uid) + '|' + tb::fromGbk(key) + '|' + m + '|' + p + '|' + tb::fromGbk(extra);
    s.kelAnswer = s.kel ? tb::toGbk(QString::fromUtf8(s.kel(m, p))).toStdString() : std::string();
    return s.kelAnswer.c_str();
}

extern "C" const char* cashbar_standin_call(const char* entry, const char* arg)
{
    auto& s = paytest::Script::get();
    const QString e = QString::fromUtf8(entry), a = QString::fromUtf8(arg);
    s.cashbarCalls << e + '|' + a;
    s.cashbarAnswer = s.cashbar ? s.cashbar(e, a).toStdString() : std::string();
    return s.cashbarAnswer.c_str();
}

namespace paytest {

PayFolder::PayFolder()
{
    qputenv("MERXDESK_HOME", QFile::encodeName(m_host.path()));
    setSecretKeyFile(QString());
    qputenv("MERX_SECRET_KEY_FILE", QFile::encodeName(m_host.file("secret/key")));
    Script::get().reset();
}

PayFolder::~PayFolder()
{
    QDir::setCurrent(QDir::tempPath()); // the library moved into its folder
    Script::get().reset();
}

void PayFolder::set(const QString& section, const QString& key, const QString& value) const
{
    TIniFile ini = tb::settingsFile(this->ini());
    ini.WriteString(section, key, value);
}

void PayFolder::install(const QString& builtFile, const QString& dllName) const
{
    QString base = dllName;
    base.chop(4);
    const QString target = m_lib.file(QStringLiteral("lib") + base + QStringLiteral(".so"));
    QFile::remove(target);
    QFile::copy(builtFile, target);
}

QStringList PayFolder::logLines(const QDateTime& month) const
{
    const QDateTime t = month.isValid() ? month
        : Script::get().nowMs ? QDateTime::fromMSecsSinceEpoch(Script::get().nowMs, Qt::UTC).toLocalTime()
                              : QDateTime::currentDateTime();
    QFile f(m_host.file(QStringLiteral("Log/") + t.toString(QStringLiteral("yyyyMM")) + QStringLiteral("/UlmPay.log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString& line : tb::fromGbk(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        out << line.mid(19); // "yyyy-MM-dd HH:mm:ss"
    return out;
}

QString PayFolder::rawSettings() const
{
    QFile f(ini());
    return f.open(QIODevice::ReadOnly) ? tb::fromGbk(f.readAll()) : QString();
}

qint64 fixedTime(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toMSecsSinceEpoch();
}

QList<QPair<QString, QString>> splitForm(const QByteArray& body)
{
    QList<QPair<QString, QString>> out;
    if (body.isEmpty())
        return out;
    for (const QByteArray& part : body.split('&')) {
        const int eq = int(part.indexOf('='));
        QByteArray k = eq < 0 ? part : part.left(eq), v = eq < 0 ? QByteArray() : part.mid(eq + 1);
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
    X509_EXTENSION_free(ex);
}

X509* makeCert(EVP_PKEY* key, const char* cn, X509* issuer, EVP_PKEY* issuerKey, long serial, bool ca)
{
    X509* c = X509_new();
    X509_set_version(c, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c), serial);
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
        addExt(c, issuer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    X509_sign(c, issuerKey ? issuerKey : key, EVP_sha256());
    return c;
}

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
    mutable QMutex mutex;
    QList<Request> requests;
    std::map<QString, QStringList> scripts;
    std::map<QString, int> served;

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        Request r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        QString answer;
        {
            QMutexLocker lock(&mutex);
            QStringList params;
            for (const auto& [k, v] : req.params)
                params << QString::fromStdString(k) + '=' + QString::fromStdString(v);
            r.query = params.join('&');
            r.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
            r.body = QByteArray::fromStdString(req.body);
            if (r.contentType.startsWith(QLatin1String("application/x-www-form-urlencoded")))
                r.form = splitForm(r.body);
            requests << r;
            const auto it = scripts.find(r.path);
            if (it != scripts.end() && !it->second.isEmpty()) {
                const int n = served[r.path]++;
                answer = it->second.at(qMin(n, int(it->second.size()) - 1));
            }
        }
        int status = 200;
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
    d->port = d->server->bind_to_any_port("127.0.0.1");
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
}

LoopServer::~LoopServer()
{
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

QString LoopServer::base() const
{
    return QStringLiteral("%1://127.0.0.1:%2").arg(d->https ? QStringLiteral("https") : QStringLiteral("http")).arg(d->port);
}

QString LoopServer::caFile() const { return d->certDir.file("ca.pem"); }

void LoopServer::script(const QString& path, const QStringList& answers)
{
    QMutexLocker lock(&d->mutex);
    d->scripts[path] = answers;
    d->served[path] = 0;
}

QList<Request> LoopServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

QList<Request> LoopServer::requests(const QString& path) const
{
    QList<Request> out;
    for (const Request& r : requests())
        if (r.path == path)
            out << r;
    return out;
}

} // namespace paytest
