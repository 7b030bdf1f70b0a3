#pragma once

#include "platform/runtime/services.h"

#include <QByteArrayView>
#include <QString>

// The runtime writes whole files (TStringList::SaveToFile) through the one atomic
// replace of the operating-system layer (platform::ReplaceFile), which it may not call
// itself: that layer installs its replace as the FileReplacerService when the program
// starts (a static object of platform/os/fileio.cpp, linked into every program that
// links the layer; the slot of a function pointer is constant-initialised, so it is
// ready whatever the order of the static constructors). A file is never truncated and
// rewritten in place, so without a replacer a save fails instead of falling back to
// that.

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

// The slot of the replacer (null: none); saves on any thread read it with
// ServiceFromAnyThread.
struct FileReplacerService
{
    using ServiceType = TFileReplacer;
};

} // namespace platform
