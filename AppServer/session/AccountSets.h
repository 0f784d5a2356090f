#pragma once
// The data folder: the master registry and one SQLite file per account set, the backup and demo
// folders. Every name a client sends is checked here, so nothing is read or written outside them.
#include "ServerConfig.h"
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <mutex>

namespace tarvo {
class Db;

namespace accountsets {

QString masterPath(const ServerConfig& cfg);
// True for a name a client may use for an account set: letters, digits, '_' and '-' (CJK
// letters included), at most 64 characters; no separators, no "..", nothing absolute, none of
// the server's own file names.
bool isSafeName(const QString& name);
// The same for a file name in a server folder: a safe name with at most one extension.
bool isSafeFileName(const QString& name);
// The file of an account set inside the data folder; empty for an unsafe name.
QString filePath(const ServerConfig& cfg, const QString& name);
// A client's folder text ("Backup", "Demo", or the full path GetServerInfo reported) with an
// optional file name inside it; empty when it names anything else. With file empty the folder.
// With a set, "Backup" is that account set's own backup folder (Backup/<set>), which no session
// of another set reaches; without one it is the server's own (the safety copies of deletions).
QString serverFolder(const ServerConfig& cfg, const QString& folderText, const QString& set = QString());
QString serverFile(const ServerConfig& cfg, const QString& folderText, const QString& file, const QString& set = QString());
// A full path text ("<folder>\<file>") as the restore dialog sends it; empty when not confined.
QString serverFilePath(const ServerConfig& cfg, const QString& pathText, const QString& set = QString());

// Opens (creating) Master.db with its schema.
void openMaster(const ServerConfig& cfg, Db& master);
// Whether the registry knows the set and its file exists.
bool exists(const ServerConfig& cfg, const QString& name);
// Whether the registry has a row of that name (whether or not its file is there).
bool isRegistered(const ServerConfig& cfg, const QString& name);
// Held while a set is created, restored or deleted, so these never overlap one another.
std::mutex& lifecycleMutex();
// One set's own: held while a session counts itself in to the set, and while the set is created,
// restored or deleted. Logins to other sets never wait for it.
std::mutex& setMutex(const QString& name);
// How many account sets the registry holds.
int count(const ServerConfig& cfg);
// Whether the data folder's disk has the free room the configuration asks for.
bool roomOnDisk(const ServerConfig& cfg);
// The registered name of registry row ID; empty when there is none.
QString nameOfId(const ServerConfig& cfg, qint64 id);

// Creates a new account set with its schema and seeds and registers it. Throws DbError. The
// file is built under a temporary name and registered last, so a crash leaves nothing
// registered half-made. A non-empty adminPassword is the administrator's ("00000") password,
// stored before the set is registered, so the set is never reachable without it. `fill` (when
// given) writes the new set's first records before it is registered, in one transaction; the
// passwords of `userPasswords` (user id, password) are stored with the administrator's.
void create(const ServerConfig& cfg, const QString& name, const QString& caption, const QString& adminPassword = QString(),
            const std::function<void(Db&)>& fill = {}, const QList<QPair<QString, QString>>& userPasswords = {});
// Opens a registered account set for a session: upgrades its schema, attaches Master. Throws DbError.
// The upgrade runs at the first opening after a server start, not at every opening.
void open(const ServerConfig& cfg, const QString& name, Db& db);
// Writes a consistent copy of a registered account set (with its users' password hashes) to
// target, which must not exist. Safe while other sessions write. Throws DbError.
void backup(const ServerConfig& cfg, const QString& name, const QString& target);
// Registers the copy in a backup file as a new account set. Throws DbError.
void restore(const ServerConfig& cfg, const QString& source, const QString& name, const QString& caption);
// Unregisters an account set and removes its file and passwords. Throws DbError.
void remove(const ServerConfig& cfg, const QString& name);

// How many sessions of this process have the account set open.
// A server starting: every schema is checked again at its first opening, as the files may have
// been replaced or written by an older program while no server of this process served them.
void forgetUpgrades();
void acquire(const QString& name);
void release(const QString& name);
int useCount(const QString& name);

} // namespace accountsets
} // namespace tarvo
