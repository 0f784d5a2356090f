// TarvoServer: owns the account sets and answers the client's server methods.
#include "AccountSets.h"
#include "Credentials.h"
#include "TarvoServer.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <csignal>
#include <cstdio>
#include <semaphore.h>

static sem_t g_quit;
static void onSignal(int) { sem_post(&g_quit); }

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TarvoServer"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Merxdesk application server"));
    p.addHelpOption();
    p.addOption({QStringLiteral("port"), QStringLiteral("TCP port (default 211)."), QStringLiteral("port"), QStringLiteral("211")});
    p.addOption({QStringLiteral("listen"), QStringLiteral("Address to listen on (default loopback only)."), QStringLiteral("address")});
    p.addOption({QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("dir"), QStringLiteral("data")});
    p.addOption({QStringLiteral("create-demo"), QStringLiteral("Create an account set of this name and exit."), QStringLiteral("name")});
    p.addOption({QStringLiteral("admin-credential-file"),
                 QStringLiteral("File of the administrator credential that creating and deleting account sets asks for "
                                "(default: admin.credential in the data folder)."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("set-admin-credential"),
                 QStringLiteral("Store the administrator credential for this user name, the password read from standard input, and exit."),
                 QStringLiteral("user")});
    p.addOption({QStringLiteral("mobile-account-set"), QStringLiteral("The account set the mobile app uses."), QStringLiteral("name")});
    p.addOption({QStringLiteral("sms-modem"), QStringLiteral("The serial device of the GSM modem that sends SMS."), QStringLiteral("device")});
    p.process(app);

    tarvo::ServerConfig cfg;
    cfg.dataDir = QDir(p.value(QStringLiteral("data"))).absolutePath();
    cfg.adminCredentialFile = p.value(QStringLiteral("admin-credential-file"));
    cfg.mobileAccountSet = p.value(QStringLiteral("mobile-account-set"));
    cfg.smsModemDevice = p.value(QStringLiteral("sms-modem"));

    if (p.isSet(QStringLiteral("set-admin-credential"))) {
        char line[256] = {};
        const QString password = std::fgets(line, sizeof line, stdin) ? QString::fromUtf8(line).trimmed() : QString();
        try {
            tarvo::credentials::setAdmin(cfg, p.value(QStringLiteral("set-admin-credential")), password);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "TarvoServer: %s\n", e.what());
            return 1;
        }
        std::printf("administrator credential stored in %s\n", qPrintable(tarvo::credentials::adminFile(cfg)));
        return 0;
    }

    if (p.isSet(QStringLiteral("create-demo"))) {
        const QString name = p.value(QStringLiteral("create-demo"));
        try {
            tarvo::accountsets::create(cfg, name, QStringLiteral("演示账套"));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "TarvoServer: cannot create account set %s: %s\n", qPrintable(name), e.what());
            return 1;
        }
        std::printf("created account set %s in %s\n", qPrintable(name), qPrintable(cfg.dataDir));
        return 0;
    }

    bool ok = false;
    const uint port = p.value(QStringLiteral("port")).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "TarvoServer: bad port\n");
        return 2;
    }
    tarvo::TarvoServer server(cfg);
    QString error;
    if (!server.start(p.value(QStringLiteral("listen")), quint16(port), &error)) {
        std::fprintf(stderr, "TarvoServer: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("TarvoServer listening on port %u, data in %s\n", server.port(), qPrintable(cfg.dataDir));
    std::fflush(stdout);
    sem_init(&g_quit, 0, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    while (sem_wait(&g_quit) != 0) {
    }
    server.stop();
    return 0;
}
