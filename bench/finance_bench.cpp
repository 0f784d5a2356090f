// The account books and the partner statement on a large account set, each server call and
// fetch through the client's wire classes beside the same SELECT stepped directly in SQLite in
// the same run (median of five, alternating):
// - a partner with 100,000 statement lines (50,000 sales, each a ware line and a cash line) and a
//   ware with 100,000 movements (those sales and 50,000 purchases):
//   1141 the partner's statement, 1107 'B' its receivable book, 1107 'P' the ware's stock book;
//   aims <= 2x and < 1.5 s;
// - the forms' fill with the running balance from the rows fetched (the book's FillBook, the
//   statement's whole load less its call and fetch); aim < 1 s;
// - 1066 one month back over 1,000,000 posted movements and 1,000,000 ledger lines ("Ware" and
//   "Client"), beside the SELECT of the later movements; aims < 20 ms and <= 3x.
#include "AccountBooks.h"
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uQueryComeAndGoClientCollate.h"
#include "uQueryDetailAccountBook.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QFile>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>

using bench::loadAverage;
using bench::medianMs;

namespace {

// The CPU time the calling thread has used: on a loaded machine the client's own work, without
// the time it waited for a core.
double threadCpuMs()
{
    // This clock counts the calling thread alone, so work done in any other thread or process
    // meanwhile does not show in it.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    // Seconds and nanoseconds both become milliseconds: 1 s and 500,000,000 ns give 1000 + 500 =
    // 1500.
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The script in build() spells this count out as 50000, so the two must change together; it also
// serves as the row of the last bill in the balance check.
constexpr int kSales = 50000;
constexpr int kBig = 1000000;

// One measured line of output. With a baseline, call must return as many rows as the SELECT
// yields, since run() compares the two counts; the 1066 cases return a fixed 1 for their single
// row of sums.
struct Case
{
    const char* name;
    std::function<int()> call;
    tarvo::engine::BookQuery baseline; // empty: no baseline
    // Only printed beside the figures; nothing compares the result with it.
    const char* aim;
    // Runs of each, by turns. A figure under a few milliseconds moves with every scheduler
    // hiccup on a loaded machine: those take many, and the ratio is the median of the ratios of
    // back-to-back pairs, so that a slow moment weighs on both sides alike.
    int reps = 5;
};

// Measures one case and prints it. Each turn times the call and then its baseline, so the two
// samples of a pair lie next to each other in time; direct must be open on the same data that the
// call reads.
void run(const Case& k, sqlite3* direct)
{
    qint64 sink = 0;
    int rows = 0, directRows = 0;
    // An untimed call first keeps first-use costs out of the samples.
    k.call();
    const QString load = loadAverage();
    std::vector<double> calls, directs, ratios, cpus;
    for (int i = 0; i < k.reps; ++i) {
        const double cpu0 = threadCpuMs();
        // One sample per turn; the median is taken over the turns, below.
        calls.push_back(medianMs(1, [&] { rows = k.call(); }));
        cpus.push_back(threadCpuMs() - cpu0);
        // Without a baseline a 0 is stored, which the next check keeps out of the ratios, so such
        // a case prints a ratio of 0.00.
        directs.push_back(k.baseline.sql.isEmpty()
                              ? 0.0
                              : medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct, k.baseline.sql, k.baseline.binds, &sink); }));
        if (directs.back() > 0)
            ratios.push_back(calls.back() / directs.back());
    }
    // Takes its vector by value, so that sorting leaves the samples themselves in turn order. With
    // 5 samples it picks index 2, with 101 index 50; an even number would give the upper of the
    // two middle ones, and an empty vector gives 0.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    // The ratio is the median of the pairs and need not equal the quotient of the two medians
    // printed beside it: calls of 2, 4, 9 ms against 1, 4, 3 ms give pair ratios 2, 1, 3 and so
    // 2.00, while the medians 4 and 3 would give 1.33.
    std::printf("%-40s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s, median of %d)   load %s\n", k.name, rows,
                median(calls), directRows, median(directs), median(ratios), k.aim, k.reps, qPrintable(load));
    if (k.baseline.sql.isEmpty())
        std::printf("  of which this thread's own CPU %.2f ms (the rest: the server's work and waiting for a core)\n", median(cpus));
    // Both counts are those of the last turn. Differing counts mean that the two sides did not do
    // the same work, so the ratio above says nothing.
    if (!k.baseline.sql.isEmpty() && rows != directRows)
        std::printf("  MISMATCH: the call gave %d rows, the baseline %d\n", rows, directRows);
}

// Writes the rows straight into the tables instead of posting bills through the server, so the
// movement table and the stored balances have to be filled here as well and must agree with the
// lines, or the balance checks in main() fail.
void build(tarvo::Db& db)
{
    // The temporary table n supplies the numbers for the bulk inserts. Sales are spread by integer
    // division: i = 1 gives day 0, i = 50000 gives day 364, 2024-12-30. Each sale leaves 100 - 40
    // = 60 receivable, 3,000,000 in all, the stored ReceiveSumTo. Ware 00001 ends at 50,000 -
    // 50,000 = 0 pieces. Each further ware or partner gets 1,000,000 / 1,000 = 1,000 rows of 1,
    // hence the stored 1000. ANALYZE comes last, so that the query planner's statistics describe
    // the full tables.
    db.exec(QStringLiteral(R"(
BEGIN IMMEDIATE;
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) VALUES ('00001', '00000', 0, '甲客户'), ('00002', '00000', 0, '乙供应商');
INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, LongName) VALUES ('00001', '00000', 0, '总仓');
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, LongName, CodeName, UnitName0) VALUES ('00001', '00000', 0, '钢笔', 'P-01', '支');
CREATE TEMP TABLE n(i INTEGER PRIMARY KEY);
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 1000000) INSERT INTO n SELECT i FROM c;
-- 50,000 sales to the partner and as many purchases of the ware over a year.
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, OldAbolish, Abolish, SumTo, Summary)
  SELECT 1000000 + i, 115, 2, date('2024-01-01', '+' || (i * 365 / 50001) || ' days'), 'XS-' || i, '00001', '00001', '00001', 'F', 'F',
  100, '销售' FROM n WHERE i <= 50000;
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, OldAbolish, Abolish, SumTo, Summary)
  SELECT 2000000 + i, 112, 2, date('2024-01-01', '+' || (i * 365 / 50001) || ' days'), 'JH-' || i, '00002', '00001', '00001', 'F', 'F',
  50, '进货' FROM n WHERE i <= 50000;
INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, Price, TaxPrice, SumTo, TaxSumTo, CostSumTo,
  Orientation, Date)
  SELECT 3000000 + i, 1000000 + i, 115, '00001', '00001', '00001', -1, 100, 100, -100, -100, -50, 1001, G.Date FROM n JOIN AAAAABG G
  ON G.BillID = 1000000 + i WHERE i <= 50000;
INSERT INTO AAAAAAP (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, Price, TaxPrice, SumTo, TaxSumTo, Orientation, Date)
  SELECT 3100000 + i, 2000000 + i, 112, '00001', '00001', '00001', 1, 50, 50, 50, 50, 1001, G.Date FROM n JOIN AAAAABG G
  ON G.BillID = 2000000 + i WHERE i <= 50000;
-- Each sale: the receivable up 100, 40 paid in cash and the receivable down by it.
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 4000000 + i, 1000000 + i, 115, G.Date, '0000100005', '00001', 100, 0, '00001' FROM n JOIN AAAAABG G ON G.BillID = 1000000 + i
  WHERE i <= 50000;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 5000000 + i, 1000000 + i, 115, G.Date, '0000100003', '00001', 40, 1010, '00001' FROM n JOIN AAAAABG G ON G.BillID = 1000000 + i
  WHERE i <= 50000;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 6000000 + i, 1000000 + i, 115, G.Date, '0000100005', '00001', -40, 0, '00001' FROM n JOIN AAAAABG G ON G.BillID = 1000000 + i
  WHERE i <= 50000;
INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo)
  SELECT BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, Quantity, CostSumTo FROM AAAAABB;
INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo)
  SELECT BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo FROM AAAAAAP;
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) VALUES ('00001', '00001', '00001', 0, 0);
INSERT OR IGNORE INTO AAAAABW (ClientID, CompanyID) VALUES ('00001', '00001');
UPDATE AAAAABW SET ReceiveSumTo = 3000000 WHERE ClientID = '00001';
-- 1,000,000 further movements over 1,000 wares and 1,000,000 ledger lines over 1,000 partners.
INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, LongName) SELECT printf('9%04d', i), '00000', 0, 'w' || i FROM n WHERE i <= 1000;
INSERT INTO tv_stock_move (BillID, BillDetailID, BillType, Date, CompanyID, WareID, StockID, Quantity, SumTo)
  SELECT 9000000 + i, 9000000 + i, 112, date('2024-01-01', '+' || (i % 366) || ' days'), '00001', printf('9%04d', 1 + i % 1000), '00001',
  1, 10 FROM n;
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) SELECT '00001', printf('9%04d', i), '00001', 1000, 10000 FROM n
  WHERE i <= 1000;
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) SELECT printf('8%04d', i), '00000', 0, 'c' || i FROM n WHERE i <= 1000;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 20000000 + i, 20000000 + i, 187, date('2024-01-01', '+' || (i % 366) || ' days'), '0000100005', printf('8%04d', 1 + i % 1000),
  1, 0, '00001' FROM n;
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo) SELECT printf('8%04d', i), '00001', 1000 FROM n WHERE i <= 1000;
COMMIT;
ANALYZE;
)"));
}

} // namespace

// The order matters: the server creates the database file, the direct connection fills it, and
// only then do the clients log in and measure. Aims and mismatches are printed without touching
// the exit code; 1 is returned only when a login or the loading of book rows fails.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set
    // before.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering lets each result appear as its case ends, even when the output goes to a file
    // or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    tarvo::Db direct;
    // Opened on the server's own database file, so that the baselines read the very rows the
    // server reads.
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    // Runs once only: a second run on this connection would fail at CREATE TEMP TABLE n, which
    // already exists.
    const double built = bench::bestMs(1, [&] { build(direct); });
    std::printf("account set built in %.0f ms\n", built);
    // Lets this connection read up to 4 GiB of the file through a memory map. The setting belongs
    // to the connection, not to the file.
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000"), co = QStringLiteral("00001"), e;
    // The range takes in every date that build() writes, from day 0 to day 365 of the leap year,
    // so no row drops out of the books.
    const QString from = QStringLiteral("2024-01-01"), to = QStringLiteral("2024-12-31");
    // Shared by the 1141 and 1107 cases. It keeps a pointer to link.conn, so link is declared
    // before it and is destroyed after it.
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("SubProvider");

    // The engine itself supplies the SELECT and its binds for the same company, partner and dates
    // as the call below; change one side and the other must follow.
    tarvo::engine::BookQuery statement;
    tarvo::engine::statementQuery(co, QStringLiteral("00001"), from, to, QStringLiteral("DoNotCare"), &statement);
    run({"1141 statement, 100,000 lines",
         [&] {
             int r = -1;
             // The call has to come before the fetch: Open then brings over, through SubProvider,
             // the rows this call has made ready.
             link.intf.Invoke(disp::QueryUninvoicedBills, op, co, QStringLiteral("00001"), from, to, QStringLiteral("DoNotCare"), Var(r));
             // Closing first makes each turn fetch anew instead of keeping the rows of the turn
             // before.
             ds.Close();
             ds.Open();
             return ds.RecordCount();
         },
         statement, "<= 2, < 1500 ms"},
        direct.handle());
    // Builds baseline and server call from the same arguments, so that both sides ask for the same
    // book. The lambda captures by reference, which holds because run() finishes before these
    // locals go.
    auto bookCase = [&](const char* name, const QString& kind, const QString& account, const QString& ware, const QString& client) {
        tarvo::engine::BookFilter f;
        f.company = co;
        f.kind = kind;
        f.account = account;
        f.ware = ware;
        f.client = client;
        f.from = from;
        f.to = to;
        tarvo::engine::BookQuery q;
        tarvo::engine::detailBookQuery(direct, f, &q);
        run({name,
             [&] {
                 int r = -1;
                 link.intf.Invoke(disp::QueryDetailAccountBook, op, co, kind, QStringLiteral("0"), account, ware, client, e, e, e,
                                  QStringLiteral("00000"), QStringLiteral("00000"), e, from, to, Var(r));
                 ds.Close();
                 ds.Open();
                 return ds.RecordCount();
             },
             q, "<= 2, < 1500 ms"},
            direct.handle());
    };
    // Each sale writes two lines to this account, 100 and -40, yet the book is expected to show
    // one row per bill.
    bookCase("1107 'B' receivable, 50,000 bills", QStringLiteral("B"), QStringLiteral("0000100005"), e, QStringLiteral("00001"));
    // 50,000 sales and 50,000 purchases of ware 00001 make the 100,000 movements.
    bookCase("1107 'P' stock ware, 100,000 movements", QStringLiteral("P"), QStringLiteral("0000100001"), QStringLiteral("00001"), e);

    // The forms: rows fetched, then filled with their running balance.
    TDataModule1 dm;
    // The global points at a local object from here until it is cleared below; the form cases in
    // between work through it.
    DataModule1 = &dm;
    if (!testkit::logInClient(dm, server))
        return 1;
    {
        TfrmQueryDetailAccountBook book;
        book.Kind = QLatin1Char('B');
        book.AccountID = QStringLiteral("0000100005");
        book.ClientID = QStringLiteral("00001");
        book.CompanyID = co;
        book.DateFrom = from;
        book.DateTo = to;
        // Rows are loaded once, outside the timing, so that the case below repeats nothing but the
        // fill.
        if (!book.LoadBookRows())
            return 1;
        // The empty baseline makes run() print this thread's CPU time instead of a meaningful
        // ratio. One row is taken off the count for the heading.
        run({"book 'B' fill with balances", [&] {
                 book.FillBook();
                 return int(book.MainGrid->RowCount() - 1);
             },
             {}, "< 1000 ms"},
            direct.handle());
        // Row kSales holds the last bill, as row 0 is the heading; 50,000 bills of 60 each give
        // 3,000,000.
        std::printf("  check: last balance %s (expected 3000000.00)\n", qPrintable(book.MainGrid->GetCellByColID(7, kSales)));
        TfrmQueryDetailAccountBook stock;
        stock.Kind = QLatin1Char('P');
        stock.AccountID = QStringLiteral("0000100001");
        stock.WareID = QStringLiteral("00001");
        stock.CompanyID = co;
        stock.DateFrom = from;
        stock.DateTo = to;
        if (!stock.LoadBookRows())
            return 1;
        run({"book 'P' fill with balances", [&] {
                 stock.FillBook();
                 return int(stock.MainGrid->RowCount() - 1);
             },
             {}, "< 1000 ms"},
            direct.handle());
    }
    {
        TfrmQueryComeAndGoClientCollate st;
        st.DateFrom = from;
        st.DateTo = to;
        // Must run before the next case, which fills from the rows that this one leaves in the
        // form.
        run({"statement load, call, fetch and fill", [&] { return st.LoadCollateRows(QStringLiteral("00001"), true, true); }, {}, "-"},
            direct.handle());
        // The fetched rows filled again without asking the server for them: what the form
        // does with them, its two balance calls included.
        run({"statement fill with balances", [&] { return st.LoadCollateRows(QStringLiteral("00001"), false, true); }, {}, "< 1000 ms"},
            direct.handle());
        // The same request as in the 1141 case, but through the data module and the form's own
        // data set. Set against the whole load above, it shows what the fill adds.
        run({"statement call and fetch alone", [&] {
                 int r = -1;
                 DataModule1->TryCall(disp::QueryUninvoicedBills, op, co, QStringLiteral("00001"), from, to, QStringLiteral("DoNotCare"),
                                      Var(r));
                 st.SubDataSet->Close();
                 DataModule1->TryOpen(st.SubDataSet);
                 return st.SubDataSet->RecordCount();
             },
             {}, "-"},
            direct.handle());
        std::printf("  check: last balance %s (expected 3000000.00)\n",
                    qPrintable(st.Cell(TfrmQueryComeAndGoClientCollate::cBalance, st.LineCount)));
    }
    // Cleared while dm still exists, and after the blocks above have destroyed the forms.
    DataModule1 = nullptr;

    // 1066 a month back, over the million movements and the million lines.
    const QString monthBack = QStringLiteral("2024-11-30");
    // A past balance can be had from today's by taking off what came later, so the baseline sums
    // just the rows from 2024-12-01, the day after the date asked for.
    tarvo::engine::BookQuery laterMoves{QStringLiteral("SELECT SUM(Quantity), SUM(ReferQuantity), SUM(SumTo) FROM tv_stock_move "
                                                       "WHERE WareID = ? AND StockType = 0 AND Date >= ?"),
                                        {QStringLiteral("90500"), QStringLiteral("2024-12-01")}};
    // Outlives the lambdas so that the last answer can be checked after run(); both 1066 cases
    // write to it.
    double v1 = 0;
    run({"1066 'Ware' a month back, 1,000,000 moves",
         [&] {
             QVariant a = 0.0, b = 0.0, c = 0.0;
             link.intf.Invoke(disp::GetClientAccountBalance, op, co, QStringLiteral("Ware"), QStringLiteral("0000100001"),
                              QStringLiteral("90500"), e, e, e, e, monthBack, Var(a), Var(b), Var(c));
             v1 = a.toDouble();
             return 1;
         },
         laterMoves, "< 20 ms, <= 3", 101},
        direct.handle());
    // Each movement of this ware has quantity 1, so counting the later ones equals summing them.
    // Day offset 335 is 1 December, so offsets 335 to 365 are taken off the 1000 in stock.
    const double expected = 1000 - direct.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_stock_move WHERE WareID = '90500' AND Date >= '2024-12-01'"))
                                       .toDouble();
    std::printf("  check: %.0f at %s, expected %.0f%s\n", v1, qPrintable(monthBack), expected, std::abs(v1 - expected) < 1e-6 ? "" : "   MISMATCH");
    // The generated lines of partner 80500 all lie on account 0000100005, so the grouping yields
    // one row, which agrees with the 1 the call returns.
    tarvo::engine::BookQuery laterLines{QStringLiteral("SELECT AccountID, SUM(SumTo) FROM AAAAAAN WHERE AccountID IN ('0000100005', "
                                                       "'0000200001', '0000200007', '0000100011') AND Date >= ? AND ClientID = ? "
                                                       "GROUP BY AccountID"),
                                        {QStringLiteral("2024-12-01"), QStringLiteral("80500")}};
    run({"1066 'Client' a month back, 1,000,000 lines",
         [&] {
             QVariant a = 0.0, b = 0.0, c = 0.0;
             link.intf.Invoke(disp::GetClientAccountBalance, op, co, QStringLiteral("Client"), QString(), e, QStringLiteral("80500"), e, e,
                              e, monthBack, Var(a), Var(b), Var(c));
             v1 = a.toDouble();
             return 1;
         },
         laterLines, "< 20 ms, <= 3", 101},
        direct.handle());
    // Starts from the 1000 stored as ReceiveSumTo and takes off the later lines, each of which is
    // worth 1.
    const double expectedLines =
        1000 - direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE ClientID = '80500' AND Date >= '2024-12-01'")).toDouble();
    std::printf("  check: %.0f at %s, expected %.0f%s\n", v1, qPrintable(monthBack), expectedLines,
                std::abs(v1 - expectedLines) < 1e-6 ? "" : "   MISMATCH");
    return 0;
}
