#pragma once

#include "platform/runtime/interface.h"
#include "platform/runtime/object.h"

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace core {

// The reference-counted base of most of the program's classes.
//
// The count is 1 while the constructors run, so references taken and dropped during
// construction never free a half-built object; New<T>() then drops it to 0 once the
// most-derived constructor has finished. Every object of this family is created
// through New<T>(). The last _Release destroys the object; an object that was never
// handed out as an interface (count 0) is freed by its owner with Free(), which
// refuses an object that is still referenced.
class TTarn2LibInterfacedObject : public platform::TObject, public platform::IInterface
{
public:
    TTarn2LibInterfacedObject() = default;
    ~TTarn2LibInterfacedObject() override;

    // Answers IInterface only; derived classes add their interfaces through
    // platform::Implements.
    platform::HRESULT QueryInterface(const platform::TGUID& iid, void** obj) noexcept override;
    int32_t _AddRef() noexcept override;
    // Destroys the object when the count reaches 0, unless destruction has already
    // begun (a release from the object's own fields during destruction does nothing).
    int32_t _Release() noexcept override;

    int32_t RefCount() const noexcept { return FRefCount.load(); }

    // Destroys an object that nobody references; raises EInvalidPointer ("Invalid
    // pointer operation") and leaves the object alive while its count is not 0.
    void Free();

    // The object's own IInterface (its identity), unambiguous in derived classes that
    // reach IInterface through several interfaces.
    platform::IInterface* AsIInterface() noexcept { return this; }

    // Drops the construction reference; run once by New<T>() after the constructors.
    void AfterConstruction() noexcept;

protected:
    // Set once destruction has begun; from then on releases never destroy again.
    std::atomic<bool> FIsDestroyed{false};

private:
    std::atomic<int32_t> FRefCount{1};
    bool FConstructed = false;
};

// Creates an object of the family: runs the constructor, then drops the construction
// reference. The result has count 0 unless the constructor handed itself out.
template <class T, class... Args>
T* New(Args&&... args)
{
    static_assert(std::is_base_of_v<TTarn2LibInterfacedObject, T>);
    T* obj = new T(std::forward<Args>(args)...);
    static_cast<TTarn2LibInterfacedObject*>(obj)->AfterConstruction();
    return obj;
}

// Creates an object and holds it through a counted reference of type I (or of the
// class itself); the object lives as long as the reference and its copies.
template <class I, class T = I, class... Args>
platform::IntfPtr<I> NewIntf(Args&&... args)
{
    return platform::IntfPtr<I>(static_cast<I*>(New<T>(std::forward<Args>(args)...)));
}

// The variant that the design gives an automation-dispatch interface. No automation
// exists here, so it offers nothing beyond its base; derived classes keep its name.
class TTarn2LibIDispatchObject : public TTarn2LibInterfacedObject
{
public:
    using TTarn2LibInterfacedObject::TTarn2LibInterfacedObject;
};

} // namespace core
