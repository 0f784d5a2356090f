// The message box: button sets and their captions, the icon chosen by keyword or punctuation,
// the split into at most four lines, the computed size and button places, the answers given by
// real key presses on the offscreen box and by the modal seam, and a rendering of the box.
#include "PrintQt.h"
#include "uMessageForm.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Two slots serve four words: "yes" uses the ok slot and "no" the cancel slot, with only the
// caption changing. Keys match in any letter case, and an unknown key gives all three buttons,
// with captions that have no shortcut letter.
TEST(MessageBox, ButtonSets)
{
    struct Case { const char* key; int n; bool ok, cancel, ignore; const char* okCap; const char* cancelCap; };
    const Case cases[] = {
        {"myok", 1, true, false, false, "确定(&O)", ""},
        {"myyes", 1, true, false, false, "是(&Y)", ""},
        {"mycancel", 1, false, true, false, "", "取消(&C)"},
        {"myno", 1, false, true, false, "", "否(&N)"},
        {"myignore", 1, false, false, true, "", ""},
        {"MyOkCancel", 2, true, true, false, "确定(&O)", "取消(&C)"},
        {"myyesno", 2, true, true, false, "是(&Y)", "否(&N)"},
        {"myokignore", 2, true, false, true, "确定(&O)", ""},
        {"myyesignore", 2, true, false, true, "是(&Y)", ""},
        {"mycancelignore", 2, false, true, true, "", "取消(&C)"},
        {"myokcancelignore", 3, true, true, true, "确定(&O)", "取消(&C)"},
        {"myyesnoignore", 3, true, true, true, "是(&Y)", "否(&N)"},
        {"whatever", 3, true, true, true, "确定", "取消"},
    };
    for (const Case& c : cases) {
        // Names the failing key in the output, since all rows share the same checks.
        SCOPED_TRACE(c.key);
        const TMsgButtonSet s = MessageButtonSet(QString::fromLatin1(c.key));
        EXPECT_EQ(s.n, c.n);
        EXPECT_EQ(s.ok, c.ok);
        EXPECT_EQ(s.cancel, c.cancel);
        EXPECT_EQ(s.ignore, c.ignore);
        // A caption is compared only when its button exists; the empty strings in the table are
        // fillers and promise nothing.
        if (c.ok) {
            EXPECT_EQ(s.okCaption, QString::fromUtf8(c.okCap));
        }
        if (c.cancel) {
            EXPECT_EQ(s.cancelCaption, QString::fromUtf8(c.cancelCap));
        }
    }
}

// Without a keyword the punctuation decides: a question mark, an exclamation mark, both together
// for stop, or neither for info. A keyword wins over the text and matches in any letter case.
TEST(MessageBox, IconsAndLines)
{
    EXPECT_EQ(MessageIcon("确定删除吗?", ""), miQuestion);
    EXPECT_EQ(MessageIcon("保存失败!", ""), miWarning);
    EXPECT_EQ(MessageIcon("what?!", ""), miStop);
    EXPECT_EQ(MessageIcon("完成。", ""), miInfo);
    // Only the ASCII marks count; the full-width ones leave the icon at info.
    EXPECT_EQ(MessageIcon("全角？！", ""), miInfo);
    EXPECT_EQ(MessageIcon("what?!", "INFO"), miInfo);
    EXPECT_EQ(MessageIcon("a", "j"), miWarning);
    EXPECT_EQ(MessageIcon("a", "Stop"), miStop);
    EXPECT_EQ(MessageIcon("a!", "question"), miQuestion);

    EXPECT_EQ(MessageLines("一行"), QStringList{"一行"});
    const QStringList five = MessageLines("1\r2\r3\r4\r5\r6");
    // Each piece keeps its "\r". Splitting stops at four, so the six parts here leave "4", "5" and
    // "6" together in the last one and no text is lost.
    ASSERT_EQ(five.size(), 4);
    EXPECT_EQ(five[0], QStringLiteral("1\r"));
    EXPECT_EQ(five[3], QStringLiteral("4\r5\r6"));

    EXPECT_EQ(MessageDefaultButton(""), 0);
    EXPECT_EQ(MessageDefaultButton("InitiatCancel"), 2);
    // 0 means that no default was asked for. When ignore and ok are both named, ignore is taken.
    EXPECT_EQ(MessageDefaultButton("initiatignore initiatok"), 3);
}

TEST(MessageBox, LayoutSizes)
{
    // Three buttons under a short text: 3 × (80 + 14) + 46 wide.
    TMsgLayout l = ComputeMessageLayout("短", "myokcancelignore", "", "", 12, 12);
    EXPECT_EQ(l.formWidth, 328);
    EXPECT_EQ(l.formHeight, 121);
    EXPECT_EQ(l.buttonTop, 51);
    EXPECT_EQ(l.cancelLeft, (328 - 80) / 2);
    // Worked out: cancel stands at 124, ok at 30 and ignore at 218. Ignore ends at 298, which
    // leaves 30 free on both sides.
    EXPECT_EQ(l.okLeft, l.cancelLeft - 14 - 80);
    EXPECT_EQ(l.ignoreLeft, l.cancelLeft + 80 + 14);
    EXPECT_EQ(l.labelTops, QList<int>{23});
    // A long single line: bytes × widest character ÷ 2 + 85.
    const QString longText(40, QChar(0x4E2D));   // 40 Chinese characters, 80 bytes
    l = ComputeMessageLayout(longText, "myok", "", "", 12, 12);
    // 80 bytes × 12 ÷ 2 = 480 for the label, and 85 more for the form. The ok button then stands
    // at 485 ÷ 2 = 242, rounded down.
    EXPECT_EQ(l.labelWidth, 480);
    EXPECT_EQ(l.formWidth, 565);
    EXPECT_EQ(l.okLeft, (565 - 80) / 2);
    // Two buttons stand on either side of the middle.
    l = ComputeMessageLayout("a", "myyesno", "", "", 12, 12);
    EXPECT_EQ(l.formWidth, 2 * 80 + 12 + 60);
    // The form is 232 wide, so the buttons stand at 24 and 128. The second ends at 208, again
    // leaving 24 on the right.
    EXPECT_EQ(l.okLeft, l.formWidth / 2 - 12 - 80);
    EXPECT_EQ(l.cancelLeft, l.formWidth / 2 + 12);
    // Three and four lines grow the box and move the buttons down.
    l = ComputeMessageLayout("1\r2\r3", "myok", "", "", 12, 12);
    EXPECT_EQ(l.formHeight, 122);
    EXPECT_EQ(l.buttonTop, 64);
    // Lines stand 17 apart. Three lines make the box only 1 higher than a single line does (122
    // against 121), while the buttons move from 51 to 64.
    EXPECT_EQ(l.labelTops, (QList<int>{12, 29, 46}));
    l = ComputeMessageLayout("1\r2\r3\r4", "myok", "", "", 12, 12);
    EXPECT_EQ(l.formHeight, 144);
    EXPECT_EQ(l.buttonTop, 91);
}

// Opens the box offscreen, sends keys, returns the answer.
QString answerByKeys(const QString& buttons, const QString& options, const QList<int>& keys, bool* stillOpen = nullptr)
{
    // The box is shown without a loop of its own, so this function keeps control and can send the
    // keys one after another.
    TfrmMessageForm f;
    f.Setup(QStringLiteral("提示"), QStringLiteral("确定要删除选中的记录吗?"), buttons, options, QString());
    f.show();
    QApplication::processEvents();
    for (int k : keys)
        QTest::keyClick(&f, Qt::Key(k));
    // Has to be read before f is destroyed at the end of the function. An empty result means that
    // no button has answered.
    if (stillOpen)
        *stillOpen = f.isVisible();
    return f.Result();
}

// Return presses the default button, which the options can move. Escape answers cancel, or ignore
// when there is no cancel button. Answers name the slot and not the caption, so "no" in a yes/no
// box comes back as "mycancel".
TEST(MessageBox, AnswersToRealKeys)
{
    EXPECT_EQ(answerByKeys("myokcancel", "", {Qt::Key_Return}), QStringLiteral("myok"));
    EXPECT_EQ(answerByKeys("myokcancel", "initiatcancel", {Qt::Key_Return}), QStringLiteral("mycancel"));
    EXPECT_EQ(answerByKeys("myokcancel", "", {Qt::Key_Escape}), QStringLiteral("mycancel"));
    EXPECT_EQ(answerByKeys("myokignore", "", {Qt::Key_Escape}), QStringLiteral("myignore"));
    EXPECT_EQ(answerByKeys("myyesnoignore", "initiatignore", {Qt::Key_Return}), QStringLiteral("myignore"));
    EXPECT_EQ(answerByKeys("myyesno", "", {Qt::Key_Tab, Qt::Key_Return}), QStringLiteral("mycancel"));
    EXPECT_EQ(answerByKeys("whatever", "", {Qt::Key_Return}), QStringLiteral("myok"));
    bool open = false;
    EXPECT_EQ(answerByKeys("myok", "", {Qt::Key_Escape}, &open), QString());   // Esc does not close it
    EXPECT_TRUE(open);
    // The close box answers "mycancel".
    TfrmMessageForm f;
    f.Setup("t", "x", "myyesno", "", "");
    f.show();
    f.close();
    EXPECT_EQ(f.Result(), QStringLiteral("mycancel"));
}

TEST(MessageBox, ShowMsgRunsTheRealBoxModallyAndThroughTheSeam)
{
    InstallFormServices();
    // Real modal box: a key press reaches it while it runs its own loop.
    QString title;
    // The function captures itself by reference in order to queue another try. That works because
    // ShowMsg blocks until the box is answered, so press is still alive whenever the timer fires.
    std::function<void()> press = [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            QTimer::singleShot(10, press);
            return;
        }
        title = w->windowTitle();
        QTest::keyClick(w, Qt::Key_Escape);
    };
    QTimer::singleShot(0, press);
    EXPECT_EQ(ShowMsg(QStringLiteral("询问"), QStringLiteral("要保存修改吗?"), QStringLiteral("myyesno")), QStringLiteral("mycancel"));
    EXPECT_EQ(title, QStringLiteral("询问"));

    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_EQ(ShowMsg(QStringLiteral("提示"), QStringLiteral("已保存。"), QStringLiteral("myok")), QStringLiteral("myok"));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("ShowMsg"));
    EXPECT_EQ(asked[0].text, QStringLiteral("已保存。"));
    // There is no fixture here to switch the seam back, and later tests need real windows.
    seam::scriptModal(false);
}

TEST(MessageBox, RenderedWithChineseTextUnclipped)
{
    // Two "\r" give three lines, one for each label checked below. The text holds both marks,
    // which would mean the stop icon, so the keyword asks for the question icon.
    TfrmMessageForm f;
    f.Setup(QStringLiteral("提示信息"),
            QStringLiteral("单据已经审核，不能再修改!\r如需修改，请先反审核该单据。\r是否现在打开单据列表?"),
            QStringLiteral("myokcancelignore"), QString(), QStringLiteral("question"));
    f.show();
    QApplication::processEvents();
    for (QLabel* l : {f.Label1, f.Label2, f.Label3})
        EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->text().toStdString();
    // Each button has to lie inside the box from left to right and start below the last line of
    // text.
    for (QPushButton* b : {f.OkBtn, f.CancelBtn, f.IgnoreBtn}) {
        EXPECT_GE(b->x(), 0);
        EXPECT_LE(b->geometry().right(), f.width());
        EXPECT_GT(b->y(), f.Label3->geometry().bottom());
        // No blank band below the buttons: the box ends a small margin under them.
        EXPECT_LE(f.height() - b->geometry().bottom(), 20);
    }
    const QImage img = f.grab().toImage();
    EXPECT_FALSE(img.isNull());
    const QString out = QString::fromLocal8Bit(qgetenv("MERX_SHOT_DIR"));
    if (!out.isEmpty())
        img.save(out + QStringLiteral("/message_box.png"));
}

} // namespace
