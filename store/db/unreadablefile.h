#pragma once

#include <QString>

namespace store {

// An INI text file that holds something else: bytes that cannot be read, a NUL byte
// (binary content) or text without any section. A missing or empty file is not.
bool IniTextFileUnreadable(const QString& FileName);
// Moves such a file aside, beside it as "<name>.<yyyyMMdd-HHmmss>.bad", so that
// defaults written in its place do not destroy it; the new name, empty when it could
// not be moved.
QString KeepUnreadableIniFile(const QString& FileName);

} // namespace store
