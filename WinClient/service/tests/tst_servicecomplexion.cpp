// The client service status query on fixture posted sale bills: each filter item picks the
// clients whose bills meet it (a passed or empty term is out of term, a bill that used more free
// services than promised leaves 0), the caller's client alone, 30 clients in 30 rows, the drill
// down from clients to sale bills to service calls and on to the bill (not available yet), and a
// failed query leaving an empty grid with its message.
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uDataModule.h"
#include "uMessageForm.h"
#include "uLoginGlobals.h"
#include "uQueryServiceComplexion.h"
#include "uSeams.h"
#include "uServiceRecordRules.h"
#include "uStringExGrid.h"
#include "uSysHelpers.h"
#include <QComboBox>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Each test gets its own server, filled before the client connects. The login date is pinned to
// 2024-06-01, so whether a term has passed does not depend on the day the tests run.
struct ServiceComplexion : ::testing::Test
{
    testkit::TempHome home;
    testkit::TestServer server;

    void SetUp() override
    {
        SetExeDir(home.path());
        InstallFormServices();
        UseServerDate = false;
        LoginDateText = QStringLiteral("2024-06-01");
        // Free services left are promised minus used, summed per client. Client 00001 has (3 - 1)
        // + (2 - 0) = 4, 00002 and 00003 have 2 each, 00004 has 2 - 3 and so shows 0, and 00005
        // has 1 - 1 = 0. Bill 606 is a draft with 9 promised; counting it would turn the 4 into
        // 13. Service call 702 is linked to both 601 and 611, which tests whether it gets listed
        // twice.
        server.sql(QStringLiteral(
            "INSERT INTO AAAAADR (SelfID, ParentID, LongName) VALUES ('00001', '00000', '华北区');"
            "INSERT INTO AAAAABY (SelfID, ParentID, LongName, ServiceID) VALUES ('00001', '00000', '甲', '00001'), ('00002', '00000', '乙', ''),"
            " ('00003', '00000', '丙', ''), ('00004', '00000', '丁', ''), ('00005', '00000', '戊', '');"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, ServeTerm, ServeCount, ServeDone, SumServeCount, ServeCharge) VALUES "
            " (601, 115, 2, 'XS-601', '2024-01-05', '00001', '00001', '2024-12-31', 3, 1, 2, 1),"
            " (611, 115, 2, 'XS-611', '2024-02-05', '00001', '00001', '2024-12-31', 2, 0, 0, 0),"
            " (602, 115, 2, 'XS-602', '2024-01-05', '00002', '00001', '2024-01-01', 3, 1, 1, 0),"
            " (603, 115, 2, 'XS-603', '2024-01-05', '00003', '00001', '', 2, 0, 0, 0),"
            " (604, 115, 2, 'XS-604', '2024-01-05', '00004', '00001', '2024-12-31', 2, 3, 4, 1),"
            " (605, 115, 2, 'XS-605', '2024-01-05', '00005', '00001', '2024-01-01', 1, 1, 1, 0),"
            " (606, 115, 1, 'XS-606', '2024-01-05', '00001', '00001', '2024-12-31', 9, 0, 0, 0);"
            "UPDATE AAAAABG SET OldAbolish = '' WHERE BillID > 600;"
            "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, Date, ClientID, CompanyID, SumTo, ServeRequire, ServeMethod, OldAbolish) VALUES "
            " (701, 179, 2, 'FW-701', '2024-03-01', '00001', '00001', 50, '卡纸', '清理', ''),"
            " (702, 179, 2, 'FW-702', '2024-04-01', '00001', '00001', 0, '异响', '换件', '');"
            "INSERT INTO AAAAADT (ServiceID, SellID) VALUES (701, 601), (702, 601), (702, 611);"));
        // A fatal failure here skips the test body, so no test runs against a client that is not
        // connected; TearDown still runs.
        ASSERT_TRUE(testkit::connectClient(server));
        seam::scriptModal(true);
    }
    // Taking the recorded questions empties the list, so the next test does not find messages left
    // by this one.
    void TearDown() override
    {
        seam::scriptModal(false);
        seam::takeAsked();
        testkit::disconnectClient();
    }
};

// Row 0 is the header. Blank cells are skipped so that the grid's spare rows do not count, but
// this also drops a blank value in a filled row; use a column that each record fills when counting
// records.
QStringList column(TfrmQueryServiceComplexion* f, int col)
{
    QStringList out;
    for (int r = 1; r < f->MainGrid->RowCount(); ++r)
        if (!f->MainGrid->GetCellByColID(col, r).isEmpty())
            out << f->MainGrid->GetCellByColID(col, r);
    return out;
}

} // namespace

TEST_F(ServiceComplexion, EachFilterItemPicksItsClients)
{
    struct Case
    {
        int item;
        const char* client;
        QStringList names;
        QStringList residual;
    };
    // The four filters split the clients without overlap: in term with services left (00001), only
    // the term missing or passed (00002, 00003), only the count used up (00004), and both (00005).
    // The last case passes an id containing quotes; it must be compared as a plain id and find
    // nobody, whereas SQL breaking out of the literal would list all five.
    const std::vector<Case> cases{
        {servicerecords::ciAll, "", {"甲", "乙", "丙", "丁", "戊"}, {"4", "2", "2", "0", "0"}},
        {servicerecords::ciFreeLeft, "", {"甲"}, {"4"}},
        {servicerecords::ciTermOnly, "", {"乙", "丙"}, {"2", "2"}},
        {servicerecords::ciCountOnly, "", {"丁"}, {"0"}},
        {servicerecords::ciBoth, "", {"戊"}, {"0"}},
        {servicerecords::ciAll, "00002", {"乙"}, {"2"}},
        {servicerecords::ciAll, "0' or '1'='1", {}, {}},
    };
    for (const Case& c : cases) {
        QPointer<TfrmQueryServiceComplexion> f = ShowQueryServiceComplexion(1, QString(), QString::fromUtf8(c.client), QString());
        // The form opens on the clients with free services left. For the case that selects this
        // same item the index does not change, so it checks what the opening query loaded.
        EXPECT_EQ(f->CB_Condition->currentIndex(), servicerecords::ciFreeLeft);
        f->CB_Condition->setCurrentIndex(c.item);
        EXPECT_EQ(column(f, 1), c.names) << c.item << c.client;
        // 剩余免费次数 never goes below 0.
        QStringList residual;
        // Going through a number compares values, not the way the grid formats them.
        for (const QString& v : column(f, 5))
            residual << QString::number(v.toDouble());
        EXPECT_EQ(residual, c.residual) << c.item << c.client;
        // A QPointer only watches the form and does not own it, so each form is deleted by hand.
        delete f.data();
    }
    QPointer<TfrmQueryServiceComplexion> f = ShowQueryServiceComplexion(1, QString(), QString(), QString());
    // The default filter leaves client 00001 alone, whose ServiceID points at this region.
    EXPECT_EQ(column(f, 2), QStringList{QStringLiteral("华北区")});
    EXPECT_EQ(f->windowTitle(), QStringLiteral("客户服务情况统计"));
    delete f.data();
}

TEST_F(ServiceComplexion, ThirtyClientsThirtyRows)
{
    QString sql;
    // Every %1 takes the same number: for 10 that is client 10010 with bill 910. One promised
    // service, none used and a term in 2025 let all thirty pass the opening filter.
    for (int i = 10; i < 40; ++i)
        sql += QStringLiteral("INSERT INTO AAAAABY (SelfID, ParentID, LongName) VALUES ('100%1', '00000', '客户%1');"
                              "INSERT INTO AAAAABG (BillID, BillType, Draft, Number, ClientID, CompanyID, ServeTerm, ServeCount, OldAbolish) "
                              "VALUES (9%1, 115, 2, 'N%1', '100%1', '00001', '2025-01-01', 1, '');")
                   .arg(i);
    // The sale bills of SetUp go first; otherwise client 00001 would add a row.
    server.sql(QStringLiteral("DELETE FROM AAAAABG WHERE BillType = 115;") + sql);
    QPointer<TfrmQueryServiceComplexion> f = ShowQueryServiceComplexion(1, QString(), QString(), QString());
    EXPECT_EQ(column(f, 1).size(), 30);
    delete f.data();
}

TEST_F(ServiceComplexion, DrillsDownFromClientsToSaleBillsToServiceCalls)
{
    QPointer<TfrmQueryServiceComplexion> clients = ShowQueryServiceComplexion(1, QString(), QString(), QString());
    // The drill-down buttons work on the current row, so the row is chosen before each click.
    clients->MainGrid->SetRow(1);
    EXPECT_EQ(clients->CurrentKey(), QStringLiteral("00001"));
    QPointer<TfrmQueryServiceComplexion> bills = clients->tbDetailClick();
    ASSERT_TRUE(bills);
    EXPECT_EQ(bills->Mode, 2);
    EXPECT_EQ(bills->windowTitle(), QStringLiteral("销售单服务情况"));
    // Draft 606 belongs to the same client but is missing here as well.
    EXPECT_EQ(column(bills, 1), (QStringList{QStringLiteral("XS-601"), QStringLiteral("XS-611")}));
    bills->MainGrid->SetRow(1);
    QPointer<TfrmQueryServiceComplexion> calls = bills->tbListClick();
    ASSERT_TRUE(calls);
    EXPECT_EQ(calls->Mode, 3);
    EXPECT_EQ(column(calls, 1), (QStringList{QStringLiteral("FW-701"), QStringLiteral("FW-702")}));
    EXPECT_EQ(column(calls, 4), (QStringList{QStringLiteral("卡纸"), QStringLiteral("异响")}));
    // By client: each service call once, though it serves two of the client's bills.
    QPointer<TfrmQueryServiceComplexion> byClient = clients->tbListClick();
    EXPECT_EQ(column(byClient, 1), (QStringList{QStringLiteral("FW-701"), QStringLiteral("FW-702")}));
    calls->MainGrid->SetRow(1);
    // Earlier questions are dropped, so the one counted below can only come from opening the row.
    seam::takeAsked();
    calls->GridOpen();
    const auto asked = seam::takeAsked();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].text.contains(QStringLiteral("上门服务单")));
    // An empty row drills nowhere.
    calls->MainGrid->SetRow(10);
    EXPECT_EQ(clients->Mode, 1);
    for (auto* f : {clients.data(), bills.data(), calls.data(), byClient.data()})
        delete f;
}

TEST_F(ServiceComplexion, AFailedQueryLeavesAnEmptyGridAndSaysWhy)
{
    // Service calls find their sale bill through this link table; without it the query in mode 3
    // cannot run.
    server.sql(QStringLiteral("DROP TABLE AAAAADT"));
    QPointer<TfrmQueryServiceComplexion> f = ShowQueryServiceComplexion(3, QString(), QString(), QStringLiteral("601"));
    EXPECT_TRUE(column(f, 1).isEmpty());
    // The message is checked too, because an empty grid alone looks the same as a bill without
    // service calls.
    EXPECT_FALSE(seam::takeAsked().isEmpty());
    delete f.data();
}
