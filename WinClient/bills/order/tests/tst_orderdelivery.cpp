// A sales order delivered through the real forms in the real main window against a real
// TarvoServer: a sale takes 6 of an order of 10 through the sale form's order path (调单据) and
// posts; the reopened order shows 到货数量 6 and refuses a re-save with nothing changed; a second
// sale of 5 more is refused with the server's words and nothing changed; reversing the first sale
// from the journal gives the delivered quantity back, and the order may be changed again. Printing
// an order saves it first and takes the shop's and the carrier's records along.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "Dispatch.h"
#include "Invariants.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_OrderForm.h"
#include "uBill_SellBuy.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uFieldText.h"
#include "uPrintTypes.h"
#include "uLocalSettings.h"
#include "uQueryFareCourse.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// The refusal of a sale past its order row: the ware and the partner named.
const QString kOverOrderTold = QStringLiteral("在过账时发生下列错误，不能过账。\r错误类型：商品[商品W]的数量超过了所调用单据的未完成数量，不能过账!"
                                              "\r商品编号：W\r往来单位：客户C");

class OrderDelivery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.Start());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '客户C');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('W1', '00000', 'W', '商品W', 0, '个')"));
        // 100 of W in K1 at 3, bought before as a draft posted on the server.
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, "
                                  "AuditingMan, OldAbolish, Abolish) VALUES (90, 112, 1, '%1', 'START', 'S1', 'K1', '%2', '00000', "
                                  "'F', 'F');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, "
                                  "SumTo, DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (91, 90, 'W1', "
                                  "100, 3, 3, 3, 300, 300, 300, 1, 1001, 'K1', 1)")
                       .arg(QDate::currentDate().toString(Qt::ISODate), GetCompanyID()));
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0, Var(result),
                                         Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0);
        // Stored orders may be changed (item 94).
        SysConfigCache[94] = true;
        seam::takeAsked();
    }
    static QStringList asked()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    static void type(TfrmBaseBillForm* f, int row, int col, double v)
    {
        f->CurRow = row;
        f->CurCol = col;
        f->OldCellText = f->MainGrid->GetCellByColID(col, row);
        f->MainGrid->SetCellByColID(col, row, QString::number(v));
        f->CalcRow(f->MainGrid, f->Rows, col);
        f->CurCol = -1;
    }
    void shot(const QString& step) const
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        session.Main()->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("orderdelivery_%1.png").arg(step)));
    }
    // A new sale in its window, taking the open rows of order through 调单据, its first row's
    // quantity then set to quantity.
    TfrmBillSellBuy* saleFromOrder(qint64 order, double quantity)
    {
        TfrmBillSellBuy* f = OpenSellBuyBill(115, 0, QLatin1Char('B'), QLatin1Char('E'), QString(), {}, QString());
        if (!f)
            return nullptr;
        seam::queueAnswer(int(order));
        f->tbInputBuyConsultClick(f->tbInputSalOrder);
        EXPECT_EQ(f->Rows[1].OrderMasterID, order);
        type(f, 1, BillColQuantity, quantity);
        return f;
    }
    // A new sales order of W for C1 from K1 in its window: quantity at 5.
    static TfrmBillOrderForm* newOrder(double quantity)
    {
        TfrmBillOrderForm* f = OpenOrderBill(114, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        if (!f)
            return nullptr;
        fillOrder(f, quantity);
        return f;
    }
    static void fillOrder(TfrmBillOrderForm* f, double quantity)
    {
        f->ClientID = QStringLiteral("C1");
        f->object_edit->setText(QStringLiteral("客户C"));
        f->StockID = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("仓库K"));
        TBaseRecord w;
        w.SelfID = QStringLiteral("W1");
        w.CodeName = QStringLiteral("W");
        w.LongName = QStringLiteral("商品W");
        f->SetRowWare(w, 1);
        type(f, 1, BillColQuantity, quantity);
        type(f, 1, BillColPrice, 5);
    }
    qint64 lastOrder() const { return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABJ")).toLongLong(); }
    double delivered(qint64 order) const
    {
        return server.scalar(QStringLiteral("SELECT ToQuantity FROM AAAAAAX WHERE BillID = ? AND WareID = 'W1'"), {order}).toDouble();
    }
    testkit::TempHome home;
    testkit::TestServer server;
    testkit::TContractSession session{server, home.path()};
};

} // namespace

TEST_F(OrderDelivery, ASaleTakingSixOfTenDeliversThemUntilItIsReversed)
{
    // Order 114 for 10 of W at 5, saved in its form.
    qint64 order = 0;
    {
        TfrmBillOrderForm* f = newOrder(10);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        order = lastOrder();
        f->close();
    }
    ASSERT_GT(order, 0);

    // The sale takes the order's 10 and is cut to 6: posted, the order delivers 6.
    {
        TfrmBillSellBuy* s = saleFromOrder(order, 6);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->ClientID, QStringLiteral("C1")) << "the order's client";
        EXPECT_EQ(s->Rows[1].WareID, QStringLiteral("W1"));
        shot(QStringLiteral("1_sale"));
        ASSERT_EQ(s->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        s->close();
    }
    const qint64 sale = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 115 AND Draft = 2")).toLongLong();
    ASSERT_GT(sale, 0);
    EXPECT_DOUBLE_EQ(delivered(order), 6);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT OrderDetailID > 0 AND OrderMasterID = ? FROM AAAAABB WHERE BillID = ?"), {order, sale})
                  .toInt(),
              1)
        << "the posted row names its order row";
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());

    // Reopened: 到货数量 6, and a re-save is refused with nothing changed.
    {
        TfrmBillOrderForm* g = OpenOrderBill(114, int(order), QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(g->MainGrid->GetCellByColID(BillColArriveQty, 1).toDouble(), 6);
        shot(QStringLiteral("2_order_delivered"));
        asked();
        const QByteArray before = server.rowsDigest();
        EXPECT_EQ(g->SaveBill(0), 0);
        EXPECT_EQ(asked(), QStringList{QStringLiteral("已经被引用过，有到货数量，不能修改!")});
        EXPECT_EQ(server.rowsDigest(), before);
        g->close();
    }

    // A second sale of 5 more than the 4 still open: refused with the server's words.
    {
        TfrmBillSellBuy* s = saleFromOrder(order, 5);
        ASSERT_TRUE(s);
        EXPECT_GT(s->Rows[1].OrderDetailID, 0);
        asked();
        const QByteArray before = server.rowsDigest();
        EXPECT_NE(s->SaveBill(0), 1);
        const QStringList told = asked();
        EXPECT_TRUE(told.contains(kOverOrderTold)) << told.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(server.rowsDigest(), before) << "the refused sale changed nothing";
        EXPECT_DOUBLE_EQ(delivered(order), 6);
        s->close();
    }

    // The first sale reversed from the journal: the order's 6 come back, and it may be changed.
    TFilterRecord period;
    period.BeginDate = QDate::currentDate().addDays(-1);
    period.EndDate = QDate::currentDate().addDays(1);
    TfrmQueryFareCourse* journal = ShowBillJournal(405, QLatin1Char('O'), period, QString(), true);
    ASSERT_TRUE(journal);
    ASSERT_GT(testkit::SelectJournalBill(journal, sale), 0) << "the journal lists the sale";
    asked();
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    journal->tbRedClick();
    EXPECT_TRUE(asked().contains(QStringLiteral("共有1张单据红字反冲完毕，按确认继续!")));
    journal->close();
    EXPECT_DOUBLE_EQ(delivered(order), 0);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
    {
        TfrmBillOrderForm* g = OpenOrderBill(114, int(order), QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(g->MainGrid->GetCellByColID(BillColArriveQty, 1).toDouble(), 0);
        type(g, 1, BillColQuantity, 8);
        EXPECT_EQ(g->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        g->close();
    }
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Quantity FROM AAAAAAX WHERE BillID = ? AND WareID = 'W1'"), {order}).toDouble(), 8);
}

// A draft sale of 8 taken from an order of 10; the order saved again (allowed: nothing delivered)
// keeps the rows the draft names; the draft, reopened and posted, delivers 8; a sale of 10 more is
// refused naming the ware and the client.
TEST_F(OrderDelivery, ADraftTakenFromAnOrderSavedAgainStillDelivers)
{
    qint64 order = 0;
    {
        TfrmBillOrderForm* f = newOrder(10);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        order = lastOrder();
        f->close();
    }
    int draft = 0;
    {
        TfrmBillSellBuy* s = saleFromOrder(order, 8);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->SaveBill(1), 2) << asked().join(QLatin1Char('|')).toStdString();
        draft = s->SavedBillID;
        s->close();
    }
    ASSERT_GT(draft, 0);
    {
        TfrmBillOrderForm* g = OpenOrderBill(114, int(order), QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(g);
        type(g, 1, BillColPrice, 6);
        shot(QStringLiteral("3_order_saved_again"));
        ASSERT_EQ(g->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        g->close();
    }
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Price FROM AAAAAAX WHERE BillID = ? AND WareID = 'W1'"), {order}).toDouble(), 6);
    {
        TfrmBillSellBuy* s = OpenSellBuyBill(115, draft, QLatin1Char('B'), QLatin1Char('E'), QString(), {}, QString());
        ASSERT_TRUE(s);
        EXPECT_DOUBLE_EQ(s->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 8);
        shot(QStringLiteral("4_draft_reopened"));
        ASSERT_EQ(s->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        s->close();
    }
    EXPECT_DOUBLE_EQ(delivered(order), 8);
    {
        TfrmBillOrderForm* g = OpenOrderBill(114, int(order), QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(g);
        EXPECT_DOUBLE_EQ(g->MainGrid->GetCellByColID(BillColArriveQty, 1).toDouble(), 8);
        shot(QStringLiteral("5_order_delivered_8"));
        g->close();
    }
    {
        TfrmBillSellBuy* s = saleFromOrder(order, 10);
        ASSERT_TRUE(s);
        asked();
        const QByteArray before = server.rowsDigest();
        EXPECT_NE(s->SaveBill(0), 1);
        const QStringList told = asked();
        EXPECT_TRUE(told.contains(kOverOrderTold)) << told.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(server.rowsDigest(), before);
        s->close();
    }
    EXPECT_DOUBLE_EQ(delivered(order), 8);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
}

// With item 175 a sales order takes the rows picked within the virtual stock the picker shows,
// and refuses more than it.
TEST_F(OrderDelivery, UnderItem175ASalesOrderTakesPickedRowsWithinTheVirtualStock)
{
    SysConfigCache[175] = true;
    struct Restore
    {
        ~Restore() { SysConfigCache[175] = false; }
    } restore;
    TfrmBillOrderForm* f = OpenOrderBill(114, 0, QLatin1Char('E'), QLatin1Char('B'), {});
    ASSERT_TRUE(f);
    f->ClientID = QStringLiteral("C1");
    f->object_edit->setText(QStringLiteral("客户C"));
    f->StockID = QStringLiteral("K1");
    f->stock_edit->setText(QStringLiteral("仓库K"));
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    w.StockQty = 100;
    w.VirtualQty = 40;   // what the picker shows beside the stock
    f->SetRowWare(w, 1);
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColVirtualStock, 1), QStringLiteral("40"));
    type(f, 1, BillColQuantity, 50);
    type(f, 1, BillColPrice, 5);
    asked();
    EXPECT_EQ(f->SaveBill(0), 0);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("第 1 行录入错误,销售数量大于虚拟库存数量!")});
    type(f, 1, BillColQuantity, 30);
    shot(QStringLiteral("6_item175"));
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Quantity FROM AAAAAAX WHERE BillID = ? AND WareID = 'W1'"), {lastOrder()}).toDouble(), 30);
    f->close();
}

// The row a draft takes goods from, replaced in the order by a new row of the same ware: the save
// is refused with its reason and nothing changes.
TEST_F(OrderDelivery, AnOrderRowADraftTakesFromCannotBeReplaced)
{
    qint64 order = 0;
    {
        TfrmBillOrderForm* f = newOrder(10);
        ASSERT_TRUE(f);
        ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        order = lastOrder();
        f->close();
    }
    {
        TfrmBillSellBuy* s = saleFromOrder(order, 8);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->SaveBill(1), 2) << asked().join(QLatin1Char('|')).toStdString();
        s->close();
    }
    TfrmBillOrderForm* g = OpenOrderBill(114, int(order), QLatin1Char('E'), QLatin1Char('B'), {});
    ASSERT_TRUE(g);
    ClearBillRow(g->Rows, g->MainGrid, 1);
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    g->SetRowWare(w, 1);
    type(g, 1, BillColQuantity, 10);
    type(g, 1, BillColPrice, 5);
    asked();
    const QByteArray before = server.rowsDigest();
    EXPECT_NE(g->SaveBill(0), 1);
    EXPECT_EQ(asked(), QStringList{QStringLiteral("订单中已被草稿调用的商品行不能删除或替换，请先处理调用该订单的草稿单据！")});
    EXPECT_EQ(server.rowsDigest(), before);
    g->Modified = false;
    g->close();
}

// A strict-serial ware the picker found by one of its serial numbers comes as one piece with that
// number; picked without one its quantity waits for its serials.
TEST_F(OrderDelivery, AWareFoundByItsSerialComesAsOnePieceWithIt)
{
    TfrmBillOrderForm* f = OpenOrderBill(114, 0, QLatin1Char('E'), QLatin1Char('B'), {});
    ASSERT_TRUE(f);
    TBaseRecord w;
    w.SelfID = QStringLiteral("W1");
    w.CodeName = QStringLiteral("W");
    w.LongName = QStringLiteral("商品W");
    w.StrictSerial = 1;
    f->SetRowWare(w, 1);
    EXPECT_TRUE(f->MainGrid->GetCellByColID(BillColQuantity, 1).isEmpty());
    EXPECT_TRUE(f->Rows[1].SerialNumbers.isEmpty());
    w.MatchedSerialNo = QStringLiteral("SN-7");
    f->SetRowWare(w, 2);
    EXPECT_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 2), QStringLiteral("1"));
    EXPECT_EQ(f->Rows[2].SerialNumbers, QStringLiteral("SN-7\r\r"));
    EXPECT_TRUE(f->MainGrid->GetCellByColID(BillColSerial, 2).contains(QStringLiteral("SN-7")));
    f->Modified = false;
    f->close();
}

// An order is stored, never posted: a new sales order of a type with audit levels is saved
// without waiting for its audit.
TEST_F(OrderDelivery, ANewOrderOfATypeWithAuditLevelsIsSaved)
{
    auto auditors = [](int level, const QStringList& texts, const QString& mode) {
        QString s[6];
        for (int i = 0; i < 6; ++i)
            s[i] = texts.value(i);
        int result = -9;
        EXPECT_TRUE(DataModule1->TryCall(disp::SetBillAuditors, GetOperatorID(), GetCompanyID(), 114, level, s[0], s[1], s[2], s[3],
                                         s[4], s[5], mode, Var(result)));
    };
    auditors(2, {QStringLiteral("制单"), QStringLiteral("复核"), QString(), QString(), QString(), QStringLiteral("E")}, QStringLiteral("VU"));
    auditors(2, {GetOperatorID()}, QStringLiteral("II"));
    SysConfigCache[40] = true;
    struct Restore
    {
        ~Restore() { SysConfigCache[40] = false; }
    } restore;
    TfrmBillOrderForm* f = newOrder(3);
    ASSERT_TRUE(f);
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Quantity FROM AAAAAAX WHERE BillID = ? AND WareID = 'W1'"), {lastOrder()}).toDouble(), 3);
    f->close();
}

// A print saves the order first (item 46) or as a template (item 48), prints with the shop's record
// ("门店信息") and the carrier's ("运输单位"), keeps the order shown until the print is over and then
// holds a fresh bill; an order the save refuses is not printed.
TEST_F(OrderDelivery, PrintingSavesTheOrderFirstAndTakesTheShopAndTheCarrier)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACL (SelfID, ParentID, LongName) VALUES ('F1', '00000', '快运一')"));
    SysConfigCache[46] = true;
    TfrmBillOrderForm* f = newOrder(4);
    ASSERT_TRUE(f);
    auto* pm = dynamic_cast<TPrintPopupMenu*>(f->PrintPopupMenu);
    ASSERT_TRUE(pm);
    f->FreightID = QStringLiteral("F1");
    asked();
    ASSERT_TRUE(pm->OnBeforePrint(pm)) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastOrder();
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Quantity FROM AAAAAAX WHERE BillID = ? AND WareID = 'W1'"), {id}).toDouble(), 4)
        << "stored before the print";
    QStringList names;
    for (const TPrintDataSet& d : pm->PrintDataSets)
        names << d.TableName;
    EXPECT_EQ(names, (QStringList{QStringLiteral("门店信息"), QStringLiteral("运输单位")}));
    ASSERT_EQ(pm->PrintDataSets.size(), 2);
    EXPECT_EQ(FieldText(pm->PrintDataSets[1].DataSet, "单位全名"), QStringLiteral("快运一"));
    EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1")) << "the order stays for its print";
    pm->OnAfterPrint(pm, true);
    EXPECT_TRUE(f->Rows[1].WareID.isEmpty()) << "a fresh bill after the print";
    EXPECT_EQ(f->BillID, 0);

    // Refused by the save: nothing stored, nothing printed.
    fillOrder(f, 2);
    f->ClientID.clear();
    pm->PrintDataSets.clear();
    asked();
    const QByteArray before = server.rowsDigest();
    EXPECT_FALSE(pm->OnBeforePrint(pm));
    EXPECT_EQ(asked(), QStringList{QStringLiteral("必须输入往来单位!")});
    EXPECT_EQ(server.rowsDigest(), before);
    EXPECT_TRUE(pm->PrintDataSets.isEmpty());

    // Item 48 alone stores a template first.
    SysConfigCache[46] = false;
    SysConfigCache[48] = true;
    f->ClientID = QStringLiteral("C1");
    ASSERT_TRUE(pm->OnBeforePrint(pm)) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Draft FROM AAAAABJ WHERE BillID = ?"), {lastOrder()}).toInt(), 8);
    pm->OnAfterPrint(pm, false);
    EXPECT_TRUE(f->Rows[1].WareID.isEmpty()) << "printed or not, the saved order leaves the window";
    f->close();
}
