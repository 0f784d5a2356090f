#include "AccountSets.h"
#include "Credentials.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "WriteGate.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>
#include <memory>
#include <QUuid>
#include <sqlite3.h>
#include <mutex>
#include <csignal>
#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <future>
#include <unistd.h>
#include <vector>

namespace tarvo::accountsets {
namespace {

// Fault injection for the crash tests: the process dies at the named point, as a kill -9
// would leave it (TARVO_FAULT=<point>).
void faultPoint(const char* point)
{
    static const QByteArray wanted = qgetenv("TARVO_FAULT");
    if (!wanted.isEmpty() && wanted == point)
        ::raise(SIGKILL);
}

std::mutex g_useMutex;
QHash<QString, int> g_use;

// Schemas brought up to date by this process: the registry's once per data folder, an account
// set's once per set (and whenever it is created or restored), not at every opening.
std::mutex g_upgradeMutex;
QSet<QString> g_upgraded;

bool upgradedAlready(const QString& key)
{
    std::lock_guard lock(g_upgradeMutex);
    return g_upgraded.contains(key);
}

} // namespace

void forgetUpgrades()
{
    std::lock_guard lock(g_upgradeMutex);
    g_upgraded.clear();
}

namespace {

void markUpgraded(const QString& key)
{
    std::lock_guard lock(g_upgradeMutex);
    g_upgraded.insert(key);
}

// One upgrade of a given set at a time; sessions of other sets do not wait for it.
std::mutex& upgradeMutexOf(const QString& key)
{
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<std::mutex>> mutexes;
    std::lock_guard lock(guard);
    auto& m = mutexes[key];
    if (!m)
        m = std::make_shared<std::mutex>();
    return *m;
}

// Files the server writes hold account data or secrets: for the server's user only.
void ownerOnly(const QString& file)
{
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

bool safeChars(const QString& s, int maxLen)
{
    if (s.isEmpty() || s.size() > maxLen || s.startsWith(QLatin1Char('-')))
        return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-')))
            return false;
    return true;
}

// A file next to the target that a crash may leave behind but nothing ever opens as a set.
QString scratchPath(const ServerConfig& cfg, const QString& what)
{
    return QDir(cfg.dataDir).filePath(QStringLiteral(".%1-%2.tmp").arg(what, QUuid::createUuid().toString(QUuid::Id128)));
}

// Big files are written without waiting for the disk, the kernel told to write each stretch out
// as it is done; one sync at the end then finds little left and makes the file durable before it
// gets its name.
constexpr qint64 kStretch = 32 << 20;

void startWriteback(int fd, qint64 offset, qint64 length)
{
#ifdef __linux__
    ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(fd);
    Q_UNUSED(offset);
    Q_UNUSED(length);
#endif
}

class FileHandle
{
public:
    FileHandle(const QString& path, int flags) : m_fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC, 0600)) {}
    ~FileHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int fd() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// The file's data on disk (whatever descriptor wrote it); false when the disk refused.
bool syncFile(const QString& path)
{
    FileHandle f(path, O_RDONLY);
    return f && ::fdatasync(f.fd()) == 0;
}

// A rename made durable: the folder's entry on disk.
void syncFolderOf(const QString& path)
{
    FileHandle d(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
    if (d)
        ::fsync(d.fd());
}

// Copies what the descriptor `in` reads, from its start, to the new file `to` (the server's user
// only) in large stretches, each started on its way to disk as it is written; the descriptor's
// own position is not used, so others may copy from it at the same time. Throws on any failed
// read or write.
void copyFrom(int in, const QString& to)
{
    FileHandle out(to, O_WRONLY | O_CREAT | O_EXCL);
    if (in < 0 || !out)
        throw DbError("cannot copy the backup file");
    off_t inPos = 0;
    qint64 done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = -1;
#ifdef __linux__
        if (kernelCopy) {
            n = ::copy_file_range(in, &inPos, out.fd(), nullptr, kStretch, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) && done == 0)
                kernelCopy = false;
            else if (n < 0 && errno == EINTR)
                continue;
        }
#else
        kernelCopy = false;
#endif
        if (!kernelCopy) {
            buffer.resize(kStretch);
            n = ::pread(in, buffer.data(), buffer.size(), inPos);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0)
                inPos += n;
            for (ssize_t w = 0; n > 0 && w < n;) {
                const ssize_t k = ::write(out.fd(), buffer.data() + w, size_t(n - w));
                if (k < 0 && errno == EINTR)
                    continue;
                if (k <= 0)
                    throw DbError("cannot copy the backup file");
                w += k;
            }
        }
        if (n < 0)
            throw DbError("cannot copy the backup file");
        if (n == 0)
            break;
        startWriteback(out.fd(), done, n);
        done += n;
    }
}

// The same from a file that is no live account set (a backup being restored).
void copyFile(const QString& from, const QString& to)
{
    FileHandle in(from, O_RDONLY);
    copyFrom(in.fd(), to);
}

// A read descriptor of a live account set's file that stays open for the process's life (or
// until the set is deleted): closing any descriptor of a file drops every POSIX lock the process
// holds on it, SQLite's included, so the set's file is never opened and closed beside SQLite.
std::mutex g_liveMutex;
QHash<QString, int> g_liveFds;

int liveDescriptor(const QString& file)
{
    std::lock_guard lock(g_liveMutex);
    struct stat now{};
    if (::stat(QFile::encodeName(file).constData(), &now) != 0)
        return -1;
    const auto it = g_liveFds.constFind(file);
    if (it != g_liveFds.cend()) {
        struct stat held{};
        if (::fstat(*it, &held) == 0 && held.st_ino == now.st_ino && held.st_dev == now.st_dev)
            return *it;
        // A file of that name replaced since (a set deleted and made anew): the old descriptor
        // is of another file, and closing it drops no lock of the live one.
        ::close(*it);
        g_liveFds.remove(file);
    }
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        g_liveFds.insert(file, fd);
    return fd;
}

// A deleted set's descriptor goes with it (no session has the set open any more).
void forgetLiveDescriptor(const QString& file)
{
    std::lock_guard lock(g_liveMutex);
    const auto it = g_liveFds.constFind(file);
    if (it != g_liveFds.cend()) {
        ::close(*it);
        g_liveFds.remove(file);
    }
}

void removeDbFiles(const QString& file)
{
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(file);
}

bool registered(Db& master, const QString& name)
{
    return master.scalar(QStringLiteral("SELECT 1 FROM TarvoDataBaseMV WHERE DBName = ?"), {name}).isValid();
}

// A file of that name that the registry does not know is what a crash left; it is moved aside,
// never deleted, so nothing of it is lost.
void setAsideOrphan(const QString& file)
{
    if (!QFile::exists(file))
        return;
    const QString aside = file + QStringLiteral(".orphan-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    for (const char* suffix : {"", "-wal", "-shm"})
        if (QFile::exists(file + QLatin1String(suffix)) && !QFile::rename(file + QLatin1String(suffix), aside + QLatin1String(suffix)))
            throw DbError("cannot move an unregistered file aside");
}

void registerSet(const ServerConfig& cfg, const QString& name, const QString& file, const QString& caption)
{
    Db master;
    openMaster(cfg, master);
    PlaceHeld gate(WriteGate::of(master.path()));
    master.run(QStringLiteral("INSERT INTO TarvoDataBaseMV (DBName, DBFile, DBCaption, Edition) VALUES (?, ?, ?, ?)"),
               {name, QFileInfo(file).fileName(), caption, cfg.edition});
}

// Makes room for a new set of that name: refuses a registered one, sets an orphan file aside and
// forgets passwords an unfinished deletion left.
QString prepareNew(const ServerConfig& cfg, const QString& name)
{
    const QString file = filePath(cfg, name);
    if (file.isEmpty())
        throw DbError("invalid account-set name");
    Db master;
    openMaster(cfg, master);
    if (registered(master, name))
        throw DbError("an account set of that name exists");
    setAsideOrphan(file);
    credentials::remove(cfg, name);
    // Scratch files of a creation or restore that a crash cut short (these run one at a time,
    // so any found now are leftovers).
    const QDir data(cfg.dataDir);
    for (const QString& f : data.entryList({QStringLiteral(".creating-*.tmp*"), QStringLiteral(".restoring-*.tmp*")},
                                           QDir::Files | QDir::Hidden))
        QFile::remove(data.filePath(f));
    return file;
}

void finishFile(const QString& scratch, const QString& file)
{
    if (!QFile::rename(scratch, file)) {
        removeDbFiles(scratch);
        throw DbError("cannot move the new account set into place");
    }
}

} // namespace

QString masterPath(const ServerConfig& cfg) { return QDir(cfg.dataDir).filePath(QStringLiteral("Master.db")); }

bool isSafeName(const QString& name)
{
    if (!safeChars(name, 64))
        return false;
    static const QStringList reserved{QStringLiteral("Master"), QStringLiteral("Credentials")};
    for (const QString& r : reserved)
        if (name.compare(r, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

bool isSafeFileName(const QString& name)
{
    if (name.size() > 80)
        return false;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return safeChars(name, 80);
    const QString ext = name.mid(dot + 1);
    if (ext.isEmpty() || ext.size() > 10)
        return false;
    for (QChar c : ext)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return false;
    return safeChars(name.left(dot), 80);
}

QString filePath(const ServerConfig& cfg, const QString& name)
{
    if (!isSafeName(name))
        return {};
    return QDir(cfg.dataDir).filePath(name + QStringLiteral(".db"));
}

QString serverFolder(const ServerConfig& cfg, const QString& folderText, const QString& set)
{
    QString t = folderText.trimmed();
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (t.endsWith(QLatin1Char('/')))
        t.chop(1);
    const QString root = QDir(cfg.dataDir).absolutePath() + QLatin1Char('/');
    if (t.startsWith(root))
        t = t.mid(root.size());
    // The server's folder as it is named to a client that has not logged in: ".".
    while (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    if (!set.isEmpty() && isSafeName(set)) {
        // A set's own folder, by its full path as GetServerInfo reports it after login.
        const QString own = QStringLiteral("Backup/") + set;
        if (t.compare(own, Qt::CaseInsensitive) == 0)
            t = QStringLiteral("Backup");
    }
    for (const char* sub : {"Backup", "Demo"})
        if (t.compare(QLatin1String(sub), Qt::CaseInsensitive) == 0) {
            QString dir = root + QLatin1String(sub);
            if (QLatin1String(sub) == QLatin1String("Backup") && !set.isEmpty()) {
                if (!isSafeName(set))
                    return {};
                dir += QLatin1Char('/') + set;
            }
            QDir().mkpath(dir);
            QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return dir;
        }
    return {};
}

QString serverFile(const ServerConfig& cfg, const QString& folderText, const QString& file, const QString& set)
{
    const QString folder = serverFolder(cfg, folderText, set);
    if (folder.isEmpty() || !isSafeFileName(file.trimmed()))
        return {};
    return folder + QLatin1Char('/') + file.trimmed();
}

QString serverFilePath(const ServerConfig& cfg, const QString& pathText, const QString& set)
{
    QString t = pathText.trimmed();
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = t.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return {};
    return serverFile(cfg, t.left(slash), t.mid(slash + 1), set);
}

void openMaster(const ServerConfig& cfg, Db& master)
{
    QDir().mkpath(cfg.dataDir);
    const QString path = masterPath(cfg);
    master.open(path);
    const QString key = QStringLiteral("master\n") + QFileInfo(path).absoluteFilePath();
    if (upgradedAlready(key) && QFile::exists(path))
        return;
    ownerOnly(path);
    // Master.db has a write gate of its own, like each account set's: its writers here take turns.
    PlaceHeld gate(WriteGate::of(path));
    schema::applyMaster(master);
    markUpgraded(key);
}

bool exists(const ServerConfig& cfg, const QString& name)
{
    const QString file = filePath(cfg, name);
    if (file.isEmpty() || !QFile::exists(file))
        return false;
    Db master;
    openMaster(cfg, master);
    return registered(master, name);
}

bool isRegistered(const ServerConfig& cfg, const QString& name)
{
    Db master;
    openMaster(cfg, master);
    return registered(master, name);
}

std::mutex& lifecycleMutex()
{
    static std::mutex m;
    return m;
}

std::mutex& setMutex(const QString& name)
{
    static std::mutex guard;
    static QHash<QString, std::shared_ptr<std::mutex>> mutexes;
    std::lock_guard lock(guard);
    auto& m = mutexes[name.toLower()];
    if (!m)
        m = std::make_shared<std::mutex>();
    return *m;
}

int count(const ServerConfig& cfg)
{
    Db master;
    openMaster(cfg, master);
    return master.scalar(QStringLiteral("SELECT COUNT(*) FROM TarvoDataBaseMV")).toInt();
}

bool roomOnDisk(const ServerConfig& cfg)
{
    const QStorageInfo disk(cfg.dataDir);
    return !disk.isValid() || disk.bytesAvailable() < 0 || disk.bytesAvailable() / (1024 * 1024) >= cfg.minFreeDiskMB;
}

QString nameOfId(const ServerConfig& cfg, qint64 id)
{
    Db master;
    openMaster(cfg, master);
    return master.scalar(QStringLiteral("SELECT DBName FROM TarvoDataBaseMV WHERE ID = ?"), {id}).toString();
}

void create(const ServerConfig& cfg, const QString& name, const QString& caption, const QString& adminPassword,
            const std::function<void(Db&)>& fill, const QList<QPair<QString, QString>>& userPasswords)
{
    const QString file = prepareNew(cfg, name);
    const QString scratch = scratchPath(cfg, QStringLiteral("creating"));
    try {
        Db db;
        db.open(scratch);
        ownerOnly(scratch);
        tsql::installFunctions(db.handle());
        schema::applyAccountSet(db, true);
        if (fill) {
            Transaction t(db);
            fill(db);
            t.commit();
        }
        faultPoint("create-building");
    } catch (...) {
        removeDbFiles(scratch);
        throw;
    }
    finishFile(scratch, file);
    faultPoint("create-unregistered");
    if (!adminPassword.isEmpty())
        credentials::set(cfg, name, QStringLiteral("00000"), adminPassword);
    for (const auto& [user, password] : userPasswords)
        credentials::set(cfg, name, user, password);
    // Registered only once its file is complete, so a crash leaves no half-made set registered.
    registerSet(cfg, name, file, caption);
}

void open(const ServerConfig& cfg, const QString& name, Db& db)
{
    if (!exists(cfg, name))
        throw DbError("no such account set");
    const QString file = filePath(cfg, name);
    db.open(file, false);
    // Temporary storage in a file (made in the system's temporary folder only when a sort or a
    // temporary table outgrows its memory): kept wholly in memory, a large GROUP BY sorts every
    // row as its own allocation in one list, which made the year-long grouped passes of the sales
    // queries 20-60 % slower. A post's statement journal stays in memory all the same (TarvoDb
    // sets it process-wide). Set once, before the first temporary table: changing it on an open
    // connection drops the connection's temporary tables.
    db.exec(QStringLiteral("PRAGMA temp_store=FILE"));
    tsql::installFunctions(db.handle());
    const QString key = QFileInfo(file).absoluteFilePath();
    if (!upgradedAlready(key)) {
        std::lock_guard lock(upgradeMutexOf(key));
        if (!upgradedAlready(key)) {
            {
                // The upgrade writes the set: it takes its turn with the set's other writers.
                PlaceHeld gate(WriteGate::of(db.path()));
                schema::applyAccountSet(db, false);
            }
            // Logins follow their users: a password left under an id that is no user (a move or
            // merge stopped between the set's commit and the old id's removal) is forgotten.
            QStringList users;
            for (const QVariantList& r : db.rows(QStringLiteral("SELECT PersonID FROM AAAAACV")))
                users << r.value(0).toString();
            credentials::keepOnly(cfg, name, users);
            markUpgraded(key);
        }
    }
    db.run(QStringLiteral("ATTACH DATABASE ? AS Master"), {masterPath(cfg)});
}

namespace {

qint64 firstNumber(sqlite3* db, const char* sql, int column = 0)
{
    sqlite3_stmt* st = nullptr;
    qint64 v = -2;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, column);
    sqlite3_finalize(st);
    return v;
}

// Copies the set's file whole when it holds the state of one moment: the write-ahead log all
// checkpointed and nothing committed since, which the read transaction opened here then keeps so
// (a reader that needs nothing from the log holds off every checkpoint into the file, and a set
// in rollback mode takes no commit under a reader). False when a writer got in between: nothing
// is copied and the caller copies page by page from a snapshot instead. The file is read through
// the set's lasting descriptor (liveDescriptor), never one opened and closed for the copy.
bool copyWhole(sqlite3* src, const QString& from, const QString& to)
{
    const qint64 before = firstNumber(src, "PRAGMA data_version");
    sqlite3_stmt* st = nullptr;
    bool settled = false;
    if (sqlite3_prepare_v2(src, "PRAGMA wal_checkpoint(PASSIVE)", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        settled = sqlite3_column_int(st, 0) == 0 && sqlite3_column_int(st, 1) == sqlite3_column_int(st, 2);
    sqlite3_finalize(st);
    if (!settled || sqlite3_exec(src, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    struct Reading
    {
        sqlite3* db;
        ~Reading() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } reading{src};
    if (firstNumber(src, "SELECT COUNT(*) FROM sqlite_master") < 0 || firstNumber(src, "PRAGMA data_version") != before)
        return false;
    const int fd = liveDescriptor(from);
    if (fd < 0)
        return false;
    copyFrom(fd, to);
    return true;
}

// Whether this process holds a POSIX lock on the file (Linux: /proc/locks; elsewhere assumed).
// An SQLite connection in WAL mode keeps a shared lock on its database file for as long as it is
// open; closing any other descriptor of the file would drop it, and with it the other processes'
// knowledge that the set is in use (one that opens and closes the set would then remove its log).
bool processHoldsLockOn(const QString& file)
{
#ifdef __linux__
    struct stat st{};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    const QByteArray pid = QByteArray::number(qint64(::getpid()));
    const QByteArray inode = ':' + QByteArray::number(quint64(st.st_ino));
    // The kernel hands the list out a page at a time, each page read afresh from where the last
    // one ended: while other processes take and drop locks, a line can slip between two pages.
    // A lock missed in one reading is looked for again before the answer is no.
    for (int reading = 0; reading < 5; ++reading) {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return true;
        for (const QByteArray& line : locks.readAll().split('\n')) {
            // "1: POSIX  ADVISORY  READ 23727 fe:00:10952877 1073741826 1073742335"
            const QList<QByteArray> f = line.simplified().split(' ');
            if (f.size() >= 6 && f[1] == "POSIX" && f[4] == pid && f[5].endsWith(inode))
                return true;
        }
    }
    return false;
#else
    Q_UNUSED(file);
    return true;
#endif
}

} // namespace

void backup(const ServerConfig& cfg, const QString& name, const QString& target)
{
    if (!exists(cfg, name))
        throw DbError("no such account set");
    if (QFile::exists(target))
        throw DbError("the backup file exists");
    const QString part = target + QStringLiteral(".part");
    removeDbFiles(part);
    const QList<credentials::Entry> logins = credentials::entries(cfg, name);
    bool written = false;
    {
        // The set's file is read through SQLite's own handle or its lasting descriptor, never
        // one opened and closed here, which would drop SQLite's locks on it.
        Db src;
        src.open(filePath(cfg, name), false);
        bool whole = false;
        try {
            whole = copyWhole(src.handle(), filePath(cfg, name), part);
        } catch (const DbError&) {
            removeDbFiles(part);
            throw DbError("the backup failed");
        }
        sqlite3* dst = nullptr;
        if (sqlite3_open_v2(part.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            sqlite3_close(dst);
            removeDbFiles(part);
            throw DbError("cannot create the backup file");
        }
        ownerOnly(part);
        auto run = [&](const char* sql) { return sqlite3_exec(dst, sql, nullptr, nullptr, nullptr); };
        // The part file is nobody's until it is renamed: no journal and no syncs while it fills;
        // it is synced once, whole, before it gets its name.
        int rc = run(whole ? "PRAGMA synchronous=OFF" : "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF");
        if (whole && rc == SQLITE_OK)
            rc = SQLITE_DONE;
        // Otherwise page by page, from one read snapshot of the set for all the steps: writers
        // elsewhere go on, and the copy is the state of one moment. The pages are read through a
        // mapping of the set's file.
        if (!whole && rc == SQLITE_OK)
            rc = sqlite3_exec(src.handle(), "PRAGMA mmap_size=4294967296; BEGIN; SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr,
                              nullptr);
        sqlite3_backup* b = !whole && rc == SQLITE_OK ? sqlite3_backup_init(dst, "main", src.handle(), "main") : nullptr;
        if (b) {
            FileHandle out(part, O_RDONLY);
            const int stretchPages = int(kStretch / std::max(512, src.scalar(QStringLiteral("PRAGMA page_size")).toInt()));
            do {
                rc = sqlite3_backup_step(b, stretchPages);
                if (out)
                    startWriteback(out.fd(), 0, 0);
            } while (rc == SQLITE_OK);
            sqlite3_backup_finish(b);
        } else if (!whole && rc == SQLITE_OK) {
            rc = sqlite3_errcode(dst);
        }
        if (!whole)
            sqlite3_exec(src.handle(), "COMMIT", nullptr, nullptr, nullptr);
        // The copy's own connection is open on the set here: the process must still hold the
        // set's lock. Without it another process may take the set for unused and drop its log.
        if (rc == SQLITE_DONE && !processHoldsLockOn(filePath(cfg, name))) {
            qCritical("backup of %s: the server no longer holds its lock on the account set", qPrintable(name));
            rc = SQLITE_IOERR;
        }
        // The copy carries the set's write-ahead mark in its header; a backup file stands alone.
        if (rc == SQLITE_DONE)
            rc = run("PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; BEGIN;"
                     "CREATE TABLE tv_backup_credentials (UserID TEXT, Salt BLOB, Hash BLOB, Iterations INTEGER)");
        // The users' password hashes travel with the copy, so a restored set keeps its logins.
        sqlite3_stmt* st = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(dst, "INSERT INTO tv_backup_credentials VALUES (?, ?, ?, ?)", -1, &st, nullptr);
        for (qsizetype i = 0; rc == SQLITE_OK && i < logins.size(); ++i) {
            const credentials::Entry& e = logins[i];
            const QByteArray user = e.user.toUtf8();
            sqlite3_bind_text(st, 1, user.constData(), int(user.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 2, e.salt.constData(), int(e.salt.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(st, 3, e.hash.constData(), int(e.hash.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 4, e.iterations);
            rc = sqlite3_step(st) == SQLITE_DONE ? sqlite3_reset(st) : sqlite3_errcode(dst);
        }
        sqlite3_finalize(st);
        if (rc == SQLITE_OK)
            rc = run("COMMIT");
        if (sqlite3_close(dst) != SQLITE_OK && rc == SQLITE_OK)
            rc = SQLITE_ERROR;
        written = rc == SQLITE_OK;
    }
    if (!written || !syncFile(part)) {
        removeDbFiles(part);
        throw DbError("the backup failed");
    }
    if (!QFile::rename(part, target)) {
        removeDbFiles(part);
        throw DbError("cannot name the backup file");
    }
    syncFolderOf(target);
}

namespace {

// The integrity check of a backup file, read-only, beside its copy: 1 sound, 0 damaged, -1 when
// the file cannot be read that way (the copy is checked instead).
int checkReadOnly(const QString& file)
{
    sqlite3* db = nullptr;
    int sound = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
        // The set's indexes use the layer's collations.
        tsql::installFunctions(db);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                sound = qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0 ? 1 : 0;
            else if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
                sound = 0;
        } else if ((sqlite3_errcode(db) & 0xff) == SQLITE_CORRUPT || (sqlite3_errcode(db) & 0xff) == SQLITE_NOTADB) {
            sound = 0;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return sound;
}

} // namespace

void restore(const ServerConfig& cfg, const QString& source, const QString& name, const QString& caption)
{
    if (!QFile::exists(source))
        throw DbError("the backup file does not exist");
    const QString file = prepareNew(cfg, name);
    const QString scratch = scratchPath(cfg, QStringLiteral("restoring"));
    QList<credentials::Entry> logins;
    try {
        // The check reads the backup file while the copy is made from it.
        auto check = std::async(std::launch::async, checkReadOnly, source);
        try {
            copyFile(source, scratch);
        } catch (...) {
            check.wait();
            throw;
        }
        const int sound = check.get();
        if (sound == 0)
            throw DbError("the backup file is damaged");
        Db db;
        db.open(scratch, false);
        tsql::installFunctions(db.handle());
        if (sound < 0 && db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
            throw DbError("the backup file is damaged");
        if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'tv_backup_credentials'")).isValid()) {
            for (const QVariantList& r : db.rows(QStringLiteral("SELECT UserID, Salt, Hash, Iterations FROM tv_backup_credentials")))
                logins.append({r[0].toString(), r[1].toByteArray(), r[2].toByteArray(), r[3].toInt()});
            db.exec(QStringLiteral("DROP TABLE tv_backup_credentials"));
        }
        schema::applyAccountSet(db, false);
        db.close();
        if (!syncFile(scratch))
            throw DbError("cannot write the restored account set");
    } catch (const DbError&) {
        removeDbFiles(scratch);
        throw;
    } catch (const std::exception& e) {
        removeDbFiles(scratch);
        throw DbError(std::string("not a backup file: ") + e.what());
    }
    finishFile(scratch, file);
    syncFolderOf(file);
    faultPoint("restore-unregistered");
    credentials::restore(cfg, name, logins);
    registerSet(cfg, name, file, caption);
}

void remove(const ServerConfig& cfg, const QString& name)
{
    const QString file = filePath(cfg, name);
    if (file.isEmpty())
        throw DbError("invalid account-set name");
    {
        Db master;
        openMaster(cfg, master);
        PlaceHeld gate(WriteGate::of(master.path()));
        master.run(QStringLiteral("DELETE FROM TarvoDataBaseMV WHERE DBName = ?"), {name});
    }
    // Unregistered first: a crash from here on leaves a file that creating a set of the same
    // name sets aside, never a registered set without its file.
    faultPoint("delete-unregistered");
    credentials::remove(cfg, name);
    forgetLiveDescriptor(file);
    removeDbFiles(file);
}

void acquire(const QString& name)
{
    std::lock_guard lock(g_useMutex);
    ++g_use[name.toLower()];
}

void release(const QString& name)
{
    std::lock_guard lock(g_useMutex);
    const QString key = name.toLower();
    if (--g_use[key] <= 0)
        g_use.remove(key);
}

int useCount(const QString& name)
{
    std::lock_guard lock(g_useMutex);
    return g_use.value(name.toLower());
}

} // namespace tarvo::accountsets
