// The string grid's cell store: cells by position and by column ID, the header row,
// row insertion and deletion (the header row is never deleted), the linked grid, the
// row and column views, filling from a dataset, and row sorting.
#include "PrintQt.h"
#include "ClientDataSet.h"
#include "uStringExGridCore.h"

#include <gtest/gtest.h>

namespace {

// Counts include the header: rows 5 gives data rows 1 to 4, and cols 3 gives positions 0 to 2.
std::unique_ptr<TStringExGridCore> makeGrid(int cols, int rows)
{
    auto g = std::make_unique<TStringExGridCore>();
    g->SetColCount(cols);
    g->SetRowCount(rows);
    g->SetClientSize(1000, 600);
    return g;
}

// Starts at row 1, so the header caption stays out and the result has RowCount() - 1 entries,
// empty texts included.
QStringList column(const TStringExGridCore& g, int col)
{
    QStringList out;
    for (int r = 1; r < g.RowCount(); ++r)
        out << g.GetCells(col, r);
    return out;
}

// Value i lands in row i + 1, below the header. SetCells does not add data rows, so a caller makes
// its grid with at least one row more than it has values.
void fillColumn(TStringExGridCore& g, int col, const QStringList& values)
{
    for (int i = 0; i < values.size(); ++i)
        g.SetCells(col, i + 1, values.at(i));
}

} // namespace

TEST(StringGrid, HeaderRowCellsAreCaptions)
{
    auto g = makeGrid(6, 5);
    // A bar in a header text splits it: the part before it becomes Caption1, and the part after it
    // is what row 0 gives back.
    g->SetCells(2, 0, "剩余|积分");
    EXPECT_EQ(g->GridCols()->Items(2)->Caption1(), "剩余");
    EXPECT_EQ(g->GetCells(2, 0), "积分");
    // A header write past the last column widens the grid: position 8 needs 8 + 1 = 9 columns.
    g->SetCells(8, 0, "备注");
    EXPECT_EQ(g->ColCount(), 9);
    auto h = makeGrid(6, 5);
    // A data cell outside the grid behaves differently from a header cell: the text is kept and
    // can be read back, but the column count stays at 6.
    h->SetCells(8, 3, "outside");
    EXPECT_EQ(h->ColCount(), 6);
    EXPECT_EQ(h->GetCells(8, 3), "outside");
}

TEST(StringGrid, CellsByColumnIdentity)
{
    auto g = makeGrid(10, 6);
    g->SetCellByColID(7, 3, "x");
    // IDs start out equal to positions. After the move ID 7 stands at position 2, and its text
    // must still be found by the ID.
    g->MoveColumn(7, 2);
    EXPECT_EQ(g->GetCellByColID(7, 3), "x");
    // FocusCell takes a position, so focusing column 2 here must report the ID that was moved
    // there, 7.
    g->FocusCell(2, 3, true);
    EXPECT_EQ(g->GetCurColID(), 7);
    g->SetColByID(4);
    EXPECT_EQ(g->Col(), g->IndexOfColID(4));
}

// Reading an unknown ID raises only when the row has something to look in: the header, or a row
// with stored data. A row that was never written answers without looking the column up. Writing
// raises even there.
TEST(StringGrid, UnknownColumnIdentity)
{
    struct Case { std::function<void(TStringExGridCore&)> act; bool raises; };
    const Case cases[] = {
        {[](TStringExGridCore& g) { (void)g.GetCellByColID(99, 5); }, false}, // row never written
        {[](TStringExGridCore& g) { (void)g.GetCellByColID(99, 2); }, true},  // row holds data
        {[](TStringExGridCore& g) { (void)g.GetCellByColID(99, 0); }, true},  // header row
        {[](TStringExGridCore& g) { g.SetCellByColID(99, 5, "v"); }, true},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(4, 8);
        g->SetCells(1, 2, "data");
        try {
            c.act(*g);
            // Reached only when the call returned normally; a call that raises goes straight to
            // the handler, where the flag must be set.
            EXPECT_FALSE(c.raises);
        } catch (const EListError& e) {
            EXPECT_TRUE(c.raises);
            EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
        }
        // The one cell is the "data" text from the setup: neither a failed read nor a failed write
        // may leave an entry behind.
        EXPECT_EQ(g->StoredCellCount(), 1);
    }
}

TEST(StringGrid, EmptyWritesFreeTheStore)
{
    auto g = makeGrid(4, 100);
    g->SetCells(3, 50, "a");
    g->SetCells(1, 50, "b");
    EXPECT_EQ(g->StoredCellCount(), 2);
    // Storing an empty text removes the cell. Once the second of the two is gone the row itself
    // must count as having no data.
    g->SetCells(3, 50, "");
    g->SetCells(1, 50, "");
    EXPECT_EQ(g->StoredCellCount(), 0);
    EXPECT_FALSE(g->StoredRowHasData(50));
}

// A row written whole holds what the same texts written cell by cell give: empty texts store
// nothing, a row already holding cells keeps its objects, and a column's footer total counts the
// new texts rather than keeping the total from before.
TEST(StringGrid, RowsWrittenWholeMatchCellByCell)
{
    auto whole = makeGrid(5, 6);
    auto byCell = makeGrid(5, 6);
    for (auto* g : {whole.get(), byCell.get()}) {
        // Only a numeric column has a footer total, so column 2 is made a quantity with two
        // decimals. The 7 in row 4 is later overwritten, which makes a total that was not counted
        // again show up.
        TGridCol* col = g->GridCols()->Items(2);
        col->SetDataTypePro(dpQuantity);
        col->SetDataDec(2);
        g->SetCells(2, 4, "7");
        EXPECT_FALSE(g->GetColSumText(2).isEmpty());   // the total is counted before the rows come
    }
    const QString before = whole->GetColSumText(2);
    QObject marker;
    // The object sits on a cell of row 4 before that row is written whole, so SetRowTexts has to
    // change the text around it without dropping it.
    whole->SetObjects(1, 4, &marker);
    byCell->SetObjects(1, 4, &marker);
    // These go to rows 1 to 4. Column 2 receives 1.5 in row 1 and 2 in row 4, where the 7 was, so
    // its total falls from 7 to 3.5. Rows 2 and 3 cover an empty list and a list of empty texts.
    const std::vector<std::vector<QString>> rows = {{"1", "", "1.5", "", ""}, {}, {"", "", "", "", ""}, {"4", "x", "2", "", "e"}};
    for (size_t r = 0; r < rows.size(); ++r) {
        // A copy is handed over because the loop below still reads rows[r].
        whole->SetRowTexts(int(r) + 1, std::vector<QString>(rows[r]));
        for (size_t c = 0; c < rows[r].size(); ++c)
            byCell->SetCells(int(c), int(r) + 1, rows[r][c]);
    }
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(whole->GetCells(c, r), byCell->GetCells(c, r)) << r << "," << c;
    EXPECT_EQ(whole->StoredCellCount(), byCell->StoredCellCount());
    EXPECT_FALSE(whole->StoredRowHasData(3));
    EXPECT_EQ(whole->GetObjects(1, 4), &marker);
    EXPECT_EQ(whole->GetColSumText(2), byCell->GetColSumText(2));
    EXPECT_NE(whole->GetColSumText(2), before);
}

// A row's tag (the identity the filter follows) lives with the row, with or without cells: it
// moves with inserts, deletions and sorts, survives a whole row written over it, and a row left
// with neither cells nor tag holds nothing.
TEST(StringGrid, RowTagsTravelWithTheirRows)
{
    auto g = makeGrid(3, 7);
    g->SetRowTag(2, 7);                  // a tag alone
    g->SetCells(1, 3, "x");
    g->SetRowTag(3, 9);
    // Tag 0 means no tag, so setting it is how a tag is removed.
    g->SetRowTag(3, 0);                  // the cells stay
    g->SetRowTag(4, 5);
    g->SetRowTag(4, 0);                  // nothing left
    g->SetRowTexts(5, {"", "c", "3"});
    g->SetRowTag(5, 11);
    EXPECT_EQ(g->RowTag(2), 7);
    EXPECT_FALSE(g->StoredRowHasData(2));
    g->SetRowTexts(2, {"", "b", "2"}); // written over the tag
    const struct
    {
        int row, tag;
        const char* text;
        bool data;
    } before[] = {{1, 0, "", false}, {2, 7, "b", true}, {3, 0, "x", true}, {4, 0, "", false}, {5, 11, "c", true}, {6, 0, "", false}};
    for (const auto& k : before) {
        EXPECT_EQ(g->RowTag(k.row), k.tag) << k.row;
        EXPECT_EQ(g->GetCells(1, k.row), k.text) << k.row;
        EXPECT_EQ(g->StoredRowHasData(k.row), k.data) << k.row;
    }
    // The cells are b and 2, x, c and 3. Tags are not counted, and neither are the empty texts at
    // the start of the whole rows.
    EXPECT_EQ(g->StoredCellCount(), 5);
    // Row 1 is empty, yet deleting it still moves the rows below up by one: tag 7 goes from row 2
    // to 1 and tag 11 from 5 to 4.
    g->DeleteRow(1);
    EXPECT_EQ(g->RowTag(1), 7);
    EXPECT_EQ(g->GetCells(1, 1), "b");
    EXPECT_EQ(g->RowTag(4), 11);
    // The insertion undoes the shift, and the new row must start without the tag of the row it
    // pushed down.
    g->InsertRow(1);
    EXPECT_EQ(g->RowTag(1), 0);
    EXPECT_FALSE(g->StoredRowHasData(1));
    EXPECT_EQ(g->RowTag(2), 7);
    EXPECT_EQ(g->RowTag(5), 11);
    EXPECT_EQ(g->GetCells(2, 5), "3");
    // Sorted by the numbers: c (tag 11) before b (tag 7), the tagless row between, then the rest.
    auto s = makeGrid(3, 5);
    s->SetRowTexts(1, {"", "b", "20"});
    s->SetRowTag(1, 7);
    s->SetRowTexts(2, {"", "x", "15"});
    s->SetRowTexts(3, {"", "c", "3"});
    s->SetRowTag(3, 11);
    // The style is set explicitly because column 2 has no number type. By number the order is 3,
    // 15, 20; as texts 15 and 20 would come before 3.
    s->SortOptions.SortStyle = ssNumeric;
    s->SortByCol(2);
    EXPECT_EQ(column(*s, 1), QStringList({"c", "x", "b", ""}));
    EXPECT_EQ(s->RowTag(1), 11);
    EXPECT_EQ(s->RowTag(2), 0);
    EXPECT_EQ(s->RowTag(3), 7);
}

TEST(StringGrid, DeleteRow)
{
    auto g = makeGrid(3, 5);
    fillColumn(*g, 1, {"r1", "r2", "r3", "r4"});
    g->SetRowColor(3, Qt::red);
    // The focused row is the one deleted. The focus keeps its position, so Row() stays 2 and now
    // stands on r3.
    g->FocusCell(1, 2, true);
    EXPECT_TRUE(g->DeleteRow(2));
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(column(*g, 1), QStringList({"r1", "r3", "r4"}));
    EXPECT_EQ(g->GetRowColor(2), QColor(Qt::red)); // the colour went up with its row

    // A grid keeps at least one data row. Deleting the last one only empties it, and the result is
    // false because no row went away.
    auto two = makeGrid(3, 2);
    two->SetCells(1, 1, "only");
    EXPECT_FALSE(two->DeleteRow(1));
    EXPECT_EQ(two->RowCount(), 2);
    EXPECT_EQ(two->GetCells(1, 1), "");
}

TEST(StringGrid, DeleteRowRefusesTheHeaderRow)
{
    // Both the header and a negative row must be refused before anything changes: caption, column
    // type, row count and the first data cell are all checked afterwards.
    for (int row : {0, -1}) {
        auto g = makeGrid(3, 5);
        g->GridCols()->Items(1)->SetCaption("数量");
        g->GridCols()->Items(1)->SetDataTypePro(dpQuantity);
        g->SetCells(1, 1, "5");
        EXPECT_FALSE(g->DeleteRow(row));
        EXPECT_EQ(g->GridCols()->Items(1)->Caption(), "数量");
        EXPECT_EQ(g->GridCols()->Items(1)->DataTypePro(), dpQuantity);
        EXPECT_EQ(g->RowCount(), 5);
        EXPECT_EQ(g->GetCells(1, 1), "5");
    }
}

TEST(StringGrid, VetoesKeepTheGrid)
{
    auto g = makeGrid(3, 4);
    g->SetCells(1, 2, "keep");
    // The handlers receive the flag by reference; clearing it makes the call return false and
    // leaves the rows as they are.
    g->OnRowDeleting = [](int, bool& can) { can = false; };
    g->OnRowAdding = [](int, bool& can) { can = false; };
    EXPECT_FALSE(g->DeleteRow(2));
    EXPECT_FALSE(g->InsertRow(2));
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->GetCells(1, 2), "keep");
}

TEST(StringGrid, InsertRowMovesTheNewRowAndTheLinkedGrid)
{
    auto g = makeGrid(3, 4);
    g->SetCreateLinkGrid(true);
    fillColumn(*g, 1, {"a", "b", "c"});
    // The linked grid has its own text beside row b, so the insertion shows whether both grids
    // shift together: row 2 must become row 3 in each.
    g->LinkGrid()->SetCells(0, 2, "hidden-b");
    EXPECT_TRUE(g->InsertRow(2));
    EXPECT_EQ(g->RowCount(), 5);
    EXPECT_EQ(g->LinkGrid()->RowCount(), 5);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(column(*g, 1), QStringList({"a", "", "b", "c"}));
    EXPECT_EQ(g->LinkGrid()->GetCells(0, 3), "hidden-b");
    // Row 0 cannot push the header down, so the new row is appended instead: five rows become six
    // and the current row is the last, 5.
    EXPECT_TRUE(g->InsertRow(0));
    EXPECT_EQ(g->Row(), 5);
}

TEST(StringGrid, ClearDataKeepsHeadersAndEmptiesTheLinkedGrid)
{
    auto g = makeGrid(3, 4);
    g->SetCreateLinkGrid(true);
    // The linked grid comes with a fixed name, tag and ten columns of its own, whatever the size
    // of the main grid.
    EXPECT_EQ(g->LinkGrid()->Name, "LinkGrid");
    EXPECT_EQ(g->LinkGrid()->ColCount(), 10);
    EXPECT_EQ(g->LinkGrid()->Tag, 99);
    g->GridCols()->Items(1)->SetCaption("名称");
    g->SetColWidths(1, 120);
    fillColumn(*g, 1, {"a", "b", "c"});
    g->LinkGrid()->SetCells(5, 2, "v");
    // Only the texts below the header go, in both grids. Captions, widths and the row count belong
    // to the layout and stay.
    g->ClearData();
    EXPECT_EQ(column(*g, 1), QStringList({"", "", ""}));
    EXPECT_EQ(g->LinkGrid()->GetCells(5, 2), "");
    EXPECT_EQ(g->GridCols()->Items(1)->Caption(), "名称");
    EXPECT_EQ(g->ColWidths(1), 120);
    EXPECT_EQ(g->RowCount(), 4);
}

TEST(StringGrid, RowViews)
{
    auto g = makeGrid(5, 4);
    g->SetCells(0, 2, "a");
    g->SetCells(1, 2, "b");
    // Add uses the next position after the filled cells: a and b take 0 and 1, so c goes to 2 and
    // that index is returned.
    EXPECT_EQ(g->GetRows(2)->Add("c"), 2);
    EXPECT_EQ(g->GetCells(2, 2), "c");
    // A view's length is that of the grid, not the number of texts in it: five columns for a row,
    // four rows for a column, header included.
    EXPECT_EQ(g->GetRows(2)->Count(), 5);
    EXPECT_EQ(g->GetCols(1)->Count(), 4);
    try {
        // The grid's shape cannot be changed through a view. ADD_FAILURE catches the case where
        // Insert returns without raising.
        g->GetRows(2)->Insert(0, "x");
        ADD_FAILURE();
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot insert or delete rows from grid");
    }
    g->GetRows(2)->Clear();
    EXPECT_TRUE(g->IsRowEmpty(2));
    g->SetRows(3, {"x", "y"});
    // The texts fill the row from position 0, so y is in column 1. The search is case sensitive
    // and gives -1 when nothing matches.
    EXPECT_EQ(g->LocateRow(1, "y"), 3);
    EXPECT_EQ(g->LocateRow(1, "Y"), -1);
}

TEST(StringGrid, FillFromDataSet)
{
    auto g = makeGrid(3, 2);
    // Columns are matched to fields by FieldName; column 0 has none and takes no part.
    g->GridCols()->Items(1)->FieldName = "name";
    g->GridCols()->Items(2)->FieldName = "qty";
    TClientDataSet ds;
    ds.AddFieldDef("name", ftString, 20);
    ds.AddFieldDef("qty", ftInteger);
    ds.CreateDataSet();
    ds.AppendRecord({"甲", 1});
    // A null value must come out as an empty text, not as 0.
    ds.AppendRecord({"乙", QVariant()});
    ds.AppendRecord({"丙", 3});
    EXPECT_FALSE(g->FillFromDataSet());
    g->DataSet = &ds;
    EXPECT_TRUE(g->FillFromDataSet());
    // The fill sets the row count itself: three records and the header make 4, from the 2 the grid
    // began with.
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(column(*g, 1), QStringList({"甲", "乙", "丙"}));
    EXPECT_EQ(column(*g, 2), QStringList({"1", "", "3"}));
}

// The column type picks the comparison: 9, 10, 100 as quantities but 10, 100, 9 as strings. Dates
// are compared by day, so 2024-1-15 comes before 2024-03-01 although its text would sort after it.
TEST(StringGrid, SortingByTheColumnType)
{
    struct Case { TDataTypePro type; QStringList in; TSortDirection dir; QStringList want; };
    const Case cases[] = {
        {dpQuantity, {"10", "9", "100"}, sdAscending, {"9", "10", "100"}},
        {dpQuantity, {"10", "9", "100"}, sdDescending, {"100", "10", "9"}},
        {dpString, {"10", "9", "100"}, sdAscending, {"10", "100", "9"}},
        {dpDate, {"2024-03-01", "2023-12-31", "2024-1-15"}, sdAscending, {"2023-12-31", "2024-1-15", "2024-03-01"}},
        {dpString, {"b", "", "a"}, sdAscending, {"", "a", "b"}},
        // the Chinese code page orders these by their reading: an, bei, chang
        {dpString, {"长", "北", "安"}, sdAscending, {"安", "北", "长"}},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(3, int(c.in.size()) + 1);
        g->GridCols()->Items(1)->SetDataTypePro(c.type);
        for (int i = 0; i < c.in.size(); ++i) {
            // Column 0 gets a text in each row because sorting stops at the first empty row;
            // without it the case with an empty key would end there.
            g->SetCells(0, i + 1, QString::number(i));
            g->SetCells(1, i + 1, c.in.at(i));
        }
        g->SortOptions.SortDirection = c.dir;
        g->SortByCol(1);
        EXPECT_EQ(column(*g, 1), c.want);
    }
}

TEST(StringGrid, SortingIsStableAndCarriesTheRow)
{
    for (TSortDirection dir : {sdAscending, sdDescending}) {
        auto g = makeGrid(3, 6);
        g->SetCreateLinkGrid(true);
        // The keys abc, ABC and abc are equal because case is ignored. Their rows 1, 3, 5 must
        // keep that order in both directions, so descending is not simply the ascending result
        // reversed.
        const QStringList keys{"abc", "b", "ABC", "a", "abc"};
        for (int i = 0; i < keys.size(); ++i) {
            g->SetCells(1, i + 1, keys.at(i));
            g->SetCells(2, i + 1, QString::number(i + 1));
            // Each linked row carries the number of its main row, so after the sort any row whose
            // linked partner did not travel with it shows a different number.
            g->LinkGrid()->SetCells(0, i + 1, "h" + QString::number(i + 1));
        }
        g->SetRowColor(3, Qt::red);
        g->FocusCell(1, 4, true);
        g->SortOptions.SortDirection = dir;
        g->SortByCol(1);
        const QStringList want = dir == sdAscending ? QStringList({"4", "1", "3", "5", "2"})
                                                    : QStringList({"2", "1", "3", "5", "4"});
        EXPECT_EQ(column(*g, 2), want);
        for (int r = 1; r < 6; ++r)
            EXPECT_EQ(g->LinkGrid()->GetCells(0, r), "h" + g->GetCells(2, r));
        const int redRow = g->LocateRow(2, "3");
        EXPECT_EQ(g->GetRowColor(redRow), QColor(Qt::red));
        // The focus keeps its position, row 4, and does not follow the record that was there.
        EXPECT_EQ(g->Row(), 4);
        EXPECT_EQ(g->SortedCol(), 1);
    }
}

TEST(StringGrid, SortingStopsAtTheFirstEmptyRow)
{
    auto g = makeGrid(3, 7);
    fillColumn(*g, 1, {"c", "a", "b", "", "z", "y"});
    // Column 0 is empty in row 4 too, which makes that row wholly empty. Rows 1 to 3 are sorted; z
    // and y below the gap keep their order.
    fillColumn(*g, 0, {"1", "2", "3", "", "5", "6"});
    EXPECT_EQ(g->GetSortRowCount(1), 3);
    g->SortByCol(1);
    EXPECT_EQ(column(*g, 1), QStringList({"a", "b", "c", "", "z", "y"}));
}

TEST(StringGrid, HeaderClicksAlternateTheDirection)
{
    auto g = makeGrid(3, 4);
    g->GridCols()->Items(1)->SetDataTypePro(dpInteger);
    fillColumn(*g, 1, {"2", "3", "1"});
    // The sort column starts at 0, so a first click on column 1 counts as a new column and sorts
    // ascending. A second click on the same column turns the direction round.
    g->HeaderClickSort(1);
    EXPECT_EQ(column(*g, 1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g->SortMarkDirection(), sdAscending);
    g->HeaderClickSort(1);
    EXPECT_EQ(column(*g, 1), QStringList({"3", "2", "1"}));
    g->HeaderClickSort(2);
    EXPECT_EQ(g->SortOptions.SortDirection, sdAscending);
    auto fresh = makeGrid(3, 4);
    fresh->HeaderClickSort(0); // SortCol starts at 0 ascending: the first click sorts descending
    EXPECT_EQ(fresh->SortOptions.SortDirection, sdDescending);
}

TEST(StringGrid, SecondaryKeysAndAutomaticStyle)
{
    auto g = makeGrid(3, 5);
    fillColumn(*g, 1, {"b", "a", "b", "a"});
    fillColumn(*g, 2, {"2", "10", "1", "9"});
    g->SortOptions.SortStyle = ssAutomatic;
    // SecondaryIndex names the column that settles ties. Both a rows come first, ordered 9, 10,
    // then the b rows, ordered 1, 2; 9 before 10 shows that the automatic style compared numbers.
    g->SortOptions.SecondaryIndex = "2";
    g->SortByCol(1);
    EXPECT_EQ(column(*g, 2), QStringList({"9", "10", "1", "2"}));
}

TEST(StringGrid, DisplayTextWritesFormattedNumbersBack)
{
    auto g = makeGrid(4, 4);
    TGridCol* price = g->GridCols()->Items(1);
    price->SetDataTypePro(dpPrice);
    price->SetDataDec(2);
    g->SetCells(1, 1, "3.14159");
    g->SetCells(1, 2, "0");
    // DisplayText is more than a read: the text rounded to two decimals replaces the stored
    // 3.14159. A zero is only shown blank, and the cell keeps its 0.
    EXPECT_EQ(g->DisplayText(1, 1), "3.14");
    EXPECT_EQ(g->GetCells(1, 1), "3.14");
    EXPECT_EQ(g->DisplayText(1, 2), "");
    EXPECT_EQ(g->GetCells(1, 2), "0");
    price->ShowZero = true;
    EXPECT_EQ(g->DisplayText(1, 2), "0");
    g->GridCols()->Items(2)->SetDataTypePro(dpOrderNo);
    g->SetCells(2, 3, "whatever");
    // An order number column shows the row's own number and ignores the text stored in the cell.
    EXPECT_EQ(g->DisplayText(2, 3), "3");
}

TEST(StringGrid, InitColumnsWithCaptionsOnly)
{
    auto g = makeGrid(2, 3);
    g->InitColumns(4, {}, {"", "名称", "数量", "金额"});
    EXPECT_EQ(g->ColCount(), 4);
    EXPECT_EQ(g->GridCols()->Items(2)->Caption(), "数量");
    EXPECT_FALSE(g->GridCols()->Items(2)->IsSystemID);
    // The last list says which columns show. The 0 hides ID 2, which moves behind the visible
    // columns to position 3 and gets a negative width.
    g->InitColumns(4, {"", "n", "q", "m"}, {}, {}, {1, 1, 0, 1});
    EXPECT_EQ(g->IndexOfColID(2), 3);
    EXPECT_LT(g->ColWidths(3), 0);
}
