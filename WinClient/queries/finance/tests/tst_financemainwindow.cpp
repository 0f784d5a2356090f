// The finance queries in the real main window, started and logged in as a user starts it, on a
// real TarvoServer holding the finance fixture: the receivable book opened by the entry the other
// queries run, then the statement from the menu item "往来单位对账" with the partner chosen in the
// real picker; both stay MDI children of the main window side by side. A row of the book opens its
// bill for viewing.
#include "BillFormContract.h"
#include "FinanceFixture.h"
#include "MainWindow.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uBaseBillForm.h"
#include "uEntryProcs.h"
#include "uQueryComeAndGoClientCollate.h"
#include "uQueryDetailAccountBook.h"
#include "uSeams.h"
#include "uSelectBasicForm.h"
#include "uStringExGrid.h"
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

TEST(FinanceMainWindow, TheBookAndTheStatementFromTheMenuOpenSideBySideInTheMainWindow)
{
    testkit::TestServer server;
    testkit::TempHome home;
    const testkit::FinanceFixture fx = testkit::buildFinanceFixture(server);
    testkit::TContractSession session(server, home.path());
    ASSERT_TRUE(session.Start());
    auto* w = static_cast<TfrmMainWindow*>(session.Main());
    const QVariant range = QVariantMap{{"ok", true}, {"start", QStringLiteral("2024-03-01")}, {"end", QStringLiteral("2024-03-31")}};

    seam::queueAnswer(range);
    RunEntryProc(QStringLiteral("ShowQueryDetailAccountBook"),
                 {437, QStringLiteral("B"), 1, QStringLiteral("0000100005"), QString(), fx.c1, QString(), QString(), QStringLiteral("00000"),
                  QStringLiteral("00000"), QStringLiteral("PERIOD"), QString(), QString()},
                 QStringLiteral("明细账"));

    // The menu item asks for the partner in the picker, then for the range.
    seam::onAsk([](const seam::ModalRequest& r) {
        if (r.kind != QLatin1String("SelectBasic"))
            return;
        auto* f = qobject_cast<TfrmSelectBasic*>(r.extra.value(QStringLiteral("form")).value<QObject*>());
        if (!f)
            return;
        for (int row = 1; row < f->MainGrid->RowCount(); ++row)
            for (int c = 0; c < f->MainGrid->ColCount(); ++c)
                if (f->MainGrid->GetCells(c, row) == QStringLiteral("甲客户")) {
                    f->MainGrid->SetRow(row);
                    f->tbSelectClick();
                    return;
                }
    });
    seam::queueAnswer(1);
    seam::queueAnswer(range);
    QAction* item = w->ItemAction(QStringLiteral("menu_qn_260"));
    ASSERT_TRUE(item);
    item->trigger();
    QApplication::processEvents();
    seam::onAsk({});

    TfrmQueryDetailAccountBook* book = nullptr;
    TfrmQueryComeAndGoClientCollate* statement = nullptr;
    for (QMdiSubWindow* s : w->MdiArea()->subWindowList()) {
        if (auto* b = qobject_cast<TfrmQueryDetailAccountBook*>(s->widget()))
            book = b;
        if (auto* c = qobject_cast<TfrmQueryComeAndGoClientCollate*>(s->widget()))
            statement = c;
    }
    ASSERT_TRUE(book) << "the book is an MDI child of the main window";
    ASSERT_TRUE(statement) << "the statement is an MDI child of the main window";
    EXPECT_EQ(book->MainGrid->GetCellByColID(7, 3).toDouble(), 40);
    // A row of the book opens its bill, to be looked at only, beside the book.
    book->MainGrid->SetRow(1);
    ASSERT_EQ(book->MainGrid->GetCellByColID(2, 1), QStringLiteral("XS-1"));
    book->tbEdit->trigger();
    QApplication::processEvents();
    TfrmBaseBillForm* bill = testkit::VisibleBillForm(fx.sale);
    ASSERT_TRUE(bill) << "the sale of the row is shown";
    EXPECT_EQ(bill->OpenMode, QLatin1Char('I'));
    EXPECT_TRUE(qobject_cast<QMdiSubWindow*>(bill->parentWidget())) << "as a window of the main window";
    bill->parentWidget()->close();
    QApplication::processEvents();
    EXPECT_EQ(statement->ClientID, fx.c1);
    ASSERT_EQ(statement->LineCount, 6);
    EXPECT_EQ(statement->Cell(TfrmQueryComeAndGoClientCollate::cBalance, 6).toDouble(), 10);
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        w->MdiArea()->tileSubWindows();
        QApplication::processEvents();
        w->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("finance_mainwindow.png")));
    }
    statement->Modified = false;
}
