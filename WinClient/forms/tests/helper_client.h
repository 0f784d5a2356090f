#pragma once
// Connects the client's data module to a test server, logged in as the administrator.
#include "TestServer.h"
#include <QList>
#include <QString>
#include <utility>
#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace formstest {

// Creates DataModule1, connects it to the server and logs in; false when any step failed.
bool ConnectClient(testkit::TestServer& server);
// Frees DataModule1.
void DisconnectClient();

// For its lifetime the session is a limited operator holding exactly the given rights
// (module, operation); DataModule1 is made (unconnected) when there is none.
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

} // namespace formstest
