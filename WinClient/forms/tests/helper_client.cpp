/*
 * Sets up the client session that form tests run in, kept in the global DataModule1. ConnectClient
 * must fill the host, port, account set and edition before it connects, and then logs in.
 * OperatorRights replaces the operator and rights string while it lives and puts them back
 * afterwards.
 */
#include "helper_client.h"
#include "Dispatch.h"
#include "uFormsData.h"
#include "uLocalSettings.h"

namespace formstest {

bool ConnectClient(testkit::TestServer& server)
{
    ServerHost = QStringLiteral("127.0.0.1");
    ServerPort = server.port();
    LoginDBName = server.accountSet();
    EditionCode = server.config().edition;
    DataModule1 = new TDataModule1;
    if (!DataModule1->Connect(false))
        return false;
    DataModule1->OperatorID = QStringLiteral("00000");
    DataModule1->OperatorName = QStringLiteral("系统管理员");
    DataModule1->CompanyID = QStringLiteral("00000");
    // When numberOf gives 0 there is no password call to make, and the connection alone counts as
    // success.
    const int verify = disp::numberOf(QStringLiteral("VerifyPassword"));
    if (verify == 0)
        return true;
    QString token;
    int result = -1;
    return DataModule1->TryCall(verify, QStringLiteral("00000"), QString(), Var(token), Var(result)) && result >= 0;
}

void DisconnectClient()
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
    // Any ID other than 00000 makes CheckRight consult the rights string.
    DataModule1->OperatorID = QStringLiteral("00001");
    DataModule1->LimitString.clear();
    for (const auto& [m, op] : allowed)
        allow(m, op);
}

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

void OperatorRights::allow(int module, int operation, bool on)
{
    QString& rights = DataModule1->LimitString;
    const int position = module * 7 + operation;
    // Padding with '0' keeps skipped positions refused: module 2, operation 3 needs 17 characters
    // and sets index 16.
    if (rights.size() < position)
        rights = rights.leftJustified(position, QLatin1Char('0'));
    rights[position - 1] = on ? QLatin1Char('1') : QLatin1Char('0');
}

} // namespace formstest
