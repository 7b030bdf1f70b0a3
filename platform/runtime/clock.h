#pragma once

#include "platform/runtime/datetime.h"
#include "platform/runtime/services.h"

#include <functional>

namespace platform {

// The one clock of the program: everything that needs "now", "today" or the current
// year asks here, so that tests can fix the moment. The clock answers local time
// (as the TZ environment variable sets it) with whole milliseconds. Safe to call
// from any thread.
TDateTime Now();
// The date part of Now() (the design's `Date`).
TDateTime Today();
int CurrentYear();

// The clock a test puts in place of the system's (InstallService<ClockService>,
// ScopedService, ResetService); empty: the system clock. Read from any thread.
struct ClockService
{
    using ServiceType = std::function<TDateTime()>;
};

// Fixes the clock at one moment for one scope and puts the previous clock back when it
// ends.
class ScopedClock : public ScopedService<ClockService>
{
public:
    explicit ScopedClock(TDateTime fixed);
    explicit ScopedClock(std::function<TDateTime()> clock) : ScopedService<ClockService>(std::move(clock)) { }
};

// --- Local time (zone rules of the TZ environment variable) -------------------

// Local time minus UTC, in seconds, at the given UTC moment.
int UTCOffsetSecondsAt(TDateTime utc);
// Local time to UTC by the offset valid at that local moment. A local time inside a
// daylight-saving gap is first moved one hour forward; a time that occurs twice (the
// autumn hour) is taken as standard time.
TDateTime LocalToUTC(TDateTime local);
TDateTime UTCToLocal(TDateTime utc);

} // namespace platform
