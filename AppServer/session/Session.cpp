#include "Session.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "Packet.h"
#include <QDateTime>
#include <QHash>
#include <mutex>
#include <sqlite3.h>

namespace tarvo {
namespace {

bool isTempDb(const char* dbName) { return dbName && qstrcmp(dbName, "temp") == 0; }

} // namespace

Session::~Session()
{
    closeDatabase();
}

void Session::useDatabase(const QString& name)
{
    const bool other = m_database.compare(name, Qt::CaseInsensitive) != 0;
    closeDatabase();
    if (other)
        setIdentity({}, {}, false);   // drops the resume token too
    std::lock_guard lock(accountsets::lifecycleMutex());
    accountsets::open(m_cfg, name, m_db);
    m_database = name;
    accountsets::acquire(name);
    sqlite3_set_authorizer(m_db.handle(), &Session::authorize, this);
}

void Session::closeDatabase()
{
    if (m_db.isOpen() && !m_database.isEmpty())
        accountsets::release(m_database);
    m_db.close();
    m_database.clear();
    m_slots.clear();
    m_pending = {};
}

int Session::authorize(void* self, int action, const char* a1, const char* a2, const char* dbName, const char*)
{
    const Access access = static_cast<Session*>(self)->m_access;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    case SQLITE_SELECT:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
    case SQLITE_SAVEPOINT:
    case SQLITE_TRANSACTION:
        return SQLITE_OK;
    default:
        break;
    }
    // The registry, attached as Master, keeps its rows and their names: client SQL may only
    // change the descriptive columns of a row (the account set's own settings kept there).
    if (dbName && sqlite3_stricmp(dbName, "Master") == 0) {
        if (action == SQLITE_READ)
            return access == Access::PreLogin ? SQLITE_DENY : SQLITE_OK;
        if (action == SQLITE_UPDATE && access == Access::Full && a2) {
            static const char* const fixed[] = {"ID", "DBName", "DBFile", "Edition", "CreateDate"};
            for (const char* col : fixed)
                if (sqlite3_stricmp(a2, col) == 0)
                    return SQLITE_DENY;
            return SQLITE_OK;
        }
        return SQLITE_DENY;
    }
    if (access == Access::Full)
        return SQLITE_OK;
    if (access == Access::PreLogin) {
        if (action == SQLITE_READ && a1) {
            static const char* const allowed[] = {"AAAAAFQ", "sqlite_master", "sqlite_schema", "sqlite_temp_master"};
            for (const char* t : allowed)
                if (sqlite3_stricmp(a1, t) == 0)
                    return SQLITE_OK;
        }
        return SQLITE_DENY;
    }
    // Read-only: reads, reading pragmas and scratch objects in temp.
    switch (action) {
    case SQLITE_READ:
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        return a2 ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TRIGGER:
        return SQLITE_OK;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isTempDb(dbName) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}

QString Session::issueResumeToken()
{
    dropResumeToken();
    if (!m_verified || m_database.isEmpty())
        return {};
    m_token = credentials::issueResumeToken(m_cfg, m_database, m_operatorId, m_companyId);
    return m_token;
}

bool Session::resume(const QString& token)
{
    QString op, company;
    if (m_database.isEmpty() || !credentials::takeUpResumeToken(m_cfg, m_database, token, op, company))
        return false;
    setIdentity(op, company, true);
    m_token = token;
    return true;
}

void Session::dropResumeToken()
{
    if (m_token.isEmpty())
        return;
    credentials::revokeResumeToken(m_cfg, m_token);
    m_token.clear();
}

void Session::setIdentity(const QString& operatorId, const QString& companyId, bool verified)
{
    if (!verified)
        dropResumeToken();
    m_operatorId = operatorId;
    m_companyId = companyId;
    m_verified = verified;
}

void Session::prepare(const QByteArray& packet)
{
    m_pending = {packet, ++m_seq};
}

QByteArray Session::fetch(const QString& provider)
{
    const QString key = provider.toLower();
    Slot& slot = m_slots[key];
    if (m_pending.seq > slot.seq) {
        // The provider takes the newest untargeted rows; a second fetch on it gets the same rows.
        slot = m_pending;
        m_pending = {};
    }
    return slot.seq ? slot.packet : wire::emptyPacket();
}

} // namespace tarvo
