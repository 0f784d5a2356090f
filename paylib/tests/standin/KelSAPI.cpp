// Stand-in for the aggregator's API library: hands every call to the test program that
// loaded the payment library (resolved at load time), which plays the aggregator.
#include <cstdint>

extern "C" {
const char* kelsapi_standin_call(const char* uid, const char* key, const char* method, const char* params,
                                 const char* extra) __attribute__((weak));

static const char* g_uid = "";
static const char* g_key = "";
static char g_uidBuf[256];
static char g_keyBuf[256];

static void copy(char* dst, const char* src)
{
    int i = 0;
    for (; src && src[i] && i < 255; ++i)
        dst[i] = src[i];
    dst[i] = 0;
}

__attribute__((visibility("default"))) void KelInit(const char* uid, const char* key)
{
    copy(g_uidBuf, uid);
    copy(g_keyBuf, key);
    g_uid = g_uidBuf;
    g_key = g_keyBuf;
}

__attribute__((visibility("default"))) const char* KelDoApi(const char* method, const char* params, const char* extra)
{
    if (!kelsapi_standin_call)
        return "";
    return kelsapi_standin_call(g_uid, g_key, method, params, extra);
}
}
