// The picker's server calls on 100,000 wares, each call and fetch through the client's wire
// classes beside the same SELECT stepped directly in SQLite in the same run: the root level,
// a class of wares, a pinyin-prefix quick search and a direct look-up by barcode. Also the time
// the fixture takes to write the wares.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "MasterDataFixture.h"
#include "ServerLink.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;
using bench::bestMs;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();

    constexpr int kWares = 100000;
    const auto t0 = Clock::now();
    const testkit::MasterDataFixture fx = testkit::buildMasterDataFixture(server, kWares);
    const double buildMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (app.arguments().contains(QStringLiteral("--fixture-only"))) {
        std::printf("fixture: %d wares written in %.0f ms (aim < 2000)\n", kWares, buildMs);
        return 0;
    }

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;
    auto step = [&](const QString& sql, const QStringList& binds) { return bench::stepEveryCell(direct.handle(), sql, binds, &sink); };

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("BasicProvider");
    const QString op = QStringLiteral("00000");
    auto fetch = [&] {
        ds.Close();
        ds.Open();
        return ds.RecordCount();
    };

    const QString live = QStringLiteral("T.SelfID <> '00000' AND T.Deleted = 0 AND T.isStop = 0");
    const QString pinyin = fx.warePinyin.left(2);
    const QString pattern = QLatin1Char('%') + pinyin + QLatin1Char('%');
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QString sql;
        QStringList binds;
    };
    const Case cases[] = {
        {"QuerySelectBasic root level",
         [&] {
             int r = -1;
             intf.Invoke(disp::QuerySelectBasic, op, op, QStringLiteral("P"), op, 0, QString(), QString(), QString(), 0, 0, Var(r));
             return fetch();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND T.ParentID = ? ORDER BY T.OrderNo, T.SelfID").arg(live), {op}},
        {"QuerySelectBasic class of wares",
         [&] {
             int r = -1;
             intf.Invoke(disp::QuerySelectBasic, op, op, QStringLiteral("P"), fx.someClass, 0, QString(), QString(), QString(), 0, 0,
                         Var(r));
             return fetch();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND T.ParentID = ? ORDER BY T.OrderNo, T.SelfID").arg(live),
         {fx.someClass}},
        {"QuerySelectStock class, store 1",
         [&] {
             int r = -1;
             intf.Invoke(disp::QuerySelectStock, op, op, QStringLiteral("P"), fx.someClass, fx.stores[0], QString(), QString(),
                         QString(), QString(), QString(), QString(), QString(), QString(), 0, 0, 0, QString(), 0, Var(r));
             return fetch();
         },
         QStringLiteral("SELECT T.*, COALESCE((SELECT SUM(Y.Quantity) FROM AAAAAEY Y WHERE Y.WareID >= T.SelfID AND Y.WareID < "
                        "T.SelfID || '~' AND Y.StockType = 0 AND Y.StockID >= ?2 AND Y.StockID < ?2 || '~'), 0) AS Quantity "
                        "FROM AAAAAFT T WHERE %1 AND T.ParentID = ?1 ORDER BY T.OrderNo, T.SelfID")
             .arg(live),
         {fx.someClass, fx.stores[0]}},
        {"SearchSelectBasic pinyin prefix",
         [&] {
             int r = -1;
             intf.Invoke(disp::SearchSelectBasic, op, op, pinyin, QString(), QString(), QString(), QString(), QString(), QString(),
                         QStringLiteral("AAAAAFT"), 0, QString(), QString(), QString(), 0, Var(r));
             return fetch();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND (T.CodeName LIKE ?1 ESCAPE '\\' OR T.LongName LIKE ?1 ESCAPE '\\' "
                        "OR T.Bopomofo LIKE ?2 ESCAPE '\\' OR T.BarCode = ?3 OR T.ShortName LIKE ?1 ESCAPE '\\') "
                        "ORDER BY T.ParentID, T.OrderNo, T.SelfID")
             .arg(live),
         {pattern, pinyin + QLatin1Char('%'), pinyin}},
        {"FindBasicRecord by barcode",
         [&] {
             int r = -1;
             intf.Invoke(disp::FindBasicRecord, op, op, QStringLiteral("AAAAAFT"), QStringLiteral("8"), fx.wareBarcode, 0, QString(),
                         Var(r));
             return fetch();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE T.BarCode = ? AND T.NodeSum = 0 AND T.isStop = 0 AND T.Deleted = 0"),
         {fx.wareBarcode}},
    };

    // What any call costs: the round trip of a trivial one, for the small answers below.
    const double tripMs = bestMs(7, [&] {
        for (int i = 0; i < 100; ++i) {
            int r = -1;
            intf.Invoke(disp::CheckServerEdition, QStringLiteral("MV"), Var(r));
        }
    }) / 100;
    std::printf("fixture: %d wares written in %.0f ms (aim < 2000)\n", kWares, buildMs);
    std::printf("round trip of a trivial call %.3f ms (part of every call below)\n", tripMs);
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        k.call();   // warm the server's statement cache and the page cache
        const double callMs = bestMs(7, [&] { rows = k.call(); });
        const double directMs = bestMs(7, [&] { directRows = step(k.sql, k.binds); });
        std::printf("%-34s %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f (aim < 100 ms, <= 2)\n", k.name, rows,
                    callMs, directRows, directMs, callMs / std::max(directMs, 1e-3));
    }
    return sink == 42 ? 1 : 0;
}
