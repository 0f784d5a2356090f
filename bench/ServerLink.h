#pragma once
// The client's wire classes on a test server's port, without the data module: what the
// transport benchmarks measure.
#include "uAppServer.h"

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

} // namespace bench
