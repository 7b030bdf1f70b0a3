/*
 * Turns nanosecond file times into packed DOS stamps and unpacks such stamps into date-time
 * values, with 0 standing for no usable time both ways.
 */
#include "store/catalogue/dosdatetime.h"

namespace store {

int32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The year alone is checked here; the other parts must come in range, as a month of 16 would
    // spill into the year bits.
    if (year < 1980 || year > 2107)
        return 0;
    const uint32_t date = uint32_t(year - 1980) << 9 | uint32_t(month) << 5 | uint32_t(day);
    const uint32_t time = uint32_t(hour) << 11 | uint32_t(minute) << 5 | uint32_t(second / 2);
    return int32_t(date << 16 | time);
}

int32_t DosDateTimeFromFileTime(int64_t mtimeNs)
{
    // Floor division, so that times before 1970 fall on the right day (and give 0).
    int64_t seconds = mtimeNs / 1000000000;
    if (mtimeNs % 1000000000 < 0)
        --seconds;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Civil date of a day count from 1970-01-01 (proleptic Gregorian).
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = int(doy - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    if (year < 1980 || year > 2107)
        return 0;
    return PackDosDateTime(int(year), month, day, int(rest / 3600), int(rest / 60 % 60), int(rest % 60));
}

platform::TDateTime DosDateTimeToDateTime(int32_t packed)
{
    const uint32_t v = uint32_t(packed);
    platform::TDateTime result = 0;
    if (!platform::TryEncodeDateTime(int(v >> 25) + 1980, int(v >> 21 & 15), int(v >> 16 & 31), int(v >> 11 & 31),
                                     int(v >> 5 & 63), int(v & 31) * 2, 0, result))
        return 0;
    return result;
}

} // namespace store
