#include "platform/os/secretstore.h"

#include "platform/os/fileio.h"
#include "platform/os/regstore.h"
#include "platform/runtime/text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex& StoreMutex()
{
    static std::mutex m;
    return m;
}

QString StoreFileName()
{
    const QString hive = RegStore::Instance().HiveFileName(HKEY_CURRENT_USER);
    if (hive.isEmpty())
        return QString();
    return QFileInfo(hive).absolutePath() + QStringLiteral("/secrets");
}

// One line per secret: the name and the secret, each as Base64 of its UTF-8 bytes, so
// that no character of either can break the line structure.
QMap<QString, QString> ReadAll(const QString& file)
{
    QMap<QString, QString> all;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return all;
    struct stat st
    { };
    QByteArray bytes;
    // A store that someone else could read or that is not ours is not trusted.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0) {
        if (!ReadAllAt0(fd, bytes))
            bytes.clear();
    }
    ::close(fd);
    for (const QByteArray& line : bytes.split('\n')) {
        const qsizetype at = line.indexOf(' ');
        if (at <= 0)
            continue;
        // Decoded keeping a leading byte-order mark: it belongs to the secret.
        all.insert(Utf8ToText(QByteArray::fromBase64(line.left(at))),
                   Utf8ToText(QByteArray::fromBase64(line.mid(at + 1))));
    }
    return all;
}

// Holds an exclusive lock on "<store>.lock" (a file the replace of the store leaves
// alone) while it lives, so that the read, change and replace of one process never
// interleaves with another's and no update is lost. Waits no longer than LockTimeout().
class StoreLock
{
public:
    explicit StoreLock(const QString& file)
    {
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            return;
        fd_ = ::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ >= 0 && !LockFileWithinTimeout(fd_, TLockKind::Exclusive)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~StoreLock()
    {
        if (fd_ >= 0)
            ::close(fd_); // closing releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

bool WriteAllSecrets(const QString& file, const QMap<QString, QString>& all)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QByteArray bytes;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        bytes += it.key().toUtf8().toBase64() + ' ' + it.value().toUtf8().toBase64() + '\n';
    return ReplaceFile(file, bytes, 0600) == 0;
}

} // namespace

bool StoreSecret(const QString& Name, const QString& Secret)
{
    std::lock_guard guard(StoreMutex());
    const QString file = StoreFileName();
    if (file.isEmpty())
        return false;
    const StoreLock lock(file);
    if (!lock.Held())
        return false;
    QMap<QString, QString> all = ReadAll(file);
    all.insert(Name, Secret);
    return WriteAllSecrets(file, all);
}

std::optional<QString> ReadSecret(const QString& Name)
{
    std::lock_guard guard(StoreMutex());
    const QString file = StoreFileName();
    if (file.isEmpty())
        return std::nullopt;
    const QMap<QString, QString> all = ReadAll(file);
    const auto it = all.constFind(Name);
    if (it == all.cend())
        return std::nullopt;
    return *it;
}

bool DeleteSecret(const QString& Name)
{
    std::lock_guard guard(StoreMutex());
    const QString file = StoreFileName();
    if (file.isEmpty())
        return false;
    const StoreLock lock(file);
    if (!lock.Held())
        return false;
    QMap<QString, QString> all = ReadAll(file);
    if (!all.remove(Name))
        return true;
    return WriteAllSecrets(file, all);
}

} // namespace platform
