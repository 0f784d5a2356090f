// The grid engine without a window: construction, counts and their errors, options,
// navigation keys, row marks, column moves with regrouping, hiding, fixing, number
// display and footer totals, header groups, typed-key filtering, date cells.
#include "uStringExGridCore.h"

#include "PrintQt.h"
#include "uGridFilter.h"
#include <gtest/gtest.h>

namespace {

// A grid of n columns and rows data rows with the given captions.
std::unique_ptr<TStringExGridCore> makeGrid(int cols, int rows, const QStringList& captions = {})
{
    auto g = std::make_unique<TStringExGridCore>();
    g->SetColCount(cols);
    // The count includes the fixed header row, so makeGrid(6, 5) has its data in rows 1 to 4 and
    // row 0 holds the captions.
    g->SetRowCount(rows);
    // Captions go to positions from 0 on. The list may be shorter than cols, and the remaining
    // columns keep the caption they were made with.
    for (int i = 0; i < captions.size(); ++i)
        g->GridCols()->Items(i)->SetCaption(captions.at(i));
    // With the default column width of 64, ten columns take about 640 pixels. A client area 2000
    // wide therefore shows them all, and no test scrolls sideways unless it sets a smaller size
    // itself.
    g->SetClientSize(2000, 600);
    return g;
}

// Lists the column identities from left to right. ColIndex travels with a column while its
// position changes, so an untouched grid gives 0,1,2 and so on, and any other order shows which
// column went where.
QStringList idsInOrder(const TExGridCore& g)
{
    QStringList out;
    for (int i = 0; i < g.ColCount(); ++i)
        out << QString::number(g.GridCols()->Items(i)->ColIndex);
    return out;
}

} // namespace

TEST(GridEngine, NewGridHasItsDefaults)
{
    TStringExGridCore g;
    EXPECT_EQ(g.ColCount(), 2);
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.FixedCols(), 1);
    EXPECT_EQ(g.FixedRows(), 1);
    EXPECT_EQ(g.GridCols()->Count(), 2);
    EXPECT_EQ(g.HeaderHeight(), 18);
    EXPECT_EQ(g.DefaultRowHeight(), 18);
    // The current cell starts at the first cell past the fixed column and the fixed row.
    EXPECT_EQ(g.Col(), 1);
    EXPECT_EQ(g.Row(), 1);
    EXPECT_TRUE(g.Options() & goEditing);
    EXPECT_FALSE(g.HasColWidthTable());
}

// Each case gets a fresh grid of 2 columns and 5 rows, so an index of 2 for a column or 9 for a
// row is already outside. Five fixed rows break two rules at once, and the expected message shows
// that the comparison with the row count comes before the 0 or 1 rule.
TEST(GridEngine, BadCountsRaiseAndKeepTheState)
{
    struct Case { std::function<void(TExGridCore&)> act; QString message; };
    const Case cases[] = {
        {[](TExGridCore& g) { g.SetFixedRows(2); }, "固定行数暂时只支持 0 或 1 ！"},
        {[](TExGridCore& g) { g.SetFixedRows(-1); }, "Grid index out of range"},
        {[](TExGridCore& g) { g.SetFixedRows(5); }, "Fixed row count must be less than row count"},
        {[](TExGridCore& g) { g.SetFixedCols(2); }, "Fixed column count must be less than column count"},
        {[](TExGridCore& g) { g.SetColWidths(2, 10); }, "Grid index out of range"},
        {[](TExGridCore& g) { g.MoveCurrent(0, 9, true, true); }, "Grid index out of range"},
    };
    for (const auto& c : cases) {
        TStringExGridCore g;
        try {
            c.act(g);
            ADD_FAILURE() << "no exception for " << c.message.toStdString();
        } catch (const EInvalidGridOperation& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Checked after the exception: a refused call must leave both fixed counts at their
        // defaults, which means validating before assigning.
        EXPECT_EQ(g.FixedRows(), 1);
        EXPECT_EQ(g.FixedCols(), 1);
    }
}

// Going from 10 to 6 columns drops items 6 to 9. Growing again creates them afresh, named by
// position ("GridCol6" to "GridCol9") and with a data width of 6.
TEST(GridEngine, ShrinkingColCountDestroysTheLastItemsAndGrowingNamesNewOnes)
{
    auto g = makeGrid(10, 5);
    g->SetColCount(6);
    EXPECT_EQ(g->GridCols()->Count(), 6);
    g->SetColCount(10);
    for (int i = 6; i < 10; ++i) {
        EXPECT_EQ(g->GridCols()->Items(i)->ColName, "GridCol" + QString::number(i));
        EXPECT_EQ(g->GridCols()->Items(i)->DataWidth(), 6);
    }
}

// Options depend on one another, so what is read back can differ from what was set. Row select
// drops goAlwaysShowEditor, goAlwaysShowEditor drops goDrawFocusSelected, and without
// goAlwaysShowEditor the flag goDrawFocusSelected is added even when nobody asked for it.
TEST(GridEngine, OptionsRules)
{
    struct Case { TGridOptions set; TGridOptions mustHave; TGridOptions mustLack; };
    const Case cases[] = {
        {goRowSelect | goAlwaysShowEditor, goRowSelect, goAlwaysShowEditor},
        {goAlwaysShowEditor | goEditing, goAlwaysShowEditor, goDrawFocusSelected},
        {goEditing, goDrawFocusSelected, {}},
    };
    for (const auto& c : cases) {
        TStringExGridCore g;
        g.SetOptions(c.set);
        // Compared with the whole mask, not just tested for non-zero, so that a mask of several
        // flags would need all of them present.
        EXPECT_EQ(g.Options() & c.mustHave, c.mustHave);
        EXPECT_EQ(g.Options() & c.mustLack, TGridOptions());
    }
    auto g = makeGrid(3, 5);
    // Switching on the marking of several rows marks the current row, here row 1, straight away.
    g->SetOptions(g->Options() | goMoreRowSelect);
    EXPECT_TRUE(g->GetRowSelected(1));
}

TEST(GridEngine, LookWritersKeepTheirRules)
{
    TStringExGridCore g;
    // The border thickness does not take the value given: 4 reads back as 1.
    g.SetCtl3DThickNess(4);
    EXPECT_EQ(g.Ctl3DThickNess(), 1);
    // The returned pointer gives access to the row's own font, so a change made through it is seen
    // by the next GetRowFont for that row.
    QFont* f = g.GetRowFont(3);
    f->setBold(true);
    EXPECT_TRUE(g.GetRowFont(3)->bold());
    QFont bigger = g.Font();
    bigger.setPointSize(20);
    // A new grid font replaces the row fonts as well: row 3 loses its bold and takes size 20. The
    // row font is fetched again afterwards and the earlier pointer is not used any more.
    g.SetGridFont(bigger);
    EXPECT_FALSE(g.GetRowFont(3)->bold());
    EXPECT_EQ(g.GetRowFont(3)->pointSize(), 20);
    // A column without a colour of its own reports the grid's colour, and follows it when that
    // changes.
    EXPECT_EQ(g.GetColColor(1), g.Color());
    g.SetColor(Qt::yellow);
    EXPECT_EQ(g.GetColColor(1), QColor(Qt::yellow));
    // The calls do not nest: after two BeginUpdate a single EndUpdate enables the grid again.
    g.BeginUpdate();
    g.BeginUpdate();
    EXPECT_FALSE(g.Enabled());
    g.EndUpdate();
    EXPECT_TRUE(g.Enabled());
    g.SetReadOnly(true);
    EXPECT_FALSE(g.Options() & goEditing);
    // Read-only outranks SetEditable. The editing flag stays off until read-only is lifted, and
    // then it is back without a further call.
    g.SetEditable(true);
    EXPECT_FALSE(g.Options() & goEditing);
    g.SetReadOnly(false);
    EXPECT_TRUE(g.Options() & goEditing);
}

// Each case starts a fresh grid at (col, row), sends one key and compares the cell it ends on.
// With one fixed column and one fixed row, the smallest position reached is column 1, row 1.
TEST(GridEngine, NavigationKeys)
{
    // 6 columns, the last two hidden; 4 data rows.
    struct Case { int col, row; int key; Qt::KeyboardModifiers mods; int wantCol, wantRow; bool tabs; };
    const Case cases[] = {
        {3, 1, Qt::Key_Tab, Qt::NoModifier, 1, 2, true},       // last visible column → next row
        {3, 4, Qt::Key_Tab, Qt::NoModifier, 1, 1, true},       // last row → first data row
        {1, 2, Qt::Key_Tab, Qt::ShiftModifier, 3, 1, true},    // before FixedCols → last visible of previous row
        {1, 1, Qt::Key_Tab, Qt::ShiftModifier, 3, 4, true},    // before the first data row → last row
        {2, 2, Qt::Key_Down, Qt::NoModifier, 2, 3, false},
        {2, 1, Qt::Key_Up, Qt::NoModifier, 2, 1, false},       // not above the first data row
        {3, 2, Qt::Key_Right, Qt::NoModifier, 3, 2, false},    // a hidden column is refused
        {3, 2, Qt::Key_Home, Qt::NoModifier, 1, 2, false},
        {2, 3, Qt::Key_Home, Qt::ControlModifier, 1, 1, false},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(6, 5);
        // Hiding moves a column to the end and the next one slides into its place, so the same
        // position is given twice: the first call hides column 4, the second the former column 5.
        // Column 3 is then the last visible one.
        g->HideColumn(4);
        g->HideColumn(4);
        g->FocusCell(c.col, c.row, true);
        // Tab moves between cells with goTabs set. The arrow and Home cases run without it, which
        // shows that they do not depend on the option.
        if (c.tabs)
            g->SetOptions(g->Options() | goTabs);
        g->KeyDown(c.key, c.mods);
        EXPECT_EQ(g->Col(), c.wantCol) << "key " << c.key << " from " << c.col << "," << c.row;
        EXPECT_EQ(g->Row(), c.wantRow) << "key " << c.key << " from " << c.col << "," << c.row;
    }
}

// With columns 1 and 2 read-only, Enter goes from column 3 to 4 in row 1, and then to column 3 of
// row 2, because the search for the next row's start skips both read-only columns.
TEST(GridEngine, EnterWithAutoNextSkipsReadOnlyColumnsAndWraps)
{
    auto g = makeGrid(5, 3);
    g->AutoNext = true;
    g->GridCols()->Items(2)->SetReadOnly(true);
    g->GridCols()->Items(1)->SetReadOnly(true);
    g->FocusCell(3, 1, true);
    QChar enter(u'\r');
    g->KeyPress(enter);
    EXPECT_EQ(g->Col(), 4);
    // Set again before each press, so that the grid receives a carriage return whatever the
    // previous call left in the variable.
    enter = u'\r';
    g->KeyPress(enter);
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Col(), 3); // first column from FixedCols that is not read-only
    // On the last row past the last column the key goes on: it switches the editor.
    g->FocusCell(4, 2, true);
    // The editor has to be open beforehand, or finding it closed after the key would show nothing.
    // Cell (4, 2) is the last column of the last row, so there is no cell to move on to.
    g->ShowEditor();
    enter = u'\r';
    g->KeyPress(enter);
    EXPECT_EQ(g->Col(), 4);
    EXPECT_FALSE(g->EditorMode());
}

TEST(GridEngine, MarksFollowTheSelectionAndToggle)
{
    auto g = makeGrid(3, 12);
    // goEditing is taken out and the two marking options put in. The constant is wrapped in
    // TGridOptions so that the complement is formed on the flag set.
    g->SetOptions((g->Options() & ~TGridOptions(goEditing)) | goMoreRowSelect | goRangeSelect);
    // This mark on row 4 must be gone after the move to row 7, since a plain move of the current
    // cell leaves that one row marked.
    g->SetRowSelected(4, true);
    g->FocusCell(1, 7, true);
    for (int r = 1; r < 12; ++r)
        EXPECT_EQ(g->GetRowSelected(r), r == 7) << r;
    // Moving the anchor leaves the current row at 7, and the marks cover the rows between the two:
    // 7, 8 and 9.
    g->MoveAnchor(1, 9);
    for (int r = 1; r < 12; ++r)
        EXPECT_EQ(g->GetRowSelected(r), r >= 7 && r <= 9) << r;
}

// Cells can be reached by identity or by position. After the move from position 7 to 2, identity 7
// and position 2 name the same cell, and the columns formerly at 2 to 6 have each shifted right by
// one.
TEST(GridEngine, MovingAColumnCarriesItsIdentityAndCells)
{
    auto g = makeGrid(10, 4);
    g->SetCellByColID(7, 2, "seven");
    g->MoveColumn(7, 2);
    EXPECT_EQ(g->IndexOfColID(7), 2);
    EXPECT_EQ(g->GetCellByColID(7, 2), "seven");
    EXPECT_EQ(g->GetCells(2, 2), "seven");
    EXPECT_EQ(idsInOrder(*g).join(','), "0,1,7,2,3,4,5,6,8,9");
}

// The text before the bar is the upper caption shared by a group. Moving 3 to 5 alone would give
// 0,1,2,4,5,3, and regrouping then brings column 2 next to 3, giving 0,1,4,5,2,3. Moving 3 to 1
// gives 0,3,1,2,4,5 first and 0,3,2,1,4,5 after column 2 is pulled in.
TEST(GridEngine, MoveColumnWithRegroupGathersTheUpperCaption)
{
    struct Case { int from, to; QString want; };
    const QStringList caps{"序号", "名称", "单价|进价", "单价|售价", "数量", "金额"};
    const Case cases[] = {
        {3, 5, "0,1,4,5,2,3"}, // dragging 售价 right pulls 进价 along before it
        {3, 1, "0,3,2,1,4,5"}, // dragging 售价 left pulls 进价 in behind it
        {2, 0, "2,3,0,1,4,5"},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(6, 3, caps);
        g->MoveColumn(c.from, c.to, true);
        EXPECT_EQ(idsInOrder(*g).join(','), c.want) << c.from << "->" << c.to;
    }
}

// Hiding many columns at once leaves the grid as hiding them one after another does: the order,
// the widths kept for showing again, the cells under their columns, the current cell.
TEST(GridEngine, HidingColumnsAtOnceMatchesHidingThemInTurn)
{
    struct Case
    {
        std::vector<int> ids;   // column ids to hide, in this order
        int hiddenFirst;        // a column hidden before (-1 none)
    } cases[] = {
        {{3, 5, 1}, -1},
        {{1, 2}, 7},
        {{6}, -1},
        {{0, 4, 4, 9}, 2},   // the fixed column and a repeat change nothing
        {{8, 1, 2, 3, 5, 6, 7, 4}, -1},
    };
    // The grid "one" hides the columns singly and serves as the reference, while "all" hides them
    // in one call. Both are prepared in the same way.
    for (const Case& c : cases) {
        auto one = makeGrid(10, 4), all = makeGrid(10, 4);
        for (auto* g : {one.get(), all.get()}) {
            for (int col = 0; col < 10; ++col) {
                // Each column gets a width of its own (40 to 49) and texts naming its column and
                // row, so a width or cell that ends up under the wrong column is noticed.
                g->SetColWidths(col, 40 + col);
                for (int row = 1; row < 4; ++row)
                    g->SetCells(col, row, QStringLiteral("%1/%2").arg(col).arg(row));
            }
            if (c.hiddenFirst >= 0)
                g->HideColumn(g->IndexOfColID(c.hiddenFirst));
            // The current cell stands on identity 6, which some cases hide and others merely
            // shift, so the comparison of Col() covers both.
            g->FocusCell(g->IndexOfColID(6), 2, true);
        }
        std::vector<int> positions;
        for (int id : c.ids) {
            // Looked up anew for each column, because every hiding can shift the rest: once column
            // 3 is hidden, column 5 stands at position 4.
            const int p = one->IndexOfColID(id);
            positions.push_back(p);
            one->HideColumn(p);
        }
        // The positions as they were before any column moved.
        std::vector<int> before;
        for (int id : c.ids)
            before.push_back(all->IndexOfColID(id));
        // Takes positions that all refer to the order before the call, unlike the loop above. For
        // the first case that is 3, 5, 1.
        all->HideColumns(before);
        const std::string at = QStringLiteral("hiding %1").arg(c.ids.front()).toStdString();
        EXPECT_EQ(idsInOrder(*all), idsInOrder(*one)) << at;
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(all->ColWidths(i), one->ColWidths(i)) << at << " col " << i;
            // A hidden column has the width -1, so the width needed for showing it again lives in
            // HiddenWidth and has to match separately.
            EXPECT_EQ(all->GridCols()->Items(i)->HiddenWidth, one->GridCols()->Items(i)->HiddenWidth) << at << " col " << i;
            for (int row = 1; row < 4; ++row)
                EXPECT_EQ(all->Cells(i, row), one->Cells(i, row)) << at << " col " << i;
        }
        EXPECT_EQ(all->Col(), one->Col()) << at;
        // Shown again, a column comes back with its width.
        all->ShowColumn(all->IndexOfColID(c.ids.back()));
        one->ShowColumn(one->IndexOfColID(c.ids.back()));
        EXPECT_EQ(idsInOrder(*all), idsInOrder(*one)) << at;
    }
}

TEST(GridEngine, HideShowFixUnfix)
{
    auto g = makeGrid(10, 3);
    g->HideColumn(0); // fixed: nothing
    EXPECT_EQ(g->ColWidths(0), 64);
    // Hiding sends column 3 to position 9 with width -1 and keeps its 64 in HiddenWidth. Showing
    // it must undo both, the position as well as the width.
    g->HideColumn(3);
    EXPECT_EQ(g->IndexOfColID(3), 9);
    EXPECT_EQ(g->ColWidths(9), -1);
    EXPECT_EQ(g->GridCols()->Items(9)->HiddenWidth, 64);
    g->ShowColumn(9);
    EXPECT_EQ(g->IndexOfColID(3), 3);
    EXPECT_GT(g->ColWidths(3), 0);

    // A visible column never goes behind the hidden ones.
    g->HideColumn(8);
    g->HideColumn(8);
    // Columns 8 and 9 are hidden, so position 7 is the last visible one, and the move to 9 stops
    // there.
    g->MoveColumn(1, 9);
    EXPECT_EQ(g->IndexOfColID(1), 7);
    EXPECT_LE(g->ColWidths(9), 0);

    auto f = makeGrid(6, 3);
    // Fixing moves the column to the end of the fixed block, here position 1, and raises FixedCols
    // to 2. Unfixing lowers the count and leaves the column where it is instead of returning it to
    // position 4.
    f->FixColumn(4);
    EXPECT_EQ(f->FixedCols(), 2);
    EXPECT_EQ(f->IndexOfColID(4), 1);
    f->UnfixColumn(1);
    EXPECT_EQ(f->FixedCols(), 1);
    EXPECT_EQ(f->IndexOfColID(4), 1); // the first scrollable column
}

TEST(GridEngine, NumberDisplayByKindAndDecimals)
{
    struct Case { TDataTypePro type; int dec; bool fix; QString in, out; };
    // Rounding works as on paper: 2.675 gives 2.68 although its binary value lies slightly lower,
    // and -0.125 gives -0.13, away from zero. Without fixed decimals trailing zeros go, so 1.004
    // becomes 1.00 and then 1. Text that is no number becomes 0, but an empty text stays empty and
    // a string column is left alone.
    const Case cases[] = {
        {dpQuantity, 2, false, "1.5", "1.5"},   {dpQuantity, 2, true, "1.5", "1.50"},
        {dpQuantity, 2, false, "- 3", "-3"},    {dpQuantity, 2, false, "abc", "0"},
        {dpQuantity, 2, false, "2.5E-9", "0"},  {dpQuantity, 2, false, "", ""},
        {dpQuantity, 2, false, "2.675", "2.68"}, {dpQuantity, 2, false, "1.004", "1"},
        {dpPrice, 4, false, "3.14159", "3.1416"}, {dpCurrency, 2, false, "-0.125", "-0.13"},
        {dpString, 2, false, "1.234567", "1.234567"},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(3, 3);
        TGridCol* col = g->GridCols()->Items(1);
        col->SetDataTypePro(c.type);
        col->SetDataDec(c.dec);
        g->SetFixQuantityDecimal(c.fix);
        EXPECT_EQ(g->FormatCellValue(1, c.in), c.out) << c.in.toStdString();
    }
    auto g = makeGrid(3, 3);
    g->GridCols()->Items(1)->SetDataTypePro(dpQuantity);
    // No decimals are set on the column here, so the grid-wide quantity setting applies: one
    // decimal turns 2.25 into 2.3, and the fixed radix point then shows 2 as 2.0.
    g->SetDecimalQTY(1);
    EXPECT_EQ(g->FormatCellValue(1, "2.25"), "2.3");
    g->SetFixedRadixPoint(true);
    EXPECT_EQ(g->FormatCellValue(1, "2"), "2.0");
}

// Each value is rounded to the column's decimals before adding: 1.234 counts as 1.23, and with 2
// this makes 3.23. Then 1.005 counts as 1.01, for a total of 4.24. A column without values shows
// an empty text, not a zero.
TEST(GridEngine, FooterTotalsRoundEachValueFirst)
{
    auto g = makeGrid(3, 4);
    TGridCol* col = g->GridCols()->Items(1);
    col->SetDataTypePro(dpQuantity);
    col->SetDataDec(2);
    EXPECT_EQ(g->GetColSumText(1), "");
    g->SetCells(1, 1, "1.234");
    g->SetCells(1, 3, "2");
    EXPECT_EQ(g->GetColSumText(1), "3.23");
    g->SetCells(1, 2, "1.005");
    EXPECT_EQ(g->GetColSumText(1), "4.24");
    // With this flag the footer shows the given text in place of the computed total.
    col->FixColSumValue = true;
    col->ColSumValue = "—";
    EXPECT_EQ(g->GetColSumText(1), "—");
    g->GridCols()->Items(2)->SetDataTypePro(dpPrice);
    g->SetCells(2, 1, "5");
    EXPECT_EQ(g->GetColSumText(2), ""); // prices are not added up
}

TEST(GridEngine, HeaderGroupsSpanNeighbouringColumns)
{
    auto g = makeGrid(4, 3, {"序号", "单价|进价", "单价|售价", "金额"});
    auto cells = g->HeaderCells();
    // Four columns give five cells, as the group adds one over its two members. The assertion
    // stops the test here if the count differs, since the lines below index into the list.
    ASSERT_EQ(cells.size(), 5u);
    const THeaderCell& group = cells[1];
    EXPECT_TRUE(group.Group);
    EXPECT_EQ(group.Text, "单价");
    EXPECT_EQ(group.Span, 2);
    // Two columns of 64 and the one-pixel line between them. The header height of 18 is halved: 9
    // for the group, with the lower cells starting at 10.
    EXPECT_EQ(group.Rect.width(), 64 + 64 + 1);
    EXPECT_EQ(group.Rect.height(), 9);
    EXPECT_EQ(cells[2].Text, "进价");
    EXPECT_EQ(cells[2].Rect.top(), 10);
    EXPECT_EQ(cells[3].Text, "售价");

    // With its neighbour hidden the group has one member left, so it becomes an ordinary cell of
    // full height, and the bar in its caption turns into a semicolon. The reference "group" must
    // not be used after the list is assigned again below.
    g->HideColumn(2);
    cells = g->HeaderCells();
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[1].Text, "单价;进价");
    EXPECT_EQ(cells[1].Rect.height(), 18);

    auto m = makeGrid(3, 3, {"序号", "金额;", "x"});
    m->GridCols()->Items(1)->SetControlType(ctCurrency);
    // The trailing semicolon of a money caption is dropped while the money drawing is off and kept
    // while it is on.
    m->CurrencyStyle()->SetDrawCurrency(false);
    EXPECT_EQ(m->HeaderCells()[1].Text, "金额");
    m->CurrencyStyle()->SetDrawCurrency(true);
    EXPECT_EQ(m->HeaderCells()[1].Text, "金额;");
}

// A null character in "want" means that the key is refused. A quantity takes one decimal point,
// and none when it has 0 decimals. A code column changes the key instead of refusing it, turning a
// into A.
TEST(GridEngine, TypedCharactersAreFilteredByTheColumnType)
{
    struct Case { TDataTypePro type; QString editorText; QChar typed; QChar want; int dec = 4; };
    const Case cases[] = {
        {dpQuantity, "", u'a', QChar()},     {dpQuantity, "12", u'.', u'.'}, {dpQuantity, "12.5", u'.', QChar()},
        {dpQuantity, "", u'.', QChar(), 0},  {dpQuantity, "3", u'*', u'*'},   {dpQuantity, "", u',', QChar()},
        {dpInteger, "", u'x', QChar()},      {dpInteger, "-", u'-', u'-'},
        {dpCode, "", u'a', u'A'},            {dpCode, "", u'_', u'_'},       {dpCode, "", u'#', QChar()},
        {dpDate, "", u'/', u'/'},            {dpDate, "", u' ', QChar()},    {dpDateTime, "", u' ', u' '},
        {dpDateTime, "", u':', u':'},        {dpString, "", u'#', u'#'},     {dpQuantity, "", QChar(u'汉'), QChar()},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(3, 3);
        TGridCol* col = g->GridCols()->Items(1);
        col->SetDataTypePro(c.type);
        if (IsNumberType(c.type))
            col->SetDataDec(c.dec);
        g->FocusCell(1, 1, true);
        QChar k = c.typed;
        // Digits and the minus sign are not handed to the filter here, so the dpInteger case with
        // a minus comes out as typed without a call.
        const bool passes = k == u'-' || (k >= u'0' && k <= u'9');
        if (!passes)
            g->FilterCellKey(k, c.editorText);
        EXPECT_EQ(k, c.want) << "type " << c.type << " key " << QString(c.typed).toStdString();
    }
}

TEST(GridEngine, DateCellsAreCleanedWhenLeft)
{
    struct Case { TDataTypePro type; QString in, out; };
    const Case cases[] = {
        {dpDate, "2024-13-45", ""},          {dpDate, "2024-1-5", "2024-01-05"},
        {dpDate, "", ""},                    {dpDateTime, "2024-1-5 3:04", "2024-01-05 03:04:00"},
        {dpDateMonth, "2024-1", "2024-1"},
    };
    for (const auto& c : cases) {
        auto g = makeGrid(3, 3);
        g->GridCols()->Items(1)->SetDataTypePro(c.type);
        g->FocusCell(1, 1, true);
        // The text is written as it stands while the cell is current, and the cleaning happens
        // when the focus moves to row 2. An impossible date is emptied, a short one is padded, and
        // a missing seconds part becomes 00. The month type keeps its text.
        g->SetCells(1, 1, c.in);
        g->FocusCell(1, 2, true);
        EXPECT_EQ(g->GetCells(1, 1), c.out) << c.in.toStdString();
    }
}

TEST(GridEngine, TimedScrollExtendsTheSelection)
{
    auto g = makeGrid(6, 40);
    // Smaller than the six columns and forty rows, so that the grid has something to scroll.
    g->SetClientSize(300, 200);
    g->FocusCell(2, 5, true);
    g->TimedScroll(8 | 2); // down and right
    EXPECT_EQ(g->Anchor().X, 3);
    EXPECT_EQ(g->Anchor().Y, 6);
    EXPECT_EQ(g->Selection(), (TGridRect{2, 5, 3, 6}));
    // Bits 1 and 4 move the opposite way, one cell in each direction per call: the anchor goes
    // from (3, 6) over (2, 5) to (1, 4). The current cell stays at (2, 5), and the selection is
    // given with its smaller corner first.
    g->TimedScroll(1 | 4);
    g->TimedScroll(1 | 4);
    EXPECT_EQ(g->Selection(), (TGridRect{1, 4, 2, 5}));
    // More steps than there are rows, to show that the anchor stops at the last row, 39, and the
    // view at its furthest top row.
    for (int i = 0; i < 50; ++i)
        g->TimedScroll(8);
    EXPECT_EQ(g->Anchor().Y, 39);
    EXPECT_EQ(g->TopRow(), g->MaxTopRow());
}

TEST(GridEngine, SizeAdjustmentsAndLimits)
{
    auto g = makeGrid(4, 10);
    g->SetRowHeights(5, 40);
    g->FocusCell(1, 6, true);
    // Inserts two rows at index 2. What belongs to later rows moves with them: the height set on
    // row 5 is found at 7, and the current row goes from 6 to 8. The negative count below reverses
    // this.
    g->AdjustSize(2, 2, true);
    EXPECT_EQ(g->RowCount(), 12);
    EXPECT_EQ(g->RowHeights(7), 40);
    EXPECT_EQ(g->Row(), 8);
    g->AdjustSize(2, -2, true);
    EXPECT_EQ(g->RowHeights(5), 40);
    EXPECT_EQ(g->Row(), 6);
    try {
        // Only rows 8 and 9 exist from index 8 on, so deleting five is refused and the count stays
        // at 10.
        g->AdjustSize(8, -5, true);
        ADD_FAILURE();
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.Message(), "Too many rows or columns deleted");
    }
    EXPECT_EQ(g->RowCount(), 10);
    try {
        g->SetRowCount(0x7FFFFFE);
        ADD_FAILURE();
    } catch (const EInvalidGridOperation& e) {
        EXPECT_EQ(e.Message(), "Grid too large for operation");
    }
    EXPECT_EQ(g->RowCount(), 10);
}

namespace {

// The grid's footer text as cents (thousands separators dropped).
qint64 footerCents(const QString& text)
{
    QString t = text;
    t.remove(u',');
    // Rounded, not cut off, because a product such as 0.29 * 100 lies just under 29 in binary. An
    // empty footer counts as zero.
    return t.isEmpty() ? 0 : qRound64(t.toDouble() * 100);
}

} // namespace

// Runs one grid through a chain of changes and asks for the footer after each, so every step
// starts from a total already given. That total is compared with the text of a new grid and with a
// sum in whole cents.
TEST(GridEngine, FooterTotalsKeptThroughChangesEqualAFullRecount)
{
    // Column 1 money at two decimals, column 2 a name to sort and filter by.
    auto g = makeGrid(3, 1, {"", "金额", "名称"});
    g->GridCols()->Items(1)->SetDataTypePro(dpCurrency);
    g->GridCols()->Items(1)->SetDataDec(2);
    // The exact total in cents of the money cells (written at two decimals at most).
    auto cents = [&] {
        qint64 sum = 0;
        for (int r = 1; r < g->RowCount(); ++r) {
            const QString t = g->Cells(1, r);
            if (!t.isEmpty())
                sum += qRound64(t.toDouble() * 100);
        }
        return sum;
    };
    // The total of a new grid holding the same cells: counted from nothing.
    auto recount = [&] {
        // Type and decimals must match those of the tested grid, or the two texts would differ in
        // format alone.
        auto f = makeGrid(3, g->RowCount());
        f->GridCols()->Items(1)->SetDataTypePro(dpCurrency);
        f->GridCols()->Items(1)->SetDataDec(2);
        for (int r = 1; r < g->RowCount(); ++r)
            f->SetCells(1, r, g->Cells(1, r));
        return f->GetColSumText(1);
    };
    enum Op { Edit, Insert, Delete, Sort, Filter, Unfilter, Move };
    struct Case
    {
        Op op;
        int row;
        const char* text;
    };
    // The steps build on one another, so a change to one alters what the later rows mean. After
    // the first four edits the total is 0.10 + 0.20 + 0.70 - 1.01 = -0.01, and the fifth edit
    // lifts it to 19999999.98.
    const Case cases[] = {
        {Insert, 1, ""},       {Edit, 1, "0.10"},    {Insert, 2, ""},     {Edit, 2, "0.20"},        {Insert, 3, ""},
        {Edit, 3, "0.70"},     {Insert, 4, ""},      {Edit, 4, "-1.01"},  {Insert, 5, ""},          {Edit, 5, "19999999.99"},
        {Edit, 2, "0.21"},     {Edit, 3, ""},        {Edit, 3, "3"},      {Edit, 1, "0.1"},         {Sort, 1, ""},
        {Edit, 4, "12.34"},    {Move, 1, ""},        {Edit, 2, "-0.05"},  {Delete, 2, ""},          {Edit, 1, "1.11"},
        {Filter, 0, "苹果"},   {Edit, 1, "2.22"},    {Unfilter, 0, ""},   {Edit, 2, "100000000"},   {Delete, 1, ""},
        {Sort, 2, ""},         {Edit, 1, ""},        {Edit, 1, "0.01"},
    };
    const char* const names[] = {"苹果", "香蕉", "苹果汁", "梨", "桃"};
    int added = 0;
    for (const Case& k : cases) {
        switch (k.op) {
        case Edit: g->SetCells(1, k.row, QString::fromUtf8(k.text)); break;
        case Insert:
            g->InsertRow(k.row);
            g->SetCells(2, k.row, QString::fromUtf8(names[added++ % 5]));
            break;
        case Delete: g->DeleteRow(k.row); break;
        case Sort: g->SortByCol(k.row); break;
        case Move: g->MoveRow(1, g->RowCount() - 1); break;
        case Filter:
            // FilterRows is given no column, so the name column is made current first.
            g->SetCol(2);
            FilterRows(*g, true, QString::fromUtf8(k.text));
            break;
        case Unfilter:
            g->SetCol(2);
            FilterRows(*g, true, QString());
            break;
        }
        const QString shown = g->GetColSumText(1);
        // The step number is the distance of k from the start of the array, which works because k
        // is a reference into it.
        EXPECT_EQ(shown, recount()) << "after step " << (&k - cases);
        EXPECT_EQ(footerCents(shown), cents()) << "after step " << (&k - cases) << ": " << shown.toStdString();
    }
}
