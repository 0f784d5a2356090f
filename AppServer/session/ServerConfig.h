#pragma once
#include <QString>

namespace tarvo {

// How one server process is set up.
struct ServerConfig
{
    QString dataDir;                          // Master.db, one .db per account set, Backup/, Data/
    quint32 maxFrame = 256u * 1024u * 1024u;  // larger frames close the connection
    QString edition = QStringLiteral("MV");   // the edition code this server serves
    // Whether a session must verify a password before calling anything but the login methods.
    bool requireLogin = false;
};

} // namespace tarvo
