#pragma once
// The data folder: the master registry and one SQLite file per account set.
#include "ServerConfig.h"
#include <QString>

namespace tarvo {
class Db;

namespace accountsets {

QString masterPath(const ServerConfig& cfg);
// True for a name a client may use for an account set or a file: letters, digits, '_' and '-'
// (and CJK letters), at most 64 characters; no separators, no "..", nothing absolute.
bool isSafeName(const QString& name);
// The file of an account set inside the data folder; empty for an unsafe name.
QString filePath(const ServerConfig& cfg, const QString& name);
// Opens (creating) Master.db with its schema.
void openMaster(const ServerConfig& cfg, Db& master);
// Whether the registry knows the set and its file exists.
bool exists(const ServerConfig& cfg, const QString& name);
// Creates a new account set with its schema and seeds and registers it. Throws DbError.
void create(const ServerConfig& cfg, const QString& name, const QString& caption);
// Opens a registered account set for a session: upgrades its schema, attaches Master. Throws DbError.
void open(const ServerConfig& cfg, const QString& name, Db& db);

} // namespace accountsets
} // namespace tarvo
