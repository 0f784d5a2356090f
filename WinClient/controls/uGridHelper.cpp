/*
 * Places one shared combo editor or a check panel over the current cell of a string grid and
 * paints the check cells that are not being edited. SetGrid hooks the grid's select, enter and
 * draw handlers and keeps the old ones so they can still be called. SelectCell looks up the
 * definition for the new cell, sets up the fitting editor and fills LastValue; edits then go back
 * into the cell through comboChange or the check box. The cell under the editor is remembered by
 * column ID and row, so a moved column keeps its editor.
 */
#include "uGridHelper.h"

#include "uStringExGrid.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <cmath>

QString HelperDateText(const QString& Text, const QString& Format)
{
    QString qtFormat = Format;
    // Qt writes months as MM and minutes as mm, while the incoming format has mm for months and nn
    // for minutes. So "yyyy/mm/dd hh:nn:ss" becomes "yyyy-MM-dd hh:mm:ss".
    qtFormat.replace(QStringLiteral("yyyy/mm/dd"), QStringLiteral("yyyy-MM-dd"));
    qtFormat.replace(QStringLiteral("nn"), QStringLiteral("mm"));
    QDateTime dt;
    if (Text.trimmed().isEmpty() || !ParseGridDateTime(Text, dt))
        dt = QDateTime::currentDateTime();
    return dt.toString(qtFormat);
}

// ---------------------------------------------------------------- the component

namespace {
// The check panel hands its clicks and keys to the helper.
class HelperPanel : public QFrame
{
public:
    using QFrame::QFrame;
    std::function<void()> OnClick;
    std::function<bool(int)> OnKey;
    std::function<void()> OnExit;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        if (OnClick)
            OnClick();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        // The key hook comes first; Space counts as a click when the hook is unset or declines the
        // key.
        if (OnKey && OnKey(e->key()))
            return;
        if (e->key() == Qt::Key_Space && OnClick) {
            OnClick();
            return;
        }
        QFrame::keyPressEvent(e);
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QFrame::focusOutEvent(e);
        // Focus that moved to a child of the panel is not an exit. With no focus widget at all
        // isAncestorOf gives false, so the exit still runs.
        if (OnExit && !isAncestorOf(QApplication::focusWidget()))
            OnExit();
    }
};

// The background the grid paints a data row with: the zebra colour on even rows when striped.
QColor rowBackground(const TStringExGrid& Grid, int Row)
{
    // DrawCell and SelectCell both take the colour from here, so the check panel blends in with
    // the painted cell below it.
    return (Grid.DrawZebra() && Row % 2 == 0) ? Grid.ZebraColor() : Grid.Color();
}

// Numbers a new editor by the direct children whose name contains part: the first combo on a
// parent becomes HelperExComboBox0, a second one HelperExComboBox1.
int countNamed(QWidget* parent, const QString& part)
{
    int n = 0;
    for (QObject* o : parent->findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly))
        if (o->objectName().contains(part))
            ++n;
    return n;
}
} // namespace

TGridHelper::TGridHelper(QObject* Owner)
    : QObject(Owner)
{
    setObjectName(QStringLiteral("GridHelper"));
}

// The handlers set by SetGrid capture this, so they must not stay on the grid once the helper is
// gone. m_grid is a QPointer and turns null if the grid was destroyed first.
TGridHelper::~TGridHelper()
{
    // The grid outlives the helper on many forms: give it back its own handlers.
    if (m_grid) {
        m_grid->OnSelectCell = m_prevSelectCell;
        m_grid->OnEnter = m_prevEnter;
        m_grid->OnDrawCell = m_prevDrawCell;
    }
}

// DefinitionOf searches in the order of registration. A definition for a single row has to be
// added before the one for all rows of the same column, or it is never found.
void TGridHelper::AddGridHelperColumn(int ColID, int Row, int Kind, bool KeepTyped, TEditType EditType)
{
    m_defs.push_back({ColID, Row, quint8(Kind), EditType, KeepTyped});
}

TGridHelper::Definition TGridHelper::DefinitionOf(int ColID, int Row) const
{
    for (const Definition& d : m_defs)
        if (d.ColID == ColID && (d.Row == Row || d.Row < 0))
            return d;
    // An unregistered cell gets Kind 0 with etString, which isEditorKind rejects, so SelectCell
    // leaves it to the grid itself.
    Definition none;
    none.ColID = ColID;
    none.Row = Row;
    return none;
}

// Tells which cells use the combo. Kind 0 needs it when the edit type is not plain string; Kind 2
// is missing here because it uses the check panel.
bool TGridHelper::isEditorKind(const Definition& d)
{
    return (d.Kind == 0 && d.EditType != etString) || d.Kind == 1 || (d.Kind >= 3 && d.Kind <= 7);
}

void TGridHelper::SetGrid(TStringExGrid* Value)
{
    m_grid = Value;
    if (!Value)
        return;
    // The old handlers must be read before they are replaced, or the chain would end up calling
    // itself.
    m_prevSelectCell = Value->OnSelectCell;
    m_prevEnter = Value->OnEnter;
    m_prevDrawCell = Value->OnDrawCell;
    Value->OnSelectCell = [this](int c, int r, bool& can) { SelectCell(c, r, can); };
    Value->OnEnter = [this] { GridEnter(); };
    Value->OnDrawCell = [this](int c, int r, const QRect& rect, TGridDrawState s) {
        // Own drawing goes first because it fills the whole cell; a previous handler can then
        // still paint on top.
        DrawCell(c, r, rect);
        if (m_prevDrawCell)
            m_prevDrawCell(c, r, rect, s);
    };
}

// Creates the combo on first need and reuses it for later cells. It sits on the grid's parent, or
// on the grid itself without one, and stays hidden and without size until SelectCell places it.
void TGridHelper::ensureCombo()
{
    if (m_combo || !m_grid)
        return;
    QWidget* parent = m_grid->parentWidget() ? m_grid->parentWidget() : m_grid.data();
    const QString base = QStringLiteral("HelperExComboBox");
    m_combo = new TExComboBox(parent);
    m_combo->setObjectName(base + QString::number(countNamed(parent, base)));
    m_combo->resize(0, 0);
    m_combo->hide();
    m_combo->Button()->SetVisible(false);
    m_combo->OnTextChange = [this] { comboChange(); };
    m_combo->OnNewText = [this](const QString& t) { LastValue = t; };
    m_combo->OnButtonClick = [this](QObject*) { comboButtonClick(); };
    m_combo->OnDblClick = [this] { comboDblClick(); };
    m_combo->OnExit = [this] { EditorExit(); };
    m_combo->OnKey = [this](int k) { return KeyToGrid(k); };
    m_combo->OnBeforLoadData = [this](QObject*) {
        if (OnLoadData)
            OnLoadData(this, m_grid, m_combo);
    };
    m_combo->OnSelectedData = [this](QObject*) {
        if (OnSelectedData)
            OnSelectedData(this, m_grid, m_combo);
    };
}

void TGridHelper::ensurePanel()
{
    if (m_panel || !m_grid)
        return;
    QWidget* parent = m_grid->parentWidget() ? m_grid->parentWidget() : m_grid.data();
    const QString base = QStringLiteral("HelperCheckBox");
    const int n = countNamed(parent, base);
    auto* panel = new HelperPanel(parent);
    panel->setObjectName(QStringLiteral("Panel") + base + QString::number(n));
    panel->setFrameShape(QFrame::NoFrame);
    // The panel takes the focus instead of the check box, so that keys arrive at KeyToGrid and
    // leaving it reaches EditorExit.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setAutoFillBackground(true);
    panel->resize(0, 0);
    panel->hide();
    m_check = new QCheckBox(panel);
    m_check->setObjectName(base + QString::number(n));
    m_check->setFixedSize(13, 13);
    m_check->setFocusPolicy(Qt::NoFocus);
    panel->OnClick = [this] { m_check->toggle(); };
    panel->OnKey = [this](int k) { return KeyToGrid(k); };
    panel->OnExit = [this] { EditorExit(); };
    connect(m_check, &QCheckBox::toggled, this, [this](bool on) {
        if (m_panel && m_panel->isVisible())
            setCurrentCellText(on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    m_panel = panel;
}

// CellRect is relative to the viewport, but the editors are children of another widget, so the
// corner is mapped to that widget. An empty rectangle is returned unmapped, and SelectCell then
// does not show the editor.
QRect TGridHelper::cellRectOnParent(int ACol, int ARow) const
{
    const QRect r = m_grid->CellRect(ACol, ARow);
    if (r.isEmpty())
        return r;
    QWidget* parent = m_combo ? m_combo->parentWidget() : m_grid->parentWidget();
    if (!parent || parent == m_grid)
        return QRect(m_grid->viewport()->mapTo(m_grid, r.topLeft()), r.size());
    return QRect(m_grid->viewport()->mapTo(parent, r.topLeft()), r.size());
}

QString TGridHelper::currentCellText() const
{
    if (!m_grid)
        return QString();
    return m_grid->GetCellByColID(m_grid->GetCurColID(), m_grid->Row());
}

void TGridHelper::setCurrentCellText(const QString& Text)
{
    if (m_grid)
        m_grid->SetCellByColID(m_grid->GetCurColID(), m_grid->Row(), Text);
}

// Runs when the grid moves to a cell: finishes the cell being left, then sets up the combo, the
// check panel or neither. A read-only grid skips all that, but the position is still recorded and
// the previous handler still called.
void TGridHelper::SelectCell(int ACol, int ARow, bool& CanSelect)
{
    // The setFocus calls below can raise OnEnter; without this flag GridEnter would start
    // SelectCell a second time.
    m_inside = true;
    const int newID = (m_grid && ACol >= 0 && ACol < m_grid->GridCols()->Count())
                          ? m_grid->GridCols()->Items(ACol)->ColIndex
                          : -1;
    if (m_grid && !m_grid->ReadOnly()) {
        if (m_prevColID >= 0 && m_prevRow >= 0) {
            const Definition prev = DefinitionOf(m_prevColID, m_prevRow);
            // With KeepTyped false, the cell being left gets LastValue back if it holds something
            // else. This has to happen before LastValue is overwritten for the new cell. An
            // untouched empty integer cell, loaded into the combo as "0", is therefore left as
            // "0".
            if (!prev.KeepTyped && isEditorKind(prev) && m_grid->IndexOfColID(m_prevColID) >= 0 &&
                m_grid->GetCellByColID(m_prevColID, m_prevRow) != LastValue)
                m_grid->SetCellByColID(m_prevColID, m_prevRow, LastValue);
        }
        const Definition d = DefinitionOf(newID, ARow);
        const QRect rect = cellRectOnParent(ACol, ARow);
        if (isEditorKind(d)) {
            ensureCombo();
            // Hidden during setup, so comboChange ignores text changes and does not write them to
            // the grid.
            m_combo->hide();
            m_combo->setGeometry(rect);
            m_combo->SetFocusColor(QApplication::palette().color(QPalette::Base));
            m_combo->SetProgramText(QString());
            m_combo->SetEditType(d.EditType);
            static const TExComboBoxStyle styles[] = {ecsNone, ecsNone, ecsNone, ecsList,
                                                      ecsGrid, ecsDate, ecsDateTime, ecsTextDate};
            // The table is indexed by Kind. Kinds 0 to 2 have no drop-down, so the button of Kind
            // 1 does nothing but call the grid's OnButtonClick.
            m_combo->SetExStyle(styles[qMin<int>(d.Kind, 7)]);
            m_combo->Button()->SetGlyphMode(d.Kind == 1 ? bmDETAIL : bmDOWN);
            m_combo->Button()->SetVisible(d.Kind != 0);
            QString text = m_grid->GetCells(ACol, ARow);
            if (d.EditType == etInteger) {
                bool ok = false;
                const int v = text.trimmed().toInt(&ok);
                // Text that is not a whole number shows as 0: " 7 " gives "7", "12a" gives "0".
                // The cell itself is not touched here.
                text = QString::number(ok ? v : 0);
            } else if (d.EditType == etFloat) {
                text = QString::number(TextToFloatDef(text, 0), 'g', 15);
            }
            // Kinds 5 and 6 must hold a date, so merely selecting a blank cell stores the current
            // one. Kind 7 is left out because it may stay blank.
            if (d.Kind == 5 || d.Kind == 6) {
                text = HelperDateText(text, d.Kind == 5 ? QStringLiteral("yyyy/mm/dd")
                                                        : QStringLiteral("yyyy/mm/dd hh:nn:ss"));
                m_grid->SetCells(ACol, ARow, text);
            }
            LastValue = text;
            m_combo->SetProgramText(text);
            if (!rect.isEmpty())
                m_combo->show();
            if (m_panel)
                m_panel->hide();
            m_combo->setFocus();
        } else if (d.Kind == 2) {
            ensurePanel();
            m_panel->setGeometry(rect);
            QPalette pal = m_panel->palette();
            const QColor bg = rowBackground(*m_grid, ARow);
            pal.setColor(QPalette::Window, bg);
            m_panel->setPalette(pal);
            // The panel can still be visible from a neighbouring check cell, and then setChecked
            // would write to the grid through the toggled handler.
            m_check->blockSignals(true);
            m_check->setChecked(m_grid->GetCells(ACol, ARow) == QStringLiteral("1"));
            m_check->blockSignals(false);
            // Centres the 13 pixel box: a cell of 50 by 20 puts it at 18, 3.
            m_check->move((rect.width() - 13) / 2, (rect.height() - 13) / 2);
            if (!rect.isEmpty())
                m_panel->show();
            if (m_combo)
                m_combo->hide();
            m_panel->setFocus();
        } else {
            if (m_combo)
                m_combo->hide();
            if (m_panel)
                m_panel->hide();
            if (m_grid->isVisible())
                m_grid->setFocus();
        }
    }
    m_inside = false;
    // Updated last, so that an EditorExit raised by the hiding and focus changes above still works
    // on the cell being left.
    m_prevColID = newID;
    m_prevRow = ARow;
    if (m_prevSelectCell)
        m_prevSelectCell(ACol, ARow, CanSelect);
}

// Coming back to the grid selects the current cell again, which brings its editor back.
void TGridHelper::GridEnter()
{
    if (!m_inside && m_grid) {
        bool can = true;
        SelectCell(m_grid->Col(), m_grid->Row(), can);
    }
    if (m_prevEnter)
        m_prevEnter();
}

void TGridHelper::DrawCell(int ACol, int ARow, const QRect& Rect)
{
    if (!m_grid || !m_grid->Canvas() || ACol < 0 || ACol >= m_grid->GridCols()->Count())
        return;
    const Definition d = DefinitionOf(m_grid->GridCols()->Items(ACol)->ColIndex, ARow);
    if (d.Kind != 2)
        return;
    QPainter& p = *m_grid->Canvas();
    const QColor bg = rowBackground(*m_grid, ARow);
    p.fillRect(Rect, bg);
    if (m_grid->GetCells(ACol, ARow) == QStringLiteral("1")) {
        p.setPen(Qt::black);
        // The tick starts 4 pixels left of the middle. For a cell from x 100 to 149 the middle
        // 124.5 rounds to 125, so it starts at 121. The y value is a baseline, hence the added
        // ascent.
        const int x = int(std::lround((Rect.left() + Rect.right()) / 2.0)) - 4;
        p.drawText(QPoint(x, Rect.top() + 2 + p.fontMetrics().ascent()), QStringLiteral("√"));
    }
}

void TGridHelper::comboChange()
{
    if (!m_combo || !m_combo->isVisible())
        return;
    setCurrentCellText(m_combo->text());
    // Read back from the cell rather than from the combo, so LastValue matches what the grid
    // really stored.
    LastValue = currentCellText();
}

void TGridHelper::comboButtonClick()
{
    if (!m_grid)
        return;
    // The grid's handler or the drop-down may write to the cell directly. Comparing with the text
    // from before shows whether the combo has to be refreshed.
    const QString before = currentCellText();
    if (m_grid->OnButtonClick)
        m_grid->OnButtonClick(m_combo);
    if (m_combo->ExStyle() != ecsNone)
        m_combo->DropDown(0);
    if (currentCellText() != before)
        m_combo->SetProgramText(currentCellText());
}

void TGridHelper::comboDblClick()
{
    if (!m_grid)
        return;
    const QString before = currentCellText();
    if (m_grid->OnDblClick)
        m_grid->OnDblClick();
    if (currentCellText() != before)
        m_combo->SetProgramText(currentCellText());
}

// Passes a key from an editor on to the grid, and returns false only when there is no grid. Enter
// is handled here if AutoNext is set; otherwise it goes to the grid as a carriage return.
bool TGridHelper::KeyToGrid(int Key)
{
    if (!m_grid)
        return false;
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        if (m_grid->AutoNext) {
            const int id = m_grid->GetCurColID();
            // Steps follow column IDs, not screen positions. With 6 columns and 1 fixed, Enter on
            // ID 5 of row 2 goes to ID 1 of row 3; on the last row it stays put.
            if (id >= m_grid->ColCount() - 1) {
                if (m_grid->Row() < m_grid->RowCount() - 1) {
                    const int c = m_grid->IndexOfColID(m_grid->FixedCols());
                    if (c >= 0)
                        m_grid->FocusCell(c, m_grid->Row() + 1, true);
                }
            } else {
                const int c = m_grid->IndexOfColID(id + 1);
                if (c >= 0)
                    m_grid->FocusCell(c, m_grid->Row(), true);
            }
        } else {
            QChar ch(u'\r');
            m_grid->GridKeyChar(ch);
        }
        return true;
    }
    m_grid->GridKeyDown(Key, Qt::NoModifier);
    return true;
}

void TGridHelper::EditorExit()
{
    if (!m_grid)
        return;
    // Row 0 is excluded here, so leaving an editor never rewrites the header.
    if (m_prevColID >= 0 && m_prevRow > 0 && m_grid->IndexOfColID(m_prevColID) >= 0) {
        const Definition d = DefinitionOf(m_prevColID, m_prevRow);
        const QString text = m_combo ? m_combo->text() : QString();
        // Brings typed dates into their stored form. Blank or unreadable text becomes the current
        // date for Kinds 5 and 6, while Kind 7 keeps a blank cell blank.
        if (d.Kind == 5)
            m_grid->SetCellByColID(m_prevColID, m_prevRow, HelperDateText(text, QStringLiteral("yyyy/mm/dd")));
        else if (d.Kind == 6)
            m_grid->SetCellByColID(m_prevColID, m_prevRow,
                                   HelperDateText(text, QStringLiteral("yyyy/mm/dd hh:nn:ss")));
        else if (d.Kind == 7)
            m_grid->SetCellByColID(m_prevColID, m_prevRow,
                                   text.trimmed().isEmpty() ? QString()
                                                            : HelperDateText(text, QStringLiteral("yyyy/mm/dd")));
    }
    m_grid->ShowEditor();
}
