// The printer wrapper: the virtual printer's paper table and metrics, papers and sources by code,
// the document's paper applied through it; the installer's message boxes go to the program's one.
#include "LxPrintDialog.h"
#include "LxPrinterWrapper.h"
#include "LxSettings.h"
#include "LxReport.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include <QDir>
#include <QTemporaryDir>
#include "helper_printers.h"
#include <gtest/gtest.h>

namespace {
// Starts each of its tests with no printer system installed. That setting is shared by the whole
// program and there is no TearDown here, so tests that install a system of their own put nullptr
// back before they end.
struct NoPrinters : ::testing::Test
{
    void SetUp() override { LxSetPrinterSystem(nullptr); }
};
}

TEST_F(NoPrinters, VirtualPrinterOnly)
{
    TLxPrinter& p = LxPrinter();
    EXPECT_EQ(p.PrinterNames, QStringList{QStringLiteral("虚拟打印机")});
    EXPECT_TRUE(p.IsVirtual());
    EXPECT_EQ(p.PaperNames.size(), 67);
    p.SetPaper(9, 0, true, false, -1, 0);
    qint32 m[12] = {};
    p.GetPrinterMetrics(m);
    EXPECT_EQ(m[2], 758);
    EXPECT_EQ(m[3], 1071);
    EXPECT_EQ(m[6], 18);
    EXPECT_EQ(m[7], 18);
    // The figures hang together: entry 10 is entry 2 less entry 6 twice, 758 - 2 * 18 = 722, and
    // entry 11 is entry 3 less entry 7 twice, 1071 - 2 * 18 = 1035.
    EXPECT_EQ(m[10], 722);
    EXPECT_EQ(m[11], 1035);
    p.SetPaper(4, 0, true, true, -1, 0);   // Ledger in landscape: the table's size swapped
    EXPECT_EQ(p.PaperWidth, 2794);
    EXPECT_EQ(p.PaperHeight, 4318);
    // A paper code outside the table falls back to the last entry, here index 66 of 67, whereas an
    // unknown source falls back to the first one, the default.
    EXPECT_EQ(p.PaperIndex(999), p.PaperNames.size() - 1);
    EXPECT_EQ(p.BinIndex(77), 0);
    EXPECT_EQ(p.BinNames.value(0), QStringLiteral("默认方式"));
    // p refers to the program's own printer object, so the upright code 9 is put back for whatever
    // uses it next.
    p.SetPaper(9, 0, true, false, -1, 0);
}

TEST_F(NoPrinters, DocumentPaperAndNoPrinterWarning)
{
    TLxReport r;
    r.SetPaper(11, 0, 0, -1, 0);   // A5
    EXPECT_EQ(r.PaperWidth, 1480);
    EXPECT_EQ(r.PaperHeight, 2100);
    EXPECT_EQ(r.PageWidthPx, LxTenthsToPx(1480));
    // The source passed as -1 reads back as 0xFFFF, the same value in 16 unsigned bits.
    EXPECT_EQ(r.PaperBin, 0xFFFF);
    // Code 256 takes its size from the call, width second and height last; code 11 above ignored
    // the zeros there and used its table size.
    r.SetPaper(256, 800, 0, -1, 1200);
    EXPECT_EQ(r.PaperWidth, 800);
    EXPECT_EQ(r.PaperHeight, 1200);

    // InstallReport can bring in a printer of its own, so the printer system is emptied after it
    // and not before.
    InstallReport();
    LxSetPrinterSystem(nullptr);   // no system printer, not even the PDF-file one
    seam::scriptModal(true);
    // The box is asked for inside Print, so its answer has to be queued before the call.
    seam::queueAnswer(QStringLiteral("myok"));
    r.Print();
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("未安装打印机"));
    EXPECT_EQ(asked[0].title, QStringLiteral("警告"));
    LxSetPrinterSystem(nullptr);
}

TEST_F(NoPrinters, PaperView)
{
    TLxReport r;
    EXPECT_EQ(r.PaperInfo.PaperSize(), lxA4);
    r.PaperInfo.SetPaperSize(lxA5);
    EXPECT_EQ(r.PaperWidth, 1480);
    // A margin set through the view reaches the report's own pixel margin and leaves the paper
    // size at A5.
    r.PaperInfo.SetMargin(0, 100);
    EXPECT_EQ(r.LeftMarginPx, LxTenthsToPx(100));
    EXPECT_EQ(r.PaperInfo.PaperSize(), lxA5);
    r.PaperInfo.SetPaperSize(lxCustom);
    EXPECT_EQ(r.PaperCode, 256);
    EXPECT_EQ(r.PaperInfo.PaperSize(), lxCustom);
    TLxReport other;
    other.PaperInfo.Assign(r.PaperInfo);
    EXPECT_EQ(other.PaperCode, 256);
    EXPECT_EQ(other.Margins[0], 100);
}

namespace {
using lxtest::g_printed;
using lxtest::OnePrinter;
}

TEST_F(NoPrinters, PrintWithDialogPrintsTheChosenRangeAndCopies)
{
    LxSetPrinterSystem(std::make_unique<OnePrinter>());
    TLxReport r;
    for (int i = 0; i < 6; ++i) {   // two rows a page
        TLxReportLine* l = r.AddLine(1, 200);
        l->Cells[0]->Text = QString::number(i);
        l->Cells[0]->MinHeight = 400;
    }
    r.Relayout();
    seam::scriptModal(true);
    seam::queueAnswer(QVariantMap{{QStringLiteral("from"), 2}, {QStringLiteral("to"), 3}, {QStringLiteral("copies"), 3}});
    LxPrintWithDialog(r);
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 1);
    ASSERT_EQ(r.PageCount(), 3);
    // The request already carries the last page, so the pages are made before the dialog is shown.
    EXPECT_EQ(asked[0].extra.value(QStringLiteral("to")).toInt(), 3);
    EXPECT_EQ(r.PrinterName, QString());
    // The device counts pages from 0, so pages 2 to 3 are noted as 1 and 2; the range comes out as
    // a whole set three times, not each page three times.
    EXPECT_EQ(g_printed, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    LxSetPrinterSystem(nullptr);
}

TEST_F(NoPrinters, SaveAsksForANameEndingInApt)
{
    InstallReport();
    QTemporaryDir dir;
    TLxReport r;
    r.AddLine(2, 200);
    seam::scriptModal(true);
    seam::queueAnswer(dir.filePath(QStringLiteral("单据.APT")));
    EXPECT_TRUE(r.SaveToFile());
    seam::queueAnswer(QString());
    TLxReport other;
    EXPECT_FALSE(other.SaveToFile());   // cancelled: nothing
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].title, QStringLiteral("保存LxReport报表"));
    // The ending is compared with case, so .APT does not count and .apt is added after it.
    EXPECT_EQ(r.FileName, dir.filePath(QStringLiteral("单据.APT.apt")));
    EXPECT_TRUE(QFile::exists(r.FileName));
    LxSetPrinterSystem(nullptr);
}

namespace {
// Two printers whose devices note which of them printed.
QStringList g_devices;
// OpenDevice is const, so the name goes into the list outside the class; it is noted when the
// device is opened, before any page is printed.
class TwoPrinters : public lxtest::OnePrinter
{
public:
    QStringList PrinterNames() const override { return {QStringLiteral("前台打印机"), QStringLiteral("仓库打印机")}; }
    std::unique_ptr<TLxPrintDevice> OpenDevice(int index, const TLxPrinterCaps& caps) const override
    {
        g_devices << PrinterNames().value(index);
        return OnePrinter::OpenDevice(index, caps);
    }
};
}

TEST_F(NoPrinters, TheDialogsPrinterIsTheOneThatPrints)
{
    LxSetPrinterSystem(std::make_unique<TwoPrinters>());
    TLxReport r;
    r.AddLine(1, 200)->Cells[0]->Text = QStringLiteral("一页");
    r.Relayout();
    r.PrinterName = QStringLiteral("前台打印机");   // the template's own printer
    r.Prepare();
    seam::scriptModal(true);
    g_devices.clear();
    seam::queueAnswer(QVariantMap{{QStringLiteral("from"), 1}, {QStringLiteral("to"), 1}, {QStringLiteral("copies"), 1},
                                  {QStringLiteral("printer"), QStringLiteral("仓库打印机")}});
    LxPrintPreparedWithDialog(r);
    // without a choice (or an unknown one) the report's own printer prints
    seam::queueAnswer(QVariantMap{{QStringLiteral("from"), 1}, {QStringLiteral("to"), 1}, {QStringLiteral("copies"), 1}});
    LxPrintPreparedWithDialog(r);
    seam::scriptModal(false);
    EXPECT_EQ(g_devices, QStringList({QStringLiteral("仓库打印机"), QStringLiteral("前台打印机")}));
    EXPECT_EQ(r.PrinterName, QStringLiteral("前台打印机"));   // the report keeps its own choice
    LxSetPrinterSystem(nullptr);
}

// The PDF-file printer writes into the program folder (the one the command line names, not the
// executable's) and tells the user which file it wrote.
TEST(SystemPrinters, ThePdfFilePrinterIsOffered)
{
    QTemporaryDir dir;
    SetExeDir(dir.path());
    InstallReport();
    seam::scriptModal(true);
    // Drops requests left from earlier tests, so that the count of 1 further down covers this
    // print only.
    seam::takeAsked();
    TLxPrinter& pr = LxPrinter();
    const int pdf = int(pr.PrinterNames.indexOf(QStringLiteral("PDF文件")));
    ASSERT_GE(pdf, 0);
    EXPECT_EQ(pr.PrinterNames.last(), QStringLiteral("虚拟打印机"));
    TLxReport r;
    r.PrinterName = QStringLiteral("PDF文件");
    TLxReportLine* l = r.AddLine(1, 300);
    l->Cells[0]->Text = QStringLiteral("PDF打印");
    r.Relayout();
    seam::queueAnswer(QStringLiteral("myok"));
    r.Print();
    const QStringList files = QDir(dir.filePath(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(pr.PaperWidth, 2100);
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(files[0])) << asked[0].text.toStdString();
    // This test runs without the fixture and InstallReport left its PDF-file printer in place, so
    // the printer system is emptied by hand.
    LxSetPrinterSystem(nullptr);
    LxSetProgramFolder(QString());
}
