// The stock check of a bill on a real TarvoServer: rows of one ware, store and position are
// judged together; stores apart; batches by their number or all of them; rows in a larger unit
// count in base units; rows without a ware are not listed; the dialog has at least 11 rows.
#include "helper_rowtools.h"
#include "helper_session.h"
#include "uBillShortage.h"
#include "uStringExGrid.h"
#include <QAction>
#include <QDir>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

class Shortage : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        StoreRowToolData(server);
        f = std::make_unique<TfrmRowToolBill>();
        f->ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
        f->StockID = QStringLiteral("00001");
    }
    void row(int Row, const char* Ware, const char* Store, double Qty, double Rate = 1, int WareNumber = -9999, int Costing = 0)
    {
        TBillDetailRecord& r = f->Rows[size_t(Row)];
        r.WareID = QString::fromLatin1(Ware);
        r.StockID = QString::fromLatin1(Store);
        r.UnitRate = Rate;
        r.WareNumber = WareNumber;
        r.CostingMode = Costing;
        f->MainGrid->SetCellByColID(BillColName, Row, QStringLiteral("商品") + r.WareID);
        f->MainGrid->SetCellByColID(BillColQuantity, Row, QString::number(Qty));
    }
    std::vector<TShortageRow> check()
    {
        auto rows = BillShortageRows(f->MainGrid, f->Rows, f->StockID, QString());
        EXPECT_TRUE(ReadShortageStock(rows));
        MarkShortages(rows);
        return rows;
    }
    std::unique_ptr<TfrmRowToolBill> f;
};

} // namespace

TEST_F(Shortage, Cases)
{
    struct R { const char* ware; const char* store; double qty; double rate; int number; int costing; };
    struct Case { const char* name; std::vector<R> rows; std::vector<bool> red; std::vector<double> stock; };
    const Case cases[] = {
        {"two rows together need more", {{"W1", "00001", 6, 1, -9999, 0}, {"W1", "00001", 5, 1, -9999, 0}}, {true, true}, {10, 10}},
        {"two rows that fit", {{"W1", "00001", 6, 1, -9999, 0}, {"W1", "00001", 4, 1, -9999, 0}}, {false, false}, {10, 10}},
        {"stores judged apart", {{"W1", "00001", 6, 1, -9999, 0}, {"W1", "00002", 3, 1, -9999, 0}}, {false, true}, {10, 2}},
        {"a batch by its number", {{"W3", "00001", 3, 1, 7, 3}}, {false}, {3}},
        {"another batch has none", {{"W3", "00001", 1, 1, 8, 3}}, {true}, {0}},
        {"no batch counts all", {{"W3", "00001", 4, 1, -9999, 3}}, {true}, {3}},
        // Two boxes of 12 are 24 pieces: more than the 20 in stock.
        {"larger unit in base units", {{"W2", "00001", 2, 12, -9999, 0}}, {true}, {20}},
        {"one box fits", {{"W2", "00001", 1, 12, -9999, 0}}, {false}, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearBillRows(f->Rows, f->MainGrid);
        for (size_t i = 0; i < c.rows.size(); ++i)
            row(int(i) + 1, c.rows[i].ware, c.rows[i].store, c.rows[i].qty, c.rows[i].rate, c.rows[i].number,
                c.rows[i].costing);
        const auto rows = check();
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].Short, c.red[i]) << i;
            EXPECT_DOUBLE_EQ(rows[i].StockQty, c.stock[i]) << i;
        }
    }
}

TEST_F(Shortage, DialogListsWareRowsOnly)
{
    row(1, "W1", "00001", 6);
    f->MainGrid->SetCellByColID(BillColName, 2, QStringLiteral("说明行"));   // a text row
    row(3, "W1", "00001", 5);
    auto rows = check();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].BillRow, 3);
    TfrmBillCheckScarcityWare d;
    d.ShowRows(rows);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("商品库存状况"));
    EXPECT_EQ(d.MainGrid->rowCount(), 10);   // with the header: 11
    EXPECT_EQ(d.MainGrid->item(1, 5)->text(), QStringLiteral("10"));
    EXPECT_EQ(d.MainGrid->item(1, 0)->foreground().color(), QColor(Qt::red));
    QDir().mkpath(QStringLiteral("/tmp/h25a"));
    d.show();
    d.grab().save(QStringLiteral("/tmp/h25a/shortage.png"));
    // The toolbar item lists the rows and marks the short ones.
    seam::takeAsked();
    f->tbCheckQty->trigger();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("BillStockShortage"));
    EXPECT_EQ(asked[0].text, QStringLiteral("1,3"));
    // An empty bill lists nothing.
    ClearBillRows(f->Rows, f->MainGrid);
    EXPECT_TRUE(BillShortageRows(f->MainGrid, f->Rows, f->StockID, QString()).empty());
}
