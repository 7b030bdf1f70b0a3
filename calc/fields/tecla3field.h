#pragma once

// The abstract base of every field of the engine (the data field, its typed classes
// and the alias field): the virtual operations all field classes share, the four
// interfaces through which the rest of the system sees a field, and what is the same
// for every field class: the field value text, the copy into and out of the
// data-exchange record and the removal of separators from the displayed text.

#include "core/base/interfacedobject.h"
#include "abi/formmodule.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/datetime.h"

#include <QString>
#include <bitset>
#include <cstdint>

namespace interfaces {
class IDataFieldRW;
}

namespace calc {

class TSubFieldList;
class TTecla3Fields;
class TTecla3Field;

// The field interface of the module contract under the engine's own name.
class ITecla3Field : public interfaces::IFormulField
{
    FZ_INTERFACE(ITecla3Field, interfaces::IFormulField)
};

// The module-facing slots of a field, a part of the field object (its count is the
// field's): each catches everything, reports a failure to the module error list and
// forwards to the field's operation of the same name. A part of its own, since the
// module contract gives several operations the names of the engine's ones with other
// types.
class TTecla3FieldModuleSlots final : public ITecla3Field
{
public:
    explicit TTecla3FieldModuleSlots(TTecla3Field& Field) noexcept : FField(Field) { }
    ~TTecla3FieldModuleSlots() = default;
    TTecla3FieldModuleSlots(const TTecla3FieldModuleSlots&) = delete;
    TTecla3FieldModuleSlots& operator=(const TTecla3FieldModuleSlots&) = delete;

    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override;
    int32_t _AddRef() noexcept override;
    int32_t _Release() noexcept override;
    interfaces::TWideStr Caption() noexcept final;
    void Clear() noexcept final;
    int32_t ErrorCount() noexcept final;
    interfaces::TWideStr GetAsString() noexcept final;
    bool GetCalcLock() noexcept final;
    interfaces::TWideStr GetHelpURL() noexcept final;
    interfaces::TWideStr GetInputText() noexcept final;
    interfaces::TWideStr GetOutputText() noexcept final;
    bool GetIsEmpty() noexcept final;
    interfaces::TWideStr GetNotes() noexcept final;
    bool HelpExists() noexcept final;
    bool IsAdder() noexcept final;
    bool IsResultingField() noexcept final;
    bool ListOfTextsToChooseExists(const char16_t* InParams) noexcept final;
    int32_t OrderIndex() noexcept final;
    void SetAsString(const char16_t* Value) noexcept final;
    void SetCalcLock(bool Value) noexcept final;
    void SetHelpURL(const char16_t* Value) noexcept final;
    void SetInputText(const char16_t* Value) noexcept final;
    void SetOutputText(const char16_t* Value) noexcept final;
    void SetIsEmpty(bool Value) noexcept final;
    void SetNotes(const char16_t* Value) noexcept final;
    bool SpecFunctionExecute(intptr_t ParentWindowHandle) noexcept final;
    bool SpecFunctionExists() noexcept final;
    int32_t SubFieldCount(bool AsReal) noexcept final;
    interfaces::TWideStr Symbol() noexcept final;
    interfaces::TWideStr SymbolAbsolute() noexcept final;
    bool DoTabStop() noexcept final;
    bool DoNoEdit() noexcept final;
    bool Visible() noexcept final;
    interfaces::TWideStr UserSymbol() noexcept final;
    interfaces::TWideStr GetValueAsText() noexcept final;
    void SetValueAsText(const char16_t* Value) noexcept final;
    bool GetModified() noexcept final;
    void SetModified(bool Value) noexcept final;

private:
    template <class R, class F>
    R Guarded(const char* slot, R fallback, F&& body) noexcept;
    TTecla3Field& FField;
};

// A set of bit numbers 0..255.
using TBitsValue = std::bitset<256>;

// The kinds of field errors (how grave, and whether the system recorded them).
enum TRodzajBledu : uint8_t {
    rb_brak,
    rb_informacja,
    rb_blad0,
    rb_blad1,
    rb_blad2,
    rb_BladSysLow,
    rb_BladSysMid,
    rb_BladSysHigh,
    rb_bladProgramisty,
};

// The parsed form of a field value text.
struct TFieldSetAsStringRec
{
    QString t; // value text, from V=
    QString it; // input text, from I= or IT
    QString ot; // displayed text, from O= or OT
    QString n; // the name of the item being read
    bool jestO = false;
    bool jestI = false;
    bool jestT = false;
    QString Notes; // from N=
    bool CalcLock = false;
};

// Reads a field value text into Rec (cleared first): comma-text items, each named by
// the part before its first "=".
void ParseFieldValueText(QStringView Text, TFieldSetAsStringRec& Rec);

// Calling an operation a field class leaves without a body.
[[noreturn]] void RaiseAbstractError();

class TTecla3Field : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataField,
                                                 interfaces::IFormularzeZUV_Value>
{
public:
    // Document may be null (a field without a document, an alias).
    explicit TTecla3Field(TTecla3Fields* Document);
    ~TTecla3Field() override;

    // --- Virtual operations, in slot order ---------------------------------------------
    virtual TBitsValue GetAsBits();
    virtual bool GetAsBool();
    virtual platform::TDateTime GetAsData();
    virtual long double GetAsKwota();
    virtual int64_t GetAsNumer();
    virtual long double GetAsProcent();
    virtual QString GetAsTekst();
    QString GetValueAsText() override = 0;
    virtual bool GetJestTekstWyswietlany() = 0;
    bool GetModified() override = 0;
    void SetModified(bool Value) override = 0;
    virtual void SetAsBits(const TBitsValue& Value);
    // The base typed setters record a programming error and change nothing.
    virtual void SetAsBool(bool Value);
    virtual void SetAsData(platform::TDateTime Value);
    virtual void SetAsKwota(long double Value);
    virtual void SetAsNumer(int64_t Value);
    virtual void SetAsProcent(long double Value);
    virtual void SetAsTekst(const QString& Value);
    void SetValueAsText(const QString& Value) override;
    virtual void SetJestTekstWyswietlany(bool Value) = 0;
    virtual void SetIsDuplicateField(bool Value) = 0;
    virtual bool GetIsDuplicateField() = 0;
    // Raises the abstract-call error here; data fields give it an empty body.
    virtual void ReservedHook(intptr_t Arg);
    virtual bool GetConvert32To160();
    virtual bool GetNoSave();
    virtual QString GetAsWzor() = 0;
    QString GetHelpURL() override = 0;
    virtual bool GetHide() = 0;
    virtual int32_t GetKolPorIndex() = 0;
    virtual int32_t GetMaxLines() = 0;
    virtual bool GetNoEdit() = 0;
    virtual QString GetOpisPola() = 0;
    virtual platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> GetParametryGrafiki() = 0;
    virtual TTecla3Field* GetPoleGlowne() = 0;
    virtual TSubFieldList* GetSubFieldList() = 0;
    virtual bool GetTabStop() = 0;
    virtual bool GetValueTest() = 0;
    virtual bool GetWartoscPelna() = 0;
    virtual void SetAsWzor(const QString& Value) = 0;
    void SetHelpURL(const QString& Value) override = 0;
    virtual void SetHide(bool Value) = 0;
    virtual void SetKolPorIndex(int32_t Value) = 0;
    virtual void SetMaxLines(int32_t Value) = 0;
    virtual void SetNoEdit(bool Value) = 0;
    virtual void SetOpisPola(const QString& Value) = 0;
    virtual void SetParametryGrafiki(interfaces::IFormularzeZUV_DataFieldAdditionalParameters* Value) = 0;
    virtual void SetPoleGlowne(TTecla3Field* Value) = 0;
    virtual void SetTabStop(bool Value) = 0;
    virtual void SetValueTest(bool Value) = 0;
    virtual void SetWartoscPelna(bool Value) = 0;
    virtual void AddErr(TRodzajBledu Kind, const QString& Text) = 0;
    // Raises the abstract-call error here (aliases); data fields implement it.
    virtual void RemoveErr(TRodzajBledu Kind);
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> AdditionalParams() override = 0;
    virtual void AddSubField(TTecla3Field* Field) = 0;
    virtual void AddSysErr(uint8_t Level, const QString& Text) = 0;
    // Raises the abstract-call error here (aliases); data fields implement it.
    virtual void RemoveSysErr(uint8_t Level);
    QString Caption() override = 0;
    void Clear() override = 0;
    virtual long double CompareAsKwota(long double Value) = 0;
    virtual long double CompareAsProcent(long double Value) = 0;
    virtual void ErrClear() = 0;
    int32_t ErrorCount() override = 0;
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override = 0;
    // The field value text.
    QString GetAsString() override;
    platform::IntfPtr<interfaces::IDataFieldRW> GetAsDataRW(interfaces::IDataFieldRW* Record) override;
    bool GetCalcLock() override = 0;
    virtual bool GetCzyZeraWidoczne() = 0;
    bool GetEmptyValue() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t Index) override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override = 0;
    QString GetInputText() override = 0;
    QString GetInvalidTextValue() override = 0;
    bool GetIsEmpty() override = 0;
    bool IsNull() override = 0;
    platform::IntfPtr<interfaces::IListOfTextsToChoose> GetListOfTextsToChoose(const QString& InParams) override = 0;
    int32_t GetMaxLength() override = 0;
    QString GetNotes() override = 0;
    virtual uint16_t GetnrPola() = 0;
    virtual QString GetNrPolaUzytkownika() = 0;
    virtual bool GetObliczeniaZablokowane() = 0;
    virtual bool GetWynikowe() = 0;
    // Raises the abstract-call error here (aliases); data fields implement it.
    virtual bool GetObliczone();
    virtual bool GetZmienioneObliczane() = 0;
    virtual interfaces::IRObjectPolaFormul* GetRObject() = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetSubFields(int32_t Index) override = 0;
    virtual QString GetTekstWyswietlany() = 0;
    QString GetTextValue() override = 0;
    bool HelpExists() override = 0;
    bool IsAdder() override = 0;
    bool IsResultingField() override = 0;
    bool IsValueError() override = 0;
    bool ListOfTextsToChooseExists(const QString& InParams) override = 0;
    int32_t OrderIndex() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetFirstDataField() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetLastDataField() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetNextDataField() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetPrevDataField() override = 0;
    bool IsSubfield(interfaces::IFormularzeZUV_DataField* Field) override = 0;
    QString GetOutputText() override = 0;
    void SetOutputText(const QString& Value) override = 0;
    bool IsOutputText() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> ParentField() override = 0;
    virtual void RemoveSubField(TTecla3Field* Field) = 0;
    // The field value text reader (Clear first).
    void SetAsString(const QString& Value) override;
    // The data-exchange reader (no Clear first).
    void SetAsDataRW(interfaces::IDataFieldRW* Record) override;
    // Takes a field value text unless the field is locked or has an input text; keeps
    // the old text when the new one leaves the field null.
    virtual void AddAsString(const QString& Value);
    void SetCalcLock(bool Value) override = 0;
    virtual void SetCzyZeraWidoczne(bool Value) = 0;
    void SetEmptyValue(bool Value) override = 0;
    void SetFieldValue(interfaces::IFormularzeZUV_Value* Value) override = 0;
    void SetInputText(const QString& Value) override = 0;
    void SetInvalidTextValue(const QString& Value) override = 0;
    void SetIsEmpty(bool Value) override = 0;
    virtual void SetMaxLength(int32_t Value) = 0;
    void SetNotes(const QString& Value) override = 0;
    virtual void SetnrPola(uint16_t Value) = 0;
    virtual void SetNrPolaUzytkownika(const QString& Value) = 0;
    virtual void SetObliczeniaZablokowane(bool Value) = 0;
    virtual void SetWynikowe(bool Value) = 0;
    // Raises the abstract-call error here (aliases); data fields implement it.
    virtual void SetObliczone(bool Value);
    virtual void SetZmienioneObliczane(bool Value) = 0;
    virtual void SetRObject(interfaces::IRObjectPolaFormul* Value) = 0;
    virtual void SetTekstWyswietlany(const QString& Value) = 0;
    void SetTextValue(const QString& Value) override = 0;
    bool SpecFunctionExecute(intptr_t ParentWindowHandle) override = 0;
    bool SpecFunctionExists() override = 0;
    int32_t SubFieldCount(bool AsReal) override = 0;
    QString Symbol() override = 0;
    QString SymbolAbsolute() override = 0;
    virtual int32_t TabStopIndex() = 0;
    virtual bool Test() = 0;
    QString UserSymbol() override = 0;
    interfaces::TFormularzeZUV_ValueType ValueType() override = 0;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> DefaultDataLink() override;
    // Whether the default data link was made (DefaultDataLink makes it on request).
    bool HasDefaultDataLink() const { return FDataLink != nullptr; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> FormularzeZUV_Doc() override;

    // --- Non-virtual operations --------------------------------------------------------
    bool DoTabStop() override { return GetTabStop(); }
    bool DoNoEdit() override { return GetNoEdit(); }
    bool Visible() override { return !GetHide(); }
    void OutputTextClear() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override { return this; }
    bool GetRemoveSeparatorsInOutputText() override { return FRemoveSeparatorsInOutputText; }
    void SetRemoveSeparatorsInOutputText(bool Value) { FRemoveSeparatorsInOutputText = Value; }
    // The settings object's bylZapisWyniku; false without one.
    bool GetBylZapisWyniku();
    void SetBylZapisWyniku(bool Value);
    bool GetBylZapisWynikuWFormatujPole() const { return FBylZapisWynikuWFormatujPole; }
    void SetBylZapisWynikuWFormatujPole(bool Value) { FBylZapisWynikuWFormatujPole = Value; }
    // Tested in the current calculation run.
    virtual bool GetPrzetestowane() const = 0;
    virtual void SetPrzetestowane(bool Value) = 0;
    bool GetCreatedInCode() const { return FCreatedInCode; }
    void SetCreatedInCode(bool Value) { FCreatedInCode = Value; }
    bool GetNiePokazujBleduPola() const { return FNiePokazujBleduPola; }
    void SetNiePokazujBleduPola(bool Value) { FNiePokazujBleduPola = Value; }
    void SetNoSave(bool Value) { FNoSave = Value; }
    bool GetNoUpperCase() const { return FNoUpperCase; }
    void SetNoUpperCase(bool Value) { FNoUpperCase = Value; }
    // The document's internal format, or U+00B7, U+00A0, "~" and "yyyy-MM-dd".
    QChar InternalDecimalSeparator();
    QChar InternalThousandSeparator();
    QChar InternalDateSeparator();
    QString InternalShortDateFormat();
    // Removes the separators of the value type from a formatted displayed text.
    void ApplyOutputTextSeparators();
    // The field as a module sees it (GetField of the call-back object); counted with
    // the field.
    ITecla3Field* AsTecla3Field() noexcept { return &FModuleSlots; }
    // The document this field belongs to (null for an alias and a field without one).
    TTecla3Fields* Tecla3Fields() const { return FTecla3Fields; }

protected:
    // A typed write reads these two only when the field becomes modified; what it
    // reads every time lies with the data field's value state.
    TTecla3Fields* FTecla3Fields = nullptr;
    bool FNoSave = false;
    // Set while a stored input text is restored, so that typed classes take the
    // stored value and input as they are.
    bool FLockTekst = false;
    bool FRemoveSeparatorsInOutputText = false;
    bool FLockInputCalc = false;
    bool FNiePokazujBleduPola = false;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> FDataLink;
    bool FNoUpperCase = false;
    bool FCreatedInCode = false;
    bool FBylZapisWynikuWFormatujPole = false;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> FParametryGrafiki;

private:
    void ApplyFieldValueText(const TFieldSetAsStringRec& Rec);
    TTecla3FieldModuleSlots FModuleSlots{*this};
    // The value text last read or written; GetAsString compares, so it is never stale.
    QString FValueText;
};

} // namespace calc
