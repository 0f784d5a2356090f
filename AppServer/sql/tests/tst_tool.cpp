// The tarvo-sql program: runs a text on a database file, prints rows or the error, translates.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs the built command-line program as a child process and compares its exit code, standard
// output and standard error with expected text. One helper finds the binary, another starts it and
// returns the outcome as a Result. The test works on databases in a temporary directory, and its
// order matters: the later queries read the tables that the first two calls create.
struct Result
{
    int code = -1;
    QString out, err;
};

QString toolPath()
{
    // Resolved from the test executable's directory, so the working directory the tests start in
    // does not matter.
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../bin/tarvo-sql"));
}

Result tool(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(toolPath(), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the child its end of file; without it, a run that reads its text
    // from standard input would wait for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

TEST(Tool, RunsTranslatesAndReports)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "tarvo-sql is not built";
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("acct.db")), master = dir.filePath(QStringLiteral("Master.db"));
    EXPECT_EQ(tool({QStringLiteral("--create"), master, QStringLiteral("CREATE TABLE UploadAppServer ([DataBase] varchar(40), Flag int) INSERT INTO UploadAppServer VALUES ('acct', 1)")}).code, 0);
    const Result made = tool({QStringLiteral("--create"), db,
                              QStringLiteral("CREATE TABLE T (ID int IDENTITY(1,1), Name nvarchar(20)) INSERT T (Name) VALUES (N'张三') INSERT T (Name) VALUES ('abc ')")});
    EXPECT_EQ(made.code, 0) << made.err.toStdString();
    EXPECT_TRUE(made.out.contains(QLatin1String("2 rows changed"))) << made.out.toStdString();

    // the text from standard input; rows tab-separated under a header
    const Result rows = tool({QStringLiteral("--master"), master, db},
                             "SELECT t.ID, t.Name, LEN(Name) AS L, u.Flag FROM T t, Master.dbo.UploadAppServer u WHERE Name = 'ABC'");
    EXPECT_EQ(rows.code, 0) << rows.err.toStdString();
    // 'ABC' finds the stored 'abc ' because case and trailing blanks do not count in the
    // comparison; LEN gives 3, yet the printed cell keeps the blank.
    EXPECT_EQ(rows.out, QStringLiteral("ID\tName\tL\tFlag\n2\tabc \t3\t1\n(1 rows)\n"));

    // values as SQL Server's client shows them: a decimal's scale, money's four decimals, a
    // float's 15 digits, NULL
    const Result shown = tool({db, QStringLiteral("SELECT 12.50 AS d, CONVERT(money, 2) AS m, NULL AS n, 0.1e0 + 0.2e0 AS f, 7 / 2 AS i")});
    EXPECT_EQ(shown.out, QStringLiteral("d\tm\tn\tf\ti\n12.50\t2.0000\tNULL\t0.3\t3\n(1 rows)\n")) << shown.err.toStdString();

    const Result bad = tool({db, QStringLiteral("SELECT 1/0")});
    EXPECT_EQ(bad.code, 1);
    EXPECT_TRUE(bad.err.contains(QLatin1String("Divide by zero"))) << bad.err.toStdString();
    EXPECT_EQ(tool({dir.filePath(QStringLiteral("missing.db")), QStringLiteral("SELECT 1")}).code, 1);
    // Without --create a failed open must not leave an empty database file behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing.db"))));

    const Result tr = tool({QStringLiteral("--translate"), QStringLiteral("SELECT TOP 3 ISNULL(a, '') + b FROM [x].[dbo].[T]")});
    EXPECT_EQ(tr.code, 0);
    EXPECT_EQ(tr.out, QStringLiteral("SELECT (IFNULL(a, '') || b) FROM \"T\" LIMIT 3;\n"));
}

} // namespace
