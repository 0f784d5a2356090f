/*
 * Keeps the state of a grid and does its arithmetic: sizes, scroll position, current cell,
 * keyboard, column and row moves, number display, totals and header layout. Drawing, the edit
 * control and the cell texts are reached through calls such as InvalidateGrid, UpdateEdit and
 * GetEditText. A key runs from KeyDown through FocusCell to MoveCurrent, which tidies the old
 * cell, moves the current cell and its anchor, scrolls and marks rows for redrawing. A column's
 * width lives both in the size table and in its column item, and the two must be kept equal.
 * Hiding a column moves it to the end, and Tab, Enter and MoveColumn count on hidden columns
 * standing behind the visible ones.
 */
#include "uExGridCore.h"

#include "uMathPublic.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

const QString kIndexOutOfRange = QStringLiteral("Grid index out of range");
constexpr qint64 kMaxTableEntries = 0x7FFFFFD;

// Cells of these types are rewritten in a standard form by CleanDateCell when the current cell
// moves.
bool isDateType(TDataTypePro t) { return t == dpDate || t == dpDateTime || t == dpDateMonth; }

// V as the mask shows it, read back. Away from a half the plain rounding of the scaled
// value gives the same number as the text; near a half the mask's formatting decides.
double roundedByMask(const QString& mask, double v)
{
    // The table ends at 8 decimals, hence the guard below. With mask "0.00", 2.346 scales to
    // 234.6, which is clear of a half, and gives 2.35 without building a text.
    static const double p10[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // Every character after the point counts as a decimal, so "0.00" has 4 - 1 - 1 = 2.
    const int dot = mask.indexOf(u'.');
    const int decimals = dot < 0 ? 0 : int(mask.size()) - dot - 1;
    if (decimals <= 8 && std::fabs(v) < 1e9) {
        const double scaled = v * p10[decimals];
        const double frac = std::fabs(scaled - std::trunc(scaled));
        // A half such as 2.345 may sit slightly above or below 234.5 once scaled in binary. Within
        // this margin the number is not trusted to round as the shown text does, and the slower
        // path decides.
        if (std::fabs(frac - 0.5) > 1e-6)
            return std::round(scaled) / p10[decimals];
    }
    return TextToFloatDef(FormatFloat(mask, v), 0);
}

} // namespace

// Reads year, month, day and an optional time, so both "2024-1-5" and "24/1/5 8:30" are accepted.
// On failure it returns false and leaves out untouched.
bool ParseGridDateTime(const QString& text, QDateTime& out)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^\s*(\d{1,4})[-/.](\d{1,2})[-/.](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return false;
    int y = m.captured(1).toInt();
    // The number of digits decides, not the value: "24" becomes 2024, while "0024" stays the year
    // 24.
    if (m.captured(1).size() <= 2)
        y += 2000;
    // The pattern checks digit counts only, so a text like 2023-2-30 gets this far and is refused
    // by QDate.
    const QDate d(y, m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return false;
    QTime t(0, 0, 0);
    // Without a time the result is midnight; a time without seconds gets 0 seconds. An hour of 25
    // passes the pattern and is refused by QTime.
    if (!m.captured(4).isEmpty()) {
        t = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!t.isValid())
            return false;
    }
    out = QDateTime(d, t);
    return true;
}

bool IsDateTimeText(const QString& Text)
{
    QDateTime dt;
    return ParseGridDateTime(Text, dt);
}

// ---------------------------------------------------------------- construction

TExGridCore::TExGridCore()
    : m_options(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goDrawFocusSelected |
                goColSizing | goColMoving | goEditing)
    , m_currencyStyle(std::make_unique<TMoneyStyle>())
    , m_cols(std::make_unique<TGridCols>())
{
    // The count goes first because AddMissingColumns creates items up to m_colCount; a new grid
    // thus starts with GridCol0 and GridCol1.
    m_colCount = 2;
    AddMissingColumns();
    m_currencyStyle->OnChange = [this] { InvalidateGrid(); };
    m_cols->OnUpdate = [this](TGridCol*) { InvalidateGrid(); };
}

TExGridCore::~TExGridCore() = default;

// ---------------------------------------------------------------- counts

void TExGridCore::AddMissingColumns()
{
    while (m_cols->Count() < m_colCount) {
        const int pos = m_cols->Count();
        TGridCol* c = m_cols->Add();
        c->ColName = QStringLiteral("GridCol") + QString::number(pos);
        c->DataType = ftString;
        c->m_dataWidth = 6;
        // The width comes from the size table, so that the new item and the table start out equal.
        c->Width = ColWidths(pos);
    }
}

// Sets the number of columns, at least 1. Fewer columns than there are items takes the short path
// that deletes items; otherwise ChangeSize resizes the tables and new items are added.
void TExGridCore::SetColCount(int Value)
{
    if (Value < 1)
        Value = 1;
    if (Value < m_cols->Count()) {
        // Surplus columns go from the last one down; the size tables stay as they are.
        while (m_cols->Count() > Value) {
            m_cols->Delete(m_cols->Count() - 1);
            --m_colCount;
        }
        // As the size tables are not cut here, columns added again soon after get their former
        // widths back; the next ChangeSize trims the tables to the count.
        m_colCount = Value;
        // At least one column must remain outside the fixed ones.
        if (m_fixedCols > m_colCount - 1)
            m_fixedCols = qMax(0, m_colCount - 1);
        m_col = qMin(m_col, m_colCount - 1);
        m_anchor.X = qMin(m_anchor.X, m_colCount - 1);
        // The inner qMax keeps the upper bound from falling below the lower one, which qBound
        // requires.
        m_leftCol = qBound(m_fixedCols, m_leftCol, qMax(m_fixedCols, m_colCount - 1));
        GeometryChanged();
        InvalidateGrid();
        return;
    }
    // Lowered before ChangeSize, which itself caps the fixed columns at the full count and would
    // leave no scrolling column.
    if (m_fixedCols > Value - 1)
        m_fixedCols = Value - 1;
    // ChangeSize must come first, as AddMissingColumns reads the new count and the resized widths.
    // While ChangeSize runs its hooks there may be fewer items than columns, so code reached from
    // there has to check m_cols->Count().
    ChangeSize(Value, m_rowCount);
    AddMissingColumns();
    // With whole rows selected the anchor sits in the last column, so it has to follow when
    // columns are added.
    if (m_options & goRowSelect)
        m_anchor.X = m_colCount - 1;
}

void TExGridCore::SetRowCount(int Value)
{
    if (Value < 1)
        Value = 1;
    if (m_fixedRows > Value - 1)
        m_fixedRows = Value - 1;
    ChangeSize(m_colCount, Value);
}

// Changes both counts as one step: the tables, the current cell, the anchor and the scroll
// position are fitted to them. If something throws on the way, the old counts and table lengths
// are put back and the exception goes on to the caller.
void TExGridCore::ChangeSize(int NewColCount, int NewRowCount)
{
    // Checked before anything is changed, so a refused size leaves the grid as it was.
    if (qint64(NewColCount) > kMaxTableEntries || qint64(NewRowCount) > kMaxTableEntries)
        throw EInvalidGridOperation(QStringLiteral("Grid too large for operation"));
    const int oldCols = m_colCount;
    const int oldRows = m_rowCount;
    // A table that was never written stays absent; its readers use the default, so there is
    // nothing to resize.
    auto resizeTables = [this](int cols, int rows) {
        if (m_colWidths)
            m_colWidths->resize(size_t(cols), m_defaultColWidth);
        if (m_tabStops)
            m_tabStops->resize(size_t(cols), true);
        if (m_rowHeights)
            m_rowHeights->resize(size_t(rows), m_defaultRowHeight);
    };
    try {
        m_colCount = NewColCount;
        m_rowCount = NewRowCount;
        if (m_fixedCols > m_colCount)
            m_fixedCols = m_colCount;
        if (m_fixedRows > m_rowCount)
            m_fixedRows = m_rowCount;
        resizeTables(m_colCount, m_rowCount);
        if (m_col >= m_colCount || m_row >= m_rowCount) {
            m_col = qMin(m_col, m_colCount - 1);
            m_row = qMin(m_row, m_rowCount - 1);
        }
        m_anchor.X = qMin(m_anchor.X, m_colCount - 1);
        m_anchor.Y = qMin(m_anchor.Y, m_rowCount - 1);
        m_leftCol = qBound(m_fixedCols, m_leftCol, qMax(m_fixedCols, m_colCount - 1));
        m_topRow = qBound(m_fixedRows, m_topRow, qMax(m_fixedRows, m_rowCount - 1));
        GeometryChanged();
        InvalidateGrid();
        // Called last with the old counts, when the new ones are already in the fields; the hook
        // can compare the two.
        SizeChanged(oldCols, oldRows);
    } catch (...) {
        m_colCount = oldCols;
        m_rowCount = oldRows;
        resizeTables(oldCols, oldRows);
        InvalidateGrid();
        throw;
    }
}

// The number must stay below the column count. The current cell, the anchor and the scroll
// position all go back to the first cell that is not fixed, written directly rather than through
// MoveCurrent, so SelectCell is not asked.
void TExGridCore::SetFixedCols(int Value)
{
    if (Value < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (Value >= m_colCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed column count must be less than column count"));
    m_fixedCols = Value;
    m_col = m_anchor.X = m_leftCol = m_fixedCols;
    m_row = m_anchor.Y = m_topRow = m_fixedRows;
    if (m_options & goRowSelect)
        m_anchor.X = m_colCount - 1;
    GeometryChanged();
    InvalidateGrid();
}

// Accepts 0 or 1; RowHeights and HeaderCells test for exactly 1. As in SetFixedCols, the current
// cell and the scroll position are reset.
void TExGridCore::SetFixedRows(int Value)
{
    if (Value < 0)
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (Value >= m_rowCount)
        throw EInvalidGridOperation(QStringLiteral("Fixed row count must be less than row count"));
    if (Value > 1)
        throw EInvalidGridOperation(QStringLiteral("固定行数暂时只支持 0 或 1 ！"));
    m_fixedRows = Value;
    m_col = m_anchor.X = m_leftCol = m_fixedCols;
    m_row = m_anchor.Y = m_topRow = m_fixedRows;
    if (m_options & goRowSelect)
        m_anchor.X = m_colCount - 1;
    GeometryChanged();
    InvalidateGrid();
}

// Counts the columns with a width above 0; hidden ones carry -1.
int TExGridCore::ColCountV() const
{
    int n = 0;
    for (int i = 0; i < m_colCount; ++i)
        if (ColWidths(i) > 0)
            ++n;
    return n;
}

// ---------------------------------------------------------------- sizes

void TExGridCore::SetDefaultColWidth(int Value)
{
    m_defaultColWidth = Value;
    m_colWidths.reset();
    for (int i = 0; i < m_cols->Count(); ++i)
        m_cols->Items(i)->Width = Value;
    ColWidthsChanged();
    InvalidateGrid();
}

void TExGridCore::SetDefaultRowHeight(int Value)
{
    m_defaultRowHeight = Value;
    m_rowHeights.reset();
    RowHeightsChanged();
    InvalidateGrid();
}

namespace {

// The size tables exist from their first write; reads past them give the default.
template <typename T> T tableAt(const std::optional<std::vector<T>>& table, int i, T def)
{
    // An index outside the table is not an error for reading: ColWidths(-1) gives the default
    // width.
    if (!table || i < 0 || i >= int(table->size()))
        return def;
    return (*table)[size_t(i)];
}

// Writes one entry, creating the table with defaults; false when the value was there already.
template <typename T> bool tableSet(std::optional<std::vector<T>>& table, int count, int i, T value, T def)
{
    // Writing, unlike reading, insists on a valid index.
    if (i < 0 || i >= count)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // The table is created even when the value written equals the default; the call then still
    // returns false, as nothing looks different.
    if (!table)
        table.emplace(size_t(count), def);
    if ((*table)[size_t(i)] == value)
        return false;
    (*table)[size_t(i)] = value;
    return true;
}

} // namespace

int TExGridCore::ColWidths(int i) const { return tableAt(m_colWidths, i, m_defaultColWidth); }

void TExGridCore::SetColWidths(int i, int Value)
{
    // An unchanged width ends here, so the item, the redraw and the geometry are left alone.
    if (!tableSet(m_colWidths, m_colCount, i, Value, m_defaultColWidth))
        return;
    // There can be more columns than items while the count is being raised.
    if (i < m_cols->Count())
        m_cols->Items(i)->Width = Value;
    InvalidateGrid();
    ColWidthsChanged();
}

// While there is a fixed row, row 0 takes the header height, whatever the table holds for it. A
// height stored for row 0 shows again once the grid has no fixed row.
int TExGridCore::RowHeights(int i) const
{
    if (i == 0 && m_fixedRows == 1)
        return m_headerHeight;
    return tableAt(m_rowHeights, i, m_defaultRowHeight);
}

void TExGridCore::SetRowHeights(int i, int Value)
{
    if (!tableSet(m_rowHeights, m_rowCount, i, Value, m_defaultRowHeight))
        return;
    InvalidateGrid();
    RowHeightsChanged();
}

// A column is a tab stop until told otherwise.
bool TExGridCore::TabStops(int i) const { return tableAt(m_tabStops, i, true); }

void TExGridCore::SetTabStops(int i, bool Value) { tableSet(m_tabStops, m_colCount, i, Value, true); }

// Generates a setter for a value that changes how the grid looks but not where cells lie: an equal
// value does nothing, a new one redraws. Values that move cells belong in GEOMETRY_SETTER below,
// which also calls GeometryChanged.
#define LOOK_SETTER(Name, member, Type)                                                                                \
    void TExGridCore::Set##Name(Type Value)                                                                            \
    {                                                                                                                  \
        if (member == Value)                                                                                           \
            return;                                                                                                    \
        member = Value;                                                                                                \
        InvalidateGrid();                                                                                              \
    }
// The FixedRadixPoint and Fix...Decimal settings in this list change what NumberMask returns.
// Cached totals carry the mask they were made with, so GetColSumText counts again without being
// told.
LOOK_SETTER(Color, m_color, const QColor&)
LOOK_SETTER(FixedColor, m_fixedColor, const QColor&)
LOOK_SETTER(LineColor, m_lineColor, const QColor&)
LOOK_SETTER(LineStyle, m_lineStyle, Qt::PenStyle)
LOOK_SETTER(BKColor, m_bkColor, const QColor&)
LOOK_SETTER(FooterColor, m_footerColor, const QColor&)
LOOK_SETTER(CaptionSumCol, m_captionSumCol, int)
LOOK_SETTER(DrawZebra, m_drawZebra, bool)
LOOK_SETTER(ZebraColor, m_zebraColor, const QColor&)
LOOK_SETTER(EditFocusColor, m_editFocusColor, const QColor&)
LOOK_SETTER(ShowLock, m_showLock, bool)
LOOK_SETTER(FixedRadixPoint, m_fixedRadixPoint, bool)
LOOK_SETTER(FixQuantityDecimal, m_fixQuantityDecimal, bool)
LOOK_SETTER(FixPriceDecimal, m_fixPriceDecimal, bool)
LOOK_SETTER(FixTotalDecimal, m_fixTotalDecimal, bool)
LOOK_SETTER(FixTotal2Decimal, m_fixTotal2Decimal, bool)
#undef LOOK_SETTER

#define GEOMETRY_SETTER(Name, member, Type)                                                                            \
    void TExGridCore::Set##Name(Type Value)                                                                            \
    {                                                                                                                  \
        if (member == Value)                                                                                           \
            return;                                                                                                    \
        member = Value;                                                                                                \
        GeometryChanged();                                                                                             \
        InvalidateGrid();                                                                                              \
    }
GEOMETRY_SETTER(GridLineWidth, m_gridLineWidth, int)
GEOMETRY_SETTER(HeaderHeight, m_headerHeight, int)
GEOMETRY_SETTER(FooterHeight, m_footerHeight, int)
GEOMETRY_SETTER(DrawFooter, m_drawFooter, bool)
#undef GEOMETRY_SETTER

void TExGridCore::SetHeaderColor(const QColor& Value)
{
    if (m_headerColor == Value)
        return;
    m_headerColor = Value;
    InvalidateHeader();
}

void TExGridCore::SetCtl3DThickNess(int Value)
{
    // A value outside 0 to 3 is ignored without an error.
    if (Value < 0 || Value > 3 || Value == m_ctl3DThickness)
        return;
    m_ctl3DThickness = Value;
    InvalidateHeader();
}

// The row fonts are copies of the former grid font, so they are dropped and made anew on demand.
// Pointers handed out earlier by GetRowFont are no longer valid after this.
void TExGridCore::SetGridFont(const QFont& Value)
{
    m_font = Value;
    m_rowFonts.clear();
    InvalidateGrid();
}

// ---------------------------------------------------------------- options and modes

void TExGridCore::SetOptions(TGridOptions Value)
{
    if (Value == m_options)
        return;
    if (Value & goRowSelect)
        Value &= ~TGridOptions(goAlwaysShowEditor);
    // Selecting several rows starts with the first data row marked, if there is one.
    if ((Value & goMoreRowSelect) && m_rowCount > m_fixedRows)
        SetRowSelected(m_fixedRows, true);
    if (Value & goAlwaysShowEditor)
        Value &= ~TGridOptions(goDrawFocusSelected);
    else
        Value |= goDrawFocusSelected;
    // Stored before the calls below, because the editor and MoveCurrent both read m_options.
    m_options = Value;
    if (!m_editorMode) {
        if (Value & goAlwaysShowEditor)
            ShowEditor();
        else
            HideEditor();
    }
    // Brings an existing position into row form: current column first, anchor in the last column.
    // The last argument keeps the grid from scrolling.
    if (Value & goRowSelect)
        MoveCurrent(m_col, m_row, true, false);
    InvalidateGrid();
}

// Read-only works by taking goEditing away. Turning it off gives goEditing back, whether or not it
// was set before.
void TExGridCore::SetReadOnly(bool Value)
{
    m_readOnly = Value;
    if (Value) {
        m_options &= ~TGridOptions(goEditing);
        HideEditor();
    } else {
        m_options |= goEditing;
    }
}

void TExGridCore::SetEditable(bool Value)
{
    // Read-only has the last word, so editing cannot be switched on past it.
    if (m_readOnly)
        return;
    if (Value)
        m_options |= goEditing;
    else
        m_options &= ~TGridOptions(goEditing);
}

void TExGridCore::SetEditorMode(bool Value)
{
    if (Value) {
        ShowEditor();
        EditorCaretToEnd();
    } else
        HideEditor();
}

// The editor appears in an editable grid that does not select whole rows, while editor mode is on,
// and then either permanently or as long as the grid has the focus.
bool TExGridCore::CanEditShow() const
{
    return (m_options & goEditing) && !(m_options & goRowSelect) && m_editorMode &&
           ((m_options & goAlwaysShowEditor) || GridHasFocus());
}

void TExGridCore::ShowEditor()
{
    // The mode is set before UpdateEdit because CanEditShow depends on it. OnEditing is called
    // each time, also when the editor was open already.
    m_editorMode = true;
    UpdateEdit(false);
    if (OnEditing)
        OnEditing();
}

void TExGridCore::HideEditor()
{
    if (!m_editorMode)
        return;
    // Cleared before HideEdit, so that a call coming back here during the hiding ends at once and
    // OnEdited is not called twice.
    m_editorMode = false;
    HideEdit();
    if (OnEdited)
        OnEdited();
}

QString TExGridCore::GetEditMask(int ACol, int ARow) const
{
    if (m_col < 0 || m_col >= m_cols->Count())
        return QString();
    const TGridCol* c = m_cols->Items(m_col);
    // A text column without a mask of its own gets one "c" per character of its data width, at
    // most 22: width 6 gives "cccccc", width 50 gives 22 of them.
    if (c->EditMask().trimmed().isEmpty() && c->DataTypePro() == dpString)
        return QString(qBound(0, c->DataWidth(), 22), u'c');
    return c->EditMask();
}

void TExGridCore::InvalidateEditor()
{
    // A position of -1 means that no cell is being edited; the move methods test for it before
    // adjusting m_editCell.
    m_editCell = {-1, -1};
    UpdateEdit(false);
}

// Turns the grid off for a bulk change; EndUpdate must follow. m_updating is a flag and not a
// counter, so in nested pairs the first EndUpdate ends the update.
void TExGridCore::BeginUpdate()
{
    m_updating = true;
    HideEdit();
    SetEnabledState(false);
}

void TExGridCore::EndUpdate()
{
    // The counts stay the same here; the call fits the tables and positions to them once more and
    // runs SizeChanged. m_updating is cleared last, so it still holds during this work.
    ChangeSize(m_colCount, m_rowCount);
    InvalidateGrid();
    SetEnabledState(true);
    m_updating = false;
}

// ---------------------------------------------------------------- columns

int TExGridCore::IndexOfColID(int ID) const
{
    // Forms fill grids cell by cell by column id: the position each id was last found at is
    // tried first, and a column moved since is looked for again.
    const int n = m_cols->Count();
    // The remembered position is checked against the column now standing there, so a stale entry
    // costs a search but cannot give a wrong column.
    if (ID >= 0 && ID < int(m_posOfId.size())) {
        const int at = m_posOfId[size_t(ID)];
        if (at >= 0 && at < n && m_cols->Items(at)->ColIndex == ID)
            return at;
    }
    for (int i = 0; i < n; ++i)
        if (m_cols->Items(i)->ColIndex == ID) {
            // Only ids from 0 to 4095 are remembered, which bounds the vector; other ids are
            // searched for on each call. An id that is not found is not remembered either.
            if (ID >= 0 && ID < 4096) {
                if (int(m_posOfId.size()) <= ID)
                    m_posOfId.resize(size_t(ID) + 1, -1);
                m_posOfId[size_t(ID)] = i;
            }
            return i;
        }
    return -1;
}

// Ignores case and returns the first match. An empty name gives -1, even if some column has no
// name.
int TExGridCore::IndexOfColName(const QString& Name) const
{
    if (Name.isEmpty())
        return -1;
    for (int i = 0; i < m_cols->Count(); ++i)
        if (m_cols->Items(i)->ColName.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Compares the whole caption, including the part before a "|": a column captioned "Price|Net" is
// not found by "Net".
int TExGridCore::IndexOfColCaption(const QString& Caption) const
{
    if (Caption.isEmpty())
        return -1;
    for (int i = 0; i < m_cols->Count(); ++i)
        if (m_cols->Items(i)->Caption().compare(Caption, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ---------------------------------------------------------------- geometry

void TExGridCore::SetClientSize(int Width, int Height)
{
    m_clientWidth = Width;
    m_clientHeight = Height;
}

// Turns the -1 of a hidden column into 0, so that sums of widths cannot shrink.
int TExGridCore::displayWidth(int ACol) const
{
    const int w = ColWidths(ACol);
    return w > 0 ? w : 0;
}

int TExGridCore::DataAreaHeight() const
{
    // The footer overlaps the data area by 4 pixels: a client height of 300 with a footer of 24
    // leaves 280, less the space for the scroll bar.
    int h = m_clientHeight;
    if (m_drawFooter)
        h = h + 4 - m_footerHeight;
    return h - HorzScrollBarSpace;
}

// A hidden fixed column takes up neither its width nor a grid line.
int TExGridCore::FixedExtentX() const
{
    int x = 0;
    for (int i = 0; i < m_fixedCols; ++i)
        if (displayWidth(i) > 0)
            x += displayWidth(i) + m_gridLineWidth;
    return x;
}

int TExGridCore::FixedExtentY() const
{
    int y = 0;
    for (int i = 0; i < m_fixedRows; ++i)
        y += RowHeights(i) + m_gridLineWidth;
    return y;
}

// Gives the cell's place in the client area, or an empty rectangle for a cell that is out of
// range, hidden or scrolled away. With lines of 1, one fixed column of 20, m_leftCol 3 and columns
// of 50, column 4 starts at 21 + 51 = 72.
QRect TExGridCore::CellRect(int ACol, int ARow) const
{
    if (ACol < 0 || ACol >= m_colCount || ARow < 0 || ARow >= m_rowCount || displayWidth(ACol) <= 0)
        return QRect();
    int x = 0;
    if (ACol < m_fixedCols) {
        for (int i = 0; i < ACol; ++i)
            if (displayWidth(i) > 0)
                x += displayWidth(i) + m_gridLineWidth;
    } else if (ACol >= m_leftCol) {
        x = FixedExtentX();
        for (int i = m_leftCol; i < ACol; ++i)
            if (displayWidth(i) > 0)
                x += displayWidth(i) + m_gridLineWidth;
    } else {
        return QRect();
    }
    int y = 0;
    if (ARow < m_fixedRows) {
        for (int i = 0; i < ARow; ++i)
            y += RowHeights(i) + m_gridLineWidth;
    } else if (ARow >= m_topRow) {
        y = FixedExtentY();
        for (int i = m_topRow; i < ARow; ++i) {
            // Stops adding as soon as the row lies below the client area; otherwise asking for a
            // far row would walk through all rows in between.
            y += RowHeights(i) + m_gridLineWidth;
            if (m_clientHeight > 0 && y > m_clientHeight)
                return QRect();
        }
    } else {
        return QRect();
    }
    // A cell that begins inside the area keeps its full size, even where it reaches past the edge.
    if (m_clientWidth > 0 && (x >= m_clientWidth || y >= m_clientHeight))
        return QRect();
    return QRect(x, y, displayWidth(ACol), RowHeights(ARow));
}

// The reverse of CellRect. The line after a cell belongs to that cell: with columns of 50 and
// lines of 1, x from 0 to 50 is the first column and 51 the second. A miss in either direction
// gives {-1, -1}.
TGridCoord TExGridCore::MouseCoord(int X, int Y) const
{
    int col = -1;
    int x = 0;
    auto scanCol = [&](int from, int to) {
        for (int i = from; i < to && col < 0; ++i) {
            const int w = displayWidth(i);
            if (w <= 0)
                continue;
            if (X >= x && X < x + w + m_gridLineWidth)
                col = i;
            x += w + m_gridLineWidth;
        }
    };
    // Both scans share the running x, so the scrolled columns go on where the fixed ones end.
    scanCol(0, m_fixedCols);
    if (col < 0)
        scanCol(m_leftCol, m_colCount);
    int row = -1;
    int y = 0;
    auto scanRow = [&](int from, int to) {
        for (int i = from; i < to && row < 0; ++i) {
            const int h = RowHeights(i);
            if (Y >= y && Y < y + h + m_gridLineWidth)
                row = i;
            y += h + m_gridLineWidth;
            if (m_clientHeight > 0 && y > m_clientHeight)
                break;
        }
    };
    scanRow(0, m_fixedRows);
    if (row < 0)
        scanRow(m_topRow, m_rowCount);
    if (col < 0 || row < 0 || X < 0 || Y < 0)
        return {-1, -1};
    return {col, row};
}

// Counts scrolling columns that fit completely; fixed and hidden ones are not included. With no
// known width it returns the number of columns from m_leftCol on.
int TExGridCore::VisibleColCount() const
{
    if (m_clientWidth <= 0)
        return qMax(0, m_colCount - m_leftCol);
    int x = FixedExtentX();
    int n = 0;
    for (int i = m_leftCol; i < m_colCount; ++i) {
        const int w = displayWidth(i);
        if (w <= 0)
            continue;
        if (x + w > m_clientWidth)
            break;
        x += w + m_gridLineWidth;
        ++n;
    }
    return n;
}

int TExGridCore::VisibleRowCount() const
{
    if (m_clientHeight <= 0)
        return qMax(0, m_rowCount - m_topRow);
    const int avail = DataAreaHeight();
    int y = FixedExtentY();
    int n = 0;
    for (int i = m_topRow; i < m_rowCount; ++i) {
        const int h = RowHeights(i);
        if (y + h > avail)
            break;
        y += h + m_gridLineWidth;
        ++n;
    }
    return n;
}

// Position of the last column that is not hidden, or -1. The item's width is used where there is
// an item, the table for columns without one.
int TExGridCore::lastVisiblePosition() const
{
    for (int i = m_colCount - 1; i >= 0; --i)
        if (i < m_cols->Count() ? m_cols->Items(i)->Width > 0 : displayWidth(i) > 0)
            return i;
    return -1;
}

// The first hidden position is the border that MoveColumn does not let a visible column cross; -1
// means nothing is hidden.
int TExGridCore::firstHiddenPosition() const
{
    for (int i = 0; i < m_cols->Count(); ++i)
        if (m_cols->Items(i)->Width <= 0)
            return i;
    return -1;
}

// Finds the smallest left column at which the last visible column is shown in full, by adding
// widths backwards. With 120 pixels free, columns of 50, lines of 1 and last column 9, columns 9
// and 8 fit (51 + 50) and 7 does not, so the result is 8.
int TExGridCore::MaxLeftCol() const
{
    int last = m_colCount - 1;
    while (last > m_fixedCols && displayWidth(last) <= 0)
        --last;
    if (m_clientWidth <= 0)
        return qMax(m_fixedCols, last);
    const int avail = m_clientWidth - FixedExtentX();
    int sum = 0;
    int c = last;
    while (c >= m_fixedCols) {
        const int w = displayWidth(c);
        if (w > 0) {
            if (sum + w > avail)
                break;
            sum += w + m_gridLineWidth;
        }
        --c;
    }
    // If even the last column is wider than the area, c + 1 would lie past it; the qMin keeps the
    // last column itself.
    return qMax(m_fixedCols, qMin(c + 1, last));
}

// Same walk as MaxLeftCol, over rows and within the area left by footer and scroll bar.
int TExGridCore::MaxTopRow() const
{
    const int last = m_rowCount - 1;
    if (m_clientHeight <= 0)
        return qMax(m_fixedRows, last);
    const int avail = DataAreaHeight() - FixedExtentY();
    int sum = 0;
    int r = last;
    while (r >= m_fixedRows) {
        const int h = RowHeights(r);
        if (sum + h > avail)
            break;
        sum += h + m_gridLineWidth;
        --r;
    }
    return qMax(m_fixedRows, qMin(r + 1, last));
}

// Unlike VisibleColCount, this also accepts a column that is cut off at the right edge. Returns -1
// when no scrolling column is in view.
int TExGridCore::LastVisibleCol() const
{
    int x = FixedExtentX();
    int last = -1;
    for (int i = m_leftCol; i < m_colCount; ++i) {
        if (m_clientWidth > 0 && x >= m_clientWidth)
            break;
        if (displayWidth(i) > 0) {
            last = i;
            x += displayWidth(i) + m_gridLineWidth;
        }
    }
    return last;
}

int TExGridCore::LastVisibleRow() const
{
    int y = FixedExtentY();
    const int avail = DataAreaHeight();
    int last = -1;
    for (int i = m_topRow; i < m_rowCount; ++i) {
        // A partly covered row still counts, as long as it starts above the end of the data area.
        if (m_clientHeight > 0 && y >= avail)
            break;
        last = i;
        y += RowHeights(i) + m_gridLineWidth;
    }
    return last;
}

// ---------------------------------------------------------------- current cell

TGridRect TExGridCore::Selection() const
{
    TGridRect r;
    r.Left = qMin(m_col, m_anchor.X);
    r.Right = qMax(m_col, m_anchor.X);
    r.Top = qMin(m_row, m_anchor.Y);
    r.Bottom = qMax(m_row, m_anchor.Y);
    return r;
}

// Goes through FocusCell, so a change made by code also scrolls, updates the editor and calls
// OnClick.
void TExGridCore::SetCol(int Value)
{
    if (Value != m_col)
        FocusCell(Value, m_row, true);
}

void TExGridCore::SetRow(int Value)
{
    if (Value != m_row)
        FocusCell(m_col, Value, true);
}

void TExGridCore::SetLeftCol(int Value)
{
    if (Value != m_leftCol)
        MoveTopLeft(Value, m_topRow);
}

void TExGridCore::SetTopRow(int Value)
{
    if (Value != m_topRow)
        MoveTopLeft(m_leftCol, Value);
}

// Takes the position as given, so callers have to keep it in range. The fields are set before
// TopLeftChanged, and the old position is passed on for redrawing what was scrolled.
void TExGridCore::MoveTopLeft(int ALeft, int ATop)
{
    if (ALeft == m_leftCol && ATop == m_topRow)
        return;
    const int oldLeft = m_leftCol, oldTop = m_topRow;
    m_leftCol = ALeft;
    m_topRow = ATop;
    TopLeftChanged();
    InvalidateScrolled(oldLeft, oldTop);
}

void TExGridCore::TopLeftChanged()
{
    UpdateEdit(false);
    GeometryChanged();
    if (OnTopLeftChanged)
        OnTopLeftChanged();
}

void TExGridCore::ColWidthsChanged()
{
    GeometryChanged();
    UpdateEdit(false);
}

void TExGridCore::RowHeightsChanged()
{
    GeometryChanged();
    UpdateEdit(false);
}

// Asked by MoveCurrent before each move; false would stop it. Here every cell is allowed, and the
// footer is redrawn on the way.
bool TExGridCore::SelectCell(int ACol, int ARow)
{
    if (m_drawFooter)
        InvalidateFooter();
    return true;
}

// Rewrites the current cell's date in standard form: "24/1/5" becomes "2024-01-05", with the time
// added in a dpDateTime column. A text that cannot be read is emptied. Non-empty dpDateMonth texts
// stay as typed, as they need not hold a full date.
void TExGridCore::CleanDateCell()
{
    if (m_col < 0 || m_col >= m_cols->Count() || m_row < 0 || m_row >= m_rowCount)
        return;
    const TGridCol* c = m_cols->Items(m_col);
    if (!isDateType(c->DataTypePro()))
        return;
    const QString text = GetEditText(m_col, m_row);
    if (c->DataTypePro() == dpDateMonth && !text.isEmpty())
        return;
    QString result;
    if (!text.isEmpty()) {
        QDateTime dt;
        if (ParseGridDateTime(text, dt))
            result = dt.toString(c->DataTypePro() == dpDateTime ? QStringLiteral("yyyy-MM-dd hh:mm:ss")
                                                                 : QStringLiteral("yyyy-MM-dd"));
    }
    // Without a difference nothing is written, so merely passing through a cell does not count as
    // a change.
    if (result == text)
        return;
    SetEditText(m_col, m_row, result);
    // An editor standing on this cell still holds the old text and has to be set up again.
    if (m_editCell.X == m_col && m_editCell.Y == m_row)
        InvalidateEditor();
}

// Moves the current cell, throwing for a position outside the grid. MoveAnchor false keeps the
// anchor and so extends the selection; Show scrolls the cell into view.
void TExGridCore::MoveCurrent(int ACol, int ARow, bool MoveAnchor, bool Show)
{
    if (ACol < 0 || ACol >= m_colCount || ARow < 0 || ARow >= m_rowCount)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // Must run while m_col and m_row still name the cell being left. It and the closing of the
    // editor happen even if SelectCell then refuses the move.
    CleanDateCell();
    if (!(m_options & goAlwaysShowEditor))
        HideEditor();
    if (!SelectCell(ACol, ARow))
        return;
    const TGridRect old = Selection();
    m_col = ACol;
    m_row = ARow;
    // Without goRangeSelect the anchor follows in any case, so the selection stays one cell or one
    // row.
    if (MoveAnchor || !(m_options & goRangeSelect)) {
        m_anchor = {ACol, ARow};
        if (m_options & goRowSelect)
            m_anchor.X = m_colCount - 1;
    }
    // With whole rows selected, the requested column is replaced by the first scrolling one;
    // together with the anchor in the last column this makes the selection span the row.
    if (m_options & goRowSelect)
        m_col = m_fixedCols;
    if (Show)
        ClampInView();
    publishSelection(old);
}

// Extends the selection from the anchor's side: the current cell stays, SelectCell is not asked
// and the position is not checked.
void TExGridCore::MoveAnchor(int ACol, int ARow)
{
    const TGridRect old = Selection();
    m_anchor = {ACol, ARow};
    if (m_options & goRowSelect)
        m_anchor.X = m_colCount - 1;
    publishSelection(old);
}

// One step of scrolling while a selection is dragged past an edge. Direction is a sum of bits, 1
// left, 2 right, 4 up and 8 down, so 10 goes right and down.
void TExGridCore::TimedScroll(int Direction)
{
    TGridCoord a = m_anchor;
    int left = m_leftCol, top = m_topRow;
    if ((Direction & 1) && a.X > m_fixedCols) {
        --a.X;
        left = qMax(m_fixedCols, qMin(left, a.X));
    }
    // The step to the right ends at a hidden column, as the hidden ones stand behind the visible
    // ones.
    if ((Direction & 2) && a.X < m_colCount - 1 && displayWidth(a.X + 1) > 0) {
        ++a.X;
        if (left < MaxLeftCol())
            ++left;
    }
    if ((Direction & 4) && a.Y > m_fixedRows) {
        --a.Y;
        top = qMax(m_fixedRows, qMin(top, a.Y));
    }
    if ((Direction & 8) && a.Y < m_rowCount - 1) {
        ++a.Y;
        if (top < MaxTopRow())
            ++top;
    }
    if (!(a == m_anchor))
        MoveAnchor(a.X, a.Y);
    MoveTopLeft(left, top);
}

// The full move used by keys and by code: position, scrolling, editor, then OnClick. OnClick is
// called even if SelectCell refused the move.
void TExGridCore::FocusCell(int ACol, int ARow, bool MoveAnchor)
{
    MoveCurrent(ACol, ARow, MoveAnchor, true);
    UpdateEdit(false);
    if (OnClick)
        OnClick();
}

// Makes the row marks equal to the selection, so marks set elsewhere earlier are lost. The
// clearing loop does not redraw; publishSelection invalidates the whole grid right after.
void TExGridCore::setMarksToSelection()
{
    const TGridRect s = Selection();
    for (int r = m_fixedRows; r < m_rowCount && r < int(m_rowMarks.size()); ++r)
        m_rowMarks[size_t(r)] = 0;
    for (int r = s.Top; r <= s.Bottom; ++r)
        if (r >= m_fixedRows)
            SetRowSelected(r, true);
}

// Redraws what differs between the selection passed in and the present one. It must therefore be
// called after the fields have changed, with Old taken before.
void TExGridCore::publishSelection(const TGridRect& Old)
{
    if (m_options & goMoreRowSelect) {
        setMarksToSelection();
        InvalidateGrid();
        return;
    }
    // Only the rows the selection left and the rows it reached look different: a scan that moves
    // the current row down a long bill repaints two rows, not the grid. A selection of many rows
    // is redrawn whole.
    constexpr int kFewRows = 8;
    const TGridRect now = Selection();
    // A difference of 8 means nine rows, so up to eight rows are redrawn one by one.
    if (Old.Bottom - Old.Top >= kFewRows || now.Bottom - now.Top >= kFewRows) {
        InvalidateGrid();
        return;
    }
    for (int r = Old.Top; r <= Old.Bottom; ++r)
        InvalidateRow(r);
    for (int r = now.Top; r <= now.Bottom; ++r)
        if (r < Old.Top || r > Old.Bottom)
            InvalidateRow(r);
}

// Scrolls as little as possible: a cell before the view becomes the first one, a cell behind it
// moves the view on just until it fits. A client size of 0 leaves that direction alone.
void TExGridCore::ClampInView()
{
    int left = m_leftCol;
    int top = m_topRow;
    // A grid that selects whole rows has no current column to bring into view (its column is
    // always the first): the columns stay where the user scrolled them.
    if (m_clientWidth > 0 && m_col >= m_fixedCols && !(m_options & goRowSelect)) {
        if (m_col < left) {
            left = m_col;
        } else {
            const int avail = m_clientWidth - FixedExtentX();
            auto fits = [&](int from) {
                int sum = 0;
                for (int i = from; i <= m_col; ++i)
                    if (displayWidth(i) > 0)
                        sum += displayWidth(i) + m_gridLineWidth;
                // The line after the last column may fall outside. If the column alone is too
                // wide, the loop below stops with it at the left edge.
                return sum - m_gridLineWidth <= avail;
            };
            while (left < m_col && !fits(left))
                ++left;
        }
    }
    if (m_clientHeight > 0 && m_row >= m_fixedRows) {
        if (m_row < top) {
            top = m_row;
        } else {
            const int avail = DataAreaHeight() - FixedExtentY();
            int sum = 0;
            for (int i = top; i <= m_row; ++i)
                sum += RowHeights(i) + m_gridLineWidth;
            // Rows leave the running sum one at a time, which stays cheap on long grids. With 100
            // pixels, rows of 20, lines of 1, top 1 and current row 6, the need falls from 125 to
            // 104 to 83, and top becomes 3.
            while (top < m_row && sum - m_gridLineWidth > avail) {
                sum -= RowHeights(top) + m_gridLineWidth;
                ++top;
            }
        }
    }
    MoveTopLeft(left, top);
}

// ---------------------------------------------------------------- keyboard

void TExGridCore::tabMove(bool back)
{
    const int startCol = m_col;
    const int startRow = m_row;
    int c = m_col;
    int r = m_row;
    const int lastDataRow = m_rowCount - 1;
    // The guard limits the walk to about two rows' worth of steps, which ends it when no column is
    // a tab stop.
    for (int guard = 0; guard < m_colCount * 2 + 2; ++guard) {
        if (!back) {
            ++c;
            // Going forward, a hidden column means the end of the row. Going back starts at the
            // last position, and hidden columns are passed one by one by the loop.
            if (c >= m_colCount || displayWidth(c) <= 0) {
                c = m_fixedCols;
                r = r >= lastDataRow ? m_fixedRows : r + 1;
            }
        } else {
            --c;
            if (c < m_fixedCols) {
                c = m_colCount - 1;
                r = r <= m_fixedRows ? lastDataRow : r - 1;
            }
        }
        if (c == startCol && r == startRow)
            break;
        // A hidden column is no stop in either direction.
        if (TabStops(c) && displayWidth(c) > 0)
            break;
    }
    if (c != m_col || r != m_row)
        FocusCell(c, r, true);
}

// Returns true when the key is used up, which includes a movement key that cannot go further at
// the edge. New positions are first computed freely and then bounded at the end.
bool TExGridCore::KeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    if (OnKeyDown) {
        OnKeyDown(Key, Shift);
        // A key of 0 after the handler means that the handler took it.
        if (Key == 0)
            return true;
    }
    if (!CanGridAcceptKey(Key, Shift))
        return false;
    const bool rowSelect = m_options & goRowSelect;
    // A page is one less than what is visible, so one row or column of the old view stays as a
    // landmark; it is at least 1.
    const int pageH = qMax(1, VisibleRowCount() - 1);
    const int pageW = qMax(1, VisibleColCount() - 1);
    TGridCoord cur{m_col, m_row};
    TGridCoord tl{m_leftCol, m_topRow};
    if (Shift & Qt::ControlModifier) {
        switch (Key) {
        // With Ctrl, PageUp and PageDown stay inside the present view and go to its first or last
        // row.
        case Qt::Key_PageUp: cur.Y = m_topRow; break;
        case Qt::Key_PageDown: cur.Y = m_topRow + qMax(1, VisibleRowCount()) - 1; break;
        case Qt::Key_Home: cur = {m_fixedCols, m_fixedRows}; break;
        case Qt::Key_End: cur = {m_colCount - 1, m_rowCount - 1}; break;
        case Qt::Key_Left:
            if (rowSelect)
                return false;
            cur.X -= pageW;
            tl.X -= pageW;
            break;
        case Qt::Key_Right:
            if (rowSelect)
                return false;
            cur.X += pageW;
            tl.X += pageW;
            break;
        // Ctrl with Up or Down scrolls the view and leaves the current cell where it is.
        case Qt::Key_Up: tl.Y -= 1; break;
        case Qt::Key_Down: tl.Y += 1; break;
        default: return false;
        }
    } else {
        switch (Key) {
        case Qt::Key_Up: cur.Y -= 1; break;
        case Qt::Key_Down: cur.Y += 1; break;
        case Qt::Key_Left:
            // With whole rows selected there is no column to move in, so Left and Right step
            // through the rows.
            if (rowSelect)
                cur.Y -= 1;
            else
                cur.X -= 1;
            break;
        case Qt::Key_Right:
            if (rowSelect)
                cur.Y += 1;
            else
                cur.X += 1;
            break;
        case Qt::Key_PageDown:
            cur.Y += pageH;
            tl.Y += pageH;
            break;
        case Qt::Key_PageUp:
            cur.Y -= pageH;
            tl.Y -= pageH;
            break;
        case Qt::Key_Home:
            if (rowSelect)
                cur.Y = m_fixedRows;
            else
                cur.X = m_fixedCols;
            break;
        case Qt::Key_End:
            if (rowSelect)
                cur.Y = m_rowCount - 1;
            else
                cur.X = m_colCount - 1;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            if (Shift & Qt::AltModifier)
                return false;
            tabMove(Key == Qt::Key_Backtab || (Shift & Qt::ShiftModifier));
            return true;
        case Qt::Key_F2:
            SetEditorMode(true);
            return true;
        default: return false;
        }
    }
    // Example: 20 visible rows, m_topRow 1 and row 5. PageDown asks for top 20 and row 24, each
    // then bounded by the end of the grid.
    tl.X = qBound(m_fixedCols, tl.X, qMax(m_fixedCols, MaxLeftCol()));
    tl.Y = qBound(m_fixedRows, tl.Y, qMax(m_fixedRows, MaxTopRow()));
    // The view moves first; FocusCell then corrects it if the new current cell is not in it.
    if (tl.X != m_leftCol || tl.Y != m_topRow)
        MoveTopLeft(tl.X, tl.Y);
    cur.X = qBound(m_fixedCols, cur.X, m_colCount - 1);
    cur.Y = qBound(m_fixedRows, cur.Y, m_rowCount - 1);
    // Holding Shift leaves the anchor in place and so extends the selection.
    if (cur.X != m_col || cur.Y != m_row)
        FocusCell(cur.X, cur.Y, !(Shift & Qt::ShiftModifier));
    return true;
}

// Refuses a character by setting Key to 0, according to the type of the current column. KeyPress
// lets digits and "-" through before calling this, so the cases deal with the remaining
// characters.
void TExGridCore::FilterCellKey(QChar& Key, const QString& EditorText) const
{
    if (m_col < 0 || m_col >= m_cols->Count())
        return;
    const TGridCol* c = m_cols->Items(m_col);
    const char16_t k = Key.unicode();
    if (c->ControlType() == ctCurrency && m_currencyStyle->DrawCurrency())
        return;
    switch (c->DataTypePro()) {
    case dpInteger:
        // Digits and the minus sign never get here from KeyPress, so nothing else is left to
        // accept for an integer.
        Key = QChar(0);
        break;
    case dpDecimal:
    case dpQuantity:
    case dpPrice:
    case dpCurrency:
    case dpDiscount:
    case dpTaxRate:
        // The range from "*" to "9" also covers "+", "-", "." and "/"; the comma inside it is
        // taken out.
        if (k < u'*' || k > u'9' || k == u',')
            Key = QChar(0);
        else if (k == u'.' && (c->GetDataDec() == 0 || EditorText.contains(u'.')))
            Key = QChar(0);
        break;
    case dpDate:
    case dpDateMonth:
        // The range from "-" to "9" holds the digits and "-", "." and "/", the separators that
        // ParseGridDateTime reads.
        if (k < u'-' || k > u'9')
            Key = QChar(0);
        break;
    case dpDateTime:
        // A date with time also needs the space and the colon.
        if (k != u' ' && (k < u'-' || k > u':'))
            Key = QChar(0);
        break;
    case dpCode:
        // Small letters are turned into capitals instead of being refused: "a" is entered as "A".
        if (k >= u'a' && k <= u'z')
            Key = QChar(k - u'a' + u'A');
        else if (!(k == 8 || k == u'*' || k == u'-' || k == u'.' || (k >= u'0' && k <= u'9') ||
                   (k >= u'A' && k <= u'Z') || k == u'_'))
            Key = QChar(0);
        break;
    default:
        break;
    }
}

// Handles a typed character in a fixed order: Enter opening the editor or moving on, then
// OnKeyPress, then the type filter, and last Enter toggling the editor. Key becomes 0 when it is
// used up.
void TExGridCore::KeyPress(QChar& Key)
{
    if (Key == u'\r') {
        if (HasEditor() && !m_editorMode) {
            ShowEditor();
            Key = QChar(0);
            return;
        }
        if (AutoNext) {
            // Looks to the right for the next column that can be written. A hidden column ends the
            // row, and the search goes on in the first visible writable column of the next row, or
            // in the first scrolling column if there is none.
            for (int c = m_col + 1;; ++c) {
                const bool endOfRow = c >= m_colCount || c >= m_cols->Count() || m_cols->Items(c)->Width < 1;
                if (endOfRow) {
                    if (m_row < m_rowCount - 1) {
                        int target = m_fixedCols;
                        for (int i = m_fixedCols; i < m_colCount && i < m_cols->Count(); ++i)
                            if (!m_cols->Items(i)->ReadOnly() && m_cols->Items(i)->Width > 0) {
                                target = i;
                                break;
                            }
                        FocusCell(target, m_row + 1, true);
                        Key = QChar(0);
                        return;
                    }
                    if (c < m_colCount) { // a hidden column on the last row ends the key
                        Key = QChar(0);
                        return;
                    }
                    break; // past the last column of the last row: the key goes on
                }
                if (!m_cols->Items(c)->ReadOnly()) {
                    FocusCell(c, m_row, true);
                    Key = QChar(0);
                    return;
                }
            }
        }
    }
    if (OnKeyPress) {
        OnKeyPress(Key);
        if (Key.isNull())
            return;
    }
    const char16_t k = Key.unicode();
    // These characters skip the type filter in columns of every type.
    const bool passes = k == 0 || k == 3 || k == 8 || k == 13 || k == 22 || k == 24 || k == u'-' ||
                        (k >= u'0' && k <= u'9') || k == 127;
    if (!passes)
        FilterCellKey(Key, EditorText());
    // Without a permanent editor, an Enter that nothing above has used opens or closes the editor.
    if (!(m_options & goAlwaysShowEditor) && Key == u'\r') {
        if (m_editorMode)
            HideEditor();
        else
            ShowEditor();
        Key = QChar(0);
    }
}

// ---------------------------------------------------------------- colours, fonts, marks

QColor TExGridCore::GetColColor(int ACol) const
{
    if (ACol < 0 || ACol >= int(m_colColors.size()) || !m_colColors[size_t(ACol)])
        return m_color;
    return *m_colColors[size_t(ACol)];
}

// Tells a colour set for the column from the grid colour that GetColColor falls back to.
bool TExGridCore::HasColColor(int ACol) const
{
    return ACol >= 0 && ACol < int(m_colColors.size()) && m_colColors[size_t(ACol)].has_value();
}

// The position need not exist yet: the list grows as needed. Any value stored counts as the
// column's own colour from then on.
void TExGridCore::SetColColor(int ACol, const QColor& Value)
{
    if (ACol < 0)
        return;
    if (ACol >= int(m_colColors.size()))
        m_colColors.resize(size_t(ACol) + 1);
    m_colColors[size_t(ACol)] = Value;
    InvalidateGrid();
}

QColor TExGridCore::GetRowColor(int ARow) const
{
    if (!HasRowColor(ARow))
        return m_color;
    return *m_rowColors[size_t(ARow)];
}

bool TExGridCore::HasRowColor(int ARow) const
{
    return ARow >= 0 && ARow < int(m_rowColors.size()) && m_rowColors[size_t(ARow)].has_value();
}

void TExGridCore::SetRowColor(int ARow, const QColor& Value)
{
    if (ARow < 0)
        return;
    if (ARow >= int(m_rowColors.size()))
        m_rowColors.resize(size_t(ARow) + 1);
    m_rowColors[size_t(ARow)] = Value;
    InvalidateRow(ARow);
}

// Returns the row's own font, made as a copy of the grid font on first request, so asking is
// enough to make HasRowFont true. The grid owns it. A change made through the pointer is not
// redrawn by itself.
TGridFont* TExGridCore::GetRowFont(int ARow)
{
    if (ARow < 0)
        return nullptr;
    // Growing the list moves the owning pointers but not the fonts, so pointers given out for
    // other rows stay valid.
    if (ARow >= int(m_rowFonts.size()))
        m_rowFonts.resize(size_t(ARow) + 1);
    auto& f = m_rowFonts[size_t(ARow)];
    if (!f)
        f = std::make_unique<TGridFont>(m_font);
    return f.get();
}

bool TExGridCore::HasRowFont(int ARow) const
{
    return ARow >= 0 && ARow < int(m_rowFonts.size()) && m_rowFonts[size_t(ARow)] != nullptr;
}

void TExGridCore::SetRowFont(int ARow, const TGridFont& Value)
{
    *GetRowFont(ARow) = Value;
    InvalidateRow(ARow);
}

bool TExGridCore::GetRowSelected(int ARow) const
{
    return ARow >= 0 && ARow < int(m_rowMarks.size()) && m_rowMarks[size_t(ARow)] != 0;
}

void TExGridCore::SetRowSelected(int ARow, bool Value)
{
    if (ARow < 0)
        return;
    if (ARow >= int(m_rowMarks.size())) {
        // Rows past the end of the list are unmarked already, so clearing one needs no entry.
        if (!Value)
            return;
        m_rowMarks.resize(size_t(ARow) + 1, 0);
    }
    m_rowMarks[size_t(ARow)] = Value ? 1 : 0;
    InvalidateRow(ARow);
}

// ---------------------------------------------------------------- column and row operations

template <typename T> void TExGridCore::moveVectorEntry(std::vector<T>& v, int from, int to)
{
    // Takes the entry out at from and puts it in at to, shifting those in between: in a b c d e,
    // from 1 to 3 gives a c d b e, and from 3 to 1 gives a d b c e. Added entries are default
    // values.
    const int need = qMax(from, to) + 1;
    if (int(v.size()) < need)
        v.resize(size_t(need));
    if (from < to)
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    else
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
}

void TExGridCore::moveSizeEntry(std::optional<std::vector<int>>& table, int from, int to, int def)
{
    // No table means that all sizes are the default, so there is nothing to move.
    if (!table)
        return;
    auto& v = *table;
    // Filled up with the default size here, because moveVectorEntry would add zeros, which mean
    // hidden.
    if (int(v.size()) <= qMax(from, to))
        v.resize(size_t(qMax(from, to)) + 1, def);
    moveVectorEntry(v, from, to);
}

void TExGridCore::MoveColumnAttributes(int FromIndex, int ToIndex)
{
    // The items stay at their positions; what they hold (the column ID among it) moves, swapped
    // along one place at a time (a bill grid hides and moves dozens of its columns as it is set
    // up: copying every column in between, twice, showed in the time a bill form takes to open).
    const int lo = qMin(FromIndex, ToIndex);
    // Since contents are exchanged between fixed items, a TGridCol pointer taken before the move
    // describes a different column afterwards.
    const int hi = qMax(FromIndex, ToIndex);
    if (FromIndex < ToIndex)
        for (int i = FromIndex; i < ToIndex; ++i)
            std::swap(*m_cols->Items(i), *m_cols->Items(i + 1));
    else
        for (int i = FromIndex; i > ToIndex; --i)
            std::swap(*m_cols->Items(i), *m_cols->Items(i - 1));
    // The size table must have been moved already; the widths are taken from it so that both agree
    // again.
    for (int i = lo; i <= hi; ++i)
        m_cols->Items(i)->Width = ColWidths(i);
    if (!m_colColors.empty())
        moveVectorEntry(m_colColors, FromIndex, ToIndex);
}

// Moves a column with everything kept by position: width, tab stop, item contents and colour, and
// lets the current cell, anchor and editor follow. Regroup then brings columns with the same upper
// caption together again.
void TExGridCore::MoveColumn(int FromIndex, int ToIndex, bool Regroup)
{
    if (FromIndex == ToIndex)
        return;
    if (FromIndex < 0 || FromIndex >= m_colCount || ToIndex < 0 || ToIndex >= m_colCount ||
        FromIndex >= m_cols->Count() || ToIndex >= m_cols->Count())
        throw EInvalidGridOperation(kIndexOutOfRange);
    if (m_cols->Items(FromIndex)->Width > 0) {
        const int fh = firstHiddenPosition();
        // A visible column may not go behind the hidden ones. With positions 4 and 5 of six
        // hidden, moving 1 to 5 ends at 3.
        if (fh >= 0 && ToIndex >= fh) {
            if (FromIndex == fh - 1)
                return;
            ToIndex = fh - 1;
            if (ToIndex == FromIndex)
                return;
        }
    }
    moveSizeEntry(m_colWidths, FromIndex, ToIndex, m_defaultColWidth);
    if (m_tabStops) {
        auto& v = *m_tabStops;
        std::vector<bool> copy(v.begin(), v.end());
        std::vector<char> tmp(copy.begin(), copy.end());
        moveVectorEntry(tmp, FromIndex, ToIndex);
        for (size_t i = 0; i < v.size() && i < tmp.size(); ++i)
            v[i] = tmp[i];
    }
    MoveColumnAttributes(FromIndex, ToIndex);
    // Translates an old position into the new one. For a move from 1 to 3, 1 becomes 3, 2 becomes
    // 1 and 3 becomes 2; others keep their place.
    auto follow = [&](int c) {
        if (c == FromIndex)
            return ToIndex;
        if (FromIndex < ToIndex && c > FromIndex && c <= ToIndex)
            return c - 1;
        if (FromIndex > ToIndex && c >= ToIndex && c < FromIndex)
            return c + 1;
        return c;
    };
    m_col = follow(m_col);
    m_anchor.X = follow(m_anchor.X);
    if (m_editCell.X >= 0)
        m_editCell.X = follow(m_editCell.X);
    InvalidateGrid();
    // Gets the target as bounded above, not as the caller gave it.
    ColumnMoved(FromIndex, ToIndex);
    if (m_colWidths)
        ColWidthsChanged();
    UpdateEdit(false);

    if (Regroup) {
        auto upper = [&](int i) { return m_cols->Items(i)->Caption1(); };
        auto visible = [&](int i) { return m_cols->Items(i)->Width > 0; };
        const int n = m_cols->Count();
        // The scan starts from the side the column was moved towards, so the rest of its group
        // comes after it. Moving the first of "Q|a", "Q|b", "P" to the end gives "Q|b", "P",
        // "Q|a", and regrouping then yields "P", "Q|b", "Q|a".
        if (ToIndex < FromIndex) {
            int i = 0;
            while (i < n) {
                const QString up = upper(i);
                if (up.isEmpty() || !visible(i) || !m_cols->Items(i)->Caption().contains(u'|')) {
                    ++i;
                    continue;
                }
                int end = i;
                for (int j = i + 1; j < n; ++j) {
                    if (visible(j) && upper(j) == up && m_cols->Items(j)->Caption().contains(u'|')) {
                        // Regroup is false here to keep the call from recursing. The move shifts
                        // the columns between end and j one to the right, so position j then holds
                        // a column already looked at and the loop misses none.
                        if (j != end + 1)
                            MoveColumn(j, end + 1, false);
                        ++end;
                    }
                }
                i = end + 1;
            }
        } else {
            int i = n - 1;
            while (i >= 0) {
                const QString up = upper(i);
                if (up.isEmpty() || !visible(i) || !m_cols->Items(i)->Caption().contains(u'|')) {
                    --i;
                    continue;
                }
                int start = i;
                for (int j = i - 1; j >= 0; --j) {
                    if (visible(j) && upper(j) == up && m_cols->Items(j)->Caption().contains(u'|')) {
                        // The mirror image: the columns between j and start shift one to the left,
                        // and again j holds one already looked at.
                        if (j != start - 1)
                            MoveColumn(j, start - 1, false);
                        --start;
                    }
                }
                i = start - 1;
            }
        }
    }
    DrawHeaderHook();
}

// Moves a row's height and mark and lets the current cell, anchor and editor follow it, in the
// same way as MoveColumn does for columns.
void TExGridCore::MoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex == ToIndex)
        return;
    if (FromIndex < 0 || FromIndex >= m_rowCount || ToIndex < 0 || ToIndex >= m_rowCount)
        throw EInvalidGridOperation(kIndexOutOfRange);
    moveSizeEntry(m_rowHeights, FromIndex, ToIndex, m_defaultRowHeight);
    // A row's mark belongs to the row, not to its place: it moves with it.
    if (int(m_rowMarks.size()) > qMin(FromIndex, ToIndex))
        moveVectorEntry(m_rowMarks, FromIndex, ToIndex);
    auto follow = [&](int r) {
        if (r == FromIndex)
            return ToIndex;
        if (FromIndex < ToIndex && r > FromIndex && r <= ToIndex)
            return r - 1;
        if (FromIndex > ToIndex && r >= ToIndex && r < FromIndex)
            return r + 1;
        return r;
    };
    m_row = follow(m_row);
    m_anchor.Y = follow(m_anchor.Y);
    if (m_editCell.Y >= 0)
        m_editCell.Y = follow(m_editCell.Y);
    // By now the positions are already the new ones. LinkRowMoved is told last, once heights and
    // editor have been settled.
    RowMoved(FromIndex, ToIndex);
    if (m_rowHeights)
        RowHeightsChanged();
    UpdateEdit(false);
    LinkRowMoved(FromIndex, ToIndex);
}

// Inserts Amount rows or columns before Index, or deletes -Amount of them starting at Index.
// Amount 0 does nothing, and at least one row or column always remains.
void TExGridCore::AdjustSize(int Index, int Amount, bool Rows)
{
    if (Amount == 0)
        return;
    const int count = Rows ? m_rowCount : m_colCount;
    if (Index < 0 || Index > count)
        throw EInvalidGridOperation(kIndexOutOfRange);
    // The end of the deleted range is Index - Amount: deleting 2 at Index 3 ends at 5, which must
    // not exceed the count.
    if (Amount < 0 && Index - Amount > count)
        throw EInvalidGridOperation(QStringLiteral("Too many rows or columns deleted"));
    auto adjust = [&](auto& table, auto def) {
        if (!table)
            return;
        auto& v = *table;
        // A table shorter than the count would make the iterators below point outside it.
        if (int(v.size()) < count)
            v.resize(size_t(count), def);
        if (Amount > 0)
            v.insert(v.begin() + Index, size_t(Amount), def);
        else
            v.erase(v.begin() + Index, v.begin() + Index - Amount);
    };
    // Positions inside a deleted range fall to its start. Deleting 2 at Index 3 turns 3 and 4 into
    // 3, 6 into 4 and leaves 2.
    auto follow = [&](int at) {
        if (at < Index)
            return at;
        return Amount < 0 && at < Index - Amount ? Index : at + Amount;
    };
    if (Rows) {
        adjust(m_rowHeights, m_defaultRowHeight);
        m_row = follow(m_row);
        m_anchor.Y = follow(m_anchor.Y);
        // The table already has its new length here; ChangeSize sets the count and brings
        // positions that are too large back into range.
        ChangeSize(m_colCount, qMax(1, m_rowCount + Amount));
    } else {
        adjust(m_colWidths, m_defaultColWidth);
        adjust(m_tabStops, true);
        m_col = follow(m_col);
        m_anchor.X = follow(m_anchor.X);
        ChangeSize(qMax(1, m_colCount + Amount), m_rowCount);
        AddMissingColumns();
    }
}

// Hides a column and puts it at the end. Fixed columns and those already hidden are ignored.
void TExGridCore::HideColumn(int ACol)
{
    if (ACol < m_fixedCols || ACol >= m_colCount || ACol >= m_cols->Count() || ColWidths(ACol) < 1)
        return;
    TGridCol* c = m_cols->Items(ACol);
    // Saved before the width is overwritten; ShowColumn restores it.
    c->HiddenWidth = c->Width;
    SetColWidths(ACol, -1);
    c->Width = -1;
    // With its width at -1 the column counts as hidden, so MoveColumn does not stop it at the
    // first hidden position.
    MoveColumn(ACol, m_colCount - 1, false);
}

// Hides several columns with one rearrangement, instead of one move with its redraw for each. The
// given positions all refer to the order before the call.
void TExGridCore::HideColumns(const std::vector<int>& Positions)
{
    const int n = m_colCount;
    if (m_cols->Count() != n) {
        // Columns without their items: the one-by-one way, by the columns' identity.
        std::vector<TGridCol*> cols;
        for (int p : Positions)
            if (p >= 0 && p < m_cols->Count())
                cols.push_back(m_cols->Items(p));
        for (TGridCol* c : cols)
            HideColumn(m_cols->IndexOf(c));
        return;
    }
    // The marks drop duplicates as well as fixed, hidden and unknown positions.
    std::vector<char> hide(size_t(n), 0);
    std::vector<int> chosen;
    for (int p : Positions)
        if (p >= m_fixedCols && p < n && !hide[size_t(p)] && ColWidths(p) >= 1) {
            hide[size_t(p)] = 1;
            chosen.push_back(p);
        }
    if (chosen.size() < 2) {
        if (!chosen.empty())
            HideColumn(chosen.front());
        return;
    }
    for (int p : chosen) {
        TGridCol* c = m_cols->Items(p);
        c->HiddenWidth = c->Width;
        c->Width = -1;
        tableSet(m_colWidths, m_colCount, p, -1, m_defaultColWidth);
    }
    std::vector<int> order;
    order.reserve(size_t(n));
    // order[new position] is the old position: the remaining columns in their order, then the
    // chosen ones as given. Hiding 1 and 3 of five gives 0 2 4 1 3, and whereNow, the reverse, is
    // 0 3 1 4 2.
    for (int i = 0; i < n; ++i)
        if (!hide[size_t(i)])
            order.push_back(i);
    order.insert(order.end(), chosen.begin(), chosen.end());
    std::vector<int> whereNow(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        whereNow[size_t(order[size_t(i)])] = i;
    auto permute = [&order, n](auto& v, auto def) {
        if (int(v.size()) < n)
            v.resize(size_t(n), def);
        auto copy = v;
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = copy[size_t(order[size_t(i)])];
    };
    if (m_colWidths)
        permute(*m_colWidths, m_defaultColWidth);
    if (m_tabStops)
        permute(*m_tabStops, true);
    if (!m_colColors.empty())
        permute(m_colColors, std::optional<QColor>());
    {
        // All items are moved out first, since writing in place would overwrite columns that are
        // still to be read.
        std::vector<TGridCol> held;
        held.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            held.push_back(std::move(*m_cols->Items(order[size_t(i)])));
        for (int i = 0; i < n; ++i) {
            *m_cols->Items(i) = std::move(held[size_t(i)]);
            m_cols->Items(i)->Width = ColWidths(i);
        }
    }
    auto follow = [&whereNow, n](int c) { return c >= 0 && c < n ? whereNow[size_t(c)] : c; };
    m_col = follow(m_col);
    m_anchor.X = follow(m_anchor.X);
    if (m_editCell.X >= 0)
        m_editCell.X = follow(m_editCell.X);
    InvalidateGrid();
    // One call with the whole new order takes the place of a ColumnMoved for each column.
    ColumnsReordered(order);
    ColWidthsChanged();
    UpdateEdit(false);
}

void TExGridCore::HideColumnByName(const QString& Name)
{
    const int i = IndexOfColName(Name);
    if (i >= 0)
        HideColumn(i);
}

// Brings back a hidden column with the width saved when it was hidden, or the default width, and
// moves it to the position its ColIndex names. A column that has a width already is left alone.
void TExGridCore::ShowColumn(int ACol)
{
    if (ACol < 0 || ACol >= m_colCount || ACol >= m_cols->Count())
        return;
    TGridCol* c = m_cols->Items(ACol);
    if (ColWidths(ACol) > 0 || c->Width > 0)
        return;
    const int width = c->HiddenWidth > 0 ? c->HiddenWidth : m_defaultColWidth;
    c->Width = width;
    SetColWidths(ACol, width);
    AutoSizeCol(ACol);
    int target = qBound(0, c->ColIndex, m_colCount - 1);
    // The first hidden column apart from this one marks the end of the visible part.
    int firstHidden = m_colCount;
    for (int i = 0; i < m_cols->Count(); ++i)
        if (i != ACol && m_cols->Items(i)->Width <= 0) {
            firstHidden = i;
            break;
        }
    // A target among the hidden columns is drawn back to the visible part. With 3 to 5 hidden,
    // showing position 4 with ColIndex 5 moves it to 2, while ColIndex 1 would move it to 1.
    if (target >= firstHidden && ACol > firstHidden)
        target = qMax(0, firstHidden - 1);
    else if (target >= firstHidden)
        target = ACol;
    if (target != ACol)
        MoveColumn(ACol, target, false);
}

// Puts the column at the first scrolling place and raises the fixed count to take it in. At least
// two scrolling columns are needed, so that one is left. SetFixedCols also resets the current
// cell.
void TExGridCore::FixColumn(int ACol)
{
    if (ACol < m_fixedCols || ACol >= m_colCount || m_colCount - m_fixedCols < 2)
        return;
    MoveColumn(ACol, m_fixedCols, false);
    SetFixedCols(m_fixedCols + 1);
}

void TExGridCore::UnfixColumn(int ACol)
{
    if (ACol < 0 || ACol >= m_fixedCols || m_fixedCols > m_colCount - 1)
        return;
    // Kept because the column goes just before the first scrolled column. With three fixed columns
    // and m_leftCol 3, column 0 moves to 2 and is the first scrolling one when the count drops to
    // 2.
    const int left = m_leftCol;
    const int oldFixed = m_fixedCols;
    // For the length of the move the count excludes this column, so what is called meanwhile no
    // longer treats it as fixed.
    m_fixedCols = ACol;
    MoveColumn(ACol, qMax(0, left - 1), false);
    m_fixedCols = oldFixed;
    SetFixedCols(oldFixed - 1);
}

// ---------------------------------------------------------------- number display and totals

QString TExGridCore::NumberMask(const TGridCol* c) const
{
    const int dec = c->GetDataDec();
    if (m_fixTotal2Decimal && c->ControlType() == ctCurrency && !m_currencyStyle->DrawCurrency())
        return MakeFloatMask(true, 2);
    if (m_fixQuantityDecimal && c->DataTypePro() == dpQuantity)
        return MakeFloatMask(true, dec);
    if (m_fixPriceDecimal && c->DataTypePro() == dpPrice)
        return MakeFloatMask(true, dec);
    if (m_fixTotalDecimal && c->DataTypePro() == dpCurrency)
        return MakeFloatMask(true, dec);
    return MakeFloatMask(m_fixedRadixPoint, dec);
}

// Rewrites a number as its column shows it. Columns of other types and blank texts are left as
// they are.
void TExGridCore::FormatCellValue(int ACol, QString& Text) const
{
    if (ACol < 0 || ACol >= m_cols->Count())
        return;
    const TGridCol* c = m_cols->Items(ACol);
    if (!IsNumberType(c->DataTypePro()))
        return;
    const QString mask = NumberMask(c);
    // An exponent text is read as a whole, since in "1E-9" the search below would take the minus
    // of the exponent for the sign. Values as small as this one are shown as 0.
    if (Text.contains(u'E')) {
        double v = TextToFloatDef(Text, 0);
        if (v < 0.0000001)
            v = 0;
        Text = FormatFloat(mask, v);
        return;
    }
    // The sign is taken off, the amount formatted and the sign put back: with two decimals
    // "-3.456" becomes "-3.46". A lone "-" stays as typed.
    const int minus = Text.indexOf(u'-');
    QString rest = minus >= 0 ? Text.mid(minus + 1) : Text;
    rest.remove(u' ');
    if (rest.trimmed().isEmpty())
        return;
    const double v = TextToFloatDef(rest, 0);
    QString out = FormatFloat(mask, v);
    if (minus >= 0)
        out.prepend(u'-');
    Text = out;
}

namespace {

// The last index, 8, is the highest number of decimals that GetColSumText counts in whole units.
constexpr double kUnitScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
// Past this many units a total could lose its last unit in a double: it is counted as before.
constexpr double kMaxExactUnits = 9e15;

int decimalsOfMask(const QString& mask)
{
    const int dot = int(mask.indexOf(u'.'));
    return dot < 0 ? 0 : int(mask.size()) - dot - 1;
}

// A cell's value, rounded to the mask's decimals, in units of them; false when it does not fit.
bool unitsOf(const QString& mask, int decimals, const QString& text, qint64* units)
{
    // With two decimals "12.346" is rounded to 12.35 and becomes 1235 units; llround removes what
    // the binary product leaves over.
    const double u = roundedByMask(mask, TextToFloatDef(text, 0)) * kUnitScale[decimals];
    // Written as a negated "less than" so that a NaN is refused too.
    if (!(std::fabs(u) < kMaxExactUnits))
        return false;
    *units = std::llround(u);
    return true;
}

} // namespace

void TExGridCore::setSumText(SumCache& Cache) const
{
    // With no filled cell the total is empty rather than 0.
    Cache.Text = Cache.Filled > 0 ? FormatFloat(Cache.Mask, double(Cache.Units) / kUnitScale[Cache.Decimals]) : QString();
}

// Gives the footer text of a column, empty for types that are not added up, such as prices and
// discounts. A total fixed from outside through FixColSumValue goes before any counting.
QString TExGridCore::GetColSumText(int ACol)
{
    if (ACol < 0 || ACol >= m_cols->Count())
        return QString();
    const TGridCol* c = m_cols->Items(ACol);
    const TDataTypePro t = c->DataTypePro();
    if (t != dpInteger && t != dpDecimal && t != dpQuantity && t != dpCurrency)
        return QString();
    if (c->FixColSumValue)
        return c->ColSumValue;
    const QString mask = NumberMask(c);
    // The footer is painted often and a bill may hold many rows: the total is kept while cells
    // change (CellTextChanged) and counted again only after other changes.
    const quint64 gen = OnGetEditText ? 0 : DataGeneration();
    // Generation 0 means that the total cannot be kept, as when OnGetEditText supplies the texts:
    // changes to them would go unnoticed.
    if (gen != 0 && ACol < int(m_sumCache.size())) {
        const SumCache& k = m_sumCache[size_t(ACol)];
        // A kept total holds for one state of the data, one row count and one mask; a difference
        // in any of them leads to a new count.
        if (k.Generation == gen && k.Rows == m_rowCount && k.Mask == mask)
            return k.Text;
    }
    SumCache k{gen, m_rowCount, mask};
    k.Decimals = decimalsOfMask(mask);
    k.Exact = k.Decimals < int(std::size(kUnitScale));
    // Each value is rounded to the shown decimals before it is added.
    for (int r = 1; r < m_rowCount && k.Exact; ++r) {
        // With two decimals, two cells of 0.014 count 1 unit each and give 0.02, the sum of what
        // is shown, where adding first would give 0.03.
        const QString text = GetEditText(ACol, r);
        if (text.isEmpty())
            continue;
        ++k.Filled;
        qint64 u = 0;
        // Ends the loop when a cell or the running total leaves the exact range; the double sum
        // below then starts afresh.
        if (unitsOf(mask, k.Decimals, text, &u) && std::fabs(double(k.Units) + double(u)) < kMaxExactUnits)
            k.Units += u;
        else
            k.Exact = false;
    }
    if (k.Exact) {
        setSumText(k);
    } else {
        // Beyond exact units: the double sum, as the grid always added.
        double sum = 0;
        // The first loop may have stopped midway, so its count is discarded.
        k.Filled = 0;
        for (int r = 1; r < m_rowCount; ++r) {
            const QString text = GetEditText(ACol, r);
            if (text.isEmpty())
                continue;
            ++k.Filled;
            sum += roundedByMask(mask, TextToFloatDef(text, 0));
        }
        k.Text = k.Filled > 0 ? FormatFloat(mask, sum) : QString();
    }
    if (gen != 0) {
        if (ACol >= int(m_sumCache.size()))
            m_sumCache.resize(size_t(ACol) + 1);
        m_sumCache[size_t(ACol)] = k;
    }
    return k.Text;
}

// Keeps totals valid across the change of one cell without reading the column again. Before and
// After are the data generations around the change; a total that was not current at Before stays
// outdated.
void TExGridCore::CellTextChanged(int ACol, int ARow, const QString& Old, const QString& New, quint64 Before, quint64 After)
{
    // The other columns' totals are untouched by the cell.
    for (size_t i = 0; i < m_sumCache.size(); ++i) {
        SumCache& o = m_sumCache[i];
        if (int(i) != ACol && o.Generation == Before && o.Generation != 0 && o.Rows == m_rowCount)
            o.Generation = After;
    }
    if (ACol < 0 || ACol >= int(m_sumCache.size()))
        return;
    SumCache& k = m_sumCache[size_t(ACol)];
    // A double sum is not adjusted by differences, so such a column is counted anew.
    if (k.Generation != Before || k.Generation == 0 || !k.Exact || k.Rows != m_rowCount)
        return;
    // Row 0 is not part of the total, as in GetColSumText; a change there only carries the
    // generation forward.
    if (ARow >= 1 && ARow < m_rowCount && Old != New) {
        qint64 was = 0, now = 0;
        // Returning here leaves the old generation in place, which is what makes the next request
        // count again.
        if ((!Old.isEmpty() && !unitsOf(k.Mask, k.Decimals, Old, &was)) || (!New.isEmpty() && !unitsOf(k.Mask, k.Decimals, New, &now))
            || !(std::fabs(double(k.Units) - double(was) + double(now)) < kMaxExactUnits))
            return;   // counted again at the next paint
        // Changing "1.20" to "3.50" with two decimals adds 350 - 120 = 230 units. Filling an empty
        // cell raises Filled by one and emptying one lowers it, so clearing the last filled cell
        // empties the total.
        k.Units += now - was;
        k.Filled += int(!New.isEmpty()) - int(!Old.isEmpty());
        setSumText(k);
    }
    k.Generation = After;
}

// A new order of the rows does not change a sum, so current totals are simply carried over to the
// new generation.
void TExGridCore::RowsReordered(quint64 Before, quint64 After)
{
    for (SumCache& k : m_sumCache)
        if (k.Generation == Before && k.Generation != 0 && k.Rows == m_rowCount)
            k.Generation = After;
}

// ---------------------------------------------------------------- header

bool TExGridCore::IsShownInHeader(int ACol) const
{
    // Left out are the columns scrolled away behind the fixed ones. Whether a column lies beyond
    // the right edge is not tested.
    return ACol < m_fixedCols || ACol >= m_leftCol;
}

// Only records which column carries the sort mark and redraws the header; the rows are not sorted
// here.
void TExGridCore::SetSortMark(int ClickedCol, int SortedCol, TSortDirection Direction)
{
    m_sortClickedCol = ClickedCol;
    m_sortedCol = SortedCol;
    m_sortMarkDirection = Direction;
    InvalidateHeader();
}

// Copies the widths from the size table into the items and gives each shown column its left edge.
// A vertical line counts 1 pixel when goVertLine is on.
void TExGridCore::LayoutHeaderColumns()
{
    const int n = qMin(m_colCount, m_cols->Count());
    for (int i = 0; i < n; ++i)
        m_cols->Items(i)->Width = ColWidths(i);
    int x = 0;
    const int line = (m_options & goVertLine) ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        TGridCol* c = m_cols->Items(i);
        c->HeaderTop = 0;
        // Skipped columns do not advance x, so the first scrolled column comes right after the
        // fixed ones. Their HeaderLeft keeps its former value.
        if (!IsShownInHeader(i))
            continue;
        c->HeaderLeft = x;
        if (c->Width > 0)
            x += c->Width + line;
    }
}

// Builds the header's cells from the captions. A plain caption gives one cell of full height;
// neighbouring captions of the form "Upper|Lower" with the same upper part share a group cell
// above their own lower cells. Without a fixed row the list is empty.
std::vector<THeaderCell> TExGridCore::HeaderCells()
{
    std::vector<THeaderCell> cells;
    if (m_fixedRows != 1)
        return cells;
    LayoutHeaderColumns();
    const int n = qMin(m_colCount, m_cols->Count());
    const int line = (m_options & goVertLine) ? 1 : 0;
    std::vector<int> shown;
    for (int i = 0; i < n; ++i)
        if (IsShownInHeader(i) && m_cols->Items(i)->Width > 0)
            shown.push_back(i);

    // runStart and k count within shown, not in column positions; the run from runStart to k
    // shares one upper caption.
    size_t runStart = 0;
    for (size_t k = 0; k < shown.size(); ++k) {
        const TGridCol* c = m_cols->Items(shown[k]);
        const QString caption = c->Caption();
        const int bar = caption.indexOf(u'|');
        if (bar < 0) {
            QString text = caption;
            if (text.contains(u';') && c->ControlType() == ctCurrency && !m_currencyStyle->DrawCurrency())
                text.chop(1);
            cells.push_back({QRect(c->HeaderLeft, 0, c->Width, m_headerHeight), text, shown[k], 1, false});
            runStart = k + 1;
            continue;
        }
        const QString up = caption.left(bar);
        // No value stands for a caption without a bar, which is different from an empty upper
        // part.
        auto upperOf = [&](size_t idx) {
            const QString cap = m_cols->Items(shown[idx])->Caption();
            const int b = cap.indexOf(u'|');
            return b < 0 ? std::optional<QString>() : std::optional<QString>(cap.left(b));
        };
        if (k > runStart && upperOf(k - 1) != std::optional<QString>(up))
            runStart = k;
        const bool lastShown = k + 1 == shown.size();
        const int nextPos = shown[k] + 1;
        // A hidden column directly behind also ends the run, even if the next shown column has the
        // same upper caption.
        const bool nextHidden = nextPos < n && m_cols->Items(nextPos)->Width <= 0;
        const bool runEnds = lastShown || nextHidden || upperOf(k + 1) != std::optional<QString>(up);
        if (!runEnds)
            continue;
        const size_t members = k - runStart + 1;
        const TGridCol* first = m_cols->Items(shown[runStart]);
        // A column alone in its group gets one cell of full height, with both parts joined by ";":
        // "Price|Net" becomes "Price;Net".
        if (members == 1) {
            cells.push_back({QRect(c->HeaderLeft, 0, c->Width, m_headerHeight), up + u';' + caption.mid(bar + 1),
                             shown[k], 1, false});
        } else {
            int width = 0;
            for (size_t m = runStart; m <= k; ++m)
                width += m_cols->Items(shown[m])->Width;
            // The lines between the members belong to the group cell: three columns of 50 make it
            // 152 wide.
            width += int(members - 1) * line;
            // The last column of the run decides the height of the upper part, and 0 means half
            // the header. With a header of 40 the group takes 20, and the lower cells start at 21
            // and are 19 high.
            const int gh = c->DoubleHeaderHeight != 0 ? c->DoubleHeaderHeight : m_headerHeight / 2;
            cells.push_back({QRect(first->HeaderLeft, 0, width, gh), up, shown[runStart], int(members), true});
            for (size_t m = runStart; m <= k; ++m) {
                const TGridCol* mc = m_cols->Items(shown[m]);
                cells.push_back({QRect(mc->HeaderLeft, gh + 1, mc->Width, m_headerHeight - gh - 1), mc->Caption2(),
                                 shown[m], 1, false});
            }
        }
        runStart = k + 1;
    }
    return cells;
}
