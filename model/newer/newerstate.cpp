/*
 * Resets the newer model's shared services and its version list in one call.
 */
#include "model/newer/newerstate.h"

#include "interfaces/editingsettings.h"
#include "model/newer/fieldformat.h"
#include "model/newer/registry.h"
#include "model/newer/services.h"
#include "platform/runtime/services.h"

namespace model {

void ShutDownNewerModel()
{
    platform::ResetService<interfaces::EditingSettingsService>();
    ResetNewerModelServices();
    // A later GetListVersions call would build a new list.
    DoneListVersions();
}

} // namespace model
