// The ware list window on 100,000 wares: list mode (every ware) asked of the server, fetched and
// written into the grid, and a search by name fragment the same way; beside each the ware
// SELECT stepped directly in SQLite in the same run, and the ratio.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TempHome.h"
#include "uBasicInfoList.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <cstdio>

using bench::medianMs;

// Puts two readers on one database file: the client's own window, logged in to a test server, and
// a second SQLite connection. The fixture must be built before the login and before the window
// opens, since both work on its wares. Lambdas leave their row counts in shared variables, so a
// count is that of the last run. A failed login, a window that does not open or a list count that
// differs from the baseline ends the run with 1.
int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to be set first;
    // the grid then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    constexpr int kWares = 100000;
    const testkit::MasterDataFixture fx = testkit::buildMasterDataFixture(server, kWares);
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "cannot log in to the test server\n");
        return 1;
    }
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    // The tables use a collation SQLite does not have by itself, so the direct connection needs it
    // before the ORDER BY statements run.
    tsql::installFunctions(direct.handle());
    qint64 sink = 0;
    const QString every = QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE T.Deleted = 0 AND T.SelfID <> '00000' AND T.NodeSum = 0 "
                                         "ORDER BY T.ParentID, T.OrderNo, T.SelfID");
    const QString fragment = fx.wareName.right(2);

    TfrmBasicInfo* w = ShowBasicInfoList(308, QLatin1Char('P'), QStringLiteral("00000"), 0);
    if (!w) {
        std::fprintf(stderr, "the ware list did not open\n");
        return 1;
    }
    std::printf("ware list window on %d wares (median of 5)\n", kWares);
    int rows = 0, directRows = 0;
    w->CurrentClassID.clear();   // list mode: every class
    const double listMs = medianMs(5, [&] {
        w->Reload();
        rows = w->LoadedCount;
    });
    // The server call and the fetch alone, without the grid.
    const double fetchMs = medianMs(5, [&] {
        int result = -1;
        DataModule1->TryCall(disp::OpenBasicTable, QStringLiteral("00000"), QStringLiteral("00000"), QStringLiteral("P"), QString(),
                             QString(), Var(result));
        // An open dataset would keep its old rows, so it is closed to make each run fetch again.
        w->BasicDataSet->Close();
        DataModule1->TryOpen(w->BasicDataSet);
    });
    std::printf("%-28s %17.1f ms (of the list mode above)\n", "  server call and fetch", fetchMs);
    const double listDirect = medianMs(5, [&] { directRows = bench::stepEveryCell(direct.handle(), every, {}, &sink); });
    // The ratio means something only if both sides read the same wares, so a differing or empty
    // count stops here.
    if (directRows <= 0 || directRows != rows) {
        std::fprintf(stderr, "baseline: the direct SELECT gave %d rows, the window %d\n", directRows, rows);
        return 1;
    }
    std::printf("%-28s %7d rows %9.1f ms   direct SQLite %7d rows %8.1f ms   ratio %.2f\n", "list mode into the grid", rows,
                listMs, directRows, listDirect, listMs / std::max(listDirect, 1e-3));

    w->SearchMode = true;
    // Clears the other search fields first, so that the name fragment alone narrows the list.
    w->SearchTexts.fill(QString());
    w->SearchTexts[2] = fragment;
    const double searchMs = medianMs(5, [&] {
        w->Reload();
        rows = w->LoadedCount;
    });
    const double searchDirect = medianMs(5, [&] {
        directRows = bench::stepEveryCell(direct.handle(),
                                          QStringLiteral("SELECT T.* FROM AAAAAFT T WHERE T.Deleted = 0 AND T.NodeSum = 0 "
                                                         "AND instr(T.LongName, ?) > 0 ORDER BY T.ParentID, T.OrderNo, T.SelfID"),
                                          {fragment}, &sink);
    });
    std::printf("%-28s %7d rows %9.1f ms   direct SQLite %7d rows %8.1f ms   ratio %.2f\n", "search by name fragment", rows,
                searchMs, directRows, searchDirect, searchMs / std::max(searchDirect, 1e-3));
    w->close();
    testkit::disconnectClient();
    SetExeDir(QString());
    // Using the sink in the exit code keeps the baseline's cell reads from being optimised away.
    return sink == 42 ? 2 : 0;
}
