// The overdue receivables and payables from their menu entries, on a real TarvoServer holding the
// warning fixture (testkit/WarningFixture.h) on 2025-06-15, offscreen inside an MDI area: the
// amounts as the settlement counts them, and a bill's warning cancelled, restored through the
// silenced list and postponed, each stored under the overdue kinds the warning book reads.
#include "ClientLogin.h"
#include "TestServer.h"
#include "WarningFixture.h"
#include "uDataModule.h"
#include "uEntryProcs.h"
#include "uLoginGlobals.h"
#include "uQueriesFinanceInstall.h"
#include "uQueriesStockInstall.h"
#include "uQuerySelBillOverDateReceive.h"
#include "uQueryUnWarnDetail.h"
#include "uSeams.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include "uToolbarItems.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Overdue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testkit::buildWarningFixture(server);
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        UseServerDate = false;
        LoginDate = QDateTime(QDate(2025, 6, 15), QTime(0, 0));
        seam::scriptModal(true);
        InstallQueriesStock();
        InstallQueriesFinance();
        area = std::make_unique<QMdiArea>();
        area->resize(1280, 800);
        area->show();
        ShowMdiChildProc = [this](QWidget* f) { area->addSubWindow(f)->show(); };
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        ShowMdiChildProc = nullptr;
        area.reset();
        DataModule1 = nullptr;
    }
    template <class F>
    F* window(int i = 0) const
    {
        QList<F*> out;
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<F*>(w->widget()))
                out << f;
        return out.value(i);
    }
    static QStringList row(TStringExGrid* g, int r)
    {
        QStringList out;
        for (int c = 1; c < g->ColCount(); ++c)
            out << g->GetCells(c, r).trimmed();
        return out;
    }
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<QMdiArea> area;
};

TEST_F(Overdue, ReceivablesAndPayablesSilencedUnderTheirKinds)
{
    RunEntryProc(QStringLiteral("ShowQuerySelBillOverDateReceive"), {493, QStringLiteral("B")}, QStringLiteral("超期应付查询"));
    RunEntryProc(QStringLiteral("ShowQuerySelBillOverDateReceive"), {451, QStringLiteral("S")}, QStringLiteral("超期应收查询"));
    auto* buy = window<TfrmQuerySelBillOverDateReceive>(0);
    auto* sale = window<TfrmQuerySelBillOverDateReceive>(1);
    ASSERT_TRUE(buy && sale);
    EXPECT_EQ(buy->windowTitle(), QStringLiteral("采购单超期应付款"));
    EXPECT_EQ(row(buy->MainGrid, 1), (QStringList{"JH-107", "乙供应商", "500", "0", "2025-05-31", "500"}));
    // Sale 101: 300 in all, 100 received, 200 open.
    EXPECT_EQ(row(sale->MainGrid, 1), (QStringList{"XS-101", "甲客户", "300", "100", "2025-06-01", "200"}));
    sale->grab().save(QStringLiteral("/tmp/h78_overdue.png"));

    // Cancel from the receivables: stored as an overdue receivable (kind 5).
    sale->MainGrid->SetRow(1);
    sale->tbDel->trigger();
    EXPECT_TRUE(sale->MainGrid->GetCells(1, 1).trimmed().isEmpty());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Kind FROM tv_warning_delay WHERE RecordID = '101'")).toInt(), 5);

    // Restore through the silenced list, which the form reloads after.
    sale->tbAdd->trigger();
    auto* list = window<TfrmQueryUnWarnDetail>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->CurrentKind, 5);
    list->MainGrid->SetRowSelected(1, true);
    seam::queueAnswer(QStringLiteral("myok"));
    list->tbAdd->trigger();
    sale->Reload();
    EXPECT_EQ(sale->MainGrid->GetCells(1, 1).trimmed(), QStringLiteral("XS-101"));

    // Postpone the payable to 06-20: kind 6, mode 2.
    buy->MainGrid->SetRow(1);
    seam::queueAnswer(QVariantMap{{QStringLiteral("date"), QStringLiteral("2025-06-20")}});
    seam::queueAnswer(QStringLiteral("myok"));
    buy->tbCommit->trigger();
    EXPECT_TRUE(buy->MainGrid->GetCells(1, 1).trimmed().isEmpty());
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Kind || '/' || DelayMode || '/' || DelayDate FROM tv_warning_delay WHERE RecordID = '107'"))
                  .toString(),
              QStringLiteral("6/2/2025-06-20"));
}

} // namespace
