// Yes/No/Cancel questions: how ShowMsg's answer keywords read as Yes, No and Cancel, the real
// message form clicked with the mouse and pressed with keys under AskYes and AskYesNoCancel,
// and a scan of the sources: nothing may compare an answer with the Yes or No keyword, since
// the real form never gives them (是 is its OK button and answers "myok").
#include "uAsk.h"
#include "uMessageForm.h"
#include "uSeams.h"
#include "uShowMsg.h"
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(Answers, KeywordsReadByTheQuestionsButtons)
{
    struct Case { const char* buttons; const char* answer; TAnswer expected; };
    const Case cases[] = {
        {"myyesno", "myok", TAnswer::Yes},           {"myyesno", "mycancel", TAnswer::No},
        {"MyYesNo", "myignore", TAnswer::No},        {"myyesno", "", TAnswer::No},
        {"myokcancel", "myok", TAnswer::Yes},        {"myokcancel", "mycancel", TAnswer::No},
        {"myyesnocancel", "myok", TAnswer::Yes},     {"myyesnocancel", "myignore", TAnswer::No},
        {"myyesnocancel", "mycancel", TAnswer::Cancel}, {"myyesnocancel", "", TAnswer::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.buttons) + " / " + c.answer);
        EXPECT_EQ(ReadAnswer(QString::fromLatin1(c.buttons), QString::fromLatin1(c.answer)), c.expected);
    }
}

TEST(Answers, YesNoCancelBoxShowsYesNoCancelInThatOrder)
{
    const TMsgLayout l = ComputeMessageLayout(QStringLiteral("保存吗?"), QStringLiteral("myyesnocancel"), QString(), QString(), 12, 12);
    EXPECT_TRUE(l.set.known);
    EXPECT_EQ(l.set.okCaption, QStringLiteral("是(&Y)"));
    EXPECT_EQ(l.set.ignoreCaption, QStringLiteral("否(&N)"));
    EXPECT_EQ(l.set.cancelCaption, QStringLiteral("取消(&C)"));
    EXPECT_LT(l.okLeft, l.ignoreLeft);
    EXPECT_LT(l.ignoreLeft, l.cancelLeft);
}

// Runs Ask on the real, modal message form (no script) and acts on the box once it is up.
template <typename R>
R onRealBox(const std::function<R()>& ask, const std::function<void(TfrmMessageForm*)>& act)
{
    InstallFormServices();
    seam::scriptModal(false);
    std::function<void()> poll = [&] {
        auto* box = qobject_cast<TfrmMessageForm*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            QTimer::singleShot(10, poll);
            return;
        }
        act(box);
    };
    QTimer::singleShot(0, poll);
    return ask();
}

QPushButton* buttonCaptioned(TfrmMessageForm* box, const QString& caption)
{
    for (QPushButton* b : {box->OkBtn, box->CancelBtn, box->IgnoreBtn})
        if (!b->isHidden() && b->text() == caption)
            return b;
    return nullptr;
}

TEST(Answers, RealFormClickedAndKeyed)
{
    auto click = [](const char* caption) {
        return [caption](TfrmMessageForm* box) {
            QPushButton* b = buttonCaptioned(box, QString::fromUtf8(caption));
            ASSERT_NE(b, nullptr) << caption;
            QTest::mouseClick(b, Qt::LeftButton);
        };
    };
    auto key = [](Qt::Key k) { return [k](TfrmMessageForm* box) { QTest::keyClick(box, k); }; };
    const std::function<bool()> yesNo = [] { return AskYes(QStringLiteral("提示"), QStringLiteral("继续吗?")); };
    EXPECT_TRUE(onRealBox(yesNo, click("是(&Y)")));
    EXPECT_FALSE(onRealBox(yesNo, click("否(&N)")));
    EXPECT_TRUE(onRealBox(yesNo, key(Qt::Key_Return)));
    EXPECT_FALSE(onRealBox(yesNo, key(Qt::Key_Escape)));

    const std::function<TAnswer()> three = [] { return AskYesNoCancel(QStringLiteral("提示"), QStringLiteral("保存吗?")); };
    EXPECT_EQ(onRealBox(three, click("是(&Y)")), TAnswer::Yes);
    EXPECT_EQ(onRealBox(three, click("否(&N)")), TAnswer::No);
    EXPECT_EQ(onRealBox(three, click("取消(&C)")), TAnswer::Cancel);
    EXPECT_EQ(onRealBox(three, key(Qt::Key_Escape)), TAnswer::Cancel);
    EXPECT_EQ(onRealBox(three, [](TfrmMessageForm* box) { box->close(); }), TAnswer::Cancel);
}

TEST(Answers, ScriptedLikeTheRealForm)
{
    seam::scriptModal(true);
    seam::queueAnswer(QStringLiteral("myok"));
    EXPECT_TRUE(AskYes(QStringLiteral("提示"), QStringLiteral("继续吗?")));
    seam::queueAnswer(QStringLiteral("myignore"));
    EXPECT_EQ(AskYesNoCancel(QStringLiteral("提示"), QStringLiteral("保存吗?")), TAnswer::No);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].buttons, QStringLiteral("myyesno"));
    EXPECT_EQ(asked[1].buttons, QStringLiteral("myyesnocancel"));
    seam::scriptModal(false);
}

// No source reads an answer as the Yes or No keyword, and no test scripts them: the real form
// answers "myok" for 是 and "mycancel"/"myignore" for 否. Only the message form's table of
// button sets (and its own test) names them, as button sets.
TEST(Answers, NoSourceComparesWithTheYesOrNoKeyword)
{
    const QString root = qEnvironmentVariable("MERX_SOURCE_DIR");
    ASSERT_FALSE(root.isEmpty());
    const QString yes = QStringLiteral("\"my") + QStringLiteral("yes\""), no = QStringLiteral("\"my") + QStringLiteral("no\"");
    const QStringList buttonTables = {QStringLiteral("WinClient/forms/uMessageForm.cpp"),
                                      QStringLiteral("WinClient/forms/tests/tst_messagebox.cpp")};
    const QRegularExpression compared(QStringLiteral(R"re(([=!]=\s*(QLatin1String|QStringLiteral|QString)?\(?\s*"my(yes|no)"))re"
                                                     R"re(|("my(yes|no)"\s*\)?\s*[=!]=))re"));
    QStringList found;
    int files = 0;
    for (const QString& sub : {QStringLiteral("WinClient"), QStringLiteral("testkit"), QStringLiteral("tests")}) {
        QDirIterator it(root + QLatin1Char('/') + sub, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString rel = path.mid(root.size() + 1);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            ++files;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            const bool table = buttonTables.contains(rel);
            for (int i = 0; i < lines.size(); ++i) {
                if (lines[i].trimmed().startsWith(QLatin1String("//")))
                    continue;   // what the keywords mean may be written about
                if (lines[i].contains(compared) || (!table && (lines[i].contains(yes) || lines[i].contains(no))))
                    found << rel + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ") + lines[i].trimmed();
            }
        }
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

} // namespace

