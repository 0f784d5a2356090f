#pragma once
// Blocking TCP sockets that carry frames: a 4-byte big-endian length and the body.
#include <QByteArray>
#include <QString>

namespace wire {

class Socket
{
public:
    Socket() = default;
    explicit Socket(int fd);
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    Socket& operator=(Socket&& o) noexcept
    {
        if (this != &o) {
            close();
            m_fd = o.m_fd;
            o.m_fd = -1;
        }
        return *this;
    }

    bool connectTo(const QString& host, quint16 port, int timeoutMs, QString* error);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }

    bool sendFrame(const QByteArray& body, QString* error = nullptr);

    enum class Read { Ok, Closed, TimedOut, TooLarge, Error };
    // timeoutMs < 0 waits as long as it takes.
    Read readFrame(QByteArray& body, quint32 maxSize, int timeoutMs);

    // Raw bytes, for tests that send what no well-behaved peer would.
    bool sendRaw(const QByteArray& bytes);

private:
    bool waitReadable(int timeoutMs);
    Read readExact(char* p, qsizetype n, int timeoutMs);
    int m_fd = -1;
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
