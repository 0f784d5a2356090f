#include "AccountSets.h"
#include "Credentials.h"
#include "Schema.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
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

void create(const ServerConfig& cfg, const QString& name, const QString& caption, const QString& adminPassword)
{
    const QString file = prepareNew(cfg, name);
    const QString scratch = scratchPath(cfg, QStringLiteral("creating"));
    try {
        Db db;
        db.open(scratch);
        ownerOnly(scratch);
        tsql::installFunctions(db.handle());
        schema::applyAccountSet(db, true);
        faultPoint("create-building");
    } catch (...) {
        removeDbFiles(scratch);
        throw;
    }
    finishFile(scratch, file);
    faultPoint("create-unregistered");
    if (!adminPassword.isEmpty())
        credentials::set(cfg, name, QStringLiteral("00000"), adminPassword);
    // Registered only once its file is complete, so a crash leaves no half-made set registered.
    registerSet(cfg, name, file, caption);
}

void open(const ServerConfig& cfg, const QString& name, Db& db)
{
    if (!exists(cfg, name))
        throw DbError("no such account set");
    const QString file = filePath(cfg, name);
    db.open(file, false);
    tsql::installFunctions(db.handle());
    const QString key = QFileInfo(file).absoluteFilePath();
    if (!upgradedAlready(key)) {
        std::lock_guard lock(upgradeMutexOf(key));
        if (!upgradedAlready(key)) {
            schema::applyAccountSet(db, false);
            markUpgraded(key);
        }
    }
    db.run(QStringLiteral("ATTACH DATABASE ? AS Master"), {masterPath(cfg)});
}

void backup(const ServerConfig& cfg, const QString& name, const QString& target)
{
    if (!exists(cfg, name))
        throw DbError("no such account set");
    if (QFile::exists(target))
        throw DbError("the backup file exists");
    const QString part = target + QStringLiteral(".part");
    removeDbFiles(part);
    {
        Db src;
        src.open(filePath(cfg, name), false);
        sqlite3* dst = nullptr;
        if (sqlite3_open_v2(part.toUtf8().constData(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
            sqlite3_close(dst);
            throw DbError("cannot create the backup file");
        }
        ownerOnly(part);
        // One step copies the whole database from one read snapshot: writers elsewhere go on,
        // and the copy is the state of one moment.
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src.handle(), "main");
        int rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(dst);
        if (b)
            sqlite3_backup_finish(b);
        if (rc == SQLITE_DONE)
            rc = sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(dst);
        if (rc != SQLITE_OK) {
            removeDbFiles(part);
            throw DbError("the backup failed");
        }
    }
    try {
        // The users' password hashes travel with the copy, so a restored set keeps its logins.
        Db copy;
        copy.open(part, false);
        tsql::installFunctions(copy.handle());
        copy.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        copy.exec(QStringLiteral("CREATE TABLE tv_backup_credentials (UserID TEXT, Salt BLOB, Hash BLOB, Iterations INTEGER)"));
        for (const credentials::Entry& e : credentials::entries(cfg, name))
            copy.run(QStringLiteral("INSERT INTO tv_backup_credentials VALUES (?, ?, ?, ?)"), {e.user, e.salt, e.hash, e.iterations});
    } catch (...) {
        removeDbFiles(part);
        throw;
    }
    if (!QFile::rename(part, target)) {
        removeDbFiles(part);
        throw DbError("cannot name the backup file");
    }
}

void restore(const ServerConfig& cfg, const QString& source, const QString& name, const QString& caption)
{
    if (!QFile::exists(source))
        throw DbError("the backup file does not exist");
    const QString file = prepareNew(cfg, name);
    const QString scratch = scratchPath(cfg, QStringLiteral("restoring"));
    QList<credentials::Entry> logins;
    try {
        if (!QFile::copy(source, scratch))
            throw DbError("cannot copy the backup file");
        QFile::setPermissions(scratch, QFile::ReadOwner | QFile::WriteOwner);
        Db db;
        db.open(scratch, false);
        tsql::installFunctions(db.handle());
        if (db.scalar(QStringLiteral("PRAGMA quick_check")).toString() != QLatin1String("ok"))
            throw DbError("the backup file is damaged");
        if (db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'tv_backup_credentials'")).isValid()) {
            for (const QVariantList& r : db.rows(QStringLiteral("SELECT UserID, Salt, Hash, Iterations FROM tv_backup_credentials")))
                logins.append({r[0].toString(), r[1].toByteArray(), r[2].toByteArray(), r[3].toInt()});
            db.exec(QStringLiteral("DROP TABLE tv_backup_credentials"));
        }
        schema::applyAccountSet(db, false);
    } catch (const DbError&) {
        removeDbFiles(scratch);
        throw;
    } catch (const std::exception& e) {
        removeDbFiles(scratch);
        throw DbError(std::string("not a backup file: ") + e.what());
    }
    finishFile(scratch, file);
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
        master.run(QStringLiteral("DELETE FROM TarvoDataBaseMV WHERE DBName = ?"), {name});
    }
    // Unregistered first: a crash from here on leaves a file that creating a set of the same
    // name sets aside, never a registered set without its file.
    faultPoint("delete-unregistered");
    credentials::remove(cfg, name);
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
