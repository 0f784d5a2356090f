/*
 * Drives the client's global connection settings and its data module for tests. The settings are
 * aimed first, then the module connects, and only then is the operator verified. OperatorRights
 * works on the same global module, so it must not outlive a disconnectClient call.
 */
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"

namespace testkit {

void aimClientAt(const TestServer& server)
{
    EditionCode = server.edition();
    ServerHost = QStringLiteral("127.0.0.1");
    ServerPort = server.port();
    LoginDBName = server.accountSet();
    OfflineDBName = server.accountSet();
    ConnectFailCount = 0;
    SessionResumeToken.clear();
}

bool verifyOperator(TDataModule1& dm, const QString& person, const QString& password)
{
    QString token;
    // Starting at -1 keeps a result that was never filled in from passing as 0, which means
    // accepted.
    int result = -1;
    return dm.TryCall(disp::VerifyPassword, person, password, Var(token), Var(result)) && result == 0;
}

bool logInClient(TDataModule1& dm, const TestServer& server, const ClientLogin& as)
{
    aimClientAt(server);
    if (!dm.Connect(false))
        return false;
    dm.OperatorID = as.person;
    dm.OperatorName = as.name;
    dm.CompanyID = as.company;
    if (!server.requiresLogin())
        return true;
    if (!as.resumable)
        return verifyOperator(dm, as.person, as.password);
    int result = -1;
    return dm.VerifyLogin(as.person, as.password, result) && result == 0;
}

bool logInThrough(TDataModule1& dm, quint16 via, const ClientLogin& as)
{
    // The old connection is closed first, so that Connect has to use the new port.
    dm.ComConnect->Close();
    ServerPort = via;
    int result = -1;
    return dm.Connect(false) && dm.VerifyLogin(as.person, as.password, result) && result == 0;
}

bool connectClient(const TestServer& server, const ClientLogin& as)
{
    DataModule1 = new TDataModule1;
    return logInClient(*DataModule1, server, as);
}

void disconnectClient()
{
    delete DataModule1;
    DataModule1 = nullptr;
}

OperatorRights::OperatorRights(const QList<std::pair<int, int>>& allowed)
{
    if (!DataModule1) {
        DataModule1 = new TDataModule1;
        m_ownsModule = true;
    }
    m_operator = DataModule1->OperatorID;
    m_limit = DataModule1->LimitString;
    DataModule1->OperatorID = QStringLiteral("00001");
    DataModule1->LimitString.clear();
    for (const auto& [m, op] : allowed)
        allow(m, op);
}

// A module made here is freed whole; a borrowed one gets its former operator and rights back.
OperatorRights::~OperatorRights()
{
    if (m_ownsModule) {
        delete DataModule1;
        DataModule1 = nullptr;
        return;
    }
    DataModule1->OperatorID = m_operator;
    DataModule1->LimitString = m_limit;
}

// Rights are one string of 0 and 1 with seven places per module, counted from 1. Module 2,
// operation 3 is place 2 * 7 + 3 = 17, index 16. A shorter string is first filled up with 0, so
// the places between stay denied.
void OperatorRights::allow(int module, int operation, bool on)
{
    QString& rights = DataModule1->LimitString;
    const int position = module * 7 + operation;
    if (rights.size() < position)
        rights = rights.leftJustified(position, QLatin1Char('0'));
    rights[position - 1] = on ? QLatin1Char('1') : QLatin1Char('0');
}

} // namespace testkit
