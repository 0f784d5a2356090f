// Many clients writing one account set at once: the writers take their turns in the server's
// write gate in the order they came, nothing acknowledged is lost or doubled, a writer that waits
// too long is told so, and readers and logins never wait for the writers.
#include "Dispatch.h"
#include "Invariants.h"
#include "RawClient.h"
#include "SaleArgs.h"
#include "ServerConfig.h"
#include "Socket.h"
#include "TestServer.h"
#include "WriteGate.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using testkit::RawClient;

namespace {

class ManyWritersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.config().maxConnectionsPerAddress = 1000;
        server.stop();
        ASSERT_TRUE(server.start());
        company = server.scalar(QString::fromUtf8(testkit::kAdminCompanySql)).toString();
        server.sql(testkit::saleFixtureSql(company));
        server.sql(QStringLiteral("CREATE TABLE W (K INTEGER, N INTEGER)"));
    }
    // A 3-row sale marked "k:i" in its summary, stored and posted in one save group; its result
    // code, or INT_MIN with the fault's text in `fault`.
    int postSale(RawClient& c, int k, int i, QString* fault)
    {
        QVariantList master = testkit::saleMaster(company);
        testkit::setColumn(master, tarvo::engine::masterPositions(), "Summary", QStringLiteral("%1:%2").arg(k).arg(i));
        const auto answer = [&](int disp, QVariantList args) -> qint64 {
            const wire::Message m = c.call(disp, std::move(args));
            if (m.kind == wire::Kind::Answer)
                return m.answer.args.last().toLongLong();
            *fault = m.fault.text;
            return std::numeric_limits<int>::min();
        };
        if (const qint64 r = answer(disp::BeginSaveGroup, {master[0], master[1], -9}); r < 0)
            return int(r);
        qint64 r = answer(disp::SaveBillMaster, master);
        const qint64 id = r;
        for (int n = 0; r >= 0 && n < 3; ++n)
            r = answer(disp::SaveBillDetail, testkit::saleRow(id, company));
        if (r >= 0) {
            const wire::Message post = c.call(disp::PostSavedBill, testkit::postSale(master, id));
            r = post.kind == wire::Kind::Answer ? post.answer.args.value(7).toInt() : std::numeric_limits<int>::min();
        }
        const qint64 ended = answer(disp::EndSaveGroup, {master[0], master[1], r >= 0 ? 1 : 0, -9});
        return int(r >= 0 ? ended : r);
    }
    testkit::TestServer server;
    QString company;
};

// 64 clients each write their own rows (client SQL inserts and posted sales in save groups) while
// a reader counts: every write is acknowledged or refused with a clear text, the acknowledged are
// there exactly once and the refused not at all, the reader sees counts only grow, and the books
// hold their invariants.
TEST_F(ManyWritersTest, SixtyFourWritersAndAReaderLoseNothing)
{
    constexpr int kClients = 64, kOps = 8;
    struct Outcome
    {
        QList<int> insertsKept, salesKept, refused;
        QStringList unclear;
    };
    std::vector<Outcome> out(kClients);
    std::atomic<int> ready{0}, done{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> writers;
    for (int k = 0; k < kClients; ++k)
        writers.emplace_back([&, k] {
            Outcome& o = out[size_t(k)];
            try {
                RawClient c(server.port());
                c.openSet(server.accountSet());
                ++ready;
                while (!go)
                    std::this_thread::yield();
                for (int i = 0; i < kOps; ++i) {
                    QString fault;
                    int r;
                    if (i % 2 == 0) {
                        const wire::Message m = c.call(disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (%1, %2)").arg(k).arg(i), -9});
                        r = m.kind == wire::Kind::Answer ? m.answer.args.last().toInt() : std::numeric_limits<int>::min();
                        fault = m.fault.text;
                    } else {
                        r = postSale(c, k, i, &fault);
                    }
                    if (r >= 0)
                        (i % 2 == 0 ? o.insertsKept : o.salesKept) << i;
                    else
                        o.refused << i;
                    if (r == std::numeric_limits<int>::min() && fault.trimmed().isEmpty())
                        o.unclear << QStringLiteral("op %1: a fault without a text").arg(i);
                }
            } catch (const std::exception& e) {
                o.unclear << QString::fromUtf8(e.what());
            }
            ++done;
        });
    std::vector<int> seen;
    QStringList readerFailures;
    std::thread reader([&] {
        try {
            RawClient c(server.port());
            c.openSet(server.accountSet());
            while (!go)
                std::this_thread::yield();
            while (done < kClients) {
                if (c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM W"), -9}) != 0) {
                    readerFailures << QStringLiteral("the count was refused");
                    continue;
                }
                seen.push_back(c.fetch(QStringLiteral("QueryProvider")).cell(0).toInt());
            }
        } catch (const std::exception& e) {
            readerFailures << QString::fromUtf8(e.what());
        }
    });
    while (ready < kClients && done < kClients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    go = true;
    for (auto& t : writers)
        t.join();
    reader.join();

    EXPECT_EQ(readerFailures, QStringList());
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "the reader saw a count fall";
    int kept = 0;
    for (int k = 0; k < kClients; ++k) {
        const Outcome& o = out[size_t(k)];
        EXPECT_EQ(o.unclear, QStringList()) << "client " << k;
        // Without a deadline reached, every write of this run goes through.
        EXPECT_EQ(o.refused, QList<int>()) << "client " << k;
        const QString stored = server.scalar(QStringLiteral("SELECT group_concat(N, ',') FROM (SELECT N FROM W WHERE K = ? ORDER BY N)"), {k})
                                   .toString();
        QStringList expected;
        for (int i : o.insertsKept)
            expected << QString::number(i);
        EXPECT_EQ(stored, expected.join(QLatin1Char(','))) << "client " << k;
        for (int i = 1; i < kOps; i += 2) {
            const int posted = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Summary = ? AND Draft = 2"),
                                             {QStringLiteral("%1:%2").arg(k).arg(i)})
                                   .toInt();
            EXPECT_EQ(posted, o.salesKept.contains(i) ? 1 : 0) << "client " << k << " sale " << i;
        }
        kept += int(o.insertsKept.size() + o.salesKept.size());
    }
    EXPECT_EQ(kept, kClients * kOps);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft <> 2")).toInt(), 0);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
}

// A writer waits for the save group that holds the account set only up to its statement time
// limit and is then told so, as a statement past its deadline is; the group's end lets the next
// writer in at once. Meanwhile a login and a read go through without waiting.
TEST_F(ManyWritersTest, AWaitingWriterIsToldAtItsDeadlineAndReadersNeverWait)
{
    server.config().statementTimeoutMs = 1000;
    server.config().saveGroupIdleMs = 8000;
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient holder(server.port()), writer(server.port());
    holder.openSet(server.accountSet());
    writer.openSet(server.accountSet());
    ASSERT_EQ(holder.result(disp::BeginSaveGroup, {QStringLiteral("00000"), QStringLiteral("00000"), -9}), 0);
    ASSERT_EQ(holder.result(disp::SetConfigValue, {QStringLiteral("HeldByGroup"), QStringLiteral("1"), QString(), -9}), 0);

    struct Case
    {
        const char* what;
        int disp;
        QVariantList args;
    };
    const Case cases[] = {
        {"client SQL", disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (1, 1)"), -9}},
        {"a write method", disp::SetConfigValue, {QStringLiteral("Waited"), QStringLiteral("1"), QString(), -9}},
    };
    for (const Case& k : cases) {
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(writer.result(k.disp, k.args), -2) << k.what;
        EXPECT_GE(t.elapsed(), 900) << k.what;
        EXPECT_LT(t.elapsed(), 4000) << k.what;
    }
    {
        // Readers and logins do not queue behind the group, whatever a query begins with.
        QElapsedTimer t;
        t.start();
        RawClient late(server.port());
        late.openSet(server.accountSet());
        for (const char* query : {"SELECT COUNT(*) FROM W", "/* how many */ SELECT COUNT(*) FROM W", "-- how many\nSELECT COUNT(*) FROM W"})
            EXPECT_EQ(late.result(disp::ExecSQL, {QString::fromLatin1(query), -9}), 0) << query;
        EXPECT_LT(t.elapsed(), 800);
    }
    ASSERT_EQ(holder.result(disp::EndSaveGroup, {QStringLiteral("00000"), QStringLiteral("00000"), 1, -9}), 0);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(writer.result(disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (2, 2)"), -9}), 0);
    EXPECT_LT(t.elapsed(), 500);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(K) FROM W")).toString(), QStringLiteral("2"));
    const auto setting = [&](const char* name) {
        return writer.call(disp::GetConfigValue, {QString::fromLatin1(name), QString()}).answer.args.value(1).toString();
    };
    EXPECT_EQ(setting("HeldByGroup"), QStringLiteral("1"));
    EXPECT_EQ(setting("Waited"), QString());
}

// An administrator setting a user's password hashes it before the account set's write gate: while
// every hash slot is busy and the password waits for one, other writers of the set go on, and
// the new password holds once a slot is free.
TEST_F(ManyWritersTest, SettingAPasswordHoldsNoWriterForItsHash)
{
    server.config().statementTimeoutMs = 1500;
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient admin(server.port()), writer(server.port());
    admin.openSet(server.accountSet());
    writer.openSet(server.accountSet());
    std::vector<std::unique_ptr<tarvo::HashSlots::Lease>> busy;
    for (int i = 0; i < tarvo::HashSlots::size(); ++i)
        busy.push_back(std::make_unique<tarvo::HashSlots::Lease>());
    int setResult = -99;
    std::thread setting([&] {
        setResult = admin.result(disp::UserRightOperation,
                                 {QStringLiteral("00000"), QStringLiteral("00000"), 2, QStringLiteral("00000"), QString(), QStringLiteral("later"), -9});
    });
    for (int i = 0; i < 500 && tarvo::HashSlots::waiting() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(tarvo::HashSlots::waiting(), 1);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(writer.result(disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (9, 9)"), -9}), 0);
    EXPECT_LT(t.elapsed(), 1000);
    busy.clear();
    setting.join();
    EXPECT_EQ(setResult, 0);
    RawClient later(server.port());
    later.checkSet(server.accountSet());
    EXPECT_EQ(later.login(QStringLiteral("00000"), QStringLiteral("later")), 0);
}

// A long report holds no writer up: inserts made while it runs each answer quickly.
TEST_F(ManyWritersTest, ALongReaderNeverBlocksWriters)
{
    // 2,000 x 2,000 pairs: a report of a second or more.
    server.sql(QStringLiteral("CREATE TABLE Big (N INTEGER);"
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) INSERT INTO Big SELECT i FROM n"));
    RawClient report(server.port()), writer(server.port());
    report.openSet(server.accountSet());
    writer.openSet(server.accountSet());
    std::atomic<bool> reportDone{false};
    std::thread reading([&] {
        EXPECT_EQ(report.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM Big A, Big B WHERE A.N + B.N = 7"), -9}), 0);
        reportDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    qint64 slowest = 0;
    int whileReading = 0;
    for (int i = 0; i < 20 && !reportDone; ++i) {
        QElapsedTimer t;
        t.start();
        ASSERT_EQ(writer.result(disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (3, %1)").arg(i), -9}), 0);
        slowest = std::max(slowest, t.elapsed());
        whileReading += reportDone ? 0 : 1;
    }
    reading.join();
    EXPECT_GT(whileReading, 0) << "the report ended before any write: make it longer";
    EXPECT_LT(slowest, 300);
}

// The log is folded into the file once it has grown by a step: the server's checkpoint thread
// does it on its own connection after the commits were answered, without a further call, and the
// data read back whole afterwards.
TEST_F(ManyWritersTest, TheLogIsFoldedIntoTheFileOnceItHasGrown)
{
    const qint64 pageSize = server.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(pageSize, 0);
    const qint64 step = tarvo::WriteGate::kCheckpointStep * pageSize;
    server.sql(QStringLiteral("CREATE TABLE Pad (T VARCHAR(8000))"));
    RawClient writer(server.port());
    writer.openSet(server.accountSet());
    const qint64 before = QFileInfo(server.databaseFile()).size();
    // Twice the step of rows, each insert its own commit.
    const QString row = QString(20000, QLatin1Char('x'));
    const int rows = int(2 * step / row.size()) + 1;
    for (int i = 0; i < rows; ++i)
        ASSERT_EQ(writer.result(disp::ExecSQL, {QStringLiteral("INSERT INTO Pad VALUES ('%1')").arg(row), -9}), 0) << i;
    QElapsedTimer t;
    t.start();
    while (QFileInfo(server.databaseFile()).size() - before < step && t.elapsed() < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(QFileInfo(server.databaseFile()).size() - before, step) << "the log was not folded into the file";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM Pad")).toInt(), rows);
    EXPECT_EQ(server.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// A writer that never pauses: every copy of the log runs while it commits, so the log could never
// start over of itself; once it is as long as the server allows, the writer waits for one short
// copy and the log starts over. It stays bounded, and everything written reads back whole.
TEST_F(ManyWritersTest, TheLogStaysBoundedUnderAWriterThatNeverPauses)
{
    constexpr int kStartOver = 2000;
    server.config().logStartOverPages = kStartOver;
    server.stop();
    ASSERT_TRUE(server.start());
    const qint64 pageSize = server.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(pageSize, 0);
    server.sql(QStringLiteral("CREATE TABLE Pad (T VARCHAR(8000))"));
    RawClient writer(server.port());
    writer.openSet(server.accountSet());
    const QString log = server.databaseFile() + QStringLiteral("-wal");
    // Six times the allowed length written, one commit after the other.
    const QString row = QString(20000, QLatin1Char('x'));
    const int rows = int(6 * kStartOver * pageSize / row.size()) + 1;
    qint64 longest = 0;
    for (int i = 0; i < rows; ++i) {
        ASSERT_EQ(writer.result(disp::ExecSQL, {QStringLiteral("INSERT INTO Pad VALUES ('%1')").arg(row), -9}), 0) << i;
        longest = std::max(longest, QFileInfo(log).size());
    }
    // The allowed length, what one copy's time adds to it and a step before the copy is asked.
    EXPECT_LT(longest, 3 * kStartOver * pageSize) << "the log grew to " << longest / pageSize << " pages";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM Pad")).toInt(), rows);
    EXPECT_EQ(server.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The gate's order: whoever came first enters first, one at a time; a waiter whose deadline
// passes leaves the queue without holding up those behind it.
TEST(WriteGateTest, WritersEnterInArrivalOrder)
{
    tarvo::FifoPlaces gate(1);
    ASSERT_TRUE(gate.enter(-1));
    std::mutex m;
    std::vector<int> order;
    std::vector<std::thread> waiters;
    for (int k = 0; k < 6; ++k) {
        waiters.emplace_back([&, k] {
            // The third waiter gives up after a short while; the others wait as long as it takes.
            const qint64 deadline = k == 2 ? wire::Socket::nowMs() + 100 : -1;
            if (!gate.enter(deadline)) {
                std::lock_guard lock(m);
                order.push_back(-k);
                return;
            }
            {
                std::lock_guard lock(m);
                order.push_back(k);
            }
            gate.leave();
        });
        while (gate.waiting() < k + 1)
            std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gate.waiting(), 5);
    gate.leave();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{-2, 0, 1, 3, 4, 5}));
    // Free again: the next enters at once.
    EXPECT_TRUE(gate.enter(wire::Socket::nowMs()));
    gate.leave();
}

// Works queued as a whole run one at a time in the order they came, among those who take a place:
// none is lost or run twice, the thread ahead runs those behind it (no wake-up each), a work
// whose deadline passes before it starts is not run and holds nobody up, and what a work throws
// reaches its own caller only.
TEST(WriteGateTest, QueuedWorksRunInArrivalOrderAndNoneIsLost)
{
    tarvo::FifoPlaces gate(1);
    ASSERT_TRUE(gate.enter(-1));
    constexpr int kWaiters = 40;
    constexpr int kPlace = 20, kLate = 5, kThrows = 12;   // one takes a place, one gives up, one fails
    std::mutex m;
    std::vector<int> order;
    std::atomic<int> inside{0}, mostInside{0}, ranElsewhere{0};
    std::atomic<bool> lateGone{false};
    int total = 0;   // guarded by the gate alone
    std::vector<QString> outcome(kWaiters);
    std::vector<std::thread> waiters;
    auto enterWork = [&](int k) {
        const int now = ++inside;
        mostInside = std::max(mostInside.load(), now);
        {
            std::lock_guard lock(m);
            order.push_back(k);
        }
        ++total;
        --inside;
    };
    for (int k = 0; k < kWaiters; ++k) {
        waiters.emplace_back([&, k] {
            if (k == kPlace) {
                gate.enter(-1);
                enterWork(k);
                gate.leave();
                outcome[size_t(k)] = QStringLiteral("placed");
                return;
            }
            const auto me = std::this_thread::get_id();
            const std::function<void()> work = [&, k, me] {
                if (std::this_thread::get_id() != me)
                    ++ranElsewhere;
                enterWork(k);
                if (k == kThrows)
                    throw std::runtime_error("refused");
            };
            const qint64 deadline = k == kLate ? wire::Socket::nowMs() + 100 : -1;
            try {
                outcome[size_t(k)] = gate.runInTurn(work, deadline) ? QStringLiteral("ran") : QStringLiteral("late");
            } catch (const std::runtime_error& e) {
                outcome[size_t(k)] = QString::fromUtf8(e.what());
            }
            if (k == kLate)
                lateGone = true;
        });
        // Each queues before the next starts (the late one leaves the queue at its deadline).
        while (gate.waiting() + (lateGone ? 1 : 0) < k + 1)
            std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(gate.waiting(), kWaiters - 1);
    gate.leave();
    for (auto& t : waiters)
        t.join();
    std::vector<int> expected;
    for (int k = 0; k < kWaiters; ++k)
        if (k != kLate)
            expected.push_back(k);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(total, kWaiters - 1);
    EXPECT_EQ(mostInside.load(), 1);
    EXPECT_GT(ranElsewhere.load(), 0) << "every work waited for its own thread to wake";
    for (int k = 0; k < kWaiters; ++k)
        EXPECT_EQ(outcome[size_t(k)], k == kLate ? QStringLiteral("late") : k == kThrows ? QStringLiteral("refused")
                                                  : k == kPlace ? QStringLiteral("placed") : QStringLiteral("ran"))
            << k;
    // Free again: a work runs at once on its own thread.
    bool here = false;
    EXPECT_TRUE(gate.runInTurn([&] { here = true; }, wire::Socket::nowMs()));
    EXPECT_TRUE(here);
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_TRUE(gate.enter(wire::Socket::nowMs()));
    gate.leave();
}

// The threads whose works the thread ahead ran are woken only once it has handed the place on:
// none of them wakes while the run goes on (woken as each work ended, each would take the
// running thread's core in the middle of the run). The place is free after it.
TEST(WriteGateTest, WorksRunForOthersWakeTheirThreadsOnlyAfterTheRun)
{
    tarvo::FifoPlaces gate(1);
    ASSERT_TRUE(gate.enter(-1));
    constexpr int kWaiters = 3;
    std::vector<std::thread::id> ranOn(kWaiters);
    std::vector<std::atomic<bool>> woke(kWaiters);
    std::atomic<bool> sawAWake{false};
    std::vector<std::thread> waiters;
    for (int k = 0; k < kWaiters; ++k) {
        waiters.emplace_back([&, k] {
            const std::function<void()> work = [&, k] {
                ranOn[size_t(k)] = std::this_thread::get_id();
                if (k != 2)
                    return;
                // The last of the run looks whether the one before it, done, has woken meanwhile.
                QElapsedTimer t;
                t.start();
                while (t.elapsed() < 200 && !sawAWake)
                    sawAWake = woke[1].load();
            };
            EXPECT_TRUE(gate.runInTurn(work, -1));
            woke[size_t(k)] = true;
        });
        while (gate.waiting() < k + 1)
            std::this_thread::yield();
    }
    gate.leave();
    for (auto& t : waiters)
        t.join();
    // The first runs its own work and both behind it (unless the run's time ran out between
    // them, which leaves nothing to look at).
    if (ranOn[2] == ranOn[1] && ranOn[1] == ranOn[0])
        EXPECT_FALSE(sawAWake.load()) << "a thread woke while the work run before it was still being followed by another";
    EXPECT_EQ(ranOn[1], ranOn[0]);
    EXPECT_EQ(gate.waiting(), 0);
    EXPECT_TRUE(gate.enter(wire::Socket::nowMs()));
    gate.leave();
}

// A log that readers keep from starting over is checkpointed once per step of growth, not after
// every commit past the threshold; one that started over is checkpointed again once it has grown.
TEST(WriteGateTest, TheLogIsCheckpointedOncePerStepOfGrowth)
{
    tarvo::WriteGate gate;
    struct Step
    {
        int logPages;    // the log's length at a commit
        bool due;        // a checkpoint is asked for
        int checkpointed = -2;   // when >= -1: a checkpoint then ran and saw this length
    };
    const Step steps[] = {
        {10, false},
        {999, false},
        {1000, true, 1000},
        {1001, false},    // just checkpointed: nothing to copy yet
        {1999, false},
        {2000, true, -1}, // the checkpoint failed: the next commit past the threshold asks again
        {1000, true, 2500},
        {2501, false},
        {3500, true, 40}, // the log started over meanwhile
        {999, false},
        {1039, false},
        {1040, true},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(gate.checkpointDue(s.logPages, 1000), s.due) << s.logPages;
        if (s.checkpointed >= -1) {
            ASSERT_TRUE(gate.beginCheckpoint());
            EXPECT_FALSE(gate.beginCheckpoint()) << "one at a time";
            gate.endCheckpoint(s.checkpointed);
        }
    }
}

} // namespace
