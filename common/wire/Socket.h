#pragma once
// Blocking TCP sockets that carry frames: a 4-byte big-endian length and the body.
#include <QByteArray>
#include <QString>
#include <memory>

struct iovec;

namespace wire {

class Socket
{
public:
    Socket() = default;
    explicit Socket(int fd);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& o) noexcept
        : m_fd(o.m_fd), m_in(std::move(o.m_in)), m_inPos(o.m_inPos), m_inEnd(o.m_inEnd), m_rcvTimeoutMs(o.m_rcvTimeoutMs)
    {
        o.m_fd = -1;
        o.m_inPos = o.m_inEnd = 0;
    }
    Socket& operator=(Socket&& o) noexcept
    {
        if (this != &o) {
            close();
            m_fd = o.m_fd;
            m_in = std::move(o.m_in);
            m_inPos = o.m_inPos;
            m_inEnd = o.m_inEnd;
            m_rcvTimeoutMs = o.m_rcvTimeoutMs;
            o.m_fd = -1;
            o.m_inPos = o.m_inEnd = 0;
        }
        return *this;
    }

    bool connectTo(const QString& host, quint16 port, int timeoutMs, QString* error);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    // A body of 4 GiB or more cannot be framed: refused before anything is written.
    bool sendFrame(const QByteArray& body, QString* error = nullptr);
    // A frame whose body is `head` followed by `tail`, sent without joining them first.
    bool sendFrame(const QByteArray& head, const QByteArray& tail, QString* error = nullptr);
    // Frames of the bodies [first, first + count), in order, gathered into as few writes as the
    // system allows: the peer gets them in one receive where one would otherwise be made per
    // frame, and the loopback's per-send work is paid once.
    bool sendFrames(const QByteArray* first, qsizetype count, QString* error = nullptr);

    enum class Read { Ok, Closed, TimedOut, TooLarge, Error };
    // timeoutMs < 0 waits as long as it takes. The body grows only as its bytes arrive, so a
    // length alone never makes the reader allocate.
    Read readFrame(QByteArray& body, quint32 maxSize, int timeoutMs);
    // The same, keeping the first `keep` bytes of body: the frame's body is read in behind them.
    Read readFrameAfter(QByteArray& body, qsizetype keep, quint32 maxSize, int timeoutMs);
    // The same with absolute limits (milliseconds on the steady clock, see nowMs): the first
    // byte must come by firstByteBy, the whole frame by frameBy (a deadline counted from that
    // first byte when frameMs >= 0). A trickling peer cannot hold the reader past them.
    Read readFrameBy(QByteArray& body, quint32 maxSize, qint64 firstByteBy, int frameMs);
    static qint64 nowMs();
    // Whether bytes are there to read, or come within timeoutMs (without reading them).
    bool waitForInput(int timeoutMs) { return m_inPos < m_inEnd || waitReadable(timeoutMs); }
    // Whether a whole frame (its length and body) has already been received and waits to be
    // read: reading it then needs no system call and cannot wait for the peer.
    bool hasFrameReceived() const;
    // Whether the peer has hung up (without reading anything).
    bool peerClosed() const;
    // The peer's address as text; empty when unknown.
    QString peerAddress() const;

    // Raw bytes, for tests that send what no well-behaved peer would.
    bool sendRaw(const QByteArray& bytes);

private:
    bool waitReadable(int timeoutMs);
    bool sendAll(::iovec* iov, int count);
    Read readExact(char* p, qsizetype n, int timeoutMs, qint64 deadline = -1);
    Read readBody(QByteArray& body, qsizetype keep, quint32 n, int timeoutMs, qint64 deadline);
    int m_fd = -1;
    // Bytes received but not yet read: a small frame's length and body come in one receive.
    std::unique_ptr<char[]> m_in;
    qsizetype m_inPos = 0, m_inEnd = 0;
    // The receive timeout set on the socket: -1 not known, 0 none (wait as long as it takes).
    int m_rcvTimeoutMs = -1;
    void setReceiveTimeout(int ms);
};

class Listener
{
public:
    ~Listener();
    // address empty = loopback only; "0.0.0.0" or "::" = every interface. port 0 = any free port.
    bool listen(const QString& address, quint16 port, QString* error);
    quint16 port() const { return m_port; }
    // Waits for a connection; -1 when the listener was closed.
    int accept();
    void close();

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace wire
