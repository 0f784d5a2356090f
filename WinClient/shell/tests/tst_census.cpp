// Censuses over what the installers set up, so that a new entry, dialog or window cannot slip
// past the rules: every entry the client calls by name (from the menus, the tables of linked
// queries and caller-ID commands, the log-in page's buttons, and every direct call in the
// sources) is set by an installer, or listed here as owned by a subsystem not built yet; a
// listed one that is set now fails, so the list shrinks as subsystems are built. Then every
// command of the menus is run inside the real main window on a real server: in each dialog it
// opens, Enter in each field presses no button but the dialog's OK (or none), and no window but a
// dialog opens outside the main window's tabs.
#include "ClientLogin.h"
#include "DemoShopFixture.h"
#include "uStringExGrid.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBarModel.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uLogin.h"
#include "uSeams.h"
#include "uStartup.h"
#include "uSysHelpers.h"
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QComboBox>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include "uEntryProcs.h"
#include "uSubsystems.h"
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The entries the menus run (forms and direct commands; bills go through the bill dispatcher and
// the special commands are the main window's own).
QSet<QString> menuEntries()
{
    QSet<QString> out;
#define BAR_ITEM(n, c, k, r, e, a, b, v, h)                                                                                  \
    if ((k) == BK_Form || (k) == BK_Direct)                                                                                  \
        out.insert(QStringLiteral(e));
#include "uBarItems.inc"
#undef BAR_ITEM
    out.remove(QString());
    return out;
}

// Entry names the sources call by name: direct calls, and the command tables that name them.
QMap<QString, QString> calledEntries()
{
    QMap<QString, QString> out;   // name -> a file that calls it
    const QString root = qEnvironmentVariable("MERX_SOURCE_DIR") + QStringLiteral("/WinClient");
    const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral(R"re((?:RunEntryProc|RunOptionalEntryProc|HasEntryProc)\(\s*QStringLiteral\("(\w+)"\))re")),
        QRegularExpression(QStringLiteral(R"re(\.Entry\s*=\s*QStringLiteral\("(\w+)"\))re")),        // linked queries
        QRegularExpression(QStringLiteral(R"re(\{"[^"]*",\s*\d+,\s*"(\w+)",\s*\[)re")),              // caller-ID commands
        QRegularExpression(QStringLiteral(R"re(setButton\([^;]*?"(\w+)"\);)re")),                      // log-in page buttons
    };
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (file.contains(QStringLiteral("/tests/")))
            continue;
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (const QRegularExpression& re : patterns)
            for (auto m = re.globalMatch(text); m.hasNext();)
                out.insert(m.next().captured(1), file.mid(root.size() + 1));
    }
    return out;
}

} // namespace

TEST(Census, EveryEntryCalledByNameIsInstalledOrOwnedByASubsystemNotBuilt)
{
    // Left unset until the subsystem that owns them is built; their callers say "not available".
    const QMap<QString, QStringList> notBuilt{
        {QStringLiteral("queries/stock"),
         {QStringLiteral("ShowClientAllotAndBackChangeList"), QStringLiteral("ShowQueryWarePeriodManage")}},
        {QStringLiteral("queries/sales"),
         {QStringLiteral("ShowQueryColorSizeSaleOrderBy"), QStringLiteral("ShowQueryShopAskAnaly")}},
        {QStringLiteral("exchange"),
         {QStringLiteral("AppSynchroTimer"), QStringLiteral("CheckAppCompanyKey"), QStringLiteral("InitOfflineData"), QStringLiteral("ShowAppServerSynchro"), QStringLiteral("ShowQueryAllotAssistManage"), QStringLiteral("ShowQueryAllotTask"), QStringLiteral("ShowQueryReadShopData"), QStringLiteral("ShowQueryShopPriceManage"), QStringLiteral("ShowShopTakeBasicInfo"), QStringLiteral("ShowShopTransToAccess"), QStringLiteral("UploadOfflineBills")}},
        {QStringLiteral("drug supervision"),
         {QStringLiteral("ShowEditSpuerviseNumberKey"), QStringLiteral("ShowQueryClientSpuerviseNumber")}},
    };
    QMap<QString, QString> owner;
    for (auto it = notBuilt.cbegin(); it != notBuilt.cend(); ++it)
        for (const QString& n : it.value())
            owner.insert(n, it.key());

    ClearEntryProcs();
    InstallSubsystems();
    QMap<QString, QString> called = calledEntries();
    for (const QString& e : menuEntries())
        called.insert(e, QStringLiteral("shell/uBarItems.inc"));
    ASSERT_GT(called.size(), 100);
    ASSERT_TRUE(called.contains(QStringLiteral("OpenBillView")) && called.contains(QStringLiteral("SelectSourceBills")));

    QStringList unset;
    for (auto it = called.cbegin(); it != called.cend(); ++it) {
        if (HasEntryProc(it.key())) {
            EXPECT_FALSE(owner.contains(it.key())) << it.key().toStdString() << " is installed now: take it off the list of "
                                                   << owner.value(it.key()).toStdString();
            continue;
        }
        if (!owner.contains(it.key()))
            unset << it.key() + QStringLiteral(" (") + it.value() + QLatin1Char(')');
    }
    EXPECT_TRUE(unset.isEmpty()) << "called by name, set by no installer and owned by no subsystem listed as not built:\n"
                                 << unset.join(QLatin1Char('\n')).toStdString();
    // A listed name nothing calls any more is a stale entry of the list.
    for (auto it = owner.cbegin(); it != owner.cend(); ++it)
        EXPECT_TRUE(called.contains(it.key())) << it.key().toStdString() << " is called by nobody: take it off the list";
    ClearEntryProcs();
}

namespace {

// The menu commands that open forms or run commands, by item name, with their captions.
QList<std::pair<QString, QString>> menuCommands()
{
    QList<std::pair<QString, QString>> out;
#define BAR_ITEM(n, c, k, r, e, a, b, v, h)                                                                                  \
    if ((k) == BK_Form || (k) == BK_Direct)                                                                                  \
        out.append({QStringLiteral(n), QStringLiteral(c)});
#include "uBarItems.inc"
#undef BAR_ITEM
    return out;
}

// Whether a button is the dialog's OK: the default it chose, or one captioned as the confirmation.
bool isOkButton(const QPushButton* b)
{
    const QString t = b->text().remove(QLatin1Char('&')).trimmed();
    return b->isDefault() || t.startsWith(QStringLiteral("确定")) || t.startsWith(QStringLiteral("确认")) ||
           t.startsWith(QStringLiteral("保存")) || t.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

// While a command runs: each modal dialog it shows is looked at once (each from its own timer,
// so a dialog that Enter opens from another is looked at too), Enter is pressed in each of its
// fields, and the dialog is then dismissed.
class DialogProbe : public QObject
{
public:
    QString command;
    QStringList faults;
    int dialogs = 0;

    DialogProbe() { qApp->installEventFilter(this); }
    ~DialogProbe() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)   // a dialog made again later may take the same address
            if (auto* d = qobject_cast<QDialog*>(o))
                m_seen.remove(d);
        if (e->type() == QEvent::Show)
            if (auto* d = qobject_cast<QDialog*>(o); d && d->isWindow() && d->isModal() && !m_seen.contains(d)) {
                m_seen.insert(d);
                QPointer<QDialog> p(d);
                QTimer::singleShot(0, this, [this, p] {
                    if (p)
                        look(p);
                });
            }
        return false;
    }

private:
    void look(QDialog* d)
    {
        ++dialogs;
        QPointer<QDialog> alive(d);
        const QString where = command + QStringLiteral(" / ") + d->windowTitle() + QStringLiteral(" (") + d->metaObject()->className() + ')';
        QString fired;
        QList<QMetaObject::Connection> watching;
        for (QPushButton* b : d->findChildren<QPushButton*>()) {
            if (b->autoDefault() && !b->isDefault())
                faults << where + QStringLiteral(": button ") + b->text() + QStringLiteral(" is auto default");
            watching << QObject::connect(b, &QAbstractButton::clicked, d, [b, &fired] {
                if (!isOkButton(b))
                    fired = b->text();
            });
        }
        const QList<QPointer<QLineEdit>> edits = [d] {
            QList<QPointer<QLineEdit>> l;
            for (QLineEdit* e : d->findChildren<QLineEdit*>())
                l << e;
            return l;
        }();
        for (const QPointer<QLineEdit>& e : edits) {
            if (!alive || !alive->isVisible())
                break;
            if (!e || !e->isVisible() || !e->isEnabled())
                continue;
            fired.clear();
            e->setFocus();
            QTest::keyClick(e, Qt::Key_Return);
            if (!fired.isEmpty())
                faults << where + QStringLiteral(": Enter in ") + (e ? e->objectName() : QString()) + QStringLiteral(" pressed ") + fired;
        }
        for (const QMetaObject::Connection& c : watching)
            QObject::disconnect(c);
        if (alive && alive->isVisible())
            alive->reject();
    }
    QSet<QDialog*> m_seen;
};

// Logs in through the real wizard when the main window starts, as the program does.
void logInAtStart(const testkit::TestServer& server)
{
    WriteClientIni(QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1:") + QString::number(server.port()), QStringLiteral("ClientConfig"));
    ShowLoginDialogProc = [&server] {
        TfrmLogin f;
        f.btnNextClick();
        if (f.Page() != 1)
            return false;
        f.SelectAccountSet(server.accountSet());
        f.btnNextClick();
        if (f.Page() != 2)
            return false;
        f.cbxUserList->setCurrentIndex(f.cbxUserList->findText(QStringLiteral("系统管理员")));
        f.edtPassword->clear();
        f.btnNextClick();
        return f.result() == QDialog::Accepted;
    };
}

// The program as it starts for a census: its folder, identity and installers, the login through
// the real wizard when the main window starts. The wizard's own questions are scripted; the
// commands' are not.
void startCensus(const testkit::TempHome& home, const testkit::TestServer& server)
{
    SetExeDir(home.path());
    InitBranding();
    ApplyProgramIdentity({"Merxdesk"});
    if (!DataModule1)
        DataModule1 = new TDataModule1(qApp);
    ClearEntryProcs();
    InstallSubsystems();
    LoginAborted = false;
    logInAtStart(server);
    seam::scriptModal(true);
}

void endCensus()
{
    seam::scriptModal(true);
    ShowLoginDialogProc = nullptr;
    if (DataModule1)
        DataModule1->ComConnect->Close();
    ClearEntryProcs();
    SetExeDir(QString());
}

// Commands a census leaves out: they end the session or remake the account set, so the ones
// after them would find no login.
QSet<QString> censusSkipped()
{
    return {
        QStringLiteral("更换账套"), QStringLiteral("更换用户"), QStringLiteral("退出系统"), QStringLiteral("重新登录"),
        QStringLiteral("出厂设置"), QStringLiteral("系统重建"), QStringLiteral("系统重算"), QStringLiteral("系统年结存"),
        QStringLiteral("系统月结存"), QStringLiteral("账套升级"), QStringLiteral("更换操作员"),
    };
}

} // namespace

TEST(Census, EveryMenuCommandsDialogsTakeEnterOnlyAsOkAndItsWindowsAreTabs)
{
    testkit::TempHome home;
    testkit::TestServer server;
    startCensus(home, server);
    const QSet<QString> skipped = censusSkipped();
    QStringList outside;
    int run = 0, answered = 0;
    DialogProbe probe;   // for the whole run: a dialog may also come from a timer between commands
    {
        TfrmMainWindow_RZ w;
        w.resize(1280, 800);
        w.show();
        w.Timer1Timer();
        ASSERT_FALSE(LoginAborted);
        seam::scriptModal(false);   // every dialog shows for real; the probe dismisses it
        QCoreApplication::processEvents();
        for (const auto& [name, caption] : menuCommands()) {
            QAction* a = w.ItemAction(name);
            if (!a || skipped.contains(caption))
                continue;
            ++run;
            if (qEnvironmentVariableIsSet("MERX_CENSUS_TRACE"))
                std::fprintf(stderr, "%s %s\n", qPrintable(name), qPrintable(caption));
            probe.command = caption + QStringLiteral(" [") + name + QLatin1Char(']');
            const int dialogsBefore = probe.dialogs;
            const QWidgetList tops = QApplication::topLevelWidgets();
            const QSet<QWidget*> before(tops.cbegin(), tops.cend());
            a->trigger();
            QCoreApplication::processEvents();
            for (QWidget* t : QApplication::topLevelWidgets()) {
                if (before.contains(t) || !t->isVisible() || t == &w || qobject_cast<QMenu*>(t) || t->isModal()
                    || (t->windowFlags() & (Qt::ToolTip | Qt::Popup | Qt::SplashScreen)) != 0)
                    continue;
                outside << probe.command + QStringLiteral(": ") + t->windowTitle() + QStringLiteral(" (") + t->metaObject()->className() + ')';
                t->close();
            }
            if (!w.MdiArea()->subWindowList().isEmpty() || probe.dialogs > dialogsBefore)
                ++answered;
            if (qEnvironmentVariableIsSet("MERX_CENSUS_TRACE"))
                std::fprintf(stderr, "  enabled %d, %lld tabs, %d dialogs\n", int(a->isEnabled()),
                             static_cast<long long>(w.MdiArea()->subWindowList().size()), probe.dialogs - dialogsBefore);
            w.MdiArea()->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_GT(answered, 100) << "commands that opened a window or a dialog, of " << run;
    EXPECT_GT(run, 100);
    EXPECT_GT(probe.dialogs, 10);
    EXPECT_TRUE(probe.faults.isEmpty()) << probe.faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(outside.isEmpty()) << "opened outside the main window's tabs:\n" << outside.join(QLatin1Char('\n')).toStdString();
    endCensus();
}

// The rights editor, the record rights, the right applications and the work log open as tabs of
// the main window, beside each other.
TEST(Census, TheFourAdminWindowsAreTabs)
{
    testkit::TempHome home;
    testkit::TestServer server;
    startCensus(home, server);
    {
        TfrmMainWindow_RZ w;
        w.resize(1280, 800);
        w.show();
        w.Timer1Timer();
        ASSERT_FALSE(LoginAborted);
        QCoreApplication::processEvents();
        const QWidgetList tops = QApplication::topLevelWidgets();
            const QSet<QWidget*> before(tops.cbegin(), tops.cend());
        QStringList titles;
        for (const char* item : {"menu_qn_89", "menu_qn_359", "menu_qn_362", "menu_qn_554"}) {
            QAction* a = w.ItemAction(QString::fromLatin1(item));
            ASSERT_TRUE(a) << item;
            // the application list and the work log first ask for their period
            if (qstrcmp(item, "menu_qn_362") == 0 || qstrcmp(item, "menu_qn_554") == 0)
                seam::queueAnswer(QVariantMap{{QStringLiteral("ok"), true}});
            a->trigger();
            QCoreApplication::processEvents();
        }
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (s->widget())
                titles << s->widget()->windowTitle();
        for (const char* t : {"权限配置", "基本信息权限设置", "权限审核查询", "系统日志查询"})
            EXPECT_TRUE(titles.join(QLatin1Char(',')).contains(QString::fromUtf8(t))) << t << " not among " << titles.join(QLatin1Char(',')).toStdString();
        for (QWidget* t : QApplication::topLevelWidgets())
            EXPECT_FALSE(!before.contains(t) && t->isVisible() && !qobject_cast<QMenu*>(t)) << t->windowTitle().toStdString();
        if (qEnvironmentVariableIsSet("MERX_SHOT_DIR"))
            w.grab().save(qEnvironmentVariable("MERX_SHOT_DIR") + QStringLiteral("/admin_tabs.png"));
        w.MdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
    }
    endCensus();
}

namespace {

// The texts of a window that do not fit where they are drawn, in the font in use: plain labels,
// line edits, and the grids' column headers (each line of a two-line caption) and the cells of
// their first rows.
QStringList cutTexts(QWidget* window)
{
    QStringList out;
    const QString where = window->windowTitle() + QStringLiteral(" (") + window->metaObject()->className() + QStringLiteral("): ");
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text()) || !l->pixmap().isNull())
            continue;
        const int need = l->fontMetrics().horizontalAdvance(l->text().split(QLatin1Char('\n')).first());
        if (need > l->contentsRect().width() + 1)
            out << where + l->objectName() + QStringLiteral(" \"") + l->text() + QStringLiteral("\" ") + QString::number(need) + '>'
                       + QString::number(l->contentsRect().width());
    }
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->text().isEmpty() || e->echoMode() != QLineEdit::Normal || qobject_cast<QAbstractSpinBox*>(e->parentWidget()))
            continue;
        const int need = e->fontMetrics().horizontalAdvance(e->text()) + 6;
        if (need > e->contentsRect().width() && !e->hasFocus())
            out << where + e->objectName() + QStringLiteral(" \"") + e->text() + QStringLiteral("\" ") + QString::number(need) + '>'
                       + QString::number(e->contentsRect().width());
    }
    for (TStringExGrid* g : window->findChildren<TStringExGrid*>()) {
        if (!g->isVisible())
            continue;
        const QFontMetrics fm(g->font());
        for (int c = g->FixedCols(); c < g->ColCount() && c < g->GridCols()->Count(); ++c) {
            const int width = g->ColWidths(c);
            if (width <= 0)
                continue;
            QString caption = g->GridCols()->Items(c)->Caption();
            if (caption.contains(QLatin1Char('|')))
                caption = caption.mid(caption.indexOf(QLatin1Char('|')) + 1);
            for (const QString& line : caption.split(QLatin1Char(';')))
                if (fm.horizontalAdvance(line) > width)
                    out << where + g->objectName() + QStringLiteral(" header \"") + line + QStringLiteral("\"");
            for (int r = g->FixedRows(); r < std::min(g->RowCount(), g->FixedRows() + 30); ++r) {
                const QString text = g->Cells(c, r);
                if (!text.isEmpty() && text != QLatin1String("...") && fm.horizontalAdvance(text) > width)
                    out << where + g->objectName() + QStringLiteral(" cell \"") + text + QStringLiteral("\"");
            }
        }
    }
    return out;
}

} // namespace

// Every window the menus open, on the demo shop's data: no label, field, column header or cell of
// the first rows is cut where it is drawn.
TEST(Census, NoWindowOfTheMenusCutsAText)
{
    testkit::TempHome home;
    testkit::TestServer server;
    testkit::fillDemoShop(server, QStringLiteral("census-pass"));
    startCensus(home, server);
    const QSet<QString> skipped = censusSkipped();
    QStringList cut;
    int windows = 0;
    DialogProbe probe;   // dismisses the dialogs the commands show; their Enter rule is the other census's
    {
        TfrmMainWindow_RZ w;
        w.resize(1280, 800);
        w.show();
        w.Timer1Timer();
        ASSERT_FALSE(LoginAborted);
        seam::scriptModal(false);
        QCoreApplication::processEvents();
        for (const auto& [name, caption] : menuCommands()) {
            QAction* a = w.ItemAction(name);
            if (!a || skipped.contains(caption))
                continue;
            probe.command = caption;
            if (qEnvironmentVariableIsSet("MERX_CENSUS_TRACE"))
                std::fprintf(stderr, "%s %s\n", qPrintable(name), qPrintable(caption));
            a->trigger();
            QCoreApplication::processEvents();
            for (QMdiSubWindow* s : w.MdiArea()->subWindowList()) {
                QWidget* form = s->widget();
                if (!form || !s->isVisible())
                    continue;
                ++windows;
                for (const QString& c : cutTexts(form))
                    cut << caption + QStringLiteral(" / ") + c;
            }
            w.MdiArea()->closeAllSubWindows();
            QCoreApplication::processEvents();
        }
    }
    EXPECT_GT(windows, 50);
    cut.removeDuplicates();
    EXPECT_TRUE(cut.isEmpty()) << cut.size() << " cut texts:\n" << cut.join(QLatin1Char('\n')).toStdString();
    endCensus();
}
