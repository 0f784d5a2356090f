#include "uPluginMenus.h"
#include "uIniFile.h"
#include "uSysHelpers.h"
#include "uSysPublic_Files.h"
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMenu>
#include <QWidget>
#include <cstring>

QVector<quint16> PluginMenuTags;
QStringList PluginDllNames;
QString PluginRightList;
QVector<int> PluginRightModules;

namespace {

const QString kDesign = QStringLiteral("Design");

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
    const int first = append ? int(PluginMenuTags.size()) : 0;
    PluginMenuTags.resize(first + files.size());
    PluginDllNames = QStringList();
    for (int n = 0; n < files.size(); ++n)
        PluginDllNames << QString();
    for (int n = 0; n < files.size(); ++n) {
        const TIniFile ini(files[n]);
        const QString caption = QFileInfo(files[n]).completeBaseName();
        const QString library = ini.ReadString(QStringLiteral("模块"), QStringLiteral("DLL名称"), QString());
        if (!library.isEmpty())
            PluginDllNames[n] = library;
        const int tag = first + n + kPluginModuleBase;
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
        if (onClick)
            QObject::connect(action, &QAction::triggered, action, [action, onClick] { onClick(action); });
        QMenu* menu = library.isEmpty() ? reportMenu : libraryMenu;
        if (menu)
            menu->addAction(action);
    }
}

bool OpenPluginModule(int index, const TPluginLoginRecord& record)
{
    if (index < 0 || index >= PluginDllNames.size() || PluginDllNames[index].isEmpty())
        return false;
    QString name = PluginDllNames[index];
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QFileInfo(GetExeDir() + kDesign).canonicalFilePath();
    if (folder.isEmpty() || QDir::isAbsolutePath(name) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
        return false;
    const QString path = QFileInfo(folder + QLatin1Char('/') + name).canonicalFilePath();
    // Only a library that really lies in the Design folder (links resolved) is loaded.
    if (path.isEmpty() || !path.startsWith(folder + QLatin1Char('/')) || !QFileInfo(path).isFile())
        return false;
    QLibrary lib(path);
    if (!lib.load())
        return false;
    using CreateFn = void (*)(const TPluginLoginRecord*);
    auto fn = reinterpret_cast<CreateFn>(lib.resolve("CreateDLLForm"));
    if (!fn)
        return false;
    fn(&record);
    return true;
}
