/*
 * Turns a port name from the settings into a path by trying, in turn, an absolute path, the
 * PortMap section, the numbered and USB defaults, and last a file in the program folder.
 */
#include "uPortMap.h"
#include "uIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

QString MapPortPath(const QString& Port, const QString& SettingsFile, const QString& ProgramDir)
{
    const QString port = Port.trimmed();
    if (port.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(port))
        return port;
    if (!SettingsFile.isEmpty() && QFileInfo::exists(SettingsFile)) {
        const TIniFile ini(SettingsFile);
        const QString mapped = ini.ReadString(QStringLiteral("PortMap"), port).trimmed();
        if (!mapped.isEmpty())
            return mapped;
    }
    static const QRegularExpression numbered(QStringLiteral("^(com|lpt)\\s*(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto m = numbered.match(port);
    if (m.hasMatch()) {
        // Windows counts ports from 1 and Linux from 0, so COM3 becomes /dev/ttyS2. COM0 fails the
        // test and ends up as a file name.
        const int n = m.captured(2).toInt();
        if (n >= 1) {
            if (m.captured(1).compare(QLatin1String("com"), Qt::CaseInsensitive) == 0)
                return QStringLiteral("/dev/ttyS%1").arg(n - 1);
            return QStringLiteral("/dev/usb/lp%1").arg(n - 1);
        }
    }
    if (port.compare(QLatin1String("USB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("/dev/ttyUSB0");
    return QDir(ProgramDir).filePath(QString(port).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

// Case matters: Com1 is a serial line, COM1 is not.
bool IsSerialLinePort(const QString& Port) { return Port.startsWith(QLatin1String("Com")); }
