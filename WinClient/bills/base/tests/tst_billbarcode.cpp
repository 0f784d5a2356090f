// The barcode box on a real TarvoServer: a scan adds a row with the box's quantity (kept when
// locked); with item 78 a goods-in bill takes the barcode, then the serial number; a ware that
// requires serial numbers is refused on a sale unless its serial number itself was scanned; an
// unknown code or a blank serial sounds the warning, says so and leaves the bill as it was. The
// toolbar item opens the box; a screenshot of it.
#include "helper_rowtools.h"
#include "helper_session.h"
#include "uBillBarCodeInput.h"
#include "uStringExGrid.h"
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

class BarcodeBox : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        StoreRowToolData(server);
        SysConfigCache[77] = true;   // codes are looked up directly
        BarcodeWarningCount = 0;
    }
    void open(int Type)
    {
        f = std::make_unique<TfrmRowToolBill>();
        f->ShowBill(Type, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->StockID = QStringLiteral("00001");
        box = std::make_unique<TfrmBillBarCodeInput>(f.get());
        box->Setup(f.get(), Type);
    }
    void scan(const QString& Text)
    {
        box->edtBarCode->setText(Text);
        box->edtBarCodeEnter();
    }
    QString cell(int Col, int Row) const { return f->MainGrid->GetCellByColID(Col, Row); }
    std::unique_ptr<TfrmRowToolBill> f;
    std::unique_ptr<TfrmBillBarCodeInput> box;
};

} // namespace

TEST_F(BarcodeBox, ScansAddRowsWithTheBoxQuantity)
{
    open(112);
    scan(QStringLiteral("690001"));
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1"));
    EXPECT_EQ(cell(BillColQuantity, 1), QStringLiteral("1"));
    EXPECT_TRUE(box->edtBarCode->text().isEmpty());
    // Locked at 5: the quantity stays for the following scans.
    box->cbxLock->setChecked(true);
    box->edtQuantity->setText(QStringLiteral("5"));
    scan(QStringLiteral("690012"));
    scan(QStringLiteral("690005"));
    EXPECT_EQ(f->Rows[2].WareID, QStringLiteral("W2"));
    EXPECT_EQ(f->Rows[2].UnitID, QStringLiteral("U2"));   // the barcode of the 箱 unit
    EXPECT_EQ(cell(BillColQuantity, 2), QStringLiteral("5"));
    EXPECT_EQ(cell(BillColQuantity, 3), QStringLiteral("5"));
    EXPECT_EQ(box->edtQuantity->text(), QStringLiteral("5"));
    box->cbxLock->setChecked(false);
    scan(QStringLiteral("690001"));
    EXPECT_EQ(box->edtQuantity->text(), QStringLiteral("1"));
    EXPECT_EQ(BarcodeWarningCount, 0);
    QDir().mkpath(QStringLiteral("/tmp/h25a"));
    box->show();
    box->grab().save(QStringLiteral("/tmp/h25a/barcode_box.png"));
}

TEST_F(BarcodeBox, UnknownCodeWarnsAndChangesNothing)
{
    QStringList played;
    PlayWaveFileProc = [&played](const QString& File) { played << File; };
    open(112);
    seam::takeAsked();
    scan(QStringLiteral("999999"));
    PlayWaveFileProc = nullptr;
    ASSERT_EQ(played.size(), 1);
    EXPECT_TRUE(played[0].endsWith(QStringLiteral("/Sound/NotFindWare.wav")));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("未找到指定商品，请重新输入！")});
    EXPECT_EQ(BarcodeWarningCount, 1);
    EXPECT_TRUE(f->Rows[1].WareID.isEmpty());
    EXPECT_TRUE(box->edtBarCode->text().isEmpty());
}

TEST_F(BarcodeBox, GoodsInTakesBarcodeThenSerial)
{
    SysConfigCache[78] = true;
    open(112);
    scan(QStringLiteral("690003"));
    EXPECT_TRUE(box->SerialStep());
    EXPECT_EQ(box->lblBarCode->text(), QStringLiteral("序列号:"));
    EXPECT_TRUE(f->Rows[1].WareID.isEmpty());
    scan(QStringLiteral("NEW-001"));
    EXPECT_FALSE(box->SerialStep());
    EXPECT_EQ(box->lblBarCode->text(), QStringLiteral("条码："));
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W3"));
    EXPECT_EQ(f->Rows[1].SerialNumbers, QStringLiteral("NEW-001\r\r"));
    EXPECT_EQ(cell(BillColQuantity, 1), QStringLiteral("1"));
    // A blank serial for a strict-serial ware is refused and the box begins again.
    seam::takeAsked();
    scan(QStringLiteral("690003"));
    scan(QString());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("条码录入模式强制序列商品只能录入序列号！")});
    EXPECT_EQ(BarcodeWarningCount, 1);
    EXPECT_FALSE(box->SerialStep());
    EXPECT_TRUE(f->Rows[2].WareID.isEmpty());
}

TEST_F(BarcodeBox, SaleRefusesStrictSerialWithoutItsSerial)
{
    SysConfigCache[78] = true;
    open(115);
    seam::takeAsked();
    scan(QStringLiteral("690003"));
    EXPECT_FALSE(box->SerialStep());
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("条码录入模式强制序列商品只能录入序列号！")});
    EXPECT_TRUE(f->Rows[1].WareID.isEmpty());
    // An unknown serial number finds no ware.
    scan(QStringLiteral("SN9999"));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("未找到指定商品，请重新输入！")});
    EXPECT_EQ(BarcodeWarningCount, 2);
    // A serial number in stock names its ware and goes into the row with its batch.
    scan(QStringLiteral("SN0002"));
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W3"));
    EXPECT_EQ(f->Rows[1].SerialNumbers, QStringLiteral("SN0002\r\r"));
    EXPECT_EQ(f->Rows[1].WareNumber, 7);
}

TEST_F(BarcodeBox, ToolbarItemOpensTheBox)
{
    open(112);
    box.reset();
    seam::takeAsked();
    f->tbInputBarCode->trigger();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("ShowBarcodeInputBox"));
    EXPECT_EQ(asked[0].extra.value(QStringLiteral("billType")).toInt(), 112);
}
