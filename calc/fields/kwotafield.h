#pragma once

// The amount field (a money value with a fixed number of decimals) and the percent
// field derived from it (a percentage or another decimal value). Both hold the value
// in extended precision brought to the field's rounding step, show it with the
// document's separators, take typed text, formulas and adder texts, and check it
// against limits. The limits are held in units; the amount's Currency limits are
// converted where they come in and go out.

#include "calc/fields/extendedbits.h"
#include "calc/fields/typedfields.h"
#include "calc/text/numbertext.h"

#include <QString>
#include <cstdint>
#include <type_traits>

namespace calc {

class TKwotaField : public TTypedValueField<TTecla3TypedField_, interfaces::IFormularzeZUV_CurrencyValue>
{
public:
    explicit TKwotaField(TTecla3Fields* Document);

    // The largest Currency value in units, the amount's upper limit when created.
    static platform::Extended CurrencyMaxUnits();

    // --- Typed value -------------------------------------------------------------------
    long double GetAsKwota() override { return FZmienioneObliczane ? FOrgValue : FValue; }
    int64_t GetAsNumer() override;
    long double GetAsProcent() override { return GetAsKwota(); }
    void SetAsKwota(long double Value) override { StoreKwota(Value); }
    // What SetAsKwota does, with the value where it lies: its bytes are copied, not
    // loaded and stored by the floating-point unit.
    void StoreKwota(const platform::Extended& Value);
    // The same for a field whose class is exactly this one: its own functions are
    // called directly.
    void StoreKwotaExact(const platform::Extended& Value);
    void SetAsNumer(int64_t Value) override { SetAsKwota(static_cast<long double>(Value)); }
    void SetAsProcent(long double Value) override { SetAsKwota(Value); }
    long double CompareAsKwota(long double Value) override;
    long double CompareAsProcent(long double Value) override;

    // --- Texts -------------------------------------------------------------------------
    QString GetAsTekst() override;
    void SetAsTekst(const QString& Value) override;
    QString GetTekstWyswietlany() override;
    void SetInputText(const QString& Value) override;
    QString GetValueAsText() override;
    void SetValueAsText(const QString& Value) override;
    QString GetTextValue() override { return GetAsTekst(); }
    void SetTextValue(const QString& Value) override { SetAsTekst(Value); }

    // --- State and checks --------------------------------------------------------------
    bool GetCzyZeraWidoczne() override { return FCzyZeraWidoczne || HasInputText() || DocumentShowsZeroAmounts(); }
    bool IsNull() override { return FValue == 0; }
    bool Test() override;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Currency; }

    // --- The currency interface --------------------------------------------------------
    uint8_t DecimalLen() override { return FDec; }
    // The limits as Currency, held at the Currency range's ends when beyond it.
    platform::Currency GetMax() override;
    platform::Currency GetMin() override;
    platform::Extended GetValue() override { return GetAsKwota(); }
    void SetMax(platform::Currency Value) override { FMax = Value.ToExtended(); }
    void SetMin(platform::Currency Value) override { FMin = Value.ToExtended(); }
    void SetValue(platform::Extended Value) override { SetAsKwota(Value); }

    // --- What the field builder and the settings object set ---------------------------
    uint8_t Dec() const { return FDec; }
    // The value text written into the stored form.
    QString StoredValueText();
    void SetDec(uint8_t Value) { FDec = Value; }
    double Round() const { return FRound; }
    void SetRound(double Value) { FRound = Value; }
    bool Trunc() const { return FTrunc; }
    void SetTrunc(bool Value) { FTrunc = Value; }
    // The limits in units.
    platform::Extended MaxUnits() const { return FMax; }
    platform::Extended MinUnits() const { return FMin; }
    void SetMaxUnits(platform::Extended Value) { FMax = Value; }
    void SetMinUnits(platform::Extended Value) { FMin = Value; }
    platform::Extended OrgValue() const { return FOrgValue; }

protected:
    // Both setters' one body: Self is TKwotaField when the class is known to be
    // exactly this one, void otherwise.
    template <class Self>
    [[gnu::always_inline]] inline void Store(const platform::Extended& Value);

    // The value tested against the limits (the amount's or the percent's).
    virtual platform::Extended TestedValue() { return GetAsKwota(); }
    virtual void TestRange(platform::Extended Value);
    virtual QString InvalidTextMessage();
    // The value text with a thousands separator (NUL: none) and the dash ending rule.
    QString FormatValue(QChar ThousandSeparator, bool DashForm);
    bool DashEnding();

    // The value and what setting it reads first: they follow the base's value state.
    platform::Extended FValue = 0;
    platform::Extended FOrgValue = 0;
    double FRound = 0;
    bool FTrunc = false;
    uint8_t FDec = 0;
    platform::Extended FMax = 0;
    platform::Extended FMin = 0;
};

// Both setters' body is here, so that the call-back object's amount slot takes the
// store inline: a module writes amounts thousands of times in one calculation.
template <class Self>
inline void TKwotaField::Store(const platform::Extended& Value)
{
    // The value is stored before the common steps (none of them reads it) and read
    // back from the field for the duplicates.
    const TExtendedBits given = BitsOf(Value);
    StoreBits(FOrgValue, given);
    bool changed = false;
    if (KeepsValue(FTrunc, FRound)) {
        // RoundToStep's answer, a zero made +0, in bytes.
        const TExtendedBits kept = IsZeroBits(given) ? TExtendedBits{} : given;
        changed = !SameExtended(kept, BitsOf(FValue));
        StoreBits(FValue, kept);
    } else {
        const platform::Extended rounded = RoundToStep(FTrunc, Value, FRound);
        changed = rounded != FValue;
        FValue = rounded;
    }
    BeginTypedStore<Self>(changed);
    // Filled only ever sets the flag: once set, the zero rule need not be asked.
    bool filled = FWartoscPelna;
    if (!filled) {
        if constexpr (std::is_void_v<Self>)
            filled = GetCzyZeraWidoczne();
        else
            filled = static_cast<Self*>(this)->Self::GetCzyZeraWidoczne();
    }
    EndTypedStore<Self>(filled);
    PropagateToDuplicates([this](TTecla3Field& other) { other.SetAsKwota(FValue); });
}

inline void TKwotaField::StoreKwotaExact(const platform::Extended& Value)
{
    Store<TKwotaField>(Value);
}

class TProcentField : public TKwotaField, public TFloatValueLimits
{
public:
    explicit TProcentField(TTecla3Fields* Document);

    // The percent's limits when created: (largest Extended value) / 10 - 1 and its
    // negative counterpart for the lower bound of the checks.
    static platform::Extended UpperBound();
    static platform::Extended LowerBound();

    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override;
    int32_t _AddRef() noexcept override { return TKwotaField::_AddRef(); }
    int32_t _Release() noexcept override { return TKwotaField::_Release(); }
    bool GetEmptyValue() override { return TKwotaField::GetEmptyValue(); }
    QString GetInvalidTextValue() override { return TKwotaField::GetInvalidTextValue(); }
    int32_t GetMaxLength() override { return TKwotaField::GetMaxLength(); }
    QString GetTextValue() override { return TKwotaField::GetTextValue(); }
    bool IsValueError() override { return TKwotaField::IsValueError(); }
    void SetEmptyValue(bool Value) override { TKwotaField::SetEmptyValue(Value); }
    void SetInvalidTextValue(const QString& Value) override { TKwotaField::SetInvalidTextValue(Value); }
    void SetTextValue(const QString& Value) override { TKwotaField::SetTextValue(Value); }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return TKwotaField::ValueType(); }
    bool IsNull() override { return TKwotaField::IsNull(); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override
    {
        return TKwotaField::GetDataField();
    }

    // The percent's value is never the unrounded one.
    long double GetAsKwota() override { return FValue; }
    uint8_t DecimalLen() override { return FDec; }
    platform::Extended GetValue() override { return GetAsProcent(); }
    void SetValue(platform::Extended Value) override { SetAsProcent(Value); }
    void SetMax(platform::Extended Value) override { FMax = Value; }
    void SetMin(platform::Extended Value) override { FMin = Value; }
    using TKwotaField::SetMax;
    using TKwotaField::SetMin;

protected:
    platform::Extended FloatMax() override { return FMax; }
    platform::Extended FloatMin() override { return FMin; }
    platform::Extended TestedValue() override { return GetAsProcent(); }
    void TestRange(platform::Extended Value) override;
    QString InvalidTextMessage() override;
};

} // namespace calc
