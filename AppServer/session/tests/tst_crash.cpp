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
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <csignal>
#include <thread>

using testkit::RawClient;

namespace {

const QString kMV = QStringLiteral("MV");
const QString kSa = QStringLiteral("sa");
const QString kPw = QStringLiteral("admin-pw");

// The server program in its own process on a free port of this data folder.
class Child : public testkit::ServerProcess
{
public:
    explicit Child(const QString& dataDir, const QString& fault = QString())
        : testkit::ServerProcess(QStringLiteral(TARVO_SERVER_BIN), dataDir, 0, {}, environment(fault))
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

} // namespace
