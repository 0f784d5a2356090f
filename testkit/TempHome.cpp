/*
 * Gives tests a temporary folder with a helper that writes files below it, and finds the source
 * tree from the environment or else from the working directory.
 */
#include "TempHome.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace testkit {

TempHome::TempHome() : m_dir(QDir::tempPath() + "/merx-test-XXXXXX") {}

QString TempHome::write(const QString& name, const QByteArray& bytes) const
{
    const QString full = m_dir.filePath(name);
    // QFile does not create missing folders, so a name such as a/b.txt needs its folder first.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return full;
}

QString sourceDir()
{
    const QByteArray env = qgetenv("MERX_SOURCE_DIR");
    return env.isEmpty() ? QDir::currentPath() : QString::fromUtf8(env);
}

} // namespace testkit
