/*
 * Finds the host's program folder and appends lines to log files below it, opening the file anew
 * for each line. The month folder is named from now(), so a scripted clock also decides where a
 * line lands.
 */
#include "TbLog.h"
#include "TbSeam.h"
#include "TbText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tb {

QString hostProgramDir()
{
    const QByteArray env = qgetenv("MERXDESK_HOME");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    // As the host finds its program folder: the program's own folder when writable, else
    // the per-user data folder.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString dir = exe.isEmpty() ? QDir::currentPath() : QFileInfo(exe).absolutePath();
    if (QFileInfo(dir).isWritable())
        return dir;
    return QDir::homePath() + QStringLiteral("/.local/share/Merxdesk");
}

int WriteLog(const QString& fileName, const QString& text)
{
    if (text.isEmpty())
        return 0;
    QString path = fileName;
    // A name with a slash is used as the path it is, and its folder is not created here: if that
    // is missing, the open fails and gives 0.
    if (!fileName.contains(QLatin1Char('/'))) {
        const QString dir = hostProgramDir() + QStringLiteral("/Log/") + now().toString(QStringLiteral("yyyyMM"));
        if (!QDir().mkpath(dir))
            return 0;
        path = dir + QLatin1Char('/') + fileName;
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return 0;
    f.write(toGbk(text) + "\r\n");
    return 1;
}

} // namespace tb
