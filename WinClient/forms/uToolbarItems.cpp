/*
 * Implements toolbar actions that report their state to a mirror, and the owner-drawn buttons that
 * go with them. QAction::changed drives the reporting: a changed caption, tooltip, shortcut or
 * enabled state ends in OnLinkChange, which receives LinkedPanel and the item. A submenu item adds
 * a menu of its own and announces its opening through OnPopup. The buttons paint themselves, and
 * the drop-down kind lets its base paint first and then draws the arrow over it.
 */
#include "uToolbarItems.h"
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TTBItem::TTBItem(QObject* Owner, const QString& Name, const QString& Caption, const QKeySequence& ShortCut)
    : QAction(Caption, Owner)
{
    setObjectName(Name);
    if (!ShortCut.isEmpty()) {
        setShortcut(ShortCut);
        setShortcutContext(Qt::WindowShortcut);
    }
    // Every change of the item's state (caption, hint, enabled, visible, ...) reaches the mirror.
    connect(this, &QAction::changed, this, [this] {
        // Tested on each signal because the callback is assigned after construction; calling an
        // empty std::function would throw.
        if (OnLinkChange)
            OnLinkChange(LinkedPanel, this);
    });
}

QString TTBItem::ShortcutText() const
{
    const QString cap = text();
    // A caption "Print\tCtrl+P" yields "Ctrl+P", and the text after the tab wins over the real
    // shortcut.
    const int tab = cap.indexOf(QLatin1Char('\t'));
    if (tab >= 0)
        return cap.mid(tab + 1);
    if (!shortcut().isEmpty())
        return shortcut().toString(QKeySequence::PortableText);
    return QString();
}

QString TTBItem::MirrorHint() const
{
    return (m_hint.isEmpty() ? text() : m_hint) + QLatin1Char(' ') + ShortcutText();
}

void TTBItem::SetHint(const QString& h)
{
    // Stored before setToolTip, whose changed signal may make the mirror read the hint at once.
    m_hint = h;
    setToolTip(h.isEmpty() ? text() : h);
}

TTBSubmenuItem::TTBSubmenuItem(QObject* Owner, const QString& Name, const QString& Caption, const QKeySequence& ShortCut)
    : TTBItem(Owner, Name, Caption, ShortCut)
{
    m_menu = new QMenu();
    m_menu->setObjectName(Name + QStringLiteral("_Menu"));
    setMenu(m_menu);
    // The menu has no parent widget to delete it, so its lifetime is tied to the item here.
    connect(this, &QObject::destroyed, m_menu, &QObject::deleteLater);
    connect(m_menu, &QMenu::aboutToShow, this, [this] {
        if (OnPopup)
            OnPopup(this);
    });
}

QList<TTBItem*> TTBSubmenuItem::Items() const
{
    QList<TTBItem*> out;
    // Separators and plain actions fail the cast and are left out.
    for (QAction* a : m_menu->actions())
        if (auto* it = qobject_cast<TTBItem*>(a))
            out.append(it);
    return out;
}

TTBItem* TTBSubmenuItem::AddItem(TTBItem* Item)
{
    m_menu->addAction(Item);
    return Item;
}

TTBToolbar::TTBToolbar(QWidget* Parent, const QString& Name) : QToolBar(Parent)
{
    setObjectName(Name);
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

TTBItem* TTBToolbar::AddItem(TTBItem* Item)
{
    addAction(Item);
    return Item;
}

TXpBitBtn::TXpBitBtn(QWidget* Parent) : QPushButton(Parent)
{
    setAutoDefault(false);
    // Tab reaches the button, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void TXpBitBtn::SetBaseWidth(int w)
{
    BaseWidth = w;
    // ExtraWidth depends on DropdownMenu, so set the menu first: a base of 60 then gives 72.
    resize(w + ExtraWidth(), height());
}

void TXpBitBtn::paintEvent(QPaintEvent*)
{
    // Owner-drawn: a raised bevel and the caption centred, with its mnemonic underlined.
    QPainter p(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    const bool down = isDown();
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    const QColor base = palette().color(QPalette::Button);
    g.setColorAt(0, down ? base.darker(110) : base.lighter(112));
    g.setColorAt(1, down ? base : base.darker(104));
    p.fillRect(r, g);
    p.setPen(hasFocus() ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid));
    p.drawRect(r);
    p.setPen(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    style()->drawItemText(&p, captionRect(), Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), text());
}

TPopMenuButton::TPopMenuButton(QWidget* Parent) : TXpBitBtn(Parent) {}

void TPopMenuButton::mousePressEvent(QMouseEvent* e)
{
    // The arrow part drops the menu down; the rest of the button clicks as usual.
    if (DropdownMenu && e->button() == Qt::LeftButton && e->position().x() >= width() - ArrowWidth) {
        DropdownMenu->popup(mapToGlobal(QPoint(0, height())));
        // Skipping the base handler keeps the button from going down, so no clicked signal follows
        // the menu.
        return;
    }
    TXpBitBtn::mousePressEvent(e);
}

void TPopMenuButton::paintEvent(QPaintEvent* e)
{
    TXpBitBtn::paintEvent(e);
    if (!DropdownMenu)
        return;
    QPainter p(this);
    QStyleOption opt;
    opt.initFrom(this);
    opt.rect = QRect(width() - ArrowWidth, 0, ArrowWidth - 2, height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &opt, &p, this);
}

TPrintButton::TPrintButton(QWidget* Parent) : TPopMenuButton(Parent) {}
