#pragma once

// The tables of the document database as their callers see them: stored document
// records and the data file of a form, the document index, the history list, the
// application profile, the dictionary, the hidden-info ID lists and the small
// stream, parameter and forms-list tables. None has an identifier: the database
// manager hands them out directly. The store implements them.

#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace interfaces {

class IStringList;

// Result of the last load of a stored document record.
enum TDataDocError : uint8_t {
    dderr_none, // no fault
    dderr_SKError, // the stored integrity value does not match
    dderr_DataError // the stored data does not unpack
};

// Font style set of a record, one byte: bit 0 bold, 1 italic, 2 underline, 3 strike-out.
using TDataDocFontStyles = uint8_t;

// A sorted set of identifiers of messages the user chose not to see again.
class IFormularzeZUV_HiddenInfoIDs : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_HiddenInfoIDs, IInterface)
public:
    virtual void Add(const QString& AID) = 0;
    virtual void Clear() = 0;
    virtual int32_t Count() = 0;
    // The IDs, one per line (each ended by CR LF).
    virtual QString GetAsString() = 0;
    virtual bool IsID(const QString& AID) = 0;
    virtual bool GetIsModified() = 0;
    virtual void SetIsModified(bool Value) = 0;
    virtual bool Remove(const QString& AID) = 0;
    virtual void SetAsString(const QString& Value) = 0;
};

// One stored document inside a data file. Every setter notes a change.
class IFormularzeZUV_DataDoc : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataDoc, IInterface)
public:
    virtual bool GetAlwaysNullVisibleInCurrencyResult() = 0;
    virtual bool GetAlwaysNullVisibleInNumbersResult() = 0;
    virtual bool GetZakKwotBezDec() = 0;
    virtual QString GetData() = 0;
    virtual QString GetDateFormat() = 0;
    virtual QChar GetDateSeparator() = 0;
    virtual QChar GetDecimalSeparator() = 0;
    virtual uint32_t GetFontColor() = 0;
    virtual QString GetFontName() = 0;
    virtual TDataDocFontStyles GetFontStyles() = 0;
    virtual QString GetFormulSymbol() = 0;
    virtual QString GetID() = 0;
    virtual QString GetNotes() = 0;
    virtual QString GetParentDataDocsID() = 0;
    virtual QString GetChildDataDocsID() = 0;
    virtual bool GetTerminatesAmountWithoutDecimal() = 0;
    virtual QChar GetThousandSeparator() = 0;
    virtual bool GetUpperCaseOutputText() = 0;
    virtual bool GetUseThousandSeparator() = 0;
    virtual platform::IntfPtr<IFormularzeZUV_HiddenInfoIDs> HiddenInfoIDs() = 0;
    virtual void SetAlwaysNullVisibleInCurrencyResult(bool Value) = 0;
    virtual void SetAlwaysNullVisibleInNumbersResult(bool Value) = 0;
    virtual void SetZakKwotBezDec(bool Value) = 0;
    virtual void SetData(const QString& Value) = 0;
    virtual void SetDateFormat(const QString& Value) = 0;
    virtual void SetDateSeparator(QChar Value) = 0;
    virtual void SetDecimalSeparator(QChar Value) = 0;
    virtual void SetFontColor(uint32_t Value) = 0;
    virtual void SetFontName(const QString& Value) = 0;
    virtual void SetFontStyles(TDataDocFontStyles Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    virtual void SetParentDataDocsID(const QString& Value) = 0;
    virtual void SetChildDataDocsID(const QString& Value) = 0;
    virtual void SetTerminatesAmountWithoutDecimal(bool Value) = 0;
    virtual void SetThousandSeparator(QChar Value) = 0;
    virtual void SetUpperCaseOutputText(bool Value) = 0;
    virtual void SetUseThousandSeparator(bool Value) = 0;
    virtual QString GetUserCaption() = 0;
    virtual void SetUserCaption(const QString& Value) = 0;
    virtual QString GetDataAreaID() = 0;
    virtual void SetDataAreaID(const QString& Value) = 0;
    virtual QString GetAlias() = 0;
    virtual void SetAlias(const QString& Value) = 0;
    virtual QString GetDataEx(const QString& Name) = 0;
    virtual void SetDataEx(const QString& Name, const QString& Value) = 0;
    virtual QString GetDataExName(int32_t Index) = 0;
    virtual int32_t DataExCount() = 0;
    virtual QString GetChildDataDocID(int32_t Index) = 0;
    virtual int32_t ChildDataDocIDCount() = 0;
    virtual QString GetParentDataDocID(int32_t Index) = 0;
    virtual int32_t ParentDataDocIDCount() = 0;
    virtual TDataDocError LastError() = 0;
    virtual platform::TDateTime GetDateCreate() = 0;
    virtual platform::TDateTime GetDateModify() = 0;
    virtual void SetDateCreate(platform::TDateTime Value) = 0;
    virtual void SetDateModify(platform::TDateTime Value) = 0;
};

// All stored documents of one form: the table D_<symbol>.dta.
class IFormularzeZUV_DataFile : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataFile, IInterface)
public:
    using DocPtr = platform::IntfPtr<IFormularzeZUV_DataDoc>;

    virtual DocPtr DataDocByID(const QString& AID) = 0;
    virtual int32_t DataDocCount() = 0;
    virtual QString GetDataAreaID() = 0;
    virtual DocPtr GetDataDocs(int32_t Index) = 0;
    virtual QString GetID() = 0;
    virtual QString GetTitle() = 0;
    virtual QString GetUserID() = 0;
    virtual void MoveTo(IFormularzeZUV_DataDoc* ADataDoc, int32_t IndexTo) = 0;
    virtual DocPtr NewDataDoc(const QString& AID, const QString& AFormulSymbol) = 0;
    virtual int32_t RemoveDataDoc(IFormularzeZUV_DataDoc* ADataDoc) = 0;
    virtual void SetTitle(const QString& Value) = 0;
    virtual bool DataOK() = 0;
    virtual platform::TDateTime GetDateCreate() = 0;
    virtual platform::TDateTime GetDateModify() = 0;
    virtual void SetDateCreate(platform::TDateTime Value) = 0;
    virtual void SetDateModify(platform::TDateTime Value) = 0;
    virtual bool Post(bool UseDocDates) = 0;
    virtual void Refresh() = 0;
    virtual QString GetErrors() = 0;
    virtual bool GetImportMode() = 0;
    virtual void SetImportMode(bool Value) = 0;
};

// The document index DIndex.dta: lists and finds stored documents.
class IFormularzeZUV_DataFileIndex : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataFileIndex, IInterface)
public:
    virtual platform::IntfPtr<IStringList> GetAllFormSymbols() = 0;
    virtual platform::IntfPtr<IStringList> GetAllFormShortTitles() = 0;
    // Lines "record ID=caption". DateKind 1 filters on creation dates, 2 on
    // modification dates.
    virtual platform::IntfPtr<IStringList> GetDocsNames(const QStringList& FormSymbols, platform::TDateTime DateFrom,
                                                        platform::TDateTime DateTo, uint8_t DateKind,
                                                        int16_t SkipChildren) = 0;
    virtual QString GetFormSymbol(const QString& DocID) = 0;
    virtual QString GetFormDataArea(const QString& DocID) = 0;
};

// Most-recently-used list, oldest first.
class IFormularzeZUV_HistoryList : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_HistoryList, IInterface)
public:
    virtual void SetMaxCount(int32_t Value) = 0;
    virtual int32_t GetMaxCount() = 0;
    virtual QString GetAsString() = 0;
    virtual void SetAsString(const QString& Value) = 0;
    virtual void Add(const QString& S) = 0;
    virtual void Remove(const QString& S) = 0;
    virtual bool Exists(const QString& S) = 0;
};

class IFormularzeZUV_AppProfile : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_AppProfile, IInterface)
public:
    virtual QString AppSymbol() = 0;
    // One per database, made on first need.
    virtual QString UniqueID() = 0;
};

// The phrases users typed, grouped into dictionaries (Slownik.dta).
class IFormularzeZUV_DictionaryFile : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DictionaryFile, IInterface)
public:
    virtual void AddStrings(const QString& AAlias, const QString& Strings) = 0;
    virtual void DeleteStrings(const QString& AAlias, const QString& Strings) = 0;
    virtual bool GetAutoSave() = 0;
    virtual QString GetDataAreaID() = 0;
    virtual QString GetStrings(const QString& AAlias, bool& WordsSeparate) = 0;
    virtual bool Exists(const QString& AAlias) = 0;
    virtual QString GetUserID() = 0;
    virtual void SetAutoSave(bool Value) = 0;
    virtual QString DictionaryCaptionBySymbol(const QString& ASymbol) = 0;
    virtual QString DictionarySymbolsByAlias(const QString& AAlias, bool& WordsSeparate) = 0;
    virtual QString GetDictionarySymbol(int32_t Index) = 0;
    virtual int32_t DictionaryCount() = 0;
    virtual bool DeleteDict(const QString& AAlias) = 0;
    virtual void AddUserDictKey(const QString& FormSymbol, const QString& FieldSymbol, const QString& DictSymbol,
                                bool Active) = 0;
    virtual QString GetUserDictKeys(const QString& FormSymbol, const QString& FieldSymbol) = 0;
};

// Named multi-line texts of a data area (DataStream.dta, DataStreamDef.dta).
class IFormularzeZUV_DataStreamFile : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_DataStreamFile, IInterface)
public:
    virtual QString GetAsString(const QString& ASymbol) = 0;
    virtual QString GetDataAreaID() = 0;
    virtual void SetAsString(const QString& ASymbol, const QString& Value) = 0;
};

// Field-position corrections of forms (FParams.dta).
class IFormularzeZUV_FormsParams : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_FormsParams, IInterface)
public:
    virtual void CorrectFieldsDelete(const QString& CorrectID) = 0;
    virtual QString GetCorrectsFields(const QString& CorrectID) = 0;
    virtual void SetCorrectsFields(const QString& CorrectID, const QString& Value) = 0;
};

// The catalogue text of each forms folder (FormsList.dta).
class IFormularzeZUV_FormsListData : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_FormsListData, IInterface)
public:
    virtual QString GetAsString(const QString& APath) = 0;
    virtual void SetAsString(const QString& APath, const QString& Value) = 0;
};

} // namespace interfaces
