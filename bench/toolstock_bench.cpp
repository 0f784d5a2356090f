// The tool store's list of 10,000 rows: the form's reload (QueryToolStock through the client's
// wire classes, the fetch, its row store and the grid filled, offscreen) beside the same SELECT
// stepped straight in SQLite (every cell read as the server's encoder reads it) in the same run,
// taken by turns, its row count checked. Aim: the list < 1 s and <= 2x the SELECT.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "ToolStock.h"
#include "uToolStockMaintain.h"
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    constexpr int kRows = 10000;
    const QString co = QStringLiteral("00001");
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::Transaction tx(db);
        db.run(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
        for (int i = 0; i < kRows / 10; ++i)
            db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES (?, '00000', ?)"),
                   {QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("往来单位%1").arg(i)});
        for (int i = 0; i < kRows; ++i) {
            const QString w = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES (?, '00000', ?, ?)"),
                   {w, w, QStringLiteral("工具%1").arg(i)});
            db.run(QStringLiteral("INSERT INTO AAAAAEQ (CompanyID, ClientID, WareID, StockType, BlockNumber, ProduceDate, Quantity, "
                                  "ReferQuantity) VALUES (?, ?, ?, '00002', ?, '2026-01-02', ?, 0)"),
                   {co, QStringLiteral("C%1").arg(i / 10, 5, 10, QLatin1Char('0')), w, QStringLiteral("B%1").arg(i % 7), 1 + i % 5});
        }
        tx.commit();
    }
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    const tarvo::engine::SqlText q = tarvo::engine::toolStockRows(co, tarvo::engine::kToolStockType);
    int directRows = 0;
    qint64 sink = 0;
    const auto stepped = [&] { directRows = bench::stepEveryCellOf(direct.handle(), q.text, q.binds, &sink); };

    testkit::ClientLogin as;
    as.company = co;
    if (!testkit::connectClient(server, as))
        return 1;
    int listed = 0;
    // The baseline and the list by turns, so that a change in the machine's load meets both; each
    // round's ratio, the median of them judged.
    constexpr int kRounds = 9;
    std::vector<double> directMs, listMs, ratios;
    {
        TfrmQueryToolStockMaintain form;
        form.ResetGrid();   // the columns, as opening the form lays them out
        form.ReloadToolList();
        stepped();
        for (int round = 0; round < kRounds; ++round) {
            const double d = bench::bestMs(1, stepped);
            const double l = bench::bestMs(1, [&] {
                form.ReloadToolList();
                listed = form.ToolRowCount;
            });
            directMs.push_back(d);
            listMs.push_back(l);
            ratios.push_back(l / std::max(d, 1e-3));
        }
        const double loadMs = bench::medianMs(5, [&] { form.LoadToolList(); });
        const double copyMs = bench::medianMs(5, [&] { form.LoadToolList(); form.CopyToolRows(); }) - loadMs;
        const double fillMs = bench::medianMs(5, [&] { form.FillToolGrid(); });
        std::printf("of which: call and fetch %.1f ms, row store %.1f ms, grid %.1f ms (medians, a reference, not an aim)\n", loadMs, copyMs,
                    fillMs);
    }
    testkit::disconnectClient();
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("load %s\n", bench::loadAverage().toUtf8().constData());
    std::printf("SELECT stepped in SQLite: %d rows   median %8.1f ms\n", directRows, median(directMs));
    std::printf("QueryToolStock into the list: %d rows   median %8.1f ms   ratio median %.2f, range %.2f-%.2f over %d rounds (aim < 1000 "
                "ms, <= 2)\n",
                listed, median(listMs), median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), kRounds);
    return listed == kRows && directRows == kRows ? 0 : 1;
}
