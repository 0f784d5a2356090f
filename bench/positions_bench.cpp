// Storage positions and shelf layouts against a real server, each beside its raw baseline in
// the same run:
// 1. The graphical stock view of a 99 x 99 store holding 5,000 wares on 5,000 positions built
//    offscreen (cells, the ware-label query through the server, the labels), beside the label
//    query stepped directly in SQLite plus the same number of bare widgets (9,801 panels and
//    5,000 labels) created. Aim: at most 3x and under 2 s; a 30 x 30 store under 300 ms.
// 2. 5,000 positions created by the batch dialog over loopback (one SavePosition each), beside
//    5,000 direct SQLite inserts of the same rows, one transaction each. Aim: under 5 s and at
//    most 10x.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include "uBatchPosition.h"
#include "uSeams.h"
#include "uShelfCellGrid.h"
#include "uShelfLayout.h"
#include "uStockBillsInstall.h"
#include "uSysConfig.h"
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QSpinBox>
#include <cstdio>
#include <memory>
#include <sqlite3.h>

namespace {

const char* kLabelQuery =
    "SELECT WareID,W.Longname,W.PositionID,CapacityX,CapacityY FROM AAAAAEY SW, AAAAADI P,AAAAAFT W WHERE SW.PositionID=P.SelfID And "
    "SW.WareID=W.SelfID  and SW.StockID='%1' and SW.CompanyID LIKE '00001%%' group by WareID,W.Longname,W.PositionID,CapacityX,CapacityY "
    "order by CapacityX,CapacityY";

// The raw side of the view: the label query stepped in SQLite, then the bare widgets (freeing
// them is not timed, as the view's freeing is not).
double rawView(sqlite3* db, const QString& store, int cells, int labels, int* rows)
{
    qint64 sink = 0;
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        auto box = std::make_unique<QWidget>();
        const auto t = std::chrono::steady_clock::now();
        *rows = bench::stepEveryCell(db, QString::fromLatin1(kLabelQuery).arg(store), {}, &sink);
        for (int i = 0; i < cells; ++i) {
            auto* p = new QFrame(box.get());
            p->setGeometry((i % 99) * 40, (i / 99) * 40, 40, 40);
            if (i < labels)
                new QLabel(QStringLiteral("商品"), p);
        }
        runs.push_back(bench::msSince(t));
    }
    return bench::medianAndP99(runs).first;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    // Store B99 of 99 x 99 and B30 of 30 x 30; 5,000 positions on B99's cells (and 900 on B30's),
    // each holding one ware of the session's company.
    server.sql(QStringLiteral(R"(
INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, PositionHeight, PositionWidth) VALUES
  ('B9999', '00000', 'B99', '大库', 99, 99), ('B3030', '00000', 'B30', '中库', 30, 30), ('BATCH', '00000', 'BT', '批量库', 0, 0);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999)
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY)
  SELECT printf('%05d', i + 1), '00000', printf('P%04d', i), printf('位%d', i), 'B9999', i % 99 + 1, i / 99 + 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999)
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) SELECT printf('W%04d', i), '00000', printf('W%04d', i), printf('商品%d', i) FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4999)
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity) SELECT '00001', printf('W%04d', i), 'B9999', printf('%05d', i + 1), 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 899)
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY)
  SELECT printf('%05d', i + 5001), '00000', printf('Q%04d', i), printf('中位%d', i), 'B3030', i % 30 + 1, i / 30 + 1 FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 899)
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity) SELECT '00001', printf('W%04d', i), 'B3030', printf('%05d', i + 5001), 1 FROM n;
)"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    LoadSystemConfig();
    InstallBillsStock();
    seam::scriptModal(true);

    tarvo::Db conn;
    conn.open(server.databaseFile(), false);
    sqlite3* db = conn.handle();
    tsql::installFunctions(db);

    // 1. The view.
    auto* view = ShowGraphPositionCapacity(482);
    struct Size
    {
        const char* store;
        int side, wares;
        double aimMs;
    };
    for (const Size s : {Size{"B9999", 99, 5000, 2000}, Size{"B3030", 30, 900, 300}}) {
        const QString store = QString::fromLatin1(s.store);
        int labels = 0, cells = 0;
        // The build timed; freeing the previous one is not.
        std::vector<double> runs;
        for (int r = 0; r < 5; ++r) {
            view->ParentScrollBox->FreeCells();
            QApplication::processEvents();
            const auto t = std::chrono::steady_clock::now();
            view->CurrentID = store;
            view->DrawStore(store, s.side, s.side, 0);
            runs.push_back(bench::msSince(t));
            cells = int(view->ParentScrollBox->Cells.size());
            labels = int(view->ParentScrollBox->Labels.size());
        }
        const double viewMs = bench::medianAndP99(runs).first;
        int rows = 0;
        const double rawMs = rawView(db, store, s.side * s.side, s.wares, &rows);
        if (cells != s.side * s.side || labels != s.wares || rows != s.wares) {
            std::fprintf(stderr, "%s: %d cells, %d labels drawn, %d rows stepped\n", s.store, cells, labels, rows);
            return 1;
        }
        std::printf("view of a %d x %d store with %d wares: %.1f ms (aim < %.0f); raw query + %d bare widgets: %.1f ms; ratio %.2f "
                    "(aim <= 3); load %s\n",
                    s.side, s.side, s.wares, viewMs, s.aimMs, cells + labels, rawMs, rawMs > 0 ? viewMs / rawMs : 0.0,
                    qPrintable(bench::loadAverage()));
    }
    view->ParentScrollBox->FreeCells();
    view->close();

    // 2. The batch: areas A-E x shelf A x floors 1-10 x cells 1-100 = 5,000 positions.
    TfrmBatchPosition b;
    b.ParentID = QStringLiteral("00000");
    b.StockID = QStringLiteral("BATCH");
    b.cboAreaEndNo->setCurrentText(QStringLiteral("E"));
    b.edtFloorNoBit->setValue(2);
    b.cboFloorEndNo->setCurrentText(QStringLiteral("10"));
    b.edtCellNoBit->setValue(3);
    b.cboCellEndNo->setCurrentText(QStringLiteral("100"));
    b.CancelRequested = [] { return false; };
    seam::queueAnswer(QStringLiteral("myok"));
    const auto t0 = std::chrono::steady_clock::now();
    const bool created = b.CreatePositions();
    const double batchMs = bench::msSince(t0);
    if (!created || b.Created != 5000) {
        std::fprintf(stderr, "the batch created %d positions\n", b.Created);
        return 1;
    }
    // The baseline: the same 5,000 rows inserted directly, one transaction each.
    sqlite3_stmt* st = bench::prepareOrExit(db, "INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, Bopomofo, StockID) VALUES (?, "
                                                "'00000', ?, ?, '', 'BATCH')");
    const auto t1 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) {
        const QByteArray id = QStringLiteral("%1").arg(20000 + i, 5, 10, QLatin1Char('0')).toUtf8();
        const QByteArray name = QStringLiteral("RAW-%1").arg(i).toUtf8();
        bench::execOrExit(db, "BEGIN IMMEDIATE");
        sqlite3_bind_text(st, 1, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, name.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.constData(), -1, SQLITE_TRANSIENT);
        bench::stepOrExit(db, st);
        bench::execOrExit(db, "COMMIT");
    }
    const double rawMs = bench::msSince(t1);
    sqlite3_finalize(st);
    const int rawRows = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAADI WHERE CodeName LIKE 'RAW-%'")).toInt();
    if (rawRows != 5000) {
        std::fprintf(stderr, "the direct inserts stored %d rows\n", rawRows);
        return 1;
    }
    std::printf("batch of 5000 positions over loopback: %.0f ms (aim < 5000); 5000 direct inserts: %.0f ms; ratio %.2f (aim <= 10); "
                "load %s\n",
                batchMs, rawMs, rawMs > 0 ? batchMs / rawMs : 0.0, qPrintable(bench::loadAverage()));
    seam::scriptModal(false);
    return 0;
}
