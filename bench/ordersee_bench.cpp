// The order tracking window's refresh on 20,000 orders of 10 rows each (200,000 rows), 2,000 of
// them open and partly delivered by posted purchases: three QueryOrderState calls (111, 114, 221)
// and the order list's SELECT with its fetch into a client dataset, through the client's wire
// classes, beside the same SELECTs stepped directly in SQLite in the same run (the recompute of
// each type, the finished-order search of each type and the list with its staff and client
// names). The whole list is fetched, so the figure bounds the first screen from above.
// Aims: < 300 ms and <= 2x the SELECTs. Each figure is the median of seven runs, printed with the
// machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "OrderQueries.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uQueryOrderSeeRules.h"
#include <QCoreApplication>
#include <sqlite3.h>
#include <algorithm>
#include <cstdio>

using bench::medianMs;

namespace {

constexpr int kOrders = 20000, kRowsPerOrder = 10, kOpenEvery = 10, kWares = 1000, kClients = 200;

void build(tarvo::Db& db)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int c = 1; c <= kClients; ++c)
        db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES (?, '00000', ?, ?)"),
               {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), QStringLiteral("c%1").arg(c), QStringLiteral("单位%1").arg(c)});
    for (int e = 1; e <= 20; ++e)
        db.run(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES (?, '00000', ?)"),
               {QStringLiteral("E%1").arg(e, 4, 10, QLatin1Char('0')), QStringLiteral("员工%1").arg(e)});
    for (int w = 1; w <= kWares; ++w)
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES (?, '00000', ?, ?)"),
               {QStringLiteral("W%1").arg(w, 5, 10, QLatin1Char('0')), QStringLiteral("w%1").arg(w), QStringLiteral("商品%1").arg(w)});
    const int types[] = {111, 114, 221};
    qint64 posted = 1000000, postedRow = 5000000;
    for (int o = 1; o <= kOrders; ++o) {
        const bool open = o % kOpenEvery == 0;
        const int type = types[o % 3];
        db.run(QStringLiteral("INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, PersonID, AuditingMan, CompanyID, "
                              "OrderOver, UserOver) VALUES (?, ?, 0, ?, '2026-03-01', ?, ?, '00000', '00001', ?, 0)"),
               {o, type, QStringLiteral("DD%1").arg(o, 6, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(o % kClients + 1, 4, 10, QLatin1Char('0')),
                QStringLiteral("E%1").arg(o % 20 + 1, 4, 10, QLatin1Char('0')), open ? 0 : 1});
        for (int k = 0; k < kRowsPerOrder; ++k)
            db.run(QStringLiteral("INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, ToQuantity, DiscountPrice, "
                                  "DiscountSumTo) VALUES (?, ?, ?, ?, 10, ?, 2, 20)"),
                   {qint64(o) * 100 + k, o, type, QStringLiteral("W%1").arg((o + k) % kWares + 1, 5, 10, QLatin1Char('0')), open ? 0 : 10});
        if (open) {
            ++posted;
            db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, CompanyID, OldAbolish, Abolish) VALUES (?, 112, 2, '00001', "
                                  "'F', 'F')"),
                   {posted});
            db.run(QStringLiteral("INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, OrderMasterID, OrderDetailID) VALUES (?, ?, "
                                  "?, 4, ?, ?)"),
                   {++postedRow, posted, QStringLiteral("W%1").arg(o % kWares + 1, 5, 10, QLatin1Char('0')), o, qint64(o) * 100});
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

// The list's SELECT for the administrator, its table functions as the tables they read.
const char* kListDirect = "SELECT O.*, COALESCE(E.LongName, '') AS EName, COALESCE(B.LongName, '') AS BName FROM AAAAABJ O LEFT JOIN "
                          "AAAAADG E ON O.PersonID = E.SelfID INNER JOIN AAAAABY B ON O.ClientID = B.SelfID WHERE O.CompanyID LIKE "
                          "'00001%' AND O.Draft = 0 ORDER BY O.BillID";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    build(direct);

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider2");
    orderseerules::TOrderListQuery q;
    q.OperatorID = QStringLiteral("00000");
    q.CompanyFilter = QStringLiteral("00001");
    q.SeesEveryOrder = true;
    const QString listSql = orderseerules::OrderListSql(q);
    int states = 0;
    auto refresh = [&] {
        for (int type : {111, 114, 221}) {
            int r = -9;
            link.intf.Invoke(disp::QueryOrderState, QStringLiteral("00000"), QStringLiteral("00001"), 0, type, Var(r));
            states += r == 0;
        }
        ds.Close();
        link.conn.FetchBehindNextCall(disp::ExecSQL, ds.ProviderName, ds.FirstPacketRows());
        int r = -9;
        link.intf.Invoke(disp::ExecSQL, listSql, Var(r));
        ds.Open();
        return ds.RecordCount();
    };
    // The SELECTs each QueryOrderState runs, then the list's.
    QList<QPair<QString, QVariantList>> selects;
    for (int type : {111, 114, 221}) {
        const tarvo::engine::OrderStateStatements s = tarvo::engine::orderStateStatements(QStringLiteral("00001"), type);
        selects << qMakePair(s.rows, s.rowsBinds) << qMakePair(s.finished, s.binds);
    }
    selects << qMakePair(QString::fromLatin1(kListDirect), QVariantList());
    qint64 sink = 0;
    int directRows = 0;
    auto baseline = [&] {
        directRows = 0;
        for (const auto& [sql, binds] : selects)
            directRows = bench::stepEveryCellOf(direct.handle(), sql, binds, &sink);
    };
    refresh();   // the first refresh brings the open orders up to date
    baseline();
    std::vector<double> calls, directs;
    int rows = 0;
    for (int i = 0; i < 7; ++i) {
        calls.push_back(medianMs(1, [&] { rows = refresh(); }));
        directs.push_back(medianMs(1, baseline));
    }
    std::sort(calls.begin(), calls.end());
    std::sort(directs.begin(), directs.end());
    const double callMs = calls[3], directMs = directs[3];
    std::printf("refresh (3 x QueryOrderState + list + fetch) %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f "
                "(aim < 300 ms, <= 2)   load %s\n",
                rows, callMs, directRows, directMs, callMs / std::max(directMs, 1e-3), qPrintable(bench::loadAverage()));
    // Each SELECT on its own, with the plan SQLite chose for it, to show where the time goes.
    const char* names[] = {"111 recompute", "111 finished", "114 recompute", "114 finished", "221 recompute", "221 finished", "list"};
    for (int i = 0; i < selects.size(); ++i) {
        const auto& [sql, binds] = selects[i];
        int n = 0;
        const double ms = medianMs(7, [&] { n = bench::stepEveryCellOf(direct.handle(), sql, binds, &sink); });
        std::printf("  %-14s %6d rows %8.2f ms\n", names[i], n, ms);
        if (qEnvironmentVariableIsSet("ORDERSEE_PLANS")) {
            sqlite3_stmt* st = bench::prepareOrExit(direct.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData());
            for (int b = 0; b < binds.size(); ++b) {
                const QByteArray t = binds[b].toString().toUtf8();
                sqlite3_bind_text(st, b + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            while (sqlite3_step(st) == SQLITE_ROW)
                std::printf("      %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
        }
    }
    // The baseline answers what the calls answer: every order listed, and the open orders' rows
    // delivered as the posted purchases say.
    const int open = direct.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABJ WHERE OrderOver = 0")).toInt();
    const double delivered = direct.scalar(QStringLiteral("SELECT SUM(ToQuantity) FROM AAAAAAX X JOIN AAAAABJ M ON M.BillID = X.BillID "
                                                          "WHERE M.OrderOver = 0")).toDouble();
    const bool ok = rows == kOrders && directRows == kOrders && open == kOrders / kOpenEvery && delivered == 4.0 * open && states > 0;
    std::printf("check: %d listed, %d by the SELECT, %d open orders, %.0f delivered on them (4 each)%s\n", rows, directRows, open, delivered,
                ok ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return ok ? 0 : 1;
}
