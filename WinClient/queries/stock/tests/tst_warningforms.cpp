// The warning forms as a user reaches them, on a real TarvoServer holding the warning fixture
// (testkit/WarningFixture.h) on the business day 2025-06-15, offscreen, inside the real main window
// started and logged in as a user starts it, beside another window: the book from its menu entry with cancel, postpone and restore through the
// silenced list; the stock alarm list into a draft purchase; the limit settings for a class and
// for everything; the shelf-life query and its colours; the book's "no data" answer.
#include "BillFormContract.h"
#include "ClientDataSet.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "WarningFixture.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLoginGlobals.h"
#include "uQueriesStockInstall.h"
#include "uQueryStockWarning.h"
#include "uQueryUnWarnDetail.h"
#include "uQueryWareGoodMassDate.h"
#include "uQueryWareNumberWarnSetup.h"
#include "uQueryWarningBookList.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Each test gets its own server, home folder and logged-in session, opens windows through
// RunEntryProc and finds them again by type in the main window's MDI area. Dialogs are answered
// from a queue, so answers must be queued before the action that asks for them and in the order
// the questions come. The tests then compare grid columns with what the server has stored.
// LoginDate, the picker hook and the answer queue outlive a single test, so SetUp sets the
// business day anew and TearDown clears the other two.
class WarningForms : public ::testing::Test
{
protected:
    // The data is written before the session starts, so that login already meets it. The globals
    // are set after login, so they replace whatever login left in them.
    void SetUp() override
    {
        testkit::buildWarningFixture(server);
        // The book is opened by each test itself, not by the session start.
        server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 35"));
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        // If the start fails, SetUp ends here and the test body is skipped, but TearDown still
        // runs, with main still null.
        ASSERT_TRUE(session->Start());
        main = static_cast<TfrmMainWindow*>(session->Main());
        SysConfigCache[136] = true; // receipts and payments settle by bill
        UseServerDate = false;
        LoginDate = QDateTime(QDate(2025, 6, 15), QTime(0, 0));
        // Drops the dialogs recorded during login, so a test counts only its own.
        seam::takeAsked();
        // Each basic-data pick now succeeds at once with store 00001, without opening a picker.
        SelectBasicProc = [](const TPickRequest&, QList<TPickedRecord>& out) {
            out = {{QStringLiteral("00001"), QStringLiteral("一号仓")}};
            return true;
        };
    }
    void TearDown() override
    {
        // A test that stops halfway can leave answers in the queue; they are used up here so the
        // next test's dialogs do not receive them.
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        SelectBasicProc = nullptr;
        // The session ends while the server and home folder it was built on still exist.
        session.reset();
    }
    // Looks at the open subwindows afresh on each call, so tests call it again after opening or
    // closing something. The pointers are borrowed from the MDI area and must not be deleted.
    template <class F>
    QList<F*> windows() const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : main->MdiArea()->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out;
    }
    // Finds the node by its kind, not its position. If no node has that kind the selection stays
    // as it was, and choosing the kind that is already current changes nothing in the tree; tests
    // reload that one through TreeViewChanged.
    static void selectKind(TfrmQueryWarningBookList* b, int kind)
    {
        for (int i = 0; i < b->TreeView->topLevelItemCount(); ++i)
            if (b->KindOfNode(i) == kind)
                b->TreeView->setCurrentItem(b->TreeView->topLevelItem(i));
    }
    // Row 0 is the header. Reading stops at the first row whose column 0 is blank, so unused rows
    // at the end are not counted and an empty list gives an empty result.
    static QStringList column(TStringExGrid* g, int col)
    {
        QStringList out;
        for (int r = 1; r < g->RowCount() && !g->GetCells(0, r).trimmed().isEmpty(); ++r)
            out << g->GetCells(col, r).trimmed();
        return out;
    }
    // Takes the whole record of dialogs and keeps the texts of one kind; requests of other kinds
    // are dropped with it, so a test that needs several kinds must call takeAsked itself.
    QStringList asked(const QString& kind)
    {
        QStringList out;
        for (const seam::ModalRequest& r : seam::takeAsked())
            if (r.kind == kind)
                out << r.text;
        return out;
    }
    void shoot(QWidget* w, const char* name)
    {
        // Pending events run first so that the picture shows the latest state. The result of
        // saving is ignored, so a failed picture does not fail the test.
        QApplication::processEvents();
        w->grab().save(QStringLiteral("/tmp/h78_%1.png").arg(QLatin1String(name)));
    }

    // Members are destroyed in reverse order, so the session must stay declared after the server
    // and the home folder it uses.
    testkit::TestServer server;
    testkit::TempHome home;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

TEST_F(WarningForms, BookCancelsPostponesAndRestoresBesideAnotherWindow)
{
    // Another window is open first.
    seam::queueAnswer(QVariantMap{{QStringLiteral("store"), QStringLiteral("00000")}, {QStringLiteral("name"), QStringLiteral("全部仓库")},
                                  {QStringLiteral("days"), 30}});
    RunEntryProc(QStringLiteral("ShowQueryWareGoodMassDate"), {423, QVariant(), 1}, QStringLiteral("商品保质期查询"));
    ASSERT_EQ(windows<TfrmQueryWareGoodMassDate>().size(), 1);

    RunEntryProc(QStringLiteral("ShowWarningBook"), {541, 1}, QStringLiteral("启动报警"));
    ASSERT_EQ(windows<TfrmQueryWarningBookList>().size(), 1);
    TfrmQueryWarningBookList* book = windows<TfrmQueryWarningBookList>()[0];
    EXPECT_EQ(book->CurrentKind, 1) << "the first kind with warnings";
    EXPECT_EQ(column(book->MainGrid, 1), QStringList{QStringLiteral("A1")});
    EXPECT_EQ(book->TreeView->currentItem()->text(0), QStringLiteral("库存商品上限"));
    // The tree marks the kinds with warnings; only the first one's rows were prepared and fetched.
    QStringList marked;
    for (int i = 0; i < book->TreeView->topLevelItemCount(); ++i)
        if (book->TreeView->topLevelItem(i)->font(0).bold())
            marked << book->TreeView->topLevelItem(i)->text(0);
    EXPECT_EQ(marked, (QStringList{QStringLiteral("库存商品上限"), QStringLiteral("库存商品下限"), QStringLiteral("商品保质期"),
                                   QStringLiteral("商品近效期"), QStringLiteral("超期应收款"), QStringLiteral("超期应付款"),
                                   QStringLiteral("应收款上限"), QStringLiteral("到期进货订单"), QStringLiteral("门店请货单")}));
    selectKind(book, 7);
    EXPECT_EQ(column(book->MainGrid, 2), QStringList{QStringLiteral("甲客户")}) << "150 allowed, 200 owed";

    selectKind(book, 5);
    EXPECT_EQ(book->windowTitle(), QStringLiteral("超期应收款"));
    // On 06-15 XS-101 is the only overdue receivable; XS-103 joins it by 06-21, as the end of this
    // test shows.
    EXPECT_EQ(column(book->MainGrid, 1), QStringList{QStringLiteral("XS-101")});
    EXPECT_EQ(column(book->MainGrid, 3), QStringList{QStringLiteral("300")});
    EXPECT_EQ(column(book->MainGrid, 5), QStringList{QStringLiteral("200")});
    EXPECT_TRUE(book->cbxBalanceMode->isVisible());
    EXPECT_TRUE(book->tbDel->isVisible());
    shoot(main, "book");

    // Cancel: the current row goes, the entry is stored once.
    book->MainGrid->SetRow(1);
    seam::queueAnswer(QStringLiteral("myok"));
    book->tbDel->trigger();
    EXPECT_TRUE(column(book->MainGrid, 1).isEmpty());
    // The entry is keyed by kind and bill number: 101 is the BillID behind XS-101, and mode 1 is
    // the one the silenced list shows as cancelled.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT DelayMode FROM tv_warning_delay WHERE Kind = 5 AND RecordID = '101'")).toInt(), 1);

    // Restore: the silenced list shows it as cancelled; restoring it there deletes the entry.
    book->tbRefresh->trigger();
    ASSERT_EQ(windows<TfrmQueryUnWarnDetail>().size(), 1);
    TfrmQueryUnWarnDetail* list = windows<TfrmQueryUnWarnDetail>()[0];
    EXPECT_EQ(column(list->MainGrid, 1), QStringList{QStringLiteral("取消报警")});
    EXPECT_EQ(column(list->MainGrid, 3), QStringList{QStringLiteral("XS-101")});
    shoot(main, "unwarn");
    list->MainGrid->SetRowSelected(1, true);
    seam::queueAnswer(QStringLiteral("myok"));
    list->tbAdd->trigger();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_warning_delay")).toInt(), 0);
    // The kind is already current, so its rows are loaded again by a direct call before the
    // restored row is looked for.
    book->TreeViewChanged();
    EXPECT_EQ(column(book->MainGrid, 1), QStringList{QStringLiteral("XS-101")});

    // Postpone the marked row by 5 days: gone until 06-20, back on 06-21.
    book->MainGrid->SetRowSelected(1, true);
    // The days are asked for first and the confirmation second, so the answers are queued in that
    // order.
    seam::queueAnswer(QVariantMap{{QStringLiteral("days"), 5}});
    seam::queueAnswer(QStringLiteral("myok"));
    book->tbEdit->trigger();
    EXPECT_TRUE(column(book->MainGrid, 1).isEmpty());
    // The business day 06-15 plus 5 days gives 06-20, which is the last day the row stays hidden.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT DelayDate FROM tv_warning_delay WHERE RecordID = '101'")).toString(),
              QStringLiteral("2025-06-20"));
    LoginDate = QDateTime(QDate(2025, 6, 21), QTime(0, 0));
    book->TreeViewChanged();
    EXPECT_EQ(column(book->MainGrid, 1), (QStringList{QStringLiteral("XS-101"), QStringLiteral("XS-103")}));
}

// The book holds a row that was valid when loaded, the server's data changes underneath it, and
// the refusal must leave the row in the grid and be reported with a count.
TEST_F(WarningForms, RefusedSilencingKeepsTheRowAndSaysSo)
{
    RunEntryProc(QStringLiteral("ShowWarningBook"), {541, 1}, QStringLiteral("启动报警"));
    TfrmQueryWarningBookList* book = windows<TfrmQueryWarningBookList>().value(0);
    ASSERT_TRUE(book);
    selectKind(book, 5);
    // The bill is reversed meanwhile: the server refuses to silence it.
    server.sql(QStringLiteral("UPDATE AAAAABG SET OldAbolish = 'T' WHERE BillID = 101"));
    book->MainGrid->SetRow(1);
    seam::takeAsked();
    // One answer is for the confirmation, the other for the message about the refusal.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    book->tbDel->trigger();
    EXPECT_EQ(column(book->MainGrid, 1), QStringList{QStringLiteral("XS-101")});
    // The confirmation may be in the same record, so only the last message is compared.
    EXPECT_EQ(asked(QStringLiteral("ShowMsg")).last(), QStringLiteral("有1条报警未能保存，已保留在列表中！"));
}

TEST_F(WarningForms, DueMemoIsPostponedToTheServersTomorrowWhateverTheBusinessDay)
{
    // Memos fall due by the server's day; postponing one counts tomorrow from that day too, so the
    // memo leaves the list on a business day in the past as on today's.
    const QDate today = QDate::currentDate();
    const QString tomorrow = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
    // On today's date both ways of counting agree, so only the past day tells them apart: counted
    // from 2025-06-15 the memo would move to 2025-06-16, not to tomorrow.
    for (const QDate business : {today, QDate(2025, 6, 15)}) {
        const std::string what = business.toString(Qt::ISODate).toStdString();
        LoginDate = QDateTime(business, QTime(0, 0));
        // The first round moves the memo to tomorrow, so each round puts back a single memo due
        // today.
        server.sql(QStringLiteral("DELETE FROM AAAAADA; INSERT INTO AAAAADA (SelfID, ParentID, MemoDate, Content) VALUES "
                                  "('00001', '00000', '%1', '回访客户')")
                       .arg(today.toString(QStringLiteral("yyyy-MM-dd"))));
        RunEntryProc(QStringLiteral("ShowWarningBook"), {541, 1}, QStringLiteral("启动报警"));
        TfrmQueryWarningBookList* book = windows<TfrmQueryWarningBookList>().value(0);
        ASSERT_TRUE(book) << what;
        selectKind(book, 14);
        EXPECT_EQ(column(book->MainGrid, 5), QStringList{QStringLiteral("回访客户")}) << what;
        EXPECT_TRUE(book->tbEdit->isVisible()) << what;
        EXPECT_FALSE(book->tbDel->isVisible()) << "a memo is only postponed";
        book->MainGrid->SetRow(1);
        // A memo needs just one confirmation; no number of days is asked for.
        seam::queueAnswer(QStringLiteral("myok"));
        book->tbEdit->trigger();
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT MemoDate FROM AAAAADA WHERE SelfID = '00001'")).toString(), tomorrow) << what;
        EXPECT_TRUE(column(book->MainGrid, 5).isEmpty()) << what;
        // The book is closed so that the next round's value(0) finds the newly opened one.
        book->parentWidget()->close();
        QApplication::processEvents();
    }
}

TEST_F(WarningForms, NoDataMeansNoBook)
{
    // Every source of warnings has to go, since a single remaining kind would open the book.
    // Limits set to 0 count as no limit.
    server.sql(QStringLiteral("DELETE FROM AAAAAEY; DELETE FROM AAAAABG; DELETE FROM AAAAABJ; DELETE FROM AAAAADA;"
                              "UPDATE AAAAAFT SET WarningUP = 0, WarningDown = 0; UPDATE AAAAABY SET ReceiveLimit = 0, PayableLimit = 0"));
    // The last argument decides whether an empty result is announced: 0 stays silent, 1 shows the
    // message.
    RunEntryProc(QStringLiteral("ShowWarningBook"), {541, 0}, QStringLiteral("启动报警"));
    EXPECT_TRUE(asked(QStringLiteral("ShowMsg")).isEmpty()) << "the session start says nothing";
    RunEntryProc(QStringLiteral("ShowWarningBook"), {541, 1}, QStringLiteral("启动报警"));
    EXPECT_EQ(asked(QStringLiteral("ShowMsg")), QStringList{QStringLiteral("没有符合条件的报警数据！")});
    EXPECT_TRUE(windows<TfrmQueryWarningBookList>().isEmpty());
}

TEST_F(WarningForms, LowerLimitListMakesADraftPurchase)
{
    RunEntryProc(QStringLiteral("ShowQueryStockWarning"), {422, QStringLiteral("A"), 1}, QStringLiteral("库存商品下限报警"));
    TfrmQueryStockWarning* f = windows<TfrmQueryStockWarning>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(column(f->MainGrid, TfrmQueryStockWarning::cCode), (QStringList{QStringLiteral("A2"), QStringLiteral("A3")}));
    // W2 has no upper limit: filled to its lower one; W3 up to its upper one.
    EXPECT_EQ(column(f->MainGrid, TfrmQueryStockWarning::cAdjust), (QStringList{QStringLiteral("15"), QStringLiteral("50")}));
    shoot(main, "stockwarning");
    // The first row zeroed: it is left out, the row below it still sent.
    f->MainGrid->SetRow(1);
    // This answers the quantity prompt for the current row, A2, and replaces its suggested 15 with
    // 0.
    seam::queueAnswer(QStringLiteral("0"));
    f->tbEdit->trigger();
    seam::takeAsked();
    // The 1 picks the purchase in the bill type choice, and the second answer closes the closing
    // message. The record must then hold exactly these two dialogs.
    seam::queueAnswer(1);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbDraft->trigger();
    const QList<seam::ModalRequest> a = seam::takeAsked();
    ASSERT_EQ(a.size(), 2);
    EXPECT_EQ(a[0].text, QStringLiteral("Down"));
    EXPECT_EQ(a[1].text, QStringLiteral("草稿单据已生成完毕，您可以到草稿\r中略作修改即可过账!"));
    const qint64 id = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Draft = 1 AND BillType = 112")).toLongLong();
    // Without a draft the number would be 0 and the next query would have nothing to look at, so
    // the test stops here.
    ASSERT_GT(id, 0);
    // The lines are joined as ware:quantity. A zero line for the first ware would show up as a
    // second pair, so this also proves that it was left out.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(WareID || ':' || Quantity) FROM v_draft WHERE BillID = ?"), {id}).toString(),
              QStringLiteral("0000100003:50.0"));
}

TEST_F(WarningForms, UpperLimitListOffersOnlyAnAllot)
{
    // The last argument picks the list: 0 is the upper limit, 1 the lower.
    RunEntryProc(QStringLiteral("ShowQueryStockWarning"), {422, QStringLiteral("A"), 0}, QStringLiteral("库存商品上限报警"));
    TfrmQueryStockWarning* f = windows<TfrmQueryStockWarning>().value(0);
    ASSERT_TRUE(f);
    EXPECT_EQ(column(f->MainGrid, TfrmQueryStockWarning::cAdjust), QStringList{QStringLiteral("20")});
    int choice = 0;
    // The queued 1 differs on purpose from the expected 2, so a choice taken from the answer would
    // fail. If it is not used, TearDown removes it.
    seam::queueAnswer(1);
    ASSERT_TRUE(SelectDraftBillType(QStringLiteral("UP"), choice));
    EXPECT_EQ(choice, 2) << "whatever was answered, the upper list makes an allot";
}

TEST_F(WarningForms, LimitSettingsForAClassAndForEverything)
{
    RunEntryProc(QStringLiteral("ShowQueryWareNumberWarnSetup"), {422}, QStringLiteral("数量报警设置"));
    TfrmQueryWareNumberWarnSetup* f = windows<TfrmQueryWareNumberWarnSetup>().value(0);
    ASSERT_TRUE(f);
    // The arrow after the number marks a class row, so the list opens on classes and not on single
    // wares.
    EXPECT_EQ(column(f->MainGrid, TfrmQueryWareNumberWarnSetup::cNo), (QStringList{QStringLiteral("1 ↓"), QStringLiteral("2 ↓")}));
    // Class 00002 (three wares) set to 30/5: each ware gets it, the class row shows the sums.
    f->MainGrid->SetRow(2);
    // The confirmation comes before the two limits, upper first.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QVariantList{30.0, 5.0});
    f->tbEdit->trigger();
    // Three wares at 30 and 5 add up to 90 and 15 on the class row.
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryWareNumberWarnSetup::cUpper, 2), QStringLiteral("90"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryWareNumberWarnSetup::cLower, 2), QStringLiteral("15"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE ParentID = '00002' AND WarningUP = 30 AND WarningDown = 5"))
                  .toInt(),
              3);
    shoot(main, "limits");
    // Equal limits are refused and nothing is stored.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QVariantList{100.0, 100.0});
    // This third answer closes the refusal message.
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbEdit->trigger();
    // The first ware class and the three wares set to 30/5 must all be free of the refused pair,
    // so the count covers the whole table.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFT WHERE WarningUP = 100 AND WarningDown = 100")).toInt(), 0);
    // 统一设置 clears every store's own limits.
    server.sql(QStringLiteral("INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp, WarningDown) VALUES ('0000100001', '00002', 5, 1)"));
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QVariantList{60.0, 6.0});
    f->tbAdd->trigger();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_stock_limit")).toInt(), 0);
    // Everything is now 60, so the class with three wares shows 180.
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryWareNumberWarnSetup::cUpper, 2), QStringLiteral("180"));
}

TEST_F(WarningForms, ShelfLifeRowsAreColouredByTheirState)
{
    seam::queueAnswer(QVariantMap{{QStringLiteral("store"), QStringLiteral("00000")}, {QStringLiteral("name"), QStringLiteral("全部仓库")},
                                  {QStringLiteral("days"), 30}});
    RunEntryProc(QStringLiteral("ShowQueryWareGoodMassDate"), {423, QVariant(), 1}, QStringLiteral("商品保质期查询"));
    TfrmQueryWareGoodMassDate* f = windows<TfrmQueryWareGoodMassDate>().value(0);
    ASSERT_TRUE(f);
    // With 30 days from 06-15, the row due on 07-10 is 25 days away and is listed. The one due on
    // the business day itself still belongs here and not among the expired rows.
    EXPECT_EQ(column(f->MainGrid, TfrmQueryWareGoodMassDate::cOverdue), (QStringList{QStringLiteral("2025-06-15"), QStringLiteral("2025-07-10")}));
    EXPECT_EQ(column(f->MainGrid, TfrmQueryWareGoodMassDate::cStore), (QStringList{QStringLiteral("一号仓"), QStringLiteral("二号仓")}));
    EXPECT_EQ(f->MainGrid->GetRowColor(1), QColor(255, 203, 151));
    // Changing the mode lists the rows again with the store and days already given, so no further
    // answer is queued. Only dates before 06-15 remain, and they are red.
    f->cbxShowMode->setCurrentIndex(2);
    EXPECT_EQ(column(f->MainGrid, TfrmQueryWareGoodMassDate::cOverdue), (QStringList{QStringLiteral("2025-06-10"), QStringLiteral("2025-06-11")}));
    EXPECT_EQ(f->MainGrid->GetRowColor(1), QColor(Qt::red));
    shoot(main, "shelflife");
}

} // namespace
