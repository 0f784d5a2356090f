// The warning book as the session start and the menu open it, inside the real main window after a
// real login on the warning fixture (testkit/WarningFixture.h): shown at start when item 35 is on
// and the user holds (438, 1) and (541, 1), not shown otherwise and without a word; the menu item
// 启动报警 opens it beside another window; never at start in POS mode nor for a clerk without
// (438, 1) or (541, 1).
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "WarningFixture.h"
#include "helper_wizard.h"
#include "uLocalSettings.h"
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

TEST_F(WarningStart, NotShownInPosModeOrWithoutTheCreditRightAndNothingSaid)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 35"));
    // Clerks holding the view rights given (operation 1 of each module), without a password.
    const auto clerk = [this](const QString& id, const QString& name, std::initializer_list<int> modules) {
        QString limit(1200 * 7, QLatin1Char('0'));
        for (int m : modules)
            limit[m * 7] = QLatin1Char('1');
        server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, ShortName, CompanyID) "
                                  "VALUES ('%1', '00000', 0, 1, '%1', '%2', '%2', '00001')")
                       .arg(id, name));
        server.sql(QStringLiteral("INSERT INTO AAAAACV (PersonID, PASSWORD, \"LIMIT\", SysID) VALUES ('%1', '', '%2', 0)").arg(id, limit));
    };
    clerk(QStringLiteral("0000000011"), QStringLiteral("甲职员"), {422, 438, 541});
    clerk(QStringLiteral("0000000012"), QStringLiteral("乙职员"), {422, 541});
    clerk(QStringLiteral("0000000013"), QStringLiteral("丙职员"), {422, 438});
    struct Case
    {
        const char* what;
        QString user;
        QChar runMode;
        int books;
    };
    const Case cases[] = {
        {"a clerk with both rights", QStringLiteral("甲职员"), QLatin1Char('w'), 1},
        {"without (438, 1)", QStringLiteral("乙职员"), QLatin1Char('w'), 0},
        {"without (541, 1)", QStringLiteral("丙职员"), QLatin1Char('w'), 0},
        {"the administrator in POS mode", QStringLiteral("系统管理员"), QLatin1Char('p'), 0},
    };
    for (const Case& k : cases) {
        PrepareProgramStart(home.path(), server.port());
        RunMode = k.runMode;
        ShowLoginDialogProc = [this, user = k.user]() { return LogInThroughWizard(server.accountSet(), user, QString()); };
        {
            TfrmMainWindow_RZ w;
            w.resize(1280, 800);
            w.show();
            w.Timer1Timer();
            QCoreApplication::processEvents();
            ASSERT_FALSE(LoginAborted) << k.what;
            EXPECT_EQ(books(w), k.books) << k.what;
            for (const seam::ModalRequest& r : seam::takeAsked())
                EXPECT_NE(r.text, QStringLiteral("没有符合条件的报警数据！")) << k.what;
            LoginAborted = true;
        }
        RunMode = QLatin1Char('w');
        EndProgramTest();
    }
}

} // namespace
