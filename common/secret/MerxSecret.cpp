/*
 * Turns short texts into encrypted, printable strings and back, using AES-256-GCM from OpenSSL and
 * a 32-byte key kept in a file. The stored form is the prefix followed by the base64 of nonce,
 * ciphertext and tag, in that order, and both directions must agree on it. The key is read from
 * disk for each operation, and only encrypting may create it. One mutex is held over key loading
 * and the cipher work, and it also covers the last error text. A failure clears *ok, returns a
 * null string and leaves its reason for lastSecretError.
 */
#include "MerxSecret.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stored values are recognised by this prefix alone. If it changes, values already saved no longer
// match and are handed back as they stand, still encrypted.
const QString kPrefix = QStringLiteral("enc:v1:");
// The key length is what AES-256 requires; the nonce and tag lengths fix the offsets in the stored
// bytes, so values already saved depend on them.
constexpr int kKeyLen = 32;
constexpr int kNonceLen = 12;
constexpr int kTagLen = 16;

QMutex g_mutex;
QString g_keyFile;
QString g_lastError;

// Called with g_mutex held. A later success does not clear the text, so it is meaningful only
// after a call reported failure.
void fail(const QString& why) { g_lastError = why; }

bool readAll(int fd, QByteArray& out, int want)
{
    out.resize(want);
    int got = 0;
    while (got < want) {
        const ssize_t n = ::read(fd, out.data() + got, size_t(want - got));
        // read may return fewer bytes than asked, hence the loop. Zero means the file ended early,
        // so a key file shorter than 32 bytes is refused.
        if (n <= 0)
            return false;
        got += int(n);
    }
    return true;
}

// Loads the key, creating it (mode 0600, folder 0700) when it does not exist yet.
bool loadKey(const QString& path, QByteArray& key, bool create)
{
    const QByteArray p = QFile::encodeName(path);
    int fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && create) {
        const QString dir = QFileInfo(path).absolutePath();
        if (!QDir().exists(dir)) {
            QDir().mkpath(dir);
            ::chmod(QFile::encodeName(dir).constData(), 0700);
        }
        QByteArray fresh(kKeyLen, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), kKeyLen) != 1) {
            fail(QStringLiteral("随机数生成失败"));
            return false;
        }
        // O_EXCL lets one creator win. If another process made the file meanwhile, this open
        // fails, the fresh key is dropped and the other's key is read below.
        const int wfd = ::open(p.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (wfd >= 0) {
            const bool wrote = ::write(wfd, fresh.constData(), kKeyLen) == kKeyLen;
            ::close(wfd);
            // A partly written file is removed, since it would otherwise block O_EXCL and fail as
            // damaged on each later call.
            if (!wrote) {
                ::unlink(p.constData());
                fail(QStringLiteral("无法写入密钥文件 ") + path);
                return false;
            }
        }
        // Whether we or a concurrent writer created it, read what is on disk.
        fd = ::open(p.constData(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        fail(QStringLiteral("无法打开密钥文件 ") + path);
        return false;
    }
    struct stat st {};
    // The check is on the open descriptor, so it concerns the very file that is read. Any group or
    // other permission bit refuses it: 0600 passes, 0640 does not. The owner must be the current
    // user.
    if (::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0 || st.st_uid != ::getuid()) {
        ::close(fd);
        fail(QStringLiteral("密钥文件权限不安全 ") + path);
        return false;
    }
    const bool ok = readAll(fd, key, kKeyLen);
    ::close(fd);
    if (!ok) {
        fail(QStringLiteral("密钥文件已损坏 ") + path);
        return false;
    }
    return true;
}

} // namespace

void setSecretKeyFile(const QString& path)
{
    QMutexLocker lock(&g_mutex);
    g_keyFile = path;
}

QString secretKeyFile()
{
    // The first source that is set wins: the path given by setSecretKeyFile, then the environment
    // variable, then the user's configuration folder.
    if (!g_keyFile.isEmpty())
        return g_keyFile;
    const QByteArray env = qgetenv("MERX_SECRET_KEY_FILE");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Merxdesk/secret.key");
}

QString lastSecretError()
{
    QMutexLocker lock(&g_mutex);
    return g_lastError;
}

bool isProtectedSecret(const QString& stored)
{
    return stored.startsWith(kPrefix);
}

QString protectSecret(const QString& plain, bool* ok)
{
    return protectSecretWithKey(plain, secretKeyFile(), ok);
}

QString unprotectSecret(const QString& stored, bool* ok)
{
    return unprotectSecretWithKey(stored, secretKeyFile(), ok);
}

QString protectSecretWithKey(const QString& plain, const QString& keyPath, bool* ok)
{
    if (ok)
        *ok = true;
    // An empty text stays empty and counts as success, without touching or creating the key file.
    if (plain.isEmpty())
        return QString();
    QMutexLocker lock(&g_mutex);
    QByteArray key;
    if (!loadKey(keyPath, key, true)) {
        if (ok)
            *ok = false;
        return QString();
    }
    const QByteArray in = plain.toUtf8();
    // A text of 10 UTF-8 bytes takes 12 + 10 + 16 = 38 bytes.
    QByteArray out(kNonceLen + in.size() + kTagLen, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // GCM must not use a nonce twice with the same key, so each call draws a new one. The same
    // text therefore encrypts differently each time.
    bool good = RAND_bytes(o, kNonceLen) == 1;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    // The order matters: cipher, nonce length, then key and nonce, and the tag exists only after
    // the final step. The chain stops at the first failure, and the cleanup below runs either way.
    good = good && ctx
        && EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_EncryptInit_ex(ctx, nullptr, nullptr,
                              reinterpret_cast<const unsigned char*>(key.constData()), o) == 1
        && EVP_EncryptUpdate(ctx, o + kNonceLen, &len,
                             reinterpret_cast<const unsigned char*>(in.constData()), int(in.size())) == 1
        && EVP_EncryptFinal_ex(ctx, o + kNonceLen + len, &len) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagLen, o + kNonceLen + in.size()) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    if (!good) {
        fail(QStringLiteral("加密失败"));
        if (ok)
            *ok = false;
        return QString();
    }
    return kPrefix + QString::fromLatin1(out.toBase64());
}

QString unprotectSecretWithKey(const QString& stored, const QString& keyPath, bool* ok)
{
    if (ok)
        *ok = true;
    // A value without the prefix is returned unchanged with *ok true, so callers can pass plain
    // settings too.
    if (!isProtectedSecret(stored))
        return stored;
    const auto fromB64 = QByteArray::fromBase64Encoding(stored.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    QMutexLocker lock(&g_mutex);
    // Fewer than 28 bytes cannot hold a nonce and a tag, and would make ctLen below negative.
    if (!fromB64 || fromB64.decoded.size() < kNonceLen + kTagLen) {
        fail(QStringLiteral("加密值已损坏"));
        if (ok)
            *ok = false;
        return QString();
    }
    const QByteArray& in = fromB64.decoded;
    QByteArray key;
    // No key is created here, because a new one could not open a value encrypted with another.
    if (!loadKey(keyPath, key, false)) {
        if (ok)
            *ok = false;
        return QString();
    }
    const int ctLen = int(in.size()) - kNonceLen - kTagLen;
    const auto* i = reinterpret_cast<const unsigned char*>(in.constData());
    QByteArray out(ctLen + 16, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    QByteArray tag = in.right(kTagLen);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0, fin = 0;
    // The final step compares the tag that was set just before it. Bytes already written to out
    // count only if it succeeds; a wrong key or a changed byte fails there.
    const bool good = ctx
        && EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceLen, nullptr) == 1
        && EVP_DecryptInit_ex(ctx, nullptr, nullptr,
                              reinterpret_cast<const unsigned char*>(key.constData()), i) == 1
        && EVP_DecryptUpdate(ctx, o, &len, i + kNonceLen, ctLen) == 1
        && EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagLen, tag.data()) == 1
        && EVP_DecryptFinal_ex(ctx, o + len, &fin) == 1;
    EVP_CIPHER_CTX_free(ctx);
    OPENSSL_cleanse(key.data(), size_t(key.size()));
    if (!good) {
        fail(QStringLiteral("无法解密（密钥不符或数据已损坏）"));
        if (ok)
            *ok = false;
        return QString();
    }
    // Cuts off the 16 spare bytes, which would otherwise end the text in null characters.
    out.truncate(len + fin);
    return QString::fromUtf8(out);
}
