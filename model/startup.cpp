#include "model/startup.h"

#include "model/older/classesregister.h"

namespace model {

void StartUpModel()
{
    StartUpOlderModel();
}

void ShutDownModel()
{
    ShutDownOlderModel();
}

void ResetModelForTests()
{
    ShutDownModel();
    StartUpModel();
}

} // namespace model
