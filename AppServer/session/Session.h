#pragma once
// One client connection's state on the server: who it is, which account set it uses, and the rows
// prepared for its providers.
#include "ClientSqlAuthorizer.h"
#include "ServerConfig.h"
#include "TSqlLayer.h"
#include "TarvoDb.h"
#include "WriteGate.h"
#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tarvo {

class Checkpointer;

class Session
{
public:
    explicit Session(const ServerConfig& cfg) : m_cfg(cfg) {}
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const ServerConfig& config() const { return m_cfg; }

    // The account set in use; empty before CheckDatabase opened one.
    QString database() const { return m_database; }
    bool hasDatabase() const { return m_db.isOpen(); }
    Db& db() { return m_db; }
    // Opens an account set for this session (closing any other). Throws DbError. Another account
    // set than the one the operator logged in to drops the identity.
    void useDatabase(const QString& name);
    void closeDatabase();
    // The server's checkpoint thread, which folds the set's log into its file off the answer's
    // path; without one the session checkpoints itself after the call.
    void setCheckpointer(Checkpointer* c) { m_checkpointer = c; }

    // Identity. Until a password is verified the session acts for nobody.
    bool verified() const { return m_verified; }
    QString operatorId() const { return m_operatorId; }
    QString companyId() const { return m_companyId; }
    void setIdentity(const QString& operatorId, const QString& companyId, bool verified);
    // Whether the verified operator holds operation k of right module m (limitGrants,
    // OperatorLimit.h); nobody unverified holds one. The rights string is kept for the session
    // and read again once any session's call has changed the users' table since (counted when
    // that call's transaction is over), so a right withdrawn meanwhile counts from the next call.
    bool hasRight(int module, int operation);
    const QString& rightsString();
    // The same from the string as last read, without touching the database (for the statement
    // authorizer, which may not run statements).
    bool heldRight(int module, int operation) const;
    // A token that binds a later connection to this verified identity and account set (the
    // client's reconnect), and taking it up on a new connection. Logout withdraws it.
    QString issueResumeToken();
    bool resume(const QString& token);
    void dropResumeToken();

    // What client SQL on this session's connection may do (see ClientSqlAuthorizer.h): never
    // ATTACH or DETACH, never a write to the tables only the server keeps.
    using Access = clientsql::Access;
    Access access() const { return m_access; }
    void setAccess(Access a) { m_access = a; }
    bool readOnly() const { return m_access != Access::Full; }
    class AccessScope
    {
    public:
        AccessScope(Session& s, Access a) : m_s(s), m_prev(s.access()) { s.setAccess(a); }
        ~AccessScope() { m_s.setAccess(m_prev); }
    private:
        Session& m_s;
        Access m_prev;
    };

    // This session's key, unique in the server's lifetime: the running server's key (instanceKey),
    // ":" and a number. What the session leaves behind in an account set is kept under it.
    QString key() const { return m_key; }
    static QString instanceKey();
    // Work a higher layer does when a session opens an account set and before it leaves one (set
    // once at start-up; a failing hook is logged and the session goes on).
    struct DatabaseHooks
    {
        void (*opened)(Session&) = nullptr;
        void (*closing)(Session&) = nullptr;
    };
    static void setDatabaseHooks(const DatabaseHooks& hooks);
    // While one lives, the session's statements are the client's own text: they may not write
    // the tables only the server keeps.
    class ClientTextScope
    {
    public:
        explicit ClientTextScope(Session& s) : m_s(s), m_prev(s.m_clientText) { s.m_clientText = true; }
        ~ClientTextScope() { m_s.m_clientText = m_prev; }
    private:
        Session& m_s;
        bool m_prev;
    };

    // The prepared statements of the client's own texts on this session's connection, kept from
    // call to call (tsql::StatementCache). The authorizer built what the operator may reach into
    // each of them, so they are forgotten when anything it decides by has changed since they were
    // prepared (the identity, its rights as last read, the session's access, whether the text is
    // the client's), and when the connection closes. Asked for each text, inside its
    // ClientTextScope.
    tsql::StatementCache* clientStatements();

    // The client at the other end: its address, and a check whether it has hung up (a statement
    // of a client that left is interrupted).
    void setPeer(const QString& address, std::function<bool()> gone);
    QString peerAddress() const { return m_peer; }
    // Starts one call: its statements must finish within the session's time limit (short before
    // login, the configured one after it).
    void beginCall();
    void endCall();
    // The same limits for a fetch, which steps only its own provider's rows.
    void beginFetch();
    // Whether a failure of this session goes to the log: always once logged in, before that at
    // most once a second per connection (and a few a second for all of them), so anonymous
    // clients cannot flood the log.
    bool mayLogFailure();
    // Applies the time limit and the guards to another connection this call opens for the client.
    void guard(sqlite3* db);

    // The account set's write gate (WriteGate.h): taken before this session begins a write
    // transaction, held until it commits or rolls back (a locked save group: until the group
    // ends). Waits in arrival order at most until the call's deadline; past it throws DbError
    // with the time-out error of a statement. Taking it again while held does nothing.
    void takeWriteGate();
    // The same answering false where takeWriteGate throws.
    bool waitForWriteGate() { return enterGate(); }
    bool holdsWriteGate() const { return m_gateHeld; }
    // Runs `work` (a write transaction begun and ended on this session's connection) in this
    // session's turn at the gate: when writers queue, the thread ahead may run it for this one
    // (FifoPlaces::runInTurn), so the work must keep to the session's own connection and state.
    // With the gate already held (a locked save group) it runs at once. Past the call's deadline
    // throws DbError as takeWriteGate does; what the work throws comes out here.
    void runInWriteTurn(const std::function<void()>& work);
    // Leaves the gate unless a transaction is still open on the session's connection.
    void leaveWriteGateWhenDone();

    // The save group (BeginSaveGroup … EndSaveGroup): open, it takes the write lock only at its
    // first write call that passed its right check (lockSaveGroup), and the server rolls it back
    // by itself past its time limits (ServerConfig::saveGroupIdleMs, saveGroupMaxMs), after which
    // its calls are refused until EndSaveGroup.
    enum class GroupState { None, Open, Locked, Expired };
    GroupState saveGroup() const { return m_group.state; }
    void openSaveGroup();
    // Takes the group's write lock if it has none yet. Throws DbError.
    void lockSaveGroup();
    // Ends the group: keeps (commit) or undoes its changes. Keeping first runs the checks waiting
    // on the group (checkAtCommit): the first refusal undoes it all and is answered (0 kept).
    // Throws DbError when keeping fails.
    int closeSaveGroup(bool commit);
    // A call of the group's client arrived or ended.
    void touchSaveGroup();
    // When the locked group's time runs out (steady-clock ms), -1 with no lock held.
    qint64 saveGroupDeadline() const;
    // Rolls the group back after its time ran out; its next calls are refused.
    void expireSaveGroup();
    QString saveGroupExpiry() const { return m_group.why; }
    // No transaction outlives the call that opened it but a locked save group's: one a client's
    // statement left open (a SAVEPOINT of its own) is undone when the call ends. True when one was.
    bool undoStrayTransaction();
    // Records the open save group added (kind and id), which its later calls may complete under
    // the add right alone; forgotten when the group ends. Outside a group nothing is noted.
    void noteCreatedInGroup(const QString& key)
    {
        if (m_group.state == GroupState::Locked)
            m_group.created.insert(key);
    }
    bool createdInGroup(const QString& key) const { return m_group.state == GroupState::Locked && m_group.created.contains(key); }

    // Work that must wait until the call's changes are committed (a save group's: until the
    // group is); dropped when they are undone.
    void afterCommit(std::function<void()> work) { m_afterCommit.push_back(std::move(work)); }
    qsizetype pendingAfterCommit() const { return m_afterCommit.size(); }
    void runAfterCommit();
    void dropAfterCommit(qsizetype from = 0);

    // A condition the call's changes (a save group's: the group's) must still meet when they are
    // kept, where a later call of the group may still restore it (an edit's removal before its
    // store): checked just before the commit, each answering 0 or the code that refuses them all.
    // Dropped with the changes, or once checked.
    void checkAtCommit(std::function<int()> check) { m_commitChecks.push_back(std::move(check)); }
    qsizetype pendingCommitChecks() const { return m_commitChecks.size(); }
    // The first refusal of the checks waiting, 0 when all hold; they keep waiting.
    int runCommitChecks() const;
    void dropCommitChecks(qsizetype from = 0)
    {
        if (from < qsizetype(m_commitChecks.size()))
            m_commitChecks.erase(m_commitChecks.begin() + from, m_commitChecks.end());
    }

    // Rows for providers. A method prepares rows for the next fetch, on whichever provider the
    // caller's dataset uses (the way ExecSQL works); that provider keeps them for later fetches.
    // Throws when the rows are larger than a call may prepare. A connection keeps at most a few
    // dozen providers, each with a short name; further names get an empty packet.
    void prepare(const QByteArray& packet);
    // The same for rows still being stepped: a fetch may ask for a number of rows, from the start
    // or after the rows it had, and only those are stepped. The statement reads one snapshot; it
    // is stepped to its end before any other call of this session runs (drainStreams), so no
    // statement is left open across another call's writes.
    void prepareStream(std::shared_ptr<RowStream> stream);
    struct Fetched
    {
        QByteArray packet;
        bool more = false;   // rows remain after these
    };
    // maxRows <= 0: every row (left). Throws DbError when stepping the rows fails, now or when
    // they were stepped ahead.
    Fetched fetch(const QString& provider, int maxRows = 0, bool next = false);
    // Steps every open stream to its end, keeping the rows (or the failure) for their fetches.
    void drainStreams();
    // Whether a stream is not stepped to its end yet: rows not fetched at all, or the rest of
    // rows a provider fetched part of.
    bool hasOpenStream() const;

private:
    struct Slot
    {
        QByteArray packet;
        std::shared_ptr<RowStream> stream;
        int sent = 0;            // rows of the stream handed out
        QString error;           // why stepping the stream failed
        quint64 seq = 0;
    };
    static void stepSlot(Slot& slot, int upTo);
    static int authorize(void* self, int action, const char* a1, const char* a2, const char* dbName, const char* inner);
    void applyBusyTimeout();
    static int busyWait(void* self, int count);
    static int walCommitted(void* self, sqlite3* db, const char* dbName, int pages);
    void checkpointWhenDue();
    bool m_checkpointDue = false;
    Checkpointer* m_checkpointer = nullptr;
    bool enterGate();
    void leaveGate();
    WriteGate* m_gate = nullptr;
    bool m_gateHeld = false;
    qint64 m_busySinceMs = 0;
    const ServerConfig& m_cfg;
    Db m_db;
    clientsql::Guard m_guard;
    QString m_peer;
    bool m_clientText = false;
    qint64 m_lastLoggedMs = -1000000;
    Access m_access = Access::Full;
    QString m_token;
    QString m_database;
    bool m_verified = false;
    QString m_operatorId, m_companyId;
    struct CachedLimit
    {
        bool valid = false;
        QString limit;
        quint64 generation = 0;
        qint64 dataVersion = -1;   // the file's change count when read: catches writes by other processes
    } m_limit;
    bool m_rightsTouched = false;   // this connection changed the users' table
    static void rowChanged(void* self, int op, const char* dbName, const char* table, long long rowid);
    struct SaveGroup
    {
        GroupState state = GroupState::None;
        qint64 lockedMs = 0, lastCallMs = 0;
        QString why;
        QSet<QString> created;
    } m_group;
    std::vector<std::function<void()>> m_afterCommit;
    std::vector<std::function<int()>> m_commitChecks;
    std::unique_ptr<tsql::StatementCache> m_statements;
    struct StatementGrounds
    {
        Access access = Access::Full;
        bool clientText = false, verified = false;
        QString operatorId, companyId, limit;
        bool operator==(const StatementGrounds&) const = default;
    } m_statementGrounds;
    Slot m_pending;
    QHash<QString, Slot> m_slots;
    quint64 m_seq = 0;
    QString m_key = newKey();
    static QString newKey();
};

} // namespace tarvo
