/*
 * Gives the person a password through the administrator's session, then logs in on a new
 * connection, which chooses its account set before the login.
 */
#include "helper_limited.h"
#include <gtest/gtest.h>

std::unique_ptr<testkit::RawClient> limitedSession(testkit::TestServer& server, testkit::RawClient& admin, const QString& person)
{
    const QString admin0 = QStringLiteral("00000");
    EXPECT_EQ(admin.result(disp::UserRightOperation, {admin0, person, 2, person, QString(), QStringLiteral("pw"), -9}), 0);
    auto l = std::make_unique<testkit::RawClient>(server.port());
    l->checkSet(server.accountSet());
    EXPECT_EQ(l->login(person, QStringLiteral("pw")), 0);
    return l;
}
