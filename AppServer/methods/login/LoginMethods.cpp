// The login and the session's identity: server and edition checks, opening an account set and
// logging out, the account-set list, the user list, password checks and changes, users and their rights, and the small look-ups the
// start of work makes (constants, server time and folders, popup messages, mobile-app state).
#include "AccountSets.h"
#include "Credentials.h"
#include "Dispatch.h"
#include "LoginThrottle.h"
#include "MethodRegistry.h"
#include "OperatorRights.h"
#include "Packet.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <sqlite3.h>

namespace tarvo {
namespace {

constexpr int kMaxPassword = 25;
constexpr int kUserAdminModule = 574;
const QString kAdmin = QStringLiteral("00000");

// The fixed accounts of every account set, by the constant names the client asks for.
const QHash<QString, QString>& accountConstants()
{
    static const QHash<QString, QString> ids{
        {"ACCOUNT_ROOT_CAPITAL_ID", "00001"},          {"ACCOUNT_ROOT_DEBT_ID", "00002"},
        {"ACCOUNT_ROOT_INCOME_ID", "00003"},           {"ACCOUNT_ROOT_OUTLAY_ID", "00004"},
        {"ACCOUNT_ROOT_POWER_ID", "00005"},            {"ACCOUNT_ROOT_COST_ID", "00006"},
        {"ACCOUNT_STOCK_GOODS_ID", "0000100001"},      {"ACCOUNT_FIXED_ASSET_ID", "0000100002"},
        {"ACCOUNT_CASH_MONEY_ID", "0000100003"},       {"ACCOUNT_CASH_BANK_ID", "0000100004"},
        {"ACCOUNT_SHOULD_RECEIVE_ID", "0000100005"},   {"ACCOUNT_LENDOUT_GOODS_ID", "0000100006"},
        {"ACCOUNT_WAIT_EXPENSE_ID", "0000100007"},     {"ACCOUNT_ENTRUST_OUT_ID", "0000100008"},
        {"ACCOUNT_SENDOUT_GOODS_ID", "0000100009"},    {"ACCOUNT_PREPARE_PAYOUT_ID", "0000100011"},
        {"ACCOUNT_PAYOUT_ARREAR_ID", "0000200001"},    {"ACCOUNT_BORROWIN_GOODS_ID", "0000200002"},
        {"ACCOUNT_ENTRUST_IN_ID", "0000200003"},       {"ACCOUNT_SHOULD_WAGE_ID", "0000200006"},
        {"ACCOUNT_PREPARE_RECEIVE_ID", "0000200007"},  {"ACCOUNT_SELL_INCOME_ID", "0000300001"},
        {"ACCOUNT_OTHER_INCOME_ID", "0000300003"},     {"ACCOUNT_SERVER_INCOME_ID", "000030000300003"},
        {"ACCOUNT_MAINTAIN_INCOME_ID", "000030000300004"}, {"ACCOUNT_SELL_COST_ID", "0000400001"},
        {"ACCOUNT_EXPENSE_SUM_ID", "0000400003"},      {"ACCOUNT_CONVEY_CHARGE_ID", "000040000300005"},
        {"ACCOUNT_PREFERENTIAL_ID", "000040000300006"}, {"ACCOUNT_GAIN_MARGIN_ID", "0000500002"},
        // No account holds repair goods: their books are kept by their partner codes.
        {"ACCOUNT_CLIENT_MAINTAIN_ID", "9999999996"},  {"ACCOUNT_BACK_MAINTAIN_ID", "9999999997"},
    };
    return ids;
}

bool isUser(Db& db, const QString& personId)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM AAAAACV WHERE PersonID = ?"), {personId}).isValid();
}

// The operator's company: his staff record's, else the head office.
QString companyOf(Db& db, const QString& personId)
{
    const QString own = db.scalar(QStringLiteral("SELECT E.CompanyID FROM AAAAADG E JOIN AAAAACD C ON C.SelfID = E.CompanyID "
                                                 "WHERE E.SelfID = ?"), {personId}).toString();
    if (!own.isEmpty())
        return own;
    const QVariant head = db.scalar(QStringLiteral("SELECT SelfID FROM AAAAACD WHERE IsHeadQuarter = 1 ORDER BY SelfID"));
    return head.isValid() ? head.toString() : QStringLiteral("00001");
}

// CheckServerEdition (EditionCode, var Code)
void checkServerEdition(MethodCall& c)
{
    const bool ok = c.text(0).compare(c.session.config().edition, Qt::CaseInsensitive) == 0;
    c.set(1, ok ? 0 : -1);
}

// CheckDatabase (DatabaseName, var Code, Text): "Master" is the server's own registry.
void checkDatabase(MethodCall& c)
{
    const QString name = c.text(0).trimmed();
    if (name.compare(QLatin1String("Master"), Qt::CaseInsensitive) == 0) {
        c.set(1, 0);
        return;
    }
    try {
        if (name != c.session.database())
            c.session.useDatabase(name);
        c.set(1, 0);
    } catch (const std::exception& e) {
        if (c.session.mayLogFailure())
            qWarning().noquote() << "CheckDatabase" << name.left(80) << ":" << e.what();
        c.set(1, -1);
    }
}

// Logout (ClientKey)
void logout(MethodCall& c)
{
    c.session.setIdentity({}, {}, false);
}

// CheckServerVersion (EditionCode, ClientVersion, ClientFileDate, var Result) → Integer.
// 1 with Result 0: this server does not serve that client; 0: it does. This server offers no
// client upgrades, so it never answers 1 with Result 1.
void checkServerVersion(MethodCall& c)
{
    const QString edition = c.text(0).trimmed();
    const QString version = c.text(1).trimmed();
    const bool editionOk = edition.compare(c.session.config().edition, Qt::CaseInsensitive) == 0;
    const bool majorOk = version.section(QLatin1Char('.'), 0, 0) == c.session.config().version.section(QLatin1Char('.'), 0, 0);
    c.set(3, 0);
    c.ret = (editionOk && majorOk) ? 0 : 1;
}

// GetServerTime (var DateTime)
void getServerTime(MethodCall& c)
{
    c.set(0, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// GetServerInfo (Kind, var Value): 0 the server's folder (its "Demo" holds the demo sets),
// 2 the account set's backup folder. Other kinds leave Value alone. Before login the folders
// are named relatively ("." and "Backup"): the server's layout is nothing an anonymous caller
// needs to know, and the folder methods take those names as well.
void getServerInfo(MethodCall& c)
{
    Session& s = c.session;
    const ServerConfig& cfg = s.config();
    const bool known = s.verified() || !cfg.requireLogin;
    switch (c.integer(0)) {
    case 0: c.set(1, known ? QDir(cfg.dataDir).absolutePath() : QStringLiteral(".")); break;
    case 2:
        c.set(1, known && s.hasDatabase() ? accountsets::serverFolder(cfg, QStringLiteral("Backup"), s.database())
                                           : QStringLiteral("Backup"));
        break;
    default: break;
    }
}

// Only the registry, and of it only what the account-set list shows; before login neither the
// schema nor a function the wizard's list does not need.
int masterQueryAuthorizer(void* session, int action, const char* a1, const char* a2, const char*, const char*)
{
    const bool known = static_cast<Session*>(session)->verified();
    switch (action) {
    case SQLITE_FUNCTION:
        return known || clientsql::preLoginFunction(a2) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
    case SQLITE_SAVEPOINT:
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    case SQLITE_READ: {
        if (!a1)
            return SQLITE_DENY;
        if (sqlite3_stricmp(a1, "sqlite_master") == 0 || sqlite3_stricmp(a1, "sqlite_schema") == 0)
            return known ? SQLITE_OK : SQLITE_DENY;
        if (sqlite3_stricmp(a1, "TarvoDataBaseMV") != 0)
            return SQLITE_DENY;
        static const char* const shown[] = {"ID", "DBCaption", "DBName", "SetHide", "ShortcutKey", "VirtualDir", "CreateDate"};
        for (const char* col : shown)
            if (a2 && sqlite3_stricmp(a2, col) == 0)
                return SQLITE_OK;
        return SQLITE_IGNORE;   // other columns read as Null
    }
    default:
        return SQLITE_DENY;
    }
}

// OpenMasterQuery (QueryText, var Result): the registry rows of "<registry> Where …", run on a
// read-only connection to Master.db that can read nothing but the registry's list columns.
void openMasterQuery(MethodCall& c)
{
    const ServerConfig& cfg = c.session.config();
    {
        Db master;   // creates and upgrades the registry when needed
        accountsets::openMaster(cfg, master);
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(accountsets::masterPath(cfg).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        c.session.prepare(wire::emptyPacket());
        c.setResult(-2);
        return;
    }
    sqlite3_busy_timeout(db, c.session.verified() ? 10000 : 500);
    tsql::installFunctions(db);
    c.session.guard(db);
    sqlite3_set_authorizer(db, masterQueryAuthorizer, &c.session);
    tsql::Context ctx;
    ctx.readOnly = true;
    const tsql::Outcome out = tsql::run(db, QStringLiteral("SELECT * FROM ") + c.text(0), ctx);
    sqlite3_close(db);
    if (out.code == -2 && c.session.mayLogFailure())
        qWarning().noquote() << "OpenMasterQuery refused:" << out.error;
    c.session.prepare(out.hasRows ? out.packet : wire::emptyPacket());
    c.setResult(out.code);
}

// GetMobileAccountSet (var Flag, var DatabaseName): 1 and the set when the server names one.
void getMobileAccountSet(MethodCall& c)
{
    const QString set = c.session.config().mobileAccountSet;
    c.set(0, set.isEmpty() ? 0 : 1);
    c.set(1, set);
}

// CheckPhoneLogin (Phone, var Flag, var DatabaseName, var UserName): this server has no phone
// logins, so the client logs in the usual way.
void checkPhoneLogin(MethodCall& c)
{
    c.set(1, 0);
    c.set(2, QString());
    c.set(3, QString());
}

// OpenLoginUsers (var Result): who may log in, with names and rights, never a password.
void openLoginUsers(MethodCall& c)
{
    int rows = 0;
    const QByteArray p = c.session.db().packet(
        QStringLiteral("SELECT U.PersonID, E.CodeName AS eCodeName, E.LongName AS eLongName, E.RetailPriceMode, "
                       "E.SalePriceMode, U.\"LIMIT\" AS \"LIMIT\" FROM AAAAACV U JOIN AAAAADG E ON E.SelfID = U.PersonID "
                       "WHERE U.PersonID = '00000' OR (E.isStop = 0 AND E.Deleted = 0 AND E.Abdicate = 0) ORDER BY U.PersonID"),
        {}, &rows);
    c.session.prepare(p);
    c.setResult(rows > 0 ? 0 : -1);
}

// VerifyPassword (PersonID, Password, var ResumeToken, var Result): 0 and the session acts as
// that user from now on; -1 unknown user or wrong password. The token lets a reconnecting
// client take the identity up again (ResumeSession).
// In the verify-only mode (ResumeToken sent as disp::kVerifyOnly) only the session's own
// operator is confirmed (a signature): 0 or -1, and the session stays as it was.
void verifyPassword(MethodCall& c)
{
    Session& s = c.session;
    const QString person = c.text(0).trimmed();
    const QString password = c.text(1);
    const bool verifyOnly = c.text(2) == QLatin1String(disp::kVerifyOnly);
    if (verifyOnly && (!s.verified() || person.compare(s.operatorId(), Qt::CaseInsensitive) != 0)) {
        c.set(2, QString());
        c.setResult(-1);
        return;
    }
    const bool known = !person.isEmpty() && isUser(s.db(), person);
    bool ok = false;
    if (loginthrottle::allowed(s.config(), s.database(), person, s.peerAddress())) {
        ok = credentials::verify(s.config(), s.database(), known ? person : QStringLiteral("\n"), password) && known;
        loginthrottle::record(s.config(), s.database(), person, s.peerAddress(), ok);
    }
    if (!ok || verifyOnly) {
        c.set(2, QString());
        c.setResult(ok ? 0 : -1);
        return;
    }
    s.setIdentity(person, companyOf(s.db(), person), true);
    c.set(2, s.issueResumeToken());
    c.setResult(0);
}

// ResumeSession (Token, var Result): 0 when the token of a verified session on this account set
// binds this connection to the same operator; -1 otherwise.
void resumeSession(MethodCall& c)
{
    c.setResult(c.session.resume(c.text(0).trimmed()) ? 0 : -1);
}

// ChangeOwnPassword (PersonID, OldPassword, NewPassword, var Result): 0 changed; -1 the old
// password is wrong; -2 the new one is not acceptable (over 25 characters); -3 not the
// session's own operator.
void changeOwnPassword(MethodCall& c)
{
    Session& s = c.session;
    const QString person = c.text(0).trimmed();
    if (!s.verified() || s.readOnly() || person.compare(s.operatorId(), Qt::CaseInsensitive) != 0) {
        c.setResult(-3);
        return;
    }
    const bool allowed = loginthrottle::allowed(s.config(), s.database(), s.operatorId(), s.peerAddress());
    const bool ok = allowed && credentials::verify(s.config(), s.database(), s.operatorId(), c.text(1));
    if (allowed)
        loginthrottle::record(s.config(), s.database(), s.operatorId(), s.peerAddress(), ok);
    if (!ok) {
        c.setResult(-1);
        return;
    }
    const QString fresh = c.text(2);
    if (fresh.size() > kMaxPassword) {
        c.setResult(-2);
        return;
    }
    credentials::set(s.config(), s.database(), s.operatorId(), fresh);
    c.setResult(0);
}

// GetConstant (OperatorID, CompanyID, Name, var Value, var Result)
void getConstant(MethodCall& c)
{
    const auto& ids = accountConstants();
    const auto it = ids.constFind(c.text(2).trimmed().toUpper());
    if (it == ids.constEnd()) {
        c.setResult(-1);
        return;
    }
    c.set(3, it.value());
    c.setResult(0);
}

// BeginAppSynchro (var AppSynchroMode): this server runs no mobile-app synchronisation.
void beginAppSynchro(MethodCall& c)
{
    c.set(0, 0);
}

// OpenOperators (OperatorID, CompanyID, var Result): the users with their staff names; another
// user's rights string only for the administrator and the holders of the user administration
// right (blank for anyone else).
void openOperators(MethodCall& c)
{
    int rows = 0;
    Session& s = c.session;
    const bool seesAll = s.hasRight(kUserAdminModule, 1);
    const QByteArray p = s.db().packet(
        QStringLiteral("SELECT U.PersonID, CASE WHEN ? OR U.PersonID = ? THEN U.\"LIMIT\" ELSE '' END AS \"LIMIT\", U.SysID, "
                       "U.IsSupervisor, E.ShortName, E.CodeName, E.LongName "
                       "FROM AAAAACV U JOIN AAAAADG E ON E.SelfID = U.PersonID ORDER BY U.PersonID"),
        {seesAll ? 1 : 0, s.operatorId()}, &rows);
    c.session.prepare(p);
    c.setResult(rows > 0 ? 0 : -1);
}

// UserRightOperation (OperatorID, CompanyID, Operation, PersonID, Text1, Text2, var Result):
// 1 add a staff record as user, 2 set a user's password, 3 store the rights string, 4 delete a
// user, 5 make the user the accounting supervisor. The user administration right is declared
// with the rights family. −1 no such staff/user or not allowed for the administrator; −2 an
// unacceptable password or rights string; −3 a look-up session; −4 unknown operation. Rights
// strings hold only '0', '1' and blanks, at most 9100 of them; nobody but the administrator
// changes his own, and only the administrator changes the user administration right itself.
void userRightOperation(MethodCall& c)
{
    Session& s = c.session;
    Db& db = s.db();
    if (!s.verified() || s.readOnly()) {
        c.setResult(-3);
        return;
    }
    const qint64 op = c.integer(2);
    const QString person = c.text(3).trimmed();
    switch (op) {
    case 1:
        if (!db.scalar(QStringLiteral("SELECT 1 FROM AAAAADG WHERE SelfID = ?"), {person}).isValid() || isUser(db, person)) {
            c.setResult(-1);
            return;
        }
        db.run(QStringLiteral("INSERT INTO AAAAACV (PersonID) VALUES (?)"), {person});
        break;
    case 2:
        if (!isUser(db, person) || (person == kAdmin && s.operatorId() != kAdmin)) {
            c.setResult(-1);
            return;
        }
        if (c.text(5).size() > kMaxPassword) {
            c.setResult(-2);
            return;
        }
        if (const auto* e = std::any_cast<credentials::Entry>(&c.prepared); e && e->user == person)
            credentials::store(s.config(), s.database(), *e);
        else
            credentials::set(s.config(), s.database(), person, c.text(5));
        break;
    case 3: {
        const int code = engine::storeUserLimit(db, s.operatorId(), person, c.text(4));
        if (code < 0) {
            c.setResult(code);
            return;
        }
        break;
    }
    case 4:
        if (!isUser(db, person) || person == kAdmin) {
            c.setResult(-1);
            return;
        }
        db.run(QStringLiteral("DELETE FROM AAAAACV WHERE PersonID = ?"), {person});
        credentials::remove(s.config(), s.database(), person);
        break;
    case 5:
        if (!isUser(db, person) || person == kAdmin) {
            c.setResult(-1);
            return;
        }
        db.run(QStringLiteral("UPDATE AAAAACV SET IsSupervisor = CASE WHEN PersonID = ? THEN 1 ELSE 0 END"), {person});
        break;
    default:
        c.setResult(-4);
        return;
    }
    c.setResult(0);
}

// The prepare step of UserRightOperation: a new password is hashed before the write gate, so the
// account set's writers do not wait for the hash.
void hashNewPassword(MethodCall& c)
{
    const Session& s = c.session;
    if (c.integer(2) != 2 || !s.verified() || s.readOnly() || c.text(5).size() > kMaxPassword)
        return;
    c.prepared = credentials::hashed(c.text(3).trimmed(), c.text(5));
}

} // namespace

void registerAccountSetMethods(MethodRegistry& r);

// The login family: the server and its account sets, the login and the session's identity.
void registerLoginMethods(MethodRegistry& r)
{
    registerAccountSetMethods(r);
    r.add(disp::CheckServerEdition, PreLogin, checkServerEdition);
    r.openToAll(disp::CheckServerEdition, "the connection's first step");
    r.add(disp::CheckDatabase, PreLogin, checkDatabase);
    r.openToAll(disp::CheckDatabase, "opens the account set the login is for");
    r.add(disp::Logout, PreLogin, logout);
    r.openToAll(disp::Logout, "ends the connection's session");
    r.add(disp::CheckServerVersion, PreLogin, checkServerVersion);
    r.openToAll(disp::CheckServerVersion, "the program version the connection compares");
    r.add(disp::GetServerTime, PreLogin, getServerTime);
    r.openToAll(disp::GetServerTime, "the server's clock the login date takes");
    r.add(disp::GetServerInfo, PreLogin, getServerInfo);
    r.openToAll(disp::GetServerInfo, "the server's name and edition the login shows");
    r.add(disp::OpenMasterQuery, PreLogin, openMasterQuery);
    r.openToAll(disp::OpenMasterQuery, "the list of account sets the login offers");
    r.add(disp::GetMobileAccountSet, PreLogin, getMobileAccountSet);
    r.openToAll(disp::GetMobileAccountSet, "the account set the mobile app logs in to");
    r.add(disp::CheckPhoneLogin, PreLogin, checkPhoneLogin);
    r.openToAll(disp::CheckPhoneLogin, "the mobile app's login check");
    r.add(disp::OpenLoginUsers, PreLogin | NeedsDatabase, openLoginUsers);
    r.openToAll(disp::OpenLoginUsers, "the operators the login offers");
    r.add(disp::VerifyPassword, PreLogin | NeedsDatabase, verifyPassword);
    r.openToAll(disp::VerifyPassword, "the login itself");
    r.add(disp::ResumeSession, PreLogin | NeedsDatabase, resumeSession);
    r.openToAll(disp::ResumeSession, "resumes a session by its token");
    r.add(disp::ChangeOwnPassword, NeedsDatabase, changeOwnPassword);
    r.openToAll(disp::ChangeOwnPassword, "an operator changes his own password, which the method checks");
    r.add(disp::GetConstant, NeedsDatabase | OperatorArg, getConstant);
    r.openToAll(disp::GetConstant, "the account set's fixed texts every form reads");
    r.add(disp::BeginAppSynchro, NeedsDatabase, beginAppSynchro);
    r.openToAll(disp::BeginAppSynchro, "the mobile app's synchronisation start");
    r.add(disp::OpenOperators, NeedsDatabase | OperatorArg, openOperators);
    r.openToAll(disp::OpenOperators, "the operator list; the method limits it to what the operator may see");
    r.add(disp::UserRightOperation, NeedsDatabase | OperatorArg | Writes, userRightOperation);
    r.prepareWith(disp::UserRightOperation, hashNewPassword);
}

} // namespace tarvo
