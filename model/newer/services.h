#pragma once

// The application services the newer model reaches through two access functions that
// the main window installs once per process; until then the services are absent.

#include "interfaces/automationevents.h"
#include "interfaces/dbmanager.h"
#include "interfaces/formscatalogue.h"
#include "interfaces/hiddenerrors.h"

namespace model {

// The application's forms-module manager, made on first call; none on failure.
using TGetFormManagerModule = platform::IntfPtr<interfaces::IMainVovuVOZOvi_ver1_0> (*)();
// The application's database manager, made on first call; none when not configured.
using TGetDBManager = platform::IntfPtr<interfaces::IFormularzeZUV_DBManager> (*)(bool AFlag);

// The application-wide hidden-error list; none without a user profile.
using TGetGlobalnaListaUkrytychBledow = platform::IntfPtr<interfaces::IGlobalnaListaUkrytychBledow> (*)();

TGetFormManagerModule& GetFormManagerModule();
TGetDBManager& GetDBManager();
TGetGlobalnaListaUkrytychBledow& GetGlobalnaListaUkrytychBledow();
// The automation host's events sink; none here unless a host sets it.
platform::IntfPtr<interfaces::IFendoZUVSvrEvents>& FendoZUVSvrEventsSink();
// Empties all of them (process shutdown and tests).
void ResetNewerModelServices();

} // namespace model
