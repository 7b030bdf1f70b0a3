#pragma once

// The number field: a whole number (counts, years, item numbers) held as a signed
// 64-bit integer, shown with the document's thousands separator, taking formulas,
// and checked against limits that allow 0 to 2147483646 unless set otherwise.

#include "calc/fields/typedfields.h"

#include <QString>
#include <cstdint>

namespace calc {

class TNumerField : public TTypedValueField<TTecla3TypedField_, interfaces::IFormularzeZUV_IntValue>
{
public:
    // The default upper limit and the bound of the "cannot" messages.
    static constexpr int64_t kLimit = 2147483646;

    explicit TNumerField(TTecla3Fields* Document);

    // --- Typed value -------------------------------------------------------------------
    int64_t GetAsNumer() override { return FValue; }
    long double GetAsKwota() override { return static_cast<long double>(GetAsNumer()); }
    // Rounded to a whole number, halves away from zero.
    void SetAsKwota(long double Value) override;
    void SetAsNumer(int64_t Value) override;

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
    bool GetCzyZeraWidoczne() override;
    bool IsNull() override { return FValue == 0; }
    bool Test() override;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Int; }

    // --- The integer interface ---------------------------------------------------------
    int64_t GetMax() override { return FMax; }
    int64_t GetMin() override { return FMin; }
    int64_t GetValue() override { return GetAsNumer(); }
    void SetMax(int64_t Value) override { FMax = Value; }
    void SetMin(int64_t Value) override { FMin = Value; }
    void SetValue(int64_t Value) override { SetAsNumer(Value); }

private:
    QString FormatValue(QChar ThousandSeparator);

    int64_t FValue = 0;
    int64_t FMax = kLimit;
    int64_t FMin = 0;
};

} // namespace calc
