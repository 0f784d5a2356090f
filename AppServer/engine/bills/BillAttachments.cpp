/*
 * Turns the keys and paths sent by clients into places below the attachment root and carries out
 * the file commands there. attachmentCommand resolves its paths through attachmentPath, which
 * takes the folder from attachmentFolderName and tests the file name with plainFileName; an empty
 * result means refused, before the disk is touched. Adding a file goes through addFile, which
 * applies the size limits. attachmentListing expects a folder path already resolved, not a key,
 * and deleteBillAttachments builds its folder names from the bill's type and id.
 */
#include "BillAttachments.h"
#include "BillStore.h"
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace tarvo::engine {

namespace {

// A client key is the edition code and the machine id (the computer's name and its volume's
// serial) with underscores: any characters but separators, a drive's colon, wildcards, quotes
// and control characters, so the key stays one plain folder name.
#define MERX_KEY_CHARS "[^/\\\\:*?\"<>|\\x00-\\x1f\\x7f]{0,128}"

const QRegularExpression& newKey()
{
    static const QRegularExpression re(QStringLiteral("^#" MERX_KEY_CHARS "_[0-9]{8}$"));
    return re;
}

// Captures the type and the id. The client part may itself hold underscores, and the last two
// groups count: "@A_B_112_45" gives 112 and 45. Eighteen digits at most keep the id within a
// qint64.
const QRegularExpression& storedKey()
{
    static const QRegularExpression re(QStringLiteral("^@" MERX_KEY_CHARS "_([0-9]{1,4})_([0-9]{1,18})$"));
    return re;
}
#undef MERX_KEY_CHARS

// One plain file name: no separator, drive, wildcard, quote, control character, "." or "..".
bool plainFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.startsWith(QLatin1Char('.')))
        return false;   // the folder's own work files are hidden dot-files
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f || QStringLiteral("/\\:*?\"<>|").contains(ch))
            return false;
    return true;
}

// Hidden files count too, so additions still being written take up room in the limit. Subfolders
// are not entered, and a missing folder counts as 0.
qint64 folderSize(const QString& dir)
{
    qint64 total = 0;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        total += f.size();
    return total;
}

int addFile(const QString& file, const AttachmentLimits& limits, const QByteArray& data)
{
    const QString dir = QFileInfo(file).absolutePath();
    if (QFileInfo::exists(file))
        return AttachExists;
    // Both limits are inclusive. At the default limits a 10 MiB file is refused in a folder
    // already holding 250 MiB, although the file alone would be allowed.
    if (data.size() > limits.fileBytes || folderSize(dir) + data.size() > limits.folderBytes)
        return AttachTooLarge;
    if (!QDir().mkpath(dir))
        return AttachFailed;
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Written beside it first and moved into place, which refuses a name that appeared meanwhile:
    // a half-written file is never listed and nothing is overwritten.
    QTemporaryFile tmp(dir + QStringLiteral("/.add-XXXXXX"));
    // Writes are buffered, so a full disk may show only at the flush. On failure the temporary
    // file is removed when tmp goes out of scope.
    if (!tmp.open() || tmp.write(data) != data.size() || !tmp.flush())
        return AttachFailed;
    tmp.close();
    if (QFileInfo::exists(file))
        return AttachExists;
    // The name is looked up again after a failed move, to tell a file that appeared meanwhile from
    // a disk error.
    if (!tmp.rename(file))
        return QFileInfo::exists(file) ? AttachExists : AttachFailed;
    // After the move tmp stands for the final file, and its destructor would delete the attachment
    // just stored if automatic removal stayed on.
    tmp.setAutoRemove(false);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return AttachDone;
}

} // namespace

AttachmentLimits& attachmentLimits()
{
    static AttachmentLimits limits;
    return limits;
}

QString attachmentFolderName(const QString& key)
{
    // A new bill's key is its folder name unchanged; only stored keys are rewritten.
    if (newKey().match(key).hasMatch())
        return key;
    const QRegularExpressionMatch m = storedKey().match(key);
    if (!m.hasMatch())
        return {};
    const qint64 id = m.captured(2).toLongLong();
    if (id <= 0)
        return {};
    // Going through numbers drops leading zeros, so "@PC_0112_0045" and "@PC_112_45" both name the
    // folder "@112_45".
    return QStringLiteral("@%1_%2").arg(m.captured(1).toInt()).arg(id);
}

QString attachmentPath(const QString& root, const QString& text, bool wantFile)
{
    if (root.isEmpty())
        return {};
    QString t = text;
    // Either slash is accepted and one leading separator is dropped. "\@PC_112_45\a.doc" becomes
    // two parts and ends as root/@112_45/a.doc.
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (t.startsWith(QLatin1Char('/')))
        t = t.mid(1);
    const QStringList parts = t.split(QLatin1Char('/'));
    // A doubled separator inside the path yields an empty extra part, so the count no longer fits
    // and the path is refused.
    if (parts.size() != (wantFile ? 2 : 1))
        return {};
    const QString folder = attachmentFolderName(parts.first());
    if (folder.isEmpty() || (wantFile && !plainFileName(parts.at(1))))
        return {};
    QString path = QDir(root).absolutePath() + QLatin1Char('/') + folder;
    if (wantFile)
        path += QLatin1Char('/') + parts.at(1);
    return path;
}

int attachmentCommand(const QString& root, const AttachmentLimits& limits, const QString& command,
                      const QString& path, const QString& path2, QByteArray* data)
{
    const QString cmd = command.trimmed().toUpper();
    if (cmd == QLatin1String("[ADD]") || cmd == QLatin1String("[GET]") || cmd == QLatin1String("[DEL]")) {
        const QString file = attachmentPath(root, path, true);
        if (file.isEmpty())
            return AttachRefused;
        // Without a data buffer an empty file is stored.
        if (cmd == QLatin1String("[ADD]"))
            return addFile(file, limits, data ? *data : QByteArray());
        // Shared by [GET] and [DEL]: a folder of that name also counts as missing.
        if (!QFileInfo(file).isFile())
            return AttachMissing;
        if (cmd == QLatin1String("[DEL]"))
            return QFile::remove(file) ? AttachDone : AttachFailed;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return AttachFailed;
        if (data)
            *data = f.readAll();
        return AttachDone;
    }
    if (cmd == QLatin1String("[REN]")) {
        const QString from = attachmentPath(root, path, true);
        const QString to = attachmentPath(root, path2, true);
        // Folders are compared after the keys are resolved, so the keys of two workstations for
        // one stored bill count as the same folder.
        if (from.isEmpty() || to.isEmpty() || QFileInfo(from).absolutePath() != QFileInfo(to).absolutePath())
            return AttachRefused;
        if (!QFileInfo(from).isFile())
            return AttachMissing;
        // Must come before the test for an existing target, or renaming a file to its own name
        // would report AttachExists.
        if (from == to)
            return AttachDone;
        if (QFileInfo::exists(to))
            return AttachExists;
        return QFile::rename(from, to) ? AttachDone : AttachFailed;
    }
    if (cmd == QLatin1String("[DELD]")) {
        const QString dir = attachmentPath(root, path);
        if (dir.isEmpty())
            return AttachRefused;
        // A folder that is already gone counts as done, so the command can be repeated.
        if (!QFileInfo(dir).isDir())
            return AttachDone;
        return QDir(dir).removeRecursively() ? AttachDone : AttachFailed;
    }
    if (cmd == QLatin1String("[REND]")) {
        const QString src = attachmentPath(root, path);
        const QString dst = attachmentPath(root, path2);
        if (src.isEmpty() || dst.isEmpty())
            return AttachRefused;
        // Two machines' keys of one stored bill name the same folder.
        if (src == dst || !QFileInfo(src).isDir())
            return AttachDone;
        // Folders are never merged: if the target is there, the source stays where it is.
        if (QFileInfo::exists(dst))
            return AttachExists;
        QDir().mkpath(QFileInfo(dst).absolutePath());
        return QDir().rename(src, dst) ? AttachDone : AttachFailed;
    }
    return AttachRefused;
}

QByteArray attachmentListing(const QString& folder)
{
    QByteArray listing;
    if (folder.isEmpty())
        return listing;
    // Hidden files are not asked for, unlike in folderSize, so on Unix the dot-named work files of
    // addFile stay out of the listing.
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        // Not every file system records a creation time; the last change stands in for it.
        QDateTime made = f.birthTime();
        if (!made.isValid())
            made = f.lastModified();
        // plainFileName refuses "|" in names, so the first one in a line ends the name of a file
        // added here.
        listing += f.fileName().toUtf8() + '|' + made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + "\r\n";
    }
    return listing;
}

void deleteBillAttachments(const QString& root, int billType, qint64 billId)
{
    const QString suffix = attachmentSuffix(billType, billId);
    const QDir dir(root);
    // This name has to match the form attachmentFolderName gives to stored bills, or their files
    // would be left behind.
    QDir(dir.filePath(QStringLiteral("@%1_%2").arg(billType).arg(billId))).removeRecursively();
    // Folders kept under a client key by earlier servers.
    for (const QString& name : dir.entryList({QStringLiteral("@*") + suffix}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(dir.filePath(name)).removeRecursively();
}

} // namespace tarvo::engine
