/*
 * Adds up the processor time of ended child processes from one getrusage call.
 */
#include "platform/os/processtimes.h"

#include <sys/resource.h>

namespace platform {

double ChildProcessesCpuSeconds()
{
    rusage usage{};
    // A failed call counts as no time.
    if (getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return 0;
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace platform
