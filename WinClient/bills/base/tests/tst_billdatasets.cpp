// Print datasets of a bill on a real TarvoServer: the rows summed by a column's caption (no
// dataset for an unknown caption, groups sorted by key), the price labels (a record per whole unit
// of |quantity|, serial numbers shared out two lines a label, the ware's prices and custom fields
// from the server, a question above 10,000 labels), and the grid helpers.
#include "helper_session.h"
#include "ClientDataSet.h"
#include "TestServer.h"
#include "uBaseQueryForm.h"
#include "uBillDataSets.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <gtest/gtest.h>

namespace {

// Holds a bill grid of type 112 beside the server session. Tests fill rows with row(), which
// writes cells and records directly without a calculation.
class BillDataSets : public BillSessionTest
{
protected:
    void SetUp() override
    {
        // The base class sets up the session and would be skipped without this call, since this
        // SetUp overrides it.
        BillSessionTest::SetUp();
        ResetKindDecimals();
        SetSizeColumnCount(1);
        rows.assign(6, TBillDetailRecord());
        ASSERT_TRUE(InitBillGrid(&g, rows, 112, 1, {}, {}, nullptr, false));
        g.SetRowCount(6);
    }
    // The ware goes into the record and the texts into the grid, because the data sets read both.
    // The amount gets the same text as the quantity.
    void row(int r, const QString& ware, const QString& name, const QString& qty)
    {
        rows[size_t(r)].WareID = ware;
        g.SetCellByColID(BillColName, r, name);
        g.SetCellByColID(BillColQuantity, r, qty);
        g.SetCellByColID(BillColSumTo, r, qty);
    }
    TStringExGrid g;
    TBillRows rows;
};

} // namespace

TEST_F(BillDataSets, SummaryByCaption)
{
    row(1, QStringLiteral("W1"), QStringLiteral("乙"), QStringLiteral("1"));
    row(2, QStringLiteral("W2"), QStringLiteral("甲"), QStringLiteral("2"));
    row(3, QStringLiteral("W1"), QStringLiteral("乙"), QStringLiteral("3"));
    // An unknown caption gives no data set at all, not an empty one, so a caller has to test for
    // null.
    EXPECT_EQ(SummarizeGridByColumn(&g, QStringLiteral("没有的列")), nullptr);
    const int nameCol = FindGridColumnByCaption(&g, QStringLiteral("商品名称"));
    ASSERT_GT(nameCol, 0);
    auto ds = SummarizeGridByColumn(&g, QStringLiteral("商品名称"));
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->RecordCount(), 2);
    ds->First();
    // The expected first key is worked out with QString's own comparison, by character code and
    // not by pinyin or stroke order.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("商品名称"))->AsString(), QStringLiteral("乙") < QStringLiteral("甲") ? QStringLiteral("乙") : QStringLiteral("甲"));
    // Read into a map by the first field, the key, so that the sums are checked apart from the
    // order: 1 + 3 = 4 for the shared name and 2 for the other.
    QMap<QString, double> qty;
    for (ds->First(); !ds->Eof(); ds->Next())
        qty[ds->Fields(0)->AsString()] = ds->FieldByName(QStringLiteral("数量"))->AsFloat();
    EXPECT_DOUBLE_EQ(qty.value(QStringLiteral("乙")), 4);
    EXPECT_DOUBLE_EQ(qty.value(QStringLiteral("甲")), 2);
}

TEST_F(BillDataSets, PriceLabels)
{
    // The quotes in the code and in the custom field must come back single; 9.87654 has more
    // decimals than a label shows and is expected as 9.8765.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, TrueCode, PriceRetail, PrepPrice2, MemberPrice5, CustomField10) "
                              "VALUES ('W1', '00000', 'w', 'T''1', 9.87654, 3, 2.5, 'c''10')"));
    // 2.7 gives two labels, -3 gives three and 0 gives none, five records in row order.
    row(1, QStringLiteral("W1"), QStringLiteral("螺丝"), QStringLiteral("2.7"));
    // Two lines, the number and its note, are enough for one label only, so the second label of
    // this row gets an empty serial number.
    rows[1].SerialNumbers = QStringLiteral("SN1\rnote1\r");
    row(2, QStringLiteral("W1"), QStringLiteral("螺母"), QStringLiteral("-3"));
    row(3, QStringLiteral("W1"), QStringLiteral("零"), QStringLiteral("0"));
    g.SetCellByColID(BillColPrice, 1, QStringLiteral("1.234567"));
    auto ds = BuildPriceLabelDataSet(&g, rows);
    ASSERT_NE(ds, nullptr);
    ASSERT_EQ(ds->RecordCount(), 5);
    ds->First();
    EXPECT_EQ(ds->FieldByName(SerialNoWord)->AsString(), QStringLiteral("SN1"));
    EXPECT_EQ(ds->FieldByName(QStringLiteral("序列备注"))->AsString(), QStringLiteral("note1"));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("单价"))->AsFloat(), 1.2346);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("商品图号"))->AsString(), QStringLiteral("T'1"));
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("零售价"))->AsFloat(), 9.8765);
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("预设售价2"))->AsFloat(), 3);
    EXPECT_DOUBLE_EQ(ds->FieldByName(QStringLiteral("会员价5"))->AsFloat(), 2.5);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("自定义10"))->AsString(), QStringLiteral("c'10"));
    ds->Next();
    EXPECT_EQ(ds->FieldByName(SerialNoWord)->AsString(), QString());
    EXPECT_EQ(ds->FieldByName(QStringLiteral("商品名称"))->AsString(), QStringLiteral("螺丝"));
    // The third record is the first label of row 2, which shows that the fraction of 2.7 gave no
    // extra label.
    ds->Next();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("商品名称"))->AsString(), QStringLiteral("螺母"));
    // Only the presence of the field is checked, since this ware has no value for it.
    EXPECT_NE(ds->FindField(QStringLiteral("储藏条件")), nullptr);
}

// A bill opened again shows no barcode in its rows: its labels carry the row's ware's barcode
// (the one it was entered with, else the ware's own), a barcode the row shows stays.
TEST_F(BillDataSets, LabelsOfABillOpenedAgainCarryTheWaresBarcode)
{
    // Both wares have a barcode of their own, so rows 2 and 3 show which source wins when there
    // are several.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, LongName, BarCode) VALUES ('W1', '00000', 'w', '6901234567892'), "
                              "('W2', '00000', 'v', '6900000000017')"));
    row(1, QStringLiteral("W1"), QStringLiteral("螺丝"), QStringLiteral("1"));
    row(2, QStringLiteral("W2"), QStringLiteral("螺母"), QStringLiteral("1"));
    // The barcode in the record goes before that of the ware, and the one in the cell of row 3
    // before both.
    rows[2].PBarcode = QStringLiteral("6911111111115");
    row(3, QStringLiteral("W2"), QStringLiteral("螺母"), QStringLiteral("1"));
    g.SetCellByColID(BillColBarcode, 3, QStringLiteral("6922222222224"));
    auto ds = BuildPriceLabelDataSet(&g, rows);
    ASSERT_NE(ds, nullptr);
    // With a quantity of 1 there is one label per row, so the list follows the rows.
    QStringList codes;
    for (ds->First(); !ds->Eof(); ds->Next())
        codes << ds->FieldByName(QStringLiteral("商品条码"))->AsString();
    EXPECT_EQ(codes, QStringList({QStringLiteral("6901234567892"), QStringLiteral("6911111111115"), QStringLiteral("6922222222224")}));
}

TEST_F(BillDataSets, ManyLabelsAskFirst)
{
    row(1, QStringLiteral("W9"), QStringLiteral("螺丝"), QStringLiteral("1e9"));
    g.SetCellByColID(BillColQuantity, 1, QStringLiteral("20000"));
    // The answer has to be queued before the call, as no user is there to give it.
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(BuildPriceLabelDataSet(&g, rows), nullptr);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    // The question names the number of labels, so the user can see what is about to be built.
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("20000")));
    // Exactly 10,000 is still built without asking; the question starts above it.
    g.SetCellByColID(BillColQuantity, 1, QStringLiteral("10000"));
    auto ds = BuildPriceLabelDataSet(&g, rows);
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->RecordCount(), 10000);
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

// Sorting and swapping work on a copy, so the original still has its three filled rows when the
// first empty one is looked up at the end.
TEST_F(BillDataSets, GridHelpers)
{
    row(1, QStringLiteral("W1"), QStringLiteral("c"), QStringLiteral("1"));
    row(2, QStringLiteral("W2"), QStringLiteral("a"), QStringLiteral("2"));
    row(3, QStringLiteral("W3"), QStringLiteral("b"), QStringLiteral("3"));
    const int col = g.IndexOfColID(BillColName);
    // An empty caption finds nothing, even if a column has no caption.
    EXPECT_EQ(FindGridColumnByCaption(&g, QString()), -1);
    EXPECT_EQ(FindGridColumnByCaption(&g, QStringLiteral("商品名称")), col);
    TStringExGrid copy;
    CopyGridToStringGrid(&copy, &g);
    // Five rows are sorted upwards and the two blank ones come first, giving blank, blank, a, b,
    // c; so b stands in row 4 and, after the swap, c.
    SortGridRows(&copy, col, true);
    EXPECT_EQ(copy.GetCells(col, 1), QString());
    EXPECT_EQ(copy.GetCells(col, 4), QStringLiteral("b"));
    SwapGridRows(&copy, 4, 5);
    EXPECT_EQ(copy.GetCells(col, 4), QStringLiteral("c"));
    EXPECT_EQ(FindFirstEmptyRow(&g), 4);
}
