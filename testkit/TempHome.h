#pragma once
#include <QString>
#include <QTemporaryDir>

namespace testkit {

// A fresh, empty program folder that disappears with the object.
class TempHome
{
public:
    TempHome();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // Writes text (UTF-8) to a file below the folder, creating sub-folders.
    QString write(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir m_dir;
};

// Folder of the source tree, for fixtures checked in beside tests.
QString sourceDir();

} // namespace testkit
