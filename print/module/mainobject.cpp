/*
 * Keeps the main objects of the print module, one for each interface version in the process, and
 * the exported functions that hand them out. An export finds or makes the object in the slot of
 * its version, adds a reference for the caller and stores the caller's call-back. Definition texts
 * given to the object are scanned once and entered in a registry sorted by "SYMBOL=VERSION"; a
 * model definition is built from the text only when it is extracted. The interface operations are
 * thin wrappers around the object's own methods, and form sets are made through one factory method
 * by version. The slots and the application window handle are shared by the whole process.
 */
#include "print/module/mainobject.h"

#include "interfaces/servicemodules.h"
#include "model/older/formuls.h"
#include "platform/os/uiservices.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "print/diagnostics.h"
#include "print/module/formsets.h"

#include <QFileInfo>
#include <algorithm>
#include <exception>
#include <new>

namespace print {

using interfaces::HRESULT;
using interfaces::TAutoVariant;

namespace {

// The application window of the print module, as the framework keeps one per process.
intptr_t gApplicationHandle = 0;

// The process's main object of each version, without a reference of its own.
TMainObject* gMain10 = nullptr;
TMainObject* gMain11 = nullptr;
TMainObject* gMain12 = nullptr;

// Returns the slot by reference, so callers both read it and fill or clear it. Any version other
// than 10 and 11 falls to the 1.2 slot.
TMainObject*& MainSlot(int Version)
{
    return Version == 10 ? gMain10 : Version == 11 ? gMain11 : gMain12;
}

// The symbol part (before the first "=") and the version part of a registry name.
QString MainSymbolOfName(const QString& Name)
{
    // The first "=" divides the name, so "ABC=3" gives "ABC" here and "3" below. A version may
    // itself hold a "=": "ABC=1=2" gives version "1=2".
    const qsizetype eq = Name.indexOf(u'=');
    return eq < 0 ? Name : Name.left(eq);
}
QString MainVersionOfName(const QString& Name)
{
    const qsizetype eq = Name.indexOf(u'=');
    return eq < 0 ? QString() : Name.mid(eq + 1);
}

// A constant, not an allocated string: it is handed out for empty texts but never stored in a kept
// slot, so it is never passed to FzWideStrFree.
const char16_t kMainEmptyText[] = u"";

// Hands out a new string in place of the one kept before.
const char16_t* MainKeepText(interfaces::TWideStr& Kept, const QString& Text)
{
    // The pointer returned earlier from the same slot dies here, so a caller must copy the text
    // before asking for the next one. The slot is cleared before the new string is made; if that
    // raises, the freed pointer isn't left behind to be freed again.
    FzWideStrFree(Kept);
    Kept = nullptr;
    if (Text.isEmpty())
        return kMainEmptyText;
    Kept = core::AutoStrFromString(Text);
    return Kept;
}

QString MainTextOf(const TAutoVariant& Value)
{
    return platform::VarToStr(core::AutoToVariant(Value));
}

} // namespace

// --- Footer -------------------------------------------------------------------------

// No parent for the error chain: the footer may outlive the main object, which holds
// the only reference the module keeps on it.
TFormsFooter::TFormsFooter(TMainObject*) : ImplementsDispatch(nullptr)
{ }

HRESULT TFormsFooter::Get_Text(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    try {
        core::VariantToAuto(platform::Variant(FText), *Value);
        return interfaces::S_OK;
    } catch (...) {
        // The footer has no parent to pass errors to, so the status is all the caller learns of a
        // failure.
        return interfaces::E_FAIL;
    }
}

HRESULT TFormsFooter::Set_Text(const TAutoVariant& Value) noexcept
{
    try {
        // The conversion is finished before the assignment, so a value that can't be turned into
        // text leaves the old footer text in place.
        FText = MainTextOf(Value);
        return interfaces::S_OK;
    } catch (...) {
        return interfaces::E_FAIL;
    }
}

// --- Main object --------------------------------------------------------------------

TMainObject::TMainObject(int Version) : TTarn2MainObjectNOCOM(nullptr), FVersion(Version)
{
    // Starts from the system's settings and then fixes only the date and time patterns and
    // separators, for example 31-12-2000 and 23:59:59. Everything else still follows the machine's
    // regional settings.
    FS_ = platform::SystemFormatSettings();
    FS_.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
    FS_.DateSeparator = u'-';
    FS_.ShortTimeFormat = QStringLiteral("hh:mm:ss");
    FS_.TimeSeparator = u':';
}

TMainObject::~TMainObject()
{
    FzWideStrFree(FLastDefinitionVersion);
    FzWideStrFree(FLastDefinitionSymbol);
    if (!FAppHandleCreated)
        gApplicationHandle = 0;
    FFormDefs.clear();
    // The slot holds a bare pointer, so it has to be emptied when its object goes; otherwise the
    // next export call would hand out a destroyed object. The comparison keeps an object that
    // isn't in the slot from clearing another one's entry.
    if (MainSlot(FVersion) == this)
        MainSlot(FVersion) = nullptr;
    FFormsFooter = nullptr;
}

// Returns the number of names newly entered, not the number of tags found. A text with tags A/1,
// A/1 and B/2 gives 2 in an empty registry, and 0 when it is registered a second time.
int TMainObject::RegisterFromData(const QString& Data)
{
    // One scanned text is shared by all entries made from it and lives as long as the last of
    // them.
    auto text = std::make_shared<TRegisteredText>();
    text->Data = Data;
    text->Scan = ScanFormDefinitions(Data);
    if (text->Scan.HasModuleHandle)
        FHInstance = text->Scan.ModuleHandle;
    // Collects the positions of the tags under symbol, line break and version. Repeated names keep
    // all their positions in text order, which lets ExtractDefinition go on to a later tag when an
    // earlier one yields nothing.
    for (int i = 0; i < int(text->Scan.Tags.size()); ++i)
        text->TagsByName[text->Scan.Tags[size_t(i)].Symbol + u'\n' + text->Scan.Tags[size_t(i)].Version].append(i);
    int added = 0;
    for (const TDefinitionTag& tag : text->Scan.Tags) {
        if (tag.Symbol.isEmpty())
            continue;
        const QString name = tag.Symbol + u'=' + tag.Version;
        // The insertion point found here keeps the registry sorted. Insertion and both lookups
        // must use the same comparison, AnsiCompareText, or the binary searches would miss
        // entries.
        const auto at =
            std::lower_bound(FFormDefs.begin(), FFormDefs.end(), name, [](const auto& entry, const QString& key) {
                return platform::AnsiCompareText(entry.first, key) < 0;
            });
        // The first registration of a name wins: a later text with the same name, compared without
        // regard to case, doesn't replace it.
        if (at != FFormDefs.end() && platform::AnsiSameText(at->first, name))
            continue;
        TRFormsDefs entry;
        entry.Text = text;
        FFormDefs.insert(at, {name, std::move(entry)});
        ++added;
    }
    return added;
}

int TMainObject::RegisterFromFile(const QString& FileName)
{
    // The model's register of definition files is looked at; nothing is registered.
    if (!FileName.isEmpty() && QFileInfo::exists(FileName))
        (void)model::RegisteredFormulFiles().GetItemByFileName(FileName);
    return 0;
}

QString TMainObject::DefinitionName(int Index) const
{
    // An index outside 0 to count - 1 gives an empty name, so the symbol and version taken from it
    // are empty too and no error is raised.
    return Index >= 0 && Index < DefinitionCount() ? FFormDefs[size_t(Index)].first : QString();
}

QString TMainObject::DefinitionSymbol(int Index) const
{
    return MainSymbolOfName(DefinitionName(Index));
}

QString TMainObject::DefinitionVersion(int Index) const
{
    return MainVersionOfName(DefinitionName(Index));
}

const TRFormsDefs* TMainObject::Definition(int Index) const
{
    // Points into the registry itself: a later registration may move the entries, so the pointer
    // must not be kept across one.
    return Index >= 0 && Index < DefinitionCount() ? &FFormDefs[size_t(Index)].second : nullptr;
}

// Finds the exact pair of symbol and version, ignoring case, or gives -1. Indexes shift when a
// name that sorts earlier is registered, so they hold only until the next registration.
int TMainObject::IndexOfDefinition(const QString& Symbol, const QString& Version) const
{
    const QString name = Symbol + u'=' + Version;
    const auto at =
        std::lower_bound(FFormDefs.begin(), FFormDefs.end(), name, [](const auto& entry, const QString& key) {
            return platform::AnsiCompareText(entry.first, key) < 0;
        });
    if (at != FFormDefs.end() && platform::AnsiSameText(at->first, name))
        return int(at - FFormDefs.begin());
    return -1;
}

int TMainObject::FirstIndexOfSymbol(const QString& Symbol) const
{
    // Names of one symbol start with "SYMBOL=" and so lie together in the sorted
    // registry: the first of them is the first one not below that prefix.
    const QString prefix = Symbol + u'=';
    const auto at =
        std::lower_bound(FFormDefs.begin(), FFormDefs.end(), prefix, [](const auto& entry, const QString& key) {
            return platform::AnsiCompareText(entry.first, key) < 0;
        });
    // When the symbol is missing, the search stops at the next higher name, so the symbol is
    // compared once more. With "AB=1", "AD=1" and "AD=2" registered, "AD" gives 1, while "AC" also
    // lands on "AD=1" and gives -1.
    if (at != FFormDefs.end() && platform::AnsiSameText(MainSymbolOfName(at->first), Symbol))
        return int(at - FFormDefs.begin());
    return -1;
}

// Builds a new definition that the caller owns, or returns null when the pair isn't registered or
// none of its tags can be cut out and loaded. An exception from loading ends the search and passes
// to the caller.
model::TVKD2FormulDefinition* TMainObject::ExtractDefinition(const QString& Symbol, const QString& Version,
                                                             uintptr_t& ModuleHandle)
{
    const TRFormsDefs* entry = Definition(IndexOfDefinition(Symbol, Version));
    if (!entry || entry->DataType != fddt_VKD2XMLString || !entry->Text)
        return nullptr;
    // Holds a share of the text of its own, so the text stays alive through the loop whatever
    // happens to the registry entry.
    const std::shared_ptr<const TRegisteredText> text = entry->Text;
    // ModuleHandle goes in and out: a handle carried by the text replaces the caller's value,
    // otherwise that value stays and is given to the definition below.
    if (text->Scan.HasModuleHandle)
        ModuleHandle = text->Scan.ModuleHandle;
    // The tags whose scanned symbol and version (upper case) equal the request exactly:
    // a request in lower case finds none.
    for (const int index : text->TagsByName.value(Symbol + u'\n' + Version)) {
        // Symbol "A" with version "B\nC" and symbol "A\nB" with version "C" both join to
        // "A\nB\nC"; comparing the two parts separately tells them apart.
        const TDefinitionTag& tag = text->Scan.Tags[size_t(index)];
        if (tag.Symbol != Symbol || tag.Version != Version)
            continue; // a line break inside a name joins texts ambiguously
        const QString definitionText = CutFormDefinition(text->Data, tag);
        if (definitionText.isEmpty())
            continue;
        platform::TStringList lines;
        // The cut piece is only one element of the registered text, so it gets an XML declaration
        // and a root element to make a whole document for the loader.
        lines.SetText(QStringLiteral("<?xml version=\"1.0\" encoding=\"UNICODE\"?><root>") + definitionText
                      + QStringLiteral("</root>"));
        auto* definition = new model::TVKD2FormulDefinition();
        try {
            definition->SetResInstance(ModuleHandle);
            if (definition->LoadFromStrings(lines))
                return definition;
        } catch (...) {
            delete definition;
            throw;
        }
        // A definition that didn't load is dropped and the next tag of the same name is tried.
        delete definition;
    }
    return nullptr;
}

const char16_t* TMainObject::KeepSymbol(int Index)
{
    // Symbols and versions are kept in separate slots, so asking for a version leaves the last
    // symbol handed out intact.
    return MainKeepText(FLastDefinitionSymbol, DefinitionSymbol(Index));
}

const char16_t* TMainObject::Get_FormDefinitionVersions(int Index)
{
    return MainKeepText(FLastDefinitionVersion, DefinitionVersion(Index));
}

interfaces::IMainEvents_v1_1* TMainObject::Events() const
{
    // A version 1.0 object doesn't offer events, even if its call-back could answer the interface.
    if (FVersion == 10 || !FEvents)
        return nullptr;
    void* events = nullptr;
    if (FEvents->QueryInterface(interfaces::IMainEvents_v1_1::IID, &events) != interfaces::S_OK || !events)
        return nullptr;
    // The stored call-back keeps it alive; the query's reference is given back.
    auto* result = static_cast<interfaces::IMainEvents_v1_1*>(events);
    result->_Release();
    return result;
}

// Replaces the call-back. Null, or an object that doesn't answer IFeedBack, leaves the main object
// without one; the earlier call-back is not kept.
void TMainObject::SetFeedBack(interfaces::IInterface* FeedBack)
{
    platform::IntfPtr<interfaces::IFeedBack> feedBack;
    if (FeedBack) {
        // A call-back is asked for its interface, never taken for one on trust.
        void* found = nullptr;
        if (FeedBack->QueryInterface(interfaces::IFeedBack::IID, &found) == interfaces::S_OK && found)
            feedBack = platform::IntfPtr<interfaces::IFeedBack>::Adopt(static_cast<interfaces::IFeedBack*>(found));
    }
    FEvents = std::move(feedBack);
}

HRESULT TMainObject::RequestDefinition(const QString& Symbol)
{
    // Having no call-back is not a failure. S_OK therefore doesn't mean that the definition is now
    // registered; that takes another look in the registry.
    if (!FEvents)
        return interfaces::S_OK;
    // The call-back may drop its last reference on this object's caller; keep alive.
    const platform::IntfPtr<interfaces::IFeedBack> events = FEvents;
    const core::TAutoVariantHolder symbol{platform::Variant(Symbol)};
    // Whatever its version, the object shows itself to the call-back as IMain_ver1_0; for newer
    // objects that is the face below.
    return events->RegisterFormDefinition(AsMain10(), symbol.Get());
}

intptr_t TMainObject::ApplicationHandle() const
{
    return gApplicationHandle;
}

HRESULT TMainObject::SetApplicationHandle(intptr_t Value)
{
    // Setting the present value again is accepted even after the handle was taken from the main
    // window; only a different value is refused.
    if (Value == gApplicationHandle)
        return interfaces::S_OK;
    if (FAppHandleCreated) {
        // The refusal shows only in the error list: the status stays S_OK and the old handle
        // remains.
        AddError(4);
        return interfaces::S_OK;
    }
    gApplicationHandle = Value;
    return interfaces::S_OK;
}

void TMainObject::EnsureApplicationHandle()
{
    if (gApplicationHandle != 0)
        return;
    // No window of its own here: the program's main window is the application window.
    gApplicationHandle = intptr_t(platform::UIServices().MainWindow());
    // From here on this object refuses another handle. The flag belongs to the object, while the
    // handle is the one of the whole process.
    FAppHandleCreated = true;
}

// Makes the footer on first use and then returns the same one. The interface pointer holds the
// reference; the object pointer beside it only gives typed access and adds none.
TFormsFooter* TMainObject::EnsureFormsFooter()
{
    if (!FFormsFooter) {
        FFormsFooterObj = core::New<TFormsFooter>(this);
        FFormsFooter = platform::IntfPtr<interfaces::IFormsFooter>(FFormsFooterObj);
    }
    return FFormsFooterObj;
}

// The set is returned without a reference for the caller, so each NewSetForms adds one before
// handing it out. Those callers cast the result by the version they asked for, so this mapping and
// their casts must change together.
TSetFormsObject* TMainObject::MakeSetForms(int SetVersion)
{
    if (SetVersion == 10)
        return core::New<TSetForms_ver1_0>(this);
    if (SetVersion == 11)
        return core::New<TSetForms_ver1_1>(this);
    return core::New<TSetForms_ver1_2>(this);
}

void TMainObject::RecordException() noexcept
{
    RecordCurrentException(*this);
}

// May be called only from inside a catch block: it throws the current exception again to learn its
// type, and without one that ends the program. The text goes to the object's error list under
// number 100; if recording fails as well, the exception is only logged.
void RecordCurrentException(core::TTarn2MainObjectNOCOM& Object) noexcept
{
    try {
        QString message;
        try {
            throw;
        } catch (const platform::Exception& e) {
            message = e.Message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        } catch (...) {
            message = QStringLiteral("?");
        }
        Object.AddError(100, {message});
    } catch (...) {
        platform::LogCurrentException(lcPrint(), "RecordCurrentException");
    }
}

// --- The operations of both interfaces ----------------------------------------------

template <class Intf>
int32_t TMainOperations<Intf>::RegisterFormsDefinitionsFromFile(const TAutoVariant& FileName) noexcept
{
    try {
        return this->RegisterFromFile(MainTextOf(FileName));
    } catch (...) {
        // Exceptions must not cross the interface, so they become an error entry and the result 0.
        // A caller who gets 0 has to look at the errors to tell a failure from a text with nothing
        // new.
        this->RecordException();
        return 0;
    }
}

template <class Intf>
int32_t TMainOperations<Intf>::RegisterFormsDefinitionsFromData(const TAutoVariant& Data) noexcept
{
    try {
        return this->RegisterFromData(MainTextOf(Data));
    } catch (...) {
        this->RecordException();
        return 0;
    }
}

template <class Intf>
int32_t TMainOperations<Intf>::FormDefinitionCount() noexcept
{
    return this->DefinitionCount();
}

template <class Intf>
HRESULT TMainOperations<Intf>::Get_FormDefinitionSymbols(int32_t Index, const char16_t** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    try {
        *Value = this->KeepSymbol(Index);
        // An index out of range also ends here, with an empty text. The string belongs to the main
        // object and lasts until the next symbol is asked for.
        return interfaces::S_OK;
    } catch (...) {
        *Value = kMainEmptyText;
        return interfaces::E_FAIL;
    }
}

template <class Intf>
HRESULT TMainOperations<Intf>::Get_ApplicationHandle(intptr_t* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = this->ApplicationHandle();
    return interfaces::S_OK;
}

template <class Intf>
HRESULT TMainOperations<Intf>::Set_ApplicationHandle(intptr_t Value) noexcept
{
    try {
        return this->SetApplicationHandle(Value);
    } catch (...) {
        return interfaces::E_FAIL;
    }
}

template <class Intf>
HRESULT TMainOperations<Intf>::Get_FormsFooter(interfaces::IFormsFooter** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = nullptr;
    try {
        interfaces::IFormsFooter* footer = this->EnsureFormsFooter();
        // This reference is the caller's, apart from the one the main object holds, so the footer
        // stays valid for the caller after the main object is gone.
        footer->_AddRef();
        *Value = footer;
        return interfaces::S_OK;
    } catch (...) {
        return interfaces::E_FAIL;
    }
}

// The template's bodies stand only in this source file, so each interface it is used with needs
// its instantiation here.
template class TMainOperations<interfaces::IMain_ver1_0>;
template class TMainOperations<interfaces::IMain_ver1_2>;

// --- Version 1.0 --------------------------------------------------------------------

TMain_ver1_0::TMain_ver1_0() : TMainOperations(10)
{ }
TMain_ver1_0::~TMain_ver1_0() = default;

interfaces::ISetForms_ver1_0* TMain_ver1_0::NewSetForms() noexcept
{
    try {
        // The cast relies on MakeSetForms making a TSetForms_ver1_0 for 10.
        auto* set = static_cast<TSetForms_ver1_0*>(MakeSetForms(10));
        interfaces::ISetForms_ver1_0* result = set;
        result->_AddRef();
        return result;
    } catch (...) {
        RecordException();
        return nullptr;
    }
}

// --- Versions 1.1 and 1.2 -----------------------------------------------------------

// IMain_ver1_0 of a newer object: every operation is the object's own.
class TMain_ver1_1::Face10 final : public interfaces::IMain_ver1_0
{
public:
    // The owner holds the face and outlives it, so a plain reference is enough.
    explicit Face10(TMain_ver1_1& Owner) : FOwner(Owner) { }

    HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override
    {
        // Queries and reference counting go to the owner, so the face and the object count as one:
        // a reference taken through either keeps both alive.
        return FOwner.QueryInterface(iid, obj);
    }
    int32_t _AddRef() noexcept override { return FOwner._AddRef(); }
    int32_t _Release() noexcept override { return FOwner._Release(); }
    HRESULT GetTypeInfoCount(uint32_t* Count) noexcept override { return FOwner.GetTypeInfoCount(Count); }
    HRESULT GetTypeInfo(uint32_t Index, uint32_t LocaleID, void** TypeInfo) noexcept override
    {
        return FOwner.GetTypeInfo(Index, LocaleID, TypeInfo);
    }
    HRESULT GetIDsOfNames(const interfaces::TGUID& Iid, const char16_t* const* Names, uint32_t NameCount,
                          uint32_t LocaleID, int32_t* DispIDs) noexcept override
    {
        return FOwner.GetIDsOfNames(Iid, Names, NameCount, LocaleID, DispIDs);
    }
    HRESULT Invoke(int32_t DispID, const interfaces::TGUID& Iid, uint32_t LocaleID, uint16_t Flags, void* Params,
                   TAutoVariant* Result, void* ExceptionInfo, uint32_t* ArgumentError) noexcept override
    {
        return FOwner.Invoke(DispID, Iid, LocaleID, Flags, Params, Result, ExceptionInfo, ArgumentError);
    }
    interfaces::ISetForms_ver1_0* NewSetForms() noexcept override
    {
        try {
            // Makes a 1.1 set even when the owner is version 1.2, and hands out that set's own 1.0
            // face. The reference is added through that face.
            auto* set = static_cast<TSetForms_ver1_1*>(FOwner.MakeSetForms(11));
            interfaces::ISetForms_ver1_0* result = set->AsSetForms10();
            result->_AddRef();
            return result;
        } catch (...) {
            FOwner.RecordException();
            return nullptr;
        }
    }
    int32_t RegisterFormsDefinitionsFromFile(const TAutoVariant& FileName) noexcept override
    {
        return FOwner.RegisterFormsDefinitionsFromFile(FileName);
    }
    int32_t RegisterFormsDefinitionsFromData(const TAutoVariant& Data) noexcept override
    {
        return FOwner.RegisterFormsDefinitionsFromData(Data);
    }
    int32_t FormDefinitionCount() noexcept override { return FOwner.FormDefinitionCount(); }
    HRESULT Get_FormDefinitionSymbols(int32_t Index, const char16_t** Value) noexcept override
    {
        return FOwner.Get_FormDefinitionSymbols(Index, Value);
    }
    HRESULT Get_ApplicationHandle(intptr_t* Value) noexcept override { return FOwner.Get_ApplicationHandle(Value); }
    HRESULT Set_ApplicationHandle(intptr_t Value) noexcept override { return FOwner.Set_ApplicationHandle(Value); }
    HRESULT Get_FormsFooter(interfaces::IFormsFooter** Value) noexcept override
    {
        return FOwner.Get_FormsFooter(Value);
    }

private:
    TMain_ver1_1& FOwner;
};

// The face gets a reference to an object still under construction; that works because its
// constructor only stores it and calls nothing.
TMain_ver1_1::TMain_ver1_1(int Version) : TMainOperations(Version), FFace10(std::make_unique<Face10>(*this))
{ }
// Defined here, where Face10 is a complete type, because destroying the unique_ptr to it needs
// that.
TMain_ver1_1::~TMain_ver1_1() = default;

HRESULT TMain_ver1_1::QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept
{
    if (!obj)
        return interfaces::E_POINTER;
    if (iid == interfaces::IMain_ver1_0::IID) {
        // The reference is added on the object, as the face has no count of its own.
        _AddRef();
        *obj = static_cast<interfaces::IMain_ver1_0*>(FFace10.get());
        return interfaces::S_OK;
    }
    // One class serves both 1.1 and 1.2, so a 1.1 object has to turn down the 1.2 interface here,
    // before the general lookup.
    if (iid == interfaces::IMain_ver1_2::IID && Version() < 12) {
        *obj = nullptr;
        return interfaces::E_NOINTERFACE;
    }
    return TMainOperations::QueryInterface(iid, obj);
}

interfaces::IMain_ver1_0* TMain_ver1_1::AsMain10() noexcept
{
    return FFace10.get();
}

interfaces::ISetForms_ver1_1* TMain_ver1_1::NewSetForms() noexcept
{
    try {
        interfaces::ISetForms_ver1_1* result = static_cast<TSetForms_ver1_1*>(MakeSetForms(11));
        result->_AddRef();
        return result;
    } catch (...) {
        RecordException();
        return nullptr;
    }
}

interfaces::ISetForms_ver1_2* TMain_ver1_1::NewSetForms_ver1_2() noexcept
{
    // On a 1.1 object the answer is null without an error entry, unlike the null after an
    // exception, which is recorded.
    if (Version() < 12)
        return nullptr;
    try {
        interfaces::ISetForms_ver1_2* result = static_cast<TSetForms_ver1_2*>(MakeSetForms(12));
        result->_AddRef();
        return result;
    } catch (...) {
        RecordException();
        return nullptr;
    }
}

HRESULT TMain_ver1_1::Get_Events(interfaces::IMainEvents_v1_1** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = Events();
    // Events() gives back the reference of its query, so the caller's own is added here. With no
    // events the result is null and the status still S_OK.
    if (*Value)
        (*Value)->_AddRef();
    return interfaces::S_OK;
}

HRESULT TMain_ver1_1::Set_Events(interfaces::IMainEvents_v1_1* Value) noexcept
{
    try {
        SetFeedBack(Value);
        return interfaces::S_OK;
    } catch (...) {
        return interfaces::E_FAIL;
    }
}

TMain_ver1_2::TMain_ver1_2() : TMain_ver1_1(12)
{ }
TMain_ver1_2::~TMain_ver1_2() = default;

// --- Exports ------------------------------------------------------------------------

TMainObject* ProcessMainObject(int Version)
{
    // A borrowed pointer, null while no object of that version is alive. Nothing is created here,
    // and a caller that keeps it must take a reference.
    return MainSlot(Version);
}

namespace {

// T must be the class that belongs to Version, because the slot's content is cast to it unchecked.
// Every successful call gives the caller one reference, whether the object was just made or
// already there.
template <class T, class I>
void MainExport(int Version, bool ReplaceFeedBack, interfaces::IInterface* FeedBack,
                interfaces::IInterface** Main) noexcept
{
    if (!Main)
        return;
    *Main = nullptr;
    try {
        TMainObject*& slot = MainSlot(Version);
        bool made = false;
        if (!slot) {
            // The slot is filled only after construction has succeeded, so after an exception it
            // is still empty and the next call tries again.
            slot = core::New<T>();
            made = true;
        }
        auto* object = static_cast<T*>(slot);
        I* intf = object;
        intf->_AddRef();
        // The 1.0 export takes over the call-back on every call, even a null one. The 1.1 and 1.2
        // exports pass false, so only the call that makes the object sets it; a second caller's
        // call-back is ignored, and Set_Events is the way to change it.
        if (made || ReplaceFeedBack)
            object->SetFeedBack(FeedBack);
        *Main = intf;
    } catch (...) {
        platform::LogCurrentException(lcPrint(), "FormZUVMainInterface");
    }
}

} // namespace

void StartUpPrintModule()
{
    // A factory that is already installed stays in place.
    if (!platform::Service<interfaces::OwnPrintManagerFactoryService>())
        platform::InstallService<interfaces::OwnPrintManagerFactoryService>(&FormZUVMainInterface_ver1_2);
}

void ShutDownPrintModule()
{
    platform::ResetServiceIf<interfaces::OwnPrintManagerFactoryService>(&FormZUVMainInterface_ver1_2);
}

} // namespace print

void FormZUVMainInterface(interfaces::IInterface* FeedBack, interfaces::IInterface** Main) noexcept
{
    print::MainExport<print::TMain_ver1_0, interfaces::IMain_ver1_0>(10, true, FeedBack, Main);
}

void FormZUVMainInterface_ver1_1(interfaces::IInterface* FeedBack, interfaces::IInterface** Main) noexcept
{
    print::MainExport<print::TMain_ver1_1, interfaces::IMain_ver1_1>(11, false, FeedBack, Main);
}

void FormZUVMainInterface_ver1_2(interfaces::IInterface* FeedBack, interfaces::IInterface** Main) noexcept
{
    print::MainExport<print::TMain_ver1_2, interfaces::IMain_ver1_2>(12, false, FeedBack, Main);
}

// Checked when compiling, because these functions are reached through pointers of the two types.
// The match must be exact, including noexcept, so a changed signature stops the build here.
static_assert(std::is_same_v<decltype(&FormZUVMainInterface_ver1_2), interfaces::TPrintManagerFactory>);
static_assert(std::is_same_v<decltype(&FormZUVMainInterface), interfaces::TPrintModuleExport>);
