// The administrator's console through a real server: a query's rows on "dspExecSQL", a writing
// text refused by the read-only method and by the twin unless it allows writing, the tables only
// the server keeps and other files out of reach even then, the two maintenance commands answered
// 100; a clerk refused, and the work log read or emptied only with its rights. The factory reset's repairs: class child counts recounted, only stock rows
// without quantity and value deleted, each reporting how many rows it changed.
#include "helper_admin.h"
#include <gtest/gtest.h>
#include <limits>

using namespace admintest;
using testkit::RawClient;

namespace {
constexpr int kFault = std::numeric_limits<int>::min();

class ConsoleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'b store'), "
                                  "('K2', '00000', 'a store')"));
        c.openSet(server.accountSet());
    }
    int console(RawClient& via, const QString& text, bool rows) { return via.result(disp::ExecMaintenanceSQL, {text, rows, -9}); }
    int twin(const QString& text, bool allowWrite) { return c.result(disp::ExecConsoleSQL, {text, false, allowWrite, -9}); }
    QString storeName(const char* id)
    {
        return server.scalar(QStringLiteral("SELECT LongName FROM AAAAAEO WHERE SelfID = '%1'").arg(QLatin1String(id))).toString();
    }
    testkit::TestServer server;
    RawClient c{server.port()};
};

} // namespace

TEST_F(ConsoleTest, QueriesShowRowsAndWritesNeedTheTwinAllowingThem)
{
    ASSERT_EQ(console(c, QStringLiteral("SELECT SelfID, LongName FROM AAAAAEO WHERE SelfID IN ('K1', 'K2') ORDER BY LongName"), true), 0);
    const wire::PacketData rows = c.fetch(QStringLiteral("dspExecSQL"));
    ASSERT_EQ(rows.rowCount, 2);
    EXPECT_EQ(rows.cell(0).toString(), QStringLiteral("K2"));

    const QString update = QStringLiteral("UPDATE AAAAAEO SET LongName = 'renamed' WHERE SelfID = 'K1'");
    EXPECT_EQ(console(c, update, false), kFault);
    EXPECT_EQ(twin(update, false), kFault);
    EXPECT_EQ(storeName("K1"), QStringLiteral("b store"));
    EXPECT_EQ(twin(update, true), 100);
    EXPECT_EQ(storeName("K1"), QStringLiteral("renamed"));

    // Even writing, the console reaches neither the users' table nor another file.
    for (const char* text : {"UPDATE AAAAACV SET \"LIMIT\" = '1'", "DELETE FROM tv_worklog",
                             "ATTACH DATABASE 'elsewhere.db' AS other"})
        EXPECT_EQ(twin(QString::fromUtf8(text), true), kFault) << text;

    EXPECT_EQ(console(c, QStringLiteral("DUMP TRANSACTION [test] WITH NO_LOG"), false), 100);
    EXPECT_EQ(console(c, QStringLiteral("DBCC SHRINKDATABASE ([test])"), false), 100);
}

TEST_F(ConsoleTest, AClerkIsRefused)
{
    auto clerk = clerkWith(server, QString(4200, QLatin1Char('1')));
    EXPECT_EQ(console(*clerk, QStringLiteral("SELECT * FROM AAAAAEO"), true), -10);
    EXPECT_EQ(clerk->result(disp::ExecConsoleSQL, {QStringLiteral("DELETE FROM AAAAAEO"), false, true, -9}), -10);
    EXPECT_EQ(clerk->result(disp::RepairBasicData, {QStringLiteral("00001"), QString(), 2, 0, -9}), -10);
    // The work log: reading takes its view right, emptying its delete right and the rights administration.
    auto workLog = [&](const char* action) {
        return clerk->result(disp::SaveWorkLog, {kClerk, kCompany, QString::fromLatin1(action), QString(), QString(), QString(), QString(),
                                                 QString(), QString(), QStringLiteral("2000-01-01"), QStringLiteral("2100-01-01"), -9});
    };
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(rightsWith({})));
    EXPECT_EQ(workLog("Q"), disp::kNoRight);
    EXPECT_EQ(workLog("D"), disp::kNoRight);
    QString limit = rightsWith({568});
    limit[568 * 7 + 2] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(limit));
    EXPECT_NE(workLog("Q"), disp::kNoRight);
    EXPECT_EQ(workLog("D"), disp::kNoRight); // without the rights administration
    limit[574 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(limit));
    EXPECT_EQ(workLog("D"), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEO WHERE SelfID IN ('K1', 'K2')")).toInt(), 2);
}

TEST_F(ConsoleTest, RepairsReportWhatTheyChanged)
{
    auto repair = [&](int kind) {
        const QVariantList a = c.call(disp::RepairBasicData, {kAdmin, QString(), kind, 0, -9}).answer.args;
        EXPECT_EQ(a.value(4).toInt(), 0) << kind;
        return a.value(3).toInt();
    };
    repair(1);
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, LongName) VALUES ('WC', '00000', 'class'), ('WD', '00000', 'empty'), "
        "('W1', 'WC', 'ware');"
        "UPDATE AAAAAFT SET NodeSum = 2 WHERE SelfID = 'WC'; UPDATE AAAAAFT SET NodeSum = 4 WHERE SelfID = 'WD';"
        "INSERT INTO AAAAAEY (WareID, StockID, Quantity, SumTo) VALUES ('W1', 'K1', 0, 0), ('W1', 'K2', 0, 0.5), ('W1', 'K1', 2, 8);"
        "INSERT INTO AAAAAFB (WareID, StockID, Quantity, SumTo) VALUES ('W1', 'K1', 0, 0)"));
    EXPECT_EQ(repair(1), 3); // WC, WD and the root that gained two classes
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SelfID || '=' || NodeSum, ',') FROM "
                                           "(SELECT * FROM AAAAAFT WHERE SelfID IN ('WC', 'WD') ORDER BY SelfID)"))
                  .toString(),
              QStringLiteral("WC=1,WD=0"));
    EXPECT_EQ(repair(1), 0);
    EXPECT_EQ(repair(2), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(StockID || ':' || Quantity || '/' || SumTo, ',') FROM "
                                           "(SELECT * FROM AAAAAEY ORDER BY StockID)"))
                  .toString(),
              QStringLiteral("K1:2.0/8.0,K2:0.0/0.5"));
    EXPECT_EQ(repair(2), 0);
}
