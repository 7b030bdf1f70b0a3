#pragma once

#include "abi/iinterface.h"

#include <cstdint>

namespace interfaces {

// A two-level progress receiver (A the outer bar, B the inner) that long operations
// report to; also handed to separately built modules, so it is a binary contract
// (no Qt or STL types, nothing throws out of it).
class ITarn2LIBProgress : public IInterface
{
    FZ_INTERFACE(ITarn2LIBProgress, IInterface)
public:
    // Bar A takes the range AMinA..AMaxA at AValueA, bar B likewise. Errors is a
    // zero-terminated UTF-16 text of the error lines of the last step (null or empty
    // when none). The receiver sets Break to ask the caller to stop; it leaves it
    // alone otherwise.
    virtual void OnProgress(int32_t AMinA, int32_t AMaxA, int32_t AValueA, int32_t AMinB, int32_t AMaxB,
                            int32_t AValueB, bool& Break, const char16_t* Errors) noexcept = 0;
};

} // namespace interfaces
