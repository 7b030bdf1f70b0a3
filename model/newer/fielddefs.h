#pragma once

// Data-field definitions of the newer model: what the form says about each field of
// the engine's document (symbols, captions, graphics, data link, typed settings).

#include "model/newer/elements.h"
#include "platform/runtime/currency.h"
#include "platform/runtime/datetime.h"

#include <QHash>
#include <vector>

namespace model {

class TVKD5ElementGraficzny;

enum TVKD5RoundType : uint8_t { rt_Nearest, rt_Down, rt_Up, rt_Trunc };

// One data field's definition ("FIELDSDEF" child).
class TVKD5DefinicjaPolaDanych : public ImplementsElement<TVKD5ElementFormularza, IVKD5DefinicjaPolaDanych>
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    void Assign(TVKD5ElementFormularza* Source) override;

    int32_t ElementSkojarzonyCount() override { return int32_t(FListaSkojarzonychElementow.size()); }
    QString GetCaptionForUser() override { return FCaptionForUser; }
    QString GetDataLinkSymbols() override { return FDataLinkSymbols; }
    QString GetDataSectionSymbol() override { return FDataSectionSymbol; }
    platform::IntfPtr<IVKD5DefinicjaSekcjiDanych> GetDataSection() override;
    QString GetDefaultText() override { return FDefaultText; }
    platform::IntfPtr<IVKD5ElementFormularza> GetElementSkojarzony(int32_t Index) override;
    bool GetNoEdit() override { return FNoEdit; }
    QString GetSymbol() override { return FSymbol; }
    QString GetSymbolForUser() override { return FSymbolForUser; }
    void SetDataLinkSymbols(const QString& Value) override { FDataLinkSymbols = Value; }
    void SetDataSectionSymbol(const QString& Value) override { FDataSectionSymbol = Value; }

    const QString& Symbol() const { return FSymbol; }
    void SetSymbol(const QString& Value);
    void SetSymbolForUser(const QString& Value) { FSymbolForUser = Value; }
    void SetCaptionForUser(const QString& Value) { FCaptionForUser = Value; }

    // IDs of the graphic elements that draw the field, as read; made empty on request.
    core::ITarn2LIBIntegerDynArray* GetTempGraphicsID();
    bool HasTempGraphicsID() const { return bool(FTempGraphicsID); }
    // The elements that draw the field, in order of linking, without duplicates.
    const std::vector<platform::IntfPtr<IVKD5ElementFormularza>>& GetListaSkojarzonychElementow() const
    {
        return FListaSkojarzonychElementow;
    }
    // Appends an element unless it is linked already.
    void LinkElement(IVKD5ElementFormularza* AElement);
    // Takes a linked element back, with one occurrence of its ID in the graphic IDs.
    void UnlinkElement(IVKD5ElementFormularza* AElement);
    // Links the elements named by the graphic IDs; binds field rectangles to this field.
    void LinkGraphicElements();
    IVKD5DefinicjaPolaDanych* AsFieldDefinition() { return this; }

    // The format settings GetDataFieldFormat reads, in one call: null where the
    // class has no such setting.
    struct TFormatSettings
    {
        const QString* DecimalChar = nullptr;
        const QString* ThousandChar = nullptr;
        const QString* DateChar = nullptr;
        const QString* DateFormat = nullptr;
    };
    virtual TFormatSettings FormatSettings() const { return {}; }

    // A new, empty definition of this object's class.
    virtual TVKD5DefinicjaPolaDanych* NewInstance() const;

private:
    QString FCaptionForUser;
    QString FDataLinkSymbols;
    QString FDataSectionSymbol;
    QString FDefaultText;
    // Position of a linked object, or -1. A field has a few elements: they are
    // searched in the list, and only a longer list gets an index (FLinked).
    int32_t LinkedPosition(const platform::TObject* AIdentity) const;
    void IndexLinked();
    static constexpr size_t kLinkedScanLimit = 16;

    std::vector<platform::IntfPtr<IVKD5ElementFormularza>> FListaSkojarzonychElementow;
    QHash<const platform::TObject*, int32_t> FLinked; // empty up to kLinkedScanLimit
    bool FNoEdit = false;
    QString FSymbol;
    QString FSymbolForUser;
    platform::IntfPtr<core::ITarn2LIBIntegerDynArray> FTempGraphicsID;
};

class TVKD5StringField : public TVKD5DefinicjaPolaDanych
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    TVKD5DefinicjaPolaDanych* NewInstance() const override { return core::New<TVKD5StringField>(); }
    QString DefaultValue() const { return FDefaultValue; }
    QString Mask() const { return FMask; }
    int32_t MaxLength() const { return FMaxLength; }

private:
    QString FDefaultValue;
    QString FMask;
    int32_t FMaxLength = 0;
};

// The display settings that the float and currency fields share.
struct TVKD5NumberSettings
{
    int32_t Dec = 0; // decimal places
    QString DecimalChar;
    double Round = 0;
    TVKD5RoundType RoundType = rt_Nearest;
    QString ThousandChar;

    // 0 when AXMLName names one of them and the holder fits, -1 otherwise.
    int32_t Read(StructureXML* AElement, const QString& AXMLName, bool& named);
};

class TVKD5FloatField : public TVKD5DefinicjaPolaDanych
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    TVKD5DefinicjaPolaDanych* NewInstance() const override { return core::New<TVKD5FloatField>(); }
    TFormatSettings FormatSettings() const override { return {&FSettings.DecimalChar, &FSettings.ThousandChar}; }
    const TVKD5NumberSettings& Settings() const { return FSettings; }
    double DefaultValue() const { return FDefaultValue; }
    double Max() const { return FMax; }
    double Min() const { return FMin; }

private:
    TVKD5NumberSettings FSettings;
    double FDefaultValue = 0;
    double FMax = 0;
    double FMin = 0;
};

// As the float field, with the value and the limits in fixed-point currency (the
// rounding step stays a float).
class TVKD5CurrencyField : public TVKD5DefinicjaPolaDanych
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    TVKD5DefinicjaPolaDanych* NewInstance() const override { return core::New<TVKD5CurrencyField>(); }
    TFormatSettings FormatSettings() const override { return {&FSettings.DecimalChar, &FSettings.ThousandChar}; }
    const TVKD5NumberSettings& Settings() const { return FSettings; }
    platform::Currency DefaultValue() const { return FDefaultValue; }
    platform::Currency Max() const { return FMax; }
    platform::Currency Min() const { return FMin; }

private:
    TVKD5NumberSettings FSettings;
    platform::Currency FDefaultValue;
    platform::Currency FMax;
    platform::Currency FMin;
};

class TVKD5OrdinalField : public TVKD5DefinicjaPolaDanych
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    TVKD5DefinicjaPolaDanych* NewInstance() const override { return core::New<TVKD5OrdinalField>(); }
    TFormatSettings FormatSettings() const override { return {nullptr, &FThousandChar}; }
    int32_t DefaultValue() const { return FDefaultValue; }
    int32_t Max() const { return FMax; }
    int32_t Min() const { return FMin; }
    QString ThousandChar() const { return FThousandChar; }

private:
    int32_t FDefaultValue = 0;
    int32_t FMax = 0;
    int32_t FMin = 0;
    QString FThousandChar;
};

class TVKD5DateField : public TVKD5DefinicjaPolaDanych
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    TVKD5DefinicjaPolaDanych* NewInstance() const override { return core::New<TVKD5DateField>(); }
    TFormatSettings FormatSettings() const override { return {nullptr, nullptr, &FDateChar, &FDateFormat}; }
    QString DateChar() const { return FDateChar; }
    QString DateFormat() const { return FDateFormat; }
    platform::TDateTime DefaultValue() const { return FDefaultValue; }
    platform::TDateTime Max() const { return FMax; }
    platform::TDateTime Min() const { return FMin; }

private:
    QString FDateChar;
    QString FDateFormat;
    platform::TDateTime FDefaultValue = 0;
    platform::TDateTime FMax = 0;
    platform::TDateTime FMin = 0;
};

class TVKD5BooleanField : public TVKD5DefinicjaPolaDanych
{
public:
    int32_t AddElement(StructureXML* AElement, const QString& AXMLName) override;
    TVKD5DefinicjaPolaDanych* NewInstance() const override { return core::New<TVKD5BooleanField>(); }
    int32_t BitsID() const { return FBitsID; }
    bool DefaultValue() const { return FDefaultValue; }
    int32_t Group() const { return FGroup; }
    void SetBitsID(int32_t Value) { FBitsID = Value; }
    void SetGroup(int32_t Value) { FGroup = Value; }

private:
    int32_t FBitsID = 0;
    bool FDefaultValue = false;
    int32_t FGroup = 0;
};

} // namespace model
