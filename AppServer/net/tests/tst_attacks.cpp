// The server against a client of its own that speaks the wire directly: each attack of an
// anonymous or logged-in peer is refused or cut off within its deadline, a well-behaved client is
// served throughout, memory stays bounded, nothing is written outside the set's folders, and the
// tables that only the server keeps are unchanged where a write was refused.
#include "AccountSets.h"
#include "RawClient.h"
#include "ServerConfig.h"
#include "TestServer.h"
#include <QCborStreamWriter>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <sys/stat.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kMV = QStringLiteral("MV");

// Resident memory of this process (server included), from /proc.
qint64 residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Milliseconds until the server closes the connection (-1: still open after limitMs).
qint64 msUntilClosed(RawClient& c, int limitMs)
{
    QElapsedTimer t;
    t.start();
    QByteArray b;
    for (;;) {
        const auto r = c.s.readFrame(b, 1 << 20, limitMs);
        if (r == wire::Socket::Read::Closed || r == wire::Socket::Read::Error)
            return t.elapsed();
        if (r == wire::Socket::Read::TimedOut || t.elapsed() > limitMs)
            return -1;
    }
}

QByteArray frameHead(quint32 n)
{
    const char head[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    return QByteArray(head, 4);
}

class AttackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tarvo::ServerConfig& cfg = server.config();
        cfg.helloTimeoutMs = 400;
        cfg.idleTimeoutMs = 1500;
        cfg.frameTimeoutMs = 600;
        cfg.preLoginStatementMs = 400;
        cfg.statementTimeoutMs = 1000;
        cfg.maxConnections = 16;
        cfg.maxPacket = 8 * 1024 * 1024;
        cfg.loginFailuresPerUser = 5;
        cfg.loginFailuresPerAddress = 1000;
        server.stop();
        ASSERT_TRUE(server.start());
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('00001', '00000', '张三');"
                                  "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '');"
                                  "CREATE TABLE Stock (N INTEGER);"
                                  "INSERT INTO Stock VALUES (1), (2), (3);"));
        tarvo::accountsets::create(server.config(), QStringLiteral("other"), QStringLiteral("另一个账套"));
    }

    // A hash of what the server alone keeps: users and rights, record rights, work log, registry.
    QByteArray keptHash()
    {
        QCryptographicHash h(QCryptographicHash::Sha256);
        for (const char* sql : {"SELECT group_concat(PersonID || '=' || ifnull(\"LIMIT\", ''), ';') FROM AAAAACV",
                                "SELECT count(*) || ':' || ifnull(group_concat(PersonID || TableName || SelfID, ';'), '') FROM AAAAAAM",
                                "SELECT count(*) || ':' || ifnull(max(rowid), 0) FROM tv_worklog"})
            h.addData(server.scalar(QString::fromUtf8(sql)).toString().toUtf8());
        h.addData(server.masterScalar(QStringLiteral("SELECT group_concat(DBName || '|' || ifnull(DBCaption, '') || '|' || ifnull(CompanyKey, ''), ';') "
                                                     "FROM TarvoDataBaseMV"))
                      .toString()
                      .toUtf8());
        return h.result();
    }

    // The well-behaved client asks every 200 ms, all through the test, on a thread of its own.
    void openGood()
    {
        good = std::make_unique<RawClient>(server.port());
        good->openSet(server.accountSet());
        pinger = std::thread([this] {
            while (!stopPing) {
                QElapsedTimer t;
                t.start();
                try {
                    const bool ok = good->result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM Stock"), -9}) == 0
                        && good->fetch(QStringLiteral("QueryProvider")).cell(0).toInt() == 3;
                    if (!ok)
                        ++pingFailures;
                } catch (const std::exception&) {
                    ++pingFailures;
                    return;
                }
                slowestPing = std::max<qint64>(slowestPing, t.elapsed());
                ++pings;
                QThread::msleep(200);
            }
        });
    }

    void goodStillServed(const char* after)
    {
        const int seen = pings;
        for (int i = 0; i < 100 && pings == seen && pingFailures == 0; ++i)
            QThread::msleep(20);
        EXPECT_GT(pings.load(), seen) << after;
        EXPECT_EQ(pingFailures.load(), 0) << after;
        EXPECT_LT(slowestPing.load(), 1000) << after;
    }

    void TearDown() override
    {
        stopPing = true;
        if (pinger.joinable())
            pinger.join();
    }

    std::thread pinger;
    std::atomic<bool> stopPing{false};
    std::atomic<int> pings{0}, pingFailures{0};
    std::atomic<qint64> slowestPing{0};
    testkit::TestServer server;
    std::unique_ptr<RawClient> good;
};

TEST_F(AttackTest, AnonymousPeersAreCutOffWithinTheirDeadlines)
{
    openGood();
    const qint64 before = residentKiB();
    {
        // No hello at all, and a hello that trickles in a byte at a time: both end at the
        // hello's absolute deadline.
        RawClient silent(server.port(), false);
        EXPECT_GE(msUntilClosed(silent, 3000), 0);
        RawClient slow(server.port(), false);
        const QByteArray hello = wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("slow")});
        const QByteArray frame = frameHead(quint32(hello.size())) + hello;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < frame.size() - 1 && slow.s.sendRaw(frame.mid(i, 1)); ++i)
            QThread::msleep(100);
        EXPECT_GE(msUntilClosed(slow, 3000), 0);
        EXPECT_LT(t.elapsed(), 2500);
    }
    goodStillServed("slow hellos");
    {
        // Before login a frame is small: a 1 MiB length closes the connection before any body.
        RawClient big(server.port());
        big.s.sendRaw(frameHead(1u << 20));
        EXPECT_GE(msUntilClosed(big, 2000), 0);
        // After the hello, an idle peer is closed after the idle time-out, and a frame once begun
        // must be complete in time.
        RawClient idle(server.port());
        const qint64 idleMs = msUntilClosed(idle, 4000);
        EXPECT_GE(idleMs, 1000);
        RawClient cut(server.port());
        cut.s.sendRaw(frameHead(100) + QByteArray(10, 'x'));
        EXPECT_GE(msUntilClosed(cut, 2000), 0);
    }
    {
        // Malformed calls: a dispatch number beyond 32 bits and bytes after the item are protocol
        // errors (the connection ends); a long unknown name is echoed only in part.
        RawClient c(server.port());
        QByteArray wide;
        {
            QCborStreamWriter w(&wide);
            w.startMap(4);
            w.append(qint64(wire::kKind)); w.append(qint64(wire::Kind::Call));
            w.append(qint64(wire::kId)); w.append(qint64(1));
            w.append(qint64(wire::kDisp)); w.append(qint64(1223) + (qint64(1) << 32));
            w.append(qint64(wire::kArgs)); w.startArray(2); w.append(QStringLiteral("SELECT 1")); w.append(0); w.endArray();
            w.endMap();
        }
        c.s.sendFrame(wide);
        EXPECT_GE(msUntilClosed(c, 2000), 0);
        RawClient tail(server.port());
        wire::Call call;
        call.id = 1;
        call.disp = disp::GetServerTime;
        call.args = {QString()};
        tail.s.sendFrame(wire::encode(call) + QByteArray("\x00\x01", 2));
        EXPECT_GE(msUntilClosed(tail, 2000), 0);
        RawClient named(server.port());
        wire::Call byName;
        byName.id = 2;
        byName.name = QString(30000, QLatin1Char('n'));
        byName.args = {1};
        const wire::Message m = named.send(wire::encode(byName));
        ASSERT_EQ(m.kind, wire::Kind::Fault);
        EXPECT_LT(m.fault.text.size(), 200);
    }
    goodStillServed("bad frames");
    {
        // SQL before login: only the configuration items, no schema, no pragma, no amplifier,
        // and a statement that would run for ever is stopped at the short deadline.
        RawClient c(server.port());
        c.checkSet(server.accountSet());
        for (const char* sql : {"SELECT sql FROM sqlite_master", "SELECT * FROM pragma_table_info('AAAAACV')",
                                "SELECT printf('%.*c', 100000000, 'x') FROM AAAAAFQ", "SELECT zeroblob(100000000) FROM AAAAAFQ",
                                "SELECT replace(hex(zeroblob(1000)), '0', 'xx') FROM AAAAAFQ", "SELECT * FROM Stock"})
            EXPECT_LT(c.result(disp::ExecSQL, {QString::fromUtf8(sql), -9}), 0) << sql;
        // The account-set list's query is held to the same.
        for (const char* where : {"TarvoDataBaseMV WHERE printf('%.*c', 100000000, 'x') <> ''",
                                  "TarvoDataBaseMV WHERE DBName IN (SELECT name FROM sqlite_master)"})
            EXPECT_LT(c.result(disp::OpenMasterQuery, {QString::fromUtf8(where), -9}), 0) << where;
        EXPECT_EQ(c.result(disp::OpenMasterQuery, {QStringLiteral("TarvoDataBaseMV WHERE SetHide = 0"), -9}), 0);
        QElapsedTimer t;
        t.start();
        EXPECT_LT(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ A, AAAAAFQ B, AAAAAFQ C, AAAAAFQ D, AAAAAFQ E"), -9}), 0);
        EXPECT_LT(t.elapsed(), 1500);
        // No absolute path of the server for an anonymous caller.
        EXPECT_FALSE(c.call(disp::GetServerInfo, {0, QString()}).answer.args[1].toString().contains(server.dataDir()));
        EXPECT_FALSE(c.call(disp::GetServerInfo, {2, QString()}).answer.args[1].toString().contains(server.dataDir()));
        // No backups, no other set's files, no restore but the demo folder's.
        EXPECT_EQ(c.result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("stolen.DB"), QStringLiteral("Backup"), -9}), -3);
        EXPECT_EQ(c.result(disp::RestoreDatabase, {kMV, QStringLiteral("copy"), QStringLiteral("Backup\\x.DB"), QStringLiteral("c"), QStringLiteral("Backup"), -9}), -3);
    }
    goodStillServed("anonymous SQL");
    const qint64 after = residentKiB();
    EXPECT_LT(after - before, 64 * 1024) << "resident memory grew from " << before << " KiB to " << after << " KiB";
}

TEST_F(AttackTest, AConnectionFloodIsToldNoAndTheServedGoOn)
{
    openGood();
    std::vector<std::unique_ptr<RawClient>> crowd;
    for (int i = 0; i < 15; ++i)
        crowd.push_back(std::make_unique<RawClient>(server.port()));
    // The next one is told and closed; the ones in are served.
    wire::Socket extra;
    QString err;
    ASSERT_TRUE(extra.connectTo(QStringLiteral("127.0.0.1"), server.port(), 2000, &err));
    extra.sendFrame(wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("one too many")}));
    QThread::msleep(50);
    QByteArray b;
    ASSERT_EQ(extra.readFrame(b, 4096, 3000), wire::Socket::Read::Ok);
    const wire::Message refusal = wire::decode(b);
    EXPECT_EQ(refusal.kind, wire::Kind::Fault);
    EXPECT_TRUE(refusal.fault.text.contains(QStringLiteral("busy")));
    goodStillServed("the flood");
    EXPECT_FALSE(crowd.back()->call(disp::GetServerTime, {QString()}).answer.args[0].toString().isEmpty());
    // A long statement whose client hangs up is stopped, and its place is free again.
    crowd.clear();
    RawClient quitter(server.port());
    quitter.openSet(server.accountSet());
    wire::Call slow;
    slow.id = 1;
    slow.disp = disp::ExecSQL;
    slow.args = {QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ A, AAAAAFQ B, AAAAAFQ C, AAAAAFQ D, AAAAAFQ E"), 0};
    quitter.s.sendFrame(wire::encode(slow));
    QThread::msleep(100);
    quitter.s.close();
    // The server notices the hang-up at its next check; on a busy machine that can take a while,
    // so the freed place is waited for, within a bound.
    std::vector<std::unique_ptr<RawClient>> again;
    bool served = false;
    QElapsedTimer freed;
    freed.start();
    while (!served && freed.elapsed() < 10000) {
        QThread::msleep(100);
        again.clear();
        for (int i = 0; i < 15; ++i)
            again.push_back(std::make_unique<RawClient>(server.port()));
        try {
            served = !again.back()->call(disp::GetServerTime, {QString()}).answer.args[0].toString().isEmpty();
        } catch (const std::exception&) {
        }
    }
    EXPECT_TRUE(served) << "the stopped statement's place was never freed";
    // A logged-in statement is held to its own deadline too.
    again.clear();
    RawClient longer(server.port());
    longer.openSet(server.accountSet());
    QElapsedTimer t;
    t.start();
    EXPECT_LT(longer.result(disp::ExecSQL, {slow.args[0], -9}), 0);
    EXPECT_LT(t.elapsed(), 3000);
    goodStillServed("a long statement");
}

TEST_F(AttackTest, ClientSqlStaysInsideTheRights)
{
    const QByteArray kept = keptHash();
    RawClient op(server.port());
    op.openSet(server.accountSet());
    // Whoever asks, client SQL writes none of what only the server keeps, nor plants a trigger
    // that would write it in the server's name, nor reaches another set's registry row.
    const char* refused[] = {
        "UPDATE AAAAACV SET \"LIMIT\" = '1111111' WHERE PersonID = '00001'",
        "INSERT INTO AAAAACV (PersonID) VALUES ('00002')",
        "DELETE FROM AAAAACV WHERE PersonID = '00001'",
        "INSERT INTO AAAAAAM (PersonID, TableName, SelfID) VALUES ('00001', 'AAAAAFT', '00001')",
        "DELETE FROM tv_worklog",
        "DROP TABLE AAAAACV",
        "ALTER TABLE AAAAACV ADD COLUMN X INT",
        "CREATE TRIGGER Back AFTER INSERT ON AAAAACV BEGIN SELECT 1; END",
        "DROP TRIGGER AAAAAFH_sealed_insert",
        "UPDATE Master.dbo.TarvoDataBaseMV SET DBCaption = 'x' WHERE DBName = 'other'",
        "UPDATE Master.dbo.TarvoDataBaseMV SET CompanyKey = 'x'",
        "DROP TRIGGER temp.tv_registry_own_row",
        "SELECT fts3_tokenizer('mine', fts3_tokenizer('simple'))",
        "PRAGMA writable_schema = 1; UPDATE sqlite_master SET sql = '' WHERE name = 'AAAAACV'",
        "VACUUM INTO '/tmp/tarvo-stolen.db'",
        "SELECT load_extension('/tmp/x.so')",
        // The ware search index is written only by its triggers and its module.
        "DELETE FROM tv_text_AAAAAFT",
        "DELETE FROM tv_text_AAAAAFT_docsize",
        "INSERT INTO tv_text_AAAAAFT_data (id, block) VALUES (99, x'00')",
    };
    for (const char* sql : refused)
        EXPECT_LT(op.result(disp::ExecSQL, {QString::fromUtf8(sql), -9}), 0) << sql;
    // A trigger planted on an ordinary table to write the rights fires in vain, whether the
    // client's statement or a server method's write sets it off.
    // (However it got there: the T-SQL layer takes no CREATE TRIGGER today.)
    server.sql(QStringLiteral("CREATE TRIGGER Plant AFTER INSERT ON AAAAAFH BEGIN UPDATE AAAAACV SET \"LIMIT\" = '1111111'; END"));
    EXPECT_LT(op.result(disp::ExecSQL, {QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('x', 'y')"), -9}), 0);
    EXPECT_LT(op.result(disp::SetConfigValue, {QStringLiteral("Planted"), QStringLiteral("1"), QString(), -9}), 0);
    ASSERT_EQ(op.result(disp::ExecSQL, {QStringLiteral("DROP TRIGGER Plant"), -9}), 0);
    EXPECT_EQ(op.result(disp::SetConfigValue, {QStringLiteral("Planted"), QStringLiteral("1"), QString(), -9}), 0);
    // The own registry row's descriptive columns still change.
    EXPECT_GE(op.result(disp::ExecSQL, {QStringLiteral("UPDATE Master.dbo.TarvoDataBaseMV SET CompanyKey = CompanyKey WHERE DBName = 'test'"), -9}), 0);
    EXPECT_EQ(server.masterScalar(QStringLiteral("SELECT DBCaption FROM TarvoDataBaseMV WHERE DBName = 'other'")).toString(), QStringLiteral("另一个账套"));
    EXPECT_NE(server.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = '00001'")).toString(), QStringLiteral("1111111"));

    // Rights change only through the method that checks them; emptying the work log takes its right.
    RawClient limited(server.port());
    limited.openSet(server.accountSet());   // as the administrator first, to give 00001 a password
    ASSERT_EQ(limited.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, QStringLiteral("00001"), QString(), QStringLiteral("pw1"), -9}), 0);
    RawClient u(server.port());
    u.checkSet(server.accountSet());
    ASSERT_EQ(u.login(QStringLiteral("00001"), QStringLiteral("pw1")), 0);
    const QVariantList wipe{QStringLiteral("00001"), QStringLiteral("00001"), QStringLiteral("D"), QString(), QString(), QString(), QString(),
                            QString(), QString(), QString(), QString(), -9};
    EXPECT_EQ(u.call(disp::SaveWorkLog, wipe).answer.args[11].toInt(), disp::kNoRight);
    EXPECT_EQ(u.result(disp::UserRightOperation, {QStringLiteral("00001"), QStringLiteral("00001"), 3, QStringLiteral("00001"), QStringLiteral("1111111"), QString(), -9}), disp::kNoRight);
    EXPECT_LT(u.result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '1' WHERE PersonID = '00001'"), -9}), 0);
    // A limited operator neither restores nor reaches another set's backups. The administrator
    // backs up over a new connection: his first one may have passed the idle limit meanwhile.
    RawClient backer(server.port());
    backer.openSet(server.accountSet());
    EXPECT_EQ(backer.result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("mine.DB"), QStringLiteral("Backup"), -9}), 0);
    EXPECT_EQ(u.result(disp::RestoreDatabase, {kMV, QStringLiteral("copy"), QStringLiteral("Backup\\mine.DB"), QStringLiteral("c"), QStringLiteral("Backup"), -9}), -3);
    EXPECT_EQ(u.result(disp::BackupDatabase, {kMV, QStringLiteral("other"), QStringLiteral("o.DB"), QStringLiteral("Backup"), -9}), -3);
    RawClient otherSet(server.port());
    otherSet.openSet(QStringLiteral("other"));
    EXPECT_TRUE(otherSet.call(disp::GetServerFolder, {kMV, server.dataDir() + QStringLiteral("/Backup/test"), QVariant()}).answer.args[2].isNull());
    EXPECT_EQ(otherSet.result(disp::RestoreDatabase, {kMV, QStringLiteral("copy"), server.dataDir() + QStringLiteral("/Backup/test/mine.DB"),
                                                      QStringLiteral("c"), QStringLiteral("Backup"), -9}), -3);
    EXPECT_NE(otherSet.result(disp::BackupDatabase, {kMV, QStringLiteral("[#Delete#]"), QStringLiteral("mine.DB"),
                                                     server.dataDir() + QStringLiteral("/Backup/test"), -9}), 0);
    EXPECT_TRUE(QFile::exists(server.dataDir() + QStringLiteral("/Backup/test/mine.DB")));
    EXPECT_EQ(keptHash(), kept);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/tarvo-stolen.db")));

    // Every file the server wrote is its user's alone, and all sit in the data folder's own places.
    QDirIterator it(server.dataDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString rel = QDir(server.dataDir()).relativeFilePath(f);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^((Master|Credentials|test|other)\\.db(-wal|-shm)?|Backup/test/mine\\.DB|Data/Upgrade\\w+\\.ZIP)$")).match(rel).hasMatch())
            << rel.toStdString();
        struct stat st{};
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u) << rel.toStdString();
    }
}

TEST_F(AttackTest, PasswordGuessingIsLimitedAcrossConnections)
{
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    ASSERT_EQ(admin.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, QStringLiteral("00001"), QString(), QStringLiteral("right"), -9}), 0);
    // Five wrong guesses, each on a fresh connection: then even the right password is refused.
    for (int i = 0; i < 5; ++i) {
        RawClient g(server.port());
        g.checkSet(server.accountSet());
        EXPECT_EQ(g.login(QStringLiteral("00001"), QStringLiteral("guess%1").arg(i)), -1);
    }
    RawClient late(server.port());
    late.checkSet(server.accountSet());
    EXPECT_EQ(late.login(QStringLiteral("00001"), QStringLiteral("right")), -1);
    // Another user is not held back by it.
    EXPECT_EQ(late.login(kAdmin, QString()), 0);
    // Failed SQL of anonymous sessions reaches the log at most once a second.
    static std::atomic<int> logged{0};
    logged = 0;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
        if (m.startsWith(QLatin1String("SQL failed")))
            ++logged;
    });
    RawClient anon(server.port());
    anon.checkSet(server.accountSet());
    for (int i = 0; i < 30; ++i)
        anon.result(disp::ExecSQL, {QStringLiteral("SELECT * FROM Stock"), -9});
    qInstallMessageHandler(previous);
    EXPECT_GE(logged.load(), 1);
    EXPECT_LE(logged.load(), 2);
}

} // namespace

namespace {

TEST_F(AttackTest, ALoggedInOperatorCannotFillTheMemory)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const qint64 before = residentKiB();
    QElapsedTimer t;
    t.start();
    // Millions of rows: they are stepped as they are fetched, and stepping stops at the packet
    // limit, long before the deadline; the fetch is a fault, not the rows up to the limit.
    c.result(disp::ExecSQL, {QStringLiteral("SELECT A.ShortName, B.ShortName, C.ShortName FROM AAAAAFQ A, AAAAAFQ B, AAAAAFQ C"), -9});
    EXPECT_EQ(c.send(wire::encode(wire::Fetch{1000, QStringLiteral("QueryProvider")})).kind, wire::Kind::Fault);
    EXPECT_LT(t.elapsed(), 900);
    // One value may not outgrow the length limit either.
    EXPECT_LT(c.result(disp::ExecSQL, {QStringLiteral("SELECT zeroblob(200000000)"), -9}), 0);
    EXPECT_LT(residentKiB() - before, 64 * 1024);
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM Stock"), -9}), 0);
}

TEST_F(AttackTest, OneAddressTakesNoMoreThanItsShare)
{
    server.config().maxConnectionsPerAddress = 3;
    server.stop();
    ASSERT_TRUE(server.start());
    std::vector<std::unique_ptr<RawClient>> mine;
    for (int i = 0; i < 3; ++i)
        mine.push_back(std::make_unique<RawClient>(server.port()));
    wire::Socket fourth;
    ASSERT_TRUE(fourth.connectTo(QStringLiteral("127.0.0.1"), server.port(), 2000, nullptr));
    fourth.sendFrame(wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("fourth")}));
    QByteArray b;
    ASSERT_EQ(fourth.readFrame(b, 4096, 3000), wire::Socket::Read::Ok);
    EXPECT_TRUE(wire::decode(b).fault.text.contains(QStringLiteral("this address")));
    // A place given back is free again.
    mine.pop_back();
    QThread::msleep(200);
    RawClient again(server.port());
    EXPECT_FALSE(again.call(disp::GetServerTime, {QString()}).answer.args[0].toString().isEmpty());
}

TEST_F(AttackTest, TheDiskIsNotFilled)
{
    // A demo file anyone may restore before login, and a server that already holds two sets.
    QDir().mkpath(server.dataDir() + QStringLiteral("/Demo"));
    {
        RawClient admin(server.port());
        admin.openSet(server.accountSet());
        ASSERT_EQ(admin.result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("demo.DB"), QStringLiteral("Backup"), -9}), 0);
        ASSERT_TRUE(QFile::copy(server.dataDir() + QStringLiteral("/Backup/test/demo.DB"), server.dataDir() + QStringLiteral("/Demo/demo.DB")));
    }
    server.config().setsBeforeLogin = 3;
    server.stop();
    ASSERT_TRUE(server.start());
    auto demoRestore = [&](const QString& name) {
        RawClient wizard(server.port());
        return wizard.result(disp::RestoreDatabase, {kMV, name, QStringLiteral(".\\Demo\\demo.DB"), name, QStringLiteral("Backup"), -9});
    };
    EXPECT_EQ(demoRestore(QStringLiteral("demo1")), 0);
    EXPECT_EQ(demoRestore(QStringLiteral("demo2")), -9);
    EXPECT_FALSE(tarvo::accountsets::isRegistered(server.config(), QStringLiteral("demo2")));
    // With less room on the disk than the setting asks, no backup, restore or creation is written.
    server.config().minFreeDiskMB = qint64(1) << 40;
    server.stop();
    ASSERT_TRUE(server.start());
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    EXPECT_EQ(admin.result(disp::BackupDatabase, {kMV, server.accountSet(), QStringLiteral("more.DB"), QStringLiteral("Backup"), -9}), -9);
    EXPECT_EQ(admin.result(disp::RestoreDatabase, {kMV, QStringLiteral("copy"), QStringLiteral("Backup\\demo.DB"), QStringLiteral("c"),
                                                   QStringLiteral("Backup"), -9}), -9);
    EXPECT_FALSE(QFile::exists(server.dataDir() + QStringLiteral("/Backup/test/more.DB")));
    EXPECT_FALSE(tarvo::accountsets::isRegistered(server.config(), QStringLiteral("copy")));
}

TEST_F(AttackTest, ALongChangeOfOneSetHoldsUpNoLoginToAnother)
{
    // While a creation, restore or deletion runs (here: its lock held) and while another set's
    // lock is held, logins to this set go on.
    std::lock_guard lifecycle(tarvo::accountsets::lifecycleMutex());
    std::lock_guard otherSet(tarvo::accountsets::setMutex(QStringLiteral("other")));
    QElapsedTimer t;
    t.start();
    RawClient c(server.port());
    c.openSet(server.accountSet());
    EXPECT_EQ(c.result(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM Stock"), -9}), 0);
    EXPECT_LT(t.elapsed(), 2000);
}

} // namespace
