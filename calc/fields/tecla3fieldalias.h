/*
 * Gives one data field several places on a form without copying its value. What this class stores
 * is placement, its printed texts, its tested mark and its number; it has no member for a value,
 * an error or an input text, so those can only live in the parent. Inline setters store straight
 * into the alias's own members and call nothing else, while the forwarding group works on the
 * parent and is therefore felt by every appearance of the field. NewTypedAlias builds an alias in
 * two steps, constructor first and number second, and typed aliases reach the parent's typed value
 * through ParentDataField().
 */
#pragma once

// A further appearance of a data field on the form: it keeps its own placement
// (description, printed number, hiding, editability, tab stop, order index, main
// field) and passes everything about the value, the texts, the errors and the state
// to the field it stands for, its parent. Its symbol is the parent's with "~" and the
// appearance number (12~1).

#include "calc/fields/tecla3field.h"

#include <QString>
#include <cstdint>

namespace calc {

class TTecla3FieldAlias : public TTecla3Field
{
public:
    // Parent is required; the alias must not outlive it. The base class's document
    // stays null: the alias keeps its own.
    TTecla3FieldAlias(TTecla3Fields* Document, TTecla3Field* Parent);
    // Has to stay virtual through the base: NewTypedAlias hands out the typed kinds as plain
    // TTecla3FieldAlias pointers.
    ~TTecla3FieldAlias() override;

    // The field this alias stands for, lent as a plain pointer with no reference added for the
    // caller. It is not the same as ParentField(), which is about the main field. The percent and
    // switch-group aliases query this pointer for the typed value interface on each access.
    TTecla3Field* ParentDataField() const { return FParentField.Get(); }
    uint16_t AliasNum() const { return FAliasNum; }
    // NewTypedAlias calls this right after construction; until then the number is 0. The number is
    // part of the symbol, so it has to be set before anything is looked up or stored under that
    // symbol. Duplicate numbers under one parent are not checked here.
    void SetAliasNum(uint16_t Value) { FAliasNum = Value; }
    // Code that needs the document of an alias has to ask here, because the base class's own
    // document pointer is null on an alias. The pointer is lent and may be null if the constructor
    // was given none.
    TTecla3Fields* AliasDocument() const { return FTecla3Fields; }

    // --- Own behaviour -----------------------------------------------------------------
    QString Symbol() override;
    QString SymbolAbsolute() override;
    // Goes through the virtual getter, so the printed number and the user symbol cannot drift
    // apart; a subclass that overrides the getter changes both.
    QString UserSymbol() override { return GetNrPolaUzytkownika(); }
    QString GetNrPolaUzytkownika() override;
    // Changes the number printed at this appearance only; the parent keeps its own. No check for
    // duplicates is made and the document is not marked as modified here.
    void SetNrPolaUzytkownika(const QString& Value) override { FNrPolaUzytkownika = Value; }
    QString GetOpisPola() override;
    void SetOpisPola(const QString& Value) override { FOpisPola = Value; }
    // The caption is the description of this appearance, so SetOpisPola changes it as well.
    QString Caption() override { return GetOpisPola(); }
    bool GetHide() override { return FHide; }
    // Stores the flag and nothing more, so one appearance can be hidden while the parent stays
    // visible, or the other way round.
    void SetHide(bool Value) override { FHide = Value; }
    bool GetNoEdit() override { return FNoEdit; }
    void SetNoEdit(bool Value) override { FNoEdit = Value; }
    bool GetTabStop() override;
    void SetTabStop(bool Value) override;
    int32_t GetKolPorIndex() override;
    // Stores the index without telling any list, so an order built from earlier values does not
    // follow by itself.
    void SetKolPorIndex(int32_t Value) override { FKolPorIndex = Value; }
    // Same value as GetKolPorIndex(), read through the virtual call.
    int32_t OrderIndex() override { return GetKolPorIndex(); }
    int32_t TabStopIndex() override;
    TTecla3Field* GetPoleGlowne() override;
    void SetPoleGlowne(TTecla3Field* Value) override;
    // The own main field only.
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> ParentField() override;
    // Ignores its argument and denies being a part of any field, even of the main field set with
    // SetPoleGlowne. A caller that collects parts by this test therefore does not count one value
    // twice, once for the field and once for its alias.
    bool IsSubfield(interfaces::IFormularzeZUV_DataField*) override { return false; }
    // 0 unless AsReal, then the parent's count.
    int32_t SubFieldCount(bool AsReal) override;
    void SetValueAsText(const QString& Value) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetFirstDataField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetLastDataField() override;
    // Unlike the data field, never a field with the same index.
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetNextDataField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetPrevDataField() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> DefaultDataLink() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> FormularzeZUV_Doc() override;

    // --- Passed on to the parent -------------------------------------------------------
    TBitsValue GetAsBits() override;
    bool GetAsBool() override;
    platform::TDateTime GetAsData() override;
    long double GetAsKwota() override;
    int64_t GetAsNumer() override;
    long double GetAsProcent() override;
    QString GetAsTekst() override;
    QString GetAsWzor() override;
    void SetAsBits(const TBitsValue& Value) override;
    void SetAsBool(bool Value) override;
    void SetAsData(platform::TDateTime Value) override;
    void SetAsKwota(long double Value) override;
    void SetAsNumer(int64_t Value) override;
    void SetAsProcent(long double Value) override;
    void SetAsTekst(const QString& Value) override;
    void SetAsWzor(const QString& Value) override;
    QString GetValueAsText() override;
    QString GetTextValue() override;
    void SetTextValue(const QString& Value) override;
    interfaces::TFormularzeZUV_ValueType ValueType() override;
    bool IsNull() override;
    // Because the parent runs the test, a message such as the length error of TTekstField::Test
    // carries the parent's UserSymbol(), not the number printed at this appearance.
    bool Test() override;

    QString GetInputText() override;
    void SetInputText(const QString& Value) override;
    QString GetOutputText() override;
    void SetOutputText(const QString& Value) override;
    bool IsOutputText() override;
    QString GetTekstWyswietlany() override;
    void SetTekstWyswietlany(const QString& Value) override;
    bool GetJestTekstWyswietlany() override;
    void SetJestTekstWyswietlany(bool Value) override;
    QString GetInvalidTextValue() override;
    void SetInvalidTextValue(const QString& Value) override;
    QString GetNotes() override;
    void SetNotes(const QString& Value) override;

    void AddErr(TRodzajBledu Kind, const QString& Text) override;
    void AddSysErr(uint8_t Level, const QString& Text) override;
    // There is one error list per value, so clearing it here clears it for the parent too.
    void ErrClear() override;
    int32_t ErrorCount() override;
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t Index) override;
    bool IsValueError() override;

    bool GetCalcLock() override;
    void SetCalcLock(bool Value) override;
    bool GetObliczeniaZablokowane() override;
    void SetObliczeniaZablokowane(bool Value) override;
    bool GetWynikowe() override;
    void SetWynikowe(bool Value) override;
    bool GetZmienioneObliczane() override;
    void SetZmienioneObliczane(bool Value) override;
    bool GetModified() override;
    void SetModified(bool Value) override;
    bool GetEmptyValue() override;
    void SetEmptyValue(bool Value) override;
    bool GetIsEmpty() override;
    void SetIsEmpty(bool Value) override;
    bool GetCzyZeraWidoczne() override;
    void SetCzyZeraWidoczne(bool Value) override;
    bool GetValueTest() override;
    void SetValueTest(bool Value) override;
    bool GetWartoscPelna() override;
    void SetWartoscPelna(bool Value) override;
    void SetIsDuplicateField(bool Value) override;
    bool GetIsDuplicateField() override;
    // The alias's own: a calculation run tests it apart from its parent.
    bool GetPrzetestowane() const override { return FPrzetestowane; }
    // Marks this appearance alone. A run that resets or sets the mark has to visit the alias and
    // its parent separately.
    void SetPrzetestowane(bool Value) override { FPrzetestowane = Value; }
    bool IsResultingField() override;
    // The value text of an alias follows its parent's rules.
    bool GetConvert32To160() override;
    bool GetNoSave() override;

    // The field number that the module knows, not to be confused with AliasNum(), which only tells
    // appearances apart.
    uint16_t GetnrPola() override;
    void SetnrPola(uint16_t Value) override;
    // Empties the shared value, not just this appearance.
    void Clear() override;
    long double CompareAsKwota(long double Value) override;
    long double CompareAsProcent(long double Value) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override;
    void SetFieldValue(interfaces::IFormularzeZUV_Value* Value) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> AdditionalParams() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> GetParametryGrafiki() override;
    void SetParametryGrafiki(interfaces::IFormularzeZUV_DataFieldAdditionalParameters* Value) override;
    // Lent, and may be null: TTekstField and the typed field base both check it before use and
    // fall back to defaults.
    interfaces::IRObjectPolaFormul* GetRObject() override;
    void SetRObject(interfaces::IRObjectPolaFormul* Value) override;
    QString GetHelpURL() override;
    void SetHelpURL(const QString& Value) override;
    bool HelpExists() override;
    int32_t GetMaxLength() override;
    void SetMaxLength(int32_t Value) override;
    int32_t GetMaxLines() override;
    void SetMaxLines(int32_t Value) override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override;
    bool IsAdder() override;
    platform::IntfPtr<interfaces::IListOfTextsToChoose> GetListOfTextsToChoose(const QString& InParams) override;
    bool ListOfTextsToChooseExists(const QString& InParams) override;
    bool SpecFunctionExists() override;
    bool SpecFunctionExecute(intptr_t ParentWindowHandle) override;
    TSubFieldList* GetSubFieldList() override;
    // The index counts in the parent's list, while SubFieldCount(false) gives 0 on an alias. A
    // loop over the parts therefore has to take its bound from SubFieldCount(true).
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetSubFields(int32_t Index) override;
    void AddSubField(TTecla3Field* Field) override;
    void RemoveSubField(TTecla3Field* Field) override;

private:
    // Plain pointer that is not owned, so the document has to live longer than the alias.
    TTecla3Fields* FTecla3Fields = nullptr;
    bool FPrzetestowane = false;
    bool FHide = false;
    bool FNoEdit = false;
    bool FTabStop = false;
    // 0 means not yet numbered; NewTypedAlias replaces it.
    uint16_t FAliasNum = 0;
    int32_t FKolPorIndex = 0;
    QString FNrPolaUzytkownika;
    QString FOpisPola;
    // Set from the constructor's Parent and required from then on; there is no setter to exchange
    // it later.
    platform::IntfPtr<TTecla3Field> FParentField;
    // The main field given to this appearance, kept apart from whatever main field the parent has.
    platform::IntfPtr<TTecla3Field> FPoleGlowne;
};

} // namespace calc
