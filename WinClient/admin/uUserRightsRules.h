#pragma once
// The rights string and the catalogue the rights editor shows, without widgets: the layout of the
// string (module × 7 + operation), the padding to 9100 characters, the items, groups and pages of
// the standard and the car-repair catalogue, how a menu item's caption replaces an item's name,
// which item of a module wins, the rows of a group and the edits of a row.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

constexpr int kRightsLength = 9100;   // modules up to 1299
constexpr int kRightsAdminPosition = 4019;   // module 574 operation 1: "权限管理"
constexpr int kPluginRightsModule = 1000;    // "自定义报表权限": one row per plug-in

struct TRightItem
{
    QString Caption;   // a fixed caption, or a bar item's name ("m…") until resolved
    int Module = 0;
    int Reserved = 0;
};

struct TGroup
{
    int GroupID = 0;
    QString Caption;
    QList<int> Modules;
};

struct TPage
{
    int PageNo = 0;
    QList<int> GroupIDs;
};

// The bar items the editor may offer: names and captions (accelerator marks removed) at the same
// index.
struct TRightMenuList
{
    QStringList Names, Captions;
};

// One row of a rights grid.
struct TRightRow
{
    QString Caption;
    int Module = 0;
    int Reserved = 0;
    QString Ops;   // the seven characters of the module
};

class TRightCatalogue
{
public:
    QVector<TRightItem> Items;
    QVector<TGroup> Groups;
    QVector<TPage> Pages;
    TRightMenuList Menus;

    // Appends items; a caption naming a bar item of the menu list takes its caption (30 characters).
    void AddItems(const QVector<TRightItem>& New);
    // Creates the group, or appends to it (a given caption replaces the old one).
    void AddGroup(int GroupID, const QString& Caption, const QList<int>& Modules);
    void AddPage(int PageNo, const QList<int>& GroupIDs);
    // The entry of a module: the first resolved one, else the last (unresolved); -1 when none.
    int FindItem(int Module) const;
    const TGroup* FindGroup(int GroupID) const;
    const TPage* FindPage(int PageNo) const;

    static bool IsUnresolved(const TRightItem& Item) { return Item.Caption.startsWith(QLatin1Char('m')); }

    // The standard catalogue (289 items, groups 0 to 18, pages 1 to 4) and the car-repair
    // additions on top of it.
    void AddStandard(const QString& SerialNoTerm);
    void AddCarRepair();

    // The rows of one group (or, GroupID -1, of every group of the page): modules without a
    // resolved caption are left out; module 1000 gives one row per plug-in caption.
    QList<TRightRow> Rows(int PageNo, int GroupID, const QString& Rights, const QStringList& PluginCaptions,
                          const QList<int>& PluginModules) const;
};

// The string padded with blanks to at least 9100 characters.
QString PadRights(const QString& Rights);
// Position (1-based) of a module's operation.
inline int RightPosition(int Module, int Operation) { return Module * 7 + Operation; }
// The seven characters of a module (blanks past the end).
QString ModuleOps(const QString& Rights, int Module);
// Writes '1' or '0' at the module's operation; the string grows with blanks when needed.
void SetRightBit(QString& Rights, int Module, int Operation, bool Value);
// Double click on the caption: each of the seven operations inverted ('1' → '0', else '1').
QString InvertOps(const QString& Ops);
// Whether the rights string grants the administration of rights ("权限管理").
bool HasRightsAdmin(const QString& Rights);

// The editor's caption: "用户【" + name + "】" + "权限设置" / "权限申请".
QString RightsEditorCaption(const QString& UserName, bool Application);

// The saved group selection per page, "a,b,c,d," under key <account set>_SELECT.
QStringList SplitSavedSelection(const QString& Saved);
QString JoinSavedSelection(const QStringList& Captions);

// The checks of "确定" in the application modes: empty when it may go on, else the message and
// which control takes the focus (0 reason, 1 audit state, 2 signature, 3 conclusion).
struct TApplyCheck
{
    QString Message;
    int Focus = -1;
};
TApplyCheck CheckApplication(int Mode, const QString& ApplyMemo, bool AuditPassed, const QString& AuditSign,
                             const QString& AuditMemo);
// The message after SaveRightApplication.
QString ApplicationOutcome(int Mode, bool Reached, int Result);
