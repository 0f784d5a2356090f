// The tool store's list of 10,000 rows: the form's reload (QueryToolStock through the client's
// wire classes, the fetch, its row store and the grid filled, offscreen) beside the same SELECT
// stepped straight in SQLite in the same run, its row count checked.
// Aim: the list < 1 s and <= 2x the SELECT.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "ToolStock.h"
#include "uToolStockMaintain.h"
#include <QApplication>
#include <cstdio>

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
    const double directMs = bench::bestMs(5, [&] { directRows = int(direct.rows(q.text, q.binds).size()); });

    testkit::ClientLogin as;
    as.company = co;
    if (!testkit::connectClient(server, as))
        return 1;
    int listed = 0;
    double listMs = 0;
    {
        TfrmQueryToolStockMaintain form;
        form.ResetGrid();   // the columns, as opening the form lays them out
        listMs = bench::bestMs(5, [&] {
            form.ReloadToolList();
            listed = form.ToolRowCount;
        });
        const double loadMs = bench::bestMs(5, [&] { form.LoadToolList(); });
        const double copyMs = bench::bestMs(5, [&] { form.LoadToolList(); form.CopyToolRows(); }) - loadMs;
        const double fillMs = bench::bestMs(5, [&] { form.FillToolGrid(); });
        std::printf("of which: call and fetch %.1f ms, row store %.1f ms, grid %.1f ms (a reference, not an aim)\n", loadMs, copyMs, fillMs);
    }
    testkit::disconnectClient();
    std::printf("SELECT stepped in SQLite: %d rows %8.1f ms\n", directRows, directMs);
    std::printf("QueryToolStock into the list: %d rows %8.1f ms   ratio %.2f (aim < 1000 ms, <= 2)\n", listed, listMs,
                listMs / std::max(directMs, 1e-3));
    return listed == kRows && directRows == kRows ? 0 : 1;
}
