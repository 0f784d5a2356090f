// The sheet's editing commands on the selection: clipboard, rows, cells, columns, merging,
// splitting and attributes.
#include "LxSheetController.h"
#include <QHash>
#include <algorithm>

namespace {
// Relies on Line->Index being up to date; a cell without a line gives -1.
int lineIndex(const TLxReportCell* c) { return c->Line ? c->Line->Index : -1; }
int cellIndex(const TLxReportCell* c)
{
    if (!c->Line)
        return -1;
    const auto& v = c->Line->Cells;
    // A search through the line. If the line does not list the cell, the result is the number of
    // its cells and not -1.
    return int(std::find(v.begin(), v.end(), c) - v.begin());
}
// A new plain cell shaped like `src` (attributes, width), without text.
TLxReportCell* plainCopy(const TLxReportCell& src, TLxReportLine* line)
{
    // The caller has to put the new cell into line->Cells, as only the pointer back to the line is
    // set here. The callers also reset MergeOwner and MergedCells themselves.
    auto* c = new TLxReportCell;
    c->Line = line;
    c->Assign(src, false, false, false);
    c->Text.clear();
    c->ValueText.clear();
    c->FormatText.clear();
    c->Selected = false;
    return c;
}
}

void TLxSheetController::CopySelection(bool cut)
{
    // An empty selection leaves the earlier clipboard content untouched.
    if (m_selected.empty())
        return;
    m_clip.clear();
    for (TLxReportCell* c : m_selected) {
        std::unique_ptr<TLxReportCell> copy(c->NewOfSameKind());
        copy->Assign(*c, true, false, false);
        copy->Selected = false;
        // Besides the copy, an entry remembers its source cell and the position at this moment.
        // Paste needs the position for the offsets and the source to empty it after a cut, since
        // cutting changes nothing in the sheet yet.
        m_clip.push_back({std::move(copy), c, lineIndex(c), cellIndex(c)});
    }
    m_clipIsCut = cut;
}

bool TLxSheetController::Paste()
{
    if (m_clip.empty() || m_selected.empty())
        return false;
    TLxReportCell* anchor = m_selected.front();
    const int aLine = lineIndex(anchor), aCell = cellIndex(anchor);
    // Finds the topmost entry and within its line the leftmost one, as the entries follow the
    // order of selection. This entry lands on the anchor and the others keep their distance from
    // it.
    const TClip* origin = &m_clip.front();
    for (const TClip& c : m_clip)
        if (c.line < origin->line || (c.line == origin->line && c.index < origin->index))
            origin = &c;
    // A single selected cell only marks where pasting starts. With several selected, they also
    // limit it and targets outside the selection are skipped.
    const bool single = m_selected.size() == 1;
    std::vector<TLxReportCell*> pasted;
    for (const TClip& c : m_clip) {
        const int tl = c.line + aLine - origin->line, tc = c.index + aCell - origin->index;
        TLxReportCell* target = m_report->GetCell(tl, tc);
        if (!target || (!single && !IsSelected(target)))
            continue;
        if (c.source == target)
            continue;
        bool inClip = false;
        // A target that is itself a source of the clipboard is left alone, so overlapping ranges
        // do not overwrite cells that were copied.
        for (const TClip& o : m_clip)
            inClip = inClip || o.source == target;
        if (inClip)
            continue;
        target->Selected = false;
        // Mind the order of the arguments: cell before line here, line before cell in GetCell.
        TLxReportCell* fresh = m_report->ChangeCellClass(tc, tl, QLatin1String(c.copy->ClassName()));
        if (!fresh)
            continue;
        if (fresh != target) {
            // The class change can yield another object, and m_selected must not go on pointing to
            // the replaced one.
            std::replace(m_selected.begin(), m_selected.end(), target, fresh);
        }
        // The target keeps its own place and width whatever the size of the copied cell. Both are
        // restored before CalcHeight, so that the height is worked out for the final width.
        const int left = fresh->Left, width = fresh->Width;
        fresh->Assign(*c.copy, true, false, true);
        fresh->Left = left;
        fresh->Width = width;
        fresh->CalcHeight();
        pasted.push_back(fresh);
    }
    if (m_clipIsCut) {
        for (TClip& c : m_clip) {
            // A source may have been deleted since the cut, so ContainsCell is asked before the
            // pointer is used. Cells that just received content are not emptied.
            if (!c.source || !ContainsCell(c.source) || std::find(pasted.begin(), pasted.end(), c.source) != pasted.end())
                continue;
            c.source->Clear();
            c.source->CalcHeight();
            // An emptied cell of a special class becomes a plain one again.
            if (QLatin1String(c.source->ClassName()) != QLatin1String("TLxReportCell"))
                m_report->ChangeCellClass(cellIndex(c.source), lineIndex(c.source), QStringLiteral("TLxReportCell"));
        }
        // Cut content can be pasted once, while copied content stays for further pastes.
        m_clip.clear();
        m_clipIsCut = false;
    }
    for (TLxReportCell* c : m_selected)
        c->Selected = false;
    m_selected.clear();
    for (TLxReportCell* c : pasted)
        if (m_report->IndexOfLine(c->Line) >= 0)
            SelectCell(c);
    UpdateLayout();
    // True says that there was content and a selection, not that a cell was changed.
    return true;
}

// ---------------------------------------------------------------------------------------------
bool TLxSheetController::NewTable(int columns, int rows)
{
    if (HasLines()) {
        if (LxShowWarningProc)
            LxShowWarningProc(QStringLiteral("提示"), QStringLiteral("请关闭正在编辑的文件后再新表格！"));
        return false;
    }
    // The name is put back after the rebuild, so the new table stays tied to the same file name.
    const QString name = m_report->FileName;
    m_report->NewTable(columns, rows);
    m_report->FileName = name;
    RelayoutAll();
    return true;
}

void TLxSheetController::AddLine()
{
    if (!HasLines())
        return;
    m_report->AppendLine();
    UpdateLayout();
}

void TLxSheetController::InsertLine()
{
    if (m_selected.empty())
        return;
    m_report->InsertLine(lineIndex(m_selected.front()));
    RelayoutAll();
}

void TLxSheetController::DeleteLines()
{
    if (m_selected.empty())
        return;
    // Lines are noted by index, and duplicates are removed below because several selected cells
    // can share one line.
    std::vector<int> marked;
    for (TLxReportCell* c : m_selected)
        marked.push_back(lineIndex(c));
    ClearSelection();
    std::sort(marked.begin(), marked.end());
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    // From the bottom up, so the remaining indices stay valid: with 2 and 5 marked, deleting 2
    // first would turn 5 into 4.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        TLxReportLine* l = m_report->Lines[size_t(*it)];
        invalidate(l->LineRect, 1);
        for (TLxReportCell* c : l->Cells) {
            // The links between merged cells may cross into lines that stay. A covered cell is
            // taken off its owner's list, and an owner releases its cells, before the line goes;
            // otherwise pointers to deleted cells would remain.
            if (TLxReportCell* owner = c->MergeOwner) {
                auto& v = owner->MergedCells;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
                c->MergeOwner = nullptr;
                owner->CalcHeight();
            }
            if (!c->MergedCells.empty())
                c->Unmerge();
        }
        m_report->DeleteLines(*it, *it);
    }
    m_lastLineRects.clear();
    UpdateLayout();
}

int TLxSheetController::GetLineHeight(int index) const
{
    if (index < 0 || index >= int(m_report->Lines.size()))
        return 0;
    // Pixels to tenths of a millimetre, rounded: a height of kLxDpi pixels is one inch and gives
    // 254. SetLineHeight goes the other way.
    return int(m_report->Lines[size_t(index)]->GetHeight() / double(kLxDpi) * 254 + 0.5);
}

void TLxSheetController::SetLineHeight(int tenthsMm)
{
    if (m_selected.empty())
        return;
    const int px = int(tenthsMm / 254.0 * kLxDpi + 0.5);
    for (TLxReportCell* c : m_selected)
        if (c->Line)
            c->Line->Height = px;
    UpdateLayout();
}

bool TLxSheetController::MergeCells()
{
    if (m_selected.size() < 2)
        return false;
    // A copy of the list is handed over, so a refused merge leaves the selection as it was.
    std::vector<TLxReportCell*> cells = m_selected;
    // The document may free some of the cells: check first that it accepts the block.
    TLxReportCell* owner = m_report->MergeCells(cells);
    if (!owner)
        return false;
    // The list is emptied without touching its cells, since some of them may be gone by now. Only
    // the owner is certain to be usable.
    m_selected.clear();
    owner->Selected = false;
    SelectCell(owner);
    m_lastLineRects.clear();
    UpdateLayout();
    return true;
}

void TLxSheetController::UnmergeCell()
{
    if (!CanUnmerge())
        return;
    TLxReportCell* c = m_selected.front();
    ClearSelection();
    SelectCell(c);
    // The covered cells are marked for repainting first, while MergedCells still lists them.
    for (TLxReportCell* m : c->MergedCells)
        invalidate(m->CellRect, 1);
    invalidate(c->CellRect, 1);
    c->Unmerge();
    UpdateLayout();
}

void TLxSheetController::AppendCell()
{
    if (m_selected.size() != 1 || !m_selected.front()->Line)
        return;
    TLxReportLine* l = m_selected.front()->Line;
    const TLxReportCell* last = l->Cells.back();
    TLxReportCell* c = plainCopy(*last, l);
    c->MergeOwner = nullptr;
    c->MergedCells.clear();
    // The new cell starts where the last one ends: with Left 100 and Width 60 it gets Left 160 and
    // the same width.
    c->Left = last->Left + last->Width;
    c->Width = last->Width;
    l->Cells.push_back(c);
    c->CalcHeight();
    UpdateLayout();
}

void TLxSheetController::InsertCell()
{
    if (m_selected.size() != 1 || !m_selected.front()->Line)
        return;
    TLxReportCell* s = m_selected.front();
    TLxReportLine* l = s->Line;
    TLxReportCell* c = plainCopy(*s, l);
    c->MergedCells.clear();
    c->MergeOwner = nullptr;
    // If the selected cell is covered by a merged one, the new cell joins the same block, so that
    // the block has no gap in this line.
    if (s->MergeOwner)
        s->MergeOwner->AddMerged(c);
    l->Cells.insert(l->Cells.begin() + cellIndex(s), c);
    c->CalcHeight();
    UpdateLayout();
}

void TLxSheetController::DeleteCells()
{
    if (m_selected.empty())
        return;
    // The marks are reset and the selection emptied while the cells still exist; the deletion then
    // works on its own list.
    std::vector<TLxReportCell*> cells = m_selected;
    for (TLxReportCell* c : m_selected)
        c->Selected = false;
    m_selected.clear();
    m_report->DeleteCells(cells);
    m_lastLineRects.clear();
    RelayoutAll();
}

void TLxSheetController::InsertColumn(TLxReportCell* ref, bool before)
{
    if (!ref)
        return;
    const TLxReportCell model = [&] {
        TLxReportCell m;
        m.Assign(*ref, false, false, false);
        return m;
    }();
    for (TLxReportLine* l : m_report->Lines) {
        // Besides having no column to extend, an empty line has no last cell for the end() - 1
        // below.
        if (l->Cells.empty())
            continue;
        auto* c = new TLxReportCell;
        c->Line = l;
        c->Assign(model, false, false, true);
        c->Left = ref->Left;
        c->Width = ref->Width;
        c->Text.clear();
        if (before) {
            // Lines may be divided differently, so the place is found by position. With ref at
            // 100, a line with cells at 0, 80 and 160 gets the new one before 160; a line with
            // cells at 0 and 60 gets it before its last cell.
            auto pos = std::find_if(l->Cells.begin(), l->Cells.end(), [&](const TLxReportCell* x) { return x->Left >= ref->Left; });
            if (pos == l->Cells.end())
                pos = l->Cells.end() - 1;
            l->Cells.insert(pos, c);
        } else {
            // Appending ignores where ref stands: it supplies only look and size, and the cell
            // goes to the end of the line.
            l->Cells.push_back(c);
        }
        c->CalcHeight();
    }
    UpdateLayout();
}

void TLxSheetController::InsertColumnBefore()
{
    if (!m_selected.empty())
        InsertColumn(m_selected.front(), true);
}

void TLxSheetController::AppendColumn()
{
    if (!m_selected.empty())
        InsertColumn(m_selected.front(), false);
    else if (HasLines() && !m_report->Lines.front()->Cells.empty())
        InsertColumn(m_report->Lines.front()->Cells.back(), false);
}

void TLxSheetController::DeleteColumn()
{
    if (m_selected.empty())
        return;
    const TLxReportCell* ref = m_selected.front();
    // Taken down now, because ref is normally among the cells deleted below.
    const int L = ref->Left, W = ref->Width, RL = ref->CellRect.Left, RR = ref->CellRect.Right;
    ClearSelection();
    for (TLxReportLine* l : m_report->Lines) {
        for (TLxReportCell* c : l->Cells) {
            // Covered cells are skipped here; they go together with their owner.
            if (c->MergeOwner)
                continue;
            if (c->Left == L && c->Width == W) {
                // The covered cells may sit in other lines, so each is removed from its own line
                // before it is deleted.
                for (TLxReportCell* m : c->MergedCells) {
                    auto& v = m->Line->Cells;
                    v.erase(std::remove(v.begin(), v.end(), m), v.end());
                    delete m;
                }
                c->MergedCells.clear();
                auto& v = l->Cells;
                v.erase(std::remove(v.begin(), v.end(), c), v.end());
                delete c;
                // Needed after the erase, which invalidates the iterators of this loop. It also
                // means that a line gives up at most one matching cell.
                break;
            }
            // A wider cell that spans the column stays and becomes narrower: one from 60 to 200
            // over a column from 100 to 150 shrinks by 50.
            if (c->CellRect.Left <= RL && c->CellRect.Right >= RR) {
                c->Width -= W;
                c->CalcRects();
                break;
            }
        }
    }
    for (int i = int(m_report->Lines.size()) - 1; i >= 0; --i)
        if (m_report->Lines[size_t(i)]->Cells.empty())
            m_report->DeleteLines(i, i);
    m_lastLineRects.clear();
    UpdateLayout();
}

void TLxSheetController::ClearCells()
{
    for (TLxReportCell* c : m_selected) {
        if (!c->Text.isEmpty())
            c->SetSourceText(QString());
        c->Clear();
        invalidate(c->CellRect, 1);
    }
    UpdateLayout();
}

void TLxSheetController::SplitCell(int count)
{
    if (m_selected.size() != 1 || count < 1)
        return;
    TLxReportCell* s = m_selected.front();
    TLxReportLine* l = s->Line;
    if (!l)
        return;
    invalidate(s->CellRect, 1);
    const int T = s->CellRect.Right - s->CellRect.Left;
    // Limits the number of pieces by the width, at about 12 units each: 30 allows 3 pieces even if
    // 5 are asked for, and anything below 18 is not split.
    int n = int(T / 12.0 + 0.5);
    n = std::min(n, count);
    if (n < 2)
        return;
    const int p = T / n;
    const std::vector<TLxReportCell*> merged = s->MergedCells;
    // The narrow width is set before copying, so that plainCopy hands it on to each piece. The
    // originals get their final width at the end.
    s->Width = p;
    for (TLxReportCell* m : merged)
        m->Width = p;
    std::vector<TLxReportCell*> pieces;
    int at = cellIndex(s) + 1;
    for (int i = 1; i < n; ++i) {
        TLxReportCell* c = plainCopy(*s, l);
        c->MergedCells.clear();
        c->MergeOwner = nullptr;
        l->Cells.insert(l->Cells.begin() + at++, c);
        pieces.push_back(c);
    }
    // A merged cell is split through all its lines. Each covered cell is divided as well, and its
    // parts are linked to the matching piece on both sides, so the result is a row of merged
    // blocks.
    for (TLxReportCell* m : merged) {
        int mat = cellIndex(m) + 1;
        for (TLxReportCell* piece : pieces) {
            TLxReportCell* mc = plainCopy(*m, m->Line);
            mc->MergedCells.clear();
            mc->MergeOwner = nullptr;
            m->Line->Cells.insert(m->Line->Cells.begin() + mat++, mc);
            mc->MergeOwner = piece;
            piece->MergedCells.push_back(mc);
        }
    }
    // The first cell takes what the division leaves over, so the total width is kept: 100 in three
    // pieces gives 34, 33 and 33.
    const int rest = T - (n - 1) * p;
    s->Width = rest;
    for (TLxReportCell* m : merged)
        m->Width = rest;
    for (TLxReportCell* c : pieces)
        c->CalcHeight();
    s->CalcHeight();
    m_lastLineRects.clear();
    UpdateLayout();
}

// ---------------------------------------------------------------------------------------------
void TLxSheetController::SetWrapMode(quint8 mode)
{
    for (TLxReportCell* c : m_selected)
        c->SetWrapMode(mode);
    UpdateLayout();
}

void TLxSheetController::SetHAlign(quint8 a)
{
    for (TLxReportCell* c : m_selected) {
        c->HAlign = a;
        c->CalcRects();
        invalidate(c->CellRect, 1);
    }
    UpdateLayout();
}

void TLxSheetController::SetVAlign(quint8 a)
{
    for (TLxReportCell* c : m_selected) {
        c->VAlign = a;
        c->CalcRects();
        invalidate(c->CellRect, 1);
    }
    UpdateLayout();
}

void TLxSheetController::SetTextColor(qint32 color)
{
    // Colours do not affect sizes, so repainting the cells is enough and no layout follows.
    for (TLxReportCell* c : m_selected) {
        c->TextColor = color;
        invalidate(c->CellRect, 1);
    }
}

void TLxSheetController::SetBackColor(qint32 color)
{
    for (TLxReportCell* c : m_selected) {
        c->BackColor = color;
        invalidate(c->CellRect, 1);
    }
}

void TLxSheetController::SetCellFont(const TLxLogFont& f)
{
    for (TLxReportCell* c : m_selected) {
        c->SetLogFont(f);
        invalidate(c->CellRect, 1);
    }
    UpdateLayout();
}

void TLxSheetController::SetBorder(int side, const TLxBorder& line)
{
    for (TLxReportCell* c : m_selected) {
        c->SetBorder(side, line);
        invalidate(c->CellRect, 1);
    }
    UpdateLayout();
}

void TLxSheetController::ApplyBorders(const std::array<TLxBorder, 6>& set, const TLxDiagonal& diagonal, int mask)
{
    if (m_selected.empty())
        return;
    // The mask selects which parts to set, and 0 means all. Its bits are 1 left, 2 top, 4 inner
    // horizontal, 8 inner vertical, 16 right, 32 bottom and 64 diagonal; the sides of SetBorder
    // run left, top, right, bottom from 0 to 3.
    const auto has = [mask](int bit) { return mask == 0 || (mask & bit) != 0; };
    if (has(64))
        m_selected.front()->Diagonal = diagonal;
    // The inner lines go on both opposite sides of every cell first. The second pass then replaces
    // those on the rim, so the order of the two loops matters.
    for (TLxReportCell* c : m_selected) {
        if (has(4)) {
            c->SetBorder(1, set[2]);
            c->SetBorder(3, set[2]);
        }
        if (has(8)) {
            c->SetBorder(0, set[3]);
            c->SetBorder(2, set[3]);
        }
    }
    for (TLxReportCell* c : m_selected) {
        const int li = lineIndex(c), ci = cellIndex(c);
        bool leftmost = true, rightmost = true, top = true, bottom = true;
        for (const TLxReportCell* o : m_selected) {
            if (o->Line == c->Line) {
                leftmost = leftmost && !(cellIndex(o) < ci);
                rightmost = rightmost && !(cellIndex(o) > ci);
            }
            top = top && !(lineIndex(o) < li);
            bottom = bottom && !(lineIndex(o) > li);
        }
        if (top && has(2))
            c->SetBorder(1, set[1]);
        if (leftmost && has(1))
            c->SetBorder(0, set[0]);
        if (rightmost && has(16))
            c->SetBorder(2, set[4]);
        if (bottom && has(32))
            c->SetBorder(3, set[5]);
        invalidate(c->CellRect, 1);
    }
    UpdateLayout();
}

// ---------------------------------------------------------------------------------------------
void TLxSheetController::SetIndent(int indent)
{
    for (TLxReportCell* c : m_selected) {
        c->SetIndent(indent);
        invalidate(c->CellRect, 1);
    }
}

namespace {
int edgeOf(const TLxReportCell* c, bool right) { return right ? c->Left + c->Width : c->Left; }

// Moves the cell's left edge (keeping its right edge) or its right edge (keeping its left).
void setEdge(TLxReportCell* c, bool right, int x)
{
    if (right)
        c->SetWidth(x - c->Left);
    else
        c->SetLeft(x);
}
}

void TLxSheetController::AlignEdges(bool right)
{
    if (m_selected.empty())
        return;
    if (m_selected.size() == 1) {
        TLxReportCell* s = m_selected.front();
        const int li = lineIndex(s);
        const int edge = edgeOf(s, right);
        const int half = s->Width / 2;
        const TLxReportCell* found = nullptr;
        // The line above comes first; the one below is looked at only if the upper one has no edge
        // within half the cell's width. A cell at 100 with width 60 moves its left edge to 75, but
        // not to 65.
        for (int other : {li - 1, li + 1}) {
            if (found || other < 0 || other >= int(m_report->Lines.size()))
                continue;
            const TLxReportCell* best = nullptr;
            for (const TLxReportCell* c : m_report->Lines[size_t(other)]->Cells)
                if (!best || std::abs(edgeOf(c, right) - edge) < std::abs(edgeOf(best, right) - edge))
                    best = c;
            if (best && std::abs(edgeOf(best, right) - edge) <= half)
                found = best;
        }
        if (!found || edgeOf(found, right) == edge)
            return;
        invalidate(s->CellRect, 1);
        setEdge(s, right, edgeOf(found, right));
    } else {
        std::vector<std::pair<int, int>> counts;   // edge, count, in order of first appearance
        for (const TLxReportCell* c : m_selected) {
            const int e = edgeOf(c, right);
            auto it = std::find_if(counts.begin(), counts.end(), [e](const auto& p) { return p.first == e; });
            if (it == counts.end())
                counts.emplace_back(e, 1);
            else
                ++it->second;
        }
        auto best = counts.begin();
        // The most frequent edge wins. The strict comparison lets the earlier one win a tie: 100,
        // 104, 104, 100 aligns to 100.
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > best->second)
                best = it;
        for (TLxReportCell* c : m_selected)
            if (edgeOf(c, right) != best->first) {
                invalidate(c->CellRect, 1);
                setEdge(c, right, best->first);
            }
    }
    m_lastLineRects.clear();
    UpdateLayout();
}

int TLxSheetController::SplitByNeighbour()
{
    if (m_selected.size() != 1 || m_report->Lines.size() < 2)
        return 0;
    TLxReportCell* s = m_selected.front();
    const int li = lineIndex(s);
    if (li < 0)
        return 0;
    const int left = s->Left, right = s->Left + s->Width;
    const auto take = [&](int line) {
        std::vector<const TLxReportCell*> out;
        if (line < 0 || line >= int(m_report->Lines.size()))
            return out;
        for (const TLxReportCell* c : m_report->Lines[size_t(line)]->Cells) {
            const int r = c->Left + c->Width;
            // A neighbour counts if its right edge lies inside the cell or on its right end, even
            // if it begins further left. For a cell from 100 to 220, right edges at 140, 180 and
            // 220 give three pieces.
            if (r > left && r <= right)
                out.push_back(c);
            if (r >= right)
                break;
        }
        return out;
    };
    std::vector<const TLxReportCell*> nb = take(li > 0 ? li - 1 : li + 1);
    // The line below is the second choice, used when the one above offers fewer than two edges.
    if (nb.size() < 2 && li > 0 && li + 1 < int(m_report->Lines.size()))
        nb = take(li + 1);
    const int k = int(nb.size());
    if (k < 2)
        return 0;
    // nb holds pointers to cells, which remain valid because SplitCell adds cells and deletes
    // none.
    SplitCell(k);
    TLxReportLine* l = s->Line;
    const int at = cellIndex(s);
    const int pieces = std::min(k, int(l->Cells.size()) - at);
    if (pieces < 2)
        return 0;
    // The first piece keeps its left edge and only ends where its neighbour ends: from 100, beside
    // a neighbour from 80 to 140, it becomes 40 wide. The later ones take over left edge and
    // width.
    s->SetWidth(nb[0]->Left + nb[0]->Width - s->Left);
    for (int i = 1; i < pieces; ++i) {
        TLxReportCell* c = l->Cells[size_t(at + i)];
        c->SetLeft(nb[size_t(i)]->Left);
        c->SetWidth(nb[size_t(i)]->Width);
    }
    m_lastLineRects.clear();
    UpdateLayout();
    return pieces;
}

void TLxSheetController::SetFont(const QFont& font)
{
    // Starts from the first selected cell's font, so settings not replaced below are kept; the
    // result then goes to all selected cells.
    TLxLogFont f = m_selected.empty() ? TLxLogFont::Default() : m_selected.front()->LogFont;
    f.SetFaceName(font.family());
    if (font.pointSize() > 0)
        f.SetPointSize(font.pointSize());
    f.Weight = font.bold() ? 700 : 400;
    f.Italic = font.italic() ? 1 : 0;
    f.Underline = font.underline() ? 1 : 0;
    f.StrikeOut = font.strikeOut() ? 1 : 0;
    SetCellFont(f);
}
