// The server's named settings and the account set's registry row through a real TarvoServer:
// names in any letter case, defaults, a failed call that leaves the caller's value, quoted texts
// stored unchanged, Null columns, refused column names and the opening state; the settings kept for
// the session, dropped by this client's own writes and by a new connection.
#include "ident_client.h"
#include "uServerConfig.h"
#include <functional>
#include <gtest/gtest.h>

using identtest::ClientSession;

class ServerConfigTest : public ClientSession
{
protected:
    QVariant registry(const QString& column)
    {
        return server.masterScalar(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM TarvoDataBaseMV WHERE DBName = ?"),
                                   {server.accountSet()});
    }
};

TEST_F(ServerConfigTest, SettingsByNameInAnyCase)
{
    ASSERT_TRUE(login());
    EXPECT_EQ(SetServerConfig(QStringLiteral("Period"), 3, QStringLiteral("当前会计期间")), 0);
    struct Case
    {
        const char* name;
        const char* def;
        QVariant expected;
    };
    const Case cases[] = {
        {"PERIOD", "", 3},
        {"period", "", 3},
        {"Iniover", "x", QStringLiteral("0")},
        {"NoSuchSetting", "默认", QStringLiteral("默认")},
        {"NoSuchSetting", "", QString()},
    };
    for (const Case& c : cases) {
        QVariant v = QStringLiteral("before");
        GetServerConfig(QString::fromLatin1(c.name), QString::fromUtf8(c.def), v);
        EXPECT_EQ(v.toString(), c.expected.toString()) << c.name;
    }
    EXPECT_EQ(SetServerConfig(QStringLiteral("CO_LongName"), QStringLiteral("张三's 五金"), QStringLiteral("公司全称")), 0);
    QVariant v;
    GetServerConfig(QStringLiteral("co_longname"), QString(), v);
    EXPECT_EQ(v.toString(), QStringLiteral("张三's 五金"));
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT Description FROM AAAAAFH WHERE Name = 'CO_LongName'")).toString(), QStringLiteral("公司全称"));
    EXPECT_EQ(SetServerConfig(QString(), 1, QString()), -1);
}

// A setting kept for the session answers without a call; a write by this client (the configuration
// dialog's SetServerConfig, or SQL that writes the table) and a new connection drop what was kept.
TEST_F(ServerConfigTest, SessionSettingsAreKeptUntilThisClientWritesOne)
{
    ASSERT_TRUE(login());
    auto kept = [](const char* name, const char* def) {
        QVariant v = QStringLiteral("before");
        GetSessionServerConfig(QString::fromLatin1(name), QString::fromLatin1(def), v);
        return v.toString();
    };
    auto elsewhere = [this](const char* value) {
        server.sql(QStringLiteral("UPDATE AAAAAFH SET Value = '%1' WHERE Name = 'BillRowCount'").arg(QLatin1String(value)));
    };
    EXPECT_EQ(kept("BillRowCount", "9"), QStringLiteral("50"));
    EXPECT_EQ(kept("NoSuchSetting", "d1"), QStringLiteral("d1"));
    EXPECT_EQ(kept("NoSuchSetting", "d2"), QStringLiteral("d2")) << "an unknown name answers each reader's own default";
    // Changed by another client: this session keeps what it read, as it keeps the numbered items.
    elsewhere("60");
    EXPECT_EQ(kept("BillRowCount", "9"), QStringLiteral("50"));
    // Reading the table through SQL keeps it too.
    EXPECT_GE(execSQL(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'BillRowCount'")), 0);
    EXPECT_EQ(kept("BillRowCount", "9"), QStringLiteral("50"));
    struct Write
    {
        const char* what;
        std::function<void()> write;
        const char* expected;
    };
    const Write writes[] = {
        {"SetServerConfig of this setting", [] { ASSERT_EQ(SetServerConfig(QStringLiteral("BillRowCount"), 80, QString()), 0); }, "80"},
        {"SetServerConfig of another setting", [&] {
             elsewhere("81");
             ASSERT_EQ(SetServerConfig(QStringLiteral("PosName"), QStringLiteral("货位"), QString()), 0);
         }, "81"},
        {"SQL writing the table", [&] {
             elsewhere("0");
             ASSERT_GE(execSQL(QStringLiteral("update aaaaafh set Value = '90' where Name = 'BillRowCount'")), 0);
         }, "90"},
        {"a new connection", [&] {
             elsewhere("95");
             dm->ComConnect->Close();
             ASSERT_TRUE(login());
         }, "95"},
    };
    for (const Write& w : writes) {
        w.write();
        EXPECT_EQ(kept("BillRowCount", "9"), QString::fromLatin1(w.expected)) << w.what;
    }
    // A failed call leaves the caller's value and keeps nothing.
    server.stop();
    QVariant v = QStringLiteral("caller's");
    GetSessionServerConfig(QStringLiteral("PosMode"), QStringLiteral("0"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("caller's"));
}

TEST_F(ServerConfigTest, OpeningStateFollowsIniover)
{
    ASSERT_TRUE(login());
    EXPECT_TRUE(IsBeforeOpening());
    ASSERT_EQ(SetServerConfig(QStringLiteral("INIOVER"), QStringLiteral("1"), QStringLiteral("是否开账")), 0);
    EXPECT_FALSE(IsBeforeOpening());
    ASSERT_EQ(SetServerConfig(QStringLiteral("INIOVER"), 0, QString()), 0);
    EXPECT_TRUE(IsBeforeOpening());
    server.sql(QStringLiteral("DELETE FROM AAAAAFH WHERE Name = 'INIOVER'"));
    EXPECT_FALSE(IsBeforeOpening()) << "a missing setting is not 0";
}

TEST_F(ServerConfigTest, FailedCallsLeaveTheValueAndCloseTheConnection)
{
    ASSERT_TRUE(login());
    server.stop();
    QVariant v = QStringLiteral("caller's");
    GetServerConfig(QStringLiteral("PERIOD"), QStringLiteral("default"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("caller's"));
    EXPECT_FALSE(dm->ComConnect->Connected());
    EXPECT_TRUE(seam::takeAsked().isEmpty());
}

TEST_F(ServerConfigTest, RegistryRowOfTheAccountSet)
{
    ASSERT_TRUE(login());
    EXPECT_EQ(MasterRegistryTable(), QStringLiteral("Master.dbo.TarvoDataBaseMV"));
    const QString caption = registry(QStringLiteral("DBCaption")).toString();
    QVariant v;
    GetMasterDBValue(QStringLiteral("DBCaption"), QStringLiteral("无"), v);
    EXPECT_EQ(v.toString(), caption);
    GetMasterDBValue(QStringLiteral("[DBCaption]"), QStringLiteral("无"), v);
    EXPECT_EQ(v.toString(), caption);

    // Texts with quotes are stored unchanged; integers as numbers. Client SQL changes only the
    // columns the program writes through this call; the set's caption belongs to the administrator.
    const QString text = QStringLiteral("O'Brien 的 '账套'");
    EXPECT_TRUE(SetMasterDBValue(QStringLiteral("CompanyCDB"), text, 1));
    EXPECT_EQ(registry(QStringLiteral("CompanyCDB")).toString(), text);
    GetMasterDBValue(QStringLiteral("CompanyCDB"), QString(), v);
    EXPECT_EQ(v.toString(), text);
    EXPECT_FALSE(SetMasterDBValue(QStringLiteral("DBCaption"), text, 1));
    EXPECT_EQ(registry(QStringLiteral("DBCaption")).toString(), caption);
    EXPECT_TRUE(SetMasterDBValue(QStringLiteral("AutoSynchro"), 7, 3));
    EXPECT_EQ(registry(QStringLiteral("AutoSynchro")).toInt(), 7);
    EXPECT_FALSE(SetMasterDBValue(QStringLiteral("AutoSynchro"), 8, 2)) << "kind 2 is no kind";
    EXPECT_FALSE(SetMasterDBValue(QStringLiteral("AutoSynchro"), QStringLiteral("acht"), 3));
    EXPECT_EQ(registry(QStringLiteral("AutoSynchro")).toInt(), 7);

    // Anything but a column name is refused before it reaches the server.
    EXPECT_FALSE(SetMasterDBValue(QStringLiteral("DBCaption='x', SetHide"), 1, 3));
    GetMasterDBValue(QStringLiteral("DBCaption From Master.dbo.TarvoDataBaseMV --"), QStringLiteral("默认"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("默认"));
    EXPECT_EQ(registry(QStringLiteral("DBCaption")).toString(), caption);
}

TEST_F(ServerConfigTest, NullRegistryColumnGivesTheDefault)
{
    server.masterSql(QStringLiteral("ALTER TABLE TarvoDataBaseMV ADD COLUMN Remark TEXT"));
    ASSERT_TRUE(login());
    QVariant v;
    GetMasterDBValue(QStringLiteral("Remark"), QStringLiteral("默认"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("默认"));
    GetMasterDBValue(QStringLiteral("NoSuchColumn"), 5, v);
    EXPECT_EQ(v.toInt(), 5);
    EXPECT_FALSE(SetMasterDBValue(QStringLiteral("Remark"), QStringLiteral("备注"), 1)) << "not a column the program writes";
    GetMasterDBValue(QStringLiteral("Remark"), QStringLiteral("默认"), v);
    EXPECT_EQ(v.toString(), QStringLiteral("默认"));
}
