#pragma once

// What the typed fields share: the data field base with the steps every typed setter
// takes (modified flag and input text, forgetting the invalid and displayed texts,
// the filled flag, copying the value to the duplicate fields), the system-value mode,
// the display separators and the checks' common messages; and the templates that
// give a field or an alias its typed value interface, so that the object answers the
// typed interface and IFormularzeZUV_Value with the same pointer.

#include "calc/fields/tecla3field_.h"
#include "calc/fields/tecla3fieldalias.h"
#include "calc/fields/tecla3fields.h"
#include "interfaces/enginevalues.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <type_traits>

namespace calc {

// A text of exactly one of the characters - / X \ x: the box does not apply.
bool IsMarkerText(const QString& Text);
// The text holds "ERROR=SUM(" in any letter case: an adder with a faulty item.
bool ContainsAdderError(const QString& Text);

// The message of a field whose adder holds a faulty item.
QString AdderErrorMessage(const QString& UserSymbol);
// The message of a display text longer than MaxLength (above 0).
QString LengthErrorMessage(int32_t MaxLength);

class TTecla3TypedField_ : public TTecla3Field_
{
public:
    explicit TTecla3TypedField_(TTecla3Fields* Document) : TTecla3Field_(Document) { }

    // The document's system-value mode (off without a document).
    bool SysValues();
    // The settings' test switch (czyTest); off without a settings object.
    bool TestEnabled();
    // The first characters of the settings' decimal and thousands signs (a comma and
    // none without a settings object); NUL when there is no thousands sign.
    QChar DisplayDecimalSeparator();
    QChar DisplayThousandSeparator();
    // The internal separators inside numbers replaced by the display ones.
    QString ToDisplaySeparators(const QString& Text);
    // A value as shown: Decimals places, grouped by the display thousands sign when
    // Grouped, the dash ending when DashForm. Written with the display signs at once
    // (what replacing the internal ones would give, without a second pass); with no
    // decimal sign, or one the thousands sign repeats, the internal text's signs are
    // replaced as before.
    QString DisplayNumberText(uint8_t Decimals, long double Value, bool Grouped, bool DashForm);

protected:
    // Switches the document's system-value mode on for one scope.
    class TSysValuesScope
    {
    public:
        explicit TSysValuesScope(TTecla3Fields* Document);
        ~TSysValuesScope();
        TSysValuesScope(const TSysValuesScope&) = delete;
        TSysValuesScope& operator=(const TSysValuesScope&) = delete;

    private:
        TTecla3Fields* FDocument;
        bool FOld = false;
    };

    // Step 1 of a typed setter: a changed value marks the field modified and drops the
    // input text unless the calculation changed it. ClearInputAlways: the input text
    // goes whether or not the value changed (switches).
    // Inline, as the next step: they run on every value a module writes.
    // Self (in both steps) names the field's exact class where the caller knows it:
    // the field's own functions are then called directly; void dispatches them.
    template <class Self = void>
    void BeginTypedStore(bool Changed, bool ClearInputAlways = false)
    {
        if (Changed) {
            if constexpr (std::is_void_v<Self>)
                SetModified(true);
            else
                static_cast<Self*>(this)->Self::SetModified(true);
        }
        if ((Changed || ClearInputAlways) && !FZmienioneObliczane)
            ClearInputText();
    }
    // Step 2 (after the value is stored) and step 3: the invalid, error and display
    // texts forgotten, the value no longer empty, the errors cleared, and the filled
    // flag set when Filled.
    template <class Self = void>
    void EndTypedStore(bool Filled)
    {
        ForgetValueTexts();
        FJestTekstWyswietlany = false;
        FEmptyValue = false;
        if constexpr (std::is_void_v<Self>)
            ErrClear();
        else
            static_cast<Self*>(this)->Self::ErrClear();
        if (Filled)
            FWartoscPelna = true;
    }
    // Step 4: hands the value to every other field with this field's user symbol
    // whose duplicate flag is set, with the flag cleared meanwhile so that the copy
    // does not come back. A copy that reaches this field again while it is handing
    // out its value stops there, so fields that point at each other cannot loop.
    template <class F>
    void PropagateToDuplicates(F&& Apply)
    {
        if (!FIsDuplicateField || FPropagating || !FTecla3Fields || FTecla3Fields->FormattingDisplayedTexts())
            return;
        FPropagating = true;
        struct Reset
        {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{FPropagating};
        const QString user = UserSymbol();
        const int32_t count = FTecla3Fields->FieldsByUserSymbolCount(user);
        for (int32_t i = 0; i < count; ++i) {
            TTecla3Field* other = FTecla3Fields->FieldsByUserSymbol(user, i);
            if (!other || other == this || !other->GetIsDuplicateField())
                continue;
            other->SetIsDuplicateField(false);
            struct Restore
            {
                TTecla3Field* field;
                ~Restore() { field->SetIsDuplicateField(true); }
            } restore{other};
            Apply(*other);
        }
    }

    // The numeric input path before the class's own handling: evaluates the text
    // without its blanks as a formula; true and the value when it succeeded.
    bool EvaluateInput(const QString& Text, long double& Value, QString& Message);
    // The document's display setting for zeros of this kind of field.
    bool DocumentShowsZeroAmounts() { return FValueDocument && FValueDocument->AlwaysNullVisibleInCurrencyResult(); }
    bool DocumentShowsZeroNumbers();
    bool DocumentChecksNegatives();
    bool DocumentLoadsData();
    // The length check the numeric classes share, on the display text.
    void TestLength(const QString& DisplayText);

private:
    bool FPropagating = false;
};

// A field class with its typed value interface Intf: the typed interface's copy of
// the IFormularzeZUV_Value operations answers what the field answers.
template <class Base, class Intf>
class TTypedValueField : public platform::Implements<Base, Intf>
{
public:
    explicit TTypedValueField(TTecla3Fields* Document) : platform::Implements<Base, Intf>(Document) { }

    bool GetEmptyValue() override { return Base::GetEmptyValue(); }
    QString GetInvalidTextValue() override { return Base::GetInvalidTextValue(); }
    int32_t GetMaxLength() override { return Base::GetMaxLength(); }
    bool IsValueError() override { return Base::IsValueError(); }
    void SetEmptyValue(bool Value) override { Base::SetEmptyValue(Value); }
    void SetInvalidTextValue(const QString& Value) override { Base::SetInvalidTextValue(Value); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override { return Base::GetDataField(); }
};

// The same for an alias: every typed operation goes to the same operation of the
// main field's typed interface.
template <class Base, class Intf>
class TTypedValueAlias : public platform::Implements<Base, Intf>
{
public:
    TTypedValueAlias(TTecla3Fields* Document, TTecla3Field* Parent) : platform::Implements<Base, Intf>(Document, Parent)
    { }

    bool GetEmptyValue() override { return Base::GetEmptyValue(); }
    QString GetInvalidTextValue() override { return Base::GetInvalidTextValue(); }
    int32_t GetMaxLength() override { return Base::GetMaxLength(); }
    QString GetTextValue() override { return Base::GetTextValue(); }
    bool IsValueError() override { return Base::IsValueError(); }
    void SetEmptyValue(bool Value) override { Base::SetEmptyValue(Value); }
    void SetInvalidTextValue(const QString& Value) override { Base::SetInvalidTextValue(Value); }
    void SetTextValue(const QString& Value) override { Base::SetTextValue(Value); }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return Base::ValueType(); }
    bool IsNull() override { return Base::IsNull(); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override { return Base::GetDataField(); }

protected:
    // The main field's typed interface; raises when the main field lacks it.
    platform::IntfPtr<Intf> Main();
};

void RaiseNoTypedValue();

template <class Base, class Intf>
platform::IntfPtr<Intf> TTypedValueAlias<Base, Intf>::Main()
{
    platform::IntfPtr<Intf> main;
    if (!platform::Supports<Intf>(this->ParentDataField(), main))
        RaiseNoTypedValue();
    return main;
}

// The aliases of the typed classes, one per kind of field the module gives (text,
// amount, percent, number, date, switch group); there is no alias of a single switch.
class TKwotaFieldAlias : public TTypedValueAlias<TTecla3FieldAlias, interfaces::IFormularzeZUV_CurrencyValue>
{
public:
    using TTypedValueAlias::TTypedValueAlias;
    uint8_t DecimalLen() override { return Main()->DecimalLen(); }
    platform::Currency GetMax() override { return Main()->GetMax(); }
    platform::Currency GetMin() override { return Main()->GetMin(); }
    platform::Extended GetValue() override { return Main()->GetValue(); }
    void SetMax(platform::Currency Value) override { Main()->SetMax(Value); }
    void SetMin(platform::Currency Value) override { Main()->SetMin(Value); }
    void SetValue(platform::Extended Value) override { Main()->SetValue(Value); }
};

// The float interface's limits under names of their own, so that a class can answer
// both the amount's Currency limits and these.
class TFloatValueLimits : public interfaces::IFormularzeZUV_FloatValue
{
public:
    platform::Extended GetMax() final { return FloatMax(); }
    platform::Extended GetMin() final { return FloatMin(); }

protected:
    ~TFloatValueLimits() = default;
    virtual platform::Extended FloatMax() = 0;
    virtual platform::Extended FloatMin() = 0;
};

class TProcentFieldAlias : public TKwotaFieldAlias, public TFloatValueLimits
{
public:
    using TKwotaFieldAlias::TKwotaFieldAlias;
    interfaces::HRESULT QueryInterface(const interfaces::TGUID& iid, void** obj) noexcept override;
    int32_t _AddRef() noexcept override { return TKwotaFieldAlias::_AddRef(); }
    int32_t _Release() noexcept override { return TKwotaFieldAlias::_Release(); }
    bool GetEmptyValue() override { return TKwotaFieldAlias::GetEmptyValue(); }
    QString GetInvalidTextValue() override { return TKwotaFieldAlias::GetInvalidTextValue(); }
    int32_t GetMaxLength() override { return TKwotaFieldAlias::GetMaxLength(); }
    QString GetTextValue() override { return TKwotaFieldAlias::GetTextValue(); }
    bool IsValueError() override { return TKwotaFieldAlias::IsValueError(); }
    void SetEmptyValue(bool Value) override { TKwotaFieldAlias::SetEmptyValue(Value); }
    void SetInvalidTextValue(const QString& Value) override { TKwotaFieldAlias::SetInvalidTextValue(Value); }
    void SetTextValue(const QString& Value) override { TKwotaFieldAlias::SetTextValue(Value); }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return TKwotaFieldAlias::ValueType(); }
    bool IsNull() override { return TKwotaFieldAlias::IsNull(); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override
    {
        return TKwotaFieldAlias::GetDataField();
    }
    uint8_t DecimalLen() override { return Float()->DecimalLen(); }
    platform::Extended GetValue() override { return Float()->GetValue(); }
    void SetValue(platform::Extended Value) override { Float()->SetValue(Value); }
    void SetMax(platform::Extended Value) override { Float()->SetMax(Value); }
    void SetMin(platform::Extended Value) override { Float()->SetMin(Value); }
    using TKwotaFieldAlias::SetMax;
    using TKwotaFieldAlias::SetMin;

protected:
    platform::Extended FloatMax() override { return Float()->GetMax(); }
    platform::Extended FloatMin() override { return Float()->GetMin(); }

private:
    platform::IntfPtr<interfaces::IFormularzeZUV_FloatValue> Float();
};

class TNumerFieldAlias : public TTypedValueAlias<TTecla3FieldAlias, interfaces::IFormularzeZUV_IntValue>
{
public:
    using TTypedValueAlias::TTypedValueAlias;
    int64_t GetMax() override { return Main()->GetMax(); }
    int64_t GetMin() override { return Main()->GetMin(); }
    int64_t GetValue() override { return Main()->GetValue(); }
    void SetMax(int64_t Value) override { Main()->SetMax(Value); }
    void SetMin(int64_t Value) override { Main()->SetMin(Value); }
    void SetValue(int64_t Value) override { Main()->SetValue(Value); }
};

class TDataFieldAlias : public TTypedValueAlias<TTecla3FieldAlias, interfaces::IFormularzeZUV_DateValue>
{
public:
    using TTypedValueAlias::TTypedValueAlias;
    QString DateFormat() override { return Main()->DateFormat(); }
    QChar DateSeparator() override { return Main()->DateSeparator(); }
    bool DayExists() override { return Main()->DayExists(); }
    platform::TDateTime GetValue() override { return Main()->GetValue(); }
    bool MonthExists() override { return Main()->MonthExists(); }
    void SetValue(platform::TDateTime Value) override { Main()->SetValue(Value); }
    bool YearExists() override { return Main()->YearExists(); }
};

class TTekstFieldAlias : public TTypedValueAlias<TTecla3FieldAlias, interfaces::IFormularzeZUV_TextValue>
{
public:
    using TTypedValueAlias::TTypedValueAlias;
    QString GetValue() override { return Main()->GetValue(); }
    void SetValue(const QString& AValue) override { Main()->SetValue(AValue); }
};

// The switch group's alias answers the bits interface (its value operations come
// with the switch group).
class TPrzelacznikiFieldAlias : public platform::Implements<TTecla3FieldAlias, interfaces::IFormularzeZUV_BitsValue>
{
public:
    TPrzelacznikiFieldAlias(TTecla3Fields* Document, TTecla3Field* Parent)
        : platform::Implements<TTecla3FieldAlias, interfaces::IFormularzeZUV_BitsValue>(Document, Parent)
    { }
    int32_t CountBits() override;
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetBit(int32_t Index) override;
    interfaces::TBits GetValue() override;
    void SetValue(const interfaces::TBits& Value) override;

private:
    platform::IntfPtr<interfaces::IFormularzeZUV_BitsValue> Main();
};

// The alias of a field of the module's kind (0 text, 1 amount, 2 percent, 3 number,
// 4 date, 5 switch group) standing for Parent under AliasNum; null for other kinds.
platform::IntfPtr<TTecla3FieldAlias> NewTypedAlias(uint8_t Kind, TTecla3Fields* Document, TTecla3Field* Parent,
                                                   uint16_t AliasNum);

} // namespace calc
