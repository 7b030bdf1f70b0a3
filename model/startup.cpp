#include "model/startup.h"

#include "model/drawing/drawingsettings.h"
#include "model/newer/newerstate.h"
#include "model/older/classesregister.h"

namespace model {

void StartUpModel()
{
    StartUpOlderModel();
}

void ShutDownModel()
{
    ShutDownNewerModel();
    ResetDrawingSettings();
    ShutDownOlderModel();
}

void ResetModelForTests()
{
    ShutDownModel();
    StartUpModel();
}

} // namespace model
