#pragma once

#include <QByteArray>
#include <cstdint>
#include <memory>

namespace platform {

// A whole file as bytes that lie in the system's file cache instead of a copy: a
// read-only private mapping, so that reading a file of hundreds of megabytes costs
// neither fresh zeroed memory nor the copy into it. Bytes is a raw-data view of the
// mapping; any copy of it must be kept together with Keeper, which unmaps the file
// when its last copy goes. The program replaces its files by renaming new ones over
// them, so the mapped bytes of a file it opened never change; a file cut short in
// place by another program while mapped cannot be guarded against (the system ends
// the reading process), which is why only large files the program itself writes are
// read this way.
struct TMappedFile
{
    QByteArray Bytes;
    std::shared_ptr<const void> Keeper;
};

// The file of fd, mapped from its start to its size now; false (errno set) when it
// cannot be mapped (empty, not a regular file, no address space): read it instead.
bool MapWholeFile(int fd, TMappedFile& File);

// Gives back the memory the pages of a mapping made by MapWholeFile hold in this
// process (the bytes stay readable: they are read again from the file cache when next
// used). Bytes is the mapping's whole view.
void ReleaseMappedPages(const QByteArray& Bytes);

} // namespace platform
