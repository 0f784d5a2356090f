// Merxdesk: the program block. Identity of the build, the mode letter of the command line, the
// splash, the data module and the car-repair main window, whose first showing starts the login.
#include "MainWindow.h"
#include "uClientApplication.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"
#include "ProcessHeap.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QFontDatabase>

int main(int argc, char** argv)
{
    KeepFreedHeapForReuse();
    TClientApplication app(argc, argv);   // first: the identity reads the program's own path
    if (!InitBranding())
        return 1;
    UseChineseLocale();
    QCoreApplication::setApplicationName(QStringLiteral("Merxdesk"));
    QStringList args = QCoreApplication::arguments();
    // Defaults for the login wizard: --home DIR, --server host[:port], --database NAME.
    QCommandLineParser p;
    p.addHelpOption();
    p.addOption({QStringLiteral("home"), QStringLiteral("Program folder."), QStringLiteral("dir")});
    p.addOption({QStringLiteral("server"), QStringLiteral("Server host[:port] offered by the login."), QStringLiteral("host")});
    p.addOption({QStringLiteral("database"), QStringLiteral("Account set chosen first in the login."), QStringLiteral("name")});
    p.parse(args);
    if (p.isSet(QStringLiteral("help")))
        p.showHelp();
    SetHomeFromArguments(args);
    ApplyProgramIdentity(StripProgramOptions(args));
    if (p.isSet(QStringLiteral("server")))
        WriteClientIni(QStringLiteral("SERVERNAME"), p.value(QStringLiteral("server")), QStringLiteral("ClientConfig"));
    if (p.isSet(QStringLiteral("database")))
        PreferredDatabase = p.value(QStringLiteral("database"));

    ShowSplash();
    InstallSubsystems();   // every subsystem's entries and procedure variables, the login among them
    DataModule1 = new TDataModule1(&app);
    TfrmMainWindow_RZ w;
    w.show();
    return app.exec();
}
