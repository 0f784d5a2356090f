// The sales and purchase analysis on 1,000,000 posted sale rows over two years (100,000 wares in
// 200 classes, 50 stores, testkit::buildSalesBench), each QuerySaleAnalysis call and its fetch
// through the client's wire classes beside the same aggregate SELECT stepped directly in SQLite in
// the same run: kind S (sales per type) at the ware tree's root for 2025, and kind C (each ware's
// sales per store) for one class of 500 wares. The drill-down of kind S into a class of 500 wares
// (aim < 300 ms, <= 1.5x) as the analysis window runs it on a logged-in client, double-click to
// filled grid: the call, its fetch, the rows read, the fill, the grid and its link grid written
// and the columns widened, beside the class's per-ware type sums stepped in SQLite. Then the
// grid: a 20,000-row detail result (kind M) filled into the analysis grid with its groups and
// totals beside writing the same cells ungrouped, both written as the form writes, each into an
// emptied grid. Aims: each within 1.5x of its baseline; S < 2 s, C < 300 ms, the fill < 1 s.
// Each figure is the median of five runs, printed beside the machine's load average.
// SALESANALYSIS_PLANS=1 prints the baselines' plans.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "SalesFixture.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uQueryAnalyseSellAndBuy.h"
#include "uQueryAnalyseSellAndBuyRules.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

const QString kYear = QStringLiteral(
    "FROM AAAAABB L JOIN AAAAABG M ON M.BillID = L.BillID WHERE L.BillType IN (115, 116, 166, 152, 121, 120, 226, 227) "
    "AND L.Date >= '2025-01-01' AND L.Date < '2025-12-31~' AND M.Draft = 2 AND M.OldAbolish <> 'T' AND L.WareID <> ''");

// Kind S's figures: per sales type (and the net) quantity, reference quantity, amount with tax.
QString typeSums()
{
    const struct
    {
        const char* types;
        const char* extra;
    } groups[] = {{"115, 116, 166, 152, 121, 120, 226, 227", ""},
                  {"115", " AND M.IsRetailBill = 0"},
                  {"115", " AND M.IsRetailBill <> 0"},
                  {"152", ""},
                  {"166", ""},
                  {"121", ""},
                  {"120", ""},
                  {"116", ""},
                  {"226", ""},
                  {"227", ""}};
    QStringList sums;
    for (const auto& g : groups)
        for (const char* c : {"Quantity", "ReferQuantity", "TaxSumTo"})
            sums << QStringLiteral("SUM(CASE WHEN L.BillType IN (%1)%2 THEN -L.%3 ELSE 0 END)")
                        .arg(QLatin1String(g.types), QLatin1String(g.extra), QLatin1String(c));
    return sums.join(QStringLiteral(", "));
}

// Every ware's figures of the year, then the sums of the top classes over them.
QString rootSql()
{
    return QStringLiteral("WITH X AS MATERIALIZED (SELECT L.WareID AS W, %1 %2 GROUP BY L.WareID COLLATE BINARY) "
                          "SELECT substr(W, 1, 5), COUNT(*) FROM X GROUP BY substr(W, 1, 5)")
        .arg(typeSums(), kYear);
}

// One class's wares: each ware's sales per store (50 triples).
QString classSql(int stores)
{
    QStringList sums;
    for (int s = 1; s <= stores; ++s)
        for (const char* c : {"Quantity", "ReferQuantity", "TaxSumTo"})
            sums << QStringLiteral("SUM(CASE WHEN L.StockID = '%1' THEN -L.%2 ELSE 0 END)").arg(s, 5, 10, QLatin1Char('0')).arg(QLatin1String(c));
    return QStringLiteral("SELECT L.WareID, %1 %2 AND L.WareID >= '00001' AND L.WareID < '00001~' GROUP BY L.WareID COLLATE BINARY")
        .arg(sums.join(QStringLiteral(", ")), kYear);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    constexpr int kStores = 50;
    testkit::TestServer server;
    // MERX_BENCH_SMALL: 42,000 rows over 30 days instead, about as many in the grid case's first
    // 15 days and the same wares, so that a run under a profiler need not build the million.
    const bool small = qEnvironmentVariableIsSet("MERX_BENCH_SMALL");
    const double built = medianMs(1, [&] {
        testkit::buildSalesBench(server.databaseFile(), 100000, 200, small ? 42000 : 1000000, kStores, small ? 30 : 730);
    });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    qint64 sink = 0;

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString op = QStringLiteral("00000"), e;
    auto analysis = [&](const QString& kind, const QString& node, const QString& from, const QString& to) {
        int r = -1;
        intf.Invoke(disp::QuerySaleAnalysis, op, e, 1, node, kind, from, to, e, node == QLatin1String("00000") ? node : e, e, e, 0, e, e, e, Var(r));
        ds.Close();
        if (r != 0)
            return -1;
        ds.Open();
        return ds.RecordCount();
    };
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QString sql;
        const char* aim;
    };
    const Case cases[] = {
        {"1273 S root, 2025", [&] { return analysis(QStringLiteral("S"), QStringLiteral("00000"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")); },
         rootSql(), "< 2000 ms, <= 1.5"},
        {"1273 C one class of 500", [&] { return analysis(QStringLiteral("C"), QStringLiteral("00001"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31")); },
         classSql(kStores), "< 300 ms, <= 1.5"},
    };
    const int only = qEnvironmentVariableIsSet("MERX_BENCH_CASE") ? qEnvironmentVariableIntValue("MERX_BENCH_CASE") : -1;
    // SALESANALYSIS_PLANS=1 prints each baseline's plan: the lines' day index, which only the
    // server's pass over every ware may take, must never appear in them.
    auto printPlan = [&](const char* name, const QString& sql) {
        if (!qEnvironmentVariableIsSet("SALESANALYSIS_PLANS"))
            return;
        std::printf("plan of the baseline of %s:\n", name);
        for (const QVariantList& r : direct.rows(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            std::printf("  %s%s\n", qPrintable(r.value(3).toString()),
                        r.value(3).toString().contains(QStringLiteral("AAAAABB_DayLines")) ? "   MISMATCH" : "");
    };
    for (int n = 0; n < int(std::size(cases)); ++n) {
        if (only >= 0 && n != only)
            continue;
        const Case& k = cases[n];
        printPlan(k.name, k.sql);
        int rows = 0, directRows = 0;
        k.call();
        const QString load = bench::loadAverage();
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = k.call(); }));
            directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql, {}, &sink); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        const double callMs = calls[2], directMs = directs[2];
        std::printf("%-26s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim, qPrintable(load));
    }
    // The baseline answers what the call answers: the year's net sales over every class, and one
    // class's sales over its stores.
    const double served = direct.scalar(QStringLiteral("SELECT SUM(-L.TaxSumTo) %1").arg(kYear)).toDouble();
    analysis(QStringLiteral("S"), QStringLiteral("00000"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"));
    double fetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        fetched += ds.FieldByName(QStringLiteral("TOSumJe"))->AsFloat();
    std::printf("check: S net sales %.2f fetched, %.2f by the SELECT%s\n", fetched, served, std::abs(fetched - served) < 1e-3 ? "" : "   MISMATCH");
    const double classServed =
        direct.scalar(QStringLiteral("SELECT SUM(-L.TaxSumTo) %1 AND L.WareID >= '00001' AND L.WareID < '00001~'").arg(kYear)).toDouble();
    analysis(QStringLiteral("C"), QStringLiteral("00001"), QStringLiteral("2025-01-01"), QStringLiteral("2025-12-31"));
    double classFetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        classFetched += ds.FieldByName(QStringLiteral("TotalSumTo"))->AsFloat();
    std::printf("check: C class sales %.2f fetched, %.2f by the SELECT%s\n", classFetched, classServed,
                std::abs(classFetched - classServed) < 1e-3 ? "" : "   MISMATCH");

    // The grid: 20,000 detail rows of 2025's first days, grouped by ware with 小计 and 总计, beside
    // the same cells written as they come.
    if (only < 0 || only == 2) {
        int r = -1;
        intf.Invoke(disp::QuerySaleAnalysis, op, e, 1, QStringLiteral("00000"), QStringLiteral("M"), QStringLiteral("2025-01-01"),
                    QStringLiteral("2025-01-15"), e, e, e, e, 0, e, e, e, Var(r));
        ds.Close();
        ds.Open();
        sellbuy::Rows rows;
        for (int i = 0; i < ds.FieldCount(); ++i)
            rows.fields << ds.Fields(i)->FieldName();
        for (ds.First(); !ds.Eof() && rows.rows.size() < 20000; ds.Next()) {
            QVariantList v;
            for (int i = 0; i < ds.FieldCount(); ++i)
                v << ds.Fields(i)->Value();
            rows.rows << v;
        }
        TStringExGrid grid;
        grid.InitColumns(19, QStringList(), QStringList(19, QStringLiteral("列")));
        grid.SetCreateLinkGrid(true);
        // Both write as the form writes (the grouped fill row by row as it makes them, its ids
        // into the link grid as well; the baseline's rows whole), each into a grid emptied
        // beforehand: the form empties its grid before the query, and the release of the rows
        // shown before is the earlier result's, not this one's.
        auto write = [&](sellbuy::Filled&& f) {
            grid.BeginUpdate();
            WriteFilled(grid, grid.LinkGrid(), std::move(f), 19);
            grid.EndUpdate();
        };
        // The baseline: the fields the grid's columns show (date, number, type, the partner's
        // texts, the nine figures), each as the server sent it, no row numbers, groups, sums or
        // signs.
        const char* shown[] = {"SellDATE", "Number", "BillTypeLongName", "ClientLongName", "ClientCodeName", "PersonLongName",
                               "StockLongName", "BranchLongName", "UnitName", "Quantity", "ReferQuantity", "Price",
                               "SumTo", "Discount", "DiscountPrice", "DiscountSumTo", "TaxPrice", "TaxSumTo"};
        std::vector<int> at;
        for (const char* name : shown)
            at.push_back(rows.index(QString::fromLatin1(name)));
        if (std::count(at.begin(), at.end(), -1) > 0)
            std::printf("the M rows lack a shown field   MISMATCH\n");
        auto plain = [&] {
            sellbuy::Filled f;
            f.rowCount = int(rows.rows.size()) + 2;
            f.cells.reserve(rows.rows.size() + 1);
            f.cells << QStringList(19);
            for (const QVariantList& v : rows.rows) {
                QStringList cells(19);
                for (int c = 0; c < int(at.size()); ++c)
                    cells[c + 1] = v.value(at[size_t(c)]).toString();
                f.cells << cells;
            }
            write(std::move(f));
        };
        const QString load = bench::loadAverage();
        std::vector<double> fills, plains;
        for (int i = 0; i < 5; ++i) {
            grid.ClearData();
            fills.push_back(medianMs(1, [&] {
                grid.BeginUpdate();
                FillIntoGrid(grid, grid.LinkGrid(), QLatin1Char('M'), rows, true, 19);
                grid.EndUpdate();
            }));
            grid.ClearData();
            plains.push_back(medianMs(1, plain));
        }
        std::sort(fills.begin(), fills.end());
        std::sort(plains.begin(), plains.end());
        std::printf("%-26s %7d rows %9.2f ms   ungrouped cells %7d rows %9.2f ms   ratio %.2f (aim < 1000 ms, <= 1.5)   load %s\n",
                    "M fill into the grid", int(rows.rows.size()), fills[2], int(rows.rows.size()), plains[2], fills[2] / std::max(plains[2], 1e-3),
                    qPrintable(load));
    }
    // The drill-down into one class as a double-click on its row runs it, in the analysis window
    // itself on a logged-in client: the query with the class as node and ware condition, the
    // fetch, the rows read, the fill, the cost right's check and the columns widened.
    if (only < 0 || only == 3) {
        TDataModule1 dm;
        DataModule1 = &dm;
        if (!testkit::logInClient(dm, server)) {
            std::printf("the client did not log in   MISMATCH\n");
            return 1;
        }
        TfrmQueryAnalyseSellAndBuy form(QLatin1Char('S'));
        form.Opened = true;
        form.InitGrid();
        form.LoadClassTree(QStringLiteral("00000"), sellbuy::KindOf(QLatin1Char('S')).tree, QString());
        form.TreeView->setVisible(true);
        form.TimerTree->stop();
        form.DateFrom = QStringLiteral("2025-01-01");
        form.DateTo = QStringLiteral("2025-12-31");
        const QString cls = QStringLiteral("00001");
        auto drill = [&] {
            form.OpenClass(cls);
            return form.QueryDataSet->Active() ? form.QueryDataSet->RecordCount() : -1;
        };
        // SALESANALYSIS_SPLIT=1 prints the medians of the drill-down's parts, each the form's own
        // step as its reload runs them: the call, the fetch with the rows read, the fill with the
        // grid written.
        std::vector<double> callParts, fetchParts, fillParts;
        auto parts = [&] {
            // Emptying the grid before the query is the fill's share.
            auto t0 = std::chrono::steady_clock::now();
            form.MainGrid->ClearData();
            const double cleared = bench::msSince(t0);
            t0 = std::chrono::steady_clock::now();
            if (!form.RunAnalysisQuery())
                return;
            callParts.push_back(bench::msSince(t0));
            t0 = std::chrono::steady_clock::now();
            form.QueryDataSet->RemoteServer = dm.ComConnect;
            if (!dm.TryOpen(form.QueryDataSet))
                return;
            form.TfrmBaseQueryForm::TryApplyFilter();
            const sellbuy::Rows rows = ReadAnalysisRows(*form.ShowDataSet);
            fetchParts.push_back(bench::msSince(t0));
            t0 = std::chrono::steady_clock::now();
            form.FillFromRows(rows);
            fillParts.push_back(cleared + bench::msSince(t0));
        };
        const QString sql = QStringLiteral("SELECT L.WareID, %1 %2 AND L.WareID >= '00001' AND L.WareID < '00001~' GROUP BY L.WareID COLLATE BINARY")
                                .arg(typeSums(), kYear);
        printPlan("the S drill-down", sql);
        int rows = 0, directRows = 0;
        drill();
        const QString load = bench::loadAverage();
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = drill(); }));
            directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), sql, {}, &sink); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        if (qEnvironmentVariableIsSet("SALESANALYSIS_SPLIT")) {
            // Each beside the SELECT as well, as the whole drill-downs above ran.
            for (int i = 0; i < 21; ++i) {
                parts();
                bench::stepEveryCellOf(direct.handle(), sql, {}, &sink);
            }
            auto median = [](std::vector<double> v) {
                std::sort(v.begin(), v.end());
                return v.empty() ? 0.0 : v[v.size() / 2];
            };
            std::printf("drill-down parts: call %.2f ms, fetch %.2f ms, fill %.2f ms\n", median(callParts), median(fetchParts), median(fillParts));
        }
        // SALESANALYSIS_REPEAT=N runs the drill-down N times more, for a profiler.
        for (int i = 0; i < qEnvironmentVariableIntValue("SALESANALYSIS_REPEAT"); ++i)
            drill();
        std::printf("%-26s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim < 300 ms, <= 1.5)   load %s\n",
                    "S drill-down, class of 500", rows, calls[2], directRows, directs[2], calls[2] / std::max(directs[2], 1e-3), qPrintable(load));
        // What the window shows is what the SELECT sums: the fetched net sales, and the grid's
        // rows (the class's wares, each numbered and with its id in the link grid).
        drill();
        double fetchedSum = 0;
        TClientDataSet* ds = form.ShowDataSet;
        for (ds->First(); !ds->Eof(); ds->Next())
            fetchedSum += ds->FieldByName(QStringLiteral("TOSumJe"))->AsFloat();
        int shown = 0;
        for (int r = 1; r < form.MainGrid->RowCount(); ++r)
            shown += !form.MainGrid->LinkGrid()->GetCellByColID(0, r).isEmpty();
        const double classServed =
            direct.scalar(QStringLiteral("SELECT SUM(-L.TaxSumTo) %1 AND L.WareID >= '00001' AND L.WareID < '00001~'").arg(kYear)).toDouble();
        std::printf("check: S class sales %.2f fetched, %.2f by the SELECT%s; %d wares in the grid, %d by the SELECT%s\n", fetchedSum, classServed,
                    std::abs(fetchedSum - classServed) < 1e-3 ? "" : "   MISMATCH", shown, directRows, shown == directRows ? "" : "   MISMATCH");
        // The first visit of a class: five classes not opened before, each once beside its own
        // SELECT, so nothing the window keeps from an earlier fill (its texts' widths) serves it.
        std::vector<double> firsts, firstDirects;
        for (int c = 2; c <= 6; ++c) {
            const QString other = QStringLiteral("%1").arg(c, 5, 10, QLatin1Char('0'));
            const QString otherSql = QStringLiteral("SELECT L.WareID, %1 %2 AND L.WareID >= '%3' AND L.WareID < '%3~' GROUP BY L.WareID COLLATE BINARY")
                                         .arg(typeSums(), kYear, other);
            firsts.push_back(medianMs(1, [&] { form.OpenClass(other); }));
            firstDirects.push_back(medianMs(1, [&] { bench::stepEveryCellOf(direct.handle(), otherSql, {}, &sink); }));
        }
        std::sort(firsts.begin(), firsts.end());
        std::sort(firstDirects.begin(), firstDirects.end());
        std::printf("%-26s %7s      %9.2f ms   direct SQLite %7s      %9.2f ms   ratio %.2f (first visits, for comparison)   load %s\n",
                    "S drill-down, new class", "", firsts[2], "", firstDirects[2], firsts[2] / std::max(firstDirects[2], 1e-3),
                    qPrintable(bench::loadAverage()));
    }
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
