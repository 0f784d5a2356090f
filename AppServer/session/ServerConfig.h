#pragma once
#include <QString>

namespace tarvo {

// How one server process is set up.
struct ServerConfig
{
    QString dataDir;                          // Master.db, one .db per account set, Backup/, Demo/, Data/
    quint32 maxFrame = 256u * 1024u * 1024u;  // larger frames close the connection
    QString edition = QStringLiteral("MV");   // the edition code this server serves
    QString version = QStringLiteral("9.23"); // the client version this server serves
    // Whether a session must verify a password before calling anything but the login methods.
    bool requireLogin = true;
    // The file of the administrator credential that creating and deleting account sets needs;
    // empty = "admin.credential" in the data folder. No file: such requests are refused.
    QString adminCredentialFile;
    // The account set the mobile app uses; empty = none.
    QString mobileAccountSet;
    // The serial device of the GSM modem that sends SMS; empty = none. Each modem command waits
    // at most smsModemTimeoutMs for its answer.
    QString smsModemDevice;
    int smsModemTimeoutMs = 5000;
};

} // namespace tarvo
