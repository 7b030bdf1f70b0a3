/*
 * Lists a folder's regular files, moves a file over another and handles the write bits that stand
 * for read-only. The listing filters cheaply first, so the status look-up is made only for names
 * that pass the entry type, UTF-8 and accept tests. The move tries a plain rename and copies
 * through TFileReplacement only when that fails across file systems. The functions keep no state
 * between calls.
 */
#include "platform/os/folderfiles.h"

#include "platform/os/fileio.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool ForEachRegularFile(const QString& folder, const std::function<void(const TFolderFile& file)>& visit,
                        const std::function<bool(const QString& name)>& accept)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(QFile::encodeName(folder).constData()), ::closedir);
    if (!dir)
        return false;
    const int dirFd = ::dirfd(dir.get());
    TFolderFile file;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        // DT_UNKNOWN must pass, since some file systems report no type; fstatat settles those and
        // the links.
        if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        const QByteArrayView bytes(name, qsizetype(std::strlen(name)));
        if (!bytes.isValidUtf8())
            continue;
        file.name = QString::fromUtf8(bytes);
        if (accept && !accept(file.name))
            continue;
        struct stat st
        { };
        // Flags of 0 follow a link, so size and time are its target's; a broken link fails here
        // and is skipped.
        if (::fstatat(dirFd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        file.size = int64_t(st.st_size);
        file.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        visit(file);
    }
    return true;
}

int MoveFileReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    if (::rename(source.constData(), QFile::encodeName(to).constData()) == 0)
        return 0;
    if (errno != EXDEV)
        return errno;
    const int fd = OpenFile(from, TOpenMode::Read);
    if (fd < 0)
        return errno;
    struct stat st
    { };
    // Without a status the copy still goes ahead, with the mode from ModeForReplacing and no
    // modification time carried over.
    const bool statted = ::fstat(fd, &st) == 0;
    const uint32_t mode = statted ? uint32_t(st.st_mode & 07777) : ModeForReplacing(to);
    // Copied in pieces: a module may be larger than what is wise to hold at once.
    TFileReplacement replacement(to, mode);
    std::vector<char> buffer(1024 * 1024);
    int64_t offset = 0;
    // A temporary file that could not be created shows here, and the loop is then never entered.
    int failed = replacement.Error();
    while (failed == 0) {
        // Short reads are fine, as offset advances by the count read; only 0 means the end.
        const int64_t n = ReadAt(fd, buffer.data(), int64_t(buffer.size()), offset);
        if (n < 0)
            failed = errno;
        else if (n == 0)
            break;
        else if (!replacement.Write(QByteArrayView(buffer.data(), qsizetype(n))))
            failed = replacement.Error();
        offset += n;
    }
    CloseFile(fd);
    if (failed != 0) {
        replacement.Discard();
        return failed;
    }
    // The source is removed only after Commit succeeds, so a failed copy never loses it.
    if (const int committed = replacement.Commit(
            statted ? std::optional<int64_t>(int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
                    : std::nullopt))
        return committed;
    if (!RemoveFile(from))
        return errno;
    return 0;
}

bool IsFileReadOnly(const QString& fileName)
{
    struct stat st
    { };
    // All three write bits must be clear: 0444 is read-only, 0464 is not; a missing file gives
    // false.
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool ClearReadOnly(const QString& fileName)
{
    // Opened without following a link: a link in the folder is replaced by the move
    // that follows, never changed through, so a file it leads to keeps its mode.
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat st
    { };
    bool result = ::fstat(fd, &st) == 0;
    if (result && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
        // A descriptor of O_PATH takes no fchmod; its entry in /proc names the same file.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        // Only the owner's bit is added: 0444 becomes 0644.
        result = ::chmod(self.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
    }
    // close may overwrite the errno that the caller reads after false.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return result;
}

} // namespace platform
