/*
 * Puts the grid core on screen: Qt events become calls to the core, and the cells it holds are
 * painted with header, footer and lines. A mouse press decides what the drag is (sizing, moving,
 * sorting or selecting) and keeps that in members; moves update the target, and the release
 * carries it out and resets everything. One editor serves all cells: UpdateEdit loads and places
 * it, UpdateText writes to the cell it was loaded from, and HideEdit stores and hides it. Geometry
 * depends on SetClientSize, so resizing, scroll bar updates and painting call it before measuring.
 */
#include "uStringExGrid.h"

#include "uGridExport.h"
#include "uGridFilter.h"
#include "uGridFind.h"
#include "uGridLayout.h"
#include "uInplaceEdit.h"
#include "uSeams.h"
#include <algorithm>
#include <cstdlib>
#include <QFileDialog>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStaticText>
#include <QCache>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QWheelEvent>

#include "uShowMsg.h"
#include "uSysHelpers.h"

namespace {
const QColor kHighlight(0x00, 0x78, 0xD7);
const QColor kHighlightText(Qt::white);
const QColor kGray(0x80, 0x80, 0x80);
const QColor kInfoBk(0xFF, 0xFF, 0xE1);
} // namespace

// Draws a box of 14 by 14 pixels centred in Rect; a 40 by 20 cell at the origin gets it at (13,
// 3). A narrower or lower cell shrinks or cuts the box. State 0 is empty, 2 a grey tick, other
// values a tick that is black when enabled.
void DrawGridCheckBox(QPainter& Canvas, const QRect& Rect, int State, bool Enabled)
{
    QRect box = Rect;
    if (Rect.width() > 14)
        box = QRect(Rect.left() + (Rect.width() - 14) / 2, Rect.top() + (Rect.height() - 14) / 2, 14, 14);
    else if (Rect.height() > 14)
        box = QRect(Rect.left(), Rect.top() + (Rect.height() - 14) / 2, Rect.width(), 14);
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    Canvas.setPen(Enabled ? QColor(0x33, 0x33, 0x33) : kGray);
    Canvas.setBrush(Enabled ? QColor(Qt::white) : QColor(0xF0, 0xF0, 0xF0));
    Canvas.drawRect(box.adjusted(0, 0, -1, -1));
    if (State != 0) {
        QPen pen(State == 2 || !Enabled ? kGray : QColor(Qt::black));
        pen.setWidth(2);
        Canvas.setPen(pen);
        Canvas.setRenderHint(QPainter::Antialiasing, true);
        const QPointF a(box.left() + 3, box.top() + 7), b(box.left() + 6, box.top() + 10), c(box.left() + 11, box.top() + 3);
        Canvas.drawLine(a, b);
        Canvas.drawLine(b, c);
    }
    Canvas.restore();
}

QString GetGridExeFileName() { return GetExeFileName(); }

QString GetGridExePath()
{
    const QString dir = QFileInfo(GetGridExeFileName()).absolutePath();
    // A program in a drive's root already has the slash at the end of its folder, so one is added
    // only where it is lacking.
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

bool ShellOpenFile(const QString& FileName)
{
    if (ShellOpen(FileName))
        return true;
    const QFileInfo info(FileName);
    // The message names the first cause that applies: the folder does not exist, the file does not
    // exist, or opening an existing file failed.
    QString text;
    if (!info.absoluteDir().exists())
        text = QStringLiteral("错误: 目录错误");
    else if (!info.exists())
        text = QStringLiteral("错误:没有找到文件");
    else
        text = QStringLiteral("执行") + FileName + QStringLiteral("出错！");
    ShowMsg(QString(), text, QStringLiteral("myok"), QString(), QStringLiteral("stop"));
    return false;
}

// ---------------------------------------------------------------- construction

TStringExGrid::TStringExGrid(QWidget* Parent)
    : QAbstractScrollArea(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Qt no longer clears the viewport before a paint, so PaintGrid has to cover the area beside
    // the columns and below the rows itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves without a pressed button are needed for the sizing cursors.
    viewport()->setMouseTracking(true);
    TExGridCore::SetGridFont(font());
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // updateScrollBars sets the bars from the grid's position; without this flag that would
        // come back here as a scroll by the user.
        if (!m_inScrollUpdate)
            MoveTopLeft(LeftCol(), v);
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (!m_inScrollUpdate)
            MoveTopLeft(v, TopRow());
    });
    // OnEnter: the focus comes to the grid (or its editor) from elsewhere.
    m_focusHook = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Inside: the grid, its editor and the editor's drop-down windows.
        auto within = [this](QWidget* w) {
            for (; w; w = w->parentWidget())
                if (w == this)
                    return true;
            return false;
        };
        // Only a change across the border counts. Focus passing between the grid, its editor and
        // the popups raises neither the entry nor the exit, so the editor is not closed by its own
        // list.
        const bool inNow = within(now);
        const bool inOld = within(old);
        if (inNow && !inOld && OnEnter)
            OnEnter();
        if (inOld && !inNow) {
            if (!now)
                HideEdit(); // the window lost the focus: store the text, keep the wish to edit
            else
                HideEditor(); // another control took it: the grid's exit
            viewport()->update();
        }
    });
    m_scrollTimer = new QTimer(this);
    m_scrollTimer->setInterval(60);
    connect(m_scrollTimer, &QTimer::timeout, this, &TStringExGrid::autoScroll);
    resize(ColCount() * DefaultColWidth(), RowCount() * DefaultRowHeight());
    buildHeaderMenu();
}

TStringExGrid::~TStringExGrid()
{
    // The children (the editor among them) go after this object's own parts: nothing may call back.
    disconnect(m_focusHook);
    // A layout the user changed is kept for the next time the form opens.
    if (LayoutChanged && !LayoutKey.isEmpty() && !NoLayoutSave) {
        // An exception must not leave a destructor, as that would end the program; a layout that
        // cannot be written costs only a warning.
        try {
            ::SaveColLayout(*this);
        } catch (const EGridError& e) {
            qWarning("grid layout not saved: %s", qPrintable(e.Message()));
        }
    }
    // The editor outlives this body as a child widget. It tests its grid pointer for null, so its
    // handlers do nothing from here on.
    if (m_editor) {
        m_editor->blockSignals(true);
        m_editor->SetGrid(nullptr);
    }
    delete m_headerMenu;
}

void TStringExGrid::buildHeaderMenu()
{
    if (m_headerMenu)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("FHeaderMenu"));
    // The object name is what ties an item to its action: HeaderMenuClick compares names, so a
    // caption may change freely but a name may not.
    auto add = [this](QMenu* m, const QString& text, const QString& name) {
        QAction* a = m->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, [this, a] { HeaderMenuClick(a); });
    };
    add(menu, QStringLiteral("查  找"), QStringLiteral("HMenuItem1"));
    add(menu, QStringLiteral("过  滤"), QStringLiteral("HMenuItem2"));
    QMenu* sub = menu->addMenu(QStringLiteral("导  出"));
    sub->setObjectName(QStringLiteral("HSubMenuItem1"));
    sub->menuAction()->setObjectName(QStringLiteral("HSubMenuItem1"));
    add(sub, QStringLiteral("导出到EXCEL"), QStringLiteral("HMenuItem3"));
    add(sub, QStringLiteral("导出到Word"), QStringLiteral("HMenuItem4"));
    add(sub, QStringLiteral("导出到HTML"), QStringLiteral("HMenuItem5"));
    m_headerMenu = menu;
}

void TStringExGrid::SetScrollBars(TScrollStyle Value)
{
    m_scrollBars = Value;
    // A direction that is not asked for has its bar off for good; the others appear when there is
    // something to scroll.
    setHorizontalScrollBarPolicy(Value == ssHorizontal || Value == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Value == ssVertical || Value == ssBoth ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateScrollBars();
}

void TStringExGrid::SetBorderStyle(TBorderStyle Value)
{
    m_borderStyle = Value;
    // A single border is sunken when the grid is three-dimensional, else plain.
    setFrameShape(Value == bsNone ? QFrame::NoFrame : (Ctl3D ? QFrame::StyledPanel : QFrame::Box));
    setFrameShadow(Ctl3D ? QFrame::Sunken : QFrame::Plain);
}

void TStringExGrid::SetCanHeaderMenu(bool Value)
{
    CanHeaderMenu = Value;
    if (Value) {
        // The menu is built anew with its standard items, so items added to the old one go with
        // it.
        delete m_headerMenu;
        m_headerMenu = nullptr;
        buildHeaderMenu();
    } else {
        delete m_headerMenu;
        m_headerMenu = nullptr;
    }
}

void TStringExGrid::HeaderMenuClick(QObject* Sender)
{
    // The form's handler sees each click first and may cancel it by clearing the flag. What
    // remains is chosen by object name, and a name not listed does nothing.
    bool can = true;
    if (OnClickMenuEvent)
        OnClickMenuEvent(Sender, can);
    if (!can || !Sender)
        return;
    const QString name = Sender->objectName();
    if (name == QLatin1String("HMenuItem1"))
        ShowFindDialog();
    else if (name == QLatin1String("HMenuItem2"))
        FilterRows(false, QString());
    else if (name == QLatin1String("HMenuItem3"))
        ExportToExcel();
    else if (name == QLatin1String("HMenuItem4"))
        ExportToWord();
    else if (name == QLatin1String("HMenuItem5")) {
        seam::ModalRequest req{QStringLiteral("SaveDialog"), QString(), QString(), QString(), QString(),
                               {{QStringLiteral("filter"), QStringLiteral("HTML 文件 (*.htm *.html)")}}};
        // A cancelled dialog yields an empty name, and then nothing is exported.
        const QString file = seam::askModal(req, [this]() -> QVariant {
                                 return QFileDialog::getSaveFileName(this, QString(), QString(),
                                                                     QStringLiteral("HTML 文件 (*.htm *.html)"));
                             }).toString();
        if (!file.isEmpty())
            ExportToHTML(file);
    } else if (name == QLatin1String("HMenuItem10"))
        ShowColCustomDialog();
}

void TStringExGrid::LoadColLayout(const QString& Suffix) { ::LoadColLayout(this, Suffix); }
void TStringExGrid::SaveColLayout() { ::SaveColLayout(*this); }
void TStringExGrid::ShowColCustomDialog() { ::ShowColCustomDialog(this); }
void TStringExGrid::ShowFindDialog() { ShowGridFindDialog(this, false); }
void TStringExGrid::FilterRows(bool Direct, const QString& Text) { ::FilterRows(*this, Direct, Text); }
QString TStringExGrid::ExportToExcel(const QString& FileName, const QString& SheetName)
{
    return ::ExportToExcel(*this, FileName, SheetName);
}
QString TStringExGrid::ExportToWord(const QString& Title) { return ::ExportToWord(*this, Title); }
QString TStringExGrid::ExportToHTML(const QString& FileName) { return ::ExportToHTML(*this, FileName); }

// ---------------------------------------------------------------- core hooks

void TStringExGrid::InvalidateGrid()
{
    // Between the core's update calls, and while the grid is hidden, repaint requests are dropped.
    if (Updating() || !isVisible())
        return;
    viewport()->update();
}

void TStringExGrid::InvalidateCell(int ACol, int ARow)
{
    if (Updating() || !isVisible())
        return;
    // Data rows out of view need no painting. One row beyond the last painted one is let through,
    // since it may just have been added there: with row 20 painted last, row 21 goes on and row 22
    // returns.
    if (ARow >= FixedRows() && (ARow < TopRow() || (m_lastShownRow >= 0 && ARow > m_lastShownRow + 1)))
        return;
    // A data row's band across the grid and the footer (its sums read the cells) are redrawn; the
    // other rows are as they were. A grid of many rows filled one cell at a time (a till's scan, a
    // bill's load) would otherwise paint every row for every cell.
    QRect band;
    // Any column with a visible rectangle gives the row's height and position. A header row, or a
    // row without a place on screen yet, leaves the band empty and the whole viewport is
    // repainted.
    for (int c = 0; c < ColCount() && band.isEmpty() && ARow >= FixedRows(); ++c)
        band = CellRect(c, ARow);
    if (band.isEmpty()) {
        viewport()->update();
        return;
    }
    viewport()->update(QRect(0, band.top(), viewport()->width(), band.height() + GridLineWidth()));
    if (DrawFooter())
        viewport()->update(QRect(0, viewport()->height() - FooterHeight(), viewport()->width(), FooterHeight()));
}

void TStringExGrid::InvalidateRow(int ARow) { InvalidateCell(0, ARow); }

// Scrolls by moving pixels when only the top row changed, by at most four rows, and by less than
// half the data area; otherwise everything is repainted. From top row 1 to 3 with rows of 20
// pixels and lines of 1, dy is -42 and the picture moves up by 42.
void TStringExGrid::InvalidateScrolled(int OldLeft, int OldTop)
{
    if (Updating() || !isVisible())
        return;
    // The rows moved up or down by a few (a scan adding a row below the last one shown): the
    // painted rows are moved as they are and only what came into view is painted, not the grid.
    const int top = FixedExtentY(), bottom = DataAreaHeight(), w = viewport()->width(), h = viewport()->height();
    int dy = 0;
    if (OldLeft == LeftCol() && std::abs(TopRow() - OldTop) <= 4 && OldTop >= FixedRows() && TopRow() >= FixedRows()) {
        for (int r = qMin(OldTop, TopRow()); r < qMax(OldTop, TopRow()); ++r)
            dy += RowHeights(r) + GridLineWidth();
        if (TopRow() > OldTop)
            dy = -dy;
    }
    if (dy == 0 || std::abs(dy) * 2 >= bottom - top) {
        viewport()->update();
        return;
    }
    // Qt moves the updates still pending in the rectangle with its pixels and paints what came
    // into view; the strip under the data area (a row it cuts, the footer) is painted too.
    viewport()->scroll(0, dy, QRect(0, top, w, bottom - top));
    // Twice the distance is repainted at the bottom, 84 pixels for a shift of 42, but never above
    // the data area's top. This takes in the row that was cut off there before.
    const int strip = std::abs(dy) * 2;
    viewport()->update(QRect(0, qMax(top, bottom - strip), w, h - qMax(top, bottom - strip)));
}

void TStringExGrid::InvalidateFooter()
{
    if (Updating() || !isVisible() || !DrawFooter())
        return;
    viewport()->update(QRect(0, viewport()->height() - FooterHeight(), viewport()->width(), FooterHeight()));
}

void TStringExGrid::GeometryChanged() { updateScrollBars(); }

void TStringExGrid::ColWidthsChanged()
{
    TStringExGridCore::ColWidthsChanged();
    // Only a width set by dragging marks the layout as changed. It works because mouseReleaseEvent
    // sets the width while the pressed state still stands; a width set by the program at other
    // times passes by.
    if (m_mouseDown && m_sizingCol >= 0) {
        LayoutChanged = true;
        if (OnColumnSize)
            OnColumnSize(RememberedCol);
    }
}

void TStringExGrid::SetEnabledState(bool Value)
{
    TExGridCore::SetEnabledState(Value);
    // Disabling pushes a wait cursor and enabling pops one, so the calls have to come in pairs;
    // with two of the first and one of the second the wait cursor stays.
    if (!Value)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    setEnabled(Value);
}

// The editor's focus counts as the grid's, or selection and focus frame would vanish while a cell
// is edited.
bool TStringExGrid::GridHasFocus() const
{
    return hasFocus() || (m_editor && m_editor->hasFocus()) || TExGridCore::GridHasFocus();
}

TStringExGridCore* TStringExGrid::NewLinkGrid()
{
    // The new grid has no parent, so Qt does not delete it together with this one.
    auto* g = new TStringExGrid(nullptr);
    g->setObjectName(QStringLiteral("LinkGrid"));
    g->setVisible(false);
    return g;
}

void TStringExGrid::ClearEditorText()
{
    if (m_editor) {
        // With signals blocked the cleared text is not written into the cell.
        m_editor->blockSignals(true);
        m_editor->clear();
        m_editor->blockSignals(false);
    }
}

int TStringExGrid::VertScrollBarSpace() const
{
    return verticalScrollBar()->isVisible() ? verticalScrollBar()->width() + 2 : 0;
}

int TStringExGrid::TextWidth(const QString& Text) const { return fontMetrics().horizontalAdvance(Text); }

QString TStringExGrid::EditorText() const { return m_editor ? m_editor->text() : QString(); }

void TStringExGrid::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        // The core keeps its own copy of the font for painting, and the editor is given it too, so
        // all three have to change together.
        TExGridCore::SetGridFont(font());
        if (m_editor)
            m_editor->setFont(font());
    }
    QAbstractScrollArea::changeEvent(e);
}

// ---------------------------------------------------------------- editor

void TStringExGrid::ShowEditor() { TExGridCore::ShowEditor(); }

void TStringExGrid::EditorCaretToEnd()
{
    if (m_editor && m_editor->isVisible())
        m_editor->end(false);
}

// Makes the editor belong to the current cell. It is created on first need; when it was loaded for
// another cell, HideEdit stores that cell's text before the new one is loaded. For the same cell
// the typed text stays, and the editor is only placed again. Show matters only with
// goAlwaysShowEditor, where it brings the editor up if the grid has the focus.
void TStringExGrid::UpdateEdit(bool Show)
{
    if (!(CanEditShow() || (Options() & goAlwaysShowEditor)))
        return;
    auto load = [this] {
        // The cell is noted before loading, because each later write goes to this cell and not to
        // the current one.
        m_editCell = {Col(), Row()};
        m_editor->UpdateContents();
        SetCanModify(m_editor->maxLength() != -1);
        m_editor->selectAll();
    };
    if (!m_editor) {
        m_editor = new TInplaceEdit(viewport());
        m_editor->setObjectName(QStringLiteral("InplaceEditor"));
        m_editor->SetGrid(this);
        m_editor->SetFocusColor(EditFocusColor());
        m_editor->setFont(font());
        load();
    } else if (m_editCell.X != Col() || m_editCell.Y != Row()) {
        HideEdit();
        load();
    }
    if (CanEditShow() || (Show && (Options() & goAlwaysShowEditor) && (Options() & goEditing) &&
                          !(Options() & goRowSelect) && GridHasFocus()))
        m_editor->Move(CellRect(Col(), Row()));
}

void TStringExGrid::UpdateText()
{
    // Without a loaded cell nothing is written. That also stops a queued call from the editor that
    // arrives after HideEdit. The target is m_editCell, since the current cell may already have
    // moved on.
    if (!m_editor || m_editCell.X < 0 || m_editCell.Y < 0)
        return;
    SetEditText(m_editCell.X, m_editCell.Y, m_editor->text());
}

void TStringExGrid::HideEdit()
{
    if (!m_editor) {
        m_editCell = {-1, -1};
        return;
    }
    // The guard clears the cell and hides the editor even if storing the text throws. It runs
    // after UpdateText, which still needs m_editCell.
    struct Finally
    {
        TStringExGrid* g;
        ~Finally()
        {
            // Read before hiding, because a hidden widget loses the focus; the grid takes it over
            // so that the keyboard stays here.
            const bool hadFocus = g->m_editor->hasFocus();
            g->m_editCell = {-1, -1};
            g->m_editor->Hide();
            if (hadFocus)
                g->setFocus();
        }
    } finally{this};
    UpdateText();
}

void TStringExGrid::ShowEditorChar(QChar Ch)
{
    ShowEditor();
    if (m_editor && m_editor->isVisible()) {
        // Key code 0 tells the editor that the grid has already run its key handler for this
        // character; Backspace keeps its real code because the editor recognises it by that.
        const int key = Ch.unicode() == 8 ? int(Qt::Key_Backspace) : 0;
        QKeyEvent ev(QEvent::KeyPress, key, Qt::NoModifier, QString(Ch));
        QApplication::sendEvent(m_editor, &ev);
    }
}

// ---------------------------------------------------------------- keys

bool TStringExGrid::GridKeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_Escape && m_editor && m_editor->isVisible()) {
        // Esc takes back what was typed since the program last set the text. An open editor uses
        // up Esc even when nothing was typed; with the editor hidden the key goes on to the core.
        if (m_editor->isModified()) {
            const QString back = m_editor->ProgramText();
            m_editor->SetProgramText(back);
            m_editor->selectAll();
            UpdateText();
        }
        return true;
    }
    // Without goTabs the key counts as not handled, so Tab can go on to its normal use.
    if (Key == Qt::Key_Tab && !(Options() & goTabs))
        return false;
    return KeyDown(Key, Shift);
}

// The character goes by reference: a handler may replace it, or set it to null to take it. True
// means taken.
bool TStringExGrid::GridKeyChar(QChar& Ch)
{
    KeyPress(Ch);
    return Ch.isNull();
}

void TStringExGrid::keyPressEvent(QKeyEvent* e)
{
    // Keys that reach the grid while its editor shows belong to the editor.
    if (m_editor && m_editor->isVisible() && !e->text().isEmpty() && e->text().at(0).unicode() >= 32) {
        QApplication::sendEvent(m_editor, e);
        return;
    }
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        QChar ch(u'\r');
        GridKeyChar(ch);
        e->accept();
        return;
    }
    if (key == Qt::Key_F3) {
        ShowGridFindDialog(this, true);
        e->accept();
        return;
    }
    if (GridKeyDown(key, e->modifiers())) {
        e->accept();
        return;
    }
    const QString text = e->text();
    if (!text.isEmpty()) {
        QChar ch = text.at(0);
        if (ch.unicode() >= 32 || ch.unicode() == 8) {
            KeyPress(ch);
            // Three conditions before typing opens the editor: no handler took the character, the
            // grid allows editing, and it is not read-only. The character may be one the handler
            // put in place of the typed one.
            if (!ch.isNull() && (Options() & goEditing) && !ReadOnly())
                ShowEditorChar(ch);
            // Characters are accepted even when nothing was edited, so they do not travel on to
            // the parent window.
            e->accept();
            return;
        }
    }
    QAbstractScrollArea::keyPressEvent(e);
}

bool TStringExGrid::focusNextPrevChild(bool next)
{
    // Returning false stops Qt from moving the focus, and Tab then arrives in keyPressEvent as an
    // ordinary key.
    if (Options() & goTabs)
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TStringExGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    viewport()->update();
    // A grid that keeps its editor shown brings it up as soon as it has the focus.
    UpdateEdit(true);
}

void TStringExGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

// ---------------------------------------------------------------- mouse

int TStringExGrid::headerColumnAt(int x) const
{
    // The column positions read below are set by the layout call, so it has to come first.
    const_cast<TStringExGrid*>(this)->LayoutHeaderColumns();
    for (int i = 0; i < ColCount() && i < GridCols()->Count(); ++i) {
        if (!IsShownInHeader(i) || ColWidths(i) <= 0)
            continue;
        const TGridCol* c = GridCols()->Items(i);
        // Takes the first shown column whose right edge plus 4 lies beyond x. A column at 0 with
        // width 50 answers up to x = 53, so a press on its sizing line still belongs to it. Right
        // of all columns the result is -1.
        if (c->HeaderLeft + c->Width + 4 > x)
            return i;
    }
    return -1;
}

int TStringExGrid::sizeLineAt(int x, int y) const
{
    if (!(Options() & goColSizing) || FixedRows() < 1 || y < 0 || y >= HeaderHeight())
        return -1;
    for (int i = 0; i < ColCount(); ++i) {
        const QRect r = CellRect(i, 0);
        if (r.isEmpty())
            continue;
        // The line can be caught within 2 pixels on both sides: for an edge at 50, from 48 to 52.
        // Where two edges are that close, the column with the lower index wins.
        const int edge = r.left() + r.width();
        if (qAbs(x - edge) <= 2)
            return i;
    }
    return -1;
}

int TStringExGrid::rowSizeLineAt(int x, int y) const
{
    // Rows are sized only from the fixed columns, so a press near a line in the data area still
    // selects a cell.
    if (!(Options() & goRowSizing) || x < 0 || x >= FixedExtentX())
        return -1;
    for (int r = TopRow(); r < RowCount(); ++r) {
        const QRect c = CellRect(0, r);
        // Rows are walked downwards from the top one, so the first without a rectangle ends the
        // visible part.
        if (c.isEmpty())
            break;
        if (qAbs(y - (c.top() + c.height())) <= 2)
            return r;
    }
    return -1;
}

void TStringExGrid::autoScroll()
{
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    // One bit per side (1 left, 2 right, 4 up, 8 down), so a corner combines two: right and below
    // gives 10. The timer keeps calling while the mouse rests outside, which a move event would
    // not do.
    int dir = 0;
    if (p.x() < FixedExtentX())
        dir |= 1;
    else if (p.x() >= ClientWidth())
        dir |= 2;
    if (p.y() < FixedExtentY())
        dir |= 4;
    else if (p.y() >= DataAreaHeight())
        dir |= 8;
    if (!dir)
        return;
    if (GridState() == gsSelecting) {
        TimedScroll(dir);
    } else if (GridState() == gsColMoving || GridState() == gsRowMoving) {
        const int left = (dir & 1) ? LeftCol() - 1 : ((dir & 2) ? LeftCol() + 1 : LeftCol());
        const int top = (dir & 4) ? TopRow() - 1 : ((dir & 8) ? TopRow() + 1 : TopRow());
        // The upper bound is raised to the number of fixed columns or rows, as qBound needs its
        // minimum not above its maximum.
        MoveTopLeft(qBound(FixedCols(), left, qMax(FixedCols(), MaxLeftCol())),
                    qBound(FixedRows(), top, qMax(FixedRows(), MaxTopRow())));
    }
}

bool TStringExGrid::inFooter(int y) const
{
    return DrawFooter() && y >= viewport()->height() - FooterHeight();
}

void TStringExGrid::mousePressEvent(QMouseEvent* e) { pressAt(e, false); }

void TStringExGrid::mouseDoubleClickEvent(QMouseEvent* e) { pressAt(e, true); }

// Qt reports the second press of a double click as its own event in place of a press, so both come
// here, told apart by isDouble.
void TStringExGrid::pressAt(QMouseEvent* e, bool isDouble)
{
    if (focusPolicy() != Qt::NoFocus && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    const Qt::KeyboardModifiers mods = e->modifiers();
    const TGridCoord hit = MouseCoord(x, y);
    RememberedCol = hit.X;
    m_sortPressCol = -1;
    if (m_editor)
        m_editor->LastGridClickMs = QDateTime::currentMSecsSinceEpoch();

    // Ctrl presses and double clicks end here without setting m_mouseDown, so no drag starts. On
    // the header they call the double-click handlers or fix and unfix a column; on data rows a
    // plain double click calls OnDblClick, and Ctrl toggles the row's mark.
    if (e->button() == Qt::LeftButton && ((mods & Qt::ControlModifier) || isDouble)) {
        const int sizeLine = sizeLineAt(x, y);
        const bool inHeader = FixedRows() > 0 && y > 0 && y < HeaderHeight();
        if (sizeLine >= 0 || inHeader) {
            const int col = headerColumnAt(x);
            if (sizeLine >= 0 && isDouble && OnSizeLineDblClick) {
                bool canLock = false;
                OnSizeLineDblClick(col, canLock);
            } else if (inHeader && (mods & Qt::ControlModifier) && col >= 0 && (CtrlFixCol || OnHeaderDblClick)) {
                bool canLock = false;
                if (OnHeaderDblClick)
                    OnHeaderDblClick(col, canLock);
                // The column is locked when the grid's own setting allows it or the handler asks
                // for it through canLock. A column already fixed is released instead.
                if (CtrlFixCol || canLock) {
                    if (col < FixedCols())
                        UnfixColumn(col);
                    else
                        FixColumn(col);
                }
            }
        } else if (isDouble && !(mods & Qt::ControlModifier)) {
            if (hit.Y >= FixedRows() && OnDblClick)
                OnDblClick();
        } else if ((Options() & goMoreRowSelect) && hit.Y >= FixedRows()) {
            SetRowSelected(hit.Y, !GetRowSelected(hit.Y));
        }
        return;
    }

    if (e->button() == Qt::LeftButton) {
        m_mouseDown = true;
        // Sizing lines are tested before cells, because they lie within the cells' own rectangles
        // and would otherwise never be caught.
        const int sizeLine = sizeLineAt(x, y);
        if (sizeLine >= 0) {
            m_sizingCol = sizeLine;
            RememberedCol = sizeLine;
            m_sizingStartX = x;
            // Start position and width are kept; the new width is worked out from them once, on
            // release.
            m_sizingStartWidth = ColWidths(sizeLine);
            return;
        }
        const int rowLine = rowSizeLineAt(x, y);
        if (rowLine >= 0) {
            m_sizingRow = rowLine;
            m_sizingStartY = y;
            m_sizingStartHeight = RowHeights(rowLine);
            SetGridState(gsRowSizing);
            return;
        }
        if (inFooter(y))
            return;
        if (hit.X < 0 || hit.Y < 0)
            return;
        if (hit.X < FixedCols() && hit.Y >= FixedRows() && (Options() & goRowMoving)) {
            m_rowMovingFrom = m_rowMovingTo = hit.Y;
            SetGridState(gsRowMoving);
            m_scrollTimer->start();
            return;
        }
        if (hit.Y < FixedRows()) {
            // Only remembered here: the sort happens on release, when it is clear that the column
            // was not dragged elsewhere. A press with a modifier key does not sort.
            if (mods == Qt::NoModifier)
                m_sortPressCol = hit.X;
            // Fixed columns can be sorted by but not moved.
            if ((Options() & goColMoving) && hit.X >= FixedCols()) {
                m_movingFrom = hit.X;
                m_movingTo = hit.X;
                SetGridState(gsColMoving);
                m_scrollTimer->start();
            }
            return;
        }
        if (hit.X < FixedCols())
            return;
        // Shift+click extends the marked rows of a grid that marks several, editable or not.
        const bool extendMarks = (mods & Qt::ShiftModifier) && (Options() & goMoreRowSelect) && (Options() & goRangeSelect);
        if ((Options() & goEditing) && !extendMarks) {
            // In an editable grid the first click makes the cell current and a further click on it
            // opens the editor, unless goAlwaysShowEditor opens it at once.
            if (hit.X == Col() && hit.Y == Row()) {
                ShowEditor();
            } else {
                MoveCurrent(hit.X, hit.Y, true, true);
                UpdateEdit(false);
                if ((Options() & goAlwaysShowEditor) && !(Options() & goRowSelect) && GridHasFocus())
                    ShowEditor();
            }
            // Editable grids report the click at the press, selecting ones at the release, after
            // the range is complete.
            if (OnClick)
                OnClick();
        } else {
            SetGridState(gsSelecting);
            m_scrollTimer->start();
            if (mods & Qt::ShiftModifier)
                MoveAnchor(hit.X, hit.Y);
            else
                MoveCurrent(hit.X, hit.Y, true, true);
        }
        return;
    }

    if (e->button() == Qt::RightButton && FixedRows() > 0 && y < HeaderHeight() && LeftCol() < ColCount()) {
        if (CanHeaderMenu && m_headerMenu) {
            m_headerMenu->popup(e->globalPosition().toPoint());
            return;
        }
    }
    // Left presses have all returned above, so this handler hears of the other buttons only, and
    // not of a right press that opened the header menu.
    if (OnMouseDown)
        OnMouseDown(e->button(), mods, x, y);
    UpdateEdit(false);
}

void TStringExGrid::mouseMoveEvent(QMouseEvent* e)
{
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    if (!m_mouseDown) {
        viewport()->setCursor(sizeLineAt(x, y) >= 0      ? Qt::SplitHCursor
                              : rowSizeLineAt(x, y) >= 0 ? Qt::SplitVCursor
                                                         : Qt::ArrowCursor);
        return;
    }
    if (m_sizingCol >= 0 || m_sizingRow >= 0)
        return; // the size is set on release
    const TGridCoord hit = MouseCoord(x, y);
    if (m_movingFrom >= 0) {
        // Only the target is noted and its marker repainted; the move itself waits for the
        // release. Over the fixed columns the last valid target stays.
        if (hit.X >= FixedCols() && hit.X != m_movingTo) {
            m_movingTo = hit.X;
            viewport()->update();
        }
        return;
    }
    if (m_rowMovingFrom >= 0) {
        if (hit.Y >= FixedRows() && hit.Y != m_rowMovingTo) {
            m_rowMovingTo = hit.Y;
            viewport()->update();
        }
        return;
    }
    if (GridState() == gsSelecting && (Options() & goRangeSelect) && hit.X >= FixedCols() && hit.Y >= FixedRows() &&
        !(hit == Anchor()))
        MoveAnchor(hit.X, hit.Y);
}

void TStringExGrid::mouseReleaseEvent(QMouseEvent* e)
{
    const int x = int(e->position().x());
    const int y = int(e->position().y());
    // The guard resets the drag when the function ends, after the branches and handlers that still
    // read the state, and whichever way it is left. It covers other buttons too, so releasing one
    // of them during a drag cancels the drag.
    struct Reset
    {
        TStringExGrid* g;
        ~Reset()
        {
            g->m_mouseDown = false;
            g->m_sizingCol = g->m_sizingRow = -1;
            g->m_movingFrom = g->m_movingTo = -1;
            g->m_rowMovingFrom = g->m_rowMovingTo = -1;
            g->m_scrollTimer->stop();
            g->SetGridState(gsNormal);
            g->viewport()->update();
        }
    } reset{this};
    if (e->button() != Qt::LeftButton) {
        if (OnMouseUp)
            OnMouseUp(e->button(), e->modifiers(), x, y);
        return;
    }
    if (m_sizingCol >= 0) {
        // Pressed at x = 200 on a column of 80 and released at 230, the width becomes 110. Results
        // of 1 or less are ignored, so a drag cannot make a column vanish.
        const int w = m_sizingStartWidth + (x - m_sizingStartX);
        if (w > 1)
            SetColWidths(m_sizingCol, w);
    } else if (m_sizingRow >= 0) {
        const int h = m_sizingStartHeight + (y - m_sizingStartY);
        if (h > 1)
            SetRowHeights(m_sizingRow, h);
    } else if (m_rowMovingFrom >= 0) {
        if (m_rowMovingTo >= 0 && m_rowMovingTo != m_rowMovingFrom) {
            MoveRow(m_rowMovingFrom, m_rowMovingTo);
            UpdateEdit(false);
        }
    } else if (m_movingFrom >= 0 && m_movingTo >= 0 && m_movingTo != m_movingFrom) {
        MoveColumn(m_movingFrom, m_movingTo, true);
        // The destructor saves the layout when this is set, so a moved column is found in its new
        // place next time.
        LayoutChanged = true;
        UpdateEdit(false);
    } else if (m_sortPressCol >= 0 && y >= 0 && y < HeaderHeight()) {
        const TGridCoord hit = MouseCoord(x, y);
        const QRect r = CellRect(m_sortPressCol, 0);
        // Near a border the click may have been a missed try at sizing, so it does not sort. A
        // header at 100 with width 80 sorts from x = 106 to 174.
        const bool onBorder = qAbs(x - r.left()) <= 5 || qAbs(x - (r.left() + r.width())) <= 5;
        if (hit.X == m_sortPressCol && !onBorder)
            HeaderClickSort(m_sortPressCol);
    } else if (GridState() == gsSelecting) {
        if (OnClick)
            OnClick();
    }
    if (OnMouseUp)
        OnMouseUp(e->button(), e->modifiers(), x, y);
}

void TStringExGrid::wheelEvent(QWheelEvent* e)
{
    // The wheel moves the current row by one per event, whatever the size of the turn, and stops
    // at the first and last data row.
    const int dy = e->angleDelta().y();
    if (dy < 0 && Row() < RowCount() - 1)
        FocusCell(Col(), Row() + 1, true);
    else if (dy > 0 && Row() > FixedRows())
        FocusCell(Col(), Row() - 1, true);
    // Accepted even at the ends, so the window around the grid does not start to scroll instead.
    e->accept();
}

// ---------------------------------------------------------------- geometry

void TStringExGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    SetClientSize(viewport()->width(), viewport()->height());
    updateScrollBars();
    viewport()->update();
}

void TStringExGrid::updateScrollBars()
{
    // Setting range and value makes the bars signal; the flag keeps those signals from scrolling
    // the grid.
    m_inScrollUpdate = true;
    SetClientSize(viewport()->width(), viewport()->height());
    const int maxTop = MaxTopRow();
    // The bars count in rows and columns, not pixels, and start after the fixed ones. The maximum
    // is never below that start, so a grid with nothing to scroll gets an empty range.
    verticalScrollBar()->setRange(FixedRows(), qMax(FixedRows(), maxTop));
    verticalScrollBar()->setPageStep(qMax(1, VisibleRowCount()));
    verticalScrollBar()->setValue(TopRow());
    const int maxLeft = MaxLeftCol();
    horizontalScrollBar()->setRange(FixedCols(), qMax(FixedCols(), maxLeft));
    horizontalScrollBar()->setPageStep(qMax(1, VisibleColCount()));
    horizontalScrollBar()->setValue(LeftCol());
    m_inScrollUpdate = false;
    // The editor follows its cell, and UpdateLoc hides it when the cell has been scrolled out of
    // view.
    if (m_editor && m_editor->isVisible())
        m_editor->UpdateLoc(CellRect(Col(), Row()));
}

// ---------------------------------------------------------------- painting

void TStringExGrid::paintEvent(QPaintEvent* e)
{
    QPainter p(viewport());
    // A few separate parts (a changed row and the footer) are painted each on its own, not with
    // every row between them; many parts are painted as their bounding rectangle.
    const QRegion& region = e->region();
    if (region.rectCount() <= 1 || region.rectCount() > 4) {
        PaintGrid(p, e->rect());
        return;
    }
    for (const QRect& r : region) {
        p.save();
        // PaintGrid fills some areas in full whatever clip it is given, so the painter's own clip
        // keeps each part within its rectangle.
        p.setClipRect(r);
        PaintGrid(p, r);
        p.restore();
    }
}

// Paints in layers, each over the one before: cells, grid lines, header, empty areas, selection
// frame, footer, and the marker of a column or row being moved. The order matters, since the
// header covers row 0 and the footer covers a row that reaches into it.
void TStringExGrid::PaintGrid(QPainter& p, const QRect& clip)
{
    // Some drawing handlers get no painter as an argument; the member holds it during the paint,
    // and the guard clears it on return so that no stale painter stays behind.
    m_canvas = &p;
    struct Done
    {
        QPainter*& c;
        ~Done() { c = nullptr; }
    } done{m_canvas};
    SetClientSize(viewport()->width(), viewport()->height());
    const int w = ClientWidth();
    const int h = ClientHeight();
    const int bottom = DataAreaHeight();
    p.setFont(Font());

    // Cells of the fixed columns, then of the data area (the header replaces row 0).
    int y = FixedExtentY();
    int lastRowBottom = y;
    int lastShown = -1;
    for (int r = TopRow(); r < RowCount() && y < bottom; ++r) {
        const int rh = RowHeights(r);
        // Rows outside the clip are not drawn but still counted, because the positions below and
        // m_lastShownRow depend on them.
        if (QRect(0, y, w, rh).intersects(clip)) {
            for (int c = 0; c < FixedCols(); ++c) {
                const QRect cr = CellRect(c, r);
                if (!cr.isEmpty())
                    drawCellBackgroundAndContent(p, c, r, cr);
            }
            int x = FixedExtentX();
            for (int c = LeftCol(); c < ColCount() && x < w; ++c) {
                const int cw = ColWidths(c);
                if (cw <= 0)
                    continue;
                const QRect cr(x, y, cw, rh);
                if (cr.intersects(clip))
                    drawCellBackgroundAndContent(p, c, r, cr);
                x += cw + GridLineWidth();
            }
        }
        lastShown = r;
        y += rh + GridLineWidth();
        lastRowBottom = y;
    }
    m_lastShownRow = lastShown;

    if (GridLineWidth() > 0)
        drawGridLines(p, lastRowBottom);
    drawHeader(p, clip);

    // The area right of the last column and below the last row.
    int right = FixedExtentX();
    // Measured afresh, as the loop over the cells does not run for rows outside the clip.
    for (int c = LeftCol(); c < ColCount() && right < w; ++c)
        if (ColWidths(c) > 0)
            right += ColWidths(c) + GridLineWidth();
    if (right < w)
        p.fillRect(QRect(right, 0, w - right, qMin(lastRowBottom, h)), BKColor());
    if (lastRowBottom < h)
        p.fillRect(QRect(0, lastRowBottom, w, h - lastRowBottom), BKColor());
    if ((Options() & goRowSelect) && DefaultDrawing && GridHasFocus()) {
        const TGridRect s = Selection();
        QRect sel;
        // Cells out of view have empty rectangles that add nothing, so the frame surrounds the
        // visible part of the selection.
        for (int r = s.Top; r <= s.Bottom; ++r)
            for (int c = s.Left; c <= s.Right; ++c)
                sel = sel.united(CellRect(c, r));
        if (!sel.isEmpty()) {
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(sel.adjusted(0, 0, -1, -1));
        }
    }
    drawFooter(p, clip);

    // The 5-pixel marker of a column or row being moved, at its target.
    if (m_movingFrom >= 0 && m_movingTo >= 0 && m_movingTo != m_movingFrom) {
        const QRect t = CellRect(m_movingTo, 0);
        if (!t.isEmpty()) {
            // The marker stands on the border where the column will land. For a target at 100 with
            // width 80 it starts at 178 when moving right and at 97 when moving left.
            const int x = m_movingTo > m_movingFrom ? t.left() + t.width() - 2 : t.left() - 3;
            p.fillRect(QRect(x, 0, 5, qMin(lastRowBottom, h)), Qt::black);
        }
    }
    if (m_rowMovingFrom >= 0 && m_rowMovingTo >= 0 && m_rowMovingTo != m_rowMovingFrom) {
        const QRect t = CellRect(0, m_rowMovingTo);
        if (!t.isEmpty()) {
            const int y2 = m_rowMovingTo > m_rowMovingFrom ? t.top() + t.height() - 2 : t.top() - 3;
            p.fillRect(QRect(0, y2, qMin(right, w), 5), Qt::black);
        }
    }
}

void TStringExGrid::drawGridLines(QPainter& p, int lastRowBottom)
{
    const int lw = GridLineWidth();
    const int top = FixedRows() > 0 ? RowHeights(0) : 0;
    const int bottom = qMin(lastRowBottom + 3, ClientHeight());
    const int fixedRight = FixedExtentX();
    const int w = ClientWidth();
    // A solid line is the rectangle its flat-capped pen covers: filled, it costs a small part of
    // a stroked line, and a grid paints one per visible row and column.
    auto vertical = [&](const QColor& c, Qt::PenStyle style, int x) {
        if (style == Qt::SolidLine) {
            if (bottom > top)
                p.fillRect(QRect(x, top, lw, bottom - top), c);
            return;
        }
        p.setPen(QPen(c, lw, style, Qt::FlatCap));
        p.drawLine(QPointF(x + lw / 2.0, top), QPointF(x + lw / 2.0, bottom));
    };
    auto horizontal = [&](const QColor& c, Qt::PenStyle style, int x0, int x1, int y) {
        if (style == Qt::SolidLine) {
            if (x1 > x0)
                p.fillRect(QRect(x0, y, x1 - x0, lw), c);
            return;
        }
        p.setPen(QPen(c, lw, style, Qt::FlatCap));
        p.drawLine(QPointF(x0, y + lw / 2.0), QPointF(x1, y + lw / 2.0));
    };
    // Draws the lines of one block of columns. With widths 50 and 30 and a line of 1, the vertical
    // lines stand at 50 and 81, and x ends at 82, which is where the horizontal lines stop; the
    // columns therefore have to be walked first.
    auto lines = [&](int fromCol, int toCol, int x0, int xEnd, bool vert, bool horz, const QColor& on,
                     const QColor& off, Qt::PenStyle style) {
        int x = x0;
        for (int c = fromCol; c < toCol && x < xEnd; ++c) {
            if (ColWidths(c) <= 0)
                continue;
            x += ColWidths(c);
            // A line that is switched off is drawn in the block's background colour instead of
            // being left out, since the gap between the cells still has to be painted.
            vertical(vert ? on : off, style, x);
            x += lw;
        }
        int y = FixedExtentY();
        for (int r = TopRow(); r < RowCount() && y < bottom; ++r) {
            y += RowHeights(r);
            horizontal(horz ? on : off, style, x0, qMin(x, xEnd), y);
            y += lw;
        }
    };
    const QColor fixedLine = Ctl3DThickNess() == 2 ? QColor(Qt::black) : kGray;
    if (FixedCols() > 0)
        lines(0, FixedCols(), 0, fixedRight, Options() & goFixedVertLine, Options() & goFixedHorzLine, fixedLine,
              FixedColor(), Qt::SolidLine);
    const Qt::PenStyle style = LeftCol() > 0 ? LineStyle() : Qt::SolidLine;
    if (style != Qt::NoPen)
        lines(LeftCol(), ColCount(), fixedRight, w, Options() & goVertLine, Options() & goHorzLine, LineColor(),
              Color(), style);
}

void TStringExGrid::drawCellBackgroundAndContent(QPainter& p, int c, int r, const QRect& rect)
{
    TGridDrawState state;
    if (c < FixedCols())
        state |= gdFixed;
    const bool focused = GridHasFocus() && c == Col() && r == Row();
    if (focused)
        state |= gdFocused;
    if (!(state & gdFixed) && Selection().Contains(c, r))
        state |= gdSelected;
    // The visible editor covers the cell, so nothing is painted under it.
    if (focused && (Options() & goEditing) && EditorMode() && m_editor && m_editor->isVisible())
        return;

    QColor bg = Color();
    QColor fg = palette().color(QPalette::Text);
    QFont font = Font();
    bool highlight = false;
    // Colours by rank: the row's own colour, then the zebra colour on even rows, then the column's
    // colour, each used only while the background is still the grid's default. A row marked as
    // selected overrides them all with the highlight.
    auto dataColors = [&] {
        bg = Color();
        if (r > 0 || FixedRows() == 0) {
            if (HasRowColor(r))
                bg = GetRowColor(r);
            if (HasRowFont(r)) {
                const TGridFont* rf = GetRowFont(r);
                font = *rf;
                if (rf->Color.isValid())
                    fg = rf->Color;
            }
            if (DrawZebra() && r % 2 == 0 && bg == Color())
                bg = ZebraColor();
            if (bg == Color())
                bg = GetColColor(c);
            if (GetRowSelected(r))
                highlight = true;
        }
    };
    // The focused cell counts as selected only with goDrawFocusSelected or goRowSelect. The
    // highlight itself needs goDrawFocusSelected; without it selected cells keep their data
    // colours.
    if ((state & gdSelected) &&
        (!(state & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect)))) {
        if (Options() & goDrawFocusSelected)
            highlight = true;
        else
            dataColors();
    } else if (state & gdFixed) {
        bg = FixedColor();
        if (r > 0 && HasRowFont(r))
            font = *GetRowFont(r);
    } else {
        dataColors();
    }
    if (highlight) {
        bg = kHighlight;
        fg = kHighlightText;
    }
    if (DefaultDrawing)
        p.fillRect(rect, bg);

    // The cell's content: text, money digits, check box.
    if (!(r == 0 && FixedRows() > 0)) {
        const TGridCol* col = c < GridCols()->Count() ? GridCols()->Items(c) : nullptr;
        if (DefaultDrawing)
            drawCellText(p, c, r, rect, fg, font);
        if (col && col->ControlType() == ctCurrency && CurrencyStyle()->DrawCurrency()) {
            const bool sel = (state & gdSelected) &&
                             (!(state & gdFocused) || (Options() & (goDrawFocusSelected | goRowSelect))) &&
                             (Options() & goDrawFocusSelected);
            p.save();
            p.setBrush(bg);
            p.setPen(fg);
            CurrencyStyle()->DrawCell(p, GetEditText(c, r), sel, rect);
            p.restore();
        } else if (col && col->ControlType() == ctCheck) {
            // Filled again to cover any text that drawCellText has put there, so only the box
            // remains.
            p.fillRect(rect, bg);
            const QString t = GetCells(c, r);
            // The same three texts as in the editor's IsChecked; a change has to be made in both
            // places.
            const bool ticked = t == QStringLiteral("True") || t == QStringLiteral("T") || t == QStringLiteral("1");
            DrawGridCheckBox(p, rect, ticked ? 1 : 0, !col->ReadOnly());
        }
        // Called last, so the form can draw over the finished cell. With DefaultDrawing off,
        // background and text are left to it.
        if (OnDrawCell)
            OnDrawCell(c, r, rect, state);
    }
    if ((state & gdFixed) && c == 0 && Ctl3D) {
        QRect e = rect;
        if (!(Options() & goFixedVertLine))
            e.adjust(0, 0, GridLineWidth(), 0);
        else if (!(Options() & goFixedHorzLine))
            e.adjust(0, 0, 0, GridLineWidth());
        if (Ctl3DThickNess() > 1) {
            p.setPen(kGray);
            p.drawLine(e.right(), e.top(), e.right(), e.bottom());
            p.drawLine(e.left(), e.bottom(), e.right(), e.bottom());
        }
        if (Ctl3DThickNess() > 0) {
            p.setPen(Qt::white);
            p.drawLine(e.left(), e.top(), e.right(), e.top());
            p.drawLine(e.left(), e.top(), e.left(), e.bottom());
        }
    }
    // With row selection PaintGrid frames the whole selection instead, and with a permanent editor
    // the editor marks the cell.
    if (DefaultDrawing && (state & gdFocused) &&
        !((Options() & goEditing) && (Options() & goAlwaysShowEditor)) && !(Options() & goRowSelect)) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

namespace {

// A cell's text laid out once and drawn from its glyphs after: laying a text out costs several
// times drawing it, and a grid draws the same texts again on every repaint (rows left and reached
// by the current cell, the rows a scroll brings back, many rows of one ware or one store). Bounded,
// so a long list scrolled through keeps only its latest texts; painting runs in one thread.
struct TLaidOutText
{
    // Kept to see whether a stored layout still fits the font that is asked for.
    QFont Font;
    QStaticText Text;
};

// The key is the text alone, so one text in two fonts shares an entry and is laid out again at
// each change of font. The reference stays good only until a later call replaces or drops the
// entry, so draw with it at once.
const QStaticText& laidOut(const QString& text, const QFont& font)
{
    static QCache<QString, TLaidOutText> cache(4096);
    TLaidOutText* t = cache.object(text);
    if (!t || !(t->Font == font)) {
        t = new TLaidOutText{font, QStaticText(text)};
        // Cell text is data: "<b>" has to appear as typed, not be read as markup.
        t->Text.setTextFormat(Qt::PlainText);
        t->Text.prepare(QTransform(), font);
        // The cache takes ownership and deletes the entry it replaces.
        cache.insert(text, t);
    }
    return t->Text;
}

} // namespace

void TStringExGrid::drawCellText(QPainter& p, int c, int r, const QRect& rect, const QColor& textColor,
                                 const QFont& font)
{
    const QString text = DisplayText(c, r);
    if (text.isEmpty())
        return;
    const TGridCol* col = c < GridCols()->Count() ? GridCols()->Items(c) : nullptr;
    p.save();
    p.setFont(font);
    p.setPen(textColor);
    p.setClipRect(rect);
    const QFontMetrics fm(font);
    const bool wraps = col && col->AutoEnter && (col->DataTypePro() == dpString || col->DataTypePro() == dpCode);
    // A one-line text: its layout gives the width an aligned text is placed by.
    const bool oneLine = std::none_of(text.begin(), text.end(), [](QChar ch) {
        return ch == u'\n' || ch == u'\r' || ch == u'\t' || ch == QChar::LineSeparator || ch == QChar::ParagraphSeparator;
    });
    const QStaticText* laid = wraps || !oneLine ? nullptr : &laidOut(text, font);
    // Measured on demand, so left-aligned text costs no measuring.
    auto width = [&] { return laid ? qRound(laid->size().width()) : fm.horizontalAdvance(text); };
    int x = rect.left() + 2;
    if (col && col->Alignment == taRightJustify)
        x = rect.left() + rect.width() - width() - 2;
    else if (col && col->Alignment == taCenter)
        x = rect.left() + (rect.width() - width()) / 2;
    if (wraps) {
        // Room for the first line, counted in digit widths less one: 100 pixels with digits of 7
        // give 13. Characters above 0x80 count as two, so six wide ones fit.
        const int limit = qMax(1, rect.width() / qMax(1, fm.horizontalAdvance(u'0')) - 1);
        int count = 0;
        int i = 0;
        for (; i < text.size(); ++i) {
            if (text.at(i) == u'\n')
                break;
            const int w = text.at(i).unicode() > 0x80 ? 2 : 1;
            if (count + w > limit)
                break;
            count += w;
        }
        // What does not fit, or follows a line break, goes to a second line; there is no third,
        // and the clip cuts the rest. The line break itself is dropped.
        if (i < text.size()) {
            const QString line1 = text.left(i);
            const QString line2 = text.mid(text.at(i) == u'\n' ? i + 1 : i);
            const int mid = rect.top() + rect.height() / 2 + 3;
            p.drawText(QRect(rect.left() + 1, rect.top(), rect.width(), mid - rect.top()), Qt::AlignVCenter, line1);
            p.drawText(QRect(rect.left() + 1, mid, rect.width(), rect.bottom() - mid), Qt::AlignTop, line2);
            p.restore();
            // The row is raised to hold two lines. The height test keeps later paints from setting
            // it again, but a row the user makes lower is raised once more.
            if (RowHeights(r) < 2 * DefaultRowHeight() && r < RowCount())
                SetRowHeights(r, 2 * DefaultRowHeight());
            return;
        }
        p.drawText(QRect(rect.left() + 1, rect.top() + 1, rect.width(), rect.height()), Qt::AlignVCenter, text);
        p.restore();
        return;
    }
    // Centres the line in the row: height 24, font height 16 and a top of 50 give 55.
    const int ty = (RowHeights(r) - fm.height()) / 2 + rect.top() + 1;
    if (laid)
        p.drawStaticText(QPointF(x, ty), *laid);   // placed by its top, the baseline an ascent below
    else
        p.drawText(QPoint(x, ty + fm.ascent()), text);
    p.restore();
}

// One line centred in the rectangle, placed as a centred layout places it, without laying the
// text out first (the layout costs several times the drawing). Texts that a layout would break
// or whose tabs it expands take the layout.
void TStringExGrid::drawCentredLine(QPainter& p, const QRect& rect, const QString& text)
{
    for (QChar ch : text)
        if (ch == u'\n' || ch == u'\t' || ch == u'\r' || ch == QChar::LineSeparator || ch.direction() == QChar::DirR
            || ch.direction() == QChar::DirAL) {
            p.drawText(rect, Qt::AlignCenter, text);
            return;
        }
    const QFontMetricsF fm(p.font());
    // In a rectangle at 10 with width 100, a text of 40 starts at 40. drawText takes the baseline,
    // so the ascent is added to the top.
    p.drawText(QPointF(rect.x() + (rect.width() - fm.horizontalAdvance(text)) / 2.0,
                       rect.y() + (rect.height() - fm.height()) / 2.0 + fm.ascent()),
               text);
}

void TStringExGrid::drawHeaderCell(QPainter& p, const QRect& rect, const TGridFont& font, int thickness,
                                   const QString& text)
{
    p.save();
    p.fillRect(rect, HeaderColor());
    QFont f = font;
    // The size follows the grid's font, in points or pixels as that font is set; the other
    // attributes come from the column's title font.
    f.setPointSizeF(Font().pointSizeF() > 0 ? Font().pointSizeF() : f.pointSizeF());
    if (Font().pixelSize() > 0)
        f.setPixelSize(Font().pixelSize());
    p.setFont(f);
    const QFontMetrics fm(f);
    if (thickness == 0) {
        p.setPen(text == QStringLiteral(">") ? QColor(Qt::black) : kGray);
        p.setBrush(Qt::NoBrush);
        // Drawn before the clip is set, because it reaches one pixel over the left and top edge
        // onto the neighbouring line.
        p.drawRect(rect.adjusted(-1, -1, 0, 0));
    }
    p.setClipRect(rect);
    p.setPen(font.Color.isValid() ? font.Color : QColor(Qt::black));
    // A caption of ">" stands for a drawn triangle and is not written as text.
    if (text == QStringLiteral(">")) {
        QPolygon tri;
        tri << QPoint(rect.left() + 6, rect.top() + 6) << QPoint(rect.left() + 10, rect.top() + 14)
            << QPoint(rect.left() + 14, rect.top() + 6);
        p.setBrush(Qt::black);
        p.drawPolygon(tri);
        p.setPen(Qt::white);
        p.drawLine(rect.left() + 10, rect.top() + 14, rect.left() + 15, rect.top() + 5);
    } else {
        const QStringList lines = text.split(u';');
        const int n = int(lines.size());
        if (n == 1) {
            drawCentredLine(p, rect, text);
        } else {
            const int hh = rect.height() / n;
            const int lh = fm.height();
            for (int k = 1; k <= n; ++k) {
                // Each part between semicolons is centred in its own equal band: height 40 with
                // two lines of 14 gives tops of 3 and 23.
                const int top = rect.top() + hh * k - (hh + lh) / 2;
                p.drawText(QRect(rect.left(), top, rect.width(), lh), Qt::AlignHCenter | Qt::AlignTop,
                           lines.at(k - 1));
            }
        }
    }
    p.setClipping(false);
    // Thickness 1 gives one raised ring, grey at right and bottom, white at left and top. With 2,
    // the outer ring is black and white and the inner one adds only grey.
    for (int i = 0; i < thickness; ++i) {
        const QRect ring = rect.adjusted(i, i, -i, -i);
        p.setPen(thickness == 2 && i == 0 ? QColor(Qt::black) : kGray);
        p.drawLine(ring.left(), ring.bottom(), ring.right(), ring.bottom());
        p.drawLine(ring.right(), ring.top(), ring.right(), ring.bottom());
        if (i == 0 || i < thickness - 1) {
            p.setPen(Qt::white);
            p.drawLine(ring.left(), ring.top(), ring.right(), ring.top());
            p.drawLine(ring.left(), ring.top(), ring.left(), ring.bottom());
        }
    }
    p.restore();
}

void TStringExGrid::drawHeader(QPainter& p, const QRect& clip)
{
    if (FixedRows() != 1)
        return;
    if (!Ctl3D)
        SetCtl3DThickNess(0);
    // A paint below the header (a changed row, the footer) lays no caption out; the form's own
    // header drawing still runs, as it places widgets over the captions.
    if (!clip.intersects(QRect(0, 0, ClientWidth(), qMax(HeaderHeight(), FixedExtentY())))) {
        // Still needed without captions, as the handler below may read the column positions.
        LayoutHeaderColumns();
        if (OnDrawHeader)
            OnDrawHeader();
        return;
    }
    const std::vector<THeaderCell> cells = HeaderCells();
    // The background runs to the right edge of the farthest shown column, so gaps between caption
    // cells get the header colour too.
    int stripRight = 0;
    for (int i = 0; i < ColCount() && i < GridCols()->Count(); ++i) {
        const TGridCol* c = GridCols()->Items(i);
        if (IsShownInHeader(i) && c->Width > 0)
            stripRight = qMax(stripRight, c->HeaderLeft + c->Width + 1);
    }
    p.fillRect(QRect(0, 0, stripRight, HeaderHeight()), HeaderColor());
    for (const THeaderCell& hc : cells)
        if (hc.Rect.intersects(clip))
            drawHeaderCell(p, hc.Rect, GridCols()->Items(hc.Col)->TitleFont, Ctl3DThickNess(), hc.Text);

    // The pin sits at the right end of the last fixed column and so marks where the locked part
    // ends.
    if (ShowLock() && FixedCols() > 0) {
        const TGridCol* c = GridCols()->Items(FixedCols() - 1);
        const QPoint o(c->HeaderLeft + c->Width - 3 - 6, 0);
        QPolygon pin;
        pin << o + QPoint(0, 0) << o + QPoint(6, 0) << o + QPoint(6, 5) << o + QPoint(3, 8) << o + QPoint(0, 5);
        p.setPen(Qt::black);
        p.setBrush(kInfoBk);
        p.drawPolygon(pin);
        p.setPen(Qt::white);
        p.drawLine(o + QPoint(1, 5), o + QPoint(1, 1));
        p.drawLine(o + QPoint(1, 1), o + QPoint(6, 1));
    }
    // The mark appears only while the column last clicked is also the one sorted by. It points
    // down for ascending and up for descending.
    if (SortClickedCol() >= 0 && SortClickedCol() == SortedCol() && SortedCol() < GridCols()->Count() &&
        IsShownInHeader(SortedCol())) {
        const TGridCol* c = GridCols()->Items(SortedCol());
        // With a header of 40 the mark starts at 10, or at 24 when Caption1 is filled, which moves
        // it down to the lower caption.
        const int y = c->Caption1().isEmpty() ? HeaderHeight() / 2 - 10 : HeaderHeight() - 16;
        const QPoint o(c->HeaderLeft + c->Width - 3 - 16, y);
        QPolygon tri;
        p.setPen(Qt::black);
        p.setBrush(QColor(0xF0, 0xF0, 0xF0));
        if (SortMarkDirection() == sdAscending) {
            tri << o + QPoint(6, 6) << o + QPoint(10, 14) << o + QPoint(14, 6);
            p.drawPolygon(tri);
            p.setPen(Qt::white);
            p.drawLine(o + QPoint(10, 14), o + QPoint(15, 5));
        } else {
            tri << o + QPoint(10, 6) << o + QPoint(6, 14) << o + QPoint(14, 14);
            p.drawPolygon(tri);
            p.setPen(Qt::white);
            p.drawLine(o + QPoint(6, 14), o + QPoint(15, 14));
        }
    }
    if (OnDrawHeader)
        OnDrawHeader();

    // The money place strip under the captions of money columns.
    if (CurrencyStyle()->DrawCurrency()) {
        for (int i = 0; i < ColCount() && i < GridCols()->Count(); ++i) {
            const TGridCol* c = GridCols()->Items(i);
            if (c->ControlType() != ctCurrency || c->Width <= 0 || !IsShownInHeader(i))
                continue;
            const int h = CurrencyStyle()->CHNHeight();
            // The strip takes the lowest part of the header and is painted after the form's
            // handler, so it covers what the handler drew there.
            const QRect strip(c->HeaderLeft, HeaderHeight() - h, c->Width, h);
            p.save();
            p.fillRect(strip, kInfoBk);
            p.setClipRect(strip);
            CurrencyStyle()->DrawHeader(p, strip);
            p.restore();
        }
    }
}

void TStringExGrid::drawFooter(QPainter& p, const QRect& clip)
{
    if (!DrawFooter())
        return;
    const int h = viewport()->height();
    const QRect band(0, h - FooterHeight(), ClientWidth(), FooterHeight());
    if (!band.intersects(clip))
        return;
    p.fillRect(band, BKColor());
    // Footer cells take their place from the header's positions, so each sum stands under its
    // caption.
    LayoutHeaderColumns();
    p.setFont(Font());
    const QFontMetrics fm(Font());
    const int textTop = h - FooterHeight() / 2 - 7;
    for (int i = 0; i < ColCount() && i < GridCols()->Count(); ++i) {
        TGridCol* c = GridCols()->Items(i);
        if (!IsShownInHeader(i) || c->Width <= 0)
            continue;
        const QRect cell(c->HeaderLeft, band.top(), c->Width + 1, FooterHeight());
        if (!cell.intersects(clip))
            continue;
        const bool fixed = i < FixedCols();
        const QColor fill = fixed ? FixedColor() : FooterColor();
        p.fillRect(cell, fill);
        if (fixed && Ctl3DThickNess() > 0) {
            p.setPen(QPen(Qt::white, Ctl3DThickNess()));
            p.drawLine(cell.left(), cell.top(), cell.left(), cell.bottom());
            p.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
        }
        // The sums stay readable on a dark footer (the till's).
        p.setPen(fill.isValid() && fill.alpha() > 0 && fill.lightness() < 96 ? QColor(Qt::white) : palette().color(QPalette::Text));
        if (i == CaptionSumCol()) {
            const QString cap = QStringLiteral("合  计");
            const int tw = fm.horizontalAdvance(cap);
            // A text wider than its cell starts at the left edge, so its beginning stays visible.
            const int x = tw < cell.width() ? cell.left() + (cell.width() - tw) / 2 : cell.left() + 1;
            p.drawText(QPoint(x, textTop + fm.ascent()), cap);
        }
        const TDataTypePro t = c->DataTypePro();
        // A sum needs both the column's flag and a numeric type or the currency control; other
        // columns get an empty footer cell.
        if (c->ColSumFooter &&
            (t == dpInteger || t == dpDecimal || t == dpQuantity || t == dpCurrency || c->ControlType() == ctCurrency)) {
            const QString sum = GetColSumText(i);
            const int tw = fm.horizontalAdvance(sum);
            // Sums are right-aligned 2 pixels from the edge, like the numbers above them; one that
            // is too wide starts at the left instead.
            const int x = tw < cell.width() ? cell.left() + cell.width() - tw - 2 : cell.left() + 1;
            p.drawText(QPoint(x, textTop + fm.ascent()), sum);
            if (CurrencyStyle()->DrawCurrency() && c->ControlType() == ctCurrency) {
                p.save();
                p.setBrush(FooterColor());
                // Drawn over the plain sum in the footer's colour, inset at the top, right and
                // bottom.
                CurrencyStyle()->DrawCell(p, sum, false, cell.adjusted(0, 1, -1, -1));
                p.restore();
            }
        }
        p.setPen(kGray);
        p.drawLine(cell.left(), cell.top(), cell.right(), cell.top());
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
    }
}
