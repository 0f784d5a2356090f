#pragma once
// A loopback TCP proxy between a client under test and a server, running in its own thread, that
// can cut connections: all of them now, or the one that sends a given byte sequence (the cut
// comes before those bytes reach the server; what was sent before them arrives). Connections
// made after a cut pass again.
#include <QByteArray>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace testkit {

class TcpProxy
{
public:
    explicit TcpProxy(quint16 targetPort);
    ~TcpProxy();
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    quint16 port() const { return m_port; }
    // The next connection whose client sends Pattern is cut there, once.
    void cutWhenSent(const QByteArray& Pattern);
    // Whether a cutWhenSent has happened.
    bool hasCut() const { return m_cut; }
    // Drops every connection open now.
    void cutAll();
    // Bytes the clients have sent through the proxy so far.
    qint64 bytesFromClients() const { return m_fromClients; }

private:
    void run();
    quint16 m_target;
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cutAll{false};
    std::atomic<bool> m_cut{false};
    std::atomic<qint64> m_fromClients{0};
    std::mutex m_mutex;
    QByteArray m_pattern;
    std::thread m_thread;
};

} // namespace testkit
