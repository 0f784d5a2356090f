// Account sets through the server's methods: creating, backing up, restoring and deleting them
// on a real server, backups taken while another client writes, damaged backup files that are
// never restored, and hostile names and paths,
// which are refused without anything written outside the data folder.
#include "AccountSets.h"
#include "RawClient.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "TestServer.h"
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <thread>

using testkit::RawClient;

namespace {

const QString kSa = QStringLiteral("sa");
// Non-ASCII characters, a space and a quote are in the password on purpose: it has to reach the
// credential check unchanged by the wire format and by text conversion.
const QString kSaPassword = QStringLiteral("管理员 pw'1");
// The edition argument of the account-set methods. Sending QN in its place is answered with -201,
// even when the credential beside it is right.
const QString kMV = QStringLiteral("MV");
const QString kSetPassword = QStringLiteral("账套 pw");

// GoogleTest builds a new fixture object for each test, so the steps of one test build on each
// other but not on another test. The helpers return the method's Result code. The trailing -9
// fills the var Result slot, and since no expected code is -9, an echoed one fails the EXPECT_EQ
// checks.
class AccountSetTest : public ::testing::Test
{
protected:
    void SetUp() override { server.setAdminCredential(kSa, kSaPassword); }

    // The pw argument is the server administrator's password, not the new set's. The set's own
    // administrator, user 00000, gets kSetPassword, which is what a first login to the set must
    // use.
    int create(RawClient& c, const QString& name, const QString& caption = QStringLiteral("账套"), const QString& pw = kSaPassword)
    {
        return c.result(disp::CreateAccountSetWithPassword, {kMV, kSa, pw, name, caption, kMV, kSetPassword, -9});
    }
    int backup(RawClient& c, const QString& name, const QString& file, const QString& folder = QStringLiteral("Backup"))
    {
        return c.result(disp::BackupDatabase, {kMV, name, file, folder, -9});
    }
    // The caption is built from the name, so copy1 is registered as copy1账套. The path names the
    // backup to read, and tests pass it with either kind of slash.
    int restore(RawClient& c, const QString& name, const QString& path)
    {
        return c.result(disp::RestoreDatabase, {kMV, name, path, name + QStringLiteral("账套"), QStringLiteral("Backup"), -9});
    }
    // Deleting takes the registry ID, not the name. Fetch it while the set is still registered:
    // with no matching row the invalid QVariant converts to 0.
    qint64 idOf(const QString& name)
    {
        tarvo::Db master;
        tarvo::accountsets::openMaster(server.config(), master);
        return master.scalar(QStringLiteral("SELECT ID FROM TarvoDataBaseMV WHERE DBName = ?"), {name}).toLongLong();
    }
    // Reads the set's database file directly, with no login and no server method in between, so a
    // check does not depend on the code it checks. SQLite functions belong to one connection,
    // hence the installFunctions call on this handle.
    QVariant scalarIn(const QString& set, const QString& sql)
    {
        tarvo::Db db;
        db.open(tarvo::accountsets::filePath(server.config(), set), false);
        tsql::installFunctions(db.handle());
        return db.scalar(sql);
    }
    // The backup folder as a logged-in session of the set is told it.
    QString backupDir(const QString& set = QStringLiteral("test"))
    {
        // The login is needed for the real path: GetServerInfo kind 2 answers a session that is
        // not logged in with the bare name Backup when the server requires a login.
        RawClient c(server.port());
        c.checkSet(set);
        // For a set other than test the password is pw, which newset has only after
        // ChangeOwnPassword has run, so don't call this for newset earlier. EXPECT is used because
        // GoogleTest's ASSERT macros need a function returning void.
        EXPECT_EQ(c.login(QStringLiteral("00000"), set == QLatin1String("test") ? QString() : QStringLiteral("pw")), 0);
        return c.call(disp::GetServerInfo, {2, QString()}).answer.args[1].toString();
    }
    // Clients are locals of the test bodies, so they are destroyed before the server goes down
    // with the fixture.
    testkit::TestServer server;
};

TEST_F(AccountSetTest, CreateBackUpRestoreAndDelete)
{
    RawClient wizard(server.port());   // the login wizard: not logged in
    EXPECT_EQ(create(wizard, QStringLiteral("newset"), QStringLiteral("新账套"), QStringLiteral("wrong")), -222);
    EXPECT_EQ(wizard.result(disp::CreateAccountSet, {QStringLiteral("QN"), kSa, kSaPassword, QStringLiteral("newset"), QString(), kMV, -9}), -201);
    // A set is never made without its administrator's password.
    EXPECT_EQ(wizard.result(disp::CreateAccountSet, {kMV, kSa, kSaPassword, QStringLiteral("newset"), QString(), kMV, -9}), -4);
    // The second value has 26 characters, one more than the 25 that ChangeOwnPassword accepts.
    for (const QString& bad : {QString(), QString(26, QLatin1Char('p'))})
        EXPECT_EQ(wizard.result(disp::CreateAccountSetWithPassword, {kMV, kSa, kSaPassword, QStringLiteral("newset"), QString(), kMV, bad, -9}), -4);
    // The refused attempts must not leave a registry row behind, or the valid create that follows
    // would find the name taken and answer -2.
    EXPECT_FALSE(tarvo::accountsets::isRegistered(server.config(), QStringLiteral("newset")));
    EXPECT_EQ(create(wizard, QStringLiteral("newset"), QStringLiteral("新账套")), 0);
    // Names are compared without regard to case: NEWSET counts as the existing newset.
    EXPECT_EQ(create(wizard, QStringLiteral("NEWSET")), -2);

    // Work in it: data, and a new password for the administrator.
    RawClient c(server.port());
    c.checkSet(QStringLiteral("newset"));
    // The login throttle counts this failure against both the user and the address. The successful
    // login that follows clears the user's count but not the address's, so added failures in this
    // test pile up towards the address limit.
    EXPECT_EQ(c.login(QStringLiteral("00000"), QString()), -1);
    ASSERT_EQ(c.login(QStringLiteral("00000"), kSetPassword), 0);
    ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE Data (N INTEGER, T VARCHAR(10))"), -9}), 0);
    ASSERT_EQ(c.result(disp::ExecSQL, {QStringLiteral("INSERT INTO Data VALUES (1, '一'), (2, '二')"), -9}), 0);
    // The change comes before the backup, so the restored copy can show which password travelled
    // with it: pw, not kSetPassword.
    ASSERT_EQ(c.result(disp::ChangeOwnPassword, {QStringLiteral("00000"), kSetPassword, QStringLiteral("pw"), -9}), 0);

    EXPECT_EQ(backup(c, QStringLiteral("newset"), QStringLiteral("newset20261216.DB")), 0);
    // An existing backup file is not overwritten; the same name a second time gives -1.
    EXPECT_EQ(backup(c, QStringLiteral("newset"), QStringLiteral("newset20261216.DB")), -1);
    EXPECT_EQ(backup(c, QStringLiteral("nosuchset"), QStringLiteral("x.DB")), -3);
    EXPECT_EQ(c.result(disp::BackupDatabase, {QStringLiteral("QN"), QStringLiteral("newset"), QStringLiteral("y.DB"), QStringLiteral("Backup"), -9}), -201);
    const wire::Message listing = c.call(disp::GetServerFolder, {kMV, backupDir(QStringLiteral("newset")), QVariant()});
    EXPECT_TRUE(listing.answer.args[2].toByteArray().startsWith("newset20261216.DB|")) << listing.answer.args[2].toByteArray().constData();
    // The refusal comes back in the listing's own slot, as an integer instead of the text of file
    // names.
    EXPECT_EQ(c.call(disp::GetServerFolder, {QStringLiteral("QN"), QStringLiteral("Backup"), QVariant()}).answer.args[2].toInt(), -201);

    // Restored under a new name, with the data and the password of the backup.
    const QString file = backupDir(QStringLiteral("newset")) + QStringLiteral("\\newset20261216.DB");
    // The path joins the server's folder and the file name with a backslash, so the server has to
    // take that as a separator too.
    EXPECT_EQ(restore(c, QStringLiteral("copy1"), file), 0);
    EXPECT_EQ(restore(c, QStringLiteral("copy1"), file), -2);
    EXPECT_EQ(restore(c, QStringLiteral("copy2"), backupDir(QStringLiteral("newset")) + QStringLiteral("\\nosuch.DB")), -1);
    // The name newset is also registered, yet the answer is 3101 and not the -2 that copy1 got:
    // being in use decides before the name being taken.
    EXPECT_EQ(restore(c, QStringLiteral("newset"), file), 3101);  // in use by c
    RawClient r(server.port());
    r.checkSet(QStringLiteral("copy1"));
    EXPECT_EQ(r.login(QStringLiteral("00000"), QString()), -1);
    EXPECT_EQ(r.login(QStringLiteral("00000"), QStringLiteral("pw")), 0);
    EXPECT_EQ(r.result(disp::ExecSQL, {QStringLiteral("SELECT T FROM Data ORDER BY N"), -9}), 0);
    const wire::PacketData rows = r.fetch(QStringLiteral("QueryProvider"));
    // Stops the test before a cell of a missing row is read. One column is selected, so cell 1 is
    // the second row, N = 2.
    ASSERT_EQ(rows.rowCount, 2);
    EXPECT_EQ(rows.cell(1).toString(), QStringLiteral("二"));
    // The password did come along with the backup, but a restored set must not keep this table.
    EXPECT_EQ(scalarIn(QStringLiteral("copy1"), QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'tv_backup_credentials'")).toInt(), 0);

    // Deleting: the administrator credential, never while in use, a safety copy first.
    const qint64 id = idOf(QStringLiteral("copy1"));
    // The same ID gives four answers in turn: -2 for a wrong credential, -3 while r is still on
    // copy1, 0 once r has left, and -1 when the set is gone.
    EXPECT_EQ(wizard.result(disp::DeleteAccountSet, {kSa, QStringLiteral("bad"), id, -9}), -2);
    EXPECT_EQ(wizard.result(disp::DeleteAccountSet, {kSa, kSaPassword, id, -9}), -3);
    // CheckDatabase moves r's connection to newset through useDatabase. Without this step the next
    // delete would still answer -3.
    r.call(disp::CheckDatabase, {QStringLiteral("newset"), 0, QString()});   // r leaves copy1
    EXPECT_EQ(wizard.result(disp::DeleteAccountSet, {kSa, kSaPassword, id, -9}), 0);
    EXPECT_EQ(wizard.result(disp::DeleteAccountSet, {kSa, kSaPassword, id, -9}), -1);
    EXPECT_FALSE(tarvo::accountsets::isRegistered(server.config(), QStringLiteral("copy1")));
    EXPECT_FALSE(QFile::exists(tarvo::accountsets::filePath(server.config(), QStringLiteral("copy1"))));
    // The server's safety copies sit apart from every set's backups: no session lists or deletes them.
    const QString root = server.dataDir() + QStringLiteral("/Backup");
    // entryList does not descend into subfolders, so this finds the safety copy directly in
    // Backup, beside the folders of the sets.
    const QStringList safety = QDir(root).entryList({QStringLiteral("DEL_copy1_*")});
    ASSERT_EQ(safety.size(), 1);
    EXPECT_FALSE(c.call(disp::GetServerFolder, {kMV, backupDir(QStringLiteral("newset")), QVariant()}).answer.args[2].toByteArray().contains("DEL_"));
    // With [#Delete#] in place of the set's name, BackupDatabase deletes the named file. The root
    // is tried as an absolute path, by its relative name and through a parent step.
    for (const QString& folder : {root, QStringLiteral("Backup"), QStringLiteral("Backup/..")})
        EXPECT_NE(c.result(disp::BackupDatabase, {kMV, QStringLiteral("[#Delete#]"), safety.first(), folder, -9}), 0);
    EXPECT_TRUE(QFile::exists(root + QLatin1Char('/') + safety.first()));

    // Backup files are deleted only by a logged-in session of their set.
    const QString own = QStringLiteral("newset20261216.DB");
    EXPECT_EQ(wizard.result(disp::BackupDatabase, {kMV, QStringLiteral("[#Delete#]"), own, QStringLiteral("Backup"), -9}), -3);
    EXPECT_EQ(c.result(disp::BackupDatabase, {kMV, QStringLiteral("[#Delete#]"), own, QStringLiteral("Backup"), -9}), 0);
    EXPECT_EQ(c.result(disp::BackupDatabase, {kMV, QStringLiteral("[#Delete#]"), own, QStringLiteral("Backup"), -9}), -1);
}

TEST_F(AccountSetTest, ABackupStandsAloneAndDamagedOnesAreNeverRestored)
{
    RawClient c(server.port());
    c.checkSet(QStringLiteral("test"));
    ASSERT_EQ(c.login(QStringLiteral("00000"), QString()), 0);
    // 5000 rows of 80 hex digits make at least 400,000 bytes, so the file spans many pages and its
    // middle lies far from the header.
    server.sql(QStringLiteral("CREATE TABLE Data (N INTEGER, T TEXT); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                              "WHERE i < 5000) INSERT INTO Data SELECT i, hex(randomblob(40)) FROM n"));
    ASSERT_EQ(backup(c, QStringLiteral("test"), QStringLiteral("good.DB")), 0);
    QString good;
    // Searches the whole data folder, so the test does not depend on where the server puts backups
    // of this set.
    for (QDirIterator it(server.dataDir(), {QStringLiteral("good.DB")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        good = it.next();
    ASSERT_FALSE(good.isEmpty());
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Bytes 18 and 19 of an SQLite header are the write and read format versions: 1 stands for a
    // rollback journal, 2 for write-ahead logging. The check below wants 1 in both.
    const QByteArray bytes = f.readAll();
    f.close();
    // A file of its own: no write-ahead log to go with it, nothing left beside it.
    EXPECT_EQ(bytes.mid(18, 2), QByteArray("\x01\x01", 2));
    // Must run before the damaged files are written, since they go into this same folder.
    EXPECT_EQ(QDir(QFileInfo(good).path()).entryList(QDir::Files), QStringList{QStringLiteral("good.DB")});

    // Keeps the length and the header and overwrites 4096 bytes from the middle on. The file still
    // looks like a database from its start, unlike junk.DB, and is not too short, unlike cut.DB,
    // so the damage shows only when the content is checked.
    QByteArray flipped = bytes;
    for (qsizetype i = bytes.size() / 2; i < bytes.size() / 2 + 4096; ++i)
        flipped[i] = char(0x5a);
    const struct
    {
        const char* name;
        QByteArray content;
    } damaged[] = {{"cut.DB", bytes.left(bytes.size() / 2)}, {"junk.DB", QByteArray(8192, 'x')}, {"flip.DB", flipped}};
    const QString dir = backupDir();
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.name);
        QFile w(QFileInfo(good).path() + QLatin1Char('/') + QLatin1String(d.name));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(d.content);
        w.close();
        EXPECT_NE(restore(c, QStringLiteral("back"), dir + QLatin1Char('\\') + QLatin1String(d.name)), 0);
        // A failed restore must leave neither a registry row nor a database file. The name back is
        // reused for each damaged file and then for the good one, which would get -2 if a failure
        // had kept the name.
        EXPECT_FALSE(tarvo::accountsets::isRegistered(server.config(), QStringLiteral("back")));
        EXPECT_FALSE(QFile::exists(tarvo::accountsets::filePath(server.config(), QStringLiteral("back"))));
        // Names starting with a dot are hidden on Unix, so without QDir::Hidden a leftover working
        // file would go unnoticed.
        EXPECT_EQ(QDir(server.dataDir()).entryList({QStringLiteral(".restoring-*")}, QDir::Files | QDir::Hidden), QStringList());
    }
    EXPECT_EQ(restore(c, QStringLiteral("back"), dir + QStringLiteral("\\good.DB")), 0);
    EXPECT_EQ(scalarIn(QStringLiteral("back"), QStringLiteral("SELECT COUNT(*) FROM Data")).toInt(), 5000);
}

TEST_F(AccountSetTest, BeforeLoginOnlyTheDemoFolderIsListedAndRestored)
{
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    ASSERT_EQ(backup(admin, server.accountSet(), QStringLiteral("demo.DB")), 0);
    const QString demoDir = server.dataDir() + QStringLiteral("/Demo");
    // QFile::copy does not create folders, so Demo has to exist first.
    QDir().mkpath(demoDir);
    ASSERT_TRUE(QFile::copy(server.dataDir() + QStringLiteral("/Backup/test/demo.DB"), demoDir + QStringLiteral("/演示.DB")));

    RawClient wizard(server.port());
    EXPECT_TRUE(wizard.call(disp::GetServerFolder, {kMV, QStringLiteral("Backup"), QVariant()}).answer.args[2].isNull());
    // Without a login this is a dot, so the folder asked for next is .\Demo, a relative name the
    // folder methods accept.
    const QString appDir = wizard.call(disp::GetServerInfo, {0, QString()}).answer.args[1].toString();
    const QByteArray demo = wizard.call(disp::GetServerFolder, {kMV, appDir + QStringLiteral("\\Demo"), QVariant()}).answer.args[2].toByteArray();
    EXPECT_TRUE(demo.startsWith(QStringLiteral("演示.DB|").toUtf8()));
    // The source exists and the new name is acceptable, so -3 comes from the missing login.
    // Knowing the real absolute path makes no difference, nor does the relative name on the next
    // line.
    EXPECT_EQ(restore(wizard, QStringLiteral("fromBackup"), backupDir() + QStringLiteral("\\demo.DB")), -3);
    EXPECT_EQ(restore(wizard, QStringLiteral("fromBackup"), QStringLiteral("Backup\\demo.DB")), -3);
    // Before login no absolute path of the server is told.
    EXPECT_FALSE(appDir.startsWith(QLatin1Char('/')));
    EXPECT_EQ(wizard.call(disp::GetServerInfo, {2, QString()}).answer.args[1].toString(), QStringLiteral("Backup"));
    EXPECT_EQ(restore(wizard, QStringLiteral("DEMO"), appDir + QStringLiteral("\\Demo\\演示.DB")), 0);
    EXPECT_TRUE(tarvo::accountsets::exists(server.config(), QStringLiteral("DEMO")));
}

TEST_F(AccountSetTest, HostileNamesAndPathsAreRefused)
{
    RawClient admin(server.port());
    admin.openSet(server.accountSet());
    const QString data = server.dataDir();
    // A set is kept as a file in the data folder, test as test.db. Master and credentials are
    // refused because they would clash with the server's own Master.db and Credentials.db.
    const QStringList badNames{
        QStringLiteral("../evil"), QStringLiteral("..\\evil"), QStringLiteral("/tmp/evil"), QStringLiteral("a/b"),
        QStringLiteral("a\\b"), QStringLiteral(".."), QStringLiteral("."), QString(65, QLatin1Char('x')),
        QStringLiteral("x'; DROP TABLE TarvoDataBaseMV; --"), QStringLiteral("Master"), QStringLiteral("credentials"),
        QStringLiteral("C:\\evil"), QStringLiteral("a.b"), QStringLiteral("-rf"), QStringLiteral("名 字"), QStringLiteral("x\u0000y"),
        data + QStringLiteral("/evil")};
    for (const QString& name : badNames) {
        EXPECT_EQ(create(admin, name), -3) << name.toStdString();
        // No any.DB exists, and a missing source alone would give -1. Getting -3 shows that the
        // name is judged before the file is looked for.
        EXPECT_EQ(restore(admin, name, backupDir() + QStringLiteral("\\any.DB")), -3) << name.toStdString();
        if (name != QLatin1String("Master"))   // "Master" names the registry, which CheckDatabase accepts
            EXPECT_EQ(admin.call(disp::CheckDatabase, {name, 0, QString()}).answer.args[1].toInt(), -1) << name.toStdString();
        // CheckDatabase has just tried to move this connection elsewhere, so the set is opened
        // again and the next name starts from the same state.
        admin.openSet(server.accountSet());
    }
    const QStringList badFiles{QStringLiteral("../x.DB"), QStringLiteral("..\\x.DB"), QStringLiteral("/tmp/x.DB"), QStringLiteral("a/b.DB"),
                               QStringLiteral(".."), QStringLiteral(".hidden"), QStringLiteral("x.DB.part/.."), QString(90, QLatin1Char('y')),
                               QStringLiteral("x.tar.gz"), QStringLiteral("x;rm -rf.DB"), QString()};
    for (const QString& file : badFiles)
        EXPECT_EQ(backup(admin, server.accountSet(), file), -3) << file.toStdString();
    const QStringList badFolders{QStringLiteral("../"), QStringLiteral("/etc"), QStringLiteral("Backup/.."), QStringLiteral("Backup/../.."),
                                 QStringLiteral("C:\\Windows"), data + QStringLiteral("/Backup/.."), data, data + QStringLiteral("/../Backup"),
                                 QStringLiteral("Data"), QString()};
    for (const QString& folder : badFolders) {
        EXPECT_EQ(backup(admin, server.accountSet(), QStringLiteral("f.DB"), folder), -3) << folder.toStdString();
        EXPECT_TRUE(admin.call(disp::GetServerFolder, {kMV, folder, QVariant()}).answer.args[2].isNull()) << folder.toStdString();
    }
    // Several of these are real files: the registry, the credential store and the live set's
    // database, named directly or through a parent step. The answer must be -3, a refused path,
    // and not -1, a missing file.
    const QStringList badSources{QStringLiteral("/etc/passwd"), data + QStringLiteral("/Master.db"), data + QStringLiteral("/Backup/../test.db"),
                                 QStringLiteral("Backup\\..\\test.db"), data + QStringLiteral("/Credentials.db"), QStringLiteral("test.db")};
    for (const QString& src : badSources)
        EXPECT_EQ(restore(admin, QStringLiteral("stolen"), src), -3) << src.toStdString();

    // Nothing was written where an escape would have put it, and the data folder holds only its own files.
    const QString parent = QFileInfo(data).absolutePath();
    // For example, ../evil taken from the data folder would end up as evil.db in its parent.
    for (const QString& p : {QStringLiteral("/tmp/evil.db"), QStringLiteral("/tmp/x.DB"), QStringLiteral("/tmp/evil"), parent + QStringLiteral("/evil.db"),
                             parent + QStringLiteral("/x.DB"), parent + QStringLiteral("/f.DB"), parent + QStringLiteral("/stolen.db"),
                             QStringLiteral("/etc/f.DB")})
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
    QStringList own;
    QDirIterator it(data, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        own << QDir(data).relativeFilePath(it.next());
    own.sort();
    // Anything outside this list fails, such as a file under Backup or a leftover .restoring-
    // file, which the iterator finds because hidden files are included.
    for (const QString& f : own)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(Master|Credentials|test)\\.db(-wal|-shm)?$|^admin\\.credential$|^Data/Upgrade\\w+\\.ZIP$")).match(f).hasMatch())
            << f.toStdString();
    tarvo::Db master;
    tarvo::accountsets::openMaster(server.config(), master);
    // group_concat joins the names of all rows, so equality with the single set name also proves
    // that no other set was registered.
    EXPECT_EQ(master.scalar(QStringLiteral("SELECT group_concat(DBName) FROM TarvoDataBaseMV")).toString(), server.accountSet());
    EXPECT_TRUE(QDir(backupDir()).entryList(QDir::Files).isEmpty());
}

TEST_F(AccountSetTest, BackupWhileAnotherClientWritesIsConsistent)
{
    RawClient setup(server.port());
    setup.openSet(server.accountSet());
    // Two accounts whose sum never changes: every writer batch moves one unit between them.
    ASSERT_EQ(setup.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE Acc (ID INTEGER, Amount INTEGER)"), -9}), 0);
    ASSERT_EQ(setup.result(disp::ExecSQL, {QStringLiteral("INSERT INTO Acc VALUES (1, 1000), (2, 1000)"), -9}), 0);
    // And a row of padding per batch, so that the file grows and checkpoints rewrite it meanwhile.
    ASSERT_EQ(setup.result(disp::ExecSQL, {QStringLiteral("CREATE TABLE Pad (T VARCHAR(8000))"), -9}), 0);
    // Starts with a line break so that it can be appended to the two updates as a further
    // statement of the same batch.
    const QString pad = QStringLiteral("\nINSERT INTO Pad VALUES ('%1')").arg(QString(3000, QLatin1Char('x')));

    std::atomic<bool> stop{false};
    std::atomic<int> writes{0};
    // The writer opens its own connection, so its batches really run beside the backups that setup
    // requests. The threads share just the two atomics.
    std::thread writer([&] {
        RawClient w(server.port());
        w.openSet(server.accountSet());
        while (!stop) {
            // All three statements go in one call and must appear in a backup together or not at
            // all. A copy taken between the two updates would add up to 1999.
            const int rc = w.result(disp::ExecSQL, {QStringLiteral("UPDATE Acc SET Amount = Amount - 1 WHERE ID = 1\n"
                                                                   "UPDATE Acc SET Amount = Amount + 1 WHERE ID = 2") + pad, -9});
            // A batch that returns a negative code is not counted; the loop simply sends the next
            // one.
            if (rc >= 0)
                ++writes;
            // Pauses let some backups find the log checkpointed and copy the file whole while the
            // next writes come.
            std::this_thread::sleep_for(std::chrono::milliseconds(writes % 3));
        }
    });
    // Holds the first backup until writing is well under way.
    while (writes < 5)
        std::this_thread::yield();
    // Each round needs a fresh file and set name, because a repeated backup file gives -1 and a
    // repeated set name -2.
    for (int i = 0; i < 10; ++i) {
        const QString file = QStringLiteral("snap%1.DB").arg(i);
        ASSERT_EQ(backup(setup, server.accountSet(), file), 0);
        const QString name = QStringLiteral("snap%1").arg(i);
        ASSERT_EQ(restore(setup, name, backupDir() + QStringLiteral("/") + file), 0);
        EXPECT_EQ(scalarIn(name, QStringLiteral("SELECT SUM(Amount) FROM Acc")).toInt(), 2000);
        // After n batches account 1 holds 1000 - n and Pad has n rows, so the total stays 1000:
        // with 7 batches, 7 + 993. This catches a copy that has the updates but lacks the insert,
        // which the sum of the accounts cannot show.
        EXPECT_EQ(scalarIn(name, QStringLiteral("SELECT COUNT(*) + (SELECT Amount FROM Acc WHERE ID = 1) FROM Pad")).toInt(), 1000);
        EXPECT_EQ(scalarIn(name, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
    // Has to come before the join, since the writer's loop ends only on this flag. After the join
    // no batch is running when the final sum is read.
    stop = true;
    writer.join();
    // Shows that the writer went on past the five batches awaited at the start.
    EXPECT_GT(writes.load(), 5);
    EXPECT_EQ(server.scalar(QStringLiteral("SELECT SUM(Amount) FROM Acc")).toInt(), 2000);
}

} // namespace
