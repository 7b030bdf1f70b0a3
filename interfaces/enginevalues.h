/*
 * Declares six abstract interfaces, one per kind of value, with no state or code of their own; the
 * implementing class supplies storage and checks. A caller obtains the interface that matches the
 * field and then works through its GetValue and SetValue pair. The setters return nothing, so a
 * caller that must know what was stored has to read it back. GetValue has the same signature but
 * differing return types, so one class cannot implement, for example, both the text and the
 * whole-number interface.
 */
#pragma once

// The typed value interfaces of the engine's fields: through these the editor, the
// data exchange and printing read and write a field's value as what it is (text,
// whole number, decimal, amount, date, switch). Each extends IFormularzeZUV_Value,
// and a field answers both with the same interface pointer.

#include "interfaces/enginedocument.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace interfaces {

class IFormularzeZUV_TextValue : public IFormularzeZUV_Value
{
    FZ_INTERFACE(IFormularzeZUV_TextValue, IFormularzeZUV_Value)
public:
    // Being constexpr, the identifier is parsed at compile time; each interface here carries a
    // different one.
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{AE11541E-D9D3-4DB0-A349-F461B1397A1C}");
    virtual QString GetValue() = 0;
    virtual void SetValue(const QString& AValue) = 0;
};

class IFormularzeZUV_IntValue : public IFormularzeZUV_Value
{
    FZ_INTERFACE(IFormularzeZUV_IntValue, IFormularzeZUV_Value)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{9D5AA5B7-E5F4-4266-A415-A7789B617C55}");
    // The limits can change at run time through SetMax and SetMin, so read them again rather than
    // keep a copy.
    virtual int64_t GetMax() = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetValue() = 0;
    virtual void SetMax(int64_t Value) = 0;
    virtual void SetMin(int64_t Value) = 0;
    virtual void SetValue(int64_t Value) = 0;
};

class IFormularzeZUV_FloatValue : public IFormularzeZUV_Value
{
    FZ_INTERFACE(IFormularzeZUV_FloatValue, IFormularzeZUV_Value)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{87C523ED-E041-4702-BC5D-D409EA09233D}");
    virtual uint8_t DecimalLen() = 0;
    virtual platform::Extended GetMax() = 0;
    virtual platform::Extended GetMin() = 0;
    virtual platform::Extended GetValue() = 0;
    virtual void SetMax(platform::Extended Value) = 0;
    virtual void SetMin(platform::Extended Value) = 0;
    virtual void SetValue(platform::Extended Value) = 0;
};

class IFormularzeZUV_CurrencyValue : public IFormularzeZUV_Value
{
    FZ_INTERFACE(IFormularzeZUV_CurrencyValue, IFormularzeZUV_Value)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{9C4977D9-5812-455A-A901-75305CF069CF}");
    virtual uint8_t DecimalLen() = 0;
    // The limits are Currency while the amount itself travels as Extended, so comparing the two
    // involves a conversion, unlike in the decimal interface, where both are Extended.
    virtual platform::Currency GetMax() = 0;
    virtual platform::Currency GetMin() = 0;
    virtual platform::Extended GetValue() = 0;
    virtual void SetMax(platform::Currency Value) = 0;
    virtual void SetMin(platform::Currency Value) = 0;
    virtual void SetValue(platform::Extended Value) = 0;
};

class IFormularzeZUV_DateValue : public IFormularzeZUV_Value
{
    FZ_INTERFACE(IFormularzeZUV_DateValue, IFormularzeZUV_Value)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{B66989A0-619D-4DE4-804C-1B64983EB803}");
    virtual QString DateFormat() = 0;
    virtual QChar DateSeparator() = 0;
    // Tells, with MonthExists and YearExists, which parts of the date the field has. TDateTime has
    // no marker for a missing part, so check these before relying on the day, month or year from
    // GetValue.
    virtual bool DayExists() = 0;
    virtual platform::TDateTime GetValue() = 0;
    virtual bool MonthExists() = 0;
    virtual void SetValue(platform::TDateTime Value) = 0;
    virtual bool YearExists() = 0;
};

class IFormularzeZUV_BoolValue : public IFormularzeZUV_Value
{
    FZ_INTERFACE(IFormularzeZUV_BoolValue, IFormularzeZUV_Value)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{252DEAFB-7EEC-4B6F-9602-EF65D6EBDEF5}");
    // Returned as an owning interface pointer, unlike the plain values of the other getters.
    virtual platform::IntfPtr<IFormularzeZUV_BitsValue> BitsValue() = 0;
    virtual uint8_t ChoiceGroup() = 0;
    virtual bool GetValue() = 0;
    virtual int32_t Index() = 0;
    virtual void SetValue(bool Value) = 0;
};

} // namespace interfaces
