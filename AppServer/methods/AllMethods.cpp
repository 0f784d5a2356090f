#include "AllMethods.h"
#include "MethodRegistry.h"
#include <mutex>

namespace tarvo {

void registerPickerMethods(MethodRegistry& r);

void registerAllMethods()
{
    static std::once_flag once;
    std::call_once(once, [] {
        MethodRegistry& r = MethodRegistry::instance();
        registerCoreMethods(r);
        registerLookupMethods(r);
        registerLoginMethods(r);
        registerAccountSetMethods(r);
        registerConfigMethods(r);
        registerPickerMethods(r);
    });
}

} // namespace tarvo
