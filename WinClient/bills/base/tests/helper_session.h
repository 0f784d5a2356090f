#pragma once
// A real TarvoServer serving without a login, a data module logged in to it, every configuration
// item off and the modal seam scripted: the session the bill framework's server tests start from.
#include "ClientLogin.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uSysConfig.h"
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class BillSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.serveWithoutLogin());
        dm = std::make_unique<TDataModule1>();
        DataModule1 = dm.get();
        ASSERT_TRUE(testkit::logInClient(*dm, server));
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        seam::scriptModal(true);
        seam::takeAsked();
    }
    void TearDown() override
    {
        seam::scriptModal(false);
        std::fill(std::begin(SysConfigCache), std::end(SysConfigCache), false);
        DataModule1 = nullptr;
    }
    // The texts of the questions asked since the last call.
    static QStringList askedTexts()
    {
        QStringList t;
        for (const auto& r : seam::takeAsked())
            t << r.text;
        return t;
    }
    testkit::TestServer server;
    std::unique_ptr<TDataModule1> dm;
};
