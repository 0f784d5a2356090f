// The drop-down grid combo: a data-set grid that opens on typing, narrows while the user
// types and hands back the chosen row's name and code; blank rows; program-set text;
// a form-filled grid; the list style; date styles on exit; read-only combos.
#include "ClientDataSet.h"
#include "PrintQt.h"
#include "uExComboBox.h"
#include "uStringExGrid.h"

#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Shared set-up for the combo tests: a shown window with the combo, a second field to take the
// focus away, and a three-row data set. The callbacks capture this form, so it has to outlive
// their use.
struct ComboForm
{
    QWidget window;
    TExComboBox* combo;
    QLineEdit* other;
    TClientDataSet ds;
    // Counts the OnSelectedData calls and is not reset between steps, so the tests compare running
    // totals.
    int selected = 0;
    ComboForm()
    {
        window.resize(360, 260);
        combo = new TExComboBox(&window);
        combo->setObjectName("cbxClient");
        combo->setGeometry(10, 10, 200, 24);
        other = new QLineEdit(&window);
        other->setGeometry(10, 200, 100, 24);
        ds.AddFieldDef("编码", wire::FieldType::String, 10);
        ds.AddFieldDef("名称", wire::FieldType::String, 40);
        ds.CreateDataSet();
        ds.AppendRecord({"A01", "苹果"});
        ds.AppendRecord({"B02", "香蕉"});
        ds.AppendRecord({"C03", "梨子"});
        combo->SetExStyle(ecsGrid);
        combo->SetCreateLinkGrid(true);
        combo->SetColText("名称");
        combo->SetColValue("编码");
        // The combo asks for its rows through this callback. A test that sets it to nullptr gets a
        // grid holding just the cells it writes itself.
        combo->OnBeforLoadData = [this](QObject* s) {
            EXPECT_EQ(s, combo);
            combo->SetDataSet(&ds);
        };
        // The sender here is the drop window, not the combo as in the load callback.
        combo->OnSelectedData = [this](QObject* s) {
            EXPECT_EQ(s, combo->DropWindow());
            ++selected;
        };
        window.show();
        // Keyboard focus needs an active window, so showing and activating come before setFocus;
        // the event loop then runs once so that the form is settled before a test sends keys.
        QApplication::setActiveWindow(&window);
        combo->setFocus();
        QApplication::processEvents();
    }
    QStringList names() const
    {
        QStringList out;
        TStringExGrid* g = combo->DropGrid();
        // Row 0 holds the captions, so reading starts at 1. Blank rows come back as empty strings,
        // which lets the tests check what follows the matches.
        for (int r = 1; r < g->RowCount(); ++r)
            out << g->GetCellByColID(g->IndexOfColName("名称"), r);
        return out;
    }
};

} // namespace

TEST(ExComboBox, TypingNarrowsTheGridAndEnterTakesNameAndCode)
{
    ComboForm f;
    QTest::keyClick(f.combo, Qt::Key_F4);
    ASSERT_TRUE(f.combo->DroppedDown());
    EXPECT_TRUE(f.combo->DropWindow()->isVisible());
    EXPECT_EQ(f.combo->DropWindow()->size(), QSize(300, 173));
    EXPECT_EQ(f.names(), (QStringList{"苹果", "香蕉", "梨子"}));
    EXPECT_EQ(f.combo->ColCount(), 2);
    // "B" occurs in the code B02 alone; the names' initials are PG, XJ and LZ. One row therefore
    // stays, and the rows after it must read empty.
    QTest::keyClicks(f.combo, "B");
    EXPECT_EQ(f.names().first(), "香蕉");
    EXPECT_TRUE(f.names().mid(1).join("").isEmpty());
    QTest::keyClick(f.combo, Qt::Key_Return);
    EXPECT_EQ(f.combo->text(), "香蕉");
    EXPECT_EQ(f.combo->Value(), "B02");
    EXPECT_EQ(f.selected, 1);
    EXPECT_FALSE(f.combo->DroppedDown());
    EXPECT_FALSE(f.combo->DropWindow()->isVisible());

    // Pinyin initials narrow too; a blank row changes nothing but still reports and closes.
    f.combo->SetProgramText(QString());
    QTest::keyClicks(f.combo, "LZ");
    ASSERT_TRUE(f.combo->DroppedDown());
    EXPECT_EQ(f.names().first(), "梨子");
    // With one match in row 1, row 2 is blank. Enter there keeps the typed "LZ" and the earlier
    // value "B02", yet the counter goes from 1 to 2 and the window closes.
    f.combo->DropGrid()->SetRow(2);
    QTest::keyClick(f.combo, Qt::Key_Return);
    EXPECT_EQ(f.combo->text(), "LZ");
    EXPECT_EQ(f.combo->Value(), "B02");
    EXPECT_EQ(f.selected, 2);
    EXPECT_FALSE(f.combo->DroppedDown());
}

TEST(ExComboBox, ProgramTextOpensNothingTypingDoes)
{
    ComboForm f;
    // "苹" would match a row, so a closed window here shows that text set by the program does not
    // open the grid.
    f.combo->setText("苹");
    EXPECT_FALSE(f.combo->DroppedDown());
    f.combo->clear();
    QTest::keyClicks(f.combo, "A");
    EXPECT_TRUE(f.combo->DroppedDown());
    QTest::keyClick(f.combo, Qt::Key_Escape);
    EXPECT_FALSE(f.combo->DroppedDown());
}

TEST(ExComboBox, FormFilledGridIsNotFilteredButOpens)
{
    ComboForm f;
    // Without the load callback there is no data set behind the grid, so its rows belong to the
    // form and typing must not remove them.
    f.combo->OnBeforLoadData = nullptr;
    TStringExGrid* g = f.combo->DropGrid();
    g->SetColCount(2);
    g->SetRowCount(3);
    g->SetCells(0, 1, "x1");
    g->SetCells(0, 2, "y2");
    // "y" fits just the second cell, so "x1" still standing in row 1 proves that no filter ran.
    QTest::keyClicks(f.combo, "y");
    EXPECT_TRUE(f.combo->DroppedDown());
    EXPECT_EQ(g->GetCells(0, 1), "x1");
    EXPECT_EQ(g->GetCells(0, 2), "y2");
}

TEST(ExComboBox, ListStyleSelectsTheFirstItemHoldingTheText)
{
    ComboForm f;
    f.combo->SetExStyle(ecsList);
    f.combo->SetItems({"全部", "客户账", "内部账"});
    // "内部" is part of the third item only, which gives index 2; a match on the whole text would
    // find nothing.
    f.combo->setText("内部");
    f.combo->DropDown(0);
    EXPECT_EQ(f.combo->DropList()->currentRow(), 2);
    EXPECT_EQ(f.combo->DropWindow()->height(), 100);
    f.combo->CloseUp();
    // The selection is cleared first because the earlier drop-down left row 2 current. An empty
    // text is contained in every item, so -1 afterwards shows that it selects none, not the first.
    f.combo->DropList()->setCurrentRow(-1);
    f.combo->setText("");
    f.combo->DropDown(0);
    EXPECT_EQ(f.combo->DropList()->currentRow(), -1);
}

TEST(ExComboBox, DateStylesOnExitAndReadOnlyCombos)
{
    ComboForm f;
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    // Choosing either date style is one thing, leaving the field another: ecsTextDate fills in
    // today when set but lets an emptied field stay empty on exit, while ecsDate puts today back.
    f.combo->SetExStyle(ecsTextDate);
    EXPECT_EQ(f.combo->text(), today);
    f.combo->setText("");
    f.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.combo->text(), "");
    f.combo->SetExStyle(ecsDate);
    f.combo->setFocus();
    f.combo->setText("");
    f.other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.combo->text(), today);

    // The button, F4, Down and a double click are tried in turn; on a read-only combo none of them
    // may leave the grid open.
    f.combo->SetExStyle(ecsGrid);
    f.combo->setFocus();
    f.combo->setReadOnly(true);
    f.combo->ButtonDropDown();
    QTest::keyClick(f.combo, Qt::Key_F4);
    QTest::keyClick(f.combo, Qt::Key_Down);
    QTest::mouseDClick(f.combo, Qt::LeftButton);
    EXPECT_FALSE(f.combo->DroppedDown());
}

TEST(ExComboBox, DropWindowFlipsNearTheScreenEdge)
{
    ComboForm f;
    const QRect screen = f.combo->screen()->geometry();
    // The combo starts about 240 pixels from the right edge and ends about 46 above the bottom, so
    // a drop window of 300 by 173 fits neither to the right nor below.
    f.window.move(screen.right() - 250, screen.bottom() - 80);
    QApplication::processEvents();
    f.combo->DropDown(1);
    const QPoint below = f.combo->mapToGlobal(QPoint(0, f.combo->height()));
    // Flipped, the window lines up with the combo's right edge: 200 - 300 puts it 100 pixels left
    // of the combo. Its bottom then rests on the combo's top edge.
    EXPECT_EQ(f.combo->DropWindow()->x(), below.x() + f.combo->width() - 300);
    EXPECT_EQ(f.combo->DropWindow()->y(), below.y() - 173 - f.combo->height());
}

TEST(ExComboBox, RenderOpen)
{
    ComboForm f;
    f.combo->DropDown(0);
    QApplication::processEvents();
    const QPixmap edit = f.combo->grab();
    const QPixmap drop = f.combo->DropWindow()->grab();
    QImage img(qMax(edit.width(), drop.width()), edit.height() + drop.height(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.drawPixmap(0, 0, edit);
    p.drawPixmap(0, edit.height(), drop);
    p.end();
    // The picture is written only when the variable names a directory; the height check below runs
    // either way.
    if (const QByteArray dir = qgetenv("MERX_RENDER_DIR"); !dir.isEmpty())
        img.save(QString::fromUtf8(dir) + "/excombo_open.png");
    EXPECT_GT(drop.height(), 100);
}
