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

// A list of notes, with the operations of an interface list. A bad index raises
// EListError "List index out of bounds (%d)", except for Items, which answers nil.
class IVKD5NotesList : public platform::IInterface
{
    FZ_INTERFACE(IVKD5NotesList, platform::IInterface)
public:
    virtual int32_t Count() = 0;
    virtual platform::IntfPtr<IVKD5Note> Items(int32_t Index) = 0;
    virtual int32_t Add(IVKD5Note* ANote) = 0;
    virtual void Clear() = 0;
    virtual void Delete(int32_t Index) = 0;
    virtual void Exchange(int32_t Index1, int32_t Index2) = 0;
    // The first and the last note; nil when the list is empty.
    virtual platform::IntfPtr<IVKD5Note> First() = 0;
    virtual platform::IntfPtr<IVKD5Note> Last() = 0;
    // The index of the note, -1 when it is not listed.
    virtual int32_t IndexOf(IVKD5Note* ANote) = 0;
    // Index may be Count (appends).
    virtual void Insert(int32_t Index, IVKD5Note* ANote) = 0;
    // Removes the first occurrence; answers its former index, -1 when absent.
    virtual int32_t Remove(IVKD5Note* ANote) = 0;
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
    void Delete(int32_t Index) override;
    void Exchange(int32_t Index1, int32_t Index2) override;
    platform::IntfPtr<IVKD5Note> First() override { return Items(0); }
    platform::IntfPtr<IVKD5Note> Last() override { return Items(Count() - 1); }
    int32_t IndexOf(IVKD5Note* ANote) override;
    void Insert(int32_t Index, IVKD5Note* ANote) override;
    int32_t Remove(IVKD5Note* ANote) override;

private:
    std::vector<platform::IntfPtr<IVKD5Note>> FItems;
};

} // namespace model
