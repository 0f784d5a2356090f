#pragma once
// Server result codes: >= 0 success, < 0 a failure shown to the user by its message.
#include <QString>

// True for success; for a failure shows its message (title "提示信息") and returns False.
bool CheckResultCode(int Code);

// The message a failure code shows; empty for a silent code (-109).
QString ResultCodeMessage(int Code);
