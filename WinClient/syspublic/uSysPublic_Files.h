#pragma once
// Local files: a file's date, walking a folder tree, zip archives (packing and unpacking, with
// optional passwords), deleting a file or folder, one value of an INI file, and the hooks of the
// client-resource download, which stays off: nothing here fetches or runs code from elsewhere.
#include <QDateTime>
#include <QFileInfo>
#include <QString>
#include <QStringList>

// Base address of the resource download and its switch; nothing in the system sets them.
extern QString DownloadBaseUrl;
extern int PresetServerMode;

// The file's last-write time in local time; 1601-01-01 (local) when it cannot be read.
QDateTime GetFileDateTime(const QString& fileName);
// A directory entry other than "." and "..".
bool IsSubFolder(const QFileInfo& entry);
// Appends path + name + "/" for every subfolder, each followed by its own (depth first).
bool ListSubFolders(const QString& path, QStringList& list);
// Appends the full names of the files matching mask in folder and all its subfolders.
bool FindFilesInTree(const QString& folder, const QString& mask, QStringList& list);
// A folder path ending in a separator packs the whole tree with relative paths; a file path packs
// that file alone without a path. A non-empty password encrypts the entries (AES-256).
bool ZipFiles(const QString& source, const QString& zipFile, const QString& password);
// Unpacks every entry into destDir, recreating folders and overwriting files. An archive with an
// entry that would land outside destDir (an absolute path, a "..", a link) is refused whole and
// nothing is written.
bool UnzipFile(const QString& zipFile, const QString& destDir, const QString& password);
// Deletes a file or a whole folder (links are removed, never followed).
bool DeletePath(const QString& path);
void ReadIniFileValue(const QString& fileName, const QString& section, const QString& ident, QString& value,
                      const QString& def);
// The resource download is not available in this system: these report failure without any
// network access, and EnsureClientResource does nothing unless PresetServerMode is 1.
bool DownloadFile(const QString& url, const QString& destDir, const QString& fileName);
void GetGraphicsLibName(QString& name);
void GetClientDesktopFolder(QString& folder);
bool DownloadAndUnzip(const QString& fileName);
void EnsureClientResource(int kind);
