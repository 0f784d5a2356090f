#pragma once
// One open device of the till: a serial line through Qt SerialPort, or any other device or file
// opened as it exists (never created), exclusively. Every write is bounded by a time-out: a
// device that takes nothing (unplugged, or nobody reading) fails the write instead of hanging
// the window, and the port is closed so that the next command opens it afresh.
#include <QByteArray>
#include <QString>
#include <memory>

class QSerialPort;

class TDevicePort
{
public:
    struct TLine
    {
        int Baud = 9600;
        int Parity = 0; // 0 none, 1 odd, 2 even, 3 mark, 4 space
    };

    TDevicePort();
    ~TDevicePort();
    TDevicePort(const TDevicePort&) = delete;
    TDevicePort& operator=(const TDevicePort&) = delete;

    // Line given: a serial line with that baud rate and parity, 8 data bits, 1 stop bit.
    bool Open(const QString& Path, const TLine* Line);
    bool IsOpen() const;
    // All bytes within TimeoutMs, or false (and the port closed).
    bool Write(const QByteArray& Bytes, int TimeoutMs);
    void Close();
    QString ErrorString() const { return m_error; }

private:
    std::unique_ptr<QSerialPort> m_serial;
    int m_fd = -1;
    QString m_error;
};
