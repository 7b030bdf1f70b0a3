#pragma once

// The XML data exchange: a container of forms (one file or string), a form (one
// document with its fields, parameters, extra data and child forms) and, in
// datafieldrw.h, a field. Texts are the caller's; values pass in the caller's
// as-text format, which the form converts to and from its storage format.

#include "interfaces/datafieldrw.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace interfaces {

// Travels with the container and every form; written only into the companion text.
struct TVelmaFormParam
{
    int32_t ToSend = 0;
    int32_t edit = 1;
    int32_t calc = 1;

    friend bool operator==(const TVelmaFormParam&, const TVelmaFormParam&) = default;
};

// One document of the exchange. Setters that change what the document says mark it
// modified (the dates, DigXZ and the default formats do not).
class IDataFormRW : public IInterface
{
    FZ_INTERFACE(IDataFormRW, IInterface)
public:
    virtual TVelmaFormParam GetVelmaFormParam() = 0;
    virtual void SetVelmaFormParam(const TVelmaFormParam& Value) = 0;
    virtual QString GetAlias() = 0;
    virtual QString GetFormSymbol() = 0;
    virtual void SetAlias(const QString& Value) = 0;
    virtual void SetFormSymbol(const QString& Value) = 0;
    virtual QString GetDigX() = 0;
    virtual QString GetDigXZ() = 0;
    virtual QString GetID() = 0;
    virtual QString GetPackID() = 0;
    virtual QString GetTxID() = 0;
    virtual void SetDigX(const QString& Value) = 0;
    virtual void SetDigXZ(const QString& Value) = 0;
    // Re-keys the form in the list that holds it; an empty ID is ignored.
    virtual void SetID(const QString& Value) = 0;
    virtual void SetPackID(const QString& Value) = 0;
    virtual void SetTxID(const QString& Value) = 0;
    virtual void SetUserCaption(const QString& Value) = 0;
    virtual QString GetUserCaption() = 0;
    // None when the index is out of range.
    virtual platform::IntfPtr<IDataFieldRW> GetDataField(int32_t Index) = 0;
    virtual platform::IntfPtr<IDataFormRW> GetChildFormsI(int32_t Index) = 0;
    virtual QString GetAsXML() = 0;
    virtual void SetAsXML(const QString& Value) = 0;
    virtual platform::TDateTime GetCreationDate() = 0;
    virtual platform::TDateTime GetModificationDate() = 0;
    virtual platform::TDateTime GetDocDate() = 0;
    virtual void SetDocDate(platform::TDateTime Value) = 0;
    virtual QString GetFormParam(const QString& ParamName) = 0;
    virtual void SetFormParam(const QString& ParamName, const QString& Value) = 0;
    virtual QString GetDataExName(int32_t Index) = 0;
    virtual QString GetDataEx(int32_t Index) = 0;
    virtual QString GetDataExByName(const QString& DataExName) = 0;
    virtual QString GetNotes() = 0;
    virtual void SetDataExByName(const QString& DataExName, const QString& Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    // Value is stored as given, without conversion.
    virtual platform::IntfPtr<IDataFieldRW> AddField(const QString& NrPola, const QString& TxSymbol,
                                                     const QString& Value, TDataFormReadWrite_ValueType ValueType) = 0;
    virtual int32_t DataFieldCount() = 0;
    // The value in the caller's format and its type; empty (type untouched) when
    // there is no such field.
    virtual QString GetDataFieldValueBySymbol(const QString& FieldSymbol, TDataFormReadWrite_ValueType& FieldType) = 0;
    virtual platform::IntfPtr<IDataFieldRW> FindDataField(const QString& FieldSymbol) = 0;
    virtual int32_t ChildFormCount() = 0;
    virtual platform::IntfPtr<IDataFormRW> NewChildForm(const QString& ID, platform::TDateTime CreationDate) = 0;
    virtual void DeleteChildForm(IDataFormRW* ChildForm) = 0;
    virtual int32_t DataExCount() = 0;
    virtual void DataExDeleteByName(const QString& DataExName) = 0;
    virtual bool SysFormat() = 0;
    virtual void SetModified(bool Value) = 0;
    virtual bool GetModified() = 0;
    virtual void SetDefaultDateFormat(const QString& Value) = 0;
    virtual void SetDefaultDateSeparator(QChar Value) = 0;
    virtual void SetDefaultDecimalSeparator(QChar Value) = 0;
    virtual QString GetDefaultDateFormat() = 0;
    virtual QChar GetDefaultDateSeparator() = 0;
    virtual QChar GetDefaultDecimalSeparator() = 0;
};

// The container: one exchange file or string and its forms.
class IDataFormReadWrite : public IInterface
{
    FZ_INTERFACE(IDataFormReadWrite, IInterface)
public:
    static constexpr platform::TGUID IID = platform::TGUID::Parse("{DEDCA04F-A139-4953-878C-8DBB3D93F2D7}");

    virtual TVelmaFormParam GetVelmaFormParam() = 0;
    virtual void SetVelmaFormParam(const TVelmaFormParam& Value) = 0;
    virtual QString GetAsXML() = 0;
    // Replaces every form by those the text holds.
    virtual void SetAsXML(const QString& Value) = 0;
    // None when the index is out of range.
    virtual platform::IntfPtr<IDataFormRW> GetForms(int32_t Index) = 0;
    virtual void SetSysFormatDefault(bool Value) = 0;
    virtual bool GetSysFormatDefault() = 0;
    // Field version 3; a zero creation date is now, an empty ID a new GUID.
    virtual platform::IntfPtr<IDataFormRW> NewForm(const QString& ID, platform::TDateTime CreationDate,
                                                   platform::TDateTime ModificationDate,
                                                   platform::TDateTime DocDate) = 0;
    virtual int32_t FormCount() = 0;
    // Nothing when the form is not in the container.
    virtual void Delete(IDataFormRW* FormRW) = 0;
    virtual void Clear() = 0;
    // The number of forms read.
    virtual int32_t LoadFromFile(const QString& FilePath) = 0;
    virtual bool SaveToFile(const QString& FilePath) = 0;
    virtual void SetModified(bool Value) = 0;
    virtual bool GetModified() = 0;
    // Handed on to every form and, through them, to their child forms.
    virtual void SetAsTextDateFormat(const QString& Value) = 0;
    virtual void SetAsTextDateSeparator(QChar Value) = 0;
    virtual void SetAsTextDecimalSeparator(QChar Value) = 0;
    virtual QString GetAsTextDateFormat() = 0;
    virtual QChar GetAsTextDateSeparator() = 0;
    virtual QChar GetAsTextDecimalSeparator() = 0;
};

} // namespace interfaces
