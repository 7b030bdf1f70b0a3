#pragma once

// File times as the forms catalogue keeps them: packed DOS date and time (Windows'
// FAT stamps), in two-second steps, 0 outside the years 1980 to 2107.

#include "platform/runtime/datetime.h"

#include <cstdint>

namespace store {

// Bits 25-31 year - 1980, 21-24 month, 16-20 day, 11-15 hour, 5-10 minute, 0-4
// second / 2, in an Integer (years from 2044 on give negative values).
int32_t PackDosDateTime(int year, int month, int day, int hour, int minute, int second);
// A file time in nanoseconds since 1970, taken in UTC.
int32_t DosDateTimeFromFileTime(int64_t mtimeNs);
// The packed value as a date and time; 0 when it holds no valid date.
platform::TDateTime DosDateTimeToDateTime(int32_t packed);

} // namespace store
