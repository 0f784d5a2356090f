// The barcode label form on a real server: the list of a class's wares (a row per colour and
// size where the ware has both groups), label records for the marked rows in grid order, each as
// many times as asked, rows without code, name and specification left out, and the default label
// template printing one barcode per record.
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "LxReport.h"
#include "LxStyles.h"
#include "TempHome.h"
#include "uDataModule.h"
#include "uFormPrint.h"
#include "uFormPrintInstall.h"
#include "uLoginGlobals.h"
#include "uPrintMenu.h"
#include "uPrintProcs.h"
#include "uStringExGrid.h"
#include "uSeams.h"
#include "uSysHelpers.h"
#include "uWareBarcodePrint.h"
#include <gtest/gtest.h>

namespace {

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
        CreatePrintMenuProc = nullptr;
        testkit::disconnectClient();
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
