#pragma once

// The forms-module manager's call-back, which its host supplies (an outside host may
// supply its own): the catalogue text kept per forms folder, and the data streams
// that the documents of the manager's modules hand back. Derived from IInterface
// only; conventions of automation.h.

#include "abi/automation.h"
#include "abi/datastream.h"
#include "abi/iinterface.h"

namespace interfaces {

class IMainVovuVOZOvi_Events_ver1_0 : public IInterface
{
    FZ_INTERFACE(IMainVovuVOZOvi_Events_ver1_0, IInterface)
public:
    static constexpr TGUID IID = TGUID::Parse("{609C8311-68AB-47E4-965E-3C64D4028C63}");

    // The catalogue text kept for the forms folder Path (a string) into Data, which the
    // callee clears first; true when Data holds a text.
    virtual WordBool LoadData(const TAutoVariant& Path, TAutoVariant* Data) noexcept = 0;
    // Keeps Data (a string) as the catalogue text of Path; the manager does not use the
    // result.
    virtual WordBool SaveData(const TAutoVariant& Path, const TAutoVariant& Data) noexcept = 0;
    // Keeps a module's data stream in the data area ADataArea (a string).
    virtual void SaveDataStream(IFormularzeZUV_DataStream* ADataStream, const TAutoVariant& ADataArea) noexcept = 0;
};

} // namespace interfaces
