#pragma once
// A real TarvoServer serving without a login, a data module logged in to it, every configuration
// item off and the modal seam scripted: the session the bill framework's server tests start from.
#include "ClientLogin.h"
#include "uDataModule.h"
#include "uSeams.h"
#include "uServerConfig.h"
#include "uServiceCalls.h"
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
    // A named setting stored as the configuration dialog stores it: the session's forms read the
    // new value (a change made behind the client's back is seen at its next login).
    static void setSetting(const QString& Name, const QString& Value)
    {
        ASSERT_EQ(SetServerConfig(Name, Value, QString()), 0) << Name.toStdString();
    }
    // SQL run as this client runs it, as the bill-number dialog writes a type's pattern.
    static void clientSql(const QString& Sql) { ASSERT_GE(services::ExecSQLOnly(Sql), 0) << Sql.toStdString(); }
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
