/*
 * Opens a pseudo-terminal pair and keeps both ends: bytes pass through the non-blocking master,
 * while the held slave gives access to the line settings. A failed open leaves both descriptors at
 * -1, and reads then come back empty and lineSettings fails.
 */
#include "PtyPair.h"

#include <QElapsedTimer>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testkit {

PtyPair::PtyPair(bool raw)
{
    char name[256] = {};
    int master = -1, slave = -1;
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return;
    termios t{};
    if (raw && tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    // read and write rely on this: on a blocking master, a call with no data or no room would wait
    // past their own loop checks.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    closeMaster();
    if (m_slave >= 0)
        ::close(m_slave);
}

QByteArray PtyPair::read(int count, int timeoutMs)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (m_master >= 0 && out.size() < count) {
        const int left = timeoutMs - int(t.elapsed());
        if (left <= 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left is worked out
        // afresh.
        if (::poll(&p, 1, left) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n > 0)
            out.append(buf, int(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            break;
    }
    return out;
}

QByteArray PtyPair::readAll(int quietMs)
{
    QByteArray out;
    for (;;) {
        // Only 1 MiB ends this read early, so it normally lasts its whole window; a window without
        // bytes ends the loop.
        const QByteArray part = read(1 << 20, quietMs);
        if (part.isEmpty())
            return out;
        out += part;
    }
}

bool PtyPair::write(const QByteArray& bytes)
{
    qsizetype done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return done == bytes.size();
}

bool PtyPair::lineSettings(termios& out) const { return m_slave >= 0 && tcgetattr(m_slave, &out) == 0; }

void PtyPair::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // The -1 makes a second close, such as the destructor's, do nothing.
    m_master = -1;
}

} // namespace testkit
