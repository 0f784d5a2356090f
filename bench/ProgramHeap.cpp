// Benchmarks measure the programs' code with the heap set up as the programs set it at start.
#include "ProcessHeap.h"

namespace {
const bool heapReady = (KeepFreedHeapForReuse(), true);
}
