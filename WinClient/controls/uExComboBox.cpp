/*
 * An edit with a drop window that offers a filtered grid of dataset rows, a list or a calendar,
 * depending on the style. Typing, the button or a key leads to DropDown, which loads the data,
 * shows the control for the style and moves to the typed text. SelectItem writes the choice back
 * through SetProgramText and closes the window. The window is set up not to take the focus, and
 * keys that still reach its controls are passed back to the edit. The m_dropped flag keeps
 * DropDown from running twice and decides what the arrow keys do.
 */
#include "uExComboBox.h"
#include "ClientDataSet.h"
#include "uGridFilter.h"
#include "uStringExGrid.h"

#include <QCalendarWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QVBoxLayout>

namespace {
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");           // "yyyy/mm/dd" with the program's "-"
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss"); // "yyyy/mm/dd hh:nn:ss"

// Text that cannot be read gives an invalid value, so callers need only isValid() to choose their
// fallback.
QDateTime readDateTime(const QString& Text)
{
    QDateTime dt;
    if (ParseGridDateTime(Text, dt) && dt.isValid())
        return dt;
    return QDateTime();
}
} // namespace

// ---------------------------------------------------------------- the drop window

TDropWindow::TDropWindow(TExComboBox* Combo)
    : QFrame(Combo, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint)
    , m_combo(Combo)
{
    setObjectName(QStringLiteral("DropWindow"));
    // Showing the window must leave the edit active: a loss of focus runs focusOutEvent, which
    // would close the window again.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    m_grid = new TStringExGrid(this);
    m_grid->setObjectName(QStringLiteral("DropGrid"));
    m_grid->SetBorderStyle(bsNone);
    m_grid->SetReadOnly(true);
    m_grid->SetFixedCols(0);
    m_grid->SetOptions(m_grid->Options() | goRowSelect);
    m_grid->SetCanHeaderMenu(false);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("DropList"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("DropCalendar"));
    m_calendar->setFocusPolicy(Qt::NoFocus);
    m_calendar->setFixedSize(267, 154);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(1, 1, 1, 1);
    lay->addWidget(m_grid);
    lay->addWidget(m_list);
    lay->addWidget(m_calendar);
    // Each control's way of confirming ends in SelectItem. The calendar's activated signal comes
    // with a double click or Enter; a single click only marks a day.
    m_grid->OnDblClick = [this] { m_combo->SelectItem(); };
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { m_combo->SelectItem(); });
    connect(m_calendar, &QCalendarWidget::activated, this, [this] { m_combo->SelectItem(); });
    for (QWidget* w : {static_cast<QWidget*>(m_grid), static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_calendar)})
        w->installEventFilter(this);
}

bool TDropWindow::eventFilter(QObject* o, QEvent* e)
{
    // Keys that reach the drop window's controls go to the combo's edit: typing there filters again.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            m_combo->SelectItem();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            m_combo->CloseUp();
            return true;
        }
        // Left and Right carry no text, so they are named here. Up and Down are not, and stay with
        // the control that received them.
        if (!k->text().isEmpty() || k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Delete
            || k->key() == Qt::Key_Backspace) {
            // The original event is on its way to another widget, so a new one is built. sendEvent
            // returns only after delivery, which is why a local object is enough.
            QKeyEvent copy(k->type(), k->key(), k->modifiers(), k->text());
            QCoreApplication::sendEvent(m_combo, &copy);
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

// ---------------------------------------------------------------- the combo

TExComboBox::TExComboBox(QWidget* Parent)
    : TExEdit(Parent)
{
    m_drop = new TDropWindow(this);
    m_drop->hide();
    m_drop->resize(m_dropWidth, m_dropHeight);
    OnButtonClick = [this](QObject*) { ButtonDropDown(); };
    // textEdited fires for the user's typing but not for setText, so a choice written by
    // SetProgramText does not open or filter the window again.
    connect(this, &QLineEdit::textEdited, this, [this] { textEditedByUser(); });
}

// The window's handlers use the combo, so it goes while the combo's members still exist. Deleting
// it also takes it off the parent's child list, so QWidget does not delete it again.
TExComboBox::~TExComboBox() { delete m_drop; }

void TExComboBox::ButtonDropDown()
{
    if (m_style != ecsNone)
        DropDown(0);
}

void TExComboBox::SetExStyle(TExComboBoxStyle Value)
{
    if (Value == m_style)
        return;
    m_style = Value;
    // The mask is set before the date so that the text is fitted to it. ecsTextDate gets no mask,
    // which is what allows it to be left empty.
    setInputMask(Value == ecsDate ? QStringLiteral("0000-00-00; ")
                 : Value == ecsDateTime ? QStringLiteral("0000-00-00 00:00:00; ")
                                        : QString());
    if (Value == ecsDate || Value == ecsTextDate)
        SetProgramText(QDate::currentDate().toString(kDateFormat));
    else if (Value == ecsDateTime)
        SetProgramText(QDateTime::currentDateTime().toString(kDateTimeFormat));
}

// DropDown uses this width, and the height below, for the grid style; a list takes the combo's
// width and a calendar its own size.
void TExComboBox::SetDropWidth(int Value)
{
    m_dropWidth = Value;
    m_drop->resize(m_dropWidth, m_dropHeight);
}

void TExComboBox::SetDropHeight(int Value)
{
    m_dropHeight = Value;
    m_drop->resize(m_dropWidth, m_dropHeight);
}

int TExComboBox::ColCount() const { return DropGrid()->ColCount(); }
void TExComboBox::SetColCount(int Value) { DropGrid()->SetColCount(Value); }
TGridCols* TExComboBox::GridCols() const { return DropGrid()->GridCols(); }
bool TExComboBox::CreateLinkGrid() const { return DropGrid()->CreateLinkGrid(); }
void TExComboBox::SetCreateLinkGrid(bool Value) { DropGrid()->SetCreateLinkGrid(Value); }
TClientDataSet* TExComboBox::DataSet() const { return DropGrid()->DataSet; }
void TExComboBox::SetDataSet(TClientDataSet* Value) { DropGrid()->DataSet = Value; }
TStringExGrid* TExComboBox::DropGrid() const { return m_drop->Grid(); }
QListWidget* TExComboBox::DropList() const { return m_drop->List(); }
QCalendarWidget* TExComboBox::DropCalendar() const { return m_drop->Calendar(); }

QStringList TExComboBox::Items() const
{
    QStringList out;
    for (int i = 0; i < DropList()->count(); ++i)
        out << DropList()->item(i)->text();
    return out;
}

void TExComboBox::SetItems(const QStringList& Value)
{
    DropList()->clear();
    DropList()->addItems(Value);
}

// OnNewText reports texts set by code, while typed changes are reported by OnTextChange.
void TExComboBox::SetProgramText(const QString& Text)
{
    setText(Text);
    if (OnNewText)
        OnNewText(Text);
}

void TExComboBox::ClearDropFilter()
{
    if (m_style != ecsGrid)
        return;
    // An empty search text brings all rows back. A failure is swallowed so that the drop can still
    // go on.
    try {
        FilterRows(*DropGrid(), true, QString());
    } catch (const std::exception&) {
    }
}

void TExComboBox::LoadDropData()
{
    // Runs before the dataset pointer is read, so a dataset assigned or filled by the handler is
    // used in this same drop.
    if (OnBeforLoadData)
        OnBeforLoadData(this);
    TStringExGrid* grid = DropGrid();
    TClientDataSet* ds = grid->DataSet;
    if (m_style == ecsGrid && ds) {
        grid->ClearData();
        // Hidden fields (ids, value columns) get no column.
        QList<int> shown;
        for (int k = 0; k < ds->FieldCount(); ++k)
            if (ds->Fields(k)->Visible())
                shown << k;
        const int n = int(shown.size());
        // The grid keeps one column even when no field is visible. Otherwise column k belongs to
        // the k-th visible field: with id hidden before name and qty, shown is 1, 2 and column 0
        // shows name.
        grid->SetColCount(qMax(1, n));
        for (int k = 0; k < n; ++k) {
            TGridCol* c = grid->GridCols()->Items(k);
            const QString name = ds->Fields(shown[k])->FieldName();
            // FieldName is what the fill reads by; ColName is what SelectItem later searches for.
            c->ColName = name;
            c->FieldName = name;
            c->SetCaption(name);
        }
        if (ds->RecordCount() > 0)
            grid->FillFromDataSet();
        grid->AutoFitColWidths();
    }
    // The value field is often hidden and then has no column in the grid, so its values go into
    // column 0 of the linked grid, under the same row numbers.
    if (grid->CreateLinkGrid() && grid->LinkGrid() && !m_colValue.isEmpty() && ds && ds->FindField(m_colValue)) {
        TStringExGridCore* link = grid->LinkGrid();
        link->DataSet = ds;
        TGridCol* c = link->GridCols()->Items(0);
        c->ColName = m_colValue;
        c->FieldName = m_colValue;
        c->SetCaption(m_colValue);
        int i = 1;
        // Row 0 is the header, so the first record goes to row 1. The walk moves the dataset's
        // cursor and does not put it back.
        for (ds->First(); !ds->Eof() && i < grid->RowCount(); ds->Next(), ++i)
            link->SetCellByColID(0, i, ds->FieldByName(m_colValue)->AsString());
    }
}

// P = 1 skips LocateText, so the rows appear unfiltered whatever the edit holds.
void TExComboBox::DropDown(int P)
{
    if (isReadOnly() || m_dropped)
        return;
    // The last drop's filter has to be lifted before LoadDropData writes new rows into the grid.
    ClearDropFilter();
    m_drop->setPalette(palette());
    m_drop->setFont(font());
    LoadDropData();
    QPoint pt = mapToGlobal(QPoint(0, height()));
    TStringExGrid* grid = DropGrid();
    grid->setVisible(m_style == ecsGrid);
    DropList()->setVisible(m_style == ecsList);
    DropCalendar()->setVisible(m_style == ecsDate || m_style == ecsDateTime || m_style == ecsTextDate);
    switch (m_style) {
    case ecsGrid: {
        const QRect screenRect = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
        // Too far right, the window lines up with the combo's right edge instead: a 200 wide combo
        // with a 400 wide window moves it 200 to the left.
        if (pt.x() + m_dropWidth > screenRect.right())
            pt.rx() += width() - m_dropWidth;
        // Too low, it goes above the edit. The point is at the edit's bottom, so both heights come
        // off: 200 for the window and 24 for the edit move it up by 224.
        if (pt.y() + m_dropHeight > screenRect.bottom())
            pt.ry() -= m_dropHeight + height();
        m_drop->setGeometry(QRect(pt, QSize(m_dropWidth, m_dropHeight)));
        break;
    }
    case ecsList:
        m_drop->setGeometry(QRect(pt, QSize(width(), 100)));
        break;
    case ecsDate:
    case ecsDateTime:
    case ecsTextDate: {
        const QDateTime dt = readDateTime(text());
        DropCalendar()->setSelectedDate(dt.isValid() ? dt.date() : QDate::currentDate());
        // The 2 extra pixels are the layout's margins, one on each side.
        m_drop->setGeometry(QRect(pt, DropCalendar()->size() + QSize(2, 2)));
        break;
    }
    case ecsNone: break;
    }
    if (P != 1)
        LocateText();
    m_drop->show();
    update();
    // Set last, so a load that raises leaves the combo closed and the next attempt is not turned
    // away.
    m_dropped = true;
}

void TExComboBox::CloseUp()
{
    if (!m_dropped)
        return;
    m_drop->hide();
    m_dropped = false;
}

void TExComboBox::LocateText()
{
    try {
        if (m_style == ecsGrid) {
            TStringExGrid* grid = DropGrid();
            if (!grid->DataSet || grid->DataSet->RecordCount() == 0)
                return;
            if (grid->RowCount() > 1)
                grid->SetRow(1);
            // A direct filter starts from all rows (the snapshot) whether or not one is in force.
            FilterRows(*grid, true, text());
            // The first match becomes current, so Enter takes it without an arrow key. With only
            // the header left there is nothing to select.
            if (grid->RowCount() > 1)
                grid->SetRow(1);
        } else if (m_style == ecsList) {
            const QString t = text();
            if (t.isEmpty())
                return;
            // The first item that contains the text anywhere, in the same case, wins: typing b
            // against abc and b picks abc. Without a match the current item stays.
            for (int i = 0; i < DropList()->count(); ++i)
                if (DropList()->item(i)->text().contains(t)) {
                    DropList()->setCurrentRow(i);
                    return;
                }
        }
    } catch (const std::exception&) {
        // the drop window stays as it was
    }
}

void TExComboBox::SelectItem()
{
    switch (m_style) {
    case ecsList:
        if (QListWidgetItem* it = DropList()->currentItem())
            SetProgramText(it->text());
        break;
    case ecsGrid: {
        TStringExGrid* grid = DropGrid();
        const int row = grid->Row();
        // The header or an empty row is no choice, so text and value stay. The break leaves only
        // the switch: OnSelectedData still runs and the window still closes.
        if (row < grid->FixedRows() || grid->IsRowEmpty(row))
            break;
        // The value is set before the text, so an OnNewText handler already finds the new one. It
        // is cleared first, so a column found in neither grid leaves it empty rather than stale.
        if (!m_colValue.isEmpty()) {
            m_value.clear();
            TStringExGridCore* link = grid->CreateLinkGrid() ? grid->LinkGrid() : nullptr;
            const int lp = link ? link->IndexOfColName(m_colValue) : -1;
            if (lp >= 0)
                m_value = link->GetCellByColID(lp, row);
            else if (const int p = grid->IndexOfColName(m_colValue); p >= 0)
                m_value = grid->GetCellByColID(p, row);
        }
        if (const int p = grid->IndexOfColName(m_colText); !m_colText.isEmpty() && p >= 0)
            SetProgramText(grid->GetCellByColID(p, row));
        break;
    }
    case ecsDate:
    case ecsTextDate:
        SetProgramText(DropCalendar()->selectedDate().toString(kDateFormat));
        break;
    case ecsDateTime:
        // The calendar knows only the day, so the time of the choice is added.
        SetProgramText(QDateTime(DropCalendar()->selectedDate(), QTime::currentTime()).toString(kDateTimeFormat));
        break;
    case ecsNone: break;
    }
    // The handler runs with text and value in place but before the window is hidden.
    if (OnSelectedData)
        OnSelectedData(m_drop);
    CloseUp();
}

void TExComboBox::textEditedByUser()
{
    if (OnTextChange)
        OnTextChange();
    if (m_style != ecsList && m_style != ecsGrid)
        return;
    // An open window follows each edit, even to an empty text, which brings all grid rows back. A
    // closed one opens only for text that is not blank.
    if (m_dropped)
        LocateText();
    else if (!text().trimmed().isEmpty())
        DropDown(0);
}

// The order matters: an open window takes its keys first, then OnKey may consume one, then F2
// presses the button, then the edit handles it, and last Down or F4 opens the window.
void TExComboBox::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    if (m_dropped) {
        TStringExGrid* grid = DropGrid();
        switch (k) {
        case Qt::Key_Return:
        case Qt::Key_Enter: SelectItem(); e->accept(); return;
        case Qt::Key_Escape: CloseUp(); e->accept(); return;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (m_style == ecsGrid) {
                const int step = k == Qt::Key_Up ? -1 : k == Qt::Key_Down ? 1 : k == Qt::Key_PageUp ? -10 : 10;
                // The target row is held between the first data row and the last: from row 5 with
                // one fixed row, PageUp gives -5 and lands on 1.
                if (grid->RowCount() > grid->FixedRows())
                    grid->SetRow(qBound(grid->FixedRows(), grid->Row() + step, grid->RowCount() - 1));
            } else if (m_style == ecsList && DropList()->count() > 0) {
                // The page keys move a list by one item as well. With nothing selected currentRow
                // is -1, so Down goes to the first item.
                const int step = (k == Qt::Key_Up || k == Qt::Key_PageUp) ? -1 : 1;
                DropList()->setCurrentRow(qBound(0, DropList()->currentRow() + step, DropList()->count() - 1));
            }
            e->accept();
            return;
        default: break;
        }
    }
    // With the window open only Left and Right get this far. OnKey returns true to keep the key
    // from the edit.
    if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left
         || k == Qt::Key_Right)
        && OnKey && OnKey(k)) {
        e->accept();
        return;
    }
    if (k == Qt::Key_F2 && SpeedButton()->isVisible() && OnButtonClick) {
        OnButtonClick(this);
        e->accept();
        return;
    }
    TExEdit::keyPressEvent(e);
    // F4 can arrive here with the window already open; DropDown then returns at once.
    if (m_style != ecsNone && !(e->modifiers() & Qt::AltModifier) && (k == Qt::Key_Down || k == Qt::Key_F4)) {
        DropDown(0);
        e->accept();
    }
}

void TExComboBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A handler replaces the standard behaviour entirely: no word is selected and no window opens.
    if (OnDblClick) {
        OnDblClick();
        return;
    }
    TExEdit::mouseDoubleClickEvent(e);
    if (m_style != ecsNone)
        DropDown(1);
}

void TExComboBox::reformatDate()
{
    const QString t = text();
    // An empty ecsTextDate is a valid entry. In the two masked styles an empty field is filled
    // with the current date below.
    if (m_style == ecsTextDate && t.trimmed().isEmpty())
        return;
    if (m_style != ecsDate && m_style != ecsTextDate && m_style != ecsDateTime)
        return;
    QDateTime dt = readDateTime(t);
    if (!dt.isValid())
        dt = QDateTime(QDate::currentDate(), m_style == ecsDateTime ? QTime::currentTime() : QTime(0, 0));
    const QString out = dt.toString(m_style == ecsDateTime ? kDateTimeFormat : kDateFormat);
    // Written only when the form differs, so leaving the field with a well-formed date does not
    // raise OnNewText.
    if (out != t)
        SetProgramText(out);
}

void TExComboBox::focusOutEvent(QFocusEvent* e)
{
    TExEdit::focusOutEvent(e);
    // A popup such as the edit's context menu takes the focus only for a moment, so it does not
    // count as leaving the field.
    if (e->reason() == Qt::PopupFocusReason)
        return;
    CloseUp();
    // Comes before OnExit, so the handler reads the date in its final form.
    reformatDate();
    if (OnExit)
        OnExit();
}
