#pragma once

// Folder scans and file moves for the forms folder: its regular files with their size
// and time in one pass, a move that replaces by rename, and the read-only attribute
// that Windows keeps as the file's write permission here.

#include <QString>

#include <cstdint>
#include <functional>

namespace platform {

struct TFolderFile
{
    QString name; // without the folder
    int64_t size = 0;
    int64_t mtimeNs = 0; // last write, nanoseconds since 1970 (UTC)
};

// Hands each regular file of folder (a link counts by what it leads to; folders,
// devices and broken links are left out) whose name accept takes (every name when
// accept is empty) to visit, in the order the system lists them, with one status
// look-up per accepted name. False (errno set) when the folder cannot be opened.
bool ForEachRegularFile(const QString& folder, const std::function<void(const TFolderFile& file)>& visit,
                        const std::function<bool(const QString& name)>& accept = {});

// Moves the file from to the name to, replacing a file there: a rename, so a reader
// that has the old file open (a loaded module) keeps the old content and never sees a
// half-written one. Across file systems the content is copied in pieces of a megabyte
// to a temporary file beside to and renamed over it (TFileReplacement), then from is
// removed. 0, or the errno
// value of the failing step (to is then as it was).
int MoveFileReplacing(const QString& from, const QString& to);

// The Windows read-only attribute: a file nobody may write to. Clearing it gives the
// owner write permission again; true when the file is writable afterwards or absent.
// A link is never followed: ClearReadOnly leaves it (and what it leads to) alone.
bool IsFileReadOnly(const QString& fileName);
bool ClearReadOnly(const QString& fileName);

} // namespace platform
