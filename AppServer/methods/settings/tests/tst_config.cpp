// SaveSysConfigItems on a real server: each block name stores its own range of items (the
// fourth block only items 91..100 whatever padding follows), items without a row get one when
// switched on, unknown blocks and a set without items answer -1, look-ups as the administrator
// by another operator cannot change anything. The WeChat Pay key setting is kept sealed.
#include "RawClient.h"
#include "TestServer.h"
#include <QFile>
#include <gtest/gtest.h>

using testkit::RawClient;

namespace {

const QString kAdmin = QStringLiteral("00000");

QVariantList blockArgs(const QString& op, const QString& block, int state)
{
    QVariantList a{op, kAdmin, QString(), block};
    for (int i = 0; i < 30; ++i)
        a << state;
    a << -9;
    return a;
}

class ConfigItemsTest : public ::testing::Test
{
protected:
    // Item numbers that are on, as one text "1,5,...".
    QString onItems()
    {
        return server.scalar(QStringLiteral("SELECT group_concat(\"Order\") FROM (SELECT \"Order\" FROM AAAAAFQ WHERE STATS = 1 ORDER BY \"Order\")")).toString();
    }
    testkit::TestServer server;
};

} // namespace

TEST_F(ConfigItemsTest, EachBlockStoresItsRange)
{
    struct Case
    {
        const char* block;
        int first, last;
    };
    const Case cases[] = {
        {"AAAAAFQ", 1, 30},         {"USEROPTION2", 31, 60},    {"useroption3", 61, 90},
        {"USEROPTION4", 91, 100},   {"USEROPTION10", 101, 130}, {"USEROPTION11", 131, 160},
        {"USEROPTION12", 161, 190}, {"USEROPTION13", 191, 200}, {"USEROPTION20", 201, 230},
        {"USEROPTION21", 231, 260}, {"USEROPTION22", 261, 290}, {"USEROPTION23", 291, 300},
    };
    RawClient c(server.port());
    c.openSet(server.accountSet());
    for (const Case& k : cases) {
        server.sql(QStringLiteral("UPDATE AAAAAFQ SET STATS = 0"));
        ASSERT_EQ(c.result(disp::SaveSysConfigItems, blockArgs(kAdmin, QString::fromLatin1(k.block), 1)), 0) << k.block;
        QStringList expected;
        for (int i = k.first; i <= k.last; ++i)
            expected << QString::number(i);
        EXPECT_EQ(onItems(), expected.join(QLatin1Char(','))) << k.block;
        // Every item of the range has a row now, with its caption where it had one.
        EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ WHERE \"Order\" BETWEEN %1 AND %2").arg(k.first).arg(k.last)).toInt(),
                  k.last - k.first + 1);
        ASSERT_EQ(c.result(disp::SaveSysConfigItems, blockArgs(kAdmin, QString::fromLatin1(k.block), 0)), 0);
        EXPECT_EQ(onItems(), QString()) << k.block;
    }
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT ShortName FROM AAAAAFQ WHERE \"Order\" = 95")).toString(), QStringLiteral("记录操作日志"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ WHERE \"Order\" > 300")).toInt(), 0);
}

TEST_F(ConfigItemsTest, RefusedBlocksAndCallers)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const QString before = onItems();
    for (const char* block : {"USEROPTION5", "", "AAAAAFH", "USEROPTION"})
        EXPECT_EQ(c.result(disp::SaveSysConfigItems, blockArgs(kAdmin, QString::fromLatin1(block), 1)), -1) << block;
    EXPECT_EQ(onItems(), before);

    // A state that is no integer is a fault; the argument count is fixed.
    QVariantList bad = blockArgs(kAdmin, QStringLiteral("AAAAAFQ"), 1);
    bad[10] = QStringLiteral("on");
    EXPECT_EQ(c.result(disp::SaveSysConfigItems, bad), std::numeric_limits<int>::min());
    QVariantList shortList = blockArgs(kAdmin, QStringLiteral("AAAAAFQ"), 1);
    shortList.removeAt(5);
    EXPECT_EQ(c.result(disp::SaveSysConfigItems, shortList), std::numeric_limits<int>::min());
    EXPECT_EQ(onItems(), before);

    // Before the log-in nothing is stored.
    RawClient anonymous(server.port());
    anonymous.checkSet(server.accountSet());
    EXPECT_EQ(anonymous.result(disp::SaveSysConfigItems, blockArgs(kAdmin, QStringLiteral("AAAAAFQ"), 1)), std::numeric_limits<int>::min());
    EXPECT_EQ(onItems(), before);

    // An account set without items has nothing to store into.
    server.sql(QStringLiteral("DELETE FROM AAAAAFQ"));
    EXPECT_EQ(c.result(disp::SaveSysConfigItems, blockArgs(kAdmin, QStringLiteral("AAAAAFQ"), 1)), -1);
    EXPECT_EQ(onItems(), QString());
}

TEST_F(ConfigItemsTest, AnotherOperatorActingAsAdministratorChangesNothing)
{
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, NodeIndex, CodeName, LongName, CompanyID) VALUES ('00001', '00000', 1, 'W5', '王五', '00001');"
                              "INSERT INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '')"));
    {
        RawClient admin(server.port());
        admin.openSet(server.accountSet());
        ASSERT_EQ(admin.result(disp::UserRightOperation, {kAdmin, QStringLiteral("00001"), 2, QStringLiteral("00001"), QString(), QStringLiteral("pw"), -9}), 0);
    }
    RawClient c(server.port());
    c.checkSet(server.accountSet());
    ASSERT_EQ(c.login(QStringLiteral("00001"), QStringLiteral("pw")), 0);
    const QString before = onItems();
    EXPECT_EQ(c.result(disp::SaveSysConfigItems, blockArgs(kAdmin, QStringLiteral("AAAAAFQ"), 1)), std::numeric_limits<int>::min());
    EXPECT_EQ(onItems(), before);
    EXPECT_EQ(c.result(disp::SaveSysConfigItems, blockArgs(QStringLiteral("00001"), QStringLiteral("USEROPTION4"), 1)), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT COUNT(*) FROM AAAAAFQ WHERE STATS = 1 AND \"Order\" BETWEEN 91 AND 100")).toInt(), 10);
}

// The shared payment key: sealed at rest under the server's own key file, opened for logged-in
// sessions only, plain values of before still read, plain client SQL writes refused.
TEST_F(ConfigItemsTest, PaymentKeyIsSealedAtRest)
{
    RawClient c(server.port());
    c.openSet(server.accountSet());
    const QString key = QStringLiteral("Ab12cdEF-key");
    ASSERT_EQ(c.result(disp::SetConfigValue, {QStringLiteral("PAY_WeiXinKeyID"), key, QStringLiteral("微信支付企业密码(Key)"), -9}), 0);
    const QString stored = server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PAY_WeiXinKeyID'")).toString();
    EXPECT_TRUE(stored.startsWith(QLatin1String("enc:v1:")));
    EXPECT_FALSE(stored.contains(key));
    EXPECT_TRUE(QFile::exists(server.dataDir() + QStringLiteral("/SettingsSecret.key")));
    wire::Message m = c.call(disp::GetConfigValue, {QStringLiteral("pay_weixinkeyid"), QString()});
    EXPECT_EQ(m.answer.args.value(1).toString(), key);

    // Client SQL may not put a plain key there, nor turn another row into it.
    const QString set = QStringLiteral("UPDATE AAAAAFH SET Value = 'plain' WHERE Name = 'PAY_WeiXinKeyID'");
    EXPECT_LT(c.result(disp::ExecSQL, {set, -9}), 0);
    EXPECT_LT(c.result(disp::ExecSQL, {QStringLiteral("UPDATE AAAAAFH SET Name = 'PAY_WeiXinKeyID' WHERE Name = 'PosName'"), -9}), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PAY_WeiXinKeyID'")).toString(), stored);

    // A plain value stored before the sealing existed is still read.
    server.sql(QStringLiteral("DROP TRIGGER AAAAAFH_sealed_update; UPDATE AAAAAFH SET Value = 'OldPlain' WHERE Name = 'PAY_WeiXinKeyID'"));
    m = c.call(disp::GetConfigValue, {QStringLiteral("PAY_WeiXinKeyID"), QString()});
    EXPECT_EQ(m.answer.args.value(1).toString(), QStringLiteral("OldPlain"));

    // A session that has not logged in gets nothing of it.
    ASSERT_TRUE(server.serveWithoutLogin());
    RawClient anonymous(server.port());
    anonymous.checkSet(server.accountSet());
    ASSERT_EQ(anonymous.result(disp::SetConfigValue, {QStringLiteral("PAY_WeiXinKeyID"), key, QString(), -9}), 0);
    m = anonymous.call(disp::GetConfigValue, {QStringLiteral("PAY_WeiXinKeyID"), QStringLiteral("none")});
    EXPECT_EQ(m.answer.args.value(1).toString(), QStringLiteral("none"));
    EXPECT_TRUE(server.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'PAY_WeiXinKeyID'")).toString().startsWith(QLatin1String("enc:v1:")));
}
