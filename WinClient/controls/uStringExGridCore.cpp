/*
 * Keeps the texts and objects of a string grid in a sparse table of rows and builds editing, row
 * and column moves, fitting and sorting on top of it. Row 0 is special while the grid has fixed
 * rows: its texts are the captions of the column definitions, not stored cells. A single-cell
 * write updates the store, reports the text change for the footer totals, then invalidates the
 * cell or, inside a view update, leaves one repaint for the end. Colours, fonts and marks lie in
 * lists parallel to the rows, so code that reorders rows must keep them in step. A linked grid can
 * follow the same row operations.
 */
#include "uStringExGridCore.h"
#include <algorithm>

#include "ClientDataSet.h"
#include "CodePage.h"
#include "uMathPublic.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstring>

// ---------------------------------------------------------------- views

int TStringExGridStrings::Count() const { return m_isRow ? m_grid->ColCount() : m_grid->RowCount(); }

// A row view takes i as the column, a column view takes it as the row. Both read through GetCells,
// so in a grid with fixed rows, index 0 of a column view is the column's caption.
QString TStringExGridStrings::Strings(int i) const
{
    return m_isRow ? m_grid->GetCells(i, m_index) : m_grid->GetCells(m_index, i);
}

// Goes through SetCells, with its side effects: on the header row it changes a caption, and an
// index past the last column widens the grid.
void TStringExGridStrings::SetStrings(int i, const QString& Value)
{
    if (m_isRow)
        m_grid->SetCells(i, m_index, Value);
    else
        m_grid->SetCells(m_index, i, Value);
}

// Objects are not diverted as texts are: even for the header row they lie in the cell store.
QObject* TStringExGridStrings::Objects(int i) const
{
    return m_isRow ? m_grid->GetObjects(i, m_index) : m_grid->GetObjects(m_index, i);
}

void TStringExGridStrings::SetObjects(int i, QObject* Value)
{
    if (m_isRow)
        m_grid->SetObjects(i, m_index, Value);
    else
        m_grid->SetObjects(m_index, i, Value);
}

// Puts Text into the first slot whose text is empty and returns its index, or -1 when the view is
// full; the view does not grow. With "a", "", "b" the new text goes to slot 1. A slot that holds
// an object but no text counts as empty and keeps its object.
int TStringExGridStrings::Add(const QString& Text)
{
    const int n = Count();
    for (int i = 0; i < n; ++i)
        if (Strings(i).isEmpty()) {
            SetStrings(i, Text);
            return i;
        }
    return -1;
}

// A view has no length of its own, its count being the grid's row or column count, so list-style
// insertion and deletion are refused with an exception.
void TStringExGridStrings::Insert(int, const QString&)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

void TStringExGridStrings::Delete(int)
{
    throw EInvalidGridOperation(QStringLiteral("Cannot insert or delete rows from grid"));
}

// Empties texts and objects by writing to the store directly, not through SetCells, so captions of
// the header row stay as they are.
void TStringExGridStrings::Clear()
{
    static const QString empty;
    // store() takes pointers: a null pointer means "leave this part alone", while a pointer to a
    // null object means "clear the object". Hence the named null.
    QObject* const none = nullptr;
    BeginUpdate();
    if (m_isRow) {
        if (auto* r = m_grid->row(m_index)) {
            // Goes from right to left because each emptied tail cell is cut off the row. Emptying
            // the last filled cell resets the whole row, so the row is looked up again at each
            // turn.
            for (int c = int(r->Cells.size()) - 1; c >= 0 && m_grid->row(m_index); --c) {
                m_grid->store(c, m_index, &empty, &none);
                m_grid->cellChanged(c, m_index);
            }
        }
    } else {
        for (int r = 0; r < int(m_grid->m_store.size()); ++r)
            if (m_grid->m_store[size_t(r)].live()) {
                m_grid->store(m_index, r, &empty, &none);
                m_grid->cellChanged(m_index, r);
            }
    }
    EndUpdate();
}

// Copies as many entries as both sides have; slots beyond the source keep their content. Three
// strings assigned to a row of five columns leave columns 3 and 4 untouched.
void TStringExGridStrings::Assign(const QStringList& Source)
{
    BeginUpdate();
    const int n = qMin(Count(), int(Source.size()));
    for (int i = 0; i < n; ++i)
        SetStrings(i, Source.at(i));
    EndUpdate();
}

// Unlike the overload for a string list, this one carries the objects along with the texts.
void TStringExGridStrings::Assign(const TStringExGridStrings& Source)
{
    BeginUpdate();
    const int n = qMin(Count(), Source.Count());
    for (int i = 0; i < n; ++i) {
        SetStrings(i, Source.Strings(i));
        SetObjects(i, Source.Objects(i));
    }
    EndUpdate();
}

// The counter belongs to the grid, not to the view, so updates begun on different views nest. Each
// call needs its EndUpdate, or the repaints of cell changes stay held back.
void TStringExGridStrings::BeginUpdate() { ++m_grid->m_viewUpdate; }

void TStringExGridStrings::EndUpdate()
{
    // The outermost end alone repaints, and then just when cellChanged noted a change. An
    // EndUpdate without a matching begin does nothing, as the counter does not go below zero.
    if (m_grid->m_viewUpdate > 0 && --m_grid->m_viewUpdate == 0 && m_grid->m_changePending) {
        m_grid->m_changePending = false;
        m_grid->InvalidateGrid();
    }
}

// ---------------------------------------------------------------- construction

TStringExGridCore::TStringExGridCore()
{
    // Default reaction to a double click on a column's size line: fit that column. The range test
    // matters because AutoSizeCol takes a negative index as "all columns". Assigning another
    // handler replaces this behaviour.
    OnSizeLineDblClick = [this](int ACol, bool& CanLock) {
        if (ACol >= 0 && ACol < ColCount())
            AutoSizeCol(ACol);
        CanLock = false;
    };
}

TStringExGridCore::~TStringExGridCore() = default;

void TStringExGridCore::throwListIndex(int Index) const
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

// ---------------------------------------------------------------- cell store

TStringExGridCore::RowData* TStringExGridCore::row(int ARow) const
{
    // The store grows on demand and may be shorter than the row count, or longer. Null stands both
    // for a row past its end and for one that is not live, so callers treat the two alike.
    if (ARow < 0 || ARow >= int(m_store.size()))
        return nullptr;
    // The cast lets this one lookup serve the const readers as well as the writers, which change
    // the row through the returned pointer.
    RowData& r = const_cast<RowData&>(m_store[size_t(ARow)]);
    return r.live() ? &r : nullptr;
}

// Reads the store without copying and without the header diversion of GetCells; any index outside
// the stored cells gives an empty text, not an exception. The reference points into the store, so
// use it before the next write or row move.
const QString& TStringExGridCore::cellRef(int ACol, int ARow) const
{
    static const QString empty;
    const RowData* r = row(ARow);
    if (!r || ACol < 0 || ACol >= int(r->Cells.size()))
        return empty;
    return r->Cells[size_t(ACol)].Text;
}

// Used counts cells holding a text or an object, so a row that carries nothing but a tag answers
// false.
bool TStringExGridCore::StoredRowHasData(int ARow) const
{
    const RowData* r = row(ARow);
    return r && r->Used > 0;
}

qsizetype TStringExGridCore::StoredCellCount() const
{
    qsizetype n = 0;
    for (const auto& r : m_store)
        n += r.Used;
    return n;
}

// Bad indexes throw before anything is changed. There is no upper limit: a cell past the grid's
// row or column count is stored, and the counts stay as they are.
void TStringExGridCore::store(int ACol, int ARow, const QString* Text, QObject* const* Object)
{
    if (ACol < 0)
        throwListIndex(ACol);
    if (ARow < 0)
        throwListIndex(ARow);
    const quint64 before = m_generation;
    const RowData* was = row(ARow);
    // The old text has to be copied before storeCell, which may overwrite the cell or free the
    // whole row. With a null Text the new text passed on equals the old one, so an object write
    // reports no text change.
    const QString old = was && ACol < int(was->Cells.size()) ? was->Cells[size_t(ACol)].Text : QString();
    storeCell(ACol, ARow, Text, Object);
    // The footer total of the column moves by the cell's change instead of being counted again.
    CellTextChanged(ACol, ARow, old, Text ? *Text : old, before, m_generation);
}

// Keeps three rules for a row: Used equals the number of non-empty cells, the last cell is not
// empty, and a row whose last filled cell is emptied is reset. Other methods that touch Cells
// directly have to leave the same state behind.
void TStringExGridCore::storeCell(int ACol, int ARow, const QString* Text, QObject* const* Object)
{
    ++m_generation;
    RowData* r = row(ARow);
    // A part that is not given counts as empty here, since it adds nothing to a missing cell.
    // Clearing what does not exist then returns without making a row.
    const bool clearing = (Text ? Text->isEmpty() : true) && (Object ? *Object == nullptr : true);
    if (!r) {
        if (clearing)
            return;
        if (ARow >= int(m_store.size()))
            m_store.resize(size_t(ARow) + 1);
        r = &m_store[size_t(ARow)];
    }
    if (ACol >= int(r->Cells.size())) {
        if ((Text ? Text->isEmpty() : true) && (Object ? *Object == nullptr : true))
            return;
        // A row is mostly written left to right: room for every column at once, not a move of
        // the row's cells at each further column.
        if (r->Cells.capacity() < size_t(ACol) + 1)
            r->Cells.reserve(std::max<size_t>(size_t(ACol) + 1, size_t(std::max(ColCount(), 0))));
        // Fills the gap with empty cells. Writing column 5 of a row with three cells makes six of
        // them, and Used still rises by just one.
        r->Cells.resize(size_t(ACol) + 1);
    }
    Cell& c = r->Cells[size_t(ACol)];
    const bool wasEmpty = c.empty();
    if (Text)
        c.Text = *Text;
    if (Object)
        c.Object = *Object;
    // Used moves on the change between empty and filled, not on each write: replacing "a" by "b"
    // leaves it alone, and so does removing the text of a cell that still has an object.
    const bool nowEmpty = c.empty();
    if (wasEmpty && !nowEmpty)
        ++r->Used;
    else if (!wasEmpty && nowEmpty)
        --r->Used;
    // Cuts the empty tail. With "a", "", "b", clearing column 2 lowers Used from 2 to 1 and drops
    // cells 2 and 1, leaving one cell. The reference c may be gone after the loop, so it must not
    // be used below.
    if (nowEmpty) {
        c.Text = QString();
        while (!r->Cells.empty() && r->Cells.back().empty())
            r->Cells.pop_back();
        if (r->Used == 0)
            *r = RowData();
    }
}

// With fixed rows, row 0 answers with the column's Caption2. A missing row is tested before the
// column, so a negative column gives an empty text there, but throws EListError on the header row
// and on a stored row.
QString TStringExGridCore::GetCells(int ACol, int ARow) const
{
    if (ARow == 0 && FixedRows() > 0 && ACol < ColCount()) {
        if (ACol < 0 || ACol >= GridCols()->Count())
            throwListIndex(ACol);
        return GridCols()->Items(ACol)->Caption2();
    }
    const RowData* r = row(ARow);
    if (!r)
        return QString();
    if (ACol < 0)
        throwListIndex(ACol);
    if (ACol >= int(r->Cells.size()))
        return QString();
    return r->Cells[size_t(ACol)].Text;
}

// A write to the header row can widen the grid: caption 7 in a grid of five columns makes the
// column count 8. A write to a data row goes to the store and changes neither count.
void TStringExGridCore::SetCells(int ACol, int ARow, const QString& Value)
{
    if (ARow == 0 && FixedRows() > 0) {
        if (ACol < 0)
            throwListIndex(ACol);
        if (ACol >= ColCount())
            SetColCount(ACol + 1);
        GridCols()->Items(ACol)->SetCaption(Value);
    } else {
        store(ACol, ARow, &Value, nullptr);
    }
    cellChanged(ACol, ARow);
}

void TStringExGridCore::SetRowTexts(int ARow, std::vector<QString>&& Texts)
{
    SetRowTexts(ARow, std::span<QString>(Texts));
}

// Fills a whole row at once. In the quick way for a new data row the texts are moved out, so the
// caller must not rely on their content afterwards.
void TStringExGridCore::SetRowTexts(int ARow, std::span<QString> Texts)
{
    // In an existing row, empty entries have to clear their cells, and Used has to follow each
    // change, which SetCells sees to. Cells beyond the given texts are kept.
    if (ARow < FixedRows() || row(ARow)) {
        // The header row, or a row holding cells already: cell by cell.
        for (size_t c = 0; c < Texts.size(); ++c)
            SetCells(int(c), ARow, Texts[c]);
        return;
    }
    size_t n = Texts.size();
    // Drops trailing empty texts, so the new row meets the rule that its last cell is filled. "a",
    // "", "b", "" becomes three cells; an all-empty list makes no row at all.
    while (n > 0 && Texts[n - 1].isEmpty())
        --n;
    if (n == 0)
        return;
    if (ARow >= int(m_store.size()))
        m_store.resize(size_t(ARow) + 1);
    RowData& r = m_store[size_t(ARow)];
    // Each cell made once from its text, not made empty first and then given it.
    r.Cells.reserve(n);
    for (size_t c = 0; c < n; ++c) {
        // Must be counted before the move below, which takes the text away.
        if (!Texts[c].isEmpty())
            ++r.Used;
        r.Cells.push_back(Cell{std::move(Texts[c])});
    }
    ++m_generation;
    cellChanged(0, ARow);
}

QObject* TStringExGridCore::GetObjects(int ACol, int ARow) const
{
    const RowData* r = row(ARow);
    if (!r || ACol < 0 || ACol >= int(r->Cells.size()))
        return nullptr;
    return r->Cells[size_t(ACol)].Object;
}

// The null text pointer leaves the cell's text as it is.
void TStringExGridCore::SetObjects(int ACol, int ARow, QObject* Value)
{
    store(ACol, ARow, nullptr, &Value);
    cellChanged(ACol, ARow);
}

// The follow-up of a cell change: note it during a view update, otherwise invalidate the cell. The
// editor is reloaded when its own cell changed, except while m_editUpdate is raised: then the
// write comes from editing or formatting, and a reload would disturb the text being typed.
void TStringExGridCore::cellChanged(int ACol, int ARow)
{
    if (m_viewUpdate > 0) {
        m_changePending = true;
        return;
    }
    InvalidateCell(ACol, ARow);
    if (m_editUpdate == 0 && ACol == Col() && ARow == Row() && HasEditor())
        InvalidateEditor();
}

// Views are made on first use and kept by the grid, so the caller must not delete the pointer. A
// view remembers its index, not its row: after a row move or a sort it shows whatever row now has
// that number. Column views work the same way.
TStringExGridStrings* TStringExGridCore::GetRows(int ARow)
{
    auto& v = m_views[{true, ARow}];
    if (!v)
        v = std::make_unique<TStringExGridStrings>(this, true, ARow);
    return v.get();
}

TStringExGridStrings* TStringExGridCore::GetCols(int ACol)
{
    auto& v = m_views[{false, ACol}];
    if (!v)
        v = std::make_unique<TStringExGridStrings>(this, false, ACol);
    return v.get();
}

void TStringExGridCore::SetRows(int ARow, const QStringList& Strings) { GetRows(ARow)->Assign(Strings); }

// ---------------------------------------------------------------- cells by column ID

QString TStringExGridCore::GetCellByColID(int ID, int ARow) const { return GetCells(IndexOfColID(ID), ARow); }

// If the ID leads to a negative index, SetCells throws EListError, on the header row as well as on
// data rows.
void TStringExGridCore::SetCellByColID(int ID, int ARow, const QString& Value)
{
    SetCells(IndexOfColID(ID), ARow, Value);
}

int TStringExGridCore::GetCurColID() const
{
    if (Col() < 0 || Col() >= GridCols()->Count())
        return -1;
    return GridCols()->Items(Col())->ColIndex;
}

void TStringExGridCore::SetColByID(int ID) { SetCol(IndexOfColID(ID)); }

// ---------------------------------------------------------------- rows

void TStringExGridCore::SetRowCount(int Value)
{
    // The linked grid is given RowCount() read back after the base call, not Value, so it follows
    // the count that was really set.
    TExGridCore::SetRowCount(Value);
    if (m_createLinkGrid && m_linkGrid)
        m_linkGrid->SetRowCount(RowCount());
}

// Adds a row at the end and moves it into place, so cells are shifted by MoveRow alone. With five
// rows, InsertRow(2) makes row 5 and moves it to 2; the old rows 2 to 4 become 3 to 5. For ARow 0
// or less the new row stays at the end and becomes current. Returns false when OnRowAdding
// refuses.
bool TStringExGridCore::InsertRow(int ARow)
{
    bool can = true;
    if (OnRowAdding)
        OnRowAdding(ARow, can);
    if (!can)
        return false;
    SetRowCount(RowCount() + 1);
    const int last = RowCount() - 1;
    if (HasRowHeightTable())
        SetRowHeights(last, DefaultRowHeight());
    if (ARow > 0) {
        MoveRow(last, ARow);
        SetRow(ARow);
    } else {
        SetRow(last);
    }
    return true;
}

bool TStringExGridCore::DeleteRow(int ARow)
{
    // Rows above the data (the header row) hold the column definitions: never deleted.
    if (ARow < FixedRows() || ARow < 0)
        return false;
    bool can = true;
    if (OnRowDeleting)
        OnRowDeleting(ARow, can);
    if (!can || ARow > RowCount() - 1)
        return false;
    ClearRow(ARow);
    // A grid of two rows or fewer keeps its row: it has just been cleared, but the count stays and
    // the result is false. False therefore does not mean that nothing changed.
    if (RowCount() <= 2)
        return false;
    const int last = RowCount() - 1;
    // Moves the current row to a neighbour before the deleted one goes: the next row, or the
    // previous one when the last row is deleted.
    if (ARow == Row())
        SetRow(ARow < last ? ARow + 1 : ARow - 1);
    MoveRow(ARow, last);
    // Colours and fonts close the gap themselves, each entry taking the one after it. These lists
    // may be shorter than the grid: with entries for rows 0 to 4, deleting row 3 moves entry 4 to
    // 3 and blanks entry 4.
    for (int r = ARow; r < last; ++r) {
        auto shiftDown = [&](auto& list) {
            if (int(list.size()) > r) {
                if (int(list.size()) > r + 1)
                    list[size_t(r)] = std::move(list[size_t(r + 1)]);
                else
                    list[size_t(r)] = {};
            }
        };
        shiftDown(m_rowColors);
        shiftDown(m_rowFonts);
    }
    // The marks moved with the rows; the deleted row's mark goes with it.
    SetRowSelected(last, false);
    SetRowCount(RowCount() - 1);
    return true;
}

// For a fixed row this resets the column definitions (name, caption, types, system mark), while
// the columns and their widths stay. For a data row it drops cells, tag, colour, font and mark but
// keeps the row itself. An owned linked grid clears the same row.
void TStringExGridCore::ClearRow(int ARow)
{
    if (ARow < 0)
        return;
    ++m_generation;
    if (ARow < FixedRows()) {
        for (int i = 0; i < GridCols()->Count(); ++i) {
            TGridCol* c = GridCols()->Items(i);
            c->ColName.clear();
            c->SetCaption(QString());
            c->IsSystemID = false;
            c->SetDataTypePro(dpString);
            c->SetControlType(ctDefault);
        }
    } else {
        // The store and the side lists each have their own length, so each is tested separately; a
        // row past the end of a list has nothing to clear there.
        if (ARow < int(m_store.size()))
            m_store[size_t(ARow)] = RowData();
        if (ARow < int(m_rowColors.size()))
            m_rowColors[size_t(ARow)].reset();
        if (ARow < int(m_rowFonts.size()))
            m_rowFonts[size_t(ARow)].reset();
        if (ARow < int(m_rowMarks.size()))
            m_rowMarks[size_t(ARow)] = 0;
        InvalidateRow(ARow);
        if (m_editUpdate == 0 && ARow == Row() && HasEditor())
            InvalidateEditor();
    }
    if (m_createLinkGrid && m_linkGrid)
        m_linkGrid->ClearRow(ARow);
}

int TStringExGridCore::RowTag(int ARow) const
{
    const RowData* r = ARow >= 0 ? row(ARow) : nullptr;
    return r ? r->Tag : 0;
}

// Tag 0 is the same as no tag. Setting it does not create a row, and a row left with neither cells
// nor tag is reset, so tags do not keep empty rows alive.
void TStringExGridCore::SetRowTag(int ARow, int Tag)
{
    if (ARow < 0)
        return;
    RowData* r = row(ARow);
    if (!r) {
        if (Tag == 0)
            return;
        if (ARow >= int(m_store.size()))
            m_store.resize(size_t(ARow) + 1);
        r = &m_store[size_t(ARow)];
    }
    r->Tag = Tag;
    if (Tag == 0 && r->Cells.empty())
        *r = RowData();
}

// Row count, columns and row 0 are kept, while the tags of the data rows go with their cells. With
// one fixed row or none, firstData is 1 and the header loop does not run.
void TStringExGridCore::ClearData()
{
    // Header rows below the first are cleared as ClearRow clears them; the data rows lose their
    // cells, colours, fonts and marks at once, with the one repaint of the whole grid below.
    const int firstData = std::max(FixedRows(), 1);
    for (int r = 1; r < std::min(firstData, RowCount()); ++r)
        ClearRow(r);
    const size_t from = size_t(firstData), rows = size_t(std::max(RowCount(), 0));
    for (size_t r = from; r < std::min(rows, m_store.size()); ++r)
        m_store[r] = RowData();
    for (size_t r = from; r < std::min(rows, m_rowColors.size()); ++r)
        m_rowColors[r].reset();
    for (size_t r = from; r < std::min(rows, m_rowFonts.size()); ++r)
        m_rowFonts[r].reset();
    for (size_t r = from; r < std::min(rows, m_rowMarks.size()); ++r)
        m_rowMarks[r] = 0;
    // Reloads the editor just when the current cell lies among the cleared rows.
    if (m_editUpdate == 0 && Row() >= firstData && Row() < RowCount() && HasEditor())
        InvalidateEditor();
    // Cells written beyond the row count go as well.
    if (int(m_store.size()) > RowCount())
        m_store.resize(size_t(RowCount()));
    ++m_generation;
    ClearEditorText();
    if (m_createLinkGrid && m_linkGrid)
        m_linkGrid->ClearData();
    Unfiltered = true;
    InvalidateGrid();
}

void TStringExGridCore::ResetToTwoColumns()
{
    // The current column must lie inside the two that remain before the others go. In a grid of
    // one column the minimum gives column 0.
    SetCol(qMin(1, ColCount() - 1));
    SetColCount(2);
    GridCols()->Items(0)->ColIndex = 0;
    GridCols()->Items(1)->ColIndex = 1;
    ChangeSize(ColCount(), RowCount());
}

// Blanks count as empty, and objects are not looked at. For row 0 of a grid with fixed rows the
// captions are tested.
bool TStringExGridCore::IsRowEmpty(int ARow) const
{
    for (int c = 0; c < ColCount(); ++c)
        if (!GetCells(c, ARow).trimmed().isEmpty())
            return false;
    return true;
}

// Exact, case-sensitive comparison; the first match wins and -1 means none. An empty Text finds
// the first data row whose cell is empty, whether or not that row is stored.
int TStringExGridCore::LocateRow(int ACol, const QString& Text) const
{
    for (int r = FixedRows(); r < RowCount(); ++r)
        if (GetCells(ACol, r) == Text)
            return r;
    return -1;
}

// Returns false with the grid untouched when there is no open data set. Otherwise old data is
// dropped and the data set is walked to its end, so its current record changes. Columns without a
// field name stay empty.
bool TStringExGridCore::FillFromDataSet()
{
    if (!DataSet || !DataSet->Active())
        return false;
    ClearData();
    int r = 1;
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next(), ++r) {
        for (int c = 0; c < GridCols()->Count(); ++c) {
            const QString field = GridCols()->Items(c)->FieldName;
            if (field.isEmpty())
                continue;
            const QVariant v = DataSet->FieldValues(field);
            SetCells(c, r, v.isNull() ? QString() : v.toString());
        }
    }
    // Cells may be written before their rows are counted, so the count is set once at the end.
    // After three records r is 4, the header plus three rows; an empty data set leaves 1.
    SetRowCount(r);
    return true;
}

// ---------------------------------------------------------------- moves

void TStringExGridCore::ColumnMoved(int FromIndex, int ToIndex)
{
    ++m_generation;
    for (auto& r : m_store) {
        auto& cells = r.Cells;
        const int need = qMax(FromIndex, ToIndex) + 1;
        // Rows can be shorter than the moved range. One that ends before the range has nothing to
        // move; one that ends inside it is padded first, because the rotation needs both ends to
        // exist.
        if (int(cells.size()) < need) {
            if (int(cells.size()) <= qMin(FromIndex, ToIndex))
                continue; // nothing stored in the moved range
            cells.resize(size_t(need));
        }
        // Moves one cell and shifts those between by one: from 1 to 3 turns a b c d into a c d b,
        // and from 3 to 1 gives a d b c.
        if (FromIndex < ToIndex)
            std::rotate(cells.begin() + FromIndex, cells.begin() + FromIndex + 1, cells.begin() + ToIndex + 1);
        else
            std::rotate(cells.begin() + ToIndex, cells.begin() + FromIndex, cells.begin() + FromIndex + 1);
        // Padding, or an empty cell moved to the end, can leave an empty tail, which is cut again
        // to keep the row rule.
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
    }
    InvalidateGrid();
    if (OnColumnMoved)
        OnColumnMoved(FromIndex, ToIndex);
}

// Order[i] is the old position of the column now standing at i: {2, 0, 1} turns a b c into c a b.
// Positions a short row did not reach become empty cells. OnColumnMoved is not raised here.
void TStringExGridCore::ColumnsReordered(const std::vector<int>& Order)
{
    ++m_generation;
    const size_t n = Order.size();
    for (auto& r : m_store) {
        if (r.Cells.empty())
            continue;
        auto& cells = r.Cells;
        auto old = std::move(cells);
        cells.assign(n, {});
        for (size_t i = 0; i < n; ++i)
            if (size_t(Order[i]) < old.size())
                cells[i] = std::move(old[size_t(Order[i])]);
        while (!cells.empty() && cells.back().empty())
            cells.pop_back();
    }
    InvalidateGrid();
}

void TStringExGridCore::RowMoved(int FromIndex, int ToIndex)
{
    const quint64 before = m_generation++;
    // A row moved among the data rows: every column keeps its total.
    if (FromIndex >= 1 && ToIndex >= 1 && FromIndex < RowCount() && ToIndex < RowCount())
        RowsReordered(before, m_generation);
    const int need = qMax(FromIndex, ToIndex) + 1;
    // When the store ends before the moved range does, it is lengthened just if a live row would
    // move. With five stored rows, a move from 2 to 8 needs nine.
    if (int(m_store.size()) < need) {
        bool any = false;
        for (int r = qMin(FromIndex, ToIndex); r < int(m_store.size()); ++r)
            any = any || m_store[size_t(r)].live();
        if (!any)
            goto done;
        m_store.resize(size_t(need));
    }
    if (FromIndex < ToIndex)
        std::rotate(m_store.begin() + FromIndex, m_store.begin() + FromIndex + 1, m_store.begin() + ToIndex + 1);
    else
        std::rotate(m_store.begin() + ToIndex, m_store.begin() + FromIndex, m_store.begin() + FromIndex + 1);
// Reached also when nothing was stored in the range: the rows still changed places for the
// handler, so the repaint and OnRowMoved must follow.
done:
    InvalidateGrid();
    if (OnRowMoved)
        OnRowMoved(FromIndex, ToIndex);
}

void TStringExGridCore::LinkRowMoved(int FromIndex, int ToIndex)
{
    if (m_createLinkGrid && m_linkGrid)
        m_linkGrid->MoveRow(FromIndex, ToIndex);
}

bool TStringExGridCore::SelectCell(int ACol, int ARow)
{
    TExGridCore::SelectCell(ACol, ARow);
    // A column of zero or negative width is hidden and cannot be selected; the handler is not
    // asked.
    if (ColWidths(ACol) <= 0)
        return false;
    bool can = true;
    if (OnSelectCell)
        OnSelectCell(ACol, ARow, can);
    // Runs after the handler, so a read-only state changed there already counts. The column's own
    // setting decides whether editing is possible, unless the whole grid is read-only.
    if (!ReadOnly() && ACol < GridCols()->Count())
        SetEditable(!GridCols()->Items(ACol)->ReadOnly());
    return can;
}

// ---------------------------------------------------------------- linked grid

TStringExGridCore* TStringExGridCore::NewLinkGrid() { return new TStringExGridCore(); }

// True makes a new owned grid with the same row count, destroying an earlier owned one;
// NewLinkGrid is virtual, so a descendant can supply its own kind. False drops the owned grid but
// keeps a link set from outside.
void TStringExGridCore::SetCreateLinkGrid(bool Value)
{
    if (Value) {
        // Must come before the reset, so that m_linkGrid does not point at a destroyed grid.
        m_linkGrid = nullptr;
        m_ownLinkGrid.reset(NewLinkGrid());
        m_ownLinkGrid->Name = QStringLiteral("LinkGrid");
        m_ownLinkGrid->SetColCount(10);
        m_ownLinkGrid->Tag = 99;
        m_ownLinkGrid->SetRowCount(RowCount());
        m_linkGrid = m_ownLinkGrid.get();
    } else {
        if (m_ownLinkGrid && m_linkGrid == m_ownLinkGrid.get())
            m_linkGrid = nullptr;
        m_ownLinkGrid.reset();
    }
    m_createLinkGrid = Value;
}

// Linking a grid to itself is ignored. Setting another grid first gives up the owned one, while
// null just unhooks the link. Row counts, clearing and row moves are passed on to an owned grid;
// sorting is passed on to either kind.
void TStringExGridCore::SetLinkGrid(TStringExGridCore* Value)
{
    if (Value == this || Value == m_linkGrid)
        return;
    if (Value)
        SetCreateLinkGrid(false);
    m_linkGrid = Value;
}

// ---------------------------------------------------------------- editing

QString TStringExGridCore::GetEditText(int ACol, int ARow)
{
    QString text = GetCells(ACol, ARow);
    // The handler can give the editor a different text from the one in the cell; the cell itself
    // is not changed here.
    if (OnGetEditText)
        OnGetEditText(ACol, ARow, text);
    return text;
}

// Takes the editor's text into the cell. OnSetEditText is called even when the text was already
// the same.
void TStringExGridCore::SetEditText(int ACol, int ARow, const QString& Value)
{
    if (GetCells(ACol, ARow) != Value) {
        ++m_editUpdate;
        try {
            SetCells(ACol, ARow, Value);
        } catch (...) {
            // Without lowering the counter here, an exception from SetCells would leave it raised
            // for good, and cell changes would no longer reload the editor.
            --m_editUpdate;
            throw;
        }
        --m_editUpdate;
    }
    if (OnSetEditText)
        OnSetEditText(ACol, ARow, Value);
}

// ---------------------------------------------------------------- display and fitting

double TStringExGridCore::GetCellFloatByColName(const QString& Name, int ARow) const
{
    // An unknown column and a text that is no number both give 0, so the caller cannot tell them
    // from a real zero.
    const int c = IndexOfColName(Name);
    return c < 0 ? 0 : TextToFloatDef(GetCells(c, ARow), 0);
}

// Gives the text to show, but is more than a read: a number column writes its formatted text back
// to the cell, and the current cell's value is kept in the column's CurValue. An order-number
// column shows the row number whatever the cell holds.
QString TStringExGridCore::DisplayText(int ACol, int ARow)
{
    if (ACol < 0 || ACol >= GridCols()->Count())
        return GetCells(ACol, ARow);
    TGridCol* c = GridCols()->Items(ACol);
    QString text = GetCells(ACol, ARow);
    // A masked figure is shown as its mask: it is no number, and least of all one of 0.
    if (IsNumberType(c->DataTypePro()) && text.trimmed() == QLatin1String(kMaskedCellText)) {
        if (ACol == Col() && ARow == Row())
            c->CurValue = text;
        return text;
    }
    if (IsNumberType(c->DataTypePro())) {
        FormatCellValue(ACol, text);
        if (!text.trimmed().isEmpty()) {
            if (TextToFloatDef(text, 0) == 0) {
                // Zero changes just the display, to "0" or nothing according to ShowZero; the cell
                // keeps its text.
                text = c->ShowZero ? QStringLiteral("0") : QString();
            } else if (GetCells(ACol, ARow) != text) {
                // Writing back only on a difference keeps an already formatted cell from being
                // stored and invalidated at each call. The raised m_editUpdate stops that write
                // from reloading the editor.
                ++m_editUpdate;
                SetCells(ACol, ARow, text);
                --m_editUpdate;
            }
        }
        if (ACol == Col() && ARow == Row())
            c->CurValue = text;
    } else if (c->DataTypePro() == dpOrderNo) {
        text = QString::number(ARow);
    }
    return text;
}

int TStringExGridCore::TextWidth(const QString& Text) const
{
    return QFontMetrics(Font()).horizontalAdvance(Text);
}

// Cuts by bytes, a character above 0x7F counting as two, and does not split one. "A颜色" cut to 4
// bytes counts 1, then 3, and stops before 5, giving "A颜".
static QString leftBytes(const QString& s, int bytes)
{
    QString out;
    int n = 0;
    for (QChar c : s) {
        const int w = c.unicode() > 0x7F ? 2 : 1;
        if (n + w > bytes)
            break;
        n += w;
        out += c;
    }
    return out;
}

// Sets the width to the wider of the caption and the cells; a negative index does this for all
// columns. The cell loop starts at row 1.
void TStringExGridCore::AutoSizeCol(int ACol)
{
    if (ACol < 0) {
        for (int i = 0; i < ColCount(); ++i)
            AutoSizeCol(i);
        return;
    }
    if (ACol >= ColCount() || ACol >= GridCols()->Count())
        return;
    TGridCol* c = GridCols()->Items(ACol);
    QString header = c->Caption();
    // Of a caption with a group the part after the first bar is measured, cut to 20 bytes.
    if (header.contains(u'|'))
        header = leftBytes(header.mid(header.indexOf(u'|') + 1), 20);
    // Semicolons split a caption into parts, and each turn keeps the longer side. "A;BB;CCC"
    // becomes "BB;CCC" and then "CCC". The loop ends because each turn removes at least one
    // semicolon.
    while (header.contains(u';')) {
        const int p = header.indexOf(u';');
        const QString before = header.left(p);
        const QString after = leftBytes(header.mid(p + 1), 20);
        header = before.size() > after.size() ? before : after;
    }
    const int headerWidth = TextWidth(header) + 4;
    // The widest cell in the grid's font: a Chinese character is twice a letter's width, so a
    // count of characters would cut every Chinese name.
    const int a = TextWidth(QStringLiteral("A"));
    int widest = 0;
    for (int r = 1; r < RowCount(); ++r) {
        if (c->DataType != ftUnknown && c->DataType != ftString) {
            const double v = GetCellFloatByColName(c->ColName, r);
            // Numbers are estimated, not measured: digits of the whole part, plus decimals, plus
            // 4, times the width of "A". 1234.5 with two decimals takes 4 + 2 + 4 = 10 letters.
            widest = qMax(widest, a * (int(QString::number(qint64(std::trunc(v))).size()) + c->GetDataDec() + 4));
        } else {
            widest = qMax(widest, TextWidth(GetCells(ACol, r)) + 2 * a);
        }
    }
    if (ColWidths(ACol) == -1)
        return;
    // A caption 40 pixels wide gives a headerWidth of 44. With cells needing 60 the column becomes
    // 57; with cells needing 44 or less it becomes 48.
    SetColWidths(ACol, headerWidth < widest ? widest - 3 : headerWidth + 4);
}

// Widens text and date columns to their cells in the given rows and does not narrow a column. Rows
// outside the data are clipped off and hidden columns are skipped.
void TStringExGridCore::WidenColumnsToCells(int First, int Last, int MaxWidth)
{
    First = qMax(First, FixedRows());
    Last = qMin(Last, RowCount() - 1);
    for (int i = FixedCols(); i < ColCount() && i < GridCols()->Count(); ++i) {
        const TGridCol* c = GridCols()->Items(i);
        const TDataTypePro t = c->DataTypePro();
        const bool text = t == dpString || t == dpCode || c->ControlType() == ctDate;
        if (!text || ColWidths(i) <= 0)
            continue;
        int need = 0;
        for (int r = First; r <= Last; ++r)
            need = qMax(need, TextWidth(GetCells(i, r)) + 8);
        // MaxWidth limits the growth but not a width the column already has. For a need of 300 and
        // a limit of 200, a column of 120 becomes 200, and one of 250 stays 250.
        if (need > ColWidths(i))
            SetColWidths(i, qMin(need, qMax(MaxWidth, ColWidths(i))));
    }
}

void TStringExGridCore::AutoFitColWidths()
{
    // First step: fit each visible column to its content, then raise number and date columns to a
    // minimum width. The space left over is shared out afterwards, so it must be summed after this
    // loop.
    for (int i = FixedCols(); i < ColCount() && i < GridCols()->Count(); ++i) {
        TGridCol* c = GridCols()->Items(i);
        if (c->IsSystemID || !c->SaveColCustom || ColWidths(i) <= 0)
            continue;
        AutoSizeCol(i);
        // Number columns get room for at least "12345678.00". The two captions named here, colour
        // and size, are exempt and keep their fitted width.
        if (IsNumberType(c->DataTypePro()) && c->Caption1() != QStringLiteral("颜色") &&
            c->Caption1() != QStringLiteral("尺码"))
            SetColWidths(i, qMax(ColWidths(i), TextWidth(QStringLiteral("12345678.00"))));
        if (c->ControlType() == ctDate)
            SetColWidths(i, qMax(ColWidths(i), TextWidth(c->DataTypePro() == dpDateTime
                                                             ? QStringLiteral("2004-01-01 12:30:31")
                                                             : QStringLiteral("2004-01-01")) + 20));
    }
    int sum = 0, count = 0, textCols = 0;
    for (int i = 0; i < ColCount(); ++i) {
        if (ColWidths(i) <= 0)
            continue;
        sum += ColWidths(i);
        ++count;
        if (i >= FixedCols() && i < GridCols()->Count()) {
            const TDataTypePro t = GridCols()->Items(i)->DataTypePro();
            if (t == dpString || t == dpInteger || t == dpCode || t == dpOrderNo)
                ++textCols;
        }
    }
    const int s = VertScrollBarSpace();
    const int width = ClientWidth();
    // When the columns already fill the client area, or no column may grow, the fitted widths
    // stand.
    if (width - sum - 2 * count - s - 3 < 0 || textCols == 0)
        return;
    // With a width of 800, a sum of 600, five visible columns, a scroll bar of 16 and two growing
    // columns, this is (800 - 600 - 16 - 10 - 2) / 2 + 2 = 88 more for each of the two.
    const int grow = (width - sum - s - 2 * count - 2) / textCols + 2;
    for (int i = FixedCols(); i < ColCount() && i < GridCols()->Count(); ++i) {
        if (ColWidths(i) <= 0)
            continue;
        const TDataTypePro t = GridCols()->Items(i)->DataTypePro();
        if (t == dpString || t == dpInteger || t == dpCode || t == dpOrderNo)
            SetColWidths(i, ColWidths(i) + grow);
    }
}

// The lists are indexed by column position from 0, but entries for fixed columns are passed over.
// Lists may be shorter than the grid: a missing name, caption or width leaves the column's own,
// while a missing flag counts as off.
bool TStringExGridCore::InitColumns(int NewColCount, const QStringList& ColNames, const QStringList& Captions,
                                    const std::vector<int>& Widths, const std::vector<int>& Visibles,
                                    const std::vector<int>& SystemIDs, const std::vector<int>& ReadOnlys,
                                    const std::vector<int>& FixedVisibles)
{
    if (NewColCount != ColCount())
        SetColCount(NewColCount);
    auto at = [](const std::vector<int>& v, int i) { return i < int(v.size()) ? std::optional<int>(v[size_t(i)]) : std::nullopt; };
    for (int i = FixedCols(); i < ColCount(); ++i) {
        TGridCol* c = GridCols()->Items(i);
        if (i < ColNames.size())
            c->ColName = ColNames.at(i);
        if (i < Captions.size())
            c->SetCaption(Captions.at(i));
        if (auto w = at(Widths, i))
            SetColWidths(i, *w);
        c->IsSystemID = at(SystemIDs, i).value_or(0) == 1;
        c->SetReadOnly(at(ReadOnlys, i).value_or(0) == 1);
        c->IsFixedVisible = at(FixedVisibles, i).value_or(0) == 1;
    }
    // Positions are collected first and hidden in one call, so each ID is looked up before hiding
    // changes anything. A column marked fixed-visible is not hidden even if its Visibles entry is
    // 0.
    std::vector<int> hidden;
    for (int j = FixedCols(); j < int(Visibles.size()) && j < ColCount(); ++j) {
        if (Visibles[size_t(j)] == 0 && at(FixedVisibles, j).value_or(0) == 0) {
            const int pos = IndexOfColID(j);
            if (pos >= 0)
                hidden.push_back(pos);
        }
    }
    HideColumns(hidden);
    return true;
}

// ---------------------------------------------------------------- sorting

namespace {

// One row's key during one sort pass. Value serves the numeric, date and time styles; Bytes is
// filled for all entries as soon as one of them has no value.
struct SortEntry
{
    QByteArray Bytes; // the key as the byte string the text comparison walks
    double Value = 0;
    bool HasValue = false;
    QString Text;     // the key text (lower-cased unless the sort is case-sensitive)
    int Index = 0;    // position in the current order
};

// The program compares texts byte by byte in the Chinese code page, which orders the
// common characters by their reading. Keys are built through a table of the code page
// made once; a character it has no code for keeps its UTF-8 bytes.
class GbkKey
{
public:
    GbkKey() : m_table(&GbkDoubleByteCodes()) {}
    QByteArray operator()(QStringView text) const
    {
        QByteArray out;
        out.reserve(text.size() * 2);
        for (QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c < 0x80) {
                out.append(char(c));
                continue;
            }
            // The table is indexed by the 16-bit character, and 0 means no code. The high byte
            // goes first, so comparing bytes from the left orders two characters by their code.
            const quint16 code = (*m_table)[c];
            if (code != 0) {
                out.append(char(code >> 8));
                out.append(char(code & 0xFF));
            } else {
                out.append(QString(ch).toUtf8());
            }
        }
        return out;
    }

private:
    const std::vector<quint16>* m_table = nullptr;
};

// Byte by byte up to the first difference; the shorter text first when one begins the other.
int compareBytes(const QByteArray& a, const QByteArray& b)
{
    const size_t n = size_t(qMin(a.size(), b.size()));
    // memcmp compares bytes as unsigned, so lead bytes above 0x7F come after all ASCII characters.
    const int c = n ? std::memcmp(a.constData(), b.constData(), n) : 0;
    if (c != 0)
        return c;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads h:mm or h:mm:ss as a fraction of a day: "18:00" gives 0.75. An impossible time such as
// 25:00 matches the pattern but fails the validity test.
bool readTime(const QString& t, double& v)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    const QTime tm(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!tm.isValid())
        return false;
    v = tm.msecsSinceStartOfDay() / 86400000.0;
    return true;
}

bool readDateTime(const QString& t, double& v)
{
    QDateTime dt;
    if (!ParseGridDateTime(t, dt))
        return false;
    // Days since 30 December 1899 plus the fraction of the day: 1 January 1900 at 12:00 gives 2.5.
    v = double(QDate(1899, 12, 30).daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    return true;
}

// The whole text as a number (blanks around it allowed), as the platform's conversion reads it.
bool readNumber(QStringView t, double& v)
{
    t = t.trimmed();
    // The limit keeps the text within the 64-byte buffer below; longer texts are not read as
    // numbers.
    if (t.isEmpty() || t.size() > 60)
        return false;
    char buf[64] = {};
    int n = 0;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return false;
        buf[n++] = char(u);
    }
    const char* begin = buf;
    // std::from_chars does not accept a leading plus sign, so it is skipped here. The
    // first-character test after it also turns away words such as "inf" and "nan".
    if (*begin == '+')
        ++begin;
    if (begin == buf + n || !(std::isdigit(uchar(*begin)) || *begin == '.' || *begin == '-'))
        return false;
    const auto [end, ec] = std::from_chars(begin, buf + n, v);
    // The number must use up the whole text: "12kg" and "1,200" are refused, while "1e3" is read
    // as 1000.
    return ec == std::errc() && end == buf + n && std::isfinite(v);
}

// Lowers A to Z alone, leaving other letters as they are. A text without capitals is returned as
// it is, which spares building a new string for each key.
QString lowerLatin(const QString& s)
{
    bool upper = false;
    for (QChar c : s)
        if (c >= u'A' && c <= u'Z') {
            upper = true;
            break;
        }
    if (!upper)
        return s;
    QString out = s;
    for (QChar& c : out)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return out;
}

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Compares texts that share a non-digit beginning by the numbers behind it. "A12" and "A7" lose
// the common "A", leaving 12 and 7, so "A7" comes first, where a byte comparison would put "A12"
// first. If what remains is not a whole number on both sides, the code-page bytes decide.
int compareNumericExtended(const QString& s1, const QString& s2, const GbkKey& gbk)
{
    if (s1.isEmpty() || s2.isEmpty())
        return -1;
    QString t1, t2;
    const int n = int(qMin(s1.size(), s2.size()));
    for (int i = 0; i < n; ++i) {
        // At the last position both texts have, the rest of each is taken over whole, so the
        // longer one keeps its remaining digits.
        if (i == n - 1) {
            t1 += s1.mid(i);
            t2 += s2.mid(i);
            break;
        }
        if (s1[i] == s2[i] && !isDigit(s1[i]))
            continue;
        t1 += s1[i];
        t2 += s2[i];
    }
    const int m = int(qMin(t1.size(), t2.size()));
    for (int k = 1; k <= m && k <= t1.size() && k <= t2.size(); ++k) {
        const QChar a = t1[t1.size() - k], b = t2[t2.size() - k];
        if (a == b && !isDigit(a)) {
            t1.chop(1);
            t2.chop(1);
        }
    }
    if (t1 == t2)
        return 0;
    bool ok1 = false, ok2 = false;
    const qlonglong a = t1.toLongLong(&ok1), b = t2.toLongLong(&ok2);
    if (ok1 && ok2)
        return a < b ? -1 : 1;
    return compareBytes(gbk(t1), gbk(t2));
}

// Bottom-up merge sort: stable, and safe whatever the comparison answers.
template <typename Less> void mergeSort(std::vector<int>& a, Less less)
{
    // The standard sorts require a consistent comparison. Here the indexes are bounded by the
    // loop's own limits, so contradictory answers affect the order but cannot lead outside the
    // vector. For {3, 1, 2}, width 1 gives {1, 3, 2} and width 2 gives {1, 2, 3}.
    std::vector<int> buf(a.size());
    for (size_t width = 1; width < a.size(); width *= 2) {
        for (size_t lo = 0; lo < a.size(); lo += 2 * width) {
            const size_t mid = qMin(lo + width, a.size());
            const size_t hi = qMin(lo + 2 * width, a.size());
            size_t i = lo, j = mid, k = lo;
            // The right entry is taken just when it is truly less, so equal entries keep their
            // order.
            while (i < mid && j < hi)
                buf[k++] = less(a[j], a[i]) ? a[j++] : a[i++];
            while (i < mid)
                buf[k++] = a[i++];
            while (j < hi)
                buf[k++] = a[j++];
        }
        a.swap(buf);
    }
}

} // namespace

// Used when the sort style is ssCustom; types not listed compare as text.
TSortStyle TStringExGridCore::SortStyleOfColumn(TDataTypePro Type)
{
    switch (Type) {
    case dpInteger:
    case dpDecimal:
    case dpQuantity:
    case dpPrice:
    case dpCurrency:
    case dpDiscount:
    case dpTaxRate:
    case dpOrderNo: return ssNumeric;
    case dpDate: return ssDateTime;
    default: return ssNormal;
    }
}

// Sorting stops above the first row where both column 0 and the sort column are empty, so blank
// filler rows stay below. If row 5 is the first such row, the result is 4; if row 1 is, nothing is
// sorted.
int TStringExGridCore::GetSortRowCount(int ACol) const
{
    for (int r = 1; r < RowCount(); ++r)
        if (cellRef(0, r).isEmpty() && cellRef(ACol, r).isEmpty())
            return r - 1;
    return RowCount() - 1;
}

// Picks a style that every row fits, trying number before date and date before time. One empty or
// odd cell is enough to make the column sort as text.
TSortStyle TStringExGridCore::DetectSortStyle(int ACol, int LastRow) const
{
    bool num = true, dt = true, tm = true;
    for (int r = 1; r <= LastRow; ++r) {
        const QString t = GetCells(ACol, r);
        double v;
        num = num && readNumber(t, v);
        dt = dt && readDateTime(t, v);
        tm = tm && readTime(t, v);
    }
    if (num)
        return ssNumeric;
    if (dt)
        return ssDateTime;
    if (tm)
        return ssTime;
    return ssNormal;
}

// order[i] is the row that goes to first + i: with first 1, {3, 1, 2} makes row 3 the new row 1.
// Moves the stored rows alone; colours, fonts and marks are the caller's task.
void TStringExGridCore::permuteRows(const std::vector<int>& order, int first)
{
    const quint64 before = m_generation++;
    // Data rows put in another order (a sort): every column keeps its total.
    const int end = first + int(order.size());
    bool permutation = first >= 1 && end <= RowCount();
    std::vector<bool> seen(order.size());
    // The totals may be carried over just if each row of the range occurs once and the range lies
    // inside the row count. Otherwise RowsReordered is not called, but the rows are still moved.
    for (size_t i = 0; permutation && i < order.size(); ++i) {
        const int k = order[i] - first;
        permutation = k >= 0 && k < int(order.size()) && !seen[size_t(k)];
        if (permutation)
            seen[size_t(k)] = true;
    }
    if (permutation)
        RowsReordered(before, m_generation);
    // Goes through a second vector because targets and sources are the same rows; moving in place
    // would overwrite rows not yet read.
    std::vector<RowData> rows(order.size());
    const int need = first + int(order.size());
    if (int(m_store.size()) < need)
        m_store.resize(size_t(need));
    for (size_t i = 0; i < order.size(); ++i)
        rows[i] = std::move(m_store[size_t(order[i])]);
    for (size_t i = 0; i < order.size(); ++i)
        m_store[size_t(first) + i] = std::move(rows[i]);
}

// Works out the new order as a list of row numbers and moves rows once at the end, however many
// keys there are. The direction applies to the secondary keys too.
void TStringExGridCore::SortByCol(int ACol)
{
    if (ACol < 0 || ACol >= ColCount())
        return;
    BeginUpdate();
    SetSortMark(SortClickedCol(), ACol, SortOptions.SortDirection);
    SortOptions.SortCol = ACol;
    if (SortOptions.SortStyle == ssCustom && ACol < GridCols()->Count())
        SortOptions.SortStyle = SortStyleOfColumn(GridCols()->Items(ACol)->DataTypePro());

    const int last = GetSortRowCount(ACol);
    std::vector<int> keys{ACol};
    // Secondary keys come as column numbers separated by commas. Entries that are no number,
    // negative, or equal to the main column are dropped: "3, 1, x" with main column 1 leaves just
    // 3.
    for (const QString& part : SortOptions.SecondaryIndex.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int k = part.trimmed().toInt(&ok);
        if (ok && k != ACol && k >= 0)
            keys.push_back(k);
    }

    std::vector<int> order; // rows in the current order
    for (int r = 1; r <= last; ++r)
        order.push_back(r);
    const GbkKey gbk;
    const bool descending = SortOptions.SortDirection == sdDescending;
    // Runs from the least important key to the main one. Each pass is stable, so rows equal in the
    // main column keep the order of the earlier passes. With keys {2, 5}, rows are ordered by
    // column 5 and then by column 2.
    for (int pass = int(keys.size()) - 1; pass >= 0 && order.size() > 1; --pass) {
        const int key = keys[size_t(pass)];
        if (SortOptions.SortStyle == ssAutomatic)
            SortOptions.SortStyle = DetectSortStyle(key, last);
        const TSortStyle style = SortOptions.SortStyle;
        std::vector<SortEntry> entries(order.size());
        bool allValues = true;
        for (size_t i = 0; i < order.size(); ++i) {
            SortEntry& e = entries[i];
            e.Index = int(i);
            e.Text = cellRef(key, order[i]);
            if (!SortOptions.SortCaseSensitive && style == ssNumericExtended)
                e.Text = lowerLatin(e.Text);
            switch (style) {
            case ssNumeric: e.HasValue = readNumber(e.Text, e.Value); break;
            case ssDateTime: e.HasValue = readDateTime(e.Text, e.Value); break;
            case ssTime: e.HasValue = readTime(e.Text, e.Value); break;
            default: e.HasValue = false; break;
            }
            allValues = allValues && e.HasValue;
        }
        // The text key is needed where values are missing (the comparison falls back to text).
        if (!allValues && style != ssNumericExtended)
            for (SortEntry& e : entries)
                e.Bytes = gbk(SortOptions.SortCaseSensitive ? e.Text : lowerLatin(e.Text));
        auto compare = [&](const SortEntry& a, const SortEntry& b) {
            switch (style) {
            case ssNumeric:
            case ssDateTime:
            case ssTime:
                // If either side has no value, the pair is compared as text. In a numeric sort of
                // "12", "7" and "n/a" the numbers give 7, 12, and "n/a" follows both because its
                // first byte is higher.
                if (a.HasValue && b.HasValue)
                    return a.Value < b.Value ? -1 : (a.Value > b.Value ? 1 : 0);
                return compareBytes(a.Bytes, b.Bytes);
            case ssNumericExtended: return compareNumericExtended(a.Text, b.Text, gbk);
            default: return compareBytes(a.Bytes, b.Bytes);
            }
        };
        std::vector<int> idx(order.size());
        if (allValues && style != ssNumericExtended) {
            // Every key has its value: a stable sort of the values alone.
            std::vector<std::pair<double, int>> keyed(entries.size());
            for (size_t i = 0; i < entries.size(); ++i)
                keyed[i] = {entries[i].Value, int(i)};
            // Descending turns the comparison round, not the finished list, so equal rows keep
            // their current order in both directions.
            if (descending)
                std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return y.first < x.first; });
            else
                std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
            for (size_t i = 0; i < keyed.size(); ++i)
                idx[i] = keyed[i].second;
        } else {
            for (size_t i = 0; i < idx.size(); ++i)
                idx[i] = int(i);
            mergeSort(idx, [&](int x, int y) {
                int c = compare(entries[size_t(x)], entries[size_t(y)]);
                // Ties are settled by position before the sign is turned, so they too keep their
                // order in a descending sort.
                if (c == 0)
                    return x < y;
                if (descending)
                    c = -c;
                return c < 0;
            });
        }
        // idx holds positions in the current order, and this turns them back into row numbers.
        // With order {1, 3, 2} and idx {2, 0, 1} the next order is {2, 1, 3}.
        std::vector<int> next(order.size());
        for (size_t i = 0; i < idx.size(); ++i)
            next[i] = order[size_t(idx[i])];
        order.swap(next);
    }

    if (!order.empty()) {
        permuteRows(order, 1);
        // The linked grid gets this same order and does not sort by its own cells, so its rows
        // stay beside theirs.
        if (m_linkGrid)
            m_linkGrid->permuteRows(order, 1);
        // Carries a side list along with the rows. An empty list has nothing to move, and one that
        // ends early is padded so each row has an entry. Entry 0 and those below the sorted rows
        // stay in place.
        auto permuteList = [&](auto& list) {
            if (list.empty())
                return;
            if (int(list.size()) <= last)
                list.resize(size_t(last) + 1);
            std::remove_reference_t<decltype(list)> moved(order.size());
            for (size_t i = 0; i < order.size(); ++i)
                moved[i] = std::move(list[size_t(order[i])]);
            for (size_t i = 0; i < order.size(); ++i)
                list[1 + i] = std::move(moved[i]);
        };
        permuteList(m_rowColors);
        permuteList(m_rowFonts);
        permuteList(m_rowMarks);
    }
    EndUpdate();
}

// A click on the column last sorted ascending turns it to descending; any other click starts
// ascending. Repeated clicks on one column therefore alternate.
void TStringExGridCore::HeaderClickSort(int ACol)
{
    const TSortDirection dir =
        (SortOptions.SortCol == ACol && SortOptions.SortDirection == sdAscending) ? sdDescending : sdAscending;
    SortOptions.SortDirection = dir;
    // The mark is set before CanSort is tested, so the clicked column is marked even in a grid
    // that does not sort.
    SetSortMark(ACol, SortedCol(), dir);
    if (SortOptions.CanSort)
        SortByCol(ACol);
}
