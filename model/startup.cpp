/*
 * Brings the form model's process-wide state up and down; the older model is the last part shut
 * down, once the newer model and the drawing settings are gone.
 */
#include "model/startup.h"

#include "model/newer/newerstate.h"
#include "model/older/attributes.h"
#include "model/older/classesregister.h"
#include "model/older/formuls.h"
#include "render/canvas/drawingsettings.h"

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
