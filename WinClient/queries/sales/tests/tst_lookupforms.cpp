// The sales lookups as a user reaches them: the program started in the main window on a real
// TarvoServer holding the sales fixture (testkit/SalesFixture.h), each form opened from its menu
// item, an entry or the procedure variable beside a second form of its kind, its dialogs answered,
// its figures read from the grid: the monthly comparison and its chart (printed to a PDF), the
// year/month/day sales with their chart, drill and month check, the lowest prices from the
// statistics list, slow and best sellers with their settings, the discounts and their book, the
// day report's watch list, and the single ware and partner lookup; what a clerk without the cost
// right sees. Screenshots go to $MERX_SHOTS.
#include "BillFormContract.h"
#include "helper_mdiforms.h"
#include "ClientLogin.h"
#include "MainWindow.h"
#include "SalesFixture.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBillDispatch.h"
#include "uBillLinkedQuery.h"
#include "uChartProcs.h"
#include "uEntryProcs.h"
#include "uQueryDetailAccountBook.h"
#include "uQueryDrawBarCompare.h"
#include "uQueryGoodsSaleStat.h"
#include "uQuerySalePreferentialStat.h"
#include "uQuerySingleWareClient.h"
#include "uQueryUnsaleList.h"
#include "uQueryWareSaleStatList.h"
#include "uQueryStockWareInfoEquip.h"
#include "uQueryWareWorkingDayReport.h"
#include "uSalesCharts.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uSelectLeastPriceList.h"
#include "uStringExGrid.h"
#include "uSysIdentity.h"
#include "uSysPublic_Business.h"
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The id that stands for everything when a form is opened: passed in the ware place of the
// comparison it yields the label 全部商品, while a real ware id there yields that ware's name. The
// single lookup's third ware book also receives it as its store.
const QString kAll = QStringLiteral("00000");

// Fixture for the tests below: a server with the sales data, a started client session and its main
// window. Dialogs are answered in two ways. Answers queued with seam::queueAnswer before an action
// are used up in the order queued, and a hook set with seam::onAsk runs while a dialog is being
// asked, which is the moment to read or press something on it. Queue too few or in the wrong order
// and a later dialog gets the wrong answer, hence the checks that pendingAnswers() ends at 0.
class LookupForms : public ::testing::Test
{
protected:
    // A failed ASSERT here makes googletest skip the test body, so the tests use main and session
    // without checking them again. The data and the fiscal year go in before the session starts,
    // so the program finds them at its start.
    void SetUp() override
    {
        fx = testkit::buildSalesFixture(server);
        ASSERT_GT(fx.s3, 0);
        // The fixture's books are 2025's.
        server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'FiscalYear'; INSERT INTO AAAAAFH (Name, Value) VALUES ('FiscalYear', '2025')"));
        session = std::make_unique<testkit::TContractSession>(server, home.path());
        ASSERT_TRUE(session->Start());
        main = qobject_cast<TfrmMainWindow*>(session->Main());
        ASSERT_TRUE(main);
    }
    void TearDown() override
    {
        // The hook goes first: the lambdas set by the tests capture locals of the test body by
        // reference, and those no longer exist here. A dialog asked while the session closes must
        // not reach them.
        seam::onAsk(nullptr);
        session.reset();
    }
    template <class F>
    QList<F*> forms() const
    {
        return salestest::mdiForms<F>(main);
    }
    template <class F>
    F* newest() const
    {
        return salestest::newestMdiForm<F>(main);
    }
    // Looks among the top-level widgets by object name, hidden ones included, so a caller shows
    // the dialog before taking its picture. The first widget with the name decides: if it is of
    // another type the result is null, just as when none is found. It is meant to be called from
    // an onAsk hook, while the dialog exists.
    template <class W>
    static W* dialog(const char* name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(name))
                return qobject_cast<W*>(w);
        return nullptr;
    }
    // Reads a grid figure without its thousands separators, so "1,234.5" gives 1234.5. Blank or
    // non-numeric text gives 0; where a cell has to be blank, the tests check the text from at()
    // instead.
    static double num(const QString& text)
    {
        return QString(text).remove(QLatin1Char(',')).trimmed().toDouble();
    }
    static QString at(TStringExGrid* g, int col, int row) { return g->GetCellByColID(col, row).trimmed(); }
    // First data row whose trimmed cell equals the text. Row 0 is the header and is not searched,
    // which leaves 0 free to mean "not found"; callers assert a result above 0 before using it as
    // a row.
    static int rowOf(TStringExGrid* g, int col, const QString& text)
    {
        for (int r = 1; r < g->RowCount(); ++r)
            if (at(g, col, r) == text)
                return r;
        return 0;
    }
    static void shoot(QWidget* w, const QString& name)
    {
        const QString dir = qEnvironmentVariable("MERX_SHOTS", QDir::tempPath());
        // Pending layout and paint events are handled first, so the picture shows the current
        // state of the widget.
        QCoreApplication::processEvents();
        // QPixmap::save does not create directories, so the target directory has to exist; a
        // picture that can't be written fails the test.
        EXPECT_TRUE(w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }
    // Takes the whole log of dialogs asked so far, even when the first entry already matches, so
    // one action can be checked with it only once. Tests call takeAsked() just before the action
    // to drop earlier entries. An empty text matches a request of the kind whatever it says.
    static bool asked(const QString& kind, const QString& text = QString())
    {
        for (const seam::ModalRequest& r : seam::takeAsked())
            if (r.kind == kind && (text.isEmpty() || r.text == text))
                return true;
        return false;
    }
    // Picks the record of the id in the next picker.
    static void pickInNextPicker(const QString& id)
    {
        // The id is captured by value because the hook outlives this call. It stays in place for
        // later pickers too, so tests replace it for the next record or clear it with
        // onAsk(nullptr). Requests of other kinds are left to the queued answers.
        seam::onAsk([id](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("SelectBasic"))
                return;
            auto* form = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            if (!form)
                return;
            auto choose = [form, &id] {
                for (int row = 1; row < form->MainGrid->RowCount(); ++row)
                    if (form->LinkCell(1, row) == id) {
                        // The row has to be current before the select click, which takes the
                        // grid's current row.
                        form->MainGrid->SetRow(row);
                        form->tbSelectClick();
                        return true;
                    }
                return false;
            };
            // A ware under its class: the class opened first.
            if (!choose() && id.size() > 5) {
                // An id is built from groups of five characters, the parent's id in front: for
                // "0000100002" the level of "00001" is opened and searched again. If the id isn't
                // there either, nothing is selected and the test sees it in the missing result.
                form->ReloadLevel(id.left(id.size() - 5));
                choose();
            }
        });
    }
    // Answer for a period dialog covering the whole fixture year; ok is the dialog's confirmation,
    // and the dates are passed as yyyy-MM-dd text.
    static QVariantMap year2025()
    {
        return {{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-01-01")}, {QStringLiteral("end"), QStringLiteral("2025-12-31")}};
    }
    static QVariantMap ok() { return {{QStringLiteral("ok"), true}}; }

    // Members are destroyed in reverse order of declaration, so the session, declared after the
    // server and the home directory, is gone before the two it was built on, even if TearDown did
    // not get to reset it.
    testkit::TestServer server;
    testkit::TempHome home;
    testkit::SalesFixture fx;
    std::unique_ptr<testkit::TContractSession> session;
    TfrmMainWindow* main = nullptr;
};

TEST_F(LookupForms, TheMonthlyComparisonFromAListAndFromTheAccountForms)
{
    // The company comes from the signed-in session, so it can only be asked for after SetUp has
    // started it.
    const QString company = GetCompanyID();
    // The same form is opened once by entry name with a list of values and once through the
    // procedure variable with typed arguments. Both use the same order: kind, one id, ware,
    // company and three more ids.
    RunEntryProc(QStringLiteral("ShowDrawBarCompare"), {QStringLiteral("S"), kAll, fx.w1, company, kAll, kAll, kAll}, QString());
    TfrmQueryDrawBarCompare* sale = newest<TfrmQueryDrawBarCompare>();
    ASSERT_TRUE(sale);
    ASSERT_TRUE(ShowDrawBarCompareProc);
    // The monthly purchase list passes 'J': it compares as purchases.
    ShowDrawBarCompareProc(QLatin1Char('J'), kAll, kAll, company, kAll, kAll, kAll);
    TfrmQueryDrawBarCompare* buy = newest<TfrmQueryDrawBarCompare>();
    ASSERT_TRUE(buy);
    // Two different pointers show that the second call opened a window of its own and did not turn
    // the sales window into a purchase window.
    ASSERT_NE(buy, sale);
    EXPECT_EQ(forms<TfrmQueryDrawBarCompare>().size(), 2);

    EXPECT_EQ(sale->lblCaption->text(), QStringLiteral("图形比较-销售图形"));
    EXPECT_EQ(sale->WareInfo_Label->text(), QStringLiteral("商 品 : 可乐"));
    EXPECT_EQ(at(sale->MainGrid, 1, 1), QStringLiteral("销售数量"));
    EXPECT_EQ(at(sale->MainGrid, 1, 2), QStringLiteral("销售金额"));
    // Column 2 is January: W1 sold 4 for 60 in March and net 1 for 17 in July.
    struct Cell
    {
        TfrmQueryDrawBarCompare* f;
        // month counts from 1, and line is the grid row: 1 the quantity, 2 the amount.
        int month, line;
        double value;
    };
    // With column 1 taken by the caption, a month stands in column month + 1, so March is read
    // from column 4. W1's July is 2 sold for 32 less 1 returned for 15, which gives 1 and 17. The
    // purchase form has no ware chosen, so its March holds the purchases of the three wares: 25
    // pieces for 230.
    for (const Cell& k : {Cell{sale, 3, 1, 4}, Cell{sale, 3, 2, 60}, Cell{sale, 7, 1, 1}, Cell{sale, 7, 2, 17}, Cell{sale, 5, 2, 0},
                          Cell{buy, 3, 1, 25}, Cell{buy, 3, 2, 230}})
        EXPECT_DOUBLE_EQ(num(at(k.f->MainGrid, k.month + 1, k.line)), k.value) << k.month << "/" << k.line;
    EXPECT_EQ(buy->lblCaption->text(), QStringLiteral("图形比较-进货图形"));
    EXPECT_EQ(buy->WareInfo_Label->text(), QStringLiteral("商 品 : 全部商品"));

    // The amount line chosen, "图形比较" draws its twelve months; the chart prints to a PDF.
    QTemporaryDir tmp;
    const QString pdf = tmp.filePath(QStringLiteral("chart.pdf"));
    QList<double> values;
    QStringList labels;
    QString title;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("TfrmQueryYearChart"))
            return;
        auto* chart = dialog<TfrmQueryYearChart>("frmQueryYearChart");
        if (!chart)
            return;
        // The figures are copied out here because the chart is a dialog: by the time tbGraphClick
        // returns it has ended.
        values = chart->BarValues();
        labels = chart->BarLabels();
        title = chart->ChartTitle();
        chart->show();
        shoot(chart, QStringLiteral("monthly-comparison-chart"));
        // Printing asks for a file name, so the answer has to be queued before the print click.
        seam::queueAnswer(QVariantMap{{QStringLiteral("file"), pdf}});
        chart->tbPrintClick();
    });
    sale->MainGrid->SetRow(2);
    // The select handler is called with the same row the grid was set to, so the form's chosen
    // line and the grid's current row agree on the amount line when the chart is drawn.
    sale->MainGridSelectCell(2);
    sale->tbGraphClick();
    // If the hook was not reached or the dialog not found, the list is still empty; the ASSERT
    // stops the test before values[2] is read out of range. Index 0 is January, so March is 2 and
    // July 6.
    ASSERT_EQ(values.size(), 12);
    EXPECT_DOUBLE_EQ(values[2], 60);
    EXPECT_DOUBLE_EQ(values[6], 17);
    EXPECT_DOUBLE_EQ(values[0], 0);
    EXPECT_EQ(labels.value(0), QStringLiteral("1 月"));
    EXPECT_EQ(labels.value(11), QStringLiteral("12 月"));
    EXPECT_EQ(title, QStringLiteral("月销售比较"));
    // A missing file has size 0, so this fails both when no file was written and when it holds
    // next to nothing.
    EXPECT_GT(QFileInfo(pdf).size(), 1000) << "the chart printed";
    shoot(main, QStringLiteral("monthly-comparison"));
}

// Follows one window from the year to the days of a month and to the bills of a day, with a second
// window opened for July on the way. The year window must keep its own rows meanwhile, since the
// drill starts from them.
TEST_F(LookupForms, YearMonthAndDaySalesWithTheirChartAndDrill)
{
    seam::queueAnswer(ok());   // the filters
    main->RunItem(QStringLiteral("menu_qn_212"));
    TfrmQueryGoodsSaleStat* y = newest<TfrmQueryGoodsSaleStat>();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->windowTitle(), QStringLiteral("商品年销售统计"));
    // March: 50 taken, 80 sold at a cost of 42; July 47 at 28. Twelve month rows.
    struct Row
    {
        int month;
        const char* hk;
        const char* xs;
        const char* cb;
        const char* profit;
        const char* margin;
        const char* share;
    };
    // March's 80 less its cost of 42 leaves 38, and July's 47 less 28 leaves 19. May stands for a
    // month without sales: zeros in the amounts, a blank margin and a share of 0.00%.
    for (const Row& k : {Row{3, "50", "80", "42", "38", "47.5000%", "66.67%"}, Row{7, "0", "47", "28", "19", "40.4255%", "33.33%"},
                         Row{5, "0", "0", "0", "0", "", "0.00%"}}) {
        const int r = rowOf(y->MainGrid, 1, QString::number(k.month));
        // The row number equals the month, so months without sales keep their row. The drill
        // further down relies on this when it sets row 3 for March.
        ASSERT_EQ(r, k.month);
        EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 2, r)), QString::fromLatin1(k.hk).toDouble()) << k.month;
        EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 3, r)), QString::fromLatin1(k.xs).toDouble()) << k.month;
        EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 4, r)), QString::fromLatin1(k.cb).toDouble()) << k.month;
        EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 5, r)), QString::fromLatin1(k.profit).toDouble()) << k.month;
        // Margin is profit over income: 38 / 80 = 47.5000% and 19 / 47 = 40.4255%. Without income
        // there is nothing to divide by and the cell is blank. It is compared as text, so the four
        // decimals count too.
        EXPECT_EQ(at(y->MainGrid, 6, r), QString::fromLatin1(k.margin)) << k.month;
        // The share is of the year's profit, not of its income: 38 of 38 + 19 = 57 is 66.67%,
        // while 80 of 127 would be 62.99%.
        EXPECT_EQ(at(y->MainGrid, 7, r), QString::fromUtf8(k.share)) << k.month;
    }
    // The income over the seven months up to July, the last with sales.
    EXPECT_EQ(y->edtAvgBillTotal->text(), QStringLiteral("18.14"));
    EXPECT_EQ(y->edtWare->text(), QStringLiteral("所有商品"));
    shoot(main, QStringLiteral("goods-sale-year"));

    // The chart: twelve bars, March 80 and July 47.
    QList<double> bars;
    QString title;
    // Drops the requests logged so far, so that later checks see only what the chart clicks ask.
    seam::takeAsked();
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("TfrmQueryYMDsale"))
            return;
        if (auto* c = dialog<TfrmQueryYMDsale>("frmQueryYMDsale")) {
            bars = c->BarValues();
            title = c->ChartTitle();
            c->show();
            shoot(c, QStringLiteral("goods-sale-chart"));
        }
    });
    y->tbGraphClick();
    ASSERT_EQ(bars.size(), 12);
    EXPECT_DOUBLE_EQ(bars[2], 80);
    EXPECT_DOUBLE_EQ(bars[6], 47);
    EXPECT_EQ(title, QStringLiteral("销售收入 年报 统计"));
    // An income that is no number: no chart.
    y->MainGrid->SetCellByColID(3, 1, QStringLiteral("abc"));
    seam::takeAsked();
    y->tbGraphClick();
    EXPECT_FALSE(asked(QStringLiteral("TfrmQueryYMDsale")));
    seam::onAsk(nullptr);

    // A month 13 is refused with its message and asked again; then July's days, beside the year.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("month"), QStringLiteral("13")}});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("month"), QStringLiteral("7")}, {QStringLiteral("showZero"), false}});
    seam::queueAnswer(ok());
    seam::takeAsked();
    main->RunItem(QStringLiteral("menu_qn_213"));
    EXPECT_TRUE(asked(QStringLiteral("ShowMsg"), QStringLiteral("请输入正确的月！")));
    TfrmQueryGoodsSaleStat* m = newest<TfrmQueryGoodsSaleStat>();
    ASSERT_TRUE(m);
    ASSERT_NE(m, y);
    EXPECT_EQ(m->Kind, QLatin1Char('M'));
    EXPECT_EQ(m->edtDate->text(), QStringLiteral("2025年7月"));
    const int d10 = rowOf(m->MainGrid, 1, QStringLiteral("2025-07-10")), d12 = rowOf(m->MainGrid, 1, QStringLiteral("2025-07-12"));
    ASSERT_GT(d10, 0);
    ASSERT_GT(d12, 0);
    // The month's two days, 62 sold and 15 returned, add up to the 47 the year window shows for
    // July.
    EXPECT_DOUBLE_EQ(num(at(m->MainGrid, 3, d10)), 62);
    EXPECT_DOUBLE_EQ(num(at(m->MainGrid, 3, d12)), -15);
    // A return takes its cost back as well: July's 28 is the 36 of the 10th less these 8.
    EXPECT_DOUBLE_EQ(num(at(m->MainGrid, 4, d12)), -8);

    // Drilling into March of the year asks the month dialog with March, not the current period.
    int shownMonth = 0;
    // Records the month the dialog is offered with, not the one answered. Since the queued answer
    // is March too, the result alone could not tell whether the drill passed the right month on.
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("SelectGoodsSaleCondition"))
            shownMonth = r.extra.value(QStringLiteral("month")).toInt();
    });
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("month"), QStringLiteral("3")}, {QStringLiteral("showZero"), true}});
    // Row 3 is March, as the year lists the months in order from row 1.
    y->MainGrid->SetRow(3);
    y->DrillDown();
    EXPECT_EQ(shownMonth, 3);
    // The drill changes the kind of this window and loads it anew instead of opening another; y
    // goes on pointing to the same form, now showing days.
    EXPECT_EQ(y->Kind, QLatin1Char('M'));
    const int d5 = rowOf(y->MainGrid, 1, QStringLiteral("2025-03-05"));
    ASSERT_GT(d5, 0);
    EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 3, d5)), 80);
    EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 2, d5)), 50);
    // Drilling into that day: its bill with the cash taken and what is left to invoice.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QStringLiteral("2025-03-05")}});
    y->MainGrid->SetRow(d5);
    y->DrillDown();
    EXPECT_EQ(y->Kind, QLatin1Char('D'));
    EXPECT_EQ(at(y->MainGrid, 9, 1), QStringLiteral("甲客户"));
    // The 50 that the day row showed as taken came in as cash, so the bank column stays at 0.
    EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 10, 1)), 50) << "cash";
    EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 11, 1)), 0) << "bank";
    EXPECT_EQ(at(y->MainGrid, 13, 1), QStringLiteral("80")) << "an amount, with the amount's decimals";
    seam::onAsk(nullptr);
    // An answer left over would mean that one of the expected dialogs was not asked.
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

// The counterpart of the year view, where a month without sales still has its row of zeros: a
// month without bills has no days to list, even with showZero set.
TEST_F(LookupForms, AMonthWithoutBillsListsNoDay)
{
    // May had no bill: with the zero rows asked for, still no row, and none dated today.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("month"), QStringLiteral("5")}, {QStringLiteral("showZero"), true}});
    seam::queueAnswer(ok());
    main->RunItem(QStringLiteral("menu_qn_213"));
    TfrmQueryGoodsSaleStat* m = newest<TfrmQueryGoodsSaleStat>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Kind, QLatin1Char('M'));
    EXPECT_EQ(m->edtDate->text(), QStringLiteral("2025年5月"));
    EXPECT_TRUE(at(m->MainGrid, 1, 1).isEmpty()) << at(m->MainGrid, 1, 1).toStdString();
    // 0 is rowOf's "not found": no row carries today's date in place of a missing one.
    EXPECT_EQ(rowOf(m->MainGrid, 1, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))), 0);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(LookupForms, AClerkWithoutTheCostRightSeesNoCostOrMargin)
{
    // The restricted rights hold while this object lives, so it is created before the form is
    // opened and loads its figures.
    testkit::OperatorRights rights({{445, 1}});
    seam::queueAnswer(ok());
    main->RunItem(QStringLiteral("menu_qn_212"));
    TfrmQueryGoodsSaleStat* y = newest<TfrmQueryGoodsSaleStat>();
    ASSERT_TRUE(y);
    // The income and the money taken are still there in March's row, which shows that the blanks
    // below come from the missing right and not from an empty row.
    EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 3, 3)), 80);
    EXPECT_DOUBLE_EQ(num(at(y->MainGrid, 2, 3)), 50);
    // Profit, margin and share are blanked along with the cost in column 4: with the income of 80
    // visible, a profit of 38 would give the cost of 42 away.
    for (int c : {4, 5, 6, 7})
        EXPECT_TRUE(at(y->MainGrid, c, 3).isEmpty()) << c;
}

TEST_F(LookupForms, TheLowestPricesFromTheStatisticsList)
{
    seam::queueAnswer(ok());
    seam::queueAnswer(year2025());
    seam::queueAnswer(ok());
    RunEntryProc(QStringLiteral("ShowQueryWareSaleStatList"), {431, QStringLiteral("S"), fx.w1}, QString());
    TfrmQueryWareSaleStatList* list = newest<TfrmQueryWareSaleStatList>();
    ASSERT_TRUE(list);
    // The price list is opened for the grid's current row. A missing W1 would give row 0, the
    // header.
    list->MainGrid->SetRow(rowOf(list->MainGrid, 1, QStringLiteral("W1")));
    QStringList rows;
    QString caption;
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("TfrmSelectLeastPriceList"))
            return;
        if (auto* d = dialog<TfrmSelectLeastPriceList>("frmSelectLeastPriceList")) {
            caption = d->windowTitle();
            // The grid has more rows than prices, so reading stops at the first row without a
            // number in column 0.
            for (int row = 1; row < d->MainGrid->RowCount() && !at(d->MainGrid, 0, row).isEmpty(); ++row)
                rows << at(d->MainGrid, 1, row) + QLatin1Char(' ') + at(d->MainGrid, 2, row) + QLatin1Char(' ') + at(d->MainGrid, 3, row);
            d->show();
            shoot(d, QStringLiteral("lowest-prices"));
            // "查看凭证" opens the row's bill for viewing; the empty row below opens nothing.
            d->MainGrid->SetRow(3);
            d->tbEditClick();
            d->MainGrid->SetRow(1);
            d->tbEditClick();
        }
    });
    QList<std::tuple<int, int, QChar>> opened;
    const TOpenBillProc kept = OpenBillProc;
    OpenBillProc = [&opened](QWidget*, int BillType, int BillID, QChar, QChar Mode, int, const TBillCallback&) {
        opened << std::tuple{BillType, BillID, Mode};
        return true;
    };
    list->tbPriceClick();
    OpenBillProc = kept;
    // Exactly one entry: the blank row opened nothing, and row 1 opened the March bill in mode
    // 'I'.
    EXPECT_EQ(opened, (QList<std::tuple<int, int, QChar>>{{115, int(fx.s1), QLatin1Char('I')}}));
    EXPECT_EQ(caption, QStringLiteral("最低售价列表"));
    // One row per sale of W1, the lower price first: 15 in March, then 16 in July. The return of
    // 2025-07-12 is not among them.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("甲客户 2025-03-05 15"), QStringLiteral("乙客户 2025-07-10 16")}));
}

// Finds the percentage column by its caption, because the number of columns depends on the account
// set and on the chosen base, so a fixed index would not hold. Returns -1 if the caption is
// missing.
int percentColumn(TfrmQueryUnsaleList* f)
{
    for (int c = 0; c < f->Columns.size(); ++c)
        if (f->Columns[c].first == QStringLiteral("销售数据|销售（％）"))
            return c;
    return -1;
}

TEST_F(LookupForms, SlowAndBestSellersWithTheirSettings)
{
    // No settings: slow sellers beside "上期库存+本期进货", every ware at most 100 % of it.
    seam::queueAnswer(year2025());
    // The store is chosen in a picker and therefore comes from the hook, while the period is
    // answered from the queue.
    pickInNextPicker(fx.store);
    main->RunItem(QStringLiteral("menu_qn_167"));
    TfrmQueryUnsaleList* slow = newest<TfrmQueryUnsaleList>();
    ASSERT_TRUE(slow);
    // With no stored settings the form starts with base 'E'; the query below switches it to 'B'.
    EXPECT_EQ(slow->Base, QLatin1Char('E'));
    EXPECT_EQ(slow->Ktype_Label->text(), QStringLiteral("当前仓库：总仓"));
    EXPECT_EQ(slow->Columns.size(), 11) << "15 less the four reference columns the account set does not keep";
    // W3 in row 3 means that all three wares are listed, as a limit of 100 % excludes none of
    // them.
    EXPECT_EQ(rowOf(slow->MainGrid, 1, QStringLiteral("W3")), 3);
    shoot(slow, QStringLiteral("slow-sellers"));

    // 30 % of the period's purchases: W2 and W3 sold 20 %, W1 50 %.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("base"), QStringLiteral("B")}, {QStringLiteral("percent"), 30},
                                  {QStringLiteral("discount"), 0}});
    slow->tbQueryClick();
    // The base determines the last column, which now holds the purchases the percentages are taken
    // of.
    EXPECT_EQ(slow->Columns.last().first, QStringLiteral("进货"));
    // W1 sold 5 of 10 purchased, which is 50 % and above the limit of 30, so it drops out of the
    // slow sellers; W2 and W3 with 20 % stay.
    EXPECT_EQ(rowOf(slow->MainGrid, 1, QStringLiteral("W1")), 0);
    EXPECT_GT(rowOf(slow->MainGrid, 1, QStringLiteral("W2")), 0);
    EXPECT_DOUBLE_EQ(num(at(slow->MainGrid, percentColumn(slow), rowOf(slow->MainGrid, 1, QStringLiteral("W3")))), 20);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'UNSALENAME'")).toString(), QStringLiteral("B"));
    // The dialog works in percent but the setting is stored as a fraction: 30 becomes 0.3.
    EXPECT_DOUBLE_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'UNSALEPERCENT'")).toDouble(), 0.3);

    // Best sellers beside: their own settings.
    seam::queueAnswer(year2025());
    pickInNextPicker(fx.store);
    main->RunItem(QStringLiteral("menu_qn_478"));
    TfrmQueryUnsaleList* best = newest<TfrmQueryUnsaleList>();
    ASSERT_TRUE(best);
    ASSERT_NE(best, slow);
    EXPECT_EQ(best->windowTitle(), QStringLiteral("畅销商品统计表【2025-01-01-2025-12-31】"));
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("base"), QStringLiteral("B")}, {QStringLiteral("percent"), 30},
                                  {QStringLiteral("discount"), 0}});
    best->tbQueryClick();
    // The same limit read the other way round: only W1 with its 50 % reaches 30, so the second row
    // is blank.
    EXPECT_EQ(at(best->MainGrid, 1, 1), QStringLiteral("W1"));
    EXPECT_TRUE(at(best->MainGrid, 1, 2).isEmpty());
    EXPECT_DOUBLE_EQ(num(at(best->MainGrid, percentColumn(best), 1)), 50);
    // The last column is the base of the percentage: 5 sold of these 10 give the 50 checked above.
    EXPECT_DOUBLE_EQ(num(at(best->MainGrid, int(best->Columns.size()) - 1, 1)), 10) << "the period's purchases";
    EXPECT_DOUBLE_EQ(num(at(best->MainGrid, 6, 1)), 5) << "sold";
    shoot(main, QStringLiteral("best-sellers"));
    seam::onAsk(nullptr);
}

TEST_F(LookupForms, DiscountsPerClientAndDepartmentAndTheirBook)
{
    QVariantList book;
    // The entry of the account book is replaced by a recorder, so a drill leaves its argument list
    // in book and opens no window. Each drill overwrites the list of the one before.
    SetEntryProc(QStringLiteral("ShowQueryDetailAccountBook"), [&book](const QVariantList& a) {
        book = a;
        return QVariant();
    });
    seam::queueAnswer(ok());
    seam::queueAnswer(year2025());
    main->RunItem(QStringLiteral("menu_qn_191"));
    TfrmQuerySalePreferentialStat* clients = newest<TfrmQuerySalePreferentialStat>();
    ASSERT_TRUE(clients);
    EXPECT_EQ(clients->windowTitle(), QStringLiteral("单位销售优惠统计【日期:2025-01-01至2025-12-31】"));
    EXPECT_EQ(clients->lblClientInfo->text(), QStringLiteral("单  位：(所有)"));
    // A 65 with tax, 5 off, 60 to receive; B was never discounted.
    EXPECT_EQ(at(clients->MainGrid, 2, 1), QStringLiteral("甲客户"));
    // The 65 is the March bill of 80 less the return of 15; with the 5 discount, 60 remain to be
    // received.
    EXPECT_EQ(at(clients->MainGrid, 3, 1), QStringLiteral("65"));
    EXPECT_EQ(at(clients->MainGrid, 4, 1), QStringLiteral("5"));
    EXPECT_EQ(at(clients->MainGrid, 5, 1), QStringLiteral("60"));
    EXPECT_TRUE(at(clients->MainGrid, 0, 2).isEmpty());
    // The row count says nothing about the results: one client is listed, and the rest of the 28
    // rows are padding. The tests therefore look for the first blank row.
    EXPECT_EQ(clients->MainGrid->RowCount(), 28);

    seam::queueAnswer(ok());
    seam::queueAnswer(year2025());
    main->RunItem(QStringLiteral("menu_qn_198"));
    TfrmQuerySalePreferentialStat* depts = newest<TfrmQuerySalePreferentialStat>();
    ASSERT_TRUE(depts);
    ASSERT_NE(depts, clients);
    EXPECT_EQ(at(depts->MainGrid, 2, 1), QStringLiteral("销售部"));
    // 142 is 80 + 62, the two sales bills; the 15 of the return is not taken off here, unlike in
    // the client's figure.
    EXPECT_EQ(at(depts->MainGrid, 3, 1), QStringLiteral("142"));
    depts->MainGrid->SetRow(1);
    depts->Drill();
    // The size is asserted first because the checks below index into the list. The kind in place 1
    // goes with the place of the id: 'J' with the department in 8, 'F' with the client in 5.
    ASSERT_EQ(book.size(), 13);
    EXPECT_EQ(book[1].toString(), QStringLiteral("J"));
    EXPECT_EQ(book[8].toString(), fx.department);

    clients->MainGrid->SetRow(1);
    clients->Drill();
    EXPECT_EQ(book[1].toString(), QStringLiteral("F"));
    EXPECT_EQ(book[5].toString(), fx.a);

    // July had no discounts: an empty list whose book button is off.
    seam::queueAnswer(ok());
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-07-01")},
                                  {QStringLiteral("end"), QStringLiteral("2025-07-31")}});
    clients->tbQueryClick();
    EXPECT_TRUE(at(clients->MainGrid, 0, 1).isEmpty());
    EXPECT_FALSE(clients->tbDetail->isEnabled());
    shoot(main, QStringLiteral("discounts"));

    // A period the server refuses: the message, and the grid stays empty.
    seam::queueAnswer(ok());
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-13-01")},
                                  {QStringLiteral("end"), QStringLiteral("2025-12-31")}});
    seam::queueAnswer(QStringLiteral("myok"));
    seam::takeAsked();
    depts->tbQueryClick();
    EXPECT_TRUE(asked(QStringLiteral("ShowMsg"), QStringLiteral("查询销售优惠信息发生错误，请与开发商联系！")));
    // The department window had a row before, so a blank row 1 shows that the failed query cleared
    // the old figures instead of leaving them under the new period.
    EXPECT_TRUE(at(depts->MainGrid, 0, 1).isEmpty());
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(LookupForms, TheDayReportsWatchList)
{
    // A first use: the message, and the totals alone.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::takeAsked();
    main->RunItem(QStringLiteral("menu_qn_280"));
    TfrmQueryWareWorkingDayReport* r = newest<TfrmQueryWareWorkingDayReport>();
    ASSERT_TRUE(r);
    EXPECT_TRUE(asked(QStringLiteral("ShowMsg"), QStringLiteral("初次使用，请先添加数据!")));
    EXPECT_EQ(at(r->MainGrid, 1, 1), QStringLiteral("进货"));
    // With nothing watched the sales row stands in row 4; once a ware is watched it moves up to
    // row 3, as the list further down shows.
    EXPECT_EQ(at(r->MainGrid, 1, 4), QStringLiteral("销售"));
    EXPECT_EQ(at(r->MainGrid, 3, 4), QStringLiteral("所有商品"));

    seam::queueAnswer(year2025());
    // The list is still empty, so the reload after the date dialog brings the first use's message
    // once more and needs a second answer.
    seam::queueAnswer(QStringLiteral("myok"));
    r->tbDateClick();
    EXPECT_DOUBLE_EQ(num(at(r->MainGrid, 7, 1)), 230);
    EXPECT_DOUBLE_EQ(num(at(r->MainGrid, 7, 4)), 127);

    // W1's sales watched: listed under the sales alone.
    seam::queueAnswer(2);
    pickInNextPicker(fx.w1);
    r->Work(QLatin1Char('A'));
    seam::onAsk(nullptr);
    QStringList items;
    for (int row = 1; row <= 5; ++row)
        items << at(r->MainGrid, 1, row) + QLatin1Char('/') + at(r->MainGrid, 3, row);
    EXPECT_EQ(items, (QStringList{QStringLiteral("进货/所有商品"), QStringLiteral("进货小计/"), QStringLiteral("销售/所有商品"), QStringLiteral("/可乐"),
                                  QStringLiteral("销售小计/")}));
    EXPECT_DOUBLE_EQ(num(at(r->MainGrid, 6, 4)), 5);
    // The subtotal adds up the watched wares and not the section: 77 is W1 alone, while the row
    // 所有商品 had 127 for the period.
    EXPECT_DOUBLE_EQ(num(at(r->MainGrid, 7, 5)), 77);
    shoot(main, QStringLiteral("day-report"));

    // The section rows carry no ware: removing them removes nothing; W1's row removes its watch.
    seam::queueAnswer(QStringLiteral("myok"));
    // Row 3 is the sales section's own row, as the list above shows. One dialog is answered and
    // the watch is still stored afterwards.
    r->MainGrid->SetRow(3);
    r->Work(QLatin1Char('D'));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_ware_watch")).toInt(), 1);
    seam::queueAnswer(QStringLiteral("myok"));
    // The first answer confirms the deletion. The second is for the first use's message, which
    // comes back because the list is empty again.
    seam::queueAnswer(QStringLiteral("myok"));
    r->MainGrid->SetRow(4);
    r->Work(QLatin1Char('D'));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_ware_watch")).toInt(), 0);
}

// Three watches in two sections: first that each ware's row shows the figures of the section it
// was added to, then that a selection of several rows is removed in one go.
TEST_F(LookupForms, EachWatchedWareStaysInItsSectionAndSelectedRowsGoTogether)
{
    seam::queueAnswer(QStringLiteral("myok"));
    main->RunItem(QStringLiteral("menu_qn_280"));
    TfrmQueryWareWorkingDayReport* r = newest<TfrmQueryWareWorkingDayReport>();
    ASSERT_TRUE(r);
    seam::queueAnswer(year2025());
    seam::queueAnswer(QStringLiteral("myok"));
    r->tbDateClick();
    // W3 is watched for its purchases although it sold too; W1 and W2 for their sales.
    for (const auto& [ware, option] : {std::pair{fx.w3, 1}, std::pair{fx.w1, 2}, std::pair{fx.w2, 2}}) {
        seam::queueAnswer(option);
        pickInNextPicker(ware);
        ASSERT_TRUE(r->Work(QLatin1Char('A'))) << ware.toStdString();
    }
    seam::onAsk(nullptr);
    const int w3 = rowOf(r->MainGrid, 3, QStringLiteral("薯片")), sales = rowOf(r->MainGrid, 1, QStringLiteral("销售"));
    ASSERT_GT(w3, 0);
    EXPECT_LT(w3, sales) << "in the purchase section";
    // W3's purchases of 100 are told apart from its sales, which come to 30: July's 47 less W1's
    // 17.
    EXPECT_DOUBLE_EQ(num(at(r->MainGrid, 7, w3)), 100) << "its purchases, not its sales";
    EXPECT_EQ(rowOf(r->MainGrid, 3, QStringLiteral("薯片")), w3) << "listed once";
    shoot(main, QStringLiteral("day-report-three"));

    // The three ware rows selected, with a section row between them: one question, three removals.
    for (const QString& name : {QStringLiteral("薯片"), QStringLiteral("可乐"), QStringLiteral("雪碧")})
        r->MainGrid->SetRowSelected(rowOf(r->MainGrid, 3, name), true);
    // The selected section row has no watch behind it; it must neither stop the deletion nor add a
    // question of its own.
    r->MainGrid->SetRowSelected(sales, true);
    r->MainGrid->SetRow(w3);
    seam::queueAnswer(QStringLiteral("myok"));
    seam::queueAnswer(QStringLiteral("myok"));   // the first use's message once none is left
    seam::takeAsked();
    EXPECT_TRUE(r->Work(QLatin1Char('D')));
    int questions = 0;
    // Counted by text, because the first use's message also lands in the log once the last watch
    // is gone. A deletion asking per row would give 3.
    for (const seam::ModalRequest& q : seam::takeAsked())
        questions += q.text == QStringLiteral("数据删除后不能恢复，确信要删除所选择的数据吗？");
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM tv_ware_watch")).toInt(), 0);
}

TEST_F(LookupForms, TwoDayReportsBesideEachOtherKeepTheirOwnPeriodsAndFigures)
{
    // The year in the first, July in the second; both first uses.
    seam::queueAnswer(QStringLiteral("myok"));
    // Opening the second report with the first still there brings the first use's message again,
    // as the watch list is still empty; each window therefore needs its own answers for opening
    // and for its date dialog.
    main->RunItem(QStringLiteral("menu_qn_280"));
    TfrmQueryWareWorkingDayReport* year = newest<TfrmQueryWareWorkingDayReport>();
    ASSERT_TRUE(year);
    seam::queueAnswer(year2025());
    seam::queueAnswer(QStringLiteral("myok"));
    year->tbDateClick();
    seam::queueAnswer(QStringLiteral("myok"));
    main->RunItem(QStringLiteral("menu_qn_280"));
    TfrmQueryWareWorkingDayReport* july = newest<TfrmQueryWareWorkingDayReport>();
    ASSERT_TRUE(july);
    ASSERT_NE(july, year);
    EXPECT_EQ(forms<TfrmQueryWareWorkingDayReport>().size(), 2);
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("start"), QStringLiteral("2025-07-01")},
                                  {QStringLiteral("end"), QStringLiteral("2025-07-31")}});
    seam::queueAnswer(QStringLiteral("myok"));
    july->tbDateClick();

    // W1's sales watched from the year's report; the July report sees the shared list once it
    // reloads, each with its own period's figures: the year 5 for 77, July 2 - 1 for 32 - 15.
    seam::queueAnswer(2);
    pickInNextPicker(fx.w1);
    ASSERT_TRUE(year->Work(QLatin1Char('A')));
    seam::onAsk(nullptr);
    // PostRefresh only posts the reload, so the events have to be processed before the grid shows
    // it.
    july->PostRefresh();
    QCoreApplication::processEvents();
    struct Expect
    {
        TfrmQueryWareWorkingDayReport* r;
        const char* time;
        double buyAmount, saleQuantity, saleAmount, w1Quantity, w1Amount;
    };
    // July has no purchases, so its first row is 0. Its sales are 2 pieces for 47, of which W1 has
    // 2 - 1 = 1 for 32 - 15 = 17, leaving 1 piece for 30 to the other ware. The year adds March's
    // 6 pieces for 80, which makes 8 for 127.
    for (const Expect& k : {Expect{year, "时间：2025-01-01至2025-12-31", 230, 8, 127, 5, 77}, Expect{july, "时间：2025-07-01至2025-07-31", 0, 2, 47, 1, 17}}) {
        const std::string which = k.r == year ? "year" : "july";
        EXPECT_EQ(k.r->Time_Label->text(), QString::fromUtf8(k.time)) << which;
        EXPECT_DOUBLE_EQ(num(at(k.r->MainGrid, 7, 1)), k.buyAmount) << which;
        EXPECT_EQ(at(k.r->MainGrid, 1, 3), QStringLiteral("销售")) << which;
        EXPECT_DOUBLE_EQ(num(at(k.r->MainGrid, 6, 3)), k.saleQuantity) << which;
        EXPECT_DOUBLE_EQ(num(at(k.r->MainGrid, 7, 3)), k.saleAmount) << which;
        EXPECT_EQ(at(k.r->MainGrid, 3, 4), QStringLiteral("可乐")) << which;
        EXPECT_DOUBLE_EQ(num(at(k.r->MainGrid, 6, 4)), k.w1Quantity) << which;
        EXPECT_DOUBLE_EQ(num(at(k.r->MainGrid, 7, 4)), k.w1Amount) << which;
        EXPECT_EQ(at(k.r->MainGrid, 1, 5), QStringLiteral("销售小计")) << which;
    }
    main->findChild<QMdiArea*>()->tileSubWindows();
    shoot(main, QStringLiteral("two-day-reports"));

    // The July report's refresh leaves the year's figures and period alone.
    year->MainGrid->SetCellByColID(7, 4, QStringLiteral("kept"));
    july->PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_EQ(at(year->MainGrid, 7, 4), QStringLiteral("kept"));
    EXPECT_EQ(year->DateFrom, QStringLiteral("2025-01-01"));
    EXPECT_EQ(july->DateFrom, QStringLiteral("2025-07-01"));
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(LookupForms, SingleWareAndPartnerLookup)
{
    main->RunItem(QStringLiteral("menu_qn_144"));
    TfrmQuerySingleWareClient* ware = newest<TfrmQuerySingleWareClient>();
    ASSERT_TRUE(ware);
    EXPECT_FALSE(ware->tbDetail1->isEnabled());
    pickInNextPicker(fx.w1);
    // The name is typed into the field first, as a user would, and the picker then settles the
    // record by its id.
    ware->edtWare->setText(QStringLiteral("可乐"));
    ware->Choose();
    // Sale prices newest first, an empty numbered row, then the purchase price.
    QStringList rows;
    // Column 0 is the running number, which the separating row carries too; that is why row 3
    // reads as a number followed by two blanks.
    for (int r = 1; r <= 4; ++r)
        rows << at(ware->MainGrid, 0, r) + QLatin1Char(' ') + at(ware->MainGrid, 1, r) + QLatin1Char(' ') + at(ware->MainGrid, 2, r);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1 售价 16"), QStringLiteral("2 售价 15"), QStringLiteral("3  "), QStringLiteral("4 进价 8")}));
    // 10 purchased less the 5 sold net of the return.
    EXPECT_EQ(ware->lblStockCount->text(), QStringLiteral("库存数量：5"));
    EXPECT_TRUE(ware->tbDetail1->isEnabled());

    main->RunItem(QStringLiteral("menu_qn_151"));
    TfrmQuerySingleWareClient* client = newest<TfrmQuerySingleWareClient>();
    ASSERT_TRUE(client);
    ASSERT_NE(client, ware);
    pickInNextPicker(fx.a);
    client->Choose();
    seam::onAsk(nullptr);
    // What A still owes: 60 to receive after discount and return, less the 50 paid in cash in
    // March.
    EXPECT_EQ(client->lblStockCount->text(), QStringLiteral("应收款:10"));
    EXPECT_FALSE(at(client->MainGrid, 3, 1).isEmpty()) << "the bill type's name";
    EXPECT_EQ(at(client->MainGrid, 1, 1), QStringLiteral("2025-07-12")) << "newest first";
    shoot(main, QStringLiteral("single-lookup"));

    // Without the cost right the purchase price and amount are blank.
    testkit::OperatorRights rights({{453, 1}});
    ware->TryApplyFilter();
    ware->PostRefresh();
    QCoreApplication::processEvents();
    EXPECT_TRUE(at(ware->MainGrid, 2, 4).isEmpty());
    EXPECT_TRUE(at(ware->MainGrid, 7, 4).isEmpty());
    EXPECT_EQ(at(ware->MainGrid, 2, 1), QStringLiteral("16"));
}


// Every row of a grid down to its first blank one, its cells joined with '|'.
QStringList gridRows(TStringExGrid* g, int columns)
{
    QStringList out;
    for (int r = 1; r < g->RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << g->GetCellByColID(c, r).trimmed();
        // Blank means blank in the columns asked for: a row with text only beyond them would end
        // the list as well.
        if (cells.join(QString()).isEmpty())
            break;
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

TEST_F(LookupForms, TheSingleLookupsButtonsOpenTheSpreadAndTheBooksOfTheChoice)
{
    main->RunItem(QStringLiteral("menu_qn_144"));
    TfrmQuerySingleWareClient* ware = newest<TfrmQuerySingleWareClient>();
    ASSERT_TRUE(ware);
    main->RunItem(QStringLiteral("menu_qn_151"));
    TfrmQuerySingleWareClient* client = newest<TfrmQuerySingleWareClient>();
    ASSERT_TRUE(client);
    ASSERT_NE(client, ware);
    // Nothing chosen: every button is off, and a click opens nothing.
    for (TfrmQuerySingleWareClient* f : {ware, client})
        for (QAction* a : {f->tbDistribution, f->tbEditBill, f->tbDetail1, f->tbDetail2, f->tbDetail3}) {
            // QAction::trigger does nothing on a disabled action, so the clicks prove that no
            // window opens while the buttons are off. The events are processed afterwards to let a
            // posted opening show itself.
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
            a->trigger();
        }
    QCoreApplication::processEvents();
    EXPECT_TRUE(forms<TfrmQueryDetailAccountBook>().isEmpty());
    pickInNextPicker(fx.w1);
    ware->Choose();
    pickInNextPicker(fx.a);
    client->Choose();
    seam::onAsk(nullptr);

    // 库存分布: W1's stores, under its name.
    QString label;
    QStringList spread;
    seam::takeAsked();
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("QueryForm"))
            return;
        // The kind "QueryForm" does not name a particular dialog, so the object name decides
        // whether this is the store spread.
        if (auto* d = dialog<TfrmQueryStockWareInfoEquip>("frmQueryStockWareInfoEquip")) {
            label = d->LabelName->text().trimmed();
            spread = gridRows(d->MainGrid, 3);
            d->show();
            shoot(d, QStringLiteral("single-lookup-spread"));
        }
    });
    ASSERT_TRUE(ware->tbDistribution->isEnabled());
    ware->tbDistribution->trigger();
    seam::onAsk(nullptr);
    EXPECT_EQ(label, QStringLiteral("商品名称：【可乐】"));
    // The first row is the total over the stores, marked in its number column, and the rows below
    // it split the 5 by store.
    EXPECT_EQ(spread, (QStringList{QStringLiteral("1 ☆|全部仓库|5"), QStringLiteral("2|总仓|5")}));

    // The three books of each mode open in the main window, each for the chosen ware or partner.
    const QString company = GetCompanyID();
    struct Book
    {
        TfrmQuerySingleWareClient* f;
        QAction* button;
        char kind;
        QString account, ware, client, store;
        QStringList dates;   // of the book's rows: the bills of the choice
    };
    const QString p1 = QStringLiteral("2025-03-02"), s1 = QStringLiteral("2025-03-05"), s2 = QStringLiteral("2025-07-10"),
                  r1 = QStringLiteral("2025-07-12");
    // The dates tell the kinds apart. For W1, 'I' has the purchase, 'S' the sales and the return,
    // and 'P' all four movements. For the partner, 'S' has a row per ware line, so the March bill
    // with its two wares appears twice, while 'B' has one row per bill and lists it once.
    const Book books[] = {
        {ware, ware->tbDetail1, 'I', ACCOUNT_STOCK_GOODS_ID, fx.w1, QString(), QString(), {p1}},
        {ware, ware->tbDetail2, 'S', ACCOUNT_STOCK_GOODS_ID, fx.w1, QString(), QString(), {s1, s2, r1}},
        {ware, ware->tbDetail3, 'P', ACCOUNT_STOCK_GOODS_ID, fx.w1, QString(), kAll, {p1, s1, s2, r1}},
        // A bought nothing; sold W1 and W2 on S1 and returned W1.
        {client, client->tbDetail1, 'I', ACCOUNT_PAYOUT_ARREAR_ID, QString(), fx.a, QString(), {}},
        {client, client->tbDetail2, 'S', ACCOUNT_PAYOUT_ARREAR_ID, QString(), fx.a, QString(), {s1, s1, r1}},
        {client, client->tbDetail3, 'B', ACCOUNT_PAYOUT_ARREAR_ID, QString(), fx.a, QString(), {s1, r1}},
    };
    for (const Book& k : books) {
        const std::string name = (k.f == ware ? "ware " : "client ") + k.button->text().toStdString();
        ASSERT_TRUE(k.button->isEnabled()) << name;
        // The period dialog comes up anew with each book, so one answer is queued per click.
        seam::queueAnswer(year2025());
        k.button->trigger();
        QCoreApplication::processEvents();
        TfrmQueryDetailAccountBook* book = newest<TfrmQueryDetailAccountBook>();
        ASSERT_TRUE(book) << name;
        EXPECT_EQ(book->Kind, QLatin1Char(k.kind)) << name;
        EXPECT_EQ(book->Module, 453) << name;
        EXPECT_EQ(book->AccountID, k.account) << name;
        EXPECT_EQ(book->WareID, k.ware) << name;
        EXPECT_EQ(book->ClientID, k.client) << name;
        EXPECT_EQ(book->StoreID, k.store) << name;
        EXPECT_TRUE(book->StaffID.isEmpty() && book->DeptID.isEmpty()) << name;
        EXPECT_EQ(book->CompanyID, company) << name;
        EXPECT_EQ(book->DateFrom, QStringLiteral("2025-01-01")) << name;
        QStringList dates;
        // Two columns are read, the number and the date; the second field after the split is the
        // date.
        for (const QString& row : gridRows(book->MainGrid, 2))
            dates << row.section(QLatin1Char('|'), 1, 1);
        EXPECT_EQ(dates, k.dates) << name;
        if (k.kind == 'I' && k.f == ware)
            shoot(main, QStringLiteral("single-lookup-book"));
    }
    // Six clicks, six windows: a book does not replace the one opened before it.
    EXPECT_EQ(forms<TfrmQueryDetailAccountBook>().size(), 6);
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(LookupForms, APartnersBillOpensOnlyFromTheOperatorsOwnCompany)
{
    // The second company is added before the form is opened, so that the form's company list can
    // offer it.
    server.sql(QStringLiteral("INSERT INTO AAAAACD (SelfID, ParentID, LongName, IsHeadQuarter) VALUES ('00099', '00000', '别的公司', 0)"));
    main->RunItem(QStringLiteral("menu_qn_151"));
    TfrmQuerySingleWareClient* f = newest<TfrmQuerySingleWareClient>();
    ASSERT_TRUE(f);
    pickInNextPicker(fx.a);
    f->Choose();
    seam::onAsk(nullptr);
    // The fixture's company is the head office: its list also offers every company at once.
    const int own = int(f->CompanyIDs->indexOf(GetCompanyID())), other = int(f->CompanyIDs->indexOf(QStringLiteral("00099"))),
              every = int(f->CompanyIDs->indexOf(QString()));
    ASSERT_GE(own, 0);
    ASSERT_GE(other, 0) << "the company list offers the other company";
    ASSERT_GE(every, 0) << "the head office's list offers every company";

    QList<std::tuple<int, qint64, QChar, QChar>> opened;
    const TOpenBillProc kept = OpenBillProc;
    OpenBillProc = [&opened](QWidget*, int BillType, int BillID, QChar SubMode, QChar Mode, int, const TBillCallback& Callback) {
        opened << std::tuple{BillType, qint64(BillID), SubMode, Mode};
        // The lookup passes no callback along, so it is not told when the bill window closes.
        EXPECT_FALSE(Callback);
        return true;
    };
    const QString guard = QStringLiteral("不可以操作其他公司资料，请选择本公司再试！");
    // The newest bill first: the return R1.
    enum Company { Own, Other, Every };
    // refused and opens are separate because a click can also do neither: the other company has no
    // bill of A's, so the administrator gets no message and no window there. The clerk is refused
    // in the same place, which shows that the right is checked before the row.
    const struct
    {
        const char* name;
        bool clerk;
        Company company;
        bool refused;
        bool opens;
    } cases[] = {
        {"the administrator, his company", false, Own, false, true},
        {"a clerk, his company", true, Own, false, true},
        {"a clerk, another company", true, Other, true, false},
        {"a clerk, every company", true, Every, true, false},
        // The other company holds no bill of A's: nothing to open, and nothing refused.
        {"the administrator, another company", false, Other, false, false},
        {"the administrator, every company", false, Every, false, true},
    };
    for (const auto& k : cases) {
        // Held by pointer so that the restricted rights last for one round only; the next
        // administrator case runs with full rights again.
        std::unique_ptr<testkit::OperatorRights> clerk;
        if (k.clerk)
            clerk = std::make_unique<testkit::OperatorRights>(QList<std::pair<int, int>>{{453, 1}});
        f->cbxCompany->setCurrentIndex(k.company == Own ? own : k.company == Other ? other : every);
        QCoreApplication::processEvents();
        f->MainGrid->SetRow(1);
        opened.clear();
        seam::takeAsked();
        // Queued only when a refusal is expected: in the other cases the answer would be left over
        // and the final check for pending answers would fail.
        if (k.refused)
            seam::queueAnswer(QStringLiteral("myok"));
        // The button stays enabled for the clerk too and even over an empty list; the refusal
        // comes from the click itself.
        ASSERT_TRUE(f->tbEditBill->isEnabled()) << k.name;
        f->tbEditBill->trigger();
        EXPECT_EQ(asked(QStringLiteral("ShowMsg"), guard), k.refused) << k.name;
        if (k.opens)
            EXPECT_EQ(opened, (QList<std::tuple<int, qint64, QChar, QChar>>{{116, fx.r1, QLatin1Char(' '), QLatin1Char('D')}})) << k.name;
        else
            EXPECT_TRUE(opened.isEmpty()) << k.name;
        // Only the other company's list is empty. With every company chosen the clerk sees the
        // rows and is still refused their bill.
        EXPECT_EQ(at(f->MainGrid, 1, 1).isEmpty(), k.company == Other) << k.name << ": the rows of the chosen company";
    }
    OpenBillProc = kept;
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

TEST_F(LookupForms, ABillsLinkedQueriesOpenTheDiscountsOfItsPartyAndTheDayReport)
{
    // The period dialogs answered with the year; each window lists only the bill's party.
    const struct
    {
        // menu and tag together pick the query to run, and party is the id it is limited to.
        TLinkedMenu menu;
        int tag;
        QString party;
        QChar kind;
        QStringList rows;   // name|with tax|discount|to receive
    } cases[] = {
        {TLinkedMenu::Client, 12, fx.a, QLatin1Char('B'), {QStringLiteral("甲客户|65|5|60")}},
        // B was never discounted: nothing to list.
        {TLinkedMenu::Client, 12, fx.b, QLatin1Char('B'), {}},
        // Every bill is the staff member's: S1, S2 and R1.
        {TLinkedMenu::Person, 7, fx.staff, QLatin1Char('E'), {QStringLiteral("王五|127|5|122")}},
        {TLinkedMenu::Branch, 2, fx.department, QLatin1Char('D'), {QStringLiteral("销售部|142|5|137")}},
    };
    QList<TfrmQuerySalePreferentialStat*> opened;
    for (const auto& k : cases) {
        const std::string name = k.party.toStdString() + " " + std::to_string(k.tag);
        seam::queueAnswer(ok());
        seam::queueAnswer(year2025());
        RunLinkedQuery(k.menu, k.tag, 115, k.party);
        TfrmQuerySalePreferentialStat* f = newest<TfrmQuerySalePreferentialStat>();
        ASSERT_TRUE(f) << name;
        // Compared with every window opened so far and not just the last, since the first two
        // cases share their menu, tag and kind.
        ASSERT_FALSE(opened.contains(f)) << name << ": a window of its own";
        opened << f;
        EXPECT_EQ(f->Kind, k.kind) << name;
        QStringList rows;
        for (const QString& row : gridRows(f->MainGrid, 6))
            rows << row.section(QLatin1Char('|'), 2);
        EXPECT_EQ(rows, k.rows) << name;
    }
    EXPECT_EQ(seam::pendingAnswers(), 0);

    // The day report from a ware row: the same report as from the menu, the ware no filter.
    seam::queueAnswer(QStringLiteral("myok"));
    seam::takeAsked();
    RunLinkedQuery(TLinkedMenu::Ware, 28, 115, fx.w1);
    TfrmQueryWareWorkingDayReport* r = newest<TfrmQueryWareWorkingDayReport>();
    ASSERT_TRUE(r);
    EXPECT_TRUE(asked(QStringLiteral("ShowMsg"), QStringLiteral("初次使用，请先添加数据!")));
    EXPECT_EQ(r->ModuleID, 443);
    // Although a ware was passed, the sales row still reads 所有商品, in row 4 as in a report opened
    // from the menu with nothing watched.
    EXPECT_EQ(at(r->MainGrid, 3, 4), QStringLiteral("所有商品"));
}

} // namespace
