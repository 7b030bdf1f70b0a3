/*
 * Gives an existing field a second appearance with its own user number, description, tab stop,
 * order index and main field. Values, texts, errors and flags live in the parent field alone, so a
 * write through the alias is seen at once by the parent and by its other aliases. The alias's own
 * settings give way to the parent's while they are empty, 0 or null. Setting a main field enters
 * the alias in that field's sub-field list, and the destructor takes it out again. The parent is
 * used without a null test throughout, so it must be given at construction and remain valid while
 * the alias is in use.
 */
#include "calc/fields/tecla3fieldalias.h"

#include "calc/fields/movement_p.h"
#include "calc/fields/tecla3field_.h"
#include "calc/fields/tecla3fields.h"

namespace calc {

using interfaces::IFormularzeZUV_DataField;
using platform::IntfPtr;

// The base class gets a null pointer; the document goes into the alias's own member, which the
// movement methods pass on.
TTecla3FieldAlias::TTecla3FieldAlias(TTecla3Fields* Document, TTecla3Field* Parent)
    : TTecla3Field(nullptr), FTecla3Fields(Document), FParentField(Parent)
{ }

TTecla3FieldAlias::~TTecla3FieldAlias()
{
    // The list keeps plain pointers, so an entry left behind would dangle. Only the alias's own
    // main field is asked: the main field inherited from the parent lists the parent, not this
    // alias.
    if (FPoleGlowne)
        FPoleGlowne->GetSubFieldList()->Remove(this);
}

// --- Own behaviour --------------------------------------------------------------------------

QString TTecla3FieldAlias::Symbol()
{
    // Built anew on each call, so it follows a renumbered parent. For parent 12_3 and alias number
    // 2 it gives 12_3~2.
    return FParentField->Symbol() + u'~' + QString::number(FAliasNum);
}

// Leaves out the "~" suffix: for the alias 12_3~2 it gives 12_3. Through a chain of aliases the
// call ends at the real field.
QString TTecla3FieldAlias::SymbolAbsolute()
{
    return FParentField->SymbolAbsolute();
}

QString TTecla3FieldAlias::GetNrPolaUzytkownika()
{
    // A TTecla3Field_ parent without a printed number answers with its symbol, so an alias of
    // field 12 then gives 12, not 12~1.
    return FNrPolaUzytkownika.isEmpty() ? FParentField->GetNrPolaUzytkownika() : FNrPolaUzytkownika;
}

QString TTecla3FieldAlias::GetOpisPola()
{
    return FOpisPola.isEmpty() ? FParentField->GetOpisPola() : FOpisPola;
}

// The parent's tab stop counts only while both fields agree on NoEdit. When they differ, for
// instance a read-only alias of an editable field, the alias's own flag decides.
bool TTecla3FieldAlias::GetTabStop()
{
    return GetNoEdit() != FParentField->GetNoEdit() ? FTabStop : FParentField->GetTabStop();
}

void TTecla3FieldAlias::SetTabStop(bool Value)
{
    // With equal NoEdit the getter reads the parent, so the value must be written there, which
    // also changes what the parent itself answers.
    if (GetNoEdit() == FParentField->GetNoEdit())
        FParentField->SetTabStop(Value);
    // Kept in both cases, so that the last value set here is ready if the NoEdit states differ
    // later.
    FTabStop = Value;
}

int32_t TTecla3FieldAlias::GetKolPorIndex()
{
    // 0 means no place of its own: with own 0 and parent 40 the answer is 40, with own 55 it is
    // 55. An alias therefore cannot be given place 0 while its parent has another.
    return FKolPorIndex != 0 ? FKolPorIndex : FParentField->GetKolPorIndex();
}

// Ignores the alias's own order index, so with own 55 and parent 40 this gives 40 while
// GetKolPorIndex gives 55.
int32_t TTecla3FieldAlias::TabStopIndex()
{
    return FParentField->TabStopIndex();
}

TTecla3Field* TTecla3FieldAlias::GetPoleGlowne()
{
    return FPoleGlowne ? FPoleGlowne.Get() : FParentField->GetPoleGlowne();
}

void TTecla3FieldAlias::SetPoleGlowne(TTecla3Field* Value)
{
    // Tests the alias's own main field, not the inherited one, since the alias was never entered
    // there by this method. Leaving the old list must come before the assignment, which overwrites
    // the only pointer to that field.
    if (FPoleGlowne)
        if (TTecla3Field* main = GetPoleGlowne())
            main->RemoveSubField(this);
    FPoleGlowne = Value;
    // A null Value just returns the alias to the parent's main field, without entering it in that
    // field's list.
    if (Value)
        if (TTecla3Field* main = GetPoleGlowne())
            main->AddSubField(this);
}

// Answers the alias's own main field, not the aliased field in FParentField. It is null when the
// main field is only inherited, although GetPoleGlowne then finds one.
IntfPtr<IFormularzeZUV_DataField> TTecla3FieldAlias::ParentField()
{
    return FPoleGlowne.Get();
}

// Without AsReal the alias counts as having no sub-fields, so a loop over that count visits none;
// GetSubFields still reaches the parent's.
int32_t TTecla3FieldAlias::SubFieldCount(bool AsReal)
{
    return AsReal ? FParentField->SubFieldCount(AsReal) : 0;
}

// The base class's step runs on the alias first, then the parent's own override. What the base
// step sets through the forwarded virtual setters also lands in the parent.
void TTecla3FieldAlias::SetValueAsText(const QString& Value)
{
    TTecla3Field::SetValueAsText(Value);
    FParentField->SetValueAsText(Value);
}

IntfPtr<IFormularzeZUV_DataField> TTecla3FieldAlias::GetFirstDataField()
{
    // The alias's own document and order index are passed, so movement starts from the alias's
    // place rather than the parent's.
    return FirstDataField(FTecla3Fields, this, OrderIndex());
}

IntfPtr<IFormularzeZUV_DataField> TTecla3FieldAlias::GetLastDataField()
{
    return LastDataField(FTecla3Fields, this, OrderIndex());
}

IntfPtr<IFormularzeZUV_DataField> TTecla3FieldAlias::GetNextDataField()
{
    return NextDataField(FTecla3Fields, this, OrderIndex(), false);
}

IntfPtr<IFormularzeZUV_DataField> TTecla3FieldAlias::GetPrevDataField()
{
    return PrevDataField(FTecla3Fields, OrderIndex());
}

IntfPtr<interfaces::IFormularzeZUV_DataLink> TTecla3FieldAlias::DefaultDataLink()
{
    return FParentField->DefaultDataLink();
}

IntfPtr<interfaces::IFormularzeZUV_Doc> TTecla3FieldAlias::FormularzeZUV_Doc()
{
    return FParentField->FormularzeZUV_Doc();
}

// --- Passed on to the parent ------------------------------------------------------------------

TBitsValue TTecla3FieldAlias::GetAsBits()
{
    return FParentField->GetAsBits();
}

bool TTecla3FieldAlias::GetAsBool()
{
    return FParentField->GetAsBool();
}

platform::TDateTime TTecla3FieldAlias::GetAsData()
{
    return FParentField->GetAsData();
}

long double TTecla3FieldAlias::GetAsKwota()
{
    return FParentField->GetAsKwota();
}

int64_t TTecla3FieldAlias::GetAsNumer()
{
    return FParentField->GetAsNumer();
}

long double TTecla3FieldAlias::GetAsProcent()
{
    return FParentField->GetAsProcent();
}

QString TTecla3FieldAlias::GetAsTekst()
{
    return FParentField->GetAsTekst();
}

QString TTecla3FieldAlias::GetAsWzor()
{
    return FParentField->GetAsWzor();
}

void TTecla3FieldAlias::SetAsBits(const TBitsValue& Value)
{
    FParentField->SetAsBits(Value);
}

void TTecla3FieldAlias::SetAsBool(bool Value)
{
    FParentField->SetAsBool(Value);
}

void TTecla3FieldAlias::SetAsData(platform::TDateTime Value)
{
    FParentField->SetAsData(Value);
}

void TTecla3FieldAlias::SetAsKwota(long double Value)
{
    FParentField->SetAsKwota(Value);
}

void TTecla3FieldAlias::SetAsNumer(int64_t Value)
{
    FParentField->SetAsNumer(Value);
}

void TTecla3FieldAlias::SetAsProcent(long double Value)
{
    FParentField->SetAsProcent(Value);
}

void TTecla3FieldAlias::SetAsTekst(const QString& Value)
{
    FParentField->SetAsTekst(Value);
}

void TTecla3FieldAlias::SetAsWzor(const QString& Value)
{
    FParentField->SetAsWzor(Value);
}

QString TTecla3FieldAlias::GetValueAsText()
{
    return FParentField->GetValueAsText();
}

QString TTecla3FieldAlias::GetTextValue()
{
    return FParentField->GetTextValue();
}

void TTecla3FieldAlias::SetTextValue(const QString& Value)
{
    FParentField->SetTextValue(Value);
}

interfaces::TFormularzeZUV_ValueType TTecla3FieldAlias::ValueType()
{
    return FParentField->ValueType();
}

bool TTecla3FieldAlias::IsNull()
{
    return FParentField->IsNull();
}

bool TTecla3FieldAlias::Test()
{
    return FParentField->Test();
}

QString TTecla3FieldAlias::GetInputText()
{
    return FParentField->GetInputText();
}

// Typing into the alias has its side effects on the parent: it is marked modified, its displayed
// text and adder are dropped and its empty state ends.
void TTecla3FieldAlias::SetInputText(const QString& Value)
{
    FParentField->SetInputText(Value);
}

QString TTecla3FieldAlias::GetOutputText()
{
    return FParentField->GetOutputText();
}

void TTecla3FieldAlias::SetOutputText(const QString& Value)
{
    FParentField->SetOutputText(Value);
}

bool TTecla3FieldAlias::IsOutputText()
{
    return FParentField->IsOutputText();
}

QString TTecla3FieldAlias::GetTekstWyswietlany()
{
    return FParentField->GetTekstWyswietlany();
}

// The parent also hands the text to duplicates of its own user symbol; a user number set on the
// alias plays no part in that.
void TTecla3FieldAlias::SetTekstWyswietlany(const QString& Value)
{
    FParentField->SetTekstWyswietlany(Value);
}

bool TTecla3FieldAlias::GetJestTekstWyswietlany()
{
    return FParentField->GetJestTekstWyswietlany();
}

void TTecla3FieldAlias::SetJestTekstWyswietlany(bool Value)
{
    FParentField->SetJestTekstWyswietlany(Value);
}

QString TTecla3FieldAlias::GetInvalidTextValue()
{
    return FParentField->GetInvalidTextValue();
}

void TTecla3FieldAlias::SetInvalidTextValue(const QString& Value)
{
    FParentField->SetInvalidTextValue(Value);
}

QString TTecla3FieldAlias::GetNotes()
{
    return FParentField->GetNotes();
}

void TTecla3FieldAlias::SetNotes(const QString& Value)
{
    FParentField->SetNotes(Value);
}

// Errors from the alias and the parent share one list. The same text reported through both is one
// record, with the kind given last.
void TTecla3FieldAlias::AddErr(TRodzajBledu Kind, const QString& Text)
{
    FParentField->AddErr(Kind, Text);
}

void TTecla3FieldAlias::AddSysErr(uint8_t Level, const QString& Text)
{
    FParentField->AddSysErr(Level, Text);
}

// Also resets the parent's tested flag, not just the error list.
void TTecla3FieldAlias::ErrClear()
{
    FParentField->ErrClear();
}

int32_t TTecla3FieldAlias::ErrorCount()
{
    return FParentField->ErrorCount();
}

interfaces::TFormularzeZUV_ErrorRange TTecla3FieldAlias::ErrorRange()
{
    return FParentField->ErrorRange();
}

platform::IntfPtr<interfaces::IFormularzeZUV_Error> TTecla3FieldAlias::GetErrors(int32_t Index)
{
    return FParentField->GetErrors(Index);
}

bool TTecla3FieldAlias::IsValueError()
{
    return FParentField->IsValueError();
}

bool TTecla3FieldAlias::GetCalcLock()
{
    return FParentField->GetCalcLock();
}

void TTecla3FieldAlias::SetCalcLock(bool Value)
{
    FParentField->SetCalcLock(Value);
}

bool TTecla3FieldAlias::GetObliczeniaZablokowane()
{
    return FParentField->GetObliczeniaZablokowane();
}

void TTecla3FieldAlias::SetObliczeniaZablokowane(bool Value)
{
    FParentField->SetObliczeniaZablokowane(Value);
}

bool TTecla3FieldAlias::GetWynikowe()
{
    return FParentField->GetWynikowe();
}

void TTecla3FieldAlias::SetWynikowe(bool Value)
{
    FParentField->SetWynikowe(Value);
}

bool TTecla3FieldAlias::GetZmienioneObliczane()
{
    return FParentField->GetZmienioneObliczane();
}

void TTecla3FieldAlias::SetZmienioneObliczane(bool Value)
{
    FParentField->SetZmienioneObliczane(Value);
}

bool TTecla3FieldAlias::GetModified()
{
    return FParentField->GetModified();
}

// A TTecla3Field_ parent ignores an unchanged value or a field that is not saved. Setting true
// also marks the document modified; setting false does not unmark it.
void TTecla3FieldAlias::SetModified(bool Value)
{
    FParentField->SetModified(Value);
}

bool TTecla3FieldAlias::GetEmptyValue()
{
    return FParentField->GetEmptyValue();
}

void TTecla3FieldAlias::SetEmptyValue(bool Value)
{
    FParentField->SetEmptyValue(Value);
}

bool TTecla3FieldAlias::GetIsEmpty()
{
    return FParentField->GetIsEmpty();
}

void TTecla3FieldAlias::SetIsEmpty(bool Value)
{
    FParentField->SetIsEmpty(Value);
}

// Can be true right after false was set, because a TTecla3Field_ parent also shows zeros while it
// holds input text.
bool TTecla3FieldAlias::GetCzyZeraWidoczne()
{
    return FParentField->GetCzyZeraWidoczne();
}

void TTecla3FieldAlias::SetCzyZeraWidoczne(bool Value)
{
    FParentField->SetCzyZeraWidoczne(Value);
}

bool TTecla3FieldAlias::GetValueTest()
{
    return FParentField->GetValueTest();
}

void TTecla3FieldAlias::SetValueTest(bool Value)
{
    FParentField->SetValueTest(Value);
}

bool TTecla3FieldAlias::GetWartoscPelna()
{
    return FParentField->GetWartoscPelna();
}

void TTecla3FieldAlias::SetWartoscPelna(bool Value)
{
    FParentField->SetWartoscPelna(Value);
}

void TTecla3FieldAlias::SetIsDuplicateField(bool Value)
{
    FParentField->SetIsDuplicateField(Value);
}

bool TTecla3FieldAlias::GetIsDuplicateField()
{
    return FParentField->GetIsDuplicateField();
}

bool TTecla3FieldAlias::IsResultingField()
{
    return FParentField->IsResultingField();
}

uint16_t TTecla3FieldAlias::GetnrPola()
{
    return FParentField->GetnrPola();
}

// Renumbers the parent itself, so its other aliases change their symbols too.
void TTecla3FieldAlias::SetnrPola(uint16_t Value)
{
    FParentField->SetnrPola(Value);
}

// Resets the parent only; the alias keeps its own number, description, tab stop, order index and
// main field.
void TTecla3FieldAlias::Clear()
{
    FParentField->Clear();
}

long double TTecla3FieldAlias::CompareAsKwota(long double Value)
{
    return FParentField->CompareAsKwota(Value);
}

long double TTecla3FieldAlias::CompareAsProcent(long double Value)
{
    return FParentField->CompareAsProcent(Value);
}

// A TTecla3Field_ parent returns itself, so the caller holds the parent and not the alias.
platform::IntfPtr<interfaces::IFormularzeZUV_Value> TTecla3FieldAlias::GetFieldValue()
{
    return FParentField->GetFieldValue();
}

void TTecla3FieldAlias::SetFieldValue(interfaces::IFormularzeZUV_Value* Value)
{
    FParentField->SetFieldValue(Value);
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> TTecla3FieldAlias::AdditionalParams()
{
    return FParentField->AdditionalParams();
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> TTecla3FieldAlias::GetParametryGrafiki()
{
    return FParentField->GetParametryGrafiki();
}

void TTecla3FieldAlias::SetParametryGrafiki(interfaces::IFormularzeZUV_DataFieldAdditionalParameters* Value)
{
    FParentField->SetParametryGrafiki(Value);
}

interfaces::IRObjectPolaFormul* TTecla3FieldAlias::GetRObject()
{
    return FParentField->GetRObject();
}

void TTecla3FieldAlias::SetRObject(interfaces::IRObjectPolaFormul* Value)
{
    FParentField->SetRObject(Value);
}

QString TTecla3FieldAlias::GetHelpURL()
{
    return FParentField->GetHelpURL();
}

void TTecla3FieldAlias::SetHelpURL(const QString& Value)
{
    FParentField->SetHelpURL(Value);
}

bool TTecla3FieldAlias::HelpExists()
{
    return FParentField->HelpExists();
}

int32_t TTecla3FieldAlias::GetMaxLength()
{
    return FParentField->GetMaxLength();
}

void TTecla3FieldAlias::SetMaxLength(int32_t Value)
{
    FParentField->SetMaxLength(Value);
}

int32_t TTecla3FieldAlias::GetMaxLines()
{
    return FParentField->GetMaxLines();
}

void TTecla3FieldAlias::SetMaxLines(int32_t Value)
{
    FParentField->SetMaxLines(Value);
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> TTecla3FieldAlias::GetAdder()
{
    return FParentField->GetAdder();
}

bool TTecla3FieldAlias::IsAdder()
{
    return FParentField->IsAdder();
}

platform::IntfPtr<interfaces::IListOfTextsToChoose> TTecla3FieldAlias::GetListOfTextsToChoose(const QString& InParams)
{
    return FParentField->GetListOfTextsToChoose(InParams);
}

bool TTecla3FieldAlias::ListOfTextsToChooseExists(const QString& InParams)
{
    return FParentField->ListOfTextsToChooseExists(InParams);
}

bool TTecla3FieldAlias::SpecFunctionExists()
{
    return FParentField->SpecFunctionExists();
}

bool TTecla3FieldAlias::SpecFunctionExecute(intptr_t ParentWindowHandle)
{
    return FParentField->SpecFunctionExecute(ParentWindowHandle);
}

// This is the parent's list. When an alias serves as a main field, AddSubField, RemoveSubField and
// the destructor's removal therefore all reach the same list.
TSubFieldList* TTecla3FieldAlias::GetSubFieldList()
{
    return FParentField->GetSubFieldList();
}

platform::IntfPtr<interfaces::IFormularzeZUV_DataField> TTecla3FieldAlias::GetSubFields(int32_t Index)
{
    return FParentField->GetSubFields(Index);
}

void TTecla3FieldAlias::AddSubField(TTecla3Field* Field)
{
    FParentField->AddSubField(Field);
}

void TTecla3FieldAlias::RemoveSubField(TTecla3Field* Field)
{
    FParentField->RemoveSubField(Field);
}
bool TTecla3FieldAlias::GetConvert32To160()
{
    return FParentField->GetConvert32To160();
}

bool TTecla3FieldAlias::GetNoSave()
{
    return FParentField->GetNoSave();
}

} // namespace calc
