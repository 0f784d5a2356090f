// Saved grid layouts: the grid key, the five lists as written and read back (a caption
// holding "," included), a grid whose columns changed, system columns, and the column
// dialog's save guard and restore.
#include "PrintQt.h"
#include "TempHome.h"
#include "uGridLayout.h"
#include "uIniFile.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Declared first in a test, so it is destroyed last: a grid that writes its layout on destruction
// still finds the temporary folder. The destructor body clears the exe directory before the home
// member goes.
struct Home
{
    testkit::TempHome home;
    Home() { SetExeDir(home.path()); }
    ~Home() { SetExeDir(QString()); }
};

// A form with a six-column grid: fixed column 0 and five data columns with IDs 0..5.
struct Form
{
    // Owns the grid as its Qt parent, so the raw pointer below must not be deleted; the grid goes
    // when the Form leaves scope.
    QWidget window;
    TStringExGrid* grid;
    // The part from 【 on must not reach the layout key, which is why the default caption carries
    // one.
    explicit Form(int cols = 6, const QString& caption = QStringLiteral("销售单【草稿】"))
    {
        window.setWindowTitle(caption);
        grid = new TStringExGrid(&window);
        grid->setObjectName("MainGrid");
        // The layout key takes this field; the MDI test sets it alone, without an object name, and
        // still gets MainGrid in its key.
        grid->Name = "MainGrid";
        grid->SetColCount(cols);
        for (int i = 0; i < cols; ++i) {
            // The ID starts equal to the position but travels with the column when it moves, so
            // ids() shows the current order.
            grid->GridCols()->Items(i)->ColIndex = i;
            grid->GridCols()->Items(i)->SetCaption(QString("列%1").arg(i));
            grid->SetColWidths(i, 60);
            grid->GridCols()->Items(i)->Width = 60;
        }
        // With automatic widths on, loading could fit the columns and the fixed 60 would not
        // survive for the width checks.
        grid->AutoColWidth = false;
    }
    QStringList captions() const
    {
        QStringList out;
        for (int p = 0; p < grid->ColCount(); ++p)
            out << grid->GridCols()->Items(p)->Caption();
        return out;
    }
    QList<int> ids() const
    {
        QList<int> out;
        for (int p = 0; p < grid->ColCount(); ++p)
            out << grid->GridCols()->Items(p)->ColIndex;
        return out;
    }
};

} // namespace

TEST(GridLayout, KeyIsTheCaptionBeforeTheBracketTheNameAndTheSuffix)
{
    Home h;
    Form f;
    LoadColLayout(f.grid);
    EXPECT_EQ(f.grid->LayoutKey, "销售单_MainGrid_");
    SaveColLayout(*f.grid);
    TIniFile ini(GridLayoutFileName());
    EXPECT_TRUE(ini.SectionExists("销售单_MainGrid__0"));
    // The slot number in use is stored under the bare key, while the lists sit in a section named
    // key, underscore, slot. With an empty suffix that gives the double underscore in
    // "销售单_MainGrid__0". The default -1 tells a missing entry from slot 0.
    EXPECT_EQ(ini.ReadInteger("MasterSetup", "销售单_MainGrid_", -1), 0);
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__0", "ColIndex", ""), "0,1,2,3,4,5");
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__0", "ColCount", ""), "6");
    // The header menu gets "自定义" once.
    LoadColLayout(f.grid);
    EXPECT_EQ(f.grid->HeaderMenu()->findChildren<QAction*>("HMenuItem10").size(), 1);
    // A grid without a form gets no key.
    TStringExGrid lone;
    LoadColLayout(&lone);
    EXPECT_TRUE(lone.LayoutKey.isEmpty());
}

TEST(GridLayout, AnMdiChildsGridIsKeyedByTheChildsCaption)
{
    Home h;
    // The main window's caption names the active child; the grid's key is its own form's.
    QWidget main;
    main.setWindowTitle(QStringLiteral("Merxdesk - [导航图]"));
    auto* area = new QMdiArea(&main);
    for (const char* other : {"导航图", "基本信息-往来单位"}) {
        auto* form = new QWidget;
        form->setWindowTitle(QString::fromUtf8(other));
        auto* grid = new TStringExGrid(form);
        grid->Name = QStringLiteral("MainGrid");
        grid->SetColCount(3);
        // Adding the form first puts it under the main window, so a key taken from the top-level
        // window would show up here as the wrong caption.
        area->addSubWindow(form)->show();
        LoadColLayout(grid, QStringLiteral("1"));
        EXPECT_EQ(grid->LayoutKey, QString::fromUtf8(other) + QStringLiteral("_MainGrid_1"));
    }
}

TEST(GridLayout, RoundTripKeepsOrderCaptionsWidthsAndHiddenColumns)
{
    Home h;
    {
        Form f;
        LoadColLayout(f.grid);
        // Captions are set by position before the move, so they belong to IDs 2 and 3 and travel
        // with them to positions 3 and 4.
        f.grid->GridCols()->Items(2)->SetCaption("单价,含税|进价");
        f.grid->GridCols()->Items(3)->SetCaption("\"引号\"");
        f.grid->MoveColumn(4, 1);     // IDs 0,4,1,2,3,5
        // Position 1 now holds ID 4, so the 90 belongs to that column.
        f.grid->SetColWidths(1, 90);
        f.grid->HideColumn(f.grid->IndexOfColID(5));
        f.grid->LayoutNo = 2;
        f.grid->LayoutChanged = true; // written when the grid goes
    }
    TIniFile ini(GridLayoutFileName());
    const QString caps = ini.ReadString("销售单_MainGrid__2", "ColCaption", "");
    // Items follow the display order. One holding a comma is put in quotes, and a quote inside an
    // item is doubled, so "引号" with its own quotes ends up with three on each side.
    EXPECT_EQ(caps, "列0,列4,列1,\"单价,含税|进价\",\"\"\"引号\"\"\",列5");
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__2", "ColVisibe", ""), "1,1,1,1,1,0");
    // A hidden column is stored with width -1 as well as visibility 0.
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__2", "ColWidth", ""), "60,90,60,60,60,-1");

    Form g;
    LoadColLayout(g.grid);
    EXPECT_EQ(g.grid->LayoutNo, 2);
    EXPECT_EQ(g.ids(), (QList<int>{0, 4, 1, 2, 3, 5}));
    EXPECT_EQ(g.captions(), (QStringList{"列0", "列4", "列1", "单价,含税|进价", "\"引号\"", "列5"}));
    EXPECT_EQ(g.grid->ColWidths(1), 90);
    EXPECT_EQ(g.grid->ColWidths(g.grid->IndexOfColID(5)), -1);
    // Position 3 holds ID 2: its caption comes from the file, but the designed one is kept as the
    // default for a later restore.
    EXPECT_EQ(g.grid->GridCols()->Items(3)->DefaultCaption, "列2");
}

TEST(GridLayout, OrderOnlyWithColumnMovingAndNothingForAnotherColumnCount)
{
    Home h;
    {
        Form f;
        LoadColLayout(f.grid);
        // The order becomes 0,5,1,2,3,4, so the rename at position 2 hits ID 1. The next form
        // keeps the designed order and must show the new name at position 1.
        f.grid->MoveColumn(5, 1);
        f.grid->GridCols()->Items(2)->SetCaption("改名");
        SaveColLayout(*f.grid);
    }
    {
        Form g;
        g.grid->SetOptions(g.grid->Options() & ~TGridOptions(goColMoving));
        LoadColLayout(g.grid);
        EXPECT_EQ(g.ids(), (QList<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(g.grid->GridCols()->Items(1)->Caption(), "改名"); // captions still follow the saved IDs
    }
    {
        // Six items are saved for seven columns, so none is applied. Taken by position, the saved
        // caption at 2 would have been "改名".
        Form changed(7);
        changed.grid->AutoColWidth = true;
        LoadColLayout(changed.grid);
        EXPECT_EQ(changed.ids(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(changed.grid->GridCols()->Items(2)->Caption(), "列2");
        EXPECT_NE(changed.grid->ColWidths(1), 60); // fitted instead
    }
}

TEST(GridLayout, SystemColumnsAreLeftOutOfTheLists)
{
    Form f;
    f.grid->GridCols()->Items(3)->IsSystemID = true;
    // A system column leaves no gap: ID 3 is simply missing.
    EXPECT_EQ(WriteLayoutList(*f.grid, lkIndex), "0,1,2,4,5");
    Form g;
    g.grid->GridCols()->Items(0)->IsSystemID = true;
    // At the first position the separator stays, so the list opens with an empty item.
    EXPECT_EQ(WriteLayoutList(*g.grid, lkIndex), ",1,2,3,4,5");
    // With the ID-0 column a system column, every item is dropped.
    std::vector<int> table;
    ReadLayoutList(*g.grid, lkIndex, "0,5,4,3,2,1", table);
    ReadLayoutList(*g.grid, lkCaption, "a,b,c,d,e,f", table);
    EXPECT_EQ(g.captions(), (QStringList{"列0", "列1", "列2", "列3", "列4", "列5"}));
}

TEST(GridLayout, ListsSplitOldAndQuotedItems)
{
    struct Case { QString list; QStringList items; };
    const Case cases[] = {
        {"a,b,,c", {"a", "b", "", "c"}},
        {",x", {"", "x"}},
        {"\"a,b\",c", {"a,b", "c"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLayoutList(c.list), c.items) << c.list.toStdString();
    EXPECT_EQ(JoinLayoutItem("单价|进价"), "单价|进价");
    EXPECT_EQ(JoinLayoutItem("a,b"), "\"a,b\"");
}

TEST(GridLayout, DialogRefusesToHideEveryColumnAndRestoreWritesTheDefaults)
{
    Home h;
    {
        Form f;
        LoadColLayout(f.grid);
        f.grid->GridCols()->Items(1)->SetCaption("已改");
        f.grid->HideColumn(2);
        SaveColLayout(*f.grid);
    }
    Form f;
    LoadColLayout(f.grid); // the saved captions; the designed ones become the default names
    TfrmGridCustom dlg(f.grid);
    dlg.LoadColumns();
    TStringExGrid* cg = dlg.CustomGrid();
    // One header row plus a row for each data column; the fixed column 0 gets none. Cell column 2
    // holds the name and 3 the visible flag.
    ASSERT_EQ(cg->RowCount(), 6);
    EXPECT_EQ(cg->GetCellByColID(0, 1), "1");
    EXPECT_EQ(cg->GetCellByColID(2, 1), "已改");
    EXPECT_EQ(cg->GetCellByColID(3, 2), "0");
    seam::scriptModal(true);
    for (int r = 1; r < cg->RowCount(); ++r)
        cg->SetCellByColID(3, r, "0");
    // Answers must be queued before the call that asks, because the question is answered from the
    // queue.
    seam::queueAnswer("myok");
    EXPECT_FALSE(dlg.sbSaveClick());
    auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "至少显示一列，不能所有列都隐藏！");
    EXPECT_EQ(asked[0].title, "提示");

    seam::queueAnswer("myok");
    dlg.sbRevertClick();
    // Taking the requests also empties the record, so the size of 1 below counts the restore
    // question alone.
    asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].text, "注意：恢复配置要退出当前窗口才能生效。\r你确认要恢复所有配置为默认配置吗？");
    seam::scriptModal(false);
    EXPECT_TRUE(dlg.Restored);
    TIniFile ini(GridLayoutFileName());
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__0", "ColVisibe", ""), "1,1,1,1,1,1");
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__0", "ColIndex", ""), "0,1,2,3,4,5");
    // The restore also resets the live grid, not just the saved section.
    EXPECT_EQ(f.grid->GridCols()->Items(1)->Caption(), "列1");
}

TEST(GridLayout, RestoredLayoutIsNotOverwrittenWhenTheFormCloses)
{
    Home h;
    {
        Form f;
        LoadColLayout(f.grid);
        f.grid->MoveColumn(5, 1);
        seam::scriptModal(true);
        seam::onAsk([&](const seam::ModalRequest& r) {
            // The hook also runs for the question raised inside the dialog, so it must act on the
            // dialog's own kind alone.
            if (r.kind == "TfrmGridCustom") {
                // the user presses 恢复配置 inside the dialog
                auto* dlg = f.grid->findChild<TfrmGridCustom*>();
                ASSERT_NE(dlg, nullptr);
                dlg->sbRevertClick(); // its question takes the first answer
            }
        });
        seam::queueAnswer("myok");
        // Second in the queue, so it closes the dialog after the inner question has used the first
        // answer.
        seam::queueAnswer(1);
        ShowColCustomDialog(f.grid);
        // The hook captures f by reference and must be cleared before the form goes.
        seam::onAsk(nullptr);
        seam::takeAsked();
        seam::scriptModal(false);
        EXPECT_TRUE(f.grid->NoLayoutSave);
        f.grid->MoveColumn(1, 4);
        // This flag would normally make the grid write its moved order on destruction;
        // NoLayoutSave has to win over it.
        f.grid->LayoutChanged = true;
    }
    TIniFile ini(GridLayoutFileName());
    EXPECT_EQ(ini.ReadString("销售单_MainGrid__0", "ColIndex", ""), "0,1,2,3,4,5");
}

TEST(GridLayout, DialogChoosesAnotherSlotAndSavesIntoIt)
{
    Home h;
    {
        Form f;
        LoadColLayout(f.grid);
        f.grid->LayoutNo = 3;
        f.grid->GridCols()->Items(2)->SetCaption("三号,名");
        f.grid->HideColumn(4);
        SaveColLayout(*f.grid);
    }
    Form f;
    LoadColLayout(f.grid); // slot 3 is in use
    EXPECT_EQ(f.grid->LayoutNo, 3);
    TfrmGridCustom dlg(f.grid);
    dlg.LoadColumns();
    // The combo index is the slot number itself, counted from 0, so "样式 一" is slot 0.
    EXPECT_EQ(dlg.cbxColSetup()->currentIndex(), 3);
    EXPECT_EQ(dlg.cbxColSetup()->itemText(0), "样式 一");
    dlg.cbxColSetup()->setCurrentIndex(1); // slot 1 has nothing: defaults
    dlg.cbxColSetupChange();
    TStringExGrid* cg = dlg.CustomGrid();
    EXPECT_EQ(cg->GetCellByColID(2, 2), "列2");
    EXPECT_EQ(cg->GetCellByColID(3, 4), "1");
    dlg.cbxColSetup()->setCurrentIndex(3); // back to slot 3: its names and visibility
    dlg.cbxColSetupChange();
    EXPECT_EQ(cg->GetCellByColID(2, 2), "三号,名");
    EXPECT_EQ(cg->GetCellByColID(3, 4), "0");
    // Fixed-visible columns keep 显示 read-only in the first three slots only.
    cg->SetCellByColID(5, 1, "1");
    bool can = true;
    dlg.cbxColSetup()->setCurrentIndex(0);
    // Row 1 was just flagged as fixed-visible; selecting its visible cell sets the grid's
    // read-only state according to the chosen slot.
    dlg.CustomGridSelectCell(cg->IndexOfColID(3), 1, can);
    EXPECT_TRUE(cg->ReadOnly());
    dlg.cbxColSetup()->setCurrentIndex(4);
    dlg.CustomGridSelectCell(cg->IndexOfColID(3), 1, can);
    EXPECT_FALSE(cg->ReadOnly());
    // Saving writes into the chosen slot and makes it the one in use.
    cg->SetCellByColID(2, 1, "第一列");
    EXPECT_TRUE(dlg.sbSaveClick());
    EXPECT_EQ(f.grid->LayoutNo, 4);
    TIniFile ini(GridLayoutFileName());
    EXPECT_EQ(ini.ReadInteger("MasterSetup", "销售单_MainGrid_", -1), 4);
    // Row 1 describes column 1, so the edited name is the second item, after the fixed column's.
    EXPECT_TRUE(ini.ReadString("销售单_MainGrid__4", "ColCaption", "").startsWith("列0,第一列,"));
}
