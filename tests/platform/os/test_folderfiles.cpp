/*
 * Tests listing the regular files of a folder, moving a file over another, and clearing read-only
 * permission, on real files in temporary folders. A move within one file system has to be a
 * rename, while a folder under /dev/shm serves as the second file system that forces a copy; those
 * tests are skipped where both folders lie on one device. Times, device numbers and kinds come
 * from fileio.h, which the checks rely on. One test lowers the memory limit of the whole process
 * and must put it back before it checks anything.
 */
#include "platform/os/fileio.h"
#include "platform/os/folderfiles.h"
#include "tests/support/testkit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <map>

namespace {

class FolderFiles : public ::testing::Test
{
protected:
    // The folder is a parameter because some tests need files outside dir. The file is closed on
    // return, so the path handed back can be moved or stamped at once.
    QString Write(const QString& name, const QByteArray& bytes, const QTemporaryDir& in)
    {
        const QString path = in.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }
    QTemporaryDir dir;
};

TEST_F(FolderFiles, ListsRegularFilesWithSizeAndTimeOnlyForAcceptedNames)
{
    const QString a = Write(u"a.q3m"_qs, "12345", dir);
    ASSERT_TRUE(platform::SetFileModificationTime(a, int64_t(1700000000) * 1000000000 + 7));
    Write(u"b.txt"_qs, "x", dir);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.q3m"_qs));
    ASSERT_TRUE(QFile::link(a, dir.filePath(u"link.q3m"_qs)));
    ASSERT_TRUE(QFile::link(dir.filePath(u"missing"_qs), dir.filePath(u"broken.q3m"_qs)));

    std::map<QString, platform::TFolderFile> seen;
    // Of the five entries, b.txt is dropped by the name filter. folder.q3m and broken.q3m pass it
    // and are dropped for what they are, which leaves two.
    ASSERT_TRUE(platform::ForEachRegularFile(
        dir.path(), [&seen](const platform::TFolderFile& f) { seen[f.name] = f; },
        [](const QString& name) { return name.endsWith(u".q3m"); }));
    ASSERT_EQ(seen.size(), 2u) << "a link counts by what it leads to; folders and broken links do not";
    EXPECT_EQ(seen[u"a.q3m"_qs].size, 5);
    EXPECT_EQ(seen[u"a.q3m"_qs].mtimeNs, int64_t(1700000000) * 1000000000 + 7);
    // The size is that of a.q3m, the file the link leads to, and not the length of the link
    // itself.
    EXPECT_EQ(seen[u"link.q3m"_qs].size, 5);

    EXPECT_FALSE(platform::ForEachRegularFile(dir.filePath(u"none"_qs), [](const platform::TFolderFile&) {}));
}

TEST_F(FolderFiles, MovingReplacesByRenameSoAnOpenFileKeepsItsContent)
{
    const QString from = Write(u"new"_qs, "new", dir);
    const QString to = Write(u"old"_qs, "old", dir);
    // Opened before the move, so it holds the old inode. Had the move written into the existing
    // file, this reader would see "new".
    QFile open(to);
    ASSERT_TRUE(open.open(QIODevice::ReadOnly));
    EXPECT_EQ(platform::MoveFileReplacing(from, to), 0);
    EXPECT_EQ(Read(to), "new");
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(open.readAll(), "old");

    EXPECT_EQ(platform::MoveFileReplacing(dir.filePath(u"none"_qs), to), ENOENT);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder"_qs));
    EXPECT_EQ(platform::MoveFileReplacing(to, dir.filePath(u"folder"_qs)), EISDIR);
    EXPECT_EQ(Read(to), "new") << "a failed move leaves both as they were";
}

TEST_F(FolderFiles, MovingAcrossFileSystemsCopiesThenRemoves)
{
    QTemporaryDir other(u"/dev/shm/fz-move-XXXXXX"_qs);
    // If the temporary folder lies on the same device, the move would be a plain rename and the
    // copy would not be tested.
    if (!other.isValid() || platform::FileStamp(other.path()).device == platform::FileStamp(dir.path()).device)
        GTEST_SKIP() << "no second file system here";
    const QString from = Write(u"mod"_qs, "module", other);
    ASSERT_TRUE(QFile::setPermissions(from, QFile::ReadOwner | QFile::WriteOwner));
    // Set after the content is written, because a write would bring the time back to now.
    ASSERT_TRUE(platform::SetFileModificationTime(from, int64_t(1600000000) * 1000000000));
    const QString to = Write(u"mod"_qs, "old", dir);
    EXPECT_EQ(platform::MoveFileReplacing(from, to), 0);
    EXPECT_EQ(Read(to), "module");
    EXPECT_FALSE(QFile::exists(from));
    EXPECT_EQ(platform::FileStamp(to).mtimeNs, int64_t(1600000000) * 1000000000) << "the time travels with it";
    // The source was readable by its owner alone. The copy must keep that, and not take the mode
    // of the old target or of a newly created file.
    EXPECT_EQ(QFile::permissions(to) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST_F(FolderFiles, ReadOnlyIsTheLackOfWritePermission)
{
    const QString path = Write(u"ro"_qs, "x", dir);
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_TRUE(platform::IsFileReadOnly(path));
    EXPECT_TRUE(platform::ClearReadOnly(path));
    EXPECT_FALSE(platform::IsFileReadOnly(path));
    EXPECT_TRUE(QFile::permissions(path) & QFile::WriteOwner);
    // An absent file counts as cleared and as not read-only, so a caller can clear the target of a
    // move without asking first whether it exists.
    EXPECT_TRUE(platform::ClearReadOnly(dir.filePath(u"absent"_qs)));
    EXPECT_FALSE(platform::IsFileReadOnly(dir.filePath(u"absent"_qs)));
}

TEST_F(FolderFiles, ClearReadOnlyLeavesLinksAndWhatTheyLeadTo)
{
    // A module name in the forms folder that leads to a read-only file elsewhere.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString target = Write(u"system.cfg"_qs, "x", outside);
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner));
    const QString link = dir.filePath(u"mod.q3m"_qs);
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(platform::ClearReadOnly(link));
    EXPECT_EQ(QFile::permissions(target) & QFile::WriteOwner, QFile::Permissions()) << "the target keeps its mode";
    // The move after it replaces the link itself.
    const QString from = Write(u"new"_qs, "module", dir);
    EXPECT_EQ(platform::MoveFileReplacing(from, link), 0);
    // Asked without following, since a link left in place would also lead to a regular file.
    EXPECT_EQ(platform::FileKind(link, false), platform::TFileKind::File);
    EXPECT_EQ(Read(target), "x");
}

TEST_F(FolderFiles, MovingAcrossFileSystemsNeverHoldsTheWholeFile)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory takes no address-space limit";
#else
    QTemporaryDir other(u"/dev/shm/fz-move-XXXXXX"_qs);
    if (!other.isValid() || platform::FileStamp(other.path()).device == platform::FileStamp(dir.path()).device)
        GTEST_SKIP() << "no second file system here";
    // 64 MiB that take no memory where they lie: a file of one hole, and a mark at its end.
    const QString from = other.filePath(u"big.q3m"_qs);
    {
        QFile f(from);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Growing the file without writing makes the hole. Three bytes fewer than 64 MiB leave
        // room for the mark, so the size comes out at exactly 64 MiB.
        ASSERT_TRUE(f.resize(64 * 1024 * 1024 - 3));
        ASSERT_TRUE(f.seek(f.size()));
        ASSERT_EQ(f.write("end"), 3);
    }
    const QString to = dir.filePath(u"big.q3m"_qs);
    // Room for the program and a few megabytes more: not for a copy of the whole file.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &old), 0);
    QFile status(u"/proc/self/statm"_qs);
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    // The first field of statm is the size of the program's address space in pages, which is the
    // amount RLIMIT_AS limits.
    const rlim_t pages = rlim_t(status.readAll().split(' ').value(0).toULongLong());
    rlimit small = old;
    // Adds 24 MiB to what is in use, so a buffer of 64 MiB can't be had. Only the soft limit is
    // lowered; the hard one stays, so the process may raise it again.
    small.rlim_cur = pages * rlim_t(::sysconf(_SC_PAGESIZE)) + 24 * 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &small), 0);
    // The result is kept and checked only after the old limit is back: an ASSERT that failed in
    // between would leave the test with the limit still on.
    const int moved = platform::MoveFileReplacing(from, to);
    ::setrlimit(RLIMIT_AS, &old);
    ASSERT_EQ(moved, 0);
    EXPECT_EQ(QFileInfo(to).size(), 64 * 1024 * 1024);
    QFile copy(to);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The size alone could be right without the content, so the mark shows that the copying
    // reached the end.
    ASSERT_TRUE(copy.seek(copy.size() - 3));
    EXPECT_EQ(copy.read(3), "end");
    EXPECT_FALSE(QFile::exists(from));
#endif
}

} // namespace
