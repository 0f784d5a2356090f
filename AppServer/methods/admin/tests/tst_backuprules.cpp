// Who may delete a set's backups through a real server: an operator with the backup or the restore
// right any of them; a clerk without either (the clean-up at exit) only ".DB" files older, by the
// server's date, than "AutoDelBackupDay" days, and nothing while that setting is unset.
#include "AccountSets.h"
#include "helper_admin.h"
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

using namespace admintest;
using testkit::RawClient;

namespace {

const QString kMV = QStringLiteral("MV");
const QString kDelete = QStringLiteral("[#Delete#]");

} // namespace

TEST(BackupRules, AClerkDeletesOnlyOldBackupFiles)
{
    testkit::TestServer server;
    auto clerk = clerkWith(server, rightsWith({}));
    const QString set = server.accountSet();
    const QString folder = tarvo::accountsets::serverFolder(server.config(), QStringLiteral("Backup"), set);
    auto backup = [&](const QString& file) {
        return clerk->result(disp::BackupDatabase, {kMV, set, file, QStringLiteral("Backup"), -9});
    };
    auto remove = [&](const QString& file) {
        return clerk->result(disp::BackupDatabase, {kMV, kDelete, file, QStringLiteral("Backup"), -9});
    };
    auto age = [&](const QString& file, int days) {
        QFile f(folder + QLatin1Char('/') + file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addDays(-days), QFileDevice::FileModificationTime));
    };
    // Any logged-in operator backs up.
    for (const char* file : {"fresh.DB", "old.DB", "old.zip"})
        ASSERT_EQ(backup(QString::fromLatin1(file)), 0) << file;
    age(QStringLiteral("old.DB"), 40);
    age(QStringLiteral("old.zip"), 40);
    EXPECT_EQ(remove(QStringLiteral("old.DB")), -3); // no AutoDelBackupDay yet
    server.sql(QStringLiteral("INSERT INTO AAAAAFH (Name, Value) VALUES ('AutoDelBackupDay', '30')"));
    struct Case
    {
        const char* file;
        int expect;
    };
    for (const Case& k : {Case{"fresh.DB", -3}, Case{"old.zip", -3}, Case{"old.DB", 0}})
        EXPECT_EQ(remove(QString::fromLatin1(k.file)), k.expect) << k.file;
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/fresh.DB")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/old.DB")));
    // The restore right deletes any of them.
    server.sql(QStringLiteral("UPDATE AAAAACV SET \"LIMIT\" = '%1' WHERE PersonID = '00001'").arg(admintest::rightsWith({528})));
    EXPECT_EQ(remove(QStringLiteral("fresh.DB")), 0);
    EXPECT_EQ(remove(QStringLiteral("old.zip")), 0);
}
