// A delivery to an own shop (222) under item 63 in the real main window, beside another
// stock-change bill, against a real TarvoServer: a bill over a ware's per-bill limit is refused
// naming the first row of the ware and stores nothing; kept to the limit it posts; the next
// bill that would pass the shop's daily limit is refused; with item 63 off it posts.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "Dispatch.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_StockChange.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uLocalSettings.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

class StockChangeSaleLimit : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The program as it starts: logged in through the main window, every subsystem installed.
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S'), ('C1', '00000', '门店C');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '总仓'), ('K2', '00000', '门店仓');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('W1', '00000', 'W', '限量商品', 0, '个'), ('W2', '00000', 'V', '商品V', 0, '个');"
            "INSERT INTO tv_sale_limit (WareID, PerBill, PerDay) VALUES ('W1', 5, 8)"));
        // 20 of each ware at 8 in the warehouse K1.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, "
                                  "AuditingMan, OldAbolish, Abolish) VALUES (90, 112, 1, '%1', 'START', 'S1', 'K1', '%2', '00000', 'F', 'F');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                  "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (91, 90, 'W1', 20, 8, 8, "
                                  "8, 160, 160, 160, 1, 1001, 'K1', 1), (92, 90, 'W2', 20, 8, 8, 8, 160, 160, 160, 1, 1001, 'K1', 1)")
                       .arg(today, GetCompanyID()));
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0,
                                         Var(result), Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0);
        SysConfigCache[63] = true;
        // Another stock-change bill stays open beside the one under test.
        m_other = OpenStockChangeBill(136, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(m_other);
        askedTexts();
    }
    void TearDown() override
    {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillStockChange*>(w))
                f->LeaveDecided = true;
        if (m_other) {
            EXPECT_EQ(m_other->BillID, 0) << "the other form was left alone";
            EXPECT_TRUE(m_other->Rows[1].WareID.isEmpty());
        }
        m_session.reset(); // closes every window and leaves the session's globals clean
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    static TBaseRecord ware(const char* id)
    {
        TBaseRecord w;
        w.SelfID = QString::fromLatin1(id);
        w.CodeName = w.SelfID;
        w.LongName = QStringLiteral("商品") + w.SelfID;
        return w;
    }
    // A new delivery from the warehouse K1 to shop C1's store K2 with the rows given.
    TfrmBillStockChange* delivery(const QList<QPair<const char*, double>>& rows)
    {
        TfrmBillStockChange* f = OpenStockChangeBill(222, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        if (!f)
            return nullptr;
        f->ClientID = QStringLiteral("C1");
        f->object_edit->setText(QStringLiteral("门店C"));
        f->StockID = QStringLiteral("K2");
        f->stock_edit->setText(QStringLiteral("门店仓"));
        f->StockID2 = QStringLiteral("K1");
        f->begin_stock_edit->setText(QStringLiteral("总仓"));
        int n = 0;
        for (const auto& [id, q] : rows) {
            f->SetRowWare(ware(id), ++n);
            type(f, n, BillColQuantity, q);
        }
        return f;
    }
    static void type(TfrmBillStockChange* f, int row, int col, double v)
    {
        f->CurRow = row;
        f->CurCol = col;
        f->OldCellText = f->MainGrid->GetCellByColID(col, row);
        f->MainGrid->SetCellByColID(col, row, QString::number(v));
        f->CalcRow(f->MainGrid, f->Rows, col);
        f->CurCol = -1;
    }
    int bills() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG")).toInt(); }
    double stock(const char* store, const char* w = "W1")
    {
        return server
            .scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = '%1' AND StockID = '%2'")
                        .arg(QLatin1String(w), QLatin1String(store)))
            .toDouble();
    }

    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    QPointer<TfrmBillStockChange> m_other;
};

} // namespace

TEST_F(StockChangeSaleLimit, AShopDeliveryKeepsToTheWaresSaleLimits)
{
    // W1 on rows 2 and 3 makes 6 in the bill against a per-bill limit of 5.
    TfrmBillStockChange* f = delivery({{"W2", 1}, {"W1", 3}, {"W1", 3}});
    ASSERT_TRUE(f);
    EXPECT_TRUE(m_session->Main()->findChild<QMdiArea*>()) << "the main window hosts the bills";
    const int before = bills();
    EXPECT_EQ(f->SaveBill(0), 0);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("第 2 行错误,该商品使用了销售限量控制, 超过了每单限量!")});
    EXPECT_EQ(bills(), before) << "nothing stored";
    EXPECT_DOUBLE_EQ(stock("K1"), 20);
    EXPECT_DOUBLE_EQ(stock("K2"), 0);
    if (const char* dir = std::getenv("MERX_SHOTS"))
        m_session->Main()->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/salelimit-refused.png"));

    // Kept to 5 it posts.
    type(f, 3, BillColQuantity, 2);
    ASSERT_EQ(f->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stock("K1"), 15);
    EXPECT_DOUBLE_EQ(stock("K2"), 5);

    // 4 more today would make 9 against the daily 8: refused on its first row, nothing stored.
    TfrmBillStockChange* g = delivery({{"W1", 4}});
    ASSERT_TRUE(g);
    askedTexts();
    const int posted = bills();
    EXPECT_EQ(g->SaveBill(0), 0);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("第 1 行错误,该商品使用了销售限量控制, 超过了每日限量!")});
    EXPECT_EQ(bills(), posted);
    EXPECT_DOUBLE_EQ(stock("K2"), 5);
    // 3 more keeps to it.
    type(g, 1, BillColQuantity, 3);
    ASSERT_EQ(g->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stock("K2"), 8);

    // Without item 63 nothing is asked.
    SysConfigCache[63] = false;
    TfrmBillStockChange* h = delivery({{"W1", 6}});
    ASSERT_TRUE(h);
    ASSERT_EQ(h->SaveBill(0), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(stock("K2"), 14);
}
