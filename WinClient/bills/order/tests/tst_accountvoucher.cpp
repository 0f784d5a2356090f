// The accounting voucher in the real main window against a real TarvoServer, beside a second
// voucher: an unbalanced voucher refused with nothing stored, a partner row without client refused
// on posting and kept as a draft, a voucher on three accounts posted with its balances and shown
// again on its sides, its red copy red on the opposite sides, a draft re-saved under its id and
// editable, a fault in the middle of a re-save leaving the draft as it was, the posted draft gone
// or left to the list's callback, and the accounts and amounts a voucher refuses.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "Invariants.h"
#include "MainWindow.h"
#include "TarvoDb.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_AccountVoucher.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uPrintTypes.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QKeyEvent>
#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace voucher;

namespace {

// Account ids the tests expect in the server's database. The leading five characters name the
// root, and the root decides the side that raises the account: 00001 (资产类) and 00004 (支出类) both
// grow with a debit. kReceivable is a partner account, so its detail column holds a client;
// kFreight lies two levels below its root.
const QString kCash = QStringLiteral("0000100003");
const QString kBank = QStringLiteral("0000100004");
const QString kReceivable = QStringLiteral("0000100005");
const QString kFreight = QStringLiteral("000040000300005");

// Builds what a pick in the account or client picker would hand over. Just the id and the name are
// filled, the other fields keep their defaults.
TBaseRecord record(const QString& id, const QString& name)
{
    TBaseRecord r;
    r.SelfID = id;
    r.LongName = name;
    return r;
}

// Gives each test its own server, data module and main window, so bills and balances start from
// the same state. The globals the program reads are pointed at these objects in SetUp and put back
// in TearDown.
class AccountVoucher : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        InitBranding();
        ApplyProgramIdentity({QStringLiteral("Merxdesk")});
        ASSERT_TRUE(server.serveWithoutLogin());
        dm = std::make_unique<TDataModule1>();
        // The program reaches the session through this global, so it has to be set before any
        // window opens. It does not own the module; dm does.
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        ClearEntryProcs();
        InstallSubsystems();
        // From here on prompts and pickers are recorded instead of waiting for a user. takeAsked()
        // reads the record and queueAnswer() prepares the reply to a coming prompt.
        seam::scriptModal(true);
        TDataModule1* session = dm.get();
        // Replaces the login dialog by a direct login on the same session. The lambda holds raw
        // pointers to the fixture and the module, which is why TearDown clears the hook again.
        ShowLoginDialogProc = [this, session] { return testkit::logInClient(*session, server); };
        main = std::make_unique<TfrmMainWindow_RZ>();
        main->resize(1280, 800);
        main->show();
        // Runs the timer's handler by hand, so the test does not have to wait for the timer to
        // fire.
        main->Timer1Timer();
        QApplication::processEvents();
        ASSERT_TRUE(main->isVisible());
        // The configuration cache is global and outlives a test. Clearing it after the main window
        // has started leaves on only those items a test switches on itself, such as 37 and 46.
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        // Client C1 serves the partner rows. Root 00007 with its child 0000700001 gives an account
        // that exists in the database but lies under none of the six roots, for the refusal test.
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '客户C');"
                                  "INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, LongName) VALUES ('00007', '', 1, '第七类'), "
                                  "('0000700001', '00007', 0, '第七类科目')"));
        // A second voucher stays open beside the one under test.
        ASSERT_TRUE(OpenBillProc(nullptr, 181, 0, QLatin1Char(' '), QLatin1Char('E'), 0, {}));
        // A new voucher has LoadedID 0, and at this point it is the only one open, so the search
        // by id finds it without doubt. Once a test opens its own new voucher, two windows match
        // 0; hence the pointer is kept here.
        other = voucherOf(0);
        ASSERT_TRUE(other);
        // Throws away what the start and the second voucher asked, so a test's first look at the
        // record shows its own prompts.
        seam::takeAsked();
    }
    void TearDown() override
    {
        // The order matters: the other windows close while the main window and the session still
        // exist, then the main window goes, and only after that are the login hook and DataModule1
        // cleared. Clearing them first would leave closing windows with a null session.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != main.get())
                w->close();
        main->close();
        QApplication::processEvents();
        main.reset();
        seam::scriptModal(false);
        ShowLoginDialogProc = nullptr;
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        DataModule1 = nullptr;
    }
    static TfrmBillAccountVoucher* voucherOf(qint64 id, TfrmBillAccountVoucher* besides = nullptr)
    {
        // Searches all widgets rather than the top-level ones, so a voucher embedded in the main
        // window is found too. The visibility test passes over windows that were closed but not
        // yet deleted.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<TfrmBillAccountVoucher*>(w); f && f != besides && f->LoadedID == id && f->isVisible())
                return f;
        return nullptr;
    }
    // The defaults open an editable voucher: id 0 a new one, another id the stored draft. A posted
    // voucher is opened with 'D' and 'I' instead, which gives a view. Without a callback nobody
    // else decides about the draft after posting.
    TfrmBillAccountVoucher* open(qint64 id = 0, QChar sub = QLatin1Char('B'), QChar mode = QLatin1Char('E'), const TBillCallback& cb = {})
    {
        return OpenAccountVoucher(181, int(id), sub, mode, cb);
    }
    // One line: the account (with a client on a partner account) and an amount on its side.
    void line(TfrmBillAccountVoucher* f, int row, const QString& account, const QString& name, const char* debit, const char* credit,
              const QString& client = QString())
    {
        // Puts the window's notion of the current cell on the account column, as if the user had
        // moved there, before the pick is handed over.
        f->CellCol = ColGeneral;
        f->CellRow = row;
        // An ASSERT in a helper ends the helper only, not the test that called it. If the account
        // is refused, the failure is reported, the amounts are not written and the test runs on.
        ASSERT_TRUE(f->TakeAccount(row, record(account, name), QStringLiteral("所选的科目不能在此使用!")));
        if (!client.isEmpty())
            f->TakeClient(row, record(client, QStringLiteral("客户C")));
        // Both sides are written, so an empty string also clears what the cell held. Writing cells
        // this way does not run the leave rules, which lets a test build rows a user could not
        // easily leave behind, such as one with both a debit and a credit.
        f->MainGrid->SetCellByColID(ColDebit, row, QString::fromLatin1(debit));
        f->MainGrid->SetCellByColID(ColCredit, row, QString::fromLatin1(credit));
    }
    // Reading empties the record: a second call returns only what was asked since the first.
    QStringList asked()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    // A null result converts to 0, so a sum over nothing and a sum of zero read alike.
    double num(const QString& sql) { return server.scalar(sql).toDouble(); }
    QString shown(TfrmBillAccountVoucher* f, int row)
    {
        QStringList out;
        // Joins the five cells in column order: summary, general, detail, debit, credit. A
        // receivable of 30 from 客户C without summary reads "|应收账款|客户C|30|"; an empty row reads
        // "||||".
        for (int c = ColSummary; c < ColCount; ++c)
            out << f->MainGrid->GetCellByColID(c, row);
        return out.join(QLatin1Char('|'));
    }
    // Draft is 1 for a kept draft and 2 for a posted voucher. MAX over no rows is null and becomes
    // 0, so callers check for an id above 0 before they use it.
    qint64 lastBill(int draft) { return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE BillType = 181 AND Draft = %1").arg(draft)).toLongLong(); }
    void shot(const QString& name)
    {
        // Pictures are taken only when the environment names a directory for them; an ordinary run
        // skips this and does not even process events here.
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        main->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("voucher_%1.png").arg(name)));
    }
    // Compares with an empty list instead of testing for emptiness, so a failure prints the broken
    // invariants themselves together with the step after which they broke.
    void invariants(const char* step) { EXPECT_EQ(testkit::BrokenInvariants(server), QStringList()) << step; }

    // Members are destroyed from the bottom up, so the data module goes before the server it is
    // logged in to, and the temporary home goes last. `other` is a QPointer and turns null by
    // itself when its window is deleted.
    testkit::TempHome home;
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<TfrmMainWindow_RZ> main;
    QPointer<TfrmBillAccountVoucher> other;
};

} // namespace

TEST_F(AccountVoucher, UnbalancedIsRefusedWithNothingStored)
{
    // A difference of one cent is enough. Both lines pass the row checks on their own, so the
    // refusal comes from the balance rule, which compares the debit and credit totals.
    TfrmBillAccountVoucher* f = open();
    line(f, 1, kCash, QStringLiteral("现金"), "100", "");
    line(f, 2, kBank, QStringLiteral("银行存款"), "", "99.99");
    shot(QStringLiteral("unbalanced"));
    // The argument picks the kind of save: 0 posts the voucher, 1 keeps it as a draft.
    EXPECT_FALSE(f->SaveVoucher(0));
    EXPECT_TRUE(asked().contains(QStringLiteral("借方代方金额不等，请检查后重新录入！")));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181")), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN")), 0);
}

TEST_F(AccountVoucher, APartnerRowWithoutClientPostsNotButKeepsAsDraft)
{
    TfrmBillAccountVoucher* f = open();
    line(f, 1, kReceivable, QStringLiteral("应收账款"), "30", "");
    line(f, 2, kCash, QStringLiteral("现金"), "", "30");
    // The voucher balances at 30 against 30, so the client is the only thing a post can object to.
    // The same window is then saved as a draft, which also shows that a refused post leaves the
    // entry intact.
    EXPECT_FALSE(f->SaveVoucher(0));
    EXPECT_TRUE(asked().contains(QStringLiteral("第 1 行录入错误,应收应付款必须和单位挂钩！")));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181")), 0);
    // The text after << is evaluated only when the check fails. On success asked() is not called
    // and the prompts stay in the record.
    EXPECT_TRUE(f->SaveVoucher(1)) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 draft = lastBill(1);
    ASSERT_GT(draft, 0);
    // The inner ORDER BY fixes the order in which group_concat sees the lines. Nothing stands
    // between the colons because neither line has a client. Both accounts are assets, so the debit
    // of 30 is stored as 30 and the credit of 30 as -30.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT group_concat(AccountID || ':' || ClientID || ':' || SumTo, ' ') FROM "
                                           "(SELECT * FROM AAAAAAR WHERE BillID = %1 ORDER BY BillDetailID)")
                                .arg(draft))
                  .toString(),
              QStringLiteral("0000100005::30.0 0000100003::-30.0"));
}

TEST_F(AccountVoucher, PostedOnItsSidesShownAgainAndItsRedCopyOpposite)
{
    TfrmBillAccountVoucher* f = open();
    // Written before the account is taken, so the later check of row 1 also proves that taking an
    // account leaves the summary alone.
    f->MainGrid->SetCellByColID(ColSummary, 1, QStringLiteral("运费"));
    line(f, 1, kFreight, QStringLiteral("运杂费"), "50", "");
    line(f, 2, kReceivable, QStringLiteral("应收账款"), "30", "", QStringLiteral("C1"));
    line(f, 3, kCash, QStringLiteral("现金"), "", "80");
    // A partner account shows its own name in the general column and the client in the detail
    // column. Other accounts show the root's caption there and their own name in the detail.
    EXPECT_EQ(shown(f, 2), QStringLiteral("|应收账款|客户C|30|"));
    shot(QStringLiteral("filled"));
    ASSERT_TRUE(f->SaveVoucher(0)) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 posted = lastBill(2);
    ASSERT_GT(posted, 0);
    // All three accounts grow with a debit, so the debits of 50 and 30 raise the freight and the
    // receivable while the credit of 80 lowers cash to -80. The three changes add up to zero.
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kFreight)), 50);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kReceivable)), 30);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kCash)), -80);
    // The receivable line also moves the balance of its client, not just that of the account.
    EXPECT_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 30);
    invariants("the post");

    TfrmBillAccountVoucher* view = open(posted, QLatin1Char('D'), QLatin1Char('I'));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->EditMode, QLatin1Char('I'));
    // The side is worked out from the sign of the stored amount and the account's direction. 50 on
    // an expense comes back as a debit, -80 on cash as a credit of 80 without a sign.
    EXPECT_EQ(shown(view, 1), QStringLiteral("运费|支出类|运杂费|50|"));
    EXPECT_EQ(shown(view, 2), QStringLiteral("|应收账款|客户C|30|"));
    EXPECT_EQ(shown(view, 3), QStringLiteral("|资产类|现金||80"));
    EXPECT_FALSE(view->Reversed);
    shot(QStringLiteral("posted"));
    view->close();

    // The result starts at -9, so a call that never writes it cannot pass for success, which is 0.
    // The other four are outputs the call needs but the test does not look at.
    QVariant v1, v2, v3, v4, result = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::RedReverseBill, GetOperatorID(), GetCompanyID(), int(posted), Var(v1), Var(v2), Var(v3), Var(v4),
                                     Var(result)));
    ASSERT_EQ(result.toInt(), 0);
    // The reversal books the opposite amounts, which brings the client's 30 back to 0.
    EXPECT_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABW WHERE ClientID = 'C1'")), 0);
    invariants("the reversal");
    // The copy is a bill of its own with its own id; RedOfBillID leads back to the voucher it
    // reverses.
    const qint64 copy = server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE RedOfBillID = %1").arg(posted)).toLongLong();
    TfrmBillAccountVoucher* red = open(copy, QLatin1Char('D'), QLatin1Char('I'));
    EXPECT_TRUE(red->Reversed);
    // The copy stores negated amounts: -50 on the freight account now shows as a credit of 50, and
    // cash with +80 as a debit. The shown amounts stay positive, so the red text and Reversed are
    // what mark the copy.
    EXPECT_EQ(shown(red, 1), QStringLiteral("运费|支出类|运杂费||50"));
    EXPECT_EQ(shown(red, 2), QStringLiteral("|应收账款|客户C||30"));
    EXPECT_EQ(shown(red, 3), QStringLiteral("|资产类|现金|80|"));
    EXPECT_EQ(red->comment_edit->palette().color(QPalette::Text), QColor(Qt::red));
    shot(QStringLiteral("red"));
    red->close();
}

TEST_F(AccountVoucher, ADraftReSavedKeepsItsIdAndAFaultLeavesItAsItWas)
{
    TfrmBillAccountVoucher* f = open();
    line(f, 1, kCash, QStringLiteral("现金"), "10", "");
    line(f, 2, kBank, QStringLiteral("银行存款"), "", "10");
    ASSERT_TRUE(f->SaveVoucher(1));
    const qint64 draft = lastBill(1);
    ASSERT_GT(draft, 0);
    // Reads the draft's lines afresh at each call, in line order, so one string shows both a
    // changed amount and a line lost or doubled.
    auto rows = [&] {
        return server.scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || SumTo, ' ') FROM (SELECT * FROM AAAAAAR WHERE "
                                            "BillID = %1 ORDER BY BillDetailID)")
                                 .arg(draft))
            .toString();
    };
    // Reopened editable, changed and saved again: the same id.
    TfrmBillAccountVoucher* again = open(draft);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->EditMode, QLatin1Char('E'));
    EXPECT_TRUE(again->CanEditGrid);
    EXPECT_EQ(shown(again, 1), QStringLiteral("|资产类|现金|10|"));
    // Both sides go to 12 because the comparison below is meant to show that both lines were
    // replaced, not just one.
    again->MainGrid->SetCellByColID(ColDebit, 1, QStringLiteral("12"));
    again->MainGrid->SetCellByColID(ColCredit, 2, QStringLiteral("12"));
    ASSERT_TRUE(again->SaveVoucher(1)) << asked().join(QLatin1Char('|')).toStdString();
    // Still one header: the re-save replaced the draft instead of adding a second one beside it.
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181")), 1);
    EXPECT_EQ(lastBill(1), draft);
    EXPECT_EQ(rows(), QStringLiteral("0000100003=12.0 0000100004=-12.0"));

    // A fault at a step of the next re-save, the steps further and further apart, until a save
    // runs through before it: each save is whole or not at all, and a save that failed leaves the
    // draft as it was.
    QString expected = rows();
    bool completed = false;
    // The step grows with n: 1 to 6 one by one, then 8, 10, 12, 15, 18 and so on. Early steps are
    // tried densely and later ones sparsely, which keeps the number of saves small. The loop ends
    // with the first save that is over before step n is reached; 20000 is only a stop.
    for (int n = 1; n <= 20000 && !completed; n += 1 + n / 6) {
        SCOPED_TRACE(n);
        TfrmBillAccountVoucher* g = open(draft);
        ASSERT_TRUE(g);
        // Each round writes an amount no earlier round used, 21 in the first and 22 in the second.
        // A draft holding lines of two different saves would therefore show at once.
        const QString v = QString::number(20 + n);
        g->MainGrid->SetCellByColID(ColDebit, 1, v);
        g->MainGrid->SetCellByColID(ColCredit, 2, v);
        // Armed only after the draft is open and changed, so the steps counted belong to the save
        // and not to the loading.
        tarvo::faulthook::arm(n);
        const bool saved = g->SaveVoucher(1);
        // fired() has to be read before disarm(). True here means the save ended without the fault
        // having struck.
        completed = !tarvo::faulthook::fired();
        tarvo::faulthook::disarm();
        // A save may still report success although the fault struck. What counts then is that the
        // new lines are all there, so the expected text moves on with it.
        if (saved)
            expected = QStringLiteral("0000100003=%1.0 0000100004=-%1.0").arg(v);
        EXPECT_EQ(rows(), expected) << (saved ? "saved" : "refused");
        EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181")), 1);
        EXPECT_EQ(lastBill(1), draft);
        // A refusal is acceptable only when the fault struck; a save that ran undisturbed has to
        // succeed.
        EXPECT_TRUE(saved || !completed);
        g->close();
        seam::takeAsked();
    }
    EXPECT_TRUE(completed) << "a save ran through without reaching the fault";
    again->close();
}

TEST_F(AccountVoucher, APostedDraftGoesUnlessTheListDecides)
{
    // Uses EXPECT because an ASSERT returns without a value and so cannot stand in a lambda that
    // returns the id.
    auto store = [&] {
        TfrmBillAccountVoucher* f = open();
        line(f, 1, kCash, QStringLiteral("现金"), "5", "");
        line(f, 2, kBank, QStringLiteral("银行存款"), "", "5");
        EXPECT_TRUE(f->SaveVoucher(1));
        f->close();
        return lastBill(1);
    };
    const qint64 first = store();
    // Posting stores a new bill, so the draft is a separate record that somebody has to remove.
    // Without a callback the window does that itself.
    TfrmBillAccountVoucher* f = open(first);
    ASSERT_TRUE(f->SaveVoucher(0)) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillID = %1").arg(first)), 0) << "opened without callback";
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181 AND Draft = 2")), 1);

    const qint64 second = store();
    int heard = 0, choice = 0;
    // With a callback the window reports the draft's id and the choice 1, and leaves the draft
    // stored. The captured variables are filled while SaveVoucher runs.
    TfrmBillAccountVoucher* g = open(second, QLatin1Char('B'), QLatin1Char('E'), [&](QObject*, int, int Choice, int ID) {
        heard = ID;
        choice = Choice;
    });
    ASSERT_TRUE(g->SaveVoucher(0));
    EXPECT_EQ(heard, second) << "the callback hears of the voucher it opened";
    EXPECT_EQ(choice, 1);
    EXPECT_EQ(num(QStringLiteral("SELECT Draft FROM AAAAABG WHERE BillID = %1").arg(second)), 1) << "the list decides";
    invariants("the posts");
}

TEST_F(AccountVoucher, RefusedAccountsAndAmounts)
{
    TfrmBillAccountVoucher* f = open();
    // The first account lies under no known root. The other three have a valid root but are barred
    // from vouchers all the same.
    const struct
    {
        const char* account;
        const char* name;
    } refused[] = {{"0000700001", "第七类科目"}, {"0000100008", "委托代销商品"}, {"0000200003", "受托代销商品"}, {"0000100001", "库存商品"}};
    for (const auto& k : refused) {
        SCOPED_TRACE(k.account);
        EXPECT_FALSE(f->TakeAccount(1, record(QString::fromLatin1(k.account), QString::fromUtf8(k.name)),
                                    QStringLiteral("所选的科目不能在此使用!")));
        // Compared as a whole list: the refusal asks exactly once, with the text the caller passed
        // in. The row then has to be without account, so a refused pick leaves no trace.
        EXPECT_EQ(asked(), QStringList{QStringLiteral("所选的科目不能在此使用!")});
        EXPECT_TRUE(f->Rows[1].AccountID.isEmpty());
    }
    // A negative debit, then both sides on row 2.
    line(f, 1, kCash, QStringLiteral("现金"), "-10", "");
    line(f, 2, kBank, QStringLiteral("银行存款"), "", "10");
    // -10 against 10 would not balance either, but the row checks come first and so name row 1.
    EXPECT_FALSE(f->SaveVoucher(0));
    EXPECT_TRUE(asked().contains(QStringLiteral("第 1 行录入错误!")));
    f->MainGrid->SetCellByColID(ColDebit, 1, QStringLiteral("10"));
    // Row 2 now holds 10 on both sides. The direct write keeps the credit, whereas leaving the
    // cell by way of the grid would have emptied it.
    f->MainGrid->SetCellByColID(ColDebit, 2, QStringLiteral("10"));
    EXPECT_FALSE(f->SaveVoucher(0));
    EXPECT_TRUE(asked().contains(QStringLiteral("第 2 行录入错误, 不能借贷方都有金额!")));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181")), 0);
    // The second voucher was left as it was.
    ASSERT_TRUE(other);
    // The vouchers keep their rows per window: all that was entered and refused here must not turn
    // up in the one opened beside it.
    EXPECT_TRUE(other->Rows[1].AccountID.isEmpty());
}

// The leave rules through the grid itself: a summary kept only into the account column, a row
// without account emptied, Enter on an unchanged account cell opening the picker, a debit typed
// over a credit emptying the credit, and the hidden general column handing the account to the
// detail column.
TEST_F(AccountVoucher, GridEntryFollowsTheLeaveRules)
{
    TfrmBillAccountVoucher* f = open();
    // Moves through the grid's own focus change, since that is what triggers the leave rules.
    // Column ids are turned into indexes first because the two need not agree.
    auto go = [f](int col, int row) { f->MainGrid->FocusCell(f->MainGrid->IndexOfColID(col), row, true); };
    go(ColSummary, 1);
    f->MainGrid->SetCellByColID(ColSummary, 1, QStringLiteral("s"));
    go(ColGeneral, 1);
    EXPECT_EQ(f->MainGrid->GetCellByColID(ColSummary, 1), QStringLiteral("s")) << "kept moving into the account column";
    go(ColDebit, 1);
    EXPECT_EQ(shown(f, 1), QStringLiteral("||||")) << "no account was picked: the row is emptied";
    go(ColSummary, 2);
    f->MainGrid->SetCellByColID(ColSummary, 2, QStringLiteral("t"));
    go(ColDebit, 2);
    EXPECT_EQ(shown(f, 2), QStringLiteral("||||")) << "dropped moving elsewhere";

    go(ColGeneral, 3);
    // Empties the record first, so the single entry expected below can only come from Enter.
    seam::takeAsked();
    EXPECT_TRUE(f->MainGridEnterKey());
    const auto picked = seam::takeAsked();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0].kind, QStringLiteral("SelectBasic")) << "Enter on the unchanged cell opens the account picker";

    line(f, 3, kCash, QStringLiteral("现金"), "", "5");
    go(ColDebit, 3);
    // The credit of 5 is already there when the cursor stands in the debit cell. The rule runs on
    // leaving the cell, so the credit goes with the move to row 4 and not while typing.
    f->MainGrid->SetCellByColID(ColDebit, 3, QStringLiteral("7"));
    go(ColSummary, 4);
    EXPECT_EQ(shown(f, 3), QStringLiteral("|资产类|现金|7|")) << "the side just typed wins";

    // The general column hidden: the detail column carries the account and leaving the grid
    // keeps it though column 2 is blank.
    f->MainGrid->HideColumn(f->MainGrid->IndexOfColID(ColGeneral));
    ASSERT_TRUE(f->GeneralHidden());
    f->CellCol = ColDetail;
    f->CellRow = 5;
    ASSERT_TRUE(f->TakeAccount(5, record(kBank, QStringLiteral("银行存款")), QStringLiteral("所选的科目不能在此使用!"), true));
    // Blanks the hidden general cell on purpose. With the column visible a blank general cell
    // costs the row its account; hidden, it must not.
    f->MainGrid->SetCellByColID(ColGeneral, 5, QString());
    f->MainGrid->SetCellByColID(ColCredit, 5, QStringLiteral("7"));
    f->CellCol = ColDetail;
    f->CellRow = 5;
    // Sets the remembered text equal to the cell's, so the detail cell counts as unchanged when
    // the grid is left.
    f->CellText = f->MainGrid->GetCellByColID(ColDetail, 5);
    f->MainGridExit();
    EXPECT_EQ(f->Rows[5].AccountID, kBank);
    EXPECT_EQ(f->MainGrid->GetCellByColID(ColDetail, 5), QStringLiteral("银行存款"));
}

// With item 46 on, printing an unsaved voucher posts it first and prints with the shop's record;
// an unbalanced one is not printed; after the print the window holds a new voucher.
TEST_F(AccountVoucher, PrintingPostsFirstUnderItem46)
{
    SysConfigCache[46] = true;
    TfrmBillAccountVoucher* f = open();
    // The window holds the menu under a more general type; the cast gives access to the print
    // handlers the test calls directly, without a printer.
    auto* pm = dynamic_cast<TPrintPopupMenu*>(f->PrintPopupMenu);
    ASSERT_TRUE(pm);
    ASSERT_TRUE(pm->OnBeforePrint);
    line(f, 1, kCash, QStringLiteral("现金"), "9", "");
    line(f, 2, kBank, QStringLiteral("银行存款"), "", "8");
    // False stops the print. With 9 against 8 the post is refused, and the print has to be refused
    // with it.
    EXPECT_FALSE(pm->OnBeforePrint(pm));
    EXPECT_TRUE(asked().contains(QStringLiteral("借方代方金额不等，请检查后重新录入！")));
    f->MainGrid->SetCellByColID(ColCredit, 2, QStringLiteral("9"));
    ASSERT_TRUE(pm->OnBeforePrint(pm)) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181 AND Draft = 2")), 1);
    ASSERT_EQ(pm->PrintDataSets.size(), 1);
    EXPECT_EQ(pm->PrintDataSets[0].TableName, QStringLiteral("门店信息"));
    EXPECT_EQ(shown(f, 1), QStringLiteral("|资产类|现金|9|")) << "the voucher stays for its print";
    pm->OnAfterPrint(pm, true);
    EXPECT_EQ(shown(f, 1), QStringLiteral("||||")) << "a new voucher after the print";
}

// Item 37: a voucher dated other than the login date asks; Cancel puts the login date back and
// stores nothing, OK posts.
TEST_F(AccountVoucher, ADateOtherThanTheLoginDateAsks)
{
    SysConfigCache[37] = true;
    TfrmBillAccountVoucher* f = open();
    line(f, 1, kCash, QStringLiteral("现金"), "4", "");
    line(f, 2, kBank, QStringLiteral("银行存款"), "", "4");
    QString login;
    GetLoginDateText(login);
    // Taken from the server session's login date and not from today's date, so the test does not
    // depend on the clock. left(10) cuts the text down to yyyy-MM-dd.
    const QString other = QDate::fromString(login.left(10), Qt::ISODate).addDays(-1).toString(Qt::ISODate);
    f->edtBillDate->setText(other);
    // The answer has to be queued before the save, because the question is asked and answered
    // inside it.
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_FALSE(f->SaveVoucher(0));
    EXPECT_EQ(f->edtBillDate->text(), login.left(10));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 181")), 0);
    // The cancelled save put the login date back, so the other date has to be entered again before
    // OK can be tried.
    f->edtBillDate->setText(other);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(f->SaveVoucher(0)) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT substr(Date, 1, 10) FROM AAAAABG WHERE BillType = 181 AND Draft = 2")).toString(), other);
}

// A stored voucher with more lines than the window's first row block shows every line.
TEST_F(AccountVoucher, EveryLineOfALongVoucherIsShown)
{
    ASSERT_TRUE(other);
    // Reads the capacity from the open voucher instead of fixing a number, so the stored bill
    // stays longer than the first block if that size changes.
    const int lines = other->RowCapacity + 4;
    QStringList sql{QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, CompanyID) VALUES (7000, 181, 1, '2024-03-05', '%1')")
                        .arg(GetCompanyID())};
    // Even i debits cash by 1, odd i credits the bank by 1. The ascending BillDetailID keeps the
    // lines in this order, so line i appears on row i + 1.
    for (int i = 0; i < lines; ++i)
        sql << QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, BillType, AccountID, SumTo, Orientation) VALUES (%1, 7000, 181, "
                              "'%2', %3, 1001)")
                   .arg(7001 + i)
                   .arg(i % 2 ? kBank : kCash)
                   .arg(i % 2 ? -1 : 1);
    server.sql(sql.join(QLatin1Char(';')));
    TfrmBillAccountVoucher* f = open(7000);
    ASSERT_TRUE(f);
    // The last line has i = lines - 1, so its parity tells whether the bank or the cash line is
    // expected there.
    EXPECT_EQ(shown(f, lines), (lines - 1) % 2 ? QStringLiteral("|资产类|银行存款||1") : QStringLiteral("|资产类|现金|1|"));
    EXPECT_EQ(f->DataRows().size() >= lines, true);
    // Counts the rows with an account, because the window may hold blank rows after the last line.
    // Equality rules out both a lost and a doubled line.
    int accounts = 0;
    for (const TVoucherRow& r : f->DataRows())
        accounts += r.AccountID.isEmpty() ? 0 : 1;
    EXPECT_EQ(accounts, lines);
}

// The header: an invalid date left becomes the login date, a handler typed without a pick goes
// back to the picked one (or to nothing), Enter on a changed handler searches the staff, and the
// focus chain runs date, number, handler, summary, remark, grid.
TEST_F(AccountVoucher, HeaderEditsAndTheirChain)
{
    TfrmBillAccountVoucher* f = open();
    // Sends the focus events straight to the widget, so the handlers run whether or not the window
    // is active on the desktop.
    auto focus = [](QWidget* w, QEvent::Type t) {
        QFocusEvent e(t);
        QApplication::sendEvent(w, &e);
    };
    focus(f->edtBillDate, QEvent::FocusIn);
    f->edtBillDate->setText(QStringLiteral("2024-13-45"));
    focus(f->edtBillDate, QEvent::FocusOut);
    QString login;
    GetLoginDateText(login);
    EXPECT_EQ(f->edtBillDate->text(), login.left(10));

    focus(f->person_edit, QEvent::FocusIn);
    f->person_edit->setText(QStringLiteral("typed"));
    focus(f->person_edit, QEvent::FocusOut);
    EXPECT_EQ(f->person_edit->text(), QString()) << "no handler was picked";
    // Sets up a handler picked earlier. The name has to be in the field before the focus enters,
    // since that is the text restored later.
    f->PersonID = QStringLiteral("E1");
    f->person_edit->setText(QStringLiteral("clerk"));
    focus(f->person_edit, QEvent::FocusIn);
    // Differs from the text at focus-in, so Enter searches for it. The scripted picker returns no
    // pick, and leaving the field then brings "clerk" back.
    f->person_edit->setText(QStringLiteral("cle"));
    seam::takeAsked();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->person_edit, &enter);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("SelectBasic"));
    focus(f->person_edit, QEvent::FocusOut);
    EXPECT_EQ(f->person_edit->text(), QStringLiteral("clerk")) << "the typed text without a pick is undone";

    // The first control names itself as its previous one, so going back from the date stays there.
    // A picker of 0 stands for a null QChar, meaning the field has none.
    const struct
    {
        QWidget* control;
        QWidget* previous;
        QWidget* next;
        char picker;
    } chain[] = {
        {f->edtBillDate, f->edtBillDate, f->edtBillNumber, 0}, {f->edtBillNumber, f->edtBillDate, f->person_edit, 0},
        {f->person_edit, f->edtBillNumber, f->base_edit, 'E'}, {f->base_edit, f->person_edit, f->comment_edit, 'U'},
        {f->comment_edit, f->base_edit, f->MainGrid, 0},       {f->edt_MemoOne, f->comment_edit, f->MainGrid, 0},
    };
    for (const auto& k : chain) {
        SCOPED_TRACE(k.control->objectName().toStdString());
        QWidget *previous = nullptr, *next = nullptr;
        QChar picker;
        f->GetFocusChain(k.control, previous, picker, next);
        EXPECT_EQ(previous, k.previous);
        EXPECT_EQ(next, k.next);
        EXPECT_EQ(picker, k.picker ? QChar::fromLatin1(k.picker) : QChar());
    }
}

// Typed as a user types: the summary, then the account picked in its column, the amount typed
// into its side, each cell left with Tab or by clicking elsewhere; what was typed stays, and the
// voucher posts with it.
TEST_F(AccountVoucher, TypedSummariesAndAmountsStayAndPost)
{
    TfrmBillAccountVoucher* f = open();
    ASSERT_TRUE(f);
    TStringExGrid* g = f->MainGrid;
    g->setFocus();
    QApplication::processEvents();
    // The events are processed after the move so that the grid has settled, with its cell editor
    // where it uses one, before keys are sent.
    auto go = [g](int col, int row) {
        g->FocusCell(g->IndexOfColID(col), row, true);
        QApplication::processEvents();
    };
    // Keys go to the child that has the focus inside the grid, such as a cell editor, or to the
    // grid itself when there is none.
    auto type = [g](const QString& text) {
        QTest::keyClicks(g->focusWidget() ? g->focusWidget() : g, text);
        QApplication::processEvents();
    };
    auto key = [g](Qt::Key k) {
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : g;
        QTest::keyClick(w, k);
        QApplication::processEvents();
    };
    go(ColSummary, 1);
    type(QStringLiteral("yunfei"));
    // Tab leads from the summary to the account column, the one move that keeps a summary on a row
    // still without account.
    key(Qt::Key_Tab);
    EXPECT_EQ(g->GetCellByColID(ColSummary, 1), QStringLiteral("yunfei")) << "typed, then on into the account column";
    go(ColGeneral, 1);
    // The pick itself is handed over directly; only the summary and the amounts are typed.
    ASSERT_TRUE(f->TakeAccount(1, record(kFreight, QStringLiteral("运杂费")), QStringLiteral("所选的科目不能在凭证中使用!")));
    go(ColDebit, 1);
    type(QStringLiteral("50"));
    key(Qt::Key_Tab);
    EXPECT_EQ(g->GetCellByColID(ColDebit, 1), QStringLiteral("50")) << "left with Tab";
    go(ColGeneral, 2);
    ASSERT_TRUE(f->TakeAccount(2, record(kCash, QStringLiteral("现金")), QStringLiteral("所选的科目不能在凭证中使用!")));
    go(ColCredit, 2);
    type(QStringLiteral("50"));
    // Leaves the credit by moving to another row, the second way out of a cell besides Tab. The
    // typed text must be taken over here too.
    go(ColSummary, 3);
    EXPECT_EQ(g->GetCellByColID(ColCredit, 2), QStringLiteral("50")) << "left by moving elsewhere";
    EXPECT_EQ(shown(f, 1), QStringLiteral("yunfei|支出类|运杂费|50|"));
    shot(QStringLiteral("typed"));
    ASSERT_TRUE(f->SaveVoucher(0)) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 posted = lastBill(2);
    ASSERT_GT(posted, 0);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kFreight)), 50);
    EXPECT_EQ(num(QStringLiteral("SELECT SumTo FROM AAAAAAA WHERE AccountID = '%1'").arg(kCash)), -50);
    // Looks in both line tables and joins the results. A result that is not there adds an empty
    // string, so the check holds only if the summary is stored in one of the two, and not in both.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Memo FROM AAAAAAR WHERE BillID = %1 AND AccountID = '%2'").arg(posted).arg(kFreight)).toString()
                  + server.scalar(QStringLiteral("SELECT Memo FROM AAAAAAN WHERE BillID = %1 AND AccountID = '%2'").arg(posted).arg(kFreight)).toString(),
              QStringLiteral("yunfei"));
}
