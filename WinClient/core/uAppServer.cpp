/*
 * Sends numbered calls and row fetches to the application server over one socket and pairs each
 * answer with its request by order and id. TAppServerIntf checks argument counts, then hands over
 * to TSocketConnection, whose Open() must succeed first. To save round trips, requests can be sent
 * behind a call; their answers wait in m_fetchedBehind and m_answeredAhead until the matching
 * FetchPacket() or Call() takes them, and are dropped when something else is asked. Because
 * answers come in sequence, every frame sent must be answered or the connection closed. A counter
 * shared by the whole process marks when session caches go stale.
 */
#include "uAppServer.h"
#include "Socket.h"
#include "Wire.h"
#include "uSessionEpoch.h"
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>
#include <utility>
#include <poll.h>
#include <sys/socket.h>

namespace {

// One counter for all connections. It only goes up, so a cache that noted the value it was filled
// under can see from a different value that it is out of date.
quint64 g_sessionEpoch = 1;

// Calls that change what a session cache holds: a setting written, an account set chosen, or SQL
// that writes and names the named-settings table (AAAAAFH) or the bill-type table (AAAAABQ). A
// read of those tables leaves the caches be, or filling one would empty the others.
bool changesSessionCaches(int disp, const QVariantList& args)
{
    // The word boundaries keep names such as "updated" or "last_update" from counting as writes,
    // since letters and the underscore are both word characters. Being static, the pattern is
    // built once.
    static const QRegularExpression writes(QStringLiteral("\\b(update|insert|delete|replace|merge|drop|alter|create|truncate|exec|execute)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    switch (disp) {
    case disp::SetConfigValue:
    case disp::CheckDatabase:
        return true;
    case disp::ExecSQL:
    case disp::ExecMaintenanceSQL:
    case disp::ExecConsoleSQL:
    case disp::AdoExecSQL:
        // The table name and the writing verb must stand in the same string argument. "select *
        // from AAAAAFH" gives false and "update AAAAABQ set x = 1" gives true; a select that
        // merely quotes the word delete also gives true, which only costs a refill of the caches.
        for (const QVariant& a : args)
            if (a.typeId() == QMetaType::QString) {
                const QString text = a.toString();
                if ((text.contains(QLatin1String("AAAAAFH"), Qt::CaseInsensitive)
                     || text.contains(QLatin1String("AAAAABQ"), Qt::CaseInsensitive))
                    && text.contains(writes))
                    return true;
            }
        return false;
    default:
        return false;
    }
}

} // namespace

quint64 SessionCacheEpoch() { return g_sessionEpoch; }
void ForgetSessionCaches() { ++g_sessionEpoch; }

TSocketConnection::TSocketConnection(QObject* parent, const QString& name) : QObject(parent)
{
    if (!name.isEmpty())
        setObjectName(name);
}

// Defined here because the header only forward-declares wire::Socket, and the unique_ptr needs the
// complete type to destroy it.
TSocketConnection::~TSocketConnection() = default;

bool TSocketConnection::Connected() const { return m_socket && m_socket->isOpen(); }

// Tests the link without sending anything or blocking, and without changing state: a true result
// leaves the socket open until Close() or Open() is called.
bool TSocketConnection::PeerClosed() const
{
    if (!Connected())
        return false;
    // Between calls the server sends nothing: a readable socket means it closed the connection.
    pollfd p{m_socket->fd(), POLLIN, 0};
    // With a timeout of zero poll returns at once; 0 means nothing is pending and a negative value
    // that poll itself failed, and neither is taken as a closed peer.
    if (::poll(&p, 1, 0) <= 0)
        return false;
    // poll reports these three conditions even though only POLLIN was asked for.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    char c;
    // MSG_PEEK leaves the byte in the queue, so the framing of a later read is not disturbed.
    const ssize_t n = ::recv(m_socket->fd(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
    // A result of 0 is the peer's orderly shutdown. The three excluded errno values mean only that
    // no byte could be read just now, and a waiting byte (n == 1) counts as still open.
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

// Also the common way out of transport failures, and harmless when nothing is open. m_nextId is
// left alone, so ids go on rising across a reconnect and are not reused.
void TSocketConnection::Close()
{
    ForgetFetchBehind();
    // ForgetFetchBehind() keeps these answers on purpose, so they have to be cleared separately
    // here.
    m_answeredAhead.clear();
    ForgetSessionCaches();
    if (m_socket)
        m_socket->close();
    m_socket.reset();
}

void TSocketConnection::Open()
{
    // Any earlier connection is gone even if the new one then fails.
    Close();
    // The socket stays local until the greeting has been checked; a throw on the way destroys it
    // and leaves Connected() false.
    auto s = std::make_unique<wire::Socket>();
    QString err;
    const QString target = Address.isEmpty() ? Host : Address;
    if (!s->connectTo(target, quint16(Port), ConnectTimeoutMs, &err))
        throw EServerError(err, true);
    if (!s->sendFrame(wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("Merxdesk")}), &err))
        throw EServerError(err, true);
    QByteArray body;
    if (s->readFrame(body, 4096, ConnectTimeoutMs) != wire::Socket::Read::Ok)
        throw EServerError(QStringLiteral("the server did not answer the greeting"), true);
    try {
        const wire::Message m = wire::decode(body);
        if (m.kind == wire::Kind::Fault)   // the server refuses, and says why (too many connections)
            throw EServerError(m.fault.text, true);
        if (m.kind != wire::Kind::Hello || m.hello.protocol != wire::kProtocolVersion)
            throw EServerError(QStringLiteral("not a server of this protocol"), true);
    } catch (const wire::ProtocolError& e) {
        throw EServerError(QString::fromUtf8(e.what()), true);
    }
    m_socket = std::move(s);
    // Close() already moved the counter on; moving it again outdates whatever was cached between
    // that and the new connection.
    ForgetSessionCaches();
}

std::vector<TSocketConnection::Answer> TSocketConnection::CallEach(int disp, const QList<QVariantList>& calls, const QList<int>& refs)
{
    // Unanswered calls at most: their frames and answers stay well inside the sockets' buffers.
    constexpr qsizetype kInFlight = 32;
    for (const QVariantList& args : calls)
        if (changesSessionCaches(disp, args)) {
            ForgetSessionCaches();
            break;
        }
    // Rows or answers held from earlier calls lose their place in the order once this run is sent,
    // and requests waiting for the next call are dropped as well, even when calls is empty.
    ForgetFetchBehind();
    m_answeredAhead.clear();
    std::vector<QByteArray> frames;
    frames.reserve(size_t(calls.size()));
    // The ids of a run are consecutive, so the answer at index got must carry firstId + got.
    const qint64 firstId = m_nextId;
    for (const QVariantList& args : calls) {
        wire::Call c;
        c.id = m_nextId++;
        c.disp = disp;
        c.args = args;
        c.refs = refs;
        try {
            // All calls are encoded before the first is sent, so an argument that cannot be
            // encoded stops the run with nothing on the wire; the ids are then given back.
            frames.push_back(wire::encode(c));
        } catch (const wire::ProtocolError& e) {
            m_nextId = firstId;
            throw EServerError(QString::fromUtf8(e.what()), false);
        }
    }
    std::vector<Answer> out(size_t(calls.size()));
    qsizetype sent = 0;
    QByteArray body;
    for (qsizetype got = 0; got < calls.size(); ++got) {
        // Sent in runs, each in one write, once half of those in flight are answered: the
        // server then reads a run in one receive and answers it in one write.
        if (sent < calls.size() && sent - got <= kInFlight / 2) {
            // With 100 calls, got = 0 sends calls 0 to 31. At got = 16 there are 32 - 16 = 16
            // unanswered, so upTo becomes 48 and 16 more go out; at got = 32 the next 16 follow.
            // The number unanswered never exceeds 32.
            const qsizetype upTo = std::min<qsizetype>(calls.size(), got + kInFlight);
            sendEach(frames.data() + sent, upTo - sent);
            sent = upTo;
        }
        const wire::Message m = readMessage(body);
        Answer& a = out[size_t(got)];
        // A fault fills only its own slot; the loop goes on, because the calls behind it are
        // already sent and will be answered too.
        if (m.kind == wire::Kind::Fault) {
            a.fault = m.fault.text;
            continue;
        }
        // Once one answer is out of step, none of those after it can be paired with their calls,
        // so the connection is given up.
        if (m.kind != wire::Kind::Answer || m.answer.id != firstId + got || m.answer.args.size() != calls[got].size()) {
            Close();
            throw EServerError(QStringLiteral("the server's answer does not match the call"), true);
        }
        a.args = m.answer.args;
        a.ret = m.answer.ret.value_or(QVariant());
    }
    return out;
}

wire::Message TSocketConnection::readMessage(QByteArray& body)
{
    readAnswer(body, 0);
    try {
        return wire::decode(body);
    } catch (const wire::ProtocolError& e) {
        Close();
        throw EServerError(QStringLiteral("bad answer from the server: %1").arg(QString::fromUtf8(e.what())), true);
    }
}

void TSocketConnection::sendEach(const QByteArray* frames, qsizetype count)
{
    if (!Connected())
        throw EServerError(QStringLiteral("not connected to the server"), true);
    QString err;
    if (!m_socket->sendFrames(frames, count, &err)) {
        // A failed write may have left part of a frame on the wire, after which the server could
        // not find the start of the next one.
        Close();
        throw EServerError(err, true);
    }
}

void TSocketConnection::send(const QByteArray& frame)
{
    if (!Connected())
        throw EServerError(QStringLiteral("not connected to the server"), true);
    QString err;
    if (!m_socket->sendFrame(frame, &err)) {
        Close();
        throw EServerError(err, true);
    }
}

// Uses m_socket unchecked: call it only after a successful send() or sendEach(), with an answer
// still due.
void TSocketConnection::readAnswer(QByteArray& body, qsizetype keep)
{
    const auto r = m_socket->readFrameAfter(body, keep, wire::kDefaultMaxFrame, CallTimeoutMs);
    if (r != wire::Socket::Read::Ok) {
        // A timeout closes the connection too, since the late answer would otherwise be read as
        // the answer to the next request.
        Close();
        throw EServerError(r == wire::Socket::Read::TimedOut ? QStringLiteral("the server did not answer in time")
                                                              : QStringLiteral("the connection to the server was lost"),
                           true);
    }
}

QVariantList TSocketConnection::Call(int disp, const QString& name, const QVariantList& args, std::optional<QVariant>* ret,
                                     const QList<int>* refs)
{
    // Done before sending, so the caches count as outdated even if the call then fails.
    if (changesSessionCaches(disp, args))
        ForgetSessionCaches();
    // Rows fetched behind the previous call can be taken only by a FetchPacket() that comes before
    // any further call.
    m_fetchedBehind.reset();
    // The request is for the next call alone, whichever it is.
    std::optional<BehindFetch> behind = std::exchange(m_behind, std::nullopt);
    // Dispatch number 0 stands for a call by name, which never carries a fetch behind it.
    if (behind && (behind->disp != disp || disp == 0))
        behind.reset();
    // The call answered ahead, when it is the one asked now with the fetch it was asked with.
    if (!m_answeredAhead.empty()) {
        AnsweredAhead& a = m_answeredAhead.front();
        // Everything that shaped the earlier request must be equal, including refs, which decide
        // which arguments come back. Without a fetch request the call still matches, and the rows
        // that came with it are dropped.
        const bool same = name.isEmpty() && a.call.disp == disp && a.call.args == args && a.call.refs == (refs ? *refs : QList<int>())
            && (!behind || (behind->provider == a.call.fetch.provider && behind->maxRows == a.call.fetch.maxRows));
        if (same) {
            AnsweredAhead taken = std::move(a);
            m_answeredAhead.pop_front();
            // Nothing is sent for this call, so requests meant to travel behind it have no frame
            // to follow and are dropped.
            m_ahead.clear();
            if (!taken.fault.isEmpty())
                throw EServerError(taken.fault, false);
            // Puts the rows where the next FetchPacket() looks, just as if they had been fetched
            // behind this call. That fetch leaves m_answeredAhead alone, so a whole chain of
            // look-ups can be taken one after another.
            if (behind)
                m_fetchedBehind = std::move(taken.rows);
            if (ret)
                *ret = taken.ret;
            return taken.args;
        }
        // The answers are good only in the order asked, so one mismatch discards them all and the
        // call goes to the server.
        m_answeredAhead.clear();
    }
    std::vector<AheadCall> ahead = std::exchange(m_ahead, {});
    if (m_aheadDisp != disp || disp == 0)
        ahead.clear();
    wire::Call c;
    c.id = m_nextId++;
    c.disp = disp;
    c.name = name;
    c.args = args;
    if (refs)
        c.refs = *refs;
    QByteArray frame;
    try {
        frame = wire::encode(c);
    } catch (const wire::ProtocolError& e) {
        throw EServerError(QString::fromUtf8(e.what()), false);
    }
    std::optional<wire::Fetch> fetch;
    // The calls asked ahead, each followed by its fetch, go in the same write.
    std::vector<std::pair<wire::Call, wire::Fetch>> aheadFrames;
    if (behind || !ahead.empty()) {
        // If the call has id 7, its fetch gets 8, the first call ahead 9 and that call's fetch 10.
        // The answers are read below in this same order.
        std::vector<QByteArray> frames{frame};
        if (behind) {
            fetch = fetchOf(behind->provider, behind->maxRows, false);
            frames.push_back(wire::encode(*fetch));
        }
        for (const AheadCall& a : ahead) {
            wire::Call ac;
            ac.id = m_nextId++;
            ac.disp = a.disp;
            ac.args = a.args;
            ac.refs = a.refs;
            const wire::Fetch af = fetchOf(a.fetch.provider, a.fetch.maxRows, false);
            try {
                QByteArray callFrame = wire::encode(ac);
                frames.push_back(std::move(callFrame));
            } catch (const wire::ProtocolError&) {
                // Stopping here, not skipping one, keeps aheadFrames[k] in line with ahead[k]. The
                // pairs already queued are still sent, and the calls left out are simply asked
                // when the caller makes them.
                break;
            }
            frames.push_back(wire::encode(af));
            aheadFrames.emplace_back(std::move(ac), af);
        }
        sendEach(frames.data(), qsizetype(frames.size()));
    } else {
        send(frame);
    }
    QByteArray body;
    const wire::Message m = readMessage(body);
    if (fetch) {
        // The fetch is answered whatever the call's answer was: read before anything else is
        // asked, kept for the FetchPacket it stands for.
        FetchedBehind kept;
        kept.provider = fetch->provider;
        kept.maxRows = behind->maxRows;
        // A fault of the fetch must not spoil the call's own answer, so it is stored and thrown by
        // the FetchPacket() that takes it. A transport error has already closed the connection and
        // is passed on.
        try {
            kept.rows = readFetchAnswer(*fetch, &kept.more);
        } catch (const EServerError& e) {
            if (e.Transport)
                throw;
            kept.fault = e.Text;
        }
        // Rows that came behind a refused call are read off the socket but not kept.
        if (m.kind != wire::Kind::Fault)
            m_fetchedBehind = std::move(kept);
    }
    // Every call sent ahead is answered, fault or not, before anything else is asked.
    for (size_t k = 0; k < aheadFrames.size(); ++k) {
        const auto& [ac, af] = aheadFrames[k];
        AnsweredAhead a;
        a.call = ahead[k];
        QByteArray aheadBody;
        const wire::Message am = readMessage(aheadBody);
        if (am.kind == wire::Kind::Fault) {
            // Call() later tells a refused call by a non-empty text, so an empty one is replaced
            // or the refusal would pass for success.
            a.fault = am.fault.text.isEmpty() ? QStringLiteral("the server refused the call") : am.fault.text;
        } else if (am.kind != wire::Kind::Answer || am.answer.id != ac.id || am.answer.args.size() != ac.args.size()) {
            Close();
            throw EServerError(QStringLiteral("the server's answer does not match the call"), true);
        } else {
            a.args = am.answer.args;
            a.ret = am.answer.ret;
        }
        a.rows.provider = af.provider;
        a.rows.maxRows = a.call.fetch.maxRows;
        try {
            a.rows.rows = readFetchAnswer(af, &a.rows.more);
        } catch (const EServerError& e) {
            if (e.Transport)
                throw;
            a.rows.fault = e.Text;
        }
        m_answeredAhead.push_back(std::move(a));
    }
    // Thrown only now, when every frame sent with the call has been answered, so the connection
    // stays usable after a fault. Answers obtained ahead are kept even then.
    if (m.kind == wire::Kind::Fault)
        throw EServerError(m.fault.text, false);
    if (m.kind != wire::Kind::Answer || m.answer.id != c.id || m.answer.args.size() != args.size()) {
        Close();
        throw EServerError(QStringLiteral("the server's answer does not match the call"), true);
    }
    if (ret)
        *ret = m.answer.ret;
    return m.answer.args;
}

void TSocketConnection::FetchBehindNextCall(int disp, const QString& provider, int maxRows)
{
    m_behind = BehindFetch{disp, provider, maxRows};
}

void TSocketConnection::CallAheadBehindNextCall(int disp, int aheadDisp, const QVariantList& args, const QList<int>& refs,
                                                 const QString& provider, int maxRows)
{
    // A call that changes what the session holds is never sent before the caller asks for it.
    if (disp == 0 || aheadDisp == 0 || changesSessionCaches(aheadDisp, args))
        return;
    // All waiting requests hang on one method; asking for another one drops those collected so
    // far.
    if (!m_ahead.empty() && m_aheadDisp != disp)
        m_ahead.clear();
    m_aheadDisp = disp;
    m_ahead.push_back(AheadCall{aheadDisp, args, refs, BehindFetch{aheadDisp, provider, maxRows}});
}

void TSocketConnection::ForgetFetchBehind()
{
    m_behind.reset();
    m_fetchedBehind.reset();
    m_ahead.clear();
}

wire::Fetch TSocketConnection::fetchOf(const QString& provider, int maxRows, bool next)
{
    // Fetches draw ids from the same counter as calls, so no two requests on the connection share
    // one.
    wire::Fetch f{m_nextId++, provider, maxRows, next};
    // Every row comes in parts: each is decoded while the server steps the next, and each stays
    // in the buffer it was received in.
    f.parts = maxRows <= 0;
    return f;
}

wire::PacketData TSocketConnection::FetchPacket(const QString& provider, int maxRows, bool next, bool* more)
{
    m_behind.reset();
    m_ahead.clear();
    // The exchange empties m_fetchedBehind whether or not it fits, so kept rows get a single
    // chance. Rows kept for maxRows 0 do not serve a request for 50, nor one with next set.
    if (std::optional<FetchedBehind> kept = std::exchange(m_fetchedBehind, std::nullopt);
        kept && !next && kept->provider == provider && kept->maxRows == maxRows) {
        if (!kept->fault.isEmpty())
            throw EServerError(kept->fault, false);
        if (more)
            *more = kept->more;
        return std::move(kept->rows);
    }
    // Any other fetch breaks the order the calls answered ahead were asked in.
    m_answeredAhead.clear();
    const wire::Fetch f = fetchOf(provider, maxRows, next);
    send(wire::encode(f));
    return readFetchAnswer(f, more);
}

wire::PacketData TSocketConnection::readFetchAnswer(const wire::Fetch& f, bool* more)
{
    const qint64 id = f.id;
    wire::PacketData all;
    // Reads frames until one is not marked as a part. With two parts and a final frame, the first
    // packet becomes the result, the other two are appended to it, and *more keeps the value of
    // the last.
    for (bool first = true;; first = false) {
        QByteArray frame;
        readAnswer(frame, 0);
        bool part = false;
        try {
            qsizetype packetAt = -1;
            const wire::Message m = wire::decodeHead(frame, 0, &packetAt);
            if (m.kind == wire::Kind::Fault) {
                // The answer ends with it; rows of earlier parts are not a result.
                throw EServerError(m.fault.text, false);
            }
            // A part is accepted only if the fetch allowed parts. The error thrown here is caught
            // below, which closes the connection; the fault thrown above is of another type and
            // passes through with the connection left open.
            if (m.kind != wire::Kind::Packet || m.packet.id != id || packetAt < 0 || (m.packet.part && !f.parts))
                throw wire::ProtocolError("answer does not match the fetch");
            if (more)
                *more = m.packet.more;
            part = m.packet.part;
            wire::PacketData d = wire::decodePacketAt(frame, packetAt);
            if (first)
                all = std::move(d);
            else
                wire::appendRows(all, std::move(d));
        } catch (const wire::ProtocolError& e) {
            Close();
            throw EServerError(QStringLiteral("bad data packet from the server: %1").arg(QString::fromUtf8(e.what())), true);
        }
        if (!part)
            return all;
    }
}

std::vector<TSocketConnection::Answer> TAppServerIntf::InvokeEach(int disp, const QList<QVariantList>& calls, const QList<int>& refs)
{
    if (!Connection)
        throw EServerError(QStringLiteral("no server interface"), true);
    // Every list is checked before the first call goes out, so one wrong count stops the whole
    // run.
    for (const QVariantList& args : calls)
        checkArgumentCount(disp, int(args.size()));
    return Connection->CallEach(disp, calls, refs);
}

void TAppServerIntf::checkArgumentCount(int disp, int argc)
{
    const int expected = disp::argcOf(disp);
    // A negative count marks a number the dispatch list does not know. Both refusals are raised as
    // non-transport errors, since the connection has not been touched.
    if (expected < 0)
        throw EServerError(QStringLiteral("no server method has dispatch number %1").arg(disp), false);
    if (argc != expected)
        throw EServerError(QStringLiteral("server method %1 (%2) takes %3 arguments, the call passed %4")
                               .arg(disp::nameOf(disp))
                               .arg(disp)
                               .arg(expected)
                               .arg(argc),
                           false);
}
