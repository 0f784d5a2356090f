// The after-sale record list and the client service status query on a large account set:
// QueryServiceRecords with 50,000 complaints fetched into the list's dataset, beside the same
// SELECT stepped straight in SQLite (aim: < 1 s, within 2x); and the status query's mode 1 over
// 200,000 posted sale bills of 5,000 clients through ExecSQL, beside the same SQL in SQLite
// (aim: < 500 ms, within 1.5x).
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uServiceCalls.h"
#include "uServiceRecordRules.h"
#include <QApplication>
#include <cstdio>

// Seeds a test server's database in one transaction, logs the client in, and opens the same
// database file a second time, so that the client path and the direct SQLite path read identical
// rows. Three measurements follow: the complaint list, the status query for two conditions, and
// the exact sum against the built-in one. Each side is run five times through bench::bestMs, and
// both times are printed with their ratio. The aims are only printed: missing one does not change
// the exit code.
int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, because Qt picks its platform plugin there. A
    // value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    // The modulo terms spread the rows evenly: 10 complaints and 40 bills per client. Since 5000
    // is divisible by 4 but not by 3, one client's bills share a ServeCount while ServeTerm and
    // ServeDone rotate. B00002 gets i = 1, 5001, 10001 and so on: i % 4 is 1 each time, but i % 3
    // runs 1, 0, 2.
    server.sql(QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone, Address, ServiceID) "
        "SELECT printf('B%05d', i), '00000', '客户' || i, '联系人' || i, printf('010-6%07d', i), '地址' || i, '' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, Standard, WareType) "
        "SELECT printf('P%05d', i), '00000', '商品' || i, 'S' || i, 'T' || i FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
        "INSERT INTO tv_service_record (Kind, CompanyID, RecordTime, OperatorID, CodeName, AnswerTime, OverTime, ClientID, WareID, "
        "WareQty, Trouble, Resolvent, ServiceRenID) "
        "SELECT 'C', '00001', '2024-05-01 09:00:00', '00000', 'TS' || i, '2024-05-01 09:00:00', CASE WHEN i % 2 THEN '' ELSE "
        "'2024-05-02 09:00:00' END, printf('B%05d', 1 + i % 5000), printf('P%05d', 1 + i % 2000), 1, '问题' || i, '方法' || i, '00000' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, OldAbolish, ServeTerm, ServeCount, ServeDone, "
        "SumServeCount, ServeCharge) "
        "SELECT 100000 + i, 115, 2, 'XS' || i, '2024-01-01', printf('B%05d', 1 + i % 5000), '00001', '', CASE i % 3 WHEN 0 THEN '' "
        "WHEN 1 THEN '2025-01-01' ELSE '2024-01-01' END, i % 4, i % 3, i % 5, i % 2 FROM n;"
        "COMMIT;"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    // Has to precede the direct queries: tsql_sum is called on this handle further down.
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;
    constexpr int kReps = 5;

    // 1281 into the list's dataset, beside its SELECT straight.
    TClientDataSet rows(nullptr, QStringLiteral("QueryDataSet"));
    rows.ProviderName = QStringLiteral("QueryProvider");
    int fetched = 0;
    // One round covers the server call, the fetch into the dataset and the record count. The call
    // goes first because it selects what the following open fetches.
    const double list = bench::bestMs(kReps, [&] {
        QVariant result = -1;
        DataModule1->TryCall(disp::QueryServiceRecords, QStringLiteral("00000"), QStringLiteral("00001"), QStringLiteral("C"), Var(result));
        rows.Close();
        rows.RemoteServer = DataModule1->ComConnect;
        DataModule1->TryOpen(&rows);
        fetched = rows.RecordCount();
    });
    // All 50,000 seeded complaints pass the WHERE. The outer joins keep a complaint that has no
    // matching bill, client, ware or employee, and COALESCE turns the missing names into empty
    // text.
    const QString listSql = QStringLiteral(
        "SELECT R.IndexID, R.CodeName, R.ServerBillID, COALESCE(G.Number, '') AS ServerBillNumber, R.AnswerTime, R.OverTime, R.ClientID, "
        "COALESCE(C.LongName, ''), COALESCE(C.Address, ''), COALESCE(C.Linkman, ''), COALESCE(C.Telephone, ''), R.WareID, "
        "COALESCE(W.LongName, ''), COALESCE(W.Standard, ''), COALESCE(W.WareType, ''), R.WareQty, R.WareDate, R.WareSerial, R.Trouble, "
        "R.Resolvent, R.Approve, R.Opinion, R.Memo, R.ServiceRenID, COALESCE(E.LongName, ''), COALESCE(O.LongName, ''), 0, R.RecordTime "
        "FROM tv_service_record R LEFT JOIN AAAAABG G ON G.BillID = R.ServerBillID AND R.ServerBillID <> 0 "
        "LEFT JOIN AAAAABY C ON C.SelfID = R.ClientID LEFT JOIN AAAAAFT W ON W.SelfID = R.WareID "
        "LEFT JOIN AAAAADG E ON E.SelfID = R.ServiceRenID LEFT JOIN AAAAADG O ON O.SelfID = R.OperatorID "
        "WHERE R.Kind = 'C' AND R.CompanyID LIKE '00001%' ORDER BY R.IndexID");
    const double listStraight = bench::bestMs(kReps, [&] { bench::stepEveryCell(direct.handle(), listSql, {}, &sink); });
    // A ratio of 0.00 means that the baseline time was not above zero, not that the list was fast.
    std::printf("1281 QueryServiceRecords, %d complaints into the list: %8.2f ms (aim < 1000), straight SQLite %8.2f ms, ratio %.2f (aim <= 2)\n",
                fetched, list, listStraight, listStraight > 0 ? list / listStraight : 0.0);

    // The status query's mode 1 ("全部" and "还有免费服务"), through ExecSQL, beside the same SQL rewritten for SQLite.
    for (int item : {servicerecords::ciAll, servicerecords::ciFreeLeft}) {
        // The date lies between the two seeded ServeTerm values, 2024-01-01 and 2025-01-01, so the
        // bills include terms on both sides of it as well as empty ones.
        const QString cond = servicerecords::ConditionText(item, QStringLiteral("2024-06-01"));
        const QString sql = servicerecords::ComplexionSql(1, cond, QString(), QString(), QString());
        int clients = 0;
        TClientDataSet ds(nullptr, QStringLiteral("SQLDataSet"));
        ds.ProviderName = QStringLiteral("QueryProvider2");
        ds.RemoteServer = DataModule1->ComConnect;
        const double viaServer = bench::bestMs(kReps, [&] {
            services::ExecSQLInto(&ds, sql);
            clients = ds.RecordCount();
        });
        QString straightSql = sql;
        // SQLite has no two-argument ISNULL function, so ISNULL(x, 0) becomes IFNULL(x, 0). The
        // match is case-sensitive and needs the bracket directly after the name; the rest of the
        // SQL must already be valid in SQLite.
        straightSql.replace(QStringLiteral("ISNULL("), QStringLiteral("IFNULL("));
        const double straight = bench::bestMs(kReps, [&] { bench::stepEveryCell(direct.handle(), straightSql, {}, &sink); });
        std::printf("status mode 1 item %d, %d clients of 200,000 sale bills: %8.2f ms (aim < 500), straight SQLite %8.2f ms, ratio %.2f (aim <= 1.5)\n",
                    item, clients, viaServer, straight, straight > 0 ? viaServer / straight : 0.0);
    }
    // The layer's exact SUM by itself over the 200,000 bills, whole and fractional amounts,
    // beside SQLite's floating SUM of the same values.
    for (const char* x : {"ServeCount", "ServeCount + ServeDone / 8.0"}) {
        const QString of = QStringLiteral(" FROM AAAAABG WHERE BillType = 115");
        const double exact = bench::bestMs(kReps, [&] {
            // Runs on the direct handle, so no server or network time is included. Dividing by 8.0
            // forces real division: the bill with i = 5 has ServeCount 1 and ServeDone 2, giving
            // 1.25.
            bench::stepEveryCell(direct.handle(), QStringLiteral("SELECT tsql_sum(%1)").arg(QLatin1String(x)) + of, {}, &sink);
        });
        const double floating = bench::bestMs(kReps, [&] {
            bench::stepEveryCell(direct.handle(), QStringLiteral("SELECT SUM(%1)").arg(QLatin1String(x)) + of, {}, &sink);
        });
        std::printf("exact SUM(%s) over 200,000 bills: %8.2f ms, SQLite's SUM %8.2f ms, ratio %.2f\n", x, exact, floating,
                    floating > 0 ? exact / floating : 0.0);
    }
    testkit::disconnectClient();
    // Gives exit code 0 unless sink is exactly -1; reading it here also makes the value gathered
    // by the direct runs count as used.
    return sink == -1;
}
