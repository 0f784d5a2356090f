#pragma once
// A real TarvoServer, in this process, on a free loopback port, with a fresh account set "test".
// Sessions must log in as the server requires: after CheckServerEdition and CheckDatabase,
// VerifyPassword ("00000", "", var Token, var Result) logs in as the administrator, whose
// password is empty in a new account set. serveWithoutLogin() serves sessions without one.
//
// Client tests reach the server's tables and registry through sql(), scalar(), masterSql() and
// masterScalar() here. This header names no server header, so a client test (linked with
// testkit_client) builds without the server's include folders.
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

namespace tarvo {
class TarvoServer;
struct ServerConfig;
} // namespace tarvo

namespace testkit {

class TestServer
{
public:
    explicit TestServer(const QString& accountSet = QStringLiteral("test"));
    ~TestServer();

    quint16 port() const { return m_port; }
    QString accountSet() const { return m_accountSet; }
    QString dataDir() const { return m_dir.path(); }
    // How the server is set up (for the server's own tests; a change counts from the next start).
    tarvo::ServerConfig& config() { return *m_cfg; }
    const tarvo::ServerConfig& config() const { return *m_cfg; }
    QString edition() const;
    bool requiresLogin() const;
    // The account set the mobile app uses, from the next start.
    void setMobileAccountSet(const QString& name);
    // The account set's database file (for a benchmark's direct SQLite baseline).
    QString databaseFile() const;

    // Stops the server (connections drop); start() brings it back on the same port.
    void stop();
    bool start();
    // Restarts the server so that it serves sessions without a login.
    bool serveWithoutLogin();
    // The administrator credential that creating and deleting account sets asks for
    // (the server has none until one is set).
    void setAdminCredential(const QString& user, const QString& password);
    // Runs SQLite SQL directly on the account set's file, bypassing the server (fixtures, checks),
    // with the server's collations and functions; values bind to ? in order.
    void sql(const QString& text) const;
    QVariant scalar(const QString& text, const QVariantList& binds = {}) const;
    // A digest of every row of every table of the account set, for "nothing changed".
    QByteArray rowsDigest() const;
    // The same on the server's registry of account sets (Master.db).
    void masterSql(const QString& text) const;
    QVariant masterScalar(const QString& text, const QVariantList& binds = {}) const;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<tarvo::ServerConfig> m_cfg;
    std::unique_ptr<tarvo::TarvoServer> m_server;
    QString m_accountSet;
    quint16 m_port = 0;
};

} // namespace testkit
