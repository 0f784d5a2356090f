#pragma once
// A real TarvoServer, in this process, on a free loopback port, with a fresh account set "test".
// Sessions must log in as the server requires: after CheckServerEdition and CheckDatabase,
// VerifyPassword ("00000", "", var Token, var Result) logs in as the administrator, whose
// password is empty in a new account set. serveWithoutLogin() serves sessions without one.
#include "TarvoServer.h"
#include <QTemporaryDir>
#include <memory>

namespace testkit {

class TestServer
{
public:
    explicit TestServer(const QString& accountSet = QStringLiteral("test"));
    ~TestServer();

    quint16 port() const { return m_port; }
    QString accountSet() const { return m_accountSet; }
    QString dataDir() const { return m_dir.path(); }
    tarvo::ServerConfig& config() { return m_cfg; }

    // Stops the server (connections drop); start() brings it back on the same port.
    void stop();
    bool start();
    // Restarts the server so that it serves sessions without a login.
    bool serveWithoutLogin();
    // The administrator credential that creating and deleting account sets asks for
    // (the server has none until one is set).
    void setAdminCredential(const QString& user, const QString& password);
    // Runs SQLite SQL directly on the account set's file, bypassing the server (fixtures, checks).
    void sql(const QString& text) const;
    QVariant scalar(const QString& text) const;

private:
    QTemporaryDir m_dir;
    tarvo::ServerConfig m_cfg;
    std::unique_ptr<tarvo::TarvoServer> m_server;
    QString m_accountSet;
    quint16 m_port = 0;
};

} // namespace testkit
