#pragma once
// Login passwords of every account set, salted and hashed (PBKDF2-HMAC-SHA256), kept in the data
// folder's Credentials.db. That file is never attached to a session's connection, so no client
// SQL can reach it, and no method returns what it holds.
#include "ServerConfig.h"
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace tarvo::credentials {

struct Entry
{
    QString user;
    QByteArray salt, hash;
    int iterations = 0;
};

QString path(const ServerConfig& cfg);

// Whether the password is the user's. A user without a stored password has the empty one (a new
// account set's administrator, a newly added user). Compared in constant time; after repeated
// failures for the same user the answer comes only after a short delay.
bool verify(const ServerConfig& cfg, const QString& database, const QString& user, const QString& password);
// A new password for the user, salted and hashed on the bounded hash pool (an empty password
// gives an entry without a hash). Slow: done before any lock of the books is taken.
Entry hashed(const QString& user, const QString& password);
// Stores what hashed() made (an entry without a hash removes the stored password); quick.
void store(const ServerConfig& cfg, const QString& database, const Entry& e);
// Both: stores a new password for the user (an empty password removes the stored one).
void set(const ServerConfig& cfg, const QString& database, const QString& user, const QString& password);
// Forgets one user's password, or every password of the account set when user is empty.
void remove(const ServerConfig& cfg, const QString& database, const QString& user = QString());
// A user's login moved to another id with its record (moving or merging the person): the
// password stored under `from` is stored under `to` too (none stored: none under `to` either).
// Called before the account set's change is committed; the old id's is removed after it.
void carry(const ServerConfig& cfg, const QString& database, const QString& from, const QString& to);
// Forgets every stored password of the account set whose user is not one of `users` (what a
// move or merge cut short by a crash left under an id that is no user).
void keepOnly(const ServerConfig& cfg, const QString& database, const QStringList& users);
// Every stored password of an account set, for backups; and the reverse.
QList<Entry> entries(const ServerConfig& cfg, const QString& database);
void restore(const ServerConfig& cfg, const QString& database, const QList<Entry>& rows);

// The administrator credential that creating and deleting account sets needs. The server has no
// built-in one: without the file (ServerConfig::adminCredentialFile, else "admin.credential" in
// the data folder) every such request is refused.
QString adminFile(const ServerConfig& cfg);
void setAdmin(const ServerConfig& cfg, const QString& user, const QString& password);
bool verifyAdmin(const ServerConfig& cfg, const QString& user, const QString& password);

// Resume tokens: a verified login gets one, and a later connection that presents it acts for the
// same operator on the same account set without the password again, also after this server was
// restarted. Only a hash of each token is kept, beside the passwords; each expires after
// ServerConfig::resumeTokenLifetime seconds. A new password for the user (or forgetting it, or
// the account set) withdraws the user's tokens; logging out withdraws the session's own.
QString issueResumeToken(const ServerConfig& cfg, const QString& database, const QString& user, const QString& company);
// True and the token's user and company when it is known, unexpired and of that account set.
bool takeUpResumeToken(const ServerConfig& cfg, const QString& database, const QString& token, QString& user,
                       QString& company);
void revokeResumeToken(const ServerConfig& cfg, const QString& token);

// The hash of a password with a salt (exposed for tests).
QByteArray hashPassword(const QString& password, const QByteArray& salt, int iterations);

} // namespace tarvo::credentials
