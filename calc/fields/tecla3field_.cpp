/*
 * Carries out the shared behaviour of a data field: its texts, notes, flags, errors, sub-field
 * links, formula evaluation and module choice lists, leaving the typed value to other code reached
 * through GetAsKwota, SetAsTekst and ValueType. Texts are read through Texts() and changed through
 * EditTexts(), and most setters compare first and call SetModified only on a real change. Main
 * field and sub-fields refer to each other, so SetPoleGlowne and the destructor keep both sides in
 * step. Notes, adders, duplicates and module functions go through the document, which may be null,
 * so its uses are guarded.
 */
#include "calc/fields/tecla3field_.h"

#include "calc/fields/movement_p.h"
#include "calc/fields/switchfields.h"
#include "calc/fields/tecla3fields.h"
#include "calc/text/sharedparser.h"
#include "core/formula/formulaparse.h"
#include "interfaces/errorobject.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace calc {

using interfaces::IFormularzeZUV_DataField;
using platform::IntfPtr;

namespace {

// Written in capitals because callers upper-case the input text before searching for it.
const QString kSumMarker = QStringLiteral("=SUM(");
// Compared without regard to case, unlike the sum marker, so callers pass the text as it is.
const QString kExtProcMarker = QStringLiteral("\x02@EXTPROCIN:");

bool SumsValues(interfaces::TFormularzeZUV_ValueType type)
{
    return type == interfaces::vt_Int || type == interfaces::vt_Float || type == interfaces::vt_Currency;
}

} // namespace

// Folds the field kinds and the system kinds into one scale; rb_brak and unknown values fall to
// er_none. ErrorRange() takes the maximum of these results, so it relies on the er_ constants
// rising with gravity.
interfaces::TFormularzeZUV_ErrorRange ErrorRangeOf(TRodzajBledu Kind)
{
    switch (Kind) {
    case rb_informacja:
        return interfaces::er_info;
    case rb_blad0:
    case rb_BladSysLow:
        return interfaces::er_Low;
    case rb_blad1:
    case rb_BladSysMid:
        return interfaces::er_Mid;
    case rb_blad2:
    case rb_BladSysHigh:
    case rb_bladProgramisty:
        return interfaces::er_High;
    default:
        return interfaces::er_none;
    }
}

// --- The sub-field list ---------------------------------------------------------------------

TTecla3Field* TSubFieldList::Items(int32_t Index) const
{
    // Any index outside the list, negative ones included, gives null instead of reading past the
    // end.
    return Index >= 0 && Index < Count() ? FItems[size_t(Index)] : nullptr;
}

bool TSubFieldList::Contains(const TTecla3Field* Field) const
{
    return std::find(FItems.begin(), FItems.end(), Field) != FItems.end();
}

// Null and a field already listed are ignored, so an entry occurs once at most and a single Remove
// is enough to drop it.
void TSubFieldList::Add(TTecla3Field* Field)
{
    if (Field && !Contains(Field))
        FItems.push_back(Field);
}

void TSubFieldList::Remove(const TTecla3Field* Field)
{
    const auto it = std::find(FItems.begin(), FItems.end(), Field);
    if (it != FItems.end())
        FItems.erase(it);
}

// --- Creation -------------------------------------------------------------------------------

TTecla3Field_::TTecla3Field_(TTecla3Fields* Document) : TTecla3Field(Document), FValueDocument(Document)
{
    // The value state's lines (see the header). The offsets of this class are the
    // compiler's to give; it gives them in declaration order.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    static_assert(alignof(TTecla3Field_) == 64);
    static_assert(offsetof(TTecla3Field_, FCzyZeraWidoczne) % 64 == 0);
    // Dividing an offset by 64 gives its cache line: the document pointer must lie on the line
    // just before the flags, and FTextsSet on the same line as that pointer. Moving a member in
    // the class can break the build here.
    static_assert(offsetof(TTecla3Field_, FValueDocument) / 64 == offsetof(TTecla3Field_, FCzyZeraWidoczne) / 64 - 1
                      && offsetof(TTecla3Field_, FTextsSet) / 64 == offsetof(TTecla3Field_, FValueDocument) / 64,
                  "the document and the three flags share the line before the other flags");
    static_assert(offsetof(TTecla3Field_, FWartoscPelna) - offsetof(TTecla3Field_, FCzyZeraWidoczne) < 8,
                  "the flags leave the typed classes' value room on their line");
#pragma GCC diagnostic pop
}

// The main field's list holds plain pointers, so the field must take itself out before it goes, or
// the list would keep a dangling entry.
TTecla3Field_::~TTecla3Field_()
{
    if (FPoleGlowne)
        FPoleGlowne->GetSubFieldList()->Remove(this);
}

// --- Texts ----------------------------------------------------------------------------------

void TTecla3Field_::SetInputText(const QString& Value)
{
    // The comparison has to come before the store below, which overwrites the old text.
    if (Value != Texts().InputText)
        SetModified(true);
    // Tests the field's state, not this call's change: a field modified earlier marks the document
    // again even when the same text is written. FNoSave keeps the field from marking it.
    if (GetModified() && !FNoSave && FTecla3Fields)
        FTecla3Fields->SetModifiedFlag(true);
    EditTexts().InputText = Value;
    EditTexts().TekstWyswietlany.clear();
    FJestTekstWyswietlany = false;
    // The adder was built from the old input text; dropping it makes GetAdder() build a new one on
    // the next request.
    FAdder = nullptr;
    FEmptyValue = false;
}

// Stores the displayed text and copies it to the other duplicate fields with the same user symbol.
// An equal text is still processed while the displayed flag is off, since the field then turns
// from having no displayed text to having one.
void TTecla3Field_::SetTekstWyswietlany(const QString& Value)
{
    if (Value != Texts().TekstWyswietlany || !FJestTekstWyswietlany) {
        EditTexts().TekstWyswietlany = Value;
        SetModified(true);
        if (FIsDuplicateField && FTecla3Fields && !FTecla3Fields->FormattingDisplayedTexts()) {
            const QString user = UserSymbol();
            const int32_t count = FTecla3Fields->FieldsByUserSymbolCount(user);
            for (int32_t i = 0; i < count; ++i) {
                TTecla3Field* other = FTecla3Fields->FieldsByUserSymbol(user, i);
                if (!other || other == this || !other->GetIsDuplicateField())
                    continue;
                // With its duplicate flag off, the other field skips its own copying loop;
                // otherwise the two would call each other back. The flag is put back on both the
                // normal and the exception path.
                other->SetIsDuplicateField(false);
                try {
                    other->SetTekstWyswietlany(Value);
                } catch (...) {
                    other->SetIsDuplicateField(true);
                    throw;
                }
                other->SetIsDuplicateField(true);
            }
        }
    }
    FJestTekstWyswietlany = true;
}

// Upper-casing happens only on reading, so the stored text keeps its case. It applies to text
// fields alone, and a calculation lock or FNoUpperCase turns it off.
QString TTecla3Field_::GetOutputText()
{
    if (ValueType() == interfaces::vt_Text && FTecla3Fields && FTecla3Fields->UpperCaseOutputText() && !FNoUpperCase
        && !GetCalcLock())
        return platform::AnsiUpperCase(Texts().TekstWyswietlany);
    return Texts().TekstWyswietlany;
}

// With a document the note is kept there under the field's symbol, and FNotes serves only a field
// without one.
QString TTecla3Field_::GetNotes()
{
    if (!FTecla3Fields)
        return FNotes;
    const QString symbol = Symbol();
    return FTecla3Fields->HasNote(symbol) ? FTecla3Fields->Note(symbol) : QString();
}

void TTecla3Field_::SetNotes(const QString& Value)
{
    if (!FTecla3Fields) {
        if (Value != FNotes)
            SetModified(true);
        FNotes = Value;
        return;
    }
    const QString symbol = Symbol();
    // Clearing a note that does not exist returns early, so it neither marks the field modified
    // nor creates an empty entry.
    if (!FTecla3Fields->HasNote(symbol)) {
        if (Value.isEmpty())
            return;
        SetModified(true);
    } else if (FTecla3Fields->Note(symbol) != Value) {
        SetModified(true);
    }
    FTecla3Fields->SetNote(symbol, Value);
}

// --- State ----------------------------------------------------------------------------------

void TTecla3Field_::Clear()
{
    SetAsTekst(QString());
    EditTexts().InputText.clear();
    EditTexts().TekstWyswietlany.clear();
    EditTexts().BlednyTekst.clear();
    EditTexts().ErrorText.clear();
    FJestTekstWyswietlany = false;
    // Set after SetAsTekst, so the field ends up empty whatever the typed setter does to this
    // flag.
    FEmptyValue = true;
    SetCalcLock(false);
    SetNotes(QString());
    ErrClear();
    FWynikowe = false;
    FObliczone = false;
    // Clear leaves the field modified even if it was empty before, whatever the calls above did to
    // the flag.
    SetModified(true);
}

// True also wipes the value through SetAsTekst; false only drops the flag and leaves the value
// alone.
void TTecla3Field_::SetEmptyValue(bool Value)
{
    FEmptyValue = Value;
    if (Value)
        SetAsTekst(QString());
}

void TTecla3Field_::SetCzyZeraWidoczne(bool Value)
{
    if (Value == FCzyZeraWidoczne)
        return;
    FCzyZeraWidoczne = Value;
    SetModified(true);
}

void TTecla3Field_::SetNoEdit(bool Value)
{
    if (Value == FNoEdit)
        return;
    FNoEdit = Value;
    SetModified(true);
}

void TTecla3Field_::SetTabStop(bool Value)
{
    if (Value == FTabStop)
        return;
    FTabStop = Value;
    SetModified(true);
}

void TTecla3Field_::SetWartoscPelna(bool Value)
{
    if (Value == FWartoscPelna)
        return;
    FWartoscPelna = Value;
    // Sets the member directly, so nothing else that SetModified() does takes place here.
    FModified = true;
}

// The field's own parameters win; without them the request climbs from main field to main field
// until one has some or the chain ends, which gives null.
IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> TTecla3Field_::AdditionalParams()
{
    if (!FParametryGrafiki && FPoleGlowne)
        return FPoleGlowne->AdditionalParams();
    return FParametryGrafiki;
}

// --- Number and symbols -----------------------------------------------------------------------

void TTecla3Field_::SetnrPola(uint16_t Value)
{
    FnrPola = Value;
    UpdateSymbol();
}

void TTecla3Field_::SetPodnumer(uint16_t Value)
{
    FPodnumer = Value;
    UpdateSymbol();
}

// Number 12 with sub-number 3 gives "12_3"; with sub-number 0 it gives "12". Both number setters
// must call this, as the text is stored and not built on reading.
void TTecla3Field_::UpdateSymbol()
{
    FSymbol = QString::number(FnrPola);
    if (FPodnumer != 0)
        FSymbol += u'_' + QString::number(FPodnumer);
}

QString TTecla3Field_::GetNrPolaUzytkownika()
{
    return FNrPolaUzytkownika.isEmpty() ? Symbol() : FNrPolaUzytkownika;
}

// Returns the difference itself, not just its sign: 10.5 against 10 gives 0.5. Differences below
// 1e-8 count as equal, so rounding noise such as 5e-9 gives 0.
long double TTecla3Field_::CompareAsKwota(long double Value)
{
    const long double d = GetAsKwota() - Value;
    return std::fabs(d) < 1e-8L ? 0 : d;
}

long double TTecla3Field_::CompareAsProcent(long double Value)
{
    const long double d = GetAsProcent() - Value;
    return std::fabs(d) < 1e-8L ? 0 : d;
}

bool TTecla3Field_::IsValueError()
{
    if (Texts().BlednyTekst.isEmpty())
        return false;
    // A single dash, slash, backslash or x counts as a deliberate entry and not as an error; "xx"
    // or "-5" in the invalid text is still one.
    if (Texts().BlednyTekst.size() == 1) {
        const char16_t c = Texts().BlednyTekst[0].unicode();
        if (c == u'-' || c == u'/' || c == u'X' || c == u'\\' || c == u'x')
            return false;
    }
    return true;
}

// --- Errors ---------------------------------------------------------------------------------

void TTecla3Field_::AddErr(TRodzajBledu Kind, const QString& Text)
{
    for (TFieldError& e : EditTexts().Err)
        if (e.tx == Text) {
            e.ranga = Kind;
            return;
        }
    // EditTexts() in the loop above runs even when the list is empty, so this direct write always
    // follows it.
    FTexts.Err.push_back({Kind, 0, Text});
}

void TTecla3Field_::AddSysErr(uint8_t Level, const QString& Text)
{
    TRodzajBledu kind;
    switch (Level) {
    case 1:
    case 2:
        kind = rb_BladSysHigh;
        break;
    case 3:
        kind = rb_BladSysMid;
        break;
    case 4:
        kind = rb_BladSysLow;
        break;
    default:
        return;
    }
    // The document can suppress level 1 alone; level 2 has the same gravity but is still recorded.
    if (Level == 1 && FTecla3Fields && FTecla3Fields->NieDajBleduNiezgodnosci())
        return;
    AddErr(kind, Text);
    // AddErr does not hand back the entry, so it is looked up by its text, which is unique. The
    // level stored here is what RemoveSysErr matches.
    for (TFieldError& e : EditTexts().Err)
        if (e.tx == Text) {
            e.rbSys = Level;
            break;
        }
}

void TTecla3Field_::RemoveErr(TRodzajBledu Kind)
{
    // Nothing to remove while the note is clear: a calculation removes errors often.
    if (FTextsSet)
        std::erase_if(FTexts.Err, [Kind](const TFieldError& e) { return e.ranga == Kind; });
}

void TTecla3Field_::RemoveSysErr(uint8_t Level)
{
    if (FTextsSet)
        std::erase_if(FTexts.Err, [Level](const TFieldError& e) { return e.rbSys == Level; });
}

// An index out of range gives a default-made entry, not an exception.
TFieldError TTecla3Field_::GetErrs(int32_t Index) const
{
    return Index >= 0 && Index < ErrCount() ? Texts().Err[size_t(Index)] : TFieldError();
}

interfaces::TFormularzeZUV_ErrorRange TTecla3Field_::ErrorRange()
{
    interfaces::TFormularzeZUV_ErrorRange range = interfaces::er_none;
    for (const TFieldError& e : Texts().Err)
        range = std::max(range, ErrorRangeOf(e.ranga));
    return range;
}

IntfPtr<interfaces::IFormularzeZUV_Error> TTecla3Field_::GetErrors(int32_t Index)
{
    if (Index < 0 || Index >= ErrCount())
        return nullptr;
    // The smart pointer takes the new object before the texts are set, so it is released if a
    // setter throws.
    auto* error = core::New<interfaces::TFormularzeZUV_Error>();
    IntfPtr<interfaces::IFormularzeZUV_Error> result(error);
    error->SetRange(ErrorRangeOf(Texts().Err[size_t(Index)].ranga));
    error->SetText(Texts().Err[size_t(Index)].tx);
    return result;
}

// --- Sub-fields -------------------------------------------------------------------------------

void TTecla3Field_::AddSubField(TTecla3Field* Field)
{
    FSubFieldList.Add(Field);
}

void TTecla3Field_::RemoveSubField(TTecla3Field* Field)
{
    FSubFieldList.Remove(Field);
}

// Leaves the old main field's list before joining the new one; null only detaches. Setting the
// same main field again moves this field to the end of its list.
void TTecla3Field_::SetPoleGlowne(TTecla3Field* Value)
{
    if (FPoleGlowne)
        FPoleGlowne->RemoveSubField(this);
    FPoleGlowne = Value;
    if (Value)
        Value->AddSubField(this);
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Field_::ParentField()
{
    return FPoleGlowne.Get();
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Field_::GetSubFields(int32_t Index)
{
    return FSubFieldList.Items(Index);
}

int32_t TTecla3Field_::SubFieldCount(bool)
{
    return FSubFieldList.Count();
}

// A sub-field with the same symbol as the given field; a switch counts when its group
// is such a sub-field.
bool TTecla3Field_::IsSubfield(IFormularzeZUV_DataField* Field)
{
    if (!Field)
        return false;
    // Matches by symbol and not by object, so another field object with an equal symbol counts
    // too.
    const auto isSub = [this](const QString& symbol) {
        for (int32_t i = 0; i < FSubFieldList.Count(); ++i)
            if (FSubFieldList.Items(i)->Symbol() == symbol)
                return true;
        return false;
    };
    if (isSub(Field->Symbol()))
        return true;
    const auto* single = dynamic_cast<TPrzelacznikField*>(Field);
    return single && single->Przelaczniki() && isSub(single->Przelaczniki()->Symbol());
}

// --- Formulas -------------------------------------------------------------------------------

bool TTecla3Field_::IsAdder()
{
    return SumsValues(ValueType()) && platform::UpperCase(Texts().InputText).contains(kSumMarker);
}

// Built on first request and kept until SetInputText drops it. Types that do not sum, and fields
// with no adder and no document, give null.
IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> TTecla3Field_::GetAdder()
{
    if (!SumsValues(ValueType()))
        return nullptr;
    if (!FAdder && FTecla3Fields)
        FAdder = FTecla3Fields->NewAdder(Texts().InputText);
    return FAdder;
}

int32_t TTecla3Field_::ObliczWzor(const QString& Formula, long double& Result, QString& ErrorText)
{
    QString formula = Formula;
    // Keeps only what stands before the first "=": "5=SUM(1)" is evaluated as "5", and "=SUM(1)"
    // as an empty formula.
    if (platform::UpperCase(formula).contains(kSumMarker))
        formula = formula.left(formula.indexOf(u'='));
    // The parser is shared, so result, code and error text must be read before another formula is
    // set on it.
    core::TTarn2LIBFormulaParse& parser = GetSharedFormulaParser();
    parser.SetFormula(formula);
    Result = 0;
    try {
        Result = parser.ResultValue().AsExtended();
    } catch (const platform::Exception&) {
        // a text result is no number; the error code says what went wrong, if anything
    }
    const int32_t code = int32_t(parser.ErrorCode());
    ErrorText = code != 0 ? parser.ErrorText() : QString();
    return code;
}

// --- Choice list and special function -----------------------------------------------------------

uint16_t TTecla3Field_::ModuleFieldNumber()
{
    bool ok = false;
    const uint32_t number = Symbol().toUInt(&ok);
    return ok && number <= 0xFFFF ? uint16_t(number) : 0;
}

QString TTecla3Field_::ModuleChoiceTable(uint16_t Number)
{
    return FTecla3Fields ? FTecla3Fields->ModuleChoiceTable(Number) : QString();
}

// Never returns null: every early exit hands back an empty list. Texts passed in take the place of
// the module's table, and a table beginning with "-" offers no choices.
IntfPtr<interfaces::IListOfTextsToChoose> TTecla3Field_::GetListOfTextsToChoose(const QString& InParams)
{
    auto* list = core::New<interfaces::TListOfTextsToChoose>();
    IntfPtr<interfaces::IListOfTextsToChoose> result(list);
    const uint16_t number = ModuleFieldNumber();
    if (number == 0)
        return result;
    QString lines = InParams;
    if (lines.isEmpty()) {
        lines = ModuleChoiceTable(number);
        if (lines.startsWith(u'-'))
            return result;
    }
    platform::TStringList& choices = list->List();
    choices.SetText(lines);
    if (choices.Count() == 0)
        return result;
    const QString first = choices.Strings(0);
    const qsizetype eq = first.indexOf(u'=');
    const QString value = eq < 0 ? QString() : first.mid(eq + 1);
    const bool captionLine = value == u"\x02";
    // A first line such as "Colours=\x02" is a heading: "Colours" becomes the caption, and the
    // line is deleted below so that it cannot be chosen.
    if (captionLine)
        list->SetCaption(first.left(eq));
    // Choices supplied by an external procedure are not listed here, so the raw marker line must
    // not reach the user.
    if (value.startsWith(kExtProcMarker, Qt::CaseInsensitive)) {
        choices.Clear();
        return result;
    }
    if (captionLine)
        choices.Delete(0);
    return result;
}

bool TTecla3Field_::ListOfTextsToChooseExists(const QString& InParams)
{
    if (!InParams.isEmpty())
        return false;
    const uint16_t number = ModuleFieldNumber();
    if (number == 0)
        return false;
    const QString table = ModuleChoiceTable(number);
    // Searches the whole table for the marker after an "=", whereas GetListOfTextsToChoose looks
    // only at the first line.
    return !table.isEmpty() && !table.startsWith(u'-') && !table.contains(u'=' + kExtProcMarker, Qt::CaseInsensitive);
}

bool TTecla3Field_::SpecFunctionExists()
{
    const uint16_t number = ModuleFieldNumber();
    return number != 0 && FTecla3Fields && FTecla3Fields->ModuleFieldFunctionExists(number);
}

bool TTecla3Field_::SpecFunctionExecute(intptr_t ParentWindowHandle)
{
    const uint16_t number = ModuleFieldNumber();
    if (number == 0 || !FTecla3Fields)
        return false;
    // The original-value switch goes on before the module function runs, and the call-back's
    // modified state is read only after it. That state is passed on whether true or false.
    FTecla3Fields->SetOrgValue(true);
    FTecla3Fields->RunModuleFieldFunction(number, ParentWindowHandle);
    FTecla3Fields->SetModifiedFlag(FTecla3Fields->CallBackModified());
    return true;
}

// --- Movement -------------------------------------------------------------------------------

IntfPtr<IFormularzeZUV_DataField> TTecla3Field_::GetFirstDataField()
{
    return FirstDataField(FTecla3Fields, this, OrderIndex());
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Field_::GetLastDataField()
{
    return LastDataField(FTecla3Fields, this, OrderIndex());
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Field_::GetNextDataField()
{
    return NextDataField(FTecla3Fields, this, OrderIndex(), true);
}

IntfPtr<IFormularzeZUV_DataField> TTecla3Field_::GetPrevDataField()
{
    return PrevDataField(FTecla3Fields, OrderIndex());
}

} // namespace calc
