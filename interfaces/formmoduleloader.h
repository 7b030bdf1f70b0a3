#pragma once

// Loading a compiled form module for the subsystems that may not include the module
// layer (the store, the windows): the module layer's start-up installs its loader as
// a process-wide service (platform/runtime/services.h), its shut-down removes it.

#include "interfaces/formmoduleadapter.h"

#include <QString>
#include <cstdint>
#include <functional>

namespace interfaces {

class IFormModuleLoader
{
public:
    virtual ~IFormModuleLoader() = default;
    // A new adapter of the module file with that form-definition dialect, not loaded
    // yet: SetActive(true) loads the library and raises on failure.
    virtual platform::IntfPtr<ITecla3DLL> CreateTecla3DLL(const QString& LibFileName, TMode Mode) = 0;
    // The same for the catalogue's questions only (form symbol, titles, family,
    // versions, validity, groups, default data streams): SetActive(true) binds just
    // what those need. A loader without the distinction makes a full adapter.
    virtual platform::IntfPtr<ITecla3DLL> CreateTecla3DLLForQueries(const QString& LibFileName)
    {
        return CreateTecla3DLL(LibFileName, f3m_VKD5);
    }
    // Whether adapters load a temporary copy of the module file instead of the file
    // itself; the catalogue switches it off while it scans the forms folder.
    virtual bool TempModuleCopies() { return false; }
    virtual void SetTempModuleCopies(bool /*Value*/) { }

    // What the forms-module manager asks of an adapter this loader made; a loader
    // without the answers gives the defaults.
    // The Windows error code of the adapter's last failed load (1114: the library's
    // initialisation routine failed), cleared by reading it; 0 when none.
    virtual uint32_t TakeLastError(ITecla3DLL& /*Module*/) { return 0; }
    // The module's information rows ("Symbol: ...", ...), CR LF between.
    virtual QString MakeformulInfo(ITecla3DLL& /*Module*/) { return {}; }
    // Handler runs with the adapter when it is destroyed (replacing any handler set
    // before); false when the loader cannot tell, and nothing will run.
    virtual bool SetOnDestroy(ITecla3DLL& /*Module*/, std::function<void(ITecla3DLL*)> /*Handler*/) { return false; }
};

} // namespace interfaces
