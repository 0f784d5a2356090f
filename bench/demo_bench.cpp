// The demo shop: `TarvoServer --create-demo` run as a user runs it (aim: under 3 s), beside the
// same program making a set with nothing in it yet (--create-demo's set without the shop, made
// in this process) and the shop's own records, so the figure says what the shop adds. Three runs
// each, every one in a fresh data folder.
#include "AccountSets.h"
#include "DemoShop.h"
#include "TarvoDb.h"
#include <QCoreApplication>
#include <QDate>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString server = QStringLiteral(TARVO_SERVER_BIN);
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (int run = 1; run <= 3; ++run) {
        QTemporaryDir a, b, c;
        auto t0 = Clock::now();
        QProcess p;
        p.start(server, {QStringLiteral("--data"), a.path(), QStringLiteral("--create-demo"), QStringLiteral("demo")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            std::fprintf(stderr, "TarvoServer --create-demo failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        const double program = since(t0);

        tarvo::ServerConfig empty;
        empty.dataDir = b.path();
        t0 = Clock::now();
        tarvo::accountsets::create(empty, QStringLiteral("demo"), QStringLiteral("演示账套"));
        const double bare = since(t0);

        tarvo::ServerConfig shop;
        shop.dataDir = c.path();
        t0 = Clock::now();
        tarvo::accountsets::create(shop, QStringLiteral("demo"), QStringLiteral("演示账套"), QString(), [&](tarvo::Db& db) {
            tarvo::engine::fillDemoShop(db, tarvo::engine::DemoEdition::Standard, today);
        });
        const double filled = since(t0);
        tarvo::Db check;
        tarvo::accountsets::open(shop, QStringLiteral("demo"), check);
        const int lots = check.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")).toInt();
        std::printf("run %d: TarvoServer --create-demo %.0f ms (aim < 3000); in process: empty set %.0f ms, demo shop %.0f ms "
                    "(%d stock lots)\n",
                    run, program, bare, filled, lots);
        if (lots == 0) {
            std::fprintf(stderr, "the demo shop has no stock\n");
            return 1;
        }
    }
    return 0;
}
