// Print datasets and dataset helpers: receivables around a bill, client and carrier address
// blocks (a null payable stays null), payment accounts from a grid, member-type rules; copies of
// a structure, datasets from a grid's columns, marked rows, pictures to and from blobs.
#include "ClientDataSet.h"
#include "GridProbe.h"
#include "LookupFixture.h"
#include "uSysPublic_DataSets.h"
#include "uSysPublic_Grid.h"
#include "uSysPublic_Print.h"
#include <QBuffer>
#include <QLabel>

using PrintTest = LookupFixture;

namespace {
// Returns the names in field order, so one comparison with a list checks which columns a dataset
// has, how many there are and the order they come in.
QStringList fieldNames(TClientDataSet* ds)
{
    QStringList out;
    for (int i = 0; i < ds->FieldCount(); ++i)
        out << ds->Fields(i)->FieldName();
    return out;
}
} // namespace

// Three bills of one client, each of another type and amount, so that every total can be traced to
// the row it came from. The column names are compared as a whole list, since a renamed or moved
// column would change the dataset too.
TEST_F(PrintTest, Receivables)
{
    sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, ClientID, SumTo, Date) VALUES "
                       "(20, 115, 2, '00001', 80, '2024-01-01'), (21, 171, 2, '00001', 30, '2024-01-02'), "
                       "(22, 116, 2, '00001', 5, '2024-01-03')"));
    // The last two arguments are the amount and the balance of the bill itself; they come back
    // unchanged as 本单应收 40 and 本单余额 100.
    auto ds = GetClientReceivableDataSet(QStringLiteral("00001"), 115, 0, 40, 100);
    ASSERT_TRUE(ds);
    EXPECT_EQ(fieldNames(ds.get()), QStringList({"本单应收", "本单余额", "此前应收", "总应收款", "前单应收", "前单回款", "前单退货", "预计收款"}));
    ASSERT_EQ(ds->RecordCount(), 1);
    auto f = [&](const char* n) { return ds->FieldByName(QString::fromUtf8(n))->AsFloat(); };
    EXPECT_EQ(f("本单应收"), 40.0);
    EXPECT_EQ(f("本单余额"), 100.0);
    // The earlier debt plus this bill makes the total: 350 + 40 = 390, and 预计收款 shows the same
    // 390.
    EXPECT_EQ(f("此前应收"), 350.0);
    EXPECT_EQ(f("总应收款"), 390.0);
    EXPECT_EQ(f("预计收款"), 390.0);
    // One figure for each inserted bill: 80 from type 115, 30 from type 171 and 5 from type 116.
    EXPECT_EQ(f("前单应收"), 80.0);
    EXPECT_EQ(f("前单回款"), 30.0);
    EXPECT_EQ(f("前单退货"), 5.0);
    // An empty client id still gives a dataset, only without rows, so null and "no client" remain
    // different results.
    auto none = GetClientReceivableDataSet(QString(), 115, 0, 40, 100);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->RecordCount(), 0);
}

TEST_F(PrintTest, ClientAndCarrierBlocks)
{
    // This client's name holds an apostrophe, which must come through the query unchanged.
    auto ds = GetClientInfoDataSet(QStringLiteral("00001"));
    ASSERT_TRUE(ds);
    EXPECT_EQ(fieldNames(ds.get()), QStringList({"单位编号", "单位全名", "单位简名", "联系人", "单位电话", "单位传真", "单位邮编", "地区",
                                                 "税号", "电子邮件", "主页", "开户行及账号", "单位地址", "单位备注", "应收款", "应付款",
                                                 "应收应付"}));
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("单位全名"))->AsString(), QStringLiteral("张三's 商行"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("地区"))->AsString(), QStringLiteral("华北"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("应收款"))->AsFloat(), 500.0);
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("应付款"))->IsNull());
    // The net figure is null as well, although 应收款 is 500: an unknown payable is not counted as 0.
    EXPECT_TRUE(ds->FieldByName(QStringLiteral("应收应付"))->IsNull());
    sql(QStringLiteral("INSERT INTO AAAAACL (SelfID, ParentID, CodeName, LongName, MovePhone) VALUES ('00001', '00000', 'WL', '顺路物流', '139')"));
    auto carrier = GetClientContactDataSet(QStringLiteral("00001"));
    ASSERT_TRUE(carrier);
    EXPECT_EQ(carrier->FieldCount(), 13);
    ASSERT_EQ(carrier->RecordCount(), 1);
    EXPECT_EQ(carrier->FieldByName(QStringLiteral("移动电话"))->AsString(), QStringLiteral("139"));
    // An id that is not in the table gives an empty dataset, not null.
    auto missing = GetClientContactDataSet(QStringLiteral("none"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->RecordCount(), 0);
}

// Stored codes come out as words for printing: AutoDiscount 1 as 是 and Extend '0', which is kept
// as text, as 否. Discount stays the plain number 90.
TEST_F(PrintTest, MemberType)
{
    sql(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, Extend, LimitPeriodTime, IsSaveCard) "
                       "VALUES (3, '金卡', 90, 1, '0', 2, 1)"));
    auto ds = GetMemberTypeDataSet(3);
    ASSERT_TRUE(ds);
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("自定义时段"))->AsString(), QStringLiteral("第季"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("自动折扣"))->AsString(), QStringLiteral("是"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("扩展设置"))->AsString(), QStringLiteral("否"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("折扣比率"))->AsInteger(), 90);
    EXPECT_EQ(ds->FieldCount(), 14);
    // The result is used without a null check, so a type that does not exist must still give a
    // dataset, with no rows.
    EXPECT_EQ(GetMemberTypeDataSet(4)->RecordCount(), 0);
}

// The grid holds three accounts, one of them with the amount 0, and two records are expected from
// it.
TEST(PrintGrid, PayAccounts)
{
    auto g = probe::NewGrid(4, 4);
    probe::SetColumn(g.get(), 1, QStringLiteral("账户"), 1, QString(), true, true);
    probe::SetColumn(g.get(), 2, QStringLiteral("金额"), 2, QStringLiteral("sum"), false, true);
    probe::SetColumn(g.get(), 3, QStringLiteral("名称"), 3, QString(), false, true);
    const char* rows[][3] = {{"0000100003", "12.34567", "现金"}, {"0000100004", "0", "银行"}, {"000010000400001", "8", "工行"}};
    // Data starts at column 1 and row 1, hence the + 1 on both indexes; three rows and three
    // columns fill the 4 by 4 grid.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            probe::SetCell(g.get(), c + 1, r + 1, QString::fromUtf8(rows[r][c]));
    auto ds = GetPayAccountDataSet(g.get());
    ASSERT_EQ(ds->RecordCount(), 2);
    // FieldByName reads the current record, so the dataset is first put on the 现金 row.
    ds->First();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("账户名称"))->AsString(), QStringLiteral("现金"));
    // Amounts are rounded to four decimals: 12.34567 becomes 12.3457.
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("账户金额"))->AsFloat(), 12.3457);
}

// Covers copying a structure without its rows, and deriving fields from grid captions. Null and an
// empty definition list both give a null result, so callers of CloneDataSetStruct have to check
// it.
TEST(DataSetHelpers, CloneAndGridFields)
{
    EXPECT_FALSE(CloneDataSetStruct(nullptr));
    const TFieldDefs empty;
    EXPECT_FALSE(CloneDataSetStruct(&empty));
    const TFieldDefs defs{{QStringLiteral("名称"), wire::FieldType::String, 20}, {QStringLiteral("数量"), wire::FieldType::Float, 0}};
    auto copy = CloneDataSetStruct(&defs);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->FieldCount(), 2);
    EXPECT_EQ(copy->RecordCount(), 0);

    auto g = probe::NewGrid(6, 2);
    probe::SetColumn(g.get(), 1, QStringLiteral("ID"), 1, QString(), true, true);            // system column
    probe::SetColumn(g.get(), 2, QStringLiteral("数量"), 2, QStringLiteral("qty"), false, true);
    probe::SetColumn(g.get(), 3, QStringLiteral(" "), 3, QString(), false, true);            // blank caption
    // Two captions with the same upper part before the bar, which would give two fields of the
    // same name.
    probe::SetColumn(g.get(), 4, QStringLiteral("金额|一月"), 4, QString(), false, false);
    probe::SetColumn(g.get(), 5, QStringLiteral("金额|二月"), 5, QString(), false, false);
    auto ds = CreateDataSetFromGrid(g.get());
    ds->CreateDataSet();
    // The system column and the blank caption give no field. The two columns under 金额 are told
    // apart by a number, 金额1 and 金额2, in column order.
    EXPECT_EQ(fieldNames(ds.get()), QStringList({"数量", "金额1", "金额2"}));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("数量"))->DataType(), wire::FieldType::Float);
    // 二月 is the second column under 金额, so the answer is 2. 三月 is not there, and the answer is
    // then 3, one more than the two columns present.
    EXPECT_EQ(GetSameNameColumnNo(g.get(), QStringLiteral("金额"), QStringLiteral("二月")), 2);
    EXPECT_EQ(GetSameNameColumnNo(g.get(), QStringLiteral("金额"), QStringLiteral("三月")), 3);
}

// Counting has a side effect: with nothing marked, the current row 2 is marked and counted as 1. A
// second call finds that mark and still says 1, and marking row 4 as well makes 2.
TEST(DataSetHelpers, MarkedRows)
{
    auto g = probe::NewGrid(3, 5);
    probe::SetCurrentRow(g.get(), 2);
    EXPECT_EQ(GetMarkedRowCount(g.get()), 1);
    EXPECT_TRUE(probe::RowSelected(g.get(), 2));
    EXPECT_EQ(GetMarkedRowCount(g.get()), 1);
    probe::SetRowSelected(g.get(), 4, true);
    EXPECT_EQ(GetMarkedRowCount(g.get()), 2);
}

TEST(DataSetHelpers, Pictures)
{
    // The variant starts with a value, to show that a null image replaces it with null and does
    // not leave the old 5 behind.
    QVariant v = 5;
    PictureToVariant(QImage(), v);
    EXPECT_TRUE(v.isNull());
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    PictureToVariant(img, v);
    ASSERT_EQ(v.typeId(), QMetaType::QByteArray);
    QLabel label;
    BlobToImage(&label, v.toByteArray());
    EXPECT_EQ(label.pixmap().size(), QSize(4, 3));
    BlobToImage(&label, QByteArray());                 // empty: unchanged
    EXPECT_EQ(label.pixmap().size(), QSize(4, 3));
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    // The size differs from the 4 by 3 picture before it, so the check below proves that the label
    // was really given the new one.
    QImage(7, 5, QImage::Format_RGB32).save(&buf, "JPEG");
    // A JPEG stream starts with the byte 0xFF; the last case below begins with the same byte but
    // has plain text after it.
    ASSERT_EQ(quint8(jpeg.at(0)), 0xFF);
    BlobToImage(&label, jpeg);
    EXPECT_EQ(label.pixmap().size(), QSize(7, 5));
    // Bytes that cannot be decoded empty the label, unlike an empty blob, which leaves the picture
    // standing.
    BlobToImage(&label, QByteArray("\xFFnot a picture"));
    EXPECT_TRUE(label.pixmap().isNull());
}
