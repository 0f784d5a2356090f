#pragma once
// The server: a listener and one thread per client connection, each with its own session and
// SQLite connections, so a slow or broken client never holds up the others.
#include "Checkpointer.h"
#include "ServerConfig.h"
#include <QHash>
#include <QString>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace wire { class Listener; class Socket; }

namespace tarvo {

class TarvoServer
{
public:
    explicit TarvoServer(ServerConfig cfg);
    ~TarvoServer();

    // Listens (address empty = loopback) and serves in background threads.
    bool start(const QString& address, quint16 port, QString* error);
    quint16 port() const;
    // Stops listening, closes every connection and waits for their threads.
    void stop();
    const ServerConfig& config() const { return m_cfg; }
    int connectionCount() const { return m_active.load(); }

private:
    struct Conn;
    void acceptLoop();
    void serve(Conn* c);
    void converse(Conn* c);
    void reap();

    ServerConfig m_cfg;
    std::unique_ptr<wire::Listener> m_listener;
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::list<std::unique_ptr<Conn>> m_conns;
    QHash<QString, int> m_perAddress;   // connections served, by the peer's address (under m_mutex)
    std::atomic<int> m_active{0};
    std::atomic<bool> m_stopping{false};
    // Folds the account sets' logs into their files for every session of this server.
    Checkpointer m_checkpointer;
};

} // namespace tarvo
