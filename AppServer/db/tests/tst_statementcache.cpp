// The connection's statement cache: one prepared statement per SQL text, lent to one user at a
// time, reset between uses, bounded, and let go of on close and when a schema change breaks it.
#include "TarvoDb.h"
#include "Packet.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <vector>
#include <sqlite3.h>

using namespace tarvo;

namespace {

int statementsOpen(Db& db)
{
    int n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        ++n;
    return n;
}

bool anyBusy(Db& db)
{
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        if (sqlite3_stmt_busy(s))
            return true;
    return false;
}

struct StatementCache : ::testing::Test
{
    QTemporaryDir dir;
    Db db;
    void SetUp() override
    {
        db.open(dir.filePath(QStringLiteral("c.db")));
        db.exec(QStringLiteral("CREATE TABLE T (A INTEGER, B TEXT)"));
    }
};

} // namespace

TEST_F(StatementCache, ReusesOneStatementPerTextWithFreshBindings)
{
    const QString ins = QStringLiteral("INSERT INTO T VALUES (?, ?)");
    db.run(ins, {1, QStringLiteral("one")});
    sqlite3_stmt* first = db.statement(ins).get();
    db.run(ins, {2}); // the second value was not bound this time: NULL, not the last call's "one"
    EXPECT_EQ(db.statement(ins).get(), first);
    const auto rows = db.rows(QStringLiteral("SELECT A, B FROM T ORDER BY A"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("one"));
    EXPECT_FALSE(rows[1][1].isValid());
    // A half-read query leaves nothing running behind it.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT A FROM T ORDER BY A")).toInt(), 1);
    EXPECT_FALSE(anyBusy(db));
    EXPECT_EQ(db.cachedStatements(), statementsOpen(db));
}

TEST_F(StatementCache, NestedUseOfOneTextGetsItsOwnStatement)
{
    for (int i = 1; i <= 3; ++i)
        db.run(QStringLiteral("INSERT INTO T VALUES (?, 'x')"), {i});
    const QString q = QStringLiteral("SELECT A FROM T WHERE A >= ? ORDER BY A");
    int pairs = 0;
    {
        Db::CachedStatement outer = db.statement(q, {1});
        while (outer.step() == SQLITE_ROW) {
            const int a = sqlite3_column_int(outer.get(), 0);
            Db::CachedStatement inner = db.statement(q, {a});
            EXPECT_NE(inner.get(), outer.get());
            while (inner.step() == SQLITE_ROW)
                ++pairs;
            // And through the plain calls, inside the loop.
            EXPECT_EQ(db.rows(q, {a}).size(), 4 - a);
        }
    }
    EXPECT_EQ(pairs, 3 + 2 + 1);
    EXPECT_EQ(db.cachedStatements(), statementsOpen(db)) << "a fresh statement outlived its use";
    EXPECT_FALSE(anyBusy(db));
}

TEST_F(StatementCache, KeepsAtMostItsBoundLeastRecentlyUsedGoingFirst)
{
    const QString hot = QStringLiteral("SELECT COUNT(*) FROM T");
    db.scalar(hot);
    sqlite3_stmt* hotSt = db.statement(hot).get();
    for (int i = 0; i < Db::kStatementCacheSize * 2; ++i) {
        db.scalar(QStringLiteral("SELECT %1").arg(i));
        db.scalar(hot);
    }
    EXPECT_EQ(db.cachedStatements(), Db::kStatementCacheSize);
    EXPECT_EQ(statementsOpen(db), Db::kStatementCacheSize);
    EXPECT_EQ(db.statement(hot).get(), hotSt);
    db.clearStatementCache();
    EXPECT_EQ(statementsOpen(db), 0);
}

TEST_F(StatementCache, FollowsSchemaChangesAndDropsWhatTheyBreak)
{
    db.run(QStringLiteral("INSERT INTO T VALUES (1, 'a')"));
    const QString all = QStringLiteral("SELECT * FROM T");
    EXPECT_EQ(db.rows(all).value(0).size(), 2);

    // A column added by another connection: the kept statement is prepared again by SQLite.
    {
        Db other;
        other.open(db.path());
        other.exec(QStringLiteral("ALTER TABLE T ADD COLUMN C INTEGER DEFAULT 7"));
    }
    EXPECT_EQ(db.rows(all).value(0), (QVariantList{1, QStringLiteral("a"), 7}));

    // A table dropped and made again without a column a kept statement names: it fails once with
    // the real message, then the same text is prepared anew and gives the new table's error.
    const QString sel = QStringLiteral("SELECT B FROM T");
    db.rows(sel);
    db.exec(QStringLiteral("DROP TABLE T; CREATE TABLE T (A INTEGER, B TEXT)"));
    EXPECT_TRUE(db.rows(sel).isEmpty());
    db.exec(QStringLiteral("DROP TABLE T; CREATE TABLE T (A INTEGER)"));
    EXPECT_THROW(db.rows(sel), DbError);
    db.exec(QStringLiteral("DROP TABLE T; CREATE TABLE T (A INTEGER, B TEXT)"));
    db.run(QStringLiteral("INSERT INTO T VALUES (5, 'b')"));
    EXPECT_EQ(db.rows(sel).value(0).value(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(db.cachedStatements(), statementsOpen(db));
}

TEST_F(StatementCache, FailedStepsAndCloseLeaveNothingBehind)
{
    db.exec(QStringLiteral("CREATE UNIQUE INDEX TA ON T (A)"));
    const QString ins = QStringLiteral("INSERT INTO T VALUES (?, 'x')");
    db.run(ins, {1});
    EXPECT_THROW(db.run(ins, {1}), DbError);
    EXPECT_EQ(db.run(ins, {2}), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
    EXPECT_THROW(db.run(QStringLiteral("INSERT INTO Missing VALUES (1)")), DbError);
    EXPECT_EQ(db.cachedStatements(), statementsOpen(db));

    // A lease outliving the connection's close is finalized when it ends.
    sqlite3* h = db.handle();
    {
        Db::CachedStatement held = db.statement(QStringLiteral("SELECT A FROM T"));
        db.close();
        EXPECT_EQ(db.cachedStatements(), 0);
        EXPECT_NE(sqlite3_next_stmt(h, nullptr), nullptr);
    }
    db.open(dir.filePath(QStringLiteral("c.db")));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 2);
}

// The same text finds its statement whether it comes as the very string the cache keeps or as
// an equal one made at run time; a lease that outlives a close and a reopen is finalized when it
// ends and leaves the reopened connection's statements of the same text alone.
TEST_F(StatementCache, FindsATextByItsCharactersAndOutlivesAReopen)
{
    const QString kept = QStringLiteral("SELECT COUNT(*) FROM T");
    sqlite3_stmt* st = db.statement(kept).get();
    const QString built = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QStringLiteral("T"));
    EXPECT_EQ(db.statement(built).get(), st);
    EXPECT_EQ(db.statement(kept).get(), st);
    EXPECT_EQ(db.cachedStatements(), 1);

    {
        Db::CachedStatement held = db.statement(kept);
        db.close();
        db.open(dir.filePath(QStringLiteral("c.db")));
        db.run(QStringLiteral("INSERT INTO T VALUES (1, 'x')"));
        EXPECT_EQ(db.scalar(kept).toInt(), 1);
        EXPECT_EQ(db.cachedStatements(), 2);
    }
    EXPECT_EQ(db.cachedStatements(), 2);
    EXPECT_EQ(db.cachedStatements(), statementsOpen(db));
    EXPECT_NE(db.handle(), nullptr);
    EXPECT_EQ(db.scalar(kept).toInt(), 1);
    EXPECT_FALSE(anyBusy(db));
}

namespace {
void twice(sqlite3_context* ctx, int, sqlite3_value** v) { sqlite3_result_int64(ctx, 2 * sqlite3_value_int64(v[0])); }
} // namespace

TEST_F(StatementCache, AFunctionAskedForOnEveryCallLeavesTheKeptStatementsPrepared)
{
    db.run(QStringLiteral("INSERT INTO T VALUES (21, 'x')"));
    const QString uses = QStringLiteral("SELECT twice(A) FROM T");
    const QString other = QStringLiteral("SELECT B FROM T");
    db.addFunction("twice", 1, twice);
    EXPECT_EQ(db.scalar(uses).toInt(), 42);
    EXPECT_EQ(db.scalar(other).toString(), QStringLiteral("x"));
    sqlite3_stmt* st = db.statement(uses).get();
    sqlite3_stmt* st2 = db.statement(other).get();
    for (int call = 0; call < 3; ++call) {
        db.addFunction("twice", 1, twice);
        EXPECT_EQ(db.scalar(uses).toInt(), 42);
        EXPECT_EQ(db.scalar(other).toString(), QStringLiteral("x"));
    }
    // Registered again, the function would have sent both back to the parser at their next step.
    EXPECT_EQ(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_REPREPARE, 0), 0);
    EXPECT_EQ(sqlite3_stmt_status(st2, SQLITE_STMTSTATUS_REPREPARE, 0), 0);
    // A connection opened again has none of the last one's functions until it asks.
    db.close();
    db.open(dir.filePath(QStringLiteral("c.db")));
    EXPECT_THROW(db.scalar(uses), DbError);
    db.addFunction("twice", 1, twice);
    EXPECT_EQ(db.scalar(uses).toInt(), 42);
}

TEST_F(StatementCache, PacketsOfAKeptStatementDescribeItsColumnsAsTheyAreNow)
{
    // One kept statement run again and again: the field list follows what it returns each time.
    const QString sel = QStringLiteral("SELECT * FROM T");
    const QString byValue = QStringLiteral("SELECT A, max(A, ?) AS M FROM T");
    db.run(QStringLiteral("INSERT INTO T VALUES (1, 'one')"));
    auto fields = [&](const QString& sql, const QVariantList& binds = {}) {
        const wire::PacketData p = wire::decodePacket(db.packet(sql, binds));
        QStringList out;
        for (const wire::FieldDef& f : p.fields)
            out << QStringLiteral("%1:%2:%3").arg(f.name).arg(int(f.type)).arg(f.size);
        return out;
    };
    const QStringList before = {QStringLiteral("A:2:0"), QStringLiteral("B:1:0")};
    EXPECT_EQ(fields(sel), before);
    EXPECT_EQ(fields(sel), before);
    db.exec(QStringLiteral("ALTER TABLE T ADD COLUMN Price NUMERIC(12,2)"));
    EXPECT_EQ(fields(sel), before + QStringList{QStringLiteral("Price:3:12")});
    // A column without a declared type takes its type from the first row of each run.
    EXPECT_EQ(fields(byValue, {2}).value(1), QStringLiteral("M:2:0"));
    EXPECT_EQ(fields(byValue, {2.5}).value(1), QStringLiteral("M:3:0"));
    EXPECT_EQ(fields(byValue, {QStringLiteral("x")}).value(1), QStringLiteral("M:1:0"));
    db.run(QStringLiteral("DELETE FROM T"));
    EXPECT_EQ(fields(byValue, {2.5}).value(1), QStringLiteral("M:1:0"));
}

// SQLite's memory comes from blocks each thread keeps: texts grown a piece at a time keep every
// byte through each size, a statement made on one thread and finished on another hands its
// blocks across, and threads that come and go leave their connections' work intact.
TEST_F(StatementCache, MemoryKeptPerThreadKeepsEveryValue)
{
    db.exec(QStringLiteral("CREATE TABLE W (N INTEGER, S TEXT)"));
    QString expected;
    {
        Transaction t(db);
        for (int i = 0; i < 3000; ++i) {
            const QString s = QString(i % 97 + 1, QChar(u'a' + i % 26));
            db.run(QStringLiteral("INSERT INTO W VALUES (?, ?)"), {i, s});
            expected += (i ? QStringLiteral(",") : QString()) + s;
        }
        t.commit();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(S, ',') FROM (SELECT S FROM W ORDER BY N)")).toString(), expected);
    const QByteArray blob(100000, 'x');
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT length(?)"), {blob}).toInt(), 100000);

    // Made here, stepped and given back on another thread.
    {
        Db::CachedStatement st = db.statement(QStringLiteral("SELECT S FROM W WHERE N = ?"), {2999});
        std::thread other([&] {
            ASSERT_EQ(st.step(), SQLITE_ROW);
            EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))),
                      expected.section(QLatin1Char(','), -1));
            Db::CachedStatement moved = std::move(st);
        });
        other.join();
    }

    // Threads with connections of their own, each ending while its blocks are kept.
    std::vector<std::thread> workers;
    std::atomic<int> right{0};
    for (int w = 0; w < 8; ++w)
        workers.emplace_back([&, w] {
            Db own;
            own.open(dir.filePath(QStringLiteral("c.db")));
            for (int i = 0; i < 50; ++i)
                if (own.scalar(QStringLiteral("SELECT S FROM W WHERE N = ?"), {w * 50 + i}).toString()
                    == QString((w * 50 + i) % 97 + 1, QChar(u'a' + (w * 50 + i) % 26)))
                    ++right;
        });
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(right.load(), 400);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM W")).toInt(), 3000);
}
