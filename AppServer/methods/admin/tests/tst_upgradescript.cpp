// The upgrade packages through a real server: an older set (version MV9.22, a column missing,
// rows in the table) is brought to MV9.23 by the six packages the server wrote at its start and
// keeps its rows; a missing package names itself (-100), a package that is not one, cannot be
// read or whose SQL fails answers -104 with a text and leaves the set as it was, with the
// connection still usable; another client on the set blocks it. The local server's methods by
// name: the edition check, whether a set is there, and the drop of an unused offline copy only.
#include "helper_admin.h"
#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <zip.h>

using namespace admintest;
using testkit::RawClient;

namespace {

struct Script
{
    int result;
    QString message;
};

Script runScript(RawClient& c, const QString& package, const QString& folder = QStringLiteral("Data"))
{
    const wire::Message m = c.call(disp::RunServerScript, {QStringLiteral("MV"), folder, package, QStringLiteral("ZIP"), -9, QString()});
    return {m.answer.args.value(4).toInt(), m.answer.args.value(5).toString()};
}

QString setting(testkit::TestServer& s, const char* name)
{
    return s.scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = ?"), {QString::fromLatin1(name)}).toString();
}

void writeZip(const QString& path, const QByteArray& sql)
{
    QFile::remove(path);
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE, &err);
    ASSERT_NE(z, nullptr);
    zip_source_t* src = zip_source_buffer(z, sql.constData(), zip_uint64_t(sql.size()), 0);
    ASSERT_GE(zip_file_add(z, "x.sql", src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);
}

// A call by method name, as the client's LocalConnect makes it.
wire::Answer byName(RawClient& c, const char* name, QVariantList args)
{
    wire::Call call;
    call.id = 77;
    call.name = QString::fromLatin1(name);
    call.args = std::move(args);
    const wire::Message m = c.send(wire::encode(call));
    EXPECT_EQ(m.kind, wire::Kind::Answer) << name;
    return m.answer;
}

} // namespace

TEST(UpgradeScript, AnOlderSetReachesThisVersionWithItsRows)
{
    testkit::TestServer server;
    const QString data = QDir(server.dataDir()).filePath(QStringLiteral("Data"));
    for (const char* p : {"UpgradeTab", "UpgradeTabRZ", "UpgradeTabMV", "UpgradePro", "UpgradeProRZ", "UpgradeProMV"})
        EXPECT_TRUE(QFile::exists(QDir(data).filePath(QLatin1String(p) + QStringLiteral(".ZIP")))) << p;
    RawClient c(server.port());
    c.openSet(server.accountSet());
    // An older build's staff table: without a column added since, with its own rows.
    server.sql(QStringLiteral("INSERT INTO AAAAADG (SelfID, ParentID, CodeName, LongName) VALUES ('00001', '00000', 'Z3', '张三');"
                              "CREATE TABLE S AS SELECT SelfID, ParentID, CodeName, LongName, CompanyID FROM AAAAADG;"
                              "DROP TABLE AAAAADG; ALTER TABLE S RENAME TO AAAAADG;"
                              "UPDATE AAAAAFH SET Value = 'MV9.22' WHERE Name IN ('TabVersion', 'ProVersion')"));
    const QString column = QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('AAAAADG') WHERE name = 'IsImpleDoctor'");
    ASSERT_EQ(server.scalar(column).toInt(), 0);

    // A failing package changes nothing and leaves the connection usable.
    const QString mv = QDir(data).filePath(QStringLiteral("UpgradeTabMV.ZIP"));
    QFile::copy(mv, mv + QStringLiteral(".keep"));
    writeZip(mv, "UPDATE AAAAAFH SET Value = 'MV9.23' WHERE Name = 'TabVersion'\nUPDATE NoSuchTable SET x = 1\n");
    const QByteArray before = server.rowsDigest();
    const Script failed = runScript(c, QStringLiteral("UpgradeTabMV"));
    EXPECT_EQ(failed.result, -104);
    EXPECT_TRUE(failed.message.contains(QStringLiteral("UpgradeTabMV"))) << failed.message.toStdString();
    EXPECT_EQ(server.rowsDigest(), before);
    QFile::remove(mv);
    QFile(mv).open(QIODevice::WriteOnly);
    EXPECT_EQ(runScript(c, QStringLiteral("UpgradeTabMV")).result, -104);   // not a readable package
    QFile::remove(mv);
    QFile::rename(mv + QStringLiteral(".keep"), mv);

    // Only the server's own packages of its own folder.
    EXPECT_EQ(runScript(c, QStringLiteral("Evil")).result, -104);
    EXPECT_EQ(runScript(c, QStringLiteral("UpgradeTab"), QStringLiteral("Backup")).result, -104);
    // A missing package names itself.
    const QString rz = QDir(data).filePath(QStringLiteral("UpgradeTabRZ.ZIP"));
    QFile::rename(rz, rz + QStringLiteral(".keep"));
    const Script missing = runScript(c, QStringLiteral("UpgradeTabRZ"));
    EXPECT_EQ(missing.result, -100);
    EXPECT_EQ(missing.message, QStringLiteral("升级的SQL文件UpgradeTabRZ.ZIP不存在！"));
    QFile::rename(rz + QStringLiteral(".keep"), rz);

    // Another client on the set blocks it.
    {
        RawClient other(server.port());
        other.openSet(server.accountSet());
        const Script blocked = runScript(c, QStringLiteral("UpgradeTab"));
        EXPECT_EQ(blocked.result, -104);
        EXPECT_FALSE(blocked.message.isEmpty());
        EXPECT_EQ(server.scalar(column).toInt(), 0);
    }
    // Once the other client's session has ended, the upgrade runs.
    int first = -104;
    for (int i = 0; i < 100 && first == -104; ++i) {
        first = runScript(c, QStringLiteral("UpgradeTab")).result;
        if (first == -104)
            QThread::msleep(20);
    }
    EXPECT_EQ(first, 0);
    for (const char* p : {"UpgradeTabRZ", "UpgradeTabMV"})
        EXPECT_EQ(runScript(c, QString::fromLatin1(p)).result, 0) << p;
    EXPECT_EQ(server.scalar(column).toInt(), 1);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT LongName FROM AAAAADG WHERE SelfID = '00001'")).toString(), QStringLiteral("张三"));
    EXPECT_EQ(setting(server, "TabVersion"), QStringLiteral("MV9.23"));
    EXPECT_EQ(setting(server, "ProVersion"), QStringLiteral("MV9.22"));
    for (const char* p : {"UpgradePro", "UpgradeProRZ", "UpgradeProMV"})
        EXPECT_EQ(runScript(c, QString::fromLatin1(p)).result, 0) << p;
    EXPECT_EQ(setting(server, "ProVersion"), QStringLiteral("MV9.23"));
    // The schema procedure belongs to the packages: client SQL cannot call it.
    EXPECT_NE(c.result(disp::ExecSQL, {QStringLiteral("EXEC tv_upgrade_schema"), -9}), 0);
}

TEST(LocalServer, DropsOnlyAnUnusedOfflineCopy)
{
    testkit::TestServer server;
    server.setAdminCredential(QStringLiteral("sa"), QStringLiteral("secret"));
    RawClient admin(server.port());
    for (const char* name : {"shopOffline", "shop"})
        ASSERT_EQ(admin.result(disp::CreateAccountSetWithPassword, {QStringLiteral("MV"), QStringLiteral("sa"), QStringLiteral("secret"),
                                                                     QString::fromLatin1(name), QString::fromLatin1(name), QStringLiteral("MV"),
                                                                     QStringLiteral("pw"), -9}),
                  0)
            << name;
    RawClient local(server.port());
    EXPECT_EQ(byName(local, "ConnectDb", {QStringLiteral("MV"), -9}).args.value(1).toInt(), 0);
    EXPECT_EQ(byName(local, "ConnectDb", {QStringLiteral("QN"), -9}).args.value(1).toInt(), -201);
    EXPECT_EQ(byName(local, "GetDataBase", {QStringLiteral("shopOffline"), -9}).args.value(1).toInt(), 1);
    EXPECT_EQ(byName(local, "GetDataBase", {QStringLiteral("none"), -9}).args.value(1).toInt(), 0);

    struct Case
    {
        const char* sql;
        int expect;
    } cases[] = {
        {"DROP DATABASE [shop]", -3},                    // not an offline copy
        {"DELETE FROM AAAAAFT", -3},                     // any other text
        {"DROP DATABASE [shopOffline]; DROP DATABASE [shop]", -3},
        {"DROP DATABASE [../shopOffline]", -3},
        {"DROP DATABASE [noneOffline]", -1},
    };
    for (const Case& k : cases)
        EXPECT_EQ(byName(local, "AdoExecSQL", {QString::fromLatin1(k.sql), false, -9}).args.value(2).toInt(), k.expect) << k.sql;
    {
        RawClient user(server.port());
        user.checkSet(QStringLiteral("shopOffline"));
        EXPECT_EQ(byName(local, "AdoExecSQL", {QStringLiteral("DROP DATABASE [shopOffline]"), false, -9}).args.value(2).toInt(), 3101);
    }
    int dropped = 3101;
    for (int i = 0; i < 100 && dropped == 3101; ++i) {
        // The user's session ends when its connection is gone.
        dropped = byName(local, "AdoExecSQL", {QStringLiteral("drop database [shopOffline]"), false, -9}).args.value(2).toInt();
        if (dropped == 3101)
            QThread::msleep(20);
    }
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(byName(local, "GetDataBase", {QStringLiteral("shopOffline"), -9}).args.value(1).toInt(), 0);
    EXPECT_EQ(byName(local, "GetDataBase", {QStringLiteral("shop"), -9}).args.value(1).toInt(), 1);
}
