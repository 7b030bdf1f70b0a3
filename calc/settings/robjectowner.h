#pragma once

// What the calculation settings object asks of the call-back object that owns it:
// the field being calculated, the document's amount ending, the data streams that
// hold the income-tax scale, the module's text mode and its error list.

#include <QString>
#include <cstdint>

namespace calc {

class IRObjectOwner
{
public:
    virtual ~IRObjectOwner() = default;

    // The value type (TFormularzeZUV_ValueType) of the field the module is calculating
    // now; -1 outside a calculation.
    virtual int32_t CalculatedFieldValueType() = 0;
    // The number of decimals and the rounding step of that field.
    virtual void SetCalculatedFieldDec(uint8_t Value) = 0;
    virtual void SetCalculatedFieldRound(long double Value) = 0;

    // Sets the document's "amounts end without decimals"; nothing without a document.
    virtual void SetTerminatesAmountWithoutDecimal(bool Value) = 0;

    // The document's data streams, in order: symbol and, for a tax scale, its
    // normalised scale text.
    virtual int32_t DataStreamCount() = 0;
    virtual QString DataStreamSymbol(int32_t Index) = 0;
    virtual QString DataStreamScaleText(int32_t Index) = 0;

    // The module talks wide (UTF-16) texts rather than 8-bit ones.
    virtual bool ModuleUsesWideText() = 0;

    // Records a failure inside a call from the module in the module's error list.
    virtual void AddModuleError(const QString& Text) = 0;
};

} // namespace calc
