// The business journal on 100,000 posted bills over two years (50 clients, 20 bill types, one row
// each, a tenth reversed) and the draft list on 20,000 drafts, generated straight into the store:
// every bill, 30 days, one client, one ware, a class of wares and "nored", each through
// QueryBillJournal and its fetch over the client's wire classes beside the journal's own SELECT
// stepped directly in SQLite in the same run; then a refilter (the same call with another client).
// Aims: the first screen (the first packet in the dataset) < 200 ms, the whole list at most 2x
// the stepped SELECT, a refilter < 100 ms.
#include "BenchTiming.h"
#include "BillJournal.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using bench::bestMs;

namespace {

const char* kGenerate = R"(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
INSERT INTO AAAAABY (SelfID, ParentID, LongName) SELECT printf('C%02d', i), '00000', 'client ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)
INSERT INTO AAAAAFT (SelfID, ParentID, LongName) SELECT printf('%05d%05d', 1 + i % 10, i), printf('%05d', 1 + i % 10), 'ware ' || i FROM n;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, AuditingMan, SumTo, OldAbolish, Abolish)
SELECT i, (112, 113, 115, 116, 121, 122, 131, 132, 136, 171, 172, 173, 174, 175, 181, 224, 225, 226, 227, 150)
  , 2, 'N' || i, date('2023-01-01', '+' || (i % 730) || ' days'), printf('C%02d', 1 + i % 50), '00001',
  CASE WHEN i % 3 = 0 THEN '00007' ELSE '00000' END, i % 997,
  CASE WHEN i % 20 = 0 THEN 'T' ELSE '' END, CASE WHEN i % 20 = 1 THEN 'T' ELSE '' END FROM n;
)";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    const auto t0 = Clock::now();
    // Twenty types: the type of bill i is picked from the list by i (a CASE the SQL above cannot hold).
    QString generate = QString::fromUtf8(kGenerate);
    generate.replace(QStringLiteral("(112, 113, 115, 116, 121, 122, 131, 132, 136, 171, 172, 173, 174, 175, 181, 224, 225, 226, 227, 150)"),
                     QStringLiteral("CASE i % 20 WHEN 0 THEN 112 WHEN 1 THEN 113 WHEN 2 THEN 115 WHEN 3 THEN 116 WHEN 4 THEN 121 "
                                    "WHEN 5 THEN 122 WHEN 6 THEN 131 WHEN 7 THEN 132 WHEN 8 THEN 136 WHEN 9 THEN 171 WHEN 10 THEN 172 "
                                    "WHEN 11 THEN 173 WHEN 12 THEN 174 WHEN 13 THEN 175 WHEN 14 THEN 181 WHEN 15 THEN 224 "
                                    "WHEN 16 THEN 225 WHEN 17 THEN 226 WHEN 18 THEN 227 ELSE 150 END"));
    server.sql(generate);
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABB (BillDetailID, BillID, WareID, Quantity, SumTo) SELECT 1000000 + BillID, BillID, "
        "printf('%05d%05d', 1 + BillID % 10, 1 + BillID % 200), 1, SumTo FROM AAAAABG;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, AuditingMan) SELECT 200000 + i, 115, 1, "
        "date('2024-06-01', '+' || (i % 180) || ' days'), printf('C%02d', 1 + i % 50), '00001', '00000' FROM n;"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity) SELECT 2000000 + BillID, BillID, '0000100001', 1 "
        "FROM AAAAABG WHERE Draft = 1"));
    std::printf("generated 100,000 posted bills and 20,000 drafts in %.0f ms\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;

    bench::ServerLink link(server.port());
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const QString op = QStringLiteral("00000");

    struct Case
    {
        const char* name;
        tarvo::engine::JournalFilter f;
    };
    auto filter = [&](int kind) {
        tarvo::engine::JournalFilter f;
        f.company = QStringLiteral("00001");
        f.kind = kind;
        f.red = QStringLiteral("All");
        f.operatorFilter = op;
        f.actingOperator = op;
        f.orderBy = QStringLiteral("BillID");
        return f;
    };
    std::vector<Case> cases;
    cases.push_back({"all posted", filter(2)});
    {
        Case k{"30 days", filter(2)};
        k.f.startDate = QStringLiteral("2024-03-01");
        k.f.endDate = QStringLiteral("2024-03-30");
        cases.push_back(k);
    }
    {
        Case k{"one client", filter(2)};
        k.f.client = QStringLiteral("C07");
        cases.push_back(k);
    }
    {
        Case k{"one ware", filter(2)};
        k.f.ware = QStringLiteral("0000300003");
        cases.push_back(k);
    }
    {
        Case k{"a ware class", filter(2)};
        k.f.ware = QStringLiteral("00004");
        cases.push_back(k);
    }
    {
        Case k{"nored", filter(2)};
        k.f.red = QStringLiteral("nored");
        cases.push_back(k);
    }
    cases.push_back({"all drafts", filter(1)});

    // The journal's way: the first screen's packet at Open, then the rest (firstMs: until the
    // first packet is in the dataset).
    double firstMs = 0;
    auto call = [&](const tarvo::engine::JournalFilter& f) {
        const auto start = Clock::now();
        int r = -9;
        intf.Invoke(disp::QueryBillJournal, op, f.company, f.department, f.account, f.startDate, f.endDate, f.client, f.person,
                    f.store, f.ware, f.summary, f.explanation, f.memoOne, f.rowMemo, f.invoiceType, f.number, f.orderBy, f.billType,
                    f.kind, f.red, f.operatorFilter, Var(r));
        ds.Close();
        ds.PacketRecords = 64;
        ds.Open();
        firstMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ds.FetchAll();
        return ds.RecordCount();
    };
    std::printf("%-14s %8s %12s %12s %7s %14s\n", "journal", "rows", "server ms", "SELECT ms", "ratio", "first screen ms");
    for (const Case& k : cases) {
        int rows = 0, raw = 0;
        double bestFirst = 1e9;
        const double viaServer = bestMs(3, [&] {
            rows = call(k.f);
            bestFirst = std::min(bestFirst, firstMs);
        });
        QVariantList binds;
        const QString sql = tarvo::engine::journalSql(k.f, binds);
        QStringList textBinds;
        for (const QVariant& b : binds)
            textBinds << b.toString();
        const double stepped = bestMs(3, [&] { raw = bench::stepEveryCell(direct.handle(), sql, textBinds, &sink); });
        // MERX_BENCH_PLAN=1: how SQLite runs each journal's SELECT.
        if (qEnvironmentVariableIsSet("MERX_BENCH_PLAN")) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(direct.handle(), ("EXPLAIN QUERY PLAN " + sql).toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    std::printf("    %s\n", reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            sqlite3_finalize(st);
        }
        std::printf("%-14s %8d %12.1f %12.1f %7.2f %14.1f%s\n", k.name, rows, viaServer, stepped, viaServer / stepped, bestFirst,
                    rows == raw ? "" : "  (row counts differ)");
    }
    // A refilter: the same journal for another client.
    Case again{"refilter", filter(2)};
    int n = 0;
    const double refilter = bestMs(5, [&] {
        again.f.client = QStringLiteral("C%1").arg(10 + (n++ % 40));
        call(again.f);
    });
    std::printf("refilter (another client): %.1f ms (aim < 100)\n", refilter);
    return sink == 42 ? 1 : 0;
}
