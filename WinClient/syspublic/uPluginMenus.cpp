/*
 * Turns the INI files of a folder into menu entries and, when asked, loads the library an entry
 * names and calls it with a packed login record. LoadPluginMenus fills the shared lists, so it has
 * to run before OpenPluginModule can look up a library by index. PluginLibraryFile stands between
 * the two: it turns the name into a checked real path, and that path is also the key under which a
 * loaded library is kept.
 */
#include "uPluginMenus.h"
#include "uIniFile.h"
#include "uSysHelpers.h"
#include "uSysPublic_Files.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include "TbLoader.h"
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <QMenu>
#include <QWidget>
#include <cstring>

QVector<quint16> PluginMenuTags;
QStringList PluginDllNames;
QString PluginRightList;
QVector<int> PluginRightModules;

namespace {

const QString kDesign = QStringLiteral("Design");

// Writes a length byte and then the GBK bytes. A text that is too long loses one character at its
// end and is encoded anew until it fits, because cutting the bytes could split a two-byte
// character: with capacity 30, sixteen Chinese characters take 32 bytes, so one is dropped and 30
// remain.
void putShortString(unsigned char* field, int capacity, const QString& text)
{
    QString t = text;
    QByteArray bytes = EncodeGbk(t);
    while (bytes.size() > capacity) {
        t.chop(1);
        bytes = EncodeGbk(t);
    }
    field[0] = static_cast<unsigned char>(bytes.size());
    std::memcpy(field + 1, bytes.constData(), size_t(bytes.size()));
}

} // namespace

TPluginLoginRecord MakePluginLoginRecord(const QString& dbName, const QString& accountSetName, const QString& operatorId,
                                         const QString& operatorName)
{
    TPluginLoginRecord r;
    // Zeroing first means that the bytes behind each short text are zero and not leftovers of the
    // stack.
    std::memset(&r, 0, sizeof r);
    r.Application = QCoreApplication::instance();
    putShortString(r.DBName, 100, dbName);
    putShortString(r.AccountSetName, 100, accountSetName);
    putShortString(r.OperatorID, 30, operatorId);
    putShortString(r.OperatorName, 100, operatorName);
    return r;
}

QString PluginShortString(const unsigned char* field)
{
    // The length byte alone bounds the text; no closing zero is looked for.
    return DecodeGbk(QByteArray(reinterpret_cast<const char*>(field + 1), field[0]));
}

void LoadPluginMenus(QWidget* owner, QMenu* reportMenu, QMenu* libraryMenu, bool append,
                     const std::function<void(QObject* sender)>& onClick, const QString& folderName)
{
    if (!append) {
        PluginRightList.clear();
        PluginRightModules.clear();
    }
    const QString folder = GetExeDir() + folderName;
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        return;
    }
    QStringList files;
    FindFilesInTree(folder, QStringLiteral("*.ini"), files);
    // With append, numbering goes on behind the tags already there: after 3 entries the next one
    // has index 3 and Tag 1103.
    const int first = append ? int(PluginMenuTags.size()) : 0;
    PluginMenuTags.resize(first + files.size());
    PluginDllNames = QStringList();
    // A slot for each file, so that a report keeps an empty name and the entries after it do not
    // shift.
    for (int n = 0; n < files.size(); ++n)
        PluginDllNames << QString();
    for (int n = 0; n < files.size(); ++n) {
        const TIniFile ini(files[n]);
        // Just the last suffix goes: "a.b.ini" gives the caption "a.b".
        const QString caption = QFileInfo(files[n]).completeBaseName();
        const QString library = ini.ReadString(QStringLiteral("模块"), QStringLiteral("DLL名称"), QString());
        if (!library.isEmpty())
            PluginDllNames[n] = library;
        const int tag = first + n + kPluginModuleBase;
        // A missing key counts as "1". Caption and module number are added together, which keeps
        // line i of the list and element i of the modules matched.
        if (ini.ReadString(QStringLiteral("权限"), QStringLiteral("增加权限"), QStringLiteral("1")) == QLatin1String("1")) {
            if (!PluginRightList.isEmpty())
                PluginRightList += QStringLiteral("\r\n");
            PluginRightList += caption;
            PluginRightModules << tag;
        }
        PluginMenuTags[first + n] = quint16(tag);
        auto* action = new QAction(caption, owner);
        action->setObjectName(QStringLiteral("DesignMenu_") + folderName + QString::number(n));
        action->setProperty("Tag", tag);
        action->setProperty("IniPath", files[n]);
        // The action is also the connection's context object, so the captured pointer cannot
        // outlive the action it points to.
        if (onClick)
            QObject::connect(action, &QAction::triggered, action, [action, onClick] { onClick(action); });
        QMenu* menu = library.isEmpty() ? reportMenu : libraryMenu;
        if (menu)
            menu->addAction(action);
    }
}

namespace {

// A file or folder that someone other than this user (or root) could have put there or changed:
// loading code from it would run that someone's code.
QString unsafeBecause(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("无法读取");
    if (st.st_uid != ::getuid() && st.st_uid != 0)
        return QStringLiteral("属于其他用户");
    // Write permission for the group is enough to refuse: mode 0775 fails, 0755 passes.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("可被其他用户修改");
    return QString();
}

// The libraries loaded, kept for the program's run: a plug-in's form lives on after its call.
std::map<QString, std::unique_ptr<tb::VendorLibrary>>& loadedPlugins()
{
    // Keyed by the resolved path, so two names that lead to one file share one loaded library.
    static std::map<QString, std::unique_ptr<tb::VendorLibrary>> libs;
    return libs;
}

} // namespace

QString PluginLibraryFile(const QString& dllName, QString* why)
{
    const QString name = dllName.trimmed();
    auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QString();
    };
    // Only a plain file name: a path could name a library anywhere.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".")
        || name == QLatin1String(".."))
        return refuse(QStringLiteral("不是Design目录中的文件名"));
    // Resolved, because the link check below compares it as a prefix with the resolved file. The
    // slash added there keeps a neighbour such as "Design2" from counting as "Design".
    const QString folder = QFileInfo(GetExeDir() + kDesign).canonicalFilePath();
    if (folder.isEmpty())
        return refuse(QStringLiteral("Design目录不存在"));
    const QString file = tb::VendorLibrary::fileFor(folder, name);
    const QString path = QFileInfo(file).canonicalFilePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return refuse(QStringLiteral("找不到文件") + QFileInfo(file).fileName());
    // A link that leads out of the folder is another folder's library.
    if (!path.startsWith(folder + QLatin1Char('/')))
        return refuse(QStringLiteral("文件不在Design目录内"));
    // The folder counts as well as the file, since write permission on a folder allows its files
    // to be replaced.
    for (const QString& p : {folder, path}) {
        const QString unsafe = unsafeBecause(p);
        if (!unsafe.isEmpty())
            return refuse((p == folder ? QStringLiteral("Design目录") : QFileInfo(path).fileName()) + unsafe);
    }
    return path;
}

bool OpenPluginModule(int index, const TPluginLoginRecord& record, QString* why)
{
    auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (index < 0 || index >= PluginDllNames.size() || PluginDllNames[index].isEmpty())
        return refuse(QStringLiteral("没有这个插件"));
    const QString name = PluginDllNames[index];
    QString reason;
    // Checked on each opening, even for a library already loaded, so a later change of owner or
    // mode still refuses it.
    const QString path = PluginLibraryFile(name, &reason);
    if (path.isEmpty())
        return refuse(reason);
    auto& libs = loadedPlugins();
    auto it = libs.find(path);
    if (it == libs.end()) {
        auto lib = std::make_unique<tb::VendorLibrary>(QFileInfo(path).absolutePath(), name);
        if (!lib->load())
            return refuse(QStringLiteral("无法加载：") + lib->errorString());
        WriteWorkLog(QStringLiteral("二次开发"), QStringLiteral("加载插件"), name + QStringLiteral(" ") + path);
        // Stored after a successful load only, so a library that failed is tried again next time.
        it = libs.emplace(path, std::move(lib)).first;
    }
    using CreateFn = void (*)(const TPluginLoginRecord*);
    auto fn = reinterpret_cast<CreateFn>(it->second->resolve("CreateDLLForm"));
    if (!fn)
        return refuse(QStringLiteral("没有CreateDLLForm入口"));
    // The plug-in gets the address of the caller's record; no copy is made here that would outlive
    // the call.
    fn(&record);
    return true;
}
