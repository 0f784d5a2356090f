/*
 * Builds the main window's menus and tool bars as plain data from compiled-in tables, then hides,
 * shows, re-captions and tags the items rule by rule. The constructor loads the standard tables,
 * lays the car-repair tables over them and assigns categories; the item map, its creation order
 * and the list of top menus are the state the methods then share. The rule methods change that
 * state in place, so their order matters: Tag 99 makes the rights pass leave an item alone, and
 * the empty-menu pass judges the visibility that earlier passes left.
 */
#include "uBarModel.h"
#include <QRegularExpression>
#include <QVariantMap>

namespace {

#include "uMenuRules.inc"

struct TItemRow
{
    const char* Name;
    const char* Caption;
    TBarKind Kind;
    const char* Rights;
    const char* Entry;
    const char* Args;
    int Bill;
    int Variant;
    bool Hidden;
};
struct TPairRow
{
    const char* A;
    const char* B;
};

// The table is filled by defining one macro and including the shared list. The tables below repeat
// this with macros of their own, so entries of the other kinds must expand to nothing here. A new
// column needs the same change in TItemRow, both item macros and fromRow.
const TItemRow kStdItems[] = {
#define BAR_ITEM(n, c, k, r, e, a, b, v, h) {n, c, k, r, e, a, b, v, h},
#include "uBarItems.inc"
};
const TItemRow kRzItems[] = {
#define BAR_ITEM_RZ(n, c, k, r, e, a, b, v, h) {n, c, k, r, e, a, b, v, h},
#include "uBarItems.inc"
};
const TPairRow kSubs[] = {
#define BAR_SUB(n, c) {n, c},
#include "uBarItems.inc"
};
const TPairRow kRzSubs[] = {
#define BAR_SUB_RZ(n, c) {n, c},
#include "uBarItems.inc"
};
const TPairRow kLinks[] = {
#define BAR_LINK(p, c) {p, c},
#include "uBarItems.inc"
};
const TPairRow kRzLinks[] = {
#define BAR_LINK_RZ(p, c) {p, c},
#include "uBarItems.inc"
};
const char* const kTop[] = {
#define BAR_TOP(n) n,
#include "uBarItems.inc"
};
const char* const kRzTop[] = {
#define BAR_TOP_RZ(n) n,
#include "uBarItems.inc"
};

QString S(const char* t) { return QString::fromUtf8(t); }

// Gives the module numbers in the order written: "438+541" becomes 438 and 541. An empty text or
// "-" gives an empty list, which means no check, and a part that is not a number becomes 0.
QList<int> parseRights(const QString& r)
{
    QList<int> out;
    if (r.isEmpty() || r == QLatin1String("-"))
        return out;
    for (const QString& p : r.split(QLatin1Char('+')))
        out << p.trimmed().toInt();
    return out;
}

// Customising category by top-level menu.
QString categoryOf(const QString& top)
{
    static const QHash<QString, QString> cats{
        {"menu_qn_001", "基本信息(B)"}, {"menu_qn_002", "进销存(J)"}, {"menu_qn_003", "进销存(J)"},
        {"menu_rz_3001", "进销存(J)"},  {"menu_rz_2001", "进销存(J)"}, {"menu_rz_4001", "进销存(J)"},
        {"menu_qn_004", "连锁配送(P)"}, {"menu_qn_005", "财务(A)"},    {"menu_qn_006", "工资(W)"},
        {"menu_qn_008", "会员卡(K)"},   {"menu_qn_286", "客户关系(C)"}, {"menu_qn_007", "信息中心(X)"},
        {"menu_qn_009", "系统(S)"},     {"menu_qn_010", "帮助(H)"},
    };
    return cats.value(top, QStringLiteral("默认"));
}

// Takes the array by reference, so the length comes from its type; a bare pointer does not compile
// instead of giving a wrong count.
template<class T, size_t N>
constexpr size_t countOf(const T (&)[N])
{
    return N;
}

} // namespace

// The standard data goes in first, because the car-repair step decides row by row whether to
// re-caption, replace or add by looking at what is already there. Tags and categories come last,
// once the final menu tree is known.
TBarModel::TBarModel(bool CarRepair) : m_rz(CarRepair)
{
    // Category stays empty here; the marking pass at the end fills only categories that are still
    // empty.
    auto fromRow = [](const TItemRow& r) {
        TBarItem it;
        it.Name = S(r.Name);
        it.Caption = S(r.Caption);
        it.Kind = r.Kind;
        it.Rights = parseRights(S(r.Rights));
        it.Entry = S(r.Entry);
        it.Args = S(r.Args);
        it.BillType = r.Bill;
        it.Variant = r.Variant < 0 ? 0 : r.Variant;
        it.Visible = r.Hidden ? ivNever : ivAlways;
        return it;
    };
    for (const TItemRow& r : kStdItems)
        add(fromRow(r));
    // Sub-menu rows follow the commands, so a name found in both tables ends up as a sub-menu.
    for (const TPairRow& s : kSubs) {
        TBarItem it;
        it.Name = S(s.A);
        it.Caption = S(s.B);
        it.Kind = BK_SubMenu;
        it.Category = QStringLiteral("Menus");
        add(it);
    }
    for (const TPairRow& l : kLinks)
        m_items[S(l.A)].Children << S(l.B);
    for (const char* t : kTop)
        m_top << S(t);
    // Items hidden in the form design.
    for (const TItemRow& r : kStdItems)
        if (r.Hidden)
            m_items[S(r.Name)].Visible = ivNever;
    if (m_rz) {
        for (const TItemRow& r : kRzItems) {
            const QString name = S(r.Name);
            // A row without a command, for a known name, changes the caption and nothing else.
            if (r.Kind == BK_None && m_items.contains(name)) {
                m_items[name].Caption = S(r.Caption);   // a re-captioned standard item or sub-menu
                continue;
            }
            TBarItem it = fromRow(r);
            // The row brings its own command, rights and caption, while visibility and links are
            // taken over from the standard item, so the row's Hidden flag has no effect in this
            // case.
            if (m_items.contains(name)) {   // a standard item whose command this window re-points
                it.Visible = m_items[name].Visible;
                it.Children = m_items[name].Children;
                m_items[name] = it;
            } else {
                add(it);
            }
        }
        for (const TPairRow& s : kRzSubs) {
            const QString name = S(s.A);
            if (!m_items.contains(name)) {
                TBarItem it;
                it.Name = name;
                it.Kind = BK_SubMenu;
                it.Category = QStringLiteral("Menus");
                add(it);
            }
            m_items[name].Caption = S(s.B);
        }
        // The window lays its menus out anew: each parent it names takes its own link list.
        QSet<QString> relaid;
        for (const TPairRow& l : kRzLinks) {
            const QString p = S(l.A);
            // The standard links are dropped at the first row for a parent and not again: with the
            // rows A-B and A-C, the set stops the second row from erasing B. Parents without a row
            // keep their standard links.
            if (!relaid.contains(p)) {
                relaid.insert(p);
                if (!m_items.contains(p)) {
                    TBarItem it;
                    it.Name = p;
                    it.Kind = BK_SubMenu;
                    it.Category = QStringLiteral("Menus");
                    add(it);
                }
                // The parent may have been a plain command in the standard window; hideEmpty looks
                // at the links of sub-menus only.
                m_items[p].Kind = BK_SubMenu;
                m_items[p].Children.clear();
            }
            m_items[p].Children << S(l.B);
        }
        m_top.clear();
        for (const char* t : kRzTop)
            m_top << S(t);
        // The standard trade, extended-business and distribution menus are not linked here
        // and are marked not visible; neither is the customised navigation item.
        for (const char* n : {"menu_qn_002", "menu_qn_003", "menu_qn_004", "menu_qn_CustomWeb"})
            if (m_items.contains(S(n)))
                m_items[S(n)].Visible = ivNever;
    }
    // Items the rights editor always offers.
    for (const char* n : {"menu_qn_452", "menu_qn_457", "menu_qn_461"})
        if (TBarItem* it = Item(S(n)))
            it->Tag = 88;
    // Categories follow the top-level menu that holds an item.
    std::function<void(const QString&, const QString&)> mark = [&](const QString& name, const QString& cat) {
        // The first top menu that reaches an item gives its category, so one linked under both
        // menu_qn_002 and menu_qn_005 follows whichever comes first in m_top. The walk keeps no
        // visited set, so the links must not form a loop.
        TBarItem& it = m_items[name];
        if (it.Kind != BK_SubMenu && it.Category.isEmpty())
            it.Category = cat;
        for (const QString& c : it.Children)
            mark(c, cat);
    };
    for (const QString& t : m_top)
        mark(t, categoryOf(t));
    // Items that no top menu reaches get the general category.
    for (TBarItem& it : m_items)
        if (it.Category.isEmpty())
            it.Category = QStringLiteral("默认");
}

// A repeated name replaces the data but keeps its first place in m_order, so the order list holds
// no duplicates.
void TBarModel::add(const TBarItem& it)
{
    if (!m_items.contains(it.Name))
        m_order << it.Name;
    m_items.insert(it.Name, it);
}

// Null for an unknown name, which lets Hide, Show and SetCaption skip names this window does not
// have. The pointer leads into the hash, so do not hold it across an insertion.
TBarItem* TBarModel::Item(const QString& Name)
{
    auto it = m_items.find(Name);
    return it == m_items.end() ? nullptr : &it.value();
}

const TBarItem* TBarModel::Item(const QString& Name) const
{
    auto it = m_items.constFind(Name);
    return it == m_items.constEnd() ? nullptr : &it.value();
}

// Both variants hold fourteen names. BeginGroupItems refers to members of these lists, so change
// the two together.
QStringList TBarModel::QuickToolBar() const
{
    if (m_rz)
        return {"menu_qn_303", "menu_qn_305", "menu_qn_243", "menu_qn_297", "menu_qn_24", "menu_qn_27", "menu_qn_50",
                "menu_qn_36",  "menu_qn_35",  "menu_qn_46",  "menu_qn_43",  "menu_qn_103", "menu_qn_139", "menu_qn_44"};
    return {"menu_qn_303", "menu_qn_305", "menu_qn_243", "menu_qn_297", "menu_qn_24",  "menu_qn_27", "menu_qn_50",
            "menu_qn_64",  "menu_qn_36",  "menu_qn_46",  "menu_qn_45",  "menu_qn_364", "menu_qn_365", "menu_qn_44"};
}

QStringList TBarModel::RetailToolBar() const
{
    // The car-repair item goes in before menu_qn_179, which begins the next group, and so closes
    // the first group.
    QStringList l{"menu_qn_299", "menu_qn_300", "menu_qn_711"};
    if (m_rz)
        l << "menu_rz_4002";
    l << QStringList{"menu_qn_179", "menu_qn_556", "menu_qn_557", "menu_qn_558", "menu_qn_488",
                     "menu_qn_341", "menu_qn_389", "menu_qn_30",  "menu_qn_44"};
    return l;
}

QStringList TBarModel::BeginGroupItems(const QString& Bar) const
{
    if (Bar == QLatin1String("零售工具栏"))
        return {"menu_qn_179", "menu_qn_488", "menu_qn_30"};
    if (m_rz)
        return {"menu_qn_243", "menu_qn_24", "menu_qn_43", "menu_qn_139"};
    return {"menu_qn_243", "menu_qn_24", "menu_qn_364", "menu_qn_44"};
}

// In the car-repair window menu_qn_303 leads to menu_rz_3307; a name outside the table leads to
// itself.
QString TBarModel::ToolBarTarget(const QString& Name) const
{
    if (!m_rz)
        return Name;
    static const QHash<QString, QString> re{{"menu_qn_303", "menu_rz_3307"},
                                            {"menu_qn_243", "menu_rz_3201"},
                                            {"menu_qn_299", "menu_rz_3601"},
                                            {"menu_qn_300", "menu_rz_3602"}};
    return re.value(Name, Name);
}

// A menu A with the links B and C yields B, C, A. A name enters the seen set before its links are
// followed, so an item linked twice appears once, at its first place, and a loop in the links
// still ends.
QStringList TBarModel::MainMenuItemsDepthFirst() const
{
    QStringList out;
    QSet<QString> seen;
    std::function<void(const QString&)> walk = [&](const QString& n) {
        const TBarItem* it = Item(n);
        if (!it || seen.contains(n))
            return;
        seen.insert(n);
        for (const QString& c : it->Children)
            walk(c);
        out << n;
    };
    for (const QString& t : m_top)
        walk(t);
    return out;
}

void TBarModel::Hide(const QString& Name)
{
    if (TBarItem* it = Item(Name))
        it->Visible = ivNever;
}

void TBarModel::Show(const QString& Name)
{
    if (TBarItem* it = Item(Name))
        it->Visible = ivAlways;
}

void TBarModel::SetCaption(const QString& Name, const QString& Caption)
{
    if (TBarItem* it = Item(Name))
        it->Caption = Caption;
}

bool TBarModel::IsVisible(const QString& Name) const
{
    const TBarItem* it = Item(Name);
    return it && it->Visible == ivAlways;
}

static void hideAll(TBarModel& m, const char* const* names, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        m.Hide(QString::fromUtf8(names[i]));
}
#define HIDE_ALL(m, arr) hideAll(m, arr, countOf(arr))

// Apart from two or three captions this pass only hides. Mode 'm' takes the store list and the
// shop list, 'j' the shop list alone, and the other modes the head list, to which 'c' and 'y' add
// one list each. ApplyMenuRights can undo these hides unless the items are tagged 99 in between.
void TBarModel::SetupModeMenus(QChar RunMode)
{
    const char r = RunMode.toLatin1();
    HIDE_ALL(*this, kModeAlwaysHidden);
    if (r == 'm')
        HIDE_ALL(*this, kModeStoreHidden);
    if (r == 'j' || r == 'm') {
        HIDE_ALL(*this, kModeShopHidden);
        SetCaption(QStringLiteral("menu_qn_546"), QStringLiteral("配送计划单提取(协配)"));
        SetCaption(QStringLiteral("menu_qn_452"), QStringLiteral("配送入库单(协配)"));
    } else {
        HIDE_ALL(*this, kModeHeadHidden);
    }
    if (r == 'c')
        HIDE_ALL(*this, kModeQueryHidden);
    if (r == 'y')
        HIDE_ALL(*this, kModeCloudHidden);
    if (!m_rz)
        return;
    if (r == 'j' || r == 'm') {
        HIDE_ALL(*this, kRzShopHidden);
        if (r == 'm')
            HIDE_ALL(*this, kRzStoreHidden);
    } else {
        HIDE_ALL(*this, kRzHeadHidden);
        SetCaption(QStringLiteral("menu_rz_3C01"), QStringLiteral("门店请货单提取"));
    }
}

QStringList TBarModel::HiddenEditionCaptions()
{
    QStringList l;
    for (const char* c : kListBox_P_RZ)
        l << QString::fromUtf8(c);
    return l;
}

// Matches on the caption, ignoring case, and not on the name. It therefore sees captions as
// earlier rules left them, with any "&" still inside, and a re-captioning placed before this pass
// can change what it hides.
void TBarModel::SetupEditionMenus()
{
    if (!m_rz)
        return;
    Hide(QStringLiteral("menu_qn_471"));
    const QStringList caps = HiddenEditionCaptions();
    for (TBarItem& it : m_items)
        for (const QString& c : caps)
            if (it.Caption.compare(c, Qt::CaseInsensitive) == 0) {
                it.Enabled = false;
                it.Visible = ivNever;
            }
}

void TBarModel::SetupMenuLook()
{
    HIDE_ALL(*this, kLookHidden);
    if (m_rz)
        HIDE_ALL(*this, kRzLookHidden);
}

// Makes the current hiding last: with 99 as Value, ShowMenuByRight skips these items from then on.
// Hidden items outside the main menu get no tag.
void TBarModel::MarkNeverShown(int Value)
{
    for (const QString& n : MainMenuItemsDepthFirst()) {
        TBarItem& it = m_items[n];
        if (it.Visible == ivNever)
            it.Tag = Value;
    }
}

// With SysConfig(17) off, menu_qn_366 and menu_qn_368 get ivNever together with Tag 99, so a right
// cannot bring them back. A switch that is on leaves its items as they are and clears no tag set
// before.
void TBarModel::SetupIndustryMenus(const std::function<bool(int)>& SysConfig, bool UseVocation)
{
    auto forGood = [this](const QString& n) {
        if (TBarItem* it = Item(n)) {
            it->Visible = ivNever;
            it->Tag = 99;
        }
    };
    // No apparel trade and no drug supervision in this edition.
    for (const char* n : {"menu_qn_VQ001", "menu_qn_VQ002", "menu_qn_VQ003", "menu_qn_VQ005", "menu_qn_VQ006",
                          "menu_qn_VQ010", "menu_qn_609", "menu_qn_716", "menu_qn_718", "menu_qn_719", "menu_qn_720"})
        forGood(QString::fromUtf8(n));
    // The links are marked one by one, because the rights pass looks at an item's own Tag and not
    // at its parent's.
    if (const TBarItem* rank = Item(QStringLiteral("menu_qn_VQ010")))
        for (const QString& c : rank->Children)
            forGood(c);
    if (!SysConfig(17)) {
        forGood(QStringLiteral("menu_qn_366"));
        forGood(QStringLiteral("menu_qn_368"));
    }
    if (!SysConfig(23))
        forGood(QStringLiteral("menu_qn_443"));
    if (!SysConfig(163)) {
        forGood(QStringLiteral("menu_qn_360"));
        forGood(QStringLiteral("menu_qn_362"));
    }
    if (UseVocation) {
        TBarItem* it = Item(QStringLiteral("menu_qn_462"));
        if (it && it->Tag != 99)
            it->Visible = ivAlways;
    }
}

// Works both ways: an item hidden by an earlier rule comes back when the right is held, unless its
// Tag is 99.
void TBarModel::ShowMenuByRight(const QString& Name, int Module, const std::function<bool(int)>& ViewRight)
{
    TBarItem* it = Item(Name);
    if (!it || it->Tag == 99)
        return;
    it->Visible = ViewRight(Module) ? ivAlways : ivNever;
}

// Car-repair pairs follow the standard ones and ApplyMenuRights goes through them in order, so for
// an item named twice the last pair decides.
QList<QPair<QString, int>> TBarModel::RightPairs() const
{
    QList<QPair<QString, int>> out;
    for (const TMenuRight& p : kStdRights)
        out << qMakePair(QString::fromUtf8(p.Item), p.Module);
    if (m_rz)
        for (const TMenuRight& p : kRzRights)
            out << qMakePair(QString::fromUtf8(p.Item), p.Module);
    return out;
}

void TBarModel::ApplyMenuRights(const std::function<bool(int)>& ViewRight)
{
    for (const auto& p : RightPairs())
        ShowMenuByRight(p.first, p.second, ViewRight);
}

// Tells the parent whether this item counts as shown. A sub-menu is judged after its links, so
// emptiness rises: if B is the one link of A and everything in B is hidden, B goes first and then
// A. A sub-menu tagged 99 keeps its state, but its links are still judged.
bool TBarModel::hideEmpty(const QString& Name)
{
    TBarItem* it = Item(Name);
    if (!it)
        return false;
    if (it->Kind == BK_SubMenu) {
        bool any = it->ExtraEntries > 0;
        // The recursive call stands to the left of the "or"; the other way round, the first shown
        // link would keep the later ones from being judged.
        for (const QString& c : it->Children)
            any = hideEmpty(c) || any;
        if (it->Tag != 99)
            it->Visible = any ? ivAlways : ivNever;
    }
    return it->Visible == ivAlways;
}

// Set the count before HideEmptySubMenus runs; afterwards it has no effect until the next run.
void TBarModel::SetExtraEntries(const QString& Name, int Count)
{
    if (TBarItem* it = Item(Name))
        it->ExtraEntries = Count;
}

void TBarModel::HideEmptySubMenus(QChar RunMode)
{
    if (RunMode == QLatin1Char('p'))
        return;
    for (const QString& t : m_top)
        hideEmpty(t);
}

// Show and Hide ignore Tag and rights, so this pass overrides both when it comes after them. Modes
// other than 'j' and 'm' leave menu_qn_208 and menu_qn_540 alone.
void TBarModel::UpdateShopMenus(QChar RunMode, bool Administrator, int PosMode)
{
    if (RunMode == QLatin1Char('j') || RunMode == QLatin1Char('m')) {
        if (!Administrator) {
            Show(QStringLiteral("menu_qn_208"));
            Hide(QStringLiteral("menu_qn_540"));
        } else {
            Hide(QStringLiteral("menu_qn_208"));
            Show(QStringLiteral("menu_qn_540"));
        }
    }
    if (PosMode == 1)
        for (const char* n : {"menu_qn_438", "menu_qn_440", "menu_qn_439"})
            Hide(QString::fromUtf8(n));
}

void TBarModel::ApplyPositionWord(const QString& PosName)
{
    SetCaption(QStringLiteral("menu_qn_438"), PosName + QStringLiteral("资料"));
    SetCaption(QStringLiteral("menu_qn_440"), PosName + QStringLiteral("容量"));
    SetCaption(QStringLiteral("menu_qn_442"), PosName + QStringLiteral("调拨单"));
    SetCaption(QStringLiteral("menu_qn_441"), PosName + QStringLiteral("调整单统计"));
    SetCaption(QStringLiteral("menu_qn_439"), PosName + QStringLiteral("图形查询"));
}

// Splits first and gives each part its type afterwards: 5, "a,b", — becomes the number 5, the text
// a,b and an invalid QVariant. A blank text gives no arguments, but an empty part between two
// commas still takes a place, so later arguments keep their position.
QVariantList ParseEntryArgs(const QString& Args)
{
    QVariantList out;
    if (Args.trimmed().isEmpty())
        return out;
    // Split at commas outside quotes.
    QStringList parts;
    QString cur;
    QChar quote;
    for (const QChar ch : Args) {
        // A null quote means outside quotes. Inside, commas and the other kind of quote are plain
        // text, and the quotes stay in the part because the typing step below needs them.
        if (!quote.isNull()) {
            cur += ch;
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            cur += ch;
        } else if (ch == QLatin1Char(',')) {
            parts << cur.trimmed();
            cur.clear();
        } else {
            cur += ch;
        }
    }
    parts << cur.trimmed();
    static const QRegularExpression billFilter(QStringLiteral("^filter of bill type (\\d+)$"));
    for (const QString& p : parts) {
        // Numbers are tried with the quotes still on, so a bare 5 becomes an int while '5' stays a
        // text.
        bool ok = false;
        const int n = p.toInt(&ok);
        if (ok)
            out << n;
        else if (p.size() >= 2 && p.startsWith(QLatin1Char('\'')) && p.endsWith(QLatin1Char('\'')))
            out << QVariant::fromValue(p.mid(1, p.size() - 2));
        else if (p.size() >= 2 && p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')))
            out << p.mid(1, p.size() - 2);
        else if (p == QStringLiteral("—"))
            out << QVariant();
        else if (p == QLatin1String("filter of all bill types"))
            out << QVariantMap{{QStringLiteral("BillType"), 0}};
        else if (auto m = billFilter.match(p); m.hasMatch())
            out << QVariantMap{{QStringLiteral("BillType"), m.captured(1).toInt()}};
        else   // a session value the runner resolves (account ids, the company id)
            out << QVariantMap{{QStringLiteral("Value"), p}};
    }
    return out;
}

// Entry i of one list belongs to entry i of the other. Plain mode offers a Tag 88 item even when
// it is hidden; application mode leaves out just the hidden items tagged 99.
void TBarModel::RightMenuList(bool Application, QStringList& Names, QStringList& Captions) const
{
    Names.clear();
    Captions.clear();
    for (const QString& n : m_order) {
        const TBarItem& it = m_items[n];
        const bool take = Application ? !(it.Tag == 99 && it.Visible != ivAlways) : ((it.Tag >= 0 && it.Visible == ivAlways) || it.Tag == 88);
        if (!take)
            continue;
        Names << it.Name;
        Captions << QString(it.Caption).remove(QLatin1Char('&'));
    }
}
