#pragma once
// The client's side of a test server: the connection settings aimed at it and the data module
// connected and logged in the way the login wizard leaves it. Every client test that needs a
// session gets it here.
#include "PrintQt.h"
#include "TestServer.h"
#include <QList>
#include <QString>
#include <utility>

class TDataModule1;

namespace testkit {

// Who logs in, and how. The defaults are the administrator of a new account set.
struct ClientLogin
{
    QString person = QStringLiteral("00000");
    QString password;                           // empty in a new account set
    QString company = QStringLiteral("00000");
    QString name = QStringLiteral("系统管理员");  // the operator's name as the wizard shows it
    // true: through the data module's own VerifyLogin, which keeps the token a reconnect
    // presents. false: a plain VerifyPassword call that leaves no token behind for the next
    // test's server, which would not know it.
    bool resumable = false;
};

// Points the client's connection settings at the server: loopback, its port, its account set
// (online and offline) and edition; no failed connects so far and no session to resume.
void aimClientAt(const TestServer& server);

// Aims at the server, connects dm, sets operator and company and verifies the password (not
// asked when the server serves without a login). False when any step failed.
bool logInClient(TDataModule1& dm, const TestServer& server, const ClientLogin& as = {});

// On a connected session: verifies another operator's password, so the session acts for them.
bool verifyOperator(TDataModule1& dm, const QString& person, const QString& password);

// Connects dm again to the loopback port `via` (a proxy in front of the server) and verifies the
// password the resumable way, so a call cut there reconnects as the same operator. The caller
// aims back at the server (aimClientAt) when done.
bool logInThrough(TDataModule1& dm, quint16 via, const ClientLogin& as = {});

// Makes DataModule1 and logs it in with logInClient.
bool connectClient(const TestServer& server, const ClientLogin& as = {});
// Frees DataModule1.
void disconnectClient();

// For its lifetime the session is a limited operator holding exactly the given rights
// (module, operation) on the client's side; DataModule1 is made (unconnected) when there is none.
class OperatorRights
{
public:
    explicit OperatorRights(const QList<std::pair<int, int>>& allowed = {});
    ~OperatorRights();
    void allow(int module, int operation, bool on = true);

private:
    bool m_ownsModule = false;
    QString m_operator, m_limit;
};

} // namespace testkit
