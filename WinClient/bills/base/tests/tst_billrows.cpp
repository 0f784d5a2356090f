// Bulk row operations on a laid-out bill grid: a row's amounts at quantity 0, merging equal rows
// (order kept, batches apart, serial texts joined, the till's one-row merge), discounts for all
// rows, quantity factors, the store of all rows, the row queries and the quantity sign; and the
// supplier question and write-back against a real TarvoServer (ids with quotes).
#include "helper_session.h"
#include "TestServer.h"
#include "uBillRows.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <gtest/gtest.h>

namespace {

// Needs no server: the functions under test work on a grid and a record vector held side by side,
// where index r in one belongs to row r in the other.
class BillRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // This and the next call change settings kept outside the fixture, so they are made before
        // the grid is laid out and again for each test, whatever an earlier test left behind.
        ResetKindDecimals();
        SetSizeColumnCount(1);
        rows.assign(8, TBillDetailRecord());
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a grid that
        // was not laid out.
        ASSERT_TRUE(InitBillGrid(&g, rows, 112, 1, {}, {}, nullptr, false));
        g.SetRowCount(8);
    }
    // Fills both halves of a row: the ware id and serial text go to the record, the rest to the
    // grid. No amount is calculated here; that is left to the functions under test.
    void row(int r, const QString& ware, const QString& qty, const QString& price, const QString& batch = QString())
    {
        rows[size_t(r)].WareID = ware;
        // Built from ware and quantity, for example "A2\r", so a merged text shows which rows went
        // into it and in what order.
        rows[size_t(r)].SerialNumbers = ware + qty + QLatin1Char('\r');
        g.SetCellByColID(BillColName, r, ware);
        g.SetCellByColID(BillColQuantity, r, qty);
        g.SetCellByColID(BillColPrice, r, price);
        g.SetCellByColID(BillColBlockNumber, r, batch);
    }
    // Returns the cell's text, so expectations also fix the number format: "50" would not match
    // "50.00".
    QString c(int col, int r) const { return g.GetCellByColID(col, r); }
    TStringExGrid g;
    TBillRows rows;
};

} // namespace

TEST_F(BillRowsTest, RecalcAtZeroQuantity)
{
    row(1, QStringLiteral("A"), QStringLiteral("0"), QStringLiteral("12.5"));
    RecalcRowAmounts(&g, 1);
    EXPECT_EQ(c(BillColSumTo, 1), QStringLiteral("0"));
    // Deriving a unit price from amount and quantity would mean 0 / 0 here, so the prices must
    // fall back to the entered 12.5 while the amount becomes 0.
    EXPECT_EQ(c(BillColDiscountPrice, 1), QStringLiteral("12.5"));
    EXPECT_EQ(c(BillColTaxPrice, 1), QStringLiteral("12.5"));
}

TEST_F(BillRowsTest, MergeEqualRowsKeepsOrderAndBatches)
{
    row(1, QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("10"));
    row(2, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("5"));
    row(3, QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("10"));
    row(4, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("L2"));
    g.SetCellByColID(BillColDiscount, 1, QStringLiteral("1"));
    g.SetCellByColID(BillColDiscount, 3, QStringLiteral("1"));
    // Rows 1 and 3 agree in ware, price, discount and batch and become one: 2 + 3 = 5 pieces, 5 ×
    // 10 = 50. Row 4, with batch L2 and no discount set, stays apart.
    MergeEqualRows(&g, rows);
    EXPECT_EQ(rows[1].WareID, QStringLiteral("A"));
    EXPECT_EQ(c(BillColQuantity, 1), QStringLiteral("5"));
    EXPECT_EQ(c(BillColSumTo, 1), QStringLiteral("50"));
    EXPECT_EQ(rows[1].SerialNumbers, QStringLiteral("A2\rA3\r"));
    EXPECT_EQ(rows[2].WareID, QStringLiteral("B"));
    EXPECT_EQ(c(BillColQuantity, 2), QStringLiteral("1"));
    // The former row 4 has moved up into the gap, and row 4 is now empty in both the record and
    // the grid.
    EXPECT_EQ(rows[3].WareID, QStringLiteral("A"));
    EXPECT_EQ(c(BillColBlockNumber, 3), QStringLiteral("L2"));
    EXPECT_EQ(rows[4].WareID, QString());
    EXPECT_EQ(c(BillColName, 4), QString());
}

TEST_F(BillRowsTest, MergeDuplicateRow)
{
    row(1, QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("10"));
    row(2, QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("5"));
    row(3, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("10"));
    // Merges just the given row into an earlier equal one: 2 + 1 = 3 pieces in row 1.
    MergeDuplicateRow(&g, rows, 3);
    EXPECT_EQ(c(BillColQuantity, 1), QStringLiteral("3"));
    // The merged row's serials come first here, the reverse of the order MergeEqualRows gives.
    EXPECT_EQ(rows[1].SerialNumbers, QStringLiteral("A1\rA2\r"));
    // The emptied row stays where it is.
    EXPECT_EQ(rows[3].WareID, QString());
    // No equal row: nothing changes.
    MergeDuplicateRow(&g, rows, 2);
    EXPECT_EQ(rows[2].WareID, QStringLiteral("B"));
}

TEST_F(BillRowsTest, DiscountsFactorsAndQueries)
{
    row(1, QStringLiteral("A"), QStringLiteral("2"), QStringLiteral("10"));
    rows[1].BaseDiscount = 0;
    // A last argument of 0 leaves the general discount in force: 2 × 10 × 0.9 = 18.
    ApplyDiscountToRows(&g, rows, 0.9, 0);
    EXPECT_EQ(c(BillColDiscount, 1), QStringLiteral("0.9"));
    EXPECT_EQ(c(BillColDiscountSumTo, 1), QStringLiteral("18"));
    // A last argument other than 0 replaces the general discount; the result is 0.8 and not the
    // product 0.72.
    ApplyDiscountToRows(&g, rows, 0.9, 0.8);
    EXPECT_EQ(c(BillColDiscount, 1), QStringLiteral("0.8"));
    // A row marked with a special price is passed over, so 0.5 leaves the 0.8 in place.
    rows[1].SpecialPrice = 1;
    ApplyDiscountToRows(&g, rows, 0.5, 0);
    EXPECT_EQ(c(BillColDiscount, 1), QStringLiteral("0.8"));

    row(2, QStringLiteral("B"), QStringLiteral("6"), QStringLiteral("1"));
    // A negative factor divides by its size, so 2 becomes 1 and 6 becomes 3. Factor 0 changes
    // nothing, and 2 multiplies: 3 becomes 6 again and the amount follows.
    ScaleRowQuantities(&g, rows, -2);
    EXPECT_EQ(c(BillColQuantity, 1), QStringLiteral("1"));
    EXPECT_EQ(c(BillColQuantity, 2), QStringLiteral("3"));
    ScaleRowQuantities(&g, rows, 0);
    EXPECT_EQ(c(BillColQuantity, 2), QStringLiteral("3"));
    ScaleRowQuantities(&g, rows, 2);
    EXPECT_EQ(c(BillColQuantity, 2), QStringLiteral("6"));
    EXPECT_EQ(c(BillColSumTo, 2), QStringLiteral("6"));

    EXPECT_TRUE(HasBillRows(&g, rows));
    EXPECT_EQ(FindBillRowByWare(&g, rows, QStringLiteral("B")), 2);
    EXPECT_EQ(FindBillRowByWare(&g, rows, QStringLiteral("Z")), -1);
    row(3, QStringLiteral("B"), QStringLiteral("4"), QStringLiteral("1"));
    // Adds both rows of ware B, 6 + 4 = 10, and leaves out ware A.
    EXPECT_DOUBLE_EQ(SumGridColumnForWare(&g, rows, QStringLiteral("B"), BillColQuantity), 10);
    EXPECT_EQ(BillQtySign(117), -1);
    EXPECT_EQ(BillQtySign(116), 1);
    TBillRows other(4);
    other[2].ColorID = QStringLiteral("red");
    // The target vector and its row come before the source row: record 1 of rows goes into record
    // 2 of other, which keeps its own ColorID.
    CopyRowRecord(other, rows, 2, 1);
    EXPECT_EQ(other[2].WareID, QStringLiteral("A"));
    EXPECT_EQ(other[2].ColorID, QStringLiteral("red"));
    ClearBillRows(rows, &g);
    EXPECT_FALSE(HasBillRows(&g, rows));
}

TEST_F(BillRowsTest, StoreOfAllRows)
{
    row(1, QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1"));
    // Width 0 hides the store column, and then the change is made without asking.
    g.SetColWidths(g.IndexOfColID(BillColStock), 0);
    ChangeAllRowsStock(&g, rows, BillColStock, QStringLiteral("S1"), QStringLiteral("主仓"));
    EXPECT_EQ(rows[1].StockID, QStringLiteral("S1"));
    EXPECT_EQ(c(BillColStock, 1), QStringLiteral("主仓"));
    // A shown store column asks first.
    g.SetColWidths(g.IndexOfColID(BillColStock), 80);
    seam::scriptModal(true);
    // Empties the record so that the count of 2 at the end covers only the two questions below.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    ChangeAllRowsStock(&g, rows, BillColStock, QStringLiteral("S2"), QStringLiteral("二仓"));
    EXPECT_EQ(rows[1].StockID, QStringLiteral("S1"));
    seam::queueAnswer(QStringLiteral("myok"));
    ChangeAllRowsStock(&g, rows, BillColStock, QStringLiteral("S2"), QStringLiteral("二仓"));
    EXPECT_EQ(rows[1].StockID, QStringLiteral("S2"));
    EXPECT_EQ(seam::takeAsked().size(), 2);
    // Scripted answers are switched on outside the fixture's own state, so they are switched off
    // again for the tests that follow.
    seam::scriptModal(false);
}

class BillRowsServer : public BillSessionTest
{
};

TEST_F(BillRowsServer, SupplierQuestionAndWriteBack)
{
    SetSizeColumnCount(1);
    TStringExGrid g;
    TBillRows rows(4);
    ASSERT_TRUE(InitBillGrid(&g, rows, 112, 1, {}, {}, nullptr, false));
    setSetting(QStringLiteral("UsePos"), QStringLiteral("True"));
    // Ware W'1 has position P2 and ware W2 has P'1, the position of supplier B'1, so only the
    // first one differs.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName, PositionID) VALUES ('B''1', '00000', 'x', 'P''1');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, PositionID) VALUES ('W''1', '00000', 'w1', 'P2'), ('W2', '00000', 'w2', 'P''1')"));
    rows[1].WareID = QStringLiteral("W'1");
    g.SetCellByColID(BillColName, 1, QStringLiteral("w1"));
    rows[2].WareID = QStringLiteral("W2");
    g.SetCellByColID(BillColName, 2, QStringLiteral("w2"));
    const int oldMode = PosMode;
    PosMode = 1;
    PosName = QStringLiteral("供应商");
    // Starts as true so that the cancelled question has to set it to false itself.
    bool consent = true;
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(AskWriteBackSupplier(QStringLiteral("B'1"), &g, rows, consent));
    EXPECT_FALSE(consent);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, QStringLiteral("以下商品的供应商和当前供应商不同，\r\n是否将当前供应商反写到商品资料库中？\r\n\r\nw1"));
    // Three answers, three outcomes: cancel returns false, ignore returns true without consent,
    // and OK returns true with consent.
    seam::queueAnswer(QStringLiteral("myignore"));
    EXPECT_TRUE(AskWriteBackSupplier(QStringLiteral("B'1"), &g, rows, consent));
    EXPECT_FALSE(consent);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(AskWriteBackSupplier(QStringLiteral("B'1"), &g, rows, consent));
    EXPECT_TRUE(consent);
    WriteBackWareSupplier(QStringLiteral("B'1"), &g, rows);
    // The supplier's id and position are both written to the ware that differed; W2 already
    // matched and keeps its empty ClientID.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID || '|' || PositionID FROM AAAAAFT WHERE SelfID = 'W''1'")).toString(),
              QStringLiteral("B'1|P'1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID FROM AAAAAFT WHERE SelfID = 'W2'")).toString(), QString());
    // Nothing differs now: no question.
    seam::takeAsked();
    // No answer is queued, since the write-back has made both positions equal and the call must
    // return true by itself.
    EXPECT_TRUE(AskWriteBackSupplier(QStringLiteral("B'1"), &g, rows, consent));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    PosMode = oldMode;
}
