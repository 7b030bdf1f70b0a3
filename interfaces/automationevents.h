#pragma once

// The events sink that an automation host of the program may set. Linux has no
// automation host, so nothing sets it; the form model still asks it first when it is
// set.

#include "platform/runtime/interface.h"

#include <QString>

namespace interfaces {

class IFendoZUVSvrEvents : public IInterface
{
    FZ_INTERFACE(IFendoZUVSvrEvents, IInterface)
public:
    // Asks the host for a data stream of kind "DataStream" or "DataStreamDefault";
    // true when the host handled the request, with its text in AText.
    virtual bool GetDataStream(const QString& ADataArea, const QString& AKind, const QString& ASymbol,
                               QString& AText) = 0;
};

// The sink a host sets, as a process-wide service (platform/runtime/services.h).
struct AutomationEventsSinkService
{
    using ServiceType = platform::IntfPtr<IFendoZUVSvrEvents>;
};

} // namespace interfaces
