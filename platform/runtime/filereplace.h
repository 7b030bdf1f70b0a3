#pragma once

#include <QByteArrayView>
#include <QString>

// The runtime writes whole files (TStringList::SaveToFile) through the one atomic
// replace of the operating-system layer (platform::ReplaceFile), which it may not call
// itself: that layer puts its replace into this cell when the program starts (a static
// object of platform/os/fileio.cpp, linked into every program that links the layer).
// A file is never truncated and rewritten in place, so without the cell a save fails
// instead of falling back to that.

namespace platform {

enum class TReplaceFailure {
    None,
    Create, // the new file could not be made next to the old one
    Write, // writing, flushing or renaming it failed; the old file is untouched
};

struct TReplaceResult
{
    TReplaceFailure failure = TReplaceFailure::None;
    QString reason; // the system's text of the failure
};

// Replaces fileName with bytes (the replaced file's mode kept, a new file's from the
// umask), all or nothing.
using TFileReplacer = TReplaceResult (*)(const QString& fileName, QByteArrayView bytes);

// The installed replacer; null when none is.
TFileReplacer FileReplacer();
// Installs the replacer; answers the one it replaces.
TFileReplacer SetFileReplacer(TFileReplacer replacer);

} // namespace platform
