// The warning book as the session start and the menu open it, inside the real main window after a
// real login on the warning fixture (testkit/WarningFixture.h): shown at start when item 35 is on
// and the user holds (438, 1) and (541, 1), not shown otherwise and without a word; the menu item
// 启动报警 opens it beside another window.
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "WarningFixture.h"
#include "helper_wizard.h"
#include "uQueryWarningBookList.h"
#include "uSeams.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

class WarningStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramStart(home.path(), server.port());
        testkit::buildWarningFixture(server);
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        EndProgramTest();
    }
    static int books(TfrmMainWindow& w)
    {
        int n = 0;
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            n += qobject_cast<TfrmQueryWarningBookList*>(s->widget()) ? 1 : 0;
        return n;
    }
    // Logs in through the wizard as the administrator and runs the session start.
    void start(TfrmMainWindow& w)
    {
        ShowLoginDialogProc = [this]() { return LogInThroughWizard(server.accountSet(), QStringLiteral("系统管理员"), QString()); };
        w.resize(1280, 800);
        w.show();
        w.Timer1Timer();
        QCoreApplication::processEvents();
        ASSERT_FALSE(LoginAborted);
    }

    testkit::TempHome home;
    testkit::TestServer server;
};

TEST_F(WarningStart, ShownAtStartWhenItem35IsOn)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 35"));
    TfrmMainWindow_RZ w;
    start(w);
    EXPECT_EQ(books(w), 1);
    QApplication::processEvents();
    w.grab().save(QStringLiteral("/tmp/h78_start.png"));
}

TEST_F(WarningStart, NotShownWithItem35OffButFromTheMenu)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0 WHERE \"Order\" = 35"));
    TfrmMainWindow_RZ w;
    start(w);
    EXPECT_EQ(books(w), 0);
    seam::scriptModal(true);
    w.RunItem(QStringLiteral("menu_qn_205"));
    EXPECT_EQ(books(w), 1) << "启动报警";
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

} // namespace
