#pragma once
// The test suites of this folder that run against a real server: one temporary program folder,
// one server with a fresh account set and the master-data fixture of Wares wares, and the client
// logged in as the administrator for the whole suite; every test starts with the configuration
// items off and the modal seam scripted.
#include "ClientLogin.h"
#include "MasterDataFixture.h"
#include "TempHome.h"
#include "uSeams.h"
#include "uSysConfig.h"
#include "uSysHelpers.h"
#include <gtest/gtest.h>

template<int Wares>
class ServerSuite : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        home = new testkit::TempHome;
        SetExeDir(home->path());
        server = new testkit::TestServer;
        fx = testkit::buildMasterDataFixture(*server, Wares);
        connected = testkit::connectClient(*server);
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
        for (bool& b : SysConfigCache)
            b = false;
        seam::scriptModal(true);
        seam::takeAsked();
    }
    void TearDown() override { seam::scriptModal(false); }

    static inline testkit::TempHome* home = nullptr;
    static inline testkit::TestServer* server = nullptr;
    static inline testkit::MasterDataFixture fx;
    static inline bool connected = false;
};
