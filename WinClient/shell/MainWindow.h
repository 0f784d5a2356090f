#pragma once
// TfrmMainWindow: the MDI parent of the client, with the main menu and the two tool bars built
// from the bar-item model, the tab bar of open windows, the navigation page, the status bar with
// the online/offline switch, the timers, and the log-in sequence that its first timer runs.
// TfrmMainWindow_RZ is the car-repair edition's window that the program creates.
#include "uBarModel.h"
#include "uBaseForm.h"
#include "uBillDispatch.h"
#include "uEntryProcs.h"
#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QRadioButton;
class QToolBar;
class QToolButton;
class TMDITabs;
class TfrmWebNavigate;

// A timer as the window's timers behave: enabled with an interval of 0 it never fires.
class TMerxTimer : public QObject
{
    Q_OBJECT
public:
    TMerxTimer(QObject* Parent, const QString& Name, int IntervalMs);
    void SetEnabled(bool On);
    bool Enabled() const { return m_enabled; }
    void SetInterval(int Ms);
    int Interval() const { return m_interval; }
    bool Running() const { return m_timer.isActive(); }
signals:
    void Timer();

private:
    void apply();
    QTimer m_timer;
    bool m_enabled = false;
    int m_interval;
};

// Shared state of the main window.
extern bool LoginAborted;
extern bool ToolBarVisible;
extern bool IsOnline;
extern bool ShowModuleTool;
extern bool CustomMenu;
// The login wizard; tests put a scripted login in its place.
extern std::function<bool()> ShowLoginDialogProc;

class TfrmMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMainWindow(bool CarRepair = false, QWidget* Parent = nullptr);
    ~TfrmMainWindow() override;

    // Builds menus and bars and runs the creation rules; descendants call it at the end of their
    // constructor.
    virtual void FormCreate();
    void FormShow();

    TBarModel& Model() { return m_model; }
    QAction* ItemAction(const QString& Name) const { return m_actions.value(Name); }
    QMenu* SubMenu(const QString& Name) const { return m_menus.value(Name); }
    QToolBar* QuickBar() const { return m_quickBar; }
    QToolBar* RetailBar() const { return m_retailBar; }
    QMdiArea* MdiArea() const { return m_mdi; }
    TMDITabs* Tabs() const { return m_tabs; }
    QString BaseCaption() const { return m_baseCaption; }
    TMerxTimer* Timer1;
    TMerxTimer* TimerStatus;
    TMerxTimer* TimerPopSysMessage;
    TMerxTimer* AppSynchroTimer;

    // Runs an item's command as a click does.
    void RunItem(const QString& Name);
    // The navigation page's link: the first item whose "《caption》" equals the link text.
    bool RunMenuByCaption(const QString& Url);
    void RunMenuItem(const QString& Name);
    // The notice for a command the user reaches but cannot use now.
    static QString NotAvailableNotice(const QString& Caption);

    // The log-in sequence (Timer1).
    virtual void Timer1Timer();
    void UpdateStatusBar();
    void TimerStatusTimer();
    // The status bar's "连接中断" while the connection to the server is down.
    void UpdateConnectionState();
    void SetupIndustryMenus();
    void SetOnlineState(bool Online);
    void rbOnlineClick(bool WantOffline);
    int MdiChildCount() const;
    // Mirrors the model into the menu and tool-bar actions.
    void SyncBars();
    // Opens a widget as an MDI child (a new one each time).
    void AddMdiChild(QWidget* Form);

    // The bar customising (the bars' context menu): asks once whether to remember the layout,
    // and saves the layout to "WinMenu.dat" when it closes.
    QMenu* createPopupMenu() override;
    QString BarLayoutFile() const;
    // The print-server button after the set-up answered: 0 runs (its picture says so), 1 does not.
    void SetPrintServerState(int State);
    // Re-reads "SkinFile" and puts that skin on (or the desktop's look when there is none).
    void ApplySkin();
    QString SkinFile() const { return m_skinFile; }

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    virtual void AfterLoginStep() {}
    bool FormCloseQuery();
    // The menus and tool bars built again for the standard or the car-parts edition (an account
    // set says which it is kept in); nothing happens when they already are.
    void SetEdition(bool CarRepair);

    TBarModel m_model;

private:
    void buildBars();
    void buildStatusBar();
    QMenu* buildMenu(const QString& Name, QWidget* Parent);
    void runCommand(const TBarItem& It);
    void runSpecial(const TBarItem& It);
    QVariantList resolveArgs(const QString& Args) const;
    void changeUser();
    void changeAccountSet();
    void ShowNavigatePage();
    void layoutNavigatePage();
    // The "自定义报表" and "二次开发" entries of the "Design" folder, and their click.
    void loadDesignMenus();
    void designMenuClick(QObject* Sender);

    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QList<QPair<QString, QAction*>> m_toolActions;   // (item whose visibility it follows, action)
    QToolBar* m_quickBar = nullptr;
    QToolBar* m_retailBar = nullptr;
    QMdiArea* m_mdi = nullptr;
    QWidget* m_pnlModule = nullptr;
    TMDITabs* m_tabs = nullptr;
    QLabel* m_lblDateTime = nullptr;
    QLabel* m_lblAccount = nullptr;
    QLabel* m_lblOperator = nullptr;
    QLabel* m_lblCompany = nullptr;
    QToolButton* m_sbPrintServer = nullptr;
    QWidget* m_pnlBottomOffline = nullptr;
    QToolButton* m_sbDownOffline = nullptr;
    QRadioButton* m_rbOnline = nullptr;
    QRadioButton* m_rbOffline = nullptr;
    QLabel* m_lblConnection = nullptr;
    QString m_baseCaption;
    QString m_skinFile;
    bool m_appCompanyOpen = false;   // a company of the mobile-app server is open
    bool m_shownOnce = false;
    bool m_closing = false;
};

class TfrmMainWindow_RZ : public TfrmMainWindow
{
    Q_OBJECT
public:
    explicit TfrmMainWindow_RZ(QWidget* Parent = nullptr);
    void Timer1Timer() override;

protected:
    // The account set's edition: a set kept as the standard edition gets the standard menus and
    // bill dispatcher, any other the car-parts ones.
    void AfterLoginStep() override;

private:
    TOpenBillProc m_stdOpenBill;
    decltype(OpenNewBillProc) m_stdOpenNewBill;
};

// The main window while it exists (the last one made); null before and after. The shell's
// installer reaches the window through it.
extern TfrmMainWindow* frmMainWindow;

// The about box.
// The about box: the picture, the run mode and build, the program file's date.
class TfrmAbout : public TfrmBaseForm
{
public:
    explicit TfrmAbout(QWidget* Parent = nullptr);
    QLabel* Image1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCreateDate = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

void ShowAboutBox(QWidget* Parent);
// "yyyy-MM-dd" of a file's last write, local time.
QString GetFileBuildDate(const QString& FileName);
