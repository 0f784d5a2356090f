#pragma once
// Password guessing is slowed server-wide, not per connection: failed passwords are counted per
// user of an account set and per source address within a window (ServerConfig), and beyond the
// limit further tries are refused unchecked until the window has passed. A reconnecting guesser
// gains nothing.
#include "ServerConfig.h"
#include <QString>

namespace tarvo::loginthrottle {

// Whether a password for this user (of this account set) from this address may be checked now.
bool allowed(const ServerConfig& cfg, const QString& database, const QString& user, const QString& address);
// Counts a checked password: a failure against the user and the address; a success clears the
// user's count.
void record(const ServerConfig& cfg, const QString& database, const QString& user, const QString& address, bool ok);
// Forgets every count (tests).
void reset();

} // namespace tarvo::loginthrottle
