// The server's right checks, each figure beside its baseline:
// 1. a trivial method (GetConstant) called over the wire by a clerk, declared with a right he
//    holds (the check reads his cached rights string, the account set's change counter and
//    nothing more), beside the same calls with the method open to everyone; the administrator's
//    calls, whom no check reads anything for, are shown as well;
// 2. the record rights of the root of 100,000 wares set by the server's one call beside the
//    direct INSERT … SELECT on the file;
// 3. the picker for the clerk, over all 100,000 wares (a search every ware matches) and over one
//    class, with a record-rights row per ware beside the same without rows.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MasterDataFixture.h"
#include "MethodRegistry.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <cstdio>

using bench::bestMs;

namespace {

const QString kAdmin = QStringLiteral("00000");
const QString kClerk = QStringLiteral("00001");

struct Login
{
    bench::ServerLink link;
    Login(const testkit::TestServer& server, const QString& person, const QString& password) : link(server.port())
    {
        int code = -1;
        link.intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
        QString token;
        int result = -1;
        link.intf.Invoke(disp::VerifyPassword, person, password, Var(token), Var(result));
        if (code != 0 || result != 0)
            std::printf("log-in of %s failed (%d, %d)\n", qPrintable(person), code, result);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    constexpr int kWares = 100000;
    const testkit::MasterDataFixture fx = testkit::buildMasterDataFixture(server, kWares);
    QString limit(9100, QLatin1Char('0'));
    limit[574 * 7] = QLatin1Char('1');
    limit[308 * 7] = QLatin1Char('1');
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName) VALUES ('%1', '00000', 1, 'C1', 'clerk');"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('%1', '%2')").arg(kClerk, limit));

    Login admin(server, kAdmin, QString());
    int result = -1;
    admin.link.intf.Invoke(disp::UserRightOperation, kAdmin, kAdmin, 2, kClerk, QString(), QStringLiteral("pw"), Var(result));
    Login clerk(server, kClerk, QStringLiteral("pw"));

    // 1. A trivial method with and without the check.
    tarvo::MethodRegistry& registry = tarvo::MethodRegistry::instance();
    auto constant = [](Login& l, const QString& op) {
        return [&l, op] {
            for (int i = 0; i < 2000; ++i) {
                QString value;
                int r = -1;
                l.link.intf.Invoke(disp::GetConstant, op, op, QStringLiteral("ACCOUNT_CASH_BANK_ID"), Var(value), Var(r));
            }
        };
    };
    double without = 1e18, with = 1e18, administrator = 1e18;
    for (int round = 0; round < 5; ++round) {   // interleaved, so drift hits all alike
        registry.requireRight(disp::GetConstant, tarvo::MethodRight{});
        without = std::min(without, bestMs(3, constant(clerk, kClerk)));
        registry.requireRight(disp::GetConstant, 574, 1);
        with = std::min(with, bestMs(3, constant(clerk, kClerk)));
        administrator = std::min(administrator, bestMs(3, constant(admin, kAdmin)));
    }
    std::printf("trivial method, 2000 calls by the clerk: with the right check %.1f ms, baseline without it %.1f ms, ratio %.3f "
                "(aim <= 1.05); the administrator's %.1f ms\n",
                with, without, with / without, administrator);

    // 2. Record rights on the root of the wares: one call beside the direct INSERT … SELECT.
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    const double viaServer = bestMs(3, [&] {
        admin.link.intf.Invoke(disp::SetRecordRights, kClerk, QStringLiteral("AAAAAFT"), kAdmin, 1, 0, 1, 1, 1, Var(result));
        admin.link.intf.Invoke(disp::SetRecordRights, kClerk, QStringLiteral("AAAAAFT"), kAdmin, 1, 1, 1, 1, 1, Var(result));
    });
    const double directMs = bestMs(3, [&] {
        direct.exec(QStringLiteral("BEGIN; DELETE FROM AAAAAAM WHERE PersonID = '00001' AND TableName = 'AAAAAFT';"
                                   "INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete, CanData) "
                                   "SELECT '00001', 'AAAAAFT', SelfID, 1, 0, 1, 1, 1 FROM AAAAAFT; COMMIT;"
                                   "BEGIN; DELETE FROM AAAAAAM WHERE PersonID = '00001' AND TableName = 'AAAAAFT'; COMMIT;"));
    });
    std::printf("record rights on the root of %d wares (set and cleared): server %.0f ms, baseline direct INSERT ... SELECT %.0f ms, "
                "ratio %.2f (aim <= 2, < 1000 ms)\n",
                kWares, viaServer, directMs, viaServer / directMs);

    // 3. The picker's list of a class of wares for the clerk, with a row per ware and without.
    TClientDataSet ds;
    ds.RemoteServer = &clerk.link.conn;
    ds.ProviderName = QStringLiteral("BasicProvider");
    auto picker = [&] {
        int r = -1;
        clerk.link.intf.Invoke(disp::QuerySelectBasic, kClerk, kClerk, QStringLiteral("P"), fx.someClass, 0, QString(), QString(), QString(),
                               0, 0, Var(r));
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };
    int found = 0;
    auto everyWare = [&] {
        int r = -1;
        clerk.link.intf.Invoke(disp::SearchSelectBasic, kClerk, kClerk, QStringLiteral("W"), QString(), QString(), QString(), QString(),
                               QString(), QString(), QStringLiteral("AAAAAFT"), 0, QString(), QString(), QString(), 0, Var(r));
        ds.Close();
        ds.Open();
        found = ds.RecordCount();
    };
    const double plain = bestMs(5, picker);
    const double plainAll = bestMs(3, everyWare);
    const int plainFound = found;
    admin.link.intf.Invoke(disp::SetRecordRights, kClerk, QStringLiteral("AAAAAFT"), kAdmin, 1, 0, 1, 1, 1, Var(result));
    const double restricted = bestMs(5, picker);
    const double restrictedAll = bestMs(3, everyWare);
    std::printf("picker over every ware (%d and %d rows): with a rights row per ware %.1f ms, baseline without rows %.1f ms, "
                "ratio %.2f (aim <= 2)\n",
                found, plainFound, restrictedAll, plainAll, restrictedAll / plainAll);
    std::printf("picker, one class of wares: with a rights row per ware %.1f ms, baseline without rows %.1f ms, ratio %.2f (aim <= 2)\n",
                restricted, plain, restricted / plain);
    return 0;
}
