// System helpers: the program folder lookup, the shell-open seam behind the
// calculator and help, help topics, per-grid position stacks, the text stack,
// toolbar mirrors and the work log's switch.
#include "uEntryProcs.h"
#include "uIniFile.h"
#include "uSeams.h"
#include "uSysHelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <gtest/gtest.h>
#include <stdexcept>

#include "TempHome.h"

namespace {

// Walks through the sources of the program folder: the home argument in both its spellings, then
// the environment variable, then a fallback. Every result ends in a slash, which callers that
// append a file name rely on.
TEST(ProgramFolder, HomeArgumentEnvironmentAndFallback)
{
    testkit::TempHome home;
    SetHomeFromArguments({"Merxdesk", "-w", "--home", home.path()});
    EXPECT_EQ(GetExeDir(), home.path() + "/");
    SetHomeFromArguments({"Merxdesk", "--home=" + home.file("sub")});
    EXPECT_EQ(GetExeDir(), home.file("sub") + "/");
    EXPECT_TRUE(QDir(home.file("sub")).exists());   // a folder that was not there is made
    // The folder set by the argument has to be cleared first, or the environment variable would
    // not be consulted.
    SetExeDir(QString());
    qputenv("MERXDESK_HOME", home.file("env").toUtf8());
    EXPECT_EQ(GetExeDir(), home.file("env") + "/");
    EXPECT_TRUE(QDir(home.file("env")).exists());
    qunsetenv("MERXDESK_HOME");
    // The fallback depends on where the test runs, so only its form is checked.
    EXPECT_TRUE(GetExeDir().endsWith("/"));
    EXPECT_TRUE(GetTempDirectory().endsWith("/"));
    EXPECT_FALSE(GetExeFileName().isEmpty());
}

// Replaces the shell with a lambda whose outcome is switched through succeed, so success and
// failure are tested without starting a program.
TEST(ShellSeam, CalculatorStartsOrReportsFailure)
{
    QStringList opened;
    bool succeed = true;
    ShellOpenProc = [&](const QString& target, const QStringList&) {
        opened << target;
        return succeed;
    };
    seam::scriptModal(true);
    // Queued early but used only by the second run. The empty takeAsked in between shows that the
    // successful start asked nothing.
    seam::queueAnswer(QStringLiteral("myok"));
    RunCalculator();
    EXPECT_EQ(opened, QStringList({"Calc"}));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    succeed = false;
    RunCalculator();
    const auto asked = seam::takeAsked();
    // The seams are reset before the ASSERT, which leaves the test at once on failure; the lambda
    // refers to local variables and must not outlive them.
    seam::scriptModal(false);
    ShellOpenProc = nullptr;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, "错误");
    EXPECT_EQ(asked[0].text, "运行《计算器》出错，系统资源不够或Windows安装不全。");
    EXPECT_EQ(asked[0].buttons, "myok");
}

TEST(Help, TopicsMapThroughTheLinkFile)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    // Both help files are named after the executable: the .chl file holds the links from topic to
    // page, and the .chm file holds the pages.
    const QString base = home.path() + "/" + QFileInfo(GetExeFileName()).completeBaseName();
    TIniFile(base + ".chl").WriteString("帮助连接", "销售单", "sale_bill");
    EXPECT_EQ(ReadHelpIni("销售单", "", "帮助连接"), "sale_bill");
    EXPECT_EQ(HelpTopicTarget("销售单"), base + ".chm::/sale_bill.htm");
    EXPECT_EQ(HelpTopicTarget("进货单"), base + ".chm::/进货单.htm"); // no entry: the topic itself
    // A topic of blanks counts as none and opens the help file without a page.
    EXPECT_EQ(HelpTopicTarget("  "), base + ".chm");
    QStringList shownPages;
    ShowHtmlHelpProc = [&](const QString& target) { shownPages << target; };
    ShowHelpTopic("销售单");
    EXPECT_EQ(shownPages, QStringList({base + ".chm::/sale_bill.htm"}));
    // Without a help viewer the target goes to the shell instead, which the next lines capture.
    ShowHtmlHelpProc = nullptr;
    QStringList opened;
    ShellOpenProc = [&](const QString& target, const QStringList&) {
        opened << target;
        return true;
    };
    ShowHelpTopic("");
    EXPECT_EQ(opened, QStringList({base + ".chm"}));
    ShellOpenProc = nullptr;
    SetExeDir(QString());
}

// The stack works on the properties TopRow and Row, so a plain QObject with dynamic properties can
// stand in for a grid.
void setPos(QObject& g, int top, int row)
{
    g.setProperty("TopRow", top);
    g.setProperty("Row", row);
}

// Gives the position as "TopRow/Row"; a property that was not set reads as 0.
QString pos(const QObject& g)
{
    return QString("%1/%2").arg(g.property("TopRow").toInt()).arg(g.property("Row").toInt());
}

// The stack holds five positions and returns the last one first; the command is accepted in any
// letter case.
TEST(GridPosStack, FiveEntriesPerGrid)
{
    QObject grid;
    GridPosStack(&grid, "INIT");
    for (int i = 1; i <= 6; ++i) {
        setPos(grid, i, i * 10);
        GridPosStack(&grid, i == 1 ? "push" : "PUSH");
    }
    QStringList popped;
    for (int i = 1; i <= 6; ++i) {
        // Zeroed before each pop, so a pop that restores nothing shows up as 0/0.
        setPos(grid, 0, 0);
        GridPosStack(&grid, "Pop");
        popped << pos(grid);
    }
    // The sixth push was refused; the sixth pop leaves the grid alone.
    EXPECT_EQ(popped, QStringList({"5/50", "4/40", "3/30", "2/20", "1/10", "0/0"}));
    // An unknown or empty command is an error for the caller, unlike a full or empty stack, which
    // is passed over quietly.
    EXPECT_THROW(GridPosStack(&grid, "PEEK"), std::range_error);
    try {
        GridPosStack(&grid, "");
    } catch (const std::range_error& e) {
        EXPECT_STREQ(e.what(), "参数错误。");
    }
}

TEST(GridPosStack, GridsDoNotShareAStack)
{
    QObject a, b;
    setPos(a, 3, 7);
    GridPosStack(&a, "PUSH");
    setPos(b, 9, 12);
    GridPosStack(&b, "PUSH");
    setPos(a, 0, 0);
    setPos(b, 0, 0);
    GridPosStack(&a, "POP");
    EXPECT_EQ(pos(a), "3/7"); // its own position, not the one b pushed last
    GridPosStack(&a, "POP");  // a's stack is empty now: nothing changes
    EXPECT_EQ(pos(a), "3/7");
    // INIT empties the stack b had pushed to, so the following pop leaves b at 0/0 and not at
    // 9/12.
    GridPosStack(&b, "INIT");
    GridPosStack(&b, "POP");
    EXPECT_EQ(pos(b), "0/0");
    {
        QObject gone;
        GridPosStack(&gone, "PUSH");
    } // its stack goes with it
}

TEST(TextStack, FiveTextsOf25Characters)
{
    QString t;
    TextStack(t, "INIT");
    for (int i = 1; i <= 6; ++i) {
        // Each text has 36 characters, six of name and thirty x, and is cut to 25 when stored.
        t = QString("text%1-").arg(i) + QString(30, u'x');
        TextStack(t, "push");
    }
    QStringList popped;
    for (int i = 1; i <= 6; ++i) {
        t = "unchanged";
        TextStack(t, "POP");
        popped << t;
    }
    // The first pop gives text5 because the sixth push found the stack full and was refused.
    EXPECT_EQ(popped[0], QString("text5-" + QString(30, u'x')).left(25));
    EXPECT_EQ(popped[4].left(6), "text1-");
    EXPECT_EQ(popped[5], "unchanged");
    EXPECT_THROW(TextStack(t, "TOP"), std::range_error);
}

TEST(ToolItems, Mirrors)
{
    // A mirror is the item itself, its name behind "bb_" or "PopMenu_", or its name with the
    // leading tb replaced by bb: bbSave mirrors tbSave. So bbtbPrint is no mirror of tbPrint, and
    // bb_tbSave belongs to another item.
    QObject item, same, bb, pop, bbNoUnderscore, bbSave, tbSave, other;
    item.setObjectName("tbPrint");
    bb.setObjectName("bb_tbPrint");
    pop.setObjectName("PopMenu_tbPrint");
    bbNoUnderscore.setObjectName("bbtbPrint");
    bbSave.setObjectName("bbSave");
    tbSave.setObjectName("tbSave");
    other.setObjectName("bb_tbSave");
    EXPECT_TRUE(IsMirrorOfToolItem(&item, &item));
    EXPECT_TRUE(IsMirrorOfToolItem(&bb, &item));
    EXPECT_TRUE(IsMirrorOfToolItem(&pop, &item));
    EXPECT_FALSE(IsMirrorOfToolItem(&bbNoUnderscore, &item));
    EXPECT_TRUE(IsMirrorOfToolItem(&bbSave, &tbSave));
    EXPECT_FALSE(IsMirrorOfToolItem(&other, &item));
    EXPECT_FALSE(IsMirrorOfToolItem(nullptr, &item));
    EXPECT_TRUE(CheckNoOtherClients());
}

// True means nothing went wrong, not that something was written: with the switch off the call
// succeeds without reaching SaveWorkLogProc.
TEST(WorkLog, SwitchAndResult)
{
    int calls = 0;
    int result = 0;
    SaveWorkLogProc = [&](const QString& module, const QString& action, const QString& detail) {
        ++calls;
        EXPECT_EQ(module, "系统");
        EXPECT_EQ(action, "登录");
        EXPECT_EQ(detail, "张三登录系统");
        return result;
    };
    WorkLogEnabled = false;
    EXPECT_TRUE(WriteWorkLog("系统", "登录", "张三登录系统"));
    EXPECT_EQ(calls, 0);
    WorkLogEnabled = true;
    EXPECT_TRUE(WriteWorkLog("系统", "登录", "张三登录系统"));
    // The hook's result is a code in which 0 is success, so 1 must turn into false.
    result = 1;
    EXPECT_FALSE(WriteWorkLog("系统", "登录", "张三登录系统"));
    EXPECT_EQ(calls, 2);
    SaveWorkLogProc = nullptr;
    // With the log on and no hook to save through, the call has to report failure.
    EXPECT_FALSE(WriteWorkLog("系统", "登录", "张三登录系统"));
    WorkLogEnabled = false;
}

} // namespace

TEST(NotAvailable, OneWordingWithoutTheCaptionsPadding)
{
    // Ordinary and full-width blanks, the shortcut in brackets and the trailing dots are removed
    // before the caption is quoted. An empty caption gets a sentence of its own, so no empty
    // quotes appear.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("收 款 单"), QStringLiteral("“收款单”在当前版本中尚不可用。")},
        {QStringLiteral("查　找"), QStringLiteral("“查找”在当前版本中尚不可用。")},
        {QStringLiteral("系统(&O)"), QStringLiteral("“系统”在当前版本中尚不可用。")},
        {QStringLiteral("选项..."), QStringLiteral("“选项”在当前版本中尚不可用。")},
        {QString(), QStringLiteral("此项功能在当前版本中尚不可用。")},
    };
    for (const auto& [caption, text] : cases)
        EXPECT_EQ(NotAvailableMessage(caption), text) << caption.toStdString();
}
