/*
 * Expands MethodFamilies.inc twice, first into declarations and then into calls, so one entry
 * there both declares and registers a family.
 */
#include "AllMethods.h"
#include "MethodRegistry.h"
#include <mutex>

namespace tarvo {

// MethodFamilies.inc holds one MERX_METHOD_FAMILY(Name) per family of CMakeLists.txt.
#define MERX_METHOD_FAMILY(name) void register##name##Methods(MethodRegistry& r);
#include "MethodFamilies.inc"
#undef MERX_METHOD_FAMILY

void writeUpgradePackages(const ServerConfig& cfg);

void prepareDataFolder(const ServerConfig& cfg)
{
    writeUpgradePackages(cfg);
}

void registerAllMethods()
{
    static std::once_flag once;
    // Concurrent callers wait here until the list is done; an exception leaves the flag unset, so
    // the next call runs the whole list again.
    std::call_once(once, [] {
        MethodRegistry& r = MethodRegistry::instance();
#define MERX_METHOD_FAMILY(name) register##name##Methods(r);
#include "MethodFamilies.inc"
#undef MERX_METHOD_FAMILY
    });
}

} // namespace tarvo
