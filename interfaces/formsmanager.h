#pragma once

// The forms-module manager of one forms folder and its form entries, as their callers
// see them: the catalogue of compiled form modules, finding a form, a new engine
// document of a form, updates from the folder and the server, and the errors of those
// operations. In-process interfaces with the design's identifiers and slot order;
// texts are QString where the design passes a variant or a wide string.

#include "abi/datastream.h"
#include "abi/formsection.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <cstdint>

namespace interfaces {

class IFormularzeZUV_Doc;
class IFormularzeZUV_Error;
class IFormularzeZUV_UpdateProgress;
class IFormularzeZUV_DownloadProgress;

// How an update runs: not at all, when due, or at once.
enum TUpdateType : uint8_t {
    ut_none = 0,
    ut_planned = 1,
    ut_now = 2,
};

// Whether a module and the program fit each other.
enum TModuleVersionActual : uint8_t {
    mva_aktualny = 0,
    mva_modulNieaktualny = 1, // the module is too old for the program
    mva_ProgramNieaktualny = 2, // the program is too old for the module
};

// One compiled form module of the forms folder (or one the server offers).
class IFormParam_ver1_0 : public IInterface
{
    FZ_INTERFACE(IFormParam_ver1_0, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{A73338E7-84A9-4779-A646-F82342346068}");
    virtual int32_t ChildFormParamCount() = 0;
    virtual int32_t DataStreamDefaultCount() = 0;
    // Files that belong with the module (pictures with OldVersion, the help file, the
    // corrections file), full names one per line; empty while the module cannot load.
    virtual QString GetAttachedFiles(bool OldVersion) = 0;
    virtual platform::IntfPtr<IFormParam_ver1_0> GetChildFormParam(int32_t Index) = 0;
    virtual int32_t CountMax() = 0;
    // A new engine document of the form; none when the module cannot be loaded.
    virtual platform::IntfPtr<IFormularzeZUV_Doc> DataDoc() = 0;
    virtual bool GetForDownload() = 0;
    virtual QString ModuleFileName() = 0;
    // The module's file name without folder and extension.
    virtual QString ModuleName() = 0;
    virtual int32_t GetModuleSize() = 0;
    virtual int32_t GetModuleTime() = 0; // packed DOS date and time
    virtual int32_t NewModuleTime() = 0; // of the newest file the server offers
    virtual bool Current() = 0;
    // Null outside the range.
    virtual platform::IntfPtr<IFormularzeZUV_DataStream> Get_DataStream(int32_t index) = 0;
    virtual platform::TDateTime DateEnd() = 0;
    virtual platform::TDateTime DateStart() = 0;
    virtual int32_t FormType() = 0;
    virtual QString GroupName() = 0;
    virtual QString GroupSymbol() = 0;
    virtual int32_t IntVersion() = 0;
    virtual bool LastCurrent() = 0;
    virtual bool OffLine() = 0; // the module file is in the forms folder
    virtual bool HiddenModule() = 0;
    virtual int32_t SectionCount() = 0;
    // Null outside the range.
    virtual platform::IntfPtr<IFormSection_ver1_0> Get_Sections(int32_t Index) = 0;
    virtual QString ShortTitle() = 0;
    virtual QString Symbol() = 0;
    virtual int32_t Technology() = 0;
    virtual bool TestVersion() = 0;
    virtual QString Title() = 0;
    virtual QString MakeAlias(int32_t Lp) = 0;
    virtual void SetForDownload(bool Value) = 0;
    virtual TModuleVersionActual ModuleVersionActual() = 0;
    virtual QString GetFileName() = 0;
};

class IFormParam_ver1_1 : public IFormParam_ver1_0
{
    FZ_INTERFACE(IFormParam_ver1_1, IFormParam_ver1_0)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{A5D3F4D0-F222-4F3C-B78A-1155F5C929E6}");
    // "moduł: " and the loaded library's file, CR LF, the module's information text;
    // empty while no module is loaded.
    virtual QString GetFormInfo() = 0;
};

// The forms-module manager of one forms folder. Failures become errors that the
// caller reads with LastErrorCount and GetLastErrors; nothing raises.
class IMainVovuVOZOvi_ver1_0 : public IInterface
{
    FZ_INTERFACE(IMainVovuVOZOvi_ver1_0, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{4CFB99BE-ECE5-41C4-B801-C7A9AC1D2C5E}");
    // Downloads every entry marked for download.
    virtual void Download(IFormularzeZUV_DownloadProgress* ProgressObj, bool Modal, const QString& UniqueID) = 0;
    // Downloads the modules of the symbols, one per line.
    virtual void Download(const QString& FormsSymbols, IFormularzeZUV_DownloadProgress* ProgressObj, bool Modal,
                          const QString& UniqueID) = 0;
    // Null outside the range; a single-showing error is marked for deletion.
    virtual platform::IntfPtr<IFormularzeZUV_Error> GetLastErrors(int32_t Index) = 0;
    // Letters a to z compared without regard to case; null when none.
    virtual platform::IntfPtr<IFormParam_ver1_0> Get_FormByModuleName(const QString& ModuleName) = 0;
    virtual platform::IntfPtr<IFormParam_ver1_0> Get_FormBySymbol(const QString& Symbol) = 0;
    virtual int32_t FormCount() = 0;
    virtual platform::IntfPtr<IFormParam_ver1_0> Get_Forms(int32_t Index) = 0;
    virtual QString GetInternetSettings() = 0;
    virtual void SetInternetSettings(const QString& Value) = 0;
    // Drops the errors marked for deletion first.
    virtual int32_t LastErrorCount() = 0;
    // Rebuilds the catalogue and the entries.
    virtual void Reload(TUpdateType OffLineUpdate, bool UnZIP, TUpdateType UseInternet,
                        IFormularzeZUV_UpdateProgress* ProgressEvent, const QString& TempDir,
                        const QString& UniqueID) = 0;
    virtual void Reload(TUpdateType OffLineUpdate, TUpdateType UseInternet,
                        IFormularzeZUV_UpdateProgress* ProgressEvent, const QString& TempDir,
                        const QString& UniqueID) = 0;
    virtual platform::TDateTime UpdateTime() = 0; // UTC
    // 0: no module buffer; above 0: at most that many modules; below 0: no limit.
    virtual void SetFormBuffer(int32_t NewBuffer) = 0;
    virtual int32_t GetFormBuffer() = 0;
    virtual void SetCreateTempQ3MFile(bool Value) = 0;
    virtual bool GetCreateTempQ3MFile() = 0;
    virtual void SetTempDirectory(const QString& Value) = 0;
};

class IMainVovuVOZOvi_ver1_1 : public IMainVovuVOZOvi_ver1_0
{
    FZ_INTERFACE(IMainVovuVOZOvi_ver1_1, IMainVovuVOZOvi_ver1_0)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{69A52ED1-383F-4ADE-BC3A-B1F0A498E148}");
    // Adds one module file of the forms folder; false when it does not exist.
    virtual bool AddModule(const QString& FileName, bool UnZIP, IFormularzeZUV_UpdateProgress* ProgressEvent) = 0;
};

} // namespace interfaces
