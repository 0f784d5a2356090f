#pragma once
// The client's one HTTP client (libcurl): GET or form POST, caller-set request headers, the
// peer's certificate always verified (against a given CA file, else the system's authorities),
// bounded by a connect and a total time-out. Anything but a 2xx answer is a failure with its
// reason in words; no answer hangs the caller beyond the time-out.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

struct THttpRequest
{
    QString Url;
    bool Post = false;
    QByteArray Body;                             // sent as it stands on a POST
    QList<QPair<QByteArray, QByteArray>> Headers; // name, value
    QString CaFile;                              // empty: the system's authorities
    int ConnectTimeoutMs = 10000;
    int TimeoutMs = 30000;
};

struct THttpAnswer
{
    long Status = 0;       // 0 when no answer came
    QByteArray Body;
    QString Reason;        // why it failed
    bool MaybeDelivered = false; // the request may have reached the peer before the failure
};

// True for a 2xx answer.
bool HttpRequest(const THttpRequest& Request, THttpAnswer& Answer);

// A form value as application/x-www-form-urlencoded bytes: letters and digits stay, a space
// becomes "+", every other byte "%XX" (upper-case hexadecimal).
QByteArray FormEncode(const QByteArray& Bytes);
