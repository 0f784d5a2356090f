/*
 * Walks folders, packs and unpacks zip archives through libzip, deletes paths and guards the
 * resource download. Packing lists the tree first and then adds each file under a name relative to
 * the root. Unpacking works in two passes: every entry name is checked before the first write,
 * then each target is checked again on disk, because links already in the folder cannot be seen
 * from the names. EnsureClientResource leads through DownloadAndUnzip to DownloadFile, which
 * returns false, so unpacking is not reached from there.
 */
#include "uSysPublic_Files.h"
#include "uIniFile.h"
#include "uLocalSettings.h"
#include "uSysHelpers.h"
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <sys/stat.h>
#include <zip.h>

QString DownloadBaseUrl;
int PresetServerMode = 0;

namespace {

// Qt keeps override cursors on a stack, so the destructor must run once for each constructor; as a
// local object it does so on every early return.
struct WaitCursor
{
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

bool endsWithSeparator(const QString& p)
{
    return p.endsWith(QLatin1Char('/')) || p.endsWith(QLatin1Char('\\'));
}

QString withSeparator(const QString& p)
{
    return endsWithSeparator(p) ? p : QString(p + QLatin1Char('/'));
}

// Frees the archive on early returns without writing pending changes. Set z to null once zip_close
// has succeeded, because the handle is gone by then.
struct ZipCloser
{
    zip_t* z;
    ~ZipCloser()
    {
        if (z)
            zip_discard(z);
    }
};

// The folder path an archive entry names, relative and inside the target; empty when it would
// leave the target (absolute, a drive, a "..") or is empty.
QString safeEntryPath(const QString& name)
{
    // Backslashes are turned first so that the later tests see one separator. "a\.\b//c.txt"
    // becomes "a/b/c.txt", while "C:x", "/x" and "a/../b" give an empty string. A name made only
    // of dots and slashes, such as "./", also ends up empty.
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.startsWith(QLatin1Char('/')) || (n.size() >= 2 && n.at(1) == QLatin1Char(':')))
        return {};
    QStringList parts;
    for (const QString& part : n.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".."))
            return {};
        if (part != QLatin1String("."))
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

bool isLinkEntry(zip_t* z, zip_uint64_t i)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attr = 0;
    if (zip_file_get_external_attributes(z, i, 0, &opsys, &attr) != 0)
        return false;
    // For entries made on Unix, the upper 16 bits of the external attributes hold the file mode,
    // where the link type is found.
    return opsys == ZIP_OPSYS_UNIX && S_ISLNK((attr >> 16) & 0xFFFF);
}

// True when path lies in root (both canonical, or path not existing yet below a canonical parent).
bool insideRoot(const QString& root, const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist, so callers create the folder
    // before asking. The added slash keeps "/data/out2" from passing as part of "/data/out".
    const QString canon = QFileInfo(path).canonicalFilePath();
    return !canon.isEmpty() && (canon == root || canon.startsWith(root + QLatin1Char('/')));
}

} // namespace

QDateTime GetFileDateTime(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC).toLocalTime();
    return f.fileTime(QFileDevice::FileModificationTime).toLocalTime();
}

bool IsSubFolder(const QFileInfo& entry)
{
    return entry.isDir() && entry.fileName() != QLatin1String(".") && entry.fileName() != QLatin1String("..");
}

bool ListSubFolders(const QString& path, QStringList& list)
{
    const QDir dir(path);
    // Leaving out symbolic links keeps the recursion from running in circles or out of the tree.
    for (const QFileInfo& e : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name)) {
        if (!IsSubFolder(e))
            continue;
        const QString sub = withSeparator(path) + e.fileName() + QLatin1Char('/');
        list << sub;
        ListSubFolders(sub, list);
    }
    return true;
}

bool FindFilesInTree(const QString& folder, const QString& mask, QStringList& list)
{
    QStringList folders{withSeparator(folder)};
    ListSubFolders(withSeparator(folder), folders);
    // Qt takes "*.*" literally and would miss names without a dot, such as "README".
    const QString pattern = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    for (const QString& f : folders)
        for (const QFileInfo& e : QDir(f).entryInfoList({pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            list << QString(f + e.fileName());
    return true;
}

bool ZipFiles(const QString& source, const QString& zipFile, const QString& password)
{
    WaitCursor wait;
    QStringList files;
    QString root;
    if (endsWithSeparator(source)) {
        // cleanPath drops the final separator and tidies the path; putting one back makes root an
        // exact prefix of the listed files. With root "/tmp/a/", the file "/tmp/a/b/c.txt" is
        // stored as "b/c.txt".
        root = withSeparator(QDir::cleanPath(source));
        FindFilesInTree(root, QStringLiteral("*.*"), files);
    } else {
        files << source;
    }
    int err = 0;
    QFile::remove(zipFile);
    zip_t* z = zip_open(QFile::encodeName(zipFile).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    ZipCloser closer{z};
    const QByteArray pass = password.toUtf8();
    for (const QString& file : files) {
        const QString stored = root.isEmpty() ? QFileInfo(file).fileName() : file.mid(root.size());
        // Only the source is registered here; libzip reads the contents during zip_close, so the
        // files must stay in place until then.
        zip_source_t* src = zip_source_file(z, QFile::encodeName(file).constData(), 0, -1);
        if (!src)
            return false;
        const zip_int64_t idx = zip_file_add(z, stored.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // The archive takes over src only when the add succeeds; after a failure it still belongs
        // to this function.
        if (idx < 0) {
            zip_source_free(src);
            return false;
        }
        if (!pass.isEmpty() && zip_file_set_encryption(z, zip_uint64_t(idx), ZIP_EM_AES_256, pass.constData()) != 0)
            return false;
    }
    // A successful close frees z, so the closer is disarmed. A failed close leaves z allocated,
    // and it is discarded by hand.
    const bool ok = zip_close(z) == 0;
    closer.z = nullptr;
    if (!ok)
        zip_discard(z);
    return ok;
}

bool UnzipFile(const QString& zipFile, const QString& destDir, const QString& password)
{
    WaitCursor wait;
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &err);
    if (!z)
        return false;
    ZipCloser closer{z};
    const zip_int64_t count = zip_get_num_entries(z, 0);
    // Every entry is checked before anything is written.
    QList<QPair<zip_uint64_t, QString>> entries;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z, zip_uint64_t(i), 0);
        const QString raw = name ? QString::fromUtf8(name) : QString();
        const QString rel = safeEntryPath(raw);
        if (rel.isEmpty() || isLinkEntry(z, zip_uint64_t(i))) {
            qWarning().noquote() << "archive refused:" << zipFile << "entry" << raw << "would leave the target folder";
            return false;
        }
        // safeEntryPath strips the final slash, so it is put back here: the second pass tells
        // folders from files by it.
        entries.append({zip_uint64_t(i), endsWithSeparator(raw) ? QString(rel + QLatin1Char('/')) : rel});
    }
    if (!QDir().mkpath(destDir))
        return false;
    // This must follow mkpath, since a missing folder has no canonical path. All later insideRoot
    // checks compare against this form.
    const QString root = QFileInfo(destDir).canonicalFilePath();
    const QByteArray pass = password.toUtf8();
    for (const auto& [index, rel] : entries) {
        const QString target = root + QLatin1Char('/') + rel;
        if (rel.endsWith(QLatin1Char('/'))) {
            if (!QDir().mkpath(target) || !insideRoot(root, target))
                return false;
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        // A folder inside the target that is a link to elsewhere would carry the file out.
        if (!QDir().mkpath(parent) || !insideRoot(root, parent))
            return false;
        // Opening an existing link for writing would write to whatever it points at, so the link
        // itself is removed first.
        if (QFileInfo(target).isSymLink() || QFileInfo(target).isDir())
            QFile::remove(target);
        zip_file_t* zf = pass.isEmpty() ? zip_fopen_index(z, index, 0) : zip_fopen_index_encrypted(z, index, 0, pass.constData());
        if (!zf)
            return false;
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            zip_fclose(zf);
            return false;
        }
        char buf[65536];
        zip_int64_t n = 0;
        bool ok = true;
        // zip_fread returns 0 at the end of the entry and a negative number on error. A failure
        // stops the unpacking, but files written earlier stay in the folder.
        while ((n = zip_fread(zf, buf, sizeof buf)) > 0)
            if (out.write(buf, n) != n) {
                ok = false;
                break;
            }
        if (n < 0)
            ok = false;
        zip_fclose(zf);
        out.close();
        if (!ok)
            return false;
    }
    return true;
}

bool DeletePath(const QString& path)
{
    try {
        const QFileInfo fi(path);
        // The link test must come before isDir, which follows links: otherwise a link to a folder
        // would have the contents of that folder deleted.
        if (fi.isSymLink() || fi.isFile())
            return QFile::remove(path);
        if (fi.isDir())
            return QDir(path).removeRecursively();
        return false;
    } catch (...) {
        return false;
    }
}

void ReadIniFileValue(const QString& fileName, const QString& section, const QString& ident, QString& value, const QString& def)
{
    value = TIniFile(fileName).ReadString(section, ident, def);
}

bool DownloadFile(const QString& url, const QString& destDir, const QString& fileName)
{
    qWarning().noquote() << "resource download is not available; not fetching" << url << "into" << destDir << fileName;
    return false;
}

void GetGraphicsLibName(QString& name)
{
    name = GraphicsName + EditionCode;
}

void GetClientDesktopFolder(QString& folder)
{
    // Drawn once per run, so repeated calls name the same folder. bounded gives 0 to 899999, which
    // makes the number 100000 to 999999, always six digits.
    static const QString number = QString::number(100000 + QRandomGenerator::global()->bounded(900000));
    folder = QStringLiteral("VornClientDesktop/") + number;
}

bool DownloadAndUnzip(const QString& fileName)
{
    const QString dir = GetExeDir() + QStringLiteral("Download");
    // Unpacking starts only after a successful download. The paths are joined without a separator,
    // so GetExeDir has to end in one.
    if (!DownloadFile(DownloadBaseUrl + fileName, dir, fileName))
        return false;
    return UnzipFile(dir + QLatin1Char('/') + fileName, GetExeDir(), QString());
}

void EnsureClientResource(int kind)
{
    if (PresetServerMode != 1)
        return;
    QString lib;
    switch (kind) {
    case 1:
        QDir().mkpath(GetExeDir());
        break;
    case 2:
        GetGraphicsLibName(lib);
        // The result of DownloadAndUnzip is dropped here and in the cases below, so a resource
        // that is still missing is not reported to the caller.
        if (!QFileInfo::exists(GetExeDir() + lib + QStringLiteral(".Dll")))
            DownloadAndUnzip(lib + QStringLiteral(".Zip"));
        break;
    case 3:
        if (!QFileInfo::exists(GetExeDir() + QStringLiteral("Skin")))
            DownloadAndUnzip(QStringLiteral("Skin.zip"));
        break;
    case 4:
        if (!QFileInfo::exists(GetExeDir() + QStringLiteral("Report")))
            DownloadAndUnzip(QStringLiteral("Report.zip"));
        break;
    default:
        break;
    }
}
