// Call and fetch costs between Merxdesk and TarvoServer, each beside its raw baseline in the
// same run: a trivial call against a bare loopback echo of the same frame, and fetching
// 100,000 rows x 10 columns into a client dataset against stepping the same SELECT in SQLite.
#include "BenchTiming.h"
#include "LoopbackEcho.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QCoreApplication>
#include <cstdio>

using bench::bestUs;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // "call" or "fetch" runs that part alone (for a profiler); no argument runs both.
    const QString only = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    const bool calls_ = only.isEmpty() || only == QLatin1String("call");
    const bool fetches = only.isEmpty() || only == QLatin1String("fetch");
    testkit::TestServer server;
    // The benchmark measures transport, not the login: it talks to the server without one.
    server.serveWithoutLogin();

    // --- Round trip of a trivial call beside a bare echo of the same frame.
    const int calls = calls_ ? 20000 : 1;
    double echoUs = 0;
    {
        bench::LoopbackEcho echo;
        echoUs = echo.roundTripUs(calls);
    }

    bench::ServerLink link(server.port());
    TSocketConnection& conn = link.conn;
    TAppServerIntf& intf = link.intf;
    const double callUs = bestUs(3, [&] {
        for (int i = 0; i < calls; ++i) {
            int code = -1;
            intf.Invoke(disp::CheckServerEdition, QStringLiteral("MV"), Var(code));
        }
    }) / calls;

    // --- Fetch of 100,000 rows x 10 columns.
    server.sql(QStringLiteral(
        "CREATE TABLE Big (SelfID VARCHAR(25), CodeName VARCHAR(30), LongName VARCHAR(60), Standard VARCHAR(40), "
        "Unit VARCHAR(10), Price NUMERIC, Qty NUMERIC, Amount NUMERIC, NodeSum INTEGER, Memo VARCHAR(100));"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO Big SELECT printf('%05d%05d', i / 1000, i % 1000), 'C' || i, '商品名称' || i, '规格' || (i % 50), '个', "
        "i * 0.37, i % 97, i * 0.37 * (i % 97), 0, '备注文字 ' || i FROM n;"));
    const QString select = QStringLiteral("SELECT SelfID, CodeName, LongName, Standard, Unit, Price, Qty, Amount, NodeSum, Memo FROM Big");

    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    qint64 sink = 0;
    const double directMs = bestUs(fetches ? 10 : 1, [&] { bench::stepEveryCell(direct.handle(), select, {}, &sink); }) / 1000.0;

    int code = -1;
    intf.Invoke(disp::CheckDatabase, server.accountSet(), Var(code), QString());
    TClientDataSet ds;
    ds.RemoteServer = &conn;
    ds.ProviderName = QStringLiteral("QueryProvider");
    const double fetchMs = bestUs(fetches ? 10 : 1, [&] {
        int r = -1;
        intf.Invoke(disp::ExecSQL, select, Var(r));
        ds.Close();
        ds.Open();
        sink += ds.RecordCount();
    }) / 1000.0;

    // The call that runs the query answers after its first row; the rest is stepped as the
    // dataset fetches it, in parts it decodes while the server steps the next.
    const double execMs = bestUs(3, [&] {
        int r = -1;
        intf.Invoke(disp::ExecSQL, select, Var(r));
    }) / 1000.0;
    std::printf("  of which the call that runs the query (to its first row) %.1f ms\n", execMs);
    std::printf("trivial call round trip      %8.2f us   bare loopback echo %8.2f us   ratio %.2f (aim <= 1.5)\n", callUs, echoUs,
                callUs / echoUs);
    std::printf("fetch 100000 x 10 into dataset %6.1f ms   direct SQLite step %6.1f ms   ratio %.2f (aim <= 1.3)\n", fetchMs,
                directMs, fetchMs / directMs);
    return sink == 42 ? 1 : 0;
}
