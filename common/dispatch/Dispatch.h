#pragma once
// The one registry of server methods: dispatch numbers and names, shared by client and server.
#include <QString>

namespace disp {

#define MERX_DISP(number, name) constexpr int name = number;
#include "DispatchList.h"
#undef MERX_DISP

// "ExecSQL" for 1223; empty for a number that names no method.
QString nameOf(int number);
// 1223 for "ExecSQL" (case-insensitive, with or without "DataModuleServer."); 0 when unknown.
int numberOf(const QString& name);

} // namespace disp
