// The server under hostile and concurrent clients: bad frames and calls cost only the sender its
// call or its connection, the database keeps its data, and parallel clients get their own answers.
#include "RawClient.h"
#include "TestServer.h"
#include <gtest/gtest.h>
#include <optional>
#include <atomic>
#include <thread>

using testkit::RawClient;

// Each test gets its own fixture, and with it a new server and table T, so rows or settings
// written by one test can't change the counts another expects.
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tests count on exactly these three rows with IDs 1 to 3: COUNT(*) is 3, ID <= 2
        // gives two rows, and ID = 99 matches nothing.
        server.sql(QStringLiteral("CREATE TABLE T (ID INTEGER, Name VARCHAR(20)); INSERT INTO T VALUES (1,'甲'),(2,'乙'),(3,'丙');"));
    }
    testkit::TestServer server;
};

TEST_F(ServerTest, BadFramesCloseOnlyThatConnection)
{
    // Connected before the bad clients, so the final check covers a session that was open while
    // they misbehaved.
    RawClient good(server.port());
    good.openSet(server.accountSet());

    // The byte counts are given explicitly because the data holds zero bytes, at which a plain C
    // string would end. The first frame announces 5 bytes and has 5, so only its content is wrong;
    // the second announces 0x7fffffff bytes and sends none.
    const QList<QPair<const char*, QByteArray>> frames = {
        {"garbage body", QByteArray("\x00\x00\x00\x05garbg", 9)},
        {"oversized length", QByteArray("\x7f\xff\xff\xff", 4)},
        {"a fetch before hello", wire::encode(wire::Fetch{1, QStringLiteral("QueryProvider")})},
    };
    for (const auto& [name, bytes] : frames) {
        const bool hello = QByteArray(name) != "a fetch before hello";
        RawClient bad(server.port(), hello);
        // The other two cases carry their own length bytes and must go out exactly as written.
        if (QByteArray(name) == "a fetch before hello")
            bad.s.sendFrame(bytes);
        else
            bad.s.sendRaw(bytes);
        EXPECT_TRUE(bad.closedByServer()) << name;
    }
    {
        // A truncated frame: the length promises more than ever comes; the sender hangs up.
        RawClient cut(server.port());
        // The length is 0x100, so 256 bytes are announced and one follows.
        cut.s.sendRaw(QByteArray("\x00\x00\x01\x00\xa1", 5));
        cut.s.close();
    }
    // The well-behaved client is still served, and the data is untouched.
    const wire::Message m = good.call(disp::ExecSQL, {QStringLiteral("SELECT COUNT(*) FROM T"), 0});
    ASSERT_EQ(m.kind, wire::Kind::Answer);
    EXPECT_EQ(good.fetch(QStringLiteral("QueryProvider")).cell(0).toInt(), 3);
}

TEST_F(ServerTest, BadCallsAreFaultsForThatCallOnly)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    struct Case
    {
        const char* name;
        int disp;
        QVariantList args;
    };
    // The DELETE texts are deliberate: if the server ran one in spite of its bad arguments, the
    // row counts at the end would show it.
    const Case cases[] = {
        {"unknown method", 99999, {1}},
        {"too few arguments", disp::ExecSQL, {QStringLiteral("DELETE FROM T")}},
        {"too many arguments", disp::ExecSQL, {QStringLiteral("DELETE FROM T"), 0, 0}},
        {"one short of a long signature", disp::QuerySelectStock, QVariantList(18, QStringLiteral("00000"))},
        {"one over a write's count", disp::SetConfigValue, {QStringLiteral("T"), 1, QString(), 0, 0}},
        {"bytes where text belongs", disp::ExecSQL, {QByteArray("DELETE FROM T"), 0}},
        {"text where an integer belongs", disp::SaveWorkLog,
         {QStringLiteral("00000"), QStringLiteral("00000"), QByteArray("I"), QString(), QString(), QString(), QString(),
          QString(), QString(), QString(), QString(), 0}},
    };
    for (const Case& k : cases) {
        const wire::Message m = c.call(k.disp, k.args);
        EXPECT_EQ(m.kind, wire::Kind::Fault) << k.name;
    }
    // Calling by a name that does not exist is a fault too.
    wire::Call byName;
    // Built by hand because call() takes a method number, while this request carries only a name.
    byName.id = 100;
    byName.name = QStringLiteral("DropEverything");
    byName.args = {1};
    EXPECT_EQ(c.send(wire::encode(byName)).kind, wire::Kind::Fault);

    // The same connection goes on working and nothing was deleted.
    EXPECT_EQ(c.call(disp::ExecSQL, {QStringLiteral("SELECT * FROM T"), 0}).answer.args[1].toInt(), 0);
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 3);
    // Counted through the server object as well, so the check doesn't rest on what this client is
    // told.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
}

TEST_F(ServerTest, FailedSqlGivesNegativeResultAndKeepsTheConnection)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // ExecSQL reports through its second argument: 0 with rows, -1 when the query finds none, -2
    // when the SQL fails.
    EXPECT_EQ(c.call(disp::ExecSQL, {QStringLiteral("SELEC nonsense"), 0}).answer.args[1].toInt(), -2);
    EXPECT_EQ(c.call(disp::ExecSQL, {QStringLiteral("SELECT * FROM T WHERE ID = 99"), 0}).answer.args[1].toInt(), -1);
    // An empty result can still be fetched, as a packet with no rows.
    EXPECT_EQ(c.fetch(QStringLiteral("QueryProvider")).rowCount, 0);
    // Without an account set, methods that need one are refused.
    RawClient fresh(server.port());
    EXPECT_EQ(fresh.call(disp::ExecSQL, {QStringLiteral("SELECT 1"), 0}).kind, wire::Kind::Fault);
    // This method answers without an account set, and a name shaped like a path gets a negative
    // result, not a fault.
    EXPECT_EQ(fresh.call(disp::CheckDatabase, {QStringLiteral("../etc/passwd"), 0, QString()}).answer.args[1].toInt(), -1);
}

// A caller that names the by-reference arguments it reads gets those back as the method left
// them and null in every other place; one that names none gets every argument, as before.
TEST_F(ServerTest, AnAnswerCarriesOnlyTheArgumentsTheCallerReadsBack)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const QString text = QStringLiteral("SELECT * FROM T WHERE ID = 99");
    // The query matches no row, so the method changes the 0 sent to -1; a returned -1 therefore
    // can't be the caller's own value echoed back.
    for (const auto& [refs, expected] : std::initializer_list<std::pair<std::optional<QList<int>>, QVariantList>>{
             {std::nullopt, {text, -1}},
             {QList<int>{1}, {QVariant(), -1}},
             {QList<int>{0, 1}, {text, -1}},
             {QList<int>{}, {QVariant(), QVariant()}},
             {QList<int>{1, 7, 1}, {QVariant(), -1}},   // a place the call has not is passed over
         }) {
        wire::Call call;
        call.id = ++c.id;
        call.disp = disp::ExecSQL;
        call.args = {text, 0};
        call.refs = refs;
        const wire::Message m = c.send(wire::encode(call));
        ASSERT_EQ(m.kind, wire::Kind::Answer);
        // The answer keeps one place per argument whatever refs names, so positions stay valid for
        // the caller.
        ASSERT_EQ(m.answer.args.size(), 2);
        for (int k = 0; k < 2; ++k) {
            // Nullness is compared first because a null and an empty string both read as empty
            // text.
            EXPECT_EQ(m.answer.args[k].isNull(), expected[k].isNull()) << k;
            if (!expected[k].isNull())
                EXPECT_EQ(m.answer.args[k].toString(), expected[k].toString()) << k;
        }
    }
}

TEST_F(ServerTest, EightClientsAtOnceGetTheirOwnAnswers)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop goes on changing it; the rest can be references because the
        // threads are joined before the test returns.
        threads.emplace_back([&, t] {
            // An exception leaving a thread's function would end the whole test program, so it is
            // counted as a failure.
            try {
                RawClient c(server.port());
                c.openSet(server.accountSet());
                for (int i = 0; i < 50; ++i) {
                    // Unique across all threads, since i stays below 1000: thread 3 at i = 7 asks
                    // for 3007 and expects 1 + 7 % 3 = 2 rows. Another client's answer would show
                    // a different N.
                    const int n = t * 1000 + i;
                    const auto m = c.call(disp::ExecSQL, {QStringLiteral("SELECT %1 AS N, Name FROM T WHERE ID <= %2").arg(n).arg(1 + i % 3), 0});
                    if (m.answer.args[1].toInt() != 0) {
                        ++failures;
                        continue;
                    }
                    // One ExecSQL result is expected under either provider name, so the loop
                    // alternates between them.
                    const wire::PacketData d = c.fetch(i % 2 ? QStringLiteral("QueryProvider") : QStringLiteral("QueryProvider2"));
                    if (d.rowCount != 1 + i % 3 || d.cell(0).toInt() != n)
                        ++failures;
                    // Each thread writes only its own key, at i = 0, 10, 20, 30 and 40, while the
                    // others are querying.
                    if (i % 10 == 0) {
                        QVariantList args{QStringLiteral("K%1").arg(t), QStringLiteral("V%1").arg(i), QString(), 0};
                        c.call(disp::SetConfigValue, args);
                    }
                }
            } catch (...) {
                ++failures;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures.load(), 0);
    // Thread 3's last write was at i = 40, so V40 shows that its writes were kept in order.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'K3'")).toString(), QStringLiteral("V40"));
}

TEST_F(ServerTest, SettingsAndWorkLog)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // The second argument goes in as the default and comes back as the setting's value.
    auto get = [&](const QString& name, const QVariant& def) {
        return c.call(disp::GetConfigValue, {name, def}).answer.args[1];
    };
    EXPECT_EQ(get(QStringLiteral("billrowcount"), 0).toString(), QStringLiteral("50"));   // names match in any case
    EXPECT_EQ(get(QStringLiteral("NoSuchSetting"), QStringLiteral("dflt")).toString(), QStringLiteral("dflt"));
    // The result place starts at -9, so a 0 there must have been written by the method.
    EXPECT_EQ(c.call(disp::SetConfigValue, {QStringLiteral("Period"), 7, QStringLiteral("期间"), -9}).answer.args[3].toInt(), 0);
    EXPECT_EQ(get(QStringLiteral("PERIOD"), 0).toInt(), 7);

    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QVariantList log{QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("I"), QStringLiteral("PC1"), QStringLiteral("127.0.0.1"),
                     today, QStringLiteral("系统"), QStringLiteral("登录"), QStringLiteral("管理员登录系统"), QString(), QString(), -9};
    EXPECT_EQ(c.call(disp::SaveWorkLog, log).answer.args[11].toInt(), 0);
    // The same method writes with "I" and queries with "Q"; places 9 and 10 hold the first and
    // last day, both included, as today to today must find the entry.
    QVariantList q{QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("Q"), QString(), QString(), QString(),
                   QString(), QString(), QString(), today, today, -9};
    EXPECT_EQ(c.call(disp::SaveWorkLog, q).answer.args[11].toInt(), 0);
    const wire::PacketData d = c.fetch(QStringLiteral("QueryProvider"));
    ASSERT_EQ(d.rowCount, 1);
    EXPECT_EQ(d.fields[8].name, QStringLiteral("WorkContent"));
    EXPECT_EQ(d.cell(8).toString(), QStringLiteral("管理员登录系统"));
    q[9] = q[10] = QStringLiteral("1999-01-01");
    // A range without entries gives -2 here, unlike ExecSQL's -1 for an empty result.
    EXPECT_EQ(c.call(disp::SaveWorkLog, q).answer.args[11].toInt(), -2);
}
