#include "model/startup.h"

#include "model/drawing/drawingsettings.h"
#include "model/newer/newerstate.h"
#include "model/older/attributes.h"
#include "model/older/classesregister.h"
#include "model/older/formuls.h"

namespace model {

void StartUpModel()
{
    StartUpOlderModel();
}

void ShutDownModel()
{
    ShutDownNewerModel();
    ResetDrawingSettings();
    FreeRegisteredFormulFiles();
    UnregisterLogoFont();
    ShutDownOlderModel();
}

void ResetModelForTests()
{
    ShutDownModel();
    StartUpModel();
}

} // namespace model
