/*
 * Provides a value that reports itself empty and a field that reports itself empty, visible and
 * without neighbours, parent, subfields or document. Neither class has data members, so setters
 * change nothing and repeated calls give the same answers. The two are not linked: the field
 * returns no value object and the value returns no field, so a test that needs the pair must
 * override both sides. Within the field, the other symbol getters go through Symbol(), which makes
 * that the one override needed to give a fake its name.
 */
#pragma once

// Engine field and value stand-ins that answer every operation with nothing (empty
// texts, false, 0, none); fakes derive from them and override what a test needs.

#include "core/base/interfacedobject.h"
#include "interfaces/datafieldrw.h"
#include "interfaces/enginedocument.h"

#include <QString>

namespace testsupport {

// Describes an empty text value without an error: the emptiness checks answer true, the text is
// empty and the type is vt_Text.
class TNullValue : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_Value>
{
public:
    // Agrees with IsNull below. SetTextValue and SetEmptyValue(false) do not alter it, so a fake
    // that holds a text should override both checks along with GetTextValue.
    bool GetEmptyValue() override { return true; }
    QString GetInvalidTextValue() override { return {}; }
    int32_t GetMaxLength() override { return 0; }
    QString GetTextValue() override { return {}; }
    bool IsValueError() override { return false; }
    void SetEmptyValue(bool) override { }
    void SetInvalidTextValue(const QString&) override { }
    void SetTextValue(const QString&) override { }
    interfaces::TFormularzeZUV_ValueType ValueType() override { return interfaces::vt_Text; }
    bool IsNull() override { return true; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataField> GetDataField() override { return nullptr; }
};

// Usable on its own as a placeholder, or as an entry in a document's field list once a derived
// class overrides Symbol(). Without that, its symbol is the empty text.
class TNullDataField
    : public platform::Implements<core::TTarn2LibInterfacedObject, interfaces::IFormularzeZUV_DataField>
{
public:
    using FieldPtr = platform::IntfPtr<interfaces::IFormularzeZUV_DataField>;

    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdditionalParameters> AdditionalParams() override
    {
        return nullptr;
    }
    QString Caption() override { return {}; }
    void Clear() override { }
    int32_t ErrorCount() override { return 0; }
    // Made from the number 0 by a cast, not from a named member.
    interfaces::TFormularzeZUV_ErrorRange ErrorRange() override { return interfaces::TFormularzeZUV_ErrorRange(0); }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> GetAdder() override { return nullptr; }
    QString GetAsString() override { return {}; }
    // Returns the caller's own record, with nothing written to it, where most pointer getters here
    // return null. Passing null therefore gives null back.
    platform::IntfPtr<interfaces::IDataFieldRW> GetAsDataRW(interfaces::IDataFieldRW* Record) override
    {
        return Record;
    }
    bool GetCalcLock() override { return false; }
    platform::IntfPtr<interfaces::IFormularzeZUV_Error> GetErrors(int32_t) override { return nullptr; }
    // Null even after SetFieldValue, so code that reads the value through the field must check the
    // pointer first.
    platform::IntfPtr<interfaces::IFormularzeZUV_Value> GetFieldValue() override { return nullptr; }
    QString GetHelpURL() override { return {}; }
    QString GetInputText() override { return {}; }
    QString GetOutputText() override { return {}; }
    // Stays true after SetInputText, SetAsString or SetIsEmpty(false), since none of them stores
    // anything.
    bool GetIsEmpty() override { return true; }
    platform::IntfPtr<interfaces::IListOfTextsToChoose> GetListOfTextsToChoose(const QString&) override
    {
        return nullptr;
    }
    QString GetNotes() override { return {}; }
    // Matches SubFieldCount, which is 0 for either argument. A fake with subfields has to override
    // the two together.
    FieldPtr GetSubFields(int32_t) override { return nullptr; }
    bool HelpExists() override { return false; }
    bool IsAdder() override { return false; }
    bool IsResultingField() override { return false; }
    bool ListOfTextsToChooseExists(const QString&) override { return false; }
    int32_t OrderIndex() override { return 0; }
    FieldPtr ParentField() override { return nullptr; }
    void SetAsString(const QString&) override { }
    void SetAsDataRW(interfaces::IDataFieldRW*) override { }
    void SetCalcLock(bool) override { }
    void SetFieldValue(interfaces::IFormularzeZUV_Value*) override { }
    void SetHelpURL(const QString&) override { }
    void SetInputText(const QString&) override { }
    void SetOutputText(const QString&) override { }
    void SetIsEmpty(bool) override { }
    void SetNotes(const QString&) override { }
    bool SpecFunctionExecute(intptr_t) override { return false; }
    bool SpecFunctionExists() override { return false; }
    int32_t SubFieldCount(bool) override { return 0; }
    QString Symbol() override { return {}; }
    // Calls the virtual Symbol(), so a fake that returns "A1" there answers "A1" here and in
    // UserSymbol too. Override this one separately when the absolute symbol must differ.
    QString SymbolAbsolute() override { return Symbol(); }
    bool DoTabStop() override { return false; }
    bool DoNoEdit() override { return false; }
    // True, unlike the other flags around it, so code that skips hidden fields still processes
    // this one.
    bool Visible() override { return true; }
    QString UserSymbol() override { return Symbol(); }
    bool IsOutputText() override { return false; }
    void OutputTextClear() override { }
    QString GetValueAsText() override { return {}; }
    void SetValueAsText(const QString&) override { }
    // This and the three getters below return null, so a walk from this field in either direction
    // ends immediately.
    FieldPtr GetFirstDataField() override { return nullptr; }
    FieldPtr GetLastDataField() override { return nullptr; }
    FieldPtr GetNextDataField() override { return nullptr; }
    FieldPtr GetPrevDataField() override { return nullptr; }
    bool IsSubfield(interfaces::IFormularzeZUV_DataField*) override { return false; }
    platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> DefaultDataLink() override { return nullptr; }
    // Null even when the field sits in a document's list, because adding it there does not tell
    // the field. Code that goes from a field to its document needs an override.
    platform::IntfPtr<interfaces::IFormularzeZUV_Doc> FormularzeZUV_Doc() override { return nullptr; }
    // Remains false after SetModified(true).
    bool GetModified() override { return false; }
    void SetModified(bool) override { }
    bool GetRemoveSeparatorsInOutputText() override { return false; }
};

} // namespace testsupport
