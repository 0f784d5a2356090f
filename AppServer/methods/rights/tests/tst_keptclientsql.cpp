// A client text that a session sends again runs from the statement its connection kept. What the
// operator may read and write still follows his rights at that call, each session its own: a
// right given or withdrawn between two calls of the same text, two clerks sending the same texts
// by turns, record rights and the session's company, another login on the same connection; and
// the kept statements go with the session's connection.
#include "Dispatch.h"
#include "MethodRegistry.h"
#include "Session.h"
#include "RawClient.h"
#include "TestServer.h"
#include "helper_rights.h"
#include <gtest/gtest.h>
#include <sqlite3.h>

using testkit::RawClient;

namespace {

class KeptClientSql : public ::testing::Test
{
protected:
    void SetUp() override
    {
        admin = std::make_unique<RawClient>(server.port());
        admin->openSet(server.accountSet());
        server.sql(QStringLiteral(
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, IntoPrice, PriceRetail) VALUES ('00001', '00000', '螺丝', 5, 9);"
            "INSERT INTO AAAAAFT (SelfID, ParentID, LongName, IntoPrice, PriceRetail) VALUES ('00002', '00000', '螺母', 3, 4);"
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00001', '00000', '总部');"
            "INSERT OR IGNORE INTO AAAAACD (SelfID, ParentID, LongName) VALUES ('00002', '00000', '分店');"));
    }

    // The text's answer, and its rows' given column as "a;b" ("NULL" for null).
    static QString ask(RawClient& who, const QString& text, const char* column)
    {
        const int rc = who.result(disp::ExecSQL, {text, -9});
        if (rc < 0 && rc != -1)
            return QStringLiteral("refused");
        const QList<QVariantMap> rows = testkit::rowsOf(who.fetch(QStringLiteral("QueryProvider")));
        if (!column)
            return QStringLiteral("ran");
        QStringList cells;
        for (const QVariantMap& r : rows) {
            QVariant v;
            for (auto it = r.cbegin(); it != r.cend(); ++it)
                if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                    v = it.value();
            cells << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        }
        return cells.join(QLatin1Char(';'));
    }

    void setRights(const QString& person, const QString& limit)
    {
        server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '%2'").arg(limit, person));
    }

    testkit::TestServer server;
    std::unique_ptr<RawClient> admin;
};

// Each text is sent twice under each rights string in turn, on one connection: the answer is
// always the one its rights of the moment give.
TEST_F(KeptClientSql, TheSameTextFollowsTheRightsOfEachCall)
{
    const QString clerk = QStringLiteral("00011");
    auto c = operatorWith(server, *admin, clerk, QString());
    struct Text
    {
        const char* what;
        const char* sql;
        const char* column;    // null: only whether it ran
        const char* without;   // the answer without the right
        const char* with;      // with the rights of `held` below
    };
    const Text texts[] = {
        {"a purchase price", "SELECT IntoPrice FROM AAAAAFT WHERE SelfID = '00001'", "IntoPrice", "NULL", "5"},
        {"purchase prices in an expression", "SELECT SUM(IntoPrice) * 2 AS Twice FROM AAAAAFT", "Twice", "NULL", "16"},
        {"the monthly salary rows", "SELECT COUNT(*) AS C FROM AAAAADQ", "C", "refused", "0"},
        {"a ware changed", "UPDATE AAAAAFT SET Bopomofo = 'LS' WHERE SelfID = '00001'", nullptr, "refused", "ran"},
    };
    // The costs, the salary entry, changing wares.
    const QString held = limitWith({{529, 1}, {555, 1}, {308, 3}});
    const bool turns[] = {false, true, false, true};
    for (const bool granted : turns) {
        setRights(clerk, granted ? held : QString());
        for (int round = 0; round < 2; ++round)
            for (const Text& t : texts)
                EXPECT_EQ(ask(*c, QString::fromUtf8(t.sql), t.column), QString::fromUtf8(granted ? t.with : t.without))
                    << t.what << (granted ? " with the right" : " without it") << ", round " << round;
    }
}

// A member card's password hash reads as NULL to every operator's client SQL, the
// administrator's too, however the text reaches it; the card's other columns read as they are,
// and the hash stays as stored.
TEST_F(KeptClientSql, AMemberCardsPasswordHashReadsAsNullToEveryone)
{
    server.sql(QStringLiteral("INSERT INTO AAAAACW (CardID, CardNo, Password) VALUES (1, 'V1', 'pbkdf2$9$c2FsdA==$aGFzaA==')"));
    auto clerk = operatorWith(server, *admin, QStringLiteral("00011"), limitWith({{529, 1}}));
    struct Text
    {
        const char* what;
        const char* sql;
        const char* column;
        const char* answer;
    };
    const Text texts[] = {
        {"the column", "SELECT Password FROM AAAAACW", "Password", "NULL"},
        {"in an expression over a join", "SELECT length(K.Password) AS L FROM AAAAACW K JOIN AAAAACW J ON J.CardID = K.CardID", "L", "NULL"},
        {"in a condition", "SELECT CardNo FROM AAAAACW WHERE Password LIKE 'pbkdf2%'", "CardNo", ""},
        {"through a subquery", "SELECT (SELECT Password FROM AAAAACW) AS P", "P", "NULL"},
        {"the card's number", "SELECT CardNo FROM AAAAACW", "CardNo", "V1"},
    };
    for (RawClient* who : {admin.get(), clerk.get()})
        for (const Text& t : texts)
            EXPECT_EQ(ask(*who, QString::fromUtf8(t.sql), t.column), QString::fromUtf8(t.answer))
                << t.what << (who == admin.get() ? " (administrator)" : " (clerk)");
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Password FROM AAAAACW WHERE CardID = 1")).toString(),
              QStringLiteral("pbkdf2$9$c2FsdA==$aGFzaA=="));
}

// Two clerks send the same texts by turns: each reads what his own rights, record rights and
// company give, as the first send did; a record right changed between two sends counts at once.
TEST_F(KeptClientSql, TwoSessionsSendingTheSameTextsKeepTheirOwnAnswers)
{
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00012', '00000', '甲', '00001');"
                              "INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName, CompanyID) VALUES ('00013', '00000', '乙', '00002');"
                              // The first may not see the second ware.
                              "INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) "
                              "VALUES ('00012', 'AAAAAFT', '00002', 0, 1, 1, 1)"));
    auto a = operatorWith(server, *admin, QStringLiteral("00012"), QString());
    auto b = operatorWith(server, *admin, QStringLiteral("00013"), limitWith({{529, 1}}));
    const QString price = QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = '00001'");
    const QString wares = QStringLiteral("SELECT SelfID FROM AAAAANV('') WHERE SelfID IN ('00001', '00002') ORDER BY SelfID");
    const QString company = QStringLiteral("SELECT tsql_company() AS C");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(ask(*a, price, "IntoPrice"), QStringLiteral("NULL")) << round;
        EXPECT_EQ(ask(*b, price, "IntoPrice"), QStringLiteral("5")) << round;
        EXPECT_EQ(ask(*a, wares, "SelfID"), QStringLiteral("00001")) << round;
        EXPECT_EQ(ask(*b, wares, "SelfID"), QStringLiteral("00001;00002")) << round;
        EXPECT_EQ(ask(*a, company, "C"), QStringLiteral("00001")) << round;
        EXPECT_EQ(ask(*b, company, "C"), QStringLiteral("00002")) << round;
    }
    server.sql(QStringLiteral("DELETE FROM AAAAAAM WHERE PersonID = '00012'"));
    EXPECT_EQ(ask(*a, wares, "SelfID"), QStringLiteral("00001;00002"));
    server.sql(QStringLiteral("INSERT INTO AAAAAAM (PersonID, TableName, SelfID, CanQuery, CanAdd, CanModify, CanDelete) "
                              "VALUES ('00013', 'AAAAAFT', '00001', 0, 1, 1, 1)"));
    EXPECT_EQ(ask(*b, wares, "SelfID"), QStringLiteral("00002"));
}

// Another operator logging in on the same connection reads with his own rights, not with the
// statements kept for the first.
TEST_F(KeptClientSql, AnotherLoginOnTheConnectionReadsWithItsOwnRights)
{
    auto c = operatorWith(server, *admin, QStringLiteral("00011"), QString());
    operatorWith(server, *admin, QStringLiteral("00012"), limitWith({{529, 1}}));
    const QString price = QStringLiteral("SELECT IntoPrice FROM AAAAAFT WHERE SelfID = '00001'");
    EXPECT_EQ(ask(*c, price, "IntoPrice"), QStringLiteral("NULL"));
    EXPECT_EQ(ask(*c, price, "IntoPrice"), QStringLiteral("NULL"));
    ASSERT_EQ(c->login(QStringLiteral("00012"), QStringLiteral("pw00012")), 0);
    EXPECT_EQ(ask(*c, price, "IntoPrice"), QStringLiteral("5"));
    ASSERT_EQ(c->login(QStringLiteral("00011"), QStringLiteral("pw00011")), 0);
    EXPECT_EQ(ask(*c, price, "IntoPrice"), QStringLiteral("NULL"));
}

// A session that leaves its account set takes its kept statements with it, one still lent to an
// unread list of rows too, so its connection really closes (a statement left would keep it, and
// its descriptors on the set's file, open behind the session's back).
TEST_F(KeptClientSql, ASessionLeavingItsSetClosesItsConnection)
{
    operatorWith(server, *admin, QStringLiteral("00011"), QString());
    tarvo::Session s(server.config());
    const tarvo::MethodInfo* execSql = tarvo::MethodRegistry::instance().find(disp::ExecSQL);
    ASSERT_TRUE(execSql);
    const auto send = [&](const char* sql) {
        QVariantList args{QString::fromUtf8(sql), -9};
        tarvo::MethodCall c(s, args);
        s.beginCall();
        tarvo::invoke(*execSql, c);
        s.endCall();
        return args.last().toInt();
    };
    for (int leave = 0; leave < 2; ++leave) {
        s.useDatabase(server.accountSet());
        s.setIdentity(QStringLiteral("00011"), QStringLiteral("00000"), true);
        // A function whose destructor runs only when SQLite really closes the connection.
        static bool closed;
        closed = false;
        ASSERT_EQ(sqlite3_create_function_v2(s.db().handle(), "tv_probe", 0, SQLITE_UTF8, nullptr,
                                             [](sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }, nullptr,
                                             nullptr, [](void*) { closed = true; }),
                  SQLITE_OK);
        for (int round = 0; round < 2; ++round)
            for (const char* sql : {"SELECT SelfID FROM AAAAAFT", "SELECT COUNT(*) AS C FROM AAAAAFT", "SELECT LongName FROM AAAAAFT WHERE SelfID = '00001'"})
                ASSERT_GE(send(sql), -1) << sql;
        ASSERT_FALSE(closed);
        // Left the first time by opening the set again, the second by closing it.
        if (leave == 0)
            s.useDatabase(server.accountSet());
        else
            s.closeDatabase();
        EXPECT_TRUE(closed) << (leave == 0 ? "opened again" : "closed");
    }
}

} // namespace
