#pragma once
// The kinds of data field of the older model (text, floating-point number, amount,
// whole number, date, check box, group of check boxes) and the values a filled
// document holds for them: how a value is set (with the field's rounding) and how
// its visible text is formatted.
#include "model/older/fielddefinition.h"
#include "model/older/filleddata.h"

#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"

#include <vector>

namespace platform {
struct TFormatSettings;
}

namespace model {

enum TVKD2RoundType : uint8_t { rt_Nearest, rt_Down, rt_Up, rt_Trunc };

// ---------------------------------------------------------------------------
// Definitions

// The base of the concrete kinds of field.
class TVKD2FieldDef : public TVKD2FieldDefinition
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2FieldDefinition::TVKD2FieldDefinition;
    void Validate() override { }
};

class TVKD2StringFieldDefinition : public TVKD2FieldDef
{
    VKD2_GRAPH_CLASS(TVKD2StringFieldDefinition)
public:
    using TVKD2FieldDef::TVKD2FieldDef;
    const QString& Mask() const { return FMask; }
    void SetMask(const QString& Value) { FMask = Value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value) { FMaxLength = Value; }

    TVKD2CustomFieldData* CreateDataField(TVKD2CustomFormulData* AFormulData) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

private:
    QString FMask;
    int FMaxLength = 0;
};

class TVKD2NumericFieldDefinition : public TVKD2FieldDef
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2FieldDef::TVKD2FieldDef;
    const QString& ThousandChar() const { return FThousandChar; }
    void SetThousandChar(const QString& Value) { FThousandChar = Value; }

    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

protected:
    QString FThousandChar;
};

class TVKD2RealFieldDefinition : public TVKD2NumericFieldDefinition
{
    VKD2_ABSTRACT_CLASS()
public:
    using TVKD2NumericFieldDefinition::TVKD2NumericFieldDefinition;
    const QString& DecimalChar() const { return FDecimalChar; }
    void SetDecimalChar(const QString& Value) { FDecimalChar = Value; }
    int Dec() const { return FDec; }
    // Kept within 0 to 10.
    void SetDec(int Value);
    TVKD2RoundType RoundType() const { return FRoundType; }
    void SetRoundType(TVKD2RoundType Value) { FRoundType = Value; }
    // The rounding unit; 0 rounds to Dec decimals.
    virtual platform::Extended RoundUnit() const = 0;

    // Fills empty separators from the design's defaults for the document, else from
    // the process-wide settings.
    void UpdateDefaultParams(const QString& FormulDataID) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

protected:
    QString FDecimalChar;
    int FDec = 0;
    TVKD2RoundType FRoundType = rt_Nearest;
};

class TVKD2FloatData;
class TVKD2CurrencyData;

// What number and amount fields share: bounds of the value's type, a rounding unit of
// its own type, and values of class TData. One implementation serves both kinds.
template <class TBound, class TRoundUnit, class TData>
class TVKD2BoundedFieldDefinition : public TVKD2RealFieldDefinition
{
public:
    using TValue = TBound;
    using TVKD2RealFieldDefinition::TVKD2RealFieldDefinition;
    TBound Min() const { return FMin; }
    TBound Max() const { return FMax; }
    TRoundUnit Round() const { return FRound; }
    void SetRound(TRoundUnit Value) { FRound = Value; }

    TVKD2CustomFieldData* CreateDataField(TVKD2CustomFormulData* AFormulData) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

protected:
    TBound FMin{};
    TBound FMax{};
    TRoundUnit FRound = 0;
};

extern template class TVKD2BoundedFieldDefinition<platform::Extended, float, TVKD2FloatData>;
extern template class TVKD2BoundedFieldDefinition<platform::Currency, double, TVKD2CurrencyData>;

// A floating-point number; its rounding unit is kept in single precision.
class TVKD2FloatFieldDefinition : public TVKD2BoundedFieldDefinition<platform::Extended, float, TVKD2FloatData>
{
    VKD2_GRAPH_CLASS(TVKD2FloatFieldDefinition)
public:
    using TVKD2BoundedFieldDefinition::TVKD2BoundedFieldDefinition;
    platform::Extended RoundUnit() const override;
};

// An amount, held and rounded in exact currency.
class TVKD2CurrencyFieldDefinition : public TVKD2BoundedFieldDefinition<platform::Currency, double, TVKD2CurrencyData>
{
    VKD2_GRAPH_CLASS(TVKD2CurrencyFieldDefinition)
public:
    using TVKD2BoundedFieldDefinition::TVKD2BoundedFieldDefinition;
    platform::Extended RoundUnit() const override { return FRound; }
};

class TVKD2OrdinalFieldDefinition : public TVKD2NumericFieldDefinition
{
    VKD2_GRAPH_CLASS(TVKD2OrdinalFieldDefinition)
public:
    using TVKD2NumericFieldDefinition::TVKD2NumericFieldDefinition;
    int Min() const { return FMin; }
    int Max() const { return FMax; }

    TVKD2CustomFieldData* CreateDataField(TVKD2CustomFormulData* AFormulData) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

private:
    int FMin = 0;
    int FMax = 0;
};

class TVKD2DateFieldDefinition : public TVKD2FieldDef
{
    VKD2_GRAPH_CLASS(TVKD2DateFieldDefinition)
public:
    using TVKD2FieldDef::TVKD2FieldDef;
    platform::TDateTime Min() const { return FMin; }
    platform::TDateTime Max() const { return FMax; }
    const QString& DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString& Value) { FDateFormat = Value; }
    const QString& DateChar() const { return FDateChar; }
    void SetDateChar(const QString& Value) { FDateChar = Value; }

    TVKD2CustomFieldData* CreateDataField(TVKD2CustomFormulData* AFormulData) override;
    // Fills an empty date format and date character from the design's defaults for
    // the document, else from the process-wide settings.
    void UpdateDefaultParams(const QString& FormulDataID) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

private:
    platform::TDateTime FMin = 0;
    platform::TDateTime FMax = 0;
    QString FDateFormat;
    QString FDateChar;
};

// One check box; its value is one position of its group's value.
class TVKD2BooleanFieldDefinition : public TVKD2FieldDef
{
    VKD2_GRAPH_CLASS(TVKD2BooleanFieldDefinition)
public:
    using TVKD2FieldDef::TVKD2FieldDef;
    // Check boxes of one group exclude each other; 0 for none.
    int Group() const { return FGroup; }
    void SetGroup(int Value) { FGroup = Value; }
    int BitsFieldID() const { return FBitsFieldID; }
    void SetBitsFieldID(int Value);

    int MainFieldID() const override { return FBitsFieldID; }
    TVKD2FieldDefinition* GetMainField() const override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

private:
    int FGroup = 0;
    int FBitsFieldID = 0;
};

// A group of check boxes: its value is a text with one character per check box.
class TVKD2BitsFieldDefinition : public TVKD2FieldDef
{
    VKD2_GRAPH_CLASS(TVKD2BitsFieldDefinition)
public:
    using TVKD2FieldDef::TVKD2FieldDef;
    int BoolFieldCount() const { return int(FBoolFields.size()); }
    // 0 for a position out of range.
    int GetBoolFieldID(int Index) const { return GetSubFieldID(Index); }
    // Raises "Przekoczenie zakresu." for a position out of range.
    void SetBoolFieldID(int Index, int NewValue);

    TVKD2CustomFieldData* CreateDataField(TVKD2CustomFormulData* AFormulData) override;
    int SubFieldCount() const override { return BoolFieldCount(); }
    int GetSubFieldID(int index) const override;
    TVKD2FieldDefinition* GetSubField(int index) const override;
    int IndexOfSubField(int ASubFieldID) const override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;
    TVKD2BasicGraph* GetDuplicate(bool ACopy) override;

private:
    std::vector<int> FBoolFields;
};

// ---------------------------------------------------------------------------
// Values

// The base of the values of DOCDATA: reads its parameters through the data register.
class TVKD2Data : public TVKD2CustomFieldData
{
public:
    using TVKD2CustomFieldData::TVKD2CustomFieldData;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    bool LoadFromNode(TVKD2XMLParser& XMLParser, const TXMLNode& ActualNode) override;
    bool AddParamValues(const QString& ASymbol, const TVariants& Values) override;
    bool GetParamValues(int Index, QString& ASymbol, TVariants& Values, bool& IsNull) override;

protected:
    // The class's own key (10 to 13); false for a key it does not have.
    virtual bool AddClassParam(int ACode, const TVariants& Values);
    // The key code of a name in the data register (0 when unknown).
    int DataKeyCode(const QString& AName) const;
    // Clears the value when NewValue is an empty text: 0, shown by its visible text.
    bool ClearOnEmptyText(const platform::Variant& NewValue);
    // The visible text of a number or date: the set visible text, nothing for an empty
    // value, the formatted value (kept as the visible text) for a value of the class's
    // kind, else the plain text.
    QString NumberValueVisible(bool AOwnKind);
    // The separators and date format the document gives, and those the design gives
    // for the field's definition in that document.
    TRDefaultParams DocumentDefaults() const;
    TRDefaultParams DesignDefaults() const;
};

class TVKD2StringData : public TVKD2Data
{
public:
    using TVKD2Data::TVKD2Data;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
};

class TVKD2BitsData : public TVKD2Data
{
public:
    using TVKD2Data::TVKD2Data;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    // Position 0: the whole text; position n: its n-th character (empty past the end).
    platform::Variant GetValue(int Index) override;
    QString GetValueVisible(int Index) override;
    // Position n: places the first character of the value (empty counts as "0") at n,
    // padding with "0"; the other check boxes of its group become "0".
    void SetValue(int Index, const platform::Variant& NewValue) override;
};

class TVKD2NumericData : public TVKD2Data
{
public:
    using TVKD2Data::TVKD2Data;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
    // The first non-empty of: its own, the document's default, the definition's, the
    // design's default for the definition and the document.
    virtual QString GetThousandChar();
    QString ThousandChar() { return GetThousandChar(); }
    void SetThousandChar(const QString& Value) { FThousandChar = Value; }

protected:
    bool AddClassParam(int ACode, const TVariants& Values) override;

    QString FThousandChar;
};

class TVKD2OrdinalData : public TVKD2NumericData
{
public:
    using TVKD2NumericData::TVKD2NumericData;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    platform::Variant GetValue(int Index) override;
    QString GetValueVisible(int Index) override;
    void SetValue(int Index, const platform::Variant& NewValue) override;
    QString FormatValueVisible(const platform::Variant& AValue) override;
};

class TVKD2FloatData : public TVKD2NumericData
{
public:
    using TVKD2NumericData::TVKD2NumericData;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
    virtual QString GetDecimalChar();
    QString DecimalChar() { return GetDecimalChar(); }
    void SetDecimalChar(const QString& Value) { FDecimalChar = Value; }

    platform::Variant GetValue(int Index) override;
    QString GetValueVisible(int Index) override;
    void SetValue(int Index, const platform::Variant& NewValue) override;
    QString FormatValueVisible(const platform::Variant& AValue) override;

protected:
    bool AddClassParam(int ACode, const TVariants& Values) override;
    // Sets a number rounded as a definition of class TDefinition says, in the type of
    // its bounds; too large a number adds ATooLarge to the errors.
    template <class TDefinition>
    void SetRoundedValue(const platform::Variant& NewValue, const QString& ATooLarge);

    QString FDecimalChar;
};

class TVKD2CurrencyData : public TVKD2FloatData
{
public:
    using TVKD2FloatData::TVKD2FloatData;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
    void SetValue(int Index, const platform::Variant& NewValue) override;
};

class TVKD2DateTimeData : public TVKD2Data
{
public:
    using TVKD2Data::TVKD2Data;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }
    virtual QString GetDateChar();
    virtual QString GetDateFormat();
    QString DateChar() { return GetDateChar(); }
    QString DateFormat() { return GetDateFormat(); }
    void SetDateChar(const QString& Value) { FDateChar = Value; }
    void SetDateFormat(const QString& Value) { FDateFormat = Value; }

protected:
    bool AddClassParam(int ACode, const TVariants& Values) override;

    QString FDateChar;
    QString FDateFormat;
};

class TVKD2DateData : public TVKD2DateTimeData
{
public:
    using TVKD2DateTimeData::TVKD2DateTimeData;
    static TVKD2BasicClass StaticClass();
    TVKD2BasicClass ClassType() const override { return StaticClass(); }

    platform::Variant GetValue(int Index) override;
    QString GetValueVisible(int Index) override;
    void SetValue(int Index, const platform::Variant& NewValue) override;
    QString FormatValueVisible(const platform::Variant& AValue) override;
};

} // namespace model
