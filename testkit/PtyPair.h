#pragma once
// A pseudo-terminal pair standing in for a serial device: the program opens slavePath() as its
// port, the test reads what was sent and writes what the device would send on the master side.
// Both sides start raw (no echo, no line editing). Closing the master is unplugging the device.
#include <QByteArray>
#include <QString>

struct termios;

namespace testkit {

class PtyPair
{
public:
    // raw false: the slave keeps the terminal's default line discipline (output processing, echo),
    // as a real port has before the program sets it.
    explicit PtyPair(bool raw = true);
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }

    // Reads what arrived on the master until `count` bytes came or `timeoutMs` passed.
    QByteArray read(int count, int timeoutMs = 2000);
    // Everything that arrives within `quietMs` of silence.
    QByteArray readAll(int quietMs = 150);
    // Writes bytes as the device would send them.
    bool write(const QByteArray& bytes);
    // The slave side's line settings as the program left them.
    bool lineSettings(termios& out) const;
    void closeMaster();

private:
    int m_master = -1;
    int m_slave = -1; // kept open so the line settings survive between the program's opens
    QString m_slavePath;
};

} // namespace testkit
