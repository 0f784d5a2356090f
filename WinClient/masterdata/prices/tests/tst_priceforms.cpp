// The ware price forms against a real TarvoServer with posted purchases and sales: the price list
// with cost, latest and previous purchase price and margins, its margin and difference filters and
// the drill-down; one ware edited (a refused write shown, margins recomputed); the generator's dry
// run, a failure forced mid-run and a good run; the price import from .xls and .xlsx; what an
// operator without the cost right sees and stores; the fluctuation chart; per-client codes set,
// listed and copied; the condition and margin dialogs; Enter in the tracking dialog's names.
#include "helper_priceforms.h"
#include "uFormsInstall.h"
#include "uPriceDialogs.h"
#include "uQueryBillMultiNumberManage.h"
#include "uQueryWarePriceManage.h"
#include "uQueryWarePricepopple.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QChartView>
#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPointer>
#include <QRadioButton>
#include <QTest>

namespace {

using F = TfrmQueryWarePriceManage;

// Fixture with posted history for the first ware only. The second ware is never bought, so each
// list has one row with full figures and one that exercises the zero cases. The helpers address
// cells by column id, not by position, and count data rows from 1.
class PriceManage : public PriceFormsTest
{
protected:
    void SetUp() override
    {
        PriceFormsTest::SetUp();
        buy(W1, 10, 8, QStringLiteral("2024-03-01"));
        buy(W1, 10, 10, QStringLiteral("2024-03-02"));   // cost 9, latest 10, previous 8
        // The average cost is (10 x 8 + 10 x 10) / 20 = 9, and selling 2 pieces leaves it there.
        sell(W1, 2, 15);
    }
    // The picker must be scripted before the form is shown, since the node to list comes from its
    // answer. A function that returns a value cannot use ASSERT, so callers check the pointer
    // themselves.
    F* open(const QString& node)
    {
        pick({{QLatin1Char('P'), {node, QString()}}});
        F* f = ShowWarePriceManage(521, QString());
        EXPECT_NE(f, nullptr);
        return f;
    }
    static QString cell(F* f, int col, int row) { return f->MainGrid->GetCellByColID(col, row); }
    // Parses the formatted cell, so expectations are the rounded figures on display, such as
    // 30.77, and not the full quotient.
    static double num(F* f, int col, int row) { return StrToFloatDef0(cell(f, col, row)); }
    // Collects codes until the first row without a number in column 0, because the grid has more
    // rows than wares.
    static QStringList codes(F* f)
    {
        QStringList out;
        for (int r = 1; r < f->MainGrid->RowCount() && !cell(f, 0, r).isEmpty(); ++r)
            out << cell(f, F::cCode, r);
        return out;
    }
    // Scans the whole grid, blank rows included, and answers -1 when the code is not listed.
    static int rowOf(F* f, const QString& code)
    {
        for (int r = 1; r < f->MainGrid->RowCount(); ++r)
            if (cell(f, F::cCode, r) == code)
                return r;
        return -1;
    }
    // Asks the server's database directly, so a test can tell what was stored from what the grid
    // shows.
    QString stored(const QString& field, const QString& ware) const
    {
        return one(QStringLiteral("SELECT %1 FROM AAAAAFT WHERE SelfID = '%2'").arg(field, ware)).toString();
    }
};

} // namespace

// One form is taken through filters, levels and a reload. The steps build on each other: each
// filter is switched off before the next part, and the level left by one step is where the next
// begins.
TEST_F(PriceManage, ListShowsCostPurchasePricesAndMarginsWithFiltersAndDrilling)
{
    F* f = open(QStringLiteral("00001"));
    ASSERT_TRUE(f);
    ASSERT_EQ(codes(f), (QStringList{QStringLiteral("KL01"), QStringLiteral("KL02")}));
    EXPECT_DOUBLE_EQ(num(f, F::cCost, 1), 9.0000);
    EXPECT_DOUBLE_EQ(num(f, F::cIntoPrice, 1), 10.0000);
    EXPECT_DOUBLE_EQ(num(f, F::cIntoPriceHis, 1), 8.0000);
    EXPECT_DOUBLE_EQ(num(f, F::cWholesaleMargin, 1), 25.00);   // (12 - 9) / 12
    EXPECT_DOUBLE_EQ(num(f, F::cRetailMargin, 1), 55.00);      // (20 - 9) / 20
    // Latest minus previous purchase price, 10 - 8; the line below is retail minus latest purchase
    // price, 20 - 10.
    EXPECT_DOUBLE_EQ(num(f, F::cIntoDiff, 1), 2.0000);
    EXPECT_DOUBLE_EQ(num(f, F::cRetailDiff, 1), 10.0000);
    // Without a wholesale price there is nothing to divide by, and the margin shows as zero. The
    // retail margin next is (6 - 0) / 6, hence 100.
    EXPECT_EQ(cell(f, F::cWholesaleMargin, 2), QStringLiteral("0.00")) << "no wholesale price";
    EXPECT_DOUBLE_EQ(num(f, F::cRetailMargin, 2), 100.00) << "no cost";
    // The grid has 28 rows for two wares, so its row count says nothing about how many are listed.
    EXPECT_EQ(f->MainGrid->RowCount(), 28);

    // Margin filter: exclusive bounds, the kept rows numbered without gaps.
    f->MarginKind = QLatin1Char('R');
    // The first ware's margin is exactly 55 and falls out on the exclusive bound; the second's 100
    // lies below 101.
    f->MarginLow = 55;
    f->MarginHigh = 101;
    f->RefreshMessage();
    EXPECT_EQ(codes(f), QStringList{QStringLiteral("KL02")});
    EXPECT_EQ(cell(f, 0, 1), QStringLiteral("1"));
    // A null kind turns the margin filter off, otherwise it would still hide the first ware from
    // the next check.
    f->MarginKind = QChar();
    // Only the first ware passes, with 10 against 8; the second was never bought, so its two
    // prices do not differ.
    f->cbxFiltrate->setCurrentIndex(1);   // only wares whose purchase prices differ
    settle();
    EXPECT_EQ(codes(f), QStringList{QStringLiteral("KL01")});
    f->cbxFiltrate->setCurrentIndex(0);
    settle();

    // From the root: the class row drills down to level 2 and Esc comes back.
    f->CurrentNodeID = QStringLiteral("00000");
    // Assigning the node alone does not reload; RefreshMessage lists the new node's children.
    f->RefreshMessage();
    ASSERT_EQ(codes(f).value(0), QStringLiteral("YL"));
    f->MainGrid->SetRow(1);
    f->GridEnter();
    settle();
    EXPECT_EQ(f->Levels.Level, 2);
    EXPECT_EQ(codes(f), (QStringList{QStringLiteral("KL01"), QStringLiteral("KL02")}));
    f->LevelUp();
    settle();
    EXPECT_EQ(f->Levels.Level, 1);
    EXPECT_EQ(codes(f).value(0), QStringLiteral("YL"));
    f->LevelUp();   // nothing above level 1
    EXPECT_EQ(f->Levels.Level, 1);

    // F5 in the grid reloads the current node from the server.
    f->GridEnter();
    settle();
    // Makes sure the wares are listed again, since the checks below read row 1 as the first ware.
    ASSERT_EQ(rowOf(f, QStringLiteral("KL01")), 1);
    // Changed behind the form's back: the cell still reads 20 until F5 fetches the row again, and
    // the reload must not throw the user back to level 1.
    server.sql(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = 30 WHERE SelfID = '%1'").arg(W1));
    EXPECT_DOUBLE_EQ(num(f, F::cRetail, 1), 20);
    QTest::keyClick(f->MainGrid, Qt::Key_F5);
    settle();
    EXPECT_DOUBLE_EQ(num(f, F::cRetail, 1), 30);
    EXPECT_EQ(f->Levels.Level, 2);
    // Screenshots are written only when the variable names a directory; no check depends on them.
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        f->resize(1200, 600);
        f->grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/wareprices.png"));
    }
    f->close();
}

// The columns on screen are exactly the list's: the two differences only while comparing, and
// with item 50 off neither 预设售价4-6 nor 最近进价1-3; every other column stays, the ones after a
// hidden run among them, and the comparison's columns come and go without taking a neighbour.
TEST_F(PriceManage, ShowsExactlyTheListedColumnsByItem50AndComparison)
{
    InstallForms();   // the grid services the program has: saved layouts among them
    for (const bool item50 : {false, true}) {
        // Set before the form opens, so that each pass builds its columns under the setting it
        // tests.
        SysConfigCache[50] = item50;
        F* f = open(QStringLiteral("00001"));
        ASSERT_TRUE(f);
        // A column counts as hidden either when the grid no longer knows its id or when its width
        // is 0, so the check holds for both ways of hiding.
        auto shown = [f] {
            QList<int> out;
            for (int id = 0; id < 34; ++id)
                if (const int pos = f->MainGrid->IndexOfColID(id); pos >= 0 && f->MainGrid->ColWidths(pos) > 0)
                    out << id;
            return out;
        };
        // Builds the expected ids from the rules instead of reading them from the form. With item
        // 50 off, ids 10 to 12 and 19 to 21 go, six columns; the two differences go unless a
        // comparison is on.
        auto want = [item50](bool comparing) {
            QList<int> out;
            for (int id = 0; id < 34; ++id) {
                if (!comparing && (id == F::cIntoDiff || id == F::cRetailDiff))
                    continue;
                if (!item50 && ((id >= 10 && id <= 12) || (id >= 19 && id <= 21)))
                    continue;
                out << id;
            }
            return out;
        };
        EXPECT_EQ(shown(), want(false)) << "item 50 " << item50;
        if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
            f->resize(1600, 500);
            f->grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/wareprices_item50_%1.png").arg(item50 ? "on" : "off"));
        }
        // the shown columns keep their data where the list put it
        EXPECT_DOUBLE_EQ(num(f, F::cWholesaleMargin, 1), 25.00);
        // The command is a toggle: this click starts the comparison and the second one ends it,
        // after which exactly the first set of columns must be back.
        f->tbCompareClick();
        settle();
        EXPECT_EQ(shown(), want(true)) << "comparing, item 50 " << item50;
        f->tbCompareClick();
        settle();
        EXPECT_EQ(shown(), want(false)) << "compared, item 50 " << item50;
        f->close();
        settle();
    }
    SysConfigCache[50] = true;
}

// Three edits of the same ware: one stored, one refused by the server and one stopped by an empty
// field. The later two check that the state left by the first survives.
TEST_F(PriceManage, OneWareEditedARefusedWriteShownAndMarginsRecomputed)
{
    F* f = open(QStringLiteral("00001"));
    ASSERT_TRUE(f);
    f->MainGrid->SetRow(1);
    // The hook runs while the dialog is being asked for and fills the field on the live form; the
    // queued true then accepts it. It stays installed until another replaces it.
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("EditSalePrices"))
            qobject_cast<TfrmEditSalsPrice*>(r.extra.value(QStringLiteral("form")).value<QObject*>())->Fields[0]->setText(QStringLiteral("25"));
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(f->tbEditClick());
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("PriceRetail"), W1).toDouble(), 25);
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("IntoPrice"), W1).toDouble(), 10) << "the purchase price went back as it was";
    EXPECT_DOUBLE_EQ(num(f, F::cRetail, 1), 25.0000);
    EXPECT_DOUBLE_EQ(num(f, F::cRetailMargin, 1), 64.00) << "(25 - 9) / 25";
    // Retail minus latest purchase price again, now 25 - 10.
    EXPECT_DOUBLE_EQ(num(f, F::cRetailDiff, 1), 15.0000);

    // A price the server refuses: said so, nothing stored, the row as it was.
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("EditSalePrices"))
            qobject_cast<TfrmEditSalsPrice*>(r.extra.value(QStringLiteral("form")).value<QObject*>())->Fields[1]->setText(QStringLiteral("1000000000"));
    });
    seam::queueAnswer(true);
    // Answers are used in the order the questions come: the first accepts the editor, this one
    // closes the message about the refusal.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f->tbEditClick());
    EXPECT_TRUE(askedTexts().join(QLatin1Char('|')).contains(QStringLiteral("价格没有改变")));
    // Both the database and the grid must still hold 12; a grid that showed the typed price would
    // hide the refusal.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("PrepPrice1"), W1).toDouble(), 12);
    EXPECT_DOUBLE_EQ(num(f, F::cPrep1, 1), 12.0000);

    // An emptied field is named and keeps the editor open.
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("EditSalePrices"))
            qobject_cast<TfrmEditSalsPrice*>(r.extra.value(QStringLiteral("form")).value<QObject*>())->Fields[12]->clear();
    });
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f->tbEditClick());
    // The last question asked is the message, and it names the emptied field by its label.
    EXPECT_EQ(askedTexts().last(), QStringLiteral("[自营配送价]输入错误"));
    f->close();
}

// Three runs on one form: stopped by the dry run, refused on the way, then stored. The first two
// must leave every price as it was, which the string taken at the start proves.
TEST_F(PriceManage, GeneratorDryRunMidRunFailureAndStoredRun)
{
    F* f = open(QStringLiteral("00001"));
    ASSERT_TRUE(f);
    // One string holds both prices that the formulas below target, so a single comparison also
    // catches a partial write.
    const QString before = one(QStringLiteral("SELECT group_concat(PrepPrice1 || '/' || MinPrice, ' ') FROM AAAAAFT")).toString();
    // Prepares the next generator dialog with a single formula. All bases go back to entry 0
    // first, since formulas are kept between runs and an older one would otherwise take part. The
    // hook captures by value because it runs after this helper has returned.
    auto formulas = [](int pos, int base, int op, const QString& value) {
        seam::onAsk([=](const seam::ModalRequest& r) {
            if (r.kind != QLatin1String("EditPriceCreator"))
                return;
            auto* d = qobject_cast<TfrmEditPriceCreator*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            for (int i = 0; i < prices::kFormulaCount; ++i)
                d->Bases[size_t(i)]->setCurrentIndex(0);
            d->Bases[size_t(pos)]->setCurrentIndex(base);
            d->Operators[size_t(pos)]->setCurrentIndex(op);
            d->Values[size_t(pos)]->setText(value);
        });
    };
    // 最低售价 = 零售价 - 10 is below 0 for the second ware: stopped before anything is stored.
    formulas(4, 3, 1, QStringLiteral("10"));
    // The first ware would get 20 - 10 = 10, but the second 6 - 10 = -4, which stops the run.
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbAddClick();
    EXPECT_TRUE(askedTexts().join(QLatin1Char('|')).contains(QStringLiteral("商品“雪碧”(商品编号KL02)的售价将在应用物价公式后发生错误！")));
    // The grid moves to the offending ware, so the user sees which row the message is about.
    EXPECT_EQ(f->MainGrid->Row(), 2);
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(PrepPrice1 || '/' || MinPrice, ' ') FROM AAAAAFT")).toString(), before);
    // The formulas are saved even though the run itself was stopped.
    EXPECT_TRUE(one(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PriceCreatorConfig'")).toString().startsWith(QStringLiteral("0,0,")))
        << "the formulas are kept for the account set";

    // 预设售价1 = 最近进价 x 1.3: the second ware is refused by the server mid-run (forced by a
    // ware id it does not know); nothing is stored, for either ware.
    formulas(0, 1, 2, QStringLiteral("1.3"));
    // Column 1 of the linked grid carries the ware id that is sent to the server. Only row 2 is
    // altered, so the first ware's own price is acceptable and would show up if the run stored row
    // by row.
    f->MainGrid->LinkGrid()->SetCellByColID(1, 2, QStringLiteral("gone"));
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbAddClick();
    EXPECT_TRUE(askedTexts().join(QLatin1Char('|')).contains(QStringLiteral("价格均未改变")));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(PrepPrice1 || '/' || MinPrice, ' ') FROM AAAAAFT")).toString(), before);
    // The grid also keeps 12, so new prices appear there only after the whole run has succeeded.
    EXPECT_DOUBLE_EQ(num(f, F::cPrep1, 1), 12.0000);

    // With the real id back, the same formula runs again, as its hook is still installed: 10 x 1.3
    // = 13 for the first ware.
    f->MainGrid->LinkGrid()->SetCellByColID(1, 2, W2);
    seam::queueAnswer(true);
    f->tbAddClick();
    // A stored run asks for the formulas but shows no message box.
    for (const auto& r : seam::takeAsked())
        EXPECT_NE(r.kind, QStringLiteral("ShowMsg")) << r.text.toStdString();
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("PrepPrice1"), W1).toDouble(), 13);
    EXPECT_DOUBLE_EQ(num(f, F::cPrep1, 1), 13.0000);
    EXPECT_DOUBLE_EQ(num(f, F::cWholesaleMargin, 1), 30.77) << "(13 - 9) / 13";
    f->close();
}

// Imports the same sheet in both formats, then a workbook without the sheet, and at last goes
// through the toolbar command with its questions.
TEST_F(PriceManage, ImportFromXlsAndXlsxChangesOnlyTheSheetsColumnsAndListsRefusals)
{
    F* f = open(QStringLiteral("00001"));
    ASSERT_TRUE(f);
    // The fixtures are found through MERX_SOURCE_DIR, which must be set for this test to find its
    // workbooks.
    const QString dir = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/testkit/fixtures/sheets/");
    for (const char* ext : {"xls", "xlsx"}) {
        // Reset before each format, otherwise the second pass would find the first one's prices
        // and prove nothing. The values differ from those expected from the sheet, and PrepPrice1
        // gets a 4 that has to survive.
        server.sql(QStringLiteral("UPDATE AAAAAFT SET PriceRetail = 1, MemberPrice1 = 1, PrepPrice1 = 4 WHERE SelfID LIKE '00001%'"));
        int count = 0;
        QString error;
        // Refused rows come back as texts, the error is for a workbook that cannot be read as a
        // whole, and count is the number of rows stored: here two stored and two refused.
        const QStringList refused = f->ImportPrices(dir + QStringLiteral("prices.") + QLatin1String(ext), error, count);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(count, 2) << ext;
        // ASSERT rather than EXPECT, because the next lines index into the list.
        ASSERT_EQ(refused.size(), 2) << refused.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(refused[0].startsWith(QStringLiteral("第2行"))) << refused[0].toStdString();
        EXPECT_TRUE(refused[1].contains(QStringLiteral("abc")));
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("PriceRetail"), W1).toDouble(), 30);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("MemberPrice1"), W1).toDouble(), 5);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("PrepPrice1"), W1).toDouble(), 4) << "a column the sheet has not stays";
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("IntoPrice"), W1).toDouble(), 10);
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("PriceRetail"), W2).toDouble(), 7.5) << "found by its name";
        // The reset left a 1 here, so 0 proves that the empty cell was written and not skipped.
        EXPECT_DOUBLE_EQ(stored(QStringLiteral("MemberPrice1"), W2).toDouble(), 0) << "an empty cell under a price column is 0";
    }
    // A workbook without the sheet imports nothing and says why.
    int count = 0;
    QString error;
    EXPECT_TRUE(f->ImportPrices(dir + QStringLiteral("nosheet.xlsx"), error, count).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count, 0);
    // Through the toolbar: asked, the workbook chosen, the refused rows listed.
    seam::takeAsked();
    seam::queueAnswer(QStringLiteral("myok"));
    // The path has to stand between the two confirmations, as the command asks for the file after
    // the first and lists the refused rows after the second.
    seam::queueAnswer(dir + QStringLiteral("prices.xlsx"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->tbCommitClick();
    EXPECT_TRUE(askedTexts().last().contains(QStringLiteral("以下2行没有导入"))) << "the refused rows are listed";
    f->close();
}

// Checks that a missing cost right holds on the server too, not just on screen, and that saving a
// row with hidden figures does not destroy them.
TEST_F(PriceManage, WithoutTheCostRightNothingShownAndNothingOverwritten)
{
    // Must come before the form opens, since its list is loaded under the rights then in force.
    // Each right is one character at module x 7 + operation - 1, so these two set positions 3647
    // and 3649.
    limitTo({{521, 1}, {521, 3}});
    F* f = open(QStringLiteral("00001"));
    ASSERT_TRUE(f);
    EXPECT_EQ(cell(f, F::cCost, 1), QStringLiteral("..."));
    EXPECT_EQ(cell(f, F::cIntoPrice, 1), QStringLiteral("..."));
    EXPECT_EQ(cell(f, F::cRetailMargin, 1), QStringLiteral("..."));
    // The dots could be mere display; zeros in the row's own values show that the figures were not
    // sent.
    EXPECT_TRUE(f->RowValues[1].Cost == 0 && f->RowValues[1].IntoPrice == 0) << "no cost reached the client";
    f->MainGrid->SetRow(1);
    seam::queueAnswer(true);
    EXPECT_TRUE(f->tbEditClick());
    // The client holds 0 for this price, so sending that value back as it stands would have wiped
    // the 10.
    EXPECT_DOUBLE_EQ(stored(QStringLiteral("IntoPrice"), W1).toDouble(), 10) << "the hidden purchase price is kept";
    EXPECT_EQ(cell(f, F::cIntoPrice, 1), QStringLiteral("..."));
    f->close();
}

// Uses the base fixture, so the list contains only the purchases made here and the expected prices
// do not mix with the other tests' history.
TEST_F(PriceFormsTest, FluctuationListsSevenPricesAndChartsThem)
{
    // Eight purchases priced 1 to 8 on 1 to 8 March, the day padded to two digits. That is one
    // more than the seven prices listed, so the price 1 drops out.
    for (int i = 1; i <= 8; ++i)
        buy(W1, 1, i, QStringLiteral("2024-03-%1").arg(i, 2, 10, QLatin1Char('0')));
    seam::queueAnswer(true);   // all wares, all partners
    TfrmQueryWarePricepopple* f = ShowWarePriceFluctuation(461, QLatin1Char('B'), QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("商品进价波动表"));
    EXPECT_EQ(f->MainGrid->GetCellByColID(TfrmQueryWarePricepopple::cClient, 1), QStringLiteral("供应商甲"));
    // The first price column holds the newest purchase; the chart turns the order round and runs
    // from 2 up to 8.
    EXPECT_DOUBLE_EQ(StrToFloatDef0(f->MainGrid->GetCellByColID(TfrmQueryWarePricepopple::cP1, 1)), 8);
    f->MainGrid->SetRow(1);
    f->tbGraphClick();
    ASSERT_TRUE(f->ChartShown());
    // While the chart is shown, the button offers the way back to the table.
    EXPECT_EQ(f->tbGraph->text(), QStringLiteral("表格"));
    ASSERT_EQ(f->Series->count(), 7);
    EXPECT_DOUBLE_EQ(f->Series->at(0).y(), 2) << "the oldest of the seven on the left";
    EXPECT_DOUBLE_EQ(f->Series->at(6).y(), 8);
    EXPECT_EQ(f->Main_Chart->chart()->title(), QStringLiteral("【可乐】-【A型】"));
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        f->resize(1000, 600);
        settle();
        f->grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/fluctuation.png"));
    }
    f->tbGraphClick();
    EXPECT_FALSE(f->ChartShown());
    // An empty row disables the chart button.
    f->MainGrid->SetRow(5);
    f->tbGraphClick();
    EXPECT_FALSE(f->tbGraph->isEnabled());
    f->close();
}

// Sets a code for one client, lists that client's codes and copies them to another partner. The
// copy relies on the code K-9 stored in the first part.
TEST_F(PriceFormsTest, ClientCodesSetListedAndCopiedInOneGroup)
{
    auto* f = ShowWareMultiNumber(409, QString());
    pick({{QLatin1Char('B'), {QStringLiteral("00002"), QStringLiteral("客户乙")}}});
    f->ChooseClient();
    // At the top level row 1 is the ware class, marked with an arrow as a row that opens;
    // GridEnter then lists its wares.
    ASSERT_EQ(f->MainGrid->GetCellByColID(0, 1), QStringLiteral("1 ↓"));
    f->MainGrid->SetRow(1);
    f->GridEnter();
    ASSERT_EQ(f->MainGrid->GetCellByColID(1, 1), QStringLiteral("KL01")) << "no code of the client: the ware's own";
    f->MainGrid->SetRow(1);
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("EditWareNumber"))
            qobject_cast<TfrmEditModifyWareNumber*>(r.extra.value(QStringLiteral("form")).value<QObject*>())->edtNewCode->setText(QStringLiteral("K-9"));
    });
    seam::queueAnswer(true);
    EXPECT_TRUE(f->EditClick());
    EXPECT_EQ(f->MainGrid->GetCellByColID(1, 1), QStringLiteral("K-9"));
    EXPECT_EQ(one(QStringLiteral("SELECT CodeName FROM AAAAAFV WHERE ClientID = '00002' AND MultiMode = 1")).toString(), QStringLiteral("K-9"));
    // Removed so that the handler does not see the dialogs that follow.
    seam::onAsk({});

    auto* list = ShowWareMultiNumberList(409, QStringLiteral("客户乙"), QStringLiteral("00002"), QString());
    QStringList shown;
    for (int r = 1; r < list->MainGrid->RowCount() && !list->MainGrid->GetCellByColID(0, r).isEmpty(); ++r)
        shown << list->MainGrid->GetCellByColID(1, r);
    // The list shows K-9 for the ware that has a code of this client and falls back to the ware's
    // own KL02 for the other.
    EXPECT_TRUE(shown.contains(QStringLiteral("K-9")) && shown.contains(QStringLiteral("KL02"))) << shown.join(' ').toStdString();
    EXPECT_FALSE(list->tbEdit->isVisible());
    list->close();

    // The target's own code is replaced by the source's, in one group; the result is said.
    server.sql(QStringLiteral("INSERT INTO AAAAAFV (WareID, ClientID, CodeName, MultiMode) VALUES ('0000100002', '00001', 'OLD', 1)"));
    // The target is picked by the hook below through OnPick, so the picker has to answer with the
    // target partner before the copy starts.
    pick({{QLatin1Char('B'), {QStringLiteral("00001"), QStringLiteral("供应商甲")}}});
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind == QLatin1String("CopyWareMultiNumbers"))
            qobject_cast<TfrmEditWareMultiNumberCopy*>(r.extra.value(QStringLiteral("form")).value<QObject*>())->edtTarget->OnPick();
    });
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(CopyWareMultiNumbers(QStringLiteral("00002")));
    EXPECT_EQ(askedTexts().last(), QStringLiteral("商品编号复制成功"));
    // The source has a code for the first ware only, so OLD, which belonged to the second,
    // disappears: the target's set is replaced, not merged.
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(WareID || '=' || CodeName) FROM AAAAAFV WHERE ClientID = '00001' AND MultiMode = 1")).toString(),
              W1 + QStringLiteral("=K-9"));
    // The same client is refused.
    pick({{QLatin1Char('B'), {QStringLiteral("00002"), QStringLiteral("客户乙")}}});
    // The hook is still installed and now picks 00002, which is the source itself.
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(CopyWareMultiNumbers(QStringLiteral("00002")));
    EXPECT_EQ(askedTexts().last(), QStringLiteral("复制客户和被复制单位相同，请重新选择客户。"));
    f->close();
}

// No fixture is used here, so the test switches the scripted dialogs on itself and has to switch
// them off again at the end.
TEST(PriceDialogs, ConditionAndMarginDialogs)
{
    seam::scriptModal(true);
    // Filled beforehand, so that empty strings afterwards prove the dialog wrote all eight
    // results.
    QString c[8] = {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"),
                    QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("x")};
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(SelectWareCondition(QStringLiteral("商品选择条件"), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));
    for (const QString& t : c)
        EXPECT_TRUE(t.isEmpty());
    seam::queueAnswer(true);
    seam::queueAnswer(QStringLiteral("mycancel"));   // "按此条件进行吗？" not confirmed
    EXPECT_FALSE(SelectWareCondition(QStringLiteral("商品选择条件"), c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]));

    // Ranges and whether they are accepted: 20 to 10 is reversed, and -5 to -1 is refused although
    // in order, while -5 to 0 passes.
    struct Case
    {
        const char *min, *max;
        bool ok;
    } cases[] = {{"20", "10", false}, {"-5", "0", true}, {"-5", "-1", false}, {"10", "30", true}};
    for (const Case& k : cases) {
        seam::onAsk([k](const seam::ModalRequest& r) {
            auto* d = qobject_cast<TfrmFilterGainQueryFrom*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
            d->edtMin->setText(QString::fromLatin1(k.min));
            d->edtMax->setText(QString::fromLatin1(k.max));
            d->rbWholesale->setChecked(true);
        });
        seam::queueAnswer(true);
        QChar kind;
        double lo = 0, hi = 0;
        EXPECT_EQ(SelectGainRange(kind, lo, hi), k.ok) << k.min << " " << k.max;
        // The kind and both bounds are handed out for refused ranges too, so callers must go by
        // the returned bool.
        EXPECT_TRUE(kind == QLatin1Char('P'));
        EXPECT_DOUBLE_EQ(lo, QString::fromLatin1(k.min).toDouble());
        EXPECT_DOUBLE_EQ(hi, QString::fromLatin1(k.max).toDouble());
    }
    seam::onAsk({});
    seam::takeAsked();
    seam::scriptModal(false);
}

// Typing, leaving a field and confirming are checked on real widgets, because the filter acts on
// key events and the formatting on the loss of focus.
TEST(PriceDialogs, PriceFieldsTakeOnlyNumbersAndShowThePriceDecimals)
{
    TfrmEditSalsPrice d;
    d.Load({12.5, 3});
    d.show();
    // Focus changes reach the fields only in an active window.
    QApplication::setActiveWindow(&d);
    TExEdit* retail = d.Fields[0];
    ASSERT_EQ(retail->objectName(), QStringLiteral("edtPriceRetail"));
    EXPECT_EQ(retail->EditType(), etFloat);
    retail->setFocus();
    retail->selectAll();
    // The a and the x are dropped, which leaves 12.5.
    QTest::keyClicks(retail, QStringLiteral("1a2.x5"));   // letters are refused as typed
    EXPECT_EQ(retail->text(), QStringLiteral("12.5"));
    d.Fields[1]->setFocus();   // leaving the field shows its value
    EXPECT_DOUBLE_EQ(retail->AsFloat(), 12.5);
    ASSERT_TRUE(d.Confirm());
    EXPECT_DOUBLE_EQ(d.Values[0], 12.5);
    EXPECT_DOUBLE_EQ(d.Values[1], 3);
    // Each field's value keeps the configured price decimals when it is left.
    d.Fields[2]->setFocus();
    // setText does not pass through the keyboard; the value is brought to the configured decimals
    // when the focus moves on.
    d.Fields[2]->setText(QStringLiteral("1.23456789"));
    d.Fields[3]->setFocus();
    // Builds the expected text from the same mask, so the test holds for whatever number of
    // decimals is configured.
    EXPECT_EQ(d.Fields[2]->text(), FormatFloat(MakeFloatMask(false, KindDecimals(2)), 1.23456789));

    TfrmFilterGainQueryFrom g;
    EXPECT_EQ(g.edtMin->EditType(), etFloat);
    // The dialog starts with a range wide enough to let ordinary margins through.
    EXPECT_EQ(g.edtMin->text(), QStringLiteral("-10000"));
    EXPECT_EQ(g.edtMax->text(), QStringLiteral("10000"));
}

TEST(PriceDialogs, EnterInTheTrackingDialogsNamesOpensThePickerAndNeverPressesOk)
{
    // 价格折扣跟踪's query dialog: Enter in the ware's name picks a ware, then goes on to the
    // client's name; only Enter on 确定 itself presses it.
    const auto previous = SelectBasicProc;
    QList<QChar> kinds;
    // Records the kind of each request, so the test can tell how often and for what the picker was
    // opened, and answers a ware for P and a client otherwise.
    SelectBasicProc = [&](const TPickRequest& r, QList<TPickedRecord>& picked) {
        kinds << r.Kind;
        TPickedRecord p;
        p.SelfID = r.Kind == QLatin1Char('P') ? QStringLiteral("W1") : QStringLiteral("C1");
        p.LongName = r.Kind == QLatin1Char('P') ? QStringLiteral("商品W") : QStringLiteral("客户C");
        picked << p;
        return true;
    };
    TfrmSelectCustomerPrice d(false);
    d.show();
    d.activateWindow();
    // Key events and focusWidget depend on the window being active, so nothing is typed before
    // that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.Edit1->setFocus();
    d.Edit1->setText(QStringLiteral("W"));
    QTest::keyClick(d.Edit1, Qt::Key_Return);
    EXPECT_EQ(kinds, QList<QChar>{QLatin1Char('P')});
    EXPECT_EQ(d.WareID, QStringLiteral("W1"));
    EXPECT_EQ(d.Edit1->text(), QStringLiteral("商品W"));
    EXPECT_TRUE(d.isVisible());
    // In a QDialog, Enter can press the default button; the dialog must still be open, with the
    // focus moved on to the client's name.
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::focusWidget(), d.Edit2);
    QTest::keyClick(d.Edit2, Qt::Key_Return);
    EXPECT_EQ(kinds.size(), 2);
    EXPECT_EQ(d.ClientID, QStringLiteral("C1"));
    EXPECT_TRUE(d.isVisible());
    // After the second pick the focus rests on the OK button, so the next Enter is the first one
    // that accepts.
    EXPECT_EQ(QApplication::focusWidget(), d.btnOk);
    QTest::keyClick(d.btnOk, Qt::Key_Return);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    // The test's picker refers to the local list of kinds, so the global must not keep it after
    // the test ends.
    SelectBasicProc = previous;
}
