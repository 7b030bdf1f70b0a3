/*
 * Lets a test set up engine objects by assigning public members, which the overridden getters then
 * read back. Fields form a tree through AddSub, each field has a value object of its own, and
 * fields and documents carry lists of errors that EditorError can build. Form definitions are
 * different: EditorDefinition sends XML text through the model's own parser and loader, so the
 * result is a real model object.
 */
#pragma once

// Small fakes of the editor's tests: an engine field with settable errors, symbols,
// sub-fields and value, a document with error objects, a form entry, and a form
// definition read from a few lines of XML.

#include "core/base/interfacedobject.h"
#include "core/xml/simplexml.h"
#include "core/xml/xmlstructure.h"
#include "interfaces/enginevalues.h"
#include "interfaces/errorobject.h"
#include "interfaces/formcatalogueaccess.h"
#include "model/newer/documentdata.h"
#include "model/newer/formdefinition.h"
#include "model/newer/xmlloader.h"
#include "platform/runtime/stringlist.h"
#include "tests/support/null_enginedoc.h"
#include "tests/support/null_enginefield.h"

#include <vector>

namespace testsupport {

// Fills the concrete error class through its setters and hands it out as the interface. Text and
// range are required; the identifier, extended text and URL stay empty unless given.
inline platform::IntfPtr<interfaces::IFormularzeZUV_Error>
EditorError(const QString& Text, interfaces::TFormularzeZUV_ErrorRange Range, const QString& ID = {},
            const QString& Extended = {}, const QString& URL = {})
{
    platform::IntfPtr<interfaces::TFormularzeZUV_Error> error(core::New<interfaces::TFormularzeZUV_Error>());
    error->SetFirstLine(Text);
    error->SetRange(Range);
    error->SetID(ID);
    error->SetExtended(Extended);
    error->SetURL(URL);
    return error;
}

// A yes/no value whose reported type can be changed freely. Its state is just type and on: the
// text getters answer with empty strings, and the setters for text, invalid text and emptiness
// discard what they are given.
class TEditorValue : public platform::Implements<TNullValue, interfaces::IFormularzeZUV_BoolValue>
{
public:
    interfaces::TFormularzeZUV_ValueType type = interfaces::vt_Text;
    bool on = false;
    interfaces::TFormularzeZUV_ValueType ValueType() override { return type; }
    platform::IntfPtr<interfaces::IFormularzeZUV_BitsValue> BitsValue() override { return nullptr; }
    uint8_t ChoiceGroup() override { return 0; }
    bool GetValue() override { return on; }
    int32_t Index() override { return 0; }
    void SetValue(bool Value) override { on = Value; }
    // The second copy of the value's operations (see platform/runtime/interface.h).
    bool GetEmptyValue() override { return TNullValue::GetEmptyValue(); }
    QString GetInvalidTextValue() override { return {}; }
    int32_t GetMaxLength() override { return 0; }
    QString GetTextValue() override { return {}; }
    bool IsValueError() override { return false; }
    void SetEmptyValue(bool) override { }
    void SetInvalidTextValue(const QString&) override { }
    void SetTextValue(const QString&) override { }
    bool IsNull() override { return false; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override { return nullptr; }
};

// A field that answers from its members. Changing a member takes effect at the next call, since
// nothing is cached.
class TEditorField : public TNullDataField
{
public:
    QString symbol, absolute, user, notes;
    // The lists hold interface pointers, while parent below is a plain pointer. A child therefore
    // does not keep its parent alive, and the two do not hold each other in a cycle.
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Error>> errors;
    std::vector<FieldPtr> subs;
    TEditorField* parent = nullptr;
    interfaces::TFormularzeZUV_ErrorRange range = interfaces::er_none;
    // Created together with the field, so a test can set value->on or value->type straight away.
    platform::IntfPtr<TEditorValue> value{core::New<TEditorValue>()};
    int32_t order = 0;
    bool tabStop = false, noEdit = false, resulting = false, help = false;

    QString Symbol() override { return symbol; }
    // Without an absolute symbol the plain one serves for both: symbol "A" with absolute empty
    // gives "A".
    QString SymbolAbsolute() override { return absolute.isEmpty() ? symbol : absolute; }
    QString UserSymbol() override { return user; }
    QString GetNotes() override { return notes; }
    void SetNotes(const QString& Value) override { notes = Value; }
    int32_t ErrorCount() override { return int32_t(errors.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t i) override
    {
        // An index outside the list gives null instead of failing: with two errors, 0 and 1
        // answer, while -1 and 2 give null. The sign is tested before the conversion to an
        // unsigned type.
        return i >= 0 && size_t(i) < errors.size() ? errors[size_t(i)] : nullptr;
    }
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return range; }
    // The flag is ignored, so the count is the same for either value and matches the indexes
    // GetSubFields accepts.
    int32_t SubFieldCount(bool) override { return int32_t(subs.size()); }
    FieldPtr GetSubFields(int32_t i) override { return i >= 0 && size_t(i) < subs.size() ? subs[size_t(i)] : nullptr; }
    FieldPtr ParentField() override { return parent; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override
    {
        // The value class contains the general value interface twice, through its null base and
        // through the yes/no interface. The cast names the second path, as a direct conversion
        // would be ambiguous.
        return static_cast<interfaces::IFormularzeZUV_BoolValue*>(value.Get());
    }
    int32_t OrderIndex() override { return order; }
    bool DoTabStop() override { return tabStop; }
    bool DoNoEdit() override { return noEdit; }
    bool IsResultingField() override { return resulting; }
    bool HelpExists() override { return help; }
    // Sets both directions of the link, so use it instead of filling subs by hand, which would
    // leave ParentField null. It does not check for duplicates or take Sub out of an earlier
    // parent's list.
    void AddSub(TEditorField* Sub)
    {
        subs.emplace_back(Sub);
        Sub->parent = this;
    }
};

// A document with settable texts and errors that counts requests to calculate.
class TEditorDoc : public TNullDoc
{
public:
    QString id, notes;
    std::vector<platform::IntfPtr<interfaces::IFormularzeZUV_Error>> errors;
    int calculations = 0;
    QString GetID() override { return id; }
    QString GetNotes() override { return notes; }
    int32_t ErrorCount() override { return int32_t(errors.size()); }
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t i) override
    {
        return i >= 0 && size_t(i) < errors.size() ? errors[size_t(i)] : nullptr;
    }
    // No calculation takes place and the arguments are ignored; a test compares the counter to see
    // whether, and how often, one was asked for.
    void Calculate(interfaces::IFormularzeZUV_DataField*, bool, bool, bool, bool) override { ++calculations; }
};

// A form entry without sections or data streams: both counts are 0 and the indexed getters answer
// null, so the two agree. Only its currency and its two dates can be set.
class TEditorFormEntry : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormEntryAccess>
{
public:
    bool current = true;
    platform::TDateTime endDate = 0, startDate = 0;
    QString Get_Symbol() override { return QStringLiteral("PIT-T"); }
    int32_t DataStreamDefaultCount() override { return 0; }
    platform::IntfPtr<interfaces::IDataStreamAccess> Get_DataStream(int32_t) override { return nullptr; }
    bool Get_Current() override { return current; }
    platform::TDateTime Get_EndDate() override { return endDate; }
    platform::TDateTime Get_StartDate() override { return startDate; }
    bool Get_OffLine() override { return true; }
    int32_t Get_SectionsCount() override { return 0; }
    platform::IntfPtr<interfaces::IFormSectionAccess> Get_Sections(int32_t) override { return nullptr; }
    bool Get_TestVersion() override { return false; }
};

// A form definition read from its XML text (the model must be started).
inline platform::IntfPtr<model::IVKD5DefinicjaFormularza> EditorDefinition(const QString& Text)
{
    platform::IntfPtr<core::ITarn2LIBSimpleXMLParser> parser =
        core::NewIntf<core::ITarn2LIBSimpleXMLParser, core::TTarn2LIBSimpleXMLParser>(QString(), true, true);
    model::TVKD5XMLLoader loader(parser);
    platform::TStringList lines;
    lines.SetText(Text);
    loader.LoadFromXML(lines, core::GlobalXMLStructure());
    // The loader is local to this function, so the returned pointer is what the caller holds on
    // to.
    return loader.DefinicjaFormularza();
}

} // namespace testsupport
