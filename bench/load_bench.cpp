// TarvoServer under load: 1, 8, 32 and 64 clients at once, each speaking the wire directly,
// logging in and then calling a SELECT (with its fetch) and an INSERT in turn. Prints calls per
// second and the 99th-percentile call time beside the single-client figures, and, in the same
// run, what the per-statement guards (the authorizer with the costs read as NULL, the deadline and
// hang-up check, the length limit) cost on the same statements stepped directly in SQLite with
// and without them.
// Then the shop's mix: half the clients post 10-row sales (master, rows and post in one save group,
// the rows one behind the other, as the bill forms send them), half read the business journal's
// first screen.
#include "BenchTiming.h"
#include "ClientSqlAuthorizer.h"
#include "SaleArgs.h"
#include "Dispatch.h"
#include "Packet.h"
#include "ServerConfig.h"
#include "Socket.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "WriteGate.h"
#include "TestServer.h"
#include "Wire.h"
#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>
#include <sqlite3.h>
#include <sys/resource.h>

using Clock = std::chrono::steady_clock;

namespace {

constexpr double kSeconds = 2.0;   // measuring time per client count
std::atomic<qint64> g_nextId{1000};  // ids of inserted rows, unique over every run

// One client on the bare wire.
struct Client
{
    wire::Socket s;
    qint64 id = 0;

    bool open(quint16 port, const QString& set)
    {
        if (!s.connectTo(QStringLiteral("127.0.0.1"), port, 5000, nullptr))
            return false;
        QByteArray b;
        if (!s.sendFrame(wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("bench")}))
            || s.readFrame(b, 4096, 10000) != wire::Socket::Read::Ok)
            return false;
        return call(disp::CheckDatabase, {set, 0, QString()}).value(1).toInt() == 0
            && call(disp::VerifyPassword, {QStringLiteral("00000"), QString(), QString(), -1}).value(3).toInt() == 0;
    }
    QVariantList call(int disp, QVariantList args)
    {
        wire::Call c;
        c.id = ++id;
        c.disp = disp;
        c.args = std::move(args);
        QByteArray b;
        if (!s.sendFrame(wire::encode(c)) || s.readFrame(b, wire::kDefaultMaxFrame, 30000) != wire::Socket::Read::Ok)
            return {};
        const wire::Message m = wire::decode(b);
        return m.kind == wire::Kind::Answer ? m.answer.args : QVariantList();
    }
    // Calls of one method sent in one write without waiting, each answer read in turn (as the
    // client's CallEach sends a bill's rows): their answers' arguments, empty for a refused one.
    std::vector<QVariantList> callEach(int disp, const QList<QVariantList>& calls)
    {
        std::vector<QByteArray> frames;
        for (const QVariantList& args : calls) {
            wire::Call c;
            c.id = ++id;
            c.disp = disp;
            c.args = args;
            frames.push_back(wire::encode(c));
        }
        std::vector<QVariantList> out;
        if (!s.sendFrames(frames.data(), qsizetype(frames.size())))
            return out;
        for (size_t k = 0; k < frames.size(); ++k) {
            QByteArray b;
            if (s.readFrame(b, wire::kDefaultMaxFrame, 30000) != wire::Socket::Read::Ok)
                break;
            const wire::Message m = wire::decode(b);
            out.push_back(m.kind == wire::Kind::Answer ? m.answer.args : QVariantList());
        }
        return out;
    }
    int fetchRows(int maxRows = 0)
    {
        QByteArray b;
        if (!s.sendFrame(wire::encode(wire::Fetch{++id, QStringLiteral("QueryProvider"), maxRows}))
            || s.readFrame(b, wire::kDefaultMaxFrame, 30000) != wire::Socket::Read::Ok)
            return -1;
        return wire::decodePacket(wire::decode(b).packet.packet).rowCount;
    }
};

struct Figures
{
    double callsPerSec = 0, p99Ms = 0, loginMs = 0;
    int failures = 0;
    qint64 runForOthers = 0;   // writes the gate's queue ran in a thread ahead of their own
    // The mix: sales and journal screens a second, and the p99 of each.
    double salesPerSec = 0, saleP99Ms = 0, readsPerSec = 0, readP99Ms = 0;
    // The process's processor time (clients and server together) and its context switches per
    // call: what the machine spends on one call, apart from waiting.
    double cpuUsPerCall = 0, switchesPerCall = 0;
    double gateBusy = 0;   // the share of the time the write gate was held
};

struct Usage
{
    double cpuUs = 0, switches = 0;
    static Usage now()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const auto us = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
        return {us(u.ru_utime) + us(u.ru_stime), double(u.ru_nvcsw + u.ru_nivcsw)};
    }
};

double p99(std::vector<double> all)
{
    std::sort(all.begin(), all.end());
    return all.empty() ? 0 : all[std::min(all.size() - 1, size_t(double(all.size()) * 0.99))];
}

constexpr int kSaleRows = 10;
QString g_company;   // the company the logged-in administrator books to
QString g_databaseFile;   // the account set's file, whose write gate the clients share

// One 10-row sale through the save calls in one group; false when any was refused.
bool postSale(Client& c)
{
    const QVariantList master = testkit::saleMaster(g_company);
    if (c.call(disp::BeginSaveGroup, {master[0], master[1], -9}).value(2).toInt() < 0)
        return false;
    const auto result = [](const QVariantList& answer) { return answer.isEmpty() ? -99 : answer.last().toLongLong(); };
    const qint64 id = result(c.call(disp::SaveBillMaster, master));
    bool ok = id > 0;
    // The rows one behind the other, as the bill forms send them.
    if (ok) {
        const std::vector<QVariantList> rows = c.callEach(disp::SaveBillDetail, QList<QVariantList>(kSaleRows, testkit::saleRow(id, g_company)));
        ok = rows.size() == size_t(kSaleRows);
        for (const QVariantList& r : rows)
            ok = ok && result(r) >= 0;
    }
    ok = ok && c.call(disp::PostSavedBill, testkit::postSale(master, id)).value(7).toInt() == 0;
    return c.call(disp::EndSaveGroup, {master[0], master[1], ok ? 1 : 0, -9}).value(3).toInt() >= 0 && ok;
}

// The journal's first screen: posted sales of the month, 64 rows.
bool readJournal(Client& c)
{
    QVariantList a(22, QString());
    a[0] = QStringLiteral("00000");
    a[1] = g_company;
    a[4] = QStringLiteral("2024-03-01");
    a[5] = QStringLiteral("2024-03-31");
    a[16] = QStringLiteral("BillID");
    a[17] = 0;
    a[18] = 2;
    a[19] = QStringLiteral("All");
    a[20] = QStringLiteral("00000");
    a[21] = -9;
    return c.call(disp::QueryBillJournal, a).value(21).toInt() >= -1 && c.fetchRows(64) >= 0;
}

Figures run(quint16 port, const QString& set, int clients, bool mix = false)
{
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    const qint64 ranBefore = tarvo::WriteGate::of(g_databaseFile).runForOthers();
    // The clock starts once every client has logged in (or failed to): logins still hashing
    // would otherwise share the cores with the calls measured.
    std::mutex startMutex;
    std::condition_variable startCv;
    int ready = 0;
    bool go = false;
    const auto arrive = [&] {
        std::unique_lock lock(startMutex);
        ++ready;
        startCv.notify_all();
        startCv.wait(lock, [&] { return go; });
    };
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients), std::vector<double>());
    std::vector<double> logins(static_cast<size_t>(clients), 0.0);
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k)
        threads.emplace_back([&, k] {
            Client c;
            const auto l0 = Clock::now();
            if (!c.open(port, set)) {
                ++failures;
                arrive();
                return;
            }
            logins[size_t(k)] = std::chrono::duration<double, std::milli>(Clock::now() - l0).count();
            arrive();
            for (qint64 i = 0; !stop; ++i) {
                const auto t0 = Clock::now();
                bool ok;
                if (mix) {
                    ok = k % 2 == 0 ? postSale(c) : readJournal(c);
                } else if (i % 2 == 0) {
                    ok = c.call(disp::ExecSQL, {QStringLiteral("SELECT ID, Name, Amount FROM LoadT WHERE ID BETWEEN %1 AND %2")
                                                    .arg((k * 37 + i) % 900)
                                                    .arg((k * 37 + i) % 900 + 20),
                                                0})
                             .value(1)
                             .toInt() >= 0
                        && c.fetchRows() >= 0;
                } else {
                    ok = c.call(disp::ExecSQL, {QStringLiteral("INSERT INTO LoadT (ID, Name, Amount) VALUES (%1, '客户%2', %3)")
                                                    .arg(g_nextId++)
                                                    .arg(k)
                                                    .arg(i * 0.5),
                                                0})
                             .value(1)
                             .toInt() >= 0;
                }
                if (!ok)
                    ++failures;
                latencies[size_t(k)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        });
    {
        std::unique_lock lock(startMutex);
        startCv.wait(lock, [&] { return ready == clients; });
        go = true;
    }
    startCv.notify_all();
    const auto t0 = Clock::now();
    const Usage u0 = Usage::now();
    const qint64 gate0 = tarvo::WriteGate::of(g_databaseFile).takenUs();
    std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    stop = true;
    const double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    const Usage u1 = Usage::now();
    const qint64 gate1 = tarvo::WriteGate::of(g_databaseFile).takenUs();
    for (auto& t : threads)
        t.join();
    std::vector<double> all, sales, reads;
    for (size_t k = 0; k < latencies.size(); ++k) {
        all.insert(all.end(), latencies[k].begin(), latencies[k].end());
        std::vector<double>& kind = k % 2 == 0 ? sales : reads;
        kind.insert(kind.end(), latencies[k].begin(), latencies[k].end());
    }
    Figures f;
    f.callsPerSec = double(all.size()) / secs;
    f.gateBusy = double(gate1 - gate0) / (secs * 1e6);
    if (!all.empty()) {
        f.cpuUsPerCall = (u1.cpuUs - u0.cpuUs) / double(all.size());
        f.switchesPerCall = (u1.switches - u0.switches) / double(all.size());
    }
    f.p99Ms = p99(all);
    f.salesPerSec = double(sales.size()) / secs;
    f.saleP99Ms = p99(sales);
    f.readsPerSec = double(reads.size()) / secs;
    f.readP99Ms = p99(reads);
    f.loginMs = *std::max_element(logins.begin(), logins.end());
    f.failures = failures;
    f.runForOthers = tarvo::WriteGate::of(g_databaseFile).runForOthers() - ranBefore;
    return f;
}

// As a session's connection decides for an operator without the cost right: the statement's
// checks, then the costs read as NULL.
int authorizer(void* checks, int action, const char* a1, const char* a2, const char* db, const char* inner)
{
    const int rc = tarvo::clientsql::authorize(tarvo::clientsql::Access::Full, checks != nullptr, action, a1, a2, db, inner);
    if (rc == SQLITE_OK && action == SQLITE_READ && tarvo::clientsql::hiddenCostColumn(a1, a2, inner))
        return SQLITE_IGNORE;
    return rc;
}

// Microseconds per statement pair (SELECT stepped to the end, INSERT) through the T-SQL layer on
// a direct connection, with or without the guards a session's connection carries.
double statementPairUs(const QString& file, bool guarded)
{
    tarvo::Db db;
    db.open(file, false);
    tsql::installFunctions(db.handle());
    tarvo::clientsql::Guard guard;
    int ticks = 0;
    guard.peerGone = [&ticks] { return ++ticks < 0; };
    if (guarded) {
        tarvo::clientsql::installGuards(db.handle(), &guard, 64 * 1024 * 1024);
        sqlite3_set_authorizer(db.handle(), authorizer, &guard);
    }
    tsql::Context ctx;
    constexpr int kPairs = 3000;
    double best = 1e18;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kPairs; ++i) {
            guard.deadlineMs = wire::Socket::nowMs() + 300000;
            tsql::run(db.handle(), QStringLiteral("SELECT ID, Name, Amount FROM LoadT WHERE ID BETWEEN %1 AND %2").arg(i % 900).arg(i % 900 + 20), ctx);
            tsql::run(db.handle(), QStringLiteral("INSERT INTO LoadT (ID, Name, Amount) VALUES (%1, '客户', %2)")
                                       .arg(90000000 + rep * kPairs + i + (guarded ? 10000000 : 0))
                                       .arg(i * 0.5),
                      ctx);
        }
        best = std::min(best, std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kPairs);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    // Every benchmark client comes from the loopback address.
    server.config().maxConnectionsPerAddress = 1000;
    server.stop();
    server.start();
    g_company = server.scalar(QString::fromUtf8(testkit::kAdminCompanySql)).toString();
    g_databaseFile = server.databaseFile();
    server.sql(testkit::saleFixtureSql(g_company));
    server.sql(QStringLiteral("CREATE TABLE LoadT (ID INTEGER PRIMARY KEY, Name VARCHAR(40), Amount NUMERIC);"
                              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999) "
                              "INSERT INTO LoadT SELECT i, '客户' || i, i * 1.5 FROM n;"));

    // Client counts to run may be named on the command line (a profile of one count); the first
    // figure is then the one the others are compared with.
    std::vector<int> counts{1, 8, 32, 64};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            if (const int n = std::atoi(argv[i]); n > 0)
                counts.push_back(n);
    }
    std::printf("load average %s\n", qPrintable(bench::loadAverage()));
    std::printf("clients  calls/s    p99 ms   slowest login ms   (each: login, then SELECT + fetch and INSERT in turn)\n");
    Figures single;
    for (int clients : counts) {
        const Figures f = run(server.port(), server.accountSet(), clients);
        if (clients == counts.front())
            single = f;
        std::printf("%7d %9.0f %9.2f %12.0f      x%.2f of the first count's calls/s, p99 x%.2f; %lld writes run by the thread "
                    "ahead of theirs; %.0f us processor and %.1f context switches a call; the write gate held %.0f%% of the time%s\n",
                    clients, f.callsPerSec, f.p99Ms, f.loginMs, f.callsPerSec / single.callsPerSec,
                    single.p99Ms > 0 ? f.p99Ms / single.p99Ms : 0.0, f.runForOthers, f.cpuUsPerCall, f.switchesPerCall,
                    100 * f.gateBusy, f.failures ? " (calls failed!)" : "");
    }

    if (argc > 1)
        return 0;
    std::printf("\nthe mix: half the clients post 10-row sales (one save group each), half read the journal's first screen\n");
    std::printf("clients  sales/s  sale p99 ms   reads/s  read p99 ms   slowest login ms\n");
    Figures singleSale, singleRead;
    for (int clients : {1, 2, 8, 32, 64}) {
        const Figures f = run(server.port(), server.accountSet(), clients, true);
        if (clients == 1)
            singleSale = f;
        if (clients == 2)
            singleRead = f;
        std::printf("%7d %8.0f %11.2f %9.0f %12.2f %12.0f", clients, f.salesPerSec, f.saleP99Ms, f.readsPerSec, f.readP99Ms, f.loginMs);
        if (clients > 2)
            std::printf("   sales x%.2f of one poster's, reads x%.2f of one reader's (beside a poster)", f.salesPerSec / singleSale.salesPerSec,
                        singleRead.readsPerSec > 0 ? f.readsPerSec / singleRead.readsPerSec : 0.0);
        std::printf("%s\n", f.failures ? " (calls failed!)" : "");
    }

    const double bare = statementPairUs(server.databaseFile(), false);
    const double guarded = statementPairUs(server.databaseFile(), true);
    const double callUs = single.callsPerSec > 0 ? 2e6 / single.callsPerSec : 0;
    std::printf("SELECT + INSERT direct: %.1f us bare, %.1f us with the guards: %.1f us more, %.1f%% of a single client's "
                "call pair (%.1f us) (aim < 5%%)\n",
                bare, guarded, guarded - bare, callUs > 0 ? 100.0 * (guarded - bare) / callUs : 0.0, callUs);
    return 0;
}
