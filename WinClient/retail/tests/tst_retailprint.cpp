// The till's receipt, drawer and commands on a real TarvoServer, the till opened from the main
// window: the text receipt byte for byte (GBK) in the file the receipt port is mapped to and as
// raw jobs to the stand-in lp; the report tool's datasets as a recording print menu receives
// them; the drawer on the display's pseudo-terminal once per kept sale or return and never for a
// hang-up or an empty bill; a till killed between the seal and the print offering the receipt
// once on restart; and the row and toolbar commands with their edge cases and the pay lock.
#include "BillFormContract.h"
#include "CodePage.h"
#include "FakeLp.h"
#include "MainWindow.h"
#include "PosDriver.h"
#include "PtyPair.h"
#include "TempHome.h"
#include "helper_retail.h"
#include "helper_tillchild.h"
#include "uBill_Retail.h"
#include "uBillRows.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uExEdit.h"
#include "uIniFile.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uPickerServices.h"
#include "uPosPrinter.h"
#include "uPrintTypes.h"
#include "uRetailConfigRules.h"
#include "uRetailReceipt.h"
#include "uSetupElectronicScale.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "ClientDataSet.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The till's receipt template: the row count, each row's number, name, quantity and price, the
// tenders (银行存款's tag from its search code, YXCK) and the points, and a line without a marker.
const char* const kTemplate = "#H[BillNumber];[BillRowCount]\r\n"
                              "a note for the template's author\r\n"
                              "#D[LineNO];[LongName]  ;[Quantity];[Price]\r\n"
                              "#F[PAY_XJ];[PAY_YXCK]  ;[HSUMIHTL];[SURIHTL]\r\n";

// The print menu of the report tool as a recorder: each print asks the till's before-print event
// and keeps what it handed over.
struct TRecordingMenu : TPrintPopupMenu
{
    using TPrintPopupMenu::TPrintPopupMenu;
    struct Print
    {
        QStringList names;
        QList<QStringList> fields;
        TPrintIDInfo id;
    };
    static QList<Print>& prints()
    {
        static QList<Print> p;
        return p;
    }
    void MenuClick(QAction*) override
    {
        if (OnBeforePrint && !OnBeforePrint(this))
            return;
        Print p;
        p.id = PrintIDInfo;
        for (const TPrintDataSet& d : PrintDataSets) {
            p.names << d.TableName;
            QStringList f;
            for (int i = 0; i < d.DataSet->FieldCount(); ++i)
                f << d.DataSet->Fields(i)->FieldName();
            p.fields << f;
        }
        prints() << p;
    }
    int StyleNo() const override { return 1; }
};

class RetailPrint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '门店仓');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C1', '00000', '散客', 0);"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0, PriceRetail, CostingMode) VALUES "
            "('W1', '00000', 'A01', '可乐', '瓶', 3.5, 0), ('W2', '00000', 'A02', '面包', '个', 10, 0), "
            "('W3', '00000', 'A03', '矿泉水', '瓶', 2, 0), ('W4', '00000', 'A04', '手机', '台', 100, 0);"
            "UPDATE AAAAAFT SET StrictSerial = 1 WHERE SelfID = 'W4';"
            "UPDATE AAAAAAC SET ForRetail = 1 WHERE SelfID IN ('0000100003', '0000100004');"
            "INSERT INTO AAAAACZ (MemberTypeID, MemberTypeName, Discount, AutoDiscount, IsSaveCard, SetPerMoney, SetIntegral, SetBaseMoney) "
            "VALUES (2, '积分卡', 100, 0, 0, 1, 1, 0);"
            "INSERT INTO AAAAACW (CardID, CardNo, MemberTypeID, ClientID, IntegralLastSumTo) VALUES (60, 'M60', 2, 'C1', 0);"));
        const QString section = RetailAccountSection();
        WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
        WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("0"), QString()), 0);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), QString()), 0);
        for (const char* name : {"Report/零售单.txt", "Report/零售退货单.txt"})
            m_home.write(QString::fromUtf8(name), EncodeGbk(QString::fromUtf8(kTemplate)));
        printer(1, 1);
        TIniFile ini(ClientIniFile());
        ini.WriteString(QStringLiteral("PortMap"), QStringLiteral("LPT1"), receiptPath());
        ini.WriteString(QStringLiteral("PortMap"), QStringLiteral("Com2"), m_display.slavePath());
        ini.WriteString(QStringLiteral("LineDisplay"), QStringLiteral("Port"), QStringLiteral("Com2"));
        ini.WriteString(QStringLiteral("LineDisplay"), QStringLiteral("Baud"), QStringLiteral("9600"));
        ini.WriteString(QStringLiteral("CashBox"), QStringLiteral("Port"), kDrawerByDisplay);
        RecreatePosDevices();
        ASSERT_TRUE(LineDisplay && LineDisplay->IsOpen());
        m_saved108 = SysConfigCache[108];
        m_saved109 = SysConfigCache[109];
        m_draftProc = LoadRetailDraftProc;
        seam::takeAsked();
    }
    void TearDown() override
    {
        WaitPrintQueuesIdle(5000);
        seam::onAsk(nullptr);
        SysConfigCache[108] = m_saved108;
        SysConfigCache[109] = m_saved109;
        LoadRetailDraftProc = m_draftProc;
        FreePosDevices();
        m_session.reset();
    }
    QString receiptPath() const { return m_home.file(QStringLiteral("receipt.txt")); }
    // Kind 0 report tool, 1 the port, 2 raw jobs; copies.
    static void printer(int Kind, int Copies, int Decimals = 2)
    {
        WriteClientIni(QStringLiteral("RETAIL_PrInterType"), QString::number(Kind), QStringLiteral("RetailConfig"));
        WriteClientIni(QStringLiteral("RETAIL_PosPrInterPort_ID"), Kind == 2 ? QStringLiteral("POS58") : QStringLiteral("LPT1"),
                       QStringLiteral("RetailConfig"));
        WriteClientIni(QStringLiteral("RETAIL_PosPrintDeal"), QString::number(Copies), QStringLiteral("RetailConfig"));
        WriteClientIni(QStringLiteral("RETAIL_PosPrInter_SumTo_Zero"), QString::number(Decimals), QStringLiteral("RetailConfig"));
    }
    // Every question answered with OK.
    static void answerAllOk()
    {
        seam::onAsk([](const seam::ModalRequest&) {
            if (seam::pendingAnswers() == 0)
                seam::queueAnswer(QStringLiteral("myok"));
        });
    }
    static QStringList asked()
    {
        QStringList t;
        for (const auto& a : seam::takeAsked())
            t << a.text;
        return t;
    }
    // The till of the type in the main window's modal run; Body runs inside it, then it closes
    // without saving what is left.
    bool till(int Type, const std::function<void(TfrmBillRetail*)>& Body, int ID = 0, char Mode = 'X')
    {
        return tillFrom([&] { OpenRetailBillProc(Type, ID, QLatin1Char(Mode), QLatin1Char('B'), {}); }, Body);
    }
    // The till that Open brings up (one other than Outer, which stays open behind it).
    static bool tillFrom(const std::function<void()>& Open, const std::function<void(TfrmBillRetail*)>& Body,
                         TfrmBillRetail* Outer = nullptr)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmBillRetail* f = BillRetailForm;
            if (ran || !f || f == Outer || !f->isVisible() || QApplication::activeModalWidget() != f)
                return;
            ran = true;
            poll.stop();
            f->activateWindow();
            QApplication::processEvents();
            Body(f);
            f->NetPayNumber.clear();
            seam::onAsk([](const seam::ModalRequest&) {
                if (seam::pendingAnswers() == 0)
                    seam::queueAnswer(QStringLiteral("myignore"));   // 否: close without saving
            });
            f->close();
            seam::onAsk(nullptr);
        });
        poll.start();
        Open();
        poll.stop();
        return ran;
    }
    static void scan(TfrmBillRetail* f, const QString& Code)
    {
        f->EditName->setFocus();
        f->EditName->clear();
        for (QChar ch : Code)
            QTest::keyClick(f->EditName, ch.toLatin1());
        QTest::keyClick(f->EditName, Qt::Key_Return);
    }
    // Three wares (the fourth row stays empty), the handler, the money received.
    static void sell(TfrmBillRetail* f, const QString& Money = QStringLiteral("20"))
    {
        for (const char* code : {"A01", "A02", "A03"})
            scan(f, QLatin1String(code));
        f->HandlerID = QStringLiteral("E1");
        f->edtBillNumber->setText(QStringLiteral("LS001"));
        f->money_edit->setText(Money);
        f->RecalcChange();
    }
    static int usedRows(TfrmBillRetail* f)
    {
        int n = 0;
        for (size_t r = 1; r < f->Rows.size(); ++r)
            n += f->Rows[r].WareID.isEmpty() ? 0 : 1;
        return n;
    }
    QByteArray receipt()
    {
        EXPECT_TRUE(WaitPrintQueuesIdle(5000));
        QFile f(receiptPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void dropReceipt() { QFile::remove(receiptPath()); }
    // The drawer kicks the display passed on since the last call.
    int drawerKicks() { return int(m_display.readAll().count(QByteArray("\x02M"))); }
    int records() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3 AND BillType IN (117, 118)")).toInt(); }

    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    testkit::PtyPair m_display;
    bool m_saved108 = false, m_saved109 = false;
    std::function<int(const QString&, int)> m_draftProc;
};

// The lines of the template above filled for the three rows.
QByteArray expectedReceipt(const QByteArray& Pays, const QByteArray& Points)
{
    return QByteArray("LS001       3             \r\n") + "1       " + EncodeGbk(QStringLiteral("可乐")) + "        1.00      3.50   \r\n" +
           "2       " + EncodeGbk(QStringLiteral("面包")) + "        1.00      10.00  \r\n" + "3       " +
           EncodeGbk(QStringLiteral("矿泉水")) + "      1.00      2.00   \r\n" + Pays + Points + "\r\n";
}

} // namespace

// The text receipt as the file behind the mapped port and as raw jobs get it: three wares and an
// empty fourth row give three blocks and a row count of 3, numbers with two decimals, the single
// account's [PAY_XJ] (the bank's tag left as written) or both accounts' tags in multi-account
// mode, a new bill's points with its own added and a stored bill's as the card shows them, copies.
TEST_F(RetailPrint, TheTextReceiptByteForByteInTheFileAndAsRawJobs)
{
    testkit::FakeLp lp;
    struct Case
    {
        const char* what;
        int kind, copies;
        bool multi;
        QByteArray pays;
    } cases[] = {
        {"port, one account, two copies", 1, 2, false, "20.00   [PAY_YXCK]  "},
        {"raw jobs, cash and bank", 2, 1, true, "10.50   5.00        "},
    };
    for (const Case& c : cases) {
        printer(c.kind, c.copies);
        dropReceipt();
        const int jobs = int(lp.jobs().size());
        ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
            sell(f);
            // A member card worth 100 points; this bill earns 15.
            f->VIPCardID = 60;
            f->edtCardIntegral->setText(QStringLiteral("100"));
            if (c.multi) {
                QTest::keyClick(f, Qt::Key_F1);
                ASSERT_TRUE(f->MultiPayMode);
                ASSERT_EQ(f->MultiPayGrid->Cells(0, 2), QStringLiteral("银行存款"));
                f->MultiPayGrid->SetCells(1, 1, QStringLiteral("10.5"));
                f->MultiPayGrid->SetCells(1, 2, QStringLiteral("5"));
            }
            seam::takeAsked();
            QTest::keyClick(f, Qt::Key_F12, Qt::ControlModifier);
            EXPECT_EQ(asked(), QStringList()) << c.what;
        })) << c.what;
        const QByteArray one = expectedReceipt(c.pays, "115.00    100.00   ");
        if (c.kind == 1) {
            const QByteArray got = receipt();
            EXPECT_EQ(got, one + one) << c.what << "\n" << got.toStdString() << "\n" << (one + one).toStdString();
        } else {
            ASSERT_TRUE(WaitPrintQueuesIdle(5000));
            const auto all = lp.jobs();
            ASSERT_EQ(all.size(), jobs + 1) << c.what;
            QByteArray raw = one;
            raw.replace("\r\n", "\n");
            EXPECT_EQ(all.last().data, raw) << c.what << "\n" << all.last().data.toStdString() << "\n" << raw.toStdString();
            EXPECT_TRUE(all.last().args.contains(QStringLiteral("POS58")));
        }
    }
    // A stored bill: the points the card shows, nothing added.
    printer(1, 1);
    SysConfigCache[109] = false;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f);
        QTest::keyClick(f, Qt::Key_F10);
        EXPECT_EQ(usedRows(f), 0);
    }));
    const int id = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3")).toInt();
    ASSERT_GT(id, 0);
    dropReceipt();
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        ASSERT_EQ(f->BillID, id);
        EXPECT_EQ(f->PrinterType, 1) << "a viewed bill prints on the till's printer";
        f->VIPCardID = 60;
        f->edtCardIntegral->setText(QStringLiteral("100"));
        QTest::keyClick(f, Qt::Key_F12, Qt::ControlModifier);
    }, id, 'I'));
    const QByteArray got = receipt();
    EXPECT_TRUE(got.contains("100.00    100.00   \r\n")) << got.toStdString();
    // Four decimals: 1.0000.
    printer(1, 1, 4);
    dropReceipt();
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f);
        QTest::keyClick(f, Qt::Key_F12, Qt::ControlModifier);
    }));
    EXPECT_TRUE(receipt().contains("1.0000    3.5000 ")) << "the decimals setting";
}

// 端口打印 (F12) needs the print right and prints only with a text receipt; 打印 (Ctrl+F12) needs
// the right outside the save, prints nothing for an empty bill and opens the drawer only with
// option 108; 钱箱 (F11) opens it through the display with 108 and says why not without.
TEST_F(RetailPrint, ThePrintCommandsTheRightAndTheDrawerByHand)
{
    struct Case
    {
        const char* what;
        int kind;
        bool rows, opt108, right;
        int key;
        Qt::KeyboardModifiers mods;
        bool printed;
        int kicks;
        QString said;
    } cases[] = {
        {"F12, report tool: nothing at all", 0, true, true, true, Qt::Key_F12, Qt::NoModifier, false, 0, QString()},
        {"F12, port", 1, true, true, true, Qt::Key_F12, Qt::NoModifier, true, 0, QString()},
        {"F12 without the right", 1, true, true, false, Qt::Key_F12, Qt::NoModifier, false, 0, QStringLiteral("您没有使用此项功能的权限！")},
        {"打印 with 108", 1, true, true, true, Qt::Key_F12, Qt::ControlModifier, true, 1, QString()},
        {"打印 without 108", 1, true, false, true, Qt::Key_F12, Qt::ControlModifier, true, 0, QString()},
        {"打印 of an empty bill", 1, false, true, true, Qt::Key_F12, Qt::ControlModifier, false, 0,
         QStringLiteral("零售单没有明细数据,不能打印！")},
        {"打印 without the right", 1, true, true, false, Qt::Key_F12, Qt::ControlModifier, false, 0,
         QStringLiteral("您没有使用此项功能的权限！")},
        {"钱箱 with 108", 1, true, true, true, Qt::Key_F11, Qt::NoModifier, false, 1, QString()},
        {"钱箱 without 108", 1, true, false, true, Qt::Key_F11, Qt::NoModifier, false, 0, QStringLiteral("你没有手动开钱箱的权限")},
    };
    for (const Case& c : cases) {
        printer(c.kind, 1);
        dropReceipt();
        SysConfigCache[108] = c.opt108;
        ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
            if (c.rows)
                sell(f);
            drawerKicks();
            seam::takeAsked();
            const QString operatorID = DataModule1->OperatorID;
            if (!c.right)
                DataModule1->OperatorID = QStringLiteral("E1");   // a cashier without rights
            answerAllOk();
            QTest::keyClick(f, Qt::Key(c.key), c.mods);
            seam::onAsk(nullptr);
            DataModule1->OperatorID = operatorID;
            const QStringList said = asked();
            EXPECT_EQ(said, c.said.isEmpty() ? QStringList() : QStringList{c.said}) << c.what;
            EXPECT_EQ(receipt().isEmpty(), !c.printed) << c.what;
            EXPECT_EQ(drawerKicks(), c.kicks) << c.what;
        })) << c.what;
    }
    // 切换自动打印 (Ctrl+P) flips option 109 for this session and says so.
    SysConfigCache[109] = false;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        QTest::keyClick(f, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(SysConfigCache[109]);
        EXPECT_EQ(f->pnlPrintState->text(), QStringLiteral("打印"));
        f->tbChangeAutoPrint->trigger();
        EXPECT_FALSE(SysConfigCache[109]);
        EXPECT_EQ(f->pnlPrintState->text(), QStringLiteral("手工"));
    }));
}

// The drawer opens once for every kept sale and return, with item 109 on (the save's print) and
// off (the save itself), never for a hang-up; with 109 on the receipt prints once, after the seal.
TEST_F(RetailPrint, TheDrawerOpensOncePerKeptSaleOrReturnAndNeverForAHangUp)
{
    SysConfigCache[108] = false;   // the drawer by hand is off: what opens it is the save
    struct Case
    {
        const char* what;
        int type;
        bool opt109;
        int key;
        int kicks;
        bool printed;
    } cases[] = {
        {"sale, 109 on", 117, true, Qt::Key_F10, 1, true},   {"sale, 109 off", 117, false, Qt::Key_F10, 1, false},
        {"return, 109 on", 118, true, Qt::Key_F10, 1, true}, {"return, 109 off", 118, false, Qt::Key_F10, 1, false},
        {"hang-up, 109 on", 117, true, Qt::Key_F8, 0, false}, {"hang-up, 109 off", 117, false, Qt::Key_F8, 0, false},
    };
    for (const Case& c : cases) {
        SysConfigCache[109] = c.opt109;
        dropReceipt();
        const int before = records();
        ASSERT_TRUE(till(c.type, [&](TfrmBillRetail* f) {
            sell(f);
            drawerKicks();
            answerAllOk();
            QTest::keyClick(f, Qt::Key(c.key));
            EXPECT_EQ(usedRows(f), 0) << c.what << ": the next bill is ready";
            EXPECT_EQ(drawerKicks(), c.kicks) << c.what;
            seam::onAsk(nullptr);
        })) << c.what;
        EXPECT_EQ(records() - before, c.key == Qt::Key_F10 ? 1 : 0) << c.what;
        const QByteArray got = receipt();
        EXPECT_EQ(!got.isEmpty(), c.printed) << c.what;
        if (c.printed) {
            EXPECT_EQ(got.count("LS001"), 1) << c.what << ": one receipt";
        }
    }
}

// The report tool's print: the till's datasets by name and field, the grid's ware ids in the
// link grid's 商品ID column, the member block with a card, the merged rows with PrintSumField.
TEST_F(RetailPrint, TheReportToolReceivesTheTillsDatasets)
{
    const auto saved = CreatePrintMenuProc;
    CreatePrintMenuProc = [](QWidget* Owner, TFormMode) -> TPrintPopupMenu* { return new TRecordingMenu(Owner); };
    TRecordingMenu::prints().clear();
    printer(0, 1);
    struct Case
    {
        const char* what;
        bool card, multi;
        QString sumField;
        QStringList names;
    } cases[] = {
        {"no card, no sum field", false, false, QString(), {QStringLiteral("零售单头")}},
        {"a card", true, true, QString(), {QStringLiteral("零售单头"), QStringLiteral("会员信息")}},
        {"a sum field", false, false, QStringLiteral("商品编号"), {QStringLiteral("零售单头"), QStringLiteral("合并明细")}},
    };
    const QStringList head = {QStringLiteral("合计数量"), QStringLiteral("应收金额"), QStringLiteral("优惠"), QStringLiteral("实收金额"),
                              QStringLiteral("整单折扣"), QStringLiteral("抹零优惠"), QStringLiteral("收款金额"), QStringLiteral("找零"),
                              QStringLiteral("实际收款"), QStringLiteral("经手人"), QStringLiteral("卡号")};
    for (const Case& c : cases) {
        ASSERT_EQ(SetServerConfig(QStringLiteral("PrintSumField"), c.sumField, QString()), 0);
        TRecordingMenu::prints().clear();
        ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
            sell(f);
            if (c.card)
                f->VIPCardID = 60;
            if (c.multi)
                QTest::keyClick(f, Qt::Key_F1);
            seam::takeAsked();
            QTest::keyClick(f, Qt::Key_F12, Qt::ControlModifier);
            EXPECT_EQ(asked(), QStringList()) << c.what;
            TStringExGridCore* link = f->MainGrid->LinkGrid();
            ASSERT_TRUE(link);
            EXPECT_EQ(link->Cells(1, 2), QStringLiteral("'W2'")) << c.what;
        })) << c.what;
        ASSERT_EQ(TRecordingMenu::prints().size(), 1) << c.what;
        const auto& p = TRecordingMenu::prints().first();
        EXPECT_EQ(p.names, c.names) << c.what;
        QStringList want = head;
        if (c.multi)
            want << QStringLiteral("多账户_现金") << QStringLiteral("多账户_银行存款") << QStringLiteral("多账户_储值卡");
        EXPECT_EQ(p.fields.value(0), want) << c.what;
        EXPECT_EQ(p.id.BillType, 117);
        EXPECT_EQ(p.id.PersonID, QStringLiteral("E1"));
        EXPECT_EQ(p.id.WareIDList, QStringLiteral("'W1','W2','W3'"));
    }
    ASSERT_EQ(SetServerConfig(QStringLiteral("PrintSumField"), QString(), QString()), 0);
    CreatePrintMenuProc = saved;
}

namespace {

// The child of the kill test below: a till of its own on the parent's server and program folder
// that sells three wares with item 109 on and dies at the point MERX_FAULT names. Skipped unless
// the parent started it.
TEST(RetailPrintTillChild, SellsAndPrints)
{
    const QByteArray port = qgetenv("MERX_TILL_PORT");
    if (port.isEmpty())
        GTEST_SKIP() << "runs as the kill test's child";
    TDataModule1 dm;
    ASSERT_TRUE(retailtest::startTillChild(dm, port, QString::fromLocal8Bit(qgetenv("MERX_TILL_COMPANY"))));
    SysConfigCache[109] = true;
    {
        TfrmBillRetail f;
        f.resize(1024, 768);
        f.show();
        f.OpenMode = QLatin1Char('E');
        f.ReadRetailSettings();
        f.LoadBill(117, 0, QLatin1Char('B'), 0);
        f.HandlerID = QStringLiteral("E1");
        for (const char* code : {"A01", "A02", "A03"}) {
            f.EditName->setText(QString::fromLatin1(code));
            f.EnterWareText();
        }
        f.money_edit->setText(f.lblFactSumTo->text());
        f.tbSaveClick();
    }
    WaitPrintQueuesIdle(5000);
    DataModule1 = nullptr;
}

} // namespace

// A till killed after the seal and before its receipt (at the seal's answer, or with the receipt
// kept and not yet sent): the till opened next finishes the sale once and offers 重打小票; one
// sale stored, one receipt printed, and the reprint carries no drawer command.
TEST_F(RetailPrint, ATillKilledBetweenTheSealAndThePrintOffersTheReceiptOnce)
{
    testkit::FakeLp lp;
    printer(2, 1);
    m_home.write(QStringLiteral("Report/零售单.txt"), EncodeGbk(QString::fromUtf8(kTemplate) + QStringLiteral("#F[OPENBOX]\r\n")));
    // The same configuration as the till that died.
    SysConfigCache[109] = true;
    for (const char* fault : {"receipt-kept", "seal-answered:0"}) {
        const int before = records();
        const int jobs = int(lp.jobs().size());
        bool crashed = false;
        ASSERT_TRUE(retailtest::runTillChild(server.port(), server.accountSet(), server.edition(), GetCompanyID(), QLatin1String(fault),
                                             QStringLiteral("RetailPrintTillChild.*"), crashed))
            << fault;
        EXPECT_TRUE(crashed) << fault;
        EXPECT_EQ(int(lp.jobs().size()), jobs) << fault << ": the dead till printed nothing";
        answerAllOk();
        seam::takeAsked();
        ASSERT_TRUE(till(117, [&](TfrmBillRetail*) {
            EXPECT_TRUE(asked().contains(QStringLiteral("上一张零售单已经保存，小票没有打印，是否重打小票？"))) << fault;
        })) << fault;
        EXPECT_EQ(records() - before, 1) << fault << ": the sale kept once";
        ASSERT_TRUE(WaitPrintQueuesIdle(5000));
        const auto all = lp.jobs();
        ASSERT_EQ(int(all.size()), jobs + 1) << fault << ": one receipt";
        EXPECT_TRUE(all.last().data.startsWith("LS") || all.last().data.contains(EncodeGbk(QStringLiteral("可乐")))) << fault;
        EXPECT_FALSE(all.last().data.contains(DrawerCommand())) << fault << ": the reprint opens no drawer";
        // Offered once: the next till asks nothing; 重打小票 prints it again by hand.
        seam::takeAsked();
        ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
            EXPECT_FALSE(asked().contains(QStringLiteral("上一张零售单已经保存，小票没有打印，是否重打小票？"))) << fault;
            f->tbReprint->trigger();
        })) << fault;
        ASSERT_TRUE(WaitPrintQueuesIdle(5000));
        EXPECT_EQ(int(lp.jobs().size()), jobs + 2) << fault;
        seam::onAsk(nullptr);
    }
}

// The row and toolbar commands: 删除当前行 asks nothing while 删除行 asks; 修改当前行 only for a
// return's batch row; 整单数量倍增 doubles, halves and refuses what is not a whole number; Ctrl+F6
// with item 29 off does nothing; FindEntryWares mode 5 finds nothing; the quantity's double click
// opens the serials only for a strict-serial ware.
TEST_F(RetailPrint, RowCommandsAndTheirEdgeCases)
{
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f);
        // 删除当前行 and 删除行.
        f->MainGrid->SetRow(3);
        seam::takeAsked();
        f->mDeleteRow->trigger();
        EXPECT_EQ(asked(), QStringList());
        EXPECT_EQ(usedRows(f), 2);
        f->MainGrid->SetRow(2);
        seam::queueAnswer(QStringLiteral("myok"));
        f->tbDel->trigger();
        EXPECT_EQ(asked(), QStringList{QStringLiteral("本条商品将被删除，请确认删除！")});
        EXPECT_EQ(usedRows(f), 1);
        // 修改当前行 is not on a sale's menu.
        emit f->GridPopupMenu->aboutToShow();
        EXPECT_FALSE(f->mEditRowData->isVisible());
        // 整单数量倍增.
        struct Q
        {
            const char* typed;
            double quantity;
            bool refused;
        } qs[] = {{"2", 2, false}, {"-2", 1, false}, {"1.5", 1, true}, {"abc", 1, true}, {"0", 1, true}};
        for (const Q& q : qs) {
            seam::takeAsked();
            seam::queueAnswer(QString::fromLatin1(q.typed));
            if (q.refused)
                seam::queueAnswer(QStringLiteral("myok"));
            f->tbBillQtyDoubleClick();
            const QStringList said = asked();
            EXPECT_EQ(said.size(), q.refused ? 2 : 1) << q.typed;
            EXPECT_EQ(said.value(0), QStringLiteral("请输入增加倍数(负数为减少倍数)：")) << q.typed;
            EXPECT_EQ(seam::pendingAnswers(), 0) << q.typed;
            EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), q.quantity) << q.typed;
        }
        // Ctrl+F6 with item 29 off: nothing asked, nothing changed.
        SysConfigCache[29] = false;
        seam::takeAsked();
        QTest::keyClick(f, Qt::Key_F6, Qt::ControlModifier);
        EXPECT_EQ(asked(), QStringList());
        TBaseArray wares;
        EXPECT_FALSE(f->FindEntryWares(QStringLiteral("A01"), 5, wares, false));
        EXPECT_TRUE(wares.empty());
        // The quantity's double click: nothing for a ware without strict serials; the serials
        // (refused while the till stores records) for one with them.
        f->MainGrid->SetRow(1);
        QTest::mouseDClick(f->EditQuantity, Qt::LeftButton);
        EXPECT_EQ(asked(), QStringList());
        scan(f, QStringLiteral("A04"));
        f->MainGrid->SetRow(2);
        seam::queueAnswer(QStringLiteral("myok"));
        QTest::mouseDClick(f->EditQuantity, Qt::LeftButton);
        EXPECT_TRUE(asked().join(QString()).contains(QStringLiteral("商品必须设置零售配置为过帐或草稿模式！")));
    }));
}

// A bill paid by a mobile payment keeps its rows: every command that changes rows says why not
// and changes nothing.
TEST_F(RetailPrint, EveryRowCommandOnAPaidBillIsRefused)
{
    SysConfigCache[29] = true;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f);
        f->NetPayNumber = QStringLiteral("PAY1");
        auto rows = [f] {
            QStringList q;
            for (int r = 1; r <= 4; ++r)
                q << f->MainGrid->GetCellByColID(BillColName, r) + QLatin1Char('=') + f->MainGrid->GetCellByColID(BillColQuantity, r);
            return q;
        };
        const QStringList before = rows();
        const struct
        {
            const char* what;
            std::function<void()> run;
        } commands[] = {
            {"删除当前行", [f] { f->mDeleteRow->trigger(); }},
            {"删除行", [f] { f->tbDel->trigger(); }},
            {"新单", [f] { f->tbiRenewOneBill->trigger(); }},
            {"整单数量倍增", [f] { f->tbBillQtyDouble->trigger(); }},
            {"调零售单", [f] { f->tbInputBill->trigger(); }},
            {"Ctrl+F6", [f] { QTest::keyClick(f, Qt::Key_F6, Qt::ControlModifier); }},
            {"Alt+D", [f] { QTest::keyClick(f, Qt::Key_D, Qt::AltModifier); }},
            {"整单折扣 Enter", [f] {
                 f->edt_DefDiscount->setEnabled(true);
                 f->edt_DefDiscount->setFocus();
                 f->edt_DefDiscount->setText(QStringLiteral("0.5"));
                 QTest::keyClick(f->edt_DefDiscount, Qt::Key_Return);
             }},
        };
        for (const auto& c : commands) {
            f->MainGrid->SetRow(1);
            seam::takeAsked();
            answerAllOk();
            c.run();
            seam::onAsk(nullptr);
            EXPECT_EQ(asked(), QStringList{QStringLiteral("已经使用手机支付成功，不能再录入商品，可退款后再修改！")}) << c.what;
            EXPECT_EQ(rows(), before) << c.what;
        }
    }));
    SysConfigCache[29] = false;
}

// 调零售单 copies a stored bill paid through the payment library into a new bill: no id, no pay
// id, no receipts; a refund from the copy has nothing to refund, and the source keeps its pay id
// and its receipt; the copy is stored as a bill of its own.
TEST_F(RetailPrint, ACopiedBillIsANewBillAndTheSourceKeepsItsPayment)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, ForRetail) VALUES "
                              "('000010000400503', '0000100004', 0, 3, '10403', '联盟支付账户', 1)"));
    SysConfigCache[109] = false;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f, QStringLiteral("15.5"));
        answerAllOk();
        QTest::keyClick(f, Qt::Key_F10);
        seam::onAsk(nullptr);
    }));
    const int source = server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABK WHERE Draft = 3")).toInt();
    ASSERT_GT(source, 0);
    server.sql(QStringLiteral("UPDATE AAAAABK SET NetPayNumber = 'LIB-1' WHERE BillID = %1;"
                              "UPDATE AAAAAAZ SET AccountID = '000010000400503' WHERE BillID = %1 AND Orientation = 1010")
                   .arg(source));
    auto sourceState = [&] {
        return server.scalar(QStringLiteral("SELECT NetPayNumber || '/' || (SELECT COUNT(*) || ':' || SUM(SumTo) FROM AAAAAAZ "
                                            "WHERE BillID = %1 AND Orientation = 1010) FROM AAAAABK WHERE BillID = %1")
                                 .arg(source))
            .toString();
    };
    const QString kept = sourceState();
    ASSERT_TRUE(kept.startsWith(QStringLiteral("LIB-1/1:"))) << kept.toStdString();
    LoadRetailDraftProc = [source](const QString& Mode, int) { return Mode == QLatin1String("D") ? source : 0; };
    int refunds = 0;
    const auto cancel = CancelPayProc;
    CancelPayProc = [&refunds](const QString&, double) {
        ++refunds;
        return true;
    };
    const int before = records();
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        seam::takeAsked();
        f->tbInputBill->trigger();
        EXPECT_EQ(usedRows(f), 3);
        EXPECT_EQ(f->BillID, 0);
        EXPECT_TRUE(f->NetPayNumber.isEmpty());
        EXPECT_FALSE(f->MultiPayMode);
        EXPECT_DOUBLE_EQ(f->money_edit->text().toDouble(), 0) << "money is taken for the copy afresh";
        EXPECT_TRUE(f->comment_edit->text().startsWith(QStringLiteral("原零售单:")));
        f->tbZvqRefundClick();
        EXPECT_EQ(refunds, 0);
        f->HandlerID = QStringLiteral("E1");
        f->money_edit->setText(f->lblFactSumTo->text());
        answerAllOk();
        QTest::keyClick(f, Qt::Key_F10);
        seam::onAsk(nullptr);
        EXPECT_EQ(usedRows(f), 0);
    }));
    CancelPayProc = cancel;
    EXPECT_EQ(records() - before, 1) << "the copy is a bill of its own";
    EXPECT_EQ(sourceState(), kept) << "the source keeps its pay id and receipt";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE NetPayNumber = 'LIB-1'")).toInt(), 1);
}

// How the cashier sees the new items: the till with the print button's arrow, its menu (the
// report tool's items, then 端口打印 and the template), 其它配置 and the grid's menu.
TEST_F(RetailPrint, ScreenshotsOfTheMenus)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("merx-retail-shots"));
    QDir().mkpath(dir);
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f);
        f->setGeometry(QRect(0, 0, 1366, 768));
        QApplication::processEvents();
        EXPECT_TRUE(f->rect().contains(QRect(f->TBToolbar1->mapTo(f, QPoint(0, 0)), f->TBToolbar1->size())));
        f->grab().save(dir + QStringLiteral("/print-till.png"));
        const QStringList printItems = [&] {
            QStringList t;
            for (QAction* a : f->tbPrintPopup->actions())
                if (!a->isSeparator())
                    t << a->text();
            return t;
        }();
        EXPECT_EQ(printItems.mid(printItems.size() - 2), (QStringList{QStringLiteral("端口打印(F12)"), QStringLiteral("端口打印设计")}));
        for (auto [name, menu] : {std::pair{"print-menu", f->tbPrintPopup}, std::pair{"other-menu", f->tbOther->menu()},
                                  std::pair{"grid-menu", f->GridPopupMenu}}) {
            menu->popup(QPoint(200, 100));
            QApplication::processEvents();
            menu->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
            menu->hide();
        }
    }));
}

// 修改当前行 is on the grid's menu only for a return's row costed by its batch ("手工指定法").
TEST_F(RetailPrint, EditRowDataOnlyForAReturnsBatchRow)
{
    const struct
    {
        int type, costing;
        bool shown;
    } cases[] = {{117, 3, false}, {118, 0, false}, {118, 3, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(till(c.type, [&](TfrmBillRetail* f) {
            scan(f, QStringLiteral("A01"));
            f->Rows[1].CostingMode = c.costing;
            f->MainGrid->SetRow(1);
            emit f->GridPopupMenu->aboutToShow();
            EXPECT_EQ(f->mEditRowData->isVisible(), c.shown) << c.type << " " << c.costing;
        }));
    }
}

// A return opened over a sale (Ctrl+F1) prints itself from its own template, not the sale behind it.
TEST_F(RetailPrint, AReturnOverASalePrintsItsOwnBill)
{
    m_home.write(QStringLiteral("Report/零售退货单.txt"), EncodeGbk(QStringLiteral("#H退货[BillRowCount]\r\n#D[LongName]\r\n")));
    dropReceipt();
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* sale) {
        sell(sale);
        seam::queueAnswer(QStringLiteral("myok"));   // the administrator's question of the return
        ASSERT_TRUE(tillFrom([sale] { QTest::keyClick(sale->EditName, Qt::Key_F1, Qt::ControlModifier); },
                             [&](TfrmBillRetail* ret) {
                                 EXPECT_EQ(ret->BillType, 118);
                                 scan(ret, QStringLiteral("A02"));
                                 seam::takeAsked();
                                 QTest::keyClick(ret, Qt::Key_F12, Qt::ControlModifier);
                                 EXPECT_EQ(asked(), QStringList());
                             },
                             sale));
        // Each cell padded to its template width: 18 and 10 bytes.
        EXPECT_EQ(receipt(), EncodeGbk(QStringLiteral("退货1")) + QByteArray(13, ' ') + "\r\n" + EncodeGbk(QStringLiteral("面包")) +
                                 QByteArray(6, ' ') + "\r\n");
        EXPECT_EQ(usedRows(sale), 3) << "the sale behind is as it was";
    }));
}

// The toolbar's and 其它配置's smaller items: browsing closes with the action the opener reads,
// help opens the window's topic, the template editor opens the till's template (or says it is
// missing), the Enter of the rounding-off and of the whole-bill discount, and the query dataset
// starting clean after each close.
TEST_F(RetailPrint, ToolbarItemsAndTheEnterOfTheTotalsEdits)
{
    for (auto [name, action] : {std::pair{"tbLast", 5}, std::pair{"tbNext", 4}}) {
        TfrmBillRetail* seen = nullptr;
        int got = -1;
        ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
            seen = f;
            f->findChild<QAction*>(QLatin1String(name))->trigger();
            got = f->BillAction;
            EXPECT_FALSE(f->isVisible()) << name;
        }));
        EXPECT_EQ(got, action) << name;
        (void)seen;
    }
    QStringList helped, opened;
    const auto help = ShowHtmlHelpProc;
    ShowHtmlHelpProc = [&helped](const QString& t) { helped << t; };
    const auto shell = ShellOpenProc;
    ShellOpenProc = [&opened](const QString& t, const QStringList&) {
        opened << t;
        return true;
    };
    SysConfigCache[11] = SysConfigCache[114] = SysConfigCache[115] = true;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        f->tbHelp->trigger();
        ASSERT_EQ(helped.size(), 1);
        EXPECT_EQ(helped.first(), HelpTopicTarget(QStringLiteral("零售单")));
        f->N3->trigger();
        EXPECT_EQ(opened, QStringList{m_home.file(QStringLiteral("Report/零售单.txt"))});
        sell(f);
        // Rounding-off 0.5 of 15.5: 15 received, the focus on the money.
        f->edtRasureChiao->setFocus();
        f->edtRasureChiao->setText(QStringLiteral("0.5"));
        QTest::keyClick(f->edtRasureChiao, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f->money_edit->text().toDouble(), 15);
        EXPECT_TRUE(f->money_edit->hasFocus());
        // A whole-bill discount of 0.8: every row at 80 %, the focus on the rounding-off.
        f->edt_DefDiscount->setFocus();
        f->edt_DefDiscount->setText(QStringLiteral("0.8"));
        QTest::keyClick(f->edt_DefDiscount, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColDiscount, 2).toDouble(), 0.8);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColDiscountSumTo, 2).toDouble(), 8);
        EXPECT_TRUE(f->edtRasureChiao->hasFocus());
        // The query dataset after a close: no parameters, no filter, no index.
        f->VchDataSet->Close();
        f->VchDataSet->AddFieldDef(QStringLiteral("SelfID"), wire::FieldType::String, 10);
        f->VchDataSet->CreateDataSet();
        f->VchDataSet->Params.ParamByName(QStringLiteral("x")).Value = 1;
        f->VchDataSet->SetIndexFieldNames(QStringLiteral("SelfID"));
        f->VchDataSet->SetFiltered(true);
        f->VchDataSet->Close();
        EXPECT_EQ(f->VchDataSet->Params.Count(), 0);
        EXPECT_FALSE(f->VchDataSet->Filtered());
        EXPECT_TRUE(f->VchDataSet->IndexFieldNames().isEmpty());
    }));
    // 零售配置 needs its right before the dialog.
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        const QString operatorID = DataModule1->OperatorID;
        DataModule1->OperatorID = QStringLiteral("E1");
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        f->tbRetailSetup->trigger();
        DataModule1->OperatorID = operatorID;
        EXPECT_EQ(asked(), QStringList{QStringLiteral("您没有使用此项功能的权限！")});
    }));
    // A missing template is said.
    QFile::remove(m_home.file(QStringLiteral("Report/零售单.txt")));
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        f->N3->trigger();
        EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("Pos打印模板不存在,请检查:")));
    }));
    SysConfigCache[11] = SysConfigCache[114] = SysConfigCache[115] = false;
    ShowHtmlHelpProc = help;
    ShellOpenProc = shell;
}

// 读取直连电子称 (Alt+D) from a serial scale on a pseudo-terminal: the weight into the current row's
// quantity (mode 1 keeps its price), and with the scale unplugged the message and the row as it was.
TEST_F(RetailPrint, TheScaleReadIntoTheCurrentRow)
{
    testkit::PtyPair scale;
    TIniFile ini(ClientIniFile());
    ini.WriteString(QStringLiteral("PortMap"), QStringLiteral("COM3"), scale.slavePath());
    for (auto [key, value] : {std::pair{"ElectronicScaleType", "1"}, std::pair{"ElectronicScalePort", "COM3"},
                              std::pair{"ElectronicScaleMode", "1"}, std::pair{"OpenElectronicScale", "True"}})
        ini.WriteString(QStringLiteral("ClientConfig"), QLatin1String(key), QLatin1String(value));
    InitScale();
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        f->MainGrid->SetRow(1);
        scale.write(retailtest::scaleFrame("+002500", '3'));
        ASSERT_TRUE(retailtest::waitFor([] { return GetScaleWeight() == 2.5; }));
        seam::takeAsked();
        QTest::keyClick(f, Qt::Key_D, Qt::AltModifier);
        EXPECT_EQ(asked(), QStringList());
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColQuantity, 1).toDouble(), 2.5);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble(), 3.5);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), 8.75);
    }));
    CloseScale();
    DoneScale();
}

// Ctrl+F6 with item 29 (two units) on: the unit chosen in the list becomes the row's, with its
// barcode, price and retail price, and the row is priced again; a list cancelled changes nothing.
TEST_F(RetailPrint, ChangeRowUnitTakesTheChosenUnit)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFX (WareID, UnitRowNumber, UnitID, UnitName, BarCode, UnitRate, PriceRetail, PrepPrice1, "
                              "PrepPrice2, PrepPrice3, IntoPrice) VALUES ('W1', 1, 'U6', '箱', '690016', 6, 20, 19, 18, 17, 12)"));
    SysConfigCache[29] = true;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        scan(f, QStringLiteral("A01"));
        f->MainGrid->SetRow(1);
        seam::takeAsked();
        seam::queueAnswer(false);   // the list cancelled
        QTest::keyClick(f, Qt::Key_F6, Qt::ControlModifier);
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("瓶"));
        seam::queueAnswer(QVariantMap{{QStringLiteral("row"), 1}});   // the list's second line: 箱
        QTest::keyClick(f, Qt::Key_F6, Qt::ControlModifier);
        EXPECT_EQ(seam::takeAsked().size(), 2);
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColUnit, 1), QStringLiteral("箱"));
        EXPECT_EQ(f->Rows[1].UnitID, QStringLiteral("U6"));
        EXPECT_DOUBLE_EQ(f->Rows[1].UnitRate, 6);
        EXPECT_EQ(f->MainGrid->GetCellByColID(BillColBarcode, 1), QStringLiteral("690016"));
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColRetailPrice, 1).toDouble(), 20);
        EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(BillColSumTo, 1).toDouble(), f->MainGrid->GetCellByColID(BillColPrice, 1).toDouble());
    }));
    SysConfigCache[29] = false;
}

// 查商品信息 opens the current row's ware in its master-data editor; 电子秤商品库 needs item 49.
TEST_F(RetailPrint, TheWaresMasterDataAndTheScaleWareList)
{
    QStringList opened;
    const auto edit = EditBasicInfoWithRight;
    EditBasicInfoWithRight = [&opened](QChar Kind, const QString& ID, int) {
        opened << QString(Kind) + QLatin1Char(':') + ID;
        return true;
    };
    SysConfigCache[49] = false;
    ASSERT_TRUE(till(117, [&](TfrmBillRetail* f) {
        sell(f);
        f->MainGrid->SetRow(2);
        f->nMenuWareInfo->trigger();
        EXPECT_EQ(opened, QStringList{QStringLiteral("P:W2")});
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        f->tbCreateElecBarFile->trigger();
        EXPECT_EQ(asked(), QStringList{QStringLiteral("开启系统配置中的使用电子称，才能使用该功能!")});
    }));
    EditBasicInfoWithRight = edit;
}
