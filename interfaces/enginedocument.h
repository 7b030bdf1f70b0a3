#pragma once

// The calculation engine's document, its fields and values, as the form model sees
// them, and the making of a new document for those who may not include the engine
// (the store). The engine implements these; the others hold only the interfaces.

#include "core/base/types.h"
#include "abi/datastream.h"
#include "abi/formmodule.h"
#include "interfaces/managerfeedback.h"
#include "platform/runtime/interface.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/runtime/widetext.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <vector>

namespace interfaces {

class IDataFormRW;
class IFormularzeZUV_DataField;
class ITecla3DLL;

// The engine's internal value format: field values are held as text with these
// separators and this date format unless the document sets its own.
inline constexpr char16_t kInternalDecimalSeparator = u'\u00B7';
inline constexpr char16_t kInternalThousandSeparator = u'\u00A0';
inline constexpr char16_t kInternalDateSeparator = u'~';
inline constexpr const char16_t* kInternalShortDateFormat = u"yyyy-MM-dd";
// Written in place of CR LF inside a field value text: the byte 255 of the 8-bit
// code page (Windows-1250), and its wide twin, which is also read as CR LF.
inline constexpr char16_t kLineBreakSubstituteAnsi = u'\u02D9';
inline constexpr char16_t kLineBreakSubstituteWide = u'\u00FF';

// The type of a field's value.
enum TFormularzeZUV_ValueType : int32_t {
    vt_Text,
    vt_Int,
    vt_Float,
    vt_Currency,
    vt_Date,
    vt_Bool,
    vt_Bits,
};

// The value of a switch group: the set of the numbers 0 to 255 whose switches are on.
using TBits = std::bitset<256>;

// Which definition text of a compiled module DefinitionByXML answers: one per dialect
// of the module adapter (TMode), in its order.
enum TFormularzeZUV_GraphDefinitionType : int32_t {
    gdt_VKD2,
    gdt_VKD4,
    gdt_VKD5,
    gdt_VKD2Res,
    gdt_VKD5Res,
};
using TGraphDefinitionType = TFormularzeZUV_GraphDefinitionType;

class IDataFieldRW;
class IFormularzeZUV_Doc;

// Where the module draws a field frame or a switch box: its page, its rectangle on the
// page in the module's page units, its size limits and whether it is hidden.
class IFormularzeZUV_DataFieldAdditionalParameters : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataFieldAdditionalParameters, IInterface)
public:
    virtual uint16_t FormulPage() = 0;
    virtual bool Hide() = 0;
    virtual int32_t MaxChars() = 0;
    virtual int32_t MaxLines() = 0;
    virtual core::TRect Rect() = 0;
};

// A field's default data link to other forms: the link symbols under which its value
// is known, the data section of its form and that section's default data source.
class IFormularzeZUV_DataLink : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataLink, IInterface)
public:
    // The link symbol as 8-bit text (Windows-1250); empty outside the list.
    virtual QByteArray GetLinkSymbols(int32_t Index) = 0;
    virtual QString GetSectionID() = 0;
    virtual QString GetSectionName() = 0;
    virtual int32_t LinkSymbolCount() = 0;
    virtual void ClearLinkSymbol() = 0;
    virtual int32_t DefaultDataSourceVariant() = 0;
    virtual int32_t DefaultDataSourceType() = 0;
    virtual QString DefaultDataSourceDataArea() = 0;
};

// The value of a field: its text in the engine's internal format, the text the typed
// setter could not take (the invalid text), and the value type.
class IFormularzeZUV_Value : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_Value, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{55179A9C-AA90-42FC-96AE-355CE218EAF9}");
    virtual bool GetEmptyValue() = 0;
    virtual QString GetInvalidTextValue() = 0;
    virtual int32_t GetMaxLength() = 0;
    virtual QString GetTextValue() = 0;
    // An invalid text other than a single cross-out character.
    virtual bool IsValueError() = 0;
    virtual void SetEmptyValue(bool Value) = 0;
    virtual void SetInvalidTextValue(const QString& Value) = 0;
    virtual void SetTextValue(const QString& Value) = 0;
    virtual TFormularzeZUV_ValueType ValueType() = 0;
    virtual bool IsNull() = 0;
    // The field's own data-field interface.
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetDataField() = 0;
};

// The value of a switch group: one Boolean field per switch.
class IFormularzeZUV_BitsValue : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_BitsValue, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{6D768F61-901A-41FA-AAFE-DAD9FE504F81}");
    virtual int32_t CountBits() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetBit(int32_t Index) = 0;
    // The numbers of the switches that are on, each switch's index + 1.
    virtual TBits GetValue() = 0;
    virtual void SetValue(const TBits& Value) = 0;
};

// How grave an error shown in the error lists is.
enum TFormularzeZUV_ErrorRange : uint8_t {
    er_none,
    er_info,
    er_Low,
    er_Mid,
    er_High,
};

// One item of an adder field: a description, its formula, the formula's value and
// the parser's verdict on it.
class IFormularzeZUV_DataFieldAdderItem : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataFieldAdderItem, IInterface)
public:
    virtual TFormularzeZUV_ErrorRange GetErrorRange() = 0;
    virtual QString GetErrorText() = 0;
    virtual QString GetFormula() = 0;
    virtual QString GetText() = 0;
    virtual platform::Extended GetValue() = 0;
    // A changed formula is evaluated again and the adder's sum follows it.
    virtual void SetFormula(const QString& Value) = 0;
    virtual void SetText(const QString& Value) = 0;
};

// The items of a numeric field whose value is their sum, and its text form
// (sum=SUM(formula=text,...)) that the field keeps as its input text.
class IFormularzeZUV_DataFieldAdder : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataFieldAdder, IInterface)
public:
    virtual void Add(const QString& AText, const QString& AFormula) = 0;
    virtual void Clear() = 0;
    virtual int32_t Count() = 0;
    virtual void DeleteItem(int32_t Index) = 0;
    virtual TFormularzeZUV_ErrorRange ErrorRange() = 0;
    virtual QString GetAsString() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataFieldAdderItem> GetItems(int32_t Index) = 0;
    virtual platform::Extended GetSum() = 0;
    virtual void SetAsString(const QString& Value) = 0;
    virtual void SetSum(platform::Extended Value) = 0;
};

// One error of a field, a document or the application as the error lists show it.
class IFormularzeZUV_Error : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_Error, IInterface)
public:
    // The message after its first line.
    virtual QString Extended() = 0;
    virtual TFormularzeZUV_ErrorRange Range() = 0;
    // The first line of the message.
    virtual QString Text() = 0;
    virtual int32_t TimeInSec() = 0;
    virtual bool Single() = 0;
    virtual QString ID() = 0;
    virtual QString URL() = 0;
};

// The texts a field offers for choice, each a caption and a value.
class IListOfTextsToChoose : public IInterface
{
    FZ_INTERFACE(IListOfTextsToChoose, IInterface)
public:
    virtual int32_t Count() = 0;
    virtual QString GetCaption() = 0;
    virtual QString GetItemsCaption(int32_t Index) = 0;
    virtual QString GetItemsValue(int32_t Index) = 0;
};

// One field of an engine document.
class IFormularzeZUV_DataField : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataField, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{8D383CDF-6CCE-46F4-8DDF-15FA8C16F9DA}");
    // The field's own additional parameters, else those of its main field.
    virtual platform::IntfPtr<IFormularzeZUV_DataFieldAdditionalParameters> AdditionalParams() = 0;
    virtual QString Caption() = 0;
    virtual void Clear() = 0;
    virtual int32_t ErrorCount() = 0;
    virtual TFormularzeZUV_ErrorRange ErrorRange() = 0;
    // None for fields that cannot sum.
    virtual platform::IntfPtr<IFormularzeZUV_DataFieldAdder> GetAdder() = 0;
    // The field value text: comma-separated items V=, I=/IT, O=/OT, N=, CL.
    virtual QString GetAsString() = 0;
    // Fills the data-exchange record and answers it.
    virtual platform::IntfPtr<IDataFieldRW> GetAsDataRW(IDataFieldRW* Record) = 0;
    virtual bool GetCalcLock() = 0;
    // None outside the list.
    virtual platform::IntfPtr<IFormularzeZUV_Error> GetErrors(int32_t Index) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_Value> GetFieldValue() = 0;
    virtual QString GetHelpURL() = 0;
    virtual QString GetInputText() = 0;
    virtual QString GetOutputText() = 0;
    virtual bool GetIsEmpty() = 0;
    // InParams, when not empty, are the choice lines instead of the module's table.
    virtual platform::IntfPtr<IListOfTextsToChoose> GetListOfTextsToChoose(const QString& InParams) = 0;
    virtual QString GetNotes() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetSubFields(int32_t Index) = 0;
    virtual bool HelpExists() = 0;
    virtual bool IsAdder() = 0;
    virtual bool IsResultingField() = 0;
    virtual bool ListOfTextsToChooseExists(const QString& InParams) = 0;
    virtual int32_t OrderIndex() = 0;
    // The main field of a sub-field.
    virtual platform::IntfPtr<IFormularzeZUV_DataField> ParentField() = 0;
    virtual void SetAsString(const QString& Value) = 0;
    virtual void SetAsDataRW(IDataFieldRW* Record) = 0;
    virtual void SetCalcLock(bool Value) = 0;
    virtual void SetFieldValue(IFormularzeZUV_Value* Value) = 0;
    virtual void SetHelpURL(const QString& Value) = 0;
    virtual void SetInputText(const QString& Value) = 0;
    virtual void SetOutputText(const QString& Value) = 0;
    virtual void SetIsEmpty(bool Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    virtual bool SpecFunctionExecute(intptr_t ParentWindowHandle) = 0;
    virtual bool SpecFunctionExists() = 0;
    // The number of sub-fields (the model always asks with AsReal false).
    virtual int32_t SubFieldCount(bool AsReal) = 0;
    virtual QString Symbol() = 0;
    virtual QString SymbolAbsolute() = 0;
    virtual bool DoTabStop() = 0;
    virtual bool DoNoEdit() = 0;
    virtual bool Visible() = 0;
    // The symbol shown to the user.
    virtual QString UserSymbol() = 0;
    virtual bool IsOutputText() = 0;
    virtual void OutputTextClear() = 0;
    virtual QString GetValueAsText() = 0;
    virtual void SetValueAsText(const QString& Value) = 0;
    // Movement between the fields with a tab stop, by order index.
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetFirstDataField() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetLastDataField() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetNextDataField() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetPrevDataField() = 0;
    virtual bool IsSubfield(IFormularzeZUV_DataField* Field) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataLink> DefaultDataLink() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_Doc> FormularzeZUV_Doc() = 0;
    virtual bool GetModified() = 0;
    virtual void SetModified(bool Value) = 0;
    virtual bool GetRemoveSeparatorsInOutputText() = 0;
};

// The compiled module's drawing definitions of a document.
class IFormularzeZUV_GraphDefinition : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_GraphDefinition, IInterface)
public:
    // The definition text of the selected type; empty when the module has none.
    virtual QString DefinitionByXML() = 0;
    virtual TGraphDefinitionType GetGraphDefinitionType() = 0;
    virtual void SetGraphDefinitionType(TGraphDefinitionType Type) = 0;
};

// Answers the engine's requests for data streams it does not hold.
class IOnGetDataStream : public IInterface
{
    FZ_INTERFACE(IOnGetDataStream, IInterface)
public:
    virtual QString GetDataStream(const QString& ASymbol, const QString& DataArea) = 0;
    virtual QString GetDataStreamDefault(const QString& ASymbol, const QString& DataArea) = 0;
};

// How empty fields of a form are crossed out.
enum TCrossType : uint8_t { ct_none, ct_x, ct_dash, ct_slash, ct_backslash, ct_equals };

// A parent's or a child's description of a document with attachments. This engine
// has no attachments, so the document answers none; no operation is settled for them.
class IParentDocSpec : public IInterface
{
    FZ_INTERFACE(IParentDocSpec, IInterface)
};
class IChildDocSpec : public IInterface
{
    FZ_INTERFACE(IChildDocSpec, IInterface)
};

class IFormularzeZUV_DataLinkSection;
class IFormularzeZUV_DataLinkSectionList;
class IAppEvents;

// A filled document of the engine: values, errors, separators and data streams.
// Section lists are texts of CR LF separated names, empty meaning no filter.
// Separator characters are QChar(0) when not set. The operations stand in the order of
// the document's interface table (a property's read then write where the table has
// them together).
class IFormularzeZUV_Doc : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_Doc, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{0DC46A2B-073D-4D13-91EA-4E5C35705AA3}");
    using TDocs = std::vector<platform::IntfPtr<IFormularzeZUV_Doc>>;

    virtual QString GetAlias() = 0;
    virtual void SetAlias(const QString& Value) = 0;
    virtual void Calculate(IFormularzeZUV_DataField* ASenderDataField, bool TestOnly, bool CheckingDetailed,
                           bool FormatOnly, bool FullCalc) = 0;
    // Calculate on every document in order (one calculation level around them all).
    virtual void CalculateDocs(const TDocs& Docs, IFormularzeZUV_DataField* ASenderDataField, bool TestOnly,
                               bool CheckingDetailed, bool FormatOnly, bool FullCalc)
    {
        for (const auto& doc : Docs)
            if (doc)
                doc->Calculate(ASenderDataField, TestOnly, CheckingDetailed, FormatOnly, FullCalc);
    }
    virtual int32_t ParentDocCount() = 0;
    virtual int32_t ChildDocCount() = 0;
    // None when the field is missing and not created.
    virtual platform::IntfPtr<IFormularzeZUV_DataField> DataFieldBySymbol(const QString& ASymbol, bool CreateNotExists,
                                                                          int32_t AValueType) = 0;
    virtual int32_t DataFieldCount() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> DataFieldNext(IFormularzeZUV_DataField* ADataField) = 0;
    virtual void DataFieldsClear() = 0;
    virtual int32_t DataStreamCount() = 0;
    // With ForEmptyData false: the caption the form module computes.
    virtual QString DefaultCaption(bool ForEmptyData) = 0;
    // The module's errors, then the errors added from outside.
    virtual int32_t ErrorCount() = 0;
    // The highest range of the module's errors; outside errors do not rank.
    virtual TFormularzeZUV_ErrorRange ErrorRange() = 0;
    // Every field note, one "symbol=text" line each (the notes' own operations give it).
    virtual QString GetAllNotes() { return {}; }
    virtual bool GetAlwaysNullVisibleInCurrencyResult() = 0;
    virtual bool GetAlwaysNullVisibleInNumbersResult() = 0;
    virtual bool GetZakKwotBezDec() = 0;
    virtual QString GetAsString(const QString& OnlySections, const QString& ExcludeSections) = 0;
    virtual bool GetAsDataRW(IDataFormRW* Record, bool Flag, const QString& OnlySections,
                             const QString& ExcludeSections) = 0;
    virtual bool GetCheckAllErrors() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_Doc> GetParentDoc(int32_t Index) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_Doc> GetChildDoc(int32_t Index) = 0;
    virtual bool GetCrossedFieldsBlank() = 0;
    virtual QString GetDataArea() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataField> GetDataFields(int32_t Index) = 0;
    // None outside the list.
    virtual platform::IntfPtr<IFormularzeZUV_DataStream> GetDataStreams(int32_t Index) = 0;
    // The data streams as name=value lines.
    virtual QString GetDataStreamsAsString() = 0;
    virtual QString GetDateFormat() = 0;
    virtual QChar GetDateSeparator() = 0;
    virtual QChar GetDecimalSeparator() = 0;
    virtual QChar GetThousandSeparator() = 0;
    virtual bool GetUseThousandsSeparator() = 0;
    // The internal value format: the document's own, else the engine's fixed one.
    virtual QString GetInternalDateFormat_() = 0;
    virtual QChar GetInternalDateSeparator_() = 0;
    virtual QChar GetInternalDecimalSeparator_() = 0;
    virtual QChar GetInternalThousandSeparator_() = 0;
    virtual TCrossType GetDefaultCrossType() = 0;
    // The error at that position of ErrorCount's; none outside.
    virtual platform::IntfPtr<IFormularzeZUV_Error> GetErrors(int32_t Index) = 0;
    virtual QString GetFontNameData() = 0;
    virtual QString GetHelpURL() = 0;
    virtual QString GetID() = 0;
    virtual bool GetItalicFontData() = 0;
    virtual bool GetModifiedFlag() = 0;
    virtual QString GetNotes() = 0;
    virtual platform::IntfPtr<IOnGetDataStream> GetOnGetDataStream() = 0;
    virtual bool GetTerminatesAmountWithoutDecimal() = 0;
    virtual bool GetUpperCaseOutputText() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_GraphDefinition> Graph() = 0;
    virtual bool HelpExists() = 0;
    virtual bool AddChildDocs(const TDocs& Docs, const QStringList& AliasMatrices, bool ACalculate,
                              bool ACheckingDetailed, bool ATestOnly) = 0;
    virtual bool AddChildDoc(IFormularzeZUV_Doc* AChildDoc, const QString& AAliasMatrix, bool ACalculate,
                             bool ACheckingDetailed, bool ATestOnly) = 0;
    virtual int32_t RemoveChildDoc(IFormularzeZUV_Doc* AChildDoc, bool ACalculate, bool ACheckingDetailed) = 0;
    virtual void SetAllNotes(const QString&) { }
    virtual void SetAlwaysNullVisibleInCurrencyResult(bool Value) = 0;
    virtual void SetAlwaysNullVisibleInNumbersResult(bool Value) = 0;
    virtual void SetZakKwotBezDec(bool Value) = 0;
    virtual void SetAsString(const QString& OnlySections, const QString& ExcludeSections, const QString& Value) = 0;
    virtual void SetAsDataRW(IDataFormRW* Record, const QString& OnlySections, const QString& ExcludeSections) = 0;
    virtual void SetCheckAllErrors(bool Value) = 0;
    virtual void SetCrossedFieldsBlank(bool Value) = 0;
    virtual void SetDataArea(const QString& Value) = 0;
    virtual void SetDataStreams(int32_t Index, IFormularzeZUV_DataStream* Value) = 0;
    virtual void SetDateFormat(const QString& Value) = 0;
    virtual void SetDateSeparator(QChar Value) = 0;
    virtual void SetDecimalSeparator(QChar Value) = 0;
    virtual void SetThousandSeparator(QChar Value) = 0;
    virtual void SetUseThousandsSeparator(bool Value) = 0;
    virtual void SetInternalDateFormat_(const QString& Value) = 0;
    virtual void SetInternalDateSeparator_(QChar Value) = 0;
    virtual void SetInternalDecimalSeparator_(QChar Value) = 0;
    virtual void SetInternalThousandSeparator_(QChar Value) = 0;
    virtual void SetDefaultCrossType(TCrossType Value) = 0;
    virtual void SetFontNameData(const QString& Value) = 0;
    virtual void SetHelpURL(const QString& Value) = 0;
    virtual void SetID(const QString& Value) = 0;
    virtual void SetItalicFontData(bool Value) = 0;
    virtual void SetModifiedFlag(bool Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    // The engine asks AValue for data streams it does not hold; none detaches.
    virtual void SetOnGetDataStream(IOnGetDataStream* AValue) = 0;
    virtual void SetTerminatesAmountWithoutDecimal(bool Value) = 0;
    virtual void SetUpperCaseOutputText(bool Value) = 0;
    // While set, fields show and take values in the internal format.
    virtual bool GetSysValues() = 0;
    virtual void SetSysValues(bool Value) = 0;
    // An outside error. With an ID it replaces the error of that ID, or removes it when
    // ErrText is empty.
    virtual void AddError(const QString& ID, TFormularzeZUV_ErrorRange err_Range, const QString& ErrText,
                          const QString& ExtErrText, const QString& URL) = 0;
    // Removes every outside error of that ID.
    virtual void DeleteError(const QString& ID) = 0;
    virtual int32_t ParentDocSpecCount() = 0;
    virtual platform::IntfPtr<IParentDocSpec> GetParentDocSpec(int32_t Index) = 0;
    virtual int32_t ChildDocSpecCount() = 0;
    virtual platform::IntfPtr<IChildDocSpec> GetChildDocSpec(int32_t Index) = 0;
    virtual bool IsChildDoc(IFormularzeZUV_Doc* Doc) = 0;
    virtual bool IsParentDoc(IFormularzeZUV_Doc* Doc) = 0;
    // The module's e-declaration package: whether the module holds it, its name, its
    // text by name; the document as XML; the package's identifier.
    virtual bool DigXExists() = 0;
    virtual QString DigXName() = 0;
    virtual QString GetDigX(const QString& ADigXName) = 0;
    // The document for outside use as XML: the form, its fields, data links and values.
    virtual QString GetSpecification() { return {}; }
    virtual QString GetDigXPackID() = 0;
    // The data-link sections the fields' default links make.
    virtual platform::IntfPtr<IFormularzeZUV_DataLinkSection> GetDefaultDataLinkSection(int32_t Index) = 0;
    virtual int32_t DataLinkSectionCount() = 0;
    virtual void GetDefaultDataLinkSectionList(IFormularzeZUV_DataLinkSectionList* List) = 0;
    virtual platform::IntfPtr<IFormularzeZUV_DataLinkSection> DefaultDataLinkSectionByID(const QString& ID) = 0;
    // The module's section of an ID "S<number>": its name and data source; false without one.
    virtual bool GetDefaultDataLinkSectionParams(const QString& SectionID, QString& Caption, int32_t& DataSourceVariant,
                                                 int32_t& DataSourceType) = 0;
    virtual void InitValues() = 0;
    virtual QString GetScripts() = 0;
    // The document window's events, for the module's user-interface services.
    virtual void SetAppEvents(IAppEvents* Value) = 0;
    virtual platform::IntfPtr<IAppEvents> GetAppEvents() = 0;
    virtual void UpdateBeforeClose() = 0;
    virtual void UpdateBeforeSave() = 0;
    virtual void SetTrwaWpisywanieDanych(bool Value) = 0;
    virtual bool GetTrwaWpisywanieDanych() = 0;
    virtual void SetConvert32To160(bool Value) = 0;
    virtual bool GetConvert32To160() = 0;
};

// Makes engine documents; the engine installs it as a process-wide service
// (platform/runtime/services.h).
class IEngineDocumentFactory
{
public:
    virtual ~IEngineDocumentFactory() = default;
    // A new empty document bound to the loaded module (the engine holds a reference to
    // the module's adapter while the document lives).
    virtual platform::IntfPtr<IFormularzeZUV_Doc> CreateDocument(ITecla3DLL* AModule) = 0;
};

// --- The settings object as the engine reads it ------------------------------------
//
// The per-document settings object (IRObjectPolaFormul) answers its texts as strings
// handed over to the caller; these read them as QString and free the handed-over
// string. None may be given a null object.

// Takes over a handed-over string: its text, the string freed.
inline QString TakeWideStr(TWideStr s)
{
    QString text = platform::FromWideStr(s);
    FzWideStrFree(s);
    return text;
}

// A short 8-bit text of a module in ANSI mode as text (Windows-1250); null is empty.
inline QString ShortStringToText(const TShortString* s)
{
    return s ? platform::DecodeCp1250(QByteArrayView(s->Text, s->Length)) : QString();
}
// A text as a short 8-bit text, cut at 255 bytes; characters Windows-1250 lacks
// become "?".
inline TShortString TextToShortString(const QString& text)
{
    TShortString s{};
    const QByteArray bytes = platform::EncodeCp1250(text);
    s.Length = uint8_t(qMin<qsizetype>(bytes.size(), 255));
    std::memcpy(s.Text, bytes.constData(), s.Length);
    return s;
}

// The decimal sign (the object answers "," when none is set).
inline QString SettingsDecimalSign(IRObjectPolaFormul& Settings)
{
    return TakeWideStr(Settings.Get_znakDziesietny());
}
// The thousands sign; empty or a NUL character when there is none.
inline QString SettingsThousandSign(IRObjectPolaFormul& Settings)
{
    return TakeWideStr(Settings.Get_znakTysiecy());
}
// The date format of the form's date fields.
inline QString SettingsFieldDateFormat(IRObjectPolaFormul& Settings)
{
    return TakeWideStr(Settings.Get_formatDatyFormul());
}
// The first character of a sign text, NUL for an empty one (the engine's readers use
// only the first character).
inline QChar FirstCharOrNul(const QString& Sign)
{
    return Sign.isEmpty() ? QChar(0) : Sign.at(0);
}

} // namespace interfaces
