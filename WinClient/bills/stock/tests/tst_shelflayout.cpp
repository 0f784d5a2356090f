// The shelf setup and the graphical stock view on a real server, opened through their entries as
// the menus open them: a store's grid drawn from its saved size (3 x 4: pl11 at (180, 120), hint
// "4,3", label "X4,Y3"; 8 x 8 in 60-pixel cells, 9 x 8 in 40), typed and pasted sizes ("12a",
// "0", "100", 70 characters, a letter key) refused with nothing saved, a valid size saved, the
// question about unsaved sizes, the root refused, class nodes, the capacity list; the view's
// ware labels (one "..." per cell, rows off the grid left out), a class's stores one below the
// other (blocks at 0, 120 and 520), the company filter, and double-clicks on a cell and on "..."
// opening that cell's wares; a store larger than the window showing its cells as they come in
// sight.
#include "PositionSuite.h"
#include "TempHome.h"
#include "uBasicInfoPosition.h"
#include "uEntryProcs.h"
#include "uSeams.h"
#include "uShelfCellGrid.h"
#include "uShelfLayout.h"
#include "uStockBillsInstall.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include "uToolbarItems.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

template<class F>
bool waitFor(F cond, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms) {
        QApplication::processEvents();
        QThread::msleep(10);
    }
    return cond();
}

// Stores: 00001 3 x 4, 00002 2 x 3 with wares, 00004 without a grid; class 00003 of three
// stores 2 x 2, 10 x 2 and 3 x 3.
struct ShelfLayoutRows
{
    static QString sql()
    {
        return QStringLiteral(R"(
INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, CodeName, LongName, PositionHeight, PositionWidth) VALUES
  ('00001', '00000', 0, 'K1', '一号库', 3, 4), ('00002', '00000', 0, 'K2', '二号库', 2, 3),
  ('00003', '00000', 3, 'KL', '分库', 0, 0), ('00004', '00000', 0, 'K4', '四号库', 0, 0),
  ('0000300001', '00003', 0, 'F1', '分一', 2, 2), ('0000300002', '00003', 0, 'F2', '分二', 10, 2),
  ('0000300003', '00003', 0, 'F3', '分三', 3, 3);
INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, CodeName, LongName) VALUES ('00002', '00000', 'F2', '二分公司');
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY) VALUES
  ('00001', '00000', 'P1', '二库三二', '00002', 3, 2), ('00002', '00000', 'P2', '二库三二乙', '00002', 3, 2),
  ('00003', '00000', 'P3', '二库列外', '00002', 4, 1), ('00004', '00000', 'P4', '二库无位', '00002', 0, 0),
  ('00005', '00000', 'P5', '分一位', '0000300001', 1, 2), ('00006', '00000', 'P6', '分二位', '0000300002', 2, 10),
  ('00007', '00000', 'P7', '分三位', '0000300003', 3, 1);
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'W1', '可乐'), ('00002', '00000', 'W2', '雪碧'),
  ('00003', '00000', 'W3', '芬达'), ('00004', '00000', 'W4', '橙汁'), ('00005', '00000', 'W5', '列外货'), ('00006', '00000', 'W6', '无位货');
INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity) VALUES
  ('00000', '00001', '00002', '00001', 1), ('00002', '00002', '00002', '00001', 2), ('00000', '00003', '00002', '00002', 3),
  ('00000', '00005', '00002', '00003', 1), ('00000', '00006', '00002', '00004', 1),
  ('00000', '00001', '0000300001', '00005', 1), ('00000', '00002', '0000300002', '00006', 1), ('00000', '00004', '0000300003', '00007', 1);
)");
    }
};

class ShelfLayoutTest : public PositionSuite<ShelfLayoutRows>
{
protected:
    template<class Form>
    static Form* opened(const char* entry, int module)
    {
        RunEntryProc(QString::fromLatin1(entry), {module}, QString());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<Form*>(w); f && !f->property("seen").toBool()) {
                f->setProperty("seen", true);
                return f;
            }
        return nullptr;
    }
    // Chooses a node as a click does: the handling follows 200 ms later.
    static void choose(TfrmShelfLayoutBase* f, const QString& id)
    {
        QTreeWidgetItem* n = f->FindStoreNode(id);
        ASSERT_NE(n, nullptr) << id.toStdString();
        f->TreeView->setCurrentItem(n);
        ASSERT_TRUE(waitFor([f] { return !f->TimerTree->isActive(); }));
    }
};

TEST_F(ShelfLayoutTest, SetupDrawsTypesAndSavesTheGrid)
{
    auto* f = opened<TfrmQueryStockCapacitySetup>("ShowStockCapacitySetup", 307);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), QStringLiteral("货架位置设置"));
    EXPECT_EQ(f->lbStock->text(), QStringLiteral("全部仓库"));
    EXPECT_FALSE(f->edtHeight->isEnabled());
    EXPECT_TRUE(f->ParentScrollBox->Cells.isEmpty());
    choose(f, QStringLiteral("00001"));
    EXPECT_EQ(f->lbStock->text(), QStringLiteral("一号库"));
    EXPECT_EQ(f->edtHeight->text(), QStringLiteral("3"));
    EXPECT_EQ(f->edtWidth->text(), QStringLiteral("4"));
    ASSERT_EQ(f->ParentScrollBox->Cells.size(), 12);
    auto* last = f->ParentScrollBox->Content->findChild<TShelfCell*>(QStringLiteral("pl11"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->geometry(), QRect(180, 120, 60, 60));
    EXPECT_EQ(last->toolTip(), QStringLiteral("4,3"));
    ASSERT_NE(last->findChild<QLabel*>(QStringLiteral("lb11")), nullptr);
    EXPECT_EQ(last->findChild<QLabel*>(QStringLiteral("lb11"))->text(), QStringLiteral("X4,Y3"));
    f->show();
    f->grab().save(QStringLiteral("shots/shelf_setup.png"));
    // A click selects a cell (blue) and gives the one before its colour back.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(last, &press);
    QApplication::sendEvent(last, &release);
    EXPECT_EQ(f->ParentScrollBox->Selected, 11);
    EXPECT_EQ(last->palette().color(QPalette::Window), QColor(Qt::blue));
    auto* first = f->ParentScrollBox->Content->findChild<TShelfCell*>(QStringLiteral("pl0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->palette().color(QPalette::Window), TShelfCellGrid::DesktopColor());
    QApplication::sendEvent(first, &press);
    QApplication::sendEvent(first, &release);
    EXPECT_EQ(f->ParentScrollBox->Selected, 0);
    EXPECT_EQ(first->palette().color(QPalette::Window), QColor(Qt::blue));
    EXPECT_EQ(last->palette().color(QPalette::Window), TShelfCellGrid::DesktopColor());
    EXPECT_EQ(last->palette().color(QPalette::WindowText), QColor(Qt::white));

    // The cell size follows the typed size.
    struct Size
    {
        const char* h;
        const char* w;
        int cells, cell;
    };
    for (const Size s : {Size{"8", "8", 64, 60}, Size{"9", "8", 72, 40}, Size{"8", "9", 72, 40}}) {
        f->edtHeight->setText(QString::fromLatin1(s.h));
        f->edtWidth->setText(QString::fromLatin1(s.w));
        ASSERT_EQ(f->ParentScrollBox->Cells.size(), s.cells) << s.h << "x" << s.w;
        EXPECT_EQ(f->ParentScrollBox->Cells.last()->width(), s.cell) << s.h << "x" << s.w;
    }
    // Bad sizes (pasted past the key filter) draw nothing new and are not saved.
    const QString before = q(QStringLiteral("SELECT PositionHeight || 'x' || PositionWidth FROM AAAAAEO WHERE SelfID = '00001'"));
    struct Bad
    {
        QString text;
        QString message;
    };
    const Bad bad[] = {{QStringLiteral("12a"), PosName + QStringLiteral("的高度只能是1到99之间的整数！")},
                       {QStringLiteral("0"), QStringLiteral("请输入") + PosName + QStringLiteral("的高度！")},
                       {QString(), QStringLiteral("请输入") + PosName + QStringLiteral("的高度！")},
                       {QStringLiteral("100"), PosName + QStringLiteral("的高度只能是1到99之间的整数！")},
                       {QString(70, QLatin1Char('7')), PosName + QStringLiteral("的高度只能是1到99之间的整数！")}};
    for (const Bad& b : bad) {
        f->edtHeight->setText(b.text);
        EXPECT_EQ(f->ParentScrollBox->Cells.size(), 72) << b.text.toStdString();
        seam::takeAsked();
        EXPECT_FALSE(f->tbSaveClick()) << b.text.toStdString();
        EXPECT_EQ(seam::takeAsked().value(0).text, b.message) << b.text.toStdString();
        EXPECT_EQ(q(QStringLiteral("SELECT PositionHeight || 'x' || PositionWidth FROM AAAAAEO WHERE SelfID = '00001'")), before);
    }
    // A letter key is dropped with its message.
    f->edtHeight->setText(QStringLiteral("5"));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(f->edtHeight, &key);
    EXPECT_EQ(f->edtHeight->text(), QStringLiteral("5"));
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("此处只能输入数字"));
    // 5 x 9 saved.
    EXPECT_TRUE(f->tbSaveClick());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("仓库容量保存成功！"));
    EXPECT_EQ(q(QStringLiteral("SELECT PositionHeight || 'x' || PositionWidth FROM AAAAAEO WHERE SelfID = '00001'")), QStringLiteral("5x9"));

    // Choosing the same node again asks nothing; another store after an edit asks; No drops it.
    f->edtWidth->setText(QStringLiteral("4"));
    choose(f, QStringLiteral("00001"));
    EXPECT_TRUE(seam::takeAsked().isEmpty());
    seam::queueAnswer(QStringLiteral("mycancel"));
    choose(f, QStringLiteral("00002"));
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.at(0).text, QStringLiteral("要保存一号库的高度和宽度吗？"));
    EXPECT_EQ(f->lbStock->text(), QStringLiteral("二号库"));
    EXPECT_EQ(q(QStringLiteral("SELECT PositionHeight || 'x' || PositionWidth FROM AAAAAEO WHERE SelfID = '00001'")), QStringLiteral("5x9"));
    // A class: editing off, edits empty, nothing drawn; the root cannot be given a size.
    choose(f, QStringLiteral("00003"));
    EXPECT_FALSE(f->edtHeight->isEnabled());
    EXPECT_TRUE(f->edtHeight->text().isEmpty());
    EXPECT_TRUE(f->ParentScrollBox->Cells.isEmpty());
    EXPECT_FALSE(f->tbSave->isEnabled());
    f->CurrentID = QStringLiteral("00000");
    f->edtHeight->setText(QStringLiteral("2"));
    f->edtWidth->setText(QStringLiteral("2"));
    EXPECT_FALSE(f->tbSaveClick());
    EXPECT_EQ(seam::takeAsked().value(0).text, QStringLiteral("不能设置全部仓库的容量！"));

    // The capacity list: leaves only, with their sizes and cell totals.
    f->tbDetail->trigger();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("仓库容量明细"));
    EXPECT_TRUE(f->MainGrid->isVisible());
    EXPECT_FALSE(f->ParentScrollBox->isVisible());
    QStringList listed;
    for (int r = 1; !f->MainGrid->Cells(2, r).isEmpty(); ++r)
        listed << f->MainGrid->Cells(2, r) + QLatin1Char('=') + f->MainGrid->Cells(5, r);
    EXPECT_TRUE(listed.contains(QStringLiteral("一号库=45"))) << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(listed.contains(QStringLiteral("分二=20")));
    EXPECT_FALSE(listed.join(QLatin1Char(' ')).contains(QStringLiteral("分库")));
    f->grab().save(QStringLiteral("shots/shelf_capacity_list.png"));
    f->tbDetail->trigger();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("货架位置设置"));
    f->close();
}

TEST_F(ShelfLayoutTest, StockViewLabelsClassBlocksAndDetail)
{
    auto* f = opened<TfrmQueryGraphPositionCapacity>("ShowGraphPositionCapacity", 482);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->windowTitle(), PosName + QStringLiteral("库存图形查询"));
    EXPECT_EQ(f->ClassCheck->text(), QStringLiteral("显示父类包含的所有仓库") + PosName);
    ASSERT_NE(f->FindStoreNode(QStringLiteral("00002")), nullptr);
    choose(f, QStringLiteral("00002"));
    ASSERT_EQ(f->ParentScrollBox->Cells.size(), 6);
    EXPECT_EQ(f->ParentScrollBox->Cells.first()->toolTip(), QStringLiteral("(1,1)"));
    EXPECT_EQ(f->ParentScrollBox->Cells.last()->toolTip(), QStringLiteral("(3,2)"));
    EXPECT_EQ(f->ParentScrollBox->Cells.last()->objectName(), QStringLiteral("pla5bc00002d"));
    // (3, 2) holds three wares: its name and one "..."; the rows at X 4 and without a cell show nothing.
    QStringList labels;
    for (QLabel* l : f->ParentScrollBox->Labels)
        labels << l->parentWidget()->objectName() + QLatin1Char(':') + l->text();
    EXPECT_EQ(labels, (QStringList{QStringLiteral("pla5bc00002d:可乐"), QStringLiteral("pla5bc00002d:...")}));
    QLabel* more = f->ParentScrollBox->Labels.last();
    EXPECT_EQ(more->objectName(), QStringLiteral("lWre2a5bc00002d1"));
    EXPECT_EQ(more->toolTip(), QStringLiteral("(3,2)双击查看") + PosName + QStringLiteral("商品明细"));
    EXPECT_EQ(more->y(), f->ParentScrollBox->Labels.first()->height() + 2);
    f->show();
    f->grab().save(QStringLiteral("shots/shelf_stock_view.png"));

    // Double-clicks on "..." and on a cell open that cell's wares.
    auto detailFor = [](int x, int y, const QString& store) -> TfrmQueryPositionWareDetail* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmQueryPositionWareDetail*>(w); d && d->isVisible() && d->CapacityX == x && d->CapacityY == y
                                                                            && d->StockID == store)
                return d;
        return nullptr;
    };
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(more, &dbl);
    TfrmQueryPositionWareDetail* d = detailFor(3, 2, QStringLiteral("00002"));
    ASSERT_NE(d, nullptr);
    int rows = 0;
    while (!d->MainGrid->Cells(0, rows + 1).isEmpty())
        ++rows;
    EXPECT_EQ(rows, 3);
    d->close();
    QMouseEvent dblCell(QEvent::MouseButtonDblClick, QPointF(50, 50), QPointF(50, 50), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f->ParentScrollBox->Cells.at(0), &dblCell);
    ASSERT_NE(detailFor(1, 1, QStringLiteral("00002")), nullptr);
    detailFor(1, 1, QStringLiteral("00002"))->close();

    // Another company shows its own rows only: 雪碧 alone on (3, 2), with no "...".
    const int other = f->CompanyIDs ? int(f->CompanyIDs->indexOf(QStringLiteral("00002"))) : -1;
    ASSERT_GE(other, 0);
    f->cbxCompany->setCurrentIndex(other);
    ASSERT_TRUE(waitFor([f] { return f->ParentScrollBox->Labels.size() == 1; }));
    EXPECT_EQ(f->ParentScrollBox->Labels.first()->text(), QStringLiteral("雪碧"));
    f->cbxCompany->setCurrentIndex(0);
    ASSERT_TRUE(waitFor([f] { return f->ParentScrollBox->Labels.size() == 2; }));

    // A class without class mode draws nothing; with it, its stores one below the other.
    choose(f, QStringLiteral("00003"));
    EXPECT_TRUE(f->ParentScrollBox->Cells.isEmpty());
    f->ClassCheck->click();
    ASSERT_EQ(f->ParentScrollBox->Cells.size(), 4 + 20 + 9);
    EXPECT_EQ(f->ParentScrollBox->Cells.at(0)->y(), 0);
    EXPECT_EQ(f->ParentScrollBox->Cells.at(4)->y(), 120);
    EXPECT_EQ(f->ParentScrollBox->Cells.at(4)->width(), 40);
    EXPECT_EQ(f->ParentScrollBox->Cells.at(24)->y(), 520);
    labels.clear();
    for (QLabel* l : f->ParentScrollBox->Labels)
        labels << l->parentWidget()->objectName() + QLatin1Char(':') + l->text();
    // 分一 (1, 2) is its cell 2; 分二 (2, 10) is 4 + 19; 分三 (3, 1) is 24 + 2.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("pla2bc0000300001d:可乐"), QStringLiteral("pla23bc0000300002d:雪碧"),
                                   QStringLiteral("pla26bc0000300003d:橙汁")}));
    EXPECT_EQ(f->lbStock->text(), QStringLiteral("分库"));
    f->grab().save(QStringLiteral("shots/shelf_class_view.png"));
    // In class mode the store of a double-clicked cell comes from its name.
    QApplication::sendEvent(f->ParentScrollBox->Labels.at(2), &dbl);
    ASSERT_NE(detailFor(3, 1, QStringLiteral("0000300003")), nullptr);
    detailFor(3, 1, QStringLiteral("0000300003"))->close();
    // A store without a grid draws nothing.
    choose(f, QStringLiteral("00004"));
    EXPECT_TRUE(f->ParentScrollBox->Cells.isEmpty());
    f->close();
}

// A store larger than the window: every cell is built, named and hinted at once; those in sight
// are shown, the others as scrolling or a larger window brings them in sight, a far cell's ware
// label with it.
TEST_F(ShelfLayoutTest, ALargeStoreShowsItsCellsAsTheyComeInSight)
{
    server->sql(QStringLiteral(
        "INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, CodeName, LongName, PositionHeight, PositionWidth) VALUES "
        "('00005', '00000', 0, 'K5', '五号库', 30, 30);"
        "INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY) VALUES "
        "('00008', '00000', 'P8', '五库远位', '00005', 30, 30);"
        "INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity) VALUES ('00000', '00001', '00005', '00008', 1)"));
    auto* f = opened<TfrmQueryGraphPositionCapacity>("ShowGraphPositionCapacity", 482);
    ASSERT_NE(f, nullptr);
    f->resize(640, 480);
    f->show();
    QApplication::processEvents();
    choose(f, QStringLiteral("00005"));
    TShelfCellGrid* grid = f->ParentScrollBox;
    ASSERT_EQ(grid->Cells.size(), 900);
    TShelfCell* far = grid->Cells.last();
    EXPECT_EQ(far->objectName(), QStringLiteral("pla899bc00005d"));
    EXPECT_EQ(far->toolTip(), QStringLiteral("(30,30)"));
    EXPECT_EQ(far->geometry(), QRect(29 * 40, 29 * 40, 40, 40));
    ASSERT_EQ(grid->Labels.size(), 1);
    EXPECT_EQ(grid->Labels.first()->parentWidget(), far);
    EXPECT_FALSE(far->isVisible()) << "out of sight";
    // Every cell in sight is shown, after the build, a scroll to the far corner and a larger window.
    auto expectSeenShown = [grid](const char* when) {
        const QRect seen(-grid->Content->pos(), grid->viewport()->size());
        int shown = 0;
        for (TShelfCell* c : grid->Cells)
            if (c->geometry().intersects(seen)) {
                EXPECT_TRUE(c->isVisible()) << when << ": " << c->objectName().toStdString();
                ++shown;
            }
        EXPECT_GT(shown, 0) << when;
    };
    expectSeenShown("built");
    EXPECT_TRUE(grid->Cells.first()->isVisible());
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QApplication::processEvents();
    expectSeenShown("scrolled");
    EXPECT_TRUE(far->isVisible());
    EXPECT_TRUE(grid->Labels.first()->isVisible());
    f->grab().save(QStringLiteral("shots/shelf_large_store.png"));
    grid->verticalScrollBar()->setValue(0);
    grid->horizontalScrollBar()->setValue(0);
    f->resize(1100, 900);
    QApplication::processEvents();
    expectSeenShown("a larger window");
    f->close();
    server->sql(QStringLiteral("DELETE FROM AAAAAEY WHERE StockID = '00005'; DELETE FROM AAAAADI WHERE SelfID = '00008'; "
                               "DELETE FROM AAAAAEO WHERE SelfID = '00005'"));
}

} // namespace
