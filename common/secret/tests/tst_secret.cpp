// Protected secrets: round trip, plain values read unchanged, key file created 0600,
// wrong key and damaged values refused, unsafe key file permissions refused.
#include "MerxSecret.h"
#include "TempHome.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Points the process-wide key path at a temporary home for the length of one test. The destructor
// body runs before `home` is destroyed, so the path goes back to the default lookup while the
// folder still exists.
struct KeyFileScope {
    testkit::TempHome home;
    KeyFileScope() { setSecretKeyFile(home.file("keys/secret.key")); }
    ~KeyFileScope() { setSecretKeyFile(QString()); }
};

TEST(MerxSecret, RoundTripAndKeyFileMode)
{
    KeyFileScope scope;
    bool ok = false;
    const QString plain = QStringLiteral("商户密钥-abc&=\"{}");
    const QString sealed = protectSecret(plain, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(sealed.startsWith("enc:v1:"));
    EXPECT_FALSE(sealed.contains("abc"));
    EXPECT_NE(sealed, protectSecret(plain)); // fresh nonce each time
    EXPECT_EQ(unprotectSecret(sealed, &ok), plain);
    EXPECT_TRUE(ok);

    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(secretKeyFile()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(QFile(secretKeyFile()).size(), 32);
}

TEST(MerxSecret, PlainAndEmptyValues)
{
    KeyFileScope scope;
    bool ok = false;
    // `ok` starts false, so the check below proves that the call itself set it.
    EXPECT_EQ(unprotectSecret("plain value", &ok), "plain value");
    EXPECT_TRUE(ok);
    EXPECT_EQ(protectSecret(QString(), &ok), QString());
    EXPECT_TRUE(ok);
    EXPECT_FALSE(QFile::exists(secretKeyFile())); // nothing to protect, no key made
}

TEST(MerxSecret, RefusesDamagedValuesAndForeignKeys)
{
    KeyFileScope scope;
    const QString sealed = protectSecret("secret");
    bool ok = true;
    // mid(7) drops the seven characters of "enc:v1:", leaving the Base64 part.
    QByteArray raw = QByteArray::fromBase64(sealed.mid(7).toLatin1());
    // The tag takes the last 16 bytes, so 20 from the end lies in the ciphertext. For "secret"
    // that is 12 + 6 + 16 = 34 bytes, and index 14 is the third ciphertext byte.
    raw[raw.size() - 20] = char(raw[raw.size() - 20] ^ 0x01); // one ciphertext bit
    const QString damaged = "enc:v1:" + QString::fromLatin1(raw.toBase64());
    // Three ways to fail: altered ciphertext, text that is not Base64, and a prefix with nothing
    // after it.
    for (const QString& bad : {damaged, QStringLiteral("enc:v1:!!notbase64"), QStringLiteral("enc:v1:")}) {
        // Set back to true each round, or a false left by the previous value would satisfy the
        // check.
        ok = true;
        EXPECT_EQ(unprotectSecret(bad, &ok), QString()) << bad.toStdString();
        EXPECT_FALSE(ok);
    }
    // Another user's key cannot open it.
    testkit::TempHome other;
    setSecretKeyFile(other.file("other.key"));
    // Sealing creates the second key file. Without it the next call would fail for want of a key
    // and not because the key is a different one.
    protectSecret("x");
    ok = true;
    EXPECT_EQ(unprotectSecret(sealed, &ok), QString());
    EXPECT_FALSE(ok);
}

TEST(MerxSecret, RefusesKeyFileReadableByOthers)
{
    KeyFileScope scope;
    const QString sealed = protectSecret("secret");
    ::chmod(QFile::encodeName(secretKeyFile()).constData(), 0644);
    bool ok = true;
    EXPECT_EQ(unprotectSecret(sealed, &ok), QString());
    EXPECT_FALSE(ok);
    EXPECT_TRUE(lastSecretError().contains("权限"));
    // Sealing is refused as well, and the result is empty rather than the plain text.
    EXPECT_EQ(protectSecret("again", &ok), QString());
    EXPECT_FALSE(ok);
}

} // namespace

namespace {

TEST(MerxSecret, ExplicitKeyFileStandsApartFromTheProcessKey)
{
    KeyFileScope scope;
    const QString own = scope.home.file("server/config.key");
    bool ok = false;
    const QString sealed = protectSecretWithKey(QStringLiteral("Key-AbC"), own, &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(QFile::exists(own));
    EXPECT_FALSE(QFile::exists(secretKeyFile()));   // the per-user key was not touched
    EXPECT_EQ(unprotectSecretWithKey(sealed, own, &ok), QStringLiteral("Key-AbC"));
    EXPECT_TRUE(ok);
    // Under another key it does not open.
    protectSecret(QStringLiteral("x"));
    EXPECT_EQ(unprotectSecret(sealed, &ok), QString());
    EXPECT_FALSE(ok);
    // The pass-through of plain values holds for an explicit key file too.
    EXPECT_EQ(unprotectSecretWithKey(QStringLiteral("plain"), own, &ok), QStringLiteral("plain"));
    EXPECT_TRUE(ok);
}

} // namespace
