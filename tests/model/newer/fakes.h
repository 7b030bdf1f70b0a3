/*
 * Provides in-memory doubles for the interfaces that the newer form model calls. A test sets their
 * public members, lets the model work on them and then reads the same members, counters and logs
 * to see what was done. Contained objects are held by IntfPtr and so live as long as their holder.
 * Getters that take an index use at(), so a negative or too large index throws std::out_of_range
 * instead of reading past the end. Arguments that a double has no use for are left unnamed and
 * ignored.
 */
#pragma once

// Small stand-ins for the services the newer form model takes from its neighbours:
// engine fields and values, the measuring canvas, the editing settings and the
// document-data object's format getters.

#include "core/base/interfacedobject.h"
#include "interfaces/appevents.h"
#include "interfaces/datalinks.h"
#include "interfaces/documentdatabaseaccess.h"
#include "interfaces/editingsettings.h"
#include "interfaces/enginedocument.h"
#include "interfaces/formcatalogueaccess.h"
#include "interfaces/tempcanvas.h"
#include "tests/support/null_enginedoc.h"
#include "tests/support/null_enginefield.h"

#include <QMap>
#include <QString>
#include <utility>
#include <vector>

namespace fakes {

using platform::IntfPtr;

// Answers only the question of its type, which is fixed at construction; everything else is left
// to TNullValue.
class TFakeValue : public testsupport::TNullValue
{
public:
    explicit TFakeValue(interfaces::TFormularzeZUV_ValueType type) : type_(type) { }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return type_; }

private:
    interfaces::TFormularzeZUV_ValueType type_;
};

// The value of a switch group: vt_Bits and one field per switch.
class TFakeBitsValue : public platform::Implements<testsupport::TNullValue, interfaces::IFormularzeZUV_BitsValue>
{
public:
    // The list is taken by value and moved in, so the group holds its own references to the switch
    // fields.
    explicit TFakeBitsValue(std::vector<IntfPtr<interfaces::IFormularzeZUV_DataField>> bits)
        : bits_(std::move(bits)) { }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Bits; }
    int32_t CountBits() override { return int32_t(bits_.size()); }
    IntfPtr<interfaces::IFormularzeZUV_DataField> GetBit(int32_t Index) override { return bits_.at(size_t(Index)); }
    // The set of bits is kept apart from the switch fields: SetValue changes what GetValue returns
    // but touches no field in bits_, and CountBits keeps following the field list.
    interfaces::TBits GetValue() override { return value_; }
    void SetValue(const interfaces::TBits& Value) override { value_ = Value; }

private:
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataField>> bits_;
    interfaces::TBits value_;
};

// Stores a text and a formula without evaluating anything: the value stays 0 and the error range
// er_none whatever formula is set.
class TFakeAdderItem
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdderItem>
{
public:
    TFakeAdderItem(QString text, QString formula) : text_(std::move(text)), formula_(std::move(formula)) { }
    QString GetText() override { return text_; }
    QString GetFormula() override { return formula_; }
    interfaces::TFormularzeZUV_ErrorRange GetErrorRange() override { return interfaces::er_none; }
    QString GetErrorText() override { return {}; }
    platform::Extended GetValue() override { return 0; }
    void SetFormula(const QString& Value) override { formula_ = Value; }
    void SetText(const QString& Value) override { text_ = Value; }

private:
    QString text_, formula_;
};

class TFakeAdder
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataFieldAdder>
{
public:
    // Filled directly by the test, since Add below stores nothing.
    std::vector<IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem>> items;
    int32_t Count() override { return int32_t(items.size()); }
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdderItem> GetItems(int32_t Index) override
    {
        return items.at(size_t(Index));
    }
    // Ignores both texts, so Count stays as the test set it. DeleteItem likewise changes nothing,
    // while Clear does empty the list.
    void Add(const QString&, const QString&) override { }
    void Clear() override { items.clear(); }
    void DeleteItem(int32_t) override { }
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return interfaces::er_none; }
    QString GetAsString() override { return {}; }
    // Not added up from the items: the sum is 0 even when items are present, and SetSum is
    // ignored.
    platform::Extended GetSum() override { return 0; }
    void SetAsString(const QString&) override { }
    void SetSum(platform::Extended) override { }
};

// An engine field with a symbol, a caption, a value and sub-fields.
class TFakeDataField : public testsupport::TNullDataField
{
public:
    QString symbol, userSymbol, caption, notes;
    // Null until the test or the Field helper assigns one, and GetFieldValue then hands out null
    // as it is.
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
    // The flag is ignored, so the count is the same for both of its values.
    int32_t SubFieldCount(bool) override { return int32_t(subFields.size()); }
    QString GetNotes() override { return notes; }
    void SetNotes(const QString& Value) override { notes = Value; }
    // Derived from the pointer itself, so a field calls itself an adder exactly when GetAdder has
    // something to return.
    bool IsAdder() override { return bool(adder); }
    IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override { return adder; }
};

// Builds a field with a plain TFakeValue of the given type. For a switch group the type vt_Bits
// alone brings no switches; such a test has to put a TFakeBitsValue into value itself.
inline IntfPtr<interfaces::IFormularzeZUV_DataField> Field(const QString& symbol,
                                                           interfaces::TFormularzeZUV_ValueType type,
                                                           const QString& caption = {}, const QString& userSymbol = {})
{
    auto* f = core::New<TFakeDataField>();
    f->symbol = symbol;
    f->userSymbol = userSymbol;
    f->caption = caption;
    f->value = core::New<TFakeValue>(type);
    return f;
}

// Gets back to the public members of a field known only by its interface. The result is null for a
// null pointer or a field of another class, and it is borrowed: it adds no reference, so the
// caller's pointer must outlive it.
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
    // Searched from the front, so the first entry wins when a text is listed twice.
    std::vector<std::pair<QString, int32_t>> heights; // text -> height
    QString fontName;
    // Only recorded: neither the font height nor the font name changes what GetTextRect returns.
    int32_t fontHeight = 0;

    // The text must match an entry exactly to get that height. With heights holding "A" and 500,
    // "A" measures 1000 by 500 and any other text 1000 by 300; the width is the same in both
    // cases.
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

// Three independent switches that a test may flip at any time, since each getter reads its member
// when called. By default the system's separators and date format are off and the thousand
// separator is on.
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

// The module's drawing definitions: counts how often the text is read.
class TFakeGraph
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_GraphDefinition>
{
public:
    QString text;
    // Lets a test tell whether the definition text was read again or taken from an earlier
    // reading.
    int reads = 0;
    // The braces give the type a definite value before SetGraphDefinitionType is first called.
    interfaces::TGraphDefinitionType type{};
    void SetGraphDefinitionType(interfaces::TGraphDefinitionType Type) override { type = Type; }
    interfaces::TGraphDefinitionType GetGraphDefinitionType() override { return type; }
    QString DefinitionByXML() override
    {
        // Counted before the type is looked at, so a request made with another type raises the
        // count too, although it gets an empty text.
        ++reads;
        return type == interfaces::gdt_VKD5Res ? text : QString();
    }
};

// An engine document holding plain values; records the data-stream hook.
class TFakeDoc : public testsupport::TNullDoc
{
public:
    // Created together with the document, so Graph() returns an object without any preparation by
    // the test.
    IntfPtr<TFakeGraph> graph{core::New<TFakeGraph>()};
    // Holds a counted reference while it is set. A test sees through it whether the document-data
    // object has connected itself and whether it has let go again.
    IntfPtr<interfaces::IOnGetDataStream> onGetDataStream;
    QString dataArea, dateFormat, id, alias, notes, helpURL, asString, caption;
    // A default QChar is the null character, which the creation test uses as a separator not set
    // yet. A test that wants a separator kept must assign it before the document-data object is
    // created.
    QChar dateSeparator, decimalSeparator, thousandSeparator;
    bool useThousands = false, terminates = false, modified = false, helpExists = false, entering = false;
    bool nullCurrency = false, nullNumbers = false, zakKwot = false, crossed = false, upper = false;
    int cleared = 0;
    // A bare number that claims child documents without there being any, enough for code that only
    // asks how many there are.
    int32_t childDocs = 0;
    QString dataStreams; // "name=value" lines

    // Counts the calls and keeps the fields.
    void DataFieldsClear() override { ++cleared; }
    // Returns the text last set, whatever the two arguments say. SetAsString parses nothing, so
    // the fields and the other members stay as they were.
    QString GetAsString(const QString&, const QString&) override { return asString; }
    void SetAsString(const QString&, const QString&, const QString& Value) override { asString = Value; }
    // Reports success without using the reader or writer it is given.
    bool GetAsDataRW(interfaces::IDataFormRW*, bool, const QString&, const QString&) override { return true; }
    QString GetDataArea() override { return dataArea; }
    void SetDataArea(const QString& Value) override { dataArea = Value; }
    QString GetDataStreamsAsString() override { return dataStreams; }
    QString GetDateFormat() override { return dateFormat; }
    void SetDateFormat(const QString& Value) override { dateFormat = Value; }
    QChar GetDateSeparator() override { return dateSeparator; }
    void SetDateSeparator(QChar Value) override { dateSeparator = Value; }
    QChar GetDecimalSeparator() override { return decimalSeparator; }
    void SetDecimalSeparator(QChar Value) override { decimalSeparator = Value; }
    QChar GetThousandSeparator() override { return thousandSeparator; }
    void SetThousandSeparator(QChar Value) override { thousandSeparator = Value; }
    bool GetUseThousandsSeparator() override { return useThousands; }
    void SetUseThousandsSeparator(bool Value) override { useThousands = Value; }
    bool GetTerminatesAmountWithoutDecimal() override { return terminates; }
    void SetTerminatesAmountWithoutDecimal(bool Value) override { terminates = Value; }
    bool GetAlwaysNullVisibleInCurrencyResult() override { return nullCurrency; }
    void SetAlwaysNullVisibleInCurrencyResult(bool Value) override { nullCurrency = Value; }
    bool GetAlwaysNullVisibleInNumbersResult() override { return nullNumbers; }
    void SetAlwaysNullVisibleInNumbersResult(bool Value) override { nullNumbers = Value; }
    bool GetZakKwotBezDec() override { return zakKwot; }
    void SetZakKwotBezDec(bool Value) override { zakKwot = Value; }
    bool GetCrossedFieldsBlank() override { return crossed; }
    void SetCrossedFieldsBlank(bool Value) override { crossed = Value; }
    bool GetUpperCaseOutputText() override { return upper; }
    void SetUpperCaseOutputText(bool Value) override { upper = Value; }
    QString GetID() override { return id; }
    void SetID(const QString& Value) override { id = Value; }
    QString GetAlias() override { return alias; }
    void SetAlias(const QString& Value) override { alias = Value; }
    bool GetModifiedFlag() override { return modified; }
    void SetModifiedFlag(bool Value) override { modified = Value; }
    QString GetNotes() override { return notes; }
    void SetNotes(const QString& Value) override { notes = Value; }
    QString DefaultCaption(bool) override { return caption; }
    int32_t ChildDocCount() override { return childDocs; }
    QString GetHelpURL() override { return helpURL; }
    void SetHelpURL(const QString& Value) override { helpURL = Value; }
    bool HelpExists() override { return helpExists; }
    // Takes a plain pointer and keeps a reference to it; passing null drops the one held before.
    void SetOnGetDataStream(interfaces::IOnGetDataStream* AValue) override { onGetDataStream = AValue; }
    bool GetTrwaWpisywanieDanych() override { return entering; }
    void SetTrwaWpisywanieDanych(bool Value) override { entering = Value; }
    IntfPtr<interfaces::IFormularzeZUV_GraphDefinition> Graph() override { return graph; }
};

// A symbol and its value, both fixed at construction.
class TFakeDataStream : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDataStreamAccess>
{
public:
    TFakeDataStream(QString symbol, QString value) : symbol_(std::move(symbol)), value_(std::move(value)) { }
    QString GetDataStream() override { return value_; }
    QString GetDataStreamSymbol() override { return symbol_; }

private:
    QString symbol_, value_;
};

// A catalogue entry with a symbol and default data streams.
class TFakeFormParam : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormEntryAccess>
{
public:
    QString symbol;
    std::vector<IntfPtr<interfaces::IDataStreamAccess>> streams;
    // An entry starts as current, available off line and not a test version, so a test changes
    // only the flag it is about.
    bool current = true, offLine = true, testVersion = false;
    platform::TDateTime endDate = 0;
    std::vector<IntfPtr<interfaces::IFormSectionAccess>> sections;

    QString Get_Symbol() override { return symbol; }
    int32_t DataStreamDefaultCount() override { return int32_t(streams.size()); }
    IntfPtr<interfaces::IDataStreamAccess> Get_DataStream(int32_t Index) override { return streams.at(size_t(Index)); }
    bool Get_Current() override { return current; }
    platform::TDateTime Get_EndDate() override { return endDate; }
    bool Get_OffLine() override { return offLine; }
    int32_t Get_SectionsCount() override { return int32_t(sections.size()); }
    IntfPtr<interfaces::IFormSectionAccess> Get_Sections(int32_t Index) override { return sections.at(size_t(Index)); }
    bool Get_TestVersion() override { return testVersion; }
};

// The index of a form is its position in the vector, so the order in which a test adds entries is
// the order the model sees.
class TFakeManager : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormCatalogueAccess>
{
public:
    std::vector<IntfPtr<interfaces::IFormEntryAccess>> forms;
    int32_t Get_FormsCount() override { return int32_t(forms.size()); }
    IntfPtr<interfaces::IFormEntryAccess> Get_Forms(int32_t Index) override { return forms.at(size_t(Index)); }
};

// A stream store that records every text set, in order.
class TFakeStreamFile : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDataStreamFileAccess>
{
public:
    // The full log beside the final state in values. Setting "A" to 1 and then to 2 leaves two
    // pairs here and a single entry "2" there. A test can fill values directly to have a stored
    // stream that does not count as written.
    std::vector<std::pair<QString, QString>> writes;
    QMap<QString, QString> values;
    // An unknown name gives an empty text, the same answer as for a name stored with an empty
    // value.
    QString GetAsString(const QString& Name) override { return values.value(Name); }
    void SetAsString(const QString& Name, const QString& Value) override
    {
        writes.emplace_back(Name, Value);
        values[Name] = Value;
    }
};

class TFakeDBManager : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IDocumentDatabaseAccess>
{
public:
    // Two separate stores, so a test can give the same name different texts and see which of them
    // was asked.
    IntfPtr<TFakeStreamFile> streams{core::New<TFakeStreamFile>()};
    IntfPtr<TFakeStreamFile> defaults{core::New<TFakeStreamFile>()};
    int defaultRequests = 0;
    // The argument is ignored: all callers share one store, whatever name they ask for.
    IntfPtr<interfaces::IDataStreamFileAccess> GetDataStreamFile(const QString&) override { return streams; }
    IntfPtr<interfaces::IDataStreamFileAccess> GetDataStreamDefaultFile(const QString&) override
    {
        // Only requests for the defaults are counted; those for the ordinary store are not.
        ++defaultRequests;
        return defaults;
    }
};

} // namespace fakes
