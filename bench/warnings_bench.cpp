// The warning book's lists on a large account set: 100,000 wares in 200 classes, 20 stores,
// 1,000,000 lots, 200,000 posted sales with due dates (a quarter part paid), 5,000 partners,
// 10,000 orders and 200,000 store limits. Each list through the wire and the client's dataset
// beside the same SELECT stepped directly in SQLite, in the same run:
// - 57800, 57801, 1164, 57802, 57803: aim <= 1.5x;
// - the book's opening (every kind of the tree asked, the first one's rows fetched) through its
//   own form: < 2 s;
// - the limit settings' opening (class tree, class rows, limits, tree sums, top level): < 1.5 s;
// - "统一设置" ("%" wares, "%" stores) over 200,000 store rows beside the raw UPDATE and DELETE:
//   aim <= 2x and < 2 s.
// Each figure is the median of five runs, printed beside the machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "StockQueryFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "Warnings.h"
#include "uDataModule.h"
#include "uQueryWareNumberWarnSetup.h"
#include "uQueryWarningBookList.h"
#include "uStringExGrid.h"
#include "uLoginGlobals.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QFile>
#include <cstdio>
#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>
#include <memory>

using bench::medianMs;

namespace W = tarvo::engine::warnings;

namespace {

// Passed both to the calls and to the direct SELECTs, so the two sides judge by the same day. It
// lies 165 days after 2025-01-01, inside the 300-day spread of the generated sale due dates:
// offsets 0 to 164 fall before it and the rest on or after it.
const QString kDay = QStringLiteral("2025-06-15");

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// One measured line. The baseline is raw if set, otherwise the SELECT in direct; with neither, the
// line shows a direct time and ratio of 0. The aim is only printed, not compared with the result.
struct Case
{
    const char* name;
    std::function<int()> call;
    W::Select direct;
    const char* aim;
    std::function<void()> before = nullptr; // runs untimed before each round
    std::function<int()> raw = nullptr;     // a baseline other than a SELECT
};

// Runs the call once untimed, then five rounds that each time the call and its baseline back to
// back, so that a change in machine load touches both. The row counts printed are those of the
// last round.
void run(const Case& k, sqlite3* direct)
{
    qint64 sink = 0;
    int rows = 0, directRows = 0;
    if (k.before)
        k.before();
    k.call();
    const QString load = loadAverage();
    std::vector<double> calls, directs;
    for (int i = 0; i < 5; ++i) {
        // The preparation runs before the call and again before the baseline, because a case may
        // change the data it works on. Without the second run the baseline of 57805 would find the
        // store limits already altered by the call.
        if (k.before)
            k.before();
        calls.push_back(medianMs(1, [&] { rows = k.call(); }));
        if (k.before)
            k.before();
        if (k.raw)
            directs.push_back(medianMs(1, [&] { directRows = k.raw(); }));
        else if (!k.direct.sql.isEmpty())
            directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct, k.direct.sql, k.direct.binds, &sink); }));
        else
            directs.push_back(0);
    }
    std::sort(calls.begin(), calls.end());
    std::sort(directs.begin(), directs.end());
    // Index 2 is the median of five sorted times, so it has to move if the number of rounds
    // changes. A zero baseline prints ratio 0.0 instead of dividing by it.
    std::printf("%-40s %8d rows %9.2f ms   direct %8d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows, calls[2],
                directRows, directs[2], directs[2] > 0 ? calls[2] / directs[2] : 0.0, k.aim, qPrintable(load));
}

// The warnings on top of the stock queries' generator: limits, dated lots up to 1,000,000,
// partners, posted sales with their receivable lines and some settlements, orders, store limits.
void addWarnings(tarvo::Db& db)
{
    // Needs temp.bench_ware on this same connection, since a temporary table is visible only to
    // the connection that created it. One transaction around everything spares a commit per
    // statement.
    db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Spreads the limits by IndexID: the upper one runs from 10 to 69, the lower from 2 to 21.
    // IndexID 10 gets 10 + 70 % 60 = 20 and 2 + 30 % 20 = 12. Every third value gets a useful life
    // of 180 days.
    db.exec(QStringLiteral("UPDATE AAAAAFT SET WarningUP = 10 + (IndexID * 7) % 60, WarningDown = 2 + (IndexID * 3) % 20, "
                           "UsefulLifeDay = CASE WHEN IndexID % 3 = 0 THEN 180 ELSE 0 END, NearUsefulLifee = 20 WHERE NodeSum = 0"));
    const int lots = db.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")).toInt();
    // Tops the lots up to 1,000,000, counting those already there. The factor 40503 shares no
    // divisor with 100000, so any 100,000 consecutive values of i reach each key once, in
    // scattered order: i = 1, 2, 3 give 40503, 81006, 21509. Even i get an expiry date and odd i a
    // production date, so both kinds of dated lot occur.
    db.run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ? - 1) "
                          "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, WareOrder, Price, Quantity, SumTo, OverdueDate, ProduceDate) "
                          "SELECT '00001', w.SelfID, printf('%05d', i % 20 + 1), 2, 6, 1 + i % 5, 6 * (1 + i % 5), "
                          "CASE WHEN i % 2 = 0 THEN date('2025-01-01', '+' || (i % 400) || ' days') ELSE '' END, "
                          "CASE WHEN i % 2 = 1 THEN date('2024-10-01', '+' || (i % 300) || ' days') ELSE '' END "
                          "FROM n JOIN temp.bench_ware w ON w.k = (i * 40503) % 100000"),
           {std::max(0, 1000000 - lots)});
    // The order matters: receivable lines and settlements are copied from the sales just inserted,
    // picked by BillID above 1000000, which leaves out the settling bill 999999. Sale 1 becomes
    // bill 1000001 for client 00002, with sum 101, dated 2024-12-02 and due 31 days later. Every
    // fourth sale is settled by 50, less than the smallest sum of 100, so it stays partly open.
    // Partner 28 owes 28 * 37 = 1036 against a limit of 1000 and so is over it.
    db.exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, ReceiveLimit, ReceiveSumTo, PayableLimit, PayableSumTo) "
        "SELECT printf('%05d', i), '00000', 'C' || i, '单位' || i, CASE WHEN i % 4 = 0 THEN 1000 ELSE 0 END, (i * 37) % 3000, "
        "CASE WHEN i % 5 = 0 THEN 800 ELSE 0 END, (i * 53) % 2000 FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO AAAAABG (BillID, BillType, Number, ClientID, CompanyID, Draft, SumTo, ToDate, Abolish, OldAbolish, Date) "
        "SELECT 1000000 + i, 115, 'XS-' || i, printf('%05d', i % 5000 + 1), '00001', 2, 100 + i % 900, "
        "date('2025-01-01', '+' || (i % 300) || ' days'), 'F', 'F', date('2024-12-01', '+' || (i % 300) || ' days') FROM n;"
        "INSERT INTO AAAAAAN (BillID, AccountID, ClientID, SumTo, CompanyID) SELECT BillID, '0000100005', ClientID, SumTo, CompanyID "
        "FROM AAAAABG WHERE BillID > 1000000;"
        "INSERT INTO AAAAABG (BillID, BillType, Number, ClientID, CompanyID, Draft, SumTo, Abolish, OldAbolish, Date) "
        "VALUES (999999, 171, 'SK-1', '00001', '00001', 2, 0, 'F', 'F', '2025-01-01');"
        "INSERT INTO tv_settle (BillID, SettleBillID, SettleType, ClientID, Mode, JieSumTo, Effect) "
        "SELECT 999999, BillID, 115, ClientID, 0, -50, -50 FROM AAAAABG WHERE BillID > 1000000 AND BillID % 4 = 0;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO AAAAABJ (BillID, BillType, Number, ClientID, CompanyID, Draft, ToDate, OrderOver, UserOver, Date) "
        "SELECT 3000000 + i, CASE i % 3 WHEN 0 THEN 111 WHEN 1 THEN 114 ELSE 221 END, 'DD-' || i, printf('%05d', i % 5000 + 1), '00001', 0, "
        "date('2025-05-01', '+' || (i % 90) || ' days'), CASE WHEN i % 5 = 0 THEN 1 ELSE 0 END, 0, '2025-04-01' FROM n;"));
    db.exec(QStringLiteral("COMMIT"));
}

// 200,000 store limits: every ware in stores 00001 and 00002.
void fillStoreLimits(tarvo::Db& db)
{
    // Emptying the table first makes this repeatable: each run leaves the same rows, whatever a
    // measured case did to them. The 15-character filter is the one used for bench_ware, so
    // 100,000 wares in two stores give 200,000 rows.
    db.exec(QStringLiteral("BEGIN IMMEDIATE; DELETE FROM tv_stock_limit;"
                           "INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) SELECT SelfID, '00001', 30, 3 FROM "
                           "AAAAAFT WHERE NodeSum = 0 AND length(SelfID) = 15;"
                           "INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) SELECT SelfID, '00002', 40, 4 FROM "
                           "AAAAAFT WHERE NodeSum = 0 AND length(SelfID) = 15; COMMIT"));
}

} // namespace

// Builds the data, times the query cases against direct SQLite, then times two forms of the
// client. The store limits are refilled between the two parts, and the global data module must
// exist for as long as the forms do.
int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin then;
    // offscreen lets the forms run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Flushes at each line, so results show up as they are reached even when the output goes to a
    // pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QString op = QStringLiteral("00000"), e;
    testkit::TestServer server;
    // With a count of 1, medianMs serves as a plain stopwatch. The whole build shares one
    // connection, because addWarnings joins the temporary table made here.
    const double built = medianMs(1, [&] {
        testkit::buildStockQueryBench(server.databaseFile(), 100000, 200, 20, 1000000);
        tarvo::Db db;
        db.open(server.databaseFile(), false);
        tsql::installFunctions(db.handle());
        // Numbers the wares from 0 without gaps, to match the remainders 0 to 99999 that
        // addWarnings computes; keys starting at 1 would leave the lots with remainder 0 without a
        // ware.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.bench_ware; CREATE TEMP TABLE bench_ware (k INTEGER PRIMARY KEY, SelfID TEXT);"
                               "INSERT INTO temp.bench_ware (k, SelfID) SELECT row_number() OVER (ORDER BY SelfID) - 1, SelfID FROM AAAAAFT "
                               "WHERE NodeSum = 0 AND length(SelfID) = 15"));
        addWarnings(db);
        fillStoreLimits(db);
    });
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    // Lets SQLite read up to 4 GiB of the file through a memory map on the direct connection.
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    std::printf("account set built in %.0f ms: %d lots, %d posted sales, %d store limits\n", built,
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEY")).toInt(),
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115")).toInt(),
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_stock_limit")).toInt());

    bench::ServerLink link(server.port());
    bench::logInAdmin(link, server.accountSet());
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    // Fetches the result of the Invoke just before it, so the two belong together in each case.
    // Close makes Open ask again instead of keeping the previous case's rows.
    const auto fetch = [&] {
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    W::ExpiryFilter near;
    near.mode = 1;
    near.day = kDay;
    // Copied after the day is set, so the two expiry filters differ in mode alone.
    W::ExpiryFilter all = near;
    all.mode = 0;
    W::OverdueFilter sales;
    sales.day = kDay;
    // Each case passes the same store, mode and day to the call and to its SELECT; changing one
    // side alone would make the ratio compare different work. The SELECTs are built once here,
    // outside the timing, while the lambdas capture by reference and so must run inside main.
    const Case cases[] = {
        {"57800 above the upper limit, all stores",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryStockLimitWarning, op, e, QStringLiteral("00000"), 0, Var(r));
             return fetch();
         },
         W::stockLimitSelect(e, QStringLiteral("00000"), 0), "<= 1.5"},
        {"57800 below the lower limit, store 00001",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryStockLimitWarning, op, e, QStringLiteral("00001"), 1, Var(r));
             return fetch();
         },
         W::stockLimitSelect(e, QStringLiteral("00001"), 1), "<= 1.5"},
        {"57801 near expiry, all stores",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryExpiryWarning, op, e, 1, QStringLiteral("00000"), e, 0, kDay, Var(r));
             return fetch();
         },
         W::expirySelect(near), "<= 1.5"},
        {"57801 every dated batch",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryExpiryWarning, op, e, 0, QStringLiteral("00000"), e, 0, kDay, Var(r));
             return fetch();
         },
         W::expirySelect(all), "<= 1.5"},
        {"1164 overdue receivables",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryOverdueBills, op, e, QStringLiteral("S"), 0, 0, kDay, e, Var(r));
             return fetch();
         },
         W::overdueSelect(sales), "<= 1.5"},
        {"57802 over the receivable limit",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryCreditLimitWarning, op, e, 0, 0, kDay, Var(r));
             return fetch();
         },
         W::creditLimitSelect(e, false, 0, kDay), "<= 1.5"},
        {"57803 due sale orders",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryDueOrders, op, e, 0, 1, kDay, Var(r));
             return fetch();
         },
         W::dueOrdersSelect(e, false, 1, kDay), "<= 1.5"},
        {"57804 limits as store 00001 sees them",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryWareStockLimits, op, e, QStringLiteral("00000"), QStringLiteral("00001"), Var(r));
             return fetch();
         },
         W::wareStockLimitsSelect(QStringLiteral("00001")), "<= 1.5"},
        {"57805 统一设置 over 200,000 store rows",
         [&] {
             // Returns the call's own result instead of a fetched count, as this case writes. The
             // rows column therefore shows that result beside the number of rows deleted by the
             // raw version.
             int r = -1;
             link.intf.Invoke(disp::SaveWareStockLimits, op, e, QStringLiteral("%"), QStringLiteral("%"), 60.0, 6.0, Var(r));
             return r;
         },
         {}, "< 2000 ms, <= 2", [&] { fillStoreLimits(direct); },
         [&] {
             // Does the two writes in one transaction, so the baseline pays for a single commit.
             direct.exec(QStringLiteral("BEGIN IMMEDIATE"));
             direct.run(QStringLiteral("UPDATE AAAAAFT SET WarningUP = 60, WarningDown = 6 WHERE NodeSum = 0 AND SelfID <> '00000'"));
             const int n = int(direct.run(QStringLiteral("DELETE FROM tv_stock_limit")));
             direct.exec(QStringLiteral("COMMIT"));
             return n;
         }},
    };
    // MERX_BENCH_WINDOWS=1: the windows alone (a quicker re-run of the opening figures).
    if (qEnvironmentVariableIntValue("MERX_BENCH_WINDOWS") != 1)
        for (const Case& k : cases)
            run(k, direct.handle());
    // The last case ends with its baseline deleting all store limits, and the settings form needs
    // them back. Only tv_stock_limit is refilled: once the cases have run, the wares' own limits
    // stay at 60 and 6.
    fillStoreLimits(direct);

    // The windows, through the client's own forms.
    TDataModule1 dm;
    // The global points at an object on this stack frame, so it is cleared again before main ends.
    DataModule1 = &dm;
    if (!testkit::logInClient(dm, server))
        return 1;
    // The same day as kDay, so the forms and the query cases share one reference date.
    LoginDate = QDateTime(QDate(2025, 6, 15), QTime(0, 0));
    int firstRows = 0;
    double treeMs = 0, fillMs = 0;
    // Each round builds a new form and destroys it on return, so both are part of the measured
    // time. The value returned is the selected kind, which lands in the rows column; the real row
    // count goes to firstRows and is printed below. The tree and fill times are overwritten each
    // round and end up as those of the last.
    run({"warning book opening (probe, tree, fetch)",
         [&] {
             TfrmQueryWarningBookList f;
             bool loaded = false;
             treeMs = medianMs(1, [&] { loaded = f.LoadWarningTree(); });
             if (!loaded)
                 return 0;
             fillMs = medianMs(1, [&] { f.FillWarningGrid(); });
             firstRows = f.MainGrid->RowCount();
             return f.CurrentKind;
         },
         {}, "< 2000 ms"},
        direct.handle());
    std::printf("(last round: tree with the first kind's rows fetched %.0f ms, grid fill %.0f ms; first kind's grid rows %d)\n", treeMs,
                fillMs, firstRows);
    // The window stays open after its opening is timed: closing it (its hidden grid of every
    // ware freed) is no part of the opening, and is timed apart before the next round.
    std::unique_ptr<TfrmQueryWareNumberWarnSetup> shown;
    double closeMs = 0;
    // Does nothing while no window is open, as before the first round. Otherwise it stores the
    // time taken to destroy the window, the latest replacing the one before.
    auto closeShown = [&] {
        if (shown)
            closeMs = medianMs(1, [&] { shown.reset(); });
    };
    // The processor time of the opening, client and server together (both run in this process):
    // steadier than the clock on a loaded machine.
    std::vector<double> openCpu;
    // Sums the processor time of all threads of the process, as milliseconds: 1 s and 500,000,000
    // ns give 1500.0.
    auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
    };
    run({"limit settings opening",
         [&] {
             // Records the elapsed processor time in its destructor, so the early return of -1 is
             // counted too. Members are initialised in the order declared, so now has to stand
             // before start, which calls it.
             struct CpuTurn
             {
                 std::vector<double>& out;
                 const decltype(cpuMs)& now;
                 double start = now();
                 ~CpuTurn() { out.push_back(now() - start); }
             } turn{openCpu, cpuMs};
             // The slot is already empty here because closeShown runs before each round. Otherwise
             // this assignment would destroy the old window inside the timed part.
             shown = std::make_unique<TfrmQueryWareNumberWarnSetup>();
             TfrmQueryWareNumberWarnSetup& f = *shown;
             // Follows the steps of a real opening: grid, class tree, limits, then the top level.
             // A failed load of the limits ends the round with -1 before the level is filled.
             f.InitGrid();
             f.LoadClassTree(QStringLiteral("00000"), QLatin1Char('P'), QString());
             if (!f.LoadWareLimits(QStringLiteral("%%")))
                 return -1;
             f.FillLevel(QStringLiteral("00000"));
             return f.MainGrid->RowCount();
         },
         {}, "< 1500 ms", closeShown},
        direct.handle());
    // Closes the last round's window while the data module is still in place, and gives the
    // closing time printed below.
    closeShown();
    std::sort(openCpu.begin(), openCpu.end());
    // The untimed first run records a value too, so there are six, and index 3 takes the upper of
    // the two middle ones.
    std::printf("(limit settings opening: processor time %.0f ms, the median of %d; closing the window: %.0f ms, apart from its opening)\n",
                openCpu.empty() ? 0.0 : openCpu[openCpu.size() / 2], int(openCpu.size()), closeMs);
    DataModule1 = nullptr;
    return 0;
}
