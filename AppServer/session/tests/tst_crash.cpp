// A TarvoServer process killed at the worst moments: committed writes survive a kill -9, and an
// account set whose creation, restore or deletion was cut short is never left registered
// half-made; the name is usable again afterwards.
#include "AccountSets.h"
#include "Credentials.h"
#include "RawClient.h"
#include "ServerProcess.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>
#include <random>
#include <QSet>
#include <csignal>
#include <thread>
#include <vector>

using testkit::RawClient;

namespace {

const QString kMV = QStringLiteral("MV");
const QString kSa = QStringLiteral("sa");
const QString kPw = QStringLiteral("admin-pw");

// The server program in its own process on a free port of this data folder.
class Child : public testkit::ServerProcess
{
public:
    explicit Child(const QString& dataDir, const QString& fault = QString(), const QStringList& extra = {})
        : testkit::ServerProcess(QStringLiteral(TARVO_SERVER_BIN), dataDir, 0, extra, environment(fault))
    {
        if (!port)
            throw std::runtime_error(("no port in: " + firstLine()).constData());
    }

private:
    static QProcessEnvironment environment(const QString& fault)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!fault.isEmpty())
            env.insert(QStringLiteral("TARVO_FAULT"), fault);
        return env;
    }
};

class CrashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cfg.dataDir = dir.path();
        tarvo::credentials::setAdmin(cfg, kSa, kPw);
        tarvo::accountsets::create(cfg, QStringLiteral("main"), QStringLiteral("主账套"));
    }
    QVariant scalarIn(const QString& set, const QString& sql)
    {
        tarvo::Db db;
        db.open(tarvo::accountsets::filePath(cfg, set), false);
        tsql::installFunctions(db.handle());
        return db.scalar(sql);
    }
    QTemporaryDir dir;
    tarvo::ServerConfig cfg;
};

TEST_F(CrashTest, CommittedWritesSurviveAKill)
{
    Child server(dir.path());
    {
        RawClient c(server.port);
        c.openSet(QStringLiteral("main"));
        ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE W (N INTEGER)"), -9}), 0);
    }
    std::atomic<int> acknowledged{0};
    std::thread writer([&] {
        try {
            RawClient c(server.port);
            c.openSet(QStringLiteral("main"));
            for (int i = 1;; ++i) {
                if (c.result(disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (%1)").arg(i), -9}) != 0)
                    break;
                acknowledged = i;
            }
        } catch (const std::exception&) {
            // the server died under the writer
        }
    });
    while (acknowledged < 200)
        std::this_thread::yield();
    server.kill();
    writer.join();
    // Every acknowledged insert is there (at most the one in flight more), and the file is sound.
    const int rows = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM W")).toInt();
    EXPECT_GE(rows, acknowledged.load());
    EXPECT_LE(rows, acknowledged.load() + 1);
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT MAX(N) FROM W")).toInt(), rows);
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    // The restarted server serves it as before.
    Child again(dir.path());
    RawClient c(again.port);
    c.openSet(QStringLiteral("main"));
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM W"), -9}), 0);
}

// The same with many writers queued in the server's write gate when the process dies: what each
// was told is kept, is there once, and nothing of anyone's is missing in between.
TEST_F(CrashTest, ManyQueuedWritersLoseNothingAcknowledgedInAKill)
{
    constexpr int kWriters = 48;
    Child server(dir.path());
    {
        RawClient c(server.port);
        c.openSet(QStringLiteral("main"));
        ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE W (K INTEGER, N INTEGER)"), -9}), 0);
    }
    std::vector<std::atomic<int>> acknowledged(kWriters);
    std::atomic<int> total{0};
    std::vector<std::thread> writers;
    for (int k = 0; k < kWriters; ++k)
        writers.emplace_back([&, k] {
            try {
                RawClient c(server.port);
                c.openSet(QStringLiteral("main"));
                for (int i = 1;; ++i) {
                    if (c.result(disp::ExecSQL, {QStringLiteral("INSERT INTO W VALUES (%1, %2)").arg(k).arg(i), -9}) != 0)
                        break;
                    acknowledged[size_t(k)] = i;
                    ++total;
                }
            } catch (const std::exception&) {
                // the server died under the writer
            }
        });
    while (total < 40 * kWriters)
        std::this_thread::yield();
    server.kill();
    for (auto& t : writers)
        t.join();
    for (int k = 0; k < kWriters; ++k) {
        const QString sql = QStringLiteral("SELECT COUNT(*) || ':' || COUNT(DISTINCT N) || ':' || IFNULL(MIN(N), 0) || ':' || IFNULL(MAX(N), 0) "
                                           "FROM W WHERE K = %1").arg(k);
        const QStringList f = scalarIn(QStringLiteral("main"), sql).toString().split(QLatin1Char(':'));
        ASSERT_EQ(f.size(), 4);
        const int rows = f[0].toInt(), acked = acknowledged[size_t(k)].load();
        EXPECT_GE(rows, acked) << "writer " << k;
        EXPECT_LE(rows, acked + 1) << "writer " << k;
        EXPECT_EQ(f[1].toInt(), rows) << "writer " << k << ": a row twice";
        EXPECT_EQ(f[3].toInt(), rows) << "writer " << k << ": a row missing";
    }
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

TEST_F(CrashTest, InterruptedLifecycleLeavesNothingHalfRegistered)
{
    {
        // A backup to restore from later.
        Child server(dir.path());
        RawClient c(server.port);
        c.openSet(QStringLiteral("main"));
        ASSERT_EQ(c.result(disp::BackupDatabase, {kMV, QStringLiteral("main"), QStringLiteral("main.DB"), QStringLiteral("Backup"), -9}), 0);
    }
    const QString backupFile = dir.path() + QStringLiteral("/Backup/main/main.DB");
    struct Case
    {
        const char* fault;
        const char* name;
        // the call that dies, and the same call that must then succeed
        std::function<QVariantList(const QString& name)> call;
        int disp;
    };
    const QString setPw = QStringLiteral("新账套 pw");
    auto createCall = [&](const QString& n) { return QVariantList{kMV, kSa, kPw, n, QStringLiteral("半成品"), kMV, setPw, -9}; };
    auto restoreCall = [&](const QString& n) { return QVariantList{kMV, n, backupFile, n, QStringLiteral("Backup"), -9}; };
    const Case cases[] = {
        {"create-building", "half1", createCall, disp::CreateAccountSetWithPassword},
        {"create-unregistered", "half2", createCall, disp::CreateAccountSetWithPassword},
        {"restore-unregistered", "half3", restoreCall, disp::RestoreDatabase},
    };
    for (const Case& k : cases) {
        const QString name = QString::fromLatin1(k.name);
        {
            Child dying(dir.path(), QString::fromLatin1(k.fault));
            RawClient c(dying.port);
            c.openSet(QStringLiteral("main"));
            EXPECT_THROW(c.call(k.disp, k.call(name)), std::runtime_error) << k.fault;
            EXPECT_TRUE(dying.waitDead()) << k.fault;
        }
        EXPECT_FALSE(tarvo::accountsets::isRegistered(cfg, name)) << k.fault;
        Child server(dir.path());
        RawClient c(server.port);
        c.openSet(QStringLiteral("main"));
        EXPECT_EQ(c.result(k.disp, k.call(name)), 0) << k.fault;
        RawClient u(server.port);
        u.checkSet(name);
        // A created set has its administrator's password from the start; a restored one the backup's.
        ASSERT_EQ(u.login(QStringLiteral("00000"), k.disp == disp::RestoreDatabase ? QString() : setPw), 0) << k.fault;
        EXPECT_EQ(u.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE Mine (N INTEGER)"), -9}), 0);
    }

    // A deletion cut short after the registry let go of the set: it is gone, and its name is free.
    qint64 id = 0;
    {
        tarvo::Db master;
        tarvo::accountsets::openMaster(cfg, master);
        id = master.scalar(QStringLiteral("SELECT ID FROM TarvoDataBaseMV WHERE DBName = 'half1'")).toLongLong();
    }
    {
        Child dying(dir.path(), QStringLiteral("delete-unregistered"));
        RawClient c(dying.port);
        EXPECT_THROW(c.call(disp::DeleteAccountSet, {kSa, kPw, id, -9}), std::runtime_error);
        EXPECT_TRUE(dying.waitDead());
    }
    EXPECT_FALSE(tarvo::accountsets::isRegistered(cfg, QStringLiteral("half1")));
    Child server(dir.path());
    RawClient c(server.port);
    EXPECT_EQ(c.result(disp::CreateAccountSetWithPassword, createCall(QStringLiteral("half1"))), 0);
    c.checkSet(QStringLiteral("half1"));
    ASSERT_EQ(c.login(QStringLiteral("00000"), setPw), 0);
    // Nothing of the first life: the old file was set aside, not reused.
    EXPECT_LT(c.result(disp::ExecSQL, {QStringLiteral("SELECT * FROM Mine"), -9}), 0);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("half1.db.orphan-*")}).size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral(".creating-*"), QStringLiteral(".restoring-*")}, QDir::Files | QDir::Hidden).isEmpty());
}

// Posting killed part way: a fault point between two row movements, and kills at random moments
// of a stream of posts. After a restart every acknowledged post is whole, no bill is half-posted,
// no bill stored for posting outlives its server, and stock, its log and the stock account agree.
class PostCrashTest : public CrashTest
{
protected:
    void SetUp() override
    {
        CrashTest::SetUp();
        tarvo::Db db;
        db.open(tarvo::accountsets::filePath(cfg, QStringLiteral("main")), false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'supplier');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('W1', '00000', 'a'), ('W2', '00000', 'b');"));
        // Purchases of two rows each, and one bill stored for posting by a server long gone.
        for (int i = 1; i <= kBills; ++i) {
            db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) VALUES "
                                  "(?, 112, 1, '2024-03-01', 'C1', 'K1', '00001')"),
                   {i});
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, Orientation) VALUES "
                                  "(?, ?, 'W1', 2, ?, 1001), (?, ?, 'W2', 1, 5, 1001)"),
                   {i * 10 + 1, i, 10 + i, i * 10 + 2, i});
        }
        db.exec(QStringLiteral("UPDATE AAAAABG SET Draft = 3 WHERE BillID = 1;"
                               "INSERT INTO tv_pending (BillID, Session, Instance) VALUES (1, 'gone:1', 'gone')"));
    }
    int post(RawClient& c, int id)
    {
        return c.call(disp::PostSavedBill, {QStringLiteral("00000"), QStringLiteral("00001"), kMV, id, 112, 0, 0, -9, QString(), QString(), QString(),
                                            QString()})
            .answer.args.value(7, -9)
            .toInt();
    }
    // Whole or untouched, bill by bill; the figures agree. Bills stored for posting by a server
    // that is gone are cleared when the set is next opened, so they are checked only once a
    // session of the new server has opened it.
    void expectSound(const QSet<int>& acknowledged, bool reopened = true)
    {
        for (int i = 2; i <= kBills; ++i) {
            const int draft = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(i)).toInt();
            const int posted = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM AAAAAAP WHERE BillID = %1").arg(i)).toInt();
            const int moves = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM tv_stock_move WHERE BillID = %1").arg(i)).toInt();
            const int drafts = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(i)).toInt();
            if (acknowledged.contains(i))
                EXPECT_EQ(draft, 2) << i;
            if (draft == 2) {
                EXPECT_EQ(posted, 2) << i;
                EXPECT_EQ(moves, 2) << i;
                EXPECT_EQ(drafts, 0) << i;
            } else {
                EXPECT_EQ(posted + moves, 0) << i;
                EXPECT_EQ(drafts, 2) << i;
            }
        }
        if (reopened)
            EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 3")).toInt(), 0);
        const double lots = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY")).toDouble();
        EXPECT_NEAR(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM tv_stock_move")).toDouble(), lots, 1e-6);
        EXPECT_NEAR(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAA WHERE AccountID = '0000100001'")).toDouble(),
                    lots, 1e-6);
        EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    static constexpr int kBills = 120;
};

TEST_F(PostCrashTest, AKillBetweenTwoRowMovesLeavesTheBillUnposted)
{
    {
        Child dying(dir.path(), QStringLiteral("post-between-moves"));
        RawClient c(dying.port);
        c.openSet(QStringLiteral("main"));
        EXPECT_THROW(post(c, 2), std::runtime_error);
        EXPECT_TRUE(dying.waitDead());
    }
    Child server(dir.path());
    RawClient c(server.port);
    c.openSet(QStringLiteral("main"));
    expectSound({});
    EXPECT_EQ(post(c, 2), 0);
    EXPECT_EQ(post(c, 1), -104) << "the stored bill went with its server";
    expectSound({2});
}

// A transfer of fifty rows killed between two of its movements: after the restart it is not posted,
// both stores hold what they held, and it then posts whole.
TEST_F(PostCrashTest, AKillInAFiftyRowTransferLeavesItUnposted)
{
    {
        Child server(dir.path());
        RawClient c(server.port);
        c.openSet(QStringLiteral("main"));
        for (int i = 2; i <= 26; ++i)
            ASSERT_EQ(post(c, i), 0);
    }
    {
        tarvo::Db db;
        db.open(tarvo::accountsets::filePath(cfg, QStringLiteral("main")), false);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', 'second store');"
                               "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, StockID, StockID2, CompanyID) VALUES "
                               "(900, 136, 1, '2024-03-02', 'K2', 'K1', '00001')"));
        for (int r = 1; r <= 50; ++r)
            db.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, Quantity, Orientation) VALUES "
                                  "(?, 900, 136, 'W1', 1, 1001)"),
                   {9000 + r});
    }
    auto transfer = [&](RawClient& c) {
        return c.call(disp::PostSavedBill, {QStringLiteral("00000"), QStringLiteral("00001"), kMV, 900, 136, 0, 0, -9, QString(),
                                            QString(), QString(), QString()})
            .answer.args.value(7, -9)
            .toInt();
    };
    auto inStore = [&](const char* store) {
        return scalarIn(QStringLiteral("main"),
                        QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'W1' AND StockID = '%1'")
                            .arg(QLatin1String(store)))
            .toDouble();
    };
    {
        Child dying(dir.path(), QStringLiteral("post-between-moves"));
        RawClient c(dying.port);
        c.openSet(QStringLiteral("main"));
        EXPECT_THROW(transfer(c), std::runtime_error);
        EXPECT_TRUE(dying.waitDead());
    }
    Child server(dir.path());
    RawClient c(server.port);
    c.openSet(QStringLiteral("main"));
    QSet<int> bought;
    for (int i = 2; i <= 26; ++i)
        bought.insert(i);
    expectSound(bought);
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = 900")).toInt(), 1);
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM tv_stock_move WHERE BillID = 900")).toInt(), 0);
    EXPECT_DOUBLE_EQ(inStore("K1"), 50);
    EXPECT_DOUBLE_EQ(inStore("K2"), 0);
    ASSERT_EQ(transfer(c), 0);
    EXPECT_DOUBLE_EQ(inStore("K1"), 0);
    EXPECT_DOUBLE_EQ(inStore("K2"), 50);
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM AAAAAAT WHERE BillID = 900")).toInt(), 50);
    expectSound(bought);
}

// A draft opened from the list and posted from its form is first saved again under its own id for
// posting (Draft 3); a kill in the post leaves the draft the user saved, not a bill that dies with
// the server.
TEST_F(PostCrashTest, AKillInThePostOfAReSavedDraftLeavesTheDraft)
{
    // The save call of the form: bill 2 again, stored for posting, with the header the bill has.
    QVariantList save(54);
    static const QSet<int> numbers{6, 7, 16, 19, 21, 22, 24, 26, 27, 28, 29, 30, 34, 35, 37, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50};
    for (int p = 1; p <= 54; ++p)
        save[p - 1] = numbers.contains(p) ? QVariant(0) : QVariant(QString());
    save[0] = QStringLiteral("00000");
    save[1] = QStringLiteral("00001");
    save[2] = 2;
    save[3] = QStringLiteral("2024-03-01");
    save[6] = 112;
    save[9] = QStringLiteral("C1");
    save[11] = QStringLiteral("K1");
    save[18] = 3;
    save[53] = -9;
    const auto rowsOf2 = [&] {
        return scalarIn(QStringLiteral("main"), QStringLiteral("SELECT group_concat(WareID || ':' || Quantity, ' ') FROM (SELECT * FROM "
                                                               "AAAAAAR WHERE BillID = 2 ORDER BY BillDetailID)"))
            .toString();
    };
    const QString saved = rowsOf2();
    {
        Child dying(dir.path(), QStringLiteral("post-between-moves"));
        RawClient c(dying.port);
        c.openSet(QStringLiteral("main"));
        ASSERT_EQ(c.call(disp::SaveBillMaster, save).answer.args.value(53).toLongLong(), 2);
        // The rows come again, one changed since the draft was saved.
        ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT 1"), -9}), 0);
        {
            tarvo::Db db;
            db.open(tarvo::accountsets::filePath(cfg, QStringLiteral("main")), false);
            tsql::installFunctions(db.handle());
            db.exec(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, TaxSumTo, Orientation) VALUES "
                                   "(9001, 2, 'W1', 7, 70, 1001), (9002, 2, 'W2', 1, 5, 1001)"));
        }
        EXPECT_THROW(post(c, 2), std::runtime_error);
        EXPECT_TRUE(dying.waitDead());
    }
    Child server(dir.path());
    RawClient c(server.port);
    c.openSet(QStringLiteral("main"));
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = 2")).toInt(), 1);
    EXPECT_EQ(rowsOf2(), saved) << "the draft as the user saved it";
    expectSound({});
    EXPECT_EQ(post(c, 2), 0);
    expectSound({2});
}

TEST_F(PostCrashTest, KillsAtRandomMomentsOfAStreamOfPosts)
{
    const unsigned seed = unsigned(std::random_device{}());
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    QSet<int> acknowledged;
    std::mutex m;
    int next = 2;
    for (int round = 0; round < 3 && next <= kBills; ++round) {
        Child server(dir.path());
        std::atomic<bool> stop{false};
        std::atomic<bool> opened{false};
        std::thread writer([&] {
            try {
                RawClient c(server.port);
                c.openSet(QStringLiteral("main"));
                opened = true;
                while (next <= kBills && !stop) {
                    const int id = next;
                    if (post(c, id) == 0) {
                        std::lock_guard<std::mutex> g(m);
                        acknowledged.insert(id);
                    }
                    ++next;
                }
            } catch (const std::exception&) {
                // the server died under the writer
            }
        });
        // The kill falls at a random moment of the stream itself, not before the writer is in:
        // a slow start on a busy machine must not make every round end before the first post.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        auto started = [&] {
            std::lock_guard<std::mutex> g(m);
            return opened && (round > 0 || !acknowledged.isEmpty());
        };
        while (!started() && next <= kBills && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 150));
        server.kill();
        stop = true;
        writer.join();
        std::lock_guard<std::mutex> g(m);
        expectSound(acknowledged, opened);
    }
    EXPECT_FALSE(acknowledged.isEmpty());
}

// A stream of posts beside a writer that never pauses, killed once the write-ahead log has started
// over under them a few times (the server lets it grow to its shortest allowed length): every
// answered post is there whole after the restart, as is every answered write.
TEST_F(PostCrashTest, AKillAfterTheLogStartedOverLosesNoAnsweredPost)
{
    const QString log = tarvo::accountsets::filePath(cfg, QStringLiteral("main")) + QStringLiteral("-wal");
    // The first salt of the log's header, which changes at each start over.
    auto logSalt = [&log] {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return 0u;
        const QByteArray h = f.read(20);
        return h.size() < 20 ? 0u : qFromBigEndian<quint32>(h.constData() + 16);
    };
    Child server(dir.path(), QString(), {QStringLiteral("--log-start-over"), QStringLiteral("1000")});
    {
        RawClient c(server.port);
        c.openSet(QStringLiteral("main"));
        ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE Pad (N INTEGER, T VARCHAR(8000))"), -9}), 0);
    }
    QSet<int> acknowledged;
    std::mutex m;
    std::atomic<bool> stop{false};
    std::atomic<int> padded{0};
    std::thread poster([&] {
        try {
            RawClient c(server.port);
            c.openSet(QStringLiteral("main"));
            for (int id = 2; id <= kBills && !stop; ++id) {
                if (post(c, id) == 0) {
                    std::lock_guard<std::mutex> g(m);
                    acknowledged.insert(id);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (const std::exception&) {
            // the server died under the poster
        }
    });
    std::thread padder([&] {
        try {
            RawClient c(server.port);
            c.openSet(QStringLiteral("main"));
            const QString row = QString(7000, QLatin1Char('x'));
            for (int i = 1; !stop; ++i) {
                if (c.result(disp::ExecSQL, {QStringLiteral("INSERT INTO Pad VALUES (%1, '%2')").arg(i).arg(row), -9}) != 0)
                    break;
                padded = i;
            }
        } catch (const std::exception&) {
            // the server died under the writer
        }
    });
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto posted = [&] {
        std::lock_guard<std::mutex> g(m);
        return acknowledged.size();
    };
    // Counted once both writers are in, so that the log is the one they keep open throughout.
    while ((posted() == 0 || padded == 0) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    int started = 0;
    for (quint32 salt = logSalt(); (started < 3 || posted() < 20) && std::chrono::steady_clock::now() < giveUp;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const quint32 now = logSalt();
        started += now != 0 && now != salt;
        salt = now != 0 ? now : salt;
    }
    server.kill();
    stop = true;
    poster.join();
    padder.join();
    EXPECT_GE(started, 3) << "the log did not start over under the writers (" << padded.load() << " rows written, log " << QFileInfo(log).size() << " bytes)";
    std::lock_guard<std::mutex> g(m);
    EXPECT_GE(acknowledged.size(), 20);
    expectSound(acknowledged, false);
    const int rows = scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COUNT(*) FROM Pad")).toInt();
    EXPECT_GE(rows, padded.load());
    EXPECT_LE(rows, padded.load() + 1);
    EXPECT_EQ(scalarIn(QStringLiteral("main"), QStringLiteral("SELECT COALESCE(MAX(N), 0) FROM Pad")).toInt(), rows);
}

} // namespace
