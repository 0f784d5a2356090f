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
#include "uBill_SellBuy.h"
#include "uQueryFareCourse.h"
#include "uEditSMSSendSmall.h"
#include "ServerProcess.h"
#include "Invariants.h"
#include "uIniFile.h"
#include "PosDriver.h"
#include "PtyPair.h"
#include "LoopHttp.h"
#include "MerxSecret.h"
#include "TbSeam.h"
#include "CodePage.h"
#include "helper_wallets.h"
#include "uEditWeiXinPay.h"
#include "uWalletDialog.h"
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
#include "uMessageForm.h"
#include "uReadablePalette.h"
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
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <random>

namespace {

// The payment library's questions, answered as a scanner would: the customer's pay code.
int tillbridgeAsk(const char* kind, const char*, const char*, char* answer, int size)
{
    if (QByteArray(kind) != "paycode")
        return 0;
    qstrncpy(answer, "280000000001", size_t(size));
    return 1;
}
void tillbridgeMessage(const char*, const char*) {}
void tillbridgeSleep(int) {}
long long tillbridgeNow() { return 0; }
int tillbridgePrint(int, const char*, const char*, int) { return 1; }
const TillbridgeSeam g_tillbridgeSeam{1, tillbridgeAsk, tillbridgeMessage, tillbridgeSleep, tillbridgeNow, tillbridgePrint};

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
        return retailtest::insideTill([Type] { OpenRetailBillProc(Type, 0, QLatin1Char('X'), QLatin1Char('B'), {}); }, [&](TfrmBillRetail* f) {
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
    // The books opened and 5,000 of W2 bought, so that sales post at once.
    void stockForPostedSales()
    {
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                                  "OldAbolish, Abolish) VALUES (95, 112, 1, date('now'), 'MORE', 'C1', 'K1', '%1', '00000', 'F', 'F');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                  "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (96, 95, 'W2', 5000, 30, 30, "
                                  "30, 150000, 150000, 150000, 1, 1001, 'K1', 1)")
                       .arg(GetCompanyID()));
        QVariant posted = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 95, 112, 0, 0, Var(posted),
                                         Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(posted.toInt(), 0);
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

extern "C" const TillbridgeSeam* merx_tillbridge_seam() { return &g_tillbridgeSeam; }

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

namespace {

// The contrast of a label's text as drawn in its window: the pixel farthest from the label's
// commonest colour (its background) against that background.
double drawnContrast(QWidget* Window, QWidget* Label)
{
    const QImage img = Window->grab(QRect(Label->mapTo(Window, QPoint(0, 0)), Label->size())).toImage();
    QHash<QRgb, int> count;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++count[img.pixel(x, y)];
    QRgb back = 0;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        if (it.value() > count.value(back))
            back = it.key();
    double best = 1;
    for (auto it = count.cbegin(); it != count.cend(); ++it)
        best = std::max(best, ContrastRatio(QColor(it.key()), QColor(back)));
    return best;
}

} // namespace

// Over the till's dark panels its message boxes and its check-out popup draw their texts as the
// platform does, readable (WCAG AA), and the till's own light labels stay readable on its dark.
TEST_F(RetailTender, TheTillsMessageBoxAndCheckOutPopupKeepReadableText)
{
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        EXPECT_GE(drawnContrast(f, f->Label10), kReadableContrast) << "the till's own caption";
        TfrmMessageForm box(f);
        box.Setup(QStringLiteral("提示"), QStringLiteral("必须输入往来单位!"), QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        box.show();
        QApplication::processEvents();
        int measured = 0;
        for (QLabel* l : box.findChildren<QLabel*>())
            if (l->isVisible() && !l->text().isEmpty()) {
                ++measured;
                EXPECT_GE(drawnContrast(&box, l), kReadableContrast) << qPrintable(l->text());
            }
        EXPECT_GT(measured, 0);
        box.close();
        QStringList shown;
        retail::MoneyBoxShownHook = [&](TfrmBillRetailMoneyBox* b) {
            b->show();
            QApplication::processEvents();
            for (QLabel* l : b->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty()) {
                    shown << l->text();
                    EXPECT_GE(drawnContrast(b, l), kReadableContrast) << qPrintable(l->text());
                }
        };
        ShowRetailMoneyBox(117, QStringLiteral("100.00"), QStringLiteral("120.00"), QStringLiteral("20.00"));
        EXPECT_TRUE(shown.contains(QStringLiteral("20.00"))) << qPrintable(shown.join(QLatin1Char('|')));
    }));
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

// A hung-up bill taken with a discount card comes back with the card taken again: at the card's
// discount; at none when the bill was kept at none, though the card gives one now; without the
// card, said, when the card went meanwhile. The recalled sale keeps the card it shows.
TEST_F(RetailTender, ARecalledBillTakesItsCardAgain)
{
    struct Case
    {
        const char* name;
        const char* before;   // SQL run while the bill hangs
        int typeDiscountAtHangUp;
        const char* said;     // empty: the card is taken
        const char* discount; // the card's discount afterwards
        double row;           // the row's, as it was sold
    } cases[] = {
        {"its discount", "", 95, "", "95", 0.95},
        {"kept at none", "UPDATE AAAAACZ SET Discount = 95 WHERE MemberTypeID = 2", 0, "", "100", 1},
        {"the card gone", "DELETE FROM AAAAACW WHERE CardID = 50", 95, "无此会员卡,请核实！", "100", 0.95},
    };
    for (const Case& c : cases) {
        server.sql(QStringLiteral("DELETE FROM AAAAABK WHERE Draft = 4; UPDATE AAAAACZ SET Discount = %1 WHERE MemberTypeID = 2;")
                       .arg(c.typeDiscountAtHangUp));
        server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID, EndDate) VALUES "
                                  "(50, 'D50', 2, 'C2', '%1')")
                       .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        const int before = records();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            seam::queueAnswer(QStringLiteral("D50"));
            QTest::keyClick(f, Qt::Key_F4);
            ASSERT_EQ(f->VIPCardID, 50) << c.name;
            scan(f, QStringLiteral("C100"));
            QTest::keyClick(f, Qt::Key_F8);
            ASSERT_EQ(f->VIPCardID, 0) << "hung up: a new bill without the card";
            if (*c.before)
                server.sql(QString::fromLatin1(c.before));
            askedTexts();
            bool listed = false;
            retailtest::pickFirstListed(listed);
            QTest::keyClick(f, Qt::Key_F7);
            ASSERT_TRUE(listed) << c.name;
            const QStringList said = askedTexts();
            ASSERT_EQ(f->MainGrid->GetCellByColID(BillColName, 1), QStringLiteral("百元品")) << c.name;
            EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColDiscount, 1).toDouble(), c.row) << c.name << ": the row as it was sold";
            if (*c.said) {
                EXPECT_EQ(said, QStringList{QString::fromUtf8(c.said)}) << c.name;
                EXPECT_EQ(f->VIPCardID, 0) << c.name;
                EXPECT_FALSE(f->DiscountCardActive) << c.name;
                EXPECT_FALSE(f->pnlCardInfo->isVisible()) << c.name;
                EXPECT_EQ(f->ClientID, QStringLiteral("C1")) << "the retail client again";
                return;
            }
            EXPECT_EQ(said, QStringList()) << c.name << " " << said.join('|').toStdString();
            EXPECT_EQ(f->VIPCardID, 50) << c.name;
            EXPECT_TRUE(f->DiscountCardActive) << c.name;
            EXPECT_TRUE(f->pnlCardInfo->isVisible()) << c.name;
            EXPECT_EQ(f->edtCardNO->text(), QStringLiteral("D50"));
            EXPECT_EQ(f->edtCardDis->text(), QString::fromLatin1(c.discount) + QStringLiteral("%")) << c.name;
            EXPECT_EQ(f->VIPDiscount, QString::fromLatin1(c.discount).toInt()) << c.name << ": what new rows get";
            EXPECT_EQ(f->ClientID, QStringLiteral("C2")) << c.name;
            f->money_edit->setText(f->lblFactSumTo->text());
            QTest::keyClick(f, Qt::Key_F10);
            EXPECT_EQ(f->VIPCardID, 0) << "sold: the next bill";
        })) << c.name;
        if (*c.said)
            continue;
        ASSERT_EQ(records() - before, 1) << c.name;
        EXPECT_EQ(q(QStringLiteral("SELECT VIPCardID FROM AAAAABK WHERE BillID = (SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3)")), 50)
            << c.name;
    }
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
    // Ten of W2 bought at 20 before (a purchase posted), so that it sells and returns at a cost.
    void purchaseW2()
    {
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, OldAbolish, Abolish) "
            "VALUES (90, 112, 1, date('now'), 'START', 'C1', 'K1', '00001', '00000', 'F', 'F');"
            "INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, DiscountSumTo, TaxSumTo, "
            "Discount, Orientation, StockID, UnitRate) VALUES (91, 90, 'W2', 10, 20, 20, 20, 200, 200, 200, 1, 1001, 'K1', 1)"));
        QVariant r = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, 90, 112, 0, 0, Var(r), Var(o1),
                                         Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(r.toInt(), 0);
    }
    // The ware scanned and the card taken by F5 with its password: paying by card.
    static void takeCard(TfrmBillRetail* f, const char* Ware = "C60")
    {
        scan(f, QString::fromLatin1(Ware));
        seam::queueAnswer(QStringLiteral("123456"));
        QTest::keyClick(f, Qt::Key_F5);
        askedTexts();
        ASSERT_TRUE(f->StoredValueCardActive);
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
        // The card that takes the money back is verified at the save as a paying card is.
        seam::queueAnswer(QStringLiteral("123456"));
        enterOnLastRow(f);
        const QStringList said = askedTexts();
        EXPECT_EQ(said.size(), 1) << said.join('|').toStdString();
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

// The stored-value card is verified again at the save and its holder becomes the bill's client:
// with another client on the bill the cashier is asked, and only Yes lets the sale go, with the
// holder as its client.
TEST_F(RetailStoredValue, TheCardsHolderBecomesTheClientOnlyWhenTheCashierAgrees)
{
    struct Case
    {
        const char* answer;
        bool sold;
    } cases[] = {{"mycancel", false}, {"myok", true}};
    for (const Case& k : cases) {
        const int before = records();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            takeCard(f);
            ASSERT_EQ(f->ClientID, QStringLiteral("C2"));
            f->ClientID = QStringLiteral("C1");
            seam::queueAnswer(QStringLiteral("123456"));
            seam::queueAnswer(QString::fromLatin1(k.answer));
            enterOnLastRow(f);
            const QStringList said = askedTexts();
            EXPECT_TRUE(said.contains(QStringLiteral("储值卡持卡人和刷卡的往来单位不相同,是否改写为持卡人！"))) << said.join('|').toStdString();
            if (!k.sold) {
                EXPECT_EQ(f->ClientID, QStringLiteral("C1")) << "refused: the bill's client stays";
                EXPECT_EQ(f->Rows[1].WareID, QStringLiteral("W2"));
            }
        })) << k.answer;
        ASSERT_EQ(records() - before, k.sold ? 1 : 0) << k.answer;
        if (k.sold)
            EXPECT_EQ(server.scalar(QStringLiteral("SELECT ClientID FROM AAAAABK WHERE BillID = (SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3)"))
                          .toString(),
                      QStringLiteral("C2"));
    }
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
}

// A member's free row may not take more than the card's uses left: 2 of a ware with one use is
// refused naming its row, 1 is sold.
TEST_F(RetailTender, AFreeRowAboveTheCardsUsesIsRefused)
{
    server.sql(QStringLiteral("INSERT INTO AAAACFF (CardTypeID, WareID, FreeCount) VALUES (2, 'W2', 1)"));
    SysConfigCache[6] = true;   // a free row sells at 0
    struct Case
    {
        int quantity;
        bool sold;
    } cases[] = {{2, false}, {1, true}};
    for (const Case& k : cases) {
        const int before = records();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            seam::queueAnswer(QStringLiteral("D50"));
            QTest::keyClick(f, Qt::Key_F4);
            askedTexts();
            ASSERT_EQ(f->Rows[1].WareID, QStringLiteral("W2")) << "the card's free row";
            ASSERT_GT(f->Rows[1].IsCardFreeWare, 0);
            f->MainGrid->SetCellByColID(BillColQuantity, 1, QString::number(k.quantity));
            f->CalcRetailRow(1, false);
            f->money_edit->setText(f->lblFactSumTo->text());
            QTest::keyClick(f, Qt::Key_F10);
            const QStringList said = askedTexts();
            if (k.sold)
                EXPECT_EQ(said, QStringList()) << said.join('|').toStdString();
            else
                EXPECT_EQ(said, QStringList{QStringLiteral("第 1 行录入错误,该商品为会员卡计次商品并超过计次设置数量!")});
        })) << k.quantity;
        EXPECT_EQ(records() - before, k.sold ? 1 : 0) << k.quantity;
    }
    SysConfigCache[6] = false;
}

// Save option 2: the till stores a draft sale of 60 that the card (100) pays as it is stored.
// Deleted from the drafts, the card has its 60 back in the books and, at its next read at a till,
// on the chip; posted from the sale form instead, the card is charged the 60 once.
TEST_F(RetailStoredValue, ATillDraftPaidByTheCardIsPostedOnceOrDeletedAndGivenBack)
{
    purchaseW2();
    ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("2"), QString()), 0);
    SysConfigCache[97] = true;   // the till may store drafts
    auto storeDraft = [&]() -> int {
        const int before = int(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 1")));
        EXPECT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            takeCard(f);
            enterOnLastRow(f);   // a draft is not verified again: no password at its save
            askedTexts();
            EXPECT_EQ(seam::pendingAnswers(), 0);
            EXPECT_EQ(f->Rows[1].WareID, QString()) << "stored: the next bill";
        }));
        EXPECT_EQ(int(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 1"))) - before, 1);
        return int(q(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 115 AND Draft = 1 AND IsRetailBill = 1")));
    };
    // Deleted from the drafts (what the list's 删除 sends).
    const int gone = storeDraft();
    ASSERT_GT(gone, 0);
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    {
        QString key;
        GetClientKey(key);
        QVariant r = -9;
        ASSERT_TRUE(DataModule1->TryCall(disp::DeleteDraftBill, GetOperatorID(), GetCompanyID(), key, 115, gone, Var(r)));
        ASSERT_EQ(r.toInt(), 0);
    }
    EXPECT_DOUBLE_EQ(books(), 100) << "the books give the charge back";
    EXPECT_EQ(chipFen(), 4000) << "the chip is away from any reader";
    // The card's next read at a till writes what the chip is owed, before anything else.
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C60"));
        seam::queueAnswer(QStringLiteral("123456"));
        QTest::keyClick(f, Qt::Key_F5);
        askedTexts();
        EXPECT_TRUE(f->StoredValueCardActive) << "neither locked nor short";
        EXPECT_DOUBLE_EQ(f->edtCardOdd->text().toDouble(), 100);
    }));
    EXPECT_EQ(chipFen(), 10000);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)), 0);

    // Posted from the sale form: charged once.
    const int kept = storeDraft();
    ASSERT_GT(kept, 0);
    EXPECT_DOUBLE_EQ(books(), 40);
    askedTexts();
    TfrmBillSellBuy sale;
    sale.ShowBill(115, kept, QLatin1Char('E'), QLatin1Char('B'));
    EXPECT_EQ(sale.VipCardID, card);
    ASSERT_EQ(sale.SaveBill(0), 1) << askedTexts().join('|').toStdString();
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 3 AND BillID = %2").arg(card).arg(kept)), 1);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1 AND Draft = 2").arg(kept)), 1);
    SysConfigCache[97] = false;
}

// The amount band of an automatic-discount card (100-500 at 90): with item 150 the card's
// accumulated consumption counts with the bill, without it the bill alone.
TEST_F(RetailTender, TheAmountBandWithAndWithoutTheCardsAccumulatedSum)
{
    struct Case
    {
        bool item150;
        double accumulated;
        const char* ware;
        int discount;
    } cases[] = {
        {false, 0, "C300", 90}, {false, 250, "C60", 100}, {true, 250, "C60", 90}, {true, 450, "C60", 100}, {true, 0, "C60", 100},
    };
    for (const Case& k : cases) {
        SysConfigCache[150] = k.item150;
        server.sql(QStringLiteral("UPDATE AAAAACW SET NowSumTo = %1 WHERE CardID = 52").arg(k.accumulated));
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            scan(f, QString::fromLatin1(k.ware));
            ASSERT_TRUE(f->UseMemberCard(QStringLiteral("A52"), false, true));
            EXPECT_EQ(f->VIPDiscount, k.discount) << k.item150 << " " << k.accumulated << " " << k.ware;
            EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColDiscount, 1).toDouble(), k.discount / 100.0)
                << k.item150 << " " << k.accumulated << " " << k.ware;
        }));
    }
    SysConfigCache[150] = false;
}

// Item 159: a sale on a discount card, once it is kept, opens the member's message to the holder's
// phone; a sale that is refused sends none.
TEST_F(RetailTender, AKeptCardSaleOpensTheMembersMessage)
{
    SysConfigCache[159] = true;
    server.sql(QStringLiteral("UPDATE AAAAACW SET HolderTel = '13800000000', HolderName = '会员甲' WHERE CardID = 50"));
    struct Shown
    {
        QString phone, text;
        int keptThen = -1;
    };
    QList<Shown> shown;
    SmsWindowShownProc = [&](TfrmEditSMSSendSmall* w) { shown.append({w->edtMovePhone->text(), w->mMessage->toPlainText(), records()}); };
    struct Case
    {
        const char* paid;   // the money typed
        bool kept;
    } cases[] = {{"50", false}, {"95", true}};
    for (const Case& k : cases) {
        shown.clear();
        const int before = records();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            seam::queueAnswer(QStringLiteral("D50"));
            QTest::keyClick(f, Qt::Key_F4);
            scan(f, QStringLiteral("C100"));
            f->money_edit->setText(QString::fromLatin1(k.paid));
            askedTexts();
            QTest::keyClick(f, Qt::Key_F10);
            askedTexts();
        })) << k.paid;
        EXPECT_EQ(records() - before, k.kept ? 1 : 0) << k.paid;
        if (!k.kept) {
            EXPECT_TRUE(shown.isEmpty()) << k.paid;
            continue;
        }
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].phone, QStringLiteral("13800000000"));
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("D50"))) << shown[0].text.toStdString();
        EXPECT_EQ(shown[0].keptThen, before + 1) << "the message follows the kept sale";
    }
    SmsWindowShownProc = nullptr;
    SysConfigCache[159] = false;
}

// Money typed into 收款金额 in single-account mode: the change follows every edit, the prompt
// ("零售收款提示") and the customer display (lamp 4) show it, and the stored receipt is the net
// receipt, not the money received.
TEST_F(RetailTender, TypedMoneyShowsItsChangeOnTheTillThePromptAndTheDisplay)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, PriceRetail, CostingMode) VALUES "
                              "('W5', '00000', 'C2630', '二六三', '个', 26.3, 0), ('W6', '00000', 'C70', '七十品', '个', 70, 0)"));
    testkit::PtyPair pty;
    {
        TIniFile ini(ClientIniFile());
        ini.WriteString(QStringLiteral("PortMap"), QStringLiteral("Com2"), pty.slavePath());
        ini.WriteString(QStringLiteral("LineDisplay"), QStringLiteral("Port"), QStringLiteral("Com2"));
        ini.WriteString(QStringLiteral("LineDisplay"), QStringLiteral("Baud"), QStringLiteral("2400"));
    }
    RecreatePosDevices();
    ASSERT_TRUE(LineDisplay && LineDisplay->IsOpen());
    struct Case
    {
        const char* ware;
        const char* typed;
        const char* change, *net;
    } cases[] = {{"C2630", "30", "3.70", "26.30"}, {"C70", "100", "30.00", "70.00"}};
    QStringList prompt;
    QString title;
    retail::MoneyBoxShownHook = [&](TfrmBillRetailMoneyBox* b) {
        title = b->windowTitle();
        prompt = QStringList{b->lblRealGather->text(), b->lblGather->text(), b->lblChange->text()};
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.ware);
        sent.clear();
        QByteArray display;
        QString changeShown;
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            scan(f, QString::fromLatin1(k.ware));
            f->money_edit->setFocus();
            f->money_edit->selectAll();
            QTest::keyClicks(f->money_edit, QString::fromLatin1(k.typed));
            EXPECT_DOUBLE_EQ(f->lblChange->text().toDouble(), QString::fromLatin1(k.change).toDouble()) << "as it is typed";
            EXPECT_DOUBLE_EQ(f->lblFactSumTo->text().toDouble(), QString::fromLatin1(k.net).toDouble());
            changeShown = f->lblChange->text();
            pty.readAll();
            askedTexts();
            QTest::keyClick(f->money_edit, Qt::Key_Return);   // Enter in 收款金额 saves
            EXPECT_EQ(askedTexts(), QStringList());
            display = pty.readAll();
        }));
        EXPECT_EQ(title, QStringLiteral("零售收款提示"));
        ASSERT_EQ(prompt.size(), 3);
        EXPECT_DOUBLE_EQ(prompt[0].toDouble(), QString::fromLatin1(k.net).toDouble());
        EXPECT_DOUBLE_EQ(prompt[1].toDouble(), QString::fromLatin1(k.typed).toDouble());
        EXPECT_DOUBLE_EQ(prompt[2].toDouble(), QString::fromLatin1(k.change).toDouble());
        const QByteArray lamp4 = QByteArray("\x1bQA") + changeShown.toLatin1() + "\x0d\x1bs4";
        EXPECT_TRUE(display.contains(lamp4)) << display.toHex().constData();
        ASSERT_EQ(sent.size(), 1);
        EXPECT_DOUBLE_EQ(sent[0].amount, QString::fromLatin1(k.net).toDouble()) << "the receipt is the net receipt";
    }
    FreePosDevices();
}

// The server killed (SIGKILL) at each point of a save, started again on the same data, and the
// cashier doing what the till says ("与服务器的连接中断，本单已保留，恢复后请重新保存": the same key
// again): before the seal's commit, after it (before its answer), after option 1's post, after the
// seal of its copy, after a hang-up's seal. Each sale is kept exactly once (one record, one posted
// sale bill with its one copy, one hung-up bill), numbers stay unique and nothing stays open.
TEST_F(RetailTender, AServerKilledAtEachPointOfASaveKeepsTheSaleOnceWhenTheCashierSavesAgain)
{
    struct Case
    {
        const char* fault;
        int option;          // -1: the hang-up (F8)
        bool keptByTheDeath; // the first attempt had committed
    } cases[] = {
        {"retail-seal-before-commit", 0, false}, {"retail-seal-after-commit", 0, true}, {"retail-post-after-commit", 1, true},
        {"retail-seal-after-commit", 1, true},   {"retail-seal-after-commit", 2, true}, {"retail-seal-after-commit", -1, true},
    };
    stockForPostedSales();
    if (HasFatalFailure())
        return;
    // Back in as the till's operator of its company after every restart.
    testkit::ClientLogin as;
    as.person = GetOperatorID();
    as.company = GetCompanyID();
    SysConfigCache[97] = true;   // drafts allowed (option 2)
    auto count = [&](const char* sql) { return int(q(QLatin1String(sql))); };
    for (const Case& k : cases) {
        const std::string what = std::string(k.fault) + " option " + std::to_string(k.option);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QString::number(std::max(k.option, 0)), QString()), 0) << what;
        const int records0 = records(), hung0 = count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4"),
                  posted0 = count("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2"),
                  drafts0 = count("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 1"),
                  copies0 = count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = -100");
        server.stop();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_FAULT"), QLatin1String(k.fault));
        auto dying = std::make_unique<testkit::ServerProcess>(QStringLiteral(TARVO_SERVER_BIN), server.dataDir(), server.port(),
                                                              QStringList{}, env);
        ASSERT_EQ(dying->port, server.port()) << what;
        // The server process asks for the operator's password, as a real one does.
        ASSERT_TRUE(testkit::logInThrough(*DataModule1, server.port(), as)) << what;
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("C60"));
            const QString key = f->SaleKey;
            ASSERT_FALSE(key.isEmpty());
            askedTexts();
            QTest::keyClick(f, k.option < 0 ? Qt::Key_F8 : Qt::Key_F10);
            EXPECT_TRUE(askedTexts().contains(QStringLiteral("与服务器的连接中断，本单已保留，恢复后请重新保存"))) << what;
            ASSERT_EQ(f->Rows[1].WareID, QStringLiteral("W2")) << what << ": the bill stays on the till";
            EXPECT_EQ(f->SaleKey, key) << what << ": the same sale";
            EXPECT_TRUE(dying->waitDead()) << what;
            dying.reset();
            ASSERT_TRUE(server.start()) << what;
            ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as)) << what;
            // The cashier saves (or hangs up) again, as the till said.
            QTest::keyClick(f, k.option < 0 ? Qt::Key_F8 : Qt::Key_F10);
            askedTexts();
            EXPECT_EQ(f->Rows[1].WareID, QString()) << what << ": done, the next bill open";
            EXPECT_NE(f->SaleKey, key) << what << ": the next sale has its own key";
        })) << what;
        EXPECT_EQ(records() - records0, k.option == 0 ? 1 : 0) << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4") - hung0, k.option < 0 ? 1 : 0) << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2") - posted0, k.option == 1 ? 1 : 0) << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = -100") - copies0, k.option == 1 ? 1 : 0) << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 1") - drafts0, k.option == 2 ? 1 : 0) << what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABG S WHERE S.BillType = 115 AND S.Draft = 2 AND NOT EXISTS (SELECT 1 FROM AAAAABK K "
                        "WHERE K.BillID = S.BackBillID AND K.BakBillID = S.BillID AND K.Draft = -100)"),
                  0)
            << what << ": every posted sale linked to its copy";
        EXPECT_EQ(count("SELECT COUNT(*) FROM tv_pending") + count("SELECT COUNT(*) FROM AAAAABK WHERE Draft >= 900") +
                      count("SELECT COUNT(*) FROM AAAAABG WHERE Draft >= 900 OR (Draft = 3 AND IsRetailBill = 1)"),
                  0)
            << what << ": nothing open";
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT Number FROM AAAAABK WHERE Draft IN (3, 4) AND Number <> '' GROUP BY Number "
                        "HAVING COUNT(*) > 1)"),
                  0)
            << what << ": numbers unique";
        retailjournal::TJournal none;
        EXPECT_FALSE(retailjournal::Read(GetLoginDBName(), none)) << what;
        if (HasFailure())
            break;
    }
    SysConfigCache[97] = false;
}

// A card in use (its holder's name long) shows its panel no wider than the pay panel: the grid
// keeps its width, so its last column (备注) stays in view. Screenshots of the till with the card
// and with typed money's change, and of the payment prompt.
TEST_F(RetailTender, ACardInUseKeepsTheGridsColumnsInView)
{
    server.sql(QStringLiteral("UPDATE AAAAACW SET HolderName = '一位名字特别特别长的会员卡持卡人先生', HolderTel = '13800000000' WHERE CardID = 50"));
    const QString dir = QDir::temp().filePath(QStringLiteral("merx-till-sale-key-shots"));
    QDir().mkpath(dir);
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        f->setGeometry(QRect(0, 0, 1366, 768));
        QApplication::processEvents();
        const int grid = f->MainGrid->width();
        const int memo = f->MainGrid->IndexOfColID(BillColMemo);
        seam::queueAnswer(QStringLiteral("D50"));
        QTest::keyClick(f, Qt::Key_F4);
        const QStringList said = askedTexts();
        ASSERT_TRUE(f->pnlCardInfo->isVisible()) << said.join(QLatin1Char('|')).toStdString();
        scan(f, QStringLiteral("C100"));
        QApplication::processEvents();
        EXPECT_LE(f->pnlCardInfo->width(), 380);
        EXPECT_EQ(f->MainGrid->width(), grid) << "the grid keeps its width";
        EXPECT_TRUE(f->rect().contains(QRect(f->pnlCardInfo->mapTo(f, QPoint(0, 0)), f->pnlCardInfo->size())));
        if (memo > 0)
            EXPECT_GT(f->MainGrid->ColWidths(memo), 0);
        f->grab().save(dir + QStringLiteral("/card-in-use-1366x768.png"));
        f->money_edit->setFocus();
        f->money_edit->selectAll();
        QTest::keyClicks(f->money_edit, QStringLiteral("200"));
        QApplication::processEvents();
        f->grab().save(dir + QStringLiteral("/typed-money-change.png"));
        // The whole screen: the main window behind, the till in front.
        QPixmap screen(1366, 768);
        screen.fill(Qt::white);
        {
            QPainter p(&screen);
            if (QWidget* w = m_session ? m_session->Main() : nullptr)
                p.drawPixmap(0, 0, w->grab());
            p.drawPixmap(f->pos(), f->grab());
        }
        screen.save(dir + QStringLiteral("/main-window-with-till.png"));
    }));
    TfrmBillRetailMoneyBox box;
    box.lblRealGather->setText(QStringLiteral("26.30"));
    box.lblGather->setText(QStringLiteral("30.00"));
    box.lblChange->setText(QStringLiteral("3.70"));
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.windowTitle(), QStringLiteral("零售收款提示"));
    box.grab().save(dir + QStringLiteral("/payment-prompt.png"));
}

// 200 sales of a seeded walk (cash sales kept as records or posted at once, returns, a bill hung
// up, recalled and sold), the server killed at a random point of about one in three (inside a
// money row, before or after a seal's commit, after the post's): the cashier does what the till
// says, once the server is back. Each sale is kept exactly once, nothing stays open or hung up,
// every posted sale has its one copy, and the books hold.
TEST_F(RetailTender, TwoHundredSalesWithRandomKillsAreEachKeptOnce)
{
    stockForPostedSales();
    if (HasFatalFailure())
        return;
    testkit::ClientLogin as;
    as.person = GetOperatorID();
    as.company = GetCompanyID();
    const auto recall = LoadRetailDraftProc;
    LoadRetailDraftProc = [this](const QString&, int) {
        return int(q(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 4")));
    };
    enum Kind { Record, PostedAtOnce, Return, HangUpAndRecall };
    std::mt19937 walk(20261228);
    int want[4] = {0, 0, 0, 0}, kills = 0;
    for (int i = 0; i < 200 && !HasFailure(); ++i) {
        const Kind kind = Kind(walk() % 4);
        const char* faults[] = {"row-1010", "retail-seal-before-commit", "retail-seal-after-commit", "retail-post-after-commit"};
        const bool killed = walk() % 3 == 0;
        const char* fault = killed ? faults[walk() % (kind == PostedAtOnce ? 4 : 3)] : nullptr;
        const std::string what = "sale " + std::to_string(i) + " kind " + std::to_string(int(kind)) + " " + (fault ? fault : "-");
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), kind == PostedAtOnce ? QStringLiteral("1") : QStringLiteral("0"),
                                  QString()),
                  0);
        std::unique_ptr<testkit::ServerProcess> dying;
        if (fault) {
            server.stop();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TARVO_FAULT"), QLatin1String(fault));
            dying = std::make_unique<testkit::ServerProcess>(QStringLiteral(TARVO_SERVER_BIN), server.dataDir(), server.port(),
                                                             QStringList{}, env);
            ASSERT_EQ(dying->port, server.port()) << what;
            ASSERT_TRUE(testkit::logInThrough(*DataModule1, server.port(), as)) << what;
            ++kills;
        }
        // Whatever the till says after a lost answer, the cashier does once the server is back.
        auto press = [&](TfrmBillRetail* f, Qt::Key key) {
            askedTexts();
            QTest::keyClick(f, key);
            if (!askedTexts().contains(QStringLiteral("与服务器的连接中断，本单已保留，恢复后请重新保存")))
                return;
            ASSERT_TRUE(dying) << what << ": lost without a kill";
            EXPECT_TRUE(dying->waitDead()) << what;
            dying.reset();
            ASSERT_TRUE(server.start()) << what;
            ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as)) << what;
            QTest::keyClick(f, key);
            EXPECT_FALSE(askedTexts().contains(QStringLiteral("与服务器的连接中断，本单已保留，恢复后请重新保存"))) << what;
        };
        ASSERT_TRUE(withTill(kind == Return ? 118 : 117, [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("C60"));
            if (kind == HangUpAndRecall) {
                press(f, Qt::Key_F8);
                ASSERT_EQ(f->Rows[1].WareID, QString()) << what << ": hung up";
                QTest::keyClick(f, Qt::Key_F7);
                ASSERT_EQ(f->Rows[1].WareID, QStringLiteral("W2")) << what << ": recalled";
            }
            press(f, Qt::Key_F10);
            EXPECT_EQ(f->Rows[1].WareID, QString()) << what << ": kept";
        })) << what;
        if (dying) {
            // The kill point lay past what this sale reached: the server goes down cleanly.
            dying->kill();
            dying->waitDead();
            dying.reset();
            ASSERT_TRUE(server.start()) << what;
            ASSERT_TRUE(testkit::logInClient(*DataModule1, server, as)) << what;
        }
        ++want[kind];
    }
    LoadRetailDraftProc = recall;
    EXPECT_GT(kills, 40);
    auto count = [&](const char* sql) { return int(q(QLatin1String(sql))); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3 AND BillType = 117"), want[Record] + want[HangUpAndRecall]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3 AND BillType = 118"), want[Return]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 115 AND Draft = 2"), want[PostedAtOnce]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK K JOIN AAAAABG S ON S.BackBillID = K.BillID AND K.BakBillID = S.BillID WHERE "
                    "K.Draft = -100 AND S.Draft = 2"),
              want[PostedAtOnce]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = -100"), want[PostedAtOnce]);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 4"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tv_pending") + count("SELECT COUNT(*) FROM AAAAABK WHERE Draft >= 900") +
                  count("SELECT COUNT(*) FROM AAAAABG WHERE Draft >= 900 OR (Draft = 3 AND IsRetailBill = 1)"),
              0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM AAAAABK K WHERE K.Draft IN (3, -100) AND (SELECT COUNT(*) FROM AAAAAAZ R WHERE R.BillID = "
                    "K.BillID) <> 2"),
              0)
        << "each record whole: its goods row and its receipt";
    EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT Number FROM AAAAABK WHERE Draft = 3 AND Number <> '' GROUP BY BillType, Number "
                    "HAVING COUNT(*) > 1)"),
              0)
        << "numbers unique";
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
}

// The server killed (SIGKILL, in the seal's transaction) after the card paid for an open record:
// when it starts again the record is gone and the card has its value back in the books, owed to
// the chip; the bill stayed on the till, which stores it again once the cashier is back in. The
// sale is kept once, books = the kept charge, and the chip follows at that save's read.
TEST_F(RetailStoredValue, AServerKilledWithAChargeBoundToAnOpenRecordSellsOnce)
{
    const int before = records();
    server.stop();
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_FAULT"), QStringLiteral("retail-seal-before-commit"));
        testkit::ServerProcess dying(QStringLiteral(TARVO_SERVER_BIN), server.dataDir(), server.port(), {}, env);
        ASSERT_EQ(dying.port, server.port()) << dying.firstLine().constData();
        ASSERT_TRUE(testkit::logInClient(*DataModule1, server));
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            takeCard(f);
            seam::queueAnswer(QStringLiteral("123456"));
            enterOnLastRow(f);
            EXPECT_TRUE(askedTexts().contains(QStringLiteral("与服务器的连接中断，本单已保留，恢复后请重新保存")));
            EXPECT_EQ(chipFen(), 4000) << "the chip paid before the seal";
            EXPECT_TRUE(dying.waitDead());
            ASSERT_TRUE(server.start());
            ASSERT_TRUE(testkit::logInClient(*DataModule1, server));
            // Started again and its account set opened: the open record went, its charge came back
            // to the books.
            EXPECT_DOUBLE_EQ(books(), 100);
            EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAABK")), 0);
            EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)), 1);
            ASSERT_EQ(f->Rows[1].WareID, QStringLiteral("W2")) << "the bill stays on the till";
            seam::queueAnswer(QStringLiteral("123456"));
            enterOnLastRow(f);
            askedTexts();
            EXPECT_EQ(f->Rows[1].WareID, QString()) << "sold";
        }));
    }
    EXPECT_EQ(records() - before, 1);
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    const qint64 rec = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3")).toLongLong();
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE CardID = %1 AND BillID = %2").arg(card).arg(rec)), -60)
        << "books = the kept sale's charge";
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)), 0);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0);
}

// The server killed after the seal of a sale paid by the card committed, before its answer: the
// till says the connection broke and keeps the bill; the cashier saves again once the server is
// back. The till finds the sale kept under its key: no second record, no second charge, chip =
// books = 100 - 60.
TEST_F(RetailStoredValue, AServerKilledAfterTheSealOfACardSaleChargesTheCardOnce)
{
    const int before = records();
    server.stop();
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_FAULT"), QStringLiteral("retail-seal-after-commit"));
        testkit::ServerProcess dying(QStringLiteral(TARVO_SERVER_BIN), server.dataDir(), server.port(), {}, env);
        ASSERT_EQ(dying.port, server.port()) << dying.firstLine().constData();
        ASSERT_TRUE(testkit::logInClient(*DataModule1, server));
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            takeCard(f);
            seam::queueAnswer(QStringLiteral("123456"));
            enterOnLastRow(f);
            EXPECT_TRUE(askedTexts().contains(QStringLiteral("与服务器的连接中断，本单已保留，恢复后请重新保存")));
            EXPECT_TRUE(dying.waitDead());
            ASSERT_TRUE(server.start());
            ASSERT_TRUE(testkit::logInClient(*DataModule1, server));
            EXPECT_EQ(records() - before, 1) << "kept by the seal that died before its answer";
            ASSERT_EQ(f->Rows[1].WareID, QStringLiteral("W2")) << "the bill stays on the till";
            seam::queueAnswer(QStringLiteral("123456"));
            enterOnLastRow(f);
            askedTexts();
            EXPECT_EQ(f->Rows[1].WareID, QString()) << "done";
        }));
    }
    EXPECT_EQ(records() - before, 1);
    EXPECT_DOUBLE_EQ(books(), 40);
    EXPECT_EQ(chipFen(), 4000);
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 3").arg(card)), 1) << "one charge";
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind IN (4, 5)").arg(card)), 0) << "nothing given back";
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM tv_pending")), 0);
}

// The payment library itself (libTillbridge in the program folder, against a loopback relay): a
// library charge in multi-account mode asks the due amount less the cash typed, lands in its row
// with the pay id in the memo and locks the bill; the refund goes back through the relay and the
// money into cash; the sale then stores what is left, once.
TEST_F(RetailTender, TheRealPaymentLibraryChargesAndRefundsThroughItsRelay)
{
    CodeBarPayProc = m_pay;   // the installed binding, not a stand-in
    CancelPayProc = m_cancel;
    testkit::LoopServer relay(false);
    relay.script("/kovrel/alismq.do", {"{\"Result\":\"10003\",\"GoodID\":\"1234567890\"}", "{\"Result\":\"10003\",\"GoodID\":\"1234567891\"}"});
    relay.script("/kovrel/alipayfinish.do", {"{\"res\":\"success\",\"alibuyer\":\"b\",\"paymoney\":\"70\"}",
                                             "{\"res\":\"success\",\"alibuyer\":\"b\",\"paymoney\":\"100\"}"});
    relay.script("/kovrel/alisrefundmq.do", {"{\"Result\":\"REFUND_SUCCESS\"}"});
    ASSERT_TRUE(QFile::copy(QStringLiteral(TB_LIBRARY_FILE), QDir(GetExeDir()).filePath(QStringLiteral("libTillbridge.so"))));
    const QString ini = QStringLiteral("[Deployment]\r\nRelayURL=%1\r\nAllowPlainHttp=1\r\nDefaultPrivateKey=%2\r\nDefaultAliPublicKey=PUB\r\n"
                                       "[PDAGATE]\r\nOrderTitle=测试商户\r\n")
                            .arg(relay.base(), protectSecret(QStringLiteral("PRIV")));
    {
        QFile f(QDir(GetExeDir()).filePath(QStringLiteral("wxzvq.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(EncodeGbk(ini));
    }
    const int before = records();
    ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("C100"));
        QTest::keyClick(f, Qt::Key_F1);
        type(f, "0000100003", QStringLiteral("30"));
        askedTexts();
        seam::queueAnswer(QStringLiteral("myok"));   // the library's "paid" note
        QTest::keyClick(f, Qt::Key_Q, Qt::AltModifier);
        const QStringList said = askedTexts();
        ASSERT_EQ(relay.requests(QStringLiteral("/kovrel/alismq.do")).size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("订单支付成功:A1234567890"))) << said.join('|').toStdString();
        EXPECT_EQ(f->NetPayNumber, QStringLiteral("A1234567890"));
        EXPECT_DOUBLE_EQ(amt(f, "000010000400503"), 70.00);
        EXPECT_EQ(f->comment_edit->text(), QStringLiteral("支付单号：A1234567890"));
        scan(f, QStringLiteral("C60"));
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("已经使用手机支付成功，不能再录入商品，可退款后再修改！")));
        // Refunded through the relay: the money back into cash, the bill free again.
        seam::queueAnswer(QStringLiteral("myok"));
        f->tbZvqRefundClick();
        EXPECT_EQ(relay.requests(QStringLiteral("/kovrel/alisrefundmq.do")).size(), 1);
        EXPECT_TRUE(askedTexts().contains(QStringLiteral("支付单号:A1234567890 退款成功！")));
        EXPECT_TRUE(f->NetPayNumber.isEmpty());
        EXPECT_DOUBLE_EQ(amt(f, "0000100003"), 100.00);
        // Charged again for the whole and kept.
        seam::queueAnswer(QStringLiteral("myok"));
        type(f, "0000100003", QStringLiteral("0"));
        QTest::keyClick(f, Qt::Key_Q, Qt::AltModifier);
        askedTexts();
        EXPECT_EQ(f->NetPayNumber, QStringLiteral("A1234567891"));
        EXPECT_DOUBLE_EQ(amt(f, "000010000400503"), 100.00);
        enterOnLastRow(f);
        askedTexts();
        EXPECT_EQ(f->Rows[1].WareID, QString()) << "kept";
    }));
    ASSERT_EQ(records() - before, 1);
    const QString rec = QStringLiteral("(SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3)");
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT NetPayNumber FROM AAAAABK WHERE BillID = ") + rec).toString(), QStringLiteral("A1234567891"));
    EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SumTo FROM AAAAAAZ WHERE Orientation = 1010 AND AccountID = '000010000400503' AND BillID = ") + rec),
                     100);
    EXPECT_EQ(relay.requests(QStringLiteral("/kovrel/alismq.do")).size(), 2);
}

// The wallets' keys are opened only to a session that logged in with its password: the till by
// itself on such a session.
class RetailWallets : public RetailTender
{
protected:
    bool inMainWindow() const override { return false; }
};

// The wallets' own dialogs against loopback HTTPS gateways that sign their answers: Alipay offered
// the due amount less the rounding-off, WeChat Pay the due amount; each lands in its receiving
// account's row, locks the bill, and the sale keeps it once, as the gateway charged it.
TEST_F(RetailWallets, TheWalletDialogsChargeTheirGatewaysAndTheSaleKeepsIt)
{
    ShowAliPay = m_ali;   // the installed dialogs, not stand-ins
    ShowWeiXinPay = m_wx;
    testkit::LoopServer gateway(true);
    EVP_PKEY* merchant = EVP_RSA_gen(1024);
    EVP_PKEY* alipay = EVP_RSA_gen(1024);
    const QString wxKey = QStringLiteral("MixedCase-KeyXyZ");
    auto writeFile = [](const QString& name, const QByteArray& data) {
        QFile f(QDir(GetExeDir()).filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    };
    ASSERT_TRUE(writeFile(QStringLiteral("rsa_private_key.pem"), wallettest::pemOf(merchant, true)));
    ASSERT_TRUE(writeFile(QStringLiteral("alipay_public_key.pem"), wallettest::pemOf(alipay, false)));
    wallettest::aimWalletsAt(gateway.base(), gateway.caFile(), wxKey);
    QStringList charged;   // what each gateway was asked to take
    gateway.handle(QStringLiteral("/gateway.do"), [&](const testkit::Request& r, int&, QByteArray& body) {
        QString bizText;
        for (const auto& [name, value] : wallettest::gbkForm(r.body))
            if (name == QLatin1String("biz_content"))
                bizText = value;
        const QJsonObject biz = QJsonDocument::fromJson(bizText.toUtf8()).object();
        charged << QStringLiteral("ali ") + biz.value(QStringLiteral("total_amount")).toString();
        const QByteArray object = EncodeGbk(QStringLiteral("{\"code\":\"10000\",\"msg\":\"Success\",\"out_trade_no\":\"%1\",\"total_amount\":\"%2\"}")
                                                .arg(biz.value(QStringLiteral("out_trade_no")).toString(),
                                                     biz.value(QStringLiteral("total_amount")).toString()));
        body = "{\"alipay_trade_pay_response\":" + object + ",\"sign\":\"" + wallettest::rsaSign(alipay, object) + "\"}";
    });
    gateway.handle(QStringLiteral("/pay/micropay"), [&](const testkit::Request& r, int&, QByteArray& body) {
        QMap<QString, QString> v;
        QString error;
        ParseWeiXinXml(r.body, v, error);
        charged << QStringLiteral("wx ") + v.value(QStringLiteral("total_fee"));
        TWxFields ok{{"return_code", "SUCCESS"}, {"result_code", "SUCCESS"}, {"appid", "wxApp"}, {"mch_id", "Mch01"},
                     {"nonce_str", "n1"}, {"trade_state", "SUCCESS"}, {"total_fee", v.value(QStringLiteral("total_fee"))},
                     {"transaction_id", "4200001"}, {"out_trade_no", v.value(QStringLiteral("out_trade_no"))}};
        ok << qMakePair(QStringLiteral("sign"), WeiXinSign(ok, wxKey));
        body = "<xml>";
        for (const auto& f : ok)
            body += "<" + f.first.toUtf8() + "><![CDATA[" + f.second.toUtf8() + "]]></" + f.first.toUtf8() + ">";
        body += "</xml>";
    });
    // The cashier scans the customer's code into the dialog that opens and presses 支付.
    auto scanCodeIntoDialog = [](const char* code) {
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [poll, code] {
            auto* d = qobject_cast<TWalletPayDialog*>(QApplication::activeModalWidget());
            if (!d || !d->btnPay->isEnabled())
                return;
            poll->stop();
            poll->deleteLater();
            d->edtAuthCode->setText(QString::fromLatin1(code));
            // A dialog that stays open (a payment refused) is given up, so the test goes on.
            QTimer::singleShot(5000, d, [d] {
                if (d->isVisible())
                    d->reject();
            });
            d->btnPay->click();
        });
        poll->start();
    };
    struct Case
    {
        const char* name;
        Qt::Key key;
        const char* code;
        const char* rounding;
        const char* account;
        double amount;
        const char* asked;
    } cases[] = {
        {"Alipay", Qt::Key_Z, "280000000001", "0.50", "000010000400501", 99.50, "ali 99.5"},
        {"WeChat Pay", Qt::Key_W, "130000000001", "", "000010000400502", 100.00, "wx 10000"},
    };
    for (const Case& k : cases) {
        charged.clear();
        const int before = records();
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("C100"));
            if (*k.rounding)
                f->edtRasureChiao->setText(QString::fromLatin1(k.rounding));
            askedTexts();
            scanCodeIntoDialog(k.code);
            QTest::keyClick(f, k.key, Qt::AltModifier);
            askedTexts();
            EXPECT_EQ(charged, QStringList{QString::fromLatin1(k.asked)}) << k.name;
            EXPECT_TRUE(f->MultiPayMode) << k.name;
            EXPECT_DOUBLE_EQ(amt(f, k.account), k.amount) << k.name;
            EXPECT_TRUE(f->RowsLocked()) << k.name << ": a wallet amount locks the bill";
            enterOnLastRow(f);
            askedTexts();
            EXPECT_EQ(f->Rows[1].WareID, QString()) << k.name << ": kept";
        })) << k.name;
        ASSERT_EQ(records() - before, 1) << k.name;
        EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SumTo FROM AAAAAAZ WHERE Orientation = 1010 AND AccountID = '%1' AND BillID = "
                                          "(SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3)")
                               .arg(QLatin1String(k.account))),
                         k.amount)
            << k.name;
        EXPECT_EQ(charged.size(), 1) << k.name << ": charged once";
    }
    EVP_PKEY_free(merchant);
    EVP_PKEY_free(alipay);
}

// A return posted at once (save option 1) and paid back onto the card (a credit of 60 on 100),
// then reversed from the journal and the reversal undone: the books and the chip follow each
// step, and the card then pays again.
TEST_F(RetailStoredValue, ACardCreditedReturnReversedAndUndoneKeepsBooksAndChipEqual)
{
    purchaseW2();
    ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("1"), QString()), 0);
    ASSERT_TRUE(withTill(118, [&](TfrmBillRetail* f) {
        takeCard(f);
        seam::queueAnswer(QStringLiteral("123456"));
        enterOnLastRow(f);
        const QStringList said = askedTexts();
        EXPECT_EQ(f->Rows[1].WareID, QString()) << said.join('|').toStdString();
    }));
    const qint64 ret = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 116 AND Draft = 2")).toLongLong();
    ASSERT_GT(ret, 0);
    ASSERT_DOUBLE_EQ(books(), 160);
    ASSERT_EQ(chipFen(), 16000);
    ASSERT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND Kind = 8 AND BillID = %2").arg(card).arg(ret)), 1);
    const QString date = server.scalar(QStringLiteral("SELECT substr(Date, 1, 10) FROM AAAAABG WHERE BillID = %1").arg(ret)).toString();
    TFilterRecord filter;
    filter.BeginDate = QDate::fromString(date, Qt::ISODate).addDays(-1);
    filter.EndDate = filter.BeginDate.addDays(2);
    SysConfigCache[44] = true;   // a till's posted bill may be reversed
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 44"));
    TfrmQueryFareCourse* j = ShowBillJournal(405, QLatin1Char('O'), filter, QString(), true);
    ASSERT_TRUE(j);
    auto rowOf = [j](qint64 id) {
        for (int r = 1; r < j->MainGrid->RowCount() && j->IsDataRow(r); ++r)
            if (j->RowBillID(r) == id)
                return r;
        return -1;
    };
    const int r = rowOf(ret);
    ASSERT_GT(r, 0);
    for (int i = 1; i < j->MainGrid->RowCount(); ++i)
        j->MainGrid->SetRowSelected(i, i == r);
    j->MainGrid->SetRow(r);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbRedClick();
    const QStringList reversed = askedTexts();
    EXPECT_DOUBLE_EQ(books(), 100) << "the reversal takes the credit back: " << reversed.join('|').toStdString();
    EXPECT_EQ(chipFen(), 10000);
    const qint64 copy = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Abolish = 'T' AND BillType = 116")).toLongLong();
    ASSERT_GT(rowOf(copy), 0);
    j->MainGrid->SetRow(rowOf(copy));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    j->tbUnRedClick();
    askedTexts();
    EXPECT_DOUBLE_EQ(books(), 160) << "undone: the credit again";
    EXPECT_EQ(chipFen(), 16000);
    j->close();
    SysConfigCache[44] = false;
    EXPECT_EQ(q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)), 0);
}

namespace {

// Reverses Bill from the bill journal (Undo: undoes the reversal of the copy Bill instead), as a
// clerk does with the marked row; what the journal said.
QStringList reverseInJournal(qint64 Bill, bool Undo, const QDate& Day)
{
    TFilterRecord filter;
    filter.BeginDate = Day.addDays(-1);
    filter.EndDate = Day.addDays(1);
    SysConfigCache[44] = true;   // a till's posted bill may be reversed
    TfrmQueryFareCourse* j = ShowBillJournal(405, QLatin1Char('O'), filter, QString(), true);
    if (!j)
        return {QStringLiteral("<no journal>")};
    int row = -1;
    for (int r = 1; r < j->MainGrid->RowCount() && j->IsDataRow(r); ++r)
        if (j->RowBillID(r) == Bill)
            row = r;
    if (row < 0) {
        j->close();
        return {QStringLiteral("<no row>")};
    }
    for (int i = 1; i < j->MainGrid->RowCount(); ++i)
        j->MainGrid->SetRowSelected(i, i == row);
    j->MainGrid->SetRow(row);
    seam::queueAnswer(QStringLiteral("myok"));   // Yes to the question; the notes after it need no answer
    if (Undo)
        j->tbUnRedClick();
    else
        j->tbRedClick();
    QStringList said;
    for (const auto& r : seam::takeAsked())
        said << r.text;
    j->close();
    SysConfigCache[44] = false;
    return said;
}

// The child of the reversal kill test: logs in with the password (the card key needs it) and
// reverses MERX_TILL_REVERSE_BILL from the journal; MERX_FAULT kills it between the server's
// change of the books and the chip's.
TEST(RetailTenderChild, ReversesACardBill)
{
    const QByteArray bill = qgetenv("MERX_TILL_REVERSE_BILL");
    if (bill.isEmpty())
        GTEST_SKIP() << "runs as the reversal kill test's child";
    TDataModule1 dm;
    ASSERT_TRUE(retailtest::startTillChild(dm, qgetenv("MERX_TILL_PORT"), QStringLiteral("00000")));
    QVariant token, result = -1;
    ASSERT_TRUE(dm.TryCall(disp::VerifyPassword, QStringLiteral("00000"), QString(), Var(token), Var(result)) && result.toInt() == 0);
    MemberCardReaderFolder = QStringLiteral(MERX_CARDSIM_FOLDER);
    reverseInJournal(bill.toLongLong(), qgetenv("MERX_TILL_REVERSE_UNDO") == "1", QDate::fromString(QString::fromLatin1(qgetenv("MERX_TILL_REVERSE_DAY")), Qt::ISODate));
    ADD_FAILURE() << "the journal was to be killed between the books and the chip";
    DataModule1 = nullptr;
}

} // namespace

// A card sale posted at once (save option 1, 60 of the card's 100) reversed from the journal, and
// the reversal undone, with the card off the reader at one step or the journal killed between
// the server's change and the chip's: the books change, the server keeps the change owed to the
// chip, and the card's next read at a till writes it before the balance check, so chip = books
// and nothing stays owed.
TEST_F(RetailStoredValue, AReversalTheChipMissedIsWrittenAtTheCardsNextRead)
{
    purchaseW2();
    ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("1"), QString()), 0);
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 44"));   // a till's posted bill may be reversed
    struct Step
    {
        bool undo, off, killed;
    };
    const struct
    {
        const char* name;
        QList<Step> steps;
    } cases[] = {
        {"the card off the reader at the reversal", {{false, true, false}}},
        {"the card off the reader at the undoing", {{false, false, false}, {true, true, false}}},
        {"the journal killed after the reversal reached the server", {{false, false, true}}},
        {"the journal killed after the undoing reached the server", {{false, false, false}, {true, false, true}}},
    };
    auto owed = [&] { return q(QStringLiteral("SELECT COUNT(*) FROM AAAAACR WHERE CardID = %1 AND ChipOwed = 1").arg(card)); };
    auto cardOnReader = [&](bool On) {
        const qint64 fen = chipFen();
        QFile f(state);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("present=%1\nnumber=VIP001\nbalance=%2\noverdraft=2000\nkey=%3\nfailwrite=0\n")
                    .arg(On ? 1 : 0)
                    .arg(fen)
                    .arg(cardsimtest::kKey)
                    .toLatin1());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = books();
        ASSERT_EQ(chipFen(), qint64(std::llround(start * 100)));
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            takeCard(f);
            seam::queueAnswer(QStringLiteral("123456"));
            enterOnLastRow(f);
            askedTexts();
            EXPECT_EQ(f->Rows[1].WareID, QString()) << "sold";
        }));
        const qint64 sale = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 115 AND Draft = 2")).toLongLong();
        ASSERT_DOUBLE_EQ(books(), start - 60);
        const QDate day = QDate::fromString(server.scalar(QStringLiteral("SELECT substr(Date, 1, 10) FROM AAAAABG WHERE BillID = %1").arg(sale)).toString(),
                                            Qt::ISODate);
        double expected = start - 60;
        qint64 chipAfter = chipFen();
        for (const Step& s : c.steps) {
            const qint64 bill = s.undo ? server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Abolish = 'T' AND BillType = 115")).toLongLong()
                                       : sale;
            ASSERT_GT(bill, 0);
            expected += s.undo ? -60 : 60;
            if (s.off)
                cardOnReader(false);
            if (s.killed) {
                bool crashed = false;
                ASSERT_TRUE(retailtest::runTillChild(server.port(), server.accountSet(), server.edition(), GetCompanyID(),
                                                     QStringLiteral("card-server-changed"), QStringLiteral("RetailTenderChild.ReversesACardBill"),
                                                     crashed,
                                                     {{QStringLiteral("MERX_TILL_REVERSE_BILL"), QString::number(bill)},
                                                      {QStringLiteral("MERX_TILL_REVERSE_UNDO"), s.undo ? QStringLiteral("1") : QStringLiteral("0")},
                                                      {QStringLiteral("MERX_TILL_REVERSE_DAY"), day.toString(Qt::ISODate)},
                                                      {QStringLiteral("MERX_CARDSIM_STATE"), state}}));
                ASSERT_TRUE(crashed) << "killed between the books and the chip";
            } else {
                const QStringList said = reverseInJournal(bill, s.undo, day);
                EXPECT_EQ(said.contains(QStringLiteral("储值卡金额没有写入卡内,将在此卡下次读卡时写入！")), s.off) << said.join('|').toStdString();
            }
            if (s.off)
                cardOnReader(true);
            EXPECT_DOUBLE_EQ(books(), expected) << (s.undo ? "undone" : "reversed");
            if (s.off || s.killed) {
                EXPECT_EQ(chipFen(), chipAfter) << "the chip missed it";
                EXPECT_EQ(owed(), 1) << "owed to the chip";
            } else {
                chipAfter = qint64(std::llround(expected * 100));
                EXPECT_EQ(chipFen(), chipAfter) << "the chip followed";
                EXPECT_EQ(owed(), 0);
            }
        }
        // The card's next read at a till: the chip is written before the balance check.
        ASSERT_TRUE(withTill(117, [&](TfrmBillRetail* f) {
            takeCard(f);
            EXPECT_DOUBLE_EQ(f->edtCardOdd->text().toDouble(), expected);
        }));
        EXPECT_EQ(chipFen(), qint64(std::llround(expected * 100)));
        EXPECT_EQ(owed(), 0);
        EXPECT_DOUBLE_EQ(q(QStringLiteral("SELECT SUM(SumTo) FROM AAAAACR WHERE CardID = %1").arg(card)), expected);
        EXPECT_DOUBLE_EQ(books(), expected);
        // Topped up to 100 again (the chip follows) for the next case's sale.
        if (expected < 100) {
            TfrmEditCardAddMoney t(1);
            t.edtCardNo->setText(QStringLiteral("VIP001"));
            t.edtAmount->setText(QString::number(100 - expected));
            ASSERT_TRUE(t.Save());
            ASSERT_EQ(chipFen(), 10000);
        }
    }
}
