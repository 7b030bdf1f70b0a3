/*
 * Implements the document object that stands between its callers and a form module. Binding a
 * module in SetTecla3DLL clears the field lists and reads the module's formats, which
 * ApplyFormatSettings passes on to the settings object. Fields live in the call-back object, and
 * the field accessors look them up there. Help addresses, field parameters, scripts and data-link
 * sections are read or built on first use and then kept. Destruction undoes the binding in a fixed
 * order, because modules may still hold the call-back object.
 */
#include "calc/document/tecla3document.h"

#include "calc/document/observers.h"

#include "calc/fields/adders.h"
#include "calc/fields/kwotafield.h"
#include "calc/fields/tecla3fieldalias.h"
#include "calc/fields/tecla3field_.h"
#include "calc/links/datalink.h"
#include "core/base/automation.h"
#include "core/base/diagnostics.h"
#include "core/files/fileutils.h"
#include "core/files/resourceloader.h"
#include "core/lists/stringlistintf.h"
#include "interfaces/errorobject.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/widetext.h"

#include <algorithm>
#include <atomic>

namespace calc::document {

using interfaces::IFormularzeZUV_DataField;
using interfaces::IFormularzeZUV_DataStream;
using interfaces::IFormularzeZUV_Error;
using platform::IntfPtr;

namespace {

TTecla3Fields::TDestroyWatch g_destroyWatch = nullptr;

void Step(const char* name)
{
    if (g_destroyWatch)
        g_destroyWatch(name);
}

const QString kCrLf = QStringLiteral("\r\n");

// Accepts both CRLF and LF endings and drops one empty line at the end, so a text of two lines
// that both end in CRLF gives two entries, not three, and an empty text gives none. Empty lines in
// between stay.
QStringList Lines(const QString& text)
{
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    QStringList lines = t.split(QChar(u'\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Accepts 0 to 65535 in plain decimal form: "0" and "12" pass, while "012", "12_3" and "65536" do
// not. The limit of five characters keeps n at 99999 at most, so it cannot overflow before the
// range check. Number is left alone when the answer is false.
bool PlainFieldNumber(QStringView Symbol, uint32_t& Number)
{
    if (Symbol.isEmpty() || Symbol.size() > 5 || (Symbol.size() > 1 && Symbol.front() == u'0'))
        return false;
    uint32_t n = 0;
    for (const QChar c : Symbol) {
        if (c < u'0' || c > u'9')
            return false;
        n = n * 10 + uint32_t(c.unicode() - u'0');
    }
    if (n > 65535)
        return false;
    Number = n;
    return true;
}

interfaces::TFormularzeZUV_ErrorRange RangeOfKind(int Kind)
{
    if (Kind < rb_brak || Kind > rb_bladProgramisty)
        return interfaces::er_none;
    return ErrorRangeOf(TRodzajBledu(Kind));
}

// --- Graph definition -------------------------------------------------------------------

QString TFormularzeZUV_GraphDefinition::DefinitionByXML()
{
    if (!FTecla3DLL)
        return {};
    // The XML is read once and kept. If the module does not become active, or answers with
    // nothing, FXML stays empty and the next call tries again.
    if (FXML.isEmpty()) {
        FTecla3DLL->SetActive(true);
        if (FTecla3DLL->GetActive()) {
            const interfaces::TMode mode = FTecla3DLL->GetMode();
            FXML = mode == interfaces::f3m_VKD2Res || mode == interfaces::f3m_VKD5Res ? FTecla3DLL->GetXMLUseRes()
                                                                                      : FTecla3DLL->GetXML();
        }
    }
    return FXML;
}

interfaces::TGraphDefinitionType TFormularzeZUV_GraphDefinition::GetGraphDefinitionType()
{
    return FTecla3DLL ? interfaces::TGraphDefinitionType(FTecla3DLL->GetMode()) : interfaces::gdt_VKD2;
}

// The present value and values outside gdt_VKD2 to gdt_VKD5Res are ignored. The module's mode and
// this type are cast into each other, so their numbers have to agree.
void TFormularzeZUV_GraphDefinition::SetGraphDefinitionType(interfaces::TGraphDefinitionType Value)
{
    if (!FTecla3DLL || Value == GetGraphDefinitionType() || Value < interfaces::gdt_VKD2
        || Value > interfaces::gdt_VKD5Res)
        return;
    FTecla3DLL->SetMode(interfaces::TMode(Value));
}

// --- Creation, binding, destruction ---------------------------------------------------------

TTecla3Fields::TTecla3Fields()
    : FSettings(core::New<TRObjectPolaFormul_Implement>(this)), FGraph(core::New<TFormularzeZUV_GraphDefinition>())
{
    FPolaFormul = core::New<calc::TPolaFormul_implement>(this, FSettings.Get());
}

// The order matters. TrwaDestroy comes first so that Calculate refuses to start, the module is
// detached from the call-back object before that object loses its document, and the module itself
// goes last, in SetTecla3DLL. FSettings and FPolaFormul are null by then, which that method allows
// for: it checks the call-back object, and without a module UstawDomyslneParametry returns before
// it reaches the settings.
TTecla3Fields::~TTecla3Fields()
{
    // No calculation starts any more.
    TrwaDestroy = true;
    Step("TrwaDestroy");
    FIni.reset();
    FIniFileName.clear();
    FExtErrors.reset();
    FDataLinkSectionList = nullptr;
    FNewCalcForm = nullptr;
    Step("lists");
    ClearNotes();
    Step("notes");
    FKolejkaPoruszaniaAllFields.reset();
    FListaGraficznejDefinicjiPol.reset();
    FListaGraficznejDefinicjiPolIndex.clear();
    FListaGraficznejDefinicjiPolByNumber.clear();
    Step("params");
    // The module's reference to the call-back object goes before the object itself.
    if (FTecla3DLL) {
        // The module may be pointing at another document's call-back object by now; only a
        // reference to this one is taken back.
        if (FTecla3DLL->GetPolaFormul_() == FPolaFormul.Get())
            FTecla3DLL->SetPolaFormul_(nullptr);
        Step("module detached");
    }
    // Modules may still hold the call-back object: from now on it answers "no field".
    FPolaFormul->DocumentDestroyed();
    FSettings->SetOwner(nullptr);
    Step("back reference");
    FUserSymbolIndex.reset();
    FDataStreamList.clear();
    FSettings = nullptr;
    FPolaFormul = nullptr;
    Step("call-back object");
    SetTecla3DLL(nullptr);
    Step("unbound");
}

void TTecla3Fields::SetDestroyWatch(TDestroyWatch Watch)
{
    g_destroyWatch = Watch;
}

// Binds a module, or with null unbinds the present one; passing the module already bound changes
// nothing. The field lists are cleared because they belong to the former binding, and the defaults
// are read last, when the call-back object and the graph definition both know the new module.
void TTecla3Fields::SetTecla3DLL(interfaces::ITecla3DLL* Value)
{
    if (FTecla3DLL.Get() == Value)
        return;
    FIni.reset();
    FIniFileName.clear();
    FGraph->SetTecla3DLL(nullptr);
    FTecla3DLL = Value;
    WyczyscListyPol();
    if (FPolaFormul)
        FPolaFormul->SetTecla3DLL(Value);
    FGraph->SetTecla3DLL(Value);
    UstawDomyslneParametry();
}

// Overwrites the document's formats with the module's. The members are assigned directly, not
// through the setters, so binding a module does not mark the document as modified and the settings
// are passed on once, at the end. A caption set earlier is kept, as the module is asked only when
// there is none.
void TTecla3Fields::UstawDomyslneParametry()
{
    if (!FTecla3DLL)
        return;
    FCrossedFieldsBlank = FTecla3DLL->CzyPustePolaPrzekreslone();
    FDateSeparator = FTecla3DLL->GetSeparatorDaty();
    FDateFormat = FTecla3DLL->GetFormatDaty();
    FDecimalSeparator = FTecla3DLL->GetSeparatorDec();
    FThousandSeparator = FTecla3DLL->GetSeparatorTh();
    FUseThousandsSeparator = FTecla3DLL->GetUseSeparatorTh();
    FTerminatesAmountWithoutDecimal = FTecla3DLL->GetZakanczanieKwotBezDec();
    FKontrolaUjemnychWartosci = FTecla3DLL->KontrolaUjemnychWartosci();
    if (FDefaultCaptionForEmptyData.isEmpty())
        FDefaultCaptionForEmptyData = FTecla3DLL->ProponowanyOpis(PolaFormulEx());
    ApplyFormatSettings();
}

// Passes the formats on together, so a setter can call it after changing any one of them. The
// local strings own the UTF-16 buffers whose addresses are handed over and so have to outlive the
// calls. With thousands separation off, FThousandSeparator keeps its value but does not reach the
// settings.
void TTecla3Fields::ApplyFormatSettings()
{
    const QString dec(FDecimalSeparator);
    FSettings->Set_znakDziesietny(reinterpret_cast<const char16_t*>(dec.utf16()));
    if (FUseThousandsSeparator) {
        const QString th(FThousandSeparator);
        FSettings->Set_znakTysiecy(reinterpret_cast<const char16_t*>(th.utf16()));
    } else {
        FSettings->Set_znakTysiecy(u"");
        FSettings->Set_jestZnaktysiecy(false);
    }
    FSettings->Set_zakanczanieKwotBezDec(FTerminatesAmountWithoutDecimal);
    const QString format = FDateFormat;
    FSettings->Set_formatDaty(reinterpret_cast<const char16_t*>(format.utf16()));
    FSettings->Set_formatDatyFormul(reinterpret_cast<const char16_t*>(format.utf16()));
    FSettings->Set_separatorDaty(FDateSeparator.unicode());
}

uint8_t TTecla3Fields::GetTrybObliczen()
{
    // A negative FTrybObliczen means not known yet. Without a module the answer is 0 and is not
    // kept, so that a module bound later is still asked.
    if (FTrybObliczen < 0 && FTecla3DLL)
        FTrybObliczen = FTecla3DLL->TrybObliczen(PolaFormulEx());
    return uint8_t(std::max(FTrybObliczen, 0));
}

QString TTecla3Fields::GetSymbol()
{
    if (FFormulSymbol.isEmpty() && FTecla3DLL)
        FFormulSymbol = FTecla3DLL->GetFormulSymbol();
    return FFormulSymbol;
}

// --- Format setters -------------------------------------------------------------------------

void TTecla3Fields::SetDecimalSeparator(QChar Value)
{
    // Setting the value it already has must not mark the document as modified; the setters below
    // begin with the same kind of check.
    if (Value == FDecimalSeparator)
        return;
    FDecimalSeparator = Value;
    ApplyFormatSettings();
    FModifiedFlag = true;
}

void TTecla3Fields::SetDateSeparator(QChar Value)
{
    if (Value == FDateSeparator)
        return;
    FDateSeparator = Value;
    ApplyFormatSettings();
    FModifiedFlag = true;
}

void TTecla3Fields::SetDateFormat(const QString& Value)
{
    if (Value == FDateFormat)
        return;
    FDateFormat = Value;
    ApplyFormatSettings();
    FModifiedFlag = true;
}

void TTecla3Fields::SetThousandSeparator(QChar Value)
{
    if (Value == FThousandSeparator)
        return;
    FThousandSeparator = Value;
    ApplyFormatSettings();
}

void TTecla3Fields::SetTerminatesAmountWithoutDecimal(bool Value)
{
    if (Value == FTerminatesAmountWithoutDecimal)
        return;
    FTerminatesAmountWithoutDecimal = Value;
    ApplyFormatSettings();
}

void TTecla3Fields::SetUseThousandsSeparator(bool Value)
{
    if (Value == FUseThousandsSeparator)
        return;
    FUseThousandsSeparator = Value;
    ApplyFormatSettings();
    FModifiedFlag = true;
}

void TTecla3Fields::SetUpperCaseOutputText(bool Value)
{
    if (Value == FUpperCaseOutputText)
        return;
    FUpperCaseOutputText = Value;
    FModifiedFlag = true;
}

void TTecla3Fields::SetAlwaysNullVisibleInCurrencyResult(bool Value)
{
    if (Value == FAlwaysNullVisibleInCurrencyResult)
        return;
    FAlwaysNullVisibleInCurrencyResult = Value;
    FSettings->Set_czyZeraKwotWidoczne(Value);
    FModifiedFlag = true;
}

void TTecla3Fields::SetAlwaysNullVisibleInNumbersResult(bool Value)
{
    if (Value == FAlwaysNullVisibleInNumbersResult)
        return;
    FAlwaysNullVisibleInNumbersResult = Value;
    FSettings->Set_czyZeraNumerowWidoczne(Value);
    FModifiedFlag = true;
}

void TTecla3Fields::SetDataArea(const QString& Value)
{
    // A lone asterisk is refused just like an unchanged value, so the former area stays.
    if (Value == FDataArea || Value == QStringLiteral("*"))
        return;
    FDataArea = Value;
    FModifiedFlag = true;
}

// Sets FCallBackModified along with the flag. dek_Saved goes out only on the change from true to
// false, so clearing an already cleared flag tells nobody, and clearing it within a calculation or
// an observed load is not taken for a save.
void TTecla3Fields::SetModifiedFlag(bool Value)
{
    const bool cleared = FModifiedFlag && !Value;
    FModifiedFlag = Value;
    FCallBackModified = Value;
    // The store clears the flag once it has stored the values.
    if (cleared && !FTrwajaObliczenia && FObservedLoads == 0)
        NotifyObservers(interfaces::dek_Saved);
}

void TTecla3Fields::SetTrwaWpisywanieDanych(bool Value)
{
    // fs_WpisywanieDanych is a bit number, not a mask, hence the shift. Other states share
    // FFStates and must be left as they are.
    if (Value)
        FFStates |= 1u << fs_WpisywanieDanych;
    else
        FFStates &= ~(1u << fs_WpisywanieDanych);
}

QString TTecla3Fields::GetID()
{
    // Made on first request and stored through SetID, so that the call-back object gets the same
    // ID.
    if (FID.isEmpty())
        SetID(core::NewUniqueID(true));
    return FID;
}

void TTecla3Fields::SetID(const QString& Value)
{
    FID = Value;
    if (FPolaFormul)
        FPolaFormul->SetDocumentID(Value);
}

void TTecla3Fields::SetAppEvents(interfaces::IAppEvents* Value)
{
    FAppEvents = Value;
    if (FPolaFormul)
        FPolaFormul->SetAppEvents(Value);
}

QChar TTecla3Fields::InternalDecimalSeparator()
{
    // A null character means that no override was set and the constant applies. The other Internal
    // methods work alike, the date format testing for an empty text instead.
    return FInternalDecimalSeparator_.isNull() ? QChar(interfaces::kInternalDecimalSeparator)
                                               : FInternalDecimalSeparator_;
}

QChar TTecla3Fields::InternalThousandSeparator()
{
    return FInternalThousandSeparator_.isNull() ? QChar(interfaces::kInternalThousandSeparator)
                                                : FInternalThousandSeparator_;
}

QChar TTecla3Fields::InternalDateSeparator()
{
    return FInternalDateSeparator_.isNull() ? QChar(interfaces::kInternalDateSeparator) : FInternalDateSeparator_;
}

QString TTecla3Fields::InternalShortDateFormat()
{
    return FInternalShortDateFormat_.isEmpty() ? QString::fromUtf16(interfaces::kInternalShortDateFormat)
                                               : FInternalShortDateFormat_;
}

// --- Module-facing operations ---------------------------------------------------------------

interfaces::IPolaFormulEx* TTecla3Fields::RelatedPolaFormul(const QString& Alias)
{
    // Gives null when no document is found for the alias or when it is of another class. The
    // result carries no reference of its own, so it stays valid only as long as something else
    // holds that document.
    const IntfPtr<interfaces::IFormularzeZUV_Doc> other = FindDocumentByAlias(Alias);
    auto* related = dynamic_cast<TTecla3Fields*>(other.Get());
    return related ? related->PolaFormulEx() : nullptr;
}

bool TTecla3Fields::ModuleActive()
{
    return FTecla3DLL && FTecla3DLL->GetActive();
}

void TTecla3Fields::UpdateBeforeClose()
{
    if (FTecla3DLL)
        FTecla3DLL->UpdateBeforeClose(PolaFormulEx());
}

void TTecla3Fields::UpdateBeforeSave()
{
    if (FTecla3DLL)
        FTecla3DLL->UpdateBeforeSave(PolaFormulEx());
}

void TTecla3Fields::InitValues()
{
    if (FTecla3DLL)
        FTecla3DLL->InitValues(PolaFormulEx());
}

QString TTecla3Fields::GetScripts()
{
    // FScriptsRead is kept apart from the text because a module without scripts may answer with an
    // empty one and would otherwise be asked again on each call.
    if (!FScriptsRead && FTecla3DLL) {
        FScripts = FTecla3DLL->GetScripts();
        FScriptsRead = true;
    }
    return FScripts;
}

QString TTecla3Fields::ModuleChoiceTable(uint16_t NrPola)
{
    return FTecla3DLL ? FTecla3DLL->GetTabWyboru(CallBackForModule(), NrPola) : QString();
}

bool TTecla3Fields::ModuleFieldFunctionExists(uint16_t NrPola)
{
    return FTecla3DLL && FTecla3DLL->DajFunkcjePola(CallBackForModule(), NrPola) != nullptr;
}

void TTecla3Fields::RunModuleFieldFunction(uint16_t NrPola, intptr_t ParentWindowHandle)
{
    if (FTecla3DLL)
        FTecla3DLL->UruchomFunkcjePola(CallBackForModule(), NrPola, ParentWindowHandle);
}

bool TTecla3Fields::FormattingDisplayedTexts()
{
    // RunPasses raises this flag around each FormatField call and lowers it right after, so the
    // answer is true while a run is formatting a field.
    return FPolaFormul && FPolaFormul->CzyTrwaFormatowanieTekstowWyswietlanych;
}

int32_t TTecla3Fields::CalculatedFieldValueType()
{
    TTecla3Field* field = FPolaFormul ? FPolaFormul->obliczanePole.Get() : nullptr;
    return field ? field->ValueType() : -1;
}

namespace {

// The amount or percent field behind the field being calculated (an alias stands for
// its parent).
TKwotaField* CalculatedAmountField(calc::TPolaFormul_implement* PolaFormul)
{
    // The loop goes from alias to alias until it meets a field that is not one; a null field ends
    // it too, as the cast of null is null. For a field that is not a TKwotaField the result is
    // null, and the two setters below then do nothing.
    TTecla3Field* field = PolaFormul ? PolaFormul->obliczanePole.Get() : nullptr;
    while (auto* alias = dynamic_cast<TTecla3FieldAlias*>(field))
        field = alias->ParentDataField();
    return dynamic_cast<TKwotaField*>(field);
}

} // namespace

void TTecla3Fields::SetCalculatedFieldDec(uint8_t Value)
{
    if (TKwotaField* field = CalculatedAmountField(FPolaFormul.Get()))
        field->SetDec(Value);
}

void TTecla3Fields::SetCalculatedFieldRound(long double Value)
{
    if (TKwotaField* field = CalculatedAmountField(FPolaFormul.Get()))
        field->SetRound(double(Value));
}

bool TTecla3Fields::ModuleUsesWideText()
{
    return !FTecla3DLL || FTecla3DLL->ModeW();
}

IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> TTecla3Fields::NewAdder(const QString& Text)
{
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> adder =
        core::NewIntf<interfaces::IFormularzeZUV_DataFieldAdder, TTecla3DataFieldSumator>();
    adder->SetAsString(Text);
    return adder;
}

// --- Notes ------------------------------------------------------------------------------------

QString TTecla3Fields::Note(const QString& Symbol)
{
    // Looked up with find, since operator[] would add an empty note for each symbol asked about.
    const auto it = FNotesList.find(Symbol);
    return it == FNotesList.end() ? QString() : it->second.FText;
}

void TTecla3Fields::SetNote(const QString& Symbol, const QString& Text)
{
    FNotesList[Symbol].SetText(Text);
}

// --- Fields -------------------------------------------------------------------------------------

void TTecla3Fields::AddField(TTecla3Field* Field)
{
    FPolaFormul->DodajPole(Field);
}

void TTecla3Fields::RemoveField(TTecla3Field* Field)
{
    if (FPolaFormul)
        FPolaFormul->UsunPole(Field);
    // The index holds plain pointers, so it must not outlive a removed field; the next lookup
    // builds it again.
    FUserSymbolIndex.reset();
}

void TTecla3Fields::WyczyscListyPol()
{
    if (FPolaFormul)
        FPolaFormul->WyczyscListyPol();
    FUserSymbolIndex.reset();
    FKolejkaPoruszaniaAllFields.reset();
}

TTecla3Field* TTecla3Fields::Field(int32_t Index)
{
    return FPolaFormul ? FPolaFormul->GetPole(Index) : nullptr;
}

TTecla3Field* TTecla3Fields::FieldBySymbol(const QString& Symbol)
{
    return FPolaFormul ? FPolaFormul->FieldBySymbol(Symbol, false) : nullptr;
}

// Groups the fields by user symbol, in list order, so that repeated lookups do not walk the whole
// list. The index is rebuilt when the list version differs from the one it was built for. The
// returned reference points into the index or to a shared empty list, and a rebuild invalidates
// the former: use it before the field list changes again.
const std::vector<TTecla3Field*>& TTecla3Fields::ByUserSymbol(const QString& UserSymbol)
{
    // The call-back object's list changes under modules too (fields made in code).
    if (!FUserSymbolIndex || FUserSymbolIndexVersion != FPolaFormul->ListVersion()) {
        FUserSymbolIndex = std::make_unique<QHash<QString, std::vector<TTecla3Field*>>>();
        FUserSymbolIndexVersion = FPolaFormul->ListVersion();
        for (int32_t i = 0; i < FPolaFormul->Count(); ++i) {
            TTecla3Field* f = FPolaFormul->GetPole(i);
            (*FUserSymbolIndex)[f->UserSymbol()].push_back(f);
        }
    }
    static const std::vector<TTecla3Field*> none;
    const auto it = FUserSymbolIndex->constFind(UserSymbol);
    return it == FUserSymbolIndex->cend() ? none : *it;
}

int32_t TTecla3Fields::FieldsByUserSymbolCount(const QString& UserSymbol)
{
    return int32_t(ByUserSymbol(UserSymbol).size());
}

TTecla3Field* TTecla3Fields::FieldsByUserSymbol(const QString& UserSymbol, int32_t Index)
{
    const std::vector<TTecla3Field*>& fields = ByUserSymbol(UserSymbol);
    return Index >= 0 && size_t(Index) < fields.size() ? fields[size_t(Index)] : nullptr;
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Fields::DataFieldBySymbol(const QString& ASymbol, bool CreateNotExists,
                                                                   int32_t)
{
    UpdatePolaFormul();
    // A field number not drawn becomes a text field made in code when asked for.
    return FPolaFormul ? FPolaFormul->FieldBySymbol(ASymbol, CreateNotExists) : nullptr;
}

int32_t TTecla3Fields::DataFieldCount()
{
    UpdatePolaFormul();
    return FieldCount();
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Fields::GetDataFields(int32_t Index)
{
    return Field(Index);
}

// Finds the next field with the same number, not the next in the list. With numbers 3, 7, 3 the
// first field leads to the third, and the third to null, as the search does not wrap around. A
// field that is not in the list gives null as well.
IntfPtr<IFormularzeZUV_DataField> TTecla3Fields::DataFieldNext(IFormularzeZUV_DataField* ADataField)
{
    UpdatePolaFormul();
    const int32_t count = FieldCount();
    int32_t at = 0;
    while (at < count && static_cast<IFormularzeZUV_DataField*>(Field(at)) != ADataField)
        ++at;
    if (at == count)
        return nullptr;
    const uint16_t number = Field(at)->GetnrPola();
    for (int32_t i = at + 1; i < count; ++i)
        if (Field(i)->GetnrPola() == number)
            return Field(i);
    return nullptr;
}

void TTecla3Fields::DataFieldsClear()
{
    // Errors, notes and values are cleared as one observed load, and the modified flag is raised
    // after the last field was cleared.
    ObservedLoad([this] {
        ClearModuleErrors();
        ClearNotes();
        for (int32_t i = 0; i < FieldCount(); ++i)
            Field(i)->Clear();
        SetModifiedFlag(true);
    });
}

// --- Errors ---------------------------------------------------------------------------------------

void TTecla3Fields::AddModuleError(uint16_t NrPola, int Kind, const QString& Text)
{
    // A kind outside the enumeration is recorded as rb_brak instead of being dropped, so the text
    // is not lost.
    FPolaFormul->AddError(NrPola, Kind < rb_brak || Kind > rb_bladProgramisty ? rb_brak : TRodzajBledu(Kind), Text);
}

void TTecla3Fields::AddModuleError(const QString& Text)
{
    AddModuleError(0, rb_bladProgramisty, Text);
}

int32_t TTecla3Fields::ErrorCount()
{
    return ModuleErrorCount() + (FExtErrors ? int32_t(FExtErrors->size()) : 0);
}

interfaces::TFormularzeZUV_ErrorRange TTecla3Fields::ErrorRange()
{
    // The module's errors only: a failed calculation run is among them as well.
    interfaces::TFormularzeZUV_ErrorRange range = interfaces::er_none;
    // Keeps the highest range found, so the enumeration's order has to run from mild to severe.
    // Without module errors er_none remains.
    for (int32_t i = 0; i < FPolaFormul->ErrCount(); ++i)
        range = std::max(range, RangeOfKind(FPolaFormul->GetTRListaBledow(i).ranga));
    return range;
}

// One numbering covers both lists, module errors first: with 2 module errors and 3 outside ones,
// index 3 is the second outside error and index 5 gives null. A module error is wrapped in a new
// object on each call, while an outside one is the stored object itself, so only a change to the
// latter lasts.
IntfPtr<IFormularzeZUV_Error> TTecla3Fields::GetErrors(int32_t Index)
{
    if (Index < 0)
        return nullptr;
    if (Index < ModuleErrorCount()) {
        const calc::TRListaBledowPF entry = FPolaFormul->GetTRListaBledow(Index);
        IntfPtr<interfaces::TFormularzeZUV_Error> error(core::New<interfaces::TFormularzeZUV_Error>());
        error->SetRange(RangeOfKind(entry.ranga));
        error->SetText(entry.tresc);
        return error;
    }
    const size_t outside = size_t(Index - ModuleErrorCount());
    return FExtErrors && outside < FExtErrors->size() ? (*FExtErrors)[outside] : nullptr;
}

// A non-empty ID works as a key: an error with a known ID takes the place of the stored one, or
// removes it when the new text is empty. Errors without an ID are appended, so several can stand
// side by side. The method has to return right after erase, which makes the iterator invalid.
void TTecla3Fields::AddError(const QString& ID, interfaces::TFormularzeZUV_ErrorRange err_Range, const QString& ErrText,
                             const QString& ExtErrText, const QString& URL)
{
    if (!FExtErrors)
        FExtErrors = std::make_unique<std::vector<IntfPtr<IFormularzeZUV_Error>>>();
    IntfPtr<interfaces::TFormularzeZUV_Error> error(core::New<interfaces::TFormularzeZUV_Error>());
    error->SetID(ID);
    error->SetText(ErrText);
    error->SetExtended(ExtErrText);
    error->SetRange(err_Range);
    error->SetURL(URL);
    if (!ID.isEmpty()) {
        for (auto it = FExtErrors->begin(); it != FExtErrors->end(); ++it) {
            if ((*it)->ID() != ID)
                continue;
            if (error->Text().isEmpty())
                FExtErrors->erase(it);
            else
                *it = error;
            return;
        }
    }
    FExtErrors->push_back(error);
}

// An empty ID matches each error added without one, among them those that ReportCalculationFailure
// adds for a failed run.
void TTecla3Fields::DeleteError(const QString& ID)
{
    if (!FExtErrors)
        return;
    std::erase_if(*FExtErrors, [&](const IntfPtr<IFormularzeZUV_Error>& e) { return e->ID() == ID; });
}

// --- Data streams -------------------------------------------------------------------------------

// --- Data streams ------------------------------------------------------------------
// The stream contract is shared with hosts, so its texts travel as wide strings of
// the program's allocator and nothing may throw out of it.

interfaces::TWideStr TDataStream::GetDataStream() noexcept
{
    interfaces::TWideStr text = nullptr;
    platform::LogNeverThrow(core::lcCore(), "handing over a data stream", [&] { text = core::ToWideStr(FValue); });
    return text;
}

interfaces::TWideStr TDataStream::GetDataStreamSymbol() noexcept
{
    interfaces::TWideStr text = nullptr;
    platform::LogNeverThrow(core::lcCore(), "handing over a data-stream symbol",
                            [&] { text = core::ToWideStr(FSymbol); });
    return text;
}

namespace {

// Counts changes to the streams of the whole process, so that a text set directly on a stream
// object shows although no document is told of it. Being atomic, it loses no increment made from
// another thread.
std::atomic<uint64_t> g_streamChanges{0};

} // namespace

uint64_t TDataStream::ChangeCount()
{
    return g_streamChanges.load();
}

void TDataStream::SetDataStream(const char16_t* Value) noexcept
{
    ++g_streamChanges;
    platform::LogNeverThrow(core::lcCore(), "setting a data stream", [&] { FValue = platform::FromWide(Value); });
}

void TDataStream::SetDataStreamSymbol(const char16_t* Value) noexcept
{
    ++g_streamChanges;
    platform::LogNeverThrow(core::lcCore(), "setting a data-stream symbol",
                            [&] { FSymbol = platform::FromWide(Value); });
}

QString DataStreamSymbolText(interfaces::IFormularzeZUV_DataStream* Stream)
{
    return Stream ? interfaces::TakeWideStr(Stream->GetDataStreamSymbol()) : QString();
}

QString DataStreamText(interfaces::IFormularzeZUV_DataStream* Stream)
{
    return Stream ? interfaces::TakeWideStr(Stream->GetDataStream()) : QString();
}

IntfPtr<IFormularzeZUV_DataStream> TTecla3Fields::GetDataStreams(int32_t Index)
{
    return Index >= 0 && size_t(Index) < FDataStreamList.size() ? FDataStreamList[size_t(Index)] : nullptr;
}

void TTecla3Fields::SetDataStreams(int32_t Index, IFormularzeZUV_DataStream* Value)
{
    if (Index >= 0 && size_t(Index) < FDataStreamList.size()) {
        FDataStreamList[size_t(Index)] = Value;
        ++FDataStreamsVersion;
    }
}

QString TTecla3Fields::DataStreamTextBySymbol(const QString& Symbol)
{
    const IntfPtr<IFormularzeZUV_DataStream> stream = DataStreamBySymbol(Symbol);
    return stream ? DataStreamText(stream.Get()) : QString();
}

// Adds the changes of this document's list to the changes on stream objects anywhere in the
// process. From 2 + 7, a new stream gives 3 + 7 and a changed text 2 + 8. Another document's
// streams can move it too, so a difference means that the streams have to be read again, not that
// a text here has changed.
uint64_t TTecla3Fields::DataStreamsVersion()
{
    return FDataStreamsVersion + TDataStream::ChangeCount();
}

// Adds a stream or, for a symbol already in the list, changes the text of the existing object, so
// that holders of that object see the new text. Symbols are compared exactly here, while
// DataStreamBySymbol ignores letter case. FDataStreamsVersion is left alone in the second case, as
// TDataStream counts the change itself.
IntfPtr<IFormularzeZUV_DataStream> TTecla3Fields::AddDataStream(const QString& ADataStreamSymbol,
                                                                const QString& ADataStream)
{
    // Modules parse the tax scale and the contribution rates again from the new text.
    FSettings->Set_hStrukPodDoch(0);
    FSettings->Set_hStawkiZUS(0);
    for (const auto& s : FDataStreamList)
        if (DataStreamSymbolText(s.Get()) == ADataStreamSymbol) {
            s->SetDataStream(reinterpret_cast<const char16_t*>(ADataStream.utf16()));
            return s;
        }
    IntfPtr<IFormularzeZUV_DataStream> stream =
        core::NewIntf<IFormularzeZUV_DataStream, TDataStream>(ADataStreamSymbol, ADataStream);
    FDataStreamList.push_back(stream);
    ++FDataStreamsVersion;
    return stream;
}

// Looks in three places: the document's list, the text FOnGetDataStream has for the data area, and
// its default. The second is added to the list and found there next time; the default is wrapped
// in a TDataStreamGlobal and not stored, so it is asked for again on the next call. An empty text
// counts as not found.
IntfPtr<IFormularzeZUV_DataStream> TTecla3Fields::DataStreamBySymbol(const QString& ADataStreamSymbol)
{
    const QString symbol = ADataStreamSymbol.toUpper();
    for (const auto& s : FDataStreamList)
        if (DataStreamSymbolText(s.Get()).toUpper() == symbol)
            return s;
    if (!FOnGetDataStream)
        return nullptr;
    const QString text = FOnGetDataStream->GetDataStream(symbol, FDataArea);
    if (!text.isEmpty())
        return AddDataStream(symbol, text);
    const QString fallback = FOnGetDataStream->GetDataStreamDefault(symbol, FDataArea);
    if (!fallback.isEmpty())
        return core::NewIntf<IFormularzeZUV_DataStream, TDataStreamGlobal>(symbol, fallback);
    return nullptr;
}

void TTecla3Fields::SaveDataStream(IFormularzeZUV_DataStream* ADataStream)
{
    if (FFeedBack)
        FFeedBack->SaveDataStream(ADataStream, core::TAutoVariantHolder(platform::Variant(FDataArea)).Get());
}

// Puts the module's own lines first, then a symbol=text entry for each stream in the list, all
// ended by CRLF. The module's text goes through Lines, so its endings come out as CRLF whether
// they were LF or CRLF.
QString TTecla3Fields::GetDataStreamsAsString()
{
    QStringList lines;
    if (FTecla3DLL)
        lines = Lines(FTecla3DLL->GetDataStream(PolaFormulEx()));
    for (const auto& s : FDataStreamList)
        lines << DataStreamSymbolText(s.Get()) + u'=' + DataStreamText(s.Get());
    QString result;
    for (const QString& line : lines)
        result += line + kCrLf;
    return result;
}

QString TTecla3Fields::DataStreamSymbol(int32_t Index)
{
    const auto stream = GetDataStreams(Index);
    return stream ? DataStreamSymbolText(stream.Get()) : QString();
}

QString TTecla3Fields::DataStreamScaleText(int32_t Index)
{
    const auto stream = GetDataStreams(Index);
    return stream ? DataStreamText(stream.Get()) : QString();
}

// --- Data-link sections ---------------------------------------------------------------------------

IntfPtr<interfaces::IFormularzeZUV_DataLinkSectionList> TTecla3Fields::DataLinkSections()
{
    // Built once, from the fields present at the first call, with the fields themselves built
    // before if there are none. UpdateSectionMaxNums has to follow the last AddDataField. The
    // member is set at the end, so an exception halfway leaves no partial list behind.
    if (!FDataLinkSectionList) {
        if (FieldCount() == 0)
            UpdatePolaFormul();
        IntfPtr<TDataLinkSectionList> list(core::New<TDataLinkSectionList>());
        for (int32_t i = 0; i < FieldCount(); ++i)
            list->AddDataField(Field(i));
        list->UpdateSectionMaxNums();
        FDataLinkSectionList = list;
    }
    return FDataLinkSectionList;
}

int32_t TTecla3Fields::DataLinkSectionCount()
{
    return DataLinkSections()->Count();
}

IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> TTecla3Fields::GetDefaultDataLinkSection(int32_t Index)
{
    return DataLinkSections()->GetFormularzeZUV_DataLinkSection(Index);
}

IntfPtr<interfaces::IFormularzeZUV_DataLinkSection> TTecla3Fields::DefaultDataLinkSectionByID(const QString& ID)
{
    return DataLinkSections()->FindDataLinkSectionById(ID);
}

void TTecla3Fields::GetDefaultDataLinkSectionList(interfaces::IFormularzeZUV_DataLinkSectionList* List)
{
    UpdatePolaFormul();
    for (int32_t i = 0; i < FieldCount(); ++i)
        List->AddDataField(Field(i));
}

// SectionID is read as one leading character and a number counted from 1, so "S3" gives index 2. A
// number that does not parse becomes 0 and thus index -1, which is refused. Caption is emptied in
// either case, while the two integers keep their values when the answer is false.
bool TTecla3Fields::GetDefaultDataLinkSectionParams(const QString& SectionID, QString& Caption,
                                                    int32_t& DataSourceVariant, int32_t& DataSourceType)
{
    Caption.clear();
    const platform::TStringList* sections = FTecla3DLL ? FTecla3DLL->ListaSekcjiFormularza() : nullptr;
    if (!sections)
        return false;
    bool ok = false;
    int number = SectionID.mid(1).toInt(&ok);
    if (!ok)
        number = 0;
    const int index = number - 1;
    if (index < 0 || index >= sections->Count())
        return false;
    // The object slot holds a number, not a pointer to anything: the low 16 bits are the variant,
    // the high 16 the type, so 0x00020005 gives variant 5 and type 2. The cast to 32 bits drops
    // the upper half of a 64-bit pointer.
    const auto value = uint32_t(reinterpret_cast<intptr_t>(sections->Objects(index)));
    DataSourceVariant = int32_t(value & 0xFFFFu);
    DataSourceType = int32_t(value >> 16);
    Caption = sections->Strings(index);
    return true;
}

// --- E-declaration package ----------------------------------------------------------------------

QString TTecla3Fields::DigXName()
{
    if (!FTecla3DLL)
        return {};
    const QString name = FTecla3DLL->GetDigXName(PolaFormulEx());
    return name.isEmpty() ? GetSymbol() : name;
}

bool TTecla3Fields::DigXExists()
{
    return FTecla3DLL && core::ResourceExists(DigXName() + QStringLiteral(".DigX"), FTecla3DLL->ResourceHandle());
}

QString TTecla3Fields::GetDigX(const QString& ADigXName)
{
    if (!FTecla3DLL)
        return {};
    const QString name = ADigXName + QStringLiteral(".DigX");
    const core::TModuleHandle module = FTecla3DLL->ResourceHandle();
    platform::TStringList lines;
    if (!core::ResourceExists(name, module) || !core::LoadResourceToStrings(name, lines, module))
        return {};
    return lines.Text();
}

QString TTecla3Fields::GetDigXPackID()
{
    if (!FDigXPackIDExt.isEmpty())
        return FDigXPackIDExt;
    return FTecla3DLL ? FTecla3DLL->GetDigXPackID(PolaFormulEx()) : QString();
}

// --- Field parameters -----------------------------------------------------------------------------

void TTecla3Fields::InsertAdditionalParams(TTecla3DodatkoweParametryPola* Params)
{
    // Symbols are looked up without regard to letter case, and the one added last of
    // a symbol is found: the index keeps its place.
    const auto at = int32_t(FListaGraficznejDefinicjiPol->size());
    // Plain numbers are indexed by integer, anything else, such as 12_3, by its case-folded text.
    // AdditionalParamsBySymbol chooses by the same test, so the two must be changed together. The
    // position was taken before the append and is therefore the one the new entry gets.
    if (uint32_t number = 0; PlainFieldNumber(Params->FSymbol, number))
        FListaGraficznejDefinicjiPolByNumber.insert(number, at);
    else
        FListaGraficznejDefinicjiPolIndex.insert(Params->FSymbol.toCaseFolded(), at);
    FListaGraficznejDefinicjiPol->emplace_back(Params->FSymbol, IntfPtr<TTecla3DodatkoweParametryPola>(Params));
}

void TTecla3Fields::BuildAdditionalParams()
{
    if (FListaGraficznejDefinicjiPol)
        return;
    FListaGraficznejDefinicjiPol =
        std::make_unique<std::vector<std::pair<QString, IntfPtr<TTecla3DodatkoweParametryPola>>>>();
    if (!FTecla3DLL)
        return;
    const int32_t pages = FTecla3DLL->PageCount(false);
    for (int32_t page = 0; page < pages; ++page) {
        const int32_t count = FTecla3DLL->ProjectArrCount(page);
        for (int32_t i = 0; i < count; ++i) {
            const interfaces::TRProjectArr item = FTecla3DLL->GetProjectArrItems(page, i);
            if (!item.InfoHdr)
                continue;
            // Each record becomes one entry. The height is not in the record but in the header
            // that the item's records share, so the bottom is y1 plus wys: 300 and 80 give 380.
            if (item.IdType == interfaces::pat_Pola) {
                const auto* hdr = static_cast<const interfaces::TRInfoHdrPola*>(item.InfoHdr);
                const auto* rec = static_cast<const interfaces::tRekTekstowWPolach*>(hdr->tab);
                for (int32_t e = 0; rec && e < hdr->ile; ++e) {
                    auto* p = core::New<TTecla3DodatkoweParametryPola>();
                    p->FSymbol = QString::number(rec[e].nrp);
                    p->FRect = {rec[e].xl, rec[e].y1, rec[e].xp, rec[e].y1 + hdr->wys};
                    p->FMaxChars = rec[e].maxZn;
                    p->FMaxLines = rec[e].maxLin;
                    p->FFormulPage = hdr->str;
                    p->FHide = (rec[e].paramPola & 0x04) != 0;
                    InsertAdditionalParams(p);
                }
            } else if (item.IdType == interfaces::pat_Ramki) {
                const auto* hdr = static_cast<const interfaces::TRInfoHdrRamki*>(item.InfoHdr);
                const auto* rec = static_cast<const interfaces::tRekProstokatow*>(hdr->tab);
                // Boxes of one field have to follow each other: a changed number starts a new
                // group, and if a number comes back later, its new group takes over the symbol in
                // the index. The test for a null group lets a first box numbered 0 start one too.
                uint16_t previous = 0;
                // The group's record spans its boxes: it grows with each further box.
                TTecla3DodatkoweParametryPola* group = nullptr;
                for (int32_t e = 0; rec && e < hdr->ile; ++e) {
                    auto* box = core::New<TTecla3DodatkoweParametryPola>();
                    box->FSymbol = QString::number(rec[e].nrp) + u'_' + QString::number(rec[e].nrRamki);
                    box->FRect = {rec[e].x1, rec[e].y1, rec[e].x1 + hdr->szer, rec[e].y1 + hdr->wys};
                    box->FFormulPage = hdr->str;
                    InsertAdditionalParams(box);
                    if (rec[e].nrp != previous || !group) {
                        group = core::New<TTecla3DodatkoweParametryPola>();
                        group->FSymbol = QString::number(rec[e].nrp);
                        // A group reaches 200 units past its rightmost box. With szer 50, a box at
                        // x1 100 gives a right edge of 350, and a second box at 160 widens it to
                        // 410.
                        group->FRect = {rec[e].x1, rec[e].y1, rec[e].x1 + hdr->szer + 200, rec[e].y1 + hdr->wys};
                        group->FFormulPage = hdr->str;
                        InsertAdditionalParams(group);
                    } else {
                        core::TRect& r = group->FRect;
                        r.Left = std::min<int32_t>(r.Left, rec[e].x1);
                        r.Top = std::min<int32_t>(r.Top, rec[e].y1);
                        r.Right = std::max<int32_t>(r.Right, rec[e].x1 + hdr->szer + 200);
                        r.Bottom = std::max<int32_t>(r.Bottom, rec[e].y1 + hdr->wys);
                    }
                    previous = rec[e].nrp;
                }
            }
        }
    }
}

IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters>
TTecla3Fields::AdditionalParamsBySymbol(const QString& Symbol)
{
    BuildAdditionalParams();
    if (uint32_t number = 0; PlainFieldNumber(Symbol, number)) {
        const auto at = FListaGraficznejDefinicjiPolByNumber.constFind(number);
        return at == FListaGraficznejDefinicjiPolByNumber.cend() ? nullptr
                                                                 : (*FListaGraficznejDefinicjiPol)[size_t(*at)].second;
    }
    const auto at = FListaGraficznejDefinicjiPolIndex.constFind(Symbol.toCaseFolded());
    return at == FListaGraficznejDefinicjiPolIndex.cend() ? nullptr
                                                          : (*FListaGraficznejDefinicjiPol)[size_t(*at)].second;
}

// --- Help ------------------------------------------------------------------------------------------

QString TTecla3Fields::GetHelpURL()
{
    // Without a module the table stays unread and the flag down, so it is read once a module is
    // bound.
    if (!FCzyHelpUstawiony)
        ReadHelpTable();
    return FHelpURL;
}

void TTecla3Fields::ReadHelpTable()
{
    if (!FTecla3DLL)
        return;
    const QStringList lines = Lines(FTecla3DLL->GetTabPomocy());
    auto valueOf = [&](const QString& name) {
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq >= 0 && QString::compare(line.left(eq), name, Qt::CaseInsensitive) == 0)
                return line.mid(eq + 1);
        }
        return QString();
    };
    QString base = valueOf(QStringLiteral("nPl"));
    const QString index = valueOf(QStringLiteral("index"));
    const bool indexForm = !index.isEmpty();
    if (indexForm)
        base += u'/' + index;
    if (!base.isEmpty()) {
        QString folder = FTecla3DLL->GetLibFileName();
        folder = folder.left(folder.lastIndexOf(u'/') + 1);
        base = folder + base;
    }
    // Recorded as given; they are opened only through the UI services' allow-list.
    FHelpURL = base;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString target = line.mid(eq + 1);
        const bool hash = indexForm || !target.toUpper().contains(QStringLiteral(".HTM"));
        const QString address = base + (hash ? u'#' : u'/') + target;
        for (const QString& symbol : line.left(eq).split(u','))
            if (TTecla3Field* field = FieldBySymbol(symbol.trimmed()))
                field->SetHelpURL(address);
    }
    FCzyHelpUstawiony = true;
}

// --- Joined descriptions -------------------------------------------------------------------------

QString TTecla3Fields::CommonDescriptionLines(const QString& A, const QString& B)
{
    // The first line of A that occurs in B fixes the alignment, and from there lines are compared
    // in pairs at equal distance from that match. With Total, Net, Tax in A and Net, Tax in B the
    // result is Net and Tax. Letter case is ignored and the spelling comes from A; without a
    // shared line the result is empty.
    const QStringList a = Lines(A);
    const QStringList b = Lines(B);
    for (qsizetype i = 0; i < a.size(); ++i) {
        qsizetype j = -1;
        for (qsizetype k = 0; k < b.size(); ++k)
            if (QString::compare(a[i], b[k], Qt::CaseInsensitive) == 0) {
                j = k;
                break;
            }
        if (j < 0)
            continue;
        QString result = a[i];
        for (qsizetype d = 1; i + d < a.size() && j + d < b.size(); ++d)
            if (QString::compare(a[i + d], b[j + d], Qt::CaseInsensitive) == 0)
                result += kCrLf + a[i + d];
        return result;
    }
    return {};
}

// Takes the lines shared by the first neighbouring pair that has some, and joins them into one
// line in each description that contains them: Net and amount on two lines become "Net amount".
// Descriptions without that text are left alone. The search expects CRLF between the lines, as
// CommonDescriptionLines puts it there.
void TTecla3Fields::ReplaceCommonDescription(const std::vector<TTecla3Field*>& Fields)
{
    QString common;
    for (size_t i = 0; i + 1 < Fields.size() && common.isEmpty(); ++i)
        common = CommonDescriptionLines(Fields[i]->GetOpisPola(), Fields[i + 1]->GetOpisPola());
    if (common.isEmpty())
        return;
    QString joined = common;
    joined.replace(kCrLf, QStringLiteral(" "));
    for (TTecla3Field* f : Fields) {
        QString text = f->GetOpisPola();
        const qsizetype at = text.indexOf(common, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            text.replace(at, common.size(), joined);
            f->SetOpisPola(text);
        }
    }
}

// Gathers consecutive fields whose rectangles have the same top and passes them to
// ReplaceCommonDescription. Fields that have a GetPoleGlowne or no additional parameters are
// passed over when a row is gathered.
void TTecla3Fields::JoinRowDescriptions()
{
    auto considered = [&](TTecla3Field* f) { return !f->GetPoleGlowne() && f->AdditionalParams(); };
    std::vector<TTecla3Field*> row;
    int32_t top = -1;
    const int32_t count = FieldCount();
    for (int32_t i = 0; i < count; ++i) {
        TTecla3Field* f = Field(i);
        if (!considered(f))
            continue;
        const int32_t fieldTop = f->AdditionalParams()->Rect().Top;
        if (i == 0) {
            top = fieldTop;
            row.push_back(f);
        } else if (fieldTop == top) {
            row.push_back(f);
        } else {
            const int32_t c = int32_t(row.size());
            for (int32_t j = i - c - 1; j >= i - 2 && j >= 0; --j)
                row.insert(row.begin(), Field(j));
            for (int32_t j = i; j <= i + 1 && j < count; ++j)
                row.push_back(Field(j));
            if (row.size() > 1)
                ReplaceCommonDescription(row);
            top = fieldTop;
            row = {f};
        }
    }
    // The loop handles a row when the next one begins, so the last row is still waiting here.
    if (row.size() > 1)
        ReplaceCommonDescription(row);
}

// --- Making documents ------------------------------------------------------------------------

namespace {

class TEngineDocumentFactory final : public interfaces::IEngineDocumentFactory
{
public:
    // The module is bound right after construction, so the caller gets a document that already has
    // the module's formats.
    IntfPtr<interfaces::IFormularzeZUV_Doc> CreateDocument(interfaces::ITecla3DLL* AModule) override
    {
        IntfPtr<TTecla3Fields> doc(core::New<TTecla3Fields>());
        doc->SetTecla3DLL(AModule);
        return doc;
    }
};

} // namespace

interfaces::IEngineDocumentFactory& EngineDocumentFactory()
{
    static TEngineDocumentFactory factory;
    return factory;
}

} // namespace calc::document
