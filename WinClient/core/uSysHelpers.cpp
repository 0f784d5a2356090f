/*
 * Gathers the desktop and session helpers: locating the program folder, opening programs, files
 * and help pages, small position and text stacks, and work-log and server-folder access. GetExeDir
 * is the base for the help files, so a folder pinned by SetExeDir or SetHomeFromArguments has to
 * be set before they are looked up. Several actions go through replaceable function objects; an
 * empty one leads to a local fallback, an empty result or a failure.
 */
#include "uSysHelpers.h"

#include "uIniFile.h"
#include "uMathPublic.h"
#include "uShowMsg.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>
#include <stdexcept>

bool WorkLogEnabled = false;
std::function<int(const QString&, const QString&, const QString&)> SaveWorkLogProc;
std::function<QString(int)> GetServerInfoProc;
std::function<void(const QString&)> ShowHtmlHelpProc;
TShellOpenProc ShellOpenProc;

namespace {
// A static inside a function exists from its first use, so the order in which files initialise
// their globals does not matter.
QString& pinnedHome()
{
    static QString dir;
    return dir;
}

QString withSlash(const QString& dir)
{
    // Callers append file names directly, so exactly one slash must end the path; cleanPath drops
    // a trailing one except for the root, which is why the check is needed.
    QString d = QDir::cleanPath(QDir::fromNativeSeparators(dir));
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

bool writableDir(const QString& dir)
{
    const QFileInfo fi(dir);
    return fi.isDir() && fi.isWritable();
}
} // namespace

QString GetExeFileName()
{
    return QCoreApplication::applicationFilePath().left(256);
}

void SetExeDir(const QString& dir)
{
    // An empty dir removes the pin, and GetExeDir searches again.
    pinnedHome() = dir.isEmpty() ? QString() : withSlash(QDir(dir).absolutePath());
}

void SetHomeFromArguments(const QStringList& args)
{
    QString home;
    // The last option wins, and a "--home" with nothing after it is ignored. In "--home=/data" the
    // first 7 characters are the option, leaving "/data".
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--home") && i + 1 < args.size())
            home = args[i + 1];
        else if (args[i].startsWith(QLatin1String("--home=")))
            home = args[i].mid(7);
    }
    if (home.isEmpty())
        return;
    // A program folder named on the command line is made when it is not there yet, so that the
    // settings, layouts and logs written into it are kept.
    QDir().mkpath(home);
    SetExeDir(home);
}

QString GetExeDir()
{
    // The order is the pinned folder, the environment variable, the executable's own folder if it
    // is writable, then a folder under the user's home. Without a pin this is worked out anew on
    // each call, creating the variable's or the fallback folder if needed.
    if (!pinnedHome().isEmpty())
        return pinnedHome();
    const QString env = qEnvironmentVariable("MERXDESK_HOME");
    if (!env.isEmpty()) {
        QDir().mkpath(env);
        return withSlash(QDir(env).absolutePath());
    }
    const QString exeDir = QCoreApplication::applicationDirPath();
    if (!exeDir.isEmpty() && writableDir(exeDir))
        return withSlash(exeDir);
    const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/Merxdesk");
    QDir().mkpath(fallback);
    return withSlash(fallback);
}

QString GetTempDirectory()
{
    return withSlash(QDir::tempPath());
}

// ---- shell open --------------------------------------------------------------------

bool ShellOpen(const QString& target, const QStringList& args)
{
    if (ShellOpenProc)
        return ShellOpenProc(target, args);
    if (target.isEmpty())
        return false;
    // An executable found by this name comes before an existing file, and anything else is tried
    // as a URL. The arguments reach only the first kind.
    const QString program = QStandardPaths::findExecutable(target);
    if (!program.isEmpty())
        return QProcess::startDetached(program, args);
    if (QFileInfo::exists(target))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(target));
    return QDesktopServices::openUrl(QUrl(target));
}

void RunCalculator()
{
    // The desktop's calculator: the first one installed, "Calc" as the last resort.
    QString program = QStringLiteral("Calc");
    // With a hook installed the search is skipped and the hook receives "Calc".
    if (!ShellOpenProc) {
        for (const char* name : {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}) {
            if (!QStandardPaths::findExecutable(QLatin1String(name)).isEmpty()) {
                program = QLatin1String(name);
                break;
            }
        }
    }
    if (!ShellOpen(program))
        ShowMsg(QStringLiteral("错误"), QStringLiteral("运行《计算器》出错，系统资源不够或Windows安装不全。"),
                QStringLiteral("myok"), QString(), QStringLiteral("stop"));
}

void ShowTaskbar(bool)
{
}

// ---- help -----------------------------------------------------------------------------

namespace {
QString programBaseName()
{
    // Only the last suffix is cut, so "shop.v2.exe" gives "shop.v2".
    return QFileInfo(GetExeFileName()).completeBaseName();
}
} // namespace

QString ReadHelpIni(const QString& ident, const QString& def, const QString& section)
{
    return TIniFile(GetExeDir() + programBaseName() + QStringLiteral(".chl")).ReadString(section, ident, def);
}

QString HelpTopicTarget(const QString& topic)
{
    const QString helpFile = GetExeDir() + programBaseName() + QStringLiteral(".chm");
    QString page = topic;
    // The topic is its own default: without an entry, "stock" leads to "stock.htm" inside the help
    // file. A blank topic, or an entry with a blank value, gives the help file alone.
    if (!IsBlank(topic))
        page = ReadHelpIni(topic, topic, QStringLiteral("帮助连接"));
    if (IsBlank(page))
        return helpFile;
    return helpFile + QStringLiteral("::/") + page + QStringLiteral(".htm");
}

void ShowHelpTopic(const QString& topic)
{
    const QString target = HelpTopicTarget(topic);
    // The hook gets the full target; the shell can open only a file, so the part from "::/" on is
    // cut off.
    if (ShowHtmlHelpProc)
        ShowHtmlHelpProc(target);
    else
        ShellOpen(target.section(QStringLiteral("::/"), 0, 0));
}

// ---- stacks -------------------------------------------------------------------------------

namespace {
constexpr int kStackDepth = 5;

struct GridPos
{
    int topRow;
    int row;
};

QHash<const QObject*, QList<GridPos>>& gridStacks()
{
    // The keys are bare addresses, so an entry must go with its grid, or a later object at the
    // same address would inherit its positions.
    static QHash<const QObject*, QList<GridPos>> stacks;
    return stacks;
}

QString checkedCommand(const QString& command)
{
    const QString c = command.toUpper();
    if (c != QLatin1String("INIT") && c != QLatin1String("PUSH") && c != QLatin1String("POP"))
        throw std::range_error("参数错误。");
    return c;
}
} // namespace

void GridPosStack(QObject* grid, const QString& command)
{
    // Checked before the null test, so a wrong command throws even without a grid.
    const QString c = checkedCommand(command);
    if (!grid)
        return;
    auto& stacks = gridStacks();
    if (c == QLatin1String("INIT")) {
        stacks.remove(grid);
        return;
    }
    if (c == QLatin1String("PUSH")) {
        QList<GridPos>& s = stacks[grid];
        // A push beyond five is dropped and the older entries stay, so after six pushes the first
        // POP returns the fifth.
        if (s.size() >= kStackDepth)
            return;
        static QSet<const QObject*> watched; // forget a grid's stack when the grid goes
        // INIT does not take a grid out of this set, which keeps a later PUSH from connecting a
        // second time.
        if (!watched.contains(grid)) {
            watched.insert(grid);
            QObject::connect(grid, &QObject::destroyed, [grid] {
                gridStacks().remove(grid);
                watched.remove(grid);
            });
        }
        s.append(GridPos{grid->property("TopRow").toInt(), grid->property("Row").toInt()});
        return;
    }
    // Uses find because operator[] would add an empty stack, without the clean-up on destruction,
    // for a grid that never pushed.
    auto it = stacks.find(grid);
    if (it == stacks.end() || it->isEmpty())
        return;
    const GridPos p = it->takeLast();
    grid->setProperty("TopRow", p.topRow);
    grid->setProperty("Row", p.row);
}

void TextStack(QString& text, const QString& command)
{
    // One stack serves all callers, so INIT also discards what others pushed.
    static QStringList stack;
    const QString c = checkedCommand(command);
    if (c == QLatin1String("INIT"))
        stack.clear();
    else if (c == QLatin1String("PUSH")) {
        // Only the first 25 characters are kept, so a POP may return less than was pushed; on an
        // empty stack it leaves text as it is.
        if (stack.size() < kStackDepth)
            stack.append(text.left(25));
    } else if (!stack.isEmpty())
        text = stack.takeLast();
}

bool IsMirrorOfToolItem(const QObject* control, const QObject* item)
{
    if (!control || !item)
        return false;
    if (control == item)
        return true;
    const QString name = control->objectName();
    const QString itemName = item->objectName();
    // This pair does not follow the prefix pattern below, under which "tbPrint" is mirrored by
    // "bb_tbPrint" or "PopMenu_tbPrint".
    if (name == QLatin1String("bbSave") && itemName == QLatin1String("tbSave"))
        return true;
    // Without the empty check, a control named just "bb_" would match every unnamed item.
    return !itemName.isEmpty() &&
           (name == QLatin1String("bb_") + itemName || name == QLatin1String("PopMenu_") + itemName);
}

// ---- server-backed helpers -------------------------------------------------------------------

bool WriteWorkLog(const QString& module, const QString& action, const QString& detail)
{
    // A log that is switched off counts as written, so callers do not see it as a failure.
    if (!WorkLogEnabled)
        return true;
    if (!SaveWorkLogProc) {
        qWarning() << "work log: no server connection to write to";
        return false;
    }
    // Only 0 is success; the hook set by InstallServerHelpers returns -1 when there is no data
    // module or the call fails.
    return SaveWorkLogProc(module, action, detail) == 0;
}

QString GetServerAppDir()
{
    // Empty text means that no hook is set or that the server gave no answer.
    return GetServerInfoProc ? GetServerInfoProc(0) : QString();
}

QString GetServerBackupDir()
{
    return GetServerInfoProc ? GetServerInfoProc(2) : QString();
}
