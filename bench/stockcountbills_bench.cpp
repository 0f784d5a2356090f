// A store's stock count booked on the server, beside the same work done straight in SQLite in the
// same run: CreateProfitLossBills on a full count of 100,000 counted rows against 100,000 prepared
// lots (5 % differ) against one comparing SELECT plus the draft rows inserted stepped; and a
// 20,000-line terminal count file imported in one save group (its lines in one ImportStockCheckRows call).
// Aims: the generation <= 2x (the median of five runs by turns with the direct statement) and
// < 3 s; the import < 5 s.
#include "BenchTiming.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    // A smaller run for a quick look: stockcountbills_bench LOTS IMPORT.
    const int kLots = argc > 1 ? std::atoi(argv[1]) : 100000, kImport = argc > 2 ? std::atoi(argv[2]) : 20000;
    const QString co = QStringLiteral("00001");
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::Transaction tx(db);
        db.run(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName) VALUES ('K1', '00000', 'K1C', 'store'), "
                              "('K2', '00000', 'K2C', 'import')"));
        db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0) "
                              "SELECT printf('W%06d', i), '00000', printf('W%06d', i), 'ware ' || i, printf('69%08d', i), '个' FROM n"),
               {kLots - 1});
        db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) SELECT ?, SelfID, 'K1', 10, 80 FROM AAAAAFT "
                              "WHERE SelfID LIKE 'W%'"),
               {co});
        tx.commit();
    }
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    TAppServerIntf& intf = link.intf;
    const QString op = QStringLiteral("00000");
    int r = -9;
    intf.Invoke(disp::PrepareStockCheck, op, co, QStringLiteral("A"), QStringLiteral("2024-04-01"), QStringLiteral("K1"), Var(r));
    if (r != 0) {
        std::printf("preparation failed: %d\n", r);
        return 1;
    }
    // One count bill: every lot counted, every 20th one short.
    direct.run(QStringLiteral("INSERT INTO AAAAABJ (BillID, BillType, CompanyID, StockID, Date) VALUES (900000, 300, ?, 'K1', '2024-04-02')"), {co});
    direct.run(QStringLiteral("INSERT INTO AAAAAAX (BillDetailID, BillID, WareID, StockID, Quantity) SELECT 900000 + rowid, 900000, SelfID, 'K1', "
                              "CASE WHEN rowid % 20 = 0 THEN 9 ELSE 10 END FROM AAAAAFT WHERE SelfID LIKE 'W%'"));

    std::printf("set up\n");
    std::fflush(stdout);
    // The generation (taken back after each run) and the same comparison as one statement with
    // the draft rows stepped in (undone), by turns, so a passing slowdown of the machine falls on
    // both; the aim is judged on the median of the runs' ratios.
    int drafts = 0, lines = 0, directLines = 0;
    auto generation = [&] {
        int got = -9;
        const auto g0 = Clock::now();
        intf.Invoke(disp::CreateProfitLossBills, op, co, QStringLiteral("PD"), 1, QString(), QStringLiteral("K1"), QStringLiteral("2024-04-30"), 1, 1, 1,
                    Var(got));
        const double ms = msSince(g0);
        drafts = got;
        lines = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR D JOIN AAAAABG M ON M.BillID = D.BillID WHERE M.BillType = 133")).toInt();
        int back = -9;
        intf.Invoke(disp::SetBillOverState, op, co, 900000, 0, -1, Var(back));
        if (back != 0)
            std::printf("re-count failed: %d\n", back);
        return ms;
    };
    auto comparison = [&] {
        const auto d0 = Clock::now();
        direct.exec(QStringLiteral("BEGIN IMMEDIATE"));
        const QList<QVariantList> diffs = direct.rows(QStringLiteral(
            "SELECT W, P, SUM(CQ) - SUM(BQ), CASE WHEN SUM(BQ) <> 0 THEN SUM(BS) / SUM(BQ) ELSE 0 END FROM ("
            "SELECT WareID AS W, PositionID AS P, Quantity AS CQ, 0 AS BQ, 0 AS BS FROM AAAAAAX WHERE BillID = 900000 UNION ALL "
            "SELECT WareID, PositionID, 0, Quantity, SumTo FROM tv_count_snapshot WHERE CompanyID = ? AND StockID = 'K1' AND UsedBy = 0 "
            "AND WareID <> '') GROUP BY W, P HAVING SUM(CQ) <> SUM(BQ)"),
            {co});
        direct.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, StockID) VALUES (990000, 133, 1, ?, 'K1')"), {co});
        int id = 990001;
        for (const QVariantList& d : diffs)
            direct.run(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, PositionID, Quantity, Price, SumTo) "
                                      "VALUES (?, 990000, 133, ?, 'K1', ?, ?, ?, ?)"),
                       {id++, d[0], d[1], -d[2].toDouble(), d[3], -d[2].toDouble() * d[3].toDouble()});
        directLines = int(diffs.size());
        direct.exec(QStringLiteral("ROLLBACK"));
        return msSince(d0);
    };
    constexpr int kRuns = 5;
    std::vector<double> genTimes, directTimes, ratios;
    for (int run = 0; run < kRuns; ++run) {
        const double server = generation();
        const double raw = comparison();
        genTimes.push_back(server);
        directTimes.push_back(raw);
        ratios.push_back(server / std::max(raw, 1e-3));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("CreateProfitLossBills full count %d lots: %d drafts, %d rows  %8.0f ms   direct SQLite %d rows %8.0f ms   "
                "ratio %.2f (median of %d by turns, range %.2f-%.2f; aim <= 2, < 3000 ms)   load %s\n",
                kLots, drafts, lines, median(genTimes), directLines, median(directTimes), median(ratios), kRuns,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                qPrintable(bench::loadAverage()));
    if (drafts != 1 || lines != directLines || directLines != kLots / 20) {
        std::printf("the generation or its baseline did not find every difference\n");
        return 1;
    }

    // A terminal count file of 20,000 lines imported in one save group, as the import sends it:
    // the lines in one call.
    int refused = 0;
    QList<QStringList> countLines;
    for (int i = 0; i < kImport; ++i)
        countLines.append({QStringLiteral("69%1").arg(i, 8, 10, QLatin1Char('0')), QString::number(i % 7)});
    const auto t0 = Clock::now();
    intf.Invoke(disp::BeginSaveGroup, op, co, Var(r));
    int refusedLine = -1;
    intf.Invoke(disp::ImportStockCheckRows, op, co, QStringLiteral("import"), QStringLiteral("K2C"), 4242, args::packRows(countLines),
                Var(refusedLine), Var(r));
    refused += r != kImport;
    intf.Invoke(disp::ExecSQL, QStringLiteral("update AAAAAEH set UpdateTag=0 where UpdateTag=4242 and CompanyID='00001'"), Var(r));
    intf.Invoke(disp::EndSaveGroup, op, co, 1, Var(r));
    const double importMs = msSince(t0);
    const int stored = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH WHERE StockID = 'K2' AND UpdateTag = 0")).toInt();
    std::printf("import %d lines in one save group: %8.0f ms (%d refused, %d stored) (aim < 5000 ms)   load %s\n", kImport, importMs, refused,
                stored, qPrintable(bench::loadAverage()));
    return refused == 0 && stored == kImport ? 0 : 1;
}
