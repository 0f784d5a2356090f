// The price-inquiry comparison (QueryConsultCompare, 1311) over 5,000 inquiries of 20 rows each
// (100,000 quote rows) by 40 suppliers on 2,000 wares, each ware bought twice before: the call
// and its fetch into a client dataset through the client's wire classes, beside the same answer
// as SQL (the supplier count, then one SELECT of every row: each supplier's latest quote by a
// window over the quotes, the column groups by aggregates, the latest purchase by a sub-query per
// ware) stepped directly in SQLite in the same run. The server reads the quote rows once and
// keeps the latest quotes as they go by; the SQL's packet must match its answer byte for byte.
// Aims: < 500 ms and <= 2x the SQL. Each figure is the median of seven runs, printed with the
// machine's load average.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "OrderQueries.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>

using bench::medianMs;

namespace {

constexpr int kInquiries = 5000, kRows = 20, kSuppliers = 40, kWares = 2000;

QString ware(int w) { return QStringLiteral("W%1").arg(w, 5, 10, QLatin1Char('0')); }
QString supplier(int s) { return QStringLiteral("S%1").arg(s, 3, 10, QLatin1Char('0')); }

void build(tarvo::Db& db)
{
    db.exec(QStringLiteral("BEGIN"));
    for (int s = 1; s <= kSuppliers; ++s)
        db.run(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName) VALUES (?, '00000', ?, ?)"),
               {supplier(s), QStringLiteral("s%1").arg(s, 3, 10, QLatin1Char('0')), QStringLiteral("供应商%1").arg(s)});
    for (int w = 1; w <= kWares; ++w)
        db.run(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, IntoPrice) VALUES (?, '00000', ?, ?, "
                              "'个', 5)"),
               {ware(w), QStringLiteral("w%1").arg(w, 5, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(w)});
    qint64 row = 1;
    for (int i = 1; i <= kInquiries; ++i) {
        db.run(QStringLiteral("INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, CompanyID) VALUES (?, 105, 0, ?, ?, ?, "
                              "'00001')"),
               {i, QStringLiteral("XJ%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("2026-03-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                supplier(i % kSuppliers + 1)});
        for (int k = 0; k < kRows; ++k)
            db.run(QStringLiteral("INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, Quantity, TaxPrice) VALUES (?, ?, 105, ?, ?, ?)"),
                   {row++, i, ware((i * 7 + k * 101) % kWares + 1), 1 + (i + k) % 50, 10.0 + ((i * 13 + k) % 97) / 10.0});
    }
    qint64 bill = 1000000;
    for (int w = 1; w <= kWares; ++w)
        for (int n = 0; n < 2; ++n) {
            ++bill;
            db.run(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, OldAbolish, Abolish) VALUES (?, 112, "
                                  "2, ?, ?, '00001', 'F', 'F')"),
                   {bill, QStringLiteral("2026-02-%1").arg(10 + n), supplier((w + n) % kSuppliers + 1)});
            db.run(QStringLiteral("INSERT INTO AAAAAAP (BillDetailID, BillID, WareID, Quantity, TaxPrice) VALUES (?, ?, ?, 5, ?)"),
                   {row++, bill, ware(w), 9.0 + n});
        }
    db.exec(QStringLiteral("COMMIT"));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    testkit::TestServer server;
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    std::printf("account set built in %.0f ms\n", bench::bestMs(1, [&] { build(direct); }));

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString from = QStringLiteral("2026-03-01"), to = QStringLiteral("2026-03-31"), co = QStringLiteral("00001");
    int suppliers = 0;
    auto call = [&] {
        ds.Close();
        int n = -9;
        link.intf.Invoke(disp::QueryConsultCompare, QStringLiteral("00000"), co, QString(), QString(), from, to, QString(), Var(n));
        suppliers = n;
        if (n <= 0)
            return 0;
        ds.Open();
        return ds.RecordCount();
    };
    tarvo::engine::ConsultQuery q;
    q.company = co;
    q.from = from;
    q.to = to;
    const tarvo::engine::ConsultStatements s = tarvo::engine::consultStatements(q);
    qint64 sink = 0;
    int directRows = 0, directSuppliers = 0;
    auto baseline = [&] {
        directSuppliers = direct.scalar(s.suppliersSql, s.suppliersBinds).toInt();
        directRows = bench::stepEveryCellOf(direct.handle(), s.rows(directSuppliers), s.rowsBinds, &sink);
    };
    // A floor beside it: only reading what the answer is made of, the qualifying quote rows, the
    // wares and the purchases, each stepped once in storage order.
    QString quoteRows = s.suppliersSql;
    quoteRows.replace(QStringLiteral("SELECT COUNT(DISTINCT M.ClientID COLLATE BINARY) "),
                      QStringLiteral("SELECT M.BillID, M.ClientID, M.Date, R.BillDetailID, R.WareID, R.TaxPrice, R.Quantity "));
    int inputRows = 0;
    auto inputs = [&] {
        inputRows = bench::stepEveryCellOf(direct.handle(), quoteRows, s.suppliersBinds, &sink);
        inputRows += bench::stepEveryCell(direct.handle(), QStringLiteral("SELECT SelfID, CodeName, LongName, Standard, WareType, "
                                                                          "ProducingArea, UnitName0, IntoPrice FROM AAAAAFT"), {}, &sink);
        inputRows += bench::stepEveryCell(direct.handle(), QStringLiteral("SELECT B.WareID, M.Date, M.BillID, B.BillDetailID, B.TaxPrice, "
                                                                          "M.ClientID FROM AAAAAAP B JOIN AAAAABG M ON M.BillID = B.BillID"),
                                          {}, &sink);
    };
    // The server's own work alone, without the wire and the client's dataset.
    QByteArray built;
    int builtSuppliers = 0;
    auto engine = [&] { tarvo::engine::consultCompare(direct, q, &built, &builtSuppliers); };
    std::printf("first call %.0f ms, first baseline %.0f ms\n", bench::bestMs(1, [&] { call(); }), bench::bestMs(1, baseline));
    std::vector<double> calls, directs, floors, engines;
    int rows = 0;
    for (int i = 0; i < 7; ++i) {
        calls.push_back(medianMs(1, [&] { rows = call(); }));
        directs.push_back(medianMs(1, baseline));
        floors.push_back(medianMs(1, inputs));
        engines.push_back(medianMs(1, engine));
    }
    for (auto* v : {&calls, &directs, &floors, &engines})
        std::sort(v->begin(), v->end());
    const double callMs = calls[3], directMs = directs[3];
    std::printf("reading its inputs alone (%d rows) %.2f ms: call %.2fx; the server's computation without wire and fetch %.2f ms\n",
                inputRows, floors[3], callMs / std::max(floors[3], 1e-3), engines[3]);
    std::printf("1311 QueryConsultCompare + fetch %5d rows x %d suppliers %8.2f ms   direct SQLite %5d rows %8.2f ms   ratio %.2f "
                "(aim < 500 ms, <= 2)   load %s\n",
                rows, suppliers, callMs, directRows, directMs, callMs / std::max(directMs, 1e-3), qPrintable(bench::loadAverage()));
    // The baseline answers what the call answers: the SQL's rows encoded as the server encodes a
    // statement's rows are the very packet the server built, and the fetched rows hold every ware
    // quoted with the same largest quantities as a plain SELECT over the quotes gives.
    engine();
    int sqlRows = 0;
    const bool samePacket = builtSuppliers == directSuppliers && built == direct.packet(s.rows(directSuppliers), s.rowsBinds, &sqlRows);
    double fetched = 0;
    for (ds.First(); !ds.Eof(); ds.Next())
        fetched += ds.FieldByName(QStringLiteral("AccordCount"))->AsFloat();
    const double served = direct.scalar(QStringLiteral("SELECT SUM(m) FROM (SELECT MAX(Quantity) m FROM (SELECT R.WareID, R.Quantity, "
                                                       "ROW_NUMBER() OVER (PARTITION BY R.WareID, M.ClientID ORDER BY M.Date DESC, M.BillID "
                                                       "DESC, R.BillDetailID DESC) n FROM AAAAABJ M JOIN AAAAAAX R ON R.BillID = M.BillID "
                                                       "WHERE M.BillType = 105) WHERE n = 1 GROUP BY WareID)"))
                              .toDouble();
    const bool ok = rows == kWares && directRows == kWares && suppliers == kSuppliers && directSuppliers == kSuppliers && fetched == served
                    && samePacket;
    std::printf("check: %d wares fetched, %d by the SELECT, %d / %d suppliers, largest quantities %.0f fetched, %.0f by hand's SELECT, "
                "packet %s the SQL's (%d rows, %lld bytes)%s\n",
                rows, directRows, suppliers, directSuppliers, fetched, served, samePacket ? "equal to" : "DIFFERS from", sqlRows,
                static_cast<long long>(built.size()), ok ? "" : "   MISMATCH");
    std::printf("(sink %lld)\n", static_cast<long long>(sink));
    return ok ? 0 : 1;
}
