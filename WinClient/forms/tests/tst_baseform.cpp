// The form base (placement, grid restyling, bottom-button mirrors of a toolbar and their
// layout in one or two rows, following later item changes), the formula builder against a
// real server (including formulas that try to change the statement), and the help page and
// progress window services.
#include "ClientLogin.h"
#include "TempHome.h"
#include "uBaseForm.h"
#include "uBaseEditForm.h"
#include <QLineEdit>
#include "uEditCommExpression.h"
#include "uFormsData.h"
#include "uHtmlHelp.h"
#include "uMathPublic.h"
#include "uMessageForm.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(BaseForm, PlacementAndMirrorTexts)
{
    // Screen 1024 x 768 and form 600 x 400 give x = (1024 - 600) / 2 = 212 in each case. The
    // expected tops work out to 109, 139, 184 and 174: an MDI form loses 30 pixels of height
    // before centring, and is then raised by 60 or 30.
    struct Case { bool mdi, quick; int top; };
    const Case cases[] = {{true, true, (768 - 400 - 30) / 2 - 60}, {true, false, (768 - 400 - 30) / 2 - 30},
                          {false, true, (768 - 400) / 2}, {false, false, (768 - 400) / 2 - 10}};
    for (const Case& c : cases) {
        const QPoint p = BaseFormPlacement(1024, 768, 600, 400, c.mdi, c.quick);
        EXPECT_EQ(p.x(), 212);
        EXPECT_EQ(p.y(), c.top);
    }
    // An Alt shortcut turns into an accelerator letter, a Ctrl shortcut gives no text, and a plain
    // function key keeps its name.
    EXPECT_EQ(MirrorShortcut("Alt+S"), QStringLiteral("&S"));
    EXPECT_EQ(MirrorShortcut("Ctrl+P"), QString());
    EXPECT_EQ(MirrorShortcut("F5"), QStringLiteral("F5"));
    // A two-character caption is measured as two full-width blanks plus a sample accelerator,
    // while a caption of four characters or one that already has its accelerator is measured as it
    // stands.
    EXPECT_EQ(MirrorMeasureText("退出"), QStringLiteral("　　(&A)"));
    EXPECT_EQ(MirrorMeasureText("单位转换"), QStringLiteral("单位转换"));   // 8 bytes
    EXPECT_EQ(MirrorMeasureText("保存(&S)"), QStringLiteral("保存(&S)"));
}

TEST(BaseForm, RestylesItsGridsFromTheLookSettings)
{
    // The look settings are globals that FormCreate applies to the grids it finds, so both they
    // and the grid must be in place before it runs.
    GridUseZebra = false;
    GridUseFixDecimal = true;
    SetKindDecimals(1, 3);
    TfrmBaseForm f;
    auto* g = new TStringExGrid(&f);
    f.FormCreate();
    EXPECT_FALSE(g->DrawZebra());
    EXPECT_TRUE(g->FixedRadixPoint());
    EXPECT_EQ(g->DecimalQTY(), 3);
    EXPECT_EQ(g->DefaultDecimal(), -1);
    EXPECT_EQ(g->ButtonGlyphMode, bmSEARCH);
    // Sets the globals back, since they outlive this test and would change the grids of later
    // ones.
    GridUseZebra = true;
    GridUseFixDecimal = false;
    ResetKindDecimals();
}

TEST(BaseForm, EditDialogLookMarksFilledInEdits)
{
    TfrmBaseEditForm f;
    auto* typed = new QLineEdit(&f);
    auto* filled = new QLineEdit(&f);
    // The Tag value 88 is what sets this edit apart from the other one. Both exist before
    // FormCreate, which does the colouring.
    filled->setProperty("Tag", 88);
    f.FormCreate();
    EXPECT_EQ(filled->palette().color(QPalette::Base), EditDialogFilledColor());
    EXPECT_NE(typed->palette().color(QPalette::Base), EditDialogFilledColor());
    EXPECT_EQ(EditDialogFilledColor(), QColor(0xEE, 0xFF, 0xF7));   // $F7FFEE is blue-green-red
}

// A form with a toolbar and a bottom panel.
struct MirrorForm : TfrmBaseForm
{
    TTBToolbar* bar;
    QWidget* panel;
    TTBItem *save, *exit, *find, *print;
    TTBSubmenuItem* more;
    TTBItem* moreA;
    int saves = 0;
    // The panel's name is a parameter because BuildBottomButtons names the save and exit mirrors
    // differently on a panel called pnlBottom.
    explicit MirrorForm(const QString& panelName)
    {
        bar = new TTBToolbar(this, "TBToolbar1");
        panel = new QWidget(this);
        panel->setObjectName(panelName);
        panel->setGeometry(0, 400, 600, 32);
        // The shortcuts are mixed on purpose: Alt, Ctrl and a function key are each treated
        // differently in a mirror's caption.
        find = bar->AddItem(new TTBItem(this, "tbFind", "查找", QKeySequence(Qt::CTRL | Qt::Key_F)));
        save = bar->AddItem(new TTBItem(this, "tbSave", "保存", QKeySequence(Qt::ALT | Qt::Key_S)));
        bar->addSeparator();
        more = new TTBSubmenuItem(this, "tbMore", "更多");
        bar->AddItem(more);
        moreA = more->AddItem(new TTBItem(this, "tbMoreA", "审核", QKeySequence(Qt::ALT | Qt::Key_A)));
        print = bar->AddItem(new TTBItem(this, "tbPrint", "打印", QKeySequence(Qt::Key_F12)));
        exit = bar->AddItem(new TTBItem(this, "tbExit", "退出", QKeySequence(Qt::CTRL | Qt::Key_X)));
        // Counts triggers of the item itself, so a click on its mirror can be seen to arrive here.
        connect(save, &QAction::triggered, this, [this] { ++saves; });
        resize(600, 432);
    }
};

TEST(BaseForm, BottomButtonsMirrorTheToolbar)
{
    MirrorForm f("pnlButtons");
    f.BuildBottomButtons(f.panel, f.bar);
    EXPECT_TRUE(f.bar->isHidden());
    // A mirror is found by its object name, "bb_" followed by the name of the toolbar item.
    auto* bSave = f.findChild<TXpBitBtn*>("bb_tbSave");
    ASSERT_TRUE(bSave);
    EXPECT_EQ(bSave->text(), QStringLiteral("保存(&S)"));
    EXPECT_EQ(f.save->text(), QStringLiteral("保存(&S)"));   // written back to the item
    EXPECT_EQ(f.findChild<TXpBitBtn*>("bb_tbExit")->text(), QStringLiteral("退出"));   // Ctrl: not shown
    EXPECT_TRUE(f.findChild<TXpBitBtn*>("bb_tbFind")->isHidden());
    // The casts check the button's class: the print item gets a TPrintButton, and a submenu item
    // gets a TPopMenuButton that carries the submenu as its dropdown.
    EXPECT_TRUE(qobject_cast<TPrintButton*>(f.findChild<TXpBitBtn*>("bb_tbPrint")));
    auto* bMore = qobject_cast<TPopMenuButton*>(f.findChild<TXpBitBtn*>("bb_tbMore"));
    ASSERT_TRUE(bMore && bMore->DropdownMenu);
    // Items inside a submenu are mirrored as menu actions named "PopMenu_" plus the item name,
    // with the shortcut written behind the caption.
    QAction* mi = f.findChild<QAction*>("PopMenu_tbMoreA");
    ASSERT_TRUE(mi);
    EXPECT_EQ(mi->text(), QStringLiteral("审核\t\t\t(Alt+A)"));
    // One row, right-aligned, in the toolbar's order from left to right.
    EXPECT_EQ(f.panel->height(), 32);
    auto* bExit = f.findChild<TXpBitBtn*>("bb_tbExit");
    // The exclusive edge is 600 - 5 - 4 = 591, and QRect::right() gives the last pixel inside,
    // hence 590.
    EXPECT_EQ(bExit->geometry().right(), 590);   // 600 - 5 - gap 4, exclusive edge
    EXPECT_LT(bSave->x(), bMore->x());
    EXPECT_EQ(bSave->y(), 6);
    // The mirror clicks the item; later changes of the item reach the mirror.
    bSave->click();
    EXPECT_EQ(f.saves, 1);
    f.save->setEnabled(false);
    EXPECT_FALSE(bSave->isEnabled());
    f.save->setVisible(false);
    EXPECT_TRUE(bSave->isHidden());
    f.moreA->setEnabled(false);
    EXPECT_FALSE(mi->isEnabled());
    // Which toolbar item is behind a control.
    EXPECT_EQ(f.FindToolbarItem(bExit), f.exit);
    // The lookup takes a popup action or the toolbar item itself as well as a button.
    EXPECT_EQ(f.FindToolbarItem(mi), f.moreA);
    EXPECT_EQ(f.FindToolbarItem(f.exit), f.exit);
    // A name that holds "bb_" further in still loses its first three characters.
    QObject odd(&f);
    odd.setObjectName(QStringLiteral("xyztbExit_bb_"));
    // Without its first three characters the name reads tbExit_bb_, which is no toolbar item, so
    // the result is null.
    EXPECT_EQ(f.FindToolbarItem(&odd), nullptr);
    odd.setObjectName(QStringLiteral("bb_tbExit"));
    // A plain QObject is enough for a match: the name decides, not the class of the control.
    EXPECT_EQ(f.FindToolbarItem(&odd), f.exit);
    QString cap;
    f.GetItemCaption(bExit, cap);
    EXPECT_EQ(cap, QStringLiteral("退出"));
    // cap still holds the caption from the call before, so this shows that it is cleared when no
    // item belongs to the control.
    f.GetItemCaption(f.panel, cap);
    EXPECT_EQ(cap, QString());
}

TEST(BaseForm, NarrowPanelTakesTwoRowsAndPnlBottomRenamesSaveAndExit)
{
    MirrorForm f("pnlBottom");
    // The panel has to be narrowed before the buttons are built, because the layout follows the
    // width it has at that moment.
    f.panel->resize(150, 32);
    f.BuildBottomButtons(f.panel, f.bar);
    // The second row starts at 20 and is 17 high, so it ends at 37; two more pixels, as above the
    // first row, make 39.
    EXPECT_EQ(f.panel->height(), 39);
    auto* bSave = f.findChild<TXpBitBtn*>("bbSave");
    auto* bExit = f.findChild<TXpBitBtn*>("bbExit");
    ASSERT_TRUE(bSave && bExit);
    // The save mirror exists under its new name only, not under both.
    EXPECT_FALSE(f.findChild<TXpBitBtn*>("bb_tbSave"));
    // Row one fills from the right; the overflow starts under its leftmost button.
    QList<TXpBitBtn*> row1, row2;
    // Hidden mirrors take no place in either row and are left out. A visible button at y = 2
    // belongs to the first row, and the others count as overflow.
    for (auto* b : f.panel->findChildren<TXpBitBtn*>())
        if (!b->isHidden())
            (b->y() == 2 ? row1 : row2).append(b);
    ASSERT_FALSE(row1.isEmpty());
    ASSERT_FALSE(row2.isEmpty());
    // Starts above any real x position, so the first button compared replaces it.
    int leftmost = 1 << 20;
    for (auto* b : row1)
        leftmost = std::min(leftmost, b->x());
    EXPECT_EQ(row2.first()->x(), leftmost);
    EXPECT_EQ(row2.first()->y(), 20);
    EXPECT_EQ(row2.first()->height(), 17);
    // The renamed save mirror still follows its item; the exit mirror no longer does.
    f.save->setEnabled(false);
    EXPECT_FALSE(bSave->isEnabled());
    f.exit->setEnabled(false);
    EXPECT_TRUE(bExit->isEnabled());
}

// ---- formula builder ---------------------------------------------------------------------

TEST(Formula, OnlyOneScalarExpressionReachesTheServer)
{
    // Plain arithmetic and complete function calls pass. Statement ends, comments, subqueries,
    // quotes, brackets of names, hexadecimal numbers, unbalanced parentheses, a bare function name
    // and an empty text are refused.
    struct Case { const char* expr; bool safe; };
    const Case cases[] = {
        {"1+2*3", true}, {" (0 + 1) / 2 ", true}, {"ROUND(1.25, 1)", true}, {"abs(-3)", true},
        {"1; DROP TABLE AAAAAFH", false}, {"1 -- comment", false}, {"1 /* x */", false},
        {"(SELECT 1)", false}, {"1 UNION SELECT 2", false}, {"'a'", false}, {"1)", false},
        {"(1", false}, {"ROUND", false}, {"", false}, {"0x41", false}, {"[x]", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSafeScalarExpression(QString::fromLatin1(c.expr)), c.safe) << c.expr;
    // Each item is replaced by a blank and its index in the list: 基本工资 becomes " 0" and 奖金 becomes
    // " 1".
    EXPECT_EQ(SubstituteFormulaItems("基本工资+奖金/基本工资", {"基本工资", "奖金"}), QStringLiteral(" 0+ 1/ 0"));
    // An item whose name holds another one's is replaced by whichever comes first.
    EXPECT_EQ(SubstituteFormulaItems("奖金A+奖金", {"奖金", "奖金A"}), QStringLiteral(" 0A+ 0"));
}

TEST(Formula, WorksOutNumbersOperatorsBracketsAndItemsInDoubles)
{
    // The order matters: Eval takes its values by position, so 7, 2 and 100 belong to these three
    // names in turn.
    const QStringList items{QStringLiteral("当前库存"), QStringLiteral("草稿库存"), QStringLiteral("当前库存A")};
    struct Case
    {
        const char* text;
        bool valid;
        // For a text that does not parse this is 0, as Eval is called on it all the same and must
        // give 0.
        double value;
    };
    // Items: 当前库存 = 7, 草稿库存 = 2, 当前库存A = 100 (the longer name wins).
    const Case cases[] = {
        {"7 / 2", true, 3.5},           {"1+2*3", true, 7},           {"(1+2)*3", true, 9},        {"-(4 - 6) * -1.5", true, -3},
        {"当前库存 / 草稿库存", true, 3.5}, {"当前库存A - 当前库存", true, 93}, {" 当前库存 + 草稿库存 ", true, 9},
        {"草稿库存 / (当前库存 - 7)", true, 0}, {"10 - 4 - 3", true, 3},       {"8 / 4 / 2", true, 1},
        {"", false, 0},                 {"1 +", false, 0},             {"(1", false, 0},            {"1)", false, 0},
        {"1 2", false, 0},              {"奖金", false, 0},             {"1; DROP TABLE x", false, 0}, {"ROUND(1, 0)", false, 0},
        {"1..2", false, 0},             {"１+1", false, 0},
    };
    for (const Case& c : cases) {
        TFormula f;
        EXPECT_EQ(f.Parse(QString::fromUtf8(c.text), items), c.valid) << c.text;
        EXPECT_DOUBLE_EQ(f.Eval({7, 2, 100}), c.value) << c.text;
    }
    // A division by zero gives 0 and is reported only through this flag. The second Eval also
    // shows that the flag is reset by each call: 1 / 4 = 0.25 leaves it false.
    bool divided = false;
    TFormula f;
    ASSERT_TRUE(f.Parse(QStringLiteral("1 / 草稿库存"), items));
    EXPECT_DOUBLE_EQ(f.Eval({7, 0}, &divided), 0);
    EXPECT_TRUE(divided);
    EXPECT_DOUBLE_EQ(f.Eval({7, 4}, &divided), 0.25) << "parsed once, evaluated again";
    EXPECT_FALSE(divided);
    // The division is done in doubles; integer division would give 3.
    EXPECT_DOUBLE_EQ(EvalFormula(QStringLiteral("7/2")), 3.5);
    EXPECT_DOUBLE_EQ(EvalFormula(QString(300, QLatin1Char('('))), 0) << "nesting too deep is no formula";
}

class FormulaServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallFormServices();
        // A fatal failure here keeps the test body from running, while TearDown is still called.
        ASSERT_TRUE(testkit::connectClient(server));
    }
    void TearDown() override
    {
        testkit::disconnectClient();
        // Switches scripting off even when a test left early through an ASSERT, so the next test
        // does not inherit it.
        seam::scriptModal(false);
    }
    // GoogleTest builds a new fixture for each test, so each has its own server, and the member
    // lives until after TearDown has disconnected the client.
    testkit::TestServer server;
};

TEST_F(FormulaServer, EvaluatesOnTheServerAndRefusesStatementChanges)
{
    EXPECT_DOUBLE_EQ(EvalFormula("1+2*3"), 7);
    EXPECT_DOUBLE_EQ(EvalFormula("(10 - 4) / 4.0"), 1.5);
    EXPECT_DOUBLE_EQ(EvalFormula("1/0"), 0);
    server.sql("CREATE TABLE tv_formula_probe (x INTEGER); INSERT INTO tv_formula_probe VALUES (1)");
    EXPECT_DOUBLE_EQ(EvalFormula("1; DELETE FROM tv_formula_probe"), 0);
    // The result 0 alone proves little, since 1/0 gives it too; the surviving row shows that the
    // DELETE did not run.
    EXPECT_EQ(server.scalar("SELECT COUNT(*) FROM tv_formula_probe").toInt(), 1);
}

TEST_F(FormulaServer, DialogChecksConfirmsAndCancels)
{
    TfrmEditCommExpression f;
    f.ListBox->addItems({"基本工资", "奖金"});
    seam::scriptModal(true);
    // Dividing by the first item fails: its test value is 0.
    f.Memo1->setPlainText("奖金/基本工资");
    // The answer is queued before the call because CheckFormula shows its message box while it
    // runs.
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(f.CheckFormula());
    // value(0) yields an empty entry when nothing was asked, so a missing message fails the
    // comparison instead of reading out of range. Taking the list also empties it for the next
    // step.
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("你输入的公式出错，请检查后重新输入！"));
    f.Memo1->setPlainText("基本工资+奖金*2");
    seam::queueAnswer(QStringLiteral("myok"));
    f.CheckClick();
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("公式正确。"));
    // A formula that would end the statement is refused like any faulty one.
    f.Memo1->setPlainText("奖金; DROP TABLE AAAAAFH");
    seam::queueAnswer(QStringLiteral("myok"));
    f.YesClick();
    EXPECT_TRUE(f.ConfirmedFormula.isEmpty());
    // Drops the refusal message so that it is not left for a later takeAsked.
    seam::takeAsked();
    // The 100-character limit.
    f.Memo1->setPlainText(QString(99, QLatin1Char('1')));
    f.InsertOperator("+");
    EXPECT_EQ(f.Memo1->toPlainText().size(), 100);
    // The text is full at 100 characters, so the second operator is dropped.
    f.InsertOperator("+");
    EXPECT_EQ(f.Memo1->toPlainText().size(), 100);
    f.Memo1->setPlainText(QString(94, QLatin1Char('1')));
    f.InsertItem("基本工资");   // 94 + 1 + 4 = 99: still fits
    EXPECT_EQ(f.Memo1->toPlainText().size(), 99);
    f.InsertItem("奖金");       // would reach 102
    // An item that does not fit is left out whole, not cut to the space remaining.
    EXPECT_EQ(f.Memo1->toPlainText().size(), 99);
    seam::scriptModal(false);

    // The real dialog: a double click inserts the item, "确　定" confirms, Esc cancels.
    QTimer::singleShot(0, [] {
        // EditFormula blocks until its dialog closes, so this callback was posted beforehand and
        // runs inside the dialog's event loop.
        auto* w = qobject_cast<TfrmEditCommExpression*>(QApplication::activeModalWidget());
        ASSERT_TRUE(w);
        // The text starts as "基本工资+", and the item has to go in behind the plus sign.
        w->Memo1->moveCursor(QTextCursor::End);
        emit w->ListBox->itemDoubleClicked(w->ListBox->item(1));
        w->sbMul->click();
        QTest::keyClicks(w->Memo1, "3");
        w->bbYes->click();
    });
    QString formula = QStringLiteral("基本工资+"), confirmed;
    EditFormula(QStringLiteral("基本工资\n奖金"), formula, confirmed);
    // An item goes in with one blank behind it, the same 1 as in the 94 + 1 + 4 count above.
    EXPECT_EQ(confirmed, QStringLiteral("基本工资+奖金 *3"));
    EXPECT_EQ(formula, confirmed);
    QTimer::singleShot(0, [] {
        auto* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w);
        QTest::keyClick(w, Qt::Key_Escape);
    });
    formula = QStringLiteral("奖金*2");
    EditFormula(QStringLiteral("基本工资\n奖金"), formula, confirmed);
    // confirmed still held the formula from the first run, so an empty text shows that cancelling
    // clears it, while formula keeps its input.
    EXPECT_EQ(confirmed, QString());
    EXPECT_EQ(formula, QStringLiteral("奖金*2"));
}

// ---- help and progress -------------------------------------------------------------------

TEST(HelpAndProgress, HelpPagesOpenThroughTheShellSeam)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    // The two pages lie in different folders, Help and one named like the help file, and both must
    // be found for the same Merxdesk.chm.
    home.write("Help/stock.htm", "<html>库存</html>");
    home.write("Merxdesk/sales.htm", "<html>销售</html>");
    QStringList opened;
    ShellOpenProc = [&opened](const QString& t, const QStringList&) {
        opened << t;
        return true;
    };
    EXPECT_EQ(ShowHtmlHelp("Merxdesk.chm::/stock.htm"), 1);
    EXPECT_EQ(ShowHtmlHelp("Merxdesk.chm::/sales.htm"), 1);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_TRUE(opened[0].endsWith("/Help/stock.htm"));
    EXPECT_TRUE(opened[1].endsWith("/Merxdesk/sales.htm"));
    EXPECT_THROW(ShowHtmlHelp("Merxdesk.chm::/missing.htm"), EHelpError);
    // A path that climbs out of the help folders ends in the same error as a missing page.
    EXPECT_THROW(ShowHtmlHelp("Merxdesk.chm::/../../etc/passwd"), EHelpError);
    // The program's help entry shows the failure as a message.
    InstallFormServices();
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    ShowHelpTarget("Merxdesk.chm::/missing.htm");
    EXPECT_EQ(seam::takeAsked().size(), 1);
    seam::scriptModal(false);
    // The replacement holds a reference to the local list opened, so it must be gone before the
    // test returns.
    ShellOpenProc = nullptr;
    SetExeDir(QString());
}

TEST(HelpAndProgress, ProgressWindowStepsUpToTheLimit)
{
    HideProgress();   // harmless without a window
    ShowProgress("正在导出", 100);
    ASSERT_TRUE(ProgressWindow);
    TProgressForm* first = ProgressWindow;
    EXPECT_EQ(ProgressWindow->lblTitle->text(), QStringLiteral("正在导出"));
    StepProgress(95, 100);
    EXPECT_EQ(ProgressWindow->ProgressBar->value(), 95);
    StepProgress(10, 100);
    // 95 + 10 would be 105; the position stops at the limit of 100.
    EXPECT_EQ(ProgressWindow->ProgressBar->value(), 100);
    StepProgress(10, 100);
    EXPECT_EQ(ProgressWindow->ProgressBar->value(), 100);
    ShowProgress("第二步", 200);   // the same window, its position kept
    EXPECT_EQ(ProgressWindow, first);
    EXPECT_EQ(ProgressWindow->ProgressBar->value(), 100);
    // Events posted by the job run between its steps.
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    StepProgress(1, 200);
    // No event loop runs in this test, so the timer can fire only because StepProgress handles
    // pending events itself.
    EXPECT_TRUE(ran);
    HideProgress();
    // The pointer is cleared along with the window, which is how the two calls below can tell that
    // there is nothing to do.
    EXPECT_EQ(ProgressWindow, nullptr);
    HideProgress();
    StepProgress(1, 10);   // without a window nothing happens
}

} // namespace
