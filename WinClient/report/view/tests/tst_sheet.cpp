// The sheet without a window: hit testing and the 3-pixel edges, selection by press and rubber
// band, the in-place editor, row and column drags, and the cell clipboard.
#include "LxSheetController.h"
#include <gtest/gtest.h>

namespace {
// Three lines of three cells, 100 pixels wide each.
struct Sheet : ::testing::Test
{
    TLxSheetController s;
    void SetUp() override
    {
        TLxReport* r = s.Report();
        for (int i = 0; i < 3; ++i) {
            TLxReportLine* l = r->AddLine(3, 300);
            for (int j = 0; j < 3; ++j) {
                l->Cells[size_t(j)]->Text = QStringLiteral("%1%2").arg(i).arg(j);
                l->Cells[size_t(j)]->MinHeight = 30;
            }
        }
        // The points used for clicking come from CellRect, which the layout fills in; after a
        // direct change to widths it has to run again.
        s.UpdateLayout();
    }
    // Looks the cell up afresh, so after a line or column is added or removed the same numbers
    // name whatever cell now stands there.
    TLxReportCell* cell(int line, int c) { return s.Report()->GetCell(line, c); }
    QPoint mid(TLxReportCell* c)
    {
        return {(c->CellRect.Left + c->CellRect.Right) / 2, (c->CellRect.Top + c->CellRect.Bottom) / 2};
    }
    void click(QPoint p, bool shift = false)
    {
        s.MousePress(p, shift);
        s.MouseRelease(p);
    }
};
}

TEST_F(Sheet, HitTestAndEdges)
{
    TLxReportCell* c = cell(1, 1);
    EXPECT_EQ(s.CellAt(mid(c)), c);
    EXPECT_EQ(s.CellAt({c->CellRect.Left, c->CellRect.Top}), c);
    EXPECT_EQ(s.CellAt({1, 1}), nullptr);
    const int y = mid(c).y();
    EXPECT_EQ(s.CursorAt({c->CellRect.Right - 3, y}), TLxSheetController::ckSplitColumn);
    // The edge zone is three pixels deep: Right - 3 still grabs the column edge, Right - 4 is
    // already the cell's inside.
    EXPECT_EQ(s.CursorAt({c->CellRect.Right - 4, y}), TLxSheetController::ckCross);
    EXPECT_EQ(s.CursorAt({mid(c).x(), c->CellRect.Bottom - 2}), TLxSheetController::ckSplitRow);

    s.MousePress({c->CellRect.Right - 3, y}, false);
    EXPECT_EQ(s.Dragging(), TLxSheetController::dkColumn);
    s.MouseRelease({c->CellRect.Right - 3, y});
    s.MousePress({c->CellRect.Right - 4, y}, false);
    EXPECT_EQ(s.Dragging(), TLxSheetController::dkBand);
    s.MouseRelease({c->CellRect.Right - 4, y});
    EXPECT_EQ(s.SelectedCells(), std::vector<TLxReportCell*>{c});
}

TEST_F(Sheet, PressAwayFromFullSizeOnlyResetsTheZoom)
{
    s.SetZoom(150);
    EXPECT_EQ(s.ControlSize().width(), int(s.PageSize().width() * 1.5 + 0.5));
    // At 150 percent this click is used up by going back to 100 and selects nothing; it takes a
    // second one to select.
    click(mid(cell(0, 0)));
    EXPECT_EQ(s.Zoom(), 100);
    EXPECT_TRUE(s.SelectedCells().empty());
    click(mid(cell(0, 0)));
    EXPECT_EQ(s.SelectedCells().size(), 1u);
}

TEST_F(Sheet, RubberBandWithAndWithoutShift)
{
    int events = 0;
    s.OnSelectChange = [&](const std::vector<TLxReportCell*>&) { ++events; };
    s.MousePress(mid(cell(0, 0)), false);
    s.MouseMove(mid(cell(1, 1)), false);
    EXPECT_EQ(s.SelectedCells().size(), 4u);
    s.MouseMove(mid(cell(0, 1)), false);   // the band shrinks: the second line leaves it
    EXPECT_EQ(s.SelectedCells().size(), 2u);
    s.MouseRelease(mid(cell(0, 1)));
    EXPECT_GT(events, 0);

    s.MousePress(mid(cell(2, 2)), true);   // Shift keeps the selection and adds
    s.MouseMove(mid(cell(2, 2)), true);
    s.MouseRelease(mid(cell(2, 2)));
    EXPECT_EQ(s.SelectedCells().size(), 3u);
    const TLxRect b = s.SelectionBounds();
    // The bounds are column and line numbers, both ends included, and they span gaps: (0,0), (0,1)
    // and (2,2) give 0 to 2 each way.
    EXPECT_EQ(b.Left, 0);
    EXPECT_EQ(b.Right, 2);
    EXPECT_EQ(b.Top, 0);
    EXPECT_EQ(b.Bottom, 2);

    // A band that stays on its point still covers one pixel.
    s.MousePress(mid(cell(1, 0)), false);
    s.MouseMove(mid(cell(1, 0)), false);
    s.MouseRelease(mid(cell(1, 0)));
    EXPECT_EQ(s.SelectedCells(), std::vector<TLxReportCell*>{cell(1, 0)});
    s.ClearSelection();
    // With nothing selected the left and top read as huge numbers, so a caller must test for an
    // empty selection before using them as indexes.
    EXPECT_EQ(s.SelectionBounds().Left, 999999);
    EXPECT_EQ(s.SelectionBounds().Top, 9999999);
}

TEST_F(Sheet, EnterEditsTheFirstSelectedCell)
{
    click(mid(cell(0, 1)));
    click(mid(cell(2, 2)), true);
    s.KeyEnter();
    EXPECT_EQ(s.EditCell(), cell(0, 1));
    EXPECT_TRUE(s.SelectedCells().empty());

    // A "=" text is kept as typed; closing the editor evaluates it.
    s.EditTextChanged(QStringLiteral("=1+2"));
    EXPECT_EQ(cell(0, 1)->Text, QStringLiteral("=1+2"));
    EXPECT_EQ(cell(0, 1)->GetDisplayText(), QStringLiteral("=1+2"));
    s.EndEdit();
    EXPECT_FALSE(s.Editing());
    EXPECT_EQ(cell(0, 1)->GetDisplayText(), QStringLiteral("3"));

    // A press elsewhere keeps the text and does not evaluate it.
    s.BeginEdit(cell(1, 1));
    s.EditTextChanged(QStringLiteral("=2*5"));
    click(mid(cell(2, 0)));
    EXPECT_FALSE(s.Editing());
    EXPECT_EQ(cell(1, 1)->Text, QStringLiteral("=2*5"));
    EXPECT_EQ(cell(1, 1)->GetDisplayText(), QStringLiteral("=2*5"));

    // Plain text goes in at once.
    s.BeginEdit(cell(2, 2));
    s.EditTextChanged(QStringLiteral("新"));
    EXPECT_EQ(cell(2, 2)->GetDisplayText(), QStringLiteral("新"));
}

TEST_F(Sheet, ColumnDragOverEveryLineWidensTheTable)
{
    QStringList infos;
    s.BeforeDocChanged = [&](const QString& t) { infos << t; };
    s.AfterDocChanged = [&](const QString& t) { infos << t; };
    TLxReportCell* c = cell(1, 0);
    const int edge = c->CellRect.Right;
    const int y = mid(c).y();
    // Pressed one pixel inside the edge, but the new width follows the release point, not the
    // distance moved: 100 + 40 = 140, not 141.
    s.MousePress({edge - 1, y}, false);
    s.MouseMove({edge + 40, y}, false);
    EXPECT_EQ(s.RubberPos(), edge + 40);
    s.MouseRelease({edge + 40, y});
    EXPECT_EQ(infos, (QStringList{QStringLiteral("改变单元格大小"), QStringLiteral("改变单元格大小")}));
    // No line is selected, so the edge moves in each of the three lines.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cell(i, 0)->Width, 140);
        EXPECT_EQ(cell(i, 1)->Width, 100);   // the rest of the row moves
        EXPECT_EQ(cell(i, 1)->Left, cell(i, 0)->Left + 140);
    }
}

TEST_F(Sheet, ColumnDragOnSelectedLinesKeepsNeighbourEdges)
{
    click(mid(cell(0, 0)));
    TLxReportCell* c = cell(0, 0);
    const int edge = c->CellRect.Right;
    const int nextRight = cell(0, 1)->CellRect.Right;
    s.MousePress({edge - 2, mid(c).y()}, false);
    s.MouseMove({edge - 30, mid(c).y()}, false);
    s.MouseRelease({edge - 30, mid(c).y()});
    EXPECT_EQ(cell(0, 0)->Width, 70);
    EXPECT_EQ(cell(0, 1)->Left + cell(0, 1)->Width, nextRight);
    EXPECT_EQ(cell(1, 0)->Width, 100);
}

TEST_F(Sheet, RowDragIsClampedAndSetsTheHeight)
{
    TLxReportLine* l = s.Report()->Lines[1];
    TLxReportCell* c = cell(1, 1);
    const int bottom = c->CellRect.Bottom;
    s.MousePress({mid(c).x(), bottom - 1}, false);
    EXPECT_EQ(s.Dragging(), TLxSheetController::dkRow);
    s.MouseMove({mid(c).x(), l->Top - 50}, false);
    // The rubber line stops 5 pixels below the row's top and, further down, 10 above the bottom of
    // the sheet, so it cannot pass the top of the row being sized.
    EXPECT_EQ(s.RubberPos(), l->Top + 5);
    s.MouseMove({mid(c).x(), s.ControlSize().height() + 100}, false);
    EXPECT_EQ(s.RubberPos(), s.ControlSize().height() - 10);
    // The release point decides the height, not the clamped position of the last move.
    s.MouseRelease({mid(c).x(), bottom + 50});
    EXPECT_EQ(l->GetHeight(), bottom + 50 - l->Top);
    EXPECT_EQ(s.Report()->Lines[2]->Top, l->Top + l->GetHeight());
}

TEST_F(Sheet, NoGridResizeAndReadOnly)
{
    s.GridReset = false;
    TLxReportCell* c = cell(0, 0);
    s.MousePress({c->CellRect.Right - 1, mid(c).y()}, false);
    EXPECT_EQ(s.Dragging(), TLxSheetController::dkNone);
    EXPECT_EQ(c->Width, 100);
    s.ReadOnly = true;
    EXPECT_EQ(s.CursorAt(mid(c)), TLxSheetController::ckArrow);
    click(mid(c));
    EXPECT_TRUE(s.SelectedCells().empty());
    s.DoubleClick(mid(c));
    EXPECT_FALSE(s.Editing());
}

TEST_F(Sheet, ClipboardHoldsCopies)
{
    click(mid(cell(0, 0)));
    click(mid(cell(0, 1)), true);
    s.CopySelection(false);
    cell(0, 0)->SetSourceText(QStringLiteral("changed"));
    s.Report()->DeleteLines(0, 0);   // the source cells are gone
    // The line was deleted directly in the report, so the controller has to be told before the
    // next click.
    s.DocumentReplaced();
    click(mid(cell(1, 0)));
    click(mid(cell(1, 1)), true);
    ASSERT_TRUE(s.Paste());
    EXPECT_EQ(cell(1, 0)->Text, QStringLiteral("00"));
    EXPECT_EQ(cell(1, 1)->Text, QStringLiteral("01"));

    // A cut clears its sources once pasted.
    s.ClearSelection();
    click(mid(cell(0, 2)));
    s.CopySelection(true);
    s.ClearSelection();
    click(mid(cell(1, 2)));
    ASSERT_TRUE(s.Paste());
    EXPECT_EQ(cell(1, 2)->Text, QStringLiteral("12"));
    EXPECT_EQ(cell(0, 2)->Text, QString());
}

TEST_F(Sheet, PasteMapsTheBlockOntoTheAnchor)
{
    click(mid(cell(0, 1)));
    click(mid(cell(0, 2)), true);
    s.CopySelection(false);
    // One selected cell acts as the anchor: the block's first cell lands there, the next one
    // column on, and the pasted cells become the selection.
    click(mid(cell(2, 1)));
    ASSERT_TRUE(s.Paste());
    EXPECT_EQ(cell(2, 1)->Text, QStringLiteral("01"));
    EXPECT_EQ(cell(2, 2)->Text, QStringLiteral("02"));
    EXPECT_EQ(s.SelectedCells().size(), 2u);
    // Positions past the row's end are skipped; a copy can be pasted again.
    s.ClearSelection();
    // The block is two wide and the anchor is the last column, so "02" has nowhere to go and the
    // row keeps its three cells.
    click(mid(cell(1, 2)));
    ASSERT_TRUE(s.Paste());
    EXPECT_EQ(cell(1, 2)->Text, QStringLiteral("01"));
    EXPECT_EQ(s.Report()->Lines[1]->Cells.size(), 3u);
    // With several cells selected only selected positions are filled.
    s.ClearSelection();
    click(mid(cell(1, 0)));
    click(mid(cell(2, 0)), true);
    s.CopySelection(true);
    s.ClearSelection();
    // Only (1,1) is selected, and the cut block of two lines by one column fills (1,1) and (2,1)
    // from it.
    click(mid(cell(1, 1)));
    ASSERT_TRUE(s.Paste());
    EXPECT_EQ(cell(1, 1)->Text, QStringLiteral("10"));
    EXPECT_EQ(cell(2, 1)->Text, QStringLiteral("20"));
    EXPECT_EQ(cell(1, 0)->Text, QString());   // cut: the sources are empty
    // Cut cells can be pasted once: the clipboard is empty afterwards, while the copy above was
    // pasted twice.
    EXPECT_EQ(s.ClipCount(), 0);
}

TEST_F(Sheet, SplitIntoPieces)
{
    // 100 pixels into 3: 34, 33, 33.
    click(mid(cell(0, 0)));
    s.SplitCell(3);
    ASSERT_EQ(s.Report()->Lines[0]->Cells.size(), 5u);
    EXPECT_EQ(cell(0, 0)->Width, 34);
    EXPECT_EQ(cell(0, 1)->Width, 33);
    EXPECT_EQ(cell(0, 2)->Width, 33);
    // 30 pixels into 5: never more than width / 12 pieces.
    s.ClearSelection();
    cell(1, 0)->Width = 30;
    s.UpdateLayout();
    click(mid(cell(1, 0)));
    s.SplitCell(5);
    // 30 / 12 is 2.5 and three pieces come out, 3 - 1 + 3 = 5 cells in the row, the pieces 10
    // wide; the limit is not cut down to 2.
    EXPECT_EQ(s.Report()->Lines[1]->Cells.size(), 5u);
    EXPECT_EQ(cell(1, 0)->Width, 10);
    EXPECT_EQ(cell(1, 2)->Width, 10);
}

TEST_F(Sheet, RowsCellsAndColumns)
{
    click(mid(cell(1, 0)));
    s.InsertLine();
    EXPECT_EQ(s.Report()->Lines.size(), 4u);
    EXPECT_EQ(cell(2, 0)->Text, QStringLiteral("10"));
    s.ClearSelection();
    click(mid(cell(2, 1)));
    s.DeleteLines();
    EXPECT_EQ(s.Report()->Lines.size(), 3u);
    EXPECT_EQ(cell(2, 0)->Text, QStringLiteral("20"));

    click(mid(cell(0, 1)));
    s.DeleteColumn();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Report()->Lines[size_t(i)]->Cells.size(), 2u);
    EXPECT_EQ(cell(0, 1)->Text, QStringLiteral("02"));
    s.AppendColumn();
    EXPECT_EQ(s.Report()->Lines[2]->Cells.size(), 3u);

    s.ClearSelection();
    click(mid(cell(0, 0)));
    click(mid(cell(1, 0)), true);
    ASSERT_TRUE(s.MergeCells());
    // A merged cell stays in its line and points at the upper left cell, so line and cell numbers
    // do not shift.
    EXPECT_EQ(cell(1, 0)->MergeOwner, cell(0, 0));
    EXPECT_TRUE(s.CanUnmerge());
    s.UnmergeCell();
    EXPECT_EQ(cell(1, 0)->MergeOwner, nullptr);

    EXPECT_FALSE(s.NewTable(3, 3));   // lines present: a warning, no change
    EXPECT_EQ(s.Report()->Lines.size(), 3u);
}

TEST_F(Sheet, BordersOfABlock)
{
    // Clears all four sides of all nine cells first, so a border seen later can only come from
    // ApplyBorders.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int side = 0; side < 4; ++side)
                cell(i, j)->SetBorder(side, TLxBorder{1, psClear});
    click(mid(cell(0, 0)));
    click(mid(cell(0, 1)), true);
    click(mid(cell(1, 0)), true);
    click(mid(cell(1, 1)), true);
    std::array<TLxBorder, 6> set;
    // Width is the index plus 1, so each width read back names the entry it came from: left, top,
    // inner horizontal, inner vertical, right, bottom. A cell's own sides run left, top, right,
    // bottom.
    for (int k = 0; k < 6; ++k)
        set[size_t(k)] = TLxBorder{quint8(k + 1), psSolid};
    s.ApplyBorders(set, TLxDiagonal{}, 0);
    EXPECT_EQ(cell(0, 0)->GetBorder(0).Width, 1);   // left outer
    EXPECT_EQ(cell(0, 0)->GetBorder(1).Width, 2);   // top outer
    EXPECT_EQ(cell(0, 0)->GetBorder(2).Width, 4);   // inner vertical
    EXPECT_EQ(cell(0, 0)->GetBorder(3).Width, 3);   // inner horizontal
    EXPECT_EQ(cell(1, 1)->GetBorder(2).Width, 5);   // right outer
    EXPECT_EQ(cell(1, 1)->GetBorder(3).Width, 6);   // bottom outer
    EXPECT_FALSE(cell(2, 2)->HasBorder(0));
}

TEST_F(Sheet, SplitAlongTheRowAbove)
{
    // The middle row becomes one cell 300 pixels wide under a row cut at 100 and 200.
    s.SelectCell(cell(1, 1));
    s.SelectCell(cell(1, 2));
    s.DeleteCells();
    TLxReportLine* l = s.Report()->Lines[1];
    ASSERT_EQ(l->Cells.size(), 1u);
    l->Cells[0]->SetWidth(300);
    s.UpdateLayout();
    s.SelectCell(l->Cells[0]);
    // The result counts the pieces: cuts at 100 and 200 give 3, and 0 means nothing was split.
    EXPECT_EQ(s.SplitByNeighbour(), 3);
    ASSERT_EQ(l->Cells.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l->Cells[size_t(i)]->Left, cell(0, i)->Left);
        EXPECT_EQ(l->Cells[size_t(i)]->Width, cell(0, i)->Width);
    }
    // A cell already lined up with its neighbours splits no further.
    s.ClearSelection();
    s.SelectCell(cell(1, 1));
    EXPECT_EQ(s.SplitByNeighbour(), 0);
}

TEST_F(Sheet, AlignEdges)
{
    // A single cell takes the nearest edge of the row above within half its width.
    const int edge = cell(0, 1)->Left;
    const int w = cell(1, 0)->Width;
    cell(1, 0)->SetWidth(w - 10);
    s.UpdateLayout();
    ASSERT_EQ(cell(1, 1)->Left, edge - 10);
    s.SelectCell(cell(1, 1));
    // The left edge is 10 short and the limit is half of 100, so it snaps.
    s.AlignEdges(false);
    EXPECT_EQ(cell(1, 1)->Left, edge);
    EXPECT_EQ(cell(1, 0)->Width, w);   // the previous cell follows

    // Farther than half its width from every edge above: nothing changes.
    cell(1, 0)->SetWidth(w - 40);
    // The cell is now 20 wide, so the limit is 10, but the nearest edge above is 40 away.
    cell(1, 1)->SetWidth(20);
    s.UpdateLayout();
    s.AlignEdges(false);
    EXPECT_EQ(cell(1, 1)->Left, edge - 40);
    cell(1, 1)->SetWidth(w);
    cell(1, 0)->SetWidth(w - 60);
    s.UpdateLayout();

    // Several cells take the most common right edge (the first on equal counts).
    s.ClearSelection();
    s.SelectCell(cell(0, 0));   // right edge at `edge`
    s.SelectCell(cell(1, 0));   // 60 short of it
    s.SelectCell(cell(2, 0));   // at `edge`
    // Right edges are counted: two at edge, one at edge - 60, so the middle row moves and the cell
    // after it starts at the new edge.
    s.AlignEdges(true);
    EXPECT_EQ(cell(1, 0)->Left + cell(1, 0)->Width, edge);
    EXPECT_EQ(cell(1, 1)->Left, edge);
}

TEST_F(Sheet, FontObjectAndClipboardState)
{
    EXPECT_FALSE(s.HasClipboard());
    s.SelectCell(cell(0, 0));
    s.SelectCell(cell(0, 1));
    s.CopySelection(false);
    EXPECT_TRUE(s.HasClipboard());
    QFont f(QStringLiteral("黑体"));
    f.setPointSize(14);
    f.setBold(true);
    f.setUnderline(true);
    s.SetFont(f);
    for (int i = 0; i < 2; ++i) {
        const TLxLogFont& lf = cell(0, i)->LogFont;
        EXPECT_EQ(lf.FaceName(), QStringLiteral("黑体"));
        EXPECT_EQ(lf.PointSize(), 14);
        EXPECT_EQ(lf.Weight, 700);
        EXPECT_EQ(lf.Underline, 1);
        EXPECT_EQ(lf.Italic, 0);
    }
    // Only the two selected cells took the font; the third in the same line still has the default.
    EXPECT_EQ(cell(0, 2)->LogFont, TLxLogFont::Default());
}
