#pragma once

// Check boxes of a form: a switch group (one field number of the module with several
// boxes) whose value is the set of the switches that are on, and the switch of one
// box. Switches of one choice group behave as radio buttons: at most one is on.

#include "calc/fields/typedfields.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace calc {

class TPrzelacznikiField;

class TPrzelacznikField : public TTypedValueField<TTecla3TypedField_, interfaces::IFormularzeZUV_BoolValue>
{
public:
    explicit TPrzelacznikField(TTecla3Fields* Document);
    ~TPrzelacznikField() override;

    bool GetAsBool() override { return FValue; }
    bool GetValue() override { return FValue; }
    void SetAsBool(bool Value) override;
    void SetValue(bool Value) override { SetAsBool(Value); }
    // The invalid text when there is one, else "1" or "0".
    QString GetAsTekst() override;
    QString GetTextValue() override { return GetAsTekst(); }
    // "" off and filled, "0" off and not filled, "1" on; anything else is invalid.
    void SetAsTekst(const QString& Value) override;
    void SetTextValue(const QString& Value) override { SetAsTekst(Value); }
    QString GetTekstWyswietlany() override;
    QString GetValueAsText() override;
    void SetValueAsText(const QString& Value) override;
    void SetInputText(const QString& Value) override;

    uint8_t ChoiceGroup() override { return FChoiceGroup; }
    void SetChoiceGroup(uint8_t Value) { FChoiceGroup = Value; }
    int32_t Index() override { return FIndex; }
    void SetIndex(int32_t Value) { FIndex = Value; }
    platform::IntfPtr<interfaces::IFormularzeZUV_BitsValue> BitsValue() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> ParentField() override;
    TPrzelacznikiField* Przelaczniki() const { return FPrzelaczniki; }

    bool GetObliczeniaZablokowane() override;
    void SetObliczeniaZablokowane(bool Value) override;
    QString GetHelpURL() override;
    bool HelpExists() override;
    bool GetNoSave() override;
    // The field number, "_" and the index + 1.
    QString Symbol() override;
    QString SymbolAbsolute() override { return Symbol(); }
    // The own printed number, else the group's followed by "[index + 1]", else the
    // field number so; without a leading "-".
    QString GetNrPolaUzytkownika() override;
    QString UserSymbol() override { return GetNrPolaUzytkownika(); }
    // The printed number given to this switch itself (may be empty).
    QString OwnNrPolaUzytkownika() const { return FNrPolaUzytkownika; }

    bool IsNull() override { return !FValue; }
    bool Test() override;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Bool; }

private:
    friend class TPrzelacznikiField;

    uint8_t FChoiceGroup = 0;
    int32_t FIndex = 0;
    // The group; it holds its switches, so a switch does not keep it alive.
    TPrzelacznikiField* FPrzelaczniki = nullptr;
    bool FValue = false;
};

class TPrzelacznikiField : public platform::Implements<TTecla3TypedField_, interfaces::IFormularzeZUV_BitsValue>
{
public:
    explicit TPrzelacznikiField(TTecla3Fields* Document);
    ~TPrzelacznikiField() override;

    // Puts the switch at its index when that is below the count, else at the end.
    void AddBit(TPrzelacznikField* Switch);
    bool BitExists(int32_t Index);
    int32_t CountBits() override { return int32_t(FListaPrzelacznikow.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetBit(int32_t Index) override;
    TPrzelacznikField* Bit(int32_t Index) const { return FListaPrzelacznikow.at(size_t(Index)).Get(); }

    // The set of index + 1 of the switches that are on (member 0 unused).
    TBitsValue GetAsBits() override;
    interfaces::TBits GetValue() override { return GetAsBits(); }
    void SetAsBits(const TBitsValue& Value) override;
    void SetValue(const interfaces::TBits& Value) override { SetAsBits(Value); }
    // "0" followed by one character per switch: "00" when none is on.
    QString GetAsTekst() override;
    void SetAsTekst(const QString& Value) override;
    void SetValueAsText(const QString& Value) override { SetAsTekst(Value); }
    // The text without its leading "0".
    QString GetTextValue() override { return GetAsTekst().mid(1); }
    void SetTextValue(const QString& Value) override;
    QString GetTekstWyswietlany() override;
    // Switch i shows character i + 2 of the text.
    void SetTekstWyswietlany(const QString& Value) override;
    QString GetValueAsText() override;
    bool GetEmptyValue() override;
    bool GetWartoscPelna() override;
    bool IsNull() override { return GetAsBits().none(); }

    void AddErr(TRodzajBledu Kind, const QString& Text) override;
    void ErrClear() override;
    void SetJestTekstWyswietlany(bool Value) override;
    void SetKolPorIndex(int32_t Value) override;
    void SetWynikowe(bool Value) override;
    void SetTabStop(bool Value) override;

    // The group's printed number: its own, else one its switches share, else theirs
    // joined with ", " (common beginnings shortened: "123.1, .2").
    QString GetNrPolaUzytkownika() override;
    QString UserSymbol() override { return GetNrPolaUzytkownika(); }
    // The printed number given to the group itself (may be empty).
    QString OwnNrPolaUzytkownika() const { return FNrPolaUzytkownika; }
    QString GetNrPolaUzytkownikaCommonPart();

    bool Test() override;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Bits; }

    void ForgetDisplayText();

private:
    std::vector<platform::IntfPtr<TPrzelacznikField>> FListaPrzelacznikow;
    QString FNrPolaUzytkownikaCommonPart;
    bool FCommonPartKnown = false;
};

} // namespace calc
