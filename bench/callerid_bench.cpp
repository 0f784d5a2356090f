// Finding the caller of an incoming call (the three SELECTs of the caller-ID window through
// ExecSQL: clients by telephone or mobile, CRM contacts, earlier calls) over 100,000 clients,
// 20,000 CRM contacts and 200,000 calls, beside the same three look-ups stepped straight in
// SQLite on the account set's file, in the same run, then each SELECT alone. Aim: < 100 ms, within
// 2x of the direct one.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uCallerLookup.h"
#include "uDataModule.h"
#include "uServiceCalls.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(QStringLiteral(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone, MovePhone) "
        "SELECT printf('B%06d', i), '00000', '客户' || i, '联系人' || i, printf('010-6%07d', i), printf('139%08d', i) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO AAAAACG (SelfID, ParentID, LongName, Linkman, Telephone, MovePhone) "
        "SELECT printf('C%06d', i), '00000', '潜在' || i, '联系' || i, printf('0755-7%07d', i), printf('137%08d', i) FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
        "INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, ClientID, ClientType, LinkMan) "
        "SELECT '00001', '2024-03-01 08:00:00', printf('400%07d', i % 50000), CASE WHEN i % 3 = 0 THEN printf('C%06d', 1 + i % 20000) ELSE '' END, "
        "CASE WHEN i % 3 = 0 THEN 2 ELSE 0 END, '来电' || i FROM n;"
        "COMMIT;"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;
    // The same look-ups written for SQLite, stopping at the first that finds a row.
    const QString direct1 = QStringLiteral("SELECT SelfID, LinkMan, LongName AS ClientName FROM AAAAABY WHERE instr(Telephone, ?1) > 0 OR instr(MovePhone, ?1) > 0 LIMIT 1");
    const QString direct2 = QStringLiteral("SELECT SelfID, LinkMan, LongName AS ClientName FROM AAAAACG WHERE instr(Telephone, ?1) > 0 OR instr(MovePhone, ?1) > 0 LIMIT 1");
    const QString direct3 = QStringLiteral(
        "SELECT A.ClientID, IFNULL(A.LinkMan,'') AS LinkMan, ClientType, IFNULL(CASE ClientType WHEN 0 THEN '' WHEN 1 THEN B.LongName "
        "WHEN 2 THEN C.LongName END,'') AS ClientName FROM AAAAACO A LEFT JOIN AAAAABY B ON A.ClientID = B.SelfID LEFT JOIN AAAAACG C "
        "ON A.ClientID = C.SelfID WHERE (A.Telephone = ?1) AND (ClientID <> '') LIMIT 1");
    const auto directLookup = [&](const QString& number) {
        for (const QString& sql : {direct1, direct2, direct3})
            if (bench::stepEveryCell(direct.handle(), sql, {number}, &sink) > 0)
                return true;
        return false;
    };
    struct Case
    {
        const char* what;
        QString number;
    };
    const Case cases[] = {
        {"a client's mobile, late in the table", QStringLiteral("13900099999")},
        {"a CRM contact (two SELECTs)", QStringLiteral("0755-70019999")},
        {"a number known from earlier calls (three)", QStringLiteral("4000049998")},
        {"an unknown number (three, nothing found)", QStringLiteral("88888888")},
    };
    constexpr int kReps = 7;
    for (const Case& c : cases) {
        bool found = false, foundDirect = false;
        const double viaServer = bench::bestMs(kReps, [&] { found = FindCallerClient(c.number, DataModule1->QueryDataSet2).Found; });
        const double straight = bench::bestMs(kReps, [&] { foundDirect = directLookup(c.number); });
        std::printf("%-44s through ExecSQL %7.2f ms (aim < 100), straight SQLite %7.2f ms, ratio %.2f (aim <= 2)%s\n", c.what, viaServer,
                    straight, straight > 0 ? viaServer / straight : 0.0, found == foundDirect ? "" : "  MISMATCH");
    }
    // Each SELECT alone, to see where the time goes: a number that no step finds, so every
    // step reads its whole table.
    const QString none = QStringLiteral("88888888");
    const QString directSql[] = {direct1, direct2, direct3};
    for (int step = 1; step <= 3; ++step) {
        const double viaServer = bench::bestMs(kReps, [&] { services::ExecSQLInto(DataModule1->QueryDataSet2, CallerLookupSql(step, none)); });
        const double straight = bench::bestMs(kReps, [&] { bench::stepEveryCell(direct.handle(), directSql[step - 1], {none}, &sink); });
        std::printf("  SELECT %d alone: through ExecSQL %7.2f ms, straight SQLite %7.2f ms\n", step, viaServer, straight);
    }
    testkit::disconnectClient();
    return sink == -1;
}
