// Stand-in for the cash-register SDK: each entry reports to the test program that loaded
// the payment library, which scripts the answers.
#include <cstdint>

extern "C" {
const char* cashbar_standin_call(const char* entry, const char* arg) __attribute__((weak));

static const char* forward(const char* entry, const char* arg)
{
    return cashbar_standin_call ? cashbar_standin_call(entry, arg) : "";
}

__attribute__((visibility("default"))) void bootCashBarSDK() { forward("boot", ""); }
__attribute__((visibility("default"))) void setNeedUICashBarSDK(int32_t flag) { forward("setNeedUI", flag ? "1" : "0"); }
__attribute__((visibility("default"))) const char* callCashBarSDKAndWaitResult(const char* command)
{
    return forward("call", command);
}
__attribute__((visibility("default"))) void quitCashBarSDK() { forward("quit", ""); }
__attribute__((visibility("default"))) void cleanCashBarSDK() { forward("clean", ""); }
}
