#pragma once
// A bare client speaking the wire directly to a TarvoServer: calls by dispatch number, fetches,
// and the log-in that the server asks for.
#include "Dispatch.h"
#include "Packet.h"
#include "Socket.h"
#include "Wire.h"
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <QVariantMap>
#include <utility>

namespace testkit {

struct RawClient
{
    wire::Socket s;
    qint64 id = 0;

    explicit RawClient(quint16 port, bool hello = true)
    {
        QString err;
        EXPECT_TRUE(s.connectTo(QStringLiteral("127.0.0.1"), port, 2000, &err)) << err.toStdString();
        if (hello) {
            s.sendFrame(wire::encode(wire::Hello{wire::kProtocolVersion, QStringLiteral("test")}));
            QByteArray b;
            EXPECT_EQ(s.readFrame(b, 4096, 5000), wire::Socket::Read::Ok);
        }
    }
    wire::Message send(const QByteArray& frame)
    {
        if (!s.sendFrame(frame))
            throw std::runtime_error("send failed");
        QByteArray body;
        if (s.readFrame(body, wire::kDefaultMaxFrame, 30000) != wire::Socket::Read::Ok)
            throw std::runtime_error("connection closed");
        return wire::decode(body);
    }
    wire::Message call(int disp, QVariantList args)
    {
        wire::Call c;
        c.id = ++id;
        c.disp = disp;
        c.args = std::move(args);
        return send(wire::encode(c));
    }
    // The result of a call whose last argument is the result code; a fault gives INT_MIN.
    int result(int disp, QVariantList args)
    {
        const wire::Message m = call(disp, std::move(args));
        return m.kind == wire::Kind::Answer ? m.answer.args.last().toInt() : std::numeric_limits<int>::min();
    }
    wire::PacketData fetch(const QString& provider)
    {
        const wire::Message m = send(wire::encode(wire::Fetch{++id, provider}));
        return wire::decodePacket(m.packet.packet);
    }
    bool closedByServer()
    {
        QByteArray b;
        return s.readFrame(b, 1024, 3000) == wire::Socket::Read::Closed;
    }
    // Checks the edition and opens the account set, as the login wizard does.
    void checkSet(const QString& name)
    {
        ASSERT_EQ(call(disp::CheckServerEdition, {QStringLiteral("MV"), 0}).answer.args[1].toInt(), 0);
        ASSERT_EQ(call(disp::CheckDatabase, {name, 0, QString()}).answer.args[1].toInt(), 0);
    }
    // VerifyPassword's result code (0 = logged in).
    int login(const QString& person, const QString& password)
    {
        return result(disp::VerifyPassword, {person, password, QString(), -1});
    }
    // Opens the account set and logs in as its administrator (empty password in a new set).
    void openSet(const QString& name)
    {
        checkSet(name);
        ASSERT_EQ(login(QStringLiteral("00000"), QString()), 0);
    }
};

// A packet's cell by column name (in any case); a missing column fails the test.
inline QVariant cellOf(const wire::PacketData& d, int row, const char* name)
{
    for (int i = 0; i < d.fields.size(); ++i)
        if (d.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return d.cell(size_t(row) * d.fields.size() + i);
    ADD_FAILURE() << "no column " << name;
    return {};
}

// The rows of a packet, each a map of lower-case field names.
inline QList<QVariantMap> rowsOf(const wire::PacketData& p)
{
    QList<QVariantMap> out;
    const int cols = int(p.fields.size());
    for (int r = 0; r < p.rowCount; ++r) {
        QVariantMap m;
        for (int c = 0; c < cols; ++c)
            m.insert(p.fields[c].name.toLower(), p.cell(size_t(r) * cols + c));
        out << m;
    }
    return out;
}

// A rights string (600 modules of 7 operations) holding operation `op` of each module given.
inline QString rightsHolding(std::initializer_list<std::pair<int, int>> held)
{
    QString s(600 * 7, QLatin1Char('0'));
    for (auto [m, op] : held)
        s[m * 7 + op - 1] = QLatin1Char('1');
    return s;
}

// A second client logged in as operator 00001 (password "pw") holding the rights string `limit`;
// `admin` is the administrator's client, which sets the password.
template<class Server>
std::unique_ptr<RawClient> loginWithRights(Server& server, RawClient& admin, const QString& limit)
{
    server.sql(QStringLiteral("INSERT OR REPLACE INTO AAAAACV (PersonID, \"LIMIT\") VALUES ('00001', '%1')").arg(limit));
    EXPECT_EQ(admin.result(disp::UserRightOperation, {QStringLiteral("00000"), QStringLiteral("00001"), 2, QStringLiteral("00001"),
                                                      QString(), QStringLiteral("pw"), -9}),
              0);
    auto l = std::make_unique<RawClient>(server.port());
    l->checkSet(server.accountSet());
    EXPECT_EQ(l->login(QStringLiteral("00001"), QStringLiteral("pw")), 0);
    return l;
}

} // namespace testkit
