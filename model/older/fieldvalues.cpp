/*
 * Holds the settings of form fields (text, numbers, amounts, dates, check boxes and groups of
 * bits) and the values entered in them. A definition reads and writes its settings key by key,
 * each class asking its base first, and CreateDataField makes the value object that belongs to it.
 * A value object keeps the raw value in FValue; storing a new one drops the flag
 * ds_SetValueVisible, and the next request for the visible text formats the value and keeps the
 * result. Number and date values find their separators by asking the value, the document, the
 * definition and the form design in turn. Rounding happens when a float or currency value is
 * stored, so formatting works on a number that is already rounded.
 */
#include "model/older/fieldvalues.h"

#include "core/text/numberutils.h"
#include "model/older/classesregister.h"
#include "model/older/classinfo_p.h"
#include "model/older/xmlnode.h"
#include "platform/runtime/exception.h"
#include "platform/runtime/formatsettings.h"
#include "platform/runtime/numbers.h"

#include <algorithm>
#include <cmath>

namespace model {

using platform::Variant;

VKD2_ABSTRACT_IMPL(TVKD2FieldDef)
VKD2_GRAPH_IMPL(TVKD2StringFieldDefinition)
VKD2_ABSTRACT_IMPL(TVKD2NumericFieldDefinition)
VKD2_ABSTRACT_IMPL(TVKD2RealFieldDefinition)
VKD2_GRAPH_IMPL(TVKD2FloatFieldDefinition)
VKD2_GRAPH_IMPL(TVKD2CurrencyFieldDefinition)
VKD2_GRAPH_IMPL(TVKD2OrdinalFieldDefinition)
VKD2_GRAPH_IMPL(TVKD2DateFieldDefinition)
VKD2_GRAPH_IMPL(TVKD2BooleanFieldDefinition)
VKD2_GRAPH_IMPL(TVKD2BitsFieldDefinition)

VKD2_ABSTRACT_IMPL(TVKD2Data)
VKD2_CLASS_IMPL(TVKD2StringData)
VKD2_CLASS_IMPL(TVKD2BitsData)
VKD2_ABSTRACT_IMPL(TVKD2NumericData)
VKD2_CLASS_IMPL(TVKD2OrdinalData)
VKD2_CLASS_IMPL(TVKD2FloatData)
VKD2_CLASS_IMPL(TVKD2CurrencyData)
VKD2_ABSTRACT_IMPL(TVKD2DateTimeData)
VKD2_CLASS_IMPL(TVKD2DateData)

namespace {

// Key codes of the definitions.
enum : int {
    // The numbers have a meaning only together with a class: 15 is the minimum of a number, the
    // mask of a text, the group of a check box and the list of a bits field. Names that share a
    // number therefore cannot stand in one switch.
    kThousandCharKey = 10,
    kDecimalCharKey = 11,
    kMinKey = 15,
    kMaxKey = 16,
    kDecKey = 17,
    kRoundKey = 18,
    kRoundTypeKey = 20,
    kMaskKey = 15,
    kMaxLengthKey = 16,
    kDateFormatKey = 17,
    kDateCharKey = 18,
    kGroupKey = 15,
    kBitsIDKey = 16,
    kBoolIDKey = 15,
};

// Key codes of the values.
enum : int {
    // Codes 1 to 3 are handled by TVKD2Data itself, while 10 to 13 go to AddClassParam of the
    // derived class. TVKD2Data::GetParamValues tests 10 to 13 as one range, so these four have to
    // stay adjacent.
    kValueKey = 1,
    kValueVisibleKey = 2,
    kFormulaKey = 3,
    kValueThousandCharKey = 10,
    kValueDecimalCharKey = 11,
    kValueDateCharKey = 12,
    kValueDateFormatKey = 13,
};

// Fills the value of one key for the writer (the base named the key); AEmpty leaves
// the key out.
bool GiveParam(const QString& ASymbol, TVariants& Values, bool& IsNull, Variant AValue, bool AEmpty)
{
    // Anything the base class left in Values is dropped, so that the key gets exactly one value.
    Values.clear();
    Values.push_back(std::move(AValue));
    // A key the class has no name for cannot be written.
    IsNull = AEmpty || ASymbol.isEmpty();
    // The result is true even for a key that is left out; IsNull alone carries that information.
    return true;
}

// Values must hold at least one element, since front() on an empty list is undefined.
// TVKD2Data::AddParamValues checks this before it gets here.
QString FirstText(const TVariants& Values)
{
    return Values.front().AsString();
}

// Separators are kept as text but the format settings take one character: ". " gives the point,
// and an empty text gives AOtherwise.
QChar FirstChar(const QString& AText, QChar AOtherwise)
{
    return AText.isEmpty() ? AOtherwise : AText.front();
}

// True for an unset variant and for a text of length 0. A text of blanks does not count, and Null
// is not tested here, whereas NumberValueVisible does test it.
bool IsEmptyText(const Variant& v)
{
    return platform::VarIsEmpty(v) || (platform::VarIsStr(v) && v.AsString().isEmpty());
}

// A stored number outside the range becomes rt_Nearest, so reading a key cannot give Rounded a
// type it has no case for. The test relies on rt_Nearest being the lowest and rt_Trunc the highest
// value.
TVKD2RoundType RoundTypeOf(int AValue)
{
    return AValue >= rt_Nearest && AValue <= rt_Trunc ? TVKD2RoundType(AValue) : rt_Nearest;
}

// Drops one blank the number format leaves at the end.
void ChopTrailingSpace(QString& AText)
{
    // One blank at most is removed; a text that ends in two keeps the first.
    if (AText.endsWith(u' '))
        AText.chop(1);
}

} // namespace

// ---------------------------------------------------------------------------
// String

TVKD2CustomFieldData* TVKD2StringFieldDefinition::CreateDataField(TVKD2CustomFormulData* AFormulData)
{
    // The value object takes over the definition's symbol at the moment it is created.
    auto* value = new TVKD2StringData(this, AFormulData);
    value->SetSymbol(FSymbol);
    return value;
}

// A key the base accepts is finished. Otherwise KeyCode turns the name into this class's number,
// and false tells the caller that no level knew the key. The other definitions follow the same
// pattern.
bool TVKD2StringFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2FieldDef::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kMaskKey:
        FMask = FirstText(Values);
        return true;
    case kMaxLengthKey:
        FMaxLength = Values.front().AsInteger();
        return true;
    default:
        return false;
    }
}

// The base has to run first, even for keys it does not fill, because it puts the key's name into
// ASymbol and GiveParam marks a key without a name as null.
bool TVKD2StringFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2FieldDef::GetParamValues(Index, ASymbol, Values, IsNull);
    if (Index == kMaskKey)
        return GiveParam(ASymbol, Values, IsNull, Variant(FMask), FMask.isEmpty());
    // A maximum length of 0 counts as not set and is left out.
    if (Index == kMaxLengthKey)
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FMaxLength)), FMaxLength == 0);
    return result;
}

// Each level copies its own fields after its base has produced the object. The cast covers a null
// or differently typed result, and the test against this avoids copying an object onto itself.
TVKD2BasicGraph* TVKD2StringFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2FieldDef::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2StringFieldDefinition*>(result); copy && copy != this) {
        copy->FMask = FMask;
        copy->FMaxLength = FMaxLength;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Numeric and real

bool TVKD2NumericFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2FieldDef::AddParamValues(ASymbol, Values))
        return true;
    // This level knows a single key; everything else is passed back as unknown so that the derived
    // class can try it.
    if (KeyCode(ASymbol) != kThousandCharKey)
        return false;
    FThousandChar = FirstText(Values);
    return true;
}

bool TVKD2NumericFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2FieldDef::GetParamValues(Index, ASymbol, Values, IsNull);
    // An empty separator is not written, so it stays unset and the later sources still apply to
    // it.
    if (Index == kThousandCharKey)
        return GiveParam(ASymbol, Values, IsNull, Variant(FThousandChar), FThousandChar.isEmpty());
    return result;
}

TVKD2BasicGraph* TVKD2NumericFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2FieldDef::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2NumericFieldDefinition*>(result); copy && copy != this)
        copy->FThousandChar = FThousandChar;
    return result;
}

// Keeps the decimals between 0 and 10, so -1 becomes 0 and 12 becomes 10. The upper limit has a
// special role: SetRoundedValue may skip rounding at 10, and FormatAmount then removes trailing
// zeros.
void TVKD2RealFieldDefinition::SetDec(int Value)
{
    FDec = std::clamp(Value, 0, 10);
}

// Fills only separators that are still empty, first from the form design and then from the system
// settings. Without a design the defaults stay empty and the system decides.
void TVKD2RealFieldDefinition::UpdateDefaultParams(const QString& FormulDataID)
{
    TRDefaultParams defaults;
    if (FFormulDesign)
        FFormulDesign->GetDefaultParams(this, FormulDataID, defaults);
    const platform::TFormatSettings& system = platform::SystemFormatSettings();
    if (FDecimalChar.isEmpty())
        FDecimalChar = !defaults.DecimalChar.isEmpty() ? defaults.DecimalChar : QString(system.DecimalSeparator);
    if (FThousandChar.isEmpty())
        FThousandChar = !defaults.ThousandChar.isEmpty() ? defaults.ThousandChar : QString(system.ThousandSeparator);
}

bool TVKD2RealFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2NumericFieldDefinition::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kDecimalCharKey:
        FDecimalChar = FirstText(Values);
        return true;
    case kDecKey:
        // Goes through SetDec so that a number read from a key obeys the limits 0 to 10 too.
        SetDec(Values.front().AsInteger());
        return true;
    case kRoundTypeKey:
        FRoundType = RoundTypeOf(Values.front().AsInteger());
        return true;
    default:
        return false;
    }
}

bool TVKD2RealFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2NumericFieldDefinition::GetParamValues(Index, ASymbol, Values, IsNull);
    switch (Index) {
    case kDecimalCharKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(FDecimalChar), FDecimalChar.isEmpty());
    case kDecKey:
        // Decimals and rounding type are written even when they are 0, because 0 is a real setting
        // for both.
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FDec)), false);
    case kRoundTypeKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FRoundType)), false);
    default:
        return result;
    }
}

// The thousands separator is already copied by the numeric base; only what this level adds follows
// here.
TVKD2BasicGraph* TVKD2RealFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2NumericFieldDefinition::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2RealFieldDefinition*>(result); copy && copy != this) {
        copy->FDecimalChar = FDecimalChar;
        copy->FDec = FDec;
        copy->FRoundType = FRoundType;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Float and currency

platform::Extended TVKD2FloatFieldDefinition::RoundUnit() const
{
    // The unit is kept in single precision, where 0.01 is 0.0099999998 and would count
    // as thousandths: it is taken as the decimal it was written as (7 digits).
    if (FRound == 0 || !std::isfinite(FRound))
        return FRound;
    // Both conversions must use the same settings that do not depend on the system; otherwise a
    // text written with a comma could be read back with a point expected.
    const platform::TFormatSettings fs = platform::TFormatSettings::Invariant();
    // A stored 0.0099999998 becomes the text 0.01 with 7 digits and is read back as 0.01 in the
    // wider type. If the text cannot be read, FRound itself is returned.
    return platform::StrToFloatDef(platform::FloatToStrF(FRound, platform::TFloatFormat::ffGeneral, 7, 0, fs), FRound,
                                   fs);
}

namespace {

// A bound as the definition reads it.
template <class TBound>
TBound BoundOf(const Variant& AValue);
// The type chosen here also decides the arithmetic in SetRoundedValue: an Extended bound type
// leads to the floating point version of Rounded.
template <>
platform::Extended BoundOf(const Variant& AValue)
{
    return AValue.AsExtended();
}
// With Currency the new value is converted before rounding, so an amount is rounded by the exact
// currency functions.
template <>
platform::Currency BoundOf(const Variant& AValue)
{
    return AValue.AsCurrency();
}

// The rounding unit as the definition reads it.
template <class TRoundUnit>
TRoundUnit RoundUnitOf(const Variant& AValue);
// Narrows the unit to single precision, which is why TVKD2FloatFieldDefinition::RoundUnit has to
// restore the written decimal.
template <>
float RoundUnitOf(const Variant& AValue)
{
    return float(AValue.AsExtended());
}
// The unit of a currency definition keeps double precision.
template <>
double RoundUnitOf(const Variant& AValue)
{
    return AValue.AsDouble();
}

} // namespace

// One body serves float and currency definitions; TData names the value class to create, which
// must accept the definition and the form data in its constructor.
template <class TBound, class TRoundUnit, class TData>
TVKD2CustomFieldData*
TVKD2BoundedFieldDefinition<TBound, TRoundUnit, TData>::CreateDataField(TVKD2CustomFormulData* AFormulData)
{
    auto* value = new TData(this, AFormulData);
    value->SetSymbol(FSymbol);
    return value;
}

// Separators, decimals and rounding type are taken by the real base; what remains are the two
// bounds and the rounding unit, each converted to the type of the instantiation.
template <class TBound, class TRoundUnit, class TData>
bool TVKD2BoundedFieldDefinition<TBound, TRoundUnit, TData>::AddParamValues(const QString& ASymbol,
                                                                            const TVariants& Values)
{
    if (TVKD2RealFieldDefinition::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kMinKey:
        FMin = BoundOf<TBound>(Values.front());
        return true;
    case kMaxKey:
        FMax = BoundOf<TBound>(Values.front());
        return true;
    case kRoundKey:
        FRound = RoundUnitOf<TRoundUnit>(Values.front());
        return true;
    default:
        return false;
    }
}

// Bounds and rounding unit are written even when they are 0, and each variant carries the type of
// its field, so currency bounds are handed out as currency.
template <class TBound, class TRoundUnit, class TData>
bool TVKD2BoundedFieldDefinition<TBound, TRoundUnit, TData>::GetParamValues(int Index, QString& ASymbol,
                                                                            TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2RealFieldDefinition::GetParamValues(Index, ASymbol, Values, IsNull);
    switch (Index) {
    case kMinKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(FMin), false);
    case kMaxKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(FMax), false);
    case kRoundKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(FRound), false);
    default:
        return result;
    }
}

template <class TBound, class TRoundUnit, class TData>
TVKD2BasicGraph* TVKD2BoundedFieldDefinition<TBound, TRoundUnit, TData>::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2RealFieldDefinition::GetDuplicate(ACopy);
    // Inside the template the name means this very instantiation, so fields are never copied
    // between a float and a currency definition.
    if (auto* copy = dynamic_cast<TVKD2BoundedFieldDefinition*>(result); copy && copy != this) {
        copy->FMin = FMin;
        copy->FMax = FMax;
        copy->FRound = FRound;
    }
    return result;
}

// The member bodies stand in a source file, so other units can link only against the combinations
// instantiated here. A further combination of types needs its own line.
template class TVKD2BoundedFieldDefinition<platform::Extended, float, TVKD2FloatData>;
template class TVKD2BoundedFieldDefinition<platform::Currency, double, TVKD2CurrencyData>;

// ---------------------------------------------------------------------------
// Ordinal

TVKD2CustomFieldData* TVKD2OrdinalFieldDefinition::CreateDataField(TVKD2CustomFormulData* AFormulData)
{
    auto* value = new TVKD2OrdinalData(this, AFormulData);
    value->SetSymbol(FSymbol);
    return value;
}

// The bounds are whole numbers here, so the ordinal class derives from the numeric level directly
// and has neither decimals nor a rounding type.
bool TVKD2OrdinalFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2NumericFieldDefinition::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kMinKey:
        FMin = Values.front().AsInteger();
        return true;
    case kMaxKey:
        FMax = Values.front().AsInteger();
        return true;
    default:
        return false;
    }
}

bool TVKD2OrdinalFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2NumericFieldDefinition::GetParamValues(Index, ASymbol, Values, IsNull);
    switch (Index) {
    case kMinKey:
        // A bound of 0 is written as well, unlike the maximum length of a text, where 0 means not
        // set.
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FMin)), false);
    case kMaxKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FMax)), false);
    default:
        return result;
    }
}

TVKD2BasicGraph* TVKD2OrdinalFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2NumericFieldDefinition::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2OrdinalFieldDefinition*>(result); copy && copy != this) {
        copy->FMin = FMin;
        copy->FMax = FMax;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Date

TVKD2CustomFieldData* TVKD2DateFieldDefinition::CreateDataField(TVKD2CustomFormulData* AFormulData)
{
    auto* value = new TVKD2DateData(this, AFormulData);
    value->SetSymbol(FSymbol);
    return value;
}

// Works like the version for real numbers: a format or separator already set stays, then the
// design is asked, then the system with its short date format.
void TVKD2DateFieldDefinition::UpdateDefaultParams(const QString& FormulDataID)
{
    TRDefaultParams defaults;
    if (FFormulDesign)
        FFormulDesign->GetDefaultParams(this, FormulDataID, defaults);
    const platform::TFormatSettings& system = platform::SystemFormatSettings();
    if (FDateFormat.isEmpty())
        FDateFormat = !defaults.DateFormat.isEmpty() ? defaults.DateFormat : system.ShortDateFormat;
    if (FDateChar.isEmpty())
        FDateChar = !defaults.DateChar.isEmpty() ? defaults.DateChar : QString(system.DateSeparator);
}

bool TVKD2DateFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2FieldDef::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kMinKey:
        // Bounds are kept as date numbers, so the variant is converted here and not each time they
        // are used.
        FMin = Values.front().AsDateTime();
        return true;
    case kMaxKey:
        FMax = Values.front().AsDateTime();
        return true;
    case kDateFormatKey:
        FDateFormat = FirstText(Values);
        return true;
    case kDateCharKey:
        FDateChar = FirstText(Values);
        return true;
    default:
        return false;
    }
}

bool TVKD2DateFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2FieldDef::GetParamValues(Index, ASymbol, Values, IsNull);
    switch (Index) {
    case kMinKey:
        // FromDateTime marks the variant as a date; a plain Variant of FMin would be handed out as
        // an ordinary number.
        return GiveParam(ASymbol, Values, IsNull, Variant::FromDateTime(FMin), false);
    case kMaxKey:
        return GiveParam(ASymbol, Values, IsNull, Variant::FromDateTime(FMax), false);
    case kDateFormatKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(FDateFormat), FDateFormat.isEmpty());
    case kDateCharKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(FDateChar), FDateChar.isEmpty());
    default:
        return result;
    }
}

TVKD2BasicGraph* TVKD2DateFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2FieldDef::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2DateFieldDefinition*>(result); copy && copy != this) {
        copy->FMin = FMin;
        copy->FMax = FMax;
        copy->FDateFormat = FDateFormat;
        copy->FDateChar = FDateChar;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Check box and group

void TVKD2BooleanFieldDefinition::SetBitsFieldID(int Value)
{
    // The number is stored before FieldLinksChanged, so that whatever reacts to the call already
    // sees the new link.
    FBitsFieldID = Value;
    FieldLinksChanged();
}

// The link to the bits field is held as a number and looked up on each call; 0 means the check box
// belongs to none and gives null.
TVKD2FieldDefinition* TVKD2BooleanFieldDefinition::GetMainField() const
{
    return FBitsFieldID == 0 ? nullptr : GetDataFieldByID(FBitsFieldID);
}

bool TVKD2BooleanFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2FieldDef::AddParamValues(ASymbol, Values))
        return true;
    switch (KeyCode(ASymbol)) {
    case kGroupKey:
        FGroup = Values.front().AsInteger();
        return true;
    case kBitsIDKey:
        // Uses the setter and not the field, because a link that is read must announce itself
        // through FieldLinksChanged too.
        SetBitsFieldID(Values.front().AsInteger());
        return true;
    default:
        return false;
    }
}

bool TVKD2BooleanFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2FieldDef::GetParamValues(Index, ASymbol, Values, IsNull);
    switch (Index) {
    case kGroupKey:
        // Group 0 means that the box stands alone, and bits field 0 that it has no parent, so both
        // are left out when they are 0.
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FGroup)), FGroup == 0);
    case kBitsIDKey:
        return GiveParam(ASymbol, Values, IsNull, Variant(int32_t(FBitsFieldID)), FBitsFieldID == 0);
    default:
        return result;
    }
}

TVKD2BasicGraph* TVKD2BooleanFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2FieldDef::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2BooleanFieldDefinition*>(result); copy && copy != this) {
        copy->FGroup = FGroup;
        // The copy refers to the same bits field number as the original.
        copy->FBitsFieldID = FBitsFieldID;
    }
    return result;
}

TVKD2CustomFieldData* TVKD2BitsFieldDefinition::CreateDataField(TVKD2CustomFormulData* AFormulData)
{
    auto* value = new TVKD2BitsData(this, AFormulData);
    value->SetSymbol(FSymbol);
    return value;
}

// Index counts from 0 and must name an existing entry. The method replaces an entry but does not
// lengthen the list; AddParamValues sets its size.
void TVKD2BitsFieldDefinition::SetBoolFieldID(int Index, int NewValue)
{
    if (Index < 0 || Index >= BoolFieldCount())
        throw platform::Exception(QStringLiteral("Przekoczenie zakresu."));
    FBoolFields[size_t(Index)] = NewValue;
    FieldLinksChanged();
}

// An index outside the list gives 0, the number for no field, and GetSubField turns that into
// null. TVKD2BitsData::SetValue relies on this when the value has more characters than the
// definition has boxes.
int TVKD2BitsFieldDefinition::GetSubFieldID(int index) const
{
    return index >= 0 && index < BoolFieldCount() ? FBoolFields[size_t(index)] : 0;
}

TVKD2FieldDefinition* TVKD2BitsFieldDefinition::GetSubField(int index) const
{
    const int id = GetSubFieldID(index);
    return id == 0 ? nullptr : GetDataFieldByID(id);
}

// Gives the first match counted from 0, or -1. The character of that box in a bits value is one
// further on, as positions there count from 1.
int TVKD2BitsFieldDefinition::IndexOfSubField(int ASubFieldID) const
{
    const auto it = std::find(FBoolFields.begin(), FBoolFields.end(), ASubFieldID);
    return it == FBoolFields.end() ? -1 : int(it - FBoolFields.begin());
}

bool TVKD2BitsFieldDefinition::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    if (TVKD2FieldDef::AddParamValues(ASymbol, Values))
        return true;
    if (KeyCode(ASymbol) != kBoolIDKey)
        return false;
    // The key carries the whole list, so reading it replaces the old one. The order matters: with
    // the numbers 7 and 9, field 7 owns the first character of the value and field 9 the second.
    FBoolFields.clear();
    for (const Variant& v : Values)
        FBoolFields.push_back(v.AsInteger());
    FieldLinksChanged();
    return true;
}

bool TVKD2BitsFieldDefinition::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    const bool result = TVKD2FieldDef::GetParamValues(Index, ASymbol, Values, IsNull);
    if (Index != kBoolIDKey)
        return result;
    // All numbers go out under one key, in list order. An empty list leaves the key out.
    Values.clear();
    for (const int id : FBoolFields)
        Values.emplace_back(int32_t(id));
    IsNull = FBoolFields.empty() || ASymbol.isEmpty();
    return true;
}

TVKD2BasicGraph* TVKD2BitsFieldDefinition::GetDuplicate(bool ACopy)
{
    TVKD2BasicGraph* result = TVKD2FieldDef::GetDuplicate(ACopy);
    if (auto* copy = dynamic_cast<TVKD2BitsFieldDefinition*>(result); copy && copy != this)
        copy->FBoolFields = FBoolFields;
    return result;
}

// ---------------------------------------------------------------------------
// TVKD2Data

int TVKD2Data::DataKeyCode(const QString& AName) const
{
    // Code 0 stands for an unknown name and also for the case that there is no register;
    // AddParamValues rejects both.
    TVKD2ClassesRegister* reg = DataClassesRegister();
    return reg ? reg->ValueIDByName(ClassType(), AName) : 0;
}

bool TVKD2Data::LoadFromNode(TVKD2XMLParser&, const TXMLNode& ActualNode)
{
    bool result = true;
    // A child that cannot be read does not stop the loop. The remaining ones are still loaded, and
    // the result only reports that something failed.
    for (TXMLNode child = ActualNode.FirstElement(); child; child = child.NextElement())
        if (!LoadParamsFromNode(child, DataClassesRegister()))
            result = false;
    // The short attribute wins when both are present; with neither, the symbol set at creation
    // stays.
    if (ActualNode.HasAttribute(QStringLiteral("S")))
        FSymbol = ActualNode.Attribute(QStringLiteral("S"));
    else if (ActualNode.HasAttribute(QStringLiteral("SYMBOL")))
        FSymbol = ActualNode.Attribute(QStringLiteral("SYMBOL"));
    return result;
}

bool TVKD2Data::AddParamValues(const QString& ASymbol, const TVariants& Values)
{
    // A key without values is accepted and ignored, which keeps the calls of front() below from
    // meeting an empty list.
    if (Values.empty())
        return true;
    if (ASymbol == QLatin1String("SYMBOL")) {
        FSymbol = FirstText(Values);
        return true;
    }
    const int code = DataKeyCode(ASymbol);
    switch (code) {
    case kValueKey:
        // The SetValue of the number and date classes drops ds_SetValueVisible, so a visible text
        // has to be set after the value, not before it.
        SetValue(0, Values.front());
        return true;
    case kValueVisibleKey:
        SetValueVisible(0, FirstText(Values));
        return true;
    case kFormulaKey:
        SetFormula(0, FirstText(Values));
        return true;
    default:
        // Code 0 is refused here, so AddClassParam sees only codes that the register knows.
        return code != 0 && AddClassParam(code, Values);
    }
}

// The fallback for classes without keys of their own, such as the bits value: each code is
// reported as unknown.
bool TVKD2Data::AddClassParam(int, const TVariants&)
{
    return false;
}

// True is returned only for a symbol that is not empty. The value, the visible text and the
// formula fill Values and leave IsNull false, yet return false, so the result must not be read as
// a sign that nothing was delivered.
bool TVKD2Data::GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull)
{
    ASymbol.clear();
    Values.clear();
    IsNull = false;
    switch (Index) {
    case 0:
        ASymbol = QStringLiteral("S");
        if (FSymbol.isEmpty()) {
            IsNull = true;
            return false;
        }
        Values.emplace_back(FSymbol);
        return true;
    case kValueKey:
        ASymbol = QStringLiteral("V");
        Values.push_back(FValue);
        return false;
    case kValueVisibleKey:
        ASymbol = QStringLiteral("VV");
        Values.emplace_back(FValueVisible);
        return false;
    case kFormulaKey:
        ASymbol = QStringLiteral("F");
        Values.emplace_back(FFormula);
        return false;
    default:
        // For the separators and the date format only the name is given; IsNull marks them as
        // having no value to write.
        if (Index >= kValueThousandCharKey && Index <= kValueDateFormatKey) {
            TVKD2ClassesRegister* reg = DataClassesRegister();
            ASymbol = reg ? reg->ValueNameByID(ClassType(), Index) : QString();
            IsNull = true;
        }
        return false;
    }
}

// Lets a number or date field be emptied by an empty text. Any other input returns false and
// changes nothing, so the SetValue methods that end with this call ignore values of the wrong
// kind.
bool TVKD2Data::ClearOnEmptyText(const Variant& NewValue)
{
    if (!IsEmptyText(NewValue))
        return false;
    // The 16-bit zero is a whole number, neither float nor date, so the float and date classes
    // answer GetValue with their own zero while the ordinal class returns it as it is.
    FValue = Variant(int16_t(0));
    // With the flag set, NumberValueVisible does not format the zero as if it had been typed in.
    Include(ds_SetValueVisible);
    Include(ds_Modified);
    return true;
}

// AOwnKind tells whether FValue has the type its class works with. Only such a value is formatted
// and its text kept; another kind is turned into plain text on each call, and an unset or Null
// value shows nothing.
QString TVKD2Data::NumberValueVisible(bool AOwnKind)
{
    if (Has(ds_SetValueVisible))
        return TVKD2CustomFieldData::GetValueVisible(0);
    if (platform::VarIsEmpty(FValue) || platform::VarIsNull(FValue))
        return {};
    if (!AOwnKind)
        return platform::VarToStr(FValue);
    FValueVisible = FormatValueVisible(FValue);
    // From here on the stored text is returned until a SetValue drops the flag, so each path that
    // changes FValue has to take care of it.
    Include(ds_SetValueVisible);
    return FValueVisible;
}

// ---------------------------------------------------------------------------
// Bits

Variant TVKD2BitsData::GetValue(int Index)
{
    // Index 0 means the whole text, and 1 is the first character. For the value 101, index 2 gives
    // 0 and index 4 gives an empty text, not an error.
    if (Index <= 0)
        return FValue;
    const QString text = platform::VarToStr(FValue);
    return Variant(Index <= text.size() ? QString(text.at(Index - 1)) : QString());
}

QString TVKD2BitsData::GetValueVisible(int Index)
{
    const bool visible = Has(ds_SetValueVisible);
    QString text = visible ? TVKD2CustomFieldData::GetValueVisible(0) : platform::VarToStr(GetValue(Index));
    // This test comes before the character is picked: a stored visible text that begins with OK!
    // gives 1 for each index, not one of its letters.
    if (text.startsWith(QLatin1String("OK!")))
        return QStringLiteral("1");
    // Only a stored visible text still has to be cut to one character; without it, GetValue has
    // already done so.
    if (visible && Index > 0)
        return Index <= text.size() ? QString(text.at(Index - 1)) : QString();
    return text;
}

void TVKD2BitsData::SetValue(int Index, const Variant& NewValue)
{
    if (Index <= 0) {
        TVKD2CustomFieldData::SetValue(Index, NewValue);
        return;
    }
    // A stored visible text describes the old bits, so it no longer counts once one of them is
    // set.
    Exclude(ds_SetValueVisible);
    const QString given = platform::VarToStr(NewValue);
    // Only the first character of the input is used, and empty input counts as 0, which clears the
    // box.
    const QChar mark = given.isEmpty() ? QLatin1Char('0') : given.front();
    QString text = platform::VarToStr(FValue);
    const QString old = text;
    // Fills the gap up to the wanted position. With the value 1 and index 4, the text grows to 100
    // and the new mark makes it 1001.
    while (text.size() < Index - 1)
        text += QLatin1Char('0');
    if (text.size() < Index)
        text += mark;
    else
        text[Index - 1] = mark;
    // The other check boxes of its group are cleared.
    if (auto* bits = dynamic_cast<TVKD2BitsFieldDefinition*>(FFieldDef)) {
        // Positions in the text count from 1 and sub fields from 0, hence the minus one. A
        // position without a check box gives null and leaves its neighbours alone.
        auto* box = dynamic_cast<TVKD2BooleanFieldDefinition*>(bits->GetSubField(Index - 1));
        // Example with three boxes in one group: the value 100 and a 1 at index 3 first give 101,
        // then position 1 is cleared and 001 remains. The loop ends with the text, as boxes beyond
        // it have no character to clear.
        if (box && box->Group() != 0)
            for (int i = 1; i <= text.size(); ++i) {
                if (i == Index)
                    continue;
                auto* other = dynamic_cast<TVKD2BooleanFieldDefinition*>(bits->GetSubField(i - 1));
                if (other && other->Group() == box->Group())
                    text[i - 1] = QLatin1Char('0');
            }
    }
    // A value that is not yet a text is replaced even if its characters are the same, because a
    // number could not keep leading zeros such as in 001.
    if (text != old || !platform::VarIsStr(FValue)) {
        FValue = Variant(text);
        Include(ds_Modified);
    }
}

// ---------------------------------------------------------------------------
// Numbers

bool TVKD2NumericData::AddClassParam(int ACode, const TVariants& Values)
{
    // The thousands separator is the one class key at this level; the decimal separator is added
    // by TVKD2FloatData.
    if (ACode != kValueThousandCharKey)
        return false;
    FThousandChar = FirstText(Values);
    return true;
}

// Without form data the result is a set of empty texts, which the getters take as not set.
TRDefaultParams TVKD2Data::DocumentDefaults() const
{
    TRDefaultParams defaults;
    if (FFormulData)
        FFormulData->GetDefaultParams(defaults);
    return defaults;
}

// The design is reached through the definition, so a value without a definition gets empty
// defaults. An ID that is not known is passed as an empty text.
TRDefaultParams TVKD2Data::DesignDefaults() const
{
    TRDefaultParams defaults;
    if (FFieldDef && FFieldDef->FormulDesign())
        FFieldDef->FormulDesign()->GetDefaultParams(FFieldDef, FFormulData ? FFormulData->ID() : QString(), defaults);
    return defaults;
}

// The first source that is not empty wins: the value itself, the document, the definition, the
// design. The result can still be empty, and then the formatting code falls back to the system
// separator through FirstChar.
QString TVKD2NumericData::GetThousandChar()
{
    if (!FThousandChar.isEmpty())
        return FThousandChar;
    if (QString document = DocumentDefaults().ThousandChar; !document.isEmpty())
        return document;
    if (auto* def = dynamic_cast<TVKD2NumericFieldDefinition*>(FFieldDef); def && !def->ThousandChar().isEmpty())
        return def->ThousandChar();
    return DesignDefaults().ThousandChar;
}

Variant TVKD2OrdinalData::GetValue(int)
{
    // A Boolean also counts as ordinal, so it has to be excluded by its type; it is answered with
    // 0 like a text.
    if (platform::VarIsOrdinal(FValue) && FValue.Type() != platform::varBoolean)
        return FValue;
    if (platform::VarIsFloat(FValue)) {
        try {
            return Variant(int64_t(FValue.AsInt64()));
        } catch (const platform::Exception&) {
            // A float beyond the range of 64 bits gives 0 instead of an exception. FValue itself
            // is not changed.
            return Variant(int64_t(0));
        }
    }
    return Variant(int64_t(0));
}

QString TVKD2OrdinalData::GetValueVisible(int)
{
    // The same test as in GetValue: a stored float is shown as plain text, not in the grouped
    // format.
    return NumberValueVisible(platform::VarIsOrdinal(FValue) && FValue.Type() != platform::varBoolean);
}

void TVKD2OrdinalData::SetValue(int, const Variant& NewValue)
{
    // Dropped before the input is examined, so even after ignored input the visible text is
    // formatted again from FValue.
    Exclude(ds_SetValueVisible);
    if (platform::VarIsNumeric(NewValue)) {
        int64_t number = 0;
        try {
            number = NewValue.AsInt64();
        } catch (const platform::Exception&) {
            return; // beyond a whole number: ignored as a value of the wrong kind
        }
        const bool whole = platform::VarIsOrdinal(FValue) && FValue.Type() != platform::varBoolean;
        // The type is tested first, so AsInt64 is called only on a stored whole number. Setting
        // the same number again does not mark the value as modified.
        if (!whole || FValue.AsInt64() != number) {
            FValue = Variant(number);
            Include(ds_Modified);
        }
        return;
    }
    ClearOnEmptyText(NewValue);
}

// The grouped format needs an ordinal definition; with another one or none the number is shown
// plainly.
QString TVKD2OrdinalData::FormatValueVisible(const Variant& AValue)
{
    if (!dynamic_cast<TVKD2OrdinalFieldDefinition*>(FFieldDef))
        return platform::VarToStr(AValue);
    platform::TFormatSettings fs = platform::SystemFormatSettings();
    fs.ThousandSeparator = FirstChar(GetThousandChar(), fs.ThousandSeparator);
    // Formats with no decimals: 1234567 with a point as separator gives 1.234.567.
    QString text =
        platform::FloatToStrF(platform::Extended(AValue.AsInt64()), platform::TFloatFormat::ffNumber, 20, 0, fs);
    ChopTrailingSpace(text);
    return text;
}

// Uses the same order of sources as GetThousandChar. If all are empty, FormatValueVisible takes a
// comma.
QString TVKD2FloatData::GetDecimalChar()
{
    if (!FDecimalChar.isEmpty())
        return FDecimalChar;
    if (QString document = DocumentDefaults().DecimalChar; !document.isEmpty())
        return document;
    if (auto* def = dynamic_cast<TVKD2RealFieldDefinition*>(FFieldDef); def && !def->DecimalChar().isEmpty())
        return def->DecimalChar();
    return DesignDefaults().DecimalChar;
}

bool TVKD2FloatData::AddClassParam(int ACode, const TVariants& Values)
{
    // Codes other than the decimal separator go on to the numeric base, which knows the thousands
    // separator.
    if (ACode != kValueDecimalCharKey)
        return TVKD2NumericData::AddClassParam(ACode, Values);
    FDecimalChar = FirstText(Values);
    return true;
}

Variant TVKD2FloatData::GetValue(int)
{
    // Callers get a float kind in each case, also when FValue is unset or holds the whole zero of
    // ClearOnEmptyText.
    return platform::VarIsFloat(FValue) ? FValue : Variant(0.0);
}

QString TVKD2FloatData::GetValueVisible(int)
{
    return NumberValueVisible(platform::VarIsFloat(FValue));
}

namespace {

// A number rounded to the exponent e as the definition says: in floating point or in
// exact currency.
platform::Extended Rounded(platform::Extended AValue, int8_t e, TVKD2RoundType ARoundType)
{
    // rt_Down and rt_Trunc share a branch, so they give the same result for negative numbers too.
    switch (ARoundType) {
    case rt_Nearest:
        return core::RoundFloat(AValue, e);
    case rt_Up:
        return core::RoundUpFloat(AValue, e);
    case rt_Down:
    case rt_Trunc:
        return core::TruncFloat(AValue, e);
    }
    // Reached only by a type outside the four cases; the value then stays unrounded.
    return AValue;
}

// Chosen by overload when the value is Currency. The amount never passes through floating point,
// where fractions such as 0.1 have no exact form.
platform::Currency Rounded(platform::Currency AValue, int8_t e, TVKD2RoundType ARoundType)
{
    switch (ARoundType) {
    case rt_Nearest:
        return core::RoundCurrency(AValue, e);
    case rt_Up:
        return core::RoundUpCurrency(AValue, e);
    case rt_Down:
    case rt_Trunc:
        return core::TruncCurrency(AValue, e);
    }
    return AValue;
}

// The value as the field holds it: a number as a double, refused when it is no longer
// finite; an amount as currency.
Variant Held(platform::Extended AValue)
{
    // Tests the value after narrowing, because a number that is finite in a wider type, such as
    // 1e400, becomes infinite as a double. SetRoundedValue turns the exception into an error
    // entry.
    if (!std::isfinite(double(AValue)))
        throw platform::EMathError(QStringLiteral("Invalid floating point operation"));
    return Variant(double(AValue));
}

Variant Held(platform::Currency AValue)
{
    return Variant(AValue);
}

} // namespace

// TDefinition settles the whole path: its TValue picks BoundOf, and through the type of the local
// value also Rounded and Held. ATooLarge is the message for a value that cannot be converted or
// held.
template <class TDefinition>
void TVKD2FloatData::SetRoundedValue(const Variant& NewValue, const QString& ATooLarge)
{
    Exclude(ds_SetValueVisible);
    // Only float kinds are stored. Other input leaves FValue as it was, unless it is an empty
    // text, which clears it.
    if (!platform::VarIsFloat(NewValue)) {
        ClearOnEmptyText(NewValue);
        return;
    }
    // Compares the unrounded input with the stored value, which is already rounded.
    if (platform::VarIsFloat(FValue) && !FieldValueDiffers(NewValue, FValue))
        return;
    // Set before the conversion, so the value counts as modified even when the conversion fails.
    Include(ds_Modified);
    try {
        auto value = BoundOf<typename TDefinition::TValue>(NewValue);
        auto* def = dynamic_cast<TDefinition*>(FFieldDef);
        // Only 10 decimals together with a unit of 0 mean that the number is kept as given. Two
        // decimals without a unit round, and so do 10 decimals with a unit of 0.05. A definition
        // of another type gives null and also no rounding.
        if (def && (def->Round() != 0 || def->Dec() != 10)) {
            const auto e = int8_t(core::RoundingExponent(def->Dec(), def->RoundUnit()));
            value = Rounded(value, e, def->RoundType());
        }
        // Held may throw before the assignment takes place, so FValue keeps its former content
        // when the error is recorded.
        FValue = Held(value);
    } catch (const platform::Exception&) {
        AddErr(ATooLarge);
    }
}

void TVKD2FloatData::SetValue(int, const Variant& NewValue)
{
    SetRoundedValue<TVKD2FloatFieldDefinition>(NewValue, QStringLiteral("Prawdopodobnie zbyt duża liczba."));
}

namespace {

// The visible text of an amount: the number format with grouping and the field's
// decimals; with 10 decimals the trailing zeros go.
QString FormatAmount(platform::Extended AValue, int ADec, QChar ADecimal, QChar AThousand)
{
    platform::TFormatSettings fs = platform::SystemFormatSettings();
    fs.DecimalSeparator = ADecimal;
    fs.ThousandSeparator = AThousand;
    // Equal separators would make the number ambiguous. A decimal comma then gets a point for the
    // thousands, and any other decimal separator gets a blank: 1234.5 with two decimals and commas
    // for both becomes 1.234,50.
    if (fs.ThousandSeparator == fs.DecimalSeparator)
        fs.ThousandSeparator = fs.DecimalSeparator == u',' ? QChar(u'.') : QChar(u' ');
    QString text = platform::FloatToStrF(AValue, platform::TFloatFormat::ffNumber, 20, ADec, fs);
    ChopTrailingSpace(text);
    if (ADec == 10) {
        qsizetype size = text.size();
        // Cuts 12,5000000000 to 12,5. The separator stops the loop, so the zeros of a whole number
        // survive: 100,0000000000 ends as 100 once the bare separator is removed below.
        while (size > 2 && text.at(size - 1) == u'0')
            --size;
        if (size > 1 && text.at(size - 1) == fs.DecimalSeparator)
            --size;
        text.truncate(size);
    }
    return text;
}

} // namespace

// Grouping and fixed decimals apply only to amounts. A field with a float definition shows the
// plain text of its number.
QString TVKD2FloatData::FormatValueVisible(const Variant& AValue)
{
    auto* def = dynamic_cast<TVKD2CurrencyFieldDefinition*>(FFieldDef);
    if (!def)
        return platform::VarToStr(AValue);
    // The last resort for the decimal separator is a comma, whatever the system uses, while the
    // thousands separator falls back to the system.
    const QChar decimal = FirstChar(GetDecimalChar(), u',');
    const QChar thousand = FirstChar(GetThousandChar(), platform::SystemFormatSettings().ThousandSeparator);
    return FormatAmount(AValue.AsExtended(), def->Dec(), decimal, thousand);
}

// Shares the steps of the float value, but converts and rounds in currency and stores a currency
// variant instead of a double.
void TVKD2CurrencyData::SetValue(int, const Variant& NewValue)
{
    SetRoundedValue<TVKD2CurrencyFieldDefinition>(NewValue, QStringLiteral("Prawdopodobnie zbyt duża kwota."));
}

// ---------------------------------------------------------------------------
// Dates

bool TVKD2DateTimeData::AddClassParam(int ACode, const TVariants& Values)
{
    switch (ACode) {
    case kValueDateCharKey:
        FDateChar = FirstText(Values);
        return true;
    case kValueDateFormatKey:
        FDateFormat = FirstText(Values);
        return true;
    default:
        return false;
    }
}

// Asks the sources in the same order as the number separators, and likewise may end with an empty
// text.
QString TVKD2DateTimeData::GetDateChar()
{
    if (!FDateChar.isEmpty())
        return FDateChar;
    if (QString document = DocumentDefaults().DateChar; !document.isEmpty())
        return document;
    if (auto* def = dynamic_cast<TVKD2DateFieldDefinition*>(FFieldDef); def && !def->DateChar().isEmpty())
        return def->DateChar();
    return DesignDefaults().DateChar;
}

QString TVKD2DateTimeData::GetDateFormat()
{
    // A format set on the value itself takes precedence over the document, the definition and the
    // design.
    if (!FDateFormat.isEmpty())
        return FDateFormat;
    if (QString document = DocumentDefaults().DateFormat; !document.isEmpty())
        return document;
    if (auto* def = dynamic_cast<TVKD2DateFieldDefinition*>(FFieldDef); def && !def->DateFormat().isEmpty())
        return def->DateFormat();
    return DesignDefaults().DateFormat;
}

Variant TVKD2DateData::GetValue(int)
{
    // Callers get a date variant in each case; a value of another kind, such as the zero of
    // ClearOnEmptyText, is answered with date 0.
    return FValue.Type() == platform::varDate ? FValue : Variant::FromDateTime(0);
}

QString TVKD2DateData::GetValueVisible(int)
{
    return NumberValueVisible(FValue.Type() == platform::varDate);
}

void TVKD2DateData::SetValue(int, const Variant& NewValue)
{
    Exclude(ds_SetValueVisible);
    if (NewValue.Type() == platform::varDate) {
        // The type is tested first, so AsDateTime is read only from a stored date, and setting the
        // same date again does not mark the value as modified.
        if (FValue.Type() != platform::varDate || FValue.AsDateTime() != NewValue.AsDateTime()) {
            FValue = NewValue;
            Include(ds_Modified);
        }
        return;
    }
    // A date given as text is not parsed: only an empty text has an effect, and other input leaves
    // the stored date in place.
    ClearOnEmptyText(NewValue);
}

QString TVKD2DateData::FormatValueVisible(const Variant& AValue)
{
    auto* def = dynamic_cast<TVKD2DateFieldDefinition*>(FFieldDef);
    if (!def)
        return platform::VarToStr(AValue);
    platform::TFormatSettings fs = platform::SystemFormatSettings();
    // The separator is what a slash in the format prints: dd/mm/yyyy with a hyphen gives
    // 05-03-2024. The settings are a local copy, so the system's own stay untouched.
    fs.DateSeparator = FirstChar(def->DateChar(), fs.DateSeparator);
    // An empty format in the definition means the short date format of the system.
    const QString& format = def->DateFormat().isEmpty() ? fs.ShortDateFormat : def->DateFormat();
    return platform::FormatDateTime(format, AValue.AsDateTime(), fs);
}

} // namespace model
