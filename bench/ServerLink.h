#pragma once
// The client's wire classes on a test server's port, without the data module: what the
// transport benchmarks measure.
#include "Dispatch.h"
#include "uAppServer.h"
#include <cstdio>

namespace bench {

struct ServerLink
{
    TSocketConnection conn;
    TAppServerIntf intf;

    explicit ServerLink(quint16 port)
    {
        conn.Host = QStringLiteral("127.0.0.1");
        conn.Port = port;
        conn.Open();
        intf.Connection = &conn;
    }
};

// A call as the client sends it: only what it reads back comes back (the last value, the result
// slot, and the positions named), the rest null.
inline QVariantList callReading(TSocketConnection& conn, int disp, const QVariantList& args, QList<int> reads = {})
{
    reads.append(int(args.size()) - 1);
    return conn.Call(disp, QString(), args, nullptr, &reads);
}

// Row saves (SaveBillDetail) as the bill forms send them: one behind the other without waiting,
// each answer read in turn for its row's new id and result. False when any row was refused.
inline bool saveRows(TSocketConnection& conn, const QList<QVariantList>& rows)
{
    const std::vector<TSocketConnection::Answer> answers = conn.CallEach(disp::SaveBillDetail, rows, {66, 67});
    for (const TSocketConnection::Answer& a : answers)
        if (a.fault || a.args.value(66).toLongLong() <= 0 || a.args.value(67).toInt() < 0)
            return false;
    return true;
}

// Opens the account set and logs in as the administrator; false (said on stderr) when refused.
inline bool logInAdmin(ServerLink& link, const QString& accountSet)
{
    int code = -1;
    link.intf.Invoke(disp::CheckDatabase, accountSet, Var(code), QString());
    link.intf.Invoke(disp::VerifyPassword, QStringLiteral("00000"), QString(), QString(), Var(code));
    if (code != 0)
        std::fprintf(stderr, "log-in answered %d\n", code);
    return code == 0;
}

} // namespace bench
