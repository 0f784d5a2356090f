#pragma once
// How a program's heap gives memory back to the system.
//
// By default the C library returns the free top of the heap to the system as soon as a large
// block is freed, and serves every block over 128 KiB with a mapping of its own. A program that
// reads a sheet, fills a grid or answers a long list then pays a page fault for every fresh page
// the next time it does the same, and on a virtual machine a fault costs more than filling the
// page. Both programs keep freed memory for reuse instead, up to a bound.
void KeepFreedHeapForReuse();
