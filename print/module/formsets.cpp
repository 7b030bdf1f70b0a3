/*
 * Implements the objects through which a client makes forms and print windows and reads or writes
 * form fields. A set owns a document collection; making a form generates an empty document under
 * the form's ID and loads it there, and later calls on the form find the document again by that
 * ID. A field object holds a counted reference to its field's data. The interface methods are
 * noexcept, so failures come out as a status, a null result or a recorded error. Objects handed
 * out by the New and Get methods carry one reference for the caller.
 */
#include "print/module/formsets.h"

#include "print/module/printwindowobject.h"

#include "core/files/fileutils.h"
#include "core/ui/messages.h"
#include "model/older/filleddata.h"
#include "model/older/formuls.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/services.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"
#include "platform/runtime/variant.h"
#include "print/engine/formsetcomponents.h"

#include <optional>

namespace print {

using interfaces::HRESULT;
using interfaces::TAutoVariant;

namespace {

QString SetsTextOf(const TAutoVariant& Value)
{
    return platform::VarToStr(core::AutoToVariant(Value));
}

// Stores a text in an out variant; a failure status when the text cannot be handed out.
HRESULT SetsAnswerText(TAutoVariant* Value, const QString& Text) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    try {
        core::VariantToAuto(platform::Variant(Text), *Value);
        return interfaces::S_OK;
    } catch (...) {
        // Cleared so that a failed call does not leave a partly stored value with the caller.
        AutoVariantClear(Value);
        return interfaces::E_FAIL;
    }
}

// Runs a status operation's body: an exception becomes a failure status.
template <class F>
HRESULT SetsStatus(F&& f) noexcept
{
    // Only the status survives; the exception's message is not recorded here. An operation that
    // wants its error listed calls AddError inside the body.
    try {
        return f();
    } catch (...) {
        return interfaces::E_FAIL;
    }
}

} // namespace

// --- Form sets ----------------------------------------------------------------------

TSetFormsObject::TSetFormsObject(TMainObject* Main, int Version)
    : TTarn2MainObjectNOCOM(Main), FMain(Main), FVCLFormuls(std::make_unique<TVKD2VCLFormuls>()), FVersion(Version)
{
    // The handler captures the bare set pointer. That holds because the set owns the collection
    // and frees it in its own destructor.
    FVCLFormuls->SetOnGetFormulDefinition(
        [this](QObject*, const QString& symbol, const QString& version, model::TVKD2FormulDefinition*& definition) {
            definition = GetFormulDefinition(symbol, version);
        });
    platform::InstallService<IFormDefinitionProvider>(this);
    if (FMain && FMain->FormsFooter())
        FVCLFormuls->SetFooterText(FMain->FormsFooter()->Text());
}

TSetFormsObject::~TSetFormsObject()
{
    // The service holds a plain pointer to this set, so it is withdrawn first. The collection is
    // then freed explicitly in the body, while the other members its definition handler uses still
    // exist.
    platform::ResetServiceIf<IFormDefinitionProvider>(this);
    FVCLFormuls.reset();
}

// Answers the collection when it needs a definition during a load. The client is asked only when
// the exact symbol and version are not registered and it offers a feedback interface. The request
// names the symbol alone, so even after a successful request the wanted version is looked up
// afresh by ExtractDefinition.
model::TVKD2FormulDefinition* TSetFormsObject::GetFormulDefinition(const QString& Symbol, const QString& Version)
{
    if (!FMain)
        return nullptr;
    if (FMain->IndexOfDefinition(Symbol, Version) < 0 && FMain->FeedBackIntf()) {
        const HRESULT hr = FMain->RequestDefinition(Symbol);
        // Thrown into the load that asked for the definition. The cast to unsigned makes a
        // negative status print as plain hexadecimal, for example 0x80004005, padded with zeros to
        // eight digits.
        if (interfaces::Failed(hr))
            throw platform::Exception(QStringLiteral("RegisterFormDefinition(%1): błąd 0x%2")
                                          .arg(Symbol)
                                          .arg(uint32_t(hr), 8, 16, QChar(u'0')));
    }
    return FMain->ExtractDefinition(Symbol, Version, FHInstance);
}

// The form object is made before its document, because its ID is written into the generated XML
// and is the key by which the document is found later. FormSymbol is the text used for lookups,
// while SymbolAsGiven is the client's own value, kept for Get_FormSymbol. Returns null when the
// symbol stays unknown or its document gets no definition.
TFormObject* TSetFormsObject::MakeForm(const QString& FormSymbol, const platform::Variant& SymbolAsGiven)
{
    // 1, 2: the first entry of the symbol, after asking the client when there is none.
    int index = FMain ? FMain->FirstIndexOfSymbol(FormSymbol) : -1;
    // Unlike GetFormulDefinition, this ignores the status of the request: what counts is whether
    // an entry for the symbol is there afterwards.
    if (index < 0 && FMain && FMain->FeedBackIntf()) {
        FMain->RequestDefinition(FormSymbol);
        index = FMain->FirstIndexOfSymbol(FormSymbol);
    }
    if (index < 0)
        return nullptr;
    // 3.
    TFormObject* form = nullptr;
    if (FVersion == 10)
        form = core::New<TForm_ver1_0>(this, SymbolAsGiven);
    else
        form = core::New<TForm_ver1_1>(this, SymbolAsGiven);
    // Holds the form from here on, so the early return below and any exception during the load
    // release it. Detach at the end hands this same reference to the caller.
    platform::IntfPtr<interfaces::IForm_ver1_0> keep(form->AsForm10());
    // 4.
    const QString text =
        model::MakeEmptyDocDataXML(form->ID(), FormSymbol, FMain->DefinitionVersion(index), {}, {}, {}, {});
    // 5.
    model::TVKD2Formuls* set = FVCLFormuls->Formuls();
    // Emptied first so that the messages collected below belong to this load and not to an earlier
    // form.
    set->ErrorsList().Clear();
    // A handle of 0 means that there is no module to take resources from; sets of version 1.0 do
    // not pass the handle on.
    if (FVersion >= 11 && FMain->ModuleHandle() != 0)
        set->SetResInstance(FMain->ModuleHandle());
    // 6. A document that got no definition counts as not loaded: nothing could be
    // drawn or filled from it.
    platform::TStringList lines;
    lines.SetText(text);
    const bool loaded = FVCLFormuls->LoadFromStrings(lines);
    // The document read last is the form's, unless the load went wrong.
    model::TVKD2FormulData* document =
        set->FormulDataCount() ? set->GetFormulData(set->FormulDataCount() - 1) : nullptr;
    // The last document is taken only when its ID matches. Otherwise an older form's document
    // could be mistaken for this one and removed below.
    if (!document || document->ID() != form->ID())
        document = set->FormulDataByID(form->ID());
    // The messages are copied before the document can be removed, since its own error list belongs
    // to it.
    QStringList messages;
    for (int i = 0; i < set->ErrorsList().Count(); ++i)
        messages << set->ErrorsList().Strings(i);
    if (document)
        for (int i = 0; i < document->ErrorsList().Count(); ++i)
            messages << document->ErrorsList().Strings(i);
    const bool made = loaded && document && document->FormulDefinition();
    // Without this the collection would keep a document that no form object stands for.
    if (!made && document)
        set->FormulDataRemove(form->ID());
    // 7.
    for (const QString& message : std::as_const(messages))
        AddError(3, {message});
    // The messages above are recorded in either case, so a form can be returned and still have
    // left errors in the list.
    if (!made)
        return nullptr;
    // 8. The caller takes the reference.
    (void)keep.Detach();
    return form;
}

// Shared by the NewForm methods of all the set's interfaces. Whatever is thrown while converting
// the symbol or making the form is recorded on the set and the caller gets null.
TFormObject* TSetFormsObject::NewFormGuarded(const TAutoVariant& AFormSymbol) noexcept
{
    try {
        const platform::Variant symbol = core::AutoToVariant(AFormSymbol);
        // The optional lets the wait cursor exist only for version 12 and still be destroyed on
        // return as well as on an exception.
        std::optional<core::TWaitCursor> wait;
        if (FVersion == 12)
            wait.emplace();
        return MakeForm(platform::VarToStr(symbol), symbol);
    } catch (...) {
        RecordCurrentException(*this);
        return nullptr;
    }
}

TSetForms_ver1_0::TSetForms_ver1_0(TMainObject* Main) : ImplementsDispatch(Main, 10)
{ }

interfaces::IForm_ver1_0* TSetForms_ver1_0::NewForm(const TAutoVariant& AFormSymbol) noexcept
{
    TFormObject* form = NewFormGuarded(AFormSymbol);
    // Checked before the conversion, because AsForm10 is a call on the object and needs one.
    return form ? form->AsForm10() : nullptr;
}

// ISetForms_ver1_0 of a newer set.
class TSetForms_ver1_1::Face10 final : public interfaces::ISetForms_ver1_0
{
public:
    explicit Face10(TSetForms_ver1_1& Owner) : FOwner(Owner) { }

    // The face has no identity or reference count of its own. Queries, counting and dispatch all
    // go to the owner, so a client may move between the two interfaces, and a reference taken
    // through either keeps the one set alive.
    HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override
    {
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
    // This method and the newer NewForm take the same parameters and differ only in the return
    // type. C++ cannot override both in one class, hence the separate face object.
    interfaces::IForm_ver1_0* NewForm(const TAutoVariant& AFormSymbol) noexcept override
    {
        TFormObject* form = FOwner.NewFormGuarded(AFormSymbol);
        return form ? form->AsForm10() : nullptr;
    }
    interfaces::IPrintWindow_ver1_0* NewPrintWindow() noexcept override { return FOwner.NewPrintWindow10(); }

private:
    TSetForms_ver1_1& FOwner;
};

TSetForms_ver1_1::TSetForms_ver1_1(TMainObject* Main, int Version)
    : ImplementsDispatch(Main, Version), FFace10(std::make_unique<Face10>(*this))
{ }

TSetForms_ver1_1::~TSetForms_ver1_1() = default;

HRESULT TSetForms_ver1_1::QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept
{
    if (!obj)
        return interfaces::E_POINTER;
    // Answered here because the 1.0 interface lives in the face object and not in this class's own
    // bases. The reference is added to the set, which owns the face.
    if (iid == interfaces::ISetForms_ver1_0::IID) {
        _AddRef();
        *obj = static_cast<interfaces::ISetForms_ver1_0*>(FFace10.get());
        return interfaces::S_OK;
    }
    // A set made as version 11 must not show the 1.2 interface, so the request is refused before
    // the base class sees it.
    if (iid == interfaces::ISetForms_ver1_2::IID && Version() < 12) {
        *obj = nullptr;
        return interfaces::E_NOINTERFACE;
    }
    return ImplementsDispatch::QueryInterface(iid, obj);
}

// Gives out a borrowed pointer: no reference is added, and the face dies with the set. A caller
// that keeps it must add its own reference.
interfaces::ISetForms_ver1_0* TSetForms_ver1_1::AsSetForms10() noexcept
{
    return FFace10.get();
}

interfaces::IForm_ver1_1* TSetForms_ver1_1::NewForm(const TAutoVariant& AFormSymbol) noexcept
{
    TFormObject* form = NewFormGuarded(AFormSymbol);
    // The cast relies on MakeForm making a TForm_ver1_1 for every version other than 10. A change
    // to that choice must be matched here.
    return form ? static_cast<TForm_ver1_1*>(form) : nullptr;
}

TSetForms_ver1_2::TSetForms_ver1_2(TMainObject* Main) : TSetForms_ver1_1(Main, 12)
{ }

// --- Print windows ----------------------------------------------------------------------

namespace {

// A new print window of Version with one reference for the caller; null on failure.
TPrintWindowObject* FsNewPrintWindow(TSetFormsObject& Set, int Version) noexcept
{
    try {
        TPrintWindowObject* window = nullptr;
        if (Version == 10)
            window = core::New<TFormPrintWindow_ver1_0>(&Set);
        else
            window = core::New<TFormPrintWindow_ver1_1>(&Set, Version);
        window->_AddRef();
        return window;
    } catch (...) {
        RecordCurrentException(Set);
        return nullptr;
    }
}

} // namespace

interfaces::IPrintWindow_ver1_0* TSetForms_ver1_0::NewPrintWindow() noexcept
{
    TPrintWindowObject* window = FsNewPrintWindow(*this, 10);
    return window ? window->AsPrintWindow10() : nullptr;
}

// The 1.0 face of a newer set: a window of the set's version, as IPrintWindow_ver1_0.
interfaces::IPrintWindow_ver1_0* TSetForms_ver1_1::NewPrintWindow10() noexcept
{
    TPrintWindowObject* window = FsNewPrintWindow(*this, 11);
    return window ? window->AsPrintWindow10() : nullptr;
}

interfaces::IPrintWindow_ver1_1* TSetForms_ver1_1::NewPrintWindow() noexcept
{
    // FsNewPrintWindow makes a TFormPrintWindow_ver1_1 for every version but 10, which is what
    // makes the cast valid. A null result stays null through it, so no check is needed. The same
    // goes for the two methods below.
    return static_cast<TFormPrintWindow_ver1_1*>(FsNewPrintWindow(*this, 11));
}

interfaces::IPrintWindow_ver1_2* TSetForms_ver1_1::NewPrintWindow_ver1_2() noexcept
{
    return static_cast<TFormPrintWindow_ver1_1*>(FsNewPrintWindow(*this, 12));
}

interfaces::IPrintWindow_ver1_3* TSetForms_ver1_1::NewPrintWindow_ver1_3() noexcept
{
    return static_cast<TFormPrintWindow_ver1_1*>(FsNewPrintWindow(*this, 13));
}

// --- Forms --------------------------------------------------------------------------

TFormObject::TFormObject(TSetFormsObject* SetForms, const platform::Variant& FormSymbol)
    : TTarn2MainObjectNOCOM(SetForms), FFormSymbol(FormSymbol), FID(core::NewUniqueID(false)), FSetForms(SetForms)
{ }

// Looked up by ID on each call and not kept, so a document that has left the collection gives null
// here and not a dangling pointer. Callers must allow for null.
model::TVKD2FormulData* TFormObject::Document() const
{
    if (!FSetForms || !FSetForms->VCLFormuls())
        return nullptr;
    return FSetForms->VCLFormuls()->FormulDataByID(FID);
}

// The base class depends on Intf, so inherited members are found only through the this-> prefix;
// the same applies throughout these templates. The value returned is the symbol in the form the
// client passed it, not its text.
template <class Intf>
HRESULT TFormOperations<Intf>::Get_FormSymbol(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    return SetsStatus([&] {
        core::VariantToAuto(this->FormSymbol(), *Value);
        return interfaces::S_OK;
    });
}

// A form whose document is gone answers with an empty text and a success status.
template <class Intf>
HRESULT TFormOperations<Intf>::Get_Title(TAutoVariant* Value) noexcept
{
    model::TVKD2FormulData* document = this->Document();
    return SetsAnswerText(Value, document ? document->Title() : QString());
}

// Without a document the new title is dropped and the call still reports success; the short title
// behaves the same way.
template <class Intf>
HRESULT TFormOperations<Intf>::Set_Title(const TAutoVariant& Value) noexcept
{
    return SetsStatus([&] {
        if (model::TVKD2FormulData* document = this->Document())
            document->SetTitle(SetsTextOf(Value));
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFormOperations<Intf>::Get_TitleShort(TAutoVariant* Value) noexcept
{
    model::TVKD2FormulData* document = this->Document();
    return SetsAnswerText(Value, document ? document->TitleShort() : QString());
}

template <class Intf>
HRESULT TFormOperations<Intf>::Set_TitleShort(const TAutoVariant& Value) noexcept
{
    return SetsStatus([&] {
        if (model::TVKD2FormulData* document = this->Document())
            document->SetTitleShort(SetsTextOf(Value));
        return interfaces::S_OK;
    });
}

// A field object is made even when the form has no field of that symbol. Such an object has no
// data: its getters give default values and its setters do nothing, so the client sees success
// either way.
template <class Intf>
HRESULT TFormOperations<Intf>::Get_Field(const TAutoVariant& Symbol, interfaces::IField_ver1_0** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = nullptr;
    return SetsStatus([&] {
        interfaces::IField_ver1_0* field = core::New<TField_ver1_0>(this, SetsTextOf(Symbol));
        field->_AddRef();
        *Value = field;
        return interfaces::S_OK;
    });
}

// The template bodies are in this source file, so the instantiations other units link against must
// be made here. A further form interface needs its own line.
template class TFormOperations<interfaces::IForm_ver1_0>;
template class TFormOperations<interfaces::IForm_ver1_1>;

HRESULT TForm_ver1_1::Get_MainSetForms(interfaces::ISetForms_ver1_1** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = nullptr;
    // Fails with E_FAIL when the form belongs to a set that is not at least a TSetForms_ver1_1, as
    // that set cannot offer the requested interface.
    auto* set = dynamic_cast<TSetForms_ver1_1*>(SetForms());
    if (!set)
        return interfaces::E_FAIL;
    interfaces::ISetForms_ver1_1* result = set;
    result->_AddRef();
    *Value = result;
    return interfaces::S_OK;
}

HRESULT TForm_ver1_1::Get_Field(const TAutoVariant& Symbol, interfaces::IField_ver1_1** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = nullptr;
    return SetsStatus([&] {
        interfaces::IField_ver1_1* field = core::New<TField_ver1_1>(this, SetsTextOf(Symbol));
        field->_AddRef();
        *Value = field;
        return interfaces::S_OK;
    });
}

// --- Fields -------------------------------------------------------------------------

TFieldObject::TFieldObject(TFormObject* Form, const QString& Symbol) : TTarn2MainObjectNOCOM(Form), FForm(Form)
{
    // The data is looked up once, here, and stays null when the form has no document. The counted
    // reference keeps it for this object's lifetime, and the destructor gives it back.
    if (model::TVKD2FormulData* document = Form ? Form->Document() : nullptr) {
        FFieldData = document->FieldDataList().ItemBySymbol(Symbol);
        model::BasicAddRef(FFieldData);
    }
}

TFieldObject::~TFieldObject()
{
    model::BasicRelease(FFieldData, true);
}

namespace {

// The main object of a field, for its format settings.
TMainObject* FieldsMain(const TFieldObject& Field)
{
    // Each link from field to form to set is checked, and a null result makes FieldsFormat use its
    // fallback.
    return Field.Form() && Field.Form()->SetForms() ? Field.Form()->SetForms()->Main() : nullptr;
}

const platform::TFormatSettings& FieldsFormat(const TFieldObject& Field)
{
    // Built once, on first use, from the system's settings with a fixed date and time layout on
    // top, so 5 March 2024 is written 05-03-2024. Later changes to the system settings do not
    // reach it.
    static const platform::TFormatSettings fallback = [] {
        platform::TFormatSettings fs = platform::SystemFormatSettings();
        fs.ShortDateFormat = QStringLiteral("dd-mm-yyyy");
        fs.DateSeparator = u'-';
        fs.ShortTimeFormat = QStringLiteral("hh:mm:ss");
        fs.TimeSeparator = u':';
        return fs;
    }();
    const TMainObject* main = FieldsMain(Field);
    return main ? main->FS() : fallback;
}

} // namespace

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_FieldValue(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    return SetsStatus([&] {
        model::TVKD2CustomFieldData* data = this->FieldData();
        // A field without data reads as the integer 0, not as an empty value.
        core::VariantToAuto(data ? data->GetValue(0) : platform::Variant(int32_t(0)), *Value);
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_FieldValue(const TAutoVariant& Value) noexcept
{
    return SetsStatus([&] {
        if (model::TVKD2CustomFieldData* data = this->FieldData())
            data->SetValue(0, core::AutoToVariant(Value));
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_AsDateTime(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    return SetsStatus([&] {
        QString text;
        if (model::TVKD2CustomFieldData* data = this->FieldData()) {
            // A value that is no date is not a failed call: the error is recorded, the client gets
            // an empty text and the status is success. Other kinds of exception pass on to
            // SetsStatus and become E_FAIL.
            try {
                const double days = platform::VarToDateTime(data->GetValue(0));
                text = platform::FormatDateTime(QStringLiteral("ddddd"), days, FieldsFormat(*this));
            } catch (const platform::Exception&) {
                this->AddError(1);
                text.clear();
            }
        }
        core::VariantToAuto(platform::Variant(text), *Value);
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_AsDateTime(const TAutoVariant& Value) noexcept
{
    return SetsStatus([&] {
        model::TVKD2CustomFieldData* data = this->FieldData();
        // Leaves before parsing, so a bad date sent to a field without data records no error.
        if (!data)
            return interfaces::S_OK;
        const QString text = SetsTextOf(Value);
        platform::TDateTime date = 0;
        // A text that does not parse leaves the field's value as it was. The client learns of it
        // from the recorded error, which carries the text, since the status is still success. Day
        // and month are read in the order given by FieldsFormat, the same settings Get_AsDateTime
        // writes with.
        if (!platform::TryStrToDateTime(text, date, FieldsFormat(*this))) {
            this->AddError(1, {text});
            return interfaces::S_OK;
        }
        data->SetValue(0, platform::VarFromDateTime(date));
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_VisibleText(TAutoVariant* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    return SetsStatus([&] {
        model::TVKD2CustomFieldData* data = this->FieldData();
        core::VariantToAuto(platform::Variant(data ? data->GetValueVisible(0) : QString()), *Value);
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_VisibleText(const TAutoVariant& Value) noexcept
{
    return SetsStatus([&] {
        if (model::TVKD2CustomFieldData* data = this->FieldData())
            data->SetValueVisible(0, SetsTextOf(Value));
        return interfaces::S_OK;
    });
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_Color(int32_t* Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    // Without data the colour reads as 0, which a client cannot tell from a stored 0.
    model::TVKD2CustomFieldData* data = this->FieldData();
    *Value = data ? int32_t(data->ParamForFieldData().FDataColor) : 0;
    return interfaces::S_OK;
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_Color(int32_t Value) noexcept
{
    // The cast takes its type from the field itself, so it follows if the colour's type is
    // changed.
    if (model::TVKD2CustomFieldData* data = this->FieldData())
        data->ParamForFieldData().SetDataColor(decltype(data->ParamForFieldData().FDataColor)(Value));
    return interfaces::S_OK;
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_FontName(TAutoVariant* Value) noexcept
{
    model::TVKD2CustomFieldData* data = this->FieldData();
    return SetsAnswerText(Value, data ? data->ParamForFieldData().FontName : QString());
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_FontName(const TAutoVariant& Value) noexcept
{
    return SetsStatus([&] {
        if (model::TVKD2CustomFieldData* data = this->FieldData())
            data->ParamForFieldData().FontName = SetsTextOf(Value);
        return interfaces::S_OK;
    });
}

template <class Intf>
void TFieldOperations<Intf>::Symbol(TAutoVariant* Result) noexcept
{
    if (!Result)
        return;
    // The method returns no status, so a failure shows only as a cleared result and a recorded
    // error.
    try {
        model::TVKD2CustomFieldData* data = this->FieldData();
        core::VariantToAuto(platform::Variant(data ? data->Symbol() : QString()), *Result);
    } catch (...) {
        AutoVariantClear(Result);
        RecordCurrentException(*this);
    }
}

namespace {

// Shared by the italic and bold getters. A field without data reads as not having the style, with
// a success status.
HRESULT FieldsGetStyle(model::TVKD2CustomFieldData* Data, model::TFontStyle Style, interfaces::WordBool* Value)
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = interfaces::ToWordBool(Data && (Data->ParamForFieldData().FontStyles & Style) != 0);
    return interfaces::S_OK;
}

HRESULT FieldsSetStyle(model::TVKD2CustomFieldData* Data, model::TFontStyle Style, interfaces::WordBool Value)
{
    if (Data) {
        // Changes only the bit of the given style: clearing italic on a bold italic field leaves
        // bold set. The reference makes the assignment write straight into the field's parameters.
        model::TFontStyles& styles = Data->ParamForFieldData().FontStyles;
        styles =
            interfaces::FromWordBool(Value) ? model::TFontStyles(styles | Style) : model::TFontStyles(styles & ~Style);
    }
    return interfaces::S_OK;
}

} // namespace

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_FontItalic(interfaces::WordBool* Value) noexcept
{
    return FieldsGetStyle(this->FieldData(), model::fsItalic, Value);
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_FontItalic(interfaces::WordBool Value) noexcept
{
    return FieldsSetStyle(this->FieldData(), model::fsItalic, Value);
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Get_FontBold(interfaces::WordBool* Value) noexcept
{
    return FieldsGetStyle(this->FieldData(), model::fsBold, Value);
}

template <class Intf>
HRESULT TFieldOperations<Intf>::Set_FontBold(interfaces::WordBool Value) noexcept
{
    return FieldsSetStyle(this->FieldData(), model::fsBold, Value);
}

// Instantiated here for the same reason as the form operations above.
template class TFieldOperations<interfaces::IField_ver1_0>;
template class TFieldOperations<interfaces::IField_ver1_1>;

HRESULT TField_ver1_1::Get_MainForm(interfaces::IForm_ver1_1** Value) noexcept
{
    if (!Value)
        return interfaces::E_POINTER;
    *Value = nullptr;
    // Only a form of class TForm_ver1_1 can be given out as IForm_ver1_1; for another form the
    // call fails and the out pointer stays null.
    auto* form = dynamic_cast<TForm_ver1_1*>(Form());
    if (!form)
        return interfaces::E_FAIL;
    interfaces::IForm_ver1_1* result = form;
    result->_AddRef();
    *Value = result;
    return interfaces::S_OK;
}

} // namespace print
