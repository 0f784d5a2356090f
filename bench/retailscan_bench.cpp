// The till's scan, each figure beside its baseline in the same run. An account set of 100,000 wares;
// 1,000 barcodes, 100 weighing labels (amount labels: the ware's code, the amount) and 100 "+name"
// entries are typed into the entry edit and each becomes a painted row: the look-up, the entry's
// and the row's pricing, the row calculation, the totals and the paint of what the scan changed
// (the event loop's next turn, as the running till paints it). The baseline replays
// the same server calls bare from the wire client: FindWare (1327) with its fetch and the two
// promotion questions of the entry and the row (30210); a label first asks the code (FindWare by
// barcode, then FindBasicRecord by code), a name FindBasicRecord by name. Aim: p99 <= 50 ms and
// <= 5x the bare calls.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "TestServer.h"
#include "uBill_Retail.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uMemberCards.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
constexpr int kWares = 100000;

QString barcodeOf(int n) { return QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0')); }
QString codeOf(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }
QString nameOf(int n) { return QStringLiteral("商品%1号").arg(n); }

void report(const char* what, std::vector<double> form, std::vector<double> bare, int callsPerScan)
{
    const auto [f50, f99] = bench::medianAndP99(std::move(form));
    const auto [b50, b99] = bench::medianAndP99(std::move(bare));
    std::printf("%-10s form p50 %.2f ms p99 %.2f ms (aim <= 50) | bare %d calls p50 %.2f ms p99 %.2f ms | ratio p99 %.2f, p50 %.2f (aim <= 5)\n",
                what, f50, f99, callsPerScan, b50, b99, b99 > 0 ? f99 / b99 : 0.0, b50 > 0 ? f50 / b50 : 0.0);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testkit::TestServer server;
    server.serveWithoutLogin();
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail) "
        "SELECT 'W' || i, '00000', printf('%05d', i), '商品' || i || '号', '69' || printf('%011d', i), '个', 1 + (i % 97) "
        "FROM n"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    seam::scriptModal(true);   // no window may wait for an answer
    SysConfigCache[49] = true;
    const QString rc = QStringLiteral("RetailConfig");
    WriteClientIni(QStringLiteral("POS_BAR_CODE_HEAD"), QStringLiteral("27"), rc);
    WriteClientIni(QStringLiteral("POS_WareinfoBAR"), QStringLiteral("5"), rc);
    WriteClientIni(QStringLiteral("POS_WareinfoWeight"), QStringLiteral("0"), rc);
    WriteClientIni(QStringLiteral("POS_WareinfoTotal"), QStringLiteral("5"), rc);
    WriteClientIni(QStringLiteral("POS_IDENT_CHECK"), QStringLiteral("1"), rc);
    WriteClientIni(QStringLiteral("POS_WareinfoBarType"), QStringLiteral("0"), rc);

    TfrmBillRetail f;
    f.resize(1366, 768);
    f.show();
    f.OpenMode = QLatin1Char('E');
    f.LoadBill(117, 0, QLatin1Char('B'), 0);
    f.StockID = QStringLiteral("K1");
    QApplication::processEvents();
    int rows = 0;
    auto scan = [&](const QString& text) {
        if (rows >= int(f.Rows.size()) - 2) {
            ClearBillRows(f.Rows, f.MainGrid);   // a new customer, untimed
            rows = 0;
        }
        const auto t0 = std::chrono::steady_clock::now();
        f.EditName->setText(text);
        f.EnterWareText();
        // The paint the scan asked for, as the running till's next turn of the event loop does it.
        QApplication::processEvents();
        const double ms = bench::msSince(t0);
        ++rows;
        return ms;
    };
    auto countRows = [&] {
        int n = 0;
        for (size_t r = 1; r < f.Rows.size(); ++r)
            n += f.Rows[r].WareID.isEmpty() ? 0 : 1;
        return n;
    };

    testkit::RawClient c{server.port()};
    c.openSet(server.accountSet());
    const QString op = GetOperatorID(), co = GetCompanyID();
    auto promotions = [&](const QString& ware) {
        for (int i = 0; i < 2; ++i)
            c.call(disp::QueryPromotion, {op, co, QStringLiteral("P"), QStringLiteral("K1"), ware, QString(), 1.0, 0.0, 0.0, 0.0, QString(), -9});
    };
    auto timed = [](auto&& fn) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        return bench::msSince(t0);
    };

    // 1. Barcodes (search mode 0).
    f.SearchMode = 0;
    std::vector<double> form, bare;
    for (int i = 0; i < 1000; ++i) {
        const int n = 1 + (i * 7919) % kWares;
        form.push_back(scan(barcodeOf(n)));
        if (f.Rows[size_t(f.MainGrid->Row())].WareID != QStringLiteral("W%1").arg(n)) {
            std::fprintf(stderr, "barcode %d did not become its row\n", n);
            return 1;
        }
        bare.push_back(timed([&] {
            c.call(disp::FindWare, {op, co, EditionCode, 0, QString(), barcodeOf(n), -9});
            c.fetch(QStringLiteral("QueryProvider"));
            promotions(QStringLiteral("W%1").arg(n));
        }));
    }
    report("barcode", form, bare, 4);
    // Where the form's time goes: the grid's paint alone, and one promotion question from the form.
    std::vector<double> paint, ask;
    for (int i = 0; i < 200; ++i) {
        paint.push_back(timed([&] { f.MainGrid->repaint(); }));
        ask.push_back(timed([&] {
            double a = 0, b = 0, d = 0;
            QString line;
            GetPromotionPrice(QStringLiteral("K1"), QStringLiteral("W1"), QString(), a, b, d, line);
        }));
    }
    std::printf("of which: the grid's paint p50 %.2f ms; one promotion question through the client p50 %.2f ms\n",
                bench::medianAndP99(paint).first, bench::medianAndP99(ask).first);
    {
        // The steps of one barcode scan apart: the look-up, the entry's and the row's pricing, the
        // row's figures with the totals, the whole entry without the paint, and the paint of what a
        // scan changed (the pending updates only, as the running till paints them).
        std::vector<double> look, entry, rowWare, calc, enter, dirty;
        ClearBillRows(f.Rows, f.MainGrid);
        for (int i = 0; i < 200; ++i) {
            if (i % 40 == 0)
                ClearBillRows(f.Rows, f.MainGrid);
            const int n = 1 + (i * 31) % kWares;
            TBaseArray w;
            look.push_back(timed([&] { f.FindEntryWares(barcodeOf(n), 0, w, false); }));
            if (w.empty()) {
                std::fprintf(stderr, "barcode %d not found\n", n);
                return 1;
            }
            entry.push_back(timed([&] { f.ApplyWarePricesToEntry(w.front()); }));
            rowWare.push_back(timed([&] { f.SetRowWare(f.MainGrid, 1, w.front()); }));
            calc.push_back(timed([&] { f.CalcRetailRow(1, false); }));
            f.EditName->setText(barcodeOf(n));
            enter.push_back(timed([&] { f.EnterWareText(); }));
            dirty.push_back(timed([&] { QApplication::processEvents(); }));
        }
        ClearBillRows(f.Rows, f.MainGrid);
        rows = 0;
        std::printf("steps p50: look-up %.2f, entry pricing %.2f, row pricing %.2f, row figures and totals %.2f, whole entry %.2f, "
                    "paint of what changed %.2f ms\n",
                    bench::medianAndP99(look).first, bench::medianAndP99(entry).first, bench::medianAndP99(rowWare).first,
                    bench::medianAndP99(calc).first, bench::medianAndP99(enter).first, bench::medianAndP99(dirty).first);
    }

    // 2. Amount labels: "27", the ware's code, the amount, one check digit.
    form.clear();
    bare.clear();
    for (int i = 0; i < 100; ++i) {
        const int n = 1 + (i * 613) % 99999;
        const int before = countRows();
        form.push_back(scan(QStringLiteral("27") + codeOf(n) + QStringLiteral("012345")));
        if (countRows() != before + 1 && countRows() != 1) {
            std::fprintf(stderr, "label of %d did not become a row\n", n);
            return 1;
        }
        bare.push_back(timed([&] {
            c.call(disp::FindWare, {op, co, EditionCode, 1, QString(), codeOf(n), -9});
            c.fetch(QStringLiteral("QueryProvider"));
            c.call(disp::FindBasicRecord, {op, co, QStringLiteral("AAAAAFT"), QStringLiteral("1"), codeOf(n), 0, QString(), -9});
            c.fetch(QStringLiteral("BasicProvider"));
            c.call(disp::FindWare, {op, co, EditionCode, 1, QStringLiteral("W%1").arg(n), QString(), -9});
            c.fetch(QStringLiteral("QueryProvider"));
            promotions(QStringLiteral("W%1").arg(n));
        }));
    }
    report("label", form, bare, 8);

    // 3. "+name" (search mode 3: the picker finds the one ware of that name without a window).
    f.SearchMode = 3;
    form.clear();
    bare.clear();
    for (int i = 0; i < 100; ++i) {
        const int n = 1 + (i * 4391) % kWares;
        form.push_back(scan(QStringLiteral("+") + nameOf(n)));
        if (f.Rows[size_t(f.MainGrid->Row())].WareID != QStringLiteral("W%1").arg(n)) {
            std::fprintf(stderr, "name %d did not become its row (%d questions)\n", n, int(seam::takeAsked().size()));
            return 1;
        }
        bare.push_back(timed([&] {
            c.call(disp::FindBasicRecord, {op, co, QStringLiteral("AAAAAFT"), QStringLiteral("8"), nameOf(n), 0, QStringLiteral("K1"), -9});
            c.fetch(QStringLiteral("BasicProvider"));
            promotions(QStringLiteral("W%1").arg(n));
        }));
    }
    report("+name", form, bare, 4);
    if (!seam::takeAsked().isEmpty())
        std::fprintf(stderr, "note: the till asked questions during the run\n");
    testkit::disconnectClient();
    return 0;
}
