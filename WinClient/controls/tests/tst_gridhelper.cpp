// The in-cell editor component: which editor a cell gets, the values it writes into
// the cell (dates, numbers, check marks), Enter with AutoNext, and a read-only grid.
#include "PrintQt.h"
#include "uGridHelper.h"
#include "uStringExGrid.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Members are destroyed in reverse order: the helper goes first, while its grid still exists, and
// then the window, which deletes the grid as its child. The order of the declarations matters for
// that reason.
struct Form
{
    QWidget window;
    TStringExGrid* grid;
    TGridHelper helper;
    Form()
    {
        window.resize(700, 300);
        grid = new TStringExGrid(&window);
        grid->setObjectName("sgList");
        grid->setGeometry(0, 0, 700, 300);
        grid->SetColCount(6);
        grid->SetRowCount(5);
        window.show();
        QApplication::setActiveWindow(&window);
        grid->setFocus();
        QApplication::processEvents();
        // Attached last, when the grid has its size, its columns and the focus.
        helper.SetGrid(grid);
    }
};

} // namespace

TEST(GridHelper, DateCellsGetTodayAndEditorsSitOverTheCell)
{
    Form f;
    // Column identity 3, row -1 for all rows, editor kind 5 for dates. The last argument says
    // whether typed text is kept.
    f.helper.AddGridHelperColumn(3, -1, 5, true);
    // Making an empty date cell current is enough to write today's date into it.
    f.grid->FocusCell(3, 2, true);
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    EXPECT_EQ(f.grid->GetCellByColID(3, 2), today);
    TExComboBox* combo = f.helper.ComboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->objectName(), "HelperExComboBox0");
    EXPECT_EQ(combo->ExStyle(), ecsDate);
    EXPECT_TRUE(combo->SpeedButton()->isVisible());
    EXPECT_EQ(combo->text(), today);
    // Typing goes to the cell.
    combo->clear();
    QTest::keyClicks(combo, "2024-02-03");
    EXPECT_EQ(f.grid->GetCellByColID(3, 2), "2024-02-03");
    // A cell without a definition hides the editor.
    f.grid->FocusCell(1, 2, true);
    EXPECT_FALSE(combo->isVisible());
}

// Cell (4, 2) fits both definitions and gets kind 3, the one registered first; row 3 fits just the
// second. A definition for a single row must therefore be added before the one for all rows of its
// column. A cell without any gets kind 0 with KeepTyped set.
TEST(GridHelper, TheFirstRegisteredDefinitionWins)
{
    TGridHelper h;
    h.AddGridHelperColumn(4, 2, 3, true);
    h.AddGridHelperColumn(4, -1, 5, true);
    EXPECT_EQ(h.DefinitionOf(4, 2).Kind, 3);
    EXPECT_EQ(h.DefinitionOf(4, 3).Kind, 5);
    EXPECT_EQ(h.DefinitionOf(5, 3).Kind, 0);
    EXPECT_TRUE(h.DefinitionOf(5, 3).KeepTyped);
}

TEST(GridHelper, NumbersAreNormalisedForTheEditor)
{
    Form f;
    f.helper.AddGridHelperColumn(2, -1, 0, true, etInteger);
    // Text that is not wholly a number is shown as 0, without saving the leading 12, while 42 is
    // shown unchanged.
    f.grid->SetCellByColID(2, 1, "12abc");
    f.grid->SetCellByColID(2, 2, "42");
    f.grid->FocusCell(2, 1, true);
    ASSERT_TRUE(f.helper.ComboBox() && f.helper.ComboBox()->isVisible());
    EXPECT_EQ(f.helper.ComboBox()->text(), "0");
    EXPECT_FALSE(f.helper.ComboBox()->SpeedButton()->isVisible());
    f.grid->FocusCell(2, 2, true);
    EXPECT_EQ(f.helper.ComboBox()->text(), "42");
}

TEST(GridHelper, CheckCellsToggleBetweenOneAndZero)
{
    Form f;
    f.helper.AddGridHelperColumn(4, -1, 2, true);
    f.grid->SetCellByColID(4, 1, "0");
    f.grid->FocusCell(4, 1, true);
    ASSERT_NE(f.helper.CheckPanel(), nullptr);
    EXPECT_TRUE(f.helper.CheckPanel()->isVisible());
    EXPECT_EQ(f.helper.CheckBox()->objectName(), "HelperCheckBox0");
    EXPECT_EQ(f.helper.CheckPanel()->objectName(), "PanelHelperCheckBox0");
    // The click goes to the panel around the check box, and the cell still changes, from 0 to 1
    // and back on the second click.
    QTest::mouseClick(f.helper.CheckPanel(), Qt::LeftButton);
    EXPECT_EQ(f.grid->GetCellByColID(4, 1), "1");
    QTest::mouseClick(f.helper.CheckPanel(), Qt::LeftButton);
    EXPECT_EQ(f.grid->GetCellByColID(4, 1), "0");

    // "√" is drawn only in cells holding "1".
    f.grid->SetCellByColID(4, 2, "1");
    f.grid->SetCellByColID(4, 3, "0");
    f.grid->FocusCell(1, 1, true);
    const QImage img = f.grid->viewport()->grab().toImage();
    // Counts the dark pixels inside a cell of column 4. The right and bottom edges are left out,
    // and the threshold of 110 separates the mark from lighter colours.
    auto ink = [&](int row) {
        const QRect r = f.grid->CellRect(4, row);
        int dark = 0;
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y)
                dark += QColor(img.pixel(x, y)).lightness() < 110;
        return dark;
    };
    EXPECT_GT(ink(2), 3);
    EXPECT_EQ(ink(3), 0);
}

// Enter goes to the next identity, 3, although that column has no definition, and not to 5, which
// has one. With 6 columns and 5 rows, cell (5, 4) is the end of the grid, while from (5, 2) the
// move continues at row 3, column identity 1.
TEST(GridHelper, EnterWithAutoNextFollowsTheColumnIDs)
{
    Form f;
    f.grid->AutoNext = true;
    f.helper.AddGridHelperColumn(5, -1, 1, true);
    f.helper.AddGridHelperColumn(2, -1, 1, true);
    f.grid->FocusCell(2, 1, true);
    ASSERT_TRUE(f.helper.ComboBox()->hasFocus() || f.helper.ComboBox()->isVisible());
    QTest::keyClick(f.helper.ComboBox(), Qt::Key_Return);
    EXPECT_EQ(f.grid->GetCurColID(), 3);
    // The column with the last ID on the last row: nothing moves.
    f.grid->FocusCell(5, 4, true);
    QTest::keyClick(f.helper.ComboBox(), Qt::Key_Return);
    EXPECT_EQ(f.grid->Col(), 5);
    EXPECT_EQ(f.grid->Row(), 4);
    // On another row it continues at the column with ID FixedCols of the next row.
    f.grid->FocusCell(5, 2, true);
    QTest::keyClick(f.helper.ComboBox(), Qt::Key_Return);
    EXPECT_EQ(f.grid->Row(), 3);
    EXPECT_EQ(f.grid->GetCurColID(), 1);
}

TEST(GridHelper, NotKeepingTypedRestoresTheLastValue)
{
    Form f;
    // The false argument turns off keeping, so the helper holds on to the text the cell had on
    // entry, "orig", and writes it back when the focus leaves.
    f.helper.AddGridHelperColumn(2, -1, 1, false);
    f.grid->SetCellByColID(2, 1, "orig");
    f.grid->FocusCell(2, 1, true);
    // The form changes the cell behind the editor's back; leaving puts the editor's value back.
    f.grid->SetCellByColID(2, 1, "changed elsewhere");
    f.grid->FocusCell(3, 1, true);
    EXPECT_EQ(f.grid->GetCellByColID(2, 1), "orig");
}

TEST(GridHelper, ReadOnlyGridMovesNoEditor)
{
    Form f;
    // On a read-only grid no combo box is created and no date is filled in, but the helper still
    // records which column and row were entered.
    f.grid->SetReadOnly(true);
    f.helper.AddGridHelperColumn(3, -1, 5, true);
    f.grid->FocusCell(3, 2, true);
    EXPECT_EQ(f.helper.ComboBox(), nullptr);
    EXPECT_EQ(f.grid->GetCellByColID(3, 2), "");
    EXPECT_EQ(f.helper.PreviousColID(), 3);
    EXPECT_EQ(f.helper.PreviousRow(), 2);
}

// The result has dashes and padded numbers whatever separators the format uses. In the format nn
// stands for the minutes, and text that cannot be read as a date gives today.
TEST(GridHelper, DateTexts)
{
    EXPECT_EQ(HelperDateText("2024-5-6", "yyyy/mm/dd"), "2024-05-06");
    EXPECT_EQ(HelperDateText("2024-05-06 14:03:09", "yyyy/mm/dd hh:nn:ss"), "2024-05-06 14:03:09");
    EXPECT_EQ(HelperDateText("nonsense", "yyyy/mm/dd"), QDate::currentDate().toString("yyyy-MM-dd"));
}
