#pragma once
// Connects the client's data module to a test server, logged in as the administrator.
#include "TestServer.h"
#include <QString>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace formstest {

// Creates DataModule1, connects it to the server and logs in; false when any step failed.
bool ConnectClient(testkit::TestServer& server);
// Frees DataModule1.
void DisconnectClient();

} // namespace formstest
