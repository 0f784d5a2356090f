/*
 * Holds the look settings shared by the forms, restyles a form's grids from them, places the form
 * on the screen and maximises it when it sits in an MDI sub-window. The rest turns a hidden
 * toolbar into a row of buttons: BuildBottomButtons makes a twin for each toolbar item,
 * LayoutBottomButtons places the twins from the right edge, and SyncBottomButton copies later
 * changes of an item to its twin. Twins and items find each other by object name, so the prefixes
 * "bb_" and "PopMenu_" tie these methods together. ReadLookSettings has to run before a form is
 * created for that form to get the user's settings, because RestyleGrid reads the globals at the
 * moment it is called.
 */
#include "uBaseForm.h"
#include "uDialogButtons.h"
#include <QCoreApplication>
#include <QPushButton>
#include "uIniFile.h"
#include "uLocalSettings.h"
#include "uMathPublic.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QActionEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <algorithm>

// These values hold until ReadLookSettings replaces them, and they match the defaults it passes
// for missing keys. QuickBarVisible is the exception: it is not read there, yet FormCreate uses it
// for placement.
bool GridUseZebra = true;
bool GridUseCurrency = false;
bool GridUseFixDecimal = false;
QColor GridBodyColor = QColor(Qt::white);
QColor GridFooterColor = TColorToQColor(0xF5EFF0);
QColor GridZebraColor = TColorToQColor(0xFFFBFB);
int EditFlatStyle = 0;
bool AutoMaxWindows = true;
bool QuickBarVisible = false;
int ToolShowMode = 0;
bool NoBaseTree = false;

// Case and surrounding blanks do not matter. A known colour name wins, then "$" with one to eight
// hexadecimal digits; an unknown name, an empty text or a bad digit gives Default.
QColor ColorFromText(const QString& Text, const QColor& Default)
{
    static const QHash<QString, QColor> names{
        {QStringLiteral("clwindow"), QColor(Qt::white)},     {QStringLiteral("clwhite"), QColor(Qt::white)},
        {QStringLiteral("clblack"), QColor(Qt::black)},      {QStringLiteral("clbtnface"), QColor(0xF0, 0xF0, 0xF0)},
        {QStringLiteral("clsilver"), QColor(0xC0, 0xC0, 0xC0)}, {QStringLiteral("clgray"), QColor(0x80, 0x80, 0x80)},
        {QStringLiteral("clcream"), QColor(0xFF, 0xFB, 0xF0)}, {QStringLiteral("clmoneygreen"), QColor(0xC0, 0xDC, 0xC0)},
        {QStringLiteral("clskyblue"), QColor(0xA6, 0xCA, 0xF0)}, {QStringLiteral("clinfobk"), QColor(0xFF, 0xFF, 0xE1)},
        {QStringLiteral("clyellow"), QColor(Qt::yellow)},    {QStringLiteral("clred"), QColor(Qt::red)},
        {QStringLiteral("clblue"), QColor(Qt::blue)},        {QStringLiteral("cllime"), QColor(Qt::green)},
    };
    const QString t = Text.trimmed().toLower();
    if (names.contains(t))
        return names.value(t);
    // The size limit of 9 is the "$" and eight digits, which also keeps the number within 32 bits.
    if (t.startsWith(QLatin1Char('$')) && t.size() > 1 && t.size() <= 9) {
        bool ok = false;
        const uint v = t.mid(1).toUInt(&ok, 16);
        // The mask drops the top byte, so "$00F5EFF0" and "$F5EFF0" give the same colour: blue F5,
        // green EF, red F0.
        if (ok)
            return TColorToQColor(v & 0xFFFFFF);
    }
    return Default;
}

void ReadLookSettings()
{
    const QString section = QStringLiteral("ClientConfig");
    // The comparison is exact: "true" or "1" in the file counts as false, even for a setting whose
    // default is "True".
    auto flag = [&](const char* key, const char* def) {
        return ReadClientIni(QString::fromLatin1(key), QString::fromLatin1(def), section) == QLatin1String("True");
    };
    auto colour = [&](const char* key, const char* def, const QColor& fallback) {
        return ColorFromText(ReadClientIni(QString::fromLatin1(key), QString::fromLatin1(def), section), fallback);
    };
    // A text that is not a whole number reads as 0, the same as a missing key.
    auto number = [&](const char* key) {
        bool ok = false;
        const int v = ReadClientIni(QString::fromLatin1(key), QStringLiteral("0"), section).trimmed().toInt(&ok);
        return ok ? v : 0;
    };
    // Only the globals change here. Grids that were styled earlier keep their look until
    // RestyleGrid is called for them again.
    GridUseCurrency = flag("GridUseCurrency", "False");
    GridUseFixDecimal = flag("GridUseFixDecimal", "False");
    GridBodyColor = colour("GridBodyColor", "clWindow", QColor(Qt::white));
    GridFooterColor = colour("GridFooterColor", "$00F5EFF0", TColorToQColor(0xF5EFF0));
    GridZebraColor = colour("GridZebraColor", "$00FFFBFB", TColorToQColor(0xFFFBFB));
    ToolShowMode = number("ToolShowMode");
    NoBaseTree = flag("NoBaseTree", "False");
    AutoMaxWindows = flag("AutoMaxWindows", "True");
    GridUseZebra = flag("GridUseZebra", "True");
    EditFlatStyle = number("EditFlatStyle");
}

QFont BaseFormFont()
{
    QFont f;
    // Qt takes the first family that is installed, so the order is the order of preference.
    f.setFamilies({QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                   QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("AR PL UMing CN")});
    // A size in pixels, not points, keeps the text in step with the pixel sizes used for buttons
    // and panels here.
    f.setPixelSize(12);
    return f;
}

int AnsiByteLength(const QString& Text)
{
    return int(EncodeGbk(Text).size());
}

// Centres the form and lifts it a little. On a 1024 × 768 screen a 624 × 432 form goes to (200,
// 158); as an MDI child it goes to (200, 123), or (200, 93) with the quick bar shown. A form
// larger than the screen gets negative coordinates.
QPoint BaseFormPlacement(int W, int H, int w, int h, bool MdiChild, bool QuickBar)
{
    int top;
    if (MdiChild)
        top = (H - h - 30) / 2 - (QuickBar ? 60 : 30);
    else
        top = (H - h) / 2 - (QuickBar ? 0 : 10);
    return QPoint((W - w) / 2, top);
}

// "Alt+S" gives "&S", "Ctrl+S" gives an empty text and "F5" stays "F5". Alt is tested first, so a
// key with both modifiers keeps its "Ctrl+" part. KeepToolbarKeys relies on the "&" to recognise
// keys that a button's mnemonic serves.
QString MirrorShortcut(const QString& ShortcutText)
{
    QString s = ShortcutText;
    if (s.contains(QLatin1String("Alt+")))
        s.replace(QLatin1String("Alt+"), QLatin1String("&"));
    else if (s.contains(QLatin1String("Ctrl+")))
        s.clear();
    return s;
}

// "保存" is 4 bytes in GBK and is measured as the 8-byte placeholder, while "保存(&S)" is 8 bytes and
// is measured as itself. Short captions thus share one minimum width.
QString MirrorMeasureText(const QString& Caption)
{
    return AnsiByteLength(Caption) < 7 ? QStringLiteral("　　(&A)") : Caption;
}

namespace {

// Turns "auto default" off for every push button as it is polished (before its dialog shows and
// picks a default among the auto-default ones), unless it is the default already.
class TDialogButtonRule : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The filter sees the events of the whole application, so the cheap type tests come before
        // the cast.
        if (e->type() == QEvent::Polish && o->isWidgetType())
            if (auto* b = qobject_cast<QPushButton*>(o); b && !b->isDefault() && b->autoDefault())
                b->setAutoDefault(false);
        // The event is never swallowed; the button still gets its normal polishing.
        return false;
    }
};

} // namespace

// Safe to call from each form's constructor: the static flag keeps it to one filter, which the
// application object owns. Without an application object it returns before setting the flag, so a
// later call can still install the filter.
void InstallDialogButtonRule()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new TDialogButtonRule(QCoreApplication::instance()));
}

TfrmBaseForm::TfrmBaseForm(QWidget* Parent) : QDialog(Parent)
{
    InstallDialogButtonRule();
    setObjectName(QStringLiteral("frmBaseForm"));
    setWindowTitle(QStringLiteral("frmBaseForm"));
    setFont(BaseFormFont());
    resize(624, 432);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
}

// Brings one grid to the current look settings and number formats. It is static and needs no form,
// so a grid created after FormCreate can be handed to it directly.
void TfrmBaseForm::RestyleGrid(TStringExGrid* g)
{
    g->SetDrawZebra(GridUseZebra);
    g->CurrencyStyle()->SetDrawCurrency(GridUseCurrency);
    g->SetFixedRadixPoint(GridUseFixDecimal);
    g->SetFixTotal2Decimal(false);
    g->SetColor(GridBodyColor);
    g->SetFooterColor(GridFooterColor);
    g->SetZebraColor(GridZebraColor);
    g->SetDefaultDecimal(-1);
    g->SetDecimalQTY(QtyDecimals);
    g->SetDecimalPRI(PriceDecimals);
    g->SetDecimalSUM(SumDecimals);
    g->SetDecimalDIS(DiscountDecimals);
    g->SetDecimalTAX(TaxDecimals);
    g->SetFixQuantityDecimal(FixQtyDecimal);
    g->SetFixPriceDecimal(FixPriceDecimal);
    g->SetFixTotalDecimal(FixSumDecimal);
    g->SetCtl3DThickNess((BrandMode == 2 || BrandMode == 4 || BrandMode == 5) ? 2 : 1);
    g->ButtonGlyphMode = bmSEARCH;
}

// Not virtual: a descendant with its own FormCreate hides this one and has to call it, as
// TfrmBaseEditForm does. Grids and size are read as they are now, so a grid added or a resize made
// afterwards is not taken into account.
void TfrmBaseForm::FormCreate()
{
    // The search goes through nested panels too, not just the form's direct children.
    for (TStringExGrid* g : findChildren<TStringExGrid*>())
        RestyleGrid(g);
    // Placement on the screen the form opens on.
    QScreen* scr = QGuiApplication::primaryScreen();
    // Without a screen the grids are restyled but the form stays where it is.
    if (!scr)
        return;
    // This is the full screen, including the area a task bar may cover.
    const QRect sg = scr->geometry();
    QWidget* w = FormWindow();
    const QPoint p = BaseFormPlacement(sg.width(), sg.height(), w->width(), w->height(), IsMdiChild(), QuickBarVisible);
    w->move(p);
}

// Depends on the parent at the moment of the call: the same form answers false before it is put
// into a sub-window and true afterwards.
bool TfrmBaseForm::IsMdiChild() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget()) != nullptr;
}

QWidget* TfrmBaseForm::FormWindow() const
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    // The cast only lets a const method hand out the form itself as a window that can be moved.
    return const_cast<TfrmBaseForm*>(this);
}

// Runs on each window activation, not just the first, so with AutoMaxWindows set a child that was
// restored to a smaller size is maximised again when it is next activated.
void TfrmBaseForm::FormActivate()
{
    if (!IsMdiChild())
        return;
    QScreen* scr = QGuiApplication::primaryScreen();
    const bool narrow = scr && scr->geometry().width() < 1024;
    if (AutoMaxWindows || narrow)
        FormWindow()->showMaximized();
}

bool TfrmBaseForm::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TfrmBaseForm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // An MDI child is activated through its sub-window; act on its first showing too.
    if (!m_activatedOnce && IsMdiChild()) {
        // Set before maximising, so that a show event arriving meanwhile does not start the step
        // again.
        m_activatedOnce = true;
        FormActivate();
    }
}

// Measures with the form's font, not the button's, and counts the "&" as a character although a
// button does not draw it. Captions with a bracket get 7 pixels of margin, others 10. The arrow of
// a drop-down button is not included; LayoutBottomButtons adds it.
int TfrmBaseForm::mirrorWidth(const QString& Caption, bool) const
{
    const QString t = MirrorMeasureText(Caption);
    return fontMetrics().horizontalAdvance(t) + (t.contains(QLatin1Char('(')) ? 7 : 10);
}

namespace {

// Keeps the bottom buttons right-aligned when the panel changes size (the anchors' role).
class PanelLayoutKeeper : public QObject
{
public:
    // The panel owns the keeper, so both go together.
    PanelLayoutKeeper(TfrmBaseForm* form, QWidget* panel) : QObject(panel), m_form(form), m_panel(panel)
    {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Laying out sets the panel's height, which can raise another Resize. The flag stops that
        // from recursing, and nothing is lost because the layout depends on the width alone.
        if (o == m_panel && e->type() == QEvent::Resize && !m_busy) {
            m_busy = true;
            m_form->LayoutBottomButtons(m_panel);
            m_busy = false;
        }
        return false;
    }

private:
    TfrmBaseForm* m_form;
    QWidget* m_panel;
    bool m_busy = false;
};

// Tells of every item added to a toolbar after its twins were built.
class LateItemMirror : public QObject
{
public:
    // Owned by the toolbar it watches. It sees only items added after it was made, so
    // BuildBottomButtons creates it once the existing items have their twins.
    LateItemMirror(TTBToolbar* toolbar, std::function<void(TTBItem*)> added) : QObject(toolbar), m_added(std::move(added))
    {
        toolbar->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The type test has to come first, as it is what makes the cast to QActionEvent valid.
        if (e->type() == QEvent::ActionAdded && o == parent())
            if (auto* item = qobject_cast<TTBItem*>(static_cast<QActionEvent*>(e)->action()))
                m_added(item);
        return false;
    }

private:
    std::function<void(TTBItem*)> m_added;
};

} // namespace

namespace {
// The menu a plain toolbar item drops itself (not a submenu item's, nor the print, export and
// unit menus, which the panel's own buttons carry).
QMenu* ownMenu(TTBItem* Item)
{
    static const QStringList kOwnButtons{QStringLiteral("tbPrint"), QStringLiteral("tbBarCode"), QStringLiteral("tbExport"),
                                         QStringLiteral("tbUnit")};
    // Null here means that the twin gets no menu from this function, not that the item has none.
    if (!Item || qobject_cast<TTBSubmenuItem*>(Item) || kOwnButtons.contains(Item->objectName()))
        return nullptr;
    return Item->menu();
}
} // namespace

// Walks the toolbar from its last item to its first, because the order of the panel's children is
// the order of the row from the right edge. It is meant for one call per toolbar: a second call
// would add a second set of twins and another watcher.
void TfrmBaseForm::BuildBottomButtons(QWidget* Panel, TTBToolbar* Toolbar)
{
    // The bottom twin of one toolbar item: a button carrying its caption, state, hint, menu and click.
    auto mirror = [this, Panel](TTBItem* item) -> TXpBitBtn* {
        const QString name = item->objectName();
        auto* sub = qobject_cast<TTBSubmenuItem*>(item);
        TXpBitBtn* btn;
        // The menus are looked up by object name right now, so they must already exist under the
        // form; otherwise the button is left with a null menu.
        if (name == QLatin1String("tbPrint") || name == QLatin1String("tbBarCode")) {
            auto* pb = new TPrintButton(Panel);
            pb->DropdownMenu = findChild<QMenu*>(name == QLatin1String("tbPrint") ? QStringLiteral("PrintPopupMenu")
                                                                                     : QStringLiteral("pmBarCode"));
            btn = pb;
        } else if (name == QLatin1String("tbExport")) {
            auto* pb = new TPopMenuButton(Panel);
            pb->DropdownMenu = findChild<QMenu*>(QStringLiteral("PopupGridExport"));
            btn = pb;
        } else if (sub && name == QLatin1String("tbUnit")) {
            // The menu object is shared, not copied, so entries that are put into it after this
            // point appear under the twin as well.
            auto* pb = new TPopMenuButton(Panel);
            pb->DropdownMenu = findChild<QMenu*>(QStringLiteral("PopupUnit"));
            btn = pb;
        } else if (sub) {
            auto* pb = new TPopMenuButton(Panel);
            auto* menu = new QMenu(this);
            menu->setObjectName(name + QStringLiteral("_Mirror"));
            for (TTBItem* si : sub->Items()) {
                // An item without text gets no entry in the mirror menu.
                if (si->text().isEmpty())
                    continue;
                auto* mi = new QAction(si->text(), menu);
                mi->setObjectName(QStringLiteral("PopMenu_") + si->objectName());
                mi->setVisible(si->isVisible());
                mi->setEnabled(si->isEnabled());
                mi->setProperty("Tag", si->Tag);
                const QString sc = si->ShortcutText().trimmed();
                mi->setToolTip(si->MirrorHint());
                if (!sc.isEmpty()) {
                    // "Excel" with "Ctrl+E" becomes "Excel", three tabs and "(Ctrl+E)". The item
                    // receives the same text because SyncBottomButton later copies the item's text
                    // to the entry and would otherwise lose the shortcut.
                    const QString cap = si->text() + QStringLiteral("\t\t\t") + QLatin1Char('(') + sc + QLatin1Char(')');
                    mi->setText(cap);
                    si->setText(cap);
                }
                // The entry runs the toolbar item itself, so handlers are connected in one place.
                // With the item as context the connection ends when the item is deleted.
                connect(mi, &QAction::triggered, si, [si] { si->trigger(); });
                menu->addAction(mi);
                si->OnLinkChange = [this](QWidget* p, TTBItem* it) { SyncBottomButton(p, it); };
            }
            pb->DropdownMenu = menu;
            btn = pb;
        } else {
            // A plain item that drops a menu of its own (删除's choices, say) gives its twin the
            // same menu; without one the twin is an ordinary button.
            auto* pb = new TPopMenuButton(Panel);
            pb->DropdownMenu = ownMenu(item);
            btn = pb;
        }
        btn->setObjectName(QStringLiteral("bb_") + name);
        btn->setText(item->text());
        btn->setVisible(item->isVisible());
        btn->setEnabled(item->isEnabled());
        btn->Tag = item->Tag;
        btn->setToolTip(item->MirrorHint());
        connect(btn, &QAbstractButton::clicked, item, [item] { item->trigger(); });
        // The caption shows the Alt shortcut as its mnemonic; a Ctrl shortcut is not shown.
        const QString sc = MirrorShortcut(item->ShortcutText()).trimmed();
        // "保存" with "Alt+S" becomes "保存(&S)", and "F5" is shown as "(F5)". It is written back to
        // the item too, so that SyncBottomButton copies a complete caption.
        if (!sc.isEmpty()) {
            const QString cap = item->text() + QLatin1Char('(') + sc + QLatin1Char(')');
            btn->setText(cap);
            item->setText(cap);
        }
        btn->resize(btn->width(), 21);
        btn->SetBaseWidth(mirrorWidth(btn->text(), false));
        // The twin of these three is made but starts hidden; the query form shows separate buttons
        // for them.
        if (name == QLatin1String("tbFind") || name == QLatin1String("tbFiltrate") || name == QLatin1String("tbSetup"))
            btn->setVisible(false);
        item->LinkedPanel = Panel;
        item->OnLinkChange = [this](QWidget* p, TTBItem* it) { SyncBottomButton(p, it); };
        return btn;
    };
    const QList<QAction*> items = Toolbar->Items();
    for (int i = items.size() - 1; i >= 0; --i)
        if (auto* item = qobject_cast<TTBItem*>(items[i]))
            mirror(item);
    // A descendant's own commands join the toolbar after the base form built this row; each is
    // the toolbar's last, so its twin goes first among the panel's children (the rightmost
    // place), keeps its key and the row is laid out again.
    new LateItemMirror(Toolbar, [this, Panel, Toolbar, mirror](TTBItem* item) {
        mirror(item)->lower();
        // The new item may bring a key of its own, so the keys are collected again, but only if
        // the form took them over before.
        if (Toolbar->property("keysKept").toBool())
            KeepToolbarKeys(Toolbar);
        LayoutBottomButtons(Panel);
    });
    Toolbar->setVisible(false);
    Panel->setVisible(true);
    // On this panel the twins of save and exit replace buttons that already carry the names
    // "bbSave" and "bbExit". The old ones are deleted before the twin is renamed; the other way
    // round the search would find the twin and delete it too. "bbSave" less its first two letters
    // gives "Save", hence "bb_tbSave".
    if (Panel->objectName() == QLatin1String("pnlBottom")) {
        for (const char* n : {"bbSave", "bbExit"}) {
            const QString old = QString::fromLatin1(n);
            for (QObject* o : findChildren<QObject*>(old))
                delete o;
            if (QObject* m = findChild<QObject*>(QStringLiteral("bb_tb") + old.mid(2)))
                m->setObjectName(old);
        }
    }
    // The keeper has no meta-object of its own, so it is told from the panel's other children
    // by its C++ type.
    const QObjectList kids = Panel->children();
    if (std::none_of(kids.begin(), kids.end(), [](QObject* o) { return dynamic_cast<PanelLayoutKeeper*>(o); }))
        new PanelLayoutKeeper(this, Panel);
    LayoutBottomButtons(Panel);
}

void TfrmBaseForm::KeepToolbarKeys(TTBToolbar* Toolbar)
{
    // The mark tells the watcher made in BuildBottomButtons to repeat this for items added later.
    Toolbar->setProperty("keysKept", true);
    QList<QKeySequence> held;
    // The form's present keys come first, including those of an earlier call, which makes repeated
    // calls harmless.
    for (QAction* a : actions())
        held.append(a->shortcut());
    // The first holder of a key wins; a later item with the same key is passed over.
    auto keep = [&](TTBItem* it) {
        if (!it->shortcut().isEmpty() && !held.contains(it->shortcut())) {
            addAction(it);
            held.append(it->shortcut());
        }
    };
    for (QAction* a : Toolbar->Items()) {
        auto* it = qobject_cast<TTBItem*>(a);
        if (!it)
            continue;
        if (!MirrorShortcut(it->ShortcutText()).contains(QLatin1Char('&')))
            keep(it);
        // Submenu items are kept even with an Alt key, since they are menu entries and have no
        // button whose mnemonic could serve it.
        if (auto* sub = qobject_cast<TTBSubmenuItem*>(it))
            for (TTBItem* si : sub->Items())
                keep(si);
    }
}

// Measures the whole row first, then places it. With a width of 300, a gap of 1 and 60-pixel
// buttons, three end at x = 112 and stay in one row. Five would end at -10, so two rows are used:
// four stand at 234, 173, 112 and 51, and the fifth starts the lower row at 51. A sixth would go
// to its right, at 112.
void TfrmBaseForm::LayoutBottomButtons(QWidget* Panel)
{
    QList<TXpBitBtn*> btns;
    // isHidden is used because isVisible is false for each button until the form itself is shown.
    for (QObject* o : Panel->children())
        if (auto* b = qobject_cast<TXpBitBtn*>(o); b && !b->isHidden())
            btns.append(b);
    const int g = Panel->objectName() == QLatin1String("pnlBottom") ? 1 : 4;
    auto extra = [](const TXpBitBtn* b) {
        return (b->objectName() == QLatin1String("bb_tbPrint") || b->objectName() == QLatin1String("bb_tbBarCode")) ? 12 : 0;
    };
    // A drop-down button is its caption's width plus its arrow; the print buttons' arrows
    // were always counted, the other drop-down buttons' arrows are counted too so that no
    // caption runs under an arrow.
    auto w = [](const TXpBitBtn* b) { return b->BaseWidth > 0 ? b->BaseWidth : b->width(); };
    auto extra2 = [&](const TXpBitBtn* b) { return std::max(extra(b), b->ExtraWidth()); };
    const int W = Panel->width();
    int x = W - 5;
    for (TXpBitBtn* b : btns)
        x -= w(b) + g + extra2(b);
    const bool twoRows = x < 0;
    const int bh = twoRows ? 17 : 21;
    const int top1 = twoRows ? 2 : 6, top2 = 20;
    Panel->setFixedHeight(twoRows ? 39 : 32);
    x = W - 5;
    int row = 1;
    TXpBitBtn* prev = nullptr;
    for (TXpBitBtn* b : btns) {
        if (row == 1)
            x -= w(b) + g + extra2(b);
        else if (prev)
            x += prev->width() + g;
        // The lower row starts under the leftmost button and runs to the right. The test on prev
        // keeps the first button in the upper row even when it is wider than the panel.
        if (x < 0 && row == 1 && prev) {
            x = prev->x();
            row = 2;
        }
        b->setGeometry(x, row == 1 ? top1 : top2, w(b) + extra2(b), bh);
        prev = b;
    }
}

// Looks for a twin button first and for an entry of a mirrored submenu second; an item with
// neither is ignored. Panel may be null, and then the row is not laid out again.
void TfrmBaseForm::SyncBottomButton(QWidget* Panel, TTBItem* Item)
{
    if (!Item)
        return;
    const QString name = Item->objectName();
    // The save mirror is "bbSave" on a "pnlBottom" panel and "bb_tbSave" on any other.
    TXpBitBtn* b = name == QLatin1String("tbSave") ? findChild<TXpBitBtn*>(QStringLiteral("bbSave")) : nullptr;
    if (!b)
        b = findChild<TXpBitBtn*>(QStringLiteral("bb_") + name);
    if (b) {
        // Covers a plain item that got its menu after its twin was built. Print buttons are left
        // out because their menu was chosen by name.
        if (auto* pb = qobject_cast<TPopMenuButton*>(b); pb && !qobject_cast<TPrintButton*>(b) && ownMenu(Item))
            pb->DropdownMenu = ownMenu(Item);
        b->setVisible(Item->isVisible());
        b->setEnabled(Item->isEnabled());
        b->setText(Item->text());
        b->setToolTip(Item->MirrorHint());
        // The width has to follow the new caption before the row is laid out, since the layout
        // reads BaseWidth.
        b->SetBaseWidth(mirrorWidth(Item->text(), true));
        if (Panel)
            LayoutBottomButtons(Panel);
        return;
    }
    if (auto* mi = findChild<QAction*>(QStringLiteral("PopMenu_") + name)) {
        mi->setVisible(Item->isVisible());
        mi->setEnabled(Item->isEnabled());
        mi->setText(Item->text());
        mi->setProperty("Tag", Item->Tag);
        mi->setToolTip(Item->MirrorHint());
    }
}

void TfrmBaseForm::GetItemCaption(QObject* Component, QString& Caption) const
{
    // Cleared first, so a component that is neither an action nor a button yields an empty
    // caption.
    Caption.clear();
    if (auto* a = qobject_cast<QAction*>(Component))
        Caption = a->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(Component))
        Caption = b->text();
}

// Goes back from a twin to its item: "bb_tbFind" and "PopMenu_tbFind" both lead to "tbFind". A
// name without these prefixes is looked up as it stands, so a toolbar item finds itself.
TTBItem* TfrmBaseForm::FindToolbarItem(QObject* Component) const
{
    if (!Component)
        return nullptr;
    QString name = Component->objectName();
    if (name.contains(QLatin1String("bb_")))
        name = name.mid(3);
    else if (name.contains(QLatin1String("PopMenu_")))
        name = name.mid(8);
    // Without a name the search could return an arbitrary toolbar item.
    if (name.isEmpty())
        return nullptr;
    return findChild<TTBItem*>(name);
}
