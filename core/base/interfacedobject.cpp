#include "core/base/interfacedobject.h"

#include "core/base/diagnostics.h"
#include "platform/runtime/exception.h"

#include <QtGlobal>

namespace core {

TTarn2LibInterfacedObject::~TTarn2LibInterfacedObject()
{
    // Destruction normally starts in _Release or Free, which set the flag first so
    // that releases by the object's own fields cannot start a second destruction.
    // A plain delete of a referenced object cannot be refused here; say so loudly.
    if (FConstructed && !FIsDestroyed && FRefCount.load() != 0)
        qCCritical(lcCore, "TTarn2LibInterfacedObject: object destroyed while %d references are held",
                   int(FRefCount.load()));
    FIsDestroyed = true;
}

platform::HRESULT TTarn2LibInterfacedObject::QueryInterface(const platform::TGUID& iid, void** obj) noexcept
{
    if (!obj)
        return platform::E_POINTER;
    if (iid == platform::IInterface::IID) {
        _AddRef();
        *obj = static_cast<platform::IInterface*>(this);
        return platform::S_OK;
    }
    *obj = nullptr;
    return platform::E_NOINTERFACE;
}

int32_t TTarn2LibInterfacedObject::_AddRef() noexcept
{
    return FRefCount.fetch_add(1) + 1;
}

int32_t TTarn2LibInterfacedObject::_Release() noexcept
{
    const int32_t count = FRefCount.fetch_sub(1) - 1;
    if (FIsDestroyed)
        return count;
    if (count == 0) {
        FIsDestroyed = true;
        delete this;
    }
    return count;
}

void TTarn2LibInterfacedObject::Free()
{
    // Also refuses a second destruction of an object already being destroyed.
    if (FRefCount.load() != 0 || FIsDestroyed)
        throw platform::EInvalidPointer();
    FIsDestroyed = true;
    delete this;
}

void TTarn2LibInterfacedObject::AfterConstruction() noexcept
{
    if (FConstructed) {
        // A second end of construction would drop a reference somebody holds.
        platform::FailedCheck(Q_FUNC_INFO, "construction ended twice");
        return;
    }
    FConstructed = true;
    FRefCount.fetch_sub(1);
}

} // namespace core
