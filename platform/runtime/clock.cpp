#include "platform/runtime/clock.h"

#include <cstdint>
#include <ctime>

namespace platform {

namespace {

constexpr int kUnixDateDelta = 25569; // 1 January 1970 as a TDateTime
constexpr std::int64_t kMsPerDay = MSecsPerDay;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Local time from the system, to the millisecond, like the runtime's Now.
TDateTime SystemNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tzset();
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    const int second = local.tm_sec > 59 ? 59 : local.tm_sec; // leap second
    TDateTime result = 0;
    TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, second,
                      static_cast<int>(ts.tv_nsec / 1000000), result);
    return result;
}

// A TDateTime as milliseconds since 1970 on one straight line (the TDateTime's own
// scale breaks at 0, where the fraction turns to count the other way). False when
// the value does not decode to a date.
bool ToUnixMs(TDateTime dt, std::int64_t& ms)
{
    int y, m, d, h, n, s, z;
    if (!DecodeDate(dt, y, m, d))
        return false;
    DecodeTime(dt, h, n, s, z);
    TDateTime day = 0;
    TryEncodeDate(y, m, d, day);
    ms = (static_cast<std::int64_t>(day) - kUnixDateDelta) * kMsPerDay + ((h * 60 + n) * 60 + s) * 1000 + z;
    return true;
}

TDateTime FromUnixMs(std::int64_t ms)
{
    const std::int64_t days = FloorDiv(ms, kMsPerDay);
    const double date = double(days + kUnixDateDelta);
    const double time = double(ms - days * kMsPerDay) / double(kMsPerDay);
    return date >= 0 ? date + time : date - time;
}

struct LocalInfo
{
    long offset = 0;
    bool dst = false;
};

LocalInfo LocalInfoAt(std::int64_t unixSeconds)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local{};
    localtime_r(&t, &local);
    return {local.tm_gmtoff, local.tm_isdst > 0};
}

} // namespace

TDateTime Now()
{
    const std::function<TDateTime()> clock = ServiceFromAnyThread<ClockService>();
    return clock ? clock() : SystemNow();
}

TDateTime Today()
{
    return DateOf(Now());
}

int CurrentYear()
{
    return YearOf(Now());
}

ScopedClock::ScopedClock(TDateTime fixed) : ScopedClock(std::function<TDateTime()>([fixed] { return fixed; }))
{ }

int UTCOffsetSecondsAt(TDateTime utc)
{
    std::int64_t ms = 0;
    if (!ToUnixMs(utc, ms))
        return 0;
    tzset();
    return static_cast<int>(LocalInfoAt(FloorDiv(ms, 1000)).offset);
}

TDateTime UTCToLocal(TDateTime utc)
{
    std::int64_t ms = 0;
    if (!ToUnixMs(utc, ms))
        return utc;
    tzset();
    return FromUnixMs(ms + LocalInfoAt(FloorDiv(ms, 1000)).offset * 1000);
}

TDateTime LocalToUTC(TDateTime local)
{
    std::int64_t ms = 0;
    if (!ToUnixMs(local, ms))
        return local;
    tzset();
    // The offsets in force a day either side cover any single transition; an offset
    // fits when the UTC moment it gives shows this local time again.
    for (int attempt = 0;; ++attempt) {
        const std::int64_t wall = FloorDiv(ms, 1000);
        const long candidates[] = {LocalInfoAt(wall - 86400).offset, LocalInfoAt(wall).offset,
                                   LocalInfoAt(wall + 86400).offset};
        bool found = false;
        long chosen = 0;
        for (const long offset : candidates) {
            const LocalInfo at = LocalInfoAt(wall - offset);
            if (at.offset != offset)
                continue;
            if (!found || !at.dst)
                chosen = offset; // the autumn hour counts as standard time
            found = true;
        }
        if (found)
            return FromUnixMs(ms - std::int64_t(chosen) * 1000);
        if (attempt == 1)
            break;
        ms += 3600 * 1000; // in the spring gap
    }
    return FromUnixMs(ms - std::int64_t(LocalInfoAt(FloorDiv(ms, 1000)).offset) * 1000);
}

} // namespace platform
