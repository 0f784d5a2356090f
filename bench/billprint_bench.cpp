// Printing a 50-row sale bill: from the print menu's print command (the form's data gathered, the
// default template built, the report prepared, every page written to a PDF file) beside the engine
// printing the same prepared report to a PDF file, in the same run.
#include "BenchTiming.h"
#include "ClientLogin.h"
#include "LxLxr.h"
#include "LxPrinter.h"
#include "LxPrinterWrapper.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_SellBuy.h"
#include "uDataModule.h"
#include "uFormPrintInstall.h"
#include "uPrintProcs.h"
#include "uReportDesignerInstall.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <cstdio>

// Fills one sale form in memory, captures the report its preview command makes, then times the
// print command against the engine on that captured report. A failed login, another default
// printer, a missing print menu or an empty report ends the run with 1.
int main(int argc, char** argv)
{
    // A platform already set in the environment wins. This has to happen before QApplication is
    // constructed, because that is when Qt loads its platform plugin.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Removed with its contents when main returns; the prepared report and the engine's PDF files
    // are both placed under it.
    QTemporaryDir home;
    SetExeDir(home.path());
    testkit::TestServer server;
    server.serveWithoutLogin();
    // The ids C1, K1 and W1 are the ones given to the form further down, so they have to change
    // together.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '华东文具');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W1', '00000', 'W1', '铅笔', 0)"));
    if (!testkit::connectClient(server)) {
        std::fprintf(stderr, "could not log in\n");
        return 1;
    }
    InstallReport();
    InstallReportDesigner();
    InstallFormPrint();
    seam::scriptModal(true);
    std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
    const TLxPrinter& pr = LxPrinter();
    if (pr.PrinterNames.value(pr.PrinterIndex) != QStringLiteral("PDF文件")) {
        std::fprintf(stderr, "a system printer is the default here; this benchmark measures the PDF-file printer\n");
        return 1;
    }
    QString lastPdf;
    // Each PDF written replaces the name, so after the timed runs this is the newest file, whose
    // size is printed.
    LxPdfWrittenProc = [&](const QString& file) { lastPdf = file; };

    TfrmBillSellBuy bill;
    bill.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    bill.ClientID = QStringLiteral("C1");
    bill.Client_Edit->setText(QStringLiteral("华东文具"));
    bill.StockID = QStringLiteral("K1");
    bill.Stock_Edit->setText(QStringLiteral("仓库K"));
    bill.Memo_Edit->setText(QStringLiteral("五十行的销售出库单"));
    TBaseRecord w;
    w.SelfID = w.CodeName = QStringLiteral("W1");
    w.LongName = QStringLiteral("铅笔");
    constexpr int kRows = 50;
    for (int r = 1; r <= kRows; ++r) {
        // Quantities run through 1 to 7: row 1 gets 2 and the amount 5, row 6 gets 7 and 17.5, row
        // 7 gets 1 and 2.5. The price text and the factor in the amount have to stay equal.
        bill.SetRowWare(w, r);
        bill.MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r % 7 + 1));
        bill.MainGrid->SetCellByColID(BillColPrice, r, QStringLiteral("2.5"));
        bill.MainGrid->SetCellByColID(BillColSumTo, r, QString::number(2.5 * (r % 7 + 1)));
    }
    bill.show();
    QApplication::processEvents();
    // No menu, a menu of another type and a menu without the action all leave print null, so one
    // check covers the three.
    auto* menu = dynamic_cast<TPrintPopupMenu*>(bill.PrintPopupMenu);
    QAction* print = menu ? menu->findChild<QAction*>(QStringLiteral("MenuPrint")) : nullptr;
    if (!print) {
        std::fprintf(stderr, "the bill has no print menu\n");
        return 1;
    }

    // The prepared report the print command makes, kept once for the baseline.
    const QString prepared = QDir(home.path()).filePath(QStringLiteral("prepared.lxr"));
    PreviewReportProc = [&](TLxReport& r, QWidget*) {
        r.Prepare();
        return TLxLxrRW(&r).SaveToFile(prepared);
    };
    menu->MenuClick(menu->findChild<QAction*>(QStringLiteral("MenuPreview")));
    TLxReport same;
    // A file can load and still hold no pages; the last page index used below would then be -1.
    if (!TLxLxrRW(&same).LoadFromFile(prepared) || same.PageCount() == 0) {
        std::fprintf(stderr, "no prepared report\n");
        return 1;
    }

    constexpr int kReps = 7;
    menu->MenuClick(print);   // warm-up: fonts and glyphs
    const double commandMs = bench::bestMs(kReps, [&] { menu->MenuClick(print); });
    const qint64 bytes = QFileInfo(lastPdf).size();
    const QString folder = QDir(home.path()).filePath(QStringLiteral("engine"));
    // The printer object is made and destroyed inside the timed call, so what it does at either
    // end counts too. Pages are numbered from 0.
    const double engineMs = bench::bestMs(kReps, [&] {
        TLxPdfFilePrinter pdf(folder);
        LxPrintPages(same, pdf, 0, same.PageCount() - 1, 1);
    });
    std::printf("50-row sale bill, print command to PDF written (%d pages, %lld bytes): %.1f ms (aim < 300 ms)\n",
                same.PageCount(), bytes, commandMs);
    std::printf("engine printing the same prepared report to PDF: %.1f ms\n", engineMs);
    std::printf("ratio print command / engine: %.2f (aim <= 1.5)\n", engineMs > 0 ? commandMs / engineMs : 0.0);
    seam::scriptModal(false);
    testkit::disconnectClient();
    return 0;
}
