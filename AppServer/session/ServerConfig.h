#pragma once
#include <QString>

namespace tarvo {

// How one server process is set up.
struct ServerConfig
{
    QString dataDir;                          // Master.db, one .db per account set, Backup/, Demo/, Data/
    quint32 maxFrame = 256u * 1024u * 1024u;  // larger frames close the connection
    // Before a password is verified only the hello, the wizard's calls and the login travel:
    // all of them small.
    quint32 preLoginMaxFrame = 64u * 1024u;
    // Connections served at once, and of them from one address; the next one is told so and
    // closed.
    int maxConnections = 256;
    int maxConnectionsPerAddress = 64;
    // The hello must be complete this long after the connection opened; afterwards a connection
    // with nothing to say for idleTimeoutMs is closed, and a frame once begun must be complete
    // within frameTimeoutMs.
    int helloTimeoutMs = 10000;
    int idleTimeoutMs = 60 * 60 * 1000;
    int frameTimeoutMs = 120000;
    // How long one call's SQL may run: before login, and for a logged-in operator.
    int preLoginStatementMs = 2000;
    int statementTimeoutMs = 300000;
    // A save group (BeginSaveGroup … EndSaveGroup) holds the write lock from its first admitted
    // write: the server rolls it back when its client sends no call for saveGroupIdleMs (shorter
    // than the writers' 10 s wait for the lock, so a waiting write gets through) or when it has
    // held the lock for saveGroupMaxMs.
    int saveGroupIdleMs = 5000;
    int saveGroupMaxMs = 60000;
    // The write-ahead log of an account set is made to start over once this many pages long,
    // even under writers that never pause (the writers then wait for one short copy and its
    // syncs); between writers' turns it starts over as soon as it has been copied whole.
    int logStartOverPages = 16000;
    // The longest text or blob a statement may make, and the largest result a call may prepare
    // for a provider; a connection keeps at most maxProviders provider slots.
    int sqlLengthLimit = 64 * 1024 * 1024;
    qint64 maxPacket = 128 * 1024 * 1024;
    int maxProviders = 32;
    // Failed passwords tolerated, server-wide, within loginWindowSecs: per user of an account
    // set and per source address. Beyond them further tries are refused until the window passes.
    int loginFailuresPerUser = 10;
    int loginFailuresPerAddress = 30;
    int loginWindowSecs = 600;
    // Disk: no account set is created or restored and no backup written while the data folder's
    // disk has less than this free; a restore before login (the wizard's demo) adds no set once
    // the server holds setsBeforeLogin sets.
    qint64 minFreeDiskMB = 512;
    int setsBeforeLogin = 50;
    QString edition = QStringLiteral("MV");   // the edition code this server serves
    QString version = QStringLiteral("9.23"); // the client version this server serves
    // Whether a session must verify a password before calling anything but the login methods.
    bool requireLogin = true;
    // The file of the administrator credential that creating and deleting account sets needs;
    // empty = "admin.credential" in the data folder. No file: such requests are refused.
    QString adminCredentialFile;
    // The account set the mobile app uses; empty = none.
    QString mobileAccountSet;
    // Seconds a login's resume token stays good for reconnects.
    qint64 resumeTokenLifetime = 24 * 3600;
    // The serial device of the GSM modem that sends SMS; empty = none. Each modem command waits
    // at most smsModemTimeoutMs for its answer.
    QString smsModemDevice;
    int smsModemTimeoutMs = 5000;
};

} // namespace tarvo
