// Which names and paths a client may send, and how passwords are kept: salted PBKDF2 hashes in
// the credential store, never the password, different for equal passwords.
#include "AccountSets.h"
#include "Credentials.h"
#include "TarvoDb.h"
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tarvo;

// Two rules run over one table: the set-name rule and the looser file-name rule. Every row that
// passes the first also passes the second, but not the reverse: "x.DB" has a dot, "Master" and
// "CREDENTIALS" are refused as set names whatever their case here, and 65 letters are one too many
// for a set yet still fit a file.
TEST(AccountSetNames, SafeNamesAndFiles)
{
    struct Case
    {
        QString name;
        // Expected answers of isSafeName and isSafeFileName, in that order.
        bool set, file;
    };
    // The length rows bracket the limits: 64 passes and 65 fails for a set, while for a file 65
    // passes and 81 fails. QStringLiteral keeps the embedded null of the last row, so that name is
    // three characters long, not "a".
    const Case cases[] = {
        {QStringLiteral("test"), true, true},
        {QStringLiteral("演示账套_2024-A"), true, true},
        {QStringLiteral("x.DB"), false, true},
        {QStringLiteral("DEL_test_20261216"), true, true},
        {QString(64, QLatin1Char('a')), true, true},
        {QString(65, QLatin1Char('a')), false, true},
        {QString(81, QLatin1Char('a')), false, false},
        {QString(), false, false},
        {QStringLiteral(".."), false, false},
        {QStringLiteral("../x"), false, false},
        {QStringLiteral("a/b"), false, false},
        {QStringLiteral("a\\b"), false, false},
        {QStringLiteral("/etc/passwd"), false, false},
        {QStringLiteral("C:x"), false, false},
        {QStringLiteral("a b"), false, false},
        {QStringLiteral("x'--"), false, false},
        {QStringLiteral("-rf"), false, false},
        {QStringLiteral("Master"), false, true},
        {QStringLiteral("CREDENTIALS"), false, true},
        {QStringLiteral("a.b.c"), false, false},
        {QStringLiteral(".db"), false, false},
        {QStringLiteral("x.中文"), false, false},
        {QStringLiteral("a\u0000b"), false, false},
    };
    for (const Case& k : cases) {
        // EXPECT lets the loop go on after a mismatch, so the name is streamed to tell which row
        // failed.
        EXPECT_EQ(accountsets::isSafeName(k.name), k.set) << k.name.toStdString();
        EXPECT_EQ(accountsets::isSafeFileName(k.name), k.file) << k.name.toStdString();
    }
}

// An accepted folder comes back in one spelling, with forward slashes, no trailing separator and
// the folder's own case; a refused one comes back empty. "backup\" and the full path therefore
// both give the same result as "Backup".
TEST(AccountSetNames, ServerFoldersAreConfined)
{
    QTemporaryDir dir;
    ServerConfig cfg;
    cfg.dataDir = dir.path();
    const QString backup = dir.path() + QStringLiteral("/Backup");
    struct Case
    {
        QString text;
        QString expected;
    };
    const Case folders[] = {
        {QStringLiteral("Backup"), backup},
        {QStringLiteral("backup\\"), backup},
        {dir.path() + QStringLiteral("/Backup"), backup},
        {dir.path() + QStringLiteral("\\Demo"), dir.path() + QStringLiteral("/Demo")},
        {QStringLiteral("Data"), QString()},
        {QStringLiteral("Backup/.."), QString()},
        {QStringLiteral("../Backup"), QString()},
        {dir.path() + QStringLiteral("/../Backup"), QString()},
        {QStringLiteral("/Backup"), QString()},
        {dir.path(), QString()},
        {QString(), QString()},
    };
    for (const Case& k : folders)
        EXPECT_EQ(accountsets::serverFolder(cfg, k.text), k.expected) << k.text.toStdString();
    EXPECT_EQ(accountsets::serverFilePath(cfg, dir.path() + QStringLiteral("\\Backup\\a.DB")), backup + QStringLiteral("/a.DB"));
    // The text begins with the Backup folder but would resolve to Master.db in the data folder, so
    // a prefix comparison alone would let it through.
    EXPECT_TRUE(accountsets::serverFilePath(cfg, dir.path() + QStringLiteral("\\Backup\\..\\Master.db")).isEmpty());
    EXPECT_TRUE(accountsets::serverFilePath(cfg, QStringLiteral("a.DB")).isEmpty());
    // The folder is a valid one here, so the refusal comes from the file name.
    EXPECT_TRUE(accountsets::serverFile(cfg, QStringLiteral("Backup"), QStringLiteral("../a.DB")).isEmpty());
}

// The steps build on one store: nothing stored, then one password under two sets, then removal.
// The counts and the last checks depend on that order.
TEST(Credentials, PasswordsAreSaltedHashesCheckedExactly)
{
    QTemporaryDir dir;
    ServerConfig cfg;
    cfg.dataDir = dir.path();
    const QString pw = QStringLiteral("秘密-Secret'1");
    // No stored password: the empty one.
    EXPECT_TRUE(credentials::verify(cfg, QStringLiteral("a"), QStringLiteral("00000"), QString()));
    EXPECT_FALSE(credentials::verify(cfg, QStringLiteral("a"), QStringLiteral("00000"), QStringLiteral("x")));
    credentials::set(cfg, QStringLiteral("a"), QStringLiteral("00001"), pw);
    credentials::set(cfg, QStringLiteral("b"), QStringLiteral("00001"), pw);
    EXPECT_TRUE(credentials::verify(cfg, QStringLiteral("a"), QStringLiteral("00001"), pw));
    EXPECT_TRUE(credentials::verify(cfg, QStringLiteral("A"), QStringLiteral("00001"), pw));   // set names ignore case
    // Four near misses: empty, one letter in another case, a trailing space, the last character
    // missing. Trimming, case folding or truncating before hashing would let one of them pass. The
    // empty one now fails because a password is stored.
    for (const QString& wrong : {QString(), QStringLiteral("秘密-secret'1"), pw + QLatin1Char(' '), pw.left(pw.size() - 1)})
        EXPECT_FALSE(credentials::verify(cfg, QStringLiteral("a"), QStringLiteral("00001"), wrong)) << wrong.toStdString();

    const QList<credentials::Entry> a = credentials::entries(cfg, QStringLiteral("a"));
    const QList<credentials::Entry> b = credentials::entries(cfg, QStringLiteral("b"));
    // ASSERT stops the test here, since first() on an empty list is undefined. A count of one also
    // shows that the checks for 00000 left no entry behind.
    ASSERT_EQ(a.size(), 1);
    ASSERT_EQ(b.size(), 1);
    EXPECT_NE(a.first().salt, b.first().salt);
    EXPECT_NE(a.first().hash, b.first().hash);
    EXPECT_GE(a.first().iterations, 100000);
    // Salt and iteration count are read back from the entry, so what is stored is enough to repeat
    // the hash.
    EXPECT_EQ(a.first().hash, credentials::hashPassword(pw, a.first().salt, a.first().iterations));
    QFile f(credentials::path(cfg));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_FALSE(raw.contains(pw.toUtf8()));
    // The mask keeps just the group and other read bits; mode 0600 gives zero, while 0640 would
    // leave ReadGroup and fail.
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());

    // An empty password removes the stored one; removing a set forgets all of it.
    credentials::set(cfg, QStringLiteral("a"), QStringLiteral("00001"), QString());
    EXPECT_TRUE(credentials::verify(cfg, QStringLiteral("a"), QStringLiteral("00001"), QString()));
    credentials::remove(cfg, QStringLiteral("b"));
    EXPECT_TRUE(credentials::entries(cfg, QStringLiteral("b")).isEmpty());
}

// Unlike a user of a set, an administrator with nothing stored is refused even with an empty
// password, and an empty one can't be stored.
TEST(Credentials, AdministratorCredentialHasNoBuiltInValue)
{
    QTemporaryDir dir;
    ServerConfig cfg;
    cfg.dataDir = dir.path();
    for (const QString& user : {QStringLiteral("sa"), QString()})
        EXPECT_FALSE(credentials::verifyAdmin(cfg, user, QString()));
    EXPECT_THROW(credentials::setAdmin(cfg, QStringLiteral("sa"), QString()), DbError);
    credentials::setAdmin(cfg, QStringLiteral("sa"), QStringLiteral("pw:with:colons"));
    EXPECT_TRUE(credentials::verifyAdmin(cfg, QStringLiteral("SA"), QStringLiteral("pw:with:colons")));
    // "pw" is the part before the first colon; it would match if the password were cut there when
    // stored or compared.
    EXPECT_FALSE(credentials::verifyAdmin(cfg, QStringLiteral("sa"), QStringLiteral("pw")));
    EXPECT_FALSE(credentials::verifyAdmin(cfg, QStringLiteral("root"), QStringLiteral("pw:with:colons")));
    QFile f(credentials::adminFile(cfg));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("pw:with"));
    EXPECT_EQ(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}
