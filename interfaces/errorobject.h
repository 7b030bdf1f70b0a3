#pragma once

// The error object and the choice list that the engine and the application hand out
// through IFormularzeZUV_Error and IListOfTextsToChoose. One error class serves both:
// the engine fills it from a message text, the application's own error list sets its
// fields one by one.

#include "core/base/interfacedobject.h"
#include "core/text/textutils.h"
#include "interfaces/enginedocument.h"
#include "platform/runtime/stringlist.h"

#include <QString>
#include <cstdint>

namespace interfaces {

// One error shown in an error list: a first line, the rest of the message, how grave
// it is, and the identifier and link its creator gives.
class TFormularzeZUV_Error : public platform::Implements<core::TTarn2LibInterfacedObject, IFormularzeZUV_Error>
{
public:
    QString Extended() override { return FExtended; }
    TFormularzeZUV_ErrorRange Range() override { return FRange; }
    QString Text() override { return FText; }
    int32_t TimeInSec() override { return FTimeInSec; }
    bool Single() override { return FSingle; }
    QString ID() override { return FID; }
    QString URL() override { return FURL; }

    // Splits a message: the part before the first line feed becomes Text, the part
    // after it Extended, each without CR and LF at its ends.
    void SetText(const QString& tx)
    {
        const qsizetype lf = tx.indexOf(QChar(u'\n'));
        if (lf < 0) {
            FText = tx;
            FExtended.clear();
            return;
        }
        const core::TCharSet lineBreaks(u"\r\n");
        FText = core::TrimChars(tx.left(lf), lineBreaks);
        FExtended = core::TrimChars(tx.mid(lf + 1), lineBreaks);
    }

    // The fields as the creator gives them, unchanged.
    void SetFirstLine(const QString& Value) { FText = Value; }
    void SetExtended(const QString& Value) { FExtended = Value; }
    void SetRange(TFormularzeZUV_ErrorRange Value) { FRange = Value; }
    void SetTimeInSec(int32_t Value) { FTimeInSec = Value; }
    void SetSingle(bool Value) { FSingle = Value; }
    void SetID(const QString& Value) { FID = Value; }
    void SetURL(const QString& Value) { FURL = Value; }

private:
    QString FText;
    TFormularzeZUV_ErrorRange FRange = er_none;
    QString FExtended;
    int32_t FTimeInSec = 0;
    bool FSingle = false;
    [[maybe_unused]] bool FDelete = false; // kept with the type; nothing reads or sets it
    QString FID;
    QString FURL;
};

// The texts a field offers for choice: a caption and lines "caption=value". The owner
// fills it before handing it out and never changes it afterwards.
class TListOfTextsToChoose : public platform::Implements<core::TTarn2LibInterfacedObject, IListOfTextsToChoose>
{
public:
    int32_t Count() override { return FList.Count(); }
    QString GetCaption() override { return FCaption; }
    // Outside 0..Count-1 these raise the list's index error.
    QString GetItemsCaption(int32_t Index) override { return FList.Names(Index); }
    QString GetItemsValue(int32_t Index) override { return FList.ValueFromIndex(Index); }

    void SetCaption(const QString& Value) { FCaption = Value; }
    platform::TStringList& List() { return FList; }

private:
    QString FCaption;
    platform::TStringList FList;
};

} // namespace interfaces
