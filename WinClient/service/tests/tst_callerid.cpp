// Finding the caller on a real server: a client by telephone or mobile, then a CRM contact, then
// an earlier call that named a client; a number with a quote is looked up as it stands; a blank
// number is never looked up.
#include "ClientLogin.h"
#include "TempHome.h"
#include "TestServer.h"
#include "uCallerLookup.h"
#include "uDataModule.h"
#include "uSysHelpers.h"
#include <gtest/gtest.h>

TEST(CallerLookup, ClientsThenContactsThenEarlierCalls)
{
    testkit::TempHome home;
    SetExeDir(home.path());
    testkit::TestServer server;
    server.sql(QStringLiteral(
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone, MovePhone) VALUES ('B1', '00000', '甲公司', '王', '010-5551234', '');"
        "INSERT INTO AAAAABY (SelfID, ParentID, LongName, Linkman, Telephone, MovePhone) VALUES ('B2', '00000', '乙公司', '', '', '13900000000');"
        "INSERT INTO AAAAACG (SelfID, ParentID, LongName, Linkman, Telephone) VALUES ('C1', '00000', '潜在丙', '赵', '0755-888');"
        "INSERT INTO AAAAACG (SelfID, ParentID, LongName, Linkman, Telephone) VALUES ('C2', '00000', '引号''户', '', '12''34');"
        "INSERT INTO AAAAACO (CompanyID, DateTimes, Telephone, ClientID, ClientType, LinkMan) VALUES ('00001', '2024-03-01 08:00:00', '400800', 'C1', 2, '钱');"));
    ASSERT_TRUE(testkit::connectClient(server));
    struct Case
    {
        QString number;
        bool found;
        int type;
        QString id, linkMan, name;
    };
    const Case cases[] = {
        {QStringLiteral("5551234"), true, 1, QStringLiteral("B1"), QStringLiteral("王"), QStringLiteral("甲公司")},
        {QStringLiteral("13900000000"), true, 1, QStringLiteral("B2"), QString(), QStringLiteral("乙公司")},
        {QStringLiteral("0755-888"), true, 2, QStringLiteral("C1"), QStringLiteral("赵"), QStringLiteral("潜在丙")},
        {QStringLiteral("12'34"), true, 2, QStringLiteral("C2"), QString(), QStringLiteral("引号'户")},
        {QStringLiteral("400800"), true, 2, QStringLiteral("C1"), QStringLiteral("钱"), QStringLiteral("潜在丙")},
        {QStringLiteral("'); DELETE FROM AAAAABY; --"), false, 0, QString(), QString(), QString()},
        {QStringLiteral("   "), false, 0, QString(), QString(), QString()},
    };
    for (const Case& c : cases) {
        const TCallerClient r = FindCallerClient(c.number, DataModule1->QueryDataSet2);
        EXPECT_EQ(r.Found, c.found) << c.number.toStdString();
        EXPECT_EQ(r.ClientType, c.type) << c.number.toStdString();
        EXPECT_EQ(r.ClientID, c.id) << c.number.toStdString();
        EXPECT_EQ(r.LinkMan, c.linkMan) << c.number.toStdString();
        EXPECT_EQ(r.ClientName, c.name) << c.number.toStdString();
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAABY WHERE SelfID IN ('B1', 'B2')")).toInt(), 2);
    testkit::disconnectClient();
}
