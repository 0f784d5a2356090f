// The row tools on the purchase and sale form against a real TarvoServer: a scan in the barcode
// box puts the ware in its scanned unit with the form's own prices; the workbook command imports
// rows through the form's ware set-up; the stock check lists the form's rows and marks the short
// ones in base units; a row's serial numbers are entered from the row menu.
#include "../../base/tests/helper_session.h"
#include "TestServer.h"
#include "uBill_SellBuy.h"
#include "uBillBarCodeInput.h"
#include "uBillImport.h"
#include "uStringExGrid.h"
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class SellBuyRowTools : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('00001', '00000', '总仓');"
            "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U1', '00000', '个'), ('U2', '00000', '箱');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitID, UnitName0, PrepPrice1, IntoPrice) "
            "VALUES ('W2', '00000', 'C2', '商品二', '690002', 'U1', '个', 5, 4);"
            "UPDATE AAAAAFT SET PriceRetail = 6, PrepPrice2 = 5, PrepPrice3 = 5, StandardPrice = 5;"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate) VALUES ('W2', 1, 'U2', '箱', '690012', 12);"
            "INSERT INTO AAAAAEY (IndexID, WareID, StockID, WareOrder, Quantity) VALUES (1, 'W2', '00001', 1, 20)"));
        SysConfigCache[77] = true;
        SysConfigCache[2] = true;   // sale prices are proposed
        f = std::make_unique<TfrmBillSellBuy>();
        f->ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->StockID = QStringLiteral("00001");
    }
    std::unique_ptr<TfrmBillSellBuy> f;
};

} // namespace

TEST_F(SellBuyRowTools, ScanImportAndStockCheck)
{
    TfrmBillBarCodeInput box(f.get());
    box.Setup(f.get(), 115);
    box.edtQuantity->setText(QStringLiteral("2"));
    box.edtBarCode->setText(QStringLiteral("690012"));
    box.edtBarCodeEnter();
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W2"));
    EXPECT_EQ(f->Rows[1].UnitID, QStringLiteral("U2"));
    EXPECT_DOUBLE_EQ(f->Rows[1].UnitRate, 12);
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 1), QStringLiteral("2"));
    const double price = f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble();
    EXPECT_GT(price, 0);
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 2 * price);

    // Two boxes are 24 pieces, more than the 20 in stock.
    seam::takeAsked();
    f->tbCheckQty->trigger();
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("1"));

    // The workbook command: right, file, rows through the form's own ware set-up.
    const QString file = QDir(qEnvironmentVariable("MERX_SOURCE_DIR"))
                             .filePath(QStringLiteral("WinClient/bills/base/tests/fixtures/subset.xlsx"));
    seam::queueAnswer(file);
    f->nExcelToInput->trigger();
    seam::takeAsked();
    EXPECT_EQ(f->Rows[2].WareID, QStringLiteral("W2"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 2), QStringLiteral("6"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColName, 2), QStringLiteral("商品二"));

    // The row menu opens the serial entry for its row (the serial column may be hidden).
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("A1\r\r"));
    f->MainGrid->SetRow(2);
    QAction* serials = f->findChild<QAction*>(QStringLiteral("nMenuSerialNo"));
    ASSERT_TRUE(serials);
    serials->trigger();
    EXPECT_EQ(f->Rows[2].SerialNumbers, QStringLiteral("A1\r\r"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 2), QStringLiteral("1"));
}
