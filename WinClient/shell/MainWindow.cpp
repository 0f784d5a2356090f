/*
 * Builds the client's main window from a bar model: menus, tool bar, status bar and a tabbed MDI
 * area, and runs the command behind a clicked item. Code changes m_model first and then calls
 * SyncBars, which copies captions, visibility and enabled states to the actions. FormShow starts
 * Timer1, whose Timer1Timer runs the log-in sequence of dialog, version check, rights and start-up
 * entries; changeAccountSet starts it again. Other subsystems are reached by entry name through
 * RunEntryProc and RunOptionalEntryProc. A derived car-repair window swaps the edition and the
 * bill dispatchers after the log-in.
 */
#include "MainWindow.h"
#include "uAccountPeriodCache.h"
#include "uBillDispatch_RZ.h"
#include "Dispatch.h"
#include "MdiTabs.h"
#include "WebNavigate.h"
#include "uBaseForm.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uPluginMenus.h"
#include "uSysPublic_Business.h"
#include "uShellServices.h"
#include "uSeams.h"
#include "uAsk.h"
#include "uShowMsg.h"
#include "uSysHelpers.h"
#include "uSysIdentity.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Set when the log-in dialog is refused or not installed. FormCloseQuery then lets the window
// close without a question, a backup or a work-log entry.
bool LoginAborted = false;
// Follows the quick tool bar through its visibilityChanged signal.
bool ToolBarVisible = true;
// The state the last successful switch reached. rbOnlineClick compares against it to tell a return
// from offline work from a plain reconnect.
bool IsOnline = true;
bool ShowModuleTool = true;
bool CustomMenu = false;
// Shows the log-in dialog and answers whether it succeeded. Timer1Timer treats an empty function
// as a refused log-in.
std::function<bool()> ShowLoginDialogProc;
TfrmMainWindow* frmMainWindow = nullptr;

// ---- TMerxTimer --------------------------------------------------------------------------

TMerxTimer::TMerxTimer(QObject* Parent, const QString& Name, int IntervalMs) : QObject(Parent), m_interval(IntervalMs)
{
    // The interval is just stored here; the Qt timer is started by apply.
    setObjectName(Name);
    connect(&m_timer, &QTimer::timeout, this, &TMerxTimer::Timer);
}

// Enabling a timer that already runs starts its interval afresh, because apply calls start again.
void TMerxTimer::SetEnabled(bool On)
{
    m_enabled = On;
    apply();
}

// The enabled flag is kept apart from the interval: setting 0 stops the timer, and a later
// positive interval starts it again without another SetEnabled.
void TMerxTimer::SetInterval(int Ms)
{
    m_interval = Ms;
    apply();
}

void TMerxTimer::apply()
{
    // Qt runs a zero-interval timer at every pass of the event loop; ours never fires then.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

// ---- helpers ---------------------------------------------------------------------------------

namespace {
// Reads from the section "ClientConfig" of this computer's settings.
QString clientIni(const char* key, const char* def)
{
    return ReadClientIni(QString::fromUtf8(key), QString::fromUtf8(def), QStringLiteral("ClientConfig"));
}
// Just the exact spelling "True" counts; "true" or "1" is read as off.
bool clientIniTrue(const char* key, const char* def) { return clientIni(key, def) == QLatin1String("True"); }

QString errorBox(const QString& title, const QString& text)
{
    return ShowMsg(title, text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

// Icons for the tool-bar buttons: drawn from the style so every button has a picture.
QIcon itemIcon(QStyle* st, const QString& name)
{
    // A name without an entry gets the plain file picture, so a new tool-bar item works before it
    // is listed here.
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {"menu_qn_303", QStyle::SP_ArrowRight},         {"menu_qn_305", QStyle::SP_DialogApplyButton},
        {"menu_qn_243", QStyle::SP_ArrowLeft},          {"menu_qn_297", QStyle::SP_DialogSaveButton},
        {"menu_qn_24", QStyle::SP_FileDialogDetailedView}, {"menu_qn_27", QStyle::SP_FileDialogContentsView},
        {"menu_qn_50", QStyle::SP_DriveHDIcon},         {"menu_qn_36", QStyle::SP_DirHomeIcon},
        {"menu_qn_35", QStyle::SP_DriveNetIcon},        {"menu_qn_46", QStyle::SP_FileDialogListView},
        {"menu_qn_43", QStyle::SP_FileDialogInfoView},  {"menu_qn_103", QStyle::SP_BrowserReload},
        {"menu_qn_139", QStyle::SP_DialogHelpButton},   {"menu_qn_44", QStyle::SP_DialogCloseButton},
        {"menu_qn_64", QStyle::SP_DirIcon},             {"menu_qn_45", QStyle::SP_FileIcon},
        {"menu_qn_364", QStyle::SP_ArrowDown},          {"menu_qn_365", QStyle::SP_ArrowUp},
        {"menu_qn_299", QStyle::SP_ComputerIcon},       {"menu_qn_300", QStyle::SP_ArrowBack},
        {"menu_qn_30", QStyle::SP_DialogResetButton},
    };
    // Every picture at the bar's 24 × 24, also where the style has only a smaller one.
    const QSize size(24, 24);
    QPixmap pm = st->standardIcon(icons.value(name, QStyle::SP_FileIcon)).pixmap(size);
    if (pm.size() != size)
        pm = pm.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(pm);
}

// The print-server pictures: a printer with a green lamp while the server runs (0), a red one
// while it is stopped (1).
QIcon printServerPicture(int state)
{
    // The half-pixel coordinates below put the one-pixel outline on pixel centres, so it is not
    // smeared over two pixels.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));        // paper
    p.setBrush(QColor(150, 150, 150));
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1.5, 1.5);   // body
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));       // sheet out
    p.setPen(Qt::NoPen);
    p.setBrush(state == 0 ? QColor(0, 190, 0) : QColor(210, 40, 40));
    p.drawEllipse(QRectF(10.5, 7.5, 3, 3));    // lamp
    // Painting has to end before the pixmap is handed to the icon, as a pixmap should not be
    // copied while a painter is active on it.
    p.end();
    return QIcon(pm);
}
} // namespace

// ---- TfrmMainWindow ----------------------------------------------------------------------------

TfrmMainWindow::TfrmMainWindow(bool CarRepair, QWidget* Parent) : QMainWindow(Parent), m_model(CarRepair)
{
    setObjectName(QStringLiteral("frmMainWindow"));
    setMinimumSize(640, 480);
    // One millisecond means at the next chance: FormShow enables this timer, and Timer1Timer
    // switches it off again at its start.
    Timer1 = new TMerxTimer(this, QStringLiteral("Timer1"), 1);
    TimerStatus = new TMerxTimer(this, QStringLiteral("TimerStatus"), 1000);
    TimerPopSysMessage = new TMerxTimer(this, QStringLiteral("TimerPopSysMessage"), 60000);
    AppSynchroTimer = new TMerxTimer(this, QStringLiteral("AppSynchroTimer"), 600000);
    connect(Timer1, &TMerxTimer::Timer, this, [this]() { Timer1Timer(); });
    connect(TimerStatus, &TMerxTimer::Timer, this, &TfrmMainWindow::TimerStatusTimer);
    connect(TimerPopSysMessage, &TMerxTimer::Timer, this, [this]() {
        // The check is skipped without a connection, so an idle client does not run into a failing
        // call every minute.
        if (DataModule1 && DataModule1->ComConnect->Connected())
            RunOptionalEntryProc(QStringLiteral("ShowPopupSystemMessage"), {DataModule1->OperatorID});
    });
    connect(AppSynchroTimer, &TMerxTimer::Timer, this, [this]() {
        // Only while a company of the mobile-app server is open for this account set.
        if (DataModule1 && DataModule1->ComConnect->Connected() && m_appCompanyOpen)
            RunOptionalEntryProc(QStringLiteral("AppSynchroTimer"), {});
    });
    // Set in the constructor, so code that runs during FormCreate already finds the window.
    frmMainWindow = this;
}

TfrmMainWindow::~TfrmMainWindow()
{
    // The counterpart of CreatePosDevices at the end of FormCreate.
    RunOptionalEntryProc(QStringLiteral("FreePosDevices"), {});
    // A window created later may have taken over the pointer, so it is cleared only if it still
    // points here.
    if (frmMainWindow == this)
        frmMainWindow = nullptr;
}

// Builds the whole window before any log-in, so nothing here may rely on rights or server
// settings; those are applied later by Timer1Timer. The look settings come first because the tab
// strip, the skin and the saved layout depend on them.
void TfrmMainWindow::FormCreate()
{
    LoadClientIcon();
    QCoreApplication::instance()->setProperty("Title", GetSoftTitle());
    m_baseCaption = GetSoftTitle();
    setWindowTitle(m_baseCaption);
    LoginAborted = false;
    ReadLookSettings();
    ShowModuleTool = clientIni("ShowModuleTool", "True") == QLatin1String("True");
    CustomMenu = clientIniTrue("CustomMenu", "False");
    ApplySkin();

    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    m_mdi->setBackground(QColor(0xDD, 0xE6, 0xF0));
    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    m_pnlModule = new QWidget(central);
    m_pnlModule->setObjectName(QStringLiteral("pnlModule"));
    m_pnlModule->setFixedHeight(22);
    auto* ph = new QHBoxLayout(m_pnlModule);
    ph->setContentsMargins(2, 0, 2, 0);
    // The tab strip works on the MDI area, so the area must exist before it.
    m_tabs = new TMDITabs(m_pnlModule, m_mdi);
    ph->addWidget(m_tabs);
    ph->addStretch();
    v->addWidget(m_pnlModule);
    v->addWidget(m_mdi, 1);
    setCentralWidget(central);
    m_pnlModule->setVisible(ShowModuleTool);

    // Creation rules, then the bars.
    m_model.SetupModeMenus(RunMode);
    // The model is settled before buildBars creates actions and menus from it.
    m_model.SetupEditionMenus();
    m_model.SetupMenuLook();
    buildBars();
    buildStatusBar();
    // Needs the menus that buildBars has put into m_menus, and comes before SyncBars so that the
    // added entries are already counted.
    loadDesignMenus();
    SyncBars();
    // restoreState finds the tool bars by object name, so it must follow buildBars. Without
    // CustomMenu the saved layout is not read.
    if (RunMode != QLatin1Char('p') && CustomMenu) {
        QFile layout(BarLayoutFile());
        if (layout.open(QIODevice::ReadOnly))
            restoreState(layout.readAll());
    }
    // isHidden tells whether the bar was hidden on purpose. isVisible would be false here in any
    // case, because the window itself is not shown yet.
    if (RunMode != QLatin1Char('p'))
        ToolBarVisible = m_quickBar && !m_quickBar->isHidden();
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->availableGeometry());
    // The geometry set before is the size the window returns to when it is no longer maximised.
    setWindowState(Qt::WindowMaximized);
    // The till's customer display and cash drawer, and the scale when it is in use.
    RunOptionalEntryProc(QStringLiteral("CreatePosDevices"), {});
}

// Throws away all menus, actions and tool bars and builds them again from a new model of the other
// edition. The new model knows no rights yet: the log-in sequence calls this through
// AfterLoginStep, before it applies industry menus and rights.
void TfrmMainWindow::SetEdition(bool CarRepair)
{
    // After most log-ins the edition is unchanged, and the bars can stay.
    if (m_model.CarRepair() == CarRepair)
        return;
    // Deleting a menu also deletes the sub-menus it owns. The QPointers turn null then, so the
    // loop does not delete a sub-menu a second time.
    QList<QPointer<QMenu>> menus;
    for (QMenu* m : std::as_const(m_menus))
        menus << m;
    menuBar()->clear();
    for (const QPointer<QMenu>& m : menus)
        delete m.data();   // a sub-menu goes with the menu above it
    m_menus.clear();
    // The menus are gone by now, so no menu still shows one of these actions.
    qDeleteAll(m_actions);
    m_actions.clear();
    // The link actions in this list belong to their tool bars and are deleted with them below; the
    // list must not keep their pointers.
    m_toolActions.clear();
    for (QToolBar** bar : {&m_quickBar, &m_retailBar})
        if (*bar) {
            // Taken out of the window's layout before it is deleted; the pointer is then cleared,
            // as buildBars fills only one of the two.
            removeToolBar(*bar);
            delete *bar;
            *bar = nullptr;
        }
    m_model = TBarModel(CarRepair);
    m_model.SetupModeMenus(RunMode);
    m_model.SetupEditionMenus();
    m_model.SetupMenuLook();
    buildBars();
    loadDesignMenus();
    SyncBars();
    // The rebuilt bars may leave the MDI area another size, so the page is fitted again.
    layoutNavigatePage();
}

// Creates a menu with its children, calling itself for sub-menus. It expects the actions in
// m_actions to exist, so buildBars creates those first.
QMenu* TfrmMainWindow::buildMenu(const QString& Name, QWidget* Parent)
{
    // A menu already built is returned, so a name reached twice shares one menu.
    if (QMenu* m = m_menus.value(Name))
        return m;
    const TBarItem* sub = m_model.Item(Name);
    auto* menu = new QMenu(sub ? sub->Caption : Name, Parent);
    menu->setObjectName(Name);
    menu->menuAction()->setObjectName(Name);
    m_menus.insert(Name, menu);
    // A name the model does not know gives an empty menu with the name as its title.
    if (!sub)
        return menu;
    for (const QString& c : sub->Children) {
        const TBarItem* it = m_model.Item(c);
        // Children missing from the model are passed over.
        if (!it)
            continue;
        if (it->Kind == BK_SubMenu)
            menu->addMenu(buildMenu(c, menu));
        else
            menu->addAction(m_actions.value(c));
    }
    return menu;
}

// Works in three steps that depend on each other: one action for each command, then the menu tree
// that uses them, then the one tool bar for the run mode.
void TfrmMainWindow::buildBars()
{
    for (const QString& n : m_model.ItemNames()) {
        const TBarItem* it = m_model.Item(n);
        if (it->Kind == BK_SubMenu)
            continue;
        auto* a = new QAction(it->Caption, this);
        a->setObjectName(n);
        a->setProperty("Category", it->Category);
        // The action remembers the name and not the item pointer, so the model is looked up at the
        // click with its state at that time.
        connect(a, &QAction::triggered, this, [this, n]() { RunItem(n); });
        m_actions.insert(n, a);
    }
    QMenuBar* mb = menuBar();
    mb->setObjectName(QStringLiteral("主菜单"));
    if (m_model.HasMainMenuBar(RunMode))
        for (const QString& t : m_model.MainMenu())
            mb->addMenu(buildMenu(t, mb));
    else
        mb->hide();

    // A link is a separate action next to the menu's, because it has its own icon, shorter caption
    // and possibly another target.
    auto makeBar = [this](const QString& title, const QStringList& links, const QStringList& groups) {
        auto* bar = new QToolBar(title, this);
        bar->setObjectName(title);
        bar->setMovable(false);
        bar->setIconSize(QSize(24, 24));
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        for (const QString& l : links) {
            const TBarItem* it = m_model.Item(l);
            if (!it)
                continue;
            // A group mark on the first link shown is ignored; otherwise the bar would begin with
            // a separator.
            if (groups.contains(l) && !bar->actions().isEmpty())
                bar->addSeparator();
            // A link may run the command of another item. The target is fixed here, and SyncBars
            // asks for it again to decide whether the link is shown.
            const QString target = m_model.ToolBarTarget(l);
            auto* a = new QAction(itemIcon(style(), l), it->Caption.simplified().remove(QChar(0x3000)), bar);
            // The suffix keeps the link's object name apart from that of the menu action for the
            // same item.
            a->setObjectName(l + QStringLiteral("_Link"));
            a->setToolTip(it->Caption);
            connect(a, &QAction::triggered, this, [this, target]() { RunItem(target); });
            bar->addAction(a);
            m_toolActions << qMakePair(l, a);
        }
        addToolBar(Qt::TopToolBarArea, bar);
        return bar;
    };
    // The till mode gets the retail bar, every other mode the quick bar; the pointer of the other
    // bar is not set here.
    if (RunMode == QLatin1Char('p')) {
        m_retailBar = makeBar(QStringLiteral("零售工具栏"), m_model.RetailToolBar(), m_model.BeginGroupItems(QStringLiteral("零售工具栏")));
    } else {
        m_quickBar = makeBar(QStringLiteral("快捷工具栏"), m_model.QuickToolBar(), m_model.BeginGroupItems(QStringLiteral("快捷工具栏")));
        // Hiding or showing the bar changes the room of the MDI area, so the navigation page is
        // laid out again.
        connect(m_quickBar, &QToolBar::visibilityChanged, this, [this](bool v) {
            ToolBarVisible = v;
            layoutNavigatePage();
        });
    }
}

void TfrmMainWindow::ApplySkin()
{
    // A skin is a style sheet in the program folder's "Skin" folder; none (or the default
    // entry) leaves the desktop's own look.
    const QString file = clientIni("SkinFile", "");
    QString sheet;
    if (!file.isEmpty() && file != QStringLiteral("（Windows默认界面）")) {
        // Only the file name of the setting is used: "D:/old/blue.qss" is looked for as "blue.qss"
        // in the Skin folder.
        QFile f(GetExeDir() + QStringLiteral("Skin/") + QFileInfo(file).fileName());
        if (f.open(QIODevice::ReadOnly))
            sheet = QString::fromUtf8(f.readAll());
    }
    // A skin that is missing, unreadable or empty is noted as no skin, so this name tells what is
    // really applied.
    m_skinFile = sheet.isEmpty() ? QString() : file;
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        app->setStyleSheet(sheet);
}

// Adds the plugin and report entries to their two menus and tells the model how many there are.
// These entries have no item in the model: if a menu held 3 actions and now holds 5, the model is
// given 2.
void TfrmMainWindow::loadDesignMenus()
{
    QMenu* reports = m_menus.value(QStringLiteral("menu_qn_UserDesign"));
    QMenu* libraries = m_menus.value(QStringLiteral("menu_qn_TwoDesign"));
    const int reportsBefore = reports ? int(reports->actions().size()) : 0;
    const int librariesBefore = libraries ? int(libraries->actions().size()) : 0;
    LoadPluginMenus(this, reports, libraries, false, [this](QObject* Sender) { designMenuClick(Sender); }, QStringLiteral("Design"));
    if (reports)
        m_model.SetExtraEntries(QStringLiteral("menu_qn_UserDesign"), int(reports->actions().size()) - reportsBefore);
    if (libraries)
        m_model.SetExtraEntries(QStringLiteral("menu_qn_TwoDesign"), int(libraries->actions().size()) - librariesBefore);
}

// One handler for all added entries; the Tag property of the sender tells which one was clicked.
void TfrmMainWindow::designMenuClick(QObject* Sender)
{
    const int tag = Sender ? Sender->property("Tag").toInt() : 0;
    // Tags below the base are not added entries, and a sender without a tag reads as 0. The tag
    // also serves as the module number for the rights check.
    if (tag < kPluginModuleBase || !shellsvc::CheckRight(tag, 1, true))
        return;
    const int index = tag - kPluginModuleBase;
    const QString caption = qobject_cast<QAction*>(Sender) ? qobject_cast<QAction*>(Sender)->text() : QString();
    // An index with a file name opens that plugin. An empty name, or an index past the list, means
    // the entry is a report definition.
    if (index < PluginDllNames.size() && !PluginDllNames[index].isEmpty()) {
        extern QString LoginDBCaption;
        QString why;
        // The operator's id and name go along in the log-in record; they are empty while there is
        // no data module.
        if (!OpenPluginModule(index, MakePluginLoginRecord(GetLoginDBName(), LoginDBCaption, DataModule1 ? DataModule1->OperatorID : QString(),
                                                           DataModule1 ? DataModule1->OperatorName : QString()),
                              &why))
            ShowMsg(QStringLiteral("提示信息"), QStringLiteral("插件“%1”（%2）不能打开：%3").arg(caption, PluginDllNames[index], why),
                    QStringLiteral("myok"), QString(), QStringLiteral("stop"));
        return;
    }
    // A report definition: the user-defined report form reads its SQL and filters from the file.
    RunEntryProc(QStringLiteral("ShowQueryUserSelfDesign"), {tag, caption, Sender->property("IniPath").toString()}, caption);
}

// Builds one panel that fills the status bar. The labels hold just their captions until
// UpdateStatusBar fills them after the log-in.
void TfrmMainWindow::buildStatusBar()
{
    QStatusBar* sb = statusBar();
    auto* pnl = new QWidget(sb);
    pnl->setObjectName(QStringLiteral("pnlStatus"));
    auto* h = new QHBoxLayout(pnl);
    h->setContentsMargins(4, 0, 4, 0);
    h->setSpacing(24);
    auto lbl = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), pnl);
        l->setObjectName(QString::fromUtf8(name));
        h->addWidget(l);
        return l;
    };
    m_lblDateTime = lbl("lblDateTime", "时间：");
    m_lblAccount = lbl("lblAccount", "账套：");
    m_lblOperator = lbl("lblOperator", "操作员：");
    m_lblCompany = lbl("lblCompany", "公司：");
    h->addStretch();
    m_sbPrintServer = new QToolButton(pnl);
    m_sbPrintServer->setObjectName(QStringLiteral("sbPrintServer"));
    m_sbPrintServer->setToolTip(QStringLiteral("启动自动打印服务器"));
    m_sbPrintServer->setIcon(printServerPicture(1));
    // Tag holds the print-server state, 0 running and 1 stopped; SetPrintServerState keeps it in
    // step with the picture.
    m_sbPrintServer->setProperty("Tag", 1);
    m_sbPrintServer->setAutoRaise(true);
    m_sbPrintServer->setCursor(Qt::PointingHandCursor);
    connect(m_sbPrintServer, &QToolButton::clicked, this, [this]() {
        if (!shellsvc::CheckRight(592, 1, true))
            return;
        // The set-up answers 0 (the print server runs), 1 (it does not) or -1 (cancelled).
        const QVariant r = RunEntryProc(QStringLiteral("ShowPrintServerSet"), {true}, QStringLiteral("启动自动打印服务器"));
        // An invalid result means the entry gave no answer; it is treated like a cancel, and the
        // picture stays.
        if (r.isValid() && r.toInt() != -1)
            SetPrintServerState(r.toInt());
    });
    h->addWidget(m_sbPrintServer);
    m_pnlBottomOffline = new QWidget(pnl);
    m_pnlBottomOffline->setObjectName(QStringLiteral("pnlBottomOffline"));
    auto* oh = new QHBoxLayout(m_pnlBottomOffline);
    oh->setContentsMargins(0, 0, 0, 0);
    m_sbDownOffline = new QToolButton(m_pnlBottomOffline);
    m_sbDownOffline->setObjectName(QStringLiteral("sbDownOffline"));
    m_sbDownOffline->setToolTip(QStringLiteral("初始化离线数据"));
    m_sbDownOffline->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_sbDownOffline->setAutoRaise(true);
    connect(m_sbDownOffline, &QToolButton::clicked, this, [this]() {
        // Fetching the offline data needs the server, so a click does nothing while the offline
        // button is selected.
        if (m_rbOnline->isChecked()) {
            const QVariant ok = RunEntryProc(QStringLiteral("InitOfflineData"), {}, QStringLiteral("初始化离线数据"));
            // The outcome is saved either way, so a failed run replaces an earlier "True".
            WriteClientIni(QStringLiteral("InitialOfflineData"), ok.toBool() ? QStringLiteral("True") : QStringLiteral("False"),
                           QStringLiteral("ClientConfig"));
        }
    });
    m_rbOnline = new QRadioButton(QStringLiteral("在线"), m_pnlBottomOffline);
    m_rbOnline->setObjectName(QStringLiteral("rbOnline"));
    m_rbOffline = new QRadioButton(QStringLiteral("离线"), m_pnlBottomOffline);
    m_rbOffline->setObjectName(QStringLiteral("rbOffline"));
    m_rbOnline->setChecked(true);
    // Shown while the connection to the server is down (calls fail until it is back).
    m_lblConnection = new QLabel(QStringLiteral("连接中断"), pnl);
    m_lblConnection->setObjectName(QStringLiteral("lblConnection"));
    m_lblConnection->setStyleSheet(QStringLiteral("color: red"));
    m_lblConnection->hide();
    // Inserted in front of the print-server button, which is already in the layout at this point.
    h->insertWidget(h->indexOf(m_sbPrintServer), m_lblConnection);
    for (QRadioButton* rb : {m_rbOnline, m_rbOffline}) {
        rb->setStyleSheet(QStringLiteral("color: blue"));
        // The signal is clicked and not toggled: setChecked from code does not send it, so
        // rbOnlineClick can put a button back without calling itself again.
        connect(rb, &QRadioButton::clicked, this, [this, rb]() { rbOnlineClick(rb == m_rbOffline); });
    }
    oh->addWidget(m_sbDownOffline);
    oh->addWidget(m_rbOnline);
    oh->addWidget(m_rbOffline);
    h->addWidget(m_pnlBottomOffline);
    sb->addWidget(pnl, 1);
    sb->setStyleSheet(QStringLiteral("QStatusBar { background: white; }"));
    const QString modes = QStringLiteral("beopwy");
    // Run mode "e" shows both the offline panel and the print button, "p" just the panel, and "y"
    // neither of them.
    m_pnlBottomOffline->setVisible(modes.contains(RunMode) && RunMode != QLatin1Char('y'));
    // This holds until the log-in; after that, right 592 decides whether the button is shown.
    m_sbPrintServer->setVisible(QStringLiteral("beow").contains(RunMode));
}

void TfrmMainWindow::SetPrintServerState(int State)
{
    m_sbPrintServer->setProperty("Tag", State);
    m_sbPrintServer->setIcon(printServerPicture(State));
    m_sbPrintServer->setToolTip(State == 0 ? QStringLiteral("自动打印服务器已启动") : QStringLiteral("启动自动打印服务器"));
}

QString TfrmMainWindow::BarLayoutFile() const { return GetExeDir() + QStringLiteral("WinMenu.dat"); }

// Qt calls this for a right click on a bar. A null result means that no menu appears.
QMenu* TfrmMainWindow::createPopupMenu()
{
    if (RunMode == QLatin1Char('p'))
        return nullptr;   // no customising at the till
    // The question comes up while remembering is off. A refusal still opens the menu, but
    // FormCreate will not read the saved layout.
    if (!CustomMenu
        && AskYes(QStringLiteral("提示"),
                   QStringLiteral("当前系统配置为不记忆菜单定制信息，启用记忆功能会使程序启动速度变慢，是否启用菜单定制功能？"), QString(), QStringLiteral("Question"))) {
        CustomMenu = true;
        WriteClientIni(QStringLiteral("CustomMenu"), QStringLiteral("True"), QStringLiteral("ClientConfig"));
    }
    QMenu* m = QMainWindow::createPopupMenu();
    // The layout is written when the menu closes; a bar switched on or off in the menu is thereby
    // part of the saved state.
    if (m)
        connect(m, &QMenu::aboutToHide, this, [this]() {
            QFile layout(BarLayoutFile());
            if (layout.open(QIODevice::WriteOnly | QIODevice::Truncate))
                layout.write(saveState());
        });
    return m;
}

// Copies the model to the widgets. Call it after each change of the model, as the actions do not
// follow it by themselves.
void TfrmMainWindow::SyncBars()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        // The keys were taken from the same model in buildBars, and SetEdition empties m_actions
        // before it replaces the model, so the item is found.
        const TBarItem* item = m_model.Item(it.key());
        it.value()->setText(item->Caption);
        // Anything but ivAlways hides the action.
        it.value()->setVisible(item->Visible == ivAlways);
        it.value()->setEnabled(item->Enabled);
    }
    for (auto it = m_menus.cbegin(); it != m_menus.cend(); ++it) {
        const TBarItem* item = m_model.Item(it.key());
        // buildMenu also makes menus for unknown names; these have no item and keep their title.
        if (!item)
            continue;
        it.value()->setTitle(item->Caption);
        it.value()->menuAction()->setVisible(item->Visible == ivAlways);
    }
    // A tool-bar link that runs another item's command shows only while both are shown.
    for (const auto& p : m_toolActions) {
        const TBarItem* item = m_model.Item(p.first);
        const TBarItem* target = m_model.Item(m_model.ToolBarTarget(p.first));
        p.second->setVisible(item && item->Visible == ivAlways && target && target->Visible == ivAlways);
    }
}

void TfrmMainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window gets a show event again after being hidden, but the start-up work must run once.
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TfrmMainWindow::FormShow()
{
    m_model.MarkNeverShown(99);
    ShowNavigatePage();
    // The log-in waits for the timer, so the main window is on the screen before the dialog opens.
    Timer1->SetEnabled(true);
    if (QWidget* splash = qApp->property("Splash").value<QWidget*>()) {
        splash->close();
        splash->deleteLater();
        // The property is cleared because the splash widget is about to be deleted, and its
        // pointer must not be used again.
        qApp->setProperty("Splash", QVariant());
    }
}

// Opens the navigation page unless there is one already. It is an ordinary child of the MDI area
// and counts in MdiChildCount, which is why other methods compare that count with 1 or 2.
void TfrmMainWindow::ShowNavigatePage()
{
    if (frmWebNavigate)
        return;
    auto* page = new TfrmWebNavigate;
    // A link on the page comes back here as a caption and runs the matching menu item.
    page->RunMenuByCaption = [this](const QString& url) { return RunMenuByCaption(url); };
    QMdiSubWindow* w = m_mdi->addSubWindow(page, Qt::FramelessWindowHint);
    w->setObjectName(QStringLiteral("frmWebNavigateWindow"));
    w->setProperty("ToolWindowTab", true);
    w->setWindowTitle(QStringLiteral("导航图"));
    w->showMaximized();
}

// Below 1024 pixels of screen width the navigation page is always maximised.
static bool NarrowScreen()
{
    // Without a screen the answer is false.
    const QScreen* s = QGuiApplication::primaryScreen();
    return s && s->geometry().width() < 1024;
}

void TfrmMainWindow::layoutNavigatePage()
{
    if (!frmWebNavigate)
        return;
    // The page was given to addSubWindow, so its parent is the sub-window whose size matters.
    auto* sub = qobject_cast<QMdiSubWindow*>(frmWebNavigate->parentWidget());
    // A maximised page is kept filling the area by the area itself.
    if (!sub || sub->isMaximized() || !(AutoMaxWindows || NarrowScreen()))
        return;
    // Maximising a child activates it: the page behind another window only fills the area, so
    // the window in front (a form just opened from the page) stays in front.
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    // With no active window, or with the page itself active, maximising takes the focus from
    // nobody.
    if (active && active != sub)
        sub->setGeometry(m_mdi->viewport()->rect());
    else
        sub->showMaximized();
}

void TfrmMainWindow::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    // Queued, so that the MDI area has its new size from the layout before the page is fitted to
    // it.
    QMetaObject::invokeMethod(this, [this]() { layoutNavigatePage(); }, Qt::QueuedConnection);
}

// Counts the navigation page too, and gives 0 before FormCreate has made the area.
int TfrmMainWindow::MdiChildCount() const { return m_mdi ? int(m_mdi->subWindowList().size()) : 0; }

// Takes over the form: it is put into a sub-window, and both are deleted when closed, so the
// caller must not delete it or keep the pointer past the closing.
void TfrmMainWindow::AddMdiChild(QWidget* Form)
{
    Form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* w = m_mdi->addSubWindow(Form);
    w->setAttribute(Qt::WA_DeleteOnClose);
    // A form that ends itself (its exit command, Escape, a dialog's reject) takes its window and
    // tab with it; otherwise an empty frame and its tab would stay behind. Queued: the window
    // may itself be the one closing the form.
    auto closeWindow = [w] { QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection); };
    // The sub-window is the receiver of the connection, so Qt drops it when the window goes first,
    // and the lambda does not touch a deleted window.
    connect(Form, &QObject::destroyed, w, closeWindow);
    // A dialog that ends through accept or reject is only hidden by itself; finished is the signal
    // that tells the window to go.
    if (auto* dialog = qobject_cast<QDialog*>(Form))
        connect(dialog, &QDialog::finished, w, closeWindow);
    if (AutoMaxWindows)
        w->showMaximized();
    else
        w->show();
    // The new form takes the window's focus, even while the main window is not the active one:
    // when the window is (re)activated, Qt gives the focus back to the widget that had it last,
    // and that was the navigation page's browser when the form was opened from the page: the
    // area then activated the page again and the form stayed behind its tab.
    m_mdi->setActiveSubWindow(w);
    // The form's own choice of focus comes first. Failing that, the loop walks the focus chain to
    // the first enabled, visible child reachable by Tab, and if there is none the sub-window takes
    // the focus.
    QWidget* target = Form->focusWidget();
    for (QWidget* c = Form->nextInFocusChain(); !target && c && c != Form; c = c->nextInFocusChain())
        if (Form->isAncestorOf(c) && (c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(Form))
            target = c;
    (target ? target : static_cast<QWidget*>(w))->setFocus(Qt::OtherFocusReason);
}

// ---- commands ------------------------------------------------------------------------------------

void TfrmMainWindow::RunItem(const QString& Name)
{
    // An unknown name is ignored. Visibility and the enabled state are not tested here;
    // RunMenuItem does that for calls that do not come from an action.
    const TBarItem* it = m_model.Item(Name);
    if (!it)
        return;
    if (it->Kind == BK_Special)
        runSpecial(*it);
    else
        runCommand(*it);
}

// Turns the argument text of an item into values at the moment of the click. A map with the key
// "Value" is a placeholder: the name "company id" gives the operator's company, any other name is
// looked up as a server constant. All other arguments stay as parsed.
QVariantList TfrmMainWindow::resolveArgs(const QString& Args) const
{
    QVariantList out = ParseEntryArgs(Args);
    for (QVariant& v : out) {
        const QVariantMap m = v.toMap();
        if (!m.contains(QStringLiteral("Value")))
            continue;
        const QString name = m.value(QStringLiteral("Value")).toString();
        if (name == QLatin1String("company id"))
            v = DataModule1 ? DataModule1->CompanyID : QString();
        else
            v = shellsvc::ServerConstant(name);
    }
    return out;
}

void TfrmMainWindow::runCommand(const TBarItem& It)
{
    // All listed rights are needed; the first one missing ends the command before anything opens.
    for (int m : It.Rights)
        if (!shellsvc::CheckRight(m, 1, true))
            return;
    switch (It.Kind) {
    case BK_Bill:
        // Auto-parts variants are opened only by the car-repair bill dispatcher, which the
        // car-repair window installs; the standard one passes them by in silence, which would
        // leave the click without an answer.
        if (It.Variant != 0 && !(m_model.CarRepair() && OpenNewBill_RZ)) {
            ShowMsg(QStringLiteral("提示"), NotAvailableMessage(It.Caption), QStringLiteral("myok"), QString(), QStringLiteral("info"));
            break;
        }
        // BillType and Variant go to the dispatcher, which the car-repair window may have
        // replaced.
        OpenNewBill(m_mdi, It.BillType, It.Variant, It.Caption);
        break;
    case BK_Form:
    case BK_Direct:
        RunEntryProc(It.Entry, resolveArgs(It.Args), It.Caption);
        break;
    default:
        break;
    }
}

// Runs the commands that need the window itself or a decision at click time. An entry name without
// a branch does nothing.
void TfrmMainWindow::runSpecial(const TBarItem& It)
{
    const QString& e = It.Entry;
    // These two run modes count as a shop, which changes what the request and distribution
    // commands open.
    const bool shop = RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m');
    if (e == QLatin1String("ChangeUser")) {
        changeUser();
    } else if (e == QLatin1String("ChangeAccountSet")) {
        changeAccountSet();
    } else if (e == QLatin1String("CloseMain")) {
        close();
    } else if (e == QLatin1String("Tile")) {
        m_mdi->tileSubWindows();
    } else if (e == QLatin1String("Cascade")) {
        m_mdi->cascadeSubWindows();
    } else if (e == QLatin1String("PrevWindow")) {
        // With one child there is nothing to switch to.
        if (MdiChildCount() > 1)
            m_mdi->activatePreviousSubWindow();
    } else if (e == QLatin1String("NextWindow")) {
        if (MdiChildCount() > 1)
            m_mdi->activateNextSubWindow();
    } else if (e == QLatin1String("CloseAll")) {
        // The list is a copy, so closing a window does not disturb the loop. It runs from the
        // newest window to the oldest and leaves the navigation page open.
        const QList<QMdiSubWindow*> l = m_mdi->subWindowList(QMdiArea::CreationOrder);
        for (auto i = l.size(); i-- > 0;)
            if (!(l[i]->widget() && l[i]->widget() == frmWebNavigate))
                l[i]->close();
    } else if (e == QLatin1String("LookSettings")) {
        RunEntryProc(QStringLiteral("TfrmEditSkinSetup"), {}, It.Caption);
        // The dialog writes to the settings file, so everything derived from it is read and
        // applied again: skin, tab strip, page background and page size.
        ReadLookSettings();
        ApplySkin();
        ShowModuleTool = clientIni("ShowModuleTool", "True") == QLatin1String("True");
        m_pnlModule->setVisible(ShowModuleTool);
        if (frmWebNavigate)
            frmWebNavigate->LoadBackground();
        layoutNavigatePage();
    } else if (e == QLatin1String("CustomTitle")) {
        RunEntryProc(QStringLiteral("TfrmEditCustomSoftTitle"), {}, It.Caption);
        m_baseCaption = GetSoftTitle();
        setWindowTitle(m_baseCaption);
    } else if (e == QLatin1String("RightsApplication")) {
        // A new application for oneself, starting from one's present rights.
        const QString name = DataModule1 ? DataModule1->OperatorName : QString();
        const QString none;
        RunEntryProc(QStringLiteral("EditRightApplication"),
                     {0, 1, none, DataModule1 ? DataModule1->LimitString : none, none, none, none, none, none, name,
                      DataModule1 ? DataModule1->OperatorID : none},
                     It.Caption);
    } else if (e == QLatin1String("ShopRequest")) {
        // A shop writes a new request of bill type 221; the others get the list of such requests.
        if (shop)
            OpenNewBill(m_mdi, 221, 1, It.Caption);
        else
            RunEntryProc(QStringLiteral("ShowOrderSee"), {405, QStringLiteral("Q"), 221, QVariant(), 0, QVariant(), 0}, It.Caption);
    } else if (e == QLatin1String("StockCheckPrepare")) {
        // This entry names no rights check in a list, so right 424 is checked here, before the
        // configuration is asked.
        if (!shellsvc::CheckRight(424, 1, true))
            return;
        if (shellsvc::SysConfig(43)) {
            ShowMsg(QStringLiteral("提示"), QStringLiteral("系统配置[盘点时总是以当前库存为参照]时,不需要做盘点准备！"), QStringLiteral("myok"));
            return;
        }
        RunEntryProc(QStringLiteral("ShowStockCheckPrepare"), {}, It.Caption);
    } else if (e == QLatin1String("DistributionPlan")) {
        // Reversed against the request command: a shop sees the list of bills of type 220, subject
        // to right 405, and the others open a new one.
        if (shop) {
            if (shellsvc::CheckRight(405, 1, true))
                RunEntryProc(QStringLiteral("ShowBillJournal"),
                             {405, QStringLiteral("O"), QVariantMap{{QStringLiteral("BillType"), 220}}, QVariant(), 0}, It.Caption);
        } else {
            OpenNewBill(m_mdi, 220, 0, It.Caption);
        }
    }
}

// Replaces the operator while the account set stays. The log-in sequence is not run again, so the
// steps that depend on the operator are repeated here.
void TfrmMainWindow::changeUser()
{
    // The navigation page is one child, so two or more mean that a form is still open under the
    // old operator.
    if (MdiChildCount() >= 2) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("你有窗口还未关闭，请先关闭所有打开的窗口使用该功能！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    // The dialog registered as an entry is preferred; without it the built-in one is used.
    const bool changed = HasEntryProc(QStringLiteral("TfrmEditCheckLoginUser"))
                             ? RunEntryProc(QStringLiteral("TfrmEditCheckLoginUser"), {}, QString()).toBool()
                             : ShowChangeUserDialog();
    if (!changed)
        return;
    // The new operator may belong to another company.
    LoadCompanyIdentity();
    // The order matters: industry rules and rights hide single items, HideEmptySubMenus then finds
    // the menus left with nothing, and SyncBars shows the result.
    SetupIndustryMenus();
    m_model.ApplyMenuRights([](int m) { return shellsvc::HasRight(m, 1); });
    m_sbPrintServer->setVisible(shellsvc::HasRight(592, 1));
    m_model.HideEmptySubMenus(RunMode);
    SyncBars();
    QMetaObject::invokeMethod(this, [this]() { UpdateStatusBar(); }, Qt::QueuedConnection);
}

// Logs the operator off and starts the log-in sequence again, in which another account set can be
// chosen.
void TfrmMainWindow::changeAccountSet()
{
    if (MdiChildCount() >= 2) {
        ShowMsg(QStringLiteral("提示"), QStringLiteral("你有窗口还未关闭，请先关闭所有打开的窗口使用该功能！"), QStringLiteral("myok"), QString(),
                QStringLiteral("info"));
        return;
    }
    // Selections remembered from the old account set must not turn up in the new one.
    RunOptionalEntryProc(QStringLiteral("ResetSelectBasicCache"), {});
    const QString op = DataModule1 ? DataModule1->OperatorName : QString();
    // The entry has to be written now, because Timer1Timer closes the connection as its first
    // work.
    if (DataModule1 && DataModule1->ComConnect->Connected())
        WriteWorkLog(QStringLiteral("系统"), QStringLiteral("退出"), op + QStringLiteral("退出系统"));
    Timer1->SetEnabled(true);
}

// Compares the caption of each command with the one from the link, in the model's order, and runs
// the first match. True means that an item was found, even when RunMenuItem then answers with a
// notice.
bool TfrmMainWindow::RunMenuByCaption(const QString& Url)
{
    const QString want = NavigateLinkCaption(Url);
    for (const QString& n : m_model.ItemNames()) {
        const TBarItem* it = m_model.Item(n);
        if (it->Kind == BK_SubMenu)
            continue;
        // The link's caption carries the title marks 《》, so they are put around the item's caption
        // for the comparison.
        if (QStringLiteral("《") + it->Caption + QStringLiteral("》") == want) {
            RunMenuItem(n);
            return true;
        }
    }
    return false;
}

// Runs an item for a caller that does not see whether it is hidden or greyed. Such a click gets a
// message, where a menu would not have offered the item at all.
void TfrmMainWindow::RunMenuItem(const QString& Name)
{
    const TBarItem* it = m_model.Item(Name);
    if (!it)
        return;
    // Tested before the enabled state, so a hidden item gets the message about edition and rights
    // even when it is disabled as well.
    if (it->Visible == ivNever)
        ShowMsg(QStringLiteral("提示"), QStringLiteral("该版本没有此功能，或你没有权限使用此功能，详情请咨询当地服务机构！"), QStringLiteral("myok"),
                QString(), QStringLiteral("info"));
    else if (it->Enabled)
        RunItem(Name);
    else
        ShowMsg(QStringLiteral("提示"), NotAvailableNotice(it->Caption), QStringLiteral("myok"), QString(), QStringLiteral("info"));
}

QString TfrmMainWindow::NotAvailableNotice(const QString& Caption)
{
    // The wording the navigation setup keeps; without the administration subsystem, our own.
    const QString configured = RunOptionalEntryProc(QStringLiteral("GetNotAvailableText"), {}).toString();
    // A configured wording replaces the whole message, caption included; a blank one counts as not
    // set.
    return configured.trimmed().isEmpty() ? NotAvailableMessage(Caption) : configured;
}

// ---- status bar, online switch -------------------------------------------------------------------

void TfrmMainWindow::UpdateConnectionState()
{
    // Logged in, with the connection closed after a failed call or closed by the server.
    const bool broken = DataModule1 && !DataModule1->OperatorID.isEmpty()
                        && (!DataModule1->ComConnect->Connected() || DataModule1->ComConnect->PeerClosed());
    // Before the log-in the operator id is empty, so a connection that is not open yet is not
    // reported as broken.
    m_lblConnection->setVisible(broken);
}

// Runs each second and also looks at the connection, so a lost server shows up without a call
// being made.
void TfrmMainWindow::TimerStatusTimer()
{
    UpdateConnectionState();
    // The weekday is taken from a Chinese locale, whatever the language of the system.
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QDateTime now = seam::now();
    m_lblDateTime->setText(QStringLiteral("时间：") + now.toString(QStringLiteral("yyyy年M月d日")) + QLatin1Char(' ') +
                           now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + zh.dayName(now.date().dayOfWeek(), QLocale::ShortFormat));
}

// Needs a finished log-in, as it shows the account set, operator and company. It also updates the
// shop menus, so it ends in a SyncBars of its own.
void TfrmMainWindow::UpdateStatusBar()
{
    const bool admin = DataModule1 && DataModule1->OperatorID == QLatin1String("00000");
    m_model.UpdateShopMenus(RunMode, admin, shellsvc::ServerConfig(QStringLiteral("PosMode"), QStringLiteral("0")).toInt());
    SyncBars();
    extern QString LoginDBCaption;
    m_lblAccount->setText(QStringLiteral("账套：") + LoginDBCaption);
    m_lblOperator->setText(QStringLiteral("操作员：") + (DataModule1 ? DataModule1->OperatorName : QString()));
    m_lblCompany->setText(QStringLiteral("公司：") + shellsvc::CompanyName());
    // Called once directly, so the clock is right at once and does not wait for the first second.
    TimerStatusTimer();
    TimerStatus->SetEnabled(true);
}

// Changes the picture and nothing else: no connection is made, because setChecked does not send
// clicked.
void TfrmMainWindow::SetOnlineState(bool Online)
{
    if (!m_rbOnline)
        return;
    (Online ? m_rbOnline : m_rbOffline)->setChecked(true);
}

// By the time this runs the clicked button is already selected, so a failed switch has to select
// the other one again.
void TfrmMainWindow::rbOnlineClick(bool WantOffline)
{
    if (!QStringLiteral("beopwy").contains(RunMode) || !DataModule1)
        return;
    // Kept from before the attempt, as the upload below is meant for a real return from offline
    // work.
    const bool wasOnline = IsOnline;
    if (!WantOffline)
        DataModule1->AllowRelogin();
    // The first click on the offline button, with no offline data yet, fails here and ends in the
    // hint to initialise the data.
    if (DataModule1->Connect(WantOffline)) {
        m_rbOnline->setChecked(!WantOffline);
        m_rbOffline->setChecked(WantOffline);
        m_sbDownOffline->setEnabled(!WantOffline);
        // From offline to online the bills written meanwhile are sent to the server. A click on
        // online while already online just reconnects.
        if (!WantOffline && !wasOnline)
            RunOptionalEntryProc(QStringLiteral("UploadOfflineBills"), {});
        IsOnline = !WantOffline;
    } else if (WantOffline) {
        m_rbOnline->setChecked(true);
        ShowMsg(QStringLiteral("提示"), QStringLiteral("第一次使用请先点击左边的初始化离线数据！"), QStringLiteral("myok"));
    } else {
        m_rbOffline->setChecked(true);
        ShowMsg(QStringLiteral("提示"), QStringLiteral("连接服务器主机失败,不能进入在线模式！"), QStringLiteral("myok"));
    }
}

// The model asks for configuration entries through the function it is given, so the system
// configuration must be loaded before.
void TfrmMainWindow::SetupIndustryMenus()
{
    m_model.SetupIndustryMenus([](int i) { return shellsvc::SysConfig(i); }, shellsvc::UseVocation());
    SyncBars();
}

// ---- the log-in sequence -----------------------------------------------------------------------------

void TfrmMainWindow::Timer1Timer()
{
    // Switched off first: the log-in dialog runs its own event loop, in which a one-millisecond
    // timer would start this sequence again.
    Timer1->SetEnabled(false);
    // The two polling timers stop as well, so that none of them calls the server while the account
    // set changes.
    AppSynchroTimer->SetEnabled(false);
    m_appCompanyOpen = false;
    TimerPopSysMessage->SetEnabled(false);
    if (DataModule1)
        DataModule1->ComConnect->Close();
    // Comes after the connection is closed and before the dialog, so the new session does not
    // start with what the old one had loaded.
    shellsvc::Reset();

    // A refused log-in ends the program's window, also when it was started by a change of account
    // set.
    if (!ShowLoginDialogProc || !ShowLoginDialogProc()) {
        LoginAborted = true;
        close();
        return;
    }
    // The hook for a derived window to choose its edition. It must come before the rights are
    // applied, because a change of edition builds a new model.
    AfterLoginStep();
    if (frmWebNavigate)
        QMetaObject::invokeMethod(this, [this]() { UpdateStatusBar(); }, Qt::QueuedConnection);

    // The caption is composed from the title each time, so a change of account set does not
    // append a second company name.
    const QString company = shellsvc::ServerConfig(QStringLiteral("CompanyLongName"));
    setWindowTitle(company.isEmpty() ? m_baseCaption : m_baseCaption + QStringLiteral("【") + company + QStringLiteral("】"));

    const QString tab = shellsvc::ServerConfig(QStringLiteral("TabVersion"));
    // The first two characters name the product line. With client "12.30", for instance, a
    // database "11.90" is refused and one of "12.10" goes on to the upgrade check below. An empty
    // version is refused too.
    if (tab.left(2) != ClientVersion.left(2) || tab.isEmpty()) {
        errorBox(QStringLiteral("错误"), QStringLiteral("您连接的不是") + GetSoftTitle() + QStringLiteral("的数据库！"));
        RunItem(QStringLiteral("menu_qn_177"));
        return;
    }
    if (tab != ClientVersion) {
        // A newer database cannot be used by this client. An older one must be upgraded first, and
        // the window closes if that is cancelled or fails.
        if (IsNewerVersion(tab)) {
            errorBox(QStringLiteral("错误"), QStringLiteral("您连接的数据库版本比当前客户端更新，不能升级！"));
            close();
            return;
        }
        if (!RunEntryProc(QStringLiteral("ShowDataBaseUpdate"), {1}, QStringLiteral("账套升级")).toBool()) {
            close();
            return;
        }
    }
    // From here on the database fits the client, so the data read at start can be loaded; the
    // period cache still belongs to the previous account set.
    LoadAccountIDs();
    ClearAccountPeriodCache();
    shellsvc::LoadSystemConfig();
    // Follows LoadSystemConfig, whose entries it asks for. Rights, empty menus and the position
    // word come after it, and one SyncBars then shows them all.
    SetupIndustryMenus();
    m_model.ApplyMenuRights([](int m) { return shellsvc::HasRight(m, 1); });
    m_sbPrintServer->setVisible(shellsvc::HasRight(592, 1));
    m_model.HideEmptySubMenus(RunMode);
    m_model.ApplyPositionWord(shellsvc::PosName());
    SyncBars();
    const QString op = DataModule1 ? DataModule1->OperatorName : QString();
    WriteWorkLog(QStringLiteral("系统"), QStringLiteral("登录"), op + QStringLiteral("登录") + QStringLiteral("系统"));

    // The warning book opens by itself when configuration entry 35 is on and the operator holds
    // both rights, but not at the till. The draft list below follows the same pattern.
    if (RunMode != QLatin1Char('p') && shellsvc::SysConfig(35) && shellsvc::HasRight(438, 1) && shellsvc::HasRight(541, 1))
        RunOptionalEntryProc(QStringLiteral("ShowWarningBook"), {541, 0});
    if (RunMode != QLatin1Char('p') && shellsvc::SysConfig(42) && shellsvc::HasRight(401, 1))
        RunOptionalEntryProc(QStringLiteral("ShowDraftBills"), {401, 2, QVariantMap{{QStringLiteral("BillType"), 0}}, QVariant(), 1});
    TimerPopSysMessage->SetEnabled(true);
    // The first check is made at once; the timer enabled above brings the next one a minute later.
    RunOptionalEntryProc(QStringLiteral("ShowPopupSystemMessage"), {DataModule1 ? DataModule1->OperatorID : QString()});

    // The SMS settings of this computer.
    RunOptionalEntryProc(QStringLiteral("LoadSmsSettings"), {});

    if (ReadClientIni(QStringLiteral("StartPrintServer"), QStringLiteral("False"), QStringLiteral("PrintServerSetup")) == QLatin1String("True")) {
        // Started here without its dialog: the picture shows whether it now runs.
        const QVariant r = RunOptionalEntryProc(QStringLiteral("ShowPrintServerSet"), {false});
        // A negative or missing answer leaves the picture as it was.
        if (r.isValid() && r.toInt() >= 0)
            SetPrintServerState(r.toInt());
    }

    // Mobile-app synchronisation (only for an account set the registry marks with a company key).
    const QString key = shellsvc::MasterDBValue(QStringLiteral("CompanyKey"), QString()).toString();
    if (!key.isEmpty() && DataModule1) {
        const bool appAuto = shellsvc::MasterDBValue(QStringLiteral("AutoSynchro"), QStringLiteral("0")).toString().trimmed().toInt() == 1;
        // The server fills in mode through Var; if the call fails, 0 remains and the timer stays
        // off.
        int mode = 0;
        DataModule1->TryCall(disp::BeginAppSynchro, Var(mode));
        bool okI = false;
        const int minutes = shellsvc::ServerConfig(QStringLiteral("AppDownInterval"), QStringLiteral("10")).trimmed().toInt(&okI);
        // Minutes become milliseconds: 10 gives 600000. A text that is not a number gives 0, and a
        // TMerxTimer with interval 0 does not fire.
        AppSynchroTimer->SetInterval((okI ? minutes : 0) * 60000);
        QString company = shellsvc::MasterDBValue(QStringLiteral("CompanyCDB"), QStringLiteral("默认公司")).toString();
        // The default passed above covers a missing entry; this one covers an entry that is there
        // but blank.
        if (company.trimmed().isEmpty())
            company = QStringLiteral("默认公司");
        m_appCompanyOpen = RunOptionalEntryProc(QStringLiteral("CheckAppCompanyKey"), {company, key}).toBool();
        // The timer needs three things: a company accepted by the key check, automatic
        // synchronisation switched on, and mode 1 from the server.
        if (m_appCompanyOpen)
            AppSynchroTimer->SetEnabled(appAuto && mode == 1);
    }
}

// ---- closing -------------------------------------------------------------------------------------------

bool TfrmMainWindow::FormCloseQuery()
{
    // Nobody is logged in at this point, so there is nothing to ask, back up or log.
    if (LoginAborted)
        return true;
    // The navigation page alone does not count as an open window.
    if (MdiChildCount() > 1
        && ShowMsg(QStringLiteral("提示"), QStringLiteral("你有窗口还未关闭，是否强制退出系统？"), QStringLiteral("myokcancel"), QString(),
                   QStringLiteral("info")) != QLatin1String("myok"))
        return false;
    // Backup and work log need the server; without a connection the window closes without them.
    if (DataModule1 && DataModule1->ComConnect->Connected()) {
        // Automatic backup at the close, when the backup subsystem is part of the build.
        if (HasEntryProc(QStringLiteral("RunAutoBackup"))) {
            // The value "0" means a backup at each close; any other value leaves the decision to
            // the scheduled entry.
            if (shellsvc::ServerConfig(QStringLiteral("AutoBackupDay")) == QLatin1String("0")) {
                // The repeat question only when a backup of that day is on record: with none the
                // backup simply runs.
                const QDate last = QDate::fromString(shellsvc::ServerConfig(QStringLiteral("LastBakupDate")).left(10), QStringLiteral("yyyy-MM-dd"));
                // The business date of the log-in is compared, not the computer's clock. If both
                // dates are 2024-05-06 the question appears; with an older or unreadable backup
                // date the backup runs unasked, and a refusal skips just the backup.
                const QDate login = GetLoginDate().date();
                if (!last.isValid() || last != login
                    || ShowMsg(QStringLiteral("提示"), QStringLiteral("今天已经做了备份，确定再次备份吗？"), QStringLiteral("myokcancel"), QString(),
                               QStringLiteral("info")) == QLatin1String("myok"))
                    RunOptionalEntryProc(QStringLiteral("RunAutoBackup"), {});
            } else {
                RunOptionalEntryProc(QStringLiteral("RunScheduledAutoBackup"), {});
            }
        }
        // Written after the backup and while the connection is still open.
        WriteWorkLog(QStringLiteral("系统"), QStringLiteral("退出"), DataModule1->OperatorName + QStringLiteral("退出") + QStringLiteral("系统"));
    }
    return true;
}

void TfrmMainWindow::closeEvent(QCloseEvent* e)
{
    // A refused close must leave the timers running, so they are stopped further down, once the
    // answer is yes.
    if (!FormCloseQuery()) {
        e->ignore();
        return;
    }
    TimerPopSysMessage->SetEnabled(false);
    TimerStatus->SetEnabled(false);
    e->accept();
}

// ---- the car-repair window ---------------------------------------------------------------------------------

TfrmMainWindow_RZ::TfrmMainWindow_RZ(QWidget* Parent) : TfrmMainWindow(true, Parent)
{
    // The name is set after the base constructor has given the window the standard one.
    setObjectName(QStringLiteral("frmMainWindow_RZ"));
    // The base constructor does not call FormCreate, so the derived window does it here, once the
    // model for car repair is in place.
    FormCreate();
    // The standard dispatchers are kept before they are replaced, so that AfterLoginStep can put
    // them back.
    m_stdOpenBill = OpenBillProc;
    m_stdOpenNewBill = OpenNewBillProc;
    if (OpenNewBill_RZ)
        OpenNewBillProc = OpenNewBill_RZ;
    if (OpenBill_RZ)
        OpenBillProc = OpenBill_RZ;
    // The rights pass of this window's own items runs with the inherited one (the model holds
    // both lists).
}

// Chooses the edition from the server's "ShopEdition": "standard" gives the standard menus and
// dispatchers, and anything else, an empty entry included, the car-repair ones. It runs at each
// log-in, so a change of account set can switch in both directions.
void TfrmMainWindow_RZ::AfterLoginStep()
{
    const bool standard = shellsvc::ServerConfig(QStringLiteral("ShopEdition")).trimmed() == QLatin1String("standard");
    SetEdition(!standard);
    // Both dispatchers are set each time, as the previous account set may have left the other
    // pair. Where a car-repair dispatcher is not installed, the standard one serves.
    OpenBillProc = standard ? m_stdOpenBill : (OpenBill_RZ ? OpenBill_RZ : m_stdOpenBill);
    OpenNewBillProc = standard ? m_stdOpenNewBill : (OpenNewBill_RZ ? OpenNewBill_RZ : m_stdOpenNewBill);
}

void TfrmMainWindow_RZ::Timer1Timer()
{
    TfrmMainWindow::Timer1Timer();
    // This caption holds the position word of the server, which is known after the log-in, so it
    // is composed once the inherited sequence has returned.
    m_model.SetCaption(QStringLiteral("menu_rz_3404"), QStringLiteral("汽配") + shellsvc::PosName() + QStringLiteral("调拨单"));
    SyncBars();
}

// ---- about box ---------------------------------------------------------------------------------------------------

QString GetFileBuildDate(const QString& FileName)
{
    // The date is the file's time of last change, in local time. A file that does not exist gives
    // an empty text.
    return QFileInfo(FileName).lastModified().toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

TfrmAbout::TfrmAbout(QWidget* Parent) : TfrmBaseForm(Parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于信息"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    auto* g = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    QPixmap pm;
    // The picture is looked for beside the program under the same name: "C:/App/Client.exe" gives
    // "C:/App/Client.jpg".
    const QString jpg = QFileInfo(GetExeFileName()).path() + QLatin1Char('/') + QFileInfo(GetExeFileName()).completeBaseName() + QStringLiteral(".jpg");
    if (!pm.load(jpg)) {
        // Without a picture a plain blue one with the product title is painted, so the box keeps
        // its layout.
        pm = QPixmap(487, 200);
        pm.fill(QColor(0x2B, 0x57, 0x9A));
        QPainter p(&pm);
        p.setPen(Qt::white);
        QFont f = p.font();
        f.setPixelSize(28);
        p.setFont(f);
        p.drawText(pm.rect(), Qt::AlignCenter, ProductTitle);
    }
    Image1->setPixmap(pm);
    lblVersion = new QLabel(GetRunModeName() + QLatin1Char(' ') + GetBuildText(), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblCreateDate = new QLabel(QStringLiteral("编译时间：") + GetFileBuildDate(GetExeFileName()), this);
    lblCreateDate->setObjectName(QStringLiteral("lblCreateDate"));
    g->addWidget(Image1);
    g->addWidget(lblVersion);
    g->addWidget(lblCreateDate);
    // A QLabel has no clicked signal, so its mouse events are watched by eventFilter.
    Image1->installEventFilter(this);
    FormCreate();
    // The box fits its picture.
    setFixedSize(sizeHint());
}

bool TfrmAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    // Clicking the picture closes the box.
    if (Watched == Image1 && Event->type() == QEvent::MouseButtonRelease)
        accept();
    // The event is passed on even after the box was accepted, so the base form's own handling
    // still takes place.
    return TfrmBaseForm::eventFilter(Watched, Event);
}

// The box lives on the stack for the length of this call. askModal gets its title and texts
// together with a function that really shows it, which refers to the box and so must not be kept.
void ShowAboutBox(QWidget* Parent)
{
    TfrmAbout box(Parent);
    seam::askModal({QStringLiteral("About"), box.windowTitle(), box.lblVersion->text() + QLatin1Char('\n') + box.lblCreateDate->text(),
                    QString(), QString(), {}},
                   [&]() -> QVariant { return box.exec(); });
}
