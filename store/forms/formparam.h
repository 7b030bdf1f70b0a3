#pragma once

// A form entry: one compiled form module of a forms folder with its catalogue
// attributes. It loads the module when a document is asked for (through the module
// buffer), makes engine documents bound to it and keeps the data streams the module
// declares as defaults. The manager makes and fills the entries. Main thread only.

#include "core/base/interfacedobject.h"
#include "interfaces/formdownload.h"
#include "interfaces/formmoduleadapter.h"
#include "interfaces/formsmanager.h"
#include "store/sections/formsection.h"

#include <QString>
#include <vector>

namespace interfaces {
class IMainVovuVOZOvi_Events_ver1_0;
class IEngineDocumentFactory;
} // namespace interfaces

namespace store {

class TMainVovuVOZOvi_ver1_0;
class TDataStream;
class TFormEntryAccess;

class TFormParam_ver1_0 : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormParam_ver1_1,
                                                      interfaces::IDownloadFormEntry>
{
public:
    TFormParam_ver1_0();
    ~TFormParam_ver1_0() override;

    // IFormParam_ver1_0
    int32_t ChildFormParamCount() override { return 0; }
    int32_t DataStreamDefaultCount() override { return int32_t(FDataStreamList.size()); }
    QString GetAttachedFiles(bool OldVersion) override;
    platform::IntfPtr<interfaces::IFormParam_ver1_0> GetChildFormParam(int32_t) override { return {}; }
    int32_t CountMax() override { return FCountMax; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> DataDoc() override;
    bool GetForDownload() override { return FForDownload; }
    QString ModuleFileName() override { return FFileName; }
    QString ModuleName() override;
    int32_t GetModuleSize() override { return FFileSize; }
    int32_t GetModuleTime() override { return FFileTime; }
    int32_t NewModuleTime() override { return FActualFileTime; }
    bool Current() override { return FCurrent; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataStream> Get_DataStream(int32_t index) override;
    platform::TDateTime DateEnd() override { return FDateEnd; }
    platform::TDateTime DateStart() override { return FDateStart; }
    int32_t FormType() override { return FFormType; }
    QString GroupName() override { return FGroupName; }
    QString GroupSymbol() override { return FGroupSymbol; }
    int32_t IntVersion() override { return FIntVersion; }
    bool LastCurrent() override { return FLastCurrent; }
    bool OffLine() override { return FOffLine; }
    bool HiddenModule() override { return FHiddenModule; }
    int32_t SectionCount() override;
    platform::IntfPtr<interfaces::IFormSection_ver1_0> Get_Sections(int32_t Index) override;
    QString ShortTitle() override { return FShortTitle; }
    QString Symbol() override { return FSymbol; }
    int32_t Technology() override { return FTechnology; }
    bool TestVersion() override { return FTestVersion; }
    QString Title() override { return FTitle; }
    QString MakeAlias(int32_t) override { return {}; }
    void SetForDownload(bool Value) override { FForDownload = Value; }
    interfaces::TModuleVersionActual ModuleVersionActual() override { return FModuleVersionActual; }
    QString GetFileName() override { return FFileName; }
    // IFormParam_ver1_1
    QString GetFormInfo() override;
    // IDownloadFormEntry
    QString GetSymbol() override { return FSymbol; }
    QString GetShortTitle() override { return FShortTitle; }
    QString GetTitle() override { return FTitle; }

    // The loaded module: the entry's own, else the first buffered module of its symbol,
    // else a newly loaded one (kept in the buffer when the limit allows). A failure is
    // recorded on the manager ("Nie znaleziono modułu formularza o symbolu ...") and
    // raised again.
    platform::IntfPtr<interfaces::ITecla3DLL> CreateTecla3DLL();
    void AddDataStreamDefault(const platform::IntfPtr<TDataStream>& ADataStream);
    // Clears the loaded module when it is that one (its destruction).
    void ModuleDestroyed(interfaces::ITecla3DLL* Module);
    void SetEvents(interfaces::IMainVovuVOZOvi_Events_ver1_0* Value);
    void SetManager(TMainVovuVOZOvi_ver1_0* Value) { FMainVovuVOZOvi = Value; }
    TMainVovuVOZOvi_ver1_0* Manager() const { return FMainVovuVOZOvi; }
    // The module's family groups under the root, each with every subgroup.
    void BuildSectionsFromModule();
    interfaces::ITecla3DLL* LoadedModule() const { return FTecla3DLL; }
    // The default stream at Index; null outside the range.
    TDataStream* DataStreamObject(int32_t Index) const;
    TFormSection_ver1_0* SectionsRoot() const { return FSections.Get(); }

    // The attributes the manager sets from its catalogue.
    int32_t FActualFileTime = 0;
    bool FCurrent = false;
    platform::TDateTime FDateEnd = 0;
    platform::TDateTime FDateStart = 0;
    QString FFileName;
    int32_t FFileSize = 0;
    int32_t FFileTime = 0;
    int32_t FFormType = 0;
    QString FGroupName;
    QString FGroupSymbol;
    int32_t FIntVersion = 0;
    bool FLastCurrent = false;
    bool FOffLine = false;
    QString FShortTitle;
    QString FSymbol;
    QString FTitle;
    int32_t FTechnology = 0;
    bool FTestVersion = false;
    interfaces::TModuleVersionActual FModuleVersionActual = interfaces::mva_aktualny;
    bool FHiddenModule = false;
    platform::IntfPtr<TFormSection_ver1_0> FSections; // shared with the catalogue item

private:
    friend class TFormEntryAccess;
    TFormEntryAccess* FAccess = nullptr; // the form model's view while it lives
    QString FAttachedFiles;
    bool FBylOdczytAttachedFiles = false;
    int32_t FCountMax = 0;
    std::vector<platform::IntfPtr<TDataStream>> FDataStreamList;
    platform::IntfPtr<interfaces::IMainVovuVOZOvi_Events_ver1_0> FFeedBack;
    bool FForDownload = false;
    TMainVovuVOZOvi_ver1_0* FMainVovuVOZOvi = nullptr; // holds no reference
    // Holds no reference: cleared when the module object is destroyed. A loader that
    // cannot report that makes the entry hold a reference instead (FHeldModule).
    interfaces::ITecla3DLL* FTecla3DLL = nullptr;
    platform::IntfPtr<interfaces::ITecla3DLL> FHeldModule;
};

// Every live entry of a manager forgets it (the manager is going).
void ForgetManagerInEntries(TMainVovuVOZOvi_ver1_0* Manager);

} // namespace store
