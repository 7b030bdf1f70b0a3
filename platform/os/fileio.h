#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// File operations that several layers need, written once over the system calls.
// Functions that report success as bool leave errno set on failure; callers map it
// with WindowsErrorFromErrno or their own table.

namespace platform {

// A path as the design writes it (folders separated by "\") in the file system's form,
// with "/".
QString NativePath(QString designPath);

// --- Writing ---------------------------------------------------------------------------

// Writes every part, one after another, going on after short writes and interrupted
// calls: at the descriptor's position (offset < 0) or from offset on. False (errno set)
// on the first real failure.
bool WriteAll(int fd, const std::vector<QByteArrayView>& parts, int64_t offset = -1);
inline bool WriteAll(int fd, QByteArrayView bytes, int64_t offset = -1)
{
    return WriteAll(fd, std::vector<QByteArrayView>{bytes}, offset);
}

// Replaces fileName with bytes in one step: a new file "<fileName>.tmp-XXXXXX" is
// created exclusively next to it (a link is never followed), written, given the mode
// (and, when set, the modification time in nanoseconds since 1970), flushed to the disk
// and renamed over fileName; the folder is flushed too, so the rename itself survives a
// crash. Nobody ever sees a half-written file under the name, and a failure at any step
// (a full disk too) leaves fileName as it was. 0, or the errno value of the failing
// step (the temporary file is then removed).
// The writer holds a write lock on its temporary file until the rename; each replace
// first removes the temporary files of fileName that nobody holds so (left by a process
// killed while replacing), so they never pile up. Callers that serialise their writers
// with a lock of their own call this under it.
int ReplaceFile(const QString& fileName, QByteArrayView bytes, uint32_t mode,
                std::optional<int64_t> mtimeNs = std::nullopt);

// A write beyond the process's file-size limit then fails with EFBIG, which a save
// reports as it reports a full disk, instead of ending the process. Called once at
// start-up.
void IgnoreFileSizeSignal();

// ReplaceFile for a content written in pieces (a download too large to hold whole): the
// same temporary file next to fileName, the same steps at Commit. Nothing shows under
// the name before Commit; a replacement dropped uncommitted, or failing, removes its
// temporary file and leaves fileName as it was.
class TFileReplacement
{
public:
    // Creates the temporary file with the mode; a failure shows in Error.
    TFileReplacement(const QString& fileName, uint32_t mode);
    ~TFileReplacement();
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // 0 while every step so far has succeeded, else the errno value of the first that
    // failed.
    int Error() const { return error_; }
    // Appends bytes; false (Error set) on failure, after an earlier one and once the
    // replacement is over.
    bool Write(QByteArrayView bytes);
    // The bytes written so far.
    int64_t Size() const { return size_; }
    // Gives the file its modification time (when set), flushes it to the disk, renames
    // it over fileName and flushes the folder. 0, or the errno value of the failing
    // step (the temporary file is then removed). Either way the replacement is over.
    int Commit(std::optional<int64_t> mtimeNs = std::nullopt);
    // Removes the temporary file; fileName stays as it was.
    void Discard();

private:
    QString fileName_;
    QByteArray temp_;
    int fd_ = -1;
    int error_ = 0;
    int64_t size_ = 0;
};

// Removes the temporary files of fileName's replaces that no live process is writing
// (see ReplaceFile, which calls this itself).
void RemoveStaleTemporaries(const QString& fileName);

// The mode for replacing fileName when the caller has none of its own: the permission
// bits of the file it replaces, or those a newly created file gets (0666 less the
// process's umask).
uint32_t ModeForReplacing(const QString& fileName);

// --- Opening and reading -----------------------------------------------------------------

enum class TOpenMode {
    Read,
    ReadWrite,
    ReadWriteCreate, // created (mode 0666 less the umask) when missing
    AppendCreate, // writes go to the end; created when missing
};

// A descriptor (closed on exec), or -1 with errno set.
int OpenFile(const QString& fileName, TOpenMode mode);
// Closes fd; false (errno set) when the system reports a failure of the last write.
bool CloseFile(int fd);
// Reads the whole file from position 0 into bytes; false (errno set) on a read error.
bool ReadAllAt0(int fd, QByteArray& bytes);
// Reads up to size bytes at offset; the count read, or -1 with errno set.
int64_t ReadAt(int fd, char* data, int64_t size, int64_t offset);
// Sets the file's size.
bool TruncateFile(int fd, int64_t size);
// Claims disk space for the first size bytes, so that a full disk fails here and not
// in the middle of a rewrite; true as well where the file system cannot claim space.
bool ReserveFileSpace(int fd, int64_t size);
// Removes the name (a link itself, never its target).
bool RemoveFile(const QString& fileName);
// The system's text for an errno value.
QString ErrnoText(int errnoValue);

// --- Identity ----------------------------------------------------------------------------

// A file's identity and content stamp: the same stamp means the same file with,
// as far as the system can tell, the same content.
struct TFileStamp
{
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t mtimeNs = 0; // nanoseconds since 1970
    bool operator==(const TFileStamp&) const = default;
};

// The stamp of the file a name leads to (links followed); exists is false when there
// is none.
TFileStamp FileStamp(const QString& fileName);
TFileStamp FileStampOf(int fd);
// Sets the modification time (nanoseconds since 1970) of the file a name leads to
// (links followed), as another program's write would move it; the access time and
// the content stay. False (errno set) when it cannot.
bool SetFileModificationTime(const QString& fileName, int64_t mtimeNs);

enum class TFileKind { None, File, Folder, Link, Other };
// What the name is; with followLinks false a link shows as Link.
TFileKind FileKind(const QString& fileName, bool followLinks = true);
// The name still leads to the file that fd has open (not to one that replaced it).
bool IsSameFile(int fd, const QString& fileName, bool followLinks = true);
// A regular file (a link is not followed) that belongs to this process's user.
bool IsOwnRegularFile(const QString& fileName);

uint32_t CurrentUserId();
int64_t CurrentProcessId();

// --- Listing a folder ----------------------------------------------------------------

// Hands each name in folder to visit, in the order the system lists them, without
// "." and ".." and without a look at what the names are (no stat per entry). A name
// that is not valid UTF-8 is left out, as Qt's own listings leave it out. False (errno
// set) when the folder cannot be opened.
bool ForEachFolderName(const QString& folder, const std::function<void(const QString& name)>& visit);

// --- Private folders ---------------------------------------------------------------------

// Makes folder with mode 0700 when it is missing, then opens it without following a
// link and checks that it is a folder of this user; access that others have is taken
// away. False when any of that fails.
bool MakePrivateFolder(const QString& folder);
// The same checks without any change: a folder of this user (not a link) that nobody
// else may write into.
bool IsPrivateFolder(const QString& folder);
// A fresh private folder named pattern with its trailing "XXXXXX" made unique; empty
// when it cannot be made.
QString MakeUniquePrivateFolder(const QString& pattern);

// --- Locks -------------------------------------------------------------------------------

// Locks are open-file-description locks on the whole file: a lock belongs to one
// opening of the file, so two openings in the same process exclude each other as two
// processes do, and closing the descriptor releases it.
enum class TLockKind { Shared, Exclusive };

// Takes (or changes) the lock without waiting; false (errno set) when another opening
// holds a conflicting lock.
bool TryLockFile(int fd, TLockKind kind);
// Takes the lock, waiting as long as another opening holds a conflicting one.
bool WaitLockFile(int fd, TLockKind kind);
// Takes the lock, waiting while another opening holds a conflicting one but no longer
// than LockTimeout(); false (errno set, EAGAIN when the time ran out) when it cannot.
bool LockFileWithinTimeout(int fd, TLockKind kind);

// How long an opener retries a file that others keep locked before it gives up, and
// the pause between tries. Five seconds unless a test shortens it.
std::chrono::milliseconds LockTimeout();
std::chrono::milliseconds LockRetryStep();
// Sets the time-out (for tests); a zero or negative value restores the default.
void SetLockTimeout(std::chrono::milliseconds timeout);

} // namespace platform
