#pragma once

// The service modules the program loads: the forms-module manager, the print manager
// and the HTML viewer, each offered by the program itself or by an outside library
// named in the settings. Only what the loaders need is declared here.

#include "interfaces/abi/iinterface.h"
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

// The manager's update modes as the factory takes them.
enum TFormsUpdateType : int32_t {
    ut_none = 0,
    ut_planned = 1,
    ut_always = 2,
};

// The nine-argument factory of a forms-module manager: the program's own
// ("FormsZUVManagerMainIntfEx") or an outside library's ("FormsZUVManagerMainIntf").
// Manager: out, an IFormsModuleManagerSetup with one reference; FeedBack: the host's
// call-back (IMainVovuVOZOvi_Events_ver1_0); InternetSettings: 8-bit text.
using TFormsManagerFactory = void (*)(IInterface** Manager, const char16_t* FormsFolder, const char16_t* TempFolder,
                                      IInterface* FeedBack, int32_t AutoUpdate, int16_t UnZIP, int32_t UseInternet,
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

// The HTML viewer library's exports.
using THTMLViewerGetVersion = int32_t (*)() noexcept;
using THTMLViewerGetMainInterface = void (*)(IInterface** Manager) noexcept;

} // namespace interfaces
