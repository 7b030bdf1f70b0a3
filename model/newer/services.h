#pragma once

// The application services the newer model reaches through two access functions that
// the main window installs once per process; until then the services are absent.

#include "interfaces/dbmanager.h"
#include "interfaces/formscatalogue.h"

namespace model {

// The application's forms-module manager, made on first call; none on failure.
using TGetFormManagerModule = platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> (*)();
// The application's database manager, made on first call; none when not configured.
using TGetDBManager = platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> (*)(bool AFlag);

TGetFormManagerModule& GetFormManagerModule();
TGetDBManager& GetDBManager();
// Empties both (process shutdown and tests).
void ResetNewerModelServices();

} // namespace model
