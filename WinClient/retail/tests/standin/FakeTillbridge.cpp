// Stand-in payment library: CodeBarPay answers MERX_FAKEPAY_RESULT, CancelPay the number in
// MERX_FAKEPAY_REFUND; each call appends "export|arg|fen" to MERX_FAKEPAY_LOG and moves the
// working folder, as the real library's settings code may.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
void note(const char* name, const char* arg, int32_t fen)
{
    if (const char* log = std::getenv("MERX_FAKEPAY_LOG"))
        if (FILE* f = std::fopen(log, "a")) {
            std::fprintf(f, "%s|%s|%d\n", name, arg ? arg : "", fen);
            std::fclose(f);
        }
    if (chdir("/") != 0)
        return;
}
} // namespace

extern "C" const char* CodeBarPay(const char* order, const char*, int32_t fen, int32_t)
{
    note("CodeBarPay", order, fen);
    const char* r = std::getenv("MERX_FAKEPAY_RESULT");
    return r ? r : "";
}

extern "C" int32_t CancelPay(const char* payId, int32_t fen)
{
    note("CancelPay", payId, fen);
    const char* r = std::getenv("MERX_FAKEPAY_REFUND");
    return r ? std::atoi(r) : 0;
}
