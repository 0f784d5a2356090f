// The stock-change form, each measurement beside its baseline in the same run:
// 1. Opening a stored 50-row loss bill (133) with 10 serial rows to its first paint (create the
//    window, lay out the head and grid, load master, rows and serials, paint), beside the bare
//    calls the load rests on from the wire client: OpenBillMaster and OpenBillDetail with their
//    fetches and the serial SELECT. Aim: at most 3x the calls and under 200 ms. Measured as a
//    window of its own, then inside a main window's MDI area with the program idle before each
//    open: cold (no spare window of the type) and warm (the spare built in idle time taken).
// 2. Saving it again (the draft re-saved in its save group: master, 50 rows, end of the group)
//    from the form, beside the same calls made raw with the values the form sends, the rows sent
//    without waiting as the form sends them, each raw save after the bill was opened with the bare
//    calls as the form's follows its open (and, for comparison, one round trip per row, and raw
//    saves with no open between). Aim: at most 1.5x the raw calls.
#include "BenchTiming.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "ServerLink.h"
#include "TestServer.h"
#include "uBill_StockChange.h"
#include "uBillGrid.h"
#include "uAppServer.h"
#include "uDataModule.h"
#include "uServiceCalls.h"
#include "uStringExGrid.h"
#include "uEntryProcs.h"
#include "uSpareBillWindow.h"
#include "uSysPublic_BillTypes.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

// The timed opens, cold and warm, each in a function of its own so that a profiler can collect
// one of them alone (valgrind --tool=callgrind --collect-atstart=no --toggle-collect=*timedWarmOpen*).
[[gnu::noinline]] static void timedColdOpen(const std::function<void()>& Open) { Open(); }
[[gnu::noinline]] static void timedWarmOpen(const std::function<void()>& Open) { Open(); }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', 'store');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, StrictSerial) VALUES "
                              "('W1', '00000', 'W', 'ware', 0, 0), ('WS', '00000', 'S', 'serial ware', 0, 1)"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    // The bill: 40 plain rows and 10 rows of two serial numbers each, kept as a draft.
    constexpr int kRows = 50, kSerialRows = 10;
    int id = 0;
    {
        auto* f = OpenStockChangeBill(133, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        f->StockID = QStringLiteral("K1");
        for (int r = 1; r <= kRows; ++r) {
            TBaseRecord w;
            const bool serial = r > kRows - kSerialRows;
            w.SelfID = serial ? QStringLiteral("WS") : QStringLiteral("W1");
            w.CodeName = w.SelfID;
            w.LongName = w.SelfID;
            f->SetRowWare(w, r);
            f->MainGrid->SetCellByColID(BillColQuantity, r, serial ? QStringLiteral("2") : QString::number(r));
            if (serial)
                f->Rows[size_t(r)].SerialNumbers = QStringLiteral("SN%1A\rSN%1B\r").arg(r);
        }
        if (f->SaveBill(1) != 2) {
            std::fprintf(stderr, "the draft was not stored\n");
            return 1;
        }
        id = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1")).toInt();
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
    }
    // STOCKCHANGE_REPS: fewer rounds, for a run under a profiler.
    const int kReps = qEnvironmentVariableIntValue("STOCKCHANGE_REPS") > 0 ? qEnvironmentVariableIntValue("STOCKCHANGE_REPS") : 15;
    int rows = 0;
    // MERX_SHOT_DIR set: the painted window is kept there, to see what is measured.
    const QString shots = qEnvironmentVariable("MERX_SHOT_DIR");
    const double openMs = bench::medianMs(kReps, [&] {
        auto* f = OpenStockChangeBill(133, id, QLatin1Char('E'), QLatin1Char('B'), {});
        const QPixmap painted = f->grab();   // the first paint
        if (!shots.isEmpty())
            painted.save(shots + QStringLiteral("/stockchange_open.png"));
        rows = f->LastWareRow();
        f->LeaveDecided = true;
        delete f;
    });
    TClientDataSet ds(nullptr, QStringLiteral("VchDataSet"));
    ds.ProviderName = QStringLiteral("VchProvider");
    ds.RemoteServer = DataModule1->ComConnect;
    TClientDataSet serials(nullptr, QStringLiteral("SQLDataSet"));
    serials.ProviderName = QStringLiteral("SQLProvider");
    serials.RemoteServer = DataModule1->ComConnect;
    QString tag;
    GetBillTableTag(QLatin1Char('B'), 133, tag);
    int fetched = 0, serialCount = 0;
    auto bareOpen = [&] {
        int result = -1;
        DataModule1->Call(disp::OpenBillMaster, QStringLiteral("00000"), QStringLiteral("00000"), id, Var(result));
        ds.Close();
        ds.Open();
        DataModule1->Call(disp::OpenBillDetail, QStringLiteral("00000"), QStringLiteral("00000"), tag, id, Var(result));
        ds.Close();
        ds.Open();
        fetched = ds.RecordCount();
        serials.Close();
        services::ExecSQLInto(&serials, BillSerialSQL(id, QLatin1Char('B')));
        serialCount = serials.RecordCount();
    };
    const double callsMs = bench::medianMs(kReps, bareOpen);
    if (rows != kRows || fetched != kRows || serialCount < kSerialRows) {
        std::fprintf(stderr, "loaded %d rows (form), %d rows and %d serials (calls)\n", rows, fetched, serialCount);
        return 1;
    }
    std::printf("open a stored %d-row 133 with %d serial rows to its first paint: %.2f ms (aim < 200)\n", rows, kSerialRows, openMs);
    std::printf("bare OpenBillMaster + OpenBillDetail + serial SELECT: %.2f ms\n", callsMs);
    std::printf("ratio form / bare calls: %.2f (aim <= 3)\n", callsMs > 0 ? openMs / callsMs : 0.0);
    // Where the time goes: a new, empty bill of the type (the window, its head and grid, painted).
    const double emptyMs = bench::medianMs(kReps, [&] {
        auto* f = OpenStockChangeBill(133, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        f->grab();
        delete f;
    });
    std::printf("of which a new empty bill of the type to its first paint: %.2f ms\n", emptyMs);
    // The same open to the window's own first paint into its backing store, as a shown window
    // paints once the event loop exposes it (grab above also lays out every hidden popup menu of the window, which a shown one
    // leaves until it pops up). The grid's paint is counted: a round without it measures nothing.
    struct TPaintCount : QObject
    {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } gridPaints;
    bool everyRoundPainted = true;
    const double shownMs = bench::medianMs(kReps, [&] {
        auto* f = OpenStockChangeBill(133, id, QLatin1Char('E'), QLatin1Char('B'), {});
        gridPaints.paints = 0;
        f->MainGrid->viewport()->installEventFilter(&gridPaints);
        // Offscreen, the window is exposed and painted by the event loop, as on a screen.
        for (int i = 0; i < 50 && gridPaints.paints == 0; ++i)
            QApplication::processEvents();
        everyRoundPainted = everyRoundPainted && gridPaints.paints > 0 && f->LastWareRow() == kRows;
        f->LeaveDecided = true;
        delete f;
    });
    if (!everyRoundPainted) {
        std::fprintf(stderr, "a shown window was not painted, or not loaded\n");
        return 1;
    }
    std::printf("open to the shown window's first paint (shown, painted by the event loop): %.2f ms; ratio to the bare calls %.2f\n", shownMs,
                callsMs > 0 ? shownMs / callsMs : 0.0);

    // 1b. The open as a user meets it in the program: the window goes into the main window's MDI
    // area (maximised, as the program opens its windows), and the program is idle for a moment
    // before each open, as it is before a user's double-click. After an open of a type the idle
    // program builds a spare window of the type, which the next open takes (warm); the cold
    // open finds none (the first open of a type in a session). The same grab and the same
    // event-loop paint as above, each beside the bare calls again in the same run.
    QMainWindow host;
    auto* area = new QMdiArea(&host);
    host.setCentralWidget(area);
    host.resize(1280, 800);
    host.show();
    ShowMdiChildProc = [area](QWidget* Form) {
        QMdiSubWindow* w = area->addSubWindow(Form);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->showMaximized();
        area->setActiveSubWindow(w);
    };
    auto idle = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    auto closeForm = [&](TfrmBillStockChange* f) {
        f->LeaveDecided = true;
        delete f;
        QApplication::processEvents();
    };
    // One open beside another window of the program (as a user has one open), timed from the
    // double-click to the end of its paint: grab (Grab) or the grid's paint by the event loop.
    auto mdiOpen = [&](bool warm, bool grab) {
        std::vector<double> t, calls;
        std::vector<double> builds;
        int taken = 0;
        for (int i = 0; i < kReps; ++i) {
            idle(150);
            if (!warm)
                sparebill::DropAll();
            else
                builds.push_back(sparebill::LastBuildMs());
            const int takenBefore = sparebill::TakenCount();
            gridPaints.paints = 0;
            const auto t0 = std::chrono::steady_clock::now();
            TfrmBillStockChange* f = nullptr;
            (warm ? timedWarmOpen : timedColdOpen)([&] {
                f = OpenStockChangeBill(133, id, QLatin1Char('E'), QLatin1Char('B'), {});
                calls.push_back(bench::msSince(t0));
                if (grab) {
                    f->grab();
                } else {
                    f->MainGrid->viewport()->installEventFilter(&gridPaints);
                    for (int k = 0; k < 50 && gridPaints.paints == 0; ++k)
                        QApplication::processEvents();
                }
            });
            t.push_back(bench::msSince(t0));
            taken += sparebill::TakenCount() - takenBefore;
            if (f->LastWareRow() != kRows || (!grab && gridPaints.paints == 0)) {
                std::fprintf(stderr, "an open in the main window was not loaded or not painted\n");
                std::exit(1);
            }
            if (!shots.isEmpty() && i == 0)
                host.grab().save(shots + QStringLiteral("/stockchange_mdi_%1.png").arg(warm ? QStringLiteral("warm") : QStringLiteral("cold")));
            closeForm(f);
        }
        if (warm && taken != kReps) {
            std::fprintf(stderr, "a warm open found no spare window (%d of %d)\n", taken, kReps);
            std::exit(1);
        }
        if (!warm && taken != 0) {
            std::fprintf(stderr, "a cold open found a spare window\n");
            std::exit(1);
        }
        std::sort(t.begin(), t.end());
        std::sort(calls.begin(), calls.end());
        std::sort(builds.begin(), builds.end());
        std::printf("  (%s, %s: the open's own call, window built or taken, loaded and shown, %.2f ms of %.2f)\n", warm ? "warm" : "cold",
                    grab ? "grab" : "event loop", calls[calls.size() / 2], t[t.size() / 2]);
        return std::pair{t[t.size() / 2], builds.empty() ? 0.0 : builds[builds.size() / 2]};
    };
    // Another window of the program stays open beside the one measured.
    auto* beside = OpenStockChangeBill(132, 0, QLatin1Char('E'), QLatin1Char('B'), {});
    std::printf("load %s\n", qPrintable(bench::loadAverage()));
    const double mdiCallsMs = bench::medianMs(kReps, bareOpen);
    const auto [coldGrabMs, unused1] = mdiOpen(false, true);
    const auto [warmGrabMs, buildMs] = mdiOpen(true, true);
    const auto [coldShownMs, unused2] = mdiOpen(false, false);
    const auto [warmShownMs, unused3] = mdiOpen(true, false);
    const double mdiCallsAfterMs = bench::medianMs(kReps, bareOpen);
    (void)unused1;
    (void)unused2;
    (void)unused3;
    std::printf("in the main window (MDI, maximised, idle 150 ms before each open); bare calls %.2f ms before, %.2f ms after\n", mdiCallsMs,
                mdiCallsAfterMs);
    const double mdiCalls = std::min(mdiCallsMs, mdiCallsAfterMs) > 0 ? (mdiCallsMs + mdiCallsAfterMs) / 2 : 0.0;
    auto ratio = [&](double ms) { return mdiCalls > 0 ? ms / mdiCalls : 0.0; };
    std::printf("  cold open (no spare window), to the grab's paint: %.2f ms, ratio %.2f\n", coldGrabMs, ratio(coldGrabMs));
    std::printf("  warm open (into the spare window), to the grab's paint: %.2f ms, ratio %.2f (aim <= 3)\n", warmGrabMs, ratio(warmGrabMs));
    std::printf("  cold open, to the shown window's paint: %.2f ms, ratio %.2f\n", coldShownMs, ratio(coldShownMs));
    std::printf("  warm open, to the shown window's paint: %.2f ms, ratio %.2f (aim <= 3)\n", warmShownMs, ratio(warmShownMs));
    std::printf("  the spare window's build in idle time (construct, polish, lay out): %.2f ms\n", buildMs);
    beside->LeaveDecided = true;
    delete beside;
    sparebill::DropAll();
    ShowMdiChildProc = nullptr;
    host.hide();
    QApplication::processEvents();

    // 2. The re-save: the form opened untimed each round, its save timed.
    std::vector<double> saves;
    for (int i = 0; i < kReps; ++i) {
        auto* g = OpenStockChangeBill(133, id, QLatin1Char('E'), QLatin1Char('B'), [](QObject*, int, int, int) {});
        const auto t0 = std::chrono::steady_clock::now();
        const int r = g->SaveBill(1);
        saves.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        g->LeaveDecided = true;
        delete g;
        if (r != 2) {
            std::fprintf(stderr, "the re-save failed\n");
            return 1;
        }
    }
    std::sort(saves.begin(), saves.end());
    const double saveMs = saves[saves.size() / 2];
    auto* f = OpenStockChangeBill(133, id, QLatin1Char('E'), QLatin1Char('B'), {});
    // The draft as it opens after the form's re-saves.
    if (!shots.isEmpty())
        f->grab().save(shots + QStringLiteral("/stockchange_reopened.png"));
    // What the form sends, made raw: the same master and rows in one save group.
    f->StoreGridIntoRows();
    QVariantList master = stockchange::MasterArgs(f->MasterValues(true));
    QList<QVariantList> rowArgs;
    for (int r = 1; r <= kRows; ++r) {
        stockchange::TRowValues v = f->RowValuesOf(r, true);
        v.BillID = id;
        rowArgs << stockchange::RowArgs(v);
    }
    TSocketConnection* conn = DataModule1->ComConnect;
    // As the form sends them: the rows one behind the other without waiting, only the new ids
    // and results read back.
    auto rawSave = [&] {
        std::optional<QVariant> ret;
        conn->Call(disp::BeginSaveGroup, QString(), {QStringLiteral("00000"), QStringLiteral("00000"), -9}, &ret);
        const int newId = bench::callReading(*conn, disp::SaveBillMaster, master).last().toInt();
        QList<QVariantList> sent = rowArgs;
        for (QVariantList& a : sent)
            a[2] = newId;
        if (newId <= 0 || !bench::saveRows(*conn, sent))
            std::exit(1);
        conn->Call(disp::EndSaveGroup, QString(), {QStringLiteral("00000"), QStringLiteral("00000"), 1, -9}, &ret);
    };
    // The same with one round trip per row, for comparison.
    auto rawSaveOneByOne = [&] {
        std::optional<QVariant> ret;
        conn->Call(disp::BeginSaveGroup, QString(), {QStringLiteral("00000"), QStringLiteral("00000"), -9}, &ret);
        const int newId = bench::callReading(*conn, disp::SaveBillMaster, master).last().toInt();
        for (QVariantList a : rowArgs) {
            a[2] = newId;
            if (bench::callReading(*conn, disp::SaveBillDetail, a, {66}).last().toInt() < 0)
                std::exit(1);
        }
        conn->Call(disp::EndSaveGroup, QString(), {QStringLiteral("00000"), QStringLiteral("00000"), 1, -9}, &ret);
    };
    // Each save timed after the bill was opened, untimed, with the bare calls: the form's save
    // follows its open in the same way, and an open ends what the server kept of the last save
    // (the replaced draft's copy), which the next replace then takes again.
    auto afterOpen = [&](const std::function<void()>& save) {
        std::vector<double> t;
        for (int i = 0; i < kReps; ++i) {
            bareOpen();
            const auto t0 = std::chrono::steady_clock::now();
            save();
            t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    };
    const double rawMs = afterOpen(rawSave);
    const double oneByOneMs = afterOpen(rawSaveOneByOne);
    const double rawRepeatedMs = bench::medianMs(kReps, rawSave);
    const int stored = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = %1").arg(id)).toInt();
    if (stored != kRows) {
        std::fprintf(stderr, "the re-saved draft holds %d rows\n", stored);
        return 1;
    }
    std::printf("re-save of the %d-row draft from the form (save group, master, rows): %.2f ms\n", kRows, saveMs);
    std::printf("the same calls raw after the bare open, rows sent without waiting: %.2f ms\n", rawMs);
    std::printf("(raw after the bare open with one round trip per row: %.2f ms; raw saves one after the other, no open between: %.2f ms)\n",
                oneByOneMs, rawRepeatedMs);
    std::printf("ratio form / raw: %.2f (aim <= 1.5)\n", rawMs > 0 ? saveMs / rawMs : 0.0);
    f->LeaveDecided = true;
    delete f;
    testkit::disconnectClient();
    return 0;
}
