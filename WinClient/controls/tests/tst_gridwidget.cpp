// The grid widget under the offscreen platform: the rendered picture (fixed columns,
// header groups, zebra rows, footer totals, money and check cells), typing into cells
// with the in-place editor, Esc, the list, calendar, check and button editors, and the
// mouse: row marks, fixing by Ctrl+click, header sorting, the header menu, the footer.
#include "PrintQt.h"
#include "uInplaceEdit.h"
#include "uStringExGrid.h"

#include <functional>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A bill-like grid: 序号 | 名称 | 单价|进价 | 单价|售价 | 数量 | 金额 (money) | 赠品 (check).
std::unique_ptr<TStringExGrid> makeSample()
{
    auto g = std::make_unique<TStringExGrid>();
    g->setObjectName("sgBill");
    g->resize(720, 260);
    g->SetColCount(7);
    g->SetRowCount(7);
    const QStringList caps{"序号", "名称", "单价|进价", "单价|售价", "数量", "金额;", "赠品"};
    for (int i = 0; i < caps.size(); ++i)
        g->GridCols()->Items(i)->SetCaption(caps.at(i));
    g->SetHeaderHeight(40);
    g->GridCols()->Items(0)->SetDataTypePro(dpOrderNo);
    g->GridCols()->Items(2)->SetDataTypePro(dpPrice);
    g->GridCols()->Items(3)->SetDataTypePro(dpPrice);
    g->GridCols()->Items(4)->SetDataTypePro(dpQuantity);
    g->GridCols()->Items(5)->SetControlType(ctCurrency);
    g->GridCols()->Items(6)->SetControlType(ctCheck);
    g->SetColWidths(1, 120);
    g->SetColWidths(5, 150);
    g->SetColWidths(6, 40);
    g->CurrencyStyle()->SetShowHeader(true);
    g->SetDrawFooter(true);
    const QStringList names{"圆珠笔", "笔记本", "订书机", "计算器", "文件夹"};
    for (int r = 1; r <= names.size(); ++r) {
        g->SetCellByColID(1, r, names.at(r - 1));
        g->SetCellByColID(2, r, QString::number(r * 1.5));
        g->SetCellByColID(3, r, QString::number(r * 2.25));
        g->SetCellByColID(4, r, QString::number(r));
        g->SetCellByColID(5, r, QString::number(r * r * 2.25));
        g->SetCellByColID(6, r, r % 2 ? "1" : "0");
    }
    g->SetCellByColID(5, 3, "-12.5");
    return g;
}

void focusGrid(TStringExGrid& g)
{
    g.show();
    QApplication::setActiveWindow(&g);
    g.activateWindow();
    g.setFocus();
    QApplication::processEvents();
}

QColor pixel(const QImage& img, int x, int y) { return QColor(img.pixel(x, y)); }

} // namespace

TEST(GridWidget, MoneyPlaceStripFitsUnderTheCaption)
{
    auto g = makeSample();
    g->ensurePolished();
    const QImage img = g->viewport()->grab().toImage();
    const TGridCol* money = g->GridCols()->Items(5);
    const int stripTop = g->HeaderHeight() - g->CurrencyStyle()->CHNHeight();
    // Text pixels (the captions and place names are drawn in black) of one header row.
    auto inkIn = [&](int y) {
        int n = 0;
        for (int x = money->HeaderLeft + 2; x < money->HeaderLeft + money->Width - 2; ++x) {
            const QColor c = pixel(img, x, y);
            n += c.red() < 100 && c.green() < 100 && c.blue() < 100;
        }
        return n;
    };
    int captionInk = 0, captionBottom = -1;
    for (int y = 1; y < stripTop; ++y)
        if (const int n = inkIn(y)) {
            captionInk += n;
            captionBottom = y;
        }
    // The caption "金额" stands whole above the strip, with a free line between.
    EXPECT_GT(captionInk, 20);
    EXPECT_LT(captionBottom, stripTop - 1);
    // The place names lie inside the strip, their ink off its last pixel row.
    int placeInk = 0;
    for (int y = stripTop + 1; y < g->HeaderHeight() - 1; ++y)
        placeInk += inkIn(y);
    EXPECT_GT(placeInk, 50);
    EXPECT_EQ(inkIn(g->HeaderHeight() - 1), 0);
    EXPECT_LE(g->CurrencyStyle()->CHNHeight(), g->HeaderHeight() / 2 + 2);
}

TEST(GridWidget, RendersTheSampleGrid)
{
    auto g = makeSample();
    g->ensurePolished();
    const QImage full = g->grab().toImage();
    const QString path = QDir::temp().filePath("merx_grid_sample.png");
    ASSERT_TRUE(full.save(path));

    const QImage img = g->viewport()->grab().toImage();
    const int dpr = int(img.devicePixelRatio());
    ASSERT_EQ(dpr, 1);
    // Zebra: data row 2 is tinted, row 3 keeps the grid colour (name column, left margin).
    const QRect r3 = g->CellRect(1, 3), r2 = g->CellRect(1, 2);
    EXPECT_EQ(pixel(img, r3.right() - 2, r3.top() + 1), g->Color());
    EXPECT_EQ(pixel(img, r2.right() - 2, r2.top() + 1), g->ZebraColor());
    // The fixed column is painted in the fixed colour.
    const QRect f = g->CellRect(0, 1);
    EXPECT_EQ(pixel(img, f.right() - 1, f.bottom() - 1), g->FixedColor());
    // Header group: no border between 进价 and 售价 in the upper cell, one in the lower cells.
    const TGridCol* buy = g->GridCols()->Items(2);
    const int edge = buy->HeaderLeft + buy->Width - 1;
    EXPECT_EQ(pixel(img, edge, 2), g->HeaderColor());
    EXPECT_EQ(pixel(img, edge, g->HeaderHeight() - 12), QColor(0x80, 0x80, 0x80));
    // Footer band at the bottom, in the footer colour for scrollable columns.
    const int fy = g->viewport()->height() - 3;
    EXPECT_EQ(pixel(img, g->GridCols()->Items(1)->HeaderLeft + 3, fy), g->FooterColor());
    EXPECT_EQ(g->GetColSumText(4), "15");
    // The negative money cell uses the minus colour for its digits.
    const QRect m = g->CellRect(5, 3);
    bool red = false;
    for (int x = m.left(); x < m.right(); ++x)
        for (int y = m.top() + 2; y < m.bottom() - 2; ++y)
            red = red || (pixel(img, x, y).red() > 200 && pixel(img, x, y).green() < 80);
    EXPECT_TRUE(red);
    // Check cells: a ticked box has dark pixels in its middle, an unticked one does not.
    auto darkInBox = [&](int row) {
        const QRect c = g->CellRect(6, row);
        const QPoint mid = c.center();
        int dark = 0;
        for (int x = mid.x() - 4; x <= mid.x() + 4; ++x)
            for (int y = mid.y() - 4; y <= mid.y() + 4; ++y)
                dark += pixel(img, x, y).lightness() < 100;
        return dark;
    };
    EXPECT_GT(darkInBox(1), 3);
    EXPECT_EQ(darkInBox(2), 0);

    // The pin over the last fixed column and the sort arrow of the sorted column.
    g->SetShowLock(true);
    g->HeaderClickSort(4);
    g->HeaderClickSort(4);
    const QImage sorted = g->grab().toImage();
    ASSERT_TRUE(sorted.save(QDir::temp().filePath("merx_grid_sorted.png")));
    EXPECT_EQ(g->GetCellByColID(1, 1), "文件夹");
    const QImage vp = g->viewport()->grab().toImage();
    const TGridCol* fixedCol = g->GridCols()->Items(0);
    EXPECT_EQ(QColor(vp.pixel(fixedCol->HeaderLeft + fixedCol->Width - 3 - 6 + 3, 3)), QColor(0xFF, 0xFF, 0xE1));
}

TEST(GridWidget, TypingWritesEveryKeystrokeAndEscRestores)
{
    auto g = makeSample();
    focusGrid(*g);
    g->FocusCell(4, 2, true);
    const QString before = g->GetCells(4, 2);
    QTest::keyClick(g.get(), Qt::Key_1);
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(g->GetCells(4, 2), "1"); // the typed character replaced the selected text
    QTest::keyClicks(ed, "2a.5.");
    EXPECT_EQ(ed->text(), "12.5");
    EXPECT_EQ(g->GetCells(4, 2), "12.5");
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_EQ(ed->text(), before);
    EXPECT_EQ(g->GetCells(4, 2), before);
    // Backspace on the grid opens the editor and clears the selected text.
    g->FocusCell(2, 3, true);
    QTest::keyClick(g.get(), Qt::Key_Backspace);
    EXPECT_TRUE(g->InplaceEditor()->isVisible());
    EXPECT_EQ(g->GetCells(2, 3), "");
    // Code columns upper-case what is typed.
    g->GridCols()->Items(1)->SetDataTypePro(dpCode);
    g->FocusCell(1, 1, true);
    QTest::keyClick(g.get(), Qt::Key_A);
    QTest::keyClicks(g->InplaceEditor(), "b-1");
    EXPECT_EQ(g->GetCells(1, 1), "AB-1");
}

TEST(GridWidget, EnterWithAutoNextMovesAndLeavesTheLastRow)
{
    auto g = makeSample();
    g->AutoNext = true;
    focusGrid(*g);
    g->FocusCell(3, 1, true);
    QTest::keyClick(g.get(), Qt::Key_Return);
    EXPECT_EQ(g->Col(), 4);
    g->FocusCell(6, 6, true);
    g->ShowEditor();
    QTest::keyClick(g.get(), Qt::Key_Return);
    EXPECT_FALSE(g->EditorMode());
    EXPECT_EQ(g->Row(), 6);
}

TEST(GridWidget, ListEditorStepsThroughItems)
{
    auto g = makeSample();
    g->GridCols()->Items(1)->SetControlType(ctCombo);
    g->GridCols()->Items(1)->SetComboItems({"A", "B", "C"});
    g->SetCells(1, 1, "B");
    focusGrid(*g);
    g->FocusCell(1, 1, true);
    g->ShowEditor();
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_TRUE(ed && ed->isVisible());
    EXPECT_TRUE(ed->Button()->isVisible());
    QTest::keyClick(ed, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(g->GetCells(1, 1), "C");
    QTest::keyClick(ed, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(g->GetCells(1, 1), "A");
    // Esc after a choice keeps the choice.
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_EQ(g->GetCells(1, 1), "A");
    // The drop-down: choose with the keyboard, accept with Enter. The list taking the focus
    // does not count as leaving the grid.
    ed->DropDown();
    ASSERT_TRUE(ed->PopupList()->isVisible());
    ed->PopupList()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(g->EditorMode());
    EXPECT_TRUE(ed->PopupList()->isVisible());
    ed->PopupList()->setCurrentRow(1);
    QTest::keyClick(ed->PopupList(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(ed->PopupList()->isVisible());
    EXPECT_EQ(g->GetCells(1, 1), "B");
}

TEST(GridWidget, CheckCellsToggleByCheckValue)
{
    auto g = makeSample();
    g->GridCols()->Items(6)->CheckValue = "T";
    g->SetCells(6, 2, "");
    focusGrid(*g);
    g->FocusCell(6, 2, true);
    g->ShowEditor();
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_TRUE(ed && ed->CheckMode());
    QTest::keyClick(ed, Qt::Key_Space);
    EXPECT_EQ(g->GetCells(6, 2), "T");
    QTest::keyClick(ed, Qt::Key_Space);
    EXPECT_EQ(g->GetCells(6, 2), "F");
}

TEST(GridWidget, CalendarStoresTheDateWithTheCurrentTime)
{
    auto g = makeSample();
    TGridCol* c = g->GridCols()->Items(1);
    c->SetControlType(ctDate);
    c->SetDataTypePro(dpDateTime);
    focusGrid(*g);
    g->FocusCell(1, 4, true);
    g->ShowEditor();
    TInplaceEdit* ed = g->InplaceEditor();
    ASSERT_TRUE(ed && ed->isVisible());
    QTest::keyClick(ed, Qt::Key_F2);
    ASSERT_TRUE(ed->PopupCalendar() && ed->PopupCalendar()->isVisible());
    ed->PopupCalendar()->setSelectedDate(QDate(2024, 5, 6));
    QTest::keyClick(ed->PopupCalendar(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(ed->PopupCalendar()->isVisible());
    const QString text = g->GetCells(1, 4);
    EXPECT_TRUE(text.startsWith("2024-05-06 ")) << text.toStdString();
    EXPECT_TRUE(IsDateTimeText(text));
}

TEST(GridWidget, ButtonCellsCallTheGridHandlerWithTheEditor)
{
    auto g = makeSample();
    g->GridCols()->Items(1)->SetControlType(ctButton);
    QObject* sender = nullptr;
    g->OnButtonClick = [&](QObject* s) { sender = s; };
    focusGrid(*g);
    g->FocusCell(1, 1, true);
    g->ShowEditor();
    ASSERT_TRUE(g->InplaceEditor()->Button()->isVisible());
    QTest::mouseClick(g->InplaceEditor()->Button(), Qt::LeftButton);
    EXPECT_EQ(sender, g->InplaceEditor());
}

// An editable grid that marks several rows (the master-data list) marks them as a read-only one
// does: Ctrl+click adds a row, Shift+click the range from the current row, and moving a row takes
// its mark along.
TEST(GridWidget, AnEditableGridMarksRowsWithCtrlAndShiftAndMovesMarksWithRows)
{
    auto g = makeSample();
    g->SetOptions(g->Options() | goMoreRowSelect | goRangeSelect | goRowMoving);
    ASSERT_TRUE(g->Options() & goEditing);
    focusGrid(*g);
    QWidget* vp = g->viewport();
    auto at = [&](int r) { return g->CellRect(2, r).center(); };
    auto marked = [&] {
        QList<int> m;
        for (int r = 1; r < g->RowCount(); ++r)
            if (g->GetRowSelected(r))
                m << r;
        return m;
    };
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, at(2));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, at(4));
    EXPECT_EQ(marked(), (QList<int>{2, 3, 4}));
    EXPECT_EQ(g->Row(), 2);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, at(3));
    EXPECT_EQ(marked(), (QList<int>{2, 4}));
    // Row 4 moved to the top: its mark goes with it, row 2's moves down one.
    g->MoveRow(4, 1);
    EXPECT_EQ(marked(), (QList<int>{1, 3}));
    // A deleted row's mark goes with it; the marks below move up.
    g->DeleteRow(1);
    EXPECT_EQ(marked(), (QList<int>{2}));
}

TEST(GridWidget, MouseMarksFixingSortingMenuAndFooter)
{
    auto g = makeSample();
    // Read-only: a cell selection would otherwise switch editing back on for an editable column.
    g->SetReadOnly(true);
    g->SetOptions(g->Options() | goMoreRowSelect | goRangeSelect);
    g->CtrlFixCol = true;
    int mouseDowns = 0;
    g->OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++mouseDowns; };
    focusGrid(*g);
    QWidget* vp = g->viewport();
    auto cellCenter = [&](int c, int r) { return g->CellRect(c, r).center(); };

    // Ctrl+click toggles a row mark without moving the current cell.
    const int row = g->Row();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(2, 4));
    EXPECT_TRUE(g->GetRowSelected(4));
    EXPECT_EQ(g->Row(), row);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(2, 4));
    EXPECT_FALSE(g->GetRowSelected(4));
    EXPECT_EQ(mouseDowns, 0);
    // A plain click marks the row alone; Shift+click extends the range.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, cellCenter(2, 2));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, cellCenter(2, 4));
    for (int r = 1; r < g->RowCount(); ++r)
        EXPECT_EQ(g->GetRowSelected(r), r >= 2 && r <= 4) << r;

    // Ctrl+click on a header fixes the column; on a fixed one unfixes it.
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(4, 0));
    EXPECT_EQ(g->FixedCols(), 2);
    EXPECT_EQ(g->IndexOfColID(4), 1);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, cellCenter(1, 0));
    EXPECT_EQ(g->FixedCols(), 1);

    // A header click sorts by that column.
    const int qty = g->IndexOfColID(4);
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, cellCenter(qty, 0));
    EXPECT_EQ(g->SortedCol(), qty);
    EXPECT_EQ(g->GetCellByColID(4, 1), "1");
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, cellCenter(qty, 0));
    EXPECT_EQ(g->GetCellByColID(4, 1), "5");

    // A click in the footer band does nothing.
    const int cur = g->Row();
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(cellCenter(2, 1).x(), vp->height() - 5));
    EXPECT_EQ(g->Row(), cur);

    // A right click in the header opens the menu; on a data cell it reaches OnMouseDown.
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, cellCenter(2, 0));
    ASSERT_NE(g->HeaderMenu(), nullptr);
    EXPECT_TRUE(g->HeaderMenu()->isVisible());
    EXPECT_EQ(g->HeaderMenu()->objectName(), "FHeaderMenu");
    g->HeaderMenu()->hide();
    EXPECT_EQ(mouseDowns, 0);
    QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, cellCenter(2, 2));
    EXPECT_EQ(mouseDowns, 1);
}

TEST(GridWidget, DoubleClicksAndVetoedMenuCommands)
{
    auto g = makeSample();
    int dbl = 0;
    g->OnDblClick = [&] { ++dbl; };
    focusGrid(*g);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->CellRect(1, 3).center());
    EXPECT_EQ(dbl, 1);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->CellRect(1, 0).center());
    EXPECT_EQ(dbl, 1);
    QObject* asked = nullptr;
    g->OnClickMenuEvent = [&](QObject* item, bool& can) {
        asked = item;
        can = false;
    };
    QAction* find = g->HeaderMenu()->findChild<QAction*>("HMenuItem1");
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->text(), "查  找");
    find->trigger();
    EXPECT_EQ(asked, find);
}

TEST(GridWidget, FittingAndSizingColumns)
{
    auto g = makeSample();
    g->SetCellByColID(1, 2, "一个很长很长的商品名称用来测试列宽");
    const int before = g->ColWidths(1);
    g->AutoSizeCol(1);
    EXPECT_GT(g->ColWidths(1), before);
    // Measured in the grid's font, not counted in letters: the Chinese name is not cut.
    EXPECT_GE(g->ColWidths(1), g->fontMetrics().horizontalAdvance(QStringLiteral("一个很长很长的商品名称用来测试列宽")));
    // A row's texts widen their columns (never narrow them), up to the cap.
    g->SetCellByColID(1, 3, QStringLiteral("农夫山泉天然饮用水550ml特惠装"));
    const int fitted = g->ColWidths(1);
    g->WidenColumnsToCells(3, 3, 2000);
    EXPECT_GE(g->ColWidths(1), std::max(fitted, g->fontMetrics().horizontalAdvance(QStringLiteral("农夫山泉天然饮用水550ml特惠装"))));
    g->SetColWidths(1, 40);
    g->WidenColumnsToCells(3, 3, 100);
    EXPECT_EQ(g->ColWidths(1), 100) << "at most the cap";
    int sized = -1;
    g->OnColumnSize = [&](int c) { sized = c; };
    g->SetColWidths(2, 90); // by code: no event, no layout change
    EXPECT_EQ(sized, -1);
    EXPECT_FALSE(g->LayoutChanged);
    focusGrid(*g);
    QWidget* vp = g->viewport();
    const QRect h = g->CellRect(3, 0);
    const QPoint edge(h.left() + h.width(), 10);
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, edge);
    QTest::mouseMove(vp, edge + QPoint(30, 0));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, edge + QPoint(30, 0));
    EXPECT_EQ(g->ColWidths(3), 64 + 30);
    EXPECT_EQ(sized, 3);
    EXPECT_TRUE(g->LayoutChanged);

    // Spare width goes to the text columns only.
    auto w = makeSample();
    w->resize(1400, 260);
    w->show();
    QApplication::processEvents();
    const int qty = w->ColWidths(4);
    w->AutoFitColWidths();
    EXPECT_GT(w->ColWidths(1), 120);
    EXPECT_EQ(w->ColWidths(4), qMax(qty, w->fontMetrics().horizontalAdvance("12345678.00")));
}

TEST(GridWidget, ProgramWritesReloadTheEditorAndTheLinkedGridIsHidden)
{
    auto g = makeSample();
    focusGrid(*g);
    g->FocusCell(1, 2, true);
    g->ShowEditor();
    ASSERT_TRUE(g->InplaceEditor()->isVisible());
    g->SetCells(1, 2, "新名称");
    EXPECT_EQ(g->InplaceEditor()->text(), "新名称");
    g->SetCreateLinkGrid(true);
    auto* link = dynamic_cast<TStringExGrid*>(g->LinkGrid());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->objectName(), "LinkGrid");
    EXPECT_FALSE(link->isVisible());
    EXPECT_EQ(link->RowCount(), g->RowCount());
    g->SetCreateLinkGrid(false);
    EXPECT_EQ(g->LinkGrid(), nullptr);
}

TEST(GridWidget, FlatHeaderAndBorderClicks)
{
    auto g = makeSample();
    g->Ctl3D = false;
    (void)g->grab();
    EXPECT_EQ(g->Ctl3DThickNess(), 0);
    focusGrid(*g);
    // A click close to a header border resizes rather than sorts.
    const QRect h = g->CellRect(4, 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(h.left() + h.width() - 4, 10));
    EXPECT_EQ(g->SortedCol(), -1);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, h.center());
    EXPECT_EQ(g->SortedCol(), 4);
}

TEST(GridWidget, ScrolledGridKeepsItsFixedColumns)
{
    auto g = makeSample();
    g->SetRowCount(40);
    for (int r = 6; r < 40; ++r)
        g->SetCellByColID(1, r, QStringLiteral("商品%1").arg(r));
    g->resize(420, 260);
    g->SetFixedCols(2); // 序号 and 名称 stay
    focusGrid(*g);
    g->FocusCell(6, 30, true); // scrolls right and down
    EXPECT_GT(g->LeftCol(), 2);
    EXPECT_GT(g->TopRow(), 1);
    EXPECT_FALSE(g->CellRect(6, 30).isEmpty());
    EXPECT_FALSE(g->CellRect(1, 30).isEmpty()); // a fixed column is always shown
    EXPECT_TRUE(g->CellRect(2, 30).isEmpty());  // scrolled out
    EXPECT_EQ(g->verticalScrollBar()->value(), g->TopRow());
    EXPECT_TRUE(g->horizontalScrollBar()->isVisible());
    EXPECT_EQ(g->horizontalScrollBar()->value(), g->LeftCol());
    const QImage img = g->grab().toImage();
    ASSERT_TRUE(img.save(QDir::temp().filePath("merx_grid_scrolled.png")));
    // Page keys move by the visible rows.
    const int top = g->TopRow();
    QTest::keyClick(g.get(), Qt::Key_PageUp);
    EXPECT_LT(g->TopRow(), top);
    QTest::keyClick(g.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), 2);
    EXPECT_EQ(g->TopRow(), 1);
}

TEST(GridWidget, LeavingTheGridSwitchesTheEditorOff)
{
    QWidget form;
    auto* g = new TStringExGrid(&form);
    auto* other = new QLineEdit(&form);
    other->move(0, 200);
    g->resize(300, 150);
    g->SetColCount(3);
    int edited = 0;
    g->OnEdited = [&] { ++edited; };
    form.show();
    QApplication::setActiveWindow(&form);
    g->setFocus();
    QApplication::processEvents();
    g->FocusCell(1, 1, true);
    QTest::keyClick(g, Qt::Key_A);
    ASSERT_TRUE(g->InplaceEditor()->hasFocus());
    other->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(g->EditorMode());
    EXPECT_FALSE(g->InplaceEditor()->isVisible());
    EXPECT_EQ(edited, 1);
    EXPECT_EQ(g->GetCells(1, 1), "a");
}

TEST(GridWidget, DraggingRowsColumnsAndSizes)
{
    auto g = makeSample();
    g->SetOptions(g->Options() | goRowMoving | goRowSizing);
    focusGrid(*g);
    QWidget* vp = g->viewport();
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(vp, to);
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    };
    // A row dragged by its fixed cell moves with its cells.
    drag(g->CellRect(0, 1).center(), g->CellRect(0, 4).center());
    EXPECT_EQ(g->GetCellByColID(1, 4), "圆珠笔");
    EXPECT_EQ(g->GetCellByColID(1, 1), "笔记本");
    EXPECT_EQ(g->GridState(), gsNormal);
    // A row size line in the fixed column.
    const QRect r2 = g->CellRect(0, 2);
    drag(QPoint(r2.center().x(), r2.top() + r2.height()), QPoint(r2.center().x(), r2.top() + r2.height() + 10));
    EXPECT_EQ(g->RowHeights(2), 28);
    // 售价 dragged to the far right pulls 进价 along.
    drag(g->CellRect(3, 0).center() + QPoint(0, 12), g->CellRect(6, 0).center());
    EXPECT_EQ(g->IndexOfColID(2) + 1, g->IndexOfColID(3));
    EXPECT_EQ(g->IndexOfColID(3), 6);
    EXPECT_TRUE(g->LayoutChanged);
}

TEST(GridWidget, PaintingRules)
{
    auto colourAt = [](TStringExGrid& g, int c, int r) {
        const QImage img = g.viewport()->grab().toImage();
        const QRect rect = g.CellRect(c, r);
        return QColor(img.pixel(rect.right() - 2, rect.top() + 2));
    };
    // Precedence: row colour, then zebra, then column colour, then the grid colour.
    {
        auto g = makeSample();
        g->SetColColor(2, Qt::yellow);
        g->SetRowColor(4, Qt::cyan);
        g->FocusCell(1, 5, true);
        EXPECT_EQ(colourAt(*g, 2, 3), QColor(Qt::yellow)); // odd row, no row colour
        EXPECT_EQ(colourAt(*g, 2, 2), g->ZebraColor());    // zebra beats the column colour
        EXPECT_EQ(colourAt(*g, 2, 4), QColor(Qt::cyan));   // the row colour beats zebra
        g->SetRowSelected(3, true);
        EXPECT_EQ(colourAt(*g, 2, 3), QColor(0x00, 0x78, 0xD7)); // a marked row is highlighted
    }
    // A row font's colour colours the row's text.
    {
        auto g = makeSample();
        g->FocusCell(1, 5, true);
        g->GetRowFont(3)->Color = Qt::red;
        g->GridCols()->Items(4)->TitleFont.Color = Qt::red; // and a title's colour its caption
        const QImage img = g->viewport()->grab().toImage();
        auto redIn = [&](const QRect& c) {
            int red = 0;
            for (int x = c.left(); x < c.right(); ++x)
                for (int y = c.top(); y < c.bottom(); ++y) {
                    const QColor p(img.pixel(x, y));
                    red += p.red() > 180 && p.green() < 120 && p.blue() < 120;
                }
            return red;
        };
        EXPECT_GT(redIn(g->CellRect(1, 3)), 5);
        EXPECT_EQ(redIn(g->CellRect(1, 2)), 0);
        EXPECT_GT(redIn(g->CellRect(4, 0)), 5);
        EXPECT_EQ(redIn(g->CellRect(1, 0)), 0);
    }
    // Row select: the selected row is highlighted (the options keep goDrawFocusSelected
    // whenever goAlwaysShowEditor is off, which row select forces).
    {
        auto g = makeSample();
        g->SetOptions((g->Options() | goRowSelect) & ~TGridOptions(goEditing | goDrawFocusSelected));
        EXPECT_TRUE(g->Options() & goDrawFocusSelected);
        g->FocusCell(1, 2, true);
        EXPECT_EQ(colourAt(*g, 3, 2), QColor(0x00, 0x78, 0xD7));
        EXPECT_EQ(colourAt(*g, 3, 4), g->ZebraColor());
    }
    // Line style "clear": solid lines while a grid without fixed columns is not scrolled.
    {
        auto g = makeSample();
        g->SetFixedCols(0);
        g->SetLineStyle(Qt::NoPen);
        const QImage img = g->viewport()->grab().toImage();
        const QRect c = g->CellRect(2, 3);
        EXPECT_EQ(QColor(img.pixel(c.left() + c.width(), c.center().y())), g->LineColor());
        auto f = makeSample();
        f->SetLineStyle(Qt::NoPen);
        const QImage img2 = f->viewport()->grab().toImage();
        const QRect d = f->CellRect(2, 3);
        EXPECT_NE(QColor(img2.pixel(d.left() + d.width(), d.center().y())), f->LineColor());
    }
    // A column whose width is -1 cannot be selected.
    {
        auto g = makeSample();
        g->SetColWidths(2, -1);
        g->FocusCell(1, 1, true);
        g->FocusCell(2, 1, true);
        EXPECT_EQ(g->Col(), 1);
    }
    // A long wrapped text draws two lines and doubles the row once.
    {
        auto g = makeSample();
        g->GridCols()->Items(1)->AutoEnter = true;
        g->SetCellByColID(1, 2, "这是一个很长的商品名称需要换行显示");
        (void)g->viewport()->grab();
        EXPECT_EQ(g->RowHeights(2), 2 * g->DefaultRowHeight());
        (void)g->viewport()->grab();
        EXPECT_EQ(g->RowHeights(2), 2 * g->DefaultRowHeight());
        EXPECT_EQ(g->RowHeights(3), g->DefaultRowHeight());
    }
}

TEST(GridWidget, ScrollBarsAndBorder)
{
    auto g = makeSample();
    g->SetScrollBars(ssVertical);
    EXPECT_EQ(g->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(g->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    g->SetScrollBars(ssNone);
    EXPECT_EQ(g->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    g->SetBorderStyle(bsNone);
    EXPECT_EQ(g->frameShape(), QFrame::NoFrame);
    g->SetBorderStyle(bsSingle);
    EXPECT_NE(g->frameShape(), QFrame::NoFrame);
}

// A cell changed on screen repaints only its row and the footer, and what the screen then shows
// is what a whole repaint gives: the other rows kept, the row and the footer sum new.
TEST(GridWidget, ACellChangedOnScreenShowsWhatAWholeRepaintWould)
{
    auto g = makeSample();
    g->resize(720, 300);
    g->show();
    QApplication::processEvents();
    QScreen* screen = g->screen();
    ASSERT_TRUE(screen);
    auto onScreen = [&] { return screen->grabWindow(g->winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage before = onScreen();
    g->SetCellByColID(1, 2, QStringLiteral("荧光笔"));
    g->SetCellByColID(5, 4, QStringLiteral("100"));   // the money column's footer sum changes too
    QApplication::processEvents();
    const QImage partial = onScreen();
    g->viewport()->repaint();
    QApplication::processEvents();
    const QImage whole = onScreen();
    ASSERT_FALSE(partial.isNull());
    EXPECT_NE(partial, before) << "the change is on screen";
    EXPECT_EQ(partial, whole) << "a row and the footer painted alone look as a whole repaint";
}

// The current row moved as a till's scans move it: a row filled below the last one shown (the
// rows scroll up by one), a few rows down or up at once, a jump further than the view, and a move
// inside the view. After each, what the screen shows is what a whole repaint gives: the rows moved
// by the scroll, the rows that came into view, the current row's marks and the footer.
TEST(GridWidget, AMoveOfTheCurrentRowShowsWhatAWholeRepaintWould)
{
    auto g = makeSample();
    g->SetRowCount(60);
    g->resize(720, 300);
    g->show();
    QApplication::setActiveWindow(g.get());
    g->setFocus();
    QApplication::processEvents();
    QScreen* screen = g->screen();
    ASSERT_TRUE(screen);
    auto onScreen = [&] { return screen->grabWindow(g->winId()).toImage().convertToFormat(QImage::Format_RGB32); };
    auto check = [&](const std::string& what) {
        QApplication::processEvents();
        const QImage partial = onScreen();
        g->viewport()->repaint();
        QApplication::processEvents();
        EXPECT_EQ(partial, onScreen()) << what;
    };
    int row = 5;
    g->FocusCell(1, row, true);
    check("the start");
    // Scans: each fills the next row (the row before it changed too, as a merged quantity
    // changes it), then makes it current.
    for (int i = 0; i < 12; ++i) {
        g->SetCellByColID(4, row, QString::number(i + 2));
        ++row;
        g->SetCellByColID(1, row, QStringLiteral("商品%1").arg(row));
        g->SetCellByColID(5, row, QString::number(row * 1.25));
        g->FocusCell(1, row, true);
        check("scan to row " + std::to_string(row));
    }
    ASSERT_GT(g->TopRow(), 1) << "the scans scrolled the grid";
    const struct
    {
        const char* what;
        int by;
    } moves[] = {{"three rows down", 3}, {"two rows up", -2}, {"up past the top row shown", -8}, {"twenty rows down", 20},
                 {"one row up inside the view", -1}, {"back to the first row", -100}};
    for (const auto& m : moves) {
        row = qBound(1, row + m.by, g->RowCount() - 1);
        g->SetCellByColID(4, row, QString::number(m.by));
        g->FocusCell(1, row, true);
        check(m.what);
    }
}

// Cell texts are laid out once and drawn again from that layout: a text drawn before the grid's
// font or a row's font changed is drawn in the new font after, as a grid given that font from the
// start draws it, and the same texts in two grids of different fonts each keep their own. (The
// rows are compared: the pixel row under the header is never painted by the grid.)
TEST(GridWidget, TextsDrawnAgainFollowAChangedFont)
{
    QFont big = makeSample()->Font();
    big.setPixelSize(18);
    TGridFont bold(makeSample()->Font(), QColor(Qt::darkRed));
    bold.setBold(true);
    auto rows = [](TStringExGrid& g) {
        const QImage img = g.viewport()->grab().toImage();
        return img.copy(0, g.FixedExtentY(), img.width(), img.height() - g.FixedExtentY());
    };
    const struct
    {
        const char* what;
        std::function<void(TStringExGrid&)> change;
    } cases[] = {
        {"the grid's font", [&](TStringExGrid& g) { g.SetGridFont(big); }},
        {"a row's font", [&](TStringExGrid& g) { g.SetRowFont(2, bold); }},
    };
    for (const auto& c : cases) {
        auto painted = makeSample();
        const QImage first = rows(*painted);
        c.change(*painted);
        const QImage after = rows(*painted);
        auto fresh = makeSample();
        c.change(*fresh);
        EXPECT_NE(first, after) << c.what << ": the change shows";
        EXPECT_EQ(after, rows(*fresh)) << c.what;
        // The first grid's texts, drawn again beside the other font, are as they were.
        EXPECT_EQ(rows(*makeSample()), first) << c.what;
    }
}
