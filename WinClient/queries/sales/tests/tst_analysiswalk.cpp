// The sales and purchase analysis window walked as a manager walks it, in the program started in
// the main window on a real TarvoServer holding the analysis fixture, beside a second analysis
// window: from the classes of a kind down to its wares and their account book, back up with Esc
// and the right button, the flat list and back, the further analyses and the bills behind the
// rows, a cancelled re-query; and the replenishment plan turned into a purchase receipt draft,
// saved whole or not at all.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "RawClient.h"
#include "TcpProxy.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uAnalysisDraftRules.h"
#include "uBaseBillForm.h"
#include "uBill_SellBuy.h"
#include "uBillDispatch.h"
#include "uBaseQueryForm.h"
#include "uDataModule.h"
#include "uSysPublic_Business.h"
#include "uQueryAnalyseSellAndBuy.h"
#include "uQueryAnalyseSellAndBuyRules.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>

namespace {

using F = TfrmQueryAnalyseSellAndBuy;

struct BookCall
{
    int module = 0;
    QChar kind;
    QString account, ware, client, staff, store, dept, extra, company;
};

// Each test gets its own server, home directory and client session. Dialogs are answered from a
// queue: a test queues its answers in the order the dialogs will ask, then acts. Requests that
// were shown pile up until seam::takeAsked() fetches and clears them, so a test that counts them
// calls it once before the action as well.
class AnalysisWalk : public ::testing::Test
{
protected:
    // The order matters: the fixture is in the database before the session starts, and the main
    // window exists only after Start(). An ASSERT here leaves only this function, which is why
    // AnalysisDraft::SetUp checks for a fatal failure before going on.
    void SetUp() override
    {
        fx = testkit::buildAnalysisFixture(server);
        ASSERT_GT(fx.s4, 0);
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
        // Throws away whatever was asked while starting up, so that later checks see only the
        // requests of the test itself.
        seam::takeAsked();
        // The hook is a global, so its old value is kept for TearDown. The replacement captures
        // this and appends to books; it opens no book window, so a test reads the request that a
        // row made.
        savedBook = ShowQueryDetailAccountBookProc;
        ShowQueryDetailAccountBookProc = [this](int Module, QChar Kind, int, const QString& Account, const QString& Ware, const QString& Client,
                                                const QString& Staff, const QString& Store, const QString& Dept, const QString& Extra,
                                                const QString&, const QString&, const QString& Company) {
            books << BookCall{Module, Kind, Account, Ware, Client, Staff, Store, Dept, Extra, Company};
        };
    }
    void TearDown() override
    {
        // The hook goes back first, because the lambda points into this fixture and must not
        // outlive it. The session then ends while the server and the home directory still exist;
        // main came from the session and is not to be used after this.
        ShowQueryDetailAccountBookProc = savedBook;
        session.reset();
    }

    // subWindowList() gives the windows in the order they were created, so last() is the newest
    // one. fromMenu(), plan() and the further analysis test depend on that.
    QList<F*> windows() const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : main->findChild<QMdiArea*>()->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out;
    }
    // Queues the answer for one period dialog. With ok false the dialog counts as cancelled,
    // whatever dates come with it.
    static void answerPeriod(bool ok = true)
    {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), ok}, {QStringLiteral("start"), QStringLiteral("2025-01-01")},
                                      {QStringLiteral("end"), QStringLiteral("2025-12-31")}});
    }
    // Queues two answers, the period first and the conditions second, since that is the order in
    // which the menu item asks. The caller's conditions are sent as confirmed, even if they hold
    // an "ok" of their own. The result is null when no new window appeared, so callers assert it
    // before use.
    F* fromMenu(const QString& item, const QVariantMap& conditions = {})
    {
        answerPeriod();
        QVariantMap m = conditions;
        m[QStringLiteral("ok")] = true;
        seam::queueAnswer(m);
        const int before = int(windows().size());
        main->RunItem(item);
        const QList<F*> now = windows();
        return now.size() > before ? now.last() : nullptr;
    }
    // The replenishment plan over every store, by the stores' upper limits.
    F* plan()
    {
        // The plan gets a single answer with its basis, not the pair that fromMenu() queues.
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("basis"), QStringLiteral("库存上限")}});
        // A new window is recognised by the count going up, so a run that opens nothing gives null
        // rather than an older window.
        const int before = int(windows().size());
        main->RunItem(QStringLiteral("menu_qn_407"));
        const QList<F*> now = windows();
        return now.size() > before ? now.last() : nullptr;
    }
    // Finds the first row whose trimmed text equals the given one. Row 0 is the header and is not
    // searched, so 0 means "not found"; callers check for a result above 0 before they rely on it.
    static int rowWith(F* f, int col, const QString& text)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(col, r).trimmed() == text)
                return r;
        return 0;
    }
    // Collects one column from the rows below the header, leaving out rows whose column 0 is
    // blank. Two lists taken at different times can be compared directly, which is how the tests
    // show that a grid kept its rows.
    static QStringList column(F* f, int col)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (!f->MainGrid->GetCellByColID(0, r).trimmed().isEmpty())
                out << f->MainGrid->GetCellByColID(col, r).trimmed();
        return out;
    }
    // Calls the grid's handler directly instead of sending mouse events, so the row must be made
    // current first. Pending events are then processed, so that work posted by the handler is done
    // before the caller checks.
    static void dblClick(F* f, int row)
    {
        f->MainGrid->SetRow(row);
        f->MainGrid->OnDblClick();
        QCoreApplication::processEvents();
    }
    // Unlike dblClick(), this sends a real key event through Qt, so the grid's own key handling is
    // covered. The window may be gone when it returns, as after Esc at the root.
    static void key(F* f, int row, Qt::Key k)
    {
        f->MainGrid->SetRow(row);
        f->MainGrid->setFocus();
        QTest::keyClick(f->MainGrid, k);
        QCoreApplication::processEvents();
    }
    // Saves a picture into the directory named by MERX_SHOTS, or into the temporary directory if
    // that is unset. The picture is compared with nothing; only a failed save fails the test. A
    // later picture of the same name replaces it.
    static void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // Counts visible bill forms only, so a form that was closed but not yet destroyed does not
    // spoil a comparison before and after a click.
    static int billForms()
    {
        int n = 0;
        for (QWidget* w : QApplication::allWidgets())
            n += qobject_cast<TfrmBaseBillForm*>(w) && w->isVisible();
        return n;
    }
    // Gives the SelfID of the tree's current item, or an empty string when nothing is chosen, so a
    // lost selection shows up as a mismatch and not as a crash.
    static QString treeNode(F* f)
    {
        QTreeWidgetItem* n = f->TreeView->currentItem();
        return n ? TfrmBaseQueryForm::NodeRec(n).SelfID : QString();
    }
    // The counter is summed over its rows for bill type 112, and COALESCE turns "no row yet" into
    // 0. Tests therefore compare differences: one draft must raise it by exactly 1.
    qint64 counter() const { return server.scalar(QStringLiteral("SELECT COALESCE(SUM(CountMax), 0) FROM AAAACEH WHERE BillType = 112")).toLongLong(); }
    // Draft = 1 marks a saved draft; a posted bill has 2 and is no longer counted here.
    qint64 drafts() const { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 112 AND Draft = 1")).toLongLong(); }

    // Declared first and so destroyed last: the members below that talk to the server or use the
    // home directory go before it.
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::AnalysisFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
    TShowQueryDetailAccountBookProc savedBook;
    QList<BookCall> books;
};

TEST_F(AnalysisWalk, FromTheClassesOfKindSDownToAWaresAccountBookAndBackUp)
{
    F* beside = fromMenu(QStringLiteral("menu_qn_393"));
    ASSERT_TRUE(beside);
    // The first window's rows are remembered now and compared at the very end, after the second
    // window has been walked, switched to the list and closed.
    const QStringList besideRows = column(beside, 1);
    F* s = fromMenu(QStringLiteral("menu_qn_393"));
    ASSERT_TRUE(s && s != beside);
    EXPECT_EQ(s->CurrentNodeID, QStringLiteral("00000"));
    // The root lists the classes; C1 has children.
    const int c1 = rowWith(s, 1, QStringLiteral("C1"));
    ASSERT_GT(c1, 0);
    EXPECT_TRUE(s->MainGrid->GetCellByColID(0, c1).contains(QStringLiteral("↓")));
    shoot(s, QStringLiteral("walk_root"));

    // Double-click on the class: its wares, its node chosen in the tree, no reload left pending.
    dblClick(s, c1);
    EXPECT_EQ(s->CurrentNodeID, fx.c1);
    EXPECT_EQ(s->WareID, fx.c1);
    EXPECT_EQ(treeNode(s), fx.c1);
    EXPECT_FALSE(s->TimerTree->isActive());
    const QStringList wares = column(s, 1);
    EXPECT_TRUE(wares.contains(QStringLiteral("W1"))) << wares.join(u',').toStdString();
    EXPECT_FALSE(wares.contains(QStringLiteral("W3"))) << "W3 is in C2";
    shoot(s, QStringLiteral("walk_class"));

    // Double-click on a ware: its sales book, the store 00000 standing in for all stores.
    const int w1 = rowWith(s, 1, QStringLiteral("W1"));
    ASSERT_GT(w1, 0);
    dblClick(s, w1);
    // Fatal, because the lines below read books[0]. The list is not cleared during the walk, so
    // the later sizes add up: 1 after the double-click, 2 after Enter, 3 after the button.
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[0].kind, QLatin1Char('S'));
    EXPECT_EQ(books[0].ware, fx.w1);
    EXPECT_EQ(books[0].store, QStringLiteral("00000"));
    EXPECT_EQ(books[0].account, QStringLiteral("0000100001"));
    EXPECT_EQ(books[0].dept, QStringLiteral("00000"));
    EXPECT_EQ(books[0].module, s->ModuleID);
    // Enter on a ware row does the same.
    key(s, w1, Qt::Key_Return);
    EXPECT_EQ(books.size(), 2);
    EXPECT_EQ(s->CurrentNodeID, fx.c1) << "a leaf opens no level";
    // And so does 明细账.
    ASSERT_TRUE(s->tbDetail->isVisible());
    s->MainGrid->SetRow(w1);
    s->tbDetail->trigger();
    EXPECT_EQ(books.size(), 3);

    // Esc on a one-level class goes back to the root; Enter on the class opens it again; the right
    // button below the header goes up once more.
    key(s, 1, Qt::Key_Escape);
    EXPECT_EQ(s->CurrentNodeID, QStringLiteral("00000"));
    EXPECT_EQ(s->WareID, QStringLiteral("00000"));
    EXPECT_EQ(treeNode(s), QStringLiteral("00000"));
    key(s, rowWith(s, 1, QStringLiteral("C1")), Qt::Key_Return);
    EXPECT_EQ(s->CurrentNodeID, fx.c1);
    // The three presses differ in button and height only. With a header 20 pixels high, for
    // example, y is 25 in the first and third press, just below it, and 10 in the second, inside
    // it.
    s->MainGrid->OnMouseDown(Qt::LeftButton, Qt::NoModifier, 10, s->MainGrid->RowHeights(0) + 5);
    EXPECT_EQ(s->CurrentNodeID, fx.c1) << "the left button goes nowhere";
    s->MainGrid->OnMouseDown(Qt::RightButton, Qt::NoModifier, 10, s->MainGrid->RowHeights(0) / 2);
    EXPECT_EQ(s->CurrentNodeID, fx.c1) << "a right press on the header goes nowhere";
    s->MainGrid->OnMouseDown(Qt::RightButton, Qt::NoModifier, 10, s->MainGrid->RowHeights(0) + 5);
    EXPECT_EQ(s->CurrentNodeID, QStringLiteral("00000"));

    // The tree's choice reloads a moment later.
    s->TreeView->setCurrentItem(s->FindTreeNode(fx.c2, QStringLiteral("SelfID")));
    // The flag is set and the handler called by hand, so the step does not depend on whether
    // selecting the item in code has already triggered it.
    s->TreeReady = true;
    s->TreeViewChange();
    EXPECT_TRUE(s->TimerTree->isActive());
    // Waits up to three seconds while running the event loop; a plain sleep would keep the timer
    // from firing. The node is checked only after the timer has stopped, because the reload is
    // what changes it.
    QTRY_VERIFY_WITH_TIMEOUT(!s->TimerTree->isActive(), 3000);
    EXPECT_EQ(s->CurrentNodeID, fx.c2);
    EXPECT_TRUE(column(s, 1).contains(QStringLiteral("W3")));
    EXPECT_FALSE(s->ShowClassRows);

    // The list: every ware, no tree; Esc does nothing there; 标准 brings the tree back at the root.
    s->tbList->trigger();
    EXPECT_EQ(s->tbList->text(), QStringLiteral("标准"));
    EXPECT_EQ(s->CurrentNodeID, QStringLiteral("ALL_LIST"));
    EXPECT_FALSE(s->TreeView->isVisible());
    EXPECT_EQ(s->lbWare->text(), QStringLiteral("全部商品"));
    EXPECT_FALSE(column(s, 0).join(u' ').contains(QStringLiteral("↓"))) << "no class rows in the list";
    shoot(s, QStringLiteral("walk_list"));
    // A QPointer becomes null when its object is destroyed. The test can so ask whether the window
    // still exists without touching a dangling pointer: it must after Esc in the list, and must
    // not after Esc at the root.
    QPointer<F> alive(s);
    key(s, 1, Qt::Key_Escape);
    ASSERT_TRUE(alive) << "Esc in the list leaves the window open";
    EXPECT_EQ(s->CurrentNodeID, QStringLiteral("ALL_LIST"));
    s->tbList->trigger();
    EXPECT_EQ(s->tbList->text(), QStringLiteral("列表"));
    EXPECT_EQ(s->CurrentNodeID, QStringLiteral("00000"));
    EXPECT_TRUE(s->TreeView->isVisible());
    EXPECT_GT(rowWith(s, 1, QStringLiteral("C1")), 0);

    // Esc at the root closes the window, and only this one.
    key(s, 1, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(alive);
    EXPECT_EQ(column(beside, 1), besideRows) << "the other window keeps its rows";
}

TEST_F(AnalysisWalk, RowsOpenTheirFurtherAnalysisTheirBillOrNothing)
{
    // 'P': a row's staff member opens the staff's purchase detail ('9') with that member.
    F* p = fromMenu(QStringLiteral("menu_qn_430"));
    ASSERT_TRUE(p);
    const int li = rowWith(p, 2, QStringLiteral("李四"));
    ASSERT_GT(li, 0);
    // The window count is taken after p is open, so exactly one more means that the double-click
    // opened a single further window.
    int before = int(windows().size());
    dblClick(p, li);
    ASSERT_EQ(windows().size(), before + 1);
    F* nine = windows().last();
    EXPECT_EQ(nine->AnalysisKind, QLatin1Char('9'));
    EXPECT_EQ(nine->PersonID, fx.staff2);
    // No period is queued for this step, so the date matches the one that p was opened with.
    EXPECT_EQ(nine->DateFrom, QStringLiteral("2025-01-01"));
    EXPECT_FALSE(nine->tbQuery->isEnabled());
    EXPECT_TRUE(books.isEmpty());

    // 'R' opens nothing: no window, no book, no dialog.
    F* r = fromMenu(QStringLiteral("menu_qn_432"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->tbDetail->isVisible());
    // Clears the requests left from opening the windows; the empty list expected below then speaks
    // for the double-click alone.
    seam::takeAsked();
    before = int(windows().size());
    dblClick(r, rowWith(r, 2, QStringLiteral("分仓")));
    EXPECT_EQ(windows().size(), before);
    EXPECT_TRUE(books.isEmpty());
    EXPECT_TRUE(seam::takeAsked().isEmpty());

    // A grouped detail: a bill row opens its bill; the group's header, 小计 and 总计 nothing.
    F* m = fromMenu(QStringLiteral("menu_qn_409"));
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->tbView->isVisible());
    shoot(m, QStringLiteral("walk_detail"));
    // The first two rows are fixed: row 1 heads the first group and row 2 is its first bill. The
    // total rows are found by their text, and a text that is missing gives row 0, which the
    // assertion in the loop reports by name.
    const struct
    {
        const char* name;
        int row;
        bool opens;
    } rows[] = {{"the group's header", 1, false},
                {"a bill row", 2, true},
                {"小计", rowWith(m, 2, QStringLiteral("小计")), false},
                {"总计", rowWith(m, 2, QStringLiteral("总计")), false}};
    for (const auto& k : rows) {
        ASSERT_GT(k.row, 0) << k.name;
        // The bill's id is read from column 2 of the linked grid, not from the text shown. A cell
        // without a number converts to 0, so the header and total rows must give 0 and a bill row
        // something greater.
        const qint64 id = m->MainGrid->LinkGrid()->GetCellByColID(2, k.row).toLongLong();
        // Counted anew before each click, so only a form opened by this click makes a difference.
        const int forms = billForms();
        dblClick(m, k.row);
        const int after = billForms();
        if (k.opens) {
            ASSERT_GT(id, 0) << k.name;
            TfrmBaseBillForm* bill = testkit::VisibleBillForm(id);
            EXPECT_TRUE(bill) << k.name;
            if (bill)
                bill->close();
        } else {
            EXPECT_EQ(id, 0) << k.name;
            EXPECT_EQ(after, forms) << k.name;
        }
    }
}

TEST_F(AnalysisWalk, ADistributionInTheListKeepsItsEntityColumns)
{
    F* f = fromMenu(QStringLiteral("menu_qn_396"));
    ASSERT_TRUE(f);
    // Looks at the first ColumnCount captions only, as those are the columns in use. It is a
    // lambda so that each call reads the captions afresh, before and after the grid is rebuilt for
    // the list.
    auto columns = [f] { return QStringList(f->ColCaptions.begin(), f->ColCaptions.begin() + f->ColumnCount); };
    ASSERT_TRUE(columns().contains(QStringLiteral("甲客户|金额")));
    f->tbList->trigger();
    EXPECT_EQ(f->CurrentNodeID, QStringLiteral("ALL_LIST"));
    EXPECT_TRUE(columns().contains(QStringLiteral("甲客户|金额"))) << "the columns rebuilt with their entities";
    const int c1 = rowWith(f, 2, QStringLiteral("W1"));
    ASSERT_GT(c1, 0) << "the wares listed";
    EXPECT_EQ(rowWith(f, 2, QStringLiteral("C1")), 0) << "no class rows in the list";
    // Back in the tree: the classes at the root again.
    f->tbList->trigger();
    EXPECT_GT(rowWith(f, 2, QStringLiteral("C1")), 0);
}

TEST_F(AnalysisWalk, ACancelledReQueryKeepsTheGridThePeriodAndTheConditions)
{
    F* s = fromMenu(QStringLiteral("menu_qn_393"));
    ASSERT_TRUE(s);
    dblClick(s, rowWith(s, 1, QStringLiteral("C1")));
    // The state to be kept is taken inside class C1, not at the root, so a cancelled query that
    // fell back to the root would be noticed.
    const QStringList rows = column(s, 1);
    const QString caption = s->windowTitle();
    // Cancelled at the period, and cancelled at the conditions after a new period and a cleared
    // ware condition: the rows, the caption, the node, the period and the filters stay.
    const struct
    {
        const char* name;
        QList<QVariant> answers;
    } cases[] = {
        {"at the period", {QVariantMap{{"ok", false}}}},
        {"at the conditions",
         {QVariantMap{{"ok", true}, {"start", "2025-06-01"}, {"end", "2025-06-30"}}, QVariantMap{{"ok", false}, {"wareId", ""}, {"wareName", ""}}}},
    };
    for (const auto& k : cases) {
        for (const QVariant& a : k.answers)
            seam::queueAnswer(a);
        s->tbQuery->trigger();
        // Nothing left over means that the window asked for each queued answer. An answer that
        // stayed behind would also be taken by the next case's first dialog.
        EXPECT_EQ(seam::pendingAnswers(), 0) << k.name;
        EXPECT_EQ(column(s, 1), rows) << k.name;
        EXPECT_EQ(s->windowTitle(), caption) << k.name;
        EXPECT_EQ(s->CurrentNodeID, fx.c1) << k.name;
        EXPECT_EQ(s->WareID, fx.c1) << k.name;
        EXPECT_EQ(s->DateFrom, QStringLiteral("2025-01-01")) << k.name;
        // A refresh afterwards shows the same rows.
        s->PostRefresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(column(s, 1), rows) << k.name;
    }
    // The date button: the new period and its caption.
    seam::queueAnswer(QVariantMap{{"ok", true}, {"start", "2025-03-01"}, {"end", "2025-03-31"}});
    // This button needs the period alone, so one answer is enough, and the window stays at C1 with
    // the new dates.
    s->tbDate->trigger();
    EXPECT_EQ(s->DateFrom, QStringLiteral("2025-03-01"));
    EXPECT_TRUE(s->windowTitle().endsWith(QStringLiteral("【日期:2025-03-01至2025-03-31】"))) << s->windowTitle().toStdString();
    EXPECT_EQ(s->CurrentNodeID, fx.c1);
}

TEST_F(AnalysisWalk, EachKindOpensItsBookWithItsIds)
{
    // (kind, store filter, book kind, ware, client, staff, store); "R" is the row's id.
    const struct
    {
        char kind;
        const char* stockFilter;
        char book;
        const char *ware, *client, *staff, *store;
    } cases[] = {
        {'1', "", 'I', "", "", "R", ""},        {'I', "00002", 'I', "", "", "R", ""},   {'2', "", 'I', "", "", "", "R"},
        {'B', "", 'I', "R", "", "", "00000"},   {'B', "00002", 'I', "R", "", "", "00002"}, {'X', "", 'I', "R", "", "", "00000"},
        {'A', "", 'I', "", "R", "", ""},        {'U', "", 'I', "", "R", "", ""},        {'3', "", 'S', "", "", "", "R"},
        {'S', "", 'S', "R", "", "", "00000"},   {'8', "00001", 'S', "R", "", "", "00001"}, {'L', "", 'S', "", "R", "", ""},
        {'T', "", 'S', "", "R", "", ""},        {'Y', "", 'S', "", "", "R", ""},        {'Z', "", 'S', "", "", "R", ""},
        {'D', "", 'P', "R", "", "", "00000"},   {'E', "00002", 'P', "R", "", "", "00002"}, {'G', "", 'P', "R", "", "", "00000"},
        {'R', "", 0, "", "", "", ""},           {'P', "", 0, "", "", "", ""},           {'Q', "", 0, "", "", "", ""},
        {'M', "", 0, "", "", "", ""},
    };
    const QString id = QStringLiteral("0000100001");
    // Replaces the placeholder "R" by the row's id and leaves any other text as it is, so the
    // table can say "the row" without repeating the id.
    auto value = [&](const char* v) { return QString::fromLatin1(v) == QLatin1String("R") ? id : QString::fromLatin1(v); };
    for (const auto& k : cases) {
        const sellbuy::AccountBook b = sellbuy::AccountBookOf(QLatin1Char(k.kind), id, QString::fromLatin1(k.stockFilter));
        // A 0 in the table becomes a null QChar, which is what AccountBookOf() gives for a kind
        // without a book.
        EXPECT_EQ(b.book, k.book ? QChar(QLatin1Char(k.book)) : QChar()) << k.kind;
        EXPECT_EQ(b.ware, value(k.ware)) << k.kind;
        EXPECT_EQ(b.client, value(k.client)) << k.kind;
        EXPECT_EQ(b.staff, value(k.staff)) << k.kind;
        EXPECT_EQ(b.store, value(k.store)) << k.kind;
    }
    EXPECT_EQ(sellbuy::FurtherAnalysisOf(QLatin1Char('P')), QLatin1Char('9'));
    EXPECT_EQ(sellbuy::FurtherAnalysisOf(QLatin1Char('Q')), QLatin1Char('4'));
    EXPECT_TRUE(sellbuy::FurtherAnalysisOf(QLatin1Char('R')).isNull());
    // The trees the kinds walk.
    const struct
    {
        const char* kinds;
        sellbuy::TreeGroup group;
    } groups[] = {{"58BCFGHJSWX", sellbuy::TreeGroup::Ware},
                  {"1IPYZ", sellbuy::TreeGroup::Staff},
                  {"ALQTU", sellbuy::TreeGroup::Partner},
                  {"23R", sellbuy::TreeGroup::Store},
                  {"04679KMNVDE", sellbuy::TreeGroup::None}};
    // Counts the kinds listed in the groups: 11 + 5 + 5 + 3 + 11 = 35. Comparing this with
    // AllKinds() makes the test fail when a kind is added without being given a group here.
    int all = 0;
    for (const auto& g : groups)
        for (const char* k = g.kinds; *k; ++k, ++all)
            EXPECT_EQ(sellbuy::TreeGroupOf(QLatin1Char(*k)), g.group) << *k;
    EXPECT_EQ(all, sellbuy::AllKinds().size());
    // A node id has five characters for each level, and the parent is what remains without the
    // last five. A one-level id has the root 00000 as its parent, not an empty string.
    EXPECT_EQ(sellbuy::ParentNodeID(QStringLiteral("0000100002")), QStringLiteral("00001"));
    EXPECT_EQ(sellbuy::ParentNodeID(QStringLiteral("00001")), QStringLiteral("00000"));
}

// ---- the replenishment draft

class AnalysisDraft : public AnalysisWalk
{
protected:
    void SetUp() override
    {
        AnalysisWalk::SetUp();
        // A fatal failure in the base SetUp returns only from that function. Without this check
        // the limits would be written for a fixture or session that is not complete.
        if (HasFatalFailure())
            return;
        // Three wares short in two stores, by the stores' own upper limits.
        server.sql(QStringLiteral("INSERT INTO tv_stock_limit (WareID, StoreID, WarningUp) VALUES ('%1', '00001', 100), ('%2', '00002', 50), "
                                  "('%3', '00001', 30)")
                       .arg(fx.w1, fx.w4, fx.w3));
    }
    // Counts by column 0 of the linked grid behind the display, so blank rows in the visible grid
    // are not taken for wares.
    int planRows(F* f) const
    {
        int n = 0;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            n += !f->MainGrid->LinkGrid()->GetCellByColID(0, r).trimmed().isEmpty();
        return n;
    }
    static double planSum(F* f)
    {
        double sum = 0;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            sum += f->MainGrid->GetCellByColID(12, r).remove(QLatin1Char(',')).toDouble();
        return sum;
    }
};

TEST_F(AnalysisDraft, APlanOfThreeWaresInTwoStoresBecomesOneDraftThatPosts)
{
    F* beside = plan();
    ASSERT_TRUE(beside);
    F* d = plan();
    ASSERT_TRUE(d && d != beside);
    ASSERT_EQ(planRows(d), 3);
    EXPECT_TRUE(d->tbDraft->isVisible());
    EXPECT_EQ(d->tbDraft->text(), QStringLiteral("生成草稿"));
    shoot(d, QStringLiteral("draft_plan"));
    // Read from the plan before drafting, to be compared with both the bill's total and the sum of
    // its saved rows.
    const double sum = planSum(d);
    const qint64 counterBefore = counter();
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    // Called directly instead of through the button, because the return value is needed: the id of
    // the new bill, or 0 when nothing was saved.
    const qint64 id = d->tbDraftClick();
    ASSERT_GT(id, 0);
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    const QString number = server.scalar(QStringLiteral("SELECT Number FROM AAAAABG WHERE BillID = ?"), {id}).toString();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(asked[0].text, QStringLiteral("生成进货入库单草稿成功！\n\n单据编号：") + number);
    EXPECT_EQ(counter(), counterBefore + 1) << "the counter moved once";
    EXPECT_EQ(drafts(), 1);
    // The four fields are joined into one value. The store on the bill itself is empty, since each
    // row carries its own. In SQLite, joining with a NULL gives NULL, so this also shows that none
    // of the fields was stored as NULL.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT BillType || '/' || Draft || '/' || StockID || '/' || Summary FROM AAAAABG WHERE BillID = ?"), {id})
                  .toString(),
              QStringLiteral("112/1//从【】购进【】等:"));
    EXPECT_NEAR(server.scalar(QStringLiteral("SELECT SumTo FROM AAAAABG WHERE BillID = ?"), {id}).toDouble(), sum, 1e-6);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = ? AND WareID <> ''"), {id}).toInt(), 3);
    // Each row keeps its plan row's store, quantity, price and amount.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(WareID || '@' || StockID, ',') FROM (SELECT * FROM AAAAAAR WHERE BillID = ? "
                                           "ORDER BY WareID)"),
                            {id})
                  .toString(),
              QStringLiteral("%1@00001,%2@00002,%3@00001").arg(fx.w1, fx.w4, fx.w3).split(u',').join(u','));
    EXPECT_NEAR(server.scalar(QStringLiteral("SELECT SUM(SumTo) FROM AAAAAAR WHERE BillID = ?"), {id}).toDouble(), sum, 1e-6);

    // It opens in the purchase receipt form and posts there, once its supplier is chosen.
    server.sql(QStringLiteral("UPDATE AAAAABG SET ClientID = '%1' WHERE BillID = %2").arg(fx.p).arg(id));
    ASSERT_TRUE(OpenBillProc);
    ASSERT_TRUE(OpenBillProc(nullptr, 112, int(id), QLatin1Char(' '), QLatin1Char('E'), 0, TBillCallback()));
    TfrmBaseBillForm* bill = testkit::VisibleBillForm(id);
    ASSERT_TRUE(bill);
    shoot(bill, QStringLiteral("draft_bill"));
    auto* buy = qobject_cast<TfrmBillSellBuy*>(bill);
    ASSERT_TRUE(buy);
    seam::takeAsked();
    EXPECT_EQ(buy->PostBill(), 1);
    // Posting must raise no question or message. Reporting each one with its text says more in the
    // log than a wrong count would.
    for (const seam::ModalRequest& r : seam::takeAsked())
        ADD_FAILURE() << "asked: " << r.kind.toStdString() << " " << r.text.toStdString();
    // Looked up by number and not by id, so the check does not depend on posting keeping the same
    // BillID.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT MAX(Draft) FROM AAAAABG WHERE Number = ? AND BillType = 112"), {number}).toInt(), 2);
}

TEST_F(AnalysisDraft, TheCounterMovesOnceWhateverTheNumberSetting)
{
    // 0: reading the number moves it; otherwise the draft moves it itself.
    for (const char* effect : {"0", "1", "2"}) {
        // Replaces the value left by the previous pass, so each pass runs with its own setting in
        // the same database.
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BillNumberEffect', '%1')").arg(QLatin1String(effect)));
        F* d = plan();
        ASSERT_TRUE(d) << effect;
        const qint64 before = counter();
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_GT(d->tbDraftClick(), 0) << effect;
        EXPECT_EQ(counter(), before + 1) << effect;
        d->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(AnalysisDraft, AFailedDraftLeavesNothingAndSaysWhy)
{
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"the connection dropped before the commit", "保存草稿单据明细失败，请重试！"},
        {"a clerk with every company chosen", "不可以操作其他公司资料，请选择本公司再试！"},
        // Last: the plan of the next case would lack the ware.
        {"the second row refused: its ware deleted meanwhile", "保存草稿单据明细失败，请重试！"},
    };
    // The index chooses the set-up: 0 puts a proxy in between, 1 changes the operator's rights, 2
    // deletes a ware. Reordering the table therefore means changing the branches below too.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& k = cases[i];
        F* d = plan();
        ASSERT_TRUE(d) << k.name;
        ASSERT_EQ(planRows(d), 3) << k.name;
        const qint64 counterBefore = counter();
        std::unique_ptr<testkit::TcpProxy> proxy;
        std::unique_ptr<testkit::OperatorRights> clerk;
        if (i == 2) {
            // Deleted after the plan was loaded, so the window still offers three rows while the
            // server no longer knows one of their wares.
            server.sql(QStringLiteral("DELETE FROM AAAAAFT WHERE SelfID = '%1'").arg(fx.w4));
        } else if (i == 0) {
            proxy = std::make_unique<testkit::TcpProxy>(server.port());
            ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy->port()));
            // The cut is triggered by the id of W4 in the bytes sent, so it falls while the rows
            // are being saved, after the bill's head and before the group is ended.
            proxy->cutWhenSent(fx.w4.toUtf8());
        } else {
            clerk = std::make_unique<testkit::OperatorRights>(QList<std::pair<int, int>>{{480, 1}});
            // The id list and the combo box are matched by position, so both get a new entry at
            // the front. An empty id stands for all companies.
            d->CompanyIDs->prepend(QString());
            // Keeps the box from announcing the change, so its handlers do not run on a selection
            // made only to set up the case.
            const QSignalBlocker quiet(d->cbxCompany);
            d->cbxCompany->insertItem(0, QStringLiteral("全部公司"));
            d->cbxCompany->setCurrentIndex(0);
        }
        // Taken after the set-up, because the set-up itself may change rows, as the deletion does.
        // What differs afterwards comes from the attempt to draft.
        const QByteArray afterSetUp = server.rowsDigest();
        seam::takeAsked();
        seam::queueAnswer(QStringLiteral("myok"));
        EXPECT_EQ(d->tbDraftClick(), 0) << k.name;
        const QList<seam::ModalRequest> asked = seam::takeAsked();
        ASSERT_EQ(asked.size(), 1) << k.name;
        EXPECT_EQ(asked[0].text, QString::fromUtf8(k.message)) << k.name;
        // Without this, a failure with some other cause would pass as the dropped connection.
        if (proxy)
            EXPECT_TRUE(proxy->hasCut()) << k.name;
        EXPECT_EQ(server.rowsDigest(), afterSetUp) << k.name << ": nothing saved";
        EXPECT_EQ(counter(), counterBefore) << k.name;
        EXPECT_EQ(drafts(), 0) << k.name;
        // Ends the changed rights here, so that the next case starts without them.
        clerk.reset();
        // The client must be pointed back at the server and logged in again before this pass ends,
        // as the proxy is destroyed with it and the next plan needs a working connection.
        if (proxy) {
            testkit::aimClientAt(server);
            ASSERT_TRUE(testkit::logInClient(*DataModule1, server));
        }
        d->close();
        QCoreApplication::processEvents();
    }
}

TEST_F(AnalysisDraft, TwoSessionsDraftingAtOnceTakeTheirOwnNumbersAndIds)
{
    F* first = plan();
    F* second = plan();
    ASSERT_TRUE(first && second && first != second);
    const qint64 counterBefore = counter();
    // A second session drafts the same kind of bill the same way while the window drafts.
    const QString company = GetCompanyID();
    constexpr int kOther = 6;
    // Written by the other thread. The thread only counts its successes; the checks are made on
    // the test's own thread after the join.
    std::atomic<int> otherKept{0};
    // The lambda uses the test's local variables by reference, so the thread must be joined before
    // the function returns. Up to the join there is no ASSERT: leaving with a thread still
    // joinable would end the whole program.
    std::thread other([&] {
        testkit::RawClient c(server.port());
        c.openSet(server.accountSet());
        for (int i = 0; i < kOther; ++i) {
            if (c.result(disp::BeginSaveGroup, {QStringLiteral("00000"), company, -9}) < 0)
                continue;
            const wire::Message n = c.call(disp::GetNewBillNumber, {QStringLiteral("00000"), company, QString(), 2, 112, QString(), QString(), QVariant()});
            sellbuy::Draft d;
            d.operatorId = QStringLiteral("00000");
            d.companyId = company;
            d.date = QStringLiteral("2026-01-05");
            // The prefix marks this session's bills. The number itself is the last value of the
            // answer; if the call failed, only the prefix remains.
            d.number = QStringLiteral("OTHER-") + (n.kind == wire::Kind::Answer ? n.answer.args.last().toString() : QString());
            d.stockGoodsAccount = QStringLiteral("0000100001");
            d.rows = {sellbuy::DraftRow{QStringLiteral("0000100001"), QStringLiteral("00001"), 1, 8, 8}};
            const wire::Message m = c.call(disp::SaveBillMaster, sellbuy::DraftMasterArgs(d));
            const qint64 id = m.kind == wire::Kind::Answer ? m.answer.args.last().toLongLong() : 0;
            bool ok = id > 0;
            for (const sellbuy::DraftRow& r : d.rows)
                ok = ok && c.result(disp::SaveBillDetail, sellbuy::DraftRowArgs(d, id, r)) >= 0;
            // The group is ended in either case, with 1 to keep it and 0 to drop it. The call
            // stands before "&& ok" on purpose: the other way round, a failed row would skip it
            // and leave the group open.
            ok = c.result(disp::EndSaveGroup, {QStringLiteral("00000"), company, ok ? 1 : 0, -9}) >= 0 && ok;
            otherKept += ok;
        }
    });
    QList<qint64> mine;
    // The first window drafts twice, so the same plan must get a new number and id on its second
    // run.
    for (F* f : {first, second, first}) {
        seam::queueAnswer(QStringLiteral("myok"));
        mine << f->tbDraftClick();
    }
    other.join();
    for (qint64 id : mine)
        EXPECT_GT(id, 0);
    EXPECT_EQ(otherKept.load(), kOther);
    const qint64 made = drafts();
    EXPECT_EQ(made, mine.size() + otherKept.load());
    EXPECT_EQ(counter(), counterBefore + made) << "one step of the counter per draft";
    // The prefix is cut off before comparing: it has six characters and substr() counts from 1, so
    // 7 is where the number starts. Otherwise the same number taken by both sessions would look
    // like two different ones.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(DISTINCT CountNo) FROM (SELECT CASE WHEN Number LIKE 'OTHER-%' THEN substr(Number, 7) "
                                           "ELSE Number END AS CountNo FROM AAAAABG WHERE BillType = 112 AND Draft = 1)"))
                  .toInt(),
              made)
        << "no number taken twice";
    // Each plan draft has three rows and each draft of the other session one, so three and six
    // drafts give 3 * 3 + 6 = 15 rows.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR R JOIN AAAAABG G ON G.BillID = R.BillID WHERE G.BillType = 112")).toInt(),
              3 * mine.size() + otherKept.load())
        << "every draft whole";
    // One id sequence over the bill index, the orders and the retail records.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT BillID) FROM (SELECT BillID FROM AAAAABG UNION ALL "
                                           "SELECT BillID FROM AAAAABJ UNION ALL SELECT BillID FROM AAAAABK)"))
                  .toInt(),
              0);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST(AnalysisDraftRules, TheDraftsValuesByPosition)
{
    sellbuy::Draft d;
    d.operatorId = QStringLiteral("00000");
    d.companyId = QStringLiteral("00001");
    d.date = QStringLiteral("2026-01-05");
    d.number = QStringLiteral("JH-0001");
    d.stockId = QString();
    d.stockGoodsAccount = QStringLiteral("0000100001");
    sellbuy::DraftRow r;
    const QString w1 = QStringLiteral("0000100001");
    // The amount is given as 1,234.5 although 12 times 8 is 96. The checks below can so tell that
    // the amount is taken over as shown and not worked out from quantity and price.
    ASSERT_TRUE(sellbuy::ReadDraftRow(w1, QStringLiteral("8"), QStringLiteral("00002"), QStringLiteral("12"), QStringLiteral("1,234.5"), r));
    // A blank ware is refused. The same r is passed and used again below, so the refused call must
    // leave its values alone: the total of two rows is 2 * 1234.5 = 2469.
    EXPECT_FALSE(sellbuy::ReadDraftRow(QStringLiteral("  "), QString(), QString(), QString(), QString(), r));
    d.rows = {r, r};
    EXPECT_DOUBLE_EQ(sellbuy::DraftTotal(d.rows), 2469);
    // The server takes the arguments by position, so their number and places are the contract. The
    // indexes here count from 0, while the table for the row below counts from 1.
    const QVariantList m = sellbuy::DraftMasterArgs(d);
    ASSERT_EQ(m.size(), 54);
    EXPECT_EQ(m[6].toInt(), 112);
    EXPECT_EQ(m[18].toInt(), 1);
    EXPECT_DOUBLE_EQ(m[34].toDouble(), 2469);
    EXPECT_EQ(m[4].toString(), d.number);
    const QVariantList a = sellbuy::DraftRowArgs(d, 77, r);
    ASSERT_EQ(a.size(), 68);
    // (1-based position, value)
    const struct
    {
        int position;
        QVariant value;
    } cases[] = {{3, QStringLiteral("77")}, {4, QStringLiteral("0000100001")}, {7, QStringLiteral("00002")}, {9, w1}, {12, 12.0},
                 {15, 1},  {16, 8.0},  {17, 1234.5}, {18, 8.0}, {21, 8.0}, {22, 1234.5}, {27, 8.0}, {30, d.date}, {31, 1001},
                 {33, 1234.5}, {35, 1234.5}, {37, 1}, {38, 112}, {40, 1}, {50, 12.0}, {51, 8.0}, {52, 1234.5}, {66, 1}};
    // The table's positions start at 1, so position 12, the quantity 12.0, is read from a[11].
    for (const auto& k : cases)
        EXPECT_EQ(a[k.position - 1], k.value) << k.position;
    // Administrator always; anyone else in the own company only.
    EXPECT_TRUE(sellbuy::MayDraftIn(QStringLiteral("00000"), QStringLiteral("00001"), QString()));
    // The operator's company and the chosen one must be equal. An empty choice, which means all
    // companies, is refused to anyone but the administrator 00000.
    EXPECT_TRUE(sellbuy::MayDraftIn(QStringLiteral("00001"), QStringLiteral("00001"), QStringLiteral("00001")));
    EXPECT_FALSE(sellbuy::MayDraftIn(QStringLiteral("00001"), QStringLiteral("00001"), QString()));
}

} // namespace
