// Stocktaking on the server through the client's wire classes, beside the same work done straight
// in SQLite in the same run: a count sheet of 10,000 rows saved (one save group of SaveStockCheckRow
// calls and the clear of the rows not re-tagged) against the same upserts stepped in one SQLite
// transaction; and the lists "全部商品" reads on 10,000 wares over 3 positions (30,000 lots) with
// 100,000 moves after the count date: OpenStockCheckWares with its fetch, and the one AAAAAWF call
// (through ExecSQL and fetched) against its SELECT stepped directly. Then the sheet's own
// "全部商品" on those lots into its grid, offscreen.
// Aims: the save <= 3x (the median of six rewriting passes, by turns with the direct upserts) and
// < 5 s; AAAAAWF <= 2x its SELECT; "全部商品" into the grid < 2 s.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "uQueryStockCheckedBill.h"
#include "uStringExGrid.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "args/MethodArgs.h"
#include "ServerLink.h"
#include "StockCount.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QApplication>
#include <QComboBox>
#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    constexpr int kWares = 10000;
    const QString co = QStringLiteral("00001");
    {
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        tarvo::Transaction tx(db);
        db.run(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store'), ('K2', '00000', 'direct'), ('K3', '00000', 'per row')"));
        for (int i = 0; i < kWares; ++i) {
            const QString w = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES (?, '00000', ?, ?, ?, '个')"),
                   {w, w, QStringLiteral("商品%1").arg(i), i % 2});
            // A lot at each of three positions (30,000) with a move before the count date and ten
            // moves of the ware after it (100,000).
            for (int k = 1; k <= 3; ++k) {
                const QString position = QStringLiteral("P%1").arg(k);
                db.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, WareOrder, Quantity, SumTo) VALUES (?, ?, 'K1', ?, ?, 10, 80)"),
                       {co, w, position, k});
                const qint64 lot = db.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
                db.run(QStringLiteral("INSERT INTO tv_stock_move (Date, CompanyID, WareID, StockID, PositionID, IndexID, Quantity, SumTo) VALUES "
                                      "('2024-02-01', ?, ?, 'K1', ?, ?, 5, 40)"),
                       {co, w, position, lot});
                for (int m = 0; m < (k == 1 ? 4 : 3); ++m)
                    db.run(QStringLiteral("INSERT INTO tv_stock_move (Date, CompanyID, WareID, StockID, PositionID, IndexID, Quantity, SumTo) VALUES "
                                          "(?, ?, ?, 'K1', ?, ?, ?, ?)"),
                           {QStringLiteral("2024-04-%1").arg(m + 10), co, w, position, lot, m % 2 ? -1 : 2, m % 2 ? -8 : 16});
            }
        }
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
    const QString e;

    // The sheet saved as the sheet saves it: one save group, the rows in one call, the clear.
    auto packedSheet = [&](int pass) {
        namespace A = args::SaveStockCheckRows;
        QList<QStringList> rows;
        rows.reserve(kWares);
        for (int i = 0; i < kWares; ++i) {
            QStringList f(A::FieldCount);
            f[A::WareID] = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            f[A::Counted] = QString::number(9.0 + pass);
            f[A::CountedRefer] = QStringLiteral("0");
            f[A::WareOrder] = QStringLiteral("0");
            f[A::CostingMode] = QString::number(i % 2);
            f[A::Book] = QStringLiteral("10");
            f[A::BookRefer] = QStringLiteral("0");
            f[A::BookSum] = QStringLiteral("80");
            rows.append(f);
        }
        return args::packRows(rows);
    };
    int refused = 0;
    auto saveSheet = [&](int pass) {
        const qint64 tag = 1000 + pass;
        const auto t0 = Clock::now();
        int r = -1, refusedRow = -1;
        intf.Invoke(disp::BeginSaveGroup, op, co, Var(r));
        intf.Invoke(disp::SaveStockCheckRows, op, co, op, QStringLiteral("K1"), QStringLiteral("2024-03-05"), tag, packedSheet(pass),
                    Var(refusedRow), Var(r));
        refused += r != kWares;
        intf.Invoke(disp::ClearStockCheck, op, co, op, QStringLiteral("K1"), tag, Var(r));
        intf.Invoke(disp::EndSaveGroup, op, co, 1, Var(r));
        return msSince(t0);
    };
    // The same through a call per row (a reference, not an aim), into store K3.
    double perRowMs = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const qint64 tag = 1000 + pass;
        const auto t0 = Clock::now();
        int r = -1;
        intf.Invoke(disp::BeginSaveGroup, op, co, Var(r));
        for (int i = 0; i < kWares; ++i) {
            const QString w = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            intf.Invoke(disp::SaveStockCheckRow, op, co, op, QStringLiteral("K3"), e, w, 9.0 + pass, 0.0, 0, i % 2,
                        QStringLiteral("2024-03-05"), 10.0, 0.0, tag, e, e, e, e, e, 80.0, e, Var(r));
        }
        intf.Invoke(disp::ClearStockCheck, op, co, op, QStringLiteral("K3"), tag, Var(r));
        intf.Invoke(disp::EndSaveGroup, op, co, 1, Var(r));
        perRowMs = msSince(t0);
    }
    // The same upserts stepped in SQLite (into store K2, rows present: every one rewritten).
    auto saveDirect = [&](int pass) {
        const auto t1 = Clock::now();
        tarvo::Transaction tx(direct);
        for (int i = 0; i < kWares; ++i) {
            const QString w = QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'));
            const QVariantList key{co, op, QStringLiteral("K2"), QString(), w, 0, QString(), QString()};
            const QVariant id = direct.scalar(QStringLiteral("SELECT GoodIndexID FROM AAAAAEH WHERE CompanyID = ? AND PersonID = ? AND StockID = ? "
                                                             "AND PositionID = ? AND WareID = ? AND WareOrder = ? AND BlockNumber = ? AND ProduceDate = ?"),
                                              key);
            if (id.isValid())
                direct.run(QStringLiteral("UPDATE AAAAAEH SET CheckedNumber = ?, UpdateTag = ? WHERE GoodIndexID = ?"), {9.0 + pass, 1000 + pass, id});
            else
                direct.run(QStringLiteral("INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, PositionID, WareID, WareOrder, BlockNumber, ProduceDate, "
                                          "CheckedNumber, UpdateTag) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           key + QVariantList{9.0 + pass, 1000 + pass});
        }
        direct.run(QStringLiteral("DELETE FROM AAAAAEH WHERE StockID = 'K2' AND UpdateTag <> ?"), {1000 + pass});
        tx.commit();
        return msSince(t1);
    };
    // Pass 0 writes the rows; every later pass rewrites each of them, the save group and the direct
    // upserts by turns, so a passing slowdown of the machine falls on both. The aim is judged on
    // the median of the rewriting passes' ratios.
    constexpr int kPasses = 7;
    std::vector<double> saveTimes, directTimes, ratios;
    for (int pass = 0; pass < kPasses; ++pass) {
        const double server = saveSheet(pass);
        const double raw = saveDirect(pass);
        if (pass == 0)
            continue;
        saveTimes.push_back(server);
        directTimes.push_back(raw);
        ratios.push_back(server / std::max(raw, 1e-3));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double saveMs = median(saveTimes), directSaveMs = median(directTimes), saveRatio = median(ratios);
    const double lastCount = 9.0 + kPasses - 1;
    const int saved = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH WHERE StockID = 'K1' AND CheckedNumber = ?"), {lastCount}).toInt();
    const int directSaved = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH WHERE StockID = 'K2' AND CheckedNumber = ?"), {lastCount}).toInt();
    // What the wire alone takes for as many calls (a reference, not an aim).
    const auto tw = Clock::now();
    for (int i = 0; i < kWares; ++i) {
        QString t;
        intf.Invoke(disp::GetServerTime, Var(t));
    }
    std::printf("wire reference: %d GetServerTime calls %8.0f ms\n", kWares, msSince(tw));
    std::printf("reference: a call per row %8.0f ms\n", perRowMs);
    std::printf("save %d rows, median of %d rewrites: save group %8.0f ms (%d refused, %d stored)   direct SQLite %8.0f ms (%d stored)   "
                "ratio %.2f (range %.2f-%.2f; aim <= 3, < 5000 ms)   load %s\n",
                kWares, int(ratios.size()), saveMs, refused, saved, directSaveMs, directSaved, saveRatio,
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
                qPrintable(bench::loadAverage()));
    if (saved != kWares || directSaved != kWares || refused != 0) {
        std::printf("the save or its baseline did not store every row\n");
        return 1;
    }

    // "全部商品": the store's lots, and the stock's change after the count date in one call.
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    int listed = 0;
    const double listMs = bench::bestMs(3, [&] {
        int r = -1;
        intf.Invoke(disp::OpenStockCheckWares, op, co, QStringLiteral("K1"), e, 0, Var(r));
        ds.Close();
        ds.Open();
        listed = ds.RecordCount();
    });
    int movedRows = 0;
    const double wfMs = bench::bestMs(3, [&] {
        int r = -1;
        intf.Invoke(disp::ExecSQL, QStringLiteral("AAAAAWF '00000','00001','K1','',0,'2024-03-05'"), Var(r));
        ds.Close();
        ds.Open();
        movedRows = ds.RecordCount();
    });
    int directRows = 0;
    const double wfDirectMs = bench::bestMs(3, [&] {
        directRows = int(direct.rows(tarvo::engine::stockAfterDateSql(), {co, QStringLiteral("K1"), QString(), QStringLiteral("2024-03-05"), 0}).size());
    });
    std::printf("OpenStockCheckWares 30000 lots: %d rows %8.1f ms\n", listed, listMs);
    std::printf("AAAAAWF every ware: %d rows %8.1f ms   its SELECT direct: %d rows %8.1f ms   ratio %.2f (aim <= 2)\n", movedRows, wfMs,
                directRows, wfDirectMs, wfMs / std::max(wfDirectMs, 1e-3));

    // The sheet itself: saved rows staged, the lots listed, one AAAAAWF call, the grid filled.
    testkit::ClientLogin as;
    as.company = co;
    if (!testkit::connectClient(server, as))
        return 1;
    double sheetMs = 0;
    size_t sheetRows = 0;
    {
        TfrmQueryStockCheckedBill sheet(0);
        sheet.StockID = QStringLiteral("K1");
        sheet.PersonID = op;
        sheet.CheckDate = QStringLiteral("2024-03-05");
        sheet.cbxStockNumber->addItems({QStringLiteral("全部的库存商品")});
        sheetMs = bench::bestMs(3, [&] {
            sheet.AllWaresShown = false;
            sheet.AllWaresClick();
            sheetRows = sheet.GridTemp.size() - 1;
        });
        sheet.LeaveDecided = true;
    }
    std::printf("全部商品 into the sheet's grid (10000 wares over 3 positions, 100000 later moves): %zu rows %8.0f ms (aim < 2000 ms)   load %s\n",
                sheetRows, sheetMs, qPrintable(bench::loadAverage()));
    testkit::disconnectClient();
    return 0;
}