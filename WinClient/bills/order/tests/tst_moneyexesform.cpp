// The money bill form on a real TarvoServer, inside the real main window beside a second money
// bill: each type opens as laid out, entered rows post as the lines worked out by hand (the bill
// balances and the books' invariants hold), a posted bill reads back as typed and its red copy
// negated in red, drafts keep their id and survive a fault at any step of a save, a posted draft
// leaves no draft behind, and bad input is refused as the checks say. Receipts settle open bills
// from the settlement panel: listed under item 136, spread by 自动分配, stored inside the post's or
// the draft's save group (a refusal undoes the post and is explained after it), reloaded,
// recast and stored again or left with the question on closing, opened from a settled row; the
// mode switch and the prepayment box reload the grid; by ware, goods lines settle with their
// quantities and reload in the mode they were stored in. Online payment (移动支付): wallet charges make one
// row per channel and post once, the payment library's charge is recorded once, asked about on
// leaving and refunded from a draft or a reversed pair only.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "Invariants.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "TcpProxy.h"
#include "uBaseRecord.h"
#include "uBill_MoneyExes.h"
#include "uPrintTypes.h"
#include "uBillDispatch.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSysConfigServices.h"
#include "uSysIdentity.h"
#include "uMathPublic.h"
#include "uSysPublic_Business.h"
#include "uGridCol.h"
#include "uSelectBasicForm.h"
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSpinBox>
#include "uServerConfig.h"
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace tarvo::faulthook {
void arm(int n);
void disarm();
bool fired();
} // namespace tarvo::faulthook

namespace {

constexpr const char* kCash = "0000100003";
constexpr const char* kBank = "0000100004";

class MoneyForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(m_home.path());
        InitBranding();
        ApplyProgramIdentity({QStringLiteral("Merxdesk")});
        ASSERT_TRUE(m_server.serveWithoutLogin());
        m_dm = std::make_unique<TDataModule1>();
        DataModule1 = m_dm.get();
        ASSERT_TRUE(testkit::logInClient(*m_dm, m_server));
        ClearEntryProcs();
        InstallSubsystems();
        seam::scriptModal(true);
        TDataModule1* session = m_dm.get();
        ShowLoginDialogProc = [this, session] { return testkit::logInClient(*session, m_server); };
        m_main = std::make_unique<TfrmMainWindow_RZ>();
        m_main->resize(1280, 800);
        m_main->show();
        m_main->Timer1Timer();
        QApplication::processEvents();
        ASSERT_TRUE(m_main->isVisible());
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        m_server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER'"));
        m_server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '客户C'), "
                                    "('S1', '00000', '供应商S'), ('E1', '00000', '职员E')"));
        seam::takeAsked();
        // A second money bill stays open beside the ones under test.
        m_other = OpenMoneyBill(172, 0, QLatin1Char('B'), QLatin1Char('E'), {});
        ASSERT_TRUE(m_other);
    }
    void TearDown() override
    {
        // Whatever a test left in its forms is left unsaved.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<TfrmBillMoneyExes*>(w))
                m->LeaveDecided = true;
        if (m_other) {
            EXPECT_EQ(m_other->BillID, 0) << "the other form was left alone";
            EXPECT_TRUE(m_other->Rows[1].AccountID.isEmpty());
        }
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != m_main.get())
                w->close();
        m_main.reset();
        QApplication::processEvents();
        seam::scriptModal(false);
        ShowLoginDialogProc = nullptr;
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        DataModule1 = nullptr;
        m_dm.reset();
    }

    TfrmBillMoneyExes* open(int type)
    {
        TfrmBillMoneyExes* f = OpenMoneyBill(type, 0, QLatin1Char('B'), QLatin1Char('E'), {});
        QApplication::processEvents();
        return f;
    }
    static void party(TfrmBillMoneyExes* f, const QString& id)
    {
        f->ClientID = id;
        f->object_edit->setText(id);
    }
    static void paying(TfrmBillMoneyExes* f, const QString& account, double paid)
    {
        f->AccountID = account;
        f->account_edit->setText(account);
        f->money_edit->setText(QString::number(paid));
    }
    // An account into a row, then its amount typed as a user types it.
    static void row(TfrmBillMoneyExes* f, int r, const QString& account, const QString& typed)
    {
        TBaseRecord a;
        a.SelfID = account;
        a.CodeName = account.right(3);
        a.LongName = account;
        f->SetRowWare(a, r);
        f->CurRow = r;
        f->CurCol = 3;
        f->OldCellText = f->MainGrid->GetCellByColID(3, r);
        f->MainGrid->SetCellByColID(3, r, typed);
        f->CalcRow(f->MainGrid, f->Rows, 3);
    }
    // A posted bill opened read-only through the bill dispatcher, as the journal opens it; null when
    // no window shows it.
    static TfrmBillMoneyExes* openPosted(int type, qint64 id)
    {
        if (!OpenBillProc(nullptr, type, int(id), QLatin1Char('D'), QLatin1Char('I'), 0, {}))
            return nullptr;
        QApplication::processEvents();
        TfrmBillMoneyExes* v = nullptr;
        for (auto* w : QApplication::allWidgets())
            if (auto* m = qobject_cast<TfrmBillMoneyExes*>(w); m && m->BillID == id && m->isVisible())
                v = m;
        return v;
    }
    double num(const QString& sql) const { return m_server.scalar(sql).toDouble(); }
    qint64 lastBill(int type, int draft) const
    {
        return m_server.scalar(QStringLiteral("SELECT COALESCE(MAX(BillID), 0) FROM AAAAABG WHERE BillType = %1 AND Draft = %2")
                                   .arg(type)
                                   .arg(draft))
            .toLongLong();
    }
    // The bill's lines as "account[/client]=SumTo" sorted, and their balance Σ dir·SumTo.
    QStringList lines(qint64 id) const
    {
        QStringList out;
        for (int i = 0;; ++i) {
            const QVariant v = m_server.scalar(QStringLiteral("SELECT AccountID || '=' || printf('%g', ROUND(SumTo, 4)) FROM AAAAAAN "
                                                              "WHERE BillID = ? ORDER BY AccountID, SumTo LIMIT 1 OFFSET %1")
                                                   .arg(i),
                                               {id});
            if (!v.isValid() || v.isNull())
                break;
            out << v.toString();
        }
        return out;
    }
    double balance(qint64 id) const
    {
        return num(QStringLiteral("SELECT COALESCE(SUM(SumTo * CASE WHEN substr(AccountID, 1, 5) IN ('00001', '00004', '00006') "
                                  "THEN 1 ELSE -1 END), 0) FROM AAAAAAN WHERE BillID = %1")
                       .arg(id));
    }
    QString stored(qint64 id) const
    {
        return m_server
            .scalar(QStringLiteral("SELECT (SELECT group_concat(Number || '|' || ClientID || '|' || Draft, ';') FROM AAAAABG WHERE BillID = ?1) "
                                   "|| '#' || COALESCE((SELECT group_concat(AccountID || ':' || SumTo || ':' || Orientation, ';') FROM "
                                   "(SELECT * FROM AAAAAAR WHERE BillID = ?1 ORDER BY BillDetailID)), '')"),
                    {id})
            .toString();
    }
    QStringList asked() const
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    void invariants(const char* step) const { EXPECT_EQ(testkit::BrokenInvariants(m_server), QStringList()) << step; }
    void shot(const QString& name) const
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        m_main->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(name + QStringLiteral(".png")));
    }

    testkit::TempHome m_home;
    testkit::TestServer m_server;
    std::unique_ptr<TDataModule1> m_dm;
    std::unique_ptr<TfrmMainWindow_RZ> m_main;
    QPointer<TfrmBillMoneyExes> m_other;
};

TEST_F(MoneyForm, EachTypeOpensAsItsRowSays)
{
    QSet<int> shotKinds;
    for (const moneybill::TMoneyBillType& t : moneybill::MoneyBillTypes()) {
        TfrmBillMoneyExes* f = open(t.BillType);
        ASSERT_TRUE(f) << t.BillType;
        EXPECT_EQ(f->Caption(), QString::fromUtf16(t.Caption));
        EXPECT_EQ(f->object_edit->isVisibleTo(f), t.ShowsParty()) << t.BillType;
        EXPECT_EQ(f->account_edit->isVisibleTo(f), t.ShowsPayingAccount()) << t.BillType;
        EXPECT_EQ(f->Preferential_Edit->isVisibleTo(f), t.Settle) << t.BillType;
        EXPECT_EQ(f->SpinEditYear->isVisibleTo(f), t.Wage) << t.BillType;
        EXPECT_EQ(f->MainGrid->GridCols()->Items(f->MainGrid->IndexOfColID(3))->Caption(), QString::fromUtf16(t.Col3));
        if (t.FixedWageAccount) {
            EXPECT_EQ(f->AccountID, QStringLiteral("0000200006"));
            EXPECT_FALSE(f->account_edit->isEnabled());
        }
        if (!shotKinds.contains(t.HeaderKind)) {
            shotKinds.insert(t.HeaderKind);
            shot(QStringLiteral("money_kind%1_%2").arg(t.HeaderKind).arg(t.BillType));
        }
        // A new wage bill holds the month's payable-wage row: left unsaved.
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
    }
    EXPECT_EQ(asked(), QStringList());
}

// Each case: the type, its party and paying account, the rows typed, the discount, and the lines
// the post books, worked by hand (account=SumTo in the account's own direction).
struct PostCase
{
    int type;
    const char* party;
    const char* payAccount;
    double paid;
    QList<std::pair<const char*, const char*>> rows;
    double discount;
    bool prepay;
    QStringList expected;
};

TEST_F(MoneyForm, TypesPostTheLinesWorkedByHandAndReadBackAsTyped)
{
    const QList<PostCase> cases = {
        {171, "C1", "", 0, {{kCash, "295"}}, 5, false, {"0000100003=295", "000040000300006=5", "0000100005=-300"}},
        {171, "C1", "", 0, {{kCash, "100"}}, 0, true, {"0000100003=100", "0000200007=100"}},
        {172, "S1", "", 0, {{kBank, "190"}}, 10, false, {"0000100004=-190", "000040000300006=-10", "0000200001=-200"}},
        {174, "S1", kCash, 30, {{"000040000300005", "100"}}, 0, false, {"0000100003=-30", "000040000300005=100", "0000200001=70"}},
        {177, "E1", "", 0, {{kCash, "200"}}, 0, false, {"0000100003=-200", "0000100005=200"}},
        {183, "C1", kCash, 600, {{"0000100002", "1000"}}, 0, false, {"0000100002=-1000", "0000100003=600", "0000100005=400"}},
        {184, "", "", 0, {{"0000100002", "100"}}, 0, false, {"0000100002=-100", "000040000300007=100"}},
        {173, "", "", 0, {{"000040000300005", "20+30"}}, 0, false, {"0000100003=-50", "000040000300005=50"}},
        // A receipt taken from the client's advance.
        {171, "C1", "", 0, {{"0000200007", "100"}}, 0, false, {"0000200007=-100", "0000100005=-100"}},
        {175, "C1", kCash, 200, {{"000030000300003", "200"}}, 0, false, {"0000100003=200", "000030000300003=200"}},
        {176, "", kCash, 500, {{kBank, "500"}}, 0, false, {"0000100003=-500", "0000100004=500"}},
        {178, "E1", "", 0, {{kCash, "50"}}, 0, false, {"0000100003=50", "0000100005=-50"}},
        {180, "C1", "", 0, {{kCash, "70"}}, 0, false, {"0000100003=70", "0000100005=-70"}},
        {182, "S1", kCash, 400, {{"0000100002", "900"}}, 0, false, {"0000100002=900", "0000100003=-400", "0000200001=500"}},
        {185, "", "", 0, {{kCash, "300"}}, 0, false, {"0000100003=-300", "0000100007=300"}},
        {186, "", "", 0, {{"000040000300005", "80"}}, 0, false, {"000040000300005=80", "0000100007=-80"}},
        {187, "C1", "", 0, {{"0000300001", "120"}}, 0, false, {"0000100005=120", "0000300001=120"}},
        {188, "C1", "", 0, {{"000040000300005", "25"}}, 0, false, {"000040000300005=25", "0000100005=-25"}},
        {189, "S1", "", 0, {{"000040000300005", "15"}}, 0, false, {"000040000300005=15", "0000200001=15"}},
        {190, "S1", "", 0, {{"0000300001", "60"}}, 0, false, {"0000200001=-60", "0000300001=60"}},
        {191, "", kBank, 40, {{"000030000300003", "40"}}, 0, false, {"0000100004=40", "000030000300003=40"}},
        {192, "", kCash, 35, {{"000040000300005", "35"}}, 0, false, {"0000100003=-35", "000040000300005=35"}},
        {228, "S1", "", 0, {{kBank, "100"}}, 0, false, {"0000100004=-100", "0000200001=-100"}},
        {229, "C1", "", 0, {{kCash, "100"}}, 0, false, {"0000100003=100", "0000100005=-100"}},
    };
    for (const PostCase& c : cases) {
        SCOPED_TRACE(c.type);
        TfrmBillMoneyExes* f = open(c.type);
        ASSERT_TRUE(f);
        if (c.prepay) {
            f->cbxIsPrepare->setChecked(true);
            f->cbxIsPrepareClick();
        }
        if (*c.party)
            party(f, QString::fromLatin1(c.party));
        if (*c.payAccount)
            paying(f, QString::fromLatin1(c.payAccount), c.paid);
        int r = 1;
        for (const auto& [account, typed] : c.rows)
            row(f, r++, QString::fromLatin1(account), QString::fromLatin1(typed));
        if (c.discount != 0)
            f->Preferential_Edit->setText(QString::number(c.discount));
        shot(QStringLiteral("money_filled_%1").arg(c.type));
        ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
        const qint64 id = lastBill(c.type, 2);
        ASSERT_GT(id, 0);
        QStringList want = c.expected;
        want.sort();
        EXPECT_EQ(lines(id), want);
        EXPECT_NEAR(balance(id), 0, 1e-6);
        invariants("the post");
        f->close();
        // Reopened posted: the rows as typed.
        TfrmBillMoneyExes* v = openPosted(c.type, id);
        ASSERT_TRUE(v);
        shot(QStringLiteral("money_posted_%1").arg(c.type));
        r = 1;
        for (const auto& [account, typed] : c.rows) {
            EXPECT_EQ(v->Rows[size_t(r)].AccountID, QString::fromLatin1(account));
            EXPECT_DOUBLE_EQ(v->MainGrid->GetCellByColID(3, r).toDouble(), CalcExpression(QString::fromLatin1(typed)));
            ++r;
        }
        if (c.discount != 0)
            EXPECT_DOUBLE_EQ(v->Preferential_Edit->text().toDouble(), c.discount);
        if (*c.payAccount)
            EXPECT_DOUBLE_EQ(v->money_edit->text().toDouble(), c.paid);
        EXPECT_FALSE(v->AccountLines.isEmpty()) << "科目详情 lists the lines";
        v->close();
        QApplication::processEvents();
    }
}

TEST_F(MoneyForm, ReceiptReversedGivesTheReceivableBackAndItsRedCopyShowsNegatedInRed)
{
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("295"));
    f->Preferential_Edit->setText(QStringLiteral("5"));
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastBill(171, 2);
    const double receivable = num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'"));
    QVariant v1, v2, v3, v4, result = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::RedReverseBill, GetOperatorID(), GetCompanyID(), int(id), Var(v1), Var(v2), Var(v3), Var(v4),
                                     Var(result)));
    ASSERT_EQ(result.toInt(), 0);
    EXPECT_NEAR(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), receivable + 300, 1e-6);
    invariants("the reversal");
    const qint64 copy = m_server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE Abolish = 'T' AND RedOfBillID = %1").arg(id)).toLongLong();
    ASSERT_GT(copy, 0);
    TfrmBillMoneyExes* red = openPosted(171, copy);
    ASSERT_TRUE(red);
    EXPECT_TRUE(red->RedReversed);
    EXPECT_DOUBLE_EQ(red->MainGrid->GetCellByColID(3, 1).toDouble(), -295);
    EXPECT_DOUBLE_EQ(red->Preferential_Edit->text().toDouble(), -5);
    EXPECT_TRUE(red->object_edit->styleSheet().contains(QStringLiteral("red")));
    EXPECT_EQ(red->MainGrid->GetRowFont(1)->Color, QColor(Qt::red));
    shot(QStringLiteral("money_red_copy"));
}

TEST_F(MoneyForm, DraftKeepsItsIdAndAFaultAtAnyStepOfASaveOrPostLeavesItAsItWas)
{
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    for (int r = 1; r <= 3; ++r)
        row(f, r, QString::fromLatin1(kCash), QString::number(100 * r));
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = lastBill(171, 1);
    ASSERT_GT(draft, 0);
    f->close();
    QApplication::processEvents();
    auto reopen = [&] {
        TfrmBillMoneyExes* d = OpenMoneyBill(171, int(draft), QLatin1Char('B'), QLatin1Char('E'), {});
        QApplication::processEvents();
        return d;
    };
    // Re-saved: the same id, the rows as now.
    TfrmBillMoneyExes* d = reopen();
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->MainGrid->GetCellByColID(3, 3).toDouble(), 300);
    row(d, 2, QString::fromLatin1(kBank), QStringLiteral("250"));
    ASSERT_EQ(d->SaveBill(1), 2);
    EXPECT_EQ(lastBill(171, 1), draft);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft = 1")), 1);
    const QString before = stored(draft);
    EXPECT_TRUE(before.contains(QStringLiteral("0000100004:250"))) << before.toStdString();
    d->close();
    QApplication::processEvents();

    // A fault at every step of a re-save in turn: each failed save leaves the draft as it was.
    d = reopen();
    row(d, 3, QString::fromLatin1(kBank), QStringLiteral("999"));
    int faults = 0;
    for (int n = 1; n < 400; ++n) {
        tarvo::faulthook::arm(n);
        const int r = d->SaveBill(1);
        const bool fired = tarvo::faulthook::fired();
        tarvo::faulthook::disarm();
        asked();
        if (!fired) {
            EXPECT_EQ(r, 2);
            break;
        }
        ++faults;
        if (r == 0)
            EXPECT_EQ(stored(draft), before) << "fault at step " << n;
        else
            break;   // the fault hit after the group was kept
        ASSERT_EQ(d->BillID, int(draft)) << "the form still holds the draft";
    }
    EXPECT_GT(faults, 3);
    EXPECT_TRUE(stored(draft).contains(QStringLiteral("0000100004:999")));
    d->close();
    QApplication::processEvents();
    const QString saved = stored(draft);

    // The same for the post of the draft opened without a list: nothing posted, the draft kept;
    // then one posted bill and the draft gone.
    d = reopen();
    faults = 0;
    for (int n = 1; n < 600; ++n) {
        tarvo::faulthook::arm(n);
        const int r = d->SaveBill(0);
        const bool fired = tarvo::faulthook::fired();
        tarvo::faulthook::disarm();
        asked();
        if (!fired || r == 1) {
            EXPECT_EQ(r, 1);
            break;
        }
        ++faults;
        EXPECT_EQ(stored(draft), saved) << "fault at step " << n;
        EXPECT_EQ(lastBill(171, 2), 0) << "fault at step " << n;
    }
    EXPECT_GT(faults, 3);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171 AND Draft = 2")), 1);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft IN (1, 3)")), 0) << "the draft went with its post";
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR")), 0) << "nothing orphaned";
    invariants("the post of the draft");
}

TEST_F(MoneyForm, AConnectionCutAtTheThirdRowOrAfterTheRowsOfAPostLeavesTheDraftAsItWas)
{
    testkit::TcpProxy proxy(m_server.port());
    ASSERT_TRUE(testkit::logInThrough(*m_dm, proxy.port()));
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    for (int r = 1; r <= 3; ++r)
        row(f, r, QString::fromLatin1(kCash), QString::number(10 * r));
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = lastBill(171, 1);
    const QString before = stored(draft);
    f->close();
    QApplication::processEvents();

    TfrmBillMoneyExes* d = OpenMoneyBill(171, int(draft), QLatin1Char('B'), QLatin1Char('E'), {});
    ASSERT_TRUE(d);
    row(d, 1, QString::fromLatin1(kBank), QStringLiteral("11"));
    d->MainGrid->SetCellByColID(4, 3, QStringLiteral("CUT-AT-ROW-3"));
    proxy.cutWhenSent("CUT-AT-ROW-3");
    asked();
    EXPECT_EQ(d->SaveBill(1), 0);
    EXPECT_TRUE(proxy.hasCut());
    EXPECT_EQ(stored(draft), before) << "the cut re-save left the draft as it was";
    EXPECT_TRUE(asked().filter(QStringLiteral("未能删除")).isEmpty()) << "nothing of the cut save was left to delete";
    // Saved again over a new connection: the same id, the new rows.
    d->MainGrid->SetCellByColID(4, 3, QString());
    ASSERT_EQ(d->SaveBill(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lastBill(171, 1), draft);
    const QString resaved = stored(draft);
    EXPECT_NE(resaved, before);
    d->close();
    QApplication::processEvents();

    // The post cut when the rows are stored and the post is asked for: nothing posted, the draft kept.
    d = OpenMoneyBill(171, int(draft), QLatin1Char('B'), QLatin1Char('E'), {});
    proxy.cutWhenSent(EditionCode.toUtf8());
    asked();
    EXPECT_EQ(d->SaveBill(0), 0);
    EXPECT_TRUE(proxy.hasCut());
    EXPECT_TRUE(asked().filter(QStringLiteral("未能删除")).isEmpty());
    EXPECT_EQ(stored(draft), resaved);
    EXPECT_EQ(lastBill(171, 2), 0);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN")), 0);
    ASSERT_EQ(d->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE Draft IN (1, 3)")), 0);
    invariants("the post after the cuts");
    d->close();
    QApplication::processEvents();
    m_dm->ComConnect->Close();
    ServerPort = m_server.port();
    SessionResumeToken.clear();
}

TEST_F(MoneyForm, DraftOpenedFromTheListIsPostedOnceAndTheListRemovesIt)
{
    TfrmBillMoneyExes* f = open(172);
    party(f, QStringLiteral("S1"));
    row(f, 1, QString::fromLatin1(kBank), QStringLiteral("80"));
    ASSERT_EQ(f->SaveBill(1), 2);
    const qint64 draft = lastBill(172, 1);
    f->close();
    QApplication::processEvents();
    int calledWith = -1;
    TfrmBillMoneyExes* d = OpenMoneyBill(172, int(draft), QLatin1Char('B'), QLatin1Char('E'),
                                         [&](QObject*, int, int Choice, int ID) { calledWith = Choice == 1 ? ID : -2; });
    ASSERT_EQ(d->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calledWith, int(draft)) << "the callback gets the id the form was loaded with";
    EXPECT_EQ(lastBill(172, 1), draft) << "the list, not the form, removes the draft it opened";
    EXPECT_GT(lastBill(172, 2), draft);
}

TEST_F(MoneyForm, BadInputIsRefusedAsTheChecksSay)
{
    // An expense bill empties a negative amount; a receipt keeps it; arithmetic is worked out.
    TfrmBillMoneyExes* f = open(174);
    row(f, 1, QStringLiteral("000040000300005"), QStringLiteral("-50"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(3, 1), QString());
    row(f, 1, QStringLiteral("000040000300005"), QStringLiteral("100+20*2"));
    EXPECT_DOUBLE_EQ(f->MainGrid->GetCellByColID(3, 1).toDouble(), 140);
    // Without a party the paid amount must equal the rows.
    paying(f, QString::fromLatin1(kCash), 100);
    asked();
    EXPECT_EQ(f->SaveBill(0), 0);
    EXPECT_EQ(asked().value(0), QStringLiteral("付（收）款金额与应付（收）款总金额不等，请修正！"));
    f->LeaveDecided = true;
    f->close();
    QApplication::processEvents();
    asked();

    TfrmBillMoneyExes* r = open(171);
    row(r, 1, QString::fromLatin1(kCash), QStringLiteral("-50"));
    EXPECT_DOUBLE_EQ(r->MainGrid->GetCellByColID(3, 1).toDouble(), -50);
    asked();
    EXPECT_EQ(r->SaveBill(0), 0);
    EXPECT_EQ(asked().value(0), QStringLiteral("必须输入往来单位!"));
    EXPECT_EQ(r->SaveBill(1), 2) << "its draft is stored";
    EXPECT_GT(lastBill(171, 1), 0);

    TfrmBillMoneyExes* w = open(193);
    paying(w, QString::fromLatin1(kBank), 5000);
    asked();
    EXPECT_EQ(w->SaveBill(0), 0);
    EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("没有可支付的工资")));
    w->LeaveDecided = true;
    w->close();
    QApplication::processEvents();
    asked();

    // 194 takes no account but the payable wages.
    TfrmBillMoneyExes* a = open(194);
    TBaseRecord cash;
    cash.SelfID = QString::fromLatin1(kCash);
    EXPECT_EQ(a->AccountID, QStringLiteral("0000200006"));
    EXPECT_FALSE(a->account_edit->isEnabled());
    a->close();
    QApplication::processEvents();
    asked();
}

TEST_F(MoneyForm, WagesOfTheMonthPostAgainstThePayableWages)
{
    m_server.sql(QStringLiteral("CREATE TABLE IF NOT EXISTS AAAAADQ (SalaryYear TEXT, SalaryMonth TEXT, ActualSalary REAL)"));
    const QDate day = GetLoginDate().date();
    m_server.sql(QStringLiteral("INSERT INTO AAAAADQ (SalaryYear, SalaryMonth, ActualSalary) VALUES ('%1', '%2', 3000), ('%1', '%2', 2000)")
                     .arg(day.year())
                     .arg(day.month(), 2, 10, QLatin1Char('0')));
    TfrmBillMoneyExes* w = open(193);
    ASSERT_TRUE(w);
    EXPECT_DOUBLE_EQ(w->WageTotal, 5000);
    EXPECT_EQ(w->Rows[1].AccountID, QStringLiteral("0000200006"));
    EXPECT_DOUBLE_EQ(w->MainGrid->GetCellByColID(3, 1).toDouble(), 5000);
    paying(w, QString::fromLatin1(kBank), 5000);
    ASSERT_EQ(w->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastBill(193, 2);
    QStringList want{"0000100004=-5000", "0000200006=-5000"};
    EXPECT_EQ(lines(id), want);
    EXPECT_EQ(num(QStringLiteral("SELECT VipCardID FROM AAAAABG WHERE BillID = %1").arg(id)), day.year());
    invariants("the wages");
}

TEST_F(MoneyForm, EveryStoredRowLoadsPastTheRowCount)
{
    // Stored as the configuration dialog stores it: the session's next form reads it.
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillRowCount"), QStringLiteral("3"), QString()), 0);
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    const int capacity = f->RowCapacity;
    ASSERT_GT(capacity, 1);
    // More rows than the capacity, stored directly as a draft of this type.
    f->close();
    QApplication::processEvents();
    m_server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, CompanyID, AuditingMan, OldAbolish, "
                                "Abolish) VALUES (500, 171, 1, date('now'), 'MANY', 'C1', '%1', '00000', 'F', 'F')")
                     .arg(GetCompanyID()));
    const int many = capacity + 5;
    for (int i = 0; i < many; ++i)
        m_server.sql(QStringLiteral("INSERT INTO AAAAAAR (BillDetailID, BillID, AccountID, SumTo, Orientation) VALUES (%1, 500, '%2', %3, "
                                    "1001)")
                         .arg(501 + i)
                         .arg(QString::fromLatin1(kCash))
                         .arg(i + 1));
    TfrmBillMoneyExes* d = OpenMoneyBill(171, 500, QLatin1Char('B'), QLatin1Char('E'), {});
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->MainGrid->GetCellByColID(3, many).toDouble(), many) << "the last row is loaded";
    ASSERT_EQ(d->SaveBill(1), 2);
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAR WHERE BillID = 500 AND Orientation = 1001")), many)
        << "a re-save keeps them all";
}

// Each case: the type, the party and the summary before the memo button, the memo chosen (empty:
// the picker cancelled), the memos the picker lists, and the party, its name and the summary after.
struct MemoCase
{
    const char* what;
    int type;
    const char* party;
    const char* summary;
    const char* chosen;
    QStringList listed;
    const char* partyAfter;
    const char* partyNameAfter;
    const char* summaryAfter;
    bool changed;
};

TEST_F(MoneyForm, MemoButtonPicksAMemoOfThePartyIntoTheSummary)
{
    m_server.sql(QStringLiteral("INSERT INTO AAAAADA (SelfID, ParentID, MemoDate, ClientID, PersonID, Content) VALUES "
                                "('00001', '00000', '2026-01-05', 'C1', '00000', '月底前回款'), "
                                "('00002', '00000', '2026-01-06', 'S1', '00000', '付上月货款')"));
    const QStringList both{QStringLiteral("00001"), QStringLiteral("00002")}, c1{QStringLiteral("00001")};
    const QList<MemoCase> cases = {
        {"the party's memo into an empty summary", 171, "C1", "", "00001", c1, "C1", "C1", "月底前回款", true},
        {"no party yet: the memo's party is taken", 171, "", "", "00002", both, "S1", "供应商S", "付上月货款", true},
        {"a typed summary is kept when the pick is cancelled", 171, "", "手写摘要", "", both, "", "", "手写摘要", false},
        {"a typed summary is kept when a memo is picked", 171, "C1", "手写摘要", "00001", c1, "C1", "C1", "手写摘要", false},
        {"cancel changes nothing", 171, "C1", "", "", c1, "C1", "C1", "", false},
        {"another party's memo is not offered", 171, "C1", "", "00002", c1, "C1", "C1", "", false},
        {"a type without a party takes the text only", 173, "", "", "00002", both, "", "", "付上月货款", true},
    };
    for (const MemoCase& c : cases) {
        SCOPED_TRACE(c.what);
        TfrmBillMoneyExes* f = open(c.type);
        ASSERT_TRUE(f);
        if (*c.party)
            party(f, QString::fromLatin1(c.party));
        f->base_edit->setText(QString::fromUtf8(c.summary));
        f->HeadChanged = false;
        seam::takeAsked();
        seam::queueAnswer(QString::fromLatin1(c.chosen));
        f->tbMemo->trigger();
        const QList<seam::ModalRequest> req = seam::takeAsked();
        ASSERT_EQ(req.size(), 1);
        EXPECT_EQ(req[0].kind, QStringLiteral("SelectMemo"));
        EXPECT_EQ(req[0].extra.value(QStringLiteral("memos")).toStringList(), c.listed);
        EXPECT_EQ(f->ClientID, QString::fromLatin1(c.partyAfter));
        EXPECT_EQ(f->object_edit->text(), QString::fromUtf8(c.partyNameAfter));
        EXPECT_EQ(f->base_edit->text(), QString::fromUtf8(c.summaryAfter));
        EXPECT_EQ(f->HeadChanged, c.changed);
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
    }

    // The party a memo brought is the one posted, with the memo's text as the summary.
    TfrmBillMoneyExes* f = open(171);
    seam::queueAnswer(QStringLiteral("00001"));
    f->tbMemo->trigger();
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("100"));
    shot(QStringLiteral("money_memo_picked"));
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastBill(171, 2);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT ClientID || '|' || Summary FROM AAAAABG WHERE BillID = ?"), {id}).toString(),
              QStringLiteral("C1|月底前回款"));
    f->close();
    QApplication::processEvents();
    // A posted bill opens read-only: the memo button asks nothing and changes nothing.
    TfrmBillMoneyExes* v = openPosted(171, id);
    ASSERT_TRUE(v);
    seam::takeAsked();
    v->base_edit->clear();
    v->tbMemo->trigger();
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    EXPECT_EQ(v->base_edit->text(), QString());
}

// The party picked on a receipt (171), a staff repayment (178) or another receipt (180) brings its
// salesman as the handler; a payment does not. The party ids are values of the query, whatever
// they hold.
TEST_F(MoneyForm, PickedPartyBringsItsSalesmanAsTheHandler)
{
    const QString quote = QStringLiteral("C'1"), sqlLike = QStringLiteral("x' OR '1'='1");
    m_server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('E5', '00000', '业务员五'), ('E6', '00000', '业务员六');"
                                "INSERT INTO AAAAABY (SelfID, ParentID, LongName, EmployeeID) VALUES "
                                "('C''1', '00000', '奥布莱恩商行', 'E5'), ('x'' OR ''1''=''1', '00000', '像SQL的客户', ''), "
                                "('C9', '00000', '别家', 'E6');"
                                "INSERT OR REPLACE INTO AAAAABW (ClientID, CompanyID) VALUES ('C''1', '%1'), ('x'' OR ''1''=''1', '%1'), ('C9', '%1')")
                     .arg(GetCompanyID()));
    struct Case
    {
        int type;
        QString party;
        const char* handler;
        const char* handlerName;
    };
    const QList<Case> cases = {
        {171, quote, "E5", "业务员五"}, {178, quote, "E5", "业务员五"}, {180, quote, "E5", "业务员五"},
        {172, quote, "", ""},           {171, sqlLike, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.type).arg(c.party).toStdString());
        TfrmBillMoneyExes* f = open(c.type);
        ASSERT_TRUE(f);
        bool listed = false;
        seam::onAsk([&](const seam::ModalRequest& r) {
            auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            if (r.kind != QLatin1String("SelectBasic") || !form)
                return;
            for (int row = 1; row < form->MainGrid->RowCount(); ++row)
                if (form->LinkCell(1, row) == c.party) {
                    listed = true;
                    form->MainGrid->SetRow(row);
                    form->tbSelectClick();
                }
        });
        seam::queueAnswer(QVariant());   // the picker's own answer: the row chosen above
        EXPECT_TRUE(f->PickHeader(f->object_edit, false));
        seam::onAsk(nullptr);
        ASSERT_TRUE(listed) << "the party picker lists the party";
        EXPECT_EQ(f->ClientID, c.party);
        EXPECT_EQ(f->PersonID, QString::fromLatin1(c.handler));
        EXPECT_EQ(f->person_edit->text(), QString::fromUtf8(c.handlerName));
        f->LeaveDecided = true;
        f->close();
        QApplication::processEvents();
        seam::takeAsked();
    }
}

// Printing an unsaved bill saves it first under item 48 (a draft) or 46 (posted) and prints with the
// shop's record; a bill the save refuses is not printed; once printed the window holds a new bill.
TEST_F(MoneyForm, PrintingSavesFirstUnderItems46And48)
{
    SysConfigCache[48] = true;
    TfrmBillMoneyExes* f = open(172);
    auto* pm = dynamic_cast<TPrintPopupMenu*>(f->PrintPopupMenu);
    ASSERT_TRUE(pm);
    party(f, QStringLiteral("S1"));
    row(f, 1, QString::fromLatin1(kBank), QStringLiteral("80"));
    ASSERT_TRUE(pm->OnBeforePrint(pm)) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 draft = lastBill(172, 1);
    EXPECT_GT(draft, 0) << "stored as a draft before the print";
    ASSERT_EQ(pm->PrintDataSets.size(), 1);
    EXPECT_EQ(pm->PrintDataSets[0].TableName, QStringLiteral("门店信息"));
    EXPECT_EQ(f->Rows[1].AccountID, QString::fromLatin1(kBank)) << "the bill stays for its print";
    pm->OnAfterPrint(pm, false);
    EXPECT_TRUE(f->Rows[1].AccountID.isEmpty()) << "a new bill after the print, printed or not";
    EXPECT_TRUE(f->ClientID.isEmpty());
    EXPECT_EQ(lastBill(172, 1), draft);

    SysConfigCache[48] = false;
    SysConfigCache[46] = true;
    row(f, 1, QString::fromLatin1(kBank), QStringLiteral("80"));
    pm->PrintDataSets.clear();
    EXPECT_FALSE(pm->OnBeforePrint(pm)) << "no party: the post is refused and nothing prints";
    EXPECT_EQ(lastBill(172, 2), 0);
    party(f, QStringLiteral("S1"));
    ASSERT_TRUE(pm->OnBeforePrint(pm)) << asked().join(QLatin1Char('|')).toStdString();
    EXPECT_GT(lastBill(172, 2), 0) << "posted before the print";
    pm->OnAfterPrint(pm, true);
    EXPECT_TRUE(f->Rows[1].AccountID.isEmpty());
}

} // namespace

namespace {

// Posted bills of C1 as posting leaves them: the master, the line on the receivable and the
// party's balances.
void postedForC1(const testkit::TestServer& server, qint64 id, int type, double receivable)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, Number, ClientID, CompanyID, SumTo, OldAbolish, Abolish) "
                              "VALUES (%1, %2, 2, '2024-03-01', 'S-%1', 'C1', '%3', %4, 'F', 'F');"
                              "INSERT INTO AAAAAAN (BillDetailID, BillID, BillType, Date, AccountID, ClientID, SumTo, CompanyID) "
                              "VALUES (%1, %1, %2, '2024-03-01', '0000100005', 'C1', %5, '%3');"
                              "INSERT INTO AAAAABW (ClientID, CompanyID) SELECT 'C1', '%3' WHERE NOT EXISTS (SELECT 1 FROM AAAAABW "
                              "WHERE ClientID = 'C1' AND CompanyID = '%3');"
                              "UPDATE AAAAABW SET ReceiveSumTo = ReceiveSumTo + %5 WHERE ClientID = 'C1' AND CompanyID = '%3';"
                              "UPDATE AAAAABY SET ReceiveSumTo = ReceiveSumTo + %5 WHERE SelfID = 'C1'")
                   .arg(id)
                   .arg(type)
                   .arg(GetCompanyID())
                   .arg(std::fabs(receivable))
                   .arg(receivable));
}

QVariant dateRange() { return QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2024-01-01")}, {QStringLiteral("end"), QStringLiteral("2024-12-31")}}; }

// The settlement grid's rows as "number:balance:settled".
QStringList settleRows(TfrmBillMoneyExes* f)
{
    QStringList out;
    for (int r = 1; r <= f->SettleRowCount(); ++r)
        out << QStringLiteral("%1:%2:%3")
                   .arg(f->JieSuanGrid->GetCellByColID(1, r))
                   .arg(StrToFloatDef0(f->JieSuanGrid->GetCellByColID(f->SettleBalanceCol(), r)))
                   .arg(StrToFloatDef0(f->JieSuanGrid->GetCellByColID(f->SettleAmountCol(), r)));
    return out;
}

// C1 picked as the party with item 136: the open items of 2024 listed.
void listOpenItems(TfrmBillMoneyExes* f)
{
    f->ClientID = QStringLiteral("C1");
    f->object_edit->setText(f->ClientID);
    seam::queueAnswer(dateRange());
    f->RefreshClientBalance();
}

TfrmBillMoneyExes* openedBill(qint64 id)
{
    TfrmBillMoneyExes* found = nullptr;
    for (auto* w : QApplication::allWidgets())
        if (auto* m = qobject_cast<TfrmBillMoneyExes*>(w); m && m->BillID == id && m->isVisible())
            found = m;
    return found;
}

} // namespace

// The worked receipt: sales of 100 and 400 and a return of 50 listed under item 136, 300 spread by
// 自动分配 (the return first), posted with the receipt in one group; the party then owes 150, the
// next receipt lists the 400 sale at 150, the posted receipt reloads its settlement, and a
// double-click on a settled bill's number opens that bill.
TEST_F(MoneyForm, AReceiptSettlesOpenBillsWithItsPostAndReloadsThem)
{
    postedForC1(m_server, 9001, 115, 100);
    postedForC1(m_server, 9002, 115, 400);
    postedForC1(m_server, 9003, 116, -50);
    SysConfigCache[136] = true;
    TfrmBillMoneyExes* f = open(171);
    ASSERT_TRUE(f->JiePanel->isVisible());
    listOpenItems(f);
    EXPECT_EQ(settleRows(f), QStringList({"S-9001:100:0", "S-9002:400:0", "S-9003:-50:0"}));
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("300"));
    f->tbAutoAssignClick();
    EXPECT_EQ(settleRows(f), QStringList({"S-9001:100:100", "S-9002:400:250", "S-9003:-50:-50"}));
    EXPECT_EQ(f->Labelno->text(), QStringLiteral("可分配金额:0"));
    shot(QStringLiteral("money_settlement_assigned"));
    seam::takeAsked();
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 receipt = lastBill(171, 2);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT group_concat(SettleBillID || '=' || Effect, ' ') FROM (SELECT * FROM tv_settle "
                                             "WHERE BillID = %1 ORDER BY SettleID)")
                                  .arg(receipt))
                  .toString(),
              QStringLiteral("9003=50.0 9001=-100.0 9002=-250.0"))
        << "the return is sent first";
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), 150);

    // The next receipt lists what is left.
    TfrmBillMoneyExes* next = open(171);
    listOpenItems(next);
    EXPECT_EQ(settleRows(next), QStringList({"S-9002:150:0"}));
    EXPECT_EQ(next->ArAPSumTo->text(), QStringLiteral("150"));

    // The posted receipt shows its settlement, read-only.
    ASSERT_TRUE(OpenBillProc(nullptr, 171, int(receipt), QLatin1Char('D'), QLatin1Char('I'), 0, {}));
    QApplication::processEvents();
    TfrmBillMoneyExes* posted = openedBill(receipt);
    ASSERT_TRUE(posted);
    EXPECT_EQ(settleRows(posted), QStringList({"S-9003:0:-50", "S-9001:0:100", "S-9002:0:250"}));
    EXPECT_TRUE(posted->tbRecast->isVisible());
    shot(QStringLiteral("money_settlement_posted"));

    // A double-click on the number opens the settled bill; elsewhere it does nothing.
    const int windows = m_main->findChildren<TfrmBaseBillForm*>().size();
    posted->JieSuanGrid->SetRow(2);
    posted->JieSuanGrid->SetColByID(2);
    posted->JieSuanGridDblClick();
    QApplication::processEvents();
    EXPECT_EQ(m_main->findChildren<TfrmBaseBillForm*>().size(), windows);
    posted->JieSuanGrid->SetColByID(1);
    posted->JieSuanGridDblClick();
    QApplication::processEvents();
    bool opened = false;
    for (TfrmBaseBillForm* b : m_main->findChildren<TfrmBaseBillForm*>())
        opened = opened || (b->BillID == 9001 && b->BillType == 115);
    EXPECT_TRUE(opened) << asked().join(QLatin1Char('|')).toStdString();
}

// A settlement refused by the server (another receipt took the bill meanwhile) undoes the whole
// post and says why once the group is over; a draft stores its settlement with it and reloads it.
TEST_F(MoneyForm, ARefusedSettlementUndoesThePostAndADraftKeepsItsSettlement)
{
    postedForC1(m_server, 9002, 115, 400);
    SysConfigCache[136] = true;
    TfrmBillMoneyExes* f = open(171);
    listOpenItems(f);
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("400"));
    f->tbAutoAssignClick();
    // Meanwhile a posted receipt settled 300 of the sale.
    m_server.sql(QStringLiteral("INSERT INTO AAAAABG (BillID, BillType, Draft, Date, ClientID, CompanyID, SumTo, OldAbolish, Abolish) "
                                "VALUES (9100, 171, 2, '2024-03-02', 'C1', '%1', 300, 'F', 'F');"
                                "INSERT INTO tv_settle (BillID, SettleBillID, SettleType, ClientID, Mode, JieSumTo, Effect) "
                                "VALUES (9100, 9002, 115, 'C1', 0, -300, -300)")
                     .arg(GetCompanyID()));
    seam::takeAsked();
    const qint64 receipts = num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171"));
    EXPECT_EQ(f->SaveBill(0), 0);
    EXPECT_EQ(asked(), QStringList({QStringLiteral("结算金额超过了单据的未结金额，请重新结算！")}));
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAABG WHERE BillType = 171")), receipts) << "the post was undone";
    EXPECT_EQ(num(QStringLiteral("SELECT COUNT(*) FROM AAAAAAN WHERE BillType = 171")), 0);

    // 100 is what is left: a draft stores it with the bill and reloads it.
    f->JieSuanGrid->SetCellByColID(f->SettleAmountCol(), 1, QStringLiteral("100"));
    ASSERT_EQ(f->SaveBill(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 draft = lastBill(171, 1);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT group_concat(SettleBillID || '=' || JieSumTo) FROM tv_settle WHERE BillID = %1").arg(draft))
                  .toString(),
              QStringLiteral("9002=-100.0"));
    ASSERT_TRUE(OpenBillProc(nullptr, 171, int(draft), QLatin1Char('B'), QLatin1Char('E'), 0, {}));
    QApplication::processEvents();
    TfrmBillMoneyExes* d = openedBill(draft);
    ASSERT_TRUE(d);
    EXPECT_EQ(settleRows(d), QStringList({"S-9002:0:100"}));
    // Posted from the form, the draft's settlement goes with the post.
    ASSERT_EQ(d->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 posted = lastBill(171, 2);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT group_concat(SettleBillID || '=' || JieSumTo) FROM tv_settle WHERE BillID = %1").arg(posted))
                  .toString(),
              QStringLiteral("9002=-100.0"));
}

// 重新结算 lists the open items as if the stored settlement were undone and stores nothing until
// 保存结算; closing a changed settlement asks, and Cancel keeps the stored one.
TEST_F(MoneyForm, RecastListsWhatItSettledAndStoresOnlyWhenSaved)
{
    postedForC1(m_server, 9001, 115, 100);
    postedForC1(m_server, 9002, 115, 400);
    SysConfigCache[136] = true;
    TfrmBillMoneyExes* f = open(171);
    listOpenItems(f);
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("300"));
    f->tbAutoAssignClick();
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 receipt = lastBill(171, 2);
    const QString storedSettlement = QStringLiteral("SELECT group_concat(SettleBillID || '=' || JieSumTo) FROM (SELECT * FROM tv_settle "
                                                    "WHERE BillID = %1 ORDER BY SettleBillID)")
                                         .arg(receipt);
    ASSERT_EQ(m_server.scalar(storedSettlement).toString(), QStringLiteral("9001=-100.0,9002=-200.0"));

    ASSERT_TRUE(OpenBillProc(nullptr, 171, int(receipt), QLatin1Char('D'), QLatin1Char('I'), 0, {}));
    QApplication::processEvents();
    TfrmBillMoneyExes* p = openedBill(receipt);
    ASSERT_TRUE(p);
    seam::queueAnswer(dateRange());
    p->tbRecastClick();
    // The stored items come back: 9002 was still open (its balance and what this receipt settled),
    // 9001 was settled in full (added below the open ones).
    EXPECT_EQ(settleRows(p), QStringList({"S-9002:400:200", "S-9001:100:100"}));
    EXPECT_TRUE(p->tbBalance->isVisible());
    EXPECT_EQ(m_server.scalar(storedSettlement).toString(), QStringLiteral("9001=-100.0,9002=-200.0")) << "nothing deleted yet";
    // Closing asks; Cancel keeps the stored settlement.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("mycancel"));
    p->close();
    QApplication::processEvents();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("是否保存结算单据？")}));
    EXPECT_EQ(m_server.scalar(storedSettlement).toString(), QStringLiteral("9001=-100.0,9002=-200.0"));

    // Recast again and store: the new settlement replaces the old one.
    ASSERT_TRUE(OpenBillProc(nullptr, 171, int(receipt), QLatin1Char('D'), QLatin1Char('I'), 0, {}));
    QApplication::processEvents();
    p = openedBill(receipt);
    ASSERT_TRUE(p);
    seam::queueAnswer(dateRange());
    p->tbRecastClick();
    p->JieSuanGrid->SetCellByColID(p->SettleAmountCol(), 1, QStringLiteral("300"));
    p->JieSuanGrid->SetCellByColID(p->SettleAmountCol(), 2, QStringLiteral("0"));
    p->tbBalanceClick();
    EXPECT_EQ(m_server.scalar(storedSettlement).toString(), QStringLiteral("9002=-300.0"));
    EXPECT_FALSE(p->tbBalance->isVisible());
    EXPECT_TRUE(p->tbRecast->isVisible());
    // More than the receipt holds is refused before anything is sent.
    seam::queueAnswer(dateRange());
    p->tbRecastClick();
    p->JieSuanGrid->SetCellByColID(p->SettleAmountCol(), 1, QStringLiteral("100"));
    seam::takeAsked();
    p->tbBalanceClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("结算金额超过了可分配的总金额!")}));
    EXPECT_EQ(m_server.scalar(storedSettlement).toString(), QStringLiteral("9002=-300.0"));
}

// The mode switch lays the grid out for its mode and, without item 136, lists nothing and asks
// nothing; ticking the prepayment box clears what was listed, and a prepayment lists no bills.
TEST_F(MoneyForm, TheModeSwitchAndThePrepaymentBoxReloadTheGrid)
{
    postedForC1(m_server, 9002, 115, 400);
    TfrmBillMoneyExes* f = open(171);
    ASSERT_TRUE(f->gbBalanceMode->isVisible());
    party(f, QStringLiteral("C1"));
    seam::takeAsked();
    f->rbBalanceWareMode->setChecked(true);
    f->rbBalanceBillModeClick();
    EXPECT_EQ(f->SettleMode, 1);
    EXPECT_EQ(f->JieSuanGrid->GridCols()->Count(), 15);
    EXPECT_EQ(f->SettleRowCount(), 0);
    EXPECT_TRUE(asked().isEmpty()) << "no date range without item 136";
    f->rbBalanceBillMode->setChecked(true);
    f->rbBalanceBillModeClick();
    EXPECT_EQ(f->SettleMode, 0);
    EXPECT_EQ(f->JieSuanGrid->GridCols()->Count(), 8);

    // Type 180 settles by bill only, with the freight column.
    TfrmBillMoneyExes* c = open(180);
    EXPECT_FALSE(c->gbBalanceMode->isVisible());
    EXPECT_EQ(c->JieSuanGrid->GridCols()->Count(), 9);

    // With item 136, a prepayment lists nothing.
    SysConfigCache[136] = true;
    TfrmBillMoneyExes* p = open(171);
    p->cbxIsPrepare->setChecked(true);
    p->cbxIsPrepareClick();
    EXPECT_EQ(p->SettleRowCount(), 0);
    listOpenItems(p);
    EXPECT_EQ(p->SettleRowCount(), 0);
    // Without the box the same party lists its open sale.
    TfrmBillMoneyExes* q = open(171);
    listOpenItems(q);
    EXPECT_EQ(settleRows(q), QStringList({"S-9002:400:0"}));
}

namespace {

// A posted goods line of C1's bill: the ware, the stock-side quantity (a sale's goods go out,
// negative) and its amount.
void postedLine(const testkit::TestServer& server, qint64 bill, qint64 detail, const char* ware, double quantity, double amount)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABB (BillDetailID, BillID, WareID, Quantity, TaxSumTo, SumTo, Memo) "
                              "VALUES (%1, %2, '%3', %4, %5, %5, 'line %1')")
                   .arg(detail)
                   .arg(bill)
                   .arg(QString::fromLatin1(ware))
                   .arg(quantity)
                   .arg(amount));
}

// The by-ware grid's rows as "number/ware:open quantity:open amount:settled quantity:settled amount".
QStringList wareRows(TfrmBillMoneyExes* f)
{
    QStringList out;
    for (int r = 1; r <= f->SettleRowCount(); ++r) {
        auto n = [&](int col) { return QString::number(StrToFloatDef0(f->JieSuanGrid->GetCellByColID(col, r))); };
        out << QStringLiteral("%1/%2:%3:%4:%5:%6")
                   .arg(f->JieSuanGrid->GetCellByColID(1, r), f->JieSuanGrid->GetCellByColID(3, r), n(11), n(12), n(13), n(14));
    }
    return out;
}

} // namespace

// 按商品结算 from the form: a sale's open lines and a return's line (listed negative) under item
// 136; 自动分配 settles the return in full and 120 of the 5 × 100 line keeping its quantity 5; a
// quantity of 3 typed on the 12.5 line brings 37.5; posted with the receipt, the posted receipt
// reopens in the mode it was stored in with the settled lines, and the next receipt lists what is
// left of each line.
TEST_F(MoneyForm, AReceiptSettlesGoodsLinesByWareAndReloadsThem)
{
    m_server.sql(QStringLiteral("INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('W1', '00000', 'P-01', '钢笔'), "
                                "('W2', '00000', 'P-02', '铅笔')"));
    postedForC1(m_server, 9011, 115, 550);
    postedLine(m_server, 9011, 90111, "W1", -5, -500);
    postedLine(m_server, 9011, 90112, "W2", -4, -50);
    postedForC1(m_server, 9012, 116, -100);
    postedLine(m_server, 9012, 90121, "W1", 1, 100);
    SysConfigCache[136] = true;
    TfrmBillMoneyExes* f = open(171);
    f->rbBalanceWareMode->setChecked(true);
    f->rbBalanceBillModeClick();
    ASSERT_EQ(f->SettleMode, 1);
    listOpenItems(f);
    EXPECT_EQ(wareRows(f), QStringList({"S-9011/P-01:5:500:0:0", "S-9011/P-02:4:50:0:0", "S-9012/P-01:-1:-100:0:0"}));
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("20"));
    f->tbAutoAssignClick();
    EXPECT_EQ(wareRows(f), QStringList({"S-9011/P-01:5:500:5:120", "S-9011/P-02:4:50:0:0", "S-9012/P-01:-1:-100:-1:-100"}));
    EXPECT_EQ(f->Labelno->text(), QStringLiteral("可分配金额:0"));

    // 3 typed into 结算数量 of the pencil line: its amount at the line's price once the cell is left.
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("57.5"));
    f->JieSuanGrid->SetRow(2);
    f->JieSuanGrid->SetColByID(13);
    f->JieSuanGrid->SetCellByColID(13, 2, QStringLiteral("3"));
    f->JieSuanGrid->OnEdited();
    EXPECT_EQ(wareRows(f).value(1), QStringLiteral("S-9011/P-02:4:50:3:37.5"));
    EXPECT_EQ(f->Labelno->text(), QStringLiteral("可分配金额:0"));
    shot(QStringLiteral("money_settlement_byware"));
    seam::takeAsked();
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 receipt = lastBill(171, 2);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT group_concat(SettleDetailID || ':' || Quantity || ':' || JieSumTo || ':' || Effect, ' ') "
                                             "FROM (SELECT * FROM tv_settle WHERE BillID = %1 ORDER BY SettleDetailID)")
                                  .arg(receipt))
                  .toString(),
              QStringLiteral("90111:5.0:120.0:-120.0 90112:3.0:37.5:-37.5 90121:-1.0:-100.0:100.0"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), 450 - 57.5);

    // The posted receipt reopens by ware with what it settled.
    TfrmBillMoneyExes* posted = openPosted(171, receipt);
    ASSERT_TRUE(posted);
    EXPECT_TRUE(posted->rbBalanceWareMode->isChecked());
    EXPECT_EQ(posted->SettleMode, 1);
    // Beside what it settled, each line shows what is still open of it.
    EXPECT_EQ(wareRows(posted), QStringList({"S-9011/P-01:0:380:5:120", "S-9011/P-02:1:12.5:3:37.5", "S-9012/P-01:0:0:-1:-100"}));
    shot(QStringLiteral("money_settlement_byware_posted"));

    // The next receipt lists what is left of each line; the return is settled in full.
    TfrmBillMoneyExes* next = open(171);
    next->rbBalanceWareMode->setChecked(true);
    next->rbBalanceBillModeClick();
    listOpenItems(next);
    EXPECT_EQ(wareRows(next), QStringList({"S-9011/P-01:0:380:0:0", "S-9011/P-02:1:12.5:0:0"}));
}

namespace {

// The three channels' accounts below the bank account, leaves as a user adds them.
void addChannelAccounts(const testkit::TestServer& server)
{
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAAAC (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES "
                              "('000010000400501', '0000100004', 0, '10401', '支付宝账户'), "
                              "('000010000400502', '0000100004', 0, '10402', '微信账户'), "
                              "('000010000400503', '0000100004', 0, '10403', '联盟支付账户')"));
}

// The stand-in payment library in the program folder, answering `charge` to a charge and
// `refund` to a refund, each call logged.
class FakePayLibrary
{
public:
    FakePayLibrary(const testkit::TempHome& home, const char* charge, const char* refund) : m_log(home.file(QStringLiteral("pay.log")))
    {
        QFile::remove(home.file(QStringLiteral("libTillbridge.so")));
        QFile::copy(QStringLiteral(MERX_FAKEPAY_LIBRARY), home.file(QStringLiteral("libTillbridge.so")));
        qputenv("MERX_FAKEPAY_RESULT", charge);
        qputenv("MERX_FAKEPAY_REFUND", refund);
        qputenv("MERX_FAKEPAY_LOG", m_log.toLocal8Bit());
    }
    ~FakePayLibrary()
    {
        qunsetenv("MERX_FAKEPAY_RESULT");
        qunsetenv("MERX_FAKEPAY_REFUND");
        qunsetenv("MERX_FAKEPAY_LOG");
    }
    static void answer(const char* charge) { qputenv("MERX_FAKEPAY_RESULT", charge); }
    // The calls so far as "export|argument|fen".
    QStringList calls() const
    {
        QFile f(m_log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    QString m_log;
};

// The scripted Alipay dialog: each charge pays the next amount of the list; 0 is a cancelled one.
struct ScriptedWallet
{
    QList<double> amounts;
    QStringList orders;
    int shown = 0;
    void install()
    {
        ShowAliPay = [this](const QString& order, double& amount) {
            ++shown;
            orders << order;
            amount = amounts.isEmpty() ? 0 : amounts.takeFirst();
            return amount > 0;
        };
        ShowWeiXinPay = [this](const QString& order, double& amount, double) {
            ++shown;
            orders << order;
            amount = amounts.isEmpty() ? 0 : amounts.takeFirst();
            return amount > 0;
        };
    }
};

QString rowsOf(TfrmBillMoneyExes* f)
{
    QStringList out;
    for (int r = 1; r < f->RowCapacity; ++r)
        if (!f->Rows[size_t(r)].AccountID.isEmpty())
            out << QStringLiteral("%1:%2=%3").arg(r).arg(f->Rows[size_t(r)].AccountID.right(3)).arg(f->MainGrid->GetCellByColID(3, r));
    return out.join(QLatin1Char(' '));
}

} // namespace

// Alipay and WeChat Pay on a receipt: refused before the dialog while the channel's account is
// missing or a class; two Alipay charges make one row of their sum below the typed cash row; a
// cancelled WeChat payment changes nothing; the post stores each charge once; a full grid takes
// no charge.
TEST_F(MoneyForm, WalletChargesMakeOneRowPerChannelAndPostOnce)
{
    ScriptedWallet wallet;
    wallet.install();
    TfrmBillMoneyExes* f = open(171);
    ASSERT_TRUE(f->tbWebPay->isVisible());
    party(f, QStringLiteral("C1"));
    row(f, 1, QString::fromLatin1(kCash), QStringLiteral("100"));
    seam::takeAsked();
    f->tbALiBaPayClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("支付账户科目不存在，请先增加！")}));
    // A class in the channel's place is no account to book into either.
    m_server.sql(QStringLiteral("INSERT INTO AAAAAAC (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES "
                                "('000010000400501', '0000100004', 1, '10401', '支付宝')"));
    f->tbALiBaPayClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("支付账户科目不存在，请先增加！")}));
    EXPECT_EQ(wallet.shown, 0);
    m_server.sql(QStringLiteral("DELETE FROM AAAAAAC WHERE SelfID = '000010000400501'"));
    addChannelAccounts(m_server);

    wallet.amounts = {50, 30, 0};
    f->tbALiBaPayClick();
    f->tbALiBaPayClick();
    EXPECT_EQ(rowsOf(f), QStringLiteral("1:003=100 2:501=80"));
    EXPECT_EQ(wallet.orders.value(0), f->edtBillNumber->text());
    f->tbWeiXinPayClick(); // cancelled
    EXPECT_EQ(rowsOf(f), QStringLiteral("1:003=100 2:501=80"));
    EXPECT_TRUE(f->ChargeUnsaved);
    shot(QStringLiteral("money_wallet_rows"));

    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastBill(171, 2);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT group_concat(AccountID || '=' || SumTo) FROM (SELECT * FROM AAAAAAN WHERE BillID = %1 "
                                             "AND AccountID LIKE '00001000040050%' ORDER BY AccountID)")
                                  .arg(id))
                  .toString(),
              QStringLiteral("000010000400501=80.0"));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("SELECT ReceiveSumTo FROM AAAAABY WHERE SelfID = 'C1'")), -180);
    EXPECT_FALSE(f->ChargeUnsaved) << "the post stored the charges";
    invariants("the wallet charges");

    // A bill whose every row holds another account takes no charge: the dialog is not shown.
    ASSERT_EQ(SetServerConfig(QStringLiteral("BillRowCount"), 2, QString()), 0);
    TfrmBillMoneyExes* full = open(171);
    ASSERT_EQ(full->RowCapacity, 3);
    party(full, QStringLiteral("C1"));
    row(full, 1, QString::fromLatin1(kCash), QStringLiteral("10"));
    row(full, 2, QString::fromLatin1(kBank), QStringLiteral("20"));
    wallet.shown = 0;
    seam::takeAsked();
    full->tbWeiXinPayClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("表格已满，不能再增加行！")}));
    EXPECT_EQ(wallet.shown, 0);
    full->LeaveDecided = true;
    ShowAliPay = nullptr;
    ShowWeiXinPay = nullptr;
}

// The payment library on a receipt: a failed charge changes nothing; a charge takes its row's
// amount (not the bill's, which other rows already book) and writes the payment id; a second one is refused until the first is
// stored or refunded; leaving with the charge unsaved asks; the draft stores the payment id, and a
// refund from the reopened draft gives the charge back once, clears the row and the id, and
// stores the draft again without them.
TEST_F(MoneyForm, ALibraryChargeIsRecordedOnceAndARefundOfTheDraftClearsIt)
{
    addChannelAccounts(m_server);
    FakePayLibrary lib(m_home, "ERR", "1");
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    row(f, 1, QStringLiteral("000010000400503"), QStringLiteral("250"));
    row(f, 2, QString::fromLatin1(kCash), QStringLiteral("20"));
    f->Preferential_Edit->setText(QStringLiteral("10"));
    f->CalcTotals(f->MainGrid, f->Rows);
    seam::takeAsked();
    f->tbZvqPayClick();
    EXPECT_TRUE(f->NetPayNumber.isEmpty());
    EXPECT_EQ(rowsOf(f), QStringLiteral("1:503=250 2:003=20"));
    EXPECT_FALSE(f->ChargeUnsaved);

    FakePayLibrary::answer("1234567890");
    f->tbZvqPayClick();
    EXPECT_EQ(f->NetPayNumber, QStringLiteral("1234567890"));
    EXPECT_EQ(f->comment_edit->text(), QStringLiteral("支付单号：1234567890"));
    EXPECT_EQ(rowsOf(f), QStringLiteral("1:503=250 2:003=20")) << "the library's row was charged, once";
    shot(QStringLiteral("money_library_charge"));
    seam::takeAsked();
    f->tbZvqPayClick();
    EXPECT_EQ(lib.calls().size(), 2) << lib.calls().join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(lib.calls().value(1), QStringLiteral("CodeBarPay|%1|25000").arg(f->edtBillNumber->text()));
    EXPECT_EQ(asked().value(0), QStringLiteral("本单已有联盟支付（支付单号：1234567890），请先保存单据或退款！"));

    // Leaving asks; Cancel stays with the charge.
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->close();
    QApplication::processEvents();
    ASSERT_TRUE(f->isVisible());
    EXPECT_TRUE(asked().value(0).startsWith(QStringLiteral("本单已通过移动支付收款，尚未保存。")));

    ASSERT_EQ(f->SaveBill(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 draft = lastBill(171, 1);
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT NetPayNumber || '|' || Memo FROM AAAAABG WHERE BillID = %1").arg(draft)).toString(),
              QStringLiteral("1234567890|支付单号：1234567890"));

    ASSERT_TRUE(OpenBillProc(nullptr, 171, int(draft), QLatin1Char('B'), QLatin1Char('E'), 0, {}));
    QApplication::processEvents();
    TfrmBillMoneyExes* d = openedBill(draft);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->NetPayNumber, QStringLiteral("1234567890"));
    seam::takeAsked();
    d->tbZvqRefundClick();
    EXPECT_EQ(lib.calls().value(2), QStringLiteral("CancelPay|1234567890|25000"));
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT NetPayNumber || '|' || Memo FROM AAAAABG WHERE BillID = %1").arg(draft)).toString(),
              QStringLiteral("|支付已退款，单号:1234567890"));
    EXPECT_EQ(stored(draft).section(QLatin1Char('#'), 1).contains(QStringLiteral("000010000400503")), false) << stored(draft).toStdString();
    EXPECT_TRUE(stored(draft).contains(QString::fromLatin1(kCash))) << stored(draft).toStdString();
    // Nothing left to refund.
    seam::takeAsked();
    d->tbZvqRefundClick();
    EXPECT_EQ(lib.calls().size(), 3);
}

// The library's charge needs its row's amount; a refund on a posted receipt is refused until it is
// reversed; then either bill of the pair gives
// the charge back once and both forget the payment id.
TEST_F(MoneyForm, APostedChargeIsRefundedOnlyOnceItsReceiptIsReversed)
{
    addChannelAccounts(m_server);
    FakePayLibrary lib(m_home, "7654321", "1");
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    // Without an amount in the library's row there is nothing to charge.
    seam::takeAsked();
    f->tbZvqPayClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("请先在表格中录入联盟支付账户及收款金额！")}));
    EXPECT_TRUE(lib.calls().isEmpty());
    row(f, 1, QStringLiteral("000010000400503"), QStringLiteral("88"));
    f->tbZvqPayClick();
    ASSERT_EQ(f->NetPayNumber, QStringLiteral("7654321"));
    ASSERT_EQ(f->SaveBill(0), 1) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 id = lastBill(171, 2);
    ASSERT_EQ(m_server.scalar(QStringLiteral("SELECT NetPayNumber FROM AAAAABG WHERE BillID = %1").arg(id)).toString(), QStringLiteral("7654321"));

    TfrmBillMoneyExes* p = openPosted(171, id);
    ASSERT_TRUE(p);
    seam::takeAsked();
    p->tbZvqRefundClick();
    EXPECT_EQ(asked(), QStringList({QStringLiteral("只有新开单据和草稿才能退款，过账单据请红冲后再退款！")}));
    EXPECT_EQ(lib.calls().size(), 1);
    p->LeaveDecided = true;
    p->close();
    QApplication::processEvents();

    QVariant v1, v2, v3, v4, result = -9;
    ASSERT_TRUE(DataModule1->TryCall(disp::RedReverseBill, GetOperatorID(), GetCompanyID(), int(id), Var(v1), Var(v2), Var(v3), Var(v4),
                                     Var(result)));
    ASSERT_EQ(result.toInt(), 0);
    const qint64 copy = m_server.scalar(QStringLiteral("SELECT BillID FROM AAAAABG WHERE RedOfBillID = %1").arg(id)).toLongLong();
    TfrmBillMoneyExes* original = openPosted(171, id);
    ASSERT_TRUE(original);
    EXPECT_TRUE(original->ReversedPair);
    original->tbZvqRefundClick();
    EXPECT_EQ(lib.calls().value(1), QStringLiteral("CancelPay|7654321|8800"));
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT group_concat(BillID || '=' || NetPayNumber || '|' || Memo) FROM (SELECT * FROM AAAAABG "
                                             "WHERE BillID IN (%1, %2) ORDER BY BillID)")
                                  .arg(id)
                                  .arg(copy))
                  .toString(),
              QStringLiteral("%1=|支付已退款，单号:7654321,%2=|支付已退款，单号:7654321").arg(id).arg(copy));
    // The red copy has nothing left to refund.
    TfrmBillMoneyExes* red = openPosted(171, copy);
    ASSERT_TRUE(red);
    seam::takeAsked();
    red->tbZvqRefundClick();
    EXPECT_EQ(lib.calls().size(), 2);
    EXPECT_EQ(asked(), QStringList({QStringLiteral("本单没有联盟支付的收款，不能退款！")}));
}

// A draft whose only row was the library's charge keeps no row once the charge is refunded.
TEST_F(MoneyForm, ARefundedDraftHoldingOnlyTheChargeKeepsNoRow)
{
    addChannelAccounts(m_server);
    FakePayLibrary lib(m_home, "1234567", "1");
    TfrmBillMoneyExes* f = open(171);
    party(f, QStringLiteral("C1"));
    row(f, 1, QStringLiteral("000010000400503"), QStringLiteral("66"));
    f->tbZvqPayClick();
    ASSERT_EQ(f->SaveBill(1), 2) << asked().join(QLatin1Char('|')).toStdString();
    const qint64 draft = lastBill(171, 1);
    ASSERT_TRUE(stored(draft).contains(QStringLiteral("000010000400503"))) << stored(draft).toStdString();
    ASSERT_TRUE(OpenBillProc(nullptr, 171, int(draft), QLatin1Char('B'), QLatin1Char('E'), 0, {}));
    QApplication::processEvents();
    TfrmBillMoneyExes* d = openedBill(draft);
    ASSERT_TRUE(d);
    seam::takeAsked();
    d->tbZvqRefundClick();
    EXPECT_EQ(lib.calls().value(1), QStringLiteral("CancelPay|1234567|6600"));
    EXPECT_EQ(stored(draft).section(QLatin1Char('#'), 1), QString()) << stored(draft).toStdString();
    EXPECT_EQ(m_server.scalar(QStringLiteral("SELECT NetPayNumber FROM AAAAABG WHERE BillID = %1").arg(draft)).toString(), QString());
    EXPECT_FALSE(d->ChargeUnsaved);
    d->LeaveDecided = true;
}
