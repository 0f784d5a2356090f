// Find and filter in a grid: the filter's conditions (pinyin initials included), rows
// rebuilt from the snapshot with their colours, rows edited, added and deleted under a
// filter surviving its clearing, the direct filter of the drop-down combo, and find.
#include "PrintQt.h"
#include "uGridFilter.h"
#include "uGridFind.h"
#include "uSeams.h"
#include "uStringExGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Four data rows in which 苹果 occurs twice, in rows 1 and 3, and two quantities differ only in the
// fourth decimal. The yellow third row lets the tests see whether a colour moves along with its
// row.
struct Fixture
{
    QWidget window;
    TStringExGrid* grid;
    Fixture()
    {
        window.setWindowTitle("货品");
        grid = new TStringExGrid(&window);
        grid->SetColCount(4);
        grid->SetRowCount(5);
        const QStringList caps{"序号", "名称", "数量", "备注"};
        for (int i = 0; i < 4; ++i)
            grid->GridCols()->Items(i)->SetCaption(caps[i]);
        grid->GridCols()->Items(2)->SetDataTypePro(dpQuantity);
        const QStringList names{"苹果", "香蕉", "苹果汁", "梨"};
        const QStringList qty{"5", "5.0001", "3", "7"};
        for (int r = 1; r <= 4; ++r) {
            grid->SetCells(0, r, QString::number(r));
            grid->SetCells(1, r, names[r - 1]);
            grid->SetCells(2, r, qty[r - 1]);
        }
        grid->SetRowColor(3, QColor(Qt::yellow));
    }
    // Returns the blank rows too. A filter leaves the grid's row count alone here, so two matches
    // out of four read as two names followed by two empty strings.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 1; r < grid->RowCount(); ++r)
            out << grid->GetCells(c, r);
        return out;
    }
    // Runs the filter dialog with the given rows (relation, field, operator, value) filled in.
    void filterWith(const std::vector<QStringList>& rows)
    {
        seam::scriptModal(true);
        // The dialog runs inside FilterRows, so the callback that fills it and the queued result
        // must both be in place before that call.
        seam::onAsk([&](const seam::ModalRequest& req) {
            // The callback sees other requests as well, message boxes for instance, and must leave
            // those alone.
            if (req.kind != "TfrmGridFilter")
                return;
            auto* dlg = grid->findChild<TfrmGridFilter*>();
            ASSERT_NE(dlg, nullptr);
            // This comes before the cells are written so that no condition of an earlier run stays
            // beside the new ones; a call with an empty list relies on it to clear the filter.
            dlg->BitBtn1Click();
            // Conditions start at grid row 1, below the captions, hence i + 1.
            for (size_t i = 0; i < rows.size(); ++i)
                for (int k = 0; k < 4; ++k)
                    dlg->ExGrid()->SetCells(k, int(i) + 1, rows[i][k]);
            EXPECT_TRUE(dlg->bbFilterClick());
        });
        seam::queueAnswer(1);
        FilterRows(*grid, false, QString());
        seam::scriptModal(false);
    }
};

} // namespace

TEST(GridFilter, ConditionsCompareAsTheyShould)
{
    struct Case { TDataTypePro type; QString op; QString cell; QString value; bool match; };
    // Text comparison ignores case and spaces, so "A B C" contains "abc" and "a b" equals "AB".
    // Quantities compare as numbers: "0.5" equals "0.50", and 5.0001 is above 5. An operator that
    // is not known matches nothing, even when both texts are the same.
    const Case cases[] = {
        {dpString, "包含", "ABC", "abc", true},
        {dpString, "包含", "A B C", "abc", true},
        {dpString, "包含", "苹果汁", "PG", true},      // pinyin initials
        {dpString, "包含", "苹果汁", "xy", false},
        {dpString, "不包含", "苹果汁", "果", false},
        {dpString, "包含", "", "x", false},             // empty cell
        {dpString, "不包含", "", "", true},             // empty value
        {dpQuantity, ">", "5.0001", "5", true},
        {dpQuantity, ">", "5", "5", false},
        {dpQuantity, "=", "0.5", "0.50", true},
        {dpString, "=", "a b", "AB", true},
        {dpString, "<>", "3", "4", true},
        {dpQuantity, "<=", "4", "4.00001", true},
        {dpDate, ">=", "2024-05-06", "2024-05-01", true},
        {dpDateTime, "<", "2024-05-06 08:00:00", "2024-05-06 09:00:00", true},
        {dpString, "像", "a", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchFilterCondition(c.type, c.op, c.cell, c.value), c.match)
            << c.op.toStdString() << " " << c.cell.toStdString() << " " << c.value.toStdString();
    // A value that is no date raises an error instead of counting as no match.
    EXPECT_THROW(MatchFilterCondition(dpDate, ">", "2024-05-06", "not a date"), EGridError);
}

TEST(GridFilter, FilterShowsMatchingRowsThenEmptyValuesBringEveryRowBack)
{
    Fixture f;
    // Rows 1 and 3 match and close up, so the yellow row is now row 2, and row 3, blank by now,
    // must have lost its colour.
    f.filterWith({{"", "名称", "包含", "苹果"}});
    EXPECT_FALSE(f.grid->Unfiltered);
    EXPECT_EQ(f.column(1), (QStringList{"苹果", "苹果汁", "", ""}));
    EXPECT_EQ(f.grid->GetRowColor(2), QColor(Qt::yellow));
    EXPECT_FALSE(f.grid->HasRowColor(3));
    // "并且" keeps among those; a row naming no column is passed over.
    f.filterWith({{"", "名称", "包含", "苹果"}, {"并且", "数量", ">", "4"}, {"或者", "无此列", "=", "1"}});
    EXPECT_EQ(f.column(1), (QStringList{"苹果", "", "", ""}));
    // With no conditions the rows come back from the snapshot in their old order, and the colour
    // returns to row 3.
    f.filterWith({});
    EXPECT_TRUE(f.grid->Unfiltered);
    EXPECT_EQ(f.column(1), (QStringList{"苹果", "香蕉", "苹果汁", "梨"}));
    EXPECT_EQ(f.grid->GetRowColor(3), QColor(Qt::yellow));
}

TEST(GridFilter, EditsNewRowsAndDeletionsUnderAFilterSurviveClearingIt)
{
    Fixture f;
    // From here the grid shows part of the rows while the others wait in the snapshot, so each
    // change below has to be carried over to the full set.
    f.filterWith({{"", "名称", "包含", "苹果"}});
    ASSERT_EQ(f.column(1), (QStringList{"苹果", "苹果汁", "", ""}));
    f.grid->SetCells(1, 1, "苹果(红)");      // edited
    f.grid->SetCells(1, 3, "新品");           // typed into a blank row
    f.grid->SetCells(2, 3, "9");
    // The new row moves up from row 3 to row 2 when 苹果汁 goes.
    ASSERT_TRUE(f.grid->DeleteRow(2));       // 苹果汁 deleted
    f.filterWith({{"", "数量", ">", "0"}});  // another filter over what is there now
    // The rows that were on show come first, as edited, and the hidden ones follow. That is why 新品
    // stands ahead of 香蕉, and why the deleted row is missing.
    EXPECT_EQ(f.column(1).mid(0, 4), (QStringList{"苹果(红)", "新品", "香蕉", "梨"}));
    f.filterWith({});
    EXPECT_EQ(f.column(1).mid(0, 4), (QStringList{"苹果(红)", "新品", "香蕉", "梨"}));
    EXPECT_EQ(f.grid->GetCells(2, 2), "9");
    EXPECT_TRUE(f.grid->Unfiltered);
    // Refilling the grid starts afresh.
    f.grid->ClearData();
    f.grid->SetCells(1, 1, "桃");
    // "T" is the initial of 桃, and no earlier row has it. Finding it shows that the rows entered
    // after ClearData are filtered, not the old snapshot.
    f.filterWith({{"", "名称", "包含", "T"}});
    EXPECT_EQ(f.column(1).first(), "桃");
}

TEST(GridFilter, DirectFilterMatchesAnyColumnOrItsPinyin)
{
    Fixture f;
    // The word stands in the remarks of row 4 alone, so finding it there proves that more than the
    // name column is searched.
    f.grid->SetCells(3, 4, "进口");
    FilterRows(*f.grid, true, "PG");
    EXPECT_EQ(f.column(1), (QStringList{"苹果", "苹果汁", "", ""}));
    // The single text becomes one condition for a column, joined to the next by "或者", so a hit in
    // one of them is enough. Conditions count from 1, and the first names 名称, not 序号.
    const auto& c = GridFilterState(*f.grid).FilterConditions;
    EXPECT_EQ(c[1], (QStringList{"", "名称", "包含", "PG"}));
    EXPECT_EQ(c[2][0], "或者");
    // The grid shows just the two apple rows at this point. Finding 梨 means that each direct
    // filter starts from all rows and not from those left by the last one.
    FilterRows(*f.grid, true, "进口");
    EXPECT_EQ(f.column(1).first(), "梨");
    FilterRows(*f.grid, true, QString());
    EXPECT_EQ(f.column(1), (QStringList{"苹果", "香蕉", "苹果汁", "梨"}));
    EXPECT_TRUE(f.grid->Unfiltered);
}

TEST(GridFind, FindsDownUpAndFromTheTopAndSaysWhenNothingIsFound)
{
    Fixture f;
    TfrmGridFind dlg(f.grid, f.grid);
    f.grid->FocusCell(1, 1, true);
    dlg.LoadColumns();
    EXPECT_EQ(dlg.cbxColName()->count(), 4);
    EXPECT_EQ(dlg.cbxColName()->currentIndex(), 1);
    dlg.edtValue()->setText("苹果");
    // Row 1 matches too, but the search begins below the current row and so stops at row 3, where
    // the text is only part of the cell.
    EXPECT_EQ(dlg.FindRow(1, false), 3);
    dlg.SetDirection(0);
    f.grid->SetRow(3);
    dlg.bbFindClick(); // 全局: from the top, so the first one again
    EXPECT_EQ(f.grid->Row(), 1);

    seam::scriptModal(true);
    seam::queueAnswer("myok");
    // No data row lies above the current one, so the result is 0, which can never be mistaken for
    // a hit because row 0 holds the captions.
    EXPECT_EQ(dlg.FindRow(1, true), 0); // 向上 from the first data row
    seam::queueAnswer("myok");
    // A value of blanks counts as empty and is refused with its own message before a search is
    // made.
    dlg.edtValue()->setText("  ");
    EXPECT_EQ(dlg.FindRow(1, false), 0);
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].text, "没有找到符合条件的数据！");
    EXPECT_EQ(asked[1].text, "请输入正确的查找内容！");
    EXPECT_EQ(asked[1].icon, "question");
    seam::scriptModal(false);
}

TEST(GridFind, F3SearchesDownFromTheCurrentRowWithoutShowingTheDialog)
{
    Fixture f;
    f.grid->FindColumn = 1;
    f.grid->FindDirection = 0; // 全局 turns into 向下
    f.grid->FindText = "苹果";
    f.window.show();
    // Row 1 matches as well. Searching from the top would stop there, so landing on row 3 shows
    // that the search went down from row 2.
    f.grid->FocusCell(1, 2, true);
    seam::scriptModal(true);
    QTest::keyClick(f.grid, Qt::Key_F3);
    EXPECT_EQ(f.grid->Row(), 3);
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    seam::scriptModal(false);
    // The change to searching down holds for this one search; the stored direction stays as it
    // was.
    EXPECT_EQ(f.grid->FindDirection, 0);
}

TEST(GridFilter, RenderDialogs)
{
    Fixture f;
    // Both dialogs are declared after the fixture, so they are destroyed before the grid they work
    // on.
    TfrmGridFilter filter(f.grid, f.grid);
    filter.Conditions[1] = {"", "名称", "包含", "苹果"};
    filter.Conditions[2] = {"并且", "数量", ">", "4"};
    // Copies the conditions into the dialog's grid with the same row numbers, so the second one's
    // field name is in column 1, row 2.
    filter.LoadConditions();
    filter.show();
    TfrmGridFind find(f.grid, f.grid);
    find.LoadColumns();
    find.edtValue()->setText("苹果");
    find.show();
    QApplication::processEvents();
    const QImage a = filter.grab().toImage();
    const QImage b = find.grab().toImage();
    if (const QByteArray dir = qgetenv("MERX_RENDER_DIR"); !dir.isEmpty()) {
        a.save(QString::fromUtf8(dir) + "/filter_dialog.png");
        b.save(QString::fromUtf8(dir) + "/find_dialog.png");
    }
    EXPECT_EQ(filter.ExGrid()->GetCells(1, 2), "数量");
    EXPECT_EQ(filter.windowTitle(), "表格过滤");
    EXPECT_EQ(find.windowTitle(), "查找表格");
}
