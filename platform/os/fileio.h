#pragma once

#include <QByteArray>

namespace platform {

// Writes all of bytes to the descriptor, going on after short writes and interrupted
// calls; false (errno set) on the first real failure.
bool WriteAll(int fd, const QByteArray& bytes);

} // namespace platform
