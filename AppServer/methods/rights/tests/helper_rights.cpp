/*
 * Builds rights strings and logs in operators holding them: rows go straight into the database,
 * then the administrator's connection sets the password the new connection logs in with.
 */
#include "helper_rights.h"
#include "Dispatch.h"

QString limitWith(std::initializer_list<std::pair<int, int>> rights)
{
    QString s(9100, QLatin1Char('0'));
    // Each module takes seven characters from index m * 7, so {302, 1} sets index 2114.
    for (auto [m, k] : rights)
        s[m * 7 + k - 1] = QLatin1Char('1');
    return s;
}

std::unique_ptr<testkit::RawClient> operatorWith(testkit::TestServer& server, testkit::RawClient& admin, const QString& person,
                                                 const QString& limit)
{
    // A person already there keeps his row, company included; his rights string is replaced.
    server.sql(QStringLiteral("INSERT OR IGNORE INTO AAAAADG (SelfID, ParentID, LongName) VALUES ('%1', '00000', '职员%1');"
                              "INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('%1', '%2')")
                   .arg(person, limit));
    EXPECT_EQ(admin.result(disp::UserRightOperation, {kAdmin, kAdmin, 2, person, QString(), QStringLiteral("pw") + person, -9}), 0);
    auto c = std::make_unique<testkit::RawClient>(server.port());
    c->checkSet(server.accountSet());
    EXPECT_EQ(c->login(person, QStringLiteral("pw") + person), 0);
    return c;
}
