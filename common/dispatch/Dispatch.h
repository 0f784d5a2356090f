#pragma once
// The one registry of server methods: dispatch numbers, names and argument counts, shared by
// client and server.
#include <QString>

namespace disp {

#define MERX_DISP(number, name, argc) constexpr int name = number;
#include "DispatchList.h"
#undef MERX_DISP

// The result code of every call the server refuses for want of a right: nothing of it ran.
constexpr int kNoRight = -10;
// VerifyPassword's ResumeToken sent as this: the password of the session's own operator is only
// confirmed (a signature), the session's identity stays.
constexpr const char kVerifyOnly[] = "VerifyOnly";

struct Entry
{
    int number;
    const char* name;
    int argc;
};

// Every entry of the list, in number order.
inline constexpr Entry kEntries[] = {
#define MERX_DISP(number, name, argc) {number, #name, argc},
#include "DispatchList.h"
#undef MERX_DISP
};

// The entry of a number; nullptr for a number that names no method.
constexpr const Entry* find(int number)
{
    for (const Entry& e : kEntries)
        if (e.number == number)
            return &e;
    return nullptr;
}
// The exact argument count of a method; -1 for a number that names no method.
constexpr int argcOf(int number)
{
    const Entry* e = find(number);
    return e ? e->argc : -1;
}

// "ExecSQL" for 1223; empty for a number that names no method.
QString nameOf(int number);
// 1223 for "ExecSQL" (case-insensitive, with or without "DataModuleServer."); 0 when unknown.
int numberOf(const QString& name);

} // namespace disp
