#include "platform/os/mappedfile.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>

namespace platform {

namespace {

struct TMapping
{
    void* address = nullptr;
    size_t length = 0;
    ~TMapping() { ::munmap(address, length); }
};

} // namespace

bool MapWholeFile(int fd, TMappedFile& File)
{
    struct stat st
    { };
    if (::fstat(fd, &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode) || st.st_size <= 0) {
        errno = EINVAL;
        return false;
    }
    const size_t length = size_t(st.st_size);
    void* address = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (address == MAP_FAILED)
        return false;
    auto mapping = std::make_shared<TMapping>();
    mapping->address = address;
    mapping->length = length;
    File.Bytes = QByteArray::fromRawData(static_cast<const char*>(address), qsizetype(length));
    File.Keeper = std::move(mapping);
    return true;
}

void ReleaseMappedPages(const QByteArray& Bytes)
{
    if (Bytes.isEmpty())
        return;
    // A read-only private mapping has no page of its own: dropping its pages loses
    // nothing, and the mapping's start is page-aligned.
    ::madvise(const_cast<char*>(Bytes.constData()), size_t(Bytes.size()), MADV_DONTNEED);
}

} // namespace platform
