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
    QByteArray bytes;
    const bool read = ReadAllAt0(fd, bytes);
    const int readErrno = errno;
    struct stat st
    { };
    const bool statted = ::fstat(fd, &st) == 0;
    CloseFile(fd);
    if (!read)
        return readErrno;
    const uint32_t mode = statted ? uint32_t(st.st_mode & 07777) : ModeForReplacing(to);
    if (const int failed =
            ReplaceFile(to, bytes, mode,
                        statted ? std::optional<int64_t>(int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec)
                                : std::nullopt))
        return failed;
    if (!RemoveFile(from))
        return errno;
    return 0;
}

bool IsFileReadOnly(const QString& fileName)
{
    struct stat st
    { };
    return ::stat(QFile::encodeName(fileName).constData(), &st) == 0 && (st.st_mode & 0222) == 0;
}

bool ClearReadOnly(const QString& fileName)
{
    struct stat st
    { };
    const QByteArray path = QFile::encodeName(fileName);
    if (::stat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (st.st_mode & S_IWUSR)
        return true;
    return ::chmod(path.constData(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

} // namespace platform
