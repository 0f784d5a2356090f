// Creating, deleting, backing up and restoring account sets, and listing the server's backup and
// demo folders. Every name and path a client sends stays inside the data folder's own folders.
#include "AccountSets.h"
#include "BillAttachments.h"
#include "Credentials.h"
#include "Dispatch.h"
#include "LoginThrottle.h"
#include "args/MethodArgs.h"
#include "MethodRegistry.h"
#include "Session.h"
#include "TarvoDb.h"
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tarvo {
namespace {

constexpr int kMismatch = -201;     // server and client do not belong together
constexpr int kBadAdmin = -222;     // creation: wrong administrator name or password
constexpr int kInUse = 3101;        // restore: the database is in use
constexpr int kMaxPassword = 25;
const QString kDeleteMarker = QStringLiteral("[#Delete#]");

// Runs one file operation on an account set: 0 when done; when it throws, the failure is logged
// and `failure` is the result. These work on files and the registry, not in the session's
// account set, so the registry's transaction has no part in them.
template<class Op>
int attempt(const char* method, const QString& name, int failure, Op&& op)
{
    try {
        op();
        return 0;
    } catch (const std::exception& e) {
        qWarning().noquote() << method << name << ":" << e.what();
        return failure;
    }
}

// The server administrator's credential, under the same guessing limits as any login.
bool adminOk(Session& s, const QString& user, const QString& password)
{
    const QString set = QStringLiteral("<server>");
    if (!loginthrottle::allowed(s.config(), set, user, s.peerAddress()))
        return false;
    const bool ok = credentials::verifyAdmin(s.config(), user, password);
    loginthrottle::record(s.config(), set, user, s.peerAddress(), ok);
    return ok;
}

// A new file on the data folder's disk needs room left there; the log says why one was refused.
bool roomFor(const ServerConfig& cfg, const char* method)
{
    if (accountsets::roomOnDisk(cfg))
        return true;
    qWarning().noquote() << method << ": refused, the data folder's disk has less than" << cfg.minFreeDiskMB << "MB free";
    return false;
}

bool editionOk(const MethodCall& c, int i)
{
    return c.text(i).trimmed().compare(c.session.config().edition, Qt::CaseInsensitive) == 0;
}

// CreateAccountSet (EditionCode, AdminUser, AdminPassword, DatabaseName, AccountSetName,
// EditionCode, var Result): 0 created; −201 another edition; −222 wrong administrator
// credential; −2 the database name exists; −3 the name is not acceptable; −9 failure.
// CreateAccountSetWithPassword adds the password of the new set's administrator before the
// result (−4: an empty one, or one over 25 characters). A set reachable over the network always
// has one, so the call without it creates nothing and answers −4.
void createSet(MethodCall& c, const QString& setPassword)
{
    const ServerConfig& cfg = c.session.config();
    if (!editionOk(c, 0) || !editionOk(c, 5)) {
        c.setResult(kMismatch);
        return;
    }
    if (!adminOk(c.session, c.text(1), c.text(2))) {
        c.setResult(kBadAdmin);
        return;
    }
    if (setPassword.isEmpty() || setPassword.size() > kMaxPassword) {
        c.setResult(-4);
        return;
    }
    const QString name = c.text(3).trimmed();
    QString caption = c.text(4).trimmed();
    if (caption.isEmpty())
        caption = name;
    if (!accountsets::isSafeName(name) || caption.size() > 100) {
        c.setResult(-3);
        return;
    }
    std::lock_guard lock(accountsets::lifecycleMutex());
    std::lock_guard own(accountsets::setMutex(name));
    if (accountsets::isRegistered(cfg, name)) {
        c.setResult(-2);
        return;
    }
    if (!roomFor(cfg, "CreateAccountSet")) {
        c.setResult(-9);
        return;
    }
    c.setResult(attempt("CreateAccountSet", name, -9, [&] { accountsets::create(cfg, name, caption, setPassword); }));
}

void createAccountSet(MethodCall& c)
{
    createSet(c, QString());
}

void createAccountSetWithPassword(MethodCall& c)
{
    createSet(c, c.text(args::CreateAccountSetWithPassword::SetPassword));
}

// DeleteAccountSet (AdminUser, AdminPassword, AccountSetID, var Result): 0 deleted; −2 wrong
// administrator credential; −1 no such account set; −3 in use by another session; −4 the
// safety backup failed, so nothing was deleted; −9 failure.
void deleteAccountSet(MethodCall& c)
{
    Session& s = c.session;
    const ServerConfig& cfg = s.config();
    if (!adminOk(s, c.text(0), c.text(1))) {
        c.setResult(-2);
        return;
    }
    const QString name = accountsets::nameOfId(cfg, c.integer(2));
    if (name.isEmpty()) {
        c.setResult(-1);
        return;
    }
    if (s.database().compare(name, Qt::CaseInsensitive) == 0) {
        s.setIdentity({}, {}, false);
        s.closeDatabase();
    }
    std::lock_guard lock(accountsets::lifecycleMutex());
    std::lock_guard own(accountsets::setMutex(name));
    if (accountsets::useCount(name) > 0) {
        c.setResult(-3);
        return;
    }
    // The server's own safety copy comes first; without it nothing is deleted.
    const QString folder = accountsets::serverFolder(cfg, QStringLiteral("Backup"));
    const QString copy = QDir(folder).filePath(
        QStringLiteral("DEL_%1_%2.db").arg(name, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))));
    if (attempt("DeleteAccountSet, safety backup of", name, -4, [&] { accountsets::backup(cfg, name, copy); }) != 0) {
        c.setResult(-4);
        return;
    }
    c.setResult(attempt("DeleteAccountSet", name, -9, [&] { accountsets::remove(cfg, name); }));
}

constexpr int kRestoreModule = 528;   // the right to restore a backup

// The account set whose backups this session may touch: its own, once logged in.
QString ownSet(Session& s)
{
    return s.verified() && s.hasDatabase() ? s.database() : QString();
}

constexpr int kBackupModule = 527;    // the right to make backups

// Whether the session may delete the backup file: an operator with the backup or the restore
// right any of the set's backups; anybody else (the automatic clean-up at exit) only a ".DB" file
// older, by the server's date, than the set's "AutoDelBackupDay" days.
bool mayDeleteBackup(Session& s, const QFileInfo& file)
{
    if (s.hasRight(kBackupModule, 1) || s.hasRight(kRestoreModule, 1))
        return true;
    bool ok = false;
    const int keepDays =
        s.db().scalar(QStringLiteral("SELECT Value FROM AAAAAFH WHERE Name = 'AutoDelBackupDay'")).toString().trimmed().toInt(&ok);
    return ok && keepDays > 0 && file.suffix().compare(QLatin1String("DB"), Qt::CaseInsensitive) == 0
        && file.lastModified().date().daysTo(QDate::currentDate()) > keepDays;
}

// BackupDatabase (EditionCode, DatabaseName, FileName, Folder, var Result): 0 written; −1 a file
// of that name exists; −201 another edition; −3 a name or folder not acceptable, not the
// session's own account set, or no operator logged in; −9 failure. With "[#Delete#]" as the
// database name the file is deleted from the set's backup folder instead: 0 deleted, −1 no such
// file, −3 not a file this operator may delete. A set's backups live in its own folder, which
// sessions of other sets never reach.
void backupDatabase(MethodCall& c)
{
    Session& s = c.session;
    const ServerConfig& cfg = s.config();
    if (!editionOk(c, 0)) {
        c.setResult(kMismatch);
        return;
    }
    const QString set = ownSet(s);
    const QString name = c.text(1).trimmed();
    if (set.isEmpty() || s.readOnly()) {
        c.setResult(-3);
        return;
    }
    const QString target = accountsets::serverFile(cfg, c.text(3), c.text(2), set);
    if (target.isEmpty() || QFileInfo(target).absolutePath() != accountsets::serverFolder(cfg, QStringLiteral("Backup"), set)) {
        c.setResult(-3);
        return;
    }
    if (name == kDeleteMarker) {
        if (!QFileInfo(target).isFile())
            c.setResult(-1);
        else if (!mayDeleteBackup(s, QFileInfo(target)))
            c.setResult(-3);
        else
            c.setResult(QFile::remove(target) ? 0 : -9);
        return;
    }
    if (name.compare(set, Qt::CaseInsensitive) != 0 || !accountsets::exists(cfg, name)) {
        c.setResult(-3);
        return;
    }
    if (QFile::exists(target)) {
        c.setResult(-1);
        return;
    }
    if (!roomFor(cfg, "BackupDatabase")) {
        c.setResult(-9);
        return;
    }
    const int done = attempt("BackupDatabase", name, -9, [&] { accountsets::backup(cfg, name, target); });
    // A backup that failed because a file of that name is there answers as a name taken.
    c.setResult(done != 0 && QFile::exists(target) ? -1 : done);
}

// RestoreDatabase (EditionCode, NewDatabaseName, BackupFilePath, NewAccountSetName, Folder,
// var Result): 0 restored and registered; −2 the database name exists; −1 no such file;
// 3101 the database is in use; −201 another edition; −3 a name or path not acceptable, or no
// right to restore; −4 not a usable backup; −9 failure. A logged-in operator with the restore
// right restores from his set's backups or the demo folder; before login only a demo set.
void restoreDatabase(MethodCall& c)
{
    Session& s = c.session;
    const ServerConfig& cfg = s.config();
    if (!editionOk(c, 0)) {
        c.setResult(kMismatch);
        return;
    }
    const QString name = c.text(1).trimmed();
    QString caption = c.text(3).trimmed();
    if (caption.isEmpty())
        caption = name;
    const QString set = ownSet(s);
    const QString demo = accountsets::serverFolder(cfg, QStringLiteral("Demo"));
    const QString source = accountsets::serverFilePath(cfg, c.text(2), set);
    const QString from = source.isEmpty() ? QString() : QFileInfo(source).absolutePath();
    const bool allowed = from == demo
        || (!set.isEmpty() && !s.readOnly() && from == accountsets::serverFolder(cfg, QStringLiteral("Backup"), set)
            && s.hasRight(kRestoreModule, 1));
    if (source.isEmpty() || !allowed || !accountsets::isSafeName(name) || caption.size() > 100) {
        c.setResult(-3);
        return;
    }
    std::lock_guard lock(accountsets::lifecycleMutex());
    std::lock_guard own(accountsets::setMutex(name));
    if (accountsets::useCount(name) > 0) {
        c.setResult(kInUse);
        return;
    }
    if (accountsets::isRegistered(cfg, name)) {
        c.setResult(-2);
        return;
    }
    if (!QFileInfo(source).isFile()) {
        c.setResult(-1);
        return;
    }
    if (set.isEmpty() && accountsets::count(cfg) >= cfg.setsBeforeLogin) {
        if (s.mayLogFailure())
            qWarning().noquote() << "RestoreDatabase: refused before login, the server holds" << cfg.setsBeforeLogin << "account sets";
        c.setResult(-9);
        return;
    }
    if (!roomFor(cfg, "RestoreDatabase")) {
        c.setResult(-9);
        return;
    }
    c.setResult(attempt("RestoreDatabase", name, -4, [&] { accountsets::restore(cfg, source, name, caption); }));
}

// The folder key a bill attachment listing names after the server's folder ("<dir>\\@key"), or
// the text itself when it does not begin with the server's folder.
QString attachmentKey(const ServerConfig& cfg, const QString& text)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString root = QDir(cfg.dataDir).absolutePath() + QLatin1Char('/');
    if (t.startsWith(root))
        t = t.mid(root.size());
    else if (t.startsWith(QLatin1String("./")))
        t = t.mid(2);
    while (t.startsWith(QLatin1Char('/')))
        t = t.mid(1);
    return t;
}

// GetServerFolder (EditionCode, FolderPath, var Listing): one line per file, "name|date time",
// as UTF-8 bytes; nothing for an empty or unknown folder; −201 for another edition. Before
// login only the demo folder is listed; afterwards also the set's own backups and its bills'
// attachment folders.
void getServerFolder(MethodCall& c)
{
    Session& s = c.session;
    const ServerConfig& cfg = s.config();
    if (!editionOk(c, 0)) {
        c.set(2, kMismatch);
        return;
    }
    const QString set = ownSet(s);
    const QString folder = accountsets::serverFolder(cfg, c.text(1), set);
    c.set(2, QVariant());
    // A bill's attachment folder: the server's folder, "\" and the folder key; for the sessions
    // that may call BillAttachment.
    const QString attachSet = s.hasDatabase() && (s.verified() || !cfg.requireLogin) ? s.database() : QString();
    if (folder.isEmpty() && !attachSet.isEmpty()) {
        const QByteArray listing = engine::attachmentListing(
            engine::attachmentPath(QDir(cfg.dataDir).absoluteFilePath(QStringLiteral("Attach/") + attachSet), attachmentKey(cfg, c.text(1))));
        if (!listing.isEmpty())
            c.set(2, listing);
        return;
    }
    if (folder.isEmpty() || (set.isEmpty() && folder != accountsets::serverFolder(cfg, QStringLiteral("Demo"))))
        return;
    QByteArray listing;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (f.fileName().endsWith(QLatin1String(".part")))
            continue;
        listing += f.fileName().toUtf8() + '|'
            + f.lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8() + "\r\n";
    }
    if (!listing.isEmpty())
        c.set(2, listing);
}

} // namespace

void registerAccountSetMethods(MethodRegistry& r)
{
    r.add(disp::CreateAccountSet, PreLogin, createAccountSet);
    r.openToAll(disp::CreateAccountSet, "account sets are made with the server's administrator credential, which the method checks");
    r.add(disp::CreateAccountSetWithPassword, PreLogin, createAccountSetWithPassword);
    r.openToAll(disp::CreateAccountSetWithPassword, "account sets are made with the server's administrator credential, which the method checks");
    r.add(disp::DeleteAccountSet, PreLogin, deleteAccountSet);
    r.openToAll(disp::DeleteAccountSet, "account sets are deleted with the server's administrator credential, which the method checks");
    r.add(disp::BackupDatabase, PreLogin, backupDatabase);
    r.openToAll(disp::BackupDatabase, "checks the server's administrator credential or the logged-in operator's backup right itself");
    r.add(disp::RestoreDatabase, PreLogin, restoreDatabase);
    r.openToAll(disp::RestoreDatabase, "checks the server's administrator credential itself");
    r.add(disp::GetServerFolder, PreLogin, getServerFolder);
    r.openToAll(disp::GetServerFolder, "the server's backup folder, shown by the backup dialog before a login");
}

} // namespace tarvo
