/*
 * Turns the rights tables into a catalogue and maps modules and operations to characters of the
 * rights string. AddStandard and AddCarRepair feed the tables through AddItems, AddGroup and
 * AddPage; Rows then walks from a page to its groups and their modules, and attaches seven
 * operation characters to each row. The menus must be set before items are added, since captions
 * are resolved at that moment. The free functions keep no state and also supply the editor's
 * checks and messages.
 */
#include "uUserRightsRules.h"
#include <initializer_list>

namespace {

struct TCatalogueEntry
{
    int Module;
    const char* Caption;
};

struct TCatalogueGroup
{
    int GroupID;
    const char* Caption;
    int Page;
    std::initializer_list<int> Modules;
};

#include "uRightCatalogue.inc"

template<size_t N>
QVector<TRightItem> itemsOf(const TCatalogueEntry (&Entries)[N])
{
    QVector<TRightItem> out;
    out.reserve(int(N));
    for (const TCatalogueEntry& e : Entries)
        out.push_back({QString::fromUtf8(e.Caption), e.Module, 0});
    return out;
}

} // namespace

// An unresolved item carries a menu name as its caption. If the menus know it, the menu's caption
// replaces it, cut to 30 characters; if not, the item is kept as it is and Rows leaves it out.
void TRightCatalogue::AddItems(const QVector<TRightItem>& New)
{
    for (TRightItem it : New) {
        if (IsUnresolved(it)) {
            const int i = Menus.Names.indexOf(it.Caption.trimmed());
            if (i >= 0)
                it.Caption = Menus.Captions.value(i).left(30);
        }
        Items.push_back(it);
    }
}

// Merges by ID: modules are appended without a check for duplicates, and an empty caption keeps
// the old one.
void TRightCatalogue::AddGroup(int GroupID, const QString& Caption, const QList<int>& Modules)
{
    for (TGroup& g : Groups)
        if (g.GroupID == GroupID) {
            if (!Caption.isEmpty())
                g.Caption = Caption;
            g.Modules += Modules;
            return;
        }
    Groups.push_back({GroupID, Caption, Modules});
}

void TRightCatalogue::AddPage(int PageNo, const QList<int>& GroupIDs)
{
    for (TPage& p : Pages)
        if (p.PageNo == PageNo) {
            p.GroupIDs += GroupIDs;
            return;
        }
    Pages.push_back({PageNo, GroupIDs});
}

// Prefers the first resolved item and falls back to the last unresolved one: unresolved at 3 and
// resolved at 9 gives 9, unresolved at 3 and 7 gives 7, no entry gives -1.
int TRightCatalogue::FindItem(int Module) const
{
    int last = -1;
    for (int i = 0; i < Items.size(); ++i) {
        if (Items[i].Module != Module)
            continue;
        if (!IsUnresolved(Items[i]))
            return i;
        last = i;
    }
    return last;
}

// The pointer leads into Groups and may dangle after the next AddGroup.
const TGroup* TRightCatalogue::FindGroup(int GroupID) const
{
    for (const TGroup& g : Groups)
        if (g.GroupID == GroupID)
            return &g;
    return nullptr;
}

const TPage* TRightCatalogue::FindPage(int PageNo) const
{
    for (const TPage& p : Pages)
        if (p.PageNo == PageNo)
            return &p;
    return nullptr;
}

void TRightCatalogue::AddStandard(const QString& SerialNoTerm)
{
    QVector<TRightItem> items = itemsOf(kStandardItems);
    for (TRightItem& it : items)
        if (it.Module == 587)
            it.Caption = QStringLiteral("允许查看") + SerialNoTerm + QStringLiteral("明细");
    AddItems(items);
    for (const TCatalogueGroup& g : kStandardGroups)
        AddGroup(g.GroupID, QString::fromUtf8(g.Caption), QList<int>(g.Modules));
    for (int page = 1; page <= 4; ++page) {
        QList<int> ids;
        for (const TCatalogueGroup& g : kStandardGroups)
            if (g.Page == page)
                ids << g.GroupID;
        AddPage(page, ids);
    }
}

void TRightCatalogue::AddCarRepair()
{
    AddItems(itemsOf(kCarRepairItems));
    for (const TCatalogueGroup& g : kCarRepairGroups) {
        AddGroup(g.GroupID, QString::fromUtf8(g.Caption), QList<int>(g.Modules));
        AddPage(g.Page, {g.GroupID});
    }
}

QList<TRightRow> TRightCatalogue::Rows(int PageNo, int GroupID, const QString& Rights, const QStringList& PluginCaptions,
                                       const QList<int>& PluginModules) const
{
    QList<TRightRow> rows;
    const TPage* page = FindPage(PageNo);
    if (!page)
        return rows;
    for (int gid : page->GroupIDs) {
        if (GroupID != -1 && gid != GroupID)
            continue;
        const TGroup* g = FindGroup(gid);
        if (!g)
            continue;
        for (int m : g->Modules) {
            const int i = FindItem(m);
            if (i < 0 || IsUnresolved(Items[i]))
                continue;
            // One catalogue entry stands for the plugin rights and becomes a row per caption. The
            // two lists run in parallel; a caption with no number gets module 0.
            if (m == kPluginRightsModule) {
                for (int k = 0; k < PluginCaptions.size(); ++k) {
                    const int module = PluginModules.value(k);
                    rows.push_back({PluginCaptions[k], module, Items[i].Reserved, ModuleOps(Rights, module)});
                }
                continue;
            }
            rows.push_back({Items[i].Caption, m, Items[i].Reserved, ModuleOps(Rights, m)});
        }
    }
    return rows;
}

QString PadRights(const QString& Rights)
{
    return Rights.size() >= kRightsLength ? Rights : Rights + QString(kRightsLength - Rights.size(), QLatin1Char(' '));
}

// Returns seven characters in operation order. A position outside the string reads as a blank, so
// a short string needs no padding first.
QString ModuleOps(const QString& Rights, int Module)
{
    QString out;
    for (int k = 1; k <= 7; ++k) {
        const int p = RightPosition(Module, k);
        out += p >= 1 && p <= Rights.size() ? Rights.at(p - 1) : QLatin1Char(' ');
    }
    return out;
}

void SetRightBit(QString& Rights, int Module, int Operation, bool Value)
{
    const int p = RightPosition(Module, Operation);
    if (p < 1)
        return;
    // Grows a short string with blanks up to the position: length 10 and position 13 add three,
    // and then index 12 is written.
    if (Rights.size() < p)
        Rights += QString(p - Rights.size(), QLatin1Char(' '));
    Rights[p - 1] = Value ? QLatin1Char('1') : QLatin1Char('0');
}

// Missing characters count as off: 101 becomes 0101111.
QString InvertOps(const QString& Ops)
{
    QString out;
    for (int k = 0; k < 7; ++k)
        out += Ops.mid(k, 1) == QLatin1String("1") ? QLatin1Char('0') : QLatin1Char('1');
    return out;
}

bool HasRightsAdmin(const QString& Rights)
{
    return Rights.size() >= kRightsAdminPosition && Rights.at(kRightsAdminPosition - 1) == QLatin1Char('1');
}

QString RightsEditorCaption(const QString& UserName, bool Application)
{
    return QStringLiteral("用户【") + UserName + QStringLiteral("】") + (Application ? QStringLiteral("权限申请") : QStringLiteral("权限设置"));
}

// Empty parts are kept so that the index stays the page index; the trailing comma from
// JoinSavedSelection adds an empty last part that FillGroupLists does not read.
QStringList SplitSavedSelection(const QString& Saved) { return Saved.split(QLatin1Char(',')); }

QString JoinSavedSelection(const QStringList& Captions)
{
    QString out;
    for (const QString& c : Captions)
        out += c + QLatin1Char(',');
    return out;
}

// Reports the first failing check. The number tells OK_ButtonClick which field to focus: 0 reason,
// 1 audit box, 2 signature, 3 conclusion. Mode 2 has no check here.
TApplyCheck CheckApplication(int Mode, const QString& ApplyMemo, bool AuditPassed, const QString& AuditSign, const QString& AuditMemo)
{
    if (Mode == 1 && ApplyMemo.isEmpty())
        return {QStringLiteral("必须录入申请原因！"), 0};
    if (Mode == 3) {
        if (!AuditPassed)
            return {QStringLiteral("必须勾选[通过审核]并签字才能审核完成！"), 1};
        if (AuditSign.isEmpty())
            return {QStringLiteral("审核员必须签字,才能审核完成！"), 2};
        if (AuditMemo.isEmpty())
            return {QStringLiteral("审核结论不能为空！"), 3};
    }
    return {};
}

QString ApplicationOutcome(int Mode, bool Reached, int Result)
{
    // The server's refusals are told as such: they are no network trouble.
    if (Reached && Result == -5)
        return QStringLiteral("不能审核自己的权限申请！");
    if (Reached && Result == -4)
        return QStringLiteral("该申请单据已经审核通过！");
    if (Reached && Result == -10)
        return QStringLiteral("您没有使用此项功能的权限！");
    // Comes after the named refusals, so other nonzero codes land here, such as the -9 that
    // OK_ButtonClick starts with.
    if (!Reached || Result != 0)
        return QStringLiteral("权限申请失败,请检查网络是否连接正常！");
    return Mode == 3 ? QStringLiteral("权限审核成功，权限设置已经生效！") : QStringLiteral("权限申请成功，请等待审核员审核！");
}
