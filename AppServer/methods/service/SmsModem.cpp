/*
 * Sends one text to a list of numbers by talking AT commands over a serial port. A send takes the
 * process-wide lock, opens and configures the port, runs the set-up commands, then goes through
 * the numbers one by one, waiting for the modem's prompt before the text and for its final answer
 * after it. Writes and reads share one pattern: a non-blocking descriptor, poll, and a clock that
 * bounds the whole step. The set-up has to come first, because numbers and text alike go out as
 * UCS2 hex digits.
 */
#include "SmsModem.h"
#include <QElapsedTimer>
#include <QRegularExpression>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace tarvo {
namespace {

// One lock for the process rather than one per SmsModem, since callers build a new SmsModem for
// each call and would otherwise interleave commands on the same port.
std::timed_mutex& modemLock()
{
    static std::timed_mutex m;
    return m;
}

// Text in the modem's UCS2 character set: four hexadecimal digits per UTF-16 unit.
QByteArray ucs2Hex(const QString& s)
{
    QByteArray out;
    // "A" becomes 0041 and "+" becomes 002B; the padding keeps every unit at four digits. A
    // character outside the basic plane is two units, hence eight digits.
    for (const QChar ch : s)
        out += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return out;
}

// Owns the descriptor and closes it on every way out of send. Don't copy it: both copies would
// close the same descriptor.
class Line
{
public:
    ~Line()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool open(const QString& device, QString* error)
    {
        // Non-blocking, so that a stalled device yields EAGAIN and the waiting happens in poll,
        // where it can be limited.
        m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) {
            *error = QStringLiteral("the modem device %1 cannot be opened").arg(device);
            return false;
        }
        termios t{};
        if (tcgetattr(m_fd, &t) == 0) {
            // Raw mode stops the terminal layer from echoing or translating line ends, which would
            // spoil the search for "OK\r\n".
            cfmakeraw(&t);
            cfsetispeed(&t, B115200);
            cfsetospeed(&t, B115200);
            t.c_cflag |= CLOCAL | CREAD;
            tcsetattr(m_fd, TCSANOW, &t);
        }
        return true;
    }
    bool write(const QByteArray& bytes, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0) {
                done += n;
                continue;
            }
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                return false;
            // The clock covers the whole buffer, so partial progress does not extend the limit.
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return false;
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, int(left));
        }
        return true;
    }
    // Reads until the answer holds one of the final marks; the answer, or empty on time-out.
    QByteArray await(const QList<QByteArray>& marks, int timeoutMs, bool* matched)
    {
        QElapsedTimer clock;
        clock.start();
        // Bytes pile up here because a mark may arrive split over several reads. On a time-out or
        // a lost line the partial answer is returned, so callers must go by *matched.
        QByteArray got;
        *matched = false;
        for (;;) {
            for (const QByteArray& m : marks)
                if (got.contains(m)) {
                    *matched = true;
                    return got;
                }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return got;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, int(left)) <= 0)
                continue;
            if (p.revents & (POLLHUP | POLLERR))
                return got;
            char buf[256];
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n > 0)
                got.append(buf, n);
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                return got;
        }
    }
    // One command answered "OK" within the time-out.
    bool command(const QByteArray& cmd, int timeoutMs)
    {
        if (!write(cmd + '\r', timeoutMs))
            return false;
        bool matched = false;
        // Waiting for "ERROR" as well lets a refused command fail at once instead of using up the
        // time-out.
        const QByteArray a = await({QByteArrayLiteral("OK\r\n"), QByteArrayLiteral("ERROR")}, timeoutMs, &matched);
        return matched && a.contains("OK\r\n") && !a.contains("ERROR");
    }

private:
    int m_fd = -1;
};

} // namespace

bool isModemNumber(const QString& number)
{
    static const QRegularExpression shape(QStringLiteral("^\\+?[0-9]{3,20}$"));
    return shape.match(number).hasMatch();
}

bool SmsModem::send(const QStringList& numbers, const QString& text, QList<bool>* sent, QString* error)
{
    sent->clear();
    // Filled before anything can fail, so an early return still leaves one false per number.
    for (qsizetype i = 0; i < numbers.size(); ++i)
        sent->append(false);
    if (m_device.isEmpty()) {
        *error = QStringLiteral("no SMS modem is set up on this server");
        return false;
    }
    std::unique_lock<std::timed_mutex> lock(modemLock(), std::defer_lock);
    // With a time-out of 5000 ms a caller queues for up to 20 seconds.
    if (!lock.try_lock_for(std::chrono::milliseconds(m_timeoutMs * 4))) {
        *error = QStringLiteral("the SMS modem is busy");
        return false;
    }
    // Declared after the lock, so the port is closed before the next sender gets in.
    Line line;
    if (!line.open(m_device, error))
        return false;
    const char* setup[] = {"AT", "AT+CMGF=1", "AT+CSCS=\"UCS2\"", "AT+CSMP=17,167,0,8"};
    for (const char* cmd : setup)
        if (!line.command(QByteArray(cmd), m_timeoutMs)) {
            *error = QStringLiteral("the SMS modem does not answer %1").arg(QLatin1String(cmd));
            return false;
        }
    const QByteArray body = ucs2Hex(text) + '\x1A';
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        const QString number = numbers[i].trimmed();
        // A malformed number keeps its false and the others still go.
        if (!isModemNumber(number))
            continue;
        if (!line.write("AT+CMGS=\"" + ucs2Hex(number) + "\"\r", m_timeoutMs))
            break;
        bool matched = false;
        QByteArray a = line.await({QByteArrayLiteral(">"), QByteArrayLiteral("ERROR")}, m_timeoutMs, &matched);
        if (!matched) {
            // A modem that stopped answering is left after cancelling the message it may wait for.
            line.write(QByteArray("\x1B"), m_timeoutMs);
            *error = QStringLiteral("the SMS modem stopped answering");
            break;
        }
        // The modem refused this number only, so the next one is tried.
        if (a.contains("ERROR"))
            continue;
        if (!line.write(body, m_timeoutMs))
            break;
        // Sending over the network takes the modem longer than a command.
        a = line.await({QByteArrayLiteral("OK\r\n"), QByteArrayLiteral("ERROR")}, m_timeoutMs * 3, &matched);
        (*sent)[i] = matched && a.contains("+CMGS") && !a.contains("ERROR");
        if (!matched) {
            *error = QStringLiteral("the SMS modem stopped answering");
            break;
        }
    }
    // True means the set-up succeeded, even if the loop stopped early; the numbers not reached
    // stay false in *sent.
    return true;
}

} // namespace tarvo
