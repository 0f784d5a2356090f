/*
 * Implements the designer's pick boxes, colour and line-style grids, popup holder and ruler, and
 * reports user choices through optional callback members. A font box owns the current font; its
 * linked size and style boxes push edits into it, and it pushes the font back with their links cut
 * for the moment, so no change echoes. The colour and line grids turn mouse positions into indexes
 * and repaint from the chosen one. A popup panel is lent to a temporary window and goes home when
 * that hides. The ruler computes ticks and labels afresh from size, scale, units and resolution at
 * each paint.
 */
#include "LxDesignWidgets.h"
#include "LxTypes.h"
#include <QApplication>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionToolButton>
#include <QVBoxLayout>
#include <cmath>

// ---------------------------------------------------------------------------------------------
TLxPickList::TLxPickList(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's own completer is removed because Complete() fills in the entry itself and would compete
    // with it for the line edit.
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    lineEdit()->setAlignment(Qt::AlignLeft);
    lineEdit()->setTextMargins(0, 0, 0, 0);
    connect(this, &QComboBox::activated, this, [this] { Click(); });
}

// Queues Complete() after a printable key instead of calling it, because the filter sees the key
// before the line edit has inserted the character. Backspace is left out, otherwise a deleted
// ending would be completed again at once.
bool TLxPickList::eventFilter(QObject* o, QEvent* e)
{
    if (o == lineEdit() && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() != Qt::Key_Backspace && !k->text().isEmpty() && k->text()[0].unicode() >= 32)
            QMetaObject::invokeMethod(this, [this] { Complete(); }, Qt::QueuedConnection);
    }
    return QComboBox::eventFilter(o, e);
}

// Fills in the first entry that starts with the typed text and selects the added part, so the next
// key overwrites it. With "ar" typed and the cursor at 2, "Arial" gives "ar" + "ial" with 3
// characters selected; the typed letters keep their case. Click() runs even when no entry matches,
// so free text is reported too.
void TLxPickList::Complete()
{
    QLineEdit* e = lineEdit();
    const QString text = e->text();
    const int s = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
    const QString prefix = text.left(s);
    for (int i = 0; i < count() && !text.isEmpty(); ++i) {
        const QString entry = itemText(i);
        if (entry.startsWith(text, Qt::CaseInsensitive)) {
            const QString completed = prefix + entry.mid(s);
            // Keeps the combo box from signalling its own completion as an edit.
            const QSignalBlocker block(this);
            e->setText(completed);
            e->setSelection(int(prefix.size()), int(completed.size() - prefix.size()));
            break;
        }
    }
    Click();
}

// The last step of the derived boxes' Click(): they take over the new value first, so an OnClick
// handler sees the updated state.
void TLxPickList::Click()
{
    if (OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------
const QList<QPair<QString, int>>& TLxFontBox::FontList()
{
    // Built on the first call and kept for the whole run, so fonts installed later don't appear.
    static const QList<QPair<QString, int>> list = [] {
        QList<QPair<QString, int>> out;
        QStringList families = QFontDatabase::families();
        families.removeDuplicates();
        families.sort(Qt::CaseInsensitive);
        for (const QString& f : families) {
            if (f == QStringLiteral("Default"))
                continue;
            int flags = 0;
            if (!QFontDatabase::isScalable(f)) {
                // A font that isn't scalable gets all four style bits without asking for its
                // styles, and lacks the 0x10000 mark that fill() filters on.
                flags = 15;
            } else {
                flags = 0x10000;
                for (const QString& st : QFontDatabase::styles(f)) {
                    const bool bold = QFontDatabase::weight(f, st) > 500;
                    const bool italic = QFontDatabase::italic(f, st);
                    // One bit for each style combination: 1 regular, 2 bold, 4 italic, 8 bold
                    // italic. A scalable family with all four ends up as 0x1000F. Only weights
                    // above 500 count as bold, so Medium (500) sets the regular bit.
                    flags |= 1 << ((italic ? 2 : 0) + (bold ? 1 : 0));
                }
            }
            out.append({f, flags});
        }
        return out;
    }();
    return list;
}

TLxFontBox::TLxFontBox(QWidget* parent) : TLxPickList(parent)
{
    fill();
}

// Clears the back links, because the linked boxes may live longer and their destructors call
// Unlink() through FontBox.
TLxFontBox::~TLxFontBox()
{
    if (m_outline)
        m_outline->FontBox = nullptr;
    if (m_size)
        m_size->FontBox = nullptr;
}

void TLxFontBox::fill()
{
    const QSignalBlocker block(this);
    // clear() also empties the edit text, so it is saved here and put back at the end, even when
    // the new filter no longer lists that family.
    const QString keep = currentText();
    clear();
    // Scalable fonts carry a small "TT" mark.
    static const QIcon tt = [] {
        QPixmap pm(16, 16);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        QFont f(QStringLiteral("Sans"));
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0, 0, 160));
        p.drawText(QRect(0, 0, 11, 12), Qt::AlignCenter, QStringLiteral("T"));
        p.setPen(QColor(96, 96, 96));
        p.drawText(QRect(5, 4, 11, 12), Qt::AlignCenter, QStringLiteral("T"));
        return QIcon(pm);
    }();
    for (const auto& [name, flags] : FontList())
        if (!m_ttOnly || (flags & 0x10000))
            addItem((flags & 0x10000) ? tt : QIcon(), name, flags);
    setEditText(keep);
}

void TLxFontBox::SetTTOnly(bool on)
{
    if (on == m_ttOnly)
        return;
    m_ttOnly = on;
    fill();
}

// Changes only the family and reports through OnClick. The linked boxes show size and style, which
// stay as they were, so no sync() is needed.
void TLxFontBox::Click()
{
    m_font.setFamily(currentText());
    TLxPickList::Click();
}

void TLxFontBox::SetSelFont(const QFont& f)
{
    m_font = f;
    sync();
}

// Shows m_font in this box and the linked ones, then calls OnFontChange. Every route that sets
// size, style or the whole font ends here, as does linking a box, so a handler that calls one of
// those setters enters this method again.
void TLxFontBox::sync()
{
    {
        const QSignalBlocker block(this);
        setEditText(m_font.family());
    }
    if (m_outline) {
        // The same bits StylesChanged() reads: 1 bold, 2 italic, 4 underline, 8 strikeout.
        const int styles = (m_font.bold() ? 1 : 0) | (m_font.italic() ? 2 : 0) | (m_font.underline() ? 4 : 0) |
                           (m_font.strikeOut() ? 8 : 0);
        TLxFontBox* keep = m_outline->FontBox;
        m_outline->FontBox = nullptr;   // no echo back into this box
        m_outline->SetFontStyles(styles);
        m_outline->FontBox = keep;
    }
    if (m_size) {
        TLxFontBox* keep = m_size->FontBox;
        // With the link cut, SetFontSize() can't call SizeChanged(), which would start another
        // sync() from inside this one.
        m_size->FontBox = nullptr;
        m_size->SetFontSize(m_font.pointSize());
        m_size->FontBox = keep;
    }
    if (OnFontChange)
        OnFontChange();
}

// Called by the linked size box after it has stored the new size. The sync() that follows hands
// the same size back, and the box returns early on it.
void TLxFontBox::SizeChanged(int size)
{
    m_font.setPointSize(size);
    sync();
}

void TLxFontBox::StylesChanged(int styles)
{
    m_font.setBold(styles & 1);
    m_font.setItalic(styles & 2);
    m_font.setUnderline(styles & 4);
    m_font.setStrikeOut(styles & 8);
    sync();
}

// Called from the destructors of the linked boxes, so that sync() doesn't reach a deleted one. A
// box that isn't linked here changes nothing.
void TLxFontBox::Unlink(QObject* box)
{
    if (box == m_outline)
        m_outline = nullptr;
    if (box == m_size)
        m_size = nullptr;
}

// Releases the former box before linking the new one; null just unlinks. The new box takes its
// style from m_font, not the other way round, and OnFontChange fires as well.
void TLxFontBox::SetOutlineBox(TLxFontOutlineBox* box)
{
    if (m_outline)
        m_outline->FontBox = nullptr;
    m_outline = box;
    if (box)
        box->FontBox = this;
    sync();
}

void TLxFontBox::SetSizeBox(TLxFontSizeBox* box)
{
    if (m_size)
        m_size->FontBox = nullptr;
    m_size = box;
    if (box)
        box->FontBox = this;
    sync();
}

// ---------------------------------------------------------------------------------------------
TLxFontSizeBox::TLxFontSizeBox(QWidget* parent) : TLxPickList(parent)
{
    for (int s : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 32, 48, 72})
        addItem(QString::number(s));
    // The base constructor has already installed this filter. Qt moves a repeated filter to the
    // front instead of adding it twice, so each key is still seen once.
    lineEdit()->installEventFilter(this);
}

TLxFontSizeBox::~TLxFontSizeBox()
{
    if (FontBox)
        FontBox->Unlink(this);
}

// Swallows printable keys other than digits before the base class can queue a completion for them.
// Keys without text and control characters such as Backspace or Enter pass.
bool TLxFontSizeBox::eventFilter(QObject* o, QEvent* e)
{
    if (o == lineEdit() && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const QString t = k->text();
        if (!t.isEmpty() && t[0].unicode() >= 32 && !t[0].isDigit())
            return true;   // only digits
    }
    return TLxPickList::eventFilter(o, e);
}

// Runs after each typed digit, so typing "10" applies size 1 and then size 10. Text that isn't a
// number leaves the size alone, but OnClick is still called.
void TLxFontSizeBox::Click()
{
    bool ok = false;
    const int v = currentText().trimmed().toInt(&ok);
    if (!currentText().isEmpty() && ok)
        SetFontSize(v);
    TLxPickList::Click();
}

void TLxFontSizeBox::SetFontSize(int size)
{
    // QFont accepts only point sizes above 0, and SizeChanged() passes this value on to it.
    size = std::max(size, 1);
    // Ends the round trip between the two boxes: an unchanged size is not reported again.
    if (size == m_size)
        return;
    m_size = size;
    {
        const QSignalBlocker block(this);
        setEditText(QString::number(size));
    }
    if (FontBox)
        FontBox->SizeChanged(size);
}

// ---------------------------------------------------------------------------------------------
TLxFontOutlineBox::TLxFontOutlineBox(QWidget* parent) : TLxPickList(parent)
{
    // The order is part of the logic: the index equals the style bits, 0 regular, 1 bold, 2
    // italic, 3 both.
    addItems({QStringLiteral("Regular"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")});
    setCurrentIndex(0);
}

TLxFontOutlineBox::~TLxFontOutlineBox()
{
    if (FontBox)
        FontBox->Unlink(this);
}

void TLxFontOutlineBox::Click()
{
    const int i = IndexOfText();
    // Replaces the bold and italic bits and keeps underline and strikeout, which this list can't
    // show. Bold underlined is 5; picking "Italic" gives (5 & ~3) | 2 = 6.
    if (i >= 0)
        SetFontStyles((m_styles & ~3) | ((i & 1) ? 1 : 0) | ((i & 2) ? 2 : 0));
    TLxPickList::Click();
}

void TLxFontOutlineBox::SetFontStyles(int styles)
{
    // The index is compared too, since the user's pick moves it before m_styles follows; equal
    // bits alone don't prove that the right entry is shown.
    if (styles == m_styles && currentIndex() == (styles & 3))
        return;
    m_styles = styles;
    {
        const QSignalBlocker block(this);
        setCurrentIndex(styles & 3);
    }
    if (FontBox)
        FontBox->StylesChanged(styles);
}

// ---------------------------------------------------------------------------------------------
TLxColorToolButton::TLxColorToolButton(QWidget* parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(new QMenu(this));   // only for the arrow; pressing it asks OnDropDown
}

void TLxColorToolButton::SetColor(qint32 c)
{
    if (c == m_color)
        return;
    m_color = c;
    update();
}

void TLxColorToolButton::paintEvent(QPaintEvent* e)
{
    QToolButton::paintEvent(e);
    QPainter p(this);
    // Without a colour the bar is painted white.
    const qint32 c = m_color == kLxColorNone ? kLxWhite : m_color;
    // Drawn after the base class so that it lies over the button face. Both corners are inclusive,
    // which makes the bar 16 by 3 pixels.
    p.fillRect(QRect(QPoint(3, height() - 5), QPoint(18, height() - 3)), LxColor(c));
}

// Takes presses on the arrow part away from the base class, which would open the empty menu. The
// button neither goes down nor emits clicked for them.
void TLxColorToolButton::mousePressEvent(QMouseEvent* e)
{
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, this);
    if (arrow.contains(e->position().toPoint())) {
        if (OnDropDown)
            OnDropDown();
        e->accept();
        return;
    }
    QToolButton::mousePressEvent(e);
}

// ---------------------------------------------------------------------------------------------
const std::array<qint32, 56>& TLxColorBox::GlobalPalette()
{
    // 56 colours in rows of 8: the first 40 fill the upper five rows, the last 16 the two rows
    // below the gap. Some colours occur twice, so an index tells more than a colour does.
    static const std::array<qint32, 56> p = [] {
        static const int rgb[56][3] = {
            {0, 0, 0},       {146, 48, 0},    {48, 48, 0},     {0, 48, 0},      {0, 48, 96},     {0, 0, 127},
            {48, 48, 146},   {48, 48, 48},    {127, 0, 0},     {255, 96, 0},    {127, 127, 0},   {0, 127, 0},
            {0, 127, 127},   {0, 0, 255},     {96, 96, 146},   {127, 127, 127}, {255, 0, 0},     {255, 146, 0},
            {146, 200, 0},   {48, 151, 96},   {48, 200, 200},  {48, 96, 255},   {127, 0, 127},   {146, 146, 146},
            {255, 0, 255},   {255, 200, 0},   {255, 255, 0},   {0, 255, 0},     {0, 255, 255},   {0, 200, 255},
            {146, 48, 96},   {191, 191, 191}, {255, 151, 200}, {255, 200, 146}, {255, 255, 146}, {200, 255, 200},
            {200, 255, 255}, {146, 200, 255}, {200, 151, 255}, {255, 255, 255}, {146, 151, 255}, {146, 48, 96},
            {255, 255, 200}, {200, 255, 255}, {96, 0, 96},     {255, 127, 127}, {0, 100, 200},   {200, 200, 255},
            {0, 0, 127},     {255, 0, 255},   {255, 255, 0},   {0, 255, 255},   {127, 0, 127},   {127, 0, 0},
            {0, 127, 127},   {0, 0, 255}};
        std::array<qint32, 56> out{};
        for (int i = 0; i < 56; ++i)
            out[size_t(i)] = LxRgb(rgb[i][0], rgb[i][1], rgb[i][2]);
        return out;
    }();
    return p;
}

TLxColorBox::TLxColorBox(QWidget* parent) : QWidget(parent), m_own(GlobalPalette())
{
    resize(144, 153);
    // The smallest height leaves out the Auto row, since SetShowAuto() takes that much off when it
    // hides the row.
    setMinimumSize(144, 153 - AutoHeight());
}

int TLxColorBox::AutoHeight() const { return QFontInfo(font()).pixelSize() + 9; }

// Index -1, the Auto choice, and anything else outside 0 to 55 give kLxColorNone.
qint32 TLxColorBox::ColorOfIndex(int index) const
{
    if (index < 0 || index > 55)
        return kLxColorNone;
    return m_global ? GlobalPalette()[size_t(index)] : m_own[size_t(index)];
}

// Selects the first match when a colour occurs twice: blue (0, 0, 255) is at 13 and 55 of the
// global palette and selects 13. An unknown colour selects -1, the same as Auto.
void TLxColorBox::SelectColor(qint32 c)
{
    const auto it = std::find(m_own.begin(), m_own.end(), c);
    SetActiveIndex(it == m_own.end() ? -1 : int(it - m_own.begin()));
}

// Values below -1 are ignored, so the -2 that HitTest() gives between the cells keeps the
// selection; values above 55 become -1. OnChange fires only on a real change and already sees the
// new index.
void TLxColorBox::SetActiveIndex(int index)
{
    if (index < -1)
        return;
    if (index > 55)
        index = -1;
    if (index == m_active)
        return;
    m_active = index;
    if (OnChange)
        OnChange();
    update();
}

void TLxColorBox::SetShowAuto(bool on)
{
    if (on == m_showAuto)
        return;
    m_showAuto = on;
    // Grows or shrinks by exactly the row's height, so the colour cells keep their size.
    resize(width(), height() + (on ? AutoHeight() : -AutoHeight()));
    update();
}

void TLxColorBox::SetGlobal(bool on)
{
    m_global = on;
    // The own colours are overwritten, so switching global off again doesn't bring earlier ones
    // back.
    if (on)
        m_own = GlobalPalette();
    update();
}

QRect TLxColorBox::CellRect(int index, bool forPainting) const
{
    const int cw = width() / 8;
    const int top = m_showAuto ? AutoHeight() : 0;
    const int grid = height() - top;
    const int rh = (grid - (forPainting ? 6 : 7)) / 7;
    const int row = index / 8, col = index % 8;
    // Rows 5 and 6 sit 7 pixels lower to leave room for the separator. Painting at 144 by 153
    // without the Auto row, cells are 18 by 21, and index 45 (row 5, column 5) starts at x 90, y 5
    // * 21 + 7 = 112.
    const int y = top + row * rh + (row >= 5 ? 7 : 0);
    return QRect(col * cw, y, cw, rh);
}

// Returns a cell's index, -1 for the Auto row over its full width, or -2 when the point hits
// neither.
int TLxColorBox::HitTest(QPoint p) const
{
    if (m_showAuto && p.y() >= 0 && p.y() < AutoHeight())
        return -1;
    for (int i = 0; i < 56; ++i)
        if (CellRect(i, false).contains(p))
            return i;
    return -2;
}

void TLxColorBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const int cw = width() / 8;
    if (m_showAuto) {
        const QRect r = QRect(0, 0, 8 * cw, AutoHeight()).adjusted(2, 2, -2, -2);
        // Swapping the light and dark edges makes the Auto field look pressed in while it is the
        // active choice.
        p.setPen(palette().color(m_active == -1 ? QPalette::Shadow : QPalette::Light));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(m_active == -1 ? QPalette::Light : QPalette::Shadow));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("Auto"));
    }
    for (int i = 0; i < 56; ++i) {
        const QRect cell = CellRect(i, true);
        if (i == m_active) {
            p.setPen(palette().color(QPalette::Shadow));
            // drawRect() with a one-pixel pen reaches one pixel past the rectangle, so it is
            // shrunk to stay inside the cell.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
        const QRect swatch = cell.adjusted(4, 4, -4, -4);
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(swatch.adjusted(-1, -1, 0, 0));
        p.fillRect(swatch, LxColor(ColorOfIndex(i)));
    }
    // The gap between rows 5 and 6.
    const int gapTop = CellRect(39, true).bottom() + 1;
    p.setPen(palette().color(QPalette::Dark));
    // Index 39 is the last cell above the gap; a dark and a light line in the middle of the 7
    // pixels form an engraved separator.
    p.drawLine(2, gapTop + 3, 8 * cw - 2, gapTop + 3);
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(2, gapTop + 4, 8 * cw - 2, gapTop + 4);
}

void TLxColorBox::mousePressEvent(QMouseEvent* e)
{
    SetActiveIndex(HitTest(e->position().toPoint()));
}

void TLxColorBox::mouseMoveEvent(QMouseEvent* e)
{
    if (e->buttons() & Qt::LeftButton)
        SetActiveIndex(HitTest(e->position().toPoint()));
}

// The press and any drag have already set the active index, so OnClick marks the end of the
// choice.
void TLxColorBox::mouseReleaseEvent(QMouseEvent*)
{
    if (OnClick)
        OnClick();
}

// ---------------------------------------------------------------------------------------------
namespace {
// The popup window: closes when it loses the focus; closing hands the panel back.
class TLxPopup : public QFrame
{
public:
    TLxPopup(TLxPopupPanel* panel) : QFrame(nullptr, Qt::Popup), m_panel(panel)
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Raised);
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(1, 1, 1, 1);
        // The parent must be read before addWidget(), which makes the popup the panel's parent.
        m_home = panel->parentWidget();
        v->addWidget(panel);
        panel->show();
        setAttribute(Qt::WA_DeleteOnClose);
    }
    ~TLxPopup() override
    {
        // Applies when the popup is deleted without having been hidden: the panel has to leave
        // before the QWidget destructor deletes the popup's children.
        if (m_panel) {
            m_panel->hide();
            m_panel->setParent(m_home);
        }
    }
    TLxPopupPanel* m_panel;
    QWidget* m_home;

protected:
    void hideEvent(QHideEvent* e) override
    {
        QFrame::hideEvent(e);
        if (m_panel) {
            TLxPopupPanel* panel = m_panel;
            layout()->removeWidget(panel);
            panel->hide();
            panel->setParent(m_home);
            // Cleared before OnClose and close(), so that neither a second hide event nor the
            // destructor hands the panel back again.
            m_panel = nullptr;
            if (panel->OnClose)
                panel->OnClose(panel);
        }
        // Hiding alone doesn't delete the window; WA_DeleteOnClose takes effect only through
        // close().
        close();
    }
};
}

TLxPopupPanel::TLxPopupPanel(QWidget* parent) : QWidget(parent)
{
    // An explicit hide keeps the panel from appearing along with its parent; it shows up only
    // inside a popup.
    hide();
}

TLxPopupPanel::~TLxPopupPanel()
{
    if (m_popup) {
        static_cast<TLxPopup*>(m_popup.data())->m_panel = nullptr;
        delete m_popup;
    }
}

QPoint TLxPopupPanel::PopupPos(const QRect& a, int popupWidth, int alignment)
{
    int x = a.left();
    if (alignment == 1)
        x = a.right() + 1 - popupWidth;
    else if (alignment == 2)
        x = a.right() + 1 - (popupWidth - a.width()) / 2;
    // right() and bottom() are the last pixels inside the anchor, hence the + 1. For alignment 1,
    // an anchor at x 300 with width 40 and a popup 146 wide give x = 340 - 146 = 194, so the right
    // edges meet.
    return QPoint(x, a.bottom() + 1);
}

void TLxPopupPanel::Popup(QWidget* anchor, int alignment)
{
    // Brings the panel home from an earlier popup first. It also clears m_anchor, so the new
    // anchor must be stored after it.
    ClosePopup();
    m_anchor = anchor;
    // Read before the panel moves into the popup's layout, which then controls its size. The 2
    // extra pixels below are the layout's margin of 1 on each side.
    const QSize size = this->size();
    auto* popup = new TLxPopup(this);
    m_popup = popup;
    popup->resize(size + QSize(2, 2));
    const QRect a(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    popup->move(PopupPos(a, popup->width(), alignment));
    popup->show();
    popup->setFocus();
}

void TLxPopupPanel::ClosePopup()
{
    // Hiding runs the popup's hideEvent(), which returns the panel, calls OnClose and has the
    // window deleted. m_anchor is still set during that callback.
    if (m_popup)
        m_popup->hide();
    m_popup = nullptr;
    m_anchor = nullptr;
}

// ---------------------------------------------------------------------------------------------
TLxLineStyleBox::TLxLineStyleBox(QWidget* parent) : QWidget(parent)
{
    // The position in this list is the index used for selection, painting and hit testing, which
    // all count on 13 entries.
    Entries = {Entry{psClear, 1}, {psSolid, 1}, {psDot, 1},        {psDash, 1},     {psDashDot, 1},
               {psSolid, 1},      {psDashDotDot, 1}, {psSolid, 2}, {psDot, 2},      {psDash, 2},
               {psDashDot, 2},    {psDashDotDot, 2}, {psDouble, 1}};
    setMinimumSize(130, 152);
    setAutoFillBackground(false);
}

// With nothing selected (-1) this returns entry 0, the psClear one.
TLxLineStyleBox::Entry TLxLineStyleBox::Selected() const
{
    return Entries[size_t(m_selected < 0 ? 0 : m_selected)];
}

void TLxLineStyleBox::SetSelectedIndex(int i)
{
    if (i < -1 || i > 12)
        return;
    m_selected = i;
    update();
}

void TLxLineStyleBox::SetLineColor(qint32 c)
{
    m_color = c;
    update();
}

// Fills columns from top to bottom and starts a new one when an entry would pass the lower edge.
// At height 152, entries 0 to 6 stand at y 12 to 132; entry 7 would need 162 and goes to x 72, y
// 10.
QPoint TLxLineStyleBox::PaintPos(int i) const
{
    int x = 10, y = 12;
    for (int k = 0; k < i; ++k) {
        y += 20;
        if (y + 10 > height()) {
            x += 62;
            y = 10;
        }
    }
    return QPoint(x, y);
}

int TLxLineStyleBox::HitTest(QPoint p) const
{
    int x = 10, y = 12;
    for (int i = 0; i < 13; ++i) {
        // The bounds are inclusive and the first hit wins, so y 22, shared by entries 0 and 1,
        // belongs to entry 0.
        if (p.x() >= x && p.x() <= x + 60 && p.y() >= y - 10 && p.y() <= y + 10)
            return i;
        y += 20;
        if (y + 10 > height()) {
            x += 70;
            y = 10;
        }
    }
    return -1;
}

void TLxLineStyleBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    for (int i = 0; i < 13; ++i) {
        const QPoint at = PaintPos(i);
        const bool sel = i == m_selected;
        QPen frame(sel ? QColor(0, 128, 128) : Qt::white, 1, Qt::DotLine);
        p.setPen(frame);
        p.setBrush(sel ? QColor(Qt::yellow) : QColor(Qt::white));
        p.drawRect(QRect(QPoint(at.x() - 5, at.y() - 5), QPoint(at.x() + 51, at.y() + 4)));
        p.setBrush(Qt::NoBrush);
        const Entry& e = Entries[size_t(i)];
        if (e.Style == psClear) {
            // psClear has no line to draw, so a word takes its place.
            QFont f = font();
            f.setPointSize(9);
            p.setFont(f);
            p.setPen(LxColor(m_color));
            p.drawText(QRect(at.x(), at.y() - 10, 47, 20), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("无"));
        } else {
            LxDrawStyledLine(p, at.x(), at.y(), at.x() + 47, at.y(), e.Style, e.Width, m_color);
        }
    }
}

void TLxLineStyleBox::mouseReleaseEvent(QMouseEvent* e)
{
    if (OnClick)
        OnClick();
    const int hit = HitTest(e->position().toPoint());
    if (hit >= 0)
        SetSelectedIndex(hit);
}

// ---------------------------------------------------------------------------------------------
TLxDesigRuler::TLxDesigRuler(QWidget* parent) : QWidget(parent)
{
    resize(200, 24);
    setBackgroundRole(QPalette::Button);
    updateMultiplier();
}

// A positive DpiOverride takes precedence over the screen's resolution; 96 is used when there is
// no screen at all.
double TLxDesigRuler::dpi() const
{
    if (DpiOverride > 0)
        return DpiOverride;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? std::round(s->logicalDotsPerInchX()) : 96.0;
}

void TLxDesigRuler::updateMultiplier()
{
    const int s = m_scale;
    struct Band { int hi; double m; };
    static const Band bands[] = {{1, 100}, {2, 50},  {5, 25},   {8, 20},    {12, 10},   {25, 5},   {35, 4},
                                 {50, 2},  {99, 1},  {300, 0.5}, {400, 0.25}, {500, 0.2}, {1000, 0.1}};
    // Takes the first band whose upper limit reaches the scale: 100 falls in the band up to 300
    // and gives 0.5, 50 gives 2. Small scales get large multipliers, which keeps ticks from
    // crowding. A scale above 1000 matches no band and keeps the former multiplier.
    for (const Band& b : bands)
        if (s <= b.hi) {
            m_mult = b.m;
            return;
        }
}

// Pixels for m_mult tenths of an inch, or m_mult millimetres in the other units. At 96 dpi and 100
// percent that is 9.6 * 0.5 = 4.8 for inches and 4.8 / 2.54 = 1.89 for millimetres.
double TLxDesigRuler::TickStep() const
{
    double step = dpi() / 10.0 * m_scale / 100.0;
    if (m_units != ruInch)
        step /= 2.54;
    return step * m_mult;
}

std::vector<TLxDesigRuler::Tick> TLxDesigRuler::Ticks() const
{
    std::vector<Tick> out;
    const double step = TickStep();
    const int length = (m_dir == rdTop || m_dir == rdBottom) ? width() : height();
    int n = 0;
    // Ticks are two steps apart and every fifth is long. The position is summed as a double and
    // cut to whole pixels only on output, so rounding errors don't pile up. A step of 0 would
    // never end the loop, hence the check.
    for (double x = 0; step > 0 && x < length; x += 2 * step, ++n)
        out.push_back({int(x), n % 5 == 0});
    return out;
}

std::vector<std::pair<int, QString>> TLxDesigRuler::Labels() const
{
    std::vector<std::pair<int, QString>> out;
    const double step = TickStep();
    const int length = (m_dir == rdTop || m_dir == rdBottom) ? width() : height();
    // Labels stand at every second long tick and skip the zero point. In millimetres at 100
    // percent, i = 20 reads 20 * 0.5 = 10; in inches it reads 20 * 0.5 / 10 = 1.
    for (int i = 20; step > 0 && i * step < length; i += 20) {
        const double v = m_units == ruMilli ? i * m_mult : i * m_mult / 10.0;
        out.emplace_back(int(i * step), QString::number(v));
    }
    return out;
}

void TLxDesigRuler::SetDirection(TDirection d)
{
    if (d != m_dir) {
        m_dir = d;
        update();
    }
}

void TLxDesigRuler::SetUnits(TUnits u)
{
    if (u != m_units) {
        m_units = u;
        update();
    }
}

void TLxDesigRuler::SetScale(int percent)
{
    // Zero or a negative percentage would leave no usable tick step.
    if (percent <= 0 || percent == m_scale)
        return;
    m_scale = percent;
    // Must come before the repaint, as ticks and labels are both built on m_mult.
    updateMultiplier();
    update();
}

void TLxDesigRuler::SetHairLine(bool on)
{
    if (on != m_hairLine) {
        m_hairLine = on;
        update();
    }
}

void TLxDesigRuler::SetHairLineStyle(THairLineStyle s)
{
    if (s != m_hairStyle) {
        m_hairStyle = s;
        update();
    }
}

void TLxDesigRuler::SetHairLinePos(int pos)
{
    if (pos == m_hairPos)
        return;
    m_hairPos = pos;
    update();
}

void TLxDesigRuler::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(11);
    p.setFont(f);
    const QFontMetrics fm(f);
    const bool horizontal = m_dir == rdTop || m_dir == rdBottom;
    p.setPen(QColor(128, 0, 0));
    for (const Tick& t : Ticks()) {
        const int len = t.Long ? 8 : 6;
        switch (m_dir) {
        case rdTop: p.drawLine(t.Pos, height() - 1, t.Pos, height() - 1 - len); break;
        case rdBottom: p.drawLine(t.Pos, 0, t.Pos, len); break;
        case rdLeft: p.drawLine(width() - 1, t.Pos, width() - 1 - len, t.Pos); break;
        case rdRight: p.drawLine(0, t.Pos, len, t.Pos); break;
        }
    }
    p.setPen(Qt::black);
    const int th = fm.height();
    for (const auto& [pos, text] : Labels()) {
        const int tw = fm.horizontalAdvance(text);
        if (horizontal) {
            const int y = m_dir == rdTop ? height() - th - 8 : 8;
            p.drawText(pos - tw / 2, y + fm.ascent(), text);
        } else {
            p.save();
            if (m_dir == rdLeft) {
                // The origin moves to the text's start on the baseline before rotating. Half the
                // text width is added because the text then runs upwards, which centres it on its
                // tick; on the right side it runs downwards and the half is subtracted.
                p.translate(width() - th - 8 + fm.ascent(), pos + tw / 2);
                p.rotate(-90);
            } else {
                p.translate(th + 8 - fm.ascent(), pos - tw / 2);
                p.rotate(90);
            }
            p.drawText(0, 0, text);
            p.restore();
        }
    }
    // Position -1 means no hairline.
    if (m_hairLine && m_hairPos != -1) {
        const int a = fm.height() + 10;
        p.setPen(QColor(0, 0, 255));
        // Combines the line with what is already painted, so it must come last. Over white the
        // blue stays blue; over black label text it turns yellow, so the text remains readable.
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        const bool rectStyle = m_hairStyle == hlsRect;
        switch (m_dir) {
        case rdTop:
            rectStyle ? p.drawRect(QRect(QPoint(2, height() - a), QPoint(m_hairPos, height() - 8)))
                      : p.drawLine(m_hairPos, height() - a, m_hairPos, height() - 8);
            break;
        case rdBottom:
            rectStyle ? p.drawRect(QRect(QPoint(2, 8), QPoint(m_hairPos, a))) : p.drawLine(m_hairPos, 8, m_hairPos, a);
            break;
        case rdLeft:
            rectStyle ? p.drawRect(QRect(QPoint(width() - a, 2), QPoint(width() - 8, m_hairPos)))
                      : p.drawLine(width() - a, m_hairPos, width() - 8, m_hairPos);
            break;
        case rdRight:
            rectStyle ? p.drawRect(QRect(QPoint(8, 2), QPoint(a, m_hairPos))) : p.drawLine(8, m_hairPos, a, m_hairPos);
            break;
        }
    }
}

QIcon LxListGlyph(bool table)
{
    QPixmap pm(18, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(0, 0, 128));
    if (table) {
        p.drawRect(2, 2, 13, 11);
        // drawRect() covers x 2 to 15 and y 2 to 13, so the inner lines end exactly on the frame.
        p.drawLine(2, 6, 15, 6);
        p.drawLine(8, 6, 8, 13);
    } else {
        p.fillRect(3, 5, 12, 6, QColor(255, 255, 200));
        p.drawRect(3, 5, 12, 6);
        p.drawLine(5, 8, 12, 8);
    }
    return QIcon(pm);
}
