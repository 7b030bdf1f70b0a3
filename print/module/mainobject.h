#pragma once
// The main object of the form-filling interface: the registry of form definitions,
// the client's call-back, the footer object and the application window handle, in the
// three versions the exports hand out (abi/printmodule.h).
#include "core/base/automation.h"
#include "core/base/mainobject.h"
#include "abi/printmodule.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/interface.h"
#include "print/module/definitionscan.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace model {
class TVKD2FormulDefinition;
}

namespace print {

enum TFormDefinitionDataType : int32_t { fddt_FileName = 0, fddt_VKD2XMLString = 1 };

// A registered text and what the scan found in it, shared by every entry it gave.
struct TRegisteredText
{
    QString Data;
    TDefinitionScan Scan;
    // The tags of each "SYMBOL\nVERSION" (as scanned, upper case), in scan order.
    QHash<QString, QList<int>> TagsByName;
};

// A registry entry: the whole text registered, unchanged (shared with the text's other
// entries), and where in it the entry's definition starts.
struct TRFormsDefs
{
    std::shared_ptr<const TRegisteredText> Text;
    TFormDefinitionDataType DataType = fddt_VKD2XMLString;
    int32_t FileType = 0; // aft_unknown
    QString Data() const { return Text ? Text->Data : QString(); }
};

class TMainObject;

// Records "100=<message>" on the object for the exception being handled (call it from
// a catch block): what a plain operation does instead of letting an exception out.
void RecordCurrentException(core::TTarn2MainObjectNOCOM& Object) noexcept;

// The footer object: made with the main object as its parent for the error chain, but
// neither listed there nor holding a reference on it.
class TFormsFooter : public core::ImplementsDispatch<core::TTarn2MainObjectNOCOM, interfaces::IFormsFooter>
{
public:
    explicit TFormsFooter(TMainObject* Main);
    const QString& Text() const { return FText; }
    interfaces::HRESULT Get_Text(interfaces::TAutoVariant* Value) noexcept override;
    interfaces::HRESULT Set_Text(const interfaces::TAutoVariant& Value) noexcept override;

private:
    QString FText;
};

class TSetFormsObject;

// What the three versions share. The operations of the interfaces answer through it.
class TMainObject : public core::TTarn2MainObjectNOCOM
{
public:
    // Version: 10, 11 or 12.
    explicit TMainObject(int Version);
    ~TMainObject() override;

    int Version() const { return FVersion; }

    // --- The registry ------------------------------------------------------------------
    // Registers each new definition of the text; the number of entries added.
    int RegisterFromData(const QString& Data);
    int RegisterFromFile(const QString& FileName);
    int DefinitionCount() const { return int(FFormDefs.size()); }
    // "SYMBOL=VERSION" of entry Index; empty outside the range.
    QString DefinitionName(int Index) const;
    QString DefinitionSymbol(int Index) const;
    QString DefinitionVersion(int Index) const;
    const TRFormsDefs* Definition(int Index) const;
    // The entry of that symbol and version, letter case ignored; -1 when none.
    int IndexOfDefinition(const QString& Symbol, const QString& Version) const;
    // The first entry (in the registry's order) of the symbol, letter case ignored.
    int FirstIndexOfSymbol(const QString& Symbol) const;
    // The definition of the entry of Symbol and Version, loaded from the text; null
    // when there is none. ModuleHandle takes the handle the text names (unchanged when
    // it names none).
    model::TVKD2FormulDefinition* ExtractDefinition(const QString& Symbol, const QString& Version,
                                                    uintptr_t& ModuleHandle);

    // Strings handed out until the next call (or the object's end).
    const char16_t* KeepSymbol(int Index);
    const char16_t* Get_FormDefinitionVersions(int Index);

    uintptr_t ModuleHandle() const { return FHInstance; }

    // --- The call-back -----------------------------------------------------------------
    interfaces::IFeedBack* FeedBackIntf() const { return FEvents.Get(); }
    // The call-back as version 1.1 events; null for a 1.0 object or a plain IFeedBack.
    interfaces::IMainEvents_v1_1* Events() const;
    // Queries the interface; null clears.
    void SetFeedBack(interfaces::IInterface* FeedBack);
    // Calls the client's RegisterFormDefinition with this object's IMain_ver1_0; the
    // client's status (S_OK without a call-back).
    interfaces::HRESULT RequestDefinition(const QString& Symbol);

    // --- Application window and footer -------------------------------------------------
    intptr_t ApplicationHandle() const;
    interfaces::HRESULT SetApplicationHandle(intptr_t Value);
    // Before a print window is made: without an application window the module takes
    // one of its own (the program's main window stands for it) and says so.
    void EnsureApplicationHandle();
    bool AppHandleCreated() const { return FAppHandleCreated; }
    TFormsFooter* FormsFooter() const { return FFormsFooter.Get() ? FFormsFooterObj : nullptr; }
    TFormsFooter* EnsureFormsFooter();
    // "dd-mm-yyyy", "-", "hh:mm:ss", ":" over the process's settings.
    const platform::TFormatSettings& FS() const { return FS_; }

    // The object's IMain_ver1_0 (for the call-back's Main argument).
    virtual interfaces::IMain_ver1_0* AsMain10() noexcept = 0;
    // A new form set of this object's version (1.2 sets come from NewSetForms_ver1_2).
    TSetFormsObject* MakeSetForms(int SetVersion);

    // Records "100=<message>" for the exception being handled.
    void RecordException() noexcept;

private:
    int FVersion;
    bool FAppHandleCreated = false;
    std::vector<std::pair<QString, TRFormsDefs>> FFormDefs; // sorted by AnsiCompareText
    platform::IntfPtr<interfaces::IFormsFooter> FFormsFooter;
    TFormsFooter* FFormsFooterObj = nullptr;
    platform::TFormatSettings FS_;
    interfaces::TWideStr FLastDefinitionVersion = nullptr;
    interfaces::TWideStr FLastDefinitionSymbol = nullptr;
    uintptr_t FHInstance = 0;
    platform::IntfPtr<interfaces::IFeedBack> FEvents;
};

// The common operations of IMain_ver1_0 and IMain_ver1_1 (same names, same order).
template <class Intf>
class TMainOperations : public core::ImplementsDispatch<TMainObject, Intf>
{
public:
    using core::ImplementsDispatch<TMainObject, Intf>::ImplementsDispatch;
    int32_t RegisterFormsDefinitionsFromFile(const interfaces::TAutoVariant& FileName) noexcept override;
    int32_t RegisterFormsDefinitionsFromData(const interfaces::TAutoVariant& Data) noexcept override;
    int32_t FormDefinitionCount() noexcept override;
    interfaces::HRESULT Get_FormDefinitionSymbols(int32_t Index, const char16_t** Value) noexcept override;
    interfaces::HRESULT Get_ApplicationHandle(intptr_t* Value) noexcept override;
    interfaces::HRESULT Set_ApplicationHandle(intptr_t Value) noexcept override;
    interfaces::HRESULT Get_FormsFooter(interfaces::IFormsFooter** Value) noexcept override;
};

class TMain_ver1_0 : public TMainOperations<interfaces::IMain_ver1_0>
{
public:
    TMain_ver1_0();
    ~TMain_ver1_0() override;
    interfaces::ISetForms_ver1_0* NewSetForms() noexcept override;
    interfaces::IMain_ver1_0* AsMain10() noexcept override { return this; }
};

// Versions 1.1 and 1.2: IMain_ver1_1 does not derive from 1.0, so the object answers
// IMain_ver1_0 through a face of its own that forwards to it.
class TMain_ver1_1 : public TMainOperations<interfaces::IMain_ver1_2>
{
public:
    explicit TMain_ver1_1(int Version = 11);
    ~TMain_ver1_1() override;
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override;
    interfaces::ISetForms_ver1_1* NewSetForms() noexcept override;
    interfaces::HRESULT Get_Events(interfaces::IMainEvents_v1_1** Value) noexcept override;
    interfaces::HRESULT Set_Events(interfaces::IMainEvents_v1_1* Value) noexcept override;
    // Only a 1.2 object answers it (its query finds IMain_ver1_2).
    interfaces::ISetForms_ver1_2* NewSetForms_ver1_2() noexcept override;
    interfaces::IMain_ver1_0* AsMain10() noexcept override;

private:
    class Face10;
    std::unique_ptr<Face10> FFace10;
};

class TMain_ver1_2 : public TMain_ver1_1
{
public:
    TMain_ver1_2();
    ~TMain_ver1_2() override;
};

// --- Exports ------------------------------------------------------------------------

// The process's object of each version (null while there is none).
TMainObject* ProcessMainObject(int Version);

// Installs the program's own print-manager factory (the 1.2 export) for the service
// loader; ShutDownPrintModule takes it away again (a test's replacement stays).
void StartUpPrintModule();
void ShutDownPrintModule();

} // namespace print

extern "C" {
FZ_EXPORT_C void FormZUVMainInterface(interfaces::IInterface* FeedBack, interfaces::IInterface** Main) noexcept;
FZ_EXPORT_C void FormZUVMainInterface_ver1_1(interfaces::IInterface* FeedBack, interfaces::IInterface** Main) noexcept;
FZ_EXPORT_C void FormZUVMainInterface_ver1_2(interfaces::IInterface* FeedBack, interfaces::IInterface** Main) noexcept;
}
