// The barcode label form on a real server: the list of a class's wares (a row per colour and
// size where the ware has both groups), label records for the marked rows in grid order, each as
// many times as asked, rows without code, name and specification left out, and the default label
// template printing one barcode per record; and end to end: three marked rows and a count of two
// print one job on the PDF-file printer whose six labels a barcode reader decodes in grid order,
// the preview shows them, the chosen style is kept, the designer saves the style's own label
// template and restoring the default removes it again.
#include "BarcodeScan.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "LxDesigner.h"
#include "LxReport.h"
#include "LxSettings.h"
#include "LxStyles.h"
#include "TempHome.h"
#include "uDataModule.h"
#include "uFormPrint.h"
#include "uFormPrintInstall.h"
#include "uLoginGlobals.h"
#include "uPrintMenu.h"
#include "uPrintProcs.h"
#include "uReportDesignerInstall.h"
#include "uReportInstall.h"
#include "uStringExGrid.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include "uWareBarcodePrint.h"
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

QStringList decodePdf(const QString& pdf, const QString& work) { return testkit::decodeBarcodesInPdf(pdf, work); }

class WareBarcode : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        InstallFormPrint();
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, CodeName, LongName, BarCode, PriceRetail) VALUES "
            "('0000100001', 'P01', '铅笔', '6901', 1.5), ('0000100002', 'P02', '衬衫', '6902', 99), ('0000100003', 'P03', '橡皮', '6903', 2);"
            "INSERT INTO AAAAACC (SelfID, CodeName, LongName) VALUES ('00001', 'R', '红');"
            "INSERT INTO AAAAACA (GroupID, ColorID, ColOrder) VALUES ('G1', '00001', 1);"
            "INSERT INTO AAAAAEC (SelfID, CodeName, LongName) VALUES ('00001', 'M', '中'), ('00002', 'L', '大');"
            "INSERT INTO AAAAAEA (GroupID, SizeID, ColOrder) VALUES ('S1', '00001', 1), ('S1', '00002', 2);"
            "UPDATE AAAAAFT SET ColorGroupID = 'G1', SizeGroupID = 'S1' WHERE SelfID = '0000100002';"));
        ASSERT_TRUE(testkit::connectClient(server));
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
        CreatePrintMenuProc = nullptr;
        PreviewReportProc = nullptr;
        DesignReportProc = nullptr;
        testkit::disconnectClient();
        LxSetProgramFolder(QString());
        LxReloadSettings();
    }
    // The form with the class's wares listed and rows 1, 3 and 4 marked.
    std::unique_ptr<TfrmBasicWareBarcodePrint> openForm()
    {
        auto f = std::make_unique<TfrmBasicWareBarcodePrint>();
        f->WareFilter = QStringLiteral("00001");
        f->AddIndustryColumns();
        f->ResetGrid();
        EXPECT_TRUE(f->LoadData());
        f->FillGrid();
        for (int r : {1, 3, 4})
            f->MainGrid->SetRowSelected(r, true);
        return f;
    }
    QStringList pdfs() const { return QDir(home.file(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")}, QDir::Files); }
    QAction* item(TfrmBasicWareBarcodePrint& f, const char* name)
    {
        return f.pmBarCode->findChild<QAction*>(QString::fromLatin1(name));
    }
    testkit::TempHome home;
    testkit::TestServer server;
};

} // namespace

TEST_F(WareBarcode, MarkedRowsGiveTheirLabelsInGridOrder)
{
    TfrmBasicWareBarcodePrint f;
    ASSERT_NE(f.pmBarCode, nullptr);
    EXPECT_EQ(f.pmBarCode->FormMode, fmBarCode);
    f.WareFilter = QStringLiteral("00001");
    f.AddIndustryColumns();
    f.ResetGrid();
    ASSERT_TRUE(f.LoadData());
    f.FillGrid();
    ASSERT_EQ(f.MainGrid->Cells(TfrmBasicWareBarcodePrint::cBarcode, 1), QStringLiteral("6901"));
    EXPECT_EQ(f.MainGrid->Cells(TfrmBasicWareBarcodePrint::cBarcode, 2), QStringLiteral("6902RM"));
    EXPECT_EQ(f.MainGrid->Cells(TfrmBasicWareBarcodePrint::cBarcode, 3), QStringLiteral("6902RL"));
    EXPECT_EQ(f.MainGrid->Cells(TfrmBasicWareBarcodePrint::cSize, 3), QStringLiteral("大"));
    for (int r : {1, 3, 4})
        f.MainGrid->SetRowSelected(r, true);
    auto labels = f.LabelDataSet(2);
    ASSERT_EQ(labels->RecordCount(), 6);
    QStringList codes;
    for (labels->First(); !labels->Eof(); labels->Next())
        codes << labels->FieldValues(QStringLiteral("商品条码")).toString();
    EXPECT_EQ(codes, (QStringList{"6901", "6901", "6902RL", "6902RL", "6903", "6903"}));
    EXPECT_EQ(f.LabelDataSet(0)->RecordCount(), 0);

    // The menu's veto asks for the count: a count that is no whole number gives one label a row,
    // text that is no number is refused with a message, cancel prints nothing.
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("abc"));
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.pmBarCodeBeforePrint(f.pmBarCode));
    EXPECT_TRUE(f.pmBarCode->PrintDataSets.isEmpty());
    EXPECT_TRUE(seam::takeAsked().value(1).text.contains(QStringLiteral("不是数字")));
    seam::queueAnswer(QStringLiteral("1.5"));
    ASSERT_TRUE(f.pmBarCodeBeforePrint(f.pmBarCode));
    ASSERT_EQ(f.pmBarCode->PrintDataSets.size(), 1);
    EXPECT_EQ(f.pmBarCode->PrintDataSets[0].TableName, QStringLiteral("商品条码打印"));
    EXPECT_EQ(f.pmBarCode->PrintDataSets[0].DataSet->RecordCount(), 3);
    seam::queueAnswer(QVariant());
    EXPECT_FALSE(f.pmBarCodeBeforePrint(f.pmBarCode));
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("请输入当前选中的商品需要打印条码的次数！"));
    seam::scriptModal(false);

    // The default label template prints one label per record.
    TLxReport r;
    BuildBarcodeTemplate(r);
    r.DataSets()->AddDataSet(QStringLiteral("商品条码打印"), labels.get());
    r.Prepare();
    EXPECT_GE(r.PageCount(), 1);
    EXPECT_EQ(r.Lines.size(), 1u);
}

TEST_F(WareBarcode, TheLabelTemplateIsNamedAfterTheFormWithTheLabelSuffix)
{
    const QString folder = ReportFolder();
    EXPECT_EQ(QFileInfo(TemplateFileName(folder, QStringLiteral("商品条码打印"), fmBarCode, 2, false)).fileName(),
              QStringLiteral("商品条码打印条码打印(2).APT"));
}

TEST_F(WareBarcode, LabelsPrintPreviewDesignAndRestoreEndToEnd)
{
    // Printing onto the PDF-file printer in the program folder, with the preview and designer.
    LxSetProgramFolder(home.path());
    LxReloadSettings();
    InstallReport();
    InstallReportDesigner();
    seam::scriptModal(true);
    seam::takeAsked();
    for (const char* tool : {"pdftoppm", "zbarimg"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool << " is missing (scripts/install-deps)";
    auto f = openForm();
    ASSERT_EQ(f->windowTitle(), QStringLiteral("商品条码打印"));
    if (!qEnvironmentVariable("MERX_SHOT_DIR").isEmpty()) {
        f->resize(1000, 500);
        f->show();
        f->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("warebarcode.png")));
    }
    ASSERT_NE(f->pmBarCode, nullptr);

    // "条码打印" prints at once: one job with six labels, each ware twice, in grid order.
    seam::queueAnswer(QStringLiteral("2"));
    f->tbBarCode->trigger();
    EXPECT_EQ(seam::pendingAnswers(), 0);
    const QStringList jobs = pdfs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(decodePdf(QDir(home.file(QStringLiteral("pdf"))).filePath(jobs[0]), home.file(QStringLiteral("scan"))),
              (QStringList{"6901", "6901", "6902RL", "6902RL", "6903", "6903"}));

    // The preview shows the same labels.
    int previewPages = -1;
    seam::onAsk([&](const seam::ModalRequest& q) {
        if (q.kind == QStringLiteral("Preview"))
            previewPages = q.extra.value(QStringLiteral("pages")).toInt();
    });
    seam::queueAnswer(QStringLiteral("2"));
    seam::queueAnswer(0);
    f->pmBarCode->MenuClick(item(*f, "MenuPreview"));
    EXPECT_GE(previewPages, 1);
    EXPECT_EQ(pdfs().size(), 1);   // previewing printed nothing

    // Style 2 chosen: kept for the form when it opens again.
    auto* menu = static_cast<TFormPrintMenu*>(f->pmBarCode);
    menu->RebuildStyleMenu();
    menu->MenuClick(menu->StyleMenu()->actions().value(1));
    f.reset();
    f = openForm();
    static_cast<TFormPrintMenu*>(f->pmBarCode)->RebuildStyleMenu();
    EXPECT_EQ(f->pmBarCode->StyleNo(), 2);

    // Designing style 2 saves the form's own label template.
    const QString own = home.file(QStringLiteral("Report/商品条码打印条码打印(2).APT"));
    seam::onAsk([](const seam::ModalRequest& q) {
        if (q.kind != QStringLiteral("Designer"))
            return;
        auto* d = qobject_cast<TfrmDesignel*>(q.extra.value(QStringLiteral("form")).value<QObject*>());
        d->Run(QStringLiteral("FileSave"));
    });
    seam::queueAnswer(QStringLiteral("2"));
    seam::queueAnswer(0);
    f->pmBarCode->MenuClick(item(*f, "MenuDesign"));
    seam::onAsk(nullptr);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Report/商品条码打印条码打印(1).APT"))));

    // Printing style 2 now reads that template: the same six labels.
    seam::queueAnswer(QStringLiteral("2"));
    f->pmBarCode->MenuClick(item(*f, "MenuPrint"));
    QStringList second = pdfs();
    ASSERT_EQ(second.size(), 2);
    second.removeAll(jobs[0]);
    EXPECT_EQ(decodePdf(QDir(home.file(QStringLiteral("pdf"))).filePath(second.value(0)), home.file(QStringLiteral("scan2"))),
              (QStringList{"6901", "6901", "6902RL", "6902RL", "6903", "6903"}));

    // Restore the default: asked, confirmed, the template gone.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("2"));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->pmBarCode->MenuClick(item(*f, "MenuResume"));
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_EQ(seam::takeAsked().value(2).text, QStringLiteral("成功恢复默认打印样式！"));
    EXPECT_EQ(seam::pendingAnswers(), 0);
}
