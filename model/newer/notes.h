#pragma once

// Notes: the editable comments of a document ("FormData") and of its fields, handed
// to the editor as a list of objects.

#include "core/base/interfacedobject.h"

#include <QString>
#include <vector>

namespace model {

class IVKD5Note : public platform::IInterface
{
    FZ_INTERFACE(IVKD5Note, platform::IInterface)
public:
    virtual QString GetCaption() = 0;
    // The field symbol, or "FormData" for the whole document.
    virtual QString GetID() = 0;
    virtual bool GetModified() = 0;
    virtual QString GetText() = 0;
    virtual void SetCaption(const QString& Value) = 0;
    virtual void SetID(const QString& Value) = 0;
    virtual void SetModified(bool Value) = 0;
    // Stores the text and clears the modified flag: an editor that changes a note
    // calls SetModified(true) afterwards, since only modified notes are saved.
    virtual void SetText(const QString& Value) = 0;
};

// A list of notes.
class IVKD5NotesList : public platform::IInterface
{
    FZ_INTERFACE(IVKD5NotesList, platform::IInterface)
public:
    virtual int32_t Count() = 0;
    virtual platform::IntfPtr<IVKD5Note> Items(int32_t Index) = 0;
    virtual int32_t Add(IVKD5Note* ANote) = 0;
    virtual void Clear() = 0;
};

class TVKD5Note : public platform::Implements<core::TTarn2LibInterfacedObject, IVKD5Note>
{
public:
    QString GetCaption() override { return FCaption; }
    QString GetID() override { return FID; }
    bool GetModified() override { return FModified; }
    QString GetText() override { return FText; }
    void SetCaption(const QString& Value) override { FCaption = Value; }
    void SetID(const QString& Value) override { FID = Value; }
    void SetModified(bool Value) override { FModified = Value; }
    void SetText(const QString& Value) override
    {
        FText = Value;
        FModified = false;
    }

private:
    QString FCaption;
    QString FID;
    bool FModified = false;
    QString FText;
};

class TVKD5NotesList : public platform::Implements<core::TTarn2LibInterfacedObject, IVKD5NotesList>
{
public:
    int32_t Count() override { return int32_t(FItems.size()); }
    platform::IntfPtr<IVKD5Note> Items(int32_t Index) override;
    int32_t Add(IVKD5Note* ANote) override;
    void Clear() override { FItems.clear(); }

private:
    std::vector<platform::IntfPtr<IVKD5Note>> FItems;
};

} // namespace model
