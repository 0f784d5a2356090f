// Failed passwords are counted server-wide: per user of an account set and per source address,
// within a window; beyond the limit tries are refused unchecked until the window has passed, and
// a success clears the user's count.
#include "LoginThrottle.h"
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace tarvo;

TEST(LoginThrottle, LimitsPerUserAndPerAddressWithinTheWindow)
{
    QTemporaryDir dir;
    ServerConfig cfg;
    cfg.dataDir = dir.path();
    cfg.loginFailuresPerUser = 3;
    cfg.loginFailuresPerAddress = 5;
    cfg.loginWindowSecs = 1;
    const QString set = QStringLiteral("shop");
    auto fail = [&](const QString& user, const QString& address) {
        ASSERT_TRUE(loginthrottle::allowed(cfg, set, user, address));
        loginthrottle::record(cfg, set, user, address, false);
    };
    // Per user, whatever the address.
    for (int i = 0; i < 3; ++i)
        fail(QStringLiteral("00001"), QStringLiteral("10.0.0.%1").arg(i));
    EXPECT_FALSE(loginthrottle::allowed(cfg, set, QStringLiteral("00001"), QStringLiteral("10.0.0.9")));
    EXPECT_FALSE(loginthrottle::allowed(cfg, set, QStringLiteral(" 00001"), QStringLiteral("10.0.0.9")));
    EXPECT_TRUE(loginthrottle::allowed(cfg, QStringLiteral("other"), QStringLiteral("00001"), QStringLiteral("10.0.0.9")));
    // Per address, whatever the user.
    for (int i = 0; i < 5; ++i)
        fail(QStringLiteral("u%1").arg(i), QStringLiteral("10.0.1.1"));
    EXPECT_FALSE(loginthrottle::allowed(cfg, set, QStringLiteral("00002"), QStringLiteral("10.0.1.1")));
    EXPECT_TRUE(loginthrottle::allowed(cfg, set, QStringLiteral("00002"), QStringLiteral("10.0.1.2")));
    // Another server (data folder) keeps its own counts.
    ServerConfig other = cfg;
    other.dataDir = dir.path() + QStringLiteral("/other");
    EXPECT_TRUE(loginthrottle::allowed(other, set, QStringLiteral("00001"), QStringLiteral("10.0.1.1")));
    // A success clears the user's count; the window's end clears everything.
    fail(QStringLiteral("00003"), QStringLiteral("10.0.2.1"));
    loginthrottle::record(cfg, set, QStringLiteral("00003"), QStringLiteral("10.0.2.1"), true);
    for (int i = 0; i < 2; ++i)
        fail(QStringLiteral("00003"), QStringLiteral("10.0.2.1"));
    EXPECT_TRUE(loginthrottle::allowed(cfg, set, QStringLiteral("00003"), QStringLiteral("10.0.2.1")));
    QThread::msleep(1100);
    EXPECT_TRUE(loginthrottle::allowed(cfg, set, QStringLiteral("00001"), QStringLiteral("10.0.0.9")));
    EXPECT_TRUE(loginthrottle::allowed(cfg, set, QStringLiteral("00002"), QStringLiteral("10.0.1.1")));
}
