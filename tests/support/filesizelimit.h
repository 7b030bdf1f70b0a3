#pragma once

// A tool run as a child whose files may not grow past a limit: a full disk without a
// small file system of its own.

#include <QProcess>
#include <csignal>
#include <cstdint>
#include <sys/resource.h>

namespace testsupport {

// Makes the process start with RLIMIT_FSIZE at `limit` bytes and SIGXFSZ ignored, so
// that a write past the limit fails with EFBIG as on a full disk.
inline void LimitFileSize(QProcess& process, int64_t limit)
{
    process.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limits{rlim_t(limit), rlim_t(limit)};
        ::setrlimit(RLIMIT_FSIZE, &limits);
    });
}

} // namespace testsupport
