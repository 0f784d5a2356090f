#include "uSysConfigServices.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>

std::function<bool(const QString&, double&, double)> ShowWeiXinPay;
std::function<bool(const QString&, double&)> ShowAliPay;
std::function<bool(const QString&, QString&, double)> CodeBarPayProc;
std::function<bool(const QString&, double)> CancelPayProc;
std::function<void()> SystemConfigSavedProc;

std::function<bool(const QString&, const QStringList&)> PaySetupProc = [](const QString& Program, const QStringList& Arguments) {
    return QProcess::startDetached(Program, Arguments);
};

namespace {
// The file in the program folder, else in the build's sibling "paylib" folder, else the
// program-folder path (which then fails to start and says so).
QString besideProgram(const QString& dir, const QString& name)
{
    const QString own = QDir(dir).filePath(name);
    if (QFileInfo::exists(own))
        return own;
    const QString built = QDir(dir).filePath(QStringLiteral("../paylib/") + name);
    return QFileInfo::exists(built) ? QDir::cleanPath(built) : own;
}
} // namespace

void PaySetupCommand(const QString& ProgramDir, QString& Program, QStringList& Arguments)
{
    Program = besideProgram(ProgramDir, QStringLiteral("tillbridge-run"));
    Arguments = {besideProgram(ProgramDir, QStringLiteral("libTillbridge.so")), QStringLiteral("ShowCfg")};
}
