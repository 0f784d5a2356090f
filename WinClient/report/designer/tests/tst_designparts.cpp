// The designer's parts: the numeric and list edits, the small dialogs and the cell-range
// selection, the function picker, the pickers and palette widgets, and the style manager with its
// editors, each as the designer reaches it.
#include "LxDesignDialogs.h"
#include "LxDesignWidgets.h"
#include "LxDesigner.h"
#include "ClientDataSet.h"
#include "LxCells.h"
#include "LxEdits.h"
#include "LxPrinter.h"
#include "LxPrinterWrapper.h"
#include "LxExprForm.h"
#include "LxReportCtrl.h"
#include "LxSheetController.h"
#include "LxStyleManager.h"
#include "LxStyles.h"
#include "uReportInstall.h"
#include "uSeams.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {
// The common ground for the part tests: warnings and information texts go into `messages` instead
// of boxes, and modal dialogs are answered from the seam's queue. A test hands `work` a function
// that operates the open dialog, queues the dialog's answer and then checks what the call
// returned.
struct Parts : ::testing::Test
{
    QStringList messages;
    void SetUp() override
    {
        InstallReport();
        seam::scriptModal(true);
        // Set after InstallReport, so that nothing done there can replace them. Both capture
        // `this` and must not be called once the fixture is gone.
        LxShowWarningProc = [this](const QString&, const QString& t) { messages << t; };
        LxShowInfoProc = [this](const QString&, const QString& t) { messages << t; };
    }
    void TearDown() override
    {
        // The message procs still point into this fixture, so the report setup is run again before
        // the object goes away.
        InstallReport();
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
    }
    // Works the dialog of every request that carries one.
    void work(const std::function<void(QDialog&)>& fn)
    {
        // `fn` is captured by copy because `work` returns before the dialog opens. Requests that
        // carry no dialog are skipped, and the function runs again for each further dialog, so a
        // test with several kinds has to tell them apart.
        seam::onAsk([fn](const seam::ModalRequest& q) {
            if (auto* d = qobject_cast<QDialog*>(q.extra.value(QStringLiteral("form")).value<QObject*>()))
                fn(*d);
        });
    }
    // Sends real key events one at a time, so the widget's key filter is exercised; setText would
    // go round it. toLatin1 limits this to Latin characters.
    static void type(QWidget* w, const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(w, c.toLatin1());
    }
    // The widget is shown and painted even when no picture is wanted, so the drawing code runs in
    // every test run; the file is written when MERX_SHOT_DIR is set.
    static void shot(QWidget& w, const char* name)
    {
        const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
        w.show();
        QApplication::processEvents();
        if (!out.isEmpty())
            w.grab().save(QDir(out).filePath(QLatin1String(name)));
        w.hide();
    }
};
}

// Each refused key must leave the text as it was, which is why the expected texts simply lack the
// refused characters.
TEST_F(Parts, FloatEditFiltersKeys)
{
    TLxFloatEdit e;
    e.SetDigits(0);
    e.clear();
    type(&e, QStringLiteral("1.5"));
    EXPECT_EQ(e.text(), QStringLiteral("15"));   // no separator with 0 decimals

    e.SetDigits(2);
    e.clear();
    // The third decimal does not fit into 2 digits, so the last key is dropped and 3.14 remains.
    type(&e, QStringLiteral("3.141"));
    EXPECT_EQ(e.text(), QStringLiteral("3.14"));

    e.clear();
    type(&e, QStringLiteral("-"));
    EXPECT_EQ(e.text(), QString());   // Min 0 refuses a minus
    e.SetMin(-10);
    e.clear();
    type(&e, QStringLiteral("-"));
    // A lone minus is not a number, so a 0 is added and left selected; the next digit typed
    // replaces it, and "-" followed by 5 reads -5.
    EXPECT_EQ(e.text(), QStringLiteral("-0"));
    EXPECT_EQ(e.selectedText(), QStringLiteral("0"));

    e.clear();
    type(&e, QStringLiteral("."));
    EXPECT_EQ(e.text(), QStringLiteral("0.0"));
    // The separator brings its own zeros, and the selection starts at position 2, just behind the
    // point, where the decimals go.
    EXPECT_EQ(e.selectionStart(), 2);
    type(&e, QStringLiteral("x"));
    EXPECT_EQ(e.text(), QStringLiteral("0.0"));
}

TEST_F(Parts, FloatEditRefusesOnExit)
{
    TLxFloatEdit e;
    e.SetMax(100);
    e.SetValue(12.5);
    e.ErrorMessage = QStringLiteral("超出范围");
    QFocusEvent in(QEvent::FocusIn);
    // Focus enters while the text is 12.5, and that is the text the failed check below puts back.
    QApplication::sendEvent(&e, &in);
    e.setText(QStringLiteral("150"));
    // 150 is above the maximum of 100: the check fails, the message is shown and the old text
    // returns.
    EXPECT_FALSE(e.CheckOnExit());
    EXPECT_EQ(e.text(), QStringLiteral("12.5"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("超出范围")});
    e.setText(QStringLiteral("7"));
    EXPECT_TRUE(e.CheckOnExit());
    // An accepted value is written out again in the edit's own format, so 7 becomes 7.0.
    EXPECT_EQ(e.text(), QStringLiteral("7.0"));
    // "[No Text]" corrects silently; a maximum below the minimum is refused.
    messages.clear();
    e.ErrorMessage = QStringLiteral("[No Text]");
    e.setText(QStringLiteral("abc"));
    EXPECT_FALSE(e.CheckOnExit());
    e.SetMax(-5);
    // The minimum is 0, so -5 cannot be the maximum. The limit does not stay at 100 either; it
    // comes out as 0, equal to the minimum.
    EXPECT_EQ(e.Max(), 0.0);
    // This is the one message in the list, which shows that the wrong text "abc" was corrected
    // without any.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Max-Value has to be greater than or equal to Min-Value !")});
}

// Insert, Return and the button all lead to the same OnBtnClick, hence three calls.
TEST_F(Parts, ListEditButtonKeysAndIntValue)
{
    TLxListEdit e;
    int calls = 0;
    e.OnBtnClick = [&](TLxListEdit*) { ++calls; };
    QTest::keyClick(&e, Qt::Key_Insert);
    QTest::keyClick(&e, Qt::Key_Return);
    e.Button()->click();
    EXPECT_EQ(calls, 3);
    e.setReadOnly(true);
    // In a read-only edit the button must do nothing, so the count stays at 3.
    e.Button()->click();
    EXPECT_EQ(calls, 3);
    e.setText(QStringLiteral("x"));
    // Text that is no number reads as 0, so a caller cannot tell it from a typed 0 by IntValue
    // alone.
    EXPECT_EQ(e.IntValue(), 0);
    e.SetIntValue(5);
    EXPECT_EQ(e.text(), QStringLiteral("5"));
    EXPECT_EQ(e.toolTip(), QStringLiteral("按Insert键可进行输入选择"));
}

// Each dialog is worked by its callback while Execute runs, and the queued true or false stands
// for OK or Cancel. The static_casts rely on just the one dialog being opened by the call that
// follows.
TEST_F(Parts, SmallDialogs)
{
    // New table: rows and columns from the two edits.
    TfrmLxNewTable nt;
    EXPECT_EQ(nt.Edit1->text(), QStringLiteral("6"));
    work([](QDialog& d) {
        auto& f = static_cast<TfrmLxNewTable&>(d);
        f.Edit1->setText(QStringLiteral("3"));
        // One step up from the default of 6 gives 7 columns, while the rows come from the text
        // typed into the other edit.
        f.UpDown2->Step(1);
    });
    seam::queueAnswer(true);
    int rows = 0, cols = 0;
    ASSERT_TRUE(nt.Execute(&rows, &cols));
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 7);

    // Split count 1..20 and row height 10..10000 through their arrows.
    TLxVSplitForm sp;
    // 50 is beyond the upper limit, so Execute returns 20 instead of refusing the entry.
    work([](QDialog& d) { static_cast<TLxVSplitForm&>(d).Edit1->setText(QStringLiteral("50")); });
    seam::queueAnswer(true);
    int n = 0;
    ASSERT_TRUE(sp.Execute(&n));
    EXPECT_EQ(n, 20);
    TLxSetLinesHForm rh;
    // The dialog starts from h = 12. Five steps down would pass the minimum, so the value stops at
    // 10.
    work([](QDialog& d) { static_cast<TLxSetLinesHForm&>(d).LineHUD->Step(-5); });
    seam::queueAnswer(true);
    int h = 12;
    ASSERT_TRUE(rh.Execute(&h));
    EXPECT_EQ(h, 10);
    seam::queueAnswer(false);
    EXPECT_FALSE(rh.Execute(&h));

    // New page: the proposal and the checks.
    TLxReport main;
    auto* sub = new TLxReport;
    sub->PageName = QStringLiteral("子表1");
    main.PageName = QStringLiteral("主表");
    main.AddSubReport(sub);
    TDlgPgNew np;
    QString proposed;
    // The checks run in a fixed order that the message list below repeats: blanks count as no
    // name, then the name of an existing page is refused, then a new name passes.
    work([&](QDialog& d) {
        auto& f = static_cast<TDlgPgNew&>(d);
        proposed = f.Ed->text();
        f.Ed->setText(QStringLiteral("  "));
        EXPECT_FALSE(f.CheckOk());
        f.Ed->setText(QStringLiteral("主表"));
        EXPECT_FALSE(f.CheckOk());
        f.Ed->setText(QStringLiteral("明细"));
        EXPECT_TRUE(f.CheckOk());
    });
    seam::queueAnswer(true);
    int parent = -1;
    QString name;
    // The 1 is the index in the page list of the page to start from; it comes back as the parent
    // because the callback does not change it.
    ASSERT_TRUE(np.Execute({&main, sub}, 1, &parent, &name));
    // 子表1 is already in the page list, so the dialog proposes the next number.
    EXPECT_EQ(proposed, QStringLiteral("子表2"));
    EXPECT_EQ(parent, 1);
    EXPECT_EQ(name, QStringLiteral("明细"));
    EXPECT_EQ(messages, (QStringList{QStringLiteral("请输入名称!"), QStringLiteral("名称不能与已有的页面重复!")}));
    shot(np, "designer-newpage.png");
}

TEST_F(Parts, CellRangeSelection)
{
    TLxReport r;
    r.NewTable(8, 6);
    r.GetCell(1, 3)->Text = QStringLiteral("原文");
    TLxEdSelectForm d;
    // Kind 2 gives a cross area, whose result is a range with two corners; kind 0 further down
    // gives a single position.
    d.Load(r, 2, QStringLiteral("交叉区域"));
    TLxSheetController& s = d.FReportCtrl->Sheet();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("请选择:交叉区域"));
    EXPECT_EQ(d.LabHint->text(), QStringLiteral("选择交叉区域:"));
    for (int line = 2; line <= 4; ++line)
        for (int c = 4; c <= 7; ++c)
            s.SelectCell(s.Report()->GetCell(line, c));
    EXPECT_EQ(d.Ed1->text(), QStringLiteral("3:5,5:8"));

    d.Load(r, 0, QString());
    // The controller and its cells are fetched again after Load, so that the test works on the
    // sheet the dialog shows now.
    TLxSheetController& s2 = d.FReportCtrl->Sheet();
    TLxReportCell* c = s2.Report()->GetCell(1, 3);
    s2.SelectCell(c);
    EXPECT_EQ(d.Ed1->text(), QStringLiteral("2:4"));
    // Typing into the dialog's sheet changes nothing.
    d.show();
    // A letter and Return are tried because either might start editing; the dialog is for choosing
    // cells and must leave their text alone.
    QTest::keyClick(d.FReportCtrl, Qt::Key_A);
    QTest::keyClick(d.FReportCtrl, Qt::Key_Return);
    EXPECT_FALSE(s2.Editing());
    EXPECT_EQ(c->Text, QStringLiteral("原文"));
    shot(d, "designer-selectcells.png");
    d.hide();
    // OK without a selection asks for one.
    d.Load(r, 0, QString());
    auto* ok = d.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    ok->click();
    EXPECT_EQ(messages.back(), QStringLiteral("请在单元格上单击或拖动进行选取!"));
}

// Picking a function can take two dialogs in a row, the list and then the arguments. The same
// callback sees both and finds out by qobject_cast which one is open.
TEST_F(Parts, FunctionPicker)
{
    TLxReport r;
    // RoundTo with two arguments.
    work([](QDialog& d) {
        if (auto* f = qobject_cast<TLxGetFuncForm*>(&d)) {
            EXPECT_EQ(f->Tree1->topLevelItem(0)->text(0), QStringLiteral("所有函数"));
            // The root stands for all functions and its 7 children are the categories, so the list
            // starts with all 61 functions.
            EXPECT_EQ(f->Tree1->topLevelItem(0)->childCount(), 7);
            EXPECT_EQ(f->FuncLB->count(), 61);
            ASSERT_TRUE(f->SelectFunction(QStringLiteral("RoundTo")));
            EXPECT_EQ(f->FuncLabel->text(), QStringLiteral("RoundTo(表达式, 小数点数)"));
        } else if (auto* a = qobject_cast<TLxFuncArgForm*>(&d)) {
            EXPECT_EQ(a->ArgLabel[0]->text(), QStringLiteral("表达式"));
            // The form has more argument edits than RoundTo needs, and the surplus ones are
            // hidden.
            EXPECT_FALSE(a->ArgEdit[2]->isVisibleTo(a));
            a->ArgEdit[0]->setText(QStringLiteral("单价"));
            a->ArgEdit[1]->setText(QStringLiteral("2"));
        }
    });
    // One answer for the function list and one for the argument form. The result joins the edits
    // in order with a comma and a blank.
    seam::queueAnswer(true);
    seam::queueAnswer(true);
    EXPECT_EQ(LxPickFunction(&r), QStringLiteral("RoundTo(单价, 2)"));

    // A function without arguments needs no argument dialog; a category lists only its own.
    work([](QDialog& d) {
        auto* f = qobject_cast<TLxGetFuncForm*>(&d);
        ASSERT_TRUE(f);
        // Choosing a category narrows the list to its own functions; here Date comes first.
        f->Tree1->setCurrentItem(f->Tree1->topLevelItem(0)->child(2));
        EXPECT_EQ(f->FuncLB->item(0)->text(), QStringLiteral("Date"));
        f->FuncLB->setCurrentRow(0);
    });
    seam::queueAnswer(true);
    EXPECT_EQ(LxPickFunction(&r), QStringLiteral("Date()"));
    // One answer was queued and none is left. An argument dialog would have needed a second one,
    // so none was opened.
    EXPECT_EQ(seam::pendingAnswers(), 0);

    // count asks one argument labelled 表名; a cancel there gives nothing.
    QString label;
    work([&](QDialog& d) {
        if (auto* f = qobject_cast<TLxGetFuncForm*>(&d))
            f->SelectFunction(QStringLiteral("count"));
        else if (auto* a = qobject_cast<TLxFuncArgForm*>(&d))
            label = a->ArgLabel[0]->text();
    });
    seam::queueAnswer(true);
    // The list is accepted and the argument form cancelled. The result is then an empty string,
    // not a function without arguments.
    seam::queueAnswer(false);
    EXPECT_EQ(LxPickFunction(&r), QString());
    EXPECT_EQ(label, QStringLiteral("表名"));

    TLxGetFuncForm f(&r);
    shot(f, "designer-functions.png");
}

// Checks how both boxes turn positions into indexes and back, and what they do with colours and
// indexes they do not have.
TEST_F(Parts, ColorBoxAndLineStyleBox)
{
    TLxColorBox box;
    box.SetShowAuto(false);
    box.resize(144, 153);
    // With the second argument true the cell is one pixel taller than without it.
    EXPECT_EQ(box.CellRect(0, true).height(), 21);
    EXPECT_EQ(box.CellRect(0, false).height(), 20);
    EXPECT_EQ(box.HitTest(box.CellRect(41, false).center()), 41);
    box.SelectColor(LxRgb(1, 2, 3));
    // A colour outside the palette leaves nothing active, and the active colour then reads as
    // kLxColorNone.
    EXPECT_EQ(box.ActiveIndex(), -1);
    EXPECT_EQ(box.ActiveColor(), kLxColorNone);
    box.SelectColor(LxRgb(255, 0, 0));
    EXPECT_EQ(box.ActiveIndex(), 16);
    // The two wrong indexes are treated differently: a negative one is ignored and 16 stays
    // active, while one past the end clears the choice.
    box.SetActiveIndex(-5);
    EXPECT_EQ(box.ActiveIndex(), 16);
    box.SetActiveIndex(99);
    EXPECT_EQ(box.ActiveIndex(), -1);

    TLxLineStyleBox lines;
    lines.resize(140, 152);
    EXPECT_EQ(lines.PaintPos(6).x(), 10);
    // Entries 0 to 6 stand in the left column at x 10, and entry 7 starts the right column at x
    // 72.
    EXPECT_EQ(lines.PaintPos(7), QPoint(72, 10));
    // The clickable part of a column begins further right than its drawing position: at x 75
    // nothing is hit, at x 85 entry 7 is.
    EXPECT_EQ(lines.HitTest({75, 10}), -1);
    EXPECT_EQ(lines.HitTest({85, 10}), 7);
    EXPECT_EQ(lines.Entries[12].Style, psDouble);
    // The same column at y 30 instead of 10 is one entry further down, so the click selects 8.
    QTest::mouseClick(&lines, Qt::LeftButton, {}, QPoint(85, 30));
    EXPECT_EQ(lines.SelectedIndex(), 8);
    EXPECT_EQ(lines.Selected().Width, 2);
    shot(lines, "designer-linestyles.png");
}

TEST_F(Parts, RulerAndFontPickers)
{
    TLxDesigRuler ruler;
    // Fixes the resolution, so that the expected positions do not depend on the screen the test
    // runs on.
    ruler.DpiOverride = 96;
    ruler.SetUnits(TLxDesigRuler::ruMilli);
    ruler.resize(400, 24);
    // About 3.78 pixels to a millimetre. Positions are whole pixels, so the fifth tick is expected
    // near 18 and the first label, 10, near 37, each give or take one.
    const double mm = 96 / 25.4;
    const auto ticks = ruler.Ticks();
    ASSERT_GT(ticks.size(), 6u);
    EXPECT_NEAR(ticks[1].Pos, int(mm), 1);    // a tick every millimetre
    EXPECT_TRUE(ticks[5].Long);               // a long one every 5 mm
    EXPECT_NEAR(ticks[5].Pos, int(5 * mm), 1);
    const auto labels = ruler.Labels();
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].second, QStringLiteral("10"));
    EXPECT_EQ(labels[1].second, QStringLiteral("20"));
    EXPECT_NEAR(labels[0].first, int(10 * mm), 1);
    // A scale of 0 cannot be drawn, and the ruler is at 100 afterwards.
    ruler.SetScale(0);
    EXPECT_EQ(ruler.Scale(), 100);

    TLxFontBox font;
    TLxFontSizeBox size;
    TLxFontOutlineBox outline;
    // Links the three pickers: a font set in the font box shows in the size and outline boxes, and
    // a choice made there changes the font box's SelFont.
    font.SetSizeBox(&size);
    font.SetOutlineBox(&outline);
    QFont f = font.SelFont();
    f.setPointSize(12);
    f.setBold(true);
    font.SetSelFont(f);
    EXPECT_EQ(size.currentText(), QStringLiteral("12"));
    EXPECT_EQ(outline.currentText(), QStringLiteral("Bold"));
    // Size 0 is raised to 1, and the corrected value has to arrive in the linked font as well.
    size.SetFontSize(0);
    EXPECT_EQ(size.currentText(), QStringLiteral("1"));
    EXPECT_EQ(font.SelFont().pointSize(), 1);
    size.show();
    size.lineEdit()->clear();
    // The size field refuses letters, so the cleared text stays empty.
    QTest::keyClick(size.lineEdit(), Qt::Key_A);
    EXPECT_EQ(size.currentText(), QString());
    outline.setCurrentIndex(2);
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so it is emitted
    // by hand. Index 2 is italic without bold and must also take away the bold set above.
    emit outline.activated(2);
    EXPECT_TRUE(font.SelFont().italic());
    EXPECT_FALSE(font.SelFont().bold());

    // Only scalable fonts with TTOnly.
    font.SetTTOnly(true);
    // The item data carries flags, and bit 0x10000 must be set in each entry that remains in the
    // list.
    for (int i = 0; i < font.count(); ++i)
        EXPECT_TRUE(font.itemData(i).toInt() & 0x10000) << font.itemText(i).toStdString();

    // Completion from the list.
    ASSERT_GT(font.count(), 0);
    const QString first = font.itemText(0);
    int clicks = 0;
    font.OnClick = [&] { ++clicks; };
    // Imitates a user who has typed the first letter, with the cursor behind it.
    font.lineEdit()->setText(first.left(1));
    font.lineEdit()->setCursorPosition(1);
    font.Complete();
    EXPECT_EQ(font.currentText().compare(first, Qt::CaseInsensitive), 0);
    // The completed part is left selected, so further typing replaces it instead of being added at
    // the end.
    EXPECT_EQ(font.lineEdit()->selectedText(), first.mid(1));
    EXPECT_EQ(clicks, 1);
}

namespace {
// Adds a data list 明细数据 with two fields, and a report with a table and a group style that uses
// them. `ds` is declared before `r`, so the report that holds its plain pointer is destroyed
// first.
struct StyleFixture : Parts
{
    std::unique_ptr<TClientDataSet> ds;
    TLxReport r;
    void SetUp() override
    {
        Parts::SetUp();
        ds = std::make_unique<TClientDataSet>(nullptr, QStringLiteral("d"));
        ds->AddFieldDef(QStringLiteral("类别"), TFieldType::String, 20);
        ds->AddFieldDef(QStringLiteral("数量"), TFieldType::Float);
        ds->CreateDataSet();
        r.DataSets()->AddDataSet(QStringLiteral("明细数据"), ds.get());
        r.NewTable(6, 8);
        auto g = std::make_unique<TLxStyleGroup>(&r);
        // Band rows are stored counting from 0: the 4 here appears as 5 in the style editor.
        g->Starts[3] = 4;
        g->DataListDt = QStringLiteral("明细数据");
        g->GroupField = QStringLiteral("类别");
        r.SetStyle(std::move(g));
    }
};
}

// Switching between styles must not lose what was typed in either of them, and OK must give the
// report a style of the class shown at that moment.
TEST_F(StyleFixture, ManagerKeepsEachStylesEditsAndOkReplacesTheStyle)
{
    TDglStylerManager m;
    // Prepare picks the report's own class in the list and opens its editor, so the group style's
    // values can be read right away.
    m.Prepare(&r);
    EXPECT_EQ(m.ClassListBox->currentItem()->text(), QStringLiteral("分组报表"));
    auto* dt = m.Editor()->PanelSet->findChild<QLineEdit*>(QStringLiteral("RptDtEd"));
    ASSERT_TRUE(dt);
    EXPECT_EQ(dt->text(), QStringLiteral("5"));
    auto* field = m.Editor()->PanelSet->findChild<QComboBox*>(QStringLiteral("GroupFieldComb"));
    EXPECT_EQ(field->currentText(), QStringLiteral("类别"));
    dt->setText(QStringLiteral("6"));

    m.ClassListBox->setCurrentRow(0);   // 清单报表
    auto* head = m.Editor()->PanelSet->findChild<QLineEdit*>(QStringLiteral("PageHeadEd"));
    auto* headBox = m.Editor()->PanelSet->findChild<QCheckBox*>(QStringLiteral("PageHeadCBX"));
    ASSERT_TRUE(head && headBox);
    EXPECT_FALSE(headBox->isChecked());
    head->setText(QStringLiteral("2"));   // typing a row checks the band
    EXPECT_TRUE(headBox->isChecked());

    m.ClassListBox->setCurrentRow(2);   // back to 分组报表: its edit is kept
    // The controls are looked up again after each switch, because the pointers found earlier
    // belong to the editor that was shown then.
    dt = m.Editor()->PanelSet->findChild<QLineEdit*>(QStringLiteral("RptDtEd"));
    EXPECT_EQ(dt->text(), QStringLiteral("6"));
    m.ClassListBox->setCurrentRow(0);
    head = m.Editor()->PanelSet->findChild<QLineEdit*>(QStringLiteral("PageHeadEd"));
    EXPECT_EQ(head->text(), QStringLiteral("2"));
    shot(m, "designer-styles.png");

    TLxStyle* before = r.Style();
    ASSERT_TRUE(m.ApplyOk());
    auto* list = dynamic_cast<TLxStylerList*>(r.Style());
    ASSERT_TRUE(list);
    EXPECT_NE(r.Style(), before);
    // The row typed as 2 is stored as 1. The report head was not checked and is stored as -1,
    // which stands for a band that is not used.
    EXPECT_EQ(list->PageHead, 1);
    EXPECT_EQ(list->RptHead, -1);
}

// The callback types the same edit in both runs; just the answer differs. After Cancel the band is
// still -1, after OK it is 2.
TEST_F(StyleFixture, SameClassCopiesSettingsAndCancelTouchesNothing)
{
    TLxStyle* before = r.Style();
    work([](QDialog& d) {
        auto* m = qobject_cast<TDglStylerManager*>(&d);
        ASSERT_TRUE(m);
        auto* ed = m->Editor()->PanelSet->findChild<QLineEdit*>(QStringLiteral("GroupHeadEd"));
        ed->setText(QStringLiteral("3"));
    });
    seam::queueAnswer(false);
    EXPECT_FALSE(LxEditReportStyle(&r));
    EXPECT_EQ(dynamic_cast<TLxStyleGroup*>(r.Style())->Starts[2], -1);
    seam::queueAnswer(true);
    EXPECT_TRUE(LxEditReportStyle(&r));
    // When the class stays the same, the settings are copied into the style the report already
    // has, so its address does not change.
    EXPECT_EQ(r.Style(), before);
    EXPECT_EQ(dynamic_cast<TLxStyleGroup*>(r.Style())->Starts[2], 2);
}

// Both edits open the same cell dialog and get the same two cells, but each keeps what it needs
// from them.
TEST_F(StyleFixture, PickingCellsForBandsAndTheCrossArea)
{
    TDglStylerManager m;
    m.Prepare(&r);
    m.ClassListBox->setCurrentRow(3);   // 交叉报表
    auto* band = m.Editor()->PanelSet->findChild<TLxListEdit*>(QStringLiteral("RptDtEd"));
    auto* area = m.Editor()->PanelSet->findChild<TLxListEdit*>(QStringLiteral("CrossAreaEd"));
    ASSERT_TRUE(band && area);
    work([](QDialog& d) {
        auto* f = qobject_cast<TLxEdSelectForm*>(&d);
        ASSERT_TRUE(f);
        TLxSheetController& s = f->FReportCtrl->Sheet();
        s.SelectCell(s.Report()->GetCell(2, 1));
        s.SelectCell(s.Report()->GetCell(3, 4));
    });
    seam::queueAnswer(true);
    band->ButtonAction();
    EXPECT_EQ(band->text(), QStringLiteral("3"));
    seam::queueAnswer(true);
    area->ButtonAction();
    // The cross area keeps both corners: cells (2,1) and (3,4) become 3:2 and 4:5.
    EXPECT_EQ(area->text(), QStringLiteral("3:2,4:5"));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].kind, QStringLiteral("SelectCells"));
}

TEST_F(StyleFixture, DesignerOpensTheStyleManagerOnThePageShown)
{
    TfrmDesignel f;
    f.OpenReport(&r);
    work([](QDialog& d) {
        if (auto* m = qobject_cast<TDglStylerManager*>(&d))
            m->ClassListBox->setCurrentRow(1);   // 标签报表
    });
    seam::queueAnswer(true);
    f.Run(QStringLiteral("N37"));
    // The style is read from the report after the command, which shows that the choice made in the
    // dialog reached the page on show.
    EXPECT_STREQ(r.Style()->ClassName(), "TLxStyleLabel");
    f.OpenReport(nullptr);
}

namespace {
// One printer whose device keeps the sheets it printed.
std::vector<QImage> g_sheets;
// Stands in for the system's printers: one printer with A4 paper, whose device draws into images
// that the test can look at.
class SheetPrinter : public TLxPrinterSystem
{
public:
    QStringList PrinterNames() const override { return {QStringLiteral("测试打印机")}; }
    int DefaultIndex() const override { return 0; }
    TLxPrinterCaps Caps(int, qint16 code, qint32 w, qint32 h, bool landscape, qint16 bin) const override
    {
        TLxPrinterCaps c;
        c.Papers = {{9, QStringLiteral("A4"), 2100, 2970}};
        c.PaperCode = code;
        // Paper code 9 has the fixed A4 size, in tenths of a millimetre; any other code gets back
        // the size that was asked for.
        c.PaperWidth = code == 9 ? 2100 : w;
        c.PaperHeight = code == 9 ? 2970 : h;
        c.Landscape = landscape;
        c.Bin = bin;
        return c;
    }
    std::unique_ptr<TLxPrintDevice> OpenDevice(int, const TLxPrinterCaps&) const override
    {
        struct Device : TLxVirtualPrinter
        {
            Device() { KeepSheets = true; }
            ~Device() override
            {
                // The device belongs to the print job and is gone when the command returns, so its
                // sheets are handed to the global list at the last moment.
                for (const QImage& i : Sheets)
                    g_sheets.push_back(i);
            }
        };
        return std::make_unique<Device>();
    }
};

// A designer window on an empty report, with the captured messages and dialog scripting of Parts.
struct Commands : Parts
{
    TLxReport doc;
    std::unique_ptr<TfrmDesignel> f;
    void SetUp() override
    {
        Parts::SetUp();
        f = std::make_unique<TfrmDesignel>();
        f->OpenReport(&doc);
    }
    void TearDown() override
    {
        // The window goes before the base fixture is taken down, so that anything it reports while
        // closing still finds the message procs and the seam in place.
        f->OpenReport(nullptr);
        f.reset();
        Parts::TearDown();
    }
    TLxSheetController& sheet() { return f->Sheet()->Sheet(); }
    void select(int line, int cell)
    {
        sheet().ClearSelection();
        sheet().SelectCell(doc.GetCell(line, cell));
    }
};
}

TEST_F(Commands, SplitAcrossAsksForACountWhenTheRowsAboveDoNotCut)
{
    select(1, 1);
    work([](QDialog& d) { static_cast<TLxVSplitForm&>(d).Edit1->setText(QStringLiteral("3")); });
    seam::queueAnswer(true);
    f->Run(QStringLiteral("SplitCell"));
    // One of the 8 cells became three: 7 + 3 = 10.
    EXPECT_EQ(doc.Lines[1]->Cells.size(), 10u);
    EXPECT_EQ(f->Core().UndoCount(), 1);
    EXPECT_EQ(f->Command(QStringLiteral("NUndo"))->text(), QStringLiteral("撤消-横向拆分单元格"));
    // The row below is now cut in three under the cell above it: the split follows those cuts
    // and records nothing.
    select(2, 1);
    f->Run(QStringLiteral("N54"));
    EXPECT_EQ(doc.Lines[2]->Cells.size(), 10u);
    EXPECT_EQ(f->Core().UndoCount(), 1);
    // The second split queued no answer and found none left over, so it ran without asking for a
    // count.
    EXPECT_EQ(seam::pendingAnswers(), 0);
}

// Goes through commands that differ in whether they record an undo step, which the undo counts and
// captions tell apart.
TEST_F(Commands, FormatRepeatsAndEdgeCommands)
{
    sheet().ClearSelection();
    f->Run(QStringLiteral("N65"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("当前没有选中的单元格!")});
    select(1, 1);
    sheet().SelectCell(doc.GetCell(2, 1));
    f->Run(QStringLiteral("N34"));
    // The two selected lines are repeated once below: 6 + 2 = 8.
    EXPECT_EQ(doc.Lines.size(), 8u);
    EXPECT_EQ(f->Core().UndoCaption(), QStringLiteral("撤消-向下套用格式"));
    select(0, 2);
    f->Run(QStringLiteral("N66"));
    EXPECT_EQ(doc.Lines[0]->Cells.size(), 9u);
    EXPECT_EQ(f->Core().UndoCount(), 1);   // the area repeats record nothing

    // Single border buttons: down sets the line, up clears it; the right one records nothing.
    select(3, 3);
    QAction* left = f->Command(QStringLiteral("BLeftBorder"));
    left->setChecked(true);   // as the selection showed it
    // Running the command flips the checkable button first, so it goes up and clears the line; the
    // second run presses it again and brings the line back.
    f->Run(QStringLiteral("BLeftBorder"));
    EXPECT_FALSE(doc.GetCell(3, 3)->HasBorder(0));
    f->Run(QStringLiteral("BLeftBorder"));
    EXPECT_TRUE(doc.GetCell(3, 3)->HasBorder(0));
    const int undos = f->Core().UndoCount();
    f->Run(QStringLiteral("BRightBorder"));
    EXPECT_EQ(f->Core().UndoCount(), undos);

    // Stretch and colours.
    f->Run(QStringLiteral("BStretch"));
    EXPECT_EQ(doc.GetCell(3, 3)->WrapMode, 1);
    f->BCellColor->SetColor(LxRgb(255, 0, 0));
    f->BCellColor->click();
    EXPECT_EQ(doc.GetCell(3, 3)->BackColor, LxRgb(255, 0, 0));
    EXPECT_EQ(f->Core().UndoCaption(), QStringLiteral("撤消-设置填充颜色"));
    f->BTextColor->SetColor(kLxColorNone);
    f->BTextColor->click();
    // A text colour of "none" cannot be applied as such; the button shows white after the click.
    EXPECT_EQ(f->BTextColor->Color(), kLxWhite);
}

TEST_F(Commands, ColourPopupFollowsTheBox)
{
    select(2, 2);
    f->show();
    f->BCellColor->OnDropDown();
    ASSERT_TRUE(f->PopupColors->IsPoppedUp());
    // Moving through the colour box changes the button's colour at once, while the popup is still
    // open. The cell gets the colour with the click, which also closes the popup.
    f->Colors->SetActiveIndex(13);
    EXPECT_EQ(f->BCellColor->Color(), LxRgb(0, 0, 255));
    f->Colors->OnClick();
    EXPECT_FALSE(f->PopupColors->IsPoppedUp());
    EXPECT_EQ(doc.GetCell(2, 2)->BackColor, LxRgb(0, 0, 255));
    f->hide();
}

TEST_F(Commands, PictureChartAndFunction)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png));
    select(1, 1);
    seam::queueAnswer(png);
    f->Run(QStringLiteral("N43"));
    // The command puts a new object of another class in the cell's place, so the cell is fetched
    // again from the report instead of using an older pointer.
    auto* pic = dynamic_cast<TLxPicture*>(doc.GetCell(1, 1));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->Text, QStringLiteral("picture"));
    EXPECT_EQ(pic->PictureKind, QStringLiteral("png"));
    // The new picture cell has to take over the selection, as the cell that was selected before is
    // no longer in the table.
    EXPECT_TRUE(sheet().IsSelected(pic));
    f->Run(QStringLiteral("NUndo"));
    EXPECT_STREQ(doc.GetCell(1, 1)->ClassName(), "TLxReportCell");

    select(2, 2);
    f->Run(QStringLiteral("N8"));
    EXPECT_STREQ(doc.GetCell(2, 2)->ClassName(), "TLxChart");
    // The picture's step was undone above and inserting a chart records none, so the stack is
    // empty.
    EXPECT_EQ(f->Core().UndoCount(), 0);

    select(3, 0);
    work([](QDialog& d) {
        if (auto* p = qobject_cast<TLxGetFuncForm*>(&d))
            p->SelectFunction(QStringLiteral("Now"));
    });
    seam::queueAnswer(true);
    f->Run(QStringLiteral("N40"));
    // The picker returns a bare call; the command puts the equals sign in front to make it a
    // formula.
    EXPECT_EQ(doc.GetCell(3, 0)->Text, QStringLiteral("=Now()"));
    EXPECT_EQ(f->Core().UndoCaption(), QStringLiteral("撤消-插入函数"));
}

TEST_F(Commands, PagesRowHeightHelpAndAbout)
{
    work([](QDialog& d) {
        if (auto* p = qobject_cast<TDlgPgNew*>(&d))
            EXPECT_EQ(p->Ed->text(), QStringLiteral("子表1"));
    });
    seam::queueAnswer(true);
    f->Run(QStringLiteral("N39"));
    ASSERT_EQ(doc.SubReportCount(), 1);
    EXPECT_EQ(f->TabPages->count(), 2);
    work([](QDialog& d) {
        if (auto* p = qobject_cast<TDlgPgRename*>(&d))
            p->Ed->setText(QStringLiteral("附表"));
    });
    seam::queueAnswer(true);
    f->Run(QStringLiteral("N69"));
    EXPECT_EQ(doc.SubReport(0)->PageName, QStringLiteral("附表"));
    EXPECT_EQ(f->TabPages->tabText(1), QStringLiteral("附表"));

    // The new page is the one on show, while `select` takes its cells from the main report, so the
    // main page has to come back first.
    f->TabPages->setCurrentIndex(0);
    select(0, 0);
    sheet().SelectCell(doc.GetCell(2, 0));
    work([](QDialog& d) {
        if (auto* p = qobject_cast<TLxSetLinesHForm*>(&d))
            p->LineHEd->setText(QStringLiteral("150"));
    });
    seam::queueAnswer(true);
    f->Run(QStringLiteral("N49"));
    EXPECT_NEAR(sheet().GetLineHeight(0), 150, 1);   // whole pixels in between
    EXPECT_NEAR(sheet().GetLineHeight(2), 150, 1);

    seam::takeAsked();
    seam::queueAnswer(true);
    f->Run(QStringLiteral("A1"));
    seam::queueAnswer(QStringLiteral("myok"));
    f->Run(QStringLiteral("N10"));
    const auto asked = seam::takeAsked();
    // The missing help file is reported through the captured message procs and not as a modal
    // request, so just the About box is counted.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("About"));
    EXPECT_EQ(messages.back(), QStringLiteral("没有找到LxHelp.chm文件,请将此文件复制到程序所在的文件夹下面!"));
}

// Keys that arrive at the zoom box must not change the zoom: letters go on to the formula bar, and
// arrows are for moving the selection.
TEST_F(Commands, KeyboardSinkAndPointer)
{
    f->show();
    QApplication::processEvents();
    select(1, 1);
    // Typing into the zoom box goes to the formula bar; the zoom stays.
    QTest::keyClick(f->ScaleSelector, Qt::Key_A);
    EXPECT_EQ(f->TextEd->text(), QStringLiteral("a"));
    EXPECT_EQ(doc.GetCell(1, 1)->Text, QStringLiteral("a"));
    EXPECT_EQ(f->ScaleSelector->currentText(), QStringLiteral("100%"));
    QTest::keyClick(f->ScaleSelector, Qt::Key_Down);
    EXPECT_EQ(f->ScaleSelector->currentText(), QStringLiteral("100%"));
    // Arrows move the selection while the bar has no focus; the ends leave it empty.
    f->ScaleSelector->setFocus();
    select(1, 1);
    EXPECT_TRUE(f->MoveByArrow(Qt::Key_Right));
    EXPECT_EQ(sheet().SelectedCells().front(), doc.GetCell(1, 2));
    EXPECT_TRUE(f->MoveByArrow(Qt::Key_Down));
    EXPECT_EQ(sheet().SelectedCells().front(), doc.GetCell(2, 2));
    select(1, 7);
    EXPECT_TRUE(f->MoveByArrow(Qt::Key_Right));
    // Right from the last cell of a line goes on to the first cell of the next.
    EXPECT_EQ(sheet().SelectedCells().front(), doc.GetCell(2, 0));
    select(5, 7);
    EXPECT_TRUE(f->MoveByArrow(Qt::Key_Right));
    // From the very last cell there is nowhere to go: the selection becomes empty, yet the key
    // still counts as handled.
    EXPECT_TRUE(sheet().SelectedCells().empty());

    // The pointer moves both hairlines and shows millimetres.
    QTest::mouseMove(f->Sheet(), QPoint(96, 192));
    QApplication::processEvents();
    EXPECT_EQ(f->HRuler->HairLinePos(), 96);
    EXPECT_EQ(f->VRuler->HairLinePos(), 192);
    // At 96 pixels an inch, 96 pixels are 25.4 mm and 192 are 50.8 mm, shown rounded as 25 and 51.
    EXPECT_EQ(f->SBarPanels[1]->text(), QStringLiteral("光标位置(mm):  X: 25, Y: 51"));
    f->hide();
}

TEST_F(Commands, PrintDesignPrintsThePageAsDesigned)
{
    LxSetPrinterSystem(std::make_unique<SheetPrinter>());
    // The list is global and outlives a test, so it is emptied before sheets are counted.
    g_sheets.clear();
    seam::queueAnswer(QStringLiteral("mycancel"));
    f->Run(QStringLiteral("N28"));
    EXPECT_TRUE(g_sheets.empty());
    seam::queueAnswer(QStringLiteral("myok"));
    f->Run(QStringLiteral("N28"));
    ASSERT_EQ(g_sheets.size(), 1u);
    // The grid lines of the table are on the sheet.
    const QImage& page = g_sheets.front();
    int dark = 0;
    // Looking at every second pixel both ways is enough to find the lines and keeps the loop short
    // on a full page.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2)
            dark += qGray(page.pixel(x, y)) < 100;
    EXPECT_GT(dark, 100);
    // Takes the test printer out again, so that later tests do not print to it.
    LxSetPrinterSystem(nullptr);
}

// What a lookup does depends on how many rows the query gives: none leaves the text, one is taken
// at once, several open a list to choose from.
TEST_F(Parts, ListEditLooksUpInItsQuery)
{
    TClientDataSet q(nullptr, QStringLiteral("q"));
    q.AddFieldDef(QStringLiteral("编号"), TFieldType::String, 10);
    q.AddFieldDef(QStringLiteral("名称"), TFieldType::String, 20);
    q.CreateDataSet();
    QStringList rows;
    TLxListEdit e;
    e.SetHelpQuery(&q);
    e.SetResultFieldName(QStringLiteral("没有"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("该字段不存在!")});
    e.SetResultFieldName(QStringLiteral("编号"));
    // The query is filled when it opens (as a provider would).
    e.OnBeforQueryOpen = [&](TClientDataSet* ds) {
        ds->CreateDataSet();
        for (const QString& r : rows)
            ds->AppendRecord({r, QStringLiteral("名") + r});
    };
    int got = 0;
    e.OnAfterGetData = [&](TClientDataSet*) { ++got; };

    // No rows: the text stays.
    e.setText(QStringLiteral("x"));
    e.ButtonAction(true);
    EXPECT_EQ(e.text(), QStringLiteral("x"));
    EXPECT_FALSE(e.PullDowned());
    // One row fills the text at once.
    rows = {QStringLiteral("A01")};
    e.ButtonAction(true);
    EXPECT_EQ(e.text(), QStringLiteral("A01"));
    EXPECT_EQ(got, 1);
    // Several open the drop-down, positioned on the row the text begins; Enter picks.
    rows = {QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("B03")};
    e.GridHeight = 60;
    e.setText(QStringLiteral("b"));
    e.ButtonAction(true);
    ASSERT_TRUE(e.PullDowned());
    TfrmLxEdList* list = e.DropDown();
    EXPECT_EQ(list->height(), 70);
    EXPECT_EQ(list->UpDBGrid->rowCount(), 3);
    // The text "b" finds B02 in row 1 without regard to case. From there one Down and Enter choose
    // B03.
    EXPECT_EQ(list->UpDBGrid->currentRow(), 1);
    QTest::keyClick(list->UpDBGrid, Qt::Key_Down);
    QTest::keyClick(list->UpDBGrid, Qt::Key_Return);
    // Lets pending events run, so that the list's choice and its closing are complete before they
    // are checked.
    QApplication::processEvents();
    EXPECT_EQ(e.text(), QStringLiteral("B03"));
    EXPECT_FALSE(e.PullDowned());
    EXPECT_EQ(got, 2);

    // Placement: below the edit, or above it at the screen's bottom, right-aligned at its edge.
    const QRect screen(0, 0, 1000, 800);
    EXPECT_EQ(TfrmLxEdList::Placement(QRect(10, 10, 100, 20), {320, 200}, screen), QRect(10, 30, 320, 200));
    // Below the edit the list would reach 720 + 200 = 920, past 800, so it goes above, to 700 -
    // 200 = 500. From x 900 it would reach 1220, past 1000, so its right edge meets the edit's at
    // 980, which puts the left one at 660.
    EXPECT_EQ(TfrmLxEdList::Placement(QRect(900, 700, 80, 20), {320, 200}, screen), QRect(660, 500, 320, 200));
}

// Opens and paints each dialog once for the pictures; the checks are limited to the colour popup
// opening and closing.
TEST_F(StyleFixture, DialogsLookRight)
{
    TfrmLxNewTable nt;
    shot(nt, "designer-newtable.png");
    TLxSetLinesHForm rh;
    shot(rh, "designer-rowheight.png");
    TLxVSplitForm sp;
    shot(sp, "designer-split.png");
    TDlgPgRename rn;
    shot(rn, "designer-rename.png");
    Tfrm_About about;
    shot(about, "designer-about.png");
    TLxExprForm expr(&r);
    shot(expr, "designer-expr.png");
    TLxFuncArgForm args(QStringLiteral("sumIf"), QStringLiteral("sumIf(表名, 条件表达式, 表达式)"),
                        QStringLiteral("合计符合条件记录的表达式的值"), &r);
    shot(args, "designer-args.png");
    TDglStylerManager m;
    m.Prepare(&r);   // the group style
    shot(m, "designer-style-group.png");
    m.ClassListBox->setCurrentRow(4);
    shot(m, "designer-style-md.png");
    m.ClassListBox->setCurrentRow(3);
    shot(m, "designer-style-cross.png");

    // The designer's colour popup.
    TfrmDesignel f;
    f.OpenReport(&r);
    f.resize(1100, 700);
    f.show();
    f.BTextColor->OnDropDown();
    QApplication::processEvents();
    ASSERT_TRUE(f.PopupColors->IsPoppedUp());
    const QString out = qEnvironmentVariable("MERX_SHOT_DIR");
    if (!out.isEmpty())
        f.PopupColors->PopupWindow()->grab().save(QDir(out).filePath(QStringLiteral("designer-colors.png")));
    // The popup is a window of its own, so it is closed before the designer is hidden.
    f.PopupColors->ClosePopup();
    EXPECT_FALSE(f.PopupColors->IsPoppedUp());
    f.hide();
    f.OpenReport(nullptr);
}

TEST_F(StyleFixture, CellFormatFromTheDesignerRecordsItsStep)
{
    TfrmDesignel f;
    f.OpenReport(&r);
    f.Sheet()->Sheet().SelectCell(r.GetCell(1, 1));
    // Accepts the format dialog without changing anything in it; the command still records its
    // undo step.
    seam::queueAnswer(true);
    f.Run(QStringLiteral("N42"));
    EXPECT_EQ(f.Core().UndoCaption(), QStringLiteral("撤消-设置单元格属性"));
    const auto asked = seam::takeAsked();
    ASSERT_FALSE(asked.isEmpty());
    // Lets go of the report before the local window is destroyed at the end of the test.
    f.OpenReport(nullptr);
}
