#include "Session.h"
#include "CostFigures.h"
#include "Checkpointer.h"
#include "AccountSets.h"
#include "Credentials.h"
#include "OperatorLimit.h"
#include "Packet.h"
#include "Socket.h"
#include "TSqlFunctions.h"
#include <QDateTime>
#include <algorithm>
#include <QDebug>
#include <limits>
#include <QHash>
#include <QUuid>
#include <atomic>
#include <mutex>
#include <sqlite3.h>
#include <chrono>
#include <thread>

namespace tarvo {
namespace {

constexpr qsizetype kMaxProviderName = 64;
constexpr int kSalaryEntryRight = 555;   // the monthly salary entry
constexpr int kSalaryTablesRight = 468;  // the salary slips and tables

bool isTempDb(const char* dbName) { return dbName && qstrcmp(dbName, "temp") == 0; }

std::atomic<quint64> g_sessionCount{0};
// Moves on whenever a call's change of the users' table is over (committed or undone), so every
// session reads its rights string again before its next call.
std::atomic<quint64> g_rightsGeneration{1};
Session::DatabaseHooks g_hooks;

template<class F>
void runHook(const char* what, F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        qWarning("session %s hook failed: %s", what, e.what());
    }
}

} // namespace

QString Session::instanceKey()
{
    static const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return key;
}

QString Session::newKey()
{
    return instanceKey() + QLatin1Char(':') + QString::number(++g_sessionCount);
}

void Session::setDatabaseHooks(const DatabaseHooks& hooks)
{
    g_hooks = hooks;
}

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
    {
        // The set's own lock, held only to count this session in: an upgrade of the set's schema
        // runs outside it, and nothing done to another set holds it.
        std::lock_guard lock(accountsets::setMutex(name));
        if (!accountsets::exists(m_cfg, name))
            throw DbError("no such account set");
        accountsets::acquire(name);
    }
    try {
        accountsets::open(m_cfg, name, m_db);
    } catch (...) {
        m_db.close();
        accountsets::release(name);
        throw;
    }
    m_database = name;
    m_gate = &WriteGate::of(m_db.path());
    m_limit = {};
    guard(m_db.handle());
    clientsql::protectRegistryRows(m_db.handle(), name);
    clientsql::installRowGuards(m_db.handle(), &m_clientText);
    applyBusyTimeout();
    // The log is folded into the file after the commit, outside the write gate (see walCommitted).
    sqlite3_wal_hook(m_db.handle(), &Session::walCommitted, this);
    sqlite3_set_authorizer(m_db.handle(), &Session::authorize, this);
    sqlite3_update_hook(m_db.handle(), &Session::rowChanged, this);
    if (g_hooks.opened)
        runHook("open", [this] { g_hooks.opened(*this); });
}

void Session::openSaveGroup()
{
    m_group = {};
    m_group.state = GroupState::Open;
    m_group.lastCallMs = wire::Socket::nowMs();
}

void Session::lockSaveGroup()
{
    if (m_group.state != GroupState::Open)
        return;
    takeWriteGate();
    try {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    } catch (...) {
        leaveWriteGateWhenDone();
        throw;
    }
    m_group.state = GroupState::Locked;
    m_group.lockedMs = m_group.lastCallMs = wire::Socket::nowMs();
}

int Session::closeSaveGroup(bool commit)
{
    const bool locked = m_group.state == GroupState::Locked;
    m_group = {};
    struct Leave
    {
        Session& s;
        ~Leave() { s.leaveWriteGateWhenDone(); }
    } leave{*this};
    std::vector<std::function<int()>> checks;
    checks.swap(m_commitChecks);
    if (!locked || !m_db.isOpen() || sqlite3_get_autocommit(m_db.handle())) {
        dropAfterCommit();
        return 0;
    }
    int refused = 0;
    if (commit) {
        try {
            for (const auto& check : checks)
                if ((refused = check()) < 0)
                    break;
        } catch (...) {
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            dropAfterCommit();
            throw;
        }
    }
    if (commit && refused >= 0) {
        try {
            m_db.exec(QStringLiteral("COMMIT"));
        } catch (...) {
            sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
            dropAfterCommit();
            throw;
        }
        leaveWriteGateWhenDone();   // the work after the commit runs without holding up writers
        runAfterCommit();
        return 0;
    }
    sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    dropAfterCommit();
    return std::min(refused, 0);
}

int Session::runCommitChecks() const
{
    for (const auto& check : m_commitChecks)
        if (const int r = check(); r < 0)
            return r;
    return 0;
}

void Session::runAfterCommit()
{
    std::vector<std::function<void()>> work;
    work.swap(m_afterCommit);
    for (auto& w : work)
        runHook("after-commit", w);
}

void Session::dropAfterCommit(qsizetype from)
{
    if (from < qsizetype(m_afterCommit.size()))
        m_afterCommit.erase(m_afterCommit.begin() + from, m_afterCommit.end());
}

bool Session::undoStrayTransaction()
{
    if (m_group.state == GroupState::Locked || !m_db.isOpen() || sqlite3_get_autocommit(m_db.handle()))
        return false;
    sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    dropAfterCommit();
    dropCommitChecks();
    leaveWriteGateWhenDone();
    return true;
}

void Session::touchSaveGroup()
{
    if (m_group.state != GroupState::None)
        m_group.lastCallMs = wire::Socket::nowMs();
}

qint64 Session::saveGroupDeadline() const
{
    if (m_group.state != GroupState::Locked)
        return -1;
    const qint64 idle = m_cfg.saveGroupIdleMs > 0 ? m_group.lastCallMs + m_cfg.saveGroupIdleMs : std::numeric_limits<qint64>::max();
    const qint64 total = m_cfg.saveGroupMaxMs > 0 ? m_group.lockedMs + m_cfg.saveGroupMaxMs : std::numeric_limits<qint64>::max();
    return std::min(idle, total);
}

void Session::expireSaveGroup()
{
    if (m_group.state != GroupState::Locked)
        return;
    const qint64 now = wire::Socket::nowMs();
    const bool tooLong = m_cfg.saveGroupMaxMs > 0 && now >= m_group.lockedMs + m_cfg.saveGroupMaxMs;
    if (m_db.isOpen() && !sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    dropAfterCommit();
    dropCommitChecks();
    m_group.state = GroupState::Expired;
    leaveWriteGateWhenDone();
    m_group.why = tooLong ? QStringLiteral("the save group was undone: it held the account set longer than %1 s").arg(m_cfg.saveGroupMaxMs / 1000.0)
                          : QStringLiteral("the save group was undone: no call came for %1 s").arg(m_cfg.saveGroupIdleMs / 1000.0);
    if (mayLogFailure())
        qWarning().noquote() << "session" << m_key << ":" << m_group.why;
}

void Session::closeDatabase()
{
    // A group still open is undone first, so the hook below cleans up with the gate it held.
    if (m_db.isOpen() && !sqlite3_get_autocommit(m_db.handle()))
        sqlite3_exec(m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    m_group = {};
    dropAfterCommit();
    dropCommitChecks();
    // The providers' open statements go before their connection.
    m_slots.clear();
    m_pending = {};
    if (g_hooks.closing && m_db.isOpen())
        runHook("close", [this] { g_hooks.closing(*this); });
    if (m_db.isOpen() && !m_database.isEmpty())
        accountsets::release(m_database);
    // So do the kept ones: a statement left would keep the connection, and its file, open.
    m_statements.reset();
    m_db.close();
    leaveGate();
    m_gate = nullptr;
    endCall();
    m_database.clear();
    m_slots.clear();
    m_pending = {};
}

int Session::authorize(void* self, int action, const char* a1, const char* a2, const char* dbName, const char* inner)
{
    const Session* s = static_cast<Session*>(self);
    const int rc = clientsql::authorize(s->m_access, s->m_clientText, action, a1, a2, dbName, inner);
    if (rc != SQLITE_OK || !s->m_clientText || (!s->m_verified && !s->m_cfg.requireLogin))
        return rc;
    // Costs and purchase prices read as NULL for an operator who may not see them, however the
    // statement reaches them (joins, views, expressions): the authorizer is asked per column.
    if (action == SQLITE_READ && clientsql::hiddenCostColumn(a1, a2, inner) && !s->heldRight(costfigures::kCostRight, 1))
        return SQLITE_IGNORE;
    // The monthly salary rows are read only by the payroll clerk (entry) and whoever may see the
    // slips and tables.
    if (action == SQLITE_READ && a1 && sqlite3_stricmp(a1, "AAAAADQ") == 0 && !s->heldRight(kSalaryEntryRight, 1)
        && !s->heldRight(kSalaryTablesRight, 1))
        return SQLITE_DENY;
    // Client SQL changes master data only for an operator who may change it in its editing list.
    if (const char* table = clientsql::tableWritten(action, a1, a2, dbName)) {
        const int module = editModuleOfTable(QString::fromUtf8(table));
        if (module > 0 && !s->heldRight(module, 3))
            return SQLITE_DENY;
    }
    return rc;
}

tsql::StatementCache* Session::clientStatements()
{
    StatementGrounds now{m_access, m_clientText, m_verified, m_operatorId, m_companyId, m_limit.limit};
    if (!m_statements || !(now == m_statementGrounds)) {
        if (m_statements)
            m_statements->clear();
        else
            m_statements = std::make_unique<tsql::StatementCache>();
        m_statementGrounds = std::move(now);
    }
    return m_statements.get();
}

void Session::setPeer(const QString& address, std::function<bool()> gone)
{
    m_peer = address;
    m_guard.peerGone = std::move(gone);
}

void Session::beginCall()
{
    beginFetch();
    drainStreams();
}

void Session::beginFetch()
{
    const int ms = m_verified || !m_cfg.requireLogin ? m_cfg.statementTimeoutMs : m_cfg.preLoginStatementMs;
    m_guard.deadlineMs = ms > 0 ? wire::Socket::nowMs() + ms : -1;
    m_guard.ticks = 0;
    setPacketLimit(m_cfg.maxPacket);
}

bool Session::mayLogFailure()
{
    if (m_verified || !m_cfg.requireLogin)
        return true;
    const qint64 now = wire::Socket::nowMs();
    if (now - m_lastLoggedMs < 1000)
        return false;
    // And all anonymous sessions together write at most a few lines a second, however many
    // connections come and go.
    static std::mutex budgetMutex;
    static qint64 second = 0;
    static int used = 0;
    {
        std::lock_guard lock(budgetMutex);
        if (now / 1000 != second) {
            second = now / 1000;
            used = 0;
        }
        if (++used > 20)
            return false;
    }
    m_lastLoggedMs = now;
    return true;
}

void Session::guard(sqlite3* db)
{
    clientsql::installGuards(db, &m_guard, m_cfg.sqlLengthLimit);
}

// The writers of this server wait for one another in the write gate, not in SQLite's busy
// handler. What still finds the file locked waits here: a write that did not take the gate
// before it began (it takes it now, in turn with the others), and a gate holder held up by
// another process (a maintenance tool, a second server), which polls for a short while only.
void Session::applyBusyTimeout()
{
    if (m_db.isOpen())
        sqlite3_busy_handler(m_db.handle(), &Session::busyWait, this);
}

namespace {
// How long a gate holder waits for a lock another process holds: before login briefly, so a
// long write elsewhere cannot hold a crowd of logins.
constexpr qint64 kOutsideBusyMs = 2000;
constexpr qint64 kOutsideBusyPreLoginMs = 500;
} // namespace

int Session::busyWait(void* self, int count)
{
    Session* s = static_cast<Session*>(self);
    if (!s->m_gateHeld && s->m_gate && s->m_group.state != GroupState::Locked)
        return s->enterGate() ? 1 : 0;
    const qint64 now = wire::Socket::nowMs();
    if (count == 0)
        s->m_busySinceMs = now;
    const qint64 limit = s->m_verified || !s->m_cfg.requireLogin ? kOutsideBusyMs : kOutsideBusyPreLoginMs;
    if (now - s->m_busySinceMs >= limit || (s->m_guard.deadlineMs >= 0 && now >= s->m_guard.deadlineMs))
        return 0;
    static constexpr int kSleepUs[] = {100, 200, 500, 1000, 2000, 5000, 10000};
    std::this_thread::sleep_for(std::chrono::microseconds(kSleepUs[std::min<int>(count, std::size(kSleepUs) - 1)]));
    return 1;
}

bool Session::enterGate()
{
    if (m_gateHeld || !m_gate)
        return true;
    if (!m_gate->enter(m_guard.deadlineMs))
        return false;
    m_gateHeld = true;
    return true;
}

void Session::leaveGate()
{
    if (!m_gateHeld)
        return;
    m_gateHeld = false;
    m_gate->leave();
}

void Session::runInWriteTurn(const std::function<void()>& work)
{
    if (m_gateHeld || !m_gate) {
        work();
        return;
    }
    // Whichever thread runs it: the session holds the gate meanwhile, so a busy file is waited
    // for (busyWait) rather than queued for again, and the client SQL functions see this
    // session's own context only where the work sets it.
    const bool ran = m_gate->runInTurn(
        [&] {
            tsql::ContextScope noContext(nullptr);
            m_gateHeld = true;
            struct Lent
            {
                Session& s;
                ~Lent()
                {
                    // A work keeps to its transaction: one it left open is undone before the
                    // turn ends, as the end of its call would undo it.
                    if (s.m_db.isOpen() && !sqlite3_get_autocommit(s.m_db.handle()) && s.m_group.state != GroupState::Locked) {
                        sqlite3_exec(s.m_db.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
                        s.dropAfterCommit();
                    }
                    s.m_gateHeld = false;
                }
            } lent{*this};
            work();
        },
        m_guard.deadlineMs);
    if (!ran)
        throw DbError("interrupted");   // the words of a statement stopped at its deadline
}

void Session::takeWriteGate()
{
    if (!enterGate())
        throw DbError("interrupted");   // the words of a statement stopped at its deadline
}

// In place of SQLite's automatic checkpoint, which would run inside the committing call while it
// still holds the write gate and make every waiting writer wait for the copy and its sync: the
// commit only asks the server's checkpoint thread, and the answer goes out at once. A session
// without that thread (one not served by a server) notes that one is due and runs it once it has
// left the gate. A passive checkpoint never holds up the writers that follow.
int Session::walCommitted(void* self, sqlite3*, const char* dbName, int pages)
{
    Session* s = static_cast<Session*>(self);
    constexpr int step = WriteGate::kCheckpointStep;
    if (!dbName || qstrcmp(dbName, "main") != 0 || !(s->m_gate ? s->m_gate->checkpointDue(pages, step) : pages >= step))
        return SQLITE_OK;
    if (!s->m_checkpointer || !s->m_gate || !s->m_checkpointer->ask(s->m_database, s->m_db.path(), *s->m_gate, pages))
        s->m_checkpointDue = true;
    return SQLITE_OK;
}

void Session::checkpointWhenDue()
{
    if (!m_checkpointDue || m_gateHeld || !m_db.isOpen() || !sqlite3_get_autocommit(m_db.handle()))
        return;
    m_checkpointDue = false;
    if (m_gate && !m_gate->beginCheckpoint())
        return;   // another connection is at it; the next commit past the step asks again
    int logPages = -1;
    if (sqlite3_wal_checkpoint_v2(m_db.handle(), "main", SQLITE_CHECKPOINT_PASSIVE, &logPages, nullptr) != SQLITE_OK)
        logPages = -1;
    if (m_gate)
        m_gate->endCheckpoint(logPages);
}

void Session::leaveWriteGateWhenDone()
{
    if (m_gateHeld && m_group.state != GroupState::Locked && (!m_db.isOpen() || sqlite3_get_autocommit(m_db.handle())))
        leaveGate();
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
    m_limit = {};
    applyBusyTimeout();
}

const QString& Session::rightsString()
{
    if (!m_verified || !m_db.isOpen() || m_operatorId == kAdministrator) {
        m_limit = {};
        return m_limit.limit;
    }
    // The generation is taken before the read: a change committed meanwhile moves it again.
    const quint64 generation = g_rightsGeneration.load();
    // Writes through this server move the generation; a change made to the file by anything else
    // (a maintenance tool, a second server on the same data) shows only in the file's data version.
    const qint64 dataVersion = m_db.scalar(QStringLiteral("PRAGMA data_version")).toLongLong();
    if (!m_limit.valid || generation != m_limit.generation || dataVersion != m_limit.dataVersion) {
        m_limit.limit = m_db.scalar(QStringLiteral("SELECT \"LIMIT\" FROM AAAAACV WHERE PersonID = ?"), {m_operatorId}).toString();
        m_limit.generation = generation;
        m_limit.dataVersion = dataVersion;
        m_limit.valid = true;
    }
    return m_limit.limit;
}

void Session::rowChanged(void* self, int, const char*, const char* table, long long)
{
    if (table && sqlite3_stricmp(table, "AAAAACV") == 0)
        static_cast<Session*>(self)->m_rightsTouched = true;
}

void Session::endCall()
{
    leaveWriteGateWhenDone();
    checkpointWhenDue();
    m_guard.deadlineMs = -1;
    // Counted once the change is committed (or undone), never while others could still read
    // the rights as they were before it.
    if (m_rightsTouched && (!m_db.isOpen() || sqlite3_get_autocommit(m_db.handle()))) {
        m_rightsTouched = false;
        ++g_rightsGeneration;
    }
}

bool Session::hasRight(int module, int operation)
{
    if (!m_verified || !m_db.isOpen())
        return false;
    return limitGrants(m_operatorId, rightsString(), module, operation);
}

bool Session::heldRight(int module, int operation) const
{
    return m_verified && limitGrants(m_operatorId, m_limit.limit, module, operation);
}

void Session::prepare(const QByteArray& packet)
{
    if (m_cfg.maxPacket > 0 && packet.size() > m_cfg.maxPacket)
        throw DbError("the result is larger than one call may prepare");
    m_pending = {};
    m_pending.packet = packet;
    m_pending.seq = ++m_seq;
}

void Session::prepareStream(std::shared_ptr<RowStream> stream)
{
    m_pending = {};
    m_pending.stream = std::move(stream);
    m_pending.seq = ++m_seq;
}

void Session::stepSlot(Slot& slot, int upTo)
{
    if (!slot.stream || slot.stream->done() || !slot.error.isEmpty())
        return;
    try {
        slot.stream->stepTo(upTo);
    } catch (const DbError& e) {
        slot.error = QString::fromUtf8(e.what());
    }
}

Session::Fetched Session::fetch(const QString& provider, int maxRows, bool next)
{
    const QString key = provider.toLower();
    if (key.size() > kMaxProviderName || (!m_slots.contains(key) && m_slots.size() >= m_cfg.maxProviders))
        return {wire::emptyPacket(), false};
    Slot& slot = m_slots[key];
    if (m_pending.seq > slot.seq) {
        // The provider takes the newest untargeted rows; a second fetch on it gets the same rows.
        slot = std::move(m_pending);
        m_pending = {};
    }
    if (!slot.stream)
        return {slot.seq ? slot.packet : wire::emptyPacket(), false};
    RowStream& s = *slot.stream;
    const int from = next ? slot.sent : 0;
    const int to = maxRows > 0 ? from + maxRows : -1;
    stepSlot(slot, to);
    // A failure is the answer once the rows before it are handed out: never a short list.
    if (!slot.error.isEmpty() && (to < 0 || s.rows() < to))
        throw DbError(slot.error.toStdString());
    const int end = to < 0 ? s.rows() : qMin(to, s.rows());
    slot.sent = end;
    return {s.packet(from, end), end < s.rows() || !s.done() || !slot.error.isEmpty()};
}

void Session::drainStreams()
{
    if (m_pending.stream)
        stepSlot(m_pending, -1);
    for (Slot& slot : m_slots)
        stepSlot(slot, -1);
}

bool Session::hasOpenStream() const
{
    if (m_pending.stream && !m_pending.stream->done())
        return true;
    for (const Slot& slot : m_slots)
        if (slot.stream && !slot.stream->done())
            return true;
    return false;
}

} // namespace tarvo
