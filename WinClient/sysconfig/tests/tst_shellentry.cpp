// The main window's system-configuration command: the entry opens the dialog as an MDI child of
// the main window, offline its OK button is disabled, and a save has the menus rebuilt.
#include "ClientLogin.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "uBarModel.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uSystemConfig_KT.h"
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

TEST(SystemConfigEntry, MenuOpensTheDialogAsMdiChild)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    ASSERT_TRUE(testkit::connectClient(server));
    seam::scriptModal(true);
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 17"));
    LoadSystemConfig();
    {
        TfrmMainWindow w(false);
        // The configuration dialogs among the MDI children (the navigation page is one too).
        auto configForms = [&w]() {
            QList<TfrmSystemConfig_KT*> out;
            for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
                if (auto* f = qobject_cast<TfrmSystemConfig_KT*>(s->widget()))
                    out << f;
            return out;
        };
        w.FormCreate();
        w.show();
        w.Timer1->SetEnabled(false);   // the session is already logged in
        IsOnline = false;
        RunEntryProc(QStringLiteral("ShowSystemConfig"), {}, QStringLiteral("系统配置"));
        ASSERT_EQ(configForms().size(), 1);
        TfrmSystemConfig_KT* f = configForms().first();
        EXPECT_FALSE(f->OK_Button->isEnabled());
        f->Close_ButtonClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(configForms().isEmpty());

        // Online, a save reloads the items and the main window rebuilds its industry menus.
        IsOnline = true;
        RunEntryProc(QStringLiteral("ShowSystemConfig"), {}, QStringLiteral("系统配置"));
        ASSERT_EQ(configForms().size(), 1);
        f = configForms().first();
        EXPECT_TRUE(f->OK_Button->isEnabled());
        f->PageControl->setCurrentWidget(f->tsOther);
        f->Other_Grid->SetRow(f->Other_Grid->LocateRow(1, QStringLiteral("使用上门服务")));
        f->Input_GridDblClick();
        ASSERT_NE(w.Model().Item(QStringLiteral("menu_qn_366"))->Visible, ivNever);
        f->OK_ButtonClick();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(configForms().isEmpty());
        EXPECT_FALSE(GetSysConfig(17));
        // Door-to-door service is off now: its menus are gone.
        EXPECT_EQ(w.Model().Item(QStringLiteral("menu_qn_366"))->Visible, ivNever);
        EXPECT_TRUE(seam::takeAsked().isEmpty());
        LoginAborted = true;
    }
    seam::scriptModal(false);
    testkit::disconnectClient();
    SetExeDir(QString());
}

} // namespace
