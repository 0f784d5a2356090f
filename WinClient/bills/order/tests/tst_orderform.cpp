// The order bill form against a real TarvoServer: a sales order in boxes stored in pieces and
// reopened field for field, its prepayment row kept through a re-save, a template, a copy and the
// save-at-once mode; refusals that send nothing; an order deleted elsewhere; a delivered order
// held; a re-save refused half-way or cut by a dead server leaving the stored order as it was; rows
// beyond the grid's capacity loaded and kept; the rules of leaving an edited cell; the memo button.
#include "../../base/tests/helper_picker.h"
#include "../../base/tests/helper_session.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_OrderForm.h"
#include "uBillGrid.h"
#include "uEntryProcs.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class OrderForm : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        server.sql(QStringLiteral(
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '客户C'), ('S1', '00000', '供应商S');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
            "INSERT INTO AAAAAFN (SelfID, ParentID, LongName) VALUES ('U2', '00000', '箱');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('W1', '00000', 'W', '商品W', 0, '个'), ('W2', '00000', 'W2', '商品W2', 0, '个'), ('W3', '00000', 'W3', '商品W3', 0, '个');"
            "INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, UnitRate) VALUES ('W1', 1, 'U2', '箱', 12)"));
        // Stored orders may be changed (item 94); the discount and tax columns are shown.
        SysConfigCache[94] = SysConfigCache[11] = SysConfigCache[12] = true;
    }
    static TBaseRecord ware(const char* id, bool boxes = false)
    {
        TBaseRecord w;
        w.SelfID = QString::fromLatin1(id);
        w.CodeName = QString::fromLatin1(id);
        w.LongName = QStringLiteral("商品") + w.SelfID;
        if (boxes) {
            w.UnitRowNumber = 1;
            w.UnitID = QStringLiteral("U2");
            w.UnitName = QStringLiteral("箱");
            w.UnitRate = 12;
        }
        return w;
    }
    static void type(TfrmBillOrderForm& f, int row, int col, double v)
    {
        f.CurRow = row;
        f.CurCol = col;
        f.OldCellText = f.MainGrid->GetCellByColID(col, row);
        f.MainGrid->SetCellByColID(col, row, QString::number(v));
        f.CalcRow(f.MainGrid, f.Rows, col);
    }
    // A new sales order for C1 from K1: its rows, each (ware, quantity, price).
    static void fill(TfrmBillOrderForm& f, int billType, const QList<std::tuple<TBaseRecord, double, double>>& rows)
    {
        f.ShowBill(billType, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = QStringLiteral("C1");
        f.object_edit->setText(QStringLiteral("客户C"));
        f.StockID = QStringLiteral("K1");
        f.stock_edit->setText(QStringLiteral("仓库K"));
        int row = 1;
        for (const auto& [w, qty, price] : rows) {
            f.SetRowWare(w, row);
            type(f, row, BillColQuantity, qty);
            type(f, row, BillColPrice, price);
            ++row;
        }
        f.CurCol = -1;
    }
    qint64 lastOrder() const { return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABJ")).toLongLong(); }
    QString rows(qint64 id) const
    {
        return server
            .scalar(QStringLiteral("SELECT group_concat(WareID || ':' || printf('%g', Quantity) || '@' || printf('%g', Price) || '/' || "
                                   "Orientation || '/' || printf('%g', SumTo), ',') FROM (SELECT * FROM AAAAAAX WHERE BillID = ? "
                                   "ORDER BY BillDetailID)"),
                    {id})
            .toString();
    }
};

} // namespace

TEST_F(OrderForm, SalesOrderInBoxesStoredInPiecesAndReopenedFieldForField)
{
    qint64 id = 0;
    {
        TfrmBillOrderForm f;
        fill(f, 114, {{ware("W1", true), 2, 120}});
        f.comment_edit->setText(QStringLiteral("说明一"));
        f.base_edit->setText(QStringLiteral("摘要一"));
        f.Edit_ToDate->setText(QStringLiteral("2030-01-31"));
        ASSERT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        id = lastOrder();
        EXPECT_EQ(f.BillID, 0) << "the window goes on with a fresh bill";
        EXPECT_TRUE(f.Rows[1].WareID.isEmpty());
    }
    ASSERT_GT(id, 0);
    EXPECT_EQ(rows(id), QStringLiteral("W1:24@10/1001/240")) << "24 pieces at 10";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Draft || BillType || ClientID || StockID FROM AAAAABJ WHERE BillID = ?"), {id}).toString(),
              QStringLiteral("0114C1K1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(), 0) << "an order is no stock bill";

    TfrmBillOrderForm g;
    g.ShowBill(114, int(id), QLatin1Char('E'), QLatin1Char('B'));
    ASSERT_TRUE(g.KeepOpen);
    EXPECT_EQ(g.object_edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(g.stock_edit->text(), QStringLiteral("仓库K"));
    EXPECT_EQ(g.comment_edit->text(), QStringLiteral("说明一"));
    EXPECT_EQ(g.base_edit->text(), QStringLiteral("摘要一"));
    EXPECT_EQ(g.Edit_ToDate->text(), QStringLiteral("2030-01-31"));
    EXPECT_EQ(g.MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
    EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 2);
    EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 120);
    EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 240);
    EXPECT_EQ(g.EditMode, QLatin1Char('E'));
    // Re-saved unchanged: the same order, the same rows.
    ASSERT_EQ(g.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lastOrder(), id);
    EXPECT_EQ(rows(id), QStringLiteral("W1:24@10/1001/240"));
}

TEST_F(OrderForm, PrepaymentRowShownAndKeptThroughAReSave)
{
    TfrmBillOrderForm f;
    fill(f, 114, {{ware("W1"), 5, 10}});
    f.Panel16DblClick();   // the cash account
    f.money_edit->setText(QStringLiteral("50"));
    ASSERT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastOrder();
    EXPECT_EQ(rows(id), QStringLiteral("W1:5@10/1001/50,:0@0/1010/50"));
    TfrmBillOrderForm g;
    g.ShowBill(114, int(id), QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(g.money_edit->text().toDouble(), 50);
    EXPECT_EQ(g.account_edit->text(), QStringLiteral("现金"));
    EXPECT_TRUE(g.money_edit->isVisibleTo(&g));
    ASSERT_EQ(g.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(id), QStringLiteral("W1:5@10/1001/50,:0@0/1010/50"));
}

TEST_F(OrderForm, TemplateCopyAndSaveAtOnce)
{
    TfrmBillOrderForm f;
    fill(f, 111, {{ware("W1"), 3, 7}});
    f.ClientID = QStringLiteral("S1");
    ASSERT_EQ(f.SaveBill(1), 2) << askedTexts().join(QLatin1Char('|')).toStdString();
    const qint64 tpl = lastOrder();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Draft FROM AAAAABJ WHERE BillID = ?"), {tpl}).toInt(), 8);
    {
        TfrmBillOrderForm g;
        g.ShowBill(111, int(tpl), QLatin1Char('E'), QLatin1Char('B'));
        EXPECT_EQ(g.lblAuditingPic->text(), QStringLiteral("模版"));
        EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 3);
        // Saved from the template: the stored bill becomes an order under its id.
        ASSERT_EQ(g.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT Draft FROM AAAAABJ WHERE BillID = ?"), {tpl}).toInt(), 0);
    }
    // 'C' stores a new order and leaves the original.
    {
        TfrmBillOrderForm c;
        c.ShowBill(111, int(tpl), QLatin1Char('C'), QLatin1Char('B'));
        EXPECT_EQ(c.BillID, 0);
        ASSERT_EQ(c.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    }
    const qint64 copy = lastOrder();
    EXPECT_GT(copy, tpl);
    EXPECT_EQ(rows(copy), rows(tpl));
    // 'T' saves on closing, without a question; the rows keep their ids.
    const QString ids = server.scalar(QStringLiteral("SELECT group_concat(BillDetailID) FROM AAAAAAX WHERE BillID = ?"), {copy}).toString();
    server.sql(QStringLiteral("UPDATE AAAAABJ SET SaveTimes = '2000-01-01 00:00:00' WHERE BillID = %1").arg(copy));
    QPointer<TfrmBillOrderForm> t = OpenOrderBill(111, int(copy), QLatin1Char('T'), QLatin1Char('B'), {});
    ASSERT_TRUE(t);
    for (int i = 0; i < 50 && t; ++i) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_FALSE(t) << "the window closed itself";
    EXPECT_NE(server.scalar(QStringLiteral("SELECT SaveTimes FROM AAAAABJ WHERE BillID = ?"), {copy}).toString(),
              QStringLiteral("2000-01-01 00:00:00"))
        << "saved again";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(BillDetailID) FROM AAAAAAX WHERE BillID = ?"), {copy}).toString(), ids);
    EXPECT_TRUE(askedTexts().isEmpty());
}

TEST_F(OrderForm, BadInputRefusedWithNothingSent)
{
    struct Case
    {
        const char* name;
        std::function<void(TfrmBillOrderForm&)> spoil;
        const char16_t* text;
    } cases[] = {
        {"impossible date", [](TfrmBillOrderForm& f) { f.edtBillDate->setText(QStringLiteral("2024-02-30")); }, u"输入日期错误！"},
        {"tax 120", [](TfrmBillOrderForm& f) { type(f, 1, BillColTax, 120); }, u"第 1 行录入错误,税率必须小于100!"},
        {"tax 120.5", [](TfrmBillOrderForm& f) { type(f, 1, BillColTax, 120.5); }, u"第 1 行录入错误,税率必须小于100!"},
        {"quantity without ware", [](TfrmBillOrderForm& f) { f.MainGrid->SetCellByColID(BillColQuantity, 2, QStringLiteral("3")); },
         u"第 2 行录入错误!"},
        {"no client", [](TfrmBillOrderForm& f) { f.ClientID.clear(); }, u"必须输入往来单位!"},
        {"finished order", [](TfrmBillOrderForm& f) { f.cbxCheckOver->setChecked(true); }, u"这张订单已经完成，不能修改！"},
    };
    for (const Case& c : cases) {
        TfrmBillOrderForm f;
        fill(f, 114, {{ware("W1"), 2, 10}});
        c.spoil(f);
        askedTexts();
        const QByteArray before = server.rowsDigest();
        EXPECT_EQ(f.SaveBill(0), 0) << c.name;
        EXPECT_EQ(askedTexts(), QStringList{QString::fromUtf16(c.text)}) << c.name;
        EXPECT_EQ(server.rowsDigest(), before) << c.name;
    }
}

TEST_F(OrderForm, OrderDeletedElsewhereClosesTheWindow)
{
    QPointer<TfrmBillOrderForm> f = OpenOrderBill(114, 987, QLatin1Char('E'), QLatin1Char('B'), {});
    EXPECT_FALSE(f) << "no window stays";
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("这张单据不存在,可能已经被其他用户删除！")});
}

// One window loading order after order, a missing one between them: each load shows its own
// order's rows, never the rows that came behind another call.
TEST_F(OrderForm, OneWindowLoadsEachOrderWithItsOwnRowsAfterAMissingOne)
{
    qint64 ids[2] = {};
    const char* wares[2] = {"W1", "W2"};
    for (int k = 0; k < 2; ++k) {
        TfrmBillOrderForm f;
        fill(f, 114, {{ware(wares[k]), 2.0 + k, 10}});
        ASSERT_EQ(f.SaveBill(0), 1);
        ids[k] = lastOrder();
    }
    TfrmBillOrderForm g;
    g.ShowBill(114, int(ids[0]), QLatin1Char('E'), QLatin1Char('B'));
    askedTexts();
    struct Step
    {
        qint64 id;
        const char* ware;
        int rows;
    };
    for (const Step& s : {Step{987, nullptr, 0}, Step{ids[1], "W2", 1}, Step{987, nullptr, 0}, Step{ids[0], "W1", 1}}) {
        g.LoadBill(114, int(s.id), QLatin1Char('B'));
        EXPECT_EQ(g.LoadedRows, s.rows) << s.id;
        if (!s.ware) {
            EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("这张单据不存在,可能已经被其他用户删除！")}) << s.id;
            continue;
        }
        EXPECT_TRUE(askedTexts().isEmpty()) << s.id;
        EXPECT_EQ(g.Rows[1].WareID, QLatin1String(s.ware)) << s.id;
        EXPECT_TRUE(g.Rows[2].WareID.isEmpty()) << s.id;
        EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), s.ware[1] == '1' ? 2 : 3) << s.id;
    }
}

// The look-ups a load makes after the rows (the rows' serials, the client's balance) come with the
// rows' answer: each order shown in one window gets its own serials on its own row and its own
// client's balance, and a balance changed between two loads shows the new figure.
TEST_F(OrderForm, EachLoadShowsItsOwnSerialsAndItsClientsBalance)
{
    struct Order
    {
        const char* client;
        const char* serial;
        qint64 id = 0;
    };
    Order orders[] = {{"C1", "SN-C1"}, {"S1", nullptr}};
    for (Order& o : orders) {
        TfrmBillOrderForm f;
        fill(f, 114, {{ware("W1"), 1, 10}, {ware("W2"), 2, 10}});
        f.ClientID = QLatin1String(o.client);
        ASSERT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        o.id = lastOrder();
        if (o.serial)
            server.sql(QStringLiteral("INSERT INTO AAAAABO (BillID, LineNumber, SerialNo, Memo, Tag) SELECT BillID, BillDetailID, '%1', '', 0 "
                                      "FROM AAAAAAX WHERE BillID = %2 AND WareID = 'W2'")
                           .arg(QLatin1String(o.serial))
                           .arg(o.id));
    }
    server.sql(QStringLiteral("DELETE FROM AAAAABW; INSERT INTO AAAAABW (ClientID, CompanyID, ReceiveSumTo, PayableSumTo, PreReceiveSumTo, "
                              "PrePayableSumTo) VALUES ('C1', '00000', 100, 0, 0, 0), ('S1', '00000', 7, 0, 0, 0)"));
    TfrmBillOrderForm g;
    g.ShowBill(114, int(orders[1].id), QLatin1Char('E'), QLatin1Char('B'));
    struct Step
    {
        int order;
        double balance;
    };
    for (const Step& s : {Step{0, 100}, Step{1, 7}, Step{0, 100}, Step{0, 55}}) {
        if (s.balance == 55)
            server.sql(QStringLiteral("UPDATE AAAAABW SET ReceiveSumTo = 55 WHERE ClientID = 'C1'"));
        const Order& o = orders[s.order];
        SCOPED_TRACE(o.client);
        g.LoadBill(114, int(o.id), QLatin1Char('B'));
        ASSERT_EQ(g.LoadedRows, 2);
        EXPECT_EQ(g.ClientID, QLatin1String(o.client));
        EXPECT_DOUBLE_EQ(std::abs(g.edtReceive->text().toDouble()), s.balance) << g.edtReceive->text().toStdString();
        EXPECT_FALSE(g.MainGrid->GetCellByColID(BillColSerial, 1).contains(QStringLiteral("SN-")));
        EXPECT_EQ(g.MainGrid->GetCellByColID(BillColSerial, 2).contains(QStringLiteral("SN-C1")), o.serial != nullptr);
        EXPECT_EQ(g.Rows[2].SerialNumbers.contains(QStringLiteral("SN-C1")), o.serial != nullptr);
    }
}

TEST_F(OrderForm, DeliveredOrderShowsItsDeliveryAndRefusesAReSave)
{
    TfrmBillOrderForm f;
    fill(f, 114, {{ware("W1"), 10, 10}});
    ASSERT_EQ(f.SaveBill(0), 1);
    const qint64 id = lastOrder();
    server.sql(QStringLiteral("UPDATE AAAAAAX SET ToQuantity = 6 WHERE BillID = %1 AND WareID = 'W1'").arg(id));
    TfrmBillOrderForm g;
    g.ShowBill(114, int(id), QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColArriveQty, 1).toDouble(), 6);
    askedTexts();
    const QByteArray before = server.rowsDigest();
    EXPECT_EQ(g.SaveBill(0), 0);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("已经被引用过，有到货数量，不能修改!")});
    EXPECT_EQ(server.rowsDigest(), before);
}

TEST_F(OrderForm, ReSaveRefusedHalfWayLeavesTheStoredOrder)
{
    TfrmBillOrderForm f;
    fill(f, 114, {{ware("W1"), 1, 10}, {ware("W2"), 2, 10}, {ware("W3"), 3, 10}});
    ASSERT_EQ(f.SaveBill(0), 1);
    const qint64 id = lastOrder();
    const QString stored = rows(id);
    TfrmBillOrderForm g;
    g.ShowBill(114, int(id), QLatin1Char('E'), QLatin1Char('B'));
    type(g, 1, BillColQuantity, 4);
    // W3 became a class meanwhile: the server refuses row 3.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET NodeSum = 1 WHERE SelfID = 'W3'"));
    const QByteArray before = server.rowsDigest();
    askedTexts();
    EXPECT_EQ(g.SaveBill(0), 0);
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1) << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("商品W3"))) << asked[0].toStdString();
    EXPECT_EQ(server.rowsDigest(), before) << "the order is as it was";
    EXPECT_EQ(rows(id), stored);
    EXPECT_EQ(g.EditMode, QLatin1Char('E'));
    EXPECT_DOUBLE_EQ(g.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 4) << "the window keeps what was typed";
}

TEST_F(OrderForm, ServerDeadBetweenTwoRowsOfAReSaveLeavesTheStoredOrder)
{
    TfrmBillOrderForm f;
    fill(f, 114, {{ware("W1"), 1, 10}, {ware("W2"), 2, 10}});
    ASSERT_EQ(f.SaveBill(0), 1);
    const qint64 id = lastOrder();
    const QString stored = rows(id);
    TfrmBillOrderForm g;
    g.ShowBill(114, int(id), QLatin1Char('E'), QLatin1Char('B'));
    type(g, 2, BillColQuantity, 9);
    TBillSaveSteps steps = g.SaveSteps(false);
    const auto storeRow = steps.StoreRow;
    steps.StoreRow = [this, storeRow](int ID, int Row, int& DetailID) {
        // The server dies and comes back: what the group held died with it.
        if (Row == 2) {
            server.stop();
            EXPECT_TRUE(server.start());
        }
        return storeRow(ID, Row, DetailID);
    };
    askedTexts();
    EXPECT_EQ(SaveBillByContract(&g, 0, steps), 0);
    EXPECT_EQ(rows(id), stored) << "the order is as it was";
}

TEST_F(OrderForm, RowsBeyondTheGridAreLoadedAndKept)
{
    setSetting(QStringLiteral("BillRowCount"), QStringLiteral("3"));
    TfrmBillOrderForm f;
    fill(f, 114, {{ware("W1"), 1, 10}, {ware("W2"), 2, 10}});
    ASSERT_EQ(f.SaveBill(0), 1);
    const qint64 id = lastOrder();
    // Two more rows stored beside it (written by a form with a larger grid).
    server.sql(QStringLiteral("INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, StockID, Quantity, Price, SumTo, Discount, "
                              "DiscountPrice, DiscountSumTo, TaxPrice, TaxSumTo, Orientation, UnitRate) VALUES "
                              "(900, %1, 114, 'W3', 'K1', 3, 10, 30, 1, 10, 30, 10, 30, 1001, 1), "
                              "(901, %1, 114, 'W1', 'K1', 4, 10, 40, 1, 10, 40, 10, 40, 1001, 1)")
                   .arg(id));
    const QString stored = rows(id);
    TfrmBillOrderForm g;
    g.ShowBill(114, int(id), QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(g.LoadedRows, 4);
    EXPECT_EQ(g.Rows[4].WareID, QStringLiteral("W1"));
    ASSERT_EQ(g.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    QString again = rows(id);
    EXPECT_EQ(again.count(QLatin1Char(',')), stored.count(QLatin1Char(','))) << again.toStdString();
}

TEST_F(OrderForm, StockWarningAndTheClientsSalesmanFromTheServer)
{
    // W1 below its lower limit of 5 in K1 (stock 3): a sales order asks before taking it.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET WarningDown = 5, WarningUP = 2 WHERE SelfID = 'W1';"
                              "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, Quantity, SumTo, StockType) VALUES ('00001', 'W1', 'K1', 3, 30, 0);"
                              "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E5', '00000', '业务员五');"
                              "UPDATE AAAAABY SET EmployeeID = 'E5' WHERE SelfID = 'C1';"
                              "INSERT OR REPLACE INTO AAAAABW (ClientID, CompanyID) VALUES ('C1', '%1')")
                   .arg(GetCompanyID()));
    TfrmBillOrderForm f;
    f.ShowBill(114, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.StockID = QStringLiteral("K1");
    askedTexts();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_TRUE(f.CheckStockWarning(QStringLiteral("W1"), QStringLiteral("商品W1")));
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("商品：商品W1"))) << asked[0].toStdString();
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.CheckStockWarning(QStringLiteral("W1"), QStringLiteral("商品W1"))) << "Yes ignores the warning";
    askedTexts();
    // A purchase order warns above the upper limit (2) instead.
    TfrmBillOrderForm p;
    p.ShowBill(111, 0, QLatin1Char('E'), QLatin1Char('B'));
    p.StockID = QStringLiteral("K1");
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_TRUE(p.CheckStockWarning(QStringLiteral("W1"), QStringLiteral("商品W1")));
    askedTexts();
    // The client of a sales order brings its salesman as the handler.
    f.ClientID = QStringLiteral("C1");
    f.TakeClientSalesman();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ReceiveTimeLimit FROM AAAAABW WHERE ClientID = 'C1'")).toString(), QStringLiteral("0"));
    EXPECT_EQ(f.PersonID, QStringLiteral("E5"));
    EXPECT_EQ(f.person_edit->text(), QStringLiteral("业务员五"));
}

// Leaving an edited cell: an impossible production date is refused with a word and emptied, a
// short one completed; a remark longer than 250 characters keeps its first 250; other cells as typed.
TEST_F(OrderForm, LeavingAnEditedCellChecksTheDateAndCutsTheRemark)
{
    struct Case
    {
        int col;
        QString typed, kept;
        QStringList said;
    } cases[] = {
        {BillColProduceDate, QStringLiteral("2024-02-30"), QString(), {QStringLiteral("日期输入错误，正确格式应该是：2000-01-01")}},
        {BillColProduceDate, QStringLiteral("2024-02-28"), QStringLiteral("2024-02-28"), {}},
        {BillColMemo, QString(251, QLatin1Char('x')), QString(250, QLatin1Char('x')), {}},
        {BillColMemo, QString(250, QLatin1Char('y')), QString(250, QLatin1Char('y')), {}},
    };
    for (const Case& c : cases) {
        // A purchase order: its batch cells are typed (a sale's are picked from the stock).
        TfrmBillOrderForm f;
        fill(f, 111, {{ware("W1"), 2, 10}});
        askedTexts();
        // The editor opened on the cell, the text typed, the editor closed.
        f.OpenEdit = {true, 1, c.col, f.MainGrid->GetCellByColID(c.col, 1)};
        f.MainGrid->SetCellByColID(c.col, 1, c.typed);
        f.MainGrid->OnEdited();
        EXPECT_EQ(f.MainGrid->GetCellByColID(c.col, 1), c.kept) << c.typed.left(12).toStdString();
        EXPECT_EQ(askedTexts(), c.said) << c.typed.left(12).toStdString();
        EXPECT_DOUBLE_EQ(f.MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 20) << "the row is calculated as before";
    }
}

// The memo button: the memo's client comes in only where the bill has none, its ware goes into the
// first free row looked up by its name, its content becomes the summary only where that is empty;
// nothing chosen changes nothing.
TEST_F(OrderForm, TheMemoBringsItsClientWareAndSummary)
{
    QVariantList asked;
    QVariant answer = QStringList{QStringLiteral("S1"), QStringLiteral("供应商S"), QStringLiteral("W2"), QStringLiteral("商品W2"),
                                  QStringLiteral("备忘内容")};
    SetEntryProc(QStringLiteral("SelectMemo"), [&](const QVariantList& a) {
        asked = a;
        return answer;
    });
    {
        TfrmBillOrderForm f;
        fill(f, 114, {{ware("W1"), 2, 10}});
        f.ClientID.clear();
        f.object_edit->clear();
        f.tbMemo->trigger();
        EXPECT_EQ(asked.value(1).toString(), QStringLiteral("W1")) << "the current row's ware goes to the memo book";
        EXPECT_EQ(f.ClientID, QStringLiteral("S1"));
        EXPECT_EQ(f.object_edit->text(), QStringLiteral("供应商S"));
        EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1"));
        EXPECT_EQ(f.Rows[2].WareID, QStringLiteral("W2")) << "the first free row, looked up by name";
        EXPECT_EQ(f.base_edit->text(), QStringLiteral("备忘内容"));
    }
    {
        TfrmBillOrderForm f;
        fill(f, 114, {{ware("W1"), 2, 10}});
        f.base_edit->setText(QStringLiteral("已有摘要"));
        f.tbMemo->trigger();
        EXPECT_EQ(f.ClientID, QStringLiteral("C1")) << "the bill's client stays";
        EXPECT_EQ(f.base_edit->text(), QStringLiteral("已有摘要"));
        answer = QVariant();
        f.tbMemo->trigger();
        EXPECT_TRUE(f.Rows[3].WareID.isEmpty()) << "nothing chosen, nothing changed";
    }
    SetEntryProc(QStringLiteral("SelectMemo"), {});
}

// The store and position cells of a row: the cell's button lists them, Enter on a typed name finds
// it; the pick goes into the row and is stored with it; a store change drops the old store's
// position; a typed name found nowhere puts the row's place back; a viewed order picks nothing.
TEST_F(OrderForm, RowStoreAndPositionArePickedIntoTheRowAndStored)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K2', '00000', '仓库二');"
                              "INSERT INTO AAAAADI (SelfID, ParentID, StockID, LongName) VALUES ('P1', '00000', 'K2', '货位一')"));
    // The picker chooses the record whose id is next in line; none: it is closed unchosen.
    QStringList picks;
    QStringList pickers;
    // A sale order's goods go out: its position picker starts on the positions holding the ware.
    QList<int> positionSubModes;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        pickers << r.title;
        if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            form && form->FKind == QLatin1Char('O'))
            positionSubModes << form->FSubMode;
        ChooseInPicker(r, picks.isEmpty() ? QString() : picks.takeFirst());
    });
    TfrmBillOrderForm f;
    fill(f, 114, {{ware("W1"), 2, 10}});
    for (int col : {BillColStock, BillColPositOut})
        f.MainGrid->ShowColumn(f.MainGrid->IndexOfColID(col));
    auto at = [&f](int col) { f.MainGrid->FocusCell(f.MainGrid->IndexOfColID(col), 1, true); };
    auto button = [&f, &at](int col) {
        at(col);
        f.MainGrid->OnButtonClick(nullptr);
    };
    auto enter = [&f, &at](int col, const QString& typed) {
        at(col);
        f.MainGrid->SetCellByColID(col, 1, typed);
        int key = Qt::Key_Return;
        f.MainGrid->OnKeyDown(key, Qt::NoModifier);
    };
    auto place = [&f] {
        return f.Rows[1].StockID + QLatin1Char('/') + f.MainGrid->GetCellByColID(BillColStock, 1) + QLatin1Char('|')
               + f.Rows[1].PositionID + QLatin1Char('/') + f.MainGrid->GetCellByColID(BillColPositOut, 1);
    };
    struct Step
    {
        std::function<void()> act;
        QStringList picks;
        QString place;
        int pickersShown;
    } steps[] = {
        {[&] { button(BillColStock); }, {QStringLiteral("K2")}, QStringLiteral("K2/仓库二|/"), 1},
        {[&] { button(BillColPositOut); }, {QStringLiteral("P1")}, QStringLiteral("K2/仓库二|P1/货位一"), 1},
        // Found by its name without a list; the position of the other store goes.
        {[&] { enter(BillColStock, QStringLiteral("仓库K")); }, {}, QStringLiteral("K1/仓库K|/"), 0},
        {[&] { enter(BillColStock, QStringLiteral("没有这个仓库")); }, {}, QStringLiteral("K1/仓库K|/"), 1},
        {[&] { enter(BillColStock, QString()); }, {QStringLiteral("K2")}, QStringLiteral("K2/仓库二|/"), 1},
        {[&] { enter(BillColPositOut, QStringLiteral("货位一")); }, {}, QStringLiteral("K2/仓库二|P1/货位一"), 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        picks = s.picks;
        pickers.clear();
        s.act();
        EXPECT_EQ(place(), s.place) << "step " << n;
        EXPECT_EQ(pickers.size(), s.pickersShown) << "step " << n;
        ++n;
    }
    EXPECT_EQ(positionSubModes, QList<int>{0});
    ASSERT_EQ(f.SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT StockID || '/' || PositionID FROM AAAAAAX WHERE BillID = ?"), {lastOrder()}).toString(),
              QStringLiteral("K2/P1"));

    // Viewed, the cells pick nothing.
    TfrmBillOrderForm g;
    g.ShowBill(114, int(lastOrder()), QLatin1Char('I'), QLatin1Char('B'));
    for (int col : {BillColStock, BillColPositOut})
        g.MainGrid->ShowColumn(g.MainGrid->IndexOfColID(col));
    pickers.clear();
    picks = {QStringLiteral("K1")};
    g.MainGrid->FocusCell(g.MainGrid->IndexOfColID(BillColStock), 1, true);
    g.MainGrid->OnButtonClick(nullptr);
    EXPECT_TRUE(pickers.isEmpty());
    EXPECT_EQ(g.Rows[1].StockID, QStringLiteral("K2"));
    seam::onAsk({});
}
