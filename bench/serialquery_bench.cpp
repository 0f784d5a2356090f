// QuerySerialNumbers (1262) on 1,000,000 serial movements of 500,000 serials (200,000 of them in
// stock) over 1,000 wares, 20 stores and two years, each call and fetch through the client's wire
// classes beside the same SELECT stepped directly in SQLite in the same run:
// - mode 2 by one serial: aim < 100 ms and <= 2x;
// - mode 2 by one ware over 31 days: aim < 300 ms and <= 2x;
// - mode 1 for one store: aim < 200 ms and <= 2x.
// Each figure is the median of five runs, call and baseline alternating, printed with the load.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "SerialQueries.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <QDate>
#include <cstdio>

using bench::loadAverage;
using bench::medianMs;

namespace {

// The two id makers are shared by the seeding and the queries. Ware ids hang under the class
// '00001', so ware(123) is '0000100123'. Store ids are shifted by one, so that none takes '00000',
// the parent the stores are filed under: store(7) is '00008'.
QString ware(int w) { return QStringLiteral("00001%1").arg(w, 5, 10, QLatin1Char('0')); }
QString store(int s) { return QStringLiteral("%1").arg(s + 1, 5, 10, QLatin1Char('0')); }

// Fills the account set inside one transaction, so that over a million inserts do not each commit
// on their own. Each of the 500,000 serials comes in once; then the first 300,000 go out, the next
// 100,000 change store and the last 100,000 stay. That makes 500,000 + 300,000 + 2 * 100,000 =
// 1,000,000 movements and 200,000 stock rows.
void build(const QString& file)
{
    tarvo::Db db;
    db.open(file, false);
    tsql::installFunctions(db.handle());
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 1, 'C', '药品')"));
    for (int w = 0; w < 1000; ++w)
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, Standard, UnitName0, StrictSerial) VALUES "
                              "(?, '00001', ?, ?, '10mg', '盒', 1)"),
               {ware(w), QStringLiteral("W%1").arg(w, 4, 10, QLatin1Char('0')), QStringLiteral("药品%1").arg(w)});
    for (int s = 0; s < 20; ++s)
        db.run(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES (?, '00000', ?)"), {store(s), QStringLiteral("仓库%1").arg(s)});
    for (int c = 0; c < 500; ++c)
        db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName, DrugAdminID) VALUES (?, '00000', ?, ?)"),
               {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("客户%1").arg(c), QStringLiteral("D%1").arg(c)});
    for (int e = 0; e < 50; ++e)
        db.run(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES (?, '00000', ?)"),
               {QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0')), QStringLiteral("职员%1").arg(e)});
    const QDate day0(2023, 1, 1);
    // Called once per serial with a bill id that ten serials share, so INSERT OR IGNORE lets the
    // first call write the master and the repeats pass.
    auto bill = [&](qint64 id, int type, const QDate& d, int client) {
        db.run(QStringLiteral("INSERT OR IGNORE INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, CompanyID) VALUES "
                               "(?, ?, 2, ?, ?, ?, ?, '00001')"),
               {id, type, d.toString(Qt::ISODate), QStringLiteral("N%1").arg(id, 7, 10, QLatin1Char('0')),
                QStringLiteral("C%1").arg(client % 500, 4, 10, QLatin1Char('0')), QStringLiteral("E%1").arg(client % 50, 4, 10, QLatin1Char('0'))});
    };
    // Tag is 2 where a serial enters a store and 3 where it leaves one; a change of store writes
    // both under one bill.
    auto move = [&](qint64 billId, int type, const QString& serial, int tag, int w, int s, const QDate& d, int client) {
        db.run(QStringLiteral("INSERT INTO AAAAABP (BillID, LineNumber, SerialNo, Tag, BillType, WareID, ClientID, StockID, PersonID, "
                              "CompanyID, BillDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '00001', ?)"),
               {billId, billId * 10, serial, tag, type, ware(w), QStringLiteral("C%1").arg(client % 500, 4, 10, QLatin1Char('0')), store(s),
                QStringLiteral("E%1").arg(client % 50, 4, 10, QLatin1Char('0')), d.toString(Qt::ISODate)});
    };
    for (int i = 0; i < 500000; ++i) {
        const QString serial = QStringLiteral("SN%1").arg(i, 7, 10, QLatin1Char('0'));
        // A bill of ten serials of ten wares; each ware's bills spread over the two years.
        const int w = i % 1000, s = (i / 10) % 20, c = i / 10;
        // Turns the bill's number into a day from 0 to 699, which scatters neighbouring bills yet
        // gives the same dates on every run. For i / 10 = 1 the shift gives 10368889, and 10368889
        // % 700 = 489, so those serials come in on 2024-05-04. The product outgrows 32 bits, hence
        // quint64. With at most 29 days added below, the last movement still falls in 2024.
        const QDate in = day0.addDays(int(((quint64(i / 10) * 2654435761u) >> 8) % 700));
        const qint64 inBill = 1 + i / 10;
        bill(inBill, 112, in, c);
        move(inBill, 112, serial, 2, w, s, in, c);
        if (i < 300000) {
            // The bill ids keep to three ranges that do not meet: 1 to 50,000 coming in, 100,000
            // to 129,999 going out, 230,000 to 239,999 between stores. An overlap would make
            // INSERT OR IGNORE drop a master.
            const qint64 out = 100000 + i / 10;
            const QDate d = in.addDays(i % 30);
            bill(out, 115, d, c + 1);
            move(out, 115, serial, 3, w, s, d, c + 1);
        } else if (i < 400000) {
            const qint64 t = 200000 + i / 10;
            const QDate d = in.addDays(1 + i % 20);
            bill(t, 136, d, c);
            move(t, 136, serial, 3, w, s, d, c);
            move(t, 136, serial, 2, w, (s + 1) % 20, d, c);
            db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES (?, ?, ?, '00001')"),
                   {serial, ware(w), store((s + 1) % 20)});
        } else {
            db.run(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES (?, ?, ?, '00001')"),
                   {serial, ware(w), store(s)});
        }
    }
    db.exec(QStringLiteral("COMMIT"));
    // Run after the load, so that the statistics SQLite's planner reads describe the full tables.
    db.exec(QStringLiteral("ANALYZE"));
}

// One measured query. q feeds both the arguments of the wire call and the SQL of the baseline, so
// the two sides ask the same question.
struct Case
{
    const char* name;
    tarvo::engine::SerialQuery q;
    const char* aim;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    const double built = bench::bestMs(1, [&] { build(server.databaseFile()); });
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    std::printf("account set built in %.0f ms: %lld movements, %lld serials in stock\n", built,
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABP")).toLongLong(),
                direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEW")).toLongLong());
    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");

    // The tracking list's query as its dialog sends it: every flag on.
    auto tracking = [](const char* name, const char* aim) {
        Case k{name, {}, aim};
        k.q.mode = 2;
        k.q.company = QStringLiteral("00001");
        k.q.arg11 = -1;
        k.q.arg12 = k.q.withRed = k.q.withIn = k.q.withOut = 1;
        return k;
    };
    QList<Case> cases;
    Case bySerial = tracking("mode 2, one serial", "< 100 ms, <= 2");
    // This serial is among the first 300,000, so it has two movements: in on bill 12346 and out on
    // bill 112345.
    bySerial.q.serial = QStringLiteral("SN0123457");
    cases << bySerial;
    Case byWare = tracking("mode 2, one ware over 31 days", "< 300 ms, <= 2");
    // Ware 123 has 500 serials and 1,000 movements over the two years (300 * 2 + 100 * 3 + 100 *
    // 1); the dates cut out one month of them.
    byWare.q.ware = ware(123);
    byWare.q.startDate = QStringLiteral("2024-03-01");
    byWare.q.endDate = QStringLiteral("2024-03-31");
    cases << byWare;
    Case byStore{"mode 1, one store", {}, "< 200 ms, <= 2"};
    byStore.q.mode = 1;
    byStore.q.company = QStringLiteral("00001");
    // This store holds 10,000 stock rows: 5,000 that came in here and stayed, and 5,000 moved over
    // from the store before it.
    byStore.q.store = store(7);
    cases << byStore;
    int failed = 0;
    for (const Case& k : cases) {
        // Built once before the timing, so the baseline's figure leaves out the making of the
        // text.
        const tarvo::engine::SqlText sql = tarvo::engine::serialQuerySql(direct, k.q, QString());
        const tarvo::engine::SerialQuery& q = k.q;
        auto call = [&] {
            int r = -9;
            link.intf.Invoke(disp::QuerySerialNumbers, QStringLiteral("00000"), q.company, q.mode, q.store, q.ware, q.client, q.staff,
                             q.serial, q.startDate, q.endDate, q.arg11, q.arg12, q.withRed, q.withIn, q.withOut, q.uploadState, Var(r));
            ds.Close();
            ds.Open();
            return ds.RecordCount();
        };
        qint64 sink = 0;
        int rows = 0, directRows = 0;
        // One untimed round on each side comes first, so that neither pays for cold caches in its
        // figures.
        call();
        bench::stepEveryCellOf(direct.handle(), sql.text, sql.binds, &sink);
        const QString load = loadAverage();
        std::vector<double> calls, directs;
        for (int i = 0; i < 5; ++i) {
            calls.push_back(medianMs(1, [&] { rows = call(); }));
            directs.push_back(medianMs(1, [&] { directRows = bench::stepEveryCellOf(direct.handle(), sql.text, sql.binds, &sink); }));
        }
        std::sort(calls.begin(), calls.end());
        std::sort(directs.begin(), directs.end());
        std::printf("%-32s %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f (aim %s)   load %s\n", k.name, rows,
                    calls[2], directRows, directs[2], directs[2] > 0 ? calls[2] / directs[2] : 0.0, k.aim, qPrintable(load));
        // Only row counts are compared, not cells. No rows at all is a failure too, because two
        // empty answers would agree and look fast.
        if (rows != directRows || rows == 0) {
            std::printf("check: the call's rows differ from the baseline's, or none   MISMATCH\n");
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
