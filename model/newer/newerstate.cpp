#include "model/newer/newerstate.h"

#include "model/newer/fieldformat.h"
#include "model/newer/registry.h"
#include "model/newer/services.h"

namespace model {

void ShutDownNewerModel()
{
    SetEditingSettings(nullptr);
    ResetNewerModelServices();
    DoneListVersions();
}

} // namespace model
