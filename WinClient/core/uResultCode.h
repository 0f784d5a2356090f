#pragma once
// Server result codes: >= 0 success, < 0 a failure shown to the user by its message.
#include <QString>

// True for success; for a failure shows its message (title "提示信息") and returns False.
bool CheckResultCode(int Code);

// The message a failure code shows; empty for a silent code (-109).
QString ResultCodeMessage(int Code);

// The code a query that never reached the server (or whose rows never came back) is reported
// with: "数据库查询数据失败，请再试一次！".
constexpr int QueryFailedCode = -2;
