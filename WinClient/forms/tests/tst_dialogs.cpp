// The small dialogs: the choice dialog, the filter-condition dialog, the input boxes, the
// one-date and date-range dialogs, the check list and their helpers. Each dialog is answered
// once by real key presses and clicks on the offscreen window it opens, and once through the
// modal seam; the date range reads the account set's settings from a real server.
#include "ClientLogin.h"
#include "uBaseQueryForm.h"
#include "uDateLunar.h"
#include "uFormsData.h"
#include "uInputDialogs.h"
#include "uMessageForm.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs Act on the modal dialog the next call opens (retrying until it is up).
void onModal(std::function<void(QWidget*)> Act)
{
    // The step lives on the heap because it runs after onModal has returned, from the event loop
    // that the dialog starts, and because it has to be able to queue itself again.
    auto step = std::make_shared<std::function<void()>>();
    *step = [Act, step] {
        QWidget* w = QApplication::activeModalWidget();
        // With no modal window up yet, the step looks again 10 ms later. It stops only once it has
        // found one, so each onModal needs a following call that really opens a dialog; otherwise
        // Act would meet the next test's window.
        if (!w) {
            QTimer::singleShot(10, *step);
            return;
        }
        Act(w);
    };
    // This only queues the step. The opening call blocks until the dialog is answered, so onModal
    // has to come before it, and Act must close the dialog or the test does not go on.
    QTimer::singleShot(0, *step);
}

// Looks a widget up by object name and type at any depth. The result is null when either does not
// match, and the tests use it unchecked, so renaming a widget in a form means changing the name
// here too.
template<class T>
T* child(QWidget* w, const char* name)
{
    return w->findChild<T*>(QString::fromLatin1(name));
}

// Base fixture for the dialog tests. The hooks it resets are global to the process, so a picker,
// setting or clock left behind by one test would change the answers in the next.
class Dialogs : public ::testing::Test
{
protected:
    void SetUp() override { InstallFormServices(); }
    void TearDown() override
    {
        // Back to real windows: a test may end with the seam still scripted, and onModal in the
        // next one would then wait for a window that is not opened.
        seam::scriptModal(false);
        SelectBasicProc = nullptr;
        DateTextSettings.configItem = nullptr;
        // An empty function takes away the clock that DateRange::SetUp installs.
        seam::setNow({});
    }
};

// Covers both entry points: SelectListOptionText takes its captions from the caller,
// SelectListOption picks a set by kind. The answer is the option's position counted from 1, and 0
// means cancelled.
TEST_F(Dialogs, ChoiceDialogAnswersTheClickedOption)
{
    onModal([](QWidget* w) {
        EXPECT_FALSE(child<QRadioButton>(w, "RadioButton3")->isHidden());
        child<QRadioButton>(w, "RadioButton3")->click();
        QTest::keyClick(w, Qt::Key_Return);   // the focus is on "确定"
    });
    EXPECT_EQ(SelectListOptionText(3, "方式", "甲", "乙", "丙"), 3);

    onModal([](QWidget* w) {
        // With two options the third radio button is hidden, not just left without a caption.
        EXPECT_TRUE(child<QRadioButton>(w, "RadioButton3")->isHidden());
        QTest::keyClick(w, Qt::Key_Escape);
    });
    EXPECT_EQ(SelectListOptionText(2, "方式", "甲", "乙", ""), 0);

    onModal([](QWidget* w) {
        // The answer is the place within the kind's own group, not the number in the widget's
        // name: RadioButton7 answers 3 for kind 1.
        child<QRadioButton>(w, "RadioButton7")->click();
        child<QPushButton>(w, "BitBtn1")->click();
    });
    EXPECT_EQ(SelectListOption(1, QString()), 3);

    // Filled by reference while the dialog is up and compared afterwards, when the widget itself
    // is no longer at hand. The variable outlives the blocking call below.
    QString caption;
    onModal([&caption](QWidget* w) {
        caption = child<QRadioButton>(w, "RadioButton2")->text();
        child<QPushButton>(w, "BitBtn2")->click();
    });
    EXPECT_EQ(SelectListOption(5, QStringLiteral("本月")), 0);
    // The text handed in is set into the kind's caption between full-width brackets.
    EXPECT_EQ(caption, QStringLiteral("部分列表（本月）"));

    seam::scriptModal(true);
    // In scripted mode the queued value becomes the answer and the question is recorded. Reading
    // the record with value(0) gives an empty entry if nothing was asked, so the check fails
    // instead of reading past the list.
    seam::queueAnswer(2);
    EXPECT_EQ(SelectListOption(5, QStringLiteral("本月")), 2);
    EXPECT_EQ(seam::takeAsked().value(0).kind, QStringLiteral("SelectListOption"));
}

TEST_F(Dialogs, FilterDialogPicksClearsAndChecksTheDepartmentRight)
{
    SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
        out = {{QStringLiteral("ID-") + r.Kind + QLatin1Char('-') + r.ContextID, QStringLiteral("名称") + r.Kind}};
        return true;
    };
    testkit::OperatorRights rights;   // without the right to see every department

    // The form is filled and driven without being shown. That is why the checks use isHidden and
    // isTabVisible: isVisible would be false for every child of an unshown form.
    TfrmFilterSelectType f;
    f.Setup(QLatin1Char('P'), QLatin1Char('B'), 3);
    EXPECT_TRUE(f.EditP->isHidden());   // the query's own kind
    EXPECT_TRUE(f.EditK->isHidden());   // page 3: no store editor
    EXPECT_TRUE(f.PageControl->isTabVisible(0));
    EXPECT_FALSE(f.PageControl->isTabVisible(3));
    f.Pick(f.EditB);
    EXPECT_EQ(f.ClientID, QStringLiteral("ID-B-"));
    EXPECT_EQ(f.EditB->text(), QStringLiteral("名称B"));
    // Only the text is cleared here; the check after OkClick shows that the id picked earlier goes
    // with it and cannot filter unseen.
    f.EditB->clear();
    // No department right and no department: the dialog stays open with a message.
    seam::scriptModal(true);
    // Answers the message that the refused OkClick raises. Answer stays false, so the caller
    // cannot take the dialog as confirmed.
    seam::queueAnswer(QStringLiteral("myok"));
    f.OkClick();
    EXPECT_FALSE(f.Answer);
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("该用户不允许查看所有部门数据，请在查询条件中录入部门！"));
    EXPECT_TRUE(f.ClientID.isEmpty());   // a cleared editor loses its id
    // Granting this right is the only change between the two OK clicks, so it alone lets the same
    // empty department through.
    rights.allow(591, 1);
    f.OkClick();
    EXPECT_TRUE(f.Answer);

    TfrmFilterSelectType g;
    g.Setup(QLatin1Char('0'), QLatin1Char('B'), 5);
    // The page argument counts from 1 and the tab index from 0, so page 5 opens tab 4.
    EXPECT_EQ(g.ActivePage(), 4);
    EXPECT_FALSE(g.PageControl->isTabVisible(0));
    g.PageControl->setCurrentIndex(2);
    g.Pick(g.InPosition_Edit);   // a store, then a position of that store
    // One Pick makes two requests. The store comes back as "ID-K-", which becomes the context of
    // the position request, kind O, and gives "ID-O-" followed by "ID-K-".
    EXPECT_EQ(g.Stock2ID, QStringLiteral("ID-O-ID-K-"));
}

TEST_F(Dialogs, FilterDialogThroughRealKeysAndTheSeam)
{
    SelectBasicProc = [](const TPickRequest& r, QList<TPickedRecord>& out) {
        EXPECT_EQ(r.Mode, QLatin1Char('2'));   // Enter in an editor opens the picker in mode 2
        out = {{QStringLiteral("00007"), QStringLiteral("销售部")}};
        return true;
    };
    // Return in the department editor runs the picker hook. The click on OK waits 20 ms so the
    // dialog's own loop can handle events in between, and passing w as context drops the click if
    // the dialog is already gone.
    onModal([](QWidget* w) {
        auto* d = child<QLineEdit>(w, "EditD");
        d->setFocus();
        QTest::keyClick(d, Qt::Key_Return);
        QTimer::singleShot(20, w, [w] { child<QPushButton>(w, "Ok_Button")->click(); });
    });
    QString ware, client, staff, dept, stock, stock2;
    EXPECT_TRUE(SelectFilterType(QLatin1Char('0'), QLatin1Char('B'), ware, client, staff, dept, stock, stock2, 1));
    EXPECT_EQ(dept, QStringLiteral("00007"));
    EXPECT_TRUE(ware.isEmpty());

    seam::scriptModal(true);
    // The map names only the keys that matter. The department still held "00007" from the first
    // call, so finding it empty afterwards shows that outputs are overwritten and not merged.
    seam::queueAnswer(QVariantMap{{"ok", true}, {"WareID", "00001"}});
    EXPECT_TRUE(SelectFilterType(QLatin1Char('0'), QLatin1Char('B'), ware, client, staff, dept, stock, stock2, 0));
    EXPECT_EQ(ware, QStringLiteral("00001"));
    EXPECT_TRUE(dept.isEmpty());
}

// Both boxes return 1 for confirmed and 0 for cancelled, and pass the text through v in both
// directions.
TEST_F(Dialogs, InputBoxesByKeys)
{
    onModal([](QWidget* w) {
        EXPECT_TRUE(child<QPushButton>(w, "cancel_button")->isHidden());   // kind 1
        auto* e = child<QLineEdit>(w, "Edit1");
        // The old text opens selected, so the first typed key replaces it: the result is "abc",
        // not the old value with "abc" added.
        EXPECT_EQ(e->selectedText(), QStringLiteral("旧值"));
        QTest::keyClicks(e, "abc");
        QTest::keyClick(e, Qt::Key_Return);
    });
    QString v = QStringLiteral("旧值");
    EXPECT_EQ(InputStringBox(1, "输入", "名称：", v), 1);
    EXPECT_EQ(v, QStringLiteral("abc"));

    onModal([](QWidget* w) {
        auto* e = child<QLineEdit>(w, "Edit1");
        e->clear();
        QTest::keyClicks(e, "12a.5x");   // letters are refused
        QTest::keyClick(e, Qt::Key_Escape);
    });
    v = QStringLiteral("1");
    // Escape cancels even though kind 1 hides the cancel button. The typed text still reaches v,
    // so a caller has to look at the return value before using it.
    EXPECT_EQ(InputFloatBox(1, "输入", "数量：", v), 0);
    EXPECT_EQ(v, QStringLiteral("12.5"));

    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("新名称"));
    // An invalid QVariant stands for a cancelled box. Answers are used in the order they were
    // queued, so this one goes to the second call.
    seam::queueAnswer(QVariant());
    EXPECT_EQ(InputStringBox(2, "输入", "名称：", v), 1);
    EXPECT_EQ(v, QStringLiteral("新名称"));
    EXPECT_EQ(InputStringBox(2, "输入", "名称：", v), 0);
}

// Text that is no date and empty text take different paths: the first gets a message and no
// picker, the second opens the picker on the business date.
TEST_F(Dialogs, OneDateReportsBadTextAndAnswersThePicker)
{
    DateTextSettings.loginDate = [] { return QDate(2024, 5, 31); };
    QString d = QStringLiteral("2024-13-45");
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_FALSE(SelectOneDate(d));
    EXPECT_EQ(d, QStringLiteral("2024-13-45"));   // left as it was
    const auto asked = seam::takeAsked();
    // Exactly one question proves that no picker followed the message.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("ShowMsg"));
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("日期格式错误")));
    // The next part needs a real window for onModal to find.
    seam::scriptModal(false);

    onModal([](QWidget* w) {
        auto* p = child<QDateEdit>(w, "DateTimePicker1");
        EXPECT_EQ(p->date(), QDate(2024, 5, 31));   // empty text: the business date
        p->setDate(QDate(2024, 6, 3));
        QTest::keyClick(w, Qt::Key_Return);
    });
    d.clear();
    EXPECT_TRUE(SelectOneDate(d));
    EXPECT_EQ(d, QStringLiteral("2024-06-03"));
    // TearDown does not clear this hook, so the test does it itself.
    DateTextSettings.loginDate = nullptr;
}

TEST_F(Dialogs, InvalidDateTexts)
{
    struct Case { const char* text; bool invalid; };
    // Cases on both sides of each limit: the last day before 1900, 29 February in a common and a
    // leap year, month 13, letters in the year, and day 31 against day 30 in April.
    const Case cases[] = {{"1899-12-31", true}, {"2023-02-29", true}, {"2024-02-29", false}, {"2024-13-01", true},
                          {"abcd-01-01", true}, {"2999-12-31", false}, {"2023-04-31", true}, {"2023-04-30", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsInvalidDateStr(QString::fromLatin1(c.text)), c.invalid) << c.text;
    // With setting 167 on, the day is no longer checked against the length of the month, so 31
    // February passes. Month 0 is still refused.
    DateTextSettings.configItem = [](int item) { return item == 167; };
    EXPECT_FALSE(IsInvalidDateStr("2023-02-31"));
    EXPECT_TRUE(IsInvalidDateStr("2023-00-01"));
}

TEST_F(Dialogs, CheckListAndHelpers)
{
    onModal([](QWidget* w) {
        auto* list = child<QListWidget>(w, "cbxListBox");
        ASSERT_EQ(list->count(), 3);
        // Ticks all three entries; unticking the first then leaves "b,c", joined by commas in list
        // order.
        child<QToolButton>(w, "sbAll")->click();
        list->item(0)->setCheckState(Qt::Unchecked);
        child<QPushButton>(w, "bbYes")->click();
    });
    QString ticked;
    EXPECT_TRUE(SelectListBoxValues("选择", "a,b,c", ticked));
    EXPECT_EQ(ticked, QStringLiteral("b,c"));
    onModal([](QWidget* w) { child<QPushButton>(w, "bbCancel")->click(); });
    EXPECT_FALSE(SelectListBoxValues("选择", "a,b,c", ticked));
    // Cancelling empties the output, which still held "b,c" from the call before.
    EXPECT_EQ(ticked, QString());

    QString l, r;
    SplitAtSeparator("abc=def", "=", l, r);
    EXPECT_EQ(l, "abc");
    EXPECT_EQ(r, "def");
    // Without a match the left part is empty and the whole text goes to the right.
    SplitAtSeparator("abcdef", "=", l, r);
    EXPECT_EQ(l, "");
    EXPECT_EQ(r, "abcdef");
    // For a missing two-character separator the right part starts one character later, so "abcdef"
    // gives "bcdef". Callers that pass longer separators get this result too.
    SplitAtSeparator("abcdef", "->", l, r);
    EXPECT_EQ(r, "bcdef");

    TStringExGrid g;
    g.SetColCount(3);
    g.SetRowCount(3);
    // A null grid counts as empty, so callers need no check of their own.
    EXPECT_TRUE(IsGridRowEmpty(nullptr, 1));
    EXPECT_TRUE(IsGridRowEmpty(&g, 1));
    g.SetCellByColID(0, 1, "1");
    EXPECT_FALSE(IsGridRowEmpty(&g, 1));

    QComboBox c;
    SetComboEnabled(&c, false);
    EXPECT_FALSE(c.isEnabled());
    SetComboEnabled(&c, true);
    EXPECT_TRUE(c.isEnabled());
}

// ---- the date range reads the account set's settings ------------------------------------

class DateRange : public Dialogs
{
protected:
    // Every date test starts from 15 June 2024, a connected client and no remembered range. The
    // remembered values are globals and would otherwise carry over from an earlier test.
    void SetUp() override
    {
        Dialogs::SetUp();
        seam::setNow([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
        // A failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(testkit::connectClient(server));
        RememberDateRange = false;
        RememberedStartDate.clear();
        RememberedEndDate.clear();
    }
    void TearDown() override
    {
        // The client lets go first, while the server member is still alive; members are destroyed
        // only after TearDown.
        testkit::disconnectClient();
        Dialogs::TearDown();
    }
    // Replaces both setting rows, deleting first so that each name has exactly one row. It has to
    // run before the dialog opens, which is when the values are read.
    void settings(const char* start, const char* end)
    {
        server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name IN ('StartDate','EndDate');"
                                  "INSERT INTO AAAAAFH (Name, Value, Description) VALUES ('StartDate','%1',''),('EndDate','%2','')")
                       .arg(QString::fromLatin1(start), QString::fromLatin1(end)));
    }
    testkit::TestServer server;
};

TEST_F(DateRange, OpensOnTheSettingsAndConfirmsThePickedRange)
{
    settings("2024-01-01", "2025-12-31");
    onModal([](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("销售统计"));
        auto* s = child<QDateEdit>(w, "dtpStartDate");
        auto* e = child<QDateEdit>(w, "dtpEndDate");
        EXPECT_EQ(s->date(), QDate(2024, 1, 1));
        EXPECT_EQ(e->date(), QDate(2025, 12, 31));   // a later end date is kept
        s->setDate(QDate(2026, 2, 1));                // after the end: the end follows
        EXPECT_EQ(e->date(), QDate(2026, 2, 1));
        // Setting the index from code does not send textActivated, which Qt keeps for a choice
        // made by the user, so the test emits it by hand.
        child<QComboBox>(w, "cbxPresetDate")->setCurrentIndex(2);
        emit child<QComboBox>(w, "cbxPresetDate")->textActivated(QStringLiteral("一周"));
        QTest::keyClick(w, Qt::Key_Return);
    });
    QString s, e;
    EXPECT_TRUE(SelectDateRange(QStringLiteral("销售统计"), s, e, false));
    // One week back from the pinned today: 15 June minus 7 days is 8 June. The preset replaces the
    // 2026 dates set just before.
    EXPECT_EQ(s, QStringLiteral("2024-06-08"));
    EXPECT_EQ(e, QStringLiteral("2024-06-15"));
}

TEST_F(DateRange, CancelHandsBackTheSettingAndTodayAndTheRangeIsRemembered)
{
    settings("2024-01-01", "2023-12-31");
    onModal([](QWidget* w) {
        EXPECT_EQ(child<QDateEdit>(w, "dtpEndDate")->date(), QDate(2024, 6, 15));   // a past end: today
        // This edit is there to be thrown away: after Escape the start is the setting, 2024-01-01,
        // and not 2024-03-03.
        child<QDateEdit>(w, "dtpStartDate")->setDate(QDate(2024, 3, 3));
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QString s, e;
    EXPECT_FALSE(SelectDateRange(QStringLiteral("日期"), s, e, false));
    EXPECT_EQ(s, QStringLiteral("2024-01-01"));
    EXPECT_EQ(e, QStringLiteral("2024-06-15"));

    seam::scriptModal(true);
    seam::queueAnswer(QVariantMap{{"ok", true}, {"start", "2024-02-01"}, {"end", "2024-02-29"}, {"save", true}});
    EXPECT_TRUE(SelectDateRange(QStringLiteral("日期"), s, e, false));
    // This answer names no dates, so the call hands back the range the dialog opened on.
    seam::queueAnswer(QVariantMap{{"ok", true}, {"save", true}});
    EXPECT_TRUE(SelectDateRange(QStringLiteral("日期"), s, e, false));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].text, QStringLiteral("2024-02-01|2024-02-29"));   // opened on the remembered range
    EXPECT_EQ(s, QStringLiteral("2024-02-01"));
}

// The seam is scripted so that a dialog opened by mistake would be recorded instead of blocking
// the run. TearDown disconnects once more, so disconnecting twice has to be allowed.
TEST_F(DateRange, NoServerAnswersFalseWithoutADialog)
{
    testkit::disconnectClient();
    seam::scriptModal(true);
    QString s, e;
    EXPECT_FALSE(SelectDateRange(QStringLiteral("日期"), s, e, false));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

} // namespace

namespace {

// Every label, button, radio button and check box shows its whole caption.
void expectUnclipped(QWidget* w)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
        // Hidden widgets may never have been laid out, and tool buttons are left out of the check.
        if (b->isHidden() || b->text().isEmpty() || qobject_cast<QToolButton*>(b))
            continue;
        QString t = b->text();
        // The ampersand marks the shortcut letter and is not drawn, so it must not count towards
        // the width.
        t.remove(QLatin1Char('&'));
        const int extra = qobject_cast<QPushButton*>(b) ? 0 : 18;   // the indicator of a radio or check box
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(t) + extra) << b->objectName().toStdString();
    }
    for (QLabel* l : w->findChildren<QLabel*>())
        if (!l->isHidden() && !l->text().isEmpty())
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
}

// Shows the form and handles pending events first, because widths are only final after layout. The
// width check always runs; a picture is saved only when the environment variable names a folder,
// and a failed save does not fail the test.
void shot(QWidget* w, const char* name)
{
    w->show();
    QApplication::processEvents();
    expectUnclipped(w);
    const QString out = QString::fromLocal8Bit(qgetenv("MERX_SHOT_DIR"));
    if (!out.isEmpty())
        w->grab().save(out + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// The forms are shown without a modal loop, so neither the fixture nor a server is needed. Each
// name becomes a file name and must differ from the others.
TEST(DialogLooks, CaptionsAreNotClipped)
{
    TfrmSelectAccountType choice;
    choice.SetupKind(1, QString());
    shot(&choice, "choice");
    TfrmSelectAccountType choice3;
    choice3.SetupText(3, "请选择统计方式", "按商品统计", "按往来单位统计", "按业务员统计");
    shot(&choice3, "choice3");
    TfrmFilterSelectType filter;
    filter.Setup(QLatin1Char('0'), QLatin1Char('B'), 0);
    shot(&filter, "filter");
    TfrmEditInputBox input;
    input.Setup(2, "输入", "请输入新的商品名称：", "铅笔", false);
    shot(&input, "input");
    TfrmSelectOneDate one;
    shot(&one, "one_date");
    TfrmSelectDateWindow range;
    shot(&range, "date_range");
}

} // namespace
