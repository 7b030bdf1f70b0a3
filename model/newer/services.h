#pragma once

// The application services the newer model takes, each a process-wide service
// (platform/runtime/services.h) that the main window installs once per process; until
// then they are absent: the forms catalogue (interfaces::FormCatalogueService), the
// document database (DocumentDatabaseService), the hidden-error list
// (HiddenErrorListService) and an automation host's events sink
// (AutomationEventsSinkService).

#include "interfaces/automationevents.h"
#include "interfaces/documentdatabaseaccess.h"
#include "interfaces/formcatalogueaccess.h"
#include "interfaces/hiddenerrors.h"

namespace model {

// Empties all of them (process shutdown and tests).
void ResetNewerModelServices();

} // namespace model
