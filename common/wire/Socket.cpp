/*
 * Opens, accepts and reads or writes blocking TCP connections that carry frames. Sending puts a
 * 4-byte big-endian length in front of the body and gathers both into one write, which sendAll
 * carries on until nothing is left. Reading goes through readExact, which empties a small receive
 * buffer before asking the system for more, and readBody grows the target as bytes arrive. The
 * buffer positions and the remembered receive timeout belong to the current connection, so close
 * resets them. A listener hands out plain descriptors, which a Socket can then take over.
 */
#include "Socket.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <vector>

namespace wire {

namespace {
// The body's first step; each further one is as large as what has already come.
constexpr qsizetype kReadStep = 1 << 20;
// What one receive takes in ahead of the reader; a larger read goes straight to its target.
constexpr qsizetype kInBuffer = 16 * 1024;
} // namespace

// Deadlines are counted on the steady clock, so setting the system's time neither shortens nor
// stretches a wait.
qint64 Socket::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Takes over the descriptor: the destructor closes it.
Socket::Socket(int fd) : m_fd(fd)
{
    // Without TCP_NODELAY a small frame could be held back until the peer has acknowledged an
    // earlier one.
    int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Socket::~Socket() { close(); }

// May be called repeatedly: the descriptor is -1 after the first call.
void Socket::close()
{
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        m_fd = -1;
    }
    // Bytes left over from this connection must not be read as the start of the next one's first
    // frame.
    m_inPos = m_inEnd = 0;
    // A new descriptor has its own receive timeout, so the remembered one no longer holds.
    m_rcvTimeoutMs = -1;
}

// Tries the resolved addresses in turn and keeps the first that answers. The timeout covers each
// address by itself, and not the name lookup: two silent addresses at 3000 ms take about six
// seconds. On failure the error names the last address's reason.
bool Socket::connectTo(const QString& host, quint16 port, int timeoutMs, QString* error)
{
    close();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    const QByteArray h = host.toUtf8();
    const QByteArray p = QByteArray::number(port);
    if (int rc = ::getaddrinfo(h.constData(), p.constData(), &hints, &res); rc != 0) {
        if (error)
            *error = QStringLiteral("cannot resolve %1: %2").arg(host, QString::fromUtf8(gai_strerror(rc)));
        return false;
    }
    QString last = QStringLiteral("no address");
    for (addrinfo* ai = res; ai; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // Non-blocking for the connect alone, so that poll can bound the wait; the old flags are
        // kept to be put back.
        int flags = ::fcntl(fd, F_GETFL, 0);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int rc = ::connect(fd, ai->ai_addr, ai->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd pfd{fd, POLLOUT, 0};
            rc = ::poll(&pfd, 1, timeoutMs);
            if (rc == 1) {
                // A writable socket only says the attempt has ended; SO_ERROR says whether it
                // succeeded.
                int err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
                rc = err == 0 ? 0 : -1;
                // Put into errno because the message below is made from there, as for a connect
                // that fails at once.
                errno = err;
            } else {
                errno = rc == 0 ? ETIMEDOUT : errno;
                rc = -1;
            }
        }
        // The reads and writes of this class expect a blocking socket, so the flags go back first.
        // The move assignment leaves the temporary without a descriptor, so its destructor closes
        // nothing.
        if (rc == 0) {
            ::fcntl(fd, F_SETFL, flags);
            ::freeaddrinfo(res);
            *this = Socket(fd);
            return true;
        }
        // Read before the close below, which may change errno.
        last = QString::fromUtf8(std::strerror(errno));
        ::close(fd);
    }
    ::freeaddrinfo(res);
    if (error)
        *error = QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(last);
    return false;
}

// Sends the bytes without a length in front. A failure part way leaves what was already sent with
// the peer.
bool Socket::sendRaw(const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        ssize_t n = ::send(m_fd, p, size_t(left), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Writes the parts in order until all are out. The array is used up on the way: its entries are
// moved forward and shortened, so a caller has to fill it again before another call.
bool Socket::sendAll(iovec* iov, int count)
{
    while (count > 0) {
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = size_t(count);
        // MSG_NOSIGNAL makes a connection the peer has closed an error return here instead of a
        // SIGPIPE that would end the process.
        ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Past what went out; a partial write goes on from inside the part it stopped in.
        while (count > 0 && size_t(n) >= iov->iov_len) {
            n -= ssize_t(iov->iov_len);
            ++iov;
            --count;
        }
        // With parts of 4 and 100 bytes and 50 written, the first part is passed, 46 remain of n,
        // and the second goes on at its byte 46 with 54 to send.
        if (count > 0) {
            iov->iov_base = static_cast<char*>(iov->iov_base) + n;
            iov->iov_len -= size_t(n);
        }
    }
    return true;
}

bool Socket::sendFrame(const QByteArray& body, QString* error)
{
    return sendFrame(body, QByteArray(), error);
}

bool Socket::sendFrame(const QByteArray& head, const QByteArray& tail, QString* error)
{
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
    // Added up in 64 bits, so that two large halves cannot wrap round to a small length.
    const quint64 size = quint64(head.size()) + quint64(tail.size());
    if (size > quint64(0xffffffffu)) {
        if (error)
            *error = QStringLiteral("frame too large");
        return false;
    }
    const quint32 n = quint32(size);
    char len[4] = {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    // One gathered write: a small frame leaves in one segment, a large one is not copied.
    iovec iov[3] = {{len, 4},
                    {const_cast<char*>(head.constData()), size_t(head.size())},
                    {const_cast<char*>(tail.constData()), size_t(tail.size())}};
    // Without a tail the third part is left out rather than sent as an empty one.
    const bool ok = sendAll(iov, tail.isEmpty() ? 2 : 3);
    if (!ok && error)
        *error = QStringLiteral("send failed: %1").arg(QString::fromUtf8(std::strerror(errno)));
    return ok;
}

// Sends the frames in batches. The size check runs while a batch is being filled, so an oversized
// body stops that whole batch, while the batches before it have already gone out as complete
// frames.
bool Socket::sendFrames(const QByteArray* first, qsizetype count, QString* error)
{
    if (m_fd < 0) {
        if (error)
            *error = QStringLiteral("not connected");
        return false;
    }
    // Two parts a frame (its length and its body); a run larger than one write takes goes in
    // several.
    constexpr qsizetype kFramesPerWrite = 256;
    // Sized for the largest batch and never resized, because the iovec entries point into it. 600
    // frames need 1024 length bytes and 512 entries, and go out as 256, 256 and 88.
    std::vector<char> lengths(size_t(std::min(count, kFramesPerWrite)) * 4);
    std::vector<iovec> iov(lengths.size() / 2);
    for (qsizetype at = 0; at < count; at += kFramesPerWrite) {
        const qsizetype n = std::min(count - at, kFramesPerWrite);
        for (qsizetype k = 0; k < n; ++k) {
            const QByteArray& body = first[at + k];
            if (quint64(body.size()) > quint64(0xffffffffu)) {
                if (error)
                    *error = QStringLiteral("frame too large");
                return false;
            }
            const quint32 len = quint32(body.size());
            char* l = lengths.data() + 4 * k;
            l[0] = char(len >> 24);
            l[1] = char(len >> 16);
            l[2] = char(len >> 8);
            l[3] = char(len);
            iov[size_t(2 * k)] = {l, 4};
            iov[size_t(2 * k + 1)] = {const_cast<char*>(body.constData()), size_t(body.size())};
        }
        if (!sendAll(iov.data(), int(2 * n))) {
            if (error)
                *error = QStringLiteral("send failed: %1").arg(QString::fromUtf8(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

// Looks at the receive buffer alone; bytes still held by the system do not count. With a length of
// 10, 14 buffered bytes give true and 13 give false. A frame that does not fit into kInBuffer with
// its length therefore never gives true.
bool Socket::hasFrameReceived() const
{
    const qsizetype have = m_inEnd - m_inPos;
    if (have < 4)
        return false;
    const auto* h = reinterpret_cast<const unsigned char*>(m_in.get() + m_inPos);
    const quint32 n = (quint32(h[0]) << 24) | (quint32(h[1]) << 16) | (quint32(h[2]) << 8) | quint32(h[3]);
    return qsizetype(n) <= have - 4;
}

// A hang-up or an error also counts as readable; the read that follows then reports which it was.
bool Socket::waitReadable(int timeoutMs)
{
    pollfd pfd{m_fd, POLLIN, 0};
    for (;;) {
        int rc = ::poll(&pfd, 1, timeoutMs);
        if (rc < 0 && errno == EINTR)
            continue;
        return rc > 0;
    }
}

// A negative limit is stored as 0, meaning none. With 3000 in force, asking for 2980 keeps it (up
// to 3026 is accepted), while asking for 2900 or 3100 sets it anew.
void Socket::setReceiveTimeout(int ms)
{
    // Set again only when the one in force would wait too short, or more than a sixty-fourth
    // too long: a connection waiting with the same limit call after call sets it once.
    if (ms < 0 ? m_rcvTimeoutMs == 0 : (m_rcvTimeoutMs >= ms && m_rcvTimeoutMs <= ms + ms / 64))
        return;
    // A timeval of zero tells the system to wait without limit, which is what a negative ms asks
    // for.
    timeval tv{};
    if (ms > 0) {
        tv.tv_sec = ms / 1000;
        tv.tv_usec = (ms % 1000) * 1000;
    }
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0)
        m_rcvTimeoutMs = ms < 0 ? 0 : ms;
    else
        m_rcvTimeoutMs = -1;
}

// Fills p with exactly n bytes, from the buffer first and then from the socket. Without a
// deadline, timeoutMs limits each receive and so starts again whenever bytes arrive; with one, the
// remaining time limits the whole read. Bytes already buffered are handed over even when the
// deadline has passed.
Socket::Read Socket::readExact(char* p, qsizetype n, int timeoutMs, qint64 deadline)
{
    while (n > 0) {
        if (m_inPos < m_inEnd) {
            const qsizetype take = std::min(n, m_inEnd - m_inPos);
            std::memcpy(p, m_in.get() + m_inPos, size_t(take));
            m_inPos += take;
            p += take;
            n -= take;
            continue;
        }
        int wait = timeoutMs;
        if (deadline >= 0) {
            const qint64 left = deadline - nowMs();
            if (left <= 0)
                return Read::TimedOut;
            // The shorter of the two limits counts: 5000 ms left and a timeout of 2000 wait 2000.
            // The cap keeps a far deadline within an int.
            wait = wait < 0 ? int(std::min<qint64>(left, 1 << 30)) : int(std::min<qint64>(left, wait));
        }
        // The wait is the socket's receive timeout rather than a poll before each receive: a
        // call's answer then costs one system call to read, not two.
        int flags = 0;
        // A wait of 0 cannot go through setReceiveTimeout, where zero would mean no limit.
        if (wait == 0)
            flags = MSG_DONTWAIT;
        else
            setReceiveTimeout(wait);
        // The buffer is empty at this point, so receiving straight into the target cannot overtake
        // earlier bytes.
        const bool direct = n >= kInBuffer;
        if (!direct && !m_in)
            m_in.reset(new char[kInBuffer]);
        ssize_t got = direct ? ::recv(m_fd, p, size_t(n), flags) : ::recv(m_fd, m_in.get(), size_t(kInBuffer), flags);
        if (got == 0)
            return Read::Closed;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (deadline >= 0)
                    continue;   // the deadline, checked again, says whether time is up
                return Read::TimedOut;
            }
            return Read::Error;
        }
        // The bytes went into the buffer; the next round copies out what is wanted and leaves the
        // rest for later reads.
        if (!direct) {
            m_inPos = 0;
            m_inEnd = got;
            continue;
        }
        p += got;
        n -= got;
    }
    return Read::Ok;
}

Socket::Read Socket::readFrame(QByteArray& body, quint32 maxSize, int timeoutMs)
{
    return readFrameAfter(body, 0, maxSize, timeoutMs);
}

// The first `keep` bytes must already be in body.
Socket::Read Socket::readFrameAfter(QByteArray& body, qsizetype keep, quint32 maxSize, int timeoutMs)
{
    if (m_fd < 0)
        return Read::Closed;
    unsigned char head[4];
    Read r = readExact(reinterpret_cast<char*>(head), 4, timeoutMs);
    if (r != Read::Ok)
        return r;
    const quint32 n = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | quint32(head[3]);
    // The length has been consumed but the body has not, so after TooLarge the stream no longer
    // stands at the start of a frame.
    if (n > maxSize)
        return Read::TooLarge;
    return readBody(body, keep, n, timeoutMs, -1);
}

// Reads n bytes in behind the kept ones. An empty frame receives nothing and leaves body at `keep`
// bytes.
Socket::Read Socket::readBody(QByteArray& body, qsizetype keep, quint32 n, int timeoutMs, qint64 deadline)
{
    // A buffer that is there already is reused (resize keeps its room), unless a large frame
    // left it far larger than this one needs.
    if (keep == 0 && body.capacity() > std::max<qsizetype>(4 * qsizetype(n), kReadStep))
        body.clear();
    // Frames read in behind each other: the room doubles, so many of them cost few moves.
    if (keep > 0 && body.capacity() < keep + qsizetype(n))
        body.reserve(std::max(keep + qsizetype(n), 2 * body.capacity()));
    body.resize(keep);
    qsizetype have = 0;
    while (have < qsizetype(n)) {
        // Doubling what has come (from one step on): the memory follows the bytes received, and
        // a large frame is not copied over and over.
        const qsizetype step = std::min<qsizetype>(qsizetype(n) - have, std::max(kReadStep, have));
        // A body of 5 MiB comes in steps of 1, 1, 2 and 1 MiB.
        body.resize(keep + have + step);
        const Read r = readExact(body.data() + keep + have, step, timeoutMs, deadline);
        if (r != Read::Ok) {
            // A failed read drops the whole buffer, including the bytes that were to be kept.
            body.clear();
            return r;
        }
        have += step;
    }
    return Read::Ok;
}

// The first byte is read by itself because the frame's own time starts with it. A negative
// firstByteBy sets no limit on that wait.
Socket::Read Socket::readFrameBy(QByteArray& body, quint32 maxSize, qint64 firstByteBy, int frameMs)
{
    if (m_fd < 0)
        return Read::Closed;
    unsigned char head[4];
    Read r = readExact(reinterpret_cast<char*>(head), 1, -1, firstByteBy);
    if (r != Read::Ok)
        return r;
    // With frameMs at 500 and the first byte in at 10000, the rest must be there by 10500. A
    // negative frameMs leaves the first limit in force for the whole frame.
    const qint64 frameBy = frameMs >= 0 ? nowMs() + frameMs : firstByteBy;
    r = readExact(reinterpret_cast<char*>(head) + 1, 3, -1, frameBy);
    if (r != Read::Ok)
        return r;
    const quint32 n = (quint32(head[0]) << 24) | (quint32(head[1]) << 16) | (quint32(head[2]) << 8) | quint32(head[3]);
    if (n > maxSize)
        return Read::TooLarge;
    return readBody(body, 0, n, -1, frameBy);
}

// Asks without waiting. Bytes received before the hang-up may still be unread when this gives
// true.
bool Socket::peerClosed() const
{
    if (m_fd < 0)
        return true;
    pollfd pfd{m_fd, POLLRDHUP, 0};
    return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

QString Socket::peerAddress() const
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (m_fd < 0 || ::getpeername(m_fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0)
        return {};
    char text[INET6_ADDRSTRLEN] = {};
    const void* a = ss.ss_family == AF_INET6 ? static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(&ss)->sin6_addr)
                                             : static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(&ss)->sin_addr);
    return ::inet_ntop(ss.ss_family, a, text, sizeof text) ? QString::fromLatin1(text) : QString();
}

Listener::~Listener() { close(); }

// Takes a numeric address, since AI_NUMERICHOST rules out a name lookup, and binds the first
// result.
bool Listener::listen(const QString& address, quint16 port, QString* error)
{
    const QString addr = address.isEmpty() ? QStringLiteral("127.0.0.1") : address;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
    addrinfo* res = nullptr;
    if (int rc = ::getaddrinfo(addr.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &res); rc != 0) {
        if (error)
            *error = QStringLiteral("bad listen address %1: %2").arg(addr, QString::fromUtf8(gai_strerror(rc)));
        return false;
    }
    int fd = ::socket(res->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Lets a restarted server bind its port again while old connections still linger in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (fd < 0 || ::bind(fd, res->ai_addr, res->ai_addrlen) != 0 || ::listen(fd, 128) != 0) {
        if (error)
            *error = QStringLiteral("cannot listen on %1:%2: %3").arg(addr).arg(port).arg(QString::fromUtf8(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        ::freeaddrinfo(res);
        return false;
    }
    ::freeaddrinfo(res);
    // Asked back from the system because with port 0 it is the system that picks the number.
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
    m_port = ss.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    m_fd = fd;
    return true;
}

// The descriptor returned belongs to the caller.
int Listener::accept()
{
    for (;;) {
        int fd = m_fd;
        if (fd < 0)
            return -1;
        int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c >= 0)
            return c;
        // These concern one connection or a passing shortage, not the listener. When descriptors
        // have run out the connection stays queued, so without the short sleep the loop would
        // spin.
        if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
            if (errno == EMFILE || errno == ENFILE)
                ::usleep(10000);
            continue;
        }
        return -1;
    }
}

void Listener::close()
{
    if (m_fd >= 0) {
        // m_fd is -1 before the shutdown ends a waiting accept, so a further round of its loop
        // finds no listener and returns -1.
        int fd = m_fd;
        m_fd = -1;
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
}

} // namespace wire
