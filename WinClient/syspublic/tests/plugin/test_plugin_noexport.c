/* A library without CreateDLLForm: loading it appends one line to the file named by
   MERX_PLUGIN_MARK, so a test sees whether it was ever loaded. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void mark_loaded(void)
{
    const char* path = getenv("MERX_PLUGIN_MARK");
    if (!path)
        return;
    FILE* f = fopen(path, "a");
    if (f) {
        fputs("loaded\n", f);
        fclose(f);
    }
}
