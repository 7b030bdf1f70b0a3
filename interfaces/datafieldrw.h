#pragma once

// One field record of the XML data-exchange form: its value text, input and output
// texts, note and calculation lock, and the owning form's default formats. The
// engine's fields copy themselves into and out of it; the data exchange implements it.

#include "platform/runtime/interface.h"

#include <QChar>
#include <QString>
#include <cstdint>

namespace interfaces {

// The value type of a field record; vt_unknown for a record of no stated type.
enum class TDataFormReadWrite_ValueType : int32_t {
    vt_Text,
    vt_Int,
    vt_Float,
    vt_Currency,
    vt_Date,
    vt_Bool,
    vt_Bits,
    vt_unknown,
};

// Setting a text marks it present (the matching ...Exists flag); every setter marks
// the record modified.
class IDataFieldRW : public IInterface
{
    FZ_INTERFACE(IDataFieldRW, IInterface)
public:
    virtual TDataFormReadWrite_ValueType GetValueType() = 0;
    virtual void SetValueType(TDataFormReadWrite_ValueType Value) = 0;
    virtual QString GetAsText() = 0;
    virtual QString GetAsXML() = 0;
    virtual QString GetnrP() = 0;
    // The symbol nrP when no own symbol is set.
    virtual QString GetTxSymbol() = 0;
    virtual void SetAsText(const QString& Value) = 0;
    virtual void SetnrP(const QString& Value) = 0;
    virtual void SetTxSymbol(const QString& Value) = 0;
    virtual bool GetCalcLock() = 0;
    virtual bool GetValueExists() = 0;
    virtual bool GetInputTextExists() = 0;
    virtual QString GetInputText() = 0;
    virtual QString GetNotes() = 0;
    virtual bool GetOutputTextExists() = 0;
    virtual QString GetOutputText() = 0;
    virtual void SetCalcLock(bool Value) = 0;
    virtual void SetValueExists(bool Value) = 0;
    virtual void SetInputTextExists(bool Value) = 0;
    virtual void SetInputText(const QString& Value) = 0;
    virtual void SetNotes(const QString& Value) = 0;
    virtual void SetOutputTextExists(bool Value) = 0;
    virtual void SetOutputText(const QString& Value) = 0;
    virtual void SetModified(bool Value) = 0;
    virtual bool GetModified() = 0;
    // The owning form's defaults: "-", "dd-MM-yyyy" and "." for a record without a form.
    virtual QChar GetDefaultDateSeparator() = 0;
    virtual QString GetDefaultDateFormat() = 0;
    virtual QChar GetDefaultDecimalSeparator() = 0;
};

} // namespace interfaces
