#pragma once

// The text field: free text (names, addresses, descriptions and every module field
// kind that is not a number, date or switch group), with its conversions to and from
// amounts, numbers, dates and bit sets, a display text a module may write apart from
// the value while display texts are formatted, and the length check.

#include "calc/fields/typedfields.h"

#include <QString>

namespace calc {

class TTekstField : public TTypedValueField<TTecla3TypedField_, interfaces::IFormularzeZUV_TextValue>
{
public:
    explicit TTekstField(TTecla3Fields* Document);

    QString GetAsTekst() override { return Value(); }
    QString GetValue() override { return Value(); }
    QString GetTextValue() override { return Value(); }
    void SetAsTekst(const QString& Value) override;
    void SetValue(const QString& AValue) override { SetAsTekst(AValue); }
    void SetTextValue(const QString& Value) override { SetAsTekst(Value); }
    void SetValueAsText(const QString& Value) override { SetAsTekst(Value); }
    QString GetTekstWyswietlany() override;
    void SetInputText(const QString& Value) override;

    // A text with both "," and "." reads with the last of them as the decimal sign.
    long double GetAsKwota() override;
    int64_t GetAsNumer() override;
    platform::TDateTime GetAsData() override;
    // Position p (from 2) holding "1" puts p - 1 in the set.
    TBitsValue GetAsBits() override;
    void SetAsKwota(long double Value) override;
    void SetAsNumer(int64_t Value) override;
    void SetAsData(platform::TDateTime Value) override;
    // One character per member from 0 up to the highest one; empty for no members.
    void SetAsBits(const TBitsValue& Value) override;

    bool IsNull() override { return Value().isEmpty(); }
    bool Test() override;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Text; }
    // Spaces read from the field value text become no-break spaces only in
    // multi-line fields, and only when the document asks for it.
    bool GetConvert32To160() override;

private:
    QString Value() const { return FValue_; }
    // Differs: ignoring the kind of spacing while the document calculates.
    bool Changed(const QString& A, const QString& B);

    QString FValue_;
};

} // namespace calc
