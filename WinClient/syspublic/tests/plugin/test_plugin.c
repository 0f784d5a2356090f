/* A plug-in library for the tests: keeps the login record its CreateDLLForm receives. */
#include <string.h>

#define EXPORT __attribute__((visibility("default")))

static unsigned char last_record[342];
static int call_count;

EXPORT void CreateDLLForm(const void* record)
{
    memcpy(last_record, record, sizeof last_record);
    ++call_count;
}

EXPORT const unsigned char* PluginLastRecord(void) { return last_record; }
EXPORT int PluginCallCount(void) { return call_count; }
