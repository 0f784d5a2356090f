// Stand-in host connection card library: OpenCashBox appends "open" to the file named by
// MERX_CARD_STATE and answers 1.
#include <cstdio>
#include <cstdlib>

extern "C" int OpenCashBox()
{
    const char* file = std::getenv("MERX_CARD_STATE");
    if (!file)
        return 0;
    FILE* f = std::fopen(file, "a");
    if (!f)
        return 0;
    std::fputs("open\n", f);
    std::fclose(f);
    return 1;
}
