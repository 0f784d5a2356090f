#pragma once
// The GSM modem on the server's serial device: SMS in AT text mode with UCS2 texts. One
// conversation at a time for the whole server; every command waits at most the time-out for its
// answer, so a silent or unplugged modem fails the send instead of hanging the session.
#include <QString>
#include <QStringList>

namespace tarvo {

// A number the modem may dial: 3 to 20 digits, a leading "+" allowed. Anything else (letters,
// separators, line breaks, AT commands) never reaches the modem.
bool isModemNumber(const QString& number);

class SmsModem
{
public:
    SmsModem(const QString& device, int timeoutMs) : m_device(device), m_timeoutMs(timeoutMs) {}

    // Sends one text to each number; the answer holds per number whether it went. False (every
    // answer false) when the device is missing, busy beyond the time-out or does not answer its
    // set-up; *error gets the reason.
    bool send(const QStringList& numbers, const QString& text, QList<bool>* sent, QString* error);

private:
    QString m_device;
    int m_timeoutMs;
};

} // namespace tarvo
