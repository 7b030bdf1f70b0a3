#pragma once

// The progress receiver of a forms-catalogue update, implemented by whoever asks the
// forms-module manager for one (a separately built host too), so it is a binary
// contract: nothing throws out of it.

#include "abi/iinterface.h"

#include <cstdint>

namespace interfaces {

class IFormularzeZUV_UpdateProgress : public IInterface
{
    FZ_INTERFACE(IFormularzeZUV_UpdateProgress, IInterface)
public:
    // OffLineUpdate: module files are being scanned; UnZIP: archives are being
    // unpacked. MaxValue and Progress give the stage's size and position. The receiver
    // may set BreakAll to stop the stage and, before an online update, clear
    // InternetUpdate; it leaves both alone otherwise.
    virtual void Work(bool OffLineUpdate, bool UnZIP, bool& InternetUpdate, int32_t MaxValue, int32_t Progress,
                      bool& BreakAll) noexcept = 0;
};

} // namespace interfaces
