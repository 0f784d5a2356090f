// The price methods on a large account set, each call and fetch through the wire beside the same
// statement stepped directly in SQLite in the same run: the price list of 100,000 wares at the
// root (1120 'R', with a purchase-price period and without), and the purchase price fluctuation
// (1200) over 200,000 posted purchase rows. Aims: within 2x of SQLite, each < 2 s. Then the price
// generator over 10,000 listed wares (dry run and storing run in one save group) beside the same
// updates run directly in SQLite in one transaction: aim within 10x, < 10 s.
#include "BenchTiming.h"
#include "Dispatch.h"
#include "MasterDataFixture.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "WarePrices.h"
#include "args/MethodArgs.h"
#include "uPriceGeneratorRun.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <functional>

using bench::bestMs;

// Builds the data once, then times the three queries and last the price generator, which comes
// after them because it rewrites ware prices. The aims are only printed: the exit status is 0
// whatever the ratios turn out to be.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QElapsedTimer built;
    built.start();
    testkit::TestServer server;
    constexpr int kWares = 100000, kRows = 200000;
    testkit::buildMasterDataFixture(server, kWares);

    // A second connection to the database file the server is running on, so both sides work on the
    // same rows. SQLite registers functions per connection, so they have to be installed here
    // before a statement that uses them is prepared.
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    {
        // 200,000 posted purchase rows: 20,000 bills of ten rows over 5,000 wares and 20 partners.
        const QList<QVariantList> wares = direct.rows(QStringLiteral("SELECT SelfID FROM AAAAAFT WHERE NodeSum = 0 ORDER BY SelfID LIMIT 5000"));
        tarvo::Transaction t(direct);
        for (int b = 1; b <= kRows / 10; ++b) {
            // Months run 1 to 12 and days 1 to 28, so every date exists. Bill 25 gets partner C5
            // and month 1 + 25 % 12 = 2, day 1 + 25 % 28 = 26, hence 2024-02-26.
            direct.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, Date, CompanyID) VALUES (?, 112, 2, ?, ?, '00001')"),
                       {b, QStringLiteral("C%1").arg(b % 20), QStringLiteral("2024-%1-%2").arg(1 + b % 12, 2, 10, QLatin1Char('0')).arg(1 + b % 28, 2, 10, QLatin1Char('0'))});
            for (int r = 0; r < 10; ++r) {
                // Each bill takes ten neighbouring wares and the index wraps at the end of the
                // list. With 5,000 wares bill 499 uses 4990 to 4999 and bill 500 starts again at
                // 0, so each ware ends up with 40 rows.
                const QVariant ware = wares.at((b * 10 + r) % wares.size()).value(0);
                // Prices stay within 1 to 50, and the sum is kept at quantity 2 times the price:
                // bill 1, row 0 has price 2 and sum 4.
                direct.run(QStringLiteral("INSERT INTO AAAAAAP (BillID, BillType, WareID, Quantity, TaxPrice, TaxSumTo) VALUES (?, 112, ?, 2, ?, ?)"),
                           {b, ware, 1 + (b + r) % 50, 2 * (1 + (b + r) % 50)});
            }
        }
        direct.run(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo) SELECT '00001', SelfID, '00001', 3, 30 "
                                  "FROM AAAAAFT WHERE NodeSum = 0"));
        // Other connections see these rows only after the commit, so it has to come before the
        // first call to the server.
        t.commit();
    }
    std::printf("fixture: %d wares, %d posted purchase rows built in %lld ms\n", kWares, kRows, static_cast<long long>(built.elapsed()));
    // Collects from every cell the direct statements read. Printing it at the end keeps those
    // reads from being work without a result.
    qint64 sink = 0;

    testkit::RawClient c(server.port());
    c.openSet(server.accountSet());
    const QString op = QStringLiteral("00000");
    // Runs the list on the server, then fetches the rows it left for QueryProvider; the order
    // matters, since the fetch carries no arguments of its own. Empty dates mean no purchase-price
    // period.
    auto listCall = [&](const QString& from, const QString& to) {
        namespace P = args::QueryWarePrices;
        // Slots not assigned below go over the wire as integer 0. The loop over Code to Unit
        // relies on those indices being consecutive and turns them into empty strings, which
        // filter nothing.
        QVariantList a(P::Count, 0);
        a[P::OperatorID] = op;
        a[P::CompanyID] = QStringLiteral("00001");
        a[P::Mode] = QStringLiteral("R");
        a[P::NodePattern] = QStringLiteral("%");
        for (int i = P::Code; i <= P::Unit; ++i)
            a[i] = QString();
        a[P::From] = from;
        a[P::To] = to;
        a[P::Result] = -9;
        c.result(disp::QueryWarePrices, a);
        return c.fetch(QStringLiteral("QueryProvider")).rowCount;
    };
    // Builds the direct counterpart of listCall. Company, pattern, empty conditions and dates must
    // stay equal to the ones sent there, or the two timings compare different work.
    auto listSql = [](bool period) {
        tarvo::engine::WarePriceQuery q;
        q.company = QStringLiteral("00001");
        q.nodePattern = QStringLiteral("%");
        q.conditions = QStringList(6, QString());
        if (period) {
            q.from = QStringLiteral("2024-01-01");
            q.to = QStringLiteral("2024-12-31");
        }
        q.purchasesFromPostings = period;
        q.seesCost = true;
        return tarvo::engine::warePriceListSql(q);
    };
    // Pairs a call that returns its fetched row count with the statement and binds that serve as
    // its baseline.
    struct Case
    {
        const char* name;
        std::function<int()> call;
        tarvo::engine::SqlText sql;
    };
    // The lambdas capture by reference, so the array must not outlive the locals of main. The SQL
    // texts are built once here, which keeps building them out of the direct timing.
    const Case cases[] = {
        {"QueryWarePrices root", [&] { return listCall(QString(), QString()); }, listSql(false)},
        {"QueryWarePrices root, period", [&] { return listCall(QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31")); },
         listSql(true)},
        {"QueryWarePriceFluctuation 'B'",
         [&] {
             // These arguments are positional, and company, 'B' and the two patterns have to match
             // those given to priceFluctuationSql below.
             c.result(disp::QueryWarePriceFluctuation, {op, QStringLiteral("00001"), QStringLiteral("B"), QStringLiteral("%"),
                                                        QStringLiteral("%"), -9});
             return c.fetch(QStringLiteral("QueryProvider")).rowCount;
         },
         tarvo::engine::priceFluctuationSql(QStringLiteral("00001"), QLatin1Char('B'), QStringLiteral("%"), QStringLiteral("%"), true)},
    };
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        const double directMs = bestMs(3, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql.text, k.sql.binds, &sink); });
        // One call outside the timing absorbs the first-call costs.
        k.call();
        const double callMs = bestMs(3, [&] { rows = k.call(); });
        // Both row counts are printed so that a difference between the two sides shows. The floor
        // of 0.001 ms keeps the ratio from dividing by zero.
        std::printf("%-32s %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f (aim < 2000 ms, <= 2)\n", k.name, rows,
                    callMs, directRows, directMs, callMs / std::max(directMs, 1e-3));
    }
    {
        // The generator over the first 10,000 wares.
        const QList<QVariantList> listed = direct.rows(QStringLiteral("SELECT SelfID, CodeName, LongName, PriceRetail FROM AAAAAFT "
                                                                      "WHERE NodeSum = 0 ORDER BY SelfID LIMIT 10000"));
        std::vector<prices::GeneratorRow> rows;
        for (const QVariantList& l : listed) {
            prices::GeneratorRow r;
            r.WareID = l[0].toString();
            r.Code = l[1].toString();
            r.Name = l[2].toString();
            r.Retail = 10 + l[3].toDouble();
            r.Recent = 5;
            r.Cost = 4;
            rows.push_back(r);
        }
        prices::TExpParms p;
        // Varies the formulas: index 0 gets base 1 and the text 1.1, index 4 gets base 2 and 1.5.
        for (int i = 0; i < prices::kFormulaCount; ++i) {
            p.Base[i] = 1 + i % 3;
            p.Operator[i] = 2;
            p.Value[i] = QStringLiteral("1.%1").arg(i + 1);
        }
        // Connects the generator to the server through callbacks. Opening and closing the group
        // turn a negative result into false, while Store hands the raw result back and uses the
        // same method as the list read, with arguments the generator builds.
        prices::GeneratorServer calls;
        calls.BeginGroup = [&] { return c.result(disp::BeginSaveGroup, {op, op, -9}) >= 0; };
        calls.EndGroup = [&](bool commit) { return c.result(disp::EndSaveGroup, {op, op, commit ? 1 : 0, -9}) >= 0; };
        calls.Store = [&](const QVariantList& a) { return c.result(disp::QueryWarePrices, a); };
        bool stored = false;
        // The flag holds the outcome of the last round only; when it is false the printed line
        // ends in NOT STORED.
        const double runMs = bestMs(2, [&] {
            stored = prices::RunPriceGenerator(rows, p, true, op, QStringLiteral("00001"), calls).Stored;
        });
        // SQLite allows one writer at a time, so the generator's save group must have ended before
        // this transaction writes. Each round includes its commit. Prices 0 to 3 go to PrepPrice1
        // to 4, 4 to minPrice, 5 to ShopPrice, 6 to AllotPrice and 7 to 11 to MemberPrice1 to 5.
        const double directMs = bestMs(2, [&] {
            tarvo::Transaction t(direct);
            for (const prices::GeneratorRow& r : rows)
                direct.run(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = ?, PrepPrice1 = ?, PrepPrice2 = ?, PrepPrice3 = ?, "
                                          "PrepPrice4 = ?, minPrice = ?, ShopPrice = ?, AllotPrice = ?, MemberPrice1 = ?, "
                                          "MemberPrice2 = ?, MemberPrice3 = ?, MemberPrice4 = ?, MemberPrice5 = ? WHERE SelfID = ?"),
                           {r.Retail, r.Prices[0], r.Prices[1], r.Prices[2], r.Prices[3], r.Prices[4], r.Prices[5], r.Prices[6],
                            r.Prices[7], r.Prices[8], r.Prices[9], r.Prices[10], r.Prices[11], r.WareID});
            t.commit();
        });
        std::printf("%-32s %6d rows %8.2f ms   direct SQLite updates %8.2f ms   ratio %.2f (aim < 10000 ms, <= 10)%s\n",
                    "Price generator, store", int(rows.size()), runMs, directMs, runMs / std::max(directMs, 1e-3),
                    stored ? "" : "  NOT STORED");
    }
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return 0;
}
