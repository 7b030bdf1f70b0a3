#pragma once

// The loaders of the service modules and the shutdown of the application's services.
// They never raise: a failure shows an information box and answers nothing, and the
// next call tries again. Main thread only.

#include "abi/widestring.h"
#include "interfaces/managerfeedback.h"
#include "interfaces/servicemodules.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/services.h"

#include <QString>

namespace store {

class TParametryAplikacji;

// The program folder the loaders look beside (the program's own unless set; tests).
QString ServicesProgramFolder();
void SetServicesProgramFolder(const QString& Folder);
// The forms-module manager a host hands in (the export SetMainVovuVOZOvi installs it);
// empty: the loaders make one. The services' shutdown empties it.
struct HostFormsManagerService
{
    using ServiceType = platform::IntfPtr<interfaces::IFormsModuleManagerSetup>;
};

// The forms-module manager: the one handed in by the host, else made by the outside
// library of the FormManager setting or by the program's own factory.
platform::IntfPtr<interfaces::IFormsModuleManagerSetup> GetFormManagerModule();
// The forms-module manager's call-back, made once.
platform::IntfPtr<interfaces::IMainVovuVOZOvi_Events_ver1_0> GetFormManagerFeedBack();

// The print manager's main interface, from the PrintManager setting's library or the
// program's own export.
platform::IntfPtr<platform::IInterface> GetPrintManagerModule();
platform::IntfPtr<interfaces::IMainEvents_v1_1> GetPrintManagerFeedBack();
inline const char* const kPrintManagerExport = "FormZUVMainInterface_ver1_2";

// The HTML viewer's manager, from the HTMLViewer setting's library (at least version 4)
// or "ZUVHTMLViewer.dll" beside the program; without either (the setting empty or the
// default name) the program's own viewer (interfaces::OwnHTMLViewerService).
platform::IntfPtr<platform::IInterface> GetHTMLViewerManager();
using interfaces::kMinHTMLViewerVersion;

// The whole shutdown of the application's services, in this order: the shutdown flag;
// the HTML viewer and its library; the forms-module manager, its library and its
// call-back; the print manager and its library; the settings object; the plug-in
// registry with the database managers, the hidden-error list and the contexts list;
// then the print call-back. Nothing is made again afterwards.
void ShutdownFormularzeServices();
// Forgets every loader's state (tests).
void ResetServiceLoadersForTests();

} // namespace store

// Hands the host's forms-module manager to the program (an outside host calls this
// before the first use), replacing any manager made before. Manager: an
// IFormsModuleManagerSetup, or null to forget it.
FZ_EXPORT_C void SetMainVovuVOZOvi(interfaces::IInterface* Manager) noexcept;
