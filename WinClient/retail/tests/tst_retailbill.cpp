// The till on a real TarvoServer, opened from the main window's menu by its caption as a user opens
// it, worked with typed keys: the window in each mode with the retail defaults and the bill number,
// the administrator's two answers and the close rules; wares by barcode, code, "+name" and weighing
// labels into priced rows; the client's price column, promotions and special prices; the totals
// with their rounding-off; new bill and row deletion (and the mobile-payment lock on every row
// command); promotion gifts; plans entered in their own window pricing and gifting the till until
// they are stopped; the key map with its options and passwords; bad input; and
// screenshots of a 20-row sale and a return at the till's usual sizes.
#include "BillFormContract.h"
#include "MainWindow.h"
#include "ServerFaults.h"
#include "TempHome.h"
#include "uBill_Retail.h"
#include "uBillDispatch.h"
#include "uBillRows.h"
#include "uBillSave.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uBillCalc.h"
#include "uMathPublic.h"
#include "helper_retail.h"
#include "helper_tillchild.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uRetailConfigRules.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uServerConfig.h"
#include "uStockBlockRecord.h"
#include "uStringExGrid.h"
#include "uMemberCards.h"
#include "uTimePromotion.h"
#include "uQueryLoadRetailBill.h"
#include "uQueryWareSaleQtyLimit.h"
#include "RawClient.h"
#include "ClientLogin.h"
#include "Invariants.h"
#include "TcpProxy.h"
#include "PtyPair.h"
#include "PosDriver.h"
#include "uIniFile.h"
#include "uRetailJournal.h"
#include "uSetupElectronicScale.h"
#include "Dispatch.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include "uSysPublic_BillTypes.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDate>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <random>

namespace {

class RetailBill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓'), ('K2', '00000', '二号仓');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C1', '00000', '散客', 0);"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail, PrepPrice1, PrepPrice2, "
            "PrepPrice3, PrepPrice4, PrepPrice5, PrepPrice6, SpecialPrice, CostingMode) VALUES "
            "('W1', '00000', 'A01', '可乐', '6900000000011', '瓶', 3.5, 3.1, 3.2, 3.3, 3.4, 3.6, 3.7, 0, 0),"
            "('W2', '00000', 'A02', '面包', '6900000000028', '个', 10, 9.1, 9.2, 9.3, 9.4, 9.5, 9.6, 0, 0),"
            "('W3', '00000', 'S01', '特价米', '6900000000035', '袋', 8, 0, 0, 0, 0, 0, 0, 1, 0),"
            "('W4', '00000', 'B01', '大礼包', '6900000000042', '盒', 123.45, 0, 0, 0, 0, 0, 0, 0, 0)"));
        const QString section = RetailAccountSection();
        WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
        WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
        setSetting(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("0"));
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        PowerOffProc = nullptr;
        m_session.reset();
    }
    static void setSetting(const QString& Name, const QString& Value)
    {
        ASSERT_EQ(SetServerConfig(Name, Value, QString()), 0) << Name.toStdString();
    }
    static void items(std::initializer_list<int> on, bool value = true)
    {
        for (int i : on)
            SysConfigCache[i] = value;
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    TfrmMainWindow* main() const { return static_cast<TfrmMainWindow*>(m_session->Main()); }
    // Runs Open, which shows a till modally; Body runs inside that till's modal run once it is the
    // active modal window (a till other than Outer), and the till is closed after it (leaving its
    // rows unsaved). False when no till came up.
    static bool whileTill(const std::function<void()>& Open, const std::function<void(TfrmBillRetail*)>& Body,
                          TfrmBillRetail* Outer = nullptr)
    {
        return retailtest::insideTill(Open, [&](TfrmBillRetail* f) {
            Body(f);
            closeTill(f);
        }, Outer);
    }
    // The till opened from the main window's menu item with this caption, answering the
    // administrator's question.
    // The master-data picker, when it opens, chooses its first row.
    static void pickFirstInPicker()
    {
        seam::onAsk([](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("SelectBasic"))
                return;
            if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
                form->MainGrid->SetRow(1);
                form->tbSelectClick();
            }
        });
    }
    // The main window's menu item with this caption.
    QAction* menuItem(const QString& Caption) const
    {
        QAction* item = nullptr;
        for (QAction* a : main()->findChildren<QAction*>())
            if (a->text() == Caption)
                item = a;
        EXPECT_TRUE(item) << Caption.toStdString();
        return item;
    }
    bool runFromMenu(const QString& Caption, const std::function<void(TfrmBillRetail*)>& Body, bool AdminAnswer = true)
    {
        QAction* item = menuItem(Caption);
        if (!item)
            return false;
        seam::queueAnswer(AdminAnswer ? QStringLiteral("myok") : QStringLiteral("mycancel"));
        return whileTill([item] { item->trigger(); }, [&](TfrmBillRetail* f) {
            seam::takeAsked();
            Body(f);
        });
    }
    bool runSale(const std::function<void(TfrmBillRetail*)>& Body) { return runFromMenu(QStringLiteral("零售单(POS)"), Body); }
    static void closeTill(TfrmBillRetail* f)
    {
        if (!f->isVisible())
            return;
        f->NetPayNumber.clear();
        if (retail::RetailCloseStep(f->OpenMode, f->BillType, QString(), HasBillRows(f->MainGrid, f->Rows)) == retail::TCloseStep::AskSave)
            seam::queueAnswer(QStringLiteral("myignore"));   // 否: close without saving
        f->close();
    }
    // Types a text into the ware entry and presses Enter, as a scanner does.
    static void scan(TfrmBillRetail* f, const QString& Text)
    {
        f->EditName->setFocus();
        f->EditName->clear();
        for (QChar ch : Text) {
            if (ch.unicode() < 128) {
                QTest::keyClick(f->EditName, ch.toLatin1());
            } else {
                // A character no key of the keyboard gives, as an input method hands it over.
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(f->EditName, &press);
            }
        }
        QTest::keyClick(f->EditName, Qt::Key_Return);
    }
    static QString cell(TfrmBillRetail* f, int col, int row) { return f->MainGrid->GetCellByColID(col, row); }
    static double num(TfrmBillRetail* f, int col, int row) { return cell(f, col, row).toDouble(); }
    static int usedRows(TfrmBillRetail* f)
    {
        int n = 0;
        for (size_t r = 1; r < f->Rows.size(); ++r)
            n += f->Rows[r].WareID.isEmpty() ? 0 : 1;
        return n;
    }

    // A cashier E1, opened books and 100 of W1 and W2 in K1 bought before (a purchase posted).
    bool postOpeningStock()
    {
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, OldAbolish, Abolish) "
            "VALUES (90, 112, 1, date('now'), 'START', 'C1', 'K1', '00001', '00000', 'F', 'F');"
            "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, DiscountSumTo, TaxSumTo, "
            "Discount, Orientation, StockID, UnitRate) VALUES (91, 90, 'W1', 100, 2, 2, 2, 200, 200, 200, 1, 1001, 'K1', 1), "
            "(92, 90, 'W2', 100, 5, 5, 5, 500, 500, 500, 1, 1001, 'K1', 1)"));
        QVariant r = -9, o1, o2, o3, o4;
        return DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0, Var(r), Var(o1),
                                    Var(o2), Var(o3), Var(o4)) &&
               r.toInt() == 0;
    }

    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
};

TEST_F(RetailBill, OpensFromTheMenuNumberedWithTheRetailDefaults)
{
    items({13});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("零售单"));
        EXPECT_EQ(f->BillType, 117);
        EXPECT_FALSE(f->edtBillNumber->text().isEmpty()) << "item 13 numbers a new bill";
        EXPECT_EQ(f->StockID, QStringLiteral("K1"));
        EXPECT_EQ(f->stock_edit->text(), QStringLiteral("门店仓"));
        EXPECT_EQ(f->ClientID, QStringLiteral("C1"));
        EXPECT_EQ(f->object_edit->text(), QStringLiteral("散客"));
        EXPECT_EQ(f->AccountID, ACCOUNT_CASH_MONEY_ID);
        EXPECT_FALSE(f->account_edit->text().isEmpty()) << "the account the money goes to is shown";
        EXPECT_EQ(f->HandlerID, GetOperatorID());
        EXPECT_TRUE(f->EditName->hasFocus());
        EXPECT_FALSE(f->tbSave->isEnabled()) << "the administrator tests the till but does not save";
        EXPECT_TRUE(f->isModal());
    }));
    EXPECT_EQ(BillRetailForm, nullptr);
    items({13}, false);
    ASSERT_TRUE(runFromMenu(QStringLiteral("零售退货单"), [](TfrmBillRetail* f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("零售退货单"));
        EXPECT_TRUE(f->edtBillNumber->text().isEmpty()) << "item 13 off: no number";
        EXPECT_EQ(f->Label10->text(), QStringLiteral("退货单位"));
        EXPECT_EQ(f->Label3->text(), QStringLiteral("应付金额"));
        EXPECT_EQ(f->Lable_FactSumTo->text(), QStringLiteral("实际付款"));
        EXPECT_FALSE(f->tbZvqPay->isVisible());
        EXPECT_TRUE(f->tbZvqRefund->isVisible());
        EXPECT_FALSE(f->tbExitBill->isVisible());
    }));
}

TEST_F(RetailBill, TheAdministratorsTwoAnswersAndTheModes)
{
    // No: no window at all.
    EXPECT_FALSE(runFromMenu(QStringLiteral("零售单(POS)"), [](TfrmBillRetail*) {}, false));
    EXPECT_TRUE(askedTexts().join(QString()).contains(QStringLiteral("你是否确定要以管理员身份进入零售单？")));
    // The modes, as the dispatcher hands them to the installed opener: 'X' as 'E'; 'I' and 'D'
    // read-only; only 'E' asks the administrator.
    struct Case
    {
        char mode;
        char open;
        bool asks;
    } cases[] = {{'X', 'E', false}, {'E', 'E', true}, {'I', 'I', false}, {'D', 'I', false}};
    for (const Case& c : cases) {
        if (c.asks)
            seam::queueAnswer(QStringLiteral("myok"));
        seam::takeAsked();
        ASSERT_TRUE(OpenRetailBillProc);
        const bool ran = whileTill([&] { OpenRetailBillProc(117, 0, QLatin1Char(c.mode), QLatin1Char('B'), {}); },
                                   [&](TfrmBillRetail* f) {
                                       EXPECT_EQ(f->OpenMode, QLatin1Char(c.open)) << c.mode;
                                       EXPECT_EQ(f->EditName->isReadOnly(), c.open == 'I') << c.mode;
                                       EXPECT_EQ(askedTexts().size(), c.asks ? 1 : 0) << c.mode;
                                   });
        EXPECT_TRUE(ran) << c.mode;
    }
    // 'T' loads and closes by itself through the close rules.
    QElapsedTimer t;
    t.start();
    OpenRetailBillProc(117, 0, QLatin1Char('T'), QLatin1Char('B'), {});
    EXPECT_EQ(BillRetailForm, nullptr);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST_F(RetailBill, CloseRules)
{
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        // A sale paid by mobile payment does not close.
        f->NetPayNumber = QStringLiteral("PAY1");
        f->close();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("手机支付成功，请先保存单据或挂单再退出！")});
        f->NetPayNumber.clear();
        // Rows: the save question; Cancel keeps the till open with its rows.
        scan(f, QStringLiteral("6900000000011"));
        seam::queueAnswer(QStringLiteral("mycancel"));
        f->close();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("是否保存录入的数据？按 ESC 取消。")});
        EXPECT_EQ(usedRows(f), 1);
    }));
    ASSERT_TRUE(runFromMenu(QStringLiteral("零售退货单"), [](TfrmBillRetail* f) {
        // A return paid back by mobile payment closes (after the save question).
        f->NetPayNumber = QStringLiteral("PAY2");
        f->close();
        EXPECT_FALSE(f->isVisible());
    }));
}

TEST_F(RetailBill, EntryTable)
{
    items({147});
    ASSERT_TRUE(runSale([this](TfrmBillRetail* f) {
        scan(f, QStringLiteral("6900000000011"));   // barcode
        scan(f, QStringLiteral("A02"));             // code
        scan(f, QStringLiteral("6900000000011"));   // the same ware again: item 147 merges
        EXPECT_EQ(usedRows(f), 2);
        EXPECT_EQ(cell(f, BillColName, 1), QStringLiteral("可乐"));
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2);
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 3.5);
        EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 1), 7);
        EXPECT_EQ(cell(f, BillColName, 2), QStringLiteral("面包"));
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("17"));
        EXPECT_TRUE(f->EditName->text().isEmpty());
        EXPECT_TRUE(f->EditName->hasFocus());
        // Nothing found: the message, nothing entered.
        scan(f, QStringLiteral("NOSUCH"));
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("无此商品，请重新输入！")});
        EXPECT_EQ(usedRows(f), 2);
        // Discount 0 is refused.
        SysConfigCache[107] = SysConfigCache[11] = SysConfigCache[110] = true;
        f->ReadRetailSettings();
        scan(f, QStringLiteral("6900000000011"));
        f->EditDiscount->setText(QStringLiteral("0"));
        QTest::keyClick(f->EditQuantity, Qt::Key_Return);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("商品折扣不能为零，请配置折扣。")});
        EXPECT_EQ(usedRows(f), 2);
        SysConfigCache[107] = SysConfigCache[11] = SysConfigCache[110] = false;
        f->EditName->clear();
    }));
    items({147}, false);
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("6900000000011"));
        scan(f, QStringLiteral("6900000000011"));
        EXPECT_EQ(usedRows(f), 2) << "item 147 off: two rows";
    }));
    // "+name" with search mode 3: the picker both ways; only "+" says when nothing was chosen.
    setSetting(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("3"));
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        EXPECT_EQ(f->SearchMode, 3);
        seam::queueAnswer(QVariant());   // the picker closed without a choice
        scan(f, QStringLiteral("+面"));
        QStringList kinds;
        const auto asked = seam::takeAsked();
        for (const auto& r : asked)
            kinds << r.kind + QLatin1Char(':') + r.text;
        EXPECT_TRUE(kinds.contains(QStringLiteral("SelectBasic:"))) << kinds.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(kinds.contains(QStringLiteral("ShowMsg:无此商品，请重新输入！")));
        seam::queueAnswer(QVariant());
        scan(f, QStringLiteral("面"));
        kinds.clear();
        for (const auto& r : seam::takeAsked())
            kinds << r.kind + QLatin1Char(':') + r.text;
        EXPECT_EQ(kinds, QStringList{QStringLiteral("SelectBasic:")});
        // The picker's first row chosen: a row.
        pickFirstInPicker();
        seam::queueAnswer(QVariant());
        scan(f, QStringLiteral("+面"));
        seam::onAsk(nullptr);
        EXPECT_EQ(cell(f, BillColName, 1), QStringLiteral("面包"));
    }));
}

TEST_F(RetailBill, WeighingLabels)
{
    items({49});
    const QString c = QStringLiteral("RetailConfig");
    WriteClientIni(QStringLiteral("POS_BAR_CODE_HEAD"), QStringLiteral("27"), c);
    WriteClientIni(QStringLiteral("POS_WareinfoBAR"), QStringLiteral("3"), c);
    WriteClientIni(QStringLiteral("POS_WareinfoWeight"), QStringLiteral("0"), c);
    WriteClientIni(QStringLiteral("POS_WareinfoTotal"), QStringLiteral("5"), c);
    WriteClientIni(QStringLiteral("POS_IDENT_CHECK"), QStringLiteral("1"), c);
    WriteClientIni(QStringLiteral("POS_TotalDecimals"), QStringLiteral("2"), c);
    WriteClientIni(QStringLiteral("POS_WareinfoBarType"), QStringLiteral("0"), c);
    ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
        // Amount 25.00 of a ware at 10.00: quantity 2.5.
        scan(f, QStringLiteral("27A02025009"));
        ASSERT_EQ(usedRows(f), 1) << askedTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2.5);
        EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 1), 25);
        // Column 1 of the link grid holds the ware id the report prints; the label mark is beside it.
        EXPECT_EQ(f->MainGrid->LinkGrid()->Cells(2, 1), QStringLiteral("1")) << "the row is marked a label row";
        askedTexts();
        // One character short or long, letters in the amount: refused, nothing entered.
        for (const char* bad : {"27A0202500", "27A020250099", "27A02025X09"}) {
            scan(f, QString::fromLatin1(bad));
            EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("无此商品，请重新输入！")}) << bad;
            EXPECT_EQ(usedRows(f), 1) << bad;
        }
        // A weight label.
        WriteClientIni(QStringLiteral("POS_WareinfoBarType"), QStringLiteral("1"), c);
        WriteClientIni(QStringLiteral("POS_WareinfoWeight"), QStringLiteral("5"), c);
        WriteClientIni(QStringLiteral("POS_WareinfoTotal"), QStringLiteral("0"), c);
        WriteClientIni(QStringLiteral("POS_TotalDecimals"), QStringLiteral("3"), c);
        f->ReadRetailSettings();
        scan(f, QStringLiteral("27A01012507"));
        ASSERT_EQ(usedRows(f), 2);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 2), 1.25);
        // A bar type neither 0 nor 1: the set-up is incomplete, nothing entered.
        WriteClientIni(QStringLiteral("POS_WareinfoBarType"), QStringLiteral("5"), c);
        f->ReadRetailSettings();
        askedTexts();
        scan(f, QStringLiteral("27A01012507"));
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("称重条码设置不完整")});
        EXPECT_EQ(usedRows(f), 2);
    }));
}

TEST_F(RetailBill, QuantityFirstPriceZeroAndAFullGrid)
{
    setSetting(QStringLiteral("BillRowCount"), QStringLiteral("3"));
    items({110});
    server.sql(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = 0 WHERE SelfID = 'W2'"));
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        // Item 110: the focus waits in the quantity.
        scan(f, QStringLiteral("A01"));
        EXPECT_EQ(usedRows(f), 0);
        EXPECT_TRUE(f->EditQuantity->hasFocus());
        f->EditQuantity->selectAll();
        QTest::keyClicks(f->EditQuantity, QStringLiteral("3"));
        QTest::keyClick(f->EditQuantity, Qt::Key_Return);
        ASSERT_EQ(usedRows(f), 1);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 3);
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("10.5"));
        // Price 0 with the price edit locked: the price is asked for.
        seam::queueAnswer(QStringLiteral("4.2"));
        scan(f, QStringLiteral("A02"));
        QTest::keyClick(f->EditQuantity, Qt::Key_Return);
        ASSERT_EQ(usedRows(f), 2);
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 2), 4.2);
        // Price 0 with the price edit open: the row comes in at 0 and the price is typed into it.
        SysConfigCache[110] = false;
        SysConfigCache[106] = true;
        f->ReadRetailSettings();
        askedTexts();
        scan(f, QStringLiteral("A02"));
        ASSERT_EQ(usedRows(f), 3);
        EXPECT_TRUE(f->EditPrice->hasFocus());
        f->EditName->clear();
        f->EditPrice->setText(QStringLiteral("5"));
        QTest::keyClick(f->EditPrice, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 3), 5);
        EXPECT_TRUE(askedTexts().isEmpty());
        // The fourth ware of a three-row bill is refused.
        scan(f, QStringLiteral("S01"));
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("录入的商品数目超出允许的最大数目！可到系统配置中增加。")});
        EXPECT_EQ(usedRows(f), 3);
    }));
}

TEST_F(RetailBill, PricingTable)
{
    struct Case
    {
        int clientMode;
        bool item2;
        double price;
    } cases[] = {{1, false, 3.5}, {3, false, 3.2}, {4, false, 3.3}, {5, false, 3.4}, {6, false, 3.6}, {7, false, 3.7},
                 {0, true, 3.5}, {2, true, 3.5}, {0, false, 3.5}};
    for (const Case& c : cases) {
        server.sql(QStringLiteral("UPDATE AAAAABY SET ApplyPriceMode = %1 WHERE SelfID = 'C1'").arg(c.clientMode));
        SysConfigCache[2] = c.item2;
        ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
            EXPECT_EQ(f->ClientPriceMode, c.clientMode);
            // The price column decides when the row comes in without a price of its own.
            f->EditPrice->setText(QStringLiteral("0"));
            TBaseArray w;
            ASSERT_TRUE(f->FindEntryWares(QStringLiteral("A01"), 0, w, false));
            f->Rows[1].WareID = w.front().SelfID;
            f->SetRowWare(f->MainGrid, 1, w.front());
            EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), c.item2 || c.clientMode >= 1 ? c.price : 0) << c.clientMode << c.item2;
        }));
    }
    SysConfigCache[2] = false;
    server.sql(QStringLiteral("UPDATE AAAAABY SET ApplyPriceMode = 0 WHERE SelfID = 'C1';"
                              "INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (1, 'price', 'P');"
                              "INSERT INTO AAAAAFL (PlanID, WareID, RetailPrice, Discount) VALUES "
                              "(1, 'W1', 3.0, 0), (1, 'W3', 5.0, 0.5), (1, 'W2', 0, 0.9)"));
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));   // promotion price
        scan(f, QStringLiteral("S01"));   // special price: no promotion
        scan(f, QStringLiteral("A02"));   // promotion discount
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 3.0);
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 2), 8.0);
        EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 2), 1.0);
        EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 3), 0.9);
        EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 3), 9);
        // Tax from the row above; a discount of 0 is read as 0.01; quantity 0 clears the row.
        f->MainGrid->SetCellByColID(BillColTax, 3, QStringLiteral("13"));
        f->CalcRetailRow(3, false);
        scan(f, QStringLiteral("A01"));
        EXPECT_DOUBLE_EQ(num(f, BillColTax, 4), 13);
        EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 4), 3.39);
        f->MainGrid->SetCellByColID(BillColDiscount, 4, QStringLiteral("0"));
        f->CalcRetailRow(4, false);
        EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 4), 0.01);
        f->MainGrid->SetRow(4);
        f->EditName->clear();
        f->EditQuantity->setFocus();
        f->EditQuantity->setText(QStringLiteral("0"));
        QTest::keyClick(f->EditQuantity, Qt::Key_Return);
        EXPECT_TRUE(f->Rows[4].WareID.isEmpty());
        EXPECT_TRUE(cell(f, BillColName, 4).isEmpty());
    }));
}

TEST_F(RetailBill, TotalsAndRoundingOff)
{
    items({111});
    struct Case
    {
        const char* mode;
        const char* dec;
        const char* rasure;
        const char* money;
    } cases[] = {{"0", "2", "0.05", "123.4"}, {"0", "1", "0.45", "123"}, {"0", "0", "3.45", "120"},
                 {"1", "2", "-0.05", "123.5"}, {"1", "1", "0.45", "123"}, {"1", "0", "3.45", "120"}, {"2", "2", "", "123.45"}};
    for (const Case& c : cases) {
        setSetting(QStringLiteral("RETAIL_RASURE_MODE"), QLatin1String(c.mode));
        setSetting(QStringLiteral("RETAIL_RASURE_CHIAO_DEC"), QLatin1String(c.dec));   // the dialog's spelling
        ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("B01"));
            EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("123.45"));
            EXPECT_EQ(f->edtRasureChiao->text(), QLatin1String(c.rasure)) << c.mode << "/" << c.dec;
            EXPECT_EQ(f->money_edit->text(), QLatin1String(c.money)) << c.mode << "/" << c.dec;
            EXPECT_EQ(f->lblChange->text(), QStringLiteral("0"));
            EXPECT_EQ(f->lblFactSumTo->text(), QLatin1String(c.money));
        }));
    }
    // Due 0: everything 0. A hand-entered rounding-off with the limit never set asks without a number.
    items({111}, false);
    items({115});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("0"));
        EXPECT_EQ(f->money_edit->text(), QStringLiteral("0"));
        EXPECT_EQ(f->lblChange->text(), QStringLiteral("0"));
        scan(f, QStringLiteral("B01"));
        f->edtRasureChiao->setFocus();
        f->edtRasureChiao->setText(QStringLiteral("1"));
        seam::queueAnswer(QStringLiteral("mycancel"));
        f->EditName->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("抹零优惠大于或等于，是否继续！")});
    }));
}

TEST_F(RetailBill, NewBillDeleteRowAndThePayLock)
{
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        for (const char* w : {"A01", "A02", "S01"})
            scan(f, QString::fromLatin1(w));
        ASSERT_EQ(usedRows(f), 3);
        // Delete on row 3: row 2 becomes current.
        f->MainGrid->SetRow(3);
        seam::queueAnswer(QStringLiteral("myok"));
        QTest::keyClick(f->EditName, Qt::Key_Delete);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("本条商品将被删除，请确认删除！")});
        EXPECT_EQ(usedRows(f), 2);
        EXPECT_EQ(f->MainGrid->Row(), 2);
        // Delete on an empty row asks nothing; in the quantity edit it deletes a character.
        f->MainGrid->SetRow(3);
        QTest::keyClick(f->EditName, Qt::Key_Delete);
        EXPECT_TRUE(askedTexts().isEmpty());
        f->MainGrid->SetRow(1);
        f->EditQuantity->setFocus();
        f->EditQuantity->setText(QStringLiteral("12"));
        f->EditQuantity->setCursorPosition(0);
        QTest::keyClick(f->EditQuantity, Qt::Key_Delete);
        EXPECT_EQ(f->EditQuantity->text(), QStringLiteral("2"));
        EXPECT_EQ(usedRows(f), 2);
        // Ctrl+keypad plus and minus.
        QTest::keyClick(f->EditName, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2);
        QTest::keyClick(f->EditName, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyClick(f->EditName, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 1) << "never below 1";
        // A mobile payment locks every command that changes rows: nothing changes, the pay stays.
        f->NetPayNumber = QStringLiteral("PAY1");
        const QString due = f->lblRealSumTo->text();
        QTest::keyClick(f->EditName, Qt::Key_Delete, Qt::ControlModifier);
        QTest::keyClick(f->EditName, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
        QTest::keyClick(f->EditName, Qt::Key_F6);
        QTest::keyClick(f->EditName, Qt::Key_F4);
        QTest::keyClick(f->EditName, Qt::Key_F6, Qt::ControlModifier);
        scan(f, QStringLiteral("A01"));
        const QString lock = QStringLiteral("已经使用手机支付成功，不能再录入商品，可退款后再修改！");
        EXPECT_EQ(askedTexts(), QStringList(6, lock));
        EXPECT_EQ(usedRows(f), 2);
        EXPECT_EQ(f->lblRealSumTo->text(), due);
        EXPECT_EQ(f->NetPayNumber, QStringLiteral("PAY1"));
        f->NetPayNumber.clear();
        // New bill: Cancel keeps, OK empties rows and entry line; the head stays.
        seam::queueAnswer(QStringLiteral("mycancel"));
        QTest::keyClick(f->EditName, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(usedRows(f), 2);
        seam::queueAnswer(QStringLiteral("myok"));
        QTest::keyClick(f->EditName, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(askedTexts(), QStringList(2, QStringLiteral("新建一单,本单数据将被删除，请确认删除！")));
        EXPECT_EQ(usedRows(f), 0);
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("0"));
        EXPECT_EQ(f->EditQuantity->text(), QStringLiteral("1"));
        EXPECT_EQ(f->EditDiscount->text(), QStringLiteral("100"));
        EXPECT_EQ(f->StockID, QStringLiteral("K1"));
    }));
}

TEST_F(RetailBill, PromotionGifts)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (1, 'gift', 'G');"
                              "INSERT INTO AAAAAFL (PlanID, WareID, BuyQuantity, GiftQuantity) VALUES (1, 'W1', 2, 1), (1, 'W3', 1, 1)"));
    items({147});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        scan(f, QStringLiteral("A01"));
        ASSERT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2);
        scan(f, QStringLiteral("S01"));   // a special-price row earns nothing
        QTest::keyClick(f->EditName, Qt::Key_F6);
        QTest::keyClick(f->EditName, Qt::Key_F6);   // twice: the same gifts, not twice as many
        ASSERT_EQ(usedRows(f), 3);
        EXPECT_EQ(f->Rows[3].WareID, QStringLiteral("W1")) << "the gift has a row of its own";
        EXPECT_EQ(f->Rows[3].IsGift, 1);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 3), 1);
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 3), 0);
        EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 3), 0);
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("15"));
        // A member free item: its uses and "会员赠送".
        TBaseArray w;
        ASSERT_TRUE(f->FindEntryWares(QStringLiteral("A02"), 0, w, false));
        EXPECT_TRUE(f->AddWareRow(w, 4, 1, true));
        EXPECT_EQ(cell(f, BillColMemo, 4), QStringLiteral("会员赠送"));
        EXPECT_EQ(cell(f, BillColRemainCount, 4), QStringLiteral("4"));
        EXPECT_EQ(f->Rows[4].IsCardFreeWare, 10000004);
    }));
}

TEST_F(RetailBill, KeysOptionsAndPasswords)
{
    items({102, 103, 114, 11, 115});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        struct Focus
        {
            int key;
            Qt::KeyboardModifiers mods;
            QWidget* target;
        } focus[] = {{Qt::Key_C, Qt::AltModifier, f->object_edit}, {Qt::Key_K, Qt::AltModifier, f->stock_edit},
                     {Qt::Key_F3, Qt::NoModifier, f->EditQuantity}, {Qt::Key_F2, Qt::NoModifier, f->EditName},
                     {Qt::Key_F9, Qt::ControlModifier, f->edt_DefDiscount}, {Qt::Key_F7, Qt::ControlModifier, f->edtRasureChiao},
                     {Qt::Key_F9, Qt::ShiftModifier, f->money_edit}, {Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier, f->EditQuantity}};
        for (const Focus& k : focus) {
            f->EditName->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(k.key), k.mods);
            EXPECT_EQ(QApplication::focusWidget(), k.target)
                << k.target->objectName().toStdString();
        }
        EXPECT_FALSE(f->EditDiscount->isEnabled()) << "Ctrl+Shift+F3 unlocked nothing";
        // Option 112 off: Left and Right move the caret.
        f->EditName->setFocus();
        f->EditName->setText(QStringLiteral("ab"));
        f->EditName->setCursorPosition(2);
        QTest::keyClick(f->EditName, Qt::Key_Left);
        EXPECT_EQ(f->EditName->cursorPosition(), 1);
        EXPECT_TRUE(f->EditName->hasFocus());
        f->EditName->clear();
        // F7 opens the picker of hung-up bills (none here); left with 退出, nothing is loaded.
        askedTexts();
        bool picker = false;
        QTimer::singleShot(50, [&picker] {
            if (auto* p = qobject_cast<TfrmQueryLoadRetailBill*>(QApplication::activeModalWidget())) {
                picker = true;
                p->tbExit->trigger();
            }
        });
        QTest::keyClick(f->EditName, Qt::Key_F7);
        QApplication::processEvents();
        EXPECT_TRUE(picker);
        EXPECT_TRUE(askedTexts().isEmpty());
        EXPECT_EQ(usedRows(f), 0);
        // Shift+F4 is F4: the member card, refused while no card type is set.
        QTest::keyClick(f->EditName, Qt::Key_F4, Qt::ShiftModifier);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("还没有设置会员卡类型，不能使用会员卡！")});
        // Ctrl+F2 on an empty row: nothing, the key goes on.
        QTest::keyClick(f->EditName, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_TRUE(askedTexts().isEmpty());
        // Passwords never set: nothing unlocks.
        scan(f, QStringLiteral("A01"));
        seam::queueAnswer(QStringLiteral("secret"));
        QTest::keyClick(f->EditName, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_FALSE(f->EditPrice->isEnabled());
        // Set: wrong (no message), right (unlocked and focused); Ctrl+F10 locks again.
        ASSERT_EQ(SetServerConfig(RightCardPasswordSetting(0), HashRightCardPassword(QStringLiteral("p1")), QString()), 0);
        ASSERT_EQ(SetServerConfig(RightCardPasswordSetting(1), HashRightCardPassword(QStringLiteral("d1")), QString()), 0);
        askedTexts();
        seam::queueAnswer(QStringLiteral("wrong"));
        QTest::keyClick(f->EditName, Qt::Key_F3, Qt::ControlModifier);
        EXPECT_FALSE(f->EditDiscount->isEnabled());
        const auto asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].title, QStringLiteral("折扣权限密码"));
        seam::queueAnswer(QStringLiteral("d1"));
        QTest::keyClick(f->EditName, Qt::Key_F3, Qt::ControlModifier);
        EXPECT_TRUE(f->EditDiscount->isEnabled());
        EXPECT_TRUE(f->EditDisPrice->isEnabled());
        EXPECT_TRUE(f->EditDiscount->hasFocus());
        seam::queueAnswer(QStringLiteral("p1"));
        QTest::keyClick(f->EditDiscount, Qt::Key_F2, Qt::ControlModifier);
        EXPECT_TRUE(f->EditPrice->hasFocus());
        QTest::keyClick(f->EditPrice, Qt::Key_F10, Qt::ControlModifier);
        EXPECT_FALSE(f->EditPrice->isEnabled());
        EXPECT_FALSE(f->EditDiscount->isEnabled());
        EXPECT_FALSE(f->EditDisPrice->isEnabled());
        // Option 112 on: Left to the quantity, Right to the price (password asked).
        SysConfigCache[112] = true;
        f->EditName->setFocus();
        QTest::keyClick(f->EditName, Qt::Key_Left);
        EXPECT_TRUE(f->EditQuantity->hasFocus());
        askedTexts();
        seam::queueAnswer(QVariant());
        QTest::keyClick(f->EditQuantity, Qt::Key_Right);
        EXPECT_EQ(seam::takeAsked().value(0).title, QStringLiteral("单价权限密码"));
        QTest::keyClick(f->EditQuantity, Qt::Key_Plus, Qt::KeypadModifier);
        EXPECT_TRUE(f->money_edit->hasFocus());
        SysConfigCache[112] = false;
        // Up and Down show the row in the entry line.
        scan(f, QStringLiteral("A02"));
        QTest::keyClick(f->EditName, Qt::Key_Up);
        EXPECT_EQ(f->MainGrid->Row(), 1);
        EXPECT_EQ(f->EditPrice->text(), QStringLiteral("3.5"));
        QTest::keyClick(f->EditName, Qt::Key_Down);
        EXPECT_EQ(f->MainGrid->Row(), 2);
        EXPECT_EQ(f->EditPrice->text(), QStringLiteral("10"));
        // Keys typed while the grid has the focus reach the window.
        f->MainGrid->setFocus();
        QTest::keyClick(f->MainGrid, Qt::Key_F2);
        QApplication::processEvents();
        EXPECT_TRUE(f->EditName->hasFocus());
        // Power off only after OK.
        int powered = 0;
        PowerOffProc = [&powered] { return ++powered > 0; };
        seam::queueAnswer(QStringLiteral("mycancel"));
        QTest::keyClick(f->EditName, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(powered, 0);
        seam::queueAnswer(QStringLiteral("myok"));
        QTest::keyClick(f->EditName, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(powered, 1);
        EXPECT_EQ(askedTexts(), QStringList(2, QStringLiteral("是否真的关闭本计算机,请确认！")));
        // The shortcut list.
        seam::queueAnswer(QVariant());
        f->tbShortCutView->trigger();
        const auto list = seam::takeAsked();
        ASSERT_EQ(list.size(), 1);
        EXPECT_EQ(list[0].title, QStringLiteral("零售快捷键一览"));
        EXPECT_EQ(list[0].text.split(QLatin1Char('\n')).value(0), QStringLiteral("多账户收款       F1"));
    }));
}

TEST_F(RetailBill, AReturnOverASale)
{
    ASSERT_TRUE(runSale([](TfrmBillRetail* sale) {
        scan(sale, QStringLiteral("A01"));
        seam::queueAnswer(QStringLiteral("myok"));   // the administrator's question of the return
        const bool inner = whileTill([sale] { QTest::keyClick(sale->EditName, Qt::Key_F1, Qt::ControlModifier); },
                                     [](TfrmBillRetail* r) {
                                         EXPECT_EQ(r->BillType, 118);
                                         scan(r, QStringLiteral("A02"));
                                         EXPECT_EQ(usedRows(r), 1);
                                     },
                                     sale);
        EXPECT_TRUE(inner);
        EXPECT_EQ(BillRetailForm, sale) << "the sale is the till again";
        EXPECT_EQ(usedRows(sale), 1);
        EXPECT_EQ(sale->Rows[1].WareID, QStringLiteral("W1"));
    }));
}

TEST_F(RetailBill, BadInputChangesNothingElse)
{
    items({101});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        const QString due = f->lblRealSumTo->text();
        // Past the range: the message, the edit emptied, the row as it was.
        f->EditName->clear();
        f->EditQuantity->setFocus();
        f->EditQuantity->setText(QStringLiteral("100000000"));
        QTest::keyClick(f->EditQuantity, Qt::Key_Return);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("输入的数据太大, 超出系统允许范围!")});
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 1);
        EXPECT_EQ(f->lblRealSumTo->text(), due);
        // Letters in a number edit: written back as the amount they read as.
        f->money_edit->setFocus();
        f->money_edit->setText(QStringLiteral("12a"));
        f->EditName->setFocus();
        EXPECT_TRUE(askedTexts().isEmpty());
        EXPECT_EQ(f->money_edit->text(), QStringLiteral("12")) << "the amount the text reads as";
        // No such day: the login date is written back.
        QString day;
        GetLoginDateText(day);
        f->edtBillDate->setFocus();
        f->edtBillDate->setText(QStringLiteral("2024-02-30"));
        f->EditName->setFocus();
        EXPECT_EQ(f->edtBillDate->text(), day);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 1);
    }));
}

TEST_F(RetailBill, StoreChangeMovesTheRows)
{
    items({103});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        seam::queueAnswer(QStringLiteral("mycancel"));
        f->ChangeStore(QStringLiteral("K2"), QStringLiteral("二号仓"));
        EXPECT_EQ(f->StockID, QStringLiteral("K1")) << "Cancel keeps the old store";
        EXPECT_EQ(f->Rows[1].StockID, QStringLiteral("K1"));
        seam::queueAnswer(QStringLiteral("myok"));
        f->ChangeStore(QStringLiteral("K2"), QStringLiteral("二号仓"));
        EXPECT_EQ(f->StockID, QStringLiteral("K2"));
        EXPECT_EQ(f->stock_edit->text(), QStringLiteral("二号仓"));
        EXPECT_EQ(f->Rows[1].StockID, QStringLiteral("K2"));
        EXPECT_EQ(cell(f, BillColStock, 1), QStringLiteral("二号仓"));
    }));
}

// The till's entry edits copy their panels from pixmaps painted once per look: each looks as an
// edit of the same till painted directly does, enabled and disabled, before and after a scan.
TEST_F(RetailBill, TheEntryEditsLookAsTheStylePaintsThem)
{
    ASSERT_TRUE(runFromMenu(QString::fromUtf8("零售单(POS)"), [&](TfrmBillRetail* f) {
        f->resize(1366, 768);
        QApplication::processEvents();
        auto check = [&](const char* when) {
            for (TExEdit* e : {f->EditName, f->EditQuantity, f->EditPrice, f->EditDiscount, f->EditDisPrice}) {
                TExEdit plain(f);
                plain.setPalette(e->palette());   // the name edit's own colour
                plain.setStyleSheet(e->styleSheet());
                plain.setGeometry(e->geometry());
                plain.setText(e->text());
                plain.setEnabled(e->isEnabled());
                plain.setReadOnly(e->isReadOnly());
                plain.setAlignment(e->alignment());
                plain.show();
                QApplication::processEvents();
                EXPECT_EQ(e->grab().toImage(), plain.grab().toImage()) << when << ": " << e->objectName().toStdString();
            }
        };
        f->EditName->clearFocus();
        check("opened");
        scan(f, QStringLiteral("A01"));
        f->EditName->clearFocus();
        check("after a scan");
        f->EditPrice->setEnabled(false);
        f->EditQuantity->setEnabled(false);
        check("disabled");
    }));
}

TEST_F(RetailBill, ScreenshotsAtTheTillsSizes)
{
    setSetting(QStringLiteral("BillRowCount"), QStringLiteral("30"));
    items({147}, false);
    const QString dir = QDir::temp().filePath(QStringLiteral("merx-retail-shots"));
    QDir().mkpath(dir);
    for (auto [name, menu] : {std::pair{"sale", "零售单(POS)"}, std::pair{"return", "零售退货单"}}) {
        ASSERT_TRUE(runFromMenu(QString::fromUtf8(menu), [&](TfrmBillRetail* f) {
            const int n = QLatin1String(name) == QLatin1String("sale") ? 20 : 3;
            for (int i = 0; i < n; ++i)
                scan(f, QString::fromLatin1(i % 3 == 0 ? "A01" : i % 3 == 1 ? "A02" : "B01"));
            EXPECT_EQ(usedRows(f), n);
            for (QSize s : {QSize(1366, 768), QSize(1920, 1080)}) {
                f->setGeometry(QRect(QPoint(0, 0), s));
                QApplication::processEvents();
                // Nothing clipped: every panel lies inside the window.
                for (QWidget* w : {static_cast<QWidget*>(f->pnlBottom), f->pnlRightTop, f->plOneAccount, f->Panel1,
                                   static_cast<QWidget*>(f->TBToolbar1)})
                    EXPECT_TRUE(f->rect().contains(QRect(w->mapTo(f, QPoint(0, 0)), w->size()))) << w->objectName().toStdString();
                EXPECT_GE(f->pnlSumTo->width(), f->pnlSumTo->sizeHint().width());
                f->grab().save(QStringLiteral("%1/%2-%3x%4.png").arg(dir, QLatin1String(name)).arg(s.width()).arg(s.height()));
            }
        }));
    }
}

} // namespace

namespace {

// A retail bill stored as the till's save stores it: rows in base units with the sign of their
// effect, the money received and the rounding-off as rows of their own.
void storeRetailBill(testkit::TestServer& server, int id, const char* receipts)
{
    QString sql = QStringLiteral(
        "INSERT INTO AAAAABK (BillID, BillType, Number, Date, ClientID, PersonID, StockID, Summary, Draft, Abolish) VALUES "
        "($N, 117, 'LS-$N', '2026-12-01', 'C1', '00000', 'K1', '早班', 2, 'F');"
        "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, Quantity, Price, SumTo, Discount, DiscountPrice, "
        "DiscountSumTo, TaxPrice, TaxSumTo, Orientation, AccountID) VALUES "
        "($N1, $N, 117, 'W1', -2, 3.5, -7, 1, 3.5, -7, 3.5, -7, 1001, ''),"
        "($N2, $N, 117, 'W2', 0, 10, 0, 1, 10, 0, 10, 0, 1001, '');");
    sql += QString::fromLatin1(receipts);
    server.sql(sql.replace(QStringLiteral("$N"), QString::number(id)));
}

} // namespace

TEST_F(RetailBill, StoredBillsLoadWithTheirReceipts)
{
    storeRetailBill(server, 50, "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, SumTo, Orientation, AccountID) VALUES "
                                "($N3, $N, 117, 7, 1010, '0000100003'), ($N4, $N, 117, 9, 1010, '0000100005')");
    storeRetailBill(server, 60, "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, SumTo, Orientation, AccountID) VALUES "
                                "($N3, $N, 117, 5, 1010, '0000100003'), ($N4, $N, 117, 2, 1010, '0000100004')");
    struct Case
    {
        int id;
        char mode;
        const char* account;
        const char* money;
        bool multi;
    } cases[] = {
        {50, 'I', "现金", "7", false},                // cash only: the single-account panel (a receivable row is no receipt)
        {60, 'I', "现金银行多账户", "7", true},       // cash and bank: the pay grid
        {60, 'E', "现金", "7", true},                 // editable: the account the money now goes to is shown
    };
    for (const Case& c : cases) {
        if (c.mode == 'E')
            seam::queueAnswer(QStringLiteral("myok"));
        const bool ran = whileTill([&] { OpenRetailBillProc(117, c.id, QLatin1Char(c.mode), QLatin1Char('D'), {}); },
                                   [&](TfrmBillRetail* f) {
                                       EXPECT_EQ(f->edtBillNumber->text(), QStringLiteral("LS-%1").arg(c.id));
                                       EXPECT_EQ(f->comment_edit->text(), QStringLiteral("早班"));
                                       EXPECT_EQ(f->object_edit->text(), QStringLiteral("散客"));
                                       EXPECT_EQ(f->stock_edit->text(), QStringLiteral("门店仓"));
                                       EXPECT_EQ(cell(f, BillColName, 1), QStringLiteral("可乐"));
                                       EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2) << "shown without the stored sign";
                                       EXPECT_DOUBLE_EQ(num(f, BillColDiscountPrice, 1), 3.5);
                                       EXPECT_TRUE(cell(f, BillColDiscountPrice, 2).isEmpty()) << "quantity 0: no discounted price";
                                       EXPECT_EQ(f->account_edit->text(), QString::fromUtf8(c.account)) << c.id << c.mode;
                                       EXPECT_EQ(f->money_edit->text(), QLatin1String(c.money)) << c.id << c.mode;
                                       EXPECT_EQ(f->MultiPayMode, c.multi) << c.id << c.mode;
                                       EXPECT_EQ(f->AccountID, ACCOUNT_CASH_MONEY_ID) << "the default receipt account after a load";
                                   });
        EXPECT_TRUE(ran) << c.id << c.mode;
    }
    // A bill that is not there: the message, no window.
    seam::takeAsked();
    EXPECT_FALSE(whileTill([&] { OpenRetailBillProc(117, 999, QLatin1Char('I'), QLatin1Char('D'), {}); }, [](TfrmBillRetail*) {}));
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("这张单据不存在,可能已经被其他用户删除！")});
    EXPECT_EQ(BillRetailForm, nullptr);
}

TEST_F(RetailBill, PostingDateAndNumberCheck)
{
    items({32});
    ASSERT_TRUE(runSale([this](TfrmBillRetail* f) {
        const QDate day = QDate::fromString(f->edtBillDate->text(), QStringLiteral("yyyy-MM-dd"));
        ASSERT_TRUE(day.isValid());
        const QString warn = QStringLiteral("这张单据的日期比上次的过账日期超过7天，是否还要继续过账？");
        auto lastPosted = [&](int daysBefore) {
            server.sql(QStringLiteral("DELETE FROM AAAAABK; INSERT INTO AAAAABK (BillID, BillType, Number, Date, Draft) "
                                      "VALUES (700, 117, 'LS-DUP', '%1', 2)").arg(day.addDays(-daysBefore).toString(Qt::ISODate)));
        };
        f->edtBillNumber->setText(QStringLiteral("LS-NEW"));
        // Six days after the last posting: no question; seven: the question, Cancel stops.
        lastPosted(6);
        EXPECT_TRUE(f->CheckPostDateAndNumber());
        EXPECT_TRUE(askedTexts().isEmpty());
        lastPosted(7);
        seam::queueAnswer(QStringLiteral("mycancel"));
        EXPECT_FALSE(f->CheckPostDateAndNumber());
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_TRUE(f->CheckPostDateAndNumber());
        EXPECT_EQ(askedTexts(), QStringList(2, warn));
        // A number a posted bill has: No keeps it, Cancel stops, Yes gives a new one and stops.
        lastPosted(0);
        const QString dup = QStringLiteral("在已过账的单据中已经有此单据编号，是否重新产生新编号？");
        f->edtBillNumber->setText(QStringLiteral("LS-DUP"));
        seam::queueAnswer(QStringLiteral("myignore"));
        EXPECT_TRUE(f->CheckPostDateAndNumber());
        EXPECT_EQ(f->edtBillNumber->text(), QStringLiteral("LS-DUP"));
        seam::queueAnswer(QStringLiteral("mycancel"));
        EXPECT_FALSE(f->CheckPostDateAndNumber());
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_FALSE(f->CheckPostDateAndNumber());
        EXPECT_NE(f->edtBillNumber->text(), QStringLiteral("LS-DUP"));
        EXPECT_FALSE(f->edtBillNumber->text().isEmpty());
        EXPECT_EQ(askedTexts(), QStringList(3, dup));
    }));
}

TEST_F(RetailBill, PriceAndDiscountTrackingSaleAndReturn)
{
    items({116, 117});
    server.sql(QStringLiteral("INSERT INTO tv_client_ware_price (WareID, ClientID, UnitID, BuyPrice, SellPrice, BuyDiscount, SellDiscount) "
                              "VALUES ('W1', 'C1', '', 2.9, 3.3, 0.95, 0.85)"));
    struct Case
    {
        const char* menu;
        double price, discount;
    } cases[] = {{"零售单(POS)", 3.3, 0.85}, {"零售退货单", 2.9, 0.95}};   // a sale the second figures, a return the first
    for (const Case& c : cases)
        ASSERT_TRUE(runFromMenu(QString::fromUtf8(c.menu), [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("A01"));
            EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), c.price) << c.menu;
            EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 1), c.discount) << c.menu;
        }));
    // No client chosen: no tracking price is asked for.
    WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QString(), RetailAccountSection());
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 3.5);
        EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 1), 1);
    }));
}

TEST_F(RetailBill, BatchRowsPickMergeAndFollowTheStore)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, PriceRetail, CostingMode) VALUES "
                              "('W5', '00000', 'P01', '批次奶粉', '罐', 50, 3)"));
    QStringList asked;
    const auto saved = SelectWareStockBlockProc;
    SelectWareStockBlockProc = [&](const QString& ware, const QString& store, const QString&, const QString&, int costing, QChar mode,
                                   QChar kind, const QString&, TStockBlockRecord& b) {
        asked << ware + QLatin1Char('@') + store + QLatin1Char(':') + QString::number(costing) + mode + kind;
        b.WareOrder = store == QLatin1String("K1") ? 11 : 22;
        b.BlockNumber = QStringLiteral("B-") + store;
        b.Price = 30;
    };
    items({147});
    ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("P01"));
        scan(f, QStringLiteral("P01"));   // a batch row is merged only by MergeDuplicateRow, after its batch
        EXPECT_EQ(asked, (QStringList{QStringLiteral("W5@K1:3SG"), QStringLiteral("W5@K1:3SG")}));
        EXPECT_EQ(usedRows(f), 1);
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2);
        EXPECT_EQ(f->Rows[1].WareNumber, 11);
        EXPECT_EQ(cell(f, BillColBlockNumber, 1), QStringLiteral("B-K1"));
        // Another store: the rows move and choose their batch there.
        asked.clear();
        seam::queueAnswer(QStringLiteral("myok"));
        f->ChangeStore(QStringLiteral("K2"), QStringLiteral("二号仓"));
        EXPECT_EQ(asked, QStringList{QStringLiteral("W5@K2:3SG")});
        EXPECT_EQ(f->Rows[1].StockID, QStringLiteral("K2"));
        EXPECT_EQ(f->Rows[1].WareNumber, 22);
        EXPECT_EQ(cell(f, BillColBlockNumber, 1), QStringLiteral("B-K2"));
    }));
    // A return takes goods in: no batch is chosen.
    asked.clear();
    ASSERT_TRUE(runFromMenu(QStringLiteral("零售退货单"), [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("P01"));
        EXPECT_TRUE(asked.isEmpty());
    }));
    SelectWareStockBlockProc = saved;
}

TEST_F(RetailBill, AFailedSettingsReadNamesTheSettingAndSavesNothing)
{
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        EXPECT_TRUE(f->SaveOptionRead);
        testkit::failEveryServerCall(true);
        f->ReadRetailSettings();
        testkit::failEveryServerCall(false);
        const QStringList asked = askedTexts();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_TRUE(asked[0].contains(QStringLiteral("RETAIL_SAVE_OPTION"))) << asked[0].toStdString();
        EXPECT_FALSE(f->SaveOptionRead);
        EXPECT_FALSE(f->tbSave->isEnabled());
        // The next read that succeeds counts again (the administrator's till still saves nothing).
        f->ReadRetailSettings();
        EXPECT_TRUE(f->SaveOptionRead);
        EXPECT_FALSE(f->tbSave->isEnabled());
    }));
}

TEST_F(RetailBill, APostedBillGoesToTheMobileAppServer)
{
    QList<QVariantList> uploads;
    UploadBillToAppServerProc = [&](bool background, bool mobile, int id, int type) { uploads << QVariantList{background, mobile, id, type}; };
    ASSERT_TRUE(runFromMenu(QStringLiteral("零售退货单"), [](TfrmBillRetail* f) {
        f->IsMobileBill = 1;
        EXPECT_EQ(f->AfterBillPosted(812), 0);
    }));
    UploadBillToAppServerProc = nullptr;
    EXPECT_EQ(uploads, (QList<QVariantList>{{true, true, 812, 118}}));
}

// Every key of the map, typed as a cashier types it, reaches the command its label names: exact
// modifiers where the key is written with Ctrl or Alt (Ctrl+Shift+F3 is not Ctrl+F3), any modifier
// where it is written bare (Shift+F4 is F4), and keys typed into the grid too. The focus keys land
// where they say; the questions of the commands that ask are left unanswered, so nothing changes.
TEST_F(RetailBill, EveryKeyOfTheMapRunsItsCommand)
{
    using C = retail::TTillCmd;
    items({102, 103, 105, 114, 11, 115});
    std::vector<C> ran;
    retail::TillCommandTap = [&ran](C c) { ran.push_back(c); };
    int powered = 0;
    PowerOffProc = [&powered] { return ++powered > 0; };
    ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        scan(f, QStringLiteral("A02"));
        const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier,
                                    shift = Qt::ShiftModifier, pad = Qt::KeypadModifier;
        struct Key
        {
            int key;
            Qt::KeyboardModifiers mods;
            C cmd;
            QWidget* lands;   // where the focus goes; null: not a focus key
            bool fromGrid = false;
        } keys[] = {
            {Qt::Key_Up, none, C::RowUp, nullptr},
            {Qt::Key_Down, none, C::RowDown, nullptr},
            {Qt::Key_E, alt, C::FocusHandler, f->person_edit},
            {Qt::Key_C, alt, C::FocusClient, f->object_edit},
            {Qt::Key_K, alt, C::FocusStore, f->stock_edit},
            {Qt::Key_Z, alt, C::AliPay, nullptr},
            {Qt::Key_W, alt, C::WeiXinPay, nullptr},
            {Qt::Key_Q, alt, C::LibraryPay, nullptr},
            {Qt::Key_F2, ctrl, C::UnlockPrice, nullptr},
            {Qt::Key_F3, ctrl, C::UnlockDiscount, nullptr},
            {Qt::Key_F11, ctrl, C::MemberCardPassword, nullptr},
            {Qt::Key_F10, ctrl, C::LockPrices, nullptr},
            {Qt::Key_F7, ctrl, C::FocusRasure, f->edtRasureChiao},
            {Qt::Key_F6, ctrl, C::ChangeUnit, nullptr},
            {Qt::Key_Delete, ctrl, C::NewBill, nullptr},
            {Qt::Key_PageDown, ctrl, C::PowerOff, nullptr},
            {Qt::Key_Delete, none, C::DeleteRow, nullptr},
            {Qt::Key_Plus, ctrl | pad, C::QtyPlus, nullptr},
            {Qt::Key_Minus, ctrl | pad, C::QtyMinus, nullptr},
            {Qt::Key_F4, none, C::MemberCard, nullptr},
            {Qt::Key_F4, shift, C::MemberCard, nullptr},
            {Qt::Key_F5, none, C::StoredValueCard, nullptr},
            {Qt::Key_F11, none, C::CashBox, nullptr},
            {Qt::Key_P, ctrl, C::TogglePrint, nullptr},
            {Qt::Key_F12, ctrl, C::Print, nullptr},
            {Qt::Key_F12, none, C::PortPrint, nullptr},
            {Qt::Key_F2, none, C::FocusName, f->EditName},
            {Qt::Key_F3, none, C::FocusQty, f->EditQuantity},
            {Qt::Key_F9, ctrl, C::FocusBillDiscount, f->edt_DefDiscount},
            {Qt::Key_F9, none, C::FocusMoney, f->money_edit},
            {Qt::Key_F3, ctrl | shift, C::FocusQty, f->EditQuantity},   // not Ctrl+F3
            {Qt::Key_F2, ctrl | shift, C::FocusName, f->EditName},      // not Ctrl+F2
            {Qt::Key_F3, none, C::FocusQty, f->EditQuantity, true},
            // After the focus keys: F1 turns the till to several tenders, which hides 收款金额.
            {Qt::Key_F1, none, C::MultiPay, nullptr},
            {Qt::Key_F6, none, C::Promotion, nullptr},
            {Qt::Key_F4, ctrl, C::MemberPoints, nullptr},
            {Qt::Key_D, alt, C::ReadScale, nullptr},
            {Qt::Key_F10, none, C::Save, nullptr},
            {Qt::Key_F8, none, C::HangUp, nullptr},
        };
        for (const Key& k : keys) {
            const QString what = QKeySequence(k.key | int(k.mods & ~pad)).toString() + (k.fromGrid ? QStringLiteral(" in the grid") : QString());
            QWidget* from = k.fromGrid ? static_cast<QWidget*>(f->MainGrid) : f->EditName;
            from->setFocus();
            QApplication::processEvents();
            ran.clear();
            QTest::keyClick(from, Qt::Key(k.key), k.mods);
            QApplication::processEvents();
            EXPECT_EQ(ran, std::vector<C>{k.cmd}) << what.toStdString();
            if (k.lands)
                EXPECT_EQ(QApplication::focusWidget(), k.lands) << what.toStdString();
            seam::takeAsked();
        }
        EXPECT_EQ(powered, 0) << "power-off only after OK";
        EXPECT_EQ(usedRows(f), 2) << "no unanswered question changed the rows";
        // A key the map does not hold goes on to the focused control.
        f->EditName->setFocus();
        ran.clear();
        QTest::keyClicks(f->EditName, QStringLiteral("a"));
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(f->EditName->text(), QStringLiteral("a"));
        f->EditName->clear();
    }));
    retail::TillCommandTap = nullptr;
}

// Item 139: the ware menu sits under the grid's own items, its statistics item named after the
// till's bill type; Ctrl+W/J/G/R open their queries about the current row in a window of their own
// over the modal till. Off, the menu is not there and the keys do nothing.
TEST_F(RetailBill, TheWareMenuOpensItsQueriesAboutTheCurrentRow)
{
    // A ware with an id as the system gives them (the query filters on it).
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, PriceRetail) VALUES "
                              "('0000100001', '00000', 'N01', '矿泉水', '瓶', 2)"));
    items({139});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        ASSERT_TRUE(f->PopupMenu_MenuWare);
        ASSERT_TRUE(f->pm_Bill_67);
        QString type;
        GetBillTypeName(117, type);
        EXPECT_EQ(f->pm_Bill_67->text(), type + QStringLiteral("统计"));
        const QList<QAction*> grid = f->GridPopupMenu->actions();
        // The ware menu's items are copied under the grid's own, with their tags.
        QAction* copy = nullptr;
        for (QAction* a : grid)
            if (a->objectName() == f->pm_Bill_67->objectName() && a->text() == f->pm_Bill_67->text())
                copy = a;
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->property("Tag"), f->pm_Bill_67->property("Tag"));
        EXPECT_TRUE(grid.contains(f->mnOrderNo)) << "the grid's own items stay";
        QStringList subMenus;
        for (QAction* a : grid)
            if (a->menu())
                subMenus << a->text();
        EXPECT_EQ(subMenus, (QStringList{QStringLiteral("商品库存查询"), QStringLiteral("商品进货统计"), QStringLiteral("商品销售统计")}));
        struct Key
        {
            int key;
            const char* caption;
        } keys[] = {{Qt::Key_W, "商品物价管理"}, {Qt::Key_J, "商品价格跟踪"}, {Qt::Key_G, "商品库存状况"}, {Qt::Key_R, "动态库存状况"}};
        for (const Key& k : keys) {
            QAction* item = nullptr;
            for (QAction* a : grid)
                if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key(k.key)))
                    item = a;
            ASSERT_TRUE(item) << k.caption;
            EXPECT_EQ(item->text(), QString::fromUtf8(k.caption));
        }
        // As the cashier sees it.
        f->GridPopupMenu->popup(f->MainGrid->mapToGlobal(QPoint(200, 60)));
        QApplication::processEvents();
        const QString shots = QDir::temp().filePath(QStringLiteral("merx-retail-shots"));
        QDir().mkpath(shots);
        f->GridPopupMenu->grab().save(shots + QStringLiteral("/ware-menu.png"));
        f->GridPopupMenu->hide();
        // Ctrl+G on the row of 矿泉水: its stock, in a window over the till.
        scan(f, QStringLiteral("N01"));
        const QWidgetList before = QApplication::topLevelWidgets();
        f->EditName->setFocus();
        QTest::keyClick(f->EditName, Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        QWidget* query = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!before.contains(w) && w->isVisible() && w->parentWidget() == f)
                query = w;
        ASSERT_TRUE(query) << askedTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(query->isWindow());
        EXPECT_TRUE(ShowMdiChildProc) << "the main window's way of showing forms is back";
        query->close();
        QApplication::processEvents();
        // A ware id with letters is the query's condition as text: nothing fails, the bill stays.
        scan(f, QStringLiteral("A01"));
        askedTexts();
        f->EditName->setFocus();
        QTest::keyClick(f->EditName, Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        const QString asked = askedTexts().join(QLatin1Char('|'));
        EXPECT_FALSE(asked.contains(QStringLiteral("查询打开失败"))) << asked.toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(usedRows(f), 2);
    }));
    items({139}, false);
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        EXPECT_FALSE(f->PopupMenu_MenuWare);
        scan(f, QStringLiteral("A01"));
        const QWidgetList before = QApplication::topLevelWidgets();
        QTest::keyClick(f->EditName, Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(!before.contains(w) && w->isVisible()) << w->objectName().toStdString();
    }));
}

// Closing offers the operator's hung-up bills of the till's type, with rows after the save
// question and with an empty grid at once: Cancel closes, OK keeps the till and opens the recall.
TEST_F(RetailBill, ClosingOffersTheHungUpBills)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABK (BillID, BillType, Number, Date, Draft, AuditingMan, CompanyID) VALUES "
                              "(801, 117, 'GD-1', '2026-12-01', 4, '%1', '%2'), (802, 118, 'GD-2', '2026-12-01', 4, '%1', '%2')")
                   .arg(GetOperatorID(), GetCompanyID()));
    const QString offer = QStringLiteral("您还有 1 张挂起的零售单未处理，选确定打开挂单查询,选取消强制退出?");
    ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
        // Empty grid: no save question, the offer; OK keeps the till and shows the recall picker.
        bool picker = false;
        QTimer::singleShot(100, [&picker] {
            if (auto* p = qobject_cast<TfrmQueryLoadRetailBill*>(QApplication::activeModalWidget())) {
                picker = true;
                p->tbExit->trigger();
            }
        });
        seam::queueAnswer(QStringLiteral("myok"));
        f->close();
        EXPECT_TRUE(f->isVisible());
        QTest::qWait(300);
        EXPECT_TRUE(picker) << "OK opens the recall";
        EXPECT_EQ(askedTexts(), QStringList{offer});
        // Rows: the save question first (No), then the offer; Cancel closes.
        scan(f, QStringLiteral("A01"));
        seam::queueAnswer(QStringLiteral("myignore"));
        seam::queueAnswer(QStringLiteral("mycancel"));
        f->close();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(askedTexts(), (QStringList{QStringLiteral("是否保存录入的数据？按 ESC 取消。"), offer}));
    }));
    EXPECT_EQ(BillRetailForm, nullptr);
}

// With the scale set to start with the program the till opens it; a scale that does not open is
// said and the till opens all the same. POS_BillNumberMax is kept as the till found it.
TEST_F(RetailBill, TheTillOpensTheScaleAndKeepsItsNumberSetting)
{
    WriteClientIni(QStringLiteral("OpenElectronicScale"), QStringLiteral("True"), QStringLiteral("ClientConfig"));
    WriteClientIni(QStringLiteral("POS_BillNumberMax"), QStringLiteral("37"), QStringLiteral("RetailConfig"));
    // The scale's kind: one that the scale's own opening explains, and one it does not know.
    struct Case
    {
        int kind;
        const char* said;
    } cases[] = {{0, "初始化电子称失败，请关闭设置直连电子称中的自动启动电子称!"}, {7, "初始化电子称失败，请关闭自动启动电子称!"}};
    const int kind = ScaleType;
    for (const Case& c : cases) {
        ScaleType = c.kind;
        seam::takeAsked();
        const bool ran = whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            EXPECT_EQ(askedTexts(), QStringList{QString::fromUtf8(c.said)}) << c.kind;
            EXPECT_FALSE(f->ScaleOpen);
            scan(f, QStringLiteral("A01"));
            EXPECT_EQ(usedRows(f), 1);
        });
        EXPECT_TRUE(ran) << c.kind;
    }
    ScaleType = kind;
    WriteClientIni(QStringLiteral("OpenElectronicScale"), QStringLiteral("False"), QStringLiteral("ClientConfig"));
    EXPECT_EQ(ReadClientIni(QStringLiteral("POS_BillNumberMax"), QString(), QStringLiteral("RetailConfig")), QStringLiteral("37"));
}

// The auto-parts window's dispatcher opens the same till for its variant of the retail bill.
TEST_F(RetailBill, TheAutoPartsVariantOpensTheSameTill)
{
    ASSERT_TRUE(OpenNewBill_RZ);
    seam::queueAnswer(QStringLiteral("myok"));   // the administrator's question
    const bool ran = whileTill([this] { OpenNewBill_RZ(main(), 117, 1); }, [](TfrmBillRetail* f) {
        EXPECT_EQ(f->BillType, 117);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("零售单"));
        scan(f, QStringLiteral("A01"));
        EXPECT_EQ(usedRows(f), 1);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(BillRetailForm, nullptr);
}

// 'D' loads a stored bill and locks it; 'T' loads it and closes by itself through the close rules,
// so its rows are offered for saving.
TEST_F(RetailBill, AStoredBillInTheLockedAndTheAutomaticMode)
{
    storeRetailBill(server, 50, "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, SumTo, Orientation, AccountID) VALUES "
                                "($N3, $N, 117, 7, 1010, '0000100003')");
    const bool ran = whileTill([] { OpenRetailBillProc(117, 50, QLatin1Char('D'), QLatin1Char('D'), {}); }, [](TfrmBillRetail* f) {
        EXPECT_EQ(f->OpenMode, QLatin1Char('I'));
        EXPECT_TRUE(f->EditName->isReadOnly());
        EXPECT_EQ(cell(f, BillColName, 1), QStringLiteral("可乐"));
        const int rows = usedRows(f);
        scan(f, QStringLiteral("A02"));
        EXPECT_EQ(usedRows(f), rows) << "nothing is entered into a locked bill";
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2);
    });
    EXPECT_TRUE(ran);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myignore"));   // 否: closes without saving
    OpenRetailBillProc(117, 50, QLatin1Char('T'), QLatin1Char('D'), {});
    EXPECT_EQ(BillRetailForm, nullptr);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("是否保存录入的数据？按 ESC 取消。")});
}

// A member card in use (its state set as taking the card sets it): the card type's price column
// under the retail price, its discount with the promotion's, by item 39; a special price keeps its
// discount but takes the member price.
TEST_F(RetailBill, AMemberCardPricesAndDiscountsTheRow)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, PriceField) VALUES (1, '金卡', 90, 'PrepPrice1');"
                              "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, Discount) VALUES (7, 'VIP7', 1, 0);"
                              "UPDATE AAAAAFT SET PrepPrice1 = 7 WHERE SelfID = 'W3';"
                              "INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (1, 'price', 'P');"
                              "INSERT INTO AAAAAFL (PlanID, WareID, RetailPrice, Discount) VALUES (1, 'W2', 0, 0.8)"));
    struct Case
    {
        bool item39;
        const char* code;
        double price, discount;
    } cases[] = {
        {true, "A02", 9.1, 0.72},   // promotion 0.8 x member 0.9
        {false, "A02", 9.1, 0.8},   // the smaller of the two
        {true, "A01", 3.1, 0.9},    // no promotion: the member discount
        {true, "S01", 7, 1},        // special price: the member price, no discount
    };
    for (const Case& c : cases) {
        SysConfigCache[39] = c.item39;
        ASSERT_TRUE(runSale([&](TfrmBillRetail* f) {
            f->VIPCardID = 7;
            f->DiscountCardActive = true;
            scan(f, QString::fromLatin1(c.code));
            ASSERT_EQ(usedRows(f), 1) << c.code;
            EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), c.price) << c.code << c.item39;
            EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 1), c.discount) << c.code << c.item39;
            EXPECT_DOUBLE_EQ(num(f, BillColTaxSumTo, 1), RoundToKind(3, c.price * c.discount)) << c.code << c.item39;
        }));
    }
    SysConfigCache[39] = false;
    // Without a card in use the same scan keeps the retail price.
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 3.5);
        EXPECT_DOUBLE_EQ(num(f, BillColDiscount, 1), 1);
    }));
}

// The entry line: its discounted price follows price and discount (but not itself), its sum is
// quantity x price x discount, and a row shown in it gives its discount in percent. Deleting row 1
// keeps row 1 current; a row whose quantity reads 0 is not deleted and nothing is asked.
TEST_F(RetailBill, TheEntryLineAndRowDeletion)
{
    items({106, 107, 11});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        f->EditName->clear();
        f->EditQuantity->setText(QStringLiteral("3"));
        f->EditPrice->setText(QStringLiteral("12"));
        f->EditDiscount->setFocus();
        f->EditDiscount->setText(QStringLiteral("85"));
        EXPECT_EQ(f->EditDisPrice->text(), QStringLiteral("10.2"));
        EXPECT_EQ(f->pnlSumTo->text(), QStringLiteral("30.6"));
        f->EditDisPrice->setText(QStringLiteral("10.205"));
        f->EditPrice->setFocus();
        f->EditPrice->setText(QStringLiteral("12.00"));
        EXPECT_EQ(f->EditDisPrice->text(), QStringLiteral("10.205")) << "within 0.01: left alone";
        f->EditDisPrice->setFocus();
        f->EditDisPrice->setText(QStringLiteral("9"));
        EXPECT_EQ(f->EditDisPrice->text(), QStringLiteral("9")) << "typed into itself: never rewritten";
        f->EditName->setFocus();
        askedTexts();
        scan(f, QStringLiteral("A02"));
        scan(f, QStringLiteral("A01"));
        ASSERT_EQ(usedRows(f), 2);
        f->MainGrid->SetCellByColID(BillColDiscount, 1, QStringLiteral("0.9"));
        f->RowToEntry(1);
        EXPECT_EQ(f->EditDiscount->text(), QStringLiteral("90"));
        // Row 1 goes: the former row 2 is row 1 and current.
        f->MainGrid->SetRow(1);
        seam::queueAnswer(QStringLiteral("myok"));
        f->EditName->setFocus();
        QTest::keyClick(f->EditName, Qt::Key_Delete);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("本条商品将被删除，请确认删除！")});
        EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1"));
        EXPECT_EQ(f->MainGrid->Row(), 1);
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("3.5"));
        // A quantity reading "0": nothing asked, nothing deleted.
        f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("0"));
        QTest::keyClick(f->EditName, Qt::Key_Delete);
        EXPECT_TRUE(askedTexts().isEmpty());
        EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1"));
    }));
}

// A promotion's gift with the grid's last row in use is refused with the full-grid message; the
// rows stay as they were.
TEST_F(RetailBill, AGiftWithNoFreeRowIsRefused)
{
    setSetting(QStringLiteral("BillRowCount"), QStringLiteral("2"));
    server.sql(QStringLiteral("INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (1, 'gift', 'G');"
                              "INSERT INTO AAAAAFL (PlanID, WareID, BuyQuantity, GiftQuantity) VALUES (1, 'W1', 2, 1)"));
    items({147});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        scan(f, QStringLiteral("A01"));
        scan(f, QStringLiteral("A02"));
        ASSERT_EQ(usedRows(f), 2);
        askedTexts();
        QTest::keyClick(f->EditName, Qt::Key_F6);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("录入的商品数目超出允许的最大数目！可到系统配置中增加。")});
        EXPECT_EQ(usedRows(f), 2);
        EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("17"));
    }));
}

// The default grid holds 50 rows: the 51st ware is refused.
TEST_F(RetailBill, TheFiftyFirstWareOfTheDefaultGridIsRefused)
{
    items({147}, false);
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        for (int i = 0; i < 50; ++i)
            scan(f, QString::fromLatin1(i % 2 ? "A01" : "A02"));
        ASSERT_EQ(usedRows(f), 50) << askedTexts().join(QLatin1Char('|')).toStdString();
        askedTexts();
        scan(f, QStringLiteral("A01"));
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("录入的商品数目超出允许的最大数目！可到系统配置中增加。")});
        EXPECT_EQ(usedRows(f), 50);
        EXPECT_EQ(f->lblQuantity->text(), QStringLiteral("50"));
    }));
}

// A number past the range either way, in the quantity or the price of the current row: the
// message, the edit emptied, the row and the totals as they were.
TEST_F(RetailBill, NumbersPastTheRangeEitherWayAreRefused)
{
    items({106});
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        const QString due = f->lblRealSumTo->text();
        for (TExEdit* e : {f->EditQuantity, f->EditPrice})
            for (const char* text : {"100000000", "-100000000", "99999999.99999"}) {
                f->EditName->clear();
                f->MainGrid->SetRow(1);
                e->setFocus();
                e->setText(QString::fromLatin1(text));
                QTest::keyClick(e, Qt::Key_Return);
                EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("输入的数据太大, 超出系统允许范围!")}) << text;
                EXPECT_TRUE(e->text().isEmpty()) << text;
                EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 1) << text;
                EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 3.5) << text;
                EXPECT_EQ(f->lblRealSumTo->text(), due) << text;
            }
    }));
}

namespace {

// The till opened for a new sale as the dispatcher opens it for a cashier (mode 'X': no
// administrator's question, saving on), with handler E1 and two wares scanned; Body goes on.
struct SaleOnScreen
{
    static void fill(TfrmBillRetail* f)
    {
        f->HandlerID = QStringLiteral("E1");
        for (const char* code : {"6900000000011", "A02"}) {
            f->EditName->setFocus();
            f->EditName->setText(QString::fromLatin1(code));
            QTest::keyClick(f->EditName, Qt::Key_Return);
        }
        f->money_edit->setText(f->lblFactSumTo->text());
    }
};

using retailtest::pickFirstListed;

} // namespace

// A plan entered in its own window, opened from the menu of the main window: its special price
// reaches the till's row in its store, and no more once the plan is stopped; a buy-2-get-1
// template makes a plan through "生成单据" whose gift the till's look-up then answers.
TEST_F(RetailBill, PlansEnteredInTheirWindowPriceTheTill)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("merx-promotion-shots"));
    QDir().mkpath(dir);
    auto openList = [&](const QString& caption, int mode) -> TfrmQueryTimePromotion* {
        QAction* item = nullptr;
        for (QAction* a : main()->findChildren<QAction*>())
            if (a->text() == caption)
                item = a;
        if (item && item->isEnabled())
            item->trigger();
        else   // a hidden menu row: its entry, as the row calls it
            RunEntryProc(QStringLiteral("ShowTimePromotionList"), {521, mode, 0}, caption);
        QApplication::processEvents();
        for (QWidget* w : QApplication::allWidgets())
            if (auto* l = qobject_cast<TfrmQueryTimePromotion*>(w); l && l->isVisible() && l->Mode == mode)
                return l;
        return nullptr;
    };
    // The plan dialog that Trigger opens, filled by Fill and saved with its button; asked gets
    // the messages the save showed.
    QStringList asked;
    auto inDialog = [&](QAction* Trigger, const std::function<void(TfrmEditTimePromotion*)>& Fill) {
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* d = qobject_cast<TfrmEditTimePromotion*>(QApplication::activeModalWidget());
            if (ran || !d)
                return;
            ran = true;
            Fill(d);
            QApplication::processEvents();
            d->grab().save(QStringLiteral("%1/%2.png").arg(dir, d->edtName->text()));
            // The dialog is up: what it asks from here on is answered by the script.
            seam::scriptModal(true);
            seam::takeAsked();
            QTest::mouseClick(d->btnSave, Qt::LeftButton);
            asked = askedTexts();
            if (d->isVisible())   // refused: the message was asked, the dialog stays
                d->done(2);
        });
        poll.start();
        seam::scriptModal(false);
        Trigger->trigger();
        seam::scriptModal(true);
        poll.stop();
        return ran;
    };
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    TfrmQueryTimePromotion* list = openList(QStringLiteral("商品促销方案"), 0);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->FormTitle, QStringLiteral("商品促销方案管理"));
    ASSERT_TRUE(inDialog(list->tbAdd, [&](TfrmEditTimePromotion* d) {
        d->edtName->setText(QStringLiteral("可乐限时特价"));
        d->edtStores->setText(QStringLiteral("K1"));
        EXPECT_TRUE(d->btnSave->isDefault());
        for (QPushButton* b : {d->btnAddWare, d->btnAddClass, d->btnDelLine, d->btnCancel})
            EXPECT_FALSE(b->isDefault() || b->autoDefault()) << b->text().toStdString();
        EXPECT_EQ(d->edtBeginDate->text(), today);
        TPromotionLine l;
        l.WareID = QStringLiteral("W1");
        l.WareName = QStringLiteral("可乐");
        l.RetailPrice = 2.5;
        d->AddLine(l);
    }));
    ASSERT_EQ(list->CurrentPlanID() > 0, true);
    EXPECT_EQ(list->MainGrid->GetCellByColID(TfrmQueryTimePromotion::cName, 1), QStringLiteral("可乐限时特价"));
    EXPECT_EQ(list->MainGrid->GetCellByColID(TfrmQueryTimePromotion::cKind, 1), QStringLiteral("特价"));
    EXPECT_EQ(list->MainGrid->GetCellByColID(TfrmQueryTimePromotion::cState, 1), QStringLiteral("启用"));
    list->grab().save(QStringLiteral("%1/list.png").arg(dir));
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        scan(f, QStringLiteral("A02"));
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 2.5);
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 2), 10);
        EXPECT_GT(f->Rows[1].PromoteID, 0) << "the row keeps the plan's line";
    }));
    // Another store's till keeps the usual price.
    double sale = 0, retail = 0, discount = 0;
    QString line;
    EXPECT_FALSE(GetPromotionPrice(QStringLiteral("K2"), QStringLiteral("W1"), QStringLiteral("C1"), sale, retail, discount, line));
    list->MainGrid->SetRow(1);
    list->tbStop->trigger();
    EXPECT_EQ(list->MainGrid->GetCellByColID(TfrmQueryTimePromotion::cState, 1), QStringLiteral("停用"));
    ASSERT_TRUE(runSale([](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        EXPECT_DOUBLE_EQ(num(f, BillColPrice, 1), 3.5);
    }));
    list->MainGrid->SetRow(1);
    list->tbStart->trigger();
    EXPECT_TRUE(GetPromotionPrice(QStringLiteral("K1"), QStringLiteral("W1"), QStringLiteral("C1"), sale, retail, discount, line));
    EXPECT_DOUBLE_EQ(retail, 2.5);
    // A refused plan keeps the dialog open and stores nothing.
    ASSERT_TRUE(inDialog(list->tbAdd, [&](TfrmEditTimePromotion* d) {
        d->edtName->setText(QStringLiteral("错误方案"));
        d->edtEndDate->setText(QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
        TPromotionLine l;
        l.WareID = QStringLiteral("W2");
        l.RetailPrice = 5;
        d->AddLine(l);
    }));
    EXPECT_EQ(asked, QStringList{QStringLiteral("结束日期不能早于开始日期！")});
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFM")).toInt(), 1);

    // The template, then a plan made from it.
    TfrmQueryTimePromotion* templates = openList(QStringLiteral("促销方案模板"), 1);
    ASSERT_TRUE(templates);
    EXPECT_EQ(templates->FormTitle, QStringLiteral("促销方案模板管理"));
    EXPECT_TRUE(templates->tbMake->isVisible());
    ASSERT_TRUE(inDialog(templates->tbAdd, [&](TfrmEditTimePromotion* d) {
        d->edtName->setText(QStringLiteral("买二送一"));
        d->cbxKind->setCurrentIndex(2);
        TPromotionLine l;
        l.WareID = QStringLiteral("W2");
        l.WareName = QStringLiteral("面包");
        l.BuyQuantity = 2;
        l.GiftQuantity = 1;
        d->AddLine(l);
    }));
    double gift = 0;
    EXPECT_FALSE(GetPromotionGift(QStringLiteral("K1"), QStringLiteral("W2"), QStringLiteral("C1"), 2, gift)) << "a template gives nothing";
    templates->MainGrid->SetRow(1);
    ASSERT_TRUE(inDialog(templates->tbMake, [&](TfrmEditTimePromotion* d) {
        EXPECT_EQ(d->cbxKind->currentData().toString(), QStringLiteral("G"));
        ASSERT_EQ(d->Lines->rowCount(), 1);
        d->edtName->setText(QStringLiteral("面包买二送一"));
    }));
    EXPECT_TRUE(GetPromotionGift(QStringLiteral("K1"), QStringLiteral("W2"), QStringLiteral("C1"), 5, gift));
    EXPECT_DOUBLE_EQ(gift, 2);
    // The till gives the plan's gift row, and none once the plan is stopped.
    items({147});
    auto giftRows = [&] {
        int gifts = -1;
        EXPECT_TRUE(runSale([&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("A02"));
            scan(f, QStringLiteral("A02"));
            QTest::keyClick(f->EditName, Qt::Key_F6);
            gifts = 0;
            for (int r = 1; r <= usedRows(f); ++r)
                if (f->Rows[r].IsGift == 1 && f->Rows[r].WareID == QLatin1String("W2"))
                    gifts += int(num(f, BillColQuantity, r));
        }));
        return gifts;
    };
    EXPECT_EQ(giftRows(), 1);
    list->tbRefresh->trigger();
    QApplication::processEvents();
    bool stopped = false;
    for (int r = 1; r < list->MainGrid->RowCount(); ++r)
        if (list->MainGrid->GetCellByColID(TfrmQueryTimePromotion::cName, r) == QStringLiteral("面包买二送一")) {
            list->MainGrid->SetRow(r);
            stopped = list->SetStopped(true);
        }
    EXPECT_TRUE(stopped);
    EXPECT_EQ(giftRows(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFM WHERE IsTemplate = 0")).toInt(), 2);
    list->grab().save(QStringLiteral("%1/list-two.png").arg(dir));
    templates->close();
    list->close();
}

TEST_F(RetailBill, EachSaveOptionStoresTheSaleOnceAndWhole)
{
    ASSERT_TRUE(postOpeningStock());
    items({97});
    auto q = [this](const QString& sql) { return server.scalar(sql).toDouble(); };
    struct Case
    {
        int option;
        const char* stored;   // where the sale went and how it is kept
    } cases[] = {
        {0, "SELECT COUNT(*) FROM AAAAABK WHERE BillType = 117 AND Draft = 3"},
        {1, "SELECT COUNT(*) FROM AAAAABG S JOIN AAAAABK K ON K.BakBillID = S.BillID AND S.BackBillID = K.BillID "
            "WHERE S.BillType = 115 AND S.Draft = 2 AND K.Draft = -100 AND K.BillType = 117"},
        {2, "SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 1 AND IsRetailBill = 1"},
    };
    for (const Case& c : cases) {
        setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(c.option));
        const double before = q(QString::fromLatin1(c.stored));
        const bool ran = whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); },
                                   [&](TfrmBillRetail* f) {
                                       SaleOnScreen::fill(f);
                                       EXPECT_EQ(f->lblRealSumTo->text(), QStringLiteral("13.5"));
                                       seam::takeAsked();
                                       QTest::keyClick(f, Qt::Key_F10);
                                       EXPECT_EQ(askedTexts(), QStringList()) << c.option;
                                       EXPECT_EQ(usedRows(f), 0) << "the next bill is ready";
                                   });
        ASSERT_TRUE(ran);
        EXPECT_EQ(q(QString::fromLatin1(c.stored)) - before, 1) << c.option;
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0) << c.option;
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft >= 900")) +
                      q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft >= 900")),
                  0)
            << c.option;
    }
    // The record's rows: two goods rows in base units with the handler, the receipt of the net sum.
    const QString rec = QStringLiteral("(SELECT MIN(BillID) FROM AAAAABK WHERE Draft = 3)");
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ WHERE Orientation = 1001 AND PersonID = 'E1' AND BillID = ") + rec), 2);
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAAZ WHERE WareID = 'W1' AND BillID = ") + rec), 1);
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SumTo FROM AAAAAAZ WHERE Orientation = 1010 AND BillID = ") + rec), 13.5);
    // Option 1 posted the sale: its stock went out.
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID = 'W1'")), 99);
}

TEST_F(RetailBill, AHungUpBillComesBackWholeAndIsSoldOnce)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    auto q = [this](const QString& sql) { return server.scalar(sql).toInt(); };
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        SaleOnScreen::fill(f);
        f->comment_edit->setText(QStringLiteral("稍后来取"));
        f->Rows[1].MemoField[1] = QStringLiteral("买家甲");
        QTest::keyClick(f, Qt::Key_F8);
        EXPECT_EQ(usedRows(f), 0) << "hung up: a new bill";
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4 AND PersonID = 'E1' AND AuditingMan = '00000'")), 1);
        EXPECT_EQ(f->CountHangUpBills(117), 1);
        // Recalled through the picker: field for field, held for this till.
        bool listed = false;
        pickFirstListed(listed);
        QTest::keyClick(f, Qt::Key_F7);
        EXPECT_TRUE(listed);
        ASSERT_EQ(usedRows(f), 2);
        EXPECT_EQ(f->HandlerID, QStringLiteral("E1"));
        EXPECT_EQ(f->comment_edit->text(), QStringLiteral("稍后来取"));
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 1);
        EXPECT_EQ(cell(f, BillColName, 2), QStringLiteral("面包"));
        EXPECT_EQ(f->Rows[1].MemoField[1], QStringLiteral("买家甲")) << "the row's texts come back";
        EXPECT_GT(f->TakenHungID, 0);
        // Another till cannot take it meanwhile.
        testkit::RawClient other(server.port());
        other.openSet(server.accountSet());
        EXPECT_EQ(other.result(disp::TakeHungUpBill, {QStringLiteral("00000"), QStringLiteral("00000"), f->TakenHungID, QString(), -9}), -1);
        // Sold: the hung-up bill goes with the seal, the sale is kept once.
        f->money_edit->setText(f->lblFactSumTo->text());
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_EQ(usedRows(f), 0);
    }));
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4")), 0);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 1);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ WHERE Orientation = 1001")), 2);
}

TEST_F(RetailBill, ARecalledBillGivenUpOrHeldElsewhere)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"));
    auto q = [this](const QString& sql) { return server.scalar(sql).toInt(); };
    testkit::RawClient other(server.port());
    other.openSet(server.accountSet());
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        for (int i = 0; i < 2; ++i) {
            SaleOnScreen::fill(f);
            QTest::keyClick(f, Qt::Key_F8);
        }
        ASSERT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4")), 2);
        // Held by another till: the message, nothing loaded.
        const int first = q(QStringLiteral("SELECT MIN(BillID) FROM AAAAABK WHERE Draft = 4"));
        ASSERT_EQ(other.result(disp::TakeHungUpBill, {QStringLiteral("00000"), QStringLiteral("00000"), first, QString(), -9}), 0);
        const int second = q(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 4"));
        // The picker lists only what this till may take.
        bool listed = false;
        pickFirstListed(listed);
        seam::takeAsked();
        QTest::keyClick(f, Qt::Key_F7);
        EXPECT_EQ(f->TakenHungID, second);
        // 新单 gives it up: it goes from the server.
        seam::queueAnswer(QStringLiteral("myok"));
        f->NewBillOrDeleteRow(true);
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(second)), 0);
        EXPECT_EQ(f->TakenHungID, 0);
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BillID = %1").arg(first)), 1) << "the held one stays";
    }));
}

TEST_F(RetailBill, AServerLostMidSaleKeepsTheBillOnScreenAndStoresItOnceLater)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        SaleOnScreen::fill(f);
        server.stop();
        seam::takeAsked();
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("与服务器的连接中断，本单已保留，恢复后请重新保存")));
        EXPECT_EQ(usedRows(f), 2) << "the bill stays on screen";
        // The server back, the cashier logs in again (the till keeps its bill meanwhile).
        ASSERT_TRUE(server.start());
        testkit::ClientLogin as;
        as.company = GetCompanyID();
        ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as));
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_EQ(usedRows(f), 0);
    }));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ WHERE Orientation = 1001")).toInt(), 2);
}

// A save cut off at each step (the connection cut before a row reached the server; the till gone
// after the seal was sent, kept or not; the till gone after the sale bill was posted but before its
// copy) leaves the journal behind; the till opened next offers the bill back and finishes it: what
// the server kept is not stored again, what it did not keep is on screen and stored once.
TEST_F(RetailBill, ASaleCutOffAtEachStepIsFinishedOnceWhenTheTillOpensAgain)
{
    ASSERT_TRUE(postOpeningStock());
    auto q = [this](const QString& sql) { return server.scalar(sql).toInt(); };
    auto records = [&] { return q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")); };
    auto openTill = [](const std::function<void(TfrmBillRetail*)>& Body) {
        return whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, Body);
    };
    // The till comes back with the journal's question answered OK; Body sees it afterwards.
    auto reopen = [&](const std::function<void(TfrmBillRetail*)>& Body) {
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        return openTill([&](TfrmBillRetail* f) {
            EXPECT_TRUE(askedTexts().contains(QStringLiteral("有一张零售单未保存完毕，是否恢复？")));
            Body(f);
        });
    };
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));

    // 1. The connection cut before row 2 reached the server: nothing kept; the bill comes back.
    {
        const QString company = GetCompanyID();
        testkit::TcpProxy proxy(server.port());
        testkit::ClientLogin through;
        through.company = company;
        ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port(), through));
        ASSERT_TRUE(openTill([&](TfrmBillRetail* f) {
            SaleOnScreen::fill(f);
            f->MainGrid->SetCellByColID(BillColMemo, 2, QStringLiteral("CUT-AT-ROW-2"));
            proxy.cutWhenSent("CUT-AT-ROW-2");
            seam::takeAsked();
            QTest::keyClick(f, Qt::Key_F10);
            EXPECT_TRUE(proxy.hasCut());
            EXPECT_EQ(usedRows(f), 2);
            f->Rows.assign(f->Rows.size(), TBillDetailRecord{});   // the till dies with the bill on screen
            f->MainGrid->ClearData();
        }));
        DataModule1->ComConnect->Close();
        testkit::aimClientAt(server);
        testkit::ClientLogin as;
        as.company = company;
        ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as));
    }
    EXPECT_EQ(records(), 0);
    ASSERT_TRUE(reopen([&](TfrmBillRetail* f) {
        ASSERT_EQ(usedRows(f), 2) << "offered back";
        EXPECT_EQ(cell(f, BillColMemo, 2), QStringLiteral("CUT-AT-ROW-2"));
        f->MainGrid->SetCellByColID(BillColMemo, 2, QString());
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_EQ(usedRows(f), 0);
    }));
    EXPECT_EQ(records(), 1);

    // 2. The till gone after the seal was sent: kept by the server (answer 1) or not (answer -1).
    for (bool kept : {true, false}) {
        retailjournal::TJournal j;
        ASSERT_TRUE(openTill([&](TfrmBillRetail* f) {
            SaleOnScreen::fill(f);
            j.Bill = f->snapshotBill();
            if (kept)
                QTest::keyClick(f, Qt::Key_F10);
        }));
        j.Step = retailjournal::kSealSent;
        j.BillType = 117;
        j.BillID = kept ? q(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3")) : 999999;
        j.RowCount = 3;
        j.AmountSum = 13.5 + 13.5;
        const int before = records();
        ASSERT_TRUE(retailjournal::Write(GetLoginDBName(), j));
        ASSERT_TRUE(reopen([&](TfrmBillRetail* f) {
            if (kept) {
                EXPECT_EQ(usedRows(f), 0) << "kept before: nothing to store";
                return;
            }
            ASSERT_EQ(usedRows(f), 2) << "not kept: on screen";
            QTest::keyClick(f, Qt::Key_F10);
            EXPECT_EQ(usedRows(f), 0);
        }));
        EXPECT_EQ(records(), kept ? before : before + 1) << kept;
    }

    // 3. The till gone after its sale bill was posted, before the copy: the copy is stored and linked.
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("1"));
    retailjournal::TJournal j;
    ASSERT_TRUE(openTill([&](TfrmBillRetail* f) {
        SaleOnScreen::fill(f);
        j.Bill = f->snapshotBill();
        seam::takeAsked();
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_EQ(askedTexts(), QStringList());
    }));
    const int sale = q(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 115 AND Draft = 2"));
    ASSERT_GT(sale, 0);
    server.sql(QStringLiteral("DELETE FROM AAAAAAZ WHERE BillID IN (SELECT BillID FROM AAAAABK WHERE BakBillID = %1);"
                              "DELETE FROM AAAAABK WHERE BakBillID = %1; UPDATE AAAAABG SET BackBillID = 0 WHERE BillID = %1")
                   .arg(sale));
    j.Step = retailjournal::kPostSent;
    j.BillType = 117;
    j.SaveOption = 1;
    j.BillID = j.SaleID = sale;
    ASSERT_TRUE(retailjournal::Write(GetLoginDBName(), j));
    ASSERT_TRUE(reopen([&](TfrmBillRetail* f) { EXPECT_EQ(usedRows(f), 0); }));
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK K JOIN AAAAABG S ON S.BackBillID = K.BillID WHERE K.BakBillID = %1 AND "
                               "K.Draft = -100")
                    .arg(sale)),
              1);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2")), 1) << "the sale is not posted twice";
    retailjournal::TJournal none;
    EXPECT_FALSE(retailjournal::Read(GetLoginDBName(), none));

    // 4. The till gone after its copy's seal was sent, the seal never kept (-1): the copy is stored
    // again only for a sale the server holds as posted; a sale it does not hold (its post lost with
    // the server's log, which the copy's seal would have put on disk) is on screen and stored whole.
    for (bool posted : {true, false}) {
        SCOPED_TRACE(posted ? "the sale posted" : "the sale not held");
        const int sales = q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2"));
        retailjournal::TJournal k;
        k.Bill = j.Bill;
        k.Step = retailjournal::kSealSent;
        k.BillType = 117;
        k.SaveOption = 1;
        k.BillID = 999998;
        k.SaleID = posted ? sale : 999999;
        k.RowCount = 3;
        k.AmountSum = 13.5 + 13.5;
        if (posted)
            server.sql(QStringLiteral("DELETE FROM AAAAAAZ WHERE BillID IN (SELECT BillID FROM AAAAABK WHERE BakBillID = %1);"
                                      "DELETE FROM AAAAABK WHERE BakBillID = %1; UPDATE AAAAABG SET BackBillID = 0 WHERE BillID = %1")
                           .arg(sale));
        ASSERT_TRUE(retailjournal::Write(GetLoginDBName(), k));
        ASSERT_TRUE(reopen([&](TfrmBillRetail* f) {
            if (posted) {
                EXPECT_EQ(usedRows(f), 0) << "the copy stored again by itself";
                return;
            }
            ASSERT_EQ(usedRows(f), 2) << "on screen to be stored again";
            QTest::keyClick(f, Qt::Key_F10);
            EXPECT_EQ(usedRows(f), 0);
        }));
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE BakBillID = 999999")), 0) << "no copy of a sale not held";
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2")), posted ? sales : sales + 1);
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK K JOIN AAAAABG S ON S.BackBillID = K.BillID WHERE K.Draft = -100 "
                                   "AND S.BillType = 115 AND S.Draft = 2")),
                  posted ? sales : sales + 1)
            << "every posted sale has its copy";
        EXPECT_FALSE(retailjournal::Read(GetLoginDBName(), none));
    }
}

// The customer display on a pseudo-terminal as the till drives it: each scan shows the amount
// due (lamp 2), the save shows the change (lamp 4).
TEST_F(RetailBill, TheCustomerDisplayShowsTheDueAmountAndTheChange)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    testkit::PtyPair pty;
    {
        TIniFile ini(ClientIniFile());
        ini.WriteString(QStringLiteral("PortMap"), QStringLiteral("Com2"), pty.slavePath());
        ini.WriteString(QStringLiteral("LineDisplay"), QStringLiteral("Port"), QStringLiteral("Com2"));
        ini.WriteString(QStringLiteral("LineDisplay"), QStringLiteral("Baud"), QStringLiteral("2400"));
    }
    RecreatePosDevices();
    ASSERT_TRUE(LineDisplay && LineDisplay->IsOpen());
    pty.readAll();
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        pty.readAll();
        scan(f, QStringLiteral("6900000000011"));
        EXPECT_TRUE(pty.readAll().contains(QByteArray("\x1bQA3.5\x0d\x1bs2"))) << "the due amount, lamp 2";
        f->HandlerID = QStringLiteral("E1");
        QTest::keyClick(f, Qt::Key_F10);
        // (Typed money moves the change with the tenders; until then it is 0.)
        EXPECT_TRUE(pty.readAll().contains(QByteArray("\x1bQA0\x0d\x1bs4"))) << "the change, lamp 4";
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt(), 1);
    }));
    FreePosDevices();
}

// The grid menu: serial numbers refused while the till stores records (they would never move),
// entered otherwise (a strict-serial ware takes their count as its quantity) and stored with the
// row; the row's memo and free texts stored beside it.
TEST_F(RetailBill, TheRowMenuSerialsMemoAndFreeTextsReachTheServer)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
                              "UPDATE AAAAAFT SET StrictSerial = 1 WHERE SelfID = 'W2'"));
    items({97});
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A02"));
        seam::takeAsked();
        EXPECT_FALSE(f->editRowSerials(1));
        EXPECT_TRUE(askedTexts().join(QString()).contains(QStringLiteral("商品必须设置零售配置为过帐或草稿模式！")));
    }));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("2"));
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        f->HandlerID = QStringLiteral("E1");
        scan(f, QStringLiteral("A02"));
        ASSERT_EQ(f->Rows[1].StrictSerial, 1);
        seam::queueAnswer(QStringLiteral("SN-1\r\n\r\nSN-2\r\n\r\n"));
        ASSERT_TRUE(f->editRowSerials(1));
        EXPECT_DOUBLE_EQ(num(f, BillColQuantity, 1), 2) << "a strict-serial ware takes the count";
        seam::queueAnswer(QStringLiteral("礼品包装"));
        f->findChild<QAction*>(QStringLiteral("mEditRowMemo"))->trigger();
        EXPECT_EQ(cell(f, BillColMemo, 1), QStringLiteral("礼品包装"));
        f->Rows[1].MemoField[0] = QStringLiteral("自提");
        f->money_edit->setText(f->lblFactSumTo->text());
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_EQ(usedRows(f), 0);
    }));
    const QString detail = QStringLiteral("(SELECT BillDetailID FROM AAAAAAR WHERE WareID = 'W2' AND BillID = (SELECT MAX(BillID) FROM AAAAABG "
                                          "WHERE BillType = 115 AND Draft = 1))");
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo, ',') FROM AAAAABN WHERE Tag = 0 AND LineNumber = ") + detail)
                  .toString(),
              QStringLiteral("SN-1,SN-2"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Memo FROM AAAAAAR WHERE BillDetailID = ") + detail).toString(), QStringLiteral("礼品包装"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MemoField1 FROM AAAAAAS WHERE BillDetailID = ") + detail).toString(), QStringLiteral("自提"));
}

namespace {

// The child's side of the kill test below: a till process of its own, logged in to the parent's
// server with the parent's program folder, that sells one bill of two rows by F10 and dies at
// the fault point MERX_FAULT names. Skipped unless the parent started it.
TEST(RetailTillChild, SellsOneBill)
{
    const QByteArray port = qgetenv("MERX_TILL_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "runs as the kill test's child";
    TDataModule1 dm;
    ASSERT_TRUE(retailtest::startTillChild(dm, port, QString::fromLocal8Bit(qgetenv("MERX_TILL_COMPANY"))));
    {
        TfrmBillRetail f;
        f.resize(1024, 768);
        f.show();
        f.OpenMode = QLatin1Char('E');
        f.LoadBill(117, 0, QLatin1Char('B'), 0);
        f.HandlerID = QStringLiteral("E1");
        for (const char* code : {"6900000000011", "A02"}) {
            f.EditName->setText(QString::fromLatin1(code));
            f.EnterWareText();
        }
        f.money_edit->setText(f.lblFactSumTo->text());
        f.tbSaveClick();
    }
    DataModule1 = nullptr;
}

} // namespace

// A till process killed at each point of its save (after the master, after a row, with the seal
// sent, with the seal answered, with the post sent or answered), then 200 sales of a seeded walk
// killed at random points or not at all: the server drops what the dead till left open, and the
// till opened next (with the journal the dead one left) finishes the sale once: each sale is kept
// exactly once, whole, and nothing stays open.
TEST_F(RetailBill, ATillKilledAtEachPointOfItsSaveKeepsTheSaleOnce)
{
    ASSERT_TRUE(postOpeningStock());
    // Stock for every sale: a second purchase of 1,000 of each.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, OldAbolish, Abolish) "
        "VALUES (95, 112, 1, date('now'), 'MORE', 'C1', 'K1', '%1', '00000', 'F', 'F');"
        "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, DiscountSumTo, TaxSumTo, "
        "Discount, Orientation, StockID, UnitRate) VALUES (96, 95, 'W1', 1000, 2, 2, 2, 2000, 2000, 2000, 1, 1001, 'K1', 1), "
        "(97, 95, 'W2', 1000, 5, 5, 5, 5000, 5000, 5000, 1, 1001, 'K1', 1)")
                   .arg(GetCompanyID()));
    QVariant posted = -9, o1, o2, o3, o4;
    ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 95, 112, 0, 0, Var(posted),
                                     Var(o1), Var(o2), Var(o3), Var(o4)));
    ASSERT_EQ(posted.toInt(), 0);
    struct Case
    {
        int option;
        QString fault;   // empty: the till is not killed
    };
    const char* const points[] = {"master", "row:1", "row:2", "seal-sent", "seal-answered:0", "post-sent", "post-answered:0"};
    std::vector<Case> cases;
    for (int option : {0, 1})
        for (const char* p : points)
            if (option == 1 || !QByteArray(p).startsWith("post"))
                cases.push_back({option, QLatin1String(p)});
    std::mt19937 walk(20261219);
    for (int i = 0; i < 200; ++i) {
        const int option = int(walk() % 2);
        const int pick = int(walk() % (std::size(points) + 2));   // two chances in nine of no kill
        const QString fault = pick < int(std::size(points)) ? QLatin1String(points[pick]) : QString();
        cases.push_back({option, option == 0 && fault.startsWith(QLatin1String("post")) ? QString() : fault});
    }
    auto q = [this](const QString& sql) { return server.scalar(sql).toInt(); };
    auto kept = [&](int option) {
        return option == 0 ? q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3 AND BillType = 117"))
                           : q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG S JOIN AAAAABK K ON K.BakBillID = S.BillID AND "
                                              "S.BackBillID = K.BillID WHERE S.BillType = 115 AND S.Draft = 2 AND K.Draft = -100"));
    };
    auto open = [&] {
        return q(QStringLiteral("SELECT COUNT(*) FROM tv_pending")) + q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft >= 900")) +
               q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft >= 900 OR (Draft = 3 AND IsRetailBill = 1)"));
    };
    int n = 0;
    for (const Case& k : cases) {
        const std::string what = QStringLiteral("sale %1, option %2 killed at %3")
                                     .arg(++n)
                                     .arg(k.option)
                                     .arg(k.fault.isEmpty() ? QStringLiteral("no point") : k.fault)
                                     .toStdString();
        setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(k.option));
        const int before = kept(k.option);
        const int sales = q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2"));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MERX_TILL_PORT"), QString::number(server.port()));
        env.insert(QStringLiteral("MERX_TILL_HOME"), GetExeDir());
        env.insert(QStringLiteral("MERX_TILL_SET"), server.accountSet());
        env.insert(QStringLiteral("MERX_TILL_EDITION"), server.edition());
        env.insert(QStringLiteral("MERX_TILL_COMPANY"), GetCompanyID());
        env.insert(QStringLiteral("MERX_FAULT"), k.fault);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RetailTillChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000)) << what;
        EXPECT_EQ(child.exitStatus(), k.fault.isEmpty() ? QProcess::NormalExit : QProcess::CrashExit) << what;
        // The server sees the dead till's connection end and drops what it left open.
        EXPECT_TRUE(retailtest::waitFor([&] { return open() == 0; }, 5000)) << what;
        seam::takeAsked();
        if (!k.fault.isEmpty())
            seam::queueAnswer(QStringLiteral("myok"));
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            EXPECT_EQ(askedTexts().contains(QStringLiteral("有一张零售单未保存完毕，是否恢复？")), !k.fault.isEmpty()) << what;
            // Offered back when nothing was kept: stored once now.
            if (usedRows(f) > 0) {
                EXPECT_EQ(usedRows(f), 2) << what;
                QTest::keyClick(f, Qt::Key_F10);
                EXPECT_EQ(usedRows(f), 0) << what;
            }
        })) << what;
        EXPECT_EQ(kept(k.option) - before, 1) << what;
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2")) - sales, k.option == 1 ? 1 : 0)
            << what << ": the sale posted once";
        EXPECT_EQ(open(), 0) << what;
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM (SELECT BakBillID FROM AAAAABK WHERE Draft = -100 GROUP BY BakBillID "
                                   "HAVING COUNT(*) > 1)")),
                  0)
            << what << ": one copy of each sale";
        retailjournal::TJournal none;
        EXPECT_FALSE(retailjournal::Read(GetLoginDBName(), none)) << what;
        if (HasFailure())
            break;
    }
    // Every kept record whole (two goods rows and the receipt), one per sale; the books' invariants hold.
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK K WHERE K.Draft IN (3, -100) AND (SELECT COUNT(*) FROM AAAAAAZ R "
                               "WHERE R.BillID = K.BillID) <> 3")),
              0);
    EXPECT_EQ(kept(0) + kept(1), int(cases.size()));
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
}

// The calls a save sends, position by position, for each save option and the hang-up: one
// master of 54 values and, per row, 68 values as the till's calls are laid out (the goods rows in
// base units at a per-base-unit price: a discounted and taxed row, a row with serial numbers, a
// box of ten), the receipt and the rounding-off; the sale of option 1 is posted with 590's flag
// and its copy points back at it; the hang-up keeps the handler, the positions and a promotion
// gift's mark.
TEST_F(RetailBill, TheSaveCallsCarryEachPositionAsTheTillShowsIt)
{
    ASSERT_TRUE(postOpeningStock());
    server.sql(QStringLiteral("INSERT INTO AAAAAEY (WareID, StockID, CompanyID, Quantity, SumTo) VALUES ('W4', 'K1', '%1', 100, 500)")
                   .arg(GetCompanyID()));
    items({169, 97});
    server.sql(QStringLiteral("INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('SN-1', 'W2', 'K1', '%1'), "
                              "('SN-2', 'W2', 'K1', '%1')")
                   .arg(GetCompanyID()));
    struct Case
    {
        const char* what;
        int option;   // -1: the hang-up
        int kind, state, storedType;
    } cases[] = {{"option 0", 0, -100, 3, 117}, {"option 1", 1, 0, 3, 115}, {"option 2", 2, 0, 1, 115}, {"hang-up", -1, -100, 4, 117}};
    double postedGoods = 0;   // option 1: the rows' TaxSumTo as shown
    for (const Case& k : cases) {
        if (k.option >= 0)
            setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(k.option));
        QList<std::pair<int, QVariantList>> calls;
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            f->HandlerID = QStringLiteral("E1");
            for (int col : {BillColDiscount, BillColTax})
                f->MainGrid->SetColWidths(f->MainGrid->IndexOfColID(col), 60);
            for (const char* code : {"A01", "A02", "B01"})
                scan(f, QString::fromLatin1(code));
            // Row 1 discounted and taxed; row 2 with serials and a promotion gift's mark; row 3 a box of ten.
            f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
            f->MainGrid->SetCellByColID(BillColDiscount, 1, QStringLiteral("0.9"));
            f->MainGrid->SetCellByColID(BillColTax, 1, QStringLiteral("13"));
            f->CalcRetailRow(1, false);
            f->Rows[1].PositionID = QStringLiteral("P1");
            f->Rows[2].SerialNumbers = QStringLiteral("SN-1\r\nSN-2");
            f->Rows[2].IsPromotionGift = 1;
            f->Rows[3].UnitNo = 1;
            f->Rows[3].UnitRate = 10;
            f->MainGrid->SetCellByColID(BillColUnitRate, 3, QStringLiteral("10"));
            f->CalcRetailRow(3, false);
            f->edtRasureChiao->setText(QStringLiteral("0.5"));
            f->money_edit->setText(QStringLiteral("500"));
            f->comment_edit->setText(QStringLiteral("整单"));
            // What the grid shows, in base units, is what each row's call must carry.
            f->CopyGridToRows();
            std::vector<TStoredRowFigures> shown;
            QStringList wares;
            for (int r = 1; r <= 3; ++r) {
                shown.push_back(StoredRowFigures(f->MainGrid, f->Rows, r));
                wares << f->Rows[size_t(r)].WareID;
                if (k.option == 1)
                    postedGoods += RoundToKind(3, shown.back().TaxSumTo);
            }
            seam::takeAsked();
            const QString date = f->edtBillDate->text(), number = f->edtBillNumber->text(), net = f->lblRealSumTo->text();
            retail::TillCallTap = [&](int disp, const QVariantList& a) { calls.append({disp, a}); };
            QTest::keyClick(f, k.option < 0 ? Qt::Key_F8 : Qt::Key_F10);
            retail::TillCallTap = nullptr;
            EXPECT_EQ(usedRows(f), 0) << k.what << ": stored; asked " << askedTexts().join(QLatin1Char('|')).toStdString();

            // The masters: the first pass's, and option 1's copy.
            QList<QVariantList> masters, rows;
            for (const auto& [disp, a] : calls) {
                if (disp == disp::SaveBillMaster)
                    masters << a;
                if (disp == disp::SaveBillDetail)
                    rows << a;
            }
            ASSERT_EQ(masters.size(), k.option == 1 ? 2 : 1) << k.what;
            for (int m = 0; m < masters.size(); ++m) {
                const QVariantList& a = masters[m];
                ASSERT_EQ(a.size(), 54) << k.what;
                const bool copy = m == 1, hang = k.option < 0;
                const QString copyLink = copy ? server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 115 AND "
                                                                             "Draft = 2")).toString()
                                              : QStringLiteral("0");
                const std::pair<int, QString> master[] = {
                    {1, GetOperatorID()}, {2, GetCompanyID()}, {3, QString::number(copy ? -100 : k.kind)}, {4, date}, {5, number},
                    {6, copyLink}, {7, QString::number(copy ? 117 : k.storedType)}, {8, QStringLiteral("零售业务：整单")}, {9, {}},
                    {10, QStringLiteral("C1")}, {11, QStringLiteral("E1")}, {12, QStringLiteral("K1")}, {13, {}}, {14, QStringLiteral("1")},
                    {15, {}}, {16, QStringLiteral("0")}, {17, {}}, {18, GetOperatorID()},
                    {19, QString::number(copy ? -100 : k.state)}, {20, QStringLiteral("F")}, {21, QStringLiteral("0")},
                    {22, QStringLiteral("0")}, {23, hang ? QString() : date.trimmed()}, {24, QStringLiteral("0")}, {26, QStringLiteral("0")},
                    {27, QStringLiteral("false")}, {28, QStringLiteral("false")}, {29, QStringLiteral("0")}, {30, QStringLiteral("0")},
                    {31, {}}, {32, {}}, {33, {}}, {34, QStringLiteral("0")}, {35, net}, {36, {}}, {37, QStringLiteral("0")}, {38, {}},
                    {39, QStringLiteral("0")}, {40, QStringLiteral("0")}, {41, QStringLiteral("0")}, {42, QStringLiteral("1")},
                    {43, QStringLiteral("0")}, {44, QStringLiteral("0")}, {45, QStringLiteral("0")}, {46, QStringLiteral("0")},
                    {47, QStringLiteral("0")}, {48, {}}, {49, {}}, {50, QStringLiteral("0")}};
                for (const auto& [pos, want] : master)
                    EXPECT_EQ(a[pos - 1].toString(), want) << k.what << (copy ? " copy" : "") << ": master position " << pos;
                for (int pos : {39, 40, 42, 43, 44, 45})
                    EXPECT_EQ(a[pos - 1].typeId(), QMetaType::Int) << k.what << ": master position " << pos << " is an integer";
            }
            // The goods rows of each pass, then the rounding-off and the receipt.
            const int passes = masters.size();
            ASSERT_EQ(rows.size(), 5 * passes) << k.what;
            for (int p = 0; p < passes; ++p) {
                const bool copy = p == 1, hang = k.option < 0;
                const int state = copy ? -100 : k.state, type = copy ? 117 : k.storedType;
                for (int r = 0; r < 3; ++r) {
                    const QVariantList& a = rows[p * 5 + r];
                    ASSERT_EQ(a.size(), 68) << k.what;
                    const TStoredRowFigures& s = shown[size_t(r)];
                    auto n = [](int kind, double v) { return RoundToKindStr(kind, v); };
                    const std::pair<int, QString> goods[] = {
                        {1, GetOperatorID()}, {2, GetCompanyID()}, {4, ACCOUNT_STOCK_GOODS_ID}, {5, QStringLiteral("C1")},
                        {6, QStringLiteral("E1")}, {7, QStringLiteral("K1")}, {9, wares[r]}, {10, r == 0 ? QStringLiteral("P1") : QString()},
                        {12, n(1, s.Quantity)}, {15, n(4, s.Discount)}, {16, n(2, s.DiscountPrice)}, {21, n(2, s.Price)},
                        {22, n(3, s.SumTo)}, {27, n(2, s.TaxPrice)}, {28, n(3, s.TaxAtion)}, {30, date}, {31, QStringLiteral("1001")},
                        {32, QStringLiteral("1")}, {33, n(3, s.TaxSumTo)}, {34, n(5, s.Tax)}, {35, n(3, s.DiscountSumTo)},
                        {36, r == 1 ? QStringLiteral("SN-1\r\nSN-2") : QString()}, {37, QString::number(state)}, {38, QString::number(type)},
                        {40, QString::number(r == 2 ? 1 : 0)}, {42, r == 2 ? QStringLiteral("10") : QStringLiteral("1")},
                        {61, QStringLiteral("0")}, {64, QStringLiteral("0")}, {65, QStringLiteral("0")},
                        {66, hang && r == 1 ? QStringLiteral("1") : QStringLiteral("0")}};
                    for (const auto& [pos, want] : goods)
                        EXPECT_EQ(a[pos - 1].toString(), want) << k.what << (copy ? " copy" : "") << ": row " << r + 1 << " position " << pos;
                    EXPECT_EQ(a[2], rows[p * 5][2]) << k.what << ": every row of the pass goes to its master";
                }
                // Box row in base units: ten pieces at a tenth of the box's price.
                EXPECT_DOUBLE_EQ(rows[p * 5 + 2][11].toDouble(), 10) << k.what;
                EXPECT_NEAR(rows[p * 5 + 2][20].toDouble(), 12.345, 0.0051) << k.what;
                // The hang-up stores the rounding-off before the receipt; a save the other way round.
                const QVariantList& first = rows[p * 5 + 3];
                const QVariantList& second = rows[p * 5 + 4];
                const QVariantList& receipt = hang ? second : first;
                const QVariantList& rounding = hang ? first : second;
                EXPECT_EQ(receipt[30].toString(), QStringLiteral("1010")) << k.what;
                EXPECT_EQ(rounding[30].toString(), QStringLiteral("1011")) << k.what;
                EXPECT_EQ(rounding[3].toString(), ACCOUNT_PREFERENTIAL_ID) << k.what;
                EXPECT_DOUBLE_EQ(rounding[21].toDouble(), 0.5) << k.what;
                EXPECT_NEAR(receipt[21].toDouble(), StrToFloatDef0(net) - 0.5, 0.0001) << k.what;
                for (const QVariantList* m : {&receipt, &rounding}) {
                    EXPECT_EQ((*m)[8].toString(), QString()) << k.what << ": no ware on a money row";
                    EXPECT_EQ((*m)[36].toString(), QString::number(state)) << k.what;
                    EXPECT_EQ((*m)[41].toString(), QStringLiteral("1")) << k.what;
                }
            }
            // Option 1's post: the sale with 590's flag; then the copy's seal. The record's and the
            // hang-up's own seal; none posts but option 1.
            int posts = 0, seals = 0;
            for (const auto& [disp, a] : calls) {
                if (disp == disp::PostRetailSale) {
                    ++posts;
                    EXPECT_EQ(a.value(5).toInt(), CheckRight(590, 1, false) ? 1 : 0) << k.what;
                    EXPECT_FALSE(a.value(7).toString().isEmpty()) << k.what << ": the post carries the sale's key";
                }
                if (disp == disp::SealRetailBill) {
                    ++seals;
                    EXPECT_FALSE(a.value(6).toString().isEmpty()) << k.what << ": the seal carries the sale's key";
                }
            }
            EXPECT_EQ(posts, k.option == 1 ? 1 : 0) << k.what;
            EXPECT_EQ(seals, 1) << k.what;
        }));
    }
    // Option 1's sale and copy point at each other.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG S JOIN AAAAABK K ON K.BakBillID = S.BillID AND "
                                           "S.BackBillID = K.BillID WHERE S.BillType = 115 AND K.Draft = -100")).toInt(),
              1);
    // Option 1's posted sale books its income and its receivable at the rows' TaxSumTo.
    const QString sale = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 115 AND Draft = 2")).toString();
    ASSERT_GT(postedGoods, 0);
    EXPECT_NEAR(std::fabs(server.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAN WHERE BillID = %1 AND AccountID = '%2'")
                                            .arg(sale, ACCOUNT_SELL_INCOME_ID))
                              .toDouble()),
                postedGoods, 0.001);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE BillID = %1 AND AccountID = '%2' AND abs(abs(SumTo) - %3) < 0.001")
                                .arg(sale, ACCOUNT_SHOULD_RECEIVE_ID)
                                .arg(postedGoods, 0, 'f', 4))
                  .toInt(),
              1)
        << "the receivable the goods make, before the receipt settles it";
}

// A hung-up bill of fifty rows (quantities, serials, positions, batch data, memos and free texts,
// a promotion gift, a member's free item, a rounding-off, the handler) comes back field for field
// and is sold with the calls its hang-up sent (but the state, the date and the gift's mark): the
// rows a direct save sends. 促销 after the recall gives no second gift.
TEST_F(RetailBill, AFiftyRowHungUpBillComesBackFieldForFieldAndSellsOnce)
{
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 47) "
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail) "
        "SELECT 'X' || i, '00000', printf('X%02d', i), '商品' || i || '号', '68' || printf('%011d', i), '个', 1 + i / 10.0 FROM n;"
        "INSERT INTO AAAAAFM (PlanID, PlanName, Kind) VALUES (1, 'gift', 'G');"
        "INSERT INTO AAAAAFL (PlanID, WareID, BuyQuantity, GiftQuantity) VALUES (1, 'W1', 2, 1);"
        // The member whose card gives the free item: four uses of 面包.
        "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName) VALUES (1, '会员');"
        "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID) VALUES (7, 'VIP7', 1, 'C1');"
        "INSERT INTO AAAACFF (CardTypeID, WareID, FreeCount) VALUES (1, 'W2', 4)"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    items({147, 6, 111});   // 6: gifts at price 0 may be stored; 111: the rounding-off to the yuan
    setSetting(QStringLiteral("RETAIL_RASURE_MODE"), QStringLiteral("0"));
    setSetting(QStringLiteral("RETAIL_RASURE_CHIAO_DEC"), QStringLiteral("0"));
    auto rowCalls = [](const QList<std::pair<int, QVariantList>>& calls) {
        QList<QVariantList> rows;
        for (const auto& [disp, a] : calls)
            if (disp == disp::SaveBillDetail)
                rows << a;
        return rows;
    };
    ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
        f->HandlerID = QStringLiteral("E1");
        f->person_edit->setText(QStringLiteral("收银员"));
        scan(f, QStringLiteral("A01"));
        scan(f, QStringLiteral("A01"));   // two of W1: a promotion gift
        for (int i = 1; i <= 47; ++i)
            scan(f, QStringLiteral("68%1").arg(i, 11, 10, QLatin1Char('0')));
        QTest::keyClick(f->EditName, Qt::Key_F6);
        TBaseArray w;
        ASSERT_TRUE(f->FindEntryWares(QStringLiteral("A02"), 0, w, false));
        ASSERT_TRUE(f->UseMemberCard(QStringLiteral("VIP7"), false, true));
        ASSERT_TRUE(f->AddWareRow(w, 4, 1, true));   // a member's free item
        ASSERT_EQ(usedRows(f), 50);
        for (int r = 2; r <= 48; ++r) {
            f->MainGrid->SetCellByColID(BillColQuantity, r, QString::number(r % 3 + 1));
            f->CalcRetailRow(r, false);
            f->MainGrid->SetCellByColID(BillColMemo, r, QStringLiteral("备注%1").arg(r));
            f->MainGrid->SetCellByColID(BillColBlockNumber, r, QStringLiteral("B%1").arg(r));
            f->MainGrid->SetCellByColID(BillColProduceDate, r, QStringLiteral("2026-01-%1").arg(r % 28 + 1, 2, 10, QLatin1Char('0')));
            f->Rows[size_t(r)].PositionID = QStringLiteral("P%1").arg(r);
            f->Rows[size_t(r)].MemoField[r % 10] = QStringLiteral("自定义%1").arg(r);
            if (r % 5 == 0) {
                f->Rows[size_t(r)].SerialNumbers = QStringLiteral("SN-%1-1\r\rSN-%1-2\r\r").arg(r);   // serial, memo, ...
                f->MainGrid->SetCellByColID(BillColSerial, r, MemoToGridText(f->Rows[size_t(r)].SerialNumbers));
            }
        }
        f->comment_edit->setText(QStringLiteral("五十行"));
        f->CalcTotals(f->MainGrid, f->Rows);
        ASSERT_GT(StrToFloatDef0(f->edtRasureChiao->text()), 0) << "a rounding-off to store";
        f->money_edit->setText(f->lblFactSumTo->text());
        f->CopyGridToRows();
        const QJsonObject before = f->snapshotBill();
        const int giftRow = [&] {
            for (int r = 1; r <= 50; ++r)
                if (f->Rows[size_t(r)].IsPromotionGift == 1)
                    return r;
            return 0;
        }();
        ASSERT_GT(giftRow, 0) << "the promotion gave a gift";
        QList<std::pair<int, QVariantList>> hangCalls, saleCalls;
        retail::TillCallTap = [&](int disp, const QVariantList& a) { hangCalls.append({disp, a}); };
        QTest::keyClick(f, Qt::Key_F8);
        retail::TillCallTap = nullptr;
        ASSERT_EQ(usedRows(f), 0) << "hung up";

        bool listed = false;
        pickFirstListed(listed);
        QTest::keyClick(f, Qt::Key_F7);
        ASSERT_TRUE(listed);
        ASSERT_EQ(usedRows(f), 50);
        const QJsonObject after = f->snapshotBill();
        const QJsonObject hb = before.value(QStringLiteral("head")).toObject(), ha = after.value(QStringLiteral("head")).toObject();
        for (auto it = hb.begin(); it != hb.end(); ++it)
            EXPECT_EQ(ha.value(it.key()).toVariant().toString(), it.value().toVariant().toString()) << "head field " << it.key().toStdString();
        const QJsonArray rb = before.value(QStringLiteral("rows")).toArray(), ra = after.value(QStringLiteral("rows")).toArray();
        ASSERT_EQ(ra.size(), rb.size());
        for (int r = 0; r < rb.size(); ++r) {
            const QJsonObject ob = rb[r].toObject(), oa = ra[r].toObject();
            for (auto it = ob.begin(); it != ob.end(); ++it) {
                if (it.key() != QLatin1String("cells")) {
                    EXPECT_EQ(oa.value(it.key()).toVariant().toString(), it.value().toVariant().toString())
                        << "row " << r + 1 << " field " << it.key().toStdString();
                    continue;
                }
                // Every cell but those that only inform at entry (the row number, the stock on
                // hand, the retail price for reference and the unit relation, none of them stored).
                const QList<int> informative{f->MainGrid->IndexOfColID(BillColStockQty), f->MainGrid->IndexOfColID(BillColVirtualStock),
                                             f->MainGrid->IndexOfColID(BillColRetailPrice), f->MainGrid->IndexOfColID(BillColRetailSumTo),
                                             f->MainGrid->IndexOfColID(BillColUnitRate), f->MainGrid->IndexOfColID(BillColReferQuantity),
                                             f->MainGrid->IndexOfColID(BillColLifeDays), 0};
                const QJsonArray cb = it.value().toArray(), ca = oa.value(it.key()).toArray();
                for (int c = 0; c < cb.size(); ++c)
                    if (!informative.contains(c))
                        EXPECT_EQ(ca.at(c).toString(), cb.at(c).toString())
                        << "row " << r + 1 << " column " << f->MainGrid->Cells(c, 0).toStdString() << " (" << c << ")";
            }
        }
        // 促销 again: the gift the bill came back with stands alone.
        seam::takeAsked();
        QTest::keyClick(f->EditName, Qt::Key_F6);
        EXPECT_EQ(usedRows(f), 50) << "no second gift; asked " << askedTexts().join(QLatin1Char('|')).toStdString();
        retail::TillCallTap = [&](int disp, const QVariantList& a) { saleCalls.append({disp, a}); };
        QTest::keyClick(f, Qt::Key_F10);
        retail::TillCallTap = nullptr;
        EXPECT_EQ(usedRows(f), 0) << "sold";
        // The sale sends what the hang-up sent, row for row, but its state and the gift's mark.
        const QList<QVariantList> hung = rowCalls(hangCalls), sold = rowCalls(saleCalls);
        ASSERT_EQ(sold.size(), hung.size());
        // 促销 put its gift back at the end: the rows compared by ware and kind, not by place.
        auto byWare = [](QList<QVariantList> rows) {
            std::stable_sort(rows.begin(), rows.end(), [](const QVariantList& a, const QVariantList& b) {
                return std::pair(a[8].toString(), a[62].toInt()) < std::pair(b[8].toString(), b[62].toInt());
            });
            return rows;
        };
        const QList<QVariantList> hungGoods = byWare(hung.mid(0, 50)), soldGoods = byWare(sold.mid(0, 50));
        for (int r = 0; r < 50; ++r)
            for (int p = 0; p < 68; ++p) {
                if (p == 2 || p == 36 || p == 65 || p >= 66)
                    continue;   // the bill id, the state, the gift's mark, the answers
                EXPECT_EQ(soldGoods[r][p].toString(), hungGoods[r][p].toString()) << "row " << r + 1 << " position " << p + 1;
            }
        EXPECT_EQ(hung[giftRow - 1][65].toInt(), 1) << "the hang-up marks the promotion gift";
        EXPECT_EQ(hung[49][65].toInt(), 0) << "and not the member's free item";
    }));
    auto q = [this](const QString& sql) { return server.scalar(sql).toInt(); };
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4")), 0) << "the hung-up bill went with the seal";
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 1);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAAAZ R JOIN AAAAABK K ON K.BillID = R.BillID WHERE K.Draft = 3 AND "
                               "R.Orientation = 1001")),
              50);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABN N JOIN AAAAABK K ON K.BillID = N.BillID WHERE K.Draft = 3")), 18)
        << "nine rows' serials, two each";
}

// A sale posted at once (option 1) of a ware without any cost: the post refuses it (-5), the
// cashier is asked the cost, and the sale is saved again with it on the ware's rows; a cost of 0
// goes as a confirmed zero cost. Each time the sale is kept once with its copy.
TEST_F(RetailBill, AWareWithoutCostIsAskedForItsCostAndTheSaleSavedAgain)
{
    ASSERT_TRUE(postOpeningStock());
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 83"));   // negative stock allowed: W4 has none
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("1"));
    auto q = [this](const QString& sql) { return server.scalar(sql).toDouble(); };
    for (const char* cost : {"7", "0"}) {
        const double sales = q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2"));
        const double value = q(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W4'"));
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            f->HandlerID = QStringLiteral("E1");
            scan(f, QStringLiteral("B01"));
            scan(f, QStringLiteral("A01"));
            scan(f, QStringLiteral("B01"));   // merged into row 1, or a row of its own: every row of W4 gets the cost
            f->money_edit->setText(f->lblFactSumTo->text());
            seam::takeAsked();
            seam::queueAnswer(QString::fromLatin1(cost));
            QTest::keyClick(f, Qt::Key_F10);
            const QList<seam::ModalRequest> asked = seam::takeAsked();
            ASSERT_EQ(asked.size(), 1) << cost;
            EXPECT_EQ(asked[0].kind, QStringLiteral("InputFloatBox"));
            EXPECT_EQ(asked[0].title, QStringLiteral("请输入成本价"));
            EXPECT_EQ(asked[0].text, QStringLiteral("商品：大礼包"));
            EXPECT_EQ(usedRows(f), 0) << cost << ": saved on the second try";
        }));
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2")) - sales, 1) << cost;
        EXPECT_NEAR(q(QStringLiteral("SELECT COALESCE(SUM(SumTo), 0) FROM AAAAAEY WHERE WareID = 'W4'")) - value,
                    -2 * QString::fromLatin1(cost).toDouble(), 1e-9)
            << cost << ": the two went out at the cost given";
        EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft <> 2")), 0) << "no failed sale left";
    }
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG S JOIN AAAAABK K ON K.BakBillID = S.BillID AND S.BackBillID = K.BillID "
                               "WHERE S.BillType = 115 AND K.Draft = -100")),
              2);
}

// A sale on a discount card keeps to the card's spending limit: a card within it (or without one)
// sells; a card over it, or no card the server knows, is said and the sale stays on screen unsaved.
TEST_F(RetailBill, ADiscountCardOverItsLimitOrUnknownRefusesTheSale)
{
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
        "INSERT INTO AAAAACZ (MemberTypeID, LimitSumTo) VALUES (1, 10), (2, 0);"
        "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, CardState) VALUES (5, 'V5', 1, 0), (6, 'V6', 2, 0);"
        "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, VipCardID, SumTo) VALUES (800, 115, 2, date('now'), 5, 20)"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    struct Case
    {
        int card;
        const char* said;   // the start of what is said; empty: sold
    } cases[] = {{6, ""}, {5, "该会员卡已经超出其最高消费限额！"}, {99, "该会员卡为非法卡！"}};
    for (const Case& k : cases) {
        const int before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt();
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            SaleOnScreen::fill(f);
            f->DiscountCardActive = true;
            f->VIPCardID = k.card;
            seam::takeAsked();
            QTest::keyClick(f, Qt::Key_F10);
            const QStringList asked = askedTexts();
            if (*k.said) {
                ASSERT_EQ(asked.size(), 1) << k.card;
                EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8(k.said))) << asked[0].toStdString();
                EXPECT_EQ(usedRows(f), 2) << "the sale stays on screen";
            } else {
                EXPECT_EQ(asked, QStringList());
                EXPECT_EQ(usedRows(f), 0);
            }
        }));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt() - before, *k.said ? 0 : 1) << k.card;
    }
}

// A box of ten sold at 50 whose lowest price is 8 a piece (80 a box): with item 86 the cashier is
// asked and may go on; with 87 the sale is refused. The limit shows per box.
TEST_F(RetailBill, ASaleBelowTheLowestPriceIsAskedOrRefused)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
                              "UPDATE AAAAAFT SET MinPrice = 8 WHERE SelfID = 'W1'"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    struct Case
    {
        int item;
        const char* answer;   // to the question of item 86
        bool sold;
    } cases[] = {{86, "mycancel", false}, {86, "myok", true}, {87, "", false}};
    for (const Case& k : cases) {
        items({86, 87}, false);
        items({k.item});
        const int before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt();
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            f->HandlerID = QStringLiteral("E1");
            scan(f, QStringLiteral("A01"));
            f->Rows[1].UnitNo = 1;
            f->Rows[1].UnitRate = 10;
            f->MainGrid->SetCellByColID(BillColPrice, 1, QStringLiteral("50"));
            f->CalcRetailRow(1, false);
            f->money_edit->setText(f->lblFactSumTo->text());
            seam::takeAsked();
            if (*k.answer)
                seam::queueAnswer(QString::fromLatin1(k.answer));
            QTest::keyClick(f, Qt::Key_F10);
            const QStringList asked = askedTexts();
            ASSERT_EQ(asked.size(), 1) << k.item << " " << k.answer;
            EXPECT_TRUE(asked[0].startsWith(QStringLiteral("商品售价低于设定的最低售价"))) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(QStringLiteral("本次售价：50"))) << asked[0].toStdString();
            EXPECT_TRUE(asked[0].contains(QStringLiteral("最低售价：80"))) << asked[0].toStdString();
            EXPECT_EQ(usedRows(f), k.sold ? 0 : 1);
        }));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt() - before, k.sold ? 1 : 0)
            << k.item << " " << k.answer;
    }
    items({86, 87}, false);
}

// Item 63: the till keeps to a ware's sales limits against the day's kept sales (per bill 3, per
// day 4, per unnamed or named buyer 2): each sale in turn, sold or refused with the limit it broke.
TEST_F(RetailBill, TheSalesLimitsOfAWareAgainstTheDaysKeptSales)
{
    // The limits count the day's kept sales, so a run that crossed midnight would start a new
    // day between two sales: close to midnight, wait until the new day has begun.
    const int toMidnight = QTime::currentTime().secsTo(QTime(23, 59, 59)) + 1;
    if (toMidnight < 60)
        QThread::msleep(static_cast<unsigned long>((toMidnight + 2) * 1000));
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
                              "INSERT INTO tv_sale_limit (WareID, PerBill, PerDay, PerBuyerDay) VALUES ('W1', 3, 4, 2)"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    items({63});
    struct Case
    {
        int quantity;
        const char* buyer;
        const char* said;   // empty: sold
    } cases[] = {
        {2, "", ""},
        {3, "", "第 1 行错误,该商品使用了销售限量控制, 超过了每日限量!"},
        {4, "", "第 1 行错误,该商品使用了销售限量控制, 超过了每单限量!"},
        {1, "", "第 1 行错误,该商品使用了销售限量控制, 超过了实名限购数量!"},
        {1, "张三", ""},
        {2, "李四", "第 1 行错误,该商品使用了销售限量控制, 超过了每日限量!"},
    };
    for (const Case& k : cases) {
        const int before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt();
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            f->HandlerID = QStringLiteral("E1");
            scan(f, QStringLiteral("A01"));
            f->MainGrid->SetCellByColID(BillColQuantity, 1, QString::number(k.quantity));
            f->CalcRetailRow(1, false);
            f->Rows[1].MemoField[1] = QString::fromUtf8(k.buyer);
            f->money_edit->setText(f->lblFactSumTo->text());
            seam::takeAsked();
            QTest::keyClick(f, Qt::Key_F10);
            const QStringList asked = askedTexts();
            if (*k.said) {
                EXPECT_EQ(asked, QStringList{QString::fromUtf8(k.said)}) << k.quantity << k.buyer;
                EXPECT_EQ(usedRows(f), 1);
            } else {
                EXPECT_EQ(asked, QStringList()) << k.quantity << k.buyer;
                EXPECT_EQ(usedRows(f), 0);
            }
        }));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt() - before, *k.said ? 0 : 1)
            << k.quantity << k.buyer;
    }
    items({63}, false);
}

// A sale below the ware's purchase price (5 a piece): item 16 refuses, item 61 asks with the
// purchase price and the price in the row's unit (a box of ten at 45), neither item lets it pass;
// a box at 50 is not below.
TEST_F(RetailBill, ASaleBelowThePurchasePriceIsRefusedOrAsked)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
                              "UPDATE AAAAAFT SET IntoPrice = 5 WHERE SelfID = 'W1'"));
    setSetting(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"));
    struct Case
    {
        int item;            // 16, 61 or 0
        double boxPrice;     // 0: one piece at 3.5
        const char* answer;  // to item 61's question
        const char* said;    // the start of what is said; empty: nothing
        bool sold;
    } cases[] = {
        {16, 0, "", "商品编号：A01；商品全名：可乐\n售价低于进价，不允许过账！", false},
        {61, 0, "mycancel", "商品编号：A01；商品全名：可乐\n售价低于进价，是否继续过账?\n最近进价：", false},
        {61, 45, "myok", "商品编号：A01；商品全名：可乐\n售价低于进价，是否继续过账?\n最近进价：", true},
        {0, 0, "", "", true},
        {16, 50, "", "", true},
    };
    for (const Case& k : cases) {
        items({16, 61}, false);
        items({86});
        if (k.item)
            items({k.item});
        const int before = server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt();
        ASSERT_TRUE(whileTill([] { OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
            f->HandlerID = QStringLiteral("E1");
            scan(f, QStringLiteral("A01"));
            if (k.boxPrice > 0) {
                f->Rows[1].UnitNo = 1;
                f->Rows[1].UnitRate = 10;
                f->MainGrid->SetCellByColID(BillColPrice, 1, QString::number(k.boxPrice));
                f->CalcRetailRow(1, false);
            }
            f->money_edit->setText(f->lblFactSumTo->text());
            seam::takeAsked();
            if (*k.answer)
                seam::queueAnswer(QString::fromLatin1(k.answer));
            QTest::keyClick(f, Qt::Key_F10);
            const QStringList asked = askedTexts();
            if (*k.said) {
                ASSERT_EQ(asked.size(), 1) << k.item << " " << k.boxPrice;
                EXPECT_TRUE(asked[0].startsWith(QString::fromUtf8(k.said))) << asked[0].toStdString();
                if (k.item == 61) {
                    const double unit = k.boxPrice > 0 ? 50 : 5, price = k.boxPrice > 0 ? k.boxPrice : 3.5;
                    EXPECT_TRUE(asked[0].endsWith(QStringLiteral("最近进价：") + RoundToKindStr(2, unit) + QStringLiteral("\n本次售价：") +
                                                  RoundToKindStr(2, price)))
                        << asked[0].toStdString();
                }
            } else {
                EXPECT_EQ(asked, QStringList()) << k.item << " " << k.boxPrice;
            }
            EXPECT_EQ(usedRows(f), k.sold ? 0 : 1);
        }));
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")).toInt() - before, k.sold ? 1 : 0)
            << k.item << " " << k.boxPrice;
    }
    items({16, 61, 86}, false);
}

// The sales limits list from the menu, in the main window beside a second one: a ware added through
// the picker with limits typed in its dialog (Enter is OK), bad input refused with nothing stored,
// a row deleted; what the server keeps is what the list shows.
TEST_F(RetailBill, TheSalesLimitsListAddsChangesAndDeletesAWaresLimits)
{
    server.sql(QStringLiteral("INSERT INTO tv_sale_limit (WareID, PerBill) VALUES ('W2', 10)"));
    auto openList = [&]() -> TfrmQueryWareSaleQtyLimit* {
        const auto before = main()->findChildren<TfrmQueryWareSaleQtyLimit*>();
        QAction* item = menuItem(QStringLiteral("销售限量设置"));
        if (!item)
            return nullptr;
        item->trigger();
        QApplication::processEvents();
        for (auto* f : main()->findChildren<TfrmQueryWareSaleQtyLimit*>())
            if (!before.contains(f))
                return f;
        return nullptr;
    };
    TfrmQueryWareSaleQtyLimit* other = openList();
    TfrmQueryWareSaleQtyLimit* f = openList();
    ASSERT_TRUE(other && f && other != f);
    EXPECT_TRUE(f->parentWidget() && f->parentWidget()->inherits("QMdiSubWindow")) << "an MDI child";
    auto rowOf = [&](TfrmQueryWareSaleQtyLimit* l, const char* ware) {
        for (int r = 1; r < l->MainGrid->RowCount(); ++r)
            if (l->MainGrid->LinkGrid()->Cells(TfrmQueryWareSaleQtyLimit::LinkWareID, r).trimmed() == QLatin1String(ware))
                return r;
        return 0;
    };
    auto stored = [&](const char* ware) {
        return server.scalar(QStringLiteral("SELECT PerBill || '/' || PerDay || '/' || PerBuyerDay || '/' || SpecialPrice FROM tv_sale_limit "
                                            "WHERE WareID = '%1'")
                                 .arg(QLatin1String(ware)))
            .toString();
    };
    ASSERT_GT(rowOf(f, "W2"), 0);
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(TfrmQueryWareSaleQtyLimit::ColPerBill, rowOf(f, "W2"))), 10);
    // The limits dialog, answered as typed: the fields in order, then Enter in the last one typed.
    auto answerDialog = [](const QStringList& typed, bool& seen, QStringList& said) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, typed, &seen, &said] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!d || d->objectName() != QLatin1String("dlgSaleQtyLimit"))
                return;
            poll->stop();
            poll->deleteLater();
            seen = true;
            askedTexts();   // what came before the dialog (the picker)
            QLineEdit* last = nullptr;
            for (int i = 0; i < typed.size(); ++i) {
                last = d->findChild<QLineEdit*>(QStringLiteral("edtLimit%1").arg(i + 1));
                last->setText(typed[i]);
            }
            QTest::keyClick(last, Qt::Key_Return);
            said = askedTexts();
            if (d->isVisible())
                d->reject();   // refused: given up
        });
        poll->start();
    };
    // Added through the picker (its first ware, 可乐), 3 a bill and 4 a day.
    pickFirstInPicker();
    seam::queueAnswer(QVariant());
    bool seen = false;
    QStringList said;
    answerDialog({QStringLiteral("3"), QStringLiteral("4")}, seen, said);
    f->tbAdd->trigger();
    seam::onAsk(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(said, QStringList());
    EXPECT_EQ(stored("W1"), QStringLiteral("3.0/4.0/0.0/0.0"));
    QApplication::processEvents();
    ASSERT_GT(rowOf(f, "W1"), 0) << "the list shows what was stored";
    EXPECT_EQ(rowOf(other, "W1"), 0) << "the other list is not touched until it is refreshed";
    // Bad input: said, nothing stored.
    const QString before = stored("W1");
    f->MainGrid->SetRow(rowOf(f, "W1"));
    answerDialog({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("abc")}, seen, said);
    f->tbEdit->trigger();
    EXPECT_EQ(said, QStringList{QStringLiteral("实名每日限量必须是不小于0的数量！")});
    EXPECT_EQ(stored("W1"), before);
    answerDialog({QStringLiteral("-1")}, seen, said);
    f->tbEdit->trigger();
    EXPECT_EQ(said, QStringList{QStringLiteral("每单限量必须是不小于0的数量！")});
    EXPECT_EQ(stored("W1"), before);
    // Changed: the named buyer's limit.
    answerDialog({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("2")}, seen, said);
    f->tbEdit->trigger();
    EXPECT_EQ(stored("W1"), QStringLiteral("3.0/4.0/2.0/0.0"));
    // Deleted after the question.
    f->MainGrid->SetRow(rowOf(f, "W2"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbDel->trigger();
    EXPECT_EQ(stored("W2"), QString());
    QApplication::processEvents();
    EXPECT_EQ(rowOf(f, "W2"), 0);
    const QString dir = QDir::temp().filePath(QStringLiteral("merx-retail-shots"));
    QDir().mkpath(dir);
    main()->resize(1366, 768);
    QApplication::processEvents();
    main()->grab().save(dir + QStringLiteral("/sale-limits.png"));
    f->close();
    other->close();
}
