// The purchase and sale bill form against a real TarvoServer: purchases, a sale, returns and
// their stock, cost and balances; a shortage refused with nothing stored; the header checks
// that stop a save before any call; a draft finished and posted; a posted bill reopened read-only;
// the opener reached through the bill dispatcher.
#include "../../base/tests/helper_session.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_SellBuy.h"
#include "uBillDispatch.h"
#include "uSellBuyInstall.h"
#include "uBillsInstall.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

class SellBuy : public BillSessionTest
{
protected:
    void SetUp() override
    {
        BillSessionTest::SetUp();
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '客户C');"
                                  "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
                                  "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W1', '00000', 'W', '商品W', 0)"));
    }
    // A bill of one row of W in K: quantity at price, with an amount paid or received now.
    void fill(TfrmBillSellBuy& f, int type, const QString& partner, double qty, double price, double paid)
    {
        f.ShowBill(type, 0, QLatin1Char('E'), QLatin1Char('B'));
        f.ClientID = partner;
        f.Client_Edit->setText(partner);
        f.StockID = QStringLiteral("K1");
        f.Stock_Edit->setText(QStringLiteral("仓库K"));
        TBaseRecord w;
        w.SelfID = QStringLiteral("W1");
        w.CodeName = QStringLiteral("W");
        w.LongName = QStringLiteral("商品W");
        f.SetRowWare(w, 1);
        f.MainGrid->SetCellByColID(BillColQuantity, 1, QString::number(qty));
        f.MainGrid->SetCellByColID(BillColPrice, 1, QString::number(price));
        f.MainGrid->SetCellByColID(BillColSumTo, 1, QString::number(qty * price));
        f.money_edit->setText(paid != 0 ? QString::number(paid) : QString());
        f.CurRow = 1;
        f.CurCol = -1;
    }
    int post(int type, const QString& partner, double qty, double price, double paid)
    {
        TfrmBillSellBuy f;
        fill(f, type, partner, qty, price, paid);
        return f.SaveBill(0);
    }
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    double stockQty() { return num(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = 'W1' AND StockID = 'K1'")); }
    double stockSum() { return num(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W1' AND StockID = 'K1'")); }
    double payable() { return num(QStringLiteral("SELECT COALESCE(PayableSumTo, 0) FROM AAAAABY WHERE SelfID = 'S1'")); }
    double receivable() { return num(QStringLiteral("SELECT COALESCE(ReceiveSumTo, 0) FROM AAAAABY WHERE SelfID = 'C1'")); }
    int bills(const QString& where) { return num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE ") + where); }
};

} // namespace

TEST_F(SellBuy, PurchasesSaleAndReturnsMoveStockCostAndBalances)
{
    EXPECT_EQ(post(112, QStringLiteral("S1"), 10, 8, 30), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 10);
    EXPECT_DOUBLE_EQ(stockSum(), 80);
    EXPECT_DOUBLE_EQ(payable(), 50);
    EXPECT_EQ(post(112, QStringLiteral("S1"), 10, 10, 0), 1);
    EXPECT_DOUBLE_EQ(stockSum(), 180);
    EXPECT_DOUBLE_EQ(payable(), 150);
    EXPECT_EQ(post(115, QStringLiteral("C1"), 4, 15, 20), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 16);
    EXPECT_DOUBLE_EQ(stockSum(), 144);
    EXPECT_DOUBLE_EQ(receivable(), 40);
    EXPECT_EQ(post(116, QStringLiteral("C1"), 1, 15, 0), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 17);
    EXPECT_DOUBLE_EQ(stockSum(), 153);
    EXPECT_DOUBLE_EQ(receivable(), 25);
    EXPECT_EQ(post(113, QStringLiteral("S1"), 2, 10, 0), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 15);
    EXPECT_DOUBLE_EQ(stockSum(), 135);
    EXPECT_DOUBLE_EQ(payable(), 130);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 0);
    EXPECT_TRUE(askedTexts().isEmpty());
}

TEST_F(SellBuy, ShortageRefusedWithNothingStored)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 2, 8, 0), 1);
    const int before = bills(QStringLiteral("1"));
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 5, 15, 0);
    seam::takeAsked();
    EXPECT_EQ(f.SaveBill(0), 0);
    const QStringList asked = askedTexts();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("库存数量不够")) && asked.last().contains(QStringLiteral("商品W")))
        << asked.last().toStdString();
    EXPECT_EQ(bills(QStringLiteral("1")), before);
    EXPECT_DOUBLE_EQ(stockQty(), 2);
    EXPECT_EQ(f.EditMode, QLatin1Char('E'));
    EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1"));   // the bill is still open as it was
}

TEST_F(SellBuy, HeaderChecksStopBeforeAnyCall)
{
    struct Case { const char* name; std::function<void(TfrmBillSellBuy&)> spoil; QString text; };
    const QList<Case> cases{
        {"no partner", [](TfrmBillSellBuy& f) { f.ClientID.clear(); }, QStringLiteral("必须输入往来单位!")},
        {"zero quantity", [](TfrmBillSellBuy& f) { f.MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("0")); },
         QStringLiteral("第 1 行录入错误!")},
        {"no store", [](TfrmBillSellBuy& f) { f.StockID.clear(); f.Rows[1].StockID.clear(); }, QStringLiteral("必须输入出货仓库!")},
        {"amount without account", [](TfrmBillSellBuy& f) { f.account_edit->setText(QStringLiteral("typed")); },
         QStringLiteral("录入了收付款金额，必须选择收付款账户！")},
    };
    for (const Case& c : cases) {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 1, 15, 10);
        c.spoil(f);
        seam::takeAsked();
        EXPECT_EQ(f.SaveBill(0), 0) << c.name;
        EXPECT_EQ(askedTexts(), QStringList{c.text}) << c.name;
        EXPECT_EQ(bills(QStringLiteral("1")), 0) << c.name;
    }
}

TEST_F(SellBuy, DraftFinishedAndPostedThenReopenedReadOnly)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 10, 8, 0), 1);
    int draftId = 0;
    {
        TfrmBillSellBuy f;
        fill(f, 115, QStringLiteral("C1"), 3, 15, 0);
        EXPECT_EQ(f.SaveBill(1), 2);
        draftId = f.SavedBillID;
    }
    ASSERT_GT(draftId, 0);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 1);

    TfrmBillSellBuy f;
    f.ShowBill(115, draftId, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    EXPECT_EQ(f.Client_Edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 3);
    int posted = 0;
    f.Callback = [&](QObject*, int, int choice, int id) { if (choice == 1) posted = id; };
    f.CurRow = 1;
    f.CurCol = -1;
    EXPECT_EQ(f.SaveBill(0), 1);
    ASSERT_GT(posted, 0);
    EXPECT_EQ(bills(QStringLiteral("Draft IN (1, 3)")), 0);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 1);
    EXPECT_DOUBLE_EQ(stockQty(), 7);

    TfrmBillSellBuy view;
    view.ShowBill(115, posted, QLatin1Char('I'), QLatin1Char('D'));
    EXPECT_EQ(view.Client_Edit->text(), QStringLiteral("客户C"));
    EXPECT_EQ(view.MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 3);
    EXPECT_FALSE(view.CanEditGrid);
    EXPECT_TRUE(view.shpAuditingPic->isVisibleTo(&view));
    EXPECT_FALSE(f.shpAuditingPic->isVisibleTo(&f));
}

TEST_F(SellBuy, DispatcherOpensTheForm)
{
    InstallBills();
    InstallSellBuy();
    ASSERT_TRUE(OpenNewBillProc);
    EXPECT_TRUE(OpenNewBillProc(nullptr, 115, 0));
    TfrmBillSellBuy* opened = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmBillSellBuy*>(w))
            opened = f;
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->BillType, 115);
    EXPECT_EQ(opened->windowTitle(), QStringLiteral("销售出库单"));
    EXPECT_EQ(opened->money_Label->text(), QStringLiteral("收款金额"));
    delete opened;
    EXPECT_EQ(OpenSellBuyBill(171, 0, QLatin1Char('B'), QLatin1Char('E'), QString(), nullptr), nullptr);
}

TEST_F(SellBuy, FilledSaleBillPicture)
{
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 4, 15, 20);
    f.Client_Edit->setText(QStringLiteral("客户C"));
    f.resize(1000, 600);
    f.show();
    f.CalcTotals(f.MainGrid, f.Rows);
    QApplication::processEvents();
    const QString file = QDir::current().absoluteFilePath(QStringLiteral("sellbuy_sale.png"));
    ASSERT_TRUE(f.grab().save(file));
    // The header edits lie inside the window and do not overlap one another.
    QList<QRect> boxes;
    for (QWidget* w : QList<QWidget*>{f.Client_Edit, f.Stock_Edit, f.person_edit, f.Memo_Edit, f.account_edit, f.money_edit,
                                      f.Preferential_Edit}) {
        const QRect r(w->mapTo(&f, QPoint()), w->size());
        EXPECT_TRUE(f.rect().contains(r)) << w->objectName().toStdString();
        for (const QRect& o : boxes)
            EXPECT_FALSE(o.intersects(r)) << w->objectName().toStdString();
        boxes << r;
    }
}

TEST_F(SellBuy, HeaderAndWarePickersFillTheBill)
{
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
            form->MainGrid->SetRow(1);
            form->tbSelectClick();
        }
    });
    TfrmBillSellBuy f;
    f.ShowBill(115, 0, QLatin1Char('E'), QLatin1Char('B'));
    f.Client_Edit->setText(QStringLiteral("客户C"));
    EXPECT_TRUE(f.PickHeader(f.Client_Edit));
    EXPECT_EQ(f.ClientID, QStringLiteral("C1"));
    f.Stock_Edit->setText(QStringLiteral("仓库K"));
    EXPECT_TRUE(f.PickHeader(f.Stock_Edit));
    EXPECT_EQ(f.StockID, QStringLiteral("K1"));
    f.MainGrid->SetCellByColID(BillColCode, 1, QStringLiteral("W"));
    EXPECT_TRUE(f.PickRowWare(1));
    EXPECT_EQ(f.Rows[1].WareID, QStringLiteral("W1"));
    EXPECT_EQ(f.MainGrid->GetCellByColID(BillColName, 1), QStringLiteral("商品W"));
    EXPECT_EQ(f.Rows[1].StockID, QStringLiteral("K1"));
    seam::onAsk(nullptr);
}

TEST_F(SellBuy, TypesNotPostedYetKeepDrafts)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 5, 8, 0), 1);
    TfrmBillSellBuy f;
    fill(f, 151, QStringLiteral("C1"), 1, 15, 0);
    seam::takeAsked();
    EXPECT_EQ(f.SaveBill(0), 0);
    const QStringList asked = askedTexts();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains(QStringLiteral("过账功能还不可用"))) << asked[0].toStdString();
    EXPECT_EQ(bills(QStringLiteral("BillType = 151")), 0);
    EXPECT_EQ(f.SaveBill(1), 2);
    EXPECT_EQ(bills(QStringLiteral("BillType = 151 AND Draft = 1")), 1);
}

TEST_F(SellBuy, PostingNeedsThePostingRight)
{
    ASSERT_EQ(post(112, QStringLiteral("S1"), 5, 8, 0), 1);
    testkit::OperatorRights rights({{115, 1}, {115, 2}});
    TfrmBillSellBuy f;
    fill(f, 115, QStringLiteral("C1"), 1, 15, 0);
    seam::takeAsked();
    EXPECT_EQ(f.PostBill(), 0);
    EXPECT_EQ(askedTexts().size(), 1);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115")), 0);
    rights.allow(115, 3);
    EXPECT_EQ(f.PostBill(), 1);
    EXPECT_EQ(bills(QStringLiteral("BillType = 115 AND Draft = 2")), 1);
}

TEST_F(SellBuy, PostedNumberAndLatePostingDateAsk)
{
    {
        TfrmBillSellBuy f;
        fill(f, 112, QStringLiteral("S1"), 5, 8, 0);
        f.edtBillNumber->setText(QStringLiteral("JH-7"));
        ASSERT_EQ(f.PostBill(), 1);
    }
    TfrmBillSellBuy f;
    fill(f, 112, QStringLiteral("S1"), 1, 8, 0);
    f.edtBillNumber->setText(QStringLiteral("JH-7"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(f.PostBill(), 0);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？")});
    EXPECT_EQ(bills(QStringLiteral("1")), 1);
    seam::queueAnswer(QStringLiteral("myno"));
    EXPECT_EQ(f.PostBill(), 1);
    EXPECT_EQ(bills(QStringLiteral("Number = 'JH-7'")), 2);

    // Item 32: a bill dated more than 6 days after the last posting asks; Cancel stops.
    SysConfigCache[32] = true;
    TfrmBillSellBuy late;
    fill(late, 112, QStringLiteral("S1"), 1, 8, 0);
    late.edtBillDate->setText(QDate::currentDate().addDays(30).toString(Qt::ISODate));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_EQ(late.PostBill(), 0);
    const QStringList asked = askedTexts();
    EXPECT_TRUE(asked.contains(QStringLiteral("这张单据的日期比上次的过账日期超过7天，是否还要继续过账？")))
        << asked.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bills(QStringLiteral("1")), 2);
}
