#pragma once
// For tests of a client's behaviour when the server fails: while set, every call except the
// connection's own (edition, database, password, resume, logout) answers a fault.
namespace tarvo::callfault {
void setEveryCall(bool on);
bool everyCall();
} // namespace tarvo::callfault
