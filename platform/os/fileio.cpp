#include "platform/os/fileio.h"

#include "platform/runtime/filereplace.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

QByteArray Native(const QString& fileName)
{
    return QFile::encodeName(fileName);
}

// Keeps errno of the failure it saw, whatever the clean-up calls after it do.
class TErrnoKeeper
{
public:
    void Fail() { saved_ = saved_ ? saved_ : errno; }
    int Value() const { return saved_; }

private:
    int saved_ = 0;
};

TFileStamp StampOf(const struct stat& st)
{
    return TFileStamp{true, uint64_t(st.st_dev), uint64_t(st.st_ino), int64_t(st.st_size),
                      int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool FsyncFolderOf(const QString& fileName)
{
    const int fd = ::open(Native(QFileInfo(fileName).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Opens folder without following a link and checks it is a folder of this user;
// with narrow, takes others' access away, otherwise requires that others cannot write.
bool CheckPrivateFolder(const QString& folder, bool narrow)
{
    const int fd = ::open(Native(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st
    { };
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 0077) != 0)
        ok = narrow ? ::fchmod(fd, 0700) == 0 : (st.st_mode & 0022) == 0;
    ::close(fd);
    return ok;
}

// A replace's temporary file is "<name>.tmp-" and six characters of mkostemp's.
constexpr char kTempInfix[] = ".tmp-";
constexpr int kTempUniqueLength = 6;

bool IsTempUniquePart(QStringView part)
{
    if (part.size() != kTempUniqueLength)
        return false;
    for (const QChar c : part)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            return false;
    return true;
}

// Removes temporary file `name` in folder when it was left by a replace that no live
// process is doing: a regular file of this user on which a read lock can be taken (the
// writer holds a write lock until its rename). The name must still lead to the locked
// file when it is removed.
void RemoveIfStale(const QString& folder, const QString& name)
{
    const QByteArray path = Native(folder + u'/' + name);
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st
    { };
    struct stat now
    { };
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && TryLockFile(fd, TLockKind::Shared)
        && ::lstat(path.constData(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
        ::unlink(path.constData());
    ::close(fd); // releases the lock
}

constexpr std::chrono::milliseconds kDefaultLockTimeout{5000};
std::atomic<int64_t> g_lockTimeoutMs{kDefaultLockTimeout.count()};

bool SetLock(int fd, TLockKind kind, bool wait)
{
    struct flock fl
    { };
    fl.l_type = kind == TLockKind::Exclusive ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    int rc;
    do
        rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
    while (rc < 0 && errno == EINTR && wait);
    return rc == 0;
}

} // namespace

QString NativePath(QString designPath)
{
    designPath.replace(u'\\', u'/');
    return designPath;
}

// --- Writing ---------------------------------------------------------------------------

bool WriteAll(int fd, const std::vector<QByteArrayView>& parts, int64_t offset)
{
    std::vector<iovec> left;
    left.reserve(parts.size());
    for (const QByteArrayView part : parts)
        if (!part.isEmpty())
            left.push_back(iovec{const_cast<char*>(part.data()), size_t(part.size())});
    size_t first = 0;
    while (first < left.size()) {
        const int count = int(std::min<size_t>(left.size() - first, IOV_MAX));
        const ssize_t n = offset < 0 ? ::writev(fd, left.data() + first, count)
                                     : ::pwritev(fd, left.data() + first, count, off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (offset >= 0)
            offset += n;
        size_t done = size_t(n);
        while (first < left.size() && done >= left[first].iov_len) {
            done -= left[first].iov_len;
            ++first;
        }
        if (done > 0) {
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
            left[first].iov_len -= done;
        }
    }
    return true;
}

void IgnoreFileSizeSignal()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

int ReplaceFile(const QString& fileName, QByteArrayView bytes, uint32_t mode, std::optional<int64_t> mtimeNs)
{
    TFileReplacement replacement(fileName, mode);
    replacement.Write(bytes);
    return replacement.Commit(mtimeNs);
}

void RemoveStaleTemporaries(const QString& fileName)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    const QString prefix = info.fileName() + QLatin1String(kTempInfix);
    std::vector<QString> stale;
    ForEachFolderName(folder, [&](const QString& name) {
        if (name.startsWith(prefix) && IsTempUniquePart(QStringView(name).sliced(prefix.size())))
            stale.push_back(name);
    });
    for (const QString& name : stale)
        RemoveIfStale(folder, name);
}

TFileReplacement::TFileReplacement(const QString& fileName, uint32_t mode) : fileName_(fileName)
{
    RemoveStaleTemporaries(fileName);
    // The writer holds a write lock on its temporary file until the rename, which tells
    // the clean-up of other replaces that the file is alive. A clean-up may lock the
    // file between its creation and this lock (and remove it): then a new one is made.
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray temp = Native(fileName) + kTempInfix + "XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            error_ = errno;
            return;
        }
        if (TryLockFile(fd, TLockKind::Exclusive) && IsSameFile(fd, QFile::decodeName(temp), false)) {
            fd_ = fd;
            temp_ = temp;
            break;
        }
        ::close(fd); // a clean-up holds or has removed it
    }
    if (fd_ < 0) {
        error_ = EAGAIN;
        return;
    }
    if (::fchmod(fd_, mode_t(mode)) != 0)
        error_ = errno;
}

TFileReplacement::~TFileReplacement()
{
    Discard();
}

bool TFileReplacement::Write(QByteArrayView bytes)
{
    if (error_ == 0 && fd_ < 0)
        error_ = EBADF; // over already
    if (error_ != 0)
        return false;
    if (!WriteAll(fd_, bytes)) {
        error_ = errno;
        return false;
    }
    size_ += bytes.size();
    return true;
}

int TFileReplacement::Commit(std::optional<int64_t> mtimeNs)
{
    if (error_ == 0 && fd_ < 0)
        error_ = EBADF;
    TErrnoKeeper error;
    if (error_ == 0 && mtimeNs) {
        const timespec time{time_t(*mtimeNs / 1000000000), long(*mtimeNs % 1000000000)};
        const timespec times[2] = {time, time};
        if (::futimens(fd_, times) != 0)
            error.Fail();
    }
    if (error_ == 0 && !error.Value() && ::fsync(fd_) != 0)
        error.Fail();
    // Renamed while still open, so that its lock keeps every clean-up away from it until
    // the name is gone; the content is on the disk already (fsync), so what closing
    // reports afterwards changes nothing.
    if (error_ == 0 && !error.Value() && ::rename(temp_.constData(), Native(fileName_).constData()) != 0)
        error.Fail();
    if (error_ == 0)
        error_ = error.Value();
    if (error_ != 0) {
        Discard();
        return error_;
    }
    temp_.clear(); // renamed: nothing left to remove
    ::close(std::exchange(fd_, -1));
    FsyncFolderOf(fileName_); // the new name is in place either way; this makes it last
    return 0;
}

void TFileReplacement::Discard()
{
    if (fd_ >= 0)
        ::close(std::exchange(fd_, -1));
    if (!temp_.isEmpty())
        ::unlink(temp_.constData());
    temp_.clear();
    if (error_ == 0)
        error_ = ECANCELED; // over: nothing more is written or renamed
}

uint32_t ModeForReplacing(const QString& fileName)
{
    struct stat st
    { };
    if (::stat(Native(fileName).constData(), &st) == 0)
        return uint32_t(st.st_mode & 07777);
    // The umask is read where the system shows it: setting it to read it back would
    // change it for every thread for a moment.
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value & 0777);
                break;
            }
    return uint32_t(0666 & ~mask);
}

// --- Opening and reading -----------------------------------------------------------------

int OpenFile(const QString& fileName, TOpenMode mode)
{
    int flags = O_CLOEXEC;
    switch (mode) {
    case TOpenMode::Read:
        flags |= O_RDONLY;
        break;
    case TOpenMode::ReadWrite:
        flags |= O_RDWR;
        break;
    case TOpenMode::ReadWriteCreate:
        flags |= O_RDWR | O_CREAT;
        break;
    case TOpenMode::AppendCreate:
        flags |= O_WRONLY | O_APPEND | O_CREAT;
        break;
    }
    int fd;
    do
        fd = ::open(Native(fileName).constData(), flags, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool CloseFile(int fd)
{
    return ::close(fd) == 0;
}

bool ReadAllAt0(int fd, QByteArray& bytes)
{
    struct stat st
    { };
    const qsizetype capacity = (::fstat(fd, &st) == 0 && st.st_size > 0) ? qsizetype(st.st_size) : 0;
    // Sized exactly and left unfilled: resize() would round the allocation up for growth,
    // and the whole buffer stays alive as long as the text read from it.
    bytes = QByteArray(capacity + 1, Qt::Uninitialized);
    // A large buffer is faulted in by huge pages where the system offers them: one
    // fault per 2 MB instead of one per 4 KB, which on a virtual machine is most of
    // the cost of reading a file of many megabytes. Asked before the first write.
    constexpr qsizetype kHugeFrom = qsizetype(4) << 20;
    if (capacity >= kHugeFrom) {
        const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
        const uintptr_t begin = (reinterpret_cast<uintptr_t>(bytes.data()) + page - 1) & ~(page - 1);
        const uintptr_t end = (reinterpret_cast<uintptr_t>(bytes.data()) + uintptr_t(capacity)) & ~(page - 1);
        if (end > begin)
            ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE); // only a hint
    }
    qsizetype size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2 + 4096);
        const ssize_t n = ::pread(fd, bytes.data() + size, size_t(bytes.size() - size), off_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            bytes.clear();
            return false;
        }
        if (n == 0)
            break;
        size += n;
    }
    bytes.truncate(size);
    return true;
}

int64_t ReadAt(int fd, char* data, int64_t size, int64_t offset)
{
    ssize_t n;
    do
        n = ::pread(fd, data, size_t(size), off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

bool TruncateFile(int fd, int64_t size)
{
    return ::ftruncate(fd, off_t(size)) == 0;
}

bool ReserveFileSpace(int fd, int64_t size)
{
    struct stat st
    { };
    if (::fstat(fd, &st) != 0 || size <= st.st_size)
        return true;
    return ::fallocate(fd, 0, 0, off_t(size)) == 0 || errno == EOPNOTSUPP || errno == ENOSYS;
}

bool RemoveFile(const QString& fileName)
{
    return ::unlink(Native(fileName).constData()) == 0;
}

QString ErrnoText(int errnoValue)
{
    return QString::fromLocal8Bit(std::strerror(errnoValue));
}

// --- Identity ----------------------------------------------------------------------------

TFileStamp FileStamp(const QString& fileName)
{
    struct stat st
    { };
    if (::stat(Native(fileName).constData(), &st) != 0)
        return TFileStamp();
    return StampOf(st);
}

TFileStamp FileStampOf(int fd)
{
    struct stat st
    { };
    if (::fstat(fd, &st) != 0)
        return TFileStamp();
    return StampOf(st);
}

bool SetFileModificationTime(const QString& fileName, int64_t mtimeNs)
{
    // Seconds rounded down, so that a time before 1970 keeps a nanosecond part in range.
    int64_t seconds = mtimeNs / 1000000000;
    int64_t nanoseconds = mtimeNs % 1000000000;
    if (nanoseconds < 0) {
        --seconds;
        nanoseconds += 1000000000;
    }
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(seconds), long(nanoseconds)}};
    return ::utimensat(AT_FDCWD, Native(fileName).constData(), times, 0) == 0;
}

TFileKind FileKind(const QString& fileName, bool followLinks)
{
    struct stat st
    { };
    const QByteArray path = Native(fileName);
    if (fileName.isEmpty() || (followLinks ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return TFileKind::None;
    if (S_ISREG(st.st_mode))
        return TFileKind::File;
    if (S_ISDIR(st.st_mode))
        return TFileKind::Folder;
    if (S_ISLNK(st.st_mode))
        return TFileKind::Link;
    return TFileKind::Other;
}

bool ForEachFolderName(const QString& folder, const std::function<void(const QString& name)>& visit)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Native(folder).constData()), ::closedir);
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir.get())) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QByteArrayView bytes(name, qsizetype(std::strlen(name)));
        if (bytes.isValidUtf8())
            visit(QString::fromUtf8(bytes));
    }
    return true;
}

bool IsSameFile(int fd, const QString& fileName, bool followLinks)
{
    struct stat a
    {
    }, b{};
    const QByteArray path = Native(fileName);
    const int found = followLinks ? ::stat(path.constData(), &b) : ::lstat(path.constData(), &b);
    return ::fstat(fd, &a) == 0 && found == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsOwnRegularFile(const QString& fileName)
{
    struct stat st
    { };
    return ::lstat(Native(fileName).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

uint32_t CurrentUserId()
{
    return uint32_t(::geteuid());
}

int64_t CurrentProcessId()
{
    return int64_t(::getpid());
}

// --- Private folders ---------------------------------------------------------------------

bool MakePrivateFolder(const QString& folder)
{
    if (folder.isEmpty() || (::mkdir(Native(folder).constData(), 0700) != 0 && errno != EEXIST))
        return false;
    return CheckPrivateFolder(folder, true);
}

bool IsPrivateFolder(const QString& folder)
{
    return !folder.isEmpty() && CheckPrivateFolder(folder, false);
}

QString MakeUniquePrivateFolder(const QString& pattern)
{
    QByteArray name = Native(pattern);
    if (!::mkdtemp(name.data()))
        return QString();
    return QFile::decodeName(name);
}

// --- Locks -------------------------------------------------------------------------------

bool TryLockFile(int fd, TLockKind kind)
{
    return SetLock(fd, kind, false);
}

bool WaitLockFile(int fd, TLockKind kind)
{
    return SetLock(fd, kind, true);
}

bool LockFileWithinTimeout(int fd, TLockKind kind)
{
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        if (SetLock(fd, kind, false))
            return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() - start >= LockTimeout()) {
            errno = EAGAIN;
            return false;
        }
        std::this_thread::sleep_for(LockRetryStep());
    }
}

std::chrono::milliseconds LockTimeout()
{
    return std::chrono::milliseconds(g_lockTimeoutMs.load(std::memory_order_relaxed));
}

std::chrono::milliseconds LockRetryStep()
{
    return std::min(std::chrono::milliseconds(100), std::max(LockTimeout() / 10, std::chrono::milliseconds(1)));
}

void SetLockTimeout(std::chrono::milliseconds timeout)
{
    g_lockTimeoutMs.store(timeout.count() > 0 ? timeout.count() : kDefaultLockTimeout.count(),
                          std::memory_order_relaxed);
}

namespace {

TReplaceResult ReplaceForRuntime(const QString& fileName, QByteArrayView bytes)
{
    TFileReplacement replacement(fileName, ModeForReplacing(fileName));
    if (replacement.Error() != 0)
        return {TReplaceFailure::Create, ErrnoText(replacement.Error())};
    replacement.Write(bytes);
    if (const int error = replacement.Commit(); error != 0)
        return {TReplaceFailure::Write, ErrnoText(error)};
    return {};
}

// Gives the runtime its one way to write a whole file as soon as the program starts.
[[maybe_unused]] const bool g_runtimeReplacerInstalled = (InstallService<FileReplacerService>(ReplaceForRuntime), true);

} // namespace

} // namespace platform

// Named on every link with the library (platform/CMakeLists.txt), so that this object,
// and with it the installer above, is part of every program even when nothing else of
// it is used.
extern "C" {
extern const int fz_platform_fileio_anchor;
const int fz_platform_fileio_anchor = 1;
}
