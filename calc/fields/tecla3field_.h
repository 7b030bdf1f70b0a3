#pragma once

// The data field of the engine: everything a field of a filled form has whatever its
// value type (number and symbols, errors, sub-fields and main field, input, displayed
// and output texts, note, calculation lock and flags, choice list, special function,
// place in the movement order). The typed classes derive from it and add the value:
// they implement GetTextValue, SetTextValue, Test and ValueType.

#include "calc/fields/tecla3field.h"
#include "calc/fields/tecla3fields.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace calc {

// One recorded error: its kind, the level of a system error (0 for other errors) and
// its text.
struct TFieldError
{
    TRodzajBledu ranga = rb_brak;
    uint8_t rbSys = 0;
    QString tx;
};

using TFieldErrors = std::vector<TFieldError>;

// The error range of a kind (er_none for kinds outside the enumeration).
interfaces::TFormularzeZUV_ErrorRange ErrorRangeOf(TRodzajBledu Kind);

// The sub-fields of a main field in the order they were added, without duplicates.
// Holds no references: a sub-field leaves the list when it goes.
class TSubFieldList
{
public:
    int32_t Count() const { return int32_t(FItems.size()); }
    TTecla3Field* Items(int32_t Index) const;
    bool Contains(const TTecla3Field* Field) const;
    void Add(TTecla3Field* Field);
    void Remove(const TTecla3Field* Field);

private:
    std::vector<TTecla3Field*> FItems;
};

class TTecla3Field_ : public TTecla3Field
{
public:
    explicit TTecla3Field_(TTecla3Fields* Document);
    ~TTecla3Field_() override;

    // --- Texts -------------------------------------------------------------------------
    QString GetValueAsText() override { return GetAsTekst(); }
    bool GetJestTekstWyswietlany() override { return FJestTekstWyswietlany; }
    void SetJestTekstWyswietlany(bool Value) override { FJestTekstWyswietlany = Value; }
    QString GetInputText() override { return Texts().InputText; }
    // Typed classes extend it: marks modified, clears the displayed text, drops the
    // adder, ends the empty state.
    void SetInputText(const QString& Value) override;
    QString GetTekstWyswietlany() override { return Texts().TekstWyswietlany; }
    // Also gives the text to the other duplicate fields of the same user symbol.
    void SetTekstWyswietlany(const QString& Value) override;
    // Upper-cased for a text field of a document with upper-case output, unless the
    // field is exempt or calculation-locked.
    QString GetOutputText() override;
    void SetOutputText(const QString& Value) override { SetTekstWyswietlany(Value); }
    bool IsOutputText() override { return FJestTekstWyswietlany; }
    QString GetInvalidTextValue() override { return Texts().BlednyTekst; }
    void SetInvalidTextValue(const QString& Value) override { EditTexts().BlednyTekst = Value; }
    QString GetNotes() override;
    void SetNotes(const QString& Value) override;
    QString GetAsWzor() override { return FAsWzor; }
    void SetAsWzor(const QString& Value) override { FAsWzor = Value; }
    QString GetHelpURL() override { return FHelpURL; }
    void SetHelpURL(const QString& Value) override { FHelpURL = Value; }
    bool HelpExists() override { return !FHelpURL.isEmpty(); }
    QString GetOpisPola() override { return FOpisPola; }
    void SetOpisPola(const QString& Value) override { FOpisPola = Value; }
    QString Caption() override { return GetOpisPola(); }
    // The parser's message of the last failed formula typed into the field.
    QString ErrorText() const { return Texts().ErrorText; }
    void SetErrorText(const QString& Value) { EditTexts().ErrorText = Value; }

    // --- State -------------------------------------------------------------------------
    void Clear() override;
    bool GetEmptyValue() override { return FEmptyValue; }
    void SetEmptyValue(bool Value) override;
    bool GetIsEmpty() override { return FEmptyValue; }
    void SetIsEmpty(bool Value) override { FEmptyValue = Value; }
    bool IsNull() override { return true; }
    bool GetModified() override { return !FNoSave && FModified; }
    void SetModified(bool Value) override
    {
        if (Value == FModified || FNoSave)
            return;
        FModified = Value;
        if (Value && FTecla3Fields)
            FTecla3Fields->SetCallBackModified(true);
    }
    bool GetCalcLock() override { return GetObliczeniaZablokowane(); }
    void SetCalcLock(bool Value) override { SetObliczeniaZablokowane(Value); }
    bool GetObliczeniaZablokowane() override { return FObliczeniaZablokowane; }
    void SetObliczeniaZablokowane(bool Value) override { FObliczeniaZablokowane = Value; }
    bool GetWynikowe() override { return FWynikowe; }
    void SetWynikowe(bool Value) override { FWynikowe = Value; }
    bool IsResultingField() override { return GetWynikowe(); }
    bool GetObliczone() override { return FObliczone; }
    void SetObliczone(bool Value) override { FObliczone = Value; }
    bool GetZmienioneObliczane() override { return FZmienioneObliczane; }
    void SetZmienioneObliczane(bool Value) override { FZmienioneObliczane = Value; }
    bool GetCzyZeraWidoczne() override { return FCzyZeraWidoczne || HasInputText(); }
    void SetCzyZeraWidoczne(bool Value) override;
    bool GetHide() override { return FHide; }
    void SetHide(bool Value) override { FHide = Value; }
    bool GetNoEdit() override { return FNoEdit; }
    void SetNoEdit(bool Value) override;
    bool GetTabStop() override { return FTabStop; }
    void SetTabStop(bool Value) override;
    bool GetValueTest() override { return FValueTest; }
    void SetValueTest(bool Value) override { FValueTest = Value; }
    bool GetWartoscPelna() override { return FWartoscPelna; }
    void SetWartoscPelna(bool Value) override;
    int32_t GetKolPorIndex() override { return FKolPorIndex; }
    void SetKolPorIndex(int32_t Value) override { FKolPorIndex = Value; }
    int32_t OrderIndex() override { return GetKolPorIndex(); }
    int32_t TabStopIndex() override { return GetKolPorIndex(); }
    int32_t GetMaxLength() override { return FMaxLength; }
    void SetMaxLength(int32_t Value) override { FMaxLength = Value; }
    int32_t GetMaxLines() override { return FMaxLines; }
    void SetMaxLines(int32_t Value) override { FMaxLines = Value; }
    interfaces::IRObjectPolaFormul* GetRObject() override { return FRObject.Get(); }
    void SetRObject(interfaces::IRObjectPolaFormul* Value) override { FRObject = Value; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> GetParametryGrafiki() override
    {
        return FParametryGrafiki;
    }
    void SetParametryGrafiki(interfaces::IFormularzeZUV_DataFieldAdditionalParameters* Value) override
    {
        FParametryGrafiki = Value;
    }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> AdditionalParams() override;
    void ReservedHook(intptr_t) override { }

    // --- Number and symbols ------------------------------------------------------------
    uint16_t GetnrPola() override { return FnrPola; }
    void SetnrPola(uint16_t Value) override;
    uint16_t Podnumer() const { return FPodnumer; }
    void SetPodnumer(uint16_t Value);
    // The number, then "_" and the sub-field number when that is not 0: 12, 12_3.
    QString Symbol() override { return FSymbol; }
    QString SymbolAbsolute() override { return Symbol(); }
    // The printed number, else the symbol.
    QString GetNrPolaUzytkownika() override;
    void SetNrPolaUzytkownika(const QString& Value) override { FNrPolaUzytkownika = Value; }
    QString UserSymbol() override { return GetNrPolaUzytkownika(); }
    long double CompareAsKwota(long double Value) override;
    long double CompareAsProcent(long double Value) override;

    // --- Values ------------------------------------------------------------------------
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override { return this; }
    void SetFieldValue(interfaces::IFormularzeZUV_Value*) override { }
    bool IsValueError() override;

    void SetIsDuplicateField(bool Value) override { FIsDuplicateField = Value; }
    bool GetIsDuplicateField() override { return FIsDuplicateField; }
    bool GetPrzetestowane() const override { return FPrzetestowane; }
    void SetPrzetestowane(bool Value) override { FPrzetestowane = Value; }
    // --- Errors ------------------------------------------------------------------------
    // The same text again replaces the kind of the recorded error.
    void AddErr(TRodzajBledu Kind, const QString& Text) override;
    // Level 1 and 2: rb_BladSysHigh, 3: rb_BladSysMid, 4: rb_BladSysLow; others
    // nothing. Only 2 to 4 while the call-back object suppresses mismatch errors.
    void AddSysErr(uint8_t Level, const QString& Text) override;
    void RemoveErr(TRodzajBledu Kind) override;
    void RemoveSysErr(uint8_t Level) override;
    // Also clears the note of the value state's texts when they are all null.
    void ErrClear() override
    {
        if (FTextsSet) {
            FTexts.Err.clear();
            FTextsSet = !(FTexts.BlednyTekst.isNull() && FTexts.ErrorText.isNull() && FTexts.InputText.isNull()
                          && FTexts.TekstWyswietlany.isNull());
        }
        FPrzetestowane = false;
    }
    int32_t ErrorCount() override { return ErrCount(); }
    int32_t ErrCount() const { return int32_t(FTexts.Err.size()); }
    // A copy of an error; an empty record outside the list.
    TFieldError GetErrs(int32_t Index) const;
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t Index) override;
    // Errors are recorded only through AddErr and AddSysErr.
    void SetErrors(int32_t, interfaces::IFormularzeZUV_Error*) { }

    // --- Sub-fields and the main field ---------------------------------------------------
    void AddSubField(TTecla3Field* Field) override;
    void RemoveSubField(TTecla3Field* Field) override;
    TSubFieldList* GetSubFieldList() override { return &FSubFieldList; }
    TTecla3Field* GetPoleGlowne() override { return FPoleGlowne.Get(); }
    void SetPoleGlowne(TTecla3Field* Value) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> ParentField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetSubFields(int32_t Index) override;
    int32_t SubFieldCount(bool AsReal) override;
    bool IsSubfield(interfaces::IFormularzeZUV_DataField* Field) override;

    // --- Formulas ------------------------------------------------------------------------
    bool IsAdder() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override;
    // Evaluates a formula typed into the field with the shared parser; answers the
    // parser's error code (0 when it succeeded).
    int32_t ObliczWzor(const QString& Formula, long double& Result, QString& ErrorText);

    // --- Choice list and special function ----------------------------------------------
    platform::IntfPtr<interfaces::IListOfTextsToChoose> GetListOfTextsToChoose(const QString& InParams) override;
    bool ListOfTextsToChooseExists(const QString& InParams) override;
    bool SpecFunctionExists() override;
    bool SpecFunctionExecute(intptr_t ParentWindowHandle) override;

    // --- Movement ------------------------------------------------------------------------
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetFirstDataField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetLastDataField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetNextDataField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetPrevDataField() override;

protected:
    // The texts and errors of the value state: the text typed in (input), the invalid
    // text, the parser's message, the displayed text, and the recorded errors.
    struct TValueTexts
    {
        QString BlednyTekst;
        QString ErrorText;
        QString InputText;
        QString TekstWyswietlany;
        TFieldErrors Err;
    };
    const TValueTexts& Texts() const { return FTexts; }
    // Every change goes through here: it notes that a text or an error may be set.
    TValueTexts& EditTexts()
    {
        FTextsSet = true;
        return FTexts;
    }
    // A typed write's step: the invalid, message and displayed texts forgotten
    // (ErrClear then clears the note when nothing is left). Nothing to look at while
    // the note is clear.
    void ForgetValueTexts()
    {
        if (!FTextsSet)
            return;
        FTexts.BlednyTekst.clear();
        FTexts.ErrorText.clear();
        FTexts.TekstWyswietlany.clear();
    }
    // Input text is held (what the zero rule and the typed setters ask every time).
    bool HasInputText() const { return FTextsSet && !FTexts.InputText.isEmpty(); }
    void ClearInputText()
    {
        if (FTextsSet)
            FTexts.InputText.clear();
    }

    void UpdateSymbol();
    // The field number for the module: the symbol read as a number, 0 for a sub-field.
    uint16_t ModuleFieldNumber();
    // The module's choice table of the field.
    QString ModuleChoiceTable(uint16_t Number);

    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> FAdder;
    QString FAsWzor;
    QString FHelpURL;
    bool FHide = false;
    bool FNoEdit = false;
    bool FTabStop = false;
    int32_t FKolPorIndex = 0;
    int32_t FMaxLength = 0;
    int32_t FMaxLines = 0;
    uint16_t FnrPola = 0;
    uint16_t FPodnumer = 0;
    QString FSymbol; // kept with the numbers: notes and lists ask for it on every access
    QString FNrPolaUzytkownika;
    bool FWynikowe = false;
    bool FObliczone = false;
    QString FOpisPola;
    platform::IntfPtr<TTecla3Field> FPoleGlowne;
    platform::IntfPtr<interfaces::IRObjectPolaFormul> FRObject;
    TSubFieldList FSubFieldList;
    bool FValueTest = false;
    void* FFieldAccess = nullptr;
    QString FNotes; // the note of a field without a document

private:
    // The value state, last and next to the typed classes' own value. A typed write
    // looks at the texts and errors only while FTextsSet says one may be set; what it
    // reads and sets every time lies on two cache lines: the document, the duplicate,
    // tested and texts flags at the end of one, the other flags opening the next, which
    // the typed classes' value follows (a read of an amount reaches that line only).
    // The constructor checks this layout.
    TValueTexts FTexts;

protected:
    // The document once more (FTecla3Fields lies on the object's first line): every
    // typed write asks it how zeros are shown.
    TTecla3Fields* FValueDocument;
    bool FIsDuplicateField = false;
    bool FPrzetestowane = false;

private:
    // Clear: the four texts are null and there are no errors. Set by every changing
    // access; cleared only where a write has forgotten them all.
    bool FTextsSet = false;

protected:
    alignas(64) bool FCzyZeraWidoczne = false;
    bool FEmptyValue = true;
    bool FJestTekstWyswietlany = false;
    bool FModified = false;
    bool FObliczeniaZablokowane = false;
    bool FZmienioneObliczane = false;
    bool FWartoscPelna = false;
};

} // namespace calc
