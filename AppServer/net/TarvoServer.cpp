#include "TarvoServer.h"
#include "AllMethods.h"
#include "AccountSets.h"
#include "MethodRegistry.h"
#include "Session.h"
#include "Socket.h"
#include "Wire.h"
#include <QDebug>
#include <algorithm>
#include <functional>
#include <vector>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tarvo {

struct TarvoServer::Conn
{
    explicit Conn(int fd) : socket(fd), accepted(wire::Socket::nowMs()), address(socket.peerAddress()) {}
    wire::Socket socket;
    qint64 accepted;
    QString address;
    std::thread thread;
    std::atomic<bool> done{false};
};

TarvoServer::TarvoServer(ServerConfig cfg) : m_cfg(std::move(cfg))
{
    registerAllMethods();
}

TarvoServer::~TarvoServer() { stop(); }

bool TarvoServer::start(const QString& address, quint16 port, QString* error)
{
    // Every method states who may call it; one without a declared guard would run for anyone.
    if (const QStringList open = MethodRegistry::instance().undeclared(); !open.isEmpty()) {
        const QString why = QStringLiteral("methods registered without a declared guard (a right, a rule or open with a reason): ")
                            + open.join(QStringLiteral(", "));
        qCritical().noquote() << why;
        if (error)
            *error = why;
        return false;
    }
    try {
        accountsets::forgetUpgrades();
        Db master;
        accountsets::openMaster(m_cfg, master);
        prepareDataFolder(m_cfg);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    m_listener = std::make_unique<wire::Listener>();
    if (!m_listener->listen(address, port, error))
        return false;
    m_stopping = false;
    m_checkpointer.start(m_cfg.logStartOverPages);
    m_acceptThread = std::thread([this] { acceptLoop(); });
    return true;
}

quint16 TarvoServer::port() const { return m_listener ? m_listener->port() : 0; }

void TarvoServer::stop()
{
    if (!m_listener)
        return;
    m_stopping = true;
    m_listener->close();
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    std::list<std::unique_ptr<Conn>> conns;
    {
        std::lock_guard lock(m_mutex);
        for (auto& c : m_conns)
            ::shutdown(c->socket.fd(), SHUT_RDWR);
        conns.swap(m_conns);
    }
    for (auto& c : conns)
        if (c->thread.joinable())
            c->thread.join();
    // Once no session is left to ask for one.
    m_checkpointer.stop();
    m_listener.reset();
}

void TarvoServer::reap()
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_conns.begin(); it != m_conns.end();) {
        if ((*it)->done) {
            if ((*it)->thread.joinable())
                (*it)->thread.join();
            it = m_conns.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {

// Sends the refusal and ends the sending side first, then takes what the peer had already sent
// (its hello), so closing does not reset the connection before the peer has read the text.
void refuse(wire::Socket& s, const QString& why)
{
    s.sendFrame(wire::encode(wire::Fault{0, QStringLiteral("server busy: ") + why}));
    ::shutdown(s.fd(), SHUT_WR);
    // A few reads at most: a peer that keeps sending does not hold the listener.
    pollfd pfd{s.fd(), POLLIN, 0};
    char sink[4096];
    for (int i = 0; i < 4 && ::poll(&pfd, 1, 5) > 0 && ::recv(s.fd(), sink, sizeof sink, MSG_DONTWAIT) > 0; ++i) {
    }
}

} // namespace

void TarvoServer::acceptLoop()
{
    for (;;) {
        const int fd = m_listener->accept();
        if (fd < 0 || m_stopping) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        reap();
        bool owned = false;   // from here on the connection's socket closes the descriptor
        try {
            auto conn = std::make_unique<Conn>(fd);
            owned = true;
            Conn* raw = conn.get();
            // Told, not left hanging: the client shows the text and may try again later.
            if (m_cfg.maxConnections > 0 && m_active.load() >= m_cfg.maxConnections) {
                refuse(raw->socket, QStringLiteral("too many connections"));
                continue;   // the socket closes with conn
            }
            bool fromThereTooMany = false;
            {
                std::lock_guard lock(m_mutex);
                if (m_cfg.maxConnectionsPerAddress > 0 && m_perAddress.value(raw->address) >= m_cfg.maxConnectionsPerAddress) {
                    fromThereTooMany = true;
                } else {
                    ++m_perAddress[raw->address];
                    m_conns.push_back(std::move(conn));
                    ++m_active;
                    try {
                        raw->thread = std::thread([this, raw] {
                            serve(raw);
                            {
                                std::lock_guard lock(m_mutex);
                                if (--m_perAddress[raw->address] <= 0)
                                    m_perAddress.remove(raw->address);
                            }
                            --m_active;
                            raw->done = true;
                        });
                    } catch (...) {
                        // No thread for it (the system is out of threads or memory): this
                        // connection alone is closed.
                        if (--m_perAddress[raw->address] <= 0)
                            m_perAddress.remove(raw->address);
                        --m_active;
                        m_conns.pop_back();
                    }
                }
            }
            if (fromThereTooMany)
                refuse(raw->socket, QStringLiteral("too many connections from this address"));
        } catch (...) {
            if (!owned)
                ::close(fd);   // nothing could be made for it; the listener goes on
        }
    }
}

namespace {

// Answers one call; a refused call is a fault for that call only.
QByteArray answerCall(Session& session, wire::Call& call, const ServerConfig& cfg)
{
    const MethodRegistry& reg = MethodRegistry::instance();
    const MethodInfo* m = call.disp ? reg.find(call.disp) : reg.find(call.name);
    auto fault = [&](const QString& text) { return wire::encode(wire::Fault{call.id, text}); };
    if (!m) {
        // A name is echoed only in part: a fault is never an amplifier for what was sent.
        const QString name = call.name.size() > 64 ? call.name.left(64) + QStringLiteral("…") : call.name;
        return fault(call.disp ? QStringLiteral("unknown method %1").arg(call.disp) : QStringLiteral("unknown method %1").arg(name));
    }
    if (call.args.size() != m->argc)
        return fault(QStringLiteral("%1 takes %2 arguments, got %3").arg(m->name).arg(m->argc).arg(call.args.size()));
    // Before the password is verified only the login's own methods run; a few more read what
    // the login wizard needs and nothing else.
    Session::Access access = Session::Access::Full;
    if (cfg.requireLogin && !session.verified()) {
        if (m->flags & PreLoginRead)
            access = Session::Access::PreLogin;
        else if (!(m->flags & PreLogin))
            return fault(QStringLiteral("%1: log in first").arg(m->name));
    }
    // A verified session acts only as its own operator; the administrator's id serves look-ups.
    if ((m->flags & OperatorArg) && session.verified() && !call.args.isEmpty()) {
        const QString op = call.args.first().toString().trimmed();
        if (op.compare(session.operatorId(), Qt::CaseInsensitive) != 0) {
            if (op != QLatin1String("00000"))
                return fault(QStringLiteral("%1: operator %2 is not the one logged in").arg(m->name, op.left(32)));
            access = Session::Access::ReadOnly;
        }
    }
    if ((m->flags & NeedsDatabase) && !session.hasDatabase())
        return fault(QStringLiteral("%1: no account set is open").arg(m->name));
    // A save group past its time is undone; its calls are refused until its client ends it.
    if (session.saveGroup() == Session::GroupState::Locked && wire::Socket::nowMs() >= session.saveGroupDeadline())
        session.expireSaveGroup();
    if (session.saveGroup() == Session::GroupState::Expired && m->disp != disp::EndSaveGroup && m->disp != disp::BeginSaveGroup)
        return fault(QStringLiteral("%1: %2").arg(m->name, session.saveGroupExpiry()));
    MethodCall mc(session, call.args);
    struct CallScope
    {
        Session& s;
        ~CallScope() { s.endCall(); }
    } callScope{session};
    session.beginCall();
    session.touchSaveGroup();
    struct GroupTouch
    {
        Session& s;
        ~GroupTouch()
        {
            s.touchSaveGroup();
            if (s.undoStrayTransaction() && s.mayLogFailure())
                qWarning("a call left a transaction open; it was undone");
        }
    } groupTouch{session};
    try {
        Session::AccessScope scope(session, access);
        invoke(*m, mc);
    } catch (const MethodFault& e) {
        return fault(QStringLiteral("%1: %2").arg(m->name, QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        if (session.mayLogFailure())
            qWarning().noquote() << m->name << "failed:" << e.what();
        return fault(QStringLiteral("%1: %2").arg(m->name, QString::fromUtf8(e.what())));
    }
    wire::Answer a;
    a.id = call.id;
    if (call.refs) {
        // Only what the caller reads back: the rest of its arguments go back as null.
        a.args = QVariantList(call.args.size());
        for (const int k : *call.refs)
            if (k >= 0 && k < call.args.size())
                a.args[k] = call.args[k];
    } else {
        a.args = std::move(call.args);
    }
    a.ret = mc.ret;
    return wire::encode(a);
}

// How long rows left to be stepped wait for the client's next frame before they are stepped.
constexpr int kStepAheadAfterMs = 20;

// Rows per frame of an answer in parts: large enough that a frame's overhead does not count,
// small enough that the asker decodes one while the next is stepped.
constexpr int kPartRows = 4096;

// Answers one fetch; rows that fail to step are a fault for that fetch only. An asker that takes
// parts gets every row in frames of kPartRows as they are stepped, and a failure on the way as
// the answer's last frame: what came before it is never taken for the whole list. False when
// the connection failed.
bool answerFetch(Session& session, const wire::Fetch& f, wire::Socket& socket)
{
    struct CallScope
    {
        Session& s;
        ~CallScope() { s.endCall(); }
    } callScope{session};
    session.beginFetch();
    const bool parts = f.parts && f.maxRows <= 0;
    bool next = f.next;
    try {
        for (;;) {
            const Session::Fetched got = session.fetch(f.provider, parts ? kPartRows : f.maxRows, next);
            wire::PacketAnswer a;
            a.id = f.id;
            a.more = got.more;
            a.part = parts && got.more;
            if (!socket.sendFrame(wire::encodeHead(a), got.packet))
                return false;
            if (!a.part)
                return true;
            next = true;
        }
    } catch (const std::exception& e) {
        if (session.mayLogFailure())
            qWarning().noquote() << "fetch failed:" << e.what();
        return socket.sendFrame(
            wire::encode(wire::Fault{f.id, QStringLiteral("fetch %1: %2").arg(f.provider.left(64), QString::fromUtf8(e.what()))}));
    }
}

} // namespace

void TarvoServer::serve(Conn* c)
{
    // However the conversation ends, the peer sees the connection close; whatever goes wrong on
    // it (memory included) ends this connection only.
    struct CloseAtEnd
    {
        wire::Socket& s;
        ~CloseAtEnd() { s.close(); }
    } closeAtEnd{c->socket};
    try {
        converse(c);
    } catch (const std::exception& e) {
        qWarning().noquote() << "closing a connection after a failure:" << e.what();
    } catch (...) {
        qWarning().noquote() << "closing a connection after a failure";
    }
}

void TarvoServer::converse(Conn* c)
{
    Session session(m_cfg);
    session.setCheckpointer(&m_checkpointer);
    session.setPeer(c->socket.peerAddress(), [c] { return c->socket.peerClosed(); });
    QByteArray body;
    // The first frame must be the hello, complete within its deadline; anything else ends the
    // connection.
    const qint64 helloBy = c->accepted + m_cfg.helloTimeoutMs;
    if (c->socket.readFrameBy(body, 4096, helloBy, -1) != wire::Socket::Read::Ok)
        return;
    try {
        const wire::Message hello = wire::decode(body);
        if (hello.kind != wire::Kind::Hello || hello.hello.protocol != wire::kProtocolVersion)
            return;
    } catch (const wire::ProtocolError&) {
        return;
    }
    if (!c->socket.sendFrame(wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("TarvoServer")})))
        return;
    // The answer to a call whose next call has already come in whole waits for that call's
    // answer and goes out with it: a client that sends calls one behind the other gets their
    // answers in a few writes, not one each. Nothing waits for the client meanwhile (that call is
    // read from what has come), and a call sent alone is answered at once as before.
    std::vector<QByteArray> held;
    qsizetype heldBytes = 0;
    constexpr qsizetype kHeldAnswers = 64, kHeldBytes = 256 * 1024;
    auto sendHeld = [&] {
        const bool ok = held.empty() || c->socket.sendFrames(held.data(), qsizetype(held.size()));
        held.clear();
        heldBytes = 0;
        return ok;
    };
    struct SendAtEnd
    {
        const std::function<bool()> send;
        ~SendAtEnd() { send(); }
    } sendAtEnd{sendHeld};
    while (!m_stopping) {
        // Rows a query left to be stepped are stepped at once when the client does not ask for
        // them right away (it shows a first packet, or only wanted the query's result code): its
        // next fetch finds them ready, and no statement holds its snapshot (and the log behind
        // it) while the client idles. A fetch that follows at once steps them as it sends them.
        if (session.hasOpenStream() && !c->socket.waitForInput(kStepAheadAfterMs)) {
            session.beginFetch();
            session.drainStreams();
            session.endCall();
        }
        // A save group holding the write lock waits for its client's next call only until its
        // time runs out; then it is undone, and the writers waiting for the lock go on.
        if (const qint64 groupBy = session.saveGroupDeadline(); groupBy >= 0) {
            const qint64 left = groupBy - wire::Socket::nowMs();
            if (left <= 0 || !c->socket.waitForInput(int(std::min<qint64>(left, 1 << 30)))) {
                if (wire::Socket::nowMs() >= session.saveGroupDeadline())
                    session.expireSaveGroup();
                continue;
            }
        }
        // Before login the frames are small; after it as large as the setting allows.
        const bool loggedIn = session.verified() || !m_cfg.requireLogin;
        const quint32 limit = loggedIn ? m_cfg.maxFrame : std::min(m_cfg.maxFrame, m_cfg.preLoginMaxFrame);
        const qint64 idleBy = m_cfg.idleTimeoutMs > 0 ? wire::Socket::nowMs() + m_cfg.idleTimeoutMs : -1;
        const auto r = c->socket.readFrameBy(body, limit, idleBy, m_cfg.frameTimeoutMs > 0 ? m_cfg.frameTimeoutMs : -1);
        if (r != wire::Socket::Read::Ok)
            break;   // closed, broken, idle, too slow or oversized: this connection ends, nobody else notices
        QByteArray reply;
        try {
            wire::Message msg = wire::decode(body);
            if (msg.kind == wire::Kind::Call) {
                for (const QVariant& a : msg.call.args)
                    if (!wire::isWireValue(a))
                        throw wire::ProtocolError("bad argument");
                reply = answerCall(session, msg.call, m_cfg);
            } else if (msg.kind == wire::Kind::Fetch) {
                if (!sendHeld() || !answerFetch(session, msg.fetch, c->socket))
                    break;
                continue;
            } else {
                break;
            }
        } catch (const wire::ProtocolError& e) {
            if (session.mayLogFailure())
                qWarning().noquote() << "closing a connection:" << e.what();
            break;
        }
        heldBytes += reply.size();
        held.push_back(std::move(reply));
        if (c->socket.hasFrameReceived() && qsizetype(held.size()) < kHeldAnswers && heldBytes < kHeldBytes)
            continue;
        if (!sendHeld())
            break;
    }
}

} // namespace tarvo
