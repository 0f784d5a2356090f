#pragma once
// A client session on a real TarvoServer for the identity and configuration tests: the data
// module connected to the server's account set and logged in, the modal seam scripted.
#include "ClientLogin.h"
#include "Dispatch.h"
#include "RawClient.h"
#include "uDataModule.h"
#include "uLocalSettings.h"
#include "uSeams.h"
#include <gtest/gtest.h>
#include <memory>

namespace identtest {

class ClientSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitBranding();
        testkit::aimClientAt(server);
        RunMode = QLatin1Char('z');
        seam::scriptModal(true);
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
    }
    void TearDown() override
    {
        seam::takeAsked();
        seam::scriptModal(false);
        DataModule1 = nullptr;
        dm.reset();
    }
    // Makes a staff member a user and sets the password as the administrator does.
    void setPassword(const QString& person, const QString& password)
    {
        server.sql(QStringLiteral("INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('%1', '')").arg(person));
        testkit::RawClient admin(server.port());
        admin.openSet(server.accountSet());
        ASSERT_EQ(admin.result(disp::UserRightOperation, {QStringLiteral("00000"), QStringLiteral("00001"), 2, person, QString(), password, -9}), 0);
    }
    // Connects and logs in as the login dialog leaves it: operator and company fields set.
    bool login(const QString& person = QStringLiteral("00000"), const QString& password = QString(),
               const QString& company = QStringLiteral("00000"))
    {
        return testkit::logInClient(*dm, server, {person, password, company, QString()});
    }
    // Runs a statement through the server's SQL layer as the logged-in client.
    int execSQL(const QString& sql)
    {
        int result = -99;
        return dm->TryCall(disp::ExecSQL, sql, Var(result)) ? result : -99;
    }
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
};

} // namespace identtest
