#pragma once

// Small stand-ins for the services the newer form model takes from its neighbours:
// engine fields and values, the measuring canvas, the editing settings and the
// document-data object's format getters.

#include "core/base/interfacedobject.h"
#include "interfaces/editingsettings.h"
#include "interfaces/enginedocument.h"
#include "interfaces/tempcanvas.h"
#include "model/newer/documentdata.h"

#include <QString>
#include <utility>
#include <vector>

namespace fakes {

using platform::IntfPtr;

class TFakeValue : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_Value>
{
public:
    explicit TFakeValue(interfaces::TFormularzeZUV_ValueType type) : type_(type) {}
    interfaces::TFormularzeZUV_ValueType ValueType() override { return type_; }

private:
    interfaces::TFormularzeZUV_ValueType type_;
};

// The value of a switch group: vt_Bits and one field per switch.
class TFakeBitsValue : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_Value,
                                                   interfaces::IFormularzeZUV_BitsValue>
{
public:
    explicit TFakeBitsValue(std::vector<IntfPtr<interfaces::IFormularzeZUV_DataField>> bits) : bits_(std::move(bits)) {}
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Bits; }
    int32_t CountBits() override { return int32_t(bits_.size()); }
    IntfPtr<interfaces::IFormularzeZUV_DataField> GetBit(int32_t Index) override { return bits_.at(size_t(Index)); }

private:
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataField>> bits_;
};

class TFakeAdderItem
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdderItem>
{
public:
    TFakeAdderItem(QString text, QString formula) : text_(std::move(text)), formula_(std::move(formula)) {}
    QString GetText() override { return text_; }
    QString GetFormula() override { return formula_; }

private:
    QString text_, formula_;
};

class TFakeAdder : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdder>
{
public:
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem>> items;
    int32_t Count() override { return int32_t(items.size()); }
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> GetItems(int32_t Index) override
    {
        return items.at(size_t(Index));
    }
};

// An engine field with a symbol, a caption, a value and sub-fields.
class TFakeDataField : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataField>
{
public:
    QString symbol, userSymbol, caption, notes;
    IntfPtr<interfaces::IFormularzeZUV_Value> value;
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataField>> subFields;
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> adder;

    QString Symbol() override { return symbol; }
    QString UserSymbol() override { return userSymbol; }
    QString Caption() override { return caption; }
    IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override { return value; }
    IntfPtr<interfaces::IFormularzeZUV_DataField> GetSubFields(int32_t Index) override
    {
        return subFields.at(size_t(Index));
    }
    int32_t SubFieldCount(bool) override { return int32_t(subFields.size()); }
    QString GetNotes() override { return notes; }
    void SetNotes(const QString& Value) override { notes = Value; }
    bool IsAdder() override { return bool(adder); }
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override { return adder; }
};

inline IntfPtr<interfaces::IFormularzeZUV_DataField> Field(const QString& symbol, interfaces::TFormularzeZUV_ValueType type,
                                                           const QString& caption = {}, const QString& userSymbol = {})
{
    auto* f = core::New<TFakeDataField>();
    f->symbol = symbol;
    f->userSymbol = userSymbol;
    f->caption = caption;
    f->value = core::New<TFakeValue>(type);
    return f;
}

inline TFakeDataField* AsFake(const IntfPtr<interfaces::IFormularzeZUV_DataField>& f)
{
    return dynamic_cast<TFakeDataField*>(f.Get());
}

// Measures every text as a fixed rectangle, or as the height given for it; records
// the font it was set to.
class TFixedCanvas : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IVKD5TempCanvas>
{
public:
    int32_t width = 1000;
    int32_t height = 300;
    std::vector<std::pair<QString, int32_t>> heights;  // text -> height
    QString fontName;
    int32_t fontHeight = 0;

    core::TRect GetTextRect(const QString& tx) override
    {
        for (const auto& [text, h] : heights)
            if (text == tx)
                return {0, 0, width, h};
        return {0, 0, width, height};
    }
    void SetFontHeight(int32_t AFontHeight) override { fontHeight = AFontHeight; }
    void SetFontName(const QString& AFontName) override { fontName = AFontName; }
};

class TFakeEditingSettings : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IEditingSettings>
{
public:
    bool systemSeparators = false;
    bool systemDateFormat = false;
    bool thousandSeparator = true;
    bool UseSystemSeparators() override { return systemSeparators; }
    bool UseSystemDateFormat() override { return systemDateFormat; }
    bool UseThousandSeparator() override { return thousandSeparator; }
};

// The format getters of an open document.
class TFakeDocumentFormat : public platform::Implements<core::TTarn2LibInterfacedObject, model::IVKD5DaneDokumentu>
{
public:
    QChar dateChar, decimalChar, thousandChar;
    QString dateFormat;
    bool useThousandChar = false;
    QChar GetDateChar() override { return dateChar; }
    QString GetDateFormat() override { return dateFormat; }
    QChar GetDecimalChar() override { return decimalChar; }
    QChar GetThousadChar() override { return thousandChar; }
    bool GetUseThousandChar() override { return useThousandChar; }
};

} // namespace fakes
