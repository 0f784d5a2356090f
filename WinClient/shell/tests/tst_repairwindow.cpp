// The car-repair picker and an editor of the car-repair core as a user meets them: the car-repair
// main window logged in on a real server, the car picker opened over it with its first page,
// the additional-item editor beside it, both saved as one picture (MERX_SHOTS, else the temporary
// folder) for a person to look at; the picker's choice reaches the configuration dialog's repair
// item through the installed procedure variable.
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "helper_wizard.h"
#include "uBaseEditForm_RZ.h"
#include "uBaseRecord.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uSelectBasic_RZ.h"
#include "uSmallEditors_RZ.h"
#include "uStringExGrid.h"
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

class RepairWindow : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProgramStart(home.path(), server.port()); }
    void TearDown() override { EndProgramTest(); }
    testkit::TempHome home;
    testkit::TestServer server;
};

QString shotsDir()
{
    return qEnvironmentVariableIsEmpty("MERX_SHOTS") ? QDir::tempPath() : qEnvironmentVariable("MERX_SHOTS");
}

} // namespace

TEST_F(RepairWindow, ThePickerAndAnEditorOverTheMainWindow)
{
    server.sql(QStringLiteral(R"(
INSERT INTO AAAAABY (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, Address) VALUES
  ('00001', '00000', 1, 1, 'KH', '客户', ''), ('0000100001', '00001', 0, 2, 'K01', '张三', '北京东路1号');
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40)
INSERT INTO AAAABZI (IndexID, CodeName, LongName, VINNumber, ClientID, FactoryName, CarTypeName, LinkMan)
  SELECT i, printf('%03d', i), printf('京A%04d', i), printf('LSV%08d', i), '0000100001', '大众', '朗逸', '张先生' FROM n;
)"));
    TfrmMainWindow_RZ w;
    ASSERT_TRUE(ShowMainWindowLoggedIn(w, server.accountSet()));
    ASSERT_TRUE(SelectBasic_RZ);
    w.resize(1280, 800);
    QCoreApplication::processEvents();
    QImage shot(w.size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter p(&shot);
        w.render(&p);
    }
    // The editor first (it stays open beside the picker), then the picker over the window.
    seam::onAsk([&](const seam::ModalRequest& r) {
        auto* form = qobject_cast<QWidget*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (!form)
            return;
        form->show();
        QCoreApplication::processEvents();
        const QPoint at = r.kind == QLatin1String("RepairEditor") ? QPoint(w.width() - form->width() - 40, 110) : QPoint(30, 90);
        QPainter p(&shot);
        form->render(&p, at);
        if (r.kind == QLatin1String("SelectBasic_RZ")) {
            auto* f = static_cast<TfrmSelectBasic_RZ*>(form);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("车辆选择框"));
            EXPECT_EQ(f->MainGrid->GetCells(2, 1), QStringLiteral("京A0001"));
            f->MainGrid->SetRow(3);
            f->Choose();
        }
        form->hide();
    });
    seam::queueAnswer(0);
    EXPECT_FALSE(OpenRepairBasicEditor(0, 0, QLatin1Char('X'), QLatin1Char('F'), nullptr));
    seam::queueAnswer(0);
    TBaseArray_RZ chosen;
    ASSERT_TRUE(SelectBasic_RZ(QLatin1Char('Y'), nullptr, 1, chosen, QString()));
    seam::onAsk({});
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].LongName, QStringLiteral("京A0003"));
    EXPECT_EQ(chosen[0].LinkID, QStringLiteral("0000100001"));
    EXPECT_TRUE(shot.save(shotsDir() + QStringLiteral("/repair-main-window-picker.png")));
}
