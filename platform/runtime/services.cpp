/*
 * One mutex, shared by the slots of all service types.
 */
#include "platform/runtime/services.h"

namespace platform::services_detail {

std::mutex& SlotMutex()
{
    // Constructed on first call, even when threads race.
    static std::mutex mutex;
    return mutex;
}

} // namespace platform::services_detail
