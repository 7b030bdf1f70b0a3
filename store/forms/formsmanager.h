#pragma once

// The forms-module manager of one forms folder: it owns one form entry per compiled
// form module of the folder's catalogue, brings the catalogue up to date from the
// folder and the maker's server, downloads modules, and collects the errors of these
// operations for its caller. Its catalogue text goes to the host through the host's
// events object. One manager per forms path: the exports look a path up in a
// process-wide list that holds no references. Main thread only.

#include "core/base/interfacedobject.h"
#include "abi/widestring.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formdownload.h"
#include "interfaces/formsmanager.h"
#include "interfaces/servicemodules.h"

#include <QString>
#include <memory>
#include <vector>

namespace core {
class TTarn2LIBInternetSettings;
}
namespace interfaces {
class IMainVovuVOZOvi_Events_ver1_0;
class TFormularzeZUV_Error;
} // namespace interfaces

namespace store {

class TFormParam_ver1_0;
class TOffLineFiles;
class TFormularzeZUV_DownloadForms;

class TMainVovuVOZOvi_ver1_0
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IMainVovuVOZOvi_ver1_1,
                                  interfaces::IFormularzeZUV_DownloadProgress, interfaces::IFormsModuleManagerSetup>
{
public:
    // APath and ATempDIR are taken as full paths; the manager enters the list under
    // the APath text as given. UnZIP, UseInternet and UniqueID are not used: nothing
    // is loaded before Reload or AddModule.
    TMainVovuVOZOvi_ver1_0(const QString& APath, interfaces::IMainVovuVOZOvi_Events_ver1_0* AFeedBack,
                           interfaces::TUpdateType AutoUpdate, bool UnZIP, interfaces::TUpdateType UseInternet,
                           const QString& ATempDIR, const QString& UniqueID);
    ~TMainVovuVOZOvi_ver1_0() override;

    // IMainVovuVOZOvi_ver1_0
    void Download(interfaces::IFormularzeZUV_DownloadProgress* ProgressObj, bool Modal,
                  const QString& UniqueID) override;
    void Download(const QString& FormsSymbols, interfaces::IFormularzeZUV_DownloadProgress* ProgressObj, bool Modal,
                  const QString& UniqueID) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetLastErrors(int32_t Index) override;
    platform::IntfPtr<interfaces::IFormParam_ver1_0> Get_FormByModuleName(const QString& ModuleName) override;
    platform::IntfPtr<interfaces::IFormParam_ver1_0> Get_FormBySymbol(const QString& Symbol) override;
    int32_t FormCount() override { return int32_t(FFormsParam.size()); }
    platform::IntfPtr<interfaces::IFormParam_ver1_0> Get_Forms(int32_t Index) override;
    QString GetInternetSettings() override;
    void SetInternetSettings(const QString& Value) override;
    int32_t LastErrorCount() override;
    void Reload(interfaces::TUpdateType OffLineUpdate, bool UnZIP, interfaces::TUpdateType UseInternet,
                interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent, const QString& TempDir,
                const QString& UniqueID) override;
    void Reload(interfaces::TUpdateType OffLineUpdate, interfaces::TUpdateType UseInternet,
                interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent, const QString& TempDir,
                const QString& UniqueID) override;
    platform::TDateTime UpdateTime() override { return FUpdateTime; }
    void SetFormBuffer(int32_t NewBuffer) override;
    int32_t GetFormBuffer() override;
    void SetCreateTempQ3MFile(bool Value) override;
    bool GetCreateTempQ3MFile() override;
    void SetTempDirectory(const QString& Value) override;
    // IMainVovuVOZOvi_ver1_1
    bool AddModule(const QString& FileName, bool UnZIP,
                   interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent) override;
    // IFormularzeZUV_DownloadProgress: the manager's own watch over its downloads.
    void DownloadWork(interfaces::IFormularzeZUV_DownloadForms* DownloadForms, int32_t FormsIndex, bool& BreakForm,
                      bool& BreakAll) override;

    // Records an error: the text's first line and the rest (then Extended replaces
    // the rest), the time in minutes, the single-showing flag.
    void AddError(interfaces::TFormularzeZUV_ErrorRange Range, int16_t TimeInMin, bool Single, const QString& Text,
                  const QString& Extended);
    // Applies a module's default data-stream text for the entry.
    void SetDataStreamDefaults(TFormParam_ver1_0& Entry, const QString& Defaults);

    const QString& Path() const { return FPath; }
    const QString& TempDir() const { return FTempDir; }
    // The catalogue of the path in the process-wide cache; null before the first update.
    TOffLineFiles* Catalogue() const;
    // The running download set; null when none runs.
    interfaces::IFormularzeZUV_DownloadForms* DownloadForms() const;

private:
    struct TErrorEntry;

    void Update(interfaces::TUpdateType OffLineUpdate, const QString& FileMask, const QString& UniqueID,
                const QString& TempDir, interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent,
                interfaces::TUpdateType UseInternet, bool UnZIP);
    void UpdateBody(interfaces::TUpdateType OffLineUpdate, const QString& FileMask, const QString& UniqueID,
                    const QString& TempDir, interfaces::IFormularzeZUV_UpdateProgress* ProgressEvent,
                    interfaces::TUpdateType UseInternet, bool UnZIP);
    void BuildEntries(TOffLineFiles& Files);
    platform::IntfPtr<TFormParam_ver1_0> NewFormParam();
    void ClearErrors();
    void ClearForms();
    // Ends a download: the errors so far stay first.
    void StopDownload();
    void ReleaseDownload();

    interfaces::TUpdateType FAutoUpdate;
    platform::IntfPtr<TFormularzeZUV_DownloadForms> FDownloadForms;
    std::vector<TErrorEntry> FErrors;
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_Events_ver1_0> FFeedBack;
    std::vector<platform::IntfPtr<TFormParam_ver1_0>> FFormsParam;
    QString FPath;
    QString FTempDir;
    platform::IntfPtr<interfaces::IFormularzeZUV_DownloadProgress> FProgressObj;
    platform::TDateTime FUpdateTime = 0;
    std::unique_ptr<core::TTarn2LIBInternetSettings> FInternetSettings;
    bool FModalRunning = false; // a modal download runs in this call

    friend void ShutDownFormsManager();
};

// The forms manager's process-wide part: StartUpFormsManager installs the program's
// own factory (interfaces::OwnFormsManagerFactoryService); ShutDownFormsManager frees
// the module buffer and sets its limit back to 0 (no buffer), empties the managers
// still listed (showing "Klient biblioteki VOVUVOZOvi.dll nie odłączył wszystkich
// interfejsów przed jej wyładowaniem." when some outlive that), and frees the
// catalogue cache.
void StartUpFormsManager();
void ShutDownFormsManager();
// Number of managers listed (tests).
int32_t FormsManagerCount();

} // namespace store

// The manager of the forms path (the current folder when Path is null or empty): the
// one listed under that exact text, else a new one. Manager receives an
// IMainVovuVOZOvi_ver1_0 with one reference; Events: an IMainVovuVOZOvi_Events_ver1_0
// or null.
FZ_EXPORT_C void FormsZUVManagerMainIntf(interfaces::IInterface** Manager, const char16_t* Path,
                                         interfaces::IInterface* Events) noexcept;
// The same with the settings of a new manager; the internet settings (8-bit packed
// text) are applied to the manager found as well.
FZ_EXPORT_C void FormsZUVManagerMainIntfEx(interfaces::IInterface** Manager, const char16_t* Path,
                                           const char16_t* TempDir, interfaces::IInterface* Events, uint8_t AutoUpdate,
                                           uint8_t UnZIP, uint8_t UseInternet, const char* InternetSettings,
                                           const char16_t* UniqueID) noexcept;
