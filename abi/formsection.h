#pragma once

// A named section of the forms catalogue, with the form symbols attached to it and its
// subsections: the form chooser groups forms by them. Handed out by the forms-module
// manager to separately built hosts, so it is a binary contract: texts come back as
// TWideStr of the program's allocator (the caller frees them), interfaces come back
// with a reference for the caller, and nothing throws out of an operation.

#include "abi/iinterface.h"
#include "abi/widestring.h"

#include <cstdint>

namespace interfaces {

class IFormSection_ver1_0 : public IInterface
{
    FZ_INTERFACE(IFormSection_ver1_0, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{5FA57C10-482F-4023-B8C7-5CA921655646}");

    // Drops every subsection; the name and the symbols stay.
    virtual void Clear() noexcept = 0;
    // Empty (null) for a root.
    virtual TWideStr Name() noexcept = 0;
    virtual int32_t SubSectionCount() noexcept = 0;
    // Null outside 0..SubSectionCount()-1.
    virtual IFormSection_ver1_0* Get_Subsections(int32_t Index) noexcept = 0;
    // Empty outside 0..SymbolCount()-1.
    virtual TWideStr Get_Symbol(int32_t index) noexcept = 0;
    virtual int32_t SymbolCount() noexcept = 0;
};

} // namespace interfaces
