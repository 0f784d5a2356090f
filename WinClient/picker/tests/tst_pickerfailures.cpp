// The picker when the server fails: a list call that raises ends the run with its message and
// leaves the caller's records; a right check that cannot be made refuses; a root class the
// server does not know ends the run without a message.
#include "helper_picker.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "Dispatch.h"
#include "uDataModule.h"
#include "uPickerServices.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <gtest/gtest.h>

using pickertest::Call;
using pickertest::pick;
using pickertest::PickRun;

class PickerFailureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        fx = testkit::buildMasterDataFixture(server, 60);
        ASSERT_TRUE(testkit::connectClient(server));
        ResetSelectBasicCache();
        for (bool& b : SysConfigCache)
            b = false;
    }
    void TearDown() override
    {
        OpenBasicInfoEditor = nullptr;
        testkit::disconnectClient();
        seam::scriptModal(false);
        SetExeDir(QString());
    }
    static QList<seam::ModalRequest> messages(const PickRun& run)
    {
        QList<seam::ModalRequest> out;
        for (const seam::ModalRequest& r : run.asked)
            if (r.kind == QLatin1String("ShowMsg"))
                out << r;
        return out;
    }
    static Call call(char kind)
    {
        Call c;
        c.kind = QLatin1Char(kind);
        return c;
    }

    testkit::TempHome home;
    testkit::TestServer server;
    testkit::MasterDataFixture fx;
};

TEST_F(PickerFailureTest, ListFailureAtOpenIsReportedAndKeepsTheCallersRecords)
{
    server.sql(QStringLiteral("ALTER TABLE AAAAACB RENAME COLUMN OrderNo TO OrderNoGone"));
    TBaseArray before(1);
    before[0].SelfID = QStringLiteral("keep");
    const PickRun run = pick(call('1'), nullptr, {}, before);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.shown);
    ASSERT_EQ(run.selected.size(), 1u);
    EXPECT_EQ(run.selected[0].SelfID, QStringLiteral("keep"));
    const auto msgs = messages(run);
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_EQ(msgs[0].title, QStringLiteral("错误"));
    EXPECT_TRUE(msgs[0].text.startsWith(QStringLiteral("读取基础信息失败")));
}

TEST_F(PickerFailureTest, ListFailureInAUserActionEndsTheRun)
{
    TBaseArray before(1);
    before[0].SelfID = QStringLiteral("keep");
    bool closedByFailure = false;
    const PickRun run = pick(call('P'), [&](TfrmSelectBasic* f) {
        server.sql(QStringLiteral("ALTER TABLE AAAAAFT RENAME COLUMN OrderNo TO OrderNoGone"));
        f->MainGrid->SetRow(1);
        f->tbSelectClick();   // the drill-down's level call fails
        closedByFailure = !f->FFailure.isEmpty();
    }, {}, before);
    EXPECT_TRUE(closedByFailure);
    EXPECT_FALSE(run.result);
    ASSERT_EQ(run.selected.size(), 1u);
    EXPECT_EQ(run.selected[0].SelfID, QStringLiteral("keep"));
    ASSERT_EQ(messages(run).size(), 1);
    EXPECT_TRUE(messages(run)[0].text.startsWith(QStringLiteral("读取基础信息失败")));
}

TEST_F(PickerFailureTest, RightCheckThatFailsRefusesTheAdd)
{
    int editorCalls = 0;
    OpenBasicInfoEditor = [&](const QString&, int, QChar, QChar, int, QString&, int) {
        ++editorCalls;
        return false;
    };
    // Working check: the administrator may add, the editor opens.
    pick(call('P'), [&](TfrmSelectBasic* f) { f->tbAddClick(); });
    EXPECT_EQ(editorCalls, 1);
    // The session logged out under the open form: the check's call fails, the add is refused and
    // the reason named.
    bool stillOpen = false;
    const PickRun run = pick(call('P'), [&](TfrmSelectBasic* f) {
        ASSERT_TRUE(DataModule1->TryCall(disp::Logout, QString()));
        f->tbAddClick();
        stillOpen = f->FFailure.isEmpty() && !f->FChosen;
    });
    EXPECT_EQ(editorCalls, 1);
    EXPECT_TRUE(stillOpen);
    const auto msgs = messages(run);
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].text.contains(QStringLiteral("基本信息权限检查失败"))) << msgs[0].text.toStdString();
}

TEST_F(PickerFailureTest, UnknownRootClassEndsSilently)
{
    Call c = call('P');
    c.root = QStringLiteral("99999");
    const PickRun run = pick(c, nullptr);
    EXPECT_FALSE(run.result);
    EXPECT_FALSE(run.shown);
    EXPECT_TRUE(messages(run).isEmpty());
}
