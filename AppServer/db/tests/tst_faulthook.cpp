// The database layer's fault hook: armed with n it fails the nth step from then on (statement
// steps and exec alike) once, with DbError, and leaves the connection usable: no statement left
// open, a transaction's rollback never counted, so nothing of a failed transaction stays behind.
#include "TarvoDb.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace tarvo;

TEST(FaultHook, FailsTheNthStepOnceAndLeavesTheConnectionClean)
{
    QTemporaryDir dir;
    Db db;
    db.open(dir.filePath(QStringLiteral("f.db")));
    db.exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));

    // Each kind of step in turn: exec, run, scalar, rows, packet.
    const std::function<void()> steps[] = {
        [&] { db.exec(QStringLiteral("INSERT INTO T VALUES (1)")); },
        [&] { db.run(QStringLiteral("INSERT INTO T VALUES (?)"), {2}); },
        [&] { db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")); },
        [&] { db.rows(QStringLiteral("SELECT A FROM T WHERE A < 0")); },   // one step each: no row
        [&] { db.packet(QStringLiteral("SELECT A FROM T WHERE A < 0")); },
    };
    for (int n = 1; n <= 5; ++n) {
        faulthook::arm(n);
        int failedAt = 0;
        for (int i = 0; i < 5; ++i) {
            try {
                steps[i]();
            } catch (const DbError& e) {
                EXPECT_EQ(failedAt, 0) << "fired twice";
                EXPECT_STREQ(e.what(), "injected fault");
                failedAt = i + 1;
            }
        }
        EXPECT_EQ(failedAt, n);
        EXPECT_TRUE(faulthook::fired());
        // Every statement came back to the cache (a lent one would survive the clearing).
        db.clearStatementCache();
        EXPECT_EQ(sqlite3_next_stmt(db.handle(), nullptr), nullptr) << "a statement left open at step " << n;
    }
    faulthook::disarm();

    // A failed write inside a transaction: the rollback runs even when it would be the next step.
    const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong();
    faulthook::arm(2);
    try {
        Transaction tx(db);
        db.run(QStringLiteral("INSERT INTO T VALUES (9)"));
        tx.commit();
        FAIL() << "the insert should have failed";
    } catch (const DbError&) {
    }
    EXPECT_TRUE(faulthook::fired());
    EXPECT_TRUE(sqlite3_get_autocommit(db.handle()));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(), rows);

    // Unarmed: nothing fails.
    faulthook::arm(0);
    for (const auto& s : steps)
        EXPECT_NO_THROW(s());
    EXPECT_FALSE(faulthook::fired());
}
