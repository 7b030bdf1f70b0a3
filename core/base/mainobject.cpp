/*
 * Links objects into a tree through parent pointers and chains their error lists upwards.
 * Construction registers a child with its parent, which takes a reference on itself for that
 * child, and destruction undoes both. Error counting, reading and clearing start at the object's
 * own list and recurse through the ancestors, while adding touches the own list alone.
 */
#include "core/base/mainobject.h"

#include "core/base/diagnostics.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/stringlist.h"
#include "platform/runtime/text.h"

#include <QtGlobal>
#include <algorithm>

namespace core {

TTarn2MainObjectNOCOM::TTarn2MainObjectNOCOM(TTarn2MainObjectNOCOM* Parent) : TTarn2MainObjectNOCOM(Parent, false)
{ }

TTarn2MainObjectNOCOM::TTarn2MainObjectNOCOM(TTarn2MainObjectNOCOM* Parent, bool NoParentRef)
    : noParentRef(NoParentRef), FErrors(std::make_unique<platform::TStringList>()), FParent(Parent)
{
    // Derived constructors have not run yet, so AddObj may store this pointer but must not call
    // into the object.
    if (FParent && !noParentRef)
        FParent->AddObj(this);
}

TTarn2MainObjectNOCOM::~TTarn2MainObjectNOCOM()
{
    FErrors.reset();
    // The release inside RemoveObj may destroy the parent; nothing of it is used after.
    if (FParent && !noParentRef)
        FParent->RemoveObj(this);
    if (!FObjList.empty())
        qCCritical(lcCore, "TTarn2MainObjectNOCOM: destroyed while %d children are registered", int(FObjList.size()));
}

int TTarn2MainObjectNOCOM::AddObj(TTarn2MainObjectNOCOM* obj)
{
    _AddRef();
    FObjList.push_back(obj);
    return int(FObjList.size()) - 1;
}

int TTarn2MainObjectNOCOM::RemoveObj(TTarn2MainObjectNOCOM* obj)
{
    const auto it = std::find(FObjList.begin(), FObjList.end(), obj);
    // An unknown object must not reach _Release, which would drop a reference AddObj never took.
    if (it == FObjList.end())
        return -1;
    const int index = int(it - FObjList.begin());
    // The entry goes before the release: if that destroys this object, its destructor must find
    // the list empty. The index is a local, so returning it afterwards touches no member.
    FObjList.erase(it);
    _Release();
    return index;
}

TTarn2MainObjectNOCOM* TTarn2MainObjectNOCOM::GetObjects(int index) const
{
    return index >= 0 && index < int(FObjList.size()) ? FObjList[size_t(index)] : nullptr;
}

int TTarn2MainObjectNOCOM::ObjectCount() const
{
    return int(FObjList.size());
}

void TTarn2MainObjectNOCOM::AddError(int32_t ErrID)
{
    AddError(ErrID, QStringList());
}

void TTarn2MainObjectNOCOM::AddError(int32_t ErrID, const QStringList& Params)
{
    // ErrID 12 with "a" and "b" gives "12=a b"; without parameters it gives "12=".
    const QString line = platform::IntToStr(ErrID) + u'=' + Params.join(u' ');
    // The list's own comparison: case-insensitive.
    if (FErrors->IndexOf(line) < 0)
        FErrors->Add(line);
}

int32_t TTarn2MainObjectNOCOM::ErrorCount() noexcept
{
    return int32_t(FErrors->Count()) + (FParent ? FParent->ErrorCount() : 0);
}

platform::HRESULT TTarn2MainObjectNOCOM::ErrorsClear() noexcept
{
    try {
        FErrors->Clear();
        // Ancestors are cleared too, so siblings also lose the errors they share through the
        // parent.
        if (FParent)
            return FParent->ErrorsClear();
        return platform::S_OK;
    } catch (...) {
        return platform::E_FAIL;
    }
}

platform::HRESULT TTarn2MainObjectNOCOM::Get_Errors(int32_t Index, int32_t* ErrID) noexcept
{
    if (!ErrID)
        return platform::E_POINTER;
    try {
        *ErrID = 0;
        if (Index < 0 || Index >= ErrorCount())
            return platform::S_OK;
        if (Index < FErrors->Count()) {
            const QString& line = FErrors->Strings(Index);
            // Positions count from 1: in "12=a b" the sign is at 3, so the two characters before
            // it give 12.
            const int eq = platform::DelphiPos(u"=", line);
            *ErrID = platform::StrToIntDef(platform::DelphiCopy(line, 1, eq - 1), 0);
            return platform::S_OK;
        }
        // With 2 own lines, index 3 becomes the parent's index 1. FParent cannot be null here:
        // without a parent ErrorCount equals the own count, and the checks above have already
        // returned.
        return FParent->Get_Errors(Index - int32_t(FErrors->Count()), ErrID);
    } catch (...) {
        return platform::E_FAIL;
    }
}

} // namespace core
