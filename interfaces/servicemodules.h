#pragma once

// The service modules the program loads: the forms-module manager, the print manager
// and the HTML viewer, each offered by the program itself or by an outside library
// named in the settings. Only what the loaders need is declared here; the HTML
// viewer's exports are in abi/htmlviewer.h.

#include "abi/htmlviewer.h"
#include "abi/iinterface.h"
#include "interfaces/formsmanager.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// What the loader sets on a new forms-module manager.
class IFormsModuleManagerSetup : public IInterface
{
    FZ_INTERFACE(IFormsModuleManagerSetup, IInterface)
public:
    virtual void SetFormBuffer(int32_t Value) = 0;
    virtual void SetTempDirectory(const QString& Folder) = 0;
    virtual void SetCreateTempQ3MFile(bool Value) = 0;
};

// The nine-argument factory of a forms-module manager: the program's own
// ("FormsZUVManagerMainIntfEx") or an outside library's ("FormsZUVManagerMainIntf").
// Manager: out, an IFormsModuleManagerSetup with one reference; FeedBack: the host's
// call-back (IMainVovuVOZOvi_Events_ver1_0); AutoUpdate, UnZIP and UseInternet one
// byte each (TUpdateType, a boolean, TUpdateType); InternetSettings: 8-bit text.
using TFormsManagerFactory = void (*)(IInterface** Manager, const char16_t* FormsFolder, const char16_t* TempFolder,
                                      IInterface* FeedBack, uint8_t AutoUpdate, uint8_t UnZIP, uint8_t UseInternet,
                                      const char* InternetSettings, const char16_t* UniqueID) noexcept;
// The program's own factory, installed by the forms-module manager's start-up.
struct OwnFormsManagerFactoryService
{
    using ServiceType = TFormsManagerFactory;
};

// The print manager's export ("FormZUVMainInterface_ver1_2"): given the host's
// call-back (IMainEvents_v1_1), answers the main interface with one reference.
using TPrintManagerFactory = void (*)(IInterface* FeedBack, IInterface** Main) noexcept;
struct OwnPrintManagerFactoryService
{
    using ServiceType = TPrintManagerFactory;
};

// The program's own HTML viewer: its GetMainInterface, installed by the viewer's
// start-up; the loader takes it when no outside viewer library is there.
struct OwnHTMLViewerService
{
    using ServiceType = THTMLViewerGetMainInterface;
};

} // namespace interfaces
