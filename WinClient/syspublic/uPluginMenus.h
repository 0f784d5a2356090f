#pragma once
// Plug-in and custom-report menus: every INI file under the program folder's "Design" folder
// becomes one menu entry, a plug-in module when it names a library in section "模块", else a
// user-defined report. A plug-in library is loaded only from the "Design" folder, by our loader,
// and its "CreateDLLForm" receives the login record below.
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstddef>
#include <cstdint>
#include <functional>

class QMenu;
class QObject;
class QWidget;

// The right module of plug-in entry i is kPluginModuleBase + i, its menu Tag and its rights row
// alike; the modules 1001 … 1014 of the car-repair forms lie below them.
constexpr int kPluginModuleBase = 1100;
extern QVector<quint16> PluginMenuTags;   // entry i: the Tag of the i-th entry (kPluginModuleBase + i)
extern QStringList PluginDllNames;        // entry i: its library file, empty for a report
extern QString PluginRightList;           // captions in the rights list, CR LF between
extern QVector<int> PluginRightModules;   // the right module of each caption of PluginRightList

// The login record handed to a plug-in, laid out for 64-bit builds (packed, no padding):
//   offset   0, 8 bytes:   the host application object (QApplication*)
//   offset   8, 101 bytes: short string (length byte + up to 100 bytes): database name of the account set
//   offset 109, 101 bytes: short string (up to 100): the account set's name as listed at login
//   offset 210, 31 bytes:  short string (up to 30): the operator's id
//   offset 241, 101 bytes: short string (up to 100): the operator's name
//   size 342. Texts are GBK bytes, cut to the capacity at a whole character.
#pragma pack(push, 1)
struct TPluginLoginRecord
{
    void* Application;
    unsigned char DBName[101];
    unsigned char AccountSetName[101];
    unsigned char OperatorID[31];
    unsigned char OperatorName[101];
};
#pragma pack(pop)
static_assert(sizeof(TPluginLoginRecord) == 342, "plug-in login record layout");
static_assert(offsetof(TPluginLoginRecord, DBName) == 8 && offsetof(TPluginLoginRecord, AccountSetName) == 109
                  && offsetof(TPluginLoginRecord, OperatorID) == 210 && offsetof(TPluginLoginRecord, OperatorName) == 241,
              "plug-in login record offsets");

// Fills a record from the session's texts.
TPluginLoginRecord MakePluginLoginRecord(const QString& dbName, const QString& accountSetName, const QString& operatorId,
                                         const QString& operatorName);
// A short string field's text.
QString PluginShortString(const unsigned char* field);

// Builds one menu entry (a QAction named "DesignMenu_" + folder + n, Tag property kPluginModuleBase + n) per
// INI file under the program folder's `folderName`, in libraryMenu when it names a library, else
// in reportMenu. A missing folder is created and gives no entries.
void LoadPluginMenus(QWidget* owner, QMenu* reportMenu, QMenu* libraryMenu, bool append,
                     const std::function<void(QObject* sender)>& onClick, const QString& folderName);

// The library file a plug-in entry names ("X.dll" is "libX.so"), as it really lies in the
// program folder's "Design": only a plain file name, a regular file inside the folder (links
// resolved), file and folder owned by this user or root and writable by no one else. Empty, with
// the reason in *why, for anything else.
QString PluginLibraryFile(const QString& dllName, QString* why = nullptr);

// Loads the library of plug-in entry `index` (PluginLibraryFile) and calls its "CreateDLLForm"
// with the record. The library stays loaded for the program's run; each load is in the work log.
// False, with the reason in *why, when the library is refused, does not load or lacks the export.
bool OpenPluginModule(int index, const TPluginLoginRecord& record, QString* why = nullptr);
