#pragma once
// The books' invariants, checked on a test server's account set.
#include <QStringList>

namespace tarvo {
class Db;
}

namespace testkit {

class TestServer;

// What broke of the books' invariants (stock lots against moves, the stock account against the
// lots, balances against their lines, every bill balanced, partner balances, posted bills with
// their rows, no bill waiting to post, the costing pools' running totals against their lots);
// empty when all hold.
QStringList BrokenInvariants(const TestServer& Server);
// The same on an account set the caller holds open (a test driving the engine directly).
QStringList BrokenInvariants(tarvo::Db& Db);

} // namespace testkit
