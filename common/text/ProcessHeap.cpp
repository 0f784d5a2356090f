#include "ProcessHeap.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void KeepFreedHeapForReuse()
{
#if defined(__GLIBC__)
    // Blocks up to 16 MiB come from the heap, so freeing them leaves the pages for the next use;
    // up to 128 MiB of free heap top is kept; the heap grows 16 MiB at a time. Setting these fixes
    // the thresholds (the library would otherwise keep moving them).
    mallopt(M_MMAP_THRESHOLD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}
