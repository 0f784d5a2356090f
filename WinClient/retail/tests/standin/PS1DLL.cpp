// Stand-in for the scale vendor's library: calls are appended to the file named by
// MERX_SCALE_STATE ("CreateComm", "openport PORT BAUD", ...); GetWeight and GetTotalValue
// answer MERX_SCALE_WEIGHT and MERX_SCALE_TOTAL (null when unset); openport answers 1 unless
// MERX_SCALE_REFUSE is set.
#include <cstdio>
#include <cstdlib>

namespace {
void note(const char* what, const char* arg = nullptr, int n = 0)
{
    const char* file = std::getenv("MERX_SCALE_STATE");
    if (!file)
        return;
    if (FILE* f = std::fopen(file, "a")) {
        if (arg)
            std::fprintf(f, "%s %s %d\n", what, arg, n);
        else
            std::fprintf(f, "%s\n", what);
        std::fclose(f);
    }
}
} // namespace

extern "C" {
void CreateComm() { note("CreateComm"); }
void destoryComm() { note("destoryComm"); }
int openport(const char* port, int baud)
{
    note("openport", port, baud);
    return std::getenv("MERX_SCALE_REFUSE") ? 0 : 1;
}
void closeport() { note("closeport"); }
const char* GetWeight() { return std::getenv("MERX_SCALE_WEIGHT"); }
const char* GetTotalValue() { return std::getenv("MERX_SCALE_TOTAL"); }
}
