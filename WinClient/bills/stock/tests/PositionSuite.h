#pragma once
// The suites of the position and shelf tests: one temporary program folder and one real server
// with a fresh account set holding the suite's rows, the client logged in as the administrator
// with the account set's word for positions read as a log-in reads it, the master-data and stock
// installers run, and the modal seam scripted in every test.
#include "ClientLogin.h"
#include "TempHome.h"
#include "uMasterDataInstall.h"
#include "uSeams.h"
#include "uStockBillsInstall.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <QDir>
#include <gtest/gtest.h>

template<class Rows>
class PositionSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        home = new testkit::TempHome;
        SetExeDir(home->path());
        server = new testkit::TestServer;
        server->sql(Rows::sql());
        connected = testkit::connectClient(*server);
        LoadSystemConfig();
        InstallMasterData();
        InstallBillsStock();
    }
    static void TearDownTestSuite()
    {
        testkit::disconnectClient();
        delete server;
        server = nullptr;
        SetExeDir(QString());
        delete home;
        home = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(connected);
        PosMode = 0;
        seam::scriptModal(true);
        seam::takeAsked();
        QDir().mkpath(QStringLiteral("shots"));
    }
    void TearDown() override { seam::scriptModal(false); }
    static QString q(const QString& sql) { return server->scalar(sql).toString(); }

    static inline testkit::TempHome* home = nullptr;
    static inline testkit::TestServer* server = nullptr;
    static inline bool connected = false;
};
