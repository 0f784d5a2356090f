// The account books, the trading-partner statement and its list of bills not fully invoiced as a
// user reaches them: a logged-in session on a real TarvoServer holding the hand-worked finance
// fixture (testkit/FinanceFixture.h), the finance queries installed, each form opened through the
// entry its menu or a query runs as an MDI child, beside another window of its kind. A case table per book kind
// (caption, columns, first row, balance); the receivable book with and without "显示全部", its
// payable mirror and the advance book; the stock ware book's balances at an average of 50; the
// statement's running balance ending at the receivable less the advance, under the mark filter
// too; marks, invoiced amounts, groups and memos stored in one "保存" and read by a second
// client; "全开" over two lines; a group's balance; a refused save that names its line and keeps
// the form; the uninvoiced list from the statement's button.
#include "ClientLogin.h"
#include "FinanceFixture.h"
#include "RawClient.h"
#include "TempHome.h"
#include "TestServer.h"
#include "args/MethodArgs.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uGridCol.h"
#include "uQueryComeAndGoClientCollate.h"
#include "uQueryComeAndGoClientCollateRules.h"
#include "uQueryDetailAccountBook.h"
#include "uQueryNoMakeInvoice.h"
#include "uQueriesFinanceInstall.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>

namespace {

const QString kFrom = QStringLiteral("2024-03-01"), kTo = QStringLiteral("2024-03-31");

QVariant range() { return QVariantMap{{"ok", true}, {"start", kFrom}, {"end", kTo}}; }

class FinanceForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildFinanceFixture(server);
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        // A new user, the staff member 张三, holding the books' and the statement's rights and the
        // cost prices' on the server and in the session, as his login leaves them.
        ASSERT_TRUE(logInAs(rightsOf({{496, 1}, {437, 1}, {529, 1}})));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
        InstallQueriesFinance();
        area = std::make_unique<QMdiArea>();
        area->resize(1400, 800);
        area->show();
        ShowMdiChildProc = [this](QWidget* f) { area->addSubWindow(f)->show(); };
    }
    void TearDown() override
    {
        for (auto* f : windows<TfrmQueryComeAndGoClientCollate>())
            f->Modified = false;
        seam::scriptModal(false);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        ShowMdiChildProc = nullptr;
        area.reset();
        DataModule1 = nullptr;
        dm.reset();
    }
    static QString rightsOf(std::initializer_list<std::pair<int, int>> held)
    {
        QString limit(1200 * 7, QLatin1Char('0'));
        for (auto [m, op] : held)
            limit[m * 7 + op - 1] = QLatin1Char('1');
        return limit;
    }
    // Logs the session in as 张三 (no password) holding exactly `limit`.
    bool logInAs(const QString& limit)
    {
        server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, PASSWORD, \"LIMIT\", SysID) VALUES ('%1', '', '%2', 0)")
                       .arg(fx.staff, limit));
        testkit::ClientLogin as;
        as.person = fx.staff;
        as.name = QStringLiteral("张三");
        if (!testkit::logInClient(*dm, server, as))
            return false;
        dm->LimitString = limit;
        return true;
    }
    template<class F>
    static QList<F*> windows()
    {
        QList<F*> out;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<F*>(w); f && f->isVisible())
                out << f;
        return out;
    }
    // A book opened through the entry the queries run, its range answered; the newest one.
    TfrmQueryDetailAccountBook* openBook(QChar kind, const QString& account, const QString& ware, const QString& client,
                                         const QString& staff = {}, const QString& store = {}, int mode = 0)
    {
        const auto before = windows<TfrmQueryDetailAccountBook>();
        seam::queueAnswer(range());
        RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                     {437, QString(kind), mode, account, ware, client, staff, store, QStringLiteral("00000"), QStringLiteral("00000"),
                      QStringLiteral("PERIOD"), QString(), QString()},
                     QStringLiteral("明细账"));
        for (auto* f : windows<TfrmQueryDetailAccountBook>())
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    TfrmQueryComeAndGoClientCollate* openStatement(const QString& client)
    {
        const auto before = windows<TfrmQueryComeAndGoClientCollate>();
        seam::queueAnswer(range());
        RunEntryProc(QStringLiteral("ShowQueryComeAndGoClientCollate"), {437, client, QString(), QString()}, QStringLiteral("往来单位对账"));
        for (auto* f : windows<TfrmQueryComeAndGoClientCollate>())
            if (!before.contains(f))
                return f;
        return nullptr;
    }
    static QStringList column(TStringExGrid* g, int col, int rows)
    {
        QStringList out;
        for (int r = 1; r <= rows; ++r)
            out << g->GetCellByColID(col, r);
        return out;
    }
    static QList<double> numbers(TStringExGrid* g, int col, int rows)
    {
        QList<double> out;
        for (int r = 1; r <= rows; ++r)
            out << QString(g->GetCellByColID(col, r)).remove(QLatin1Char(',')).toDouble();
        return out;
    }
    // A cell against what is expected: numbers as numbers, texts as texts.
    static bool same(const QString& cell, const QString& expected)
    {
        bool isNumber = false;
        const double e = expected.toDouble(&isNumber);
        if (!isNumber)
            return cell == expected;
        bool ok = false;
        const double v = QString(cell).remove(QLatin1Char(',')).toDouble(&ok);
        return ok && std::abs(v - e) < 1e-9;
    }
    static int filled(TStringExGrid* g)
    {
        int n = 0;
        while (n + 1 < g->RowCount() && !g->GetCellByColID(0, n + 1).isEmpty())
            ++n;
        return n;
    }
    void shot(QWidget* w, const QString& name)
    {
        if (!qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            return;
        QApplication::processEvents();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->showMaximized();
        QApplication::processEvents();
        area->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("finance_%1.png").arg(name)));
    }
    qint64 post(int type, const QString& date, const QString& number, const QString& client, const QList<testkit::PostedGoods>& goods)
    {
        return testkit::postFinanceBill(server.databaseFile(), fx, type, date, number, client, goods, 0, 0);
    }
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::FinanceFixture fx;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<QMdiArea> area;
};

} // namespace

TEST_F(FinanceForms, TheReceivableBookNetsWithoutShowAllAndStepsItsBalanceBackFromThePartners)
{
    // Another book is open beside it.
    ASSERT_TRUE(openBook(QLatin1Char('P'), QStringLiteral("0000100001"), fx.ware, {}, {}, QStringLiteral("00000")));
    TfrmQueryDetailAccountBook* f = openBook(QLatin1Char('B'), QStringLiteral("0000100005"), {}, fx.c1);
    ASSERT_TRUE(f);
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(f->parentWidget())) << "an MDI child of the main window";
    EXPECT_EQ(f->windowTitle(), QStringLiteral("应收明细账本【日期:2024-03-01至2024-03-31】"));
    TStringExGrid* g = f->MainGrid;
    ASSERT_EQ(filled(g), 3);
    EXPECT_EQ(numbers(g, 4, 3), (QList<double>{300, 0, 0}));
    EXPECT_EQ(numbers(g, 5, 3), (QList<double>{100, 100, 50}));
    EXPECT_EQ(numbers(g, 6, 3), (QList<double>{10, 0, 0}));
    EXPECT_EQ(numbers(g, 7, 3), (QList<double>{190, 90, 40}));
    EXPECT_TRUE(same(f->Tname_Label->text(), QStringLiteral("0.00"))) << f->Tname_Label->text().toStdString();
    EXPECT_EQ(f->Bname_Label->text(), QStringLiteral("甲客户"));
    shot(f, "book_B");
    // Unticked, the sale shows one net movement; nothing is asked of the server again.
    f->chkAll->click();
    EXPECT_EQ(numbers(g, 4, 1), (QList<double>{200}));
    EXPECT_EQ(numbers(g, 5, 1), (QList<double>{0}));
    EXPECT_EQ(numbers(g, 7, 3), (QList<double>{190, 90, 40}));

    TfrmQueryDetailAccountBook* pay = openBook(QLatin1Char('B'), QStringLiteral("0000200001"), {}, fx.c1);
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->windowTitle().left(6), QStringLiteral("应付明细账本"));
    EXPECT_EQ(numbers(pay->MainGrid, 7, 3), (QList<double>{-190, -90, -40}));
    EXPECT_TRUE(same(pay->Tname_Label->text(), QStringLiteral("0.00"))) << pay->Tname_Label->text().toStdString();

    TfrmQueryDetailAccountBook* adv = openBook(QLatin1Char('B'), QStringLiteral("0000200007"), {}, fx.c1);
    ASSERT_TRUE(adv);
    EXPECT_TRUE(adv->cbxFiltrate->isVisible());
    EXPECT_EQ(numbers(adv->MainGrid, 4, 1), (QList<double>{30}));
    EXPECT_EQ(numbers(adv->MainGrid, 6, 1), (QList<double>{30}));
    EXPECT_EQ(seam::takeAsked().size(), 4) << "four ranges asked, nothing else";
}

TEST_F(FinanceForms, EveryBookKindGetsItsCaptionColumnsFirstRowAndBalance)
{
    struct Case
    {
        QChar kind;
        QString account, ware, client, staff, store;
        int mode;
        QString caption;   // the window caption's opening words; empty: the form's own
        int columns;
        QList<std::pair<int, QString>> firstRow; // column id, text (numbers compared as numbers)
        QString previous;  // the previous-balance label, empty when the book shows none
        bool empty = false; // the fixture gives the book no rows
    };
    const QString all = QStringLiteral("00000");
    // After the shared fixture's bills, one posted bill (or till record) for each book the shared
    // bills leave empty, each later in the month so the other books' first rows stay the fixture's:
    //   03-20 XS-2 (115) C1 buys 1 at 30, below the average cost of 50: the loss book
    //   03-21 XS-3 (115) C1 buys 1 at 120, sent by a carrier: the carrier book
    //   03-22 LS-1 (117) the till sells 2 at 40: the retail book
    //   03-23 JC-1 (164) 2 lent to C1: the borrow/lend book of lent goods
    //   03-24 WX-1 (167) C1 brings 1 for repair: the repair book
    //   03-25 WT-1 (151) 2 consigned out to C1: the consigned-out book
    //   03-26 ST-1 (155) S1 consigns 5 at 40 to us: the consigned-in books (R and N)
    //   03-27 PZ-1 (181) a voucher moving 60 from cash to goods sent to C1: the goods-sent book
    server.sql(QStringLiteral("INSERT INTO AAAAACL (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'L1', '顺路物流')"));
    post(115, QStringLiteral("2024-03-20"), QStringLiteral("XS-2"), fx.c1, {{1, 30}});
    testkit::postFinanceBill(server.databaseFile(), fx, 115, QStringLiteral("2024-03-21"), QStringLiteral("XS-3"), fx.c1, {{1, 120}}, 0, 0,
                             false, QStringLiteral("00001"));
    testkit::storeFinanceRetail(server.databaseFile(), fx, QStringLiteral("2024-03-22"), QStringLiteral("LS-1"), {{2, 80}});
    post(164, QStringLiteral("2024-03-23"), QStringLiteral("JC-1"), fx.c1, {{2, 100}});
    post(167, QStringLiteral("2024-03-24"), QStringLiteral("WX-1"), fx.c1, {{1, 0}});
    post(151, QStringLiteral("2024-03-25"), QStringLiteral("WT-1"), fx.c1, {{2, 160}});
    post(155, QStringLiteral("2024-03-26"), QStringLiteral("ST-1"), fx.s1, {{5, 200}});
    testkit::postFinanceVoucher(server.databaseFile(), fx, QStringLiteral("2024-03-27"), QStringLiteral("PZ-1"),
                                {{QStringLiteral("0000100009"), fx.c1, 60}, {QStringLiteral("0000100003"), {}, -60}});
    const QList<Case> cases{
        {'A', "0000100001", {}, {}, {}, {}, 0, "记账科目明细账", 7, {{2, "JH-1"}, {4, "500"}, {6, "500"}}, "0"},
        {'B', "0000100005", {}, fx.c1, {}, {}, 1, "应收明细账本", 8, {{2, "XS-1"}, {7, "190"}}, "0"},
        {'B', "0000200001", {}, fx.s1, {}, {}, 2, "应付明细账本", 8, {{4, "500"}, {5, "100"}, {7, "400"}}, "0"},
        {'B', "0000200007", {}, fx.c1, {}, {}, 0, "预收明细账本", 7, {{2, "SK-2"}, {6, "30"}}, "0"},
        {'B', {}, {}, fx.c1, {}, {}, 0, "往来单位回款明细账", 8, {{2, "XS-1"}, {4, "张三"}, {6, "100"}}, {}},
        {'E', "0000100005", {}, all, fx.staff, {}, 0, "职员应收应付明细账", 7, {{2, "JH-1"}, {5, "500"}}, "0"},
        {'E', "9999999999", {}, all, fx.staff, {}, 0, "职员回款明细账", 8, {{4, "乙供应商"}, {6, "-100"}}, {}},
        {'P', "0000100001", fx.ware, {}, {}, fx.store, 0, "库存商品明细账", 26, {{13, "10"}, {17, "10"}, {20, "50"}, {21, "500"}}, "0"},
        {'S', "0000300001", fx.ware, {}, {}, {}, 0, "商品销售明细账", 20, {{2, "XS-1"}, {15, "3"}, {17, "100"}, {19, "300"}}, {}},
        {'I', "0000200001", fx.ware, {}, {}, {}, 0, "商品进货明细账", 20, {{2, "JH-1"}, {15, "10"}, {17, "50"}, {19, "500"}}, {}},
        {'2', "0000100001", fx.ware, {}, {}, {}, 0, "商品库存变动明细账", 20, {{13, "10"}, {18, "500"}}, {}},
        {'0', "0000300001", fx.ware, {}, {}, {}, 0, "销售亏损明细账", 20, {{2, "XS-2"}, {15, "1"}, {17, "30"}, {19, "30"}}, {}},
        {'Y', "0000300001", fx.ware, {}, {}, {}, 0, "代收货款明细账", 20, {{2, "XS-3"}, {15, "1"}, {19, "120"}}, {}},
        {'Q', "0000300001", fx.ware, {}, {}, {}, 0, "商品零售明细账", 20, {{2, "LS-1"}, {15, "2"}, {17, "40"}, {19, "80"}}, {}},
        {'L', "0000100001", fx.ware, fx.c1, {}, "9999999999", 0, "借进借出商品明细账", 13, {{2, "JC-1"}, {4, "甲客户"}, {7, "2"}, {11, "2"}}, "0"},
        {'X', "0000100001", fx.ware, {}, {}, {}, 0, "维修商品明细账", 13, {{2, "WX-1"}, {4, "甲客户"}, {7, "1"}, {11, "1"}}, "0"},
        {'Z', {}, fx.ware, {}, {}, {}, 114, "销售订货明细账", 20, {}, {}, true},
        {'D', {}, {}, {}, {}, {}, 0, {}, 8, {{2, "XS-1"}, {5, "3"}, {7, "300"}}, {}},
        {'g', "00004", {}, {}, fx.staff, {}, 0, {}, 8, {{2, "XS-1"}}, {}},
        {'N', {}, {}, fx.s1, {}, {}, 0, {}, 6, {{2, "ST-1"}, {4, ""}, {5, "200"}}, {}},
        {'F', {}, {}, fx.c1, {}, {}, 0, {}, 8, {{3, "XS-1"}, {4, "甲客户"}, {5, "300"}, {6, "10"}, {7, "290"}}, {}},
        {'M', {}, {}, {}, fx.staff, {}, 0, {}, 8, {{4, "张三"}, {6, "10"}}, {}},
        {'C', {}, {}, fx.c1, {}, {}, 0, {}, 7, {{2, "PZ-1"}, {4, "60"}, {6, "60"}}, "0"},
        {'W', {}, {}, fx.c1, {}, {}, 0, {}, 8, {{2, "WT-1"}, {4, "钢笔"}, {5, "100"}, {7, "100"}}, "0"},
        {'R', {}, {}, fx.s1, {}, {}, 0, {}, 8, {{2, "ST-1"}, {4, "钢笔"}, {5, "200"}, {7, "200"}}, "0"},
        {'K', {}, {}, {}, {}, {}, 0, {}, 1, {}, {}, true},
    };
    for (const Case& k : cases) {
        const QString what = QStringLiteral("kind %1 %2").arg(k.kind).arg(k.account);
        TfrmQueryDetailAccountBook* f = openBook(k.kind, k.account, k.ware, k.client, k.staff, k.store, k.mode);
        ASSERT_TRUE(f) << what.toStdString();
        if (!k.caption.isEmpty())
            EXPECT_EQ(f->windowTitle(), k.caption + QStringLiteral("【日期:2024-03-01至2024-03-31】")) << what.toStdString();
        EXPECT_EQ(f->MainGrid->ColCount(), k.columns) << what.toStdString();
        EXPECT_GE(f->MainGrid->RowCount(), 28) << what.toStdString();
        for (const auto& [col, text] : k.firstRow)
            EXPECT_TRUE(same(f->MainGrid->GetCellByColID(col, 1), text))
                << what.toStdString() << " column " << col << ": " << f->MainGrid->GetCellByColID(col, 1).toStdString();
        EXPECT_EQ(f->MainGrid->GetCellByColID(0, 1).isEmpty(), k.empty) << what.toStdString();
        if (!k.previous.isEmpty()) {
            EXPECT_FALSE(f->Tname_Label->isHidden()) << what.toStdString();
            EXPECT_TRUE(same(f->Tname_Label->text(), k.previous)) << what.toStdString() << ": " << f->Tname_Label->text().toStdString();
        }
        if (k.kind == QLatin1Char('P')) {
            // The stock after each movement, at the average of 50; the store the book is of.
            EXPECT_EQ(numbers(f->MainGrid, 17, 3), (QList<double>{10, 7, 8}));
            EXPECT_EQ(numbers(f->MainGrid, 20, 3), (QList<double>{50, 50, 50}));
            EXPECT_EQ(f->Kname_Label->text(), QStringLiteral("总仓"));
            shot(f, "book_P");
        }
        if (k.kind == QLatin1Char('A'))
            shot(f, "book_A");
        f->close();
    }
    // Without a store the stock ware book is of every store.
    TfrmQueryDetailAccountBook* p = openBook(QLatin1Char('P'), QStringLiteral("0000100001"), fx.ware, {}, {}, QStringLiteral("00000"));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Kname_Label->text(), QStringLiteral("全部仓库"));
}

TEST_F(FinanceForms, TheStatementEndsAtTheReceivableLessTheAdvanceAndKeepsWhatTheUserReconciles)
{
    // A statement of the supplier stays open beside it.
    ASSERT_TRUE(openStatement(fx.s1));
    TfrmQueryComeAndGoClientCollate* f = openStatement(fx.c1);
    ASSERT_TRUE(f);
    using T = TfrmQueryComeAndGoClientCollate;
    TStringExGrid* g = f->MainGrid;
    EXPECT_EQ(f->windowTitle(), QStringLiteral("往来对账【日期:2024-03-01至2024-03-31】"));
    ASSERT_EQ(f->LineCount, 6);
    EXPECT_EQ(numbers(g, T::cBalance, 6), (QList<double>{300, 200, 190, 90, 40, 10}));
    EXPECT_TRUE(same(f->lblPreSumTo->text(), QStringLiteral("0.00"))) << f->lblPreSumTo->text().toStdString();
    EXPECT_EQ(f->edtClientName->text(), QStringLiteral("甲客户"));
    EXPECT_EQ(numbers(g, T::cNotInvoiced, 1), (QList<double>{300}));
    shot(f, "statement");

    // Mark the sale's line, invoice 120 of it with a memo, and store it with one "保存".
    g->SetRow(1);
    f->ToggleMark(T::cMark, 1);
    f->SetCell(T::cInvoiced, 1, QStringLiteral("120"));
    f->SetCell(T::cMemo, 1, QStringLiteral("开了一张"));
    g->SetRow(2);
    EXPECT_TRUE(same(f->Cell(T::cNotInvoiced, 1), QStringLiteral("180.00"))) << f->Cell(T::cNotInvoiced, 1).toStdString();
    f->tbSave->trigger();
    EXPECT_FALSE(f->Modified);
    testkit::RawClient other{server.port()};
    other.openSet(server.accountSet());
    ASSERT_EQ(other.result(disp::QueryUninvoicedBills, {QStringLiteral("00000"), QString(), fx.c1, kFrom, kTo, QStringLiteral("1"), -9}), 0);
    const auto marked = testkit::rowsOf(other.fetch(QStringLiteral("SubProvider")));
    ASSERT_EQ(marked.size(), 1);
    EXPECT_EQ(marked[0].value("invoicesumto").toDouble(), 120);
    EXPECT_EQ(marked[0].value("memo").toString(), QStringLiteral("开了一张"));

    // Only the marked line under the mark filter, its balance still the partner's at the end.
    f->cmbCompareLimit->setCurrentIndex(2);
    f->cmbCompareLimitChange();
    ASSERT_EQ(f->LineCount, 1);
    EXPECT_TRUE(same(f->Cell(T::cBalance, 1), QStringLiteral("10.00"))) << f->Cell(T::cBalance, 1).toStdString();
    EXPECT_EQ(f->Cell(T::cMark, 1), QStringLiteral("√"));
    EXPECT_TRUE(same(f->Cell(T::cInvoiced, 1), QStringLiteral("120.00"))) << f->Cell(T::cInvoiced, 1).toStdString();
}

TEST_F(FinanceForms, FullInvoicingSpreadsATotalAndAGroupShowsItsBalanceOnEachLine)
{
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) VALUES ('00003', '00000', 0, '丙客户'), "
                              "('00004', '00000', 0, '丁客户')"));
    post(115, QStringLiteral("2024-03-10"), QStringLiteral("XS-2"), QStringLiteral("00003"), {{1, 100}, {2, 200}});
    TfrmQueryComeAndGoClientCollate* f = openStatement(QStringLiteral("00003"));
    ASSERT_TRUE(f);
    using T = TfrmQueryComeAndGoClientCollate;
    ASSERT_EQ(f->LineCount, 2);
    f->MainGrid->SetRow(1);
    seam::queueAnswer(QVariantMap{{"result", 1}, {"value", QStringLiteral("250")}});
    f->tbAllClick();
    EXPECT_EQ(numbers(f->MainGrid, T::cInvoiced, 2), (QList<double>{100, 150}));
    EXPECT_EQ(numbers(f->MainGrid, T::cNotInvoiced, 2), (QList<double>{0, 50}));

    post(115, QStringLiteral("2024-03-11"), QStringLiteral("XS-3"), QStringLiteral("00004"), {{1, 100}});
    post(115, QStringLiteral("2024-03-12"), QStringLiteral("XS-4"), QStringLiteral("00004"), {{1, 30}});
    post(116, QStringLiteral("2024-03-13"), QStringLiteral("XT-2"), QStringLiteral("00004"), {{1, 50}});
    TfrmQueryComeAndGoClientCollate* d = openStatement(QStringLiteral("00004"));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->LineCount, 3);
    for (int r = 1; r <= 3; ++r) {
        d->MainGrid->SetRow(r);
        seam::queueAnswer(QVariantMap{{"group", QStringLiteral("3")}, {"memo", QStringLiteral("三组")}, {"choice", 0}});
        d->tbAddClick();
    }
    EXPECT_EQ(numbers(d->MainGrid, T::cGroup, 3), (QList<double>{3, 3, 3}));
    EXPECT_EQ(numbers(d->MainGrid, T::cGroupBalance, 3), (QList<double>{80, 80, 80}));
    EXPECT_EQ(column(d->MainGrid, T::cMemo, 3), QStringList({"三组", "三组", "三组"}));
    // A group number that is none changes nothing.
    seam::queueAnswer(QVariantMap{{"group", QStringLiteral("x")}, {"memo", QString()}, {"choice", 0}});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::takeAsked();
    d->tbAddClick();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("组号设置错误！"));
    EXPECT_EQ(numbers(d->MainGrid, T::cGroup, 3), (QList<double>{3, 3, 3}));
}

TEST_F(FinanceForms, AReloadedStatementShowsWhatIsStoredInItsColoursAndEachPartnersOwnBalance)
{
    TfrmQueryComeAndGoClientCollate* f = openStatement(fx.c1);
    ASSERT_TRUE(f);
    using T = TfrmQueryComeAndGoClientCollate;
    ASSERT_EQ(f->LineCount, 6);
    // Stored by the server's own calls, as another client would: lines 1 and 2 in group 5, 4 and
    // 5 in group 7; the sale's ware line marked with 120 of its 300 invoiced.
    testkit::RawClient admin{server.port()};
    admin.openSet(server.accountSet());
    const QString op = QStringLiteral("00000");
    for (const auto& [line, group] : {std::pair{1, 5}, std::pair{2, 5}, std::pair{4, 7}, std::pair{5, 7}})
        ASSERT_EQ(admin.result(disp::SaveCollateGroupNo, {op, fx.company, f->Link(T::lDetailID, line).toLongLong(), group, QString(),
                                                          f->Link(T::lTable, line), -9}),
                  0)
            << line;
    ASSERT_EQ(f->Link(T::lBillID, 1).toLongLong(), fx.sale);
    ASSERT_EQ(admin.result(disp::SaveCollateRow, {op, fx.company, 115, fx.sale, f->Link(T::lDetailID, 1).toLongLong(), 120.0, QString(), 1, -9}),
              0);
    f->tbRefreshClick();
    ASSERT_EQ(f->LineCount, 6);
    EXPECT_EQ(numbers(f->MainGrid, T::cBalance, 6), (QList<double>{300, 200, 190, 90, 40, 10}));
    EXPECT_EQ(column(f->MainGrid, T::cGroup, 6), QStringList({"5", "5", "", "7", "7", ""}));
    // Group 5: +300 and -100; group 7: -100 and -50.
    EXPECT_TRUE(f->Cell(T::cGroupBalance, 3).isEmpty() && f->Cell(T::cGroupBalance, 6).isEmpty()) << "no group, no group balance";
    EXPECT_EQ(numbers(f->MainGrid, T::cGroupBalance, 6), (QList<double>{200, 200, 0, -150, -150, 0}));
    const QColor white(Qt::white), first(0xD6, 0xF3, 0xFC), second(0xFF, 0xFF, 0xE1);
    const QList<QColor> backgrounds{first, first, white, second, second, white};
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(f->MainGrid->GetRowColor(r), backgrounds[r - 1]) << r;
    EXPECT_EQ(f->MainGrid->GetRowColor(7), white) << "an empty row below the lines";
    // The marked line still to be invoiced in part is blue, the others black.
    EXPECT_EQ(f->Cell(T::cMark, 1), QStringLiteral("√"));
    EXPECT_TRUE(same(f->Cell(T::cNotInvoiced, 1), QStringLiteral("180")));
    for (int r = 1; r <= 6; ++r)
        EXPECT_EQ(f->MainGrid->GetRowFont(r)->Color, r == 1 ? QColor(0, 0, 0xFF) : QColor(Qt::black)) << r;

    // Every partner's lines: each steps back from its own receivable at the end, however the
    // partners' lines interleave: the supplier owed 400 after paying 100 of 500.
    TfrmQueryComeAndGoClientCollate* all = openStatement(QStringLiteral("00000"));
    ASSERT_TRUE(all);
    QMap<QString, QList<double>> perPartner;
    for (int r = 1; r <= all->LineCount; ++r)
        perPartner[all->Cell(5, r)] << QString(all->Cell(T::cBalance, r)).remove(QLatin1Char(',')).toDouble();
    EXPECT_EQ(perPartner.value(QStringLiteral("乙供应商")), (QList<double>{-500, -400}));
    ASSERT_EQ(perPartner.value(QStringLiteral("甲客户")).size(), 6);
    EXPECT_EQ(perPartner.value(QStringLiteral("甲客户")).last(), 40) << "the receivable at the end, the advance aside";
    EXPECT_FALSE(all->lblPreSumTo->isVisible());

    // The return reversed: its lines and its red copy's are red.
    ASSERT_GE(admin.result(disp::RedReverseBill, {op, fx.company, fx.saleReturn, QString(), QString(), QString(), QString(), -9}), 0);
    f->tbRefreshClick();
    int red = 0;
    for (int r = 1; r <= f->LineCount; ++r) {
        const bool isRed = f->MainGrid->GetRowFont(r)->Color == QColor(Qt::red);
        red += isRed;
        EXPECT_EQ(isRed, f->Cell(2, r) == QStringLiteral("XT-1")) << r << " " << f->Cell(2, r).toStdString();
    }
    EXPECT_EQ(red, 2) << "the return and its red copy";
}

TEST_F(FinanceForms, ASaveTheServerRefusesNamesItsLineAndKeepsTheFormAndItsChanges)
{
    TfrmQueryComeAndGoClientCollate* f = openStatement(fx.c1);
    ASSERT_TRUE(f);
    using T = TfrmQueryComeAndGoClientCollate;
    f->MainGrid->SetRow(1);
    f->ToggleMark(T::cMark, 1);
    // More than the line's 300 invoiced: the server refuses the line.
    f->SetCell(T::cInvoiced, 1, QStringLiteral("500"));
    f->MainGrid->SetRow(2);
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbSave->trigger();
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("第 1 行"))) << asked[0].text.toStdString();
    EXPECT_TRUE(f->Modified);
    EXPECT_EQ(f->Link(T::lChanged, 1), QStringLiteral("1"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_collate")).toInt(), 0) << "the group kept nothing";
    // Closing with Yes: the save fails again, the form stays open with its changes.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->Cell(T::cMark, 1), QStringLiteral("√"));
    // A refresh asks first; No reloads what the server holds.
    seam::queueAnswer(QStringLiteral("myignore"));
    f->tbRefreshClick();
    EXPECT_EQ(f->Cell(T::cMark, 1), QString());
    EXPECT_FALSE(f->Modified);
}

TEST_F(FinanceForms, TheUninvoicedListSignsItsLinesAsTheStatementDoes)
{
    TfrmQueryComeAndGoClientCollate* f = openStatement(fx.c1);
    ASSERT_TRUE(f);
    seam::queueAnswer(range());
    f->tbListClick();
    const auto lists = windows<TfrmQueryNoMakeInvoice>();
    ASSERT_EQ(lists.size(), 1);
    TfrmQueryNoMakeInvoice* l = lists[0];
    using N = TfrmQueryNoMakeInvoice;
    EXPECT_EQ(l->windowTitle(), QStringLiteral("往来对账【日期:2024-03-01至2024-03-31】-未开票单据"));
    EXPECT_EQ(l->lblEName->text(), QStringLiteral("甲客户"));
    ASSERT_EQ(filled(l->MainGrid), 6);
    // The sale's ware line and the return's, wherever the list's order puts them.
    int sale = 0, back = 0;
    for (int r = 1; r <= 6; ++r) {
        const QString summary = l->MainGrid->GetCellByColID(N::cSummary, r);
        if (summary.startsWith(QStringLiteral("销售: 钢笔  3")))
            sale = r;
        else if (summary.startsWith(QStringLiteral("销售退货: 钢笔  1")))
            back = r;
    }
    ASSERT_GT(sale, 0);
    ASSERT_GT(back, 0);
    EXPECT_TRUE(same(l->MainGrid->GetCellByColID(N::cIncrease, sale), QStringLiteral("300")));
    EXPECT_TRUE(same(l->MainGrid->GetCellByColID(N::cNotInvoiced, sale), QStringLiteral("300")));
    EXPECT_TRUE(same(l->MainGrid->GetCellByColID(N::cDecrease, back), QStringLiteral("100"))) << "the return lowers the receivable";
    EXPECT_TRUE(l->MainGrid->GetCellByColID(N::cIncrease, back).isEmpty());
    shot(l, "uninvoiced");
}

TEST_F(FinanceForms, TheBooksFiltersTheClassMessageAndTheReferenceColumns)
{
    // A return reversed: "过滤红冲" leaves out the reversed bill, without asking the server again,
    // and the balance still ends at the partner's.
    testkit::RawClient admin{server.port()};
    admin.openSet(server.accountSet());
    ASSERT_GE(admin.result(disp::RedReverseBill, {QStringLiteral("00000"), fx.company, fx.saleReturn, QString(), QString(), QString(),
                                                  QString(), -9}),
              0);
    TfrmQueryDetailAccountBook* b = openBook(QLatin1Char('B'), QStringLiteral("0000100005"), {}, fx.c1);
    ASSERT_TRUE(b);
    const int all = filled(b->MainGrid);
    ASSERT_GE(all, 4) << "the sale, the return, its red copy, the receipt";
    const double closing = numbers(b->MainGrid, 7, all).last();
    EXPECT_DOUBLE_EQ(closing, 140) << "40 owed, and the 100 of the return reversed";
    int reversed = 0;
    for (b->MemoDataSet->First(); !b->MemoDataSet->Eof(); b->MemoDataSet->Next())
        reversed += b->MemoDataSet->FieldByName(QStringLiteral("OldAbolish"))->AsString() != QLatin1String("F");
    ASSERT_GT(reversed, 0);
    seam::takeAsked();
    b->ComboBoxSet->setCurrentIndex(1);
    b->ComboBoxSetChange();
    EXPECT_EQ(filled(b->MainGrid), all - reversed);
    EXPECT_DOUBLE_EQ(numbers(b->MainGrid, 7, all - reversed).last(), closing);
    b->ComboBoxSet->setCurrentIndex(0);
    b->ComboBoxSetChange();
    EXPECT_EQ(filled(b->MainGrid), all);
    EXPECT_TRUE(seam::takeAsked().isEmpty());

    // 预收类型: a stored-value card's advance beside the plain one.
    testkit::postFinanceBill(server.databaseFile(), fx, 171, QStringLiteral("2024-03-09"), QStringLiteral("SK-4"), fx.c1, {}, 20, 0, true);
    server.sql(QStringLiteral("UPDATE AAAAAAN SET IsSaveCard = 1 WHERE BillID = (SELECT BillID FROM AAAAABG WHERE Number = 'SK-4')"));
    TfrmQueryDetailAccountBook* adv = openBook(QLatin1Char('B'), QStringLiteral("0000200007"), {}, fx.c1);
    ASSERT_TRUE(adv);
    struct Filter
    {
        int index;
        QStringList numbers;
    };
    const Filter filters[] = {{0, {"SK-2", "SK-4"}}, {1, {"SK-4"}}, {2, {"SK-2"}}, {0, {"SK-2", "SK-4"}}};
    for (const Filter& k : filters) {
        adv->cbxFiltrate->setCurrentIndex(k.index);
        adv->ComboBoxSetChange();
        EXPECT_EQ(column(adv->MainGrid, 2, filled(adv->MainGrid)), k.numbers) << adv->cbxFiltrate->currentText().toStdString();
    }

    // A class of partners: the summed book says so once, lists each partner, keeps no balance.
    server.sql(QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, LongName) VALUES ('00003', '00000', 1, '客户类'), "
                              "('0000300001', '00003', 0, '丙客户')"));
    post(115, QStringLiteral("2024-03-10"), QStringLiteral("XS-9"), QStringLiteral("0000300001"), {{2, 200}});
    seam::takeAsked();
    TfrmQueryDetailAccountBook* sum = openBook(QLatin1Char('B'), QStringLiteral("0000100005"), {}, QStringLiteral("00003"));
    ASSERT_TRUE(sum);
    QStringList said;
    for (const seam::ModalRequest& r : seam::takeAsked())
        if (r.kind == QLatin1String("ShowMsg"))
            said << r.text;
    EXPECT_EQ(said, QStringList{QStringLiteral("本明细显示的是合计账本, 请注意!")});
    EXPECT_EQ(sum->MainGrid->ColCount(), 8);
    EXPECT_EQ(column(sum->MainGrid, 3, filled(sum->MainGrid)), QStringList{QStringLiteral("丙客户")});
    EXPECT_TRUE(sum->Tname_Label->isHidden()) << "no balance for a class";

    // Item 24 off: the reference columns are hidden for good; on, they show.
    for (const bool item24 : {false, true}) {
        SysConfigCache[24] = item24;
        TfrmQueryDetailAccountBook* p = openBook(QLatin1Char('P'), QStringLiteral("0000100001"), fx.ware, {}, {}, fx.store);
        ASSERT_TRUE(p);
        int refer = 0;
        for (int c = 1; c < p->MainGrid->ColCount(); ++c) {
            TGridCol* col = p->MainGrid->GridCols()->Items(c);
            const bool hidden = p->MainGrid->ColWidths(c) < 1;
            if (col->GetCaptionText(QStringLiteral("|")).contains(QStringLiteral("参考"))) {
                ++refer;
                EXPECT_EQ(col->IsSystemID, !item24) << c;
                EXPECT_EQ(hidden, !item24) << c;
            } else {
                EXPECT_FALSE(hidden) << c;
            }
        }
        EXPECT_EQ(refer, 3);
        p->close();
    }
    SysConfigCache[24] = false;
}

TEST_F(FinanceForms, TheOrderBookTracksEachOrderLineOfItsType)
{
    // A sale order of 5 (2 delivered) and a purchase order; the book of type 114 shows the sale's.
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABJ (BillID, BillType, Draft, Number, Date, ClientID, PersonID, StockID, CompanyID, OrderOver, UserOver, OldAbolish) "
        "VALUES (9001, 114, 0, 'DD-1', '2024-03-10', '%1', '%3', '%4', '00001', 0, 0, 'F'), "
        "(9002, 111, 0, 'JD-1', '2024-03-11', '%5', '%3', '%4', '00001', 0, 0, 'F');"
        "INSERT INTO AAAAAAX (BillDetailID, BillID, BillType, WareID, StockID, Quantity, ToQuantity, Price, TaxPrice, TaxSumTo, UnitRate, "
        "Orientation, CompanyID) VALUES (90011, 9001, 114, '%2', '%4', 5, 2, 100, 100, 500, 1, 1001, '00001'), "
        "(90021, 9002, 111, '%2', '%4', 7, 0, 50, 50, 350, 1, 1001, '00001')")
                   .arg(fx.c1, fx.ware, fx.staff, fx.store, fx.s1));
    struct Case
    {
        int mode;
        QString caption, number;
        QList<double> figures; // ordered, shipped, open; their amounts
    };
    const Case cases[] = {
        {114, "销售订货明细账", "DD-1", {5, 2, 3, 500, 200, 300}},
        {111, "进货订货明细账", "JD-1", {7, 0, 7, 350, 0, 350}},
    };
    for (const Case& k : cases) {
        TfrmQueryDetailAccountBook* z = openBook(QLatin1Char('Z'), {}, fx.ware, {}, {}, {}, k.mode);
        ASSERT_TRUE(z) << k.mode;
        EXPECT_EQ(z->windowTitle(), k.caption + QStringLiteral("【日期:2024-03-01至2024-03-31】"));
        ASSERT_EQ(filled(z->MainGrid), 1) << k.mode;
        EXPECT_EQ(z->MainGrid->GetCellByColID(2, 1), k.number);
        EXPECT_EQ((QList<double>{numbers(z->MainGrid, 11, 1)[0], numbers(z->MainGrid, 13, 1)[0], numbers(z->MainGrid, 15, 1)[0],
                                 numbers(z->MainGrid, 17, 1)[0], numbers(z->MainGrid, 18, 1)[0], numbers(z->MainGrid, 19, 1)[0]}),
                  k.figures)
            << k.mode;
    }
}

TEST_F(FinanceForms, AUserWithTheBooksRightButNotTheCostsSeesTheStockBookWithoutItsValues)
{
    // 张三 again, holding the books' right but not the cost prices': the stock ware book lists
    // each movement and the stock after it, its price, average and amount masked; the server sent
    // no values for them either.
    struct Who
    {
        QString limit;
        bool costs;
    };
    const Who cases[] = {{rightsOf({{496, 1}, {437, 1}}), false}, {rightsOf({{496, 1}, {437, 1}, {529, 1}}), true}};
    for (const Who& k : cases) {
        dm->ComConnect->Close();
        ASSERT_TRUE(logInAs(k.limit));
        TfrmQueryDetailAccountBook* p = openBook(QLatin1Char('P'), QStringLiteral("0000100001"), fx.ware, {}, {}, fx.store);
        ASSERT_TRUE(p) << k.costs;
        ASSERT_EQ(filled(p->MainGrid), 3) << k.costs;
        EXPECT_EQ(numbers(p->MainGrid, 17, 3), (QList<double>{10, 7, 8})) << k.costs;
        for (int col : {19, 20, 21}) {
            const QStringList cells = column(p->MainGrid, col, 3);
            if (k.costs)
                EXPECT_EQ(numbers(p->MainGrid, col, 3)[2], col == 19 ? 100 : col == 20 ? 50 : 400) << col;
            else
                EXPECT_EQ(cells, QStringList({"...", "...", "..."})) << col;
            EXPECT_TRUE(p->MainGrid->GetCellByColID(col, 4).isEmpty()) << "the row below the book's stays empty";
        }
        int values = 0;
        for (p->MemoDataSet->First(); !p->MemoDataSet->Eof(); p->MemoDataSet->Next())
            values += !p->MemoDataSet->FieldByName(QStringLiteral("SumTo"))->IsNull();
        EXPECT_EQ(values, k.costs ? 3 : 0) << k.costs;
        if (!k.costs)
            shot(p, "stockbook_nocosts");
        p->close();
    }
}

TEST_F(FinanceForms, WithoutItsRightsAUserGetsNoBookAndAStatementRefusedAloud)
{
    // 张三 again, now with neither the books' right (496) nor the statement's (437).
    dm->ComConnect->Close();
    ASSERT_TRUE(logInAs(rightsOf({{529, 1}})));
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {437, QStringLiteral("B"), 0, QStringLiteral("0000100005"), QString(), fx.c1, QString(), QString(), QStringLiteral("00000"),
                  QStringLiteral("00000"), QStringLiteral("PERIOD"), QString(), QString()},
                 QStringLiteral("明细账"));
    EXPECT_TRUE(windows<TfrmQueryDetailAccountBook>().isEmpty());
    TfrmQueryComeAndGoClientCollate* f = openStatement(fx.c1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->LineCount, 0);
    QStringList said;
    for (const seam::ModalRequest& r : seam::takeAsked())
        if (r.kind == QLatin1String("ShowMsg"))
            said << r.text;
    EXPECT_EQ(said, (QStringList{QStringLiteral("您没有使用此项功能的权限！"), QStringLiteral("您没有使用此项功能的权限！")}))
        << "the book's right asked, then the statement's refusal said as such";
    // The server refuses his raw calls too, and keeps nothing.
    const QByteArray before = server.rowsDigest();
    const QString op = fx.staff;
    struct Call
    {
        int disp;
        QVariantList args;
    };
    const Call calls[] = {
        {disp::QueryDetailAccountBook, {op, QString(), "B", "0", "0000100005", QString(), fx.c1, QString(), QString(), QString(), QString(),
                                        QString(), QString(), kFrom, kTo, -9}},
        {disp::QueryUninvoicedBills, {op, QString(), fx.c1, kFrom, kTo, "DoNotCare", -9}},
        {disp::SaveCollateGroupNo, {op, QString(), 1, 3, QString(), "AAAAABB", -9}},
        {disp::SaveCollateRow, {op, QString(), 115, fx.sale, 1, 10.0, QString(), 1, -9}},
    };
    testkit::RawClient raw{server.port()};
    raw.checkSet(server.accountSet());
    ASSERT_EQ(raw.login(op, QString()), 0);
    for (const Call& k : calls)
        EXPECT_EQ(raw.result(k.disp, k.args), disp::kNoRight) << k.disp;
    EXPECT_EQ(server.rowsDigest(), before);
}

TEST(FinanceRules, SignsSummariesAndTheInvoiceSpreadAsTables)
{
    ACCOUNT_SHOULD_RECEIVE_ID = QStringLiteral("0000100005");
    ACCOUNT_PAYOUT_ARREAR_ID = QStringLiteral("0000200001");
    ACCOUNT_PREPARE_RECEIVE_ID = QStringLiteral("0000200007");
    ACCOUNT_PREPARE_PAYOUT_ID = QStringLiteral("0000100011");
    ACCOUNT_ROOT_INCOME_ID = QStringLiteral("00003");
    struct Sign
    {
        bool ware;
        double quantity;
        int type;
        const char* account;
        double amount, signedAmount;
    };
    const Sign signs[] = {
        {true, 3, 115, "0000100001", 300, 300},       {true, -1, 116, "0000100001", 100, -100},
        {true, 2, 156, "0000100001", 80, -80},        {true, -2, 156, "0000100001", 80, 80},
        {false, 0, 171, "0000100005", -50, -50},      {false, 0, 172, "0000200001", -70, 70},
        {false, 0, 171, "0000200007", -30, -30},      {false, 0, 172, "0000100011", 20, 20},
        {false, 0, 175, "000030000300003", 40, 40},   {false, 0, 115, "0000100003", 100, -100},
        {false, 0, 0, "0000100005", 0, 0},
    };
    for (const Sign& s : signs)
        EXPECT_DOUBLE_EQ(CollateSignedAmount(s.ware, s.quantity, s.type, QString::fromLatin1(s.account), s.amount), s.signedAmount)
            << s.type << " " << s.account;
    EXPECT_TRUE(CollateLineShown(QStringLiteral("0000200007"), 171, false, true));
    EXPECT_FALSE(CollateLineShown(QStringLiteral("0000200007"), 115, false, true));
    EXPECT_FALSE(CollateLineShown(QStringLiteral("0000100005"), 115, true, false));

    struct Summary
    {
        int type, orientation;
        const char* text;
    };
    const Summary summaries[] = {{115, 1001, "销售: 笔  2*10"}, {115, 1010, "收款: 现金"}, {131, 1001, "入库: 笔  2"},
                                 {171, 1001, "收款单：现金"},        {171, 1010, "收款单: 现金"}, {188, 1001, "调账：现金"},
                                 {174, 1010, "付款: 现金"},          {300, 1001, ""}};
    for (const Summary& s : summaries)
        EXPECT_EQ(BuildRowSummary(s.type, s.orientation, QStringLiteral("笔"), -2, 10, QStringLiteral("现金")), QString::fromUtf8(s.text)) << s.type;

    const QList<TInvoiceLine> lines{{true, 0, 100}, {false, 0, 0}, {true, 50, 150}, {true, 0, 40}};
    EXPECT_EQ(SuggestedInvoiceTotal(lines), 340);
    EXPECT_EQ(SpreadInvoiceTotal(250, lines), (QList<double>{100, 0, 150, 0}));
    EXPECT_EQ(SpreadInvoiceTotal(400, lines), (QList<double>{100, 0, 200, 40}));
    EXPECT_EQ(CollateGroupBalance({3, 3, 0, 3}, {100, 30, 9, 0}, {0, 0, 0, 50}, 3), 80);
    EXPECT_EQ(CollateBalancesBack(10, {300, 0, 0}, {0, 100, 190}), (QList<double>{300, 200, 10}));
    EXPECT_FALSE(CollateCellEditable(31, false, QStringLiteral("1"), false)) << "a money line is never invoiced";
    EXPECT_TRUE(CollateCellEditable(33, false, QStringLiteral("1"), true));
    EXPECT_FALSE(CollateCellEditable(33, true, QStringLiteral("6"), true));
}
