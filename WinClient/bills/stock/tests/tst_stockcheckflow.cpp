// The stock-count sheet in the real main window, beside a stock-change bill, against a real
// TarvoServer: opened from its menu entry through the options, all wares listed at a count date
// with a purchase after it, counts typed and saved, reopened, "全部商品" twice, the differences
// made into a loss and an overflow draft that the stock-change form opens and posts; closing
// with Yes, No and Cancel; a clear the server refuses.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "Dispatch.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TcpProxy.h"
#include "TestServer.h"
#include "uAsk.h"
#include "uBill_StockChange.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uQueryStockCheckedBill.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSelectBasicForm.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

namespace {

// Drives the stock-count sheet through the real main window and client code against a test server,
// and checks results in the grid and the server's tables. Each test starts with purchases that
// leave W1 at 25 and W2 at 10 in store K1, and with a new bill open beside the sheet. Dialogs are
// answered in advance: a test queues an answer, acts, then takes the list of what was asked, so
// stale requests are drained before they are counted. Forms still open at the end are marked as
// decided before the session closes them.
class StockCheckFlow : public ::testing::Test
{
protected:
    // The login comes first because the purchases need the company and operator ids and the
    // connection it sets up. A fatal assertion here, even one inside purchase(), keeps the test
    // body from running, while TearDown still runs, so TearDown must cope with a half-built
    // fixture.
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        server.sql(QStringLiteral(
            "UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('S1', '00000', '供应商S');"
            "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '总仓');"
            "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES "
            "('W1', '00000', 'W1', '盘亏商品', 0, '个'), ('W2', '00000', 'W2', '盘盈商品', 0, '个')"));
        // W1 20 and W2 10 bought on 03-01; 5 more W1 on 03-10, after the count date 03-05.
        purchase(90, "2024-03-01", {{"W1", 20, 8}, {"W2", 10, 5}});
        purchase(95, "2024-03-10", {{"W1", 5, 8}});
        // A new bill, id 0, that no test touches; tests that look at its BillID afterwards show
        // that work in the sheet or in another bill did not reach it.
        m_other = OpenStockChangeBill(132, 0, QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(m_other);
        // Drops whatever was asked during start-up, so that a test counting requests sees just its
        // own.
        seam::takeAsked();
    }
    // Marks the open bills and sheets as decided first, because the session's end closes the
    // windows and no answer is queued for a question about unsaved work. The search goes over all
    // widgets since a test may have left several forms open or stopped half way.
    void TearDown() override
    {
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* f = qobject_cast<TfrmBillStockChange*>(w))
                f->LeaveDecided = true;
            if (auto* f = qobject_cast<TfrmQueryStockCheckedBill*>(w))
                f->LeaveDecided = true;
        }
        // The configuration cache is global and one test turns item 13 on. Putting it back here
        // rather than in that test also covers a test that stops at a failed assertion.
        SysConfigCache[13] = false;
        m_session.reset();
    }
    // Writes a purchase as a saved bill straight into the tables and lets the server post it, so
    // the stock and the books come from real posting. Each row is ware, quantity and price; 20 of
    // W1 at 8 gives a sum of 160.
    void purchase(int id, const char* date, const QList<std::tuple<const char*, double, double>>& rows)
    {
        // The id fills both places marked %1, so bill 90 gets the number P90; the two-argument
        // call then fills the date and the company.
        server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, StockID, CompanyID, AuditingMan, "
                                  "OldAbolish, Abolish) VALUES (%1, 112, 1, '%2', 'P%1', 'S1', 'K1', '%3', '00000', 'F', 'F')")
                       .arg(id)
                       .arg(QLatin1String(date), GetCompanyID()));
        int n = 0;
        // Row ids are the bill id times ten plus the row's place: bill 90 gets 901 and 902, bill
        // 95 gets 951. They stay clear of a neighbouring bill's ids as long as a bill has fewer
        // than ten rows.
        for (const auto& [w, q, p] : rows)
            server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, WareID, Quantity, Price, DiscountPrice, TaxPrice, SumTo, "
                                      "DiscountSumTo, TaxSumTo, Discount, Orientation, StockID, UnitRate) VALUES (%1, %2, '%3', %4, %5, %5, %5, "
                                      "%6, %6, %6, 1, 1001, 'K1', 1)")
                           .arg(id * 10 + ++n)
                           .arg(id)
                           .arg(QLatin1String(w))
                           .arg(q)
                           .arg(p)
                           .arg(q * p));
        // Starts at -9 so that a call which comes back without setting the result cannot pass for
        // the 0 of a successful posting.
        QVariant result = -9, o1, o2, o3, o4;
        ASSERT_TRUE(DataModule1->TryCall(disp::PostSavedBill, GetOperatorID(), GetCompanyID(), EditionCode, id, 112, 0, 0, Var(result),
                                         Var(o1), Var(o2), Var(o3), Var(o4)));
        ASSERT_EQ(result.toInt(), 0) << o1.toString().toStdString();
    }
    // Opens the sheet from its menu entry; the options answered as given.
    TfrmQueryStockCheckedBill* open(bool all, int mode = 0)
    {
        // The answers must be queued before the menu entry is triggered, since the options are
        // asked for while it runs. The count date 2024-03-05 lies between the two purchases, which
        // is what makes the book differ from the present stock.
        seam::queueAnswer(QVariantMap{{QStringLiteral("StockID"), QStringLiteral("K1")}, {QStringLiteral("StockName"), QStringLiteral("总仓")},
                                      {QStringLiteral("PersonID"), GetOperatorID()}, {QStringLiteral("PersonName"), QStringLiteral("系统管理员")},
                                      {QStringLiteral("Date"), QStringLiteral("2024-03-05")}, {QStringLiteral("All"), all}});
        // Listing all wares brings one more request after the options, so its answer is queued
        // second; the order of the queue is the order of the dialogs.
        if (all)
            seam::queueAnswer(0);
        // The main window's menu item, as a user chooses it.
        const QString caption = mode == 1 ? QStringLiteral("商品盘点查询") : QStringLiteral("库存盘点单");
        QAction* item = nullptr;
        // Captions are compared without the ampersand that marks a menu's shortcut letter. The
        // main window's actions are searched whatever menu they sit in, and the last one with the
        // caption is taken.
        for (QAction* a : m_session->Main()->findChildren<QAction*>())
            if (a->text().remove(u'&') == caption)
                item = a;
        // A function that returns a value cannot use the ASSERT macros, so a missing entry is
        // recorded here and null is returned; callers assert on the pointer before using it.
        EXPECT_TRUE(item) << caption.toStdString();
        if (!item)
            return nullptr;
        item->trigger();
        QApplication::processEvents();
        // An earlier sheet of the same test may still exist, so the new one is told apart by
        // lacking the "seen" mark, which it is given at once. Without the mark a second open()
        // could hand back the old sheet; with no new sheet the result is null.
        TfrmQueryStockCheckedBill* found = nullptr;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmQueryStockCheckedBill*>(w); f && !f->property("seen").toBool())
                found = f;
        if (found)
            found->setProperty("seen", true);
        return found;
    }
    // Finds a ware by its code among the rows shown, starting below the heading row. It gives -1
    // when the ware is not listed, which tests also use to show that a row has gone. Look the row
    // up again after a refresh or a sort, because rows move.
    static int viewRow(TfrmQueryStockCheckedBill* f, const QString& code)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(vcCode, r) == code)
                return r;
        return -1;
    }
    // Gives the text as the grid shows it, so expectations are strings such as 20, while numbers
    // joined in SQL read 20.0.
    static QString cell(TfrmQueryStockCheckedBill* f, const char* code, int col)
    {
        return f->MainGrid->GetCellByColID(col, viewRow(f, QLatin1String(code)));
    }
    // The quantity in K1 now, summed over all stock rows of the ware and whatever the count date
    // is; a ware without stock rows gives 0 instead of null.
    double stock(const char* w)
    {
        return server.scalar(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM AAAAAEY WHERE WareID = '%1' AND StockID = 'K1'").arg(QLatin1String(w)))
            .toDouble();
    }
    // Saves a picture of the main window into the folder named by MERX_SHOTS; with the variable
    // unset it does nothing, so no check may depend on it.
    void shot(const char* name)
    {
        if (const char* dir = std::getenv("MERX_SHOTS"))
            m_session->Main()->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
    }
    // Counts the saved count rows of all staff members and stores together, not just those of the
    // open sheet. The exact numbers expected from it rely on each test having a server of its own.
    int countRows() { return server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH")).toInt(); }

    // The session is built on the home folder and the server, so both are declared before it:
    // members are destroyed in reverse order and must outlive what uses them.
    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
    // Becomes null by itself when the form is destroyed, so it never dangles after the session
    // closes the windows.
    QPointer<TfrmBillStockChange> m_other;
};

} // namespace

// Follows one count from typing to posted stock. The same two differences, W1 two short and W2 two
// over, are checked as cells, saved rows, drafts, stock and account entries, so a change to the
// typed counts has to be carried through all of them.
TEST_F(StockCheckFlow, CountSavedReopenedAndMadeIntoDraftsThatPost)
{
    // A guarded pointer, because the test later closes the sheet and takes the pointer turning
    // null as proof that the form is gone.
    QPointer<TfrmQueryStockCheckedBill> f = open(true);
    ASSERT_TRUE(f);
    EXPECT_TRUE(m_session->Main()->findChild<QMdiArea*>());
    EXPECT_TRUE(f->IsMdiChild());
    EXPECT_TRUE(f->AllWaresShown);
    // The books of 03-05: W1 20 (25 now, 5 bought after), W2 10; the counts begin there.
    EXPECT_EQ(cell(f, "W1", vcBook), QStringLiteral("20"));
    EXPECT_EQ(cell(f, "W1", vcCounted), QStringLiteral("20"));
    // The value of the book at the count date: 20 bought at 8. Including the purchase of 03-10
    // would make it 200.
    EXPECT_EQ(cell(f, "W1", vcBookSum), QStringLiteral("160"));
    EXPECT_EQ(cell(f, "W2", vcBook), QStringLiteral("10"));

    f->TypeCounted(viewRow(f, QStringLiteral("W1")), QStringLiteral("18"));
    f->TypeCounted(viewRow(f, QStringLiteral("W2")), QStringLiteral("12"));
    // Counted less booked: 18 - 20 = -2, worth -16 at 8 each. W2 gives 12 - 10 = 2, worth 10 at 5
    // each.
    EXPECT_EQ(cell(f, "W1", vcDiff), QStringLiteral("-2"));
    EXPECT_EQ(cell(f, "W1", vcDiffSum), QStringLiteral("-16"));
    EXPECT_EQ(cell(f, "W2", vcDiffSum), QStringLiteral("10"));
    shot("stockcheck-typed.png");

    f->SaveClick();
    EXPECT_EQ(countRows(), 2);
    // SQLite writes a real number joined to text with its decimal part, hence 18.0 and 20.0. The
    // row keeps the book beside the count, so the difference can be worked out later without going
    // back to the stock.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CheckedNumber || '/' || Quantity FROM AAAAAEH WHERE WareID = 'W1'")).toString(),
              QStringLiteral("18.0/20.0"));
    // Saved again unchanged: the same rows with new tags only.
    const QString before = server.scalar(QStringLiteral("SELECT group_concat(GoodIndexID || WareID || CheckedNumber || Quantity || SumTo || [Date]) FROM AAAAAEH")).toString();
    // The text compared leaves UpdateTag out, since a save may renew it. GoodIndexID is in it, so
    // saving again must keep the identity of the rows and not only their figures.
    ASSERT_TRUE(f->SaveCheckedRows());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(GoodIndexID || WareID || CheckedNumber || Quantity || SumTo || [Date]) FROM AAAAAEH")).toString(),
              before);

    // "全部商品" twice: back to the saved rows only, then all wares with the counts taken over.
    f->AllWaresClick();
    EXPECT_FALSE(f->AllWaresShown);
    EXPECT_EQ(cell(f, "W1", vcCounted), QStringLiteral("18"));
    f->AllWaresClick();
    EXPECT_TRUE(f->AllWaresShown);
    // A ware listed afresh starts with its book as the count, which would be 20. Seeing 18 shows
    // that the saved count wins over that starting value when all wares are listed again.
    EXPECT_EQ(cell(f, "W1", vcCounted), QStringLiteral("18")) << "the saved count is kept at the count date";
    EXPECT_EQ(cell(f, "W1", vcBook), QStringLiteral("20"));

    // Reopened: the saved count with its date.
    ASSERT_TRUE(f->SaveCheckedRows());
    f->close();
    QApplication::processEvents();
    EXPECT_FALSE(f) << "a saved sheet closes without asking";
    QPointer<TfrmQueryStockCheckedBill> g = open(false);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->CheckDate, QStringLiteral("2024-03-05"));
    // W2's book is 10, so 12 can only have come from the saved count.
    EXPECT_EQ(cell(g, "W2", vcCounted), QStringLiteral("12"));

    // The differences as drafts: one loss, one overflow.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    g->MakeDrafts();
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    // The first request is the question answered with myok, the second the message with the number
    // of drafts.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("当前仓库的盘点数据成功生成草稿！共2张。"));
    const qint64 loss = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 133 AND Draft = 1")).toLongLong();
    const qint64 overflow = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE BillType = 134 AND Draft = 1")).toLongLong();
    ASSERT_GT(loss, 0);
    ASSERT_GT(overflow, 0);
    // A loss draft carries the shortfall as a positive quantity, 2 and not -2; the bill type 133
    // says which way the stock goes. The price is the book value per piece, 160 / 20 = 8.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT WareID || ':' || Quantity || ':' || Price FROM AAAAAAR WHERE BillID = ?"), {loss}).toString(),
              QStringLiteral("W1:2.0:8.0"));
    shot("stockcheck-drafts.png");

    // Opened in the stock-change form and posted: the stock moves.
    for (qint64 id : {loss, overflow}) {
        TfrmBillStockChange* b = OpenStockChangeBill(id == loss ? 133 : 134, int(id), QLatin1Char('E'), QLatin1Char('B'), {});
        ASSERT_TRUE(b);
        // Opening a draft may ask something too; draining here keeps the text printed for a failed
        // save to that save's own requests.
        seam::takeAsked();
        // The lambda runs only when the assertion fails, as GoogleTest evaluates the streamed
        // message just then. After a success the requests stay recorded until the next drain.
        ASSERT_EQ(b->SaveBill(0), 1) << [] {
            QStringList t;
            for (const auto& r : seam::takeAsked())
                t << r.text;
            return t.join(u'|').toStdString();
        }();
    }
    // The difference is applied to the stock of today, not of the count date: 25 - 2 = 23, which
    // is also the 18 counted plus the 5 bought later. W2 goes from 10 to 12.
    EXPECT_DOUBLE_EQ(stock("W1"), 23);
    EXPECT_DOUBLE_EQ(stock("W2"), 12);
    // The loss and the overflow, whose form shows no account, book on their types' leaves.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(BillType || ':' || AccountID || '=' || SumTo, ' ') FROM (SELECT * FROM AAAAAAN "
                                           "WHERE BillType IN (133, 134) AND AccountID <> '0000100001' ORDER BY BillType)"))
                  .toString(),
              QStringLiteral("133:000040000300008=16.0 134:000030000300005=10.0"));
    EXPECT_EQ(m_other->BillID, 0) << "the bill beside was left alone";
}

TEST_F(StockCheckFlow, ClosingAsksAndARefusedClearIsShown)
{
    QPointer<TfrmQueryStockCheckedBill> f = open(true);
    ASSERT_TRUE(f);
    f->TypeCounted(viewRow(f, QStringLiteral("W1")), QStringLiteral("19"));
    struct Case
    {
        const char* answer;
        bool closed;
        // The order matters because both cases use the same sheet: after cancel it must still be
        // open with nothing stored, and only then may myok save and close it. Two rows are stored,
        // since W2 is listed with its book as count although only W1 was typed.
        int rows;
    } cases[] = {{"mycancel", false, 0}, {"myok", true, 2}};
    seam::takeAsked();
    for (const Case& k : cases) {
        seam::queueAnswer(QString::fromLatin1(k.answer));
        f->close();
        QApplication::processEvents();
        EXPECT_EQ(seam::takeAsked().size(), 1) << k.answer << ": asked once";
        // The guarded pointer is the measure of closing: it is null once the form has been
        // destroyed.
        EXPECT_EQ(!f, k.closed) << k.answer;
        EXPECT_EQ(countRows(), k.rows) << k.answer;
    }
    // No: closes and keeps what was saved.
    QPointer<TfrmQueryStockCheckedBill> g = open(false);
    ASSERT_TRUE(g);
    // Marks the sheet as holding a count not yet saved, the state in which closing has to ask.
    g->CountedListShown = true;
    g->TypeCounted(viewRow(g, QStringLiteral("W1")), QStringLiteral("1"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myignore"));
    g->close();
    QApplication::processEvents();
    EXPECT_FALSE(g);
    EXPECT_EQ(seam::takeAsked().size(), 1) << "No: asked once";
    // Still the 19 saved by the myok case; the 1 typed into this sheet was dropped with it.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CheckedNumber FROM AAAAAEH WHERE WareID = 'W1'")).toDouble(), 19);

    // A row deleted from the sheet goes at the next save.
    QPointer<TfrmQueryStockCheckedBill> h = open(false);
    ASSERT_TRUE(h);
    // The delete works on the grid's current row, so the row is selected first. The click takes it
    // out of the sheet, and the server's row is checked only after the save that follows.
    h->MainGrid->SetRow(viewRow(h, QStringLiteral("W1")));
    h->DeleteRowClick();
    EXPECT_EQ(viewRow(h, QStringLiteral("W1")), -1);
    ASSERT_TRUE(h->SaveCheckedRows());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAEH WHERE WareID = 'W1'")).toInt(), 0);
    h->LeaveDecided = true;

    // The clear of everybody's counts by the administrator: asked, then done.
    seam::takeAsked();
    // Both arguments are the SQL wildcard, standing for any staff member and any store. W1's row
    // went with the save above, so it is W2's saved count that is left to be cleared.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(ConfirmClearStockCheck(QStringLiteral("%"), QStringLiteral("%")));
    EXPECT_EQ(countRows(), 0);
}

// Goes through wares without a saved count, their conversion into counts, and the read-only view.
// The figures left by the first part, W1 at 17 against 20 and W2 at 10 against 10, are what the
// view's filters are checked with.
TEST_F(StockCheckFlow, UncountedWaresConvertedAndTheProfitAndLossView)
{
    QPointer<TfrmQueryStockCheckedBill> f = open(true);
    ASSERT_TRUE(f);
    // Only W1 counted and saved; W2 is still uncounted.
    f->GridTemp.erase(f->GridTemp.begin() + f->WorkRow(viewRow(f, QStringLiteral("W2"))));
    // The grid is rebuilt from GridTemp, the list behind it, so taking a row out there shows only
    // after this. WorkRow turns a row of the grid into its place in that list; the two numbers
    // need not agree.
    f->RefreshMainGrid();
    f->TypeCounted(viewRow(f, QStringLiteral("W1")), QStringLiteral("17"));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));   // save and go to the uncounted wares
    f->UncheckedClick();
    EXPECT_EQ(countRows(), 1);
    // The sheet now lists just the wares without a saved count: W1 has left it and W2 has moved up
    // to row 1.
    EXPECT_EQ(viewRow(f, QStringLiteral("W1")), -1);
    ASSERT_EQ(viewRow(f, QStringLiteral("W2")), 1);
    EXPECT_EQ(cell(f, "W2", vcCounted), QStringLiteral("10")) << "counted as the book of the count date";
    // Converting makes sense only in the list of uncounted wares, and going to that list only
    // outside it, so the two buttons are checked as opposites.
    EXPECT_TRUE(f->tbConversion->isEnabled());
    EXPECT_FALSE(f->tbNoCheck->isEnabled());
    shot("stockcheck-uncounted.png");

    seam::queueAnswer(QStringLiteral("myok"));
    f->ConversionClick();
    // The conversion adds W2's row beside the one saved for W1. W2 gets its book of 10 as its
    // count, and W1's 17 must not be reset to its book of 20.
    EXPECT_EQ(countRows(), 2);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CheckedNumber FROM AAAAAEH WHERE WareID = 'W1'")).toDouble(), 17) << "kept";
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT CheckedNumber FROM AAAAAEH WHERE WareID = 'W2'")).toDouble(), 10);
    EXPECT_FALSE(f->tbConversion->isEnabled());
    f->LeaveDecided = true;
    f->close();
    QApplication::processEvents();

    // The profit-and-loss view: not editable, sortable, filtered by difference.
    QPointer<TfrmQueryStockCheckedBill> v = open(false, 1);
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->tbSave->isVisible());
    EXPECT_TRUE(v->MainGrid->SortOptions.CanSort);
    struct Filter
    {
        int item;
        // Item 0 shows both wares, item 1 leaves W1, counted 3 short, and item 2 leaves W2, whose
        // count equals its book.
        QStringList codes;
    } filters[] = {{0, {QStringLiteral("W1"), QStringLiteral("W2")}}, {1, {QStringLiteral("W1")}}, {2, {QStringLiteral("W2")}}};
    for (const Filter& k : filters) {
        v->cbxStockNumber->setCurrentIndex(k.item);
        v->ReloadCheckedRows(v->PersonID, v->StockID, v->PositionID);
        QStringList codes;
        // Stops at the first row without a number. A gap in the numbering would therefore cut the
        // list of codes short and fail the comparison below.
        for (int r = 1; !v->MainGrid->GetCellByColID(vcNo, r).isEmpty(); ++r) {
            EXPECT_EQ(v->MainGrid->GetCellByColID(vcNo, r), QString::number(r)) << "numbered without gaps";
            codes << v->MainGrid->GetCellByColID(vcCode, r);
        }
        EXPECT_EQ(codes, k.codes) << k.item;
    }
    shot("stockcheck-profitloss.png");
    // The view's speed find keeps the rows that hold the text.
    v->cbxStockNumber->setCurrentIndex(0);
    v->ReloadCheckedRows(v->PersonID, v->StockID, v->PositionID);
    // The text is part of W2's name only; W1's name differs in its second character.
    v->edtSpeedFind->setText(QStringLiteral("盘盈"));
    v->edtSpeedFindButtonClick();
    QStringList found;
    // A row can be filtered out by giving it no height while it stays in the grid, so the height
    // is tested as well as the code.
    for (int r = 1; r < v->MainGrid->RowCount(); ++r)
        if (!v->MainGrid->GetCellByColID(vcCode, r).isEmpty() && v->MainGrid->RowHeights(r) > 0)
            found << v->MainGrid->GetCellByColID(vcCode, r);
    EXPECT_EQ(found, QStringList({QStringLiteral("W2")}));
}

// Covers serial numbers from the list at the count date to their saved marks, then the options
// dialog with a saved count in the store. The sheet has to be emptied in between, as the dialog
// part sets up its own saved row.
TEST_F(StockCheckFlow, TheOptionsDialogAndTheSerialsOfTheCountDate)
{
    server.sql(QStringLiteral(
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, StrictSerial, UnitName0) VALUES ('W3', '00000', 'W3', '串号商品', 1, '台');"
        "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('N1', 'W3', 'K1', '%1'), ('N3', 'W3', 'K1', '%1');"
        // N2 left on 03-08 (after the count date), N3 came on 03-09, N7 was sold on 03-07 and came
        // back on 03-09: the list of 03-05 is N1, N2 and N7.
        "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID) VALUES ('N7', 'W3', 'K1', '%1');"
        "INSERT INTO AAAAABP (SerialNo, WareID, StockID, CompanyID, BillDate, TAG, BillID) VALUES ('N2', 'W3', 'K1', '%1', '2024-03-08', 3, 20), "
        "('N3', 'W3', 'K1', '%1', '2024-03-09', 2, 21), ('N7', 'W3', 'K1', '%1', '2024-03-07', 3, 22), "
        "('N7', 'W3', 'K1', '%1', '2024-03-09', 2, 23)").arg(GetCompanyID()));
    QPointer<TfrmQueryStockCheckedBill> f = open(false);
    ASSERT_TRUE(f);
    QString text;
    // The present stock holds N1, N3 and N7. Undoing what came after 03-05 brings N2 back and
    // takes N3 out, while N7 left and returned, so it stays.
    ASSERT_TRUE(f->LoadStockSerials(QStringLiteral("W3"), QStringLiteral("K1"), 0, QStringLiteral("2024-03-05"), text));
    QStringList serials;
    for (const TCountSerial& s : ParseCountSerials(text))
        serials << s.serial;
    // The order of the list is not part of what is checked, so it is sorted before comparing.
    serials.sort();
    EXPECT_EQ(serials, (QStringList{QStringLiteral("N1"), QStringLiteral("N2"), QStringLiteral("N7")}));
    // A batch offers the serials of its own lot from the stock.
    server.sql(QStringLiteral("INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, WareOrder, Quantity) VALUES (500, '%1', 'W3', 'K1', 2, 1);"
                              "UPDATE AAAAAEW SET IndexID = 500 WHERE SerialNo = 'N1';"
                              "INSERT INTO AAAAAEW (SerialNo, WareID, StockID, CompanyID, IndexID) VALUES ('N5', 'W3', 'K1', '%1', 501)")
                   .arg(GetCompanyID()));
    // N1 is tied to stock row 500, which has batch 2. N5 points to row 501 and N3 to no stock row
    // at all, so neither may be offered.
    ASSERT_TRUE(f->LoadStockSerials(QStringLiteral("W3"), QStringLiteral("K1"), 2, QStringLiteral("2024-03-05"), text));
    EXPECT_TRUE(text.contains(QStringLiteral("N1")));
    EXPECT_FALSE(text.contains(QStringLiteral("N5")) || text.contains(QStringLiteral("N3")));

    // The serial ware added to the sheet is counted by its serials: two of three marked missing.
    ASSERT_TRUE(f->AddWareStockRows(QStringLiteral("W3"), QString(), int(f->GridTemp.size()), 0, QString(), QString()));
    f->RefreshMainGrid();
    const int row = viewRow(f, QStringLiteral("W3"));
    ASSERT_GT(row, 0);
    bool can = true;
    // Called directly, as no user moves through the cells here; selecting the count cell of a
    // serial ware is what enables the serial number button.
    f->MainGridSelectCell(f->MainGrid->IndexOfColID(vcCounted), row, can);
    EXPECT_TRUE(f->tbSerialNo->isEnabled());
    f->TypeCounted(row, QStringLiteral("7"));
    EXPECT_NE(cell(f, "W3", vcCounted), QStringLiteral("7")) << "a serial ware's count is not typed";
    // Each entry is a serial, an empty memo and a status, each ended by a carriage return. N1 and
    // N2 have status 1, missing, and N6 has status 2, surplus, so of the three only N6 is counted
    // and the cell shows 1.
    seam::queueAnswer(QStringLiteral("N1\r\r1\rN2\r\r1\rN6\r\r2\r"));
    f->EnterSerials(row);
    EXPECT_EQ(cell(f, "W3", vcCounted), QStringLiteral("1"));
    ASSERT_TRUE(f->SaveCheckedRows());
    // Serial and status run together here: N11 is N1 with status 1, and N62 is N6 with status 2.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(SerialNo || Status, ',') FROM AAAAAEJ")).toString(), QStringLiteral("N11,N21,N62"));
    // "清空" of the sheet: asked, the staff member's count in the store gone.
    seam::queueAnswer(QStringLiteral("myok"));
    f->ClearClick();
    EXPECT_EQ(countRows(), 0);
    // No entry stands behind the first row any more, so the sheet was emptied along with the
    // server's rows.
    EXPECT_EQ(f->WorkRow(1), -1);

    // A saved count fixes the date of the options and leaves "全部商品" out.
    f->TypeCounted(1, QStringLiteral("1"));
    server.sql(QStringLiteral("INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, [Date]) VALUES ('%1', '%2', 'K1', 'W1', '2024-03-05')")
                   .arg(GetCompanyID(), GetOperatorID()));
    TfrmEditCheckOptions d(0, m_session->Main());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("盘点选项"));
    // No store has been chosen yet, so the confirmation is refused with a message and Confirmed
    // stays false.
    d.Confirm();
    EXPECT_EQ(seam::takeAsked().last().text, QStringLiteral("必需输入仓库名称！"));
    EXPECT_FALSE(d.Options.Confirmed);
    // Sets the id and the shown name together, as choosing a store would, then has the dialog look
    // up whether a count is saved there. One is, so its date is filled in and locked, and listing
    // all wares is not offered.
    d.Options.StockID = QStringLiteral("K1");
    d.LcbPickEdit1->setText(QStringLiteral("总仓"));
    d.LookUpDateState();
    EXPECT_EQ(d.DateEdit->text(), QStringLiteral("2024-03-05"));
    EXPECT_FALSE(d.DateEdit->isEnabled());
    EXPECT_FALSE(d.cbAll->isEnabled());
    EXPECT_TRUE(d.btnClear->isEnabled());
    d.show();
    QApplication::processEvents();
    if (const char* dir = std::getenv("MERX_SHOTS"))
        d.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/stockcheck-options.png"));
    seam::queueAnswer(QStringLiteral("myok"));
    // Item 0 clears the operator's own counts in the chosen store. With the saved count gone,
    // nothing ties the options down, so all wares can be chosen again and the confirmation goes
    // through.
    d.ClearCounts(0);
    EXPECT_EQ(countRows(), 0);
    EXPECT_TRUE(d.cbAll->isEnabled());
    d.Confirm();
    EXPECT_TRUE(d.Options.Confirmed);
    f->LeaveDecided = true;
}

// Checks how many drafts the differences make, how they are numbered and which draft each serial
// goes to. The row limit must be large enough for the single overflow and small enough to split
// 120 loss rows, so the expected figures change with it.
TEST_F(StockCheckFlow, ManyShortfallsSplitIntoDraftsAndSerialsGoWhereTheyWereMarked)
{
    // 118 wares one short, a ware costed by batch (mode 3) one short, a serial ware with two
    // serials missing and one surplus, and a ware counted as booked: 120 loss rows, one overflow.
    QString wares, rows;
    // Makes wares M000 to M117, each booked as 1 worth 8 and counted as 0. The fixed width of
    // three digits keeps the codes in number order as text, and the first entry gets no leading
    // comma.
    for (int i = 0; i < 118; ++i) {
        wares += QStringLiteral("%1('M%2', '00000', 'M%2', '缺%2', 0, '个')").arg(i ? QStringLiteral(",") : QString()).arg(i, 3, 10, QLatin1Char('0'));
        rows += QStringLiteral("%1('%2', '%3', 'K1', 'M%4', 1, 8, 0, '2024-03-05')")
                    .arg(i ? QStringLiteral(",") : QString(), GetCompanyID(), GetOperatorID())
                    .arg(i, 3, 10, QLatin1Char('0'));
    }
    // The closing arg() belongs to the last literal only, so the finished lists are not searched
    // for place marks again. The serials are inserted by a select because they need the
    // GoodIndexID the count row of S9 was given. B3 is booked as 2 worth 20 and counted as 1, so
    // it is one short at 10.
    server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES ") + wares
               + QStringLiteral(";INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, StrictSerial, UnitName0) VALUES ('S9', '00000', 'S9', '串号', 1, '台');"
                                "INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, Quantity, SumTo, CheckedNumber, [Date]) VALUES ")
               + rows
               + QStringLiteral(", ('%1', '%2', 'K1', 'S9', 4, 400, 3, '2024-03-05'), ('%1', '%2', 'K1', 'W2', 10, 50, 10, '2024-03-05');"
                                "INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, CostingMode, Quantity, SumTo, CheckedNumber, [Date]) "
                                "VALUES ('%1', '%2', 'K1', 'B3', 3, 2, 20, 1, '2024-03-05');"
                                "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES ('B3', '00000', 'B3', '批次', 3, '个');"
                                "INSERT INTO AAAAAEJ (CheckedID, CompanyID, SerialNo, Memo, Status) SELECT GoodIndexID, CompanyID, s.n, '', s.st "
                                "FROM AAAAAEH, (SELECT 'N1' AS n, 0 AS st UNION ALL SELECT 'N2', 1 UNION ALL SELECT 'N3', 1 UNION ALL SELECT 'N4', 2) s "
                                "WHERE WareID = 'S9'")
                     .arg(GetCompanyID(), GetOperatorID()));
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('BillRowCount', '50')"));
    QPointer<TfrmQueryStockCheckedBill> v = open(false, 1);
    ASSERT_TRUE(v);
    // Numbered by the counter (item 13): every draft its own number.
    SysConfigCache[13] = true;
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    v->MakeDrafts();
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    // Three loss drafts and one overflow draft; W2, counted as booked, adds a row to none of them.
    EXPECT_EQ(asked[1].text, QStringLiteral("当前仓库的盘点数据成功生成草稿！共4张。"));
    // Four different numbers and no empty one. The comparison yields 1 or 0 for each bill, so its
    // sum counts the bills without a number.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(DISTINCT Number) || '/' || SUM(Number = '') FROM AAAAABG WHERE BillType IN (133, 134)")).toString(),
              QStringLiteral("4/0"));
    // With BillRowCount at 50 a draft takes 49 rows, so the 120 loss rows split into 49 + 49 + 22.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(n, ',') FROM (SELECT COUNT(R.BillDetailID) AS n FROM AAAAABG B JOIN AAAAAAR R "
                                           "ON R.BillID = B.BillID WHERE B.BillType = 133 GROUP BY B.BillID ORDER BY B.BillID)"))
                  .toString(),
              QStringLiteral("49,49,22"));
    auto serialsOf = [&](int type) {
        return server.scalar(QStringLiteral("SELECT group_concat(S.SerialNo, ',') FROM AAAAABN S JOIN AAAAABG B ON B.BillID = S.BillID "
                                            "WHERE B.BillType = %1").arg(type)).toString();
    };
    // Status decides the draft: the missing N2 and N3 go to the loss, the surplus N4 to the
    // overflow, and N1 with status 0 to neither.
    EXPECT_EQ(serialsOf(133), QStringLiteral("N2,N3"));
    EXPECT_EQ(serialsOf(134), QStringLiteral("N4"));
    // A serial ware can stand in both drafts at once. The overflow holds its one surplus serial,
    // although the ware as a whole was counted below its book.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT R.Quantity FROM AAAAAAR R JOIN AAAAABG B ON B.BillID = R.BillID WHERE B.BillType = 134")).toDouble(), 1);
    // The batch ware sends its amount and price as its cost too; the others send 0 there.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(WareID || ':' || CostSumTo || ':' || CostPrice, ',') FROM AAAAAAR "
                                           "WHERE WareID IN ('B3', 'M000') ORDER BY WareID"))
                  .toString(),
              QStringLiteral("B3:10.0:10.0,M000:0.0:0.0"));
}

// Runs each clear item against the same four counts, two staff members in two stores, and compares
// what is left. The expected lists put the operator before 00009, which holds as long as the
// operator's id sorts first.
TEST_F(StockCheckFlow, TheThreeClearItemsOfTheOptions)
{
    // Counts of two staff members in two stores; which of them each item clears.
    const QString co = GetCompanyID(), me = GetOperatorID();
    struct Case
    {
        const char* what;
        int item;
        bool storeChosen;
        const char* answer;   // "" when nothing may be asked
        QString left;
    } cases[] = {
        {"mine here, no store chosen", 0, false, "", QStringLiteral("%1@K1,%1@K2,00009@K1,00009@K2")},
        {"all here, no store chosen", 1, false, "", QStringLiteral("%1@K1,%1@K2,00009@K1,00009@K2")},
        {"mine here, answered No", 0, true, "mycancel", QStringLiteral("%1@K1,%1@K2,00009@K1,00009@K2")},
        {"mine here", 0, true, "myok", QStringLiteral("%1@K2,00009@K1,00009@K2")},
        {"all here", 1, true, "myok", QStringLiteral("%1@K2,00009@K2")},
        {"everybody everywhere, no store needed", 2, false, "myok", QString()},
    };
    for (const Case& k : cases) {
        // Every case starts from the same four rows again, so a case that clears something does
        // not affect the next.
        server.sql(QStringLiteral("DELETE FROM AAAAAEH; INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, [Date]) VALUES "
                                  "('%1', '%2', 'K1', 'W1', '2024-03-05'), ('%1', '%2', 'K2', 'W1', '2024-03-05'), "
                                  "('%1', '00009', 'K1', 'W2', '2024-03-05'), ('%1', '00009', 'K2', 'W2', '2024-03-05')")
                       .arg(co, me));
        TfrmEditCheckOptions d(0, m_session->Main());
        // Without a store, items 0 and 1 must do nothing and ask nothing; item 2 covers all stores
        // and works without one.
        if (k.storeChosen) {
            d.Options.StockID = QStringLiteral("K1");
            d.LcbPickEdit1->setText(QStringLiteral("总仓"));
            d.LookUpDateState();
            EXPECT_FALSE(d.DateEdit->isEnabled()) << k.what;
        }
        seam::takeAsked();
        // An answer is queued only where a question is expected. One left over would be taken by
        // the next case's question and change its outcome.
        if (*k.answer)
            seam::queueAnswer(QString::fromLatin1(k.answer));
        d.ClearCounts(k.item);
        EXPECT_EQ(seam::takeAsked().size(), *k.answer ? 1 : 0) << k.what;
        // Joining no rows gives null in SQL, which is turned into an empty text to match the case
        // where everything is cleared.
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COALESCE(group_concat(PersonID || '@' || StockID, ','), '') FROM "
                                               "(SELECT * FROM AAAAAEH ORDER BY PersonID, StockID)"))
                      .toString(),
                  k.left.arg(me))
            << k.what;
        // After a clear that went through, the date is open and empty again, whether or not a
        // saved count had locked it before.
        if (QLatin1String(k.answer) == QLatin1String("myok")) {
            EXPECT_TRUE(d.DateEdit->isEnabled()) << k.what;
            EXPECT_TRUE(d.DateEdit->text().isEmpty()) << k.what;
            EXPECT_TRUE(d.cbAll->isEnabled()) << k.what;
        }
    }
}

// A save is all or nothing: when the connection breaks between two rows, the server must keep the
// earlier count of both wares and the sheet must still regard its own as unsaved.
TEST_F(StockCheckFlow, AConnectionDroppedMidSaveLeavesTheLastSavedCountWhole)
{
    QPointer<TfrmQueryStockCheckedBill> f = open(true);
    ASSERT_TRUE(f);
    f->TypeCounted(viewRow(f, QStringLiteral("W1")), QStringLiteral("18"));
    f->TypeCounted(viewRow(f, QStringLiteral("W2")), QStringLiteral("12"));
    ASSERT_TRUE(f->SaveCheckedRows());
    // Includes UpdateTag, unlike a comparison of the figures alone, so a row that was merely
    // stored again would show up as well.
    const QString saved = server.scalar(QStringLiteral("SELECT group_concat(WareID || '=' || CheckedNumber || '@' || UpdateTag) FROM AAAAAEH")).toString();

    // The client logs in again through a proxy, which can cut the connection at a chosen text
    // while the server itself keeps running and can still be queried.
    testkit::TcpProxy proxy(server.port());
    ASSERT_TRUE(testkit::logInThrough(*DataModule1, proxy.port()));
    f->TypeCounted(viewRow(f, QStringLiteral("W1")), QStringLiteral("5"));
    f->TypeCounted(viewRow(f, QStringLiteral("W2")), QStringLiteral("6"));
    f->CountedListShown = true;
    // The connection drops as the second row goes out, after the first was stored in the group.
    proxy.cutWhenSent("W2");
    seam::takeAsked();
    EXPECT_FALSE(f->SaveCheckedRows());
    // Makes sure the save failed because of the cut and not for some other reason.
    EXPECT_TRUE(proxy.hasCut());
    EXPECT_FALSE(seam::takeAsked().isEmpty()) << "the failure is shown";
    EXPECT_TRUE(f->CountedListShown) << "the count is still unsaved";
    // Still 18 and 12 with their old tags. The 5 for W1 had already gone out, so it must have been
    // undone with the rest of the group.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(WareID || '=' || CheckedNumber || '@' || UpdateTag) FROM AAAAAEH")).toString(),
              saved);
    // The port and the resume token are globals that now belong to the session through the proxy,
    // which ends with this test. They are put back so that a later login goes straight to the
    // server and starts afresh.
    DataModule1->ComConnect->Close();
    ServerPort = server.port();
    SessionResumeToken.clear();
}

// The same picker serves two ways in: adding a ware to the sheet, and replacing the ware of a row
// whose code was typed over. The number of rows afterwards tells the two apart.
TEST_F(StockCheckFlow, WaresPickedIntoTheSheetAndARowsWareChangedInItsCell)
{
    QPointer<TfrmQueryStockCheckedBill> f = open(false);
    ASSERT_TRUE(f);
    // Every picker takes the first row its filter leaves.
    seam::onAsk([](const seam::ModalRequest& r) {
        // The handler sees every request, so the other kinds are passed over and only the ware
        // picker is operated, through the form that comes with the request.
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        if (auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>())) {
            form->MainGrid->SetRow(1);
            form->tbSelectClick();
        }
    });
    // 增加: the picked ware's stock row at the count date.
    f->tbAdd->trigger();
    // Lists the rows that hold a ware as code:book and skips blank ones. W1:20 shows that an added
    // ware gets its book of the count date and not the 25 in stock now.
    const auto codes = [&] {
        QStringList c;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (!f->MainGrid->GetCellByColID(vcCode, r).isEmpty())
                c << f->MainGrid->GetCellByColID(vcCode, r) + QLatin1Char(':') + f->MainGrid->GetCellByColID(vcBook, r);
        return c;
    };
    EXPECT_EQ(codes(), QStringList({QStringLiteral("W1:20")}));
    // The row's code typed over and the picker opened on it: W2 takes W1's place.
    const int row = viewRow(f, QStringLiteral("W1"));
    // Replacing goes by the current cell, so the column and the row are both set before the picker
    // is opened. The typed W2 narrows the picker to that ware, which makes its first row the right
    // one.
    f->MainGrid->SetColByID(vcCode);
    f->MainGrid->SetRow(row);
    f->MainGrid->SetCellByColID(vcCode, row, QStringLiteral("W2"));
    f->AddCheckWare();
    EXPECT_EQ(codes(), QStringList({QStringLiteral("W2:10")})) << "the row's ware was replaced, not a row added";
    // The handler is not tied to this fixture, so it is taken off before anything else can ask.
    seam::onAsk(nullptr);

    ASSERT_TRUE(f->SaveCheckedRows());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT GROUP_CONCAT(WareID) FROM AAAAAEH")).toString(), QStringLiteral("W2"));
    EXPECT_EQ(countRows(), 1);
}

TEST_F(StockCheckFlow, ACountDatePickedAfterAClearAndAClearTheServerRefuses)
{
    server.sql(QStringLiteral("INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, Quantity, CheckedNumber, [Date]) VALUES "
                              "('%1', '%2', 'K1', 'W2', 10, 9, '2024-03-05')")
                   .arg(GetCompanyID(), GetOperatorID()));
    QPointer<TfrmQueryStockCheckedBill> f = open(false);
    ASSERT_TRUE(f);
    // The saved count was made for 03-05. Another date would compare it with a different book, so
    // the date can be changed only after the count has been cleared.
    EXPECT_FALSE(f->tbDate->isEnabled()) << "a saved count fixes its date";
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->ClearClick();
    EXPECT_EQ(countRows(), 0);
    ASSERT_TRUE(f->tbDate->isEnabled());
    EXPECT_TRUE(f->tbAll->isEnabled());

    // "日期": cancelled it changes nothing; confirmed it is the new count date.
    struct Case
    {
        bool ok;
        const char* date;
        // The cancelled case comes first and carries a date too, so it shows that a date entered
        // and then cancelled is ignored; the second case then moves the date to 03-12.
        QString expected;
    } cases[] = {{false, "2024-03-20", QStringLiteral("2024-03-05")}, {true, "2024-03-12", QStringLiteral("2024-03-12")}};
    for (const Case& k : cases) {
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), k.ok}, {QStringLiteral("date"), QLatin1String(k.date)}});
        f->tbDate->trigger();
        EXPECT_EQ(f->CheckDate, k.expected) << k.date;
        EXPECT_EQ(f->lblDate->text(), QStringLiteral("盘点日期：") + k.expected) << k.date;
    }
    EXPECT_FALSE(f->tbAll->isEnabled());
    // A ware added now has its book of 03-12: the 5 bought on 03-10 are in it.
    ASSERT_TRUE(f->AddWareStockRows(QStringLiteral("W1"), QString(), 1, 0, QString(), QString()));
    f->RefreshMainGrid();
    // The book follows the new date: 20 from 03-01 plus 5 from 03-10, where 03-05 gave 20.
    EXPECT_EQ(cell(f, "W1", vcBook), QStringLiteral("25"));
    EXPECT_EQ(cell(f, "W1", vcCounted), QStringLiteral("25"));
    ASSERT_TRUE(f->SaveCheckedRows());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT WareID || '/' || Quantity || '/' || [Date] FROM AAAAAEH")).toString(),
              QStringLiteral("W1/25.0/2024-03-12"));
    shot("stockcheck-datepicked.png");

    // A clerk allowed to open counts (424, 1) but not to change them (424, 2): the server refuses
    // the clear, the refusal is shown, and the count stays on the server and in the sheet.
    QString limit(9100, QLatin1Char('0'));
    // Each item has seven characters and its rights are counted from 1, while the string counts
    // from 0. Right 1 of item 424 is therefore at 424 * 7 + 1 - 1 = 2968, and right 2, the next
    // character, stays 0.
    limit[424 * 7 + 1 - 1] = QLatin1Char('1');
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'C1', "
                              "'clerk', '%1');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%2')")
                   .arg(GetCompanyID(), limit));
    // This session logged in without a password: the server checks the rights of the operator
    // each call names.
    const QString admin = DataModule1->OperatorID;
    // Only the operator named in the calls changes, not the login. The old name is put back
    // further down, so the rest of the session runs as the administrator again.
    DataModule1->OperatorID = QStringLiteral("00001");
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->ClearClick();
    // The question comes first and the refusal second. value() gives an empty request when there
    // is no second one, so a missing message fails the comparison instead of reading past the
    // list.
    EXPECT_EQ(seam::takeAsked().value(1).text, QStringLiteral("您没有使用此项功能的权限！"));
    EXPECT_EQ(countRows(), 1) << "nothing deleted";
    EXPECT_EQ(viewRow(f, QStringLiteral("W1")), 1) << "the sheet keeps what it shows";
    EXPECT_FALSE(f->tbAll->isEnabled());
    DataModule1->OperatorID = admin;
    f->LeaveDecided = true;
}

TEST_F(StockCheckFlow, TheProfitAndLossViewSortedMakesDraftsOfTheRowsAsShown)
{
    // W1 counted 2 short, W2 2 over; the view sorted by code downwards shows W2 first.
    server.sql(QStringLiteral("INSERT INTO AAAAAEH (CompanyID, PersonID, StockID, WareID, Quantity, SumTo, CheckedNumber, [Date]) VALUES "
                              "('%1', '%2', 'K1', 'W1', 20, 160, 18, '2024-03-05'), ('%1', '%2', 'K1', 'W2', 10, 50, 12, '2024-03-05')")
                   .arg(GetCompanyID(), GetOperatorID()));
    QPointer<TfrmQueryStockCheckedBill> v = open(false, 1);
    ASSERT_TRUE(v);
    // The direction is set before sorting, since the sort uses it; downwards by code puts W2 above
    // W1, the reverse of the order in which they were stored.
    v->MainGrid->SortOptions.SortDirection = sdDescending;
    v->MainGrid->SortByCol(v->MainGrid->IndexOfColID(vcCode));
    ASSERT_EQ(v->MainGrid->GetCellByColID(vcCode, 1), QStringLiteral("W2"));
    shot("stockcheck-profitloss-sorted.png");
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    v->MakeDrafts();
    auto draftOf = [&](int type) {
        return server.scalar(QStringLiteral("SELECT group_concat(R.WareID || ':' || R.Quantity || ':' || R.SumTo, ',') FROM AAAAAAR R JOIN AAAAABG B "
                                            "ON B.BillID = R.BillID WHERE B.BillType = ?"),
                             {type})
            .toString();
    };
    // Each ware must land in its own draft with its own figures although the view was reordered:
    // W1 is 2 short at 8, giving 16, and W2 is 2 over at 5, giving 10. Matching shown rows to
    // stored ones by number alone would swap them.
    EXPECT_EQ(draftOf(133), QStringLiteral("W1:2.0:16.0"));
    EXPECT_EQ(draftOf(134), QStringLiteral("W2:2.0:10.0"));
}

// A ware at two positions, sold from one after the count date, shows each position's book of that
// day; a lot there at the count date and gone since is listed and can be counted.
TEST_F(StockCheckFlow, TheBookAtTheCountDateIsEachPositionsOwn)
{
    // The stock now and the moves are written directly to give known figures. W4 at P1 has 3 now
    // and lost 2 on 03-07, so its book of 03-05 is 5; P2 did not move and stays at 5. W5 has no
    // stock row left, only moves, and had 4 until 03-08.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAADI (SelfID, ParentID, LongName) VALUES ('P1', '00000', '一号位'), ('P2', '00000', '二号位');"
        "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, UnitName0) VALUES ('W4', '00000', 'W4', '两处商品', 0, '个'), "
        "('W5', '00000', 'W5', '已售完商品', 0, '个');"
        "INSERT INTO AAAAAEY (IndexID, CompanyID, WareID, StockID, PositionID, Quantity, SumTo, StockType) VALUES "
        "(801, '%1', 'W4', 'K1', 'P1', 3, 30, 0), (802, '%1', 'W4', 'K1', 'P2', 5, 50, 0);"
        "INSERT INTO tv_stock_move (BillID, Date, CompanyID, WareID, StockID, PositionID, IndexID, StockType, Quantity, SumTo) VALUES "
        "(1, '2024-03-01', '%1', 'W4', 'K1', 'P1', 801, 0, 5, 50), (1, '2024-03-01', '%1', 'W4', 'K1', 'P2', 802, 0, 5, 50), "
        "(2, '2024-03-07', '%1', 'W4', 'K1', 'P1', 801, 0, -2, -20), "
        "(1, '2024-03-01', '%1', 'W5', 'K1', 'P1', 803, 0, 4, 40), (3, '2024-03-08', '%1', 'W5', 'K1', 'P1', 803, 0, -4, -40)")
                   .arg(GetCompanyID()));
    QPointer<TfrmQueryStockCheckedBill> f = open(true);
    ASSERT_TRUE(f);
    QStringList books;
    // Reads the list behind the grid, since position and ware ids are kept there. Entries start at
    // 1, and blank ones are skipped before their fields are read.
    for (size_t i = 1; i < f->GridTemp.size(); ++i) {
        const TCheckRow& r = f->GridTemp[i];
        if (!r.empty() && (r[wcWare] == QLatin1String("W4") || r[wcWare] == QLatin1String("W5")))
            books << r[wcWare] + QLatin1Char('@') + r[wcPosID] + QLatin1Char('=') + r[wcBook] + QLatin1Char('/') + r[wcCounted];
    }
    books.sort();
    EXPECT_EQ(books, (QStringList{QStringLiteral("W4@P1=5/5"), QStringLiteral("W4@P2=5/5"), QStringLiteral("W5@P1=4/4")}));
    shot("stockcheck-positions.png");
    f->LeaveDecided = true;
}

// A gift typed in its form beside another bill, with no account to choose, posts against the
// gifts' own leaf, never a heading.
TEST_F(StockCheckFlow, AGiftPostsToItsLeaf)
{
    // A second gift bill beside the fixture's own, of the same type, so a mix-up between two open
    // forms would show.
    TfrmBillStockChange* f = OpenStockChangeBill(132, 0, QLatin1Char('E'), QLatin1Char('B'), {});
    ASSERT_TRUE(f);
    f->ClientID = QStringLiteral("S1");
    f->HeadEdit(QStringLiteral("object_edit"))->setText(QStringLiteral("供应商S"));
    f->StockID = QStringLiteral("K1");
    f->HeadEdit(QStringLiteral("stock_edit"))->setText(QStringLiteral("总仓"));
    TBaseRecord w;
    w.SelfID = QStringLiteral("W2");
    w.CodeName = QStringLiteral("W2");
    w.LongName = QStringLiteral("盘盈商品");
    f->SetRowWare(w, 1);
    // Goes through the steps of a cell edit: the current cell and its old text are noted, the new
    // text is set, and CalcRow works out the row from it. CurCol goes back to -1 at the end, so no
    // cell counts as being edited when the bill is saved.
    f->CurRow = 1;
    f->CurCol = BillColQuantity;
    f->OldCellText = f->MainGrid->GetCellByColID(BillColQuantity, 1);
    f->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
    f->CalcRow(f->MainGrid, f->Rows, BillColQuantity);
    f->CurCol = -1;
    shot("gift-typed.png");
    seam::takeAsked();
    ASSERT_EQ(f->SaveBill(0), 1) << [] {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t.join(u'|').toStdString();
    }();
    // The two entries balance: 2 pieces at the cost of 5 take 10 from one account and put 10 on
    // the gifts' leaf.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || SumTo, ' ') FROM (SELECT * FROM AAAAAAN WHERE BillType = 132 "
                                           "ORDER BY AccountID)"))
                  .toString(),
              QStringLiteral("0000100001=-10.0 000040000300008=10.0"));
    EXPECT_DOUBLE_EQ(stock("W2"), 8);
    EXPECT_EQ(m_other->BillID, 0) << "the bill beside was left alone";
}

// A new count sheet takes a count typed into its grid at once, before it was ever saved.
TEST_F(StockCheckFlow, ANewSheetTakesTypedCountsAtOnce)
{
    QPointer<TfrmQueryStockCheckedBill> f = open(true);
    ASSERT_TRUE(f);
    // Selecting whole rows would keep a single cell from being edited, so a new sheet must not
    // have that option on.
    EXPECT_FALSE(f->MainGrid->Options() & goRowSelect);
    const int row = viewRow(f, QStringLiteral("W2"));
    ASSERT_GT(row, 0);
    f->MainGrid->setFocus();
    // The events are run after the focus moves, so that the cell's editor is in place before keys
    // are sent. The keys go to whatever widget has the focus, as a user's would, rather than
    // through TypeCounted.
    f->MainGrid->FocusCell(f->MainGrid->IndexOfColID(vcCounted), row, true);
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    // Moving down leaves the cell, and that is when the typed text is taken over as the count. The
    // focus widget is asked for again because typing may have handed the focus to an editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(cell(f, "W2", vcCounted), QStringLiteral("12"));
    EXPECT_EQ(cell(f, "W2", vcDiff), QStringLiteral("2"));
    shot("stockcheck-new-typed.png");
    f->LeaveDecided = true;
}
