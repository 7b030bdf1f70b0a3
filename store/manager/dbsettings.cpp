/*
 * Holds one process-wide settings object, built on first use and checked for main-thread access.
 */
#include "store/manager/dbsettings.h"

#include "platform/runtime/diagnostics.h"

namespace store {

TDBManagerSettings& DBManagerSettings()
{
    platform::CheckMainThread("DBManagerSettings");
    static TDBManagerSettings settings;
    return settings;
}

} // namespace store
