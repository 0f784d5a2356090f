// The ageing analysis as a user reaches it, on a real TarvoServer holding the hand-worked finance
// fixture (testkit/FinanceFixture.h): the dialog from its menu entry loading the defaults the first
// time, the first bracket edited to 15 days retitling the rest, the partners chosen by class, the
// brackets stored as one group and loaded back by the next dialog; the report as an MDI child
// beside a second one, with the receipt settled against the sale: the sale's 140 and the return's -100 in the first bracket ten days
// after the sale, the opening column, the row, column and percentage totals.
#include "ClientLogin.h"
#include "FinanceFixture.h"
#include "RawClient.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uMathPublic.h"
#include "uEditAccountYearAnalyse.h"
#include "uEntryProcs.h"
#include "uLoginGlobals.h"
#include "uQueriesFinanceInstall.h"
#include "uSeams.h"
#include "uSelectDialogs.h"
#include "uStringExGrid.h"
#include "uSysConfig.h"
#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Ageing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fx = testkit::buildFinanceFixture(server);
        server.sql(QStringLiteral("UPDATE AAAAABY SET IndexID = 100 + CAST(SelfID AS INTEGER)"));
        // The receipt of 50 settles the sale, which leaves 140 of it open.
        testkit::RawClient raw(server.port());
        raw.openSet(server.accountSet());
        ASSERT_EQ(raw.result(disp::SaveBillSettlement, {QStringLiteral("00000"), fx.company, fx.c1, fx.sale, fx.receipt, 50.0, 1, -9}), 0);
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        UseServerDate = false;
        LoginDate = QDateTime(QDate(2024, 3, 15), QTime(0, 0));
        seam::scriptModal(true);
        InstallQueriesFinance();
        area = std::make_unique<QMdiArea>();
        area->resize(1300, 700);
        area->show();
        ShowMdiChildProc = [this](QWidget* f) { area->addSubWindow(f)->show(); };
        // The partner picker answers the root class: every partner.
        SelectBasicProc = [](const TPickRequest&, QList<TPickedRecord>& Picked) {
            Picked = {TPickedRecord{QStringLiteral("00000"), QStringLiteral("全部")}};
            return true;
        };
    }
    void TearDown() override
    {
        SelectBasicProc = nullptr;
        seam::scriptModal(false);
        while (seam::pendingAnswers() > 0)
            seam::askModal({}, [] { return QVariant(); });
        for (QMdiSubWindow* w : area->subWindowList())
            w->close();
        ShowMdiChildProc = nullptr;
        area.reset();
        DataModule1 = nullptr;
    }
    QList<TfrmQueryAccountYearRep*> reports() const
    {
        QList<TfrmQueryAccountYearRep*> out;
        for (QMdiSubWindow* w : area->subWindowList())
            if (auto* f = qobject_cast<TfrmQueryAccountYearRep*>(w->widget()))
                out << f;
        return out;
    }
    testkit::TestServer server;
    testkit::FinanceFixture fx;
    std::unique_ptr<TDataModule1> dm;
    std::unique_ptr<QMdiArea> area;
};

QStringList titles(TfrmEditAccountYearAnalyse& d)
{
    QStringList out;
    for (int r = 0; r < d.gridTitle->rowCount(); ++r)
        out << d.gridTitle->item(r, 0)->text();
    return out;
}

} // namespace

TEST_F(Ageing, BracketsAreEditedStoredAndTheReportSpreadsTheOpenBills)
{
    // The menu's entry runs the modal dialog; in the test its first question is the dialog itself.
    EXPECT_TRUE(HasEntryProc(QStringLiteral("ShowAccountYearAnalyse")));
    TfrmEditAccountYearAnalyse d(QLatin1Char('R'));
    d.LoadBrackets();
    EXPECT_EQ(d.windowTitle(), QStringLiteral("应收款账龄分析"));
    EXPECT_EQ(d.Date1->date(), QDate(2024, 3, 15)) << "the business date";
    EXPECT_EQ(titles(d).first(), QStringLiteral("1至30天")) << "nothing stored yet: the defaults";
    EXPECT_EQ(titles(d).last(), QStringLiteral("211天以上"));
    d.gridTitle->item(0, 1)->setText(QStringLiteral("15"));
    EXPECT_EQ(titles(d).mid(0, 2), QStringList({"1至15天", "16至45天"}));
    EXPECT_FALSE(d.bbYes->isEnabled()) << "no partner chosen";
    d.SelectPartners();
    EXPECT_EQ(d.PartnerIds(), QStringLiteral("101,102"));
    ASSERT_TRUE(d.Confirm());

    // The brackets come back in the next dialog.
    TfrmEditAccountYearAnalyse again(QLatin1Char('R'));
    again.LoadBrackets();
    EXPECT_EQ(again.gridTitle->item(0, 1)->text(), QStringLiteral("15"));
    EXPECT_EQ(titles(again).mid(0, 2), QStringList({"1至15天", "16至45天"}));

    ASSERT_EQ(reports().size(), 1);
    TfrmQueryAccountYearRep* rep = reports()[0];
    TStringExGrid* g = rep->MainGrid;
    EXPECT_EQ(g->GetCellByColID(3, 0), QStringLiteral("1至15天"));
    EXPECT_EQ(g->GetCellByColID(2, 1), QStringLiteral("甲客户"));
    // Ten days after the sale: its 140 open and the return's -100 in the first bracket.
    EXPECT_EQ(StrToFloatDef0(g->GetCellByColID(3, 1)), 40);
    EXPECT_EQ(StrToFloatDef0(g->GetCellByColID(4, 1)), 0);
    const int opening = 3 + 8, total = opening + 1;
    EXPECT_EQ(g->GetCellByColID(opening, 0), QStringLiteral("期初"));
    EXPECT_EQ(StrToFloatDef0(g->GetCellByColID(total, 1)), 40);
    EXPECT_EQ(g->GetCellByColID(2, 3), QStringLiteral("合计"));
    EXPECT_EQ(g->GetCellByColID(3, 4), QStringLiteral("100"));
    if (qEnvironmentVariableIsSet("MERX_SHOT_DIR")) {
        QApplication::processEvents();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(rep->parentWidget()))
            sub->showMaximized();
        QApplication::processEvents();
        area->grab().save(QDir(qEnvironmentVariable("MERX_SHOT_DIR")).filePath(QStringLiteral("partner_ageing.png")));
    }
    // A second report beside the first, for the payables: the supplier's 400.
    ShowQueryAccountYearRep(447, QLatin1Char('P'), QStringLiteral("2024-03-15"), QStringLiteral("102"));
    ASSERT_EQ(reports().size(), 2);
    EXPECT_EQ(StrToFloatDef0(reports()[1]->MainGrid->GetCellByColID(3, 1)), 400);
    EXPECT_EQ(StrToFloatDef0(g->GetCellByColID(3, 1)), 40) << "the first report keeps its figures";
}
