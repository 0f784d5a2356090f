/*
 * Opens one till device and writes to it within a time limit. Open takes one of two routes: with
 * line settings it uses QSerialPort (m_serial), without them a raw file descriptor (m_fd), and at
 * most one of the two is set. Write follows the route that is open and closes the port on any
 * failure, so the caller must call Open again before the next write. Close does not clear m_error,
 * so the reason stays readable afterwards.
 */
#include "uDevicePort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

TDevicePort::TDevicePort() = default;

TDevicePort::~TDevicePort() { Close(); }

bool TDevicePort::IsOpen() const { return m_fd >= 0 || (m_serial && m_serial->isOpen()); }

bool TDevicePort::Open(const QString& Path, const TLine* Line)
{
    Close();
    m_error.clear();
    if (Path.isEmpty()) {
        m_error = QStringLiteral("no port");
        return false;
    }
    if (Line) {
        // The order follows TLine::Parity, 0 to 4. A plain cast would not do, as Qt numbers its
        // parities differently: odd is 1 here but 3 in Qt.
        static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity, QSerialPort::EvenParity,
                                                       QSerialPort::MarkParity, QSerialPort::SpaceParity};
        // The range check also guards the index into parities below.
        if (Line->Baud <= 0 || Line->Parity < 0 || Line->Parity > 4) {
            m_error = QStringLiteral("bad line settings");
            return false;
        }
        m_serial = std::make_unique<QSerialPort>();
        m_serial->setPortName(Path);
        // The chain stops at the first setting that fails, so errorString still describes that one
        // when it is copied, before reset destroys the port.
        if (!m_serial->open(QIODevice::ReadWrite) || !m_serial->setBaudRate(Line->Baud) || !m_serial->setDataBits(QSerialPort::Data8)
            || !m_serial->setParity(parities[Line->Parity]) || !m_serial->setStopBits(QSerialPort::OneStop)) {
            m_error = m_serial->errorString();
            m_serial.reset();
            return false;
        }
        // A line without modem controls (a pseudo-terminal, some adapters) refuses DTR and RTS;
        // the device still works.
        m_serial->setDataTerminalReady(true);
        m_serial->setRequestToSend(true);
        m_serial->clearError();
        return true;
    }
    // A plain file standing in for a device takes the bytes as a stream: appended.
    struct stat st{};
    const bool regular = ::stat(QFile::encodeName(Path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // O_NONBLOCK lets a full device return EAGAIN instead of blocking, which the time limit in
    // Write depends on. O_NOCTTY keeps a terminal from becoming the program's controlling one, and
    // without O_CREAT a wrong path fails.
    const int fd = ::open(QFile::encodeName(Path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (regular ? O_APPEND : 0));
    if (fd < 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // The lock belongs to this open call, so a second TDevicePort on the same path is refused even
    // within one process.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = QStringLiteral("in use");
        ::close(fd);
        return false;
    }
    if (isatty(fd)) {
        ::ioctl(fd, TIOCEXCL);
        // The device gets the bytes as sent, whatever name chose the port: no output processing
        // (a terminal turns every LF of a receipt into CR LF), no echo, no line editing. The
        // line itself (speed, character size, parity) stays as the system set it.
        termios t{};
        if (::tcgetattr(fd, &t) == 0) {
            // cfmakeraw also sets 8 bits without parity in c_cflag, so the saved flags are put
            // back; a line set to 7 bits stays at 7.
            const tcflag_t line = t.c_cflag;
            ::cfmakeraw(&t);
            t.c_cflag = line;
            ::tcsetattr(fd, TCSANOW, &t);
        }
    }
    m_fd = fd;
    return true;
}

bool TDevicePort::Write(const QByteArray& Bytes, int TimeoutMs)
{
    if (!IsOpen())
        return false;
    // One clock covers the whole write, not each piece: with a limit of 300 ms and 120 ms gone,
    // the next wait gets 180.
    QElapsedTimer t;
    t.start();
    if (m_serial) {
        if (m_serial->write(Bytes) != Bytes.size()) {
            m_error = m_serial->errorString();
            Close();
            return false;
        }
        // QSerialPort's write just queues the bytes; the loop waits until they have been handed to
        // the system.
        while (m_serial->bytesToWrite() > 0) {
            const int left = TimeoutMs - int(t.elapsed());
            if (left <= 0 || !m_serial->waitForBytesWritten(left)) {
                m_error = QStringLiteral("write timed out");
                Close();
                return false;
            }
        }
        return true;
    }
    qsizetype done = 0;
    while (done < Bytes.size()) {
        const ssize_t n = ::write(m_fd, Bytes.constData() + done, size_t(Bytes.size() - done));
        if (n > 0) {
            // The device may take part of the bytes, and the next round goes on from there.
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            Close();
            return false;
        }
        const int left = TimeoutMs - int(t.elapsed());
        pollfd p{m_fd, POLLOUT, 0};
        // left is tested before poll because a negative time-out would make poll wait for ever. A
        // hang-up or device error ends the write at once, under the same message.
        if (left <= 0 || ::poll(&p, 1, left) <= 0 || (p.revents & (POLLERR | POLLHUP))) {
            m_error = QStringLiteral("write timed out");
            Close();
            return false;
        }
    }
    return true;
}

// May be called again on a closed port: each route is checked first, and m_fd goes back to -1.
void TDevicePort::Close()
{
    if (m_serial) {
        m_serial->close();
        m_serial.reset();
    }
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
    m_fd = -1;
}
