// The retail closing and statistics forms in the real main window on a real TarvoServer, with the
// records stored by the till's own save (F10): 零售业务结存 lists the day's records, 零售结存
// with the posting options and the question merges them into posted sale bills that move the
// stock and are numbered (item 13 off, BillNumberEffect 0, 1, 2), and the list then shows them
// merged; 预结存 shows the pre-closing statistics with the closing's dates; 零售商品统计 lays out
// the server's rows with the grid's 28-row floor; 零售单据查询 hides the closing's buttons.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "uDataModule.h"
#include "Invariants.h"
#include "MainWindow.h"
#include "RawClient.h"
#include "helper_retail.h"
#include "uBill_Retail.h"
#include "uExEdit.h"
#include "uEntryProcs.h"
#include "uBillDispatch.h"
#include "uLocalSettings.h"
#include "uQueryRetailAfterMergeInvoice.h"
#include "uQueryRetailAfterStat.h"
#include "uRetailConfigRules.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysPublic_Business.h"
#include "uToolbarItems.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QImage>
#include <QTest>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

class RetailClosingForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName, ForRetail) VALUES ('K1', '00000', '门店仓', 1);"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ApplyPriceMode) VALUES ('C1', '00000', '散客', 0), ('P1', '00000', '供应商', 0);"
            "INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E1', '00000', '收银员');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, BarCode, UnitName0, PriceRetail, CostingMode) VALUES "
            "('W1', '00000', 'A01', '可乐', '6900000000011', '瓶', 3.5, 0), ('W2', '00000', 'A02', '面包', '6900000000028', '个', 10, 0)"));
        const QString section = RetailAccountSection();
        WriteClientIni(QStringLiteral("RETAIL_Stockinfo_ID"), QStringLiteral("K1"), section);
        WriteClientIni(QStringLiteral("RETAIL_Clientinfo_ID"), QStringLiteral("C1"), section);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SAVE_OPTION"), QStringLiteral("0"), QString()), 0);
        ASSERT_EQ(SetServerConfig(QStringLiteral("RETAIL_SearchMode_ID"), QStringLiteral("0"), QString()), 0);
        today = GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"));
        // Stock to sell: 20 of each in the shop.
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, PersonID, StockID, CompanyID) VALUES "
                                  "(900, 112, 1, '%1', 'P1', 'E1', 'K1', '%2');"
                                  "INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, WareID, StockID, CompanyID, Quantity, SumTo, TaxSumTo, "
                                  "Orientation) VALUES (901, 900, 112, 'W1', 'K1', '%2', 20, 40, 40, 1001), (902, 900, 112, 'W2', 'K1', '%2', "
                                  "20, 100, 100, 1001)")
                       .arg(today, GetCompanyID()));
        testkit::RawClient c(server.port());
        c.openSet(server.accountSet());
        ASSERT_EQ(c.call(disp::PostSavedBill, {QStringLiteral("00000"), GetCompanyID(), QStringLiteral("MV"), 900, 112, 0, 0, -9, QString(),
                                               QString(), QString(), QString()})
                      .answer.args.value(7)
                      .toInt(),
                  0);
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::onAsk(nullptr);
        m_session.reset();
    }
    int num(const QString& sql) const { return server.scalar(sql).toInt(); }
    TfrmMainWindow* main() const { return static_cast<TfrmMainWindow*>(m_session->Main()); }
    QAction* menuItem(const QString& caption) const
    {
        for (QAction* a : main()->findChildren<QAction*>())
            if (a->text() == caption)
                return a;
        ADD_FAILURE() << caption.toStdString();
        return nullptr;
    }
    // Sells `count` bills at the till, each a cola and a bread, saved by F10.
    void sellAtTheTill(int count, const TBillCallback& opener = {})
    {
        const int before = num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3"));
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
            for (int i = 0; i < count; ++i) {
                f->HandlerID = QStringLiteral("E1");
                for (const char* code : {"6900000000011", "A02"}) {
                    f->EditName->setFocus();
                    f->EditName->setText(QString::fromLatin1(code));
                    QTest::keyClick(f->EditName, Qt::Key_Return);
                }
                f->money_edit->setText(f->lblFactSumTo->text());
                QTest::keyClick(f, Qt::Key_F10);
            }
            f->close();
        });
        poll.start();
        OpenRetailBillProc(117, 0, QLatin1Char('X'), QLatin1Char('B'), opener);
        poll.stop();
        ASSERT_TRUE(ran);
        ASSERT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), before + count);
    }
    template<class Form>
    Form* newest() const
    {
        const auto all = main()->findChildren<Form*>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Opens a statistics window from the menu, the day as its range.
    TfrmQueryRetailAfterStat* openStatistics(const QString& caption)
    {
        answerDates();
        menuItem(caption)->trigger();
        QApplication::processEvents();
        return newest<TfrmQueryRetailAfterStat>();
    }
    void answerDates() { seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), today}, {QStringLiteral("end"), today}}); }
    TfrmQueryRetailAfterMergeInvoice* openClosing(const QString& caption = QStringLiteral("零售业务结存"))
    {
        answerDates();
        menuItem(caption)->trigger();
        QApplication::processEvents();
        auto* f = newest<TfrmQueryRetailAfterMergeInvoice>();
        EXPECT_TRUE(f);
        if (f)
            retailtest::waitFor([f] { return f->ShowDataSet->Active(); });
        return f;
    }

    testkit::TestServer server;
    testkit::TempHome m_home;
    std::unique_ptr<testkit::TContractSession> m_session;
    QString today;
};

TEST_F(RetailClosingForms, TheClosingMergesTheTillsSalesIntoNumberedPostedBills)
{
    struct Case
    {
        const char* what;
        bool item13;
        const char* newBill;   // BillNumberNewBill
        const char* effect;    // BillNumberEffect
        bool numbered;         // the closing gives the numbers (else none, or the posting gives them)
    };
    const Case cases[] = {
        {"item 13 off", false, "0", "0", false},
        {"numbers advanced by the request", true, "0", "0", true},
        {"numbers advanced after each bill", true, "0", "1", true},
        {"numbers fixed on saving", true, "0", "2", true},
        {"numbers given at posting", true, "1", "2", false},
    };
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SysConfigCache[13] = k.item13;
        ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberNewBill"), QLatin1String(k.newBill), QString()), 0);
        ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberEffect"), QLatin1String(k.effect), QString()), 0);
        sellAtTheTill(3);
        auto* f = openClosing();
        ASSERT_TRUE(f);
        EXPECT_EQ(f->ShowDataSet->RecordCount(), 3);
        EXPECT_EQ(f->MainGrid->GetCellByColID(1, 1), QStringLiteral("零售单"));
        EXPECT_TRUE(f->tbCommit->isEnabled());
        EXPECT_EQ(f->MainGrid->RowCount(), 28);
        // Each sale a bill of its own, posted.
        WriteClientIni(QStringLiteral("Retail_ByOperator"), QStringLiteral("0"), QStringLiteral("ClientConfig"));
        WriteClientIni(QStringLiteral("Retail_SaveMode"), QStringLiteral("0"), QStringLiteral("ClientConfig"));
        seam::takeAsked();
        seam::queueAnswer(int(QDialog::Accepted));
        seam::queueAnswer(QStringLiteral("myok"));   // 是
        seam::queueAnswer(QStringLiteral("myok"));   // the success message
        f->tbCommit->trigger();
        const QStringList asked = retailtest::askedTexts();
        EXPECT_TRUE(asked.contains(QStringLiteral("将当前的零售单合并成销售出库单或销售退货单。\r\n您确实要继续吗？")));
        EXPECT_TRUE(asked.contains(QStringLiteral("结存成功，请到草稿或者经营历程中查看！"))) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 0);
        const QString mine = QStringLiteral(" FROM AAAAABG WHERE IsRetailBill = 1 AND Draft = 2 AND BillID > %1").arg(round);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*)") + mine), 3);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*)") + mine + QStringLiteral(" AND Number <> ''")), k.numbered || k.newBill[0] == '1' ? 3 : 0);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(DISTINCT Number)") + mine + QStringLiteral(" AND Number <> ''")),
                  k.numbered || k.newBill[0] == '1' ? 3 : 0)
            << "no two bills share a number";
        round = num(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG"));
        // The list after the refresh: nothing left to close.
        retailtest::waitFor([f] { return f->ShowDataSet->RecordCount() == 0; });
        EXPECT_EQ(f->ShowDataSet->RecordCount(), 0);
        EXPECT_FALSE(f->tbCommit->isEnabled());
        f->cbxWithPosted->setChecked(true);
        retailtest::waitFor([f] { return f->ShowDataSet->RecordCount() > 0; });
        EXPECT_GE(f->ShowDataSet->RecordCount(), 3);
        f->close();
        QApplication::processEvents();
    }
    // The stock left: 20 of each less fifteen sales of one.
    EXPECT_EQ(num(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID = 'W1'")), 5);
    EXPECT_EQ(num(QStringLiteral("SELECT SUM(Quantity) FROM AAAAAEY WHERE WareID = 'W2'")), 5);
    EXPECT_EQ(testkit::BrokenInvariants(server), QStringList());
}

TEST_F(RetailClosingForms, PreClosingStatisticsAndTheQueryMode)
{
    sellAtTheTill(2);
    // A record a closing failed on keeps the reason, drawn in red.
    server.sql(QStringLiteral("UPDATE AAAAABK SET ErrorMess = '库存数量不够，商品：A01 可乐' WHERE BillID = (SELECT MIN(BillID) FROM AAAAABK)"));
    auto* f = openClosing();
    ASSERT_TRUE(f);
    const QString shots = QDir::temp().filePath(QStringLiteral("merx-retail-shots"));
    QDir().mkpath(shots);
    main()->resize(1366, 768);
    QApplication::processEvents();
    main()->grab().save(shots + QStringLiteral("/closing.png"));
    // 预结存: the closing's dates, no date button; each ware and store with its stock.
    f->tbAnalyse->trigger();
    QApplication::processEvents();
    auto* s = newest<TfrmQueryRetailAfterStat>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Mode, QLatin1Char('Y'));
    QApplication::processEvents();
    main()->grab().save(shots + QStringLiteral("/preclosing.png"));
    EXPECT_FALSE(s->tbDate->isVisible());
    EXPECT_EQ(s->ShowDataSet->RecordCount(), 2);
    EXPECT_EQ(s->MainGrid->RowCount(), 28);
    EXPECT_EQ(s->MainGrid->GetCellByColID(8, 1).toDouble(), 2) << "sold";
    EXPECT_EQ(s->MainGrid->GetCellByColID(12, 1).toDouble(), 20) << "in stock";
    EXPECT_EQ(s->MainGrid->GetCellByColID(14, 1), QString()) << "no shortage shown";
    // 缺货商品: nobody is short; 数量为0 after it: no ware without sales either.
    s->cbxFilter->setCurrentIndex(1);
    retailtest::waitFor([s] { return s->MainGrid->GetCellByColID(1, 1).isEmpty(); });
    EXPECT_TRUE(s->MainGrid->GetCellByColID(1, 1).isEmpty());
    s->cbxFilter->setCurrentIndex(0);
    s->cbxQtyFilter->setCurrentIndex(2);
    retailtest::waitFor([s] { return !s->MainGrid->GetCellByColID(1, 1).isEmpty(); });
    EXPECT_EQ(s->MainGrid->GetCellByColID(1, 1), QStringLiteral("A01"));
    s->close();
    f->close();
    QApplication::processEvents();
    // 零售单据查询: the list without the closing's buttons.
    auto* q = openClosing(QStringLiteral("零售单据查询"));
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->tbCommit->isVisible());
    EXPECT_FALSE(q->tbAnalyse->isVisible());
    EXPECT_EQ(q->ShowDataSet->RecordCount(), 2);
    EXPECT_TRUE(q->windowTitle().startsWith(QStringLiteral("零售业务数据结存【")));
    q->close();
}

TEST_F(RetailClosingForms, WareStatisticsFromTheMenu)
{
    sellAtTheTill(1);
    auto* s = openStatistics(QStringLiteral("零售商品统计"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ShowDataSet->RecordCount(), 2);
    EXPECT_EQ(s->MainGrid->RowCount(), 28);
    EXPECT_EQ(s->MainGrid->GetCellByColID(2, 1), QStringLiteral("可乐"));
    EXPECT_EQ(s->MainGrid->GetCellByColID(7, 1).toDouble(), 1);
    EXPECT_EQ(s->MainGrid->GetCellByColID(8, 1).toDouble(), 3.5);
    // 列表 twice: the list of every ware, then the class tree at the top again.
    s->tbList->trigger();
    EXPECT_EQ(s->StatFilterID1, QString());
    s->tbList->trigger();
    EXPECT_EQ(s->StatFilterID1, QStringLiteral("00000"));
    // Right-click at the top level changes nothing.
    const int rows = s->ShowDataSet->RecordCount();
    s->TreeUp();
    EXPECT_EQ(s->ShowDataSet->RecordCount(), rows);
    // 明细账 of a ware row: the sales-income book of that ware, of the operator's company.
    QVariantList asked;
    SetEntryProc(QStringLiteral("ShowQueryDetailAccountBook"), [&asked](const QVariantList& a) {
        asked = a;
        return QVariant();
    });
    s->MainGrid->SetRow(1);
    s->tbDetail->trigger();
    ASSERT_EQ(asked.size(), 13);
    EXPECT_EQ(asked[0].toInt(), 543);
    EXPECT_EQ(asked[1].toString(), QStringLiteral("Q"));
    EXPECT_EQ(asked[3].toString(), QStringLiteral("0000300001"));
    EXPECT_EQ(asked[4].toString(), QStringLiteral("W1"));
    EXPECT_EQ(asked[12].toString(), GetCompanyID());
    s->close();
    QApplication::processEvents();
    // Thirty wares sold: the grid is two rows longer than the list.
    server.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 28) "
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) SELECT 'X' || (10 + i), '00000', "
                              "'X' || (10 + i), '货' || i, '个' FROM n;"
                              "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, StockID) VALUES (990001, 117, 3, '%1', '%2', 'K1');"
                              "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, TaxSumTo, Orientation) "
                              "SELECT 990000 + rowid, 990001, 117, SelfID, 'K1', 1, 5, 5, 1001 FROM AAAAAFT WHERE SelfID LIKE 'X%'")
                   .arg(today, GetCompanyID()));
    s = openStatistics(QStringLiteral("零售商品统计"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->ShowDataSet->RecordCount(), 30);
    EXPECT_EQ(s->MainGrid->RowCount(), 32);
    s->close();
}

// 零售单据查询 lists only the operator's own bills unless he holds right 558; a clerk who chose
// another company is refused by the form before any dialog, and nothing changes.
TEST_F(RetailClosingForms, TheQueryKeepsToTheOperatorsBillsAndTheClosingToHisCompany)
{
    sellAtTheTill(3);
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00001', '00000', '店员', '%1');"
                              "UPDATE AAAAABK SET PersonID = '00001' WHERE BillID = (SELECT MIN(BillID) FROM AAAAABK)")
                   .arg(GetCompanyID()));
    struct Case
    {
        const char* what;
        bool may558;
        int rows;
    } cases[] = {{"his own bills", false, 1}, {"everyone's bills", true, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QList<std::pair<int, int>> held{{414, 1}, {543, 1}};
        if (k.may558)
            held.append({558, 1});
        // The server checks the session's own operator: log in as the clerk with these rights.
        QString limit(600 * 7, QLatin1Char('0'));
        for (auto [m, op] : held)
            limit[m * 7 + op - 1] = QLatin1Char('1');
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')").arg(limit));
        testkit::RawClient admin(server.port());
        admin.openSet(server.accountSet());
        ASSERT_EQ(admin.result(disp::UserRightOperation, {QStringLiteral("00000"), QStringLiteral("00001"), 2, QStringLiteral("00001"),
                                                          QString(), QStringLiteral("pw"), -9}),
                  0);
        ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00001"), QStringLiteral("pw")));
        testkit::OperatorRights rights(held);
        auto* q = openClosing(QStringLiteral("零售单据查询"));
        ASSERT_TRUE(q);
        EXPECT_EQ(q->ShowDataSet->RecordCount(), k.rows);
        q->close();
        QApplication::processEvents();
        if (!k.may558) {
            // The closing with another company chosen: the refusal, no options, no question.
            auto* f = openClosing();
            ASSERT_TRUE(f);
            ASSERT_GT(f->ShowDataSet->RecordCount(), 0);
            f->CompanyIDs->clear();
            *f->CompanyIDs << GetCompanyID() << QStringLiteral("00099");
            {
                const QSignalBlocker quiet(f->cbxCompany);
                f->cbxCompany->clear();
                f->cbxCompany->addItems({QStringLiteral("本公司"), QStringLiteral("分公司")});
                f->cbxCompany->setCurrentIndex(1);
            }
            const QString before = server.scalar(QStringLiteral("SELECT group_concat(BillID || ':' || Draft) FROM AAAAABK")).toString();
            seam::takeAsked();
            seam::queueAnswer(QStringLiteral("myok"));
            f->tbCommit->trigger();
            const auto asked = seam::takeAsked();
            ASSERT_EQ(asked.size(), 1);
            EXPECT_EQ(asked[0].text, QStringLiteral("不可以操作其他公司资料，请选择本公司再试！"));
            EXPECT_EQ(asked[0].title, QStringLiteral("错误"));
            EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(BillID || ':' || Draft) FROM AAAAABK")).toString(), before);
            f->close();
            QApplication::processEvents();
        }
        ASSERT_TRUE(testkit::verifyOperator(*DataModule1, QStringLiteral("00000"), QString()));
    }
}

// 查看单据 opens the row's record in the till, view only; the till's next bill (4) and previous
// bill (5) move along the list and open the record there, and nothing opens past either end.
TEST_F(RetailClosingForms, TheBillWindowMovesAlongTheList)
{
    sellAtTheTill(3);
    auto* f = openClosing();
    ASSERT_TRUE(f);
    ASSERT_EQ(f->ShowDataSet->RecordCount(), 3);
    const auto billOf = [f](int row) { return f->MainGrid->LinkGrid()->GetCellByColID(1, row).trimmed().toInt(); };
    struct Case
    {
        const char* what;
        int start;
        QList<int> codes;   // sent from each till in turn; the last till closes without one
        QList<int> opened;  // the list rows whose records the tills showed
    };
    const Case cases[] = {
        {"forward to the last row and past it", 1, {baNextBill, baNextBill, baNextBill}, {1, 2, 3}},
        {"back to the first row and past it", 3, {baPreviousBill, baPreviousBill, baPreviousBill}, {3, 2, 1}},
        {"back, then forward", 2, {baPreviousBill, baNextBill, baNextBill}, {2, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QList<int> codes = k.codes, shownBills;
        QList<QChar> modes;
        bool idle = false;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TfrmBillRetail* till = BillRetailForm;
            if (!till || !till->isVisible() || QApplication::activeModalWidget() != till || till->property("seen").toBool())
                return;
            till->setProperty("seen", true);
            shownBills << till->BillID;
            modes << till->OpenMode;
            if (codes.isEmpty())
                idle = true;
            else if (till->BillCallback)
                till->BillCallback(till, till->BillType, codes.takeFirst(), till->BillID);
            till->close();
        });
        poll.start();
        f->MainGrid->SetRow(k.start);
        f->tbOpen->trigger();
        // The next bill opens after the window that asked for it has closed.
        retailtest::waitFor([&] { return idle || (codes.isEmpty() && !BillRetailForm); });
        retailtest::waitFor([] { return false; }, 150);
        poll.stop();
        QList<int> expected;
        for (int row : k.opened)
            expected << billOf(row);
        EXPECT_EQ(shownBills, expected);
        EXPECT_EQ(modes, QList<QChar>(expected.size(), QLatin1Char('I'))) << "view only";
        EXPECT_EQ(f->MainGrid->Row(), k.opened.last());
        EXPECT_FALSE(BillRetailForm);
    }
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE Draft = 3")), 3) << "viewing changes nothing";
    f->close();
}

// The till tells the window that opened it what each save did, in the callback's order: the
// form, the type, what happened (1 saved), the id the bill was loaded with (0, a new bill).
TEST_F(RetailClosingForms, TheTillTellsItsOpenerWhatEachSaveDid)
{
    QStringList heard;
    sellAtTheTill(2, [&heard](QObject* Form, int BillType, int Choice, int BillID) {
        heard << QStringLiteral("%1/%2/%3/%4").arg(qobject_cast<TfrmBillRetail*>(Form) ? 1 : 0).arg(BillType).arg(Choice).arg(BillID);
    });
    EXPECT_EQ(heard, (QStringList{QStringLiteral("1/117/1/0"), QStringLiteral("1/117/1/0")}));
}

// 零售部门统计 from the menu: a row per department that the till sold for, with its figures;
// 明细账 and a double-click open that department's sales-income book.
TEST_F(RetailClosingForms, DepartmentStatisticsFromTheMenu)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABS (SelfID, ParentID, CodeName, LongName) VALUES ('D1', '00000', 'B01', '门市部'), "
                              "('D2', '00000', 'B02', '批发部')"));
    const QString section = RetailAccountSection();
    WriteClientIni(QStringLiteral("RETAIL_Branchinfo_ID"), QStringLiteral("D1"), section);
    sellAtTheTill(2);
    WriteClientIni(QStringLiteral("RETAIL_Branchinfo_ID"), QStringLiteral("D2"), section);
    sellAtTheTill(1);
    ASSERT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABK WHERE projectid = 'D1'")), 2) << "the till books the department";
    auto* s = openStatistics(QStringLiteral("零售部门统计"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Mode, QLatin1Char('D'));
    EXPECT_EQ(s->FormTitle, QStringLiteral("零售部门统计"));
    EXPECT_FALSE(s->tbList->isVisible());
    EXPECT_TRUE(s->tbDetail->isVisible());
    EXPECT_EQ(s->MainGrid->RowCount(), 28);
    QStringList rows;
    for (int r = 1; r < s->MainGrid->RowCount() && !s->MainGrid->GetCellByColID(1, r).isEmpty(); ++r) {
        QStringList cells;
        for (int c = 1; c <= 7; ++c)
            cells << (c <= 2 ? s->MainGrid->GetCellByColID(c, r) : QString::number(s->MainGrid->GetCellByColID(c, r).toDouble()));
        rows << cells.join(QLatin1Char('/'));
    }
    // Each sale is a cola at 3.5 and a bread at 10.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("B01/门市部/4/27/0/0/27"), QStringLiteral("B02/批发部/2/13.5/0/0/13.5")}));
    QList<QVariantList> asked;
    SetEntryProc(QStringLiteral("ShowQueryDetailAccountBook"), [&asked](const QVariantList& a) {
        asked << a;
        return QVariant();
    });
    s->MainGrid->SetRow(2);
    s->tbDetail->trigger();
    s->MainGrid->SetRow(1);
    QTest::mouseDClick(s->MainGrid->viewport(), Qt::LeftButton, Qt::NoModifier, s->MainGrid->CellRect(2, 1).center());
    QApplication::processEvents();
    // An empty row below the list opens nothing.
    s->MainGrid->SetRow(5);
    s->tbDetail->trigger();
    ASSERT_EQ(asked.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(asked[i].size(), 13);
        EXPECT_EQ(asked[i][0].toInt(), 543);
        EXPECT_EQ(asked[i][1].toString(), QStringLiteral("Q"));
        EXPECT_EQ(asked[i][3].toString(), QStringLiteral("0000300001"));
        EXPECT_EQ(asked[i][4].toString(), QStringLiteral("00000")) << "no ware chosen";
        EXPECT_EQ(asked[i][8].toString(), i == 0 ? QStringLiteral("D2") : QStringLiteral("D1"));
        EXPECT_EQ(asked[i][12].toString(), GetCompanyID());
    }
    s->close();
}

// Before a closing, a ware the store cannot cover is drawn in red with its shortage; the others
// stay black with the shortage blank, and 缺货商品 keeps only the short one.
TEST_F(RetailClosingForms, TheShortWareIsDrawnRed)
{
    sellAtTheTill(2);
    // A big sealed sale of bread: 2 + 25 against the 20 in the store; a row of tissues at no quantity.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, UnitName0) VALUES ('W3', '00000', 'A03', '纸巾', '包');"
                              "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, StockID) VALUES (990001, 117, 3, '%1', '%2', 'K1');"
                              "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, TaxSumTo, Orientation) "
                              "VALUES (990002, 990001, 117, 'W2', 'K1', 25, 250, 250, 1001), (990003, 990001, 117, 'W3', 'K1', 0, 0, 0, 1001)")
                   .arg(today, GetCompanyID()));
    auto* f = openClosing();
    ASSERT_TRUE(f);
    f->tbAnalyse->trigger();
    QApplication::processEvents();
    auto* s = newest<TfrmQueryRetailAfterStat>();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->ShowDataSet->RecordCount(), 3);
    main()->resize(1366, 768);
    s->MainGrid->SetRow(6); // the focus away from the rows looked at
    QApplication::processEvents();
    const int shortCol = s->MainGrid->IndexOfColID(14);
    ASSERT_EQ(s->MainGrid->GetCellByColID(1, 1), QStringLiteral("A01"));
    ASSERT_EQ(s->MainGrid->GetCellByColID(1, 2), QStringLiteral("A02"));
    EXPECT_EQ(s->MainGrid->GetCellByColID(14, 1), QString());
    EXPECT_EQ(s->MainGrid->GetCellByColID(14, 2).toDouble(), 7);
    QDir().mkpath(QDir::temp().filePath(QStringLiteral("merx-retail-shots")));
    s->window()->grab().save(QDir::temp().filePath(QStringLiteral("merx-retail-shots/shortage.png")));
    // Red ink in a cell, or dark ink that is not red.
    const auto ink = [s](const QImage& img, int col, int row, bool red) {
        const QRect r = s->MainGrid->CellRect(col, row).intersected(img.rect());
        int n = 0;
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y) {
                const QColor c(img.pixel(x, y));
                n += red ? (c.red() > 150 && c.green() < 90 && c.blue() < 90) : (c.lightness() < 100 && c.red() - c.green() < 40);
            }
        return n;
    };
    const QImage img = s->MainGrid->viewport()->grab().toImage();
    const int nameCol = s->MainGrid->IndexOfColID(2);
    EXPECT_GT(ink(img, nameCol, 2, true), 5) << "the short bread is red";
    EXPECT_GT(ink(img, shortCol, 2, true), 3) << "and so is its shortage";
    EXPECT_EQ(ink(img, nameCol, 1, true), 0) << "the cola is not red";
    EXPECT_GT(ink(img, nameCol, 1, false), 5) << "the cola is drawn in black";
    // 缺货商品 keeps the bread alone, still red.
    s->cbxFilter->setCurrentIndex(1);
    retailtest::waitFor([s] { return s->MainGrid->GetCellByColID(1, 2).isEmpty(); });
    EXPECT_EQ(s->MainGrid->GetCellByColID(1, 1), QStringLiteral("A02"));
    EXPECT_TRUE(s->MainGrid->GetCellByColID(1, 2).isEmpty());
    QApplication::processEvents();
    EXPECT_GT(ink(s->MainGrid->viewport()->grab().toImage(), nameCol, 1, true), 5);
    // 数量为0 after it: the rows without sales or returns, short or not.
    s->cbxQtyFilter->setCurrentIndex(1);
    retailtest::waitFor([s] { return s->MainGrid->GetCellByColID(1, 1) == QStringLiteral("A03"); });
    EXPECT_EQ(s->MainGrid->GetCellByColID(1, 1), QStringLiteral("A03"));
    EXPECT_TRUE(s->MainGrid->GetCellByColID(1, 2).isEmpty());
    s->close();
    f->close();
}

// The numbering after a closing takes only the closed company's bills: another company's posted
// bill without a number stays so. A bill the numbering cannot number (the server refuses it: its
// record is not merged) stops it, and the success message says how many bills are left.
TEST_F(RetailClosingForms, TheNumberingKeepsToTheClosedCompanyAndSaysWhatItLeft)
{
    SysConfigCache[13] = true;
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberNewBill"), QStringLiteral("0"), QString()), 0);
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillNumberEffect"), QStringLiteral("0"), QString()), 0);
    const QString yesterday = QDate::fromString(today, QStringLiteral("yyyy-MM-dd")).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, CompanyID, IsRetailBill) VALUES "
                              "(950, 115, 2, '%1', '', '00099', 1);"
                              "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, BakBillID) VALUES (951, 117, 2, '%1', '00099', 950)")
                   .arg(today));
    struct Case
    {
        const char* what;
        bool stuck;        // our own unnumbered bill that the server will not let the client number
        const char* said;  // what the success message adds
    } cases[] = {{"every bill numbered", false, ""},
                 {"a bill left", true, "\r\n有 2 张单据未能编号，下次结存时将再次编号。"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.stuck)
            server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, CompanyID, IsRetailBill) VALUES "
                                      "(960, 115, 2, '%1', '', '%2', 1);"
                                      "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, StockID, BakBillID) VALUES "
                                      "(961, 117, 3, '%1', '%2', 'K1', 960)")
                           .arg(yesterday, GetCompanyID()));
        const int before = num(QStringLiteral("SELECT COALESCE(MAX(BillID), 0) FROM AAAAABG"));
        sellAtTheTill(k.stuck ? 1 : 2);
        auto* f = openClosing();
        ASSERT_TRUE(f);
        WriteClientIni(QStringLiteral("Retail_ByOperator"), QStringLiteral("0"), QStringLiteral("ClientConfig"));
        WriteClientIni(QStringLiteral("Retail_SaveMode"), QStringLiteral("0"), QStringLiteral("ClientConfig"));
        seam::takeAsked();
        seam::queueAnswer(int(QDialog::Accepted));
        seam::queueAnswer(QStringLiteral("myok"));
        seam::queueAnswer(QStringLiteral("myok"));
        f->tbCommit->trigger();
        EXPECT_TRUE(retailtest::askedTexts().contains(QStringLiteral("结存成功，请到草稿或者经营历程中查看！") + QString::fromUtf8(k.said)));
        const QString merged = QStringLiteral(" FROM AAAAABG WHERE IsRetailBill = 1 AND BillID > %1").arg(before);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*)") + merged), k.stuck ? 1 : 2);
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*)") + merged + QStringLiteral(" AND Number = ''")), k.stuck ? 1 : 0);
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = 950")).toString(), QString())
            << "another company's bill is not ours to number";
        f->close();
        QApplication::processEvents();
    }
}

// Ware classes in 零售商品统计: the class row sums its wares and is marked " ↓"; a double-click
// opens it (its wares, the node chosen in the tree), a right-click goes back to the top, and
// choosing the class in the tree opens it again.
TEST_F(RetailClosingForms, WareStatisticsMoveThroughTheClassTree)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, NodeSum, UnitName0) VALUES "
                              "('00009', '00000', 'G', '饮料类', 2, ''), ('0000900001', '00009', 'G1', '橙汁', 0, '瓶'), "
                              "('0000900002', '00009', 'G2', '汽水', 0, '瓶');"
                              "INSERT INTO AAAAABK (BillID, BillType, Draft, Date, CompanyID, StockID) VALUES (990001, 117, 3, '%1', '%2', 'K1');"
                              "INSERT INTO AAAAAAZ (BillDetailID, BillID, BillType, WareID, StockID, Quantity, SumTo, TaxSumTo, Orientation) "
                              "VALUES (990002, 990001, 117, '0000900001', 'K1', 2, 10, 10, 1001), "
                              "(990003, 990001, 117, '0000900002', 'K1', 1, 3, 3, 1001)")
                   .arg(today, GetCompanyID()));
    sellAtTheTill(1);
    auto* s = openStatistics(QStringLiteral("零售商品统计"));
    ASSERT_TRUE(s);
    const auto shown = [s] {
        QStringList rows;
        for (int r = 1; r < s->MainGrid->RowCount() && !s->MainGrid->GetCellByColID(2, r).isEmpty(); ++r)
            rows << s->MainGrid->GetCellByColID(0, r) + QLatin1Char(' ') + s->MainGrid->GetCellByColID(2, r) + QLatin1Char('=')
                        + QString::number(s->MainGrid->GetCellByColID(7, r).toDouble()) + QLatin1Char('/')
                        + QString::number(s->MainGrid->GetCellByColID(11, r).toDouble());
        return rows;
    };
    const QStringList top{QStringLiteral("1 ↓ 饮料类=3/13"), QStringLiteral("2 可乐=1/3.5"), QStringLiteral("3 面包=1/10")};
    EXPECT_EQ(shown(), top);
    QTest::mouseDClick(s->MainGrid->viewport(), Qt::LeftButton, Qt::NoModifier, s->MainGrid->CellRect(2, 1).center());
    retailtest::waitFor([s] { return s->StatFilterID1 == QStringLiteral("00009"); });
    EXPECT_EQ(s->StatFilterID1, QStringLiteral("00009"));
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("1 橙汁=2/10"), QStringLiteral("2 汽水=1/3")}));
    ASSERT_TRUE(s->TreeView->currentItem());
    EXPECT_EQ(s->TreeView->currentItem()->text(0), QStringLiteral("饮料类"));
    s->MainGrid->SetRow(1);
    s->TreeUp();
    retailtest::waitFor([s] { return s->StatFilterID1 == QStringLiteral("00000"); });
    EXPECT_EQ(s->StatFilterID1, QStringLiteral("00000"));
    EXPECT_EQ(shown(), top);
    // The class chosen in the tree.
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(s->TreeView); *it; ++it)
        if ((*it)->text(0) == QStringLiteral("饮料类"))
            node = *it;
    ASSERT_TRUE(node);
    s->TreeView->setCurrentItem(node);
    retailtest::waitFor([s] { return s->StatFilterID1 == QStringLiteral("00009"); });
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("1 橙汁=2/10"), QStringLiteral("2 汽水=1/3")}));
    s->close();
}

} // namespace
