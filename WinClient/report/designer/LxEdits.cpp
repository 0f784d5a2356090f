/*
 * Implements a number edit, a lookup edit with its drop-down grid, and a pair of stepping arrows.
 * The number edit judges a typed character by the text it would produce, then checks the whole
 * text when the focus leaves. A lookup goes from ButtonAction to Lookup, which opens the query and
 * either writes a single row straight into the edit or shows a TfrmLxEdList. The grid records a
 * pick in the query's "tag" property, and its destructor hands control back through
 * dropDownClosed. The flags m_typing, m_edited and m_byButton decide whether a lookup runs and
 * what it filters on.
 */
#include "LxEdits.h"
#include "LxReport.h"
#include "ClientDataSet.h"
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableWidget>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
const QChar kSep = QLatin1Char('.');

bool toNumber(const QString& t, double* out)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    if (ok && std::isfinite(v)) {
        *out = v;
        return true;
    }
    return false;
}
}

TLxFloatEdit::TLxFloatEdit(QWidget* parent) : QLineEdit(parent)
{
    SetValue(0);
}

void TLxFloatEdit::showError()
{
    // The default text "[No Text]" stands for silence: the value is still corrected, but no
    // warning appears.
    if (ErrorMessage != QStringLiteral("[No Text]"))
        LxShowWarning(ErrorMessage);
}

void TLxFloatEdit::SetDigits(int digits)
{
    digits = std::clamp(digits, 0, 18);
    if (digits == m_digits)
        return;
    // Read before the digits change and written back after, so the text is reformatted: 2.37 going
    // from 2 digits to 1 becomes "2.4".
    const double v = Value();
    m_digits = digits;
    SetValue(v);
}

void TLxFloatEdit::SetMin(double v)
{
    if (v == m_min)
        return;
    if (v > m_max) {
        LxShowWarning(QStringLiteral("Min-Value has to be less than or equal to Max-Value !"));
        v = m_max;
    }
    // Taken under the old bounds, since unreadable text reads as m_min. SetValue then pulls the
    // number into the new range and shows ErrorMessage if it had to move it.
    const double cur = Value();
    m_min = v;
    SetValue(cur);
}

void TLxFloatEdit::SetMax(double v)
{
    if (v == m_max)
        return;
    if (v < m_min) {
        LxShowWarning(QStringLiteral("Max-Value has to be greater than or equal to Min-Value !"));
        v = m_min;
    }
    const double cur = Value();
    m_max = v;
    SetValue(cur);
}

double TLxFloatEdit::Value() const
{
    // Empty or half-typed text counts as 0, even where 0 lies outside the range; other unreadable
    // text counts as the minimum.
    const QString t = text();
    if (t.isEmpty() || t == QStringLiteral("-") || t == QString(kSep))
        return 0;
    double v = 0;
    return toNumber(t, &v) ? v : m_min;
}

void TLxFloatEdit::SetValue(double x)
{
    if (x > m_max) {
        showError();
        x = m_max;
    }
    if (x < m_min) {
        showError();
        x = m_min;
    }
    setText(QString::number(x, 'f', m_digits));
}

bool TLxFloatEdit::FilterChar(QChar ch)
{
    // Control characters such as Backspace are editing keys and pass.
    if (ch.unicode() < 32)
        return true;
    // A selection is replaced by the typed character, so `rest` is what survives: a second point
    // is fine when the first one is selected.
    const QString t = text();
    const int s = hasSelectedText() ? selectionStart() : cursorPosition();
    const int len = hasSelectedText() ? int(selectedText().size()) : 0;
    const QString rest = QString(t).remove(s, len);
    const bool minus = ch == QLatin1Char('-');
    const bool sep = ch == kSep;
    if (!ch.isDigit() && !minus && !sep)
        return false;
    if ((sep && rest.contains(kSep)) || (minus && rest.contains(QLatin1Char('-'))) || (minus && m_min >= 0) ||
        (sep && m_digits == 0))
        return false;
    // From here the test is on the text as it would become. With 1 digit, "2" typed at the end of
    // "1.5" gives "1.52" and is refused, while at the start it gives "21.5" and passes.
    const QString now = QString(t).replace(s, len, ch);
    const int at = int(now.indexOf(kSep));
    if (at >= 0 && now.size() - at - 1 > m_digits)
        return false;
    if (minus && now.indexOf(QLatin1Char('-')) != 0)
        return false;
    // A lone minus is no number yet, so "-0" is written with the 0 selected; typing 5 next
    // replaces it and gives "-5". False is returned because the text is already in place.
    if (now == QStringLiteral("-")) {
        setText(QStringLiteral("-0"));
        setSelection(1, 1);
        return false;
    }
    // Likewise a lone point becomes "0.0" with the last 0 selected, so a following 5 gives "0.5".
    if (now == QString(kSep)) {
        setText(QStringLiteral("0") + kSep + QStringLiteral("0"));
        setSelection(2, 1);
        return false;
    }
    return true;
}

void TLxFloatEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // Escape brings back the value held when the focus arrived, then lets the base class see
        // the key.
        SetValue(m_entered);
        selectAll();
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QString t = e->text();
    // Only plain printable characters are filtered. Shortcuts go straight to QLineEdit, so pasted
    // text is first judged in CheckOnExit.
    if (t.size() == 1 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t[0].unicode() >= 32) {
        if (!FilterChar(t[0])) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TLxFloatEdit::focusInEvent(QFocusEvent* e)
{
    m_entered = Value();
    QLineEdit::focusInEvent(e);
}

void TLxFloatEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    CheckOnExit();
}

bool TLxFloatEdit::CheckOnExit()
{
    double v = 0;
    // Stricter than Value(): empty text or a lone "-" is refused here instead of counting as 0.
    if (!toNumber(text(), &v) || v < m_min || v > m_max) {
        showError();
        // Clamped because the bounds may have changed since m_entered was taken.
        setText(QString::number(std::clamp(m_entered, m_min, m_max), 'f', m_digits));
        selectAll();
        setFocus();
        return false;
    }
    // Accepted text is brought to the fixed decimals: "5" becomes "5.0" with 1 digit.
    setText(QString::number(v, 'f', m_digits));
    return true;
}

// ---------------------------------------------------------------------------------------------
TLxListEdit::TLxListEdit(QWidget* parent)
    : QLineEdit(parent), m_button(new QToolButton(this)),
      m_btnWidth(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent))
{
    setToolTip(QStringLiteral("按Insert键可进行输入选择"));
    setMinimumHeight(20);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setCursor(Qt::ArrowCursor);
    // The button never takes the focus itself; the pressed handler gives it to the edit instead.
    m_button->setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QToolButton::pressed, this, [this] {
        if (!m_dropDown)
            setFocus();
    });
    connect(m_button, &QToolButton::clicked, this, [this] {
        if (!m_dropDown)   // a press while the drop-down is open only closes it
            ButtonAction(true);
    });
    // Only changes after a key press in the current focus stay count as edits, so a setText from
    // code before that leaves m_edited alone.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_typing)
            m_edited = true;
    });
    layoutButton();
}

TLxListEdit::~TLxListEdit()
{
    if (m_dropDown) {
        // Cut the link first, or the list's destructor would call dropDownClosed on an edit that
        // is being destroyed.
        m_dropDown->m_edit = nullptr;
        delete m_dropDown;
    }
}

int TLxListEdit::IntValue() const
{
    // Text that is not a whole number gives 0, "3.5" included.
    bool ok = false;
    const int v = text().trimmed().toInt(&ok);
    return ok ? v : 0;
}

void TLxListEdit::SetIntValue(int v) { setText(QString::number(v)); }

void TLxListEdit::SetBtnWidth(int w)
{
    m_btnWidth = std::max(1, w);
    layoutButton();
}

namespace {
bool hasField(const TClientDataSet* q, const QString& name)
{
    for (int i = 0; i < q->FieldCount(); ++i)
        if (q->Fields(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void listEditWarning(const QString& text)
{
    if (LxShowWarningProc)
        LxShowWarningProc(QStringLiteral("提示"), text);
}
}

void TLxListEdit::SetHelpQuery(TClientDataSet* query)
{
    // Without this, the destruction of the former query would later clear the pointer to the new
    // one.
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (!query)
        return;
    connect(query, &QObject::destroyed, this, [this] { m_query = nullptr; });
    // A query without fields yet cannot be checked, so the name is kept and Lookup tests it after
    // opening. Unlike the setters below, which keep the former name, a mismatch here clears it.
    if (!m_resultField.isEmpty() && query->FieldCount() > 0 && !hasField(query, m_resultField)) {
        m_resultField.clear();
        listEditWarning(QStringLiteral("[ResultFieldName]设置错误!"));
    }
    if (!m_paramName.isEmpty() && !query->Params.FindParam(m_paramName)) {
        m_paramName.clear();
        listEditWarning(QStringLiteral("[ParamName]设置错误!"));
    }
}

void TLxListEdit::SetResultFieldName(const QString& name)
{
    if (m_query && !name.isEmpty() && m_query->FieldCount() > 0 && !hasField(m_query, name)) {
        listEditWarning(QStringLiteral("该字段不存在!"));
        return;
    }
    m_resultField = name;
}

void TLxListEdit::SetParamName(const QString& name)
{
    if (m_query && !name.isEmpty() && !m_query->Params.FindParam(name)) {
        listEditWarning(QStringLiteral("该参数不存在!"));
        return;
    }
    m_paramName = name;
}

void TLxListEdit::ButtonAction(bool byButton)
{
    if (isReadOnly())
        return;
    // Set before OnBtnClick, so a handler that calls Lookup itself still gets the button's
    // behaviour.
    if (byButton)
        m_byButton = true;
    if (OnBtnClick) {
        OnBtnClick(this);
        return;
    }
    Lookup();
}

void TLxListEdit::afterGetData()
{
    // Writing the looked-up value may have set m_edited through textChanged; clearing it marks the
    // text as a result, not as typing.
    m_edited = false;
    if (OnAfterGetData && m_query)
        OnAfterGetData(m_query);
}

void TLxListEdit::Lookup()
{
    if (!m_query || m_resultField.isEmpty())
        return;
    if (!m_edited && !m_byButton && !m_paramName.isEmpty() && !text().trimmed().isEmpty())
        return;   // the edit already holds a looked-up value
    TClientDataSet* q = m_query;
    q->Close();
    // With the default mask, typed "12" filters on "12%". The button on an unedited text passes
    // "%" alone, offering all values instead of just the current one.
    if (!m_paramName.isEmpty())
        q->Params.ParamByName(m_paramName).Value = (!m_byButton || m_edited) ? text() + QryMask : QryMask;
    // The handler runs with the parameter set and before Open, so it can still adjust the query.
    if (OnBeforQueryOpen)
        OnBeforQueryOpen(q);
    try {
        q->Open();
    } catch (const EDatabaseError& e) {
        // Cleared on failure too, or the next Enter would count as a button press.
        m_byButton = false;
        listEditWarning(e.Text);
        return;
    }
    m_byButton = false;
    TField* result = q->FindField(m_resultField);
    if (q->IsEmpty() || !result) {
        QApplication::beep();
        setFocus();
        // After setFocus, because focusInEvent clears the flag. Set, it lets the next Enter search
        // again instead of stopping at the check for a looked-up value.
        m_edited = true;
        return;
    }
    if (q->RecordCount() == 1) {
        q->First();
        setText(result->AsString());
        afterGetData();
        return;
    }
    auto* list = new TfrmLxEdList(this, q, m_resultField, OpWay == owSgClick);
    m_dropDown = list;
    // Without a parameter the text filtered nothing, so it selects the first row starting with it
    // instead. Grid columns follow field order, so the field's index is the column.
    if (m_paramName.isEmpty() && !text().isEmpty()) {
        const int col = result->Index();
        for (int r = 0; r < list->UpDBGrid->rowCount(); ++r)
            if (list->UpDBGrid->item(r, col) &&
                list->UpDBGrid->item(r, col)->text().startsWith(text(), Qt::CaseInsensitive)) {
                list->UpDBGrid->setCurrentCell(r, col);
                break;
            }
    }
    if (GridResize)
        list->setFrameShape(QFrame::StyledPanel);
    if (DefaultFont)
        list->setFont(DlgFont);
    else
        list->UpDBGrid->setFont(GridFont);
    const QSize size(std::max(GridWidth, 50), std::max(GridHeight, 70));
    const QRect at(mapToGlobal(QPoint(0, 0)), this->size());
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    list->setGeometry(TfrmLxEdList::Placement(at, size, screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080)));
    // The last column takes what the columns leave free.
    int used = 0;
    const int cols = list->UpDBGrid->columnCount();
    for (int c = 0; c < cols; ++c)
        used += list->UpDBGrid->columnWidth(c);
    // Two scroll bar widths stay free for the bar and the frame. With a width of 320, bars of 16
    // and columns totalling 200, room is 288 and the last column grows by 88; columns that already
    // fill the room stay as they are.
    const int room = list->width() - 2 * QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (cols > 0 && used < room)
        list->UpDBGrid->setColumnWidth(cols - 1, list->UpDBGrid->columnWidth(cols - 1) + room - used);
    list->show();
    list->UpDBGrid->setFocus();
}

void TLxListEdit::dropDownClosed(TfrmLxEdList* list, bool picked)
{
    // Called from the list's destructor; a list that is no longer the current one must not clear
    // m_dropDown.
    if (m_dropDown != list)
        return;
    m_dropDown = nullptr;
    if (picked && m_query && !m_query->IsEmpty())
        afterGetData();
    // Keeps the final size for the next drop-down.
    if (GridResize) {
        GridWidth = list->width();
        GridHeight = list->height();
    }
}

void TLxListEdit::keyPressEvent(QKeyEvent* e)
{
    // Set before the key is handled, so the change this very key makes already counts as an edit.
    m_typing = true;
    if (e->key() == Qt::Key_Insert || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ButtonAction();
        e->accept();   // Enter never reaches the form
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TLxListEdit::mouseDoubleClickEvent(QMouseEvent*) { ButtonAction(true); }

void TLxListEdit::focusInEvent(QFocusEvent* e)
{
    // Each focus stay starts unedited, so Enter on a filled edit with a parameter leaves the value
    // alone until something is typed.
    m_edited = false;
    QLineEdit::focusInEvent(e);
}

void TLxListEdit::focusOutEvent(QFocusEvent* e)
{
    m_typing = false;
    QLineEdit::focusOutEvent(e);
}

void TLxListEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
    layoutButton();
}

void TLxListEdit::layoutButton()
{
    m_button->setGeometry(width() - m_btnWidth - 2, 2, m_btnWidth, std::max(1, height() - 4));
    // The right margin keeps the text from running under the button: 18 pixels for a button 16
    // wide.
    setTextMargins(0, 0, m_btnWidth + 2, 0);
}

// ---------------------------------------------------------------------------------------------
TfrmLxEdList::TfrmLxEdList(TLxListEdit* edit, TClientDataSet* query, const QString& resultField, bool singleClick)
    : QFrame(nullptr, Qt::Popup), m_edit(edit), m_query(query), m_result(resultField), m_singleClick(singleClick)
{
    // The list has no parent widget; closing it is what frees it, and its destructor then reports
    // to the edit.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(1, 1, 1, 1);
    UpDBGrid = new QTableWidget(this);
    UpDBGrid->setObjectName(QStringLiteral("UpDBGrid"));
    UpDBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    UpDBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    UpDBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    v->addWidget(UpDBGrid);
    UpDBGrid->installEventFilter(this);
    UpDBGrid->setMinimumSize(1, 1);   // the drop-down may be as small as 50 by 70
    QStringList titles;
    for (int c = 0; c < query->FieldCount(); ++c)
        titles << query->Fields(c)->DisplayLabel();
    UpDBGrid->setColumnCount(int(titles.size()));
    UpDBGrid->setHorizontalHeaderLabels(titles);
    UpDBGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Rows are copied in record order, so grid row r is record r + 1, which Pick relies on.
    UpDBGrid->setRowCount(query->RecordCount());
    int row = 0;
    for (query->First(); !query->Eof(); query->Next(), ++row)
        for (int c = 0; c < query->FieldCount(); ++c)
            UpDBGrid->setItem(row, c, new QTableWidgetItem(query->Fields(c)->DisplayText()));
    UpDBGrid->resizeColumnsToContents();
    if (UpDBGrid->rowCount() > 0)
        UpDBGrid->setCurrentCell(0, 0);
    // 0 means nothing picked; Pick sets 1 and the destructor reads it. Resetting it keeps an
    // earlier pick from counting for this list.
    query->setProperty("tag", 0);
    connect(UpDBGrid, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        if (!m_singleClick)
            Pick(r);
    });
    connect(UpDBGrid, &QTableWidget::cellClicked, this, [this](int r) {
        if (m_singleClick)
            Pick(r);
    });
}

TfrmLxEdList::~TfrmLxEdList()
{
    if (m_edit)
        m_edit->dropDownClosed(this, m_query && m_query->property("tag").toInt() == 1);
}

QRect TfrmLxEdList::Placement(const QRect& edit, QSize size, const QRect& screen)
{
    // At least as wide as the edit, directly below it.
    QRect r(edit.left(), edit.bottom() + 1, std::max(size.width(), edit.width()), size.height());
    if (r.right() > screen.right()) {
        // Too far right, the right edges are lined up instead: an edit spanning 1800 to 1899 with
        // a list 320 wide gives left 1580. A result of 1 or less is dropped and the list stays
        // where it was.
        const int left = edit.right() - r.width() + 1;
        if (left > 1)
            r.moveLeft(left);
    }
    if (r.bottom() > screen.bottom()) {
        // Too low, the list goes above the edit: top 1000 and height 200 give 800, so it ends at
        // 999.
        const int top = edit.top() - r.height();
        if (top > 1)
            r.moveTop(top);
    }
    return r;
}

void TfrmLxEdList::Pick(int row)
{
    if (!m_edit || !m_query || row < 0 || row >= m_query->RecordCount())
        return;
    // The query moves to the picked record first, so the result field and a later OnAfterGetData
    // read that row.
    m_query->SetRecNo(row + 1);
    if (TField* f = m_query->FindField(m_result))
        m_edit->setText(f->AsString());
    // Must precede close(), since the destructor takes the tag as its sign that a row was picked.
    m_query->setProperty("tag", 1);
    close();
}

bool TfrmLxEdList::eventFilter(QObject* o, QEvent* e)
{
    // The grid holds the focus, so its keys are caught here before it handles them. Enter without
    // a current row passes -1, which Pick ignores.
    if (o == UpDBGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_singleClick = false;   // Enter picks as a double click would
            Pick(UpDBGrid->currentRow());
            return true;
        }
        if (key == Qt::Key_Escape) {
            close();
            return true;
        }
    }
    return QFrame::eventFilter(o, e);
}

void TfrmLxEdList::hideEvent(QHideEvent* e)
{
    QFrame::hideEvent(e);
    close();   // losing the popup frees it
}

// ---------------------------------------------------------------------------------------------
TLxUpDown::TLxUpDown(QLineEdit* associate, int min, int max, int position, QWidget* parent)
    : QWidget(parent), m_edit(associate), m_min(min), m_max(max)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    for (int k = 0; k < 2; ++k) {
        auto* b = new QToolButton(this);
        b->setArrowType(k == 0 ? Qt::UpArrow : Qt::DownArrow);
        b->setFixedSize(16, 11);
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, k] { Step(k == 0 ? 1 : -1); });
        v->addWidget(b);
    }
    // Overwrites whatever the edit held with the starting position, clamped to the range.
    SetPosition(position);
}

int TLxUpDown::Position() const
{
    bool ok = false;
    const double v = m_edit->text().trimmed().toDouble(&ok);
    // Decimals are rounded, so "2.6" reads as 3; text that is no number reads as the minimum.
    return std::clamp(ok ? int(std::lround(v)) : m_min, m_min, m_max);
}

void TLxUpDown::SetPosition(int p)
{
    p = std::clamp(p, m_min, m_max);
    // A float edit goes through SetValue, so its own decimals and bounds apply as well.
    if (auto* f = qobject_cast<TLxFloatEdit*>(m_edit))
        f->SetValue(p);
    else
        m_edit->setText(QString::number(p));
}

// Stepping up from a maximum of 10 asks for 11 and is clamped back to 10.
void TLxUpDown::Step(int delta) { SetPosition(Position() + delta); }
