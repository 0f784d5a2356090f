// The picker's server calls on 100,000 wares, each call and fetch through the client's wire
// classes beside a baseline stepped directly in SQLite in the same run: the root level and a
// class of wares beside the same SELECT; the searches (pinyin prefix, code fragment, name
// fragment) and the direct look-up by barcode beside the indexed SELECT that finds the same rows;
// and the server's part of the look-up beside a bare loopback echo. Also the time the fixture
// takes to write the wares.
#include "BenchTiming.h"
#include "LoopbackEcho.h"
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
    QString pinyinEnd = pinyin.toUpper();
    pinyinEnd.back() = QChar(pinyinEnd.back().unicode() + 1);
    // A code fragment of the hundred wares W0002xx, and three characters of the first ware's name.
    const QString codePart = QStringLiteral("W0002");
    const QString namePart = fx.wareName.left(3);
    // The filter search with one text in one slot (0 quick search, 1 code, 2 full name).
    auto search = [&](int slot, const QString& text) {
        QStringList t(7);
        t[slot] = text;
        int r = -1;
        intf.Invoke(disp::SearchSelectBasic, op, op, t[0], t[1], t[2], t[3], t[4], t[5], t[6], QStringLiteral("AAAAAFT"), 0, QString(),
                    QString(), QString(), 0, Var(r));
        return fetch();
    };
    struct Case
    {
        const char* name;
        std::function<int()> call;
        QString sql;
        QStringList binds;
        const char* aim = "< 100 ms";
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
         {fx.someClass}, "< 100 ms"},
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
         {fx.someClass, fx.stores[0]}, "< 100 ms"},
        {"SearchSelectBasic pinyin prefix",
         [&] { return search(0, pinyin); },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND upper(rtrim(T.Bopomofo, ' ')) >= ?1 AND upper(rtrim(T.Bopomofo, ' ')) < ?2 "
                        "ORDER BY T.ParentID, T.OrderNo, T.SelfID")
             .arg(live),
         {pinyin.toUpper(), pinyinEnd}, "< 5 ms"},
        {"SearchSelectBasic code fragment",
         [&] { return search(1, codePart); },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND T.rowid IN (SELECT rowid FROM tv_text_AAAAAFT WHERE tv_text_AAAAAFT "
                        "MATCH ?1) ORDER BY T.ParentID, T.OrderNo, T.SelfID")
             .arg(live),
         {QStringLiteral("{CodeName} : \"%1\"").arg(codePart)}, "< 5 ms"},
        {"SearchSelectBasic name fragment",
         [&] { return search(2, namePart); },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE %1 AND T.rowid IN (SELECT rowid FROM tv_text_AAAAAFT WHERE tv_text_AAAAAFT "
                        "MATCH ?1) ORDER BY T.ParentID, T.OrderNo, T.SelfID")
             .arg(live),
         {QStringLiteral("{LongName} : \"%1\"").arg(namePart)}, "< 20 ms"},
        {"FindBasicRecord by barcode",
         [&] {
             int r = -1;
             intf.Invoke(disp::FindBasicRecord, op, op, QStringLiteral("AAAAAFT"), QStringLiteral("8"), fx.wareBarcode, 0, QString(),
                         Var(r));
             return fetch();
         },
         QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE T.BarCode = ? AND T.NodeSum = 0 AND T.isStop = 0 AND T.Deleted = 0"),
         {fx.wareBarcode}, "< 2 ms"},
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
    {
        // The server's part of a direct look-up: the call alone, without fetching its row. The
        // look-up must find its one ware, and the echo must answer, or the ratio means nothing.
        int found = -1;
        intf.Invoke(disp::FindBasicRecord, op, op, QStringLiteral("AAAAAFT"), QStringLiteral("8"), fx.wareBarcode, 0, QString(), Var(found));
        if (found != 1) {
            std::fprintf(stderr, "the look-up by barcode found %d wares, not 1\n", found);
            return 1;
        }
        bench::LoopbackEcho echo;
        std::vector<double> echoes;
        for (int i = 0; i < 5; ++i)
            echoes.push_back(echo.roundTripUs(2000, 1) / 1000);
        std::sort(echoes.begin(), echoes.end());
        const double echoMs = echoes[2];   // the median of five, as the look-up's
        if (!(echoMs > 0)) {
            std::fprintf(stderr, "the loopback echo did not answer\n");
            return 1;
        }
        const double lookupMs = bench::medianMs(5, [&] {
            for (int i = 0; i < 100; ++i) {
                int r = -1;
                intf.Invoke(disp::FindBasicRecord, op, op, QStringLiteral("AAAAAFT"), QStringLiteral("8"), fx.wareBarcode, 0, QString(),
                            Var(r));
            }
        }) / 100;
        std::printf("FindBasicRecord call alone %.3f ms   bare loopback echo %.3f ms   ratio %.2f (aim <= 3; medians of 5)\n", lookupMs, echoMs,
                    lookupMs / echoMs);
    }
    for (const Case& k : cases) {
        int rows = 0, directRows = 0;
        k.call();   // warm the server's statement cache and the page cache
        const double callMs = bestMs(7, [&] { rows = k.call(); });
        const double directMs = bestMs(7, [&] { directRows = step(k.sql, k.binds); });
        std::printf("%-34s %6d rows %8.2f ms   direct SQLite %6d rows %8.2f ms   ratio %.2f (aim %s)\n", k.name, rows, callMs,
                    directRows, directMs, callMs / std::max(directMs, 1e-3), k.aim);
    }
    return sink == 42 ? 1 : 0;
}
