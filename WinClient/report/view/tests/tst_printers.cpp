// The printer wrapper: the virtual printer's paper table and metrics, papers and sources by code,
// the document's paper applied through it; the installer's message boxes go to the program's one.
#include "LxPrinterWrapper.h"
#include "LxReport.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <gtest/gtest.h>

namespace {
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
    EXPECT_EQ(m[10], 722);
    EXPECT_EQ(m[11], 1035);
    p.SetPaper(4, 0, true, true, -1, 0);   // Ledger in landscape: the table's size swapped
    EXPECT_EQ(p.PaperWidth, 2794);
    EXPECT_EQ(p.PaperHeight, 4318);
    EXPECT_EQ(p.PaperIndex(999), p.PaperNames.size() - 1);
    EXPECT_EQ(p.BinIndex(77), 0);
    EXPECT_EQ(p.BinNames.value(0), QStringLiteral("默认方式"));
    p.SetPaper(9, 0, true, false, -1, 0);
}

TEST_F(NoPrinters, DocumentPaperAndNoPrinterWarning)
{
    TLxReport r;
    r.SetPaper(11, 0, 0, -1, 0);   // A5
    EXPECT_EQ(r.PaperWidth, 1480);
    EXPECT_EQ(r.PaperHeight, 2100);
    EXPECT_EQ(r.PageWidthPx, LxTenthsToPx(1480));
    EXPECT_EQ(r.PaperBin, 0xFFFF);
    r.SetPaper(256, 800, 0, -1, 1200);
    EXPECT_EQ(r.PaperWidth, 800);
    EXPECT_EQ(r.PaperHeight, 1200);

    InstallReport();
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    r.Print();
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("未安装打印机"));
    EXPECT_EQ(asked[0].title, QStringLiteral("警告"));
    LxSetPrinterSystem(nullptr);
}
