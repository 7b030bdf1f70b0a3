#include "store/storelimits.h"

#include "platform/runtime/diagnostics.h"

namespace store {

TStoreLimits& StoreLimits()
{
    platform::CheckMainThread("StoreLimits");
    static TStoreLimits limits;
    return limits;
}

} // namespace store
