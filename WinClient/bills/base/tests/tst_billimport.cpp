// Ware rows entered by code, scanner or workbook on a real TarvoServer: AddWareRow merging or
// splitting by item 147, unit and batch; serial numbers (quantity 1 when new, the count after a
// merge, a doubled number refused, the row's 10,000-character room); free and member-gift rows; a
// full grid. The workbook import of .xls and .xlsx fixtures: wares by serial number, barcode with a
// unit name, code and name, and the lists of unknown serial numbers, failed records and records
// a full grid had no row for; a workbook without "Sheet1" imports nothing.
#include "helper_rowtools.h"
#include "helper_session.h"
#include "uBillImport.h"
#include "uBillSerials.h"
#include "uSheetReader.h"
#include "uStringExGrid.h"
#include "uSysPublic_Lookups.h"
#include <gtest/gtest.h>

namespace {

class RowTools : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        StoreRowToolData(server);
    }
    void rowCount(int n)
    {
        setSetting(QStringLiteral("BillRowCount"), QString::number(n));
    }
    std::unique_ptr<TfrmRowToolBill> form(int Type = 112)
    {
        auto f = std::make_unique<TfrmRowToolBill>();
        f->ShowBill(Type, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->StockID = QStringLiteral("00001");
        return f;
    }
    static TBaseArray ware(const QString& Barcode)
    {
        TBaseArray a;
        EXPECT_TRUE(FindWareRecords(QString(), Barcode, QStringLiteral("00001"), 1, a));
        return a;
    }
    static QString cell(TfrmRowToolBill& f, int Col, int Row) { return f.MainGrid->GetCellByColID(Col, Row); }
    static int usedRows(TfrmRowToolBill& f)
    {
        int n = 0;
        for (size_t r = 1; r < f.Rows.size(); ++r)
            n += f.Rows[r].WareID.isEmpty() ? 0 : 1;
        return n;
    }
};

} // namespace

TEST_F(RowTools, MergeOrSplitByItem147)
{
    struct Case { bool item147; bool newRow; const char* secondBatch; int rows; const char* firstQty; };
    const Case cases[] = {
        {true, false, "", 1, "3"},     // same ware, unit and batch: one row
        {true, false, "B2", 2, "1"},   // another batch: a second row
        {true, true, "", 2, "1"},      // new-row option: never merged
        {false, false, "", 2, "1"},    // item off: every scan a row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondBatch);
        SysConfigCache[147] = c.item147;
        auto f = form();
        TBaseArray w = ware(QStringLiteral("690001"));
        EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, false, false, false, 0, QString(), false));
        w.front().MatchedBlockNumber = QString::fromUtf8(c.secondBatch);
        EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 2, c.newRow, false, false, 0, QString(), false));
        EXPECT_EQ(usedRows(*f), c.rows);
        EXPECT_EQ(cell(*f, BillColQuantity, 1), QString::fromUtf8(c.firstQty));
        // Recalculated as after an edit: price 3 from the ware.
        EXPECT_EQ(cell(*f, BillColSumTo, 1), QString::number(3 * cell(*f, BillColQuantity, 1).toInt()));
    }
    // A ware record without a name or id adds nothing and is not an error.
    auto f = form();
    TBaseArray none(1);
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, none, 1, false, false, false, 0, QString(), false));
    EXPECT_EQ(usedRows(*f), 0);
}

TEST_F(RowTools, SerialNumbersOnRows)
{
    SysConfigCache[147] = true;
    auto f = form();
    TBaseArray w = ware(QStringLiteral("690003"));
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 5, false, false, false, 0, QStringLiteral("SN0001"), false));
    EXPECT_EQ(cell(*f, BillColQuantity, 1), QStringLiteral("1"));
    EXPECT_EQ(f->Rows[1].SerialNumbers, QStringLiteral("SN0001\r\r"));
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, false, false, false, 0, QStringLiteral("SN0002|SN0003"), false));
    EXPECT_EQ(cell(*f, BillColQuantity, 1), QStringLiteral("3"));
    EXPECT_EQ(cell(*f, BillColSerial, 1), QStringLiteral("SN0001|SN0002|SN0003|"));
    // A number already in the row: told and refused; silent: refused without a word.
    seam::takeAsked();
    EXPECT_FALSE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, false, false, false, 0, QStringLiteral("SN0002"), false));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("序列号已存在，请检查后重新输入。")});
    EXPECT_FALSE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, false, false, false, 0, QStringLiteral("SN0002"), true));
    EXPECT_TRUE(askedTexts().isEmpty());
    EXPECT_EQ(cell(*f, BillColQuantity, 1), QStringLiteral("3"));
    // A list that would pass the row's room is refused with the serial message; the row keeps its text.
    QStringList lots;
    for (int i = 0; i < 800; ++i)
        lots << QStringLiteral("LONGSERIAL%1").arg(i, 4, 10, QLatin1Char('0'));
    EXPECT_FALSE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, false, false, false, 0, lots.join(QLatin1Char('|')), false));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("你录入的序号过多，不能保存，请分多个商品录入!")});
    EXPECT_EQ(CountSerialNos(f->Rows[1].SerialNumbers), 3);
}

TEST_F(RowTools, FreeAndMemberGiftRows)
{
    auto f = form();
    TBaseArray w = ware(QStringLiteral("690001"));
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 2, true, true, false, 0, QString(), false));
    for (int col : {BillColPrice, BillColSumTo, BillColTaxPrice, BillColTaxSumTo, BillColTaxAtion, BillColDiscountPrice,
                    BillColDiscountSumTo})
        EXPECT_EQ(cell(*f, col, 1), QStringLiteral("0"));
    EXPECT_EQ(f->Rows[1].IsGift, 1);
    EXPECT_EQ(f->Rows[1].IsPromotionGift, 1);
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, true, false, true, 4, QString(), false));
    EXPECT_EQ(f->Rows[2].IsCardFreeWare, 10000004);
    EXPECT_EQ(cell(*f, BillColMemo, 2), QStringLiteral("会员赠送"));
    EXPECT_EQ(cell(*f, BillColRemainCount, 2), QStringLiteral("4"));
}

TEST_F(RowTools, FullGrid)
{
    rowCount(2);
    auto f = form();
    TBaseArray w = ware(QStringLiteral("690001"));
    seam::takeAsked();
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, true, false, false, 0, QString(), false));
    EXPECT_TRUE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, true, false, false, 0, QString(), false));
    EXPECT_FALSE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, true, false, false, 0, QString(), false));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("录入的商品数目超出允许的最大数目！可到系统配置中增加。")});
    EXPECT_FALSE(f->AddWareRow(f->MainGrid, f->Rows, w, 1, true, false, false, 0, QString(), true));
    EXPECT_TRUE(askedTexts().isEmpty());
}

TEST_F(RowTools, ImportWorkbooks)
{
    for (const char* file : {"rows.xls", "rows.xlsx"}) {
        SCOPED_TRACE(file);
        auto f = form();
        seam::takeAsked();
        TBillImportResult res;
        ASSERT_TRUE(ImportRowsFromFile(f.get(), RowToolFixture(QString::fromLatin1(file)), &res));
        EXPECT_EQ(res.Imported, 4);
        EXPECT_EQ(res.UnknownSerials, QStringList{QStringLiteral("SN9999")});
        EXPECT_EQ(res.Failed, (QStringList{QStringLiteral(" [,,]"), QStringLiteral(" [NOPE,无此商品,]")}));
        EXPECT_TRUE(res.Dropped.isEmpty());
        EXPECT_EQ(askedTexts(),
                  (QStringList{QStringLiteral("\r\nSN9999\r以上序列号库存中不存在,导入失败！"),
                               QStringLiteral("[商品编号, 商品名称, 条码]  [,,] [NOPE,无此商品,]\r以上商品导入失败！")}));
        // By code, with its price and memo.
        EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1"));
        EXPECT_EQ(cell(*f, BillColQuantity, 1), QStringLiteral("2"));
        EXPECT_EQ(cell(*f, BillColPrice, 1), QStringLiteral("10"));
        EXPECT_EQ(cell(*f, BillColSumTo, 1), QStringLiteral("20"));
        EXPECT_EQ(cell(*f, BillColMemo, 1), QStringLiteral("备注一"));
        // By barcode, in the unit named.
        EXPECT_EQ(f->Rows[2].WareID, QStringLiteral("W2"));
        EXPECT_EQ(f->Rows[2].UnitID, QStringLiteral("U2"));
        EXPECT_EQ(f->Rows[2].UnitNo, 1);
        EXPECT_DOUBLE_EQ(f->Rows[2].UnitRate, 12);
        EXPECT_EQ(cell(*f, BillColUnit, 2), QStringLiteral("箱"));
        EXPECT_EQ(cell(*f, BillColSumTo, 2), QStringLiteral("180"));
        // By serial number in stock: one piece, the serial and its batch.
        EXPECT_EQ(f->Rows[3].WareID, QStringLiteral("W3"));
        EXPECT_EQ(f->Rows[3].SerialNumbers, QStringLiteral("SN0001\r\r"));
        EXPECT_EQ(cell(*f, BillColQuantity, 3), QStringLiteral("1"));
        EXPECT_EQ(f->Rows[3].WareNumber, 7);
        // By name alone, through the picker.
        EXPECT_EQ(f->Rows[4].WareID, QStringLiteral("W5"));
        EXPECT_EQ(cell(*f, BillColQuantity, 4), QStringLiteral("4"));
        EXPECT_EQ(usedRows(*f), 4);
    }
}

TEST_F(RowTools, ImportCaptionSubsetAndFullGrid)
{
    auto f = form();
    TBillImportResult res;
    ASSERT_TRUE(ImportRowsFromFile(f.get(), RowToolFixture(QStringLiteral("subset.xlsx")), &res));
    EXPECT_EQ(res.Imported, 2);
    EXPECT_EQ(res.Failed, QStringList{QStringLiteral(" [,,000000]")});
    EXPECT_TRUE(res.UnknownSerials.isEmpty());
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W2"));
    EXPECT_EQ(cell(*f, BillColQuantity, 1), QStringLiteral("6"));
    EXPECT_EQ(cell(*f, BillColUnit, 1), QStringLiteral("个"));
    EXPECT_EQ(f->Rows[2].WareID, QStringLiteral("W5"));

    // Three free rows for four found wares: the last one is listed, not lost without a word.
    rowCount(3);
    auto g = form();
    seam::takeAsked();
    ASSERT_TRUE(ImportRowsFromFile(g.get(), RowToolFixture(QStringLiteral("rows.xls")), &res));
    EXPECT_EQ(res.Imported, 3);
    EXPECT_EQ(res.Dropped, QStringList{QStringLiteral(" [,商品五,]")});
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2], QStringLiteral("[商品编号, 商品名称, 条码]  [,商品五,]\r以上商品因单据行数已满未能导入！可到系统配置中增加。"));
}

TEST_F(RowTools, WorkbookWithoutSheet1ImportsNothing)
{
    auto f = form();
    seam::takeAsked();
    EXPECT_FALSE(ImportRowsFromFile(f.get(), RowToolFixture(QStringLiteral("other.xls"))));
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("Sheet1"))) << asked[0].toStdString();
    EXPECT_EQ(usedRows(*f), 0);
    // The command through the menu: right 570, then the file dialog (cancelled here).
    seam::queueAnswer(QString());
    f->nExcelToInput->trigger();
    EXPECT_EQ(usedRows(*f), 0);
}
