/*
 * Edits the grid's current cell in place: a line edit laid over the cell that acts as text box,
 * tick box, drop-down list or calendar according to the column's control type. The grid loads it
 * with UpdateContents and then places it with Move, which sets the control type before the button,
 * since the button's glyph and handler depend on it. While the editor is visible, text changes go
 * back through the grid's UpdateText. The list and the calendar end in CloseUp, which puts the
 * choice in as program text. Keys go through the control's own handling first, then the grid, then
 * the line edit.
 */
#include "uInplaceEdit.h"

#include "uStringExGrid.h"

#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>

// The grid paints its own check cells with this same function, so a cell looks alike with and
// without the editor over it.
void DrawGridCheckBox(QPainter& Canvas, const QRect& Rect, int State, bool Enabled);

// ---------------------------------------------------------------- list

TPopupListbox::TPopupListbox(TInplaceEdit* Editor)
    : QListWidget(Editor)
    , m_editor(Editor)
{
    setObjectName(QStringLiteral("PopupListbox"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    setFrameShape(QFrame::Box);
    hide();
}

// Typing searches the list by prefix: "s" and then "h" within two seconds looks for "sh", after a
// longer pause for "h" alone. The first item that starts with the text, in either case, becomes
// current; without a match the current row stays. Nothing reaches the cell until CloseUp(true).
void TPopupListbox::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_editor->CloseUp(true);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        SearchText.clear();
        m_editor->CloseUp(false);
        return;
    }
    if (e->key() == Qt::Key_Backspace) {
        // Backspace drops the whole search text, not its last character.
        SearchText.clear();
        return;
    }
    if (!t.isEmpty() && t.at(0).unicode() >= 32) {
        if (!m_lastSearchKey.isValid() || m_lastSearchKey.elapsed() > 2000)
            SearchText.clear();
        m_lastSearchKey.restart();
        // The length is tested before the append, so the search text stops growing once it holds
        // 32 characters.
        if (SearchText.size() < 32)
            SearchText += t;
        for (int i = 0; i < count(); ++i)
            if (item(i)->text().startsWith(SearchText, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                break;
            }
        return;
    }
    QListWidget::keyPressEvent(e);
}

void TPopupListbox::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton)
        m_editor->CloseUp(true);
}

// ---------------------------------------------------------------- calendar

TPopupMonthCalendar::TPopupMonthCalendar(TInplaceEdit* Editor)
    : QCalendarWidget(Editor)
    , m_editor(Editor)
{
    setObjectName(QStringLiteral("PopupMonthCalendar"));
    setWindowFlags(Qt::Popup);
    setGridVisible(true);
    // One action may raise both signals. The first CloseUp hides the calendar, and the second then
    // finds it hidden and does nothing, so the date is not written twice.
    connect(this, &QCalendarWidget::clicked, this, [this] { m_editor->CloseUp(true); });
    connect(this, &QCalendarWidget::activated, this, [this] { m_editor->CloseUp(true); });
    hide();
}

void TPopupMonthCalendar::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        m_editor->CloseUp(true);
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        m_editor->CloseUp(false);
        return;
    }
    QCalendarWidget::keyPressEvent(e);
}

bool TPopupMonthCalendar::event(QEvent* e)
{
    // However the calendar closes, the focus goes back to the editor. The call is queued so that
    // it runs after the hide has been dealt with, and it is skipped when the editor itself is no
    // longer shown.
    if (e->type() == QEvent::Hide && m_editor->isVisible())
        QMetaObject::invokeMethod(m_editor, [ed = m_editor] { ed->setFocus(); }, Qt::QueuedConnection);
    return QCalendarWidget::event(e);
}

// ---------------------------------------------------------------- editor

TInplaceEdit::TInplaceEdit(QWidget* Parent)
    : QLineEdit(Parent)
{
    setFrame(false);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    m_button = new QToolButton(this);
    m_button->setObjectName(QStringLiteral("InplaceButton"));
    m_button->setCursor(Qt::ArrowCursor);
    // Without focus of its own the button leaves the keyboard in the editor when it is clicked.
    m_button->setFocusPolicy(Qt::NoFocus);
    m_button->hide();
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (OnButtonClick)
            OnButtonClick(this);
    });
    // Every change of the text goes to the cell at once.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // A hidden editor writes nothing through this path. Loading a cell blocks the signal
        // instead, see UpdateContents.
        if (m_grid && isVisible())
            m_grid->UpdateText();
    });
}

// Column of the grid's current cell, or null without a grid or when the current column has no
// entry in the column list; callers test for null.
TGridCol* TInplaceEdit::column() const
{
    if (!m_grid || m_grid->Col() < 0 || m_grid->Col() >= m_grid->GridCols()->Count())
        return nullptr;
    return m_grid->GridCols()->Items(m_grid->Col());
}

void TInplaceEdit::SetFocusColor(const QColor& Color)
{
    // Kept beside the palette because paintEvent fills the background itself in check mode.
    m_focusColor = Color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Color);
    setPalette(pal);
}

void TInplaceEdit::SetProgramText(const QString& Text)
{
    // The text is remembered before setText, as setText can run the textChanged handler at once.
    // When Esc is pressed, the grid compares nothing: it asks isModified, which setText has
    // cleared, and puts this text back only after typing.
    m_programText = Text;
    setText(Text); // clears the typed-into flag
}

void TInplaceEdit::UpdateContents()
{
    // Signals are blocked around both changes, or the clear and the load would be written to the
    // cell as if the user had typed them. Without a grid the editor is left empty.
    blockSignals(true);
    clear();
    blockSignals(false);
    if (!m_grid)
        return;
    const QString text = m_grid->GetEditText(m_grid->Col(), m_grid->Row());
    m_programText = text;
    blockSignals(true);
    setText(text);
    blockSignals(false);
    setMaxLength(32767);
}

void TInplaceEdit::Move(const QRect& Rect) { internalMove(Rect, true); }

void TInplaceEdit::UpdateLoc(const QRect& Rect) { internalMove(Rect, false); }

void TInplaceEdit::internalMove(const QRect& Rect, bool Redraw)
{
    // An empty rectangle means that the cell has no place on screen, so the editor goes away with
    // its button and popup.
    if (Rect.isEmpty()) {
        Hide();
        return;
    }
    const TGridCol* c = column();
    // The type comes first: check mode, read-only state, cursor and button below are all derived
    // from it.
    SetControlType(c ? c->ControlType() : ctDefault);
    m_checkMode = m_controlType == ctCheck;
    setReadOnly(m_checkMode || (c && (c->ReadOnly() || c->EditReadOnly)));
    if (c)
        setAlignment(c->Alignment == taRightJustify ? Qt::AlignRight | Qt::AlignVCenter
                                                    : (c->Alignment == taCenter ? Qt::AlignCenter
                                                                                : Qt::AlignLeft | Qt::AlignVCenter));
    setCursor(m_checkMode ? Qt::ArrowCursor : Qt::IBeamCursor);
    setGeometry(Rect);
    const bool wasVisible = isVisible();
    show();
    raise();
    if (m_controlType == ctButton || m_controlType == ctCombo || m_controlType == ctDate) {
        m_button->setText(m_controlType == ctButton ? QStringLiteral("…") : QStringLiteral("▾"));
        m_button->setObjectName(m_controlType == ctButton
                                    ? (m_grid && m_grid->ButtonGlyphMode == bmSEARCH ? QStringLiteral("GRID_SEARCH")
                                                                                      : QStringLiteral("GRID_DETAIL"))
                                    : QStringLiteral("GRID_DOWN"));
        placeButton();
        m_button->show();
        UpdateControl();
    } else {
        m_button->hide();
        OnButtonClick = nullptr;
    }
    // UpdateLoc passes Redraw as false, so an editor that was already showing is only moved; one
    // that has just appeared is repainted in either case.
    if (Redraw || !wasVisible)
        update();
    // The grid hands over the focus only if it holds it itself; an editor placed while another
    // control has the focus does not take it.
    if (m_grid && m_grid->hasFocus())
        setFocus();
}

void TInplaceEdit::placeButton()
{
    // The button is square up to 18 pixels: a 16-pixel row gives a 16-pixel button, a 30-pixel row
    // one 18 wide and 30 high at the right edge.
    const int bw = qMin(18, height());
    m_button->setGeometry(width() - bw, 0, bw, height());
    setTextMargins(0, 0, m_button->isVisible() ? bw : 0, 0);
}

void TInplaceEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    placeButton();
}

// Hides the button and an open popup along with the editor; the inherited hide() alone would leave
// the popup to itself.
void TInplaceEdit::Hide()
{
    m_button->hide();
    if (m_activePopup && m_activePopup->isVisible())
        m_activePopup->hide();
    hide();
}

void TInplaceEdit::SetControlType(TControlType Type)
{
    m_controlType = Type;
    // The list and the calendar are made on first use and kept as children of the editor. Only the
    // one that fits the current type is the active popup; for other types there is none, and
    // DropDown then stops after taking the focus.
    m_activePopup = nullptr;
    if (Type == ctCombo) {
        if (!m_list)
            m_list = new TPopupListbox(this);
        m_activePopup = m_list;
    } else if (Type == ctDate) {
        if (!m_calendar)
            m_calendar = new TPopupMonthCalendar(this);
        m_activePopup = m_calendar;
    }
}

void TInplaceEdit::UpdateControl()
{
    switch (m_controlType) {
    case ctButton:
        if (m_grid && m_grid->OnButtonClick)
            OnButtonClick = m_grid->OnButtonClick;
        else
            OnButtonClick = nullptr;
        break;
    case ctCombo: {
        m_list->setFont(font());
        m_list->clear();
        if (const TGridCol* c = column())
            m_list->addItems(c->ComboItems());
        // Up to six rows are shown: nine items of 17 pixels give 6 * 17 + 4 = 106 pixels. An empty
        // list still gets the height of one row, measured by the font because it has no row hint.
        const int rows = qMin(6, m_list->count());
        const int ih = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : fontMetrics().height();
        m_list->setFixedHeight(qMax(1, rows) * ih + 4);
        m_list->setCurrentRow(-1);
        // Marks the item equal to the cell's text. The loop runs to the end, so among equal items
        // the last one is marked; an empty cell marks none.
        for (int i = 0; i < m_list->count(); ++i)
            if (!text().isEmpty() && m_list->item(i)->text() == text())
                m_list->setCurrentRow(i);
        OnButtonClick = [this](QObject*) { DropDown(); };
        break;
    }
    case ctDate: OnButtonClick = [this](QObject*) { DropDown(); }; break;
    default: OnButtonClick = nullptr; break;
    }
}

void TInplaceEdit::DropDown()
{
    if (!hasFocus())
        setFocus();
    if (!m_activePopup)
        return;
    if (m_controlType == ctCombo) {
        m_list->setCurrentRow(-1);
        for (int i = 0; i < m_list->count(); ++i)
            if (!text().isEmpty() && m_list->item(i)->text() == text())
                m_list->setCurrentRow(i);
        m_list->setFixedWidth(width());
    } else if (m_controlType == ctDate) {
        // Only the first ten characters are read, so "2024-03-05 10:20:30" opens at 5 March 2024.
        // Text without a full date at its start, an empty cell or "2024-03" for instance, opens at
        // today.
        QDateTime dt = QDateTime::fromString(text().left(10), QStringLiteral("yyyy-MM-dd"));
        m_calendar->setSelectedDate(dt.isValid() ? dt.date() : QDate::currentDate());
        m_calendar->adjustSize();
    }
    m_activePopup->move(mapToGlobal(QPoint(0, height())));
    m_activePopup->show();
}

// Queues one more write of the text for after the current event. The guarded pointer covers a grid
// destroyed in the meantime, and UpdateText does nothing once the editor has left its cell.
void TInplaceEdit::postUpdateText()
{
    if (m_grid)
        QMetaObject::invokeMethod(m_grid, [g = QPointer<TStringExGrid>(m_grid)] {
            if (g)
                g->UpdateText();
        }, Qt::QueuedConnection);
}

// Ends the open popup, if one is visible. With Accept the choice becomes the program text, so a
// later Esc returns to it; without Accept, with no current item or with an empty item the cell
// keeps its text.
void TInplaceEdit::CloseUp(bool Accept)
{
    if (m_controlType == ctCombo && m_list && m_list->isVisible()) {
        if (Accept && m_list->currentItem()) {
            const QString t = m_list->currentItem()->text();
            if (!t.isEmpty()) {
                SetProgramText(t);
                postUpdateText();
            }
        }
        m_list->setCurrentRow(-1);
        m_list->hide();
    } else if (m_controlType == ctDate && m_calendar && m_calendar->isVisible()) {
        if (Accept) {
            const QDate d = m_calendar->selectedDate();
            const TGridCol* c = column();
            QString t;
            // The column's data type picks the format: 5 March 2024 becomes "2024-03" for a month,
            // "2024-03-05" plus the present time of day for a date with time, and "2024-03-05"
            // otherwise.
            if (c && c->DataTypePro() == dpDateMonth)
                t = d.toString(QStringLiteral("yyyy-MM"));
            else if (c && c->DataTypePro() == dpDateTime)
                t = d.toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
                    QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
            else
                t = d.toString(QStringLiteral("yyyy-MM-dd"));
            SetProgramText(t);
            postUpdateText();
        }
        const bool hadFocus = m_calendar->hasFocus();
        m_calendar->hide();
        if (hadFocus)
            setFocus();
    }
}

// The comparison is exact: "true" or "Y" counts as unticked. The grid's cell painting tests the
// same three texts, and both have to agree or the tick would change when the editor opens.
bool TInplaceEdit::IsChecked() const
{
    const QString t = text();
    return t == QStringLiteral("True") || t == QStringLiteral("T") || t == QStringLiteral("1");
}

void TInplaceEdit::ToggleCheck()
{
    const TGridCol* c = column();
    const QString cv = c ? c->CheckValue : QStringLiteral("1");
    QString on, off;
    if (cv == QStringLiteral("1")) {
        on = QStringLiteral("1");
        off = QStringLiteral("0");
    } else if (cv == QStringLiteral("True")) {
        on = QStringLiteral("True");
        off = QStringLiteral("False");
    } else if (cv == QStringLiteral("T")) {
        on = QStringLiteral("T");
        off = QStringLiteral("F");
    }
    // Text other than the ticked value becomes ticked: with CheckValue "1", an empty cell or "0"
    // turns into "1", and "1" into "0". A CheckValue outside the three known ones leaves the text
    // as it is.
    if (!on.isEmpty())
        SetProgramText(text() != on ? on : off);
    // Written directly as well, because the textChanged path does nothing while the editor is
    // hidden.
    if (m_grid)
        m_grid->SetEditText(m_grid->Col(), m_grid->Row(), text());
    update();
}

void TInplaceEdit::paintEvent(QPaintEvent* e)
{
    if (!m_checkMode) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    p.fillRect(rect(), m_focusColor.isValid() ? m_focusColor : palette().color(QPalette::Base));
    const TGridCol* c = column();
    DrawGridCheckBox(p, rect(), IsChecked() ? 1 : 0, !(c && c->ReadOnly()));
}

void TInplaceEdit::mousePressEvent(QMouseEvent* e)
{
    if (m_checkMode) {
        if (!(column() && column()->ReadOnly()))
            ToggleCheck();
        return;
    }
    // The first press of a double click lands on the grid, which may then put the editor under the
    // mouse, so the second press arrives here. A left press soon enough after the time noted by
    // the grid counts as the grid's double click. The time is cleared, so a third press is an
    // ordinary one. Currency cells drawn by the currency style are left out.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (e->button() == Qt::LeftButton && LastGridClickMs > 0 &&
        now - LastGridClickMs < QApplication::styleHints()->mouseDoubleClickInterval() &&
        !(m_grid && m_grid->CurrencyStyle()->DrawCurrency() && m_controlType == ctCurrency)) {
        LastGridClickMs = 0;
        if (m_grid && m_grid->OnDblClick)
            m_grid->OnDblClick();
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void TInplaceEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The first press has already toggled the box, so a double click changes it once.
    if (m_checkMode)
        return;
    if (m_grid && m_grid->OnDblClick) {
        m_grid->OnDblClick();
        return;
    }
    QLineEdit::mouseDoubleClickEvent(e);
}

void TInplaceEdit::focusInEvent(QFocusEvent* e)
{
    const TGridCol* c = column();
    // Worked out again on focus, so that column flags changed since the last move take effect.
    m_checkMode = m_controlType == ctCheck;
    setReadOnly(m_checkMode || (c && (c->ReadOnly() || c->EditReadOnly)));
    QLineEdit::focusInEvent(e);
}

void TInplaceEdit::keyPressEvent(QKeyEvent* e)
{
    if (!m_grid) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    // 1. check cells
    if (m_checkMode && key == Qt::Key_Space) {
        if (!(column() && column()->ReadOnly()))
            ToggleCheck();
        return;
    }
    // 2. list cells
    if (m_controlType == ctCombo && m_list) {
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && m_list->isVisible()) {
            CloseUp(key != Qt::Key_Escape);
            return;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            const int n = m_list->count();
            if (n == 0)
                return;
            int i = m_list->currentRow();
            // With the list closed the arrows step through the items from the cell's text and
            // write each one. Up stops at the first item and Down wraps: of three items, Down on
            // the third gives the first. A text not in the list starts at -1, so either key gives
            // the first item. With the list open only the marked row moves.
            if (!m_list->isVisible()) {
                i = -1;
                for (int k = 0; k < n; ++k)
                    if (m_list->item(k)->text() == text())
                        i = k;
            }
            if (key == Qt::Key_Up)
                i = i > 0 ? i - 1 : 0;
            else
                i = i < n - 1 ? i + 1 : 0;
            m_list->setCurrentRow(i);
            if (!m_list->isVisible()) {
                SetProgramText(m_list->item(i)->text());
                postUpdateText();
            }
            return;
        }
    }
    // 3. date cells
    if (m_controlType == ctDate && m_calendar && m_calendar->isVisible() &&
        (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        CloseUp(key != Qt::Key_Escape);
        return;
    }
    // 4. keys for the grid
    const bool wholeOrEmpty = !hasSelectedText() || selectedText() == text();
    bool toGrid = false;
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        toGrid = !(mods & Qt::AltModifier);
        break;
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_F3:
        toGrid = true;
        break;
    case Qt::Key_Home:
    case Qt::Key_Left:
        // The key leaves the cell only when the caret has nowhere to go: at the very start, with
        // nothing or everything selected. Ctrl skips that test. Without goAlwaysShowEditor the key
        // stays in the text.
        toGrid = (m_grid->Options() & goAlwaysShowEditor) &&
                 ((mods & Qt::ControlModifier) || (selectionStart() <= 0 && cursorPosition() == 0 && wholeOrEmpty));
        break;
    case Qt::Key_End:
    case Qt::Key_Right:
        // A freshly loaded cell has all its text selected and the caret at the end, so Right goes
        // straight to the grid.
        toGrid = (m_grid->Options() & goAlwaysShowEditor) &&
                 ((mods & Qt::ControlModifier) || (cursorPosition() == text().size() && wholeOrEmpty));
        break;
    case Qt::Key_F2:
        if ((m_controlType == ctButton || m_controlType == ctCombo || m_controlType == ctDate) &&
            m_button->isVisible() && OnButtonClick)
            OnButtonClick(this);
        return;
    case Qt::Key_Delete:
        if (!m_grid->CanEditModify())
            return;
        break;
    case Qt::Key_Insert:
        // Shift+Insert pastes, so it needs the same permission as Delete.
        if ((mods & Qt::ShiftModifier) && !m_grid->CanEditModify())
            return;
        break;
    default: break;
    }
    if (toGrid) {
        // The grid knows Tab only as Key_Tab, so Backtab is passed on as Shift+Tab.
        m_grid->GridKeyDown(key == Qt::Key_Backtab ? Qt::Key_Tab : key,
                            key == Qt::Key_Backtab ? (mods | Qt::ShiftModifier) : mods);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A grid handler that takes the key (sets it to 0) ends it: no Enter character follows.
        if (m_grid->GridKeyDown(key, mods))
            return;
        QChar ch(u'\r');
        if (m_grid->GridKeyChar(ch))
            return;
        // An Enter that no handler takes switches between the whole text selected and the caret at
        // its end.
        if (hasSelectedText() && selectedText() == text()) {
            deselect();
            end(false);
        } else {
            selectAll();
        }
        return;
    }
    // Characters: the grid's key handling first, then the column's filter.
    const QString t = e->text();
    if (!t.isEmpty() && (t.at(0).unicode() >= 32 || key == Qt::Key_Backspace)) {
        // A character handed over by the grid that opened the editor for it has no key code: only
        // a handler that clears a real one takes the key.
        if (m_grid->OnKeyDown && key != 0) {
            int k = key;
            m_grid->OnKeyDown(k, mods);
            if (k == 0)
                return;
        }
        QChar ch = t.at(0);
        if (m_grid->GridKeyChar(ch))
            return;
        // Backspace, below 32, is not put to the column's filter, but like a character it still
        // needs CanEditModify and an editor that is not read-only.
        if (ch.unicode() >= 32 && !m_grid->CanEditAcceptKey(ch))
            return;
        if (!m_grid->CanEditModify() || isReadOnly())
            return;
        // A handler may replace the character, for example "a" by "A". The event still carries the
        // old one, so the new one is inserted directly.
        if (ch != t.at(0)) {
            insert(QString(ch));
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    QLineEdit::keyPressEvent(e);
}
