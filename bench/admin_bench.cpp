// Administration over loopback: the backup and the restore of a 200 MB account set through
// BackupDatabase and RestoreDatabase beside a plain copy of its file (aim: within 2x; both make
// their file durable with a sync before naming it, the plain copy does not), and the
// average-cost recalculation of 100,000 posted rows beside posting the same stored bills afresh
// with the same engine in one transaction (aim: within 2x). The month close over 1,000,000
// posted rows is periodclose_bench. Scratch sets are made under the program's own folder.
#include "BillStore.h"
#include "Dispatch.h"
#include "Posting.h"
#include "Recalculate.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

int fail(const char* what, int code)
{
    std::fprintf(stderr, "%s answered %d\n", what, code);
    return 1;
}

// Stored bills (Draft 3) in date order: purchases of ten rows and sales of ten rows over two wares
// in two stores, 100,000 rows in all.
const char* kBills = R"(
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-01-01');
INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'partner');
INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'one'), ('K2', '00000', 'two');
INSERT INTO AAAAAFT (SelfID, ParentID, LongName, CostingMode) VALUES ('W1', '00000', 'a', 0), ('W2', '00000', 'b', 0);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000)
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID)
SELECT i, CASE WHEN i % 2 = 1 THEN 112 ELSE 115 END, 3, date('2024-01-01', '+' || (i * 360 / 10000) || ' days'), 'C1', 'K1', '00001' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)
INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, Quantity, TaxSumTo, SumTo, Orientation)
SELECT 100000 + i, i / 10 + 1, CASE WHEN (i / 10 + 1) % 2 = 1 THEN 112 ELSE 115 END, CASE WHEN i % 2 = 0 THEN 'W1' ELSE 'W2' END,
       CASE WHEN i % 4 < 2 THEN 'K1' ELSE 'K2' END, CASE WHEN (i / 10 + 1) % 2 = 1 THEN 3 ELSE 2 END,
       (3 + (i % 7)) * 4.5, (3 + (i % 7)) * 4.5, 1001 FROM n;
UPDATE tv_counter SET Value = 300000 WHERE Name = 'BillDetailID';
)";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString scratch = QCoreApplication::applicationDirPath() + QStringLiteral("/admin-scratch");
    QDir().mkpath(scratch);
    qputenv("TMPDIR", scratch.toUtf8());
    {
        testkit::TestServer server;
        server.sql(QStringLiteral("CREATE TABLE bench_pad (b BLOB);"
                                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
                                  "INSERT INTO bench_pad SELECT randomblob(4000) FROM n;"));
        const QString file = server.databaseFile();
        const double mb = QFileInfo(file).size() / 1048576.0;
        bench::ServerLink link(server.port());
        link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
        link.conn.Call(disp::VerifyPassword, QString(), {QStringLiteral("00000"), QString(), QString(), -1});

        // The plain copy runs in a process of its own: opening and closing the live file here
        // would drop the server's locks on it, which the backup then reports.
        auto t0 = Clock::now();
        if (QProcess::execute(QStringLiteral("cp"), {file, scratch + QStringLiteral("/copy.db")}) != 0)
            return fail("the plain copy", -1);
        const double copyMs = since(t0);
        t0 = Clock::now();
        QVariantList r = link.conn.Call(disp::BackupDatabase, QString(),
                                        {QStringLiteral("MV"), server.accountSet(), QStringLiteral("bench.DB"), QStringLiteral("Backup"), -9});
        const double backupMs = since(t0);
        if (r.last().toInt() != 0)
            return fail("BackupDatabase", r.last().toInt());
        t0 = Clock::now();
        r = link.conn.Call(disp::RestoreDatabase, QString(),
                           {QStringLiteral("MV"), QStringLiteral("restored"), QStringLiteral("Backup\\bench.DB"), QStringLiteral("restored"),
                            QStringLiteral("Backup"), -9});
        const double restoreMs = since(t0);
        if (r.last().toInt() != 0)
            return fail("RestoreDatabase", r.last().toInt());
        std::printf("account set of %.0f MB: file copy %.0f ms\n", mb, copyMs);
        std::printf("  backup  %8.0f ms   beside the copy %.1fx (aim <= 2x)\n", backupMs, backupMs / copyMs);
        std::printf("  restore %8.0f ms   beside the copy %.1fx (aim <= 2x)\n", restoreMs, restoreMs / copyMs);
    }
    {
        testkit::TestServer server;
        server.sql(QString::fromLatin1(kBills));
        server.stop();
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        const tarvo::engine::BillActor who{QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("bench")};
        auto t0 = Clock::now();
        {
            tarvo::Transaction t(db);
            for (qint64 id = 1; id <= 10000; ++id) {
                const int code = tarvo::engine::postBill(db, who, id, 0).code;
                if (code != 0)
                    return fail("posting", code);
            }
            t.commit();
        }
        const double postMs = since(t0);
        t0 = Clock::now();
        {
            tarvo::Transaction t(db);
            const int code = tarvo::engine::recalculateCosts(db, who, QStringLiteral("00001"), QString(), false);
            if (code != 0)
                return fail("recalculation", code);
            t.commit();
        }
        const double recalcMs = since(t0);
        std::printf("100,000 posted rows (10,000 bills): posting afresh %.0f ms\n", postMs);
        std::printf("  recalculation %8.0f ms   beside posting afresh %.1fx (aim <= 2x)\n", recalcMs, recalcMs / postMs);
    }
    QDir(scratch).removeRecursively();
    return 0;
}
