// Failures are clear and leave nothing behind; quoted values stay values.
#include "helper_fixture.h"
#include "TarvoDb.h"
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <atomic>
#include <thread>

using tsqltest::Fixture;

namespace {

// One text to run and a fragment its error must contain. A fragment is enough because it is
// matched case-insensitively anywhere in the message, so the wording around it may change without
// touching the table.
struct Bad
{
    const char* sql;
    const char* says;   // a part of the message
};

// Texts that cannot be translated, and texts that fail when run.
const Bad kBad[] = {
    {"SELECT 'abc", "unterminated string"},
    {"SELECT [abc FROM T", "unterminated name"},
    {"SELECT (1", "unbalanced"},
    {"SELECT 1)", "unbalanced"},
    {"DECLARE @x int", "DECLARE"},
    {"SELECT @x", "variables"},
    {"SELECT TOP 10 PERCENT * FROM AAAAABY", "PERCENT"},
    {"UPDATE AAAAABY LongName = 'x'", "SET"},
    {"SELECT * FROM <BILL_NOTHING>", "BILL_NOTHING"},
    {"SELECT CONVERT(nosuchtype, 1)", "nosuchtype"},
    {"SELECT DATEDIFF(fortnight, '2024-01-01', '2024-01-02')", "fortnight"},
    {"END", "END"},
    {"", "no statement"},
    {"SELECT 1/0", "Divide by zero"},
    {"SELECT SumTo / (NodeSum - 1) FROM AAAAABY WHERE SelfID = '00001'", "Divide by zero"},
    {"SELECT 5 % 0", "Divide by zero"},
    {"SELECT CONVERT(int, 'abc')", "Conversion failed"},
    {"SELECT 'a' + 1 + SelfID FROM AAAAABY", "Conversion failed"},
    {"SELECT CONVERT(datetime, '2024-13-40')", "Conversion failed"},
    {"SELECT * FROM NoSuchTable", "no such table: NoSuchTable"},
    {"SELECT DATEADD(day, 1e15, '2024-01-01')", "overflow"},
    {"SELECT DATEADD(year, 20000, '2024-01-01')", "overflow"},
    {"SELECT LEN(REPLICATE('ab', 4611686018427387904))", "too long"},
    {"SELECT NoSuchFunction(1)", "NoSuchFunction"},
    {"SELECT * FROM AAAAAND('00001')", "AAAAAND needs table AAAAADG"},
    {"EXEC P_Unknown 1", "unknown procedure P_Unknown"},
    {"P_Unknown2 'a'", "unknown procedure P_Unknown2"},
};

// All the texts go through one fixture in turn, so a failure that damaged the connection would
// also show up in the texts after it.
TEST(Safety, FailuresGiveACodeAndAMessage)
{
    Fixture f;
    for (const Bad& b : kBad) {
        const tsql::Outcome o = f.run(QString::fromUtf8(b.sql));
        EXPECT_EQ(o.code, -2) << b.sql;
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(b.says), Qt::CaseInsensitive)) << b.sql << " → " << o.error.toStdString();
        // Holds for texts that fail while running as well as for those that are never translated:
        // a failed run must not offer a partial result.
        EXPECT_FALSE(o.hasRows) << b.sql;
        // the connection goes on working
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")), QStringLiteral("3")) << b.sql;
    }
    // nesting deep enough to exhaust a thread's stack is refused, not followed
    const QString deep = QStringLiteral("SELECT ") + QString(20000, QLatin1Char('(')) + QStringLiteral("1") + QString(20000, QLatin1Char(')'));
    // The 20000 opening brackets are matched by 20000 closing ones, so the refusal has to come
    // from the depth and cannot be the "unbalanced" error from the table above.
    const tsql::Outcome o = f.run(deep);
    EXPECT_EQ(o.code, -2);
    EXPECT_TRUE(o.error.contains(QLatin1String("nested too deeply"))) << o.error.toStdString();
    // Nested statements are a second way to go deep: each IF is the body of the one before it,
    // 5000 levels down to a single SELECT.
    const QString deepIf = QStringLiteral("IF 1 = 1 ").repeated(5000) + QStringLiteral("SELECT 1");
    EXPECT_EQ(f.run(deepIf).code, -2);
    QString err;
    // Called directly, translate signals failure by an empty result and puts the reason in err;
    // nothing is run.
    EXPECT_TRUE(tsql::translate(QStringLiteral("SELECT 'abc"), &err).isEmpty());
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(f.raw().scalar(QStringLiteral("PRAGMA integrity_check")).toString().toStdString(), "ok");
}

// Each batch makes changes that would succeed by themselves and then fails at a later statement,
// so what is tested is the undoing of work already done.
TEST(Safety, AFailedBatchLeavesNothingBehind)
{
    Fixture f;
    // The failures differ on purpose: a missing table, a division by zero after two GO separators,
    // a conversion inside an IF block, an unknown procedure and a duplicate key. The GO batch
    // shows that the parts of one run are undone together, not just the part that failed.
    const char* batches[] = {
        "INSERT INTO AAAAAEO (SelfID) VALUES ('n1') UPDATE AAAAABY SET LongName = 'gone' INSERT INTO NoSuch VALUES (1)",
        "INSERT INTO AAAAAEO (SelfID) VALUES ('n1')\nGO\nUPDATE AAAAABY SET LongName = 'gone'\nGO\nSELECT 1/0",
        "IF NOT EXISTS (SELECT 1 FROM AAAAAEO WHERE SelfID = 'n1') BEGIN INSERT INTO AAAAAEO (SelfID) VALUES ('n1') UPDATE AAAAABY SET LongName = 'gone' SELECT CONVERT(int, 'x') END",
        "DELETE AAAAABY TRUNCATE TABLE AAAAAEO SELECT * INTO #gone FROM AAAAABG EXEC P_NotThere",
        "INSERT INTO AAAAAEO (SelfID) VALUES ('n1') INSERT INTO AAAAAEO (SelfID) VALUES ('001')",   // duplicate key
    };
    for (const char* b : batches) {
        const tsql::Outcome o = f.run(QString::fromUtf8(b));
        EXPECT_EQ(o.code, -2) << b;
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE SelfID = 'n1'")), QStringLiteral("0")) << b;
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY WHERE LongName = 'gone'")), QStringLiteral("0")) << b;
        // The totals catch what the two searches above cannot: the fourth batch empties both
        // tables and writes neither 'n1' nor 'gone'.
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO")), QStringLiteral("3")) << b;
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")), QStringLiteral("3")) << b;
    }
    // The fourth batch created #gone before it failed, so the temporary table must have vanished
    // with the rest.
    EXPECT_EQ(f.run(QStringLiteral("SELECT * FROM #gone")).code, -2);
    // inside a transaction the caller holds, only the failed batch is undone
    f.raw().exec(QStringLiteral("BEGIN"));
    EXPECT_EQ(f.run(QStringLiteral("INSERT INTO AAAAAEO (SelfID) VALUES ('kept')")).code, 0);
    EXPECT_EQ(f.run(QString::fromUtf8(batches[0])).code, -2);
    // SQLite returns zero here while a transaction is open. Had the failed batch rolled back
    // everything, autocommit would be on again, 'kept' would be lost and the COMMIT below would
    // have nothing to commit.
    EXPECT_FALSE(sqlite3_get_autocommit(f.db()));
    f.raw().exec(QStringLiteral("COMMIT"));
    // Both ids are searched but one row is expected: 'kept' was written before the failure and
    // survives, 'n1' belonged to the failed batch.
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE SelfID IN ('kept', 'n1')")), QStringLiteral("1"));
    EXPECT_EQ(f.raw().scalar(QStringLiteral("PRAGMA integrity_check")).toString().toStdString(), "ok");
}

// Read-only is set in the context passed with a run, so the checks that pass no context use the
// same fixture without that limit.
TEST(Safety, ReadOnlySessionsOnlyRead)
{
    Fixture f;
    tsql::Context ro;
    ro.readOnly = true;
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY"), ro), QStringLiteral("3"));
    const tsql::Outcome o = f.run(QStringLiteral("UPDATE AAAAABY SET LongName = 'x'"), ro);
    EXPECT_EQ(o.code, -2);
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY WHERE LongName = 'x'")), QStringLiteral("0"));
    // The batch opens with a harmless SELECT, so judging it by its first statement would let the
    // DELETE through.
    EXPECT_EQ(f.run(QStringLiteral("SELECT 1 DELETE AAAAABY"), ro).code, -2);
    EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")), QStringLiteral("3"));
}

// The client quotes a value by doubling its single quotes; whatever the value holds, it stays one value.
QString quoted(const QString& v)
{
    QString s = v;
    // For example, a'b becomes 'a''b' once the outer quotes are added.
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

TEST(Safety, QuotedValuesStayValues)
{
    // Each payload holds something that would have a meaning outside a literal, such as a closing
    // quote, a comment mark, a GO line, a placeholder in angle brackets or a function call.
    const QString payloads[] = {
        QStringLiteral("a'; DROP TABLE AAAAABY; --"),
        QStringLiteral("x]; DELETE FROM AAAAABY --"),
        QStringLiteral("<BILL_SALE>"),
        QStringLiteral("/* not a comment */ -- nor this"),
        QStringLiteral("N'x' + 0x41"),
        QStringLiteral("line\nGO\nDELETE FROM AAAAABY\nGO\n"),
        QStringLiteral("\" OR 1=1 --"),
        QStringLiteral("ISNULL(x) TOP 1 LIMIT 1"),
        QStringLiteral("AAAAAMT('00001')"),
        QStringLiteral("中文' + '字"),
    };
    Fixture f;
    for (const QString& p : payloads) {
        // The value is written with the N prefix and searched for below without it, so both forms
        // of literal must yield the same text.
        const QString ins = QStringLiteral("INSERT INTO AAAAAEO (SelfID, LongName) VALUES ('inj', N") + quoted(p) + QStringLiteral(")");
        ASSERT_EQ(f.run(ins).code, 0) << p.toStdString();
        EXPECT_EQ(f.query(QStringLiteral("SELECT LongName FROM AAAAAEO WHERE SelfID = 'inj'")), p) << p.toStdString();
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE LongName = ") + quoted(p)), QStringLiteral("1")) << p.toStdString();
        // as a table function argument and inside a bracketed name
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAMT(") + quoted(p) + QStringLiteral(")")), QStringLiteral("4")) << p.toStdString();
        QString name = p;
        // Inside a bracketed name the closing bracket is the character to double, while quotes
        // stay as they are: x]; turns into x]]; and must come back as the column name x]; again.
        name.replace(QLatin1Char(']'), QLatin1String("]]"));
        const tsql::Outcome o = f.run(QStringLiteral("SELECT 1 AS [") + name + QStringLiteral("]"));
        EXPECT_EQ(o.code, 0) << p.toStdString() << o.error.toStdString();
        EXPECT_EQ(Fixture::columns(o), QStringList{p});
        // The next payload inserts the same SelfID, so a row left here would make that insert fail
        // as a duplicate; hence the ASSERT.
        ASSERT_EQ(f.run(QStringLiteral("DELETE AAAAAEO WHERE SelfID = 'inj'")).code, 0);
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAABY")), QStringLiteral("3")) << p.toStdString();
        EXPECT_EQ(f.query(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO")), QStringLiteral("3")) << p.toStdString();
    }
}

TEST(Safety, TranslationsAreCachedAcrossThreads)
{
    // the same texts translated from several threads at once give the same result
    const QString text = QStringLiteral("SELECT TOP 1 ISNULL(LongName, '') + 'x' FROM AAAAABY WHERE SelfID = '00001'");
    const QString once = tsql::translate(text);
    // An empty result means a failed translation, and comparing the threads' results with it would
    // prove nothing.
    ASSERT_FALSE(once.isEmpty());
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Gives 4 x 200 = 800 different texts, for example "SELECT 2 + 17", so new texts
                // arrive while the shared one is being asked for again.
                const QString own = QStringLiteral("SELECT %1 + %2").arg(t).arg(i);
                if (tsql::translate(text) != once || tsql::translate(own).isEmpty())
                    ++mismatches;
            }
        });
    // Joining comes before the count is read, and a std::thread destroyed while still joinable
    // would end the program.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
