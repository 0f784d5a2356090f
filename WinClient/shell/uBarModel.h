#pragma once
// The main window's bar items as plain data: every command with its caption, customising
// category, visibility, Tag, right modules and command, the sub-menu tree of the main menu and
// the links of the two tool bars. The visibility rules (run mode, edition, look, industry and
// configuration, rights, empty sub-menus) work on this model without any widget, so tests run
// them directly; the main window mirrors the model into its menus and tool bars.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

enum TBarKind { BK_None, BK_Form, BK_Bill, BK_Direct, BK_Special, BK_SubMenu };
enum TBarVisible { ivNever, ivInCustomizing, ivAlways };

struct TBarItem
{
    QString Name;        // menu_qn_… / menu_rz_…
    QString Caption;
    QString Category;    // customising category of the bar manager
    TBarKind Kind = BK_None;
    QList<int> Rights;   // view-right modules checked one after the other; empty: no check
    QString Entry;       // entry procedure of another subsystem, or the special command's name
    QString Args;        // its arguments as the command tables write them
    int BillType = 0;
    int Variant = 0;
    TBarVisible Visible = ivAlways;
    bool Enabled = true;
    int Tag = 0;
    QStringList Children;   // sub-menus: the names of their links, in order
    int ExtraEntries = 0;   // sub-menus: entries added at run time (plug-ins, reports)
};

struct TMenuRight
{
    const char* Item;
    int Module;
};

class TBarModel
{
public:
    // The standard window's items; with CarRepair the car-repair window's items, captions,
    // commands and menu layout on top.
    explicit TBarModel(bool CarRepair);

    bool CarRepair() const { return m_rz; }
    TBarItem* Item(const QString& Name);
    const TBarItem* Item(const QString& Name) const;
    const QStringList& ItemNames() const { return m_order; }   // in creation order
    const QStringList& MainMenu() const { return m_top; }       // the main-menu bar's links
    QStringList QuickToolBar() const;                           // "快捷工具栏"
    QStringList RetailToolBar() const;                          // "零售工具栏"
    QStringList BeginGroupItems(const QString& Bar) const;      // tool-bar links that begin a group
    // For tool-bar links that run another item's command (car-repair window).
    QString ToolBarTarget(const QString& Name) const;
    // Every item reachable from the main menu, children before their sub-menu.
    QStringList MainMenuItemsDepthFirst() const;

    void Hide(const QString& Name);
    void Show(const QString& Name);
    void SetCaption(const QString& Name, const QString& Caption);
    // Entries a sub-menu holds besides its links (the plug-in menus): it is never empty then.
    void SetExtraEntries(const QString& Name, int Count);
    bool IsVisible(const QString& Name) const;

    // ---- the visibility rules, in the order the window applies them ----
    void SetupModeMenus(QChar RunMode);
    void SetupEditionMenus();
    void SetupMenuLook();
    void MarkNeverShown(int Value);
    void SetupIndustryMenus(const std::function<bool(int)>& SysConfig, bool UseVocation);
    void ShowMenuByRight(const QString& Name, int Module, const std::function<bool(int)>& ViewRight);
    void ApplyMenuRights(const std::function<bool(int)>& ViewRight);
    void HideEmptySubMenus(QChar RunMode);
    // Status-bar pass: shop menus by operator, position menus by position mode.
    void UpdateShopMenus(QChar RunMode, bool Administrator, int PosMode);
    // Position captions of the account set's position word.
    void ApplyPositionWord(const QString& PosName);

    // Bars the mode leaves: mode 'p' keeps only the retail bar, the others drop it.
    bool HasMainMenuBar(QChar RunMode) const { return RunMode != QLatin1Char('p'); }

    // The captions the car-repair edition hides.
    static QStringList HiddenEditionCaptions();
    // The bar items the rights editor offers, names and captions without "&": plain mode those
    // with Tag >= 0 shown now plus the Tag 88 items; application mode every item shown now or
    // hidden by a rule that is not for good (Tag 99 and not shown).
    void RightMenuList(bool Application, QStringList& Names, QStringList& Captions) const;
    // Every (item, module) pair of the rights pass.
    QList<QPair<QString, int>> RightPairs() const;

private:
    void add(const TBarItem& it);
    bool hideEmpty(const QString& Name);
    bool m_rz;
    QHash<QString, TBarItem> m_items;
    QStringList m_order;
    QStringList m_top;
};

// Arguments of an entry as the command tables write them: numbers, 'c' letters, "texts", a dash
// for nothing, names of account ids, "filter of bill type N" / "filter of all bill types".
QVariantList ParseEntryArgs(const QString& Args);
