// Loading a stored 200-row sales order into the order form, beside the two SELECTs its load rests
// on (the master's and the rows', as OpenBillMaster and OpenBillDetail run them) stepped directly
// in SQLite in the same run. Aim: at most 3x the SELECTs and under 150 ms.
// Timed: LoadBill of the order into an open form (the master and rows calls with their fetches,
// the head, the grid filled) and the grid painted. Shown beside it for where the time goes: the
// same two calls from the client's wire classes, and the form opened from nothing to its first
// paint. The baseline and the load run in turn, a pair at a time.
#include "BenchTiming.h"
#include "BillStore.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "UnitText.h"
#include "uBaseRecord.h"
#include "uBill_OrderForm.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysPublic_BillTypes.h"
#include <QApplication>
#include <QPixmap>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    // Twenty wares, a store, a client; a box unit on every fourth ware.
    server.sql(QStringLiteral(
        "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', 'client');"
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
        "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', 'box');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0, Standard, BrandName) "
        "SELECT printf('W%02d', i), '00000', printf('C%02d', i), 'ware ' || i, 0, 'pc', 'std ' || i, 'brand' FROM n;"
        "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) "
        "SELECT SelfID, 1, 'U2', 'box', 12 FROM AAAAAFT WHERE SelfID IN ('W04', 'W08', 'W12', 'W16', 'W20')"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    constexpr int kRows = 200, kType = 114;
    // The order: two rows entered in the form and saved, 198 more stored beside them.
    qint64 id = 0;
    {
        auto* f = new TfrmBillOrderForm(nullptr);
        f->ShowBill(kType, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->ClientID = QStringLiteral("C1");
        f->object_edit->setText(QStringLiteral("client"));
        f->StockID = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("store"));
        for (int r = 1; r <= 2; ++r) {
            TBaseRecord w;
            w.SelfID = QStringLiteral("W%1").arg(r, 2, 10, QLatin1Char('0'));
            w.CodeName = w.LongName = w.SelfID;
            f->SetRowWare(w, r);
            f->MainGrid->SetCellByColID(BillColQuantity, r, QStringLiteral("3"));
            f->MainGrid->SetCellByColID(BillColPrice, r, QStringLiteral("10"));
        }
        f->CurCol = -1;
        if (f->SaveBill(0) != 1) {
            std::fprintf(stderr, "the order was not stored\n");
            return 1;
        }
        delete f;
        id = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABJ")).toLongLong();
        server.sql(QStringLiteral(
                       "WITH RECURSIVE n(i) AS (SELECT 3 UNION ALL SELECT i + 1 FROM n WHERE i < %2) "
                       "INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, StockID, Quantity, Price, SumTo, Discount, "
                       "DiscountPrice, DiscountSumTo, TaxPrice, TaxSumTo, Orientation, UnitRate, Memo) "
                       "SELECT 100000 + i, %1, %3, 'W' || substr('0' || (1 + i % 20), -2), 'K1', i, 2.5, 2.5 * i, 1, 2.5, 2.5 * i, 2.5, "
                       "2.5 * i, 1001, 1, 'row ' || i FROM n")
                       .arg(id)
                       .arg(kRows)
                       .arg(kType));
    }
    // Every row on one of the wares (a '%' placeholder of arg() must not eat the ware's code).
    const int onWares = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAX R JOIN AAAAAFT P ON P.SelfID = R.WareID WHERE R.BillID = ?"), {id}).toInt();
    if (onWares != kRows) {
        std::fprintf(stderr, "%d of the %d rows are on a stored ware\n", onWares, kRows);
        return 1;
    }
    constexpr int kReps = 21;

    // The baseline: the two SELECTs stepped on a direct connection, every cell read.
    tarvo::Db direct;
    direct.open(server.databaseFile(), false);
    tsql::installFunctions(direct.handle());
    tarvo::engine::installUnitQuantityText(direct);
    QVariantList masterBinds, rowBinds;
    QString tag;
    GetBillTableTag(QLatin1Char('D'), kType, tag);
    const QString masterSql = tarvo::engine::billMasterSelect(direct, -id, masterBinds);
    const QString rowSql = tarvo::engine::billDetailSelect(direct, tag, id, rowBinds);
    qint64 sink = 0;
    int masterRows = 0, rowRows = 0;
    auto stepped = [&] {
        masterRows = bench::stepEveryCellOf(direct.handle(), masterSql, masterBinds, &sink);
        rowRows = bench::stepEveryCellOf(direct.handle(), rowSql, rowBinds, &sink);
    };
    stepped();   // warm
    if (masterRows != 1 || rowRows != kRows) {
        std::fprintf(stderr, "the baseline read %d master and %d rows\n", masterRows, rowRows);
        return 1;
    }

    // The form: one window, the order loaded again and again, the grid painted each time. Each
    // load runs right after a run of the baseline, so that both see the machine alike.
    auto* f = new TfrmBillOrderForm(nullptr);
    f->ShowBill(kType, int(id), QLatin1Char('E'), QLatin1Char('B'));
    f->resize(1000, 700);
    f->grab();
    int loaded = 0;
    std::vector<double> selects, loads, ratios;
    for (int k = 0; k < kReps; ++k) {
        selects.push_back(bench::medianMs(1, stepped));
        loads.push_back(bench::medianMs(1, [&] {
            f->LoadBill(kType, int(id), QLatin1Char('B'));
            f->MainGrid->grab();
            loaded = f->LoadedRows;
        }));
        ratios.push_back(selects.back() > 0 ? loads.back() / selects.back() : 0.0);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double selectMs = median(selects), loadMs = median(loads);
    const double loadOnlyMs = bench::medianMs(kReps, [&] { f->LoadBill(kType, int(id), QLatin1Char('B')); });
    if (loaded != kRows) {
        std::fprintf(stderr, "the form loaded %d rows\n", loaded);
        return 1;
    }
    delete f;

    // For where the time goes: the two calls from the wire client, and a whole open.
    TClientDataSet ds(nullptr, QStringLiteral("VchDataSet"));
    ds.ProviderName = QStringLiteral("VchProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    int fetched = 0;
    const double callsMs = bench::medianMs(kReps, [&] {
        int result = -1;
        DataModule1->Call(disp::OpenBillMaster, QStringLiteral("00000"), QStringLiteral("00000"), int(-id), Var(result));
        ds.Close();
        ds.Open();
        DataModule1->Call(disp::OpenBillDetail, QStringLiteral("00000"), QStringLiteral("00000"), tag, int(id), Var(result));
        ds.Close();
        ds.Open();
        fetched = ds.RecordCount();
    });
    // MERX_SHOT_DIR set: the painted window is kept there, to see what is measured.
    const QString shots = qEnvironmentVariable("MERX_SHOT_DIR");
    const double openMs = bench::medianMs(kReps, [&] {
        auto* g = new TfrmBillOrderForm(nullptr);
        g->ShowBill(kType, int(id), QLatin1Char('E'), QLatin1Char('B'));
        const QPixmap painted = g->grab();
        if (!shots.isEmpty())
            painted.save(shots + QStringLiteral("/orderload_open.png"));
        delete g;
    });
    std::printf("load a stored %d-row order (1092, 1093, head, grid) and paint the grid: %.2f ms (aim < 150)\n", loaded, loadMs);
    std::printf("the two SELECTs stepped in SQLite: %.2f ms\n", selectMs);
    std::printf("ratio load / SELECTs: %.2f (aim <= 3); pairs run back to back: median %.2f, %.2f to %.2f\n",
                selectMs > 0 ? loadMs / selectMs : 0.0, median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("of which the load without the paint: %.2f ms\n", loadOnlyMs);
    std::printf("the same two calls from the wire client (%d rows): %.2f ms\n", fetched, callsMs);
    std::printf("a new window opened on the order to its first paint: %.2f ms\n", openMs);
    testkit::disconnectClient();
    return 0;
}
