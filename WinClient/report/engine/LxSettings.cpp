/*
 * Finds the program's folder, loads the report settings from it and manages temporary page files
 * below it. The folder override, the settings and the page folder all go through
 * LxProgramFolder(), so changing the folder moves them together. The settings load on first use
 * and stay until a reload. Page files sit in one subfolder per process id, which lets the cleanup
 * tell a dead copy's files from a live one's.
 */
#include "LxSettings.h"
#include "LxStream.h"
#include "uIniFile.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <cerrno>
#include <signal.h>

static QString& folderOverride()
{
    static QString f;
    return f;
}

QString LxProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

static TLxSysWords loadWords()
{
    TLxSysWords w;
    const QString ini = QDir(LxProgramFolder()).filePath(QStringLiteral("LxReport.ini"));
    if (QFileInfo::exists(ini)) {
        TIniFile f(ini);
        w.Store = f.ReadString(QStringLiteral("Prepare"), QStringLiteral("Store"), QStringLiteral("file"));
    }
    return w;
}

static TLxSysWords& words()
{
    static TLxSysWords w = loadWords();
    return w;
}

TLxSysWords& SysWords()
{
    return words();
}

void LxSetProgramFolder(const QString& folder)
{
    folderOverride() = folder;
    LxReloadSettings();
}

void LxReloadSettings()
{
    // Assigns into the existing object, so references handed out by SysWords() stay valid and see
    // the new values.
    words() = loadWords();
}

static QString processFolder()
{
    return QDir(LxProgramFolder()).filePath(QStringLiteral("lxtmp/p%1").arg(qint64(getpid())));
}

QString LxNewTempPageFile()
{
    const QString dir = processFolder();
    if (!QDir().mkpath(dir))
        throw ELxStreamError(QStringLiteral("无法建立临时页面文件夹 %1").arg(dir), 0);
    for (int n = 0; n < 1000000; ++n) {
        const QString path = QDir(dir).filePath(QStringLiteral("lxrpt%1.pg_").arg(n));
        QFile f(path);
        // NewOnly makes creation fail if the name exists, so a name is claimed in one step. The
        // file is closed on return and stays behind empty.
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return path;
        // A name already taken moves on to the next number; a failure with no file there is a real
        // error, such as a folder without write permission.
        if (!QFileInfo::exists(path))
            throw ELxStreamError(QStringLiteral("无法建立临时页面文件 %1: %2").arg(path, f.errorString()), 0);
    }
    throw ELxStreamError(QStringLiteral("临时页面文件太多"), 0);
}

void LxClearTempPages()
{
    const QDir root(QDir(LxProgramFolder()).filePath(QStringLiteral("lxtmp")));
    if (!root.exists())
        return;
    for (const QString& f : root.entryList({QStringLiteral("*.pg_")}, QDir::Files))
        QFile::remove(root.filePath(f));
    for (const QString& sub : root.entryList({QStringLiteral("p*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = sub.mid(1).toLongLong(&ok);
        if (!ok)
            continue;
        // Signal 0 only tests for the process. EPERM means it exists under another user; errno
        // counts only after kill() has failed.
        if (pid == qint64(getpid()) || (kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;   // a running copy keeps its pages
        QDir d(root.filePath(sub));
        for (const QString& f : d.entryList({QStringLiteral("*.pg_")}, QDir::Files))
            d.remove(f);
        // rmdir removes only an empty folder, so one that still holds other files remains.
        root.rmdir(sub);
    }
}
