// The stock-change window built ahead in idle time, inside the real main window after a real login
// on a fresh account set, the connection passing through a proxy that counts what the client
// sends: the spare window is in no window list and sends nothing while it is built; a stored bill
// opened into it shows exactly what a new window shows (head, flags, read-only state, toolbar,
// serial rows, grid), for editing and for viewing; two bills of one type open side by side; a
// spare of one type serves no other; a spare of another session is not used; closing the main
// window frees it. With MERX_SHOTS set, the two windows are saved there side by side.
#include "MainWindow.h"
#include "helper_wizard.h"
#include "MdiTabs.h"
#include "TcpProxy.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseRecord.h"
#include "uBill_StockChange.h"
#include "uBillGrid.h"
#include "uDataModule.h"
#include "uGridCol.h"
#include "uSessionEpoch.h"
#include "uSpareBillWindow.h"
#include "uStringExGrid.h"
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class SpareBillWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PrepareProgramStart(home.path(), proxy.port());
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '1' WHERE Name = 'INIOVER';"
                                  "INSERT INTO AAAAAEO (SelfID, ParentID, LongName) VALUES ('K1', '00000', '仓库一');"
                                  "INSERT INTO AAAAAFT (SelfID, ParentID, CodeName, LongName, CostingMode, StrictSerial) VALUES "
                                  "('W1', '00000', 'W', '商品W', 0, 0), ('WS', '00000', 'S', '序列商品', 0, 1)"));
    }
    void TearDown() override
    {
        sparebill::DropAll();
        EndProgramTest();
    }
    void logIn(TfrmMainWindow& w) { ASSERT_TRUE(ShowMainWindowLoggedIn(w, server.accountSet())); }
    // The program idle for a moment, as before a user's next double-click.
    static void idle() { QTest::qWait(200); }
    static TfrmBillStockChange* open(int type, int id = 0, QChar mode = QLatin1Char('E'))
    {
        return OpenStockChangeBill(type, id, mode, QLatin1Char('B'), {});
    }
    static TfrmBillStockChange* spare(int type)
    {
        return qobject_cast<TfrmBillStockChange*>(sparebill::PeekSpare(TfrmBillStockChange::staticMetaObject, type));
    }
    static void leave(TfrmBillStockChange* f)
    {
        f->LeaveDecided = true;
        f->close();
        QCoreApplication::processEvents();
    }
    // A stored draft of the type: three plain rows and two rows of a strict-serial ware.
    int storeDraft(int type)
    {
        TfrmBillStockChange* f = open(type);
        f->StockID = QStringLiteral("K1");
        f->stock_edit->setText(QStringLiteral("仓库一"));
        f->comment_edit->setText(QStringLiteral("月底盘点"));
        for (int r = 1; r <= 5; ++r) {
            TBaseRecord w;
            w.SelfID = r > 3 ? QStringLiteral("WS") : QStringLiteral("W1");
            w.CodeName = r > 3 ? QStringLiteral("S") : QStringLiteral("W");
            w.LongName = r > 3 ? QStringLiteral("序列商品") : QStringLiteral("商品W");
            f->SetRowWare(w, r);
            f->MainGrid->SetCellByColID(BillColQuantity, r, r > 3 ? QStringLiteral("2") : QString::number(r));
            if (r > 3)
                f->Rows[size_t(r)].SerialNumbers = QStringLiteral("SN%1A\rSN%1B\r").arg(r);
        }
        EXPECT_EQ(f->SaveBill(1), 2);
        leave(f);
        return server.scalar(QStringLiteral("SELECT MAX(BillID) FROM AAAAABG WHERE Draft = 1 AND BillType = %1").arg(type)).toInt();
    }
    // What the user sees and may do in a bill window, one line each: the window's state flags,
    // every edit, label and command (text, shown, enabled, read-only, place), the grid's columns
    // and cells, and each row's serial numbers.
    static QStringList seen(TfrmBillStockChange* f)
    {
        QStringList l;
        l << QStringLiteral("title %1|%2|type %3|id %4|mode %5%6|loaded %7|modified %8|masked %9")
                 .arg(f->windowTitle(), f->lblCaption->text())
                 .arg(f->BillType)
                 .arg(f->BillID)
                 .arg(f->EditMode)
                 .arg(f->SubMode)
                 .arg(f->LoadedOK)
                 .arg(f->Modified)
                 .arg(f->PriceMasked);
        l << QStringLiteral("can edit head %1 grid %2 batch %3 price %4 position %5|layout %6")
                 .arg(f->CanEditHead)
                 .arg(f->CanEditGrid)
                 .arg(f->CanEditBatch)
                 .arg(f->CanEditPrice)
                 .arg(f->CanEditPosition)
                 .arg(f->HeadLayout);
        l << QStringLiteral("head ids %1|%2|%3|%4|%5").arg(f->ClientID, f->StockID, f->StockID2, f->PersonID, f->DepartmentID);
        // Where a widget is, for the ones the user sees (a hidden one is laid out when shown).
        auto place = [f](QWidget* w) {
            return w->isVisibleTo(f) ? QStringLiteral("%1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height()) : QString();
        };
        for (QLineEdit* e : f->findChildren<QLineEdit*>())
            if (!e->objectName().isEmpty())
                l << QStringLiteral("edit %1 '%2' shown %3 enabled %4 read-only %5 at %6")
                         .arg(e->objectName(), e->text())
                         .arg(e->isVisibleTo(f))
                         .arg(e->isEnabled())
                         .arg(e->isReadOnly())
                         .arg(place(e));
        for (QLabel* lb : f->findChildren<QLabel*>())
            if (!lb->objectName().isEmpty())
                l << QStringLiteral("label %1 '%2' shown %3 at %4").arg(lb->objectName(), lb->text()).arg(lb->isVisibleTo(f)).arg(place(lb));
        for (QAction* a : f->findChildren<QAction*>())
            if (!a->objectName().isEmpty())
                l << QStringLiteral("command %1 '%2' shown %3 enabled %4 checked %5")
                         .arg(a->objectName(), a->text())
                         .arg(a->isVisible())
                         .arg(a->isEnabled())
                         .arg(a->isChecked());
        TStringExGrid* g = f->MainGrid;
        l << QStringLiteral("grid read-only %1 rows %2 cols %3 shown %4 at %5")
                 .arg(g->ReadOnly())
                 .arg(g->RowCount())
                 .arg(g->ColCount())
                 .arg(g->isVisibleTo(f))
                 .arg(place(g));
        for (int c = 0; c < g->GridCols()->Count(); ++c) {
            const TGridCol* col = g->GridCols()->Items(c);
            l << QStringLiteral("column %1 '%2' width %3 read-only %4").arg(c).arg(col->Caption()).arg(col->Width).arg(col->ReadOnly());
        }
        for (int r = 0; r <= f->LastWareRow() + 1; ++r) {
            QStringList cells;
            for (int c = 0; c < g->ColCount(); ++c)
                cells << g->Cells(c, r);
            l << QStringLiteral("row %1: %2").arg(r).arg(cells.join(QLatin1Char('|')));
            if (r > 0 && r < int(f->Rows.size()))
                l << QStringLiteral("row %1 ware %2 serials '%3'").arg(r).arg(f->Rows[size_t(r)].WareID, f->Rows[size_t(r)].SerialNumbers);
        }
        return l;
    }
    // The lines of a (a new window) and b (the spare) that differ, in order; empty when none.
    static QString differences(const QStringList& a, const QStringList& b)
    {
        QStringList d;
        for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
            if (a.value(i) != b.value(i))
                d << QStringLiteral("new:   ") + a.value(i) << QStringLiteral("spare: ") + b.value(i);
        return d.join(QLatin1Char('\n'));
    }
    static bool inWindowList(TfrmMainWindow& w, QWidget* f)
    {
        for (QMdiSubWindow* s : w.MdiArea()->subWindowList())
            if (s->widget() == f)
                return true;
        return false;
    }

    testkit::TempHome home;
    testkit::TestServer server;
    testkit::TcpProxy proxy{server.port()};
};

TEST_F(SpareBillWindow, IsBuiltInIdleTimeOutOfEveryWindowListAndSendsNothing)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    TfrmBillStockChange* first = open(133);
    ASSERT_TRUE(first);
    EXPECT_FALSE(spare(133)) << "built while the open was still going on";
    QCoreApplication::processEvents();
    const int windows = w.MdiChildCount(), tabs = w.Tabs()->count();
    const qint64 sent = proxy.bytesFromClients();
    idle();
    TfrmBillStockChange* s = spare(133);
    ASSERT_TRUE(s);
    EXPECT_EQ(proxy.bytesFromClients(), sent) << "the spare window talked to the server";
    EXPECT_GT(sparebill::LastBuildMs(), 0);
    EXPECT_FALSE(s->isVisible());
    EXPECT_FALSE(s->testAttribute(Qt::WA_WState_Created)) << "a native window was made for it";
    EXPECT_FALSE(inWindowList(w, s));
    EXPECT_EQ(w.MdiChildCount(), windows);
    EXPECT_EQ(w.Tabs()->count(), tabs);
    EXPECT_EQ(s->BillID, 0);
    EXPECT_TRUE(s->windowTitle().isEmpty() || s->windowTitle() == QStringLiteral("库存调整类单据"));
    // The keyboard stays where the user had it.
    EXPECT_FALSE(s->isAncestorOf(QApplication::focusWidget()));
    // The next open of the type takes it, is shown in the window list, and a new spare follows.
    TfrmBillStockChange* second = open(133);
    EXPECT_EQ(second, s);
    EXPECT_TRUE(inWindowList(w, second));
    EXPECT_TRUE(second->isVisible());
    EXPECT_EQ(w.MdiChildCount(), windows + 1);
    EXPECT_FALSE(spare(133));
    idle();
    EXPECT_TRUE(spare(133));
    EXPECT_NE(spare(133), second);
    leave(first);
    leave(second);
}

TEST_F(SpareBillWindow, ABillOpenedIntoTheSpareShowsWhatANewWindowShows)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    const int id = storeDraft(133);
    ASSERT_GT(id, 0);
    // Opened for editing and for viewing only (read-only), each into a spare and into a new window.
    for (const QChar mode : {QLatin1Char('E'), QLatin1Char('I')}) {
        SCOPED_TRACE(QString(mode).toStdString());
        sparebill::DropAll();
        // Each is looked at as the user meets it: just opened, the active window of the area.
        TfrmBillStockChange* fresh = open(133, id, mode);
        ASSERT_TRUE(fresh);
        QCoreApplication::processEvents();
        const QStringList seenFresh = seen(fresh);
        const QString dir = qEnvironmentVariable("MERX_SHOTS");
        idle();
        TfrmBillStockChange* s = spare(133);
        ASSERT_TRUE(s);
        TfrmBillStockChange* reused = open(133, id, mode);
        ASSERT_EQ(reused, s);
        QCoreApplication::processEvents();
        const QString d = differences(seenFresh, seen(reused));
        EXPECT_TRUE(d.isEmpty()) << d.toStdString();
        if (!dir.isEmpty()) {
            reused->grab().save(dir + QStringLiteral("/spare_reused_%1.png").arg(mode));
            fresh->grab().save(dir + QStringLiteral("/spare_fresh_%1.png").arg(mode));
        }
        // Two bills of one type open side by side in the main window, each its own.
        EXPECT_TRUE(inWindowList(w, fresh));
        EXPECT_TRUE(inWindowList(w, reused));
        EXPECT_NE(fresh, reused);
        EXPECT_EQ(reused->LastWareRow(), 5);
        EXPECT_EQ(reused->Rows[4].SerialNumbers, QStringLiteral("SN4A\rSN4B\r"));
        EXPECT_EQ(reused->MainGrid->ReadOnly(), mode == QLatin1Char('I'));
        if (!dir.isEmpty()) {
            w.MdiArea()->tileSubWindows();
            QCoreApplication::processEvents();
            w.grab().save(dir + QStringLiteral("/spare_beside_fresh_%1.png").arg(mode));
        }
        leave(fresh);
        leave(reused);
    }
}

TEST_F(SpareBillWindow, ServesOnlyItsOwnTypeAndSession)
{
    TfrmMainWindow_RZ w;
    logIn(w);
    TfrmBillStockChange* first = open(133);
    idle();
    QPointer<TfrmBillStockChange> s133 = spare(133);
    ASSERT_TRUE(s133);
    // Another type builds its own window; the 133 spare stays for a 133.
    TfrmBillStockChange* transfer = open(132);
    EXPECT_NE(transfer, s133.data());
    EXPECT_EQ(transfer->BillType, 132);
    EXPECT_EQ(spare(133), s133.data());
    idle();
    EXPECT_TRUE(spare(132));
    // A spare built before the session changed is not used, and is freed.
    ForgetSessionCaches();
    TfrmBillStockChange* again = open(133);
    EXPECT_NE(again, s133.data());
    QCoreApplication::processEvents();
    EXPECT_TRUE(s133.isNull());
    for (TfrmBillStockChange* f : {first, transfer, again})
        leave(f);
}

TEST_F(SpareBillWindow, ClosingTheMainWindowFreesTheSpare)
{
    QPointer<TfrmBillStockChange> s;
    {
        TfrmMainWindow_RZ w;
        logIn(w);
        TfrmBillStockChange* first = open(133);
        idle();
        s = spare(133);
        ASSERT_TRUE(s);
        leave(first);
        w.close();
        QCoreApplication::processEvents();
        if (!w.isVisible()) {
            QCoreApplication::processEvents();
            EXPECT_TRUE(s.isNull()) << "the closed main window kept its spare";
            EXPECT_FALSE(sparebill::HasSpare(TfrmBillStockChange::staticMetaObject, 133));
        }
    }
    EXPECT_TRUE(s.isNull());
}

} // namespace
