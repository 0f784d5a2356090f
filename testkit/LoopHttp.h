#pragma once
// A loopback HTTP(S) peer for tests of web clients: 127.0.0.1 on an ephemeral port, plain or
// TLS with a certificate authority made at test time (the client must be told the CA file; a
// client that trusts only the system's CAs refuses it, as it should).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace testkit {

struct Request {
    QString method, path, query, contentType;
    QByteArray body;
    QList<QPair<QString, QString>> form; // body fields in order, URL-decoded
    QList<QPair<QString, QString>> headers; // request headers as received
};

class LoopServer
{
public:
    // Answers a request itself: status (200 unless set) and body.
    using Handler = std::function<void(const Request&, int& status, QByteArray& body)>;
    explicit LoopServer(bool https = false);
    ~LoopServer();
    QString base() const;   // "http(s)://127.0.0.1:port"
    QString caFile() const; // the test CA, for HTTPS
    // Answers, in order, for a path; the last one repeats. An answer "@SLEEP:ms@..." waits
    // first; "@STATUS:n@..." answers with that HTTP status.
    void script(const QString& path, const QStringList& answers);
    // A handler for a path; it wins over a script.
    void handle(const QString& path, Handler handler);
    QList<Request> requests() const;
    QList<Request> requests(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Splits "a=b&c=d" into decoded pairs.
QList<QPair<QString, QString>> splitForm(const QByteArray& body);

// A fresh certificate authority and nothing else: for "a CA the client does not know".
// Writes ca.pem into the folder and returns its path.
QString makeStrayCa(const QString& folder);

} // namespace testkit
