// The save's print of the till (item 109, PrinterType 1, receipt port mapped to a file), a 20-row
// sale on the real till form against a real TarvoServer: from the seal's answer to the receipt
// queued (the receipt filled from the screen and kept beside the journal, the drawer asked, the
// lines handed to the print queue) against the raw baseline of the same lines filled and padded
// directly from the grid's texts, as receipt_bench does. Aim: p99 <= 10 ms. Prints the ratio.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "PosDriver.h"
#include "CodePage.h"
#include "TestServer.h"
#include "uBill_Retail.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uExEdit.h"
#include "uIniFile.h"
#include "uLocalSettings.h"
#include "uPosPrinter.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {
// The ware insert below counts to a literal 20, so a larger value here would enter barcodes that
// have no ware behind them. Raise both together.
constexpr int kRows = 20;
// With 500 samples only about five lie beyond the 99th percentile, so one slow run cannot set p99
// on its own.
constexpr int kRuns = 500;

// Three #H lines, two #D lines and four #F lines: with each #D pair repeated for 20 rows, a
// receipt has 3 + 2 * 20 + 4 = 47 lines. Both checks below are written in these numbers, so a line
// added here must be added there and to the baseline. The semicolons part a line into cells, and
// the blanks inside a cell count towards its width.
const char* const kTemplate = "#H        [BillNumber]              \n"
                              "#H日期:[BillDate]    ;时间:[BillTime]  \n"
                              "#H收银员:[OperatorName]      \n"
                              "#D[LineNO];[LongName]                    \n"
                              "#D   [Quantity]  ;x [Price]     ;= [SumTo]       \n"
                              "#F合计数量:[QuantitySum]   ;应收:[BillTotal]     \n"
                              "#F优惠:[BillPreferential]   ;实收:[BillFactSumTo]     \n"
                              "#F收款:[PAY_XJ]      ;找零:[BillChangeSum]     \n"
                              "#F[CUTTING]\n";
} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when QApplication is constructed, so it has to be set before that. A
    // value already in the environment is kept, which lets a caller run the bench on a visible
    // screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    // The folder of the program becomes a temporary one, deleted when main returns, before any ini
    // or template is written.
    SetExeDir(home.path() + QLatin1Char('/'));
    testkit::TestServer server;
    server.serveWithoutLogin();
    // The ids K1, C1 and E1 come back below as the till's store, client and handler. Ware i gets
    // barcode 69 followed by i in eleven digits and the price 1 + i, so the prices run from 2 to
    // 21 and add up to 230.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '散客');"
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail) "
        "SELECT 'W' || i, '00000', printf('%05d', i), '商品' || i || '号', '69' || printf('%011d', i), '个', 1 + i FROM n;"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    // Nobody is there to answer a dialog. The loop below also fails a run in which a question was
    // asked.
    seam::scriptModal(true);
    QDir().mkpath(home.filePath(QStringLiteral("Report")));
    {
        QFile t(home.filePath(QStringLiteral("Report/零售单.txt")));
        t.open(QIODevice::WriteOnly);
        // The literal is UTF-8 while the template on disk is GBK. The enclosing block closes the
        // file, so its bytes are written out before anything loads it.
        t.write(EncodeGbk(QString::fromUtf8(kTemplate)));
    }
    const QString receipt = home.filePath(QStringLiteral("receipt.txt"));
    // LPT1 now leads to a plain file, which the loop reads back after each run. The two settings
    // after it choose the printer type and this same port.
    TIniFile(ClientIniFile()).WriteString(QStringLiteral("PortMap"), QStringLiteral("LPT1"), receipt);
    WriteClientIni(QStringLiteral("RETAIL_PrInterType"), QStringLiteral("1"), QStringLiteral("RetailConfig"));
    WriteClientIni(QStringLiteral("RETAIL_PosPrInterPort_ID"), QStringLiteral("LPT1"), QStringLiteral("RetailConfig"));
    // The section's name ends in the database logged in to, so it can be built only after
    // connectClient has succeeded.
    const QString section = QStringLiteral("Retail") + GetLoginDBName();
    WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
    WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
    SysConfigCache[109] = true;

    // The main window's devices (none set up here: the drawer has nothing to send).
    CreatePosDevices();
    TfrmBillRetail f;
    f.resize(1366, 768);
    f.show();
    f.OpenMode = QLatin1Char('E');
    // The ini values above must be in place by now, since this is where the form takes up its
    // retail settings.
    f.ReadRetailSettings();
    f.LoadBill(117, 0, QLatin1Char('B'), 0);
    f.HandlerID = QStringLiteral("E1");
    for (int i = 1; i <= kRows; ++i) {
        // Eleven digits padded with zeros, as the insert's printf makes them: i = 7 gives
        // 6900000000007. The two formats must stay equal or the ware is not found.
        f.EditName->setText(QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
        f.EnterWareText();
    }
    // One of each ware at its list price comes to 230, so 300 covers the sale and leaves change to
    // print.
    f.money_edit->setText(QStringLiteral("300"));
    f.RecalcChange();
    // Events still pending from filling the form are handled here, so that they do not fall into
    // the first timed run.
    QApplication::processEvents();

    // The baseline: the same detail lines made directly from the grid's texts, each value padded
    // to its cell's width, and the header and footer from the labels.
    TPosPrinter shape;
    shape.LoadTemplate(home.filePath(QStringLiteral("Report/零售单.txt")));
    // A width is counted in GBK columns, where a Chinese character takes two. The placeholder
    // counts as it stands: "x [Price]     " is 2 + 7 + 5 = 14 columns, whatever price goes into
    // it.
    auto cellWidths = [](const QString& content) {
        std::vector<int> w;
        for (const QString& c : content.split(QLatin1Char(';')))
            w.push_back(GbkWidth(c));
        return w;
    };
    // The baseline indexes these without a check, so the template's first detail line needs at
    // least two cells and its second at least three.
    const std::vector<int> d0 = cellWidths(shape.DetailLines.value(0)), d1 = cellWidths(shape.DetailLines.value(1));
    // Labels and grid cells are read anew on each call, so the baseline pays for fetching the
    // texts as well as for padding them.
    auto direct = [&] {
        QStringList out;
        out << TPosPrinter::FullString(QStringLiteral("        ") + f.edtBillNumber->text(), QLatin1Char(' '), 36);
        out << TPosPrinter::FullString(QStringLiteral("日期:") + f.edtBillDate->text(), QLatin1Char(' '), 20) +
                   TPosPrinter::FullString(QStringLiteral("时间:") + seam::now().toString(QStringLiteral("hh:mm:ss")), QLatin1Char(' '), 16);
        out << TPosPrinter::FullString(QStringLiteral("收银员:系统管理员"), QLatin1Char(' '), 28);
        for (int r = 1; r <= kRows; ++r) {
            const QString code = f.MainGrid->GetCellByColID(BillColCode, r);
            out << TPosPrinter::FullString(QString::number(r), QLatin1Char(' '), d0[0]) +
                       TPosPrinter::FullString(f.MainGrid->GetCellByColID(BillColName, r), QLatin1Char(' '), d0[1]);
            out << TPosPrinter::FullString(QStringLiteral("   ") + FormatDecimals(2, f.MainGrid->GetCellByColID(BillColQuantity, r).toDouble()),
                                           QLatin1Char(' '), d1[0]) +
                       TPosPrinter::FullString(QStringLiteral("x ") + FormatDecimals(2, f.MainGrid->GetCellByColID(BillColPrice, r).toDouble()),
                                               QLatin1Char(' '), d1[1]) +
                       TPosPrinter::FullString(QStringLiteral("= ") + FormatDecimals(2, f.MainGrid->GetCellByColID(BillColSumTo, r).toDouble()),
                                               QLatin1Char(' '), d1[2]);
            (void)code;
        }
        // These three lines and the cutting mark stand for the four footer lines. All three take
        // the same two labels, so they match the receipt in number and kind of work but not in
        // wording.
        for (const char* label : {"合计数量:", "优惠:", "收款:"})
            out << TPosPrinter::FullString(QString::fromUtf8(label) + f.lblFactSumTo->text(), QLatin1Char(' '), 24) +
                       TPosPrinter::FullString(f.lblChange->text(), QLatin1Char(' '), 20);
        out << QStringLiteral("[CUTTING]");
        return out;
    };
    const QStringList check = direct();
    // Index 3 is the first detail line, after the three header lines. Finding the first ware's
    // name there shows that the barcodes really filled the grid; value() gives an empty text if
    // the list is too short.
    if (check.size() != 3 + 2 * kRows + 4 || !check.value(3).contains(QStringLiteral("商品1号"))) {
        std::fprintf(stderr, "the baseline made %d lines\n", int(check.size()));
        return 1;
    }

    std::vector<double> save, raw;
    for (int i = 0; i < kRuns; ++i) {
        // Without this a run that printed nothing could pass on the file left by the run before.
        // It stays outside the timed part.
        QFile::remove(receipt);
        const auto t0 = std::chrono::steady_clock::now();
        // What the seal's answer starts: the receipt kept, then the save's print.
        f.keepReceipt(true);
        // The flag is set by hand between the two calls because the sale itself is not saved here.
        // The bill has to stay on the screen afterwards, since the next run prints it again.
        f.ReceiptKept = true;
        f.AfterSaleKept();
        // The clock stops once the lines are with the queue; writing them to the port is not
        // counted.
        save.push_back(bench::msSince(t0));
        // The file is complete only when the queue is idle, and a queue still at work would also
        // disturb the baseline timed next.
        WaitPrintQueuesIdle(10000);
        QFile out(receipt);
        // Every printed line ends in CRLF, so counting the pairs shows whether all 47 arrived.
        if (!out.open(QIODevice::ReadOnly) || out.readAll().count("\r\n") != 3 + 2 * kRows + 4 || !seam::takeAsked().isEmpty()) {
            std::fprintf(stderr, "run %d: the receipt did not print whole\n", i);
            return 1;
        }
        // Timed straight after each print, so a change in the machine's load reaches both series.
        const auto t1 = std::chrono::steady_clock::now();
        const QStringList lines = direct();
        raw.push_back(bench::msSince(t1));
        if (lines.size() != check.size())
            return 1;
    }
    const auto [s50, s99] = bench::medianAndP99(save);
    const auto [r50, r99] = bench::medianAndP99(raw);
    std::printf("save's print, %d rows: p50 %.3f p99 %.3f ms (aim p99 <= 10) | direct fill and pad p50 %.3f p99 %.3f ms | ratio p50 %.2f "
                "p99 %.2f | load %s\n",
                kRows, s50, s99, r50, r99, r50 > 0 ? s50 / r50 : 0.0, r99 > 0 ? s99 / r99 : 0.0, qPrintable(bench::loadAverage()));
    FreePosDevices();
    testkit::disconnectClient();
    return 0;
}
