// The till's tenders, mobile payments and member cards in the real main window on a real
// TarvoServer, worked with keys: the pay grid (F1) with the operator's retail accounts, a typed
// bank amount giving cash the rest, the change kept out of the cash receipt, Enter on the last
// row saving, the receipt rows as they go out; wallet and library payments landing in their rows,
// offered the due amount less the rounding-off, locking the bill, refunded into cash, refused before
// any charge when the receiving account is not the operator's; member cards by F4 and F5 (valid
// day, rows before a discount card, a stored-value card taken as a discount card, the amount band);
// and stored value on the card simulator: a sale spends from the card once, bound to its record, a
// return credits the card without cash, a wrong password refuses, chip and books agree after each.
#include "BillFormContract.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "helper_retail.h"
#include "helper_tillchild.h"
#include "uBill_Retail.h"
#include "uBillDispatch.h"
#include "uBillRows.h"
#include "uDataModule.h"
#include "ClientLogin.h"
#include "uEntryProcs.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"
#include "uStartup.h"
#include "uServerConfig.h"
#include "uExEdit.h"
#include "uLocalSettings.h"
#include "uMemberCards.h"
#include "uMemberDialogs.h"
#include "../../members/tests/helper_cardsim.h"
#include "uRetailConfigRules.h"
#include "uRetailJournal.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "Dispatch.h"
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace {

struct SentRow
{
    QString account;
    double amount = 0, arg35 = 0;
    int arg37 = 0;
};

class RetailTender : public ::testing::Test
{
protected:
    // The till in the main window; a stored value's card key is opened only to a session that
    // logged in with its password, so those tests run the till by itself on such a session.
    virtual bool inMainWindow() const { return true; }
    void SetUp() override
    {
        if (inMainWindow()) {
            m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
            ASSERT_TRUE(m_session->Start());
        } else {
            SetExeDir(m_home.path());
            m_dm = std::make_unique<TDataModule1>();
            DataModule1 = m_dm.get();
            ASSERT_TRUE(testkit::logInClient(*m_dm, server));
            ClearEntryProcs();
            InstallSubsystems();
            seam::scriptModal(true);
        }
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C1', '00000', '散客', 0), ('C2', '00000', '会员甲', 0);"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, PriceRetail, CostingMode) VALUES "
            "('W1', '00000', 'C100', '百元品', '个', 100, 0), ('W2', '00000', 'C60', '六十品', '个', 60, 0), "
            "('W3', '00000', 'C300', '三百品', '个', 300, 0), ('W4', '00000', 'C150', '一百五品', '个', 150, 0);"
            "UPDATE AAAAAAC SET ForRetail = 1 WHERE SelfID IN ('0000100003', '0000100004', '0000200007');"
            "UPDATE AAAAAAC SET NodeSum = 3 WHERE SelfID = '0000100004';"
            "INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, ForRetail) VALUES "
            "('000010000400501', '0000100004', 0, 3, '10401', '支付宝账户', 1), ('000010000400502', '0000100004', 0, 3, '10402', '微信账户', 1), "
            "('000010000400503', '0000100004', 0, 3, '10403', '联盟支付账户', 1), ('000010000400504', '0000100004', 0, 3, '10404', '工商银行', 1);"
            "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard) VALUES "
            "(2, '折扣卡', 95, 0, 0), (3, '金卡', 0, 1, 0);"
            "INSERT INTO AAAAACY (MemberTypeID, DiscountBegin, DiscountEnd, DiscountRate) VALUES (3, 100, 500, 90);"));
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        server.sql(QStringLiteral("INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID, EndDate) VALUES "
                                  "(50, 'D50', 2, 'C2', '%1'), (51, 'D51', 2, 'C2', '%2'), (52, 'A52', 3, 'C2', '')")
                       .arg(day, QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"))));
        const QString section = RetailAccountSection();
        WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
        WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("0"), QString()), 0);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), QString()), 0);
        WriteCardReaderSetup({0, QString(), 1});
        m_ali = ShowAliPay;
        m_wx = ShowWeiXinPay;
        m_pay = CodeBarPayProc;
        m_cancel = CancelPayProc;
        retail::TillCallTap = [this](int Disp, const QVariantList& Args) {
            if (Disp == disp::SaveBillDetail && Args.value(30).toInt() == 1010)
                sent.append({Args.value(3).toString(), Args.value(21).toDouble(), Args.value(34).toDouble(), Args.value(36).toInt()});
        };
        seam::takeAsked();
    }
    void TearDown() override
    {
        retail::TillCallTap = nullptr;
        retail::MoneyBoxShownHook = nullptr;
        ShowAliPay = m_ali;
        ShowWeiXinPay = m_wx;
        CodeBarPayProc = m_pay;
        CancelPayProc = m_cancel;
        CloseMemberCardReaderGlobal();
        WriteCardReaderSetup({0, QString(), 1});
        m_session.reset();
        if (m_dm) {
            seam::scriptModal(false);
            DataModule1 = nullptr;
            m_dm.reset();
        }
    }
    // What the last till said while it opened.
    static QStringList& openingSaid()
    {
        static QStringList said;
        return said;
    }
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    // A till of the type opened as the dispatchers open it; Body runs inside its modal run and
    // the till is closed after it, unsaved.
    static bool withTill(int Type, const std::function<void(TfrmBillRetail*)>& Body)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmBillRetail* f = BillRetailForm;
            if (ran || !f || !f->isVisible() || QApplication::activeModalWidget() != f)
                return;
            ran = true;
            poll.stop();
            f->activateWindow();
            QApplication::processEvents();
            openingSaid() = askedTexts();
            f->HandlerID = QStringLiteral("E1");
            Body(f);
            // Given up unsaved: nothing of it is left for the next till.
            f->NetPayNumber.clear();
            f->MultiPayGrid->ClearData();
            f->MultiPayMode = false;
            retailjournal::Remove(GetLoginDBName());
            if (retail::RetailCloseStep(f->OpenMode, f->BillType, QString(), HasBillRows(f->MainGrid, f->Rows)) ==
                retail::TCloseStep::AskSave)
                seam::queueAnswer(QStringLiteral("myignore"));
            f->close();
        });
        poll.start();
        OpenRetailBillProc(Type, 0, QLatin1Char('X'), QLatin1Char('B'), {});
        poll.stop();
        return ran;
    }
    static void scan(TfrmBillRetail* f, const QString& Code)
    {
        f->EditName->setFocus();
        f->EditName->setText(Code);
        QTest::keyClick(f->EditName, Qt::Key_Return);
    }
    static QString pay(TfrmBillRetail* f, const char* Account)
    {
        const int r = f->FindPayRow(QString::fromLatin1(Account));
        return r > 0 ? f->MultiPayGrid->Cells(1, r) : QStringLiteral("<no row>");
    }
    // A row's amount as a number; -1 without the row, -2 blank.
    static double amt(TfrmBillRetail* f, const char* Account)
    {
        const QString t = pay(f, Account);
        return t == QLatin1String("<no row>") ? -1 : t.trimmed().isEmpty() ? -2 : t.toDouble();
    }
    static void type(TfrmBillRetail* f, const char* Account, const QString& Text)
    {
        const int r = f->FindPayRow(QString::fromLatin1(Account));
        ASSERT_GT(r, 0) << Account;
        f->MultiPayGrid->FocusCell(1, r, true);
        f->MultiPayGridSelectCell(1, r);
        f->MultiPayGrid->SetEditText(1, r, Text);
    }
    // Enter on the grid's last row.
    static void enterOnLastRow(TfrmBillRetail* f)
    {
        f->MultiPayGrid->setFocus();
        f->MultiPayGrid->FocusCell(1, f->MultiPayGrid->RowCount() - 1, true);
        QTest::keyClick(f->MultiPayGrid, Qt::Key_Return);
    }
    // The till as it looks, for a person to check.
    static void shot(TfrmBillRetail* f, const char* Name)
    {
        const QString dir = QDir::temp().filePath(QStringLiteral("merx-retail-shots"));
        QDir().mkpath(dir);
        f->resize(1024, 768);
        QApplication::processEvents();
        f->grab().save(QStringLiteral("%1/tender-%2.png").arg(dir, QLatin1String(Name)));
    }
    double q(const QString& sql) { return server.scalar(sql).toDouble(); }
    int records() { return int(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3"))); }

    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    std::unique_ptr<TDataModule1> m_dm;
    QList<SentRow> sent;
    std::function<bool(const QString&, double&)> m_ali;
    std::function<bool(const QString&, double&, double)> m_wx;
    std::function<bool(const QString&, QString&, double)> m_pay;
    std::function<bool(const QString&, double)> m_cancel;
};

} // namespace

// F1 lists the operator's leaf retail accounts; a bank amount gives cash the rest; Enter on the
// last row saves, each tender its own receipt row (amount position 35 = 0, 37 = the stored type);
// cash 120 for 100 stores a cash receipt of 100.
TEST_F(RetailTender, ThePayGridSplitsTheNetReceiptAndStoresEachTender)
{
    struct Case
    {
        const char* name;
        std::function<void(TfrmBillRetail*)> typeIn;
        const char* cashShown;
        QList<QPair<QString, double>> stored;
    } cases[] = {
        {"bank 30", [](TfrmBillRetail* f) { type(f, "000010000400504", QStringLiteral("30")); }, "70.00",
         {{QStringLiteral("0000100003"), 70}, {QStringLiteral("000010000400504"), 30}}},
        {"cash 120 with change 20", [](TfrmBillRetail* f) { type(f, "0000100003", QStringLiteral("120")); }, "120",
         {{QStringLiteral("0000100003"), 100}}},
    };
    QStringList prompt;
    retail::MoneyBoxShownHook = [&](TfrmBillRetailMoneyBox* b) {
        prompt = QStringList{b->lblRealGatherCaption->text(), b->lblRealGather->text(), b->lblGatherCaption->text(), b->lblGather->text(),
                             b->lblChange->text()};
    };
    for (const Case& c : cases) {
        sent.clear();
        prompt.clear();
        const int before = records();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("C100"));
            ASSERT_EQ(f->lblFactSumTo->text().toDouble(), 100);
            QTest::keyClick(f, Qt::Key_F1);
            ASSERT_TRUE(f->MultiPayMode) << c.name;
            EXPECT_FALSE(f->money_edit->isVisible());
            EXPECT_EQ(f->MultiPayGrid->Cells(0, 0), QStringLiteral("账户名称"));
            QStringList names;
            for (int r = 1; r < f->MultiPayGrid->RowCount(); ++r)
                names << f->MultiPayGrid->Cells(0, r);
            // Leaf accounts only (the bank is a class here), in id order, the card's row by its caption.
            EXPECT_EQ(names, (QStringList{QStringLiteral("现金"), QStringLiteral("支付宝账户"), QStringLiteral("微信账户"),
                                          QStringLiteral("联盟支付账户"), QStringLiteral("工商银行"), QStringLiteral("储值卡")}));
            EXPECT_DOUBLE_EQ(amt(f, "0000100003"), 100.00);
            EXPECT_DOUBLE_EQ(amt(f, "0000200007"), 0.00);
            c.typeIn(f);
            EXPECT_DOUBLE_EQ(amt(f, "0000100003"), QString::fromLatin1(c.cashShown).toDouble()) << c.name;
            seam::takeAsked();
            enterOnLastRow(f);
            EXPECT_EQ(askedTexts(), QStringList()) << c.name;
            EXPECT_FALSE(f->MultiPayMode) << "the next bill begins in single-account mode";
        })) << c.name;
        EXPECT_EQ(records() - before, 1) << c.name;
        // The payment prompt after the save: net receipt, received, change.
        ASSERT_EQ(prompt.size(), 5) << c.name;
        EXPECT_EQ(prompt[0], QStringLiteral("实　收："));
        EXPECT_DOUBLE_EQ(prompt[1].toDouble(), 100) << c.name;
        EXPECT_EQ(prompt[2], QStringLiteral("收　款："));
        EXPECT_DOUBLE_EQ(prompt[3].toDouble(), c.stored.size() == 1 ? 120 : 100) << c.name;
        EXPECT_DOUBLE_EQ(prompt[4].toDouble(), c.stored.size() == 1 ? 20 : 0) << c.name;
        ASSERT_EQ(sent.size(), c.stored.size()) << c.name;
        for (int i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].account, c.stored[i].first) << c.name;
            EXPECT_DOUBLE_EQ(sent[i].amount, c.stored[i].second) << c.name;
            EXPECT_DOUBLE_EQ(sent[i].arg35, 0) << c.name;
            EXPECT_EQ(sent[i].arg37, 117) << c.name;
        }
        const QString rec = QStringLiteral("(SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3)");
        EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAZ WHERE Orientation = 1010 AND BillID = ") + rec), 100) << c.name;
    }
    // A return's prompt says what is paid out.
    ShowRetailMoneyBox(118, QStringLiteral("116"), QStringLiteral("116"), QStringLiteral("0"));
    EXPECT_EQ(prompt.value(0), QStringLiteral("实　付："));
    EXPECT_EQ(prompt.value(2), QStringLiteral("付　款："));
}

// The wallets and the library: offered the due amount less the rounding-off, their amounts in
// their rows, the bill locked while they hold money; the library's charge in multi-account mode
// asks what the other rows leave; its refund goes back to cash, clears the pay id and the lock;
// a zero refund only says so; a receiving account the operator lacks refuses before any charge.
TEST_F(RetailTender, MobilePaymentsLandInTheirRowsAndLockTheBill)
{
    double offered = -1;
    int charges = 0;
    ShowAliPay = [&](const QString&, double& Amount) {
        offered = Amount;
        ++charges;
        return true;
    };
    ShowWeiXinPay = [&](const QString&, double& Paid, double Bill) {
        offered = Bill;
        Paid = Bill;
        ++charges;
        return true;
    };
    CodeBarPayProc = [&](const QString&, QString& PayID, double Amount) {
        offered = Amount;
        PayID = QStringLiteral("P1234567");
        ++charges;
        return true;
    };
    double refunded = -1;
    CancelPayProc = [&](const QString&, double Amount) {
        refunded = Amount;
        return true;
    };
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C100"));
        f->edtRasureChiao->setText(QStringLiteral("0.50"));
        QTest::keyClick(f, Qt::Key_Z, Qt::AltModifier);
        EXPECT_DOUBLE_EQ(offered, 99.5);
        EXPECT_TRUE(f->MultiPayMode);
        EXPECT_DOUBLE_EQ(amt(f, "000010000400501"), 99.50);
        // The wallet's amount holds the rows and the window.
        seam::takeAsked();
        scan(f, QStringLiteral("C60"));
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("已经使用手机支付成功，不能再录入商品，可退款后再修改！")));
        EXPECT_FALSE(f->CanClose());
        EXPECT_TRUE(askedTexts().contains(QString::fromUtf8(retail::kMobilePaidCloseText)));
    }));
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C100"));
        QTest::keyClick(f, Qt::Key_W, Qt::AltModifier);
        EXPECT_DOUBLE_EQ(offered, 100);
        EXPECT_DOUBLE_EQ(amt(f, "000010000400502"), 100.00);
    }));
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C100"));
        QTest::keyClick(f, Qt::Key_F1);
        type(f, "0000100003", QStringLiteral("30"));
        QTest::keyClick(f, Qt::Key_Q, Qt::AltModifier);
        EXPECT_DOUBLE_EQ(offered, 70);
        EXPECT_DOUBLE_EQ(amt(f, "000010000400503"), 70.00);
        shot(f, "library-paid");
        EXPECT_EQ(f->NetPayNumber, QStringLiteral("P1234567"));
        EXPECT_EQ(f->comment_edit->text(), QStringLiteral("支付单号：P1234567"));
        seam::takeAsked();
        f->tbZvqRefundClick();
        EXPECT_DOUBLE_EQ(refunded, 70);
        EXPECT_EQ(f->comment_edit->text(), QStringLiteral("支付单号：P1234567 已退款"));
        EXPECT_DOUBLE_EQ(amt(f, "0000100003"), 100.00);
        EXPECT_DOUBLE_EQ(amt(f, "000010000400503"), -2);
        EXPECT_TRUE(f->NetPayNumber.isEmpty());
        scan(f, QStringLiteral("C60"));
        EXPECT_EQ(askedTexts(), QStringList()) << "wares are entered again";
        // A pay id with an empty library row only says so.
        f->NetPayNumber = QStringLiteral("P7654321");
        refunded = -1;
        f->tbZvqRefundClick();
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("已支付金额为0，请检查后重试!")});
        EXPECT_DOUBLE_EQ(refunded, -1);
    }));
    // The library's account is no retail account of the operator: nothing is charged.
    server.sql(QStringLiteral("UPDATE AAAAAAC SET ForRetail = 0 WHERE SelfID = '000010000400503'"));
    charges = 0;
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C100"));
        QTest::keyClick(f, Qt::Key_Q, Qt::AltModifier);
        const QStringList said = askedTexts();
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(QStringLiteral("000010000400503"))) << said[0].toStdString();
        EXPECT_EQ(charges, 0);
        EXPECT_TRUE(f->NetPayNumber.isEmpty());
        EXPECT_FALSE(f->MultiPayMode);
    }));
}

// Discount cards by F4 without a reader: valid on the bill's day, refused a day after it; refused
// once rows are entered; a card of the amount band 100-500 at 90 on a bill of 300.
TEST_F(RetailTender, DiscountCardsByF4)
{
    struct Case
    {
        const char* card;
        const char* said;   // empty: taken
    } cases[] = {{"D50", ""}, {"D51", "会员已经过期,请核实！过期时间:"}, {"NOPE", "无此会员卡,请核实！"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            seam::queueAnswer(QString::fromLatin1(c.card));
            QTest::keyClick(f, Qt::Key_F4);
            const QStringList said = askedTexts();
            ASSERT_GE(said.size(), 1);
            EXPECT_EQ(said[0], QStringLiteral("请输入会员卡号：")) << "the number is asked";
            if (*c.said) {
                ASSERT_EQ(said.size(), 2) << c.card;
                EXPECT_TRUE(said[1].startsWith(QString::fromUtf8(c.said))) << said[1].toStdString();
                EXPECT_EQ(f->VIPCardID, 0);
                EXPECT_FALSE(f->pnlCardInfo->isVisible());
            } else {
                EXPECT_EQ(said.size(), 1) << said.join('|').toStdString();
                EXPECT_EQ(f->VIPCardID, 50);
                EXPECT_TRUE(f->DiscountCardActive);
                EXPECT_EQ(f->edtCardType->text(), QStringLiteral("折扣卡"));
                EXPECT_EQ(f->edtCardDis->text(), QStringLiteral("95%"));
                EXPECT_EQ(f->ClientID, QStringLiteral("C2"));
            }
        })) << c.card;
    }
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C300"));
        seam::takeAsked();
        QTest::keyClick(f, Qt::Key_F4);
        EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("录入商品数据后，不能再刷打折卡，请先刷会员卡！")});
        // The band of the card's type for the bill's 300.
        ASSERT_TRUE(f->UseMemberCard(QStringLiteral("A52"), false, true));
        EXPECT_EQ(f->VIPDiscount, 90);
        EXPECT_EQ(f->edtCardDis->text(), QStringLiteral("90%"));
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColDiscount, 1).toDouble(), 0.9);
    }));
}

// Stored value on the card simulator (balance 100, overdraft 20): a wrong password refuses; a
// sale of 60 spends 60 once, bound to its record; a stored-value card by F4 is a discount card; a
// return onto the card credits it without cash and without a top-up receipt; chip = books.
class RetailStoredValue : public RetailTender
{
protected:
    bool inMainWindow() const override { return false; }
    void SetUp() override
    {
        RetailTender::SetUp();
        if (HasFatalFailure())
            return;
        server.sql(QStringLiteral("INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard) VALUES "
                                  "(1, '储值金卡', 0, 0, 1)"));
        sim.useReader(QStringLiteral(MERX_CARDSIM_FOLDER));
        if (HasFatalFailure())
            return;
        sim.issue(QStringLiteral("C2"), 100);
        state = sim.state;
        card = sim.card;
        seam::takeAsked();
    }
    void chip(qint64 fen) { sim.chip(fen); }
    qint64 chipFen() { return sim.chipFen(); }
    double books() { return q(QStringLiteral("SELECT BalanceMoney FROM AAAAACW WHERE CardID = %1").arg(card)); }
    cardsimtest::SimCard sim;
    QString state;
    int card = 0;
};

TEST_F(RetailStoredValue, ASaleSpendsOnceAReturnCreditsAndChipEqualsBooks)
{
    ASSERT_DOUBLE_EQ(books(), 100);
    ASSERT_EQ(chipFen(), 10000);
    // A wrong password refuses the card.
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C60"));
        seam::queueAnswer(QStringLiteral("999999"));
        QTest::keyClick(f, Qt::Key_F5);
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("储值卡刷卡失败,请输入正确的密码！")));
        EXPECT_FALSE(f->StoredValueCardActive);
        EXPECT_EQ(f->VIPCardID, 0);
    }));
    // Taken with F4 it is a discount card and pays nothing.
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        QTest::keyClick(f, Qt::Key_F4);
        EXPECT_EQ(f->edtCardType->text(), QStringLiteral("折扣卡"));
        EXPECT_FALSE(f->MultiPayMode);
        EXPECT_FALSE(f->StoredValueCardActive);
    }));
    // A sale of 60 paid from the card.
    const int before = records();
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C60"));
        seam::queueAnswer(QStringLiteral("123456"));
        QTest::keyClick(f, Qt::Key_F5);
        askedTexts();
        ASSERT_TRUE(f->StoredValueCardActive);
        EXPECT_EQ(f->edtCardType->text(), QStringLiteral("储值卡"));
        EXPECT_DOUBLE_EQ(f->edtCardOdd->text().toDouble(), 100);
        ASSERT_TRUE(f->MultiPayMode);
        EXPECT_DOUBLE_EQ(amt(f, "0000200007"), f->lblFactSumTo->text().toDouble());
        EXPECT_DOUBLE_EQ(amt(f, "0000100003"), 0);
        shot(f, "storedvalue-sale");
        seam::queueAnswer(QStringLiteral("123456"));
        enterOnLastRow(f);
        const QStringList said = askedTexts();
        EXPECT_EQ(said.size(), 1) << said.join('|').toStdString();   // the password again, at the save
        EXPECT_EQ(f->VIPCardID, 0) << "the next bill";
    }));
    ASSERT_EQ(records() - before, 1);
    const qint64 rec = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3 AND BillType = 117")).toLongLong();
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SumTo FROM AAAAAAZ WHERE Orientation = 1010 AND AccountID = '0000200007' AND BillID = %1").arg(rec)), 60);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 3 AND BillID = %2 AND BillType = 117 AND SumTo = -60")
                    .arg(card)
                    .arg(rec)),
              1);
    // A return of 60 paid back onto the card: no cash, no top-up receipt.
    const double receipts = q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171"));
    sent.clear();
    ASSERT_TRUE(withTill(118, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C60"));
        seam::queueAnswer(QStringLiteral("123456"));
        QTest::keyClick(f, Qt::Key_F5);
        askedTexts();
        ASSERT_TRUE(f->StoredValueCardActive);
        EXPECT_DOUBLE_EQ(amt(f, "0000200007"), f->lblFactSumTo->text().toDouble());
        EXPECT_DOUBLE_EQ(amt(f, "0000100003"), 0);
        enterOnLastRow(f);
        EXPECT_EQ(askedTexts(), QStringList());
    }));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].account, QStringLiteral("0000200007"));
    const qint64 ret = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3 AND BillType = 118")).toLongLong();
    EXPECT_DOUBLE_EQ(books(), 100);
    EXPECT_EQ(chipFen(), 10000);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 8 AND BillID = %2 AND BillType = 118 AND SumTo = 60")
                    .arg(card)
                    .arg(ret)),
              1);
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171")), receipts);
}

namespace {

// The child of the kill test: a till that takes one payment (a wallet's or the payment library's,
// as MERX_TILL_PAY says) for a bill of 100 and is killed at MERX_FAULT right after it.
TEST(RetailTenderChild, TakesOnePayment)
{
    const QByteArray port = qgetenv("MERX_TILL_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "runs as the kill test's child";
    TDataModule1 dm;
    ASSERT_TRUE(retailtest::startTillChild(dm, port, QString::fromLocal8Bit(qgetenv("MERX_TILL_COMPANY"))));
    ShowAliPay = [](const QString&, double&) { return true; };
    CodeBarPayProc = [](const QString&, QString& PayID, double) {
        PayID = QStringLiteral("P7000001");
        return true;
    };
    {
        TfrmBillRetail f;
        f.resize(1024, 768);
        f.show();
        f.OpenMode = QLatin1Char('E');
        f.LoadBill(117, 0, QLatin1Char('B'), 0);
        f.HandlerID = QStringLiteral("E1");
        f.EditName->setText(QStringLiteral("C100"));
        f.EnterWareText();
        if (qgetenv("MERX_TILL_PAY") == "library")
            f.tbZvqPayClick();
        else
            f.tbALiBaPayClick();
        ADD_FAILURE() << "the till was to be killed after the payment";
    }
    DataModule1 = nullptr;
}

} // namespace

// A till killed right after a wallet's or the library's payment: the till opened next brings the
// bill back with the amount in its row (and the pay id) without offering to drop it; it cannot be
// closed unsaved, and saving stores the payment once, with the pay id at the master.
TEST_F(RetailTender, AWalletOrLibraryPaymentSurvivesAKilledTillAndIsStoredOnce)
{
    struct Case
    {
        const char* pay;
        const char* fault;
        const char* account;
        const char* payId;
    } cases[] = {{"wallet", "wallet-paid", "000010000400501", ""}, {"library", "library-paid", "000010000400503", "P7000001"}};
    for (const Case& k : cases) {
        const int before = records();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MERX_TILL_PORT"), QString::number(server.port()));
        env.insert(QStringLiteral("MERX_TILL_HOME"), GetExeDir());
        env.insert(QStringLiteral("MERX_TILL_SET"), server.accountSet());
        env.insert(QStringLiteral("MERX_TILL_EDITION"), server.edition());
        env.insert(QStringLiteral("MERX_TILL_COMPANY"), GetCompanyID());
        env.insert(QStringLiteral("MERX_TILL_PAY"), QLatin1String(k.pay));
        env.insert(QStringLiteral("MERX_FAULT"), QLatin1String(k.fault));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RetailTenderChild.*")});
        ASSERT_TRUE(child.waitForFinished(120000)) << k.pay;
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << k.pay;
        sent.clear();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            const QStringList said = openingSaid();
            EXPECT_TRUE(said.contains(QStringLiteral("有一张已收款（移动支付）的零售单未保存完毕，已恢复，请保存或退款。"))) << k.pay;
            EXPECT_FALSE(said.contains(QStringLiteral("有一张零售单未保存完毕，是否恢复？"))) << k.pay;
            EXPECT_DOUBLE_EQ(amt(f, k.account), 100) << k.pay;
            EXPECT_EQ(f->NetPayNumber, QLatin1String(k.payId)) << k.pay;
            EXPECT_FALSE(f->CanClose()) << k.pay;
            askedTexts();
            enterOnLastRow(f);
            EXPECT_EQ(askedTexts(), QStringList()) << k.pay;
            EXPECT_FALSE(f->MultiPayMode) << k.pay << ": the next bill";
        })) << k.pay;
        EXPECT_EQ(records() - before, 1) << k.pay;
        ASSERT_EQ(sent.size(), 1) << k.pay;
        EXPECT_EQ(sent[0].account, QLatin1String(k.account));
        EXPECT_DOUBLE_EQ(sent[0].amount, 100);
        const QString rec = QStringLiteral("(SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3)");
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT NetPayNumber FROM AAAAABK WHERE BillID = ") + rec).toString(), QLatin1String(k.payId));
        retailjournal::TJournal none;
        EXPECT_FALSE(retailjournal::Read(GetLoginDBName(), none)) << k.pay;
    }
}

// With item 72 a sale needs a stored-value card: a number that finds none refuses the save. A card
// read in view mode skips the expiry check.
TEST_F(RetailTender, Item72WithoutACardRefusesTheSaleAndViewModeSkipsTheExpiry)
{
    SysConfigCache[72] = true;
    const int before = records();
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C100"));
        f->money_edit->setText(QStringLiteral("100"));
        seam::queueAnswer(QStringLiteral("NOPE"));
        QTest::keyClick(f, Qt::Key_F10);
        const QStringList said = askedTexts();
        EXPECT_TRUE(said.contains(QStringLiteral("请输入储值卡号："))) << said.join('|').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("无此会员卡,请核实！")));
        EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W1")) << "the sale stays on screen";
    }));
    SysConfigCache[72] = false;
    EXPECT_EQ(records(), before);
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        f->OpenMode = QLatin1Char('I');
        EXPECT_TRUE(f->UseMemberCard(QStringLiteral("D51"), false, true));
        EXPECT_EQ(f->VIPCardID, 51);
        f->ClearMemberCard();
        EXPECT_EQ(f->VIPCardID, 51) << "nothing is forgotten in view mode";
        f->OpenMode = QLatin1Char('E');
    }));
}

// The card may pay 120 (100 and 20 overdraft) of a bill of 150: with item 113 the cashier is asked
// whether the card gives what it has (OK: 120 and cash 30; Cancel: all 150 on the card, which the
// check then refuses, leaving the card's row at 0). A chip that disagrees with the books locks the
// card with MemberBalanceErrLockCard.
TEST_F(RetailStoredValue, ABillAboveTheCardAndAChipThatDisagrees)
{
    SysConfigCache[113] = true;
    struct Case
    {
        const char* answer;
        double card, cash;
        bool active;
    } cases[] = {{"myok", 120, 30, true}, {"mycancel", 0, 0, false}};
    for (const Case& c : cases) {
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("C150"));
            seam::queueAnswer(QString::fromLatin1(c.answer));
            seam::queueAnswer(QStringLiteral("123456"));
            QTest::keyClick(f, Qt::Key_F5);
            const QStringList said = askedTexts();
            EXPECT_TRUE(said.contains(QStringLiteral("系统配置为储值卡不足时自动取余额，剩余部份自动分配现金，点确定自动分配！"))) << c.answer;
            EXPECT_EQ(said.contains(QStringLiteral("超过储值卡的余额和透支额度！")), !c.active) << c.answer;
            EXPECT_DOUBLE_EQ(amt(f, "0000200007"), c.card) << c.answer;
            EXPECT_DOUBLE_EQ(amt(f, "0000100003"), c.cash) << c.answer;
            EXPECT_EQ(f->StoredValueCardActive, c.active) << c.answer;
        })) << c.answer;
    }
    SysConfigCache[113] = false;
    EXPECT_DOUBLE_EQ(books(), 100);
    // The chip says 90, the books 100.
    ASSERT_EQ(SetServerConfig(QStringLiteral("MemberBalanceErrLockCard"), QStringLiteral("1"), QString()), 0);
    chip(9000);
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C60"));
        QTest::keyClick(f, Qt::Key_F5);
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("此会员的储值卡金额和数据库中不符,将被锁卡！")));
        EXPECT_FALSE(f->StoredValueCardActive);
    }));
    EXPECT_EQ(q(QStringLiteral("SELECT CardState FROM AAAAACW WHERE CardID = %1").arg(card)), 1);
    EXPECT_DOUBLE_EQ(books(), 100);
}

namespace {

// The child of the card kill test: logs in with the password (the card key needs it), sells the
// bill of 60 on the card and is killed at MERX_FAULT (right after the card paid).
TEST(RetailTenderChild, PaysByCard)
{
    const QByteArray port = qgetenv("MERX_TILL_CARD_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "runs as the card kill test's child";
    TDataModule1 dm;
    ASSERT_TRUE(retailtest::startTillChild(dm, port, QStringLiteral("00000")));
    QVariant token, result = -1;
    ASSERT_TRUE(dm.TryCall(disp::VerifyPassword, QStringLiteral("00000"), QString(), Var(token), Var(result)) && result.toInt() == 0);
    MemberCardReaderFolder = QStringLiteral(MERX_CARDSIM_FOLDER);
    {
        TfrmBillRetail f;
        f.resize(1024, 768);
        f.show();
        f.OpenMode = QLatin1Char('E');
        f.LoadBill(117, 0, QLatin1Char('B'), 0);
        f.HandlerID = QStringLiteral("E1");
        f.EditName->setText(QStringLiteral("C60"));
        f.EnterWareText();
        seam::queueAnswer(QStringLiteral("123456"));
        f.tbDiscountCardClick(f.tbStoredCard);
        ASSERT_TRUE(f.StoredValueCardActive);
        seam::queueAnswer(QStringLiteral("123456"));
        f.tbSaveClick();
        ADD_FAILURE() << "the till was to be killed after the card paid";
    }
    DataModule1 = nullptr;
}

} // namespace

// The till killed right after the card paid for its open record: the server drops the record and
// gives the card its 60 back (owed to the chip); the bill comes back on the next till, the card's
// next read there writes the chip up to the books before the balance check, and the sale is paid
// once: books = the sum of the card's log, chip = books, one record.
TEST_F(RetailStoredValue, ATillKilledAfterTheCardPaidLeavesTheCardWholeAndSellsOnce)
{
    const int before = records();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MERX_TILL_CARD_PORT"), QString::number(server.port()));
    env.insert(QStringLiteral("MERX_TILL_HOME"), GetExeDir());
    env.insert(QStringLiteral("MERX_TILL_SET"), server.accountSet());
    env.insert(QStringLiteral("MERX_TILL_EDITION"), server.edition());
    env.insert(QStringLiteral("MERX_FAULT"), QStringLiteral("card-charged"));
    env.insert(QStringLiteral("MERX_CARDSIM_STATE"), state);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RetailTenderChild.PaysByCard")});
    ASSERT_TRUE(child.waitForFinished(120000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(chipFen(), 4000) << "the chip paid";
    // The dead till's record goes, and the card gets its 60 back in the books.
    EXPECT_TRUE(retailtest::waitFor([&] { return q(QStringLiteral("SELECT COUNT(*) FROM tv_pending")) == 0; }, 5000));
    EXPECT_DOUBLE_EQ(books(), 100);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)), 1);
    seam::queueAnswer(QStringLiteral("myok"));
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        EXPECT_TRUE(openingSaid().contains(QStringLiteral("有一张零售单未保存完毕，是否恢复？")));
        ASSERT_EQ(f->Rows[1].WareID, QStringLiteral("W2")) << "the bill is back";
        seam::queueAnswer(QStringLiteral("123456"));
        QTest::keyClick(f, Qt::Key_F5);
        askedTexts();
        EXPECT_EQ(chipFen(), 10000) << "the chip has the give-back before the balance check";
        ASSERT_TRUE(f->StoredValueCardActive);
        seam::queueAnswer(QStringLiteral("123456"));
        enterOnLastRow(f);
        EXPECT_EQ(f->Rows[1].WareID, QString()) << "sold";
    }));
    EXPECT_EQ(records() - before, 1);
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE CardID = %1").arg(card)), 40);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)), 0);
}
