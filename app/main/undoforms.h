#pragma once

// The document window's undo history: each step is a snapshot of all open documents
// (their text forms and relations), and undo or redo brings the window back to it
// through LoadForms instead of replaying edits.

#include "app/main/undotext.h"
#include "core/base/interfacedobject.h"
#include "editor/classes/undomanager.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <vector>

namespace app {

// One document of a snapshot.
class IImportFormData : public platform::IInterface
{
    FZ_INTERFACE(IImportFormData, platform::IInterface)
public:
    virtual QString GetID() = 0;
    virtual void SetID(const QString& Value) = 0;
    // The document's text form (SaveToDataString).
    virtual QString GetData() = 0;
    virtual void SetData(const QString& Value) = 0;
    // The parent and child identifier texts (";" between identifiers).
    virtual QString GetParentDataDocsID() = 0;
    virtual void SetParentDataDocsID(const QString& Value) = 0;
    virtual QString GetChildDataDocsID() = 0;
    virtual void SetChildDataDocsID(const QString& Value) = 0;
    virtual QString GetFormSymbol() = 0;
    virtual void SetFormSymbol(const QString& Value) = 0;
    virtual QString GetAlias() = 0;
    virtual void SetAlias(const QString& Value) = 0;
};

class TImportFormData : public platform::Implements<core::TTarn2LibInterfacedObject, IImportFormData>
{
public:
    QString GetID() override { return FID; }
    void SetID(const QString& Value) override { FID = Value; }
    QString GetData() override { return FData.Text(); }
    void SetData(const QString& Value) override { FData = TUndoText(Value); }
    QString GetParentDataDocsID() override { return FParentID; }
    void SetParentDataDocsID(const QString& Value) override { FParentID = Value; }
    QString GetChildDataDocsID() override { return FChildID; }
    void SetChildDataDocsID(const QString& Value) override { FChildID = Value; }
    QString GetFormSymbol() override { return FSymbol; }
    void SetFormSymbol(const QString& Value) override { FSymbol = Value; }
    QString GetAlias() override { return FAlias; }
    void SetAlias(const QString& Value) override { FAlias = Value; }
    // The text form as the history keeps it (whole, or as a difference).
    const TUndoText& DataText() const { return FData; }
    void SetDataText(const TUndoText& Value) { FData = Value; }
    // The bytes of the item's own texts and of itself, the text form's storage aside.
    qsizetype OwnBytes() const;

private:
    QString FID;
    TUndoText FData;
    QString FParentID;
    QString FChildID;
    QString FSymbol;
    QString FAlias;
};

// One snapshot: the open documents in the window's list order.
class IImportFormsDatas : public platform::IInterface
{
    FZ_INTERFACE(IImportFormsDatas, platform::IInterface)
public:
    virtual int Count() = 0;
    // Null outside 0..Count-1.
    virtual platform::IntfPtr<IImportFormData> GetFormData(int Index) = 0;
    // The first item with the identifier, or null.
    virtual platform::IntfPtr<IImportFormData> FormDataByID(const QString& ID) = 0;
    // Appends a new empty item.
    virtual platform::IntfPtr<IImportFormData> NewFormData() = 0;
};

class TImportFormsDatas : public platform::Implements<core::TTarn2LibInterfacedObject, IImportFormsDatas>
{
public:
    int Count() override { return int(FormDataList.size()); }
    platform::IntfPtr<IImportFormData> GetFormData(int Index) override;
    platform::IntfPtr<IImportFormData> FormDataByID(const QString& ID) override;
    platform::IntfPtr<IImportFormData> NewFormData() override;

    std::vector<platform::IntfPtr<IImportFormData>> FormDataList;
};

// Equal snapshot items: the same identifier, text form, form and relation texts (the
// alias does not count).
bool SameImportFormData(IImportFormData* A, IImportFormData* B);

// The window's history of snapshots. Add drops the redo steps, skips a step equal to
// the current one and lets unchanged documents share the item of the current step; a
// changed document's text form is kept as its difference to the current step's.
class TUndoManagerForForms : public editor::TUndoManager<platform::IntfPtr<IImportFormsDatas>>
{
public:
    void Add(const QString& ACaption, const std::vector<platform::IntfPtr<IImportFormData>>& FormDatas,
             bool IsSameControl);
    void Clear();
    // The bytes the steps keep (what several steps share counted once; the current
    // step's texts, kept at hand for the next comparison, not counted).
    qsizetype StoredBytes() const;

private:
    // The current step's text forms, kept at hand while it is current.
    void KeepAtHand(IImportFormsDatas* Step);
    std::vector<TUndoText> FAtHand;
};

} // namespace app
