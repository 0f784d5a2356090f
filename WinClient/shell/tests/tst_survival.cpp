// The program survives what a user does. Run under the client's own application object, so an
// error that leaves a handler ends at the event loop's guard as it does in the program:
// - the SQL console (系统维护 → SQL分析器) with a column that does not exist shows the server's
//   error in Chinese, logs it, and every window stays open; the next text runs;
// - a census with the server failing every call: every command of the main window's menus
//   (the entries their installers set), and every tool-bar command of every bill form on an
//   empty bill and, for the purchase and sale bills, on a filled one. Questions are answered
//   with nothing, modal windows and pop-ups closed as they open; the main window lives on and,
//   with the server back, works.
#include "ClientLogin.h"
#include "MainWindow.h"
#include "ServerFaults.h"
#include "TempHome.h"
#include "TestServer.h"
#include "WebNavigate.h"
#include "helper_wizard.h"
#include "uBarModel.h"
#include "uBaseBillForm.h"
#include "uBaseRecord.h"
#include "uBill_SellBuy.h"
#include "uBillGrid.h"
#include "TestApplication.h"
#include "uClientApplication.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uQueryExeSQLDebug.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uStringExGrid.h"
#include "uSubsystems.h"
#include "uSysHelpers.h"
#include "uToolbarItems.h"
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Closes whatever modal window or pop-up menu is open, as a user pressing Esc would, so that a
// command that opens one returns. A window that will not close is ended after a few tries.
class ModalCloser
{
public:
    ModalCloser()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }
    int Closed = 0;

private:
    void tick()
    {
        if (QWidget* p = QApplication::activePopupWidget()) {
            p->close();
            return;
        }
        QWidget* m = QApplication::activeModalWidget();
        if (!m)
            return;
        if (m != m_last) {
            m_last = m;
            m_tries = 0;
        }
        ++m_tries;
        ++Closed;
        auto* d = qobject_cast<QDialog*>(m);
        if (d && m_tries > 3)
            d->done(QDialog::Rejected);
        else if (d)
            d->reject();
        else if (m_tries > 3)
            m->hide();
        else
            m->close();
    }
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_tries = 0;
};

// Runs fn as an event of the event loop, the way a click or a key runs a command, and waits
// until it returned or its error reached the guard.
void runAsEvent(const std::function<void()>& fn)
{
    bool started = false;
    QMetaObject::invokeMethod(
        qApp, [&] {
            started = true;
            fn();
        },
        Qt::QueuedConnection);
    while (!started)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
}

void flushDeletes()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class Survival : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDir(home.path());
        InitBranding();
        ApplyProgramIdentity({QStringLiteral("Merxdesk")});
        if (!DataModule1)
            DataModule1 = new TDataModule1(qApp);
        seam::scriptModal(true);
        LoginAborted = false;
        ClearEntryProcs();
        InstallSubsystems();
        WriteClientIni(QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1:") + QString::number(server.port()), QStringLiteral("ClientConfig"));
        ShowLoginDialogProc = [this]() { return LogInThroughWizard(server.accountSet(), QStringLiteral("系统管理员"), QString()); };
    }
    void TearDown() override
    {
        testkit::failEveryServerCall(false);
        ShowLoginDialogProc = nullptr;
        seam::scriptModal(false);
        if (DataModule1)
            DataModule1->ComConnect->Close();
    }
    // The main window, logged in as the administrator.
    std::unique_ptr<TfrmMainWindow_RZ> logIn()
    {
        auto w = std::make_unique<TfrmMainWindow_RZ>();
        w->resize(1280, 800);
        w->show();
        w->Timer1Timer();
        QCoreApplication::processEvents();
        return w;
    }
    QList<QWidget*> mdiForms(TfrmMainWindow& w) const
    {
        QList<QWidget*> out;
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (s->widget() && s->widget() != frmWebNavigate)
                out << s->widget();
        return out;
    }
    template<class T>
    QList<T*> mdiFormsOf(TfrmMainWindow& w) const
    {
        QList<T*> out;
        for (QWidget* f : mdiForms(w))
            if (auto* t = qobject_cast<T*>(f))
                out << t;
        return out;
    }
    // Closes every window a command opened besides the ones to keep; one that refuses (a
    // question answered with nothing, a close handler whose call failed) is taken away.
    void closeOthers(TfrmMainWindow& w, const QList<QWidget*>& keep)
    {
        // Closing one window may take others with it: every one is held weakly.
        QList<QPointer<QMdiSubWindow>> subs;
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (s->widget() != frmWebNavigate && !keep.contains(s->widget()))
                subs << s;
        for (const QPointer<QMdiSubWindow>& s : subs)
            if (s)
                runAsEvent([s] {
                    if (s)
                        s->close();
                });
        QList<QPointer<QWidget>> tops;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t != &w && t->isVisible() && !keep.contains(t) && !qobject_cast<QMenu*>(t))
                tops << t;
        for (const QPointer<QWidget>& t : tops)
            if (t && t->isVisible())
                runAsEvent([t] {
                    if (t)
                        t->close();
                });
        flushDeletes();
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (s->widget() != frmWebNavigate && !keep.contains(s->widget())) {
                s->hide();
                s->deleteLater();
            }
        flushDeletes();
    }
    testkit::TempHome home;
    testkit::TestServer server;
};

TEST_F(Survival, AnSqlErrorInTheConsoleIsShownAndEveryWindowStays)
{
    auto w = logIn();
    ASSERT_FALSE(LoginAborted);
    QAction* console = w->ItemAction(QStringLiteral("menu_qn_188"));
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->text(), QStringLiteral("SQL分析器"));
    // Two consoles, as a user with a second one open for reference.
    runAsEvent([console] { console->trigger(); });
    runAsEvent([console] { console->trigger(); });
    QList<TfrmQueryExeSQLDebug*> consoles = mdiFormsOf<TfrmQueryExeSQLDebug>(*w);
    ASSERT_EQ(consoles.size(), 2);
    TfrmQueryExeSQLDebug* f = consoles.first();
    const int errorsBefore = UncaughtErrorCount();
    seam::takeAsked();

    // 运行 pressed with a column the wares have not.
    f->Memo1->setPlainText(QStringLiteral("select NoSuchColumn from AAAAAFT"));
    QWidget* run = f->ToolBar1->widgetForAction(f->acRun);
    ASSERT_NE(run, nullptr);
    QTest::mouseClick(run, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(UncaughtErrorCount(), errorsBefore + 1);
    QList<seam::ModalRequest> asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, QStringLiteral("ShowMsg"));
    EXPECT_EQ(asked[0].text, QStringLiteral("服务器返回错误：列名“NoSuchColumn”无效。"));
    EXPECT_FALSE(f->DBGrid1->isVisible());
    // Every window is still there, the main window included.
    EXPECT_EQ(mdiFormsOf<TfrmQueryExeSQLDebug>(*w), consoles);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(frmWebNavigate, nullptr);
    // The error went to the log in the program folder.
    QFile log(home.file(QStringLiteral("Error.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("NoSuchColumn")));

    // The same with F5, then a text that runs: the connection and the console work on.
    f->Memo1->setFocus();
    QTest::keyClick(f->Memo1, Qt::Key_F5);
    QCoreApplication::processEvents();
    EXPECT_EQ(UncaughtErrorCount(), errorsBefore + 2);
    seam::takeAsked();
    f->Memo1->setPlainText(QStringLiteral("select CodeName from AAAAAFT"));
    QTest::mouseClick(run, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(UncaughtErrorCount(), errorsBefore + 2);
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    EXPECT_FALSE(f->DBGrid1->isHidden());
    EXPECT_EQ(f->DBGrid1->horizontalHeaderItem(0)->text(), QStringLiteral("CodeName"));

    // For a look (MERX_SHOTS): the real message form over the program, then the program after it.
    const QString shots = qEnvironmentVariable("MERX_SHOTS");
    if (!shots.isEmpty()) {
        seam::scriptModal(false);
        f->Memo1->setPlainText(QStringLiteral("select NoSuchColumn from AAAAAFT"));
        QString boxText;
        QTimer::singleShot(500, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            for (QLabel* l : box->findChildren<QLabel*>())
                boxText += l->text();
            w->grab().save(shots + QStringLiteral("/sqlconsole-main.png"));
            box->grab().save(shots + QStringLiteral("/sqlconsole-error.png"));
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->isVisible()) {
                    b->click();
                    break;
                }
        });
        QTest::mouseClick(run, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_TRUE(boxText.contains(QStringLiteral("NoSuchColumn"))) << boxText.toStdString();
        w->grab().save(shots + QStringLiteral("/sqlconsole-after.png"));
        EXPECT_EQ(mdiFormsOf<TfrmQueryExeSQLDebug>(*w), consoles);
        seam::scriptModal(true);
    }
    LoginAborted = true;
}

TEST_F(Survival, EveryMenuCommandWithTheServerFailingEveryCall)
{
    auto w = logIn();
    ASSERT_FALSE(LoginAborted);
    ModalCloser closer;
    testkit::failEveryServerCall(true);
    // Commands that leave the session or the program are not part of a user's action on data.
    const QStringList leaving{QStringLiteral("ChangeUser"), QStringLiteral("ChangeAccountSet"), QStringLiteral("CloseMain")};
    int ran = 0;
    for (const QString& name : w->Model().MainMenuItemsDepthFirst()) {
        const TBarItem* it = w->Model().Item(name);
        QAction* a = w->ItemAction(name);
        if (!it || !a || it->Kind == BK_SubMenu || it->Kind == BK_None || !a->isVisible() || !a->isEnabled())
            continue;
        if (it->Kind == BK_Special && leaving.contains(it->Entry))
            continue;
        SCOPED_TRACE(name.toStdString() + " " + it->Caption.toStdString());
        runAsEvent([a] { a->trigger(); });
        ++ran;
        closeOthers(*w, {});
        ASSERT_TRUE(w->isVisible()) << name.toStdString();
    }
    EXPECT_GT(ran, 100);
    seam::takeAsked();

    // With the server back the program works: a console runs a text.
    testkit::failEveryServerCall(false);
    runAsEvent([&] { w->ItemAction(QStringLiteral("menu_qn_188"))->trigger(); });
    QList<TfrmQueryExeSQLDebug*> consoles = mdiFormsOf<TfrmQueryExeSQLDebug>(*w);
    ASSERT_EQ(consoles.size(), 1);
    consoles[0]->Memo1->setPlainText(QStringLiteral("select 1 as One"));
    runAsEvent([&] { consoles[0]->acRun->trigger(); });
    EXPECT_FALSE(consoles[0]->DBGrid1->isHidden());
    closeOthers(*w, {});
    LoginAborted = true;
}

TEST_F(Survival, EveryToolBarCommandOfTheBillFormsWithTheServerFailingEveryCall)
{
    server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                              "INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('C1', '00000', '客户C');"
                              "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库K');"
                              "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode) VALUES ('W1', '00000', 'W', '商品W', 0)"));
    auto w = logIn();
    ASSERT_FALSE(LoginAborted);
    ModalCloser closer;
    // Every bill the menus open, each opened with the server answering.
    QStringList billItems;
    for (const QString& name : w->Model().MainMenuItemsDepthFirst()) {
        const TBarItem* it = w->Model().Item(name);
        QAction* a = w->ItemAction(name);
        if (it && a && it->Kind == BK_Bill && a->isVisible() && a->isEnabled())
            billItems << name;
    }
    ASSERT_GT(billItems.size(), 20);
    int commands = 0, bills = 0;
    auto census = [&](TfrmBaseBillForm* bill, const QString& what) {
        SCOPED_TRACE(what.toStdString());
        QPointer<TfrmBaseBillForm> alive(bill);
        testkit::failEveryServerCall(true);
        TTBItem* exit = bill->tbExit;
        for (TTBItem* item : bill->findChildren<TTBItem*>()) {
            if (!alive)
                break;
            if (item == exit || qobject_cast<TTBSubmenuItem*>(item))
                continue;
            SCOPED_TRACE(item->objectName().toStdString() + " " + item->text().toStdString());
            QPointer<TTBItem> target(item);
            runAsEvent([target] {
                if (target)
                    target->trigger();
            });
            ++commands;
            closeOthers(*w, {bill});
            ASSERT_TRUE(w->isVisible());
        }
        if (alive)
            runAsEvent([alive] {
                if (alive)
                    alive->tbExit->trigger();
            });
        closeOthers(*w, {});
        testkit::failEveryServerCall(false);
        seam::takeAsked();
        ++bills;
    };
    for (const QString& name : billItems) {
        const TBarItem* it = w->Model().Item(name);
        runAsEvent([&] { w->ItemAction(name)->trigger(); });
        const QList<TfrmBaseBillForm*> opened = mdiFormsOf<TfrmBaseBillForm>(*w);
        if (opened.size() != 1) {
            closeOthers(*w, {});
            continue;   // a bill this build leaves to a subsystem not built yet
        }
        census(opened.first(), name + QStringLiteral(" 空白 ") + it->Caption);
    }
    EXPECT_GE(bills, 15);
    // A purchase and a sale with a row.
    for (int type : {112, 115}) {
        auto* bill = new TfrmBillSellBuy;
        ShowMdiChild(bill);
        bill->ShowBill(type, 0, QLatin1Char('E'), QLatin1Char('B'));
        bill->ClientID = QStringLiteral("C1");
        bill->Client_Edit->setText(QStringLiteral("客户C"));
        bill->StockID = QStringLiteral("K1");
        bill->Stock_Edit->setText(QStringLiteral("仓库K"));
        TBaseRecord ware;
        ware.SelfID = QStringLiteral("W1");
        ware.CodeName = QStringLiteral("W");
        ware.LongName = QStringLiteral("商品W");
        bill->SetRowWare(ware, 1);
        bill->MainGrid->SetCellByColID(BillColQuantity, 1, QStringLiteral("2"));
        bill->MainGrid->SetCellByColID(BillColPrice, 1, QStringLiteral("10"));
        bill->MainGrid->SetCellByColID(BillColSumTo, 1, QStringLiteral("20"));
        census(bill, QStringLiteral("有行的单据 %1").arg(type));
    }
    EXPECT_GT(commands, 500);
    EXPECT_TRUE(w->isVisible());
    LoginAborted = true;
}

} // namespace

// Under the client's own application object, as the program runs.
QApplication* MakeTestApplication(int& argc, char** argv) { return new TClientApplication(argc, argv); }
