/*
 * Relays bytes between clients and a server on the loopback address, with one Pair of sockets for
 * each accepted client, from a single poll() loop in a thread of its own. The loop owns the pairs
 * and closes them; other threads only set a flag or the pattern and, where the loop must act at
 * once, write a byte to the m_wake pipe that poll() also watches. The constructor opens the
 * listener and the pipe before it starts the thread, and the destructor joins the thread before it
 * closes them.
 */
#include "TcpProxy.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testkit {
namespace {

struct Pair
{
    int client = -1, server = -1;
    QByteArray tail;   // the last bytes the client sent, for a pattern split over two reads
};

// The -1 marks a closed pair: run() erases by it, and a second call closes nothing.
void closePair(Pair& p)
{
    if (p.client >= 0)
        ::close(p.client);
    if (p.server >= 0)
        ::close(p.server);
    p.client = p.server = -1;
}

bool sendAll(int fd, const char* data, ssize_t n)
{
    // send() may take fewer bytes than it is offered, so the rest is offered again. MSG_NOSIGNAL
    // turns a peer that has gone into a failed call instead of a SIGPIPE, which would end the test
    // program.
    while (n > 0) {
        const ssize_t w = ::send(fd, data, size_t(n), MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        data += w;
        n -= w;
    }
    return true;
}

int connectLoopback(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

} // namespace

TcpProxy::TcpProxy(quint16 targetPort) : m_target(targetPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so bind() picks a free port; getsockname() then writes the chosen one back
    // into a, where m_port is read from.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0
        || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0 || ::pipe(m_wake) != 0)
        throw std::runtime_error("the test proxy cannot listen");
    m_port = ntohs(a.sin_port);
    m_thread = std::thread([this] { run(); });
}

TcpProxy::~TcpProxy()
{
    // Set before the byte is written, so that the woken loop finds it; poll() has no timeout and
    // would otherwise sleep on.
    m_stop = true;
    const char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TcpProxy::cutWhenSent(const QByteArray& Pattern)
{
    std::lock_guard lock(m_mutex);
    m_pattern = Pattern;
    m_cut = false;
}

void TcpProxy::cutAll()
{
    m_cutAll = true;
    const char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    // The loop clears the flag after it has closed the pairs, so on return those connections are
    // gone.
    while (m_cutAll)
        std::this_thread::yield();
}

void TcpProxy::run()
{
    std::vector<Pair> pairs;
    char buf[65536];
    while (!m_stop) {
        // Handled before the poll list is built, so that no closed descriptor gets into it.
        if (m_cutAll) {
            for (Pair& p : pairs)
                closePair(p);
            pairs.clear();
            m_cutAll = false;
        }
        // The listener is entry 0 and the wake pipe entry 1; the first pair then takes entries 2
        // and 3, the next one 4 and 5, client before server.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const Pair& p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0)
            continue;
        if (fds[1].revents) {
            char c[16];
            (void)!::read(m_wake[0], c, sizeof c);
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            const int server = client >= 0 ? connectLoopback(m_target) : -1;
            // A client whose server cannot be reached is closed at once and sees a dropped
            // connection.
            if (server >= 0)
                pairs.push_back({client, server, {}});
            else if (client >= 0)
                ::close(client);
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            Pair& p = pairs[i];
            const short cr = fds[2 + 2 * i].revents, sr = fds[3 + 2 * i].revents;
            bool alive = true;
            if (cr & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
                if (n <= 0) {
                    alive = false;
                } else {
                    // A copy taken under the lock, so that cutWhenSent() is not held up while the
                    // bytes are searched and sent.
                    QByteArray pattern;
                    {
                        std::lock_guard lock(m_mutex);
                        pattern = m_pattern;
                    }
                    m_fromClients += n;
                    const QByteArray seen = p.tail + QByteArray(buf, int(n));
                    if (!pattern.isEmpty() && seen.contains(pattern)) {
                        {
                            std::lock_guard lock(m_mutex);
                            m_pattern.clear();
                        }
                        // What the client sent before the pattern still arrives: calls sent one
                        // behind the other without waiting share a write, and the ones before the
                        // cut reach the server as they would on a dropped line.
                        const qsizetype before = seen.indexOf(pattern) - p.tail.size();
                        // With a tail of 64 bytes and the pattern found at 70, the first 6 bytes
                        // of this read still go out. Found at 60, before is -4 and nothing is
                        // sent, as the pattern began in an earlier read.
                        if (before > 0)
                            sendAll(p.server, buf, ssize_t(before));
                        m_cut = true;
                        alive = false;
                    } else {
                        p.tail = seen.right(std::max<int>(int(pattern.size()), 64));
                        alive = sendAll(p.server, buf, n);
                    }
                }
            }
            if (alive && (sr & (POLLIN | POLLHUP | POLLERR))) {
                const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                // An end of stream from the server ends both directions; a half-closed connection
                // is not kept.
                alive = n > 0 && sendAll(p.client, buf, n);
            }
            if (!alive)
                closePair(p);
        }
        std::erase_if(pairs, [](const Pair& p) { return p.client < 0; });
    }
    for (Pair& p : pairs)
        closePair(p);
}

} // namespace testkit
