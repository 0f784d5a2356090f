// The trading-partner figures on a large account set, each server call and fetch through the
// client's wire classes beside a grouped SELECT of the same lines stepped directly in SQLite in
// the same run (median of five, alternating):
// - 1071 the analysis over 5,000 partners and 200,000 posted bills (each a sale or a purchase with
//   its partner line, a paid-now line and the partner line it takes off, and every tenth bill a
//   discount line), beside the SELECT of those lines grouped by partner; aims < 1.5 s and <= 3x;
// - 1110 the balances tree over 20,000 partners in 200 classes, beside the SELECT of the
//   partners joined to their balance rows; aims < 300 ms and <= 2x;
// - 1159's settlement list (position 7 = 0) over 20,000 bills, beside the SELECT of the bills
//   joined to their grouped lines; aims < 500 ms and <= 2x.
// Each baseline's rows are checked against the call's.
// PARTNERFIGURES_PROFILE=1110 (or 1071, 1159) builds the set, makes that call once to warm it and
// then once more with callgrind's instrumentation on, and stops: run it under
// valgrind --tool=callgrind --instr-atstart=no (PARTNERFIGURES_PROFILE_BASELINE=1: its baseline).
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

namespace {

struct Case
{
    const char* name;
    std::function<int()> call;
    QString baseline;
    QVariantList binds;
    const char* aim;
};

// The case the profile mode names (the first characters of its name), or none.
const QString& profiled()
{
    static const QString name = qEnvironmentVariable("PARTNERFIGURES_PROFILE");
    return name;
}

void run(const Case& k, sqlite3* direct)
{
    if (!profiled().isEmpty()) {
        if (!QString::fromLatin1(k.name).startsWith(profiled()))
            return;
        // PARTNERFIGURES_PROFILE_BASELINE=1: the baseline's SELECT instead, for its count.
        const bool baseline = qEnvironmentVariableIntValue("PARTNERFIGURES_PROFILE_BASELINE") == 1;
        qint64 sink = 0;
        auto once = [&] { return baseline ? bench::stepEveryCellOf(direct, k.baseline, k.binds, &sink) : k.call(); };
        once();
        CALLGRIND_START_INSTRUMENTATION;
        const int rows = once();
        CALLGRIND_STOP_INSTRUMENTATION;
        std::printf("%s%s: %d rows (profiled)\n", k.name, baseline ? " baseline" : "", rows);
        return;
    }
    const bench::Alternated a = bench::alternateWithBaseline(k.call, direct, k.baseline, k.binds);
    bench::printAlternated(k.name, 44, a, k.aim);
    if (a.rows != a.baselineRows || a.baselineRows <= 0)
        std::printf("  MISMATCH: the call gave %d rows, the baseline %d\n", a.rows, a.baselineRows);
}

void build(tarvo::Db& db)
{
    db.exec(QStringLiteral(R"(
BEGIN IMMEDIATE;
UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';
CREATE TEMP TABLE n(i INTEGER PRIMARY KEY);
WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 200000) INSERT INTO n SELECT i FROM c;
-- 5,000 partners at the top and 20,000 in 200 classes.
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName, IndexID) SELECT printf('%05d', i), '00000', 0, 'C' || i, '单位' || i, i
  FROM n WHERE i <= 5000;
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName, IndexID) SELECT printf('%05d', 10000 + i), '00000', 100, 'K' || i,
  '类' || i, 10000 + i FROM n WHERE i <= 200;
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, CodeName, LongName, IndexID)
  SELECT printf('%05d%05d', 10000 + (i - 1) / 100 + 1, (i - 1) % 100 + 1), printf('%05d', 10000 + (i - 1) / 100 + 1), 0, 'D' || i,
  '分类单位' || i, 20000 + i FROM n WHERE i <= 20000;
-- 200,000 posted bills of the 5,000 partners over two years: three sales to each purchase.
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, CompanyID, OldAbolish, Abolish, SumTo, Summary)
  SELECT 1000000 + i, CASE WHEN i % 4 = 0 THEN 112 ELSE 115 END, 2, date('2024-01-01', '+' || (i % 730) || ' days'), 'B-' || i,
  printf('%05d', 1 + i % 5000), '00001', '00001', '00001', 'F', 'F', 100, '' FROM n;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 2000000 + i, BillID, BillType, Date, CASE WHEN BillType = 112 THEN '0000200001' ELSE '0000100005' END, ClientID, 100, 0, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 3000000 + i, BillID, BillType, Date, '0000100003', ClientID, CASE WHEN BillType = 112 THEN -40 ELSE 40 END, 1010, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 4000000 + i, BillID, BillType, Date, CASE WHEN BillType = 112 THEN '0000200001' ELSE '0000100005' END, ClientID, -40, 0, '00001'
  FROM n JOIN AAAAABG ON BillID = 1000000 + i;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 5000000 + i, BillID, BillType, Date, '000040000300006', ClientID, 5, 1011, '00001' FROM n JOIN AAAAABG ON BillID = 1000000 + i
  WHERE i % 10 = 0 AND BillType = 115;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 6000000 + i, BillID, BillType, Date, '0000100005', ClientID, -5, 0, '00001' FROM n JOIN AAAAABG ON BillID = 1000000 + i
  WHERE i % 10 = 0 AND BillType = 115;
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo)
  SELECT ClientID, '00001', SUM(CASE WHEN AccountID = '0000100005' THEN SumTo ELSE 0 END), SUM(CASE WHEN AccountID = '0000200001' THEN SumTo
  ELSE 0 END) FROM AAAAAAN WHERE AccountID IN ('0000100005', '0000200001') GROUP BY ClientID;
INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, InitReceiveSumTo) SELECT SelfID, '00001', IndexID % 97, IndexID % 13 FROM AAAAABY
  WHERE ParentID <> '00000';
-- The settlement list's 20,000 bills: a second company's sales of the classed partners, the same lines.
INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, PersonID, StockID, CompanyID, OldAbolish, Abolish, SumTo, Summary)
  SELECT 8000000 + i, 115, 2, date('2024-01-01', '+' || (i % 365) || ' days'), 'S-' || i,
  printf('%05d%05d', 10000 + (i - 1) / 100 + 1, (i - 1) % 100 + 1), '00001', '00001', '00002', 'F', 'F', 100, '' FROM n WHERE i <= 20000;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 8100000 + i, BillID, 115, Date, '0000100005', ClientID, 100, 0, '00002' FROM n JOIN AAAAABG ON BillID = 8000000 + i WHERE i <= 20000;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 8200000 + i, BillID, 115, Date, '0000100003', ClientID, 40, 1010, '00002' FROM n JOIN AAAAABG ON BillID = 8000000 + i WHERE i <= 20000;
INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, Orientation, CompanyID)
  SELECT 8300000 + i, BillID, 115, Date, '0000100005', ClientID, -40, 0, '00002' FROM n JOIN AAAAABG ON BillID = 8000000 + i WHERE i <= 20000;
COMMIT;
ANALYZE;
)"));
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
    const double built = bench::bestMs(1, [&] { build(direct); });
    std::printf("account set built in %.0f ms\n", built);

    bench::ServerLink link(server.port());
    if (!bench::logInAdmin(link, server.accountSet()))
        return 1;
    const QString op = QStringLiteral("00000"), co = QStringLiteral("00001");
    TClientDataSet ds;
    ds.RemoteServer = &link.conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    auto fetched = [&] {
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };

    const QString from = QStringLiteral("2024-01-01"), to = QStringLiteral("2025-12-31");
    run({"1071 analysis, 5,000 partners, 200,000 bills",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryPartnerAnalysis, op, co, from, to, Var(r));
             return fetched() - 20000; // the 20,000 classed partners have no lines of this company
         },
         QStringLiteral("SELECT ClientID, SUM(CASE WHEN AccountID = '0000100005' THEN SumTo ELSE 0 END), SUM(CASE WHEN AccountID = "
                        "'0000200001' THEN SumTo ELSE 0 END), SUM(CASE WHEN Orientation = 1010 THEN SumTo ELSE 0 END), SUM(CASE WHEN "
                        "Orientation = 1011 THEN SumTo ELSE 0 END) FROM AAAAAAN WHERE Date >= ? AND ClientID <> '' AND CompanyID LIKE "
                        "'00001%' AND (AccountID IN ('0000100005', '0000200001', '0000200007', '0000100011') OR Orientation IN (1010, "
                        "1011)) GROUP BY ClientID"),
         {from}, "< 1500 ms, <= 3"},
        direct.handle());
    std::printf("  check: partner 00004's receivable %s (expected %s)\n",
                qPrintable(direct.scalar(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = '00004'")).toString()),
                qPrintable(direct.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE ClientID = '00004' AND AccountID = "
                                                        "'0000100005'"))
                               .toString()));

    run({"1110 balances tree, 20,000 partners",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryClientBalances, op, QString(), Var(r));
             return fetched();
         },
         QStringLiteral("SELECT T.SelfID, T.ParentID, T.NodeSum, T.CodeName, T.LongName, T.Telephone, T.MovePhone, T.Address, "
                        "T.BankACount, T.AreaID, W.ReceiveSumTo, W.PayableSumTo, W.PreReceiveSumTo, W.PrePayableSumTo, "
                        "W.InitReceiveSumTo, W.InitPayableSumTo, W.InitPreReceiveSumTo, W.InitPrePayableSumTo FROM AAAAABY T LEFT JOIN "
                        "AAAAABW W ON W.ClientID = T.SelfID AND W.CompanyID = '00001' WHERE T.SelfID <> '00000' AND T.Deleted = 0 "
                        "ORDER BY T.SelfID"),
         {}, "< 300 ms, <= 2"},
        direct.handle());
    // The set holds balance rows of one company, so the baseline's join gives each partner what
    // the call sums over all companies; a class's sum is the call's own.
    auto figure = [&](const QString& id, const QString& field) {
        return ds.Locate(QStringLiteral("SelfID"), id) ? ds.FieldValues(field).toString() : QStringLiteral("(no row)");
    };
    std::printf("  check: partner 1000100001's receivable %s (expected %s), class 10001's receivable %s, opening %s (expected %s, %s)\n",
                qPrintable(figure(QStringLiteral("1000100001"), QStringLiteral("ReceiveSumTo"))),
                qPrintable(direct.scalar(QStringLiteral("SELECT SUM(ReceiveSumTo) FROM AAAAABW WHERE ClientID = '1000100001'")).toString()),
                qPrintable(figure(QStringLiteral("10001"), QStringLiteral("ReceiveSumTo"))),
                qPrintable(figure(QStringLiteral("10001"), QStringLiteral("InitReceiveSumTo"))),
                qPrintable(direct.scalar(QStringLiteral("SELECT SUM(ReceiveSumTo) FROM AAAAABW WHERE ClientID LIKE '10001_%'")).toString()),
                qPrintable(direct.scalar(QStringLiteral("SELECT SUM(InitReceiveSumTo) FROM AAAAABW WHERE ClientID LIKE '10001_%'")).toString()));

    run({"1159 settlement list, 20,000 bills",
         [&] {
             int r = -1;
             link.intf.Invoke(disp::QueryUnsettledBills, op, QStringLiteral("00002"), QString(), QString(), from, to, 0, 0, 0, Var(r));
             return fetched();
         },
         QStringLiteral("SELECT G.BillID, G.BillType, G.Number, G.Date, G.ClientID, G.Summary, G.Memo, L.E, L.Pay FROM AAAAABG G JOIN "
                        "(SELECT BillID, SUM(CASE WHEN AccountID = '0000100005' THEN SumTo ELSE 0 END) AS E, SUM(CASE WHEN Orientation "
                        "= 1010 THEN SumTo ELSE 0 END) AS Pay FROM AAAAAAN WHERE CompanyID LIKE '00002%' GROUP BY BillID) L ON "
                        "L.BillID = G.BillID WHERE G.Draft = 2 AND G.OldAbolish <> 'T' AND G.CompanyID LIKE '00002%' ORDER BY G.Date, "
                        "G.BillID"),
         {}, "< 500 ms, <= 2"},
        direct.handle());
    return 0;
}
