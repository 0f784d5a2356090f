// Opening a stored 50-row bill with serial numbers in a small bill form on the base (create the
// window, lay out its grid, load master, rows and serials, show it) beside the bare server calls
// the load rests on (OpenBillMaster and OpenBillDetail with their fetches), in the same run.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "helper_testbill.h"
#include "uDataModule.h"
#include "uSysPublic_BillTypes.h"
#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    StoreTestBill(server, 900, 50);
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    constexpr int kReps = 15;
    int rows = 0;
    const double openMs = bench::bestMs(kReps, [&] {
        auto* f = new TfrmTestBill;
        f->ShowBill(112, 900, QLatin1Char('E'), QLatin1Char('B'));
        f->show();
        QApplication::processEvents();
        rows = f->RowsLoaded;
        delete f;
    });
    TClientDataSet ds(nullptr, QStringLiteral("VchDataSet"));
    ds.ProviderName = QStringLiteral("VchProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    QString tag;
    GetBillTableTag(QLatin1Char('B'), 112, tag);
    int fetched = 0;
    const double callsMs = bench::bestMs(kReps, [&] {
        int result = -1;
        DataModule1->Call(disp::OpenBillMaster, QStringLiteral("00000"), QStringLiteral("00000"), 900, Var(result));
        ds.Close();
        ds.Open();
        DataModule1->Call(disp::OpenBillDetail, QStringLiteral("00000"), QStringLiteral("00000"), tag, 900, Var(result));
        ds.Close();
        ds.Open();
        fetched = ds.RecordCount();
    });
    std::printf("open a stored %d-row bill in the form: %.2f ms (aim < 150)\n", rows, openMs);
    std::printf("bare OpenBillMaster + OpenBillDetail (%d rows): %.2f ms\n", fetched, callsMs);
    std::printf("ratio form / bare calls: %.1f\n", callsMs > 0 ? openMs / callsMs : 0.0);
    testkit::disconnectClient();
    return 0;
}
