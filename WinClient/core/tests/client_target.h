#pragma once
// Points the client's connection settings at a test server: its loopback port and account set,
// the server's edition, no failed connects so far.
#include "TestServer.h"
#include "uDataModule.h"
#include "uLocalSettings.h"

namespace clienttest {

inline void aimAt(const testkit::TestServer& server)
{
    EditionCode = QStringLiteral("MV");
    ServerHost = QStringLiteral("127.0.0.1");
    ServerPort = server.port();
    LoginDBName = server.accountSet();
    OfflineDBName = server.accountSet();
    ConnectFailCount = 0;
}

} // namespace clienttest
