// Editing operations: new tables, inserted and appended lines, merging (horizontal joins and
// vertical regions), copies of lines and cells with their regions, deleting cells, changing kinds.
#include "LxCells.h"
#include "helper_report.h"
#include <gtest/gtest.h>

// Checks edits on small in-memory reports by reading back the lines, the cells and the owner links
// between merged cells. NewTable builds each grid, one edit follows, and the test then asks for
// cells by line and column, so a cell's index after the edit is part of what is checked. Where
// lines were duplicated, Relayout runs before the links are read. One case also saves and reloads
// the result, since the links have to survive the template stream.
TEST(Editing, NewTableSharesThePrintableWidth)
{
    TLxReport r;
    r.NewTable(4, 3);
    ASSERT_EQ(r.Lines.size(), 3u);
    const int width = r.PageWidthPx - r.LeftMarginPx - r.RightMarginPx;
    EXPECT_EQ(r.GetCell(2, 3)->Width, int(width / 4.0 + 0.5));
    EXPECT_EQ(r.GetCell(2, 0)->Left, r.LeftMarginPx);
    EXPECT_EQ(r.Lines[1]->Top, r.Lines[0]->Top + r.Lines[0]->GetHeight());
    r.InsertLine(1);
    EXPECT_EQ(r.Lines.size(), 4u);
    EXPECT_EQ(r.GetCell(1, 0)->Text, QString());
}

TEST(Editing, MergeTwoByTwo)
{
    TLxReport r;
    r.NewTable(3, 3);
    r.GetCell(0, 0)->Text = QStringLiteral("a");
    r.GetCell(0, 1)->Text = QStringLiteral("b");
    r.GetCell(1, 0)->Text = QStringLiteral("c");
    // The two cells of each line are joined first, so both lines drop from three cells to two. The
    // owner then holds only the lower line's joined cell in MergedCells. Texts are gathered line
    // by line: "a", "b", "c" and an empty one give "abc".
    TLxReportCell* owner = r.MergeCells({r.GetCell(0, 0), r.GetCell(0, 1), r.GetCell(1, 0), r.GetCell(1, 1)});
    ASSERT_TRUE(owner);
    EXPECT_EQ(r.Lines[0]->Cells.size(), 2u);
    EXPECT_EQ(r.Lines[1]->Cells.size(), 2u);
    EXPECT_EQ(owner->Text, QStringLiteral("abc"));
    EXPECT_EQ(owner->MergedCells, std::vector<TLxReportCell*>{r.GetCell(1, 0)});
    EXPECT_EQ(owner->CellRect.Bottom, r.Lines[1]->LineRect.Bottom);
    // not the same horizontal range: nothing merged
    EXPECT_EQ(r.MergeCells({r.GetCell(2, 0), r.GetCell(2, 1), r.GetCell(1, 1)}), nullptr);
    EXPECT_EQ(r.Lines[2]->Cells.size(), 3u);
}

TEST(Editing, DuplicatedBandsKeepTheirRegions)
{
    TLxReport r;
    r.NewTable(2, 4);
    r.GetCell(1, 0)->AddMerged(r.GetCell(2, 0));   // a region inside lines 1..2
    r.DuplicateLinesBefore(1, 2, 1);
    r.Relayout();
    ASSERT_EQ(r.Lines.size(), 6u);
    EXPECT_EQ(r.GetCell(1, 0)->MergedCells, std::vector<TLxReportCell*>{r.GetCell(2, 0)});
    EXPECT_EQ(r.GetCell(3, 0)->MergedCells, std::vector<TLxReportCell*>{r.GetCell(4, 0)});
    // a one-line band whose cell owns a cell of the next line: the copy owns the region
    TLxReport s;
    s.NewTable(1, 3);
    TLxReportCell* src = s.GetCell(0, 0);
    src->Text = QStringLiteral("x");
    src->AddMerged(s.GetCell(1, 0));
    s.DuplicateLinesBefore(0, 0, 0);
    s.Relayout();
    TLxReportCell* copy = s.GetCell(0, 0);
    EXPECT_EQ(copy->MergedCells.size(), 2u);
    EXPECT_EQ(src->MergeOwner, copy);
    const QByteArray b = s.SaveToBytes();
    TLxReport back;
    back.LoadFromBytes(b);
    EXPECT_EQ(back.SaveToBytes(), b);
}

TEST(Editing, CellsCopiedDeletedAndChanged)
{
    TLxReport r;
    r.NewTable(3, 2);
    r.GetCell(0, 1)->Text = QStringLiteral("=1+1");
    auto made = r.DuplicateCells({r.GetCell(0, 1)}, false);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(r.Lines[0]->Cells.size(), 4u);
    EXPECT_EQ(r.GetCell(0, 2), made[0]);
    EXPECT_EQ(made[0]->Text, QStringLiteral("=1+1"));
    r.GetCell(0, 0)->AddMerged(r.GetCell(1, 0));
    // Changing the class puts a new object in the cell's place, so the merged cell below must
    // point to the new owner; the old pointer would dangle.
    TLxReportCell* num = r.ChangeCellClass(0, 0, QStringLiteral("TLxNumeric"));
    ASSERT_TRUE(dynamic_cast<TLxNumeric*>(num));
    EXPECT_EQ(r.GetCell(1, 0)->MergeOwner, num);
    r.DeleteCells({r.GetCell(0, 0)});
    EXPECT_EQ(r.Lines[0]->Cells.size(), 3u);
    EXPECT_EQ(r.Lines[1]->Cells.size(), 2u);
    // The pointers are passed in a vector of their own, which stays intact while the line's Cells
    // shrink. A line left without cells is removed, hence one line remains.
    r.DeleteCells(std::vector<TLxReportCell*>(r.Lines[1]->Cells.begin(), r.Lines[1]->Cells.end()));
    EXPECT_EQ(r.Lines.size(), 1u);
}
