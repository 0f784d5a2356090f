#include "TestServer.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QThread>
#include <stdexcept>

namespace testkit {

TestServer::TestServer(const QString& accountSet) : m_accountSet(accountSet)
{
    m_cfg.dataDir = m_dir.path();
    tarvo::accountsets::create(m_cfg, accountSet, QStringLiteral("测试账套"));
    if (!start())
        throw std::runtime_error("test server did not start");
}

TestServer::~TestServer() { stop(); }

void TestServer::stop()
{
    if (m_server)
        m_server->stop();
    m_server.reset();
}

bool TestServer::start()
{
    m_server = std::make_unique<tarvo::TarvoServer>(m_cfg);
    QString err;
    // The same port again after a stop, so a client finds the server where it was.
    for (int attempt = 0; attempt < 50; ++attempt) {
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
    m_cfg.requireLogin = false;
    return start();
}

void TestServer::setAdminCredential(const QString& user, const QString& password)
{
    tarvo::credentials::setAdmin(m_cfg, user, password);
}

void TestServer::sql(const QString& text) const
{
    tarvo::Db db;
    db.open(tarvo::accountsets::filePath(m_cfg, m_accountSet), false);
    tsql::installFunctions(db.handle());
    db.exec(text);
}

QVariant TestServer::scalar(const QString& text) const
{
    tarvo::Db db;
    db.open(tarvo::accountsets::filePath(m_cfg, m_accountSet), false);
    tsql::installFunctions(db.handle());
    return db.scalar(text);
}

} // namespace testkit
