// The statements a connection keeps for its client texts: a text sent again is not prepared
// again, and still gives what the database holds now, whatever changed between its runs (the
// connection's own temporary tables, another connection's schema change, a run that failed).
#include "helper_fixture.h"
#include "TarvoDb.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using tsqltest::Fixture;

namespace {

// An account set in a file, the connection that keeps its statements and a second one that
// changes the schema behind its back.
class Kept : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Called again for a fresh set within a test: a new file, the kept statements forgotten.
        cache.clear();
        const QString file = dir.filePath(QStringLiteral("kept%1.db").arg(++sets));
        db.open(file);
        tsql::installFunctions(db.handle());
        db.exec(QStringLiteral("PRAGMA journal_mode=WAL;"
                               "CREATE TABLE T (Id INTEGER PRIMARY KEY, Name TEXT COLLATE TSQL, V INTEGER CHECK (V < 3));"
                               "INSERT INTO T VALUES (1, '1', 1), (2, 'x', 2);"
                               "CREATE TABLE L (v INTEGER)"));
        other.open(file);
        tsql::installFunctions(other.handle());
    }

    // The text's outcome through the cache, its rows stepped to the end when they came as a stream.
    tsql::Outcome run(const QString& text, bool stream = false)
    {
        tsql::Context ctx;
        ctx.statements = &cache;
        ctx.stream = stream;
        tsql::Outcome o = tsql::run(db.handle(), text, ctx);
        if (o.stream) {
            try {
                o.stream->stepTo(-1);
                o.packet = o.stream->packet(0, o.stream->rows());
                o.rowCount = o.stream->rows();
            } catch (const tarvo::DbError& e) {
                o.code = -2;
                o.error = QString::fromUtf8(e.what());
                o.hasRows = false;
            }
            o.stream.reset();
        }
        return o;
    }
    QString query(const QString& text, bool stream = false)
    {
        const tsql::Outcome o = run(text, stream);
        if (o.code == -2)
            return QStringLiteral("ERROR: ") + o.error;
        return Fixture::columns(o).join(QLatin1Char(',')) + QLatin1Char('=') + Fixture::rows(o);
    }
    // Statements of the connection not finalized (the cache's and any leaked).
    int openStatements()
    {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db.handle(), nullptr); st; st = sqlite3_next_stmt(db.handle(), st))
            ++n;
        return n;
    }

    QTemporaryDir dir;
    int sets = 0;
    tarvo::Db db, other;
    tsql::StatementCache cache;
};

TEST_F(Kept, ATextSentAgainIsNotPreparedAgain)
{
    for (bool stream : {false, true}) {
        const quint64 prepared = cache.prepares();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(query(QStringLiteral("SELECT Id, Name FROM T WHERE Id = 1"), stream), QStringLiteral("Id,Name=1|1")) << i;
        // The first run prepares it (the stream's run finds the one the plain runs kept).
        EXPECT_EQ(cache.prepares() - prepared, stream ? 0u : 1u);
    }
    EXPECT_EQ(cache.hits(), 9u);
    // Bounded: the text used longest ago goes first, the newest stay.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(query(QStringLiteral("SELECT %1 AS N").arg(i)), QStringLiteral("N=%1").arg(i));
    EXPECT_EQ(cache.size(), tsql::StatementCache::kDefaultCapacity);
    EXPECT_EQ(openStatements(), tsql::StatementCache::kDefaultCapacity);
    quint64 prepared = cache.prepares();
    query(QStringLiteral("SELECT 99 AS N"));
    EXPECT_EQ(cache.prepares(), prepared);
    query(QStringLiteral("SELECT Id, Name FROM T WHERE Id = 1"));
    EXPECT_EQ(cache.prepares(), prepared + 1);
    cache.clear();
    EXPECT_EQ(openStatements(), 0);
}

// Each row is a text run in turn on the kept connection (or, `onOther`, on the second one); the
// same SELECT text comes back after each change and must give the table as it is now.
TEST_F(Kept, TheSameTextFollowsEveryChangeOfTheSchema)
{
    struct Step
    {
        const char* what;
        bool onOther;
        const char* sql;
        const char* rows;   // columns=rows of the SELECT after it; null: the text is no SELECT to check
    };
    const Step steps[] = {
        {"a temporary table", false, "CREATE TABLE #t (a int, b varchar(5)); INSERT INTO #t VALUES (1, 'x')", nullptr},
        {"read", false, "SELECT * FROM #t", "a,b=1|x"},
        {"read again", false, "SELECT * FROM #t", "a,b=1|x"},
        {"dropped", false, "DROP TABLE #t", nullptr},
        {"gone", false, "SELECT * FROM #t", "ERROR"},
        {"made again with other columns", false, "CREATE TABLE #t (c varchar(5), d int, e int); INSERT INTO #t VALUES ('y', 2, 3)", nullptr},
        {"read with them", false, "SELECT * FROM #t", "c,d,e=y|2|3"},
        {"dropped and made again in one batch", false, "DROP TABLE #t; CREATE TABLE #t (f int); INSERT INTO #t VALUES (7)", nullptr},
        {"read once more", false, "SELECT * FROM #t", "f=7"},
        {"the main table read", false, "SELECT * FROM T WHERE Id = 1", "Id,Name,V=1|1|1"},
        {"a column added by another connection", true, "ALTER TABLE T ADD COLUMN Extra TEXT DEFAULT 'z'", nullptr},
        {"read with it", false, "SELECT * FROM T WHERE Id = 1", "Id,Name,V,Extra=1|1|1|z"},
        {"the table made again by another connection", true,
         "DROP TABLE T; CREATE TABLE T (Id INTEGER PRIMARY KEY, Other TEXT); INSERT INTO T VALUES (1, 'o')", nullptr},
        {"read as it is now", false, "SELECT * FROM T WHERE Id = 1", "Id,Other=1|o"},
        {"an index added by another connection", true, "CREATE INDEX T_Other ON T (Other)", nullptr},
        {"read through it", false, "SELECT * FROM T WHERE Id = 1", "Id,Other=1|o"},
    };
    for (bool stream : {false, true}) {
        if (stream)
            SetUp();   // the same schema again, on fresh connections
        for (const Step& s : steps) {
            if (s.onOther) {
                other.exec(QString::fromUtf8(s.sql));
                continue;
            }
            const QString got = query(QString::fromUtf8(s.sql), stream);
            if (!s.rows)
                EXPECT_FALSE(got.startsWith(QLatin1String("ERROR"))) << s.what << ": " << got.toStdString();
            else if (qstrcmp(s.rows, "ERROR") == 0)
                EXPECT_TRUE(got.startsWith(QLatin1String("ERROR"))) << s.what << ": " << got.toStdString();
            else
                EXPECT_EQ(got, QString::fromUtf8(s.rows)) << s.what << (stream ? " (stream)" : "");
        }
    }
}

// A run that failed part way (a conversion at the second row, a check at the second row, the
// second statement of a batch) changes nothing, and the same text runs whole once the data allow.
TEST_F(Kept, ATextThatFailedPartWayRunsWholeNextTime)
{
    struct Case
    {
        const char* what;
        const char* text;
        const char* failure;
        const char* mend;     // run on the second connection between the tries
        const char* rows;     // the text's rows the second time (a SELECT), or the rows of `check`
        const char* check;
        const char* again;    // the rows of `check` after one more run
    };
    const Case cases[] = {
        {"a query failing at its second row", "SELECT CONVERT(int, Name) AS N FROM T ORDER BY Id", "Conversion failed",
         "UPDATE T SET Name = '2' WHERE Id = 2", "N=1;2", nullptr, nullptr},
        // Once more it fails at its first row (2 + 1), and again changes nothing.
        {"a write failing at its second row", "UPDATE T SET V = V + 1", "CHECK", "UPDATE T SET V = 0 WHERE Id = 2", "V=2;1",
         "SELECT V FROM T ORDER BY Id", "V=2;1"},
        {"a batch failing at its second statement", "INSERT INTO L VALUES (1); INSERT INTO L SELECT CONVERT(int, Name) FROM T WHERE Id = 2",
         "Conversion failed", "UPDATE T SET Name = '5' WHERE Id = 2", "v=1;5", "SELECT v FROM L ORDER BY v", "v=1;1;5;5"},
    };
    for (bool stream : {false, true}) {
        for (const Case& c : cases) {
            SetUp();
            const QString text = QString::fromUtf8(c.text);
            const QString before = query(QStringLiteral("SELECT * FROM T ORDER BY Id")) + query(QStringLiteral("SELECT * FROM L"));
            for (int i = 0; i < 2; ++i) {
                const tsql::Outcome o = run(text, stream);
                EXPECT_EQ(o.code, -2) << c.what;
                EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.failure))) << c.what << ": " << o.error.toStdString();
                EXPECT_EQ(query(QStringLiteral("SELECT * FROM T ORDER BY Id")) + query(QStringLiteral("SELECT * FROM L")), before) << c.what;
            }
            other.exec(QString::fromUtf8(c.mend));
            const QString got = c.check ? (run(text, stream).code >= 0 ? query(QString::fromUtf8(c.check)) : QStringLiteral("failed"))
                                        : query(text, stream);
            EXPECT_EQ(got, QString::fromUtf8(c.rows)) << c.what << (stream ? " (stream)" : "");
            // Once more: a kept statement runs as the first did.
            if (c.check) {
                run(text, stream);
                EXPECT_EQ(query(QString::fromUtf8(c.check)), QString::fromUtf8(c.again)) << c.what;
            } else {
                EXPECT_EQ(query(text, stream), QString::fromUtf8(c.rows)) << c.what;
            }
        }
    }
}

// A batch of several statements and an IF runs every statement each time it comes.
TEST_F(Kept, ABatchRunsWholeEachTime)
{
    const QString batch = QStringLiteral("INSERT INTO L (v) VALUES (1); IF (SELECT COUNT(*) FROM L) > 1 SELECT 'many' AS K ELSE SELECT 'one' AS K");
    EXPECT_EQ(query(batch), QStringLiteral("K=one"));
    EXPECT_EQ(query(batch), QStringLiteral("K=many"));
    EXPECT_EQ(query(batch, true), QStringLiteral("K=many"));
    EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) AS C FROM L")), QStringLiteral("C=3"));
    EXPECT_GT(cache.hits(), 0u);
}

// A text whose rows are still being read when it comes again gets a statement of its own; the
// rows of each are whole, and every statement is finalized once the cache is cleared, including
// one lent out at the time.
TEST_F(Kept, ATextStillReadingGetsAStatementOfItsOwn)
{
    db.exec(QStringLiteral("INSERT INTO L VALUES (1), (2), (3)"));
    const QString text = QStringLiteral("SELECT v FROM L ORDER BY v");
    tsql::Context ctx;
    ctx.statements = &cache;
    ctx.stream = true;
    tsql::Outcome first = tsql::run(db.handle(), text, ctx);
    ASSERT_TRUE(first.stream);
    first.stream->stepTo(1);
    EXPECT_EQ(query(text), QStringLiteral("v=1;2;3"));
    EXPECT_EQ(query(text, true), QStringLiteral("v=1;2;3"));
    cache.clear();
    EXPECT_EQ(openStatements(), 1);   // the first stream's
    first.stream->stepTo(-1);
    first.packet = first.stream->packet(0, first.stream->rows());
    first.stream.reset();
    EXPECT_EQ(Fixture::rows(first), QStringLiteral("1;2;3"));
    EXPECT_EQ(openStatements(), 0);
    EXPECT_EQ(query(text), QStringLiteral("v=1;2;3"));
}

} // namespace
