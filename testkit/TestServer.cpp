/*
 * Runs a server inside the test process on a temporary data folder and opens its SQLite files
 * directly for fixtures and checks. The constructor creates the account set and then starts the
 * server. A stop() can be followed by another start(), which builds a new server from m_cfg and
 * asks for the port kept in m_port. The SQL methods open a database object of their own on each
 * call and do not go through m_server.
 */
#include "TestServer.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "CallFault.h"
#include "ServerFaults.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TarvoServer.h"
#include <QCryptographicHash>
#include <QThread>
#include <stdexcept>

namespace testkit {
namespace {

// The account set's file as the server opens it: its collations and functions installed.
void openSet(const tarvo::ServerConfig& cfg, const QString& set, tarvo::Db& db)
{
    db.open(tarvo::accountsets::filePath(cfg, set), false);
    tsql::installFunctions(db.handle());
}

} // namespace

TestServer::TestServer(const QString& accountSet) : m_cfg(std::make_unique<tarvo::ServerConfig>()), m_accountSet(accountSet)
{
    m_cfg->dataDir = m_dir.path();
    tarvo::accountsets::create(*m_cfg, accountSet, QStringLiteral("测试账套"));
    if (!start())
        throw std::runtime_error("test server did not start");
}

TestServer::~TestServer()
{
    stop();
    // The switch is set without naming a server, so left on it would go on failing the calls of
    // the next test.
    tarvo::callfault::setEveryCall(false);
}

void failEveryServerCall(bool on) { tarvo::callfault::setEveryCall(on); }

QString TestServer::databaseFile() const { return tarvo::accountsets::filePath(*m_cfg, m_accountSet); }

QString TestServer::edition() const { return m_cfg->edition; }

bool TestServer::requiresLogin() const { return m_cfg->requireLogin; }

void TestServer::setMobileAccountSet(const QString& name) { m_cfg->mobileAccountSet = name; }

void TestServer::stop()
{
    if (m_server)
        m_server->stop();
    // start() makes a new object, and a second stop() finds null and does nothing.
    m_server.reset();
}

bool TestServer::start()
{
    m_server = std::make_unique<tarvo::TarvoServer>(*m_cfg);
    QString err;
    // The same port again after a stop, so a client finds the server where it was.
    for (int attempt = 0; attempt < 50; ++attempt) {
        // m_port is 0 before the first start, which leaves the choice of a free port to the
        // server. 50 tries with 100 ms after each allow at least 5 seconds for an old port to come
        // free.
        if (m_server->start(QString(), m_port, &err)) {
            m_port = m_server->port();
            return true;
        }
        QThread::msleep(100);
    }
    qWarning("test server: %s", qPrintable(err));
    return false;
}

bool TestServer::serveWithoutLogin()
{
    stop();
    // Changed between stop and start, because the new server is built from m_cfg.
    m_cfg->requireLogin = false;
    return start();
}

void TestServer::setAdminCredential(const QString& user, const QString& password)
{
    tarvo::credentials::setAdmin(*m_cfg, user, password);
}

void TestServer::sql(const QString& text) const
{
    tarvo::Db db;
    openSet(*m_cfg, m_accountSet, db);
    db.exec(text);
}

QVariant TestServer::scalar(const QString& text, const QVariantList& binds) const
{
    tarvo::Db db;
    openSet(*m_cfg, m_accountSet, db);
    return db.scalar(text, binds);
}

QByteArray TestServer::rowsDigest() const
{
    tarvo::Db db;
    openSet(*m_cfg, m_accountSet, db);
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Sorted by name, so that the digest does not hang on the order in which the tables were
    // created.
    for (const QVariantList& t : db.rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
        h.addData(t.first().toString().toUtf8());
        // The separator after each value keeps neighbours apart: the values ab, c and a, bc would
        // otherwise give the same digest.
        for (const QVariantList& r : db.rows(QStringLiteral("SELECT * FROM [%1]").arg(t.first().toString())))
            for (const QVariant& v : r)
                h.addData((v.toString() + QLatin1Char('\x1f')).toUtf8());
    }
    return h.result();
}

void TestServer::masterSql(const QString& text) const
{
    tarvo::Db master;
    tarvo::accountsets::openMaster(*m_cfg, master);
    master.exec(text);
}

QVariant TestServer::masterScalar(const QString& text, const QVariantList& binds) const
{
    tarvo::Db master;
    tarvo::accountsets::openMaster(*m_cfg, master);
    return master.scalar(text, binds);
}

} // namespace testkit
