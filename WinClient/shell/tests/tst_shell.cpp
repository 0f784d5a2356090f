// The client's frame: the bar-item model and its visibility rules, the command-line identity,
// the login wizard against a real server (administrator, limited user, wrong password, another
// edition's and an older database), the log-in sequence, the main window's menus and tool bars,
// the zero-interval timer, the navigation links, a screenshot of the window after login, and the
// subsystems' installation: every entry and procedure variable of the built libraries is set by
// the one list, and the menu command 系统配置 opens the configuration dialog through its installed
// entry as an MDI child (offline its OK button is disabled; a save has the menus rebuilt).
#include "Dispatch.h"
#include "MainWindow.h"
#include "MdiTabs.h"
#include "LxPrinter.h"
#include "LxReport.h"
#include "LxStyle.h"
#include "uLxExport.h"
#include "uExportXls.h"
#include "uExportExcel.h"
#include "uBillSave.h"
#include "uPrintProcs.h"
#include "LxPreviewForm.h"
#include "LxCellEditors.h"
#include "uBasicInfoList.h"
#include "uQueryWareCustomerPrice.h"
#include "uQueryWarePriceManage.h"
#include "uBillCalc.h"
#include "TempHome.h"
#include "TestServer.h"
#include "WebNavigate.h"
#include "helper_wizard.h"
#include "uBarModel.h"
#include "uBaseBillForm.h"
#include "uBaseForm.h"
#include "uBillDispatch.h"
#include "uBillBarCodeInput.h"
#include "uBillDispatch_RZ.h"
#include "uBill_Retail.h"
#include "uBill_SellBuy.h"
#include "uQuerySerialNo.h"
#include "uDataModule.h"
#include "uDateLunar.h"
#include "uInputDialogs.h"
#include "uEditCheckLoginUser.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uBaseQueryForm.h"
#include "uChartProcs.h"
#include "uLogin.h"
#include "uLookSetupRules.h"
#include "uSysPublic_Business.h"
#include "uPickerServices.h"
#include "uSetupElectronicScale.h"
#include "uSeams.h"
#include "uSetupElectronicScale.h"
#include "uSelectDialogs.h"
#include "uShellServices.h"
#include "uShowMsg.h"
#include "uStartup.h"
#include "uSubsystems.h"
#include "StockQueryFixture.h"
#include "uQueryStockWare.h"
#include "uQueryStockWareInfoEquip.h"
#include "uSysConfig.h"
#include "uStringExGrid.h"
#include "uGridExport.h"
#include "uSysConfigServices.h"
#include "uSystemConfig.h"
#include "uSysHelpers.h"
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QDialog>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include "uQueryFareCourse.h"
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <zip.h>

namespace {

// Checks the model's tables against each other: a right may only point at an item that exists, and
// an item that is not a sub-menu must have a kind of command.
TEST(BarModel, EveryRuleNamesAnItemAndEveryItemHasACommand)
{
    TBarModel m(true);
    for (const auto& p : m.RightPairs())
        EXPECT_NE(m.Item(p.first), nullptr) << p.first.toStdString();
    int commands = 0;
    for (const QString& n : m.ItemNames()) {
        const TBarItem* it = m.Item(n);
        if (it->Kind == BK_SubMenu)
            continue;
        ++commands;
        EXPECT_NE(it->Kind, BK_None) << n.toStdString();
    }
    // Guards against a model that loaded only in part, where the loop above would pass with little
    // to check.
    EXPECT_GT(commands, 600);
    EXPECT_EQ(m.MainMenu().first(), QStringLiteral("menu_qn_001"));
    EXPECT_EQ(m.Item(QStringLiteral("menu_qn_007"))->Caption, QStringLiteral("统计分析(&S)"));
    // Re-pointed commands of the car-repair window.
    EXPECT_EQ(m.Item(QStringLiteral("menu_qn_297"))->Variant, 1);
    EXPECT_EQ(m.Item(QStringLiteral("menu_rz_3307"))->BillType, 115);
    EXPECT_EQ(m.Item(QStringLiteral("menu_rz_3307"))->Variant, 1);
    EXPECT_EQ(m.Item(QStringLiteral("menu_rz_200A"))->Rights, QList<int>{1001});
    // The lists are compared with their order, so 431 before 432 would fail.
    EXPECT_EQ(m.Item(QStringLiteral("menu_qn_328"))->Rights, (QList<int>{421, 432, 431}));
    // A tool bar button keeps its own name but runs another item: the button of menu_qn_303 leads
    // to the auto-parts bill checked above.
    EXPECT_EQ(m.ToolBarTarget(QStringLiteral("menu_qn_303")), QStringLiteral("menu_rz_3307"));
}

// Runs the visibility rules in the order of a program start and checks single items after them.
// The second part shows that hiding by edition or by configuration can't be undone by rights.
TEST(BarModel, EditionAndRightsRules)
{
    // A case is the run mode letter, whether the user holds the rights, the item, and whether it
    // must be visible at the end. For example, menu_qn_470 is shown to the administrator in mode
    // 'w' and hidden from a user without rights.
    struct Case { QChar mode; bool admin; QString item; bool visible; };
    const QList<Case> cases{
        {'w', true, "menu_qn_470", true},   {'w', true, "menu_rz_200A", false},  // edition hides the workflow
        {'w', true, "menu_rz_2001", false}, {'w', true, "menu_qn_471", false},   // 商品资料 replaced by 配件资料
        {'w', true, "menu_rz_0100", true},  {'m', true, "menu_rz_3201", false},  // store mode
        {'w', false, "menu_qn_470", false}, {'w', false, "menu_qn_30", true},    // no rights
        {'w', false, "menu_rz_0300", false},                                      // empty sub-menu disappears
        {'c', true, "menu_qn_75", false},   {'w', true, "menu_qn_VQ002", false}, // query mode, apparel
        {'w', true, "menu_qn_UserDesign", false},                                 // no user reports
    };
    for (const Case& c : cases) {
        // A new model for each case, because some marks stay on a model once they are set.
        TBarModel m(true);
        m.SetupModeMenus(c.mode);
        m.SetupEditionMenus();
        m.SetupMenuLook();
        m.MarkNeverShown(99);
        // Each configuration item counts as on here, so only mode, edition and rights decide the
        // outcome.
        m.SetupIndustryMenus([](int) { return true; }, false);
        m.ApplyMenuRights([&](int) { return c.admin; });
        // This step comes last: whether a sub-menu is empty is known only after the other rules
        // have hidden their items. menu_rz_0300 goes this way for a user without rights.
        m.HideEmptySubMenus(c.mode);
        EXPECT_EQ(m.IsVisible(c.item), c.visible) << c.item.toStdString() << " mode " << c.mode.toLatin1();
    }
    // Every hidden edition caption stays hidden for the administrator.
    TBarModel m(true);
    m.SetupEditionMenus();
    m.MarkNeverShown(99);
    m.ApplyMenuRights([](int) { return true; });
    // Items are matched by caption and not by name, so two items with the same hidden caption are
    // both checked.
    for (const QString& n : m.ItemNames())
        for (const QString& c : TBarModel::HiddenEditionCaptions())
            if (m.Item(n)->Caption == c) {
                EXPECT_FALSE(m.IsVisible(n)) << n.toStdString();
            }
    // A configuration mark stays until restart.
    TBarModel k(true);
    // Configuration item 23 is off in the first run, which hides menu_qn_443. The second run has
    // it on, and the item must still be hidden.
    k.SetupIndustryMenus([](int i) { return i != 23; }, false);
    k.ApplyMenuRights([](int) { return true; });
    EXPECT_FALSE(k.IsVisible(QStringLiteral("menu_qn_443")));
    k.SetupIndustryMenus([](int) { return true; }, false);
    k.ApplyMenuRights([](int) { return true; });
    EXPECT_FALSE(k.IsVisible(QStringLiteral("menu_qn_443")));
}

// The arguments of a menu command are kept as one text, and this test fixes how the text is split
// and typed.
TEST(BarModel, EntryArguments)
{
    // Gives five values. "401" is read as a number, the words about bill type 223 become a map
    // with BillType 223, and the dash becomes an invalid value that keeps its place, so the 0
    // after it is still the fifth.
    const QVariantList a = ParseEntryArgs(QStringLiteral("401, 1, filter of bill type 223, —, 0"));
    ASSERT_EQ(a.size(), 5);
    EXPECT_EQ(a[0].toInt(), 401);
    EXPECT_EQ(a[2].toMap().value(QStringLiteral("BillType")).toInt(), 223);
    EXPECT_FALSE(a[3].isValid());
    // Quotes of either kind are taken off and the content stays text, so "00000" keeps its zeros
    // instead of becoming the number 0.
    const QVariantList b = ParseEntryArgs(QStringLiteral("308, 'P', \"00000\", 1"));
    EXPECT_EQ(b[1].toString(), QStringLiteral("P"));
    EXPECT_EQ(b[2].toString(), QStringLiteral("00000"));
}

TEST(Startup, ModeLetterAndServerText)
{
    // The mode letter is read from the third argument, needs a dash and is made lower case: "x -P"
    // gives 'p'. "-p" in second place and "b" without a dash both leave the default 'w'.
    struct Case { QStringList args; QChar mode; };
    const QList<Case> cases{{{"Merxdesk", "x", "-P"}, 'p'}, {{"Merxdesk", "-p"}, 'w'}, {{"Merxdesk", "a", "b"}, 'w'},
                            {{"Merxdesk", "--server", "h:1", "-AB", "-m"}, 'm'}};
    for (const Case& c : cases) {
        // The program's own options are taken out before places are counted. From "--server h:1
        // -AB -m" remain "-AB" as second and "-m" as third argument.
        ApplyProgramIdentity(StripProgramOptions(c.args));
        EXPECT_EQ(RunMode, c.mode) << c.args.join(' ').toStdString();
    }
    // Left by the last case above: the second argument without its dash.
    EXPECT_EQ(RestartCode, QStringLiteral("AB"));
    // A dash without a letter gives an empty mode, not the default one.
    ApplyProgramIdentity({"Merxdesk", "x", "-"});
    EXPECT_TRUE(RunMode.isNull());
    // Sets the plain identity again, because the run mode is global and would reach later tests.
    ApplyProgramIdentity({"Merxdesk"});
    EXPECT_EQ(ClientVersion, QStringLiteral("MV9.23"));
    QString host;
    int port = 0;
    ParseServerText(QStringLiteral("myhost:3000"), host, port);
    EXPECT_EQ(host, QStringLiteral("myhost"));
    EXPECT_EQ(port, 3000);
    ParseServerText(QStringLiteral("myhost:"), host, port);
    // Nothing follows the colon, so the port falls back to 211.
    EXPECT_EQ(port, 211);
    ParseServerText(QStringLiteral("本地计算机:2300"), host, port);
    EXPECT_EQ(host, QStringLiteral("Localhost"));
    // The key text goes into the SQL statement, so a quote in it has to be doubled: Ctrl+B' is
    // written as 'Ctrl+B'''.
    EXPECT_TRUE(AccountSetQueryText(false, QStringLiteral("Ctrl+B'")).contains(QStringLiteral("ShortcutKey = 'Ctrl+B'''")));
}

// An interval of 0 means switched off here. A QTimer set to 0 would instead fire on each pass of
// the event loop, and the twenty passes below would show it.
TEST(Timers, ZeroIntervalNeverFires)
{
    TMerxTimer t(nullptr, QStringLiteral("AppSynchroTimer"), 0);
    QSignalSpy spy(&t, &TMerxTimer::Timer);
    t.SetEnabled(true);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(t.Running());
    // The timer was enabled before, so giving it a real interval is enough to start it.
    t.SetInterval(5);
    EXPECT_TRUE(t.Running());
}

TEST(Upgrade, PackageRunsOnlyWithAValidSignature)
{
    // A key pair made here; the package is accepted only with its own signature.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    ASSERT_NE(key, nullptr);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    const long len = BIO_get_mem_data(bio, &data);
    // Copied with its length, since the pointer leads into the BIO's memory, which is freed next.
    const QByteArray pem(data, len);
    BIO_free(bio);
    const QByteArray pkg("new client");
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t sl = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, key);
    // Called twice: without a buffer it gives the size, then it writes the signature into a buffer
    // of that size.
    EVP_DigestSign(ctx, nullptr, &sl, reinterpret_cast<const unsigned char*>(pkg.constData()), size_t(pkg.size()));
    QByteArray sig(qsizetype(sl), '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &sl, reinterpret_cast<const unsigned char*>(pkg.constData()),
                   size_t(pkg.size()));
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    EXPECT_TRUE(VerifyUpgradePackage(pkg, sig, pem));
    // One added byte changes the digest, so the old signature no longer fits.
    EXPECT_FALSE(VerifyUpgradePackage(pkg + "x", sig, pem));
    // Without a key the answer is no, so a client that has none can't accept a package.
    EXPECT_FALSE(VerifyUpgradePackage(pkg, sig, QByteArray()));
}

// ---- the whole start of work against a real server ----------------------------------------------

class Session : public ::testing::Test
{
protected:
    // The helper prepares the program on the fixture's own folder and server port. Tests then
    // build the main window and run its start sequence themselves.
    void SetUp() override
    {
        PrepareProgramStart(home.path(), server.port());
    }
    void TearDown() override
    {
        // The function set by a test holds the fixture and sometimes the test's counters. It must
        // not stay in the global variable after they are gone.
        ShowLoginDialogProc = nullptr;
        seam::scriptModal(false);
        if (DataModule1)
            DataModule1->ComConnect->Close();
    }
    // A login that fills the real wizard and presses Next on each page.
    std::function<bool()> login(const QString& user, const QString& password, int* runs = nullptr, int okRuns = 1000)
    {
        // The names are copied into the returned function, since it runs later, from inside the
        // start sequence. Of "runs" only the pointer is copied, so the counter must live as long
        // as the function is installed.
        return [=, this]() {
            // Counts the logins and refuses after okRuns of them. With okRuns 1 the first call
            // logs in and the second returns false, which ends a sequence that starts the login
            // again.
            if (runs && ++*runs > okRuns)
                return false;
            return LogInThroughWizard(server.accountSet(), user, password);
        };
    }
    // Gives the questions as "title|text" and empties the record, so a test often calls
    // takeAsked() first to drop what the login has asked.
    QStringList askedTexts()
    {
        QStringList l;
        for (const auto& r : seam::takeAsked())
            l << r.title + QLatin1Char('|') + r.text;
        return l;
    }
    testkit::TempHome home;
    testkit::TestServer server;
};

// Follows one administrator session from the login through menus, navigation page, a bill and the
// page's links. The later steps build on the state left by the earlier ones, so their order
// matters.
TEST_F(Session, AdministratorLogsInAndSeesTheMenus)
{
    // The navigation archive the build packs, with the default password.
    ASSERT_TRUE(QFile::copy(QStringLiteral(MERX_NAV_ARCHIVE), home.file(QStringLiteral("TarvoGraphics.Dll"))));
    TfrmMainWindow_RZ w;
    // Installed before the sequence runs, because Timer1Timer is what asks for the login.
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.resize(1280, 800);
    w.show();
    // Runs the login sequence by a direct call, so the test doesn't depend on when the timer would
    // fire.
    w.Timer1Timer();
    QCoreApplication::processEvents();
    EXPECT_FALSE(LoginAborted);
    EXPECT_EQ(DataModule1->OperatorID, QStringLiteral("00000"));
    EXPECT_EQ(GetLoginDBCaption().isEmpty(), false);
    EXPECT_TRUE(w.ItemAction(QStringLiteral("menu_qn_470"))->isVisible());
    EXPECT_TRUE(w.ItemAction(QStringLiteral("menu_rz_3201"))->isVisible());
    // Hidden although the administrator holds every right: the edition rule is stronger than the
    // rights.
    EXPECT_FALSE(w.ItemAction(QStringLiteral("menu_rz_200A"))->isVisible());
    EXPECT_EQ(w.ItemAction(QStringLiteral("menu_rz_3404"))->text(), QStringLiteral("汽配") + shellsvc::PosName() + QStringLiteral("调拨单"));
    EXPECT_EQ(w.menuBar()->actions().size(), 10);
    ASSERT_NE(frmWebNavigate, nullptr);
    // The navigation page is the only window after the login, and it counts as a tab. Counts in
    // the tests below include it.
    EXPECT_EQ(w.Tabs()->count(), 1);
    EXPECT_TRUE(frmWebNavigate->WebBrowser()->toPlainText().contains(QStringLiteral("汽配进货入库单")));
    // The caption is composed once: a second run does not append the company again.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('CompanyLongName', '测试汽配公司')"));
    // Runs the whole sequence again, with a new login. The company name must be in the title
    // exactly once, so the title is built from its base text and not from what it showed before.
    w.Timer1Timer();
    EXPECT_EQ(w.windowTitle().count(QStringLiteral("测试汽配公司")), 1);
    // A command whose subsystem is not there says so; the about box works.
    w.RunItem(QStringLiteral("menu_qn_560"));
    const QStringList asked = askedTexts();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("尚不可用"))) << asked.last().toStdString();
    // An auto-parts bill goes through the car-repair bill dispatcher, which opens the standard
    // sale bill form while the type has no auto-parts form.
    w.RunItem(QStringLiteral("menu_rz_3307"));
    TfrmBillSellBuy* bill = nullptr;
    // The menu command gives back no form, so the bill is looked for among the widgets of the
    // program.
    for (QWidget* x : QApplication::allWidgets())
        if (auto* f = qobject_cast<TfrmBillSellBuy*>(x))
            bill = f;
    ASSERT_NE(bill, nullptr);
    EXPECT_EQ(bill->BillType, w.Model().Item(QStringLiteral("menu_rz_3307"))->BillType);
    // Removed here so that the open bill plays no part in the steps that follow.
    delete bill;
    // A navigation link runs its item.
    bool ran = false;
    // Replaces the real list by a recorder. The second argument "B" is what this menu item passes;
    // value(1) gives an empty value instead of failing if the list is shorter.
    SetEntryProc(QStringLiteral("ShowBasicInfoList"), [&](const QVariantList& a) {
        ran = a.value(1).toString() == QLatin1String("B");
        return QVariant();
    });
    EXPECT_TRUE(w.RunMenuByCaption(QStringLiteral("open://《往来单位》")));
    EXPECT_TRUE(ran);
    // No item has this caption, so the link is reported as not handled.
    EXPECT_FALSE(w.RunMenuByCaption(QStringLiteral("open://《没有这一项》")));
    // A link to an item shown but switched off says the wording the navigation setup keeps.
    w.Model().Item(QStringLiteral("menu_qn_470"))->Enabled = false;
    NotAvailableText = QStringLiteral("请先找管理员开通");
    seam::takeAsked();
    ran = false;
    // The result is true although nothing ran: it says that the link named a known item, which was
    // then answered with the message.
    EXPECT_TRUE(w.RunMenuByCaption(QStringLiteral("open://《往来单位》")));
    EXPECT_FALSE(ran);
    EXPECT_EQ(askedTexts(), QStringList{QStringLiteral("提示|请先找管理员开通")});
    // The text is global, and the item is used by the whole window, so both are put back.
    NotAvailableText = kNotAvailableDefault;
    w.Model().Item(QStringLiteral("menu_qn_470"))->Enabled = true;

    // Screenshot of the window after login.
    w.showNormal();
    w.resize(1280, 800);
    QCoreApplication::processEvents();
    // The folder is relative to the directory the test is started in.
    QDir().mkpath(QStringLiteral("shots"));
    w.grab().save(QStringLiteral("shots/mainwindow.png"));
    LoginAborted = true;
}

TEST_F(Session, LimitedUserSeesOnlyWhatHisRightsShow)
{
    // A clerk with the view right of module 304 (往来单位) only.
    QString limit(1200 * 7, QLatin1Char('0'));
    // A user's rights are one text of flags, seven for each module. Module 304 starts at 304 * 7 =
    // 2128, and its first flag is the view right; the +1 -1 shows the step from counting at one to
    // an index from zero.
    limit[304 * 7 + 1 - 1] = QLatin1Char('1');
    // The clerk needs two rows: this one describes the person, and the next one, with the same id,
    // holds his empty password and his rights text.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeSum, NodeIndex, CodeName, LongName, ShortName, CompanyID) "
                              "VALUES ('0000000001', '00000', 0, 1, '001', '张三', '张三', '00001')"));
    server.sql(QStringLiteral("INSERT INTO AAAAACV (PersonID, PASSWORD, \"LIMIT\", SysID) VALUES ('0000000001', '', '%1', 0)").arg(limit));
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("张三"), QString());
    w.show();
    w.Timer1Timer();
    EXPECT_FALSE(LoginAborted);
    EXPECT_TRUE(w.ItemAction(QStringLiteral("menu_qn_470"))->isVisible());
    EXPECT_FALSE(w.ItemAction(QStringLiteral("menu_qn_12"))->isVisible());
    EXPECT_FALSE(w.ItemAction(QStringLiteral("menu_rz_3201"))->isVisible());
    // All the commands below this sub-menu are hidden from him, so the sub-menu itself goes too.
    EXPECT_FALSE(w.SubMenu(QStringLiteral("menu_rz_3001"))->menuAction()->isVisible());
    // Changing the user needs no right, so a clerk can always hand over the program.
    EXPECT_TRUE(w.ItemAction(QStringLiteral("menu_qn_30"))->isVisible());
    // A command he may not use says so.
    seam::takeAsked();
    // The item is hidden, but a command can be reached in other ways, so RunItem checks the right
    // itself.
    w.RunItem(QStringLiteral("menu_qn_12"));
    EXPECT_TRUE(askedTexts().join(' ').contains(QStringLiteral("您没有使用此项功能的权限！")));
    LoginAborted = true;
}

TEST_F(Session, WrongPasswordIsRefused)
{
    TfrmLogin f;
    f.btnNextClick();
    ASSERT_EQ(f.Page(), 1);
    ASSERT_TRUE(f.SelectAccountSet(server.accountSet()));
    f.btnNextClick();
    ASSERT_EQ(f.Page(), 2);
    f.edtPassword->setText(QStringLiteral("wrong"));
    // Drops what was asked on the first pages, so that only the answer to the wrong password is
    // left.
    seam::takeAsked();
    f.btnNextClick();
    EXPECT_EQ(f.Page(), 2);
    EXPECT_NE(f.result(), QDialog::Accepted);
    EXPECT_TRUE(askedTexts().join(' ').contains(QStringLiteral("密码输入错误,请重新输入！")));
}

// Logs in to databases of other versions with a client of version MV9.23. An older one is
// upgraded, while a newer one and one of another edition close the window with a message.
TEST_F(Session, DatabaseVersions)
{
    // A case holds the stored version, whether the upgrade is called, whether the window ends up
    // closed, and a part of the message. MV9.22 is older than the client, MV9.30 newer, QN another
    // edition, and an empty version counts as another edition.
    struct Case { QString tab; bool upgradeCalled; bool closed; QString message; };
    const QList<Case> cases{
        {QStringLiteral("MV9.22"), true, false, QString()},
        {QStringLiteral("MV9.30"), false, true, QStringLiteral("您连接的数据库版本比当前客户端更新，不能升级！")},
        {QStringLiteral("QN9.23"), false, true, QStringLiteral("您连接的不是")},
        {QString(), false, true, QStringLiteral("您连接的不是")},
    };
    for (const Case& c : cases) {
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '%1' WHERE Name = 'TabVersion'").arg(c.tab));
        // Stays -1 if the upgrade is never called; the sequence calls it with 1 as first argument.
        int upgrade = -1;
        SetEntryProc(QStringLiteral("ShowDataBaseUpdate"), [&](const QVariantList& a) {
            upgrade = a.value(0).toInt();
            // Reports a finished upgrade, so the sequence goes on and the window stays open.
            return QVariant(true);
        });
        TfrmMainWindow_RZ w;
        int runs = 0;
        // One login is allowed. With another edition the sequence asks again, gets a refusal and
        // closes the window instead of going round without end.
        ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString(), &runs, 1);
        w.show();
        LoginAborted = false;
        w.Timer1Timer();
        // The empty version does not begin with "MV" either, so it takes this second run too.
        if (c.tab.left(2) != QLatin1String("MV"))   // another edition: the login starts again
            w.Timer1Timer();
        EXPECT_EQ(upgrade == 1, c.upgradeCalled) << c.tab.toStdString();
        EXPECT_EQ(!w.isVisible(), c.closed) << c.tab.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(askedTexts().join(' ').contains(c.message)) << c.tab.toStdString();
        }
        LoginAborted = true;
    }
}

TEST_F(Session, SmsModeThatIsNotANumberDoesNotStopTheSequence)
{
    // A mode that can't be read as a number is put in the ini. The steps after it must still run,
    // down to the SMS settings.
    WriteClientIni(QStringLiteral("SMS_SEND_MODE"), QStringLiteral("abc"), QStringLiteral("ClientConfig"));
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    // The session start has the SMS settings read, after the popup message.
    QStringList order;
    // The two recorders write into one list, so the check covers the order of the calls and that
    // each came once.
    SetEntryProc(QStringLiteral("ShowPopupSystemMessage"), [&](const QVariantList&) { order << QStringLiteral("popup"); return QVariant(); });
    SetEntryProc(QStringLiteral("LoadSmsSettings"), [&](const QVariantList&) { order << QStringLiteral("sms"); return QVariant(true); });
    w.Timer1Timer();
    EXPECT_EQ(order, (QStringList{QStringLiteral("popup"), QStringLiteral("sms")}));
    EXPECT_TRUE(w.TimerPopSysMessage->Enabled());
    LoginAborted = true;
}

// Goes through the three answers of the print server's set-up: 0 for running, 1 for stopped, and
// -1 for an answer that changes nothing.
TEST_F(Session, APrintServerStartedWithTheSessionShowsItsState)
{
    WriteClientIni(QStringLiteral("StartPrintServer"), QStringLiteral("True"), QStringLiteral("PrintServerSetup"));
    for (int state : {0, 1, -1}) {
        TfrmMainWindow_RZ w;
        ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
        w.show();
        QVariantList args;
        // Takes the place of the installed entry before the sequence runs, keeps the arguments and
        // gives the state under test.
        SetEntryProc(QStringLiteral("ShowPrintServerSet"), [&](const QVariantList& a) { args = a; return QVariant(state); });
        auto* button = w.findChild<QToolButton*>(QStringLiteral("sbPrintServer"));
        ASSERT_NE(button, nullptr);
        // Taken before the sequence starts the print server, as the picture to compare with.
        const QImage stopped = button->icon().pixmap(16, 16).toImage();
        w.Timer1Timer();
        EXPECT_EQ(args, QVariantList{false});   // started without its dialog
        // Tag 0 means running and 1 stopped. The answer -1 leaves the button as it was, which is 1
        // on a new window.
        EXPECT_EQ(button->property("Tag").toInt(), state < 0 ? 1 : state);
        EXPECT_EQ(button->icon().pixmap(16, 16).toImage() == stopped, state != 0) << state;   // running has its own picture
        if (!qEnvironmentVariable("MERX_SHOT_DIR").isEmpty())
            button->icon().pixmap(16, 16).scaled(64, 64).save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("printserver%1.png").arg(state)));
        LoginAborted = true;
    }
}

// No date of an earlier backup is stored, so closing the window makes the backup without a
// question, and only once.
TEST_F(Session, ClosingWithoutABackupOnRecordBacksUpWithoutAsking)
{
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('AutoBackupDay', '0')"));
    int backups = 0;
    // Counts the calls instead of making a backup.
    SetEntryProc(QStringLiteral("RunAutoBackup"), [&](const QVariantList&) {
        ++backups;
        return QVariant(true);
    });
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    // Drops the questions of the login, so that the check below sees only those of the closing.
    seam::takeAsked();
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(askedTexts().join(' ').contains(QStringLiteral("今天已经做了备份")));
    EXPECT_EQ(backups, 1);
}

TEST_F(Session, ClosingAsksBeforeASecondBackupOfTheDay)
{
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('AutoBackupDay', '0')"));
    int backups = 0;
    SetEntryProc(QStringLiteral("RunAutoBackup"), [&](const QVariantList&) {
        ++backups;
        return QVariant(true);
    });
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    // Stored after the login, because the comparison needs the session's login date. It makes the
    // database look as if today's backup were already made.
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAAFH (Name, Value) VALUES ('LastBakupDate', '%1')")
                   .arg(GetLoginDate().date().toString(QStringLiteral("yyyy-MM-dd"))));
    seam::takeAsked();
    // The cancel declines just the backup: the window still closes, and the count stays 0.
    seam::queueAnswer(QStringLiteral("mycancel"));
    EXPECT_TRUE(w.close());   // only the navigation page is open: no question about windows
    EXPECT_TRUE(askedTexts().join(' ').contains(QStringLiteral("今天已经做了备份，确定再次备份吗？")));
    EXPECT_EQ(backups, 0);
}

TEST_F(Session, WindowCommandsAndTabs)
{
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    for (int i = 0; i < 3; ++i) {
        auto* f = new QWidget;
        f->setWindowTitle(QStringLiteral("窗口%1").arg(i));
        w.AddMdiChild(f);
    }
    QCoreApplication::processEvents();
    // Three windows and the navigation page.
    EXPECT_EQ(w.Tabs()->count(), 4);
    seam::takeAsked();
    w.RunItem(QStringLiteral("menu_qn_177"));   // other windows open: refused
    EXPECT_TRUE(askedTexts().join(' ').contains(QStringLiteral("你有窗口还未关闭")));
    w.RunItem(QStringLiteral("menu_qn_163"));   // close all but the navigation page
    // Closed windows are deleted later through a posted event, which processEvents does not
    // deliver here. Without this line they would still be counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.MdiChildCount(), 1);
    EXPECT_EQ(w.Tabs()->count(), 1);
    LoginAborted = true;
}

// A form that ends itself (closed from inside, or a dialog rejected by Escape) leaves no empty
// window or tab behind.
TEST_F(Session, AFormThatEndsItselfTakesItsTab)
{
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    // Lets closing come to its end. Deleting one object can post events for another, such as a tab
    // or the window around a form, so the step is repeated three times.
    auto settle = [] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    };
    auto* closed = new QWidget;
    closed->setWindowTitle(QStringLiteral("关闭的窗口"));
    auto* rejected = new QDialog;
    rejected->setWindowTitle(QStringLiteral("取消的窗口"));
    w.AddMdiChild(closed);
    w.AddMdiChild(rejected);
    settle();
    // The navigation page and the two forms.
    ASSERT_EQ(w.Tabs()->count(), 3);
    closed->close();
    settle();
    EXPECT_EQ(w.MdiChildCount(), 2);
    EXPECT_EQ(w.Tabs()->count(), 2);
    // Escape makes the dialog reject itself, a different way out than the close() above, and the
    // tab must follow it as well.
    QTest::keyClick(rejected, Qt::Key_Escape);
    settle();
    EXPECT_EQ(w.MdiChildCount(), 1);
    EXPECT_EQ(w.Tabs()->count(), 1);
    LoginAborted = true;
}

TEST_F(Session, AFormOpenedFromTheNavigationPageStaysInFrontWithItsTab)
{
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    ASSERT_NE(frmWebNavigate, nullptr);
    QApplication::setActiveWindow(&w);
    // The page has the focus when the form is opened. Qt remembers a window's focus widget and
    // gives it back on activation, which could bring the page to the front again over the new
    // form.
    frmWebNavigate->WebBrowser()->setFocus();
    QCoreApplication::processEvents();
    // The page's link opens the form while the main window is not the active one; the window
    // is activated again afterwards (as when the click came with the window in the back).
    QApplication::setActiveWindow(nullptr);
    auto* f = new QWidget;
    f->setWindowTitle(QStringLiteral("基本信息-往来单位"));
    // The form needs a field that can take the focus, so that the test can see where the focus
    // goes.
    auto* edit = new QLineEdit(f);
    w.AddMdiChild(f);
    QCoreApplication::processEvents();
    QApplication::setActiveWindow(&w);
    QCoreApplication::processEvents();
    ASSERT_NE(w.MdiArea()->activeSubWindow(), nullptr);
    // Three things must agree after the window is active again: the sub-window in front, the field
    // with the focus, and the selected tab.
    EXPECT_EQ(w.MdiArea()->activeSubWindow()->widget(), f);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(w.Tabs()->tabText(w.Tabs()->currentIndex()), QStringLiteral("基本信息-往来单位"));
    LoginAborted = true;
}

// Logs in with a date that is not today and follows it to the places that use it: the work log,
// the starting date of dialogs, the date code and a change of user.
TEST_F(Session, BusinessDateOfTheLoginReachesTheWorkLogTheDateDialogsAndTheUserChange)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 95"));   // work log on
    // A fixed day in the past, so a place that used today's date by mistake would be seen.
    const QDate business(2025, 3, 4);
    TfrmMainWindow_RZ w;
    // The wizard is filled in here and not by the shared helper, because the date has to be set on
    // the last page before Next is pressed.
    ShowLoginDialogProc = [&]() {
        TfrmLogin f;
        f.btnNextClick();
        f.SelectAccountSet(server.accountSet());
        f.btnNextClick();
        f.cbxUserList->setCurrentIndex(f.cbxUserList->findText(QStringLiteral("系统管理员")));
        f.DateTimePicker1->setDate(business);
        f.btnNextClick();
        return f.result() == QDialog::Accepted;
    };
    w.show();
    w.Timer1Timer();
    ASSERT_FALSE(LoginAborted);
    // The work log's login entry, the date dialogs' starting date and the date texts.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LoginDate FROM tv_worklog WHERE ModuleEvent = '登录' ORDER BY LogID DESC LIMIT 1")).toString(),
              QStringLiteral("2025-03-04"));
    // The same day in the two forms the program uses: a date, and the code made of eight digits.
    EXPECT_EQ(BusinessDate(), business);
    EXPECT_EQ(GetLoginDateCode(), QStringLiteral("20250304"));

    // 更换用户 shows the session's date (fixed) and keeps it after the new login.
    // The installed operator switch asks only for the user and password; the date stays.
    seam::scriptModal(false);
    bool asked = false;
    // Queued before the command, because the real dialog blocks inside RunItem until it is closed.
    // The timer fires in the dialog's own event loop, fills in the user and presses OK.
    QTimer::singleShot(0, [&]() {
        auto* f = dynamic_cast<TfrmEditCheckLoginUser*>(QApplication::activeModalWidget());
        if (!f)
            return;
        // Proves that the dialog came up. Without it the date checks below would also pass if no
        // dialog had opened.
        asked = true;
        f->cbxUser->setCurrentIndex(f->cbxUser->findText(QStringLiteral("系统管理员")));
        f->edtPassword->clear();
        f->bbOKClick();
    });
    w.RunItem(QStringLiteral("menu_qn_30"));
    seam::scriptModal(true);
    EXPECT_TRUE(asked);
    EXPECT_EQ(BusinessDate(), business);
    EXPECT_EQ(DataModule1->OperatorID, QStringLiteral("00000"));
    EXPECT_FALSE(DataModule1->CompanyID.isEmpty());
}

TEST_F(Session, StatusBarShowsALostConnectionUntilItIsBack)
{
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    ASSERT_FALSE(LoginAborted);
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblConnection"));
    ASSERT_NE(label, nullptr);
    // The status timer is run by hand, so each check sees the state at a known moment.
    w.TimerStatusTimer();
    // Asks whether the label would show in this window, whatever the state of the window itself.
    EXPECT_FALSE(label->isVisibleTo(&w));
    server.stop();
    w.TimerStatusTimer();
    EXPECT_TRUE(label->isVisibleTo(&w));
    EXPECT_EQ(label->text(), QStringLiteral("连接中断"));
    ASSERT_TRUE(server.start());
    QString value;
    // The first call after the restart connects again. The label still goes away only with the
    // next run of the status timer.
    EXPECT_TRUE(DataModule1->TryCall(disp::GetConfigValue, QStringLiteral("INIOVER"), Var(value)));
    w.TimerStatusTimer();
    EXPECT_FALSE(label->isVisibleTo(&w));
}

// Goes from the menu to the configuration dialog and back: opened offline, opened online with a
// save that hides menus, and finally without its entry.
TEST_F(Session, SystemConfigMenuReachesTheDialogThroughTheInstalledEntry)
{
    server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 1 WHERE \"Order\" = 17"));   // door-to-door service on
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.show();
    w.Timer1Timer();
    ASSERT_FALSE(LoginAborted);
    // 系统 → 超级用户 → 系统配置, as the menu bar shows it.
    QMenu* system = w.SubMenu(QStringLiteral("menu_qn_009"));
    QMenu* superUser = w.SubMenu(QStringLiteral("menu_qn_75"));
    QAction* config = w.ItemAction(QStringLiteral("menu_qn_90"));
    // The pointers are used in the checks that follow, so the test ends here if one of them is
    // missing.
    ASSERT_TRUE(system && superUser && config);
    EXPECT_TRUE(w.menuBar()->actions().contains(system->menuAction()));
    EXPECT_TRUE(system->actions().contains(superUser->menuAction()));
    ASSERT_TRUE(superUser->actions().contains(config));
    EXPECT_TRUE(config->isVisible() && config->isEnabled());
    EXPECT_EQ(config->text(), QStringLiteral("系统配置"));

    // The configuration dialogs among the MDI children (the navigation page is one too).
    auto configForms = [&w]() {
        // Counts only configuration dialogs, so the navigation page does not disturb the numbers.
        QList<TfrmSystemConfig*> out;
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (auto* f = qobject_cast<TfrmSystemConfig*>(s->widget()))
                out << f;
        return out;
    };
    // A closed dialog is deleted by a posted event; it has to be delivered before the dialogs are
    // counted again.
    auto closeDeferred = []() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    seam::takeAsked();
    // Offline the dialog opens with its OK button disabled.
    IsOnline = false;
    config->trigger();
    ASSERT_EQ(configForms().size(), 1);
    TfrmSystemConfig* f = configForms().first();
    EXPECT_FALSE(f->OK_Button->isEnabled());
    f->Close_ButtonClick();
    closeDeferred();
    EXPECT_TRUE(configForms().isEmpty());

    // Online, a save reloads the items and the main window rebuilds its industry menus.
    IsOnline = true;
    config->trigger();
    ASSERT_EQ(configForms().size(), 1);
    f = configForms().first();
    EXPECT_TRUE(f->OK_Button->isEnabled());
    f->PageControl->setCurrentWidget(f->tsOther);
    // The row is found by the caption in column 1, so the test does not depend on the order of the
    // options.
    f->Other_Grid->SetRow(f->Other_Grid->LocateRow(1, QStringLiteral("使用上门服务")));
    // A double click switches the option on the current row; here it goes from on to off.
    f->Input_GridDblClick();
    // Checked before the save. If the item were already marked as never shown, the check after the
    // save would prove nothing.
    ASSERT_NE(w.Model().Item(QStringLiteral("menu_qn_366"))->Visible, ivNever);
    f->OK_ButtonClick();
    closeDeferred();
    EXPECT_TRUE(configForms().isEmpty());
    // The value comes from the client's loaded configuration, so it changes only if the save made
    // the client read the items again.
    EXPECT_FALSE(GetSysConfig(17));
    // Door-to-door service is off now: its menus are gone.
    EXPECT_EQ(w.Model().Item(QStringLiteral("menu_qn_366"))->Visible, ivNever);
    EXPECT_TRUE(seam::takeAsked().isEmpty());   // no "not available" message, no refusal

    // Without its entry the same command only says that the function is not available.
    ClearEntryProcs();
    // The menu item stays usable; only the entry behind it is gone.
    config->trigger();
    EXPECT_TRUE(configForms().isEmpty());
    EXPECT_TRUE(askedTexts().join(' ').contains(NotAvailableMessage(QStringLiteral("系统配置"))));
    LoginAborted = true;
}

// A procedure variable by name: whether it is set, and how to empty it.
struct TProcVar
{
    // The text of the macro's argument, with its owner if it has one, such as
    // "BillFormServices.ReadScale".
    const char* Name;
    std::function<bool()> IsSet;
    // Empties the variable, so that a later check can tell a new value from an old one.
    std::function<void()> Clear;
};
// The variables are global, so the two functions need no captures. bool(v) and the assignment of
// nullptr work for a std::function as well as for a plain function pointer.
#define PROC_VAR(v) TProcVar{#v, [] { return bool(v); }, [] { v = nullptr; }}

// Empties the variables and entries, runs the installers and looks at what they have set. Then it
// searches the client's headers for declared procedure variables, so that a new one has to be put
// into one of the lists.
TEST(Install, TheOneListSetsEveryEntryAndProcedureVariableOfTheBuiltSubsystems)
{
    // Set by the installers of the built libraries (the library that sets each in the comment).
    const QList<TProcVar> installed{
        PROC_VAR(SaveWorkLogProc), PROC_VAR(GetServerInfoProc),                      // core
        PROC_VAR(OpenServiceCallBillProc),                                           // service
        PROC_VAR(SelectBasic_RZ), PROC_VAR(OpenRepairLookup),                        // repair/core
        PROC_VAR(SelectPostedBillProc), PROC_VAR(ShowBillWareContrastProc),          // bills/journal
        PROC_VAR(BillFormServices.PrepareLinkedMenus),
        PROC_VAR(BillFormServices.ShowScaleSetup), PROC_VAR(BillFormServices.ReadScale),
        PROC_VAR(BillFormServices.ReopenElectronicScale), PROC_VAR(BillFormServices.OpenCashBox),   // retail (scale, drawer)
        PROC_VAR(ShowMsgProc), PROC_VAR(ShowHtmlHelpProc),                           // forms
        PROC_VAR(QueryGridServices.ShowFindDialog), PROC_VAR(QueryGridServices.FilterRows),
        PROC_VAR(QueryGridServices.ShowColCustomDialog), PROC_VAR(QueryGridServices.Export),
        PROC_VAR(QueryGridServices.LoadColLayout),                                   // forms (grid services)
        PROC_VAR(DateTextSettings.configItem), PROC_VAR(DateTextSettings.loginDate),
        PROC_VAR(LoginDateTextProc), PROC_VAR(WriteIntoWorkbookProc),                // syspublic
        PROC_VAR(SelectBasicProc),                                                   // picker
        PROC_VAR(BillFormServices.CaptureScanPicture), PROC_VAR(BillFormServices.ShowPicture),
        PROC_VAR(BillFormServices.ShowWarePicture), PROC_VAR(ShowBusinessLicenseProc), // masterdata
        PROC_VAR(ShowBasicInfoPictureProc),                                              // masterdata (query forms)
        PROC_VAR(ShowLoginDialogProc), PROC_VAR(ReloginProc), PROC_VAR(SetOnlineStateProc), PROC_VAR(OnlineModeProc),
        PROC_VAR(ShowMdiChildProc), PROC_VAR(SystemConfigSavedProc),                 // shell
        PROC_VAR(ParseScaleFrameProc), PROC_VAR(ShowWeiXinPay), PROC_VAR(ShowAliPay),   // retail
        PROC_VAR(CodeBarPayProc), PROC_VAR(CancelPayProc),
        PROC_VAR(OpenRetailBillProc), PROC_VAR(LoadRetailDraftProc),                  // retail (the till)
        PROC_VAR(ShowQueryDetailAccountBookProc),                                    // queries/finance
        PROC_VAR(ExportSpaceTaxBillsProc), PROC_VAR(ExportSpaceTaxBillProc), PROC_VAR(ShowQueryGatheringProcProc),   // queries/finance
        PROC_VAR(ExportDataSetToExcelProc),
        PROC_VAR(OpenBillProc), PROC_VAR(OpenNewBillProc),                           // bills/base
        PROC_VAR(PlayWaveFileProc),                                                  // bills/base (sound)
        PROC_VAR(BillFormServices.LoadDefaultHead),                                  // bills/base (default header)
        PROC_VAR(LxProgressFactory), PROC_VAR(LxShowWarningProc), PROC_VAR(LxShowInfoProc),
        PROC_VAR(LxAskSaveNameProc),                                                 // report
        PROC_VAR(LxExportProgressFactory), PROC_VAR(LxExportWarningProc), PROC_VAR(LxExportXlsDialogProc),
        PROC_VAR(LxExportExcelDialogProc),                                           // report export
        PROC_VAR(OpenBasicInfoEditor), PROC_VAR(EditBasicInfoWithRight), PROC_VAR(EditBatchDiscountProc), PROC_VAR(ShowSmsSendForGridProc),
        PROC_VAR(ShowBasicInfoSearchProc),             // masterdata
        PROC_VAR(ShowSmsSendForQueryProc),                                           // service
        PROC_VAR(BillFormServices.SendSms),                                          // service
        PROC_VAR(BillFormServices.PrintBill),                                        // report/formprint
        PROC_VAR(CreatePrintMenuProc),                                               // report/formprint
        PROC_VAR(PrintBarcodeLabelsProc),                                            // report/formprint (labels)
        PROC_VAR(LxPdfWrittenProc),                                                  // report view
        PROC_VAR(PreviewReportProc), PROC_VAR(DesignReportProc),                     // report designer
        PROC_VAR(LxPageOptionsProc), PROC_VAR(LxExpressionEditorProc), PROC_VAR(LxExportExcelProc),   // report view
        PROC_VAR(OpenSellBuyBillProc),                                               // bills/sellbuy
        PROC_VAR(OpenOrderBillProc), PROC_VAR(OpenAccountVoucherProc),              // bills/order
        PROC_VAR(OpenStockChangeBillProc), PROC_VAR(ShowBatchPositionProc),         // bills/stock
        PROC_VAR(OpenNewBill_RZ), PROC_VAR(OpenBill_RZ),                             // repair/bills
        PROC_VAR(InputIniStockWareProc), PROC_VAR(OpenProduceBillProc),             // bills/production
        PROC_VAR(OpenBill_MV_ProduceProc),                                           // bills/production
        PROC_VAR(BillFormServices.ClearMemberCard), PROC_VAR(BillFormServices.UseMemberCard),
        PROC_VAR(BillFormServices.IsIcCardInUse), PROC_VAR(BillFormServices.SharedCardReader),
        PROC_VAR(BillFormServices.StoredValuePost), PROC_VAR(ChangeCardThroughServerProc),  // members
        PROC_VAR(ShowWarePositionDistribution), PROC_VAR(ShowWareStockDistributionProc),
        PROC_VAR(FillWareStockDistributionGridProc), PROC_VAR(SelectWareStockBlockProc),   // queries/stock
        PROC_VAR(ShowQuerySingleWareAnalyProc), PROC_VAR(ShowDrawBarCompareProc),    // queries/sales
    };
    // These are found by name in the entry table instead of being variables, so a misspelled name
    // would show only when the command is used, or here.
    const QStringList entries{
        QStringLiteral("ShowHelpTopic"), QStringLiteral("RunCalculator"),   // core
        QStringLiteral("ResetSelectBasicCache"),                            // picker
        QStringLiteral("ShowSystemConfig"),                                 // sysconfig
        QStringLiteral("TfrmAbout"),                                        // shell
        QStringLiteral("ShowRetailConfig"), QStringLiteral("ShowScaleSetup"),   // retail
        QStringLiteral("ShowSmsSendForGrid"),                               // service
        QStringLiteral("ShowPosParamSet"), QStringLiteral("CreatePosDevices"), QStringLiteral("FreePosDevices"),
        QStringLiteral("ShowBasicInfoList"), QStringLiteral("ShowRebuildPinyin"),   // masterdata
        QStringLiteral("ShowSimpleBasicInfoList"), QStringLiteral("ShowAuxiliaryData"),
        QStringLiteral("SelectMemo"),
        QStringLiteral("LoadSmsSettings"), QStringLiteral("ShowSmsCenterSetup"),   // service
        QStringLiteral("ShowPopupSystemMessage"), QStringLiteral("ComposeMemberCardSms"), QStringLiteral("ShowQueryBlackList"),
        QStringLiteral("ShowIncomingConfig"), QStringLiteral("ShowIncomingTelegramInfo"),
        QStringLiteral("ShowIncomingTelegramStat"), QStringLiteral("ShowQueryCallService"),
        QStringLiteral("ShowQueryServiceComplexion"), QStringLiteral("ShowBasicInfoCRMClient"),   // service
        QStringLiteral("ShowWareBarcodePrint"), QStringLiteral("ShowPrintServerSet"), // report/formprint
        QStringLiteral("OpenSellBuyBill"),                                  // bills/sellbuy
        QStringLiteral("ShowInitOver"), QStringLiteral("ShowBillNumberMode"),       // bills/sellbuy
        QStringLiteral("ShowBillJournal"), QStringLiteral("ShowChosenBillStat"),    // bills/journal
        QStringLiteral("ShowDraftBills"), QStringLiteral("ShowBillAuditingSet"), QStringLiteral("ShowDraftPriceEdit"),
        QStringLiteral("ShowWarePriceManage"), QStringLiteral("ShowWareCustomerPrice"),    // masterdata/prices
        QStringLiteral("ShowWarePriceFluctuation"), QStringLiteral("ShowWareMultiNumber"), QStringLiteral("ShowWareMultiNumberList"),
        QStringLiteral("ShowVIPCardEdit"), QStringLiteral("ShowVIPBaseInfo"), QStringLiteral("ShowCardAddMoney"),   // members
        QStringLiteral("ShowIntegralDispose"), QStringLiteral("ShowIntegralSet"), QStringLiteral("ShowAlterMemberCardPassword"),
        QStringLiteral("ShowMemberFreeWareEdit"), QStringLiteral("ShowCardHardwareSetup"), QStringLiteral("ShowCardPasswordSetup"),
        QStringLiteral("ShowTimePromotionList"),
        QStringLiteral("ShowStoredValueCardLog"), QStringLiteral("ShowMemberIntegralLog"), QStringLiteral("ShowMemberIntegralStat"),
        QStringLiteral("ShowQuerySendCarStat"), QStringLiteral("ShowMemberFreeWareQuery"),
        QStringLiteral("ShowUserLimitQuery"), QStringLiteral("TfrmEditCheckLoginUser"), QStringLiteral("EditRightApplication"),   // admin
        QStringLiteral("TfrmQueryUserLimitApplyBill"), QStringLiteral("TfrmBasicInfoRight"), QStringLiteral("TfrmEditSkinSetup"),
        QStringLiteral("TfrmEditCustomSoftTitle"), QStringLiteral("TfrmEditCustomNavigate"),
        QStringLiteral("ShowDataBaseUpdate"), QStringLiteral("ShowSystemAverageRebuild"),
        QStringLiteral("RightMenuList"), QStringLiteral("GetLoginDBCaption"),                                    // shell
        QStringLiteral("ShowQueryStockWare"),                                                                   // queries/stock
        QStringLiteral("ShowSalaryProjectDefine"), QStringLiteral("ShowQueryPersonalSalaryInput"), QStringLiteral("ShowQuerySalaryPrint"),   // queries/finance
        QStringLiteral("ShowQueryPersonalFrameAnalysis"), QStringLiteral("ShowQueryBaseSalarySet"),
        QStringLiteral("ShowQueryBalanceAccordBill"), QStringLiteral("ShowQueryComeAndGoAnaly"),                // queries/finance
        QStringLiteral("ShowAccountYearAnalyse"),
        QStringLiteral("ShowQueryClientReceivePay"), QStringLiteral("ShowQueryReceivePayDateSect"),         // queries/finance
        QStringLiteral("ShowQueryAccountSubject"), QStringLiteral("ShowQueryCashDateReport"),                   // queries/finance
        QStringLiteral("ShowQueryDepartmentFareDetail"), QStringLiteral("ShowQueryDeptManageList"), QStringLiteral("ShowQueryMonthAccountBookInfo"),
        QStringLiteral("ShowQueryFinancePortSetup"), QStringLiteral("ShowAccountLinkOpposite"),
        QStringLiteral("ShowWareSerialNoQuery"), QStringLiteral("ShowSerialNoQuery"), QStringLiteral("UploadBillSuperviseCodes"),   // bills/stock
    };
    // Left empty until the subsystem that serves them is built; their callers say so.
    const QList<TProcVar> notBuilt{
        PROC_VAR(BillFormServices.RefreshOfflineBasicData),                               // report, retail
        PROC_VAR(UploadBillToAppServerProc),                                             // exchange
        PROC_VAR(LoadSuperviseLibraryProc), PROC_VAR(CallSuperviseServiceProc),          // exchange (drug supervision)
    };

    // Other tests of this program may have installed things already. Only after clearing does a
    // set variable prove that this one call has set it.
    ClearEntryProcs();
    for (const TProcVar& v : installed + notBuilt)
        v.Clear();
    InstallSubsystems();
    for (const TProcVar& v : installed)
        EXPECT_TRUE(v.IsSet()) << v.Name;
    for (const QString& e : entries)
        EXPECT_TRUE(HasEntryProc(e)) << e.toStdString();
    // Fails as soon as such a variable gets an installer, so that its name is moved to the other
    // list.
    for (const TProcVar& v : notBuilt)
        EXPECT_FALSE(v.IsSet()) << v.Name << " is installed now: list it with the installed ones";

    // Every procedure variable the client declares is in one of the lists above, has a working
    // default where it is defined (PaySetupProc), or is a test seam whose empty state is the real
    // behaviour (ShellOpenProc, WalletNonceProc, TillCallTap, TillCommandTap, MoneyBoxShownHook); so a new one cannot be left out of its installer.
    const QStringList defaulted{QStringLiteral("PaySetupProc"),  QStringLiteral("ShellOpenProc"),         QStringLiteral("WalletNonceProc"),
                                QStringLiteral("LxExcelBackendFactory"), QStringLiteral("SmsWindowShownProc"), QStringLiteral("PowerOffProc"),
                                QStringLiteral("TillCallTap"), QStringLiteral("TillCommandTap"), QStringLiteral("MoneyBoxShownHook")};
    QStringList listed = defaulted;
    // A member of a service record is listed under the record's name, since the headers declare
    // only that: "BillFormServices.ReadScale" gives "BillFormServices".
    for (const TProcVar& v : installed + notBuilt)
        listed << QString::fromLatin1(v.Name).section(QLatin1Char('.'), 0, 0);
    const QString root = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/WinClient");
    // Finds declarations such as "extern std::function<bool()> Name;" and those whose type begins
    // with T and ends in Proc, Services or Settings. The first group captures the variable's name.
    const QRegularExpression declared(QStringLiteral(R"(extern\s+(?:std::function<[^;]*?>|T\w*(?:Proc|Services|Settings))\s+(\w+)\s*;)"));
    QStringList seen;
    QDirIterator it(root, {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // Headers of the tests declare helpers of their own, which no installer has to set.
        if (file.contains(QStringLiteral("/tests/")))
            continue;
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = declared.globalMatch(text); m.hasNext();) {
            const QString name = m.next().captured(1);
            seen << name;
            EXPECT_TRUE(listed.contains(name)) << name.toStdString() << " (" << file.toStdString()
                                               << ") is in no list: install it, or list it as not built";
        }
    }
    // Shows that the search did find declarations. With a wrong source folder no header would be
    // read, and the loop would pass without checking a thing.
    EXPECT_TRUE(seen.contains(QStringLiteral("QueryGridServices")) && seen.contains(QStringLiteral("OpenBasicInfoEditor")));

    // Installed while no main window exists, the shell's services do nothing and the client
    // counts as online, as before any window was made.
    ASSERT_EQ(frmMainWindow, nullptr);
    EXPECT_TRUE(OnlineMode());
    // These two have no result to check; the test is that they return although there is no window
    // to act on.
    SetOnlineStateProc(false);
    SystemConfigSavedProc();
    // The installer has put the real login dialog here. It is taken out so that a window in a
    // later test doesn't open it.
    ShowLoginDialogProc = nullptr;
}

// Builds the main window in several run modes. The mode is read while the window is built, so the
// identity is set before each one, and each window ends with its block before the next begins.
TEST(Frame, BarsByRunMode)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    InitBranding();
    ApplyProgramIdentity({"Merxdesk", "x", "-p"});
    {
        TfrmMainWindow_RZ w;   // POS retail: only the retail bar
        EXPECT_NE(w.RetailBar(), nullptr);
        EXPECT_EQ(w.QuickBar(), nullptr);
        EXPECT_TRUE(w.menuBar()->isHidden());
        // The bar holds links to the menu items; a link has the item's name with "_Link" added.
        EXPECT_EQ(w.RetailBar()->actions().first()->objectName(), QStringLiteral("menu_qn_299_Link"));
    }
    ApplyProgramIdentity({"Merxdesk", "x", "-d"});
    {
        TfrmMainWindow_RZ w;   // single-user mode: the status bar switch does nothing
        seam::scriptModal(true);
        seam::takeAsked();
        // Neither a question nor a change of the online state may follow.
        w.rbOnlineClick(true);
        EXPECT_TRUE(seam::takeAsked().isEmpty());
        EXPECT_TRUE(IsOnline);
        seam::scriptModal(false);
        EXPECT_EQ(w.RetailBar(), nullptr);
        EXPECT_FALSE(w.menuBar()->isHidden());
    }
    ApplyProgramIdentity({"Merxdesk"});
    {
        // Customising: the question turns the remembered layout on; the layout is saved when the
        // customising menu closes and loaded at the next start.
        TfrmMainWindow_RZ w;
        seam::scriptModal(true);
        seam::queueAnswer(QStringLiteral("myok"));
        // The caller owns the menu, so it is kept in a unique_ptr and deleted before the window.
        std::unique_ptr<QMenu> m(w.createPopupMenu());
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(CustomMenu);
        EXPECT_EQ(ReadClientIni(QStringLiteral("CustomMenu"), QString(), QStringLiteral("ClientConfig")), QStringLiteral("True"));
        // Hidden before the menu closes, because closing it is what writes the layout to the file.
        w.QuickBar()->hide();
        // Stands for the user closing the menu, which was never shown here.
        emit m->aboutToHide();
        seam::scriptModal(false);
        EXPECT_TRUE(QFile::exists(w.BarLayoutFile()));
    }
    {
        // A second window on the same folder. It can know about the hidden bar only from the saved
        // layout.
        TfrmMainWindow_RZ w;
        EXPECT_TRUE(w.QuickBar()->isHidden());
        EXPECT_FALSE(ToolBarVisible);
    }
}

// Writes look settings that differ from the defaults, and checks that a new main window takes them
// over. The settings are global, so the end of the test puts the defaults back.
TEST(Frame, LookSettingsSkinAndPrintServerButton)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    InitBranding();
    ApplyProgramIdentity({"Merxdesk"});
    const QString cc = QStringLiteral("ClientConfig");
    // Written before the window is built, because it reads them at its start.
    WriteClientIni(QStringLiteral("GridUseZebra"), QStringLiteral("False"), cc);
    WriteClientIni(QStringLiteral("GridUseCurrency"), QStringLiteral("True"), cc);
    WriteClientIni(QStringLiteral("GridBodyColor"), QStringLiteral("$00FF0000"), cc);
    WriteClientIni(QStringLiteral("GridZebraColor"), QStringLiteral("clCream"), cc);
    WriteClientIni(QStringLiteral("EditFlatStyle"), QStringLiteral("2"), cc);
    WriteClientIni(QStringLiteral("ToolShowMode"), QStringLiteral("1"), cc);
    WriteClientIni(QStringLiteral("NoBaseTree"), QStringLiteral("True"), cc);
    WriteClientIni(QStringLiteral("AutoMaxWindows"), QStringLiteral("False"), cc);
    WriteClientIni(QStringLiteral("SkinFile"), QStringLiteral("blue.qss"), cc);
    home.write(QStringLiteral("Skin/blue.qss"), "QStatusBar { background: #ddeeff; }");
    {
        TfrmMainWindow_RZ w;
        EXPECT_FALSE(GridUseZebra);
        EXPECT_TRUE(GridUseCurrency);
        // The stored number has its bytes in the order blue, green, red. $00FF0000 therefore has
        // FF in the blue place and gives pure blue, not red.
        EXPECT_EQ(GridBodyColor, QColor(0, 0, 0xFF));
        // A colour can also be stored by its name; clCream is red FF, green FB, blue F0.
        EXPECT_EQ(GridZebraColor, QColor(0xFF, 0xFB, 0xF0));
        EXPECT_EQ(EditFlatStyle, 2);
        EXPECT_EQ(ToolShowMode, 1);
        EXPECT_TRUE(NoBaseTree);
        EXPECT_FALSE(AutoMaxWindows);
        EXPECT_EQ(w.SkinFile(), QStringLiteral("blue.qss"));
        // The style sheet belongs to the whole application, so the text of the skin file is found
        // there and not on the window.
        EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("#ddeeff")));

        // The print-server button follows the set-up's answer; a cancel changes nothing.
        if (!DataModule1)
            DataModule1 = new TDataModule1(qApp);
        // This operator holds every right, so the click is not stopped by the rights check.
        DataModule1->OperatorID = QStringLiteral("00000");
        int answer = 0;
        // The answer is held by reference, so changing the variable changes what the next click
        // gets.
        SetEntryProc(QStringLiteral("ShowPrintServerSet"), [&](const QVariantList&) { return QVariant(answer); });
        auto* button = w.findChild<QToolButton*>(QStringLiteral("sbPrintServer"));
        ASSERT_NE(button, nullptr);
        button->click();
        EXPECT_EQ(button->property("Tag").toInt(), 0);
        answer = -1;
        button->click();
        // Still 0 from the click before: -1 must not touch the state, whatever it is.
        EXPECT_EQ(button->property("Tag").toInt(), 0);
        answer = 1;
        button->click();
        EXPECT_EQ(button->property("Tag").toInt(), 1);
        // The entry refers to a variable of this block and must be gone before the block ends.
        ClearEntryProcs();
    }
    // Back to the defaults (a program folder without settings) for the tests after this one.
    testkit::TempHome fresh;
    SetExeDir(fresh.path());
    ReadLookSettings();
    EXPECT_TRUE(GridUseZebra && AutoMaxWindows);
    // The style sheet is not among the settings read again above, so it is cleared by itself.
    qApp->setStyleSheet(QString());
}

TEST(Frame, DesignFolderEntriesAreInTheReportAndPluginMenus)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    InitBranding();
    ApplyProgramIdentity({"Merxdesk"});
    QDir().mkpath(home.file(QStringLiteral("Design/sub")));
    // A function without a result, as ASSERT_TRUE needs: on failure it leaves only this function,
    // not the test.
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(home.file(QStringLiteral("Design/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // The kind of entry follows from the content: an [SQL] section makes a report, a [模块] section
    // with a library name makes a plugin. The caption is the file name without its ending, and
    // files in a folder below are found too.
    write(QStringLiteral("月报.ini"), "[SQL]\nText=SELECT 1\n");
    write(QStringLiteral("sub/扩展.ini"), "[模块]\nDLL名称=none.so\n[权限]\n增加权限=0\n");
    // Built after the files are written, since the menus are filled from the folder while the
    // window is built.
    TfrmMainWindow_RZ w;
    QMenu* reports = w.SubMenu(QStringLiteral("menu_qn_UserDesign"));
    QMenu* plugins = w.SubMenu(QStringLiteral("menu_qn_TwoDesign"));
    ASSERT_TRUE(reports && plugins);
    QStringList reportCaptions, pluginCaptions;
    for (QAction* a : reports->actions())
        reportCaptions << a->text();
    for (QAction* a : plugins->actions())
        pluginCaptions << a->text();
    EXPECT_TRUE(reportCaptions.contains(QStringLiteral("月报")));
    EXPECT_TRUE(pluginCaptions.contains(QStringLiteral("扩展")));
    // The sub-menu with entries from the folder is not taken for an empty one.
    w.Model().HideEmptySubMenus(RunMode);
    // The model only holds the marks; SyncBars brings the real menus in line with them.
    w.SyncBars();
    EXPECT_TRUE(w.Model().IsVisible(QStringLiteral("menu_qn_UserDesign")));
    // A report entry opens the user-defined report form, which says it is not there yet.
    if (!DataModule1)
        DataModule1 = new TDataModule1(qApp);
    DataModule1->OperatorID = QStringLiteral("00000");   // holds every right
    seam::scriptModal(true);
    seam::takeAsked();
    for (QAction* a : reports->actions())
        if (a->text() == QStringLiteral("月报"))
            a->trigger();
    const auto asked = seam::takeAsked();
    seam::scriptModal(false);
    // Exactly one message: the entry is in the menu once and says once that its form is not there.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("月报")));
}

// Packs an archive with a password and unpacks it by the direct call first, then through the
// navigation page, and follows a link from the page to the function that runs menu items.
TEST(Navigate, ArchiveUnpacksAndLinksNameCaptions)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    const QString zipPath = home.file(QStringLiteral("nav.zip"));
    int err = 0;
    zip_t* z = zip_open(zipPath.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    const QByteArray html("<a href=\"open://《往来单位》\">往来单位</a>");
    // libzip does not copy the buffer and reads it only when the archive is closed, so the text
    // must live until zip_close.
    zip_source_t* src = zip_source_buffer(z, html.constData(), zip_uint64_t(html.size()), 0);
    const zip_int64_t idx = zip_file_add(z, "TarvoGraphics/Index.htm", src, ZIP_FL_OVERWRITE);
    zip_file_set_encryption(z, zip_uint64_t(idx), ZIP_EM_AES_256, "secret");
    // This entry's name leads one folder up, out of the target. Unpacking must still succeed for
    // the rest, and no file may appear beside the target folder.
    zip_source_t* evil = zip_source_buffer(z, "x", 1, 0);
    zip_file_add(z, "../evil.txt", evil, ZIP_FL_OVERWRITE);
    // The archive is written to disk here; until now the entries were only noted.
    ASSERT_EQ(zip_close(z), 0);
    const QString out = home.file(QStringLiteral("out"));
    EXPECT_TRUE(UnzipArchive(zipPath, out, QStringLiteral("secret")));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/TarvoGraphics/Index.htm")));
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("evil.txt"))));
    // The caption is cut out with its brackets, put in upper case, and loses the slash after it.
    // Links and menu captions can then be compared whatever their case.
    EXPECT_EQ(NavigateLinkCaption(QStringLiteral("open://《Abc》/")), QStringLiteral("《ABC》"));

    // The page unpacks the archive of the program folder and hands its links over as written.
    QFile::copy(zipPath, home.file(QStringLiteral("TarvoGraphics.Dll")));
    // The page reads the password from the ini when it opens the archive, so it is written before
    // the page is built.
    WriteClientIni(QStringLiteral("GraphicsPassword"), QStringLiteral("secret"), QStringLiteral("ClientConfig"));
    {
        TfrmWebNavigate page;
        QString clicked;
        page.RunMenuByCaption = [&](const QString& u) {
            clicked = u;
            return true;
        };
        EXPECT_TRUE(page.WebBrowser()->toPlainText().contains(QStringLiteral("往来单位")));
        EXPECT_TRUE(page.LinkClicked(QStringLiteral("open://《往来单位》")));
        EXPECT_EQ(NavigateLinkCaption(clicked), QStringLiteral("《往来单位》"));
        EXPECT_TRUE(page.BrowserShown());
        WriteClientIni(QStringLiteral("UseWebNavigate"), QStringLiteral("False"), QStringLiteral("ClientConfig"));
        // Reads the ini again, so the switch takes effect on a page that is already open.
        page.LoadBackground();
        EXPECT_FALSE(page.BrowserShown());
        EXPECT_TRUE(QDir(page.PrivateFolder()).exists());
    }
    // The page clears the global pointer when it is destroyed, so others can test it for null.
    EXPECT_EQ(frmWebNavigate, nullptr);
}

} // namespace

namespace {

// The main window as far as the page sees it: it counts the Ctrl+S it gets.
class TKeyCatcher : public QWidget
{
public:
    // Counts the keys received; a key passed on twice would give 2.
    int CtrlS = 0;

protected:
    // Other keys end here without being counted.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_S && (e->modifiers() & Qt::ControlModifier))
            ++CtrlS;
    }
};

// A shortcut pressed while the browser has the focus must still reach the main window. Typing and
// moving keys stay with the browser.
TEST(Navigate, CtrlLettersAndDigitsGoToTheMainWindow)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    TKeyCatcher main;
    // The page belongs to its parent, which is also where it passes the keys on, so it is not
    // deleted here.
    auto* page = new TfrmWebNavigate(&main);
    QKeyEvent ctrlS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier);
    // Sent to the browser inside the page, as it would get the key while it has the focus.
    QCoreApplication::sendEvent(page->WebBrowser(), &ctrlS);
    EXPECT_EQ(main.CtrlS, 1);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(page->WebBrowser(), &plain);
    QKeyEvent ctrlHome(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::sendEvent(page->WebBrowser(), &ctrlHome);
    // Three keys were sent, and only Ctrl+S was passed on: a plain letter stays, and so does
    // Ctrl+Home, which is neither a letter nor a digit.
    EXPECT_EQ(page->ForwardedKeys(), 1);
    EXPECT_TRUE(IsForwardedCtrlKey(Qt::Key_7, Qt::ControlModifier));
    EXPECT_FALSE(IsForwardedCtrlKey(Qt::Key_7, Qt::AltModifier));
}

} // namespace

// Checks the box's texts against the functions that give them, so the test holds for each build,
// and closes the box by a click on its picture.
TEST(About, TheBoxIsABaseFormThatShowsTheBuildAndClosesOnThePicture)
{
    TfrmAbout box;
    EXPECT_NE(qobject_cast<TfrmBaseForm*>(&box), nullptr);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("关于信息"));
    EXPECT_EQ(box.lblVersion->text(), GetRunModeName() + QLatin1Char(' ') + GetBuildText());
    EXPECT_TRUE(box.lblCreateDate->text().startsWith(QStringLiteral("编译时间：")));
    box.show();
    // Only the release is sent, since that is what closes the box. It goes straight to the
    // picture, with a point inside it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box.Image1, &release);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

// The stock queries as a user reaches them in the main window: 商品库存状况 and 历史库存状况 from
// the menu open as tabs beside each other; a ware's store spread opens over them. With
// MERX_SHOT_DIR set, the windows are saved there as pictures to look at.
TEST_F(Session, StockReportsFromTheMenu)
{
    // The stock data is put on the server before the login, so the reports find it when they open.
    const testkit::StockQueryFixture fx = testkit::buildStockQueryFixture(server);
    TfrmMainWindow_RZ w;
    ShowLoginDialogProc = login(QStringLiteral("系统管理员"), QString());
    w.resize(1280, 800);
    w.show();
    w.Timer1Timer();
    QCoreApplication::processEvents();
    // The navigation page is open already, so the reports are counted from here.
    const int before = w.MdiChildCount();
    const QString shots = qEnvironmentVariable("MERX_SHOT_DIR");
    // Events are handled first so that the picture shows the finished window. Without the folder
    // set, no picture is saved.
    auto shoot = [&](QWidget* what, const char* name) {
        QCoreApplication::processEvents();
        if (!shots.isEmpty())
            what->grab().save(shots + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    };
    w.RunItem(QStringLiteral("menu_qn_50"));
    // The history report asks for its date before it opens. The answer has to be queued before the
    // command runs, or there would be none to take.
    seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}, {QStringLiteral("date"), QStringLiteral("2024-03-05")}});
    w.RunItem(QStringLiteral("menu_qn_534"));
    QCoreApplication::processEvents();
    ASSERT_EQ(w.MdiChildCount(), before + 2);
    QList<TfrmQueryStockWare*> reports = w.findChildren<TfrmQueryStockWare*>();
    ASSERT_EQ(reports.size(), 2);
    // Both reports are of the same class and their order is not fixed; the one with mode 'K' is
    // the present stock.
    TfrmQueryStockWare* now = reports[0]->Mode == QLatin1Char('K') ? reports[0] : reports[1];
    // The cell is found by the column's id and not by its position, which a saved layout can
    // change.
    EXPECT_EQ(now->MainGrid->GetCellByColID(1, 1).trimmed(), QStringLiteral("C1"));
    // The price column is shown under the saved-layout step, which hides the system columns.
    EXPECT_GT(now->MainGrid->ColWidths(now->MainGrid->IndexOfColID(TfrmQueryStockWare::cPrice)), 0);
    now->MainGrid->SetRow(1);
    // Goes one level down from the class on row 1 to what it contains, so row 1 must be chosen
    // again before the spread is opened.
    now->TreeDown();
    // The report may be the sub-window's widget or lie deeper in it, so both are tried.
    for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
        if (sub->widget() == now || sub->isAncestorOf(now))
            w.MdiArea()->setActiveSubWindow(sub);
    shoot(&w, "stock_status");
    // The spread of the ware on the current row.
    now->MainGrid->SetRow(1);
    // Called while the spread is being asked for, when its form exists but is not shown. The form
    // is shown for the picture and the check, then hidden again.
    seam::onAsk([&](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("QueryForm"))
            return;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String("frmQueryStockWareInfoEquip")) {
                t->show();
                shoot(t, "store_spread");
                // The first row is the sum over the stores, before the rows of the single stores.
                EXPECT_EQ(static_cast<TfrmWareSpreadBase*>(t)->MainGrid->GetCellByColID(1, 1).trimmed(), QStringLiteral("全部仓库"));
                t->hide();
            }
    });
    seam::queueAnswer(QVariant());
    now->tbDist1Click();
    // The function refers to variables of this test, so it is removed as soon as the spread is
    // done.
    seam::onAsk({});
    for (QMdiSubWindow* sub : w.MdiArea()->subWindowList())
        for (TfrmQueryStockWare* f : reports)
            if (f != now && (sub->widget() == f || sub->isAncestorOf(f)))
                w.MdiArea()->setActiveSubWindow(sub);
    shoot(&w, "stock_history");
    LoginAborted = true;
}
