#pragma once

#include "core/base/interfacedobject.h"
#include "abi/errorlist.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {
class TStringList;
}

namespace core {

// The design's automation-enabled base. There is no automation dispatch here, so it
// is a plain base that adds nothing; descendants keep the design's ancestry.
class TTarn2AutoObjectNoCOM : public TTarn2LibInterfacedObject
{
public:
    using TTarn2LibInterfacedObject::TTarn2LibInterfacedObject;
};

// The error list of an object tree: counts and indexes cover the object's own error
// lines followed by those of its ancestors. Answered by every TTarn2MainObjectNOCOM; a
// binary contract, since clients of the form-filling interface read it.
using IBase = interfaces::IBase;

// A node of a parent-linked object tree with an error list. A child created with a
// parent registers with it and holds one reference on it, so a parent outlives its
// registered children; children are listed, not owned.
class TTarn2MainObjectNOCOM : public platform::Implements<TTarn2AutoObjectNoCOM, IBase>
{
public:
    explicit TTarn2MainObjectNOCOM(TTarn2MainObjectNOCOM* Parent);
    ~TTarn2MainObjectNOCOM() override;

    // Appends obj to the children and takes a reference on this object; the index.
    int AddObj(TTarn2MainObjectNOCOM* obj);
    // Removes the first occurrence of obj and drops the reference that AddObj took
    // (which may destroy this object); the former index, or -1.
    int RemoveObj(TTarn2MainObjectNOCOM* obj);
    TTarn2MainObjectNOCOM* GetObjects(int index) const;
    int ObjectCount() const;

    TTarn2MainObjectNOCOM* Parent() const { return FParent; }

    // Appends the line "ErrID=" followed by the parameters joined by single blanks,
    // unless the list holds that line already (compared without regard to case).
    void AddError(int32_t ErrID);
    void AddError(int32_t ErrID, const QStringList& Params);
    // The object's own error lines.
    platform::TStringList& Errors() { return *FErrors; }
    const platform::TStringList& Errors() const { return *FErrors; }

    int32_t ErrorCount() noexcept override;
    platform::HRESULT ErrorsClear() noexcept override;
    platform::HRESULT Get_Errors(int32_t Index, int32_t* ErrID) noexcept override;

protected:
    // For descendants that must neither register with the parent nor keep it alive;
    // the parent is still kept for the error chain.
    TTarn2MainObjectNOCOM(TTarn2MainObjectNOCOM* Parent, bool noParentRef);

    const bool noParentRef;

private:
    std::unique_ptr<platform::TStringList> FErrors;
    std::vector<TTarn2MainObjectNOCOM*> FObjList;
    TTarn2MainObjectNOCOM* FParent = nullptr;
};

} // namespace core
