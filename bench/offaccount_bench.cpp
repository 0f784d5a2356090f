// Goods consigned out on 100,000 wares in 10 classes, held by 2,000 partners, with 500,000 logged
// moves (three sendings, a return and a settlement per ware, each its own posted bill and row):
// the consignment stock of every ware and class for all partners (57701) and the partners' sums
// (57702), each called and fetched into a client dataset, beside the equivalent aggregate SELECT
// stepped directly in SQLite in the same run; and the ledger of one class of 50,000 moves (57703)
// fetched with its closing balance (57704) and the balances worked back over every row, as the
// ledger form does. Aims: the stock and the partners <= 2x their SELECTs and < 2 s, the class
// ledger < 1 s. Each figure is the median of five runs, call and baseline by turns, printed beside
// the machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <cmath>
#include <cstdio>
#include <functional>

using bench::medianMs;

namespace {

// Fills a test server's database file by direct SQLite inserts, then asks the same questions
// through the wire classes and through a second SQLite connection. The five moves of a ware add up
// to the holding stored beside them, which makes the right answers known in advance. Each case is
// a lambda that invokes a server method and then reopens one shared dataset, so the dataset holds
// the answer of the latest call only. The build has to commit before anything is queried, and the
// closing check reloads the stock because the ledger was fetched last.
constexpr int kClasses = 10, kWaresPerClass = 10000, kPartners = 2000;

// A ware's id is its class id followed by its own number in the class, five digits each and both
// from 1. Ware 12345 gives 12345 / 10000 + 1 = 2 and 2345 + 1 = 2346, so "0000202346".
QByteArray wareId(int w) { return QStringLiteral("%1%2").arg(w / kWaresPerClass + 1, 5, 10, QLatin1Char('0')).arg(w % kWaresPerClass + 1, 5, 10, QLatin1Char('0')).toLatin1(); }
// Counts from 1, so partner 0 is "00001" and none collides with "00000", the parent of them all.
QByteArray partnerId(int p) { return QStringLiteral("%1").arg(p + 1, 5, 10, QLatin1Char('0')).toLatin1(); }

// SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because many callers pass a
// temporary that is gone before the step.
void bindText(sqlite3_stmt* st, int i, const QByteArray& v) { sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_TRANSIENT); }

// For statements that return no rows: anything but SQLITE_DONE ends the program. The reset makes
// the statement ready for its next row but keeps its bindings, so a caller must rebind each value
// that changes.
void stepOrExit(sqlite3* db, sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::fprintf(stderr, "build: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    sqlite3_reset(st);
}

// The account set: wares, partners, and per ware one holding with its five posted moves.
void build(const QString& file)
{
    sqlite3* db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    tsql::installFunctions(db);
    bench::execOrExit(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN");
    bench::execOrExit(db, "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'");
    sqlite3_stmt* ware = bench::prepareOrExit(db, "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0, Deleted) "
                                                  "VALUES (?, ?, ?, ?, ?, '个', 0)");
    for (int c = 0; c < kClasses; ++c) {
        const QByteArray id = QStringLiteral("%1").arg(c + 1, 5, 10, QLatin1Char('0')).toLatin1();
        bindText(ware, 1, id);
        bindText(ware, 2, "00000");
        bindText(ware, 3, "C" + id);
        bindText(ware, 4, QStringLiteral("分类%1").arg(c).toUtf8());
        // A class carries its number of wares in NodeSum and a ware carries 0; the check at the
        // end of main tells them apart by this.
        sqlite3_bind_int(ware, 5, kWaresPerClass);
        stepOrExit(db, ware);
    }
    for (int w = 0; w < kClasses * kWaresPerClass; ++w) {
        const QByteArray id = wareId(w);
        bindText(ware, 1, id);
        // The first five characters of a ware's id are its class id, so the parent link needs no
        // lookup.
        bindText(ware, 2, id.left(5));
        bindText(ware, 3, "W" + id);
        bindText(ware, 4, QStringLiteral("商品%1").arg(w).toUtf8());
        sqlite3_bind_int(ware, 5, 0);
        stepOrExit(db, ware);
    }
    sqlite3_stmt* partner = bench::prepareOrExit(db, "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, NodeSum, Deleted) "
                                                     "VALUES (?, '00000', ?, ?, 0, 0)");
    for (int p = 0; p < kPartners; ++p) {
        bindText(partner, 1, partnerId(p));
        bindText(partner, 2, "P" + partnerId(p));
        bindText(partner, 3, QStringLiteral("客户%1").arg(p).toUtf8());
        stepOrExit(db, partner);
    }
    sqlite3_stmt* holding = bench::prepareOrExit(db, "INSERT INTO tv_partner_stock (HoldingID, CompanyID, Code, ClientID, WareID, Quantity, "
                                                     "ReferQuantity, SumTo) VALUES (?, '00001', '9999900002', ?, ?, ?, 0, ?)");
    sqlite3_stmt* bill = bench::prepareOrExit(db, "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, StockID, CompanyID, Number, "
                                                  "OldAbolish, Abolish) VALUES (?, ?, 2, ?, ?, '00001', '00001', ?, 'F', 'F')");
    sqlite3_stmt* stockRow = bench::prepareOrExit(db, "INSERT INTO AAAAAAT (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, "
                                                      "CostSumTo, Date, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '00001')");
    // Same columns in the same order as the stock row statement, so one run of bindings below
    // serves either table.
    sqlite3_stmt* saleRow = bench::prepareOrExit(db, "INSERT INTO AAAAABB (BillDetailID, BillID, BillType, WareID, Quantity, TaxSumTo, SumTo, "
                                                     "CostSumTo, Date, CompanyID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '00001')");
    sqlite3_stmt* move = bench::prepareOrExit(db, "INSERT INTO tv_partner_move (HoldingID, BillID, BillDetailID, BillType, Date, Quantity, "
                                                  "ReferQuantity, SumTo) VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
    // Per ware: sent 4, 3, 2 at 10 a unit (cost 6), 1 back, 2 settled: 6 left at cost 36.
    const struct
    {
        int type;
        int quantity; // into the holding
        const char* date;
    } moves[] = {{151, 4, "2024-02-01"}, {151, 3, "2024-03-01"}, {151, 2, "2024-04-01"}, {153, -1, "2024-05-01"}, {152, -2, "2024-06-01"}};
    // Bills and rows draw on one counter: the first move gets bill 1001 and row 1002, the next
    // 1003 and 1004.
    qint64 id = 1000;
    for (int w = 0; w < kClasses * kWaresPerClass; ++w) {
        // Wares go round the partners in turn, so each of the 2,000 holds 50 wares, five from each
        // class.
        const QByteArray ware = wareId(w), client = partnerId(w % kPartners);
        sqlite3_bind_int(holding, 1, w + 1);
        bindText(holding, 2, client);
        bindText(holding, 3, ware);
        // Must equal the sum of the moves above: 4 + 3 + 2 - 1 - 2 = 6, and 6 at cost 6 is 36.
        // Change the moves and these two change with them.
        sqlite3_bind_double(holding, 4, 6);
        sqlite3_bind_double(holding, 5, 36);
        stepOrExit(db, holding);
        for (const auto& m : moves) {
            const qint64 billId = ++id, detailId = ++id;
            sqlite3_bind_int64(bill, 1, billId);
            sqlite3_bind_int(bill, 2, m.type);
            bindText(bill, 3, m.date);
            bindText(bill, 4, client);
            bindText(bill, 5, "N" + QByteArray::number(billId));
            stepOrExit(db, bill);
            // Settlements are posted as sale rows, sendings and returns as stock rows; the partner
            // baseline joins both tables for this reason.
            sqlite3_stmt* row = m.type == 152 ? saleRow : stockRow;
            // A sending of 4 is written as -4 with amount -40 and cost -24, as it leaves the
            // stock. A return of 1 is written as +1, and a settlement of 2 as +2 with a taxed
            // amount of 24.
            const double q = m.quantity, sign = m.type == 151 ? -1 : 1; // posted rows carry the stock's sign
            sqlite3_bind_int64(row, 1, detailId);
            sqlite3_bind_int64(row, 2, billId);
            sqlite3_bind_int(row, 3, m.type);
            bindText(row, 4, ware);
            sqlite3_bind_double(row, 5, sign * std::fabs(q));
            sqlite3_bind_double(row, 6, sign * std::fabs(q) * (m.type == 152 ? 12 : 10));
            sqlite3_bind_double(row, 7, sign * std::fabs(q) * 10);
            sqlite3_bind_double(row, 8, sign * std::fabs(q) * 6);
            bindText(row, 9, m.date);
            stepOrExit(db, row);
            sqlite3_bind_int(move, 1, w + 1);
            sqlite3_bind_int64(move, 2, billId);
            sqlite3_bind_int64(move, 3, detailId);
            sqlite3_bind_int(move, 4, m.type);
            bindText(move, 5, m.date);
            // The move keeps the holding's own sign, opposite to the posted row: 4 sent is +4 at
            // cost 24, 2 settled is -2 at cost -12.
            sqlite3_bind_double(move, 6, q);
            sqlite3_bind_double(move, 7, q * 6);
            stepOrExit(db, move);
        }
    }
    // sqlite3_close refuses a connection that still has unfinalized statements.
    for (sqlite3_stmt* st : {ware, partner, holding, bill, stockRow, saleRow, move})
        sqlite3_finalize(st);
    // ANALYZE gives the query planner figures for the filled tables. The checkpoint, possible only
    // after the commit, moves the log into the database file and empties it, so the timed reads do
    // not go through a huge log.
    bench::execOrExit(db, "COMMIT; ANALYZE; PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
}

// The baselines: what each call's rows hold, as one aggregate SELECT each.
const QString kStockSelect = QStringLiteral(
    "SELECT T.SelfID, T.ParentID, T.NodeSum, T.CodeName, T.LongName, T.Standard, T.WareType, T.ProducingArea, T.UnitName0, "
    "SUM(X.HQ), SUM(X.HR), SUM(CASE WHEN X.Q > 0 THEN X.HQ * X.T / X.Q ELSE 0 END), SUM(X.HS) FROM "
    "(SELECT S.WareID AS W, S.Quantity AS HQ, S.ReferQuantity AS HR, S.SumTo AS HS, SUM(CASE WHEN M.BillType = 151 THEN M.Quantity ELSE 0 END) AS Q, "
    "SUM(CASE WHEN M.BillType = 151 THEN abs(R.TaxSumTo) ELSE 0 END) AS T FROM tv_partner_stock S "
    "LEFT JOIN tv_partner_move M ON M.HoldingID = S.HoldingID LEFT JOIN AAAAAAT R ON R.BillID = M.BillID AND R.BillDetailID = M.BillDetailID "
    "WHERE S.Code = '9999900002' GROUP BY S.HoldingID) X JOIN AAAAAFT T ON T.SelfID = X.W "
    "WHERE T.Deleted = 0 GROUP BY T.SelfID ORDER BY T.SelfID");
// Starts from the partners with left joins, so one without a holding still gives a row. A move
// finds its posted row in R or in B by its type. A partner's 50 wares give 4,500 sent, 1,200
// settled and 500 returned in taxed amounts, and a remaining cost of 50 x 36 = 1,800.
const QString kPartnerSelect = QStringLiteral(
    "SELECT C.SelfID, C.ParentID, C.NodeSum, C.CodeName, C.LongName, SUM(CASE WHEN M.BillType = 151 THEN abs(R.TaxSumTo) END), "
    "SUM(CASE WHEN M.BillType = 152 THEN abs(B.TaxSumTo) END), SUM(CASE WHEN M.BillType = 153 THEN abs(R.TaxSumTo) END), "
    "SUM(CASE WHEN M.BillType = 151 THEN M.SumTo END), SUM(CASE WHEN M.BillType = 153 THEN M.SumTo END), "
    "SUM(CASE WHEN M.BillType = 152 THEN M.SumTo END), SUM(M.SumTo) FROM AAAAABY C LEFT JOIN tv_partner_stock S ON S.ClientID = C.SelfID "
    "AND S.Code = '9999900002' LEFT JOIN tv_partner_move M ON M.HoldingID = S.HoldingID "
    "LEFT JOIN AAAAAAT R ON R.BillID = M.BillID AND R.BillDetailID = M.BillDetailID "
    "LEFT JOIN AAAAABB B ON B.BillID = M.BillID AND B.BillDetailID = M.BillDetailID "
    "WHERE C.SelfID <> '00000' AND C.Deleted = 0 GROUP BY C.SelfID ORDER BY C.SelfID");

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering shows each result as soon as it is printed, even when the output goes to a
    // file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = medianMs(1, [&] { build(server.databaseFile()); });
    std::printf("account set built in %.0f ms\n", built);

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    // Allows up to 4 GiB of the file to be read through a memory map instead of being copied page
    // by page.
    direct.exec(QStringLiteral("PRAGMA mmap_size = 4294967296"));
    qint64 sink = 0;

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    TAppServerIntf& intf = link.intf;
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    // The dataset names a provider and no query, so what Open brings depends on the server method
    // invoked just before it.
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString op = QStringLiteral("00000"), e;
    auto fetched = [&] {
        // Closing first forces a new fetch; otherwise later runs would time a dataset that is
        // already open.
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    auto stock = [&] {
        int r = -1;
        intf.Invoke(disp::QueryConsignmentStockStatus, op, e, 1, e, Var(r));
        // A result of 0 or less is passed on in place of a row count, so a refused call fails the
        // rows > 0 test in the loop below instead of counting old rows.
        return r > 0 ? fetched() : r;
    };
    auto partners = [&] {
        int r = -1;
        intf.Invoke(disp::QueryConsignmentClients, op, e, 1, Var(r));
        return r > 0 ? fetched() : r;
    };
    // The ledger form's load: the moves of the class in the year, the closing balance, and the
    // balances worked back from it over every row.
    double before = 0;
    auto ledger = [&] {
        int r = -1;
        // The pattern takes in the wares of the first class, and the year covers all the move
        // dates: 10,000 wares x 5 moves = 50,000 rows.
        intf.Invoke(disp::QueryConsignmentStock, op, e, 1, QStringLiteral("00001%"), e, QStringLiteral("9999900002"), QStringLiteral("2024-01-01"),
                    QStringLiteral("2024-12-31"), Var(r));
        if (r <= 0)
            return r;
        const int rows = fetched();
        double q = 0, cost = 0, amount = 0;
        intf.Invoke(disp::GetConsignmentBalance, op, e, 1, QStringLiteral("00001"), e, QStringLiteral("00001"), QStringLiteral("2024-12-31"), 1, Var(q),
                    Var(cost), Var(amount), Var(r));
        TField* quantity = ds.FieldByName(QStringLiteral("Quantity"));
        // Bof turns true only when Prior is tried on the first row, so that row is subtracted too.
        // For one ware the balance goes back from 6 to 8, 9, 7, 4 and 0; the whole class goes from
        // 60,000 to 0.
        for (ds.Last(); !ds.Bof(); ds.Prior())
            q -= quantity->AsFloat();
        before = q;
        return rows;
    };
    // An empty sql marks a case with no baseline, printed without a ratio. The aim is text for the
    // printout and decides nothing.
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QString sql;
        const char* aim;
    };
    const Case cases[] = {
        {"57701 stock, every ware", stock, kStockSelect, "< 2000 ms, <= 2"},
        {"57702 partners", partners, kPartnerSelect, "< 2000 ms, <= 2"},
        {"57703+57704 class ledger", ledger, QString(), "< 1000 ms"},
    };
    bool ok = true;
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        // An untimed run first, so that the five timed ones start with warm caches.
        k.call();
        const QString load = bench::loadAverage();
        std::vector<double> calls, directs;
        // Call and baseline alternate, so a change in the machine's load falls on both rather than
        // on one side of the ratio.
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = k.call(); }));
            if (!k.sql.isEmpty())
                directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), k.sql, {}, &sink); }));
        }
        // With five sorted times, index 2 is the median.
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        if (k.sql.isEmpty()) {
            std::printf("%-28s %7d rows %9.2f ms (aim %s)   load %s\n", k.name, rows, calls[2], k.aim, qPrintable(load));
            continue;
        }
        // The floor of 0.001 ms keeps the ratio from dividing by zero.
        std::printf("%-28s %7d rows %9.2f ms   direct SQLite %7d rows %9.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows, calls[2],
                    directRows, directs[2], calls[2] / std::max(directs[2], 1e-3), k.aim, qPrintable(load));
        ok = ok && rows > 0 && directRows > 0;
    }
    // The answers are what the moves say: every ware keeps 6 out (9 sent, 1 back, 2 settled), the
    // class its 60,000, and nothing before the year.
    stock();
    double total = 0;
    // Class rows are skipped, so that a class sum is not added on top of its own wares.
    for (ds.First(); !ds.Eof(); ds.Next())
        if (ds.FieldByName(QStringLiteral("NodeSum"))->AsFloat() == 0)
            total += ds.FieldByName(QStringLiteral("数量"))->AsFloat();
    // Taken from the moves, not from the stored holdings, so it checks the fetched stock against a
    // separate source: 100,000 x 6 = 600,000.
    const double baseline = direct.scalar(QStringLiteral("SELECT SUM(Quantity) FROM tv_partner_move")).toDouble();
    std::printf("check: %.0f out over the wares fetched, %.0f in the moves, %.0f before the ledger's year%s\n", total, baseline, before,
                std::fabs(total - baseline) < 1e-6 && std::fabs(total - 6.0 * kClasses * kWaresPerClass) < 1e-6 && std::fabs(before) < 1e-6
                    ? ""
                    : "   MISMATCH");
    // Slow figures do not fail the run; the exit code rests on rows having come back and on the
    // fetched total matching the moves.
    return ok && std::fabs(total - baseline) < 1e-6 ? 0 : 1;
}
