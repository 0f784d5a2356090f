// TarvoServer: owns the account sets and answers the client's server methods.
#include "AccountSets.h"
#include "BillAttachments.h"
#include "Credentials.h"
#include "DemoShop.h"
#include "ProcessHeap.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TarvoServer.h"
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <semaphore.h>
#include <sys/stat.h>

// Starts the server process or carries out one administrative command. The command line is parsed
// first and its limits go into a ServerConfig, with the attachment limits kept apart from it. Then
// the commands are tried in a fixed order: administrator credential, account set password, demo
// set. The first one given runs and ends the process, so the network is opened only when none was
// asked for. The server then runs until a signal posts the semaphore that the main thread waits
// on. Exit code 2 stands for a bad option value found here, 1 for an operation that failed.
static sem_t g_quit;
// Does nothing but post, because sem_post is one of the few calls allowed inside a signal handler;
// the actual shutdown happens in main. The semaphore keeps count, so a signal that arrives just
// before the wait begins is not lost.
static void onSignal(int) { sem_post(&g_quit); }

int main(int argc, char** argv)
{
    KeepFreedHeapForReuse();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TarvoServer"));
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Merxdesk application server"));
    p.addHelpOption();
    // Kept as text and checked only when the server is about to start. Unix systems usually
    // reserve ports below 1024 for privileged processes, so an ordinary user may need to give a
    // higher one.
    p.addOption({QStringLiteral("port"), QStringLiteral("TCP port (default 211)."), QStringLiteral("port"), QStringLiteral("211")});
    p.addOption({QStringLiteral("listen"), QStringLiteral("Address to listen on (default loopback only)."), QStringLiteral("address")});
    p.addOption({QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("dir"), QStringLiteral("data")});
    p.addOption({QStringLiteral("create-demo"),
                 QStringLiteral("Create a demo account set of this name (a small shop with its first wares, partners and a cashier) "
                                "and exit."),
                 QStringLiteral("name")});
    p.addOption({QStringLiteral("edition"),
                 QStringLiteral("With --create-demo: \"standard\" (the default, a trading shop) or \"car-parts\" (a parts shop in the "
                                "car-parts menus)."),
                 QStringLiteral("edition"), QStringLiteral("standard")});
    p.addOption({QStringLiteral("user"), QStringLiteral("With --set-password: the user id whose password is set (default 00000)."),
                 QStringLiteral("id"), QStringLiteral("00000")});
    p.addOption({QStringLiteral("admin-credential-file"),
                 QStringLiteral("File of the administrator credential that creating and deleting account sets asks for "
                                "(default: admin.credential in the data folder)."),
                 QStringLiteral("file")});
    p.addOption({QStringLiteral("set-admin-credential"),
                 QStringLiteral("Store the administrator credential for this user name, the password read from standard input, and exit."),
                 QStringLiteral("user")});
    p.addOption({QStringLiteral("set-password"),
                 QStringLiteral("Give the administrator (00000, or the user of --user) of this account set the password read from "
                                "standard input, and exit."),
                 QStringLiteral("name")});
    // The numeric limits from here on have no parser default; the number in the help text is only
    // description. Without the option the value already in the configuration stays, so a changed
    // default has to be changed in both places.
    p.addOption({QStringLiteral("max-connections"), QStringLiteral("Connections served at once (default 256); the next is refused."),
                 QStringLiteral("n")});
    p.addOption({QStringLiteral("max-connections-per-address"),
                 QStringLiteral("Connections served at once from one address (default 64)."), QStringLiteral("n")});
    p.addOption({QStringLiteral("hello-timeout"), QStringLiteral("Seconds a new connection has for its greeting (default 10)."),
                 QStringLiteral("s")});
    p.addOption({QStringLiteral("idle-timeout"), QStringLiteral("Seconds a connection may stay silent (default 3600)."),
                 QStringLiteral("s")});
    p.addOption({QStringLiteral("statement-timeout"),
                 QStringLiteral("Seconds one call's SQL may run for a logged-in operator (default 300; 2 before login)."),
                 QStringLiteral("s")});
    p.addOption({QStringLiteral("save-group-idle"),
                 QStringLiteral("Seconds a save group holding the write lock waits for its client's next call before it is undone (default 5)."),
                 QStringLiteral("s")});
    p.addOption({QStringLiteral("save-group-limit"),
                 QStringLiteral("Seconds a save group may hold the write lock in all before it is undone (default 60)."), QStringLiteral("s")});
    p.addOption({QStringLiteral("log-start-over"),
                 QStringLiteral("Pages of write-ahead log after which writers wait for it to start over (default 16000)."),
                 QStringLiteral("pages")});
    p.addOption({QStringLiteral("attach-file-size"), QStringLiteral("Largest bill attachment in MiB (default 32)."), QStringLiteral("MiB")});
    p.addOption({QStringLiteral("attach-folder-size"), QStringLiteral("Most one bill's attachments may hold in MiB (default 256)."), QStringLiteral("MiB")});
    p.addOption({QStringLiteral("max-frame"), QStringLiteral("Largest frame in MiB after login (default 256)."), QStringLiteral("MiB")});
    p.addOption({QStringLiteral("mobile-account-set"), QStringLiteral("The account set the mobile app uses."), QStringLiteral("name")});
    p.addOption({QStringLiteral("resume-token-lifetime"),
                 QStringLiteral("Seconds a login's resume token stays good for reconnects (default 86400)."), QStringLiteral("seconds")});
    p.addOption({QStringLiteral("sms-modem"), QStringLiteral("The serial device of the GSM modem that sends SMS."), QStringLiteral("device")});
    // Ends the process itself for --help and for unknown options, so nothing below runs in those
    // cases.
    p.process(app);
    // Everything the server writes (account sets, backups, credentials) is for its own user only.
    ::umask(077);

    tarvo::ServerConfig cfg;
    // Made absolute against the current directory, so the messages below show the full path.
    cfg.dataDir = QDir(p.value(QStringLiteral("data"))).absolutePath();
    cfg.adminCredentialFile = p.value(QStringLiteral("admin-credential-file"));
    cfg.mobileAccountSet = p.value(QStringLiteral("mobile-account-set"));
    // Limits given on the command line; a value that is not a positive number keeps the default.
    auto positive = [&](const char* option, auto apply) {
        // Text such as "10s", zero, negative numbers and values too large for 64 bits all end in
        // the message, and startup goes on with the default. An option that was not given is
        // passed over silently.
        bool ok = false;
        const qint64 v = p.value(QString::fromLatin1(option)).toLongLong(&ok);
        if (p.isSet(QString::fromLatin1(option))) {
            if (ok && v > 0)
                apply(v);
            else
                std::fprintf(stderr, "TarvoServer: --%s wants a positive number; the default stays\n", option);
        }
    };
    // The cap is applied while the value is still 64 bits wide, before it is narrowed: 5000000000
    // becomes 100000 instead of wrapping in an int. The limits below follow the same order.
    positive("max-connections", [&](qint64 v) { cfg.maxConnections = int(std::min<qint64>(v, 100000)); });
    positive("max-connections-per-address", [&](qint64 v) { cfg.maxConnectionsPerAddress = int(std::min<qint64>(v, 100000)); });
    positive("hello-timeout", [&](qint64 v) { cfg.helloTimeoutMs = int(std::min<qint64>(v, 3600) * 1000); });
    // Capped in seconds before the conversion to milliseconds: seven days are 604800 s, or
    // 604800000 ms, which still fits an int.
    positive("idle-timeout", [&](qint64 v) { cfg.idleTimeoutMs = int(std::min<qint64>(v, 7 * 24 * 3600) * 1000); });
    positive("statement-timeout", [&](qint64 v) { cfg.statementTimeoutMs = int(std::min<qint64>(v, 24 * 3600) * 1000); });
    positive("save-group-idle", [&](qint64 v) { cfg.saveGroupIdleMs = int(std::min<qint64>(v, 3600) * 1000); });
    positive("save-group-limit", [&](qint64 v) { cfg.saveGroupMaxMs = int(std::min<qint64>(v, 24 * 3600) * 1000); });
    // The only limit here with a floor as well as a ceiling: 500 is raised to 1000, and anything
    // above 16777216 is lowered to that.
    positive("log-start-over", [&](qint64 v) { cfg.logStartOverPages = int(std::clamp<qint64>(v, 1000, 1 << 24)); });
    // The attachment limits are reached through attachmentLimits() and not through cfg, so they
    // have to be set before the server starts taking calls.
    positive("attach-file-size", [&](qint64 v) { tarvo::engine::attachmentLimits().fileBytes = std::min<qint64>(v, 4095) * 1024 * 1024; });
    positive("attach-folder-size", [&](qint64 v) { tarvo::engine::attachmentLimits().folderBytes = std::min<qint64>(v, 1 << 20) * 1024 * 1024; });
    // 4095 MiB is 4293918720 bytes, the largest whole number of MiB that fits 32 bits; 4096 would
    // wrap to 0.
    positive("max-frame", [&](qint64 v) { cfg.maxFrame = quint32(std::min<qint64>(v, 4095) * 1024 * 1024); });
    // Stricter than the limits above: a bad value stops the program instead of keeping the
    // default. Zero is accepted here, which is why positive() is not used.
    if (p.isSet(QStringLiteral("resume-token-lifetime"))) {
        bool lifetimeOk = false;
        const qint64 seconds = p.value(QStringLiteral("resume-token-lifetime")).toLongLong(&lifetimeOk);
        if (!lifetimeOk || seconds < 0) {
            std::fprintf(stderr, "TarvoServer: bad resume token lifetime\n");
            return 2;
        }
        cfg.resumeTokenLifetime = seconds;
    }
    cfg.smsModemDevice = p.value(QStringLiteral("sms-modem"));

    if (p.isSet(QStringLiteral("set-admin-credential"))) {
        char line[256] = {};
        // Reads one line of at most 255 bytes. Trimming removes the line end, and with it any
        // spaces around the password; end of input gives an empty password.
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

    if (p.isSet(QStringLiteral("set-password"))) {
        const QString name = p.value(QStringLiteral("set-password"));
        char line[256] = {};
        const QString password = std::fgets(line, sizeof line, stdin) ? QString::fromUtf8(line).trimmed() : QString();
        if (!tarvo::accountsets::exists(cfg, name)) {
            std::fprintf(stderr, "TarvoServer: there is no account set %s in %s\n", qPrintable(name), qPrintable(cfg.dataDir));
            return 1;
        }
        // The length is counted in UTF-16 units after trimming. 25 units take at most 75 bytes of
        // UTF-8, so the line buffer has ample room for a password that passes.
        if (password.isEmpty() || password.size() > 25) {
            std::fprintf(stderr, "TarvoServer: the password must have 1 to 25 characters\n");
            return 1;
        }
        const QString user = p.value(QStringLiteral("user")).trimmed();
        try {
            // The default user 00000 is taken as given; any other id must have a row in AAAAACV,
            // so that no password is stored for a user the set does not have. The database object
            // is gone again before the credential is written.
            if (user != QLatin1String("00000")) {
                tarvo::Db db;
                db.open(tarvo::accountsets::filePath(cfg, name), false);
                tsql::installFunctions(db.handle());
                if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAACV WHERE PersonID = ?"), {user}).isValid()) {
                    std::fprintf(stderr, "TarvoServer: %s has no user %s\n", qPrintable(name), qPrintable(user));
                    return 1;
                }
            }
            tarvo::credentials::set(cfg, name, user, password);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "TarvoServer: %s\n", e.what());
            return 1;
        }
        std::printf("password of user %s of %s stored\n", qPrintable(user), qPrintable(name));
        return 0;
    }

    // The only way to a set whose administrator has no password yet: made on this machine, for
    // trying the program out (the network's CreateAccountSet always sets one).
    // The cashier gets a password of its own, made here and shown once: no demo set shares one.
    if (p.isSet(QStringLiteral("create-demo"))) {
        const QString name = p.value(QStringLiteral("create-demo"));
        // Case and surrounding spaces do not matter, so "Car-Parts" is accepted. The check comes
        // before anything is created, so a mistyped edition leaves no account set behind.
        const QString editionText = p.value(QStringLiteral("edition")).trimmed().toLower();
        if (editionText != QLatin1String("standard") && editionText != QLatin1String("car-parts")) {
            std::fprintf(stderr, "TarvoServer: --edition is standard or car-parts\n");
            return 2;
        }
        const auto edition = editionText == QLatin1String("car-parts") ? tarvo::engine::DemoEdition::CarParts
                                                                       : tarvo::engine::DemoEdition::Standard;
        static const char kAlphabet[] = "abcdefghjkmnpqrstuvwxyz23456789";
        QString cashierPassword;
        // Draws ten characters from the system's random source. The alphabet has 31, without the
        // easily confused i, l, o, 0 and 1. The -1 leaves out the terminating zero of the array,
        // and since bounded() excludes its upper limit, the index runs from 0 to 30.
        for (int i = 0; i < 10; ++i)
            cashierPassword += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
        // Declared outside the try block because the callback passed to create() fills it and the
        // messages after the block still read it.
        tarvo::engine::DemoShop shop;
        try {
            const QString today = QDate::currentDate().toString(Qt::ISODate);
            tarvo::accountsets::create(
                cfg, name, QStringLiteral("演示账套"), QString(),
                [&](tarvo::Db& db) { shop = tarvo::engine::fillDemoShop(db, edition, today); }, {{shop.cashier, cashierPassword}});
        } catch (const std::exception& e) {
            std::fprintf(stderr, "TarvoServer: cannot create account set %s: %s\n", qPrintable(name), e.what());
            return 1;
        }
        std::printf("created account set %s in %s\n", qPrintable(name), qPrintable(cfg.dataDir));
        std::printf("  administrator: 00000 (系统管理员), no password yet (set one with --set-password %s)\n", qPrintable(name));
        // Two identifiers are shown: cashierCode names the cashier to the reader, while
        // shop.cashier is the id that --user expects. This line is the only place the generated
        // password is printed.
        std::printf("  cashier:       %s (王小丽), password %s (shown only now; --set-password %s --user %s sets another)\n",
                    qPrintable(shop.cashierCode), qPrintable(cashierPassword), qPrintable(name), qPrintable(shop.cashier));
        return 0;
    }

    bool ok = false;
    // Checked only now, so a bad port does not hinder the commands above. 70000 and -1 are
    // refused; 0 passes, and the message below therefore takes the number from server.port() and
    // not from the option.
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
    // Output to a pipe or file is buffered in blocks; without the flush, a program waiting for
    // this line might not see it until the server ends.
    std::fflush(stdout);
    // Must come before the handlers are installed, since posting to an uninitialised semaphore is
    // undefined.
    sem_init(&g_quit, 0, 0);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // An interrupted sem_wait returns -1 without having taken a post, so the loop waits again;
    // only a real post from onSignal ends it. The main thread sleeps here and runs no Qt event
    // loop.
    while (sem_wait(&g_quit) != 0) {
    }
    // Runs on the main thread as ordinary code, outside the signal handler, and before the server
    // object is destroyed.
    server.stop();
    return 0;
}
