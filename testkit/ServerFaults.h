#pragma once
// The test server failing on purpose: while on, every call but the connection's own (edition,
// database, password, resume, logout) is answered with a fault, for the client's behaviour when
// the server fails everything. Off again when the TestServer that was running ends.
namespace testkit {
void failEveryServerCall(bool on);
} // namespace testkit
