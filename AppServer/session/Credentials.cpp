/*
 * Checks and keeps the passwords of account-set users and of the administrator, and the tokens
 * that let a login be resumed. User passwords and tokens lie in one SQLite file, as salted PBKDF2
 * hashes and SHA-256 hashes; the administrator's hash lies in a text file of its own. Functions
 * that work on the store open their own connection through openStore, and those that change rows
 * then hold g_storeWrite until they are done. Password hashing is slow and has to be finished
 * before that lock is taken, which is why hashed and store are separate steps. Both password
 * checks end in throttle, which counts failures in memory.
 */
#include "Credentials.h"
#include "TarvoDb.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <chrono>
#include "WriteGate.h"
#include <mutex>
#include <thread>

namespace tarvo::credentials {
namespace {

// Used for new hashes only. The count is stored beside each hash and read back by verify and
// verifyAdmin, so a changed value leaves existing passwords valid.
constexpr int kIterations = 100000;
constexpr int kSaltSize = 16;
// Stored hashes must have this length: sameHash refuses a differing size, so a change here would
// make the existing passwords fail.
constexpr int kHashSize = 32;

// Guards g_failures, and is held only for the count itself, never during the wait that follows.
std::mutex g_failMutex;
// Every write of this server to the credential store takes its turn here rather than in SQLite's
// busy handler (a crowd of logins each writes its resume token). Nothing slow runs inside it: a
// password is hashed before.
std::mutex g_storeWrite;
QHash<QString, int> g_failures;   // consecutive failures per account set and user

// Safe to repeat on each call, since the tables are created only when absent. NOCASE on the name
// columns makes "Anna" and "anna" one user, both in the primary key and in the comparisons of the
// queries below; SQLite folds only ASCII letters this way.
void openStore(const ServerConfig& cfg, Db& db)
{
    QDir().mkpath(cfg.dataDir);
    db.open(path(cfg));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tv_credentials ("
                           " DBName TEXT NOT NULL COLLATE NOCASE, UserID TEXT NOT NULL COLLATE NOCASE,"
                           " Salt BLOB NOT NULL, Hash BLOB NOT NULL, Iterations INTEGER NOT NULL,"
                           " PRIMARY KEY (DBName, UserID))"));
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tv_resume_tokens ("
                           " TokenHash BLOB PRIMARY KEY, DBName TEXT NOT NULL COLLATE NOCASE,"
                           " UserID TEXT NOT NULL COLLATE NOCASE, CompanyID TEXT NOT NULL, Expires INTEGER NOT NULL)"));
    // Comes after the open, because the file may not exist before it.
    QFile::setPermissions(path(cfg), QFile::ReadOwner | QFile::WriteOwner);
}

// Only this hash is stored, so the rows of the token table cannot be presented as tokens. No salt
// is needed, as a token is 32 random bytes and not a chosen word, and the lookup by hash relies on
// equal tokens giving equal hashes.
QByteArray tokenHash(const QString& token)
{
    const QByteArray t = token.toLatin1();
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int n = 0;
    if (EVP_Digest(t.constData(), size_t(t.size()), reinterpret_cast<unsigned char*>(out.data()), &n, EVP_sha256(), nullptr) != 1)
        throw DbError("token hashing failed");
    out.resize(int(n));
    return out;
}

// An empty user means the whole account set, the same convention as in remove. Callers hold
// g_storeWrite and an open transaction, so the tokens go together with the credential change.
void revokeUserTokens(Db& db, const QString& database, const QString& user)
{
    if (user.isEmpty())
        db.run(QStringLiteral("DELETE FROM tv_resume_tokens WHERE DBName = ?"), {database});
    else
        db.run(QStringLiteral("DELETE FROM tv_resume_tokens WHERE DBName = ? AND UserID = ?"), {database, user});
}

QByteArray randomSalt()
{
    QByteArray salt(kSaltSize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltSize) != 1)
        throw DbError("no random numbers for a salt");
    return salt;
}

// CRYPTO_memcmp takes the same time wherever the first difference lies. It reads the same number
// of bytes from both sides, so the sizes must be compared first.
bool sameHash(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

// Waits a little longer with every failure after the third, so guessing is slow.
void throttle(const QString& key, bool ok)
{
    int n = 0;
    {
        std::lock_guard lock(g_failMutex);
        if (ok) {
            g_failures.remove(key);
            return;
        }
        // A key not yet present starts at 0, so the first failure gives 1.
        n = ++g_failures[key];
    }
    // The third failure in a row waits 250 ms, the fourth 500, the fifth 1000, the sixth 2000, and
    // from the seventh on 4000. The inner min keeps the shift at 4 or less, so a high count cannot
    // overflow it. The wait blocks the calling thread alone, as the lock is already released.
    if (n >= 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(250 << std::min(n - 3, 4), 4000)));
}

} // namespace

QString path(const ServerConfig& cfg) { return QDir(cfg.dataDir).filePath(QStringLiteral("Credentials.db")); }

QByteArray hashPassword(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray pw = password.toUtf8();
    QByteArray out(kHashSize, Qt::Uninitialized);
    // One hash per core at a time: a crowd of logins is served in turn, none waits for all.
    HashSlots::Lease slot;
    if (PKCS5_PBKDF2_HMAC(pw.constData(), int(pw.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashSize,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw DbError("password hashing failed");
    return out;
}

bool verify(const ServerConfig& cfg, const QString& database, const QString& user, const QString& password)
{
    Db db;
    openStore(cfg, db);
    const QList<QVariantList> rows = db.rows(
        QStringLiteral("SELECT Salt, Hash, Iterations FROM tv_credentials WHERE DBName = ? AND UserID = ?"), {database, user});
    bool ok;
    if (rows.isEmpty()) {
        // No stored password: only the empty one fits. The hash is computed anyway so that the
        // answer takes as long as for a stored one.
        hashPassword(password, QByteArray(kSaltSize, '\0'), kIterations);
        ok = password.isEmpty();
    } else {
        const QVariantList& r = rows.first();
        ok = sameHash(hashPassword(password, r[0].toByteArray(), r[2].toInt()), r[1].toByteArray());
    }
    // The names are lowered so that a change of case does not start a new count.
    throttle(database.toLower() + QLatin1Char('\n') + user.toLower(), ok);
    return ok;
}

// An empty password gives an entry with an empty hash, which store takes as the order to delete
// the row; verify then accepts just the empty password.
Entry hashed(const QString& user, const QString& password)
{
    Entry e{user, {}, {}, 0};
    if (password.isEmpty())
        return e;
    e.salt = randomSalt();
    e.hash = hashPassword(password, e.salt, kIterations);
    e.iterations = kIterations;
    return e;
}

void store(const ServerConfig& cfg, const QString& database, const Entry& e)
{
    Db db;
    openStore(cfg, db);
    std::lock_guard lock(g_storeWrite);
    Transaction t(db);
    // Whoever held a login under the old password logs in again.
    revokeUserTokens(db, database, e.user);
    if (e.hash.isEmpty())
        db.run(QStringLiteral("DELETE FROM tv_credentials WHERE DBName = ? AND UserID = ?"), {database, e.user});
    else
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_credentials (DBName, UserID, Salt, Hash, Iterations) VALUES (?, ?, ?, ?, ?)"),
               {database, e.user, e.salt, e.hash, e.iterations});
    t.commit();
}

void set(const ServerConfig& cfg, const QString& database, const QString& user, const QString& password)
{
    store(cfg, database, hashed(user, password));
}

// An empty user removes the passwords and tokens of the whole account set. A user left without a
// row is one for whom verify accepts the empty password.
void remove(const ServerConfig& cfg, const QString& database, const QString& user)
{
    Db db;
    openStore(cfg, db);
    std::lock_guard lock(g_storeWrite);
    Transaction t(db);
    revokeUserTokens(db, database, user);
    if (user.isEmpty())
        db.run(QStringLiteral("DELETE FROM tv_credentials WHERE DBName = ?"), {database});
    else
        db.run(QStringLiteral("DELETE FROM tv_credentials WHERE DBName = ? AND UserID = ?"), {database, user});
    t.commit();
}

// Copies the stored hash, so the same password works under the new name without being known here.
// The row of the target has to go first, or the plain INSERT would break the primary key. If the
// source has no row, nothing is inserted and the target ends without a stored password.
void carry(const ServerConfig& cfg, const QString& database, const QString& from, const QString& to)
{
    Db db;
    openStore(cfg, db);
    std::lock_guard lock(g_storeWrite);
    Transaction t(db);
    revokeUserTokens(db, database, to);
    db.run(QStringLiteral("DELETE FROM tv_credentials WHERE DBName = ? AND UserID = ?"), {database, to});
    db.run(QStringLiteral("INSERT INTO tv_credentials (DBName, UserID, Salt, Hash, Iterations) "
                          "SELECT DBName, ?, Salt, Hash, Iterations FROM tv_credentials WHERE DBName = ? AND UserID = ?"),
           {to, database, from});
    t.commit();
}

// Names are compared trimmed and lowered, so " Anna " in the list keeps the row "anna". An empty
// list removes every credential of the account set.
void keepOnly(const ServerConfig& cfg, const QString& database, const QStringList& users)
{
    Db db;
    openStore(cfg, db);
    QSet<QString> keep;
    for (const QString& u : users)
        keep.insert(u.trimmed().toLower());
    std::lock_guard lock(g_storeWrite);
    Transaction t(db);
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT UserID FROM tv_credentials WHERE DBName = ?"), {database})) {
        const QString user = r[0].toString();
        if (!keep.contains(user.trimmed().toLower())) {
            revokeUserTokens(db, database, user);
            // Deletes by the name as stored, not the trimmed one, since the query would not match
            // a name whose spaces were cut off.
            db.run(QStringLiteral("DELETE FROM tv_credentials WHERE DBName = ? AND UserID = ?"), {database, user});
        }
    }
    t.commit();
}

// Hands out salts, hashes and iteration counts in the form restore takes back, so passwords can be
// put back without being known.
QList<Entry> entries(const ServerConfig& cfg, const QString& database)
{
    Db db;
    openStore(cfg, db);
    QList<Entry> out;
    for (const QVariantList& r : db.rows(QStringLiteral("SELECT UserID, Salt, Hash, Iterations FROM tv_credentials WHERE DBName = ?"), {database}))
        out.append({r[0].toString(), r[1].toByteArray(), r[2].toByteArray(), r[3].toInt()});
    return out;
}

// Replaces the account set's credentials as a whole: users missing from the list lose theirs. Of
// two entries whose names differ only in ASCII case, the later one stays.
void restore(const ServerConfig& cfg, const QString& database, const QList<Entry>& rows)
{
    Db db;
    openStore(cfg, db);
    std::lock_guard lock(g_storeWrite);
    Transaction t(db);
    db.run(QStringLiteral("DELETE FROM tv_credentials WHERE DBName = ?"), {database});
    for (const Entry& e : rows)
        db.run(QStringLiteral("INSERT OR REPLACE INTO tv_credentials (DBName, UserID, Salt, Hash, Iterations) VALUES (?, ?, ?, ?, ?)"),
               {database, e.user, e.salt, e.hash, e.iterations});
    t.commit();
}

QString issueResumeToken(const ServerConfig& cfg, const QString& database, const QString& user, const QString& company)
{
    QByteArray raw(32, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), int(raw.size())) != 1)
        throw DbError("no random numbers for a token");
    // 64 hex characters, well within the 128 that takeUpResumeToken lets through.
    const QString token = QString::fromLatin1(raw.toHex());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    Db db;
    openStore(cfg, db);
    const QByteArray hash = tokenHash(token);
    std::lock_guard lock(g_storeWrite);
    Transaction t(db);
    // Expired tokens of all account sets are cleared here, which keeps the table from growing
    // without end.
    db.run(QStringLiteral("DELETE FROM tv_resume_tokens WHERE Expires <= ?"), {now});
    // A negative lifetime counts as 0. The token then expires at the second of its issue and is
    // never accepted, because the lookup asks for Expires greater than now.
    db.run(QStringLiteral("INSERT INTO tv_resume_tokens (TokenHash, DBName, UserID, CompanyID, Expires) VALUES (?, ?, ?, ?, ?)"),
           {hash, database, user, company, now + std::max<qint64>(cfg.resumeTokenLifetime, 0)});
    t.commit();
    return token;
}

// Does not use the token up: it stays good until it expires or is revoked. The two output
// arguments are written only on success.
bool takeUpResumeToken(const ServerConfig& cfg, const QString& database, const QString& token, QString& user, QString& company)
{
    if (token.isEmpty() || token.size() > 128)
        return false;
    Db db;
    openStore(cfg, db);
    const QList<QVariantList> rows = db.rows(
        QStringLiteral("SELECT UserID, CompanyID FROM tv_resume_tokens WHERE TokenHash = ? AND DBName = ? AND Expires > ?"),
        {tokenHash(token), database, QDateTime::currentSecsSinceEpoch()});
    if (rows.isEmpty())
        return false;
    user = rows.first()[0].toString();
    company = rows.first()[1].toString();
    return true;
}

// An unknown token deletes nothing and is no error. The single statement needs no transaction
// around it.
void revokeResumeToken(const ServerConfig& cfg, const QString& token)
{
    if (token.isEmpty())
        return;
    const QByteArray hash = tokenHash(token);
    Db db;
    openStore(cfg, db);
    std::lock_guard lock(g_storeWrite);
    db.run(QStringLiteral("DELETE FROM tv_resume_tokens WHERE TokenHash = ?"), {hash});
}

QString adminFile(const ServerConfig& cfg)
{
    return cfg.adminCredentialFile.isEmpty() ? QDir(cfg.dataDir).filePath(QStringLiteral("admin.credential"))
                                             : cfg.adminCredentialFile;
}

// The file holds one line: user, salt, hash (both hex) and iterations, separated by ':'.
void setAdmin(const ServerConfig& cfg, const QString& user, const QString& password)
{
    // verifyAdmin splits the line at ':' and expects exactly four parts, so a name containing one
    // could never be verified.
    if (user.trimmed().isEmpty() || user.contains(QLatin1Char(':')) || password.isEmpty())
        throw DbError("the administrator needs a name without ':' and a password");
    const QByteArray salt = randomSalt();
    // QSaveFile writes to a temporary file and replaces the old one at commit, so a failed write
    // leaves the previous credential in place.
    QSaveFile f(adminFile(cfg));
    if (!f.open(QIODevice::WriteOnly))
        throw DbError("cannot write the administrator credential");
    // Set before anything is written, so the hash is not readable by others in the meantime.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(user.trimmed().toUtf8() + ':' + salt.toHex() + ':' + hashPassword(password, salt, kIterations).toHex() + ':'
            + QByteArray::number(kIterations) + '\n');
    if (!f.commit())
        throw DbError("cannot write the administrator credential");
}

bool verifyAdmin(const ServerConfig& cfg, const QString& user, const QString& password)
{
    QFile f(adminFile(cfg));
    bool ok = false;
    if (f.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> parts = f.readLine().trimmed().split(':');
        if (parts.size() == 4) {
            const int iterations = parts[3].toInt();
            const QByteArray hash = iterations > 0 ? hashPassword(password, QByteArray::fromHex(parts[1]), iterations) : QByteArray();
            // The name is compared after the hash has been computed, so a wrong name takes about
            // as long as a wrong password.
            ok = sameHash(hash, QByteArray::fromHex(parts[2]))
                && QString::fromUtf8(parts[0]).compare(user.trimmed(), Qt::CaseInsensitive) == 0;
        }
    }
    // One count for all administrator attempts, whatever name was given, so changing the name does
    // not escape the wait.
    throttle(QStringLiteral("\n<admin>"), ok);
    return ok;
}

} // namespace tarvo::credentials
