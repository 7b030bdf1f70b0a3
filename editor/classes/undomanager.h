#pragma once

// A linear history of states with a current position. It keeps states, not changes:
// the user stores the state reached after each change (the first Add stores the
// starting state) and, after Undo or Redo, reads Item and restores it.

#include "core/base/interfacedobject.h"
#include "platform/runtime/interface.h"

#include <QString>
#include <vector>

namespace editor {

template <class T>
class IUndoListRec : public platform::IInterface
{
    FZ_INTERFACE(IUndoListRec, platform::IInterface)
    virtual void SetCaption(const QString& Value) = 0;
    virtual void SetData(const T& Value) = 0;
    virtual QString GetCaption() const = 0;
    virtual T GetData() const = 0;
};

template <class T>
class TUndoListRec : public platform::Implements<core::TTarn2LibInterfacedObject, IUndoListRec<T>>
{
public:
    TUndoListRec(const QString& ACaption, const T& AData) : FCaption(ACaption), FData(AData) { }
    void SetCaption(const QString& Value) override { FCaption = Value; }
    void SetData(const T& Value) override { FData = Value; }
    QString GetCaption() const override { return FCaption; }
    T GetData() const override { return FData; }

private:
    QString FCaption;
    T FData;
};

template <class T>
class TUndoManager
{
public:
    // Drops every state after the current one, then appends the new one as current.
    void Add(const QString& ACaption, const T& AData)
    {
        while (int(FList.size()) > FPosition + 1)
            FList.pop_back();
        FList.emplace_back(core::New<TUndoListRec<T>>(ACaption, AData));
        FPosition = int(FList.size()) - 1;
    }
    // Drops every state after the current one.
    void DeleteRedo()
    {
        while (int(FList.size()) > FPosition + 1)
            FList.pop_back();
    }
    bool Undo()
    {
        if (FPosition < 1)
            return false;
        --FPosition;
        return true;
    }
    bool Redo()
    {
        if (FPosition >= int(FList.size()) - 1)
            return false;
        ++FPosition;
        return true;
    }
    bool CanUndo() const { return FPosition > 0; }
    bool CanRedo() const { return FPosition < int(FList.size()) - 1; }
    void Clear()
    {
        FList.clear();
        FPosition = 0;
    }
    int Position() const { return FPosition; }
    int Count() const { return int(FList.size()); }
    // The current state; a default T (none) and an empty caption past the end.
    T Item() const { return FPosition < int(FList.size()) ? FList[FPosition]->GetData() : T(); }
    QString Caption() const { return FPosition < int(FList.size()) ? FList[FPosition]->GetCaption() : QString(); }
    // The state at Index (0..Count-1); a default T outside.
    T At(int Index) const { return Index >= 0 && Index < int(FList.size()) ? FList[Index]->GetData() : T(); }

private:
    std::vector<platform::IntfPtr<IUndoListRec<T>>> FList;
    int FPosition = 0;
};

} // namespace editor
