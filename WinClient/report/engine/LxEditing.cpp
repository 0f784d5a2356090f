// Editing operations on lines and cells as a whole: new tables, lines added and copied with their
// merged regions, cells copied, deleted and merged, and a cell's kind changed.
#include "LxReport.h"
#include "LxStyle.h"
#include <QHash>
#include <QSet>

namespace {

// Edits a report's table in place: lines and cells are created, copied, merged, replaced and
// deleted, and most operations end in Relayout, which brings positions up to date. A merged region
// is held from both ends, as the owner's MergedCells and each member's MergeOwner, so every
// operation here has to change the two together. New cells get their look and geometry through
// copyCell, then their line and merge links from the calling operation. DuplicateLinesBefore and
// ChangeCellClass do not call Relayout themselves.
int posInLine(const TLxReportCell* c)
{
    const auto& v = c->Line->Cells;
    return int(std::find(v.begin(), v.end(), c) - v.begin());
}

// Carries over the index, geometry and measured heights on top of what Assign copies; `content` is
// passed on to Assign. Callers set Line and the merge links, because those depend on where the
// copy ends up.
void copyCell(TLxReportCell* c, const TLxReportCell* s, bool content)
{
    c->Assign(*s, content, false, true);
    c->Index = s->Index;
    c->Left = s->Left;
    c->Width = s->Width;
    c->MinHeight = s->MinHeight;
    c->NeedHeight = s->NeedHeight;
    c->MergedTextHeight = s->MergedTextHeight;
}

} // namespace

// Only the first line is built from the column count, spread over the page width between the
// margins. Each further line is a copy of the one before it, so all share its columns. A row count
// below 1 still yields one line, and a column count below 1 is raised to 1.
void TLxReport::NewTable(int columns, int rows)
{
    Clear();
    columns = std::max(1, columns);
    const int width = PageWidthPx - LeftMarginPx - RightMarginPx;
    auto* l = new TLxReportLine;
    l->Report = this;
    l->Top = TopMarginPx;
    Lines.push_back(l);
    l->AddCells(LeftMarginPx, columns, width);
    for (int i = 1; i < rows; ++i)
        AppendLine();
    Relayout();
    FileName.clear();
}

void TLxReport::AppendLine()
{
    if (Lines.empty())
        return;
    InsertLine(int(Lines.size()));
}

void TLxReport::InsertLine(int index)
{
    // A new line takes its columns from an existing one, so an empty report has nothing to copy
    // and stays empty.
    if (Lines.empty() || index < 0 || index > int(Lines.size()))
        return;
    const bool append = index == int(Lines.size());
    const TLxReportLine* src = Lines[size_t(append ? index - 1 : index)];
    auto* l = new TLxReportLine;
    l->Report = this;
    l->Height = src->Height;
    for (const TLxReportCell* s : src->Cells) {
        auto* c = new TLxReportCell;
        c->Line = l;
        copyCell(c, s, false);
        l->Cells.push_back(c);
    }
    Lines.insert(Lines.begin() + index, l);
    // merge membership: a copy joins the owner of its source, next to it (appended lines grow
    // the region at its end)
    for (size_t j = 0; j < l->Cells.size(); ++j) {
        const TLxReportCell* s = src->Cells[j];
        if (TLxReportCell* owner = s->MergeOwner) {
            // The source is expected in its owner's list. For members [a, b], inserting at a's
            // line gives [copy, a, b], while appending after b's line gives [a, b, copy], so the
            // list keeps following line order. A source that is itself an owner has no MergeOwner,
            // so its copy stays outside the region.
            auto it = std::find(owner->MergedCells.begin(), owner->MergedCells.end(), s);
            owner->MergedCells.insert(append ? std::next(it) : it, l->Cells[j]);
            l->Cells[j]->MergeOwner = owner;
        }
    }
    for (TLxReportCell* c : l->Cells)
        c->CalcHeight();
    // Layout restarts one line above the new one and runs to the end, since every line below has
    // shifted.
    Relayout(std::max(0, index - 1), int(Lines.size()) - 1);
}

// Inserts copies of lines first..last, content included, in front of line `before`. The copies
// keep the Top and LineRect of their sources, so the caller has to run Relayout afterwards, as
// DuplicateLinesAfter does.
void TLxReport::DuplicateLinesBefore(int first, int last, int before)
{
    if (first < 0 || last >= int(Lines.size()) || first > last || before < 0 || before > int(Lines.size()))
        return;
    std::vector<TLxReportLine*> copies;
    // Maps each source cell to its copy. Merge links can only be rebuilt in a second pass, once
    // every cell of the block has its copy.
    QHash<const TLxReportCell*, TLxReportCell*> map;
    QSet<const TLxReportLine*> block;
    for (int i = first; i <= last; ++i)
        block.insert(Lines[size_t(i)]);
    for (int i = first; i <= last; ++i) {
        const TLxReportLine* src = Lines[size_t(i)];
        auto* l = new TLxReportLine;
        l->Report = this;
        l->Height = src->Height;
        l->ContentHeight = src->ContentHeight;
        l->Top = src->Top;
        l->LineRect = src->LineRect;
        l->Cells.reserve(src->Cells.size());
        for (const TLxReportCell* s : src->Cells) {
            TLxReportCell* c = s->NewOfSameKind();
            c->Line = l;
            copyCell(c, s, true);
            l->Cells.push_back(c);
            map.insert(s, c);
        }
        copies.push_back(l);
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        const TLxReportCell* s = it.key();
        TLxReportCell* c = it.value();
        if (s->MergeOwner && !block.contains(s->MergeOwner->Line)) {
            // merged into an owner above the block: the copy joins it, next to its source
            TLxReportCell* owner = s->MergeOwner;
            auto at = std::find(owner->MergedCells.begin(), owner->MergedCells.end(), s);
            owner->MergedCells.insert(before > first ? std::next(at) : at, c);
            c->MergeOwner = owner;
            continue;
        }
        if (s->MergedCells.empty())
            continue;
        bool crosses = false;
        for (const TLxReportCell* m : s->MergedCells)
            crosses |= !block.contains(m->Line);
        if (crosses && before == first) {
            // a region reaching below the block grows over the copy: the copy owns it
            auto* src = const_cast<TLxReportCell*>(s);
            // The list is taken before MergedCells is cleared, with the source in front, so the
            // copy ends up owning the former owner first and then its former members.
            std::vector<TLxReportCell*> all{src};
            all.insert(all.end(), src->MergedCells.begin(), src->MergedCells.end());
            src->MergedCells.clear();
            for (TLxReportCell* m : all) {
                m->MergeOwner = c;
                c->MergedCells.push_back(m);
            }
            src->Text.clear();   // the owner (the copy, above) keeps the text
            src->ValueText.clear();
            continue;
        }
        // Only members inside the block have a copy. The copied region is therefore separate from
        // the original one and covers just the copied lines.
        for (const TLxReportCell* m : s->MergedCells)
            if (map.contains(m)) {
                map.value(m)->MergeOwner = c;
                c->MergedCells.push_back(map.value(m));
            }
    }
    Lines.insert(Lines.begin() + before, copies.begin(), copies.end());
}

void TLxReport::DuplicateLinesAfter(int first, int last)
{
    if (first < 0 || last >= int(Lines.size()) || first > last)
        return;
    DuplicateLinesBefore(first, last, last + 1);
    Relayout(std::max(0, first - 1), int(Lines.size()) - 1);
}

// Returns the new cells with each owner directly followed by its members. Members of a selected
// owner are copied along with it, even if they were not passed in.
std::vector<TLxReportCell*> TLxReport::DuplicateCells(std::vector<TLxReportCell*> cells, bool before)
{
    // Indexed on purpose: the vector grows during the loop, and added members are visited as well.
    for (size_t i = 0; i < cells.size(); ++i)
        for (TLxReportCell* m : cells[i]->MergedCells)
            if (std::find(cells.begin(), cells.end(), m) == cells.end())
                cells.push_back(m);
    std::vector<TLxReportCell*> made;
    QHash<TLxReportLine*, TLxReportCell*> anchors;
    QHash<TLxReportLine*, bool> anchorSet;
    auto place = [&](TLxReportCell* c, TLxReportLine* line) {
        // The anchor is fixed once per line, before its first copy goes in. With cells 1 and 2 of
        // four selected and `before` false, hi is 2 and the anchor is cell 3, so the copies land
        // between cells 2 and 3 in the order they are placed. Searching again for each copy would
        // find the previous copy as the anchor and reverse them. A null anchor means the end of
        // the line.
        if (!anchorSet.value(line)) {
            int lo = INT_MAX, hi = -1;
            for (TLxReportCell* g : cells)
                if (g->Line == line) {
                    lo = std::min(lo, posInLine(g));
                    hi = std::max(hi, posInLine(g));
                }
            TLxReportCell* anchor = nullptr;
            if (before)
                anchor = line->Cells[size_t(lo)];
            else if (hi + 1 < int(line->Cells.size()))
                anchor = line->Cells[size_t(hi + 1)];
            anchors.insert(line, anchor);
            anchorSet.insert(line, true);
        }
        TLxReportCell* anchor = anchors.value(line);
        auto at = anchor ? std::find(line->Cells.begin(), line->Cells.end(), anchor) : line->Cells.end();
        line->Cells.insert(at, c);
        c->Line = line;
    };
    for (TLxReportCell* g : cells) {
        // Members are copied through their owner below; one selected without its owner gets no
        // copy.
        if (g->MergeOwner)
            continue;
        TLxReportCell* c = g->NewOfSameKind();
        copyCell(c, g, true);
        place(c, g->Line);
        made.push_back(c);
        for (TLxReportCell* m : g->MergedCells) {
            TLxReportCell* mc = m->NewOfSameKind();
            copyCell(mc, m, true);
            place(mc, m->Line);
            mc->MergeOwner = c;
            c->MergedCells.push_back(mc);
            made.push_back(mc);
        }
    }
    Relayout();
    return made;
}

// Deletes whole regions only: an owner takes its members with it, while a member passed without
// its owner is left alone. Skipping members here also keeps a cell from entering `doomed` twice
// when both it and its owner are selected.
void TLxReport::DeleteCells(std::vector<TLxReportCell*> cells)
{
    std::vector<TLxReportCell*> doomed;
    for (TLxReportCell* c : cells) {
        if (c->MergeOwner)
            continue;
        doomed.push_back(c);
        for (TLxReportCell* m : c->MergedCells)
            doomed.push_back(m);
    }
    // All cells are unlinked from their lines and regions before the first one is deleted, so none
    // is destroyed while another doomed cell still points to it.
    for (TLxReportCell* c : doomed) {
        c->MergedCells.clear();
        c->MergeOwner = nullptr;
        auto& v = c->Line->Cells;
        v.erase(std::remove(v.begin(), v.end(), c), v.end());
    }
    for (TLxReportCell* c : doomed)
        delete c;
    // Lines left without cells are removed too, which can leave the report with no lines at all.
    for (auto it = Lines.begin(); it != Lines.end();) {
        if ((*it)->Cells.empty()) {
            delete *it;
            it = Lines.erase(it);
        } else {
            ++it;
        }
    }
    Relayout();
}

std::vector<TLxReportCell*> TLxReport::CellsInRange(const TLxRange& r, bool skipMerged) const
{
    std::vector<TLxReportCell*> out;
    const TLxReportCell* tl = GetCell(r.Top, r.Left);
    const TLxReportCell* br = GetCell(r.Bottom, r.Right);
    if (!tl || !br)
        return out;
    // Membership goes by pixel edges, not by column index, because lines may be divided
    // differently. With bounds 100 and 300, a cell from 100 to 200 is taken and one from 250 to
    // 350 is not.
    const int left = tl->Left, right = br->Left + br->Width;
    for (int i = r.Top; i <= r.Bottom; ++i)
        for (TLxReportCell* c : Lines[size_t(i)]->Cells)
            if (c->Left >= left && c->Left + c->Width <= right && !(skipMerged && c->MergeOwner))
                out.push_back(c);
    return out;
}

// Spans the two corner cells only; kind 1 uses their inner rectangles. A missing corner gives an
// empty rectangle.
TLxRect TLxReport::RangeRect(const TLxRange& r, int kind) const
{
    const TLxReportCell* a = GetCell(r.Top, r.Left);
    const TLxReportCell* b = GetCell(r.Bottom, r.Right);
    if (!a || !b)
        return {};
    const TLxRect x = kind == 1 ? a->InnerRect() : a->CellRect;
    const TLxRect y = kind == 1 ? b->InnerRect() : b->CellRect;
    return {std::min(x.Left, y.Left), std::min(x.Top, y.Top), std::max(x.Right, y.Right), std::max(x.Bottom, y.Bottom)};
}

// Joins the cells of each line into its leftmost one, then makes the topmost of these the owner of
// the others. The joined cells are deleted, so the caller must not use its old pointers and should
// go on with the returned owner.
TLxReportCell* TLxReport::MergeCells(std::vector<TLxReportCell*> cells)
{
    if (cells.size() < 2)
        return nullptr;
    for (size_t i = 0; i < cells.size(); ++i)
        for (TLxReportCell* m : cells[i]->MergedCells)
            if (std::find(cells.begin(), cells.end(), m) == cells.end())
                cells.push_back(m);
    std::vector<TLxReportLine*> lines;
    QHash<TLxReportLine*, std::pair<int, int>> extent;
    for (TLxReportCell* c : cells) {
        if (!extent.contains(c->Line)) {
            lines.push_back(c->Line);
            extent.insert(c->Line, {c->Left, c->Left + c->Width});
        } else {
            auto& e = extent[c->Line];
            e.first = std::min(e.first, c->Left);
            e.second = std::max(e.second, c->Left + c->Width);
        }
    }
    // Every line must cover the same left and right edges, or nothing is changed and null is
    // returned: 0 to 200 on one line and 0 to 150 on the next cannot form a rectangle.
    const auto first = extent.value(lines.front());
    for (TLxReportLine* l : lines)
        if (extent.value(l) != first)
            return nullptr;
    // The cells may arrive in any order; sorting puts the topmost line first, and its head becomes
    // the owner.
    std::sort(lines.begin(), lines.end(), [&](TLxReportLine* a, TLxReportLine* b) { return IndexOfLine(a) < IndexOfLine(b); });
    std::vector<TLxReportCell*> heads;
    for (TLxReportLine* l : lines) {
        std::vector<TLxReportCell*> row;
        for (TLxReportCell* c : l->Cells)
            if (std::find(cells.begin(), cells.end(), c) != cells.end())
                row.push_back(c);
        // vertical regions are taken apart first; the rows are joined left to right
        for (TLxReportCell* c : row)
            if (!c->MergedCells.empty())
                c->Unmerge();
        for (TLxReportCell* c : row)
            c->MergeOwner = nullptr;
        TLxReportCell* head = row.front();
        for (size_t k = 1; k < row.size(); ++k) {
            // The head grows by each width it absorbs, and the texts are joined without a
            // separator: 80 and 40 wide with "A" and "B" become one 120 wide cell with "AB".
            head->Width += row[k]->Width;
            head->Text += row[k]->Text;
            auto& v = l->Cells;
            v.erase(std::remove(v.begin(), v.end(), row[k]), v.end());
            delete row[k];
        }
        heads.push_back(head);
    }
    TLxReportCell* owner = heads.front();
    for (size_t k = 1; k < heads.size(); ++k)
        owner->AddMerged(heads[k]);
    Relayout();
    return owner;
}

// Takes the cell index before the line index, the reverse of GetCell. An unknown class name
// returns null with the cell untouched; an unchanged class returns the same cell. Otherwise the
// old cell is deleted, and only the returned pointer may be used.
TLxReportCell* TLxReport::ChangeCellClass(int cellIndex, int lineIndex, const QString& className)
{
    TLxReportCell* old = GetCell(lineIndex, cellIndex);
    if (!old)
        return nullptr;
    if (QLatin1String(old->ClassName()) == className)
        return old;
    const TLxCellKind* kind = nullptr;
    for (const TLxCellKind& k : LxCellKinds())
        if (k.ClassName == className)
            kind = &k;
    if (!kind)
        return nullptr;
    TLxReportCell* c = kind->Create();
    c->Line = old->Line;
    copyCell(c, old, true);
    if (TLxReportCell* owner = old->MergeOwner) {
        // Replacing in place keeps the cell's position in the owner's member list.
        std::replace(owner->MergedCells.begin(), owner->MergedCells.end(), old, c);
        c->MergeOwner = owner;
        old->MergeOwner = nullptr;
    }
    // Walking backwards while inserting at the front keeps the order: [a, b, c] is rebuilt as [c],
    // [b, c], [a, b, c].
    for (auto it = old->MergedCells.rbegin(); it != old->MergedCells.rend(); ++it) {
        (*it)->MergeOwner = c;
        c->MergedCells.insert(c->MergedCells.begin(), *it);
    }
    old->MergedCells.clear();
    c->MergedTextHeight = old->MergedTextHeight;
    auto& v = old->Line->Cells;
    *std::find(v.begin(), v.end(), old) = c;
    delete old;
    c->CalcRects();
    c->Calculate();
    return c;
}
