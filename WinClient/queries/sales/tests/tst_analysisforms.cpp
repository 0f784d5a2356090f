// The sales and purchase analysis window as a user reaches it: the program started in the main
// window on a real TarvoServer holding the analysis fixture (testkit/SalesFixture.h), every kind
// opened from its menu item beside another analysis window, its dialogs answered, its caption,
// labels, columns and rows read from the window; the groups and totals of a detail listing, the
// dots of a clerk without the cost right; and the two condition dialogs' rules on the real
// dialogs.
#include "BillFormContract.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uEntryProcs.h"
#include "uQueryAnalyseSellAndBuy.h"
#include "uMathPublic.h"
#include "uQueryAnalyseSellAndBuyRules.h"
#include "uQueryAnalyseSellAndBuySelect.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uGridCol.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using F = TfrmQueryAnalyseSellAndBuy;

// Gives each test its own server, home directory and logged-in main window, as gtest builds a new
// fixture object per test. The helpers script the dialogs through the seam queue, open a window
// from its menu item and read the grid by column id. Answers must be queued before the action that
// opens the dialog, in the order the dialogs come up.
class AnalysisForms : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The data goes into the server before the client logs in; without the fixture's s4 the
        // test stops here rather than failing later on blank grids.
        fx = testkit::buildAnalysisFixture(server);
        ASSERT_GT(fx.s4, 0);
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
        // Empties the record of dialogs asked during the login, so that a test counting requests
        // sees its own alone.
        seam::takeAsked();
    }
    // Ends the client session while the server and the home directory it uses still exist. The
    // main pointer comes from the session and must not be used afterwards.
    void TearDown() override { session.reset(); }

    // QMdiArea lists its subwindows in creation order by default, so the last entry is the newest
    // window. fromMenu and the tests rely on that.
    QList<F*> windows() const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : main->findChild<QMdiArea*>()->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out;
    }
    // The answers of a kind's dialogs: the whole of 2025 and the conditions as they stand, or the
    // plan settings.
    static void answer(QChar kind, const QVariantMap& conditions = {})
    {
        // Kind D asks in one dialog. The 2 days queued here come back in the window title as 未来2天.
        if (kind == QLatin1Char('D')) {
            seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("basis"), QStringLiteral("当日销量")},
                                          {QStringLiteral("days"), QStringLiteral("2")}});
            return;
        }
        // Kind E also asks once, for a basis, a base value and a closing date instead of a date
        // range.
        if (kind == QLatin1Char('E')) {
            seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("basis"), QStringLiteral("自定义")},
                                          {QStringLiteral("baseValue"), QStringLiteral("4")}, {QStringLiteral("date"), QStringLiteral("2025-12-31")}});
            return;
        }
        // The other kinds ask twice: first for the date range, then for the conditions. The two
        // answers must be queued in that order.
        seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-01-01")},
                                      {QStringLiteral("end"), QStringLiteral("2025-12-31")}});
        // "ok" is set after copying the caller's conditions, so the condition dialog is confirmed
        // whatever they hold.
        QVariantMap m = conditions;
        m[QStringLiteral("ok")] = true;
        seam::queueAnswer(m);
    }
    // Queues the answers first because the dialogs open while RunItem runs. The window counts
    // before and after tell whether one was added: going from 1 to 2 returns the last one, an
    // unchanged count returns nullptr.
    F* fromMenu(const QString& item, QChar kind, const QVariantMap& conditions = {})
    {
        answer(kind, conditions);
        const int before = int(windows().size());
        main->RunItem(item);
        const QList<F*> now = windows();
        return now.size() > before ? now.last() : nullptr;
    }
    // Returns the column id, not the place on screen, so the result fits GetCellByColID even when
    // columns have been moved. A two-line heading is spelled with a bar, as in 商品信息|商品编号. An
    // unknown caption gives -1.
    static int column(F* f, const QString& caption)
    {
        for (int c = 0; c < f->ColumnCount; ++c)
            if (f->ColCaptions[size_t(c)] == caption)
                return c;
        return -1;
    }
    // Makes figures comparable without regard to grouping and trailing zeros: "1,234.50" reads
    // "1234.5" and "62.00" reads "62". QString::number keeps six significant digits by default, so
    // longer figures would come back rounded or with an exponent. Text that is no number is
    // returned trimmed and without its commas.
    static QString cell(F* f, int col, int row)
    {
        QString t = f->MainGrid->GetCellByColID(col, row).trimmed();
        t.remove(QLatin1Char(','));
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? QString::number(v) : t;
    }
    // The first grid row whose column `col` reads `text`; 0 for none.
    static int rowWith(F* f, int col, const QString& text)
    {
        // Starts below the heading row, which leaves 0 free to mean "none". The compare is on the
        // trimmed text as written, so a figure with grouping commas has to be given with them.
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (f->MainGrid->GetCellByColID(col, r).trimmed() == text)
                return r;
        return 0;
    }
    // Counts the rows with something in column 0, where the fill writes the row number; rows with
    // that cell blank are not counted.
    static int dataRows(F* f)
    {
        int n = 0;
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (!f->MainGrid->GetCellByColID(0, r).trimmed().isEmpty())
                ++n;
        return n;
    }
    // Pending layout and paint events run first so the picture shows the finished window. The
    // directory comes from MERX_SHOTS, or the temp directory when that is unset, and must exist,
    // as a picture that cannot be saved fails the test.
    static void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    // Members are destroyed in reverse order, so the server and home declared here outlive a
    // session declared after them.
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::AnalysisFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

// Opens the kinds one after another while a single M window stays open, and checks each against
// the table and the sellbuy rules. Each window is closed before the next, so newly opened ones are
// always told apart from the one kept beside them.
TEST_F(AnalysisForms, EveryKindFromItsMenuBesideAnotherAnalysisWindow)
{
    // (menu item, kind, columns, a row that must be there: its column caption and text; empty: none)
    const struct
    {
        const char* item;
        char kind;
        int columns;
        const char* caption;
        const char* text;
    } cases[] = {
        {"menu_qn_404", '0', 19, "单据编号", "总计"}, {"menu_qn_418", '4', 24, "单据编号", "总计"},
        {"menu_qn_419", '9', 24, "单据编号", "总计"}, {"menu_qn_420", 'V', 24, "单据编号", "分仓"},
        {"menu_qn_409", 'M', 19, "单据编号", "可乐"}, {"menu_qn_410", 'N', 24, "单据编号", "甲客户"},
        {"menu_qn_424", '6', 24, "单据编号", "李四"}, {"menu_qn_425", '7', 24, "单据编号", "总仓"},
        {"menu_qn_536", 'K', 24, "单据编号", "8001"}, {"menu_qn_405", 'B', 15, "商品编号", "C1"},
        {"menu_qn_406", 'A', 9, "单位全名", "丙供应商"}, {"menu_qn_426", '1', 8, "职员名称", "李四"},
        {"menu_qn_427", '2', 7, "仓库名称", "分仓"}, {"menu_qn_395", 'W', 16, "商品编号", "C1"},
        {"menu_qn_399", 'T', 7, "单位名称", "甲客户"}, {"menu_qn_402", 'Y', 8, "职员名称", "王五"},
        {"menu_qn_428", '3', 7, "仓库名称", "总仓"}, {"menu_qn_401", 'G', 26, "商品编号", "C2"},
        {"menu_qn_431", 'Q', 22, "单位名称", "甲客户"}, {"menu_qn_430", 'P', 22, "职员名称", "李四"},
        {"menu_qn_432", 'R', 21, "仓库名称", "分仓"}, {"menu_qn_435", 'X', 30, "商品编号", "C2"},
        {"menu_qn_436", 'U', 11, "单位名称", "丙供应商"}, {"menu_qn_437", 'I', 12, "职员全名", "李四"},
        {"menu_qn_393", 'S', 36, "商品编号", "C1"}, {"menu_qn_400", 'L', 13, "单位名称", "乙客户"},
        {"menu_qn_394", 'Z', 14, "职员全名", "王五"}, {"menu_qn_412", 'J', 18, "商品信息|商品编号", "C1"},
        {"menu_qn_398", 'H', 15, "商品信息|商品编号", "C2"}, {"menu_qn_423", '5', 15, "商品信息|商品编号", "C1"},
        {"menu_qn_396", 'F', 18, "商品信息|商品编号", "C2"}, {"menu_qn_397", 'C', 15, "商品信息|商品编号", "C1"},
        {"menu_qn_422", '8', 15, "商品信息|商品编号", "C1"}, {"menu_qn_407", 'D', 13, nullptr, nullptr},
        {"menu_qn_408", 'E', 13, "商品编号", "W2"},
    };
    // Guards the table itself: a row dropped by accident would otherwise just mean one kind less
    // tested.
    ASSERT_EQ(std::size(cases), size_t(35));
    F* beside = fromMenu(QStringLiteral("menu_qn_409"), QLatin1Char('M'));
    ASSERT_TRUE(beside);
    // Taken before the loop and compared after it, to show that the windows opened in between do
    // not touch this one's rows.
    const int besideRows = dataRows(beside);
    for (const auto& k : cases) {
        const QChar kind = QLatin1Char(k.kind);
        F* f = fromMenu(QString::fromLatin1(k.item), kind);
        ASSERT_TRUE(f) << k.item;
        // Every queued answer must have been used. One left over would be handed to the next
        // kind's first dialog and shift all that follow.
        EXPECT_EQ(seam::pendingAnswers(), 0) << k.kind;
        // Module, title and label visibility are expected as the rules give them, so these checks
        // compare the window with the rules; the column counts are written out in the table.
        const sellbuy::KindInfo info = sellbuy::KindOf(kind);
        EXPECT_EQ(f->ModuleID, info.module) << k.kind;
        EXPECT_EQ(f->ColumnCount, k.columns) << k.kind;
        EXPECT_EQ(f->lblCaption->text(), info.title) << k.kind;
        // D names its days in the title and E shows its closing date in the ware label, since
        // neither asks for a date range; the other kinds carry the range in the title.
        if (kind == QLatin1Char('D'))
            EXPECT_EQ(f->windowTitle(), info.title + QStringLiteral("【未来2天需求情况】"));
        else if (kind == QLatin1Char('E'))
            EXPECT_EQ(f->lbWare->text(), QStringLiteral("2025-12-31"));
        else
            EXPECT_EQ(f->windowTitle(), info.title + QStringLiteral("【日期:2025-01-01至2025-12-31】")) << k.kind;
        // isVisibleTo(f) tells whether a label would show if its window did, so the result does
        // not depend on the window being on screen.
        const sellbuy::Labels l = sellbuy::ConditionLabels(kind);
        EXPECT_EQ(f->lbClient->isVisibleTo(f), l.client) << k.kind;
        EXPECT_EQ(f->lbWare->isVisibleTo(f), l.ware) << k.kind;
        // No store was chosen in the dialogs, so a kind that has the store label must read 全部仓库.
        if (l.store) {
            EXPECT_EQ(f->lbStock->text(), QStringLiteral("全部仓库")) << k.kind;
        }
        // Kind D has no caption in the table, so its rows are not checked; for the others the
        // column must exist before a row is looked up in it.
        if (k.caption) {
            const int c = column(f, QString::fromUtf8(k.caption));
            ASSERT_GE(c, 0) << k.kind;
            EXPECT_GT(rowWith(f, c, QString::fromUtf8(k.text)), 0) << k.kind << " " << k.text;
        }
        shoot(f, QStringLiteral("analysis_%1").arg(kind == QLatin1Char(':') ? QStringLiteral("x") : QString(kind)));
        f->close();
        // Lets events posted by the close run before the next window is opened and counted.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(dataRows(beside), besideRows) << "the other window keeps its rows";
}

// Compares figures in five kinds of window with sums worked out by hand from the fixture. The same
// goods turn up in several kinds, so the figures also check each other: C1 comes to 137 both in
// the distribution and in the statistics by type.
TEST_F(AnalysisForms, FiguresOfTheGridAsTheServerSumsThem)
{
    // The detail listing of sales: groups of wares, the retail bill, 小计 and 总计.
    F* m = fromMenu(QStringLiteral("menu_qn_409"), QLatin1Char('M'));
    ASSERT_TRUE(m);
    EXPECT_EQ(cell(m, 2, 1), QStringLiteral("可乐")) << "the first group's header";
    const int type = column(m, QStringLiteral("单据类型")), qty = column(m, QStringLiteral("销售数量")), sum = column(m, QStringLiteral("含税金额"));
    EXPECT_GT(rowWith(m, type, QStringLiteral("零售")), 0) << "the merged retail bill";
    const int first = rowWith(m, 2, QStringLiteral("小计"));
    ASSERT_GT(first, 0);
    EXPECT_EQ(cell(m, qty, first), QStringLiteral("4")) << "W1: 4 - 1 + 2 - 1";
    EXPECT_EQ(cell(m, sum, first), QStringLiteral("62"));
    // The grand total must lie below the first subtotal; its 17 pieces and 272 cover all groups,
    // against 4 and 62 for the first.
    const int total = rowWith(m, 2, QStringLiteral("总计"));
    ASSERT_GT(total, first);
    EXPECT_EQ(cell(m, qty, total), QStringLiteral("17"));
    EXPECT_EQ(cell(m, sum, total), QStringLiteral("272"));
    EXPECT_FALSE(m->MainGrid->LinkGrid()->GetCellByColID(2, 2).isEmpty()) << "the bill id of the first bill row";

    // A consignment settlement shows negative in the purchase listing.
    F* buy = fromMenu(QStringLiteral("menu_qn_404"), QLatin1Char('0'));
    ASSERT_TRUE(buy);
    // The row is found by its bill type, so the check does not hang on where the settlement is
    // sorted.
    const int settle = rowWith(buy, column(buy, QStringLiteral("单据类型")), QStringLiteral("受托结算单"));
    ASSERT_GT(settle, 0);
    EXPECT_EQ(cell(buy, column(buy, QStringLiteral("进货数量")), settle), QStringLiteral("-2"));

    // Distribution: the clients' triples, 合计 over them and 总计 from the server.
    F* d = fromMenu(QStringLiteral("menu_qn_396"), QLatin1Char('F'));
    ASSERT_TRUE(d);
    const int c1 = rowWith(d, 2, QStringLiteral("C1"));
    ASSERT_GT(c1, 0);
    // What is drawn: each shown column's head over its own figures, no reference quantities
    // (item 24 off), the groups' columns side by side after a second column set.
    for (int p = 1; p < d->MainGrid->ColCount(); ++p) {
        // Here p is a place in the grid, not a column id: Items, ColWidths and Cells all go by
        // place. This checks that a heading stands over its own figures after the columns were
        // arranged.
        const TGridCol* gc = d->MainGrid->GridCols()->Items(p);
        // Hidden columns have no width and are skipped, so a reference quantity column may exist
        // as long as it is not shown.
        if (d->MainGrid->ColWidths(p) <= 0)
            continue;
        EXPECT_FALSE(gc->Caption().contains(QStringLiteral("参考"))) << p;
        if (gc->Caption() == QStringLiteral("甲客户|金额"))
            EXPECT_EQ(d->MainGrid->Cells(p, c1).trimmed(), QStringLiteral("93")) << p;
        if (gc->Caption() == QStringLiteral("乙客户|金额"))
            EXPECT_EQ(d->MainGrid->Cells(p, c1).trimmed(), QStringLiteral("44")) << p;
    }
    // The arrow in column 0 marks C1 as a class row, so its figures are sums over the wares below
    // it.
    EXPECT_TRUE(d->MainGrid->GetCellByColID(0, c1).contains(QStringLiteral("↓")));
    // The clients' 93 and 44 make 137, which both the 合计 and the 总计 column must show.
    EXPECT_EQ(cell(d, column(d, QStringLiteral("甲客户|金额")), c1), QStringLiteral("93"));
    EXPECT_EQ(cell(d, column(d, QStringLiteral("合计|金额")), c1), QStringLiteral("137"));
    EXPECT_EQ(cell(d, column(d, QStringLiteral("总计|金额")), c1), QStringLiteral("137"));

    // Types: C1's net, the exchange and the return.
    F* s = fromMenu(QStringLiteral("menu_qn_393"), QLatin1Char('S'));
    ASSERT_TRUE(s);
    // Column 1 holds the ware code in this kind, whereas the distribution above has it in column
    // 2.
    const int sc1 = rowWith(s, 1, QStringLiteral("C1"));
    EXPECT_EQ(cell(s, column(s, QStringLiteral("销售价税合计")), sc1), QStringLiteral("137"));
    EXPECT_EQ(cell(s, column(s, QStringLiteral("换货销售金额")), sc1), QStringLiteral("-5"));
    EXPECT_EQ(cell(s, column(s, QStringLiteral("销售退货金额")), sc1), QStringLiteral("-15"));

    // Overstock at the end of the year over a base of 4; the store first.
    F* e = fromMenu(QStringLiteral("menu_qn_408"), QLatin1Char('E'));
    ASSERT_TRUE(e);
    EXPECT_EQ(dataRows(e), 4);
    const int w2 = rowWith(e, 3, QStringLiteral("W2"));
    EXPECT_EQ(cell(e, 11, w2), QStringLiteral("4"));
    EXPECT_EQ(cell(e, 12, w2), QStringLiteral("20"));
    EXPECT_EQ(cell(e, 10, w2), QStringLiteral("4"));
    // A stock figure of 0 in this kind is painted "0", not left blank: W2 has no reference stock.
    EXPECT_EQ(e->MainGrid->DisplayText(e->MainGrid->IndexOfColID(9), w2), QStringLiteral("0"));
}

// Opens windows through the entry procedure instead of the menu, with a record already given. The
// dialogs still come up, so their answers are queued as for a menu item.
TEST_F(AnalysisForms, LinkedQueriesPresetTheirRecord)
{
    // A client's sales detail: the client and its name before the dialogs, its lines alone.
    QVariantMap asked;
    // The observer sees each modal request; the condition dialog's extra values are copied to
    // learn what it was preset with, as the scripted answer shows nothing of that.
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("SelectSellBuyConditions"))
            asked = r.extra;
    });
    answer(QLatin1Char('N'));
    RunEntryProc(QStringLiteral("OpenSellBuyAnalysis"), {478, QStringLiteral("N"), fx.a}, QString());
    // Taken off again before the second window, whose dialog would overwrite the copy. The lambda
    // also refers to a local variable and must not outlive this test.
    seam::onAsk({});
    // value() returns nullptr for an index out of range, so when no window opened the assertion
    // below fails instead of the test crashing.
    F* n = windows().value(windows().size() - 1);
    ASSERT_TRUE(n);
    EXPECT_EQ(asked.value(QStringLiteral("clientName")).toString(), QStringLiteral("甲客户"));
    EXPECT_EQ(n->lbClient->text(), QStringLiteral("甲客户"));
    // rowWith returns 0 for no match, so this expects that the group is absent.
    EXPECT_EQ(rowWith(n, 2, QStringLiteral("乙客户")), 0) << "no other client's group";
    EXPECT_GT(rowWith(n, 2, QStringLiteral("甲客户")), 0);
    // A bill's ware in the returns statistics: the base's filter on SelfID, the tree at its root,
    // the ware's row alone.
    answer(QLatin1Char('B'));
    RunEntryProc(QStringLiteral("OpenSellBuyAnalysis"), {475, QStringLiteral("B"), fx.w4}, QString());
    F* b = windows().value(windows().size() - 1);
    // Without a second window the last one in the list would still be n, so being non-null is not
    // enough.
    ASSERT_TRUE(b && b != n);
    EXPECT_EQ(b->FilterField, QStringLiteral("SelfID"));
    EXPECT_EQ(b->WareID, QStringLiteral("00000"));
    EXPECT_EQ(b->CurrentNodeID, QStringLiteral("00000"));
    EXPECT_EQ(dataRows(b), 1);
    EXPECT_EQ(cell(b, 1, 1), QStringLiteral("W4"));
    EXPECT_EQ(cell(b, column(b, QStringLiteral("退货数量")), 1), QStringLiteral("2"));
}

// The rows numbered 10 to 207 add 198 clients, and with those of the fixture that makes the 201
// needed to pass the limit. Their ids are padded to five digits, such as 00010, like the other ids
// in the tree.
TEST_F(AnalysisForms, TooManyClientsForADistributionBringTheDialogBack)
{
    // 201 sale clients: the message once, the condition dialog again; cancelled there, the window
    // stays open with its nine fixed columns and no rows.
    server.sql(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 207) "
                              "INSERT INTO AAAAABY (SelfID, ParentID, CodeName, LongName, IndexID) "
                              "SELECT printf('%05d', i), '00000', 'X' || i, '客户' || i, i FROM n"));
    // Four answers are used in this order: the date range, the conditions, the button of the
    // message, and the conditions asked again, this time cancelled.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-01-01")},
                                  {QStringLiteral("end"), QStringLiteral("2025-12-31")}});
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), false}});
    const int before = int(windows().size());
    main->RunItem(QStringLiteral("menu_qn_396"));
    // Even though the last dialog was cancelled the window count goes up by one, so the form is
    // there and can be inspected.
    ASSERT_EQ(windows().size(), before + 1) << "the window stays open";
    F* f = windows().last();
    EXPECT_EQ(f->ColumnCount, 9);
    EXPECT_EQ(dataRows(f), 0);
    // The recorded requests show how often each dialog came up, which the final state of the
    // window cannot tell.
    int messages = 0, dialogs = 0;
    for (const seam::ModalRequest& r : seam::takeAsked()) {
        if (r.kind == QLatin1String("ShowMsg")) {
            ++messages;
            EXPECT_EQ(r.text, QStringLiteral("你的数据数量超过了最多限制，请选择某个类来查询，谢谢！"));
        }
        // The comparison adds 1 for a condition dialog and 0 for anything else; the first one and
        // the one brought back make 2.
        dialogs += r.kind == QLatin1String("SelectSellBuyConditions");
    }
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

// Limits the operator's rights before any window is opened, then checks a purchase kind, where
// amounts are masked, and a sales kind, where they are not.
TEST_F(AnalysisForms, AClerkWithoutTheCostRightSeesDotsInPurchases)
{
    testkit::OperatorRights rights({{477, 1}, {478, 1}, {475, 1}});
    F* buy = fromMenu(QStringLiteral("menu_qn_404"), QLatin1Char('0'));
    ASSERT_TRUE(buy);
    const int total = rowWith(buy, 2, QStringLiteral("总计"));
    ASSERT_GT(total, 0);
    // Kind 0 has 19 columns, so 12 to 18 are its last seven. The total row is checked both as
    // stored and as painted.
    for (int c = 12; c <= 18; ++c) {
        EXPECT_EQ(buy->MainGrid->GetCellByColID(c, total).trimmed(), QStringLiteral("...")) << c;
        // ... and painted so: a masked number is no 0 to leave blank.
        EXPECT_EQ(buy->MainGrid->DisplayText(buy->MainGrid->IndexOfColID(c), total), QStringLiteral("...")) << c;
        // Row 1 is checked as well, so that the mask is seen on the listing itself and not just on
        // its total.
        EXPECT_EQ(buy->MainGrid->DisplayText(buy->MainGrid->IndexOfColID(c), 1), QStringLiteral("...")) << c;
    }
    EXPECT_NE(buy->MainGrid->GetCellByColID(10, total).trimmed(), QStringLiteral("...")) << "quantities stay";
    // Scrolls the quantities to the left edge so the masked columns beside them fall into the
    // picture.
    buy->MainGrid->SetLeftCol(buy->MainGrid->IndexOfColID(10));
    shoot(main, QStringLiteral("analysis-masked"));
    F* sale = fromMenu(QStringLiteral("menu_qn_409"), QLatin1Char('M'));
    ASSERT_TRUE(sale);
    // The same total of 272 that the test of the figures finds with full rights.
    EXPECT_EQ(cell(sale, 18, rowWith(sale, 2, QStringLiteral("总计"))), QStringLiteral("272")) << "sales are shown";
}

// Tests the condition dialog in two ways: as a real widget, for its layout and the handling of
// typed text, and through SelectSellBuyConditions with scripted answers, for what is written back
// to the caller.
TEST_F(AnalysisForms, TheConditionDialogShowsTheKindsRowsAndWritesBack)
{
    // Rows per kind, on the real dialog.
    const struct
    {
        char kind;
        // Each flag says whether that row of the dialog is shown. N groups by client and M by
        // ware, so N hides the ware row and M the client row.
        bool ware, client, staff, store, card;
    } layouts[] = {{'N', false, true, true, true, false}, {'M', true, false, true, true, false}, {'Y', true, true, false, true, false},
                   {'R', true, true, true, false, false}, {'F', false, true, false, false, false}, {'C', false, false, false, true, false},
                   {'8', false, false, true, false, false}, {'K', true, true, true, true, true},  {'D', true, true, true, true, false}};
    for (const auto& k : layouts) {
        // A new dialog for each kind, so that rows hidden for one cannot carry over to the next.
        TfrmQueryAnalyseSellAndBuySelect d;
        d.ArrangeForKind(QLatin1Char(k.kind));
        EXPECT_EQ(d.edtWare->isVisibleTo(&d), k.ware) << k.kind;
        EXPECT_EQ(d.edtClient->isVisibleTo(&d), k.client) << k.kind;
        EXPECT_EQ(d.edtPerson->isVisibleTo(&d), k.staff) << k.kind;
        EXPECT_EQ(d.edtStock->isVisibleTo(&d), k.store) << k.kind;
        EXPECT_EQ(d.edtCardNo->isVisibleTo(&d), k.card) << k.kind;
    }
    // Typed text not picked falls back to the picked name; an emptied edit removes the condition;
    // the root picked reads 全部商品.
    TfrmQueryAnalyseSellAndBuySelect d;
    d.ClientID = fx.a;
    d.ClientName = QStringLiteral("甲客户");
    d.edtClient->setText(QStringLiteral("乙"));
    // The argument 1 stands for the client edit. Typed text that was never picked is no client, so
    // the name goes back to that of the ClientID still held.
    d.EditLeft(1);
    EXPECT_EQ(d.edtClient->text(), QStringLiteral("甲客户"));
    d.edtClient->clear();
    // Empty text is different from unfinished text: here the id itself is removed, and the query
    // is no longer limited to a client.
    d.EditLeft(1);
    EXPECT_TRUE(d.ClientID.isEmpty());
    const auto saved = SelectBasicProc;
    QString filter;
    SelectBasicProc = [&](const TPickRequest& r, QList<TPickedRecord>& out) {
        filter = r.Filter;
        // Answers with the root record, whose plain name is 商品; the dialog must show it as 全部商品.
        out = {TPickedRecord{QStringLiteral("00000"), QStringLiteral("商品")}};
        return true;
    };
    d.edtWare->setText(QStringLiteral("可"));
    d.edtWare->setFocus();
    QTest::keyClick(d.edtWare, Qt::Key_Return);
    SelectBasicProc = saved;
    EXPECT_EQ(filter, QStringLiteral("可")) << "Enter picks with the typed text";
    EXPECT_EQ(d.edtWare->text(), QStringLiteral("全部商品"));

    // The write-back: a scripted dialog's values, cancelled or not.
    const struct
    {
        const char* name;
        QVariantMap answer;
        bool result;
        // These are the values expected in the caller's variables afterwards, with {} for empty.
        // They are compared whether the dialog was confirmed or cancelled.
        QString wareId, clientId, cardNo;
    } cases[] = {
        {"root ware comes back empty", {{"ok", true}, {"wareId", "00000"}, {"wareName", "全部商品"}}, true, {}, fx.a, {}},
        {"a cleared client comes back cleared, cancelled", {{"ok", false}, {"clientId", ""}, {"clientName", ""}}, false, fx.w1, {}, {}},
        {"a card number keeps its blanks", {{"ok", true}, {"cardNo", "  8001"}}, true, fx.w1, fx.a, QStringLiteral("  8001")},
        {"an all-text name clears its id", {{"ok", true}, {"clientName", "全部单位"}}, true, fx.w1, {}, {}},
    };
    for (const auto& k : cases) {
        // The variables are set anew for each case, with a ware and a client already chosen. What
        // an answer does not mention must stay as it was: the card number case keeps both.
        QString stock, ware = fx.w1, person, client = fx.a, clientName = QStringLiteral("甲客户"), personName, stockName,
                       wareName = QStringLiteral("可乐"), card;
        seam::queueAnswer(k.answer);
        // Kind K shows all five rows, the card number among them, so one kind serves every case.
        EXPECT_EQ(SelectSellBuyConditions(QLatin1Char('K'), stock, ware, person, client, clientName, personName, stockName, wareName, card), k.result)
            << k.name;
        EXPECT_EQ(ware, k.wareId) << k.name;
        // In the cancelled case the result is false and yet the client is empty, so a caller
        // cannot take false to mean that its variables are unchanged.
        EXPECT_EQ(client, k.clientId) << k.name;
        EXPECT_EQ(card, k.cardNo) << k.name;
    }
}

// Checks the settings dialog of kinds D and E as a real widget, with its defaults, visible fields
// and refused input, and then what EditWareSupplyPlanSetup hands back for scripted answers.
TEST_F(AnalysisForms, ThePlanSettingsDialogTakesDigitsOnly)
{
    TfrmEditWareSupplyPlanSetup d;
    // With no basis and a value of 0 the dialog must fall back on its defaults, 当日销量 and 1 day.
    d.ArrangeForKind(QLatin1Char('D'), QString(), 0);
    EXPECT_EQ(d.ComboBox1->currentText(), QStringLiteral("当日销量"));
    EXPECT_EQ(d.edtSupplyWarePlan->text(), QStringLiteral("1"));
    EXPECT_FALSE(d.DateTimePicker1->isVisibleTo(&d));
    // Changing the basis must show or hide the days field at once; the item is looked up by its
    // text so the test does not depend on the order of the list.
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("库存上限")));
    EXPECT_FALSE(d.edtSupplyWarePlan->isVisibleTo(&d)) << "a stock limit needs no days";
    d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(QStringLiteral("每日销量")));
    EXPECT_TRUE(d.edtSupplyWarePlan->isVisibleTo(&d));
    // Letters, pasted letters and a tenth digit are refused with the message; digits are taken.
    d.show();
    d.edtSupplyWarePlan->setFocus();
    // With everything selected an accepted letter would replace the 1, so the unchanged text shows
    // that the key was refused before it had any effect.
    d.edtSupplyWarePlan->selectAll();
    // Clears earlier requests so that the single one expected below is the message for this key.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    QTest::keyClick(d.edtSupplyWarePlan, Qt::Key_A);
    EXPECT_EQ(d.edtSupplyWarePlan->text(), QStringLiteral("1"));
    const QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().text, QStringLiteral("此处只能输入数字"));
    // setText puts nine digits in, and end(false) moves the cursor behind them without a
    // selection. The key would thus add a tenth digit rather than replace some.
    d.edtSupplyWarePlan->setText(QStringLiteral("123456789"));
    d.edtSupplyWarePlan->end(false);
    seam::queueAnswer(QStringLiteral("myok"));
    QTest::keyClick(d.edtSupplyWarePlan, Qt::Key_1);
    EXPECT_EQ(d.edtSupplyWarePlan->text(), QStringLiteral("123456789")) << "at most nine digits";
    QApplication::clipboard()->setText(QStringLiteral("12ab"));
    seam::queueAnswer(QStringLiteral("myok"));
    // The field is emptied first, so the result shows that the paste is refused as a whole and not
    // cut down to its digits 12.
    d.edtSupplyWarePlan->clear();
    QTest::keySequence(d.edtSupplyWarePlan, QKeySequence::Paste);
    EXPECT_TRUE(d.edtSupplyWarePlan->text().isEmpty()) << "pasted letters";
    // Three messages were answered in advance, one per refusal; if one had not come up, its answer
    // would still be waiting.
    EXPECT_EQ(seam::pendingAnswers(), 0);

    TfrmEditWareSupplyPlanSetup e;
    // E with a custom basis shows the base value it was given and hides the days field that D
    // uses.
    e.ArrangeForKind(QLatin1Char('E'), QStringLiteral("自定义"), 50);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("库存积压统计条件设置"));
    EXPECT_TRUE(e.edtBaseValue->isVisibleTo(&e));
    EXPECT_EQ(e.edtBaseValue->text(), QStringLiteral("50"));
    EXPECT_FALSE(e.edtSupplyWarePlan->isVisibleTo(&e));

    // The write-back of the opener.
    const struct
    {
        const char* name;
        char kind;
        QVariantMap answer;
        QString basis;
        // The value expected back is the number of days for D and the base value for E.
        int value;
        QString date, stock;
    } cases[] = {
        {"a new D", 'D', {{"ok", true}}, QStringLiteral("当日销量"), 1, QString(), {}},
        {"E custom 50", 'E', {{"ok", true}, {"basis", "自定义"}, {"baseValue", "50"}, {"date", "2025-06-30"}}, QStringLiteral("自定义"), 50,
         QStringLiteral("2025-06-30"), {}},
        {"E last month reads the hidden base", 'E', {{"ok", true}, {"basis", "上月销量"}, {"baseValue", "7"}}, QStringLiteral("上月销量"), 7, QString(), {}},
        {"all stores come back empty", 'D', {{"ok", true}, {"stockId", "00000"}, {"stockName", "全部仓库"}}, QStringLiteral("当日销量"), 1, QString(), {}},
        {"a store", 'D', {{"ok", true}, {"stockId", "00002"}, {"stockName", "分仓"}}, QStringLiteral("当日销量"), 1, QString(), QStringLiteral("00002")},
    };
    for (const auto& k : cases) {
        // Everything starts blank or 0, so what comes back is from the answer or from the dialog's
        // defaults: the first case confirms without any values and still gets 当日销量 and 1.
        QString stock, stockName, basis, date;
        int value = 0;
        seam::queueAnswer(k.answer);
        EXPECT_TRUE(EditWareSupplyPlanSetup(QLatin1Char(k.kind), stock, stockName, value, basis, date)) << k.name;
        EXPECT_EQ(basis, k.basis) << k.name;
        EXPECT_EQ(value, k.value) << k.name;
        EXPECT_EQ(stock, k.stock) << k.name;
        // Where no date is scripted the expected text would depend on the login, so only its
        // length is checked: ten characters, as in 2025-06-30.
        if (!k.date.isEmpty())
            EXPECT_EQ(date, k.date) << k.name;
        else
            EXPECT_EQ(date.size(), 10) << k.name << ": the login date";
    }
}

// Calls the sellbuy functions directly with small hand-made row sets, for cases the fixture data
// does not bring up: no rows, class rows, absent fields, different forms of zero, masked columns
// and quoting.
TEST_F(AnalysisForms, TheFillsEdgeCases)
{
    using sellbuy::Rows;
    // No rows: 小计 and 总计 alone.
    const sellbuy::Filled empty = sellbuy::Fill(QLatin1Char('M'), Rows{{QStringLiteral("NodeSum")}, {}}, true, 19);
    EXPECT_EQ(empty.cells[1][2], QStringLiteral("小计"));
    EXPECT_EQ(empty.cells[2][2], QStringLiteral("总计"));
    // Class rows: left out without ShowClassRows and no number left behind; " ↓" otherwise; the
    // root never.
    Rows tree{{QStringLiteral("SelfID"), QStringLiteral("NodeSum"), QStringLiteral("CodeName"), QStringLiteral("LongName"), QStringLiteral("CSumTo"),
               QStringLiteral("DSumTo"), QStringLiteral("CJSumTo"), QStringLiteral("Proportion")},
              {{QStringLiteral("00000"), 2, QString(), QString(), 0, 0, 0, 0},
               {QStringLiteral("00001"), 0, QStringLiteral("K1"), QStringLiteral("总仓"), 10, 1, 9, 10},
               {QStringLiteral("00002"), 3, QStringLiteral("KC"), QStringLiteral("仓类"), 5, 0, 5, 0}}};
    // Without class rows the class 00002, which has a NodeSum of 3, is dropped. K1 stands in row 1
    // and not the root, although the root comes first in the data.
    const sellbuy::Filled hidden = sellbuy::Fill(QLatin1Char('3'), tree, false, 7);
    EXPECT_EQ(hidden.cells[1][1], QStringLiteral("K1"));
    EXPECT_TRUE(hidden.cells[2][0].isEmpty()) << "no number after the last written row";
    // With class rows the class gets number 2 and the arrow, while K1 with a NodeSum of 0 keeps a
    // bare 1. The root again takes no row and no number.
    const sellbuy::Filled shown = sellbuy::Fill(QLatin1Char('3'), tree, true, 7);
    EXPECT_EQ(shown.cells[2][0], QStringLiteral("2 ↓"));
    EXPECT_EQ(shown.cells[1][0], QStringLiteral("1"));
    // A row without a field the layout reads raises.
    EXPECT_THROW(sellbuy::Fill(QLatin1Char('3'), Rows{{QStringLiteral("SelfID")}, {{QStringLiteral("00001")}}}, true, 7), std::runtime_error);
    // Nought spelt as its kind spells it however it comes (a number, a text, minus nought,
    // missing), row after row, the figures beside it as they are.
    SetKindDecimals(3, 2);
    Rows noughts;
    noughts.fields = tree.fields;
    // Five forms of nought and then 1.5, so that the last row shows a real figure coming through
    // unharmed after them.
    const QVariant zeros[] = {0, 0.0, -0.0, QStringLiteral("0"), QVariant(), 1.5};
    // The value under test goes in as CSumTo and DSumTo, which land in columns 3 and 4, and minus
    // nought as Proportion, which lands in column 6.
    for (int i = 0; i < int(std::size(zeros)); ++i)
        noughts.rows << QVariantList{QStringLiteral("0000%1").arg(i + 1), 0, QStringLiteral("K"), QStringLiteral("仓"), zeros[i], zeros[i], 0, -0.0};
    const sellbuy::Filled n = sellbuy::Fill(QLatin1Char('3'), noughts, true, 7);
    for (int i = 0; i < int(std::size(zeros)); ++i) {
        const double v = zeros[i].toDouble();
        EXPECT_EQ(n.cells[i + 1][3], RoundToKindStr(3, v)) << i;
        EXPECT_EQ(n.cells[i + 1][4], RoundToKindStr(3, v)) << i;
        EXPECT_EQ(n.cells[i + 1][6], RoundToKindStr(3, -0.0)) << i;
    }
    EXPECT_EQ(n.cells[6][3], QStringLiteral("1.5"));
    // The decimals set above would otherwise stay in force for the rounding in later tests.
    ResetKindDecimals();
    // Masks: the purchase kinds' amounts, never a sales kind's.
    EXPECT_EQ(sellbuy::MaskedColumns(QLatin1Char('B'), 15), (QList<int>{8, 11, 12, 13, 14}));
    // J has its masked columns three apart, at 5, 8, 11 and 14, repeating with each column group
    // up to the count given.
    EXPECT_EQ(sellbuy::MaskedColumns(QLatin1Char('J'), 15), (QList<int>{5, 8, 11, 14}));
    EXPECT_TRUE(sellbuy::MaskedColumns(QLatin1Char('D'), 13).isEmpty());
    EXPECT_TRUE(sellbuy::MaskedColumns(QLatin1Char('M'), 19).isEmpty());
    // The entity texts quote what they are given.
    EXPECT_TRUE(sellbuy::EntitySql(QLatin1Char('F'), QStringLiteral("00001"), QStringLiteral("0'1")).contains(QStringLiteral("LIKE '0''1%'")));
    // These are the columns before the groups are added; the window opened from the menu shows 18
    // for J, nine of them from the groups.
    EXPECT_EQ(sellbuy::Columns(QLatin1Char('J')).size(), 9);
}

// Runs one data set through both ways of filling, the whole table in memory and the row-by-row
// writing into a grid, and compares them cell by cell. The last part checks rounding and signs in
// the sums on the in-memory result.
TEST_F(AnalysisForms, TheGridWrittenAsTheFillGoesHoldsTheWholeFill)
{
    // The form writes each grid row as soon as the fill has made it; every cell and link text must
    // be the one the whole fill ends with (a row let go of too early keeps a text a later step
    // changes: the key the subtotal row loses, a number the last row drops).
    using sellbuy::Rows;
    // The order of these 23 names must match the values that line() lists below, as each value is
    // found by the position of its field.
    const QStringList detailFields = QString::fromLatin1(
        "SellDATE Number BillID BillType BillTypeLongName WareID WareLongName ClientLongName ClientCodeName PersonLongName StockLongName "
        "BranchLongName UnitName Quantity ReferQuantity Price SumTo Discount DiscountPrice DiscountSumTo TaxPrice TaxSumTo NodeSum").split(u' ');
    // Builds one bill line from what the test varies. The sum is entered three times, as SumTo,
    // DiscountSumTo and TaxSumTo; the rest stays constant.
    auto line = [](const char* ware, const char* type, const char* number, double qty, double sum) {
        return QVariantList{QStringLiteral("2025-03-05"), QString::fromLatin1(number), 7, 115, QString::fromUtf8(type), QString::fromLatin1(ware),
                            QStringLiteral("商品") + QString::fromLatin1(ware), QStringLiteral("甲客户"), QStringLiteral("A"), QStringLiteral("王五"),
                            QStringLiteral("总仓"), QString(), QStringLiteral("个"), qty, 0, 1.5, sum, 1, 1.5, sum, 1.5, sum, 0};
    };
    Rows detail;
    detail.fields = detailFields;
    // The lines are sorted by ware and give four groups: W1 and W3 with two lines each, W2 and W4
    // with one. The settlement and the return are there for their signs.
    detail.rows = {line("W1", "销售出库单", "XS-1", 2, 2.675), line("W1", "销售出库单", "LS-1", -1, 10), line("W2", "受托结算单", "ST-1", 2.5, 2.675),
                   line("W3", "销售出库单", "XS-2", 1, 3), line("W3", "销售退货单", "XT-1", -1, -3), line("W4", "销售出库单", "XS-3", 4, 8.125)};
    Rows tree;
    tree.fields = QStringList{QStringLiteral("SelfID"), QStringLiteral("NodeSum"), QStringLiteral("CodeName"), QStringLiteral("LongName"),
                              QStringLiteral("CSumTo"), QStringLiteral("DSumTo"), QStringLiteral("CJSumTo"), QStringLiteral("Proportion")};
    tree.rows = {{QStringLiteral("00000"), 2, QString(), QString(), 0, 0, 0, 0},
                 {QStringLiteral("00001"), 0, QStringLiteral("K1"), QStringLiteral("总仓"), 10, 1, 9, 10},
                 {QStringLiteral("00002"), 3, QStringLiteral("KC"), QStringLiteral("仓类"), 5, 0, 5, 0}};
    // The two detail kinds have group and total rows, and the tree is filled with and without its
    // class rows, so rows that are skipped are covered too.
    const struct
    {
        char kind;
        const Rows* rows;
        bool classRows;
        int columns;
    } cases[] = {{'M', &detail, true, 19}, {'0', &detail, true, 12}, {'3', &tree, false, 7}, {'3', &tree, true, 7}};
    // Each also into a grid whose columns are out of their own places (a column moved, one hidden),
    // where the texts go to each column's place instead of straight in.
    for (const auto& k : cases) {
        for (const bool moved : {false, true}) {
            // Names the kind and the variant in a failure message, which the row and column
            // numbers alone would not show.
            SCOPED_TRACE(std::string(1, k.kind) + (k.classRows ? " with class rows" : "") + (moved ? ", columns moved" : ""));
            const sellbuy::Filled whole = sellbuy::Fill(QLatin1Char(k.kind), *k.rows, k.classRows, k.columns);
            TStringExGrid grid;
            grid.InitColumns(k.columns, QStringList(), QStringList(k.columns, QStringLiteral("列")));
            // The link grid has to exist before the fill, which receives it as an argument and
            // writes the record ids into it.
            grid.SetCreateLinkGrid(true);
            if (moved) {
                // Moving a column shifts the places of others, so the columns to hide are looked
                // up by id afterwards.
                grid.MoveColumn(2, k.columns - 1);
                grid.HideColumns({grid.IndexOfColID(1), grid.IndexOfColID(4)});
            }
            EXPECT_EQ(FillIntoGrid(grid, grid.LinkGrid(), QLatin1Char(k.kind), *k.rows, k.classRows, k.columns), whole.rowCount);
            // Stops here on a wrong row count, as the comparison below reads the grid up to that
            // row.
            ASSERT_EQ(grid.RowCount(), whole.rowCount);
            for (int r = 1; r < whole.rowCount; ++r) {
                // Cells are read by column id, so the same comparison holds for moved columns.
                // value() gives an empty text where the fill has no entry, so such a cell must be
                // blank in the grid.
                for (int c = 0; c < k.columns; ++c)
                    EXPECT_EQ(grid.GetCellByColID(c, r), whole.cells.value(r).value(c)) << r << "," << c;
                for (int c = 0; c < sellbuy::kLinkColumns; ++c)
                    EXPECT_EQ(grid.LinkGrid()->GetCellByColID(c, r), whole.link.value(r).value(c)) << "link " << r << "," << c;
            }
        }
    }
    // The sums add what the rows show: W1's 2.68 and 10, W2's settlement negative and alone in
    // its group, W3's sale and return to 0.
    const sellbuy::Filled m = sellbuy::Fill(QLatin1Char('M'), detail, true, 19);
    const int sum = 13;
    // Finds the next subtotal at or below a given row. Starting one row after the previous hit
    // walks through the groups in order, which is how w1 to w4 are found.
    auto subtotal = [&](int from) {
        for (int r = from; r < m.cells.size(); ++r)
            if (m.cells[r][2] == QStringLiteral("小计"))
                return r;
        return -1;
    };
    const int w1 = subtotal(1), w2 = subtotal(w1 + 1), w3 = subtotal(w2 + 1), w4 = subtotal(w3 + 1);
    ASSERT_GT(w4, 0);
    // 2.675 shows as 2.68, and with 10 that makes 12.68. As a double 2.675 lies slightly below its
    // decimal value, so cutting to the nearest binary value would give 2.67.
    EXPECT_EQ(m.cells[w1][sum], QStringLiteral("12.68"));
    // The settlement was entered with positive figures, 2.5 pieces and 2.675, and the fill turns
    // both negative.
    EXPECT_EQ(m.cells[w2][sum], QStringLiteral("-2.68"));
    EXPECT_EQ(m.cells[w2][10], QStringLiteral("-2.5"));
    EXPECT_EQ(m.cells[w3][sum], QStringLiteral("0"));
    EXPECT_EQ(m.cells[w4][sum], QStringLiteral("8.13"));
    // The grand total follows the last subtotal directly, with no row between them.
    EXPECT_EQ(m.cells[w4 + 1][2], QStringLiteral("总计"));
    // The total adds the rounded figures: 12.68 - 2.68 + 0 + 8.13 = 18.13.
    EXPECT_EQ(m.cells[w4 + 1][sum], QStringLiteral("18.13"));
    EXPECT_TRUE(m.link[w1][0].isEmpty()) << "a subtotal row opens no ware";
}

} // namespace
