/*
 * Hosts a sheet controller in a widget. Qt events become controller calls, and the controller
 * answers through callbacks set in the constructor, which resize, repaint, emit signals or bring
 * the in-place editor into line. Zoom, drag and edit state are read from the controller; the
 * widget itself keeps just the text box and a re-entry flag. Typed text flows back to the
 * controller through EditTextChanged.
 */
#include "LxReportCtrl.h"
#include "LxCellEditors.h"
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

TLxReportCtrl::TLxReportCtrl(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_sheet.OnSizeChanged = [this] {
        resize(m_sheet.ControlSize());
        update();
    };
    m_sheet.OnInvalidate = [this](const QRect& r) { update(toControl(r)); };
    m_sheet.OnEditorChanged = [this] { syncEditor(); };
    m_sheet.OnSelectChange = [this](const std::vector<TLxReportCell*>&) { emit SelectionChanged(); };
    m_sheet.BeforeDocChanged = [this](const QString& s) { emit BeforeDocChange(s); };
    m_sheet.AfterDocChanged = [this](const QString& s) { emit DocChanged(s); };
    // The result tells whether the cell has an editor of its own, not whether it was changed: a
    // cell with one gives true even when LxEditCell returns false, and only the layout update is
    // skipped.
    m_sheet.OnEditCell = [this](TLxReportCell* c) {
        if (!LxCellHasEditor(c))
            return false;
        if (LxEditCell(c, this)) {
            m_sheet.UpdateLayout();
            update();
        }
        return true;
    };
    resize(m_sheet.ControlSize());
}

TLxReportCtrl::~TLxReportCtrl()
{
    // m_sheet is destroyed after this body has run, so callbacks that touch the widget are
    // detached first.
    m_sheet.OnEditorChanged = nullptr;
    m_sheet.OnInvalidate = nullptr;
    m_sheet.OnSizeChanged = nullptr;
}

void TLxReportCtrl::SetPreviewMode(bool on)
{
    m_sheet.PreviewMode = on;
    update();
}

QRect TLxReportCtrl::toControl(const QRect& r) const
{
    const double z = m_sheet.Zoom() / 100.0;
    // Scales by the zoom and pads the result, so that truncation can't leave an unpainted edge. At
    // 150 percent, left 10 and width 5 become left 14 and width 10, which covers the exact span of
    // 15 to 22.5.
    return QRect(int(r.left() * z) - 1, int(r.top() * z) - 1, int(r.width() * z) + 3, int(r.height() * z) + 3);
}

void TLxReportCtrl::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(e->rect(), palette().color(QPalette::Window));
    p.setClipRect(e->rect());
    m_sheet.Paint(p, size());
    // The dotted line for a row or column drag goes on top of the finished page and spans the
    // whole widget.
    if (m_sheet.Dragging() == TLxSheetController::dkRow || m_sheet.Dragging() == TLxSheetController::dkColumn) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        const int pos = m_sheet.RubberPos();
        if (m_sheet.Dragging() == TLxSheetController::dkRow)
            p.drawLine(0, pos, width(), pos);
        else
            p.drawLine(pos, 0, pos, height());
    }
}

void TLxReportCtrl::mousePressEvent(QMouseEvent* e)
{
    // An exact comparison: Shift held together with Ctrl does not count as Shift.
    const bool shift = e->modifiers() == Qt::ShiftModifier;
    if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        setFocus();
        m_sheet.MousePress(e->position().toPoint(), shift, e->button() == Qt::RightButton);
        update();
    }
    QWidget::mousePressEvent(e);
}

void TLxReportCtrl::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (m_sheet.Dragging() != TLxSheetController::dkNone) {
        m_sheet.MouseMove(p, e->modifiers() == Qt::ShiftModifier);
        if (m_sheet.Dragging() != TLxSheetController::dkBand)
            update();
    }
    // During a row or column drag the split cursor stays, even when the pointer drifts off the
    // line; otherwise the controller decides from the position.
    switch (m_sheet.Dragging() == TLxSheetController::dkRow      ? TLxSheetController::ckSplitRow
            : m_sheet.Dragging() == TLxSheetController::dkColumn ? TLxSheetController::ckSplitColumn
                                                                  : m_sheet.CursorAt(p)) {
    case TLxSheetController::ckSplitColumn: setCursor(Qt::SplitHCursor); break;
    case TLxSheetController::ckSplitRow: setCursor(Qt::SplitVCursor); break;
    case TLxSheetController::ckCross: setCursor(Qt::CrossCursor); break;
    default: setCursor(Qt::ArrowCursor); break;
    }
    QWidget::mouseMoveEvent(e);
}

void TLxReportCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    m_sheet.MouseRelease(e->position().toPoint());
    update();
    QWidget::mouseReleaseEvent(e);
}

void TLxReportCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_sheet.DoubleClick(e->position().toPoint());
    update();
}

void TLxReportCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    m_sheet.ContextMenuAt(e->pos());
    e->accept();
}

void TLxReportCtrl::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        m_sheet.KeyEnter();
    QWidget::keyPressEvent(e);
}

void TLxReportCtrl::resizeEvent(QResizeEvent* e)
{
    emit Resized();
    QWidget::resizeEvent(e);
}

void TLxReportCtrl::CancelEditAndSelect()
{
    // The cell is fetched before EndEdit, since it is needed for the selection once editing is
    // over.
    TLxReportCell* cell = m_sheet.EditCell();
    m_sheet.EndEdit();
    m_sheet.SelectCell(cell);
}

void TLxReportCtrl::syncEditor()
{
    // Focus and text changes below can lead back here through the controller's callbacks; the flag
    // makes such nested calls do nothing. Every way out past this point must clear it, or the
    // editor would never be updated again.
    if (m_syncing)
        return;
    m_syncing = true;
    TLxReportCell* cell = m_sheet.EditCell();
    if (!m_sheet.Editing() || !cell) {
        if (m_editor) {
            // Deleted later because this can run inside the editor's own key event, when Esc
            // arrives through eventFilter. Hiding it and clearing the pointer make it gone for the
            // user and for the next edit at once.
            m_editor->deleteLater();
            m_editor->hide();
            m_editor = nullptr;
        }
        setFocus();
        m_syncing = false;
        return;
    }
    if (!m_editor) {
        m_editor = new QPlainTextEdit(this);
        m_editor->setFrameStyle(QFrame::NoFrame);
        m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_editor->setToolTip(QStringLiteral("按ESC键退出编辑状态"));
        m_editor->installEventFilter(this);
        // Loaded before textChanged is connected, so the initial text is not reported as typing.
        // It is loaded only on creation; later calls renew just the font, colours, alignment and
        // place.
        m_editor->setPlainText(m_sheet.EditText());
        connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
            if (m_editor && !m_syncing)
                m_sheet.EditTextChanged(m_editor->toPlainText());
        });
        QTextCursor c = m_editor->textCursor();
        c.movePosition(QTextCursor::End);
        m_editor->setTextCursor(c);
    }
    m_editor->setFont(cell->LogFont.ToQFont());
    QPalette pal = m_editor->palette();
    // Red is in the lowest byte: 0xFF8000 gives red 0, green 128, blue 255.
    const auto rgb = [](qint32 c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); };
    pal.setColor(QPalette::Base, rgb(cell->BackColor));
    pal.setColor(QPalette::Text, rgb(cell->TextColor));
    m_editor->setPalette(pal);
    // 1 is centred, 2 is right, and any other value falls back to left.
    Qt::Alignment a = cell->HAlign == 1 ? Qt::AlignHCenter : cell->HAlign == 2 ? Qt::AlignRight : Qt::AlignLeft;
    QTextOption opt = m_editor->document()->defaultTextOption();
    opt.setAlignment(a);
    m_editor->document()->setDefaultTextOption(opt);
    const TLxRect& r = cell->TextRect;
    // The minimum of 20 by 16 keeps the box usable in a tiny cell: a text area 12 wide gets a box
    // of 20.
    m_editor->setGeometry(r.Left, r.Top, std::max(20, r.Right - r.Left), std::max(16, r.Bottom - r.Top));
    m_editor->show();
    m_editor->setFocus();
    m_syncing = false;
}

bool TLxReportCtrl::eventFilter(QObject* o, QEvent* e)
{
    // Esc is taken before the text box sees it and goes no further, so it ends the edit without
    // also reaching a surrounding dialog. In preview mode the key passes through.
    if (o == m_editor && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape
        && !m_sheet.PreviewMode) {
        CancelEditAndSelect();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
