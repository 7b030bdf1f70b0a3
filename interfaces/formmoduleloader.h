#pragma once

// Loading a compiled form module for the subsystems that may not include the module
// layer (the store, the windows): the module layer's start-up installs its loader as
// a process-wide service (platform/runtime/services.h), its shut-down removes it.

#include "interfaces/formmoduleadapter.h"

#include <QString>

namespace interfaces {

class IFormModuleLoader
{
public:
    virtual ~IFormModuleLoader() = default;
    // A new adapter of the module file with that form-definition dialect, not loaded
    // yet: SetActive(true) loads the library and raises on failure.
    virtual platform::IntfPtr<ITecla3DLL> CreateTecla3DLL(const QString& LibFileName, TMode Mode) = 0;
};

} // namespace interfaces
