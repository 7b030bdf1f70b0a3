#pragma once

// The narrow view of the engine document (with its call-back object) that the field
// classes need: internal formats, notes, adders and data links, what the module
// answers for a field, the field list for movement and duplicates,
// and the flags the fields read and set. The engine document implements it; tests
// use a small fake.

#include <QChar>
#include <QString>
#include <cstdint>

#include "platform/runtime/interface.h"

namespace interfaces {
class IFormularzeZUV_DataField;
class IFormularzeZUV_DataFieldAdder;
class IFormularzeZUV_DataLink;
class IFormularzeZUV_Doc;
class IPolaFormulEx;
namespace newcalc {
class INewCalcForm;
}
} // namespace interfaces

namespace calc {

class TTecla3Field;

class TTecla3Fields
{
public:
    virtual ~TTecla3Fields() = default;

    // The document's internal value format (U+00B7, U+00A0, "~", "yyyy-MM-dd" unless
    // the document sets its own).
    virtual QChar InternalDecimalSeparator() = 0;
    virtual QChar InternalThousandSeparator() = 0;
    virtual QChar InternalDateSeparator() = 0;
    virtual QString InternalShortDateFormat() = 0;
    virtual void SetInternalDecimalSeparator(QChar Value) = 0;
    virtual void SetInternalDateSeparator(QChar Value) = 0;
    virtual void SetInternalShortDateFormat(const QString& Value) = 0;

    // The notes of fields, by field symbol; a record exists once a note was set.
    virtual bool HasNote(const QString& Symbol) = 0;
    virtual QString Note(const QString& Symbol) = 0;
    virtual void SetNote(const QString& Symbol, const QString& Text) = 0;

    // A new adder of a summing field built from its text form (=SUM(...)).
    virtual platform::IntfPtr<interfaces::IFormularzeZUV_DataFieldAdder> NewAdder(const QString& Text) = 0;
    // A new default data link of the field; none while links are not available.
    virtual platform::IntfPtr<interfaces::IFormularzeZUV_DataLink> NewDataLink(TTecla3Field& Field) = 0;

    // The module adapter's answers for a field number, asked with the call-back
    // object: its choice table (GetTabWyboru), whether it has a field function
    // (DajFunkcjePola) and running that function (UruchomFunkcjePola). Without a
    // module: an empty table, no function, nothing run.
    virtual QString ModuleChoiceTable(uint16_t NrPola) = 0;
    virtual bool ModuleFieldFunctionExists(uint16_t NrPola) = 0;
    virtual void RunModuleFieldFunction(uint16_t NrPola, intptr_t ParentWindowHandle) = 0;

    // The call-back object's flags.
    virtual bool NieDajBleduNiezgodnosci() = 0;
    virtual bool CallBackModified() = 0;
    virtual void SetCallBackModified(bool Value) = 0;
    virtual void SetOrgValue(bool Value) = 0;
    // The pass that formats the displayed texts is running.
    virtual bool FormattingDisplayedTexts() = 0;

    // The call-back object's fields in list order (brought up to date first by
    // UpdatePolaFormul), and those with a given user symbol.
    virtual void UpdatePolaFormul() = 0;
    virtual int32_t FieldCount() = 0;
    virtual TTecla3Field* Field(int32_t Index) = 0;
    virtual int32_t FieldsByUserSymbolCount(const QString& UserSymbol) = 0;
    virtual TTecla3Field* FieldsByUserSymbol(const QString& UserSymbol, int32_t Index) = 0;

    // The document itself. A document that keeps its modified flag and the call-back
    // object's flag in FModifiedFlag and FCallBackModified sets exactly those two here,
    // so that ModifiedNoted can answer without a call.
    virtual void SetModifiedFlag(bool Value) = 0;
    // SetModifiedFlag(true) would change nothing: both flags are set already. A module
    // writes values thousands of times in one calculation, and each write marks the
    // document. A document that keeps its flags elsewhere answers false, and is called.
    bool ModifiedNoted() const { return FModifiedFlag && FCallBackModified; }
    virtual bool UpperCaseOutputText() = 0;
    virtual interfaces::IFormularzeZUV_Doc* Document() = 0;

    // Records a failure inside a call from the module in the module's error list.
    virtual void AddModuleError(const QString& Text) = 0;

    // What the typed fields ask of the document. The defaults are those of a document
    // without a form: display texts, zero values shown as empty, no negative check,
    // not loading.
    // The system-value mode: values are written and read in their machine text.
    virtual bool SysValues() { return false; }
    virtual void SetSysValues(bool) { }
    // Zero amounts (and zero numbers) of result fields are shown, not left empty.
    virtual bool AlwaysNullVisibleInCurrencyResult() { return false; }
    virtual bool AlwaysNullVisibleInNumbersResult() { return false; }
    // A value below a lower limit of 0 is reported as negative.
    virtual bool KontrolaUjemnychWartosci() { return false; }
    // The document is reading its stored data.
    virtual bool IsDataLoad() { return false; }
    // The document's calculation is running (TrwajaObliczenia).
    virtual bool TrwajaObliczenia() { return false; }

    // The document's data streams as a module's buffers and files see them: the text
    // of the stream of that symbol (the document's, else one the program holds), false
    // when there is none; setting adds or replaces the document's stream; saving hands
    // it to the store at once. A document without streams has none.
    virtual bool ModuleStreamText(const QString&, QString&) { return false; }
    virtual void SetModuleStreamText(const QString&, const QString&) { }
    virtual void SaveModuleStream(const QString&) { }

    // What the module call-back object asks about its document: the form's states as
    // bits, the form symbol, and the call-back objects of related documents (by alias;
    // attachments and parents by position), lent. The defaults: no states, no symbol,
    // no related documents.
    virtual int32_t FormStates() { return 0; }
    virtual QString FormSymbol() { return {}; }
    virtual interfaces::IPolaFormulEx* RelatedPolaFormul(const QString& /*Alias*/) { return nullptr; }
    virtual interfaces::IPolaFormulEx* ChildPolaFormul(int32_t /*Index*/) { return nullptr; }
    virtual interfaces::IPolaFormulEx* ParentPolaFormul(int32_t /*Index*/) { return nullptr; }
    // The text of the document's data stream of that symbol (its own, else the one its
    // source gives); empty without one. The version changes whenever a stream changes.
    virtual QString DataStreamTextBySymbol(const QString& /*Symbol*/) { return {}; }
    virtual uint64_t DataStreamsVersion() { return 0; }
    // The new-calculation form a module registered with the call-back object (lent);
    // none by default. Setting the one it holds changes nothing.
    virtual interfaces::newcalc::INewCalcForm* NewCalcForm() { return nullptr; }
    virtual void SetNewCalcForm(interfaces::newcalc::INewCalcForm* /*Value*/) { }

protected:
    bool FModifiedFlag = false;
    bool FCallBackModified = false;
};

} // namespace calc
