/*
 * Turns pointer, key and edit events into changes to the cells of a single report page. A press
 * either commits an open edit and starts a boundary drag or starts a rubber band; moves update the
 * shared drag state, and only the release applies a new row height or column width. Size changes
 * go through UpdateLayout, which restacks the lines, repaints what changed and may resize the
 * sheet. Selection, drag and editor hold bare pointers into the bound report, so they have to be
 * dropped before its cells go away. Results reach the owner through optional callbacks.
 */
#include "LxSheetController.h"
#include "LxStyle.h"
#include <QPainter>
#include <algorithm>

namespace {
const QString kResizeInfo = QStringLiteral("改变单元格大小");
constexpr int kMaxEditText = 3000;

// QRect::right() and bottom() name the last pixel inside, hence the + 1. A band from x 10 with
// width 5 has right() 14, so a cell starting at 15 is not met while one starting at 14 is.
bool meets(const TLxRect& a, const QRect& b)
{
    return a.Left < b.right() + 1 && b.left() < a.Right && a.Top < b.bottom() + 1 && b.top() < a.Bottom;
}
// Right and Bottom are exclusive, so a point on the border shared by two adjoining cells belongs
// to just one of them.
bool contains(const TLxRect& r, QPoint p)
{
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom;
}
// Searches by pointer rather than by Index; gives null for a cell without a line, for the last
// cell and for a cell its line does not hold.
TLxReportCell* nextInLine(const TLxReportCell* c)
{
    if (!c->Line)
        return nullptr;
    const auto& cells = c->Line->Cells;
    auto it = std::find(cells.begin(), cells.end(), c);
    return it == cells.end() || it + 1 == cells.end() ? nullptr : *(it + 1);
}
int rightOf(const TLxReportCell* c) { return c->Left + c->Width; }
}

TLxSheetController::TLxSheetController()
{
    // Has to come before SetZoom, which writes through m_report; binding null creates the owned
    // document.
    SetReport(nullptr);
    SetZoom(100);
}

TLxSheetController::~TLxSheetController() = default;

void TLxSheetController::SetReport(TLxReport* report)
{
    // Runs while the old report is still bound, because closing a "=" edit calculates the cell and
    // lays out that report. It also happens when the same report is passed again.
    EndEdit();
    if (report && report == m_report)
        return;
    m_selected.clear();
    m_dragSet.clear();
    m_drag = dkNone;
    if (!report) {
        // The assignment destroys an earlier owned report, which is why the selection and the drag
        // set are emptied above. m_report is set again before anything reads it.
        m_owned = std::make_unique<TLxReport>();
        m_owned->UpdatePixelSizes();
        report = m_owned.get();
    } else {
        m_owned.reset();
    }
    m_report = report;
    // Forgets the old document's line positions so that the next layout does not compare the new
    // lines with them.
    m_lastLineRects.clear();
    UpdateSize();
    if (!m_report->Lines.empty())
        UpdateLayout();
}

// Only drops pointers: ClearSelection and EndEdit would write to cells that may no longer exist.
// No selection or editor callback is raised for it.
void TLxSheetController::DocumentReplaced()
{
    m_selected.clear();
    m_dragSet.clear();
    m_dragCell = nullptr;
    m_drag = dkNone;
    m_editCell = nullptr;
    m_editing = false;
    for (TClip& c : m_clip)
        c.source = nullptr;   // the old cells are gone; the copies stay
    m_lastLineRects.clear();
    UpdateSize();
    RelayoutAll();
}

QSize TLxSheetController::PageSize() const
{
    return {LxTenthsToPx(m_report->PaperWidth), LxTenthsToPx(m_report->PaperHeight)};
}

int TLxSheetController::Zoom() const { return m_report->Zoom; }

void TLxSheetController::SetZoom(int percent)
{
    // Values outside the range are pulled in, so 0 becomes 5.
    m_report->Zoom = std::clamp(percent, 5, 1000);
    UpdateSize();
}

// Recomputes the page pixels from the paper size, then the zoomed control size, rounded to
// nearest: a 795 pixel page at 50 % gives 398. Stretching is worked out afresh on each call.
void TLxSheetController::UpdateSize()
{
    const QSize page = PageSize();
    m_report->PageWidthPx = page.width();
    m_report->PageHeightPx = page.height();
    const int z = m_report->Zoom;
    m_size = {int(page.width() * z / 100.0 + 0.5), int(page.height() * z / 100.0 + 0.5)};
    m_stretched = false;
    if (AutoStretch && !m_report->Lines.empty()) {
        int right = 0;
        // The last cell of a line stands for its right end; lines without cells are passed over.
        for (const TLxReportLine* l : m_report->Lines)
            if (!l->Cells.empty())
                right = std::max(right, rightOf(l->Cells.back()));
        // The sheet grows only once the cells pass the page edge, and then leaves room for the
        // margin: page 800, cells up to 900 and a margin of 50 give 950.
        if (right > page.width()) {
            m_size.setWidth(right + m_report->RightMarginPx);
            m_stretched = true;
        }
        const TLxReportLine* last = m_report->Lines.back();
        const int bottom = last->Top + last->GetHeight();
        if (bottom > page.height()) {
            m_size.setHeight(bottom + m_report->BottomMarginPx);
            // Unlike the stretched width, which lives in m_size alone, the stretched height is
            // written back to the report. PaperHeight is in tenths of a millimetre, 254 to the
            // inch, so the next PageSize already starts from the grown page.
            m_report->PageHeightPx = m_size.height();
            m_report->PaperHeight = qint32((m_size.height() - 0.5) / kLxDpi * 254 + 0.5);
            m_stretched = true;
        }
    }
    if (OnSizeChanged)
        OnSizeChanged();
    invalidate({0, 0, m_size.width(), m_size.height()});
}

// The second corner is inclusive in QRect, so the area reaches one pixel past the exclusive Right
// and Bottom even with grow 0.
void TLxSheetController::invalidate(const TLxRect& r, int grow)
{
    if (OnInvalidate)
        OnInvalidate(QRect(QPoint(r.Left - grow, r.Top - grow), QPoint(r.Right + grow, r.Bottom + grow)));
}

// ---------------------------------------------------------------------------------------------
TLxReportCell* TLxSheetController::CellAt(QPoint p) const
{
    TLxReportCell* found = nullptr;
    for (TLxReportLine* l : m_report->Lines) {
        if (p.y() < l->Top || p.y() > l->Top + l->GetHeight())
            continue;
        for (TLxReportCell* c : l->Cells)
            if (contains(c->CellRect, p)) {
                // A cell covered by a merge answers with its owner, so callers get the cell that
                // holds the block. The break leaves only the inner loop; if a later line also
                // matches, it wins.
                found = c->MergeOwner ? c->MergeOwner : c;
                break;
            }
    }
    return found;
}

TLxSheetController::TCursorKind TLxSheetController::CursorAt(QPoint p) const
{
    const TLxReportCell* c = CellAt(p);
    if (!c)
        return ckArrow;
    // In an unmerged cell the grab strip lies inside the cell: with Right at 100 the points 97, 98
    // and 99 count, while 100 already belongs to the neighbour.
    if (std::abs(p.x() - c->CellRect.Right) <= kEdge)
        return ckSplitColumn;
    if (std::abs(p.y() - c->CellRect.Bottom) <= kEdge)
        return ckSplitRow;
    return ReadOnly ? ckArrow : ckCross;
}

bool TLxSheetController::SelectCell(TLxReportCell* cell)
{
    // Refusing null and duplicates keeps each cell at most once in m_selected, in the order of
    // selection. The cell's own Selected flag is kept in step with the list.
    if (!cell || IsSelected(cell))
        return false;
    m_selected.push_back(cell);
    cell->Selected = true;
    invalidate(cell->CellRect, 1);
    notifySelect();
    return true;
}

void TLxSheetController::notifySelect()
{
    if (OnSelectChange)
        OnSelectChange(m_selected);
}

// Neither this nor ClearSelection raises OnSelectChange; a listener hears of the selection when a
// cell is added.
bool TLxSheetController::DeselectCell(TLxReportCell* cell)
{
    auto it = std::find(m_selected.begin(), m_selected.end(), cell);
    if (!cell || it == m_selected.end())
        return false;
    m_selected.erase(it);
    cell->Selected = false;
    invalidate(cell->CellRect, 1);
    return true;
}

void TLxSheetController::ClearSelection()
{
    for (TLxReportCell* c : m_selected) {
        c->Selected = false;
        invalidate(c->CellRect, 1);
    }
    m_selected.clear();
}

bool TLxSheetController::IsSelected(const TLxReportCell* cell) const
{
    return cell && std::find(m_selected.begin(), m_selected.end(), cell) != m_selected.end();
}

// Compares pointers without reading the cell, so a pointer kept from earlier can be checked before
// it is used.
bool TLxSheetController::ContainsCell(const TLxReportCell* cell) const
{
    for (const TLxReportLine* l : m_report->Lines)
        if (std::find(l->Cells.begin(), l->Cells.end(), cell) != l->Cells.end())
            return true;
    return false;
}

TLxRect TLxSheetController::SelectionBounds() const
{
    TLxRect r{999999, 9999999, 0, 0};
    for (const TLxReportCell* c : m_selected) {
        const int line = c->Line ? c->Line->Index : 0;
        r.Left = std::min(r.Left, c->Index);
        r.Right = std::max(r.Right, c->Index);
        r.Top = std::min(r.Top, line);
        r.Bottom = std::max(r.Bottom, line);
    }
    return r;
}

// ---------------------------------------------------------------------------------------------
void TLxSheetController::commitEditorText()
{
    // A press elsewhere keeps the typed text without evaluating a "=" text.
    if (m_editCell && ContainsCell(m_editCell)) {
        // BeginEdit loads the text at full length, so the length limit is applied here as well as
        // in EditTextChanged.
        m_editCell->SetSourceText(m_editText.left(kMaxEditText));
        m_editCell->CalcHeight();
    }
    m_editCell = nullptr;
    m_editing = false;
    if (OnEditorChanged)
        OnEditorChanged();
}

void TLxSheetController::MousePress(QPoint p, bool shift, bool rightButton)
{
    // A second button pressed during a drag must not restart it.
    if (m_drag != dkNone)
        return;
    // A right press inside the selection leaves it whole, so a context menu can act on all of it.
    if (rightButton && IsSelected(CellAt(p)))
        return;
    // Away from 100 % the point does not match page pixels, so the press is spent on resetting the
    // zoom.
    if (m_report->Zoom != 100) {
        SetZoom(100);
        return;
    }
    TLxReportCell* cell = CellAt(p);
    if (m_editing)
        commitEditorText();
    // A press on a boundary leaves the selection alone; startGridDrag uses it to decide which
    // cells move.
    if (cell && (std::abs(p.y() - cell->CellRect.Bottom) <= kEdge || std::abs(p.x() - cell->CellRect.Right) <= kEdge))
        startGridDrag(p, cell);
    else
        trackSelection(p, shift);
}

void TLxSheetController::trackSelection(QPoint p, bool shift)
{
    if (ReadOnly)
        return;
    if (!shift)
        ClearSelection();
    // Outside the cells this selects nothing, but the band still starts, so a drag may begin on
    // empty paper.
    SelectCell(CellAt(p));
    m_down = p;
    m_drag = dkBand;
}

void TLxSheetController::bandMove(QPoint p, bool shift)
{
    if (OnMouseDrag)
        OnMouseDrag(p);
    // The band may be drawn in any direction, and is kept at least one pixel wide and high so that
    // a press without movement still meets the cell under it.
    QRect band = QRect(m_down, p).normalized();
    band.setWidth(std::max(1, band.width()));
    band.setHeight(std::max(1, band.height()));
    // Without shift the selection follows the band and cells it has left are dropped. Going
    // backwards keeps the remaining indexes valid while DeselectCell erases.
    if (!shift)
        for (auto i = int(m_selected.size()) - 1; i >= 0; --i)
            if (!meets(m_selected[size_t(i)]->CellRect, band))
                DeselectCell(m_selected[size_t(i)]);
    for (TLxReportLine* l : m_report->Lines) {
        if (!meets(l->LineRect, band))
            continue;
        for (TLxReportCell* c : l->Cells) {
            if (!meets(c->CellRect, band))
                continue;
            // Several covered cells may name the same owner; SelectCell ignores the repeats.
            SelectCell(c->MergeOwner ? c->MergeOwner : c);
        }
    }
}

void TLxSheetController::MouseMove(QPoint p, bool shift)
{
    switch (m_drag) {
    case dkNone:
        return;
    case dkBand:
        bandMove(p, shift);
        return;
    case dkRow:
        // std::clamp needs low <= high, and narrow cells can reverse the limits: with m_lo 110 and
        // m_hi 105 the upper limit becomes 110 and the position stays there.
        m_dragPos = std::clamp(p.y(), m_lo, std::max(m_lo, m_hi));
        return;
    case dkColumn:
        m_dragPos = std::clamp(p.x(), m_lo, std::max(m_lo, m_hi));
        return;
    }
}

void TLxSheetController::MouseRelease(QPoint p)
{
    if (m_drag == dkNone)
        return;
    if (m_drag == dkBand) {
        m_drag = dkNone;
        return;
    }
    // Takes the release point as the final position. Shift matters only to the band, which has
    // already returned.
    MouseMove(p, false);
    finishGridDrag();
}

void TLxSheetController::startGridDrag(QPoint p, TLxReportCell* cell)
{
    if (!GridReset)
        return;
    // Raised at the press, while the old sizes are still in place.
    if (BeforeDocChanged)
        BeforeDocChanged(kResizeInfo);
    m_down = p;
    m_dragCell = cell;
    m_dragSet.clear();
    // Near the corner, where both edges are in reach, the row wins.
    if (std::abs(p.y() - cell->CellRect.Bottom) <= kEdge) {
        m_drag = dkRow;
        m_lo = cell->Line ? cell->Line->Top + 5 : 5;
        m_hi = m_size.height() - 10;
        m_dragPos = std::clamp(p.y(), m_lo, std::max(m_lo, m_hi));
        return;
    }
    m_drag = dkColumn;
    const int edge = rightOf(cell);
    TLxReportCell* next = nextInLine(cell);
    // Leaves at least 10 pixels to the cell and to its right neighbour: a cell starting at 100
    // whose neighbour ends at 300 can have its boundary between 110 and 290.
    m_lo = cell->Left + 10;
    m_hi = next ? rightOf(next) - 10 : m_size.width() - 10;
    const bool anySelected = IsSelected(cell) || (next && (IsSelected(next) || IsSelected(next->MergeOwner)));
    for (TLxReportLine* l : m_report->Lines) {
        for (TLxReportCell* c : l->Cells) {
            if (rightOf(c) != edge)
                continue;
            // With no selection touching the boundary, all cells ending at this x move together.
            // Otherwise only those that are selected, or whose right neighbour is, so part of a
            // column can be moved.
            if (m_selected.empty() || !anySelected) {
                m_dragSet.push_back(c);
            } else {
                TLxReportCell* n = nextInLine(c);
                if (IsSelected(c) || (n && IsSelected(n)))
                    m_dragSet.push_back(c);
                break;
            }
        }
    }
    // Tightens the limits to the narrowest case in the set: cells starting at 100 and 150 with a
    // common edge allow nothing left of 160.
    for (TLxReportCell* c : m_dragSet) {
        m_lo = std::max(m_lo, c->Left + 10);
        if (TLxReportCell* n = nextInLine(c))
            m_hi = std::min(m_hi, rightOf(n) - 10);
    }
    m_edgeCount = int(m_dragSet.size());
    m_dragPos = std::clamp(p.x(), m_lo, std::max(m_lo, m_hi));
}

void TLxSheetController::finishGridDrag()
{
    const TDragKind kind = m_drag;
    // Cleared first so that the early returns below also end the drag.
    m_drag = dkNone;
    if (kind == dkRow) {
        // The lower boundary of a merged block belongs to its lowest line, so that line gets the
        // new height instead of the owner's.
        TLxReportCell* target = m_dragCell;
        for (TLxReportCell* m : m_dragCell->MergedCells)
            if (m->Line && (target == m_dragCell || m->Line->Index > target->Line->Index))
                target = m;
        target->CalcHeight();
        if (TLxReportLine* l = target->Line) {
            invalidate(l->LineRect, 3);
            // For a merged block m_lo comes from the owner's line, so the position can lie above
            // the target line: 110 against a top of 130 would give -20 and is held at 0.
            l->Height = std::max(0, m_dragPos - l->Top);
        }
    } else {
        // Cells covered by a dragged owner take the new edge too. They are added to a copy because
        // m_dragSet is being iterated.
        std::vector<TLxReportCell*> set = m_dragSet;
        for (TLxReportCell* c : m_dragSet)
            for (TLxReportCell* m : c->MergedCells)
                if (std::find(set.begin(), set.end(), m) == set.end())
                    set.push_back(m);
        if (set.empty())
            return;
        int lowest = 0;
        for (const TLxReportCell* c : set)
            lowest = std::max(lowest, c->CellRect.Bottom);
        TLxReportCell* firstNext = nextInLine(set.front());
        if (firstNext && firstNext->MergeOwner)
            return;   // would break a merged block
        // A neighbour reaching below all dragged cells also borders rows that are not moving. With
        // the set ending at 120 and the neighbour at 160 the drag is given up; no width has been
        // written yet.
        for (const TLxReportCell* c : set)
            if (const TLxReportCell* n = nextInLine(c); n && n->CellRect.Bottom > lowest)
                return;
        // When the boundary runs through every line, the cells to the right may shift as a whole.
        // When only some lines move, the neighbour pays for the change. Cell at 100, width 80,
        // neighbour width 60, dropped at 200: delta is 20, the widths become 100 and 40, and the
        // far edge stays at 240.
        const bool keepNeighbour = !PreviewMode && int(m_report->Lines.size()) != m_edgeCount;
        for (TLxReportCell* c : set) {
            invalidate(c->CellRect, 3);
            // Must be taken before Width is overwritten.
            const int delta = m_dragPos - c->Left - c->Width;
            TLxReportCell* n = nextInLine(c);
            c->Width = m_dragPos - c->Left;
            if (keepNeighbour && n) {
                invalidate(n->CellRect, 3);
                n->Width -= delta;
            }
            c->CalcRects();
            invalidate(c->CellRect, 3);
        }
    }
    UpdateLayout();
    if (AfterDocChanged)
        AfterDocChanged(kResizeInfo);
}

void TLxSheetController::DoubleClick(QPoint p)
{
    ClearSelection();
    if (ReadOnly)
        return;
    TLxReportCell* c = CellAt(p);
    if (!c || c->Width <= 10)
        return;
    // True from the callback means it handled the cell; otherwise the text is edited in place. The
    // cell has to survive the callback, since it is repainted below.
    if (!(OnEditCell && OnEditCell(c)))
        BeginEdit(c);
    invalidate(c->CellRect, 1);
}

void TLxSheetController::ContextMenuAt(QPoint p)
{
    // Inside the selection nothing changes; elsewhere the cell hit becomes the whole selection,
    // and a hit on no cell leaves it empty.
    TLxReportCell* c = CellAt(p);
    if (IsSelected(c))
        return;
    ClearSelection();
    SelectCell(c);
}

void TLxSheetController::KeyEnter()
{
    if (m_editing || m_selected.empty())
        return;
    TLxReportCell* first = m_selected.front();
    BeginEdit(first);
    ClearSelection();
}

// ---------------------------------------------------------------------------------------------
void TLxSheetController::BeginEdit(TLxReportCell* cell)
{
    if (!cell)
        return;
    // Closing the previous edit first lets its "=" text be evaluated before m_editCell moves on.
    if (m_editing)
        EndEdit();
    m_editCell = cell;
    m_editText = cell->Text;
    m_editing = true;
    if (OnEditorChanged)
        OnEditorChanged();
}

void TLxSheetController::EditTextChanged(const QString& text)
{
    if (!m_editing || !m_editCell)
        return;
    m_editText = text.left(kMaxEditText);
    // Compared after the layout, so the editor is told to move only when its rectangle really
    // changed.
    const TLxRect before = m_editCell->TextRect;
    if (m_editText.trimmed().startsWith(QLatin1Char('='))) {
        // Kept as typed; evaluated when the editor closes.
        m_editCell->Text = m_editText;
        m_editCell->ValueText = m_editText;
        m_editCell->CalcHeight();
    } else {
        m_editCell->SetSourceText(m_editText);
    }
    UpdateLayout();
    invalidate(m_editCell->CellRect, 1);
    if (!(m_editCell->TextRect == before) && OnEditorChanged)
        OnEditorChanged();
}

void TLxSheetController::EndEdit()
{
    if (!m_editing)
        return;
    // Only a "=" text still needs work, as EditTextChanged has already stored any other.
    // ContainsCell comes first so that a cell no longer in the report is not touched.
    if (m_editCell && ContainsCell(m_editCell) && m_editText.trimmed().startsWith(QLatin1Char('='))) {
        m_editCell->Calculate();
        m_editCell->CalcHeight();
        UpdateLayout();
    }
    m_editCell = nullptr;
    m_editing = false;
    if (OnEditorChanged)
        OnEditorChanged();
}

// ---------------------------------------------------------------------------------------------
void TLxSheetController::UpdateLayout()
{
    // The order matters: heights of merged owners, then each line's own layout, then the tops,
    // which add up the heights above them.
    auto& lines = m_report->Lines;
    for (TLxReportLine* l : lines)
        for (TLxReportCell* c : l->Cells)
            if (!c->MergedCells.empty())
                c->CalcHeight();
    for (TLxReportLine* l : lines)
        l->Relayout();
    bool moved = false;
    m_lastLineRects.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        TLxReportLine* l = lines[i];
        l->Index = qint32(i);
        // Each top needs the line before it to be placed: a margin of 50 and heights 20 and 30
        // give 50, 70 and 100.
        l->SetTop(i == 0 ? m_report->TopMarginPx : lines[i - 1]->Top + lines[i - 1]->GetHeight());
        const TLxRect old = m_lastLineRects[i];
        const TLxRect now = l->GetRect();
        // Repaints only lines whose rectangle differs from the last layout, at the old and the new
        // place, together with merged blocks that reach into them from elsewhere.
        if (!(old == now)) {
            for (TLxReportCell* c : l->Cells)
                if (c->MergeOwner)
                    invalidate(c->MergeOwner->CellRect, 1);
            invalidate(old, 3);
            invalidate(now, 3);
            // A change of width alone repaints the line but does not count as moved, so it
            // triggers neither the size nor the band update below.
            moved = moved || old.Top != now.Top || old.Bottom != now.Bottom;
            m_lastLineRects[i] = now;
        }
    }
    if (AutoStretch && moved)
        UpdateSize();
    if (moved && m_report->Style())
        m_report->Style()->UpdateBands();
}

void TLxSheetController::RelayoutAll()
{
    // Places the lines with the heights they already have, without recalculating cells as
    // UpdateLayout does, and repaints the whole sheet. The stored rectangles become the basis for
    // the next UpdateLayout.
    auto& lines = m_report->Lines;
    m_lastLineRects.resize(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        TLxReportLine* l = lines[i];
        l->Index = qint32(i);
        l->SetTop(i == 0 ? m_report->TopMarginPx : lines[i - 1]->Top + lines[i - 1]->GetHeight());
        m_lastLineRects[i] = l->GetRect();
    }
    if (AutoStretch)
        UpdateSize();
    invalidate({0, 0, m_size.width(), m_size.height()});
    if (m_report->Style())
        m_report->Style()->UpdateBands();
}

// ---------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------
void TLxSheetController::Paint(QPainter& p, const QSize& target) const
{
    const TLxReport& r = *m_report;
    const QSize page(r.PageWidthPx, r.PageHeightPx);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    // Isotropic: the page pixels fill the target keeping proportions.
    const double s = std::min(target.width() / double(std::max(1, m_stretched ? m_size.width() : page.width())),
                              target.height() / double(std::max(1, m_stretched ? m_size.height() : page.height())));
    p.scale(s, s);
    if (AutoStretch && m_stretched) {
        p.setPen(Qt::black);
        p.drawRect(0, 0, m_size.width(), m_size.height());
    }
    QPen frame(Qt::black, 1, AutoStretch && m_stretched ? Qt::DotLine : Qt::SolidLine);
    p.setPen(frame);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, page.width(), page.height());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    const int L = r.LeftMarginPx, T = r.TopMarginPx, R = page.width() - r.RightMarginPx,
              B = page.height() - r.BottomMarginPx;
    for (const QPoint c : {QPoint(L, T), QPoint(R, T), QPoint(L, B), QPoint(R, B)}) {
        // The margin marks point outwards from the text area, 25 pixels into the margins.
        const int dx = c.x() == L ? -25 : 25, dy = c.y() == T ? -25 : 25;
        p.drawLine(c, c + QPoint(0, dy));
        p.drawLine(c, c + QPoint(dx, 0));
    }
    // Read after scaling, so it is in page pixels like the line rectangles. Without a clip it is
    // empty and all lines are painted.
    const QRectF clip = p.clipBoundingRect();
    for (TLxReportLine* l : r.Lines) {
        if (!clip.isEmpty() && (l->LineRect.Bottom < clip.top() - 3 || l->LineRect.Top > clip.bottom() + 3))
            continue;
        for (TLxReportCell* c : l->Cells)
            if (!c->MergeOwner)
                c->PaintCell(p, PreviewMode ? 1 : 0);
    }
    // Merged blocks can reach into lines skipped above: paint their owners when visible.
    if (!clip.isEmpty())
        for (TLxReportLine* l : r.Lines)
            if (l->LineRect.Bottom < clip.top() - 3)
                for (TLxReportCell* c : l->Cells)
                    if (!c->MergedCells.empty() && c->CellRect.Bottom >= clip.top())
                        c->PaintCell(p, PreviewMode ? 1 : 0);
    if (PreviewMode) {
        r.PageHeader.Draw(true, p, {L + 1, T / 4, R, r.BottomMarginPx});
        // The footer takes the lower seven eighths of the bottom margin: of 80 pixels, the last
        // 70.
        const int h = r.BottomMarginPx * 7 / 8;
        r.PageFooter.Draw(false, p, {L + 1, page.height() - h, R, page.height()});
    } else {
        if (r.Style())
            r.Style()->PaintBands(p);
        if (r.Columns >= 2) {
            p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
            const int w = page.width() - r.LeftMarginPx - r.RightMarginPx;
            for (int d = 1; d < r.Columns; ++d) {
                // Integer division drops the remainder: width 700, left margin 50 and 3 columns
                // put the guides at 283 and 516.
                const int x = d * (w / r.Columns) + r.LeftMarginPx;
                p.drawLine(x, 0, x, page.height());
            }
        }
    }
    p.restore();
}
