#pragma once

namespace platform {

// The processor time, user and system, in seconds, of every child process of this
// process that has ended and been waited for: a child's own work, whatever its
// threads, without the time of this process waiting for it.
double ChildProcessesCpuSeconds();

} // namespace platform
