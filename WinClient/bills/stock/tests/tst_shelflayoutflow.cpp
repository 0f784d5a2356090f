// The shelf windows from the real main window's menus on a real TarvoServer: "货位容量" opens
// the setup, where a store's size is saved; two graphical stock views opened from "货位图形查询"
// side by side each draw the store chosen in it (one the newly sized store, the other a class
// in class mode), and a double-click in one opens the wares of its own cell.
#include "BillFormContract.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBasicInfoPosition.h"
#include "uSeams.h"
#include "uShelfCellGrid.h"
#include "uShelfLayout.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Fixture that drives the shelf windows through the real main window. SetUp starts a server, logs
// a session in and seeds stores, positions and stock; menu() triggers an entry by caption,
// newest() hands out the window it opened, and choose() selects a store and waits for the drawing.
class ShelfLayoutFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session = std::make_unique<testkit::TContractSession>(server, m_home.path());
        ASSERT_TRUE(m_session->Start());
        // Store 00001 gets no height or width here, so the size checked later can only come from
        // the setup window. Class 00002 holds a 2 by 2 and a 1 by 3 store, which makes 4 + 3 cells
        // in class mode.
        server.sql(QStringLiteral(R"(
INSERT INTO AAAAAEO (SelfID, ParentID, NodeSum, CodeName, LongName) VALUES ('00001', '00000', 0, 'K1', '总仓'), ('00002', '00000', 2, 'KL', '分仓');
INSERT INTO AAAAAEO (SelfID, ParentID, CodeName, LongName, PositionHeight, PositionWidth) VALUES
  ('0000200001', '00002', 'F1', '分一', 2, 2), ('0000200002', '00002', 'F2', '分二', 1, 3);
INSERT INTO AAAAADI (SelfID, ParentID, CodeName, LongName, StockID, CapacityX, CapacityY) VALUES
  ('00001', '00000', 'P1', '总仓二一', '00001', 2, 1), ('00002', '00000', 'P2', '分二三一', '0000200002', 3, 1);
INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'W1', '可乐'), ('00002', '00000', 'W2', '雪碧');
)"));
        // Each position holds a different ware, so the detail window shows by its content which
        // cell it was opened for.
        server.sql(QStringLiteral("INSERT INTO AAAAAEY (CompanyID, WareID, StockID, PositionID, Quantity) VALUES ('%1', '00001', '00001', '00001', 4), "
                                  "('%1', '00002', '0000200002', '00002', 6)")
                       .arg(GetCompanyID()));
        seam::takeAsked();
    }
    // The session goes first, while the server and the home folder it was built on still exist.
    void TearDown() override { m_session.reset(); }
    void menu(const QString& caption)
    {
        QAction* item = nullptr;
        // Mnemonic ampersands are stripped before comparing, and the last action with the caption
        // wins.
        for (QAction* a : m_session->Main()->findChildren<QAction*>())
            if (a->text().remove(u'&') == caption)
                item = a;
        ASSERT_TRUE(item) << caption.toStdString();
        item->trigger();
        QApplication::processEvents();
    }
    template<class T>
    static T* newest()
    {
        // The order of allWidgets() is not defined, so this must be called after each open: with
        // two unseen windows of one type either could be returned.
        for (QWidget* w : QApplication::allWidgets())
            if (auto* f = qobject_cast<T*>(w); f && !f->property("seen").toBool()) {
                // The mark makes the next call skip this window, which is how the second stock
                // view is told from the first.
                f->setProperty("seen", true);
                return f;
            }
        return nullptr;
    }
    static void choose(TfrmShelfLayoutBase* f, const QString& id)
    {
        QTreeWidgetItem* n = f->FindStoreNode(id);
        ASSERT_NE(n, nullptr) << id.toStdString();
        f->TreeView->setCurrentItem(n);
        QElapsedTimer t;
        t.start();
        // The timer fires only while events are processed. After 3 seconds the loop gives up and
        // leaves it to the caller's checks to fail.
        while (f->TimerTree->isActive() && t.elapsed() < 3000) {
            QApplication::processEvents();
            QThread::msleep(10);
        }
    }
    testkit::TempHome m_home;
    testkit::TestServer server;
    std::unique_ptr<testkit::TContractSession> m_session;
};

TEST_F(ShelfLayoutFlow, SetupThenTwoViewsFromTheMenus)
{
    menu(PosName + QStringLiteral("容量"));
    auto* setup = newest<TfrmQueryStockCapacitySetup>();
    ASSERT_NE(setup, nullptr);
    choose(setup, QStringLiteral("00001"));
    setup->edtHeight->setText(QStringLiteral("3"));
    setup->edtWidth->setText(QStringLiteral("4"));
    ASSERT_TRUE(setup->tbSaveClick());
    // One number checks both columns: 3 * 10 + 4 = 34, while swapped values would give 43.
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT PositionHeight * 10 + PositionWidth FROM AAAAAEO WHERE SelfID = '00001'")).toInt(), 34);
    setup->close();

    menu(QStringLiteral("货位图形查询"));
    auto* one = newest<TfrmQueryGraphPositionCapacity>();
    menu(QStringLiteral("货位图形查询"));
    auto* two = newest<TfrmQueryGraphPositionCapacity>();
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(one, two);
    choose(one, QStringLiteral("00001"));
    // Class mode is on before the choice, so choosing 00002 draws both stores below it.
    two->ClassCheck->setChecked(true);
    choose(two, QStringLiteral("00002"));
    // 3 rows of 4 cells from the size just saved, with one label for the single position.
    ASSERT_EQ(one->ParentScrollBox->Cells.size(), 12);
    ASSERT_EQ(one->ParentScrollBox->Labels.size(), 1);
    // The number in the name fits a cell count from 0: X 2 gives 1 here, and X 3 after the four
    // cells of the first store gives 4 + 2 = 6 below.
    EXPECT_EQ(one->ParentScrollBox->Labels.first()->parentWidget()->objectName(), QStringLiteral("pla1bc00001d"));
    ASSERT_EQ(two->ParentScrollBox->Cells.size(), 4 + 3);
    ASSERT_EQ(two->ParentScrollBox->Labels.size(), 1);
    EXPECT_EQ(two->ParentScrollBox->Labels.first()->parentWidget()->objectName(), QStringLiteral("pla6bc0000200002d"));
    // Cells 0 to 3 belong to the 2 by 2 store, so index 4 is the first cell of the store drawn
    // beneath it.
    EXPECT_EQ(two->ParentScrollBox->Cells.at(4)->y(), 120);
    m_session->Main()->grab().save(QStringLiteral("shots/shelf_views_in_main.png"));

    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once and leaves the event with the caller, so a local event will do
    // and the window is open on return.
    QApplication::sendEvent(two->ParentScrollBox->Labels.first(), &dbl);
    auto* d = newest<TfrmQueryPositionWareDetail>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->StockID, QStringLiteral("0000200002"));
    EXPECT_EQ(QPoint(d->CapacityX, d->CapacityY), QPoint(3, 1));
    EXPECT_EQ(d->MainGrid->Cells(4, 1), QStringLiteral("雪碧"));
    // An empty second row shows that no ware of another cell was listed.
    EXPECT_TRUE(d->MainGrid->Cells(4, 2).isEmpty());
    d->close();
    // The first view kept its own store.
    EXPECT_EQ(one->lbStock->text(), QStringLiteral("总仓"));
    EXPECT_EQ(one->ParentScrollBox->Cells.size(), 12);
}

} // namespace
