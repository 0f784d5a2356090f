// A month close over a year of posted bills: 100,000 posted bills with 1,000,000 posted rows are
// generated straight into a fresh account set, then MonthClose runs over loopback through the
// client's wire classes (each round's mark taken away again between rounds). Prints the best and
// the worst of the rounds (aim: < 1 s). The account set is made under the program's own folder.
#include "Dispatch.h"
#include "ServerLink.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The generated set is some hundred megabytes: keep it beside the build, not in /tmp.
    const QString scratch = QCoreApplication::applicationDirPath() + QStringLiteral("/periodclose-scratch");
    QDir().mkpath(scratch);
    qputenv("TMPDIR", scratch.toUtf8());
    constexpr int kBills = 100000;
    constexpr int kRowsPerBill = 10;
    constexpr int kRounds = 5;
    {
        testkit::TestServer server;
        server.serveWithoutLogin();
        const auto g0 = std::chrono::steady_clock::now();
        server.sql(QStringLiteral(
                       "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                       "INSERT INTO AAAAAFH (Name, Value) VALUES ('StartDate', '2024-01-01');"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID) "
                       "SELECT i, 115, 2, date('2024-01-01', '+' || (i * 360 / %1) || ' days'), 'C1', 'K1', '00001' FROM n;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, TaxSumTo, Orientation) "
                       "SELECT i, (i - 1) / %3 + 1, 115, 'W1', 'K1', -1, -10, -10, 1001 FROM n;")
                       .arg(kBills)
                       .arg(kBills * kRowsPerBill)
                       .arg(kRowsPerBill));
        std::printf("generated %d posted bills with %d rows in %.1f s\n", kBills, kBills * kRowsPerBill,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - g0).count());

        bench::ServerLink link(server.port());
        link.conn.Call(disp::CheckDatabase, QString(), {server.accountSet(), 0, QString()});
        std::vector<double> ms;
        for (int round = 0; round < kRounds; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            const QVariantList r = link.conn.Call(disp::MonthClose, QString(),
                                                  {QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("12月"),
                                                   QStringLiteral("2024-12-31"), QStringLiteral("2025-01-01"), -9});
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            if (r.last().toInt() != 0) {
                std::fprintf(stderr, "round %d: MonthClose answered %d\n", round, r.last().toInt());
                return 1;
            }
            server.sql(QStringLiteral("DELETE FROM AAAAADF; UPDATE AAAAAFH SET Value = '1' WHERE Name = 'PERIOD'"));
        }
        std::sort(ms.begin(), ms.end());
        std::printf("month close over %d posted rows: best %.1f ms, worst %.1f ms (aim < 1000 ms)\n", kBills * kRowsPerBill,
                    ms.front(), ms.back());
    }
    QDir(scratch).removeRecursively();
    return 0;
}
