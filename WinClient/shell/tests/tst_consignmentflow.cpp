// A consignment as a new user works it, inside the real main window after a real login on a fresh
// account set, each bill opened from its menu item beside the ones before it: twenty bought at 8,
// ten sent on consignment, six settled and two taken back, each settlement and return started
// from the open rows of the goods sent ("调委托发货单") with the holding's average cost shown beside
// the price; the client then holds two at 8, as the consigned-out account says. The supplier's
// mirror the same: ten received on consignment at 9, six settled, two returned, two held at 9.
// With MERX_SHOTS set, the main window is saved there at each step (for a look by eye).
#include "MainWindow.h"
#include "helper_wizard.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBill_SellBuy.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uMathPublic.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ConsignmentFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramStart(home.path(), server.port());
        md = testkit::buildMasterDataFixture(server, 12);
        // The books are open; the ware's stock comes from the purchase below.
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'; DELETE FROM AAAAAEY WHERE WareID = '%1'")
                       .arg(md.ware));
    }
    void TearDown() override { EndProgramTest(); }
    void logIn(TfrmMainWindow& w) { ASSERT_TRUE(ShowMainWindowLoggedIn(w, server.accountSet())); }
    static TfrmBillSellBuy* newest(TfrmMainWindow& w)
    {
        const QList<QMdiSubWindow*> l = w.MdiArea()->subWindowList();
        return l.isEmpty() ? nullptr : qobject_cast<TfrmBillSellBuy*>(l.last()->widget());
    }
    static void type(TStringExGrid* g, const QString& text) { TypeText(g, text); }
    static void key(TStringExGrid* g, Qt::Key k) { PressKey(g, k); }
    static void clickCell(TStringExGrid* g, int colId, int row) { ASSERT_TRUE(ClickCell(g, colId, row)) << colId; }
    static void retype(TStringExGrid* g, int colId, int row, const QString& text)
    {
        clickCell(g, colId, row);
        type(g, text);
        key(g, Qt::Key_Return);
    }
    static double num(TStringExGrid* g, int colId, int row) { return StrToFloatDef0(g->GetCellByColID(colId, row)); }
    static void shot(QWidget& w, const char* name)
    {
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("MERX_SHOTS");
        if (!dir.isEmpty())
            w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
    QStringList asked()
    {
        QStringList l;
        for (const auto& r : seam::takeAsked())
            l << r.kind + QLatin1Char('|') + r.text;
        return l;
    }
    // The bill of the menu item, its partner and store named in the header.
    TfrmBillSellBuy* open(TfrmMainWindow& w, const char* menu, const QString& partner, const QString& partnerName)
    {
        w.RunItem(QLatin1String(menu));
        TfrmBillSellBuy* bill = newest(w);
        if (!bill)
            return nullptr;
        bill->ClientID = partner;
        bill->Client_Edit->setText(partnerName);
        bill->StockID = md.stores.value(0);
        bill->Stock_Edit->setText(QStringLiteral("仓库一"));
        return bill;
    }
    // Row 1 typed: the ware's code + Enter, the quantity, Tab, the price, Enter.
    void typeRow(TfrmBillSellBuy* bill, double quantity, double price)
    {
        TStringExGrid* g = bill->MainGrid;
        clickCell(g, BillColCode, 1);
        type(g, md.wareCode);
        key(g, Qt::Key_Return);
        type(g, QString::number(quantity));
        key(g, Qt::Key_Tab);
        type(g, QString::number(price));
        key(g, Qt::Key_Return);
    }
    // The open rows of the posted bill Source taken through the bill's import item (the picker
    // lists the partner's bills with open rows; all rows ticked): how many rows came in.
    int takeOpenRows(TfrmBillSellBuy* bill, TTBItem* item, int Source)
    {
        seam::takeAsked();
        seam::queueAnswer(QVariantList{Source});
        seam::queueAnswer(QStringLiteral("all"));
        item->trigger();
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        int rows = 0;
        while (rows + 1 < bill->RowCapacity && !bill->Rows[size_t(rows + 1)].WareID.isEmpty())
            ++rows;
        return rows;
    }
    bool post(TfrmBillSellBuy* bill, int type)
    {
        const int before = bills(type);
        seam::takeAsked();
        bill->tbSave->trigger();
        const bool posted = bills(type) == before + 1;
        EXPECT_TRUE(posted) << type << ": " << asked().join(QLatin1Char('\n')).toStdString();
        return posted;
    }
    int bills(int type) const
    {
        return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = %1 AND Draft = 2").arg(type)).toInt();
    }
    int lastBill(int type) const
    {
        return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = %1 AND Draft = 2").arg(type)).toInt();
    }
    // "quantity/value" the partner holds under the code.
    QString held(const char* code, const QString& partner) const
    {
        return server
            .scalar(QStringLiteral("SELECT printf('%g/%.2f', SUM(Quantity), SUM(SumTo)) FROM tv_partner_stock WHERE Code = ? AND ClientID = ? "
                                   "AND WareID = ?"),
                    {QLatin1String(code), partner, md.ware})
            .toString();
    }
    // What the posted bills booked to the account for the partner.
    double booked(const char* account, const QString& partner) const
    {
        return server
            .scalar(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAAN WHERE AccountID = ? AND ClientID = ?"),
                    {QLatin1String(account), partner})
            .toDouble();
    }
    QString stock() const
    {
        return server
            .scalar(QStringLiteral("SELECT printf('%g/%.2f', SUM(Quantity), SUM(SumTo)) FROM AAAAAEY WHERE WareID = ?"), {md.ware})
            .toString();
    }
    double balance(const char* column, const QString& partner) const
    {
        return server.scalar(QStringLiteral("SELECT %1 FROM AAAAABY WHERE SelfID = ?").arg(QLatin1String(column)), {partner}).toDouble();
    }

    testkit::TempHome home;
    testkit::TestServer server;
    testkit::MasterDataFixture md;
};

} // namespace

TEST_F(ConsignmentFlow, SendTenSettleSixTakeBackTwoAndTheSuppliersMirror)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    const QString client = md.clients.value(0), supplier = md.clients.value(1);

    // Twenty bought at 8.
    TfrmBillSellBuy* bill = open(w, "menu_qn_243", supplier, QStringLiteral("客户2"));
    ASSERT_NE(bill, nullptr);
    typeRow(bill, 20, 8);
    ASSERT_TRUE(post(bill, 112));
    ASSERT_EQ(stock(), QStringLiteral("20/160.00"));

    // Ten sent on consignment at 15: their cost shows beside the price as they are typed.
    bill = open(w, "menu_qn_228", client, QStringLiteral("客户1"));
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->TypeCaption(bill->BillType), QStringLiteral("委托发货单"));
    typeRow(bill, 10, 15);
    TStringExGrid* g = bill->MainGrid;
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 150);
    EXPECT_DOUBLE_EQ(num(g, BillColRetailPrice, 1), 8);
    EXPECT_DOUBLE_EQ(num(g, BillColRetailSumTo, 1), 80);
    shot(w, "consignment_1_sent");
    ASSERT_TRUE(post(bill, 151));
    const int sent = lastBill(151);
    EXPECT_EQ(held("9999900002", client), QStringLiteral("10/80.00"));
    EXPECT_EQ(stock(), QStringLiteral("10/80.00"));

    // Six settled at 15, from the open row of the goods sent.
    const double owes = balance("ReceiveSumTo", client);
    bill = open(w, "menu_qn_227", client, QStringLiteral("客户1"));
    ASSERT_NE(bill, nullptr);
    ASSERT_EQ(takeOpenRows(bill, bill->tbInputStockEntrust, sent), 1);
    g = bill->MainGrid;
    EXPECT_DOUBLE_EQ(num(g, BillColQuantity, 1), 10) << "the open quantity";
    EXPECT_EQ(bill->Rows[1].OrderBillType, 151);
    retype(g, BillColQuantity, 1, QStringLiteral("6"));
    EXPECT_DOUBLE_EQ(num(g, BillColPrice, 1), 15);
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 90);
    EXPECT_DOUBLE_EQ(num(g, BillColRetailPrice, 1), 8) << "the holding's average cost";
    EXPECT_DOUBLE_EQ(num(g, BillColRetailSumTo, 1), 48);
    shot(w, "consignment_2_settle");
    ASSERT_TRUE(post(bill, 152));
    EXPECT_DOUBLE_EQ(balance("ReceiveSumTo", client), owes + 90);
    EXPECT_EQ(held("9999900002", client), QStringLiteral("4/32.00"));

    // Two taken back: the row offers what is still open.
    bill = open(w, "menu_qn_226", client, QStringLiteral("客户1"));
    ASSERT_NE(bill, nullptr);
    ASSERT_EQ(takeOpenRows(bill, bill->tbInputStockEntrust, sent), 1);
    g = bill->MainGrid;
    EXPECT_DOUBLE_EQ(num(g, BillColQuantity, 1), 4);
    retype(g, BillColQuantity, 1, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(num(g, BillColRetailPrice, 1), 8);
    EXPECT_DOUBLE_EQ(num(g, BillColRetailSumTo, 1), 16);
    shot(w, "consignment_3_back");
    ASSERT_TRUE(post(bill, 153));
    // The client holds two at 8; the consigned-out account says the same; the store has twelve back at 8.
    EXPECT_EQ(held("9999900002", client), QStringLiteral("2/16.00"));
    EXPECT_DOUBLE_EQ(booked("0000100008", client), 16);
    EXPECT_EQ(stock(), QStringLiteral("12/96.00"));
    EXPECT_DOUBLE_EQ(balance("ReceiveSumTo", client), owes + 90);

    // The mirror: ten received on consignment at 9 from the supplier.
    const double owed = balance("PayableSumTo", supplier);
    bill = open(w, "menu_qn_220", supplier, QStringLiteral("客户2"));
    ASSERT_NE(bill, nullptr);
    typeRow(bill, 10, 9);
    shot(w, "consignment_4_received");
    ASSERT_TRUE(post(bill, 155));
    const int received = lastBill(155);
    EXPECT_EQ(held("9999900003", supplier), QStringLiteral("10/90.00"));
    EXPECT_DOUBLE_EQ(balance("PayableSumTo", supplier), owed);

    // Six settled at 10: owed 60, the holding's cost 9 shown.
    bill = open(w, "menu_qn_219", supplier, QStringLiteral("客户2"));
    ASSERT_NE(bill, nullptr);
    ASSERT_EQ(takeOpenRows(bill, bill->tbInputRestockEntrust, received), 1);
    g = bill->MainGrid;
    retype(g, BillColQuantity, 1, QStringLiteral("6"));
    retype(g, BillColPrice, 1, QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(num(g, BillColSumTo, 1), 60);
    EXPECT_DOUBLE_EQ(num(g, BillColRetailPrice, 1), 9);
    EXPECT_DOUBLE_EQ(num(g, BillColRetailSumTo, 1), 54);
    shot(w, "consignment_5_settled_in");
    ASSERT_TRUE(post(bill, 156));
    EXPECT_DOUBLE_EQ(balance("PayableSumTo", supplier), owed + 60);
    EXPECT_EQ(held("9999900003", supplier), QStringLiteral("4/36.00"));

    // Two returned: the supplier's goods we hold are two at 9, as the consigned-in account says.
    bill = open(w, "menu_qn_218", supplier, QStringLiteral("客户2"));
    ASSERT_NE(bill, nullptr);
    ASSERT_EQ(takeOpenRows(bill, bill->tbInputRestockEntrust, received), 1);
    g = bill->MainGrid;
    EXPECT_DOUBLE_EQ(num(g, BillColQuantity, 1), 4);
    retype(g, BillColQuantity, 1, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(num(g, BillColRetailPrice, 1), 9);
    shot(w, "consignment_6_returned");
    ASSERT_TRUE(post(bill, 157));
    EXPECT_EQ(held("9999900003", supplier), QStringLiteral("2/18.00"));
    EXPECT_DOUBLE_EQ(std::abs(booked("0000200003", supplier)), 18);
    EXPECT_DOUBLE_EQ(balance("PayableSumTo", supplier), owed + 60);
    // Every bill is still open in the window, beside the others.
    EXPECT_GE(w.MdiArea()->subWindowList().size(), 7);
}
