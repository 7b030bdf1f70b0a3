#pragma once

// The error list of the program's object trees (core's TTarn2MainObjectNOCOM), which
// the objects of the form-filling interface answer to their clients. Qt-free.

#include "abi/iinterface.h"

#include <cstdint>

namespace interfaces {

// Counts and indexes cover the object's own error lines, then those of its parents.
class IBase : public IInterface
{
    FZ_INTERFACE(IBase, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{1EF4779A-00E4-4E10-8CD3-5B48ECE7445D}");

    virtual int32_t ErrorCount() noexcept = 0;
    virtual HRESULT ErrorsClear() noexcept = 0;
    // The code of error line Index; 0 (and success) for an index out of range.
    virtual HRESULT Get_Errors(int32_t Index, int32_t* ErrID) noexcept = 0;
};

} // namespace interfaces
